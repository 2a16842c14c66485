/*
 * Gives a test byte-level control of a loopback connection: enviar sends exactly what it is given,
 * and leer_algo, the one place that reads the socket, gathers what arrives in buf_. respuesta cuts
 * one complete HTTP reply off the front of that buffer and leaves later bytes for the next call.
 * Once cerrado_ is set, nothing more is read. PuertoOcupado separately holds a listening port for
 * as long as it lives.
 */
#include "support/socket_crudo.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pos::test {

SocketCrudo::SocketCrudo(int puerto) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  // Small pieces leave at once instead of waiting to be joined with later ones.
  int uno = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(puerto));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return;
  }
  // Set only once connected; a failed attempt has closed its own descriptor above.
  fd_ = fd;
}

SocketCrudo::~SocketCrudo() {
  if (fd_ >= 0) ::close(fd_);
}

bool SocketCrudo::enviar(std::string_view datos) {
  while (!datos.empty()) {
    pollfd p{fd_, POLLOUT, 0};
    // The ten seconds are for each wait, not for the whole of `datos`.
    if (::poll(&p, 1, 10000) <= 0) return false;
    // With MSG_NOSIGNAL a connection the peer has closed gives an error here, where SIGPIPE would
    // end the test program.
    ssize_t n = ::send(fd_, datos.data(), datos.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    datos.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Only the sending half ends: the peer sees the end of input and its reply can still be read.
void SocketCrudo::cerrar_escritura() { ::shutdown(fd_, SHUT_WR); }

bool SocketCrudo::leer_algo(std::chrono::steady_clock::time_point limite) {
  if (cerrado_) return false;
  auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now()).count();
  // A negative timeout would make poll wait without end; 0 just looks at what is already there.
  if (resta < 0) resta = 0;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(resta)) <= 0) return false;
  char b[65536];
  ssize_t n = ::recv(fd_, b, sizeof b, 0);
  // Both an orderly end (0) and an error such as a reset count as closed.
  if (n <= 0) {
    cerrado_ = true;
    return false;
  }
  buf_.append(b, static_cast<size_t>(n));
  return true;
}

namespace {

// Where the reply that starts `b` ends, or npos while it is incomplete.
size_t fin_de_respuesta(const std::string& b) {
  auto cab = b.find("\r\n\r\n");
  if (cab == std::string::npos) return std::string::npos;
  std::string cabecera = b.substr(0, cab);
  for (auto& ch : cabecera) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  size_t inicio = cab + 4;
  if (cabecera.find("transfer-encoding: chunked") != std::string::npos) {
    size_t i = inicio;
    for (;;) {
      auto eol = b.find("\r\n", i);
      if (eol == std::string::npos) return std::string::npos;
      size_t largo = std::strtoul(b.substr(i, eol - i).c_str(), nullptr, 16);
      // Skips the size line, the data and the line end after it: for "5\r\nhello\r\n" at 0, eol is
      // 1 and the next chunk starts at 1 + 2 + 5 + 2 = 10.
      i = eol + 2 + largo + 2;
      if (i > b.size()) return std::string::npos;
      if (largo == 0) return i;
    }
  }
  auto cl = cabecera.find("content-length: ");
  // 16 is the length of "content-length: ". Without that header the reply is taken to end at its
  // blank line.
  size_t largo = cl == std::string::npos ? 0 : std::strtoul(cabecera.c_str() + cl + 16, nullptr, 10);
  return b.size() >= inicio + largo ? inicio + largo : std::string::npos;
}

}  // namespace

std::optional<std::string> SocketCrudo::respuesta(std::chrono::milliseconds espera) {
  auto limite = std::chrono::steady_clock::now() + espera;
  for (;;) {
    // The buffer is tried before the socket, so a reply that came along with an earlier one is
    // returned without waiting.
    auto fin = fin_de_respuesta(buf_);
    if (fin != std::string::npos) {
      std::string r = buf_.substr(0, fin);
      buf_.erase(0, fin);
      return r;
    }
    if (!leer_algo(limite)) return std::nullopt;
  }
}

bool SocketCrudo::cerrado_por_el_otro(std::chrono::milliseconds espera) {
  auto limite = std::chrono::steady_clock::now() + espera;
  while (!cerrado_ && std::chrono::steady_clock::now() < limite) leer_algo(limite);
  return cerrado_;
}

int estado_http(const std::string& r) {
  // In "HTTP/1.1 200" the code starts at 9 and ends at 12; anything shorter or different gives 0.
  if (r.size() < 12 || !r.starts_with("HTTP/1.")) return 0;
  return std::atoi(r.c_str() + 9);
}

std::string cuerpo_http(const std::string& r) {
  auto cab = r.find("\r\n\r\n");
  return cab == std::string::npos ? std::string() : r.substr(cab + 4);
}

PuertoOcupado::PuertoOcupado() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd_ < 0) return;
  int uno = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEPORT, &uno, sizeof uno);
  // The port stays 0, so the kernel picks a free one and getsockname tells which.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0) return;
  socklen_t largo = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &largo) == 0) puerto_ = ntohs(a.sin_port);
}

PuertoOcupado::~PuertoOcupado() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace pos::test

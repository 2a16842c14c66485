/*
 * Plays a scripted HTTP server over raw loopback sockets, so that tests can also make it hang or
 * drop a connection. One thread accepts, and each connection gets its own thread, which reads a
 * single request, records it and carries out the next action of guion_, or defecto_ once the
 * script is empty. mu_ guards the script and the records, while parar_ and a pipe end the waits at
 * destruction.
 */
#include "fakes/fake_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace pos::test {

// Names are stored in lower case, so nombre must be too. The first match wins, and an absent
// header gives an empty string.
std::string PeticionRelay::cabecera(const std::string& nombre) const {
  for (const auto& [k, v] : cabeceras)
    if (k == nombre) return v;
  return {};
}

FakeRelay::FakeRelay() {
  escucha_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  // The port was left at 0, so bind picks a free one and getsockname reads it back. Listening
  // starts before the thread does, so clients can connect as soon as the constructor returns.
  if (escucha_ < 0 || bind(escucha_, reinterpret_cast<sockaddr*>(&a), n) != 0 || listen(escucha_, 32) != 0 ||
      getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &n) != 0 || pipe(parar_pipe_) != 0)
    throw std::runtime_error("FakeRelay: no se pudo escuchar");
  puerto_ = ntohs(a.sin_port);
  hilo_ = std::thread([this] { servir(); });
}

FakeRelay::~FakeRelay() {
  // The flag is set first, then the byte wakes a poll that has no timeout. The accepting thread is
  // joined before conexiones_ is walked, as it is what adds to that list, and the descriptors are
  // closed after all their users have ended.
  parar_ = true;
  (void)!write(parar_pipe_[1], "x", 1);
  hilo_.join();
  for (auto& t : conexiones_) t.join();
  for (int fd : {escucha_, parar_pipe_[0], parar_pipe_[1]}) close(fd);
}

std::string FakeRelay::url() const { return "http://127.0.0.1:" + std::to_string(puerto_); }

void FakeRelay::programar(AccionRelay a, int veces) {
  std::lock_guard l(mu_);
  for (int i = 0; i < veces; ++i) guion_.push_back(a);
}

void FakeRelay::por_defecto(AccionRelay a) {
  std::lock_guard l(mu_);
  defecto_ = std::move(a);
}

std::vector<PeticionRelay> FakeRelay::peticiones() const {
  std::lock_guard l(mu_);
  return peticiones_;
}

void FakeRelay::servir() {
  while (!parar_) {
    pollfd fds[2] = {{parar_pipe_[0], POLLIN, 0}, {escucha_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents) break;
    if (fds[1].revents & POLLIN) {
      int c = accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::lock_guard l(mu_);
      conexiones_.emplace_back([this, c] {
        atender(c);
        close(c);
      });
    }
  }
}

namespace {

// Reads until `pred` holds on what was read, the peer closes or 10 s pass.
bool leer_hasta(int fd, std::string& buf, const std::atomic<bool>& parar, auto pred) {
  auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char tmp[16384];
  while (!pred(buf)) {
    if (parar || std::chrono::steady_clock::now() > fin) return false;
    pollfd p{fd, POLLIN, 0};
    // Waiting in 20 ms slices lets the loop notice parar_ and the deadline, which covers the whole
    // read rather than each piece.
    if (::poll(&p, 1, 20) <= 0) continue;
    ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
    if (n <= 0) return false;
    buf.append(tmp, static_cast<size_t>(n));
  }
  return true;
}

std::string minusculas(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

void FakeRelay::atender(int fd) {
  std::string buf;
  if (!leer_hasta(fd, buf, parar_, [](const std::string& b) { return b.find("\r\n\r\n") != std::string::npos; }))
    return;
  PeticionRelay p;
  std::size_t fin_cab = buf.find("\r\n\r\n");
  std::string cab = buf.substr(0, fin_cab);
  std::size_t eol = cab.find("\r\n");
  std::string linea = cab.substr(0, eol);
  p.metodo = linea.substr(0, linea.find(' '));
  // The path lies between the first and last space: in "POST /x HTTP/1.1" these are at 4 and 7, so
  // 7 - 4 - 1 = 2 characters are taken.
  p.ruta = linea.substr(linea.find(' ') + 1, linea.rfind(' ') - linea.find(' ') - 1);
  std::size_t largo = 0;
  for (std::size_t i = eol == std::string::npos ? cab.size() : eol + 2; i < cab.size();) {
    std::size_t j = cab.find("\r\n", i);
    if (j == std::string::npos) j = cab.size();
    std::string l = cab.substr(i, j - i);
    auto dp = l.find(':');
    if (dp != std::string::npos) {
      std::string k = minusculas(l.substr(0, dp));
      std::string v = l.substr(dp + 1);
      v.erase(0, v.find_first_not_of(' '));
      if (k == "content-length") largo = std::stoul(v);
      p.cabeceras.emplace_back(k, v);
    }
    i = j + 2;
  }
  // A client that sent this header may hold its body back until the interim reply arrives, which
  // would stall the read below.
  if (minusculas(p.cabecera("expect")) == "100-continue")
    (void)!::send(fd, "HTTP/1.1 100 Continue\r\n\r\n", 25, MSG_NOSIGNAL);
  // Headers of 100 bytes and a length of 20 give 100 + 4 + 20 = 124. Without Content-Length the
  // body is taken as empty.
  std::size_t total = fin_cab + 4 + largo;
  if (!leer_hasta(fd, buf, parar_, [&](const std::string& b) { return b.size() >= total; })) return;
  p.cuerpo = buf.substr(fin_cab + 4, largo);
  AccionRelay a;
  {
    std::lock_guard l(mu_);
    // Recorded once fully read and before the action runs, so requests that are then cut or left
    // hanging appear too.
    peticiones_.push_back(p);
    if (guion_.empty()) {
      a = defecto_;
    } else {
      a = guion_.front();
      guion_.pop_front();
    }
  }
  switch (a.tipo) {
    case AccionRelay::Tipo::Cortar: return;
    case AccionRelay::Tipo::Demorar: {
      char c;
      // Keeps the connection open without a reply, discarding input, until the client closes or
      // the fake stops.
      while (!parar_) {
        pollfd q{fd, POLLIN, 0};
        if (::poll(&q, 1, 20) > 0 && ::recv(fd, &c, 1, 0) <= 0) break;
      }
      return;
    }
    case AccionRelay::Tipo::Responder: {
      // This sleep does not watch parar_, so the destructor waits it out.
      if (a.espera_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(a.espera_ms));
      std::string r = "HTTP/1.1 " + std::to_string(a.estado) + " X\r\nContent-Type: text/plain\r\nContent-Length: " +
                      std::to_string(a.cuerpo.size()) + "\r\nConnection: close\r\n\r\n" + a.cuerpo;
      std::size_t enviado = 0;
      // send may take only part of the reply, so the rest is retried; MSG_NOSIGNAL turns a closed
      // peer into an error instead of a SIGPIPE that would end the test process.
      while (enviado < r.size()) {
        ssize_t n = ::send(fd, r.data() + enviado, r.size() - enviado, MSG_NOSIGNAL);
        if (n <= 0) break;
        enviado += static_cast<size_t>(n);
      }
      return;
    }
  }
}

}  // namespace pos::test

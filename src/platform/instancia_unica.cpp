#include "platform/instancia_unica.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace pos {

namespace {

constexpr size_t kMaxMensaje = 64 * 1024;

std::optional<sockaddr_un> direccion(const std::filesystem::path& p) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::string s = p.string();
  if (s.size() >= sizeof a.sun_path) return std::nullopt;
  std::memcpy(a.sun_path, s.c_str(), s.size() + 1);
  return a;
}

bool escribir_todo(int fd, std::string_view d) {
  while (!d.empty()) {
    ssize_t n = send(fd, d.data(), d.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    d.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads up to the first newline (or the end), with a size limit and a time limit.
std::optional<std::string> leer_linea(int fd, int timeout_ms) {
  std::string out;
  auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  char buf[4096];
  while (out.size() <= kMaxMensaje) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now()).count();
    if (resta <= 0) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, static_cast<int>(resta));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return std::nullopt;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return out;
    out.append(buf, static_cast<size_t>(n));
    if (auto nl = out.find('\n'); nl != std::string::npos) {
      out.resize(nl);
      return out;
    }
  }
  return std::nullopt;
}

}  // namespace

InstanciaUnica::InstanciaUnica(std::filesystem::path data_dir) : dir_(std::move(data_dir)) {}

InstanciaUnica::~InstanciaUnica() { liberar(); }

bool InstanciaUnica::adquirir() {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  lock_fd_ = open((dir_ / "instancia.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) {
    // Without a lock file nothing can be coordinated: run, as a lone instance would.
    return true;
  }
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    close(lock_fd_);
    lock_fd_ = -1;
    return false;
  }
  return true;
}

bool InstanciaUnica::entregar(const std::vector<std::string>& argumentos, std::chrono::milliseconds paciencia) {
  auto a = direccion(dir_ / "instancia.sock");
  if (!a) return false;
  std::string msg = json(argumentos).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
  // The running instance may still be starting: give its socket a moment.
  const int64_t intentos = std::max<int64_t>(1, paciencia.count() / 100);
  for (int64_t intento = 0; intento < intentos; ++intento) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&*a), sizeof *a) == 0) {
      bool ok = escribir_todo(fd, msg);
      auto r = ok ? leer_linea(fd, 5000) : std::nullopt;
      close(fd);
      return r && *r == "ok";
    }
    close(fd);
    if (intento + 1 < intentos) usleep(100 * 1000);
  }
  return false;
}

bool InstanciaUnica::escuchar(std::function<void(std::vector<std::string>)> al_recibir) {
  auto ruta = dir_ / "instancia.sock";
  auto a = direccion(ruta);
  if (!a) return false;
  // Holding the lock, any socket file left here belongs to an instance that is gone.
  unlink(ruta.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  mode_t antes = umask(0177);
  int rb = bind(fd, reinterpret_cast<const sockaddr*>(&*a), sizeof *a);
  umask(antes);
  if (rb != 0 || listen(fd, 8) != 0) {
    close(fd);
    return false;
  }
  sock_fd_ = fd;
  parar_ = false;
  hilo_ = std::thread([this, fd, al_recibir = std::move(al_recibir)] {
    while (!parar_) {
      pollfd p{fd, POLLIN, 0};
      int r = poll(&p, 1, 200);
      if (r <= 0) continue;
      int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      ucred cred{};
      socklen_t len = sizeof cred;
      bool mismo_usuario = getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
      auto linea = mismo_usuario ? leer_linea(c, 2000) : std::nullopt;
      std::vector<std::string> args;
      bool valido = false;
      if (linea) {
        json j = json::parse(*linea, nullptr, false);
        if (j.is_array()) {
          valido = true;
          for (const auto& e : j) {
            if (!e.is_string()) {
              valido = false;
              break;
            }
            args.push_back(e.get<std::string>());
          }
        }
      }
      escribir_todo(c, valido ? "ok\n" : "error\n");
      close(c);
      if (valido && al_recibir) al_recibir(std::move(args));
    }
  });
  return true;
}

void InstanciaUnica::liberar() {
  parar_ = true;
  if (hilo_.joinable()) hilo_.join();
  if (sock_fd_ >= 0) {
    close(sock_fd_);
    sock_fd_ = -1;
    unlink((dir_ / "instancia.sock").c_str());
  }
  if (lock_fd_ >= 0) {
    flock(lock_fd_, LOCK_UN);
    close(lock_fd_);
    lock_fd_ = -1;
  }
}

// ---------------------------------------------------------------- deep links

std::optional<std::string> normalizar_url(std::string_view t) {
  auto es_blanco = [](unsigned char c) { return c <= 0x20; };
  while (!t.empty() && es_blanco(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
  while (!t.empty() && es_blanco(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
  size_t dos_puntos = t.find(':');
  if (dos_puntos == std::string_view::npos || dos_puntos == 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < dos_puntos; ++i) {
    char c = t[i];
    bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
              (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
    if (!ok) return std::nullopt;
    out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  static const char* hex = "0123456789ABCDEF";
  for (size_t i = dos_puntos; i < t.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '\t' || c == '\n' || c == '\r') continue;
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`') {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

void manejar_deep_link(const json& payload, const CanalDeepLink& canal) {
  if (!payload.is_array()) return;
  std::vector<std::string> urls;
  for (const auto& e : payload) {
    if (!e.is_string()) return;
    auto n = normalizar_url(e.get<std::string>());
    if (!n) return;
    urls.push_back(std::move(*n));
  }
  std::string lista = "[";
  for (size_t i = 0; i < urls.size(); ++i) {
    if (i) lista += ", ";
    lista += json(urls[i]).dump(-1, ' ', false, json::error_handler_t::replace);
  }
  lista += "]";
  if (canal.log) canal.log("[DeepLink] Recibido: " + lista);
  if (canal.al_frontend) canal.al_frontend(json(urls));
}

void emitir_deep_link(const json& lista, const CanalDeepLink& canal) {
  if (canal.al_frontend) canal.al_frontend(lista);
  manejar_deep_link(lista, canal);
}

void manejar_segunda_instancia(const std::vector<std::string>& argumentos, const CanalDeepLink& canal) {
  for (size_t i = 1; i < argumentos.size(); ++i) {
    const std::string& a = argumentos[i];
    if (a.size() < kEsquemaDeepLink.size() || !a.starts_with(kEsquemaDeepLink)) continue;
    if (canal.al_frontend) canal.al_frontend(json::array({a}));
    if (canal.log) canal.log("[DeepLink] segunda instancia recibió: " + a);
    manejar_deep_link(json::array({a}), canal);
  }
}

bool esquema_registrado(const std::filesystem::path& ejecutable, std::string* motivo) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                               : home     ? std::filesystem::path(home) / ".local" / "share"
                                          : std::filesystem::path();
  auto archivo = base / "applications" / "zarquentovila-pos.desktop";
  std::ifstream f(archivo);
  if (!f) {
    if (motivo) *motivo = "no existe " + archivo.string();
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::string t = ss.str();
  if (t.find("x-scheme-handler/zarquentovila;") == std::string::npos) {
    if (motivo) *motivo = archivo.string() + " no declara el esquema";
    return false;
  }
  if (!ejecutable.empty() && t.find(ejecutable.string()) == std::string::npos) {
    if (motivo) *motivo = archivo.string() + " abre otro ejecutable";
    return false;
  }
  return true;
}

}  // namespace pos

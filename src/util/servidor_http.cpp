#include "util/servidor_http.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pos {

using Reloj = std::chrono::steady_clock;

namespace {

// A reply larger than this leaves while the handler is still writing it,
// instead of being kept whole in memory.
constexpr size_t kSalidaRetenida = 1 << 20;
// An event stream whose peer stops reading is closed once this much waits.
constexpr size_t kFlujoPendienteMaximo = 1 << 20;
// Chunk framing around a streamed body: the limit on its bytes allows for it.
constexpr size_t kHolguraTrozos = 4096;
constexpr size_t kHolguraTrozosFraccion = 64;

const char* const kRespuesta431 =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
const char* const kRespuesta503 =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 16\r\n"
    "Connection: close\r\nRetry-After: 1\r\n\r\nServidor ocupado";

// Where the header ends in `b` (just past its empty line), or 0 while it has not arrived.
size_t fin_de_cabecera(const std::string& b, size_t desde) {
  for (size_t i = desde; i < b.size(); ++i) {
    if (b[i] != '\n') continue;
    if (i + 1 < b.size() && b[i + 1] == '\n') return i + 2;
    if (i + 2 < b.size() && b[i + 1] == '\r' && b[i + 2] == '\n') return i + 3;
  }
  return 0;
}

std::string trozo(const std::string& datos) {
  char largo[20];
  std::snprintf(largo, sizeof largo, "%zx\r\n", datos.size());
  return largo + datos + "\r\n";
}

bool solo_digitos(const std::string& s) {
  return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void direccion_de(int fd, bool remota, std::string& ip, int& puerto) {
  sockaddr_storage a{};
  socklen_t largo = sizeof a;
  int rc = remota ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &largo)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo);
  if (rc != 0) return;
  char texto[INET6_ADDRSTRLEN] = "";
  if (a.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, texto, sizeof texto);
    puerto = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, texto, sizeof texto);
    puerto = ntohs(v6->sin6_port);
  }
  ip = texto;
}

// The framing of a request's body, read from its header and its admission.
struct Veredicto {
  int rechazo = 0;  // HTTP status of a refusal, 0 when the body may come
  std::string cuerpo, tipo;
  bool sin_cuerpo = false;  // neither length nor chunks: the body is empty
  bool trozos = false;      // chunked
  size_t limite = 0;        // body bytes it may send, framing included
};

Veredicto examinar(const ServidorHttp::Admision& a, const httplib::Request& req) {
  Veredicto v;
  auto rechazar = [&](int status, std::string cuerpo, std::string tipo = "text/plain; charset=utf-8") {
    v.rechazo = status;
    v.cuerpo = std::move(cuerpo);
    v.tipo = tipo.empty() ? "text/plain; charset=utf-8" : std::move(tipo);
    return v;
  };
  if (a.rechazo) return rechazar(a.rechazo, a.cuerpo, a.tipo);
  std::string te = req.get_header_value("Transfer-Encoding");
  std::string ce = req.get_header_value("Content-Encoding");
  bool trozos = req.has_header("Transfer-Encoding");
  if (req.get_header_value_count("Transfer-Encoding") > 1 || req.get_header_value_count("Content-Length") > 1 ||
      (trozos && req.has_header("Content-Length")))
    return rechazar(400, "Longitud del cuerpo ambigua");
  if (trozos && ::strcasecmp(te.c_str(), "chunked") != 0)
    return rechazar(501, "Codificación de transferencia no admitida");
  // A compressed body would grow past its limit once inflated.
  if (!ce.empty() && ::strcasecmp(ce.c_str(), "identity") != 0)
    return rechazar(415, "Codificación del cuerpo no admitida");
  size_t largo = 0;
  if (req.has_header("Content-Length")) {
    std::string cl = req.get_header_value("Content-Length");
    if (!solo_digitos(cl)) return rechazar(400, "Longitud del cuerpo no válida");
    largo = std::stoull(cl);
  }
  if (largo > a.limite_cuerpo || (trozos && a.limite_cuerpo == 0))
    return rechazar(413, "El cuerpo de la petición es demasiado grande");
  v.sin_cuerpo = !trozos && !req.has_header("Content-Length");
  v.trozos = trozos;
  v.limite = trozos ? a.limite_cuerpo + a.limite_cuerpo / kHolguraTrozosFraccion + kHolguraTrozos : largo;
  return v;
}

// The request line and header fields of `cabecera`, as far as admission
// needs them (method, path, query parameters, fields). False when they
// cannot be read; the worker then answers the request as it is.
bool leer_peticion(std::string_view cabecera, httplib::Request& req) {
  auto fin_linea = [&](size_t desde) {
    size_t f = cabecera.find('\n', desde);
    return f == std::string_view::npos ? cabecera.size() : f;
  };
  size_t f = fin_linea(0);
  std::string_view linea = cabecera.substr(0, f);
  if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  size_t e1 = linea.find(' '), e2 = linea.rfind(' ');
  if (e1 == std::string_view::npos || e2 == e1) return false;
  req.method = std::string(linea.substr(0, e1));
  req.target = std::string(linea.substr(e1 + 1, e2 - e1 - 1));
  size_t q = req.target.find('?');
  req.path = httplib::detail::decode_url(req.target.substr(0, q), false);
  if (q != std::string::npos) httplib::detail::parse_query_text(req.target.substr(q + 1), req.params);
  for (size_t i = f + 1; i < cabecera.size();) {
    size_t g = fin_linea(i);
    std::string_view campo = cabecera.substr(i, g - i);
    i = g + 1;
    if (!campo.empty() && campo.back() == '\r') campo.remove_suffix(1);
    if (campo.empty()) break;
    size_t dp = campo.find(':');
    if (dp == std::string_view::npos) return false;
    req.headers.emplace(std::string(campo.substr(0, dp)), httplib::detail::trim_copy(std::string(campo.substr(dp + 1))));
  }
  return true;
}

// Where a chunked body that starts at `desde` ends in `b` (past its last
// chunk and trailer), 0 while it has not all arrived, npos when its framing
// is broken. `pos` keeps the chunks already walked over between calls.
size_t fin_de_trozos(const std::string& b, size_t& pos) {
  for (;;) {
    size_t f = b.find('\n', pos);
    if (f == std::string::npos) return 0;
    std::string_view linea(b.data() + pos, f - pos);
    size_t fin_tam = linea.find_first_not_of("0123456789abcdefABCDEF");
    if (fin_tam == 0 || linea.empty()) return std::string::npos;
    std::string_view tam = linea.substr(0, fin_tam == std::string_view::npos ? linea.size() : fin_tam);
    if (tam.size() > 15) return std::string::npos;
    size_t n = std::stoull(std::string(tam), nullptr, 16);
    if (n == 0) {
      // The trailer: field lines up to an empty one.
      for (size_t i = f + 1;;) {
        size_t g = b.find('\n', i);
        if (g == std::string::npos) return 0;
        if (g == i || (g == i + 1 && b[i] == '\r')) return g + 1;
        i = g + 1;
      }
    }
    size_t fin = f + 1 + n;
    if (b.size() < fin + 1) return 0;
    if (b[fin] == '\r') ++fin;
    if (b.size() < fin + 1) return 0;
    if (b[fin] != '\n') return std::string::npos;
    pos = fin + 1;
  }
}

}  // namespace

struct ServidorHttp::Conexion {
  // Esperando: for a request's header. Cuerpo: an admitted request's body is
  // arriving; the watching thread reads it whole before a worker takes it.
  enum class Estado { Esperando, Cuerpo, EnTrabajo, Enviando, Flujo };

  int fd = -1;
  Estado estado = Estado::Esperando;
  uint32_t eventos = 0;  // what epoll watches for it (0: not registered)
  Reloj::time_point desde;  // start of the current wait, or the last progress of a send
  bool con_datos = false;   // a byte of the next request has arrived
  bool sin_mas_entrada = false;  // the peer closed its side: answer what came, then close
  bool reutilizada = false; // it has carried a whole request already

  std::string entrada;      // received bytes not yet consumed
  size_t fin_cabecera = 0;  // where the request in hand's header ends in `entrada`
  size_t leido = 0;         // bytes of `entrada` consumed by the request in hand

  // The request in hand, set by admission.
  bool sin_cuerpo = false;  // neither length nor chunks: the body is empty
  size_t limite_cuerpo = 0; // body bytes it may still send, framing included
  size_t cuerpo_leido = 0;

  // While the body arrives (Estado::Cuerpo).
  bool en_trozos = false;    // chunked: `fin_cuerpo` is found by walking the chunks
  size_t trozos_pos = 0;     // first chunk not yet walked over
  size_t fin_cuerpo = 0;     // where the body ends in `entrada` (known length)
  size_t tope_cuerpo = 0;    // where `entrada` may end at most while the body is read

  std::string salida;  // reply bytes not yet accepted by the peer
  size_t enviado = 0;
  bool cerrar = false; // close once `salida` is sent
  bool flujo = false;  // stays open as an event stream
  Reloj::time_point ultimo_latido;
};

thread_local ServidorHttp::Conexion* ServidorHttp::en_curso_ = nullptr;

// The connection as cpp-httplib sees it while a worker handles one request:
// reads come from what the watching thread received, then from the socket up
// to the admitted body limit; writes are kept and leave together.
class ServidorHttp::CanalConexion : public httplib::Stream {
 public:
  CanalConexion(const ServidorHttp& s, Conexion& c) : s_(s), c_(c) {}

  bool is_readable() const override {
    if (c_.leido < c_.entrada.size()) return true;
    pollfd p{c_.fd, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(s_.op_.espera_lectura.count())) > 0;
  }
  bool is_writable() const override {
    pollfd p{c_.fd, POLLOUT, 0};
    return ::poll(&p, 1, static_cast<int>(s_.op_.espera_envio.count())) > 0 && !(p.revents & (POLLERR | POLLHUP));
  }

  ssize_t read(char* ptr, size_t size) override {
    if (size == 0) return 0;
    if (c_.leido < c_.fin_cabecera) {
      size_t n = std::min(size, c_.fin_cabecera - c_.leido);
      std::memcpy(ptr, c_.entrada.data() + c_.leido, n);
      c_.leido += n;
      return static_cast<ssize_t>(n);
    }
    // Past the header everything is body, up to the limit admission set.
    if (c_.sin_cuerpo) return 0;
    size_t resta = c_.limite_cuerpo > c_.cuerpo_leido ? c_.limite_cuerpo - c_.cuerpo_leido : 0;
    if (resta == 0) {
      c_.cerrar = true;
      return -1;
    }
    size = std::min(size, resta);
    if (c_.leido < c_.entrada.size()) {
      size_t n = std::min(size, c_.entrada.size() - c_.leido);
      std::memcpy(ptr, c_.entrada.data() + c_.leido, n);
      c_.leido += n;
      c_.cuerpo_leido += n;
      return static_cast<ssize_t>(n);
    }
    // A reply already written (an interim "100 Continue") must reach the peer first.
    if (!enviar_todo()) return -1;
    for (;;) {
      pollfd p{c_.fd, POLLIN, 0};
      int rc = ::poll(&p, 1, static_cast<int>(s_.op_.espera_lectura.count()));
      if (rc < 0 && errno == EINTR) continue;
      if (rc <= 0) {
        c_.cerrar = true;
        return -1;
      }
      ssize_t n = ::recv(c_.fd, ptr, size, 0);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n <= 0) {
        c_.cerrar = true;
        return n;
      }
      c_.cuerpo_leido += static_cast<size_t>(n);
      return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (size > kSalidaRetenida) {
      // A large body leaves from where it lies, right behind what is kept,
      // rather than being copied beside it first.
      if (!enviar_todo() || !enviar_desde(ptr, size)) return -1;
      return static_cast<ssize_t>(size);
    }
    c_.salida.append(ptr, size);
    if (c_.salida.size() - c_.enviado > kSalidaRetenida && !enviar_todo()) return -1;
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { direccion_de(c_.fd, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { direccion_de(c_.fd, false, ip, port); }
  socket_t socket() const override { return c_.fd; }

 private:
  // Sends what is kept, waiting for the peer at most espera_envio between writes.
  bool enviar_todo() {
    while (c_.enviado < c_.salida.size()) {
      ssize_t n = ::send(c_.fd, c_.salida.data() + c_.enviado, c_.salida.size() - c_.enviado, MSG_NOSIGNAL);
      if (n > 0) {
        c_.enviado += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{c_.fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(s_.op_.espera_envio.count())) > 0) continue;
      }
      c_.cerrar = true;
      return false;
    }
    c_.salida.clear();
    c_.enviado = 0;
    return true;
  }

  // Sends `size` bytes at `ptr`, waiting for the peer as enviar_todo() does.
  bool enviar_desde(const char* ptr, size_t size) {
    size_t hecho = 0;
    while (hecho < size) {
      ssize_t n = ::send(c_.fd, ptr + hecho, size - hecho, MSG_NOSIGNAL);
      if (n > 0) {
        hecho += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{c_.fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(s_.op_.espera_envio.count())) > 0) continue;
      }
      c_.cerrar = true;
      return false;
    }
    return true;
  }

  const ServidorHttp& s_;
  Conexion& c_;
};

ServidorHttp::ServidorHttp(Opciones op) : op_(op) {
  set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return antes_de_rutear(req, res); });
  set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(op_.espera_inactiva).count());
  set_keep_alive_max_count(1000000);
  set_tcp_nodelay(true);
}

ServidorHttp::~ServidorHttp() {
  detener();
  // cpp-httplib reads this to tell whether it is shutting down; the socket is ours.
  svr_sock_ = INVALID_SOCKET;
  for (int fd : {escucha_, epoll_, aviso_})
    if (fd >= 0) ::close(fd);
}

Result<int> ServidorHttp::escuchar(const std::string& host, int puerto) {
  addrinfo pista{};
  pista.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  pista.ai_family = AF_UNSPEC;
  pista.ai_socktype = SOCK_STREAM;
  addrinfo* dir = nullptr;
  std::string donde = host + ":" + std::to_string(puerto);
  if (::getaddrinfo(host.c_str(), std::to_string(puerto).c_str(), &pista, &dir) != 0 || !dir)
    return fail("Dirección no válida: " + donde);
  int fd = ::socket(dir->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ::freeaddrinfo(dir);
    return fail("No se pudo abrir un socket: " + std::string(std::strerror(errno)));
  }
  // A restart may bind while the last run's connections linger; unlike
  // SO_REUSEPORT this never lets a second listener share the port.
  int uno = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  int rc = ::bind(fd, dir->ai_addr, dir->ai_addrlen);
  ::freeaddrinfo(dir);
  if (rc != 0 || ::listen(fd, SOMAXCONN) != 0) {
    int e = errno;
    ::close(fd);
    return fail("No se pudo escuchar en " + donde + ": " + std::strerror(e));
  }
  sockaddr_storage a{};
  socklen_t largo = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo);
  int ligado = a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                       : ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);

  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  aviso_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || aviso_ < 0) {
    std::string motivo = std::strerror(errno);
    for (int* f : {&fd, &epoll_, &aviso_}) {
      if (*f >= 0) ::close(*f);
      *f = -1;
    }
    return fail("No se pudo preparar el servidor: " + motivo);
  }
  escucha_ = fd;
  for (int f : {escucha_, aviso_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = f;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, f, &ev);
  }
  svr_sock_ = escucha_;
  return ligado;
}

void ServidorHttp::servir() {
  if (escucha_ < 0 || detenido_) return;
  for (size_t i = 0; i < std::max<size_t>(op_.hilos, 1); ++i) hilos_.emplace_back([this] { trabajar(); });
  ultima_revision_ = Reloj::now();
  bucle();

  // Stopping: nothing new is taken; requests in hand are answered by their
  // workers, then every connection closes.
  svr_sock_ = INVALID_SOCKET;
  ::epoll_ctl(epoll_, EPOLL_CTL_DEL, escucha_, nullptr);
  ::close(escucha_);
  escucha_ = -1;
  std::deque<Conexion*> sin_empezar;
  {
    std::lock_guard l(mu_);
    cola_cerrada_ = true;
    sin_empezar.swap(cola_);
  }
  hay_trabajo_.notify_all();
  for (auto& h : hilos_) h.join();
  hilos_.clear();
  {
    std::lock_guard l(mu_);
    sin_empezar.insert(sin_empezar.end(), devueltas_.begin(), devueltas_.end());
    devueltas_.clear();
  }
  for (auto* c : sin_empezar) c->estado = Conexion::Estado::Enviando;  // no longer a worker's
  std::vector<int> todas;
  for (auto& [fd, c] : conexiones_) todas.push_back(fd);
  for (int fd : todas) cerrar(*conexiones_.at(fd));
}

void ServidorHttp::detener() {
  detenido_ = true;
  despertar();
}

void ServidorHttp::despertar() {
  if (aviso_ < 0) return;
  uint64_t uno = 1;
  [[maybe_unused]] auto n = ::write(aviso_, &uno, sizeof uno);
}

void ServidorHttp::abrir_flujo(httplib::Response& res) {
  if (!en_curso_) return;
  en_curso_->flujo = true;
  res.set_header("Cache-Control", "no-cache");
  // The header goes out, then the provider gives up at once: the watching
  // thread keeps the connection and writes each event as a chunk of its own.
  res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink&) { return false; });
}

void ServidorHttp::publicar(std::string mensaje) {
  {
    std::lock_guard l(mu_);
    mensajes_.push_back(std::move(mensaje));
  }
  despertar();
}

// ---------------------------------------------------------------- watching thread

void ServidorHttp::bucle() {
  epoll_event eventos[256];
  while (!detenido_) {
    int n = ::epoll_wait(epoll_, eventos, 256, 100);
    for (int i = 0; i < n; ++i) {
      int fd = eventos[i].data.fd;
      uint32_t ev = eventos[i].events;
      if (fd == escucha_) {
        aceptar();
        continue;
      }
      if (fd == aviso_) {
        uint64_t v;
        [[maybe_unused]] auto r = ::read(aviso_, &v, sizeof v);
        continue;
      }
      auto it = conexiones_.find(fd);
      if (it == conexiones_.end()) continue;
      Conexion& c = *it->second;
      switch (c.estado) {
        case Conexion::Estado::Esperando:
          leer_cabecera(c);
          break;
        case Conexion::Estado::Cuerpo:
          leer_cuerpo(c);
          break;
        case Conexion::Estado::Enviando:
          enviar(c);
          break;
        case Conexion::Estado::Flujo:
          if (ev & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
            // The page says nothing on a stream: anything but its closing is dropped.
            char buf[4096];
            ssize_t r = ::recv(c.fd, buf, sizeof buf, 0);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
              cerrar(c);
              break;
            }
          }
          if (ev & EPOLLOUT) enviar(c);
          break;
        case Conexion::Estado::EnTrabajo:
          break;
      }
    }
    recoger_devueltas();
    repartir_mensajes();
    if (Reloj::now() - ultima_revision_ >= std::chrono::milliseconds(100)) revisar_plazos();
  }
}

void ServidorHttp::vigilar(Conexion& c, uint32_t eventos) {
  if (eventos == c.eventos) return;
  epoll_event ev{};
  ev.events = eventos;
  ev.data.fd = c.fd;
  if (c.eventos == 0) {
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
  } else if (eventos == 0) {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  } else {
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
  }
  c.eventos = eventos;
}

void ServidorHttp::aceptar() {
  for (;;) {
    int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        if (desalojar_el_mas_viejo()) continue;
        // Nothing to give up: stop accepting for a moment instead of spinning.
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, escucha_, nullptr);
        aceptacion_pausada_ = true;
      }
      return;
    }
    if (conexiones_.size() >= op_.conexiones_maximas && !desalojar_el_mas_viejo()) {
      ::close(fd);
      continue;
    }
    int uno = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
    auto c = std::make_unique<Conexion>();
    c->fd = fd;
    c->desde = Reloj::now();
    Conexion& ref = *c;
    conexiones_[fd] = std::move(c);
    ++abiertas_;
    vigilar(ref, EPOLLIN | EPOLLRDHUP);
  }
}

// The connection that has waited longest for a request of its own makes room.
bool ServidorHttp::desalojar_el_mas_viejo() {
  Conexion* viejo = nullptr;
  for (auto& [fd, c] : conexiones_)
    if ((c->estado == Conexion::Estado::Esperando || c->estado == Conexion::Estado::Cuerpo) &&
        (!viejo || c->desde < viejo->desde))
      viejo = c.get();
  if (!viejo) return false;
  cerrar(*viejo);
  return true;
}

bool ServidorHttp::leer_cabecera(Conexion& c) {
  char buf[16384];
  size_t antes = c.entrada.size();
  while (c.entrada.size() < op_.cabecera_maxima) {
    ssize_t n = ::recv(c.fd, buf, std::min(sizeof buf, op_.cabecera_maxima - c.entrada.size()), 0);
    if (n > 0) {
      if (!c.con_datos) {
        c.con_datos = true;
        c.desde = Reloj::now();
      }
      c.entrada.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n == 0 && fin_de_cabecera(c.entrada, 0)) {
      c.sin_mas_entrada = true;
      break;
    }
    cerrar(c);
    return false;
  }
  c.fin_cabecera = fin_de_cabecera(c.entrada, antes > 2 ? antes - 2 : 0);
  if (c.fin_cabecera) {
    cabecera_completa(c);
    return true;
  }
  if (c.entrada.size() >= op_.cabecera_maxima) {
    responder_y_cerrar(c, kRespuesta431);
    return false;
  }
  return true;
}

void ServidorHttp::encolar(Conexion& c) {
  {
    std::lock_guard l(mu_);
    if (cola_.size() < op_.cola_maxima && !cola_cerrada_) {
      vigilar(c, 0);
      c.estado = Conexion::Estado::EnTrabajo;
      cola_.push_back(&c);
      hay_trabajo_.notify_one();
      return;
    }
  }
  responder_y_cerrar(c, kRespuesta503);
}

void ServidorHttp::esperar_peticion(Conexion& c) {
  c.estado = Conexion::Estado::Esperando;
  c.reutilizada = true;
  c.con_datos = !c.entrada.empty();
  c.desde = Reloj::now();
  vigilar(c, EPOLLIN | EPOLLRDHUP);
  // A request sent right behind the last one may be here already.
  c.fin_cabecera = fin_de_cabecera(c.entrada, 0);
  if (c.fin_cabecera) cabecera_completa(c);
}

// A worker takes a request only once its body is here too: a client that
// sends its body slowly, or never finishes it, holds a connection, never a
// worker. A refused request, or one without body, goes on at once (its body
// is never read).
void ServidorHttp::cabecera_completa(Conexion& c) {
  httplib::Request req;
  if (!leer_peticion(std::string_view(c.entrada).substr(0, c.fin_cabecera), req)) {
    encolar(c);
    return;
  }
  Veredicto v = examinar(admisor_ ? admisor_(req) : Admision::admitir(op_.limite_cuerpo), req);
  if (v.rechazo || v.sin_cuerpo || (!v.trozos && v.limite == 0)) {
    encolar(c);
    return;
  }
  c.en_trozos = v.trozos;
  c.trozos_pos = c.fin_cabecera;
  c.fin_cuerpo = v.trozos ? 0 : c.fin_cabecera + v.limite;
  c.tope_cuerpo = c.fin_cabecera + v.limite;
  if (req.get_header_value("Expect") == "100-continue") {
    // The client waits for this before its body. The worker must not send it
    // a second time, so the field leaves the header it will read.
    static const char kContinuar[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (::send(c.fd, kContinuar, sizeof kContinuar - 1, MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(sizeof kContinuar - 1)) {
      cerrar(c);
      return;
    }
    quitar_campo(c, "expect");
  }
  c.estado = Conexion::Estado::Cuerpo;
  c.desde = Reloj::now();
  vigilar(c, EPOLLIN | EPOLLRDHUP);
  cuerpo_recibido(c);
}

// Drops the header field `nombre` (lower case) from the request in hand.
void ServidorHttp::quitar_campo(Conexion& c, std::string_view nombre) {
  size_t i = c.entrada.find('\n');
  while (i != std::string::npos && i + 1 < c.fin_cabecera) {
    size_t inicio = i + 1;
    size_t f = c.entrada.find('\n', inicio);
    if (f == std::string::npos || f >= c.fin_cabecera) return;
    if (f - inicio > nombre.size() && c.entrada[inicio + nombre.size()] == ':' &&
        ::strncasecmp(c.entrada.data() + inicio, nombre.data(), nombre.size()) == 0) {
      size_t largo = f + 1 - inicio;
      c.entrada.erase(inicio, largo);
      c.fin_cabecera -= largo;
      if (c.trozos_pos >= inicio + largo) c.trozos_pos -= largo;
      if (c.fin_cuerpo >= inicio + largo) c.fin_cuerpo -= largo;
      if (c.tope_cuerpo >= inicio + largo) c.tope_cuerpo -= largo;
      continue;
    }
    i = f;
  }
}

void ServidorHttp::leer_cuerpo(Conexion& c) {
  char buf[16384];
  for (;;) {
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.entrada.append(buf, static_cast<size_t>(n));
      c.desde = Reloj::now();
      if (cuerpo_recibido(c)) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The peer closed, or the connection broke, before the body was whole.
    cerrar(c);
    return;
  }
}

// Hands the request to a worker when its body has all arrived, or when it has
// grown past its limit (the worker reads up to the limit and refuses it).
bool ServidorHttp::cuerpo_recibido(Conexion& c) {
  bool listo = false;
  if (c.en_trozos) {
    size_t fin = fin_de_trozos(c.entrada, c.trozos_pos);
    listo = fin != 0 || c.entrada.size() > c.tope_cuerpo;
  } else {
    listo = c.entrada.size() >= c.fin_cuerpo;
  }
  if (!listo) return false;
  encolar(c);
  return true;
}

void ServidorHttp::enviar(Conexion& c) {
  while (c.enviado < c.salida.size()) {
    ssize_t n = ::send(c.fd, c.salida.data() + c.enviado, c.salida.size() - c.enviado, MSG_NOSIGNAL);
    if (n > 0) {
      c.enviado += static_cast<size_t>(n);
      c.desde = Reloj::now();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      bool flujo = c.estado == Conexion::Estado::Flujo;
      vigilar(c, EPOLLOUT | (flujo ? EPOLLIN | EPOLLRDHUP : 0));
      return;
    }
    cerrar(c);
    return;
  }
  c.salida.clear();
  c.enviado = 0;
  if (c.estado == Conexion::Estado::Flujo) {
    vigilar(c, EPOLLIN | EPOLLRDHUP);
  } else if (c.cerrar || detenido_) {
    cerrar(c);
  } else {
    esperar_peticion(c);
  }
}

void ServidorHttp::cerrar(Conexion& c) {
  if (c.eventos) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  if (c.estado == Conexion::Estado::Flujo) flujos_.erase(std::remove(flujos_.begin(), flujos_.end(), &c), flujos_.end());
  int fd = c.fd;
  ::close(fd);
  --abiertas_;
  conexiones_.erase(fd);
}

void ServidorHttp::responder_y_cerrar(Conexion& c, const char* respuesta) {
  [[maybe_unused]] auto n = ::send(c.fd, respuesta, std::strlen(respuesta), MSG_NOSIGNAL | MSG_DONTWAIT);
  cerrar(c);
}

void ServidorHttp::recoger_devueltas() {
  std::vector<Conexion*> listas;
  {
    std::lock_guard l(mu_);
    listas.swap(devueltas_);
  }
  auto ahora = Reloj::now();
  for (Conexion* c : listas) {
    c->desde = ahora;
    if (c->flujo) {
      c->estado = Conexion::Estado::Flujo;
      c->ultimo_latido = ahora;
      flujos_.push_back(c);
      if (flujos_.size() > op_.flujos_maximos) cerrar(*flujos_.front());
    } else {
      c->estado = Conexion::Estado::Enviando;
    }
    enviar(*c);
  }
}

void ServidorHttp::repartir_mensajes() {
  std::vector<std::string> mensajes;
  {
    std::lock_guard l(mu_);
    mensajes.swap(mensajes_);
  }
  if (mensajes.empty()) return;
  std::string juntos;
  for (const auto& m : mensajes) juntos += trozo(m);
  std::vector<Conexion*> destino(flujos_.begin(), flujos_.end());
  for (Conexion* c : destino) {
    if (c->salida.size() - c->enviado > kFlujoPendienteMaximo) {
      cerrar(*c);
      continue;
    }
    c->salida += juntos;
    enviar(*c);
  }
}

void ServidorHttp::revisar_plazos() {
  auto ahora = Reloj::now();
  ultima_revision_ = ahora;
  if (aceptacion_pausada_) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = escucha_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, escucha_, &ev);
    aceptacion_pausada_ = false;
  }
  std::vector<Conexion*> vencidas, latidos;
  for (auto& [fd, c] : conexiones_) {
    switch (c->estado) {
      case Conexion::Estado::Esperando: {
        // A new connection and a started header get the short wait; an idle
        // kept-alive connection the long one.
        auto plazo = c->con_datos || !c->reutilizada ? op_.espera_cabecera : op_.espera_inactiva;
        if (ahora - c->desde > plazo) vencidas.push_back(c.get());
        break;
      }
      case Conexion::Estado::Cuerpo:
        if (ahora - c->desde > op_.espera_lectura) vencidas.push_back(c.get());
        break;
      case Conexion::Estado::Enviando:
        if (ahora - c->desde > op_.espera_envio) vencidas.push_back(c.get());
        break;
      case Conexion::Estado::Flujo:
        if (c->enviado < c->salida.size() && ahora - c->desde > op_.espera_envio) {
          vencidas.push_back(c.get());
        } else if (ahora - c->ultimo_latido >= op_.latido_flujo) {
          latidos.push_back(c.get());
        }
        break;
      case Conexion::Estado::EnTrabajo:
        break;
    }
  }
  for (Conexion* c : vencidas) cerrar(*c);
  for (Conexion* c : latidos) {
    c->ultimo_latido = ahora;
    if (c->salida.size() - c->enviado > kFlujoPendienteMaximo) {
      cerrar(*c);
      continue;
    }
    c->salida += trozo(": ping\n\n");
    enviar(*c);
  }
}

// ---------------------------------------------------------------- workers

void ServidorHttp::trabajar() {
  for (;;) {
    Conexion* c = nullptr;
    {
      std::unique_lock l(mu_);
      hay_trabajo_.wait(l, [&] { return !cola_.empty() || cola_cerrada_; });
      if (cola_.empty()) return;
      c = cola_.front();
      cola_.pop_front();
    }
    atender(*c);
    // The reply leaves from here when the peer takes it at once, a thread
    // switch sooner than the watching thread could send it.
    while (!c->flujo && c->enviado < c->salida.size()) {
      ssize_t n = ::send(c->fd, c->salida.data() + c->enviado, c->salida.size() - c->enviado,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) break;
      c->enviado += static_cast<size_t>(n);
    }
    {
      std::lock_guard l(mu_);
      devueltas_.push_back(c);
    }
    despertar();
  }
}

void ServidorHttp::atender(Conexion& c) {
  c.leido = 0;
  c.sin_cuerpo = false;
  c.limite_cuerpo = 0;
  c.cuerpo_leido = 0;
  c.cerrar = false;
  c.flujo = false;
  CanalConexion canal(*this, c);
  bool cerrada = false;
  bool ok = false;
  en_curso_ = &c;
  try {
    ok = process_request(canal, detenido_, cerrada, nullptr);
  } catch (...) {
    ok = false;
  }
  en_curso_ = nullptr;
  c.entrada.erase(0, std::min(c.leido, c.entrada.size()));
  c.leido = 0;
  c.fin_cabecera = 0;
  if (c.flujo) {
    c.cerrar = false;
  } else if (!ok || cerrada || c.sin_mas_entrada || detenido_) {
    c.cerrar = true;
  }
}

httplib::Server::HandlerResponse ServidorHttp::antes_de_rutear(const httplib::Request& req, httplib::Response& res) {
  Conexion* c = en_curso_;
  auto rechazar = [&](int status, const std::string& cuerpo, const std::string& tipo) {
    if (c) c->cerrar = true;
    res.status = status;
    res.set_header("Connection", "close");
    res.set_content(cuerpo, tipo.c_str());
    return HandlerResponse::Handled;
  };
  Veredicto v = examinar(admisor_ ? admisor_(req) : Admision::admitir(op_.limite_cuerpo), req);
  if (v.rechazo) return rechazar(v.rechazo, v.cuerpo, v.tipo);
  if (c) {
    c->sin_cuerpo = v.sin_cuerpo;
    c->limite_cuerpo = v.limite;
  }
  return HandlerResponse::Unhandled;
}

}  // namespace pos

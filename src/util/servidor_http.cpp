#include "util/servidor_http.hpp"
#include "util/texto.hpp"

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
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace pos {

using Reloj = std::chrono::steady_clock;

namespace {

// How long a worker waits for a peer to take more of a reply before it
// leaves the rest to the watching thread (milliseconds).
constexpr int kEsperaEnvioTrabajador = 2;
// The longest a worker spends sending one reply.
constexpr std::chrono::milliseconds kPlazoEnvioTrabajador{250};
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

bool iguales_sin_caso(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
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

const char* razon(int estado) {
  switch (estado) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
  }
  return "Unknown";
}

// The framing of a request's body, read from its header and its admission.
struct Veredicto {
  int rechazo = 0;  // HTTP status of a refusal, 0 when the body may come
  std::string cuerpo, tipo;
  bool sin_cuerpo = false;  // neither length nor chunks: the body is empty
  bool trozos = false;      // chunked
  size_t limite = 0;        // body bytes it may send, framing included
  size_t admitido = 0;      // bytes of the body itself it may send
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
  v.admitido = trozos ? a.limite_cuerpo : largo;
  return v;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX sequences decoded (a broken one stays as it is); in a query, '+' is a space.
std::string decodificar(std::string_view s, bool consulta) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    } else if (consulta && s[i] == '+') {
      out.push_back(' ');
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

bool es_tchar(unsigned char c) {
  return std::isalnum(c) || (c && std::strchr("!#$%&'*+-.^_`|~", c));
}

// The request line and header fields of `cabecera` into `req`. False when
// they are not well formed HTTP/1.x: the request is refused as it is.
bool leer_peticion(std::string_view cabecera, httplib::Request& req) {
  auto fin_linea = [&](size_t desde) {
    size_t f = cabecera.find('\n', desde);
    return f == std::string_view::npos ? cabecera.size() : f;
  };
  size_t f = fin_linea(0);
  std::string_view linea = cabecera.substr(0, f);
  if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  // METHOD SP target SP HTTP/1.x, nothing else.
  size_t e1 = linea.find(' ');
  if (e1 == std::string_view::npos || e1 == 0) return false;
  size_t e2 = linea.find(' ', e1 + 1);
  if (e2 == std::string_view::npos || e2 == e1 + 1 || linea.find(' ', e2 + 1) != std::string_view::npos) return false;
  std::string_view metodo = linea.substr(0, e1), objetivo = linea.substr(e1 + 1, e2 - e1 - 1),
                   version = linea.substr(e2 + 1);
  if (!std::all_of(metodo.begin(), metodo.end(), [](char c) { return es_tchar(static_cast<unsigned char>(c)); }))
    return false;
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return false;
  if (objetivo.front() != '/') return false;
  for (unsigned char c : objetivo)
    if (c <= 0x20 || c == 0x7f) return false;
  req.method = std::string(metodo);
  req.version = std::string(version);
  req.target = std::string(objetivo);
  size_t q = objetivo.find('?');
  req.path = decodificar(objetivo.substr(0, q), false);
  if (q != std::string_view::npos) {
    std::string_view consulta = objetivo.substr(q + 1);
    while (!consulta.empty()) {
      size_t amp = consulta.find('&');
      std::string_view par = consulta.substr(0, amp);
      consulta = amp == std::string_view::npos ? std::string_view() : consulta.substr(amp + 1);
      if (par.empty()) continue;
      size_t igual = par.find('=');
      std::string clave = decodificar(par.substr(0, igual), true);
      if (clave.empty()) continue;
      req.params.emplace(std::move(clave),
                         igual == std::string_view::npos ? std::string() : decodificar(par.substr(igual + 1), true));
    }
  }
  for (size_t i = f + 1; i < cabecera.size();) {
    size_t g = fin_linea(i);
    std::string_view campo = cabecera.substr(i, g - i);
    i = g + 1;
    if (!campo.empty() && campo.back() == '\r') campo.remove_suffix(1);
    if (campo.empty()) break;
    size_t dp = campo.find(':');
    // No folded lines, no space before the colon, a name of token characters.
    if (dp == std::string_view::npos || dp == 0) return false;
    std::string_view nombre = campo.substr(0, dp), valor = campo.substr(dp + 1);
    if (!std::all_of(nombre.begin(), nombre.end(), [](char c) { return es_tchar(static_cast<unsigned char>(c)); }))
      return false;
    for (unsigned char c : valor)
      if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    while (!valor.empty() && (valor.front() == ' ' || valor.front() == '\t')) valor.remove_prefix(1);
    while (!valor.empty() && (valor.back() == ' ' || valor.back() == '\t')) valor.remove_suffix(1);
    req.headers.emplace(std::string(nombre), std::string(valor));
  }
  return true;
}

// Where a chunked body that starts at `desde` ends in `b` (past its last
// chunk and trailer), 0 while it has not all arrived, npos when its framing
// is broken. `pos` keeps the chunks already walked over between calls; with
// `cuerpo` the chunks' data is gathered there.
size_t fin_de_trozos(const std::string& b, size_t& pos, std::string* cuerpo = nullptr) {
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
    if (cuerpo) cuerpo->append(b, f + 1, n);
    if (b[fin] == '\r') ++fin;
    if (b.size() < fin + 1) return 0;
    if (b[fin] != '\n') return std::string::npos;
    pos = fin + 1;
  }
}

// A reply the server writes itself (refusals), closing the connection.
std::string respuesta_simple(int estado, const std::string& cuerpo, const std::string& tipo,
                             const std::vector<std::pair<std::string, std::string>>& fijas = {}) {
  std::string r = "HTTP/1.1 " + std::to_string(estado) + " " + razon(estado) + "\r\n";
  for (const auto& [n, v] : fijas) r += n + ": " + v + "\r\n";
  if (!cuerpo.empty()) r += "Content-Type: " + tipo + "\r\n";
  r += "Content-Length: " + std::to_string(cuerpo.size()) + "\r\nConnection: close\r\n\r\n";
  return r + cuerpo;
}

}  // namespace

struct ServidorHttp::Conexion {
  // Esperando: for a request's header. Cuerpo: an admitted request's body is
  // arriving; the watching thread reads it whole before a worker takes it.
  // EnTrabajo: a worker, or a deferred reply, has it.
  // Drenando: a refusal has been sent and the body it refused is read and
  // dropped until the peer closes, so the peer reads the refusal instead of
  // a reset.
  enum class Estado { Esperando, Cuerpo, EnTrabajo, Enviando, Flujo, Drenando };

  int fd = -1;
  Estado estado = Estado::Esperando;
  uint32_t eventos = 0;  // what epoll watches for it (0: not registered)
  Reloj::time_point desde;  // start of the current wait, or the last progress of a send
  bool con_datos = false;   // a byte of the next request has arrived
  bool sin_mas_entrada = false;  // the peer closed its side: answer what came, then close
  bool reutilizada = false; // it has carried a whole request already

  std::string entrada;      // received bytes not yet consumed
  size_t fin_cabecera = 0;  // where the request in hand's header ends in `entrada`

  // The request in hand, read and admitted once, when its header has arrived.
  httplib::Request req;
  Veredicto veredicto;

  // While the body arrives (Estado::Cuerpo).
  size_t trozos_pos = 0;     // first chunk not yet walked over
  size_t fin_cuerpo = 0;     // where the body ends in `entrada`
  size_t tope_cuerpo = 0;    // where `entrada` may end at most while the body is read

  // The reply: its header (or event stream messages) and its body, sent together.
  std::string salida;
  size_t enviado = 0;
  std::string cuerpo;
  size_t cuerpo_enviado = 0;
  bool cabeza = false;  // a HEAD request: the reply has no body
  bool cerrar = false;  // close once the reply is sent
  bool drenar = false;  // a refused body may still be on its way: drain before closing
  size_t drenado = 0;   // bytes of a refused body dropped so far
  bool flujo = false;   // stays open as an event stream
  std::shared_ptr<Diferida::Pendiente> diferida;
  Reloj::time_point ultimo_latido;

  bool por_enviar() const { return enviado < salida.size() || cuerpo_enviado < cuerpo.size(); }
};

struct ServidorHttp::Diferida::Pendiente {
  std::shared_ptr<Vida> vida;
  Conexion* c = nullptr;
  std::mutex mu;  // guards what follows
  bool manejador_termino = false;           // the handler has returned
  bool respondida = false;
  std::optional<httplib::Response> temprana;  // an answer given before the handler returned
};

thread_local ServidorHttp::Conexion* ServidorHttp::en_curso_ = nullptr;

ServidorHttp::ServidorHttp(Opciones op) : op_(op), vida_(std::make_shared<Vida>()) { vida_->servidor = this; }

ServidorHttp::~ServidorHttp() {
  detener();
  {
    std::lock_guard l(vida_->mu);
    vida_->servidor = nullptr;
  }
  for (auto& [fd, c] : conexiones_) ::close(fd);
  for (int fd : {escucha_, epoll_, aviso_})
    if (fd >= 0) ::close(fd);
}

ServidorHttp& ServidorHttp::Get(const std::string& patron, Manejador manejar) {
  rutas_.push_back({"GET", std::regex(patron), std::move(manejar), patron});
  return *this;
}

ServidorHttp& ServidorHttp::Post(const std::string& patron, Manejador manejar) {
  rutas_.push_back({"POST", std::regex(patron), std::move(manejar), patron});
  return *this;
}

ServidorHttp& ServidorHttp::Todos(const std::string& patron, Manejador manejar) {
  rutas_.push_back({"*", std::regex(patron), std::move(manejar), patron});
  return *this;
}

std::vector<std::pair<std::string, std::string>> ServidorHttp::rutas() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& r : rutas_) out.emplace_back(r.metodo, r.texto);
  return out;
}

Result<int> ServidorHttp::escuchar(const std::string& host, int puerto) {
  addrinfo pista{};
  pista.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  pista.ai_family = AF_UNSPEC;
  pista.ai_socktype = SOCK_STREAM;
  addrinfo* dir = nullptr;
  std::string donde = host + ":" + std::to_string(puerto);
  if (::getaddrinfo(host.c_str(), std::to_string(puerto).c_str(), &pista, &dir) != 0 || !dir)
    return fail(TipoError::Invalido, "Dirección no válida: " + donde);
  int fd = ::socket(dir->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    ::freeaddrinfo(dir);
    return fail(TipoError::Interno, "No se pudo abrir un socket: " + std::string(std::strerror(errno)));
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
    return fail(TipoError::Interno, "No se pudo escuchar en " + donde + ": " + std::strerror(e));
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
    return fail(TipoError::Interno, "No se pudo preparar el servidor: " + motivo);
  }
  escucha_ = fd;
  for (int f : {escucha_, aviso_}) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = f;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, f, &ev);
  }
  return ligado;
}

void ServidorHttp::servir() {
  if (escucha_ < 0 || detenido_) return;
  for (size_t i = 0; i < std::max<size_t>(op_.hilos, 1); ++i) hilos_.emplace_back([this] { trabajar(); });
  ultima_revision_ = Reloj::now();
  bucle();

  // Stopping: nothing new is taken; requests in hand are answered by their
  // workers, then every connection closes. A reply still owed by a deferred
  // handler is dropped.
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
    std::lock_guard l(vida_->mu);
    vida_->servidor = nullptr;
  }
  std::vector<int> todas;
  for (auto& [fd, c] : conexiones_) todas.push_back(fd);
  for (int fd : todas) cerrar(*conexiones_.at(fd));
  std::lock_guard l(mu_);
  devueltas_.clear();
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
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_header("Content-Type", "text/event-stream");
}

void ServidorHttp::publicar(std::string mensaje) {
  {
    std::lock_guard l(mu_);
    mensajes_.push_back(std::move(mensaje));
  }
  despertar();
}

ServidorHttp::Diferida ServidorHttp::diferir() {
  Diferida d;
  if (!en_curso_) return d;
  if (!en_curso_->diferida) {
    en_curso_->diferida = std::make_shared<Diferida::Pendiente>();
    en_curso_->diferida->vida = vida_;
    en_curso_->diferida->c = en_curso_;
  }
  d.p_ = en_curso_->diferida;
  return d;
}

void ServidorHttp::Diferida::responder(httplib::Response res) const {
  if (!p_) return;
  Pendiente& p = *p_;
  {
    std::lock_guard l(p.mu);
    if (p.respondida) return;
    p.respondida = true;
    if (!p.manejador_termino) {
      // The worker still runs the handler: it sends this once the handler returns.
      p.temprana = std::move(res);
      return;
    }
  }
  std::lock_guard l(p.vida->mu);
  ServidorHttp* s = p.vida->servidor;
  if (!s) return;
  s->preparar_respuesta(*p.c, res);
  // The answering thread is not the server's: it writes once and goes on.
  s->entregar(*p.c, false);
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
        case Conexion::Estado::Drenando:
          descartar_entrada(c);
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
    if ((c->estado == Conexion::Estado::Esperando || c->estado == Conexion::Estado::Cuerpo ||
         c->estado == Conexion::Estado::Drenando) &&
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

// The header is read and admitted here, once. A worker takes a request only
// once its body is here too: a client that sends its body slowly, or never
// finishes it, holds a connection, never a worker. A refused or malformed
// request is answered from here, its body never read.
void ServidorHttp::cabecera_completa(Conexion& c) {
  c.req = httplib::Request();
  auto rechazar = [&](int estado, const std::string& cuerpo, const std::string& tipo) {
    rechazar_peticion(c, respuesta_simple(estado, cuerpo, tipo, op_.cabeceras_fijas));
  };
  if (!leer_peticion(std::string_view(c.entrada).substr(0, c.fin_cabecera), c.req))
    return rechazar(400, "Petición mal formada", "text/plain; charset=utf-8");
  c.veredicto = examinar(admisor_ ? admisor_(c.req) : Admision::admitir(op_.limite_cuerpo), c.req);
  const Veredicto& v = c.veredicto;
  if (v.rechazo) return rechazar(v.rechazo, v.cuerpo, v.tipo);
  c.fin_cuerpo = c.fin_cabecera + (v.trozos ? 0 : v.limite);
  if (v.sin_cuerpo || (!v.trozos && v.limite == 0)) {
    encolar(c);
    return;
  }
  c.trozos_pos = c.fin_cabecera;
  c.tope_cuerpo = c.fin_cabecera + v.limite;
  if (iguales_sin_caso(c.req.get_header_value("Expect"), "100-continue")) {
    // The client waits for this before its body.
    static const char kContinuar[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (::send(c.fd, kContinuar, sizeof kContinuar - 1, MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(sizeof kContinuar - 1)) {
      cerrar(c);
      return;
    }
  }
  c.estado = Conexion::Estado::Cuerpo;
  c.desde = Reloj::now();
  vigilar(c, EPOLLIN | EPOLLRDHUP);
  cuerpo_recibido(c);
}

void ServidorHttp::leer_cuerpo(Conexion& c) {
  char buf[65536];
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

// Hands the request to a worker once its body has all arrived. A chunked body
// that grows past its limit, or whose framing is broken, is refused here.
bool ServidorHttp::cuerpo_recibido(Conexion& c) {
  if (c.veredicto.trozos) {
    size_t fin = fin_de_trozos(c.entrada, c.trozos_pos);
    if (fin == std::string::npos) {
      responder_y_cerrar(c, respuesta_simple(400, "Cuerpo en trozos mal formado", "text/plain; charset=utf-8").c_str());
      return true;
    }
    if (fin == 0 || fin > c.tope_cuerpo) {
      if (c.entrada.size() <= c.tope_cuerpo) return false;
      rechazar_peticion(c, respuesta_simple(413, "El cuerpo de la petición es demasiado grande",
                                            "text/plain; charset=utf-8", op_.cabeceras_fijas));
      return true;
    }
    c.fin_cuerpo = fin;
  } else if (c.entrada.size() < c.fin_cuerpo) {
    return false;
  }
  encolar(c);
  return true;
}

// Writes what the peer takes now, header and body in one gathered write;
// false when the connection broke.
bool ServidorHttp::escribir(Conexion& c) {
  for (;;) {
    iovec v[2];
    int n = 0;
    if (c.enviado < c.salida.size()) v[n++] = {c.salida.data() + c.enviado, c.salida.size() - c.enviado};
    if (c.cuerpo_enviado < c.cuerpo.size())
      v[n++] = {c.cuerpo.data() + c.cuerpo_enviado, c.cuerpo.size() - c.cuerpo_enviado};
    if (n == 0) return true;
    msghdr m{};
    m.msg_iov = v;
    m.msg_iovlen = static_cast<size_t>(n);
    ssize_t w = ::sendmsg(c.fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      size_t hecho = static_cast<size_t>(w);
      size_t de_salida = std::min(hecho, c.salida.size() - c.enviado);
      c.enviado += de_salida;
      c.cuerpo_enviado += hecho - de_salida;
      c.desde = Reloj::now();
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    return w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void ServidorHttp::enviar(Conexion& c) {
  if (!escribir(c)) {
    cerrar(c);
    return;
  }
  bool flujo = c.estado == Conexion::Estado::Flujo;
  if (c.por_enviar()) {
    vigilar(c, EPOLLOUT | (flujo ? EPOLLIN | EPOLLRDHUP : 0));
    return;
  }
  c.salida.clear();
  c.enviado = 0;
  std::string().swap(c.cuerpo);
  c.cuerpo_enviado = 0;
  if (flujo) {
    vigilar(c, EPOLLIN | EPOLLRDHUP);
  } else if (c.cerrar && c.drenar && !detenido_) {
    drenar(c);
  } else if (c.cerrar || detenido_) {
    cerrar(c);
  } else {
    esperar_peticion(c);
  }
}

// Sends a refusal the server writes itself, then drains what the peer still
// sends of the refused request and closes.
void ServidorHttp::rechazar_peticion(Conexion& c, std::string respuesta) {
  c.salida = std::move(respuesta);
  c.enviado = 0;
  c.cerrar = true;
  c.drenar = true;
  c.estado = Conexion::Estado::Enviando;
  c.desde = Reloj::now();
  enviar(c);
}

// Closing a socket with unread bytes makes the peer's system reset the
// connection, and a peer still sending loses the reply it was sent. So the
// sending side is shut and what still comes is dropped until the peer closes
// (or the read wait passes).
void ServidorHttp::drenar(Conexion& c) {
  ::shutdown(c.fd, SHUT_WR);
  c.estado = Conexion::Estado::Drenando;
  c.desde = Reloj::now();
  std::string().swap(c.entrada);
  vigilar(c, EPOLLIN | EPOLLRDHUP);
  descartar_entrada(c);
}

void ServidorHttp::descartar_entrada(Conexion& c) {
  // A peer that keeps sending past what any honest refused request could hold
  // is cut off: the refusal bounds the body, the drain must not unbound it.
  constexpr size_t kDrenajeMaximo = 32u << 20;
  char buf[65536];
  for (;;) {
    ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.drenado += static_cast<size_t>(n);
      if (c.drenado > kDrenajeMaximo) {
        cerrar(c);
        return;
      }
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    cerrar(c);
    return;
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
    c->diferida.reset();
    if (c->flujo) {
      c->estado = Conexion::Estado::Flujo;
      c->ultimo_latido = ahora;
      flujos_.push_back(c);
      if (flujos_.size() > op_.flujos_maximos) cerrar(*flujos_.front());
      // The oldest may have been this one.
      if (std::find(flujos_.begin(), flujos_.end(), c) == flujos_.end()) continue;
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
      case Conexion::Estado::Drenando:
        if (ahora - c->desde > op_.espera_lectura) vencidas.push_back(c.get());
        break;
      case Conexion::Estado::Enviando:
        if (ahora - c->desde > op_.espera_envio) vencidas.push_back(c.get());
        break;
      case Conexion::Estado::Flujo:
        if (c->por_enviar() && ahora - c->desde > op_.espera_envio) {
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
  }
}

// Sends what the peer takes at once from the calling thread (a thread switch
// sooner than the watching thread could), then gives the connection back to
// the watching thread for the rest.
void ServidorHttp::entregar(Conexion& c, bool insistir) {
  if (!c.flujo) {
    // A peer that reads as fast as it is sent to takes the whole reply from
    // here; one that stops reading for a moment, or reads slowly, leaves the
    // rest to the watching thread, and the worker is free.
    auto hasta = Reloj::now() + kPlazoEnvioTrabajador;
    while (escribir(c) && c.por_enviar() && insistir && Reloj::now() < hasta) {
      pollfd p{c.fd, POLLOUT, 0};
      if (::poll(&p, 1, kEsperaEnvioTrabajador) <= 0) break;
    }
  }
  {
    std::lock_guard l(mu_);
    devueltas_.push_back(&c);
  }
  despertar();
}

void ServidorHttp::atender(Conexion& c) {
  httplib::Request& req = c.req;
  const Veredicto& v = c.veredicto;
  c.cerrar = false;
  c.flujo = false;
  c.diferida.reset();
  c.cabeza = req.method == "HEAD";

  // The body, as the watching thread gathered it.
  size_t consumido = c.fin_cabecera;
  httplib::Response res;
  bool cuerpo_ok = true;
  if (v.trozos) {
    size_t pos = c.fin_cabecera;
    fin_de_trozos(c.entrada, pos, &req.body);
    consumido = c.fin_cuerpo;
    if (req.body.size() > v.admitido) {
      cuerpo_ok = false;
      res.status = 413;
      res.set_content("El cuerpo de la petición es demasiado grande", "text/plain; charset=utf-8");
    }
  } else if (c.fin_cuerpo > c.fin_cabecera) {
    req.body.assign(c.entrada, c.fin_cabecera, c.fin_cuerpo - c.fin_cabecera);
    consumido = c.fin_cuerpo;
  }
  c.entrada.erase(0, std::min(consumido, c.entrada.size()));
  c.fin_cabecera = 0;

  std::string conexion = req.get_header_value("Connection");
  // A peer that closed its side after sending several requests gets each
  // of those that arrived whole; the connection closes after the last.
  const bool ultima_del_par = c.sin_mas_entrada && !fin_de_cabecera(c.entrada, 0);
  if (ultima_del_par || detenido_ || iguales_sin_caso(conexion, "close") ||
      (req.version == "HTTP/1.0" && !iguales_sin_caso(conexion, "keep-alive")))
    c.cerrar = true;
  direccion_de(c.fd, true, req.remote_addr, req.remote_port);
  direccion_de(c.fd, false, req.local_addr, req.local_port);

  if (cuerpo_ok) {
    en_curso_ = &c;
    try {
      rutear(req, res);
    } catch (...) {
      res = httplib::Response();
      res.status = 500;
      c.cerrar = true;
      c.flujo = false;
    }
    en_curso_ = nullptr;
  } else {
    c.cerrar = true;
  }

  // The request (and its body) is not kept while the connection waits for the next one.
  req = httplib::Request();

  if (auto p = c.diferida) {
    std::optional<httplib::Response> temprana;
    {
      std::lock_guard l(p->mu);
      p->manejador_termino = true;
      temprana = std::move(p->temprana);
    }
    // Not answered yet: the connection waits for its reply without a worker.
    if (!temprana) return;
    res = std::move(*temprana);
  }
  preparar_respuesta(c, res);
  entregar(c, true);
}

void ServidorHttp::rutear(httplib::Request& req, httplib::Response& res) {
  std::string_view metodo = req.method == "HEAD" ? std::string_view("GET") : std::string_view(req.method);
  for (const auto& r : rutas_) {
    if ((r.metodo != metodo && r.metodo != "*") || !std::regex_match(req.path, req.matches, r.patron)) continue;
    r.manejar(req, res);
    return;
  }
  res.status = 404;
}

// The reply's header into the connection's output; its body is moved beside
// it as the handler left it, never copied.
void ServidorHttp::preparar_respuesta(Conexion& c, httplib::Response& res) {
  if (res.status <= 0) res.status = 200;
  if (iguales_sin_caso(res.get_header_value("Connection"), "close")) c.cerrar = true;
  std::string& h = c.salida;
  h.clear();
  c.enviado = 0;
  h.reserve(256);
  h += "HTTP/1.1 ";
  h += std::to_string(res.status);
  h += ' ';
  h += razon(res.status);
  h += "\r\n";
  for (const auto& [nombre, valor] : op_.cabeceras_fijas) {
    h += nombre;
    h += ": ";
    h += valor;
    h += "\r\n";
  }
  for (const auto& [nombre, valor] : res.headers) {
    if (iguales_sin_caso(nombre, "Content-Length") || iguales_sin_caso(nombre, "Connection") ||
        iguales_sin_caso(nombre, "Transfer-Encoding"))
      continue;
    // A field that could split the header is never written.
    if (nombre.find_first_of("\r\n:") != std::string::npos || valor.find_first_of("\r\n") != std::string::npos)
      continue;
    h += nombre;
    h += ": ";
    h += valor;
    h += "\r\n";
  }
  if (c.flujo) {
    h += "Transfer-Encoding: chunked\r\n";
  } else if (res.status >= 200 && res.status != 204 && res.status != 304) {
    h += "Content-Length: ";
    h += std::to_string(res.body.size());
    h += "\r\n";
  }
  h += c.cerrar && !c.flujo ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
  if (!c.cabeza && !c.flujo) c.cuerpo = std::move(res.body);
  c.cuerpo_enviado = 0;
}

bool es_tipo_json(std::string_view tipo) {
  auto fin = tipo.find(';');
  std::string t = a_minusculas(recortar_blancos(tipo.substr(0, fin)));
  if (t == "application/json") return true;
  return t.starts_with("application/") && t.ends_with("+json");
}

}  // namespace pos

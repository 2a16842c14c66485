#include "movil/mdns.hpp"

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "app/servicios_fondo.hpp"
#include "movil/dispositivos.hpp"
#include "util/texto.hpp"

namespace pos::movil {

namespace {

constexpr uint16_t kTipoA = 1, kTipoPtr = 12, kTipoTxt = 16, kTipoSrv = 33, kTipoAny = 255;
constexpr uint16_t kClaseIn = 1, kVaciarCache = 0x8000;

void u16(std::string& o, uint16_t v) {
  o += static_cast<char>(v >> 8);
  o += static_cast<char>(v & 0xFF);
}
void u32(std::string& o, uint32_t v) {
  u16(o, static_cast<uint16_t>(v >> 16));
  u16(o, static_cast<uint16_t>(v & 0xFFFF));
}

// A name as DNS labels; the instance's own label may hold dots and spaces, so
// it is written whole (cut to 63 bytes).
void nombre_dns(std::string& o, std::string_view etiqueta_libre, std::string_view resto) {
  if (!etiqueta_libre.empty()) {
    auto e = etiqueta_libre.substr(0, 63);
    o += static_cast<char>(e.size());
    o += e;
  }
  while (!resto.empty()) {
    auto p = resto.find('.');
    auto e = resto.substr(0, p).substr(0, 63);
    o += static_cast<char>(e.size());
    o += e;
    if (p == std::string_view::npos) break;
    resto.remove_prefix(p + 1);
  }
  o += '\0';
}

void registro(std::string& o, std::string_view libre, std::string_view nombre, uint16_t tipo, uint16_t clase,
              uint32_t ttl, const std::string& datos) {
  nombre_dns(o, libre, nombre);
  u16(o, tipo);
  u16(o, clase);
  u32(o, ttl);
  u16(o, static_cast<uint16_t>(datos.size()));
  o += datos;
}

bool iguales_dns(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::string ServicioMdns::host() const {
  std::string etiqueta = instancia;
  for (auto& ch : etiqueta)
    if (ch == ' ') ch = '-';
  etiqueta = a_minusculas(etiqueta);
  etiqueta = etiqueta.substr(0, desplazamiento_caracteres(etiqueta, 20));
  return "zarquentovila-pos-" + etiqueta + ".local";
}

std::string ServicioMdns::nombre_instancia() const { return instancia + "." + kTipoServicio; }

std::vector<std::string> ServicioMdns::txt() const {
  return {"negocio=" + negocio, "version=0.3.0", "restaurante=1", "app_movil=1", "api=/api/v1/app"};
}

std::optional<PreguntaDns> leer_pregunta(std::string_view p) {
  if (p.size() < 12) return std::nullopt;
  auto at16 = [&](size_t i) {
    return static_cast<uint16_t>((static_cast<unsigned char>(p[i]) << 8) | static_cast<unsigned char>(p[i + 1]));
  };
  PreguntaDns q;
  q.id = at16(0);
  if (at16(2) & 0x8000) return std::nullopt;  // a response
  if (at16(4) == 0) return std::nullopt;
  size_t i = 12;
  std::string nombre;
  while (true) {
    if (i >= p.size()) return std::nullopt;
    auto n = static_cast<unsigned char>(p[i]);
    if (n == 0) {
      ++i;
      break;
    }
    if (n > 63 || i + 1 + n > p.size()) return std::nullopt;  // compression never starts a query's first name
    if (!nombre.empty()) nombre += '.';
    nombre.append(p.substr(i + 1, n));
    i += 1 + n;
  }
  if (i + 4 > p.size()) return std::nullopt;
  q.nombre = std::move(nombre);
  q.tipo = at16(i);
  q.clase = at16(i + 2);
  return q;
}

bool pregunta_del_servicio(const ServicioMdns& s, const PreguntaDns& p) {
  const bool ptr = iguales_dns(p.nombre, kTipoServicio) && (p.tipo == kTipoPtr || p.tipo == kTipoAny);
  const bool inst = iguales_dns(p.nombre, s.nombre_instancia()) &&
                    (p.tipo == kTipoSrv || p.tipo == kTipoTxt || p.tipo == kTipoAny);
  const bool host = iguales_dns(p.nombre, s.host()) && (p.tipo == kTipoA || p.tipo == kTipoAny);
  return ptr || inst || host;
}

std::string paquete_respuesta(const ServicioMdns& s, const std::optional<PreguntaDns>& pregunta) {
  const bool legado = pregunta.has_value();
  const uint32_t ttl_largo = legado ? 10 : 4500, ttl_corto = legado ? 10 : 120;
  const uint16_t unica = legado ? kClaseIn : (kClaseIn | kVaciarCache);
  std::string o;
  u16(o, legado ? pregunta->id : 0);
  u16(o, 0x8400);  // response, authoritative
  u16(o, legado ? 1 : 0);
  u16(o, 4);
  u16(o, 0);
  u16(o, 0);
  if (legado) {
    nombre_dns(o, {}, pregunta->nombre);
    u16(o, pregunta->tipo);
    u16(o, pregunta->clase & 0x7FFF);
  }
  std::string ptr;
  nombre_dns(ptr, s.instancia, kTipoServicio);
  registro(o, {}, kTipoServicio, kTipoPtr, kClaseIn, ttl_largo, ptr);
  std::string srv;
  u16(srv, 0);
  u16(srv, 0);
  u16(srv, s.puerto);
  nombre_dns(srv, {}, s.host());
  registro(o, s.instancia, kTipoServicio, kTipoSrv, unica, ttl_corto, srv);
  std::string txt;
  for (const auto& t : s.txt()) {
    auto e = std::string_view(t).substr(0, 255);
    txt += static_cast<char>(e.size());
    txt += e;
  }
  registro(o, s.instancia, kTipoServicio, kTipoTxt, unica, ttl_largo, txt);
  in_addr a{};
  inet_pton(AF_INET, s.ip.c_str(), &a);
  registro(o, {}, s.host(), kTipoA, unica, ttl_corto, std::string(reinterpret_cast<const char*>(&a.s_addr), 4));
  return o;
}

// ---------------------------------------------------------------- own responder

std::optional<std::string> RespondedorMdns::iniciar(const ServicioMdns& s) {
  servicio_ = s;
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return std::string(std::strerror(errno));
  int si = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(puerto_);
  inet_pton(AF_INET, direccion_.c_str(), &dir.sin_addr);
  if (::bind(socket_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) {
    std::string e = std::strerror(errno);
    ::close(socket_);
    socket_ = -1;
    return e;
  }
  socklen_t largo = sizeof dir;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&dir), &largo);
  const bool multicast = puerto_ == 5353;
  puerto_ = ntohs(dir.sin_port);
  if (::pipe2(aviso_, O_CLOEXEC) != 0) return std::string(std::strerror(errno));
  if (multicast) {
    ip_mreq grupo{};
    inet_pton(AF_INET, "224.0.0.251", &grupo.imr_multiaddr);
    grupo.imr_interface.s_addr = htonl(INADDR_ANY);
    ::setsockopt(socket_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &grupo, sizeof grupo);
    // The announcement on start (RFC 6762 §8.3), twice.
    sockaddr_in mdns{};
    mdns.sin_family = AF_INET;
    mdns.sin_port = htons(5353);
    inet_pton(AF_INET, "224.0.0.251", &mdns.sin_addr);
    std::string p = paquete_respuesta(servicio_);
    for (int i = 0; i < 2; ++i)
      ::sendto(socket_, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&mdns), sizeof mdns);
  }
  hilo_ = std::thread([this] { atender(); });
  return std::nullopt;
}

void RespondedorMdns::atender() {
  char buf[9000];
  while (true) {
    pollfd f[2] = {{socket_, POLLIN, 0}, {aviso_[0], POLLIN, 0}};
    if (::poll(f, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (f[1].revents) return;
    if (!(f[0].revents & POLLIN)) continue;
    sockaddr_in de{};
    socklen_t largo = sizeof de;
    auto n = ::recvfrom(socket_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&de), &largo);
    if (n <= 0) continue;
    auto q = leer_pregunta(std::string_view(buf, static_cast<size_t>(n)));
    if (!q || !pregunta_del_servicio(servicio_, *q)) continue;
    if (ntohs(de.sin_port) != 5353) {
      // A legacy unicast query: answered to its sender, as a plain DNS reply.
      std::string p = paquete_respuesta(servicio_, q);
      ::sendto(socket_, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&de), largo);
    } else {
      sockaddr_in mdns{};
      mdns.sin_family = AF_INET;
      mdns.sin_port = htons(5353);
      inet_pton(AF_INET, "224.0.0.251", &mdns.sin_addr);
      std::string p = paquete_respuesta(servicio_);
      ::sendto(socket_, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&mdns), sizeof mdns);
    }
  }
}

void RespondedorMdns::detener() {
  if (aviso_[1] >= 0) {
    char c = 1;
    [[maybe_unused]] auto r = ::write(aviso_[1], &c, 1);
  }
  if (hilo_.joinable()) hilo_.join();
  for (int* fd : {&socket_, &aviso_[0], &aviso_[1]})
    if (*fd >= 0) {
      ::close(*fd);
      *fd = -1;
    }
}

// ---------------------------------------------------------------- Avahi

namespace {

class AnunciadorAvahi : public Anunciador {
 public:
  ~AnunciadorAvahi() override { detener(); }
  std::optional<std::string> iniciar(const ServicioMdns& s) override {
    poll_ = avahi_threaded_poll_new();
    if (!poll_) return std::string("sin memoria");
    int error = 0;
    cliente_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), nullptr, nullptr, &error);
    if (!cliente_ || avahi_client_get_state(cliente_) != AVAHI_CLIENT_S_RUNNING) {
      std::string e = avahi_strerror(cliente_ ? avahi_client_errno(cliente_) : error);
      detener();
      return e;
    }
    grupo_ = avahi_entry_group_new(cliente_, nullptr, nullptr);
    if (!grupo_) {
      std::string e = avahi_strerror(avahi_client_errno(cliente_));
      detener();
      return e;
    }
    AvahiStringList* txt = nullptr;
    for (const auto& t : s.txt()) txt = avahi_string_list_add(txt, t.c_str());
    int r = avahi_entry_group_add_service_strlst(grupo_, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0),
                                                 s.instancia.c_str(), "_zarquentovila-pos._tcp", nullptr, nullptr,
                                                 s.puerto, txt);
    avahi_string_list_free(txt);
    if (r >= 0) r = avahi_entry_group_commit(grupo_);
    if (r < 0) {
      std::string e = avahi_strerror(r);
      detener();
      return e;
    }
    avahi_threaded_poll_start(poll_);
    return std::nullopt;
  }
  void detener() override {
    if (poll_) avahi_threaded_poll_stop(poll_);
    if (cliente_) avahi_client_free(cliente_);  // frees its groups too
    if (poll_) avahi_threaded_poll_free(poll_);
    poll_ = nullptr;
    cliente_ = nullptr;
    grupo_ = nullptr;
  }

 private:
  AvahiThreadedPoll* poll_ = nullptr;
  AvahiClient* cliente_ = nullptr;
  AvahiEntryGroup* grupo_ = nullptr;
};

}  // namespace

std::unique_ptr<Anunciador> anunciador_avahi() { return std::make_unique<AnunciadorAvahi>(); }

void anunciar_servicio_mdns(const std::string& nombre, const std::string& negocio, uint16_t puerto) {
  static std::mutex mu;
  static std::unique_ptr<Anunciador> vivo;  // lives until the process ends
  std::lock_guard l(mu);
  if (vivo) return;
  auto ip = ip_lan();
  if (!ip) {
    std::fprintf(stderr, "[mDNS] No se pudo obtener IP local: no hay una red con ruta por defecto\n");
    return;
  }
  ServicioMdns s{nombre, negocio, *ip, puerto};
  std::unique_ptr<Anunciador> a = anunciador_avahi();
  if (a->iniciar(s)) {
    a = std::make_unique<RespondedorMdns>();
    if (auto e = a->iniciar(s)) {
      std::fprintf(stderr, "[mDNS] No se pudo iniciar daemon: %s\n", e->c_str());
      return;
    }
  }
  std::fprintf(stderr, "[mDNS] Servicio registrado: %s en %s:%u (%s.)\n", nombre.c_str(), ip->c_str(), puerto,
               s.host().c_str());
  vivo = std::move(a);
}

}  // namespace pos::movil

namespace pos {

// The start-up's announcement, on a thread of its own. A run of the test
// harness (POS_SIN_MDNS set) announces nothing on the network.
void iniciar_anuncio_mdns(const std::string& instancia, uint16_t puerto, const std::string& negocio, bool, bool) {
  if (const char* no = std::getenv("POS_SIN_MDNS"); no && *no && std::string_view(no) != "0") return;
  std::thread([instancia, puerto, negocio] { movil::anunciar_servicio_mdns(instancia, negocio, puerto); }).detach();
}

}  // namespace pos

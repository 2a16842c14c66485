#include "movil/dispositivos.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "app/config_store.hpp"
#include "movil/api.hpp"
#include "util/imagen.hpp"
#include "records/id.hpp"

namespace pos::movil {

namespace {

struct DispositivoApp {
  int64_t id = 0;
  int64_t usuario_id = 0;
  std::string usuario_nombre;
  std::optional<std::string> dispositivo_nombre;
  std::optional<std::string> dispositivo_modelo;
  std::optional<std::string> dispositivo_so;
  std::string created_at;
  std::string last_used_at;
  bool revoked = false;
  int64_t minutos_inactivo = 0;
  POS_RECORD(DispositivoApp, POS_ALL, POS_REQ(id), POS_REQ(usuario_id), POS_REQ(usuario_nombre),
             POS_OPT(dispositivo_nombre), POS_OPT(dispositivo_modelo), POS_OPT(dispositivo_so), POS_REQ(created_at),
             POS_REQ(last_used_at), POS_REQ(revoked), POS_REQ(minutos_inactivo))
};

Result<QrEmparejamiento> generar_qr(Context& ctx, rec::SinArgs) {
  int64_t port = 8847;
  std::string negocio = "Zarquentovila POS";
  {
    auto c = ctx.db->lectura();
    try {
      if (auto v = leer_config_opt(*c, "servidor_puerto")) port = puerto_de_texto(*v);
    } catch (const std::exception&) {
    }
    try {
      if (auto v = leer_config_opt(*c, "nombre_negocio")) negocio = *v;
    } catch (const std::exception&) {
    }
  }
  auto ip = ip_lan();
  if (!ip) return fail(TipoError::Invalido, "No se pudo detectar la IP local de esta PC. Verifique conexión a la red.");
  return qr_emparejamiento(*ip, negocio, port);
}

Result<std::vector<DispositivoApp>> listar_dispositivos(Context& ctx, rec::SinArgs) {
  auto c = ctx.db->lectura();
  std::vector<DispositivoApp> out;
  auto st = c->prepare(
      "SELECT t.id, t.usuario_id, u.nombre, t.dispositivo_nombre, t.dispositivo_modelo, t.dispositivo_so, "
      "t.created_at, t.last_used_at, t.revoked, "
      "COALESCE(CAST((julianday('now','localtime') - julianday(t.last_used_at)) * 24 * 60 AS INTEGER), 0) "
      "FROM app_tokens t JOIN usuarios u ON u.id = t.usuario_id ORDER BY t.revoked ASC, t.last_used_at DESC");
  while (st.step())
    out.push_back({st.i64(0), st.i64(1), st.text(2), st.opt_text(3), st.opt_text(4), st.opt_text(5), st.text(6),
                   st.text(7), st.i64(8) != 0, st.i64(9)});
  return out;
}

Result<std::nullptr_t> revocar_dispositivo(Context& ctx, IdArgs a) {
  auto c = ctx.db->lock();
  if (c->run("UPDATE app_tokens SET revoked = 1 WHERE id = ?1", a.id) == 0) return fail(TipoError::NoEncontrado, "Dispositivo no encontrado");
  return nullptr;
}

// A user the phone app admits, as the settings card lists them.
struct UsuarioHabilitado {
  int64_t id = 0;
  std::string nombre;
  POS_RECORD(UsuarioHabilitado, POS_ALL, POS_REQ(id), POS_REQ(nombre))
};

// The active users who may sign in on a phone, by the sign-in's own rule.
Result<std::vector<UsuarioHabilitado>> usuarios_habilitados(Context& ctx, rec::SinArgs) {
  auto c = ctx.db->lectura();
  std::vector<UsuarioHabilitado> out;
  auto st = c->prepare("SELECT id, nombre, rol, COALESCE(permisos, '{}') FROM usuarios WHERE activo = 1 ORDER BY id");
  while (st.step())
    if (puede_usar_app_movil(st.text(2), st.text(3))) out.push_back({st.i64(0), st.text(1)});
  return out;
}

Result<std::nullptr_t> eliminar_dispositivo(Context& ctx, IdArgs a) {
  auto c = ctx.db->lock();
  c->run("DELETE FROM app_tokens WHERE id = ?1", a.id);
  return nullptr;
}

}  // namespace

int64_t puerto_de_texto(std::string_view t) {
  std::string_view d = t;
  if (!d.empty() && d[0] == '+') d.remove_prefix(1);
  if (d.empty() || d.size() > 5) return 8847;
  int64_t v = 0;
  for (char ch : d) {
    if (ch < '0' || ch > '9') return 8847;
    v = v * 10 + (ch - '0');
  }
  return v > 65535 ? 8847 : v;
}

std::string payload_emparejamiento(const std::string& ip, const std::string& negocio, int64_t port) {
  json j = {{"ip", ip},
            {"negocio", negocio},
            {"port", port},
            {"service", "zarquentovila-pos"},
            {"tiene_restaurante", true},
            {"version", "0.3.0"}};
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

Result<std::string> qr_png(const std::string& texto) {
  QRcode* qr = QRcode_encodeString(texto.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!qr) return fail(TipoError::Interno, std::string("Error generando QR: ") + std::strerror(errno));
  const int n = qr->width;
  constexpr int kModulo = 8, kBorde = 32;
  ImagenGris img{kModulo * n + 2 * kBorde, kModulo * n + 2 * kBorde, {}};
  img.pixeles.assign(static_cast<size_t>(img.ancho) * img.alto, 255);
  for (int r = 0; r < n; ++r)
    for (int col = 0; col < n; ++col) {
      if (!(qr->data[r * n + col] & 1)) continue;
      for (int y = 0; y < kModulo; ++y)
        for (int x = 0; x < kModulo; ++x)
          img.pixeles[static_cast<size_t>(kBorde + kModulo * r + y) * img.ancho + kBorde + kModulo * col + x] = 0;
    }
  QRcode_free(qr);
  std::string png = codificar_png(img);
  if (png.empty()) return fail(TipoError::Interno, "Error encoding PNG: no se pudo escribir la imagen");
  return png;
}

Result<QrEmparejamiento> qr_emparejamiento(const std::string& ip, const std::string& negocio, int64_t port) {
  std::string payload = payload_emparejamiento(ip, negocio, port);
  auto png = qr_png(payload);
  if (!png) return fail(png.error());
  return QrEmparejamiento{codificar_base64(*png), payload, ip, port, negocio, true};
}

std::optional<std::string> ip_lan() {
  // Interfaces of the default routes, from the kernel's IPv4 routing table.
  std::set<std::string> con_ruta;
  std::ifstream f("/proc/net/route");
  std::string linea;
  std::getline(f, linea);  // header
  while (std::getline(f, linea)) {
    std::istringstream in(linea);
    std::string iface, destino;
    if (in >> iface >> destino && destino == "00000000") con_ruta.insert(iface);
  }
  if (con_ruta.empty()) return std::nullopt;
  ifaddrs* lista = nullptr;
  if (getifaddrs(&lista) != 0) return std::nullopt;
  std::optional<std::string> ip;
  for (auto* a = lista; a && !ip; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !con_ruta.count(a->ifa_name)) continue;
    char buf[INET_ADDRSTRLEN];
    auto* sin = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &sin->sin_addr, buf, sizeof buf)) ip = buf;
  }
  freeifaddrs(lista);
  return ip;
}

void register_dispositivos(CommandRegistry& reg) {
  reg.add(Declaracion{"app_generar_qr_emparejamiento", Modo::Sync, Area::Movil}.solo_admin().solo_lectura(), generar_qr);
  reg.add(Declaracion{"app_listar_dispositivos", Modo::Sync, Area::Movil}.solo_admin().solo_lectura(), listar_dispositivos);
  reg.add(Declaracion{"app_revocar_dispositivo", Modo::Sync, Area::Movil}.solo_admin(), revocar_dispositivo);
  reg.add(Declaracion{"app_eliminar_dispositivo", Modo::Sync, Area::Movil}.solo_admin(), eliminar_dispositivo);
  reg.add(Declaracion{"app_usuarios_habilitados", Modo::Sync, Area::Movil}.solo_admin().solo_lectura(), usuarios_habilitados);
}

}  // namespace pos::movil

/*
 * Turns a phone's request into a known user and that user into a session commands can run under.
 * The bearer token is extracted from the header, hashed and matched against the unrevoked tokens
 * of active users; the resulting caller then replaces the desktop's session in a copied context.
 * Permissions travel in two forms, the stored text for the session and the parsed keys for quick
 * checks. Before sign-in, users are named by keyed references that last as long as the process.
 */
#include "movil/api.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "app/endpoint.hpp"
#include "util/credencial.hpp"
#include "util/registro.hpp"
#include "util/texto.hpp"

namespace pos::movil {

std::unexpected<ApiError> api_error(const Error& e) { return api_error(estado_http_movil(e.tipo), e.texto()); }

std::unexpected<ApiError> error_sql(const std::exception& e) {
  log_error("API móvil: {}", e.what());
  return api_error(Error::interno(std::string(kTextoFalloInterno)));
}

// Bytes that are not valid UTF-8 are replaced while dumping; with the default handler they would
// throw, and the error reply itself would fail.
std::string cuerpo_error_api(const std::string& texto) {
  return json{{"ok", false}, {"error", texto}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool UsuarioApp::tiene(std::string_view clave) const {
  return std::find(permisos.begin(), permisos.end(), clave) != permisos.end();
}

std::vector<std::string> permisos_concedidos(std::string_view texto) {
  std::vector<std::string> out;
  // Parsing without exceptions yields a discarded value for malformed text, which then grants
  // nothing.
  json v = json::parse(texto, nullptr, false);
  if (v.is_discarded() || !v.is_object()) return out;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it.value().is_boolean() && it.value().get<bool>()) out.push_back(it.key());
  // Sorting comes first because unique drops only adjacent repeats. {"b": true, "a": true, "c": 1}
  // gives a, b: the number 1 is not a boolean.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool tiene_permiso_app_movil(const std::vector<std::string>& permisos) {
  static constexpr std::array<std::string_view, 8> kClaves = {
      "atiende_mesas", "ve_cocina", "vende_piso", "dueno_dashboard", "cobra_caja",
      "gestionar_servicio_tecnico", "ver_servicio_tecnico", "recibir_abonos_st"};
  return std::any_of(permisos.begin(), permisos.end(), [](const std::string& p) {
    return std::find(kClaves.begin(), kClaves.end(), p) != kClaves.end();
  });
}

// An administrator passes whatever the permission text holds, even a malformed one; the role must
// match in exact case.
bool puede_usar_app_movil(std::string_view rol, std::string_view permisos) {
  return rol == "ADMIN" || tiene_permiso_app_movil(permisos_concedidos(permisos));
}

std::string token_presentado(const httplib::Request& req) {
  if (!req.has_header("Authorization")) return {};
  std::string v = req.get_header_value("Authorization");
  for (unsigned char ch : v)
    if (ch != '\t' && (ch < 0x20 || ch > 0x7E)) return {};
  // The scheme is matched by case and with its one space, so "bearer x" yields no token.
  if (v.size() < 7 || !v.starts_with("Bearer ")) return {};
  return recortar_blancos(std::string_view(v).substr(7));
}

std::string token_nuevo() {
  std::array<unsigned char, 16> b{};
  if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) throw std::runtime_error("sin fuente aleatoria");
  // These two bytes carry the UUID's version and variant: 0xFF becomes 0x4F in byte 6 and 0xBF in
  // byte 8. The other 122 bits stay random.
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kHex[b[i] >> 4];
    out += kHex[b[i] & 0x0F];
  }
  return out;
}

namespace {
// Drawn on first use and then kept; the language makes this initialisation happen once even when
// several threads arrive together.
const std::string& clave_de_referencias() {
  static const std::string clave = secreto_aleatorio();
  return clave;
}
}  // namespace

std::string referencia_de_usuario(int64_t id) {
  // 32 hex digits keep 128 bits of the digest.
  return hmac_sha256_hex(clave_de_referencias(), "usuario:" + std::to_string(id)).substr(0, 32);
}

std::optional<int64_t> usuario_de_referencia(Database& db, std::string_view referencia) {
  auto l = db.lectura();
  auto st = l->prepare("SELECT id FROM usuarios WHERE activo = 1");
  std::optional<int64_t> hallado;
  // Every row is compared, so the time taken tells nothing of which one matched.
  while (st.step()) {
    int64_t id = st.i64(0);
    if (iguales_en_tiempo_constante(referencia_de_usuario(id), referencia)) hallado = id;
  }
  return hallado;
}

Api<UsuarioApp> autenticar_token_app(Database& db, const httplib::Request& req) {
  std::string token = token_presentado(req);
  if (token.empty()) return api_error(401, "Falta header Authorization: Bearer <token>");
  UsuarioApp u;
  u.direccion = req.remote_addr;
  bool sellar = false;
  try {
    // Looked up through a reading connection: what is committed (a new
    // sign-in, a revocation) is there, and the phones' many requests do not
    // queue for the connection the sales write through.
    auto l = db.lectura();
    // IS NOT treats null as a plain value, so a token that was never used also compares as
    // different and gets its first stamp.
    auto st = l->prepare(
        "SELECT u.id, u.nombre, u.rol, COALESCE(u.permisos, '{}'), t.id, "
        "t.last_used_at IS NOT datetime('now','localtime') FROM app_tokens t "
        "JOIN usuarios u ON u.id = t.usuario_id WHERE t.token = ?1 AND t.revoked = 0 AND u.activo = 1");
    st.bind(1, sha256_hex(token));
    if (!st.step()) return api_error(401, "Token inválido o revocado");
    u.id = st.i64(0);
    u.nombre = st.text(1);
    u.rol = st.text(2);
    u.permisos_texto = st.text(3);
    u.token_id = st.i64(4);
    sellar = st.i64(5) != 0;
  } catch (const std::exception&) {
    // A database failure gets the same answer as an unknown token, so the caller is refused rather
    // than let through.
    return api_error(401, "Token inválido o revocado");
  }
  // The use is stamped to the second: within the second it was stamped in,
  // the stamp would write the same value again.
  if (sellar)
    ignorar_fallo([&] {
      // The reading connection's scope has ended by here, so it is not held while waiting for the
      // writing one.
      db.lock()->run("UPDATE app_tokens SET last_used_at = datetime('now','localtime') WHERE id = ?1", u.token_id);
    });
  u.permisos = permisos_concedidos(u.permisos_texto);
  return u;
}

Context contexto_de(const Context& base, const UsuarioApp& u) {
  Context ctx = base;
  ctx.llamante = Llamante::Movil;
  ctx.direccion = u.direccion;
  ctx.emit = nullptr;
  ctx.clave_idempotencia.clear();
  // The copy may still share the base's session, so a new one is put in place before set; setting
  // through the copied pointer would sign the phone's user in on the base as well.
  ctx.sesion = std::make_shared<SesionState>();
  ctx.sesion->set(SesionActiva{u.id, u.nombre, u.rol, u.permisos_texto.empty() ? "{}" : u.permisos_texto});
  return ctx;
}

}  // namespace pos::movil

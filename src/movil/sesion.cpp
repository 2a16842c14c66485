// Discovery ping, sign-in, the user picker, the profile, sign-out and the
// phone's push address.
#include <optional>
#include <string>

#include "app/ajustes.hpp"
#include "app/config_store.hpp"
#include "movil/enrutador.hpp"
#include "movil/estado_sesion.hpp"
#include "util/texto.hpp"
#include "util/credencial.hpp"
#include "reglas/pin.hpp"
#include "usuarios/limite_intentos.hpp"
#include "usuarios/usuarios.hpp"

namespace pos::movil {

namespace {

constexpr const char* kNegocioPorDefecto = "Zarquentovila POS";

// `usuario` is the reference the user picker gave for the chosen user
// (referencia_de_usuario), never its id.
struct LoginPinReq {
  std::string usuario;
  std::string pin;
  std::optional<std::string> dispositivo_nombre;
  std::optional<std::string> dispositivo_modelo;
  std::optional<std::string> dispositivo_so;
  POS_RECORD(LoginPinReq, POS_ALL, POS_REQ(usuario), POS_REQ(pin), POS_OPT(dispositivo_nombre),
             POS_OPT(dispositivo_modelo), POS_OPT(dispositivo_so))
};

struct LoginPasswordReq {
  std::optional<std::string> usuario;
  std::string password;
  std::optional<std::string> dispositivo_nombre;
  std::optional<std::string> dispositivo_modelo;
  std::optional<std::string> dispositivo_so;
  POS_RECORD(LoginPasswordReq, POS_ALL, POS_OPT(usuario), POS_REQ(password), POS_OPT(dispositivo_nombre),
             POS_OPT(dispositivo_modelo), POS_OPT(dispositivo_so))
};

struct PushTokenReq {
  std::string push_token;
  POS_RECORD(PushTokenReq, POS_ALL, POS_REQ(push_token))
};

// A setting's stored value; `defecto` when the row is missing, NULL or unreadable.
std::string ajuste_de_inicio(Conn& c, std::string_view clave, std::string_view defecto) {
  try {
    return leer_config_opt(c, clave).value_or(std::string(defecto));
  } catch (const std::exception&) {
    return std::string(defecto);
  }
}

Api<json> ping(Estado& e, const Llamada&) {
  std::string negocio = kNegocioPorDefecto, modo = "pin";
  try {
    auto l = e.db().lock();
    negocio = ajuste_de_inicio(*l, "nombre_negocio", kNegocioPorDefecto);
    modo = ajuste_de_inicio(*l, "modo_login", "pin");
  } catch (const std::exception&) {
  }
  return json{{"app_movil_activo", true}, {"modo_login", modo},       {"negocio", negocio},
              {"ok", true},               {"service", "zarquentovila-pos"}, {"version", "0.3.0"}};
}

// The installation's sign-in limits, shared with the window and the tills
// (the router runs these routes as declared to check a PIN): by the caller's
// address (never by a header it picks), the user named and the shop.
std::optional<ApiError> esperar_intentos(std::optional<int64_t> usuario) {
  auto antes = antes_de_probar_pin(usuario, texto_espera_intentos);
  if (antes) return std::nullopt;
  return ApiError{antes.error().tipo == TipoError::Conflicto ? 429 : 500, antes.error().texto()};
}

// Any sign-in from another machine waits until the administrator's PIN is no
// longer the one every installation starts with.
std::optional<ApiError> rechazo_de_fabrica(Conn& c, const httplib::Request& req) {
  if (auto texto = rechazo_pin_de_fabrica(c, req.remote_addr)) return ApiError{403, *texto};
  return std::nullopt;
}

struct Firmado {
  int64_t id = 0;
  std::string nombre, rol, permisos;
};

// Issues a device token for `u` and writes its row; the sign-in reply.
Api<json> emitir_token(Conn& c, const Firmado& u, const std::optional<std::string>& nombre,
                       const std::optional<std::string>& modelo, const std::optional<std::string>& so) {
  std::string token = token_nuevo();
  try {
    c.run("INSERT INTO app_tokens (usuario_id, token, dispositivo_nombre, dispositivo_modelo, dispositivo_so) "
          "VALUES (?1, ?2, ?3, ?4, ?5)",
          u.id, sha256_hex(token), nombre, modelo, so);
  } catch (const std::exception& ex) {
    return api_error(500, std::string("Error guardando token: ") + ex.what());
  }
  return json{{"token", token},
              {"usuario_id", u.id},
              {"nombre", u.nombre},
              {"rol", u.rol},
              {"permisos", permisos_concedidos(u.permisos)},
              {"es_admin", u.rol == "ADMIN"}};
}

bool puede_usar_app(const Firmado& u) { return puede_usar_app_movil(u.rol, u.permisos); }

Api<json> login_pin(Estado& e, const Llamada& ll) {
  auto b = ll.leer<LoginPinReq>();
  std::string pin = recortar_blancos(b.pin);
  // Characters, not bytes: a PIN is counted as the person typed it.
  size_t caracteres = 0;
  for (unsigned char ch : pin)
    if ((ch & 0xC0) != 0x80) ++caracteres;
  if (caracteres < 4) return error_solicitud("PIN debe tener al menos 4 caracteres");
  // The guess counts on the ladder of the user the reference names (none
  // for a reference that names nobody).
  std::optional<int64_t> usuario_id;
  try {
    usuario_id = usuario_de_referencia(e.db(), b.usuario);
  } catch (const std::exception& ex) {
    return error_sql(ex);
  }
  if (auto espera = esperar_intentos(usuario_id)) return std::unexpected(*espera);

  auto l = e.db().lock();
  if (auto rechazo = rechazo_de_fabrica(*l, ll.req)) return std::unexpected(*rechazo);
  Firmado u;
  std::string hash, salt;
  try {
    auto st = l->prepare(
        "SELECT nombre, pin_hash, pin_salt, rol, COALESCE(permisos, '{}') FROM usuarios WHERE id = ?1 AND activo = 1");
    st.bind(1, usuario_id.value_or(0));
    if (!usuario_id || !st.step()) {
      pin_equivocado(usuario_id);
      return api_error(401, "Usuario no encontrado o inactivo");
    }
    u = {*usuario_id, st.text(0), st.text(3), st.text(4)};
    hash = st.text(1);
    salt = st.text(2);
  } catch (const std::exception& ex) {
    return error_sql(ex);
  }
  if (!coincide_credencial(salt, pin, hash)) {
    pin_equivocado(u.id);
    return api_error(401, "PIN incorrecto");
  }
  pin_acertado(u.id);
  reglas::renovar_clave(*l, u.id, reglas::ClaveDeUsuario::Pin, pin, hash);
  if (!puede_usar_app(u))
    return api_error(403,
                     "Este usuario no tiene permisos para usar la app móvil. Pida al administrador que le asigne al menos "
                     "uno: atiende_mesas, ve_cocina, vende_piso, dueno_dashboard, cobra_caja.");
  return emitir_token(*l, u, b.dispositivo_nombre, b.dispositivo_modelo, b.dispositivo_so);
}

Api<json> login_password(Estado& e, const Llamada& ll) {
  auto b = ll.leer<LoginPasswordReq>();
  std::string clave = recortar_blancos(b.password);
  if (clave.empty()) return error_solicitud("Ingrese su contraseña");
  // The user the reference names, when one is given; a reference that names
  // nobody matches no row below.
  std::optional<int64_t> usuario_id;
  try {
    if (b.usuario) usuario_id = usuario_de_referencia(e.db(), *b.usuario);
  } catch (const std::exception& ex) {
    return error_sql(ex);
  }
  if (auto espera = esperar_intentos(usuario_id)) return std::unexpected(*espera);

  auto l = e.db().lock();
  if (auto rechazo = rechazo_de_fabrica(*l, ll.req)) return std::unexpected(*rechazo);
  struct Fila {
    Firmado u;
    std::string hash, salt;
  };
  std::vector<Fila> filas;
  {
    auto st = l->prepare(
        "SELECT id, nombre, rol, COALESCE(permisos, '{}'), password_hash, password_salt FROM usuarios "
        "WHERE activo = 1 AND password_hash IS NOT NULL AND password_salt IS NOT NULL ORDER BY id");
    while (st.step()) filas.push_back({{st.i64(0), st.text(1), st.text(2), st.text(3)}, st.text(4), st.text(5)});
  }
  // Without the user's id the password alone must name one user: when it is
  // the password of several, none of them is signed in, and the reply is that
  // of a wrong password, so nobody learns that two users share it.
  std::vector<const Fila*> coinciden;
  for (const auto& f : filas) {
    if (b.usuario && (!usuario_id || f.u.id != *usuario_id)) continue;
    if (coincide_credencial(f.salt, clave, f.hash)) coinciden.push_back(&f);
  }
  if (coinciden.size() != 1) {
    pin_equivocado(usuario_id);
    return api_error(401, "Contraseña incorrecta");
  }
  const Firmado& u = coinciden.front()->u;
  pin_acertado(u.id);
  reglas::renovar_clave(*l, u.id, reglas::ClaveDeUsuario::Password, clave, coinciden.front()->hash);
  if (!puede_usar_app(u)) return api_error(403, "Este usuario no tiene permisos para usar la app móvil.");
  return emitir_token(*l, u, b.dispositivo_nombre, b.dispositivo_modelo, b.dispositivo_so);
}

Api<json> ruta_cerrar_sesion(Estado& e, const Llamada& ll) {
  std::string token = token_presentado(ll.req);
  if (!token.empty()) {
    try {
      auto l = e.db().lock();
      l->run("UPDATE app_tokens SET revoked = 1 WHERE token = ?1", sha256_hex(token));
    } catch (const std::exception&) {
    }
  }
  return json{{"ok", true}};
}

Api<json> guardar_push_token(Estado& e, const Llamada& ll) {
  auto u = autenticar_token_app(e.db(), ll.req);
  if (!u) return std::unexpected(u.error());
  auto b = ll.leer<PushTokenReq>();
  std::string t = recortar_blancos(b.push_token);
  if (!t.starts_with("ExponentPushToken[") && !t.starts_with("ExpoPushToken["))
    return error_solicitud("Push token inválido (formato Expo)");
  auto l = e.db().lock();
  l->run("UPDATE app_tokens SET push_token = ?1 WHERE id = ?2", t, u->token_id);
  return json{{"ok", true}};
}

Api<json> usuarios_disponibles(Estado& e, const Llamada&) {
  auto l = e.db().lock();
  json lista = json::array();
  int64_t sin_acceso = 0;
  auto st = l->prepare("SELECT id, nombre, rol, COALESCE(permisos, '{}') FROM usuarios WHERE activo = 1 ORDER BY nombre");
  while (st.step()) {
    Firmado u{st.i64(0), st.text(1), st.text(2), st.text(3)};
    if (!puede_usar_app(u)) {
      ++sin_acceso;
      continue;
    }
    // Only what a sign-in screen needs: the name to pick and the reference
    // the sign-in routes take. A phone holds no token yet, so no id, role or
    // administrator flag (nor a hash or the permissions).
    lista.push_back(json{{"nombre", u.nombre}, {"usuario", referencia_de_usuario(u.id)}});
  }
  return json{{"ok", true}, {"sin_acceso", sin_acceso}, {"usuarios", std::move(lista)}};
}

Api<json> perfil(Estado& e, const Llamada& ll) {
  auto u = autenticar_token_app(e.db(), ll.req);
  if (!u) return std::unexpected(u.error());
  auto l = e.db().lock();
  return json{{"usuario_id", u->id},
              {"nombre", u->nombre},
              {"rol", u->rol},
              {"permisos", u->permisos},
              {"es_admin", u->es_admin()},
              {"negocio", ajuste_de_inicio(*l, "nombre_negocio", kNegocioPorDefecto)},
              {"ruc", ajuste_de_inicio(*l, "ruc", "")},
              {"direccion", ajuste_de_inicio(*l, "direccion", "")},
              {"telefono", ajuste_de_inicio(*l, "telefono", "")},
              {"email_negocio", ajuste_de_inicio(*l, "email_negocio", "")},
              {"pagina_web", ajuste_de_inicio(*l, "pagina_web", "")}};
}

}  // namespace

std::vector<DefRuta> rutas_sesion() {
  return {
      {"GET", "/api/v1/app/ping", ping},
      verifica_pin({"POST", "/api/v1/app/auth/pin", login_pin, validar<LoginPinReq>}),
      verifica_pin({"POST", "/api/v1/app/auth/password", login_password, validar<LoginPasswordReq>}),
      {"POST", "/api/v1/app/auth/logout", ruta_cerrar_sesion},
      {"POST", "/api/v1/app/auth/push-token", guardar_push_token, validar<PushTokenReq>},
      {"GET", "/api/v1/app/auth/usuarios-disponibles", usuarios_disponibles},
      {"GET", "/api/v1/app/me", perfil},
  };
}

}  // namespace pos::movil

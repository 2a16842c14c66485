// The business's own Gmail sender accounts: the relay's authorisation page is
// opened with a state this installation made, and an account comes back (deep
// link or pasted code) only with that state. The refresh tokens are kept by
// the SecretProtector and never handed to the page.
#include <chrono>
#include <iostream>

#include "app/ajustes.hpp"
#include "app/registry.hpp"
#include "db/filas.hpp"
#include "platform/config_secreta.hpp"
#include "platform/retorno_oauth.hpp"
#include "respaldo/respaldo.hpp"
#include "util/http_client.hpp"

namespace pos {

namespace {

constexpr const char* kSoloAdminCorreo = "Solo el administrador puede conectar cuentas de correo";
// How long a started connection may take to come back.
constexpr auto kVigenciaEstado = std::chrono::minutes(30);

// Answers the address it opened, so the caller has it as well as the browser. Nothing is stored
// about an account here: that happens in guardar_oauth_email_cuenta, when the same state comes
// back with the tokens.
Result<std::string> iniciar_oauth_email_gmail(Context& ctx, SinArgs) {
  std::string base;
  {
    auto c = ctx.db->lock();
    // The lock lives only in this block, so the database is free again before the browser is
    // launched.
    base = ajustes::email_service_url(*c);
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  // An empty state means none could be generated. Going on would register a connection that
  // nothing could be matched against.
  const std::string state = nuevo_estado_oauth();
  if (state.empty()) return fail(TipoError::Invalido, "No se pudo preparar la conexión de Gmail");
  auto& retornos = ctx.servicio<RetornosOAuth>();
  // Noted before the browser opens, so that even a very quick answer finds its state. The steady
  // clock keeps the 30 minutes right if the computer's time is changed meanwhile.
  retornos.anotar(state, std::chrono::steady_clock::now() + kVigenciaEstado);
  const std::string url = base + "/oauth/cliente/init?state=" + url_encode(state);
  if (!retornos.abrir(url)) {
    // No page was opened, so no answer can be expected for this state and it is withdrawn at once
    // instead of waiting out its term.
    retornos.consumir(state);
    return fail(TipoError::Invalido, "No se pudo abrir navegador: no hay un navegador disponible en este equipo");
  }
  return url;
}

struct GuardarOauthCuenta {
  std::optional<std::string> proveedor;
  std::string email;
  std::string refresh_token;
  std::optional<std::string> from_name;
  // Optional for the parser only: the handler refuses a record without it, with its own message.
  std::optional<std::string> state;  // the state of the connection started here
  POS_RECORD(GuardarOauthCuenta, POS_ALL, POS_OPT(proveedor), POS_REQ(email), POS_REQ(refresh_token),
             POS_OPT(from_name), POS_OPT(state))
};

struct GuardarOauthEmailCuentaArgs {
  GuardarOauthCuenta cuenta{};
  POS_RECORD(GuardarOauthEmailCuentaArgs, POS_ALL, POS_REQ(cuenta))
};

// Validates the fields, spends the state, protects the token and only then takes the database
// lock. The result is the row's id, whether the account is new or was already stored.
Result<int64_t> guardar_oauth_email_cuenta(Context& ctx, GuardarOauthEmailCuentaArgs a) {
  auto& cu = a.cuenta;
  const std::string proveedor = cu.proveedor.value_or("gmail");
  // Checked before the state is consumed, so an incomplete record does not use up the pending
  // connection.
  if (cu.email.empty() || cu.refresh_token.empty()) return fail(TipoError::Invalido, "email y refresh_token son obligatorios");
  // Only the answer to a connection the person started here is taken: a link
  // someone else crafted would otherwise put their account as the sender.
  if (!cu.state || !ctx.servicio<RetornosOAuth>().consumir(*cu.state))
    return fail(TipoError::Invalido, "Esta autorización de Gmail no corresponde a una conexión iniciada aquí. Pulse «Conectar mi Gmail» e intente de nuevo.");
  auto protegido = config_secreta_para_guardar(SecretProtector(ctx.data_dir), cu.refresh_token);
  if (!protegido) return fail(protegido.error());
  auto c = ctx.db->lock();
  try {
    // One row per provider and address. Connecting a stored account again replaces its token and
    // switches it back on. A null from_name keeps the stored name: with "Caja" stored and no name
    // sent, "Caja" stays, while an empty text is not null and replaces it.
    c->run(
        "INSERT INTO oauth_email_cuentas (proveedor, email, refresh_token, from_name, activa) "
        "VALUES (?1, ?2, ?3, ?4, 1) ON CONFLICT(proveedor, email) DO UPDATE SET "
        "refresh_token = excluded.refresh_token, from_name = COALESCE(excluded.from_name, from_name), activa = 1",
        proveedor, cu.email, *protegido, cu.from_name);
  } catch (const DbError& e) {
    return fail(TipoError::Interno, std::string("Error guardando cuenta OAuth: ") + e.what());
  }
  // Looked up by its key because an update through ON CONFLICT inserts no row, so a last-inserted
  // id would not name this one. The lock is still held from the write.
  auto id = c->scalar_i64("SELECT id FROM oauth_email_cuentas WHERE proveedor = ?1 AND email = ?2", proveedor, cu.email);
  if (!id) return fail(TipoError::Invalido, "La cuenta se guardó pero no se pudo leer de nuevo");
  // The log line names the account and its id; the token stays out of it.
  std::cerr << "[OAuth-Email] Cuenta " << cu.email << " guardada/actualizada (id " << *id << ")" << std::endl;
  return *id;
}

// What the page gets to see of an account. The row also has a refresh_token, which is deliberately
// absent from this record.
struct OauthEmailCuenta {
  int64_t id = 0;
  std::string proveedor;
  std::string email;
  std::optional<std::string> from_name;
  bool activa = false;
  std::string created_at;
  POS_RECORD(OauthEmailCuenta, POS_ALL, POS_REQ(id), POS_REQ(proveedor), POS_REQ(email), POS_OPT(from_name),
             POS_REQ(activa), POS_REQ(created_at))
};

Result<std::vector<OauthEmailCuenta>> listar_oauth_email_cuentas(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  std::vector<OauthEmailCuenta> out;
  // The numeric column indexes used below follow the order of this SELECT, and the braces follow
  // the order of the fields in OauthEmailCuenta. Change the three together.
  auto st = c->prepare("SELECT id, proveedor, email, from_name, activa, created_at FROM oauth_email_cuentas ORDER BY id");
  while (st.step())
    out.push_back({st.i64(0), st.text(1), st.text(2), st.opt_text(3), st.i64(4) != 0, st.text(5)});
  return out;
}

struct ToggleOauthArgs {
  int64_t id = 0;
  bool activa = false;
  POS_RECORD(ToggleOauthArgs, POS_ALL, POS_REQ(id), POS_REQ(activa))
};

// Switches an account on or off and keeps its token, so it can be enabled again without a new
// authorisation.
Result<std::nullptr_t> toggle_oauth_email_cuenta(Context& ctx, ToggleOauthArgs a) {
  auto c = ctx.db->lock();
  // An id without a row matches nothing and the command still answers success.
  c->run("UPDATE oauth_email_cuentas SET activa = ?1 WHERE id = ?2", a.activa ? 1 : 0, a.id);
  return nullptr;
}

struct EliminarOauthArgs {
  int64_t id = 0;
  POS_RECORD(EliminarOauthArgs, POS_ALL, POS_REQ(id))
};

// The stored token goes with the row, so using the account again takes a new connection. Deleting
// an id that is already gone also answers success.
Result<std::nullptr_t> eliminar_oauth_email_cuenta(Context& ctx, EliminarOauthArgs a) {
  auto c = ctx.db->lock();
  c->run("DELETE FROM oauth_email_cuentas WHERE id = ?1", a.id);
  return nullptr;
}

}  // namespace

// The four commands that change something carry the message for people who are not administrators.
// The listing is declared read-only, which agrees with its use of lectura().
void register_cuentas_correo(CommandRegistry& reg) {
  reg.add(Declaracion{"iniciar_oauth_email_gmail", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminCorreo),
          iniciar_oauth_email_gmail);
  reg.add(Declaracion{"guardar_oauth_email_cuenta", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminCorreo),
          guardar_oauth_email_cuenta);
  reg.add(Declaracion{"listar_oauth_email_cuentas", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin().solo_lectura(), listar_oauth_email_cuentas);
  reg.add(Declaracion{"toggle_oauth_email_cuenta", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminCorreo),
          toggle_oauth_email_cuenta);
  reg.add(Declaracion{"eliminar_oauth_email_cuenta", Modo::Sync, Area::Respaldo}.con_sesion(kSinSesionRespaldo).solo_admin(kSoloAdminCorreo),
          eliminar_oauth_email_cuenta);
}

}  // namespace pos

/*
 * Counts failed PIN and password attempts per text key and turns the count into a wait in seconds.
 * A caller first asks for the wait, then compares the PIN, then reports failure or success; asking
 * never counts as an attempt. One counter holds callers and PIN owners, a second the shop-wide
 * total, and the longest applicable wait wins. The free functions find the caller through the
 * context set for the running command, which PruebaDePin sets for a door that is no command.
 */
#include "usuarios/limite_intentos.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app/context.hpp"
#include "app/registry.hpp"
#include "db/abrir_db.hpp"
#include "reglas/pin.hpp"
#include "usuarios/usuarios.hpp"

namespace pos {

LimiteIntentos::LimiteIntentos(Reloj reloj, int libres, std::chrono::seconds olvido)
    : reloj_(reloj ? std::move(reloj) : Reloj([] { return std::chrono::steady_clock::now(); })),
      libres_(libres),
      olvido_(olvido) {}

// Rounds up, so 1001 ms left answers 2 and a caller who waits the stated time is not refused
// again. An unknown key answers 0 without gaining an entry.
int64_t LimiteIntentos::espera(const std::string& clave) {
  std::lock_guard l(mu_);
  auto it = cuentas_.find(clave);
  if (it == cuentas_.end()) return 0;
  auto ahora = reloj_();
  if (it->second.hasta <= ahora) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(it->second.hasta - ahora).count();
  return (ms + 999) / 1000;
}

void LimiteIntentos::fallo(const std::string& clave) {
  std::lock_guard l(mu_);
  auto ahora = reloj_();
  // Keys of callers that never succeed are few; a flood of made-up keys is
  // cut back to the ones still waiting.
  if (cuentas_.size() > 10000)
    std::erase_if(cuentas_, [&](const auto& par) { return par.second.hasta <= ahora; });
  // Taken after the purge above, which could otherwise erase the entry this reference points to. A
  // new key starts with zero failures.
  auto& k = cuentas_[clave];
  // Resets the count and the wait together; an `olvido_` of zero turns forgetting off.
  if (olvido_.count() > 0 && k.fallos > 0 && ahora - k.ultimo >= olvido_) k = Cuenta{};
  ++k.fallos;
  k.ultimo = ahora;
  if (k.fallos < libres_) return;
  // With 5 free, the fifth failure gives exponent 0 and a 1 s wait, the eighth 8 s. From the
  // fifteenth on the exponent stays at 10, and its 1024 s are cut to 900. The cap also keeps the
  // shift in range however high the count grows.
  int exp = std::min(k.fallos - libres_, 10);
  auto espera = std::min<std::chrono::seconds>(std::chrono::seconds(int64_t{1} << exp), std::chrono::minutes(15));
  k.hasta = ahora + espera;
}

void LimiteIntentos::exito(const std::string& clave) {
  std::lock_guard l(mu_);
  cuentas_.erase(clave);
}

// True even while no wait is due, from the first failure until `olvido_` has passed since the last
// one.
bool LimiteIntentos::con_fallos(const std::string& clave) {
  std::lock_guard l(mu_);
  auto it = cuentas_.find(clave);
  if (it == cuentas_.end() || it->second.fallos == 0) return false;
  return olvido_.count() <= 0 || reloj_() - it->second.ultimo < olvido_;
}

namespace {

std::string clave_origen(const std::string& origen) { return origen.empty() ? "ventana" : "origen:" + origen; }
std::string clave_usuario(int64_t id) { return "usuario:" + std::to_string(id); }
constexpr const char* kClaveTienda = "tienda";

}  // namespace

LimitesInicioSesion::LimitesInicioSesion() { usar_reloj({}); }

// Builds both counters anew, so every count is lost. An empty clock makes each fall back to the
// steady clock.
void LimitesInicioSesion::usar_reloj(LimiteIntentos::Reloj reloj) {
  por_llamante_.emplace(reloj, LimiteIntentos::kLibres, kOlvido);
  tienda_.emplace(reloj, kLibresTienda, kOlvidoTienda);
}

int64_t LimitesInicioSesion::espera(const std::string& origen, std::span<const int64_t> duenos) {
  int64_t s = por_llamante_->espera(clave_origen(origen));
  for (int64_t d : duenos) s = std::max(s, por_llamante_->espera(clave_usuario(d)));
  // The ceiling holds up only a caller that has itself guessed wrong.
  if (!origen.empty() && por_llamante_->con_fallos(clave_origen(origen)))
    s = std::max(s, tienda_->espera(kClaveTienda));
  return s;
}

// One wrong guess adds one failure to each owner's ladder: with three owners, three ladders rise.
void LimitesInicioSesion::fallo(const std::string& origen, std::span<const int64_t> duenos) {
  por_llamante_->fallo(clave_origen(origen));
  for (int64_t d : duenos) por_llamante_->fallo(clave_usuario(d));
  if (!origen.empty()) tienda_->fallo(kClaveTienda);
}

void LimitesInicioSesion::exito(const std::string&, std::optional<int64_t> usuario) {
  if (usuario) por_llamante_->exito(clave_usuario(*usuario));
}

std::string texto_espera_intentos(int64_t segundos) {
  return fmt::format("Demasiados intentos fallidos de inicio de sesión. Espere {} segundo{} y vuelva a intentar.",
                     segundos, segundos == 1 ? "" : "s");
}

std::string texto_espera_pin(int64_t segundos) {
  return fmt::format(
      "Demasiados PIN de administrador incorrectos en esta caja. Espere {} segundo{} y pida al administrador que lo "
      "ingrese de nuevo.",
      segundos, segundos == 1 ? "" : "s");
}

// Callers without an address share the ladder of "desconocido"; not being empty, it also counts
// towards the shop's total.
std::string origen_de(const Context& ctx) {
  if (ctx.llamante == Llamante::Ventana) return kOrigenVentana;
  return ctx.direccion.empty() ? std::string("desconocido") : ctx.direccion;
}

namespace {

constexpr const char* kPinSinDeclarar = "El comando verifica un PIN sin declararlo";

// The span points into the optional, which must outlive it; hence the reference parameter.
std::span<const int64_t> como_duenos(const std::optional<int64_t>& usuario) {
  return usuario ? std::span<const int64_t>(&*usuario, 1) : std::span<const int64_t>();
}

Result<void> antes_de_probar_pin_de(std::span<const int64_t> duenos, std::string (*texto)(int64_t)) {
  const Context* ctx = contexto_con_pin();
  if (!ctx) return fail(TipoError::Interno, kPinSinDeclarar);
  if (int64_t s = ctx->servicio<LimitesInicioSesion>().espera(origen_de(*ctx), duenos); s > 0)
    return fail(TipoError::Conflicto, texto(s));
  return {};
}

void pin_equivocado_de(std::span<const int64_t> duenos) {
  if (const Context* ctx = contexto_con_pin()) ctx->servicio<LimitesInicioSesion>().fallo(origen_de(*ctx), duenos);
}

// Every administrator in service: the owners an approval's PIN is tried on.
std::vector<int64_t> administradores_en_servicio(Conn& c) {
  std::vector<int64_t> ids;
  auto st = c.prepare("SELECT id FROM usuarios WHERE rol = 'ADMIN' AND activo = 1 ORDER BY id");
  while (st.step()) ids.push_back(st.i64(0));
  return ids;
}

}  // namespace

Result<void> antes_de_probar_pin(std::optional<int64_t> usuario, std::string (*texto)(int64_t)) {
  return antes_de_probar_pin_de(como_duenos(usuario), texto);
}

void pin_equivocado(std::optional<int64_t> usuario) { pin_equivocado_de(como_duenos(usuario)); }

void pin_acertado(std::optional<int64_t> usuario) {
  if (const Context* ctx = contexto_con_pin()) ctx->servicio<LimitesInicioSesion>().exito(origen_de(*ctx), usuario);
}

// Keeps the context that was set before and puts it back on destruction, so scopes may nest. `ctx`
// must outlive the object.
PruebaDePin::PruebaDePin(const Context& ctx) : previo_(fijar_contexto_con_pin(&ctx)) {}
PruebaDePin::~PruebaDePin() { fijar_contexto_con_pin(previo_); }

Result<std::optional<std::string>> administrador_con_pin_contado(Conn& c, std::string_view pin) {
  const std::vector<int64_t> administradores = administradores_en_servicio(c);
  // This must come first: it also refuses when no PIN context is set, and the dereference below
  // relies on that.
  if (auto antes = antes_de_probar_pin_de(administradores, texto_espera_pin); !antes)
    return std::unexpected(std::move(antes.error()));
  // Asked without looking at the PIN typed, so it tells nothing of it.
  if (!es_direccion_local(origen_de(*contexto_con_pin())) && reglas::administrador_con_pin(c, kPinAdminDeFabrica))
    return fail(TipoError::Prohibido, kTextoPinDeFabricaAprobar);
  auto nombre = reglas::administrador_con_pin(c, pin);
  // A right PIN clears the ladder of the administrator it belongs to.
  if (nombre) {
    // The look-up gives a name only, so the id that keys the ladder is queried here.
    auto st = c.prepare("SELECT id FROM usuarios WHERE rol = 'ADMIN' AND activo = 1 AND nombre = ?1 ORDER BY id");
    st.bind_all(*nombre);
    if (st.step()) pin_acertado(st.i64(0));
  } else {
    // A wrong PIN does not tell whose was meant, so it counts against every administrator in
    // service.
    pin_equivocado_de(administradores);
  }
  return nombre;
}

}  // namespace pos

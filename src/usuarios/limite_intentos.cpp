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
  auto& k = cuentas_[clave];
  if (olvido_.count() > 0 && k.fallos > 0 && ahora - k.ultimo >= olvido_) k = Cuenta{};
  ++k.fallos;
  k.ultimo = ahora;
  if (k.fallos < libres_) return;
  int exp = std::min(k.fallos - libres_, 10);
  auto espera = std::min<std::chrono::seconds>(std::chrono::seconds(int64_t{1} << exp), std::chrono::minutes(15));
  k.hasta = ahora + espera;
}

void LimiteIntentos::exito(const std::string& clave) {
  std::lock_guard l(mu_);
  cuentas_.erase(clave);
}

namespace {

std::string clave_origen(const std::string& origen) { return origen.empty() ? "ventana" : "origen:" + origen; }
std::string clave_usuario(int64_t id) {
  return id == kAdministradores ? "administradores" : "usuario:" + std::to_string(id);
}
constexpr const char* kClaveTienda = "tienda";

}  // namespace

LimitesInicioSesion::LimitesInicioSesion() { usar_reloj({}); }

void LimitesInicioSesion::usar_reloj(LimiteIntentos::Reloj reloj) {
  por_llamante_.emplace(reloj, LimiteIntentos::kLibres, kOlvido);
  tienda_.emplace(reloj, kLibresTienda, kOlvidoTienda);
}

int64_t LimitesInicioSesion::espera(const std::string& origen, std::optional<int64_t> usuario) {
  int64_t s = por_llamante_->espera(clave_origen(origen));
  if (usuario) s = std::max(s, por_llamante_->espera(clave_usuario(*usuario)));
  if (!origen.empty() && !usuario) s = std::max(s, tienda_->espera(kClaveTienda));
  return s;
}

void LimitesInicioSesion::fallo(const std::string& origen, std::optional<int64_t> usuario) {
  por_llamante_->fallo(clave_origen(origen));
  if (usuario) por_llamante_->fallo(clave_usuario(*usuario));
  if (!origen.empty() && !usuario) tienda_->fallo(kClaveTienda);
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

std::string origen_de(const Context& ctx) {
  if (ctx.llamante == Llamante::Ventana) return kOrigenVentana;
  return ctx.direccion.empty() ? std::string("desconocido") : ctx.direccion;
}

namespace {

constexpr const char* kPinSinDeclarar = "El comando verifica un PIN sin declararlo";

}  // namespace

Result<void> antes_de_probar_pin(std::optional<int64_t> usuario, std::string (*texto)(int64_t)) {
  const Context* ctx = contexto_con_pin();
  if (!ctx) return fail(TipoError::Interno, kPinSinDeclarar);
  if (int64_t s = ctx->servicio<LimitesInicioSesion>().espera(origen_de(*ctx), usuario); s > 0)
    return fail(TipoError::Conflicto, texto(s));
  return {};
}

void pin_equivocado(std::optional<int64_t> usuario) {
  if (const Context* ctx = contexto_con_pin()) ctx->servicio<LimitesInicioSesion>().fallo(origen_de(*ctx), usuario);
}

void pin_acertado(std::optional<int64_t> usuario) {
  if (const Context* ctx = contexto_con_pin()) ctx->servicio<LimitesInicioSesion>().exito(origen_de(*ctx), usuario);
}

Result<std::optional<std::string>> administrador_con_pin_contado(Conn& c, std::string_view pin) {
  if (auto antes = antes_de_probar_pin(kAdministradores, texto_espera_pin); !antes)
    return std::unexpected(std::move(antes.error()));
  // Asked without looking at the PIN typed, so it tells nothing of it.
  if (!es_direccion_local(origen_de(*contexto_con_pin())) && reglas::administrador_con_pin(c, kPinAdminDeFabrica))
    return fail(TipoError::Prohibido, kTextoPinDeFabricaAprobar);
  auto nombre = reglas::administrador_con_pin(c, pin);
  if (nombre) pin_acertado(kAdministradores);
  else pin_equivocado(kAdministradores);
  return nombre;
}

}  // namespace pos

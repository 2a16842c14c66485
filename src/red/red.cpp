#include "red/red.hpp"

#include <fmt/format.h>

#include "app/guards.hpp"
#include "red/offline_db.hpp"
#include "red/servidor_lan.hpp"
#include "reglas/numeracion.hpp"

namespace pos {

namespace {

struct ReservarSecuencialesArgs {
  std::string establecimiento;
  std::string punto_emision;
  std::string tipo_documento;
  int64_t cantidad = 0;
  POS_RECORD(ReservarSecuencialesArgs, POS_ALL, POS_REQ(establecimiento), POS_REQ(punto_emision),
             POS_REQ(tipo_documento), POS_REQ(cantidad))
};

struct BloqueReservado {
  int64_t desde = 0;
  int64_t hasta = 0;
  POS_RECORD(BloqueReservado, POS_ALL, POS_REQ(desde), POS_REQ(hasta))
};

constexpr int64_t kMaximoBloque = 1000;
// What a till asks for whoever signs in on it: a block of sales-note numbers.
// Any other reservation moves the shop's numbering, as the administrator's
// sequence settings do.
constexpr int64_t kBloqueDeCaja = 50;

// A block of numbers for a terminal, in one transaction: two terminals never
// get the same number, and this installation numbers on after the block.
Result<BloqueReservado> reservar_secuenciales(Context& ctx, ReservarSecuencialesArgs a) {
  if (a.cantidad < 0 || a.cantidad > kMaximoBloque)
    return fail(fmt::format("La cantidad a reservar debe estar entre 0 y {}", kMaximoBloque));
  if ((a.tipo_documento != "NOTA_VENTA" || a.cantidad > kBloqueDeCaja) && !requerir_admin(ctx))
    return fail(TipoError::Prohibido, std::string(kTextoSoloAdmin));
  auto c = ctx.db->lock();
  Transaction tx(*c);
  const int64_t desde = numeracion::reservar_bloque(*c, a.establecimiento, a.punto_emision, a.tipo_documento, a.cantidad);
  tx.commit();
  return BloqueReservado{desde, desde + a.cantidad - 1};
}

// The address and port the settings screen shows as open.
Result<EscuchaRed> obtener_escucha_red(Context&, SinArgs) { return escucha_red(); }

}  // namespace

void register_red(CommandRegistry& reg) {
  reg.add(Declaracion{"reservar_secuenciales", Modo::Sync, Area::Red}.con_sesion().desde_red(), reservar_secuenciales);
  reg.add(Declaracion{"obtener_escucha_red", Modo::Sync, Area::Red}.solo_admin(), obtener_escucha_red);
  register_offline(reg);
}

}  // namespace pos

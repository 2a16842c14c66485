#include "red/red.hpp"

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "app/context.hpp"
#include "red/exportacion_en_servidor.hpp"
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

// What a till may number while it cannot reach the server: sales notes, a
// block at a time.
constexpr int64_t kBloqueDeCaja = 50;

// The block a till holds of (tipo, est, pto), and the installation's last
// sale when it was given.
struct BloqueGuardado {
  int64_t desde = 0;
  int64_t hasta = 0;
  int64_t ultima_venta_id = 0;
};

std::optional<BloqueGuardado> bloque_de(Conn& c, const std::string& terminal, const ReservarSecuencialesArgs& a) {
  auto st = c.prepare(R"(SELECT desde, hasta, ultima_venta_id FROM pos_bloques_de_caja
                         WHERE terminal = ?1 AND tipo_documento = ?2 AND establecimiento = ?3 AND punto_emision = ?4)");
  st.bind_all(terminal, a.tipo_documento, a.establecimiento, a.punto_emision);
  if (!st.step()) return std::nullopt;
  return BloqueGuardado{st.i64(0), st.i64(1), st.i64(2)};
}

// How many sales the till `terminal` made after the sale `desde_id`,
// counted up to `hasta_cuantas`: read through the drawers' and the sales'
// indexes.
int64_t ventas_de_la_caja_desde(Conn& c, const std::string& terminal, int64_t desde_id, int64_t hasta_cuantas) {
  return c
      .scalar_i64(R"(SELECT COUNT(*) FROM (SELECT 1 FROM ventas
                        WHERE caja_id IN (SELECT id FROM caja WHERE terminal = ?1) AND id > ?2 LIMIT ?3))",
                  terminal, desde_id, hasta_cuantas)
      .value_or(0);
}

// A block of sales-note numbers for the till that asks, for its own point,
// in one transaction: two tills never get the same number, and this
// installation numbers on after the block. A till holds one block: asked
// again before it has made as many sales as the block holds, it gets the
// same block back and the sequence stays where it is, so no one pushes the
// shop's numbering ahead of what its tills sell.
Result<BloqueReservado> reservar_secuenciales(Context& ctx, ReservarSecuencialesArgs a) {
  if (ctx.llamante != Llamante::Terminal || ctx.terminal.empty())
    return fail(TipoError::Prohibido,
                "Los números se reservan solo desde una caja de la red, para sí misma, al conectarse al servidor.");
  if (a.tipo_documento != "NOTA_VENTA")
    return fail(Error::invalido("Una caja reserva solo números de notas de venta, los únicos que numera sin el servidor."));
  if (a.cantidad < 0 || a.cantidad > kBloqueDeCaja)
    return fail(Error::invalido(fmt::format("La cantidad a reservar debe estar entre 0 y {}", kBloqueDeCaja)));
  auto c = ctx.db->lock();
  const numeracion::PuntoEmision propio = numeracion::punto_del_llamante(*c, ctx);
  if (a.establecimiento != propio.establecimiento || a.punto_emision != propio.punto_emision)
    return fail(TipoError::Prohibido,
                fmt::format("Esta caja numera en {}-{}: solo puede reservar números de su propio punto de emisión.",
                            propio.establecimiento, propio.punto_emision));
  Transaction tx(*c);
  if (auto previo = bloque_de(*c, ctx.terminal, a)) {
    const int64_t tamano = previo->hasta - previo->desde + 1;
    if (tamano > 0 && ventas_de_la_caja_desde(*c, ctx.terminal, previo->ultima_venta_id, tamano) < tamano)
      return BloqueReservado{previo->desde, previo->hasta};
  }
  const int64_t desde = numeracion::reservar_bloque(*c, a.establecimiento, a.punto_emision, a.tipo_documento, a.cantidad);
  const int64_t ultima_venta = c->scalar_i64("SELECT COALESCE(MAX(id), 0) FROM ventas").value_or(0);
  c->run(R"(INSERT OR REPLACE INTO pos_bloques_de_caja
              (terminal, tipo_documento, establecimiento, punto_emision, desde, hasta, ultima_venta_id)
            VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
         ctx.terminal, a.tipo_documento, a.establecimiento, a.punto_emision, desde, desde + a.cantidad - 1, ultima_venta);
  tx.commit();
  return BloqueReservado{desde, desde + a.cantidad - 1};
}

// The address and port the settings screen shows as open.
Result<EscuchaRed> obtener_escucha_red(Context&, SinArgs) { return escucha_red(); }

// Whether a network token is set, the only thing the settings screen is told
// of it: as a client till's token for its server, and as this server's own
// (its hash). Neither is ever read back.
struct EstadoTokensRed {
  bool token_de_cliente = false;
  bool token_de_servidor = false;
  POS_RECORD(EstadoTokensRed, POS_ALL, POS_REQ(token_de_cliente), POS_REQ(token_de_servidor))
};

Result<EstadoTokensRed> estado_tokens_red(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  return EstadoTokensRed{!ajustes::servidor_token(*c).empty(), !ajustes::servidor_token_hash(*c).empty()};
}

}  // namespace

void register_red(CommandRegistry& reg) {
  reg.add(Declaracion{"estado_tokens_red", Modo::Sync, Area::Red}.solo_admin(), estado_tokens_red);
  reg.add(Declaracion{"reservar_secuenciales", Modo::Sync, Area::Red}.con_sesion().desde_red(), reservar_secuenciales);
  reg.add(Declaracion{"obtener_escucha_red", Modo::Sync, Area::Red}.solo_admin(), obtener_escucha_red);
  register_offline(reg);
  register_exportaciones_de_clientes(reg);
}

}  // namespace pos

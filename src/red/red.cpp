#include "red/red.hpp"

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "app/context.hpp"
#include "db/idempotencia.hpp"
#include "db/sesiones_red.hpp"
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
// The numbers one person may hold set aside at once, whatever tills (or
// terminal ids) they sign in at: two tills' blocks.
constexpr int64_t kNumerosPorPersona = 2 * kBloqueDeCaja;

// A block of sales-note numbers for the till that asks, for its own point,
// in one transaction: two tills never get the same number, and nobody's
// sequence moves: the window and the other tills number around it, and what
// the till leaves unused goes back when it signs out (or its block lapses).
// A till holds one block: asked again while it has numbers left, it answers
// what is left. Only a till the server knows reserves (an administrator
// signed in at it), and one person holds a bounded count of numbers.
Result<BloqueReservado> reservar_secuenciales(Context& ctx, ReservarSecuencialesArgs a) {
  if (ctx.llamante != Llamante::Terminal || ctx.terminal.empty())
    return fail(TipoError::Prohibido,
                "Los números se reservan solo desde una caja de la red, para sí misma, al conectarse al servidor.");
  if (a.tipo_documento != "NOTA_VENTA")
    return fail(Error::invalido("Una caja reserva solo números de notas de venta, los únicos que numera sin el servidor."));
  if (a.cantidad < 1 || a.cantidad > kBloqueDeCaja)
    return fail(Error::invalido(fmt::format("La cantidad a reservar debe estar entre 1 y {}", kBloqueDeCaja)));
  const auto sesion = ctx.sesion->get();
  if (!sesion) return fail(TipoError::SinSesion, std::string(kTextoSinSesion));
  auto c = ctx.db->lock();
  const numeracion::PuntoEmision propio = numeracion::punto_del_llamante(*c, ctx);
  if (a.establecimiento != propio.establecimiento || a.punto_emision != propio.punto_emision)
    return fail(TipoError::Prohibido,
                fmt::format("Esta caja numera en {}-{}: solo puede reservar números de su propio punto de emisión.",
                            propio.establecimiento, propio.punto_emision));
  if (!sesiones_red::conocido(*c, ctx.terminal))
    return fail(TipoError::Prohibido,
                "El servidor aún no conoce esta caja: un administrador debe iniciar sesión en ella una vez antes de "
                "que reserve números.");
  Transaction tx(*c);
  if (auto previo = numeracion::bloque_de_caja(*c, ctx.terminal)) return BloqueReservado{previo->desde, previo->hasta};
  const int64_t en_otras = numeracion::numeros_reservados_de(*c, sesion->usuario_id, ctx.terminal);
  if (en_otras + a.cantidad > kNumerosPorPersona)
    return fail(TipoError::Conflicto,
                fmt::format("{} ya tiene {} números reservados en otras cajas: cierre la sesión en ellas para reservar "
                            "aquí.",
                            sesion->nombre, en_otras));
  const auto b = numeracion::reservar_bloque_de_caja(*c, ctx.terminal, a.establecimiento, a.punto_emision,
                                                     sesion->usuario_id, a.cantidad);
  tx.commit();
  return BloqueReservado{b.desde, b.hasta};
}

struct EstadoOperacionArgs {
  std::string clave;
  std::string comando;
  POS_RECORD(EstadoOperacionArgs, POS_ALL, POS_REQ(clave), POS_REQ(comando))
};

struct EstadoOperacion {
  bool hecha = false;
  std::optional<json> respuesta;  // the reply it was given
  POS_RECORD(EstadoOperacion, POS_ALL, POS_REQ(hecha), POS_OPT(respuesta))
};

// Whether this server did the operation `comando` that the calling till sent
// with `clave`, and the reply it gave: a till that died before the reply
// learns whether its last sale was registered. Only the till that sent the
// key is told, in its own session.
Result<EstadoOperacion> estado_operacion(Context& ctx, EstadoOperacionArgs a) {
  if (ctx.llamante != Llamante::Terminal || ctx.terminal.empty())
    return fail(Error::prohibido("Solo una caja de la red pregunta por sus propias operaciones."));
  if (!idempotencia::clave_valida(a.clave)) return fail(Error::invalido("La clave de la operación no es válida"));
  auto c = ctx.db->lectura();
  auto r = idempotencia::respuesta(*c, a.clave, idempotencia::origen(ctx), a.comando);
  if (!r) return EstadoOperacion{};
  auto valor = rec::leer_json(*r);
  return EstadoOperacion{true, valor ? std::optional<json>(*valor) : std::nullopt};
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
  auto c = ctx.db->lectura();
  return EstadoTokensRed{!ajustes::servidor_token(*c).empty(), !ajustes::servidor_token_hash(*c).empty()};
}

// What this installation's window refuses, for its page not to offer it:
// on a client till, every command neither its server takes from it nor the
// till's own; nothing elsewhere.
std::vector<std::string> comandos_fuera_de_la_caja(const CommandRegistry& reg, const Context& ctx) {
  std::vector<std::string> fuera;
  if (!ctx.offline) return fuera;
  for (const auto& n : reg.names())
    if (reg.fuera_de_la_caja(n)) fuera.push_back(n);
  return fuera;
}

}  // namespace

void register_red(CommandRegistry& reg) {
  reg.add<SinArgs, std::vector<std::string>>(
      Declaracion{"comandos_fuera_de_la_caja", Modo::Sync, Area::Red}
          .libre("a client till's page learns, before anyone signs in, what its till does not do")
          .de_la_caja(),
      [&reg](Context& ctx, SinArgs) -> Result<std::vector<std::string>> { return comandos_fuera_de_la_caja(reg, ctx); });
  reg.add(Declaracion{"estado_tokens_red", Modo::Sync, Area::Red}.de_la_caja().solo_admin().solo_lectura(), estado_tokens_red);
  reg.add(Declaracion{"reservar_secuenciales", Modo::Sync, Area::Red}.responde_resultado("the block of numbers reserved for the till").con_sesion().desde_red(), reservar_secuenciales);
  reg.add(Declaracion{"estado_operacion", Modo::Sync, Area::Red}.con_sesion().desde_red(), estado_operacion);
  reg.add(Declaracion{"obtener_escucha_red", Modo::Sync, Area::Red}.de_la_caja().solo_admin(), obtener_escucha_red);
  register_offline(reg);
  register_exportaciones_de_clientes(reg);
}

}  // namespace pos

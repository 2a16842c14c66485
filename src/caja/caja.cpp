#include "caja/caja.hpp"

#include "db/idempotencia.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "app/guards.hpp"
#include "db/filas.hpp"
#include "db/filas_caja.hpp"
#include "records/caja.hpp"
#include "reglas/acciones_caja.hpp"
#include "reglas/caja.hpp"
#include "reglas/ventas.hpp"
#include "reglas/pin.hpp"
#include "reportes/lineas_vendidas.hpp"
#include "usuarios/limite_intentos.hpp"
#include "util/fecha_local.hpp"
#include "util/imagen.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// ---------------------------------------------------------------- small helpers

// A required reason: at least 5 characters once the blanks around it are gone.
bool motivo_suficiente(const std::optional<std::string>& m) {
  return m && contar_caracteres(recortar_blancos(*m)) >= 5;
}

bool vacio_o_en_blanco(const std::optional<std::string>& m) { return !m || recortar_blancos(*m).empty(); }

std::string un_decimal(double v) {
  std::string s = fmt::format("{:.1f}", v);
  if (s == "-0.0") s = "0.0";
  return s;
}

// A cash difference counts once it exceeds one cent. The comparison is made on
// the amount rounded to cents, so that 80.01 − 80.00 (0.010000000000005 in
// binary) is the one cent it is and not "more than a cent".
bool descuadre(double d) { return diferencia_significativa(round_cents(d)); }

template <class... A>
int64_t cuenta_o_cero(Conn& c, std::string_view sql, const A&... a) {
  try {
    return c.scalar_i64(sql, a...).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return 0;
  }
}

// Compact JSON with keys in ascending order (nlohmann's plain json sorts them).
std::string json_compacto(const nlohmann::json& o) { return o.dump(); }

// Writes one audit event with the shared statement; its failure never fails
// the command that records it.
void registrar_evento(Conn& c, int64_t caja_id, std::string_view evento, const SesionActiva& u,
                      const std::optional<std::string>& anterior, const std::optional<std::string>& nuevo,
                      const std::optional<std::string>& motivo) {
  try {
    c.run(R"(INSERT INTO caja_eventos (caja_id, evento, usuario, usuario_id, valor_anterior, valor_nuevo, motivo)
         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
          caja_id, evento, u.nombre, u.usuario_id, anterior, nuevo, motivo);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
}

// The caller's own open drawer: a till's, or this installation's window's.
std::optional<int64_t> caja_abierta_id(Conn& c, const Context& ctx) {
  try {
    return reglas::caja_abierta_de(c, ctx.terminal);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

// The newest closing with a count: the reference of the next opening.
// Libre: the cash register reads its own rows as SQLite converts them.
struct CierreAnterior : UltimoCierre {
  std::optional<std::string> motivo_descuadre;
  POS_RECORD(CierreAnterior, POS_ALL, POS_REQ(caja_id), POS_REQ(monto_real), POS_OPT(cerrada_at),
             POS_OPT(usuario_cierre), POS_OPT(diferencia_cierre), POS_OPT(motivo_descuadre))
};

// The last closing with a count and the cash still available from it;
// nothing when no session was closed with a count. Throws DbError.
// Each drawer follows on from its own last closing: a till's from the till's.
std::optional<CierreAnterior> ultimo_cierre(Conn& c, const std::string& terminal) {
  auto st = c.prepare(R"(SELECT id AS caja_id, monto_real, COALESCE(cerrada_at, fecha_cierre) as cerrada_at,
                COALESCE(usuario_cierre, usuario) AS usuario_cierre, diferencia AS diferencia_cierre,
                motivo_descuadre
         FROM caja
         WHERE estado = 'CERRADA' AND monto_real IS NOT NULL AND COALESCE(terminal, '') = ?1
         ORDER BY id DESC LIMIT 1)");
  st.bind_all(terminal);
  if (!st.step()) return std::nullopt;
  auto u = filas::leer<CierreAnterior>(st, filas::Rigor::Libre);
  u.depositos_post_cierre = reglas::depositos_post_cierre(c, u.caja_id, u.cerrada_at);
  u.monto_disponible = round_cents(std::max(u.monto_real - u.depositos_post_cierre, 0.0));
  return u;
}

// A movement amount: more than zero and a usable figure. `que` names it
// ("El monto del retiro").
std::optional<std::string> monto_de_movimiento_invalido(std::string_view que, double monto) {
  if (!(monto > 0)) return std::string(que) + " debe ser mayor a 0";
  return importe_invalido(que, monto);
}

// Session `id` as it is stored, with the figures every reply shows (an open
// one's expected cash and sales total are the rule's now), or nothing when
// there is no such row. Caller holds the Database lock.
std::optional<Caja> leer_caja_por_id(Conn& c, int64_t id) {
  auto st = c.prepare(std::string("SELECT ") + filas::kColumnasCaja + " FROM caja WHERE id = ?1");
  st.bind_all(id);
  if (!st.step()) return std::nullopt;
  Caja k = filas::leer_caja(st, filas::Rigor::Libre);
  k.monto_esperado = reglas::esperado_de_la_sesion(c, id, k.estado, k.monto_esperado.value_or(0));
  k.monto_ventas = reglas::monto_ventas_de_la_sesion(c, id, k.estado, k.monto_ventas.value_or(0));
  return k;
}

// ---------------------------------------------------------------- opening

constexpr const char* kContinuacion = "Continuación tras cierre con descuadre ya justificado";

struct AbrirCajaArgs {
  double monto_inicial{};
  std::optional<std::string> motivo_diferencia{};
  std::optional<std::string> desglose{};
  POS_RECORD(AbrirCajaArgs, POS_ALL, POS_REQ(monto_inicial), POS_OPT(motivo_diferencia), POS_OPT(desglose))
};

Result<Caja> abrir_caja(Context& ctx, AbrirCajaArgs a) {
  auto& monto = a.monto_inicial;
  auto& motivo = a.motivo_diferencia;
  auto& desglose = a.desglose;

  auto u = ctx.sesion->get();
  if (monto < 0) return fail(TipoError::Invalido, "Monto inicial no puede ser negativo");
  if (auto e = importe_invalido("El monto inicial", monto)) return fail(TipoError::Invalido, *e);

  auto db = ctx.db->lock();
  // The session and its opening event are written together or not at all.
  Transaction tx(*db);
  // Each till of the shop's network, and this installation's window, has a
  // drawer of its own: one open at a time for each.
  if (caja_abierta_id(*db, ctx))
    return fail(TipoError::Conflicto, "Ya existe una caja abierta. Ciérrela primero.");

  // The newest closing with a count is the reference. Without one (or when it
  // cannot be read) nothing is compared strictly.
  std::optional<int64_t> anterior_id;
  double esperado_apertura = 0;
  bool anterior_justificado = true;
  try {
    if (auto prev = ultimo_cierre(*db, ctx.terminal)) {
      esperado_apertura = prev->monto_disponible;
      anterior_justificado = descuadre(prev->diferencia_cierre.value_or(0.0)) && !vacio_o_en_blanco(prev->motivo_descuadre);
      anterior_id = prev->caja_id;
    }
  } catch (const DbError& e) {
    tolerar_fallo(e);
    anterior_id.reset();
    esperado_apertura = 0;
    anterior_justificado = true;
  }

  double diferencia = round_cents(monto - esperado_apertura);
  std::optional<std::string> motivo_guardado = motivo;
  // The very first opening follows no closing: there is nothing to continue
  // from, so it keeps only the reason the user gave.
  if (anterior_id && descuadre(diferencia)) {
    if (anterior_justificado) {
      motivo_guardado = vacio_o_en_blanco(motivo) ? std::optional<std::string>(kContinuacion) : motivo;
    } else if (!motivo_suficiente(motivo)) {
      return rechazo(TipoError::DescuadreApertura, "DESCUADRE_APERTURA",
                     {{"esperado", dos_decimales_sin_cero_negativo(esperado_apertura)},
                      {"monto", dos_decimales_sin_cero_negativo(monto)}},
                  "El monto inicial difiere del cierre anterior. Cierre anterior: " + dinero(esperado_apertura) +
                  ", apertura intentada: " + dinero(monto) + ", diferencia: " + dinero(diferencia) +
                  ". Debe justificar la diferencia (mínimo 5 caracteres).");
    }
  }

  std::optional<std::string> terminal;
  if (!ctx.terminal.empty()) terminal = ctx.terminal;
  db->run(R"(INSERT INTO caja (monto_inicial, monto_esperado, estado, usuario, usuario_id, motivo_diferencia_apertura, caja_anterior_id, desglose_apertura, terminal)
         VALUES (?1, ?1, 'ABIERTA', ?2, ?3, ?4, ?5, ?6, ?7))",
          monto, u->nombre, u->usuario_id, motivo_guardado, anterior_id, desglose, terminal);
  int64_t id = db->last_insert_id();

  nlohmann::json snap = {{"caja_anterior_id", anterior_id ? nlohmann::json(*anterior_id) : nlohmann::json(nullptr)},
                         {"diferencia_apertura", diferencia},
                         {"monto_esperado_apertura", esperado_apertura},
                         {"monto_inicial", monto}};
  // The event keeps the reason exactly as the user gave it, not the fixed text.
  registrar_evento(*db, id, "APERTURA", *u, std::nullopt, json_compacto(snap), motivo);

  // The reply is the stored session (its moment of opening included), never the request.
  auto leida = leer_caja_por_id(*db, id);
  if (!leida) return fail(Error::no_encontrado("Caja no encontrada"));
  Caja k = std::move(*leida);
  // A terminal replaying an opening whose reply it lost gets this reply back.
  if (!ctx.clave_idempotencia.empty())
    idempotencia::anotar(*db, ctx.clave_idempotencia, idempotencia::origen(ctx), "abrir_caja", rec::write(k).dump());
  tx.commit();
  return segun_quien_cuenta(*db, ctx, std::move(k));
}

Result<std::optional<CajaAbierta>> obtener_caja_abierta(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  auto id = caja_abierta_id(*db, ctx);
  if (!id) return std::nullopt;
  auto k = leer_caja_por_id(*db, *id);
  if (!k) return std::nullopt;
  return segun_quien_cuenta(*db, ctx, CajaAbierta::de(*k));
}

// ---------------------------------------------------------------- closing

// Whether `pin` (blanks around it ignored) is the PIN of an active
// administrator, tried under the caller's PIN limits: while the caller must
// wait, the refusal comes before the PIN is looked at, the same for any PIN.
Result<bool> pin_supervisor_valido(Conn& c, const std::string& pin) {
  auto nombre = administrador_con_pin_contado(c, recortar_blancos(pin));
  if (!nombre) return std::unexpected(std::move(nombre.error()));
  return nombre->has_value();
}


// The refusals of a blind count that does not match.
constexpr const char* kDescuadreACiegas =
    "El monto contado no coincide con lo registrado. Debe explicar el motivo (mínimo 5 caracteres).";
constexpr const char* kDescuadreACiegasPin =
    "El monto contado no coincide con lo registrado y la diferencia supera el umbral. Requiere autorización con PIN "
    "de supervisor.";

const char* kSinPermisoCierre =
    "Su rol no tiene permiso para cerrar caja. Solicite a un administrador o supervisor su PIN para autorizar el "
    "cierre.";

// The refusals that make the screen ask for a supervisor's PIN.
auto pide_pin_supervisor(std::string mensaje) {
  return rechazo(TipoError::RequierePinSupervisor, "REQUIERE_PIN_SUPERVISOR", {}, std::move(mensaje));
}

struct CerrarCajaArgs {
  double monto_real{};
  std::optional<std::string> observacion{};
  std::optional<std::string> motivo_descuadre{};
  std::optional<std::string> desglose{};
  std::optional<std::string> pin_supervisor{};
  POS_RECORD(CerrarCajaArgs, POS_ALL, POS_REQ(monto_real), POS_OPT(observacion), POS_OPT(motivo_descuadre), POS_OPT(desglose), POS_OPT(pin_supervisor))
};

Result<ResumenCaja> cerrar_caja(Context& ctx, CerrarCajaArgs a) {
  auto& monto_real = a.monto_real;
  auto& observacion = a.observacion;
  auto& motivo = a.motivo_descuadre;
  auto& desglose = a.desglose;
  auto& pin = a.pin_supervisor;

  auto u = ctx.sesion->get();
  if (auto e = importe_invalido("El monto contado", monto_real)) return fail(TipoError::Invalido, *e);
  bool es_admin = u->rol == "ADMIN";

  auto db = ctx.db->lock();

  // Who may close comes before anything about the session, by one rule for
  // the window, a till and a phone.
  if (!es_admin && !tiene_permiso(u, "cerrar_caja")) {
    if (vacio_o_en_blanco(pin)) return pide_pin_supervisor(kSinPermisoCierre);
    auto ok = pin_supervisor_valido(*db, *pin);
    if (!ok) return fail(ok.error());
    if (!*ok) return pide_pin_supervisor("PIN de supervisor incorrecto.");
  }

  auto id_abierta = caja_abierta_id(*db, ctx);
  if (!id_abierta) return fail(Error::no_encontrado("No hay caja abierta"));
  int64_t id = *id_abierta;

  // The drawer's own sales: another till's, open at the same time, are its own closing's.
  double total_ventas = reglas::ventas_de_la_sesion(*db, id);
  int64_t num_ventas = cuenta_o_cero(*db, R"(SELECT COUNT(*) FROM ventas
             WHERE )" POS_VENTA_DE_LA_CAJA("") " AND " POS_VENTA_QUE_CUENTA(""),
                                     id);
  const reglas::TerminosEfectivo t = reglas::leer_terminos_efectivo(*db, id);
  double cobros_banco = reglas::cobros_confirmados(*db, id, "TRANSFERENCIA");
  double esperado = t.esperado();
  double diferencia = round_cents(monto_real - esperado);
  if (auto e = primer_importe_invalido(
          {{"El total de ventas de la caja", total_ventas}, {"El monto esperado de la caja", esperado}}))
    return fail(TipoError::Invalido, *e);

  bool forzar_cuadre = ajustes::caja_forzar_cuadre_cajero(*db);
  // Counted blind, a difference is told as there being one, never priced:
  // its amount would tell the expected cash.
  const bool a_ciegas = cierre_a_ciegas(*db, ctx);
  std::optional<std::string> motivo_final = motivo;
  std::optional<nlohmann::json> descuadre_grave;
  if (descuadre(diferencia)) {
    if (es_admin || forzar_cuadre) {
      if (!motivo_suficiente(motivo) && a_ciegas)
        return rechazo(TipoError::DescuadreCierre, "DESCUADRE_CIERRE", {}, kDescuadreACiegas);
      if (!motivo_suficiente(motivo))
        return rechazo(TipoError::DescuadreCierre, "DESCUADRE_CIERRE",
                       {{"esperado", dos_decimales_sin_cero_negativo(esperado)},
                        {"contado", dos_decimales_sin_cero_negativo(monto_real)}},
                       "Hay un descuadre de " + dinero(diferencia) + " (esperado " + dinero(esperado) +
                    ", contado " + dinero(monto_real) + "). Debe explicar el motivo (mínimo 5 caracteres).");
      double pct = ajustes::caja_descuadre_umbral_pct(*db);
      bool requiere_pin = ajustes::caja_requiere_pin_descuadre(*db);
      double umbral_monto = std::max(esperado, 1.0) * (pct / 100.0);
      double abs_dif = std::fabs(diferencia);
      double pct_real = esperado > 0 ? abs_dif / esperado * 100.0 : 0.0;
      if (abs_dif > umbral_monto) {
        bool pin_validado = false;
        if (!es_admin && !tiene_permiso(u, "aprobar_descuadre") && requiere_pin) {
          if (vacio_o_en_blanco(pin) && a_ciegas)
            return rechazo(TipoError::RequierePinDescuadre, "REQUIERE_PIN_DESCUADRE", {}, kDescuadreACiegasPin);
          if (vacio_o_en_blanco(pin))
            return rechazo(TipoError::RequierePinDescuadre, "REQUIERE_PIN_DESCUADRE",
                           {{"umbral", dos_decimales_sin_cero_negativo(umbral_monto)},
                            {"diferencia", dos_decimales_sin_cero_negativo(abs_dif)}},
                           "Descuadre de " + dinero(abs_dif) + " (" + un_decimal(pct_real) +
                        "%) supera el umbral del " + un_decimal(pct) + "%. Requiere autorización con PIN de supervisor.");
          auto ok = pin_supervisor_valido(*db, *pin);
          if (!ok) return fail(ok.error());
          if (!*ok)
            return rechazo(TipoError::RequierePinDescuadre, "REQUIERE_PIN_DESCUADRE", {},
                           "PIN de supervisor incorrecto para autorizar descuadre.");
          pin_validado = true;
        }
        descuadre_grave = nlohmann::json{{"diferencia", diferencia},
                                         {"pct_real", pct_real},
                                         {"pin_validado", pin_validado},
                                         {"umbral_monto", umbral_monto},
                                         {"umbral_pct", pct}};
      }
    } else if (vacio_o_en_blanco(motivo)) {
      motivo_final = "Cierre de cajero (cuadre no exigido)";
    }
  }

  // The serious-difference event, the closing and its event stand or fall
  // together: a closing that fails leaves no trace of a difference it never made.
  Transaction tx(*db);
  if (descuadre_grave) {
    try {
      db->run(R"(INSERT INTO caja_eventos (caja_id, evento, usuario, usuario_id, motivo, metadatos)
                 VALUES (?1, 'DESCUADRE_GRAVE', ?2, ?3, ?4, ?5))",
              id, u->nombre, u->usuario_id, motivo, json_compacto(*descuadre_grave));
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
  db->run(R"(UPDATE caja SET fecha_cierre = datetime('now','localtime'),
         cerrada_at = datetime('now','localtime'),
         monto_ventas = ?1, monto_esperado = ?2, monto_real = ?3,
         diferencia = ?4, estado = 'CERRADA', observacion = ?5,
         motivo_descuadre = ?6, desglose_cierre = ?7, usuario_cierre = ?8
         WHERE id = ?9)",
          total_ventas, esperado, monto_real, diferencia, observacion, motivo_final, desglose, u->nombre, id);
  nlohmann::json antes = {{"estado", "ABIERTA"}, {"monto_inicial", t.inicial}};
  nlohmann::json despues = {{"diferencia", diferencia},         {"estado", "CERRADA"},
                            {"monto_esperado", esperado},       {"monto_real", monto_real},
                            {"total_efectivo", t.total_efectivo()}, {"total_ventas", total_ventas}};
  registrar_evento(*db, id, "CIERRE", *u, json_compacto(antes), json_compacto(despues), motivo_final);
  // The reply is the stored session as the closing left it, never the request.
  auto cerrada = leer_caja_por_id(*db, id);
  if (!cerrada) return fail(Error::no_encontrado("Caja no encontrada"));
  tx.commit();

  ResumenCaja r;
  r.caja = std::move(*cerrada);
  r.total_ventas = total_ventas;
  r.num_ventas = num_ventas;
  r.total_efectivo = t.total_efectivo();
  r.total_gastos = t.gastos;
  r.total_cobros_efectivo = t.cobros_efectivo;
  r.total_cobros_banco = cobros_banco;
  r.total_retiros = t.retiros;
  r.total_ingresos = t.ingresos;
  return segun_quien_cuenta(*db, ctx, std::move(r));
}

// ---------------------------------------------------------------- withdrawals and income

std::string fecha_de_movimiento(Conn& c, int64_t id) {
  try {
    return c.scalar_text("SELECT fecha FROM retiros_caja WHERE id = ?1", id).value_or("");
  } catch (const DbError&) {
    return "";
  }
}

struct RegistrarRetiroArgs {
  double monto{};
  std::string motivo{};
  std::optional<int64_t> banco_id{};
  std::optional<std::string> referencia{};
  POS_RECORD(RegistrarRetiroArgs, POS_ALL, POS_REQ(monto), POS_REQ(motivo), POS_OPT(banco_id), POS_OPT(referencia))
};

// The withdrawal just written (keys in ascending order).
struct RetiroRegistrado {
  std::string estado;
  std::string fecha;
  int64_t id = 0;
  double monto = 0;
  std::string motivo;
  std::string usuario;
  POS_RECORD(RetiroRegistrado, POS_ALL, POS_REQ(estado), POS_REQ(fecha), POS_REQ(id), POS_REQ(monto), POS_REQ(motivo),
             POS_REQ(usuario))
};

constexpr std::string_view kPermisoDepositos = "confirmar_depositos";

constexpr std::string_view kPermisoRetirarHoldings = "retirar_holdings_caja";

Result<RetiroRegistrado> registrar_retiro(Context& ctx, RegistrarRetiroArgs a) {
  auto u = ctx.sesion->get();
  if (auto e = monto_de_movimiento_invalido("El monto del retiro", a.monto)) return fail(TipoError::Invalido, *e);
  // A withdrawal taken to the bank is a deposit: whoever may not register
  // deposits takes the cash out without naming an account.
  if (a.banco_id && u->rol != "ADMIN" && !tiene_permiso(ctx, kPermisoDepositos))
    return fail(TipoError::Prohibido, "No tiene permiso para registrar depósitos.");

  auto db = ctx.db->lock();
  // The check of the cash available and the withdrawal are one change.
  Transaction tx(*db);
  auto caja = caja_abierta_id(*db, ctx);
  if (!caja) return fail(TipoError::Conflicto, "No hay caja abierta para registrar el retiro");

  // One cent of tolerance, compared in cents so that 10.01 out of 10.00 passes.
  double disponible = reglas::efectivo_esperado(*db, *caja);
  // Counted blind, the refusal does not tell what the drawer holds.
  const bool a_ciegas = cierre_a_ciegas(*db, ctx);
  if (round_cents(a.monto - disponible) > 0.01 && a_ciegas)
    return fail(TipoError::Invalido, "El monto del retiro supera el efectivo disponible en caja.");
  if (round_cents(a.monto - disponible) > 0.01)
    return fail(TipoError::Invalido, "Solo hay " + dinero(disponible) + " disponibles en caja, no se puede retirar " +
                dinero(a.monto) +
                ". Si necesita registrar un faltante, hágalo al cerrar la caja con motivo del descuadre.");
  // The cash advances of service orders still held belong to their
  // customers until the order is charged or cancelled: taking them out is
  // for whoever may withdraw holdings.
  const double en_holding = std::max(0.0, reglas::leer_terminos_efectivo(*db, *caja).abonos_servicio());
  if (en_holding > 0 && round_cents(a.monto - (disponible - en_holding)) > 0.01 &&
      !tiene_permiso(ctx, kPermisoRetirarHoldings))
    return fail(TipoError::Prohibido,
                a_ciegas ? std::string("El retiro tomaría dinero de anticipos en holding de órdenes de servicio; retirar "
                                       "anticipos en holding requiere un usuario autorizado.")
                         :
                "El retiro tomaría dinero de anticipos en holding de órdenes de servicio (" +
                    dinero(en_holding) + "). Puede retirar hasta " +
                    dinero(std::max(0.0, disponible - en_holding)) +
                    "; retirar anticipos en holding requiere un usuario autorizado.");

  std::string estado = !a.banco_id ? "SIN_DEPOSITO" : (u->rol == "ADMIN" ? "DEPOSITADO" : "EN_TRANSITO");
  db->run(R"(INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, usuario_id, estado)
         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8))",
          *caja, a.monto, a.motivo, a.banco_id, a.referencia, u->nombre, u->usuario_id, estado);
  int64_t id = db->last_insert_id();
  tx.commit();
  return RetiroRegistrado{estado, fecha_de_movimiento(*db, id), id, a.monto, a.motivo, u->nombre};
}

struct RegistrarIngresoCajaArgs {
  double monto{};
  std::string motivo{};
  POS_RECORD(RegistrarIngresoCajaArgs, POS_ALL, POS_REQ(monto), POS_REQ(motivo))
};

// The manual cash-in just written (keys in ascending order).
struct IngresoRegistrado {
  std::string fecha;
  int64_t id = 0;
  double monto = 0;
  std::string motivo;
  std::string tipo;
  std::string usuario;
  POS_RECORD(IngresoRegistrado, POS_ALL, POS_REQ(fecha), POS_REQ(id), POS_REQ(monto), POS_REQ(motivo), POS_REQ(tipo),
             POS_REQ(usuario))
};

Result<IngresoRegistrado> registrar_ingreso_caja(Context& ctx, RegistrarIngresoCajaArgs a) {
  auto& monto = a.monto;
  auto& motivo = a.motivo;

  auto u = ctx.sesion->get();
  if (auto e = monto_de_movimiento_invalido("El monto del ingreso", monto)) return fail(TipoError::Invalido, *e);
  std::string razon = recortar_blancos(motivo);
  if (contar_caracteres(razon) < 5) return fail(TipoError::Invalido, "Debe explicar el motivo del ingreso (mínimo 5 caracteres)");

  auto db = ctx.db->lock();
  Transaction tx(*db);
  auto caja = caja_abierta_id(*db, ctx);
  if (!caja) return fail(TipoError::Conflicto, "No hay caja abierta para registrar el ingreso");
  db->run(R"(INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, usuario_id, estado, tipo)
         VALUES (?1, ?2, ?3, NULL, NULL, ?4, ?5, 'CONFIRMADO', 'INGRESO'))",
          *caja, monto, razon, u->nombre, u->usuario_id);
  int64_t id = db->last_insert_id();
  tx.commit();
  return IngresoRegistrado{fecha_de_movimiento(*db, id), id, monto, razon, "INGRESO", u->nombre};
}

// Who takes the drawer's cash to the bank and confirms that it got there.

// A cash movement (`retiros_caja r`) with its bank's name and whether it has
// a voucher, as the movement lists read it.
constexpr const char* kColumnasMovimiento = R"(r.id, r.caja_id, r.monto, r.motivo, r.banco_id, r.referencia,
    r.usuario, r.usuario_id, r.fecha, cb.nombre AS banco_nombre,
    )" POS_TIENE_COMPROBANTE("r.comprobante_imagen") R"( AS tiene_comprobante, COALESCE(r.tipo, 'RETIRO') AS tipo)";
constexpr const char* kDesdeMovimiento = "FROM retiros_caja r LEFT JOIN cuentas_banco cb ON cb.id = r.banco_id";

struct ListarRetirosCajaArgs {
  int64_t caja_id{};
  POS_RECORD(ListarRetirosCajaArgs, POS_ALL, POS_REQ(caja_id))
};

Result<std::vector<MovimientoCaja>> listar_retiros_caja(Context& ctx, ListarRetirosCajaArgs a) {
  auto& caja_id = a.caja_id;
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + kColumnasMovimiento + ", r.estado " + kDesdeMovimiento +
                        " WHERE r.caja_id = ?1 ORDER BY r.fecha DESC");
  st.bind_all(caja_id);
  // Only a holder of the deposit permission confirms a deposit: for anyone
  // else no movement offers it, whatever its state.
  const bool confirma = tiene_permiso(ctx, kPermisoDepositos);
  std::vector<MovimientoCaja> lista;
  while (st.step()) {
    // A movement without a deposit state is one that never went to a bank.
    auto m = filas::leer<MovimientoCaja>(st, filas::Rigor::Libre, {{"estado", "SIN_DEPOSITO"}});
    m.acciones = confirma ? reglas::acciones_movimiento_caja(m.estado) : AccionesMovimientoCaja{};
    lista.push_back(std::move(m));
  }
  return lista;
}

// ---------------------------------------------------------------- deposits in transit

struct RegistrarDepositoCierreArgs {
  int64_t caja_id{};
  double monto{};
  int64_t banco_id{};
  std::optional<std::string> referencia{};
  std::optional<std::string> comprobante_imagen{};
  POS_RECORD(RegistrarDepositoCierreArgs, POS_ALL, POS_REQ(caja_id), POS_REQ(monto), POS_REQ(banco_id), POS_OPT(referencia), POS_OPT(comprobante_imagen))
};

// The deposit just written and the state it took.
struct DepositoRegistrado {
  std::string estado;
  int64_t id = 0;
  POS_RECORD(DepositoRegistrado, POS_ALL, POS_REQ(estado), POS_REQ(id))
};

// The cash of session `caja_id` a bank deposit may still take: the live
// expected cash of an open session; the counted cash of a closed one less the
// deposits registered after its count. Nothing when the session is not
// found (or cannot be read).
std::optional<double> efectivo_para_depositar(Conn& c, int64_t caja_id) {
  try {
    auto st = c.prepare(R"(SELECT estado, monto_real, COALESCE(cerrada_at, fecha_cierre) FROM caja WHERE id = ?1)");
    st.bind_all(caja_id);
    if (!st.step()) return std::nullopt;
    if (st.opt_text(0).value_or("") == "ABIERTA") return reglas::efectivo_esperado(c, caja_id);
    const double contado = st.is_null(1) ? 0.0 : st.num(1);
    return std::max(round_cents(contado - reglas::depositos_post_cierre(c, caja_id, st.opt_text(2))), 0.0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

Result<DepositoRegistrado> registrar_deposito_cierre(Context& ctx, RegistrarDepositoCierreArgs a) {
  auto u = ctx.sesion->get();
  if (auto e = monto_de_movimiento_invalido("El monto del depósito", a.monto)) return fail(TipoError::Invalido, *e);

  auto db = ctx.db->lock();
  // The deposit and its event are written together or not at all.
  Transaction tx(*db);
  auto disponible = efectivo_para_depositar(*db, a.caja_id);
  if (!disponible) return fail(TipoError::NoEncontrado, "Caja no encontrada");
  // A deposit takes cash that is in the drawer: at most what is expected in
  // an open session, at most what was counted (less the deposits already
  // made from it) in a closed one.
  if (round_cents(a.monto - *disponible) > 0)
    return fail(TipoError::Invalido, "Solo hay " + dinero(*disponible) +
                " de efectivo para depositar en esta caja, no se puede depositar " +
                dinero(a.monto) + ".");

  // The voucher is kept only as a picture, checked by its content.
  auto comprobante = comprobante_de_pago(a.comprobante_imagen);
  if (!comprobante) return fail(comprobante.error());
  std::string estado = a.referencia && a.comprobante_imagen ? "DEPOSITADO" : "EN_TRANSITO";
  std::string motivo = "Depósito a banco (cierre caja #" + std::to_string(a.caja_id) + ")";
  db->run(R"(INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, usuario_id, estado, comprobante_imagen)
         VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))",
          a.caja_id, a.monto, motivo, a.banco_id, a.referencia, u->nombre, u->usuario_id, estado, *comprobante);
  int64_t id = db->last_insert_id();

  nlohmann::json nuevo = {{"banco_id", a.banco_id},
                          {"estado", estado},
                          {"monto", a.monto},
                          {"referencia", a.referencia ? nlohmann::json(*a.referencia) : nlohmann::json(nullptr)}};
  registrar_evento(*db, a.caja_id, "DEPOSITO", *u, std::nullopt, json_compacto(nuevo), motivo);
  tx.commit();

  return DepositoRegistrado{estado, id};
}

Result<std::vector<DepositoEnTransito>> listar_depositos_en_transito(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  auto st = db->prepare(std::string("SELECT ") + kColumnasMovimiento + " " + kDesdeMovimiento +
                        " WHERE r.estado = 'EN_TRANSITO' ORDER BY r.fecha DESC");
  std::vector<DepositoEnTransito> lista;
  while (st.step()) {
    lista.push_back(filas::leer<DepositoEnTransito>(st, filas::Rigor::Libre));
  }
  return lista;
}

struct ConfirmarDepositoArgs {
  int64_t retiro_id{};
  std::string referencia{};
  std::optional<std::string> comprobante_imagen{};
  POS_RECORD(ConfirmarDepositoArgs, POS_ALL, POS_REQ(retiro_id), POS_REQ(referencia), POS_OPT(comprobante_imagen))
};

Result<std::nullptr_t> confirmar_deposito(Context& ctx, ConfirmarDepositoArgs a) {
  auto& retiro_id = a.retiro_id;
  auto& referencia = a.referencia;

  auto imagen = comprobante_de_pago(a.comprobante_imagen);
  if (!imagen) return fail(imagen.error());

  auto db = ctx.db->lock();
  Transaction tx(*db);
  // An unknown movement is refused as one whose state allows no confirmation.
  auto estado = db->scalar_text("SELECT COALESCE(estado, '') FROM retiros_caja WHERE id = ?1", retiro_id);
  if (auto negativa = reglas::negativa_confirmar_deposito(estado.value_or(""))) return fail(TipoError::Conflicto, *negativa);
  // A confirmation without a new picture keeps the voucher already stored.
  db->run(R"(UPDATE retiros_caja SET estado = 'DEPOSITADO', referencia = ?1,
                comprobante_imagen = COALESCE(?2, comprobante_imagen)
         WHERE id = ?3)",
          referencia, *imagen, retiro_id);
  tx.commit();
  return nullptr;
}

// ---------------------------------------------------------------- history and audit

struct ListarSesionesCajaArgs {
  std::optional<std::string> fecha_desde{};
  std::optional<std::string> fecha_hasta{};
  std::optional<std::string> usuario{};
  std::optional<bool> solo_descuadradas{};
  POS_RECORD(ListarSesionesCajaArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta), POS_OPT(usuario), POS_OPT(solo_descuadradas))
};

Result<std::vector<SesionCajaHistorial>> listar_sesiones_caja(Context& ctx, ListarSesionesCajaArgs a) {
  auto& desde = a.fecha_desde;
  auto& hasta = a.fecha_hasta;
  auto& usuario = a.usuario;
  auto solo_descuadradas = a.solo_descuadradas.value_or(false);

  bool con_usuario = usuario && !usuario->empty();
  std::string sql = R"(SELECT c.id, c.fecha_apertura, COALESCE(c.cerrada_at, c.fecha_cierre) as fecha_cierre,
                c.monto_inicial, c.monto_ventas, c.monto_esperado, c.monto_real, c.diferencia,
                c.estado, c.usuario AS usuario_apertura, c.usuario_id,
                CASE WHEN c.estado = 'ABIERTA' THEN NULL ELSE COALESCE(c.usuario_cierre, c.usuario) END
                  as usuario_cierre,
                c.observacion, c.motivo_descuadre, c.motivo_diferencia_apertura, c.caja_anterior_id
         FROM caja c
         WHERE date(c.fecha_apertura) >= date(?1) AND date(c.fecha_apertura) <= date(?2))";
  // Only fixed fragments are appended; the user text is always bound as ?3.
  if (con_usuario) sql += " AND (c.usuario LIKE ?3 OR c.usuario_cierre LIKE ?3)";
  if (solo_descuadradas) sql += " AND c.estado = 'CERRADA' AND ABS(COALESCE(c.diferencia, 0)) > 0.01";
  sql += " ORDER BY c.id DESC LIMIT 200";

  auto db = ctx.db->lectura();
  auto st = db->prepare(sql);
  st.bind(1, desde.value_or("1970-01-01"));
  st.bind(2, hasta.value_or("2999-12-31"));
  if (con_usuario) st.bind(3, "%" + *usuario + "%");
  std::vector<SesionCajaHistorial> lista;
  while (st.step()) {
    auto sesion = filas::leer<SesionCajaHistorial>(st, filas::Rigor::Libre);
    sesion.monto_esperado =
        reglas::esperado_de_la_sesion(*db, sesion.id, sesion.estado, sesion.monto_esperado.value_or(0));
    sesion.monto_ventas =
        reglas::monto_ventas_de_la_sesion(*db, sesion.id, sesion.estado, sesion.monto_ventas.value_or(0));
    sesion.acciones = reglas::acciones_sesion_caja(sesion.estado);
    lista.push_back(std::move(sesion));
  }
  return segun_quien_cuenta(*db, ctx, std::move(lista));
}

constexpr const char* kHistorialDescuadresACiegas =
    "Con el cierre a ciegas, el historial de descuadres es solo para administradores.";

struct HistorialDescuadresCajaArgs {
  std::optional<std::string> fecha_desde{};
  std::optional<std::string> fecha_hasta{};
  POS_RECORD(HistorialDescuadresCajaArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

Result<HistorialDescuadres> historial_descuadres_caja(Context& ctx, HistorialDescuadresCajaArgs a) {
  auto& desde = a.fecha_desde;
  auto& hasta = a.fecha_hasta;

  auto db = ctx.db->lectura();
  // Every row of the history is an expected figure against a count: whoever
  // counts blind is told none of them.
  if (cierre_a_ciegas(*db, ctx)) return fail(TipoError::Prohibido, kHistorialDescuadresACiegas);
  auto st = db->prepare(R"(SELECT c.id AS caja_id, COALESCE(c.cerrada_at, c.fecha_cierre) as fecha_cierre,
                c.fecha_apertura, c.monto_inicial, c.monto_esperado, c.monto_real, c.diferencia,
                COALESCE(c.usuario_cierre, c.usuario) as usuario, c.motivo_descuadre, c.motivo_diferencia_apertura,
                c.observacion
         FROM caja c
         WHERE c.estado = 'CERRADA'
           AND c.diferencia IS NOT NULL
           AND ABS(c.diferencia) > 0.01
           AND date(COALESCE(c.cerrada_at, c.fecha_cierre)) >= date(?1)
           AND date(COALESCE(c.cerrada_at, c.fecha_cierre)) <= date(?2)
         ORDER BY c.id DESC)");
  st.bind_all(desde.value_or("1970-01-01"), hasta.value_or("2999-12-31"));

  HistorialDescuadres h;
  std::map<std::string, DescuadresPorUsuario> grupos;
  std::vector<std::string> orden;
  while (st.step()) {
    CierreDescuadrado c = filas::leer<CierreDescuadrado>(st, filas::Rigor::Libre);

    double d = c.diferencia.value_or(0.0);
    std::string clave = c.usuario.value_or("?");
    auto [it, nuevo] = grupos.try_emplace(clave);
    if (nuevo) {
      it->second.usuario = clave;
      orden.push_back(clave);
    }
    auto& g = it->second;
    g.total_cierres_descuadrados += 1;
    g.diferencia_neta += d;
    if (d < 0) {
      g.total_faltantes += std::fabs(d);
      h.total_faltantes += std::fabs(d);
    } else if (d > 0) {
      g.total_sobrantes += d;
      h.total_sobrantes += d;
    }
    h.cierres.push_back(std::move(c));
  }
  h.total_descuadrados = static_cast<int64_t>(h.cierres.size());
  h.neto = h.total_sobrantes - h.total_faltantes;
  for (const auto& k : orden) h.por_usuario.push_back(grupos[k]);
  return h;
}

struct ListarEventosCajaArgs {
  int64_t caja_id{};
  POS_RECORD(ListarEventosCajaArgs, POS_ALL, POS_REQ(caja_id))
};

Result<std::vector<EventoCaja>> listar_eventos_caja(Context& ctx, ListarEventosCajaArgs a) {
  auto& caja_id = a.caja_id;
  auto db = ctx.db->lectura();
  auto st = db->prepare(R"(SELECT id, evento, usuario, usuario_id, valor_anterior, valor_nuevo, motivo, metadatos, timestamp
         FROM caja_eventos
         WHERE caja_id = ?1 ORDER BY timestamp ASC, id ASC)");
  st.bind_all(caja_id);
  std::vector<EventoCaja> lista;
  while (st.step()) {
    lista.push_back(filas::leer<EventoCaja>(st, filas::Rigor::Libre));
  }
  return segun_quien_cuenta(*db, ctx, std::move(lista));
}

Result<std::optional<UltimoCierre>> obtener_ultimo_cierre(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  auto u = ultimo_cierre(*db, ctx.terminal);
  if (!u) return std::nullopt;
  return segun_quien_cuenta(*db, ctx, std::optional<UltimoCierre>(std::move(*u)));
}

// ---------------------------------------------------------------- session summary

Result<ResumenDiario> resumen_sesion_caja(Context& ctx, SinArgs) {
  auto u = ctx.sesion->get();

  auto db = ctx.db->lectura();
  const std::string desde = reglas::inicio_caja_del_usuario(*db, u->usuario_id);

  // Only real sales count as sold: drafts, quotations and delivery guides kept
  // in the same table are not money in.
  ResumenDiario r;
  r.total_ventas = suma_o_cero(*db, R"(SELECT COALESCE(SUM(total), 0) FROM ventas WHERE fecha >= ?1 AND )" POS_VENTA_QUE_CUENTA_SIN_ESTADO(""),
                               desde);
  r.num_ventas = cuenta_o_cero(*db, R"(SELECT COUNT(*) FROM ventas WHERE fecha >= ?1 AND )" POS_VENTA_QUE_CUENTA_SIN_ESTADO(""),
                               desde);
  // Every payment form with the parts of split payments, as the daily summary takes them.
  reglas::poner_cobrado(r, reglas::cobrado_por_forma(*db, desde, std::nullopt));
  r.total_fiado = round_cents(
      suma_o_cero(*db, "SELECT COALESCE(SUM(" POS_CREDITO_OTORGADO("") "), 0) FROM cuentas_por_cobrar WHERE created_at >= ?1", desde));
  // The one gross profit of the reports (utilidad_bruta), over the session's
  // sales: without VAT and after every discount, less the credit notes, less
  // the cost of the base units sold, plus the cost of what came back.
  try {
    const double sin_iva = suma_o_cero(
        *db, "SELECT COALESCE(SUM(total - iva), 0) FROM ventas WHERE fecha >= ?1 AND " POS_VENTA_QUE_CUENTA_SIN_ESTADO(""),
        desde);
    ProductosDeLasLineas productos(*db);
    double costo = 0;
    por_linea_vendida_desde(*db, productos, desde,
                            [&](std::optional<int64_t>, const ProductoDeLaLinea&, double, double, double costo_linea) {
                              costo += costo_linea;
                            });
    r.utilidad_bruta = utilidad_bruta(round_cents(sin_iva), round_cents(costo), devuelto_entre(*db, desde, std::nullopt));
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  r.total_notas_credito =
      suma_o_cero(*db, "SELECT COALESCE(SUM(total), 0) FROM notas_credito WHERE fecha >= ?1", desde);
  r.num_notas_credito = cuenta_o_cero(*db, "SELECT COUNT(*) FROM notas_credito WHERE fecha >= ?1", desde);
  return segun_quien_cuenta(*db, ctx, r);
}

}  // namespace

// The setting of a blind count.
constexpr std::string_view kOcultarEsperado = "ocultar_monto_esperado_caja";

bool cierre_a_ciegas(Conn& c, const Context& ctx) {
  auto u = ctx.sesion->get();
  // The switch of the settings screen: on only when exactly "1".
  return leer_config(c, kOcultarEsperado, "0") == "1" && !(u && u->rol == "ADMIN");
}

void register_caja(CommandRegistry& reg) {
  // Every drawer is kept by this installation: a till of the shop's network
  // opens, reads, moves, closes and reviews its own drawer here, through the
  // network, and never on its own database (which keeps none). Only an
  // opening may wait in a till's queue; a closing or a movement needs the
  // drawer's figures, which only the server has.
  constexpr auto caja = [](const char* nombre) {
    return Declaracion{nombre, Modo::Sync, Area::Caja};
  };
  reg.add(caja("abrir_caja").responde_registro("obtener_caja_abierta").con_sesion("Debe iniciar sesión para abrir la caja").desde_red().encolable(),
          abrir_caja);
  reg.add(caja("obtener_caja_abierta").con_sesion().desde_red().solo_servidor().solo_lectura(), obtener_caja_abierta);
  reg.add(caja("cerrar_caja").responde_resultado("the closing's summary: the session as stored with the figures its closing counted").con_sesion("Debe iniciar sesión para cerrar la caja").desde_red().verifica_pin().solo_servidor(),
          cerrar_caja);
  reg.add(caja("registrar_retiro").responde_registro("listar_retiros_caja").con_sesion("Debe iniciar sesión para registrar un retiro").desde_red().solo_servidor(),
          registrar_retiro);
  reg.add(caja("registrar_ingreso_caja").responde_registro("listar_retiros_caja").solo_admin("Solo administradores pueden registrar ingresos manuales a caja").desde_red().solo_servidor(),
          registrar_ingreso_caja);
  reg.add(caja("listar_retiros_caja").con_sesion().desde_red().solo_servidor().solo_lectura(), listar_retiros_caja);
  // Taking the drawer's cash to the bank is the same trust as confirming it got there.
  reg.add(caja("registrar_deposito_cierre").responde_registro("listar_retiros_caja").con_sesion().con_permiso(kPermisoDepositos, "No tiene permiso para registrar depósitos.").desde_red().solo_servidor(),
          registrar_deposito_cierre);
  reg.add(caja("listar_depositos_en_transito").con_sesion().desde_red().solo_servidor().solo_lectura(), listar_depositos_en_transito);
  reg.add(caja("confirmar_deposito").con_sesion("Debe iniciar sesión para confirmar depósitos").con_permiso(kPermisoDepositos, "No tiene permiso para confirmar depósitos.").desde_red().solo_servidor(),
          confirmar_deposito);
  reg.add(caja("listar_sesiones_caja").con_sesion().desde_red().solo_servidor().solo_lectura(), listar_sesiones_caja);
  reg.add(caja("historial_descuadres_caja").con_sesion().desde_red().solo_servidor().solo_lectura(), historial_descuadres_caja);
  reg.add(caja("listar_eventos_caja").con_sesion().desde_red().solo_servidor().solo_lectura(), listar_eventos_caja);
  reg.add(caja("obtener_ultimo_cierre").con_sesion().desde_red().solo_servidor().solo_lectura(), obtener_ultimo_cierre);
  reg.add(caja("resumen_sesion_caja").con_sesion().desde_red().solo_servidor().solo_lectura(), resumen_sesion_caja);
}

}  // namespace pos

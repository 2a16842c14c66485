// Cash register: opening against the last closing, expected cash, closing
// with its reason / threshold / supervisor-PIN rules, withdrawals and manual
// income, deposits in transit, history, audit log and the session summary.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "printing/resumen_cierre_caja.hpp"
#include "records/caja.hpp"
#include "support/argumentos_declarados.hpp"
#include "support/planes_consulta.hpp"
#include "support/tienda.hpp"
#include "util/credencial.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

constexpr const char* kContinuacion = "Continuación tras cierre con descuadre ya justificado";
constexpr const char* kSinPermiso =
    "REQUIERE_PIN_SUPERVISOR:Su rol no tiene permiso para cerrar caja. Solicite a un administrador o supervisor su PIN "
    "para autorizar el cierre.";

class Caja : public TiendaTest {
 protected:
  Caja() {
    // A supervisor with a known PIN (4321); the seeded administrator's PIN is not used.
    sesion_admin();
    usuario_nuevo("SUPERVISOR", "4321", "ADMIN");
    sin_sesion();
  }

  void cajero(const std::string& permisos = "{}") { sesion_como(7, "CAJERA ANA", "CAJERO", permisos); }

  int64_t abrir(double monto) {
    sesion_admin();
    auto r = ok("abrir_caja", {{"montoInicial", monto}});
    return r.value("id", int64_t{0});
  }

  // A closed session as the closing leaves it, on an earlier day.
  int64_t caja_cerrada(double contado, double diferencia = 0, const std::string& motivo = "",
                       const std::string& cerrada = "2024-03-01 18:00:00") {
    return sesion_cerrada_antigua(contado, diferencia, motivo, cerrada);
  }

  void retiro_sql(int64_t caja, double monto, const std::string& fecha, const std::string& tipo = "RETIRO") {
    movimiento_guardado(caja, monto, fecha, "'" + tipo + "'");
  }

  // A sale row of any state at an hour of an earlier day.
  void venta(const std::string& numero, double total, const std::string& forma, const std::string& cuando,
             const std::string& tipo_estado = "COMPLETADA", const std::string& estado = "COMPLETADA", int anulada = 0,
             const std::string& tipo_doc = "NOTA_VENTA") {
    venta_guardada(numero, total, forma, cuando, tipo_estado, estado, anulada, tipo_doc);
  }

  // The stored reason of the open session's opening, nullopt for NULL.
  std::optional<std::string> motivo_apertura() {
    if (sql_int("SELECT motivo_diferencia_apertura IS NULL FROM caja WHERE estado = 'ABIERTA'")) return std::nullopt;
    return sql_text("SELECT motivo_diferencia_apertura FROM caja WHERE estado = 'ABIERTA'");
  }

  double esperado() { return ok("obtener_caja_abierta")["monto_esperado"].get<double>(); }
  int64_t eventos(const std::string& tipo) {
    return sql_int("SELECT COUNT(*) FROM caja_eventos WHERE evento = '" + tipo + "'");
  }
};

// ---------------------------------------------------------------- opening

TEST_F(Caja, AperturaSinSesionNiMontoNegativo) {
  EXPECT_EQ(err("abrir_caja", {{"montoInicial", -5.0}}), "Debe iniciar sesión para abrir la caja");
  sesion_admin();
  EXPECT_EQ(err("abrir_caja", {{"montoInicial", -0.01}}), "Monto inicial no puede ser negativo");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja"), 0);
}

TEST_F(Caja, PrimeraAperturaSinCierreAnterior) {
  sesion_admin();
  auto r = ok("abrir_caja", {{"montoInicial", 100}, {"desglose", "2x50"}});
  int64_t id = r["id"].get<int64_t>();
  // The reply is the stored row: its moment of opening as kept.
  EXPECT_EQ(r.dump(), fmt::format("{{\"id\":{},\"fecha_apertura\":\"{}\",\"fecha_cierre\":null,\"monto_inicial\":100.0,"
                                  "\"monto_ventas\":0.0,\"monto_esperado\":100.0,\"monto_real\":null,\"diferencia\":null,"
                                  "\"estado\":\"ABIERTA\",\"usuario\":\"ADMINISTRADOR\",\"usuario_id\":1,"
                                  "\"observacion\":null}}",
                                  id, sql_text("SELECT fecha_apertura FROM caja")));
  // No closing came before it: it continues from nothing.
  EXPECT_EQ(motivo_apertura(), std::nullopt);
  EXPECT_EQ(sql_int("SELECT caja_anterior_id IS NULL FROM caja"), 1);
  EXPECT_EQ(sql_text("SELECT desglose_apertura FROM caja"), "2x50");
  EXPECT_EQ(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'APERTURA'"),
            "{\"caja_anterior_id\":null,\"diferencia_apertura\":100.0,\"monto_esperado_apertura\":0.0,"
            "\"monto_inicial\":100.0}");
  EXPECT_EQ(sql_int("SELECT motivo IS NULL FROM caja_eventos WHERE evento = 'APERTURA'"), 1);

  EXPECT_EQ(err("abrir_caja", {{"montoInicial", 100}}), "Ya existe una caja abierta. Ciérrela primero.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja"), 1);
  EXPECT_EQ(eventos("APERTURA"), 1);
}

// The previous clean closing counted 80.00 and 30.00 went to the bank after it:
// the drawer should hold 50.00.
TEST_F(Caja, AperturaContraElUltimoCierre) {
  int64_t previa = caja_cerrada(80.0);
  retiro_sql(previa, 30.0, "2024-03-01 18:30:00");
  retiro_sql(previa, 99.0, "2024-03-01 17:00:00");  // before the closing: already out of the count
  retiro_sql(previa, 99.0, "2024-03-01 18:00:00");  // at the very closing time: not after it

  struct Caso {
    double monto;
    std::optional<std::string> motivo;
    std::string error;  // empty: accepted
  };
  const std::string pie = ". Debe justificar la diferencia (mínimo 5 caracteres).";
  std::vector<Caso> casos = {
      {50.0, std::nullopt, ""},
      {50.005, std::nullopt, ""},
      {50.01, std::nullopt, ""},
      {49.99, std::nullopt, ""},
      {50.02, std::nullopt,
       "DESCUADRE_APERTURA:50.00:50.02:El monto inicial difiere del cierre anterior. Cierre anterior: $50.00, apertura "
       "intentada: $50.02, diferencia: $0.02" + pie},
      {60.0, std::nullopt,
       "DESCUADRE_APERTURA:50.00:60.00:El monto inicial difiere del cierre anterior. Cierre anterior: $50.00, apertura "
       "intentada: $60.00, diferencia: $10.00" + pie},
      {40.0, "   ",
       "DESCUADRE_APERTURA:50.00:40.00:El monto inicial difiere del cierre anterior. Cierre anterior: $50.00, apertura "
       "intentada: $40.00, diferencia: -$10.00" + pie},
      {60.0, "  abcd  ",
       "DESCUADRE_APERTURA:50.00:60.00:El monto inicial difiere del cierre anterior. Cierre anterior: $50.00, apertura "
       "intentada: $60.00, diferencia: $10.00" + pie},
      {60.0, "ñúáé", "DESCUADRE_APERTURA:50.00:60.00:El monto inicial difiere del cierre anterior. Cierre anterior: "
                     "$50.00, apertura intentada: $60.00, diferencia: $10.00" + pie},
      {60.0, "  fondo extra ", ""},
      {60.0, "ñúáéí", ""},
  };
  sesion_admin();
  for (const auto& c : casos) {
    SCOPED_TRACE(fmt::format("monto {} motivo '{}'", c.monto, c.motivo.value_or("<null>")));
    json args = {{"montoInicial", c.monto}, {"motivoDiferencia", c.motivo ? json(*c.motivo) : json(nullptr)}};
    auto r = invoke("abrir_caja", args);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(sql_int("SELECT caja_anterior_id FROM caja WHERE estado = 'ABIERTA'"), previa);
      // The reason is stored as given, blanks included.
      EXPECT_EQ(motivo_apertura(), c.motivo);
      sql("DELETE FROM caja_eventos; DELETE FROM caja WHERE estado = 'ABIERTA'");
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), c.error);
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'"), 0);
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja_eventos"), 0);
    }
  }
}

TEST_F(Caja, AperturaSnapshotYDiferenciaDeUnCentavo) {
  // 80.01 − 80.00 is one cent, even though its binary value is a hair above 0.01.
  int64_t previa = caja_cerrada(80.0);
  sesion_admin();
  auto r = ok("abrir_caja", {{"montoInicial", 80.01}, {"motivoDiferencia", nullptr}});
  EXPECT_EQ(r["monto_inicial"].get<double>(), 80.01);
  auto snap = json::parse(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'APERTURA'"));
  EXPECT_EQ(snap["caja_anterior_id"].get<int64_t>(), previa);
  EXPECT_EQ(snap["monto_esperado_apertura"].get<double>(), 80.0);
  EXPECT_NEAR(snap["diferencia_apertura"].get<double>(), 0.01, 1e-9);
}

TEST_F(Caja, AperturaTrasCierreYaJustificadoOConDepositosMayores) {
  struct Caso {
    double contado, diferencia;
    std::string motivo_prev;
    double deposito;
    double apertura;
    std::optional<std::string> motivo;
    std::optional<std::string> guardado;  // nullopt: refused
  };
  std::vector<Caso> casos = {
      // A closing whose difference was explained: a new difference passes and gets the fixed text.
      {100, -3.0, "faltó sencillo", 0, 120, std::nullopt, kContinuacion},
      {100, -3.0, "faltó sencillo", 0, 120, "  ", kContinuacion},
      {100, -3.0, "faltó sencillo", 0, 120, "ok", "ok"},
      // A difference without its reason is not "justified".
      {100, -3.0, "   ", 0, 120, std::nullopt, std::nullopt},
      // Deposits after closing larger than the count: the drawer should hold 0.
      {100, 0, "", 150, 0, std::nullopt, std::optional<std::string>()},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE(i);
    sql("DELETE FROM caja_eventos; DELETE FROM retiros_caja; DELETE FROM caja");
    int64_t previa = caja_cerrada(c.contado, c.diferencia, c.motivo_prev);
    if (c.deposito > 0) retiro_sql(previa, c.deposito, "2024-03-02 09:00:00");
    sesion_admin();
    auto r = invoke("abrir_caja", {{"montoInicial", c.apertura}, {"motivoDiferencia", c.motivo ? json(*c.motivo) : json(nullptr)}});
    if (i == 3) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().rfind("DESCUADRE_APERTURA:100.00:120.00:", 0), 0u) << r.error();
      continue;
    }
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(motivo_apertura(), c.guardado);
    // The event keeps what the user sent, not the fixed text.
    EXPECT_EQ(sql_int("SELECT motivo IS NULL FROM caja_eventos WHERE evento = 'APERTURA'"), c.motivo ? 0 : 1);
  }
}

TEST_F(Caja, CajaAbiertaConEfectivoRecalculado) {
  sesion_admin();
  EXPECT_TRUE(ok("obtener_caja_abierta").is_null());
  int64_t id = abrir(100);
  sql("UPDATE caja SET monto_esperado = 12345");
  auto r = ok("obtener_caja_abierta");
  EXPECT_EQ(r["id"].get<int64_t>(), id);
  EXPECT_EQ(r["monto_esperado"].get<double>(), 100.0);
  EXPECT_FALSE(r["fecha_apertura"].is_null());
  EXPECT_EQ(r["usuario_id"].get<int64_t>(), 1);
  // The till's open session is the till's: another user signed in at it sees
  // it too; nobody signed in sees nothing.
  cajero();
  EXPECT_EQ(ok("obtener_caja_abierta")["id"].get<int64_t>(), id);
  sin_sesion();
  EXPECT_EQ(invoke("obtener_caja_abierta").error().tipo, TipoError::SinSesion);
}

// ---------------------------------------------------------------- expected cash

// Every movement made through its command: a cash sale, a mixed one, a
// credit sale and a cash payment of it, an expense, money put in and taken out.
TEST_F(Caja, EfectivoEsperadoSumaCadaMovimiento) {
  abrir(100);
  int64_t pan = producto_nuevo("Pan");
  vender(pedido(json::array({linea(pan, 1, 20)}), "EFECTIVO", 20));
  vender(pedido_mixto(json::array({linea(pan, 1, 50)}), {{"efectivo", 30}, {"TRANSFER", 20}}));
  json fiado = pedido(json::array({linea(pan, 1, 40)}), "CREDITO");
  fiado["es_fiado"] = true;
  fiado["cliente_id"] = cliente_con_credito("PEDRO");
  int64_t v3 = vender_id(fiado);
  int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(v3));
  ok("registrar_pago_cuenta", {{"pago", {{"cuenta_id", cuenta}, {"monto", 10}, {"forma_pago", "EFECTIVO"}}}});
  ok("crear_gasto", {{"gasto", {{"descripcion", "agua"}, {"monto", 8.0}}}});
  ok("registrar_ingreso_caja", {{"monto", 5}, {"motivo", "cambio del banco"}});
  ok("registrar_retiro", {{"monto", 12}, {"motivo", "pago proveedor"}});
  EXPECT_DOUBLE_EQ(esperado(), 145.0);
}

// The expected cash reads the session's own sales through the drawer's
// index: a shop with years of cash sales would otherwise walk every one of
// them on each look at the drawer (a phone asks for it often), holding the
// database while the tills wait.
TEST_F(Caja, EfectivoEsperadoLeeSoloLasVentasDeLaSesion) {
  abrir(100);
  int64_t pan = producto_nuevo("Pan");
  vender(pedido(json::array({linea(pan, 1, 20)}), "EFECTIVO", 20));
  vender(pedido_mixto(json::array({linea(pan, 1, 50)}), {{"efectivo", 30}, {"TRANSFER", 20}}));
  auto sentencias = sentencias_de(*ctx_.db, [&] { EXPECT_DOUBLE_EQ(esperado(), 150.0); });
  size_t por_la_caja = 0;
  for (const auto& s : sentencias) {
    const bool ventas = s.find("FROM ventas") != std::string::npos || s.find("JOIN ventas") != std::string::npos;
    if (!ventas || s.find("caja_id = ") == std::string::npos) continue;
    auto plan = plan_de(*ctx_.db, s);
    // The session's sales by the drawer's index, or one by one from rows
    // that name them; never by the form of payment, never all of them.
    const bool por_indice = plan.find("idx_pos_ventas_caja") != std::string::npos;
    const bool por_id = plan.find("SEARCH v USING INTEGER PRIMARY KEY") != std::string::npos ||
                        plan.find("SEARCH ventas USING INTEGER PRIMARY KEY") != std::string::npos;
    if (por_indice) ++por_la_caja;
    EXPECT_TRUE(por_indice || por_id) << s << "\n" << plan;
    EXPECT_EQ(plan.find("idx_pos_ventas_forma_pago_fecha"), std::string::npos) << s << "\n" << plan;
    EXPECT_FALSE(recorre_entera(plan, "v") || recorre_entera(plan, "ventas")) << s << "\n" << plan;
  }
  // The cash sales and the cash part of mixed ones.
  EXPECT_GE(por_la_caja, 2u);
}

// Each row below is added to a session that holds 100.00; only money that
// really came in or went out moves the expected cash.
TEST_F(Caja, EfectivoEsperadoSoloCuentaDineroReal) {
  abrir(100);
  sql("UPDATE caja SET fecha_apertura = '2024-05-01 08:00:00'");
  int64_t caja = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
  // A credit sale of the month before, whose receivable is collected below.
  const int64_t base =
      venta_fiada(json::array({linea(producto_nuevo("Pan", 1), 1, 30)}), cliente_con_credito("Ana", "1710034065"));
  ajustar_venta(base, "fecha = '2024-04-01 00:00:00', created_at = '2024-04-01 00:00:00'");
  int64_t cuenta = cuenta_por_cobrar_de(base);
  const double inicial = esperado();
  ASSERT_EQ(inicial, 100);

  struct Caso {
    std::string nombre;
    std::function<void()> hacer;
    double cambio;
  };
  auto v = [&](std::string num, std::string forma, std::string cuando, std::string tipo_estado, std::string estado,
               int anulada, std::string tipo_doc = "NOTA_VENTA") {
    return [=, this] { venta_guardada(num, 10, forma, cuando, tipo_estado, estado, anulada, tipo_doc); };
  };
  std::vector<Caso> casos = {
      {"venta en efectivo", v("A", "EFECTIVO", "2024-05-01 09:00:00", "COMPLETADA", "COMPLETADA", 0), 10},
      {"venta en el mismo segundo de la apertura", v("B", "EFECTIVO", "2024-05-01 08:00:00", "COMPLETADA", "COMPLETADA", 0), 10},
      {"venta pendiente en efectivo", v("C", "EFECTIVO", "2024-05-01 09:00:00", "COMPLETADA", "PENDIENTE", 0), 10},
      {"venta convertida", v("D", "EFECTIVO", "2024-05-01 09:00:00", "CONVERTIDA", "COMPLETADA", 0), 10},
      {"venta un segundo antes de la apertura", v("E", "EFECTIVO", "2024-05-01 07:59:59", "COMPLETADA", "COMPLETADA", 0), 0},
      {"venta anulada", v("F", "EFECTIVO", "2024-05-01 09:00:00", "COMPLETADA", "COMPLETADA", 1), 0},
      {"venta en estado ANULADA", v("G", "EFECTIVO", "2024-05-01 09:00:00", "COMPLETADA", "ANULADA", 0), 0},
      {"nota de entrega", v("H", "EFECTIVO", "2024-05-01 09:00:00", "GUIA_REMISION", "PENDIENTE", 0), 0},
      {"borrador", v("I", "EFECTIVO", "2024-05-01 09:00:00", "BORRADOR", "PENDIENTE", 0), 0},
      {"cotizacion", v("J", "EFECTIVO", "2024-05-01 09:00:00", "COTIZACION", "PENDIENTE", 0), 0},
      {"cotizacion como tipo de documento", v("K", "EFECTIVO", "2024-05-01 09:00:00", "COMPLETADA", "COMPLETADA", 0, "COTIZACION"), 0},
      {"venta por transferencia", v("L", "TRANSFER", "2024-05-01 09:00:00", "COMPLETADA", "COMPLETADA", 0), 0},
      {"cobro en efectivo confirmado", [&] { cobrar(cuenta, 7); }, 7},
      // Cash is always confirmed by the commands; a waiting one only an older version left.
      {"cobro pendiente", [&] { pago_de_cuenta_sin_comprobar(cuenta, 7, "PENDIENTE"); }, 0},
      {"cobro por transferencia", [&] { cobrar(cuenta, 7, "TRANSFERENCIA"); }, 0},
      {"gasto de la caja", [&] { gasto_nuevo("x", 3); }, -3},
      // An expense made while no session was open.
      {"gasto sin caja", [&] { ajustar("gastos", gasto_nuevo("x", 3), "caja_id = NULL"); }, 0},
      {"deposito de cierre en transito",
       [&] { ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 4}, {"bancoId", cuenta_banco_nueva("B")}}); },
       -4},
      // Stored before movements had a type.
      {"retiro con tipo NULL", [&] { ajustar("retiros_caja", retirar(2, "d"), "tipo = NULL"); }, -2},
      {"ingreso manual", [&] { ingresar(6, "sencillo del banco"); }, 6},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    double antes = esperado();
    c.hacer();
    EXPECT_NEAR(esperado() - antes, c.cambio, 1e-9);
  }
}

TEST_F(Caja, PartesEnEfectivoDeVentasMixtasReales) {
  abrir(0);
  sql("UPDATE caja SET fecha_apertura = '2024-05-01 08:00:00'");
  struct Caso {
    std::string tipo_estado;
    int anulada;
    double cuenta;
  };
  std::vector<Caso> casos = {{"COMPLETADA", 0, 5}, {"BORRADOR", 0, 0}, {"GUIA_REMISION", 0, 0}, {"COMPLETADA", 1, 0}};
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo_estado + std::to_string(c.anulada));
    double antes = esperado();
    std::string num = "M" + std::to_string(++n);
    venta(num, 10, "MIXTO", "2024-05-01 09:00:00", c.tipo_estado, "COMPLETADA", c.anulada);
    int64_t id = sql_int("SELECT id FROM ventas WHERE numero = '" + num + "'");
    parte_de_pago_antigua(id, "EFECTIVO", 5);
    parte_de_pago_antigua(id, "TARJETA", 5);
    EXPECT_NEAR(esperado() - antes, c.cuenta, 1e-9);
  }
}

// Amounts stored with a fraction of a cent (rows of earlier versions) never
// reach the expected cash or the closing's difference: both are cents.
TEST_F(Caja, EsperadoYDiferenciaEnCentavos) {
  abrir(0);
  sql("UPDATE caja SET fecha_apertura = '2024-05-01 08:00:00'");
  venta("A", 10.125, "EFECTIVO", "2024-05-01 09:00:00");
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].dump(), "10.13");
  auto r = ok("cerrar_caja", {{"montoReal", 25.13}, {"motivoDescuadre", "sobrante sin explicar"}});
  EXPECT_EQ(r["caja"]["monto_esperado"].dump(), "10.13");
  EXPECT_EQ(r["caja"]["diferencia"].dump(), "15.0");
  EXPECT_EQ(r["total_efectivo"].dump(), "10.13");
  EXPECT_EQ(sql_text("SELECT monto_esperado || '|' || diferencia || '|' || monto_ventas FROM caja"), "10.13|15.0|10.13");
}

// ---------------------------------------------------------------- closing

TEST_F(Caja, CierreOrdenDeComprobaciones) {
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}}), "Debe iniciar sesión para cerrar la caja");
  // The permission is checked before the open session is looked for.
  cajero();
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}}), kSinPermiso);
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}, {"pinSupervisor", "   "}}), kSinPermiso);
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}, {"pinSupervisor", "9999"}}),
            "REQUIERE_PIN_SUPERVISOR:PIN de supervisor incorrecto.");
  // A correct PIN lets the check through; the open session is next.
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}, {"pinSupervisor", " 4321 "}}), "No hay caja abierta");
  // A retired administrator's PIN is no longer a supervisor PIN.
  sql("UPDATE usuarios SET activo = 0 WHERE nombre = 'SUPERVISOR'");
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}, {"pinSupervisor", "4321"}}),
            "REQUIERE_PIN_SUPERVISOR:PIN de supervisor incorrecto.");
  // Permission as the JSON value true only.
  for (std::string p : {"{\"cerrar_caja\":1}", "no es json", "[true]", "{\"cerrar_caja\":\"true\"}"}) {
    cajero(p);
    EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}}), kSinPermiso) << p;
  }
  cajero("{\"cerrar_caja\":true}");
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}}), "No hay caja abierta");
  sesion_admin();
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 0}}), "No hay caja abierta");
}

TEST_F(Caja, CierreConPinDeSupervisorParaCerrar) {
  abrir(50);
  cajero();
  auto r = ok("cerrar_caja", {{"montoReal", 50}, {"pinSupervisor", "4321"}});
  EXPECT_EQ(r["caja"]["estado"], "CERRADA");
  EXPECT_EQ(sql_text("SELECT usuario_cierre FROM caja"), "CAJERA ANA");
}

TEST_F(Caja, CierreDeCajeroSinCuadreExigido) {
  int64_t id = abrir(200);
  cajero("{\"cerrar_caja\":true}");
  auto r = ok("cerrar_caja", {{"montoReal", 150}, {"observacion", "turno tarde"}, {"desglose", "3x50"}});
  EXPECT_EQ(sql_text("SELECT motivo_descuadre FROM caja"), "Cierre de cajero (cuadre no exigido)");
  EXPECT_EQ(eventos("DESCUADRE_GRAVE"), 0);
  EXPECT_EQ(r.dump(),
            // The stored session as the closing left it (who opened it, its moments).
            fmt::format("{{\"caja\":{{\"id\":{},\"fecha_apertura\":\"{}\",\"fecha_cierre\":\"{}\",\"monto_inicial\":200.0,"
                        "\"monto_ventas\":0.0,\"monto_esperado\":200.0,\"monto_real\":150.0,\"diferencia\":-50.0,"
                        "\"estado\":\"CERRADA\",\"usuario\":\"ADMINISTRADOR\",\"usuario_id\":1,\"observacion\":\"turno tarde\"}},"
                        "\"total_ventas\":0.0,\"num_ventas\":0,\"total_efectivo\":0.0,\"total_gastos\":0.0,"
                        "\"total_cobros_efectivo\":0.0,\"total_cobros_banco\":0.0,\"total_retiros\":0.0,\"total_ingresos\":0.0}}",
                        id, sql_text("SELECT fecha_apertura FROM caja"), sql_text("SELECT fecha_cierre FROM caja")));
  EXPECT_EQ(sql_text("SELECT estado || '|' || monto_real || '|' || diferencia || '|' || desglose_cierre || '|' || "
                     "usuario_cierre || '|' || (cerrada_at IS NOT NULL) || '|' || (fecha_cierre IS NOT NULL) FROM caja"),
            "CERRADA|150.0|-50.0|3x50|CAJERA ANA|1|1");
  EXPECT_EQ(sql_text("SELECT valor_anterior FROM caja_eventos WHERE evento = 'CIERRE'"),
            "{\"estado\":\"ABIERTA\",\"monto_inicial\":200.0}");
  EXPECT_EQ(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'CIERRE'"),
            "{\"diferencia\":-50.0,\"estado\":\"CERRADA\",\"monto_esperado\":200.0,\"monto_real\":150.0,"
            "\"total_efectivo\":0.0,\"total_ventas\":0.0}");
  EXPECT_EQ(sql_text("SELECT motivo FROM caja_eventos WHERE evento = 'CIERRE'"), "Cierre de cajero (cuadre no exigido)");
  EXPECT_EQ(sql_text("SELECT usuario FROM caja_eventos WHERE evento = 'CIERRE'"), "CAJERA ANA");
}

// Expected 200.00, counted 150.00 (25 % short) with the cashier's difference
// enforced and a PIN required above the 2 % threshold.
TEST_F(Caja, CierreConUmbralYPinDeDescuadre) {
  abrir(200);
  configurar({{"caja_forzar_cuadre_cajero", "1"}, {"caja_requiere_pin_descuadre", "1"}});
  cajero("{\"cerrar_caja\":true}");
  const std::string pide_pin =
      "REQUIERE_PIN_DESCUADRE:4.00:50.00:Descuadre de $50.00 (25.0%) supera el umbral del 2.0%. Requiere autorización "
      "con PIN de supervisor.";
  struct Caso {
    std::optional<std::string> motivo;
    std::optional<std::string> pin;
    std::string error;
  };
  std::vector<Caso> casos = {
      {std::nullopt, std::nullopt,
       "DESCUADRE_CIERRE:200.00:150.00:Hay un descuadre de -$50.00 (esperado $200.00, contado $150.00). Debe explicar "
       "el motivo (mínimo 5 caracteres)."},
      {" abcd ", "4321",
       "DESCUADRE_CIERRE:200.00:150.00:Hay un descuadre de -$50.00 (esperado $200.00, contado $150.00). Debe explicar "
       "el motivo (mínimo 5 caracteres)."},
      {"faltante de caja", std::nullopt, pide_pin},
      {"faltante de caja", "  ", pide_pin},
      {"faltante de caja", "9999", "REQUIERE_PIN_DESCUADRE:PIN de supervisor incorrecto para autorizar descuadre."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.motivo.value_or("<null>") + " / " + c.pin.value_or("<null>"));
    json args = {{"montoReal", 150}};
    if (c.motivo) args["motivoDescuadre"] = *c.motivo;
    if (c.pin) args["pinSupervisor"] = *c.pin;
    EXPECT_EQ(err("cerrar_caja", args), c.error);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja WHERE estado = 'ABIERTA'"), 1);
    EXPECT_EQ(eventos("DESCUADRE_GRAVE") + eventos("CIERRE"), 0);
  }
  ok("cerrar_caja", {{"montoReal", 150}, {"motivoDescuadre", "faltante de caja"}, {"pinSupervisor", "4321"}});
  EXPECT_EQ(sql_text("SELECT metadatos FROM caja_eventos WHERE evento = 'DESCUADRE_GRAVE'"),
            "{\"diferencia\":-50.0,\"pct_real\":25.0,\"pin_validado\":true,\"umbral_monto\":4.0,\"umbral_pct\":2.0}");
  EXPECT_EQ(sql_text("SELECT motivo FROM caja_eventos WHERE evento = 'DESCUADRE_GRAVE'"), "faltante de caja");
  EXPECT_EQ(sql_text("SELECT motivo_descuadre FROM caja"), "faltante de caja");
  // The serious difference is logged before the closing.
  EXPECT_EQ(sql_text("SELECT group_concat(evento, ',') FROM (SELECT evento FROM caja_eventos ORDER BY id)"),
            "APERTURA,DESCUADRE_GRAVE,CIERRE");
}

// Who needs what for a serious difference (expected 200.00, counted 150.00).
TEST_F(Caja, CierreDescuadreGraveSegunRolYAjustes) {
  struct Caso {
    std::string nombre;
    std::string rol, permisos;
    std::string forzar, requiere_pin;
    bool cierra;
    int graves;
    std::string pin_validado;
  };
  std::vector<Caso> casos = {
      {"admin sin PIN", "ADMIN", "{}", "0", "1", true, 1, "false"},
      {"aprobador sin PIN", "CAJERO", "{\"cerrar_caja\":true,\"aprobar_descuadre\":true}", "1", "1", true, 1, "false"},
      {"cajero sin PIN exigido", "CAJERO", "{\"cerrar_caja\":true}", "1", "0", true, 1, "false"},
      {"cajero con PIN exigido", "CAJERO", "{\"cerrar_caja\":true}", "1", "1", false, 0, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM caja_eventos; DELETE FROM caja");
    abrir(200);
    configurar({{"caja_forzar_cuadre_cajero", c.forzar}, {"caja_requiere_pin_descuadre", c.requiere_pin}});
    sesion_como(c.rol == "ADMIN" ? 1 : 7, c.rol == "ADMIN" ? "ADMINISTRADOR" : "CAJERA ANA", c.rol, c.permisos);
    auto r = invoke("cerrar_caja", {{"montoReal", 150}, {"motivoDescuadre", "faltante de caja"}});
    EXPECT_EQ(r.has_value(), c.cierra) << (r ? "" : r.error().texto());
    EXPECT_EQ(eventos("DESCUADRE_GRAVE"), c.graves);
    if (c.graves) {
      EXPECT_EQ(json::parse(sql_text("SELECT metadatos FROM caja_eventos WHERE evento = 'DESCUADRE_GRAVE'"))["pin_validado"]
                    .dump(),
                c.pin_validado);
    }
  }
}

TEST_F(Caja, CierreUmbralesYMargenDeUnCentavo) {
  struct Caso {
    std::string nombre;
    double inicial, contado;
    std::optional<std::string> umbral;  // nullopt: setting deleted
    std::optional<std::string> motivo;
    bool cierra;
    int graves;
    double umbral_monto;
  };
  std::vector<Caso> casos = {
      {"un centavo sin motivo", 10, 10.01, "2", std::nullopt, true, 0, 0},
      {"un centavo menos sin motivo", 10, 9.99, "2", std::nullopt, true, 0, 0},
      {"dos centavos sin motivo", 10, 10.02, "2", std::nullopt, false, 0, 0},
      {"bajo el umbral", 10, 10.15, "2", "sobrante", true, 0, 0},
      {"esperado cero", 0, 0.5, "2", "sobrante", true, 1, 0.02},
      {"umbral no numerico", 100, 103, "abc", "sobrante", true, 1, 2.0},
      {"umbral borrado", 100, 103, std::nullopt, "sobrante", true, 1, 2.0},
      {"umbral de diez por ciento", 100, 103, "10", "sobrante", true, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM caja_eventos; DELETE FROM caja");
    if (c.umbral)
      ajuste_sin_comprobar("caja_descuadre_umbral_pct", *c.umbral);  // "abc" too
    else
      sql("DELETE FROM config WHERE key = 'caja_descuadre_umbral_pct'");
    abrir(c.inicial);
    json args = {{"montoReal", c.contado}};
    if (c.motivo) args["motivoDescuadre"] = *c.motivo;
    auto r = invoke("cerrar_caja", args);
    ASSERT_EQ(r.has_value(), c.cierra) << (r ? r->dump() : r.error().texto());
    if (!c.cierra) {
      EXPECT_EQ(r.error().rfind("DESCUADRE_CIERRE:10.00:10.02:Hay un descuadre de $0.02 ", 0), 0u) << r.error();
      continue;
    }
    EXPECT_EQ(eventos("DESCUADRE_GRAVE"), c.graves);
    if (c.graves) {
      auto m = json::parse(sql_text("SELECT metadatos FROM caja_eventos WHERE evento = 'DESCUADRE_GRAVE'"));
      EXPECT_NEAR(m["umbral_monto"].get<double>(), c.umbral_monto, 1e-9);
      if (c.inicial == 0) {
        EXPECT_EQ(m["pct_real"].get<double>(), 0.0);
      }
    }
    if (!c.motivo) {
      EXPECT_EQ(sql_int("SELECT motivo_descuadre IS NULL FROM caja"), 1);
    }
  }
}

TEST_F(Caja, CierreConFigurasDeLaSesion) {
  abrir(100);
  sql("UPDATE caja SET fecha_apertura = '2024-05-01 08:00:00'");
  int64_t caja = sql_int("SELECT id FROM caja");
  venta("V1", 30, "EFECTIVO", "2024-05-01 09:00:00");
  venta("V2", 25, "TARJETA", "2024-05-01 09:00:00");
  venta("V3", 99, "EFECTIVO", "2024-05-01 09:00:00", "COTIZACION", "PENDIENTE");
  venta("V4", 99, "EFECTIVO", "2024-05-01 09:00:00", "COMPLETADA", "COMPLETADA", 1);
  // A credit sale of the month before, collected in this session in cash and by transfer.
  const int64_t fiada =
      venta_fiada(json::array({linea(producto_nuevo("Pan", 1), 1, 15)}), cliente_con_credito("Ana", "1710034065"));
  // Left without a drawer, as an older version left its sales.
  ajustar_venta(fiada, "fecha = '2024-04-01 10:00:00', created_at = '2024-04-01 10:00:00', caja_id = NULL");
  const int64_t cuenta = cuenta_por_cobrar_de(fiada);
  cobrar(cuenta, 4);
  cobrar(cuenta, 6, "TRANSFERENCIA");
  gasto_nuevo("luz", 7);
  (void)caja;
  ok("registrar_retiro", {{"monto", 20}, {"motivo", "banco"}});
  ok("registrar_ingreso_caja", {{"monto", 3}, {"motivo", "sencillo"}});
  // 100 + 30 + 4 + 3 − 7 − 20 = 110
  auto r = ok("cerrar_caja", {{"montoReal", 110}});
  EXPECT_DOUBLE_EQ(r["caja"]["monto_esperado"].get<double>(), 110.0);
  EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), 55.0);
  EXPECT_EQ(r["num_ventas"].get<int64_t>(), 2);
  EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), 30.0);
  EXPECT_DOUBLE_EQ(r["total_gastos"].get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(r["total_cobros_efectivo"].get<double>(), 4.0);
  EXPECT_DOUBLE_EQ(r["total_cobros_banco"].get<double>(), 6.0);
  EXPECT_DOUBLE_EQ(r["total_retiros"].get<double>(), 20.0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_ventas FROM caja"), 55.0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_esperado FROM caja"), 110.0);
  EXPECT_EQ(sql_int("SELECT motivo_descuadre IS NULL FROM caja"), 1);
}

TEST_F(Caja, CierreQueFallaNoDejaDescuadreRegistrado) {
  abrir(200);
  sql("CREATE TRIGGER bloquear_cierre BEFORE UPDATE ON caja BEGIN SELECT RAISE(ABORT, 'cierre bloqueado'); END");
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 150}, {"motivoDescuadre", "faltante de caja"}}), "cierre bloqueado");
  EXPECT_EQ(eventos("DESCUADRE_GRAVE"), 0);
  EXPECT_EQ(eventos("CIERRE"), 0);
  EXPECT_EQ(sql_text("SELECT estado FROM caja"), "ABIERTA");
  // The database stays usable after the failure.
  sql("DROP TRIGGER bloquear_cierre");
  ok("cerrar_caja", {{"montoReal", 150}, {"motivoDescuadre", "faltante de caja"}});
  EXPECT_EQ(eventos("DESCUADRE_GRAVE"), 1);
}

TEST_F(Caja, CierreAceptaMontoNegativo) {
  abrir(0);
  auto r = ok("cerrar_caja", {{"montoReal", -5}, {"motivoDescuadre", "error de conteo"}});
  EXPECT_EQ(r["caja"]["monto_real"].get<double>(), -5.0);
  EXPECT_EQ(sql_num("SELECT monto_real FROM caja"), -5.0);
}

// ---------------------------------------------------------------- withdrawals and income

TEST_F(Caja, RetiroValidacionesEnOrden) {
  EXPECT_EQ(err("registrar_retiro", {{"monto", 0}, {"motivo", ""}}), "Debe iniciar sesión para registrar un retiro");
  sesion_admin();
  EXPECT_EQ(err("registrar_retiro", {{"monto", 0}, {"motivo", ""}}), "El monto del retiro debe ser mayor a 0");
  EXPECT_EQ(err("registrar_retiro", {{"monto", -3}, {"motivo", ""}}), "El monto del retiro debe ser mayor a 0");
  EXPECT_EQ(err("registrar_retiro", {{"monto", 3}, {"motivo", ""}}), "No hay caja abierta para registrar el retiro");
}

TEST_F(Caja, RetiroNoSuperaElEfectivo) {
  abrir(10);
  EXPECT_EQ(err("registrar_retiro", {{"monto", 10.02}, {"motivo", "x"}}),
            "Solo hay $10.00 disponibles en caja, no se puede retirar $10.02. Si necesita registrar un faltante, hágalo "
            "al cerrar la caja con motivo del descuadre.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja"), 0);
  ok("registrar_retiro", {{"monto", 10.01}, {"motivo", "x"}});
  EXPECT_EQ(err("registrar_retiro", {{"monto", 0.01}, {"motivo", "x"}}),
            "Solo hay -$0.01 disponibles en caja, no se puede retirar $0.01. Si necesita registrar un faltante, hágalo "
            "al cerrar la caja con motivo del descuadre.");
}

TEST_F(Caja, RetiroEstadoSegunBancoYRol) {
  abrir(1000);
  int64_t banco = cuenta_banco_nueva("Banco Pichincha");
  struct Caso {
    bool admin;
    bool con_banco;
    std::optional<std::string> referencia;
    std::string estado;
    std::string permisos = "{}";
  };
  // A cashier who may not register deposits takes cash to no account: the
  // withdrawal to a bank is refused and nothing moves.
  cajero();
  EXPECT_EQ(err("registrar_retiro", {{"monto", 10}, {"motivo", ""}, {"bancoId", banco}}),
            "No tiene permiso para registrar depósitos.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja"), 0);
  std::vector<Caso> casos = {{false, false, std::nullopt, "SIN_DEPOSITO"},
                             {false, false, "REF-1", "SIN_DEPOSITO"},
                             {true, false, "REF-1", "SIN_DEPOSITO"},
                             {false, true, std::nullopt, "EN_TRANSITO", R"({"confirmar_depositos":true})"},
                             {true, true, std::nullopt, "DEPOSITADO"}};
  double guardado = 1000;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estado);
    if (c.admin) {
      sesion_admin();
    } else {
      cajero(c.permisos);
    }
    json args = {{"monto", 10}, {"motivo", ""}};
    if (c.con_banco) args["bancoId"] = banco;
    if (c.referencia) args["referencia"] = *c.referencia;
    auto r = ok("registrar_retiro", args);
    EXPECT_EQ(r["estado"], c.estado);
    std::vector<std::string> claves;
    for (auto it = r.begin(); it != r.end(); ++it) claves.push_back(it.key());
    EXPECT_EQ(claves, (std::vector<std::string>{"estado", "fecha", "id", "monto", "motivo", "usuario"}));
    EXPECT_EQ(r["motivo"], "");
    EXPECT_FALSE(r["fecha"].get<std::string>().empty());
    guardado -= 10;
    EXPECT_DOUBLE_EQ(esperado(), guardado);
  }
  int64_t caja = sql_int("SELECT id FROM caja");
  auto lista = ok("listar_retiros_caja", {{"cajaId", caja}});
  ASSERT_EQ(lista.size(), casos.size());
  int con_nombre = 0;
  for (const auto& m : lista) con_nombre += m["banco_nombre"] == "Banco Pichincha" ? 1 : 0;
  EXPECT_EQ(con_nombre, 2);
  std::vector<std::string> claves;
  for (auto it = lista[0].begin(); it != lista[0].end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"acciones", "banco_id", "banco_nombre", "caja_id", "comprobante_imagen",
                                               "estado", "fecha", "id", "monto", "motivo", "referencia",
                                               "tiene_comprobante", "tipo", "usuario", "usuario_id"}));
  EXPECT_EQ(lista[0]["tipo"], "RETIRO");
  EXPECT_TRUE(ok("listar_retiros_caja", {{"cajaId", 9999}}).empty());
}

// The bank ledger marks what has not reached the account yet: a cash
// deposit still in transit and a customer's transfer waiting to be confirmed
// (the screen sums both apart from "Ingresos"); a confirmed deposit is money in.
TEST_F(Caja, ElLibroDelBancoMarcaLoQueAunNoLlega) {
  abrir(1000);
  const int64_t banco = cuenta_banco_nueva("Banco Pichincha");
  cajero(R"({"confirmar_depositos":true})");
  ok("registrar_retiro", {{"monto", 30}, {"motivo", "deposito"}, {"bancoId", banco}});
  sesion_admin();
  ok("registrar_retiro", {{"monto", 20}, {"motivo", "deposito"}, {"bancoId", banco}});
  const int64_t venta = venta_fiada(json::array({linea(producto_nuevo("Cable", 12), 1, 12)}), cliente_con_credito("Ana"));
  sql("INSERT INTO pagos_cuenta (cuenta_id, monto, forma_pago, banco_id, estado) VALUES (" +
      std::to_string(cuenta_por_cobrar_de(venta)) + ", 12, 'TRANSFERENCIA', " + std::to_string(banco) +
      ", 'PENDIENTE')");
  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  std::multiset<std::string> filas;
  for (const auto& m : ok("listar_movimientos_bancarios", {{"fechaDesde", hoy}, {"fechaHasta", hoy}}))
    filas.insert(fmt::format("{}|{}|{}", m["tipo"].get<std::string>(), m["monto"].get<double>(),
                             m["pago_estado"].get<std::string>()));
  EXPECT_EQ(filas, (std::multiset<std::string>{"COBRO_CREDITO|12|REGISTRADO", "RETIRO_CAJA|20|NO_APLICA",
                                               "RETIRO_CAJA|30|EN_TRANSITO"}));
}

// A till reads its own drawer's summary from the server, and no other.
TEST_F(Caja, UnaTerminalLeeElResumenDeSuPropiaCaja) {
  const int64_t ventana = abrir(10);
  Context till = contexto_de_terminal();
  auto abierta = reg_.invoke(till, "abrir_caja", {{"montoInicial", 5}});
  ASSERT_TRUE(abierta.has_value()) << abierta.error();
  const int64_t propia = (*abierta)["id"].get<int64_t>();
  auto suya = reg_.invoke(till, "obtener_resumen_caja", {{"cajaId", propia}});
  ASSERT_TRUE(suya.has_value()) << suya.error();
  EXPECT_EQ((*suya)["caja"]["id"], propia);
  auto ajena = reg_.invoke(till, "obtener_resumen_caja", {{"cajaId", ventana}});
  ASSERT_FALSE(ajena.has_value());
  EXPECT_EQ(ajena.error(), "Caja no encontrada");
  EXPECT_EQ(ok("obtener_resumen_caja", {{"cajaId", ventana}})["caja"]["id"], ventana);
}

TEST_F(Caja, ListaDeMovimientosMasRecientePrimeroYTipoPorDefecto) {
  int64_t caja = abrir(100);
  // One stored before movements had a type.
  ajustar("retiros_caja", retirar(1, "viejo"), "fecha = '2024-01-01 10:00:00', tipo = NULL");
  ajustar("retiros_caja", ingresar(2, "nuevo"), "fecha = '2024-01-02 10:00:00'");
  auto lista = ok("listar_retiros_caja", {{"cajaId", caja}});
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["motivo"], "nuevo");
  EXPECT_EQ(lista[1]["tipo"], "RETIRO");
  EXPECT_TRUE(lista[1]["banco_nombre"].is_null());
}

TEST_F(Caja, IngresoManualSoloAdministradorYConMotivo) {
  EXPECT_EQ(err("registrar_ingreso_caja", {{"monto", 5}, {"motivo", "motivo largo"}}), "Debe iniciar sesión");
  cajero("{\"cerrar_caja\":true}");
  // The role is checked before the amount and the reason.
  EXPECT_EQ(err("registrar_ingreso_caja", {{"monto", 0}, {"motivo", ""}}),
            "Solo administradores pueden registrar ingresos manuales a caja");
  sesion_admin();
  EXPECT_EQ(err("registrar_ingreso_caja", {{"monto", 0}, {"motivo", "motivo largo"}}),
            "El monto del ingreso debe ser mayor a 0");
  const std::string corto = "Debe explicar el motivo del ingreso (mínimo 5 caracteres)";
  for (std::string m : {"  abc  ", "ñáéí", "\u00a0abcd\u2003", ""})
    EXPECT_EQ(err("registrar_ingreso_caja", {{"monto", 5}, {"motivo", m}}), corto) << m;
  EXPECT_EQ(err("registrar_ingreso_caja", {{"monto", 5}, {"motivo", "abcde"}}),
            "No hay caja abierta para registrar el ingreso");

  abrir(10);
  auto r = ok("registrar_ingreso_caja", {{"monto", 5}, {"motivo", "  abcde \n"}});
  std::vector<std::string> claves;
  for (auto it = r.begin(); it != r.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"fecha", "id", "monto", "motivo", "tipo", "usuario"}));
  EXPECT_EQ(r["motivo"], "abcde");
  EXPECT_EQ(r["tipo"], "INGRESO");
  EXPECT_EQ(sql_text("SELECT motivo || '|' || estado || '|' || tipo FROM retiros_caja"), "abcde|CONFIRMADO|INGRESO");
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 15.0);
  EXPECT_DOUBLE_EQ(esperado(), 15.0);
  ok("registrar_ingreso_caja", {{"monto", 500}, {"motivo", "ñandú"}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM caja_eventos"), 1);  // only the opening: income writes no event
}

// ---------------------------------------------------------------- deposits

// A deposit voucher picture as a screen sends it: a PNG named `nombre` in its
// bytes, so that two vouchers differ.
std::string foto(const std::string& nombre) {
  return "data:image/png;base64," + codificar_base64(std::string("\x89PNG\r\n\x1a\n", 8) + nombre);
}

TEST_F(Caja, DepositoDeCierre) {
  const std::string con_permiso = R"({"confirmar_depositos":true})";
  EXPECT_EQ(err("registrar_deposito_cierre", {{"cajaId", 1}, {"monto", 5}, {"bancoId", 1}}), "Debe iniciar sesión");
  cajero(con_permiso);
  EXPECT_EQ(err("registrar_deposito_cierre", {{"cajaId", 999}, {"monto", 0}, {"bancoId", 1}}),
            "El monto del depósito debe ser mayor a 0");
  EXPECT_EQ(err("registrar_deposito_cierre", {{"cajaId", 999}, {"monto", 5}, {"bancoId", 1}}), "Caja no encontrada");

  int64_t caja = abrir(200);
  cajero(con_permiso);
  struct Caso {
    std::optional<std::string> referencia, imagen;
    std::string estado;
  };
  std::vector<Caso> casos = {{std::nullopt, std::nullopt, "EN_TRANSITO"},
                             {"DEP-1", std::nullopt, "EN_TRANSITO"},
                             {std::nullopt, foto("AAA"), "EN_TRANSITO"},
                             {"DEP-2", foto("BBB"), "DEPOSITADO"},
                             {"", "", "DEPOSITADO"}};
  for (const auto& c : casos) {
    json args = {{"cajaId", caja}, {"monto", 30}, {"bancoId", 4}};
    if (c.referencia) args["referencia"] = *c.referencia;
    if (c.imagen) args["comprobanteImagen"] = *c.imagen;
    auto r = ok("registrar_deposito_cierre", args);
    EXPECT_EQ(r.dump(), fmt::format("{{\"estado\":\"{}\",\"id\":{}}}", c.estado, r["id"].get<int64_t>()));
  }
  // The drawer and the history show the one figure, which counts the deposits.
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 200.0 - 150.0);
  EXPECT_DOUBLE_EQ(esperado(), 200.0 - 150.0);
  EXPECT_EQ(sql_text("SELECT DISTINCT motivo FROM retiros_caja"),
            fmt::format("Depósito a banco (cierre caja #{})", caja));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja WHERE tipo = 'RETIRO'"), 5);
  EXPECT_EQ(eventos("DEPOSITO"), 5);
  EXPECT_EQ(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'DEPOSITO' ORDER BY id LIMIT 1"),
            "{\"banco_id\":4,\"estado\":\"EN_TRANSITO\",\"monto\":30.0,\"referencia\":null}");
  EXPECT_EQ(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'DEPOSITO' ORDER BY id LIMIT 1 OFFSET 1"),
            "{\"banco_id\":4,\"estado\":\"EN_TRANSITO\",\"monto\":30.0,\"referencia\":\"DEP-1\"}");
  EXPECT_EQ(sql_text("SELECT motivo || '|' || usuario FROM caja_eventos WHERE evento = 'DEPOSITO' LIMIT 1"),
            fmt::format("Depósito a banco (cierre caja #{})|CAJERA ANA", caja));
  auto transito = ok("listar_depositos_en_transito");
  EXPECT_EQ(transito.size(), 3u);
  std::vector<std::string> claves;
  for (auto it = transito[0].begin(); it != transito[0].end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"banco_id", "banco_nombre", "caja_id", "comprobante_imagen", "fecha",
                                               "id", "monto", "motivo", "referencia", "tiene_comprobante", "tipo",
                                               "usuario", "usuario_id"}));
}

TEST_F(Caja, DepositosEnTransitoDeTodasLasSesionesRecientesPrimero) {
  sesion_admin();
  EXPECT_EQ(ok("listar_depositos_en_transito"), json::array());
  int64_t a = caja_cerrada(10);
  int64_t b = caja_cerrada(20);
  movimiento_guardado(a, 1, "2024-01-01 10:00:00", "'RETIRO'", "'EN_TRANSITO'", "a");
  movimiento_guardado(b, 2, "2024-02-01 10:00:00", "'RETIRO'", "'EN_TRANSITO'", "b");
  movimiento_guardado(b, 3, "2024-03-01 10:00:00", "'RETIRO'", "'DEPOSITADO'", "c");
  auto l = ok("listar_depositos_en_transito");
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["motivo"], "b");
  EXPECT_EQ(l[1]["motivo"], "a");
}

TEST_F(Caja, ConfirmarDepositoPermisosYUnaSolaVez) {
  int64_t caja = abrir(100);
  auto nuevo = [&](std::optional<std::string> imagen) {
    cajero(R"({"confirmar_depositos":true})");
    json args = {{"cajaId", caja}, {"monto", 10}, {"bancoId", 4}};
    if (imagen) args["comprobanteImagen"] = *imagen;
    return ok("registrar_deposito_cierre", args)["id"].get<int64_t>();
  };
  int64_t d1 = nuevo(foto("ORIGINAL"));
  sin_sesion();
  EXPECT_EQ(err("confirmar_deposito", {{"retiroId", d1}, {"referencia", "R"}}),
            "Debe iniciar sesión para confirmar depósitos");
  for (std::string p : {"{\"confirmar_depositos\":1}", "{}", "no json", "{\"confirmar_depositos\":\"true\"}"}) {
    cajero(p);
    EXPECT_EQ(err("confirmar_deposito", {{"retiroId", d1}, {"referencia", "R"}}),
              "No tiene permiso para confirmar depósitos.")
        << p;
  }
  EXPECT_EQ(sql_text(fmt::format("SELECT estado FROM retiros_caja WHERE id = {}", d1)), "EN_TRANSITO");

  // Without a new picture the stored voucher stays.
  cajero("{\"confirmar_depositos\":true}");
  EXPECT_TRUE(ok("confirmar_deposito", {{"retiroId", d1}, {"referencia", "BANCO-77"}}).is_null());
  EXPECT_EQ(sql_text(fmt::format("SELECT estado || '|' || referencia || '|' || comprobante_imagen FROM retiros_caja "
                                 "WHERE id = {}",
                                 d1)),
            "DEPOSITADO|BANCO-77|" + foto("ORIGINAL"));
  EXPECT_EQ(err("confirmar_deposito", {{"retiroId", d1}, {"referencia", "otra"}}),
            "No se encontró el retiro en tránsito");
  EXPECT_EQ(sql_text(fmt::format("SELECT referencia FROM retiros_caja WHERE id = {}", d1)), "BANCO-77");

  // A new picture replaces the old one.
  int64_t d2 = nuevo(foto("A"));
  sesion_admin();
  ok("confirmar_deposito", {{"retiroId", d2}, {"referencia", "X"}, {"comprobanteImagen", foto("B")}});
  EXPECT_EQ(sql_text(fmt::format("SELECT comprobante_imagen FROM retiros_caja WHERE id = {}", d2)), foto("B"));

  // Rows that are not in transit, and unknown ids, are refused the same way.
  auto sin_deposito = ok("registrar_retiro", {{"monto", 1}, {"motivo", "x"}})["id"];
  auto ingreso = ok("registrar_ingreso_caja", {{"monto", 1}, {"motivo", "sencillo"}})["id"];
  for (const auto& id : {sin_deposito, ingreso, json(987654)})
    EXPECT_EQ(err("confirmar_deposito", {{"retiroId", id}, {"referencia", "R"}}), "No se encontró el retiro en tránsito");
  EXPECT_EQ(eventos("DEPOSITO"), 2);  // confirmations write no event
}

// What each deposit state allows, as a session's movement list gives it with
// each row, and that the confirmation accepts exactly that: for a holder of
// the deposit permission and an administrator, only a deposit in transit is
// confirmed; for a cashier without the permission, nothing is, and the list
// offers nothing. A button the list offers never leads to a refusal, and none
// is missing.
TEST_F(Caja, LaListaDeMovimientosOfreceLaConfirmacionQueElComandoAcepta) {
  const int64_t caja = caja_cerrada(100);
  struct Quien {
    std::string nombre;
    std::function<void()> entrar;
    std::string negativa;  // its refusal whatever the state; "" when the state decides
  };
  const std::vector<Quien> quienes = {
      {"con permiso", [&] { cajero(R"({"confirmar_depositos":true})"); }, ""},
      {"administrador", [&] { sesion_admin(); }, ""},
      {"sin permiso", [&] { cajero(); }, "No tiene permiso para confirmar depósitos."},
  };
  struct Estado {
    std::string tipo, estado;
    bool confirma;
  };
  const std::vector<Estado> estados = {
      {"RETIRO", "EN_TRANSITO", true},
      {"RETIRO", "SIN_DEPOSITO", false},
      {"RETIRO", "DEPOSITADO", false},
      {"INGRESO", "CONFIRMADO", false},
      {"RETIRO", "ANULADO", false},  // a state this build does not know
  };
  for (const auto& q : quienes)
    for (const auto& e : estados) {
      SCOPED_TRACE(q.nombre + " " + e.tipo + " " + e.estado);
      sql("DELETE FROM retiros_caja");
      const int64_t id =
          movimiento_guardado(caja, 10, "2024-03-01 19:00:00", "'" + e.tipo + "'", "'" + e.estado + "'", "m");
      q.entrar();
      const auto lista = ok("listar_retiros_caja", {{"cajaId", caja}});
      ASSERT_EQ(lista.size(), 1u);
      const bool acepta = q.negativa.empty() && e.confirma;
      EXPECT_EQ(lista[0]["acciones"], (json{{"confirmar", acepta}}));
      auto r = invoke("confirmar_deposito", {{"retiroId", id}, {"referencia", "DEP-9"}});
      EXPECT_EQ(r.has_value(), acepta);
      const std::string guardado = sql_text(fmt::format("SELECT estado FROM retiros_caja WHERE id = {}", id));
      if (r) EXPECT_EQ(guardado, "DEPOSITADO");
      else {
        EXPECT_EQ(r.error().texto(), q.negativa.empty() ? "No se encontró el retiro en tránsito" : q.negativa);
        EXPECT_EQ(guardado, e.estado);
      }
    }
}

// ---------------------------------------------------------------- history and audit

TEST_F(Caja, ListarSesionesConFiltros) {
  sesion_admin();
  // Sessions of several days and people; some closed before cerrada_at
  // existed (only fecha_cierre) or without a difference.
  const std::string columnas =
      "fecha_apertura, cerrada_at, fecha_cierre, monto_inicial, monto_real, diferencia, estado, usuario, usuario_cierre";
  sesion_guardada(columnas, "'2024-03-01 08:00:00', '2024-03-01 18:00:00', NULL, 0, 10, 0.01, 'CERRADA', 'Ana', NULL");
  sesion_guardada(columnas, "'2024-03-02 08:00:00', NULL, '2024-03-02 18:00:00', 0, 10, -0.02, 'CERRADA', 'Mariana', 'Luis'");
  sesion_guardada(columnas, "'2024-03-03 08:00:00', NULL, '2024-03-04 01:00:00', 0, 10, NULL, 'CERRADA', 'Pedro', NULL");
  sesion_guardada(columnas, "'2024-03-04 08:00:00', NULL, NULL, 0, NULL, NULL, 'ABIERTA', 'ANA', NULL");
  auto ids = [&](const json& args) {
    std::vector<int64_t> v;
    for (const auto& s : ok("listar_sesiones_caja", args)) v.push_back(s["id"].get<int64_t>());
    return v;
  };
  EXPECT_EQ(ids(json::object()), (std::vector<int64_t>{4, 3, 2, 1}));
  EXPECT_EQ(ids({{"usuario", "ana"}}), (std::vector<int64_t>{4, 2, 1}));
  EXPECT_EQ(ids({{"usuario", ""}}), (std::vector<int64_t>{4, 3, 2, 1}));
  EXPECT_EQ(ids({{"usuario", "luis"}}), (std::vector<int64_t>{2}));
  EXPECT_EQ(ids({{"soloDescuadradas", true}}), (std::vector<int64_t>{2}));
  EXPECT_EQ(ids({{"soloDescuadradas", nullptr}}), (std::vector<int64_t>{4, 3, 2, 1}));
  EXPECT_EQ(ids({{"fechaDesde", "2024-03-02"}, {"fechaHasta", "2024-03-03"}}), (std::vector<int64_t>{3, 2}));
  EXPECT_EQ(ids({{"fechaDesde", "2024-03-03"}, {"fechaHasta", "2024-03-02"}}), std::vector<int64_t>{});
  EXPECT_EQ(ids({{"fechaDesde", ""}}), std::vector<int64_t>{});
  EXPECT_EQ(ids({{"fechaDesde", "no es fecha"}}), std::vector<int64_t>{});
  // A user text is a pattern, never SQL.
  EXPECT_EQ(ids({{"usuario", "' OR 1=1 --"}}), std::vector<int64_t>{});

  auto l = ok("listar_sesiones_caja", json::object());
  EXPECT_TRUE(l[0]["usuario_cierre"].is_null());  // an open session has no closer yet
  EXPECT_EQ(l[2]["usuario_apertura"], "Mariana");
  EXPECT_EQ(l[2]["usuario_cierre"], "Luis");
  EXPECT_EQ(l[3]["fecha_cierre"], "2024-03-01 18:00:00");
  EXPECT_EQ(l[2]["fecha_cierre"], "2024-03-02 18:00:00");
  std::vector<std::string> claves;
  for (auto it = l[0].begin(); it != l[0].end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"id", "fecha_apertura", "fecha_cierre", "monto_inicial", "monto_ventas",
                                               "monto_esperado", "monto_real", "diferencia", "estado",
                                               "usuario_apertura", "usuario_id", "usuario_cierre", "observacion",
                                               "motivo_descuadre", "motivo_diferencia_apertura", "caja_anterior_id",
                                               "acciones"}));

  // More than 200 sessions: the newest 200.
  for (int i = 0; i < 210; ++i) sesion_guardada("fecha_apertura, estado, usuario", "'2024-04-01 08:00:00', 'CERRADA', 'X'");
  auto todas = ids(json::object());
  EXPECT_EQ(todas.size(), 200u);
  EXPECT_EQ(todas.front(), 214);
}

TEST_F(Caja, HistorialDeDescuadresPorUsuario) {
  sesion_admin();
  auto vacio = ok("historial_descuadres_caja");
  EXPECT_EQ(vacio.dump(),
            "{\"cierres\":[],\"total_descuadrados\":0,\"total_faltantes\":0.0,\"total_sobrantes\":0.0,\"neto\":0.0,"
            "\"por_usuario\":[]}");
  // Closings of several days and people (one of nobody, as older versions left some).
  const std::string columnas = "fecha_apertura, cerrada_at, monto_real, diferencia, estado, usuario, usuario_cierre";
  for (const char* fila : {"'2024-03-01 08:00:00', '2024-03-01 18:00:00', 10, 5.00, 'CERRADA', 'Ana', NULL",
                           "'2024-03-02 08:00:00', '2024-03-02 18:00:00', 10, -3.50, 'CERRADA', 'Luis', 'Ana'",
                           "'2024-03-03 08:00:00', '2024-03-03 18:00:00', 10, -1.25, 'CERRADA', 'Ana', NULL",
                           "'2024-03-04 08:00:00', '2024-03-04 18:00:00', 10, 0.01, 'CERRADA', 'Ana', NULL",
                           "'2024-03-05 08:00:00', '2024-03-05 18:00:00', 10, -2.00, 'CERRADA', NULL, NULL",
                           "'2024-03-06 23:00:00', '2024-03-07 01:00:00', 10, 1.00, 'CERRADA', 'Eva', NULL"})
    sesion_guardada(columnas, fila);
  auto h = ok("historial_descuadres_caja", {{"fechaHasta", "2024-03-06"}});
  EXPECT_EQ(h["total_descuadrados"].get<int64_t>(), 4);
  EXPECT_DOUBLE_EQ(h["total_faltantes"].get<double>(), 6.75);
  EXPECT_DOUBLE_EQ(h["total_sobrantes"].get<double>(), 5.0);
  EXPECT_DOUBLE_EQ(h["neto"].get<double>(), -1.75);
  EXPECT_EQ(h["cierres"][0]["usuario"], nullptr);
  EXPECT_EQ(h["cierres"][1]["caja_id"].get<int64_t>(), 3);
  std::map<std::string, json> por;
  for (const auto& g : h["por_usuario"]) por[g["usuario"].get<std::string>()] = g;
  ASSERT_EQ(por.size(), 2u);
  EXPECT_EQ(por["Ana"].dump(),
            "{\"usuario\":\"Ana\",\"total_cierres_descuadrados\":3,\"diferencia_neta\":0.25,\"total_faltantes\":4.75,"
            "\"total_sobrantes\":5.0}");
  EXPECT_EQ(por["?"]["total_faltantes"].get<double>(), 2.0);
  // The closing day decides: a session closed after midnight counts on the next day.
  EXPECT_EQ(ok("historial_descuadres_caja", {{"fechaDesde", "2024-03-07"}, {"fechaHasta", "2024-03-07"}})["cierres"].size(),
            1u);
  EXPECT_EQ(ok("listar_sesiones_caja", {{"fechaDesde", "2024-03-06"}, {"fechaHasta", "2024-03-06"}}).size(), 1u);
  EXPECT_TRUE(ok("historial_descuadres_caja", {{"fechaDesde", ""}})["cierres"].empty());
}

TEST_F(Caja, EventosDeLaSesionEnOrden) {
  int64_t caja = abrir(0);
  evento_guardado(caja, "RARO", "no es json", "{x", "2000-01-01 00:00:00");
  ok("cerrar_caja", {{"montoReal", 0}});
  auto l = ok("listar_eventos_caja", {{"cajaId", caja}});
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0]["evento"], "RARO");
  EXPECT_EQ(l[0]["valor_nuevo"], "no es json");
  EXPECT_EQ(l[0]["metadatos"], "{x");
  EXPECT_EQ(l[1]["evento"], "APERTURA");
  EXPECT_EQ(l[2]["evento"], "CIERRE");
  EXPECT_EQ(l[2]["usuario_id"].get<int64_t>(), 1);
  EXPECT_TRUE(l[2]["valor_anterior"].is_string());
  EXPECT_EQ(ok("listar_eventos_caja", {{"cajaId", 4242}}), json::array());
}

TEST_F(Caja, UltimoCierreYEfectivoDisponible) {
  sesion_admin();
  EXPECT_TRUE(ok("obtener_ultimo_cierre").is_null());
  int64_t c = caja_cerrada(100.0, -2.5, "faltante");
  sql(fmt::format("UPDATE caja SET usuario_cierre = 'LUIS' WHERE id = {}", c));
  retiro_sql(c, 60, "2024-03-01 19:00:00");
  retiro_sql(c, 50, "2024-03-02 08:00:00", "INGRESO");
  retiro_sql(c, 70, "2024-03-01 18:00:00");  // same instant as the closing: not after it
  auto u = ok("obtener_ultimo_cierre");
  EXPECT_EQ(u.dump(), fmt::format("{{\"caja_id\":{},\"monto_real\":100.0,\"monto_disponible\":0.0,"
                                  "\"depositos_post_cierre\":110.0,\"cerrada_at\":\"2024-03-01 18:00:00\","
                                  "\"usuario_cierre\":\"LUIS\",\"diferencia_cierre\":-2.5}}",
                                  c));
  // The next opening is compared with the same 0.00.
  // (its difference was explained, so a new difference is accepted with the fixed reason).
  sesion_admin();
  ok("abrir_caja", {{"montoInicial", 5}});
  EXPECT_EQ(sql_text("SELECT motivo_diferencia_apertura FROM caja WHERE estado = 'ABIERTA'"), kContinuacion);
  EXPECT_EQ(json::parse(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'APERTURA'"))["monto_esperado_apertura"]
                .get<double>(),
            0.0);
  // Without a closing time nothing counts as after it; the opener stands in for the closer.
  sql("DELETE FROM caja_eventos; DELETE FROM caja WHERE estado = 'ABIERTA'");
  sql(fmt::format("UPDATE caja SET cerrada_at = NULL, fecha_cierre = NULL, usuario_cierre = NULL WHERE id = {}", c));
  u = ok("obtener_ultimo_cierre");
  EXPECT_EQ(u["depositos_post_cierre"].get<double>(), 0.0);
  EXPECT_EQ(u["monto_disponible"].get<double>(), 100.0);
  EXPECT_EQ(u["usuario_cierre"], "ANA");
}

// Dates hold whole seconds: a deposit registered in the very second of the
// closing, after it, counts as after it; withdrawals and deposits of the open
// session in that second do not.
TEST_F(Caja, DepositoEnElMismoSegundoDelCierreCuentaDespues) {
  int64_t caja = abrir(500);
  ok("registrar_retiro", {{"monto", 10}, {"motivo", "proveedor"}});
  ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 20}, {"bancoId", 1}});
  ok("cerrar_caja", {{"montoReal", esperado()}});
  ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 30}, {"bancoId", 1}});
  ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 40}, {"bancoId", 1}});
  ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 50}, {"bancoId", 1}});
  // Whatever the clock did during the test: the closing and all but the last
  // deposit in one second, the last deposit an hour later.
  sql(fmt::format("UPDATE caja SET cerrada_at = '2024-06-03 18:00:00', fecha_cierre = '2024-06-03 18:00:00' "
                  "WHERE id = {0}; UPDATE retiros_caja SET fecha = '2024-06-03 18:00:00' WHERE caja_id = {0}; "
                  "UPDATE retiros_caja SET fecha = '2024-06-03 19:00:00' WHERE monto = 50",
                  caja));
  EXPECT_EQ(ok("obtener_ultimo_cierre")["depositos_post_cierre"].get<double>(), 120.0);
  // The next opening expects the count less those deposits.
  double contado = sql_num(fmt::format("SELECT monto_real FROM caja WHERE id = {}", caja));
  ASSERT_GT(contado, 120.0);
  ok("abrir_caja", {{"montoInicial", contado - 120.0}});
  EXPECT_EQ(json::parse(sql_text("SELECT valor_nuevo FROM caja_eventos WHERE evento = 'APERTURA' ORDER BY id DESC"))
                ["monto_esperado_apertura"]
                    .get<double>(),
            contado - 120.0);
}

// ---------------------------------------------------------------- session summary

TEST_F(Caja, ResumenSesionSoloVentasReales) {
  EXPECT_EQ(err("resumen_sesion_caja"), "Debe iniciar sesión");
  sesion_admin();
  EXPECT_EQ(ok("resumen_sesion_caja").dump(),
            "{\"total_ventas\":0.0,\"num_ventas\":0,\"total_efectivo\":0.0,\"total_transferencia\":0.0,"
            "\"total_tarjeta\":0.0,\"total_cheque\":0.0,\"total_fiado\":0.0,\"utilidad_bruta\":0.0,\"total_notas_credito\":0.0,\"num_notas_credito\":0}");

  abrir(0);
  sql("UPDATE caja SET fecha_apertura = '2024-05-01 08:00:00'");
  venta("A", 10, "EFECTIVO", "2024-05-01 09:00:00");
  venta("B", 20, "TRANSFER", "2024-05-01 09:00:00");
  venta("C", 5, "TRANSFERENCIA", "2024-05-01 09:00:00");
  venta("D", 7, "MIXTO", "2024-05-01 09:00:00", "CONVERTIDA");
  // None of these brought money in.
  venta("E", 100, "EFECTIVO", "2024-05-01 09:00:00", "BORRADOR", "PENDIENTE");
  venta("F", 100, "EFECTIVO", "2024-05-01 09:00:00", "COTIZACION", "PENDIENTE");
  venta("G", 100, "EFECTIVO", "2024-05-01 09:00:00", "GUIA_REMISION", "PENDIENTE");
  venta("H", 100, "TRANSFER", "2024-05-01 09:00:00", "COMPLETADA", "COMPLETADA", 1);
  venta("I", 100, "EFECTIVO", "2024-05-01 07:00:00");  // before the opening
  // Lines: subtotal 10, quantity 2, line cost 3; a line that kept no cost
  // (0) costs nothing, whatever its product costs now (4.50).
  int64_t p = producto_nuevo("P", 1, 1000, 4.5);
  for (std::string num : {"A", "E", "H"}) {
    int64_t v = sql_int("SELECT id FROM ventas WHERE numero = '" + num + "'");
    linea_guardada(v, p, 2, 5, 10, 3);
    linea_guardada(v, p, 2, 5, 10, 0);  // a line written with no cost
  }
  // Two credit sales of the day before: one receivable opened during the
  // session (as a sale's balance moved to credit would), one before it; and
  // returns of one of them, in the session and a month before.
  const int64_t ana = cliente_con_credito("Ana", "1710034065");
  const int64_t doce = venta_fiada(json::array({linea(p, 12, 1)}), ana);
  const int64_t noventa = venta_fiada(json::array({linea(p, 99, 1)}), ana);
  for (int64_t v : {doce, noventa}) ajustar_venta(v, "fecha = '2024-04-30 09:00:00', created_at = '2024-04-30 09:00:00'");
  ajustar("cuentas_por_cobrar", cuenta_por_cobrar_de(doce), "created_at = '2024-05-01 10:00:00'");
  ajustar("cuentas_por_cobrar", cuenta_por_cobrar_de(noventa), "created_at = '2024-04-30 10:00:00'");
  ajustar("notas_credito", devolver(noventa, p, 3), "fecha = '2024-05-01 11:00:00'");
  ajustar("notas_credito", devolver(noventa, p, 50), "fecha = '2024-04-01 11:00:00'");
  // Another cashier's sale after the start counts too.
  sesion_como(9, "OTRO", "CAJERO");
  auto r = ok("resumen_sesion_caja");
  EXPECT_EQ(r["total_fiado"].get<double>(), 0.0) << "the other cashier has no session today: since midnight";
  sesion_admin();
  r = ok("resumen_sesion_caja");
  // Transfers stored either way (B and C) are transfers. The gross profit is
  // the reports' one: 42 sold without VAT, less the 3 the session's credit
  // note gave back, less the 6 the lines cost, plus the 13.50 the three
  // returned units had cost.
  EXPECT_EQ(r.dump(),
            "{\"total_ventas\":42.0,\"num_ventas\":4,\"total_efectivo\":10.0,\"total_transferencia\":25.0,"
            "\"total_tarjeta\":0.0,\"total_cheque\":0.0,\"total_fiado\":12.0,\"utilidad_bruta\":46.5,\"total_notas_credito\":3.0,\"num_notas_credito\":1}");
}

// The running summary of the session and the day's summary take cash and
// transfers by one rule: whole sales of that form and the parts of that form
// of split payments, a transfer stored either way.
TEST_F(Caja, ResumenSesionYDiarioCuentanLasPartesDeLosPagosMixtos) {
  abrir(0);
  sql("UPDATE caja SET fecha_apertura = '2024-05-01 08:00:00'");
  venta("A", 10, "EFECTIVO", "2024-05-01 09:00:00");
  venta("T", 5, "TRANSFERENCIA", "2024-05-01 09:05:00");
  venta("M", 35.96, "MIXTO", "2024-05-01 09:10:00");
  venta("X", 50, "MIXTO", "2024-05-01 09:20:00", "COMPLETADA", "ANULADA", 1);  // voided: none of its parts
  const int64_t m = sql_int("SELECT id FROM ventas WHERE numero = 'M'");
  const int64_t x = sql_int("SELECT id FROM ventas WHERE numero = 'X'");
  parte_de_pago_antigua(m, "EFECTIVO", 12.45);
  parte_de_pago_antigua(m, "TRANSFER", 20);
  parte_de_pago_antigua(m, "CREDITO", 3.51);
  parte_de_pago_antigua(x, "EFECTIVO", 50);
  auto sesion = ok("resumen_sesion_caja");
  EXPECT_DOUBLE_EQ(sesion["total_efectivo"].get<double>(), 22.45);
  EXPECT_DOUBLE_EQ(sesion["total_transferencia"].get<double>(), 25);
  auto dia = ok("resumen_diario", {{"fecha", "2024-05-01"}});
  EXPECT_DOUBLE_EQ(dia["total_efectivo"].get<double>(), sesion["total_efectivo"].get<double>());
  EXPECT_DOUBLE_EQ(dia["total_transferencia"].get<double>(), sesion["total_transferencia"].get<double>());
  EXPECT_DOUBLE_EQ(dia["total_ventas"].get<double>(), sesion["total_ventas"].get<double>());
}

TEST_F(Caja, ResumenSesionDesdeLaAperturaDeHoyODesdeMedianoche) {
  sesion_admin();
  auto hora = [&](const std::string& desplazamientos) {
    return sql_text("SELECT datetime('now', 'localtime', " + desplazamientos + ")");
  };
  venta_guardada("AYER", 11, "EFECTIVO", hora("'-1 day'"));
  venta_guardada("HOY", 5, "EFECTIVO", hora("'start of day'"));
  EXPECT_EQ(ok("resumen_sesion_caja")["num_ventas"].get<int64_t>(), 1);
  // A session opened yesterday and still open reaches back to its opening.
  sesion_guardada("fecha_apertura, estado, usuario, usuario_id",
                  "datetime('now','localtime','-1 day','-1 hour'), 'ABIERTA', 'ADMINISTRADOR', 1");
  EXPECT_EQ(ok("resumen_sesion_caja")["num_ventas"].get<int64_t>(), 2);
  // Closed earlier today and opened again: the newest opening of the day wins.
  sql("UPDATE caja SET estado = 'CERRADA', fecha_apertura = datetime('now','localtime','start of day','+1 minute')");
  sesion_guardada("fecha_apertura, estado, usuario, usuario_id",
                  "datetime('now','localtime','start of day','+2 minutes'), 'CERRADA', 'ADMINISTRADOR', 1");
  venta_guardada("TARDE", 1, "EFECTIVO", hora("'start of day', '+3 minutes'"));
  EXPECT_EQ(ok("resumen_sesion_caja")["num_ventas"].get<int64_t>(), 1);
}

// ---------------------------------------------------------------- records

// ---------------------------------------------------------------- drawers of the window and of a till

// The window's drawer and a till's drawer open at the same time.
class CajasEnRed : public Caja {
 protected:
  CajasEnRed() : till_(contexto_de_terminal()) {}
  // A command run at the till; its reply.
  json en_caja(const std::string& comando, const json& args = json::object()) {
    auto r = reg_.invoke(till_, comando, args);
    EXPECT_TRUE(r.has_value()) << comando << ": " << (r ? "" : r.error().texto());
    return r ? *r : json();
  }
  json vender_en_caja(const json& venta) { return en_caja("registrar_venta", {{"venta", venta}}); }
  // The sales the session's closing report lists, as it reads them while it prints.
  size_t ventas_del_reporte(int64_t caja_id) {
    auto db = ctx_.db->lock();
    auto rep = impresion::construir_reporte_cierre_caja(*db, caja_id);
    EXPECT_TRUE(rep.has_value());
    size_t n = 0;
    if (rep) rep->filas->ventas([&](const VentaResumenCaja&) { ++n; });
    return n;
  }
  Context till_;
};

// Till A (the window) sold 10.00, till B 30.00: each closing, summary,
// list and printed count holds its own drawer's sales only, and a sale made
// in the second of a closing stays in the drawer it was made in.
TEST_F(CajasEnRed, CadaCajaCuentaSoloSusVentas) {
  const int64_t ventana = abrir(0);
  const int64_t caja_b = en_caja("abrir_caja", {{"montoInicial", 0}})["id"].get<int64_t>();
  const int64_t pan = producto_nuevo("Pan");
  vender(pedido(json::array({linea(pan, 1, 10)}), "EFECTIVO", 10));
  vender_en_caja(pedido(json::array({linea(pan, 1, 30)}), "EFECTIVO", 30));
  vender_en_caja(pedido(json::array({linea(pan, 1, 2.24)}), "TRANSFER", 2.24));

  struct Caso {
    int64_t caja;
    double ventas, efectivo;
    int64_t num;
  };
  const std::vector<Caso> casos = {{ventana, 10, 10, 1}, {caja_b, 32.24, 30, 2}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.caja);
    auto r = ok("obtener_resumen_caja", {{"cajaId", c.caja}});
    EXPECT_DOUBLE_EQ(r["total_ventas"].get<double>(), c.ventas);
    EXPECT_EQ(r["num_ventas"].get<int64_t>(), c.num);
    EXPECT_EQ(ventas_del_reporte(c.caja), static_cast<size_t>(c.num));
    EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), c.efectivo);
    EXPECT_DOUBLE_EQ(r["caja"]["monto_esperado"].get<double>(), c.efectivo);
  }

  // The session's sales are read through the drawer's index, never by
  // walking every sale.
  auto sentencias = sentencias_de(*ctx_.db, [&] { ok("obtener_resumen_caja", {{"cajaId", ventana}}); });
  size_t por_la_caja = 0;
  for (const auto& s : sentencias) {
    if (s.find("FROM ventas") == std::string::npos && s.find("JOIN ventas") == std::string::npos) continue;
    if (s.find("caja_id = ") == std::string::npos) continue;
    auto plan = plan_de(*ctx_.db, s);
    if (plan.find("idx_pos_ventas_caja") != std::string::npos) ++por_la_caja;
    EXPECT_FALSE(recorre_entera(plan, "v") || recorre_entera(plan, "ventas")) << s << "\n" << plan;
  }
  EXPECT_GE(por_la_caja, 5u);

  auto a = ok("cerrar_caja", {{"montoReal", 10}});
  EXPECT_DOUBLE_EQ(a["total_ventas"].get<double>(), 10.0);
  EXPECT_EQ(a["num_ventas"].get<int64_t>(), 1);
  EXPECT_DOUBLE_EQ(sql_num(fmt::format("SELECT monto_ventas FROM caja WHERE id = {}", ventana)), 10.0);
  EXPECT_DOUBLE_EQ(a["caja"]["diferencia"].get<double>(), 0.0);

  // The window opens again and sells in the very second its last session closed.
  abrir(10);
  const int64_t siguiente = vender_id(pedido(json::array({linea(pan, 1, 5)}), "EFECTIVO", 5));
  const std::string cierre = sql_text(fmt::format("SELECT fecha_cierre FROM caja WHERE id = {}", ventana));
  ajustar_venta(siguiente, "fecha = '" + cierre + "', created_at = '" + cierre + "'");
  auto cerrada = ok("obtener_resumen_caja", {{"cajaId", ventana}});
  EXPECT_DOUBLE_EQ(cerrada["total_ventas"].get<double>(), 10.0);
  EXPECT_EQ(ventas_del_reporte(ventana), 1u);

  auto b = en_caja("cerrar_caja", {{"montoReal", 30}});
  EXPECT_DOUBLE_EQ(b["total_ventas"].get<double>(), 32.24);
  EXPECT_EQ(b["num_ventas"].get<int64_t>(), 2);
  EXPECT_DOUBLE_EQ(b["caja"]["monto_esperado"].get<double>(), 30.0);
  EXPECT_DOUBLE_EQ(sql_num(fmt::format("SELECT monto_ventas FROM caja WHERE id = {}", caja_b)), 32.24);
}

// Receivables are collected at the window: a cash collection there raises
// the window's expected cash and never a till's.
TEST_F(CajasEnRed, UnCobroEnLaVentanaNoSubeElEfectivoDeUnaCaja) {
  abrir(0);
  const int64_t caja_b = en_caja("abrir_caja", {{"montoInicial", 50}})["id"].get<int64_t>();
  const int64_t fiada =
      venta_fiada(json::array({linea(producto_nuevo("Pan", 1), 1, 20)}), cliente_con_credito("Ana", "1710034065"));
  cobrar(cuenta_por_cobrar_de(fiada), 8);
  EXPECT_DOUBLE_EQ(esperado(), 8.0);
  EXPECT_DOUBLE_EQ(en_caja("obtener_caja_abierta")["monto_esperado"].get<double>(), 50.0);
  auto r = ok("obtener_resumen_caja", {{"cajaId", caja_b}});
  EXPECT_DOUBLE_EQ(r["total_cobros_efectivo"].get<double>(), 0.0);
  EXPECT_EQ(r["num_cobros"], 0);
  EXPECT_DOUBLE_EQ(en_caja("cerrar_caja", {{"montoReal", 50}})["caja"]["monto_esperado"].get<double>(), 50.0);
}

// The cash screen shows the open session's figures by the one expected-cash
// rule: a deposit on the open session, a cash part written in lower case and
// a service advance in cash are in it at once, and the breakdown adds up to
// the expected amount. The cash sales are counted apart from the others.
TEST_F(Caja, ResumenDeLaSesionAbiertaConLaReglaDelEfectivo) {
  const int64_t caja = abrir(400);
  const int64_t pan = producto_nuevo("Pan");
  vender(pedido(json::array({linea(pan, 1, 3.91)}), "EFECTIVO", 3.91));
  vender(pedido_mixto(json::array({linea(pan, 1, 15)}), {{"efectivo", 10}, {"TRANSFER", 5}}));
  vender(pedido(json::array({linea(pan, 1, 7)}), "TRANSFER", 7));
  vender(pedido(json::array({linea(pan, 1, 1)}), "EFECTIVO", 1));
  ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 10}, {"bancoId", cuenta_banco_nueva("B")}});
  const int64_t orden =
      orden_servicio_nueva({{"equipo_descripcion", "Laptop"}, {"problema_reportado", "No enciende"}, {"presupuesto", 50}});
  ok("st_recibir_abono", {{"ordenId", orden}, {"monto", 6}, {"formaPago", "EFECTIVO"}});
  // 400 + 3.91 + 10 + 1 − 10 + 6
  const double regla = esperado();
  EXPECT_DOUBLE_EQ(regla, 410.91);
  auto r = ok("obtener_resumen_caja", {{"cajaId", caja}});
  EXPECT_DOUBLE_EQ(r["caja"]["monto_esperado"].get<double>(), regla);
  EXPECT_EQ(r["num_ventas"].get<int64_t>(), 4);
  EXPECT_EQ(r["num_ventas_efectivo"].get<int64_t>(), 3);
  EXPECT_DOUBLE_EQ(r["total_abonos_servicio"].get<double>(), 6.0);
  const double suma = r["caja"]["monto_inicial"].get<double>() + r["total_efectivo"].get<double>() +
                      r["total_cobros_efectivo"].get<double>() + r["total_ingresos"].get<double>() -
                      r["total_gastos"].get<double>() - r["total_retiros"].get<double>() +
                      r["total_abonos_servicio"].get<double>();
  EXPECT_NEAR(suma, regla, 1e-9);
}

// A bank deposit takes cash that is in the drawer, and only a user trusted
// with deposits registers one.
TEST_F(Caja, DepositoHastaElEfectivoContadoYConPermiso) {
  sesion_admin();
  const int64_t banco = cuenta_banco_nueva("Pichincha");
  const int64_t cerrada = caja_cerrada(460.07);
  const auto depositar = [&](int64_t caja, double monto) {
    return invoke("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", monto}, {"bancoId", banco}});
  };
  cajero();
  auto sin_permiso = depositar(cerrada, 10);
  ASSERT_FALSE(sin_permiso.has_value());
  EXPECT_EQ(sin_permiso.error(), "No tiene permiso para registrar depósitos.");
  cajero(R"({"confirmar_depositos":true})");
  struct Caso {
    double monto;
    bool pasa;
  };
  // 460.07 counted: 500.00 is more than that; 400.00, then 60.07, then
  // nothing more.
  const std::vector<Caso> casos = {{500.0, false}, {400.0, true}, {60.08, false}, {60.07, true}, {0.01, false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.monto);
    auto r = depositar(cerrada, c.monto);
    EXPECT_EQ(r.has_value(), c.pasa);
  }
  EXPECT_EQ(depositar(cerrada, 500).error(),
            "Solo hay $0.00 de efectivo para depositar en esta caja, no se puede depositar $500.00.");
  EXPECT_DOUBLE_EQ(sql_num(fmt::format("SELECT SUM(monto) FROM retiros_caja WHERE caja_id = {}", cerrada)), 460.07);
  EXPECT_EQ(eventos("DEPOSITO"), 2);

  // An open session: at most its expected cash.
  const int64_t abierta = abrir(0);
  vender(pedido(json::array({linea(producto_nuevo("Pan"), 1, 25)}), "EFECTIVO", 25));
  cajero(R"({"confirmar_depositos":true})");
  EXPECT_EQ(depositar(abierta, 25.02).error(),
            "Solo hay $25.00 de efectivo para depositar en esta caja, no se puede depositar $25.02.");
  EXPECT_TRUE(depositar(abierta, 25).has_value());
}

// A deposit refused for being above the count leaves the next opening to
// explain what is missing.
TEST_F(Caja, LaAperturaSiguienteVeLoQueNoSeDeposito) {
  const int64_t cerrada = caja_cerrada(460.07);
  cajero(R"({"confirmar_depositos":true})");
  EXPECT_FALSE(invoke("registrar_deposito_cierre", {{"cajaId", cerrada}, {"monto", 500}, {"bancoId", 1}}).has_value());
  ok("registrar_deposito_cierre", {{"cajaId", cerrada}, {"monto", 400}, {"bancoId", 1}});
  sesion_admin();
  auto r = invoke("abrir_caja", {{"montoInicial", 0}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().rfind("DESCUADRE_APERTURA:60.07:0.00:", 0), 0u) << r.error();
}

TEST(RegistrosCaja, GastoLecturaYFormaDeArreglo) {
  auto g = rec::read<Gasto>(json{{"descripcion", "agua"}, {"monto", 3}});
  EXPECT_EQ(g.descripcion, "agua");
  EXPECT_EQ(g.monto, 3.0);
  EXPECT_FALSE(g.es_recurrente);
  json siete = json::array({nullptr, "luz", 12.5, nullptr, nullptr, nullptr, nullptr});
  EXPECT_EQ(rec::read<Gasto>(siete).descripcion, "luz");
  json seis = json::array({nullptr, "luz", 12.5, nullptr, nullptr, nullptr});
  try {
    rec::read<Gasto>(seis);
    ADD_FAILURE() << "debía rechazarse";
  } catch (const rec::ReadError& e) {
    EXPECT_STREQ(e.what(), "La lista enviada tiene 6 elementos y se admiten de 7 a 11");
  }
  EXPECT_THROW(rec::read<Gasto>(json{{"descripcion", "x"}, {"monto", 1}, {"es_recurrente", nullptr}}), rec::ReadError);
  EXPECT_THROW(rec::read<Gasto>(json{{"monto", 1}}), rec::ReadError);
}

TEST(RegistrosCaja, ResumenCierreCajaSeEscribeCompleto) {
  ResumenCierreCaja r;
  r.caja.estado = "CERRADA";
  r.ventas_por_categoria = {{"Bebidas", 10.0}, {"Sin categoria", 2.5}};
  r.num_gastos = 3;
  json j = rec::write(r);
  EXPECT_EQ(j.size(), 37u);
  EXPECT_EQ(j["ventas_por_categoria"].dump(), "[[\"Bebidas\",10.0],[\"Sin categoria\",2.5]]");
  EXPECT_TRUE(j.contains("monto_cierre_anterior"));
  EXPECT_TRUE(j["monto_cierre_anterior"].is_null());
  EXPECT_EQ(j["num_gastos"].dump(), "3");
  EXPECT_EQ(j.begin().key(), "caja");
  EXPECT_EQ((--j.end()).key(), "num_cobros");
}

// Counting blind (ocultar_monto_esperado_caja): whoever is not an
// administrator reads the open drawer without its expected cash or cash
// sales, and neither a closing that does not match nor a withdrawal too
// large tells the figure; the administrator still reads it, and with the
// setting off the cashier does too. Before, only the page hid it.
TEST_F(Caja, CierreACiegasNoDiceElEsperado) {
  sesion_admin();
  configurar({{"ocultar_monto_esperado_caja", "1"}, {"caja_forzar_cuadre_cajero", "1"}});
  cajero(R"({"cerrar_caja":true})");
  ok("abrir_caja", {{"montoInicial", 123.45}});
  const std::string esperado = "123.45";
  const std::string antes = sql_text("SELECT estado || '|' || COALESCE(monto_real, '') FROM caja");

  const json abierta = ok("obtener_caja_abierta");
  EXPECT_TRUE(abierta["monto_esperado"].is_null()) << abierta.dump();
  EXPECT_TRUE(abierta["monto_ventas"].is_null()) << abierta.dump();
  EXPECT_DOUBLE_EQ(abierta["monto_inicial"].get<double>(), 123.45);

  struct Caso {
    const char* que;
    const char* comando;
    json args;
    TipoError tipo;
  };
  const std::vector<Caso> casos = {
      {"cierre que no cuadra", "cerrar_caja", {{"montoReal", 40}}, TipoError::DescuadreCierre},
      {"retiro mayor que lo que hay", "registrar_retiro", {{"monto", 5000}, {"motivo", "pago"}}, TipoError::Invalido},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = invoke(c.comando, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, c.tipo);
    EXPECT_EQ(r.error().texto().find(esperado), std::string::npos) << r.error().texto();
    EXPECT_EQ(r.error().texto().find("83.45"), std::string::npos) << r.error().texto();
    EXPECT_EQ(r.error().datos.dump().find(esperado), std::string::npos) << r.error().datos.dump();
  }
  EXPECT_EQ(sql_text("SELECT estado || '|' || COALESCE(monto_real, '') FROM caja"), antes);
  // The blind count's reason closes it.
  ok("cerrar_caja", {{"montoReal", 40}, {"motivoDescuadre", "conté dos veces"}});

  // The administrator reads the figure; with the setting off, so does the cashier.
  sesion_admin();
  ok("abrir_caja", {{"montoInicial", 40}});
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 40);
  configurar({{"ocultar_monto_esperado_caja", "0"}});
  cajero();
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 40);
}

// Counting blind, no reply tells what the count should come to: every
// command whose reply can carry the expected cash, a count's difference or a
// term of the expected cash's sum (the figures of kCifrasDelEsperado, walked
// from the declarations' reply types, so one added later is walked too), the
// audit log's texts and the closing report leave them out for the cashier;
// the administrator reads them all. The shop's reports that carry such terms
// need ver_reportes, which the blind cashier here lacks. Before, the
// sessions' history, the session summary, the audit log and the closing
// report told them, and the drawer's summary and the sales screen's session
// summary still told its cash sales, collections, withdrawals and expenses.
TEST_F(Caja, CierreACiegasNingunaRespuestaDiceElEsperado) {
  sesion_admin();
  configurar({{"ocultar_monto_esperado_caja", "1"}});
  caja_cerrada(90, -10, "faltó el vuelto");
  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  int64_t id = 0;
  const auto de_la_caja = [&] { return json{{"cajaId", id}}; };
  const auto nada = [] { return json::object(); };
  struct Paso {
    std::string comando;
    std::function<json()> args;
    bool lleva_cifra;  // whether its reply to the administrator carries the figure
  };
  // The day of a drawer, in order: opened, read, closed, read again.
  const std::vector<Paso> pasos = {
      // The drawer opens with what the last count left, so no reason is asked.
      {"abrir_caja", [&] { return json{{"montoInicial", sql_num("SELECT monto_real FROM caja ORDER BY id DESC LIMIT 1")}}; }, true},
      {"obtener_caja_abierta", nada, true},
      {"listar_sesiones_caja", nada, true},
      {"obtener_resumen_caja", de_la_caja, true},
      {"obtener_ultimo_cierre", nada, true},
      {"historial_descuadres_caja", nada, true},
      {"cerrar_caja", [&] { return json{{"montoReal", sql_num("SELECT monto_inicial FROM caja WHERE id = " + std::to_string(id)) + 5}, {"motivoDescuadre", "una moneda de más"}}; }, true},
      {"listar_eventos_caja", de_la_caja, true},
      {"resumen_sesion_caja", nada, true},
      // The shop's reports, refused to the blind cashier, who lacks ver_reportes.
      {"resumen_diario", [&] { return json{{"fecha", hoy}}; }, true},
      {"resumen_diario_ayer", nada, true},
      {"resumen_periodo", [&] { return json{{"fechaInicio", hoy}, {"fechaFin", hoy}}; }, true},
      {"reporte_balance", [&] { return json{{"fechaInicio", hoy}, {"fechaHasta", hoy}}; }, true},
      {"reporte_utilidad", [&] { return json{{"fechaInicio", hoy}, {"fechaHasta", hoy}}; }, true},
      // Without sales it lists no cashier, so no row carries the figure.
      {"reporte_ventas_por_cajero", [&] { return json{{"fechaDesde", hoy}, {"fechaHasta", hoy}}; }, false},
      {"listar_libro_movimientos", [&] { return json{{"fechaDesde", hoy}, {"fechaHasta", hoy}}; }, true},
  };
  const std::set<std::string> claves(std::begin(kCifrasDelEsperado), std::end(kCifrasDelEsperado));
  std::set<std::string> recorridos;
  for (const auto& p : pasos) recorridos.insert(p.comando);
  for (const auto& c : comandos_cuya_respuesta_lleva(reg_.typescript(), claves))
    EXPECT_TRUE(recorridos.contains(c)) << c << " answers an expected figure this test does not read blind";

  // A figure of `claves` (or the audit log's) with a value, at any depth,
  // JSON texts included.
  const std::set<std::string> de_los_eventos = {"umbral_monto", "pct_real"};
  std::function<bool(const json&)> dice_la_cifra = [&](const json& j) {
    if (j.is_string()) {
      auto dentro = json::parse(j.get<std::string>(), nullptr, false);
      return dentro.is_structured() && dice_la_cifra(dentro);
    }
    if (j.is_array())
      return std::any_of(j.begin(), j.end(), [&](const json& x) { return dice_la_cifra(x); });
    if (!j.is_object()) return false;
    for (const auto& [k, v] : j.items())
      if (((claves.contains(k) || de_los_eventos.contains(k)) && !v.is_null()) || dice_la_cifra(v)) return true;
    return false;
  };
  const auto reporte = [&] {
    auto r = ok("obtener_reporte_caja", {{"cajaId", id}, {"formato", "TICKET"}});
    return decodificar_base64(r.get<std::string>()).value_or("");
  };

  for (const bool ciego : {true, false}) {
    SCOPED_TRACE(ciego ? "cajero a ciegas" : "administrador");
    sesion_admin();
    if (ciego) cajero(R"({"cerrar_caja":true})");
    for (const auto& p : pasos) {
      SCOPED_TRACE(p.comando);
      auto r = invoke(p.comando, p.args());
      if (ciego && !r) {
        EXPECT_EQ(r.error().tipo, TipoError::Prohibido) << r.error();
        continue;
      }
      ASSERT_TRUE(r.has_value()) << r.error();
      if (p.comando == "abrir_caja") id = (*r)["id"].get<int64_t>();
      EXPECT_EQ(dice_la_cifra(*r), ciego ? false : p.lleva_cifra) << r->dump();
    }
    const std::string ticket = reporte();
    EXPECT_NE(ticket.find("Monto Real"), std::string::npos);
    for (const char* linea : {"Monto Esperado", "DIFERENCIA", "CUADRE DE CAJA", "FORMAS DE PAGO"})
      EXPECT_EQ(ticket.find(linea) == std::string::npos, ciego) << linea;
  }
}

// The cash advances of service orders still held in the drawer are their
// customers' until the order is charged or cancelled: a withdrawal that
// would take them needs retirar_holdings_caja (before, the key was offered
// and checked nowhere); up to the rest of the cash anyone may withdraw.
TEST_F(Caja, RetirarAnticiposEnHoldingPideSuPermiso) {
  abrir(100);
  const int64_t orden =
      orden_servicio_nueva({{"equipo_descripcion", "Laptop"}, {"problema_reportado", "No enciende"}, {"presupuesto", 50}});
  ok("st_recibir_abono", {{"ordenId", orden}, {"monto", 30}, {"formaPago", "EFECTIVO"}});
  // 130 in the drawer, 30 of them held.
  const auto retiros = [&] { return sql_int("SELECT COUNT(*) FROM retiros_caja"); };
  cajero();
  auto r = invoke("registrar_retiro", {{"monto", 120}, {"motivo", "pago a proveedor"}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  EXPECT_NE(r.error().texto().find("anticipos en holding"), std::string::npos) << r.error().texto();
  EXPECT_EQ(r.error().texto().find("retirar_holdings_caja"), std::string::npos);
  EXPECT_EQ(retiros(), 0);
  ok("registrar_retiro", {{"monto", 100}, {"motivo", "pago a proveedor"}});
  EXPECT_EQ(retiros(), 1);
  cajero(R"({"retirar_holdings_caja":true})");
  ok("registrar_retiro", {{"monto", 20}, {"motivo", "devolución a cliente"}});
  EXPECT_EQ(retiros(), 2);
}

}  // namespace
}  // namespace pos::test

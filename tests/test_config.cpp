// Settings store, database reset, document sequences, business logo, LAN
// server token and the server connection test.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "util/credencial.hpp"
#include "ajustes/config.hpp"
#include "fakes/fake_server.hpp"
#include "platform/archivo_subido.hpp"
#include "platform/secretos.hpp"
#include "reglas/numeracion.hpp"
#include "support/tienda.hpp"

namespace pos::test {
namespace {

class Config : public TiendaTest {
 protected:
  std::optional<std::string> ajuste(const std::string& key) {
    auto c = ctx_.db->lock();
    return c->scalar_text("SELECT value FROM config WHERE key = ?1", key);
  }
  std::string archivo(const std::string& nombre, const std::string& bytes) {
    auto p = dir_.path() / nombre;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

// ---------------------------------------------------------------- settings store

TEST_F(Config, GuardarYLeerAjustes) {
  auto antes = ok("obtener_config");
  EXPECT_EQ(antes["modo_login"], "pin");
  EXPECT_TRUE(ok("guardar_config", {{"configs", json::object()}}).is_null());
  EXPECT_EQ(ok("obtener_config"), antes);

  const std::string raro = "línea 1\n\"comillas\" 'simples' — ñ 漢字";
  ok("guardar_config", {{"configs", {{"email_negocio", "a"}, {"ticket_ancho_columnas", ""}, {"pagina_web", raro}}}});
  ok("guardar_config", {{"configs", {{"email_negocio", "b"}}}});
  auto despues = ok("obtener_config");
  EXPECT_EQ(despues["email_negocio"], "b");
  EXPECT_EQ(despues["ticket_ancho_columnas"], "");
  EXPECT_EQ(despues["pagina_web"], raro);
  EXPECT_EQ(despues["modo_login"], "pin");  // keys outside the batch keep their values
  EXPECT_EQ(despues.size(), antes.size() + 3);
}

// The page's "today" is the shop's: the local time the database writes.
TEST_F(Config, LaFechaDelNegocioEsLaHoraLocalQueEscribeLaBase) {
  sesion_admin();
  const std::string antes = sql_text("SELECT datetime('now', 'localtime')");
  const std::string ahora = ok("fecha_negocio").get<std::string>();
  const std::string despues = sql_text("SELECT datetime('now', 'localtime')");
  EXPECT_LE(antes, ahora);
  EXPECT_LE(ahora, despues);
  sin_sesion();
  EXPECT_EQ(err("fecha_negocio"), "Debe iniciar sesión");
}

TEST_F(Config, GuardarConfigRechazaValoresQueNoSonTexto) {
  for (json malo : {json(1), json(true), json(nullptr), json::object(), json::array()}) {
    SCOPED_TRACE(malo.dump());
    auto e = err("guardar_config", {{"configs", {{"email_negocio", "1"}, {"pagina_web", malo}}}});
    EXPECT_TRUE(e.contains("«configs")) << e;
    EXPECT_FALSE(ajuste("email_negocio"));
  }
  EXPECT_TRUE(err("guardar_config", {{"configs", json::array({"x"})}}).contains("«configs"));
  ok("guardar_config", {{"configs", {{"email_negocio", "1"}, {"pagina_web", "true"}}}});
  EXPECT_EQ(ajuste("pagina_web"), "true");
}

// The business's RUC is checked where it is typed, by the rule the monthly
// report applies before writing: its length and digits, its province, the
// check digit of a person's cédula, of a public body and of a company, its
// 001 ending. A refused batch saves nothing; blanks around it are dropped.
TEST_F(Config, GuardarConfigRechazaUnRucDelNegocioQueElSriNoAceptaria) {
  struct Caso {
    const char* ruc;
    const char* guardado;  // nullptr: refused
    const char* motivo;
  };
  const Caso casos[] = {
      {"1790012344001", "1790012344001", ""},                 // company
      {"1760000070001", "1760000070001", ""},                 // public body
      {"1710034065001", "1710034065001", ""},                 // person
      {" 1790012344001 ", "1790012344001", ""},
      {"", "", ""},                                           // not invoicing yet
      {"1790012345001", nullptr, "dígito verificador"},       // company, wrong check digit
      {"1760000080001", nullptr, "dígito verificador"},       // public body, wrong check digit
      {"1710034064001", nullptr, "cédula válida"},            // person, wrong check digit
      {"179001234400", nullptr, "13 dígitos"},
      {"17900123440011", nullptr, "13 dígitos"},
      {"17900ABC45001", nullptr, "13 dígitos"},
      {"9999999999999", nullptr, "consumidor final"},
      {"1790012344002", nullptr, "termina en 001"},
      {"5090012344001", nullptr, "provincia"},
      {"1780012344001", nullptr, "tercer dígito"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.ruc);
    sql("DELETE FROM config WHERE key IN ('ruc', 'email_negocio')");
    auto r = invoke("guardar_config", {{"configs", {{"ruc", caso.ruc}, {"email_negocio", "x@tienda.ec"}}}});
    if (caso.guardado) {
      ASSERT_TRUE(r) << r.error().texto();
      EXPECT_EQ(ajuste("ruc"), caso.guardado);
      EXPECT_EQ(ajuste("email_negocio"), "x@tienda.ec");
      continue;
    }
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().tipo, TipoError::Invalido);
    EXPECT_NE(r.error().texto().find(caso.motivo), std::string::npos) << r.error().texto();
    EXPECT_TRUE(r.error().texto().ends_with("No se guardó ningún cambio.")) << r.error().texto();
    EXPECT_FALSE(ajuste("ruc"));
    EXPECT_FALSE(ajuste("email_negocio"));
  }
}

TEST_F(Config, ObtenerConfigConTablaVacia) {
  sql("DELETE FROM config");
  EXPECT_EQ(ok("obtener_config"), json::object());
}

// A value written as a blob by another program fails the whole read with the
// database's text; no partial object and no raw bytes are answered.
TEST_F(Config, ObtenerConfigFallaConValorQueNoEsTexto) {
  ajuste_en_bytes("binario", "X'00FF41'");
  EXPECT_EQ(err("obtener_config"), "Invalid column type Blob at index: 1, name: value");
  sql("DELETE FROM config WHERE key = 'binario'");
  EXPECT_EQ(ok("obtener_config")["modo_login"], "pin");
}

// ---------------------------------------------------------------- database reset

class Reset : public Config {
 protected:
  // One row (at least) of every movement the reset empties, made as the
  // screens make them, and document counters moved past their start.
  void SetUp() override {
    sesion_admin();
    const int64_t cliente = cliente_con_credito("Cliente Uno", "1710034065");
    uno_ = producto_nuevo("Uno", 1.5, 10, 1, {{"codigo", "P1"}});
    producto_nuevo("Dos", 2, 4.5, 1, {{"codigo", "P2"}});
    const int64_t proveedor = proveedor_nuevo("Proveedor");
    caja_abierta(20);
    const int64_t fiada = venta_fiada(json::array({linea(uno_, 2, 1.5)}), cliente);
    cobrar(cuenta_por_cobrar_de(fiada), 1);
    json factura = pedido(json::array({linea(uno_, 1, 5)}), "EFECTIVO", 5);
    factura["tipo_documento"] = "FACTURA";
    factura["cliente_id"] = cliente;
    vender(factura);
    devolver(vender_id(pedido(json::array({linea(uno_, 1, 1.5)}), "EFECTIVO", 1.5)), uno_, 1);
    const int64_t compra = compra_nueva(proveedor, uno_, 10, 1, {{"es_credito", true}});
    ok("registrar_pago_proveedor",
       {{"cuentaId", sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(compra))},
        {"monto", 5},
        {"formaPago", "EFECTIVO"}});
    gasto_nuevo("Luz", 12);
    retirar(5, "Depósito");
    ok("guardar_chofer", {{"nombre", "Chofer"}});
    for (const auto& [tipo, n] : std::vector<std::pair<std::string, int64_t>>{{"NOTA_VENTA", 8},
                                                                             {"FACTURA", 121},
                                                                             {"NOTA_CREDITO", 9},
                                                                             {"FACTURA_PRUEBAS", 30},
                                                                             {"RETENCION", 4},
                                                                             {"NOTA_DEBITO", 2},
                                                                             {"LIQUIDACION", 3},
                                                                             {"COTIZACION_SEQ", 7},
                                                                             {"GUIA_REMISION_SEQ", 3}})
      ok("actualizar_secuencial",
         {{"establecimiento", "001"}, {"puntoEmision", "001"}, {"tipoDocumento", tipo}, {"secuencial", n}});
    configurar({{"secuencial_nota_venta", "40"}, {"secuencial_factura", "100"}, {"secuencial_compra", "25"}});
    // A starting number no setting declares, as an older version kept it.
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('secuencial_cotizacion', '12')");
    stock_ = sql_num("SELECT SUM(stock_actual) FROM productos");
  }
  int64_t filas(const std::string& tabla) { return sql_int("SELECT COUNT(*) FROM " + tabla); }
  std::map<std::string, int64_t> contadores() {
    std::map<std::string, int64_t> m;
    auto c = ctx_.db->lock();
    auto st = c->prepare("SELECT tipo_documento, secuencial FROM secuenciales");
    while (st.step()) m[st.text(0)] = st.i64(1);
    return m;
  }

  int64_t uno_ = 0;
  double stock_ = 0;
};

const std::vector<std::string> kMovimientos = {"ventas",          "venta_detalles",     "cuentas_por_cobrar",
                                               "pagos_cuenta",    "notas_credito",      "compras",
                                               "compra_detalles", "cuentas_por_pagar",  "pagos_proveedor",
                                               "gastos",          "retiros_caja",       "caja",
                                               "movimientos_inventario", "choferes",    "proveedores"};

TEST_F(Reset, RechazosSinTocarNada) {
  struct Caso {
    std::optional<std::string> rol;
    std::string confirmacion;
    std::string error;
  };
  const std::vector<Caso> casos = {
      {std::nullopt, "RESETEAR", "No hay sesión activa"},
      {"CAJERO", "RESETEAR", "Solo el administrador puede resetear la base de datos"},
      {"admin", "RESETEAR", "Solo el administrador puede resetear la base de datos"},
      {"ADMIN", "resetear", "Debe escribir RESETEAR para confirmar"},
      {"ADMIN", " RESETEAR", "Debe escribir RESETEAR para confirmar"},
      {"ADMIN", "RESETEAR ", "Debe escribir RESETEAR para confirmar"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.rol.value_or("(sin sesión)") + " '" + k.confirmacion + "'");
    if (k.rol)
      sesion_como(1, "X", *k.rol);
    else
      sin_sesion();
    EXPECT_EQ(err("resetear_base_datos", {{"confirmacion", k.confirmacion}}), k.error);
    for (const auto& t : kMovimientos) EXPECT_GT(filas(t), 0) << t;
  }
}

TEST_F(Reset, VaciaMovimientosYConservaLoQueDebeQuedar) {
  sesion_admin();
  auto max_venta = sql_int("SELECT MAX(id) FROM ventas");
  auto config_antes = ok("obtener_config");
  EXPECT_EQ(ok("resetear_base_datos", {{"confirmacion", "RESETEAR"}}), "Base de datos reseteada exitosamente");

  for (const auto& t : kMovimientos) EXPECT_EQ(filas(t), 0) << t;
  EXPECT_EQ(sql_num("SELECT SUM(stock_actual) FROM productos"), 0.0);
  EXPECT_EQ(filas("productos"), 2);
  EXPECT_EQ(filas("clientes"), 2);
  EXPECT_EQ(filas("usuarios"), 1);
  EXPECT_EQ(filas("establecimientos"), 1);
  EXPECT_EQ(filas("puntos_emision"), 1);
  EXPECT_EQ(filas("listas_precios"), 1);

  // Numbers the tax authority has authorised are never issued again: the
  // counters of electronic documents stay; internal ones start over.
  EXPECT_EQ(contadores(), (std::map<std::string, int64_t>{{"FACTURA", 121},
                                                          {"FACTURA_PRUEBAS", 30},
                                                          {"NOTA_CREDITO", 9},
                                                          {"NOTA_CREDITO_PRUEBAS", 1},
                                                          {"RETENCION", 4},
                                                          {"NOTA_DEBITO", 2},
                                                          {"LIQUIDACION", 3}}));
  auto config = ok("obtener_config");
  EXPECT_EQ(config["secuencial_nota_venta"], "1");
  EXPECT_EQ(config["secuencial_cotizacion"], "1");
  EXPECT_EQ(config["secuencial_compra"], "0");
  EXPECT_EQ(config["secuencial_factura"], "100");
  for (auto& [k, v] : config_antes.items()) {
    if (k.starts_with("secuencial_")) continue;
    EXPECT_EQ(config[k], v) << k;
  }

  // The administrator stays signed in; ids keep counting; foreign keys are on again.
  EXPECT_EQ(ctx_.sesion->get()->rol, "ADMIN");
  EXPECT_GT(cotizacion_id(pedido(json::array({linea(uno_, 1, 1.5)}))), max_venta);
  EXPECT_EQ(sql_int("PRAGMA foreign_keys"), 1);
  sql("DELETE FROM ventas");

  // A second reset right away succeeds and changes nothing more.
  EXPECT_EQ(ok("resetear_base_datos", {{"confirmacion", "RESETEAR"}}), "Base de datos reseteada exitosamente");
  EXPECT_EQ(contadores().size(), 7u);
}

// Any failing step fails the reset and leaves the database as it was.
TEST_F(Reset, UnPasoQueFallaHaceFallarTodo) {
  sesion_admin();
  struct Caso {
    std::string trigger;
    std::string error;
  };
  const std::vector<Caso> casos = {
      {"CREATE TRIGGER bloqueo BEFORE DELETE ON gastos BEGIN SELECT RAISE(ABORT, 'gastos protegidos'); END",
       "Errores al resetear: gastos: gastos protegidos"},
      {"CREATE TRIGGER bloqueo BEFORE UPDATE OF stock_actual ON productos BEGIN SELECT RAISE(ABORT, 'stock bloqueado'); END",
       "Errores al resetear: productos: stock bloqueado"},
      {"CREATE TRIGGER bloqueo BEFORE DELETE ON secuenciales BEGIN SELECT RAISE(ABORT, 'contador bloqueado'); END",
       "Errores al resetear: secuenciales: contador bloqueado"},
      {"CREATE TRIGGER bloqueo BEFORE UPDATE ON config BEGIN SELECT RAISE(ABORT, 'ajustes bloqueados'); END",
       "Errores al resetear: config: ajustes bloqueados"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.trigger);
    sql(k.trigger);
    EXPECT_EQ(err("resetear_base_datos", {{"confirmacion", "RESETEAR"}}), k.error);
    for (const auto& t : kMovimientos) EXPECT_GT(filas(t), 0) << t;
    EXPECT_EQ(sql_num("SELECT SUM(stock_actual) FROM productos"), stock_);
    EXPECT_EQ(contadores().size(), 11u);  // the internal return's own DEVOLUCION counter among them
    EXPECT_EQ(ajuste("secuencial_compra"), "25");
    EXPECT_EQ(sql_int("PRAGMA foreign_keys"), 1);
    sql("DROP TRIGGER bloqueo");
  }
  EXPECT_EQ(ok("resetear_base_datos", {{"confirmacion", "RESETEAR"}}), "Base de datos reseteada exitosamente");
}

// ---------------------------------------------------------------- document sequences

using Mapa = std::map<std::string, int64_t>;

TEST_F(Config, MapaDeSecuenciales) {
  sql("DELETE FROM secuenciales");
  EXPECT_EQ(ok("obtener_secuenciales"), json::object());
  for (const auto& [est, pto, tipo, n] : std::vector<std::tuple<std::string, std::string, std::string, int64_t>>{
           {"001", "001", "FACTURA", 57}, {"001", "001", "NOTA_CREDITO", 3}, {"001", "002", "FACTURA", 12},
           {"001", "003", "FACTURA_PRUEBAS", 99}})
    ok("actualizar_secuencial", {{"establecimiento", est}, {"puntoEmision", pto}, {"tipoDocumento", tipo}, {"secuencial", n}});
  const int64_t ultimo_antes = sql_int("SELECT MAX(id) FROM secuenciales");
  auto m = ok("obtener_secuenciales");
  // The invoice number shown is the row read last; test-environment rows never count.
  EXPECT_EQ(m.get<Mapa>(), (Mapa{{"001_001_FACTURA_secuencial", 57},
                                 {"001_001_NOTA_CREDITO_secuencial", 3},
                                 {"001_002_FACTURA_secuencial", 12},
                                 {"001_003_FACTURA_PRUEBAS_secuencial", 99},
                                 {"secuencial_factura", 12},
                                 {"secuencial_nc", 3}}));

  // A corrected number replaces its row with a new, higher id: it is the one the screen shows.
  ok("actualizar_secuencial",
     {{"establecimiento", "001"}, {"puntoEmision", "001"}, {"tipoDocumento", "FACTURA"}, {"secuencial", 60}});
  EXPECT_EQ(sql_int("SELECT id FROM secuenciales WHERE punto_emision_codigo = '001' AND tipo_documento = 'FACTURA'"),
            sql_int("SELECT MAX(id) FROM secuenciales"));
  EXPECT_GT(sql_int("SELECT MAX(id) FROM secuenciales"), ultimo_antes);
  m = ok("obtener_secuenciales");
  EXPECT_EQ(m["001_001_FACTURA_secuencial"], 60);
  EXPECT_EQ(m["secuencial_factura"], 60);
  ok("actualizar_secuencial",
     {{"establecimiento", "009"}, {"puntoEmision", "004"}, {"tipoDocumento", "NOTA_VENTA"}, {"secuencial", 1}});
  EXPECT_EQ(ok("obtener_secuenciales")["009_004_NOTA_VENTA_secuencial"], 1);
}

TEST_F(Config, ActualizarSecuencialRechazaNumerosMenoresAUno) {
  for (int64_t n : {0, -1, -500}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(err("actualizar_secuencial",
                  {{"establecimiento", "001"}, {"puntoEmision", "001"}, {"tipoDocumento", "FACTURA"}, {"secuencial", n}}),
              "El secuencial debe ser mayor a 0");
  }
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE tipo_documento = 'FACTURA'"), 1);
  EXPECT_TRUE(err("actualizar_secuencial", {{"establecimiento", "001"},
                                            {"puntoEmision", "001"},
                                            {"tipoDocumento", "FACTURA"},
                                            {"secuencial", 2.0}})
                  .contains("«secuencial"));
}

// The access key of an invoice numbered `numero` ("EEE-PPP-secuencial") whose
// environment digit (the 24th character) is `ambiente`: the number's digits
// follow it, as in every key the system makes.
std::string clave_de_ambiente(char ambiente, std::string numero) {
  std::string k = "1512202401" "1790012344001";
  k += ambiente;
  std::erase(numero, '-');
  k += numero;
  if (k.size() < 49) k += std::string(49 - k.size(), '7');
  return k;
}

// Numbers already given to documents: a sequence may move forward freely, but
// never back onto or below one of them, in its own establishment, emission
// point, type and environment only.
TEST_F(Config, ActualizarSecuencialNoVuelveAUnNumeroEmitido) {
  auto prod = [](const char* n) { return clave_de_ambiente('2', n); };
  // A key that cannot be read by position (made without the business's RUC):
  // it names no environment and no kind.
  const std::string sin_ruc = std::string("1512202401") + "1" + "001003000000060" + "123456781" + "7";
  // Sales with the invoice number and access key the emission gave them (or
  // none, or a malformed one), and two returns with their notes' numbers.
  sesion_admin();
  caja_abierta(0);
  const int64_t p = producto_nuevo("Uno", 1, 100);
  std::vector<int64_t> ventas;
  for (const auto& [numero, clave] : std::vector<std::pair<std::string, std::string>>{
           {"'001-001-000000120'", "'" + prod("001-001-000000120") + "'"},
           {"'001-001-000000007'", "'" + prod("001-001-000000007") + "'"},
           {"'001-001-000000450'", "'" + clave_de_ambiente('1', "001-001-000000450") + "'"},
           {"'001-002-000000900'", "'" + prod("001-002-000000900") + "'"},
           {"'001-001-000000130'", "NULL"},
           {"'001-001-ABC'", "'" + prod("001-001-ABC") + "'"},
           {"NULL", "NULL"},
           {"'001-003-000000060'", "'" + sin_ruc + "'"}}) {
    ventas.push_back(vender_id(pedido(json::array({linea(p, 2, 1)}), "EFECTIVO", 2)));
    emitida(ventas.back(), numero, clave);
  }
  for (const char* numero : {"001-001-000000015", "002-001-000000040"})
    ajustar("notas_credito", devolver(ventas[0], p, 1), std::string("numero = '") + numero + "'");

  struct Caso {
    const char* est;
    const char* pto;
    const char* tipo;
    int64_t secuencial;
    const char* error;  // nullptr: accepted
  };
  const Caso casos[] = {
      // Production invoices of 001-001 reach 130 (the one without a key counts for both environments).
      {"001", "001", "FACTURA", 131, nullptr},
      {"001", "001", "FACTURA", 5000, nullptr},
      {"001", "001", "FACTURA", 130,
       "No se puede poner el secuencial en 130: el número 001-001-000000130 ya se usó en una factura. "
       "El secuencial debe ser 131 o mayor."},
      {"001", "001", "FACTURA", 1,
       "No se puede poner el secuencial en 1: el número 001-001-000000130 ya se usó en una factura. "
       "El secuencial debe ser 131 o mayor."},
      // The test environment's invoices reach 450 there.
      {"001", "001", "FACTURA_PRUEBAS", 451, nullptr},
      {"001", "001", "FACTURA_PRUEBAS", 200,
       "No se puede poner el secuencial en 200: el número 001-001-000000450 ya se usó en una factura. "
       "El secuencial debe ser 451 o mayor."},
      // Another emission point, another establishment: their own numbers only.
      {"001", "002", "FACTURA", 901, nullptr},
      {"001", "002", "FACTURA", 900,
       "No se puede poner el secuencial en 900: el número 001-002-000000900 ya se usó en una factura. "
       "El secuencial debe ser 901 o mayor."},
      // A number whose key cannot be read counts in both environments.
      {"001", "003", "FACTURA", 61, nullptr},
      {"001", "003", "FACTURA", 60,
       "No se puede poner el secuencial en 60: el número 001-003-000000060 ya se usó en una factura. "
       "El secuencial debe ser 61 o mayor."},
      {"001", "003", "FACTURA_PRUEBAS", 1,
       "No se puede poner el secuencial en 1: el número 001-003-000000060 ya se usó en una factura. "
       "El secuencial debe ser 61 o mayor."},
      {"001", "004", "FACTURA", 1, nullptr},
      {"002", "001", "FACTURA", 1, nullptr},
      // Credit notes count their own numbers, not the invoices'.
      {"001", "001", "NOTA_CREDITO", 16, nullptr},
      {"001", "001", "NOTA_CREDITO", 15,
       "No se puede poner el secuencial en 15: el número 001-001-000000015 ya se usó en una nota de crédito. "
       "El secuencial debe ser 16 o mayor."},
      {"002", "001", "NOTA_CREDITO", 39,
       "No se puede poner el secuencial en 39: el número 002-001-000000040 ya se usó en una nota de crédito. "
       "El secuencial debe ser 41 o mayor."},
      // Sequences with no documents here are set as asked.
      {"001", "001", "NOTA_CREDITO_PRUEBAS", 1, nullptr},
      {"001", "001", "GUIA_REMISION", 3, nullptr},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.est) + "-" + k.pto + " " + k.tipo + " " + std::to_string(k.secuencial));
    // A number far ahead, which only a later step may change.
    ok("actualizar_secuencial",
       {{"establecimiento", k.est}, {"puntoEmision", k.pto}, {"tipoDocumento", k.tipo}, {"secuencial", 77777}});
    json args = {{"establecimiento", k.est}, {"puntoEmision", k.pto}, {"tipoDocumento", k.tipo}, {"secuencial", k.secuencial}};
    auto r = invoke("actualizar_secuencial", args);
    auto guardado = sql_int(std::string("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '") + k.est +
                            "' AND punto_emision_codigo = '" + k.pto + "' AND tipo_documento = '" + k.tipo + "'");
    if (k.error) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), k.error);
      EXPECT_EQ(guardado, 77777) << "un rechazo no toca el secuencial";
    } else {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(guardado, k.secuencial);
    }
  }
}

// Every counter a document takes its number from (the list numbering keeps)
// refuses to go back onto a number a document of its own holds, and says
// which, as the document shows it; one step past it is taken, and what the
// settings screen shows is what the next document will take. A counter
// added without a document here fails.
TEST_F(Config, NingunSecuencialVuelveAUnNumeroYaUsado) {
  // An access key of the document code `cod` in the environment `ambiente`
  // for the number `numero`, its digits where the key carries them.
  auto clave = [](const char* cod, char ambiente, std::string numero) {
    std::string k = std::string("15122024") + cod + "1790012344001" + ambiente;
    std::erase(numero, '-');
    k += numero;
    k += std::string(49 - k.size(), '7');
    return k;
  };
  struct Documento {
    std::string numero;  // as the document shows it
    std::string nombre;  // as the refusal names it
    std::string insertar;
  };
  auto venta = [](const std::string& numero) { return "INSERT INTO ventas (numero) VALUES ('" + numero + "')"; };
  auto factura = [&](const char* cod, char ambiente) {
    return "INSERT INTO ventas (numero, numero_factura, clave_acceso) VALUES ('X-" + std::string(cod) + ambiente +
           "', '001-002-000000200', '" + clave(cod, ambiente, "001-002-000000200") + "')";
  };
  auto nota = [](const std::string& numero) {
    return "INSERT INTO notas_credito (numero, venta_id, cliente_id, motivo) VALUES ('" + numero + "', 1, 1, 'x')";
  };
  auto contable = [&](const std::string& tabla, const std::string& columnas, const std::string& valores,
                      const char* cod, char ambiente) {
    return "INSERT INTO " + tabla + " (" + columnas + ", numero_factura, clave_acceso) VALUES (" + valores +
           ", '001-002-000000200', '" + clave(cod, ambiente, "001-002-000000200") + "')";
  };
  auto retencion = [&](char ambiente) {
    return contable("retenciones_emitidas", "numero, compra_id, proveedor_id", "'RET-1', 1, 1", "07", ambiente);
  };
  auto debito = [&](char ambiente) {
    return contable("notas_debito", "cliente_id, num_doc_modificado", "1, '001-001-000000001'", "05", ambiente);
  };
  auto liquidacion = [&](char ambiente) { return contable("liquidaciones_compra", "proveedor_id", "1", "03", ambiente); };
  const std::map<std::string, Documento> documentos = {
      {"NOTA_VENTA", {"NV-000000200", "una nota de venta", venta("NV-000000200")}},
      {"DEVOLUCION", {"DEV-001-002-000000200", "una devolución interna", nota("DEV-001-002-000000200")}},
      {"GUIA_REMISION_SEQ", {"NE-000200", "una guía de remisión", venta("NE-000200")}},
      {"BORRADOR_SEQ", {"BR-000200", "un borrador", venta("BR-000200")}},
      {"COTIZACION_SEQ", {"COT-000200", "una cotización", venta("COT-000200")}},
      {"FACTURA", {"001-002-000000200", "una factura", factura("01", '2')}},
      {"FACTURA_PRUEBAS", {"001-002-000000200", "una factura", factura("01", '1')}},
      {"GUIA_REMISION", {"001-002-000000200", "una guía de remisión", factura("06", '2')}},
      {"GUIA_REMISION_PRUEBAS", {"001-002-000000200", "una guía de remisión", factura("06", '1')}},
      {"NOTA_CREDITO", {"001-002-000000200", "una nota de crédito", nota("001-002-000000200")}},
      {"NOTA_CREDITO_PRUEBAS",
       {"001-002-000000200", "una nota de crédito",
        "INSERT INTO notas_credito (numero, venta_id, cliente_id, motivo, numero_factura_nc, clave_acceso) VALUES "
        "('001-002-000000200', 1, 1, 'x', '001-002-000000200', '" +
            clave("04", '1', "001-002-000000200") + "')"}},
      {"RETENCION", {"001-002-000000200", "un comprobante de retención", retencion('2')}},
      {"RETENCION_PRUEBAS", {"001-002-000000200", "un comprobante de retención", retencion('1')}},
      {"NOTA_DEBITO", {"001-002-000000200", "una nota de débito", debito('2')}},
      {"NOTA_DEBITO_PRUEBAS", {"001-002-000000200", "una nota de débito", debito('1')}},
      {"LIQUIDACION", {"001-002-000000200", "una liquidación de compra", liquidacion('2')}},
      {"LIQUIDACION_PRUEBAS", {"001-002-000000200", "una liquidación de compra", liquidacion('1')}},
  };
  sql("PRAGMA foreign_keys = OFF");
  auto poner = [&](const std::string& tipo, int64_t n) {
    return invoke("actualizar_secuencial",
                  {{"establecimiento", "001"}, {"puntoEmision", "002"}, {"tipoDocumento", tipo}, {"secuencial", n}});
  };
  for (std::string_view t : numeracion::tipos_de_secuencial()) {
    const std::string tipo(t);
    SCOPED_TRACE(tipo);
    auto it = documentos.find(tipo);
    ASSERT_NE(it, documentos.end()) << "un secuencial sin documento en esta prueba";
    const Documento& d = it->second;
    for (const char* tabla : {"ventas", "notas_credito", "retenciones_emitidas", "notas_debito", "liquidaciones_compra"})
      sql(std::string("DELETE FROM ") + tabla);
    ASSERT_TRUE(poner(tipo, 150).has_value()) << "sin documentos, el secuencial se pone como se pide";
    sql(d.insertar);
    for (int64_t n : {150, 200}) {
      auto r = poner(tipo, n);
      ASSERT_FALSE(r.has_value()) << n;
      EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
      EXPECT_EQ(r.error().texto(), fmt::format("No se puede poner el secuencial en {}: el número {} ya se usó en {}. "
                                               "El secuencial debe ser 201 o mayor.",
                                               n, d.numero, d.nombre));
      EXPECT_EQ(ok("obtener_secuenciales")["001_002_" + tipo + "_secuencial"],
                tipo == "NOTA_VENTA" ? 201 : 150)
          << "la pantalla muestra el número que tomará el siguiente documento";
    }
    ASSERT_TRUE(poner(tipo, 201).has_value());
    EXPECT_EQ(ok("obtener_secuenciales")["001_002_" + tipo + "_secuencial"], 201);
  }
  sql("PRAGMA foreign_keys = ON");
  // A counter no document takes its number from changes nothing: refused.
  auto r = poner("NOTA_VENTAS", 5);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Invalido);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM secuenciales WHERE tipo_documento = 'NOTA_VENTAS'"), 0);
}

// The sales-note counter set back behind the notes stored is refused, and
// the next sale takes the number the screen shows.
TEST_F(Config, LaNotaDeVentaSiguienteEsLaQueMuestraLaPantalla) {
  sesion_admin();
  caja_abierta(0);
  const int64_t p = producto_nuevo("Uno", 1, 100);
  ok("actualizar_secuencial",
     {{"establecimiento", "001"}, {"puntoEmision", "001"}, {"tipoDocumento", "NOTA_VENTA"}, {"secuencial", 200}});
  vender_id(pedido(json::array({linea(p, 1, 1)}), "EFECTIVO", 1));
  EXPECT_EQ(sql_text("SELECT numero FROM ventas ORDER BY id DESC LIMIT 1"), "NV-000000200");
  EXPECT_EQ(err("actualizar_secuencial",
                {{"establecimiento", "001"}, {"puntoEmision", "001"}, {"tipoDocumento", "NOTA_VENTA"}, {"secuencial", 150}}),
            "No se puede poner el secuencial en 150: el número NV-000000200 ya se usó en una nota de venta. El "
            "secuencial debe ser 201 o mayor.");
  // Another point's counter behind the notes stored: its next sale follows
  // the highest note, and so does what the screen shows for it.
  sql("INSERT OR REPLACE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial) "
      "VALUES ('001', '002', 'NOTA_VENTA', 3)");
  EXPECT_EQ(ok("obtener_secuenciales")["001_002_NOTA_VENTA_secuencial"], 201);
  EXPECT_EQ(ok("obtener_secuenciales")["001_001_NOTA_VENTA_secuencial"], 201);
  vender_id(pedido(json::array({linea(p, 1, 1)}), "EFECTIVO", 1));
  EXPECT_EQ(sql_text("SELECT numero FROM ventas ORDER BY id DESC LIMIT 1"), "NV-000000201");
}

// The look-up of the highest invoice number reads through an index, not the
// whole sales table.
TEST_F(Config, ElUltimoNumeroDeFacturaSeBuscaPorIndice) {
  auto c = ctx_.db->lock();
  auto st = c->prepare(
      "EXPLAIN QUERY PLAN SELECT SUBSTR(numero_factura, 9) FROM ventas "
      "WHERE numero_factura >= '001-001-' AND numero_factura < '001-001.' ORDER BY numero_factura DESC LIMIT 1");
  std::string plan;
  while (st.step()) plan += st.text(3) + "\n";
  EXPECT_NE(plan.find("idx_pos_ventas_numero_factura"), std::string::npos) << plan;
  EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
}

// ---------------------------------------------------------------- business logo

TEST_F(Config, LogoDelNegocio) {
  EXPECT_EQ(ok("cargar_logo_negocio", {{"archivo", subir("logo.png", "abc")}}), "Logo cargado correctamente");
  EXPECT_EQ(ajuste("logo_negocio"), "YWJj");
  EXPECT_EQ(ok("cargar_logo_negocio", {{"archivo", subir("otro.jpg", std::string("\xff\xd8\x00\x01", 4))}}),
            "Logo cargado correctamente");
  EXPECT_EQ(ajuste("logo_negocio"), "/9gAAQ==");

  // Exactly at the limit is accepted; one byte more is not, and the stored logo stays.
  std::string limite(500000, 'x');
  ok("cargar_logo_negocio", {{"archivo", subir("limite.png", limite)}});
  EXPECT_EQ(ajuste("logo_negocio")->size(), 666668u);
  EXPECT_EQ(err("cargar_logo_negocio", {{"archivo", subir("grande.png", limite + "y")}}),
            "La imagen es demasiado grande. Máximo 500KB.");
  EXPECT_EQ(ajuste("logo_negocio")->size(), 666668u);

  ok("cargar_logo_negocio", {{"archivo", subir("vacio.png", "")}});
  EXPECT_EQ(ajuste("logo_negocio"), "");
  EXPECT_EQ(ok("eliminar_logo_negocio"), "Logo eliminado");
  EXPECT_FALSE(ajuste("logo_negocio"));
  EXPECT_EQ(ok("eliminar_logo_negocio"), "Logo eliminado");
}

// The logo is read only from the page's uploads, by name: a path, a name that
// climbs out of the upload folder, a link there (to the installation's secret
// key, say), a folder or a FIFO are refused and the stored logo stays.
TEST_F(Config, LogoQueNoSePuedeLeer) {
  ok("cargar_logo_negocio", {{"archivo", subir("bueno.png", "abc")}});
  const auto subidos = carpeta_subidos(ctx_.data_dir);
  ASSERT_EQ(::mkfifo((subidos / "tuberia").c_str(), 0600), 0);
  std::filesystem::create_directory(subidos / "carpeta");
  SecretProtector(ctx_.data_dir).proteger("x");
  const auto clave = SecretProtector(ctx_.data_dir).archivo_clave();
  std::filesystem::create_symlink(clave, subidos / "clave.png");
  const auto suelto = archivo("suelto.png", "abc");
  const std::vector<std::string> nombres = {
      "no-existe.png", "carpeta", "tuberia", "clave.png", "", ".", "..", suelto, clave.string(),
      "../../clave-secretos.bin", "../subidos/../../clave-secretos.bin", "bueno.png"};
  for (const auto& r : nombres) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(err("cargar_logo_negocio", {{"archivo", r}}).starts_with("Error leyendo imagen: "));
    EXPECT_EQ(ajuste("logo_negocio"), "YWJj");
  }
}

// ---------------------------------------------------------------- LAN server token and connection test

TEST_F(Config, TokenDelServidor) {
  auto t1 = ok("generar_token_servidor").get<std::string>();
  auto t2 = ok("generar_token_servidor").get<std::string>();
  for (const auto& t : {t1, t2}) {
    EXPECT_EQ(t.size(), 32u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos) << t;
  }
  EXPECT_NE(t1, t2);
  // Kept as its salted hash only: the last one made is the one that counts.
  EXPECT_FALSE(ajuste("servidor_token"));
  auto guardado = ajuste("servidor_token_hash").value_or("");
  auto separador = guardado.find('$');
  ASSERT_NE(separador, std::string::npos);
  EXPECT_TRUE(coincide_credencial(guardado.substr(0, separador), t2, guardado.substr(separador + 1)));
  EXPECT_FALSE(coincide_credencial(guardado.substr(0, separador), t1, guardado.substr(separador + 1)));
}

TEST_F(Config, ProbarConexionServidor) {
  ASSERT_EQ(reg_.modo("probar_conexion_servidor"), Modo::Async);
  fijar_timeout_prueba_conexion(std::chrono::milliseconds(300));
  FakeServer fake;
  std::mutex mu;
  std::string recibida;
  auto autorizacion = [&] {
    std::lock_guard l(mu);
    return recibida;
  };
  fake.svr.Get("/api/v1/ping", [&](const httplib::Request& rq, httplib::Response& rs) {
    std::lock_guard l(mu);
    recibida = rq.get_header_value("Authorization");
    rs.set_content("zarquentovila-pos-server", "text/plain");
  });
  fake.svr.Get("/otro/api/v1/ping", [](const httplib::Request&, httplib::Response& rs) {
    rs.status = 404;
    rs.set_content("Not Found", "text/plain");
  });
  fake.svr.Get("/salto/api/v1/ping", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content("zarquentovila-pos-server\n", "text/plain");
  });
  // Held past the client's time-out, until the test lets go.
  std::condition_variable cv;
  bool soltar = false;
  fake.svr.Get("/lento/api/v1/ping", [&](const httplib::Request&, httplib::Response& rs) {
    std::unique_lock l(mu);
    cv.wait_for(l, std::chrono::seconds(20), [&] { return soltar; });
    rs.set_content("zarquentovila-pos-server", "text/plain");
  });
  fake.start();

  EXPECT_EQ(ok("probar_conexion_servidor", {{"url", fake.url()}, {"token", "abc"}}), "Conexión exitosa");
  EXPECT_EQ(autorizacion(), "Bearer abc");
  EXPECT_EQ(ok("probar_conexion_servidor", {{"url", fake.url()}, {"token", ""}}), "Conexión exitosa");
  EXPECT_EQ(autorizacion(), "Bearer");  // the server trims the trailing space of an empty token
  EXPECT_EQ(err("probar_conexion_servidor", {{"url", fake.url() + "/otro"}, {"token", "t"}}),
            "Respuesta inesperada: Not Found");
  EXPECT_EQ(err("probar_conexion_servidor", {{"url", fake.url() + "/salto"}, {"token", "t"}}),
            "Respuesta inesperada: zarquentovila-pos-server\n");
  for (std::string url : {fake.url() + "/lento", std::string(""), std::string("nada://127.0.0.1")}) {
    SCOPED_TRACE(url);
    EXPECT_TRUE(err("probar_conexion_servidor", {{"url", url}, {"token", "t"}}).starts_with("No se pudo conectar: "));
  }
  {
    std::lock_guard l(mu);
    soltar = true;
  }
  cv.notify_all();
  auto url = fake.url();
  fake.stop();
  EXPECT_TRUE(err("probar_conexion_servidor", {{"url", url}, {"token", "t"}}).starts_with("No se pudo conectar: "));
  fijar_timeout_prueba_conexion(std::chrono::milliseconds(5000));
}

}  // namespace
}  // namespace pos::test

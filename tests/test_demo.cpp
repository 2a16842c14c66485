// Demonstration mode: the sample shop, its status and leaving it.
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "huella_db.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

class Demo : public PosTest {
 protected:
  int64_t filas(const std::string& tabla) { return sql_int("SELECT COUNT(*) FROM " + tabla); }

  std::map<std::string, int64_t> conteos(const std::vector<std::string>& tablas) {
    std::map<std::string, int64_t> m;
    for (const auto& t : tablas) m[t] = filas(t);
    return m;
  }

  // Every row of every table, as text, except the tables named in `fuera`.
  std::map<std::string, json> foto(const std::set<std::string>& fuera) {
    std::map<std::string, json> out;
    auto c = ctx_.db->lock();
    std::vector<std::string> tablas;
    {
      auto st = c->prepare("SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence'");
      while (st.step()) tablas.push_back(st.text(0));
    }
    for (const auto& t : tablas) {
      if (fuera.contains(t)) continue;
      json filas = json::array();
      auto st = c->prepare("SELECT * FROM \"" + t + "\" ORDER BY " + orden_de_sus_filas(*c, t));
      while (st.step()) {
        json fila = json::array();
        for (int i = 0; i < st.columns(); ++i) fila.push_back(st.is_null(i) ? json(nullptr) : json(st.text(i)));
        filas.push_back(fila);
      }
      out[t] = filas;
    }
    return out;
  }

  std::set<std::string> tipos_unidad() {
    std::set<std::string> s;
    auto c = ctx_.db->lock();
    auto st = c->prepare("SELECT nombre || '|' || abreviatura FROM tipos_unidad");
    while (st.step()) s.insert(st.text(0));
    return s;
  }
};

const std::vector<std::string> kTablasDemo = {
    "productos",          "precios_producto",     "clientes",        "usuarios",
    "cuentas_banco",      "proveedores",          "gastos",          "retiros_caja",
    "ventas",             "venta_detalles",       "cuentas_por_cobrar", "pagos_cuenta",
    "compras",            "compra_detalles",      "cuentas_por_pagar",  "pagos_proveedor",
    "notas_credito",      "ordenes_servicio",     "ordenes_servicio_movimientos",
    "stock_establecimiento", "transferencias_stock", "movimientos_inventario",
    "email_log",          "categorias",           "choferes",        "establecimientos",
    "puntos_emision",     "caja",                 "secuenciales",    "listas_precios"};

TEST_F(Demo, ActivarEnUnaInstalacionNueva) {
  sesion_admin();
  EXPECT_EQ(ok("es_demo"), false);
  auto inicio = sql_text("SELECT datetime('now', 'localtime')");
  EXPECT_TRUE(ok("activar_demo").is_null());
  EXPECT_EQ(ok("es_demo"), true);
  EXPECT_EQ(ctx_.sesion->get()->nombre, "ADMINISTRADOR");

  EXPECT_EQ(conteos(kTablasDemo), (std::map<std::string, int64_t>{{"productos", 24},
                                                                  {"precios_producto", 48},
                                                                  {"clientes", 16},
                                                                  {"usuarios", 5},
                                                                  {"cuentas_banco", 4},
                                                                  {"proveedores", 3},
                                                                  {"gastos", 10},
                                                                  {"retiros_caja", 3},
                                                                  {"ventas", 25},
                                                                  {"venta_detalles", 46},
                                                                  {"cuentas_por_cobrar", 4},
                                                                  {"pagos_cuenta", 1},
                                                                  {"compras", 4},
                                                                  {"compra_detalles", 11},
                                                                  {"cuentas_por_pagar", 3},
                                                                  {"pagos_proveedor", 2},
                                                                  {"notas_credito", 2},
                                                                  {"ordenes_servicio", 6},
                                                                  {"ordenes_servicio_movimientos", 7},
                                                                  {"stock_establecimiento", 44},
                                                                  {"transferencias_stock", 2},
                                                                  {"movimientos_inventario", 6},
                                                                  {"email_log", 3},
                                                                  {"categorias", 4},
                                                                  {"choferes", 4},
                                                                  {"establecimientos", 2},
                                                                  {"puntos_emision", 2},
                                                                  {"caja", 1},
                                                                  {"secuenciales", 6},
                                                                  {"listas_precios", 2}}));

  auto config = ok("obtener_config");
  EXPECT_EQ(config["nombre_negocio"], "Tienda El Bosque");
  EXPECT_EQ(config["regimen"], "RIMPE_EMPRENDEDOR");
  EXPECT_EQ(config["demo_activo"], "1");
  EXPECT_EQ(config["multi_almacen_activo"], "1");
  EXPECT_EQ(config["modulo_servicio_tecnico"], "1");

  // Fixed references land on the rows numbered as on a fresh installation.
  EXPECT_EQ(sql_text("SELECT nombre FROM clientes WHERE id = 3"), "Tienda La Esquina");
  EXPECT_EQ(sql_text("SELECT nombre FROM usuarios WHERE id = 3"), "Cajero");
  EXPECT_EQ(sql_text("SELECT nombre FROM productos WHERE id = 10"), "Jugo Natural Naranja (1L)");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE es_servicio = 1 AND no_controla_stock = 1"), 2);
  EXPECT_EQ(sql_int("SELECT venta_id FROM ordenes_servicio WHERE numero = 'OS-000003'"),
            sql_int("SELECT id FROM ventas WHERE numero = 'NV-000060'"));
  EXPECT_EQ(sql_text("SELECT monto_pagado || '|' || saldo FROM cuentas_por_pagar WHERE id = 1"), "50.0|107.48");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_cuenta p JOIN cuentas_por_cobrar c ON c.id = p.cuenta_id "
                    "JOIN ventas v ON v.id = c.venta_id WHERE v.numero = 'NV-000051'"),
            1);
  EXPECT_EQ(sql_int("SELECT v.cliente_id FROM notas_credito n JOIN ventas v ON v.id = n.venta_id WHERE n.numero = 'NC-000002'"),
            13);
  EXPECT_EQ(sql_text("SELECT equipo_modelo FROM ordenes_servicio WHERE numero = 'OS-000006'"), "Hyena 29\"");

  // Wholesale prices: 85% rounded half up on the decimal amount (1.50 x 0.85 = 1.275).
  for (auto [codigo, precio] : std::vector<std::pair<std::string, double>>{
           {"ABR006", 0.55}, {"ABR003", 2.55}, {"HIG003", 3.23}, {"ABR001", 1.28}, {"BEB001", 2.13}}) {
    SCOPED_TRACE(codigo);
    EXPECT_DOUBLE_EQ(sql_num("SELECT pp.precio FROM precios_producto pp JOIN productos p ON p.id = pp.producto_id "
                             "JOIN listas_precios l ON l.id = pp.lista_precio_id "
                             "WHERE l.nombre = 'Mayorista' AND p.codigo = '" + codigo + "'"),
                     precio);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE lista_precio_id = (SELECT id FROM listas_precios WHERE "
                    "nombre = 'Mayorista')"),
            5);

  // The first generated note: products 7 and 10, the second with 15% VAT;
  // amounts as a sale stores them, to the cent (0.675 of VAT is 0.68).
  EXPECT_EQ(sql_text("SELECT forma_pago FROM ventas WHERE numero = 'NV-000000001'"), "TRANSFER");
  EXPECT_DOUBLE_EQ(sql_num("SELECT subtotal_sin_iva FROM ventas WHERE numero = 'NV-000000001'"), 1.80);
  EXPECT_DOUBLE_EQ(sql_num("SELECT subtotal_con_iva FROM ventas WHERE numero = 'NV-000000001'"), 4.50);
  EXPECT_DOUBLE_EQ(sql_num("SELECT iva FROM ventas WHERE numero = 'NV-000000001'"), 0.68);
  EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE numero = 'NV-000000001'"), 6.98);
  // The three sales of the current day lie after the moment of activation.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE numero IN ('NV-000000013', 'NV-000000014', 'NV-000000015') "
                    "AND fecha > '" + inicio + "'"),
            3);

  // Stock split: 30% to the branch (half away from zero), the rest to the first
  // establishment; the invoice took 10 units of product 10 after the split.
  {
    auto c = ctx_.db->lock();
    auto st = c->prepare(R"(SELECT p.id, p.stock_actual, a.stock_actual, b.stock_actual, a.stock_minimo, b.stock_minimo
                            FROM productos p
                            JOIN stock_establecimiento a ON a.producto_id = p.id AND a.establecimiento_id = 1
                            JOIN stock_establecimiento b ON b.producto_id = p.id AND b.establecimiento_id = 2)");
    int n = 0;
    while (st.step()) {
      ++n;
      double total = st.num(1) + (st.i64(0) == 10 ? 10 : 0);
      EXPECT_EQ(st.num(3), std::round(total * 0.3)) << st.i64(0);
      EXPECT_EQ(st.num(2) + st.num(3), total) << st.i64(0);
      EXPECT_EQ(st.num(4), 5);
      EXPECT_EQ(st.num(5), 3);
    }
    EXPECT_EQ(n, 22);
  }
  EXPECT_EQ(sql_text("SELECT a.stock_actual || '|' || b.stock_actual FROM productos p "
                     "JOIN stock_establecimiento a ON a.producto_id = p.id AND a.establecimiento_id = 1 "
                     "JOIN stock_establecimiento b ON b.producto_id = p.id AND b.establecimiento_id = 2 "
                     "WHERE p.codigo = 'HIG005'"),
            "2.0|1.0");

  // The sample users sign in with their PINs; the cashier's shipped 8526 is
  // the first administrator's, so the cashier got a free one.
  for (auto [pin, nombre] : std::vector<std::pair<std::string, std::string>>{
           {"2389", "Admin"}, {"7235", "Técnico"}, {"8372", "Cajero 2"}, {"8527", "Cajero"}, {"8526", "ADMINISTRADOR"}}) {
    EXPECT_EQ(ok("iniciar_sesion", {{"pin", pin}})["nombre"], nombre);
  }
}

TEST_F(Demo, SegundaActivacionNoDuplicaDocumentosConNumero) {
  ok("activar_demo");
  ok("activar_demo");
  auto c = conteos(kTablasDemo);
  EXPECT_EQ(c["productos"], 24);
  EXPECT_EQ(c["clientes"], 16);
  EXPECT_EQ(c["usuarios"], 5);
  EXPECT_EQ(c["ventas"], 40);  // 15 more generated notes; fixed documents exist already
  EXPECT_EQ(c["venta_detalles"], 76);
  EXPECT_EQ(c["notas_credito"], 2);
  EXPECT_EQ(c["ordenes_servicio"], 6);
  EXPECT_EQ(c["ordenes_servicio_movimientos"], 14);
  // A supplier's invoice number is entered once: the sample purchases and
  // their lines and payables are not written again; the fixed payment on
  // payable 1 is.
  EXPECT_EQ(c["compras"], 4);
  EXPECT_EQ(c["compra_detalles"], 11);
  EXPECT_EQ(c["cuentas_por_pagar"], 3);
  EXPECT_EQ(c["pagos_proveedor"], 3);
  EXPECT_EQ(c["cuentas_por_cobrar"], 5);
  EXPECT_EQ(c["pagos_cuenta"], 1);
  EXPECT_EQ(c["email_log"], 6);
  EXPECT_EQ(c["establecimientos"], 2);
  EXPECT_EQ(c["puntos_emision"], 2);
  EXPECT_EQ(c["secuenciales"], 6);
  EXPECT_EQ(c["listas_precios"], 2);
  EXPECT_EQ(c["precios_producto"], 48);
  EXPECT_EQ(sql_text("SELECT MIN(numero) || '|' || MAX(numero) FROM ventas WHERE id > 25"),
            "NV-000000091|NV-000000105");
}

// The demonstration PINs are settings; their defaults are the shipped ones.
TEST_F(Demo, PinesDeDemostracionSonAjustes) {
  ok("guardar_config", {{"configs", {{"demo_pin_admin", "4455"}, {"demo_pin_tecnico", "12"}}}});
  ok("activar_demo");
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "4455"}})["nombre"], "Admin");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "2389"}}), "PIN incorrecto");
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "7235"}})["nombre"], "Técnico");  // not a PIN: the default stays
  EXPECT_EQ(ok("obtener_config")["demo_pin_tecnico"], "7235");
}

// A sample user never shares a PIN with another user in service: a taken PIN
// is replaced by a free one, and the settings (read by the sign-in hint) say
// the PIN that really signs in each sample user.
TEST_F(Demo, PinesDeDemostracionNuncaCompartidos) {
  // The first administrator of a new installation holds 8526, the cashier's
  // shipped PIN, and the admin's setting asks for it as well (a shop with
  // users of its own never starts the demonstration).
  ok("guardar_config", {{"configs", {{"demo_pin_admin", "8526"}, {"demo_pin_tecnico", "8372"}}}});
  sesion_admin();
  ok("activar_demo");

  auto config = ok("obtener_config");
  std::map<std::string, std::string> pines;
  for (auto [clave, nombre] : std::vector<std::pair<std::string, std::string>>{{"demo_pin_admin", "Admin"},
                                                                               {"demo_pin_cajero", "Cajero"},
                                                                               {"demo_pin_tecnico", "Técnico"},
                                                                               {"demo_pin_cajero_2", "Cajero 2"}}) {
    SCOPED_TRACE(nombre);
    ASSERT_TRUE(config.contains(clave));
    std::string pin = config[clave];
    EXPECT_EQ(ok("iniciar_sesion", {{"pin", pin}})["nombre"], nombre);
    pines[nombre] = pin;
  }
  EXPECT_EQ(pines["Admin"], "8527");  // the next free PIN of the same length
  EXPECT_NE(pines["Cajero"], "8526");
  EXPECT_EQ(pines["Técnico"], "8372");  // free when asked for: the setting's value is kept
  EXPECT_NE(pines["Cajero 2"], "8372");  // taken by the technician just before
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "8526"}})["nombre"], "ADMINISTRADOR");
  std::set<std::string> distintos;
  for (const auto& [n, p] : pines) distintos.insert(p);
  EXPECT_EQ(distintos.size(), 4u);

  // A second activation keeps the users and their PINs.
  ok("activar_demo");
  EXPECT_EQ(ok("obtener_config")["demo_pin_cajero"], pines["Cajero"]);
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", pines["Cajero"]}})["nombre"], "Cajero");
}

TEST_F(Demo, SalirSinModoDemoNoCambiaNada) {
  auto antes = foto({});
  EXPECT_EQ(err("salir_demo"), "El modo demo no está activo");
  EXPECT_EQ(foto({}), antes);
  sql("UPDATE config SET value = ' 1' WHERE key = 'demo_activo'");
  EXPECT_EQ(ok("es_demo"), false);
  EXPECT_EQ(err("salir_demo"), "El modo demo no está activo");
  sql("DELETE FROM config WHERE key = 'demo_activo'");
  EXPECT_EQ(ok("es_demo"), false);
}

// Loading the sample shop and leaving it gives back the installation as it
// was: after the next start only the identifiers have moved on.
TEST_F(Demo, CargarYSalirDejaLaBaseLimpia) {
  const std::set<std::string> aparte = {"usuarios", "config", "tipos_unidad"};
  auto antes = foto(aparte);
  auto config_antes = ok("obtener_config");
  auto unidades_antes = tipos_unidad();

  sql("UPDATE config SET value = '1' WHERE key = 'sesion_persistente'");
  ok("activar_demo");
  ok("iniciar_sesion", {{"pin", "2389"}});
  ASSERT_TRUE(sql_int("SELECT COUNT(*) FROM config WHERE key = 'sesion_activa'"));
  EXPECT_TRUE(ok("salir_demo").is_null());
  EXPECT_EQ(ok("es_demo"), false);
  // The first administrator is there at once, and the demo's user is signed out.
  EXPECT_EQ(sql_text("SELECT group_concat(nombre || '|' || rol || '|' || activo) FROM usuarios"), "ADMINISTRADOR|ADMIN|1");
  EXPECT_EQ(ctx_.sesion->get(), std::nullopt);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = 'sesion_activa'"), 0);
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "8526"}})["nombre"], "ADMINISTRADOR");
  EXPECT_EQ(err("salir_demo"), "El modo demo no está activo");
  ok("cerrar_sesion");

  reiniciar();
  EXPECT_EQ(foto(aparte), antes);
  EXPECT_EQ(tipos_unidad(), unidades_antes);  // the grouped types are seeded again at start
  EXPECT_EQ(sql_text("SELECT group_concat(nombre || '|' || rol || '|' || activo) FROM usuarios"), "ADMINISTRADOR|ADMIN|1");
  sql("UPDATE config SET value = '0' WHERE key = 'sesion_persistente'");
  auto config = ok("obtener_config");
  // Leaving the demonstration restarts the purchase numbering at 0.
  EXPECT_EQ(config["secuencial_compra"], "0");
  config["secuencial_compra"] = config_antes["secuencial_compra"];
  using Ajustes = std::map<std::string, std::string>;
  EXPECT_EQ(config.get<Ajustes>(), config_antes.get<Ajustes>());
  // Identifiers keep counting.
  sql("INSERT INTO productos (nombre) VALUES ('Nuevo')");
  EXPECT_GT(sql_int("SELECT MAX(id) FROM productos"), 24);
}

TEST_F(Demo, SalirPasaPorAltoTablasQueNoExisten) {
  ok("activar_demo");
  sql("DROP TABLE numeros_serie");
  EXPECT_TRUE(ok("salir_demo").is_null());
  EXPECT_EQ(filas("ventas"), 0);
  EXPECT_EQ(filas("productos"), 0);
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'demo_activo'"), "0");
}

// Only an administrator starts or ends the demonstration, and no setting
// turns it on: nobody signed in, or a cashier, could otherwise empty a shop
// through "Salir Demo".
TEST_F(Demo, SoloElAdministradorEntraOSaleYNingunAjusteLaEnciende) {
  sql("INSERT INTO productos (codigo, nombre) VALUES ('P1', 'Pan')");
  auto antes = foto({});
  struct Caso {
    const char* quien;
    std::function<void()> sesion;
    TipoError tipo;
  };
  const std::vector<Caso> casos = {
      {"sin sesión", [&] { sin_sesion(); }, TipoError::SinSesion},
      {"cajero", [&] { sesion_como(5, "Caja", "CAJERO", R"({"gestionar_productos":true})"); }, TipoError::Prohibido},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quien);
    c.sesion();
    for (const char* comando : {"activar_demo", "salir_demo"}) {
      auto r = invoke(comando);
      ASSERT_FALSE(r.has_value()) << comando;
      EXPECT_EQ(r.error().tipo, c.tipo) << comando;
    }
    auto r = invoke("guardar_config", {{"configs", {{"demo_activo", "1"}}}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, c.tipo);
  }
  // Not even the administrator writes the switch as a setting: the batch is
  // refused, and none of its settings is saved.
  sesion_admin();
  auto r = invoke("guardar_config", {{"configs", {{"demo_activo", "1"}, {"nombre_negocio", "Panaderia Rosa"}}}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Invalido);
  EXPECT_EQ(r.error().texto(),
            "El modo demo se activa y se desactiva solo con sus propios botones, no como un ajuste. No se guardó "
            "ningún cambio.");
  EXPECT_EQ(ok("es_demo"), false);
  EXPECT_EQ(err("salir_demo"), "El modo demo no está activo");
  EXPECT_EQ(foto({}), antes);
  EXPECT_EQ(filas("productos"), 1);
}

// A shop that already holds anything a person entered cannot start the
// demonstration: leaving it would empty them. Not only sales, purchases and
// products: customers, another user, a bank account, a cash session, an
// expense as well.
TEST_F(Demo, NoSeActivaEnUnNegocioConDatos) {
  struct Caso {
    const char* que;
    std::string datos;
    std::string borrar;
  };
  const std::vector<Caso> casos = {
      {"un producto", "INSERT INTO productos (codigo, nombre) VALUES ('P1', 'Pan')", "DELETE FROM productos"},
      {"una venta", "INSERT INTO ventas (numero, cliente_id, total) VALUES ('NV-000001', 1, 1)", "DELETE FROM ventas"},
      {"una compra",
       "INSERT INTO proveedores (id, nombre) VALUES (7, 'Molinos'); "
       "INSERT INTO compras (numero, proveedor_id, total) VALUES ('CMP-000001', 7, 1)",
       "DELETE FROM compras; DELETE FROM proveedores"},
      {"un cliente", "INSERT INTO clientes (nombre) VALUES ('Marta Ruiz')", "DELETE FROM clientes WHERE id != 1"},
      {"otro usuario",
       "INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, activo, permisos) VALUES ('Caja', 'h', 's', 'CAJERO', 1, '{}')",
       "DELETE FROM usuarios WHERE id != 1"},
      {"una cuenta bancaria", "INSERT INTO cuentas_banco (nombre) VALUES ('Pichincha')", "DELETE FROM cuentas_banco"},
      {"una caja abierta", "INSERT INTO caja (monto_inicial, estado) VALUES (20, 'ABIERTA')", "DELETE FROM caja"},
      {"un gasto", "INSERT INTO gastos (descripcion, monto) VALUES ('Fundas', 3)", "DELETE FROM gastos"},
      {"un proveedor", "INSERT INTO proveedores (nombre) VALUES ('Molinos')", "DELETE FROM proveedores"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    sql(c.datos);
    auto antes = foto({});
    auto r = invoke("activar_demo");
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
    EXPECT_EQ(r.error().texto(),
              "No se puede activar el modo demo: este negocio ya tiene datos registrados (ventas, productos, "
              "clientes, usuarios, cuentas bancarias, cajas, gastos u otros), y al salir del modo demo se borrarían. "
              "El modo demo solo se activa en una instalación nueva.");
    EXPECT_EQ(foto({}), antes);
    EXPECT_EQ(ok("es_demo"), false);
    sql(c.borrar);
  }
  // A new installation starts it.
  ok("activar_demo");
  EXPECT_EQ(ok("es_demo"), true);
}

// The documents made while trying the sample go with it, and the first
// administrator signs in at once with the installation's own PIN.
TEST_F(Demo, AlSalirSeVanSusDocumentosYEntraElPrimerAdministrador) {
  std::ofstream(dir_.path() / "instalacion.conf") << "pin_admin_inicial=4321\n";
  ok("activar_demo");
  const int64_t compra = sql_int("SELECT MIN(id) FROM compras");
  const int64_t proveedor = sql_int("SELECT proveedor_id FROM compras WHERE id = " + std::to_string(compra));
  sql("INSERT INTO notas_debito (numero, cliente_id, num_doc_modificado, estado_sri) "
      "VALUES ('001-001-000000001', 1, '001-001-000000001', 'AUTORIZADO')");
  sql("INSERT INTO retenciones_emitidas (numero, compra_id, proveedor_id) VALUES ('001-001-000000001', " +
      std::to_string(compra) + ", " + std::to_string(proveedor) + ")");
  ok("salir_demo");
  for (const char* tabla : {"notas_debito", "retenciones_emitidas", "compras", "ventas", "productos"})
    EXPECT_EQ(filas(tabla), 0) << tabla;
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "8526"}}), "PIN incorrecto");
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "4321"}})["nombre"], "ADMINISTRADOR");
}

}  // namespace
}  // namespace pos::test

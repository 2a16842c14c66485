// Products, customers, suppliers and purchases from a phone are the window's:
// the phone lists what the window's command lists for the same term, under
// its limits; the same bad input is refused with the same text; and a quick
// purchase is a purchase of the purchases area, with its number, its line
// and its payable.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/movil.hpp"

namespace pos {
namespace {

class MovilCatalogoTest : public test::MovilTest {
 protected:
  void SetUp() override {
    test::MovilTest::SetUp();
    comprador = telefono("Compras", R"({"vende_piso":true,"gestionar_compras":true})");
  }
  static std::string s(int64_t v) { return std::to_string(v); }
  static std::string url(const std::string& q) {
    std::string out;
    for (char c : q) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
  }
  // The ids of a list of records, in order.
  static std::vector<int64_t> ids(const json& lista) {
    std::vector<int64_t> out;
    for (const auto& x : lista) out.push_back(x.value("id", int64_t{0}));
    return out;
  }
  std::string comprador;
};

// For each search the phone gets the window's rows in the window's order,
// no more than the window's command gives (its limit holds however many
// match), and the phone's own `limite` only shortens that list.
TEST_F(MovilCatalogoTest, LasBusquedasDelTelefonoSonLasDeLaVentana) {
  for (int i = 0; i < 60; ++i) {
    producto_nuevo("Tornillo " + s(100 + i), 0.10);
    proveedor_nuevo("Ferretería " + s(100 + i));
  }
  for (int i = 0; i < 35; ++i) cliente_nuevo("Cliente Frecuente " + s(100 + i));
  producto_nuevo("Martillo", 8);
  proveedor_nuevo("Distribuidora Andina");
  cliente_nuevo("Ana Frecuente", "1712345675", {{"email", "ana@tornillos.ec"}});

  struct Caso {
    std::string ruta, lista, comando, termino;
  };
  const std::vector<Caso> casos = {
      {"/api/v1/app/productos", "productos", "buscar_productos", "Tornillo"},
      {"/api/v1/app/productos", "productos", "buscar_productos", "Martillo"},
      {"/api/v1/app/clientes", "clientes", "buscar_clientes", "Frecuente"},
      // The window's customer search does not look into e-mail addresses.
      {"/api/v1/app/clientes", "clientes", "buscar_clientes", "tornillos"},
      {"/api/v1/app/proveedores", "proveedores", "buscar_proveedores", "Ferret"},
      {"/api/v1/app/proveedores", "proveedores", "buscar_proveedores", "Andina"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta + "?q=" + c.termino);
    const json ventana = ok(c.comando, {{"termino", c.termino}});
    auto [e, r] = get(comprador, c.ruta + "?q=" + url(c.termino));
    ASSERT_EQ(e, 200) << r.dump();
    EXPECT_EQ(ids(r[c.lista]), ids(ventana));
    EXPECT_EQ(r["total"], ventana.size());
    auto [e2, r2] = get(comprador, c.ruta + "?q=" + url(c.termino) + "&limite=2");
    ASSERT_EQ(e2, 200) << r2.dump();
    std::vector<int64_t> primeros = ids(ventana);
    if (primeros.size() > 2) primeros.resize(2);
    EXPECT_EQ(ids(r2[c.lista]), primeros);
  }
  // The window's limits: 50 products, 30 customers, 50 suppliers.
  EXPECT_EQ(get(comprador, "/api/v1/app/productos?q=Tornillo&limite=1000").second["total"], 50);
  EXPECT_EQ(get(comprador, "/api/v1/app/clientes?q=Frecuente&limite=500").second["total"], 30);
  EXPECT_EQ(get(comprador, "/api/v1/app/proveedores?q=Ferret&limite=500").second["total"], 50);

  // The fields the phone app reads are there, as it reads them.
  auto [ep, rp] = get(comprador, "/api/v1/app/productos?q=Martillo");
  ASSERT_EQ(rp["productos"].size(), 1u) << rp.dump();
  const json& p = rp["productos"][0];
  EXPECT_EQ(p["nombre"], "Martillo");
  EXPECT_DOUBLE_EQ(p["precio_venta"].get<double>(), 8.0);
  EXPECT_DOUBLE_EQ(p["stock_actual"].get<double>(), 100.0);
  for (const char* k : {"codigo", "codigo_barras", "iva_porcentaje", "incluye_iva", "categoria"})
    EXPECT_TRUE(p.contains(k)) << k;
  auto [ec, rc] = get(comprador, "/api/v1/app/clientes?q=Ana");
  ASSERT_EQ(rc["clientes"].size(), 1u) << rc.dump();
  EXPECT_EQ(rc["clientes"][0]["identificacion"], "1712345675");
  EXPECT_EQ(rc["clientes"][0]["email"], "ana@tornillos.ec");
  EXPECT_EQ(rc["clientes"][0]["telefono"], "");
}

// The same bad input, or the same record that is not there, is refused with
// the same text whether it comes from the window or from a phone, and
// nothing is written.
TEST_F(MovilCatalogoTest, TelefonoYVentanaRechazanConElMismoTexto) {
  const int64_t prov = proveedor_nuevo("Distribuidora");
  const std::string cuenta =
      "SELECT (SELECT COUNT(*) FROM clientes) || '|' || (SELECT COUNT(*) FROM proveedores) || '|' || "
      "(SELECT COUNT(*) FROM compras) || '|' || (SELECT COUNT(*) FROM cuentas_por_pagar)";
  struct Caso {
    std::string nombre;
    std::function<std::pair<long, json>()> telefono;
    std::string comando;
    json args;
  };
  const json linea_de = [] {
    return json{{"producto_id", nullptr}, {"descripcion", "Compra desde app móvil"}, {"cantidad", 1},
                {"iva_porcentaje", 0}};
  }();
  auto compra_ventana = [&](double total, const std::string& forma) {
    json l = linea_de;
    l["precio_unitario"] = total;
    return json{{"compra",
                 {{"proveedor_id", prov}, {"items", json::array({l})}, {"forma_pago", forma}, {"es_credito", false},
                  {"tipo_documento", "INFORMAL"}}}};
  };
  const std::vector<Caso> casos = {
      {"cédula errada",
       [&] { return post(comprador, "/api/v1/app/clientes", {{"nombre", "Ana"}, {"identificacion", "1712345678"}}); },
       "crear_cliente",
       {{"cliente", {{"tipo_identificacion", "CEDULA"}, {"identificacion", "1712345678"}, {"nombre", "Ana"}, {"activo", true}}}}},
      {"RUC errado",
       [&] { return post(comprador, "/api/v1/app/proveedores", {{"nombre", "Otra"}, {"ruc", "1712345678001"}}); },
       "crear_proveedor",
       {{"proveedor", {{"nombre", "Otra"}, {"ruc", "1712345678001"}, {"dias_credito", 0}, {"activo", true}}}}},
      {"transferencia sin cuenta",
       [&] {
         return post(comprador, "/api/v1/app/compras",
                     {{"proveedor_id", prov}, {"total", 40.5}, {"forma_pago", "TRANSFERENCIA"}});
       },
       "registrar_compra", compra_ventana(40.5, "TRANSFERENCIA")},
      {"total fuera de rango",
       [&] { return post(comprador, "/api/v1/app/compras", {{"proveedor_id", prov}, {"total", 5e12}}); },
       "registrar_compra", compra_ventana(5e12, "EFECTIVO")},
      {"cliente que no existe", [&] { return get(comprador, "/api/v1/app/clientes/99999"); }, "obtener_cliente",
       {{"id", 99999}}},
      {"proveedor que no existe", [&] { return get(comprador, "/api/v1/app/proveedores/99999"); }, "obtener_proveedor",
       {{"id", 99999}}},
      {"compra que no existe", [&] { return get(comprador, "/api/v1/app/compras/99999"); }, "obtener_compra",
       {{"id", 99999}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string antes = sql_text(cuenta);
    const std::string ventana = err(c.comando, c.args);
    ASSERT_FALSE(ventana.empty());
    EXPECT_EQ(sql_text(cuenta), antes);
    auto [e, r] = c.telefono();
    // A record that does not exist is not found (404), a request refused 400,
    // by the one table of statuses.
    const bool no_existe = std::string(c.nombre).ends_with("que no existe");
    EXPECT_EQ(e, no_existe ? 404 : 400) << r.dump();
    EXPECT_EQ(r.value("error", ""), ventana) << r.dump();
    EXPECT_EQ(sql_text(cuenta), antes);
  }
}

// A quick purchase from a phone is numbered, stored and owed as the
// purchases screen's: one line without a product carries its total, no stock
// moves, a credit purchase owes its total, and the window reads it back as
// any other purchase. The phone's list and detail name its supplier and RUC.
TEST_F(MovilCatalogoTest, LaCompraRapidaEsUnaCompraDelAreaDeCompras) {
  const int64_t prov = proveedor_nuevo("Distribuidora Andina", "1790012344001");
  const int64_t otro = proveedor_nuevo("Otra Distribuidora");
  const int64_t arroz = producto_nuevo("Arroz", 1.2, 10, 0.8);
  const int64_t primera = compra_nueva(otro, arroz, 5, 0.8);
  const std::string numero_primera = ok("obtener_compra", {{"id", primera}})["compra"]["numero"];
  const double stock = sql_num("SELECT SUM(stock_actual) FROM productos");

  auto [e, r] = post(comprador, "/api/v1/app/compras",
                     {{"proveedor_id", prov}, {"total", 40.499}, {"forma_pago", "Credito"}, {"observacion", "Gas"}});
  ASSERT_EQ(e, 200) << r.dump();
  const int64_t id = r["id"];
  EXPECT_DOUBLE_EQ(r["total"].get<double>(), 40.5);
  // The next number of the one numbering.
  EXPECT_EQ(numero_primera.substr(0, 5), "COMP-");
  EXPECT_EQ(r["numero"], "COMP-" + [&] {
    std::string n = std::to_string(std::stoll(numero_primera.substr(5)) + 1);
    return std::string(numero_primera.size() - 5 - n.size(), '0') + n;
  }());

  const json ventana = ok("obtener_compra", {{"id", id}});
  EXPECT_EQ(ventana["compra"]["numero"], r["numero"]);
  EXPECT_DOUBLE_EQ(ventana["compra"]["total"].get<double>(), 40.5);
  EXPECT_DOUBLE_EQ(ventana["compra"]["subtotal"].get<double>(), 40.5);
  EXPECT_DOUBLE_EQ(ventana["compra"]["iva"].get<double>(), 0.0);
  EXPECT_EQ(ventana["compra"]["estado"], "REGISTRADA");
  EXPECT_EQ(ventana["compra"]["tipo_documento"], "INFORMAL");
  EXPECT_EQ(ventana["compra"]["es_credito"], true);
  EXPECT_EQ(ventana["compra"]["observacion"], "Gas");
  ASSERT_EQ(ventana["detalles"].size(), 1u);
  EXPECT_TRUE(ventana["detalles"][0]["producto_id"].is_null());
  EXPECT_DOUBLE_EQ(ventana["detalles"][0]["subtotal"].get<double>(), 40.5);
  EXPECT_EQ(sql_text("SELECT usuario FROM compras WHERE id = " + s(id)), "Compras");
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_pagar WHERE compra_id = " + s(id)), 40.5);
  EXPECT_DOUBLE_EQ(sql_num("SELECT SUM(stock_actual) FROM productos"), stock);

  // Paid in cash: no payable.
  auto [e2, r2] = post(comprador, "/api/v1/app/compras", {{"proveedor_id", prov}, {"total", 12}});
  ASSERT_EQ(e2, 200) << r2.dump();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_pagar WHERE compra_id = " + s(r2["id"])), 0);

  auto [ed, rd] = get(comprador, "/api/v1/app/compras/" + s(id));
  ASSERT_EQ(ed, 200) << rd.dump();
  EXPECT_EQ(rd["compra"]["proveedor_nombre"], "Distribuidora Andina");
  EXPECT_EQ(rd["compra"]["proveedor_ruc"], "1790012344001");
  EXPECT_EQ(rd["compra"]["observacion"], "Gas");
  ASSERT_EQ(rd["items"].size(), 1u);
  EXPECT_EQ(rd["items"][0]["producto_id"], 0);
  EXPECT_DOUBLE_EQ(rd["items"][0]["subtotal"].get<double>(), 40.5);

  // The list: the window's latest purchases, of one supplier when asked.
  auto [el, rl] = get(comprador, "/api/v1/app/compras");
  ASSERT_EQ(el, 200) << rl.dump();
  EXPECT_EQ(rl["total"], 3);
  auto [ep, rp] = get(comprador, "/api/v1/app/compras?proveedor_id=" + s(prov));
  ASSERT_EQ(ep, 200) << rp.dump();
  ASSERT_EQ(rp["total"], 2);
  for (const auto& c : rp["compras"]) {
    EXPECT_EQ(c["proveedor_id"], prov);
    EXPECT_EQ(c["proveedor_ruc"], "1790012344001");
  }
  auto [eo, ro] = get(comprador, "/api/v1/app/compras?proveedor_id=" + s(otro) + "&desde=2000-01-01");
  ASSERT_EQ(eo, 200) << ro.dump();
  ASSERT_EQ(ro["total"], 1);
  EXPECT_EQ(ro["compras"][0]["id"], primera);
  EXPECT_EQ(ro["compras"][0]["proveedor_ruc"], "");

  // A supplier whose purchases are older than a page of everyone's is still
  // listed whole: the supplier is the page's filter, not a pick from it.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
      "INSERT INTO compras (numero, proveedor_id, fecha, total) SELECT 'COMP-X' || i, " + s(prov) +
      ", datetime('now', 'localtime', '+1 day'), 1 FROM n");
  auto [ev, rv] = get(comprador, "/api/v1/app/compras?proveedor_id=" + s(otro));
  ASSERT_EQ(ev, 200) << rv.dump();
  ASSERT_EQ(rv["total"], 1);
  EXPECT_EQ(rv["compras"][0]["id"], primera);
  auto [ec, rc] = get(comprador, "/api/v1/app/compras?proveedor_id=" + s(prov) + "&limite=7");
  ASSERT_EQ(ec, 200) << rc.dump();
  EXPECT_EQ(rc["total"], 7);
}

// A customer or supplier the phone sends again by its identification is
// answered with the stored one; the customer by id is the window's record,
// a deactivated one too.
TEST_F(MovilCatalogoTest, ClientesYProveedoresYaGuardados) {
  const int64_t ana = cliente_nuevo("Ana", "1712345675");
  auto [e1, r1] = post(comprador, "/api/v1/app/clientes", {{"nombre", "Ana otra vez"}, {"identificacion", "1712345675"}});
  ASSERT_EQ(e1, 200) << r1.dump();
  EXPECT_EQ(r1["id"], ana);
  EXPECT_EQ(r1["existente"], true);
  auto [e2, r2] = get(comprador, "/api/v1/app/consultar-identificacion?id=%201712345675%20");
  ASSERT_EQ(e2, 200) << r2.dump();
  EXPECT_EQ(r2["existente"], true);
  EXPECT_EQ(r2["cliente"]["id"], ana);
  EXPECT_EQ(r2["tipo_identificacion"], "CEDULA");

  sql("UPDATE clientes SET activo = 0 WHERE id = " + s(ana));
  auto [e3, r3] = get(comprador, "/api/v1/app/clientes/" + s(ana));
  ASSERT_EQ(e3, 200) << r3.dump();
  EXPECT_EQ(r3["cliente"]["nombre"], "Ana");
  EXPECT_EQ(r3["cliente"], get(comprador, "/api/v1/app/clientes/" + s(ana)).second["cliente"]);
  EXPECT_EQ(r3["cliente"]["identificacion"], ok("obtener_cliente", {{"id", ana}})["identificacion"]);
  EXPECT_EQ(get(comprador, "/api/v1/app/consultar-identificacion?id=1712345675").second["existente"], false);

  const int64_t prov = proveedor_nuevo("Distribuidora", "1790012344001", {{"contacto", "Luis"}});
  auto [e4, r4] = post(comprador, "/api/v1/app/proveedores", {{"nombre", "Distribuidora 2"}, {"ruc", "1790012344001"}});
  ASSERT_EQ(e4, 200) << r4.dump();
  EXPECT_EQ(r4["id"], prov);
  EXPECT_EQ(r4["existente"], true);
  auto [e5, r5] = get(comprador, "/api/v1/app/proveedores/" + s(prov));
  ASSERT_EQ(e5, 200) << r5.dump();
  EXPECT_EQ(r5["proveedor"]["contacto"], "Luis");
  EXPECT_EQ(r5["proveedor"]["ruc"], "1790012344001");
  EXPECT_EQ(r5["proveedor"]["dias_credito"], 0);
}

}  // namespace
}  // namespace pos

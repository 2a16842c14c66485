// Serial numbers, expiry lots with their registration, repair and alerts, and
// the spreadsheet day-number dates.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "catalogo/productos.hpp"
#include "support/fixture.hpp"
#include "support/tienda.hpp"
#include "util/etiquetas_codigo.hpp"

namespace pos::test {
namespace {

class Lotes : public PosTest {
 protected:
  int64_t producto(double stock = 0, const std::string& nombre = "Prod", const std::string& codigo = "",
                   const std::string& unidad = "UND") {
    json p = {{"nombre", nombre},     {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 0.0},
              {"incluye_iva", false}, {"stock_actual", stock}, {"stock_minimo", 0.0}, {"unidad_medida", unidad},
              {"es_servicio", false}, {"activo", true}};
    if (!codigo.empty()) p["codigo"] = codigo;
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }
  int64_t lote_directo(int64_t prod, const std::string& fecha, double cantidad, const std::string& lote = "L") {
    auto db = ctx_.db->lock();
    db->run("INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial) VALUES (?1, ?2, ?3, ?4, ?4)",
            prod, lote, fecha, cantidad);
    return db->last_insert_id();
  }
  // The local date `dias` days from today, as the database computes it.
  std::string dentro_de(int dias) {
    return sql_text("SELECT date('now','localtime','" + std::string(dias >= 0 ? "+" : "") + std::to_string(dias) + " days')");
  }
};

// ---------------------------------------------------------------- serials

TEST_F(Lotes, SeriesSeRegistranNormalizadasYCuentanDuplicados) {
  int64_t p = producto();
  int64_t q = producto();
  EXPECT_EQ(ok("registrar_series", {{"productoId", p}, {"seriales", {" ab-1 ", "AB-1", "", "   ", "ab-2"}}}),
            json({{"insertados", 2}, {"duplicados", 1}}));
  EXPECT_EQ(ok("registrar_series", {{"productoId", q}, {"seriales", {"ab-1", "straße"}}}),
            json({{"insertados", 2}, {"duplicados", 0}}));
  EXPECT_EQ(sql_text("SELECT group_concat(serial, ',') FROM (SELECT serial FROM numeros_serie WHERE producto_id = " +
                     std::to_string(q) + " ORDER BY serial)"),
            "AB-1,STRASSE");
  EXPECT_EQ(ok("registrar_series", {{"productoId", 999}, {"seriales", {"x", "y"}}}), json({{"insertados", 0}, {"duplicados", 2}}));
  EXPECT_EQ(ok("registrar_series", {{"productoId", p}, {"seriales", json::array()}}), json({{"insertados", 0}, {"duplicados", 0}}));
}

TEST_F(Lotes, SerieVendidaYDevuelta) {
  int64_t p = producto();
  ok("registrar_series", {{"productoId", p}, {"seriales", {"S2", "S1"}}, {"compraId", 7}});
  auto disp = ok("series_disponibles", {{"productoId", p}});
  ASSERT_EQ(disp.size(), 2u);
  EXPECT_EQ(disp[0]["serial"], "S1");
  int64_t s1 = disp[0]["id"].get<int64_t>();
  ok("marcar_serie_vendida", {{"serieId", s1}, {"ventaId", 10}, {"clienteNombre", "Ana"}});
  ok("marcar_serie_vendida", {{"serieId", s1}, {"ventaId", 11}, {"clienteNombre", "Otro"}});  // already sold: unchanged
  auto vendidas = ok("listar_series_producto", {{"productoId", p}, {"estado", "VENDIDO"}});
  ASSERT_EQ(vendidas.size(), 1u);
  EXPECT_EQ(vendidas[0]["venta_id"], 10);
  EXPECT_EQ(vendidas[0]["cliente_nombre"], "Ana");
  EXPECT_EQ(vendidas[0]["compra_id"], 7);
  EXPECT_FALSE(vendidas[0]["fecha_venta"].is_null());
  EXPECT_EQ(ok("listar_series_producto", {{"productoId", p}, {"estado", "vendido"}}), json::array());
  EXPECT_EQ(ok("listar_series_producto", {{"productoId", p}}).size(), 2u);
  EXPECT_EQ(ok("series_disponibles", {{"productoId", p}}).size(), 1u);

  ok("devolver_serie", {{"serieId", s1}});
  EXPECT_EQ(ok("series_disponibles", {{"productoId", p}}).size(), 2u);
  EXPECT_EQ(sql_text("SELECT COALESCE(venta_id, 'N') || COALESCE(cliente_nombre, 'N') || COALESCE(fecha_venta, 'N') || compra_id "
                     "FROM numeros_serie WHERE id = " + std::to_string(s1)),
            "NNN7");
  EXPECT_EQ(err("devolver_serie", {{"serieId", 9999}}), "Serie no encontrada");
}

// What a serial's state allows, as both lists of serials give it, and that
// the return accepts exactly that: only a sold serial comes back to stock, and
// a serial still in stock or already returned is refused as it stands.
TEST_F(Lotes, LasAccionesDeUnaSerieSonLasQueAceptaSuDevolucion) {
  struct Caso {
    std::string estado;
    bool devolver;
  };
  const std::vector<Caso> casos = {{"DISPONIBLE", false}, {"VENDIDO", true}, {"DEVUELTO", false}};
  const int64_t p = producto(0, "Celular");
  int n = 0;
  const auto serie = [&](const std::string& estado) {
    const std::string serial = "IMEI" + std::to_string(++n);
    ok("registrar_series", {{"productoId", p}, {"seriales", {serial}}});
    const int64_t id = sql_int("SELECT id FROM numeros_serie WHERE serial = '" + serial + "'");
    if (estado == "VENDIDO") ok("marcar_serie_vendida", {{"serieId", id}, {"ventaId", 10}, {"clienteNombre", "Ana"}});
    if (estado == "DEVUELTO") sql("UPDATE numeros_serie SET estado = 'DEVUELTO' WHERE id = " + std::to_string(id));
    return std::pair{id, serial};
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estado);
    const json esperado = {{"devolver", c.devolver}};
    const auto [id, serial] = serie(c.estado);
    const auto en = [&](const json& lista) {
      for (const auto& s : lista)
        if (s["id"] == id) return s["acciones"];
      return json("no está en la lista");
    };
    EXPECT_EQ(en(ok("listar_series_producto", {{"productoId", p}})), esperado);
    EXPECT_EQ(en(ok("buscar_serie", {{"serial", serial}})), esperado);
    auto r = invoke("devolver_serie", {{"serieId", id}});
    EXPECT_EQ(r.has_value(), c.devolver);
    if (!c.devolver) {
      EXPECT_EQ(r.error().texto(), "Solo se devuelve una serie vendida; esta serie está en estado " + etiqueta_codigo(c.estado) + ".");
      EXPECT_EQ(sql_text("SELECT estado FROM numeros_serie WHERE id = " + std::to_string(id)), c.estado);
    }
  }
}

TEST_F(Lotes, BuscarSerieEnTodosLosProductos) {
  int64_t p = producto(0, "Laptop"), q = producto(0, "Moto");
  ok("registrar_series", {{"productoId", p}, {"seriales", {"XAB9", "ZZZ"}}});
  ok("registrar_series", {{"productoId", q}, {"seriales", {"AB-1"}}});
  auto r = ok("buscar_serie", {{"serial", " ab "}});
  ASSERT_EQ(r.size(), 2u);
  std::set<std::string> encontrados;
  for (const auto& s : r) encontrados.insert(s["serial"].get<std::string>() + "/" + s["producto_nombre"].get<std::string>());
  EXPECT_EQ(encontrados, (std::set<std::string>{"XAB9/Laptop", "AB-1/Moto"}));
  EXPECT_EQ(ok("buscar_serie", {{"serial", "  "}}).size(), 3u);
}

// ---------------------------------------------------------------- serials that are sold

// A product told by serial (requiere_serie) with its units registered one by
// one; each step checks that stock and the serials available agree.
class SeriesVendidas : public TiendaTest {
 protected:
  SeriesVendidas() { caja_abierta(); }
  int64_t celular(const std::vector<std::string>& seriales) {
    const int64_t p = producto_nuevo("Celular A1", 100, 0, 60, {{"requiere_serie", true}});
    if (!seriales.empty()) ok("registrar_series", {{"productoId", p}, {"seriales", seriales}});
    return p;
  }
  static json linea_con(int64_t p, double cantidad, const json& seriales) {
    json l = linea(p, cantidad, 100);
    if (!seriales.is_null()) l["series"] = seriales;
    return l;
  }
  std::string estado(const std::string& serial) {
    return sql_text("SELECT estado || ':' || COALESCE(venta_id, '-') FROM numeros_serie WHERE serial = '" + serial + "'");
  }
  int64_t disponibles(int64_t p) {
    return sql_int("SELECT COUNT(*) FROM numeros_serie WHERE estado = 'DISPONIBLE' AND producto_id = " + std::to_string(p));
  }
  double stock(int64_t p) { return sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)); }
  void concuerdan(int64_t p, int64_t esperado) {
    EXPECT_EQ(disponibles(p), esperado);
    EXPECT_DOUBLE_EQ(stock(p), static_cast<double>(esperado));
  }
};

// A sale of a product told by serial takes one available serial per unit,
// the same at the window and at a till; before, it sold without any and the
// serials stayed available while stock went down.
TEST_F(SeriesVendidas, SeVendePorSusSeriesEnCadaPuerta) {
  const int64_t p = celular({"IMEI-1", "IMEI-2", "IMEI-3"});
  celular({"OTRO-1"});  // another product's serial
  concuerdan(p, 3);
  Context till = contexto_de_terminal();
  ASSERT_TRUE(reg_.invoke(till, "abrir_caja", {{"montoInicial", 0}}).has_value());
  struct Caso {
    const char* que;
    json items;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"sin serie", json::array({linea_con(p, 1, nullptr)}),
       "'Celular A1' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0."},
      {"menos series que unidades", json::array({linea_con(p, 2, {"IMEI-1"})}),
       "'Celular A1' se vende por número de serie: escoja o escanee 2 series (una por unidad); indicó 1."},
      {"más series que unidades", json::array({linea_con(p, 1, {"IMEI-1", "IMEI-2"})}),
       "'Celular A1' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 2."},
      {"serie repetida", json::array({linea_con(p, 2, {"IMEI-1", " imei-1 "})}), "La serie IMEI-1 está repetida en la venta."},
      {"serie de otro producto", json::array({linea_con(p, 1, {"OTRO-1"})}),
       "La serie OTRO-1 no está registrada para 'Celular A1'."},
      // A phone counted in pieces meets the rule of whole pieces first.
      {"cantidad no entera", json::array({linea_con(p, 0.5, {"IMEI-1"})}),
       "El producto 'Celular A1' se vende por unidades enteras: ingrese una cantidad sin decimales (se indicó 0.5)."},
  };
  for (Context* puerta : {&ctx_, &till})
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.que) + (puerta == &till ? " en un terminal" : " en la ventana"));
      auto r = reg_.invoke(*puerta, "registrar_venta", {{"venta", pedido(c.items)}});
      ASSERT_FALSE(r.has_value()) << r->dump();
      EXPECT_EQ(r.error().tipo, TipoError::Invalido);
      EXPECT_EQ(r.error().texto(), c.texto);
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
      concuerdan(p, 3);
    }

  // Picked in the window, scanned in lower case at a till: each is sold with its sale and line.
  const int64_t v1 = vender_id(pedido(json::array({linea_con(p, 1, {"IMEI-2"})})));
  EXPECT_EQ(estado("IMEI-2"), "VENDIDO:" + std::to_string(v1));
  EXPECT_EQ(sql_int("SELECT venta_detalle_id FROM numeros_serie WHERE serial = 'IMEI-2'"),
            sql_int("SELECT id FROM venta_detalles WHERE venta_id = " + std::to_string(v1)));
  concuerdan(p, 2);
  auto r = reg_.invoke(till, "registrar_venta", {{"venta", pedido(json::array({linea_con(p, 1, {" imei-3"})}))}});
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  EXPECT_EQ(estado("IMEI-3"), "VENDIDO:" + std::to_string((*r)["venta"]["id"].get<int64_t>()));
  concuerdan(p, 1);

  // A serial already sold is refused at both doors, and nothing else moves.
  for (Context* puerta : {&ctx_, &till}) {
    auto otra = reg_.invoke(*puerta, "registrar_venta", {{"venta", pedido(json::array({linea_con(p, 1, {"IMEI-2"})}))}});
    ASSERT_FALSE(otra.has_value());
    EXPECT_EQ(otra.error().texto(), "La serie IMEI-2 de 'Celular A1' ya fue vendida.");
  }
  EXPECT_EQ(estado("IMEI-2"), "VENDIDO:" + std::to_string(v1));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);
  concuerdan(p, 1);
  // A serial sent back to its supplier is not in stock: refused at both doors.
  sql("UPDATE numeros_serie SET estado = 'DEVUELTO' WHERE serial = 'IMEI-1'");
  for (Context* puerta : {&ctx_, &till}) {
    SCOPED_TRACE(puerta == &till ? "en un terminal" : "en la ventana");
    auto devuelta = reg_.invoke(*puerta, "registrar_venta", {{"venta", pedido(json::array({linea_con(p, 1, {"IMEI-1"})}))}});
    ASSERT_FALSE(devuelta.has_value()) << devuelta->dump();
    EXPECT_EQ(devuelta.error().texto(), "La serie IMEI-1 de 'Celular A1' no está disponible (estado: Devuelto).");
  }
  EXPECT_EQ(estado("IMEI-1"), "DEVUELTO:-");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 2);
  // A product without serials sells as before.
  vender(pedido(json::array({linea(producto_nuevo("Funda"), 2, 5)})));
}

// Voiding a sale puts its units and their serials back; a return gives back
// the serials it names, or those the line sold first, and refuses one the
// sale did not sell; before, every serial stayed sold.
TEST_F(SeriesVendidas, LaAnulacionYLaDevolucionDevuelvenSusSeries) {
  const int64_t p = celular({"S-1", "S-2", "S-3", "S-4"});
  const int64_t anulada = vender_id(pedido(json::array({linea_con(p, 2, {"S-1", "S-2"})})));
  concuerdan(p, 2);
  anular(anulada);
  EXPECT_EQ(estado("S-1"), "DISPONIBLE:-");
  EXPECT_EQ(estado("S-2"), "DISPONIBLE:-");
  concuerdan(p, 4);

  const int64_t v = vender_id(pedido(json::array({linea_con(p, 3, {"S-3", "S-1", "S-4"})})));
  concuerdan(p, 1);
  auto devolucion = [&](double cantidad, const json& seriales) {
    json item = {{"producto_id", p}, {"cantidad", cantidad}, {"precio_unitario", 100}};
    if (!seriales.is_null()) item["series"] = seriales;
    return invoke("crear_devolucion_interna", {{"ventaId", v}, {"motivo", "no enciende"}, {"items", json::array({item})}});
  };
  auto no_vendida = devolucion(1, {"S-2"});
  ASSERT_FALSE(no_vendida.has_value());
  EXPECT_EQ(no_vendida.error().texto(), "La serie S-2 no fue vendida en esta venta o ya fue devuelta.");
  auto de_mas = devolucion(1, {"S-4", "S-1"});
  ASSERT_FALSE(de_mas.has_value());
  EXPECT_EQ(de_mas.error().texto(), "Indique 1 serie de las unidades devueltas; indicó 2.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_credito"), 0);
  concuerdan(p, 1);

  ASSERT_TRUE(devolucion(1, {"s-4"}).has_value());
  EXPECT_EQ(estado("S-4"), "DISPONIBLE:-");
  EXPECT_EQ(estado("S-3"), "VENDIDO:" + std::to_string(v));
  concuerdan(p, 2);
  // Without names the line's serials come back in the order of their text.
  ASSERT_TRUE(devolucion(1, nullptr).has_value());
  EXPECT_EQ(estado("S-1"), "DISPONIBLE:-");
  EXPECT_EQ(estado("S-3"), "VENDIDO:" + std::to_string(v));
  concuerdan(p, 3);
}

// A purchase of a product told by serial registers one serial per unit it
// brings in, and its void takes them out again; before, it added stock with
// no serial.
TEST_F(SeriesVendidas, UnaCompraRegistraLasSeriesDeSusUnidades) {
  const int64_t p = celular({"YA-1"});
  const int64_t prov = proveedor_nuevo("Distribuidora");
  auto compra = [&](double cantidad, const json& seriales) {
    json item = {{"producto_id", p}, {"cantidad", cantidad}, {"precio_unitario", 60}, {"iva_porcentaje", 0.0}};
    if (!seriales.is_null()) item["series"] = seriales;
    return invoke("registrar_compra", {{"compra",
                                        {{"proveedor_id", prov},
                                         {"items", json::array({item})},
                                         {"forma_pago", "EFECTIVO"},
                                         {"es_credito", false},
                                         {"autorizacion", "1234567890"}}}});
  };
  struct Caso {
    const char* que;
    double cantidad;
    json seriales;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"sin series", 2, nullptr, "'Celular A1' se registra por número de serie: indique 2 series (una por unidad comprada); indicó 0."},
      {"una de menos", 2, {"C-1"}, "'Celular A1' se registra por número de serie: indique 2 series (una por unidad comprada); indicó 1."},
      {"ya registrada", 2, {"C-1", "ya-1"}, "La serie YA-1 de 'Celular A1' ya está registrada."},
      {"repetida", 2, {"C-1", "C-1"}, "La serie C-1 está repetida en la compra."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = compra(c.cantidad, c.seriales);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().texto(), c.texto);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 0);
    concuerdan(p, 1);
  }
  auto r = compra(2, {"C-1", "c-2"});
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  const int64_t compra_id = (*r)["compra"]["id"].get<int64_t>();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM numeros_serie WHERE compra_id = " + std::to_string(compra_id) +
                    " AND estado = 'DISPONIBLE' AND serial IN ('C-1', 'C-2')"),
            2);
  concuerdan(p, 3);
  // Voided, the purchase takes its units and their serials back to the supplier.
  ok("anular_compra", {{"id", compra_id}, {"motivo", "error de digitación"}});
  EXPECT_EQ(estado("C-1"), "DEVUELTO:-");
  EXPECT_EQ(estado("C-2"), "DEVUELTO:-");
  concuerdan(p, 1);
}

// Serials registered by hand are units on the shelf: the units stock did not
// count yet enter it; units already counted (bought before their serials
// were kept) are not counted twice. Before, registering added no stock.
TEST_F(SeriesVendidas, RegistrarSeriesPoneEnStockLasUnidadesQueNoContaba) {
  const int64_t p = producto_nuevo("Laptop", 500, 2, 300, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", p}, {"seriales", {"L-1", "L-2"}}});
  concuerdan(p, 2);
  ok("registrar_series", {{"productoId", p}, {"seriales", {"L-3", "L-2"}}});
  concuerdan(p, 3);
  EXPECT_EQ(sql_text("SELECT tipo || ' ' || cantidad FROM movimientos_inventario WHERE producto_id = " +
                     std::to_string(p) + " ORDER BY id DESC LIMIT 1"),
            "ENTRADA 1.0");
  // A product not told by serial keeps its stock as it is.
  const int64_t q = producto_nuevo("Cable", 5, 0);
  ok("registrar_series", {{"productoId", q}, {"seriales", {"K-1"}}});
  EXPECT_DOUBLE_EQ(stock(q), 0);
}

// The commands that change a serial by hand, outside a sale or a return, on a
// product told by serial: marking one sold would leave its unit in stock,
// bringing a sold one back would put a serial on the shelf that stock does
// not count. Each is refused with what to do instead, nothing moves, and
// neither list of serials offers the return. Before, both changed the serial
// and left stock as it was. A product not told by serial keeps its serials as
// a note, marked and returned by hand as before.
TEST_F(SeriesVendidas, LosCambiosAManoNoSeparanLasSeriesDelStock) {
  const int64_t p = celular({"M-1", "M-2", "M-3"});
  const int64_t v = vender_id(pedido(json::array({linea_con(p, 1, {"M-1"})})));
  concuerdan(p, 2);
  const auto id_de = [&](const std::string& serial) {
    return sql_int("SELECT id FROM numeros_serie WHERE serial = '" + serial + "'");
  };
  struct Caso {
    const char* comando;
    json args;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"marcar_serie_vendida", {{"serieId", id_de("M-2")}, {"ventaId", v}, {"clienteNombre", "Ana"}},
       "La serie M-2 de 'Celular A1' se vende con su venta: escójala en la línea de la venta al cobrar, que también "
       "descuenta la unidad del stock."},
      {"devolver_serie", {{"serieId", id_de("M-1")}},
       "Esta serie vuelve a estar disponible con la devolución o la anulación de su venta, que devuelve también la "
       "unidad al stock."},
      {"marcar_serie_vendida", {{"serieId", 99999}, {"ventaId", v}}, "Serie no encontrada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto r = invoke(c.comando, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().texto(), c.texto);
    EXPECT_EQ(estado("M-1"), "VENDIDO:" + std::to_string(v));
    EXPECT_EQ(estado("M-2"), "DISPONIBLE:-");
    concuerdan(p, 2);
  }
  for (const auto& lista : {ok("listar_series_producto", {{"productoId", p}}), ok("buscar_serie", {{"serial", "M-"}})})
    for (const auto& s : lista) EXPECT_EQ(s["acciones"], json({{"devolver", false}})) << s.dump();
  // The sale's return is the way back, and it puts the unit in stock too.
  ASSERT_TRUE(invoke("crear_devolucion_interna",
                     {{"ventaId", v},
                      {"motivo", "cambio"},
                      {"items", json::array({{{"producto_id", p}, {"cantidad", 1}, {"precio_unitario", 100}, {"series", {"M-1"}}}})}})
                  .has_value());
  concuerdan(p, 3);

  const int64_t nota = producto_nuevo("Parlante", 20, 5);
  ok("registrar_series", {{"productoId", nota}, {"seriales", {"N-1"}}});
  ok("marcar_serie_vendida", {{"serieId", id_de("N-1")}, {"ventaId", v}, {"clienteNombre", "Ana"}});
  EXPECT_EQ(estado("N-1"), "VENDIDO:" + std::to_string(v));
  ok("devolver_serie", {{"serieId", id_de("N-1")}});
  EXPECT_EQ(estado("N-1"), "DISPONIBLE:-");
  EXPECT_DOUBLE_EQ(stock(nota), 5);
}

// A combo whose components include one told by serial sells that unit by its
// serial, fixed or chosen by the customer: the line's serials go each to the
// component they are registered for. Before, the combo sold without any and
// the component's serials stayed available while its stock went down.
TEST_F(SeriesVendidas, UnComboVendeConSusSeriesLosComponentesQueLasLlevan) {
  const int64_t p = celular({"K-1", "K-2", "K-3"});
  const int64_t chip = producto_nuevo("Chip", 5, 0, 1, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", chip}, {"seriales", {"CH-1", "CH-2"}}});
  const int64_t funda = producto_nuevo("Funda", 5, 10);
  const int64_t fijo = producto_nuevo("Kit celular", 120, 0, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente_nuevo(fijo, p, 1);
  componente_nuevo(fijo, chip, 1);
  componente_nuevo(fijo, funda, 1);
  const int64_t flexible = producto_nuevo("Arme su kit", 110, 0, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  const auto de_flexible = [&](double cantidad, const json& seriales) {
    json l = linea_con(flexible, cantidad, seriales);
    l["combo_seleccion"] = json::array({json{{"producto_hijo_id", p}, {"cantidad", 1}}, json{{"producto_hijo_id", funda}, {"cantidad", 1}}});
    return l;
  };
  concuerdan(p, 3);
  struct Caso {
    const char* que;
    json linea;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"fijo sin series", linea_con(fijo, 1, nullptr),
       "'Celular A1' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0."},
      {"fijo sin la del chip", linea_con(fijo, 1, {"K-1"}),
       "'Chip' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0."},
      {"fijo con una ajena", linea_con(fijo, 1, {"K-1", "CH-1", "OTRA"}),
       "La serie OTRA no está registrada para ningún componente de 'Kit celular'."},
      {"fijo con una repetida", linea_con(fijo, 1, {"K-1", "k-1"}), "La serie K-1 está repetida en la venta."},
      {"flexible sin series", de_flexible(2, nullptr),
       "'Celular A1' se vende por número de serie: escoja o escanee 2 series (una por unidad); indicó 0."},
      {"flexible con la del chip, que no eligió", de_flexible(1, {"K-1", "CH-1"}),
       "La serie CH-1 no está registrada para ningún componente de 'Arme su kit'."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = invoke("registrar_venta", {{"venta", pedido(json::array({c.linea}))}});
    ASSERT_FALSE(r.has_value()) << r->dump();
    EXPECT_EQ(r.error().tipo, TipoError::Invalido);
    EXPECT_EQ(r.error().texto(), c.texto);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 0);
    concuerdan(p, 3);
    concuerdan(chip, 2);
  }
  const int64_t v1 = vender_id(pedido(json::array({linea_con(fijo, 1, {"ch-2", "K-2"})})));
  EXPECT_EQ(estado("K-2"), "VENDIDO:" + std::to_string(v1));
  EXPECT_EQ(estado("CH-2"), "VENDIDO:" + std::to_string(v1));
  concuerdan(p, 2);
  concuerdan(chip, 1);
  const int64_t v2 = vender_id(pedido(json::array({de_flexible(2, {"K-3", "K-1"})})));
  EXPECT_EQ(estado("K-1"), "VENDIDO:" + std::to_string(v2));
  EXPECT_EQ(estado("K-3"), "VENDIDO:" + std::to_string(v2));
  concuerdan(p, 0);
  EXPECT_DOUBLE_EQ(stock(funda), 7);
  // Voided, the combo's sale brings its components' serials back with their units.
  anular(v1);
  EXPECT_EQ(estado("K-2"), "DISPONIBLE:-");
  EXPECT_EQ(estado("CH-2"), "DISPONIBLE:-");
  concuerdan(p, 1);
  concuerdan(chip, 2);
  // A combo given back brings its components' serials back with their units:
  // the one named, or the line's first in the order of their text.
  const auto devolver = [&](const json& seriales) {
    json item = {{"producto_id", flexible}, {"cantidad", 1}, {"precio_unitario", 110}};
    if (!seriales.is_null()) item["series"] = seriales;
    return invoke("crear_devolucion_interna", {{"ventaId", v2}, {"motivo", "cambio"}, {"items", json::array({item})}});
  };
  auto ajena = devolver({"K-2"});
  ASSERT_FALSE(ajena.has_value());
  EXPECT_EQ(ajena.error().texto(), "La serie K-2 no fue vendida en esta venta o ya fue devuelta.");
  ASSERT_TRUE(devolver({"k-3"}).has_value());
  EXPECT_EQ(estado("K-3"), "DISPONIBLE:-");
  concuerdan(p, 2);
  ASSERT_TRUE(devolver(nullptr).has_value());
  EXPECT_EQ(estado("K-1"), "DISPONIBLE:-");
  concuerdan(p, 3);
  EXPECT_DOUBLE_EQ(stock(funda), 10);
}

// Every statement that writes a serial's row lives in the rule of serials
// (catalogo/series), which moves a product's stock with its serials: a
// command writing the table on its own could change a serial while stock
// stays. The demo reset empties the table with everything else.
TEST(EscritoresDeSeries, SoloLaReglaDeSeriesEscribeSusFilas) {
  const std::filesystem::path src = std::filesystem::path(POS_SOURCE_DIR) / "src";
  const std::regex escritura(R"((INSERT\s+(OR\s+\w+\s+)?INTO|REPLACE\s+INTO|UPDATE(\s+OR\s+\w+)?|DELETE\s+FROM)\s+numeros_serie\b)",
                             std::regex::icase);
  const std::set<std::string> permitidos = {"catalogo/series.cpp", "ajustes/demo.cpp"};
  std::set<std::string> escritores;
  for (const auto& e : std::filesystem::recursive_directory_iterator(src)) {
    if (!e.is_regular_file()) continue;
    const auto ext = e.path().extension();
    if (ext != ".cpp" && ext != ".hpp" && ext != ".inc") continue;
    std::ifstream f(e.path());
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string texto = ss.str();
    if (texto.find("numeros_serie") != std::string::npos && std::regex_search(texto, escritura))
      escritores.insert(std::filesystem::relative(e.path(), src).generic_string());
  }
  // The scan finds the rule itself, so it reads the sources it should.
  EXPECT_TRUE(escritores.contains("catalogo/series.cpp"));
  for (const auto& f : escritores) EXPECT_TRUE(permitidos.contains(f)) << f << " escribe numeros_serie fuera de catalogo/series";
}

// ---------------------------------------------------------------- lots of a product

TEST_F(Lotes, LotesDeUnProductoAjusteYBorrado) {
  int64_t p = producto(30, "Prod", "", "KG");  // weighed: a lot may hold 12.5
  int64_t tarde = lote_directo(p, "2025-01-31", 5);
  int64_t pronto = lote_directo(p, "2024-12-01", 3);
  auto l = ok("listar_lotes_producto", {{"productoId", p}});
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["id"], pronto);
  EXPECT_EQ(l[1]["id"], tarde);

  ok("ajustar_cantidad_lote", {{"loteId", tarde}, {"cantidad", 12.5}});
  EXPECT_EQ(sql_num("SELECT cantidad FROM lotes_caducidad WHERE id = " + std::to_string(tarde)), 12.5);
  ok("ajustar_cantidad_lote", {{"loteId", pronto}, {"cantidad", -5}});
  EXPECT_EQ(sql_num("SELECT cantidad FROM lotes_caducidad WHERE id = " + std::to_string(pronto)), 0);
  EXPECT_EQ(sql_num("SELECT cantidad_inicial FROM lotes_caducidad WHERE id = " + std::to_string(pronto)), 3);
  EXPECT_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)), 30);
  EXPECT_EQ(ok("listar_lotes_producto", {{"productoId", p}}).size(), 1u);
  ok("eliminar_lote_caducidad", {{"loteId", tarde}});
  ok("eliminar_lote_caducidad", {{"loteId", 9999}});
  ok("ajustar_cantidad_lote", {{"loteId", 9999}, {"cantidad", 1}});
  EXPECT_EQ(ok("listar_lotes_producto", {{"productoId", p}}), json::array());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM lotes_caducidad"), 1);
}

TEST_F(Lotes, RegistrarLoteCompruebaCantidadFechasYStock) {
  int64_t p = producto(10);
  lote_directo(p, "2026-01-01", 7);
  lote_directo(p, "2026-02-01", 0);
  struct Caso {
    json args;
    std::string error;  // empty: accepted
  };
  const Caso casos[] = {
      {{{"cantidad", 0}, {"fechaCaducidad", "nada"}}, "La cantidad debe ser mayor a 0"},
      {{{"cantidad", -1}}, "La cantidad debe ser mayor a 0"},
      {{{"fechaCaducidad", "2025-02-30"}}, "Fecha de caducidad inválida: '2025-02-30'. Formato esperado: YYYY-MM-DD"},
      {{{"fechaCaducidad", " 31/12/2026 "}}, "Fecha de caducidad inválida: '31/12/2026'. Formato esperado: YYYY-MM-DD"},
      {{{"fechaCaducidad", ""}}, "Fecha de caducidad inválida: ''. Formato esperado: YYYY-MM-DD"},
      {{{"fechaElaboracion", "ayer"}}, "Fecha de elaboración inválida: 'ayer'. Formato esperado: YYYY-MM-DD"},
      {{{"cantidad", 4}},
       "No se puede agregar lote: stock actual 10, ya asignados a lotes 7, disponible para asignar 3. Si recibió más "
       "unidades, registre una compra — esto crea el lote y suma al stock automáticamente."},
      {{{"productoId", 999}}, "Producto no encontrado"},
      {{{"cantidad", 3}, {"fechaElaboracion", "  "}}, ""},  // exactly the free quantity
      {{{"cantidad", 4}, {"compraId", 5}}, ""},             // with a purchase: no stock check
  };
  for (const auto& c : casos) {
    json args = {{"productoId", p}, {"fechaCaducidad", "2026-12-31"}, {"cantidad", 1}};
    for (auto it = c.args.begin(); it != c.args.end(); ++it) args[it.key()] = it.value();
    auto r = invoke("registrar_lote_caducidad", args);
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << args.dump() << (r ? "" : r.error().texto());
    } else {
      ASSERT_FALSE(r.has_value()) << args.dump();
      EXPECT_EQ(r.error(), c.error);
    }
  }
  EXPECT_EQ(sql_text("SELECT quote(fecha_elaboracion) FROM lotes_caducidad WHERE cantidad = 3"), "NULL");
  EXPECT_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)), 10);

  // With lots holding more than the stock, the free quantity shown is 0.
  int64_t q = producto(10);
  lote_directo(q, "2026-01-01", 12);
  EXPECT_NE(err("registrar_lote_caducidad", {{"productoId", q}, {"fechaCaducidad", " 2026-12-31 "}, {"cantidad", 1}})
                .find("ya asignados a lotes 12, disponible para asignar 0."),
            std::string::npos);
  // The dates are checked and stored trimmed: every listing compares them as days.
  int64_t id = ok("registrar_lote_caducidad", {{"productoId", q}, {"fechaCaducidad", " 2026-12-31 "}, {"cantidad", 1},
                                              {"compraId", 1}, {"lote", "A1"}, {"observacion", "nota"},
                                              {"fechaElaboracion", " 2026-06-01"}})
                   .get<int64_t>();
  EXPECT_EQ(sql_text("SELECT fecha_caducidad || '|' || lote || '|' || cantidad_inicial || '|' || observacion || '|' || "
                     "compra_id || '|' || fecha_elaboracion FROM lotes_caducidad WHERE id = " + std::to_string(id)),
            "2026-12-31|A1|1.0|nota|1|2026-06-01");
}

TEST_F(Lotes, RepararFechasDeNumerosDeHoja) {
  EXPECT_EQ(ok("reparar_fechas_caducidad"), json({{"revisados", 0}, {"reparados", 0}, {"ejemplos", json::array()}}));
  int64_t p = producto(100);
  int64_t a = lote_directo(p, "45823", 1);
  for (const char* intacta : {"2025-06-15", "29999", "100100", "45,823", "abc"}) lote_directo(p, intacta, 1);
  int64_t b = lote_directo(p, "45823.75", 1);
  int64_t c = lote_directo(p, " 45823 ", 1);
  sql("UPDATE lotes_caducidad SET fecha_elaboracion = '45000' WHERE id = " + std::to_string(c));
  auto r = ok("reparar_fechas_caducidad");
  EXPECT_EQ(r["revisados"], 8);
  EXPECT_EQ(r["reparados"], 3);
  ASSERT_EQ(r["ejemplos"].size(), 3u);
  EXPECT_EQ(r["ejemplos"][0], json({{"id", a}, {"fecha_caducidad_antes", "45823"}, {"fecha_caducidad_despues", "2025-06-15"},
                                    {"fecha_elaboracion_antes", ""}, {"fecha_elaboracion_despues", nullptr}}));
  EXPECT_EQ(r["ejemplos"][2]["fecha_elaboracion_despues"], "2023-03-15");
  EXPECT_EQ(sql_text("SELECT fecha_caducidad FROM lotes_caducidad WHERE id = " + std::to_string(b)), "2025-06-15");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM lotes_caducidad WHERE fecha_caducidad IN ('29999', '100100', '45,823', 'abc')"), 4);
  EXPECT_EQ(ok("reparar_fechas_caducidad")["reparados"], 0);

  for (int i = 0; i < 12; ++i) lote_directo(p, std::to_string(45000 + i), 1);
  auto r2 = ok("reparar_fechas_caducidad");
  EXPECT_EQ(r2["reparados"], 12);
  EXPECT_EQ(r2["ejemplos"].size(), 10u);
}

// ---------------------------------------------------------------- expiry state and alerts

TEST_F(Lotes, EstadosYAlertasSegunLaVentana) {
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('caducidad_dias_alerta', '14')");
  int64_t leche = producto(100, "Leche Entera", "L-1");
  int64_t yogurt = producto(100, "Yogurt", "leche-01");
  int64_t pan = producto(100, "Pan", "PAN");
  int64_t en10 = lote_directo(leche, dentro_de(10), 4);
  int64_t en15 = lote_directo(yogurt, dentro_de(15), 6);
  int64_t ayer = lote_directo(pan, dentro_de(-1), 2);
  int64_t hoy = lote_directo(pan, dentro_de(0), 1);
  int64_t agotado = lote_directo(pan, dentro_de(-30), 0);
  int64_t serial = lote_directo(pan, "46265", 3);

  auto todos = ok("listar_todos_lotes", json::object());
  EXPECT_EQ(todos["dias_alerta"], 14);
  std::map<int64_t, json> por_id;
  for (const auto& l : todos["lotes"]) por_id[l["id"].get<int64_t>()] = l;
  ASSERT_EQ(por_id.size(), 5u);  // the exhausted lot is left out
  EXPECT_EQ(por_id[en10]["estado"], "POR_VENCER");
  EXPECT_EQ(por_id[en10]["dias_restantes"], 10);
  EXPECT_EQ(por_id[en15]["estado"], "OK");
  EXPECT_EQ(por_id[en15]["dias_restantes"], 15);
  EXPECT_EQ(por_id[ayer]["estado"], "VENCIDO");
  EXPECT_EQ(por_id[ayer]["dias_restantes"], -1);
  EXPECT_EQ(por_id[hoy]["estado"], "POR_VENCER");
  EXPECT_EQ(por_id[hoy]["dias_restantes"], 0);
  EXPECT_EQ(por_id[serial]["estado"], "VENCIDO");
  EXPECT_LT(por_id[serial]["dias_restantes"].get<int64_t>(), -2000000);
  EXPECT_EQ(por_id[en10]["producto_unidad"], "UND");
  EXPECT_EQ(todos["vencidos"], 2);
  EXPECT_EQ(todos["por_vencer"], 2);
  EXPECT_EQ(todos["ok"], 1);
  EXPECT_EQ(todos["total_unidades"], 16.0);

  auto con_agotados = ok("listar_todos_lotes", {{"incluirAgotados", true}});
  EXPECT_EQ(con_agotados["lotes"].size(), 6u);
  auto vencidos = ok("listar_todos_lotes", {{"filtroEstado", "VENCIDO"}, {"incluirAgotados", true}});
  EXPECT_EQ(vencidos["lotes"].size(), 3u);
  EXPECT_EQ(vencidos["por_vencer"], 0);
  EXPECT_EQ(vencidos["ok"], 0);
  EXPECT_EQ(ok("listar_todos_lotes", {{"filtroEstado", "por_vencer"}})["lotes"].size(), 2u);
  auto ninguno = ok("listar_todos_lotes", {{"filtroEstado", "RARO"}});
  EXPECT_EQ(ninguno["lotes"], json::array());
  EXPECT_EQ(ninguno["total_unidades"], 0.0);
  auto buscados = ok("listar_todos_lotes", {{"busquedaProducto", "  LECHE "}});
  std::set<int64_t> ids;
  for (const auto& l : buscados["lotes"]) ids.insert(l["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::set<int64_t>{en10, en15}));
  EXPECT_EQ(ok("listar_todos_lotes", {{"busquedaProducto", "   "}})["lotes"].size(), 5u);

  auto alertas = ok("alertas_caducidad");
  std::vector<int64_t> orden;
  for (const auto& l : alertas["lotes"]) orden.push_back(l["id"].get<int64_t>());
  // By the text of the date: the day number "46265" sorts after the dates.
  EXPECT_EQ(orden, (std::vector<int64_t>{ayer, hoy, en10, serial}));
  EXPECT_EQ(alertas["vencidos"], 2);
  EXPECT_EQ(alertas["por_vencer"], 2);
  EXPECT_EQ(alertas["dias_alerta"], 14);
  (void)agotado;
}

// Every batch is listed a page at a time by expiry date and id, each page
// after the batch the last one ended on, with the figures of every batch the
// filters let through on each page.
TEST_F(Lotes, TodosLosLotesEnPaginasConLasCifrasDeTodos) {
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('caducidad_dias_alerta', '14')");
  const int64_t leche = producto(100, "Leche Entera", "L-1");
  const int64_t pan = producto(100, "Pan", "PAN");
  // Two batches share each date; one of bread is exhausted.
  for (int d : {-3, -3, 5, 5, 20, 20, 40}) lote_directo(leche, dentro_de(d), 2);
  for (int d : {-1, 5, 30}) lote_directo(pan, dentro_de(d), 1);
  lote_directo(pan, dentro_de(8), 0);
  struct Caso {
    json args;
    size_t lotes;
    int64_t limite;
  };
  const Caso casos[] = {
      {json::object(), 10, 3},
      {{{"incluirAgotados", true}}, 11, 4},
      {{{"filtroEstado", "POR_VENCER"}}, 3, 2},
      {{{"busquedaProducto", "pan"}}, 3, 1},
      {json::object(), 10, 10},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.args.dump() + " de " + std::to_string(c.limite));
    const json todo = ok("listar_todos_lotes", c.args);
    ASSERT_EQ(todo["lotes"].size(), c.lotes);
    EXPECT_FALSE(todo["hay_mas"].get<bool>());
    json args = c.args;
    args["limite"] = c.limite;
    json leidos = json::array();
    for (int vuelta = 0; vuelta < 20; ++vuelta) {
      json r = ok("listar_todos_lotes", args);
      EXPECT_LE(r["lotes"].size(), static_cast<size_t>(c.limite));
      for (const char* cifra : {"vencidos", "por_vencer", "ok", "total_unidades", "dias_alerta"}) EXPECT_EQ(r[cifra], todo[cifra]) << cifra;
      for (const auto& l : r["lotes"]) leidos.push_back(l);
      if (!r["hay_mas"].get<bool>()) break;
      args["despuesFecha"] = r["lotes"].back()["fecha_caducidad"];
      args["despuesId"] = r["lotes"].back()["id"];
    }
    EXPECT_EQ(leidos, todo["lotes"]);
  }
}

TEST_F(Lotes, VentanaDeAlertaMalEscritaVale7) {
  struct Caso {
    std::optional<std::string> valor;
    int64_t n;
  };
  const Caso casos[] = {{"+14", 14}, {"14 ", 7}, {"7.5", 7}, {"", 7}, {"diez", 7}, {"-3", -3}, {"0", 0}, {std::nullopt, 7}};
  for (const auto& c : casos) {
    if (c.valor) sql("INSERT OR REPLACE INTO config (key, value) VALUES ('caducidad_dias_alerta', '" + *c.valor + "')");
    else sql("DELETE FROM config WHERE key = 'caducidad_dias_alerta'");
    EXPECT_EQ(ok("alertas_caducidad")["dias_alerta"], c.n) << (c.valor ? *c.valor : "(sin clave)");
    EXPECT_EQ(ok("listar_todos_lotes", json::object())["dias_alerta"], c.n);
  }
}

// One batch whose date is no date (typed day/month/year, or anything else)
// leaves the listings of everyone else's batches whole; the repair turns a
// day/month/year into its date, after which the batch lists again.
TEST_F(Lotes, FechaIlegibleNoRompeLosListadosYLaReparacionLaConvierte) {
  int64_t p = producto(10);
  int64_t vence = lote_directo(p, dentro_de(3), 1);
  int64_t dma = lote_directo(p, "31/12/2026", 1);
  lote_directo(p, "no es fecha", 1);
  // Kept with a blank before it by an older version.
  int64_t blanco = lote_directo(p, " " + dentro_de(4), 1);
  for (const json& filtro : {json::object(), json{{"filtroEstado", "POR_VENCER"}}}) {
    auto l = ok("listar_todos_lotes", filtro);
    ASSERT_EQ(l["lotes"].size(), 1u) << filtro.dump();
    EXPECT_EQ(l["lotes"][0]["id"], vence);
  }
  auto alertas = ok("alertas_caducidad");
  ASSERT_EQ(alertas["lotes"].size(), 1u);
  EXPECT_EQ(alertas["lotes"][0]["id"], vence);

  auto r = ok("reparar_fechas_caducidad");
  EXPECT_EQ(r["reparados"], 2);
  EXPECT_EQ(r["ejemplos"][0]["id"], dma);
  EXPECT_EQ(r["ejemplos"][0]["fecha_caducidad_despues"], "2026-12-31");
  EXPECT_EQ(r["ejemplos"][1]["id"], blanco);
  EXPECT_EQ(r["ejemplos"][1]["fecha_caducidad_despues"], dentro_de(4));
  EXPECT_EQ(sql_text("SELECT fecha_caducidad FROM lotes_caducidad WHERE id = " + std::to_string(dma)), "2026-12-31");
  EXPECT_EQ(ok("listar_todos_lotes", json::object())["lotes"].size(), 3u);
}

TEST(FechasDeHoja, DiaMesAnioAFecha) {
  struct Caso {
    const char* texto;
    std::optional<std::string> fecha;
  };
  const Caso casos[] = {{"31/12/2026", "2026-12-31"}, {" 1/2/2027 ", "2027-02-01"}, {"29/02/2028", "2028-02-29"},
                        {"29/02/2027", std::nullopt},  {"31/04/2026", std::nullopt}, {"12/31/2026", std::nullopt},
                        {"31/12/26", std::nullopt},    {"31-12-2026", std::nullopt}, {"2026/12/31", std::nullopt},
                        {"31/12/2026/1", std::nullopt}, {"", std::nullopt},          {"a1/12/2026", std::nullopt}};
  for (const auto& c : casos) EXPECT_EQ(fecha_dma_a_iso(c.texto), c.fecha) << c.texto;
}

// ---------------------------------------------------------------- spreadsheet day numbers

TEST(FechasDeHoja, DeNumeroAFecha) {
  struct Caso {
    double n;
    std::optional<std::string> fecha;
  };
  const Caso casos[] = {{0.5, std::nullopt},   {110000.5, std::nullopt}, {1, "1900-01-01"},     {59, "1900-02-28"},
                        {60, "1900-02-28"},    {60.5, "1900-02-28"},     {61, "1900-03-01"},    {30000, "1982-02-18"},
                        {45000, "2023-03-15"}, {45000.75, "2023-03-15"}, {45823, "2025-06-15"}, {46265, "2026-08-31"},
                        {100000, "2173-10-14"}, {110000, "2201-03-02"}, {std::nan(""), std::nullopt}};
  for (const auto& c : casos) EXPECT_EQ(serial_excel_a_fecha(c.n), c.fecha) << c.n;
}

TEST(FechasDeHoja, NumeroEscritoComoTexto) {
  struct Caso {
    std::string texto;
    std::optional<double> n;
  };
  const Caso casos[] = {{" 45000 ", 45000},        {"45000.5", 45000.5}, {"29999", std::nullopt},
                        {"100000.01", std::nullopt}, {"100000", 100000},   {"2025-06-15", std::nullopt},
                        {"4,5", std::nullopt},      {"1.2.3", std::nullopt}, {".", std::nullopt},
                        {"", std::nullopt},          {"+45000", std::nullopt}, {"4.5e4", std::nullopt}};
  for (const auto& c : casos) EXPECT_EQ(serial_excel_de_texto(c.texto), c.n) << c.texto;
}

TEST(FechasDeHoja, FechaIso) {
  for (const char* si : {"2026-12-31", "2024-02-29", "2026-1-5"}) EXPECT_TRUE(es_fecha_iso(si)) << si;
  for (const char* no : {"2025-02-30", "31/12/2026", "", "2026-13-01", "26-12-31", "2026-12-31x", "2026-12-31 "})
    EXPECT_FALSE(es_fecha_iso(no)) << no;
}

}  // namespace
}  // namespace pos::test

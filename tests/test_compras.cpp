// Purchases entered by hand: stock, moving-average cost, packs, batches and
// the payable they raise; voiding and returns that take them back; the
// history's listings and the indexes they read through.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "compras/compras.hpp"
#include "platform/data_dir.hpp"
#include "util/money.hpp"
#include "util/reloj.hpp"
#include "db/filas_compras.hpp"
#include "huella_db.hpp"
#include "support/fixture.hpp"
#include "support/planes_consulta.hpp"

namespace pos::test {
namespace {

class Compras : public PosTest {
 protected:
  Compras() {
    sesion_admin();
    sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (1, '1790012344001', 'Distribuidora Sur')");
  }

  // A product with its stock and costs as a catalogue might hold them,
  // counted in `unidad` ("KG" for one bought in fractions).
  int64_t producto(const std::string& nombre, double stock, double precio_costo, double costo_promedio = 0,
                   const std::string& unidad = "UND") {
    sql("INSERT INTO productos (codigo, nombre, precio_costo, costo_promedio, precio_venta, stock_actual, unidad_medida) "
        "VALUES ('" + nombre + "', '" + nombre + "', " + std::to_string(precio_costo) + ", " +
        std::to_string(costo_promedio) + ", 10, " + std::to_string(stock) + ", '" + unidad + "')");
    return sql_int("SELECT MAX(id) FROM productos");
  }

  // One returned line.
  static json dev(int64_t linea, double cantidad) { return {{"compra_detalle_id", linea}, {"cantidad", cantidad}}; }

  static json item(int64_t producto_id, double cantidad, double precio, double iva = 15) {
    return {{"producto_id", producto_id}, {"cantidad", cantidad}, {"precio_unitario", precio}, {"iva_porcentaje", iva}};
  }

  json compra(const std::vector<json>& items, json extra = json::object()) {
    // A supplier's printed invoice or sales note carries its authorisation.
    json c = {{"proveedor_id", 1},   {"items", json(items)},           {"forma_pago", "EFECTIVO"},
              {"es_credito", false}, {"autorizacion", "1234567890"}};
    for (auto& [k, v] : extra.items()) c[k] = v;
    return c;
  }

  json registrar(const std::vector<json>& items, json extra = json::object()) {
    return ok("registrar_compra", {{"compra", compra(items, std::move(extra))}});
  }

  double stock(int64_t p) { return sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)); }
  double promedio(int64_t p) { return sql_num("SELECT costo_promedio FROM productos WHERE id = " + std::to_string(p)); }
  double lote(int64_t compra) {
    return sql_num("SELECT COALESCE(SUM(cantidad), 0) FROM lotes_caducidad WHERE compra_id = " + std::to_string(compra));
  }
  double saldo(int64_t compra) {
    return sql_num("SELECT saldo FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(compra));
  }
  std::string estado_cuenta(int64_t compra) {
    return sql_text("SELECT estado FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(compra));
  }
};

// A purchase is stored in cents: each line to the cent and each rate's VAT
// its base x rate, halves up (10 x 4.35 at 15 % is 43.50 with 6.53 of VAT,
// not 6.5249999...), so a payment of the total settles the payable exactly.
TEST_F(Compras, ImportesEnCentavosConElIvaDeCadaTarifa) {
  const int64_t p = producto("Aceite", 0, 1), q = producto("Arroz", 0, 1), r0 = producto("Sal", 0, 1);
  struct Caso {
    const char* nombre;
    std::vector<json> items;
    double subtotal, iva, total;
  };
  const Caso casos[] = {
      {"medio centavo de IVA", {item(p, 10, 4.35)}, 43.50, 6.53, 50.03},
      {"tres tarifas", {item(p, 3, 1.10), item(q, 1, 1.45, 5), item(r0, 3, 0.333, 0)}, 5.75, 0.57, 6.32},
      {"dos lineas de una tarifa suman su base", {item(p, 1, 1.03), item(q, 1, 1.03)}, 2.06, 0.31, 2.37},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = registrar(c.items, {{"forma_pago", "CREDITO"}});
    const int64_t id = r["compra"]["id"].get<int64_t>();
    const std::string donde = " WHERE id = " + std::to_string(id);
    EXPECT_EQ(sql_text("SELECT printf('%.12g|%.12g|%.12g', subtotal, iva, total) FROM compras" + donde),
              fmt::format("{:.12g}|{:.12g}|{:.12g}", c.subtotal, c.iva, c.total));
    EXPECT_DOUBLE_EQ(r["compra"]["total"].get<double>(), c.total);
    EXPECT_EQ(sql_text("SELECT printf('%.12g', saldo) FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(id)),
              fmt::format("{:.12g}", c.total));
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compra_detalles WHERE compra_id = " + std::to_string(id) +
                      " AND ABS(subtotal * 100 - ROUND(subtotal * 100)) > 1e-6"),
              0);
  }
  // Paying the total settles the payable: what was paid is what was owed.
  const int64_t id = registrar({item(p, 10, 4.35)}, {{"forma_pago", "CREDITO"}})["compra"]["id"].get<int64_t>();
  const int64_t cuenta = sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(id));
  ok("registrar_pago_proveedor", {{"cuentaId", cuenta}, {"monto", 50.03}, {"formaPago", "EFECTIVO"}});
  EXPECT_EQ(estado_cuenta(id), "PAGADA");
  EXPECT_EQ(sql_text("SELECT printf('%.12g|%.12g', monto_pagado - monto_total, saldo) FROM cuentas_por_pagar WHERE id = " +
                     std::to_string(cuenta)),
            "0|0");
}

TEST_F(Compras, CostoPromedioMovilEnComprasSucesivas) {
  // A catalogue product that never kept an average (stored 0) but has stock at a known cost.
  const int64_t con_stock = producto("Arroz", 10, 2.0);
  const int64_t nuevo = producto("Azucar", 0, 0);
  const int64_t negativo = producto("Sal", -3, 5, 5);
  struct Paso {
    int64_t producto;
    double cantidad, costo, stock, promedio;
  };
  const Paso pasos[] = {
      {con_stock, 5, 3.2, 15, 2.4},             // averages against its last cost, not against 0
      {con_stock, 15, 4.0, 30, 3.2},            // (2.4 * 15 + 4 * 15) / 30
      {nuevo, 4, 5, 4, 5},                      // the first purchase takes its own cost
      {nuevo, 6, 2, 10, 3.2},                   // (5 * 4 + 2 * 6) / 10
      {negativo, 2, 4, -1, 4},                  // nothing on hand: the purchase's cost
      {negativo, 3, 6, 2, 6},                   // still nothing on hand before it
  };
  for (const auto& p : pasos) {
    double antes = stock(p.producto);
    auto r = registrar({item(p.producto, p.cantidad, p.costo)});
    const int64_t id = r["compra"]["id"].get<int64_t>();
    EXPECT_DOUBLE_EQ(stock(p.producto), p.stock);
    EXPECT_NEAR(promedio(p.producto), p.promedio, 1e-9) << p.producto << " " << p.cantidad;
    EXPECT_DOUBLE_EQ(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(p.producto)), p.costo);
    auto mov = "SELECT stock_anterior || '|' || stock_nuevo || '|' || costo_unitario FROM movimientos_inventario "
               "WHERE tipo = 'INGRESO_COMPRA' AND referencia_id = " + std::to_string(id);
    EXPECT_EQ(sql_text(mov), sql_text("SELECT " + std::to_string(antes) + " || '|' || " + std::to_string(p.stock) +
                                      " || '|' || " + std::to_string(p.costo)));
  }
  EXPECT_EQ(sql_text("SELECT numero FROM compras ORDER BY id LIMIT 1"), "COMP-000000001");
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'secuencial_compra'"), "7");
}

TEST_F(Compras, PresentacionCuentaIgualEnCabeceraLineasLoteYCuenta) {
  const int64_t p = producto("Agua", 0, 0);
  sql("INSERT INTO producto_presentaciones (id, producto_id, nombre, factor) VALUES (7, " + std::to_string(p) +
      ", 'Paca x12', 12)");
  // One pack typed as the quantity, three packs as the presentation count: the packs decide.
  json linea = item(p, 1, 24);
  linea["presentacion_id"] = 7;
  linea["cantidad_presentacion"] = 3;
  linea["lote_fecha_caducidad"] = "2027-01-31";
  auto r = registrar({linea}, {{"es_credito", true}, {"dias_credito", 30}});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  const auto& d = r["detalles"][0];
  EXPECT_DOUBLE_EQ(d["cantidad"].get<double>(), 36);
  EXPECT_DOUBLE_EQ(d["precio_unitario"].get<double>(), 2);
  EXPECT_DOUBLE_EQ(d["subtotal"].get<double>(), 72);
  EXPECT_EQ(d["presentacion_nombre"], "Paca x12");
  EXPECT_DOUBLE_EQ(r["compra"]["subtotal"].get<double>(), 72);
  EXPECT_NEAR(r["compra"]["iva"].get<double>(), 10.8, 1e-9);
  EXPECT_NEAR(r["compra"]["total"].get<double>(), 82.8, 1e-9);
  EXPECT_NEAR(saldo(id), 82.8, 1e-9);
  EXPECT_NEAR(sql_num("SELECT monto_total FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(id)), 82.8, 1e-9);
  EXPECT_EQ(sql_int("SELECT julianday(date(fecha_vencimiento)) - julianday(date('now','localtime')) FROM "
                    "cuentas_por_pagar"),
            30);
  EXPECT_DOUBLE_EQ(stock(p), 36);
  EXPECT_DOUBLE_EQ(promedio(p), 2);
  EXPECT_DOUBLE_EQ(lote(id), 36);
  EXPECT_EQ(sql_text("SELECT lote FROM lotes_caducidad"),
            sql_text("SELECT 'LOT-' || strftime('%Y%m%d','now','localtime') || '-" + std::to_string(id) + "'"));
  // The stored purchase reads back the same.
  auto leida = ok("obtener_compra", {{"id", id}});
  EXPECT_EQ(leida["compra"], r["compra"]);
  EXPECT_EQ(leida["detalles"], r["detalles"]);
}

TEST_F(Compras, PresentacionAjenaNoConvierteLaLinea) {
  const int64_t p = producto("Gaseosa", 0, 0);
  const int64_t otro = producto("Cerveza", 0, 0);
  // A pack of another product, and a sale unit whose id is no pack at all.
  sql("INSERT INTO producto_presentaciones (id, producto_id, nombre, factor) VALUES (9, " + std::to_string(otro) +
      ", 'Jaba x24', 24)");
  sql("INSERT INTO unidades_producto (id, producto_id, nombre, factor, precio, es_base, activa) VALUES (31, " +
      std::to_string(p) + ", 'Six pack', 6, 5, 0, 1)");
  // The page sends a sale unit as base units at the unit's price spread over
  // its factor: 2 six-packs at 4.80 each are 12 units at 0.80.
  struct Caso {
    const char* que;
    int64_t presentacion;
    double cantidad, precio, stock, costo;
  };
  const Caso casos[] = {
      {"pack of another product", 9, 12, 0.8, 12, 0.8},
      {"sale unit id", 31, 12, 0.8, 24, 0.8},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.que);
    json linea = item(p, k.cantidad, k.precio);
    linea["presentacion_id"] = k.presentacion;
    linea["cantidad_presentacion"] = 2;
    auto r = registrar({linea});
    const auto& d = r["detalles"][0];
    EXPECT_DOUBLE_EQ(d["cantidad"].get<double>(), k.cantidad);
    EXPECT_DOUBLE_EQ(d["precio_unitario"].get<double>(), k.precio);
    EXPECT_TRUE(d["presentacion_id"].is_null());
    EXPECT_NEAR(r["compra"]["subtotal"].get<double>(), 9.6, 1e-9);
    EXPECT_DOUBLE_EQ(stock(p), k.stock);
    EXPECT_NEAR(promedio(p), k.costo, 1e-9);
  }
  EXPECT_DOUBLE_EQ(stock(otro), 0);
}

TEST_F(Compras, PagoACreditoCreaLaCuentaPorPagar) {
  const int64_t p = producto("Harina", 0, 0);
  struct Caso {
    const char* forma;
    bool casilla;
    bool cuenta;
  };
  const Caso casos[] = {
      {"CREDITO", false, true},
      {"CREDITO", true, true},
      {"EFECTIVO", true, true},
      {"EFECTIVO", false, false},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(std::string(k.forma) + (k.casilla ? " con casilla" : " sin casilla"));
    auto r = registrar({item(p, 2, 5, 0)}, {{"forma_pago", k.forma}, {"es_credito", k.casilla}, {"dias_credito", 15}});
    const int64_t id = r["compra"]["id"].get<int64_t>();
    EXPECT_EQ(r["compra"]["es_credito"].get<bool>(), k.cuenta);
    EXPECT_EQ(ok("obtener_compra", {{"id", id}})["compra"]["es_credito"].get<bool>(), k.cuenta);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(id)), k.cuenta ? 1 : 0);
    if (k.cuenta) { EXPECT_NEAR(saldo(id), 10, 1e-9); }
  }
}

// The ATS's own words for a document without its authorisation.
std::string sin_autorizacion(const std::string& documento) {
  return documento +
         ": sin número de autorización válido. Ingrese la autorización impresa en el documento o su clave de acceso.";
}

TEST_F(Compras, DocumentoYFormaDePago) {
  ASSERT_TRUE(reloj::fijar_local("2025-03-01 10:00:00"));
  struct Soltar {
    ~Soltar() { reloj::soltar(); }
  } soltar;
  const int64_t p = producto("Te", 0, 0, 0, "KG");
  auto r = registrar({item(p, 1, 1)}, {{"tipo_documento", " factura "}, {"numero_factura", " 001-001-9 "},
                                       {"fecha_emision", "07/02/2025"}});
  EXPECT_EQ(r["compra"]["tipo_documento"], "FACTURA");
  EXPECT_EQ(r["compra"]["numero_factura"], "001-001-9");
  EXPECT_EQ(r["compra"]["fecha_emision"], "2025-02-07 00:00:00");
  struct Caso {
    json extra;
    std::string error;
  };
  const Caso casos[] = {
      {{{"tipo_documento", "boleta"}},
       "tipo_documento inválido 'BOLETA' (esperado: FACTURA, NOTA_VENTA o INFORMAL)"},
      {{{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-9"}},
       "Ya existe una compra de este proveedor con número de factura '001-001-9' (compra interna COMP-000000001). Si "
       "fue anulada puede registrar otra; de lo contrario verifique el número."},
      {{{"forma_pago", "CHEQUE"}}, "Debe seleccionar una cuenta bancaria para esta forma de pago"},
      // A declared document needs the authorisation the ATS reports: ten
      // digits on paper, 49 electronic, or its access key.
      {{{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-10"}, {"autorizacion", nullptr}}, sin_autorizacion("Factura 001-001-10")},
      {{{"tipo_documento", "NOTA_VENTA"}, {"numero_factura", "001-001-11"}, {"autorizacion", "  "}}, sin_autorizacion("Nota de venta 001-001-11")},
      {{{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-12"}, {"autorizacion", "12345"}}, sin_autorizacion("Factura 001-001-12")},
      {{{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-13"}, {"autorizacion", "12345678AB"}},
       sin_autorizacion("Factura 001-001-13")},
  };
  for (const auto& c : casos) EXPECT_EQ(err("registrar_compra", {{"compra", compra({item(p, 1, 1)}, c.extra)}}), c.error);
  // The same number on a sales note, or on an informal document, is another document.
  registrar({item(p, 1, 1)}, {{"tipo_documento", "NOTA_VENTA"}, {"numero_factura", "001-001-9"}});
  auto informal = registrar({item(p, 1, 1)}, {{"numero_factura", "001-001-9"}});
  EXPECT_TRUE(informal["compra"]["numero_factura"].is_null());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 3);
  EXPECT_EQ(sql_text("SELECT group_concat(COALESCE(autorizacion, '-'), '|') FROM compras ORDER BY id"),
            "1234567890|1234567890|-");
  // An electronic one: its 49 digits, or its access key instead.
  const std::string clave(49, '7');
  registrar({item(p, 1, 1)}, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-14"}, {"autorizacion", clave}});
  registrar({item(p, 1, 1)}, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-15"}, {"autorizacion", nullptr},
                              {"clave_acceso", std::string(49, '8')}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 5);
}

// What the month's ATS refuses of a supplier's document is refused when the
// purchase is typed, in the ATS's own words: an emission after the day it is
// registered or more than a year before it, an authorisation of no valid
// length or the row of nines, a supplier with no identification. An
// informal purchase declares no document. Before, each was accepted and
// blocked the month's ATS later.
TEST_F(Compras, LoQueElAtsRechazaseRechazaAlRegistrar) {
  ASSERT_TRUE(reloj::fijar_local("2027-01-28 10:00:00"));
  struct Soltar {
    ~Soltar() { reloj::soltar(); }
  } soltar;
  sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (2, NULL, 'Sin RUC'), (3, '0000000000', 'Ceros'), "
      "(4, '9999999999999', 'Consumidor')");
  const int64_t p = producto("Sal", 0, 0);
  struct Caso {
    json extra;
    std::string error;  // empty: accepted
  };
  auto factura = [](int n, json extra) {
    extra["tipo_documento"] = "FACTURA";
    extra["numero_factura"] = "001-001-" + std::to_string(n);
    return extra;
  };
  const Caso casos[] = {
      {factura(21, {{"fecha_emision", "20/12/2027"}}),
       "Factura 001-001-21: la fecha de emisión (20/12/2027) es posterior a la de registro (28/01/2027). Corrija la "
       "fecha de emisión."},
      {factura(22, {{"fecha_emision", "29/01/2027"}}),
       "Factura 001-001-22: la fecha de emisión (29/01/2027) es posterior a la de registro (28/01/2027). Corrija la "
       "fecha de emisión."},
      {factura(23, {{"fecha_emision", "27/01/2026"}}),
       "Factura 001-001-23: fue emitido el 27/01/2026, más de un año antes de registrarse (28/01/2027); el SRI no lo "
       "acepta en este mes."},
      {factura(24, {{"fecha_emision", "28/01/2026"}}), ""},
      {factura(25, {{"fecha_emision", "28/01/2027"}}), ""},
      {factura(26, {{"autorizacion", "9999999999"}}), sin_autorizacion("Factura 001-001-26")},
      {factura(27, {{"autorizacion", nullptr}, {"clave_acceso", std::string(48, '7')}}),
       sin_autorizacion("Factura 001-001-27")},
      {factura(28, {{"proveedor_id", 2}}),
       "Factura 001-001-28: el proveedor no tiene RUC ni cédula; una compra no se declara a consumidor final. "
       "Ingrese la identificación del proveedor."},
      {factura(29, {{"proveedor_id", 4}}),
       "Factura 001-001-29: el proveedor no tiene RUC ni cédula; una compra no se declara a consumidor final. "
       "Ingrese la identificación del proveedor."},
      {factura(30, {{"proveedor_id", 3}}),
       "Factura 001-001-30: la identificación del proveedor ('0000000000') no es válida. Ingrese la del proveedor."},
      {{{"tipo_documento", "NOTA_VENTA"}, {"numero_factura", "001-001-31"}, {"fecha_emision", "01/02/2027"}},
       "Nota de venta 001-001-31: la fecha de emisión (01/02/2027) es posterior a la de registro (28/01/2027). "
       "Corrija la fecha de emisión."},
      {{{"proveedor_id", 2}, {"fecha_emision", "20/12/2027"}, {"autorizacion", "9999999999"}}, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.extra.dump());
    auto r = invoke("registrar_compra", {{"compra", compra({item(p, 1, 1)}, c.extra)}});
    EXPECT_EQ(r ? std::string() : r.error().texto(), c.error);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 3);
}

// A purchase whose document the ATS refuses (typed before the rule, or
// wrong in what was copied) is corrected: its number, emission date and
// authorisation, under the same rules against the day it was registered;
// what it holds otherwise stays. The month's ATS then goes through.
TEST_F(Compras, ElDocumentoDeUnaCompraSeCorrigeYElAtsLoAcepta) {
  ASSERT_TRUE(reloj::fijar_local("2027-01-28 10:00:00"));
  struct Soltar {
    ~Soltar() { reloj::soltar(); }
  } soltar;
  sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
  const int64_t p = producto("Azúcar", 0, 0);
  const int64_t id =
      registrar({item(p, 2, 5)}, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-000000040"}})["compra"]["id"]
          .get<int64_t>();
  // As one typed before the rule was there.
  sql("UPDATE compras SET fecha_emision = '2027-12-20 00:00:00', autorizacion = '9999999999' WHERE id = " +
      std::to_string(id));
  const std::string ats = err("contabilidad_generar_ats", {{"anio", 2027}, {"mes", 1}});
  EXPECT_NE(ats.find("la fecha de emisión (20/12/2027) es posterior a la de registro (28/01/2027)"), std::string::npos)
      << ats;
  EXPECT_NE(ats.find("sin número de autorización válido"), std::string::npos) << ats;

  auto corregir = [&](json documento) {
    return invoke("corregir_documento_compra", {{"id", id}, {"documento", std::move(documento)}});
  };
  struct Caso {
    json documento;
    std::string error;
  };
  const Caso casos[] = {
      {{{"fecha_emision", "20/12/2026"}}, sin_autorizacion("Factura 001-001-000000040")},
      {{{"autorizacion", "1234567890"}},
       "Factura 001-001-000000040: la fecha de emisión (20/12/2027) es posterior a la de registro (28/01/2027). "
       "Corrija la fecha de emisión."},
      {{{"fecha_emision", "20/12/2026"}, {"autorizacion", "1234567890"}, {"numero_factura", "000-001-000000040"}},
       "El número del documento del proveedor '000-001-000000040' no es válido: el establecimiento y el punto de "
       "emisión van de 001 a 999. Revise el número impreso en el documento."},
      {{{"fecha_emision", "31/02/2026"}},
       "La fecha del documento '31/02/2026' no es una fecha del calendario. Escríbala como día/mes/año (por ejemplo "
       "28/02/2026)."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.documento.dump());
    auto r = corregir(c.documento);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().texto(), c.error);
  }
  auto r = corregir({{"fecha_emision", "20/12/2026"}, {"autorizacion", "1234567890"}});
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  EXPECT_EQ((*r)["compra"]["fecha_emision"], "2026-12-20 00:00:00");
  EXPECT_EQ(sql_text("SELECT fecha_emision || '|' || autorizacion || '|' || numero_factura || '|' || total || '|' || "
                     "date(fecha) FROM compras WHERE id = " + std::to_string(id)),
            "2026-12-20 00:00:00|1234567890|001-001-000000040|11.5|2027-01-28");
  EXPECT_DOUBLE_EQ(stock(p), 2);
  EXPECT_EQ(ok("contabilidad_generar_ats", {{"anio", 2027}, {"mes", 1}})["total_compras"], 1);
  // Another purchase of the supplier holds that number: refused.
  registrar({item(p, 1, 5)}, {{"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-000000041"}});
  EXPECT_NE(corregir({{"numero_factura", "001-001-000000041"}}).error().texto().find("Ya existe una compra"),
            std::string::npos);
}

TEST_F(Compras, CompraEnFormaDeArreglo) {
  // Up to the days of credit the array form needs every field; the rest may be left out.
  auto r = ok("registrar_compra", {{"compra", {1, nullptr, json::array(), "EFECTIVO", false, nullptr, nullptr}}});
  EXPECT_DOUBLE_EQ(r["compra"]["total"].get<double>(), 0);
  EXPECT_TRUE(r["detalles"].empty());
  std::string e = err("registrar_compra", {{"compra", {1, nullptr, json::array(), "EFECTIVO", false, nullptr}}});
  EXPECT_NE(e.find("«compra"), std::string::npos) << e;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 1);
}

TEST_F(Compras, UnFalloDejaLaCompraSinEscribir) {
  const int64_t p = producto("Cafe", 4, 3, 3);
  const std::string antes = huella_db(*ctx_.db);
  // The second line names a product that does not exist: nothing of the first may stay.
  std::string e = err("registrar_compra", {{"compra", compra({item(p, 5, 2), item(999, 1, 1)}, {{"es_credito", true}})}});
  EXPECT_NE(e.find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << e;
  EXPECT_EQ(huella_db(*ctx_.db), antes);
  EXPECT_DOUBLE_EQ(stock(p), 4);
  EXPECT_DOUBLE_EQ(promedio(p), 3);
  for (const char* t : {"compras", "compra_detalles", "movimientos_inventario", "cuentas_por_pagar"})
    EXPECT_EQ(sql_int(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'secuencial_compra'"), "1");
}

TEST_F(Compras, UsuarioDeLaSesion) {
  sesion_como(1, "Ana Cajera", "ADMIN");
  const int64_t p = producto("Miel", 0, 0);
  auto r = registrar({item(p, 2, 1)});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  EXPECT_EQ(sql_text("SELECT usuario FROM compras"), "Ana Cajera");
  EXPECT_EQ(sql_text("SELECT usuario FROM movimientos_inventario"), "Ana Cajera");
  // Nobody signed in voids nothing; a cashier holding the purchases
  // permission does, under her own name.
  sin_sesion();
  EXPECT_EQ(err("anular_compra", {{"id", id}}), "Debe iniciar sesión");
  sesion_como(3, "Rosa", "CAJERO", R"({"gestionar_compras":true})");
  ok("anular_compra", {{"id", id}});
  EXPECT_EQ(sql_text("SELECT usuario FROM movimientos_inventario WHERE tipo = 'ANULACION_COMPRA'"), "Rosa");
}

// A supplier document's date is a day of the calendar wherever it is typed:
// the purchase, the supplier's credit note on a return, the import of its
// invoice. A day the calendar lacks is refused (it would fall in no month of
// the ATS); the day/month/year and year-month-day forms of a real day pass.
TEST_F(Compras, FechaDeDocumentoQueNoExisteSeRechaza) {
  const int64_t p = producto("Te", 0, 0, 0, "KG");
  const int64_t compra_id = registrar({item(p, 5, 1)})["compra"]["id"].get<int64_t>();
  const int64_t linea = sql_int("SELECT id FROM compra_detalles WHERE compra_id = " + std::to_string(compra_id));
  int n = 0;
  auto intentar = [&](const std::string& comando, const std::string& fecha) {
    ++n;
    if (comando == "registrar_compra")
      return invoke(comando, {{"compra", compra({item(p, 1, 1)}, {{"fecha_emision", fecha}})}});
    if (comando == "registrar_devolucion_compra")
      return invoke(comando, {{"input", {{"compra_id", compra_id}, {"items", json::array({dev(linea, 0.1)})},
                                         {"numero_nc", "001-001-" + std::to_string(n)},
                                         {"fecha_emision_nc", fecha}}}});
    return invoke(comando, {{"input", {{"proveedor_id", 1}, {"numero_factura", "001-009-" + std::to_string(n)},
                                       {"fecha_emision", fecha}, {"items_mapeados", json::array()},
                                       {"forma_pago", "EFECTIVO"}}}});
  };
  for (const std::string comando : {"registrar_compra", "registrar_devolucion_compra", "importar_xml_compra"}) {
    SCOPED_TRACE(comando);
    for (const std::string fecha : {"30/02/2026", "2026-02-30", "31/04/2026", "29/02/2025", "2026/02/28", "mañana"}) {
      auto r = intentar(comando, fecha);
      ASSERT_FALSE(r) << fecha;
      EXPECT_EQ(r.error().texto(), "La fecha del documento '" + fecha +
                                       "' no es una fecha del calendario. Escríbala como día/mes/año (por ejemplo "
                                       "28/02/2026).");
    }
    for (const std::string fecha : {"28/02/2026", "2024-02-29", "29/02/2024"})
      EXPECT_TRUE(intentar(comando, fecha)) << fecha;
  }
}

// A supplier's document numbered at establishment or point 000 is no document
// the authority issued: refused where it is typed, the purchase, the
// supplier's credit note of a return and the import of its invoice.
TEST_F(Compras, NumeroDeProveedorConEstablecimientoCeroSeRechaza) {
  const int64_t p = producto("Te", 0, 0, 0, "KG");
  const int64_t compra_id = registrar({item(p, 5, 1)})["compra"]["id"].get<int64_t>();
  const int64_t linea = sql_int("SELECT id FROM compra_detalles WHERE compra_id = " + std::to_string(compra_id));
  auto intentar = [&](const std::string& comando, const std::string& numero) {
    if (comando == "registrar_compra")
      return invoke(comando, {{"compra", compra({item(p, 1, 1)}, {{"tipo_documento", "FACTURA"},
                                                                 {"numero_factura", numero},
                                                                 {"autorizacion", "1234567890"}})}});
    if (comando == "registrar_devolucion_compra")
      return invoke(comando, {{"input", {{"compra_id", compra_id}, {"items", json::array({dev(linea, 0.1)})},
                                         {"numero_nc", numero}}}});
    return invoke(comando, {{"input", {{"proveedor_id", 1}, {"numero_factura", numero}, {"fecha_emision", "01/03/2026"},
                                       {"items_mapeados", json::array()}, {"forma_pago", "EFECTIVO"}}}});
  };
  int n = 0;
  for (const std::string comando : {"registrar_compra", "registrar_devolucion_compra", "importar_xml_compra"}) {
    SCOPED_TRACE(comando);
    for (const std::string numero : {"000-001-000000001", "001-000-000000002", " 000-000-3 "}) {
      auto r = intentar(comando, numero);
      ASSERT_FALSE(r) << numero;
      EXPECT_NE(r.error().texto().find("van de 001 a 999"), std::string::npos) << r.error().texto();
    }
    EXPECT_TRUE(intentar(comando, "001-001-00000010" + std::to_string(++n))) << comando;
  }
}

// A purchase on credit followed step by step: a partial return, a voiding
// refused while returns exist, the return of the rest.
// A purchase mixing 0% and 15% goods: each returned line carries its own
// VAT; a line stored without a rate (older versions) the purchase's average.
TEST_F(Compras, DevolucionConElIvaDeCadaLinea) {
  const int64_t pan = producto("Pan", 0, 0);
  const int64_t jabon = producto("Jabon", 0, 0, 0, "KG");
  auto r = registrar({item(pan, 10, 1, 0), item(jabon, 10, 1, 15)});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  const int64_t l_pan = r["detalles"][0]["id"].get<int64_t>();
  const int64_t l_jabon = r["detalles"][1]["id"].get<int64_t>();
  struct Caso {
    const char* que;
    json items;
    double subtotal, iva;
  };
  const Caso casos[] = {
      {"solo la linea al 0%", json::array({dev(l_pan, 4)}), 4, 0},
      {"solo la linea al 15%", json::array({dev(l_jabon, 2)}), 2, 0.3},
      {"las dos", json::array({dev(l_pan, 1), dev(l_jabon, 1)}), 2, 0.15},
  };
  for (const auto& c : casos) {
    auto d = ok("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", c.items}}}});
    EXPECT_NEAR(d["subtotal"].get<double>(), c.subtotal, 1e-9) << c.que;
    EXPECT_NEAR(d["iva"].get<double>(), c.iva, 1e-9) << c.que;
  }
  // A line of an older version has no rate: the purchase's average (1.5 / 20).
  sql("UPDATE compra_detalles SET iva_porcentaje = NULL WHERE id = " + std::to_string(l_pan));
  auto d = ok("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", json::array({dev(l_pan, 2)})}}}});
  EXPECT_NEAR(d["iva"].get<double>(), 2 * 0.075, 1e-9);
}

TEST_F(Compras, CompraDevolucionParcialYAnulacion) {
  const int64_t p = producto("Aceite", 0, 0);
  json l = item(p, 10, 3);
  l["lote_numero"] = "L-77";
  l["lote_fecha_caducidad"] = "2027-06-30";
  auto r = registrar({l}, {{"es_credito", true}});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  const int64_t linea = r["detalles"][0]["id"].get<int64_t>();
  EXPECT_DOUBLE_EQ(stock(p), 10);
  EXPECT_DOUBLE_EQ(lote(id), 10);
  EXPECT_DOUBLE_EQ(promedio(p), 3);
  EXPECT_NEAR(saldo(id), 34.5, 1e-9);

  auto d = ok("registrar_devolucion_compra",
              {{"input", {{"compra_id", id}, {"items", json::array({dev(linea, 4)})},
                          {"motivo", "Envase roto"}}}});
  EXPECT_EQ(d["numero"], "ND-COMP-000000001-1");
  EXPECT_FALSE(d["es_total"].get<bool>());
  EXPECT_NEAR(d["total"].get<double>(), 13.8, 1e-9);
  EXPECT_DOUBLE_EQ(stock(p), 6);
  EXPECT_DOUBLE_EQ(lote(id), 6);
  EXPECT_DOUBLE_EQ(promedio(p), 3);
  EXPECT_NEAR(saldo(id), 20.7, 1e-9);
  EXPECT_EQ(estado_cuenta(id), "PENDIENTE");
  EXPECT_EQ(sql_text("SELECT cantidad || '|' || motivo FROM movimientos_inventario WHERE tipo = 'DEVOLUCION_COMPRA'"),
            "-4.0|Devolución compra ND-COMP-000000001-1 - Aceite (motivo: Envase roto)");

  EXPECT_EQ(err("anular_compra", {{"id", id}}),
            "No se puede anular: esta compra ya tiene devoluciones aplicadas por $13.80. Revierta las devoluciones "
            "primero o use Devolver Total en su lugar.");
  EXPECT_DOUBLE_EQ(stock(p), 6);
  EXPECT_DOUBLE_EQ(lote(id), 6);
  EXPECT_NEAR(saldo(id), 20.7, 1e-9);

  d = ok("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", json::array()}, {"devolver_todo", true}}}});
  EXPECT_TRUE(d["es_total"].get<bool>());
  EXPECT_DOUBLE_EQ(stock(p), 0);
  EXPECT_DOUBLE_EQ(lote(id), 0);
  EXPECT_NEAR(saldo(id), 0, 1e-9);
  EXPECT_EQ(estado_cuenta(id), "PAGADA");
  auto leida = ok("obtener_compra", {{"id", id}});
  EXPECT_EQ(leida["compra"]["estado"], "DEVUELTA");
  EXPECT_NEAR(leida["compra"]["total_devuelto"].get<double>(), 34.5, 1e-9);
  EXPECT_DOUBLE_EQ(leida["detalles"][0]["cantidad_devuelta"].get<double>(), 10);
  EXPECT_EQ(err("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", json::array()}, {"devolver_todo", true}}}}),
            "Esta compra ya fue devuelta por completo al proveedor");
  auto lista = ok("listar_devoluciones_compra", {{"compraId", id}});
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["numero"], "ND-COMP-000000001-2");
  EXPECT_EQ(lista[1]["motivo"], "Envase roto");
  EXPECT_EQ(lista[1]["tipo_nc"], "MERCANCIA");
}

// Voiding after part of the goods was sold: refused, then forced by an
// administrator; stock, batches and payable go back. The average, which this
// purchase alone set (nothing was on hand before it), stays.
TEST_F(Compras, AnulacionForzadaDevuelveStockLotesYCuenta) {
  const int64_t p = producto("Harina", 0, 0);
  json l = item(p, 10, 2, 0);
  l["lote_fecha_caducidad"] = "2027-01-01";
  auto r = registrar({l}, {{"es_credito", true}, {"observacion", "pago parcial"}, {"tipo_documento", "FACTURA"},
                           {"numero_factura", "9"}});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  sql("UPDATE productos SET stock_actual = 6 WHERE id = " + std::to_string(p));  // 4 sold
  sql("UPDATE lotes_caducidad SET cantidad = 6");

  std::string e = err("anular_compra", {{"id", id}});
  EXPECT_EQ(e.substr(0, e.find("\n\n")),
            "TRAZABILIDAD: No se puede anular completa porque algunos ítems YA SE VENDIERON:\n"
            "  - Harina: se vendieron 4 unidad(es), solo puede devolver 6");
  EXPECT_DOUBLE_EQ(stock(p), 6);

  // A cashier's force counts for nothing.
  sesion_como(2, "cajero", "CAJERO", R"({"gestionar_compras":true})");
  EXPECT_EQ(err("anular_compra", {{"id", id}, {"forzarStockNegativo", true}}), e);
  sesion_admin();
  auto a = ok("anular_compra", {{"id", id}, {"motivo", "error de digitación"}, {"forzarStockNegativo", true}});
  EXPECT_EQ(a, json({{"advertencia", "Anulación forzada: 1 producto(s) quedó/quedaron con stock negativo porque ya se "
                                     "habían vendido. Revise el kardex."},
                     {"anulada", true},
                     {"items_con_stock_negativo", 1}}));
  EXPECT_DOUBLE_EQ(stock(p), -4);
  EXPECT_DOUBLE_EQ(lote(id), 0);
  EXPECT_DOUBLE_EQ(promedio(p), 2);
  EXPECT_EQ(estado_cuenta(id), "ANULADA");
  EXPECT_EQ(sql_text("SELECT estado || '|' || observacion FROM compras"),
            "ANULADA|pago parcial · ANULADA: error de digitación");
  EXPECT_EQ(sql_text("SELECT motivo FROM movimientos_inventario WHERE tipo = 'ANULACION_COMPRA'"),
            "Anulación compra COMP-000000001 - error de digitación ⚠ STOCK NEGATIVO (ítems vendidos)");
  EXPECT_EQ(err("anular_compra", {{"id", id}}), "La compra ya está anulada");
  EXPECT_EQ(err("anular_compra", {{"id", 999}}), "Compra no encontrada");
  // A voided purchase no longer blocks its document number.
  registrar({item(p, 1, 1)}, {{"tipo_documento", "FACTURA"}, {"numero_factura", "9"}});
}

// Two lines of one product take from the same stock: the guard weighs them together.
TEST_F(Compras, GuardaDeStockSumaLasLineasDeUnProducto) {
  const int64_t p = producto("Leche", 0, 0);
  auto r = registrar({item(p, 5, 1), item(p, 5, 1)});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  sql("UPDATE productos SET stock_actual = 7 WHERE id = " + std::to_string(p));  // 3 sold

  std::string e = err("anular_compra", {{"id", id}});
  EXPECT_NE(e.find("  - Leche: se vendieron 3 unidad(es), solo puede devolver 7"), std::string::npos) << e;

  json items = json::array();
  for (const auto& d : r["detalles"]) items.push_back({{"compra_detalle_id", d["id"]}, {"cantidad", 5}});
  e = err("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", items}}}});
  EXPECT_EQ(e.substr(0, e.find("\n\n")),
            "TRAZABILIDAD: Las cantidades exceden el stock disponible:\n"
            "  - Leche: pide devolver 10, pero solo hay 7 en stock (ya se vendieron algunas)");
  EXPECT_DOUBLE_EQ(stock(p), 7);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compra_devoluciones"), 0);

  // The setting lets both go below zero.
  sql("UPDATE config SET value = '1' WHERE key = 'permitir_anulacion_stock_negativo'");
  ok("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", items}}}});
  EXPECT_DOUBLE_EQ(stock(p), -3);
}

TEST_F(Compras, CantidadesDeUnaDevolucion) {
  const int64_t p = producto("Jabon", 0, 0, 0, "KG");
  auto r = registrar({item(p, 5, 2)});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  const int64_t linea = r["detalles"][0]["id"].get<int64_t>();
  auto devolver = [&](json items) {
    return invoke("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", items}}}});
  };
  ok("registrar_devolucion_compra",
     {{"input", {{"compra_id", id}, {"items", json::array({dev(linea, 2.5)})}}}});
  struct Caso {
    json items;
    std::string error;
  };
  const Caso casos[] = {
      {json::array({dev(999, 0)}), "Ítem de devolución inválido (detalle 999)"},
      {json::array({dev(linea, 0)}), "No hay ítems para devolver"},
      {json::array({dev(linea, 2.5002)}),
       "Cantidad a devolver (2.5002) excede lo pendiente (2.5) en 'Jabon'"},
      // Two items of one line add up.
      {json::array({dev(linea, 2), dev(linea, 1)}),
       "Cantidad a devolver (3) excede lo pendiente (2.5) en 'Jabon'"},
  };
  for (const auto& c : casos) {
    auto res = devolver(c.items);
    ASSERT_FALSE(res.has_value()) << c.items;
    EXPECT_EQ(res.error(), c.error);
  }
  auto res = devolver(json::array({dev(linea, 2.50005)}));
  ASSERT_TRUE(res.has_value()) << res.error();
  EXPECT_TRUE((*res)["es_total"].get<bool>());
}

TEST_F(Compras, AjusteDePrecioBajaCostoYCuenta) {
  const int64_t p = producto("Vino", 30, 3, 3);
  auto r = registrar({item(p, 10, 3, 0)}, {{"es_credito", true}});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  const int64_t linea = r["detalles"][0]["id"].get<int64_t>();
  ASSERT_DOUBLE_EQ(promedio(p), 3);
  const std::string clave(49, '7');
  auto nc = [&](const std::string& k) {
    return invoke("registrar_devolucion_compra",
                  {{"input", {{"compra_id", id}, {"items", json::array({dev(linea, 5)})},
                              {"tipo_nc", "ajuste_precio"}, {"clave_acceso_nc", k}}}});
  };
  ASSERT_TRUE(nc(clave).has_value());
  // 5 units credited at the line's price of 3: 15 spread over the 40 on hand.
  EXPECT_NEAR(promedio(p), (3.0 * 40 - 15) / 40, 1e-9);
  EXPECT_NEAR(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(p)), 2.625, 1e-9);
  EXPECT_DOUBLE_EQ(stock(p), 40);
  EXPECT_NEAR(saldo(id), 15, 1e-9);
  EXPECT_EQ(estado_cuenta(id), "PENDIENTE");
  EXPECT_EQ(sql_text("SELECT tipo_nc FROM compra_devoluciones"), "AJUSTE_PRECIO");
  EXPECT_EQ(sql_text("SELECT cantidad || '|' || motivo FROM movimientos_inventario WHERE tipo = 'AJUSTE_PRECIO_NC'"),
            "0.0|Ajuste precio compra ND-COMP-000000001-1 - NC $15.00 (motivo: Sin motivo)");
  // The same note again, with blanks around its key, is refused before anything is written.
  auto otra = nc(" " + clave + " ");
  ASSERT_FALSE(otra.has_value());
  EXPECT_EQ(otra.error(), "Esta NC ya fue importada anteriormente (clave SRI: 77777777777777777777…)");
  EXPECT_NEAR(saldo(id), 15, 1e-9);
}

// A purchase brings goods in at a cost: a negative quantity, price or rate
// is refused, naming the line, before anything is written; so is a negative
// quantity to return.
TEST_F(Compras, CantidadesYPreciosNegativosRechazados) {
  const int64_t p = producto("Arroz", 10, 2, 2);
  const std::string kNegativo = " no puede ser un valor negativo; ingrese 0 o un valor mayor";
  auto con = [](json o, const char* k, json v) {
    o[k] = std::move(v);
    return o;
  };
  struct Caso {
    std::vector<json> items;
    std::string error;
  };
  const Caso casos[] = {
      {{item(p, -5, 1)}, "Ítem #1: la cantidad" + kNegativo},
      {{item(p, 5, -5)}, "Ítem #1: el precio unitario" + kNegativo},
      {{item(p, 5, 1, -15)}, "Ítem #1: el porcentaje de IVA" + kNegativo},
      {{item(p, 1, 1), con(con(item(p, 1, 24), "presentacion_id", 1), "cantidad_presentacion", -2)},
       "Ítem #2: la cantidad de presentaciones" + kNegativo},
      {{item(p, 1, 1), item(p, -0.5, 1)}, "Ítem #2: la cantidad" + kNegativo},
  };
  const auto antes = huella_db(*ctx_.db);
  for (const auto& c : casos) {
    EXPECT_EQ(err("registrar_compra", {{"compra", compra(c.items, {{"es_credito", true}})}}), c.error);
    EXPECT_EQ(huella_db(*ctx_.db), antes);
  }
  EXPECT_DOUBLE_EQ(stock(p), 10);
  EXPECT_DOUBLE_EQ(promedio(p), 2);

  auto r = registrar({item(p, 5, 2)});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  const int64_t linea = r["detalles"][0]["id"].get<int64_t>();
  const auto tras_compra = huella_db(*ctx_.db);
  EXPECT_EQ(err("registrar_devolucion_compra",
                {{"input", {{"compra_id", id}, {"items", json::array({dev(linea, 1), dev(linea, -3)})}}}}),
            "Ítem #2: la cantidad a devolver" + kNegativo);
  EXPECT_EQ(huella_db(*ctx_.db), tras_compra);
  EXPECT_DOUBLE_EQ(stock(p), 15);
}

// A batch's dates are checked before anything is written: a date typed
// day/month/year (or no date at all) would be stored as text and break every
// expiry listing. A good date is stored trimmed.
TEST_F(Compras, FechasDeLoteSeRevisanAntesDeEscribir) {
  const int64_t p = producto("Leche", 0, 1, 1);
  auto con_lote = [&](json caducidad, json elaboracion = nullptr) {
    json l = item(p, 4, 1);
    l["lote_fecha_caducidad"] = std::move(caducidad);
    if (!elaboracion.is_null()) l["lote_fecha_elaboracion"] = std::move(elaboracion);
    return l;
  };
  struct Caso {
    std::vector<json> items;
    std::string error;
  };
  const Caso casos[] = {
      {{con_lote("31/12/2026")}, "Ítem #1: Fecha de caducidad inválida: '31/12/2026'. Formato esperado: YYYY-MM-DD"},
      {{item(p, 1, 1), con_lote("2026-02-30")},
       "Ítem #2: Fecha de caducidad inválida: '2026-02-30'. Formato esperado: YYYY-MM-DD"},
      {{con_lote("2026-12-31", "01/06/2026")},
       "Ítem #1: Fecha de elaboración inválida: '01/06/2026'. Formato esperado: YYYY-MM-DD"},
  };
  const auto antes = huella_db(*ctx_.db);
  for (const auto& c : casos) {
    EXPECT_EQ(err("registrar_compra", {{"compra", compra(c.items)}}), c.error);
    EXPECT_EQ(huella_db(*ctx_.db), antes);
  }
  auto r = registrar({con_lote(" 2026-12-31 ", " 2026-06-01"), con_lote("  ")});
  const int64_t id = r["compra"]["id"].get<int64_t>();
  EXPECT_EQ(sql_text("SELECT group_concat(fecha_caducidad || '|' || fecha_elaboracion) FROM lotes_caducidad WHERE "
                     "compra_id = " + std::to_string(id)),
            "2026-12-31|2026-06-01");
  EXPECT_EQ(ok("listar_todos_lotes", json::object())["lotes"].size(), 1u);
}

// Voiding a purchase takes it out of the average cost as if it had never been
// received: the remaining units carry the average of the other purchases.
// Sales in between leave an average as it is, so they do not change the
// answer; a purchase received later is averaged in again over the stock it
// would have found.
TEST_F(Compras, AnularRevierteElCostoPromedio) {
  struct Paso {
    char tipo;  // 'C' purchase of `cantidad` at `costo`; 'V' sale of `cantidad`
    double cantidad;
    double costo;
  };
  struct Caso {
    const char* nombre;
    double stock_inicial, costo_inicial;
    std::vector<Paso> pasos;
    int anulada;  // which purchase of the steps, from 1
    double stock, promedio;
  };
  const Caso casos[] = {
      {"la segunda de dos", 0, 0, {{'C', 10, 1}, {'C', 10, 3}}, 2, 10, 1},
      {"con ventas entre medio", 0, 0, {{'C', 10, 1}, {'C', 10, 3}, {'V', 5, 0}}, 2, 5, 1},
      {"la primera de dos", 0, 0, {{'C', 10, 1}, {'C', 10, 3}}, 1, 10, 3},
      {"con una compra posterior", 0, 0, {{'C', 10, 1}, {'C', 10, 3}, {'C', 10, 5}}, 2, 20, 3},
      // Without the voided 10, the 15 sold would have left -5 on hand: the
      // later purchase starts the average at its own cost.
      {"ventas y compra posterior", 0, 0, {{'C', 10, 1}, {'C', 10, 3}, {'V', 15, 0}, {'C', 10, 5}}, 2, 5, 5},
      {"ventas parciales y compra posterior", 0, 0, {{'C', 10, 1}, {'C', 10, 3}, {'V', 5, 0}, {'C', 10, 5}}, 2, 15,
       (5 * 1 + 10 * 5) / 15.0},
      {"sobre el costo del catalogo", 10, 2, {{'C', 5, 3.2}}, 1, 10, 2},
      {"la unica, sin nada antes", 0, 0, {{'C', 10, 3}}, 1, 0, 3},
      {"sobre stock negativo", -3, 5, {{'C', 10, 4}, {'C', 5, 6}}, 1, 2, 6},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t p = producto("P" + std::to_string(++n), c.stock_inicial, c.costo_inicial, c.costo_inicial);
    std::vector<int64_t> compras;
    for (const auto& s : c.pasos) {
      if (s.tipo == 'C')
        compras.push_back(registrar({item(p, s.cantidad, s.costo)})["compra"]["id"].get<int64_t>());
      else
        sql("UPDATE productos SET stock_actual = stock_actual - " + std::to_string(s.cantidad) +
            " WHERE id = " + std::to_string(p));
    }
    ok("anular_compra", {{"id", compras.at(c.anulada - 1)}, {"forzarStockNegativo", true}});
    EXPECT_DOUBLE_EQ(stock(p), c.stock);
    EXPECT_NEAR(promedio(p), c.promedio, 1e-6);
  }

  // Two lines of one product in the voided purchase go out together.
  const int64_t p = producto("Dos lineas", 0, 0);
  registrar({item(p, 10, 1)});
  const int64_t id = registrar({item(p, 5, 3), item(p, 5, 5)})["compra"]["id"].get<int64_t>();
  EXPECT_DOUBLE_EQ(promedio(p), 2.5);
  ok("anular_compra", {{"id", id}});
  EXPECT_DOUBLE_EQ(promedio(p), 1);
}

// A supplier's price credit after the voided purchase is not in the kardex as
// an amount: the voided units are then taken out at their own cost.
TEST_F(Compras, AnularConUnAjusteDePrecioPosterior) {
  const int64_t p = producto("Cafe", 0, 0);
  registrar({item(p, 10, 1, 0)});
  const int64_t anulada = registrar({item(p, 10, 3, 0)})["compra"]["id"].get<int64_t>();
  auto r = registrar({item(p, 10, 2, 0)});
  EXPECT_NEAR(promedio(p), 2, 1e-9);
  ok("registrar_devolucion_compra",
     {{"input", {{"compra_id", r["compra"]["id"]},
                 {"items", json::array({dev(r["detalles"][0]["id"].get<int64_t>(), 10)})},
                 {"tipo_nc", "AJUSTE_PRECIO"}}}});
  // A credit of 20 spread over 30 units.
  EXPECT_NEAR(promedio(p), (2.0 * 30 - 20) / 30, 1e-9);
  ok("anular_compra", {{"id", anulada}});
  // 10 at 1 and 10 at 2, less the credit of 20: 10 over 20 units.
  EXPECT_DOUBLE_EQ(stock(p), 20);
  EXPECT_NEAR(promedio(p), 0.5, 1e-6);
}

// The rule itself, on the events as the kardex gives them.
TEST(CostoPromedioSinCompra, Reglas) {
  using T = EventoDeCosto::Tipo;
  auto ingreso = [](double s, double q, double c, bool anulado = false) {
    return EventoDeCosto{T::Ingreso, s, q, c, anulado};
  };
  struct Caso {
    const char* nombre;
    double promedio, stock;
    std::vector<EventoDeCosto> eventos;
    double esperado;
  };
  const Caso casos[] = {
      {"nada anulado", 2, 20, {ingreso(10, 10, 3)}, 2},
      {"sin eventos", 2, 20, {}, 2},
      {"la ultima compra", 2, 20, {ingreso(10, 10, 3, true)}, 1},
      {"con ventas despues", 2, 5, {ingreso(10, 10, 3, true)}, 1},
      {"compra posterior", 3, 30, {ingreso(10, 10, 3, true), ingreso(20, 10, 5)}, 3},
      {"compra posterior sin stock previo", 4, 15, {ingreso(10, 10, 3, true), ingreso(5, 10, 5)}, 5},
      {"anulada sin stock previo", 3, 10, {ingreso(0, 10, 3, true)}, 3},
      {"anulada sin stock previo, compra despues", 4, 20, {ingreso(0, 10, 3, true), ingreso(10, 10, 5)}, 5},
      {"reinicio posterior no anulado", 4, 10, {ingreso(10, 10, 3, true), ingreso(-2, 12, 4)}, 4},
      {"con ajuste de precio: por valor", 4.0 / 3, 30,
       {ingreso(10, 10, 3, true), ingreso(20, 10, 2), {T::AjustePrecio, 30, 0, 2, false}}, 0.5},
      {"con ajuste y nada que quede", 2, 10, {ingreso(10, 10, 3, true), {T::AjustePrecio, 20, 0, 2, false}}, 2},
      // A value that cannot be (an average kept by hand below what the
      // purchase alone explains) leaves the average as it is.
      {"resultado negativo", 0.5, 20, {ingreso(10, 10, 3, true)}, 0.5},
      {"ruido de las divisiones", 7.0 / 3, 30, {ingreso(20, 10, 3.0, true)}, 2},
  };
  for (const auto& c : casos)
    EXPECT_NEAR(costo_promedio_sin_compra(c.promedio, c.stock, c.eventos), c.esperado, 1e-9) << c.nombre;
  // Rounded to six decimals: no trailing noise from undoing the divisions.
  EXPECT_EQ(costo_promedio_sin_compra(7.0 / 3, 30, {ingreso(20, 10, 3.0, true)}), 2.0);
}

TEST_F(Compras, ListadoPorFechas) {
  const int64_t p = producto("Pan", 0, 0);
  for (int i = 0; i < 3; ++i) registrar({item(p, 1, 1)});
  sql("UPDATE compras SET fecha = '2025-03-01 23:59:59' WHERE id = 1");
  sql("UPDATE compras SET fecha = '2025-03-02 00:00:00', fecha_emision = '2025-02-01 00:00:00' WHERE id = 2");
  sql("UPDATE compras SET fecha = '2025-03-05 10:00:00', estado = 'ANULADA' WHERE id = 3");
  struct Caso {
    json args;
    std::vector<int64_t> ids;
  };
  const Caso casos[] = {
      {{{"fechaDesde", "2025-03-01"}, {"fechaHasta", "2025-03-01"}}, {1}},
      {{{"fechaDesde", "2025-03-01 18:00:00"}, {"fechaHasta", "2025-03-05 08:00"}}, {3, 2, 1}},
      {{{"fechaDesde", "2025-02-01"}, {"fechaHasta", "2025-02-28"}}, {}},
      {{{"fechaDesde", "2025-03-05"}, {"fechaHasta", "2025-03-01"}}, {}},
      {{{"fechaDesde", "31/01/2025"}, {"fechaHasta", "2025-03-31"}}, {}},
      {{{"fechaDesde", "2025-03-02"}}, {3, 2, 1}},
      {json::object(), {3, 2, 1}},
  };
  for (const auto& c : casos) {
    auto lista = ok("listar_compras", c.args);
    std::vector<int64_t> ids;
    for (const auto& x : lista) ids.push_back(x["id"].get<int64_t>());
    EXPECT_EQ(ids, c.ids) << c.args;
  }
  auto lista = ok("listar_compras");
  EXPECT_EQ(lista[0]["estado"], "ANULADA");
  EXPECT_EQ(lista[0]["proveedor_nombre"], "Distribuidora Sur");
  EXPECT_TRUE(lista[0]["banco_nombre"].is_null());
  EXPECT_DOUBLE_EQ(lista[0]["total_devuelto"].get<double>(), 0);
  EXPECT_EQ(err("obtener_compra", {{"id", 99}}), "Compra no encontrada");
}

// A shop with more purchases than a page: three suppliers, several on one
// instant, awkward amounts, some voided.
class ComprasPaginadas : public Compras {
 protected:
  ComprasPaginadas() {
    sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (2, '1712345678001', 'Abarrotes Norte'), "
        "(3, '0990012344001', 'Ferretería 50% Centro')");
    sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 260)
      INSERT INTO compras (numero, proveedor_id, fecha, numero_factura, subtotal, iva, total, estado)
      SELECT printf('COMP-%09d', i), 1 + i % 3, datetime('2025-03-01 08:00:00', '+' || (i / 4) || ' hours'),
             printf('001-001-%09d', i), 1.005 * i, 0.015 * (i % 7), 1.005 * i + 0.015 * (i % 7),
             CASE WHEN i % 11 = 0 THEN 'ANULADA' ELSE 'REGISTRADA' END FROM n)");
  }

  // Every purchase the filters keep, read a page of `limite` after another.
  std::vector<json> por_paginas(json filtro, int limite) {
    std::vector<json> out;
    json args = filtro;
    args["limite"] = limite;
    for (int vuelta = 0; vuelta < 1000; ++vuelta) {
      const json pagina = ok("listar_compras", args);
      EXPECT_LE(pagina.size(), static_cast<size_t>(limite));
      if (pagina.empty()) break;
      for (const auto& c : pagina) out.push_back(c);
      args["despuesFecha"] = pagina.back()["fecha"];
      args["despuesId"] = pagina.back()["id"];
    }
    return out;
  }
};

// Pages read one after another are the list read whole, newest first, for
// every filter; the totals and the groups of the whole filter add up every
// row the pages hold, each amount rounded to the cent as a_centavos rounds it.
TEST_F(ComprasPaginadas, PaginasTotalesYGruposDeLaListaEntera) {
  const json marzo{{"fechaDesde", "2025-03-02"}, {"fechaHasta", "2025-03-04"}};
  struct Caso {
    const char* nombre;
    json filtro;
  };
  const Caso casos[] = {
      {"sin filtro", json::object()},
      {"días", marzo},
      {"proveedor", {{"proveedorId", 2}}},
      {"proveedor y días", {{"proveedorId", 3}, {"fechaDesde", "2025-03-02"}, {"fechaHasta", "2025-03-04"}}},
      {"busca la factura", {{"busqueda", "-00000012"}}},
      {"busca el proveedor", {{"busqueda", "norte"}}},
      {"busca el RUC", {{"busqueda", "0990012344"}}},
      {"el % se busca tal cual", {{"busqueda", "50%"}}},
      {"busca solo blancos", {{"busqueda", "   "}}},
      {"sin anuladas", {{"excluirAnuladas", true}}},
      {"nada", {{"busqueda", "no existe"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json entera_args = c.filtro;
    entera_args["limite"] = 500;
    const json entera = ok("listar_compras", entera_args);
    const auto paginas = por_paginas(c.filtro, 7);
    ASSERT_EQ(paginas.size(), entera.size());
    for (size_t i = 0; i < paginas.size(); ++i) EXPECT_EQ(paginas[i]["id"], entera[i]["id"]) << i;
    // Newest first, the id cutting the ties of one instant.
    for (size_t i = 1; i < paginas.size(); ++i) {
      const auto a = std::pair(paginas[i - 1]["fecha"].get<std::string>(), paginas[i - 1]["id"].get<int64_t>());
      const auto b = std::pair(paginas[i]["fecha"].get<std::string>(), paginas[i]["id"].get<int64_t>());
      EXPECT_GT(a, b);
    }
    // What the rows say of the filter.
    int64_t subtotal = 0, iva = 0, total = 0;
    for (const auto& x : paginas) {
      if (c.filtro.contains("proveedorId")) {
        EXPECT_EQ(x["proveedor_id"], c.filtro["proveedorId"]);
      }
      if (c.filtro.contains("excluirAnuladas")) {
        EXPECT_NE(x["estado"], "ANULADA");
      }
      if (c.filtro.contains("fechaDesde")) {
        EXPECT_GE(x["fecha"].get<std::string>().substr(0, 10), c.filtro["fechaDesde"].get<std::string>());
        EXPECT_LE(x["fecha"].get<std::string>().substr(0, 10), c.filtro["fechaHasta"].get<std::string>());
      }
      subtotal += a_centavos(x["subtotal"].get<double>());
      iva += a_centavos(x["iva"].get<double>());
      total += a_centavos(x["total"].get<double>());
    }
    const json t = ok("totales_compras", c.filtro);
    EXPECT_EQ(t["compras"].get<size_t>(), paginas.size());
    EXPECT_EQ(a_centavos(t["subtotal"].get<double>()), subtotal);
    EXPECT_EQ(a_centavos(t["iva"].get<double>()), iva);
    EXPECT_EQ(a_centavos(t["total"].get<double>()), total);
    for (const char* agrupar : {"proveedor", "fecha"}) {
      SCOPED_TRACE(agrupar);
      json g = c.filtro;
      g["agrupar"] = agrupar;
      g["limite"] = 500;
      const json enteros = ok("listar_grupos_compras", g);
      g["limite"] = 2;
      std::vector<json> grupos;
      for (int vuelta = 0; vuelta < 500; ++vuelta) {
        const json pagina = ok("listar_grupos_compras", g);
        if (pagina.empty()) break;
        for (const auto& x : pagina) grupos.push_back(x);
        g["despuesTitulo"] = pagina.back()["titulo"];
        g["despuesClave"] = pagina.back()["clave"];
      }
      ASSERT_EQ(grupos.size(), enteros.size());
      int64_t n = 0, suma = 0;
      for (size_t i = 0; i < grupos.size(); ++i) {
        EXPECT_EQ(grupos[i], enteros[i]);
        n += grupos[i]["compras"].get<int64_t>();
        suma += a_centavos(grupos[i]["total"].get<double>());
      }
      EXPECT_EQ(n, t["compras"].get<int64_t>());
      EXPECT_EQ(suma, total);
    }
  }
  // By supplier by name; by day, newest first.
  const json porProveedor = ok("listar_grupos_compras", {{"agrupar", "proveedor"}});
  ASSERT_EQ(porProveedor.size(), 3u);
  EXPECT_EQ(porProveedor[0]["titulo"], "Abarrotes Norte");
  EXPECT_EQ(porProveedor[2]["titulo"], "Ferretería 50% Centro");
  const json porDia = ok("listar_grupos_compras", json{{"agrupar", "fecha"}, {"fechaDesde", "2025-03-02"}, {"fechaHasta", "2025-03-04"}});
  ASSERT_EQ(porDia.size(), 3u);
  EXPECT_EQ(porDia[0]["clave"], "2025-03-04");
  EXPECT_EQ(porDia[2]["clave"], "2025-03-02");
  EXPECT_NE(err("listar_grupos_compras", {{"agrupar", "mes"}}), "");
  // A page never holds more than its declared most.
  EXPECT_EQ(ok("listar_compras", {{"limite", 100000}}).size(), 260u);
  EXPECT_EQ(ok("listar_compras").size(), 100u);
}

// The export writes every purchase the filter keeps, newest first, and the
// filter's totals on its last row, whatever the page on view.
TEST_F(ComprasPaginadas, LaExportacionEscribeTodoElFiltro) {
  ok("exportar_compras", {{"ruta", "compras.csv"}, {"formato", "csv"}, {"proveedorId", 2}});
  std::ifstream f(carpeta_generados(ctx_.data_dir) / "compras.csv", std::ios::binary);
  std::vector<std::string> lineas;
  for (std::string l; std::getline(f, l);) lineas.push_back(l);
  const json todas = ok("listar_compras", {{"proveedorId", 2}, {"limite", 500}});
  const json t = ok("totales_compras", {{"proveedorId", 2}});
  ASSERT_GT(todas.size(), 80u);
  std::vector<std::string> con_numero;
  for (const auto& l : lineas)
    if (l.find("COMP-") != std::string::npos) con_numero.push_back(l);
  ASSERT_EQ(con_numero.size(), todas.size());
  for (size_t i = 0; i < todas.size(); ++i)
    EXPECT_NE(con_numero[i].find(todas[i]["numero"].get<std::string>()), std::string::npos) << con_numero[i];
  EXPECT_NE(lineas.back().find("TOTAL"), std::string::npos);
  EXPECT_NE(lineas.back().find(fmt::format("{:.2f}", t["total"].get<double>())), std::string::npos) << lineas.back();
  EXPECT_NE(err("exportar_compras", {{"ruta", "x.doc"}, {"formato", "doc"}}), "");
}

// A shop keeps years of purchases: the history, a purchase's lines, the
// numbering and the duplicate look-ups go through indexes.
TEST_F(Compras, ConsultasUsanIndices) {
  using namespace compras_sql;
  struct Caso {
    std::string sql;
    std::string indice;
  };
  const std::vector<Caso> casos = {
      {filas::kSelectCompra + " WHERE c.id = ?1", "INTEGER PRIMARY KEY"},
      {filas::kSelectDetallesCompra, "idx_pos_compra_detalles_compra"},
      {kSiguienteNumero, "idx_pos_compras_numero"},
      {kCompraPorClave, "idx_compras_clave_acceso_unique"},
      {kCompraPorDocumento, "idx_pos_compras_numero_factura"},
      {filas::kSelectDevolucionesCompra, "idx_compra_dev_compra"},
      {"SELECT id, cantidad FROM lotes_caducidad WHERE compra_id = ?1 AND producto_id = ?2 ORDER BY id",
       "idx_pos_lotes_compra"},
      {"SELECT id, saldo FROM cuentas_por_pagar WHERE compra_id = ?1 AND estado != 'ANULADA' ORDER BY id LIMIT 1",
       "idx_pos_cxp_compra"},
  };
  // Every shape of a page of the history: one supplier's purchases through
  // the supplier's index, any other through the date's, in the page's order.
  std::vector<Caso> paginas, filtrados;
  for (int bits = 0; bits < 32; ++bits) {
    const FiltrosListado f{.fechas = (bits & 1) != 0, .proveedor = (bits & 2) != 0, .busqueda = (bits & 4) != 0,
                           .sin_anuladas = (bits & 8) != 0, .despues = (bits & 16) != 0};
    const char* indice = f.proveedor ? "idx_pos_compras_proveedor_fecha" : "idx_pos_compras_fecha";
    paginas.push_back({pagina_de_compras(f), indice});
    // The totals and the groups of a range or a supplier read only their rows.
    if (f.fechas || f.proveedor) {
      const FiltrosListado todo{f.fechas, f.proveedor, f.busqueda, f.sin_anuladas, false};
      filtrados.push_back({totales_de_compras(todo), indice});
      for (const bool por_proveedor : {false, true})
        filtrados.push_back({grupos_de_compras(todo, por_proveedor, f.despues), indice});
    }
  }
  for (const auto& c : filtrados) {
    const std::string plan = plan_de(*ctx_.db, c.sql);
    EXPECT_NE(plan.find(c.indice), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_FALSE(recorre_entera(plan, "c")) << plan;
  }
  for (const auto& c : paginas) {
    const std::string plan = plan_de(*ctx_.db, c.sql);
    EXPECT_NE(plan.find(c.indice), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << c.sql << "\n" << plan;
  }
  for (const auto& c : casos) {
    std::string plan;
    {
      auto db = ctx_.db->lock();
      auto st = db->prepare("EXPLAIN QUERY PLAN " + c.sql);
      while (st.step()) plan += st.text(3) + "\n";
    }
    EXPECT_NE(plan.find(c.indice), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN c\n"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN compras\n"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN cd\n"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN compra_devoluciones\n"), std::string::npos) << plan;
  }
}

// What a purchase's state allows, as the purchase list and its detail give
// it, and that the return and the void accept exactly that: the screen shows
// only these buttons, so a flag that grants what the command refuses is a
// button that fails, and one that withholds what it would do hides a way out.
TEST_F(Compras, LasAccionesDeListaYDetalleSonLasQueLosComandosAceptan) {
  struct Caso {
    std::string nombre;
    bool devolver, anular, corregir;
    bool informal = false;
  };
  const std::vector<Caso> casos = {
      {"registrada", true, true, true},
      {"informal", true, true, false, true},
      {"con una devolución parcial", true, false, true},
      {"devuelta por completo", false, false, true},
      {"anulada", false, false, false},
  };
  // A purchase of ten units brought to the state of `c`; answers its id and
  // its line.
  const auto en_estado = [&](const Caso& c) {
    const int64_t n = sql_int("SELECT COUNT(*) FROM productos");
    const int64_t p = producto("Caja " + std::to_string(n), 0, 3);
    auto r = c.informal ? registrar({item(p, 10, 3)})
                        : registrar({item(p, 10, 3)}, {{"tipo_documento", "FACTURA"},
                                                       {"numero_factura", "001-001-" + std::to_string(100 + n)}});
    const int64_t id = r["compra"]["id"].get<int64_t>();
    const int64_t linea = r["detalles"][0]["id"].get<int64_t>();
    if (c.nombre == "con una devolución parcial")
      ok("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", json::array({dev(linea, 2)})}}}});
    else if (c.nombre == "devuelta por completo")
      ok("registrar_devolucion_compra", {{"input", {{"compra_id", id}, {"items", json::array()}, {"devolver_todo", true}}}});
    else if (c.nombre == "anulada")
      ok("anular_compra", {{"id", id}, {"motivo", "error de digitación"}});
    return std::pair{id, linea};
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const json esperado = {{"devolver", c.devolver}, {"anular", c.anular}, {"corregir", c.corregir}};
    const auto [id, linea] = en_estado(c);
    json en_lista = "no está en la lista";
    for (const auto& f : ok("listar_compras")) if (f["id"] == id) en_lista = f["acciones"];
    EXPECT_EQ(en_lista, esperado);
    EXPECT_EQ(ok("obtener_compra", {{"id", id}})["compra"]["acciones"], esperado);

    // Each action on a purchase of its own, so one does not change the state
    // for the other.
    const auto [a, la] = en_estado(c);
    EXPECT_EQ(invoke("registrar_devolucion_compra", {{"input", {{"compra_id", a}, {"items", json::array({dev(la, 1)})}}}})
                  .has_value(),
              c.devolver);
    const auto [b, lb] = en_estado(c);
    (void)lb;
    EXPECT_EQ(invoke("anular_compra", {{"id", b}, {"motivo", "prueba"}}).has_value(), c.anular);
    const auto [k, lk] = en_estado(c);
    (void)lk;
    EXPECT_EQ(invoke("corregir_documento_compra", {{"id", k}, {"documento", {{"autorizacion", "1234567891"}}}})
                  .has_value(),
              c.corregir);
  }
}

}  // namespace
}  // namespace pos::test

// Credit notes of authorised invoices and internal returns: what may be
// credited, the stock that comes back, the refund by payment form, the
// receivable, numbering, one transaction per note, and the listings.
#include <gtest/gtest.h>

#include <cmath>

#include "sri/importes.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

class NotasCredito : public VentasTest {
 protected:
  NotasCredito() { caja_id_ = abrir_caja(); }

  // A registered invoice that the tax authority authorised.
  int64_t factura(json venta) {
    venta["tipo_documento"] = "FACTURA";
    int64_t id = vender_id(venta);
    sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(id));
    return id;
  }
  static json item(int64_t producto_id, double cantidad) {
    return json{{"producto_id", producto_id}, {"cantidad", cantidad}, {"precio_unitario", 1}};
  }
  static json nota(int64_t venta_id, json items, const std::string& motivo = "devuelve") {
    return json{{"nota", {{"venta_id", venta_id}, {"motivo", motivo}, {"items", std::move(items)}}}};
  }
  static json devolucion(int64_t venta_id, json items, const std::string& motivo = "devuelve") {
    return json{{"ventaId", venta_id}, {"motivo", motivo}, {"items", std::move(items)}};
  }
  // A column of the test's drawer; its expected cash as the drawer's history
  // shows it (one figure for every reply, the rule's while it is open).
  double caja(const char* col) {
    if (std::string_view(col) == "monto_esperado") {
      for (const auto& s : ok("listar_sesiones_caja"))
        if (s["id"].get<int64_t>() == caja_id_) return s["monto_esperado"].get<double>();
      ADD_FAILURE() << "the history does not list drawer " << caja_id_;
      return -1;
    }
    return sql_num(std::string("SELECT ") + col + " FROM caja WHERE id = " + std::to_string(caja_id_));
  }
  double nc(int64_t id, const std::string& col) {
    return sql_num("SELECT " + col + " FROM notas_credito WHERE id = " + std::to_string(id));
  }
  std::string nc_texto(int64_t id, const std::string& col) {
    return sql_text("SELECT " + col + " FROM notas_credito WHERE id = " + std::to_string(id));
  }

  int64_t caja_id_ = 0;
};

TEST_F(NotasCredito, SoloSeAcreditaLoVendidoMenosLoYaAcreditado) {
  int64_t pan = producto("Pan", 100), leche = producto("Leche", 100), ajeno = producto("Ajeno", 100);
  int64_t f = factura(pedido(json::array({linea(pan, 5, 2), linea(leche, 2, 3)})));
  struct Caso {
    json items;
    std::string error;
  } rechazos[] = {
      {json::array({item(pan, 6)}), "Ítem #1: la cantidad (6.00) supera lo vendido pendiente de devolver (5.00)"},
      {json::array({item(leche, 1), item(ajeno, 1)}), "El ítem #2 no corresponde a ningún producto de la venta"},
      {json::array({json{{"cantidad", 1}}}), "El ítem #1 no corresponde a ningún producto de la venta"},
      {json::array({item(pan, 0)}), "Ítem #1: la cantidad debe ser mayor a 0"},
      {json::array({item(pan, -2)}), "Ítem #1: la cantidad debe ser mayor a 0"},
      // The same product twice adds up against what was sold.
      {json::array({item(pan, 3), item(pan, 3)}),
       "Ítem #2: la cantidad (3.00) supera lo vendido pendiente de devolver (2.00)"},
      {json::array(), "Debe seleccionar al menos un ítem para la nota de crédito"},
  };
  for (const auto& c : rechazos) EXPECT_EQ(err("registrar_nota_credito", nota(f, c.items)), c.error) << c.items;
  EXPECT_EQ(contar("notas_credito"), 0);
  EXPECT_DOUBLE_EQ(stock(pan), 95);

  // A first partial note, then a second one within what is left.
  auto n1 = ok("registrar_nota_credito", nota(f, json::array({item(pan, 2)})));
  EXPECT_EQ(n1["numero"], "001-001-000000001");
  EXPECT_DOUBLE_EQ(n1["total"].get<double>(), 4);
  EXPECT_EQ(err("registrar_nota_credito", nota(f, json::array({item(pan, 4)}))),
            "Ítem #1: la cantidad (4.00) supera lo vendido pendiente de devolver (3.00)");
  auto n2 = ok("registrar_nota_credito", nota(f, json::array({item(pan, 3), item(leche, 2)})));
  EXPECT_EQ(n2["numero"], "001-001-000000002");
  EXPECT_DOUBLE_EQ(n2["total"].get<double>(), 12);
  EXPECT_DOUBLE_EQ(stock(pan), 100);
  EXPECT_DOUBLE_EQ(stock(leche), 100);
  // Everything credited: no further note.
  EXPECT_EQ(err("registrar_nota_credito", nota(f, json::array({item(pan, 1)}))),
            "Ya existe una nota de crédito para esta factura");
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(f, json::array({item(pan, 1)}))),
            "Esta factura ya fue autorizada por el SRI. Debe crear una Nota de Crédito electrónica.");
  // The lines are the sale's, at its prices, whatever the request said.
  EXPECT_DOUBLE_EQ(sql_num("SELECT SUM(subtotal) FROM nota_credito_detalles"), 16);
}

TEST_F(NotasCredito, FacturaAutorizadaSesionPermisoYMotivo) {
  int64_t p = producto("Arroz");
  int64_t nv = vender_id(pedido(json::array({linea(p, 1, 5)})));
  int64_t f = factura(pedido(json::array({linea(p, 1, 5)})));
  EXPECT_EQ(err("registrar_nota_credito", nota(nv, json::array({item(p, 1)}))),
            "La venta no existe, no es factura o no está autorizada por el SRI");
  EXPECT_EQ(err("registrar_nota_credito", nota(f, json::array({item(p, 1)}), " \t ")),
            "Debe ingresar un motivo para la nota de crédito");
  sesion_como(7, "Caja", "CAJERO", R"({"crear_nota_credito":"true"})");
  EXPECT_EQ(err("registrar_nota_credito", nota(f, json::array({item(p, 1)}))),
            "No tiene permisos para crear notas de crédito");
  sin_sesion();
  EXPECT_EQ(err("registrar_nota_credito", nota(f, json::array({item(p, 1)}))), "Debe iniciar sesión");
  sesion_como(7, "Caja", "CAJERO", R"({"crear_nota_credito":true})");
  auto n = ok("registrar_nota_credito", nota(f, json::array({item(p, 1)}), "  roto  "));
  EXPECT_EQ(n["motivo"], "roto");
  EXPECT_EQ(n["estado_sri"], "PENDIENTE");
  EXPECT_EQ(n["factura_numero"], sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(f)));
  EXPECT_EQ(sql_text("SELECT motivo FROM movimientos_inventario WHERE tipo = 'NOTA_CREDITO'"),
            "NC 001-001-000000001 (motivo: roto)");
}

TEST_F(NotasCredito, ElReembolsoNuncaSuperaLoPagado) {
  int64_t p = producto("Queso");
  // 2 x 10 with a document discount of 2: the customer paid 18, and a full
  // note credits the invoice, no more.
  int64_t f = factura(pedido(json::array({linea(p, 2, 10)}), "EFECTIVO", 0, 2));
  double esperado = caja("monto_esperado");
  auto n = ok("registrar_nota_credito", nota(f, json::array({item(p, 2)})));
  int64_t id = n["id"];
  EXPECT_DOUBLE_EQ(nc(id, "total"), 18);
  EXPECT_EQ(nc_texto(id, "tipo_devolucion"), "TOTAL");
  EXPECT_DOUBLE_EQ(nc(id, "monto_efectivo_devuelto"), 18);
  EXPECT_EQ(nc_texto(id, "metodo_reembolso"), "EFECTIVO");
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto FROM retiros_caja WHERE id = " + nc_texto(id, "retiro_caja_id")), 18);
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado - 18);

  // Split payment: each share in proportion, none above its own part.
  int64_t g = factura(json{{"items", json::array({linea(p, 10, 10)})},
                           {"forma_pago", "MIXTO"},
                           {"monto_recibido", 0},
                           {"descuento", 0},
                           {"es_fiado", false},
                           {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 60}},
                                                  {{"forma_pago", "TRANSFERENCIA"}, {"monto", 40}}})}});
  auto m = ok("registrar_nota_credito", nota(g, json::array({item(p, 5)})));
  EXPECT_DOUBLE_EQ(nc(m["id"], "monto_efectivo_devuelto"), 30);
  EXPECT_DOUBLE_EQ(nc(m["id"], "monto_transfer_devuelto"), 20);
  EXPECT_EQ(nc_texto(m["id"], "metodo_reembolso"), "MIXTO");
}

// A sale paid part cash, part transfer: every note gives back each part in
// proportion to what the notes of the sale have credited so far, so a second
// (and last) note gives back the rest of each part, to the cent.
TEST_F(NotasCredito, CadaNotaDeUnPagoMixtoDevuelveCadaParteEnProporcion) {
  struct Nota {
    double cantidad, efectivo, transferencia;
  };
  struct Caso {
    const char* nombre;
    double efectivo, transferencia;  // of a sale of 10 x 10
    std::vector<Nota> notas;
  };
  const Caso casos[] = {
      {"sesenta y cuarenta", 60, 40, {{3, 18, 12}, {3, 18, 12}, {4, 24, 16}}},
      {"partes con centavos", 33.33, 66.67, {{1, 3.33, 6.67}, {1, 3.34, 6.66}, {8, 26.66, 53.34}}},
      {"segunda nota de dos", 25, 75, {{5, 12.5, 37.5}, {5, 12.5, 37.5}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t p = producto("Mixto");
    int64_t f = factura(json{{"items", json::array({linea(p, 10, 10)})},
                             {"forma_pago", "MIXTO"},
                             {"monto_recibido", 0},
                             {"descuento", 0},
                             {"es_fiado", false},
                             {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", c.efectivo}},
                                                    {{"forma_pago", "TRANSFERENCIA"}, {"monto", c.transferencia}}})}});
    double esperado = caja("monto_esperado");
    for (const auto& n : c.notas) {
      int64_t id = ok("registrar_nota_credito", nota(f, json::array({item(p, n.cantidad)})))["id"];
      EXPECT_DOUBLE_EQ(nc(id, "monto_efectivo_devuelto"), n.efectivo);
      EXPECT_DOUBLE_EQ(nc(id, "monto_transfer_devuelto"), n.transferencia);
      EXPECT_DOUBLE_EQ(sql_num("SELECT monto FROM retiros_caja WHERE id = " + nc_texto(id, "retiro_caja_id")),
                       n.efectivo);
      esperado -= n.efectivo;
      EXPECT_NEAR(caja("monto_esperado"), esperado, 1e-9);
    }
  }
}

// Every amount a note stores is in cents, and what it gives back is what the
// sale charged: a cash refund takes out of the drawer the cents that came in.
TEST_F(NotasCredito, CadaImporteGuardadoEsEnCentavosYSeDevuelveLoCobrado) {
  struct Caso {
    const char* nombre;
    double cantidad, precio, iva, descuento_venta;
    double total;
  };
  const Caso casos[] = {
      {"diez centavos con IVA", 1, 0.10, 15, 0, 0.12},
      {"nueve cincuenta con IVA", 1, 9.50, 15, 0, 10.93},
      {"suma con cola binaria", 3, 2.13, 0, 0, 6.39},
      {"descuento de venta sobre IVA", 3, 3.33, 15, 0.5, 10.99},
  };
  auto en_centavos = [](double v) { return std::fabs(v * 100 - std::round(v * 100)) < 1e-6; };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t p = producto("Centavos", 100, 1, {{"iva_porcentaje", c.iva}});
    for (bool es_factura : {false, true}) {
      json venta = pedido(json::array({linea(p, c.cantidad, c.precio, c.iva)}), "EFECTIVO", 0, c.descuento_venta);
      int64_t v = es_factura ? factura(venta) : vender_id(venta);
      EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(v)), c.total);
      double esperado = caja("monto_esperado");
      json r = es_factura ? ok("registrar_nota_credito", nota(v, json::array({item(p, c.cantidad)})))
                          : ok("crear_devolucion_interna", devolucion(v, json::array({item(p, c.cantidad)})));
      int64_t id = r["id"];
      EXPECT_DOUBLE_EQ(r["total"].get<double>(), c.total);
      for (const char* col : {"subtotal_sin_iva", "subtotal_con_iva", "iva", "total", "monto_efectivo_devuelto"})
        EXPECT_TRUE(en_centavos(nc(id, col))) << col << " " << nc(id, col);
      for (const char* col : {"subtotal", "descuento"})
        EXPECT_TRUE(en_centavos(sql_num(std::string("SELECT ") + col +
                                        " FROM nota_credito_detalles WHERE nota_credito_id = " + std::to_string(id))))
            << col;
      EXPECT_DOUBLE_EQ(nc(id, "total"), c.total);
      EXPECT_DOUBLE_EQ(nc(id, "monto_efectivo_devuelto"), c.total);
      EXPECT_EQ(nc_texto(id, "tipo_devolucion"), "TOTAL");
      EXPECT_DOUBLE_EQ(sql_num("SELECT monto FROM retiros_caja WHERE id = " + nc_texto(id, "retiro_caja_id")),
                       c.total);
      EXPECT_NEAR(caja("monto_esperado"), esperado - c.total, 1e-9);
    }
  }
  // Three sales of 0.12 and their three refunds leave the drawer as it was.
  int64_t p = producto("Chicle", 100, 1, {{"iva_porcentaje", 15.0}});
  double antes = caja("monto_esperado");
  for (int i = 0; i < 3; ++i) {
    int64_t v = vender_id(pedido(json::array({linea(p, 1, 0.10, 15)})));
    ok("crear_devolucion_interna", devolucion(v, json::array({item(p, 1)})));
  }
  EXPECT_NEAR(caja("monto_esperado"), antes, 1e-9);
}

// The notes of a line give back what it charged, never more: each takes its
// share of the line's charge and of its base, counted from what the notes
// before it took, the VAT being the rest (within a cent of its base x rate),
// and the last takes what remains. 2 x 0.10 at 15 % charged 0.23: its two
// one-unit notes give back 0.12 and 0.11, not 0.12 twice (each note's VAT its
// own base x rate gave back 0.24). 100 x 0.35 at the shelf charged 35.00
// (30.43 + 4.57): its halves give back 17.50 each.
TEST_F(NotasCredito, LasNotasDeUnaLineaDevuelvenLoQueCobro) {
  struct Nota {
    double base, iva, total;
  };
  struct Caso {
    const char* nombre;
    json producto;
    double cantidad, precio, tarifa, parte;
    double iva_venta, total_venta;
    Nota primera, segunda;
  };
  const Caso casos[] = {
      // A part priced without VAT owes its base x rate (6.49 x 5 % is 0.32); the last takes what remains.
      {"precio sin IVA", {{"iva_porcentaje", 5.0}}, 2, 6.49, 5, 1, 0.65, 13.63, {6.49, 0.32, 6.81}, {6.49, 0.33, 6.82}},
      {"medio centavo al cinco", {{"iva_porcentaje", 5.0}}, 2, 1.45, 5, 1, 0.15, 3.05, {1.45, 0.07, 1.52}, {1.45, 0.08, 1.53}},
      {"dos de diez centavos", {{"iva_porcentaje", 15.0}}, 2, 0.10, 15, 1, 0.03, 0.23, {0.10, 0.02, 0.12}, {0.10, 0.01, 0.11}},
      {"precio con IVA incluido", {{"iva_porcentaje", 15.0}, {"incluye_iva", true}}, 100, 0.304348, 15, 50, 4.57,
       35.00, {15.22, 2.28, 17.50}, {15.21, 2.29, 17.50}},
  };
  for (const auto& c : casos) {
    const int64_t p = producto(c.nombre, 1000, 0.1, c.producto);
    for (bool es_factura : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (es_factura ? ", factura" : ", nota de venta"));
      json venta = pedido(json::array({linea(p, c.cantidad, c.precio, c.tarifa)}));
      int64_t v = es_factura ? factura(venta) : vender_id(venta);
      EXPECT_DOUBLE_EQ(sql_num("SELECT iva FROM ventas WHERE id = " + std::to_string(v)), c.iva_venta);
      EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(v)), c.total_venta);
      auto acreditar = [&] {
        json r = es_factura ? ok("registrar_nota_credito", nota(v, json::array({item(p, c.parte)})))
                            : ok("crear_devolucion_interna", devolucion(v, json::array({item(p, c.parte)})));
        return r["id"].get<int64_t>();
      };
      int64_t iva = 0, total = 0;
      for (const Nota& esperada : {c.primera, c.segunda}) {
        int64_t n = acreditar();
        EXPECT_DOUBLE_EQ(nc(n, "subtotal_con_iva"), esperada.base);
        EXPECT_DOUBLE_EQ(nc(n, "iva"), esperada.iva);
        EXPECT_DOUBLE_EQ(nc(n, "total"), esperada.total);
        EXPECT_LE(std::llabs(a_centavos(esperada.iva) - iva_de_base(a_centavos(esperada.base), c.tarifa)), 1);
        // The note's lines carry its VAT, as its document states it.
        EXPECT_DOUBLE_EQ(sql_num("SELECT SUM(iva) FROM nota_credito_detalles WHERE nota_credito_id = " + std::to_string(n)),
                         esperada.iva);
        iva += a_centavos(esperada.iva);
        total += a_centavos(esperada.total);
      }
      EXPECT_EQ(iva, a_centavos(c.iva_venta));
      EXPECT_EQ(total, a_centavos(c.total_venta));
    }
  }
}

// A line given back in equal parts gives equal notes: each part's base and
// VAT are the one amounts rule's for what it gives back (2.34 at a shelf price
// with VAT at 15 % is 2.03 + 0.31), and the part that completes the line takes
// what remains, so the notes add up to what the sale charged. So it is when a
// note holds two lines of the same product, and at every door of a return.
TEST_F(NotasCredito, CadaNotaDeUnaDevolucionEnPartesSigueLaReglaYLaUltimaTomaLoQueQueda) {
  struct Nota {
    double base, iva;
  };
  struct Caso {
    const char* nombre;
    json producto;
    double cantidad, precio, tarifa;
    std::vector<std::vector<double>> partes;  // each note's request lines of the product
    std::vector<Nota> notas;
  };
  const Caso casos[] = {
      {"tres iguales con IVA incluido", {{"iva_porcentaje", 15.0}, {"incluye_iva", true}}, 3, 2.034783, 15,
       {{1}, {1}, {1}}, {{2.03, 0.31}, {2.03, 0.31}, {2.04, 0.30}}},
      {"dos líneas en la primera nota", {{"iva_porcentaje", 15.0}, {"incluye_iva", true}}, 3, 2.034783, 15,
       {{1, 1}, {1}}, {{4.06, 0.62}, {2.04, 0.30}}},
      {"cuatro iguales sin IVA incluido", {{"iva_porcentaje", 15.0}}, 4, 0.25, 15,
       {{1}, {1}, {1}, {1}}, {{0.25, 0.04}, {0.25, 0.04}, {0.25, 0.04}, {0.25, 0.03}}},
  };
  for (const auto& c : casos) {
    const int64_t p = producto(c.nombre, 1000, 0.1, c.producto);
    for (bool es_factura : {false, true}) {
      SCOPED_TRACE(std::string(c.nombre) + (es_factura ? ", factura" : ", nota de venta"));
      json venta = pedido(json::array({linea(p, c.cantidad, c.precio, c.tarifa)}));
      const int64_t v = es_factura ? factura(venta) : vender_id(venta);
      int64_t total = 0;
      for (size_t i = 0; i < c.partes.size(); ++i) {
        json items = json::array();
        for (double q : c.partes[i]) items.push_back(item(p, q));
        json r = es_factura ? ok("registrar_nota_credito", nota(v, items))
                            : ok("crear_devolucion_interna", devolucion(v, items));
        const int64_t n = r["id"].get<int64_t>();
        EXPECT_DOUBLE_EQ(nc(n, "subtotal_con_iva"), c.notas[i].base) << "nota " << i + 1;
        EXPECT_DOUBLE_EQ(nc(n, "iva"), c.notas[i].iva) << "nota " << i + 1;
        total += a_centavos(nc(n, "total"));
      }
      EXPECT_EQ(total, a_centavos(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(v))));
    }
  }
}

// Cash handed back leaves an open drawer: with none the refund is refused and
// nothing is written; a drawer's summary counts the notes refunded from it,
// not every note of its period.
TEST_F(NotasCredito, ElEfectivoDevueltoSaleDeUnaCajaAbiertaYCuentaSoloEnElla) {
  const int64_t p = producto("Vaso", 100);
  const int64_t v = vender_id(pedido(json::array({linea(p, 2, 10)})));
  sql("UPDATE caja SET estado = 'CERRADA' WHERE id = " + std::to_string(caja_id_));
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(v, json::array({item(p, 1)}))),
            "Debe abrir la caja para devolver el efectivo al cliente.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_credito"), 0);
  const int64_t otra = abrir_caja();
  ok("crear_devolucion_interna", devolucion(v, json::array({item(p, 1)})));
  EXPECT_EQ(ok("obtener_resumen_caja", {{"cajaId", otra}})["num_notas_credito"], 1);
  EXPECT_EQ(ok("obtener_resumen_caja", {{"cajaId", caja_id_}})["num_notas_credito"], 0);
}

TEST_F(NotasCredito, LaParteACreditoBajaLaCuentaPorCobrar) {
  int64_t p = producto("Saco");
  int64_t c = cliente_con_credito("Ana");
  json venta = pedido(json::array({linea(p, 5, 10)}), "CREDITO");
  venta["es_fiado"] = true;
  venta["cliente_id"] = c;
  int64_t f = factura(venta);
  auto saldo = [&] { return sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(f)); };
  ASSERT_DOUBLE_EQ(saldo(), 50);
  double esperado = caja("monto_esperado");

  auto n = ok("registrar_nota_credito", nota(f, json::array({item(p, 2)})));
  EXPECT_DOUBLE_EQ(saldo(), 30);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_total FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(f)), 30);
  EXPECT_DOUBLE_EQ(nc(n["id"], "monto_credito_devuelto"), 20);
  EXPECT_EQ(nc_texto(n["id"], "metodo_reembolso"), "CREDITO");
  EXPECT_EQ(contar("retiros_caja"), 0);
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado);

  // The customer paid 25 of the 30 still owed: a note for 20 settles the
  // 5 left and hands back the other 15 in cash.
  sql("UPDATE cuentas_por_cobrar SET monto_pagado = 25, saldo = 5 WHERE venta_id = " + std::to_string(f));
  auto m = ok("registrar_nota_credito", nota(f, json::array({item(p, 2)})));
  EXPECT_DOUBLE_EQ(saldo(), 0);
  EXPECT_EQ(sql_text("SELECT estado FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(f)), "PAGADA");
  EXPECT_DOUBLE_EQ(nc(m["id"], "monto_credito_devuelto"), 5);
  EXPECT_DOUBLE_EQ(nc(m["id"], "monto_efectivo_devuelto"), 15);
  EXPECT_EQ(nc_texto(m["id"], "metodo_reembolso"), "MIXTO");
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado - 15);
}

// A whole sale given back hands back in cash only what the drawer took for
// it: what the customer paid on the account of a credit sale (never what the
// customer withheld of it) and nothing of a card's charge or a cheque, which
// go back the way they came.
TEST_F(NotasCredito, ElEfectivoDevueltoEsSoloElQueEntroALaCaja) {
  struct Caso {
    const char* nombre;
    const char* forma;
    double pagado, retenido;  // on the account of a credit sale
    double efectivo, credito;
    const char* metodo;
  };
  const Caso casos[] = {
      {"a credito con pago y retencion", "CREDITO", 20, 3, 20, 30, "MIXTO"},
      {"a credito solo retenida", "CREDITO", 0, 3, 0, 50, "CREDITO"},
      {"con tarjeta", "TARJETA", 0, 0, 0, 0, "TARJETA"},
      {"con cheque", "CHEQUE", 0, 0, 0, 0, "CHEQUE"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const int64_t p = producto("Saco");
    const bool a_credito = std::string(caso.forma) == "CREDITO";
    json venta = pedido(json::array({linea(p, 5, 10)}), caso.forma, a_credito ? 0 : 50);
    if (a_credito) {
      venta["es_fiado"] = true;
      venta["cliente_id"] = cliente_con_credito(std::string("Cliente ") + caso.nombre);
    }
    const int64_t f = factura(venta);
    const std::string de_f = " WHERE venta_id = " + std::to_string(f);
    if (caso.pagado > 0)
      ok("registrar_pago_cuenta",
         {{"pago", {{"cuenta_id", sql_int("SELECT id FROM cuentas_por_cobrar" + de_f)}, {"monto", caso.pagado},
                    {"forma_pago", "EFECTIVO"}}}});
    if (caso.retenido > 0)
      ok("registrar_retencion", {{"ventaId", f}, {"tipo", "RENTA"}, {"codigoSri", "303"}, {"baseImponible", 50.0},
                                 {"porcentaje", 6.0}, {"valor", caso.retenido},
                                 {"numeroComprobante", "001-001-000000045"}, {"fechaEmision", "2026-03-10"}});
    const double esperado = caja("monto_esperado");
    const double retirado = sql_num("SELECT COALESCE(SUM(monto), 0) FROM retiros_caja");

    auto n = ok("registrar_nota_credito", nota(f, json::array({item(p, 5)})));
    EXPECT_DOUBLE_EQ(nc(n["id"], "monto_efectivo_devuelto"), caso.efectivo);
    EXPECT_DOUBLE_EQ(nc(n["id"], "monto_credito_devuelto"), caso.credito);
    EXPECT_EQ(nc_texto(n["id"], "metodo_reembolso"), caso.metodo);
    EXPECT_DOUBLE_EQ(sql_num("SELECT COALESCE(SUM(monto), 0) FROM retiros_caja") - retirado, caso.efectivo);
    EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado - caso.efectivo);
    if (a_credito) { EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar" + de_f), 0); }
  }
}

TEST_F(NotasCredito, SoloVuelveAlStockLoQueSalio) {
  int64_t normal = producto("Normal", 10), servicio = producto("Servicio", 10, 1, {{"es_servicio", true}}),
          libre = producto("Libre", 10, 1, {{"no_controla_stock", true}}), hijo = producto("Hijo", 10),
          combo = producto("Combo", 0, 1, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, hijo, 2);
  json caja6 = linea_en(normal, unidad(normal, "Caja", 6, 12), 1, 12);
  int64_t f = factura(pedido(json::array({caja6, linea(servicio, 1, 5), linea(libre, 1, 5), linea(combo, 2, 7)})));
  ASSERT_DOUBLE_EQ(stock(normal), 4);
  ASSERT_DOUBLE_EQ(stock(hijo), 6);
  ok("registrar_nota_credito",
     nota(f, json::array({item(normal, 1), item(servicio, 1), item(libre, 1), item(combo, 1)})));
  EXPECT_DOUBLE_EQ(stock(normal), 10);  // one box of six
  EXPECT_DOUBLE_EQ(stock(servicio), 10);
  EXPECT_DOUBLE_EQ(stock(libre), 10);
  EXPECT_DOUBLE_EQ(stock(hijo), 8);  // one combo of two components
  EXPECT_DOUBLE_EQ(stock(combo), 0);
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'NOTA_CREDITO'"), 2);

  // An internal return may leave the goods with the customer.
  int64_t nv = vender_id(pedido(json::array({linea(normal, 3, 1)})));
  ASSERT_DOUBLE_EQ(stock(normal), 7);
  json sin_stock = item(normal, 1);
  sin_stock["devolver_stock"] = false;
  auto r = ok("crear_devolucion_interna", devolucion(nv, json::array({sin_stock, item(normal, 1)})));
  EXPECT_DOUBLE_EQ(stock(normal), 8);
  EXPECT_EQ(r["estado_sri"], "NO_APLICA");
  EXPECT_EQ(r["tipo_devolucion"], "PARCIAL");
  EXPECT_DOUBLE_EQ(r["total"].get<double>(), 2);
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'DEVOLUCION'"), 1);
}

// A partial return takes back only the returned share of a line's discount:
// 1 of 3 units at 10 with a discount of 3 credits 10 - 1, never 10 - 3 nor
// the full line; the refund follows the credited amount.
TEST_F(NotasCredito, ParcialDevuelveSoloLaParteDelDescuentoDeLaLinea) {
  struct Caso {
    const char* nombre;
    bool factura;
    double devuelve;
    double iva;
    double descuento_nc;
    double total_nc;
  } casos[] = {
      {"nota de credito 1 de 3", true, 1, 0, 1, 9},
      {"devolucion interna 1 de 3", false, 1, 0, 1, 9},
      {"devolucion interna 2 de 3 con IVA", false, 2, 15, 2, 20.7},
      {"nota de credito completa", true, 3, 0, 3, 27},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t p = producto(std::string("Desc") + c.nombre, 10, 1, {{"iva_porcentaje", c.iva}});
    json venta = pedido(json::array({linea(p, 3, 10, c.iva, 3)}));
    int64_t v = c.factura ? factura(venta) : vender_id(venta);
    double esperado = caja("monto_esperado");
    json r = c.factura ? ok("registrar_nota_credito", nota(v, json::array({item(p, c.devuelve)})))
                       : ok("crear_devolucion_interna", devolucion(v, json::array({item(p, c.devuelve)})));
    int64_t id = r["id"];
    EXPECT_NEAR(r["total"].get<double>(), c.total_nc, 1e-9);
    EXPECT_NEAR(sql_num("SELECT descuento FROM nota_credito_detalles WHERE nota_credito_id = " + std::to_string(id)),
                c.descuento_nc, 1e-9);
    EXPECT_NEAR(sql_num("SELECT subtotal FROM nota_credito_detalles WHERE nota_credito_id = " + std::to_string(id)),
                c.devuelve * 10 - c.descuento_nc, 1e-9);
    EXPECT_NEAR(nc(id, "monto_efectivo_devuelto"), c.total_nc, 1e-9);
    EXPECT_NEAR(caja("monto_esperado"), esperado - c.total_nc, 1e-9);
  }
}

// The preview answers each requested item's amount as the note will store
// its lines, the sale's discount included: the items add up to the preview's
// subtotals, and registering the same request stores them.
TEST_F(NotasCredito, LaVistaPreviaDaCadaLineaComoLaGuardaLaNota) {
  struct Caso {
    const char* nombre;
    double descuento_venta;
    double devuelve_a, devuelve_b;
  } casos[] = {
      {"descuento de venta, todo", 1.23, 7, 4},
      {"descuento de venta, una parte", 1.23, 3, 1},
      {"sin descuento de venta, una parte", 0, 2, 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t a = producto(std::string("Cola ") + c.nombre, 100, 1, {{"iva_porcentaje", 15.0}}),
            b = producto(std::string("Pan ") + c.nombre);
    int64_t v = vender_id(pedido(json::array({linea(a, 7, 10.05, 15), linea(b, 4, 0.35, 0, 0.2)}), "EFECTIVO", 0,
                                 c.descuento_venta));
    json pedido_nota = json::array({item(a, c.devuelve_a), item(b, c.devuelve_b)});
    json calculo = ok("calcular_devolucion", {{"ventaId", v}, {"items", pedido_nota}});
    ASSERT_EQ(calculo["lineas"].size(), 2u);
    int64_t sin = 0, con = 0, iva = 0;
    auto cents = [](const json& x) { return std::llround(x.get<double>() * 100); };
    for (const auto& l : calculo["lineas"]) {
      (l["producto_id"] == a ? con : sin) += cents(l["subtotal"]);
      iva += cents(l["iva"]);
    }
    EXPECT_EQ(calculo["lineas"][0]["producto_id"], a);
    EXPECT_EQ(calculo["lineas"][1]["cantidad"].get<double>(), c.devuelve_b);
    EXPECT_EQ(sin, cents(calculo["subtotal_sin_iva"]));
    EXPECT_EQ(con, cents(calculo["subtotal_con_iva"]));
    EXPECT_EQ(iva, cents(calculo["iva"]));
    EXPECT_EQ(sin + con + iva, cents(calculo["total"]));

    int64_t id = ok("crear_devolucion_interna", devolucion(v, pedido_nota))["id"];
    for (const auto& l : calculo["lineas"]) {
      const std::string donde = " FROM nota_credito_detalles WHERE nota_credito_id = " + std::to_string(id) +
                                " AND producto_id = " + std::to_string(l["producto_id"].get<int64_t>());
      EXPECT_EQ(std::llround(sql_num("SELECT subtotal" + donde) * 100), cents(l["subtotal"]));
      EXPECT_EQ(std::llround(sql_num("SELECT descuento" + donde) * 100), cents(l["descuento"]));
    }
  }
}

TEST_F(NotasCredito, UnaFallaNoDejaNadaEscritoNiNumeroUsado) {
  int64_t p = producto("Vino", 10);
  int64_t f = factura(pedido(json::array({linea(p, 2, 10)})));
  double esperado = caja("monto_esperado");
  // The cash withdrawal, the last write of a note, fails.
  sql("CREATE TRIGGER falla_retiro BEFORE INSERT ON retiros_caja BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  EXPECT_EQ(err("registrar_nota_credito", nota(f, json::array({item(p, 1)}))), "disco lleno");
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(vender_id(pedido(json::array({linea(p, 1, 10)}))),
                                                       json::array({item(p, 1)}))),
            "disco lleno");
  EXPECT_EQ(contar("notas_credito"), 0);
  EXPECT_EQ(contar("nota_credito_detalles"), 0);
  EXPECT_EQ(contar("movimientos_inventario", "tipo IN ('NOTA_CREDITO', 'DEVOLUCION')"), 0);
  EXPECT_DOUBLE_EQ(stock(p), 7);
  EXPECT_EQ(sql_int("SELECT COALESCE(MAX(secuencial), 1) FROM secuenciales WHERE tipo_documento LIKE 'NOTA_CREDITO%'"), 1);
  // Only the second sale's 10 came in; nothing went out.
  EXPECT_DOUBLE_EQ(caja("monto_esperado"), esperado + 10);

  // Retried once the fault is gone: numbered 1, the stock comes back once.
  sql("DROP TRIGGER falla_retiro");
  auto n = ok("registrar_nota_credito", nota(f, json::array({item(p, 1)})));
  EXPECT_EQ(n["numero"], "001-001-000000001");
  EXPECT_DOUBLE_EQ(stock(p), 8);
}

// Electronic notes and internal returns are numbered each in their own
// serie of the terminal: a return never spends a number the authority
// will see on an electronic note.
TEST_F(NotasCredito, NotasYDevolucionesNumeranCadaUnaEnSuSerieSinRepetir) {
  int64_t p = producto("Te");
  config("terminal_establecimiento", "002");
  config("terminal_punto_emision", "005");
  int64_t f = factura(pedido(json::array({linea(p, 5, 1)})));
  int64_t nv = vender_id(pedido(json::array({linea(p, 5, 1)})));
  EXPECT_EQ(ok("registrar_nota_credito", nota(f, json::array({item(p, 1)})))["numero"], "002-005-000000001");
  EXPECT_EQ(ok("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)})))["numero"],
            "DEV-002-005-000000001");
  EXPECT_EQ(ok("registrar_nota_credito", nota(f, json::array({item(p, 1)})))["numero"], "002-005-000000002");
  EXPECT_EQ(ok("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)})))["numero"],
            "DEV-002-005-000000002");
  // A sequence set back by hand never hands out a number a note holds (in
  // the test environment the notes are numbered from its own counter).
  sql("UPDATE secuenciales SET secuencial = 2 WHERE tipo_documento = 'NOTA_CREDITO_PRUEBAS' AND "
      "establecimiento_codigo = '002'");
  EXPECT_EQ(ok("registrar_nota_credito", nota(f, json::array({item(p, 1)})))["numero"], "002-005-000000003");
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE tipo_documento = 'NOTA_CREDITO_PRUEBAS' "
                    "AND establecimiento_codigo = '002' AND punto_emision_codigo = '005'"),
            4);
  sql("UPDATE secuenciales SET secuencial = 1 WHERE tipo_documento = 'DEVOLUCION' AND establecimiento_codigo = '002'");
  EXPECT_EQ(ok("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)})))["numero"],
            "DEV-002-005-000000003");
  EXPECT_EQ(sql_text("SELECT establecimiento || '/' || punto_emision FROM notas_credito WHERE id = 1"), "002/005");
}

TEST_F(NotasCredito, DevolucionesInternasDeQueVentas) {
  int64_t p = producto("Sal");
  int64_t nv = vender_id(pedido(json::array({linea(p, 2, 1)})));
  int64_t pendiente = vender_id([&] {
    auto v = pedido(json::array({linea(p, 2, 1)}));
    v["tipo_documento"] = "FACTURA";
    return v;
  }());
  auto borrador = ok("guardar_borrador", json{{"venta", pedido(json::array({linea(p, 2, 1)}))}});
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(borrador["venta"]["id"], json::array({item(p, 1)}))),
            "Venta no encontrada o anulada");
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(9999, json::array({item(p, 1)}))), "Venta no encontrada o anulada");
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(nv, json::array())),
            "Debe seleccionar al menos un ítem para la devolución");
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)}), "  ")),
            "Debe ingresar un motivo para la devolución");
  auto r = ok("crear_devolucion_interna", devolucion(pendiente, json::array({item(p, 2)})));
  EXPECT_EQ(r["tipo_devolucion"], "TOTAL");
  EXPECT_EQ(r["metodo_reembolso"], "EFECTIVO");
  EXPECT_FALSE(r["retiro_caja_creado_id"].is_null());
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(pendiente, json::array({item(p, 1)}))),
            "Ya existe una devolución para esta venta");
  // A returned sale can no longer be voided: the return already reversed it.
  EXPECT_NE(err("anular_venta", json{{"ventaId", pendiente}, {"motivo", "x"}}).find("ya tiene 1 nota(s) de crédito"),
            std::string::npos);
  ok("anular_venta", json{{"ventaId", nv}, {"motivo", "x"}});
  EXPECT_EQ(err("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)}))), "Venta no encontrada o anulada");
}

TEST_F(NotasCredito, ListadosYDetalle) {
  int64_t p = producto("Miel");
  // The invoiced honey carries VAT; the one of the sales note does not.
  int64_t p15 = producto("Miel", 100, 1, {{"iva_porcentaje", 15.0}});
  int64_t c = cliente("Luis", "0912345683");
  auto v = pedido(json::array({linea(p15, 4, 2.5, 15)}));
  v["cliente_id"] = c;
  int64_t f = factura(v);
  int64_t nv = vender_id(pedido(json::array({linea(p, 1, 3)})));
  auto n = ok("registrar_nota_credito", nota(f, json::array({item(p15, 2)})));
  ok("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)})));
  const std::string hoy = sql_text("SELECT date('now','localtime')");

  auto todas = ok("listar_notas_credito", json{{"fechaDesde", hoy}, {"fechaHasta", hoy}});
  ASSERT_EQ(todas.size(), 2u);
  auto pendientes = ok("listar_notas_credito", json{{"fechaDesde", hoy}, {"fechaHasta", hoy}, {"estado", "PENDIENTE"}});
  ASSERT_EQ(pendientes.size(), 1u);
  EXPECT_EQ(pendientes[0]["cliente_nombre"], "Luis");
  EXPECT_DOUBLE_EQ(pendientes[0]["total"].get<double>(), 5.75);
  EXPECT_TRUE(ok("listar_notas_credito", json{{"fechaDesde", "2001-01-01"}, {"fechaHasta", "2001-01-02"}}).empty());
  EXPECT_TRUE(ok("listar_notas_credito", json{{"fechaDesde", hoy}, {"fechaHasta", "2001-01-02"}}).empty());
  EXPECT_EQ(ok("listar_notas_credito_dia", json{{"fecha", hoy}}).size(), 2u);
  EXPECT_EQ(ok("listar_notas_credito_sesion_caja").size(), 2u);

  auto d = ok("obtener_nota_credito", json{{"ncId", n["id"]}});
  EXPECT_EQ(d["header"]["cliente_nombre"], "Luis");
  EXPECT_EQ(d["header"]["cliente_identificacion"], "0912345683");
  EXPECT_EQ(d["header"]["venta_tipo"], "FACTURA");
  EXPECT_DOUBLE_EQ(d["header"]["iva"].get<double>(), 0.75);
  EXPECT_EQ(d["header"].begin().key(), "acciones");  // keys in ascending order
  ASSERT_EQ(d["items"].size(), 1u);
  EXPECT_EQ(d["items"][0]["nombre_producto"], "Miel");
  EXPECT_EQ(err("obtener_nota_credito", json{{"ncId", 999}}), "Nota de crédito no encontrada");
}

// The keys of an object in the order the reply holds them.
std::vector<std::string> claves(const json& o) {
  std::vector<std::string> k;
  for (auto it = o.begin(); it != o.end(); ++it) k.push_back(it.key());
  return k;
}

// The front end reads these replies by key; their keys, order and null
// values are part of the reply.
TEST_F(NotasCredito, FormaDeLasRespuestasDeDevolucionYDetalle) {
  int64_t p = producto("Miel");
  int64_t nv = vender_id(pedido(json::array({linea(p, 2, 3)})));
  auto r = ok("crear_devolucion_interna", devolucion(nv, json::array({item(p, 1)})));
  EXPECT_EQ(claves(r), (std::vector<std::string>{"id", "numero", "venta_id", "venta_numero", "motivo", "total",
                                                 "estado_sri", "monto_efectivo_devuelto", "monto_transfer_devuelto",
                                                 "monto_credito_devuelto", "retiro_caja_creado_id", "metodo_reembolso",
                                                 "tipo_devolucion", "venta_forma_pago"}));
  EXPECT_EQ(r["venta_id"], nv);
  EXPECT_TRUE(r["total"].is_number_float());

  auto d = ok("obtener_nota_credito", json{{"ncId", r["id"]}});
  EXPECT_EQ(claves(d), (std::vector<std::string>{"header", "items"}));
  EXPECT_EQ(claves(d["header"]),
            (std::vector<std::string>{"acciones", "autorizacion_sri", "clave_acceso", "cliente_id", "cliente_identificacion",
                                      "cliente_nombre", "establecimiento", "estado_sri", "fecha", "id", "iva",
                                      "metodo_reembolso", "monto_credito_devuelto", "monto_efectivo_devuelto",
                                      "monto_transfer_devuelto", "motivo", "numero", "numero_factura_nc",
                                      "punto_emision", "retiro_caja_id", "subtotal_con_iva", "subtotal_sin_iva",
                                      "tipo_devolucion", "total", "usuario", "venta_fecha", "venta_forma_pago",
                                      "venta_id", "venta_numero", "venta_tipo", "venta_total"}));
  EXPECT_TRUE(d["header"]["autorizacion_sri"].is_null());
  EXPECT_EQ(d["header"]["cliente_nombre"], "CONSUMIDOR FINAL");
  EXPECT_EQ(d["header"]["tipo_devolucion"], "PARCIAL");
  // A state that is not a text (here a blob) reads as not applicable.
  sql("UPDATE notas_credito SET estado_sri = x'4e' WHERE id = " + std::to_string(r["id"].get<int64_t>()));
  EXPECT_EQ(ok("obtener_nota_credito", json{{"ncId", r["id"]}})["header"]["estado_sri"], "NO_APLICA");
}

}  // namespace
}  // namespace pos::test

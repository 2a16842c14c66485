// Sale registration: totals, numbering, money, stock effects and the
// guarantee that a refused sale leaves nothing behind.
#include <gtest/gtest.h>

#include "ventas/ventas_comun.hpp"
#include "test_ventas_fixture.hpp"
#include "util/texto.hpp"

namespace pos::test {
namespace {

TEST(TextoVentas, MayusculasYRecorte) {
  using namespace ventas;
  EXPECT_EQ(a_mayusculas("efectivo"), "EFECTIVO");
  EXPECT_EQ(a_mayusculas("Crédito"), "CRÉDITO");
  EXPECT_EQ(a_mayusculas("straße"), "STRASSE");
  EXPECT_EQ(a_mayusculas("transfer"), "TRANSFER");
  EXPECT_TRUE(igual_sin_caso("Credito", "CREDITO"));
  EXPECT_FALSE(igual_sin_caso("Crédito", "CREDITO"));
  EXPECT_EQ(recortar_blancos(" \t\u00a0Ana Pérez\u2003\n"), "Ana Pérez");
  EXPECT_EQ(recortar_blancos(" \t "), "");
  EXPECT_EQ(recortar_blancos("á"), "á");
  EXPECT_EQ(numero_documento("NV", 42, 9), "NV-000000042");
  EXPECT_EQ(numero_documento("NV", 1234567890, 9), "NV-1234567890");
  EXPECT_EQ(numero_documento("BR", 2345678, 6), "BR-2345678");
}

// A product never carries a negative VAT rate (crear_producto refuses it);
// lines another area hands over with one are totalled as without VAT.
TEST(TotalesVenta, IvaNegativoCuentaComoSinIva) {
  VentaDetalle d;
  d.cantidad = 1;
  d.precio_unitario = 10;
  d.iva_porcentaje = -5;
  const auto t = ventas::calcular_totales({d}, 0);
  EXPECT_DOUBLE_EQ(t.sin_iva, 10);
  EXPECT_DOUBLE_EQ(t.con_iva, 0);
  EXPECT_DOUBLE_EQ(t.iva, 0);
  EXPECT_DOUBLE_EQ(t.total, 10);
  ASSERT_EQ(t.subtotales.size(), 1u);
  EXPECT_DOUBLE_EQ(t.subtotales[0], 10);
}

class RegistrarVenta : public VentasTest {
 protected:
  RegistrarVenta() { abrir_caja(); }

  // Everything a refused sale must not have touched.
  struct Huella {
    int64_t ventas, detalles, movimientos, pagos, cuentas, secuenciales, combos;
    double caja_ventas, caja_esperado, stock_total, lotes;
    bool operator==(const Huella&) const = default;
  };
  Huella huella() {
    return {contar("ventas"),
            contar("venta_detalles"),
            contar("movimientos_inventario"),
            contar("pagos_venta"),
            contar("cuentas_por_cobrar"),
            sql_int("SELECT COALESCE(SUM(secuencial), 0) + COUNT(*) FROM secuenciales"),
            contar("venta_detalle_combo"),
            sql_num("SELECT COALESCE(SUM(monto_ventas), 0) FROM caja"),
            sql_num("SELECT COALESCE(SUM(monto_esperado), 0) FROM caja"),
            sql_num("SELECT COALESCE(SUM(stock_actual), 0) FROM productos"),
            sql_num("SELECT COALESCE(SUM(cantidad), 0) FROM lotes_caducidad")};
  }
};

// The sale discount comes off the bases the way the invoice spreads it: the
// row's subtotals and VAT are the invoice's, and its discount is the one the
// person gave, though part of it came off the VAT.
TEST_F(RegistrarVenta, TotalesRedondeanEnCadaPasoYElDescuentoSeRepartePorLasLineas) {
  // Each line's VAT rate is its product's, as the catalogue gives it.
  const int64_t p = producto("Arroz");
  const int64_t p15 = producto("Arroz con IVA", 100, 1, {{"iva_porcentaje", 15.0}});
  const int64_t p5 = producto("Arroz al 5", 100, 1, {{"iva_porcentaje", 5.0}});
  const int64_t p15_incluido = producto("Jugo con IVA incluido", 100, 1, {{"iva_porcentaje", 15.0}, {"incluye_iva", true}});
  struct Caso {
    const char* nombre;
    json items;
    double descuento;
    double sin_iva, con_iva, iva, total;
    std::vector<double> subtotales;
    double descuento_guardado;
  } casos[] = {
      {"dos lineas con y sin IVA y descuento de venta",
       {linea(p15, 2, 10.555, 15), linea(p, 1, 5.00, 0, 0.50)}, 1.00, 4.34, 20.38, 3.06, 27.78, {21.11, 4.50}, 1.00},
      {"mitad hacia arriba en el subtotal de linea", {linea(p, 1, 0.125), linea(p, 3, 0.125)}, 0, 0.51, 0, 0, 0.51,
       {0.13, 0.38}, 0},
      // 15 % of 1.50 is 0.225: half a cent rounds up, however the double holds it.
      {"IVA en medio centavo", {linea(p15, 1, 1.50, 15)}, 0, 0, 1.50, 0.23, 1.73, {1.50}, 0},
      // The VAT of a rate is its base x rate, never the lines' rounded VAT
      // added up (0.02 + 0.02, 1.42 + 0.57, 1.96 + 0.57).
      {"IVA de la tarifa sobre la suma de sus bases", {linea(p15, 1, 0.10, 15), linea(p15, 1, 0.10, 15)}, 0, 0, 0.20,
       0.03, 0.23, {0.10, 0.10}, 0},
      {"IVA de 13.23 a la tarifa 15", {linea(p15, 5, 1.89, 15), linea(p15, 2, 1.89, 15)}, 0, 0, 13.23, 1.98, 15.21,
       {9.45, 3.78}, 0},
      {"IVA de 16.83 a la tarifa 15", {linea(p15, 3, 4.35, 15), linea(p15, 2, 1.89, 15)}, 0, 0, 16.83, 2.52, 19.35,
       {13.05, 3.78}, 0},
      {"descuento de venta igual al total", {linea(p, 2, 1.25)}, 2.50, 0, 0, 0, 0, {2.50}, 2.50},
      // 15 % base 30.74 (VAT 4.61, 35.35 with it) and a discount of 3.77 off
      // the total: base 27.46, VAT 4.12, 3.28 off the base.
      {"descuento de venta sobre una linea con IVA", {linea(p15, 2, 15.37, 15)}, 3.77, 0, 27.46, 4.12, 31.58, {30.74},
       3.77},
      // 5.00 at 5 % is 5.25 with VAT; 0.25 off it leaves base 4.76 and VAT
      // 0.24: 0.24 came off the base, the rest off the VAT.
      {"descuento de 0.25 al 5 %", {linea(p5, 1, 5.00, 5)}, 0.25, 0, 4.76, 0.24, 5.00, {5.00}, 0.25},
      // A shelf price of 3.50 with VAT, sent net of it as the sale screen
      // sends it, is base 3.04 and VAT 0.46; 0.25 off the 3.50 leaves base
      // 2.83 and VAT 0.42.
      {"descuento de 0.25 con IVA incluido al 15 %", {linea(p15_incluido, 1, 3.043478, 15)}, 0.25, 0, 2.83, 0.42,
       3.25, {3.04}, 0.25},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = vender(pedido(c.items, "EFECTIVO", 0, c.descuento));
    const auto& v = r["venta"];
    EXPECT_DOUBLE_EQ(v["subtotal_sin_iva"].get<double>(), c.sin_iva);
    EXPECT_DOUBLE_EQ(v["subtotal_con_iva"].get<double>(), c.con_iva);
    EXPECT_DOUBLE_EQ(v["iva"].get<double>(), c.iva);
    EXPECT_DOUBLE_EQ(v["total"].get<double>(), c.total);
    ASSERT_EQ(r["detalles"].size(), c.subtotales.size());
    for (size_t i = 0; i < c.subtotales.size(); ++i)
      EXPECT_DOUBLE_EQ(r["detalles"][i]["subtotal"].get<double>(), c.subtotales[i]);
    // What is stored is what was answered.
    auto id = std::to_string(v["id"].get<int64_t>());
    EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + id), c.total);
    EXPECT_DOUBLE_EQ(sql_num("SELECT iva FROM ventas WHERE id = " + id), c.iva);
    EXPECT_DOUBLE_EQ(sql_num("SELECT descuento FROM ventas WHERE id = " + id), c.descuento_guardado);
    EXPECT_DOUBLE_EQ(sql_num("SELECT subtotal_con_iva FROM ventas WHERE id = " + id), c.con_iva);
    EXPECT_DOUBLE_EQ(sql_num("SELECT subtotal_sin_iva FROM ventas WHERE id = " + id), c.sin_iva);
    EXPECT_DOUBLE_EQ(v["descuento"].get<double>(), c.descuento_guardado);
  }
}

TEST_F(RegistrarVenta, CantidadesPositivasEImportesNoNegativos) {
  int64_t p = producto("Leche", 10);
  auto con = [&](json l) { return pedido(json::array({linea(p, 1, 1), std::move(l)})); };
  json factor_negativo = linea(p, 1, 1);
  factor_negativo["factor_unidad"] = -12;
  factor_negativo["unidad_id"] = 9999;
  struct Caso {
    json venta;
    std::string error;
  } casos[] = {
      {con(linea(p, -3, 1)), "Ítem #2: cantidad debe ser mayor a 0"},
      {con(linea(p, 0, 1)), "Ítem #2: cantidad debe ser mayor a 0"},
      // The factor is the unit's, whatever the caller sends: a unit that is not the product's is refused.
      {con(factor_negativo), "La unidad de venta elegida para 'Leche' ya no existe; quite la línea y agréguela de nuevo"},
      {con(linea(p, 1, -5)), "Ítem #2: el precio no puede ser negativo"},
      {con(linea(p, 1, 5, 0, -1)), "Ítem #2: el descuento no puede ser negativo"},
      {con(linea(p, 1, 5, 0, 6)), "Ítem #2: el descuento no puede superar el valor de la línea"},
      {pedido(json::array({linea(p, 1, 5)}), "EFECTIVO", 0, -1), "El descuento no puede ser negativo"},
      {pedido(json::array({linea(p, 1, 5)}), "EFECTIVO", 0, 6), "El total no puede ser negativo"},
  };
  auto antes = huella();
  for (const auto& c : casos) {
    EXPECT_EQ(rechazo(c.venta), c.error) << c.venta.dump();
    EXPECT_TRUE(huella() == antes) << c.venta.dump();
  }
  EXPECT_DOUBLE_EQ(stock(p), 10);  // a negative quantity never raised stock
}

TEST_F(RegistrarVenta, RespuestaEsLaVentaGuardada) {
  int64_t p = producto("Pan");
  auto v = pedido(json::array({linea(p, 2, 3.00)}), "efectivo", 10);
  v["observacion"] = "sin bolsa";
  v["banco_id"] = nullptr;
  v["items"][0]["info_adicional"] = "tostado";
  auto r = vender(v);
  const auto& h = r["venta"];
  EXPECT_EQ(h["numero"], "NV-000000001");
  // The stored sale, not the request: customer 1, its moment and its drawer.
  EXPECT_EQ(h["cliente_id"], 1);
  EXPECT_EQ(sql_int("SELECT cliente_id FROM ventas"), 1);
  EXPECT_EQ(h["fecha"], sql_text("SELECT fecha FROM ventas"));
  EXPECT_EQ(h["caja_id"], sql_int("SELECT caja_id FROM ventas"));
  EXPECT_EQ(h["caja_id"], sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'"));
  EXPECT_EQ(r["cliente_nombre"], "CONSUMIDOR FINAL");
  EXPECT_TRUE(h["cliente_nombre"].is_null());
  EXPECT_EQ(h["forma_pago"], "efectivo");
  EXPECT_EQ(h["monto_recibido"], 10.0);
  EXPECT_EQ(h["cambio"], 4.0);
  EXPECT_EQ(h["estado"], "COMPLETADA");
  EXPECT_EQ(h["estado_sri"], "NO_APLICA");
  EXPECT_EQ(h["observacion"], "sin bolsa");
  EXPECT_EQ(h["establecimiento"], "001");
  EXPECT_EQ(h["punto_emision"], "001");
  EXPECT_EQ(h["tipo_estado"], "COMPLETADA");
  EXPECT_EQ(h["anulada"], 0);
  for (auto k : {"banco_nombre", "numero_factura"}) EXPECT_TRUE(h[k].is_null()) << k;
  ASSERT_EQ(h.size(), 33u);
  // Field for field what retrieving the sale answers.
  EXPECT_EQ(h, ok("obtener_venta", {{"id", h["id"]}})["venta"]);
  const auto& d = r["detalles"][0];
  EXPECT_EQ(d["id"], sql_int("SELECT id FROM venta_detalles"));
  EXPECT_EQ(d["venta_id"], h["id"]);
  EXPECT_EQ(d["nombre_producto"], "Pan");
  EXPECT_EQ(d["info_adicional"], "tostado");
  EXPECT_EQ(d["subtotal"], 6.0);
  EXPECT_TRUE(d["factor_unidad"].is_null());
  EXPECT_TRUE(d["series"].is_null());
  EXPECT_EQ(d.size(), 18u);
  // The amounts of the stored row: the amount received as settled.
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_recibido FROM ventas"), 10.0);
  EXPECT_EQ(sql_text("SELECT usuario FROM ventas"), "ADMINISTRADOR");
  EXPECT_EQ(sql_int("SELECT caja_id FROM ventas"), sql_int("SELECT id FROM caja"));

  auto f = pedido(json::array({linea(p, 1, 1)}));
  f["tipo_documento"] = "FACTURA";
  auto rf = vender(f);
  EXPECT_EQ(rf["venta"]["estado_sri"], "PENDIENTE");
  EXPECT_EQ(rf["venta"]["numero"], "NV-000000002");  // an invoice is numbered as a sales note
  // Any other type is refused, never kept as asked and handled as a sales note.
  f["tipo_documento"] = "factura";
  EXPECT_EQ(rechazo(f), "El tipo de documento de la venta debe ser nota de venta o factura.");
}

TEST_F(RegistrarVenta, SesionYCajaSeExigenAntesDeEscribir) {
  int64_t p = producto("Sal", 10, 1, {{"precio_minimo", 2}});
  auto v = pedido(json::array({linea(p, 1, 3)}));
  sin_sesion();
  EXPECT_EQ(rechazo(v), "Debe iniciar sesión para registrar ventas");
  sesion_admin();
  cerrar(0);
  EXPECT_EQ(rechazo(v), "Debe abrir la caja antes de realizar ventas");
  // The minimum price is checked before the cash session.
  EXPECT_EQ(rechazo(pedido(json::array({linea(p, 1, 1)}))),
            "El precio mínimo de 'Sal' es 2.0000 y se intentó vender a 1.0000");
  EXPECT_EQ(contar("ventas"), 0);
  EXPECT_EQ(sql_int("SELECT COALESCE(MAX(secuencial), 1) FROM secuenciales WHERE tipo_documento = 'NOTA_VENTA'"), 1);
  // A request that does not read is refused before the session is looked at.
  sin_sesion();
  auto sin_items = v;
  sin_items.erase("items");
  EXPECT_EQ(rechazo(sin_items), "Falta el campo «venta.items»");
}

TEST_F(RegistrarVenta, NumeracionPorEstablecimientoYPuntoSinHuecosNiReuso) {
  int64_t p = producto("Azucar", 100);
  auto bien = pedido(json::array({linea(p, 1, 2)}));
  auto corto = pedido(json::array({linea(p, 1, 2)}), "EFECTIVO", 1.00);  // short cash: refused

  EXPECT_EQ(vender(bien)["venta"]["numero"], "NV-000000001");
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '001' AND "
                    "punto_emision_codigo = '001' AND tipo_documento = 'NOTA_VENTA'"),
            2);
  EXPECT_FALSE(rechazo(corto).empty());
  EXPECT_EQ(vender(bien)["venta"]["numero"], "NV-000000002");  // the refused sale used no number

  // Another terminal: its own sequence, never below the numbers already stored.
  config("terminal_establecimiento", "002");
  config("terminal_punto_emision", "003");
  auto r = vender(bien);
  EXPECT_EQ(r["venta"]["numero"], "NV-000000003");
  EXPECT_EQ(r["venta"]["establecimiento"], "002");
  EXPECT_EQ(r["venta"]["punto_emision"], "003");
  EXPECT_EQ(sql_text("SELECT establecimiento || '-' || punto_emision FROM ventas WHERE numero = 'NV-000000003'"),
            "002-003");
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '002' AND "
                    "punto_emision_codigo = '003' AND tipo_documento = 'NOTA_VENTA'"),
            4);
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '001' AND "
                    "punto_emision_codigo = '001' AND tipo_documento = 'NOTA_VENTA'"),
            3);

  // The sequence against the highest number stored (by another terminal):
  // a sequence at or behind it jumps past it, one ahead of it is kept.
  config("terminal_establecimiento", "001");
  config("terminal_punto_emision", "001");
  auto secuencial = [&] {
    return sql_int("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '001' AND "
                   "punto_emision_codigo = '001' AND tipo_documento = 'NOTA_VENTA'");
  };
  struct Caso {
    const char* que;
    int64_t secuencia;
    const char* guardado;  // number stored by another terminal, or none
    const char* numero;
    int64_t secuencia_despues;
  } casos[] = {
      {"secuencia detras del maximo", 5, "NV-000000012", "NV-000000013", 14},
      {"secuencia igual al maximo", 20, "NV-000000020", "NV-000000021", 22},
      {"secuencia delante del maximo", 30, nullptr, "NV-000000030", 31},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.que);
    sql("UPDATE secuenciales SET secuencial = " + std::to_string(k.secuencia) +
        " WHERE establecimiento_codigo = '001' AND tipo_documento = 'NOTA_VENTA'");
    if (k.guardado) sql(std::string("INSERT INTO ventas (numero, total) VALUES ('") + k.guardado + "', 0)");
    EXPECT_EQ(vender(bien)["venta"]["numero"], k.numero);
    EXPECT_EQ(secuencial(), k.secuencia_despues);
  }
  EXPECT_FALSE(rechazo(corto).empty());
  EXPECT_EQ(vender(bien)["venta"]["numero"], "NV-000000031");
  EXPECT_EQ(sql_int("SELECT COUNT(DISTINCT numero) FROM ventas"), contar("ventas"));
  EXPECT_EQ(contar("ventas"), 9);
}

// The next sales note follows the sequence unless a stored "NV-" number (in
// any letter case) has reached it; a stored number equal to the sequence is
// the boundary, and is never given again.
TEST_F(RegistrarVenta, NumeroSiguienteNuncaRepiteElMayorGuardado) {
  int64_t p = producto("Sal", 1000);
  auto bien = pedido(json::array({linea(p, 1, 1)}));
  struct Caso {
    std::optional<std::string> guardado;
    std::string esperado;
    int64_t secuencial_despues;
  } casos[] = {
      {std::nullopt, "NV-000000020", 21},
      {"NV-000000018", "NV-000000020", 21},
      {"NV-000000019", "NV-000000020", 21},
      {"NV-000000020", "NV-000000021", 22},
      {"NV-000000031", "NV-000000032", 33},
      {"nv-000000040", "NV-000000041", 42},
      {"001-001-000000099", "NV-000000020", 21},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.guardado.value_or("ninguno"));
    sql("DELETE FROM ventas");
    sql("UPDATE secuenciales SET secuencial = 20 WHERE establecimiento_codigo = '001' AND punto_emision_codigo = '001' "
        "AND tipo_documento = 'NOTA_VENTA'");
    if (c.guardado) sql("INSERT INTO ventas (numero, total) VALUES ('" + *c.guardado + "', 0)");
    EXPECT_EQ(vender(bien)["venta"]["numero"], c.esperado);
    EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '001' AND "
                      "punto_emision_codigo = '001' AND tipo_documento = 'NOTA_VENTA'"),
              c.secuencial_despues);
  }
}

TEST_F(RegistrarVenta, MontoRecibidoYCambio) {
  int64_t p = producto("Queso");
  struct Caso {
    std::string forma;
    double recibido;
    double guardado, cambio;
    std::string error;
  } casos[] = {
      {"EFECTIVO", 0, 12.50, 0, ""},
      {"EFECTIVO", 20, 20, 7.50, ""},
      {"EFECTIVO", 12.496, 12.50, 0, ""},
      {"TARJETA", 0, 12.50, 0, ""},
      {"EFECTIVO", 12.00, 0, 0,
       "Monto recibido ($12.00) es menor al total ($12.50). Diferencia: $0.50. Si el cliente queda debiendo, marque "
       "la venta como CRÉDITO. Si paga con varios métodos, use Pago Mixto. Si recibió el monto exacto, deje el "
       "campo en 0 o vacío."},
      {"efectivo", 12.00, 0, 0,
       "Monto recibido ($12.00) es menor al total ($12.50). Diferencia: $0.50. Si el cliente queda debiendo, marque "
       "la venta como CRÉDITO. Si paga con varios métodos, use Pago Mixto. Si recibió el monto exacto, deje el "
       "campo en 0 o vacío."},
      {"EFECTIVO", 0.01, 0, 0,
       "Monto recibido ($0.01) es menor al total ($12.50). Diferencia: $12.49. Si el cliente queda debiendo, marque "
       "la venta como CRÉDITO. Si paga con varios métodos, use Pago Mixto. Si recibió el monto exacto, deje el "
       "campo en 0 o vacío."},
      {"TRANSFERENCIA", 12.00, 12.00, 0, ""},
      // A sale whose form is credit is one, marked or not: never to the final consumer.
      {"CREDITO", 0, 0, 0,
       "Consumidor Final no puede comprar a crédito. Seleccione un cliente con crédito habilitado o cobre la venta "
       "con otra forma de pago."},
      // No till hands out more than $1,000 of change: the amount was mistyped.
      {"EFECTIVO", 1012.50, 1012.50, 1000.00, ""},
      {"EFECTIVO", 1012.51, 0, 0,
       "El monto recibido ($1012.51) deja un cambio de $1000.01: el cambio no puede pasar de $1000.00. Revise el "
       "monto recibido."},
      {"EFECTIVO", 1e9, 0, 0,
       "El monto recibido ($1000000000.00) deja un cambio de $999999987.50: el cambio no puede pasar de $1000.00. "
       "Revise el monto recibido."},
      {"TARJETA", 1e9, 0, 0,
       "El monto recibido ($1000000000.00) deja un cambio de $999999987.50: el cambio no puede pasar de $1000.00. "
       "Revise el monto recibido."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.forma + " " + std::to_string(c.recibido));
    auto v = pedido(json::array({linea(p, 1, 12.50)}), c.forma, c.recibido);
    if (!c.error.empty()) {
      EXPECT_EQ(rechazo(v), c.error);
      continue;
    }
    auto r = vender(v);
    auto id = std::to_string(r["venta"]["id"].get<int64_t>());
    EXPECT_DOUBLE_EQ(sql_num("SELECT monto_recibido FROM ventas WHERE id = " + id), c.guardado);
    EXPECT_DOUBLE_EQ(sql_num("SELECT cambio FROM ventas WHERE id = " + id), c.cambio);
  }
}

// A draft or a quotation keeps the document type and the way of payment the
// sale will be charged with: only those a sale screen sends.
TEST_F(RegistrarVenta, UnBorradorSoloGuardaDocumentosYFormasDeUnaVenta) {
  int64_t p = producto("Queso");
  struct Caso {
    std::string tipo, forma, error;
  };
  const std::vector<Caso> casos = {
      {"NOTA_VENTA", "EFECTIVO", ""},
      {"FACTURA", "TRANSFER", ""},
      {"FACTURA", "mixto", ""},
      {"NOTA_VENTA", "Tarjeta", ""},
      {"NOTA_VENTA", "CREDITO", ""},
      {"NOTA_VENTA", "CHEQUE", ""},
      {"RECIBO", "EFECTIVO", "El tipo de documento de la venta debe ser nota de venta o factura."},
      {"", "EFECTIVO", "El tipo de documento de la venta debe ser nota de venta o factura."},
      {"factura", "EFECTIVO", "El tipo de documento de la venta debe ser nota de venta o factura."},
      {"NOTA_VENTA", "BITCOIN",
       "La forma de pago 'BITCOIN' no es válida: elija una de las formas de pago de la venta."},
      {"NOTA_VENTA", "", "La forma de pago '' no es válida: elija una de las formas de pago de la venta."},
  };
  for (const char* comando : {"guardar_borrador", "guardar_cotizacion"})
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(comando) + " " + c.tipo + " " + c.forma);
      json v = pedido(json::array({linea(p, 1, 12.50)}), c.forma);
      v["tipo_documento"] = c.tipo;
      const int64_t antes = contar("ventas");
      if (c.error.empty()) {
        auto r = ok(comando, {{"venta", v}});
        EXPECT_EQ(r["venta"]["tipo_documento"], c.tipo);
        EXPECT_EQ(contar("ventas"), antes + 1);
      } else {
        EXPECT_EQ(err(comando, {{"venta", v}}), c.error);
        EXPECT_EQ(contar("ventas"), antes);
      }
    }
}

TEST_F(RegistrarVenta, CajaRecibeElTotalYSoloElEfectivoEsperado) {
  int64_t p = producto("Miel");
  struct Caso {
    std::string forma;
    bool fiado;
    double ventas, esperado;
  } casos[] = {
      {"EFECTIVO", false, 25, 25},
      {"TARJETA", false, 25, 0},
      {"TRANSFERENCIA", false, 25, 0},
      {"EFECTIVO", true, 25, 0},  // on credit: no cash came in
      {"efectivo", false, 25, 25},  // the drawer's rule reads the form whatever its letter case
  };
  auto esperado = [&] { return ok("obtener_caja_abierta")["monto_esperado"].get<double>(); };
  // The open drawer's sales total is the rule's, read from its sales: a
  // figure written into its row by hand is not it.
  auto ventas = [&] { return ok("obtener_caja_abierta")["monto_ventas"].get<double>(); };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.forma);
    sql("UPDATE caja SET monto_ventas = 1000");
    const double antes = esperado(), ventas_antes = ventas();
    auto v = pedido(json::array({linea(p, 1, 25)}), c.forma);
    v["es_fiado"] = c.fiado;
    if (c.fiado) v["cliente_id"] = cliente_con_credito("Cliente de " + c.forma);
    vender(v);
    EXPECT_DOUBLE_EQ(ventas() - ventas_antes, c.ventas);
    EXPECT_DOUBLE_EQ(sql_num("SELECT monto_ventas FROM caja"), 1000);
    EXPECT_DOUBLE_EQ(esperado() - antes, c.esperado);
  }
}

TEST_F(RegistrarVenta, VentaACreditoCreaSuCuentaPorCobrar) {
  int64_t p = producto("Aceite");
  int64_t ana = cliente_con_credito("Ana");
  auto v = pedido(json::array({linea(p, 2, 7.25)}), "CREDITO");
  v["es_fiado"] = true;
  // No customer: the final consumer, who never owes anything.
  auto antes = huella();
  EXPECT_EQ(rechazo(v),
            "Consumidor Final no puede comprar a crédito. Seleccione un cliente con crédito habilitado o cobre la venta "
            "con otra forma de pago.");
  EXPECT_TRUE(huella() == antes);
  v["cliente_id"] = ana;
  auto r2 = vender(v);
  auto cuenta = [&](const json& r, const char* col) {
    return sql_num(std::string("SELECT ") + col + " FROM cuentas_por_cobrar WHERE venta_id = " +
                   std::to_string(r["venta"]["id"].get<int64_t>()));
  };
  EXPECT_EQ(cuenta(r2, "cliente_id"), ana);
  EXPECT_DOUBLE_EQ(cuenta(r2, "monto_total"), 14.50);
  EXPECT_DOUBLE_EQ(cuenta(r2, "saldo"), 14.50);
  EXPECT_DOUBLE_EQ(cuenta(r2, "monto_pagado"), 0);
  EXPECT_EQ(sql_text("SELECT estado FROM cuentas_por_cobrar WHERE cliente_id = " + std::to_string(ana)), "PENDIENTE");
  EXPECT_EQ(sql_text("SELECT estado FROM ventas WHERE id = " + std::to_string(r2["venta"]["id"].get<int64_t>())),
            "COMPLETADA");
  // "CREDITO" without es_fiado is a sale on credit all the same: its receivable is written.
  auto sin_marca = pedido(json::array({linea(p, 1, 1)}), "CREDITO");
  sin_marca["cliente_id"] = ana;
  vender(sin_marca);
  EXPECT_EQ(contar("cuentas_por_cobrar"), 2);

  // A receivable that cannot be written takes the whole sale with it.
  sql("CREATE TRIGGER sin_cuentas BEFORE INSERT ON cuentas_por_cobrar BEGIN SELECT RAISE(ABORT, 'cuentas cerradas'); "
      "END");
  antes = huella();
  EXPECT_EQ(rechazo(v), "cuentas cerradas");
  EXPECT_TRUE(huella() == antes);
}

TEST_F(RegistrarVenta, ConfirmacionDeTransferencias) {
  // Sold at its catalogue price: the cashiers may not change prices.
  int64_t p = producto_nuevo("Cafe", 4);
  auto v = pedido(json::array({linea(p, 1, 4)}), "Transferencia");
  struct Caso {
    std::string rol, permisos, estado;
    bool verificado;
  } casos[] = {
      {"CAJERO", "{}", "REGISTRADO", false},
      {"CAJERO", R"({"autoconfirmar_transferencias":true})", "VERIFICADO", true},
      {"CAJERO", R"({"autoconfirmar_transferencias":"true"})", "REGISTRADO", false},
      {"CAJERO", "no es json", "REGISTRADO", false},
      {"ADMIN", "{}", "VERIFICADO", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.rol + " " + c.permisos);
    sesion_como(7, "Caja 7", c.rol, c.permisos);
    auto id = std::to_string(vender(v)["venta"]["id"].get<int64_t>());
    EXPECT_EQ(sql_text("SELECT pago_estado FROM ventas WHERE id = " + id), c.estado);
    if (c.verificado) {
      EXPECT_EQ(sql_int("SELECT verificado_por FROM ventas WHERE id = " + id), 7);
      EXPECT_EQ(sql_int("SELECT fecha_verificacion LIKE '____-__-__ __:__:__' FROM ventas WHERE id = " + id), 1);
    } else {
      EXPECT_EQ(sql_int("SELECT verificado_por IS NULL AND fecha_verificacion IS NULL FROM ventas WHERE id = " + id), 1);
    }
  }
  sesion_admin();
  auto id = std::to_string(vender(pedido(json::array({linea(p, 1, 4)})))["venta"]["id"].get<int64_t>());
  EXPECT_EQ(sql_text("SELECT pago_estado FROM ventas WHERE id = " + id), "NO_APLICA");
}

TEST_F(RegistrarVenta, PagoMixtoSumaElTotalAlCentavo) {
  // At its catalogue price, to a customer allowed credit: the cashier below
  // may not change prices, and a credit part needs such a customer.
  int64_t p = producto_nuevo("Vino", 50);
  const int64_t cliente = cliente_con_credito("Cliente mixto");
  auto mixto = [&](json pagos, bool fiado = false) {
    auto v = pedido(json::array({linea(p, 1, 50)}), "MIXTO");
    v["pagos"] = std::move(pagos);
    v["es_fiado"] = fiado;
    v["cliente_id"] = cliente;
    return v;
  };
  auto pago = [](const char* forma, double monto) { return json{{"forma_pago", forma}, {"monto", monto}}; };

  auto esperado = [&] { return ok("obtener_caja_abierta")["monto_esperado"].get<double>(); };
  double antes_de_vender = esperado();
  auto r = vender(mixto({pago("EFECTIVO", 30), pago("TARJETA", 20)}));
  auto id = std::to_string(r["venta"]["id"].get<int64_t>());
  EXPECT_EQ(r["venta"]["forma_pago"], "MIXTO");
  EXPECT_EQ(sql_text("SELECT forma_pago FROM ventas WHERE id = " + id), "MIXTO");
  EXPECT_EQ(contar("pagos_venta", "venta_id = " + id), 2);
  EXPECT_DOUBLE_EQ(esperado() - antes_de_vender, 30);
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_ventas"].get<double>(), 50);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto FROM pagos_venta WHERE forma_pago = 'TARJETA'"), 20);

  // The parts add up to the total to the cent: a cent short is not paid (it
  // would show as "otros" in the drawer), a cent over is not owed, and a
  // refused sale keeps nothing.
  auto antes = huella();
  EXPECT_EQ(rechazo(mixto({pago("EFECTIVO", 30), pago("TARJETA", 19.99)})),
            "La suma de pagos ($49.99) no coincide con el total ($50.00)");
  EXPECT_EQ(rechazo(mixto({pago("EFECTIVO", 30), pago("TARJETA", 20.01)})),
            "La suma de pagos ($50.01) no coincide con el total ($50.00)");
  EXPECT_EQ(rechazo(mixto({pago("EFECTIVO", 30), pago("TARJETA", 19.97)})),
            "La suma de pagos ($49.97) no coincide con el total ($50.00)");
  EXPECT_TRUE(huella() == antes);

  // One distinct form: the sale takes it in upper case, and the drawer counts
  // it as the cash sale it is stored as.
  antes_de_vender = esperado();
  r = vender(mixto({pago("efectivo", 25), pago("efectivo", 25)}));
  EXPECT_EQ(sql_text("SELECT forma_pago FROM ventas WHERE id = " + std::to_string(r["venta"]["id"].get<int64_t>())),
            "EFECTIVO");
  EXPECT_DOUBLE_EQ(esperado() - antes_de_vender, 50);

  // The credit part becomes a receivable; on a credit sale the whole total already is one.
  r = vender(mixto({pago("EFECTIVO", 40), pago("Credito", 10)}));
  id = std::to_string(r["venta"]["id"].get<int64_t>());
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_total FROM cuentas_por_cobrar WHERE venta_id = " + id), 10);
  r = vender(mixto({pago("EFECTIVO", 40), pago("CREDITO", 10)}, true));
  id = std::to_string(r["venta"]["id"].get<int64_t>());
  EXPECT_EQ(contar("cuentas_por_cobrar", "venta_id = " + id), 1);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_total FROM cuentas_por_cobrar WHERE venta_id = " + id), 50);

  // A transfer part marks the sale and that part; the others are not transfers.
  sesion_como(3, "Cajera", "CAJERO");
  r = vender(mixto({pago("EFECTIVO", 10), pago("TRANSFER", 40)}));
  id = std::to_string(r["venta"]["id"].get<int64_t>());
  EXPECT_EQ(sql_text("SELECT pago_estado FROM ventas WHERE id = " + id), "REGISTRADO");
  EXPECT_EQ(sql_text("SELECT pago_estado FROM pagos_venta WHERE venta_id = " + id + " AND forma_pago = 'TRANSFER'"),
            "REGISTRADO");
  EXPECT_EQ(sql_text("SELECT pago_estado FROM pagos_venta WHERE venta_id = " + id + " AND forma_pago = 'EFECTIVO'"),
            "NO_APLICA");

  // An empty list is a sale without parts.
  antes_de_vender = esperado();
  auto sin_partes = pedido(json::array({linea(p, 1, 50)}));
  sin_partes["pagos"] = json::array();
  r = vender(sin_partes);
  EXPECT_EQ(contar("pagos_venta", "venta_id = " + std::to_string(r["venta"]["id"].get<int64_t>())), 0);
  EXPECT_DOUBLE_EQ(esperado() - antes_de_vender, 50);

  // A negative part would count cash that never came in.
  EXPECT_EQ(rechazo(mixto({pago("EFECTIVO", 60), pago("TARJETA", -10)})), "El monto de un pago no puede ser negativo");
}

TEST_F(RegistrarVenta, UnidadDeVentaMueveStockEnUnidadesBase) {
  int64_t p = producto("Agua", 100, 0.40);
  auto l = linea_en(p, unidad(p, "Caja", 12, 5), 2, 5);
  auto r = vender(pedido(json::array({l, linea(p, 2, 0.5)})));
  EXPECT_DOUBLE_EQ(stock(p), 100 - 24 - 2);
  auto vid = std::to_string(r["venta"]["id"].get<int64_t>());
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'VENTA' AND referencia_id = " + vid), 2);
  EXPECT_EQ(sql_text("SELECT cantidad || ' ' || stock_anterior || ' ' || stock_nuevo || ' ' || costo_unitario || ' ' "
                     "|| motivo || ' ' || usuario FROM movimientos_inventario WHERE tipo = 'VENTA' ORDER BY id LIMIT 1"),
            "-24.0 100.0 76.0 0.4 Venta NV-000000001 ADMINISTRADOR");
  EXPECT_EQ(sql_text("SELECT unidad_nombre || ' ' || factor_unidad || ' ' || precio_costo FROM venta_detalles ORDER "
                     "BY id LIMIT 1"),
            "Caja 12.0 0.4");
  EXPECT_TRUE(r["detalles"][0]["unidad_id"].is_null());  // the reply carries only the sent basics
}

TEST_F(RegistrarVenta, StockBloqueadoSumaLineasYRechazaSinEscribir) {
  config("stock_negativo_modo", "BLOQUEAR");
  int64_t p = producto("Harina", 5);
  int64_t serv = producto("Envio", 0, 0, {{"es_servicio", true}});
  int64_t libre = producto("Bolsa", 0, 0, {{"no_controla_stock", true}});
  auto antes = huella();
  EXPECT_EQ(rechazo(pedido(json::array({linea(p, 3, 1), linea(p, 3, 1)}))),
            "Stock insuficiente para 'Harina': requiere 6.00, disponible 5.00. Active 'Permitir stock negativo' en "
            "Configuración o registre una compra.");
  EXPECT_TRUE(huella() == antes);
  // A product id that does not exist is refused before any stock is read.
  EXPECT_EQ(rechazo(pedido(json::array({linea(999, 1, 1)}))),
            "Ítem #1: el producto 999 no existe; actualice la lista de productos");

  vender(pedido(json::array({linea(p, 5, 1), linea(serv, 2, 1), linea(libre, 1, 1)})));
  EXPECT_DOUBLE_EQ(stock(p), 0);
  EXPECT_DOUBLE_EQ(stock(serv), 0);
  EXPECT_DOUBLE_EQ(stock(libre), 0);
  EXPECT_EQ(movimientos(), 1);  // services move no stock

  config("stock_negativo_modo", "PERMITIR");
  vender(pedido(json::array({linea(p, 2, 1)})));
  EXPECT_DOUBLE_EQ(stock(p), -2);
}

TEST_F(RegistrarVenta, CombosDescuentanSusComponentesConElFactorDeLaLinea) {
  int64_t a = producto("Hamburguesa", 20, 2);
  int64_t b = producto("Gaseosa", 20, 0.5);
  int64_t combo = producto("Combo 1", 7, 0, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, a, 2);
  componente(combo, b, 1);

  auto r = vender(pedido(json::array({linea(combo, 3, 6)})));
  EXPECT_DOUBLE_EQ(stock(a), 14);
  EXPECT_DOUBLE_EQ(stock(b), 17);
  EXPECT_DOUBLE_EQ(stock(combo), 7);  // the combo's own stock does not move
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'VENTA_COMBO'"), 2);
  EXPECT_EQ(contar("movimientos_inventario", "producto_id = " + std::to_string(combo)), 0);
  EXPECT_EQ(sql_text("SELECT motivo || ' ' || costo_unitario || ' ' || cantidad FROM movimientos_inventario WHERE "
                     "tipo = 'VENTA_COMBO' AND producto_id = " + std::to_string(a)),
            "Venta NV-000000001 (combo: Combo 1) 2.0 -6.0");
  EXPECT_EQ(sql_text("SELECT group_concat(producto_hijo_id || ':' || cantidad || ':' || IFNULL(grupo_id, 'N')) FROM "
                     "venta_detalle_combo WHERE venta_detalle_id = " +
                     std::to_string(r["detalles"][0]["id"].get<int64_t>())),
            std::to_string(a) + ":6.0:N," + std::to_string(b) + ":3.0:N");

  // A combo line in a unit of 2 combos: the check and the deduction both
  // count twice the components.
  config("stock_negativo_modo", "BLOQUEAR");
  auto doble = linea_en(combo, unidad(combo, "Doble", 2, 10), 4, 10);
  EXPECT_EQ(rechazo(pedido(json::array({doble}))),
            "Stock insuficiente para 'Hamburguesa': requiere 16.00, disponible 14.00. Active 'Permitir stock "
            "negativo' en Configuración o registre una compra.");
  doble["cantidad"] = 3;
  vender(pedido(json::array({doble})));
  EXPECT_DOUBLE_EQ(stock(a), 14 - 12);
  EXPECT_DOUBLE_EQ(stock(b), 17 - 6);
}

TEST_F(RegistrarVenta, CombosSinComponentesYMalTipados) {
  int64_t a = producto("Papas", 10);
  int64_t mal = producto("Combo viejo", 0);  // "SIMPLE" with a component row
  componente(mal, a, 1);
  vender(pedido(json::array({linea(mal, 2, 3)})));
  EXPECT_EQ(sql_text("SELECT tipo_producto FROM productos WHERE id = " + std::to_string(mal)), "COMBO_FIJO");
  EXPECT_DOUBLE_EQ(stock(a), 8);

  int64_t vacio = producto("Combo vacio", 4, 0, {{"tipo_producto", "COMBO_FIJO"}});
  vender(pedido(json::array({linea(vacio, 1, 3)})));
  EXPECT_DOUBLE_EQ(stock(vacio), 4);
  EXPECT_EQ(sql_text("SELECT cantidad || ' ' || stock_anterior || ' ' || stock_nuevo || ' ' || costo_unitario || ' | ' "
                     "|| motivo FROM movimientos_inventario WHERE tipo = 'VENTA_COMBO_VACIO'"),
            "0.0 0.0 0.0 0.0 | Venta NV-000000002 - COMBO SIN COMPONENTES (Combo vacio)");

  int64_t flex = producto("Menu", 0, 0, {{"tipo_producto", "COMBO_FLEXIBLE"}});
  int64_t b = producto("Jugo", 10);
  auto l = linea(flex, 2, 5);
  l["combo_seleccion"] = json::array({json{{"producto_hijo_id", a}, {"cantidad", 0}}});
  auto antes = huella();
  EXPECT_EQ(rechazo(pedido(json::array({linea(a, 1, 1), l}))), "Combo flexible 'Menu' sin seleccion de componentes");
  EXPECT_TRUE(huella() == antes);  // the first line's stock came back with the refusal
  l["combo_seleccion"] = json::array({json{{"producto_hijo_id", a}, {"cantidad", 1}, {"grupo_id", 4}},
                                      json::array({b, 0.5})});
  vender(pedido(json::array({l})));
  EXPECT_DOUBLE_EQ(stock(a), 6);
  EXPECT_DOUBLE_EQ(stock(b), 9);
  EXPECT_EQ(contar("venta_detalle_combo", "grupo_id IS NULL"), contar("venta_detalle_combo"));
}

TEST_F(RegistrarVenta, LotesPorVencimientoONombrados) {
  int64_t p = producto("Yogur", 13, 1, {{"requiere_caducidad", true}});
  // The later lot is stored first, so neither storage order nor id decides.
  int64_t tarde = lote(p, "2030-03-01", 10);
  int64_t pronto = lote(p, "2030-01-10", 3);
  auto lote_de = [&](const json& r) {
    return sql_int("SELECT IFNULL(lote_id, 0) FROM venta_detalles WHERE id = " +
                   std::to_string(r["detalles"][0]["id"].get<int64_t>()));
  };
  auto cantidad = [&](int64_t l) { return sql_num("SELECT cantidad FROM lotes_caducidad WHERE id = " + std::to_string(l)); };

  // The lot that expires first among those that can give the whole quantity.
  struct Caso {
    const char* que;
    double cantidad;
    int64_t lote;  // 0: sold without lot
    double queda_pronto, queda_tarde;
  } casos[] = {
      {"los dos alcanzan: el que vence primero", 2, pronto, 1, 10},
      {"solo alcanza el que vence despues", 5, tarde, 1, 5},
      {"ninguno alcanza solo: sin lote, nunca repartido", 6, 0, 1, 5},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.que);
    EXPECT_EQ(lote_de(vender(pedido(json::array({linea(p, k.cantidad, 1)})))), k.lote);
    EXPECT_DOUBLE_EQ(cantidad(pronto), k.queda_pronto);
    EXPECT_DOUBLE_EQ(cantidad(tarde), k.queda_tarde);
  }

  auto nombrado = linea(p, 5, 1);
  nombrado["lote_id"] = pronto;
  EXPECT_EQ(rechazo(pedido(json::array({nombrado}))),
            "El lote #" + std::to_string(pronto) +
                " de 'Yogur' solo tiene 1.00 unidades y se intenta vender 5.00. Reduzca la cantidad o agregue otro "
                "lote/sin lote.");
  nombrado["cantidad"] = 1;
  EXPECT_EQ(lote_de(vender(pedido(json::array({nombrado})))), pronto);
  EXPECT_DOUBLE_EQ(cantidad(pronto), 0);
  // A lot of another product holds nothing for this one.
  int64_t otro = producto("Otro");
  auto ajeno = linea(otro, 1, 1);
  ajeno["lote_id"] = tarde;
  EXPECT_NE(rechazo(pedido(json::array({ajeno}))).find("solo tiene 0.00 unidades"), std::string::npos);
}

TEST_F(RegistrarVenta, MultiAlmacenBajaElStockDelEstablecimiento) {
  int64_t p = producto("Clavo", 50);
  int64_t q = producto("Tornillo", 50);
  int64_t est = establecimiento_nuevo("002", "Sucursal");
  stock_en_establecimiento(p, est, 20);
  config("multi_almacen_activo", "1");
  config("terminal_establecimiento", "002");
  vender(pedido(json::array({linea(p, 4, 1), linea(q, 1, 1)})));
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM stock_establecimiento WHERE producto_id = " + std::to_string(p)),
                   16);
  EXPECT_EQ(contar("stock_establecimiento"), 1);  // no row is created for the other product
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'VENTA' AND establecimiento_id = " + std::to_string(est)), 2);

  config("terminal_establecimiento", "009");  // no such establishment: no establishment id
  vender(pedido(json::array({linea(p, 1, 1)})));
  EXPECT_EQ(movimientos("establecimiento_id IS NULL"), 1);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM stock_establecimiento"), 16);
}

TEST_F(RegistrarVenta, PrecioMinimoSegunLaUnidadVendida) {
  int64_t p = producto("Atun", 100, 1, {{"precio_minimo", 2.5}});
  int64_t sin_minimo = producto("Sardina", 100, 1, {{"precio_minimo", 0}});
  // The pack a line is sold in is one of the product's units: the caller's
  // own factor (or a presentation id) never lowers the minimum.
  auto u = unidades(p, {{{"nombre", "Caja"}, {"factor", 12}, {"precio", 30}},
                        {{"nombre", "Six pack"}, {"factor", 6}, {"precio", 15}}});
  const int64_t caja = u["Caja"], pres = u["Six pack"];
  auto en = [](json l, const char* k, json v) {
    l[k] = std::move(v);
    return l;
  };
  struct Caso {
    json linea;
    std::string error;
  } casos[] = {
      {linea(p, 1, 2.40), "El precio mínimo de 'Atun' es 2.5000 y se intentó vender a 2.4000"},
      {linea(p, 1, 2.50), ""},
      {linea(p, 1, 2.50, 0, 1.00), ""},  // a line discount is not compared
      {linea(sin_minimo, 1, 0.01), ""},
      {linea_en(p, caja, 1, 25), "El precio mínimo de 'Atun' es 30.0000 y se intentó vender a 25.0000"},
      {linea_en(p, caja, 1, 30), ""},
      {en(linea_en(p, pres, 1, 12), "factor_unidad", 1), "El precio mínimo de 'Atun' es 15.0000 y se intentó vender a 12.0000"},
      {linea_en(p, pres, 1, 15), ""},
      {json{{"cantidad", 1}, {"precio_unitario", 0.01}}, ""},  // a line without product
  };
  for (const auto& c : casos) {
    auto v = pedido(json::array({c.linea}));
    if (c.error.empty()) {
      vender(v);
    } else {
      EXPECT_EQ(rechazo(v), c.error) << c.linea.dump();
    }
  }
  // A minimum set beside a shelf price with VAT is with VAT too, while the
  // screen sends the line net of VAT (six decimals): the product sells at its
  // own shelf price and at the minimum, not below, and the refusal speaks of
  // shelf prices.
  int64_t con_iva =
      producto("Queso", 100, 1,
               {{"precio_venta", 3.45}, {"precio_minimo", 3.20}, {"iva_porcentaje", 15}, {"incluye_iva", true}});
  struct CasoIva {
    double neto;
    std::string error;
  } casos_iva[] = {
      {3.0, ""},         // 3.45 on the shelf
      {2.782609, ""},    // 3.20, the minimum itself
      {2.695652, "El precio mínimo de 'Queso' es 3.2000 y se intentó vender a 3.1000"},
  };
  for (const auto& c : casos_iva) {
    auto v = pedido(json::array({linea(con_iva, 2, c.neto, 15)}));
    if (c.error.empty()) {
      vender(v);
    } else {
      EXPECT_EQ(rechazo(v), c.error) << c.neto;
    }
  }

  // Two lines below their minimums: the first is named.
  int64_t q = producto("Pollo", 100, 1, {{"precio_minimo", 3}});
  EXPECT_EQ(rechazo(pedido(json::array({linea(q, 1, 1), linea(p, 1, 1)}))),
            "El precio mínimo de 'Pollo' es 3.0000 y se intentó vender a 1.0000");
}

TEST_F(RegistrarVenta, FalloTardioNoDejaNadaYElReintentoNoDuplica) {
  int64_t p = producto("Te", 10);
  int64_t q = producto("Cafe", 10, 1, {{"requiere_caducidad", true}});
  int64_t l = lote(q, "2030-01-01", 1);
  auto segunda = linea(q, 2, 1);
  segunda["lote_id"] = l;
  auto v = pedido(json::array({linea(p, 4, 1), segunda}));
  auto antes = huella();
  EXPECT_FALSE(rechazo(v).empty());  // the lot is short after the first line moved stock
  EXPECT_TRUE(huella() == antes);
  EXPECT_EQ(sql_int("SELECT COALESCE(MAX(secuencial), 1) FROM secuenciales WHERE tipo_documento = 'NOTA_VENTA'"), 1);

  v["items"][1]["cantidad"] = 1;
  EXPECT_EQ(vender(v)["venta"]["numero"], "NV-000000001");
  EXPECT_EQ(contar("ventas"), 1);
  EXPECT_DOUBLE_EQ(stock(p), 6);
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_ventas"].get<double>(), 5);
}

// A sale of nothing, or of a document the till does not issue, is refused at
// every door (the window, a till) with its text and touches nothing; before,
// it completed for $0.00 and took a number, and a lower-case "factura" was
// stored as asked and handled as a sales note.
TEST_F(RegistrarVenta, UnaVentaSinProductosOConOtroDocumentoSeRechazaEnCadaPuerta) {
  const int64_t pan = producto("Pan");
  Context till = contexto_de_terminal();
  ASSERT_TRUE(reg_.invoke(till, "abrir_caja", {{"montoInicial", 0}}).has_value());
  const std::string sin_lineas = "La venta no tiene productos. Agregue al menos uno antes de cobrar.";
  const std::string otro_documento = "El tipo de documento de la venta debe ser nota de venta o factura.";
  struct Caso {
    const char* que;
    json venta;
    std::string texto;
  };
  auto con = [&](json items, const char* tipo) {
    json v = pedido(std::move(items));
    v["tipo_documento"] = tipo;
    return v;
  };
  const std::vector<Caso> casos = {
      {"nota de venta sin líneas", con(json::array(), "NOTA_VENTA"), sin_lineas},
      {"factura sin líneas", con(json::array(), "FACTURA"), sin_lineas},
      {"documento en minúsculas", con(json::array({linea(pan, 1, 1)}), "factura"), otro_documento},
      {"documento desconocido", con(json::array({linea(pan, 1, 1)}), "TICKET"), otro_documento},
  };
  const Huella antes = huella();
  for (Context* puerta : {&ctx_, &till}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(c.que) + (puerta == &till ? " en un terminal" : " en la ventana"));
      auto r = reg_.invoke(*puerta, "registrar_venta", {{"venta", c.venta}});
      ASSERT_FALSE(r.has_value()) << r->dump();
      EXPECT_EQ(r.error().tipo, TipoError::Invalido);
      EXPECT_EQ(r.error().texto(), c.texto);
      EXPECT_TRUE(huella() == antes);
    }
  }
  // A sale of a line is sold, as a sales note and as an invoice.
  vender(con(json::array({linea(pan, 1, 1)}), "NOTA_VENTA"));
  vender(con(json::array({linea(pan, 1, 1)}), "FACTURA"));
  EXPECT_EQ(sql_text("SELECT group_concat(tipo_documento) FROM ventas ORDER BY id"), "NOTA_VENTA,FACTURA");
}

}  // namespace
}  // namespace pos::test

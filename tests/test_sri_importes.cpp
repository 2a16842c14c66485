// Rate codes and the amounts of a document: every line at its real VAT rate,
// the document discount inside totalDescuento, and importeTotal equal to what
// the sale charged the customer.
#include <gtest/gtest.h>

#include <cmath>

#include "reglas/ventas.hpp"
#include "sri/importes.hpp"
#include "test_ventas_fixture.hpp"

namespace pos {
namespace {

TEST(ImportesSri, CodigoDeCadaTarifaDeIva) {
  struct Caso {
    double tarifa;
    std::string codigo;
  };
  const Caso casos[] = {{0, "0"}, {5, "5"}, {12, "2"}, {13, "10"}, {14, "3"}, {15, "4"}};
  for (const auto& c : casos) {
    EXPECT_EQ(codigo_porcentaje_iva(c.tarifa).value_or("?"), c.codigo) << c.tarifa;
    EXPECT_EQ(tarifa_de_codigo_porcentaje_iva(c.codigo), c.tarifa) << c.codigo;
  }
  EXPECT_EQ(tarifa_de_codigo_porcentaje_iva("6"), 0.0);
  EXPECT_EQ(tarifa_de_codigo_porcentaje_iva("7"), 0.0);
  for (const char* sin_tarifa : {"1", "8", "9", "", "04", "x"})
    EXPECT_FALSE(tarifa_de_codigo_porcentaje_iva(sin_tarifa)) << sin_tarifa;

  struct Rechazo {
    double tarifa;
    std::string texto;
  };
  const Rechazo rechazos[] = {{8, "Tarifa de IVA de 8% sin codigo del SRI"},
                              {12.5, "Tarifa de IVA de 12.5% sin codigo del SRI"},
                              {-15, "Tarifa de IVA de -15% sin codigo del SRI"},
                              {16, "Tarifa de IVA de 16% sin codigo del SRI"}};
  for (const auto& r : rechazos) EXPECT_EQ(codigo_porcentaje_iva(r.tarifa).error(), r.texto);
}

TEST(ImportesSri, LineasYTotalesPorTarifaReal) {
  auto r = calcular_importes_sri({{"A", "Pan", 2, 10, 1, 15}}, 0);
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->detalles.size(), 1u);
  EXPECT_DOUBLE_EQ(r->detalles[0].baseImponible, 19);
  EXPECT_DOUBLE_EQ(r->detalles[0].valor, 2.85);
  EXPECT_EQ(r->detalles[0].codigoPorcentaje, "4");
  EXPECT_DOUBLE_EQ(r->importeTotal, 21.85);
  EXPECT_DOUBLE_EQ(r->totalDescuento, 1);

  r = calcular_importes_sri({{"B", "Cola", 1, 20, 0, 15}, {"A", "Leche", 1, 10, 0, 0}, {"C", "Medicina", 1, 10, 0, 5},
                             {"D", "Ropa", 1, 10, 0, 12}, {"E", "Hotel", 1, 10, 0, 13}},
                            0);
  ASSERT_TRUE(r) << r.error();
  std::vector<std::tuple<std::string, double, double>> grupos;
  for (const auto& g : r->totalConImpuestos) {
    EXPECT_EQ(g.codigo, "2");
    grupos.emplace_back(g.codigoPorcentaje, g.baseImponible, g.valor);
  }
  // Ascending rate code: 0, 2 (12 %), 4 (15 %), 5 (5 %), 10 (13 %).
  std::vector<std::tuple<std::string, double, double>> esperado = {
      {"0", 10, 0}, {"2", 10, 1.2}, {"4", 20, 3}, {"5", 10, 0.5}, {"10", 10, 1.3}};
  EXPECT_EQ(grupos, esperado);
  EXPECT_DOUBLE_EQ(r->detalles[2].tarifa, 5);
  EXPECT_EQ(r->detalles[3].codigoPorcentaje, "2");
  EXPECT_DOUBLE_EQ(r->importeTotal, 66);

  auto mal = calcular_importes_sri({{"A", "Pan", 1, 1, 0, 15}, {"X", "Licor", 1, 1, 0, 8}}, 0);
  ASSERT_FALSE(mal);
  EXPECT_EQ(mal.error(), "Tarifa de IVA de 8% sin codigo del SRI (producto Licor)");
  EXPECT_EQ(calcular_importes_sri({{"A", "Pan", 1, 1, 0, 15}}, 5).error(), "El descuento del comprobante supera su total");
  EXPECT_EQ(calcular_importes_sri({{"A", "Pan", 1, 1, 0, 15}}, -1).error(),
            "El descuento del comprobante no puede ser negativo");
  EXPECT_EQ(calcular_importes_sri({{"A", "Pan", NAN, 1, 0, 15}}, 0).error(), "Importe invalido en el producto Pan");
}

// The one rule of a document's amounts, case by case: each rate's VAT is its
// base x rate to the cent, halves up; lines at a shelf price with VAT make
// their rate's amount what the shelf says whenever some base gives it back
// (a cent less otherwise, never more); the document discount comes off the
// total after VAT. Amounts in cents.
TEST(ImportesDocumento, CadaTarifaLlevaElIvaDeSuBase) {
  // Net lines as the screen sends them; a shelf price with VAT goes net of it
  // to six decimals, marked iva_incluido.
  auto neta = [](double cantidad, double precio, double tarifa, double descuento = 0) {
    return LineaComprobanteSri{"", "", cantidad, precio, descuento, tarifa};
  };
  auto con_iva = [](double cantidad, double estante, double tarifa, double descuento = 0) {
    const double f = 1 + tarifa / 100;
    return LineaComprobanteSri{"", "", cantidad, std::round(estante / f * 1e6) / 1e6,
                               std::round(descuento / f * 1e6) / 1e6, tarifa, std::nullopt, true};
  };
  reglas::DescuentoPorFormaPago efectivo_5;
  efectivo_5.activo = true;
  efectivo_5.sobre_total = true;
  efectivo_5.efectivo = 5;
  struct Tarifa {
    double tarifa;
    int64_t base, iva;
  };
  struct Caso {
    const char* nombre;
    std::vector<LineaComprobanteSri> lineas;
    double descuento;
    std::vector<Tarifa> tarifas;
    std::vector<int64_t> bases;  // per line, after the document discount
    int64_t total;
  };
  const Caso casos[] = {
      {"una linea", {neta(2, 10, 15, 1)}, 0, {{15, 1900, 285}}, {1900}, 2185},
      // Line by line 1.42 + 0.57 = 1.99; 13.23 at 15 % is 1.98.
      {"la tarifa sobre la suma de sus bases", {neta(5, 1.89, 15), neta(2, 1.89, 15)}, 0, {{15, 1323, 198}},
       {945, 378}, 1521},
      {"otra suma de bases", {neta(3, 4.35, 15), neta(2, 1.89, 15)}, 0, {{15, 1683, 252}}, {1305, 378}, 1935},
      {"diez centavos tres veces", {neta(1, 0.10, 15), neta(1, 0.10, 15), neta(1, 0.10, 15)}, 0, {{15, 30, 5}},
       {10, 10, 10}, 35},
      {"medio centavo al cinco", {neta(1, 0.10, 5), neta(1, 0.20, 5)}, 0, {{5, 30, 2}}, {10, 20}, 32},
      {"sin IVA", {neta(3, 1.05, 0), neta(1, 0.125, 0)}, 0, {{0, 328, 0}}, {315, 13}, 328},
      {"tres tarifas", {neta(1, 10, 0), neta(1, 2.10, 5), neta(3, 0.95, 15), neta(1, 8.50, 15)}, 0,
       {{0, 1000, 0}, {5, 210, 11}, {15, 1135, 170}}, {1000, 210, 285, 850}, 2526},
      // 100 x 0.35 is 35.00 at the shelf: 30.43 + 4.56 is 34.99 and 30.44 +
      // 4.57 is 35.01; the customer pays a cent less.
      {"precio con IVA sin base exacta", {con_iva(100, 0.35, 15)}, 0, {{15, 3043, 456}}, {3043}, 3499},
      {"precio con IVA exacto", {con_iva(1, 11.50, 15)}, 0, {{15, 1000, 150}}, {1000}, 1150},
      // 250.00 + 35.00 at the shelf is 285.00: 247.83 + 37.17 gives it back,
      // though 35.00 alone has no base.
      {"precios con IVA que juntos dan el estante", {con_iva(100, 2.50, 15), con_iva(100, 0.35, 15)}, 0,
       {{15, 24783, 3717}}, {21739, 3044}, 28500},
      {"precio con IVA al cinco", {con_iva(1, 1.15, 5)}, 0, {{5, 109, 5}}, {109}, 114},
      // 8.50 net (9.78 with VAT) and 2.00 at the shelf: 11.78, 10.24 + 1.54.
      {"neta y con IVA en la misma tarifa", {neta(1, 8.50, 15), con_iva(2, 1.00, 15)}, 0, {{15, 1024, 154}},
       {850, 174}, 1178},
      // 3 x 4.00 - 1.00 is 11.00 at the shelf: 9.56 + 1.43 is 10.99, 9.57 + 1.44 is 11.01.
      {"con IVA y descuento de linea", {con_iva(3, 4.00, 15, 1.00)}, 0, {{15, 956, 143}}, {956}, 1099},
      {"mixta con IVA incluido y sin IVA", {con_iva(1, 5.75, 15), neta(2, 0.50, 0), con_iva(1, 1.05, 5)}, 0,
       {{0, 100, 0}, {5, 100, 5}, {15, 500, 75}}, {500, 100, 100}, 780},
      // 30.74 at 15 % (35.35 with VAT) less 3.77: 27.46 + 4.12 is 31.58.
      {"descuento de venta", {neta(2, 15.37, 15)}, 3.77, {{15, 2746, 412}}, {2746}, 3158},
      // 10.00 (0 %) and 20.00 + 3.00 (15 %), 5.00 off in proportion: 1.52
      // and 3.48; 16.97 + 2.55 is 19.52.
      {"descuento de venta en dos tarifas", {neta(1, 10, 0), neta(1, 20, 15)}, 5, {{0, 848, 0}, {15, 1697, 255}},
       {848, 1697}, 2800},
      // 2.50 + 0.38 and 1.00, 0.02 off: a cent each, but 2.87 is no base
      // with its VAT, so 15 % takes two (2.49 + 0.37) and 0 % none.
      {"un centimo pasa a la tarifa sin IVA", {neta(1, 2.50, 15), neta(1, 1.00, 0)}, 0.02,
       {{0, 100, 0}, {15, 249, 37}}, {249, 100}, 386},
      {"descuento de venta y de linea", {neta(2, 10.555, 15), neta(1, 5.00, 0, 0.50)}, 1, {{0, 434, 0}, {15, 2038, 306}},
       {2038, 434}, 2778},
      {"descuento por forma de pago",
       {neta(1, 8.50, 15), con_iva(2, 1.00, 15), neta(1, 2, 0)},
       reglas::descuento_forma_pago(efectivo_5, "EFECTIVO", 12.24, 13.78), {{0, 190, 0}, {15, 973, 146}},
       {808, 165, 190}, 1309},
      {"descuento igual al total", {neta(2, 1.25, 0)}, 2.50, {{0, 0, 0}}, {0}, 0},
      // 0.05 less a cent is no base with its VAT: 0.03, 0.03 + 0.00.
      {"centimo imposible", {neta(1, 0.04, 15)}, 0.01, {{15, 3, 0}}, {3}, 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = importes_documento(c.lineas, c.descuento);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->tarifas.size(), c.tarifas.size());
    int64_t base = 0, iva = 0;
    for (size_t i = 0; i < c.tarifas.size(); ++i) {
      EXPECT_DOUBLE_EQ(r->tarifas[i].tarifa, c.tarifas[i].tarifa);
      EXPECT_EQ(r->tarifas[i].base, c.tarifas[i].base) << c.tarifas[i].tarifa;
      EXPECT_EQ(r->tarifas[i].iva, c.tarifas[i].iva) << c.tarifas[i].tarifa;
      EXPECT_EQ(r->tarifas[i].iva, iva_de_base(r->tarifas[i].base, r->tarifas[i].tarifa));
      base += r->tarifas[i].base;
      iva += r->tarifas[i].iva;
    }
    ASSERT_EQ(r->lineas.size(), c.bases.size());
    int64_t lineas = 0;
    for (size_t i = 0; i < c.bases.size(); ++i) {
      EXPECT_EQ(r->lineas[i].base, c.bases[i]) << i;
      EXPECT_EQ(r->lineas[i].iva, iva_de_base(r->lineas[i].base, c.lineas[i].iva_porcentaje)) << i;
      EXPECT_EQ(r->lineas[i].base, r->lineas[i].base_original - r->lineas[i].rebaja) << i;
      lineas += r->lineas[i].base;
    }
    EXPECT_EQ(lineas, base);
    EXPECT_EQ(r->base, base);
    EXPECT_EQ(r->iva, iva);
    EXPECT_EQ(r->total, c.total);
    EXPECT_EQ(r->total, base + iva);

    // The sale row and its invoice agree: the discount read back from the
    // total gives the same amounts again.
    auto de_nuevo = importes_documento(c.lineas, descuento_documento_de(c.lineas, de_centavos(r->total)));
    ASSERT_TRUE(de_nuevo);
    EXPECT_EQ(de_nuevo->total, r->total);
    EXPECT_EQ(de_nuevo->iva, r->iva);
    for (size_t i = 0; i < c.bases.size(); ++i) EXPECT_EQ(de_nuevo->lineas[i].base, r->lineas[i].base) << i;
  }
}

// The largest base whose amount with VAT does not pass a given amount.
TEST(ImportesDocumento, BaseDeUnMontoConIva) {
  struct Caso {
    int64_t bruto;
    double tarifa;
    int64_t base;
  } casos[] = {{1150, 15, 1000}, {3500, 15, 3043}, {3501, 15, 3044}, {287, 15, 249}, {288, 15, 250},
               {115, 15, 100},   {1, 15, 1},       {0, 15, 0},       {115, 5, 109},   {116, 5, 110},
               {500, 0, 500},    {112, 12, 100},   {5000, 13, 4425}};
  for (const auto& c : casos) {
    EXPECT_EQ(base_de_bruto(c.bruto, c.tarifa), c.base) << c.bruto << " al " << c.tarifa;
    const int64_t b = base_de_bruto(c.bruto, c.tarifa);
    EXPECT_LE(b + iva_de_base(b, c.tarifa), c.bruto);
    EXPECT_GT(b + 1 + iva_de_base(b + 1, c.tarifa), c.bruto);
  }
}

// Sales registered through the command boundary: the document built from
// their stored lines and total states exactly the stored total, and the sale
// row stores the document's bases per rate, VAT and discount.
class ImportesVenta : public test::VentasTest {};

TEST_F(ImportesVenta, ImporteTotalEsLoCobradoConDescuentoDeVenta) {
  abrir_caja();
  struct Linea {
    double cantidad, precio, iva, descuento;
  };
  struct Caso {
    std::string nombre;
    std::vector<Linea> lineas;
    double descuento;
  };
  const Caso casos[] = {
      {"sin descuento", {{2, 10, 15, 1}}, 0},
      {"cero y quince", {{1, 10, 0, 0}, {1, 20, 15, 0}}, 5},
      {"todas las tarifas", {{2, 1.1, 0, 0}, {1, 3.33, 5, 0.1}, {3, 7.77, 12, 0}, {1, 100, 13, 5}, {1, 45.5, 14, 0},
                             {4, 0.375, 15, 0.01}}, 12.34},
      {"centimo imposible", {{1, 0.04, 15, 0}}, 0.01},
      {"todo descontado", {{1, 10, 15, 0}, {2, 3, 0, 0}}, 17.5},
      {"fracciones", {{3, 0.333, 12, 0}, {7, 1.19, 15, 0.07}, {0.5, 2.99, 15, 0}}, 0.99},
      {"muchas lineas", {{1, 0.35, 15, 0}, {2, 0.7, 15, 0}, {3, 1.05, 0, 0}, {4, 1.4, 15, 0}, {5, 1.75, 5, 0},
                         {6, 2.1, 15, 0}, {7, 2.45, 12, 0}, {1, 2.8, 15, 0}}, 3.21},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json items = json::array();
    for (const auto& l : c.lineas) items.push_back(linea(producto("p", 100, 1, {{"iva_porcentaje", l.iva}}), l.cantidad, l.precio, l.iva, l.descuento));
    int64_t id = vender_id(pedido(items, "EFECTIVO", 1000, c.descuento));
    const std::string venta = std::to_string(id);

    std::vector<LineaComprobanteSri> lineas;
    {
      auto c = ctx_.db->lock();
      auto st = c->prepare(
          "SELECT cantidad, precio_unitario, descuento, iva_porcentaje FROM venta_detalles WHERE venta_id = ?1 "
          "ORDER BY id");
      st.bind_all(id);
      while (st.step()) lineas.push_back({"C", "p", st.num(0), st.num(1), st.num(2), st.num(3)});
    }
    const double total = sql_num("SELECT total FROM ventas WHERE id = " + venta);
    // The discount read back from the total is the one given, or a cent more
    // where no base with its VAT gives the discounted amount.
    EXPECT_NEAR(descuento_documento_de(lineas, total), c.descuento, 0.01 + 1e-9);
    auto r = calcular_importes_sri(lineas, descuento_documento_de(lineas, total));
    ASSERT_TRUE(r) << r.error();

    double base_0 = 0, base_iva = 0, iva = 0;
    for (const auto& g : r->totalConImpuestos) {
      (g.codigoPorcentaje == "0" ? base_0 : base_iva) += g.baseImponible;
      iva += g.valor;
    }
    double descuentos_de_linea = 0;
    for (const auto& l : c.lineas) descuentos_de_linea += l.descuento;
    EXPECT_NEAR(sql_num("SELECT subtotal_sin_iva FROM ventas WHERE id = " + venta), base_0, 1e-9);
    EXPECT_NEAR(sql_num("SELECT subtotal_con_iva FROM ventas WHERE id = " + venta), base_iva, 1e-9);
    EXPECT_NEAR(sql_num("SELECT iva FROM ventas WHERE id = " + venta), iva, 1e-9);
    EXPECT_NEAR(sql_num("SELECT descuento FROM ventas WHERE id = " + venta), r->totalDescuento - descuentos_de_linea,
                1e-9);

    EXPECT_DOUBLE_EQ(r->importeTotal, sql_num("SELECT total FROM ventas WHERE id = " + venta));
    double bases = 0, descuentos = 0;
    for (const auto& d : r->detalles) {
      bases += d.baseImponible;
      descuentos += d.descuento;
      EXPECT_NEAR(d.precioTotalSinImpuesto, d.cantidad * d.precioUnitario - d.descuento, 0.005);
      EXPECT_EQ(a_centavos(d.valor), iva_de_base(a_centavos(d.baseImponible), d.tarifa));
    }
    EXPECT_NEAR(bases, r->totalSinImpuestos, 1e-9);
    EXPECT_NEAR(descuentos, r->totalDescuento, 1e-9);
    for (const auto& g : r->totalConImpuestos)
      EXPECT_EQ(a_centavos(g.valor),
                iva_de_base(a_centavos(g.baseImponible), *tarifa_de_codigo_porcentaje_iva(g.codigoPorcentaje)));
    double lineas_sin_descuento = 0;
    for (const auto& l : c.lineas) lineas_sin_descuento += l.descuento;
    // The document discount is inside totalDescuento, without its VAT share.
    if (c.descuento > 0) {
      EXPECT_GT(r->totalDescuento, lineas_sin_descuento + 0.0);
    }
    double grupos = 0;
    for (const auto& g : r->totalConImpuestos) grupos += g.baseImponible + g.valor;
    EXPECT_NEAR(grupos, r->importeTotal, 1e-9);
  }
}

}  // namespace
}  // namespace pos

// Rate codes and the amounts of a document: every line at its real VAT rate,
// the document discount inside totalDescuento, and importeTotal equal to what
// the sale charged the customer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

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
  const Rechazo rechazos[] = {{8, "Tarifa de IVA de 8% sin código del SRI"},
                              {12.5, "Tarifa de IVA de 12.5% sin código del SRI"},
                              {-15, "Tarifa de IVA de -15% sin código del SRI"},
                              {16, "Tarifa de IVA de 16% sin código del SRI"}};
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
  EXPECT_EQ(mal.error(), "Tarifa de IVA de 8% sin código del SRI (producto Licor)");
  EXPECT_EQ(calcular_importes_sri({{"A", "Pan", 1, 1, 0, 15}}, 5).error(), "El descuento del comprobante supera su total");
  EXPECT_EQ(calcular_importes_sri({{"A", "Pan", 1, 1, 0, 15}}, -1).error(),
            "El descuento del comprobante no puede ser negativo");
  EXPECT_EQ(calcular_importes_sri({{"A", "Pan", NAN, 1, 0, 15}}, 0).error(), "Importe inválido en el producto Pan");
}

// The one rule of a document's amounts, case by case: a rate priced without
// VAT owes its base x rate to the cent, halves up; a rate with lines at a
// shelf price with VAT charges what the shelf says, its base that amount /
// (1 + rate) and its VAT the rest, within a cent of base x rate; the lines'
// bases and VAT add up to their rate's; the document discount comes off the
// total after VAT. The cases live in tests/golden/importes_documento.json,
// which the sale screen's test reads too: the screen's figures are the
// stored ones only while both languages pass the same table.
TEST(ImportesDocumento, LoCobradoYLasTarifasDeLaTabla) {
  const auto ruta = std::filesystem::path(POS_SOURCE_DIR) / "tests" / "golden" / "importes_documento.json";
  std::ifstream archivo(ruta);
  ASSERT_TRUE(archivo) << ruta;
  const json tabla = json::parse(archivo);
  const json& casos = tabla.at("casos");
  ASSERT_FALSE(casos.empty());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.at("nombre").get<std::string>());
    // Lines as the screen sends them: a shelf price with VAT goes net of it
    // to six decimals, marked iva_incluido.
    std::vector<LineaComprobanteSri> lineas;
    for (const auto& l : c.at("lineas")) {
      const double tarifa = l.at("iva").get<double>();
      const bool incluido = l.value("iva_incluido", false);
      const double f = incluido ? 1 + tarifa / 100 : 1;
      auto neto = [&](double v) { return incluido ? std::round(v / f * 1e6) / 1e6 : v; };
      lineas.push_back({"", "", l.at("cantidad").get<double>(), neto(l.at("precio").get<double>()),
                        neto(l.value("descuento", 0.0)), tarifa, std::nullopt, incluido});
    }
    auto r = importes_documento(lineas, c.at("descuento").get<double>());
    ASSERT_TRUE(r) << r.error();
    const json& tarifas = c.at("tarifas");
    ASSERT_EQ(r->tarifas.size(), tarifas.size());
    int64_t base = 0, iva = 0;
    for (size_t i = 0; i < tarifas.size(); ++i) {
      const double tarifa = tarifas[i].at("tarifa").get<double>();
      EXPECT_DOUBLE_EQ(r->tarifas[i].tarifa, tarifa);
      EXPECT_EQ(r->tarifas[i].base, tarifas[i].at("base").get<int64_t>()) << tarifa;
      EXPECT_EQ(r->tarifas[i].iva, tarifas[i].at("iva").get<int64_t>()) << tarifa;
      const int64_t exacto = iva_de_base(r->tarifas[i].base, r->tarifas[i].tarifa);
      EXPECT_LE(std::llabs(r->tarifas[i].iva - exacto), 1) << tarifa;
      bool a_precio_con_iva = false;
      for (const auto& l : lineas)
        if (l.iva_incluido && misma_tarifa(l.iva_porcentaje, tarifa)) a_precio_con_iva = true;
      // A rate priced without VAT owes at least its base x rate: only the
      // cent that makes the customer's total exact can add to it.
      if (!a_precio_con_iva) { EXPECT_GE(r->tarifas[i].iva, exacto) << tarifa; }
      base += r->tarifas[i].base;
      iva += r->tarifas[i].iva;
    }
    const json& bases = c.at("bases");
    const json& ivas = c.at("ivas");
    ASSERT_EQ(r->lineas.size(), bases.size());
    ASSERT_EQ(r->lineas.size(), ivas.size());
    int64_t suma_lineas = 0, iva_lineas = 0;
    for (size_t i = 0; i < bases.size(); ++i) {
      EXPECT_EQ(r->lineas[i].base, bases[i].get<int64_t>()) << i;
      EXPECT_EQ(r->lineas[i].iva, ivas[i].get<int64_t>()) << i;
      EXPECT_EQ(r->lineas[i].base, r->lineas[i].base_original - r->lineas[i].rebaja) << i;
      suma_lineas += r->lineas[i].base;
      iva_lineas += r->lineas[i].iva;
    }
    EXPECT_EQ(suma_lineas, base);
    EXPECT_EQ(iva_lineas, iva);
    EXPECT_EQ(r->base, base);
    EXPECT_EQ(r->iva, iva);
    EXPECT_EQ(r->total, c.at("total").get<int64_t>());
    EXPECT_EQ(r->total, base + iva);
    EXPECT_EQ(r->rebaja, c.at("rebaja").get<int64_t>());
    // What the customer pays is the lines' amounts less the discount.
    auto sin_descuento = importes_documento(lineas, 0);
    ASSERT_TRUE(sin_descuento);
    EXPECT_EQ(r->total, sin_descuento->total - a_centavos(c.at("descuento").get<double>()));

    // The sale row and its invoice agree: the discount read back from the
    // total gives the same amounts again.
    auto de_nuevo = importes_documento(lineas, descuento_documento_de(lineas, de_centavos(r->total)));
    ASSERT_TRUE(de_nuevo);
    EXPECT_EQ(de_nuevo->total, r->total);
    EXPECT_EQ(de_nuevo->iva, r->iva);
    for (size_t i = 0; i < bases.size(); ++i) EXPECT_EQ(de_nuevo->lineas[i].base, r->lineas[i].base) << i;
  }
}

// The payment-method discount, case by case from the table the sale
// screen's test reads too: the percentage of what the customer pays, its
// minimum, and the methods that earn none.
TEST(ImportesDocumento, DescuentoPorFormaDePagoDeLaTabla) {
  const auto ruta = std::filesystem::path(POS_SOURCE_DIR) / "tests" / "golden" / "descuento_forma_pago.json";
  std::ifstream archivo(ruta);
  ASSERT_TRUE(archivo) << ruta;
  const json casos = json::parse(archivo).at("casos");
  ASSERT_FALSE(casos.empty());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.at("nombre").get<std::string>());
    const json& a = c.at("ajustes");
    reglas::DescuentoPorFormaPago ajustes;
    ajustes.activo = a.at("activo").get<bool>();
    ajustes.efectivo = a.at("efectivo").get<double>();
    ajustes.tarjeta = a.at("tarjeta").get<double>();
    ajustes.transferencia = a.at("transferencia").get<double>();
    ajustes.credito = a.at("credito").get<double>();
    ajustes.minimo = a.at("minimo").get<double>();
    EXPECT_DOUBLE_EQ(reglas::descuento_forma_pago(ajustes, c.at("metodo").get<std::string>(), c.at("total").get<double>()),
                     c.at("descuento").get<double>());
  }
}

// The base of an amount with VAT: the amount / (1 + rate), halves up, and
// the VAT (the rest) within a cent of base x rate.
TEST(ImportesDocumento, BaseDeUnMontoConIva) {
  struct Caso {
    int64_t importe;
    double tarifa;
    int64_t base;
  } casos[] = {{1150, 15, 1000}, {3500, 15, 3043}, {3501, 15, 3044}, {287, 15, 250}, {288, 15, 250},
               {115, 15, 100},   {1, 15, 1},       {0, 15, 0},       {115, 5, 110},   {73, 5, 70},
               {500, 0, 500},    {112, 12, 100},   {5000, 13, 4425}, {1198, 12, 1070}, {-3500, 15, -3043},
               // 23.00 and 0.23 at 15 % are 20.00 and 0.20 exactly.
               {2300, 15, 2000}, {23, 15, 20}};
  for (const auto& c : casos) EXPECT_EQ(base_de_importe_con_iva(c.importe, c.tarifa), c.base) << c.importe << " al " << c.tarifa;
  // Every shelf amount from 0.01 to 100.00 at each rate: the customer pays
  // it, and its VAT is within a cent of its base x rate.
  for (double tarifa : {5.0, 12.0, 13.0, 14.0, 15.0})
    for (int64_t importe = 1; importe <= 10000; ++importe) {
      const int64_t base = base_de_importe_con_iva(importe, tarifa);
      ASSERT_LE(std::llabs(importe - base - iva_de_base(base, tarifa)), 1) << importe << " al " << tarifa;
    }
}

// Whatever shape the document discount comes in (a cent or three off the
// sale, a payment method's 5 % of what the customer pays, on top of a line's
// own discount) and whatever the rates beside it (one alone, a 0 % line, a
// second taxed rate, a shelf price with VAT), the customer pays the lines'
// amounts less the discount to the cent, and each rate's VAT is within a
// cent of its base x rate (never below it when priced without VAT). Walks
// every taxed rate and every net price from 0.01 to 15.00.
TEST(ImportesDocumento, LoCobradoMenosElDescuentoEnCadaForma) {
  using L = LineaComprobanteSri;
  for (double tarifa : tarifas_iva_gravadas())
    for (int64_t centavos = 1; centavos <= 1500; ++centavos) {
      const double precio = de_centavos(centavos);
      const double otra = misma_tarifa(tarifa, 5) ? 15 : 5;
      const std::vector<std::vector<L>> documentos = {
          {L{"", "", 1, precio, 0, tarifa}},
          {L{"", "", 1, precio + 0.10, 0.10, tarifa}},
          {L{"", "", 1, precio, 0, tarifa}, L{"", "", 1, 0.50, 0, 0}},
          {L{"", "", 1, 1.00, 0, otra}, L{"", "", 1, precio, 0, tarifa}},
          {L{"", "", 2, precio, 0, tarifa}, L{"", "", 1, 0.35 / 1.15, 0, 15, std::nullopt, true}},
      };
      for (const auto& lineas : documentos) {
        auto entero = importes_documento(lineas, 0);
        ASSERT_TRUE(entero);
        const int64_t cinco_por_ciento = a_centavos(de_centavos(entero->total) * 0.05);
        for (int64_t descuento : {int64_t{1}, int64_t{2}, int64_t{3}, cinco_por_ciento}) {
          if (descuento > entero->total) continue;
          auto r = importes_documento(lineas, de_centavos(descuento));
          ASSERT_TRUE(r) << r.error();
          ASSERT_EQ(r->total, entero->total - descuento)
              << precio << " al " << tarifa << ", " << lineas.size() << " lineas, descuento " << descuento;
          for (const auto& t : r->tarifas) {
            const int64_t exacto = iva_de_base(t.base, t.tarifa);
            ASSERT_LE(std::llabs(t.iva - exacto), 1) << precio << " al " << t.tarifa << ", descuento " << descuento;
            bool a_precio_con_iva = false;
            for (const auto& l : lineas) a_precio_con_iva = a_precio_con_iva || (l.iva_incluido && misma_tarifa(l.iva_porcentaje, t.tarifa));
            if (!a_precio_con_iva) {
              ASSERT_GE(t.iva, exacto) << precio << " al " << t.tarifa << ", descuento " << descuento;
            }
          }
        }
      }
    }
}

// Sales registered through the command boundary: the document built from
// their stored lines and total states exactly the stored total, and the sale
// row stores the document's bases per rate, VAT and discount.
class ImportesVenta : public test::VentasTest {};

// A stored sale's lines are read at the base and VAT they stored: a rate
// whose lines all stored theirs owes their sum, what the sale charged, even
// where the quantity (a third of a dish, in thousandths) charges otherwise at
// its price; in a rate where a line did not store its VAT (stored before it
// was kept), the rate is worked out from the lines as the sale did then.
TEST(ImportesDocumento, LineasGuardadasConSuIva) {
  // 0.35 at the shelf, 15 %, net to six decimals.
  const double neto = 0.304348;
  struct Caso {
    const char* nombre;
    std::vector<LineaComprobanteSri> lineas;
    int64_t total, iva;
  } casos[] = {
      {"un tercio de 100 x 0.35 cobrado 11.66",
       {linea_vendida("", "", 33.334, neto, 0, 15, 10.14, true, 1.52)}, 1166, 152},
      {"la parte de un plato sin IVA incluido",
       {linea_vendida("", "", 0.333, 8.70, 0, 15, 2.90, false, 0.43)}, 333, 43},
      {"dos líneas de la tarifa, ambas con su IVA",
       {linea_vendida("", "", 1, 30.434783, 0, 15, 30.43, true, 4.57),
        linea_vendida("", "", 1, 2.495652, 0, 15, 2.50, true, 0.37)},
       3787, 494},
      {"una línea de la tarifa sin su IVA: la tarifa como antes",
       {linea_vendida("", "", 1, 30.434783, 0, 15, 30.44, true, 4.57),
        linea_vendida("", "", 1, 2.50, 0, 15, 2.50, false, std::nullopt)},
       3788, 494},
      {"sin IVA guardado: lo cobrado al precio", {linea_vendida("", "", 100, neto, 0, 15, 30.43, true, std::nullopt)},
       3500, 457},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = importes_documento(lineas_guardadas(c.lineas), 0);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->total, c.total);
    EXPECT_EQ(r->iva, c.iva);
    int64_t base = 0;
    for (const auto& t : r->tarifas) {
      EXPECT_LE(std::llabs(t.iva - iva_de_base(t.base, t.tarifa)), 1);
      base += t.base;
    }
    EXPECT_EQ(base + r->iva, r->total);
  }
}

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
      {"descuento sin base exacta", {{1, 4.35, 15, 0}}, 0.06},
      {"dos tarifas sin base exacta", {{1, 1, 5, 0}, {1, 3, 15, 0}}, 0.05},
      {"sin base exacta junto al cero", {{1, 0.5, 0, 0}, {1, 3.7, 15, 0}}, 0.01},
      {"descuento de linea y de venta sin base exacta", {{1, 4.5, 15, 0.15}}, 0.06},
      {"todo descontado", {{1, 10, 15, 0}, {2, 3, 0, 0}}, 17.5},
      {"fracciones", {{3, 0.333, 12, 0}, {7, 1.19, 15, 0.07}, {0.5, 2.99, 15, 0}}, 0.99},
      {"muchas lineas", {{1, 0.35, 15, 0}, {2, 0.7, 15, 0}, {3, 1.05, 0, 0}, {4, 1.4, 15, 0}, {5, 1.75, 5, 0},
                         {6, 2.1, 15, 0}, {7, 2.45, 12, 0}, {1, 2.8, 15, 0}}, 3.21},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json items = json::array();
    for (const auto& l : c.lineas) items.push_back(linea(producto("p", 100, 1, {{"iva_porcentaje", l.iva}, {"unidad_medida", "KG"}}), l.cantidad, l.precio, l.iva, l.descuento));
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
    // The discount read back from the total is the one given, also where no
    // base with its VAT gives the discounted amount: the customer pays the
    // lines less the discount to the cent.
    EXPECT_NEAR(descuento_documento_de(lineas, total), c.descuento, 1e-9);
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
    // The sale keeps the discount given; the invoice's is the part of it
    // taken off the bases, plus the lines' own.
    EXPECT_NEAR(sql_num("SELECT descuento FROM ventas WHERE id = " + venta), c.descuento, 1e-9);
    EXPECT_NEAR(sql_num("SELECT SUM(subtotal) FROM venta_detalles WHERE venta_id = " + venta) - base_0 - base_iva,
                r->totalDescuento - descuentos_de_linea, 1e-9);

    EXPECT_DOUBLE_EQ(r->importeTotal, sql_num("SELECT total FROM ventas WHERE id = " + venta));
    double bases = 0, descuentos = 0;
    for (const auto& d : r->detalles) {
      bases += d.baseImponible;
      descuentos += d.descuento;
      // The line adds up as the tax authority reads it: quantity x unit price
      // - discount is its base to the cent, its VAT within a cent of base x rate.
      EXPECT_EQ(a_centavos(d.cantidad * d.precioUnitario - d.descuento), a_centavos(d.precioTotalSinImpuesto));
      EXPECT_LE(std::llabs(a_centavos(d.valor) - iva_de_base(a_centavos(d.baseImponible), d.tarifa)), 1);
    }
    EXPECT_NEAR(bases, r->totalSinImpuestos, 1e-9);
    EXPECT_NEAR(descuentos, r->totalDescuento, 1e-9);
    // A rate priced without VAT owes its base x rate, or a cent more when it
    // takes the cent that makes the customer's total exact.
    for (const auto& g : r->totalConImpuestos) {
      const int64_t exacto =
          iva_de_base(a_centavos(g.baseImponible), *tarifa_de_codigo_porcentaje_iva(g.codigoPorcentaje));
      EXPECT_GE(a_centavos(g.valor), exacto);
      EXPECT_LE(a_centavos(g.valor), exacto + 1);
    }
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

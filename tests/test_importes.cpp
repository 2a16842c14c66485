// Amounts that are not numbers, or beyond anything a shop charges, counts or
// keeps: every command that computes or stores money or stock refuses them
// with a clear text and writes nothing.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "huella_db.hpp"
#include "reglas/cantidades.hpp"
#include "support/argumentos_declarados.hpp"
#include "test_ventas_fixture.hpp"
#include "util/money.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::test {
namespace {

// Checks the amount limits and the rounding to cents on their own, then drives the commands that
// take money or stock with arguments they must refuse. Most command tests share one shape: prepare
// valid records, take the database fingerprint, run the command, compare the exact error text and
// take the fingerprint again. Preparation has to end before the first fingerprint, or its own
// writes would count as the command's. The last part does the same for fractions of products
// counted in pieces, and compares its table of commands with the declared arguments so that a
// missing one is noticed.
const std::string kFueraDeRango = " no es un número válido o supera el máximo permitido (un billón)";

TEST(ImporteValido, LimitesDelRango) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Caso {
    double v;
    bool valido;
  };
  // The limit itself is valid on both signs. nextafter gives the very next double above 1e12, so a
  // check written with >= or with some slack would fail on one of these pairs.
  const Caso casos[] = {
      {0, true},
      {-2.5, true},
      {1e12, true},
      {-1e12, true},
      {std::nextafter(1e12, inf), false},
      {-std::nextafter(1e12, inf), false},
      {1e308, false},
      {inf, false},
      {-inf, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(importe_valido(c.v), c.valido) << c.v;
    // The text and the yes-or-no answer must agree: an error is present exactly when the amount is
    // not valid.
    EXPECT_EQ(importe_invalido("El total", c.v).has_value(), !c.valido) << c.v;
  }
  EXPECT_EQ(importe_invalido("El total", inf), "El total" + kFueraDeRango);
  // Both B and C are out of range. The one reported is the first in the order of the list, so
  // callers choose which amount is named by where they put it.
  EXPECT_EQ(primer_importe_invalido({{"A", 1}, {"B", inf}, {"C", 1e13}}), "B" + kFueraDeRango);
  EXPECT_FALSE(primer_importe_invalido({{"A", 1}, {"B", -1e12}}));
  // This form throws instead of returning a text, and hands the amount back unchanged when it is
  // valid, so it can wrap a value inside an expression.
  EXPECT_THROW(exigir_importe("X", inf), ImporteInvalido);
  EXPECT_EQ(exigir_importe("X", 7.5), 7.5);
}

// Half cents round away from zero on the amount as typed, not on the binary
// double's tail: 1.005 is held as 1.00499999..., 8.50 x 0.15 as 1.27499999...
TEST(RedondeoCentavos, MediosCentavosHaciaArribaSobreElDecimal) {
  struct Caso {
    double v;
    double esperado;
    int64_t centavos;
  };
  // Each amount is checked as a rounded double and as a whole number of cents. The negative rows
  // mirror positive ones, 1.005 to 101 and -1.005 to -101, since halves go away from zero and not
  // upwards.
  const Caso casos[] = {
      {8.50 * 0.15, 1.28, 128},  {8.50 * 15 / 100.0, 1.28, 128},
      {1.005, 1.01, 101},        {2.675, 2.68, 268},
      {0.125, 0.13, 13},         {1.015, 1.02, 102},
      {0.285, 0.29, 29},         {1.275, 1.28, 128},
      {10.075, 10.08, 1008},     {1234567.895, 1234567.90, 123456790},
      {0.1 + 0.2, 0.30, 30},     {6.389999999999999, 6.39, 639},
      {1.2749, 1.27, 127},       {0.004999, 0.00, 0},
      {2.5, 2.50, 250},          {0, 0, 0},
      {-1.005, -1.01, -101},     {-8.50 * 0.15, -1.28, -128},
      {-2.675, -2.68, -268},     {-0.125, -0.13, -13},
      {-0.001, 0.0, 0},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(round_cents(c.v), c.esperado) << c.v;
    EXPECT_EQ(a_centavos(c.v), c.centavos) << c.v;
  }
  // The comparison in the table cannot see the sign of a zero, because -0.0 == 0.0. This line
  // requires a plain zero, which would otherwise print with a minus.
  EXPECT_FALSE(std::signbit(round_cents(-0.001)));
  EXPECT_EQ(round_to(2.00005, 4), 2.0001);
  EXPECT_EQ(round_to(0.3043478260869565, 6), 0.304348);
  EXPECT_EQ(round_to(-1.0000005, 6), -1.000001);
  // Rounding may carry through all the digits: half a cent below the limit becomes the limit
  // itself.
  EXPECT_EQ(round_cents(999999999999.995), 1000000000000.0);
}

// Every amount of thousandths up to a hundred thousand dollars, and some
// beyond, rounds to the cent its decimal form says, halves away from zero:
// the quick path that most amounts take must agree with the written-out
// decimal on each side of every half cent.
TEST(RedondeoCentavos, CadaMilesimaHastaCienMilDolares) {
  // The expected cents come from integers alone, so no double can spoil them: 1004 gives 1009 / 10
  // = 100 and 1005 gives 1010 / 10 = 101. The division drops the remainder, which is right only
  // for n of 0 or more, so negatives are checked by changing the sign of the result.
  const auto esperado = [](int64_t milesimas) { return (milesimas + 5) / 10; };
  int64_t fallos = 0;
  // Steps one thousandth at a time below 2,000,000 (two thousand dollars) and 997 at a time from
  // there on, which keeps the run short. As 997 ends in 7, the last digit of n still goes through
  // all ten values, so half cents keep turning up among the samples.
  for (int64_t n = 0; n <= 100'000'000; n += n < 2'000'000 ? 1 : 997) {
    const double v = static_cast<double>(n) / 1000.0;
    if (a_centavos(v) != esperado(n) || a_centavos(-v) != -esperado(n)) {
      // All mismatches are counted but only the first five are printed, so a broken rounding does
      // not flood the log with a line per amount.
      if (++fallos <= 5) ADD_FAILURE() << n << " milésimas: " << a_centavos(v);
    }
  }
  EXPECT_EQ(fallos, 0);
  struct Caso {
    double v;
    int64_t centavos;
  };
  // The close pairs show where a tail of nines stops being a real difference. 1.00499999999999 has
  // 15 significant digits and stays at 100 cents; 1.004999999999999 has 16, reads as 1.005 at 15
  // digits and gives 101. Changing the precision of the rounding moves this border.
  const Caso casos[] = {
      {123456789.125, 12345678913}, {98765432.105, 9876543211}, {1e9 + 0.005, 100000000001},
      {0.1 * 3, 30},               {1.1 * 1.1, 121},           {4.35 * 100 / 100, 435},
      {1.0049999999, 100},         {1.00499999999999, 100},    {1.004999999999999, 101},
      {0.004999999999999999, 1},   {-0.004999999999999999, -1},
  };
  for (const auto& c : casos) EXPECT_EQ(a_centavos(c.v), c.centavos) << c.v;
  EXPECT_EQ(round_to(2.0000499999, 4), 2.0);
  EXPECT_EQ(round_to(7.1234565, 6), 7.123457);
}

// The tail of the text for a value below zero, kept apart from the out-of-range one because the
// two refusals are told apart by their wording.
const std::string kNegativo = " no puede ser un valor negativo; ingrese 0 o un valor mayor";

// The one way an amount reads for a person: the minus before the "$", two
// decimals rounded half away from zero, and no sign on what rounds to zero.
TEST(DineroLegible, SignoAntesDelSimbolo) {
  // The sign is decided after rounding: -0.004 rounds to zero and loses its minus, while -0.005
  // rounds to one cent and keeps it, placed before the symbol.
  const std::vector<std::pair<double, std::string>> casos = {
      {0, "$0.00"},         {-0.0, "$0.00"},        {0.19, "$0.19"},     {-0.19, "-$0.19"},
      {1234.5, "$1234.50"}, {-1234.56, "-$1234.56"}, {-0.001, "$0.00"},   {-0.004, "$0.00"},
      {-0.005, "-$0.01"},   {1.005, "$1.01"},        {-1.005, "-$1.01"},  {0.1 + 0.2, "$0.30"},
      {-12.5, "-$12.50"},   {1e9, "$1000000000.00"},
  };
  for (const auto& [v, esperado] : casos) EXPECT_EQ(dinero(v), esperado) << v;
}

TEST(ImporteValido, NoNegativo) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Caso {
    double v;
    std::string error;
  };
  // An empty error means the value is accepted, and negative zero counts as zero. Minus infinity
  // gets the out-of-range text and not the negative one, so the range is judged before the sign.
  const Caso casos[] = {
      {0, ""}, {2.5, ""}, {1e12, ""}, {-0.0, ""}, {-0.01, "El precio" + kNegativo}, {-5, "El precio" + kNegativo},
      {-inf, "El precio" + kFueraDeRango}, {1e13, "El precio" + kFueraDeRango},
  };
  for (const auto& c : casos) EXPECT_EQ(importe_no_negativo_invalido("El precio", c.v).value_or(""), c.error) << c.v;
  // The order of the list decides here as well: B is reported for being negative although C, after
  // it, is infinite.
  EXPECT_EQ(primer_importe_no_negativo_invalido({{"A", 1}, {"B", -1}, {"C", inf}}), "B" + kNegativo);
  EXPECT_FALSE(primer_importe_no_negativo_invalido({{"A", 0}, {"B", 3}}));
}

class ImportesFueraDeRango : public VentasTest {
 protected:
  // The session is opened before each test body runs, so it is already part of the first
  // fingerprint and sales have a till to go to.
  ImportesFueraDeRango() { caja_ = abrir_caja(); }
  std::string huella() { return huella_db(*ctx_.db); }
  // Id of that open session, for the commands that name one and for the SQL that damages its
  // figures.
  int64_t caja_;
};

// A sale's VAT rates and unit factors are the catalogue's whoever sends
// it; the lines another area hands over from its own records (a table
// order, a service order) still pass the same guard on them.
TEST(ImportesDeLineas, TarifaYFactorFueraDeRango) {
  // Builds the sale structure straight from JSON and gives it to the guard without running a
  // command. No database takes part, so the product id in the lines is only a number.
  auto venta = [](json linea) {
    return rec::read<NuevaVenta>(json{{"items", json::array({std::move(linea)})}, {"forma_pago", "EFECTIVO"},
                                      {"monto_recibido", 0}, {"descuento", 0}, {"tipo_documento", "NOTA_VENTA"},
                                      {"es_fiado", false}});
  };
  // Takes the object by value, changes one key and returns the copy. The shared base stays valid,
  // and each case differs from it just in the field it is about.
  auto con = [](json l, const char* k, json v) {
    l[k] = std::move(v);
    return l;
  };
  auto lin = [](double cantidad, double precio, double iva = 0) {
    return json{{"producto_id", 1}, {"cantidad", cantidad}, {"precio_unitario", precio}, {"descuento", 0},
                {"iva_porcentaje", iva}};
  };
  const json uno = lin(1, 1);
  struct Caso {
    const char* nombre;
    json linea;
    std::string error;
  };
  // In the third case each figure is within range alone, and the line is worth only 1e6 x 0.01 =
  // 10,000. It is the product of quantity and factor, 1e6 x 1e7 = 1e13 base units, that passes the
  // limit. A negative factor has a text of its own.
  const Caso casos[] = {
      {"iva 1e300 %", lin(1, 1, 1e300), "Ítem #1: el porcentaje de IVA" + kFueraDeRango},
      {"factor 1e13", con(uno, "factor_unidad", 1e13), "Ítem #1: el factor de unidad" + kFueraDeRango},
      {"unidades base 1e13", con(lin(1e6, 0.01), "factor_unidad", 1e7),
       "Ítem #1: la cantidad en unidades base" + kFueraDeRango},
      {"factor negativo", con(uno, "factor_unidad", -12), "Ítem #1: el factor de unidad debe ser mayor a 0"},
      {"linea valida", uno, ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(ventas::validar_importes(venta(c.linea), 1).value_or(""), c.error) << c.nombre;
}

TEST_F(ImportesFueraDeRango, VentaRechazadaAntesDeEscribirNada) {
  int64_t p = producto("Arroz", 100);
  // A rate no screen offers, as another program stored it: its VAT passes the amount guard too.
  int64_t tarifa_rara = producto("Arroz raro", 100);
  // Written by SQL so that the rate is in the catalogue without going through the product
  // commands.
  sql("UPDATE productos SET iva_porcentaje = 1500 WHERE id = " + std::to_string(tarifa_rara));
  int64_t combo = producto("Combo", 0, 1, {{"tipo_producto", "COMBO_FIJO"}});
  // One combo uses 1e9 of the component, so the last case, 1e4 combos, needs 1e13 of it. The
  // quantity and the price on the sale line are both small enough to pass.
  componente(combo, p, 1e9);
  auto con_pagos = [](json v, json pagos) {
    v["pagos"] = std::move(pagos);
    return v;
  };
  auto pago = [](const char* forma, double monto) { return json{{"forma_pago", forma}, {"monto", monto}}; };
  struct Caso {
    const char* nombre;
    json venta;
    std::string error;
  };
  // The cases go from a single figure to sums, and each reaches its own check because the earlier
  // ones pass. 1e200 by 1e200 would overflow to infinity, but the quantity is named before any
  // product is judged. Two lines of 6e11 are valid alone and add up to 1.2e12. In the VAT case
  // 1500 % of 1e11 is 1.5e12, while the discount of 9e11 brings the total back to 7e11, so a check
  // on the total alone would let it through.
  const Caso casos[] = {
      {"precio 1e308", pedido(json::array({linea(p, 1, 1e308)})), "Ítem #1: el precio unitario" + kFueraDeRango},
      {"1e200 por 1e200", pedido(json::array({linea(p, 1e200, 1e200)})), "Ítem #1: la cantidad" + kFueraDeRango},
      {"linea de 1e13", pedido(json::array({linea(p, 1e7, 1e6)})), "Ítem #1: el valor de la línea" + kFueraDeRango},
      {"segunda linea", pedido(json::array({linea(p, 1, 1), linea(p, 1, 2e12)})),
       "Ítem #2: el precio unitario" + kFueraDeRango},
      {"suma de lineas", pedido(json::array({linea(p, 1, 6e11), linea(p, 1, 6e11)})), "El total" + kFueraDeRango},
      {"iva sobre el tope con total valido", pedido(json::array({linea(tarifa_rara, 1, 1e11, 1500)}), "EFECTIVO", 0, 9e11),
       "El IVA" + kFueraDeRango},
      {"descuento de la venta", pedido(json::array({linea(p, 1, 1)}), "EFECTIVO", 0, 1e13),
       "El descuento" + kFueraDeRango},
      {"monto recibido", pedido(json::array({linea(p, 1, 1)}), "EFECTIVO", 1e13), "El monto recibido" + kFueraDeRango},
      {"pago de 1e13", con_pagos(pedido(json::array({linea(p, 1, 1)})), {pago("EFECTIVO", 1e13)}),
       "El monto de un pago" + kFueraDeRango},
      {"suma de pagos",
       con_pagos(pedido(json::array({linea(p, 1, 1)})), {pago("EFECTIVO", 6e11), pago("TARJETA", 6e11)}),
       "La suma de pagos" + kFueraDeRango},
      {"componente del combo", pedido(json::array({linea(combo, 1e4, 1)})),
       "La cantidad de un componente del combo" + kFueraDeRango},
  };
  for (const auto& c : casos) {
    // The fingerprint is taken again for each case, so a write is blamed on the case that made it.
    auto antes = huella();
    EXPECT_EQ(rechazo(c.venta), c.error) << c.nombre;
    EXPECT_EQ(huella(), antes) << c.nombre;
  }
  // The largest amount a shop can charge is still a sale, counted in the session.
  auto r = vender(pedido(json::array({linea(p, 1, 1e12)})));
  // The figures equal this one sale exactly, so none of the refused sales left anything in the
  // session's sums.
  EXPECT_EQ(r["venta"]["total"], 1e12);
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_ventas"].get<double>(), 1e12);
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), 1e12);
}

TEST_F(ImportesFueraDeRango, BorradorCotizacionYAnulacion) {
  int64_t p = producto("Arroz", 100);
  // Neither command charges anything, yet both must judge the lines like a sale and give the same
  // text.
  for (const char* comando : {"guardar_borrador", "guardar_cotizacion"}) {
    auto antes = huella();
    EXPECT_EQ(err(comando, {{"venta", pedido(json::array({linea(p, 1, 1e308)}))}}),
              "Ítem #1: el precio unitario" + kFueraDeRango)
        << comando;
    EXPECT_EQ(huella(), antes) << comando;
  }

  // A sale stored by an earlier version with an amount that is not a number
  // is not voided into the session's sums, nor its stock put back as such.
  struct Caso {
    const char* nombre;
    // An SQL statement with {} where the sale's id goes. It stores a figure that the sale commands
    // refuse.
    std::string dano;
    std::string error;
  };
  // 9e999 is beyond what a double holds, so SQLite stores infinity. The second case leaves the
  // total alone and damages only the quantity, so the refusal has to come from the stock that
  // would be put back.
  const Caso casos[] = {
      {"total infinito", "UPDATE ventas SET total = 9e999 WHERE id = {}", "El total de la venta" + kFueraDeRango},
      {"cantidad enorme", "UPDATE venta_detalles SET cantidad = 1e300 WHERE venta_id = {}",
       "La cantidad de stock" + kFueraDeRango},
  };
  for (const auto& c : casos) {
    // A fresh sale for each case, because the one damaged before stays in the database and would
    // mix its error with the next.
    int64_t id = vender_id(pedido(json::array({linea(p, 1, 3)})));
    std::string dano = c.dano;
    dano.replace(dano.find("{}"), 2, std::to_string(id));
    sql(dano);
    // Taken after the damage, so the only change it could show is one made by the refused voiding.
    auto antes = huella();
    EXPECT_EQ(err("anular_venta", {{"ventaId", id}, {"motivo", "cliente desiste"}}), c.error) << c.nombre;
    EXPECT_EQ(huella(), antes) << c.nombre;
  }
}

TEST_F(ImportesFueraDeRango, ComandosDeCaja) {
  struct Caso {
    const char* comando;
    json args;
    std::string error;
  };
  // A session is already open, so opening another one is wrong too, and the text still names the
  // amount: the amount is judged first. The refused closing must leave the session open.
  const Caso casos[] = {
      {"abrir_caja", {{"montoInicial", 1e13}}, "El monto inicial" + kFueraDeRango},
      {"cerrar_caja", {{"montoReal", 1e300}}, "El monto contado" + kFueraDeRango},
      {"registrar_retiro", {{"monto", 1e13}, {"motivo", "retiro grande"}}, "El monto del retiro" + kFueraDeRango},
      {"registrar_ingreso_caja", {{"monto", 1e13}, {"motivo", "ingreso grande"}},
       "El monto del ingreso" + kFueraDeRango},
      {"registrar_deposito_cierre", {{"cajaId", caja_}, {"monto", 1e13}, {"bancoId", 1}},
       "El monto del depósito" + kFueraDeRango},
  };
  for (const auto& c : casos) {
    auto antes = huella();
    EXPECT_EQ(err(c.comando, c.args), c.error) << c.comando;
    EXPECT_EQ(huella(), antes) << c.comando;
  }
  // A session whose figures an earlier version left infinite is not closed on them.
  sql("UPDATE caja SET monto_inicial = 9e999 WHERE id = " + std::to_string(caja_));
  auto antes = huella();
  // The counted amount, 10, is valid. The refusal comes from the expected amount, which is worked
  // out from the infinite opening figure.
  EXPECT_EQ(err("cerrar_caja", {{"montoReal", 10}}), "El monto esperado de la caja" + kFueraDeRango);
  EXPECT_EQ(huella(), antes);
}

TEST_F(ImportesFueraDeRango, CatalogoYClientes) {
  // A product that is accepted as it stands. Each product case changes one field of it, so the
  // error can have no other cause.
  json base = {{"nombre", "Base"},       {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 0.0},
               {"incluye_iva", false},   {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
               {"es_servicio", false},   {"activo", true}};
  int64_t p = ok("crear_producto", {{"producto", base}}).get<int64_t>();
  int64_t hijo = producto("Hijo");
  json mayorista = {{"nombre", "Mayorista"}, {"es_default", false}, {"activo", true}};
  int64_t lista = ok("crear_lista_precio", {{"lista", mayorista}}).get<int64_t>();
  // The lot belongs to the second product. It gives the lot adjustment below a real id to work on,
  // so what fails is the quantity.
  int64_t lote_id = lote(hijo, "2030-01-01", 1);
  int64_t tipo = ok("crear_tipo_unidad", {{"nombre", "Bulto"}, {"abreviatura", "BLT"}}).get<int64_t>();
  json cliente = {{"tipo_identificacion", "CEDULA"}, {"nombre", "Ana"}, {"activo", true}};
  int64_t cliente_id = ok("crear_cliente", {{"cliente", cliente}}).get<int64_t>();
  json categoria = {{"nombre", "Mayoristas"},   {"descripcion", nullptr},   {"permite_credito", true},
                    {"dias_credito", 30},       {"limite_credito", 100.0},  {"descuento_pct", 0.0},
                    {"lista_precio_id", nullptr}, {"requiere_ruc", false},  {"es_default", false},
                    {"activo", true}};
  int64_t categoria_id = ok("crear_categoria_cliente", {{"categoria", categoria}}).get<int64_t>();

  auto con = [](json o, const char* k, json v) {
    o[k] = std::move(v);
    return o;
  };
  // The same product with its id, as an update needs it. Creation uses the base without one.
  json existente = con(base, "id", p);
  struct Caso {
    const char* comando;
    json args;
    std::string error;
  };
  // Fields beside the one under test hold ordinary values, such as a factor of 12 next to a price
  // of 1e13, so the text has to name the right field. The minimum stock of -1e13 is refused for
  // its size, not its sign. Presentations put their own name before the text, which tells the user
  // which row of several is wrong.
  const Caso casos[] = {
      {"crear_producto", {{"producto", con(base, "precio_costo", 1e13)}}, "El precio de costo" + kFueraDeRango},
      {"crear_producto", {{"producto", con(base, "precio_venta", 1e300)}}, "El precio de venta" + kFueraDeRango},
      {"crear_producto", {{"producto", con(base, "precio_minimo", 1e13)}}, "El precio mínimo" + kFueraDeRango},
      {"crear_producto", {{"producto", con(base, "iva_porcentaje", 1e13)}}, "El porcentaje de IVA" + kFueraDeRango},
      {"crear_producto", {{"producto", con(base, "stock_actual", 1e300)}}, "El stock actual" + kFueraDeRango},
      {"crear_producto", {{"producto", con(base, "stock_minimo", -1e13)}}, "El stock mínimo" + kFueraDeRango},
      {"actualizar_producto", {{"producto", con(existente, "precio_venta", 1e13)}},
       "El precio de venta" + kFueraDeRango},
      {"guardar_precios_producto",
       {{"productoId", p}, {"precios", {{{"lista_precio_id", lista}, {"producto_id", p}, {"precio", 1e13}}}}},
       "El precio de la lista" + kFueraDeRango},
      {"guardar_unidades_producto", {{"productoId", p}, {"unidades", {{{"nombre", "Caja"}, {"factor", 1e13}}}}},
       "El factor de la unidad" + kFueraDeRango},
      {"guardar_unidades_producto",
       {{"productoId", p}, {"unidades", {{{"nombre", "Caja"}, {"factor", 12}, {"precio", 1e13}}}}},
       "El precio de la unidad" + kFueraDeRango},
      {"guardar_unidades_producto",
       {{"productoId", p},
        {"unidades",
         {{{"nombre", "Caja"}, {"factor", 12}, {"precios_lista", {{{"lista_precio_id", lista}, {"precio", 1e13}}}}}}}},
       "El precio de la unidad en la lista" + kFueraDeRango},
      {"crear_tipo_unidad", {{"nombre", "Tonel"}, {"abreviatura", "TNL"}, {"factorDefault", 1e13}},
       "El factor de la unidad" + kFueraDeRango},
      {"actualizar_tipo_unidad", {{"id", tipo}, {"nombre", "Bulto"}, {"abreviatura", "BLT"}, {"factorDefault", 1e13}},
       "El factor de la unidad" + kFueraDeRango},
      {"guardar_presentaciones_producto",
       {{"productoId", p}, {"presentaciones", {{{"producto_id", p}, {"nombre", "Caja"}, {"factor", 1e13}}}}},
       "Presentación 'Caja': el factor" + kFueraDeRango},
      {"guardar_presentaciones_producto",
       {{"productoId", p},
        {"presentaciones", {{{"producto_id", p}, {"nombre", "Caja"}, {"factor", 12}, {"precio_costo", 1e13}}}}},
       "Presentación 'Caja': el precio de costo" + kFueraDeRango},
      {"guardar_combo_estructura",
       {{"productoPadreId", p},
        {"grupos", json::array()},
        {"componentes", {{{"producto_padre_id", p}, {"producto_hijo_id", hijo}, {"cantidad", 1e13}}}}},
       "La cantidad del componente" + kFueraDeRango},
      {"guardar_combo_estructura",
       {{"productoPadreId", p},
        {"grupos", json::array()},
        {"componentes",
         {{{"producto_padre_id", p}, {"producto_hijo_id", hijo}, {"cantidad", 1}, {"precio_extra", 1e13}}}}},
       "El precio extra del componente" + kFueraDeRango},
      {"registrar_lote_caducidad",
       {{"productoId", p}, {"fechaCaducidad", "2031-01-01"}, {"cantidad", 1e13}, {"compraId", 1}},
       "La cantidad del lote" + kFueraDeRango},
      {"ajustar_cantidad_lote", {{"loteId", lote_id}, {"cantidad", 1e300}}, "La cantidad del lote" + kFueraDeRango},
      {"crear_cliente", {{"cliente", con(cliente, "limite_credito", 1e13)}}, "El límite de crédito" + kFueraDeRango},
      {"actualizar_cliente", {{"cliente", con(con(cliente, "id", cliente_id), "descuento_pct", 1e300)}},
       "El porcentaje de descuento" + kFueraDeRango},
      {"crear_categoria_cliente", {{"categoria", con(con(categoria, "nombre", "Otra"), "limite_credito", 1e13)}},
       "El límite de crédito" + kFueraDeRango},
      {"actualizar_categoria_cliente", {{"categoria", con(con(categoria, "id", categoria_id), "limite_credito", 1e13)}},
       "El límite de crédito" + kFueraDeRango},
  };
  for (const auto& c : casos) {
    auto antes = huella();
    // Several cases use the same command, so the arguments are printed too; the command's name
    // alone would not say which one failed.
    EXPECT_EQ(err(c.comando, c.args), c.error) << c.comando << " " << c.args.dump();
    EXPECT_EQ(huella(), antes) << c.comando;
  }
}

// Prices, rates and credit terms are 0 or more, as a sale's are: a negative
// one is refused with a text that names it, and nothing is written. Stock
// levels may be negative.
TEST_F(ImportesFueraDeRango, PreciosYLimitesNegativos) {
  json base = {{"nombre", "Base"},       {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 0.0},
               {"incluye_iva", false},   {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
               {"es_servicio", false},   {"activo", true}};
  int64_t p = ok("crear_producto", {{"producto", base}}).get<int64_t>();
  json mayorista = {{"nombre", "Mayorista"}, {"es_default", false}, {"activo", true}};
  int64_t lista = ok("crear_lista_precio", {{"lista", mayorista}}).get<int64_t>();
  json cliente = {{"tipo_identificacion", "CEDULA"}, {"nombre", "Ana"}, {"activo", true}};
  int64_t cliente_id = ok("crear_cliente", {{"cliente", cliente}}).get<int64_t>();
  json categoria = {{"nombre", "Mayoristas"},   {"descripcion", nullptr},   {"permite_credito", true},
                    {"dias_credito", 30},       {"limite_credito", 100.0},  {"descuento_pct", 0.0},
                    {"lista_precio_id", nullptr}, {"requiere_ruc", false},  {"es_default", false},
                    {"activo", true}};
  int64_t categoria_id = ok("crear_categoria_cliente", {{"categoria", categoria}}).get<int64_t>();
  auto con = [](json o, const char* k, json v) {
    o[k] = std::move(v);
    return o;
  };
  json existente = con(base, "id", p);
  struct Caso {
    const char* comando;
    json args;
    std::string error;
  };
  // All these amounts are well inside the range, so only the sign can refuse them. Creating,
  // updating and saving the whole product are listed apart because each must apply the rule: a
  // check in just one of them would leave another way in for a negative price.
  const Caso casos[] = {
      {"crear_producto", {{"producto", con(base, "precio_costo", -1)}}, "El precio de costo" + kNegativo},
      {"crear_producto", {{"producto", con(base, "precio_venta", -5)}}, "El precio de venta" + kNegativo},
      {"crear_producto", {{"producto", con(base, "precio_minimo", -0.5)}}, "El precio mínimo" + kNegativo},
      {"crear_producto", {{"producto", con(base, "iva_porcentaje", -15)}}, "El porcentaje de IVA" + kNegativo},
      {"actualizar_producto", {{"producto", con(existente, "precio_venta", -5)}}, "El precio de venta" + kNegativo},
      {"actualizar_producto", {{"producto", con(existente, "precio_costo", -5)}}, "El precio de costo" + kNegativo},
      {"guardar_producto_completo", {{"producto", con(existente, "precio_venta", -5)}},
       "El precio de venta" + kNegativo},
      {"guardar_precios_producto",
       {{"productoId", p}, {"precios", {{{"lista_precio_id", lista}, {"producto_id", p}, {"precio", -3}}}}},
       "El precio de la lista" + kNegativo},
      {"guardar_unidades_producto",
       {{"productoId", p}, {"unidades", {{{"nombre", "Caja"}, {"factor", 12}, {"precio", -1}}}}},
       "El precio de la unidad" + kNegativo},
      {"guardar_presentaciones_producto",
       {{"productoId", p},
        {"presentaciones", {{{"producto_id", p}, {"nombre", "Caja"}, {"factor", 12}, {"precio_costo", -2}}}}},
       "Presentación 'Caja': el precio de costo" + kNegativo},
      {"crear_cliente", {{"cliente", con(cliente, "limite_credito", -100)}}, "El límite de crédito" + kNegativo},
      {"actualizar_cliente", {{"cliente", con(con(cliente, "id", cliente_id), "limite_credito", -1)}},
       "El límite de crédito" + kNegativo},
      {"actualizar_cliente", {{"cliente", con(con(cliente, "id", cliente_id), "descuento_pct", -10)}},
       "El porcentaje de descuento" + kNegativo},
      {"crear_categoria_cliente", {{"categoria", con(con(categoria, "nombre", "Otra"), "limite_credito", -50)}},
       "El límite de crédito" + kNegativo},
      {"actualizar_categoria_cliente", {{"categoria", con(con(categoria, "id", categoria_id), "limite_credito", -50)}},
       "El límite de crédito" + kNegativo},
  };
  for (const auto& c : casos) {
    auto antes = huella();
    EXPECT_EQ(err(c.comando, c.args), c.error) << c.comando << " " << c.args.dump();
    EXPECT_EQ(huella(), antes) << c.comando;
  }
  // Stock on hand may be below zero (sold before it was entered); 0 is a valid price.
  ok("crear_producto", {{"producto", con(con(con(base, "nombre", "Vendido antes"), "stock_actual", -3), "precio_venta", 0)}});
}

// ------------------------------------------------------------ whole pieces

// The commands whose arguments carry a quantity (a field `cantidad`, at any
// depth), read from the declarations, so a command added later is walked too.
std::set<std::string> comandos_con_cantidad(const std::string& ts) {
  // Starts from the argument type of each command and follows the types of its fields, depth
  // first, until a field called `cantidad` turns up. The walk uses only the text of the
  // declarations, so a quantity behind a type such as unknown[] is not found.
  const ClienteDeclarado d = leer_cliente_declarado(ts);
  // Picks the type names out of a field's type by their capital letter. A type written as `Linea[]
  // | null` gives Linea, and lower-case words such as string or number are not followed.
  const std::regex nombre_tipo("[A-Z][A-Za-z0-9_]*");
  // A std::function and not a plain lambda variable, because the body calls itself by name.
  std::function<bool(const std::string&, std::set<std::string>&)> alcanza = [&](const std::string& tipo,
                                                                                std::set<std::string>& vistos) {
    auto it = d.interfaces.find(tipo);
    // A type seen before answers false, which ends the walk when two types refer to each other.
    // Nothing is lost by it: had the first visit found a quantity, the search would have stopped
    // there with true. Names that are not declared interfaces end here as well.
    if (!vistos.insert(tipo).second || it == d.interfaces.end()) return false;
    for (const auto& campo : it->second) {
      if (campo.clave == "cantidad") return true;
      for (std::sregex_iterator m(campo.tipo.begin(), campo.tipo.end(), nombre_tipo), fin; m != fin; ++m)
        if (alcanza(m->str(), vistos)) return true;
    }
    return false;
  };
  std::set<std::string> out;
  for (const auto& [nombre, args] : d.args_de) {
    // A new set for each command. If it were shared, a type visited for one command would answer
    // false for the next one, and that command would be left out.
    std::set<std::string> vistos;
    if (alcanza(args, vistos)) out.insert(nombre);
  }
  return out;
}

class PiezasEnteras : public VentasTest {
 protected:
  PiezasEnteras() { abrir_caja(); }
  // A supplier with its RUC, as a declared purchase document needs.
  int64_t proveedor() {
    // Created on first use and kept, with 0 meaning not created yet, so the many steps that buy
    // something share one supplier.
    return proveedor_ ? proveedor_ : (proveedor_ = proveedor_nuevo("Distribuidora", "1790012344001"));
  }
  int64_t cliente_guia() { return cliente_ ? cliente_ : (cliente_ = cliente("ANA")); }
  // Makes a new delivery note of three pieces at each call and returns its id. Three leaves room
  // for the whole quantity of 2 that the walk accepts later.
  int64_t guia(int64_t p) {
    json v = pedido(json::array({linea(p, 3, 1)}));
    v["cliente_id"] = cliente_guia();
    return ok("guardar_guia_remision", json{{"venta", v}})["venta"]["id"].get<int64_t>();
  }
  int64_t factura(int64_t p) {
    json v = pedido(json::array({linea(p, 3, 1)}));
    v["tipo_documento"] = "FACTURA";
    const int64_t id = vender_id(v);
    // The invoice is marked as authorised by SQL, so the credit note has an authorised document to
    // refer to without one being sent.
    sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(id));
    return id;
  }
  int64_t orden() {
    return orden_servicio_nueva({{"equipo_descripcion", "Equipo " + std::to_string(++ordenes_)},
                                 {"problema_reportado", "No enciende"}});
  }
  // Nine digits with leading zeros, such as 001-001-000000001. The counter goes up on each call,
  // so no two documents of a test share a number.
  std::string numero() { return fmt::format("001-001-{:09d}", ++documentos_); }
  int64_t proveedor_ = 0, cliente_ = 0;
  // The document counter also feeds the access keys and the establishment codes below, which keeps
  // those different from one step to the next.
  int ordenes_ = 0, documentos_ = 0;
};

// A product counted in pieces moves in whole pieces wherever a quantity of
// it is typed: sales, drafts, quotations, delivery notes, returns and credit
// notes, purchases, their returns and XML imports, stock movements and
// adjustments, transfers, lots and service orders. A product weighed or
// measured takes the fraction, and so does a service. Before, a return of
// 0.01 of a bottle was stored (stock 65.01). The table is walked against the
// declarations: a command that takes a quantity and is neither here nor
// among the exempt fails.
TEST_F(PiezasEnteras, UnProductoPorUnidadesNoSeFracciona) {
  using Paso = std::function<Result<json>(int64_t producto, double cantidad)>;
  auto venta = [&](int64_t p, double q) { return json{{"venta", pedido(json::array({linea(p, q, 1)}))}}; };
  // Each step makes what its command needs with whole quantities, through helpers that must
  // succeed, and returns only the result of the command under test. A refusal can then come only
  // from the quantity passed in. The steps run several times with different products, so they
  // create new documents rather than reuse one.
  const std::map<std::string, Paso> casos = {
      {"registrar_venta", [&](int64_t p, double q) { return invoke("registrar_venta", venta(p, q)); }},
      {"guardar_borrador", [&](int64_t p, double q) { return invoke("guardar_borrador", venta(p, q)); }},
      {"guardar_cotizacion", [&](int64_t p, double q) { return invoke("guardar_cotizacion", venta(p, q)); }},
      {"guardar_guia_remision",
       [&](int64_t p, double q) {
         json v = venta(p, q);
         v["venta"]["cliente_id"] = cliente_guia();
         return invoke("guardar_guia_remision", v);
       }},
      {"cambiar_estado_guia",
       [&](int64_t p, double q) {
         return invoke("cambiar_estado_guia", {{"guiaId", guia(p)}, {"nuevoEstado", "ENTREGADA"},
                                               {"itemsRecibidos", json::array({{{"producto_id", p}, {"cantidad", q}}})}});
       }},
      {"convertir_guia_a_venta",
       [&](int64_t p, double q) {
         return invoke("convertir_guia_a_venta",
                       {{"guiaId", guia(p)}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 10},
                        {"itemsOverride",
                         json::array({{{"producto_id", p}, {"precio_unitario", 1}, {"descuento", 0}, {"cantidad", q}}})}});
       }},
      {"registrar_nota_credito",
       [&](int64_t p, double q) {
         return invoke("registrar_nota_credito",
                       {{"nota", {{"venta_id", factura(p)}, {"motivo", "devuelve"},
                                  {"items", json::array({{{"producto_id", p}, {"cantidad", q}, {"precio_unitario", 1}}})}}}});
       }},
      // Its items are read loosely (unknown[] to the declarations), so the
      // walk cannot see their quantity: listed by hand, as is its preview.
      {"crear_devolucion_interna",
       [&](int64_t p, double q) {
         const int64_t v = vender_id(pedido(json::array({linea(p, 3, 1)})));
         return invoke("crear_devolucion_interna", {{"ventaId", v}, {"motivo", "devuelve"},
                                                    {"items", json::array({{{"producto_id", p}, {"cantidad", q}}})}});
       }},
      {"calcular_devolucion",
       [&](int64_t p, double q) {
         const int64_t v = vender_id(pedido(json::array({linea(p, 3, 1)})));
         return invoke("calcular_devolucion",
                       {{"ventaId", v}, {"items", json::array({{{"producto_id", p}, {"cantidad", q}}})}});
       }},
      {"registrar_compra",
       [&](int64_t p, double q) {
         return invoke("registrar_compra",
                       {{"compra", {{"proveedor_id", proveedor()}, {"forma_pago", "EFECTIVO"}, {"es_credito", false},
                                    {"autorizacion", "1234567890"}, {"numero_factura", numero()},
                                    {"items", json::array({{{"producto_id", p}, {"cantidad", q}, {"precio_unitario", 1},
                                                            {"iva_porcentaje", 0}}})}}}});
       }},
      {"registrar_devolucion_compra",
       [&](int64_t p, double q) {
         const int64_t c = compra_nueva(proveedor(), p, 3, 1);
         // The purchase has a single line, so this finds exactly one id. The return refers to the
         // purchase line, not to the product.
         const int64_t l = sql_int("SELECT id FROM compra_detalles WHERE compra_id = " + std::to_string(c));
         return invoke("registrar_devolucion_compra",
                       {{"input", {{"compra_id", c}, {"numero_nc", numero()},
                                   {"items", json::array({{{"compra_detalle_id", l}, {"cantidad", q}}})}}}});
       }},
      {"importar_xml_compra",
       [&](int64_t p, double q) {
         // Members of a braced list are evaluated from left to right, so numero() raises the
         // counter before the access key reads it, and both carry the same number. Moving the key
         // above the invoice number would give it the previous one.
         return invoke("importar_xml_compra",
                       {{"input", {{"proveedor_id", proveedor()}, {"numero_factura", numero()},
                                   {"clave_acceso", fmt::format("{:049d}", documentos_)},
                                   {"fecha_emision", ""}, {"forma_pago", "EFECTIVO"},
                                   {"items_mapeados", json::array({{{"accion", "producto_existente"}, {"producto_id", p},
                                                                    {"descripcion", "linea"}, {"cantidad", q},
                                                                    {"precio_unitario", 1}, {"iva_porcentaje", 0},
                                                                    {"subtotal", round_cents(q)}}})}}}});
       }},
      {"registrar_movimiento",
       [&](int64_t p, double q) {
         return invoke("registrar_movimiento", {{"productoId", p}, {"tipo", "AJUSTE"}, {"cantidad", q}});
       }},
      {"crear_transferencia",
       [&](int64_t p, double q) {
         // Each call raises the counter, so origin and destination get different three-digit
         // codes, for example 101 and 102. The origin is then given 10 units, enough for the
         // transfers that must pass.
         const int64_t a = establecimiento_nuevo(fmt::format("{:03d}", 100 + ++documentos_), "Origen");
         const int64_t b = establecimiento_nuevo(fmt::format("{:03d}", 100 + ++documentos_), "Destino");
         stock_en_establecimiento(p, a, 10, 0);
         return invoke("crear_transferencia", {{"productoId", p}, {"origenEstablecimientoId", a},
                                               {"destinoEstablecimientoId", b}, {"cantidad", q}});
       }},
      {"registrar_lote_caducidad",
       [&](int64_t p, double q) {
         return invoke("registrar_lote_caducidad", {{"productoId", p}, {"fechaCaducidad", "2027-01-31"}, {"cantidad", q}});
       }},
      {"ajustar_cantidad_lote",
       [&](int64_t p, double q) {
         return invoke("ajustar_cantidad_lote", {{"loteId", lote(p, "2027-01-31", 3)}, {"cantidad", q}});
       }},
      {"st_agregar_item_orden",
       [&](int64_t p, double q) {
         return invoke("st_agregar_item_orden", {{"ordenId", orden()}, {"productoId", p}, {"descripcion", "Repuesto"},
                                                 {"cantidad", q}, {"precioUnitario", 1}});
       }},
      {"st_actualizar_item_orden",
       [&](int64_t p, double q) {
         const int64_t o = orden();
         ok("st_agregar_item_orden",
            {{"ordenId", o}, {"productoId", p}, {"descripcion", "Repuesto"}, {"cantidad", 1}, {"precioUnitario", 1}});
         // The item was added just above, so the highest id is its own. It starts with one whole
         // piece, and the fraction arrives only with the update.
         const int64_t i = sql_int("SELECT MAX(id) FROM orden_servicio_items");
         return invoke("st_actualizar_item_orden", {{"itemId", i}, {"descripcion", "Repuesto"}, {"cantidad", q},
                                                    {"precioUnitario", 1}, {"ivaPorcentaje", 0}});
       }},
  };
  // Quantities that are not pieces handed over.
  const std::set<std::string> exentos = {
      "contabilidad_calcular_liquidacion_compra",  // lines typed by hand, no product, no stock
      "contabilidad_crear_liquidacion_compra",
      "reservar_secuenciales",  // a count of document numbers
      // What one combo uses of a component: a menu for two may pour half a
      // bottle; the combo itself is sold in whole pieces.
      "guardar_combo_estructura",
      "guardar_producto_completo",  // its lots are registrar_lote_caducidad's, its combo guardar_combo_estructura's
      // A table may order half a dish, and a bill's part sells a share of one.
      "rest_agregar_item",
      "rest_actualizar_item_cantidad",
  };
  const auto con_cantidad = comandos_con_cantidad(reg_.typescript());
  // Guards the walk itself: if the declarations were read wrongly and the set came out empty, the
  // loop below would pass without checking anything. These names must be found first.
  for (const char* nombre : {"registrar_venta", "registrar_nota_credito", "registrar_compra", "registrar_movimiento"})
    EXPECT_TRUE(con_cantidad.contains(nombre)) << nombre;
  for (const auto& nombre : con_cantidad)
    EXPECT_TRUE(casos.contains(nombre) || exentos.contains(nombre)) << nombre << " takes a quantity and is not walked";

  // Two products counted in pieces, one of them with a unit that is not a plain word, one that is
  // weighed and one service. The first two must refuse a fraction and the others must take it.
  const int64_t botella = producto("Botella", 100);
  const int64_t sixpack = producto("Cerveza", 100, 1, {{"unidad_medida", "6pk"}});
  const int64_t queso = producto("Queso", 100, 1, {{"unidad_medida", "KG"}});
  const int64_t mano_de_obra = producto("Mano de obra", 0, 0, {{"es_servicio", true}});
  for (const auto& [nombre, paso] : casos) {
    SCOPED_TRACE(nombre);
    for (int64_t pieza : {botella, sixpack}) {
      auto r = paso(pieza, 0.5);
      // Stops the test when the command succeeded, because the next lines read the error and a
      // result that holds a value has none.
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().tipo, TipoError::Invalido);
      EXPECT_EQ(r.error().texto(), fmt::format("El producto '{}' se vende por unidades enteras: ingrese una cantidad "
                                               "sin decimales (se indicó 0.5).",
                                               pieza == botella ? "Botella" : "Cerveza"));
    }
    // What is weighed takes a fraction; a whole number of pieces passes.
    for (int64_t p : {queso, botella}) {
      // Two pieces fit within the three that the steps sell, buy or send beforehand, so a valid
      // quantity is not refused for being too many.
      auto r = paso(p, p == queso ? 0.25 : 2);
      // The text after << is evaluated only when the check fails, so error() is not called on a
      // result that succeeded.
      EXPECT_TRUE(r.has_value()) << r.error().texto();
    }
    // The service goes only through a sale and a service order; the other steps, such as
    // purchases, lots and transfers, are about goods.
    if (nombre == "registrar_venta" || nombre == "st_agregar_item_orden") {
      auto r = paso(mano_de_obra, 1.5);
      EXPECT_TRUE(r.has_value()) << r.error().texto();
    }
  }
  // Looks at what was really stored, after the accepted steps too: no stock movement of either
  // piece product may have a fraction. The margin of 0.000001 forgives the tail of a double and
  // still catches 0.01.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario WHERE producto_id IN (" + std::to_string(botella) +
                    "," + std::to_string(sixpack) + ") AND ABS(cantidad - ROUND(cantidad)) > 0.000001"),
            0);
}

// The rule on its own: piece units whatever their case and blanks; measures
// and units it does not know take fractions; a whole quantity never refuses.
TEST(PiezasEnterasRegla, UnidadesYCantidades) {
  // Upper and lower case, blanks around the word, abbreviations and full names must all give the
  // same answer, since the unit is compared as text.
  for (const char* u : {"UND", "und", " Unidad ", "", "CJ", "caja", "Docena", "PAQ"})
    EXPECT_TRUE(reglas::se_cuenta_por_piezas(u)) << u;
  for (const char* u : {"KG", "kg", "LB", "LT", "MT", "GR", "ML", "Galón", "m2"})
    EXPECT_FALSE(reglas::se_cuenta_por_piezas(u)) << u;
  // The rule returns the refusal text, or nothing when the quantity is accepted, so false here
  // means that the sale may go on.
  EXPECT_FALSE(reglas::cantidad_no_entera("Botella", 3));
  EXPECT_FALSE(reglas::cantidad_no_entera("Botella", 0.1 + 0.2 + 2.7));  // 3, as a double adds it
  // The quantity is quoted as it was typed, 0.01, without padding zeros or the digits of its
  // binary form.
  EXPECT_EQ(reglas::cantidad_no_entera("Botella", 0.01).value_or(""),
            "El producto 'Botella' se vende por unidades enteras: ingrese una cantidad sin decimales (se indicó 0.01).");
}

}  // namespace
}  // namespace pos::test

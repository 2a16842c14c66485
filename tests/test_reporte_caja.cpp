// The cash-closing report laid out from a summary: 48-column printer text
// (golden bytes and rules) and the A4 PDF read back with the poppler tools.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <set>

#include "printing/cuadre_caja.hpp"
#include "printing/formato.hpp"
#include "printing/reporte_caja_pdf.hpp"
#include "printing/reporte_caja_texto.hpp"
#include "printing/resumen_cierre_caja.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::impresion {
namespace {

using test_impresion::Carpeta;
using test_impresion::comparar_golden;

// A summary with the rows its report lists, held here as a report made from
// rows at hand holds them.
struct ResumenConFilas : ResumenCierreCaja {
  // `reporte` copies these four lists into the in-memory row source. They aren't part of the base
  // summary, so setting one has no effect on the report unless it goes through that function.
  std::vector<GastoResumenCaja> gastos_lista;
  std::vector<RetiroResumenCaja> retiros;
  std::vector<CobroResumenCaja> cobros_lista;
  std::vector<VentaResumenCaja> ventas_lista;
};

// A busy session: sales in every form, a voided one, expenses, movements,
// collections, refunds, categories, traceability, deposits and events.
ResumenConFilas resumen_completo() {
  // Totals and rows are written by hand and nothing here derives one from the other. Changing an
  // amount below means changing its row, its total and the expected cash together, and the golden
  // files with them.
  ResumenConFilas r;
  // Expected: 116.50 + 52.00 cash sales + 25.00 collected + 10.00 cash-in - 12.75 - 30.00.
  r.caja = {7, "2025-03-01 08:00:00", "2025-03-01 18:30:00", 116.50, 96.50, 160.75, 155.25, -5.50, "CERRADA", "ana",
            2, "Cierre con faltante de monedas"};
  r.nombre_negocio = "Panadería Ñandú";
  r.ruc = "1790012344001";
  r.direccion = "Av. Amazonas y Colón";
  // The four sales that stand: 32.00 + 30.00 + 14.50 + 20.00 = 96.50. The fifth row, 25.00, is
  // marked voided and stays out of both this total and the count.
  r.total_ventas = 96.50;
  r.num_ventas = 4;
  // 32.00 from the plain cash sale plus the 20.00 cash part of the mixed one. The other 10.00 of
  // that sale is the card total.
  r.total_efectivo = 52.00;
  r.total_transferencia = 20.00;
  r.num_ventas_transfer = 1;
  // Both fields hold the same credit figure, so a sum of the payment forms must take just one of
  // them.
  r.total_fiado = r.total_credito = 14.50;
  r.num_ventas_credito = 1;
  r.total_tarjeta = 10.00;
  r.total_gastos = 12.75;
  // 4.25 + 8.50 = 12.75. The second expense has an empty description, which makes its PDF line
  // show the category alone.
  r.gastos_lista = {{"2025-03-01 11:05:00", "Limpieza", "Detergente y cloro", 4.25, std::nullopt},
                    {"2025-03-01 15:40:00", "Otros", "", 8.50, std::nullopt}};
  r.total_retiros = 30.00;
  r.total_ingresos = 10.00;
  // Withdrawals and cash-ins share this list and the row carries no type. What makes the second
  // one a cash-in is its id, 2, which `reporte` puts in the set of cash-ins.
  r.retiros = {{1, 30.00, "Depósito de mitad de jornada en ventanilla del banco", "ana", "2025-03-01 12:00:00",
                "Banco Pichincha", "DEP-5521", "EN_TRANSITO"},
               {2, 10.00, "Cambio de monedas", "admin", "2025-03-01 13:00:00", std::nullopt, std::nullopt,
                "SIN_DEPOSITO"}};
  // Collections paid in cash enter the expected amount. The 15.00 paid through a bank is reported
  // but stays out of the cash count.
  r.total_cobros_efectivo = 25.00;
  r.total_cobros_banco = 15.00;
  r.cobros_lista = {{"2025-03-01 10:00:00", "José Pérez", "EFECTIVO", 25.00, std::nullopt},
                    {"2025-03-01 16:00:00", "Ferretería López", "TRANSFERENCIA", 15.00, "Banco Guayaquil"}};
  r.num_notas_credito = 1;
  r.total_notas_credito = 3.50;
  // These add up to 90.00 and not to 96.50, because categories are given before VAT.
  r.ventas_por_categoria = {{"Panadería", 60.00}, {"Bebidas", 20.00}, {"Sin categoria", 10.00}};
  r.caja_anterior_id = 6;
  // Compared with the opening amount, this gives the opening difference the reports print: 116.50
  // - 120.00 = -3.50.
  r.monto_cierre_anterior = 120.00;
  r.motivo_diferencia_apertura = "Se pagó un proveedor antes de abrir";
  r.motivo_descuadre = "Faltan monedas";
  // Differs from the opener, "ana", which is what makes the "Cerrado por" line appear.
  r.usuario_cierre = "admin";
  r.depositos = {{30.00, "Banco Pichincha", "DEP-5521", "EN_TRANSITO", "2025-03-01 12:00:00"}};
  r.ventas_lista = {
      {"001-001-000000101", "2025-03-01 09:10:00", std::nullopt, "EFECTIVO", 32.00, std::nullopt, "NOTA_VENTA", 0, "ana"},
      {"001-001-000000102", "2025-03-01 10:20:00", "María Gómez", "MIXTO", 30.00, "EFECTIVO:$20.00 + TARJETA:$10.00",
       "FACTURA", 0, "ana"},
      {"001-001-000000103", "2025-03-01 11:30:00", "José Pérez", "CREDITO", 14.50, std::nullopt, "NOTA_VENTA", 0, "ana"},
      {"001-001-000000104", "2025-03-01 12:40:00", std::nullopt, "TRANSFER", 20.00, std::nullopt, "NOTA_VENTA", 0, "ana"},
      {"001-001-000000105", "2025-03-01 13:50:00", std::nullopt, "EFECTIVO", 25.00, std::nullopt, "NOTA_VENTA", 1, "ana"}};
  // The first timestamp has a "T" and seconds. The PDF test expects it as "2025-03-01 08:00", in
  // the same form as one stored with a space.
  r.eventos = {{"2025-03-01T08:00:05", "APERTURA", "ana", "Se pagó un proveedor antes de abrir"},
               {"2025-03-01 18:30:00", "CIERRE", "admin", std::nullopt}};
  return r;
}

// The report of a summary whose movement 2 is a cash-in, with its lists'
// counts as the summary gives them.
ReporteCierreCaja reporte(const ResumenConFilas& r) {
  auto filas = std::make_shared<FilasCierreEnMemoria>();
  filas->gastos_lista = r.gastos_lista;
  filas->retiros = r.retiros;
  filas->cobros_lista = r.cobros_lista;
  filas->ventas_lista = r.ventas_lista;
  // The id is fixed for every summary passed in, so a movement numbered 2 counts as a cash-in
  // whatever its reason says. Withdrawals added to a test need another id.
  filas->ingresos = {2};
  // Copies the base part alone. The lists are left behind on purpose, since the report takes its
  // rows from `filas`.
  ResumenCierreCaja resumen = r;
  resumen.num_gastos = static_cast<int64_t>(r.gastos_lista.size());
  resumen.num_cobros = static_cast<int64_t>(r.cobros_lista.size());
  // The conditional yields the counter itself, so the increment lands on one of the two fields.
  // With movements 1 and 2 each counter ends at 1. This has to run before `filas` is moved away
  // below.
  for (const auto& m : r.retiros) ++(filas->ingresos.contains(m.id) ? resumen.num_ingresos : resumen.num_retiros);
  return reporte_de_resumen(std::move(resumen), std::move(filas));
}

std::vector<uint8_t> texto_reporte(const ResumenConFilas& r, bool detallado) {
  return generar_reporte_caja_texto(reporte(r), detallado);
}

// ------------------------------------------------------------ printer text

TEST(ReporteCajaTexto, GoldenDetallado) {
  comparar_golden("reporte_caja_detallado.bin", texto_reporte(resumen_completo(), true));
}

TEST(ReporteCajaTexto, GoldenSoloTotales) {
  // Same summary as the detailed golden file, so the two files differ just by what the flag
  // controls.
  comparar_golden("reporte_caja_totales.bin", texto_reporte(resumen_completo(), false));
}

// Keeps the printer's bytes as they are, one char per byte. Accented letters are therefore not
// UTF-8 here, and searching for an accented literal from this source would not match.
std::string como_texto(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

TEST(ReporteCajaTexto, SinDetalleSoloPierdeLosItems) {
  auto con = como_texto(texto_reporte(resumen_completo(), true));
  auto sin = como_texto(texto_reporte(resumen_completo(), false));
  // Headings and totals must survive in both forms. The category literal is split after `\xD6`
  // because a hex escape takes in every hex digit that follows, and the next letter, A, is one.
  for (std::string s : {"GASTOS", "Total Gastos (2):", "RETIROS", "Total Retiros (1):",
                        "INGRESOS DE CAJA", "Total Ingresos (1):", "COBROS CXC", "Sub. efectivo:",
                        // The categories are before VAT, beside a total with it: the heading says so.
                        "VENTAS POR CATEGOR\xD6" "A (SIN IVA)", "TRAZABILIDAD", "DEPOSITOS A BANCO", "AUDIT LOG"}) {
    EXPECT_NE(sin.find(s), std::string::npos) << s;
    EXPECT_NE(con.find(s), std::string::npos) << s;
  }
  // Rows and the sales detail belong to the detailed form. The names stop right before their
  // accented letter ("Jos", "Ferreter") because that letter is printed as a different byte
  // sequence.
  for (std::string s :
       {"11:05 Limpieza - Detergente", "DETALLE VENTAS", "10:00 EFE Jos", "16:00 TR Ferreter", "13:00 admin"}) {
    EXPECT_EQ(sin.find(s), std::string::npos) << s;
    EXPECT_NE(con.find(s), std::string::npos) << s;
  }
  // A withdrawal in transit to a bank: user, two spaces, arrow, bank, state.
  EXPECT_NE(con.find("12:00 ana  -> Banco Pichincha [Pdte]"), std::string::npos);
}

TEST(ReporteCajaTexto, LineasDeDosColumnas) {
  // 6 characters of label, 37 spaces and 5 of amount fill the 48 columns.
  EXPECT_EQ(formatear_linea_48("Total:", "$5.00"), "Total:" + std::string(37, ' ') + "$5.00\n");
  // 40 + 10 is already past 48 columns: the two texts are joined with no space between them and
  // neither is cut.
  EXPECT_EQ(formatear_linea_48(std::string(40, 'a'), "1234567890"), std::string(40, 'a') + "1234567890\n");
  // Widths count characters: the printer receives one byte per letter.
  EXPECT_EQ(formatear_linea_48("Ñandú:", "$1.00"), "Ñandú:" + std::string(37, ' ') + "$1.00\n");
  EXPECT_EQ(linea_separadora_reporte('='), std::string(48, '=') + "\n");
}

TEST(ReporteCajaTexto, DiferenciaYAvisoDeFormas) {
  struct Caso {
    std::optional<double> diferencia;
    std::string texto;
  };
  // A missing difference prints like a zero one, and a negative one puts the sign before the
  // dollar symbol. The newline added to the search also proves that nothing follows the amount on
  // its line.
  for (const auto& c : {Caso{0.0, "DIFERENCIA: $0.00"}, Caso{std::nullopt, "DIFERENCIA: $0.00"},
                        Caso{-3.5, "DIFERENCIA: -$3.50"}, Caso{2.25, "DIFERENCIA: $2.25"}}) {
    auto r = resumen_completo();
    r.caja.diferencia = c.diferencia;
    EXPECT_NE(como_texto(texto_reporte(r, false)).find(c.texto + "\n"), std::string::npos) << c.texto;
  }
  auto r = resumen_completo();
  // The forms match the sales here: 52.00 + 20.00 + 14.50 + 10.00 = 96.50, with credit counted
  // once although two fields hold it.
  EXPECT_EQ(como_texto(texto_reporte(r, false)).find("(! suma formas"), std::string::npos);
  // Three cents more in the total, with the forms untouched, is enough to bring out the warning
  // with both figures.
  r.total_ventas += 0.03;
  EXPECT_NE(como_texto(texto_reporte(r, false)).find("(! suma formas $96.50 != ventas $96.53)"),
            std::string::npos);
}

TEST(ReporteCajaTexto, TrazabilidadYCerradoPor) {
  auto r = resumen_completo();
  auto t = como_texto(texto_reporte(r, false));
  EXPECT_NE(t.find("Cierre anterior #6: $120.00\n"), std::string::npos);
  EXPECT_NE(t.find("Dif. apertura: -$3.50\n"), std::string::npos);
  EXPECT_NE(t.find("Cerrado por: admin\n"), std::string::npos);
  // Two conditions are tested in one printing: the closer is now the opener, and the opening
  // amount is half a cent from the previous closing of 120.00. Neither line may appear.
  r.usuario_cierre = "ana";
  r.caja.monto_inicial = 120.005;
  t = como_texto(texto_reporte(r, false));
  EXPECT_EQ(t.find("Cerrado por:"), std::string::npos) << "quien cerró es quien abrió";
  EXPECT_EQ(t.find("Dif. apertura"), std::string::npos);
}

TEST(ReporteCajaTexto, SesionVaciaYMotivoLargo) {
  // Everything not set below keeps its default, so the sections have no rows or totals to show.
  ResumenConFilas r;
  r.caja.monto_inicial = 50;
  r.caja.monto_esperado = 50;
  r.caja.estado = "ABIERTA";
  // Longer than the 48 columns. The check at the end expects it whole on a single line, neither
  // wrapped nor cut.
  r.motivo_descuadre = std::string(100, 'x');
  auto t = como_texto(texto_reporte(r, true));
  for (std::string s : {"GASTOS", "RETIROS", "COBROS CXC", "DEVOLUCIONES", "VENTAS POR CATEGOR\xD6" "A", "TRAZABILIDAD",
                        "DEPOSITOS", "DETALLE VENTAS", "AUDIT LOG", "Cajero:", "Obs:"})
    EXPECT_EQ(t.find(s), std::string::npos) << s;
  // A session without a counted amount prints zero: 11 characters of label, 32 spaces and 5 of
  // amount.
  EXPECT_NE(t.find("Monto Real:" + std::string(32, ' ') + "$0.00\n"), std::string::npos);
  EXPECT_NE(t.find("Motivo descuadre:\n  " + std::string(100, 'x') + "\n"), std::string::npos);
}

// The line of `t` from the first `inicio` to its end; empty when absent.
std::string linea_que_empieza(const std::string& t, const std::string& inicio) {
  // Finds the first occurrence anywhere in the text, not just at the start of a line, so `inicio`
  // must be distinctive enough not to turn up earlier.
  auto i = t.find(inicio);
  if (i == std::string::npos) return {};
  // When no newline follows, `find` returns npos and the length is still larger than what remains,
  // so `substr` gives the rest of the text.
  return t.substr(i, t.find('\n', i) - i);
}

TEST(ReporteCajaTexto, IngresoDeCajaSeImprimeComoIngresoYElCuadreSuma) {
  auto t = como_texto(texto_reporte(resumen_completo(), true));
  // The cash-in is listed under its own heading, as money that came in.
  auto ingresos = t.find("INGRESOS DE CAJA\n");
  // Must stop the test here: the position is compared further down, and npos would make that
  // comparison meaningless.
  ASSERT_NE(ingresos, std::string::npos);
  EXPECT_TRUE(linea_que_empieza(t, "13:00 admin").ends_with(" +$10.00")) << linea_que_empieza(t, "13:00 admin");
  EXPECT_GT(t.find("13:00 admin"), ingresos);
  // Searched in the whole ticket, so the cash-in cannot show up as money going out in any section.
  EXPECT_EQ(t.find("-$10.00"), std::string::npos);
  EXPECT_TRUE(linea_que_empieza(t, "Total Ingresos (1):").ends_with(" +$10.00"));
  EXPECT_TRUE(linea_que_empieza(t, "Total Retiros (1):").ends_with(" -$30.00"));
  EXPECT_TRUE(linea_que_empieza(t, "(+) Ingresos de caja:").ends_with(" $10.00"));
  // The cash count adds up to the expected amount it prints.
  auto c = test_impresion::cuadre_impreso(t);
  // Opening amount, cash sales, collections, cash-ins, expenses and withdrawals: each has an
  // amount in this summary, so each has its row.
  EXPECT_EQ(c.filas.size(), 6u);
  // In cents: 160.75. Comparing whole cents keeps binary fractions out of the equality.
  EXPECT_EQ(c.esperado, 16075);
  EXPECT_EQ(c.suma, c.esperado);
  EXPECT_EQ(t.find("Otros ajustes"), std::string::npos);
}

// ------------------------------------------------------------ cash count

TEST(CuadreCaja, FilasSumanElMontoEsperado) {
  struct Caso {
    std::string nombre;
    // Filled by position: opening, cash sales, cash collections, cash-ins, expenses, withdrawals,
    // expected amount and, where given, the net service deposits, which may be negative.
    CuadreCaja cuadre;
    std::vector<std::string> etiquetas;
    double ajuste;  // amount of the "(+/-) Otros ajustes:" row; 0 when there is none
  };
  // The order matters, as the labels are compared as a sequence. Opening, cash sales and expenses
  // are expected even at zero; the other rows appear when they have an amount.
  const std::vector<std::string> todas = {"Monto Inicial:",        "(+) Efectivo ventas:", "(+) Cobros efectivo:",
                                          "(+) Ingresos de caja:", "(-) Gastos:",          "(-) Retiros:"};
  // The adjustment is expected after all other rows, and the amount check below relies on that by
  // reading the last one.
  auto con_ajuste = [](std::vector<std::string> v) {
    v.push_back("(+/-) Otros ajustes:");
    return v;
  };
  // The adjustment is what the known terms leave unexplained. For the voided sale, 100 + 20 = 120
  // against an expected 145.50 leaves 25.50; for the negative remainder, 100 + 20 + 5 - 3 = 122
  // against 117 leaves -5. Service deposits have their own row, so 100 + 28 - 20 = 108 needs no
  // adjustment.
  const Caso casos[] = {
      {"todos los términos", {100, 20, 10, 5, 8, 12, 115}, todas, 0},
      {"sin movimientos", {50, 0, 0, 0, 0, 0, 50}, {"Monto Inicial:", "(+) Efectivo ventas:", "(-) Gastos:"}, 0},
      {"fracciones binarias", {0.1, 0.2, 0, 0.7, 0, 0, 1.0},
       {"Monto Inicial:", "(+) Efectivo ventas:", "(+) Ingresos de caja:", "(-) Gastos:"}, 0},
      {"venta anulada tras el cierre", {100, 20, 0, 0, 0, 0, 145.5},
       con_ajuste({"Monto Inicial:", "(+) Efectivo ventas:", "(-) Gastos:"}), 25.5},
      {"resto negativo", {100, 20, 0, 5, 3, 0, 117},
       con_ajuste({"Monto Inicial:", "(+) Efectivo ventas:", "(+) Ingresos de caja:", "(-) Gastos:"}), -5},
      {"abonos de servicio recibidos", {100, 20, 0, 0, 0, 0, 135, 15},
       {"Monto Inicial:", "(+) Efectivo ventas:", "(-) Gastos:", "(+/-) Abonos servicio técnico:"}, 0},
      {"abonos de servicio aplicados a ventas en efectivo", {100, 28, 0, 0, 0, 0, 108, -20},
       {"Monto Inicial:", "(+) Efectivo ventas:", "(-) Gastos:", "(+/-) Abonos servicio técnico:"}, 0},
  };
  // Rounds instead of truncating, since a product such as 0.29 * 100 falls just below 29 in binary
  // and would lose a cent.
  auto centavos = [](double v) { return std::llround(v * 100); };
  for (const auto& c : casos) {
    auto filas = lineas_cuadre(c.cuadre);
    std::vector<std::string> etiquetas;
    int64_t suma = 0;
    for (const auto& f : filas) {
      etiquetas.push_back(f.etiqueta);
      // Rows marked "(-)" hold positive amounts to subtract. A "(+/-)" label does not start with
      // "(-)", so its amount is added with the sign it carries.
      suma += f.etiqueta.starts_with("(-)") ? -centavos(f.monto) : centavos(f.monto);
    }
    EXPECT_EQ(etiquetas, c.etiquetas) << c.nombre;
    EXPECT_EQ(suma, centavos(c.cuadre.monto_esperado)) << c.nombre;
    if (c.ajuste != 0) { EXPECT_EQ(centavos(filas.back().monto), centavos(c.ajuste)) << c.nombre; }
  }
}

// Every term of the expected-cash rule is a row of the count: each one alone,
// and all of them at once, from the rule's own terms (cuadre_de) against the
// rule's own sum, add up with no "(+/-) Otros ajustes:" row. A term added to
// the rule changes its size, and this list must name it.
TEST(CuadreCaja, CadaTerminoDelEsperadoEsUnaFila) {
  using T = reglas::TerminosEfectivo;
  // Pointers to members let the loop below set one term at a time and name it when a check fails.
  const std::vector<std::pair<const char*, double T::*>> terminos = {
      {"ventas_efectivo", &T::ventas_efectivo},
      {"mixto_efectivo", &T::mixto_efectivo},
      {"inicial", &T::inicial},
      {"cobros_efectivo", &T::cobros_efectivo},
      {"ingresos", &T::ingresos},
      {"gastos", &T::gastos},
      {"retiros", &T::retiros},
      {"abonos_recibidos", &T::abonos_recibidos},
      {"abonos_devueltos", &T::abonos_devueltos},
      {"abonos_aplicados", &T::abonos_aplicados},
      {"abonos_mesa_recibidos", &T::abonos_mesa_recibidos},
      {"abonos_mesa_devueltos", &T::abonos_mesa_devueltos},
      {"abonos_mesa_aplicados", &T::abonos_mesa_aplicados},
      {"anuladas", &T::anuladas},
  };
  // Compares the size with the literal 14, not with the length of the list above. When a term is
  // added, the pair and the number have to change together, or the new term goes untested.
  static_assert(sizeof(T) == 14 * sizeof(double), "a new term of the expected cash is missing from this list");
  auto centavos = [](double v) { return std::llround(v * 100); };
  auto revisar = [&](const T& t, const std::string& nombre) {
    const auto filas = lineas_cuadre(cuadre_de(t, t.esperado()));
    int64_t suma = 0;
    for (const auto& f : filas) {
      // This check is what exposes a forgotten term: the adjustment row would absorb its amount
      // and the sum below would still match.
      EXPECT_NE(f.etiqueta, "(+/-) Otros ajustes:") << nombre;
      suma += f.etiqueta.starts_with("(-)") ? -centavos(f.monto) : centavos(f.monto);
    }
    EXPECT_EQ(suma, centavos(t.esperado())) << nombre;
  };
  T todos;
  // The values run 1.07, 3.38, 5.69 and so on. As no two are equal, dropping one term and counting
  // another twice cannot cancel out.
  double valor = 1.07;
  for (const auto& [nombre, campo] : terminos) {
    T t;
    // For a term the rule subtracts, the expected amount is -12.50. The rows must reach that
    // negative figure too.
    t.*campo = 12.5;
    revisar(t, nombre);
    todos.*campo = valor;
    valor += 2.31;
  }
  revisar(todos, "todos los términos");
  // The closing the issue was found with: 50 + 38.43 + 4.69 + 10 - 20.20 - 12.50 = 70.42.
  T cierre;
  cierre.inicial = 50;
  cierre.ventas_efectivo = 38.43;
  cierre.cobros_efectivo = 4.69;
  cierre.ingresos = 10;
  cierre.retiros = 20.20;
  cierre.gastos = 12.50;
  // Checks the example against the rule first, so a failure after this point concerns the rows and
  // not the figures.
  ASSERT_EQ(centavos(cierre.esperado()), 7042);
  revisar(cierre, "cierre con gasto");
  // The sum alone would not show that the expense has a row of its own, so the row is looked for
  // with its 12.50.
  bool con_gasto = false;
  for (const auto& f : lineas_cuadre(cuadre_de(cierre, cierre.esperado())))
    con_gasto = con_gasto || (f.etiqueta == "(-) Gastos:" && centavos(f.monto) == 1250);
  EXPECT_TRUE(con_gasto);
}

// ------------------------------------------------------------ A4 PDF

std::string texto_de(const ResumenConFilas& r, Carpeta& dir, std::string* info = nullptr) {
  auto b = renderizar_reporte_cierre_caja_pdf(reporte(r));
  // A non-fatal check, because gtest's fatal ones cannot be used in a function that returns a
  // value. The empty text returned next then makes the caller's searches for expected content
  // fail.
  EXPECT_TRUE(b) << (b ? "" : b.error().texto());
  if (!b) return {};
  // The name is fixed, so each call in the same folder replaces the previous PDF. The footer test
  // reads this file again after calling and depends on it being the latest one.
  auto p = dir.ruta() / "reporte.pdf";
  test_impresion::escribir(p, *b);
  // Document data and font list go into one string, which lets the caller search either of them.
  if (info) *info = test_impresion::info_pdf(p) + test_impresion::fuentes_pdf(p);
  return test_impresion::texto_pdf(p);
}

// `patron` is a regular expression: a literal dollar, parenthesis, plus or dot from the report has
// to be escaped by the caller.
bool hay(const std::string& txt, const std::string& patron) { return std::regex_search(txt, std::regex(patron)); }

TEST(ReporteCajaPdf, SesionCompleta) {
  Carpeta dir;
  std::string info;
  auto txt = texto_de(resumen_completo(), dir, &info);
  EXPECT_TRUE(hay(info, "Title:\\s+Reporte Cierre de Caja\\n"));
  EXPECT_TRUE(hay(info, "Page size:\\s+595.27\\d* x 841.8\\d* pts \\(A4\\)"));
  EXPECT_NE(info.find("LiberationSans-Bold"), std::string::npos);
  // Columns are matched with `\\s+` because the number of spaces pdftotext puts between them
  // depends on the layout.
  const std::vector<std::string> patrones = {
      "Panadería Ñandú", "RUC: 1790012344001", "Av\\. Amazonas y Colón", "REPORTE DE CIERRE DE CAJA",
      "Cajero:\\s+ana", "Apertura:\\s+2025-03-01 08:00:00", "Cierre:\\s+2025-03-01 18:30:00",
      "Número de Ventas:\\s+4", "Total Ventas:\\s+\\$96\\.50", "Efectivo:\\s+\\$52\\.00",
      "Transferencia \\(1 ventas\\):\\s+\\$20\\.00", "Fiado \\(1 ventas\\):\\s+\\$14\\.50", "Tarjeta:\\s+\\$10\\.00",
      "11:05\\s+Limpieza — Detergente y cloro\\s+-\\$4\\.25", "15:40\\s+Otros\\s+-\\$8\\.50",
      "Total Gastos:\\s+-\\$12\\.75", "ana → Banco Pichincha", "Total Retiros:\\s+-\\$30\\.00",
      "José Pérez\\s+EFECTIVO\\s+\\+\\$25\\.00", "Subtotal Efectivo:\\s+\\$25\\.00", "Subtotal Banco:\\s+\\$15\\.00",
      "Num\\. NC:\\s+1", "Total NC:\\s+-\\$3\\.50", "Panadería:\\s+\\$60\\.00", "Monto Inicial:\\s+\\$116\\.50",
      "\\(\\+\\) Efectivo ventas:\\s+\\$52\\.00", "\\(\\+\\) Cobros efectivo:\\s+\\$25\\.00", "\\(-\\) Gastos:\\s+\\$12\\.75",
      "\\(-\\) Retiros:\\s+\\$30\\.00", "Monto Esperado:\\s+\\$160\\.75", "Monto Real:\\s+\\$155\\.25",
      "DIFERENCIA: -\\$5\\.50", "Cierre anterior #6:\\s+\\$120\\.00 \\(dif\\. apertura -\\$3\\.50\\)",
      "Motivo descuadre:\\s+Faltan monedas", "Cerrado por:\\s+admin", "DEP-5521", "En tránsito",
      "MIXTO: EFECTIVO:\\$20\\.00 \\+", "Consumidor Final", "\\(\\$25\\.00\\) ANUL", "2025-03-01 08:00\\s+APERTURA",
      "Observación: Cierre con faltante de monedas", "ZARQUENTOVILA PUNTO DE VENTA"};
  for (const auto& p : patrones) EXPECT_TRUE(hay(txt, p)) << "falta: " << p << "\n" << txt;
  // The cash-in is income, in a section of its own, and the cash count adds up.
  for (std::string p : {"INGRESOS DE CAJA", "13:00\\s+admin\\s+Cambio de monedas\\s+\\+\\$10\\.00",
                        "Total Ingresos:\\s+\\+\\$10\\.00", "\\(\\+\\) Ingresos de caja:\\s+\\$10\\.00"})
    EXPECT_TRUE(hay(txt, p)) << "falta: " << p << "\n" << txt;
  // The cash-in must not appear as an outgoing amount in any part of the PDF.
  EXPECT_FALSE(hay(txt, "-\\$10\\.00"));
  auto c = test_impresion::cuadre_impreso(txt);
  EXPECT_EQ(c.filas.size(), 6u);
  EXPECT_EQ(c.esperado, 16075);
  EXPECT_EQ(c.suma, c.esperado);
}

// Event names stay whole in the audit log, and the footer never stands
// alone on a last page: however many sales fill the report, the last page
// holds more than the footer.
TEST(ReporteCajaPdf, SinCortesEnEventosNiPieSolitario) {
  Carpeta dir;
  auto r = resumen_completo();
  r.eventos.push_back({"2025-03-01 18:30:00", "DESCUADRE_GRAVE", "administrador", "Faltan monedas de la caja chica"});
  r.eventos.push_back({"2025-03-01 18:45:00", "DEPOSITO", "administrador", std::nullopt});
  auto txt = texto_de(r, dir);
  EXPECT_TRUE(hay(txt, "2025-03-01 18:30\\s+DESCUADRE_GRAVE\\s+administrador\\s+Faltan monedas")) << txt;
  // Around 106 sales the report grows by a page: the range crosses the point
  // where the footer's gap no longer fits under the last lines, and then the
  // point where the footer itself no longer fits.
  std::set<std::size_t> cuantas_hojas;
  int pie_solo = 0;
  // The base summary already has five sales, so these 16 reports list from 103 to 118.
  for (int n = 98; n < 114; ++n) {
    auto larga = resumen_completo();
    for (int i = 0; i < n; ++i)
      larga.ventas_lista.push_back({"001-001-" + std::to_string(200000 + i), "2025-03-01 14:00:00", std::nullopt,
                                    "EFECTIVO", 1.0, std::nullopt, "NOTA_VENTA", 0, std::nullopt});
    auto paginas = texto_de(larga, dir);
    // pdftotext ends each page with a form feed.
    std::vector<std::string> hojas;
    // Cuts at each form feed and drops whatever follows the last one, so no empty page is added at
    // the end.
    for (std::size_t i = 0, j; (j = paginas.find('\f', i)) != std::string::npos; i = j + 1)
      hojas.push_back(paginas.substr(i, j - i));
    ASSERT_GE(hojas.size(), 2u) << n;
    cuantas_hojas.insert(hojas.size());
    std::string ultima = std::regex_replace(hojas.back(), std::regex("^\\s+|\\s+$"), "");
    EXPECT_TRUE(ultima.ends_with("ZARQUENTOVILA PUNTO DE VENTA")) << n << " ventas";
    // With other content above the footer there is nothing more to check for this size.
    if (ultima != "ZARQUENTOVILA PUNTO DE VENTA") continue;
    // Alone only when it does not fit under the last line of the page before
    // (bottom margin 20 mm; the footer's line is about 10.3 points high).
    ++pie_solo;
    auto cajas = test_impresion::salida_de({"pdftotext", "-bbox", (dir.ruta() / "reporte.pdf").string(), "-"});
    // The last "<page" opens the footer's page. Searching backwards from just before it finds the
    // page that precedes it.
    auto anterior = cajas.rfind("<page", cajas.rfind("<page") - 1);
    // Will hold the lowest edge of any word on that page. Coordinates grow downwards, so the
    // largest yMax is the bottom of the text.
    double fondo = 0;
    std::regex palabra("yMax=\"([0-9.]+)\"");
    std::string hoja = cajas.substr(anterior, cajas.rfind("<page") - anterior);
    for (std::sregex_iterator it(hoja.begin(), hoja.end(), palabra), fin; it != fin; ++it)
      fondo = std::max(fondo, std::stod((*it)[1]));
    // Page height minus the 20 mm margin (56.69 points) gives a limit of 785.20. Text ending at
    // 780 leaves 5.20, too little for the footer; text ending at 770 leaves 15.20, where the
    // footer would have fitted and the check fails.
    EXPECT_LT(841.89 - 56.69 - fondo, 10.5) << n << " ventas: el pie cabía en la hoja anterior";
  }
  // Two different page counts prove the range really crosses a page break. If the layout changes
  // and this fails, the range of `n` has to move.
  EXPECT_EQ(cuantas_hojas.size(), 2u);
  // Without at least one such case the measurement above would not have run at all.
  EXPECT_GT(pie_solo, 0) << "los casos incluyen un pie que ya no cabe";
}

TEST(ReporteCajaPdf, SesionSinMovimientos) {
  Carpeta dir;
  ResumenConFilas r;
  r.caja.monto_inicial = 40;
  r.caja.monto_esperado = 40;
  r.caja.estado = "ABIERTA";
  r.caja.fecha_apertura = "2025-03-02 08:00:00";
  // An empty observation counts as none: its label is among the texts that must be missing.
  r.caja.observacion = "";
  auto txt = texto_de(r, dir);
  // "MI NEGOCIO" is what the heading shows when the summary has no business name. Cash keeps its
  // line at zero, while the other payment forms drop theirs.
  for (std::string s : {"MI NEGOCIO", "Apertura:", "VENTAS", "Total Ventas:", "$0.00", "FORMAS DE PAGO", "Efectivo:",
                        "CUADRE DE CAJA", "Monto Real:", "DIFERENCIA: $0.00", "ZARQUENTOVILA PUNTO DE VENTA"})
    EXPECT_NE(txt.find(s), std::string::npos) << s;
  for (std::string s : {"RUC:", "Cierre:", "Transferencia", "Fiado", "Tarjeta", "GASTOS", "RETIROS", "COBROS",
                        "DEVOLUCIONES", "CATEGORÍA", "TRAZABILIDAD", "DEPOSITOS", "DETALLE", "AUDIT", "(+) Cobros",
                        "(-) Retiros", "Observación"})
    EXPECT_EQ(txt.find(s), std::string::npos) << s;
}

// A blind counter's closing report, printed or in PDF, leaves out every
// section whose figures add up to the expected cash (the payment forms, the
// expenses, the withdrawals, the cash-ins and the collections) as it leaves
// out the count's check; the administrator's report prints them all. Before,
// the blind report still printed the cash sales and the cash movements.
TEST(ReporteCajaPdf, ACiegasSinLasSeccionesDelEsperado) {
  Carpeta dir;
  const std::vector<std::string> secciones = {"FORMAS DE PAGO", "GASTOS",      "RETIROS",       "INGRESOS DE CAJA",
                                              "COBROS",         "CUADRE DE CAJA", "Monto Esperado", "DIFERENCIA"};
  struct Formato {
    const char* nombre;
    // One signature for both outputs, so the same checks run on the printer text and on the text
    // read back from the PDF.
    std::function<std::string(const ReporteCierreCaja&)> hacer;
  };
  const std::vector<Formato> formatos = {
      {"ticket", [](const ReporteCierreCaja& rep) { return como_texto(generar_reporte_caja_texto(rep, true)); }},
      {"PDF",
       [&](const ReporteCierreCaja& rep) {
         auto b = renderizar_reporte_cierre_caja_pdf(rep);
         EXPECT_TRUE(b) << (b ? std::string() : b.error().texto());
         if (!b) return std::string();
         auto p = dir.ruta() / "ciego.pdf";
         test_impresion::escribir(p, *b);
         return test_impresion::texto_pdf(p);
       }},
  };
  for (const auto& f : formatos) {
    // The administrator's pass also guards the list of headings: a misspelt one would be absent
    // from the blind report and pass there, but fails here.
    for (const bool ciego : {true, false}) {
      SCOPED_TRACE(std::string(f.nombre) + (ciego ? " a ciegas" : " del administrador"));
      auto rep = reporte(resumen_completo());
      if (ciego) {
        // The blind case takes two steps: the summary goes through `ocultar_esperado`, and the
        // report itself is flagged for the generators.
        ocultar_esperado(rep.resumen);
        rep.a_ciegas = true;
      }
      const std::string txt = f.hacer(rep);
      // The counted amount and the sales section have to remain in both reports; being blind hides
      // the expected side, not what was counted.
      EXPECT_NE(txt.find("Monto Real"), std::string::npos) << txt;
      EXPECT_NE(txt.find("VENTAS"), std::string::npos) << txt;
      // One comparison covers both directions: absent must equal `ciego`, so the heading is
      // required in the administrator's report and forbidden in the blind one.
      for (const auto& s : secciones) EXPECT_EQ(txt.find(s) == std::string::npos, ciego) << s << "\n" << txt;
    }
  }
}

TEST(ReporteCajaPdf, ReglasDeSecciones) {
  Carpeta dir;
  auto r = resumen_completo();
  r.total_gastos = 0;       // listed expenses under a zero total: no section
  r.total_retiros = 0;      // items but zero total: section with -$0.00, no (-) Retiros
  r.total_tarjeta = 0;
  // Rounds to zero cents but keeps its sign, so the PDF is expected to show -$0.00.
  r.caja.diferencia = -0.001;
  r.caja.monto_real.reset();
  r.usuario_cierre = "ana";  // the opener: no "Cerrado por"
  r.monto_cierre_anterior.reset();
  // A missing bank and an empty reference are both printed as "-", with the amount between them.
  r.depositos = {{5, std::nullopt, "", "SIN_DEPOSITO", "2025-03-01 12:00:00"}};
  auto txt = texto_de(r, dir);
  EXPECT_FALSE(hay(txt, "GASTOS"));
  EXPECT_TRUE(hay(txt, "Total Retiros:\\s+-\\$0\\.00"));
  EXPECT_FALSE(hay(txt, "\\(-\\) Retiros"));
  // The search is case-sensitive: the mixed sale's breakdown still contains "TARJETA:" and does
  // not match.
  EXPECT_FALSE(hay(txt, "Tarjeta:"));
  EXPECT_TRUE(hay(txt, "DIFERENCIA: -\\$0\\.00"));
  EXPECT_TRUE(hay(txt, "Monto Real:\\s+\\$0\\.00"));
  EXPECT_FALSE(hay(txt, "Cerrado por"));
  EXPECT_TRUE(hay(txt, "Cierre anterior #6:\\s+-\\n"));
  EXPECT_TRUE(hay(txt, "\\n\\s*-\\s+\\$5\\.00\\s+-\\s*\\n")) << txt;
}

TEST(ReporteCajaPdf, MuchasVentasSiguenEnOtrasPaginas) {
  Carpeta dir;
  auto r = resumen_completo();
  // The last sale added is number 100149 for 1.00 + 149 = 150.00. Finding both at the end shows
  // that the list reached its final row across the page breaks.
  for (int i = 0; i < 150; ++i)
    r.ventas_lista.push_back({"001-001-" + std::to_string(100000 + i), "2025-03-01 14:00:00", std::nullopt, "EFECTIVO",
                              1.0 + i, std::nullopt, "NOTA_VENTA", 0, std::nullopt});
  std::string info;
  auto txt = texto_de(r, dir, &info);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)")));
  EXPECT_GE(std::stoi(m[1]), 3);
  EXPECT_NE(txt.find("001-001-100149"), std::string::npos);
  EXPECT_NE(txt.find("$150.00"), std::string::npos);
}

TEST(ReporteCajaPdf, SinFuentes) {
  Carpeta vacia;
  // An empty folder is given as the font directory, so loading must fail. The failure has to come
  // back as an error value with its prefix, with no PDF made.
  auto b = renderizar_reporte_cierre_caja_pdf(reporte_de_resumen(resumen_completo()), vacia.ruta());
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().starts_with("Error cargando fuentes: ")) << b.error();
}

}  // namespace
}  // namespace pos::impresion

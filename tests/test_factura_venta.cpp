// The invoice of a sale as pure logic: buyer codes, payment entries, VAT
// groups and totals, the date form, and the composed document against the
// published schema.
#include <gtest/gtest.h>

#include <fstream>

#include "sri/factura_venta.hpp"
#include "support/fixture.hpp"
#include "support/proceso.hpp"

namespace pos {
namespace {

// Exercises the step from sale data to invoice without a database: each test starts from this
// header, adds lines, payments or a discount, and passes it to componer_factura_sri, which returns
// the invoice or an error. Smaller functions for buyer code, payment entry, RIMPE legend and date
// are also tested alone with tables. The last test turns composed invoices into XML and has
// xmllint validate them against the schema. The header has no lines and no payment parts, so a
// test that sets neither gets an empty invoice.
DatosFacturaVenta datos_base() {
  DatosFacturaVenta d;
  d.forma_pago = "EFECTIVO";
  d.comprador = {"CEDULA", "0102030405", "Pérez & Hijos", "Calle 8", "ana@correo.ec"};
  d.nombre_negocio = "Comercial Ñandú";
  d.direccion_negocio = "Av. Amazonas";
  d.ambiente = "1";
  d.ruc = "1790012344001";
  d.clave_acceso = std::string(49, '1');
  d.establecimiento = "001";
  d.punto_emision = "002";
  d.secuencial = "000156789";
  d.fecha_emision = "16/12/2026";
  return d;
}

TEST(FacturaVenta, TipoDeIdentificacionDelComprador) {
  struct Caso {
    std::optional<std::string> identificacion;
    std::string tipo, esperado;
  };
  // The final consumer's number gives 07 whatever the type says, as in the row with RUC. Types are
  // matched exactly: "cedula" in lower case and "RUC " with a blank also end in 07.
  const Caso casos[] = {
      {std::nullopt, "CEDULA", "07"},   {"9999999999999", "RUC", "07"}, {"0102030405", "CEDULA", "05"},
      {"0102030405", "cedula", "07"},   {"1790012344001", "RUC", "04"}, {"1790012344001", "RUC ", "07"},
      {"AB123", "PASAPORTE", "06"},     {"", "CEDULA", "05"},           {"x", "", "07"},
  };
  for (const auto& c : casos) {
    // The id is resolved first, as in composing: only a missing one becomes 9999999999999. An
    // empty string is kept, which is why "" with CEDULA yields 05.
    std::string id = identificacion_o_consumidor_final(c.identificacion);
    EXPECT_EQ(tipo_identificacion_sri(id, c.tipo), c.esperado) << id << " " << c.tipo;
  }
  EXPECT_EQ(identificacion_o_consumidor_final(std::nullopt), "9999999999999");
  EXPECT_EQ(identificacion_o_consumidor_final(std::string()), "");
}

TEST(FacturaVenta, EntradasDePago) {
  struct Caso {
    std::string forma;
    double monto;
    std::optional<std::string> credito;
    std::string codigo;
    double total;
  };
  // Credit is recognised in any letter case and takes the given code, or 20 if that is missing or
  // empty. "CREDITO " with a blank is not recognised and gets 01. Amounts round to cents with
  // halves away from zero, so -0.125 gives -0.13. 1.005 and 2.675 are stored slightly below the
  // half, yet must round up to 1.01 and 2.68.
  const Caso casos[] = {
      {"credito", 5, std::nullopt, "20", 5},    {"CREDITO", 5, "19", "19", 5},       {"Credito", 5, "", "", 5},
      {"CREDITO ", 5, "19", "01", 5},           {"EFECTIVO", 10.004, std::nullopt, "01", 10.0},
      {"TRANSFERENCIA", 0.125, std::nullopt, "20", 0.13}, {"EFECTIVO", 2.675, std::nullopt, "01", 2.68},
      {"EFECTIVO", 1.005, std::nullopt, "01", 1.01}, {"EFECTIVO", -0.125, std::nullopt, "01", -0.13},
      {"mixto", 3, "19", "20", 3},  // the table's code for MIXTO, not the credit code
  };
  for (const auto& c : casos) {
    auto p = pago_sri_de_fila({c.forma, c.monto}, c.credito);
    EXPECT_EQ(p.formaPago, c.codigo) << c.forma;
    EXPECT_DOUBLE_EQ(p.total, c.total) << c.forma << " " << c.monto;
  }
}

TEST(FacturaVenta, SinPartesDePagoUnaEntradaPorElTotal) {
  struct Caso {
    std::string forma;
    std::optional<std::string> credito;
    std::string codigo;
  };
  // The credit code applies to credit only: with "19" set, EFECTIVO still gives 01.
  for (const auto& c : {Caso{"MIXTO", std::nullopt, "20"}, Caso{"credito", "19", "19"}, Caso{"EFECTIVO", "19", "01"},
                        Caso{"TARJETA_CREDITO", std::nullopt, "19"}}) {
    auto d = datos_base();
    d.forma_pago = c.forma;
    d.forma_pago_credito = c.credito;
    // 2 × 10 less the line discount of 1 is 19, and 15 % of that is 2.85, so the single payment
    // entry must be 21.85, tax included.
    d.lineas = {{"A", "Pan", 2, 10, 1, 15}};
    auto f = componer_factura_sri(d);
    ASSERT_TRUE(f) << f.error();
    ASSERT_EQ(f->pagos.size(), 1u);
    EXPECT_EQ(f->pagos[0].formaPago, c.codigo) << c.forma;
    EXPECT_DOUBLE_EQ(f->pagos[0].total, 21.85);
  }
  auto d = datos_base();
  // With parts present, each becomes its own entry in the same order, and the sale's own
  // forma_pago is not used. The second has no credit code and so gets 20.
  d.pagos = {{"EFECTIVO", 10.004}, {"credito", 5}};
  d.lineas = {{"A", "Pan", 1, 15, 0, 0}};
  auto f = componer_factura_sri(d);
  ASSERT_EQ(f->pagos.size(), 2u);
  EXPECT_EQ(f->pagos[0].formaPago, "01");
  EXPECT_DOUBLE_EQ(f->pagos[0].total, 10.0);
  EXPECT_EQ(f->pagos[1].formaPago, "20");
}

TEST(FacturaVenta, GruposDeIvaYTotales) {
  struct Caso {
    std::string nombre;
    std::vector<LineaComprobanteSri> lineas;
    double descuento;
    std::vector<ImpuestoSri> grupos;
    double sin_impuestos, total;
  };
  // Expected groups are in output order, one per rate. With two rates the bases 10 and 20 make 30
  // before tax, and the 3 of tax on the second makes 33. A discount of 5 on a line of 10 lowers
  // the taxable base itself, not just the total.
  const Caso casos[] = {
      {"una linea al 15 %", {{"A", "Pan", 2, 10, 1, 15}}, 0, {{"2", "4", 19, 2.85}}, 19, 21.85},
      {"0 % y 15 %",
       {{"A", "Leche", 1, 10, 0, 0}, {"B", "Pan", 1, 20, 0, 15}},
       0,
       {{"2", "0", 10, 0}, {"2", "4", 20, 3}},
       30,
       33},
      // Each line at its own rate: 5 % is code "5", not 15 %.
      {"5 %", {{"M", "Medicina", 1, 10, 0, 5}}, 0, {{"2", "5", 10, 0.5}}, 10, 10.5},
      // The sale's discount comes off what the customer pays.
      {"descuento de la venta", {{"L", "Leche", 1, 10, 0, 0}}, 5, {{"2", "0", 5, 0}}, 5, 5},
      {"sin lineas", {}, 0, {}, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto d = datos_base();
    d.lineas = c.lineas;
    d.descuento = c.descuento;
    auto f = componer_factura_sri(d);
    ASSERT_TRUE(f) << f.error();
    // Must stop on a mismatch, since the loop indexes both lists with the same counter.
    ASSERT_EQ(f->totalConImpuestos.size(), c.grupos.size());
    for (size_t i = 0; i < c.grupos.size(); ++i) {
      EXPECT_EQ(f->totalConImpuestos[i].codigoPorcentaje, c.grupos[i].codigoPorcentaje);
      EXPECT_DOUBLE_EQ(f->totalConImpuestos[i].baseImponible, c.grupos[i].baseImponible);
      EXPECT_DOUBLE_EQ(f->totalConImpuestos[i].valor, c.grupos[i].valor);
    }
    EXPECT_DOUBLE_EQ(f->totalSinImpuestos, c.sin_impuestos);
    EXPECT_DOUBLE_EQ(f->importeTotal, c.total);
    // Detail lines are not merged, even though their taxes are grouped.
    EXPECT_EQ(f->detalles.size(), c.lineas.size());
  }
  auto d = datos_base();
  // A rate without a code makes the composition fail and name the product, instead of falling back
  // to another rate.
  d.lineas = {{"X", "Raro", 1, 10, 0, 7}};
  auto f = componer_factura_sri(d);
  ASSERT_FALSE(f);
  EXPECT_EQ(f.error(), "Tarifa de IVA de 7% sin código del SRI (producto Raro)");
}

TEST(FacturaVenta, CompradorYDatosDelNegocio) {
  auto d = datos_base();
  d.lineas = {{"A", "Pan", 1, 1, 0, 0}};
  d.regimen = "RIMPE_POPULAR";
  auto f = *componer_factura_sri(d);
  EXPECT_EQ(f.infoTributaria.contribuyenteRimpe, "CONTRIBUYENTE NEGOCIO POPULAR - RÉGIMEN RIMPE");
  EXPECT_EQ(f.infoTributaria.secuencial, "000156789");
  // The data has a single business name, and it fills both the legal and the commercial name.
  EXPECT_EQ(f.infoTributaria.razonSocial, "Comercial Ñandú");
  EXPECT_EQ(f.infoTributaria.nombreComercial, "Comercial Ñandú");
  EXPECT_EQ(f.dirEstablecimiento, "Av. Amazonas");
  EXPECT_EQ(f.obligadoContabilidad, "NO");
  EXPECT_EQ(f.tipoIdentificacionComprador, "05");
  // One entry each for email and address, in that order.
  ASSERT_EQ(f.infoAdicional.size(), 2u);
  EXPECT_EQ(f.infoAdicional[0].nombre, "email");
  EXPECT_EQ(f.infoAdicional[1].nombre, "direccion");

  EXPECT_EQ(leyenda_rimpe("RIMPE_EMPRENDEDOR"), "CONTRIBUYENTE RÉGIMEN RIMPE");
  // The regime is matched in exact case; anything not recognised gives no legend.
  EXPECT_EQ(leyenda_rimpe("rimpe_popular"), std::nullopt);
  // An empty email and an absent address are treated alike: neither produces an additional entry.
  d.comprador.email = "";
  d.comprador.direccion = std::nullopt;
  f = *componer_factura_sri(d);
  EXPECT_TRUE(f.infoAdicional.empty());
  EXPECT_EQ(f.direccionComprador, std::nullopt);
}

TEST(FacturaVenta, FechaDeEmision) {
  struct Caso {
    std::string entrada;
    std::optional<std::string> salida;
  };
  // Everything after the first blank is dropped and the rest must split at dashes into exactly
  // three parts, which are put in reverse order. Parts are neither padded nor checked as numbers:
  // "2024-3-5" gives 5/3/2024 and "a-b-c d" gives c/b/a. A date already in the target form has no
  // dashes and is refused.
  const Caso casos[] = {
      {"2024-03-15 10:22:33", "15/03/2024"}, {"2024-03-15", "15/03/2024"}, {"2024-3-5", "5/3/2024"},
      {"16/12/2026 10:00:00", std::nullopt}, {"2024-03", std::nullopt},     {"a-b-c d", "c/b/a"},
      {"2024-03-15-01", std::nullopt},
  };
  for (const auto& c : casos) {
    auto r = fecha_iso_a_sri(c.entrada);
    if (c.salida)
      EXPECT_EQ(r.value_or("<error>"), *c.salida) << c.entrada;
    else
      EXPECT_EQ(r ? std::string("<ok>") : r.error().texto(), "Formato de fecha inválido: " + c.entrada);
  }
}

TEST(FacturaVenta, ComposicionesSiguenElEsquema) {
  test::TempDir dir;
  // --nonet keeps xmllint from fetching anything over the network, so the schema must be complete
  // on disk.
  std::vector<std::string> args = {"xmllint", "--noout", "--nonet", "--schema",
                                   std::string(POS_SOURCE_DIR) + "/tests/xsd/factura_V2.1.0.xsd"};
  auto agregar = [&](const std::string& nombre, DatosFacturaVenta d) {
    auto f = componer_factura_sri(d);
    // A failed assertion leaves only this lambda; the test goes on without that file.
    ASSERT_TRUE(f) << f.error();
    auto ruta = dir.path() / (nombre + ".xml");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before xmllint reads it.
    std::ofstream(ruta) << generar_xml_factura(*f);
    args.push_back(ruta.string());
  };
  auto d = datos_base();
  // The & and the angle brackets give a document that cannot be parsed unless they are escaped.
  // The four lines each use a different rate.
  d.lineas = {{"A&B", "Pan <integral>", 2, 10, 1, 15}, {"L", "Leche", 3, 1.1, 0, 0}, {"M", "Medicina", 1, 3.33, 0, 5},
              {"R", "Ropa", 1, 7.77, 0, 12}};
  d.descuento = 1.23;
  // These add up to 18, less than the lines come to; the schema checks the form of the document
  // and not its sums.
  d.pagos = {{"EFECTIVO", 10}, {"credito", 5}, {"TARJETA_CREDITO", 3}};
  agregar("varias_tarifas", d);
  d = datos_base();
  // No identification and no contact data: the document must be valid without the optional parts.
  d.comprador = {"CEDULA", std::nullopt, "CONSUMIDOR FINAL", std::nullopt, std::nullopt};
  d.lineas = {{"SIN-COD", "Producto sin registro", 1, 2.5, 0, 15}};
  d.forma_pago = "MIXTO";
  agregar("consumidor_final", d);
  // Continues from the previous data, so the line and the MIXTO payment stay and only regime and
  // buyer change.
  d.regimen = "RIMPE_EMPRENDEDOR";
  d.comprador = {"PASAPORTE", "AB12345", "John O'Neil", "Quito", "j@x.ec"};
  agregar("rimpe_pasaporte", d);
  // One run covers all the files; a single invalid one makes the exit code non-zero, and the
  // output names it.
  auto r = test::ejecutar(args);
  EXPECT_EQ(r.codigo, 0) << r.salida;
}

}  // namespace
}  // namespace pos

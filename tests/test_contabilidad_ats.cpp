// The monthly transactions report (ATS): the date rules of the accounting
// documents, the XML writer, and the command on a month of purchases, sales
// and voided documents whose figures were worked out by hand.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "contabilidad/ats.hpp"
#include "contabilidad/ats_reglas.hpp"
#include "contabilidad/ats_xml.hpp"
#include "contabilidad/fecha_contable.hpp"
#include "reglas/ciclo_documento.hpp"
#include "sri/factura_venta.hpp"
#include "support/fixture.hpp"
#include "support/planes_consulta.hpp"
#include "support/proceso.hpp"

namespace pos {
namespace {

using test::PosTest;

// ---------------------------------------------------------------- helpers

// xmllint against the published ATS schema; its output when it refuses.
void validar_ats(const std::string& xml) {
  test::TempDir dir;
  const auto ruta = (dir.path() / "ats.xml").string();
  // The stream is a temporary that closes at the end of this statement, so the text is complete on
  // disk before xmllint opens it. Binary mode keeps the line ends as the writer made them.
  std::ofstream(ruta, std::ios::binary) << xml;
  // The schema is read from the source tree and --nonet keeps xmllint off the network, so the
  // result does not depend on a connection. The program has to be installed where the tests run.
  auto r = test::ejecutar(
      {"xmllint", "--noout", "--nonet", "--schema", std::string(POS_SOURCE_DIR) + "/tests/xsd/ats.xsd", ruta});
  EXPECT_EQ(r.codigo, 0) << r.salida << "\n" << xml;
}

// Returned by value because nodes are only handles into the document: the caller must hold the
// document for as long as it uses a node or a text taken from it.
pugi::xml_document leer(const std::string& xml) {
  pugi::xml_document d;
  auto r = d.load_string(xml.c_str());
  // An EXPECT and not an ASSERT, since a fatal assertion can only be used in a function that
  // returns void. After a parse error the caller goes on with whatever was parsed.
  EXPECT_TRUE(r) << r.description() << "\n" << xml;
  return d;
}

// The children of `nodo` as "tag=value" lines, in order, one level deep.
std::vector<std::string> hijos(pugi::xml_node nodo) {
  std::vector<std::string> out;
  // child_value gives the element's own text, so a child that holds further elements appears as
  // its tag and nothing else: "pagoExterior=", "air=" and "formasDePago=" in the expected lists
  // mean that the block is there, not that it is empty.
  for (auto h : nodo.children()) out.push_back(std::string(h.name()) + "=" + h.child_value());
  return out;
}

// ---------------------------------------------------------------- dates

TEST(FechaDocumento, ConvierteAnioMesDiaADiaMesAnio) {
  struct Caso {
    std::string entrada;
    std::string esperado;
  };
  // The pieces are swapped, not reformatted: "24-3-5" gives "5/3/24", without padding or a
  // century. What follows the first blank is dropped, which is how the time disappears.
  const std::vector<Caso> casos = {
      {"2024-03-05", "05/03/2024"},
      {"2024-03-05 10:11:12", "05/03/2024"},
      {"24-3-5", "5/3/24"},
      {"2024-02-30", "30/02/2024"},  // no calendar check
      {"2024-03-05\t", "05/03/2024"},  // trimmed
  };
  for (const auto& c : casos) {
    auto r = convertir_fecha_ddmmaaaa(c.entrada);
    ASSERT_TRUE(r) << c.entrada << ": " << r.error();
    EXPECT_EQ(*r, c.esperado) << c.entrada;
  }
}

TEST(FechaDocumento, LoQueNoSonTresPiezasFallaRepitiendoLaEntrada) {
  // One piece, two pieces, none, a leading blank, and four pieces before the time. A leading blank
  // is refused although a trailing tab is accepted, and the error repeats the input untouched,
  // blank included.
  for (std::string entrada : {"05/03/2024", "2024-03", "", " 2024-03-05", "2024-03-05-01 10:00"}) {
    auto r = convertir_fecha_ddmmaaaa(entrada);
    ASSERT_FALSE(r) << entrada;
    EXPECT_EQ(r.error(), "Fecha inválida: " + entrada);
  }
}

TEST(FechaAts, DiaMesAnioSoloConAnioDeCuatroCifras) {
  // Unlike the conversion above, this one has no failure: text that does not begin with a
  // four-digit year and its dashes comes back as it went in. A date that is already day/month/year
  // therefore passes through unchanged.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"2025-03-07 10:15:00", "07/03/2025"},
      {"2025-03-07", "07/03/2025"},
      {"25-03-07 10:15:00", "25-03-07 10:15:00"},  // unchanged, time included
      {"07/03/2025", "07/03/2025"},
      {"", ""},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(formatear_fecha_ats(entrada), esperado) << entrada;
}

// ---------------------------------------------------------------- codes

TEST(CodigosAts, TipoDeComprobanteSinIgnorarMayusculas) {
  // The names are compared exactly. "nota_venta" in lower case is not recognised and gets 01, the
  // same code as an invoice, so an unknown type does not raise an error here.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"RETENCION", "07"},     {"NOTA_VENTA", "12"},         {"NOTA_DEBITO", "05"}, {"NOTA_CREDITO", "04"},
      {"GUIA_REMISION", "06"}, {"LIQUIDACION_COMPRA", "03"}, {"FACTURA", "01"},     {"nota_venta", "01"},
  };
  for (const auto& [tipo, codigo] : casos) EXPECT_EQ(codigo_tipo_comprobante_ats(tipo), codigo) << tipo;
}

// ---------------------------------------------------------------- writer

AtsInforme cabecera() {
  // The base for the writer's tests: it has no rows of any kind and leaves totalVentas at its
  // default, which prints as 0.00. Each test adds only what it is about.
  AtsInforme r;
  r.razonSocial = "Comercial Andes";
  r.IdInformante = "1790012344001";
  r.Anio = "2024";
  r.Mes = "03";
  r.numEstabRuc = "001";
  r.codigoOperativo = "IVA";
  return r;
}

TEST(XmlAts, InformeVacioEsLaCabeceraSola) {
  // The whole text is compared, so it also shows that an empty list writes no block at all, not
  // even an empty pair of tags, and that the text ends with a line break.
  EXPECT_EQ(generar_xml_ats(cabecera()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<iva>\n"
            "  <TipoIDInformante>R</TipoIDInformante>\n"
            "  <IdInformante>1790012344001</IdInformante>\n"
            "  <razonSocial>Comercial Andes</razonSocial>\n"
            "  <Anio>2024</Anio>\n"
            "  <Mes>03</Mes>\n"
            "  <numEstabRuc>001</numEstabRuc>\n"
            "  <totalVentas>0.00</totalVentas>\n"
            "  <codigoOperativo>IVA</codigoOperativo>\n"
            "</iva>\n");
}

AtsCompra compra_minima() {
  // A purchase with its texts filled and its amounts at zero. autorizacion, the income-tax lines
  // and the voucher's fields are left unset, so the optional elements are absent until a test sets
  // them. The dates are already day/month/year, the form in which the writer prints them.
  AtsCompra c;
  c.codSustento = "01";
  c.tpIdProv = "01";
  c.idProv = "1791234567001";
  c.tipoComprobante = "01";
  c.parteRel = "NO";
  c.fechaRegistro = "05/03/2024";
  c.establecimiento = "001";
  c.puntoEmision = "002";
  c.secuencial = "123";
  c.fechaEmision = "04/03/2024";
  c.pagoLocExt = "01";
  c.formaPago = "01";
  return c;
}

AtsVenta venta_minima() {
  // A sale row with its amounts at zero and denoCli unset. The customer type is filled because the
  // writer prints what it is given; whether it belongs with a cédula is a matter for revisar_ats,
  // not for the writer.
  AtsVenta v;
  v.tpIdCliente = "05";
  v.idCliente = "1712345678";
  v.parteRelVtas = "NO";
  v.tipoCliente = "01";
  v.tipoComprobante = "01";
  v.tipoEmision = "E";
  v.numeroComprobantes = 12;
  v.formasPago = {"01"};
  return v;
}

TEST(XmlAts, CadaBloqueConSuSangriaYSuOrden) {
  AtsInforme r = cabecera();
  AtsCompra c = compra_minima();
  c.autorizacion = std::string(49, '1');
  // The second value of the first line, 2.625, has three decimals on purpose: it must be printed
  // as 2.63. The order of the members is code, base, rate and amount withheld.
  c.air = {{"312", 150, 1.75, 2.625}, {"3440", 100, 2.75, 2.75}};
  r.compras = {c};
  r.ventas = {venta_minima()};
  r.ventasEstablecimiento = {{"001", 987.5, 0}};
  // Type, establishment, point, first number, last number and authorisation. A single voided
  // document has the same first and last number.
  r.anulados = {{"01", "001", "002", "98", "98", std::string(49, '2')}};
  r.totalVentas = 987.5;
  const std::string x = generar_xml_ats(r);
  // The literals next to each other are joined before the + is applied, so the block stays one
  // string around the 49-digit authorisation. Amounts that nobody set still have to appear, as
  // 0.00.
  const std::string compra =
      "  <compras>\n"
      "    <detalleCompras>\n"
      "      <codSustento>01</codSustento>\n"
      "      <tpIdProv>01</tpIdProv>\n"
      "      <idProv>1791234567001</idProv>\n"
      "      <tipoComprobante>01</tipoComprobante>\n"
      "      <parteRel>NO</parteRel>\n"
      "      <fechaRegistro>05/03/2024</fechaRegistro>\n"
      "      <establecimiento>001</establecimiento>\n"
      "      <puntoEmision>002</puntoEmision>\n"
      "      <secuencial>123</secuencial>\n"
      "      <fechaEmision>04/03/2024</fechaEmision>\n"
      "      <autorizacion>" + std::string(49, '1') + "</autorizacion>\n"
      "      <baseNoGraIva>0.00</baseNoGraIva>\n"
      "      <baseImponible>0.00</baseImponible>\n"
      "      <baseImpGrav>0.00</baseImpGrav>\n"
      "      <baseImpExe>0.00</baseImpExe>\n"
      "      <montoIce>0.00</montoIce>\n"
      "      <montoIva>0.00</montoIva>\n"
      "      <valRetBien10>0.00</valRetBien10>\n"
      "      <valRetServ20>0.00</valRetServ20>\n"
      "      <valorRetBienes>0.00</valorRetBienes>\n"
      "      <valRetServ50>0.00</valRetServ50>\n"
      "      <valorRetServicios>0.00</valorRetServicios>\n"
      "      <valRetServ100>0.00</valRetServ100>\n"
      "      <totbasesImpReemb>0.00</totbasesImpReemb>\n"
      "      <pagoExterior>\n"
      "        <pagoLocExt>01</pagoLocExt>\n"
      "        <paisEfecPago>NA</paisEfecPago>\n"
      "        <aplicConvDobTrib>NA</aplicConvDobTrib>\n"
      "        <pagExtSujRetNorLeg>NA</pagExtSujRetNorLeg>\n"
      "      </pagoExterior>\n"
      "      <formasDePago>\n"
      "        <formaPago>01</formaPago>\n"
      "      </formasDePago>\n"
      "      <air>\n"
      "        <detalleAir>\n"
      "          <codRetAir>312</codRetAir>\n"
      "          <baseImpAir>150.00</baseImpAir>\n"
      "          <porcentajeAir>1.75</porcentajeAir>\n"
      "          <valRetAir>2.63</valRetAir>\n"
      "        </detalleAir>\n"
      "        <detalleAir>\n"
      "          <codRetAir>3440</codRetAir>\n"
      "          <baseImpAir>100.00</baseImpAir>\n"
      "          <porcentajeAir>2.75</porcentajeAir>\n"
      "          <valRetAir>2.75</valRetAir>\n"
      "        </detalleAir>\n"
      "      </air>\n"
      "    </detalleCompras>\n"
      "  </compras>\n";
  // The sale row has its own order, with montoIva before montoIce, the reverse of a purchase.
  // denoCli would stand between the customer type and the document type if it were set.
  const std::string venta =
      "  <ventas>\n"
      "    <detalleVentas>\n"
      "      <tpIdCliente>05</tpIdCliente>\n"
      "      <idCliente>1712345678</idCliente>\n"
      "      <parteRelVtas>NO</parteRelVtas>\n"
      "      <tipoCliente>01</tipoCliente>\n"
      "      <tipoComprobante>01</tipoComprobante>\n"  // no denoCli
      "      <tipoEmision>E</tipoEmision>\n"
      "      <numeroComprobantes>12</numeroComprobantes>\n"
      "      <baseNoGraIva>0.00</baseNoGraIva>\n"
      "      <baseImponible>0.00</baseImponible>\n"
      "      <baseImpGrav>0.00</baseImpGrav>\n"
      "      <montoIva>0.00</montoIva>\n"
      "      <montoIce>0.00</montoIce>\n"
      "      <valorRetIva>0.00</valorRetIva>\n"
      "      <valorRetRenta>0.00</valorRetRenta>\n"
      "      <formasDePago>\n"
      "        <formaPago>01</formaPago>\n"
      "      </formasDePago>\n"
      "    </detalleVentas>\n"
      "  </ventas>\n";
  // The last two blocks and the closing tag are kept together, so nothing may follow the voided
  // documents.
  const std::string resto =
      "  <ventasEstablecimiento>\n"
      "    <ventaEst>\n"
      "      <codEstab>001</codEstab>\n"
      "      <ventasEstab>987.50</ventasEstab>\n"
      "      <ivaComp>0.00</ivaComp>\n"
      "    </ventaEst>\n"
      "  </ventasEstablecimiento>\n"
      "  <anulados>\n"
      "    <detalleAnulados>\n"
      "      <tipoComprobante>01</tipoComprobante>\n"
      "      <establecimiento>001</establecimiento>\n"
      "      <puntoEmision>002</puntoEmision>\n"
      "      <secuencialInicio>98</secuencialInicio>\n"
      "      <secuencialFin>98</secuencialFin>\n"
      "      <autorizacion>" + std::string(49, '2') + "</autorizacion>\n"
      "    </detalleAnulados>\n"
      "  </anulados>\n"
      "</iva>\n";
  // One search for the joined blocks proves their order and that nothing stands between them,
  // which a search for each block by itself would not. Starting at totalVentas ties them to the
  // end of the header.
  EXPECT_NE(x.find("  <totalVentas>987.50</totalVentas>\n  <codigoOperativo>IVA</codigoOperativo>\n" + compra + venta +
                   resto),
            std::string::npos)
      << x;
  // The text above was typed by hand, so the schema is asked as well: it would catch an order that
  // both the writer and the expected text have wrong.
  validar_ats(x);
}

// Halves round up on the decimal amount, as every other document rounds them.
TEST(XmlAts, ImportesConDosDecimalesYLaMitadHaciaArriba) {
  // 0.125, 2.625 and 80.125 are exact in binary, and a formatter that sends ties to the even digit
  // would print 0.12, 2.62 and 80.12. 1234567.005 is not exact, and rounding its stored value
  // would lose the cent, so the writer has to round the decimal amount.
  const std::vector<std::pair<double, std::string>> casos = {
      {0.125, "0.13"}, {0.375, "0.38"}, {2.625, "2.63"}, {80.125, "80.13"}, {987.5, "987.50"},
      {0, "0.00"},     {-3.5, "-3.50"}, {1234567.005, "1234567.01"},  // stored just below the half cent
  };
  for (const auto& [v, texto] : casos) {
    AtsInforme r = cabecera();
    r.totalVentas = v;
    EXPECT_NE(generar_xml_ats(r).find("<totalVentas>" + texto + "</totalVentas>"), std::string::npos) << v;
  }
}

TEST(XmlAts, ElementosOpcionalesVaciosSeOmiten) {
  AtsInforme r = cabecera();
  // One purchase has no authorisation at all and the other an empty one. Both must leave the
  // element out, so the count of zero below covers the two ways in which a value can be missing.
  AtsCompra sin = compra_minima(), vacia = compra_minima();
  vacia.autorizacion = "";
  vacia.establecimiento = "";
  r.compras = {sin, vacia};
  AtsVenta v = venta_minima();
  v.denoCli = "";
  r.ventas = {v};
  // The voided row's authorisation is the optional one here, so the search for //autorizacion
  // covers this block as well as the purchases.
  r.anulados = {{"01", "001", "001", "5", "5", std::nullopt}};
  const std::string x = generar_xml_ats(r);
  auto d = leer(x);
  EXPECT_EQ(d.select_nodes("//autorizacion").size(), 0u);
  EXPECT_EQ(d.select_nodes("//denoCli").size(), 0u);
  EXPECT_EQ(d.select_nodes("//air").size(), 0u);
  // A required element is written even when empty.
  EXPECT_NE(x.find("      <establecimiento></establecimiento>\n"), std::string::npos);
  // The omitted elements must not cut the text short: the closing tag and its line break are still
  // there.
  EXPECT_TRUE(x.ends_with("</iva>\n"));
}

TEST(XmlAts, TodoTextoVaEscapadoYLosNombresEnElAlfabetoDelEsquema) {
  // Holds the five characters that XML escapes. It is put into the free-text fields of each block,
  // so a field that is written without escaping breaks the parse or comes back changed.
  const std::string raro = "A&B<C>D\"E'F";
  AtsInforme r = cabecera();
  r.razonSocial = "Ferretería Núñez & Hijos <S.A.> \"El Clavo\" O'Brien";
  AtsCompra c = compra_minima();
  c.idProv = raro;
  c.establecimiento = raro;
  c.secuencial = raro;
  c.autorizacion = raro;
  c.formaPago = raro;
  c.air = {{raro, 1, 1, 1}};
  r.compras = {c};
  AtsVenta v = venta_minima();
  v.idCliente = raro;
  v.denoCli = "José Peña & Cía. <Norte>";
  r.ventas = {v};
  r.ventasEstablecimiento = {{raro, 1, 0}};
  r.anulados = {{"01", raro, raro, raro, raro, raro}};
  const std::string x = generar_xml_ats(r);
  auto d = leer(x);
  // Names are not escaped but reduced: accents fall to the plain letter, signs turn into blanks
  // and runs of blanks into one, so "<S.A.>" becomes "S A" and the ampersand leaves no trace.
  EXPECT_STREQ(d.select_node("/iva/razonSocial").node().child_value(), "Ferreteria Nunez Hijos S A El Clavo O Brien");
  EXPECT_STREQ(d.select_node("//denoCli").node().child_value(), "Jose Pena Cia Norte");
  // Read back through the parser, each field must be the original text again: one escape too few
  // changes it or stops the parse, and one too many would show as a literal "&amp;".
  for (const char* ruta : {"//detalleCompras/idProv", "//detalleCompras/establecimiento", "//detalleCompras/secuencial",
                           "//detalleCompras/autorizacion", "//detalleCompras//formaPago", "//codRetAir",
                           "//idCliente", "//codEstab", "//detalleAnulados/establecimiento",
                           "//detalleAnulados/puntoEmision", "//secuencialInicio", "//secuencialFin",
                           "//detalleAnulados/autorizacion"})
    EXPECT_EQ(d.select_node(ruta).node().child_value(), raro) << ruta;
  // The raw text is checked too, because a parser also accepts quotes and apostrophes that were
  // left unescaped inside an element.
  EXPECT_NE(x.find("<idProv>A&amp;B&lt;C&gt;D&quot;E&apos;F</idProv>"), std::string::npos);
}

TEST(XmlAts, NombreAts) {
  // Leading and trailing blanks go, as do those that a removed sign leaves at the end: "Cía.
  // Ltda." ends without one. A name made of signs comes out empty, with no error, and it is left
  // to the rules to refuse it.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"Ferretería Núñez & Hijos", "Ferreteria Nunez Hijos"},
      {"  ÁÉÍÓÚ ü ñ  ", "AEIOU u n"},
      {"Cía. Ltda.", "Cia Ltda"},
      {"&<>\"'", ""},
      {"Tienda 24/7", "Tienda 24 7"},
  };
  for (const auto& [entrada, esperado] : casos) EXPECT_EQ(nombre_ats(entrada), esperado) << entrada;
}

// ---------------------------------------------------------------- the authority's rules

// A month that breaks none of the rules: one purchase with its withholdings,
// an invoice row, its credit note's row and the final consumer's, one
// establishment and one voided invoice.
AtsInforme informe_revisable() {
  // Each figure here agrees with the others, because the tests below break one rule at a time and
  // expect no second observation. A change to one amount usually needs changes to the amounts
  // derived from it.
  AtsInforme r = cabecera();
  r.IdInformante = "1790012344001";
  AtsCompra c = compra_minima();
  // The purchase comes to 50 + 100 + 15 = 165, which is under the USD 1,000.00 from which a
  // payment form is required.
  c.formaPago.clear();
  c.autorizacion = std::string(49, '1');
  c.baseImponible = 50;
  c.baseImpGrav = 100;
  // 15 is 15 % of the taxed base of 100. The two VAT withholdings below are shares of this amount:
  // 1.50 is its 10 % and 4.50 its 30 %.
  c.montoIva = 15;
  c.valRetBien10 = 1.5;
  c.valorRetBienes = 4.5;
  // The income-tax base is the sum of the purchase's bases, 50 + 100, and 150 x 1.75 % = 2.625 is
  // rounded to 2.63.
  c.air = {{"312", 150, 1.75, 2.63}};
  // The voucher's five fields go together: a purchase that has some of them and lacks others is
  // refused as incomplete.
  c.estabRetencion1 = "001", c.ptoEmiRetencion1 = "001", c.secRetencion1 = "7";
  c.autRetencion1 = std::string(49, '3'), c.fechaEmiRet1 = "06/03/2024";
  r.compras = {c};
  AtsVenta v = venta_minima();
  // This customer is identified by a cédula, and a customer type is accepted only with a passport.
  v.tipoCliente.reset();
  v.baseImpGrav = 100;
  v.montoIva = 15;
  // 30 % of the 15.00 of VAT, a share that the rules recognise. Tests that change montoIva have to
  // clear or adjust this too.
  v.valorRetIva = 4.5;
  // Copied from the invoice row, so it has the same customer. The rows count as different because
  // their document type is not the same.
  AtsVenta nc = v;
  nc.tipoComprobante = "04";
  // A credit note must have no payment form, whereas an invoice row must have at least one.
  nc.formasPago.clear();
  nc.numeroComprobantes = 1;
  nc.baseImpGrav = 10;
  nc.montoIva = 1.5;
  nc.valorRetIva = 0;
  // The final consumer goes under type 07 with thirteen nines, and without the related-party mark
  // or a customer type: each of these would be refused on this row.
  AtsVenta cf = venta_minima();
  cf.tpIdCliente = "07";
  cf.idCliente = "9999999999999";
  cf.parteRelVtas.reset();
  cf.tipoCliente.reset();
  cf.baseImponible = 5;
  r.ventas = {v, nc, cf};
  // The establishment's sales are net of the credit note: 100 - 10 + 5 = 95.
  r.ventasEstablecimiento = {{"001", 95, 0}};
  // The report's total adds the bases of every row, the credit note's included: 100 + 10 + 5 =
  // 115. The two totals therefore differ by twice the credit note.
  r.totalVentas = 115;
  r.anulados = {{"01", "001", "002", "98", "98", std::string(49, '2')}};
  return r;
}

// Six invoices to one customer, each within a cent of its base x 15 %: their
// row's VAT (11.46) is two cents off its summed base's (76.27 x 15 % = 11.44),
// which is what six documents allow, and no warning is raised.
TEST(ReglasAts, LaToleranciaDeUnaFilaEsUnCentavoPorDocumento) {
  AtsInforme r = informe_revisable();
  r.ventas[0].numeroComprobantes = 6;
  r.ventas[0].baseImpGrav = 76.27;
  r.ventas[0].montoIva = 11.46;
  // The 4.50 withheld would no longer be a recognised share of 11.46 and would raise a warning of
  // its own.
  r.ventas[0].valorRetIva = 0;
  // Both totals follow the new base: 76.27 - 10 + 5 = 71.27 for the establishment and 76.27 + 10 +
  // 5 = 91.27 for the report.
  r.ventasEstablecimiento[0].ventasEstab = 71.27;
  r.totalVentas = 91.27;
  std::string observaciones;
  for (const auto& o : revisar_ats(r)) observaciones += o.texto + "\n";
  EXPECT_EQ(observaciones, "");
  // Only the number of documents changes. With one invoice the allowance falls from six cents to
  // one, and the same difference of two cents now gives the warning.
  r.ventas[0].numeroComprobantes = 1;
  observaciones.clear();
  for (const auto& o : revisar_ats(r)) observaciones += o.texto + "\n";
  EXPECT_EQ(observaciones,
            "Ventas a 1712345678 (comprobante 01): el IVA (11.46) no corresponde a la base gravada (76.27) en ninguna "
            "tarifa.\n");
}

TEST(ReglasAts, UnMesSinFaltasNoTieneObservacionesYCumpleElEsquema) {
  const AtsInforme r = informe_revisable();
  std::string observaciones;
  for (const auto& o : revisar_ats(r)) observaciones += o.texto + "\n";
  EXPECT_EQ(observaciones, "");
  // The rules and the schema are separate checks. This shows that the base report meets both, so a
  // refusal in the table below comes from the rule that was broken.
  validar_ats(generar_xml_ats(r));
}

// Each rule of the authority broken on its own: a fault that makes it refuse
// the file blocks, a doubtful figure is a warning. The text says what is wrong.
TEST(ReglasAts, CadaReglaRotaDaSuObservacion) {
  // romper changes a good report in place. texto is a fragment that the observation must contain;
  // an empty one means that there must be no observation at all, and then bloquea is not looked
  // at.
  struct Caso {
    std::string regla;
    std::function<void(AtsInforme&)> romper;
    bool bloquea;
    std::string texto;
  };
  // The written return type matters: without the reference the lambda would return a copy, and the
  // changes made through it would be lost.
  auto compra = [](AtsInforme& r) -> AtsCompra& { return r.compras[0]; };
  auto venta = [](AtsInforme& r) -> AtsVenta& { return r.ventas[0]; };
  // The cases come in pairs where a limit exists, one on each side of it: an issue date one year
  // before the registration is accepted and one a day older is refused. A changed tenth digit,
  // 1790012345001 for 1790012344001, is enough for a wrong check digit.
  const std::vector<Caso> casos = {
      {"RUC con letras", [](AtsInforme& r) { r.IdInformante = "17900ABC45001"; }, true, "13 dígitos"},
      {"RUC de sociedad con verificador errado", [](AtsInforme& r) { r.IdInformante = "1790012345001"; }, true,
       "dígito verificador"},
      {"RUC de entidad pública con verificador errado", [](AtsInforme& r) { r.IdInformante = "1760001560001"; },
       true, "dígito verificador"},
      {"RUC que no termina en 001", [](AtsInforme& r) { r.IdInformante = "1790012344002"; }, true, "termina en 001"},
      {"RUC de consumidor final", [](AtsInforme& r) { r.IdInformante = "9999999999999"; }, true, "consumidor final"},
      {"razón social corta sin tildes", [](AtsInforme& r) { r.razonSocial = "Ñu"; }, true, "'Nu'"},
      {"razón social de signos", [](AtsInforme& r) { r.razonSocial = "¡¿ & ?!"; }, true, "al menos 5"},
      {"año antes de 2000", [](AtsInforme& r) { r.Anio = "1999"; }, true, "período"},
      {"mes 13", [](AtsInforme& r) { r.Mes = "13"; }, true, "período"},
      {"número de establecimientos distinto de sus filas", [](AtsInforme& r) { r.numEstabRuc = "002"; }, true,
       "número de establecimientos"},
      {"número de establecimientos 000", [](AtsInforme& r) { r.numEstabRuc = "000"; }, true, "mayor que 000"},
      {"total de ventas neto de notas de crédito", [](AtsInforme& r) { r.totalVentas = 95; }, true,
       "no es la suma"},
      {"ventas por establecimiento sobre el total",
       [](AtsInforme& r) {
         // 120 is above the report's total of 115. The establishment's figure may be lower than
         // the total because of the credit notes, but not higher.
         r.ventasEstablecimiento[0].ventasEstab = 120;
       },
       true, "pasan del total"},
      {"código operativo", [](AtsInforme& r) { r.codigoOperativo = "RENTA"; }, true, "IVA"},
      {"registro fuera del mes", [&](AtsInforme& r) { compra(r).fechaRegistro = "01/04/2024"; }, true,
       "no es del mes"},
      {"emisión después del registro", [&](AtsInforme& r) { compra(r).fechaEmision = "06/03/2024"; }, true,
       "posterior"},
      {"emisión más de un año antes", [&](AtsInforme& r) { compra(r).fechaEmision = "04/03/2023"; }, true,
       "más de un año"},
      {"emisión justo un año antes", [&](AtsInforme& r) { compra(r).fechaEmision = "05/03/2023"; }, false, ""},
      {"día que no existe", [&](AtsInforme& r) { compra(r).fechaEmision = "30/02/2024"; }, true,
       "no es una fecha del calendario"},
      {"sin autorización", [&](AtsInforme& r) { compra(r).autorizacion.reset(); }, true, "autorización"},
      {"autorización de relleno", [&](AtsInforme& r) { compra(r).autorizacion = "9999999999"; }, true,
       "autorización"},
      {"autorización de dos cifras", [&](AtsInforme& r) { compra(r).autorizacion = "12"; }, true, "autorización"},
      {"proveedor consumidor final", [&](AtsInforme& r) { compra(r).idProv = "9999999999999"; }, true,
       "consumidor final"},
      {"proveedor en ceros",
       [&](AtsInforme& r) {
         // The identification type is changed as well, so that the number is not judged as a RUC
         // and the observation is about the zeros.
         compra(r).tpIdProv = "03";
         compra(r).idProv = "0000000";
       },
       true, "identificación del proveedor"},
      {"RUC de proveedor inválido", [&](AtsInforme& r) { compra(r).idProv = "1791234567000"; }, true, "000"},
      {"cédula de proveedor inválida",
       [&](AtsInforme& r) {
         // Type 02 makes the number be judged as a cédula. The same number stands for the customer
         // in the base report without an observation, so the check digit tested here is the
         // supplier's.
         compra(r).tpIdProv = "02";
         compra(r).idProv = "1712345678";
       },
       true, "verificador"},
      {"establecimiento 000", [&](AtsInforme& r) { compra(r).establecimiento = "000"; }, true, "001 a 999"},
      {"punto de emisión 000", [&](AtsInforme& r) { compra(r).puntoEmision = "000"; }, true, "001 a 999"},
      {"más de USD 1.000 sin forma de pago",
       [&](AtsInforme& r) {
         // The income-tax line moves with the bases, or it would add its own observation: the base
         // is 886 + 100 = 986, and 986 x 1.75 % = 17.255 is rounded to 17.26.
         compra(r).baseImponible = 886;  // 886 + 100 + 15 = 1001.00
         compra(r).air[0].baseImpAir = 986;
         compra(r).air[0].valRetAir = 17.26;
       },
       true, "USD 1.000,00"},
      {"USD 1.000 justos sin forma de pago",
       [&](AtsInforme& r) {
         // 885 + 100 + 15 is exactly 1000.00, which still needs no payment form. Since this case
         // expects silence, the withholding must also be right: 985 x 1.75 % = 17.2375, rounded to
         // 17.24.
         compra(r).baseImponible = 885;
         compra(r).air[0].baseImpAir = 985;
         compra(r).air[0].valRetAir = 17.24;
       },
       false, ""},
      {"nota de crédito con forma de pago",
       [&](AtsInforme& r) {
         // The payment form is set explicitly because the base report clears it; changing the
         // document type alone would not break this rule.
         compra(r).tipoComprobante = "04";
         compra(r).formaPago = "01";
       },
       true, "no lleva forma de pago"},
      {"IVA sobre la base gravada", [&](AtsInforme& r) { compra(r).montoIva = 101; }, true, "pasa de la base gravada"},
      {"IVA que no es de ninguna tarifa", [&](AtsInforme& r) { compra(r).montoIva = 16; }, false,
       "en ninguna tarifa"},
      {"ICE sobre las bases", [&](AtsInforme& r) { compra(r).montoIce = 151; }, true, "ICE"},
      {"retención que no es su porcentaje del IVA", [&](AtsInforme& r) { compra(r).valRetBien10 = 2; }, false,
       "no es el 10 %"},
      {"retenciones de IVA sobre el IVA", [&](AtsInforme& r) { compra(r).valRetServ100 = 15; }, true,
       "pasan del IVA"},
      {"base de renta sobre las bases", [&](AtsInforme& r) { compra(r).air[0].baseImpAir = 160; }, true,
       "pasa de la suma de las bases"},
      {"base de renta bajo las bases",
       [&](AtsInforme& r) {
         // The base falls to 100 against purchase bases of 150, and the amount withheld is its
         // 1.75 %, so the only doubt left is the lower base. That is a warning, whereas a base
         // above the sum blocks.
         compra(r).air[0].baseImpAir = 100;
         compra(r).air[0].valRetAir = 1.75;
       },
       false, "es menor"},
      {"retención de renta sobre su base", [&](AtsInforme& r) { compra(r).air[0].valRetAir = 151; }, true,
       "pasa de su base"},
      {"retención de renta que no es su porcentaje", [&](AtsInforme& r) { compra(r).air[0].valRetAir = 3; }, false,
       "no es el 1.75 %"},
      {"comprobante de retención incompleto", [&](AtsInforme& r) { compra(r).autRetencion1.reset(); }, true,
       "incompleto"},
      {"valor negativo", [&](AtsInforme& r) { compra(r).baseNoGraIva = -1; }, true, "negativo"},
      {"fila de ventas repetida", [&](AtsInforme& r) { r.ventas.push_back(r.ventas[0]); }, true, "dos veces"},
      {"consumidor final con parte relacionada", [](AtsInforme& r) { r.ventas[2].parteRelVtas = "NO"; }, true,
       "parte relacionada"},
      {"consumidor final con otro tipo", [](AtsInforme& r) { r.ventas[2].tpIdCliente = "05"; }, true, "07"},
      {"cédula con tipo de cliente", [&](AtsInforme& r) { venta(r).tipoCliente = "01"; }, true, "pasaporte"},
      {"cédula con nombre", [&](AtsInforme& r) { venta(r).denoCli = "José"; }, true, "pasaporte"},
      {"pasaporte sin tipo de cliente", [&](AtsInforme& r) { venta(r).tpIdCliente = "06"; }, true, "persona natural"},
      {"nota de crédito con forma de pago", [](AtsInforme& r) { r.ventas[1].formasPago = {"01"}; }, true,
       "no lleva forma de pago"},
      {"venta negativa",
       [](AtsInforme& r) {
         // The total is lowered to 100 - 10 + 5 = 95 so that it still matches its rows, and the
         // refusal is for the sign and not for the sum.
         r.ventas[1].baseImpGrav = -10;
         r.totalVentas = 95;
       },
       true, "negativo"},
      {"IVA de venta que no es de ninguna tarifa", [&](AtsInforme& r) { venta(r).montoIva = 16; }, false,
       "en ninguna tarifa"},
      // A row of twelve invoices may stand twelve cents off its summed base x
      // rate (each invoice within a cent); one purchase, a cent.
      {"IVA de doce facturas a un centavo cada una",
       [&](AtsInforme& r) { venta(r).montoIva = 15.12, venta(r).valorRetIva = 0; }, false, ""},
      {"IVA de doce facturas trece centavos fuera",
       [&](AtsInforme& r) { venta(r).montoIva = 15.13, venta(r).valorRetIva = 0; }, false, "en ninguna tarifa"},
      {"IVA de una compra a un centavo", [&](AtsInforme& r) { compra(r).montoIva = 15.01; }, false, ""},
      {"IVA de una compra a dos centavos", [&](AtsInforme& r) { compra(r).montoIva = 15.02; }, false,
       "en ninguna tarifa"},
      {"retención recibida que no es un porcentaje", [&](AtsInforme& r) { venta(r).valorRetIva = 1; }, false,
       "ningún porcentaje"},
      {"factura sin forma de pago", [&](AtsInforme& r) { venta(r).formasPago.clear(); }, true, "falta la forma"},
      {"forma de pago repetida", [&](AtsInforme& r) { venta(r).formasPago = {"01", "01"}; }, true, "dos veces"},
      {"forma de pago fuera de la tabla", [&](AtsInforme& r) { venta(r).formasPago = {"99"}; }, true, "no es del SRI"},
      {"tipo de emisión", [&](AtsInforme& r) { venta(r).tipoEmision = "X"; }, true, "tipo de emisión"},
      {"establecimiento de ventas 000", [](AtsInforme& r) { r.ventasEstablecimiento[0].codEstab = "000"; }, true,
       "001 a 999"},
      {"anulado de tipo 18", [](AtsInforme& r) { r.anulados[0].tipoComprobante = "18"; }, true,
       "no se declara como anulado"},
      {"anulado repetido", [](AtsInforme& r) { r.anulados.push_back(r.anulados[0]); }, true, "dos veces"},
      {"rango de anulados al revés", [](AtsInforme& r) { r.anulados[0].secuencialFin = "97"; }, true, "rango"},
      {"anulado sin autorización", [](AtsInforme& r) { r.anulados[0].autorizacion.reset(); }, true, "autorización"},
      {"anulado del establecimiento 000", [](AtsInforme& r) { r.anulados[0].establecimiento = "000"; }, true,
       "001 a 999"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.regla);
    // A new report for each case, so that one broken rule does not carry over to the next.
    AtsInforme r = informe_revisable();
    c.romper(r);
    const auto obs = revisar_ats(r);
    std::string todas;
    // The observations are joined with a mark for their severity, so a failed case shows
    // everything that was reported and not just that the text was missing.
    for (const auto& o : obs) todas += (o.bloquea ? "[E] " : "[W] ") + o.texto + "\n";
    if (c.texto.empty()) {
      EXPECT_EQ(todas, "");
      continue;
    }
    // Text and severity have to match in the same observation. Others may stand beside it, because
    // breaking one rule can upset a second: a VAT of 101 on a base of 100 also corresponds to no
    // rate.
    const bool hay = std::any_of(obs.begin(), obs.end(), [&](const ObservacionAts& o) {
      return o.bloquea == c.bloquea && o.texto.find(c.texto) != std::string::npos;
    });
    EXPECT_TRUE(hay) << todas;
    // A warning alone never stops the file.
    if (!c.bloquea) {
      // A warning case must have no blocking observation at all, or the command would refuse a
      // month that is only doubtful.
      EXPECT_TRUE(std::none_of(obs.begin(), obs.end(), [](const ObservacionAts& o) { return o.bloquea; })) << todas;
    }
  }
}

TEST(ReglasAts, DiasDelCalendario) {
  // Besides days that do not exist, the form is strict: "1/1/2024" lacks its zeros and
  // "01-01-2024" has the wrong separator, and neither is read as a date.
  const std::vector<std::pair<std::string, bool>> casos = {
      {"29/02/2024", true}, {"29/02/2023", false}, {"31/04/2024", false}, {"00/01/2024", false},
      {"31/12/2024", true}, {"1/1/2024", false},   {"01-01-2024", false}, {"", false},
  };
  for (const auto& [fecha, existe] : casos) EXPECT_EQ(leer_dia_ats(fecha).has_value(), existe) << fecha;
}

// ---------------------------------------------------------------- command

constexpr const char* kRuc = "1790012344001";
// The suppliers' keys are laid out like real ones: date, document type, RUC, environment, series,
// number, code and emission. This one reads 04/03/2024, type 01, RUC 1791234567001 and
// 001-002-000000123, the same as the purchase it is used on.
const std::string kClave1 = "0403202401179123456700110010020000001231234567811";
const std::string kClave2 = "2003202401171234567800110020100000000001234567812";
const std::string kClave6 = "3103202401179123456700110010020000002001234567813";
const std::string kAutorizacion = "1003202401179001234500120010020000000981234567814";
// Goes on voided sales that were never authorised, so it must not turn up among the voided
// documents of the report.
const std::string kClaveAnulada = "1103202401179001234500120010020000000991234567815";

class ContabilidadAts : public PosTest {
 protected:
  // An UPDATE, so it relies on the base fixture having created the row. The RUC must be one that
  // passes the check digit, or the command would refuse before reading a document.
  ContabilidadAts() { sql(std::string("UPDATE config SET value = '") + kRuc + "' WHERE key = 'ruc'"); }

  json ats(int anio, int mes) { return ok("contabilidad_generar_ats", {{"anio", anio}, {"mes", mes}}); }
  // Runs the whole command again on each call, so a test that looks at several parts of one month
  // keeps the text or the parsed document.
  std::string xml(int anio, int mes) { return ats(anio, mes)["xml"].get<std::string>(); }

  // Parameters that end in _sql go into the statement as they are: the caller passes NULL or a
  // literal with its own quotes. The name is the same for every supplier, which is why the
  // expected error texts say "de Proveedor".
  int64_t proveedor(const std::string& ruc_sql, const std::string& tipo_sql) {
    sql("INSERT INTO proveedores (ruc, nombre, tipo_identificacion) VALUES (" + ruc_sql + ", 'Proveedor', " +
        tipo_sql + ")");
    // The row just added has the highest id, so this is its id as long as nothing else inserts in
    // between.
    return sql_int("SELECT MAX(id) FROM proveedores");
  }

  int64_t compra(int64_t proveedor_id, const std::string& tipo, const std::string& numero_sql,
                 const std::string& fecha, const std::string& fecha_emision_sql, const std::string& clave_sql,
                 double subtotal, double iva, const std::string& forma, const std::string& estado = "REGISTRADA") {
    // The counter goes on from one test to the next in the same run, so the internal number of a
    // purchase depends on what ran before. Tests that need it read it from the table and do not
    // write it out.
    static int n = 0;
    // numero is the business's own number and numero_factura the supplier's. The total is always
    // subtotal plus VAT here; to_string gives six decimals, enough for amounts such as 80.125.
    sql("INSERT INTO compras (numero, proveedor_id, tipo_documento, numero_factura, fecha, fecha_emision, "
        "clave_acceso, subtotal, iva, total, forma_pago, estado) VALUES ('COMP-T" + std::to_string(++n) + "', " +
        std::to_string(proveedor_id) + ", '" + tipo + "', " + numero_sql + ", '" + fecha + "', " +
        fecha_emision_sql + ", " + clave_sql + ", " + std::to_string(subtotal) + ", " + std::to_string(iva) + ", " +
        std::to_string(subtotal + iva) + ", '" + forma + "', '" + estado + "')");
    return sql_int("SELECT MAX(id) FROM compras");
  }

  void linea_compra(int64_t compra_id, double subtotal, const std::string& iva_porcentaje_sql) {
    // Quantity 1 makes the unit price and the line's subtotal equal. The rate is passed as SQL
    // text, and the lines are what splits a purchase into its 0 % and its taxed base.
    sql("INSERT INTO compra_detalles (compra_id, descripcion, cantidad, precio_unitario, subtotal, iva_porcentaje) "
        "VALUES (" + std::to_string(compra_id) + ", 'x', 1, " + std::to_string(subtotal) + ", " +
        std::to_string(subtotal) + ", " + iva_porcentaje_sql + ")");
  }

  // A withholding voucher on a purchase, with its lines (tipo, code, base, rate, value).
  struct LineaRet {
    // The kind is RENTA or IVA. The first fills the income-tax lines of the purchase and the
    // second one of its VAT withholding boxes.
    std::string tipo, codigo;
    double base, porcentaje, valor;
  };
  // The voucher numbered n (1, 2, ... in the order made) is 001-001-n,
  // authorised under autorizacion_retencion(n) on 6 March 2024 unless
  // `estado_sri` says otherwise.
  static std::string autorizacion_retencion(int64_t n) {
    // Forty-nine digits: 8 of date, type 07, 13 of RUC, environment 2, six of series, nine of
    // number, eight of code, the emission digit and a last one. That last digit is n modulo 10,
    // not a computed check digit.
    return fmt::format("0603202407{:013d}2001001{:09d}123456781{}", 1790012344001LL, n, n % 10);
  }
  void retencion(int64_t compra_id, const std::vector<LineaRet>& lineas, int anulada = 0,
                 const std::string& estado_sri = "AUTORIZADA") {
    // Counts every voucher, the annulled ones too, so numbers are not reused. In March the three
    // vouchers of the first purchase take 1 to 3 and the one of the second takes 4.
    const int64_t n = sql_int("SELECT COUNT(*) + 1 FROM retenciones_emitidas");
    // Selecting from compras takes the supplier from the purchase itself, so the two cannot
    // disagree. With an id that does not exist, nothing would be inserted. autorizacion_sri is
    // filled only in the authorised state, while the access key is there in any state.
    sql(fmt::format("INSERT INTO retenciones_emitidas (numero, compra_id, proveedor_id, anulada, estado_sri, "
                    "establecimiento, punto_emision, secuencial, numero_factura, autorizacion_sri, clave_acceso, "
                    "fecha_emision) SELECT 'RET-T{0}', id, proveedor_id, {1}, '{2}', '001', '001', '{3:09d}', "
                    "'001-001-{3:09d}', {4}, '{5}', '2024-03-06 09:00:00' FROM compras WHERE id = {6}",
                    n, anulada, estado_sri, n, estado_sri == "AUTORIZADA" ? "'" + autorizacion_retencion(n) + "'" : "NULL",
                    autorizacion_retencion(n), compra_id));
    const int64_t id = sql_int("SELECT MAX(id) FROM retenciones_emitidas");
    // Each line keeps the value it is given, even one that is not its rate of the base: the March
    // purchases use this to provoke warnings.
    for (const auto& l : lineas)
      sql("INSERT INTO retencion_emitida_detalles (retencion_id, tipo, codigo_sri, base_imponible, porcentaje, valor) "
          "VALUES (" + std::to_string(id) + ", '" + l.tipo + "', '" + l.codigo + "', " + std::to_string(l.base) +
          ", " + std::to_string(l.porcentaje) + ", " + std::to_string(l.valor) + ")");
  }

  int64_t cliente(const std::string& tipo, const std::string& id, const std::string& nombre) {
    // The name goes between quotes without being escaped, so it must hold no apostrophe. Accents
    // and the XML signs are welcome, since the report has to deal with them.
    sql("INSERT INTO clientes (tipo_identificacion, identificacion, nombre) VALUES ('" + tipo + "', '" + id +
        "', '" + nombre + "')");
    return sql_int("SELECT MAX(id) FROM clientes");
  }

  struct Venta {
    // The defaults describe an authorised invoice in cash to the final consumer at establishment
    // 001, so a test names only what differs. Designated initialisers must follow the order of
    // these members.
    std::string cliente_sql = "NULL";
    std::string fecha;
    double sin_iva = 0, con_iva = 0, iva = 0;
    std::string forma = "EFECTIVO";
    std::string tipo = "FACTURA";
    std::string estado_sri = "AUTORIZADA";
    int anulada = 0;
    std::string establecimiento = "001";
    std::string numero_factura_sql = "NULL";
    std::string clave_sql = "NULL";
    std::string autorizacion_sql = "NULL";
    std::string xml_sql = "NULL";  // its signed XML: sent to the authority
  };
  void venta(const Venta& v) {
    // Gives each sale a number of its own across the run. That number is internal: the one the
    // report looks at is numero_factura, which stays NULL unless a test sets it.
    static int n = 0;
    sql("INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, iva, total, forma_pago, "
        "tipo_documento, estado_sri, anulada, establecimiento, numero_factura, clave_acceso, autorizacion_sri, "
        "xml_firmado) "
        "VALUES ('V-T" + std::to_string(++n) + "', " + v.cliente_sql + ", '" + v.fecha + "', " +
        std::to_string(v.sin_iva) + ", " + std::to_string(v.con_iva) + ", " + std::to_string(v.iva) + ", " +
        std::to_string(v.sin_iva + v.con_iva + v.iva) + ", '" + v.forma + "', '" + v.tipo + "', '" + v.estado_sri +
        "', " + std::to_string(v.anulada) + ", '" + v.establecimiento + "', " + v.numero_factura_sql + ", " +
        v.clave_sql + ", " + v.autorizacion_sql + ", " + v.xml_sql + ")");
  }
};

// The month's documents the authority has not settled (sent and in process,
// or never sent) are in no row of the ATS nor figure of the VAT report: both
// name each, so an invoice the authority holds as authorised is never left
// out without a word. A voided one, another month's or a settled one is not
// named. Before, the ATS answered no warning.
TEST_F(ContabilidadAts, LosDocumentosQueElSriNoHaResueltoSeAvisan) {
  const int64_t a = proveedor("'1791234567001'", "'RUC'");
  // There so that the withholding voucher below has a purchase to belong to. It has its own
  // authorisation and gives no warning of its own.
  const int64_t k = compra(a, "FACTURA", "'001-002-000000070'", "2026-12-05 10:00:00", "'2026-12-04'",
                           "'" + std::string(49, '6') + "'", 20, 3, "EFECTIVO");
  // Pending with a signed XML means that it was sent and is waiting; pending without one means
  // that it never left. The two get different advice: ask again for its state, or issue it.
  venta({.fecha = "2026-12-10 10:00:00", .sin_iva = 5, .estado_sri = "PENDIENTE",
         .numero_factura_sql = "'001-001-000000050'", .xml_sql = "'<factura/>'"});
  venta({.fecha = "2026-12-11 10:00:00", .sin_iva = 6, .estado_sri = "PENDIENTE",
         .numero_factura_sql = "'001-001-000000051'"});
  // The one settled invoice of the month. It is counted and not named.
  venta({.fecha = "2026-12-12 10:00:00", .sin_iva = 7});
  // Not named: voided, of November, a sales note.
  venta({.fecha = "2026-12-12 10:00:00", .sin_iva = 7, .estado_sri = "PENDIENTE", .anulada = 1,
         .numero_factura_sql = "'001-001-000000052'", .xml_sql = "'<factura/>'"});
  // One second before December begins, so it checks the lower end of the month.
  venta({.fecha = "2026-11-30 23:59:59", .sin_iva = 7, .estado_sri = "PENDIENTE",
         .numero_factura_sql = "'001-001-000000049'", .xml_sql = "'<factura/>'"});
  venta({.fecha = "2026-12-12 10:00:00", .sin_iva = 7, .tipo = "NOTA_VENTA", .estado_sri = "NO_APLICA"});
  sql("INSERT INTO retenciones_emitidas (numero, compra_id, proveedor_id, fecha_emision, numero_factura, estado_sri, "
      "xml_firmado) VALUES ('RET-000000009', " + std::to_string(k) + ", " + std::to_string(a) +
      ", '2026-12-06 09:00:00', '001-002-000000009', 'PENDIENTE', '<comprobanteRetencion/>')");
  const std::vector<std::string> avisos = {
      "La factura 001-001-000000050 del 10/12/2026 está en proceso en el SRI y no se cuenta en este mes hasta que el "
      "SRI la autorice. Consulte su estado (vuelva a emitirla) y genere el informe otra vez.",
      "La factura 001-001-000000051 del 11/12/2026 no se ha enviado al SRI y no se cuenta en este mes hasta que el "
      "SRI la autorice. Emítala y genere el informe otra vez.",
      "La retención 001-002-000000009 del 06/12/2026 está en proceso en el SRI y no se cuenta en este mes hasta que "
      "el SRI la autorice. Consulte su estado (vuelva a emitirla) y genere el informe otra vez.",
  };
  const json r = ats(2026, 12);
  // One sales row: the authorised invoice of 7.00. The pending ones are named in the warnings and
  // add nothing to the figures.
  EXPECT_EQ(r["total_ventas"], 1);
  EXPECT_EQ(r["avisos"], json(avisos));
  const json iva = ok("reporte_iva_mensual", {{"anio", 2026}, {"mes", 12}});
  // The authorised invoice and the sales note.
  EXPECT_DOUBLE_EQ(iva["ventas_0"].get<double>(), 14);
  EXPECT_EQ(iva["avisos"], json(avisos));
  // A month without documents gives an empty list, not null or a missing key.
  EXPECT_EQ(ok("reporte_iva_mensual", {{"anio", 2026}, {"mes", 10}})["avisos"], json::array());
}

// The month's invoices the authority has not settled are found among the
// sales waiting for it (their own index), never by reading every sale of
// the month: on a month of 272,000 sales that read was 140 ms of the ATS and
// of the VAT report each.
TEST_F(ContabilidadAts, LasFacturasSinResolverSeBuscanEntreLasQueEsperanAlSri) {
  venta({.fecha = "2026-12-10 10:00:00", .sin_iva = 5, .estado_sri = "PENDIENTE",
         .numero_factura_sql = "'001-001-000000050'", .xml_sql = "'<factura/>'"});
  venta({.fecha = "2026-12-12 10:00:00", .sin_iva = 7});
  // Both commands are walked by the same loop because both name the unsettled invoices, and each
  // has to reach them through the same index.
  for (const auto& [comando, args] : {std::pair<std::string, json>{"reporte_iva_mensual", {{"anio", 2026}, {"mes", 12}}},
                                      std::pair<std::string, json>{"contabilidad_generar_ats", {{"anio", 2026}, {"mes", 12}}}}) {
    SCOPED_TRACE(comando);
    // Runs the lambda and collects the SQL that it sends, so the check is on the real statements
    // and not on copies of them kept here.
    const auto sentencias = test::sentencias_de(*ctx_.db, [&] {
      if (comando == "contabilidad_generar_ats") ats(2026, 12);
      else ok(comando, args);
    });
    size_t vistas = 0;
    for (const auto& s : sentencias) {
      // The fragment picks out the statement that looks for unsettled invoices. If that statement
      // is worded differently it is no longer recognised, the count stays at 0 and the last check
      // fails, so the two have to change together.
      if (s.find("xml_firmado IS NOT NULL FROM ventas ") == std::string::npos) continue;
      ++vistas;
      const std::string plan = test::plan_de(*ctx_.db, s);
      // Both ends of the date range must be used by the index. With one of them missing, the
      // search would go through every waiting sale before or after the month.
      EXPECT_NE(plan.find("SEARCH ventas USING INDEX idx_pos_ventas_en_sri_fecha (fecha>? AND fecha<?)"), std::string::npos)
          << s << "\n" << plan;
      EXPECT_EQ(plan.find("idx_ventas_fecha"), std::string::npos) << s << "\n" << plan;
      EXPECT_FALSE(test::recorre_entera(plan, "ventas")) << s << "\n" << plan;
    }
    // Exactly one such statement for each command: none would mean that the check above never ran.
    EXPECT_EQ(vistas, 1u);
  }
}

// Every kind of document that goes to the authority and that a month's
// report declares (all but the delivery guide, which none declares), walked
// from the list of kinds: one of each left in process is named in the ATS
// and in the VAT report. A kind added to the list without its warning, or
// without its row here, fails.
TEST_F(ContabilidadAts, CadaTipoDeDocumentoQueElSriNoHaResueltoSeAvisa) {
  using T = reglas::TipoDocumento;
  // The ids are kept as text because they are only spliced into the statements below.
  const std::string cli = std::to_string(cliente("CEDULA", "1712345678", "Ana Peña"));
  const std::string prov = std::to_string(proveedor("'1791234567001'", "'RUC'"));
  const std::string k =
      std::to_string(compra(std::stoll(prov), "INFORMAL", "NULL", "2026-12-01 10:00:00", "NULL", "NULL", 1, 0, "EFECTIVO"));
  // An authorised invoice for the credit note to refer to. Its own number differs from those
  // expected, and being settled it gives no warning.
  venta({.fecha = "2026-12-01 09:00:00", .sin_iva = 1, .numero_factura_sql = "'001-001-000000001'"});
  const std::string v = std::to_string(sql_int("SELECT MAX(id) FROM ventas"));
  const std::string el_dia = "'2026-12-10 10:00:00'";
  // For each kind, the document number and the statement that leaves it in process. Each kind
  // lives in its own table, with its own names for the date and the number, so the rows cannot be
  // built by one statement.
  const std::map<T, std::pair<std::string, std::string>> en_proceso = {
      {T::Factura,
       {"001-001-000000101", "INSERT INTO ventas (numero, fecha, tipo_documento, estado_sri, numero_factura, xml_firmado) "
                             "VALUES ('V-P', " + el_dia + ", 'FACTURA', 'PENDIENTE', '001-001-000000101', '<x/>')"}},
      {T::NotaCredito,
       {"001-001-000000102", "INSERT INTO notas_credito (numero, venta_id, cliente_id, fecha, motivo, estado_sri, "
                             "numero_factura_nc, xml_firmado) VALUES ('NC-P', " + v + ", " + cli + ", " + el_dia +
                                 ", 'devuelve', 'PENDIENTE', '001-001-000000102', '<x/>')"}},
      {T::NotaDebito,
       {"001-001-000000103", "INSERT INTO notas_debito (numero, cliente_id, num_doc_modificado, fecha_emision, "
                             "estado_sri, numero_factura, xml_firmado) VALUES ('ND-P', " + cli +
                                 ", '001-001-000000001', " + el_dia + ", 'PENDIENTE', '001-001-000000103', '<x/>')"}},
      {T::LiquidacionCompra,
       {"001-001-000000104", "INSERT INTO liquidaciones_compra (numero, proveedor_id, fecha_emision, estado_sri, "
                             "numero_factura, xml_firmado) VALUES ('LC-P', " + prov + ", " + el_dia +
                                 ", 'PENDIENTE', '001-001-000000104', '<x/>')"}},
      {T::ComprobanteRetencion,
       {"001-001-000000105", "INSERT INTO retenciones_emitidas (numero, compra_id, proveedor_id, fecha_emision, "
                             "numero_factura, estado_sri, xml_firmado) VALUES ('RET-P', " + k + ", " + prov + ", " +
                                 el_dia + ", '001-001-000000105', 'PENDIENTE', '<x/>')"}},
  };
  std::vector<std::pair<std::string, std::string>> esperados;  // kind, its warning's start
  // Walking the program's own list, and not the map above, is what makes a new kind fail here: it
  // would be visited without having an entry.
  for (const auto t : reglas::kTiposDocumento) {
    const auto& f = reglas::fila_ciclo(t);
    // The internal return never goes to the authority; no report declares the guide.
    if (f.cod_doc.empty() || t == T::GuiaRemision) continue;
    SCOPED_TRACE(std::string(f.nombre));
    // Stops at a kind without an entry, since at() on the next line would otherwise throw and hide
    // which one it was.
    ASSERT_TRUE(en_proceso.contains(t)) << "no se sabe dejar en proceso una " << f.nombre;
    sql(en_proceso.at(t).second);
    // Only the beginning of the warning is kept: kind, number, date and state. The advice that
    // follows is compared in full in another test.
    esperados.push_back({std::string(f.nombre),
                         fmt::format("La {} {} del 10/12/2026 está en proceso en el SRI", f.nombre,
                                     en_proceso.at(t).first)});
  }
  // Each report is generated once, after every document is in, so it has to name all the kinds
  // together.
  const json avisos_ats = ats(2026, 12)["avisos"];
  const json avisos_iva = ok("reporte_iva_mensual", {{"anio", 2026}, {"mes", 12}})["avisos"];
  for (const auto& [nombre, inicio] : esperados)
    for (const json* avisos : {&avisos_ats, &avisos_iva})
      EXPECT_TRUE(std::any_of(avisos->begin(), avisos->end(),
                              [&](const json& a) { return a.get<std::string>().rfind(inicio, 0) == 0; }))
          << nombre << ": " << avisos->dump();
}

TEST_F(ContabilidadAts, MesYAnioFueraDeRangoSeRechazanAntesDeLeerNada) {
  struct Caso {
    int anio, mes;
    std::string error;
  };
  // When both are out of range the month is reported, which shows that it is checked first. The
  // years just outside are 2009 and 2101; the ends themselves, 2010 and 2100, are accepted in the
  // test of the empty month.
  const std::vector<Caso> casos = {
      {2024, 0, "Mes inválido (1-12)"}, {2024, 13, "Mes inválido (1-12)"}, {2009, 0, "Mes inválido (1-12)"},
      {2101, 13, "Mes inválido (1-12)"}, {2009, 5, "Año inválido"},       {2101, 5, "Año inválido"},
  };
  sql("UPDATE config SET value = '' WHERE key = 'ruc'");  // would refuse later
  for (const auto& c : casos)
    EXPECT_EQ(err("contabilidad_generar_ats", {{"anio", c.anio}, {"mes", c.mes}}), c.error) << c.anio << "-" << c.mes;
}

TEST_F(ContabilidadAts, ArgumentosQueNoSonEnterosDe32BitsSeRechazan) {
  // The last value is 2^32 + 2024: cut to 32 bits it would become the valid year 2024, and the
  // command would quietly answer for it. The others are a year as text, a month with decimals and
  // a month left out.
  for (const json& args : {json{{"anio", "2024"}, {"mes", 3}}, json{{"anio", 2024}, {"mes", 3.5}},
                           json{{"anio", 2024}}, json{{"anio", 4294969320LL}, {"mes", 3}}}) {
    auto r = invoke("contabilidad_generar_ats", args);
    EXPECT_FALSE(r) << args.dump();
  }
}

TEST_F(ContabilidadAts, ElRucDebeTenerTreceCaracteres) {
  // Twelve characters, fourteen and none. Only the length is at stake here; thirteen characters
  // with a bad content give another message further down.
  for (const char* ruc : {"179001234500", "17900123450011", ""}) {
    sql(std::string("UPDATE config SET value = '") + ruc + "' WHERE key = 'ruc'");
    EXPECT_EQ(err("contabilidad_generar_ats", {{"anio", 2024}, {"mes", 3}}),
              "Configure el RUC (13 dígitos) en Configuración antes de generar ATS")
        << ruc;
  }
  // A row that does not exist must read the same as an empty value.
  sql("DELETE FROM config WHERE key = 'ruc'");
  EXPECT_EQ(err("contabilidad_generar_ats", {{"anio", 2024}, {"mes", 3}}),
            "Configure el RUC (13 dígitos) en Configuración antes de generar ATS");
  // Thirteen characters that are no RUC the authority issued: the file is
  // not written, and the text says where to mend it.
  for (const char* ruc : {"17900ABC45001", "1790012345001"}) {
    // The row was deleted above, so an UPDATE would change nothing; deleting first also lets the
    // second round insert its own value.
    sql(std::string("DELETE FROM config WHERE key = 'ruc'; INSERT INTO config (key, value) VALUES ('ruc', '") + ruc +
        "')");
    // The first RUC has letters and the second a wrong check digit. These come from the rules on
    // the finished report, and the message sends the person to the configuration because that is
    // where the RUC is kept.
    const std::string e = err("contabilidad_generar_ats", {{"anio", 2024}, {"mes", 3}});
    EXPECT_NE(e.find("El RUC"), std::string::npos) << e;
    EXPECT_NE(e.find("Corríjalo en Configuración"), std::string::npos) << e;
  }
}

// A business name that leaves fewer than five letters or digits once its
// accents and signs go ("Ñu" is "Nu") is refused before the file is written.
TEST_F(ContabilidadAts, RazonSocialCortaSeRechazaAntesDeEscribir) {
  sql("UPDATE config SET value = 'Ñu' WHERE key = 'nombre_negocio'");
  const std::string e = err("contabilidad_generar_ats", {{"anio", 2024}, {"mes", 3}});
  EXPECT_NE(e.find("queda como 'Nu'"), std::string::npos) << e;
  // The blank counts: "Nu Nu" has four letters and reaches the five characters required. The
  // accented form is accepted because the reduced one is what gets measured.
  sql("UPDATE config SET value = 'Ñu Ñu' WHERE key = 'nombre_negocio'");
  EXPECT_STREQ(leer(xml(2024, 3)).select_node("/iva/razonSocial").node().child_value(), "Nu Nu");
}

TEST_F(ContabilidadAts, MesVacioDaLaCabeceraYUnEstablecimientoEnCero) {
  // The doubled apostrophe is SQL's way of writing one, so the stored name has a single
  // apostrophe, which the report turns into a blank.
  sql("UPDATE config SET value = 'Comercial & Hijos <S.A.> \"Andes\" O''Brien' WHERE key = 'nombre_negocio'");
  // The first month and the last that the command accepts, so both ends of its range are run with
  // an empty base.
  for (auto [anio, mes] : {std::pair{2010, 1}, std::pair{2100, 12}}) {
    json r = ats(anio, mes);
    const std::string x = r["xml"].get<std::string>();
    // Year and month come back as text, the month with two digits, in the form that the XML has.
    EXPECT_EQ(r["anio"], std::to_string(anio));
    EXPECT_EQ(r["mes"], mes < 10 ? "0" + std::to_string(mes) : std::to_string(mes));
    EXPECT_EQ(r["total_compras"], 0);
    EXPECT_EQ(r["total_ventas"], 0);
    EXPECT_EQ(r["total_anulados"], 0);
    EXPECT_EQ(r["valor_ventas"], 0.0);
    auto d = leer(x);
    EXPECT_STREQ(d.select_node("/iva/razonSocial").node().child_value(), "Comercial Hijos S A Andes O Brien");
    EXPECT_EQ(d.select_nodes("/iva/compras").size(), 0u);
    EXPECT_EQ(d.select_nodes("/iva/ventas").size(), 0u);
    EXPECT_EQ(d.select_nodes("/iva/anulados").size(), 0u);
    // Even without sales there must be one establishment row, because the header declares 001 and
    // the number of rows has to match it.
    EXPECT_EQ(hijos(d.select_node("//ventaEst").node()),
              (std::vector<std::string>{"codEstab=001", "ventasEstab=0.00", "ivaComp=0.00"}));
    validar_ats(x);
  }
  // The keys of the reply in their order.
  json r = ats(2024, 3);
  // Whoever reads the reply may depend on its order, so it is pinned here; iterating gives the
  // keys as they were added.
  std::vector<std::string> claves;
  for (auto it = r.begin(); it != r.end(); ++it) claves.push_back(it.key());
  EXPECT_EQ(claves, (std::vector<std::string>{"xml", "anio", "mes", "total_compras", "total_ventas", "total_anulados",
                                               "valor_ventas", "avisos"}));
  EXPECT_EQ(r["avisos"], json::array());
}

TEST_F(ContabilidadAts, ElPeriodoTerminaElUltimoDiaDelMesConFebreroBisiesto) {
  // One authorised invoice of 1.00 on each of these days; the month counts those of its own days.
  for (const char* f : {"2024-02-29 10:00:00", "2024-03-01 00:00:00", "2023-02-28 23:59:59", "2023-03-01 00:00:00",
                        "2100-02-28 12:00:00", "2100-02-29 12:00:00", "2024-04-30 18:00:00", "2024-05-01 00:00:00",
                        "2024-12-31 23:59:59", "2025-01-01 00:00:00", "2024-01-31", "2024-02-01T08:00:00"}) {
    // No number and no customer: each of these is an authorised invoice to the final consumer, and
    // only its date matters.
    Venta v;
    v.fecha = f;
    v.sin_iva = 1;
    venta(v);
  }
  // Each sale is worth 1.00, so the total is the number of sales that fell in the month.
  struct Caso {
    int anio, mes;
    double total;
  };
  // February 2024: the 1st (T form) and the 29th; February 2100 ends on the 28th
  // (the 29th of a common year is no day of it).
  const std::vector<Caso> casos = {{2024, 2, 2}, {2023, 2, 1}, {2100, 2, 1}, {2024, 4, 1},
                                   {2024, 12, 1}, {2024, 1, 1}, {2024, 3, 1}, {2025, 1, 1}};
  // Sales at midnight on the first and one second before the end belong to the month on their own
  // side, and a date without a time counts on its day. Comparing with a closing date that has no
  // time would lose the sale of 30 April at 18:00.
  for (const auto& c : casos)
    EXPECT_EQ(ats(c.anio, c.mes)["valor_ventas"].get<double>(), c.total) << c.anio << "-" << c.mes;
}

// The month's sales in the reply are a cent amount, never a binary tail of
// one: 0.10 + 0.20 is 0.30, not 0.30000000000000004.
TEST_F(ContabilidadAts, ElValorDeVentasEsEnCentavos) {
  for (double monto : {0.10, 0.20}) {
    Venta v;
    v.fecha = "2024-06-10 10:00:00";
    v.sin_iva = monto;
    venta(v);
  }
  // Compared exactly on purpose: EXPECT_DOUBLE_EQ allows a few units in the last place and would
  // accept 0.30000000000000004.
  EXPECT_EQ(ats(2024, 6)["valor_ventas"].get<double>(), 0.30);
}

TEST_F(ContabilidadAts, NumeroDeEstablecimientosActivos) {
  // With no active establishment the number is still 001, since the header cannot declare zero.
  sql("UPDATE establecimientos SET activo = 0");
  // The text is copied before the statement ends, because the document it points into is a
  // temporary and goes away with it.
  auto num = [&] { return std::string(leer(xml(2024, 3)).select_node("//numEstabRuc").node().child_value()); };
  EXPECT_EQ(num(), "001");
  sql("UPDATE establecimientos SET activo = 1 WHERE codigo = '001'");
  sql("INSERT INTO establecimientos (codigo, nombre, activo) VALUES ('002', 'Norte', 1), ('003', 'Cerrado', 0)");
  // This is a count of two active establishments, not the code of the second: the closed 003 does
  // not raise it.
  EXPECT_EQ(num(), "002");
}

// An access key of the business's own documents: date, document type, the
// business's RUC, test environment, series, secuencial, code and emission.
std::string clave_propia(const std::string& ddmmaaaa, const std::string& tipo, const std::string& serie, int sec) {
  // The thirteen digits of the RUC and the six of the series have to be passed complete for the
  // key to reach 49. The last digit is the number modulo 10, not a computed check digit.
  return fmt::format("{}{}{}2{}{:09d}123456781{}", ddmmaaaa, tipo, kRuc, serie, sec, sec % 10);
}

// Debit notes, purchase settlements and suppliers' credit notes live in their
// own tables: the month declares each kind that the authority authorised,
// and among the voided documents the authorised ones voided since, each with
// its own code.
TEST_F(ContabilidadAts, CadaTipoDeDocumentoAutorizadoSeDeclara) {
  const int64_t cli = cliente("RUC", "1790011223001", "Distribuidora Norte");
  const int64_t prov = proveedor("'1712345675'", "'CEDULA'");
  // Each note is worth 10.00 plus 1.50 of VAT, so the declared figures show at once whether one
  // note or several were counted. The authorisation is filled only when the state says that there
  // is one.
  auto nota_debito = [&](int sec, const std::string& estado, int anulada) {
    const std::string clave = clave_propia("05122026", "05", "001002", sec);
    sql(fmt::format("INSERT INTO notas_debito (cliente_id, num_doc_modificado, fecha_emision, establecimiento, "
                    "punto_emision, secuencial, numero_factura, clave_acceso, estado_sri, autorizacion_sri, "
                    "total_sin_impuestos, iva, valor_total, aplica_iva, anulada) VALUES ({}, '001-002-000000001', "
                    "'2026-12-05 10:00:00', '001', '002', '{:09d}', '001-002-{:09d}', '{}', '{}', {}, 10, 1.5, 11.5, "
                    "1, {})",
                    cli, sec, sec, clave, estado, estado == "AUTORIZADA" ? "'" + clave + "'" : "NULL", anulada));
  };
  // Four notes, one for each outcome: declared as a sale, declared as voided, and two that must
  // appear nowhere. The last is voided too, which shows that being voided is not enough.
  nota_debito(3, "AUTORIZADA", 0);
  nota_debito(4, "AUTORIZADA", 1);  // voided after its authorisation
  nota_debito(5, "PENDIENTE", 0);   // still with the authority
  nota_debito(6, "DEVUELTA", 1);    // never a document
  // The amounts agree with the two lines added below: 2 x 10 at 0 % and 1 x 10 at 15 %, so 30
  // without tax and 1.50 of VAT.
  auto liquidacion = [&](int sec, const std::string& estado, int anulada) {
    const std::string clave = clave_propia("07122026", "03", "001003", sec);
    sql(fmt::format("INSERT INTO liquidaciones_compra (proveedor_id, fecha_emision, establecimiento, punto_emision, "
                    "secuencial, numero_factura, clave_acceso, estado_sri, autorizacion_sri, subtotal_sin_impuestos, "
                    "iva, total, forma_pago, anulada) VALUES ({}, '2026-12-07 09:00:00', '001', '003', '{:09d}', "
                    "'001-003-{:09d}', '{}', '{}', {}, 30, 1.5, 31.5, 'EFECTIVO', {})",
                    prov, sec, sec, clave, estado, estado == "AUTORIZADA" ? "'" + clave + "'" : "NULL", anulada));
    const int64_t id = sql_int("SELECT MAX(id) FROM liquidaciones_compra");
    // The lines are needed for the split: the settlement's own row has a single subtotal of 30,
    // and the report must show 20.00 and 10.00.
    sql(fmt::format("INSERT INTO liquidacion_compra_detalles (liquidacion_id, descripcion, cantidad, precio_unitario, "
                    "iva_porcentaje) VALUES ({0}, 'maíz', 2, 10, 0), ({0}, 'flete', 1, 10, 15)",
                    id));
  };
  liquidacion(8, "AUTORIZADA", 0);
  liquidacion(9, "AUTORIZADA", 1);
  liquidacion(10, "PENDIENTE", 0);
  // A supplier's invoice and the credit note it gave on a return.
  const int64_t a = proveedor("'1791234567001'", "'RUC'");
  const std::string clave_factura = std::string(49, '4');
  // 40.00 at 15 %, with an authorisation of 49 fours, which is easy to recognise when the credit
  // note repeats it as the modified document's.
  const int64_t factura = compra(a, "FACTURA", "'001-002-000000050'", "2026-12-01 10:00:00", "'2026-12-01'",
                                 "'" + clave_factura + "'", 40, 6, "EFECTIVO");
  linea_compra(factura, 40, "15");
  const std::string clave_nc = std::string(49, '5');
  // The return happened on 10 December and the supplier's note is dated the 9th. The two days
  // differ so that the test can tell which one goes into which field.
  sql(fmt::format("INSERT INTO compra_devoluciones (compra_id, numero, fecha, subtotal, iva, total, numero_nc, "
                  "clave_acceso_nc, estado_sri_nc, fecha_emision_nc) VALUES ({}, 'ND-1', '2026-12-10 11:00:00', 10, "
                  "1.5, 11.5, '001-002-000000007', '{}', 'AUTORIZADO', '2026-12-09 00:00:00')",
                  factura, clave_nc));
  // The two MAX pick the return just added and the purchase's last line. The return's line has no
  // rate of its own here; it is tied to a purchase line taxed at 15 %.
  sql(fmt::format("INSERT INTO compra_devolucion_detalles (devolucion_id, compra_detalle_id, cantidad, "
                  "precio_unitario, subtotal) SELECT MAX(dv.id), MAX(d.id), 1, 10, 10 FROM compra_devoluciones dv, "
                  "compra_detalles d WHERE d.compra_id = {}",
                  factura));
  // A return without a supplier's note is no document.
  sql(fmt::format("INSERT INTO compra_devoluciones (compra_id, numero, fecha, subtotal, iva, total) VALUES ({}, "
                  "'ND-2', '2026-12-11 11:00:00', 5, 0.75, 5.75)",
                  factura));

  const std::string x = xml(2026, 12);
  validar_ats(x);
  auto d = leer(x);
  std::vector<std::string> compras;
  // One line of text for each purchase: type, number, the three amounts and the registration date,
  // enough to see in a single comparison what was declared and in what order.
  for (auto c : d.select_nodes("/iva/compras/detalleCompras"))
    compras.push_back(fmt::format("{} {}-{}-{} {}/{}/{} {}", c.node().child_value("tipoComprobante"),
                                  c.node().child_value("establecimiento"), c.node().child_value("puntoEmision"),
                                  c.node().child_value("secuencial"), c.node().child_value("baseImponible"),
                                  c.node().child_value("baseImpGrav"), c.node().child_value("montoIva"),
                                  c.node().child_value("fechaRegistro")));
  // The credit note goes with positive amounts and its own type, and is registered on the day of
  // the return. The second return, which has no supplier's note, is absent. Numbers lose their
  // leading zeros.
  EXPECT_EQ(compras, (std::vector<std::string>{"01 001-002-50 0.00/40.00/6.00 01/12/2026",
                                                "03 001-003-8 20.00/10.00/1.50 07/12/2026",
                                                "04 001-002-7 0.00/10.00/1.50 10/12/2026"}));
  auto nc = d.select_node("/iva/compras/detalleCompras[tipoComprobante='04']").node();
  EXPECT_STREQ(nc.child_value("fechaEmision"), "09/12/2026");
  EXPECT_STREQ(nc.child_value("autorizacion"), clave_nc.c_str());
  // The five fields about the modified document come from the purchase that the return belongs to:
  // type 01, number 001-002-50 and its authorisation.
  EXPECT_STREQ(nc.child_value("docModificado"), "01");
  EXPECT_STREQ(nc.child_value("estabModificado"), "001");
  EXPECT_STREQ(nc.child_value("ptoEmiModificado"), "002");
  EXPECT_STREQ(nc.child_value("secModificado"), "50");
  EXPECT_STREQ(nc.child_value("autModificado"), clave_factura.c_str());
  // child() gives a null node when the element does not exist, and a null node converts to false.
  EXPECT_FALSE(nc.child("formasDePago"));
  auto liq = d.select_node("/iva/compras/detalleCompras[tipoComprobante='03']").node();
  // Type 02 with ten digits is the cédula of the settlement's supplier.
  EXPECT_STREQ(liq.child_value("tpIdProv"), "02");
  EXPECT_STREQ(liq.child_value("idProv"), "1712345675");
  EXPECT_STREQ(liq.child_value("autorizacion"), clave_propia("07122026", "03", "001003", 8).c_str());

  auto ventas = d.select_nodes("/iva/ventas/detalleVentas");
  // Only note 3 is a sale. Settlements are purchases, and the voided, pending and returned notes
  // do not count.
  ASSERT_EQ(ventas.size(), 1u) << x;
  // Type 05 is the debit note's own code, in a row apart from invoices. The customer has a RUC, so
  // neither a customer type nor a name is written, but the related-party mark is.
  EXPECT_EQ(hijos(ventas[0].node()),
            (std::vector<std::string>{"tpIdCliente=04", "idCliente=1790011223001", "parteRelVtas=NO",
                                      "tipoComprobante=05", "tipoEmision=E", "numeroComprobantes=1",
                                      "baseNoGraIva=0.00", "baseImponible=0.00", "baseImpGrav=10.00",
                                      "montoIva=1.50", "montoIce=0.00", "valorRetIva=0.00", "valorRetRenta=0.00",
                                      "formasDePago="}));
  EXPECT_STREQ(d.select_node("/iva/totalVentas").node().child_value(), "10.00");

  std::vector<std::vector<std::string>> anulados;
  for (auto n : d.select_nodes("/iva/anulados/detalleAnulados")) anulados.push_back(hijos(n.node()));
  // Only the authorised documents that were voided, each with its own code and key: debit note 4
  // and settlement 9. The returned note 6 is voided as well and is left out.
  EXPECT_EQ(anulados, (std::vector<std::vector<std::string>>{
                          {"tipoComprobante=05", "establecimiento=001", "puntoEmision=002", "secuencialInicio=4",
                           "secuencialFin=4", "autorizacion=" + clave_propia("05122026", "05", "001002", 4)},
                          {"tipoComprobante=03", "establecimiento=001", "puntoEmision=003", "secuencialInicio=9",
                           "secuencialFin=9", "autorizacion=" + clave_propia("07122026", "03", "001003", 9)}}));
}

// Voided documents of one type, point and authorisation whose numbers follow
// each other are one range; a gap, another point or another authorisation
// starts a new one, and a single document is a range of one.
TEST_F(ContabilidadAts, AnuladosConsecutivosSonUnRango) {
  // The sales differ in number and authorisation only, so these two alone decide where one range
  // ends and the next begins.
  auto anulada = [&](const std::string& numero, const std::string& autorizacion) {
    venta({.fecha = "2026-12-05 10:00:00", .sin_iva = 1, .anulada = 1, .numero_factura_sql = "'" + numero + "'",
           .autorizacion_sql = "'" + autorizacion + "'"});
  };
  anulada("001-002-000000010", "1234567890");
  anulada("001-002-000000011", "1234567890");
  anulada("001-002-000000012", "1234567890");
  anulada("001-002-000000014", "1234567890");  // a gap
  anulada("001-003-000000015", "1234567890");  // another point
  anulada("001-003-000000016", "9876543210");  // another authorisation
  // Each range is written as point, first..last and authorisation, which keeps the expected list
  // readable.
  std::vector<std::string> rangos;
  // The document outlives the loop: its nodes point into it.
  const auto doc = leer(xml(2026, 12));
  for (auto a : doc.select_nodes("/iva/anulados/detalleAnulados"))
    rangos.push_back(fmt::format("{}-{} {}..{} {}", a.node().child_value("establecimiento"),
                                 a.node().child_value("puntoEmision"), a.node().child_value("secuencialInicio"),
                                 a.node().child_value("secuencialFin"), a.node().child_value("autorizacion")));
  // Grouping helps with printed documents, which share a ten-digit authorisation. An access key
  // contains the document's number, so two documents with keys of their own never share a range.
  EXPECT_EQ(rangos, (std::vector<std::string>{"001-002 10..12 1234567890", "001-002 14..14 1234567890",
                                               "001-003 15..15 1234567890", "001-003 16..16 9876543210"}));
}

// A purchase belongs to the month it was registered in, whatever the day its
// document was issued: a bill of 28 November registered on 19 December is
// December's.
TEST_F(ContabilidadAts, CompraDelMesEnQueSeRegistra) {
  const int64_t a = proveedor("'1791234567001'", "'RUC'");
  compra(a, "FACTURA", "'001-002-000000070'", "2026-12-19 16:00:00", "'2026-11-28'", "'" + std::string(49, '6') + "'",
         20, 3, "EFECTIVO");
  // Nothing in November, though the document is dated then: the registration date decides the
  // month.
  EXPECT_EQ(leer(xml(2026, 11)).select_nodes("/iva/compras/detalleCompras").size(), 0u);
  auto d = leer(xml(2026, 12));
  auto c = d.select_node("/iva/compras/detalleCompras").node();
  // The issue date is still declared as it is. It may fall in another month as long as it is not
  // later than the registration nor more than a year older.
  EXPECT_STREQ(c.child_value("fechaRegistro"), "19/12/2026");
  EXPECT_STREQ(c.child_value("fechaEmision"), "28/11/2026");
}

// Each sale counts for the establishment of its own number, an inactive one
// too; 000 is never an establishment.
TEST_F(ContabilidadAts, EstablecimientosDeLosNumerosDeLosDocumentos) {
  // The closed establishment and the active 000 are the two exceptions: the first must appear
  // because it has a sale, and the second must not although it is active.
  sql("INSERT INTO establecimientos (codigo, nombre, activo) VALUES ('002', 'Cerrado', 0), ('000', 'Matriz', 1)");
  // The sale's column says 001 and its number begins with 002. The number wins, so the 12.00 go to
  // establishment 002.
  venta({.fecha = "2026-12-03 10:00:00", .sin_iva = 12, .establecimiento = "001",
         .numero_factura_sql = "'002-001-000000005'"});
  // Without a document number the sale falls back on its establishment column, here 001 by
  // default.
  venta({.fecha = "2026-12-04 10:00:00", .sin_iva = 3});
  auto d = leer(xml(2026, 12));
  std::vector<std::vector<std::string>> est;
  for (auto e : d.select_nodes("/iva/ventasEstablecimiento/ventaEst")) est.push_back(hijos(e.node()));
  EXPECT_EQ(est, (std::vector<std::vector<std::string>>{{"codEstab=001", "ventasEstab=3.00", "ivaComp=0.00"},
                                                        {"codEstab=002", "ventasEstab=12.00", "ivaComp=0.00"}}));
  // The header's number has to be the number of rows written, two here, and not the number of
  // active establishments in the table.
  EXPECT_STREQ(d.select_node("/iva/numEstabRuc").node().child_value(), "002");
}

// The payment form of a sale in the ATS is the one its invoice carries, by
// the one table both use; customer type and name go only with a passport,
// the related-party mark on every row but the final consumer's.
TEST_F(ContabilidadAts, FormaDePagoDeLaFacturaYCamposPorTipoDeCliente) {
  // Eleven forms, some under names that other parts of the program may not use. MIXTO has no
  // partial payments recorded, so the form itself is what gets translated.
  const std::vector<std::string> formas = {"EFECTIVO", "CREDITO",  "DEPOSITO", "PREPAGO", "DINERO_ELECTRONICO",
                                           "CHEQUE",   "TRANSFER", "TARJETA_DEBITO", "TARJETA_CREDITO", "CANJE",
                                           "MIXTO"};
  for (std::size_t i = 0; i < formas.size(); ++i) {
    // Each form has a customer of its own, since sales to the same customer would be joined in one
    // row and their forms mixed.
    const int64_t c = cliente("PASAPORTE", fmt::format("AB{:05d}", i), "Cliente Ñandú " + std::to_string(i));
    venta({.cliente_sql = std::to_string(c), .fecha = "2026-12-05 10:00:00", .sin_iva = 1, .forma = formas[i]});
  }
  // A sale without a customer adds the final consumer's row, which is checked at the end.
  venta({.fecha = "2026-12-06 10:00:00", .sin_iva = 1});
  const std::string x = xml(2026, 12);
  validar_ats(x);
  auto d = leer(x);
  for (std::size_t i = 0; i < formas.size(); ++i) {
    SCOPED_TRACE(formas[i]);
    auto fila = d.select_node(fmt::format("/iva/ventas/detalleVentas[idCliente='AB{:05d}']", i).c_str()).node();
    ASSERT_TRUE(fila);
    // The expected code comes from the function that the invoice uses, so the test asks for
    // agreement between the two and does not repeat the table. One literal below keeps the
    // comparison from being purely circular.
    EXPECT_STREQ(fila.child("formasDePago").child_value("formaPago"),
                 codigo_forma_pago_de_venta(formas[i], std::nullopt).c_str());
    EXPECT_STREQ(fila.child_value("tpIdCliente"), "06");
    EXPECT_STREQ(fila.child_value("parteRelVtas"), "NO");
    // The customer type and the name are written because type 06 is a passport; the name goes
    // without its accents.
    EXPECT_STREQ(fila.child_value("tipoCliente"), "01");
    EXPECT_EQ(std::string(fila.child_value("denoCli")), "Cliente Nandu " + std::to_string(i));
  }
  // What a sale on credit carries on its invoice and in the ATS.
  EXPECT_EQ(codigo_forma_pago_de_venta("CREDITO", std::nullopt), "20");
  // The passport rows above have all three elements, so their absence here is due to the customer
  // type.
  auto cf = d.select_node("/iva/ventas/detalleVentas[tpIdCliente='07']").node();
  EXPECT_FALSE(cf.child("parteRelVtas"));
  EXPECT_FALSE(cf.child("tipoCliente"));
  EXPECT_FALSE(cf.child("denoCli"));
}

// The month worked out by hand: March 2024.
class MesDeMarzo : public ContabilidadAts {
 protected:
  MesDeMarzo() {
    sql("UPDATE config SET value = 'Ferretería Núñez & Hijos <S.A.> \"El Clavo\" O''Brien' WHERE key = "
        "'nombre_negocio'");
    // The figures by establishment below assume that 001 is the only active one at the start, so a
    // change in the initial data is reported here and not as a strange total.
    EXPECT_EQ(sql_text("SELECT group_concat(codigo) FROM establecimientos WHERE activo = 1"), "001");
    sql("INSERT INTO establecimientos (codigo, nombre, activo) VALUES ('002', 'Norte', 1)");

    const int64_t a = proveedor("'1791234567001'", "'RUC'");
    // Without an identification type, the report has to work it out from the number: ten digits
    // are declared as a cédula, type 02.
    const int64_t b = proveedor("'1712345675'", "NULL");
    // Has neither RUC nor type. Its only purchase stays outside March, because a purchase from
    // such a supplier stops the whole file.
    const int64_t sin_ruc = proveedor("NULL", "NULL");

    // P1: 50.00 of 0 % goods and 100.00 of 15 % goods.
    p1 = compra(a, "FACTURA", "'001-002-000000123'", "2024-03-05 10:15:00", "'2024-03-04'", "'" + kClave1 + "'",
                150, 15, "TRANSFERENCIA");
    // The two lines add up to the purchase's 150 and split it into the two bases that the report
    // declares.
    linea_compra(p1, 50, "0");
    linea_compra(p1, 100, "15");
    // 50 x 1.75 % = 0.875 must come out as 0.88. The VAT lines are 10 % and 20 % of 15.00 and go
    // to the boxes for those rates.
    retencion(p1, {{"RENTA", "312", 50, 1.75, 0.875}, {"IVA", "725", 15, 10, 1.5}, {"IVA", "727", 15, 20, 3}});
    // A second valid voucher on the same purchase: its amounts are added to the first one's, but
    // the purchase line identifies only the first voucher.
    retencion(p1, {{"RENTA", "3440", 100, 2.75, 2.75}, {"IVA", "721", 15, 30, 4.5}});
    // Annulled, so none of its amounts reach the purchase. It is authorised all the same and
    // appears among the voided documents as number 3.
    retencion(p1, {{"RENTA", "332", 150, 1, 1.5}, {"IVA", "731", 15, 100, 15}}, /*anulada=*/1);

    // P2: an older purchase without per-line rates; taxed as a whole.
    p2 = compra(b, "FACTURA", "'002-010-000000000'", "2024-03-20 09:00:00", "NULL", "'" + kClave2 + "'", 80.125,
                12.019, "EFECTIVO");
    // Withholdings of 50 %, 70 % and 100 %, each for its own box. The values 1, 2 and 3 are not
    // those shares of the VAT, which gives warnings but does not stop the file.
    retencion(p2, {{"IVA", "723", 12, 50, 1}, {"IVA", "729", 12, 70, 2}, {"IVA", "731", 12, 100, 3}});

    // P6: emitted on the last day of the month, registered the next: April's.
    p6 = compra(a, "FACTURA", "'001-002-000000200'", "2024-04-01 08:00:00", "'2024-03-31'", "'" + kClave6 + "'", 10,
                1.5, "CREDITO");
    // Gives the purchase its taxed base, so that April can show 10.00 under 15 %.
    linea_compra(p6, 10, "15");

    // Not reported: informal, voided, registered the month before, registered the month after.
    compra(a, "INFORMAL", "NULL", "2024-03-10 10:00:00", "NULL", "NULL", 99, 0, "EFECTIVO");
    // Within the month and with a valid number; its state is the only reason for leaving it out.
    compra(a, "FACTURA", "'001-002-000000300'", "2024-03-10 10:00:00", "NULL", "NULL", 99, 0, "EFECTIVO", "ANULADA");
    compra(a, "FACTURA", "'001-002-000000301'", "2024-02-29 10:00:00", "'2024-02-28'", "NULL", 99, 0, "EFECTIVO");
    compra(sin_ruc, "FACTURA", "'001-002-000000302'", "2024-05-02 10:00:00", "'2024-04-01'", "NULL", 99, 0,
           "EFECTIVO");

    const int64_t c1 = cliente("CEDULA", "1712345678", "José Peña & Cía");
    // The name has signs that would break the XML, but this customer has a RUC and so the name is
    // not written.
    const int64_t c2 = cliente("RUC", "1790011223001", "Distribuidora Ñ <Norte>");
    const std::string s1 = std::to_string(c1), s2 = std::to_string(c2);
    // The sales are spread over the month so that the customers alternate. The first customer's
    // three invoices must end up in one row: 10 + 5 without tax, 20 + 40 taxed and 3 + 6 of VAT.
    venta({.cliente_sql = s1, .fecha = "2024-03-01 08:00:00", .sin_iva = 10, .con_iva = 20, .iva = 3});
    venta({.cliente_sql = s2, .fecha = "2024-03-10 11:00:00", .con_iva = 100, .iva = 15, .forma = "TRANSFERENCIA"});
    venta({.cliente_sql = s1, .fecha = "2024-03-15 12:00:00", .con_iva = 40, .iva = 6});
    venta({.cliente_sql = s1, .fecha = "2024-03-16 09:30:00", .sin_iva = 5, .forma = "TARJETA_CREDITO",
           .establecimiento = "002"});
    // The last second of the month, and no customer: it checks the upper end of the period and
    // gives the final consumer's row.
    venta({.fecha = "2024-03-31 23:59:59", .sin_iva = 1, .con_iva = 2, .iva = 0.3, .establecimiento = "002"});
    // Not counted: pending, a sales note, next month, voided.
    venta({.cliente_sql = s1, .fecha = "2024-03-05", .sin_iva = 500, .estado_sri = "PENDIENTE"});
    // The 500.00 in each of these is large enough for the totals to show at once if one of them
    // slips in.
    venta({.cliente_sql = s1, .fecha = "2024-03-05", .sin_iva = 500, .tipo = "NOTA_VENTA", .estado_sri = "NO_APLICA"});
    // The first instant of April, the counterpart of the last second of March above.
    venta({.cliente_sql = s1, .fecha = "2024-04-01 00:00:00", .sin_iva = 500});
    // Voided: reported by number when it has three pieces.
    venta({.cliente_sql = s1, .fecha = "2024-03-12", .sin_iva = 500, .anulada = 1,
           .numero_factura_sql = "'001-002-000000098'", .clave_sql = "'" + kAutorizacion + "'",
           .autorizacion_sql = "'" + kAutorizacion + "'"});
    // It has a complete number but was never authorised, so its three pieces are not enough to
    // declare it as voided.
    venta({.fecha = "2024-03-13", .sin_iva = 7, .tipo = "NOTA_VENTA", .estado_sri = "NO_APLICA", .anulada = 1,
           .numero_factura_sql = "'001-002-000000099'", .clave_sql = "'" + kClaveAnulada + "'"});
    // This and the next two are authorised and voided, but their numbers have one piece, two
    // pieces and only blanks. Without establishment, point and number there is nothing to declare.
    venta({.fecha = "2024-03-14", .sin_iva = 7, .anulada = 1, .numero_factura_sql = "'15'"});
    venta({.fecha = "2024-03-14", .sin_iva = 7, .anulada = 1, .numero_factura_sql = "'001-002'"});
    venta({.fecha = "2024-03-14", .sin_iva = 7, .anulada = 1, .numero_factura_sql = "'  '"});
  }

  // Ids of the purchases that the tests go back to when they change a state or add a voucher.
  int64_t p1 = 0, p2 = 0, p6 = 0;
};

TEST_F(MesDeMarzo, TotalesDeLaRespuesta) {
  json r = ats(2024, 3);
  EXPECT_EQ(r["anio"], "2024");
  EXPECT_EQ(r["mes"], "03");
  // The two purchases registered in March. The informal one, the voided one and those of other
  // months are not counted.
  EXPECT_EQ(r["total_compras"], 2);
  // Counts rows, not invoices: five invoices make three rows, one for each customer.
  EXPECT_EQ(r["total_ventas"], 3);
  // The invoice 001-002-98 and the annulled voucher 3.
  EXPECT_EQ(r["total_anulados"], 2);
  // 30 + 100 + 40 + 5 + 3
  EXPECT_DOUBLE_EQ(r["valor_ventas"].get<double>(), 178.0);
  // The withholdings of P1 and P2 are not all the shares of their VAT: the
  // person is told, and the file is written.
  EXPECT_FALSE(r["avisos"].empty());
}

// The published schema judges the full month too, where purchases, withholdings, sales and voided
// documents appear together.
TEST_F(MesDeMarzo, ElDocumentoCumpleElEsquema) { validar_ats(xml(2024, 3)); }

TEST_F(MesDeMarzo, ComprasConSusBasesYRetencionesEnSuCasilla) {
  auto d = leer(xml(2024, 3));
  auto compras = d.select_nodes("/iva/compras/detalleCompras");
  ASSERT_EQ(compras.size(), 2u);
  // In the order they were registered.
  const std::vector<std::string> p1 = {
      "codSustento=01", "tpIdProv=01", "idProv=1791234567001", "tipoComprobante=01", "parteRel=NO",
      "fechaRegistro=05/03/2024", "establecimiento=001", "puntoEmision=002", "secuencial=123",
      "fechaEmision=04/03/2024", "autorizacion=" + kClave1, "baseNoGraIva=0.00",
      "baseImponible=50.00", "baseImpGrav=100.00", "baseImpExe=0.00", "montoIce=0.00", "montoIva=15.00",
      "valRetBien10=1.50", "valRetServ20=3.00", "valorRetBienes=4.50", "valRetServ50=0.00",
      "valorRetServicios=0.00", "valRetServ100=0.00", "totbasesImpReemb=0.00", "pagoExterior=",
      "air=", "estabRetencion1=001", "ptoEmiRetencion1=001", "secRetencion1=1",
      "autRetencion1=" + autorizacion_retencion(1), "fechaEmiRet1=06/03/2024"};
  // Comparing the full list also shows what is absent: there is no formasDePago, because 150 + 15
  // is under USD 1,000.00. The 10 % and 20 % come from voucher 1 and the 30 % from voucher 2, yet
  // only voucher 1 is identified.
  EXPECT_EQ(hijos(compras[0].node()), p1);
  std::vector<std::vector<std::string>> air;
  for (auto det : compras[0].node().child("air").children("detalleAir")) air.push_back(hijos(det));
  // One line for each code from both valid vouchers. Code 332 is missing because its voucher is
  // annulled.
  EXPECT_EQ(air, (std::vector<std::vector<std::string>>{
                     {"codRetAir=312", "baseImpAir=50.00", "porcentajeAir=1.75", "valRetAir=0.88"},
                     {"codRetAir=3440", "baseImpAir=100.00", "porcentajeAir=2.75", "valRetAir=2.75"}}));

  const std::vector<std::string> p2 = {
      "codSustento=01", "tpIdProv=02", "idProv=1712345675", "tipoComprobante=01", "parteRel=NO",
      "fechaRegistro=20/03/2024", "establecimiento=002", "puntoEmision=010", "secuencial=1",
      "fechaEmision=20/03/2024", "autorizacion=" + kClave2, "baseNoGraIva=0.00",
      "baseImponible=0.00", "baseImpGrav=80.13", "baseImpExe=0.00", "montoIce=0.00", "montoIva=12.02",
      "valRetBien10=0.00", "valRetServ20=0.00", "valorRetBienes=0.00", "valRetServ50=1.00",
      "valorRetServicios=2.00", "valRetServ100=3.00", "totbasesImpReemb=0.00", "pagoExterior=",
      "estabRetencion1=001", "ptoEmiRetencion1=001", "secRetencion1=4", "autRetencion1=" + autorizacion_retencion(4),
      "fechaEmiRet1=06/03/2024"};
  // Without rates on its lines the purchase is taxed as a whole, 80.125 printed as 80.13. The
  // missing issue date is replaced by the registration date, and the number 000000000 becomes 1.
  // With no income-tax lines there is no air block.
  EXPECT_EQ(hijos(compras[1].node()), p2);

  // P6 was registered on 1 April: it is April's purchase, not March's.
  auto abril = leer(xml(2024, 4));
  // April has this purchase alone; the one from the supplier without RUC was registered in May,
  // although it was issued in April.
  ASSERT_EQ(abril.select_nodes("/iva/compras/detalleCompras").size(), 1u);
  auto p6 = abril.select_nodes("/iva/compras/detalleCompras")[0].node();
  EXPECT_STREQ(p6.child("fechaRegistro").child_value(), "01/04/2024");
  EXPECT_STREQ(p6.child("fechaEmision").child_value(), "31/03/2024");
  EXPECT_STREQ(p6.child("secuencial").child_value(), "200");
  EXPECT_STREQ(p6.child("baseImponible").child_value(), "0.00");
  EXPECT_STREQ(p6.child("baseImpGrav").child_value(), "10.00");
  EXPECT_FALSE(p6.child("formasDePago"));  // USD 1,000.00 or less
  EXPECT_FALSE(p6.child("air"));
  EXPECT_FALSE(p6.child("estabRetencion1"));
}

// A voucher the authority never authorised withheld nothing: its values are
// not declared and it identifies no withholding on the purchase line.
TEST_F(MesDeMarzo, RetencionNoAutorizadaNoSeDeclara) {
  // Each state is tried on its own because each is stored for a different reason, and none of them
  // is an authorisation.
  for (const std::string estado : {"NO_APLICA", "PENDIENTE", "RECHAZADA"}) {
    SCOPED_TRACE(estado);
    // Changes the three vouchers of the first purchase at once, so none that is valid remains. The
    // state is simply overwritten on each round.
    sql("UPDATE retenciones_emitidas SET estado_sri = '" + estado + "' WHERE compra_id = " + std::to_string(p1));
    const std::string x = xml(2024, 3);
    validar_ats(x);
    auto d = leer(x);
    auto compra = d.select_nodes("/iva/compras/detalleCompras")[0].node();
    // The boxes are required elements, so they stay in the file with 0.00 and do not disappear.
    for (const char* campo : {"valRetBien10", "valRetServ20", "valorRetBienes", "valRetServ50", "valorRetServicios",
                              "valRetServ100"})
      EXPECT_STREQ(compra.child(campo).child_value(), "0.00") << campo;
    // The income-tax block and the voucher's fields are optional, and these are left out entirely.
    EXPECT_FALSE(compra.child("air"));
    EXPECT_FALSE(compra.child("estabRetencion1"));
    EXPECT_FALSE(compra.child("autRetencion1"));
    // The other purchase keeps its authorised voucher.
    EXPECT_STREQ(d.select_nodes("/iva/compras/detalleCompras")[1].node().child("secRetencion1").child_value(), "4");
  }
}

// One row per customer and document type, in the order they first appear,
// with every payment form its invoices were paid with listed inside.
TEST_F(MesDeMarzo, VentasAgrupadasPorClienteYTipoConSusFormasDePago) {
  auto d = leer(xml(2024, 3));
  std::vector<std::vector<std::string>> grupos;
  for (auto v : d.select_nodes("/iva/ventas/detalleVentas")) {
    grupos.push_back(hijos(v.node()));
    std::string pagos;
    // hijos goes one level deep and shows formasDePago without its content, so the codes are
    // gathered here and added as a last entry.
    for (auto f : v.node().child("formasDePago").children("formaPago"))
      pagos += (pagos.empty() ? "" : ",") + std::string(f.child_value());
    grupos.back().push_back("pago=" + pagos);
  }
  // Related party on every row but the final consumer's; customer type and
  // name only for a passport.
  auto grupo = [](std::string tp, std::string id, int n, std::string sin, std::string con, std::string iva,
                  std::string pago) {
    // Builds the expected row from what changes between customers; the fixed fields are written
    // once below.
    std::vector<std::string> g = {"tpIdCliente=" + tp, "idCliente=" + id};
    if (tp != "07") g.push_back("parteRelVtas=NO");
    for (const std::string& s : std::vector<std::string>{
             "tipoComprobante=01", "tipoEmision=E", "numeroComprobantes=" + std::to_string(n), "baseNoGraIva=0.00",
             "baseImponible=" + sin, "baseImpGrav=" + con, "montoIva=" + iva, "montoIce=0.00", "valorRetIva=0.00",
             "valorRetRenta=0.00", "formasDePago=", "pago=" + pago})
      g.push_back(s);
    return g;
  };
  // Cash and credit card give "01,19" in one row for the first customer. The transfer of the
  // second gives 20, and the final consumer closes the list because that sale is the last of the
  // month.
  EXPECT_EQ(grupos, (std::vector<std::vector<std::string>>{
                        grupo("05", "1712345678", 3, "15.00", "60.00", "9.00", "01,19"),
                        grupo("04", "1790011223001", 1, "0.00", "100.00", "15.00", "20"),
                        grupo("07", "9999999999999", 1, "1.00", "2.00", "0.30", "01"),
                    }));
  // The bases of the three rows, without VAT: 75 + 100 + 3.
  EXPECT_STREQ(d.select_node("/iva/totalVentas").node().child_value(), "178.00");
}

// A sale paid in parts lists each of its forms once on its customer's row.
TEST_F(MesDeMarzo, VentaMixtaDeclaraCadaFormaDePago) {
  // The date and time identify the sale: no other one in the month has them.
  const int64_t v = sql_int("SELECT id FROM ventas WHERE fecha = '2024-03-10 11:00:00'");
  sql("UPDATE ventas SET forma_pago = 'MIXTO' WHERE id = " + std::to_string(v));
  // The parts add up to the sale's total, 15 + 80 + 20 = 115. Cash appears twice on purpose, since
  // the report may list a form only once in a row.
  sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (" + std::to_string(v) + ", 'EFECTIVO', 15), (" +
      std::to_string(v) + ", 'TARJETA_CREDITO', 80), (" + std::to_string(v) + ", 'EFECTIVO', 20)");
  const std::string x = xml(2024, 3);
  validar_ats(x);
  auto d = leer(x);
  std::vector<std::string> formas;
  for (auto f : d.select_nodes("/iva/ventas/detalleVentas[idCliente='1790011223001']/formasDePago/formaPago"))
    formas.push_back(f.node().child_value());
  EXPECT_EQ(formas, (std::vector<std::string>{"01", "19"}));
  // Two forms must not split the customer into two rows.
  EXPECT_EQ(d.select_nodes("/iva/ventas/detalleVentas[idCliente='1790011223001']").size(), 1u);
}

// An authorised credit note of the month goes in as its own document type
// and takes its bases off the sales; an internal return (never sent to the
// authority) does not. What a customer withheld on an invoice is declared
// on its group.
TEST_F(MesDeMarzo, NotasDeCreditoYRetencionesRecibidas) {
  const std::string jose = std::to_string(sql_int("SELECT id FROM clientes WHERE identificacion = '1712345678'"));
  // The invoice of 40.00 that the notes and the withholdings refer to.
  const std::string factura = std::to_string(sql_int("SELECT id FROM ventas WHERE fecha = '2024-03-15 12:00:00'"));
  // Three notes for one invoice: authorised in March, internal, and authorised in April. Only the
  // first belongs in this report.
  sql("INSERT INTO notas_credito (numero, venta_id, cliente_id, fecha, motivo, subtotal_sin_iva, subtotal_con_iva, "
      "iva, total, estado_sri, numero_factura_nc) VALUES ('NC-1', " + factura + ", " + jose +
      ", '2024-03-20 10:00:00', 'devuelve', 1.5, 10, 1.5, 13, 'AUTORIZADA', '001-002-000000004'), "
      "('NC-2', " + factura + ", " + jose + ", '2024-03-21 10:00:00', 'devuelve', 0, 20, 3, 23, 'NO_APLICA', NULL), "
      "('NC-3', " + factura + ", " + jose + ", '2024-04-02 10:00:00', 'devuelve', 0, 20, 3, 23, 'AUTORIZADA', "
      "'001-002-000000005')");
  // 30 % of the 6.00 of VAT is 1.80 and 1.75 % of the base of 40.00 is 0.70. Both are recorded
  // against the invoice, so they go to the invoices' row.
  sql("INSERT INTO retenciones_recibidas (venta_id, tipo, codigo_sri, base_imponible, porcentaje, valor, "
      "numero_comprobante, fecha_emision) VALUES (" + factura + ", 'IVA', '725', 6, 30, 1.8, '001-001-1', "
      "'2024-03-15'), (" + factura + ", 'RENTA', '312', 40, 1.75, 0.7, '001-001-1', '2024-03-15')");
  const std::string x = xml(2024, 3);
  validar_ats(x);
  auto d = leer(x);
  std::vector<std::vector<std::string>> grupos;
  for (auto v : d.select_nodes("/iva/ventas/detalleVentas")) grupos.push_back(hijos(v.node()));
  // The three rows of the month and one for the credit note, which follows them.
  ASSERT_EQ(grupos.size(), 4u) << x;
  // The invoices' row keeps its full bases: the credit note is declared beside it and is not
  // subtracted from it.
  EXPECT_EQ(grupos[0], (std::vector<std::string>{
                           "tpIdCliente=05", "idCliente=1712345678", "parteRelVtas=NO", "tipoComprobante=01", "tipoEmision=E", "numeroComprobantes=3",
                           "baseNoGraIva=0.00", "baseImponible=15.00", "baseImpGrav=60.00", "montoIva=9.00",
                           "montoIce=0.00", "valorRetIva=1.80", "valorRetRenta=0.70", "formasDePago="}));
  // Same customer, document type 04, with positive amounts and no payment forms. The withholdings
  // stay on the invoice's row and are not repeated here.
  EXPECT_EQ(grupos[3], (std::vector<std::string>{
                           "tpIdCliente=05", "idCliente=1712345678", "parteRelVtas=NO", "tipoComprobante=04", "tipoEmision=E", "numeroComprobantes=1",
                           "baseNoGraIva=0.00", "baseImponible=1.50", "baseImpGrav=10.00", "montoIva=1.50",
                           "montoIce=0.00", "valorRetIva=0.00", "valorRetRenta=0.00"}));
  // Every row's bases, the credit note's 11.50 included: 178 + 11.50. The
  // establishment's sales are net of what it gave back: 170 - 11.50.
  EXPECT_STREQ(d.select_node("/iva/totalVentas").node().child_value(), "189.50");
  EXPECT_STREQ(d.select_node("/iva/ventasEstablecimiento/ventaEst/ventasEstab").node().child_value(), "158.50");
  // The reply gives the same figure as totalVentas in the file, not the net one of the
  // establishment.
  EXPECT_DOUBLE_EQ(ats(2024, 3)["valor_ventas"].get<double>(), 189.5);
}

TEST_F(MesDeMarzo, UnaVentaEstPorEstablecimiento) {
  // One active establishment without sales and one closed without sales: the first has to be
  // listed with zero and the second not at all.
  sql("INSERT INTO establecimientos (codigo, nombre, activo) VALUES ('003', 'Sur', 1), ('004', 'Cerrado', 0)");
  auto d = leer(xml(2024, 3));
  std::vector<std::vector<std::string>> est;
  for (auto e : d.select_nodes("/iva/ventasEstablecimiento/ventaEst")) est.push_back(hijos(e.node()));
  // 001 has 30 + 100 + 40 = 170 and 002 has 5 + 3 = 8. Together they make the 178.00 of the month,
  // as there are no credit notes here.
  EXPECT_EQ(est, (std::vector<std::vector<std::string>>{{"codEstab=001", "ventasEstab=170.00", "ivaComp=0.00"},
                                                        {"codEstab=002", "ventasEstab=8.00", "ivaComp=0.00"},
                                                        {"codEstab=003", "ventasEstab=0.00", "ivaComp=0.00"}}));
  EXPECT_STREQ(d.select_node("/iva/numEstabRuc").node().child_value(), "003");
}

// Only what the authority authorised and was annulled afterwards, each with
// its own type: the voided authorised invoice (01) and the annulled
// authorised withholding voucher (07). A voided sale whose attempt the
// authority returned, or that was never sent, was never a document.
TEST_F(MesDeMarzo, AnuladosSoloLoAutorizadoConSuPropioTipo) {
  // The cases to leave out have complete numbers, so nothing but their state can exclude them.
  venta({.fecha = "2024-03-18", .sin_iva = 7, .tipo = "NOTA_VENTA", .estado_sri = "RECHAZADA", .anulada = 1,
         .numero_factura_sql = "'001-002-000000100'", .clave_sql = "'" + kClaveAnulada + "'"});
  venta({.fecha = "2024-03-18", .sin_iva = 7, .estado_sri = "PENDIENTE", .anulada = 1,
         .numero_factura_sql = "'001-002-000000101'"});
  // Annulled like voucher 3 and on a valid purchase, but rejected by the authority: the annulment
  // alone does not make it a document.
  retencion(p2, {{"RENTA", "312", 10, 1.75, 0.18}}, /*anulada=*/1, "RECHAZADA");
  const std::string x = xml(2024, 3);
  validar_ats(x);
  auto d = leer(x);
  std::vector<std::vector<std::string>> anulados;
  for (auto a : d.select_nodes("/iva/anulados/detalleAnulados")) anulados.push_back(hijos(a.node()));
  // The list is the one the month had at the start: the three additions changed nothing. Each
  // entry has the key that it was authorised under.
  EXPECT_EQ(anulados, (std::vector<std::vector<std::string>>{
                          {"tipoComprobante=01", "establecimiento=001", "puntoEmision=002", "secuencialInicio=98",
                           "secuencialFin=98", "autorizacion=" + kAutorizacion},
                          {"tipoComprobante=07", "establecimiento=001", "puntoEmision=001", "secuencialInicio=3",
                           "secuencialFin=3", "autorizacion=" + autorizacion_retencion(3)}}));
}

TEST_F(MesDeMarzo, ElMismoMesDaElMismoTextoYNoCambiaNada) {
  // SQLite's total_changes counts the rows changed through a connection since it was opened, so an
  // equal count after two runs shows that the report writes nothing, not even a row that is later
  // restored.
  const auto antes = sql_int("SELECT total_changes()");
  const std::string x = xml(2024, 3);
  EXPECT_EQ(xml(2024, 3), x);
  EXPECT_EQ(sql_int("SELECT total_changes()"), antes);
}

// A purchase is never declared to the final consumer: one from a supplier
// without RUC or cédula stops the file until the supplier has one. A number
// missing parts goes with the parts it has.
TEST_F(MesDeMarzo, ProveedorSinRucYNumeroIncompleto) {
  // Moves the purchase of the supplier without RUC into March and leaves its number with two
  // pieces. The ten-digit authorisation is there so that the missing identification is its only
  // fault.
  sql("UPDATE compras SET fecha = '2024-03-26 09:00:00', fecha_emision = '2024-03-25', numero_factura = '002-010', "
      "autorizacion = '1122334455' WHERE numero_factura = '001-002-000000302'");
  // A purchase with no number at all, from the same supplier, to show what the report puts in its
  // place.
  const int64_t sin_numero = compra(sql_int("SELECT id FROM proveedores WHERE ruc IS NULL"), "NOTA_VENTA", "NULL",
                                    "2024-03-26 10:00:00", "NULL", "NULL", 5, 0, "EFECTIVO");
  // Paper documents: the authorisation printed on them, typed in.
  sql("UPDATE compras SET autorizacion = ' 5544332211 ' WHERE id = " + std::to_string(sin_numero));
  // Both purchases are named in one answer, so the person can correct them together and not one at
  // each attempt.
  const std::string e = err("contabilidad_generar_ats", {{"anio", 2024}, {"mes", 3}});
  EXPECT_NE(e.find("(FACTURA 002-010 de Proveedor): el proveedor no tiene RUC ni cédula"), std::string::npos) << e;
  EXPECT_NE(e.find("(NOTA_VENTA sin número de Proveedor): el proveedor no tiene RUC ni cédula"), std::string::npos)
      << e;

  // One update settles both, because the identification belongs to the supplier. Nothing else is
  // changed before the report is accepted.
  sql("UPDATE proveedores SET ruc = '1790011224001', tipo_identificacion = 'RUC' WHERE ruc IS NULL");
  auto d = leer(xml(2024, 3));
  auto compras = d.select_nodes("/iva/compras/detalleCompras");
  // The two purchases of the month and the two of this test, which come last because they were
  // registered on the 26th.
  ASSERT_EQ(compras.size(), 4u);
  auto incompleto = compras[2].node();
  EXPECT_STREQ(incompleto.child("idProv").child_value(), "1790011224001");
  EXPECT_STREQ(incompleto.child("tpIdProv").child_value(), "01");
  // The pieces that exist are used, 002 and 010, and the missing number becomes 1.
  EXPECT_STREQ(incompleto.child("establecimiento").child_value(), "002");
  EXPECT_STREQ(incompleto.child("puntoEmision").child_value(), "010");
  EXPECT_STREQ(incompleto.child("secuencial").child_value(), "1");
  EXPECT_STREQ(incompleto.child("autorizacion").child_value(), "1122334455");
  EXPECT_STREQ(incompleto.child("baseImponible").child_value(), "99.00");
  auto nota = compras[3].node();
  EXPECT_STREQ(nota.child("tipoComprobante").child_value(), "12");
  // With no number at all, each piece takes the lowest value that the rules accept: 001, 001 and
  // 1.
  EXPECT_STREQ(nota.child("establecimiento").child_value(), "001");
  EXPECT_STREQ(nota.child("puntoEmision").child_value(), "001");
  EXPECT_STREQ(nota.child("secuencial").child_value(), "1");
  // The blanks around the typed authorisation are gone.
  EXPECT_STREQ(nota.child("autorizacion").child_value(), "5544332211");
}

// The schema requires every purchase's authorisation and a table code on
// every income-tax withholding: the ATS names the purchases that lack them
// instead of writing a file the authority refuses.
TEST_F(MesDeMarzo, CompraSinAutorizacionOCodigoFueraDeTablaNoSeDeclara) {
  const int64_t a = sql_int("SELECT id FROM proveedores WHERE ruc = '1791234567001'");
  // No access key and no printed authorisation; the purchase after it has one of three digits,
  // which is too short. Both must be refused in the same way.
  const int64_t sin_autorizacion = compra(a, "FACTURA", "'001-002-000000400'", "2024-03-18 10:00:00", "NULL", "NULL",
                                          20, 3, "EFECTIVO");
  compra(a, "FACTURA", "'001-002-000000401'", "2024-03-19 10:00:00", "NULL", "'123'", 20, 3, "EFECTIVO");
  // The code has XML signs so that the message also shows it is quoted as stored. Base and value
  // are 0, so no figure of the purchase changes.
  retencion(p1, {{"RENTA", "<&>", 0, 1, 0}});
  // The internal numbers come from a counter shared by the whole run, so the expected message is
  // built from what the table says.
  const std::string nombre = sql_text("SELECT numero FROM compras WHERE id = " + std::to_string(sin_autorizacion));
  const std::string corta = sql_text("SELECT numero FROM compras WHERE numero_factura = '001-002-000000401'");
  const std::string con_codigo = sql_text("SELECT numero FROM compras WHERE id = " + std::to_string(p1));
  // The complete message is compared: every faulty purchase has a line, in the order they were
  // registered, and the first purchase is named for the voucher added to it.
  EXPECT_EQ(err("contabilidad_generar_ats", {{"anio", 2024}, {"mes", 3}}),
            "No se puede generar el ATS: corrija esto antes de generarlo:\n- " + con_codigo +
                " (FACTURA 001-002-000000123 de Proveedor): código de retención '<&>' fuera de la tabla del SRI\n- " +
                nombre +
                " (FACTURA 001-002-000000400 de Proveedor): sin número de autorización válido. Ingrese la "
                "autorización impresa en el documento o su clave de acceso.\n- " +
                corta +
                " (FACTURA 001-002-000000401 de Proveedor): sin número de autorización válido. Ingrese la "
                "autorización impresa en el documento o su clave de acceso.");
  // Once each has what it lacks, the month is declared and follows the schema.
  sql("UPDATE compras SET autorizacion = '1234567890' WHERE numero_factura IN ('001-002-000000400', "
      "'001-002-000000401')");
  // 312 is already on another voucher of this purchase, and with a base of 0 the new line changes
  // no sum.
  sql("UPDATE retencion_emitida_detalles SET codigo_sri = '312' WHERE codigo_sri = '<&>'");
  validar_ats(xml(2024, 3));
}

// Every table the month's documents are read from is read through its date
// index, never whole.
TEST_F(MesDeMarzo, LeeSoloElMesPorLosIndicesDeFecha) {
  // desde is the piece of SQL that identifies a query, alias the name its table has in the plan,
  // and vistas counts how many statements matched.
  struct Tabla {
    std::string desde, alias, indice;
    int vistas = 0;
  };
  // The blank and parenthesis after the first index name keep it from matching another index whose
  // name begins the same. Three tables appear twice or under another alias because their voided
  // documents are read by a separate query.
  std::vector<Tabla> tablas = {
      {"FROM compras c JOIN", "c", "idx_pos_compras_fecha ("},
      {"FROM liquidaciones_compra l", "l", "idx_liq_compra_fecha"},
      {"FROM compra_devoluciones dv", "dv", "idx_pos_compra_dev_fecha"},
      {"FROM ventas v", "v", "idx_ventas_fecha"},
      {"FROM notas_debito nd", "nd", "idx_nd_fecha"},
      {"FROM notas_credito nc", "nc", "idx_pos_notas_credito_fecha"},
      // The voided documents of the business's other tables.
      {"FROM notas_debito x", "x", "idx_nd_fecha"},
      {"FROM liquidaciones_compra x", "x", "idx_liq_compra_fecha"},
      {"FROM retenciones_emitidas x", "x", "idx_ret_emit_fecha"},
  };
  // The month has documents of several kinds, and the statements are those the command really
  // sends while it generates the report.
  auto sentencias = test::sentencias_de(*ctx_.db, [&] { ats(2024, 3); });
  for (const auto& s : sentencias)
    for (auto& t : tablas) {
      if (s.find(t.desde) == std::string::npos) continue;
      ++t.vistas;
      const std::string plan = test::plan_de(*ctx_.db, s);
      // The plan is asked about the alias and not the table, since that is how SQLite names it
      // when the query gives one.
      EXPECT_FALSE(test::recorre_entera(plan, t.alias)) << s << "\n" << plan;
      // Nor the lines of each document.
      for (const char* lineas : {"r", "d", "dd", "pv"}) EXPECT_FALSE(test::recorre_entera(plan, lineas)) << s << "\n" << plan;
      EXPECT_NE(plan.find(t.indice), std::string::npos) << s << "\n" << plan;
    }
  // A fragment that matches no statement would leave its checks unrun and the test green, so each
  // has to be seen at least once.
  for (const auto& t : tablas) EXPECT_GE(t.vistas, 1) << t.desde;
}

}  // namespace
}  // namespace pos

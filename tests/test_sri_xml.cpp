// Writing the electronic documents: text cleaning and escaping, numbers,
// payment codes, the exact layout, and every writer against its schema.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>

#include "sri/comprobantes.hpp"
#include "sri/importes.hpp"
#include "sri/xml_sri.hpp"
#include "support/fixture.hpp"
#include "support/documentos_sri.hpp"
#include "support/proceso.hpp"

namespace pos {
namespace {

using namespace pos::test;

TEST(XmlSri, LimpiezaYEscapeDeTextos) {
  struct Caso {
    std::string entrada, salida;
  };
  // Input is taken as raw text, so "&amp;" becomes "&amp;amp;": escaping a value twice changes it.
  // U+FFFE and U+FFFF are dropped because XML 1.0 forbids them, a stray 0xFF byte turns into
  // U+FFFD, and U+0090 stays. Two literals need their odd spelling: the length 5 keeps the text
  // after the embedded null, and "malo\xff" is split from "byte" because a hex escape would
  // swallow the b.
  const Caso casos[] = {
      {"  Pan   & Vino\u00A0\u201CGran\u201D ", "Pan &amp; Vino &quot;Gran&quot;"},
      {" \t\n  \r\n", ""},
      {"a < b > c", "a &lt; b &gt; c"},
      {"&amp;", "&amp;amp;"},
      {"O'Brien", "O&apos;Brien"},
      {"Café \u2014 té\u2026", "Café - té..."},
      {"D\u2019Angelo \u2018x\u2019", "D&apos;Angelo &apos;x&apos;"},
      {"co\u00ADrreo", "correo"},
      {std::string("ba\x01r\x1F") + "z\x7F", "barz"},
      {std::string("nul\0o", 5), "nulo"},
      {"uno\ttab\nlinea\rfin", "uno tab linea fin"},
      {"\u2003espacio\u3000ideografico\u2028", "espacio ideografico"},
      {"Ñandú Pérez & Hijos", "Ñandú Pérez &amp; Hijos"},
      {"guión\u2013corto\u2015barra", "guión-corto-barra"},
      {"\u0085NEL", "NEL"},
      {"malo\xff" "byte", "malo\uFFFDbyte"},
      {"no\uFFFEcar\uFFFF", "nocar"},
      {"emoji 😀 \u0090ok", "emoji 😀 \u0090ok"},
  };
  // The raw input is printed on a mismatch, as the comparison alone shows only the two results.
  for (const auto& c : casos) EXPECT_EQ(escapar_texto_xml(c.entrada), c.salida) << c.entrada;
}

// Checks rounding and the fixed number of decimals together, passing the count of decimals
// explicitly: two in most rows, six in the last four.
TEST(XmlSri, NumerosConDosDecimales) {
  struct Caso {
    double v;
    int decimales;
    std::string texto;
  };
  // Halves round away from zero: 0.125 gives 0.13, where rounding to even would give 0.12. The
  // double nearest to 2.675 lies slightly below it, so printing it directly with two decimals
  // gives 2.67; the expected 2.68 follows the decimal value a person typed. A result that rounds
  // to zero loses its sign, so -0.001 and -0.0 both give "0.00", while -2.5 keeps it.
  const Caso casos[] = {
      {12.5, 2, "12.50"},     {0.0, 2, "0.00"},          {98765.4321, 2, "98765.43"}, {0.125, 2, "0.13"},
      {0.375, 2, "0.38"},     {1.0, 2, "1.00"},          {0.333, 2, "0.33"},          {-2.5, 2, "-2.50"},
      {-0.001, 2, "0.00"},    {-0.0, 2, "0.00"},         {1234567.891, 2, "1234567.89"}, {2.675, 2, "2.68"},
      {3, 6, "3.000000"},     {2.125, 6, "2.125000"},    {0.3333333, 6, "0.333333"},  {1.2345678, 6, "1.234568"},
  };
  for (const auto& c : casos) EXPECT_EQ(formatear_numero_sri(c.v, c.decimales), c.texto) << c.v;
}

// Maps the payment names used in the program to the codes written in formaPago. Unknown and empty
// names fall back to "01", so a misspelt name yields a valid code and not an error.
TEST(XmlSri, CodigosDeFormaDePago) {
  struct Caso {
    std::string forma, codigo;
  };
  // Matching ignores ASCII case ("EFECTIVO", "Tarjeta") but does not trim: " tarjeta" gives 01 and
  // not 19, which also means " efectivo" gets its 01 from the fallback. "DÉBITO" with its accent
  // is not "debito", so it gives 01 and not 16. Note that "credito" alone is 20, while
  // "tarjeta_credito" is 19.
  const Caso casos[] = {
      {"efectivo", "01"},      {"EFECTIVO", "01"},     {"tarjeta_credito", "19"}, {"Tarjeta", "19"},
      {"Transferencia", "20"}, {"transfer", "20"},     {"deposito", "20"},        {"cheque", "20"},
      {"credito", "20"},       {"mixto", "20"},        {"debito", "16"},          {"tarjeta_debito", "16"},
      {"prepago", "18"},       {"tarjeta_prepago", "18"}, {"bce", "17"},          {"dinero_electronico", "17"},
      {"canje", "15"},         {"compensacion", "15"}, {"endoso", "21"},          {" efectivo", "01"},
      {" tarjeta", "01"},      {"DÉBITO", "01"},       {"", "01"},                {"bitcoin", "01"},
  };
  for (const auto& c : casos) EXPECT_EQ(codigo_forma_pago_sri(c.forma), c.codigo) << c.forma;
}

// ---------------------------------------------------------------- documents used below

TEST(XmlSri, FacturaEnSuFormaExacta) {
  // The sample starts without additional fields, so the one added below is the whole infoAdicional
  // block of the expected text.
  auto f = factura_prueba();
  f.infoAdicional = {{"email", "ana@correo.ec"}};
  // The amounts follow from the single line: 2 x 10.00 - 1.00 = 19.00, 15 % of that is 2.85, and
  // together they make 21.85, which is also the payment. The tax inside a detalle carries a
  // tarifa, the one in totalConImpuestos does not. There is a line break after the declaration and
  // after each element, but none after the closing root tag.
  const std::string esperado =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<factura id=\"comprobante\" version=\"2.1.0\">\n"
      "  <infoTributaria>\n"
      "    <ambiente>1</ambiente>\n"
      "    <tipoEmision>1</tipoEmision>\n"
      "    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>\n"
      "    <ruc>1790012344001</ruc>\n"
      "    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>\n"
      "    <codDoc>01</codDoc>\n"
      "    <estab>001</estab>\n"
      "    <ptoEmi>002</ptoEmi>\n"
      "    <secuencial>000000123</secuencial>\n"
      "    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>\n"
      "  </infoTributaria>\n"
      "  <infoFactura>\n"
      "    <fechaEmision>16/12/2026</fechaEmision>\n"
      "    <dirEstablecimiento>Sucursal Centro</dirEstablecimiento>\n"
      "    <obligadoContabilidad>NO</obligadoContabilidad>\n"
      "    <tipoIdentificacionComprador>05</tipoIdentificacionComprador>\n"
      "    <razonSocialComprador>Pérez &amp; Hijos</razonSocialComprador>\n"
      "    <identificacionComprador>0102030405</identificacionComprador>\n"
      "    <totalSinImpuestos>19.00</totalSinImpuestos>\n"
      "    <totalDescuento>0.00</totalDescuento>\n"
      "    <totalConImpuestos>\n"
      "      <totalImpuesto>\n"
      "        <codigo>2</codigo>\n"
      "        <codigoPorcentaje>4</codigoPorcentaje>\n"
      "        <baseImponible>19.00</baseImponible>\n"
      "        <valor>2.85</valor>\n"
      "      </totalImpuesto>\n"
      "    </totalConImpuestos>\n"
      "    <propina>0.00</propina>\n"
      "    <importeTotal>21.85</importeTotal>\n"
      "    <moneda>DOLAR</moneda>\n"
      "    <pagos>\n"
      "      <pago>\n"
      "        <formaPago>01</formaPago>\n"
      "        <total>21.85</total>\n"
      "      </pago>\n"
      "    </pagos>\n"
      "  </infoFactura>\n"
      "  <detalles>\n"
      "    <detalle>\n"
      "      <codigoPrincipal>A&amp;B-1</codigoPrincipal>\n"
      "      <descripcion>Pan &lt;integral&gt;</descripcion>\n"
      "      <cantidad>2.00</cantidad>\n"
      "      <precioUnitario>10.00</precioUnitario>\n"
      "      <descuento>1.00</descuento>\n"
      "      <precioTotalSinImpuesto>19.00</precioTotalSinImpuesto>\n"
      "      <impuestos>\n"
      "        <impuesto>\n"
      "          <codigo>2</codigo>\n"
      "          <codigoPorcentaje>4</codigoPorcentaje>\n"
      "          <tarifa>15.00</tarifa>\n"
      "          <baseImponible>19.00</baseImponible>\n"
      "          <valor>2.85</valor>\n"
      "        </impuesto>\n"
      "      </impuestos>\n"
      "    </detalle>\n"
      "  </detalles>\n"
      "  <infoAdicional>\n"
      "    <campoAdicional nombre=\"email\">ana@correo.ec</campoAdicional>\n"
      "  </infoAdicional>\n"
      "</factura>";
  // One comparison of the whole string pins element order, indentation and escapes at once, so a
  // deliberate change of layout has to be made in the expected text too.
  EXPECT_EQ(generar_xml_factura(f), esperado);
}

// Every writer fed a sample with each optional part present.
std::vector<std::pair<std::string, std::string>> seis_documentos() {
  // Only the withholding receipt below takes this copy with the RIMPE legend; the other five show
  // infoTributaria ending at dirMatriz.
  auto rimpe = info_prueba();
  rimpe.contribuyenteRimpe = "CONTRIBUYENTE RÉGIMEN RIMPE";
  // Shared by the debit note, the guide and the settlement. The invoice and the credit note keep
  // the fields of their own samples, and the withholding receipt has none.
  const std::vector<CampoAdicionalSri> adicional = {{"email", "ana@correo.ec"}, {"nota", "A & B <c>"}};
  // Three lines at the rates 15, 0 and 5 %, so the totals have to be grouped by rate instead of
  // repeating a single line.
  auto f = factura_con_lineas(3);
  f.direccionComprador = "Calle \"8\" & Av. 10";
  auto nc = nota_credito_prueba();
  auto nd = nota_debito_prueba();
  nd.infoAdicional = adicional;
  auto cr = retencion_prueba();
  // Replaces the whole tax block of the sample, which is possible because the codDoc is not taken
  // from it: the receipt still comes out with 07.
  cr.infoTributaria = rimpe;
  cr.contribuyenteEspecial = "123";
  // These two fields must be set before the push_back further down, since the second document is a
  // copy of the first and is expected to show them as well.
  cr.docsSustento[0].fechaRegistroContable = "11/12/2026";
  cr.docsSustento[0].numAutDocSustento = std::string(49, '2');
  cr.docsSustento.push_back(cr.docsSustento[0]);
  // Only the copy gets two payments, 600 + 550 = 1150, the same importeTotal that the first
  // document pays in one. The expected text therefore shows both a single and a repeated pago.
  cr.docsSustento[1].pagos = {{"01", 600}, {"20", 550}};
  auto g = guia_prueba();
  g.rise = "RISE & co";
  g.contribuyenteEspecial = "456";
  g.infoAdicional = adicional;
  // The recipient is copied and just the copy receives the two optional fields, so one document
  // shows the block both without and with docAduaneroUnico and codEstabDestino.
  g.destinatarios.push_back(g.destinatarios[0]);
  g.destinatarios[1].docAduaneroUnico = "DAU-1";
  g.destinatarios[1].codEstabDestino = "003";
  auto l = liquidacion_prueba();
  l.contribuyenteEspecial = "789";
  l.direccionProveedor = "Finca <La Esperanza>";
  l.infoAdicional = adicional;
  // The names and their order must stay the same as in the expected list of the test below, which
  // pairs the two by position.
  return {{"factura", generar_xml_factura(f)},
          {"nota_credito", generar_xml_nota_credito(nc)},
          {"nota_debito", generar_xml_nota_debito(nd)},
          {"retencion", generar_xml_comprobante_retencion(cr)},
          {"guia", generar_xml_guia_remision(g)},
          {"liquidacion", generar_xml_liquidacion_compra(l)}};
}

// The whole text of every writer, each optional part present: a change in
// how the writers share their blocks must leave every byte where it was.
TEST(XmlSri, SeisDocumentosEnSuFormaExacta) {
  // The raw strings keep quotes and line breaks as typed, so re-indenting them changes the
  // expected bytes, and )xml" must follow the last tag directly because the writers add no final
  // line break. In the invoice the bases 0.50 + 0.09 + 1.13 give 1.72, the taxes 0.00 + 0.01 +
  // 0.06 give 0.07, and the total is 1.79. The discounts 0.26 + 0.90 + 2.02 give 3.18.
  const std::vector<std::pair<std::string, std::string>> esperados = {
      {"factura", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<factura id="comprobante" version="2.1.0">
  <infoTributaria>
    <ambiente>1</ambiente>
    <tipoEmision>1</tipoEmision>
    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>
    <ruc>1790012344001</ruc>
    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>
    <codDoc>01</codDoc>
    <estab>001</estab>
    <ptoEmi>002</ptoEmi>
    <secuencial>000000123</secuencial>
    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>
  </infoTributaria>
  <infoFactura>
    <fechaEmision>16/12/2026</fechaEmision>
    <dirEstablecimiento>Sucursal Centro</dirEstablecimiento>
    <obligadoContabilidad>NO</obligadoContabilidad>
    <tipoIdentificacionComprador>05</tipoIdentificacionComprador>
    <razonSocialComprador>Pérez &amp; Hijos</razonSocialComprador>
    <identificacionComprador>0102030405</identificacionComprador>
    <direccionComprador>Calle &quot;8&quot; &amp; Av. 10</direccionComprador>
    <totalSinImpuestos>1.72</totalSinImpuestos>
    <totalDescuento>3.18</totalDescuento>
    <totalConImpuestos>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>0</codigoPorcentaje>
        <baseImponible>0.50</baseImponible>
        <valor>0.00</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>4</codigoPorcentaje>
        <baseImponible>0.09</baseImponible>
        <valor>0.01</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>5</codigoPorcentaje>
        <baseImponible>1.13</baseImponible>
        <valor>0.06</valor>
      </totalImpuesto>
    </totalConImpuestos>
    <propina>0.00</propina>
    <importeTotal>1.79</importeTotal>
    <moneda>DOLAR</moneda>
    <pagos>
      <pago>
        <formaPago>01</formaPago>
        <total>1.79</total>
      </pago>
    </pagos>
  </infoFactura>
  <detalles>
    <detalle>
      <codigoPrincipal>PROD-0</codigoPrincipal>
      <descripcion>Producto 0 &amp; &quot;especial&quot; &lt;ñ&gt;</descripcion>
      <cantidad>1.00</cantidad>
      <precioUnitario>0.35</precioUnitario>
      <descuento>0.26</descuento>
      <precioTotalSinImpuesto>0.09</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>4</codigoPorcentaje>
          <tarifa>15.00</tarifa>
          <baseImponible>0.09</baseImponible>
          <valor>0.01</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoPrincipal>PROD-1</codigoPrincipal>
      <descripcion>Producto 1 &amp; &quot;especial&quot; &lt;ñ&gt;</descripcion>
      <cantidad>2.00</cantidad>
      <precioUnitario>0.70</precioUnitario>
      <descuento>0.90</descuento>
      <precioTotalSinImpuesto>0.50</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>0</codigoPorcentaje>
          <tarifa>0.00</tarifa>
          <baseImponible>0.50</baseImponible>
          <valor>0.00</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoPrincipal>PROD-2</codigoPrincipal>
      <descripcion>Producto 2 &amp; &quot;especial&quot; &lt;ñ&gt;</descripcion>
      <cantidad>3.00</cantidad>
      <precioUnitario>1.05</precioUnitario>
      <descuento>2.02</descuento>
      <precioTotalSinImpuesto>1.13</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>5</codigoPorcentaje>
          <tarifa>5.00</tarifa>
          <baseImponible>1.13</baseImponible>
          <valor>0.06</valor>
        </impuesto>
      </impuestos>
    </detalle>
  </detalles>
  <infoAdicional>
    <campoAdicional nombre="email">cliente@correo.ec</campoAdicional>
    <campoAdicional nombre="direccion">Av. 10 de Agosto &amp; Colón</campoAdicional>
  </infoAdicional>
</factura>)xml"},
      {"nota_credito", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<notaCredito id="comprobante" version="1.1.0">
  <infoTributaria>
    <ambiente>1</ambiente>
    <tipoEmision>1</tipoEmision>
    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>
    <ruc>1790012344001</ruc>
    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>
    <codDoc>04</codDoc>
    <estab>001</estab>
    <ptoEmi>002</ptoEmi>
    <secuencial>000000123</secuencial>
    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>
  </infoTributaria>
  <infoNotaCredito>
    <fechaEmision>16/12/2026</fechaEmision>
    <dirEstablecimiento>Centro</dirEstablecimiento>
    <tipoIdentificacionComprador>05</tipoIdentificacionComprador>
    <razonSocialComprador>Pérez &amp; Hijos</razonSocialComprador>
    <identificacionComprador>0102030405</identificacionComprador>
    <obligadoContabilidad>NO</obligadoContabilidad>
    <codDocModificado>01</codDocModificado>
    <numDocModificado>001-002-000000045</numDocModificado>
    <fechaEmisionDocSustento>10/12/2026</fechaEmisionDocSustento>
    <totalSinImpuestos>170.73</totalSinImpuestos>
    <valorModificacion>192.63</valorModificacion>
    <moneda>DOLAR</moneda>
    <totalConImpuestos>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>0</codigoPorcentaje>
        <baseImponible>2.20</baseImponible>
        <valor>0.00</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>2</codigoPorcentaje>
        <baseImponible>23.31</baseImponible>
        <valor>2.80</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>3</codigoPorcentaje>
        <baseImponible>45.50</baseImponible>
        <valor>6.37</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>4</codigoPorcentaje>
        <baseImponible>1.49</baseImponible>
        <valor>0.22</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>5</codigoPorcentaje>
        <baseImponible>3.23</baseImponible>
        <valor>0.16</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>10</codigoPorcentaje>
        <baseImponible>95.00</baseImponible>
        <valor>12.35</valor>
      </totalImpuesto>
    </totalConImpuestos>
    <motivo>Devolución &amp; cambio &lt;talla&gt;</motivo>
  </infoNotaCredito>
  <detalles>
    <detalle>
      <codigoInterno>P-0</codigoInterno>
      <descripcion>Leche</descripcion>
      <cantidad>2.00</cantidad>
      <precioUnitario>1.10</precioUnitario>
      <descuento>0.00</descuento>
      <precioTotalSinImpuesto>2.20</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>0</codigoPorcentaje>
          <tarifa>0.00</tarifa>
          <baseImponible>2.20</baseImponible>
          <valor>0.00</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoInterno>P-5</codigoInterno>
      <descripcion>Medicina</descripcion>
      <cantidad>1.00</cantidad>
      <precioUnitario>3.333</precioUnitario>
      <descuento>0.10</descuento>
      <precioTotalSinImpuesto>3.23</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>5</codigoPorcentaje>
          <tarifa>5.00</tarifa>
          <baseImponible>3.23</baseImponible>
          <valor>0.16</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoInterno>P-12</codigoInterno>
      <descripcion>Ropa</descripcion>
      <cantidad>3.00</cantidad>
      <precioUnitario>7.77</precioUnitario>
      <descuento>0.00</descuento>
      <precioTotalSinImpuesto>23.31</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>2</codigoPorcentaje>
          <tarifa>12.00</tarifa>
          <baseImponible>23.31</baseImponible>
          <valor>2.80</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoInterno>P-13</codigoInterno>
      <descripcion>Turismo</descripcion>
      <cantidad>1.00</cantidad>
      <precioUnitario>100.00</precioUnitario>
      <descuento>5.00</descuento>
      <precioTotalSinImpuesto>95.00</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>10</codigoPorcentaje>
          <tarifa>13.00</tarifa>
          <baseImponible>95.00</baseImponible>
          <valor>12.35</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoInterno>P-14</codigoInterno>
      <descripcion>Servicio</descripcion>
      <cantidad>1.00</cantidad>
      <precioUnitario>45.50</precioUnitario>
      <descuento>0.00</descuento>
      <precioTotalSinImpuesto>45.50</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>3</codigoPorcentaje>
          <tarifa>14.00</tarifa>
          <baseImponible>45.50</baseImponible>
          <valor>6.37</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoInterno>P-15</codigoInterno>
      <descripcion>Pan &lt;integral&gt; &amp; &quot;miel&quot;</descripcion>
      <cantidad>4.00</cantidad>
      <precioUnitario>0.375</precioUnitario>
      <descuento>0.01</descuento>
      <precioTotalSinImpuesto>1.49</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>4</codigoPorcentaje>
          <tarifa>15.00</tarifa>
          <baseImponible>1.49</baseImponible>
          <valor>0.22</valor>
        </impuesto>
      </impuestos>
    </detalle>
  </detalles>
  <infoAdicional>
    <campoAdicional nombre="email">ana@correo.ec</campoAdicional>
    <campoAdicional nombre="direccion">Calle &quot;8&quot; &amp; Av. 10</campoAdicional>
  </infoAdicional>
</notaCredito>)xml"},
      {"nota_debito", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<notaDebito id="comprobante" version="1.0.0">
  <infoTributaria>
    <ambiente>1</ambiente>
    <tipoEmision>1</tipoEmision>
    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>
    <ruc>1790012344001</ruc>
    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>
    <codDoc>05</codDoc>
    <estab>001</estab>
    <ptoEmi>002</ptoEmi>
    <secuencial>000000123</secuencial>
    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>
  </infoTributaria>
  <infoNotaDebito>
    <fechaEmision>16/12/2026</fechaEmision>
    <dirEstablecimiento>Centro</dirEstablecimiento>
    <tipoIdentificacionComprador>04</tipoIdentificacionComprador>
    <razonSocialComprador>Distribuidora &quot;El Sol&quot;</razonSocialComprador>
    <identificacionComprador>1790012344001</identificacionComprador>
    <obligadoContabilidad>NO</obligadoContabilidad>
    <codDocModificado>01</codDocModificado>
    <numDocModificado>001-002-000000045</numDocModificado>
    <fechaEmisionDocSustento>10/12/2026</fechaEmisionDocSustento>
    <totalSinImpuestos>100.00</totalSinImpuestos>
    <impuestos>
      <impuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>4</codigoPorcentaje>
        <tarifa>15.00</tarifa>
        <baseImponible>100.00</baseImponible>
        <valor>15.00</valor>
      </impuesto>
    </impuestos>
    <valorTotal>115.00</valorTotal>
  </infoNotaDebito>
  <motivos>
    <motivo>
      <razon>Intereses &amp; mora</razon>
      <valor>60.00</valor>
    </motivo>
    <motivo>
      <razon>Gastos de cobranza &lt;extra&gt;</razon>
      <valor>40.00</valor>
    </motivo>
  </motivos>
  <infoAdicional>
    <campoAdicional nombre="email">ana@correo.ec</campoAdicional>
    <campoAdicional nombre="nota">A &amp; B &lt;c&gt;</campoAdicional>
  </infoAdicional>
</notaDebito>)xml"},
      {"retencion", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<comprobanteRetencion id="comprobante" version="2.0.0">
  <infoTributaria>
    <ambiente>1</ambiente>
    <tipoEmision>1</tipoEmision>
    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>
    <ruc>1790012344001</ruc>
    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>
    <codDoc>07</codDoc>
    <estab>001</estab>
    <ptoEmi>002</ptoEmi>
    <secuencial>000000123</secuencial>
    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>
    <contribuyenteRimpe>CONTRIBUYENTE RÉGIMEN RIMPE</contribuyenteRimpe>
  </infoTributaria>
  <infoCompRetencion>
    <fechaEmision>16/12/2026</fechaEmision>
    <dirEstablecimiento>Centro</dirEstablecimiento>
    <contribuyenteEspecial>123</contribuyenteEspecial>
    <obligadoContabilidad>SI</obligadoContabilidad>
    <tipoIdentificacionSujetoRetenido>04</tipoIdentificacionSujetoRetenido>
    <tipoSujetoRetenido>02</tipoSujetoRetenido>
    <parteRel>NO</parteRel>
    <razonSocialSujetoRetenido>Materiales &amp; Cía.</razonSocialSujetoRetenido>
    <identificacionSujetoRetenido>1790012344001</identificacionSujetoRetenido>
    <periodoFiscal>12/2026</periodoFiscal>
  </infoCompRetencion>
  <docsSustento>
    <docSustento>
      <codSustento>01</codSustento>
      <codDocSustento>01</codDocSustento>
      <numDocSustento>001002000000045</numDocSustento>
      <fechaEmisionDocSustento>10/12/2026</fechaEmisionDocSustento>
      <fechaRegistroContable>11/12/2026</fechaRegistroContable>
      <numAutDocSustento>2222222222222222222222222222222222222222222222222</numAutDocSustento>
      <pagoLocExt>01</pagoLocExt>
      <totalSinImpuestos>1000.00</totalSinImpuestos>
      <importeTotal>1150.00</importeTotal>
      <impuestosDocSustento>
        <impuestoDocSustento>
          <codImpuestoDocSustento>2</codImpuestoDocSustento>
          <codigoPorcentaje>4</codigoPorcentaje>
          <baseImponible>1000.00</baseImponible>
          <tarifa>15.00</tarifa>
          <valorImpuesto>150.00</valorImpuesto>
        </impuestoDocSustento>
      </impuestosDocSustento>
      <retenciones>
        <retencion>
          <codigo>1</codigo>
          <codigoRetencion>312</codigoRetencion>
          <baseImponible>1000.00</baseImponible>
          <porcentajeRetener>1.75</porcentajeRetener>
          <valorRetenido>17.50</valorRetenido>
        </retencion>
        <retencion>
          <codigo>2</codigo>
          <codigoRetencion>3</codigoRetencion>
          <baseImponible>150.00</baseImponible>
          <porcentajeRetener>30.00</porcentajeRetener>
          <valorRetenido>45.00</valorRetenido>
        </retencion>
      </retenciones>
      <pagos>
        <pago>
          <formaPago>20</formaPago>
          <total>1150.00</total>
        </pago>
      </pagos>
    </docSustento>
    <docSustento>
      <codSustento>01</codSustento>
      <codDocSustento>01</codDocSustento>
      <numDocSustento>001002000000045</numDocSustento>
      <fechaEmisionDocSustento>10/12/2026</fechaEmisionDocSustento>
      <fechaRegistroContable>11/12/2026</fechaRegistroContable>
      <numAutDocSustento>2222222222222222222222222222222222222222222222222</numAutDocSustento>
      <pagoLocExt>01</pagoLocExt>
      <totalSinImpuestos>1000.00</totalSinImpuestos>
      <importeTotal>1150.00</importeTotal>
      <impuestosDocSustento>
        <impuestoDocSustento>
          <codImpuestoDocSustento>2</codImpuestoDocSustento>
          <codigoPorcentaje>4</codigoPorcentaje>
          <baseImponible>1000.00</baseImponible>
          <tarifa>15.00</tarifa>
          <valorImpuesto>150.00</valorImpuesto>
        </impuestoDocSustento>
      </impuestosDocSustento>
      <retenciones>
        <retencion>
          <codigo>1</codigo>
          <codigoRetencion>312</codigoRetencion>
          <baseImponible>1000.00</baseImponible>
          <porcentajeRetener>1.75</porcentajeRetener>
          <valorRetenido>17.50</valorRetenido>
        </retencion>
        <retencion>
          <codigo>2</codigo>
          <codigoRetencion>3</codigoRetencion>
          <baseImponible>150.00</baseImponible>
          <porcentajeRetener>30.00</porcentajeRetener>
          <valorRetenido>45.00</valorRetenido>
        </retencion>
      </retenciones>
      <pagos>
        <pago>
          <formaPago>01</formaPago>
          <total>600.00</total>
        </pago>
        <pago>
          <formaPago>20</formaPago>
          <total>550.00</total>
        </pago>
      </pagos>
    </docSustento>
  </docsSustento>
</comprobanteRetencion>)xml"},
      {"guia", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<guiaRemision id="comprobante" version="1.1.0">
  <infoTributaria>
    <ambiente>1</ambiente>
    <tipoEmision>1</tipoEmision>
    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>
    <ruc>1790012344001</ruc>
    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>
    <codDoc>06</codDoc>
    <estab>001</estab>
    <ptoEmi>002</ptoEmi>
    <secuencial>000000123</secuencial>
    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>
  </infoTributaria>
  <infoGuiaRemision>
    <dirEstablecimiento>Centro</dirEstablecimiento>
    <dirPartida>Bodega &quot;Norte&quot; &amp; Cía.</dirPartida>
    <razonSocialTransportista>Transportes Pérez &amp; Hijos</razonSocialTransportista>
    <tipoIdentificacionTransportista>05</tipoIdentificacionTransportista>
    <rucTransportista>0102030405</rucTransportista>
    <rise>RISE &amp; co</rise>
    <obligadoContabilidad>NO</obligadoContabilidad>
    <contribuyenteEspecial>456</contribuyenteEspecial>
    <fechaIniTransporte>16/12/2026</fechaIniTransporte>
    <fechaFinTransporte>17/12/2026</fechaFinTransporte>
    <placa>PBA-1234</placa>
  </infoGuiaRemision>
  <destinatarios>
    <destinatario>
      <identificacionDestinatario>9999999999999</identificacionDestinatario>
      <razonSocialDestinatario>Ana María</razonSocialDestinatario>
      <dirDestinatario>Ambato &lt;centro&gt;</dirDestinatario>
      <motivoTraslado>Venta</motivoTraslado>
      <ruta>Quito -&gt; Ambato</ruta>
      <codDocSustento>01</codDocSustento>
      <numDocSustento>001-002-000000045</numDocSustento>
      <numAutDocSustento>3333333333333333333333333333333333333333333333333</numAutDocSustento>
      <fechaEmisionDocSustento>15/12/2026</fechaEmisionDocSustento>
      <detalles>
        <detalle>
          <codigoInterno>C-1</codigoInterno>
          <descripcion>Cemento</descripcion>
          <cantidad>3.000000</cantidad>
        </detalle>
        <detalle>
          <codigoAdicional>AD-2</codigoAdicional>
          <descripcion>Arena fina</descripcion>
          <cantidad>0.333333</cantidad>
        </detalle>
      </detalles>
    </destinatario>
    <destinatario>
      <identificacionDestinatario>9999999999999</identificacionDestinatario>
      <razonSocialDestinatario>Ana María</razonSocialDestinatario>
      <dirDestinatario>Ambato &lt;centro&gt;</dirDestinatario>
      <motivoTraslado>Venta</motivoTraslado>
      <docAduaneroUnico>DAU-1</docAduaneroUnico>
      <codEstabDestino>003</codEstabDestino>
      <ruta>Quito -&gt; Ambato</ruta>
      <codDocSustento>01</codDocSustento>
      <numDocSustento>001-002-000000045</numDocSustento>
      <numAutDocSustento>3333333333333333333333333333333333333333333333333</numAutDocSustento>
      <fechaEmisionDocSustento>15/12/2026</fechaEmisionDocSustento>
      <detalles>
        <detalle>
          <codigoInterno>C-1</codigoInterno>
          <descripcion>Cemento</descripcion>
          <cantidad>3.000000</cantidad>
        </detalle>
        <detalle>
          <codigoAdicional>AD-2</codigoAdicional>
          <descripcion>Arena fina</descripcion>
          <cantidad>0.333333</cantidad>
        </detalle>
      </detalles>
    </destinatario>
  </destinatarios>
  <infoAdicional>
    <campoAdicional nombre="email">ana@correo.ec</campoAdicional>
    <campoAdicional nombre="nota">A &amp; B &lt;c&gt;</campoAdicional>
  </infoAdicional>
</guiaRemision>)xml"},
      {"liquidacion", R"xml(<?xml version="1.0" encoding="UTF-8"?>
<liquidacionCompra id="comprobante" version="1.1.0">
  <infoTributaria>
    <ambiente>1</ambiente>
    <tipoEmision>1</tipoEmision>
    <razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>
    <ruc>1790012344001</ruc>
    <claveAcceso>1111111111111111111111111111111111111111111111111</claveAcceso>
    <codDoc>03</codDoc>
    <estab>001</estab>
    <ptoEmi>002</ptoEmi>
    <secuencial>000000123</secuencial>
    <dirMatriz>Av. Amazonas N34-45 y &quot;La Niña&quot;</dirMatriz>
  </infoTributaria>
  <infoLiquidacionCompra>
    <fechaEmision>16/12/2026</fechaEmision>
    <dirEstablecimiento>Centro</dirEstablecimiento>
    <contribuyenteEspecial>789</contribuyenteEspecial>
    <obligadoContabilidad>NO</obligadoContabilidad>
    <tipoIdentificacionProveedor>05</tipoIdentificacionProveedor>
    <razonSocialProveedor>Servicios &amp; Obras</razonSocialProveedor>
    <identificacionProveedor>0102030405</identificacionProveedor>
    <direccionProveedor>Finca &lt;La Esperanza&gt;</direccionProveedor>
    <totalSinImpuestos>17.50</totalSinImpuestos>
    <totalDescuento>0.00</totalDescuento>
    <totalConImpuestos>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>0</codigoPorcentaje>
        <baseImponible>10.00</baseImponible>
        <valor>0.00</valor>
      </totalImpuesto>
      <totalImpuesto>
        <codigo>2</codigo>
        <codigoPorcentaje>4</codigoPorcentaje>
        <baseImponible>7.50</baseImponible>
        <valor>1.13</valor>
      </totalImpuesto>
    </totalConImpuestos>
    <importeTotal>18.63</importeTotal>
    <moneda>DOLAR</moneda>
    <pagos>
      <pago>
        <formaPago>20</formaPago>
        <total>18.63</total>
      </pago>
    </pagos>
  </infoLiquidacionCompra>
  <detalles>
    <detalle>
      <codigoPrincipal>SIN-COD</codigoPrincipal>
      <descripcion>Cosecha de cacao</descripcion>
      <cantidad>3.00</cantidad>
      <precioUnitario>2.50</precioUnitario>
      <descuento>0.00</descuento>
      <precioTotalSinImpuesto>7.50</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>4</codigoPorcentaje>
          <tarifa>15.00</tarifa>
          <baseImponible>7.50</baseImponible>
          <valor>1.13</valor>
        </impuesto>
      </impuestos>
    </detalle>
    <detalle>
      <codigoPrincipal>X&amp;1</codigoPrincipal>
      <descripcion>Flete</descripcion>
      <cantidad>1.00</cantidad>
      <precioUnitario>10.00</precioUnitario>
      <descuento>0.00</descuento>
      <precioTotalSinImpuesto>10.00</precioTotalSinImpuesto>
      <impuestos>
        <impuesto>
          <codigo>2</codigo>
          <codigoPorcentaje>0</codigoPorcentaje>
          <tarifa>0.00</tarifa>
          <baseImponible>10.00</baseImponible>
          <valor>0.00</valor>
        </impuesto>
      </impuestos>
    </detalle>
  </detalles>
  <infoAdicional>
    <campoAdicional nombre="email">ana@correo.ec</campoAdicional>
    <campoAdicional nombre="nota">A &amp; B &lt;c&gt;</campoAdicional>
  </infoAdicional>
</liquidacionCompra>)xml"},
  };
  // The totals of the credit note run by the numeric value of codigoPorcentaje, 10 after 5, and
  // not in line order. Its unit prices 3.333 and 0.375 keep their third decimal: 4 x 0.375 - 0.01
  // = 1.49. In the settlement, 15 % of 7.50 is 1.125, written as 1.13, so 17.50 + 1.13 = 18.63. In
  // the receipt, 1.75 % of 1000.00 is 17.50 and 30 % of 150.00 is 45.00.
  auto docs = seis_documentos();
  // Must stop the test on a difference, because the loop uses one index for both lists.
  ASSERT_EQ(docs.size(), esperados.size());
  for (std::size_t i = 0; i < docs.size(); ++i) {
    // Catches lists that have the same length but a different order, before the long texts are
    // compared.
    EXPECT_EQ(docs[i].first, esperados[i].first);
    EXPECT_EQ(docs[i].second, esperados[i].second) << docs[i].first;
  }
}

// The element values of a document as a reader sees them.
std::string valor(const std::string& xml, const char* xpath) {
  // The text is parsed again on each call, so the helper needs nothing from its caller but the
  // string.
  pugi::xml_document d;
  // Parsing decodes the entities: "A&amp;B-1" in the file is read back as "A&B-1", so callers
  // compare against plain text. A parse failure is reported here with the reason the parser gives.
  auto r = d.load_string(xml.c_str());
  EXPECT_TRUE(r) << r.description();
  // Takes the first match only. Without a match the result is an empty string, the same as for an
  // empty element, so cuenta is the helper for telling whether an element exists. The characters
  // belong to the parsed document and are copied into the returned string before that document is
  // destroyed.
  return d.select_node(xpath).node().text().get();
}

// Counts the nodes an XPath selects. With a union such as "//a | //b" a single zero shows that
// none of the alternatives is present.
int cuenta(const std::string& xml, const char* xpath) {
  pugi::xml_document d;
  d.load_string(xml.c_str());
  return static_cast<int>(d.select_nodes(xpath).size());
}

// Two rules are set against each other: an optional element with no text is left out altogether,
// while a list container with no entries is still written, as an opening and a closing tag on
// separate lines.
TEST(XmlSri, ElementosOpcionalesYContenedoresVacios) {
  auto f = factura_prueba();
  f.direccionComprador = "";
  auto x = generar_xml_factura(f);
  // The address is present but empty, which has to give the same result as an address that was not
  // set.
  EXPECT_EQ(cuenta(x, "//direccionComprador"), 0);
  EXPECT_EQ(cuenta(x, "//infoAdicional"), 0);
  EXPECT_EQ(cuenta(x, "//contribuyenteRimpe"), 0);
  // Without the RIMPE legend, dirMatriz has to be the last child of its block, with no blank line
  // left where the legend would go.
  EXPECT_NE(x.find("</dirMatriz>\n  </infoTributaria>"), std::string::npos);
  // The last 24 characters are 14 for the indented closing detalles with its line break and 10 for
  // the root tag. This shows that nothing was written in place of the missing infoAdicional and
  // that the text ends without a line break.
  EXPECT_EQ(x.substr(x.size() - 24), "  </detalles>\n</factura>");

  f.direccionComprador = " \t ";  // nothing left once cleaned: the schema refuses an empty element
  // Clearing both lists leaves an invoice that makes no sense as a document, but it isolates how
  // the writer treats empty containers.
  f.pagos.clear();
  f.totalConImpuestos.clear();
  f.infoTributaria.contribuyenteRimpe = "CONTRIBUYENTE RÉGIMEN RIMPE";
  // The text is written anew after the changes, so the checks from here on no longer see the first
  // invoice.
  x = generar_xml_factura(f);
  EXPECT_EQ(cuenta(x, "//direccionComprador | //nombreComercial"), 0);
  // The pattern includes the indentation and the line break between both tags, so it would also
  // fail on a container written on one line.
  EXPECT_NE(x.find("    <pagos>\n    </pagos>\n"), std::string::npos);
  EXPECT_NE(x.find("    <totalConImpuestos>\n    </totalConImpuestos>\n"), std::string::npos);
  // When present, the legend comes last in infoTributaria, directly before the closing tag.
  EXPECT_NE(x.find("    <contribuyenteRimpe>CONTRIBUYENTE RÉGIMEN RIMPE</contribuyenteRimpe>\n  </infoTributaria>"),
            std::string::npos);
  EXPECT_EQ(x.find("/>"), std::string::npos);  // never a self-closing tag
}

// Builds the note field by field instead of taking the sample, so the values checked below can be
// read here. The totals are set by hand and are not derived from the single line; the checks are
// about order, text and counts, not sums.
TEST(XmlSri, NotaCreditoOrdenYValores) {
  NotaCreditoSri n;
  n.infoTributaria = info_prueba();
  n.fechaEmision = "16/12/2026";
  n.dirEstablecimiento = "Centro";
  n.tipoIdentificacionComprador = "05";
  // Inner runs of spaces and both ends must be cleaned by the writer itself: the reader gets "Ana
  // María".
  n.razonSocialComprador = "  Ana    María  ";
  n.identificacionComprador = "0102030405";
  n.obligadoContabilidad = "NO";
  n.codDocModificado = "01";
  n.numDocModificado = "001-002-000000045";
  n.fechaEmisionDocSustento = "10/12/2026";
  n.totalSinImpuestos = 19;
  n.valorModificacion = 21.85;
  // The entry with a zero base and zero tax is there on purpose: it has to be written like the
  // other one, which the count of two below confirms.
  n.totalConImpuestos = {{"2", "0", 0, 0}, {"2", "4", 19, 2.85}};
  n.motivo = "Devolución & cambio <talla>";
  n.detalles = {linea_prueba("A&B-1", "Camisa", 1.5, 10, 1, 15)};
  auto x = generar_xml_nota_credito(n);
  // The same info_prueba() is used for the credit note, the debit note and the guide, which come
  // out with 04, 05 and 06. The writer therefore supplies codDoc, and the caller does not set it
  // in the shared block.
  EXPECT_EQ(valor(x, "/notaCredito/infoTributaria/codDoc"), "04");
  EXPECT_EQ(valor(x, "//razonSocialComprador"), "Ana María");
  // The line type is shared with the invoice, but here its code goes out as codigoInterno and not
  // as codigoPrincipal.
  EXPECT_EQ(valor(x, "//detalle/codigoInterno"), "A&B-1");
  EXPECT_EQ(valor(x, "//detalle/cantidad"), "1.50");
  EXPECT_EQ(cuenta(x, "//totalImpuesto"), 2);
  // The rate belongs to the tax of each line and is left out of the totals, so a block shared by
  // both places must keep this difference.
  EXPECT_EQ(cuenta(x, "//totalImpuesto/tarifa"), 0);
  EXPECT_NE(x.find("<motivo>Devolución &amp; cambio &lt;talla&gt;</motivo>\n  </infoNotaCredito>"),
            std::string::npos);
  // In the credit note obligadoContabilidad follows the buyer's identification, whereas the
  // invoice writes it before the buyer. The two headers cannot be swapped for one common block
  // without breaking this order.
  EXPECT_NE(x.find("</identificacionComprador>\n    <obligadoContabilidad>"), std::string::npos);
  // The currency stands between the amount and the tax totals here; in the invoice it comes after
  // the totals.
  EXPECT_NE(x.find("</valorModificacion>\n    <moneda>DOLAR</moneda>\n    <totalConImpuestos>"), std::string::npos);
  // These elements belong to the invoice layout, and one union query rules out all four in the
  // note.
  EXPECT_EQ(cuenta(x, "//totalDescuento | //propina | //importeTotal | //pagos"), 0);
}

// The debit note has to print a tarifa, but its tax entry carries only code, base and value. The
// writer derives the rate from codigoPorcentaje: code "0" gives 0.00 although the value passed in
// is 15.
TEST(XmlSri, NotaDebitoTarifaSegunCodigo) {
  struct Caso {
    std::string codigo, tarifa;
  };
  // "6" and "7" give a zero rate like "0". A code with no rate of its own, such as "8", and an
  // empty one fall back to 15.00 instead of failing.
  const Caso casos[] = {{"4", "15.00"}, {"0", "0.00"}, {"2", "12.00"}, {"3", "14.00"}, {"5", "5.00"},
                        {"10", "13.00"}, {"6", "0.00"}, {"7", "0.00"}, {"8", "15.00"}, {"", "15.00"}};
  for (const auto& c : casos) {
    NotaDebitoSri n;
    n.infoTributaria = info_prueba();
    // Base and value stay the same for all codes, so a changed tarifa can only come from the code.
    n.impuestos = {{"2", c.codigo, 100, 15}};
    n.motivos = {{"Intereses & mora", 2.5}, {"Gastos", 1}};
    auto x = generar_xml_nota_debito(n);
    EXPECT_EQ(valor(x, "//impuestos/impuesto/tarifa"), c.tarifa) << c.codigo;
    EXPECT_EQ(valor(x, "/notaDebito/infoTributaria/codDoc"), "05");
    // XPath positions start at 1, so this is the first of the two reasons. It is compared
    // unescaped because valor returns decoded text.
    EXPECT_EQ(valor(x, "//motivo[1]/razon"), "Intereses & mora");
    EXPECT_EQ(valor(x, "//motivo[1]/valor"), "2.50");
    EXPECT_EQ(cuenta(x, "//motivo"), 2);
    // The taxes follow totalSinImpuestos immediately and open with codigo; the container is
    // impuestos here, not totalConImpuestos.
    EXPECT_NE(x.find("</totalSinImpuestos>\n    <impuestos>\n      <impuesto>\n        <codigo>2</codigo>"),
              std::string::npos);
    // 13 characters for the indented closing motivos with its line break and 13 for the root tag:
    // the note ends there when it has no additional fields.
    EXPECT_EQ(x.substr(x.size() - 26), "  </motivos>\n</notaDebito>");
  }
}

// Covers what sets the guide apart: quantities with six decimals, several recipients, and many
// optional elements that must vanish without a trace.
TEST(XmlSri, GuiaCantidadesYOpcionales) {
  GuiaRemisionSri g;
  g.infoTributaria = info_prueba();
  g.razonSocialTransportista = "Transportes Pérez & Hijos";
  g.obligadoContabilidad = "NO";
  DestinatarioSri d;
  d.ruta = "Quito -> Ambato";
  d.codEstabDestino = "";
  // The two code fields are optional. The first line leaves one unset, and the second holds a set
  // but empty string in codigoInterno; both forms have to leave the element out. The explicit
  // std::string("") is what makes the value present and empty.
  d.detalles = {{"Cemento", "C-1", std::nullopt, 3}, {"Arena", std::string(""), std::nullopt, 0.3333333}};
  // A recipient with nothing filled in has no lines either, which is the case that produces the
  // empty detalles container checked below.
  DestinatarioSri vacio;
  g.destinatarios = {d, vacio};
  auto x = generar_xml_guia_remision(g);
  EXPECT_EQ(valor(x, "//destinatario[1]/detalles/detalle[1]/cantidad"), "3.000000");
  // 0.3333333 has seven decimals and is rounded to six. The invoice and the notes write quantities
  // with two or so, as in 1.50, so the guide needs its own number of decimals.
  EXPECT_EQ(valor(x, "//destinatario[1]/detalles/detalle[2]/cantidad"), "0.333333");
  EXPECT_EQ(cuenta(x, "//destinatario[1]/detalles/detalle[2]/codigoInterno"), 0);
  EXPECT_EQ(cuenta(x, "//codEstabDestino"), 0);
  EXPECT_NE(x.find("<ruta>Quito -&gt; Ambato</ruta>"), std::string::npos);
  EXPECT_NE(x.find("<razonSocialTransportista>Transportes Pérez &amp; Hijos</razonSocialTransportista>"),
            std::string::npos);
  // With rise and contribuyenteEspecial unset, these three elements are direct neighbours. When
  // set, rise goes before obligadoContabilidad and contribuyenteEspecial after it, as the exact
  // text of the guide shows.
  EXPECT_NE(x.find("</rucTransportista>\n    <obligadoContabilidad>NO</obligadoContabilidad>\n    <fechaIniTransporte>"),
            std::string::npos);
  EXPECT_NE(x.find("      <detalles>\n      </detalles>\n    </destinatario>"), std::string::npos);
  // The guide has transport dates and no issue date of its own. The query compares whole names, so
  // fechaEmisionDocSustento does not count.
  EXPECT_EQ(cuenta(x, "//fechaEmision"), 0);
  EXPECT_EQ(valor(x, "/guiaRemision/infoTributaria/codDoc"), "06");
}

// ---------------------------------------------------------------- schemas

std::string xsd(const std::string& archivo) { return std::string(POS_SOURCE_DIR) + "/tests/xsd/" + archivo; }

// One document of a validation batch. The name becomes the file name, so it must be unique within
// the batch, or a later document would overwrite an earlier one, and it must be usable as a file
// name.
struct DocumentoDeEjemplo {
  std::string nombre;
  std::string xml;
};

// Validates every document against the schema in one run of xmllint; the
// failures as xmllint printed them.
void validar_con_su_esquema(const std::string& esquema, const std::vector<DocumentoDeEjemplo>& docs) {
  // Holds the written documents while xmllint reads them, so it has to live until the run below is
  // over.
  test::TempDir dir;
  // Needs xmllint on the machine that runs the tests. --noout keeps it from printing the documents
  // back, and --nonet forbids fetching over the network, so whatever a schema imports must be
  // available locally.
  std::vector<std::string> args = {"xmllint", "--noout", "--nonet", "--schema", xsd(esquema)};
  for (const auto& d : docs) {
    auto ruta = (dir.path() / (d.nombre + ".xml")).string();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // on disk before xmllint starts. Binary mode keeps the bytes exactly as the writer produced
    // them.
    std::ofstream(ruta, std::ios::binary) << d.xml;
    args.push_back(ruta);
  }
  auto r = test::ejecutar(args);
  // One invalid document is enough for a non-zero exit code, so the output is attached to show
  // which one it was and why.
  EXPECT_EQ(r.codigo, 0) << esquema << ":\n" << r.salida;
  // The exit code alone would not show that each file was looked at, so each name must also appear
  // in the report. xmllint prints these lines to standard error, which means salida has to include
  // that stream.
  for (const auto& d : docs) EXPECT_NE(r.salida.find(d.nombre + ".xml validates"), std::string::npos) << d.nombre;
}

// Text for the length limits, with characters that grow when escaped and accented letters that
// take two bytes. A schema counts decoded characters, so this is 300 even though the written form
// is longer. The last character cut off is a one-byte space, so no accented letter is split;
// replacing it with x keeps the cleaning from trimming the text to 299.
const std::string kTexto300 = [] {
  std::string s = "Ñandú & <Cía> \"Pérez\" O'Brien ";  // 30 characters
  std::string r;
  for (int i = 0; i < 10; ++i) r += s;
  return r.substr(0, r.size() - 1) + "x";  // 300 characters, no white space at the ends
}();

// The parentheses matter: with braces the compiler would choose the list constructor and build a
// string of two characters. The count must not be negative, since the cast would turn it into a
// huge size.
std::string repetir(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Puts calculated lines into the sample invoice. Lines, tax totals and grand totals all come from
// one call of calcular_importes_sri, so they belong together; taking only some of them would leave
// amounts of the sample behind.
FacturaSri factura_de(const std::vector<LineaComprobanteSri>& lineas, double descuento) {
  auto f = factura_prueba();
  auto imp = calcular_importes_sri(lineas, descuento);
  // An EXPECT because the ASSERT macros of gtest can only be used in functions that return void,
  // and this one returns the invoice.
  EXPECT_TRUE(imp) << imp.error();
  f.detalles = imp->detalles;
  f.totalConImpuestos = imp->totalConImpuestos;
  f.totalSinImpuestos = imp->totalSinImpuestos;
  f.totalDescuento = imp->totalDescuento;
  f.importeTotal = imp->importeTotal;
  // Replaces the payment of the sample, which was for a different total, with a single cash
  // payment of the new one.
  f.pagos = {{codigo_forma_pago_sri("efectivo"), imp->importeTotal}};
  return f;
}

// Collects many variants first and validates them in one run, since starting xmllint for each
// would be slower. The schema judges form, lengths and allowed values; it does not add up amounts.
TEST(XsdSri, FacturasValidan) {
  std::vector<DocumentoDeEjemplo> docs;
  // Takes the invoice by value, so a block can go on using its own after adding it.
  auto agregar = [&](std::string nombre, FacturaSri f) { docs.push_back({std::move(nombre), generar_xml_factura(f)}); };
  agregar("base", factura_prueba());
  agregar("todas_tarifas", factura_de(lineas_todas_las_tarifas(), 0));
  // The same lines with a discount on the whole document, which calcular_importes_sri has to work
  // into the amounts.
  agregar("descuentos", factura_de(lineas_todas_las_tarifas(), 12.34));
  {
    auto f = factura_de(lineas_todas_las_tarifas(), 0);
    // The total is split evenly over the nine payments below. Each share is rounded when written,
    // so the printed shares need not add up to the cent, which the schema does not check.
    double t = f.importeTotal;
    // factura_de leaves one cash payment for the full total; it has to go before the shares are
    // added.
    f.pagos.clear();
    // The nine names give eight different codes, 01, 15, 16, 17, 18, 19, 20 and 21, with 20 coming
    // from both transferencia and credito.
    for (const char* forma : {"efectivo", "tarjeta_credito", "transferencia", "tarjeta_debito", "dinero_electronico",
                              "endoso", "compensacion", "tarjeta_prepago", "credito"})
      f.pagos.push_back({codigo_forma_pago_sri(forma), t / 9});
    agregar("formas_de_pago", f);
  }
  struct Comprador {
    std::string tipo, id;
  };
  // One invoice for each type of buyer identification, with an identification of the matching
  // shape. The type is part of the document name, which keeps the file names apart.
  for (const auto& c : {Comprador{"04", "1790012344001"}, Comprador{"05", "0102030405"}, Comprador{"06", "AB1234567"},
                        Comprador{"07", "9999999999999"}, Comprador{"08", "EXT-99887766"}}) {
    auto f = factura_prueba();
    f.tipoIdentificacionComprador = c.tipo;
    f.identificacionComprador = c.id;
    agregar("comprador_" + c.tipo, f);
  }
  {
    // Fills the text fields to great length at the same time, so a limit in the schema that the
    // writer's output exceeds shows up here.
    auto f = factura_prueba();
    f.infoTributaria.razonSocial = kTexto300;
    f.infoTributaria.nombreComercial = kTexto300;
    f.infoTributaria.dirMatriz = kTexto300;
    f.infoTributaria.contribuyenteRimpe = "CONTRIBUYENTE RÉGIMEN RIMPE";
    f.dirEstablecimiento = kTexto300;
    f.razonSocialComprador = kTexto300;
    f.identificacionComprador = repetir('9', 20);
    f.direccionComprador = kTexto300;
    // 4 + 21 = 25 characters once decoded. The written form is longer because of &amp; and &lt;,
    // which does not count towards the length.
    f.detalles[0].codigo = "A&B<" + repetir('x', 21);
    f.detalles[0].descripcion = kTexto300;
    // The number keeps the fifteen names different. A name has 8 + 1 + 2 + 280 = 291 characters,
    // or 292 from number 10 on. Its quotes and ampersand also test escaping inside an attribute,
    // where a raw quote would end the value.
    for (int i = 0; i < 15; ++i) f.infoAdicional.push_back({"Dato & \"" + std::to_string(i) + "\" " + repetir('n', 280), kTexto300});
    // Twelve digits before the point and two after are still within the precision of a double. The
    // number must be printed in full, as an exponent would not pass the schema. The total no
    // longer matches the lines, which only matters to checks of the sums.
    f.totalSinImpuestos = 999999999999.99;
    f.importeTotal = 999999999999.99;
    agregar("mas_largos", f);
  }
  validar_con_su_esquema("factura_V2.1.0.xsd", docs);

  // Both RIMPE legends are in the edition of the invoice's version.
  auto f = factura_prueba();
  // The longest texts above already carry the other legend, so this separate run completes the
  // pair.
  f.infoTributaria.contribuyenteRimpe = "CONTRIBUYENTE NEGOCIO POPULAR - RÉGIMEN RIMPE";
  validar_con_su_esquema("factura_V2.1.0.xsd", {{"rimpe_popular", generar_xml_factura(f)}});
}

// Every document with lines (the invoice, the credit note and the purchase
// settlement, whose lines and totals come from calcular_importes_sri) adds up
// inside as the authority reads it and validates against its schema: each
// line's cantidad x precioUnitario - descuento is its precioTotalSinImpuesto
// to the cent, a shelf price net of VAT carries its six decimals, and each
// rate's lines add up to its total. 1 x 54.90 at the shelf carried 54.91; 2 x
// 1.17 carried 2.35; 4.45 and 4.70 carried line VAT 0.67 + 0.71 under 1.37.
TEST(XsdSri, CadaDocumentoConLineasCuadraPorDentro) {
  // The divisor for a rate of 15 %, matching the rate given to the lines that use neto.
  const double f15 = 1.15;
  // Takes the tax out of a shelf price and rounds to six decimals: 54.90 / 1.15 = 47.7391304...,
  // kept as 47.73913.
  auto neto = [&](double v) { return std::round(v / f15 * 1e6) / 1e6; };
  // The final true marks the three lines whose price came from neto. Line C also has a net
  // discount: 3 x 3.478261 - 0.869565 = 9.565218, which is 9.57 to the cent. D and E are two lines
  // of one rate whose taxes round separately, F has a fractional quantity at zero rate, and G has
  // a price with half a cent.
  const std::vector<LineaComprobanteSri> lineas = {
      {"A", "Vino", 1, neto(54.90), 0, 15, std::nullopt, true},
      {"B", "Pan", 2, neto(1.17 * f15), 0, 15, std::nullopt, true},
      {"C", "Queso", 3, neto(4.00), neto(1.00), 15, std::nullopt, true},
      {"D", "Arroz", 1, 4.45, 0, 15},
      {"E", "Azucar", 1, 4.70, 0, 15},
      {"F", "Harina", 0.333, 2.99, 0, 0},
      {"G", "Leche", 2, 10.555, 0.01, 5}};
  // The second pass repeats all checks with a discount on the whole document, which must not upset
  // the sums inside it.
  for (double descuento : {0.0, 1.00}) {
    SCOPED_TRACE(descuento);
    // The same input as in factura_de below, so the invoice and the two other documents carry the
    // same amounts and can be checked against one result.
    auto imp = calcular_importes_sri(lineas, descuento);
    ASSERT_TRUE(imp) << imp.error();
    auto f = factura_de(lineas, descuento);
    auto n = nota_credito_prueba();
    // The note has no field for the total discount in its layout, so only the lines, the tax
    // totals, the base and the final amount are handed over.
    n.detalles = imp->detalles;
    n.totalConImpuestos = imp->totalConImpuestos;
    n.totalSinImpuestos = imp->totalSinImpuestos;
    n.valorModificacion = imp->importeTotal;
    auto l = liquidacion_prueba();
    l.detalles = imp->detalles;
    l.totalConImpuestos = imp->totalConImpuestos;
    l.totalSinImpuestos = imp->totalSinImpuestos;
    l.totalDescuento = imp->totalDescuento;
    l.importeTotal = imp->importeTotal;
    // The payment of the sample is replaced, since it was for the sample's own total.
    l.pagos = {{"01", imp->importeTotal}};
    struct Tipo {
      std::string raiz, xml, esquema;
    } tipos[] = {{"factura", generar_xml_factura(f), "factura_V2.1.0.xsd"},
                 {"notaCredito", generar_xml_nota_credito(n), "NotaCredito_V1.1.0.xsd"},
                 {"liquidacionCompra", generar_xml_liquidacion_compra(l), "LiquidacionCompra_V1.1.0.xsd"}};
    // From here on the checks read the written text and not the structures, so a loss of decimals
    // in the writer is caught as well as an error in the calculation.
    for (const auto& t : tipos) {
      SCOPED_TRACE(t.raiz);
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(t.xml.c_str()));
      // Both maps go from codigoPorcentaje to base and tax in cents. Whole cents can be added and
      // compared exactly, which sums of doubles do not allow.
      std::map<std::string, std::pair<int64_t, int64_t>> por_lineas, por_tarifa;
      for (const auto& d : doc.select_nodes("//detalle")) {
        const auto x = d.node();
        const double cantidad = x.child("cantidad").text().as_double(), precio = x.child("precioUnitario").text().as_double(),
                     desc = x.child("descuento").text().as_double();
        // Recomputes the line from its three printed values. A price cut to two decimals would
        // fail for larger quantities or for prices net of tax, which is why those keep more
        // decimals.
        EXPECT_EQ(a_centavos(cantidad * precio - desc), a_centavos(x.child("precioTotalSinImpuesto").text().as_double()))
            << x.child("descripcion").text().get();
        // Reads a single tax per line, the form in which these lines are written.
        const auto i = x.child("impuestos").child("impuesto");
        // A rate seen for the first time starts at zero for both amounts, because operator[]
        // creates the pair with zeros.
        auto& s = por_lineas[i.child("codigoPorcentaje").text().get()];
        s.first += a_centavos(i.child("baseImponible").text().as_double());
        s.second += a_centavos(i.child("valor").text().as_double());
      }
      int64_t total = 0;
      for (const auto& g : doc.select_nodes("//totalConImpuestos/totalImpuesto")) {
        const auto x = g.node();
        auto& s = por_tarifa[x.child("codigoPorcentaje").text().get()];
        s.first += a_centavos(x.child("baseImponible").text().as_double());
        s.second += a_centavos(x.child("valor").text().as_double());
        // Adds base and tax of each rate. This relies on one totalImpuesto per rate: s
        // accumulates, so a repeated rate would have its first amounts counted twice and the
        // comparison with importeTotal would fail.
        total += s.first + s.second;
      }
      // Equal maps need the same rates on both sides, so a rate that appears only in the lines or
      // only in the totals fails too.
      EXPECT_EQ(por_lineas, por_tarifa);
      // The printed bases and taxes together must give the total the calculation returned, for the
      // three documents alike.
      EXPECT_EQ(total, a_centavos(imp->importeTotal));
      // The shelf price 54.90 goes net of VAT as it is, to six decimals.
      EXPECT_NE(t.xml.find("<precioUnitario>47.73913</precioUnitario>"), std::string::npos);
      // Validated one at a time, inside the trace, so a failure names both the document and the
      // discount.
      validar_con_su_esquema(t.esquema, {{t.raiz, t.xml}});
    }
  }
}

// The sample itself uses identification type 05, so the loop adds only the other three types.
TEST(XsdSri, NotasDeCreditoValidan) {
  std::vector<DocumentoDeEjemplo> docs = {{"base", generar_xml_nota_credito(nota_credito_prueba())}};
  for (const auto& [tipo, id] : {std::pair{"04", "1790012344001"}, std::pair{"06", "AB1234567"},
                                 std::pair{"07", "9999999999999"}}) {
    auto n = nota_credito_prueba();
    n.tipoIdentificacionComprador = tipo;
    n.identificacionComprador = id;
    // The std::string around the literal is needed because tipo is a plain character pointer, and
    // two of those cannot be added.
    docs.push_back({std::string("comprador_") + tipo, generar_xml_nota_credito(n)});
  }
  auto largo = nota_credito_prueba();
  // The chained assignment gives the same 300 characters to the issuer's name, its address and the
  // buyer's name.
  largo.infoTributaria.razonSocial = largo.infoTributaria.dirMatriz = largo.razonSocialComprador = kTexto300;
  largo.motivo = kTexto300;
  largo.detalles[0].codigo = repetir('C', 25);
  largo.detalles[0].descripcion = kTexto300;
  docs.push_back({"mas_largos", generar_xml_nota_credito(largo)});
  validar_con_su_esquema("NotaCredito_V1.1.0.xsd", docs);

  // The note with this legend is validated against the OCA edition of the schema, in its own run,
  // because a run takes one schema for all its documents.
  auto rimpe = nota_credito_prueba();
  rimpe.infoTributaria.contribuyenteRimpe = "CONTRIBUYENTE NEGOCIO POPULAR - RÉGIMEN RIMPE";
  validar_con_su_esquema("NotaCredito_V1.1.0.OCA.xsd", {{"rimpe", generar_xml_nota_credito(rimpe)}});
}

// The sample covers code 4, and the loop adds five further codes, so the rate the writer derives
// from each is also seen by the schema.
TEST(XsdSri, NotasDeDebitoValidan) {
  std::vector<DocumentoDeEjemplo> docs = {{"base", generar_xml_nota_debito(nota_debito_prueba())}};
  for (const char* codigo : {"0", "2", "3", "5", "10"}) {
    auto n = nota_debito_prueba();
    // With a base of 100 the tax equals the rate, so the looked-up rate serves as the value: code
    // "5" gives 5. The result is dereferenced directly, so codes added to the list must have a
    // rate in that lookup.
    n.impuestos = {{"2", codigo, 100, *tarifa_de_codigo_porcentaje_iva(codigo)}};
    docs.push_back({std::string("tarifa_") + codigo, generar_xml_nota_debito(n)});
  }
  auto largo = nota_debito_prueba();
  largo.razonSocialComprador = kTexto300;
  // A single reason replaces the two of the sample. Its amount no longer matches the base, which
  // has no effect on the schema.
  largo.motivos = {{kTexto300, 1}};
  largo.infoAdicional = {{"nota", kTexto300}};
  docs.push_back({"mas_largos", generar_xml_nota_debito(largo)});
  validar_con_su_esquema("NotaDebito_V1.0.0.xsd", docs);
}

TEST(XsdSri, RetencionesValidan) {
  std::vector<DocumentoDeEjemplo> docs = {{"base", generar_xml_comprobante_retencion(retencion_prueba())}};
  // Fills the optional fields, then doubles the supporting document. The fields are set first so
  // that the copy has them too, and the number changed afterwards makes the two distinct.
  auto completa = retencion_prueba();
  completa.contribuyenteEspecial = "12345";
  completa.docsSustento[0].numAutDocSustento = std::string(49, '2');
  completa.docsSustento[0].fechaRegistroContable = "11/12/2026";
  completa.docsSustento.push_back(completa.docsSustento[0]);
  completa.docsSustento[1].numDocSustento = "001002000000046";
  docs.push_back({"dos_documentos", generar_xml_comprobante_retencion(completa)});
  auto largo = retencion_prueba();
  largo.razonSocialSujetoRetenido = kTexto300;
  largo.identificacionSujetoRetenido = repetir('7', 20);
  // Leaves the optional element out, so the schema sees the receipt both with it, in the base
  // document, and without it.
  largo.tipoSujetoRetenido.reset();
  docs.push_back({"mas_largos", generar_xml_comprobante_retencion(largo)});
  validar_con_su_esquema("ComprobanteRetencion_V2.0.0.xsd", docs);
}

// Three shapes: the plain sample, two recipients with additional fields, and the longest texts.
TEST(XsdSri, GuiasValidan) {
  std::vector<DocumentoDeEjemplo> docs = {{"base", generar_xml_guia_remision(guia_prueba())}};
  auto dos = guia_prueba();
  // The copy differs from the first recipient only in its identification, which is of another kind
  // than the one in the sample.
  dos.destinatarios.push_back(dos.destinatarios[0]);
  dos.destinatarios[1].identificacionDestinatario = "1790012344001";
  dos.infoAdicional = {{"chofer", "Luis"}};
  docs.push_back({"dos_destinatarios", generar_xml_guia_remision(dos)});
  auto largo = guia_prueba();
  largo.dirPartida = largo.razonSocialTransportista = kTexto300;
  largo.rucTransportista = repetir('1', 20);
  largo.placa = repetir('P', 20);
  largo.destinatarios[0].dirDestinatario = largo.destinatarios[0].motivoTraslado = kTexto300;
  largo.destinatarios[0].detalles[0].descripcion = kTexto300;
  // Twelve digits before the point and six after. A double cannot hold all eighteen, since near
  // this size neighbouring values are about 0.00012 apart, so the last printed decimals may differ
  // from these. What counts here is the width of the number.
  largo.destinatarios[0].detalles[0].cantidad = 999999999999.123456;
  docs.push_back({"mas_largos", generar_xml_guia_remision(largo)});
  validar_con_su_esquema("GuiaRemision_V1.1.0.xsd", docs);
}

// The sample, one with the optional address, special taxpayer number and a second payment, and one
// with long texts.
TEST(XsdSri, LiquidacionesValidan) {
  std::vector<DocumentoDeEjemplo> docs = {{"base", generar_xml_liquidacion_compra(liquidacion_prueba())}};
  auto completa = liquidacion_prueba();
  completa.direccionProveedor = "Vía a la Costa km 5";
  completa.contribuyenteEspecial = "5368";
  // The extra payment makes the payments exceed the total. It is there to have two pago elements,
  // and the schema does not compare the sums.
  completa.pagos.push_back({"01", 1});
  docs.push_back({"completa", generar_xml_liquidacion_compra(completa)});
  auto largo = liquidacion_prueba();
  largo.razonSocialProveedor = kTexto300;
  // Twenty characters, the same length used for the identification in the longest invoice and the
  // longest receipt.
  largo.identificacionProveedor = repetir('5', 20);
  largo.detalles[0].descripcion = kTexto300;
  docs.push_back({"mas_largos", generar_xml_liquidacion_compra(largo)});
  validar_con_su_esquema("LiquidacionCompra_V1.1.0.xsd", docs);
}

}  // namespace
}  // namespace pos

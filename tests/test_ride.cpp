// The three RIDE layouts, each on a fixture document: what pdftotext reads
// back, embedded fonts, the access-key barcode scanned from a rendering, page
// counts, the logo's box and documents rendered at the same time.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>
#include <thread>

#include "util/imagen.hpp"
#include "sri/clave_acceso.hpp"
#include "sri/factura_venta.hpp"
#include "sri/importes.hpp"
#include "sri/info_tributaria.hpp"
#include "sri/ride.hpp"
#include "test_pdf_herramientas.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

using sri::Configuracion;
using test_impresion::Carpeta;
using test_impresion::salida_de;

// Builds the access key of a test document: the date, taxpayer number, establishment, emission
// point and numeric code are fixed, so keys differ through the document type, the sequential and
// the environment. The environment defaults to "2", which the layouts print as PRODUCCIÓN; "1"
// prints as PRUEBAS. Callers pass nine digits as the sequential.
std::string clave_del_ride(const std::string& cod_doc, const std::string& secuencial, const std::string& ambiente = "2") {
  return generar_clave_acceso({"16/12/2026", cod_doc, "1790012344001", ambiente, "001", "002", secuencial, "1"},
                              12345678);
}

// Settings shared by the tests. They carry no logo, so a test about logos adds `logo_negocio` to
// its own copy, and the address serves as both matriz and sucursal on the invoice layout.
Configuracion config_negocio() {
  return {{"nombre_negocio", "Panadería Ñandú"}, {"ruc", "1790012344001"},
          {"direccion", "Av. Amazonas N34-12 y Pérez Guerrero"}, {"telefono", "02-2456789"},
          {"regimen", "GENERAL"}, {"sri_ambiente", "produccion"}};
}

// Reads a rendered document back with the poppler and zbar tools.
struct Leido {
  std::string texto;    // pdftotext in reading order
  std::string fuentes;  // pdffonts
  // Stays 0 when pdfinfo reports no page count, so a comparison with the expected number fails
  // instead of passing by accident.
  int paginas = 0;
  std::string barras;   // zbarimg of page 1 at 300 dpi
};

// Runs of blanks and line ends as one blank: what the layout spaces out or
// wraps is compared as words.
std::string colapsar(const std::string& s) {
  std::string r;
  for (char c : s) {
    // The form feed that pdftotext writes at each page end is folded too, so a phrase can be
    // matched across a page break. The bytes of accented letters are none of these characters and
    // pass through unchanged.
    if (c == '\n' || c == '\f' || c == '\t') c = ' ';
    // A blank is dropped when the last character kept is also a blank: "a \n b" becomes "a b". A
    // single blank at the very start is kept.
    if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
  }
  return r;
}

// Writes the document into `dir` as `nombre`.pdf and gathers what the outside tools read from it.
// The file stays in the folder, and several tests open it again by that name for the layout text
// or the title, so the name passed here and the one used there must agree.
Leido leer_pdf(const Carpeta& dir, const std::string& nombre, const std::vector<uint8_t>& pdf) {
  auto p = dir.ruta() / (nombre + ".pdf");
  test_impresion::escribir(p, pdf);
  // POS_RIDE_MUESTRAS=<folder> keeps a copy of every document, to look at.
  if (const char* m = std::getenv("POS_RIDE_MUESTRAS")) test_impresion::escribir(std::filesystem::path(m) / (nombre + ".pdf"), pdf);
  Leido l;
  // The "-" sends the text to standard output, where a form feed closes each page. The sixty-line
  // invoice test relies on that mark to find its second page.
  l.texto = salida_de({"pdftotext", p.string(), "-"});
  l.fuentes = test_impresion::fuentes_pdf(p);
  std::smatch m;
  std::string info = test_impresion::info_pdf(p);
  if (std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) l.paginas = std::stoi(m[1]);
  // The path has no extension because pdftoppm adds ".pgm" itself. With -singlefile it adds no
  // page number either, which gives exactly the name handed to zbarimg.
  auto base = (dir.ruta() / nombre).string();
  // The page is rasterised to a plain grey map (PGM), not a PNG: the same
  // pixels for the reader, without compressing them to read them back, which
  // was most of the suite's time.
  salida_de({"pdftoppm", "-r", "300", "-gray", "-f", "1", "-l", "1", "-singlefile", p.string(), base});
  // With --raw zbarimg prints the decoded data alone, followed by a line end, which is why the
  // tests compare with the key plus "\n". A barcode that cannot be read gives no such line, and a
  // second one would add its own, so either case breaks the equality.
  l.barras = salida_de({"zbarimg", "--quiet", "--nodbus", "--raw", base + ".pgm"});
  return l;
}

// A logo drawing: a navy frame around a gold disc on white.
std::string test_logo_png(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0.1, 0.15, 0.45);
  // The frame is a twentieth of the shorter side and at least 2 pixels: 50 for a 1000 x 1000 logo,
  // while 60 x 30 gives 1 by integer division and is raised to 2. The stroke is centred on the
  // image's edge, so half of its width falls outside.
  cairo_set_line_width(cr, std::max(2, std::min(w, h) / 20));
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.85, 0.65, 0.1);
  // The radius is a third of the shorter side, so the disc fits in wide and tall images alike. The
  // stroke above has already cleared the path, so no line joins the rectangle to the arc.
  cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 3.0, 0, 2 * M_PI);
  cairo_fill(cr);
  // The context can go before the image is written, because the surface holds the pixels and is
  // released separately further down.
  cairo_destroy(cr);
  std::string out;
  cairo_surface_write_to_png_stream(
      s,
      [](void* v, const unsigned char* d, unsigned int n) {
        // Cairo may deliver the PNG in several pieces, so each one is appended to the string
        // passed as the closure. The lambda captures nothing, which is what lets it convert to the
        // C function pointer cairo expects.
        static_cast<std::string*>(v)->append(reinterpret_cast<const char*>(d), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// The same drawing as the PNG, decoded and encoded again as JPEG at quality 85, so the logo cases
// differ in format and size but not in content.
std::string test_logo_jpeg(int w, int h) {
  auto png = test_logo_png(w, h);
  auto rgb = decodificar_imagen(png);
  return codificar_jpeg(*rgb, 85);
}

// Checks presence only: neither the order nor the number of appearances counts, and a short amount
// such as "5.00" may match inside a longer one. Where an amount must belong to a certain label,
// the tests use monto_de instead. Both sides are collapsed, so an expected phrase is found even
// when the layout wraps it.
void esperar_textos(const std::string& texto, const std::vector<std::string>& esperados) {
  std::string t = colapsar(texto);
  for (const auto& s : esperados) EXPECT_NE(t.find(colapsar(s)), std::string::npos) << "falta: " << s << "\n" << t;
}

// Every font the document uses is embedded (pdffonts: "emb" column "yes").
void fuentes_incrustadas(const std::string& fuentes) {
  // Counts the font rows that were checked. Without the count, an empty listing would skip the
  // loop and pass.
  int filas = 0;
  std::istringstream in(fuentes);
  std::string linea;
  while (std::getline(in, linea)) {
    // Skips the table's heading and rule as well as rows of other fonts.
    if (linea.find("LiberationSans") == std::string::npos) continue;
    ++filas;
    EXPECT_NE(linea.find(" yes "), std::string::npos) << linea;
  }
  EXPECT_GE(filas, 2) << fuentes;  // regular and bold
}

// The first three arguments of renderizar_ride_factura_nc kept together, so that a test can change
// one detail of the sale, its lines or its buyer before rendering.
struct Factura {
  Venta venta;
  std::vector<sri::LineaRide> lineas;
  sri::CompradorRide comprador;
};

Factura factura(int n_lineas) {
  Factura f;
  f.venta.numero = "NV-000000123";
  f.venta.numero_factura = "001-002-000000123";
  f.venta.fecha = "2026-12-16 10:15:00";
  f.venta.clave_acceso = clave_del_ride("01", "000000123");
  // The authorisation number repeats the access key. Tests that give the document another key
  // usually set this again, so both printed numbers stay the same.
  f.venta.autorizacion_sri = f.venta.clave_acceso;
  f.venta.forma_pago = "TARJETA_DEBITO";
  // Equal to the discount of the first line, the one line that has any. A test that builds its own
  // lines sets it back to 0.
  f.venta.descuento = 1.5;
  double base15 = 0, base0 = 0;
  for (int i = 0; i < n_lineas; ++i) {
    sri::LineaRide l;
    l.codigo = "P" + std::to_string(100 + i);
    l.descripcion = i == 0 ? "Pan de yuca (Funda x12)" : i == 1 ? "Café pasado orgánico" : "Artículo " + std::to_string(i);
    l.cantidad = i == 0 ? 2 : i == 1 ? 0.5 : 1;
    l.precio_unitario = i == 0 ? 3.25 : 10 + i;
    l.iva_porcentaje = i == 1 ? 0 : 15;
    l.descuento = i == 0 ? 1.5 : 0;
    // The line's amount is net of its own discount; the bases below add these net amounts.
    l.subtotal = l.cantidad * l.precio_unitario - l.descuento;
    (l.iva_porcentaje >= 14 ? base15 : base0) += l.subtotal;
    f.lineas.push_back(l);
  }
  // Multiplying by 15 gives the tax already in cents, so rounding there and dividing by 100 leaves
  // whole cents: 17.00 x 15 = 255, that is 2.55.
  f.venta.iva = std::round(base15 * 15) / 100;
  f.venta.total = base15 + base0 + f.venta.iva;
  f.comprador = {"José Peñafiel Muñoz", "1712345678", "Calle Sucre 4-56, Cuenca", "jose@correo.ec", "0991234567",
                 "Entrega en la tarde"};
  return f;
}

TEST(RideFactura, MuestraCadaCampoYMontoYLaClaveSeEscanea) {
  Carpeta dir;
  auto f = factura(3);
  // The authorisation date goes in as an ISO timestamp with its offset and has to come out as
  // day/month/year with the same clock time. The closing `true` is what prints OBLIGADO A LLEVAR
  // CONTABILIDAD: SI; the tests passing `false` expect NO.
  auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, config_negocio(),
                                             std::string("2026-12-16T10:21:33-05:00"), "FACTURA", std::nullopt, true);
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "factura", *pdf);
  const std::string& c = *f.venta.clave_acceso;
  esperar_textos(l.texto, {"Panadería Ñandú", "R.U.C.: 1790012344001", "FACTURA", "No. 001-002-000000123",
                           "Dirección Matriz: Av. Amazonas N34-12 y Pérez Guerrero",
                           "Dirección Sucursal: Av. Amazonas N34-12 y Pérez Guerrero", "Tel: 02-2456789",
                           "OBLIGADO A LLEVAR CONTABILIDAD: SI", "REGIMEN GENERAL", "NÚMERO DE AUTORIZACIÓN",
                           "FECHA Y HORA DE AUTORIZACIÓN", "16/12/2026 10:21:33", "AMBIENTE: PRODUCCIÓN",
                           "EMISIÓN: NORMAL", "CLAVE DE ACCESO:", c,
                           "Razón Social / Nombres Apellidos: José Peñafiel Muñoz", "Cédula: 1712345678",
                           "Fecha de emisión: 2026-12-16 10:15:00", "Dirección: Calle Sucre 4-56, Cuenca",
                           "Pan de yuca (Funda x12)", "Café pasado orgánico", "Artículo 2", "P100", "0.50", "3.25",
                           "1.50", "5.00", "11.00", "5.50", "12.00", "Información Adicional", "Email: jose@correo.ec",
                           "Teléfono: 0991234567", "Observación: Entrega en la tarde", "Forma de Pago",
                           "TARJETA DE DÉBITO", "SUBTOTAL 15%", "17.00", "SUBTOTAL IVA 0%", "SUBTOTAL SIN IMPUESTO",
                           "22.50", "DESCUENTO", "IVA 15%", "2.55", "VALOR TOTAL", "25.05",
                           "Representación Impresa de Documento Electrónico - SRI Ecuador"});
  EXPECT_EQ(l.texto.find("TARJETA DE CRÉDITO"), std::string::npos) << "una tarjeta de débito no es de crédito";
  EXPECT_EQ(l.texto.find("2026-12-16T10:21:33"), std::string::npos) << "la fecha de autorización va como dd/mm/aaaa";
  fuentes_incrustadas(l.fuentes);
  EXPECT_EQ(l.barras, c + "\n");
  EXPECT_EQ(l.paginas, 1);
}

// Sixty items do not fit on one page. The last item and the total must still be printed, and the
// barcode stays on page 1, the only page that leer_pdf rasterises.
TEST(RideFactura, SesentaLineasContinuanEnOtraPaginaConSuEncabezado) {
  Carpeta dir;
  auto f = factura(60);
  auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, config_negocio(), std::nullopt,
                                             "FACTURA", std::nullopt, false);
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "factura60", *pdf);
  EXPECT_EQ(l.paginas, 2);
  esperar_textos(l.texto, {"Artículo 59", "VALOR TOTAL", "OBLIGADO A LLEVAR CONTABILIDAD: NO"});
  // The items' heading is printed again at the top of the second page.
  auto p2 = l.texto.substr(l.texto.find('\f'));
  // Searched in the raw text rather than through esperar_textos, which would find the heading of
  // the first page and prove nothing about the second.
  EXPECT_NE(p2.find("Descripción"), std::string::npos) << p2;
  EXPECT_EQ(l.barras, *f.venta.clave_acceso + "\n");
}

TEST(RideFactura, NotaDeCreditoNombraLaFacturaQueModifica) {
  Carpeta dir;
  auto f = factura(1);
  f.venta.numero_factura = "001-002-000000045";
  f.venta.clave_acceso = clave_del_ride("04", "000000045");
  f.venta.autorizacion_sri = f.venta.clave_acceso;
  // A credit note built from stored rows has no payment method here, and an empty one is expected
  // to print the same label as cash.
  f.venta.forma_pago = "";
  f.venta.descuento = 0;
  f.comprador.observacion = "Devolución por producto dañado";
  // Type code, number, date and reason of the document being modified. The code "01" has to appear
  // on the page as the word FACTURA.
  sri::DocumentoModificadoRide mod{"01", "001-002-000000123", "16/12/2026", "Devolución por producto dañado"};
  auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, config_negocio(), std::nullopt,
                                             "NOTA DE CRÉDITO", mod, false);
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "nc", *pdf);
  esperar_textos(l.texto, {"NOTA DE CRÉDITO", "No. 001-002-000000045", "COMPROBANTE QUE SE MODIFICA: FACTURA",
                           "No. 001-002-000000123 Fecha: 16/12/2026",
                           "RAZÓN DE MODIFICACIÓN: Devolución por producto dañado",
                           "SIN UTILIZACION DEL SISTEMA FINANCIERO"});
  EXPECT_EQ(l.barras, *f.venta.clave_acceso + "\n");
  // Opens the nc.pdf that leer_pdf left in the folder, this time for the document's title, which
  // is not part of the page's text.
  auto info = salida_de({"pdfinfo", (dir.ruta() / "nc.pdf").string()});
  EXPECT_NE(info.find("RIDE - Nota de Crédito Electrónica"), std::string::npos) << info;
}

// Debit is told apart from credit, and a plain TARJETA counts as credit. Cash, MIXTO and an empty
// method all share one label.
TEST(RideFactura, EtiquetasDeFormaDePago) {
  struct Caso {
    std::string forma, etiqueta;
  };
  for (const auto& c : {Caso{"TARJETA_DEBITO", "TARJETA DE DÉBITO"}, Caso{"TARJETA_CREDITO", "TARJETA DE CRÉDITO"},
                        Caso{"TARJETA", "TARJETA DE CRÉDITO"},
                        Caso{"TRANSFERENCIA", "OTROS CON UTILIZACION DEL SISTEMA FINANCIERO"},
                        Caso{"EFECTIVO", "SIN UTILIZACION DEL SISTEMA FINANCIERO"},
                        Caso{"MIXTO", "SIN UTILIZACION DEL SISTEMA FINANCIERO"},
                        Caso{"", "SIN UTILIZACION DEL SISTEMA FINANCIERO"}})
    EXPECT_EQ(sri::etiqueta_forma_pago(c.forma), c.etiqueta) << c.forma;
}

TEST(RideFactura, ElAmbienteEsElDeLaClaveDelDocumento) {
  Carpeta dir;
  auto f = factura(1);
  // The last argument makes this a key of the tests environment while config_negocio() still says
  // "produccion", so the two sources disagree and the printed label shows which one was used.
  f.venta.clave_acceso = clave_del_ride("01", "000000123", "1");
  f.venta.autorizacion_sri = f.venta.clave_acceso;
  // The business has since moved to production; the document was issued in tests.
  auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, config_negocio(), std::nullopt,
                                             "FACTURA", std::nullopt, false);
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "pruebas", *pdf);
  esperar_textos(l.texto, {"AMBIENTE: PRUEBAS"});
}

using test_impresion::monto_de;

// Formats an amount the way the layouts print it, with two decimals and no thousands separator:
// 14.5 gives "14.50".
std::string dos(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Each VAT rate prints its own base and tax: a 5 % line is not a 15 % one,
// and the subtotal without tax adds every base.
TEST(RideFactura, CadaTarifaConSuBaseYSuIva) {
  Carpeta dir;
  // No generated lines: the three below are the whole invoice, and the discount, VAT and total are
  // set by hand to match them.
  auto f = factura(0);
  f.venta.descuento = 0;
  // The three taxes are 10.00 x 15 % = 1.50, 20.00 x 5 % = 1.00 and 5.00 x 0 % = 0, hence the VAT
  // of 2.50 and the total of 37.50 set after the loop. The amounts differ from one another, so a
  // swap between rates shows up.
  for (auto [cod, tarifa, subtotal] : {std::tuple{"A", 15.0, 10.0}, std::tuple{"B", 5.0, 20.0}, std::tuple{"C", 0.0, 5.0}}) {
    sri::LineaRide l;
    l.codigo = cod;
    l.descripcion = std::string("Producto ") + cod;
    l.cantidad = 1;
    l.precio_unitario = subtotal;
    l.iva_porcentaje = tarifa;
    l.subtotal = subtotal;
    f.lineas.push_back(l);
  }
  f.venta.iva = 2.5;
  f.venta.total = 37.5;
  auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, config_negocio(), std::nullopt, "FACTURA",
                                             std::nullopt, false);
  ASSERT_TRUE(pdf) << pdf.error();
  // Called for its effect of writing tarifas.pdf, which the next line reads in another form; the
  // result is not needed.
  leer_pdf(dir, "tarifas", *pdf);
  auto layout = test_impresion::texto_pdf(dir.ruta() / "tarifas.pdf");
  struct Fila {
    std::string etiqueta, monto;
  };
  // Each amount is looked up beside its own label, so a right figure under the wrong rate fails.
  for (const auto& c : {Fila{"SUBTOTAL 15%", "10.00"}, Fila{"SUBTOTAL 5%", "20.00"}, Fila{"SUBTOTAL IVA 0%", "5.00"},
                        Fila{"SUBTOTAL SIN IMPUESTO", "35.00"}, Fila{"IVA 15%", "1.50"}, Fila{"IVA 5%", "1.00"},
                        Fila{"VALOR TOTAL", "37.50"}})
    EXPECT_EQ(monto_de(layout, c.etiqueta), c.monto) << c.etiqueta << "\n" << layout;
}

// A sale at 15 %, 5 % and 0 % with a discount on the whole sale, paid in
// cash and by card, of a RIMPE business: composed, written and signed as the
// emission does it. `f` receives the composed invoice.
std::string xml_factura_firmada(FacturaSri* f) {
  DatosFacturaVenta d;
  // A mixed sale takes its methods and amounts from `pagos`, which is what lets the page print one
  // row for each payment.
  d.forma_pago = "MIXTO";
  d.descuento = 3;
  // Code, description, quantity, unit price, line discount and rate. Net of the line discount they
  // come to 29.00, 10.00 and 2.00.
  d.lineas = {{"TAL-1", "Taladro percutor", 2, 15, 1, 15},
              {"GUA-2", "Guantes de cuero", 1, 10, 0, 5},
              {"CLA-3", "Clavos de acero", 4, 0.5, 0, 0}};
  // The payments add up to 42.85: the lines' 41.00, plus 4.35 and 0.50 of VAT on them, less the
  // sale's discount of 3.00.
  d.pagos = {{"EFECTIVO", 22.85}, {"TARJETA", 20}};
  d.comprador = {"CEDULA", "1712345678", "José Peñafiel Muñoz", "Calle Sucre 4-56, Cuenca", "jose@correo.ec"};
  d.nombre_negocio = "Comercial Ñandú & Cía.";
  d.direccion_negocio = "Av. Amazonas N34-45";
  d.regimen = "RIMPE_EMPRENDEDOR";
  d.obligado_contabilidad = "SI";
  d.ambiente = "2";
  d.ruc = "1790012344001";
  // The environment, taxpayer number, establishment, emission point, sequential and date set
  // around this line repeat what clave_del_ride puts into the key. Change them together, or the
  // document will contradict its own key.
  d.clave_acceso = clave_del_ride("01", "000000321");
  d.establecimiento = "001";
  d.punto_emision = "002";
  d.secuencial = "000000321";
  d.fecha_emision = "16/12/2026";
  auto compuesta = componer_factura_sri(d);
  EXPECT_TRUE(compuesta) << compuesta.error();
  *f = *compuesta;
  // Written from the same object the caller receives, so a test can take its expected figures from
  // `f` without computing them again.
  std::string xml = generar_xml_factura(*f);
  // The signature the signing script puts last inside the root.
  xml.insert(xml.rfind("</factura>"),
             "<ds:Signature xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\" Id=\"Signature1\"><ds:SignedInfo>"
             "<ds:Reference URI=\"#comprobante\"/></ds:SignedInfo><ds:SignatureValue>AAAA</ds:SignatureValue>"
             "</ds:Signature>");
  return xml;
}

// The business as it is today, after the document was authorised.
Configuracion config_cambiada() {
  // The name and address differ from those in the signed invoice, and the regime is GENERAL where
  // the invoice has RIMPE. Any of the three on the page reveals that today's settings were used in
  // place of the document's.
  auto c = config_negocio();
  c["nombre_negocio"] = "Nuevo Nombre S.A.";
  c["direccion"] = "Calle Nueva 99";
  c["regimen"] = "GENERAL";
  return c;
}

// Finds the VAT entry of one rate by its percentage code; in these tests "4" is 15 %, "5" is 5 %
// and "0" is 0 %. The pointer leads into `d.impuestos`, so it holds while the document lives and
// that list is unchanged. A rate that is absent gives nullptr.
const sri::ImpuestoRide* impuesto_de(const sri::DocumentoRide& d, const std::string& codigo_porcentaje) {
  for (const auto& i : d.impuestos)
    if (i.codigo == "2" && i.codigo_porcentaje == codigo_porcentaje) return &i;
  return nullptr;
}

// Before its XML exists, the RIDE of a stored sale states the invoice's
// figures: each rate's base after the sale's discount and that base's VAT
// (not its lines' VAT added up), lines at a shelf price with VAT at the
// base the sale stored for them.
TEST(RideFactura, DesdeLasFilasCadaTarifaEsLaDeLaFactura) {
  // Two parallel lists are filled from the same lines: one for the RIDE and one for the invoice's
  // own calculation, whose result is the reference.
  std::vector<sri::LineaRide> lineas;
  std::vector<LineaComprobanteSri> importes;
  struct Linea {
    double cantidad, precio, tarifa;
    // Filled for a line sold at a shelf price with VAT; empty when the price is already without
    // tax.
    std::optional<double> base;
  };
  // Before any sale discount, the two lines at 1.89 show why VAT goes on the joined base:
  // separately they give 1.42 + 0.57 = 1.99, but 13.23 x 15 % is 1.98. The third is a 0.35 shelf
  // price without its VAT: 100 x 0.304348 = 30.4348, stored as 30.43.
  for (const auto& l : {Linea{5, 1.89, 15, {}}, Linea{2, 1.89, 15, {}}, Linea{100, 0.304348, 15, 30.43},
                        Linea{1, 2.10, 5, {}}, Linea{1, 10, 0, {}}}) {
    sri::LineaRide r;
    r.codigo = "C";
    r.descripcion = "Producto";
    r.cantidad = l.cantidad;
    r.precio_unitario = l.precio;
    r.iva_porcentaje = l.tarifa;
    r.subtotal = l.cantidad * l.precio;
    // The flag and the stored base go together here: both are set or neither is, in this list and
    // in the one for the invoice.
    r.iva_incluido = l.base.has_value();
    r.base = l.base;
    lineas.push_back(r);
    importes.push_back({"C", "Producto", l.cantidad, l.precio, 0, l.tarifa, l.base, l.base.has_value()});
  }
  // The invoice reads the stored lines as the RIDE does (lineas_guardadas).
  auto factura = calcular_importes_sri(lineas_guardadas(importes), 1.00);
  ASSERT_TRUE(factura) << factura.error();
  Venta v;
  v.numero = "NV-1";
  v.forma_pago = "EFECTIVO";
  v.total = factura->importeTotal;
  // Must be the same 1.00 given to calcular_importes_sri above; otherwise the two sides would
  // spread different discounts over the bases.
  v.descuento = 1.00;
  const auto d = sri::documento_ride_de_filas(v, lineas, {}, config_negocio(), std::nullopt, "FACTURA", std::nullopt,
                                              false);
  for (const auto& t : factura->totalConImpuestos) {
    SCOPED_TRACE(t.codigoPorcentaje);
    const auto* i = impuesto_de(d, t.codigoPorcentaje);
    // Stops the test when a rate is missing, since the next lines read through the pointer.
    ASSERT_NE(i, nullptr);
    EXPECT_DOUBLE_EQ(i->base, t.baseImponible);
    EXPECT_DOUBLE_EQ(i->valor, t.valor);
  }
  EXPECT_DOUBLE_EQ(d.total_sin_impuestos, factura->totalSinImpuestos);
  EXPECT_DOUBLE_EQ(d.total, factura->importeTotal);
}

// The RIDE of a signed invoice says what the invoice says: the issuer as it
// was, each rate's base and tax after the sale's discount, every payment.
TEST(RideDesdeXml, FacturaFirmadaTalComoSeAutorizo) {
  Carpeta dir;
  FacturaSri f;
  auto xml = xml_factura_firmada(&f);
  auto d = sri::documento_ride_de_xml(xml, config_cambiada());
  ASSERT_TRUE(d) << d.error();
  // The authorisation number and date are set after reading, because the signed XML built here
  // does not contain them.
  d->numero_autorizacion = d->clave_acceso;
  d->fecha_autorizacion = "2026-12-16T10:21:33-05:00";

  // The document's own figures, as the writer put them in the XML.
  std::map<std::string, const ImpuestoSri*> por_codigo;
  // The map points into `f.totalConImpuestos`, so `f` must stay alive and unchanged while the map
  // is used.
  for (const auto& i : f.totalConImpuestos) por_codigo[i.codigoPorcentaje] = &i;
  // Checked before the lookups below: operator[] on a missing code would insert a null pointer,
  // which would then be read.
  ASSERT_TRUE(por_codigo.count("4") && por_codigo.count("5") && por_codigo.count("0"));
  // The sale's discount is inside the bases: 29.00 at 15 % is not what was taxed.
  EXPECT_NE(dos(por_codigo["4"]->baseImponible), "29.00");
  ASSERT_NE(impuesto_de(*d, "5"), nullptr);
  // The rate itself has to be read as 5, besides the code, because it is what the labels SUBTOTAL
  // 5% and IVA 5% show.
  EXPECT_EQ(impuesto_de(*d, "5")->tarifa, 5);

  auto pdf = sri::renderizar_ride(*d, config_cambiada());
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "firmada", *pdf);
  auto layout = test_impresion::texto_pdf(dir.ruta() / "firmada.pdf");
  struct Fila {
    std::string etiqueta;
    double monto;
  };
  // The expected tax figures come from the composed invoice, not from arithmetic in the test. The
  // two payments are found under different labels, with the plain TARJETA one under credit.
  for (const auto& c : {Fila{"SUBTOTAL 15%", por_codigo["4"]->baseImponible},
                        Fila{"SUBTOTAL 5%", por_codigo["5"]->baseImponible},
                        Fila{"SUBTOTAL IVA 0%", por_codigo["0"]->baseImponible},
                        Fila{"SUBTOTAL SIN IMPUESTO", f.totalSinImpuestos}, Fila{"DESCUENTO", f.totalDescuento},
                        Fila{"IVA 15%", por_codigo["4"]->valor}, Fila{"IVA 5%", por_codigo["5"]->valor},
                        Fila{"VALOR TOTAL", f.importeTotal}, Fila{"SIN UTILIZACION DEL SISTEMA FINANCIERO", 22.85},
                        Fila{"TARJETA DE CRÉDITO", 20}})
    EXPECT_EQ(monto_de(layout, c.etiqueta), dos(c.monto)) << c.etiqueta << "\n" << layout;
  // Collapsed first, because a long description may wrap inside its column.
  for (const auto& det : f.detalles)
    EXPECT_NE(colapsar(l.texto).find(det.descripcion), std::string::npos) << det.descripcion;
  // The issue date appears as the XML writes it, day/month/year, whereas an invoice rendered from
  // stored rows prints the sale's timestamp as stored.
  esperar_textos(l.texto, {"Comercial Ñandú & Cía.", "Dirección Matriz: Av. Amazonas N34-45",
                           "Dirección Sucursal: Av. Amazonas N34-45", "CONTRIBUYENTE RÉGIMEN RIMPE",
                           "OBLIGADO A LLEVAR CONTABILIDAD: SI", "No. 001-002-000000321",
                           "Razón Social / Nombres Apellidos: José Peñafiel Muñoz", "Cédula: 1712345678",
                           "Fecha de emisión: 16/12/2026", "Email: jose@correo.ec",
                           "Dirección: Calle Sucre 4-56, Cuenca", "16/12/2026 10:21:33", "AMBIENTE: PRODUCCIÓN",
                           "TAL-1", dos(f.detalles[0].descuento), dos(f.detalles[0].precioTotalSinImpuesto)});
  for (std::string hoy : {"Nuevo Nombre", "Calle Nueva", "REGIMEN GENERAL"})
    EXPECT_EQ(l.texto.find(hoy), std::string::npos) << hoy << " no estaba en el documento autorizado";
  EXPECT_EQ(l.barras, d->clave_acceso + "\n");
}

// A credit note prints from its own XML: the invoice it modifies, its reason,
// its lines and taxes; it has no payments.
TEST(RideDesdeXml, NotaDeCreditoFirmada) {
  Carpeta dir;
  NotaCreditoSri n;
  // The key is made with environment "1", in agreement with the first value of the second group,
  // so the page has to say PRUEBAS.
  n.infoTributaria = info_tributaria_sri({"Comercial Ñandú & Cía.", "1790012344001", "Av. Amazonas N34-45", ""},
                                         {"1", clave_del_ride("04", "000000007", "1"), "001", "002", "000000007"});
  n.fechaEmision = "17/12/2026";
  n.dirEstablecimiento = "Av. Amazonas N34-45";
  n.tipoIdentificacionComprador = "05";
  n.razonSocialComprador = "José Peñafiel Muñoz";
  n.identificacionComprador = "1712345678";
  n.obligadoContabilidad = "NO";
  n.codDocModificado = "01";
  n.numDocModificado = "001-002-000000321";
  n.fechaEmisionDocSustento = "16/12/2026";
  // The figures agree with the one line below: 1 x 15 - 0.50 = 14.50, its 15 % is 2.175, rounded
  // to 2.18, and together they make 16.68.
  n.totalSinImpuestos = 14.5;
  n.valorModificacion = 16.68;
  n.totalConImpuestos = {{"2", "4", 14.5, 2.18}};
  n.motivo = "Devolución por falla";
  n.detalles = {{"TAL-1", "Taladro percutor", 1, 15, 0.5, 14.5, "4", 15, 14.5, 2.18}};
  // Read with empty settings, so a regime missing from the XML cannot be filled in at this step.
  auto d = sri::documento_ride_de_xml(generar_xml_nota_credito(n), {});
  ASSERT_TRUE(d) << d.error();
  // Rendered with settings that do have a name and a regime. Neither may reach the page, so what
  // is printed about the issuer has to be settled when the XML is read.
  auto pdf = sri::renderizar_ride(*d, config_cambiada());
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "nc_firmada", *pdf);
  auto layout = test_impresion::texto_pdf(dir.ruta() / "nc_firmada.pdf");
  esperar_textos(l.texto, {"NOTA DE CRÉDITO", "No. 001-002-000000007", "COMPROBANTE QUE SE MODIFICA: FACTURA",
                           "No. 001-002-000000321 Fecha: 16/12/2026", "RAZÓN DE MODIFICACIÓN: Devolución por falla",
                           "Comercial Ñandú & Cía.", "Taladro percutor", "AMBIENTE: PRUEBAS",
                           "OBLIGADO A LLEVAR CONTABILIDAD: NO"});
  struct Fila {
    std::string etiqueta, monto;
  };
  for (const auto& c : {Fila{"SUBTOTAL 15%", "14.50"}, Fila{"IVA 15%", "2.18"}, Fila{"DESCUENTO", "0.50"},
                        Fila{"SUBTOTAL SIN IMPUESTO", "14.50"}, Fila{"VALOR TOTAL", "16.68"}})
    EXPECT_EQ(monto_de(layout, c.etiqueta), c.monto) << c.etiqueta << "\n" << layout;
  // A credit note read from its XML has no payments, and the whole block is left out. The one
  // built from stored rows does print a payment label.
  EXPECT_EQ(l.texto.find("Forma de Pago"), std::string::npos);
  EXPECT_EQ(l.texto.find("Nuevo Nombre"), std::string::npos);
  EXPECT_EQ(l.texto.find("REGIMEN"), std::string::npos) << "sin régimen en el documento ni en los ajustes";
  EXPECT_EQ(l.barras, d->clave_acceso + "\n");
}

// What is read as the document, and what is not one.
TEST(RideDesdeXml, SoloUnaFacturaOUnaNotaDeCredito) {
  FacturaSri f;
  auto xml = xml_factura_firmada(&f);
  // The authority's reply carries the document as the text of `comprobante`.
  auto respuesta = "<autorizacion><estado>AUTORIZADO</estado><comprobante><![CDATA[" + xml +
                   "]]></comprobante></autorizacion>";
  // The bare document and the one wrapped in the reply must read the same. The CDATA section keeps
  // the inner tags as plain text, so the document has to be taken out and parsed a second time.
  for (const auto& bueno : {xml, respuesta}) {
    auto d = sri::documento_ride_de_xml(bueno, config_negocio());
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->titulo, "FACTURA");
    EXPECT_EQ(d->numero, "001-002-000000321");
    EXPECT_EQ(d->pagos.size(), 2u);
    EXPECT_EQ(d->lineas.size(), 3u);
  }
  struct Caso {
    std::string xml, error;
  };
  // An empty text and a malformed one share the first message. The third case is well formed but
  // has another root, and the last has the right root and a key but none of the data a RIDE needs.
  for (const auto& c :
       {Caso{"", "El XML firmado no se puede leer"}, Caso{"<factura><sin cerrar>", "El XML firmado no se puede leer"},
        Caso{"<notaDebito id=\"comprobante\"><infoTributaria/></notaDebito>",
             "El XML firmado no es una factura ni una nota de crédito"},
        Caso{"<factura id=\"comprobante\"><claveAcceso>" + clave_del_ride("01", "000000001") + "</claveAcceso></factura>",
             "El XML firmado no tiene los datos del comprobante"}}) {
    auto d = sri::documento_ride_de_xml(c.xml, config_negocio());
    ASSERT_FALSE(d) << c.xml;
    EXPECT_EQ(d.error(), c.error) << c.xml;
  }
}

// Logos of several kinds and sizes keep their proportions inside the 84 x 35
// mm box of the header (pdfimages gives pixel size and resolution).
TEST(RideLogo, SeEscalaDesdeSuTamanoRealDentroDeSuCaja) {
  Carpeta dir;
  struct Caso {
    std::string nombre;
    int ancho, alto;
    bool jpeg;
    double mm_ancho, mm_alto;
  };
  // The scale is the smaller of 84/width and 35/height. A 1000 x 200 logo is bound by the width
  // and becomes 84 x 16.8; 300 x 1000 is bound by the height and becomes 10.5 x 35. A small logo
  // is enlarged: 60 x 30 takes the factor 35/30 and becomes 70 x 35.
  for (const auto& c : {Caso{"cuadrado_png", 1000, 1000, false, 35, 35}, Caso{"ancho_png", 1000, 200, false, 84, 16.8},
                        Caso{"ancho_jpeg", 1000, 400, true, 84, 33.6}, Caso{"alto_jpeg", 300, 1000, true, 10.5, 35},
                        Caso{"pequeno_png", 60, 30, false, 70, 35}}) {
    std::string bytes = c.jpeg ? test_logo_jpeg(c.ancho, c.alto) : test_logo_png(c.ancho, c.alto);
    auto cfg = config_negocio();
    // The settings hold the logo as base64 of the image file's bytes, PNG or JPEG alike.
    cfg["logo_negocio"] = codificar_base64(bytes);
    auto f = factura(1);
    auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, cfg, std::nullopt, "FACTURA",
                                               std::nullopt, false);
    ASSERT_TRUE(pdf) << pdf.error();
    auto p = dir.ruta() / (c.nombre + ".pdf");
    test_impresion::escribir(p, *pdf);
    auto lista = salida_de({"pdfimages", "-list", p.string()});
    std::smatch m;
    // Groups 1 and 2 are the width and height in pixels, 3 and 4 the horizontal and vertical
    // resolution. The fields skipped in between are the colour space, components, bits, encoding,
    // interpolation and the two object numbers.
    ASSERT_TRUE(std::regex_search(lista, m, std::regex("image\\s+(\\d+)\\s+(\\d+)\\s+\\S+\\s+\\d+\\s+\\d+\\s+\\S+\\s+\\S+"
                                                       "\\s+\\d+\\s+\\d+\\s+(\\d+)\\s+(\\d+)")))
        << c.nombre << "\n" << lista;
    // Pixels divided by dots per inch give inches, and 25.4 turns them into millimetres.
    double ancho_mm = std::stod(m[1]) / std::stod(m[3]) * 25.4, alto_mm = std::stod(m[2]) / std::stod(m[4]) * 25.4;
    // pdfimages rounds the resolution to whole dots per inch.
    EXPECT_NEAR(ancho_mm, c.mm_ancho, 0.02 * c.mm_ancho) << c.nombre << "\n" << lista;
    // The 2 % leaves room for that rounding in the smallest logo: 30 pixels over 35 mm are 21.77
    // dots per inch, listed as 22, which reads back as 34.64 mm, within the 0.70 mm allowed.
    EXPECT_NEAR(alto_mm, c.mm_alto, 0.02 * c.mm_alto) << c.nombre << "\n" << lista;
    // Reads the same document again to see that the logo does not push the content onto a second
    // page.
    EXPECT_EQ(leer_pdf(dir, c.nombre, *pdf).paginas, 1) << c.nombre;
  }
}

TEST(RideLogo, UnLogoIlegibleDejaElEspacioYElDocumento) {
  Carpeta dir;
  // One value is not base64 at all; the other decodes well but its bytes are not an image. Both
  // must still give a document.
  for (std::string logo : std::vector<std::string>{"no es base64!", codificar_base64("GIF89a no es una imagen")}) {
    auto cfg = config_negocio();
    cfg["logo_negocio"] = logo;
    auto f = factura(1);
    auto pdf = sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, cfg, std::nullopt, "FACTURA",
                                               std::nullopt, false);
    ASSERT_TRUE(pdf) << pdf.error();
    auto l = leer_pdf(dir, "sin_logo", *pdf);
    esperar_textos(l.texto, {"Panadería Ñandú", "VALOR TOTAL"});
    // The business name stands below an 8-line gap (8 x 13.8 points) that
    // keeps the logo's place, under the 15 mm margin and the cell's inset.
    auto cajas = salida_de({"pdftotext", "-bbox", (dir.ruta() / "sin_logo.pdf").string(), "-"});
    std::smatch m;
    // The part [^>]*> keeps the match inside one tag, so the coordinate belongs to the word
    // Panadería itself and not to an earlier one.
    ASSERT_TRUE(std::regex_search(cajas, m, std::regex("yMin=\"([0-9.]+)\"[^>]*>Panadería")));
    // pdftotext measures yMin downwards from the top of the page, in points. The 15 mm margin is
    // about 42.5 points and the gap 8 x 13.8 = 110.4, so the name must start below 152.9; without
    // the gap it would stand near the margin.
    EXPECT_GT(std::stod(m[1]), 42.5 + 8 * 13.8) << m[0];
  }
}

// Documents rendered at the same moment keep their own access keys: nothing
// passes through a shared file.
TEST(RideConcurrencia, DosDocumentosALaVezConservanSuClave) {
  Carpeta dir;
  std::vector<std::future<std::vector<uint8_t>>> hilos;
  std::vector<std::string> claves;
  for (int i = 0; i < 4; ++i) {
    auto f = factura(5);
    // One digit completes the nine of the sequential, so the loop cannot go past ten documents
    // without changing this prefix.
    f.venta.clave_acceso = clave_del_ride("01", "00000010" + std::to_string(i));
    claves.push_back(*f.venta.clave_acceso);
    // launch::async makes each rendering start on its own thread; the default policy could defer
    // it until get() and run them one after another. The invoice is captured by copy because `f`
    // ends with each turn of the loop.
    hilos.push_back(std::async(std::launch::async, [f] {
      return *sri::renderizar_ride_factura_nc(f.venta, f.lineas, f.comprador, config_negocio(), std::nullopt,
                                              "FACTURA", std::nullopt, false);
    }));
  }
  // get() waits for its thread and may be called once for each future. Documents are read back in
  // the order they were started, so key i belongs to document i.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(leer_pdf(dir, "c" + std::to_string(i), hilos[i].get()).barras, claves[i] + "\n");
}

// One generic layout serves both documents. The title, the counterparty's label and the total's
// label come in as data, and optional parts appear when their field is set.
TEST(RideGenerico, LiquidacionDeCompraYNotaDeDebito) {
  Carpeta dir;
  sri::DatosRideGenerico liq;
  liq.titulo = "LIQUIDACIÓN DE COMPRA";
  liq.numero = "001-002-000000007";
  liq.clave_acceso = clave_del_ride("03", "000000007");
  liq.numero_autorizacion = liq.clave_acceso;
  liq.fecha_emision = "07/03/2025";
  // Printed exactly as given, unlike the invoice's ISO timestamp, which is rearranged.
  liq.fecha_autorizacion = "2025-03-07 10:20:00";
  liq.ambiente = "2";
  liq.etiqueta_contraparte = "Proveedor";
  liq.nombre_contraparte = "María Quishpe Agricultora";
  liq.identificacion = "1712345678";
  // The type code decides the label before the number: "05" prints Cédula here, and "07" prints
  // Consumidor Final in the debit note below.
  liq.tipo_identificacion = "05";
  liq.etiqueta_total = "IMPORTE TOTAL";
  liq.direccion = "Comunidad San Juan, Cayambe";
  liq.total = 61.25;
  // Description, quantity, unit price and amount; 50.00 + 11.25 = 61.25, the total set above.
  std::vector<sri::LineaRideGenerico> lineas{{"Quintal de papa chola", 2.5, 20, 50}, {"Cebolla en rama", 3, 3.75, 11.25}};
  auto pdf = sri::renderizar_ride_generico(liq, lineas, config_negocio(), true);
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "liquidacion", *pdf);
  esperar_textos(l.texto, {"LIQUIDACIÓN DE COMPRA", "No. 001-002-000000007", "NÚMERO DE AUTORIZACIÓN",
                           "FECHA Y HORA DE AUTORIZACIÓN", "2025-03-07 10:20:00", "EMISIÓN: NORMAL",
                           "Dirección Matriz: Av. Amazonas", "OBLIGADO A LLEVAR CONTABILIDAD: SI",
                           "Proveedor: María Quishpe Agricultora", "Cédula: 1712345678", "Fecha de Emisión: 07/03/2025",
                           "Dirección: Comunidad San Juan, Cayambe", "Descripción", "Quintal de papa chola", "2.50",
                           "20.00", "50.00", "Cebolla en rama", "3.75", "11.25", "IMPORTE TOTAL", "$61.25",
                           "Este documento es una Representación Impresa de un Comprobante Electrónico (RIDE)",
                           "Generado por Zarquentovila POS — Ambiente: PRODUCCIÓN"});
  EXPECT_EQ(l.texto.find("Sucursal"), std::string::npos);
  // The block is left out when there is nothing to put in it; the debit note below sets an email
  // and does print it.
  EXPECT_EQ(l.texto.find("INFORMACIÓN ADICIONAL"), std::string::npos);
  fuentes_incrustadas(l.fuentes);
  EXPECT_EQ(l.barras, liq.clave_acceso + "\n");

  // Starts as a copy, so whatever is not assigned below, such as the number, the dates and the
  // environment, is still the purchase settlement's.
  sri::DatosRideGenerico nd = liq;
  nd.titulo = "NOTA DE DÉBITO";
  nd.clave_acceso = clave_del_ride("05", "000000009");
  nd.etiqueta_contraparte = "Cliente";
  nd.nombre_contraparte = "Consumidor Final";
  nd.identificacion = "9999999999999";
  nd.tipo_identificacion = "07";
  nd.etiqueta_total = "VALOR TOTAL";
  // Clears the address inherited from the copy.
  nd.direccion.reset();
  nd.email = "cliente@correo.ec";
  nd.documento_modificado = "Modifica documento: FACTURA 001-002-000000123";
  nd.total = 12;
  // A debit note's reason has an amount but no quantity or unit price, so those two are passed
  // empty.
  auto pdf2 = sri::renderizar_ride_generico(nd, {{"Intereses por mora", std::nullopt, std::nullopt, 12}},
                                            config_negocio(), false);
  ASSERT_TRUE(pdf2) << pdf2.error();
  auto l2 = leer_pdf(dir, "nota_debito", *pdf2);
  esperar_textos(l2.texto, {"NOTA DE DÉBITO", "Cliente: Consumidor Final", "Consumidor Final: 9999999999999",
                            "Modifica documento: FACTURA 001-002-000000123", "Intereses por mora", "12.00",
                            "VALOR TOTAL", "$12.00", "INFORMACIÓN ADICIONAL", "Email: cliente@correo.ec",
                            "OBLIGADO A LLEVAR CONTABILIDAD: NO"});
  EXPECT_EQ(l2.barras, nd.clave_acceso + "\n");
  auto info = salida_de({"pdfinfo", (dir.ruta() / "nota_debito.pdf").string()});
  EXPECT_NE(info.find("RIDE - NOTA DE DÉBITO"), std::string::npos) << info;
}

TEST(RideGenerico, SesentaLineasYUnaLinea) {
  Carpeta dir;
  // The number of lines with the pages expected: one line fits on a page, sixty need two.
  for (auto [n, paginas] : {std::pair{1, 1}, std::pair{60, 2}}) {
    // Only the title and the key are filled in, and the settings passed below are empty, so this
    // also shows that the layout manages without the rest and prints MI NEGOCIO as the business
    // name.
    sri::DatosRideGenerico d;
    d.titulo = "LIQUIDACIÓN DE COMPRA";
    d.clave_acceso = clave_del_ride("03", "000000008");
    std::vector<sri::LineaRideGenerico> lineas;
    for (int i = 0; i < n; ++i) lineas.push_back({"Producto agrícola " + std::to_string(i), 1, 2, 2});
    auto pdf = sri::renderizar_ride_generico(d, lineas, {}, false);
    ASSERT_TRUE(pdf) << pdf.error();
    auto l = leer_pdf(dir, "gen" + std::to_string(n), *pdf);
    EXPECT_EQ(l.paginas, paginas) << n;
    esperar_textos(l.texto, {"MI NEGOCIO", "Producto agrícola " + std::to_string(n - 1)});
    EXPECT_EQ(l.barras, d.clave_acceso + "\n");
  }
}

TEST(RideRetencion, ComprobanteConSusImpuestosRetenidos) {
  Carpeta dir;
  sri::DatosRideRetencion d;
  d.numero = "001-002-000000031";
  d.clave_acceso = clave_del_ride("07", "000000031");
  d.numero_autorizacion = d.clave_acceso;
  d.fecha_emision = "10/03/2025";
  d.fecha_autorizacion = "10/03/2025";
  d.ambiente = "2";
  d.periodo_fiscal = "03/2025";
  d.razon_social = "Distribuidora Andina Cía. Ltda.";
  d.identificacion = "1790099999001";
  d.tipo_identificacion = "04";
  d.direccion = "Av. 6 de Diciembre, Quito";
  d.email = "contabilidad@andina.ec";
  d.total = 12.75;
  // Tax, code, document type, number, date, base, percentage and amount: 15 x 30 % = 4.50, 100 x
  // 2.75 % = 2.75 and 44 x 12.5 % = 5.50, in all 12.75. The fifteen-digit number is printed as
  // 001-002-000000456, while the fourteen-digit one stays as it is. Type "01" reads Factura and
  // "99" Documento.
  std::vector<sri::LineaRideRetencion> lineas{
      {"IVA", "725", "01", "001002000000456", "05/03/2025", 15, 30, 4.5},
      {"RENTA", "312", "01", "001002000000456", "05/03/2025", 100, 2.75, 2.75},
      {"RENTA", "3440", "99", "12345678901234", "05/03/2025", 44, 12.5, 5.5}};
  // The last argument is the resolution naming the business a withholding agent. When it is empty,
  // as in the next test, its line is not printed.
  auto pdf = sri::renderizar_ride_retencion(d, lineas, config_negocio(), true, std::string("NAC-DNCRASC20-00000001"));
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "retencion", *pdf);
  esperar_textos(l.texto, {"COMPROBANTE DE RETENCIÓN", "No. 001-002-000000031",
                           "AGENTE DE RETENCIÓN Res. No.: NAC-DNCRASC20-00000001", "OBLIGADO A LLEVAR CONTABILIDAD: SI",
                           "Dirección Sucursal: Av. Amazonas",
                           "Razón Social / Nombres Apellidos: Distribuidora Andina Cía. Ltda.", "RUC: 1790099999001",
                           "Fecha de Emisión: 10/03/2025", "Período Fiscal: 03/2025", "Dirección: Av. 6 de Diciembre",
                           "Comprobante", "Número", "Base Imp.", "Valor Ret.", "Factura", "001-002-000000456",
                           "Documento", "12345678901234", "725", "30%", "2.75%", "12.50%", "4.50", "100.00", "5.50",
                           "VALOR TOTAL RETENIDO", "$12.75", "INFORMACIÓN ADICIONAL",
                           "Email: contabilidad@andina.ec", "Ambiente: PRODUCCIÓN"});
  fuentes_incrustadas(l.fuentes);
  EXPECT_EQ(l.barras, d.clave_acceso + "\n");
  EXPECT_EQ(l.paginas, 1);
  auto info = salida_de({"pdfinfo", (dir.ruta() / "retencion.pdf").string()});
  EXPECT_NE(info.find("RIDE - Comprobante de Retención"), std::string::npos) << info;
}

TEST(RideRetencion, SesentaLineasContinuanEnOtraPagina) {
  Carpeta dir;
  sri::DatosRideRetencion d;
  d.clave_acceso = clave_del_ride("07", "000000032");
  std::vector<sri::LineaRideRetencion> lineas;
  // Each number has fifteen digits, ten fixed and five from 10000 upwards, so the last one is
  // printed with dashes as 001-002-000010059. Finding it shows that the final row reached the
  // second page.
  for (int i = 0; i < 60; ++i)
    lineas.push_back({"RENTA", "312", "01", "0010020000" + std::to_string(10000 + i), "05/03/2025", 100, 1.75, 1.75});
  auto pdf = sri::renderizar_ride_retencion(d, lineas, {}, false, std::nullopt);
  ASSERT_TRUE(pdf) << pdf.error();
  auto l = leer_pdf(dir, "ret60", *pdf);
  EXPECT_EQ(l.paginas, 2);
  esperar_textos(l.texto, {"001-002-000010059", "VALOR TOTAL RETENIDO"});
  EXPECT_EQ(l.texto.find("AGENTE DE RETENCIÓN"), std::string::npos);
  EXPECT_EQ(l.barras, d.clave_acceso + "\n");
}

}  // namespace
}  // namespace pos

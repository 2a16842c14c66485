// The text ticket: golden bytes of representative tickets, and the layout
// rules one by one (width, columns, names, payments, document kinds, code
// page, VAT label, drawer pulse) and the logo raster.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <string>

#include "printing/codigo_pagina.hpp"
#include "printing/formato.hpp"
#include "printing/logo_escpos.hpp"
#include "printing/ticket.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::impresion {
namespace {

using test_impresion::comparar_golden;
using test_impresion::legible;

// ------------------------------------------------------------ helpers

std::string base64(const std::vector<uint8_t>& b) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string s;
  // Takes three bytes at a time as one 24-bit number and writes four 6-bit digits. Bytes past the
  // end count as 0 and their digits become '=': the single byte 0x41 gives 0x410000, whose first
  // two digits are both 16, so the result is "QQ==".
  for (std::size_t i = 0; i < b.size(); i += 3) {
    uint32_t n = b[i] << 16 | (i + 1 < b.size() ? b[i + 1] << 8 : 0) | (i + 2 < b.size() ? b[i + 2] : 0);
    s += k[n >> 18 & 63];
    s += k[n >> 12 & 63];
    s += i + 1 < b.size() ? k[n >> 6 & 63] : '=';
    s += i + 2 < b.size() ? k[n & 63] : '=';
  }
  return s;
}

// Cairo hands over the PNG in pieces, so each call appends to the vector passed as closure and
// must not replace what is there. Any status other than success would make cairo stop writing.
cairo_status_t a_vector(void* v, const unsigned char* d, unsigned int n) {
  static_cast<std::vector<uint8_t>*>(v)->insert(static_cast<std::vector<uint8_t>*>(v)->end(), d, d + n);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of `w` x `h`: white with a black rectangle on the left half, or fully
// transparent black when `transparente`.
std::vector<uint8_t> png(int w, int h, bool transparente = false) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(s);
  if (transparente) {
    // SOURCE replaces the pixels, alpha included. With the default OVER operator, painting with
    // alpha 0 would leave the surface as it was.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
  } else {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // The half is taken as a real number. For a width of 12 it covers columns 0 to 5 exactly,
    // which the test of the raster bits relies on; an odd width puts the edge in the middle of a
    // pixel, which cairo blends to grey.
    cairo_rectangle(cr, 0, 0, w / 2.0, h);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  std::vector<uint8_t> out;
  cairo_surface_write_to_png_stream(s, a_vector, &out);
  cairo_surface_destroy(s);
  return out;
}

// A one-row PNG of the given RGBA pixels (colour not premultiplied; a pixel
// of alpha 0 is stored as transparent black, as cairo writes it).
std::vector<uint8_t> png_fila(const std::vector<std::array<uint8_t, 4>>& px) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(px.size()), 1);
  // Pixels are written straight into the surface's memory, so cairo needs a flush before the
  // change and a mark_dirty after it. Without them it may work from stale contents.
  cairo_surface_flush(s);
  // ARGB32 keeps each pixel as one 32-bit word in the machine's own byte order, so writing whole
  // words puts alpha in the top byte on any machine. The image has one row, so the stride plays no
  // part.
  auto* fila = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  for (std::size_t i = 0; i < px.size(); ++i) {
    uint32_t a = px[i][3];
    // Cairo expects colours already multiplied by alpha. Red 255 with alpha 60 is stored as 60,
    // and with alpha 255 a colour keeps its value. A channel greater than its alpha would not be a
    // valid pixel.
    fila[i] = a << 24 | (px[i][0] * a / 255) << 16 | (px[i][1] * a / 255) << 8 | (px[i][2] * a / 255);
  }
  cairo_surface_mark_dirty(s);
  std::vector<uint8_t> out;
  cairo_surface_write_to_png_stream(s, a_vector, &out);
  cairo_surface_destroy(s);
  return out;
}

// The ticket's text with control sequences removed and PC850 turned back
// into UTF-8 for the few letters the tests use.
std::string texto(const std::vector<uint8_t>& b) {
  std::string s;
  for (std::size_t i = 0; i < b.size(); ++i) {
    uint8_t c = b[i];
    // The three lead bytes of printer commands: ESC, GS and FS. Each branch below moves i to the
    // last byte of the command, and the loop's own ++i then steps past it.
    if (c == 0x1B || c == 0x1D || c == 0x1C) {
      uint8_t op = i + 1 < b.size() ? b[i + 1] : 0;
      // The lengths must match the commands the ticket sends: ESC @ and the FS command take two
      // bytes, the drawer pulse five, the raster its header and data, and any other three. A new
      // command of another length needs its own branch, or its parameters would show up as text.
      if (c == 0x1B && op == 0x40) i += 1;
      else if (c == 0x1C) i += 1;
      else if (c == 0x1B && op == 0x70) i += 4;
      else if (c == 0x1D && op == 0x76) {
        // The raster header holds bytes per row and number of rows, low byte first, at offsets 4
        // to 7. A logo of 16 x 4 dots has 2 bytes per row and 4 rows, so 8 header bytes and 8 data
        // bytes are skipped. Read as text, a data byte equal to a line feed would split a line.
        std::size_t bpr = b[i + 4] | b[i + 5] << 8, rows = b[i + 6] | b[i + 7] << 8;
        i += 7 + bpr * rows;
      } else i += 2;
      continue;
    }
    // Only the letters listed are translated; any other byte passes unchanged. That includes the
    // line feed, which lineas() needs to split the text. A test that looks for another accented
    // letter through this function has to add its byte here.
    switch (c) {
      case 0xA4: s += "ñ"; break;
      case 0xA5: s += "Ñ"; break;
      case 0xA0: s += "á"; break;
      case 0x82: s += "é"; break;
      case 0xA1: s += "í"; break;
      case 0xA2: s += "ó"; break;
      case 0xA3: s += "ú"; break;
      case 0xB5: s += "Á"; break;
      case 0x90: s += "É"; break;
      case 0xD6: s += "Í"; break;
      case 0xE0: s += "Ó"; break;
      case 0xE9: s += "Ú"; break;
      default: s += static_cast<char>(c);
    }
  }
  return s;
}

std::vector<std::string> lineas(const std::vector<uint8_t>& b) {
  std::vector<std::string> r;
  // Splitting works on the decoded text, so a command parameter that equals a line feed does not
  // end a line. Text after the last line feed is dropped: "A\nB" gives only "A".
  std::string t = texto(b), cur;
  for (char c : t) {
    if (c == '\n') {
      r.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return r;
}

// The whole line must match, leading and trailing spaces included, so "Reparación" and "
// Reparación" are two different lines. The text is given in UTF-8 and without its line feed.
bool tiene_linea(const std::vector<uint8_t>& b, const std::string& l) {
  auto ls = lineas(b);
  return std::find(ls.begin(), ls.end(), l) != ls.end();
}

// Searches the raw bytes, commands included, so it can check what texto() removes. Accented
// letters have to be given as code page bytes.
bool contiene(const std::vector<uint8_t>& b, const std::vector<uint8_t>& seq) {
  return std::search(b.begin(), b.end(), seq.begin(), seq.end()) != b.end();
}

bool termina_con(const std::vector<uint8_t>& b, const std::vector<uint8_t>& seq) {
  // The size is compared first because std::equal walks as many bytes as `seq` has, backwards from
  // the end of `b`, and would run past its beginning if `b` were shorter.
  return b.size() >= seq.size() && std::equal(seq.rbegin(), seq.rend(), b.rbegin());
}

// The amounts agree with each other: 2.50 + 10.00 + 1.50 = 14.00, the VAT is 15 % of 10.00, and 20
// received less 14 leaves 6 of change. A test that changes one of them changes the others too when
// its checks depend on the sum.
Venta venta_base() {
  Venta v;
  v.id = 7;
  v.numero = "001-001-000000123";
  v.fecha = "2025-03-01 10:15:00";
  v.subtotal_sin_iva = 2.50;
  v.subtotal_con_iva = 10.00;
  v.iva = 1.50;
  v.total = 14.00;
  v.forma_pago = "EFECTIVO";
  v.monto_recibido = 20;
  v.cambio = 6;
  v.estado = "COMPLETADA";
  v.tipo_documento = "NOTA_VENTA";
  v.estado_sri = "NO_APLICA";
  v.tipo_estado = "COMPLETADA";
  return v;
}

// The line's discount is taken off its subtotal: 2 x 2.50 with 0.50 off gives 4.50. The line id is
// not set here, so a combo line has to set its own for its components to be found.
VentaDetalle linea(std::string nombre, double cant, double precio, double iva = 15, double desc = 0) {
  VentaDetalle d;
  d.producto_id = 1;
  d.nombre_producto = std::move(nombre);
  d.cantidad = cant;
  d.precio_unitario = precio;
  d.descuento = desc;
  d.iva_porcentaje = iva;
  d.subtotal = cant * precio - desc;
  return d;
}

// The ticket as the first print of a sale that took cash prints it (the
// drawer pulse as the settings say).
std::vector<uint8_t> ticket(const DatosTicket& d, Configuracion cfg = {}, std::vector<PagoMixto> pagos = {},
                            CombosTicket combos = {}) {
  // The last argument only allows the pulse; the "abrir_cajon" setting in `cfg` can still withhold
  // it. Tests of prints that must not open the drawer call generar_ticket_texto directly with
  // false.
  return generar_ticket_texto(d, cfg, pagos, combos, true);
}

// ------------------------------------------------------------ golden

TEST(TicketTexto, GoldenVentaEfectivoConLogoComboYDescuento) {
  DatosTicket d;
  // The lines make 10.00 at 15 % and 2.50 at 0 %; the sale discount took
  // 0.40 off the taxed base, as a sale row stores it.
  d.venta = venta_base();
  // The coffee (2 x 2.50 - 0.50) and the combo (5.50) make the 10.00, which the discount lowers to
  // 9.60. VAT is 15 % of that, 1.44, so the total is 2.50 + 9.60 + 1.44 = 13.54, and 20 received
  // leaves 6.46.
  d.venta.subtotal_con_iva = 9.60;
  d.venta.iva = 1.44;
  d.venta.descuento = 0.40;
  d.venta.total = 13.54;
  d.venta.cambio = 6.46;
  d.nombre_cliente = "José Peñafiel";
  auto cafe = linea("Café molido de altura tostado", 2, 2.50, 15, 0.50);
  cafe.producto_id = 10;
  auto combo = linea("Combo desayuno", 1, 5.50);
  // Components are looked up by the id of the sale line, not by the product: this 2 is the key in
  // `combos` below, while the product is 20.
  combo.id = 2;
  combo.producto_id = 20;
  auto agua = linea("Agua", 1, 2.50, 0);
  agua.producto_id = 30;
  agua.unidad_nombre = "Caja";
  agua.info_adicional = "Sin gas";
  d.detalles = {cafe, combo, agua};
  Configuracion cfg{{"nombre_negocio", "Panadería Ñandú"},
                    {"ruc", "1790012344001"},
                    {"regimen", "RIMPE_EMPRENDEDOR"},
                    {"direccion", "Av. Amazonas y Colón"},
                    {"telefono", "022345678"},
                    {"logo_negocio", base64(png(16, 4))}};
  CombosTicket combos{{2, {{"Café pasado", 1}, {"Pan de yuca", 2}}}};
  comparar_golden("ticket_efectivo_logo.bin", ticket(d, cfg, {}, combos));
}

TEST(TicketTexto, GoldenFacturaAutorizadaPagoMixtoSinCajon) {
  DatosTicket d;
  d.venta = venta_base();
  d.venta.tipo_documento = "FACTURA";
  d.venta.forma_pago = "Mixto";
  d.venta.subtotal_sin_iva = 0;
  // One rate only: 4 x 5 = 20 at 5 % gives 1 of VAT and a total of 21. The two payments, 15 and
  // 10, make the 25 received, hence the change of 4.
  d.venta.subtotal_con_iva = 20;
  d.venta.iva = 1;
  d.venta.total = 21;
  d.venta.monto_recibido = 25;
  d.venta.cambio = 4;
  d.venta.estado_sri = "AUTORIZADA";
  d.venta.numero_factura = "001-001-000000045";
  d.venta.autorizacion_sri = "2403202501179214673900110010010000000011234567813";
  d.venta.clave_acceso = "2403202501179214673900110010010000000011234567813";
  d.detalles = {linea("Medicina genérica", 4, 5, 5)};
  Configuracion cfg{{"ticket_ancho_columnas", "32"}, {"abrir_cajon", "0"}, {"sri_ambiente", "produccion"}};
  std::vector<PagoMixto> pagos{
      {"EFECTIVO", 15, std::nullopt, std::nullopt, std::nullopt},
      {.forma_pago = "transfer", .monto = 10, .banco_id = 2, .referencia = "TRX-889", .banco_nombre = "Banco Pichincha"}};
  comparar_golden("ticket_factura_mixta.bin", ticket(d, cfg, pagos));
}

TEST(TicketTexto, GoldenCotizacion) {
  DatosTicket d;
  d.venta = venta_base();
  // The document type stays "NOTA_VENTA"; it is the state type that turns the ticket into a
  // quotation.
  d.venta.tipo_estado = "COTIZACION";
  d.venta.forma_pago = "EFECTIVO";
  d.detalles = {linea("Servicio de instalación", 1, 10)};
  comparar_golden("ticket_cotizacion.bin", ticket(d, {{"nombre_negocio", "Ferretería El Tornillo"}}));
}

// ------------------------------------------------------------ layout rules

TEST(TicketTexto, AnchoDeColumnas) {
  struct Caso {
    std::optional<std::string> valor;
    std::size_t ancho;
  };
  // Both limits, 28 and 64, are accepted, and one step beyond either falls back to 42 instead of
  // being clamped. A leading plus sign is allowed; a space on either side, a sign with no digits,
  // letters or a number too big to hold also give 42.
  const Caso casos[] = {{std::nullopt, 42}, {"27", 42}, {"65", 42}, {"28", 28}, {"64", 64}, {"+50", 50},
                        {"-30", 42},        {" 40", 42}, {"40 ", 42}, {"abc", 42}, {"+", 42},  {"", 42},
                        {"99999999999999999999999", 42}};
  for (const auto& c : casos) {
    Configuracion cfg;
    // A missing key and an empty value are separate cases, so the key is written only when the
    // case has a value.
    if (c.valor) cfg["ticket_ancho_columnas"] = *c.valor;
    EXPECT_EQ(ancho_ticket(cfg), c.ancho) << (c.valor ? *c.valor : "(sin clave)");
    DatosTicket d;
    d.venta = venta_base();
    auto t = ticket(d, cfg);
    EXPECT_TRUE(tiene_linea(t, std::string(std::max<std::size_t>(c.ancho, 0), '='))) << c.ancho;
  }
}

TEST(TicketTexto, EncabezadoYFilasDeProducto) {
  DatosTicket d;
  d.venta = venta_base();
  // The quantities cover both formats: a whole 3 prints without decimals, while 0.5 and 0.333
  // print as 0.50 and 0.33. The last subtotal is 0.999, which rounds to 1.00 although the printed
  // 0.33 x 3.00 would read 0.99.
  d.detalles = {linea("Chocolate amargo orgánico 70%", 3, 2.5), linea("Té", 0.5, 4), linea("Queso", 0.333, 3)};
  auto t = ticket(d);
  // 20 + 1 + 4 + 1 + 7 + 1 + 8 = 42 columns.
  EXPECT_TRUE(tiene_linea(t, "PRODUCTO             CANT  P.UNIT   SUBTOT"));
  // Cut to 20 characters; the accented letter counts as one.
  EXPECT_TRUE(tiene_linea(t, "Chocolate amargo org    3    2.50     7.50"));
  EXPECT_TRUE(tiene_linea(t, "Té                   0.50    4.00     2.00"));
  EXPECT_TRUE(tiene_linea(t, "Queso                0.33    3.00     1.00"));
  // Narrow tickets keep a 14-column name: rows of 36 columns.
  auto angosto = ticket(d, {{"ticket_ancho_columnas", "30"}});
  // The number columns and their gaps take 22, which would leave 8 for the name at a width of 30.
  // The minimum of 14 wins, so the row is wider than the configured ticket.
  EXPECT_TRUE(tiene_linea(angosto, "PRODUCTO       CANT  P.UNIT   SUBTOT"));
}

TEST(TicketTexto, NombresDeLineaComboDescuentoEInformacion) {
  DatosTicket d;
  d.venta = venta_base();
  // A line without a product name takes its name from the additional information, or "Servicio"
  // when there is none. The information is still printed indented below, which is why "Reparación"
  // is expected twice.
  VentaDetalle sin_producto;
  sin_producto.cantidad = 1;
  sin_producto.precio_unitario = 3;
  sin_producto.subtotal = 3;
  VentaDetalle con_info = sin_producto;
  con_info.info_adicional = "Reparación";
  auto combo = linea("Combo", 2, 4, 15, 0.5);
  combo.id = 7;
  combo.producto_id = 5;
  d.detalles = {sin_producto, con_info, combo};
  // The components under the line carry the quantities of the whole line.
  auto t = ticket(d, {}, {}, {{7, {{"Hamburguesa con queso y tocino extra", 3}}}});
  EXPECT_TRUE(tiene_linea(t, "Servicio                1    3.00     3.00"));
  EXPECT_TRUE(tiene_linea(t, "Reparación              1    3.00     3.00"));
  EXPECT_TRUE(tiene_linea(t, "  Reparación"));
  // The component's name is cut to 16 characters, here "Hamburguesa con " with its final space,
  // and the separator adds a second space before x3. The line sells 2 combos, yet the 3 is printed
  // as given and not multiplied again.
  EXPECT_TRUE(tiene_linea(t, "  + Hamburguesa con  x3"));
  EXPECT_TRUE(tiene_linea(t, "  Desc: -0.50"));
}

TEST(TicketTexto, ClienteFechaYTotal) {
  DatosTicket d;
  d.venta = venta_base();
  // Date and customer are both absent here and each has a replacement text. The total has one
  // space after its label, not padding to the right margin as the rows of linea_total_ticket have,
  // and no thousands separator.
  d.venta.fecha.reset();
  d.venta.total = 2150.5;
  auto t = ticket(d);
  EXPECT_TRUE(tiene_linea(t, "Cliente: CONSUMIDOR FINAL"));
  EXPECT_TRUE(tiene_linea(t, "Fecha: -"));
  EXPECT_TRUE(tiene_linea(t, "TOTAL: $2150.50"));
}

TEST(TicketTexto, FormasDePago) {
  struct Caso {
    std::string forma;
    double recibido, cambio;
    std::vector<PagoMixto> pagos;
    std::vector<std::string> presentes, ausentes;
  };
  // Builds the expected row with the same function the ticket uses, at the default width of 42
  // because these tickets have no settings. The final line feed is removed since tiene_linea
  // compares lines without it.
  auto L = [](std::string etiqueta, double v) {
    std::string l = linea_total_ticket(etiqueta, v, 42);
    l.pop_back();
    return l;
  };
  // Edge cases among these: change of 0 or 0.001 prints no change row, a mixed sale without
  // payment rows falls back to the plain "Pagado:" row, an empty bank name prints no bank row,
  // "efectivo" in lower case still gets its label, and an unknown form is printed as it stands.
  const std::vector<Caso> casos = {
      {"EFECTIVO", 20, 0, {}, {"Forma pago: Efectivo", L("Pagado:", 14), L("Recibido:", 20)}, {"Cambio:"}},
      {"EFECTIVO", 20, 6, {}, {L("Cambio:", 6)}, {}},
      {"TRANSFER", 0, 0, {}, {"Forma pago: Depósito/Transferencia", L("Pagado:", 14)}, {"Recibido:"}},
      {"CREDITO", 0, 0, {}, {"Forma pago: Fiado", L("Saldo pendiente:", 14)}, {"Pagado:"}},
      {"MIXTO", 0, 0, {}, {"Forma pago: MIXTO", L("Pagado:", 14)}, {"Total pagado:"}},
      {"Mixto", 14, 0.001,
       {{"efectivo", 4, std::nullopt, std::nullopt, std::nullopt},
        {.forma_pago = "TARJETA", .monto = 10, .referencia = "R1", .banco_nombre = ""}},
       {"Forma pago: MIXTO", L("  Efectivo:", 4), L("  Tarjeta:", 10), "    Ref: R1", L("Total pagado:", 14)},
       {"Cambio:", "    Banco:"}},
      {"OTRA", 0, 0, {}, {"Forma pago: OTRA"}, {}},
  };
  for (const auto& c : casos) {
    DatosTicket d;
    d.venta = venta_base();
    d.venta.forma_pago = c.forma;
    d.venta.monto_recibido = c.recibido;
    d.venta.cambio = c.cambio;
    auto t = ticket(d, {}, c.pagos);
    for (const auto& l : c.presentes) EXPECT_TRUE(tiene_linea(t, l)) << c.forma << ": falta [" << l << "]\n" << texto(t);
    // Absence is checked as a piece of text anywhere, so a label counts as present whatever its
    // amount. The search is case-sensitive: "Pagado:" does not match inside "Total pagado:".
    for (const auto& l : c.ausentes) EXPECT_EQ(texto(t).find(l), std::string::npos) << c.forma << ": sobra " << l;
  }
}

TEST(TicketTexto, TipoDeDocumentoTituloYCierre) {
  struct Caso {
    std::string tipo_documento, tipo_estado, titulo, cierre;
    bool con_pago;
  };
  // A quotation or delivery guide in the state type decides the title even though the document
  // type says "NOTA_VENTA", while a draft is recognised by its document type. Payment is left out
  // for the quotation and the draft, but the guide set this way keeps it.
  const Caso casos[] = {
      {"NOTA_VENTA", "COMPLETADA", "NOTA DE VENTA", "Gracias por su compra!", true},
      {"FACTURA", "COMPLETADA", "FACTURA", "Gracias por su compra!", true},
      {"NOTA_VENTA", "COTIZACION", "COTIZACIÓN", "Validez: 30 días", false},
      {"BORRADOR", "COMPLETADA", "BORRADOR", "DOCUMENTO NO FINALIZADO", false},
      {"NOTA_VENTA", "GUIA_REMISION", "GUÍA DE REMISIÓN", "Gracias por su compra!", true},
  };
  for (const auto& c : casos) {
    DatosTicket d;
    d.venta = venta_base();
    d.venta.tipo_documento = c.tipo_documento;
    d.venta.tipo_estado = c.tipo_estado;
    auto t = ticket(d);
    EXPECT_TRUE(tiene_linea(t, c.titulo)) << c.titulo;
    EXPECT_TRUE(tiene_linea(t, c.cierre)) << c.titulo;
    EXPECT_EQ(texto(t).find("Forma pago:") != std::string::npos, c.con_pago) << c.titulo;
  }
}

// A voided sale is marked in large print under its title; the bytes of any
// other sale are unchanged.
TEST(TicketTexto, VentaAnuladaSeMarca) {
  struct Caso {
    std::optional<int64_t> anulada;
    std::string estado;
    bool marcada;
  };
  // Either sign is enough: the flag at 1 with any state, or the state "ANULADA" with no flag. A
  // flag of 0 counts the same as none.
  const Caso casos[] = {{1, "ANULADA", true}, {1, "COMPLETADA", true}, {std::nullopt, "ANULADA", true},
                        {0, "COMPLETADA", false}, {std::nullopt, "COMPLETADA", false}};
  DatosTicket normal;
  normal.venta = venta_base();
  for (const auto& c : casos) {
    DatosTicket d;
    d.venta = venta_base();
    d.venta.anulada = c.anulada;
    d.venta.estado = c.estado;
    auto t = ticket(d);
    // The print mode is set back to 0x00 right after the word; without that the rest of the ticket
    // would stay in large print.
    std::vector<uint8_t> marca = {0x1B, 0x21, 0x30, 'A', 'N', 'U', 'L', 'A', 'D', 'A', '\n', 0x1B, 0x21, 0x00};
    EXPECT_EQ(contiene(t, marca), c.marcada) << c.estado;
    if (c.marcada) {
      auto ls = lineas(t);
      // A line that is not found gets the position past the last one. A missing "ANULADA"
      // therefore fails the comparison with the date line.
      auto pos = [&](const std::string& l) { return std::find(ls.begin(), ls.end(), l) - ls.begin(); };
      EXPECT_LT(pos("No. 001-001-000000123"), pos("ANULADA"));
      EXPECT_LT(pos("ANULADA"), pos("Fecha: 2025-03-01 10:15:00"));
    } else {
      EXPECT_EQ(t, ticket(normal));
    }
  }
}

// An invoice shows its invoice number under its title once it has one; a
// sales note, or an invoice not yet numbered, its internal number.
TEST(TicketTexto, UnaFacturaMuestraSuNumeroDeFactura) {
  struct Caso {
    const char* tipo;
    std::optional<std::string> numero_factura;
    const char* esperado;
  } casos[] = {
      {"FACTURA", "001-001-000000001", "No. 001-001-000000001"},
      {"FACTURA", std::nullopt, "No. NV-000000304"},
      {"NOTA_VENTA", "001-001-000000001", "No. NV-000000304"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.tipo) + " " + c.numero_factura.value_or("-"));
    DatosTicket d;
    d.venta = venta_base();
    d.venta.numero = "NV-000000304";
    d.venta.tipo_documento = c.tipo;
    d.venta.numero_factura = c.numero_factura;
    if (c.numero_factura) d.venta.estado_sri = "AUTORIZADA";
    const auto t = ticket(d);
    EXPECT_TRUE(tiene_linea(t, c.esperado)) << texto(t);
    // numero_impreso has to agree with the ticket; substr(4) drops the "No. " prefix and leaves
    // the bare number.
    EXPECT_EQ(impresion::numero_impreso(d.venta), std::string(c.esperado).substr(4));
  }
}

TEST(TicketTexto, BloqueElectronicoSoloAutorizada) {
  DatosTicket d;
  d.venta = venta_base();
  d.venta.clave_acceso = "123456789012345678901234";
  d.venta.autorizacion_sri = "";
  // The state is compared with its exact case: in lower case the electronic block does not appear,
  // and the same sale in upper case prints it.
  d.venta.estado_sri = "autorizada";
  EXPECT_EQ(texto(ticket(d)).find("FACTURA ELECTRÓNICA"), std::string::npos);
  d.venta.estado_sri = "AUTORIZADA";
  auto t = ticket(d, {{"sri_ambiente", "PRODUCCION"}});
  EXPECT_TRUE(tiene_linea(t, "Factura No: 001-001-000000123"));  // the sale number when no invoice number
  EXPECT_TRUE(tiene_linea(t, "No. Aut: "));
  EXPECT_TRUE(tiene_linea(t, "Clave: 123456789012345678901234"));  // 24 characters stay on one line
  // The setting is compared exactly as well. "PRODUCCION" in upper case is not taken as
  // production, so the ticket says it belongs to the test environment.
  EXPECT_TRUE(tiene_linea(t, "Ambiente: PRUEBAS"));
  EXPECT_TRUE(tiene_linea(t, "ESTE TICKET NO ES UN"));
}

TEST(TicketTexto, PulsoDeCajonSegunConfiguracion) {
  const std::vector<uint8_t> pulso{0x1B, 0x70, 0x00, 0x19, 0x78};
  // Feeds four lines and then cuts, so the last printed lines clear the blade. With no pulse to
  // send, these are the final bytes of the ticket.
  const std::vector<uint8_t> corte{0x1B, 0x64, 0x04, 0x1D, 0x56, 0x00};
  struct Caso {
    std::optional<std::string> valor;
    bool pulso;
  };
  // The drawer opens when the key is missing or is exactly "1". Any other value here keeps it
  // shut, even "true" or an empty text.
  for (const auto& c : {Caso{std::nullopt, true}, Caso{"1", true}, Caso{"0", false}, Caso{"", false}, Caso{"true", false}}) {
    DatosTicket d;
    d.venta = venta_base();
    Configuracion cfg;
    if (c.valor) cfg["abrir_cajon"] = *c.valor;
    auto t = ticket(d, cfg);
    if (c.pulso) {
      std::vector<uint8_t> fin = corte;
      fin.insert(fin.end(), pulso.begin(), pulso.end());
      EXPECT_TRUE(termina_con(t, fin)) << "el pulso sigue al corte";
    } else {
      EXPECT_TRUE(termina_con(t, corte));
      EXPECT_FALSE(contiene(t, pulso));
    }
  }
}

// Only a completed sale that took cash, in whole or in part, opens the drawer.
TEST(TicketTexto, AbreElCajonSoloUnaVentaQueTomoEfectivo) {
  struct Caso {
    const char* nombre;
    std::string forma;
    std::string tipo_documento;
    std::vector<PagoMixto> pagos;
    bool anulada;
    bool nota_credito;
    bool abre;
  };
  const PagoMixto efectivo{.forma_pago = "EFECTIVO", .monto = 5};
  const PagoMixto tarjeta{.forma_pago = "TARJETA", .monto = 9};
  // A cash row of zero means no cash changed hands, so a mixed sale that holds it must not open
  // the drawer.
  const PagoMixto cero{.forma_pago = "EFECTIVO", .monto = 0};
  const Caso casos[] = {
      {"efectivo", "EFECTIVO", "NOTA_VENTA", {}, false, false, true},
      {"factura en efectivo", "EFECTIVO", "FACTURA", {}, false, false, true},
      {"tarjeta", "TARJETA", "NOTA_VENTA", {}, false, false, false},
      {"transferencia", "TRANSFER", "FACTURA", {}, false, false, false},
      {"fiado", "CREDITO", "NOTA_VENTA", {}, false, false, false},
      {"cheque", "CHEQUE", "NOTA_VENTA", {}, false, false, false},
      {"mixto con efectivo", "MIXTO", "NOTA_VENTA", {tarjeta, efectivo}, false, false, true},
      {"mixto sin efectivo", "MIXTO", "NOTA_VENTA", {tarjeta}, false, false, false},
      {"mixto con efectivo en cero", "MIXTO", "NOTA_VENTA", {tarjeta, cero}, false, false, false},
      {"cotización", "EFECTIVO", "COTIZACION", {}, false, false, false},
      {"borrador", "EFECTIVO", "BORRADOR", {}, false, false, false},
      {"guía", "EFECTIVO", "GUIA_REMISION", {}, false, false, false},
      {"anulada", "EFECTIVO", "NOTA_VENTA", {}, true, false, false},
      {"nota de crédito", "EFECTIVO", "NOTA_VENTA", {}, false, true, false},
  };
  for (const auto& c : casos) {
    DatosTicket d;
    d.venta = venta_base();
    d.venta.forma_pago = c.forma;
    d.venta.tipo_documento = c.tipo_documento;
    // Sales notes and invoices are given the completed state; the other kinds carry their own name
    // in both fields, so the refusal is tested with the two fields in agreement.
    d.venta.tipo_estado = c.tipo_documento == "NOTA_VENTA" || c.tipo_documento == "FACTURA" ? "COMPLETADA" : c.tipo_documento;
    if (c.anulada) d.venta.anulada = 1;
    // An empty return is enough: its presence makes the document a credit note, whatever amounts
    // it holds.
    if (c.nota_credito) d.devolucion = Devolucion{};
    EXPECT_EQ(ticket_abre_cajon(d, c.pagos), c.abre) << c.nombre;
    // The pulse is sent only when the caller says this print opens the drawer.
    const std::vector<uint8_t> pulso{0x1B, 0x70, 0x00, 0x19, 0x78};
    // The settings are empty, which on its own would allow the pulse, so its absence comes from
    // the false argument even in the cases that took cash.
    EXPECT_FALSE(contiene(generar_ticket_texto(d, {}, c.pagos, {}, false), pulso)) << c.nombre;
  }
}

// Accented letters and "ñ" reach the printer as single bytes of the code page
// that the ticket selects right after initialising the printer.
TEST(TicketTexto, TextoEnPaginaDeCodigosDeLaImpresora) {
  DatosTicket d;
  d.venta = venta_base();
  // Paying by transfer brings "Depósito" onto the ticket, so a fixed text of the program is
  // checked for its code page bytes as well as the names from the sale and the settings.
  d.venta.forma_pago = "TRANSFER";
  d.nombre_cliente = "Ñusta Muñoz — «VIP»";
  auto t = ticket(d, {{"nombre_negocio", "Panadería Ñandú"}});
  const std::vector<uint8_t> inicio{0x1B, 0x40, 0x1C, 0x2E, 0x1B, 0x74, 0x02};
  EXPECT_TRUE(std::equal(inicio.begin(), inicio.end(), t.begin()));
  EXPECT_TRUE(contiene(t, {'P', 'a', 'n', 'a', 'd', 'e', 'r', 0xA1, 'a', ' ', 0xA5, 'a', 'n', 'd', 0xA3}));
  // "—" becomes "-"; « and » are in the code page (AE, AF).
  EXPECT_TRUE(contiene(t, {'C', 'l', 'i', 'e', 'n', 't', 'e', ':', ' ', 0xA5, 'u', 's', 't', 'a', ' ', 'M', 'u', 0xA4,
                           'o', 'z', ' ', '-', ' ', 0xAE, 'V', 'I', 'P', 0xAF, '\n'}));
  EXPECT_TRUE(contiene(t, {'D', 'e', 'p', 0xA2, 's', 'i', 't', 'o'}));
  // 0xC3 is the first byte of letters such as "ñ" and "á" in UTF-8, so finding it means some text
  // skipped the conversion. The check works because this ticket has no logo, whose dots could hold
  // that value by chance.
  for (std::size_t i = 0; i + 1 < t.size(); ++i) EXPECT_FALSE(t[i] == 0xC3) << "quedó UTF-8 en la posición " << i;
}

TEST(TicketTexto, EtiquetaDeIvaConLaTasaReal) {
  struct Caso {
    std::vector<double> tasas;
    double base, iva;
    std::string etiqueta;
  };
  // The label names each rate above zero once: 15, 15 and 0 give "IVA 15%:". When no line has a
  // rate it is worked out from the sale, 1.5 / 10 = 15 %, and with both amounts at 0 no percentage
  // is shown.
  const Caso casos[] = {
      {{15, 15, 0}, 10, 1.5, "IVA 15%:"},
      {{5}, 20, 1, "IVA 5%:"},
      {{12}, 10, 1.2, "IVA 12%:"},
      {{5, 15, 0}, 20, 2, "IVA 5%/15%:"},
      {{0}, 0, 0, "IVA:"},
      {{0}, 10, 1.5, "IVA 15%:"},  // lines without a rate: taken from the amounts
  };
  for (const auto& c : casos) {
    DatosTicket d;
    d.venta = venta_base();
    d.venta.subtotal_con_iva = c.base;
    d.venta.iva = c.iva;
    for (double tasa : c.tasas) d.detalles.push_back(linea("X", 1, 1, tasa));
    auto t = ticket(d);
    std::string esperado = linea_total_ticket(c.etiqueta, c.iva, 42);
    esperado.pop_back();
    EXPECT_TRUE(tiene_linea(t, esperado)) << c.etiqueta << "\n" << texto(t);
  }
}

TEST(TicketTexto, NotaDeCreditoConTituloYReembolso) {
  DatosTicket d;
  d.venta = venta_base();
  d.venta.tipo_documento = "NOTA_CREDITO";
  d.venta.forma_pago = "EFECTIVO";
  d.venta.estado_sri = "AUTORIZADA";
  // The amounts are 10 back in cash and 4 by transfer, with the last one at 0, so the total
  // returned is 14.00. Each expected row below fills the 42 columns: 11 for "  Efectivo:", 25
  // spaces and 6 for "$10.00".
  d.devolucion = Devolucion{"Producto defectuoso, cambio de talla", "EFECTIVO", 10, 4, 0};
  auto t = ticket(d);
  EXPECT_TRUE(tiene_linea(t, "NOTA DE CRÉDITO"));
  EXPECT_TRUE(tiene_linea(t, "  Producto defectuoso, cambio de talla"));
  EXPECT_TRUE(tiene_linea(t, "Reembolso: Efectivo"));
  EXPECT_TRUE(tiene_linea(t, "  Efectivo:" + std::string(25, ' ') + "$10.00"));
  EXPECT_TRUE(tiene_linea(t, "  Dep/Transf.:" + std::string(23, ' ') + "$4.00"));
  EXPECT_TRUE(tiene_linea(t, "Total devuelto:" + std::string(21, ' ') + "$14.00"));
  EXPECT_TRUE(tiene_linea(t, "NOTA DE CRÉDITO ELECTRÓNICA AUTORIZADA"));
  EXPECT_EQ(texto(t).find("NOTA DE VENTA"), std::string::npos);
  EXPECT_EQ(texto(t).find("Pagado:"), std::string::npos);
}

// The totals under the lines add up as they are read: a sale keeps its
// discount inside its bases (Subtotal - Descuento is the bases), a quotation
// took it off the total after VAT (it comes last), and without a discount
// only the bases and VAT are there.
TEST(TicketTexto, TotalesSumanComoSeLeen) {
  struct Caso {
    const char* nombre;
    std::string tipo_estado;
    double sin_iva, con_iva, descuento, iva, total;
    std::vector<std::pair<std::string, double>> filas;  // label and amount, in order
  };
  // For the sale, 12.50 - 0.40 = 12.10 is the sum of the two bases, and adding 1.44 gives 13.54.
  // For the quotation, 2.50 + 10.00 + 1.50 - 0.50 = 13.50, with no first subtotal row.
  const Caso casos[] = {
      {"venta con descuento", "COMPLETADA", 2.50, 9.60, 0.40, 1.44, 13.54,
       {{"Subtotal:", 12.50}, {"Descuento:", 0.40}, {"Subtotal 0%:", 2.50}, {"Subtotal IVA:", 9.60},
        {"IVA 15%:", 1.44}}},
      {"cotizacion con descuento sobre el total", "COTIZACION", 2.50, 10.00, 0.50, 1.50, 13.50,
       {{"Subtotal 0%:", 2.50}, {"Subtotal IVA:", 10.00}, {"IVA 15%:", 1.50}, {"Descuento:", 0.50}}},
      {"sin descuento", "COMPLETADA", 2.50, 10.00, 0, 1.50, 14.00,
       {{"Subtotal 0%:", 2.50}, {"Subtotal IVA:", 10.00}, {"IVA 15%:", 1.50}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    DatosTicket d;
    d.venta = venta_base();
    d.venta.tipo_estado = c.tipo_estado;
    d.venta.subtotal_sin_iva = c.sin_iva;
    d.venta.subtotal_con_iva = c.con_iva;
    d.venta.descuento = c.descuento;
    d.venta.iva = c.iva;
    d.venta.total = c.total;
    d.detalles = {linea("Pan", 1, 2.50, 0), linea("Queso", 1, 10)};
    // The rows between the rule under the lines and the total.
    auto ls = lineas(ticket(d));
    auto total = std::find_if(ls.begin(), ls.end(), [](const auto& l) { return l.starts_with("TOTAL:"); });
    ASSERT_NE(total, ls.end());
    // Searches upwards from the total for the nearest full rule, so earlier rules on the ticket do
    // not matter. The base() of that reverse iterator is the line just after the rule, which makes
    // the range below hold exactly the rows in between.
    auto regla = std::find(std::make_reverse_iterator(total), ls.rend(), std::string(42, '='));
    ASSERT_NE(regla, ls.rend());
    std::vector<std::string> esperadas;
    for (const auto& [etiqueta, valor] : c.filas) {
      auto l = linea_total_ticket(etiqueta, valor, 42);
      esperadas.push_back(l.substr(0, l.size() - 1));
    }
    // Whole lists are compared, so an extra row, a missing one or a change of order fails as well
    // as a wrong amount.
    EXPECT_EQ(std::vector<std::string>(regla.base(), total), esperadas);
  }
}

// A printed title with capital accents reaches the printer as one byte of its
// code page per letter, and a line keeps its width counted in characters with
// a negative amount written "-$x.xx".
TEST(TicketTexto, TitulosConTildeYMontosNegativosEnElAncho) {
  DatosTicket d;
  d.venta = venta_base();
  d.venta.tipo_documento = "NOTA_CREDITO";
  d.venta.estado_sri = "AUTORIZADA";
  d.devolucion = Devolucion{"Cambio", "EFECTIVO", 1, 0, 0};
  auto nc = generar_ticket_texto(d, {}, {}, {}, false);
  EXPECT_TRUE(contiene(nc, {'N', 'O', 'T', 'A', ' ', 'D', 'E', ' ', 'C', 'R', 0x90, 'D', 'I', 'T', 'O', '\n'}));
  DatosTicket g;
  g.venta = venta_base();
  g.venta.tipo_documento = "GUIA_REMISION";
  auto guia = generar_ticket_texto(g, {}, {}, {}, false);
  EXPECT_TRUE(contiene(guia, {'G', 'U', 0xD6, 'A', ' ', 'D', 'E', ' ', 'R', 'E', 'M', 'I', 'S', 'I', 0xE0, 'N'}));
  for (const auto* t : {&nc, &guia})
    for (std::size_t i = 0; i + 1 < t->size(); ++i) EXPECT_NE((*t)[i], 0xC3) << "quedó UTF-8 en la posición " << i;
  const std::string l = linea_total_ticket("Descuento crédito:", -3.5, 42);
  // The label has 18 characters but 19 bytes, because "é" takes two in UTF-8. Padding counted in
  // bytes would leave one space too few; 18 + 18 + 6 makes 42.
  EXPECT_EQ(l, "Descuento crédito:" + std::string(18, ' ') + "-$3.50\n");
  EXPECT_EQ(contar_caracteres(l), 43u);
}

TEST(TicketTexto, LineasAuxiliares) {
  EXPECT_EQ(linea_total_ticket("Subtotal 0%:", 10.5, 42), "Subtotal 0%:" + std::string(24, ' ') + "$10.50\n");
  // The label alone has 35 characters against a width of 30. Nothing is cut and no space is put
  // in: the amount follows directly and the line runs over.
  EXPECT_EQ(linea_total_ticket("Una etiqueta muy larga que no cabe:", 1234.5, 30), "Una etiqueta muy larga que no cabe:$1234.50\n");
  EXPECT_EQ(linea_doble_ticket(5), "=====\n");
  EXPECT_EQ(linea_simple_ticket(3), "---\n");
}

// ------------------------------------------------------------ logo raster

TEST(LogoEscPos, TamanoYCabecera) {
  struct Caso {
    int w, h;
    int ancho, alto;
  };
  // Wide images are scaled down to 300 dots and narrow ones are never enlarged. The height is
  // truncated, so 301 x 10 gives 9.97 and then 9, but it stays at least 1: 1000 x 2 would give
  // 0.6.
  const Caso casos[] = {{600, 200, 300, 100}, {300, 10, 300, 10}, {301, 10, 300, 9}, {1000, 2, 300, 1}, {12, 3, 12, 3}};
  for (const auto& c : casos) {
    auto r = logo_a_raster_escpos(base64(png(c.w, c.h)), 300);
    ASSERT_TRUE(r) << c.w << "x" << c.h;
    // Rows are padded to whole bytes: 300 dots need 38 and 12 dots need 2. The header carries this
    // byte count, not the width in dots, followed by the height in rows.
    int por_fila = (c.ancho + 7) / 8;
    ASSERT_EQ(r->size(), 8u + static_cast<std::size_t>(por_fila) * c.alto) << c.w;
    EXPECT_EQ((std::vector<uint8_t>(r->begin(), r->begin() + 8)),
              (std::vector<uint8_t>{0x1D, 0x76, 0x30, 0x00, static_cast<uint8_t>(por_fila), 0,
                                    static_cast<uint8_t>(c.alto), 0}))
        << c.w;
  }
}

TEST(LogoEscPos, BitsDeCadaFila) {
  // 12 dots wide, left half black: 2 bytes per row, 6 dark bits then white,
  // the last 4 bits of each row unused and 0.
  auto r = logo_a_raster_escpos(base64(png(12, 2)), 300);
  ASSERT_TRUE(r);
  // The leftmost dot is the highest bit and 1 means black, so six black dots give 11111100, or
  // 0xFC.
  EXPECT_EQ((std::vector<uint8_t>(r->begin() + 8, r->end())), (std::vector<uint8_t>{0xFC, 0x00, 0xFC, 0x00}));
  // A transparent background prints as paper, whatever colour it carries.
  auto t = logo_a_raster_escpos(base64(png(8, 1, true)), 300);
  ASSERT_TRUE(t);
  // An image of 8 x 1 has a single data byte after the header, so the last byte is the whole
  // picture.
  EXPECT_EQ(t->back(), 0x00);
}

// Each pixel is laid over white by its alpha before the threshold.
TEST(LogoEscPos, TransparenciaSobreBlanco) {
  struct Caso {
    std::array<uint8_t, 4> rgba;
    bool negro;
  };
  // The cases place the threshold between 55, which prints black, and 155, which prints white.
  // There are eight pixels so that they fill exactly one byte; a ninth would need a second byte
  // and a wider `esperado`.
  const Caso casos[] = {
      {{0, 0, 0, 0}, false},        // transparent (black colour values)
      {{0, 0, 0, 255}, true},       // opaque black
      {{255, 255, 255, 255}, false},
      {{0, 0, 0, 200}, true},       // a dark edge: 55 over white
      {{0, 0, 0, 100}, false},      // a faint edge: 155 over white
      {{255, 0, 0, 255}, true},     // opaque red: luminance 54
      {{255, 0, 0, 60}, false},     // faint red: pink over white
      {{30, 30, 30, 255}, true},
  };
  std::vector<std::array<uint8_t, 4>> px;
  uint8_t esperado = 0;
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    px.push_back(casos[i].rgba);
    // Pixel i takes bit 0x80 >> i. The black ones are at positions 1, 3, 5 and 7, so the expected
    // byte is 0x55.
    if (casos[i].negro) esperado |= static_cast<uint8_t>(0x80 >> i);
  }
  auto r = logo_a_raster_escpos(base64(png_fila(px)), 300);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->size(), 9u);
  EXPECT_EQ(r->back(), esperado) << std::hex << int(r->back());
}

TEST(LogoEscPos, TextosQueNoSonImagen) {
  std::string bueno = base64(png(4, 4));
  // In order: a data URL prefix, a length that is not a multiple of four, characters outside the
  // base64 alphabet, valid base64 whose content is not a PNG, and padding followed by another
  // digit. Each must give no raster at all.
  for (std::string malo : {"data:image/png;base64," + bueno, bueno.substr(0, bueno.size() - 1), std::string("@@@@"),
                           base64({'h', 'o', 'l', 'a'}), std::string("QQ=A")}) {
    EXPECT_FALSE(logo_a_raster_escpos(malo, 300)) << malo.substr(0, 30);
  }
  // A ticket whose logo cannot be read is printed without it.
  DatosTicket d;
  d.venta = venta_base();
  auto t = generar_ticket_texto(d, {{"logo_negocio", "no-es-base64"}}, {}, {}, true);
  EXPECT_FALSE(contiene(t, {0x1D, 0x76, 0x30}));
}

}  // namespace
}  // namespace pos::impresion

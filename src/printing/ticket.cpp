/*
 * Turns a sale or a credit note into the bytes of its printed ticket: generar_ticket_texto fixes
 * the document kind and the column widths, then appends header, lines, totals, payment, electronic
 * authorization and footer in print order to one EscPos buffer. Printer modes such as bold, size
 * and alignment stay on until changed, so a block that switches them has to switch them back
 * before the next. No state outlives a call. Whether a sale may open the drawer is answered apart,
 * by ticket_abre_cajon, and reaches the generator only as the caller's abrir_cajon flag.
 */
#include "printing/ticket.hpp"

#include <algorithm>
#include <charconv>

#include "app/ajustes.hpp"
#include "printing/escpos.hpp"
#include "printing/formato.hpp"
#include "printing/logo_escpos.hpp"

namespace pos::impresion {

namespace {

// Used for a missing, malformed or out-of-range width; it leaves 42 - 22 = 20 characters for the
// product name.
constexpr std::size_t kAnchoPredeterminado = 42;

// Returns a pointer into the map, so it must not outlive `c` or the entry. Null means the setting
// is missing, which callers can tell apart from one stored as an empty string.
const std::string* buscar(const Configuracion& c, const std::string& clave) {
  auto it = c.find(clave);
  return it == c.end() ? nullptr : &it->second;
}

// Label of a part of a mixed payment, from its upper-cased form.
std::string etiqueta_parte_mixta(const std::string& forma) {
  std::string f = mayusculas_ascii(forma);
  if (f == "FIADO" || f == "CREDITO") return "Fiado";
  if (f == "DEBITO" || f == "TARJETA_DEBITO") return "T.Débito";
  if (f == "TARJETA" || f == "TARJETA_CREDITO") return "Tarjeta";
  if (f == "CHEQUE") return "Cheque";
  if (f == "EFECTIVO") return "Efectivo";
  if (f == "TRANSFER" || f == "TRANSFERENCIA") return "Dep/Transf.";
  // A form outside the list is printed by its upper-cased code rather than dropped, so the parts
  // shown still account for the total paid.
  return f;
}

// Label of a single payment form, compared exactly as stored.
std::string etiqueta_pago(const std::string& f) {
  if (f == "EFECTIVO") return "Efectivo";
  if (f == "TRANSFER" || f == "TRANSFERENCIA") return "Depósito/Transferencia";
  if (f == "DEBITO" || f == "TARJETA_DEBITO") return "Tarjeta de débito";
  if (f == "TARJETA" || f == "TARJETA_CREDITO") return "Tarjeta";
  if (f == "CHEQUE") return "Cheque";
  if (f == "FIADO" || f == "CREDITO" || f == "CRÉDITO") return "Fiado";
  // An unlisted form is printed just as stored, without the upper-casing that the parts of a mixed
  // payment get.
  return f;
}

// The same three spellings that etiqueta_pago prints as "Fiado"; keep both lists in step, or a
// sale labelled as credit would print "Pagado:" instead of "Saldo pendiente:".
bool es_forma_credito(const std::string& f) { return f == "FIADO" || f == "CREDITO" || f == "CRÉDITO"; }

// The name falls back from the product's to the line's additional information and then to
// "Servicio"; the unit follows in parentheses and counts toward the width when the caller cuts the
// result.
std::string nombre_linea(const VentaDetalle& d) {
  std::string n = d.nombre_producto ? *d.nombre_producto : d.info_adicional ? *d.info_adicional : "Servicio";
  if (presente(d.unidad_nombre)) n += " (" + *d.unidad_nombre + ")";
  return n;
}

// Passes one rate per line, repeats included, together with the sale's taxed base and VAT;
// reducing them to a label is left to etiqueta_tasas_iva. An empty label makes the totals print a
// plain "IVA:".
std::string tasas_de(const DatosTicket& d) {
  std::vector<double> tasas;
  for (const auto& l : d.detalles) tasas.push_back(l.iva_porcentaje);
  return etiqueta_tasas_iva(tasas, d.venta.subtotal_con_iva, d.venta.iva);
}

}  // namespace

// The default replaces only a missing key: a setting stored empty comes back empty, which is why
// the optional header rows test the result before printing.
std::string valor_configuracion(const Configuracion& config, const std::string& clave, std::string_view def) {
  const auto* v = buscar(config, clave);
  return v ? *v : std::string(def);
}

// Either mark is enough, and a null void mark counts as 0.
bool venta_anulada(const Venta& v) { return v.anulada.value_or(0) != 0 || v.estado == "ANULADA"; }

std::string numero_impreso(const Venta& v) {
  if (v.tipo_documento == "FACTURA" && v.numero_factura && !v.numero_factura->empty()) return *v.numero_factura;
  return v.numero;
}

std::size_t ancho_ticket(const Configuracion& config) {
  const auto* v = buscar(config, "ticket_ancho_columnas");
  if (!v) return kAnchoPredeterminado;
  std::string_view s = *v;
  // std::from_chars accepts no plus sign, so one is removed here; a second one, as in "++48",
  // still fails the parse.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return kAnchoPredeterminado;
  uint64_t n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The end check refuses trailing characters, so "48mm" gives 42 rather than 48; a minus sign or
  // a number too large for 64 bits is refused through `ec`.
  if (ec != std::errc() || p != s.data() + s.size()) return kAnchoPredeterminado;
  return (n >= 28 && n <= 64) ? static_cast<std::size_t>(n) : kAnchoPredeterminado;
}

std::string linea_total_ticket(std::string_view etiqueta, double valor, std::size_t ancho) {
  std::string m = monto(valor);
  // Counts characters, not bytes, since an accented letter takes two bytes in UTF-8 but one column
  // on paper. With "Subtotal:" (9), an amount of 6 characters and a width of 42, 27 spaces go
  // between them.
  std::size_t usado = contar_caracteres(etiqueta) + contar_caracteres(m);
  std::string r(etiqueta);
  // The test also protects the unsigned subtraction, which would wrap to a huge count when label
  // and amount exceed the width.
  if (usado < ancho) r.append(ancho - usado, ' ');
  r += m;
  r += '\n';
  return r;
}

std::string linea_doble_ticket(std::size_t ancho) { return std::string(ancho, '=') + "\n"; }
std::string linea_simple_ticket(std::size_t ancho) { return std::string(ancho, '-') + "\n"; }

bool ticket_abre_cajon(const DatosTicket& datos, const std::vector<PagoMixto>& pagos) {
  const Venta& v = datos.venta;
  const std::string tipo_estado = v.tipo_estado.value_or("");
  // The kind may be given by the document type or by the state type, and a match in either one
  // refuses the drawer.
  for (const char* t : {"COTIZACION", "BORRADOR", "GUIA_REMISION"})
    if (v.tipo_documento == t || tipo_estado == t) return false;
  if (datos.devolucion || venta_anulada(v)) return false;
  const std::string forma = mayusculas_ascii(v.forma_pago);
  if (forma == "EFECTIVO") return true;
  // Reached for any form other than plain cash, without checking that the sale is mixed, so
  // `pagos` must hold this sale's own parts. A cash part of 0 does not open the drawer.
  return std::any_of(pagos.begin(), pagos.end(),
                     [](const PagoMixto& p) { return mayusculas_ascii(p.forma_pago) == "EFECTIVO" && p.monto > 0; });
}

std::vector<uint8_t> generar_ticket_texto(const DatosTicket& datos, const Configuracion& config,
                                          const std::vector<PagoMixto>& pagos, const CombosTicket& combos,
                                          bool abrir_cajon) {
  const Venta& v = datos.venta;
  const std::size_t ancho = ancho_ticket(config);
  // The other columns take 22 characters: widths 4, 7 and 8 plus three separating spaces. A width
  // of 48 leaves 26 for the name; at 28 only 6 would remain, so the minimum of 14 applies.
  // Changing a column means changing this 22, the heading and the rows together.
  const std::size_t ancho_nombre = std::max<std::size_t>(ancho >= 22 ? ancho - 22 : 0, 14);
  const std::string tipo_estado = v.tipo_estado.value_or("");
  const bool es_cotizacion = v.tipo_documento == "COTIZACION" || tipo_estado == "COTIZACION";
  const bool es_borrador = v.tipo_documento == "BORRADOR" || tipo_estado == "BORRADOR";
  const bool es_guia = v.tipo_documento == "GUIA_REMISION" || tipo_estado == "GUIA_REMISION";
  // The presence of refund data alone makes this a credit note, whatever the document type says;
  // later uses of *datos.devolucion rely on this flag.
  const bool es_nota_credito = datos.devolucion.has_value();

  EscPos t;
  auto fila = [&](std::string_view s) { t.texto(s); };  // a line already ending in "\n"

  // Logo and business header.
  if (const auto* logo = buscar(config, "logo_negocio"); logo && !logo->empty()) {
    if (auto bloque = logo_a_raster_escpos(*logo, kAnchoLogoPuntos)) {
      t.cmd(escpos::kCentro).crudo(*bloque).linea();
    }
  }
  t.cmd(escpos::kCentro).cmd(escpos::kNegritaSi).cmd(escpos::kGrande);
  t.linea(valor_configuracion(config, "nombre_negocio", ajustes::kNombreNegocioImpreso));
  t.cmd(escpos::kNormal).cmd(escpos::kNegritaNo);
  // The tax regime is printed only beneath a RUC, and a value other than the two known ones adds
  // no line.
  if (const auto* ruc = buscar(config, "ruc"); ruc && !ruc->empty()) {
    t.linea("RUC: " + *ruc);
    std::string regimen = valor_configuracion(config, "regimen", "");
    if (regimen == "RIMPE_EMPRENDEDOR") t.linea("RIMPE - EMPRENDEDOR");
    if (regimen == "RIMPE_POPULAR") t.linea("RIMPE - NEGOCIO POPULAR");
  }
  if (auto s = valor_configuracion(config, "direccion", ""); !s.empty()) t.linea(s);
  if (auto s = valor_configuracion(config, "telefono", ""); !s.empty()) t.linea("Tel: " + s);
  if (auto s = valor_configuracion(config, "email_negocio", ""); !s.empty()) t.linea(s);
  if (auto s = valor_configuracion(config, "pagina_web", ""); !s.empty()) t.linea(s);
  t.cmd(escpos::kIzquierda);
  fila(linea_doble_ticket(ancho));

  // Title.
  std::string titulo = es_cotizacion          ? "COTIZACIÓN"
                       : es_borrador          ? "BORRADOR"
                       : es_guia              ? "GUÍA DE REMISIÓN"
                       : es_nota_credito      ? "NOTA DE CRÉDITO"
                       : v.tipo_documento == "FACTURA" ? "FACTURA"
                                                       : "NOTA DE VENTA";
  t.cmd(escpos::kCentro).cmd(escpos::kNegritaSi).cmd(escpos::kAlto).linea(titulo).cmd(escpos::kNormal);
  // A credit note shows its own number even if the record also carries an invoice number.
  t.linea("No. " + (es_nota_credito ? v.numero : numero_impreso(v)));
  if (venta_anulada(v)) t.cmd(escpos::kGrande).linea("ANULADA").cmd(escpos::kNormal);
  t.cmd(escpos::kNegritaNo).cmd(escpos::kIzquierda);

  fila(linea_simple_ticket(ancho));
  t.linea("Fecha: " + v.fecha.value_or("-"));
  t.linea("Cliente: " + datos.nombre_cliente.value_or("CONSUMIDOR FINAL"));
  if (es_nota_credito && !datos.devolucion->motivo.empty()) {
    t.linea("Motivo:");
    for (const auto& l : ajustar_texto_lineas(datos.devolucion->motivo, ancho)) t.linea("  " + l);
  }
  fila(linea_simple_ticket(ancho));

  // Lines.
  t.cmd(escpos::kNegritaSi);
  t.linea(alinear_izquierda("PRODUCTO", ancho_nombre) + " " + alinear_derecha("CANT", 4) + " " +
          alinear_derecha("P.UNIT", 7) + " " + alinear_derecha("SUBTOT", 8));
  t.cmd(escpos::kNegritaNo);
  fila(linea_simple_ticket(ancho));
  for (const auto& d : datos.detalles) {
    // Cut before padding, so a long name cannot push the numeric columns to the right.
    std::string nombre = cortar_caracteres(nombre_linea(d), ancho_nombre);
    t.linea(alinear_izquierda(nombre, ancho_nombre) + " " + alinear_derecha(cantidad_adaptativa(d.cantidad), 4) + " " +
            alinear_derecha(dos_decimales(d.precio_unitario), 7) + " " + alinear_derecha(dos_decimales(d.subtotal), 8));
    // A line without an id cannot be looked up, so it takes end() and prints no components.
    if (auto it = d.id ? combos.find(*d.id) : combos.end(); it != combos.end()) {
      // The "  + " prefix uses 4 characters of the name column: with 20 columns a component name
      // keeps 16, and its quantity follows.
      std::size_t corte = ancho_nombre >= 4 ? ancho_nombre - 4 : 0;
      for (const auto& c : it->second)
        t.linea("  + " + cortar_caracteres(c.nombre, corte) + " x" + cantidad_adaptativa(c.cantidad));
    }
    if (d.descuento > 0) t.linea("  Desc: -" + dos_decimales(d.descuento));
    if (presente(d.info_adicional)) t.linea("  " + *d.info_adicional);
  }

  // Totals.
  fila(linea_doble_ticket(ancho));
  const std::string tasas = tasas_de(datos);
  // filas_totales_venta decides which rows appear and in what order; this switch only labels them,
  // so a new concept prints nothing until it has a case here.
  for (const auto& f : filas_totales_venta(datos)) {
    switch (f.concepto) {
      case ConceptoTotal::Subtotal: fila(linea_total_ticket("Subtotal:", f.valor, ancho)); break;
      case ConceptoTotal::Descuento: fila(linea_total_ticket("Descuento:", f.valor, ancho)); break;
      case ConceptoTotal::Base0: fila(linea_total_ticket("Subtotal 0%:", f.valor, ancho)); break;
      case ConceptoTotal::BaseIva: fila(linea_total_ticket("Subtotal IVA:", f.valor, ancho)); break;
      case ConceptoTotal::Iva:
        fila(linea_total_ticket(tasas.empty() ? "IVA:" : "IVA " + tasas + ":", f.valor, ancho));
        break;
    }
  }
  t.cmd(escpos::kNegritaSi).cmd(escpos::kGrande).cmd(escpos::kCentro);
  // Printed as a centred line instead of through linea_total_ticket, whose padding assumes
  // characters of normal size.
  t.linea("TOTAL: " + monto(v.total));
  t.cmd(escpos::kNormal).cmd(escpos::kNegritaNo).cmd(escpos::kIzquierda);
  fila(linea_simple_ticket(ancho));

  // Payment (a credit note shows what it gave back instead).
  if (es_nota_credito) {
    const Devolucion& dv = *datos.devolucion;
    t.linea("Reembolso: " + etiqueta_pago(dv.metodo));
    // Only the ways that returned money get a row, while the total below comes from the document
    // and is not the sum of these rows.
    if (dv.efectivo > 0) fila(linea_total_ticket("  Efectivo:", dv.efectivo, ancho));
    if (dv.transferencia > 0) fila(linea_total_ticket("  Dep/Transf.:", dv.transferencia, ancho));
    if (dv.credito > 0) fila(linea_total_ticket("  Crédito a favor:", dv.credito, ancho));
    t.cmd(escpos::kNegritaSi);
    fila(linea_total_ticket("Total devuelto:", v.total, ancho));
    t.cmd(escpos::kNegritaNo);
  } else if (!es_cotizacion && !es_borrador) {
    // A mixed sale that arrives without its parts falls to the single-form branch, so the ticket
    // still states a payment form and the total.
    if (es_pago_mixto(v.forma_pago) && !pagos.empty()) {
      t.cmd(escpos::kNegritaSi).linea("Forma pago: MIXTO").cmd(escpos::kNegritaNo);
      double suma = 0;
      for (const auto& p : pagos) {
        fila(linea_total_ticket("  " + etiqueta_parte_mixta(p.forma_pago) + ":", p.monto, ancho));
        if (presente(p.banco_nombre)) t.linea("    Banco: " + *p.banco_nombre);
        if (presente(p.referencia)) t.linea("    Ref: " + *p.referencia);
        suma += p.monto;
      }
      t.cmd(escpos::kNegritaSi);
      // The sum of the parts listed above, not the sale's total: parts of 20 and 15 print 35.
      fila(linea_total_ticket("Total pagado:", suma, ancho));
      t.cmd(escpos::kNegritaNo);
      // The tolerance keeps a floating-point residue such as 0.0000001 from printing as change of
      // zero.
      if (v.cambio > 0.001) fila(linea_total_ticket("Cambio:", v.cambio, ancho));
    } else {
      t.linea("Forma pago: " + etiqueta_pago(v.forma_pago));
      if (presente(v.banco_nombre)) t.linea("Banco: " + *v.banco_nombre);
      if (presente(v.referencia_pago)) t.linea("Ref: " + *v.referencia_pago);
      if (es_forma_credito(v.forma_pago)) {
        fila(linea_total_ticket("Saldo pendiente:", v.total, ancho));
      } else {
        fila(linea_total_ticket("Pagado:", v.total, ancho));
        // Cash received and change appear only when an amount was recorded. A sale of 17.50 paid
        // with 20 prints paid 17.50, received 20 and change 2.50, the last taken from the sale and
        // not computed here.
        if (v.forma_pago == "EFECTIVO" && v.monto_recibido > 0) {
          fila(linea_total_ticket("Recibido:", v.monto_recibido, ancho));
          if (v.cambio > 0) fila(linea_total_ticket("Cambio:", v.cambio, ancho));
        }
      }
    }
  }

  // Electronic document.
  if (v.estado_sri == "AUTORIZADA") {
    fila(linea_doble_ticket(ancho));
    t.cmd(escpos::kCentro).cmd(escpos::kNegritaSi);
    t.linea(es_nota_credito ? "NOTA DE CRÉDITO ELECTRÓNICA AUTORIZADA" : "FACTURA ELECTRÓNICA AUTORIZADA");
    t.cmd(escpos::kNegritaNo).cmd(escpos::kIzquierda);
    if (es_nota_credito)
      t.linea("Nota de Crédito No: " + v.numero);
    else
      t.linea("Factura No: " + v.numero_factura.value_or(v.numero));
    if (v.autorizacion_sri) t.linea("No. Aut: " + *v.autorizacion_sri);
    if (v.clave_acceso) {
      const std::string& clave = *v.clave_acceso;
      // An access key of 49 digits is split into 24 and 25; the second row's 7 spaces match the
      // length of "Clave: ", so the digits line up and the longer row takes 32 columns.
      if (clave.size() <= 24) {
        t.linea("Clave: " + clave);
      } else {
        t.linea("Clave: " + clave.substr(0, 24));
        t.linea("       " + clave.substr(24));
      }
    }
    // Only the exact value "produccion" prints as production; a missing setting or any other text
    // prints as tests.
    t.linea(std::string("Ambiente: ") +
            (valor_configuracion(config, "sri_ambiente", "") == "produccion" ? "PRODUCCIÓN" : "PRUEBAS"));
    fila(linea_simple_ticket(ancho));
    t.cmd(escpos::kCentro);
    t.linea("ESTE TICKET NO ES UN").linea("DOCUMENTO TRIBUTARIO OFICIAL");
    t.linea("Los comprobantes RIDE y XML serán").linea("enviados a su email registrado");
    t.cmd(escpos::kIzquierda);
  }

  // Footer, feed, cut and drawer.
  t.linea().cmd(escpos::kCentro);
  fila(linea_simple_ticket(ancho));
  if (es_cotizacion) {
    t.linea("Validez: 30 días").linea("Esta cotización no es un").linea("documento de venta");
  } else if (es_borrador) {
    t.linea("DOCUMENTO NO FINALIZADO");
  } else {
    t.linea("Gracias por su compra!");
  }
  t.linea("ZARQUENTOVILA PUNTO DE VENTA");
  // The feed must come before the cut: the cutter sits beyond the print head, and without it the
  // last lines would stay on the wrong side of the cut.
  t.cmd(escpos::kAvanzar4).cmd(escpos::kCorte);
  // A missing setting counts as on, but once present only "1" enables the pulse; an empty value
  // turns it off. ticket_abre_cajon is not consulted here, so the caller must have settled that
  // before passing `abrir_cajon`.
  const auto* cajon = buscar(config, "abrir_cajon");
  if (abrir_cajon && (!cajon || *cajon == "1")) t.cmd(escpos::kPulsoCajon);
  return t.tomar();
}

}  // namespace pos::impresion

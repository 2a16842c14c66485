// Suppliers' electronic documents: the preview of an invoice, its import as
// a purchase (and expenses), and the preview of a credit note for a return.
// The file is read with pugixml, bare or inside the authority's
// authorisation envelope; it counts as authorised only when that envelope
// says so.
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <pugixml.hpp>
#include <vector>

#include "catalogo/series.hpp"
#include "compras/compras.hpp"
#include "db/filas.hpp"
#include "reglas/cantidades.hpp"
#include "records/compras.hpp"
#include "sri/importes.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "util/xlsx_reader.hpp"

namespace pos {

void agregar_xml_compras(CommandRegistry& reg);

namespace {

// The document's numbers go through the one number reader of every import:
// "inf", "nan", a decimal comma or a figure no shop has read as nothing.
std::optional<double> numero_xml(const std::string& texto) {
  CeldaHoja celda;
  celda.tipo = CeldaHoja::Tipo::Texto;
  celda.texto = texto;
  auto v = numero_de_celda(celda);
  if (!v || !importe_valido(*v)) return std::nullopt;
  return v;
}

int64_t entero_xml(std::string_view t) {
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  return ec == std::errc() && p == t.data() + t.size() ? v : 0;
}

// The text an element holds itself (not its children's), trimmed.
std::string texto_propio(const pugi::xml_node& e) {
  std::string t;
  for (auto n : e.children())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) t += n.value();
  return recortar_blancos(t);
}

bool es_utf8_valido(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    i += n;
  }
  return true;
}

constexpr unsigned kOpcionesXml = pugi::parse_default & ~pugi::parse_doctype;

// Deepest nesting of elements a supplier file may have. The authority's
// documents, even inside their envelope, stay below twenty; the readers below
// walk the tree recursively, so a deeper file is refused before they see it.
constexpr size_t kProfundidadMaximaXml = 256;

// Whether any node of the document lies deeper than kProfundidadMaximaXml,
// found by walking the tree without recursion.
bool demasiado_profundo(const pugi::xml_node& raiz) {
  size_t nivel = 0;
  pugi::xml_node n = raiz.first_child();
  if (n) nivel = 1;
  while (n && n != raiz) {
    if (nivel > kProfundidadMaximaXml) return true;
    if (auto h = n.first_child()) {
      n = h;
      ++nivel;
      continue;
    }
    while (n && n != raiz && !n.next_sibling()) {
      n = n.parent();
      --nivel;
    }
    if (n && n != raiz) n = n.next_sibling();
  }
  return false;
}

const std::string kXmlDemasiadoProfundo = fmt::format(
    "El XML tiene más de {} niveles de anidamiento y no es un comprobante del SRI. Pida al proveedor el archivo "
    "original.",
    kProfundidadMaximaXml);

// Loads outside XML into `doc`; a file nested too deep is refused. The parse
// result is kept for the readers that report where a malformed file breaks.
Result<pugi::xml_parse_result> cargar_xml(pugi::xml_document& doc, const std::string& xml) {
  auto r = doc.load_buffer(xml.data(), xml.size(), kOpcionesXml);
  if (demasiado_profundo(doc)) {
    doc.reset();
    return fail(TipoError::Invalido, kXmlDemasiadoProfundo);
  }
  return r;
}

// A supplier file as received: the authorisation state of its envelope (if
// any), the authorisation number it gives, and the document itself,
// unwrapped from the envelope's `comprobante`.
struct ArchivoSri {
  std::optional<std::string> estado;  // trimmed, case kept
  std::string documento;
  std::string numero_autorizacion;  // trimmed; empty when the envelope gives none
  bool autorizado() const { return estado && a_mayusculas(*estado) == "AUTORIZADO"; }
};

// An element's name without its namespace prefix, in lower case.
std::string nombre_local(const pugi::xml_node& e) {
  std::string_view n = e.name();
  if (const auto p = n.find(':'); p != std::string_view::npos) n.remove_prefix(p + 1);
  return a_minusculas(n);
}

// The authority hands an authorised document out in two envelopes: its web
// service's and its portal's `<autorizacion>`, and `<Authorization>` from its
// other systems; both hold `estado` and `numeroAutorizacion` beside the
// document, and either may come with a namespace prefix.
bool es_sobre_de_autorizacion(const std::string& nombre) {
  return nombre == "autorizacion" || nombre == "authorization";
}

void juntar_estado(const pugi::xml_node& n, bool en_autorizacion, std::string& estado, std::string& numero) {
  for (auto e : n.children()) {
    if (e.type() != pugi::node_element) continue;
    const std::string nombre = nombre_local(e);
    if (en_autorizacion && (nombre == "estado" || nombre == "numeroautorizacion")) {
      std::string& buf = nombre == "estado" ? estado : numero;
      for (auto t : e.select_nodes(".//text()"))
        if (t.node().type() == pugi::node_pcdata) buf += t.node().value();
    } else if (nombre != "comprobante") {
      juntar_estado(e, en_autorizacion || es_sobre_de_autorizacion(nombre), estado, numero);
    }
  }
}

Result<ArchivoSri> abrir_archivo_sri(const std::string& xml, std::string_view raiz) {
  ArchivoSri a{std::nullopt, xml, ""};
  pugi::xml_document doc;
  if (auto r = cargar_xml(doc, xml); !r) return fail(r.error());
  std::string estado, numero;
  juntar_estado(doc, false, estado, numero);
  estado = recortar_blancos(estado);
  if (!estado.empty()) a.estado = estado;
  a.numero_autorizacion = recortar_blancos(numero);

  auto comprobante = doc.find_node([](const pugi::xml_node& n) {
    return n.type() == pugi::node_element && nombre_local(n) == "comprobante";
  });
  if (!comprobante) return a;
  const std::string inicio = "<" + std::string(raiz);
  auto embebido = comprobante.find_node([&](const pugi::xml_node& n) {
    if (n.type() == pugi::node_cdata) return es_utf8_valido(n.value());
    if (n.type() != pugi::node_pcdata) return false;
    std::string t = recortar_blancos(n.value());
    return t.starts_with(inicio) || t.starts_with("<?xml");
  });
  if (embebido)
    a.documento = embebido.type() == pugi::node_cdata ? std::string(embebido.value()) : recortar_blancos(embebido.value());
  return a;
}

// An access key as a file writes it: its 49 digits, whatever blanks (a
// no-break space, a byte-order mark, a line break) a supplier's program left
// around or inside it; nothing when it is no key.
std::optional<std::string> clave_legible(std::string_view t) {
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= '0' && c <= '9') out += static_cast<char>(c);
    else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    else if (c == 0xC2 && i + 1 < t.size() && static_cast<unsigned char>(t[i + 1]) == 0xA0) ++i;
    else if (c == 0xEF && t.substr(i, 3) == "\xEF\xBB\xBF") i += 2;
    else if (c == 0xE2 && t.substr(i, 3) == "\xE2\x80\x8B") i += 2;
    else return std::nullopt;
  }
  if (out.size() != 49) return std::nullopt;
  return out;
}

// --- The invoice ----------------------------------------------------------------

// The VAT the invoice declares for one rate: its base and its value.
struct IvaDeclarado {
  std::string codigo_porcentaje;
  double base = 0, valor = 0;
};

struct FacturaLeida {
  std::string ruc, nombre, estab, pto_emi, secuencial, clave, fecha, cod_doc, raiz;
  std::optional<double> importe_total;
  std::vector<ItemPreviewXml> items;
  std::vector<IvaDeclarado> ivas;  // the totals' VAT, one per rate code
  // The VAT, in cents, of each rate of `items` (rate, base in cents): the
  // invoice's own value for a rate whose base it declares as those lines'
  // base, so the purchase keeps the supplier's figures; base x rate to the
  // cent otherwise (lines left out, an invoice without totals).
  std::vector<BaseTarifa> ivas_de(const std::vector<std::pair<double, int64_t>>& lineas) const {
    auto out = bases_por_tarifa(lineas);
    for (auto& b : out) {
      if (!(b.tarifa > 0)) continue;
      for (const auto& d : ivas) {
        auto t = tarifa_de_codigo_porcentaje_iva(d.codigo_porcentaje);
        if (t && std::fabs(*t - b.tarifa) < 1e-9 && a_centavos(d.base) == b.base && importe_valido(d.valor))
          b.iva = a_centavos(d.valor);
      }
    }
    return out;
  }
  // The invoice's own bases and VAT per rate, as its totals declare them (0 %,
  // not subject and exempt together at 0 %), in the order of the rates; nothing
  // when it declares none or a rate code the authority does not have. A
  // supplier's invoice is authorised with these figures, which may differ by a
  // cent or two from its lines' sum: they are the ones the supplier is owed
  // and the ones it declared.
  std::optional<std::vector<BaseTarifa>> bases_declaradas() const {
    if (ivas.empty()) return std::nullopt;
    std::vector<BaseTarifa> out;
    for (const auto& d : ivas) {
      const auto t = tarifa_de_codigo_porcentaje_iva(d.codigo_porcentaje);
      if (!t || !importe_valido(d.base) || !importe_valido(d.valor)) return std::nullopt;
      auto it = std::find_if(out.begin(), out.end(), [&](const BaseTarifa& b) { return misma_tarifa(b.tarifa, *t); });
      if (it == out.end()) it = out.insert(out.end(), BaseTarifa{*t, 0, 0});
      it->base += a_centavos(d.base);
      it->iva += *t > 0 ? a_centavos(d.valor) : 0;
    }
    std::sort(out.begin(), out.end(), [](const BaseTarifa& a, const BaseTarifa& b) { return a.tarifa < b.tarifa; });
    return out;
  }
  std::string numero() const {
    return !estab.empty() && !pto_emi.empty() && !secuencial.empty() ? estab + "-" + pto_emi + "-" + secuencial
                                                                      : secuencial;
  }
};

struct LectorFactura {
  FacturaLeida f;
  std::optional<ItemPreviewXml> linea;
  int64_t codigo_impuesto = 0;
  double tarifa = 0;
  std::optional<IvaDeclarado> total_iva;

  void visitar(const pugi::xml_node& e, bool en_detalle, bool en_impuesto, bool en_trib, bool en_fact) {
    const std::string_view nombre = e.name();
    if (nombre == "impuesto") codigo_impuesto = 0, tarifa = 0;
    if (nombre == "detalle") linea = ItemPreviewXml{};
    if (nombre == "totalImpuesto") total_iva = IvaDeclarado{}, codigo_impuesto = 0;
    en_detalle = en_detalle || nombre == "detalle";
    en_impuesto = en_impuesto || nombre == "impuesto";
    en_trib = en_trib || nombre == "infoTributaria";
    en_fact = en_fact || nombre == "infoFactura";
    for (auto h : e.children())
      if (h.type() == pugi::node_element) visitar(h, en_detalle, en_impuesto, en_trib, en_fact);
    cerrar(e, nombre, en_detalle, en_impuesto, en_trib, en_fact);
  }

  void cerrar(const pugi::xml_node& e, std::string_view nombre, bool en_detalle, bool en_impuesto, bool en_trib,
              bool en_fact) {
    const std::string t = texto_propio(e);
    auto num = [&] { return numero_xml(t).value_or(0); };
    if (en_detalle) {
      if (!linea) return;
      if (en_impuesto) {
        if (nombre == "codigo") codigo_impuesto = entero_xml(t);
        if (nombre == "tarifa") tarifa = num();
        if (nombre == "impuesto" && codigo_impuesto == 2) linea->iva_porcentaje = tarifa;
        return;
      }
      if (nombre == "cantidad") linea->cantidad = num();
      if (nombre == "precioUnitario") linea->precio_unitario = num();
      if (nombre == "descuento") linea->descuento = num();
      if (nombre == "precioTotalSinImpuesto") linea->subtotal = num();
      if (nombre == "descripcion") linea->descripcion = t;
      if (nombre == "codigoPrincipal") linea->codigo_principal = t;
      if (nombre == "codigoAuxiliar" && !linea->codigo_principal) linea->codigo_principal = t;
      if (nombre == "detalle") {
        f.items.push_back(std::move(*linea));
        linea.reset();
      }
    } else if (en_trib) {
      if (t.empty()) return;
      if (nombre == "ruc" && f.ruc.empty()) f.ruc = t;
      if ((nombre == "razonSocial" || nombre == "nombreComercial") && f.nombre.empty()) f.nombre = t;
      if (nombre == "estab") f.estab = t;
      if (nombre == "ptoEmi") f.pto_emi = t;
      if (nombre == "secuencial") f.secuencial = t;
      if (nombre == "claveAcceso") f.clave = t;
      if (nombre == "codDoc") f.cod_doc = t;
    } else if (en_fact) {
      if (total_iva) {
        if (nombre == "codigo") codigo_impuesto = entero_xml(t);
        if (nombre == "codigoPorcentaje") total_iva->codigo_porcentaje = t;
        if (nombre == "baseImponible") total_iva->base = num();
        if (nombre == "valor") total_iva->valor = num();
        if (nombre == "totalImpuesto") {
          if (codigo_impuesto == 2) f.ivas.push_back(*total_iva);
          total_iva.reset();
        }
        return;
      }
      if (nombre == "fechaEmision" && f.fecha.empty()) f.fecha = t;
      if (nombre == "importeTotal")
        if (auto v = numero_xml(t)) f.importe_total = v;
    }
  }
};

// The invoice inside a supplier file, or the text that refuses it: a file
// that is not well-formed, or a document of another kind (a credit note
// offered as an invoice).
Result<FacturaLeida> leer_factura(const ArchivoSri& a) {
  pugi::xml_document doc;
  auto carga = cargar_xml(doc, a.documento);
  if (!carga) return fail(carga.error());
  const auto& r = *carga;
  if (!r) return fail(TipoError::Invalido, fmt::format("Error parseando XML: {} (posición {})", r.description(), r.offset));
  LectorFactura l;
  for (auto e : doc.children())
    if (e.type() == pugi::node_element) {
      l.f.raiz = e.name();
      l.visitar(e, false, false, false, false);
    }
  if (l.f.raiz != "factura" || (!l.f.cod_doc.empty() && l.f.cod_doc != "01"))
    return fail(TipoError::Invalido, "El XML no es una factura SRI (codDoc != 01)");
  // The document's key, else the envelope's number (in the offline scheme
  // the authorisation is the access key itself).
  l.f.clave = clave_legible(l.f.clave).value_or(clave_legible(a.numero_autorizacion).value_or(""));
  return l.f;
}

// The product a line's code names, as the preview shows it beside the line.
struct ProductoPorCodigo {
  int64_t id = 0;
  std::optional<std::string> nombre;
  POS_RECORD(ProductoPorCodigo, POS_ALL, POS_REQ(id), POS_OPT(nombre))
};

struct PreviewXmlArgs {
  std::string xml_contenido;
  POS_RECORD(PreviewXmlArgs, POS_ALL, POS_REQ(xml_contenido))
};

Result<PreviewXmlCompra> preview_xml_compra(Context& ctx, PreviewXmlArgs a) {
  auto abierto = abrir_archivo_sri(a.xml_contenido, "factura");
  if (!abierto) return fail(abierto.error());
  const ArchivoSri& archivo = *abierto;
  auto f = leer_factura(archivo);
  if (!f) return fail(f.error());

  PreviewXmlCompra p;
  p.proveedor_ruc = f->ruc;
  p.proveedor_nombre = f->nombre;
  p.numero_factura = f->numero();
  p.fecha_emision = f->fecha;
  p.clave_acceso = f->clave;
  std::vector<std::pair<double, int64_t>> bases;
  for (const auto& l : f->items) bases.emplace_back(l.iva_porcentaje, a_centavos(l.subtotal));
  int64_t base_c = 0, iva_c = 0;
  const auto declaradas = f->bases_declaradas();
  for (const auto& b : declaradas ? *declaradas : f->ivas_de(bases)) {
    base_c += b.base;
    iva_c += b.iva;
    if (!(b.tarifa > 0))
      p.subtotal_0 += de_centavos(b.base);
    else if (std::fabs(b.tarifa - kTarifaIvaGeneral) < 1e-9)
      p.subtotal_15 = de_centavos(b.base);
    else
      p.otros_subtotales.push_back({b.tarifa, de_centavos(b.base)});
  }
  p.iva = de_centavos(iva_c);
  p.items = std::move(f->items);
  p.total = f->importe_total && *f->importe_total > 0 ? round_cents(*f->importe_total) : de_centavos(base_c + iva_c);
  p.autorizada = archivo.autorizado();
  p.estado_sri = archivo.estado;

  auto db = ctx.db->lock();
  Conn& c = *db;
  for (auto& l : p.items) {
    if (!l.codigo_principal) continue;
    ignorar_fallo([&] {
      auto st = c.prepare("SELECT id, nombre FROM productos WHERE codigo = ?1 OR codigo_barras = ?1 LIMIT 1");
      st.bind_all(*l.codigo_principal);
      if (st.step()) {
        auto p = filas::leer<ProductoPorCodigo>(st, filas::Rigor::Libre);
        l.producto_existente_id = p.id;
        l.producto_existente_nombre = p.nombre;
      }
    });
  }
  ignorar_fallo([&] { p.proveedor_id = c.scalar_i64("SELECT id FROM proveedores WHERE ruc = ?1 LIMIT 1", p.proveedor_ruc); });
  p.proveedor_existe = p.proveedor_id.has_value();
  if (!p.clave_acceso.empty())
    ignorar_fallo([&] {
      p.compra_duplicada_id = c.scalar_i64(R"(SELECT id FROM compras WHERE clave_acceso = ?1 AND clave_acceso != ''
                                              AND estado != 'ANULADA' LIMIT 1)",
                                           p.clave_acceso);
    });
  return p;
}

// --- importar_xml_compra ----------------------------------------------------------

struct ImportarXmlArgs {
  ImportarXmlInput input;
  POS_RECORD(ImportarXmlArgs, POS_ALL, POS_REQ(input))
};

struct LineaImportada {
  int64_t producto_id = 0;
  std::string descripcion;
  double cantidad = 0, precio_unitario = 0, iva_porcentaje = 0, subtotal = 0;
  std::optional<std::vector<std::string>> series;
};

// As a purchase entered by hand: no line brings goods in at a negative
// quantity, price, rate or subtotal.
std::optional<std::string> importes_del_xml_invalidos(const ImportarXmlInput& in) {
  for (size_t i = 0; i < in.items_mapeados.size(); ++i) {
    const auto& it = in.items_mapeados[i];
    auto e = primer_importe_no_negativo_invalido({{"la cantidad", it.cantidad},
                                                  {"el precio unitario", it.precio_unitario},
                                                  {"el porcentaje de IVA", it.iva_porcentaje},
                                                  {"el subtotal", it.subtotal}});
    if (!e && it.producto_nuevo)
      e = importe_no_negativo_invalido("el porcentaje de IVA", it.producto_nuevo->iva_porcentaje);
    if (e) return fmt::format("Ítem #{}: {}", i + 1, *e);
  }
  return std::nullopt;
}


// An expense line of the invoice: its description, category, rate and base.
struct GastoImportado {
  std::string descripcion, categoria;
  double tarifa = 0;
  int64_t base = 0;  // cents
  int64_t monto = 0;  // cents: the base and its VAT
};

// The amounts of an invoice's expense lines. Each is its base and that base's
// VAT to the cent; when every line of the invoice was taken (bought or as an
// expense), the invoice is owed as it is written, so the last expense takes
// what remains of its total after the purchase and the other expenses, as
// long as that is within a cent per line of the invoice (the rounding of each
// line's VAT): 42 lines of 181.71 make 181.71, not 181.72.
void montos_de_gastos(std::vector<GastoImportado>& gastos, std::optional<int64_t> resto_de_la_factura,
                      size_t lineas_de_la_factura) {
  int64_t suma = 0;
  for (auto& g : gastos) {
    const BaseTarifa b = bases_por_tarifa({{g.tarifa, g.base}}).front();
    g.monto = b.base + b.iva;
    suma += g.monto;
  }
  if (gastos.empty() || !resto_de_la_factura) return;
  const int64_t diferencia = *resto_de_la_factura - suma;
  if (std::llabs(diferencia) <= static_cast<int64_t>(lineas_de_la_factura) && gastos.back().monto + diferencia >= 0)
    gastos.back().monto += diferencia;
}

Result<ImportacionXmlCompra> importar_xml_compra(Context& ctx, ImportarXmlArgs a) {
  const ImportarXmlInput& in = a.input;
  if (auto e = importes_del_xml_invalidos(in)) return fail(TipoError::Invalido, *e);

  // Whether the invoice is authorised, and its access key, come from the file
  // itself; without the file it is not authorised.
  bool autorizada = false;
  std::optional<std::string> estado_xml;
  std::optional<std::string> clave;
  std::optional<FacturaLeida> factura;
  if (auto k = in.clave_acceso ? recortar_blancos(*in.clave_acceso) : ""; !k.empty()) clave = k;
  if (in.xml_contenido) {
    auto abierto = abrir_archivo_sri(*in.xml_contenido, "factura");
    if (!abierto) return fail(abierto.error());
    const ArchivoSri& archivo = *abierto;
    auto f = leer_factura(archivo);
    if (!f) return fail(f.error());
    factura = *f;
    autorizada = archivo.autorizado();
    estado_xml = archivo.estado;
    if (!f->clave.empty()) clave = f->clave;
  }

  auto db = ctx.db->lock();
  Conn& c = *db;
  const std::string usuario = nombre_usuario_sesion(ctx);
  const std::string tipo = autorizada ? "FACTURA" : "NOTA_VENTA";
  std::optional<std::string> estado_sri;
  if (std::string e = a_mayusculas(recortar_blancos(estado_xml.value_or(""))); !e.empty())
    estado_sri = e == "AUTORIZADO" ? "AUTORIZADA" : e;
  const std::string numero_factura = recortar_blancos(in.numero_factura);
  if (auto e = numero_de_proveedor_invalido(numero_factura)) return fail(TipoError::Invalido, *e);
  if (auto e = verificar_compra_duplicada(c, in.proveedor_id, numero_factura, tipo, clave)) return fail(TipoError::Invalido, *e);
  const auto fecha_leida = fecha_de_documento(in.fecha_emision);
  if (!fecha_leida) return fail(fecha_leida.error());
  const std::optional<std::string>& fecha_doc = *fecha_leida;
  // Filed, as a purchase typed by hand, under the day it is registered, with
  // its own emission date kept: what the ATS of this month would refuse of
  // it is refused now.
  const bool con_compra = std::any_of(in.items_mapeados.begin(), in.items_mapeados.end(), [](const auto& it) {
    return (it.accion == "producto_existente" && it.producto_id) || (it.accion == "producto_nuevo" && it.producto_nuevo);
  });
  if (con_compra)
    if (auto e = documento_de_compra_no_declarable(c, {.tipo_documento = tipo,
                                                       .numero = numero_factura,
                                                       .fecha_emision = fecha_doc,
                                                       .registro = dia_local(),
                                                       .autorizacion = clave,
                                                       .proveedor_id = in.proveedor_id}))
      return fail(TipoError::Invalido, *e);
  const std::string& forma_pago = in.forma_pago;
  if ((forma_pago == "TRANSFERENCIA" || forma_pago == "DEBITO" || forma_pago == "CHEQUE") && !in.banco_id)
    return fail(TipoError::Invalido, "Debe seleccionar una cuenta bancaria para esta forma de pago");
  // Bought on credit, the supplier is owed the whole invoice: the purchase
  // and its expenses alike.
  const bool credito = forma_pago == "CREDITO";

  Transaction tx(c);
  std::vector<LineaImportada> lineas;
  std::vector<GastoImportado> gastos;
  int64_t productos_creados = 0;
  for (const auto& it : in.items_mapeados) {
    if (it.accion == "producto_existente" && it.producto_id) {
      if (auto e = reglas::cantidad_de_producto_invalida(c, *it.producto_id, it.cantidad)) return fail(TipoError::Invalido, std::move(*e));
      lineas.push_back({*it.producto_id, it.descripcion, it.cantidad, it.precio_unitario, it.iva_porcentaje,
                        it.subtotal, it.series});
    } else if (it.accion == "producto_nuevo" && it.producto_nuevo) {
      const NuevoProductoSimple& np = *it.producto_nuevo;
      std::string codigo = recortar_blancos(np.codigo.value_or(""));
      if (codigo.empty()) {
        int64_t n = 1;
        ignorar_fallo([&] {
          n = c.scalar_i64(R"(SELECT COALESCE(MAX(CAST(REPLACE(codigo, 'P', '') AS INTEGER)), 0) + 1
                              FROM productos WHERE codigo LIKE 'P%')")
                  .value_or(1);
        });
        codigo = fmt::format("P{:04d}", n);
      }
      const std::string nombre = recortar_blancos(np.nombre).empty() ? it.descripcion : np.nombre;
      try {
        c.run(R"(INSERT INTO productos (codigo, nombre, categoria_id, precio_costo, precio_venta, iva_porcentaje,
                 incluye_iva, stock_actual, stock_minimo, unidad_medida, es_servicio, activo)
                 VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, 0, 'UND', 0, 1))",
              codigo, nombre, np.categoria_id, it.precio_unitario, it.precio_unitario * 1.3, np.iva_porcentaje);
      } catch (const DbError& e) {
        tolerar_fallo(e);
        return fail(TipoError::Interno, fmt::format("Error creando producto '{}': {}", nombre, e.what()));
      }
      ++productos_creados;
      lineas.push_back({c.last_insert_id(), nombre, it.cantidad, it.precio_unitario, it.iva_porcentaje, it.subtotal});
    } else if (it.accion == "gasto") {
      gastos.push_back({it.descripcion, it.gasto_categoria.value_or("Compra proveedor"), it.iva_porcentaje,
                        a_centavos(it.subtotal), 0});
    }
  }
  const bool factura_entera = factura && lineas.size() + gastos.size() == factura->items.size();

  std::optional<int64_t> compra_id;
  int64_t total_compra_c = 0;
  if (!lineas.empty()) {
    const std::string numero = siguiente_numero_compra(c);
    std::vector<std::pair<double, int64_t>> bases;
    for (const auto& l : lineas) bases.emplace_back(l.iva_porcentaje, a_centavos(l.subtotal));
    // The whole invoice bought as it came is stored at its own figures (its
    // bases per rate, VAT and total); part of it (lines left out or taken as
    // expenses) at the sum of the lines taken.
    const auto declaradas = factura && lineas.size() == factura->items.size() && gastos.empty()
                                ? factura->bases_declaradas()
                                : std::nullopt;
    int64_t subtotal_c = 0, iva_c = 0, base_0_c = 0, gravada_c = 0;
    for (const auto& b : declaradas ? *declaradas : factura ? factura->ivas_de(bases) : bases_por_tarifa(bases)) {
      subtotal_c += b.base, iva_c += b.iva;
      (b.tarifa > 0 ? gravada_c : base_0_c) += b.base;
    }
    // Kept apart only at the document's figures: the lines of a typed or
    // partial purchase give its bases.
    std::optional<double> base_0, base_gravada;
    if (declaradas) base_0 = de_centavos(base_0_c), base_gravada = de_centavos(gravada_c);
    const double subtotal = de_centavos(subtotal_c), iva = de_centavos(iva_c);
    const double total = declaradas && factura->importe_total && *factura->importe_total > 0
                             ? round_cents(*factura->importe_total)
                             : de_centavos(subtotal_c + iva_c);
    if (auto e = primer_importe_invalido({{"El subtotal", subtotal}, {"El IVA", iva}, {"El total", total}}))
      return fail(TipoError::Invalido, *e);
    total_compra_c = a_centavos(total);
    try {
      c.run(R"(INSERT INTO compras (numero, proveedor_id, fecha, numero_factura, subtotal, iva, total, estado, forma_pago,
               es_credito, observacion, banco_id, referencia_pago, tipo_documento, estado_sri, clave_acceso,
               fecha_emision, usuario, base_tarifa_0, base_gravada)
               VALUES (?1, ?2, datetime('now','localtime'), ?4, ?5, ?6, ?7, 'REGISTRADA', ?8, ?9, ?10,
                       ?11, ?12, ?13, ?14, ?15, ?3, ?16, ?17, ?18))",
            numero, in.proveedor_id, fecha_doc, in.numero_factura, subtotal, iva, total, forma_pago, credito ? 1 : 0,
            autorizada ? "Importado desde XML SRI autorizado" : "Importado desde XML (no autorizado por SRI)",
            in.banco_id, in.referencia_pago, tipo, estado_sri, clave, usuario, base_0, base_gravada);
    } catch (const DbError& e) {
      std::string m = e.what();
      if (m.find("UNIQUE") != std::string::npos && m.find("clave_acceso") != std::string::npos)
        return fail(TipoError::Conflicto, "Esta factura ya fue importada (clave de acceso SRI duplicada)");
      if (m.find("UNIQUE") != std::string::npos)
        return fail(TipoError::Conflicto, "Ya existe una compra de este proveedor con ese número de factura: " + in.numero_factura);
      throw;
    }
    compra_id = c.last_insert_id();
    const std::string fin = autorizada ? " (XML SRI autorizada)" : " (XML SRI sin autorizar)";
    for (const auto& l : lineas) {
      c.run(R"(INSERT INTO compra_detalles (compra_id, producto_id, descripcion, cantidad, precio_unitario, subtotal,
               iva_porcentaje) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))",
            *compra_id, l.producto_id, l.descripcion, l.cantidad, l.precio_unitario, round_cents(l.subtotal),
            l.iva_porcentaje);
      ingresar_compra_producto(c, l.producto_id, l.cantidad, l.precio_unitario, *compra_id, usuario,
                               "Compra " + numero + " - " + l.descripcion + fin);
      // The units of a product told by serial enter stock with their serials, as in a purchase typed by hand.
      const std::string nombre = c.scalar_text("SELECT nombre FROM productos WHERE id = ?1", l.producto_id).value_or(l.descripcion);
      if (auto r = series::ingresar_de_compra(c, l.producto_id, nombre, l.cantidad, l.series, *compra_id); !r)
        return fail(r.error());
    }
    if (credito)
      c.run(R"(INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, monto_pagado, saldo, estado,
               fecha_vencimiento)
               VALUES (?1, ?2, ?3, 0, ?3, 'PENDIENTE',
                       datetime(COALESCE(?5, datetime('now','localtime')), '+'||?4||' days')))",
            in.proveedor_id, *compra_id, total, in.dias_credito.value_or(30), fecha_doc);
  }

  // The expenses, each on the day it is registered, as the purchase.
  std::optional<int64_t> resto;
  if (factura_entera && factura->importe_total && *factura->importe_total > 0)
    resto = a_centavos(*factura->importe_total) - total_compra_c;
  montos_de_gastos(gastos, resto, factura ? factura->items.size() : gastos.size());
  int64_t gastos_c = 0;
  for (size_t i = 0; i < gastos.size(); ++i) {
    const GastoImportado& g = gastos[i];
    // The access key goes on the first expense only: one invoice may carry
    // several expense lines, and the key is unique among expenses.
    const std::optional<std::string> clave_gasto = i == 0 ? clave : std::nullopt;
    const double monto = exigir_importe("El monto del gasto", de_centavos(g.monto));
    try {
      c.run(R"(INSERT INTO gastos (descripcion, monto, categoria, observacion, fecha, clave_acceso, numero_factura_xml,
               proveedor_id) VALUES (?1, ?2, ?3, ?4, datetime('now','localtime'), ?5, ?6, ?7))",
            g.descripcion, monto, g.categoria, "Importado de XML factura: " + in.numero_factura, clave_gasto,
            numero_factura, in.proveedor_id);
    } catch (const DbError& e) {
      std::string m = e.what();
      if (m.find("UNIQUE") != std::string::npos && m.find("clave_acceso") != std::string::npos)
        return fail(TipoError::Conflicto, "Este XML ya fue importado anteriormente como gasto");
      throw;
    }
    gastos_c += g.monto;
  }
  if (credito && gastos_c > 0)
    c.run(R"(INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, monto_pagado, saldo, estado,
             fecha_vencimiento, observacion)
             VALUES (?1, NULL, ?2, 0, ?2, 'PENDIENTE',
                     datetime(COALESCE(?4, datetime('now','localtime')), '+'||?3||' days'), ?5))",
          in.proveedor_id, de_centavos(gastos_c), in.dias_credito.value_or(30), fecha_doc,
          "Gastos de la factura " + numero_factura);
  tx.commit();

  ImportacionXmlCompra out;
  out.compra_id = compra_id;
  out.gastos_creados = static_cast<int64_t>(gastos.size());
  out.items_compra = static_cast<int64_t>(lineas.size());
  out.productos_creados = productos_creados;
  return out;
}

// --- preview_xml_nc_compra ---------------------------------------------------------

// The purchase a credit note refers to, suggested for its return.
struct CompraSugerida {
  int64_t id = 0;
  std::optional<std::string> numero;
  POS_RECORD(CompraSugerida, POS_ALL, POS_REQ(id), POS_OPT(numero))
};

struct NotaLeida {
  std::string ruc, nombre, estab, pto_emi, secuencial, clave, cod_doc, fecha, num_doc_mod, motivo, valor;
  std::optional<std::string> clave_modificada;
};

void leer_nota_del_xml(const pugi::xml_node& e, const std::string& ruta_padre, NotaLeida& n) {
  const std::string nombre = e.name();
  const std::string ruta = ruta_padre.empty() ? nombre : ruta_padre + "/" + nombre;
  for (auto h : e.children())
    if (h.type() == pugi::node_element) leer_nota_del_xml(h, ruta, n);
  std::string t;
  for (auto h : e.children())
    if (h.type() == pugi::node_pcdata) t += h.value();
  t = recortar_blancos(t);
  auto en = [&](const char* s) { return ruta.find(s) != std::string::npos; };
  if (en("infoTributaria")) {
    if (nombre == "ruc") n.ruc = t;
    if (nombre == "razonSocial") n.nombre = t;
    if (nombre == "estab") n.estab = t;
    if (nombre == "ptoEmi") n.pto_emi = t;
    if (nombre == "secuencial") n.secuencial = t;
    if (nombre == "claveAcceso") n.clave = t;
    if (nombre == "codDoc") n.cod_doc = t;
  }
  if (en("infoNotaCredito")) {
    if (nombre == "fechaEmision") n.fecha = t;
    if (nombre == "numDocModificado") n.num_doc_mod = t;
    if (nombre == "valorModificacion") n.valor = t;
    if (nombre == "motivo") n.motivo = t;
  }
  if (((nombre == "claveAcceso" && en("docModificado")) || nombre == "claveAccesoModificado") && t.size() == 49)
    n.clave_modificada = t;
}

Result<PreviewXmlNcCompra> preview_xml_nc_compra(Context& ctx, PreviewXmlArgs a) {
  auto abierto = abrir_archivo_sri(a.xml_contenido, "notaCredito");
  if (!abierto) return fail(abierto.error());
  const ArchivoSri& archivo = *abierto;
  pugi::xml_document doc;
  // A fault in the file ends the reading there: what was read before it counts.
  if (auto r = cargar_xml(doc, archivo.documento); !r) return fail(r.error());
  NotaLeida n;
  for (auto e : doc.children())
    if (e.type() == pugi::node_element) leer_nota_del_xml(e, "", n);
  if (n.cod_doc != "04") return fail(TipoError::Invalido, "El XML no parece ser una Nota de Crédito SRI (codDoc != 04)");

  PreviewXmlNcCompra p;
  p.numero = n.estab.empty() ? "" : n.estab + "-" + n.pto_emi + "-" + n.secuencial;
  p.clave_acceso = n.clave;
  p.fecha_emision = n.fecha;
  p.clave_factura_referenciada = n.clave_modificada;
  if (!n.num_doc_mod.empty()) p.numero_factura_referenciada = n.num_doc_mod;
  if (!n.motivo.empty()) p.razon_modificacion = n.motivo;
  p.total = numero_xml(n.valor).value_or(0);
  p.autorizada = archivo.autorizado();
  p.proveedor_ruc = n.ruc;
  p.proveedor_nombre = n.nombre;
  p.xml_firmado = a.xml_contenido;

  auto db = ctx.db->lock();
  Conn& c = *db;
  auto sugerir = [&](const char* sql, auto... args) {
    ignorar_fallo([&] {
      auto st = c.prepare(sql);
      st.bind_all(args...);
      if (st.step()) {
        auto compra = filas::leer<CompraSugerida>(st, filas::Rigor::Libre);
        p.compra_id_sugerida = compra.id;
        p.compra_numero_sugerida = compra.numero;
      }
    });
  };
  if (p.clave_factura_referenciada)
    sugerir(R"(SELECT id, numero FROM compras WHERE clave_acceso = ?1 AND clave_acceso != ''
               AND estado != 'ANULADA' LIMIT 1)",
            *p.clave_factura_referenciada);
  if (!p.compra_id_sugerida && !n.num_doc_mod.empty() && !n.ruc.empty())
    sugerir(R"(SELECT c.id, c.numero FROM compras c JOIN proveedores p ON p.id = c.proveedor_id
               WHERE c.numero_factura = ?2 AND p.ruc = ?1 AND c.estado != 'ANULADA' LIMIT 1)",
            n.ruc, n.num_doc_mod);
  if (!n.clave.empty()) {
    bool registrada = false;
    ignorar_fallo([&] {
      registrada = c.scalar_i64(R"(SELECT id FROM compra_devoluciones WHERE clave_acceso_nc = ?1
                                   AND clave_acceso_nc != '' LIMIT 1)",
                                n.clave)
                       .has_value();
    });
    if (registrada)
      return fail(TipoError::Conflicto, fmt::format("Esta NC ya fue importada anteriormente (clave SRI: {}…)", primeros_caracteres(n.clave, 20)));
  }
  return p;
}

}  // namespace

void agregar_xml_compras(CommandRegistry& reg) {
  reg.add(Declaracion{"preview_xml_compra", Modo::Sync, Area::Compras}.lista_acotada("the caller's invoice file").con_permiso("gestionar_compras"), preview_xml_compra);
  reg.add(Declaracion{"importar_xml_compra", Modo::Sync, Area::Compras}.responde_resultado("what an imported invoice became: its purchase and how many lines, expenses and products it made").con_permiso("gestionar_compras"), importar_xml_compra);
  reg.add(Declaracion{"preview_xml_nc_compra", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras"), preview_xml_nc_compra);
}

}  // namespace pos

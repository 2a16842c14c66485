/*
 * Renders an order's pre-bill and its kitchen tickets, each either as ESC/POS bytes or as a PDF,
 * and delivers the result. The two imprimir functions copy the order and the settings out under
 * the database lock, release it, and then choose the format by the printer's name: a virtual or
 * empty name gets a PDF that is saved and opened, another name gets raw bytes. The generators work
 * only on the data handed to them, so they need no lock. Kitchen tickets are also filtered by
 * station, and a station with no lines yields nothing instead of an error.
 */
#include "restaurante/impresion_restaurante.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "printing/guardar_pdf.hpp"
#include "pdf/documento.hpp"
#include "pdf/fuentes.hpp"
#include "printing/codigo_pagina.hpp"
#include "printing/escpos.hpp"
#include "printing/formato.hpp"
#include "printing/impresora.hpp"
#include "printing/lectura_ticket.hpp"
#include "printing/logo_escpos.hpp"
#include "printing/ticket.hpp"
#include "util/fecha_local.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos::restaurante {

namespace {

using impresion::EscPos;
namespace esc = impresion::escpos;

// Characters in a ticket row. The pre-bill columns must fit in it: 22 + 5 + 8 + 9 plus three
// spaces make 47.
constexpr std::size_t kAncho = 48;

// Tells a missing key (nullopt) from a key stored empty (an empty string). Use ajuste_lleno where
// both should mean that the setting is absent.
std::optional<std::string> ajuste_de_impresion(const Ajustes& a, const std::string& clave) {
  auto it = a.find(clave);
  if (it == a.end()) return std::nullopt;
  return it->second;
}

// A setting that must hold something: trimmed, empty counts as absent.
std::optional<std::string> ajuste_lleno(const Ajustes& a, const std::string& clave) {
  auto v = ajuste_de_impresion(a, clave);
  if (!v) return std::nullopt;
  std::string t = recortar_blancos(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// The default stands in only for a missing key; a name stored empty is used as it is.
std::string nombre_negocio(const Ajustes& a) { return ajuste_de_impresion(a, "nombre_negocio").value_or("MI NEGOCIO"); }

// A file-name piece of a table's name.
std::string para_archivo(std::string s) {
  // Works byte by byte, which leaves accented UTF-8 letters whole because the replaced characters
  // are all ASCII. "Patio 1/A" becomes "Patio_1_A".
  for (char& ch : s)
    if (ch == '/' || ch == '\\' || ch == ':' || ch == ' ') ch = '_';
  return s;
}

std::string mesa_con_zona(const std::string& mesa, const std::optional<std::string>& zona) {
  return zona ? mesa + " (" + *zona + ")" : mesa;
}

// Lines of the same product and note print once with their quantities
// added, in the byte order of their keys.
struct GrupoDeComanda {
  std::string nombre;
  std::optional<std::string> nota;
  std::string destino;
  double cantidad = 0;
  double precio = 0;
  double importe = 0;
};

// Merges lines through a map from key to group, so the output follows the keys and not the order
// in which the items were added. With `por_destino` the destination joins the key; with
// `texto_impreso` names are first reduced to what the ticket prints.
std::vector<GrupoDeComanda> agrupar(const std::vector<PedidoItem>& lineas, bool por_destino, bool texto_impreso) {
  std::map<std::string, GrupoDeComanda> grupos;
  for (const auto& l : lineas) {
    std::string nombre = l.producto_nombre.value_or("?");
    // This comes before the key is built, so names that become equal on the ticket also share one
    // group.
    if (texto_impreso) nombre = impresion::sin_pictogramas(nombre);
    // A line without a note and a line with an empty note get the same key, and so they merge.
    std::string clave = nombre + "|" + l.info_adicional.value_or("");
    if (por_destino) clave += "|" + l.destino_preparacion;
    auto [it, nuevo] = grupos.try_emplace(clave);
    GrupoDeComanda& g = it->second;
    // Name, note, destination and unit price come from the first line of the group; later lines
    // only add to the sums.
    if (nuevo) {
      g.nombre = nombre;
      g.nota = l.info_adicional;
      g.destino = l.destino_preparacion;
      g.precio = l.precio_unit;
    }
    g.cantidad += l.cantidad;
    // The amount is added line by line at each line's own price and is not the group's quantity
    // times its price. Lines of 2 x 5.00 and 1 x 5.00 give quantity 3 and amount 15.00.
    g.importe += l.cantidad * l.precio_unit;
  }
  std::vector<GrupoDeComanda> out;
  for (auto& [_, g] : grupos) out.push_back(std::move(g));
  return out;
}

// Cocina and Barra want an exact destination, while Comanda takes every destination except
// DIRECTO. A DIRECTO line therefore matches no station and is left off all kitchen tickets.
bool de_la_estacion(const PedidoItem& l, EstacionComanda e) {
  switch (e) {
    case EstacionComanda::Cocina:
      return l.destino_preparacion == "COCINA";
    case EstacionComanda::Barra:
      return l.destino_preparacion == "BARRA";
    case EstacionComanda::Comanda:
      return l.destino_preparacion != "DIRECTO";
  }
  return false;
}

const char* titulo_de(EstacionComanda e) {
  switch (e) {
    case EstacionComanda::Cocina:
      return "COCINA";
    case EstacionComanda::Barra:
      return "BARRA";
    case EstacionComanda::Comanda:
      return "COMANDA";
  }
  return "";
}

const char* etiqueta_de(EstacionComanda e) {
  switch (e) {
    case EstacionComanda::Cocina:
      return "🍳 Cocina";
    case EstacionComanda::Barra:
      return "🍷 Barra";
    case EstacionComanda::Comanda:
      return "🍽 Comanda";
  }
  return "";
}

const char* archivo_de(EstacionComanda e) {
  switch (e) {
    case EstacionComanda::Cocina:
      return "Cocina";
    case EstacionComanda::Barra:
      return "Barra";
    case EstacionComanda::Comanda:
      return "Comanda";
  }
  return "";
}

Result<std::shared_ptr<const pdf::Familia>> fuentes() {
  auto f = pdf::Familia::cargar(pdf::resolver_directorio_fuentes());
  if (!f) return fail(f.error().con_prefijo("Error cargando fuentes: "));
  return *f;
}

}  // namespace

bool es_impresora_virtual(std::string_view nombre) {
  // With no printer configured the name is empty, and counting it as virtual is what makes the
  // callers fall back to a PDF.
  if (nombre.empty()) return true;
  const std::string n = a_minusculas(nombre);
  // The words are searched anywhere in the lowercased name, so "Microsoft Print to PDF" matches on
  // "pdf". A physical printer whose name contains one of them is also sent a PDF.
  for (const char* v : {"pdf", "onenote", "xps", "fax", "microsoft print"})
    if (n.find(v) != std::string::npos) return true;
  return false;
}

// ---------------------------------------------------------------- pre-bill

std::vector<uint8_t> generar_pre_cuenta_texto(const PedidoDetalle& d, const Ajustes& a) {
  using namespace impresion;
  EscPos t;
  // The logo is optional twice over: without the setting, or when it yields no raster, the ticket
  // goes on without it.
  if (auto logo = ajuste_lleno(a, "logo_negocio"))
    if (auto raster = logo_a_raster_escpos(*logo, 300)) t.cmd(esc::kCentro).crudo(*raster).linea();
  // Printer modes stay on until they are changed, so size and bold are reset here, while the
  // centring is left on for the address and phone lines below.
  t.cmd(esc::kCentro).cmd(esc::kNegritaSi).cmd(esc::kGrande).linea(nombre_negocio(a)).cmd(esc::kNormal).cmd(esc::kNegritaNo);
  if (auto v = ajuste_lleno(a, "direccion")) t.linea(*v);
  if (auto v = ajuste_lleno(a, "telefono")) t.linea("Tel: " + *v);
  t.cmd(esc::kIzquierda).texto(linea_doble_ticket(kAncho));
  t.cmd(esc::kCentro).cmd(esc::kNegritaSi).cmd(esc::kAlto).linea("PRE-CUENTA");
  t.cmd(esc::kNormal).cmd(esc::kNegritaNo).cmd(esc::kIzquierda);
  t.texto(linea_simple_ticket(kAncho));
  t.linea("Mesa: " + mesa_con_zona(d.mesa_nombre, d.zona_nombre));
  if (d.pedido.mesero_nombre) t.linea("Mesero: " + *d.pedido.mesero_nombre);
  t.linea("Comensales: " + std::to_string(d.pedido.comensales));
  if (d.pedido.fecha_apertura) t.linea("Apertura: " + *d.pedido.fecha_apertura);
  t.linea("Pedido: #" + std::to_string(d.pedido.id.value_or(0)));
  t.texto(linea_simple_ticket(kAncho));
  // These widths (22, 5, 8, 9) must match the ones used for the rows below, or the headings drift
  // away from their columns.
  t.cmd(esc::kNegritaSi)
      .linea(alinear_izquierda("PRODUCTO", 22) + " " + alinear_derecha("CANT", 5) + " " + alinear_derecha("P.UNIT", 8) +
             " " + alinear_derecha("SUBTOT", 9))
      .cmd(esc::kNegritaNo);
  t.texto(linea_simple_ticket(kAncho));
  for (const auto& g : agrupar(d.items, false, true)) {
    // The name is cut to 22 characters before it is padded, so a long name cannot push the numbers
    // out of their columns.
    t.linea(alinear_izquierda(cortar_caracteres(g.nombre, 22), 22) + " " +
            alinear_derecha(cantidad_adaptativa(g.cantidad), 5) + " " + alinear_derecha(dos_decimales(g.precio), 8) +
            " " + alinear_derecha(dos_decimales(g.importe), 9));
    if (g.nota && !g.nota->empty()) t.linea("  " + *g.nota);
  }
  t.texto(linea_doble_ticket(kAncho));
  t.texto(linea_total_ticket("Subtotal:", d.subtotal, kAncho));
  // Only the VAT row depends on there being VAT; the subtotal row above prints even when it equals
  // the total.
  if (d.iva > 0) t.texto(linea_total_ticket("IVA:", d.iva, kAncho));
  t.cmd(esc::kNegritaSi).cmd(esc::kGrande).cmd(esc::kCentro).linea("TOTAL: " + dinero(d.total));
  t.cmd(esc::kNormal).cmd(esc::kNegritaNo).cmd(esc::kIzquierda);
  t.texto(linea_simple_ticket(kAncho));
  t.cmd(esc::kCentro).cmd(esc::kNegritaSi).linea("ESTE DOCUMENTO NO ES UN").linea("COMPROBANTE FISCAL");
  t.cmd(esc::kNegritaNo).linea("Solicite su factura al pagar").cmd(esc::kIzquierda);
  t.texto(linea_doble_ticket(kAncho));
  t.cmd(esc::kCentro).linea("Gracias por su visita!").cmd(esc::kIzquierda);
  // The paper is fed before the cut because the cutter sits past the print head; without the feed
  // the last rows would stay on the wrong side of the cut.
  t.cmd(esc::kAvanzar4).cmd(esc::kCorte);
  return t.tomar();
}

Result<std::vector<uint8_t>> generar_pre_cuenta_pdf(const PedidoDetalle& d, const Ajustes& a) {
  auto fam = fuentes();
  if (!fam) return fail(fam.error());
  pdf::Documento doc(pdf::kRollo80, pdf::Margenes::iguales(3), *fam, "Pre-cuenta " + d.mesa_nombre, 8);
  using pdf::Alinear;
  doc.parrafo(nombre_negocio(a), pdf::negrita(12, Alinear::Centro));
  if (auto v = ajuste_lleno(a, "direccion")) doc.parrafo(*v, pdf::regular(7, Alinear::Centro));
  if (auto v = ajuste_lleno(a, "telefono")) doc.parrafo("Tel: " + *v, pdf::regular(7, Alinear::Centro));
  doc.espacio(0.3);
  doc.parrafo("PRE-CUENTA", pdf::negrita(11, Alinear::Centro));
  doc.espacio(0.3);
  doc.parrafo("Mesa: " + mesa_con_zona(d.mesa_nombre, d.zona_nombre), pdf::negrita(8));
  if (d.pedido.mesero_nombre) doc.parrafo("Mesero: " + *d.pedido.mesero_nombre, pdf::regular(8));
  doc.parrafo("Comensales: " + std::to_string(d.pedido.comensales), pdf::regular(8));
  if (d.pedido.fecha_apertura) doc.parrafo("Apertura: " + *d.pedido.fecha_apertura, pdf::regular(8));
  doc.parrafo("Pedido: #" + std::to_string(d.pedido.id.value_or(0)), pdf::regular(8));
  doc.separador(pdf::regular(7), '-');
  doc.espacio(0.2);
  // Three columns, so each row passes three cells; the note row below fills the first and the last
  // with empty text to put the note under the product.
  pdf::Tabla tabla({1, 4, 2});
  if (auto r = tabla.fila({{"Cant", pdf::negrita(8)}, {"Producto", pdf::negrita(8)}, {"Total", pdf::negrita(8, Alinear::Derecha)}});
      !r)
    return fail(r.error().con_prefijo("Error tabla header: "));
  // The last argument is false because the PDF keeps names as stored, so names that merge on the
  // text ticket may stay apart here.
  for (const auto& g : agrupar(d.items, false, false)) {
    if (auto r = tabla.fila({{impresion::cantidad_adaptativa(g.cantidad), pdf::regular(8)},
                             {g.nombre, pdf::regular(8)},
                             {dos_decimales(g.importe), pdf::regular(8, Alinear::Derecha)}});
        !r)
      return fail(r.error().con_prefijo("Error tabla fila: "));
    if (g.nota && !g.nota->empty())
      if (auto r = tabla.fila({{"", pdf::regular(7)}, {"  → " + *g.nota, pdf::regular(7)}, {"", pdf::regular(7)}}); !r)
        return fail(r.error().con_prefijo("Error tabla info: "));
  }
  // The table is handed to the document once all its rows are in, which places it between the
  // heading and the totals.
  doc.tabla(tabla);
  doc.espacio(0.3);
  doc.separador(pdf::regular(7), '=');
  // Without VAT the subtotal would only repeat the total, so both rows are left out here, unlike
  // on the text ticket.
  if (d.iva > 0) {
    doc.parrafo("Subtotal: " + dos_decimales(d.subtotal), pdf::regular(8));
    doc.parrafo("IVA: " + dos_decimales(d.iva), pdf::regular(8));
  }
  doc.espacio(0.2);
  doc.parrafo("TOTAL: " + dinero(d.total), pdf::negrita(11, Alinear::Centro));
  doc.espacio(0.5);
  doc.parrafo("ESTE DOCUMENTO NO ES UN", pdf::negrita(7, Alinear::Centro));
  doc.parrafo("COMPROBANTE FISCAL", pdf::negrita(7, Alinear::Centro));
  doc.parrafo("Solicite su factura al pagar", pdf::regular(7, Alinear::Centro));
  doc.espacio(0.3);
  doc.parrafo("Gracias por su visita!", pdf::regular(7, Alinear::Centro));
  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_prefijo("Error generando PDF: "));
  return *bytes;
}

// ---------------------------------------------------------------- kitchen ticket

std::optional<std::vector<uint8_t>> generar_comanda_texto(const DatosComanda& datos, const std::vector<PedidoItem>& lineas,
                                                          EstacionComanda estacion, const Ajustes& a) {
  using namespace impresion;
  std::vector<PedidoItem> suyas;
  for (const auto& l : lineas)
    if (de_la_estacion(l, estacion)) suyas.push_back(l);
  // An empty optional means that the station has nothing to prepare. The caller treats it as
  // nothing to do, not as a failure.
  if (suyas.empty()) return std::nullopt;
  EscPos t;
  t.cmd(esc::kCentro).cmd(esc::kNegritaSi).cmd(esc::kGrande).linea(titulo_de(estacion));
  t.cmd(esc::kNormal).cmd(esc::kNegritaNo).cmd(esc::kIzquierda);
  t.texto(linea_doble_ticket(kAncho));
  t.cmd(esc::kCentro).cmd(esc::kNegritaSi).cmd(esc::kAlto).linea("MESA: " + mesa_con_zona(datos.mesa_nombre, datos.zona_nombre));
  t.cmd(esc::kNormal).cmd(esc::kNegritaNo).cmd(esc::kIzquierda);
  if (datos.mesero_nombre) t.linea("Mesero: " + *datos.mesero_nombre);
  t.linea("Hora: " + datos.hora + " - Pedido #" + std::to_string(datos.pedido_id));
  if (auto n = ajuste_de_impresion(a, "nombre_negocio")) t.linea("(" + *n + ")");
  t.texto(linea_simple_ticket(kAncho));
  // Grouping by destination keeps a bar line apart from a kitchen line with the same name and
  // note, so the [BARRA] mark below is right for the whole group.
  const auto grupos = agrupar(suyas, true, true);
  for (const auto& g : grupos) {
    t.cmd(esc::kNegritaSi).cmd(esc::kAlto).texto(cantidad_adaptativa(g.cantidad) + "x  ").cmd(esc::kNormal);
    t.texto(g.nombre);
    // Only the combined ticket needs the mark; on a station's own ticket the title already says
    // where the lines go.
    if (estacion == EstacionComanda::Comanda && g.destino == "BARRA") t.texto(" [BARRA]");
    t.linea().cmd(esc::kNegritaNo);
    if (g.nota && !g.nota->empty()) t.cmd(esc::kNegritaSi).linea("    -> " + *g.nota).cmd(esc::kNegritaNo);
    t.linea();
  }
  t.texto(linea_doble_ticket(kAncho));
  // Counts printed groups, not units or order lines: two lines of the same dish, note and
  // destination plus one other line give 2.
  t.cmd(esc::kCentro).linea(std::to_string(grupos.size()) + " ítem(s) - " + datos.hora).cmd(esc::kIzquierda);
  // ESC d n, the ESC/POS command that prints and feeds n lines, here with n = 5.
  static constexpr uint8_t kAvanzar5[] = {0x1B, 0x64, 0x05};
  t.cmd(kAvanzar5).cmd(esc::kCorte);
  return t.tomar();
}

// The two layers answer different questions: an empty optional means the station has no lines, and
// a failed Result inside it means the PDF could not be made. Check the outer one first, since the
// inner one exists only when there are lines.
std::optional<Result<std::vector<uint8_t>>> generar_comanda_pdf(const DatosComanda& datos,
                                                                const std::vector<PedidoItem>& lineas,
                                                                EstacionComanda estacion, const Ajustes& a) {
  std::vector<PedidoItem> suyas;
  for (const auto& l : lineas)
    if (de_la_estacion(l, estacion)) suyas.push_back(l);
  if (suyas.empty()) return std::nullopt;
  // Fonts are loaded only after the station is known to have lines, so a font failure cannot turn
  // an empty station into an error.
  auto fam = fuentes();
  if (!fam) return Result<std::vector<uint8_t>>(fail(fam.error()));
  using pdf::Alinear;
  pdf::Documento doc(pdf::kRollo80, pdf::Margenes::iguales(3), *fam,
                     "Comanda Mesa " + datos.mesa_nombre + " (Ped #" + std::to_string(datos.pedido_id) + ")", 8);
  doc.parrafo(titulo_de(estacion), pdf::negrita(14, Alinear::Centro));
  doc.parrafo("================", pdf::regular(8, Alinear::Centro));
  doc.parrafo("MESA: " + mesa_con_zona(datos.mesa_nombre, datos.zona_nombre), pdf::negrita(18, Alinear::Centro));
  doc.parrafo("================", pdf::regular(8, Alinear::Centro));
  if (datos.mesero_nombre && !datos.mesero_nombre->empty())
    doc.parrafo("Mesero: " + *datos.mesero_nombre, pdf::regular(8));
  doc.parrafo("Hora: " + datos.hora + " · Pedido #" + std::to_string(datos.pedido_id), pdf::regular(8));
  if (auto n = ajuste_de_impresion(a, "nombre_negocio"); n && !n->empty()) doc.parrafo("(" + *n + ")", pdf::regular(7));
  doc.parrafo("----------------", pdf::regular(8, Alinear::Centro));
  // Lines are not grouped here: each prints on its own, in the order received, with its own
  // quantity.
  for (const auto& l : suyas) {
    if (estacion == EstacionComanda::Comanda && l.destino_preparacion == "BARRA") doc.parrafo("[BARRA]", pdf::negrita(8));
    doc.parrafo(impresion::cantidad_adaptativa(l.cantidad) + "x  " + l.producto_nombre.value_or("(sin nombre)"),
                pdf::negrita(11));
    if (l.info_adicional && !l.info_adicional->empty()) doc.parrafo("  -> " + *l.info_adicional, pdf::negrita(9));
    doc.espacio(0.3);
  }
  doc.parrafo("================", pdf::regular(8, Alinear::Centro));
  // This counts order lines, so two lines of the same dish count as 2 here and as 1 on the text
  // ticket, which counts groups.
  doc.parrafo("Total ítems: " + std::to_string(suyas.size()), pdf::negrita(8, Alinear::Centro));
  auto bytes = doc.terminar();
  if (!bytes) return Result<std::vector<uint8_t>>(fail(bytes.error().con_prefijo("Error generando PDF comanda: ")));
  return Result<std::vector<uint8_t>>(std::move(*bytes));
}

// ---------------------------------------------------------------- commands' work

Result<std::string> imprimir_pre_cuenta(Context& ctx, int64_t pedido_id) {
  PedidoDetalle d;
  Ajustes ajustes;
  {
    // The lock lives only in this block. Everything needed later is moved into `d` and `ajustes`,
    // so rendering and the printer, which may be slow, do not hold up the database.
    auto db = ctx.db->lock();
    auto r = cargar_pedido_detalle(*db, pedido_id);
    if (!r) return fail(r.error());
    d = std::move(*r);
    if (d.items.empty()) return fail(TipoError::Invalido, "El pedido no tiene ítems: no hay nada que imprimir");
    auto cfg = impresion::leer_configuracion_impresion(*db);
    if (!cfg) return fail(cfg.error());
    ajustes = std::move(*cfg);
  }
  const std::string impresora = ajuste_de_impresion(ajustes, "impresora").value_or("");
  if (es_impresora_virtual(impresora)) {
    auto bytes = generar_pre_cuenta_pdf(d, ajustes);
    if (!bytes) return fail(bytes.error());
    // The table name passes through para_archivo because it may hold separators: table "Patio 4"
    // and order 12 give the name "PreCuenta-MesaPatio_4-Ped12".
    auto ruta = guardar_y_abrir_pdf(
        ctx, "PreCuenta-Mesa" + para_archivo(d.mesa_nombre) + "-Ped" + std::to_string(d.pedido.id.value_or(0)), *bytes,
        "Error guardando pre-cuenta PDF: ", AbrirPdf::Obligatorio);
    if (!ruta) return fail(ruta.error());
    // The message shows the file's name alone, without its folder.
    return "PDF generado y abierto: " + std::filesystem::path(*ruta).filename().string();
  }
  if (auto r = impresion::enviar_raw_impresora(ctx, impresora, generar_pre_cuenta_texto(d, ajustes)); !r)
    return fail(r.error());
  return std::string("Pre-cuenta impresa");
}

Result<std::string> imprimir_comanda_cocina(Context& ctx, int64_t pedido_id,
                                            const std::optional<std::vector<int64_t>>& items_ids) {
  PedidoDetalle d;
  Ajustes ajustes;
  std::vector<PedidoItem> lineas;
  {
    auto db = ctx.db->lock();
    auto r = cargar_pedido_detalle(*db, pedido_id);
    if (!r) return fail(r.error());
    d = std::move(*r);
    // No list means the whole order, but a list that is present and empty is refused; otherwise a
    // caller that selected nothing could be taken for one asking for everything.
    if (items_ids && items_ids->empty()) return fail(TipoError::Invalido, "No se indicaron ítems para imprimir");
    for (const auto& l : d.items)
      if (!items_ids || std::find(items_ids->begin(), items_ids->end(), l.id.value_or(0)) != items_ids->end())
        lineas.push_back(l);
    if (lineas.empty()) return fail(TipoError::Invalido, "No hay ítems para imprimir la comanda");
    auto cfg = impresion::leer_configuracion_impresion(*db);
    if (!cfg) return fail(cfg.error());
    ajustes = std::move(*cfg);
  }
  // Takes eight characters from index 11, the time part of "YYYY-MM-DD HH:MM:SS"; substr throws if
  // the text is shorter than 11. It is read once, so the kitchen and bar tickets of one request
  // show the same time.
  DatosComanda datos{pedido_id, d.mesa_nombre, d.zona_nombre, d.pedido.mesero_nombre, ahora_local().substr(11, 8)};
  // The kitchen falls back to the general printer and then to an empty name, which leads to a PDF.
  // The bar falls back to whatever the kitchen ended up with, so setting only `impresora` to
  // "Caja" sends both there.
  const std::string cocina = ajuste_lleno(ajustes, "impresora_cocina").value_or(ajuste_lleno(ajustes, "impresora").value_or(""));
  const std::string barra = ajuste_lleno(ajustes, "impresora_barra").value_or(cocina);
  // Only the exact text "1" turns on separate tickets; a missing setting or another value gives
  // the single combined one.
  const bool separado = ajuste_de_impresion(ajustes, "comanda_modo_separado") == std::optional<std::string>("1");

  std::vector<std::string> mensajes;
  // Prints one station's ticket and adds a message only when something was produced. Success
  // without a message means the station had no lines, and the check on `mensajes` at the end
  // depends on that.
  auto estacion = [&](const std::string& impresora, EstacionComanda e) -> Result<void> {
    const std::string etiqueta = etiqueta_de(e);
    if (es_impresora_virtual(impresora)) {
      auto bytes = generar_comanda_pdf(datos, lineas, e, ajustes);
      if (!bytes) return {};
      // `bytes` is the optional and `*bytes` the Result inside it, so this tests whether the PDF
      // was made, after the line above has ruled out an empty station.
      if (!*bytes) return fail(bytes->error());
      auto ruta = guardar_y_abrir_pdf(ctx,
                                      std::string("Comanda-") + archivo_de(e) + "-Mesa" + para_archivo(d.mesa_nombre) +
                                          "-Ped" + std::to_string(pedido_id),
                                      **bytes, "Error guardando comanda PDF: ", AbrirPdf::Obligatorio);
      if (!ruta) return fail(ruta.error());
      mensajes.push_back("📄 " + etiqueta + " PDF abierto");
      return {};
    }
    auto bytes = generar_comanda_texto(datos, lineas, e, ajustes);
    if (!bytes) return {};
    if (auto r = impresion::enviar_raw_impresora(ctx, impresora, *bytes); !r) return fail(r.error());
    mensajes.push_back(etiqueta + " impresa");
    return {};
  };
  // In separate mode the kitchen goes first and its failure stops the bar ticket. If the bar fails
  // instead, the kitchen ticket is already out although the whole call returns an error. The
  // combined ticket goes to the kitchen printer, and `barra` is not used.
  if (separado) {
    if (auto r = estacion(cocina, EstacionComanda::Cocina); !r) return fail(r.error());
    if (auto r = estacion(barra, EstacionComanda::Barra); !r) return fail(r.error());
  } else if (auto r = estacion(cocina, EstacionComanda::Comanda); !r) {
    return fail(r.error());
  }
  // Reached without an error but with no ticket produced: no station that was tried had lines. It
  // is reported as a success because there was nothing to send.
  if (mensajes.empty()) return std::string("Sin ítems para cocina (todos son de despacho directo)");
  std::string out;
  // The separator goes before each message except the first, as in "🍳 Cocina impresa + 🍷 Barra
  // impresa".
  for (size_t i = 0; i < mensajes.size(); ++i) out += (i ? " + " : "") + mensajes[i];
  return out;
}

}  // namespace pos::restaurante

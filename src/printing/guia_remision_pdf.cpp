/*
 * Draws the delivery guide from top to bottom on an A4 document and answers its bytes. Each
 * section fills stacks and tables of its own and hands them to one Maqueta built over the shared
 * pdf::Documento, so the order of the blocks in the code is the order on the page. Whether the tax
 * authority authorised the guide is settled once at the start and decides the title, the number,
 * the date format and the authorisation block. Fonts that do not load and a document that does not
 * finish are the two cases answered with an error.
 */
#include "printing/guia_remision_pdf.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <span>
#include <variant>

#include "app/ajustes.hpp"
#include "util/fecha_local.hpp"
#include "pdf/code128.hpp"
#include "pdf/documento.hpp"
#include "printing/formato.hpp"
#include "printing/maqueta.hpp"
#include "util/imagen.hpp"

namespace pos::impresion {

namespace {

using pdf::Alinear;
using pdf::Texto;
using pdf::mm;
using namespace maqueta;

// --- Building blocks of the guide ----------------------------------------------

constexpr Relleno kCelda{2, 2, 2, 4};
// Right-aligned cells carry the wider padding of 4 in the second place, left-aligned ones in the
// last. The heading and the data cells of a column of the lines table share one constant, so their
// texts line up.
constexpr Relleno kCeldaDerecha{2, 4, 2, 2};
constexpr Relleno kCeldaCentro{2, 2, 2, 2};

// Only an absent text becomes a dash; one that is present but empty prints as nothing.
std::string o_guion(const std::optional<std::string>& s) { return s ? *s : "-"; }

// Two stored states get a wording of their own; any other is printed exactly as stored, so a new
// state needs no change here to appear.
std::string etiqueta_estado(const std::string& estado) {
  if (estado == "PENDIENTE") return "PENDIENTE DE ENTREGA";
  if (estado == "COMPLETADA") return "ENTREGADA";
  return estado;
}

}  // namespace

Result<std::vector<uint8_t>> renderizar_guia_remision_pdf(const Venta& g,
                                                         const std::vector<std::pair<VentaDetalle, std::string>>& lineas,
                                                         const Configuracion& cfg, const ClienteGuiaPdf& cliente,
                                                         const std::optional<std::string>& fecha_autorizacion,
                                                         const std::filesystem::path& fuentes) {
  // Declared before the document and the Maqueta that use it, so it is destroyed after both.
  auto familia = pdf::Familia::cargar(fuentes);
  if (!familia) return fail(familia.error().con_prefijo("Error cargando fuentes: "));
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *familia, "Guía de Remisión");
  Maqueta m(doc, **familia);
  // Any other state prints the plain delivery note: the title NOTA DE ENTREGA, the internal number
  // and no authorisation block.
  const bool autorizada = g.estado_sri == "AUTORIZADA";
  // Authorised, it is the electronic guide: its number and dates as the RIDE's.
  const std::string numero = autorizada && g.numero_factura && !g.numero_factura->empty() ? *g.numero_factura : g.numero;
  // Only an authorised guide has its date reformatted. Otherwise the stored text is printed as it
  // is, and either kind shows a dash when there is no date.
  const std::string fecha = autorizada && g.fecha ? fecha_para_documento(*g.fecha, true) : o_guion(g.fecha);

  // A. Header.
  {
    Pila izq;
    // Without a logo the stack simply starts with the business name.
    if (auto f = logo(cfg, 30, Relleno{2, 3, 2, 3})) izq.push_back(*f);
    // Looked up directly because a missing key needs the default name. The optional lines below go
    // through valor() and are left out when it answers an empty text.
    auto nombre = cfg.find("nombre_negocio");
    izq.push_back(texto(nombre == cfg.end() ? ajustes::kNombreNegocioImpreso : nombre->second, estilo(11, true), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "ruc"); !s.empty()) izq.push_back(texto("RUC: " + s, estilo(9, true), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "direccion"); !s.empty()) izq.push_back(texto("Dir: " + s, estilo(8), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "telefono"); !s.empty()) izq.push_back(texto("Tel: " + s, estilo(8), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "email_negocio"); !s.empty()) izq.push_back(texto(s, estilo(8), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "pagina_web"); !s.empty()) izq.push_back(texto(s, estilo(8), {2, 2, 2, 4}));
    izq.push_back(Espacio{0.5});
    const Relleno r{1, 3, 1, 3};
    Pila der{Espacio{2},
             texto(autorizada ? "GUÍA DE REMISIÓN" : "NOTA DE ENTREGA", estilo(16, true, Alinear::Centro), r),
             Espacio{1},
             texto("Nro: " + numero, estilo(11, false, Alinear::Centro), r),
             Espacio{0.5},
             texto("Fecha: " + fecha, estilo(9, false, Alinear::Centro), r),
             Espacio{1},
             texto(etiqueta_estado(g.estado), estilo(9, true, Alinear::Centro), {1, 3, 2, 3})};
    auto c = cuadro({1, 1}, true);
    // Both stacks are moved into the single row, so nothing can be added to them after this.
    c->filas.push_back({std::move(izq), std::move(der)});
    m.cuadro(*c);
    doc.espacio(0.8);
  }

  // B. Authorisation.
  if (autorizada && g.clave_acceso && g.clave_acceso->size() == 49) {
    const std::string& clave = *g.clave_acceso;
    // The access key starts with the date (8 digits), the document type (2) and the RUC (13).
    // Those 23 digits fill indexes 0 to 22, so index 23 is the environment, where 2 means
    // production. The length test above keeps the index in range.
    const bool produccion = clave[23] == '2';
    // Without a number of its own, the authorisation is shown as the access key.
    std::string autorizacion = g.autorizacion_sri && !g.autorizacion_sri->empty() ? *g.autorizacion_sri : clave;
    m.pila({texto("DOCUMENTO AUTORIZADO POR EL SRI", estilo(8, true, Alinear::Centro)),
            texto("No. Autorización: " + autorizacion, estilo(8, false, Alinear::Centro)),
            texto("Fecha de autorización: " +
                      (fecha_autorizacion && !fecha_autorizacion->empty() ? fecha_para_documento(*fecha_autorizacion, true)
                                                                          : std::string("-")),
                  estilo(8, false, Alinear::Centro)),
            texto(std::string("Ambiente: ") + (produccion ? "PRODUCCIÓN" : "PRUEBAS") + "    Emisión: NORMAL",
                  estilo(8, false, Alinear::Centro)),
            Espacio{0.4}});
    auto code = pdf::codificar_code128(clave);
    if (code) {
      // One module 1.8 pixels of 1/300 inch wide, the bars 80 pixels scaled by 2.
      const double modulo = mm(1.8 * 25.4 / 300);
      // A module is 1.8 * 25.4 / 300 = 0.1524 mm and the height 160 * 25.4 / 300 = about 13.5 mm.
      // The width counts ten modules more than the code has, twice the 5 passed before it; change
      // the two together.
      doc.codigo_barras(code->modulos, 5, (code->modulos.size() + 10) * modulo, mm(160 * 25.4 / 300), Alinear::Centro);
    } else {
      // A key that cannot be encoded costs only the bars: the guide goes on, and the key is still
      // printed as text below.
      std::fprintf(stderr, "Warning: barcode Code128 guia: %s\n", code.error().c_str());
    }
    m.pila({texto("Clave de Acceso: " + clave, estilo(7, false, Alinear::Centro, true)), Espacio{0.8}});
  }

  // C. Transport and D. customer.
  auto fila4 = [](std::string a, std::string b, std::string c, std::string d) {
    // Label, value, label, value: four cells for the four columns of the tables that use it.
    return std::vector<Pila>{{texto(std::move(a), estilo(8, true), kCelda)},
                             {texto(std::move(b), estilo(9), kCelda)},
                             {texto(std::move(c), estilo(8, true), kCelda)},
                             {texto(std::move(d), estilo(9), kCelda)}};
  };
  {
    auto t = cuadro({1, 2, 1, 2}, true);
    t->filas.push_back(fila4("Placa:", o_guion(g.guia_placa), "Chofer:", o_guion(g.guia_chofer)));
    auto f = fila4("Dir. Destino:", o_guion(g.guia_direccion_destino), "", "");
    // The address row has no second label, but it keeps its four cells; the empty label is swapped
    // for an empty cell in the plain style.
    f[2] = {texto("", estilo(9), kCelda)};
    t->filas.push_back(std::move(f));
    m.cuadro(*t);
    doc.espacio(0.5);
    auto k = cuadro({1, 2, 1, 2}, true);
    // Name and identification fall back separately: a named customer without an identification
    // prints the name beside thirteen nines, the number used for a final consumer.
    k->filas.push_back(fila4("Cliente:", cliente.nombre.value_or("Consumidor Final"), "Identificación:",
                             cliente.identificacion.value_or("9999999999999")));
    k->filas.push_back(fila4("Dirección:", o_guion(cliente.direccion), "Teléfono:", o_guion(cliente.telefono)));
    m.cuadro(*k);
    doc.espacio(0.8);
  }

  // E. Lines.
  {
    auto t = cuadro({1, 2, 5, 2, 2, 2}, true);
    t->filas.push_back({{texto("#", estilo(8, true, Alinear::Centro), kCeldaCentro)},
                        {texto("Código", estilo(8, true), kCelda)},
                        {texto("Descripción", estilo(8, true), kCelda)},
                        {texto("Cantidad", estilo(8, true, Alinear::Centro), kCeldaCentro)},
                        {texto("P.Unit", estilo(8, true, Alinear::Derecha), kCeldaDerecha)},
                        {texto("Subtotal", estilo(8, true, Alinear::Derecha), kCeldaDerecha)}});
    int n = 0;
    for (const auto& [d, codigo] : lineas) {
      // The product's name comes first, then the additional information, then a fixed word, so a
      // line without a product still has a description.
      std::string descripcion = d.nombre_producto ? *d.nombre_producto : d.info_adicional ? *d.info_adicional : "Servicio";
      t->filas.push_back({{texto(std::to_string(++n), estilo(8, false, Alinear::Centro), kCeldaCentro)},
                          {texto(codigo, estilo(8), kCelda)},
                          {texto(descripcion, estilo(8), kCelda)},
                          {texto(cantidad_adaptativa(d.cantidad), estilo(8, false, Alinear::Centro), kCeldaCentro)},
                          {texto(monto(d.precio_unitario), estilo(8, false, Alinear::Derecha), kCeldaDerecha)},
                          {texto(monto(d.subtotal), estilo(8, false, Alinear::Derecha), kCeldaDerecha)}});
      // The additional information gets a row of its own under the line, in the description
      // column. The other five cells are empty so that the row matches the six columns, and the
      // row takes no line number.
      if (d.info_adicional && !d.info_adicional->empty()) {
        auto vacia = [] { return Pila{texto("", estilo(8), kCelda)}; };
        t->filas.push_back(
            {vacia(), vacia(), {texto("  >> " + *d.info_adicional, estilo(7, false, Alinear::Izquierda, true), {0, 1, 1, 5})},
             vacia(), vacia(), vacia()});
      }
    }
    m.cuadro(*t);
    doc.espacio(0.5);
  }

  // F. Totals.
  {
    Pila derecha;
    // Each amount is a small table of its own added to the right-hand stack, so every call must
    // come before that stack is moved into the outer table.
    auto importe = [&](std::string etiqueta, std::string v, bool grande) {
      auto t = cuadro({1, 1}, true);
      t->filas.push_back({{texto(std::move(etiqueta), estilo(grande ? 10 : 9, true), kCelda)},
                          {texto(std::move(v), estilo(grande ? 10 : 9, grande, Alinear::Derecha), kCeldaDerecha)}});
      derecha.push_back(t);
    };
    // The untaxed and taxed bases are printed as one figure: 10.00 without IVA and 20.00 with it
    // give a subtotal of 30.00.
    importe("Subtotal:", monto(g.subtotal_sin_iva + g.subtotal_con_iva), false);
    // The stored discount is positive and the minus sign is added here; a discount of zero prints
    // no row.
    if (g.descuento > 0) importe("Descuento:", "-" + monto(g.descuento), false);
    importe("IVA:", monto(g.iva), false);
    importe("TOTAL:", monto(g.total), true);
    auto t = cuadro({4, 2}, false);
    t->filas.push_back({{texto("", estilo(9))}, std::move(derecha)});
    m.cuadro(*t);
  }

  // G. Observation.
  if (g.observacion && !g.observacion->empty()) {
    doc.espacio(0.5);
    auto t = cuadro({1}, true);
    t->filas.push_back({{texto("Observación: " + *g.observacion, estilo(9), kCelda)}});
    m.cuadro(*t);
  }

  // H. and I. Receipt box.
  doc.espacio(3);
  {
    auto firma = cuadro({1}, true);
    firma->filas.push_back({{texto("RECIBÍ CONFORME", estilo(8, true, Alinear::Centro), {4, 4, 2, 4}), Espacio{5},
                             texto(std::string(32, '_'), estilo(9, false, Alinear::Centro), {0, 4, 0, 4}),
                             texto("Firma", estilo(8, false, Alinear::Centro), {0, 4, 3, 4}),
                             texto("Nombre: " + std::string(35, '_'), estilo(8), {2, 8, 1, 8}),
                             texto("Cédula:   " + std::string(35, '_'), estilo(8), {1, 8, 4, 8})}});
    auto t = cuadro({1, 1}, false);
    // The empty left cell pushes the receipt box into the right-hand column.
    t->filas.push_back({Pila{}, Pila{firma}});
    m.cuadro(*t);
  }

  // J. Closing lines.
  {
    auto gris = [](std::string s) {
      Parrafo p = texto(std::move(s), estilo(7, false, Alinear::Centro));
      p.gris = 128.0 / 255.0;
      return p;
    };
    m.pila({Espacio{1.5},
            gris("Nota: Este documento NO tiene valor tributario. Es una guía de remisión interna para control de "
                 "mercadería."),
            Espacio{0.5}, gris("Generado por Zarquentovila POS")});
  }

  // The document is closed once everything is drawn; after the fonts, this is the one step whose
  // failure reaches the caller.
  auto bytes = doc.terminar();
  if (!bytes) return fail(bytes.error().con_texto(pdf::texto_error_pdf(bytes.error().texto())));
  return std::move(*bytes);
}

}  // namespace pos::impresion

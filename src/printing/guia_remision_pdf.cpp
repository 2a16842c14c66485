#include "printing/guia_remision_pdf.hpp"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <span>
#include <variant>

#include "pdf/code128.hpp"
#include "pdf/documento.hpp"
#include "printing/formato.hpp"
#include "util/imagen.hpp"

namespace pos::impresion {

namespace {

using pdf::Alinear;
using pdf::Texto;
using pdf::mm;

// --- A small box layout: stacks of paragraphs, gaps, images and tables whose
// cells are stacks again, drawn row by row as blocks of the document, so a
// row never breaks across pages and its frame stays whole.

struct Relleno {
  double arriba = 0, derecha = 0, abajo = 0, izquierda = 0;  // mm
};

struct Parrafo {
  std::string texto;
  Texto estilo;
  Relleno relleno;
  double gris = 0;  // 0 black .. 1 white
};
struct Espacio {
  double lineas = 0;
};
struct Figura {
  std::shared_ptr<pdf::Imagen> imagen;
  double ancho_pt = 0, alto_pt = 0;
  Relleno relleno;
};
struct Cuadro;
using Elemento = std::variant<Parrafo, Espacio, Figura, std::shared_ptr<Cuadro>>;
using Pila = std::vector<Elemento>;

// A table of stacks; `marco` draws every cell border.
struct Cuadro {
  std::vector<double> pesos;
  bool marco = false;
  std::vector<std::vector<Pila>> filas;
};

class Maqueta {
 public:
  Maqueta(pdf::Documento& doc, const pdf::Familia& fam) : doc_(doc), fam_(fam) {}

  double alto(const Pila& p, double ancho) const {
    double h = 0;
    for (const auto& e : p) h += alto(e, ancho);
    return h;
  }

  double alto(const Elemento& e, double ancho) const {
    if (auto* p = std::get_if<Parrafo>(&e)) {
      double w = std::max(ancho - mm(p->relleno.izquierda + p->relleno.derecha), 1.0);
      auto lineas = doc_.partir_lineas(p->texto, p->estilo, w);
      return lineas.size() * doc_.alto_linea(p->estilo) + mm(p->relleno.arriba + p->relleno.abajo);
    }
    if (auto* s = std::get_if<Espacio>(&e)) return s->lineas * doc_.alto_linea_base();
    if (auto* f = std::get_if<Figura>(&e)) return escala_figura(*f, ancho) * f->alto_pt + mm(f->relleno.arriba + f->relleno.abajo);
    const auto& c = *std::get<std::shared_ptr<Cuadro>>(e);
    double h = 0;
    for (const auto& fila : c.filas) h += alto_fila(c, fila, ancho);
    return h;
  }

  double alto_fila(const Cuadro& c, const std::vector<Pila>& fila, double ancho) const {
    auto anchos = anchos_de(c, ancho);
    double h = 0;
    for (size_t i = 0; i < fila.size() && i < anchos.size(); ++i) h = std::max(h, alto(fila[i], anchos[i]));
    return h;
  }

  // A table at the top level: one block per row.
  void cuadro(const Cuadro& c) {
    for (const auto& fila : c.filas) {
      double h = alto_fila(c, fila, doc_.ancho_util());
      doc_.bloque(h, [&](cairo_t* cr, double x, double y, double ancho) { dibujar_fila(cr, c, fila, x, y, ancho, h); });
    }
  }

  // A stack at the top level, element by element.
  void pila(const Pila& p) {
    for (const auto& e : p) {
      if (auto* s = std::get_if<Espacio>(&e)) {
        doc_.espacio(s->lineas);
        continue;
      }
      if (auto* c = std::get_if<std::shared_ptr<Cuadro>>(&e)) {
        cuadro(**c);
        continue;
      }
      double h = alto(e, doc_.ancho_util());
      doc_.bloque(h, [&](cairo_t* cr, double x, double y, double ancho) { dibujar(cr, e, x, y, ancho); });
    }
  }

 private:
  static std::vector<double> anchos_de(const Cuadro& c, double ancho) {
    double suma = std::accumulate(c.pesos.begin(), c.pesos.end(), 0.0);
    std::vector<double> out;
    for (double p : c.pesos) out.push_back(suma > 0 ? ancho * p / suma : 0);
    return out;
  }

  static double escala_figura(const Figura& f, double ancho) {
    double w = ancho - mm(f.relleno.izquierda + f.relleno.derecha);
    return f.ancho_pt > w && f.ancho_pt > 0 ? std::max(w, 1.0) / f.ancho_pt : 1.0;
  }

  double dibujar(cairo_t* cr, const Pila& p, double x, double y, double ancho) const {
    for (const auto& e : p) y += dibujar(cr, e, x, y, ancho);
    return y;
  }

  // Draws one element at (x, y) within `ancho`; returns its height.
  double dibujar(cairo_t* cr, const Elemento& e, double x, double y, double ancho) const {
    double h = alto(e, ancho);
    if (auto* p = std::get_if<Parrafo>(&e)) {
      double w = std::max(ancho - mm(p->relleno.izquierda + p->relleno.derecha), 1.0);
      auto lineas = doc_.partir_lineas(p->texto, p->estilo, w);
      double lh = doc_.alto_linea(p->estilo);
      cairo_save(cr);
      cairo_set_font_face(cr, fam_.cara(p->estilo.negrita, p->estilo.cursiva));
      cairo_set_font_size(cr, p->estilo.puntos);
      cairo_font_extents_t fe;
      cairo_font_extents(cr, &fe);
      cairo_set_source_rgb(cr, p->gris, p->gris, p->gris);
      double yy = y + mm(p->relleno.arriba);
      double x0 = x + mm(p->relleno.izquierda);
      for (const auto& l : lineas) {
        if (!l.empty()) {
          cairo_text_extents_t te;
          cairo_text_extents(cr, l.c_str(), &te);
          double px = x0;
          if (p->estilo.alinear == Alinear::Centro) px = x0 + (w - te.x_advance) / 2;
          if (p->estilo.alinear == Alinear::Derecha) px = x0 + w - te.x_advance;
          cairo_move_to(cr, px, yy + fe.ascent);
          cairo_show_text(cr, l.c_str());
        }
        yy += lh;
      }
      cairo_restore(cr);
    } else if (auto* f = std::get_if<Figura>(&e)) {
      double s = escala_figura(*f, ancho);
      double fw = f->ancho_pt * s, fh = f->alto_pt * s;
      double x0 = x + mm(f->relleno.izquierda) + (ancho - mm(f->relleno.izquierda + f->relleno.derecha) - fw) / 2;
      cairo_save(cr);
      cairo_translate(cr, x0, y + mm(f->relleno.arriba));
      cairo_scale(cr, fw / f->imagen->ancho(), fh / f->imagen->alto());
      cairo_set_source_surface(cr, f->imagen->superficie(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    } else if (auto* c = std::get_if<std::shared_ptr<Cuadro>>(&e)) {
      double yy = y;
      for (const auto& fila : (*c)->filas) {
        double hf = alto_fila(**c, fila, ancho);
        dibujar_fila(cr, **c, fila, x, yy, ancho, hf);
        yy += hf;
      }
    }
    return h;
  }

  void dibujar_fila(cairo_t* cr, const Cuadro& c, const std::vector<Pila>& fila, double x, double y, double ancho,
                    double h) const {
    auto anchos = anchos_de(c, ancho);
    double xx = x;
    for (size_t i = 0; i < fila.size() && i < anchos.size(); ++i) {
      dibujar(cr, fila[i], xx, y, anchos[i]);
      if (c.marco) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 0.5);
        cairo_rectangle(cr, xx, y, anchos[i], h);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
      xx += anchos[i];
    }
  }

  pdf::Documento& doc_;
  const pdf::Familia& fam_;
};

// --- Building blocks of the guide ----------------------------------------------

constexpr Relleno kCelda{2, 2, 2, 4};
constexpr Relleno kCeldaDerecha{2, 4, 2, 2};
constexpr Relleno kCeldaCentro{2, 2, 2, 2};

Parrafo texto(std::string t, Texto estilo, Relleno r = {}) { return Parrafo{std::move(t), estilo, r, 0}; }
Texto estilo(double pt, bool negrita = false, Alinear a = Alinear::Izquierda, bool cursiva = false) {
  return Texto{.puntos = pt, .negrita = negrita, .cursiva = cursiva, .alinear = a};
}

std::shared_ptr<Cuadro> cuadro(std::vector<double> pesos, bool marco) {
  auto c = std::make_shared<Cuadro>();
  c->pesos = std::move(pesos);
  c->marco = marco;
  return c;
}

std::string o_guion(const std::optional<std::string>& s) { return s ? *s : "-"; }

std::string valor(const Configuracion& cfg, const char* clave) {
  auto it = cfg.find(clave);
  return it == cfg.end() ? "" : it->second;
}

// The business logo, 84 mm wide or at most 30 mm high; nothing when the
// setting is empty or not Base64 of a readable image.
std::optional<Figura> logo(const Configuracion& cfg) {
  const std::string b64 = valor(cfg, "logo_negocio");
  if (b64.empty()) return std::nullopt;
  auto bytes = decodificar_base64(b64);
  if (!bytes) return std::nullopt;
  std::span<const uint8_t> datos(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  auto img = pdf::Imagen::desde_bytes(datos);
  if (!img) return std::nullopt;
  double w = 200, h = 100;
  const auto& b = *bytes;
  auto u8 = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(b[i])); };
  if (b.size() >= 25 && u8(0) == 137 && u8(1) == 80 && u8(2) == 78 && u8(3) == 71) {
    w = (u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19);
    h = (u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23);
  }
  if (w <= 0 || h <= 0) return std::nullopt;
  double s = 25200.0 / (w * 25.4);
  if (h * s * 25.4 / 300 > 30) s = 9000.0 / (h * 25.4);
  const double px_mm = 25.4 / 300;
  auto imagen = std::make_shared<pdf::Imagen>(std::move(*img));
  return Figura{imagen, mm(imagen->ancho() * s * px_mm), mm(imagen->alto() * s * px_mm), Relleno{2, 3, 2, 3}};
}

std::string etiqueta_estado(const std::string& estado) {
  if (estado == "PENDIENTE") return "PENDIENTE DE ENTREGA";
  if (estado == "COMPLETADA") return "ENTREGADA";
  return estado;
}

}  // namespace

Result<std::vector<uint8_t>> renderizar_guia_remision_pdf(const Venta& g, const std::vector<VentaDetalle>& lineas,
                                                         const Configuracion& cfg, const ClienteGuiaPdf& cliente,
                                                         const std::filesystem::path& fuentes) {
  auto familia = pdf::Familia::cargar(fuentes);
  if (!familia) return fail("Error cargando fuentes: " + familia.error());
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(15), *familia, "Guia de Remision");
  Maqueta m(doc, **familia);
  const bool autorizada = g.estado_sri == "AUTORIZADA";

  // A. Header.
  {
    Pila izq;
    if (auto f = logo(cfg)) izq.push_back(*f);
    auto nombre = cfg.find("nombre_negocio");
    izq.push_back(texto(nombre == cfg.end() ? "MI NEGOCIO" : nombre->second, estilo(11, true), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "ruc"); !s.empty()) izq.push_back(texto("RUC: " + s, estilo(9, true), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "direccion"); !s.empty()) izq.push_back(texto("Dir: " + s, estilo(8), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "telefono"); !s.empty()) izq.push_back(texto("Tel: " + s, estilo(8), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "email_negocio"); !s.empty()) izq.push_back(texto(s, estilo(8), {2, 2, 2, 4}));
    if (auto s = valor(cfg, "pagina_web"); !s.empty()) izq.push_back(texto(s, estilo(8), {2, 2, 2, 4}));
    izq.push_back(Espacio{0.5});
    const Relleno r{1, 3, 1, 3};
    Pila der{Espacio{2},
             texto(autorizada ? "GUIA DE REMISION" : "NOTA DE ENTREGA", estilo(16, true, Alinear::Centro), r),
             Espacio{1},
             texto("Nro: " + g.numero, estilo(11, false, Alinear::Centro), r),
             Espacio{0.5},
             texto("Fecha: " + o_guion(g.fecha), estilo(9, false, Alinear::Centro), r),
             Espacio{1},
             texto(etiqueta_estado(g.estado), estilo(9, true, Alinear::Centro), {1, 3, 2, 3})};
    auto c = cuadro({1, 1}, true);
    c->filas.push_back({std::move(izq), std::move(der)});
    m.cuadro(*c);
    doc.espacio(0.8);
  }

  // B. Authorisation.
  if (autorizada && g.clave_acceso && g.clave_acceso->size() == 49) {
    const std::string& clave = *g.clave_acceso;
    const bool produccion = clave[23] == '2';
    std::string autorizacion = g.autorizacion_sri && !g.autorizacion_sri->empty() ? *g.autorizacion_sri : clave;
    m.pila({texto("DOCUMENTO AUTORIZADO POR EL SRI", estilo(8, true, Alinear::Centro)),
            texto("No. Autorizacion: " + autorizacion, estilo(8, false, Alinear::Centro)),
            texto(std::string("Ambiente: ") + (produccion ? "PRODUCCION" : "PRUEBAS") + "    Emision: NORMAL",
                  estilo(8, false, Alinear::Centro)),
            Espacio{0.4}});
    auto code = pdf::codificar_code128(clave);
    if (code) {
      // One module 1.8 pixels of 1/300 inch wide, the bars 80 pixels scaled by 2.
      const double modulo = mm(1.8 * 25.4 / 300);
      doc.codigo_barras(code->modulos, 5, (code->modulos.size() + 10) * modulo, mm(160 * 25.4 / 300), Alinear::Centro);
    } else {
      std::fprintf(stderr, "Warning: barcode Code128 guia: %s\n", code.error().c_str());
    }
    m.pila({texto("Clave de Acceso: " + clave, estilo(7, false, Alinear::Centro, true)), Espacio{0.8}});
  }

  // C. Transport and D. customer.
  auto fila4 = [](std::string a, std::string b, std::string c, std::string d) {
    return std::vector<Pila>{{texto(std::move(a), estilo(8, true), kCelda)},
                             {texto(std::move(b), estilo(9), kCelda)},
                             {texto(std::move(c), estilo(8, true), kCelda)},
                             {texto(std::move(d), estilo(9), kCelda)}};
  };
  {
    auto t = cuadro({1, 2, 1, 2}, true);
    t->filas.push_back(fila4("Placa:", o_guion(g.guia_placa), "Chofer:", o_guion(g.guia_chofer)));
    auto f = fila4("Dir. Destino:", o_guion(g.guia_direccion_destino), "", "");
    f[2] = {texto("", estilo(9), kCelda)};
    t->filas.push_back(std::move(f));
    m.cuadro(*t);
    doc.espacio(0.5);
    auto k = cuadro({1, 2, 1, 2}, true);
    k->filas.push_back(fila4("Cliente:", cliente.nombre.value_or("Consumidor Final"), "Identificacion:",
                             cliente.identificacion.value_or("9999999999999")));
    k->filas.push_back(fila4("Direccion:", o_guion(cliente.direccion), "Telefono:", o_guion(cliente.telefono)));
    m.cuadro(*k);
    doc.espacio(0.8);
  }

  // E. Lines.
  {
    auto t = cuadro({1, 2, 5, 2, 2, 2}, true);
    t->filas.push_back({{texto("#", estilo(8, true, Alinear::Centro), kCeldaCentro)},
                        {texto("Codigo", estilo(8, true), kCelda)},
                        {texto("Descripcion", estilo(8, true), kCelda)},
                        {texto("Cantidad", estilo(8, true, Alinear::Centro), kCeldaCentro)},
                        {texto("P.Unit", estilo(8, true, Alinear::Derecha), kCeldaDerecha)},
                        {texto("Subtotal", estilo(8, true, Alinear::Derecha), kCeldaDerecha)}});
    int n = 0;
    for (const auto& d : lineas) {
      std::string descripcion = d.nombre_producto ? *d.nombre_producto : d.info_adicional ? *d.info_adicional : "Servicio";
      t->filas.push_back({{texto(std::to_string(++n), estilo(8, false, Alinear::Centro), kCeldaCentro)},
                          {texto(d.producto_id ? std::to_string(*d.producto_id) : "", estilo(8), kCelda)},
                          {texto(descripcion, estilo(8), kCelda)},
                          {texto(cantidad_adaptativa(d.cantidad), estilo(8, false, Alinear::Centro), kCeldaCentro)},
                          {texto(monto(d.precio_unitario), estilo(8, false, Alinear::Derecha), kCeldaDerecha)},
                          {texto(monto(d.subtotal), estilo(8, false, Alinear::Derecha), kCeldaDerecha)}});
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
    auto importe = [&](std::string etiqueta, std::string v, bool grande) {
      auto t = cuadro({1, 1}, true);
      t->filas.push_back({{texto(std::move(etiqueta), estilo(grande ? 10 : 9, true), kCelda)},
                          {texto(std::move(v), estilo(grande ? 10 : 9, grande, Alinear::Derecha), kCeldaDerecha)}});
      derecha.push_back(t);
    };
    importe("Subtotal:", monto(g.subtotal_sin_iva + g.subtotal_con_iva), false);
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
    t->filas.push_back({{texto("Observacion: " + *g.observacion, estilo(9), kCelda)}});
    m.cuadro(*t);
  }

  // H. and I. Receipt box.
  doc.espacio(3);
  {
    auto firma = cuadro({1}, true);
    firma->filas.push_back({{texto("RECIBI CONFORME", estilo(8, true, Alinear::Centro), {4, 4, 2, 4}), Espacio{5},
                             texto(std::string(32, '_'), estilo(9, false, Alinear::Centro), {0, 4, 0, 4}),
                             texto("Firma", estilo(8, false, Alinear::Centro), {0, 4, 3, 4}),
                             texto("Nombre: " + std::string(35, '_'), estilo(8), {2, 8, 1, 8}),
                             texto("Cedula:   " + std::string(35, '_'), estilo(8), {1, 8, 4, 8})}});
    auto t = cuadro({1, 1}, false);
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
            gris("Nota: Este documento NO tiene valor tributario. Es una guia de remision interna para control de "
                 "mercaderia."),
            Espacio{0.5}, gris("Generado por Zarquentovila POS")});
  }

  auto bytes = doc.terminar();
  if (!bytes) return fail(pdf::texto_error_pdf(bytes.error()));
  return std::move(*bytes);
}

}  // namespace pos::impresion

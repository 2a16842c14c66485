/*
 * Works in two passes over the same tree of elements: the `alto` functions measure it, and the
 * `dibujar` functions paint it with the same width arithmetic. `Maqueta` measures each top-level
 * piece, hands that height to the document as a block and paints inside the callback that supplies
 * the position. Both passes recurse through boxes and table cells, narrowing the width at each
 * level. A change to wrapping, insets or scaling therefore has to be made in both passes, or the
 * content stops matching the space reserved for it. The free functions at the end build the
 * elements.
 */
#pragma once
// A small box layout over the PDF engine, shared by the A4 documents of a
// sale: stacks of paragraphs, gaps, images and tables whose cells are stacks
// again, drawn row by row as blocks of the document, so a row never breaks
// across pages and its frame stays whole.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "pdf/documento.hpp"
#include "printing/ticket.hpp"
#include "util/imagen.hpp"

namespace pos::impresion::maqueta {

using pdf::Alinear;
using pdf::Texto;
using pdf::mm;

struct Relleno {
  double arriba = 0, derecha = 0, abajo = 0, izquierda = 0;  // mm
};

// The side insets narrow the width at which the text wraps, while the top and bottom ones add to
// its height.
struct Parrafo {
  std::string texto;
  Texto estilo;
  Relleno relleno;
  double gris = 0;  // 0 black .. 1 white
};
// Counted in the document's base line height, whatever the size of the paragraphs around it.
struct Espacio {
  double lineas = 0;
};
// The size in points is an upper bound: a figure too wide for its place shrinks in proportion, and
// none is enlarged. `imagen` must be set before drawing, which dereferences it.
struct Figura {
  std::shared_ptr<pdf::Imagen> imagen;
  double ancho_pt = 0, alto_pt = 0;
  Relleno relleno;
};
// Declared ahead because the types are recursive: a box or table holds stacks, and a stack holds
// boxes and tables. The `shared_ptr` in `Elemento` breaks the cycle; holding them by value would
// need a complete type. Copies of a stack share the same boxes and tables.
struct Cuadro;
struct Caja;
using Elemento = std::variant<Parrafo, Espacio, Figura, std::shared_ptr<Cuadro>, std::shared_ptr<Caja>>;
using Pila = std::vector<Elemento>;

// A stack inset by `relleno`, framed on the outer edge of the inset when `marco`.
struct Caja {
  Relleno relleno;
  bool marco = false;
  Pila contenido;
};

// A table of stacks; `marco` draws every cell border.
struct Cuadro {
  // Relative column widths: weights 1 and 3 over 400 points give 100 and 300. Cells beyond the
  // last weight are neither measured nor drawn.
  std::vector<double> pesos;
  bool marco = false;
  std::vector<std::vector<Pila>> filas;
};

// Keeps references to the document and the font family, so both must outlive it.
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
      // The floor of 1 point keeps insets wider than the space from passing a zero or negative
      // width to the line breaker.
      double w = std::max(ancho - mm(p->relleno.izquierda + p->relleno.derecha), 1.0);
      auto lineas = doc_.partir_lineas(p->texto, p->estilo, w);
      return lineas.size() * doc_.alto_linea(p->estilo) + mm(p->relleno.arriba + p->relleno.abajo);
    }
    if (auto* s = std::get_if<Espacio>(&e)) return s->lineas * doc_.alto_linea_base();
    if (auto* f = std::get_if<Figura>(&e)) return escala_figura(*f, ancho) * f->alto_pt + mm(f->relleno.arriba + f->relleno.abajo);
    if (auto* k = std::get_if<std::shared_ptr<Caja>>(&e)) {
      const Relleno& r = (*k)->relleno;
      return alto((*k)->contenido, std::max(ancho - mm(r.izquierda + r.derecha), 1.0)) + mm(r.arriba + r.abajo);
    }
    const auto& c = *std::get<std::shared_ptr<Cuadro>>(e);
    double h = 0;
    for (const auto& fila : c.filas) h += alto_fila(c, fila, ancho);
    return h;
  }

  // The tallest cell sets the row: cells of 12, 36 and 24 points give 36.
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
      // The callback captures `h` and `fila` by reference, so it has to run before this iteration
      // ends. The height was measured at `ancho_util()` and fits only if the block is drawn at
      // that same width.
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
      // A table here is split into one block per row. One nested in a box is not: the whole box
      // goes out below as a single block.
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
    // Weights that add up to zero or less give every column a width of 0 instead of a division by
    // zero.
    double suma = std::accumulate(c.pesos.begin(), c.pesos.end(), 0.0);
    std::vector<double> out;
    for (double p : c.pesos) out.push_back(suma > 0 ? ancho * p / suma : 0);
    return out;
  }

  // A figure 300 points wide with 150 available gets 0.5, and its height is scaled by the same
  // factor.
  static double escala_figura(const Figura& f, double ancho) {
    double w = ancho - mm(f.relleno.izquierda + f.relleno.derecha);
    return f.ancho_pt > w && f.ancho_pt > 0 ? std::max(w, 1.0) / f.ancho_pt : 1.0;
  }

  // Returns the y below the last element, whereas the overload for one element returns a height.
  double dibujar(cairo_t* cr, const Pila& p, double x, double y, double ancho) const {
    for (const auto& e : p) y += dibujar(cr, e, x, y, ancho);
    return y;
  }

  // Draws one element at (x, y) within `ancho`; returns its height.
  double dibujar(cairo_t* cr, const Elemento& e, double x, double y, double ancho) const {
    double h = alto(e, ancho);
    if (auto* p = std::get_if<Parrafo>(&e)) {
      double w = std::max(ancho - mm(p->relleno.izquierda + p->relleno.derecha), 1.0);
      // Has to wrap with the same text, style and width as `alto`, or the number of lines would
      // differ from the reserved height.
      auto lineas = doc_.partir_lineas(p->texto, p->estilo, w);
      double lh = doc_.alto_linea(p->estilo);
      cairo_save(cr);
      cairo_set_font_face(cr, fam_.cara(p->estilo.negrita, p->estilo.cursiva));
      // Face and size come before the extents calls, since cairo measures with the font currently
      // set.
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
          // Text 80 points wide in a width of 200 starts 60 points in when centred and 120 when
          // aligned right.
          if (p->estilo.alinear == Alinear::Centro) px = x0 + (w - te.x_advance) / 2;
          if (p->estilo.alinear == Alinear::Derecha) px = x0 + w - te.x_advance;
          // cairo places text by its baseline, so the ascent is added to the top of the line.
          cairo_move_to(cr, px, yy + fe.ascent);
          cairo_show_text(cr, l.c_str());
        }
        // Empty lines draw nothing but still move down, which keeps blank lines in the text
        // visible.
        yy += lh;
      }
      cairo_restore(cr);
    } else if (auto* f = std::get_if<Figura>(&e)) {
      double s = escala_figura(*f, ancho);
      double fw = f->ancho_pt * s, fh = f->alto_pt * s;
      // Centres the figure in what the side insets leave: 100 points wide in 200 starts 50 in.
      double x0 = x + mm(f->relleno.izquierda) + (ancho - mm(f->relleno.izquierda + f->relleno.derecha) - fw) / 2;
      cairo_save(cr);
      cairo_translate(cr, x0, y + mm(f->relleno.arriba));
      // Maps image pixels to points: 600 pixels drawn 150 points wide scale by 0.25.
      cairo_scale(cr, fw / f->imagen->ancho(), fh / f->imagen->alto());
      cairo_set_source_surface(cr, f->imagen->superficie(), 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    } else if (auto* k = std::get_if<std::shared_ptr<Caja>>(&e)) {
      const Relleno& r = (*k)->relleno;
      // The content is painted before the frame, so the border stays on top of it.
      dibujar(cr, (*k)->contenido, x + mm(r.izquierda), y + mm(r.arriba), std::max(ancho - mm(r.izquierda + r.derecha), 1.0));
      if ((*k)->marco) {
        cairo_save(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, 0.5);
        cairo_rectangle(cr, x, y, ancho, h);
        cairo_stroke(cr);
        cairo_restore(cr);
      }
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

  // `h` is the height of the row, not of the cell, so the borders of short cells still reach the
  // bottom of the row.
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

inline Parrafo texto(std::string t, Texto estilo, Relleno r = {}) { return Parrafo{std::move(t), estilo, r, 0}; }
inline Texto estilo(double pt, bool negrita = false, Alinear a = Alinear::Izquierda, bool cursiva = false) {
  return Texto{.puntos = pt, .negrita = negrita, .cursiva = cursiva, .alinear = a};
}

// The table starts without rows; the caller appends them to `filas`.
inline std::shared_ptr<Cuadro> cuadro(std::vector<double> pesos, bool marco) {
  auto c = std::make_shared<Cuadro>();
  c->pesos = std::move(pesos);
  c->marco = marco;
  return c;
}

inline std::shared_ptr<Caja> caja(Relleno relleno, bool marco, Pila contenido) {
  return std::make_shared<Caja>(Caja{relleno, marco, std::move(contenido)});
}

// A missing key and an empty value look the same to the caller.
inline std::string valor(const Configuracion& cfg, const char* clave) {
  auto it = cfg.find(clave);
  return it == cfg.end() ? "" : it->second;
}

// The business logo of the `logo_negocio` setting (Base64 of a PNG or JPEG):
// 84 mm wide, or `alto_max_mm` high when 84 mm of width would make it
// higher; a file that is not PNG is sized as 200 x 100 pixels. Nothing when
// the setting is empty or not Base64 of a readable image.
inline std::optional<Figura> logo(const Configuracion& cfg, double alto_max_mm, Relleno relleno) {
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
  // After the PNG signature, bytes 16 to 23 hold width and height, high byte first: 00 00 02 58 is
  // 600.
  if (b.size() >= 25 && u8(0) == 137 && u8(1) == 80 && u8(2) == 78 && u8(3) == 71) {
    w = (u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19);
    h = (u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23);
  }
  if (w <= 0 || h <= 0) return std::nullopt;
  // Scale at 300 dots per inch that makes the width 84 mm. For 600 x 300 pixels it is about 1.65,
  // which gives a height of 42 mm; with a limit of 30 mm the next line lowers it to about 1.18,
  // and the logo becomes 60 x 30 mm.
  double s = 25200.0 / (w * 25.4);
  if (h * s * 25.4 / 300 > alto_max_mm) s = alto_max_mm * 300 / (h * 25.4);
  const double px_mm = 25.4 / 300;
  auto imagen = std::make_shared<pdf::Imagen>(std::move(*img));
  return Figura{imagen, mm(imagen->ancho() * s * px_mm), mm(imagen->alto() * s * px_mm), relleno};
}

}  // namespace pos::impresion::maqueta

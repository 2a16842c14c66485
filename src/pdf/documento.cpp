/*
 * Lays out text, tables, images and barcodes from top to bottom and writes them as a PDF through
 * cairo. The drawing methods share one cursor, y_, which is the top of the next free spot in
 * points: they first make sure the height fits above the bottom margin, then draw, then move the
 * cursor down. Text is measured with the same cairo context that paints it, so line breaks and
 * column widths agree with the output. The PDF bytes leave through a write callback, into memory
 * unless the caller gives a destination. terminar has to come last, because it closes the context
 * that the drawing methods use.
 */
#include "pdf/documento.hpp"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace pos::pdf {

namespace {

// Room kept between neighbouring table columns, split between the two cells.
constexpr double kEntreColumnas = 4.0;  // points
// Slack in points for sums of doubles: content that fills a width or a page exactly must not wrap
// or jump because of a rounding residue.
constexpr double kTolerancia = 1e-6;

// The write callback cairo calls with each piece of the PDF. `destino` is the address of destino_
// given at surface creation. Returning false from it becomes a write error that stays on the
// surface, and terminar reports it at the end.
cairo_status_t escribir(void* destino, const unsigned char* datos, unsigned int n) {
  const auto& d = *static_cast<const Documento::Destino*>(destino);
  return d(std::span<const uint8_t>(datos, n)) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Keeps empty pieces: "a\n\nb" gives "a", "" and "b", and an empty text gives one empty piece.
// partir_lineas relies on this to print blank lines. The views point into `s`, which must outlive
// them.
std::vector<std::string_view> partir(std::string_view s, char sep) {
  std::vector<std::string_view> r;
  std::size_t i = 0;
  while (true) {
    std::size_t j = s.find(sep, i);
    r.push_back(s.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i));
    if (j == std::string_view::npos) break;
    i = j + 1;
  }
  return r;
}

// Byte length of the UTF-8 character that starts at s[i].
std::size_t largo_caracter(std::string_view s, std::size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The lead byte tells the length. A byte that cannot start a character counts as 1, so a caller
  // stepping through malformed text still advances, and the cut to the remaining bytes keeps a
  // truncated last character inside the string.
  std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
  return std::min(n, s.size() - i);
}

}  // namespace

// ------------------------------------------------------------------ Tabla

Result<void> Tabla::fila(std::vector<Celda> celdas) {
  // dibujar_fila and tabla index the column widths by cell position, so a row with more cells than
  // columns would read past them.
  if (celdas.size() != pesos_.size())
    return fail(TipoError::Invalido, "la fila tiene " + std::to_string(celdas.size()) + " celdas y la tabla " +
                std::to_string(pesos_.size()) + " columnas");
  filas_.push_back(std::move(celdas));
  return {};
}

// ------------------------------------------------------------------ Imagen

Result<Imagen> Imagen::desde_bytes(std::span<const uint8_t> bytes) {
  auto dec = decodificar_rgba(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                             kLecturaLogo);
  if (!dec) return fail(dec.error());
  // Documents are printed on white paper: a transparent background becomes
  // white here, so no printer or viewer has to flatten a soft mask.
  componer_sobre_blanco(*dec);
  // RGB24 stores each pixel in a 32-bit word whose top byte is unused; no alpha is needed once the
  // image is composed over white.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, dec->ancho, dec->alto);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // The message is copied before the surface is destroyed, while the status can still be read.
    std::string e = cairo_status_to_string(cairo_surface_status(s));
    cairo_surface_destroy(s);
    return fail(TipoError::Invalido, e);
  }
  // Direct access to the pixels needs a flush before and mark_dirty after, or cairo may work from
  // stale contents. Rows are found by stride, in bytes, which may be more than 4 * width.
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < dec->alto; ++y) {
    auto* fila = reinterpret_cast<uint32_t*>(dst + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < dec->ancho; ++x) {
      const uint8_t* p = &dec->rgba[(static_cast<std::size_t>(y) * dec->ancho + x) * 4];
      // Red goes in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 200, 100, 50 becomes
      // 0x00C86432.
      fila[x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  cairo_surface_mark_dirty(s);
  // With the original JPEG bytes attached, the PDF surface can embed them as they are in place of
  // the decoded pixels, which keeps the file small. Cairo needs them beyond this call, hence the
  // heap copy that it releases with free. If the allocation fails, the image is still drawn from
  // its pixels.
  if (dec->formato == FormatoImagen::Jpeg) {
    auto* copia = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (copia) {
      std::memcpy(copia, bytes.data(), bytes.size());
      cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_JPEG, copia, bytes.size(), std::free, copia);
    }
  }
  Imagen img;
  img.sup_ = std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
  return img;
}

// Spreads each grey value over the three colour channels, so 128 becomes 0x808080. A side of 0 is
// raised to 1, because imagen divides by the width and height of the surface.
Imagen Imagen::desde_gris(const ImagenGris& g) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(g.ancho, 1), std::max(g.alto, 1));
  cairo_surface_flush(s);
  unsigned char* dst = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  if (dst) {
    for (int y = 0; y < g.alto; ++y) {
      auto* fila = reinterpret_cast<uint32_t*>(dst + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < g.ancho; ++x) {
        uint32_t v = g.pixeles[static_cast<std::size_t>(y) * g.ancho + x];
        fila[x] = (v << 16) | (v << 8) | v;
      }
    }
  }
  cairo_surface_mark_dirty(s);
  Imagen img;
  img.sup_ = std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
  return img;
}

int Imagen::ancho() const { return cairo_image_surface_get_width(sup_.get()); }
int Imagen::alto() const { return cairo_image_surface_get_height(sup_.get()); }

// ------------------------------------------------------------------ Documento

Documento::Documento(Pagina pagina, Margenes m, std::shared_ptr<const Familia> familia, std::string_view titulo,
                     double puntos_base)
    : Documento(pagina, m, std::move(familia), titulo, puntos_base, Destino{}) {}

// Sizes pass through mm() because cairo wants the page in points. The order of the body matters:
// the surface needs destino_ set, the context needs the surface, and base_ is measured only once
// the context has its font options.
Documento::Documento(Pagina pagina, Margenes m, std::shared_ptr<const Familia> familia, std::string_view titulo,
                     double puntos_base, Destino destino)
    : familia_(std::move(familia)),
      destino_(std::move(destino)),
      ancho_(mm(pagina.ancho_mm)),
      alto_(mm(pagina.alto_mm)),
      arriba_(mm(m.arriba)),
      abajo_(mm(m.abajo)),
      izq_(mm(m.izquierda)),
      der_(mm(m.derecha)) {
  // Without a destination the PDF collects in bytes_, which terminar hands over. The lambda keeps
  // `this` and cairo keeps the address of destino_, so the object must stay where it is while the
  // surface is open.
  if (!destino_)
    destino_ = [this](std::span<const uint8_t> b) {
      bytes_.insert(bytes_.end(), b.begin(), b.end());
      return true;
    };
  sup_ = cairo_pdf_surface_create_for_stream(escribir, &destino_, ancho_, alto_);
  std::string t(titulo);
  cairo_pdf_surface_set_metadata(sup_, CAIRO_PDF_METADATA_TITLE, t.c_str());
  cairo_pdf_surface_set_metadata(sup_, CAIRO_PDF_METADATA_CREATOR, "Zarquentovila POS");
  cr_ = cairo_create(sup_);
  // Unhinted metrics: widths measured here are the widths the PDF shows.
  cairo_font_options_t* op = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(op, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(op, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, op);
  cairo_font_options_destroy(op);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  // The height of one line at the base size is the unit in which espacio and
  // espacio_antes_del_cierre count.
  base_ = alto_linea(Texto{.puntos = puntos_base});
  y_ = arriba_;
}

// After terminar both pointers are null and nothing is left to do. Otherwise destroying the
// surface finishes it, which may still call escribir; destino_ and bytes_ are alive then, since
// members are destroyed after this body.
Documento::~Documento() {
  if (cr_) cairo_destroy(cr_);
  if (sup_) cairo_surface_destroy(sup_);
}

// Face and size stay set on the shared context until the next call. Code that reads
// cairo_font_extents right after alto_linea depends on that.
void Documento::usar_estilo(const Texto& t) const {
  cairo_set_font_face(cr_, familia_->cara(t.negrita, t.cursiva));
  cairo_set_font_size(cr_, t.puntos);
}

double Documento::alto_linea(const Texto& t) const {
  usar_estilo(t);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  return fe.height;
}

// Returns the advance, which counts leading and trailing blanks, and not the inked width, which
// would leave them out. The copy gives cairo the terminating null that a string_view lacks.
double Documento::medir(std::string_view texto, const Texto& estilo) const {
  usar_estilo(estilo);
  std::string s(texto);
  cairo_text_extents_t te;
  cairo_text_extents(cr_, s.c_str(), &te);
  return te.x_advance;
}

// Wraps greedily: each word joins the current line if the whole line, measured again, still fits
// in `ancho`. Explicit newlines are handled first, and each stretch between them gives at least
// one line, so an empty text gives one empty line.
std::vector<std::string> Documento::partir_lineas(std::string_view texto, const Texto& estilo, double ancho) const {
  std::vector<std::string> lineas;
  for (std::string_view tramo : partir(texto, '\n')) {
    // Words keep the run of blanks written before them, so indentation and
    // aligned spacing survive; a run at a wrapped line's start is dropped.
    struct Palabra {
      std::string_view blancos, texto;
    };
    std::vector<Palabra> palabras;
    std::size_t i = 0;
    while (i < tramo.size()) {
      std::size_t b = i;
      while (i < tramo.size() && tramo[i] == ' ') ++i;
      std::size_t w = i;
      while (i < tramo.size() && tramo[i] != ' ') ++i;
      palabras.push_back({tramo.substr(b, w - b), tramo.substr(w, i - w)});
    }
    std::string actual;
    // True once this stretch has produced a line; it tells an empty stretch, which must print as a
    // blank line, from one whose text is already stored.
    bool hubo = false;
    auto cerrar = [&] {
      lineas.push_back(std::move(actual));
      actual.clear();
      hubo = true;
    };
    for (std::size_t k = 0; k < palabras.size(); ++k) {
      const auto& p = palabras[k];
      std::string con_blancos = std::string(p.blancos) + std::string(p.texto);
      // The first word tries its indentation too. If both together are too wide, the blanks are
      // dropped and the word is placed alone.
      bool inicio_tramo = k == 0;
      if (!actual.empty() || inicio_tramo) {
        std::string candidata = actual + con_blancos;
        if (medir(candidata, estilo) <= ancho + kTolerancia) {
          actual = std::move(candidata);
          continue;
        }
        if (!actual.empty()) cerrar();
      }
      // A run of blanks at the end of the stretch has no word after it, and when it does not fit
      // it vanishes instead of opening a line.
      if (p.texto.empty()) continue;
      if (medir(p.texto, estilo) <= ancho + kTolerancia) {
        actual = std::string(p.texto);
        continue;
      }
      // A word wider than the column: break it between characters.
      std::string_view palabra = p.texto;
      std::size_t j = 0;
      // With characters 5 points wide and a width of 22, a word of ten is cut into 4, 4 and 2. The
      // last piece stays in `actual` unclosed, so the next word can follow it on the same line.
      // Taking one character without measuring keeps the loop advancing when even that is too
      // wide.
      while (j < palabra.size()) {
        std::size_t fin = j + largo_caracter(palabra, j);  // at least one character per line
        while (fin < palabra.size()) {
          std::size_t sig = fin + largo_caracter(palabra, fin);
          if (medir(palabra.substr(j, sig - j), estilo) > ancho + kTolerancia) break;
          fin = sig;
        }
        actual = std::string(palabra.substr(j, fin - j));
        j = fin;
        if (j < palabra.size()) cerrar();
      }
    }
    // Trailing blanks carry no meaning at a line's end.
    while (!actual.empty() && actual.back() == ' ') actual.pop_back();
    if (!actual.empty() || !hubo) lineas.push_back(std::move(actual));
  }
  for (auto& l : lineas)
    while (!l.empty() && l.back() == ' ') l.pop_back();
  return lineas;
}

// Emits the current page and puts the cursor at the top margin. Font and colour belong to the
// context and carry over to the new page.
void Documento::nueva_pagina() {
  cairo_show_page(cr_);
  ++paginas_;
  y_ = arriba_;
}

void Documento::salto_pagina() { nueva_pagina(); }

void Documento::asegurar(double alto) {
  // With the bottom limit at 760, a block of 80 at y 700 moves to a new page and one of 60 stays.
  // At the top of a page there is no break, since a new page would offer no more room: a block too
  // tall for any page is drawn past the limit and leaves no blank page behind.
  if (y_ + alto > alto_ - abajo_ + kTolerancia && y_ > arriba_ + kTolerancia) nueva_pagina();
}

void Documento::dibujar_linea(std::string_view linea, const Texto& t, double x, double ancho, double baseline) {
  if (linea.empty()) return;
  double w = medir(linea, t);
  double px = x;
  if (t.alinear == Alinear::Centro) px = x + (ancho - w) / 2;
  if (t.alinear == Alinear::Derecha) px = x + ancho - w;
  usar_estilo(t);
  std::string s(linea);
  // Grey runs from 0, black, towards 255, white. Saving and restoring limits it to this line,
  // since the rest of the drawing counts on the black set at construction.
  if (t.gris > 0) {
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, t.gris / 255.0, t.gris / 255.0, t.gris / 255.0);
  }
  cairo_move_to(cr_, px, baseline);
  cairo_show_text(cr_, s.c_str());
  if (t.gris > 0) cairo_restore(cr_);
}

// Room is checked line by line, so a long paragraph flows onto the next page. The extents read
// here are those of `estilo`, left selected by alto_linea; the ascent takes the cursor from the
// line's top to its baseline.
void Documento::parrafo(std::string_view texto, const Texto& estilo) {
  double lh = alto_linea(estilo);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  for (const auto& l : partir_lineas(texto, estilo, ancho_util())) {
    asegurar(lh);
    dibujar_linea(l, estilo, izq_, ancho_util(), y_ + fe.ascent);
    y_ += lh;
  }
}

void Documento::espacio(double lineas) {
  double d = lineas * base_;
  // A gap that does not fit turns into a page break and is not carried over, so the next page
  // starts at its top margin.
  if (y_ + d > alto_ - abajo_ + kTolerancia) {
    nueva_pagina();
    return;
  }
  y_ += d;
}

// Leaves a gap before a closing block of height `alto_pt`, shrinking the gap before giving up the
// page. With the bottom at 760, a gap of 40 and a block of 100: from y 600 the cursor goes to 640;
// from 640 only 20 of the gap fit and it goes to 660, the block ending at 760; from 700 the block
// needs a new page.
void Documento::espacio_antes_del_cierre(double lineas, double alto_pt) {
  double fondo = alto_ - abajo_;
  double d = lineas * base_;
  if (y_ + d + alto_pt <= fondo + kTolerancia) {
    y_ += d;
  } else if (y_ + alto_pt <= fondo + kTolerancia) {
    y_ = fondo - alto_pt;
  } else {
    nueva_pagina();
  }
}

void Documento::separador(const Texto& estilo, char c) {
  double w = medir(std::string(1, c), estilo);
  // Rounds down so the rule stays on one line: 200 points at 6 per character give 33. A character
  // without width gives an empty paragraph, which still takes one line.
  std::size_t n = w > 0 ? static_cast<std::size_t>(std::floor((ancho_util() + kTolerancia) / w)) : 0;
  parrafo(std::string(n, c), estilo);
}

namespace {

// A cell already wrapped and measured. dibujar_fila fills one per cell before drawing, because the
// row's height decides whether it changes page.
struct CeldaLista {
  std::vector<std::string> lineas;
  double alto_linea = 0;
  double ascenso = 0;
  double x = 0;
  double ancho = 0;
};

// The runs of dark modules of a barcode, as [first, end) module indexes.
std::vector<std::pair<std::size_t, std::size_t>> barras_oscuras(const std::vector<bool>& modulos) {
  std::vector<std::pair<std::size_t, std::size_t>> barras;
  for (std::size_t i = 0; i < modulos.size();) {
    if (!modulos[i]) {
      ++i;
      continue;
    }
    // Neighbouring dark modules become one bar: dark, dark, light, dark gives [0, 2) and [3, 4).
    // Drawn separately, touching rectangles could show a seam.
    std::size_t j = i;
    while (j < modulos.size() && modulos[j]) ++j;
    barras.emplace_back(i, j);
    i = j;
  }
  return barras;
}

}  // namespace

void Documento::dibujar_fila(const std::vector<Celda>& fila, const std::vector<double>& anchos, const Tabla* t,
                             bool es_encabezado) {
  std::vector<CeldaLista> celdas(fila.size());
  double x = izq_;
  std::size_t bandas = 0;
  for (std::size_t i = 0; i < fila.size(); ++i) {
    // The outer edges of the table get no padding, so it lines up with the paragraphs. Columns of
    // 100 and 60 give text widths of 98 and 58, the second starting at 102.
    double pad_izq = i == 0 ? 0 : kEntreColumnas / 2;
    double pad_der = i + 1 == fila.size() ? 0 : kEntreColumnas / 2;
    auto& c = celdas[i];
    c.x = x + pad_izq;
    c.ancho = std::max(anchos[i] - pad_izq - pad_der, 1.0);
    c.lineas = partir_lineas(fila[i].texto, fila[i].estilo, c.ancho);
    c.alto_linea = alto_linea(fila[i].estilo);
    cairo_font_extents_t fe;
    cairo_font_extents(cr_, &fe);
    c.ascenso = fe.ascent;
    bandas = std::max(bandas, c.lineas.size());
    x += anchos[i];
  }
  // The row is laid out in bands: band k holds line k of every cell.
  std::vector<double> alto_banda(bandas, 0.0);
  for (const auto& c : celdas)
    for (std::size_t k = 0; k < c.lineas.size(); ++k) alto_banda[k] = std::max(alto_banda[k], c.alto_linea);
  double total = std::accumulate(alto_banda.begin(), alto_banda.end(), 0.0);

  // Starts a page and repeats the heading rows on it. They are drawn through this same method with
  // es_encabezado set, which stops them from repeating headings in turn.
  auto saltar = [&] {
    nueva_pagina();
    if (!es_encabezado && t)
      for (std::size_t h = 0; h < t->filas_encabezado() && h < t->filas().size(); ++h)
        dibujar_fila(t->filas()[h], anchos, t, true);
  };
  double util = alto_ - arriba_ - abajo_;
  // Keep a row on one page when it fits on one.
  if (y_ + total > alto_ - abajo_ + kTolerancia && total <= util && y_ > arriba_ + kTolerancia) saltar();
  // A row taller than a page is split between bands, so each cell continues on the next page from
  // the line where it stopped. Cells share the top of a band; with different fonts their baselines
  // differ.
  for (std::size_t k = 0; k < bandas; ++k) {
    if (y_ + alto_banda[k] > alto_ - abajo_ + kTolerancia && y_ > arriba_ + kTolerancia) saltar();
    for (std::size_t i = 0; i < celdas.size(); ++i)
      if (k < celdas[i].lineas.size())
        dibujar_linea(celdas[i].lineas[k], fila[i].estilo, celdas[i].x, celdas[i].ancho, y_ + celdas[i].ascenso);
    y_ += alto_banda[k];
  }
}

// Moves width between columns so that words need not be broken, keeping the total unchanged. Say
// column one is 10 short, column two has 30 that no line uses and column three can give 10 by
// wrapping: the 10 come from column two alone. If 50 were missing, 30 + 10 would not be enough, so
// only the 30 move and column three stays as it is.
void Documento::ajustar_a_palabras(const std::vector<std::vector<Celda>>& filas, std::vector<double>& anchos) const {
  const std::size_t n = anchos.size();
  // Per column: the longest word (narrower, a word is broken) and the
  // longest line unwrapped (wider, room is left over).
  std::vector<double> palabra(n, 0.0), linea(n, 0.0);
  for (const auto& fila : filas)
    for (std::size_t i = 0; i < n && i < fila.size(); ++i) {
      double pad = (i == 0 ? 0 : kEntreColumnas / 2) + (i + 1 == n ? 0 : kEntreColumnas / 2);
      std::string_view txt = fila[i].texto;
      for (std::string_view l : partir(txt, '\n')) {
        linea[i] = std::max(linea[i], medir(l, fila[i].estilo) + pad);
        for (std::size_t a = 0; a < l.size();) {
          std::size_t b = std::min(l.find(' ', a), l.size());
          if (b > a) palabra[i] = std::max(palabra[i], medir(l.substr(a, b - a), fila[i].estilo) + pad);
          a = b + 1;
        }
      }
    }
  double falta = 0;
  std::vector<double> sobra(n), holgura(n);  // room unused by any line; room above the longest word
  double total_sobra = 0, total_holgura = 0;
  for (std::size_t i = 0; i < n; ++i) {
    falta += std::max(palabra[i] - anchos[i], 0.0);
    sobra[i] = std::max(anchos[i] - std::max(linea[i], palabra[i]), 0.0);
    holgura[i] = std::max(anchos[i] - palabra[i], 0.0) - sobra[i];
    total_sobra += sobra[i];
    total_holgura += holgura[i];
  }
  if (falta <= kTolerancia) return;
  // Room no cell uses goes first. Cells that would wrap between words give
  // theirs only when that saves every word; otherwise the widest word is
  // broken anyway and nothing else is wrapped for it.
  double de_sobra = std::min(falta, total_sobra);
  double de_holgura = falta - de_sobra <= total_holgura + kTolerancia ? falta - de_sobra : 0.0;
  double dar = de_sobra + de_holgura;
  if (dar <= kTolerancia) return;
  for (std::size_t i = 0; i < n; ++i) {
    // Each short column gets its share of `dar` in proportion to what it lacks, and the givers
    // lose in proportion to what they have.
    anchos[i] += std::max(palabra[i] - anchos[i], 0.0) * dar / falta;
    if (total_sobra > 0) anchos[i] -= sobra[i] * de_sobra / total_sobra;
    if (total_holgura > 0) anchos[i] -= holgura[i] * de_holgura / total_holgura;
  }
}

void Documento::tabla(const Tabla& t) {
  const auto& pesos = t.pesos();
  double suma = std::accumulate(pesos.begin(), pesos.end(), 0.0);
  // Without a positive sum of weights there are no widths to share out, and the division below
  // would fail.
  if (pesos.empty() || suma <= 0) return;
  std::vector<double> anchos;
  // Weights are relative: 2, 1 and 1 over 200 points give 100, 50 and 50.
  for (double p : pesos) anchos.push_back(ancho_util() * p / suma);
  const auto& filas = t.filas();
  ajustar_a_palabras(filas, anchos);
  std::size_t n_enc = std::min(t.filas_encabezado(), filas.size());
  if (n_enc > 0 && n_enc < filas.size()) {
    // A heading is not left alone at the foot of a page: it moves with the
    // first row under it.
    double alto_enc = 0;
    // The limit includes row n_enc, the first one under the heading; it exists because of the
    // condition above. The padding must match that of dibujar_fila, or the text would wrap
    // differently here than when drawn.
    for (std::size_t h = 0; h <= n_enc; ++h) {
      double alto_fila = 0;
      for (std::size_t i = 0; i < filas[h].size(); ++i) {
        double pad = (i == 0 ? 0 : kEntreColumnas / 2) + (i + 1 == filas[h].size() ? 0 : kEntreColumnas / 2);
        auto ls = partir_lineas(filas[h][i].texto, filas[h][i].estilo, std::max(anchos[i] - pad, 1.0));
        alto_fila = std::max(alto_fila, ls.size() * alto_linea(filas[h][i].estilo));
      }
      alto_enc += alto_fila;
    }
    asegurar(alto_enc);
  }
  for (std::size_t r = 0; r < filas.size(); ++r) dibujar_fila(filas[r], anchos, &t, r < n_enc);
}

void Documento::imagen(const Imagen& img, double ancho_pt, double alto_pt, Alinear alinear) {
  // Too wide an image shrinks in proportion: 400 by 200 in a width of 300 becomes 300 by 150.
  if (ancho_pt > ancho_util()) {
    alto_pt *= ancho_util() / ancho_pt;
    ancho_pt = ancho_util();
  }
  asegurar(alto_pt);
  double x = izq_;
  if (alinear == Alinear::Centro) x += (ancho_util() - ancho_pt) / 2;
  if (alinear == Alinear::Derecha) x += ancho_util() - ancho_pt;
  cairo_save(cr_);
  // Translating before scaling keeps the position in points; the scale then maps the image's
  // pixels onto the requested size.
  cairo_translate(cr_, x, y_);
  cairo_scale(cr_, ancho_pt / img.ancho(), alto_pt / img.alto());
  cairo_set_source_surface(cr_, img.superficie(), 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
  y_ += alto_pt;
}

void Documento::codigo_barras(const std::vector<bool>& modulos, int zona, double ancho_pt, double alto_pt,
                              Alinear alinear) {
  std::size_t total = modulos.size() + 2 * static_cast<std::size_t>(std::max(zona, 0));
  if (total == 0) return;
  ancho_pt = std::min(ancho_pt, ancho_util());
  asegurar(alto_pt);
  double x0 = izq_;
  if (alinear == Alinear::Centro) x0 += (ancho_util() - ancho_pt) / 2;
  if (alinear == Alinear::Derecha) x0 += ancho_util() - ancho_pt;
  // Quiet zones count in the division but are only left unpainted: 90 modules and two zones of 5
  // in 150 points make each module 1.5 wide. This width need not match a printer's dots;
  // codigo_barras_en_puntos takes care of that.
  double mw = ancho_pt / total;
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  for (auto [i, j] : barras_oscuras(modulos))
    cairo_rectangle(cr_, x0 + (zona + static_cast<double>(i)) * mw, y_, (j - i) * mw, alto_pt);
  cairo_fill(cr_);
  cairo_restore(cr_);
  y_ += alto_pt;
}

// Draws a barcode whose modules are a whole number of printer dots, so that bars of equal modules
// print equally wide. It tries the symbol along the line first, then turned down the paper, and
// falls back to codigo_barras when neither fits.
void Documento::codigo_barras_en_puntos(const std::vector<bool>& modulos, int zona, double ancho_pt, double alto_pt,
                                        Alinear alinear, double ppp, int minimo) {
  zona = std::max(zona, 0);
  minimo = std::max(minimo, 1);
  const long total = static_cast<long>(modulos.size()) + 2L * zona;
  // Written as a negation so that a NaN resolution is rejected as well as zero or a negative one.
  if (total == 0 || !(ppp > 0)) return;
  const double punto = 72.0 / ppp;  // one printer dot, in points
  // Each bar is drawn a twentieth of a dot inside its dots: the file keeps
  // coordinates to a thousandth of a point, and a bar edge rounded onto the
  // next dot would blacken it.
  constexpr double kHolgura = 0.05;
  // The whole dots inside the text width, from the first grid line at its left.
  const long primero = static_cast<long>(std::ceil(izq_ / punto - 1e-9));
  // The dot grid starts at the page's left edge. With 0.5-point dots and text from 10.2 to 210.2,
  // the usable dots run from 21 to 420, 399 in all. The 1e-9 keeps an edge already on the grid
  // from losing a dot to rounding.
  const long ultimo = static_cast<long>(std::floor((izq_ + ancho_util()) / punto + 1e-9));
  const long disponibles = ultimo - primero;
  long por_modulo = static_cast<long>(std::floor(std::min(ancho_pt, ancho_util()) / punto / total + 1e-9));
  // `minimo` wins over the requested width, but not over the text width. Following those 399 dots
  // with 90 points requested and a minimum of 2: 100 modules would get 1 dot, are raised to 2 and
  // fit; 250 modules are held to 1, below the minimum, and the symbol is turned.
  por_modulo = std::min(std::max(por_modulo, static_cast<long>(minimo)), disponibles / total);
  // The runs of dark modules as [first, end) indexes counted from the quiet zone's start.
  std::vector<std::pair<long, long>> barras;
  for (auto [i, j] : barras_oscuras(modulos))
    barras.emplace_back(zona + static_cast<long>(i), zona + static_cast<long>(j));

  if (por_modulo >= minimo) {
    const long ocupados = por_modulo * total;
    // The offsets are whole dots, so aligning the symbol does not take it off the grid.
    long inicio = primero;
    if (alinear == Alinear::Centro) inicio += (disponibles - ocupados) / 2;
    if (alinear == Alinear::Derecha) inicio += disponibles - ocupados;
    asegurar(alto_pt);
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    for (auto [desde, hasta] : barras)
      cairo_rectangle(cr_, (inicio + desde * por_modulo + kHolgura) * punto, y_,
                      ((hasta - desde) * por_modulo - 2 * kHolgura) * punto, alto_pt);
    cairo_fill(cr_);
    cairo_restore(cr_);
    y_ += alto_pt;
    return;
  }

  // Too long for the width at `minimo` dots a module: the symbol runs down
  // the paper, its bars across it, `alto_pt` long, with quiet zones of at
  // least ten modules between it and the lines above and below.
  const long extra = std::max(zona, 10) - zona;
  // At 2 dots of half a point, 250 modules with zones of 5 grow to 260 and take 260 points of
  // paper.
  const long alto_modulos = total + 2 * extra;
  const double alto_simbolo = static_cast<double>(minimo * alto_modulos) * punto;
  // One more dot is reserved because the start is rounded down the page to the grid. `alto_pt` is
  // now measured across the paper, so it has to fit the text width.
  if (alto_simbolo + punto > alto_ - arriba_ - abajo_ || alto_pt > ancho_util()) {
    codigo_barras(modulos, zona, ancho_pt, alto_pt, alinear);
    return;
  }
  asegurar(alto_simbolo + punto);
  // Rounding up keeps the symbol from overlapping what was printed above. Only this direction
  // needs the grid: the length of the bars carries no data, so x0 is not adjusted.
  const long arriba = static_cast<long>(std::ceil(y_ / punto - 1e-9));
  double x0 = izq_;
  if (alinear == Alinear::Centro) x0 += (ancho_util() - alto_pt) / 2;
  if (alinear == Alinear::Derecha) x0 += ancho_util() - alto_pt;
  cairo_save(cr_);
  cairo_set_source_rgb(cr_, 0, 0, 0);
  for (auto [desde, hasta] : barras)
    cairo_rectangle(cr_, x0, (arriba + (extra + desde) * minimo + kHolgura) * punto, alto_pt,
                    ((hasta - desde) * minimo - 2 * kHolgura) * punto);
  cairo_fill(cr_);
  cairo_restore(cr_);
  y_ = (arriba + minimo * alto_modulos) * punto;
}

// Lets the caller draw with cairo directly, given the left edge, the top and the width. Its
// changes to the context are undone afterwards, and the cursor moves by `alto_pt` whatever was
// drawn, so the drawing should stay within that height.
void Documento::bloque(double alto_pt, const std::function<void(cairo_t*, double, double, double)>& dibujar) {
  asegurar(alto_pt);
  cairo_save(cr_);
  dibujar(cr_, izq_, y_, ancho_util());
  cairo_restore(cr_);
  y_ += alto_pt;
}

// Closes the PDF and can be called once. With a caller's destination the result is an empty
// vector, since the bytes have already gone there.
Result<std::vector<uint8_t>> Documento::terminar() {
  if (terminado_) return fail(TipoError::Interno, "el documento ya fue terminado");
  terminado_ = true;
  cairo_status_t st = cairo_status(cr_);
  cairo_destroy(cr_);
  cr_ = nullptr;
  // Finishing writes what remains of the file through escribir, so the surface's status is read
  // only after it; the context's status had to be read before its destruction. The first error
  // found is the one reported.
  cairo_surface_finish(sup_);
  if (st == CAIRO_STATUS_SUCCESS) st = cairo_surface_status(sup_);
  cairo_surface_destroy(sup_);
  sup_ = nullptr;
  if (st != CAIRO_STATUS_SUCCESS) return fail(TipoError::Invalido, cairo_status_to_string(st));
  return std::move(bytes_);
}

std::string texto_error_pdf(std::string_view mensaje) { return "Error generando PDF: " + std::string(mensaje); }

}  // namespace pos::pdf

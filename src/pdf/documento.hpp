#pragma once
// The PDF engine every printed document of the system is written with: pages
// of a fixed size (A4, 80 mm rolls) filled top to bottom with paragraphs,
// gaps, tables that flow across pages, images and barcodes, in the
// LiberationSans family, rendered in memory with cairo.
//
//   auto fam = pdf::Familia::cargar(pdf::resolver_directorio_fuentes());
//   pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(20), *fam, "Reporte");
//   doc.parrafo("REPORTE", {.puntos = 16, .negrita = true, .alinear = pdf::Alinear::Centro});
//   pdf::Tabla t({3, 2});
//   t.fila({{"Total:", {.puntos = 10}}, {"$5.00", {.puntos = 10, .alinear = pdf::Alinear::Derecha}}});
//   doc.tabla(t);
//   auto bytes = doc.terminar();
//
// A Documento is used by one thread; any number of documents may be built at
// the same time.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "pdf/fuentes.hpp"
#include "util/imagen.hpp"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace pos::pdf {

inline constexpr double kPuntosPorMm = 72.0 / 25.4;
constexpr double mm(double v) { return v * kPuntosPorMm; }

// Page size in millimetres.
struct Pagina {
  double ancho_mm;
  double alto_mm;
};
inline constexpr Pagina kA4{210, 297};
// A page of an 80 mm receipt roll; long receipts continue on further pages.
inline constexpr Pagina kRollo80{80, 250};

// Margins in millimetres.
struct Margenes {
  double arriba = 0, derecha = 0, abajo = 0, izquierda = 0;
  static constexpr Margenes iguales(double v) { return {v, v, v, v}; }
};

enum class Alinear { Izquierda, Centro, Derecha };

// The style of a paragraph or a table cell.
struct Texto {
  double puntos = 12;
  bool negrita = false;
  bool cursiva = false;
  Alinear alinear = Alinear::Izquierda;
  double gris = 0;  // grey level of the letters, 0 (black) to 255 (white)
};

// Upright regular or bold text of `pt` points.
constexpr Texto regular(double pt, Alinear a = Alinear::Izquierda) { return {.puntos = pt, .alinear = a}; }
constexpr Texto negrita(double pt, Alinear a = Alinear::Izquierda) {
  return {.puntos = pt, .negrita = true, .alinear = a};
}

// One table cell: a paragraph that wraps within its column.
struct Celda {
  std::string texto;
  Texto estilo;
};

// A borderless table whose column widths are proportional to integer-like
// weights over the text width (weights 3 : 2 of 170 mm give 102 and 68 mm).
// A column too narrow for the longest word of its cells takes the room it
// needs from columns that have some to spare.
class Tabla {
 public:
  explicit Tabla(std::vector<double> pesos) : pesos_(std::move(pesos)) {}

  // Adds a row; fails (nothing added) when its cell count is not the column count.
  Result<void> fila(std::vector<Celda> celdas);
  // The first `n` rows are a heading, drawn again at the top of every page
  // the table continues on.
  void encabezado(std::size_t n) { encabezado_ = n; }

  const std::vector<double>& pesos() const { return pesos_; }
  const std::vector<std::vector<Celda>>& filas() const { return filas_; }
  std::size_t filas_encabezado() const { return encabezado_; }

 private:
  std::vector<double> pesos_;
  std::vector<std::vector<Celda>> filas_;
  std::size_t encabezado_ = 0;
};

// An image ready to be placed: decoded pixels (JPEG files keep their own
// bytes, which the PDF embeds unchanged).
class Imagen {
 public:
  // From the bytes of a PNG or JPEG file, laid over white (transparent
  // pixels print as paper); fails with the decoder's reason.
  static Result<Imagen> desde_bytes(std::span<const uint8_t> bytes);
  // From grey levels (0 black, 255 white).
  static Imagen desde_gris(const ImagenGris& g);

  int ancho() const;  // pixels
  int alto() const;
  cairo_surface_t* superficie() const { return sup_.get(); }

 private:
  std::shared_ptr<cairo_surface_t> sup_;
};

class Documento {
 public:
  // A document whose first page is started; `titulo` goes to the PDF's
  // metadata; `puntos_base` is the size of the default text, whose line
  // height measures the gaps.
  Documento(Pagina pagina, Margenes margenes, std::shared_ptr<const Familia> familia, std::string_view titulo,
            double puntos_base = 12);
  // Where a document's bytes go as the pages are drawn; false stops the
  // writing (terminar() then fails).
  using Destino = std::function<bool(std::span<const uint8_t>)>;
  // The same, writing its bytes to `destino` as each page is done instead of
  // keeping them: a document of any number of pages holds only the page
  // being drawn (and the fonts it uses). terminar() answers no bytes then.
  Documento(Pagina pagina, Margenes margenes, std::shared_ptr<const Familia> familia, std::string_view titulo,
            double puntos_base, Destino destino);
  ~Documento();
  Documento(const Documento&) = delete;
  Documento& operator=(const Documento&) = delete;

  double ancho_util() const { return ancho_ - izq_ - der_; }  // points
  // Line height of a style (the font's ascent + descent + line gap), points.
  double alto_linea(const Texto& t) const;
  // Line height of the default text: the unit of espacio().
  double alto_linea_base() const { return base_; }

  // A paragraph; lines too long for the text width wrap at blanks (a word
  // longer than the width is broken between characters). "\n" breaks a line.
  void parrafo(std::string_view texto, const Texto& estilo);
  // A vertical gap of `lineas` lines of the default text.
  void espacio(double lineas);
  // The gap before a closing block `alto_pt` high (a footer), which never
  // goes alone onto a new page when it fits on this one: the gap shrinks to
  // the room left, so the block ends at the foot of the page.
  void espacio_antes_del_cierre(double lineas, double alto_pt);
  // One line of `c` repeated as many times as fit in the text width.
  void separador(const Texto& estilo, char c = '-');
  void tabla(const Tabla& t);
  // An image of the given size in points, scaled down to the text width when wider.
  void imagen(const Imagen& img, double ancho_pt, double alto_pt, Alinear alinear);
  // A barcode: one bar per dark module (true), modules of equal width, with a
  // light quiet zone of `zona_modulos` modules on both sides, drawn as
  // vectors `ancho_pt` wide (quiet zones included; narrowed to the text width
  // when wider) and `alto_pt` high.
  void codigo_barras(const std::vector<bool>& modulos, int zona_modulos, double ancho_pt, double alto_pt,
                     Alinear alinear);
  // The same barcode for a printer of `puntos_por_pulgada` dots per inch:
  // every module is a whole number of the printer's dots and every bar edge
  // lies on the printer's dot grid (counted from the page's edges), so that
  // the head prints all bars and spaces of one width alike. A module takes as
  // many dots as `ancho_pt` allows, never fewer than `puntos_minimos`; a
  // symbol too long for the text width at that size is turned to run down
  // the page (bars `alto_pt` long, across it), which scanners read as well.
  // Drawn as codigo_barras when it fits neither way.
  void codigo_barras_en_puntos(const std::vector<bool>& modulos, int zona_modulos, double ancho_pt, double alto_pt,
                               Alinear alinear, double puntos_por_pulgada, int puntos_minimos);
  // A block drawn by the caller: `alto_pt` is reserved (on a new page when it
  // does not fit) and `dibujar` receives the cairo context, the block's top
  // left corner and the text width, all in points.
  void bloque(double alto_pt, const std::function<void(cairo_t*, double x, double y, double ancho)>& dibujar);
  // Continues on a new page.
  void salto_pagina();
  // Continues on a new page unless `alto_pt` fits below the current
  // position: keeps a heading with the first lines under it.
  void asegurar_espacio(double alto_pt) { asegurar(alto_pt); }

  // Width of `texto` in a style, points.
  double medir(std::string_view texto, const Texto& estilo) const;
  // The lines of `texto` wrapped within `ancho` points.
  std::vector<std::string> partir_lineas(std::string_view texto, const Texto& estilo, double ancho) const;

  int paginas() const { return paginas_; }

  // Ends the document and returns its bytes (none when it had a Destino);
  // fails with cairo's description of the error. The document cannot be used afterwards.
  Result<std::vector<uint8_t>> terminar();

 private:
  void usar_estilo(const Texto& t) const;
  void asegurar(double alto);  // new page when `alto` does not fit below the cursor
  void nueva_pagina();
  void dibujar_linea(std::string_view linea, const Texto& t, double x, double ancho, double baseline);
  void dibujar_fila(const std::vector<Celda>& fila, const std::vector<double>& anchos, const Tabla* t,
                    bool es_encabezado);
  // Widens a column narrower than its longest word with room taken from
  // columns that have some to spare, so words are broken only when the
  // table cannot hold them whole.
  void ajustar_a_palabras(const std::vector<std::vector<Celda>>& filas, std::vector<double>& anchos) const;

  std::shared_ptr<const Familia> familia_;
  std::vector<uint8_t> bytes_;
  Destino destino_;
  cairo_surface_t* sup_ = nullptr;
  cairo_t* cr_ = nullptr;
  double ancho_, alto_, arriba_, abajo_, izq_, der_;
  double base_;
  double y_;
  int paginas_ = 1;
  bool terminado_ = false;
};

// "Error generando PDF: " followed by the writer's message: how the printed
// documents report a PDF that could not be produced.
std::string texto_error_pdf(std::string_view mensaje);

}  // namespace pos::pdf

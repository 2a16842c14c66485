#pragma once
// Sheets of price labels: each label carries the product's barcode, its code,
// its name and its price, and every size on it follows from the width of one
// label.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "pdf/documento.hpp"
#include "pdf/fuentes.hpp"

namespace pos::impresion {

// The page of a preset: its size, labels per row and margins (mm).
struct PaginaEtiquetas {
  pdf::Pagina pagina{210, 297};
  int columnas = 1;
  double margen_arriba = 5;
  double margen_izquierda = 5;
};

// "a4" (also any unknown or absent preset), "avery_65", "avery_24",
// "rollo_80", the "zebra_" label sizes and "personalizado". `columnas` is
// clamped to 1..6 where the preset leaves it open; label-printer presets cap
// the margins (3 mm, 5 mm for 100x150).
PaginaEtiquetas pagina_de_preset(const std::optional<std::string>& preset, int columnas,
                                 std::optional<double> ancho_mm, std::optional<double> alto_mm,
                                 std::optional<double> margen_arriba, std::optional<double> margen_izquierda);

// Font sizes (points), barcode scale, inner margin (mm) and name limit
// (characters) of a label `ancho_mm` wide.
struct MedidasEtiqueta {
  double nombre_pt, precio_pt, codigo_pt;
  double escala_x, escala_y;
  double margen_mm;
  std::size_t limite_nombre;
};
MedidasEtiqueta medidas_de_etiqueta(double ancho_mm);

// The name as printed: whole when it has at most `limite` characters,
// otherwise its first limite - 3 characters and "...".
std::string nombre_corto(std::string_view nombre, std::size_t limite);

// One printed label. `modulos` are the bars of its barcode (empty: none);
// `zona_izquierda`/`zona_derecha` the quiet zones in modules.
struct Etiqueta {
  std::string codigo;
  std::string nombre;
  double precio = 0;
  std::vector<bool> modulos;
  int zona_izquierda = 10;
  int zona_derecha = 10;
  bool mostrar_precio = true;
  bool mostrar_codigo = true;
};

// The bars of a product's barcode data: EAN-13 when the data is a valid
// EAN-13, else Code128 in set C when it can be, else in set B; no bars when
// none can encode it.
Etiqueta barras_de_etiqueta(Etiqueta e);

// The PDF bytes of the labels laid out row by row on `pagina`. Fails with
// the font loader's or cairo's description.
Result<std::vector<uint8_t>> renderizar_etiquetas_pdf(const PaginaEtiquetas& pagina,
                                                      const std::vector<Etiqueta>& etiquetas,
                                                      const std::filesystem::path& fuentes =
                                                          pdf::resolver_directorio_fuentes());

}  // namespace pos::impresion

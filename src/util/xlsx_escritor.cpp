/*
 * Creates, formats and closes workbooks through libxlsxwriter. An EscritorXlsx owns the open
 * workbook, and the free functions fill the workbook and sheets it hands out. The order is:
 * construct, check wb(), write, cerrar(), then bytes(), because the file is only assembled at
 * closing.
 */
#include "util/xlsx_escritor.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>

namespace pos {

EscritorXlsx::EscritorXlsx() {
  std::string plantilla = (std::filesystem::temp_directory_path() / "pos-xlsx-XXXXXX").string();
  // mkdtemp rewrites the X's in place, hence the mutable string. On failure `ruta_` stays empty
  // and `wb_` null, which is what tiene_carpeta() and wb() report.
  if (!mkdtemp(plantilla.data())) return;
  carpeta_ = plantilla;
  ruta_ = (carpeta_ / "libro.xlsx").string();
  temporal_ = carpeta_.string();
  lxw_workbook_options opciones{};
  opciones.tmpdir = temporal_.data();
  wb_ = workbook_new_opt(ruta_.c_str(), &opciones);
}

EscritorXlsx::EscritorXlsx(const std::filesystem::path& ruta, const std::filesystem::path& temporal, bool por_filas)
    : ruta_(ruta.string()), temporal_(temporal.string()) {
  lxw_workbook_options opciones{};
  opciones.tmpdir = temporal_.data();
  opciones.constant_memory = por_filas ? LXW_TRUE : LXW_FALSE;
  wb_ = workbook_new_opt(ruta_.c_str(), &opciones);
}

EscritorXlsx::~EscritorXlsx() {
  // Closing comes before removing the folder, since closing still writes into it. The error_code
  // overload keeps a failed removal from throwing out of the destructor.
  if (wb_) workbook_close(wb_);
  std::error_code ec;
  if (!carpeta_.empty()) std::filesystem::remove_all(carpeta_, ec);
}

lxw_error EscritorXlsx::cerrar() {
  if (!wb_) return LXW_ERROR_NULL_PARAMETER_IGNORED;
  lxw_error e = workbook_close(wb_);
  // workbook_close frees the workbook whatever it answers, so the pointer is cleared to keep the
  // destructor from closing it again.
  wb_ = nullptr;
  return e;
}

std::optional<std::string> EscritorXlsx::bytes() const {
  std::ifstream in(ruta_, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

lxw_format* formato_cabecera(lxw_workbook* wb, lxw_color_t fondo, std::optional<lxw_color_t> texto) {
  // The format belongs to the workbook and is freed with it, so it must not be used after
  // cerrar().
  lxw_format* f = workbook_add_format(wb);
  format_set_bold(f);
  if (texto) format_set_font_color(f, *texto);
  format_set_pattern(f, LXW_PATTERN_SOLID);
  format_set_bg_color(f, fondo);
  format_set_border(f, LXW_BORDER_THIN);
  return f;
}

lxw_format* formato_dinero(lxw_workbook* wb) {
  lxw_format* f = workbook_add_format(wb);
  format_set_num_format(f, "$#,##0.00");
  return f;
}

lxw_error escribir_cabecera(lxw_worksheet* ws, lxw_row_t fila, std::span<const char* const> textos,
                            lxw_format* formato) {
  lxw_error primero = LXW_NO_ERROR;
  for (size_t i = 0; i < textos.size(); ++i) {
    lxw_error e = worksheet_write_string(ws, fila, static_cast<lxw_col_t>(i), textos[i], formato);
    // A failed cell does not stop the row: the rest are still written and the first error is kept.
    if (primero == LXW_NO_ERROR) primero = e;
  }
  return primero;
}

lxw_error fijar_anchos_columnas(lxw_worksheet* ws, const std::vector<double>& anchos) {
  size_t desde = 0;
  // `i` runs one past the last index so that the final run is written too; an empty list makes no
  // call.
  for (size_t i = 1; i <= anchos.size(); ++i) {
    if (i < anchos.size() && anchos[i] == anchos[desde]) continue;
    lxw_error e = worksheet_set_column(ws, static_cast<lxw_col_t>(desde), static_cast<lxw_col_t>(i - 1),
                                       anchos[desde], nullptr);
    if (e != LXW_NO_ERROR) return e;
    desde = i;
  }
  return LXW_NO_ERROR;
}

void escribir_instrucciones(lxw_workbook* wb, lxw_worksheet* ins, const std::vector<std::string>& lineas) {
  lxw_format* titulo = workbook_add_format(wb);
  format_set_bold(titulo);
  worksheet_write_string(ins, 0, 0, "Cómo llenar esta plantilla", titulo);
  lxw_row_t fila = 1;
  for (const auto& l : lineas) worksheet_write_string(ins, fila++, 0, l.c_str(), nullptr);
  worksheet_set_column(ins, 0, 0, 90, nullptr);
}

}  // namespace pos

#pragma once
// Writing the workbooks we export, once: the workbook in a private folder and
// read back, the header and money formats, the header rows, the column
// widths and the instructions sheet of the import templates.
#include <xlsxwriter.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pos {

// A workbook being written. The writer of this platform only writes files:
// by default it writes into a private folder made for the workbook (mode
// 0700, unique name), removed with the object, and bytes() reads it back;
// or it writes to `ruta` with its scratch files in `temporal`. A workbook
// still open when the object dies is closed.
class EscritorXlsx {
 public:
  EscritorXlsx();
  // With `por_filas` the sheet's rows are written to disk as they are done
  // (each row's cells in one go, rows in order), so a sheet of any length
  // never sits in memory.
  EscritorXlsx(const std::filesystem::path& ruta, const std::filesystem::path& temporal, bool por_filas = false);
  ~EscritorXlsx();
  EscritorXlsx(const EscritorXlsx&) = delete;
  EscritorXlsx& operator=(const EscritorXlsx&) = delete;

  // False when the private folder could not be made.
  bool tiene_carpeta() const { return !ruta_.empty(); }
  // The workbook, or null when it could not be created.
  lxw_workbook* wb() const { return wb_; }
  // Closes the workbook (once) and answers the writer's verdict.
  lxw_error cerrar();
  // The bytes of the closed workbook, or nothing when they cannot be read.
  std::optional<std::string> bytes() const;

 private:
  std::filesystem::path carpeta_;  // the private folder, removed at the end
  std::string ruta_;
  std::string temporal_;
  lxw_workbook* wb_ = nullptr;
};

// Bold text (white unless `texto` says otherwise; the sheet's default when
// it is nothing) on a solid `fondo` with a thin border: our header cells.
lxw_format* formato_cabecera(lxw_workbook* wb, lxw_color_t fondo, std::optional<lxw_color_t> texto = LXW_COLOR_WHITE);

// Amounts of money: "$#,##0.00".
lxw_format* formato_dinero(lxw_workbook* wb);

// Writes `textos` into row `fila` from column 0, each with `formato`.
// Answers the writer's first error.
lxw_error escribir_cabecera(lxw_worksheet* ws, lxw_row_t fila, std::span<const char* const> textos,
                            lxw_format* formato);

// Sets the width of columns 0 to anchos.size() - 1 of `ws`, each column once:
// a run of equal widths becomes one range, so no two column ranges of the
// sheet overlap (spreadsheet programs offer to repair a file whose ranges do).
// Answers the writer's first error.
lxw_error fijar_anchos_columnas(lxw_worksheet* ws, const std::vector<double>& anchos);

// The instructions sheet of an import template: "Cómo llenar esta plantilla"
// in bold, then one line per row, in a column 90 characters wide.
void escribir_instrucciones(lxw_workbook* wb, lxw_worksheet* ins, const std::vector<std::string>& lineas);

}  // namespace pos

#pragma once
// Reading spreadsheet files: XLSX workbooks (our own reader on libzip and
// pugixml) and, from a file path, older XLS workbooks through FreeXL.
//
// A sheet is delivered as its used area: the rectangle from the first to the
// last non-empty cell. Row 0 is the first row of that area and every row has
// the area's width; an empty sheet gives no row.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "util/texto.hpp"  // recortar_blancos, the trimming of texto_de_celda

namespace pos {

struct CeldaHoja {
  // Error: a cell holding a spreadsheet error; its text is the error's code ("#DIV/0!").
  enum class Tipo { Vacia, Texto, Numero, Booleano, Error } tipo = Tipo::Vacia;
  std::string texto;    // Texto and Error; Booleano "true"/"false"
  double numero = 0;    // Numero; Booleano 1 or 0
  // Numero: the number format of the cell is a date or time format, so the
  // number is a spreadsheet day number (1900 date system).
  // Texto: the cell holds an ISO 8601 date-time text (XLSX "d" cells, XLS dates).
  bool es_fecha = false;
};
using FilaHoja = std::vector<CeldaHoja>;

// An opened XLSX workbook.
class LibroXlsx {
 public:
  // Opens the workbook from its bytes. Fails with a Spanish text when the bytes
  // are not a ZIP archive or the archive has no workbook part (an XLS file, a
  // text file, a password-protected workbook).
  static Result<LibroXlsx> abrir(std::string_view bytes);

  // Sheet names in workbook order.
  const std::vector<std::string>& hojas() const { return nombres_; }

  // The used area of sheet `indice` (workbook order). Fails with a Spanish
  // text when the sheet's part is missing or is not readable XML.
  Result<std::vector<FilaHoja>> leer_hoja(size_t indice) const;

 private:
  std::string bytes_;
  std::vector<std::string> nombres_;
  std::vector<std::string> rutas_;        // part name of each sheet
  std::vector<std::string> compartidos_;  // shared strings
  std::vector<bool> estilo_fecha_;        // per cellXfs index: date/time number format
};

// Rows of the first worksheet's used area of the file at `ruta`: XLSX, or XLS
// read through FreeXL. Error text in Spanish when the file cannot be read or
// has no sheet.
Result<std::vector<FilaHoja>> leer_hoja_calculo(const std::string& ruta);
// The same from XLSX bytes (XLS is refused).
Result<std::vector<FilaHoja>> leer_hoja_calculo_bytes(std::string_view bytes);

// Display text of a cell, trimmed: texts as they are, numbers in their shortest
// plain decimal form ("2", "2.5"), booleans "true"/"false", errors their code,
// empty cells "".
std::string texto_de_celda(const CeldaHoja& c);

// The key an import matches a column header by: the header's text in
// lower case with the accents of Spanish vowels taken off ("Código" and
// "codigo" -> "codigo"; "ñ" stays), so a sheet written with the accented
// headers and one written before them both import.
std::string clave_de_cabecera(std::string_view texto);

// The number a cell holds, the one number reader of every import: a number
// cell its value, a text cell its trimmed text read as a decimal number (point
// separator, optional sign and exponent, no thousands separators); nothing for
// an unreadable text, a value that is not finite ("inf", "nan", 1e400), a date
// and any other kind of cell.
std::optional<double> numero_de_celda(const CeldaHoja& c);

// Shortest plain decimal text that reads back as `v`: no exponent, no decimal
// point for whole numbers (5 -> "5", 2.5 -> "2.5", -3 -> "-3").
std::string decimal_corto(double v);

// File bytes as they cross the command boundary (JSON array of integers 0..255).
json bytes_a_json(std::string_view bytes);

}  // namespace pos

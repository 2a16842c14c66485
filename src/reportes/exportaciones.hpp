#pragma once
// Files written at the path the person chose: the sales and the expenses of
// a period as CSV, any text the screens hold, and a report table as a
// spreadsheet or a PDF.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "platform/csv_exportado.hpp"

namespace pos {

// A cell text ready for a narrow PDF column: every piece between single
// spaces longer than `limite` characters gets a space before each further
// `limite` characters, so no run without a space is longer than that
// ("ABCDEFGHIJKLMNOPQ" with 16 -> "ABCDEFGHIJKLMNOP Q"). Spaces are kept as
// they are; characters are counted, not bytes.
std::string partir_palabras_largas(std::string_view texto, std::size_t limite = 16);

// The number a report cell shows, and whether it is a percentage.
struct NumeroDeCelda {
  double valor = 0;         // a percentage as a fraction: "15%" -> 0.15
  bool porcentaje = false;
  bool operator==(const NumeroDeCelda&) const = default;
};

// The text of a report's number cell read as a number: a "$" and a trailing
// "%" (a percentage) taken out and the ends trimmed; when both "." and ","
// appear, the last one is the decimal mark and the other groups thousands
// ("1.250,50" and "$1,250.50" -> 1250.5); a lone mark followed by three
// digits in groups that repeat groups thousands ("1.250.000", "1,250"), a
// lone "," otherwise is the decimal mark ("12,5"). Nothing when the text is
// not a number ("N/A", "", "12 unidades").
std::optional<NumeroDeCelda> numero_de_celda_reporte(std::string_view texto);


// A report table written to a file row by row as its rows are read, so that
// a table of any length never sits whole in memory (the PDF engine keeps
// the pages it drew until the end). The spreadsheet and the PDF are those of
// exportar_tabla_xlsx and exportar_tabla_pdf; the CSV is that of the sales
// and expenses exports (byte-order mark, ";" between cells).
enum class FormatoTabla { Xlsx, Pdf, Csv };

// "xlsx", "pdf" or "csv"; nothing for another text.
std::optional<FormatoTabla> formato_tabla(std::string_view texto);

struct CabeceraTabla {
  std::string titulo;
  std::optional<std::string> subtitulo;
  std::vector<std::string> encabezados;
  // The columns whose cells are amounts (a spreadsheet writes them as numbers).
  std::vector<std::size_t> numericas;
  // The PDF's column widths as shares of the page; every column alike when empty.
  std::vector<double> pesos_pdf;
  // The PDF's pages lie on their side.
  bool horizontal = true;
  // The columns that hold a cost or a figure worked out from one: the file
  // of a caller who may not see costs has none of them (TablaEnArchivo drops
  // their heading and their cells).
  std::vector<std::size_t> costos;
};

class AvanceExportacion;

// On the way the page is told the rows written of `total` and the person
// may stop the export, as with the CSV exports (AvanceExportacion).
class TablaEnArchivo {
 public:
  virtual ~TablaEnArchivo();
  // Opens the file named `ruta` among the generated files and writes the
  // title, the subtitle, the "Generado" line and the headings; `total` is
  // the number of rows to come, when known.
  static Result<std::unique_ptr<TablaEnArchivo>> abrir(Context& ctx, const std::string& ruta, FormatoTabla formato,
                                                       CabeceraTabla cabecera, std::optional<int64_t> total = std::nullopt);
  // Fails with kExportacionCancelada once the person asked to stop.
  Result<void> fila(const std::vector<std::string>& celdas);
  // Closes the file and puts it at its final name; a table never finished,
  // or stopped, leaves no file.
  Result<void> terminar();

 private:
  virtual Result<void> escribir_fila(const std::vector<std::string>& celdas) = 0;
  // Writes what the format keeps for the end.
  virtual Result<void> cerrar() = 0;
  virtual Result<void> completar() = 0;
  std::unique_ptr<AvanceExportacion> avance_;
  // The columns left out of every row (CabeceraTabla::costos, for a caller
  // who may not see costs), in ascending order.
  std::vector<std::size_t> fuera_;
};

// Adds exportar_ventas_csv, exportar_gastos_csv, guardar_archivo_texto,
// exportar_tabla_xlsx, exportar_tabla_pdf and obtener_exportacion (a client
// till's exports, made on the server).
void register_reportes_exportaciones(CommandRegistry& reg);

}  // namespace pos

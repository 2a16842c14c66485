#pragma once
// A workbook among the generated files, written as its rows are read.
#include <xlsxwriter.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "platform/csv_exportado.hpp"
#include "records/record.hpp"

namespace pos {

// An export that needs nothing but where to write: the plain name the person
// chose, among the generated files.
struct RutaExportacionArgs {
  std::string ruta;
  POS_RECORD(RutaExportacionArgs, POS_ALL, POS_REQ(ruta))
};

// Fills a workbook with `llenar` and puts it among the generated files under
// the plain name `ruta`. `llenar` counts each row it writes on the progress
// it is handed (the page is told the rows written of `total`, and a stop the
// person asks for ends the export with kExportacionCancelada). With
// `por_filas` each sheet's rows go to disk as they are done, so `llenar`
// writes them in order and a sheet of any length never sits in memory. A
// failure or a stop on the way leaves no file and the former one as it was;
// the file's and the writer's faults come after `prefijo`. Answers the rows
// written.
Result<int64_t> escribir_libro(Context& ctx, const std::string& ruta, std::optional<int64_t> total, bool por_filas,
                               std::string_view prefijo,
                               const std::function<Result<void>(lxw_workbook*, AvanceExportacion&)>& llenar);

}  // namespace pos

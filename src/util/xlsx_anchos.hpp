#pragma once
// Column widths of the workbooks we write.
#include <xlsxwriter.h>

#include <vector>

namespace pos {

// Sets the width of columns 0 to anchos.size() - 1 of `ws`, each column once:
// a run of equal widths becomes one range, so no two column ranges of the
// sheet overlap (spreadsheet programs offer to repair a file whose ranges do).
// Answers the writer's first error.
lxw_error fijar_anchos_columnas(lxw_worksheet* ws, const std::vector<double>& anchos);

}  // namespace pos

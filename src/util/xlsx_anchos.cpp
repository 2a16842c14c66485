/*
 * Turns runs of equal neighbouring widths into single range calls: 10, 10, 15 sets columns 0-1 to
 * 10, then column 2 to 15.
 */
#include "util/xlsx_anchos.hpp"

namespace pos {

lxw_error fijar_anchos_columnas(lxw_worksheet* ws, const std::vector<double>& anchos) {
  size_t desde = 0;
  for (size_t i = 1; i <= anchos.size(); ++i) {
    if (i < anchos.size() && anchos[i] == anchos[desde]) continue;
    lxw_error e = worksheet_set_column(ws, static_cast<lxw_col_t>(desde), static_cast<lxw_col_t>(i - 1),
                                       anchos[desde], nullptr);
    if (e != LXW_NO_ERROR) return e;
    desde = i;
  }
  return LXW_NO_ERROR;
}

}  // namespace pos

#pragma once
// Cells of the CSV files we write.
#include <string>
#include <string_view>

namespace pos {

// One text cell of a CSV whose fields are separated by `separador`: led by
// an apostrophe when it starts with "=", "+", "-", "@", a tab or a carriage
// return, so a spreadsheet never reads it as a formula, and quoted (inner
// quotes doubled) when it holds the separator, a double quote, a line feed or
// a carriage return.
std::string campo_csv(std::string_view campo, char separador);

}  // namespace pos

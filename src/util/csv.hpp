#pragma once
// Cells of the CSV files we write.
#include <string>
#include <string_view>

namespace pos {

// One text cell of a CSV whose fields are separated by `separador`: led by
// an apostrophe when it starts with "=", "+", "-" or "@", so a spreadsheet
// never reads it as a formula, and quoted (inner quotes doubled) when it
// holds the separator, a double quote or a line feed. A carriage return alone
// is left as it is.
std::string campo_csv(std::string_view campo, char separador);

}  // namespace pos

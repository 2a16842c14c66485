#include "util/csv.hpp"

namespace pos {

std::string campo_csv(std::string_view campo, char separador) {
  std::string s(campo);
  // A leading tab or carriage return is dropped by some spreadsheets before
  // they look for a formula, so it is neutralised as the signs are.
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@' || s[0] == '\t' || s[0] == '\r'))
    s.insert(0, "'");
  const char especiales[] = {separador, '"', '\n', '\r', '\0'};
  if (s.find_first_of(especiales) == std::string::npos) return s;
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  out += '"';
  return out;
}

}  // namespace pos

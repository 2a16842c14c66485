#include "util/csv.hpp"

namespace pos {

std::string campo_csv(std::string_view campo, char separador) {
  std::string s(campo);
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@')) s.insert(0, "'");
  const char especiales[] = {separador, '"', '\n', '\0'};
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

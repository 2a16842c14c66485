/*
 * Hands each column read to filas::requerida or filas::opcional, so the conversion rules stay
 * there and a method here fixes just the target type and the Rigor. Read after step() has answered
 * true, since the values belong to the statement's current row.
 */
#include "db/consulta.hpp"

#include "db/filas.hpp"

namespace pos {

using filas::Rigor;

Consulta::Consulta(Conn& c, std::string_view sql) : st_(c.prepare(sql)) {}

int64_t Consulta::entero(int col) const { return filas::requerida<int64_t>(st_, col, Rigor::Tipada); }
double Consulta::numero(int col) const { return filas::requerida<double>(st_, col, Rigor::Tipada); }
std::string Consulta::texto(int col) const { return filas::requerida<std::string>(st_, col, Rigor::Tipada); }
std::optional<int64_t> Consulta::entero_o_nulo(int col) const {
  return filas::opcional<int64_t>(st_, col, Rigor::TipadaEstricta);
}
std::optional<double> Consulta::numero_o_nulo(int col) const {
  return filas::opcional<double>(st_, col, Rigor::TipadaEstricta);
}
std::optional<std::string> Consulta::texto_o_nulo(int col) const {
  return filas::opcional<std::string>(st_, col, Rigor::TipadaEstricta);
}
// Rigor::Tipada turns a value that cannot be read into null, where the TipadaEstricta of
// entero_o_nulo throws.
std::optional<int64_t> Consulta::entero_legible(int col) const {
  return filas::opcional<int64_t>(st_, col, Rigor::Tipada);
}
std::optional<double> Consulta::numero_legible(int col) const { return filas::opcional<double>(st_, col, Rigor::Tipada); }
std::optional<std::string> Consulta::texto_legible(int col) const {
  return filas::opcional<std::string>(st_, col, Rigor::Tipada);
}

}  // namespace pos

#include "db/llenado_por_tramos.hpp"

#include <algorithm>
#include <stdexcept>

#include "db/esquema.hpp"

namespace pos {
namespace {

int64_t filas_por_tramo_actual = 100000;

// `sql` with `que` (there exactly once) replaced by `por`.
std::string cortar_una_vez(std::string sql, const std::string& que, const std::string& por, const char* tabla) {
  const auto pos = sql.find(que);
  if (pos == std::string::npos || sql.find(que, pos + 1) != std::string::npos)
    throw std::logic_error(std::string("el llenado de ") + tabla + " no lee \"" + que + "\" una sola vez");
  sql.replace(pos, que.size(), por);
  return sql;
}

// The upsert of one range of `l`: its groups added to the rows of the table.
std::string insertar_tramo(Conn& c, const LlenadoPorTramos& l) {
  std::string sql = l.seleccion;
  for (const auto& [que, por] : l.cortes) sql = cortar_una_vez(sql, que, por, l.tabla);
  std::vector<std::string> clave;
  {
    auto st = c.prepare(std::string("SELECT name FROM pragma_table_info('") + l.tabla + "') WHERE pk > 0 ORDER BY pk");
    while (st.step()) clave.push_back(st.text(0));
  }
  if (clave.empty()) throw std::logic_error(std::string("la tabla ") + l.tabla + " no tiene clave");
  std::vector<std::string> columnas;
  {
    std::string todas = l.columnas;
    size_t desde = 0;
    while (desde <= todas.size()) {
      auto coma = todas.find(',', desde);
      if (coma == std::string::npos) coma = todas.size();
      std::string col = todas.substr(desde, coma - desde);
      col.erase(0, col.find_first_not_of(' '));
      col.erase(col.find_last_not_of(' ') + 1);
      if (!col.empty()) columnas.push_back(col);
      desde = coma + 1;
    }
  }
  std::string claves, sumas;
  for (const auto& k : clave) claves += (claves.empty() ? "" : ", ") + k;
  for (const auto& col : columnas) {
    if (std::find(clave.begin(), clave.end(), col) != clave.end()) continue;
    sumas += (sumas.empty() ? "" : ", ") + col + " = " + col + " + excluded." + col;
  }
  return std::string("INSERT INTO ") + l.tabla + " (" + l.columnas + ") SELECT * FROM (" + sql +
         ") WHERE true ON CONFLICT (" + claves + ") DO " + (sumas.empty() ? "NOTHING" : "UPDATE SET " + sumas);
}

}  // namespace

std::string tramo_de(const char* tabla, const char* alias) {
  return std::string("(SELECT * FROM ") + tabla + " WHERE id > ?1 AND id <= ?2) AS " + alias;
}

void fijar_filas_por_tramo(int64_t filas) { filas_por_tramo_actual = std::max<int64_t>(1, filas); }

void llenar_por_tramos(Conn& c, const std::vector<LlenadoPorTramos>& llenados) {
  struct Fuente {
    int64_t primero = 0, ultimo = 0, filas = 0;
  };
  std::vector<Fuente> fuentes;
  int64_t total = 0;
  for (const auto& l : llenados) {
    // Each asked apart: SQLite answers MIN and MAX of the ids from the ends
    // of the table and COUNT from its smallest index, none by reading rows.
    Fuente f;
    const std::string tabla = l.fuente;
    f.primero = c.scalar_i64("SELECT MIN(id) FROM " + tabla).value_or(0);
    f.ultimo = c.scalar_i64("SELECT MAX(id) FROM " + tabla).value_or(0);
    f.filas = c.scalar_i64("SELECT COUNT(*) FROM " + tabla).value_or(0);
    fuentes.push_back(f);
    total += f.filas;
  }
  int64_t hechas = 0;
  // Nothing to go over (a new shop): nothing to tell.
  if (total > 0) avisar_filas_del_paso(0, total);
  for (size_t i = 0; i < llenados.size(); ++i) {
    const auto& l = llenados[i];
    const auto& f = fuentes[i];
    if (f.filas == 0) continue;
    const std::string insertar = insertar_tramo(c, l);
    // Ranges of ids as wide as the rows per range would be if the ids had no gaps.
    const int64_t tramos = (f.filas + filas_por_tramo_actual - 1) / filas_por_tramo_actual;
    const int64_t ancho = std::max<int64_t>(1, (f.ultimo - f.primero + 1 + tramos - 1) / tramos);
    for (int64_t desde = f.primero - 1; desde < f.ultimo; desde += ancho) {
      const int64_t hasta = std::min(f.ultimo, desde + ancho);
      c.run(insertar, desde, hasta);
      // The rows done, told by how far the ids have gone (counting them would
      // read every row again): exact where the ids have no gaps, and all of
      // them at the last range.
      const auto span = static_cast<double>(f.ultimo - f.primero + 1);
      const auto de_esta = static_cast<int64_t>(static_cast<double>(f.filas) * static_cast<double>(hasta - f.primero + 1) / span);
      avisar_filas_del_paso(hechas + std::min(f.filas, de_esta), total);
    }
    hechas += f.filas;
  }
}

}  // namespace pos

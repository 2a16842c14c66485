// Reading rows into records by column name, at each strictness, and the
// cash part of a sale.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/record.hpp"
#include "reglas/ventas.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

struct Fila {
  int64_t id = 0;
  double total = 0;
  std::string nombre;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> nota;
  std::string estado = "sin leer";
  POS_RECORD(Fila, POS_ALL, POS_REQ(id), POS_REQ(total), POS_REQ(nombre), POS_OPT(cliente_id), POS_OPT(nota),
             POS_REQ(estado))
};

class LectorFilas : public ::testing::Test {
 protected:
  TempDir dir_;
  std::shared_ptr<Database> db_ = Database::open(dir_.path() / "t.db");

  // Reads the one row of `select`; the error text when the read fails.
  std::string leer(const std::string& select, filas::Rigor r, Fila& f) {
    auto c = db_->lock();
    auto st = c->prepare(select);
    if (!st.step()) return "sin filas";
    try {
      filas::leer(st, f, r, {{"estado", "NINGUNO"}});
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
};

TEST_F(LectorFilas, LlenaLosCamposPorNombreEnCualquierOrden) {
  Fila f;
  EXPECT_EQ(leer("SELECT 'Ana' AS nombre, 99 AS sobra, 2.5 AS total, 7 AS id, 3 AS cliente_id", filas::Rigor::Tipada, f),
            "");
  EXPECT_EQ(f.id, 7);
  EXPECT_EQ(f.total, 2.5);
  EXPECT_EQ(f.nombre, "Ana");
  EXPECT_EQ(f.cliente_id, 3);
  EXPECT_FALSE(f.nota);            // no column: left as it was
  EXPECT_EQ(f.estado, "sin leer");  // no column: its default does not apply either
}

TEST_F(LectorFilas, CadaRigorDecideQueAceptaUnaColumna) {
  using filas::Rigor;
  struct Caso {
    const char* select;
    Rigor rigor;
    const char* error;  // "" when the row reads
    std::optional<int64_t> cliente_id;
    const char* estado;
  };
  const std::string base = "SELECT 1 AS id, 2 AS total, 'x' AS nombre, ";
  const Caso casos[] = {
      // Typed: a required column of another class fails, naming it.
      {"'5' AS cliente_id, NULL AS estado, '3' AS total", Rigor::Tipada,
       "Invalid column type Text at index: 5, name: total", std::nullopt, ""},
      // Typed: an optional column of another class reads as null; the default fills a NULL required text.
      {"'5' AS cliente_id, NULL AS estado", Rigor::Tipada, "", std::nullopt, "NINGUNO"},
      {"'5' AS cliente_id, 9 AS estado", Rigor::Tipada, "", std::nullopt, "NINGUNO"},
      // Typed-strict: an optional column of another class fails.
      {"'5' AS cliente_id, 'A' AS estado", Rigor::TipadaEstricta,
       "Invalid column type Text at index: 3, name: cliente_id", std::nullopt, ""},
      {"NULL AS cliente_id, 'A' AS estado", Rigor::TipadaEstricta, "", std::nullopt, "A"},
      // ...but the default of a required text still stands for a value of another class.
      {"NULL AS cliente_id, 9 AS estado", Rigor::TipadaEstricta, "", std::nullopt, "NINGUNO"},
      // Converting: any value is converted; only a NULL required column fails.
      {"'5' AS cliente_id, 9 AS estado", Rigor::Convertida, "", 5, "9"},
      {"'5' AS cliente_id, NULL AS estado", Rigor::Convertida, "", 5, "NINGUNO"},
      {"NULL AS cliente_id, 'A' AS estado, NULL AS nombre", Rigor::Convertida,
       "Invalid column type Null at index: 5, name: nombre", std::nullopt, ""},
      // Free: converted as SQLite does, and a NULL required column reads as its zero value.
      {"'5' AS cliente_id, NULL AS estado, NULL AS nombre, NULL AS total", Rigor::Libre, "", 5, "NINGUNO"},
      {"NULL AS cliente_id, 9 AS estado", Rigor::Libre, "", std::nullopt, "9"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.select);
    Fila f;
    EXPECT_EQ(leer(base + k.select, k.rigor, f), k.error);
    if (*k.error) continue;
    EXPECT_EQ(f.cliente_id, k.cliente_id);
    EXPECT_EQ(f.estado, k.estado);
  }
}

}  // namespace
}  // namespace pos::test

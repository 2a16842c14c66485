// The thin SQLite layer: the storage class and name of a result column, and
// the required-column readers of the printing area built on them.
#include <gtest/gtest.h>

#include <future>

#include <chrono>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "db/database.hpp"
#include "printing/columnas.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// A bare database file in a temporary folder (no schema).
class Columnas : public ::testing::Test {
 protected:
  TempDir dir_;
  std::shared_ptr<Database> db_ = Database::open(dir_.path() / "t.db");
};

TEST_F(Columnas, TipoDaLaClaseDeAlmacenamientoDelValor) {
  auto c = db_->lock();
  c->exec("CREATE TABLE t (v); INSERT INTO t VALUES (5), (2.5), ('5'), (x'05'), (NULL)");
  struct Caso {
    int tipo;
    const char* nombre;
  };
  const Caso casos[] = {{SQLITE_INTEGER, "entero"},
                        {SQLITE_FLOAT, "real"},
                        {SQLITE_TEXT, "texto"},
                        {SQLITE_BLOB, "blob"},
                        {SQLITE_NULL, "nulo"}};
  auto st = c->prepare("SELECT v AS valor FROM t ORDER BY rowid");
  for (const auto& caso : casos) {
    ASSERT_TRUE(st.step()) << caso.nombre;
    EXPECT_EQ(st.tipo(0), caso.tipo) << caso.nombre;
    EXPECT_EQ(st.is_null(0), caso.tipo == SQLITE_NULL) << caso.nombre;
    EXPECT_EQ(st.column_name(0), "valor");
  }
  EXPECT_FALSE(st.step());
}

TEST_F(Columnas, NombreDeColumnaInexistenteEsVacio) {
  auto c = db_->lock();
  auto st = c->prepare("SELECT 1 AS uno");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.column_name(0), "uno");
  EXPECT_EQ(st.column_name(3), "");
}

TEST_F(Columnas, RequeridaNulaSeNombraYLoDemasSeConvierte) {
  auto c = db_->lock();
  auto st = c->prepare("SELECT NULL AS total, '2.5' AS monto, 7 AS id");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(impresion::numero_requerido(st, 1), 2.5);
  EXPECT_EQ(impresion::entero_requerido(st, 2), 7);
  EXPECT_EQ(impresion::texto_requerido(st, 2), "7");
  for (int intento = 0; intento < 3; ++intento) {
    try {
      if (intento == 0) impresion::texto_requerido(st, 0);
      if (intento == 1) impresion::numero_requerido(st, 0);
      if (intento == 2) impresion::entero_requerido(st, 0);
      ADD_FAILURE() << "un NULL debía detener la lectura (" << intento << ")";
    } catch (const impresion::ColumnaNula& e) {
      EXPECT_STREQ(e.what(), "Invalid column type Null at index: 0, name: total");
    }
  }
}


// The reading connection of long reports: it sees what the main connection
// committed, never blocks a write while its own read is open, and refuses to
// write.
TEST(ConexionDeLectura, LeeLoConfirmadoSinDetenerALaConexionPrincipal) {
  TempDir dir;
  auto db = Database::open(dir.path() / "t.db");
  {
    auto c = db->lock();
    c->exec("PRAGMA journal_mode = WAL; CREATE TABLE t (v); INSERT INTO t VALUES (1)");
  }
  auto r = db->lectura();
  r->exec("BEGIN");
  EXPECT_EQ(r->scalar_i64("SELECT count(*) FROM t"), 1);
  {
    // The till writes while the report's read is still open.
    auto c = db->lock();
    c->run("INSERT INTO t VALUES (2)");
  }
  EXPECT_EQ(r->scalar_i64("SELECT count(*) FROM t"), 1) << "a read sees one state from start to end";
  r->exec("COMMIT");
  EXPECT_EQ(r->scalar_i64("SELECT count(*) FROM t"), 2);
  EXPECT_THROW(r->run("INSERT INTO t VALUES (3)"), DbError);
}

// Readers do not wait for one another: while one long read is open, another
// reader (a phone's list, the dashboard) gets a connection and reads.
TEST(ConexionDeLectura, UnLectorNoEsperaAOtroQueSigueLeyendo) {
  TempDir dir;
  auto db = Database::open(dir.path() / "t.db");
  {
    auto c = db->lock();
    c->exec("PRAGMA journal_mode = WAL; CREATE TABLE t (v); INSERT INTO t VALUES (1)");
  }
  // Declared first, so that a reader still waiting is waited for only once
  // the long read has let go of its connection.
  std::future<std::optional<int64_t>> otro;
  std::vector<std::future<std::optional<int64_t>>> muchos;
  std::optional<Database::Lock> largo(db->lectura());
  (*largo)->exec("BEGIN");
  EXPECT_EQ((*largo)->scalar_i64("SELECT count(*) FROM t"), 1);
  otro = std::async(std::launch::async, [&] { return db->lectura()->scalar_i64("SELECT count(*) FROM t"); });
  ASSERT_EQ(otro.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "el segundo lector esperó al primero";
  EXPECT_EQ(otro.get(), 1);
  // Readers beyond the connections there are wait their turn, and all read.
  for (size_t i = 0; i < 3 * Database::kLecturas; ++i)
    muchos.push_back(std::async(std::launch::async, [&] { return db->lectura()->scalar_i64("SELECT count(*) FROM t"); }));
  (*largo)->exec("COMMIT");
  largo.reset();
  for (auto& f : muchos) EXPECT_EQ(f.get(), 1);
}

TEST(ConexionDeLectura, UnaBaseEnMemoriaLeePorLaConexionPrincipal) {
  auto db = Database::open(":memory:");
  db->lock()->exec("CREATE TABLE t (v); INSERT INTO t VALUES (1)");
  EXPECT_EQ(db->lectura()->scalar_i64("SELECT count(*) FROM t"), 1);
}

}  // namespace
}  // namespace pos::test

// The "nothing written" fingerprint of the suites that check a refused or
// failed command left the database as it was: it must see a write anywhere.
#include <gtest/gtest.h>

#include <string>

#include "db/database.hpp"
#include "db/esquema.hpp"
#include "huella_db.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {

TEST(HuellaDb, VeUnaEscrituraEnCualquierTabla) {
  test::TempDir dir;
  auto db = Database::open(dir.path() / "huella.db");
  crear_esquema(*db->lock());
  struct Caso {
    const char* que;
    const char* escribe;
    const char* deshace;
  };
  // Tables no list of "money and stock" tables named, one the pass adds for
  // its own, a table made after the fingerprint was written, and a row added
  // and taken away again (only the AUTOINCREMENT counter remembers it).
  const Caso casos[] = {
      {"un ajuste", "UPDATE config SET value = 'x' WHERE key = 'nombre_negocio'", nullptr},
      {"un proveedor", "INSERT INTO proveedores (nombre) VALUES ('Acme')", "DELETE FROM proveedores"},
      {"una clave de reintento",
       "INSERT INTO pos_idempotencia (clave, comando, respuesta) VALUES ('k', 'c', 'null')",
       "DELETE FROM pos_idempotencia"},
      {"una tabla nueva", "CREATE TABLE otra_tabla (id INTEGER PRIMARY KEY, v TEXT)", "DROP TABLE otra_tabla"},
      {"una fila que ya no está", "INSERT INTO categorias (nombre) VALUES ('Pasajera'); DELETE FROM categorias WHERE nombre = 'Pasajera'",
       nullptr},
  };
  for (const auto& c : casos) {
    auto antes = test::huella_db(*db);
    db->lock()->exec(c.escribe);
    EXPECT_NE(test::huella_db(*db), antes) << c.que;
    if (c.deshace) db->lock()->exec(c.deshace);
  }
  // Reading it writes nothing.
  EXPECT_EQ(test::huella_db(*db), test::huella_db(*db));
}

}  // namespace
}  // namespace pos

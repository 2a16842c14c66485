// The restaurant's charge keeps its retry keys in the project's one key
// store, and the keys an older version kept in a table of their own move
// there at start-up, still answering a retried charge with its first result.
#include <gtest/gtest.h>

#include <string>

#include "support/restaurante.hpp"

namespace pos::test {
namespace {

class ClavesCobro : public RestauranteTest {
 protected:
  void SetUp() override { caja_abierta(0); }
};

TEST_F(ClavesCobro, ElCobroGuardaSuClaveEnElAlmacenUnico) {
  int64_t sopa = plato("Sopa", 3);
  int64_t p = abrir(mesa("Mesa 1"));
  item(p, sopa, 1);
  auto primero = cobrar(p, 0, "cobro-unico-1");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_idempotencia WHERE comando = 'rest_cerrar_pedido'"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'pos_rest_cobros'"), 0);
  EXPECT_EQ(cobrar(p, 0, "cobro-unico-1"), primero);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
}

TEST_F(ClavesCobro, LasClavesDeLaTablaAntiguaPasanAlAlmacenUnico) {
  int64_t sopa = plato("Sopa", 3);
  int64_t p = abrir(mesa("Mesa 1"));
  item(p, sopa, 1);
  auto primero = cobrar(p, 0, "cobro-antiguo");
  int64_t otro = abrir(mesa("Mesa 2"));
  item(otro, sopa, 1);
  // As an older version kept it: the key in its own table, not in the store.
  sql("CREATE TABLE pos_rest_cobros (clave TEXT PRIMARY KEY, pedido_id INTEGER NOT NULL, subcuenta_id INTEGER, "
      "resultado TEXT NOT NULL, fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')))");
  sql("INSERT INTO pos_rest_cobros (clave, pedido_id, subcuenta_id, resultado) SELECT 'cobro-antiguo', "
      "json_extract(respuesta, '$.pedido_id'), NULL, json_extract(respuesta, '$.resultado') FROM pos_idempotencia WHERE clave = 'rest_cobro:cobro-antiguo'");
  sql("DELETE FROM pos_idempotencia");
  reiniciar();
  sesion_admin();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'pos_rest_cobros'"), 0);
  EXPECT_EQ(cobrar(p, 0, "cobro-antiguo"), primero);
  EXPECT_EQ(err("rest_cerrar_pedido", {{"pedidoId", otro}, {"clave", "cobro-antiguo"}}),
            "Esa clave de cobro ya se usó para otro cobro. Vuelva a intentarlo desde la mesa.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), 1);
}

}  // namespace
}  // namespace pos::test

// Failures inside a transaction: a step may go on only after a failure it
// expects; once SQLite has rolled the transaction back (disk full, I/O error,
// a trigger's RAISE(ROLLBACK)) nothing more runs, the transaction refuses to
// commit and the command fails with nothing half-written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "db/database.hpp"
#include "huella_db.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

// falla(code): an SQL function that fails with the SQLite result code given,
// as the database itself would on a full disk, an I/O error or a busy file.
void funcion_falla(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_error(ctx, "fallo provocado", -1);
  sqlite3_result_error_code(ctx, sqlite3_value_int(argv[0]));
}

void registrar_falla(Conn& c) {
  ASSERT_EQ(sqlite3_create_function_v2(c.raw(), "falla", 1, SQLITE_UTF8, nullptr, funcion_falla, nullptr, nullptr,
                                       nullptr),
            SQLITE_OK);
}

// A bare database with two tables; u's triggers fail on the values 1 and 2.
class Transaccion : public ::testing::Test {
 protected:
  Transaccion() {
    auto c = db_->lock();
    c->exec(R"(CREATE TABLE t (v INTEGER); CREATE TABLE u (v INTEGER);
        CREATE TRIGGER u_revierte BEFORE INSERT ON u WHEN NEW.v = 1 BEGIN SELECT RAISE(ROLLBACK, 'revertido'); END;
        CREATE TRIGGER u_rechaza BEFORE INSERT ON u WHEN NEW.v = 2 BEGIN SELECT RAISE(ABORT, 'rechazado'); END;)");
    registrar_falla(*c);
  }
  int64_t filas(const char* tabla) {
    auto c = db_->lock();
    return c->scalar_i64(std::string("SELECT COUNT(*) FROM ") + tabla).value_or(-1);
  }

  TempDir dir_;
  std::shared_ptr<Database> db_ = Database::open(dir_.path() / "t.db");
};

TEST_F(Transaccion, SoloSeToleraLoEsperadoMientrasSigaAbierta) {
  struct Caso {
    const char* nombre;
    const char* sql;
    bool revertida;  // SQLite rolled the whole transaction back
    bool tolerado;   // a step may ignore it and go on
  };
  const Caso casos[] = {
      {"disparador con RAISE(ROLLBACK)", "INSERT INTO u VALUES (1)", true, false},
      {"error de E/S", "INSERT INTO u VALUES (falla(10))", true, false},
      {"disco lleno que deshace solo la sentencia", "INSERT INTO u VALUES (falla(13))", false, false},
      {"base ocupada", "INSERT INTO u VALUES (falla(5))", false, false},
      {"disparador con RAISE(ABORT)", "INSERT INTO u VALUES (2)", false, true},
      {"tabla que no existe", "INSERT INTO no_existe VALUES (1)", false, true},
      {"restriccion", "INSERT INTO u VALUES (falla(19))", false, true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    {
      auto c = db_->lock();
      c->exec("DELETE FROM t; DELETE FROM u;");
      Transaction tx(*c);
      c->exec("INSERT INTO t VALUES (1)");
      try {
        c->exec(caso.sql);
        ADD_FAILURE() << "la sentencia debía fallar";
      } catch (const DbError& e) {
        EXPECT_TRUE(e.en_transaccion());
        EXPECT_EQ(e.transaccion_revertida(), caso.revertida);
        EXPECT_EQ(c->in_transaction(), !caso.revertida);
        bool tolerado = true;
        try {
          tolerar_fallo(e);
        } catch (const DbError& otra) {
          tolerado = false;
          if (caso.revertida) {
            EXPECT_EQ(std::string(otra.what()).rfind(kTransaccionRevertida, 0), 0u) << otra.what();
          } else {
            EXPECT_STREQ(otra.what(), e.what());
          }
        }
        EXPECT_EQ(tolerado, caso.tolerado);
      }
      if (caso.revertida) {
        // Nothing runs in autocommit behind the command's back.
        EXPECT_THROW(c->exec("INSERT INTO t VALUES (2)"), DbError);
        EXPECT_THROW(c->run("INSERT INTO t VALUES (?1)", 3), DbError);
        EXPECT_FALSE(c->try_exec("INSERT INTO t VALUES (4)"));
        EXPECT_THROW(Transaction otra(*c), DbError);
        try {
          tx.commit();
          ADD_FAILURE() << "la transacción revertida no debía confirmarse";
        } catch (const DbError& e) {
          EXPECT_STREQ(e.what(), kTransaccionRevertida);
          EXPECT_TRUE(e.transaccion_revertida());
        }
      } else {
        tx.commit();
      }
    }
    EXPECT_EQ(filas("t"), caso.revertida ? 0 : 1);
    // The connection is whole again for the next command.
    auto c = db_->lock();
    EXPECT_FALSE(c->in_transaction());
    Transaction tx(*c);
    c->exec("INSERT INTO u VALUES (9)");
    tx.commit();
  }
}

TEST_F(Transaccion, FueraDeUnaTransaccionNadaSeVuelveAFallar) {
  auto c = db_->lock();
  for (const char* sql : {"INSERT INTO u VALUES (falla(10))", "INSERT INTO u VALUES (1)"}) {
    try {
      c->exec(sql);
      ADD_FAILURE() << sql;
    } catch (const DbError& e) {
      EXPECT_FALSE(e.en_transaccion()) << sql;
      EXPECT_NO_THROW(tolerar_fallo(e)) << sql;
    }
  }
  c->exec("INSERT INTO t VALUES (1)");
  EXPECT_EQ(c->scalar_i64("SELECT COUNT(*) FROM t"), 1);
}

TEST_F(Transaccion, PuntoDeGuardadoDentroDeUnaRevertida) {
  {
    auto c = db_->lock();
    Transaction fuera(*c);
    c->exec("INSERT INTO t VALUES (1)");
    {
      Transaction dentro(*c);
      c->exec("INSERT INTO t VALUES (2)");
      EXPECT_THROW(c->exec("INSERT INTO u VALUES (1)"), DbError);
      EXPECT_THROW(dentro.commit(), DbError);
    }
    EXPECT_THROW(fuera.commit(), DbError);
  }
  EXPECT_EQ(filas("t"), 0);
  // A savepoint that fails with an expected error rolls back only itself.
  {
    auto c = db_->lock();
    Transaction fuera(*c);
    c->exec("INSERT INTO t VALUES (1)");
    try {
      Transaction dentro(*c);
      c->exec("INSERT INTO t VALUES (2)");
      c->exec("INSERT INTO u VALUES (2)");
      dentro.commit();
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
    fuera.commit();
  }
  EXPECT_EQ(filas("t"), 1);
}

// ---------------------------------------------------------------- commands

class FallosEnComandos : public VentasTest {
 protected:
  FallosEnComandos() {
    caja_ = abrir_caja();
    auto c = ctx_.db->lock();
    registrar_falla(*c);
  }
  std::string huella() { return huella_db(*ctx_.db); }
  // A temporary trigger on `tabla` whose body is `cuerpo` (e.g. "SELECT RAISE(ROLLBACK, 'x')").
  void disparador(const std::string& momento, const std::string& cuerpo) {
    sql("DROP TRIGGER IF EXISTS temp.provocado; CREATE TEMP TRIGGER provocado " + momento + " BEGIN " + cuerpo +
        "; END;");
  }
  void sin_disparador() { sql("DROP TRIGGER IF EXISTS temp.provocado"); }

  int64_t caja_;
};

constexpr const char* kRevierte = "SELECT RAISE(ROLLBACK, 'sin espacio')";
constexpr const char* kRechaza = "SELECT RAISE(ABORT, 'rechazado')";
constexpr const char* kErrorES = "SELECT falla(10)";

TEST_F(FallosEnComandos, VentaConPasoQueFallaDentroDeLaTransaccion) {
  int64_t p = producto("Arroz", 100);
  int64_t q = producto("Yogur", 10, 1, {{"requiere_caducidad", true}});
  lote(q, "2030-01-01", 10);
  int64_t combo = producto("Combo", 0, 1, {{"tipo_producto", "COMBO_FIJO"}});
  componente(combo, p, 2);
  int64_t viejo = producto("Combo viejo", 0);  // "SIMPLE" with components: retyped on sale
  componente(viejo, p, 1);
  stock_en_establecimiento(p, establecimiento_nuevo("002", "Sucursal"), 20);
  config("multi_almacen_activo", "1");
  config("terminal_establecimiento", "002");

  json mixta = pedido(json::array({linea(p, 1, 10)}), "MIXTO");
  mixta["pagos"] = json::array({json{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                                json{{"forma_pago", "TARJETA"}, {"monto", 6}}});
  const json simple = pedido(json::array({linea(p, 1, 10)}));

  struct Caso {
    const char* nombre;
    std::string momento;
    const char* cuerpo;
    json venta;
    bool vende;  // the step's failure is one the sale goes on without
  };
  // A sale writes no row of its drawer (the drawer's figures are read from its sales).
  const Caso casos[] = {
      {"movimiento revertido", "AFTER INSERT ON movimientos_inventario", kRevierte, simple, false},
      {"movimiento con error de E/S", "AFTER INSERT ON movimientos_inventario", kErrorES, simple, false},
      {"lote revertido", "AFTER UPDATE ON lotes_caducidad", kRevierte, pedido(json::array({linea(q, 1, 2)})), false},
      {"stock del establecimiento revertido", "AFTER UPDATE ON stock_establecimiento", kRevierte, simple, false},
      {"componente del combo revertido", "AFTER INSERT ON venta_detalle_combo", kRevierte,
       pedido(json::array({linea(combo, 1, 5)})), false},
      {"cambio de tipo revertido", "AFTER UPDATE OF tipo_producto ON productos", kRevierte,
       pedido(json::array({linea(viejo, 1, 5)})), false},
      {"forma de pago revertida", "AFTER UPDATE OF forma_pago ON ventas", kRevierte, mixta, false},
      {"movimiento rechazado", "BEFORE INSERT ON movimientos_inventario", kRechaza, simple, true},
      {"componente del combo rechazado", "BEFORE INSERT ON venta_detalle_combo", kRechaza,
       pedido(json::array({linea(combo, 1, 5)})), true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    disparador(c.momento, c.cuerpo);
    auto antes = huella();
    auto r = invoke("registrar_venta", {{"venta", c.venta}});
    EXPECT_EQ(r.has_value(), c.vende) << (r ? r->dump() : r.error().texto());
    if (!c.vende) {
      if (!r) {
        EXPECT_EQ(r.error().rfind(kTransaccionRevertida, 0), 0u) << r.error();
      }
      EXPECT_EQ(huella(), antes);
    }
    sin_disparador();
  }
  // After all that, an ordinary sale takes the next number.
  auto r = vender(simple);
  EXPECT_EQ(r["venta"]["numero"], "NV-000000003");
}

TEST_F(FallosEnComandos, AnulacionConPasoQueFalla) {
  int64_t p = producto("Arroz", 100);
  int64_t q = producto("Yogur", 10, 1, {{"requiere_caducidad", true}});
  lote(q, "2030-01-01", 10);
  json credito = pedido(json::array({linea(p, 1, 10)}), "CREDITO");
  credito["es_fiado"] = true;
  credito["cliente_id"] = cliente_con_credito("Cliente fiado");
  struct Caso {
    const char* nombre;
    std::string momento;
    json venta;
  };
  const Caso casos[] = {
      {"lote", "AFTER UPDATE ON lotes_caducidad", pedido(json::array({linea(q, 2, 3)}))},
      {"cuenta por cobrar", "AFTER DELETE ON cuentas_por_cobrar", credito},
      {"movimiento", "AFTER INSERT ON movimientos_inventario", pedido(json::array({linea(p, 2, 3)}))},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t id = vender_id(c.venta);
    for (const char* cuerpo : {kRevierte, kErrorES}) {
      disparador(c.momento, cuerpo);
      auto antes = huella();
      EXPECT_FALSE(err("anular_venta", {{"ventaId", id}, {"motivo", "cliente desiste"}}).empty()) << cuerpo;
      EXPECT_EQ(huella(), antes) << cuerpo;
      sin_disparador();
    }
    ok("anular_venta", {{"ventaId", id}, {"motivo", "cliente desiste"}});
  }
}

TEST_F(FallosEnComandos, CajaEscribeSusDosPasosJuntos) {
  // Counted 5.00: the cash the closing's deposit below takes to the bank.
  cerrar(5, "sobrante de prueba");
  struct Caso {
    const char* nombre;
    std::string momento;
    const char* comando;
    json args;
  };
  // Each command writes its row and then a second step whose failure it would ignore.
  const Caso casos[] = {
      {"apertura y su evento", "BEFORE INSERT ON caja_eventos", "abrir_caja", {{"montoInicial", 0}}},
      {"deposito y su evento", "BEFORE INSERT ON caja_eventos", "registrar_deposito_cierre",
       {{"cajaId", caja_}, {"monto", 5}, {"bancoId", 1}}},
      {"cierre y su evento", "BEFORE INSERT ON caja_eventos", "cerrar_caja",
       {{"montoReal", 20}, {"motivoDescuadre", "conteo de prueba"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const char* cuerpo : {kRevierte, kErrorES}) {
      disparador(c.momento, cuerpo);
      auto antes = huella();
      EXPECT_FALSE(invoke(c.comando, c.args).has_value()) << cuerpo;
      EXPECT_EQ(huella(), antes) << cuerpo;
    }
    // A failure the step expects is still ignored: the command stands without it.
    disparador(c.momento, kRechaza);
    auto r = invoke(c.comando, c.args);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    sin_disparador();
    // The session opened here holds the cash the next commands move.
    if (std::string(c.comando) == "abrir_caja")
      ok("registrar_ingreso_caja", {{"monto", 20}, {"motivo", "fondo de cambio"}});
  }
}

TEST_F(FallosEnComandos, CatalogoConPasosQueFallan) {
  int64_t p = producto("Arroz", 100);
  json mayorista = {{"nombre", "Mayorista"}, {"es_default", false}, {"activo", true}};
  int64_t lista = ok("crear_lista_precio", {{"lista", mayorista}}).get<int64_t>();
  ok("guardar_unidades_producto", {{"productoId", p}, {"unidades", {{{"nombre", "Funda"}, {"factor", 5}}}}});
  struct Caso {
    const char* nombre;
    std::string momento;
    const char* comando;
    json args;
  };
  const Caso casos[] = {
      {"precio por lista de una unidad", "BEFORE INSERT ON precios_unidad_lista", "guardar_unidades_producto",
       {{"productoId", p},
        {"unidades",
         {{{"nombre", "Caja"}, {"factor", 12}, {"precios_lista", {{{"lista_precio_id", lista}, {"precio", 9}}}}}}}}},
      {"serie", "BEFORE INSERT ON numeros_serie WHEN NEW.serial = 'B2'", "registrar_series",
       {{"productoId", p}, {"seriales", {"A1", "B2", "C3"}}}},
      {"borrado de un producto con historia", "BEFORE UPDATE ON productos", "eliminar_producto", {{"id", p}}},
  };
  // The product has history, so deleting it falls back to taking it out of service.
  vender(pedido(json::array({linea(p, 100, 1)})));
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const char* cuerpo : {kRevierte, kErrorES}) {
      disparador(c.momento, cuerpo);
      auto antes = huella();
      EXPECT_FALSE(invoke(c.comando, c.args).has_value()) << cuerpo;
      EXPECT_EQ(huella(), antes) << cuerpo;
    }
    sin_disparador();
  }
}

}  // namespace
}  // namespace pos::test

/* The raw SQLite limit of a sale-shaped transaction, the anchor a durable
 * sale is measured against: 1 sale header, 3 lines, 3 stock reads and
 * updates, 3 movement rows, 1 payment, 1 cash update, 1 sequence read and
 * update, in one BEGIN IMMEDIATE ... COMMIT, on its own minimal schema; WAL,
 * synchronous FULL (as the program runs) unless asked for NORMAL. It is the
 * thing itself, not the program's code: the program's sale is compared with
 * it, never built from it.
 *
 * Written in C that a C++ compiler also takes: bench_venta_cruda runs it on
 * its own and bench_registrar_venta runs it beside the program's sale.
 */
#ifndef POS_BENCH_VENTA_CRUDA_H
#define POS_BENCH_VENTA_CRUDA_H

#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>

typedef struct {
  sqlite3* db;
  sqlite3_stmt *seq, *upseq, *ins_v, *ins_d, *sel_s, *up_s, *ins_m, *ins_p, *up_c;
  long vendidas;
} VentaCruda;

static void venta_cruda_x(sqlite3* db, const char* s) {
  char* e = 0;
  if (sqlite3_exec(db, s, 0, 0, &e) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", s, e ? e : "?");
    exit(1);
  }
}

static sqlite3_stmt* venta_cruda_preparar(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = 0;
  if (sqlite3_prepare_v2(db, sql, -1, &st, 0) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    exit(1);
  }
  return st;
}

/* A new database at `path` (any file there is removed first) with its
 * 1,000 products, one drawer and one sequence. */
static void venta_cruda_abrir(VentaCruda* v, const char* path, int normal) {
  sqlite3* db;
  char q[200];
  int i;
  remove(path);
  if (sqlite3_open(path, &db) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", path, sqlite3_errmsg(db));
    exit(1);
  }
  v->db = db;
  v->vendidas = 0;
  venta_cruda_x(db, "PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
  venta_cruda_x(db, normal ? "PRAGMA synchronous=NORMAL;" : "PRAGMA synchronous=FULL;");
  venta_cruda_x(db,
      "CREATE TABLE productos(id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT, precio REAL, stock REAL);"
      "CREATE TABLE ventas(id INTEGER PRIMARY KEY AUTOINCREMENT, numero TEXT UNIQUE, fecha TEXT DEFAULT (datetime('now','localtime')), subtotal REAL, iva REAL, total REAL, caja_id INTEGER);"
      "CREATE TABLE venta_detalles(id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER REFERENCES ventas(id), producto_id INTEGER REFERENCES productos(id), cantidad REAL, precio REAL, subtotal REAL);"
      "CREATE INDEX idx_vd_venta ON venta_detalles(venta_id);"
      "CREATE TABLE movimientos_inventario(id INTEGER PRIMARY KEY AUTOINCREMENT, producto_id INTEGER, tipo TEXT, cantidad REAL, stock_anterior REAL, stock_nuevo REAL, referencia_id INTEGER, created_at TEXT DEFAULT (datetime('now','localtime')));"
      "CREATE INDEX idx_mov_prod ON movimientos_inventario(producto_id);"
      "CREATE TABLE pagos_venta(id INTEGER PRIMARY KEY AUTOINCREMENT, venta_id INTEGER, forma TEXT, monto REAL);"
      "CREATE TABLE caja(id INTEGER PRIMARY KEY AUTOINCREMENT, monto_ventas REAL, monto_esperado REAL);"
      "CREATE TABLE secuenciales(id INTEGER PRIMARY KEY AUTOINCREMENT, tipo TEXT UNIQUE, siguiente INTEGER);");
  venta_cruda_x(db, "BEGIN");
  for (i = 0; i < 1000; i++) {
    snprintf(q, sizeof q, "INSERT INTO productos(nombre,precio,stock) VALUES('P%d',1.5,1e9)", i);
    venta_cruda_x(db, q);
  }
  venta_cruda_x(db, "INSERT INTO caja(monto_ventas,monto_esperado) VALUES(0,0)");
  venta_cruda_x(db, "INSERT INTO secuenciales(tipo,siguiente) VALUES('NV',1)");
  venta_cruda_x(db, "COMMIT");
  v->seq = venta_cruda_preparar(db, "SELECT siguiente FROM secuenciales WHERE tipo='NV'");
  v->upseq = venta_cruda_preparar(db, "UPDATE secuenciales SET siguiente=siguiente+1 WHERE tipo='NV'");
  v->ins_v = venta_cruda_preparar(db, "INSERT INTO ventas(numero,subtotal,iva,total,caja_id) VALUES(?1,?2,?3,?4,1)");
  v->ins_d = venta_cruda_preparar(db, "INSERT INTO venta_detalles(venta_id,producto_id,cantidad,precio,subtotal) VALUES(?1,?2,?3,?4,?5)");
  v->sel_s = venta_cruda_preparar(db, "SELECT stock FROM productos WHERE id=?1");
  v->up_s = venta_cruda_preparar(db, "UPDATE productos SET stock=stock-?2 WHERE id=?1");
  v->ins_m = venta_cruda_preparar(db, "INSERT INTO movimientos_inventario(producto_id,tipo,cantidad,stock_anterior,stock_nuevo,referencia_id) VALUES(?1,'VENTA',?2,?3,?4,?5)");
  v->ins_p = venta_cruda_preparar(db, "INSERT INTO pagos_venta(venta_id,forma,monto) VALUES(?1,'EFECTIVO',?2)");
  v->up_c = venta_cruda_preparar(db, "UPDATE caja SET monto_ventas=monto_ventas+?1, monto_esperado=monto_esperado+?1 WHERE id=1");
}

/* One sale, in its own transaction. */
static void venta_cruda_vender(VentaCruda* v) {
  sqlite3* db = v->db;
  long i = v->vendidas++;
  long s, vid;
  int l;
  char num[32];
  venta_cruda_x(db, "BEGIN IMMEDIATE");
  sqlite3_step(v->seq);
  s = (long)sqlite3_column_int64(v->seq, 0);
  sqlite3_reset(v->seq);
  snprintf(num, sizeof num, "001-001-%09ld", s);
  sqlite3_bind_text(v->ins_v, 1, num, -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(v->ins_v, 2, 4.5);
  sqlite3_bind_double(v->ins_v, 3, 0.68);
  sqlite3_bind_double(v->ins_v, 4, 5.18);
  sqlite3_step(v->ins_v);
  sqlite3_reset(v->ins_v);
  vid = (long)sqlite3_last_insert_rowid(db);
  for (l = 0; l < 3; l++) {
    int pid = 1 + (int)((i * 3 + l) % 1000);
    double st;
    sqlite3_bind_int64(v->ins_d, 1, vid);
    sqlite3_bind_int(v->ins_d, 2, pid);
    sqlite3_bind_double(v->ins_d, 3, 1);
    sqlite3_bind_double(v->ins_d, 4, 1.5);
    sqlite3_bind_double(v->ins_d, 5, 1.5);
    sqlite3_step(v->ins_d);
    sqlite3_reset(v->ins_d);
    sqlite3_bind_int(v->sel_s, 1, pid);
    sqlite3_step(v->sel_s);
    st = sqlite3_column_double(v->sel_s, 0);
    sqlite3_reset(v->sel_s);
    sqlite3_bind_int(v->up_s, 1, pid);
    sqlite3_bind_double(v->up_s, 2, 1);
    sqlite3_step(v->up_s);
    sqlite3_reset(v->up_s);
    sqlite3_bind_int(v->ins_m, 1, pid);
    sqlite3_bind_double(v->ins_m, 2, 1);
    sqlite3_bind_double(v->ins_m, 3, st);
    sqlite3_bind_double(v->ins_m, 4, st - 1);
    sqlite3_bind_int64(v->ins_m, 5, vid);
    sqlite3_step(v->ins_m);
    sqlite3_reset(v->ins_m);
  }
  sqlite3_bind_int64(v->ins_p, 1, vid);
  sqlite3_bind_double(v->ins_p, 2, 5.18);
  sqlite3_step(v->ins_p);
  sqlite3_reset(v->ins_p);
  sqlite3_bind_double(v->up_c, 1, 5.18);
  sqlite3_step(v->up_c);
  sqlite3_reset(v->up_c);
  sqlite3_step(v->upseq);
  sqlite3_reset(v->upseq);
  venta_cruda_x(db, "COMMIT");
}

/* The statements one sale runs (BEGIN and COMMIT included). */
enum { kSentenciasVentaCruda = 1 + 1 + 1 + 3 * 4 + 1 + 1 + 1 + 1 };

static void venta_cruda_cerrar(VentaCruda* v) {
  sqlite3_stmt* st[] = {v->seq, v->upseq, v->ins_v, v->ins_d, v->sel_s, v->up_s, v->ins_m, v->ins_p, v->up_c};
  size_t i;
  for (i = 0; i < sizeof st / sizeof st[0]; i++) sqlite3_finalize(st[i]);
  sqlite3_close(v->db);
  v->db = 0;
}

#endif

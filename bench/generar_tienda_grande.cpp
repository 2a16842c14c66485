// Writes the data of a busy shop over four months into a new database made by
// the application's own opening: 20,000 products (categories, lots, combos,
// sale units and presentations), 5,000 customers, a million sales with three
// million lines, their payments and inventory movements, 1 % of them voided
// with their reversal movements, 3,000 closed cash sessions and the one open
// now, and receivables for 5 % of the sales. The third month is the busiest:
// it holds 28 % of the sales (280,000 of a million), each of the others 24 %.
//
// The rows have the shape the commands write (numbers, states, dates as
// local 'YYYY-MM-DD HH:MM:SS' texts, stock chained movement by movement); the
// values come from a fixed hash, so two runs give the same database. The work
// is SQL: a few insert-selects over numbered rows, with the large tables'
// indexes dropped while they fill and made again at the end with the
// statements the opening wrote. Run by hand (scripts/bench-escala); a million
// sales take a minute or two.
//
//   generar_tienda_grande <archivo.db> [--ventas N]
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "db/abrir_db.hpp"
#include "db/esquema.hpp"
#include "util/credencial.hpp"

namespace {

using Reloj = std::chrono::steady_clock;

// splitmix64 of (a, b): the fixed "random" value of row a for purpose b.
void hx(sqlite3_context* ctx, int, sqlite3_value** v) {
  uint64_t x = static_cast<uint64_t>(sqlite3_value_int64(v[0])) * 0x9E3779B97F4A7C15ull +
               static_cast<uint64_t>(sqlite3_value_int64(v[1])) * 0xD1B54A32D192ED03ull;
  // The shifts and multiplications carry the high bits down into the low ones. The queries take
  // the result modulo small numbers such as 10 or 100, so without this mixing neighbouring rows
  // would show visible patterns.
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  // Dropping one bit keeps the result from being negative as a signed 64-bit integer. SQLite's %
  // keeps the sign of its left operand, so a negative value would give negative remainders and
  // with them customer ids, prices or line counts outside their ranges.
  sqlite3_result_int64(ctx, static_cast<int64_t>(x >> 1));
}

// Runs the load steps one after another on a borrowed connection and prints how long each took. It
// owns nothing, so the lock that c comes from has to outlive it.
struct Generador {
  pos::Conn& c;
  // Taken when the object is built, which main does after the opening and the dropping of indexes
  // and triggers. The total printed at the end therefore leaves those out, but includes the
  // rebuilding of the indexes and the final pass.
  Reloj::time_point t0 = Reloj::now();

  // The text may hold several statements, run in order. A step usually fills temporary tables that
  // later steps read, so the order of the calls in main is part of the logic: the headers need the
  // session times, the lines need the headers, and totals, movements and payments need the lines
  // or the sales made from them.
  void paso(const char* nombre, const std::string& sql) {
    auto t = Reloj::now();
    c.exec(sql);
    std::printf("  %-44s %7.2f s\n", nombre, std::chrono::duration<double>(Reloj::now() - t).count());
    // Output that goes to a file or a pipe is buffered in full, so without the flush the progress
    // of a long run would appear only at the end.
    std::fflush(stdout);
  }
};

// The large tables whose indexes are dropped during the load.
constexpr const char* kTablasGrandes =
    "('ventas', 'venta_detalles', 'movimientos_inventario', 'pagos_venta', 'cuentas_por_cobrar', 'pagos_cuenta', "
    "'venta_detalle_combo')";
// Both lists are pasted as they are into the IN and NOT IN clauses of the query on sqlite_master,
// hence the parentheses and quotes. An index named here is kept up during the load, so the step
// filling its table should insert in the order of its key; the ORDER BY of those steps is there
// for that.
constexpr const char* kIndicesEnOrden =
    "('idx_ventas_numero', 'idx_ventas_fecha', 'idx_venta_detalles_venta', 'idx_mov_inv_fecha', "
    "'idx_pagos_venta_venta', 'idx_vd_combo_detalle')";

}  // namespace

// Opens the new database, sets the connection up for a bulk load, removes the costly indexes and
// triggers, and fills the tables inside one transaction. After the commit it rebuilds the indexes,
// runs the schema step again and checks the references. Rows are linked by ids worked out from
// formulas rather than looked up, so a change to one step's numbering must be carried into the
// steps that repeat the formula.
int main(int argc, char** argv) {
  CLI::App app{"Base de datos de una tienda grande (cuatro meses de ventas, uno de ellos el más concurrido)"};
  std::string archivo;
  int64_t ventas = 1000000;
  app.add_option("archivo", archivo, "Archivo de base de datos a crear (no debe existir)")->required();
  // The lower limit keeps all sessions supplied with sales: 100 sales give 3 closed sessions
  // sharing 75 and an open one with 25. The step for the sale headers divides by both of those
  // counts, and in SQLite a division by zero gives NULL, which would leave sales without a session
  // or a time.
  app.add_option("--ventas", ventas, "Número de ventas")->check(CLI::Range(int64_t{100}, int64_t{100000000}));
  CLI11_PARSE(app, argc, argv);

  // Checked before the opening, which would create the file or open the one that is there. The
  // load gives products, customers and sales fixed ids, so it needs a database that holds no such
  // rows yet; a second run over the same file would collide with the first.
  if (std::filesystem::exists(archivo)) {
    std::fprintf(stderr, "%s ya existe\n", archivo.c_str());
    return 1;
  }
  // The last 200 products are combos, and their components are picked modulo productos - 200, so
  // the product count must stay above 200. It must also share no factor with 7919, by which the
  // line step multiplies a popularity rank to scatter the best sellers over the ids; with a common
  // factor many products would never be sold.
  const int64_t productos = 20000, clientes = 5000;
  // About one closed session for every 333 sales, and never fewer than three. The multiplication
  // comes first because 3000 / 1000000 is 0 in integers: a million sales give 3,000 sessions,
  // while 100 give 0 and are raised to 3. The largest number accepted keeps the product at
  // 300,000,000,000, well within 64 bits.
  const int64_t cajas = std::max<int64_t>(3, ventas * 3000 / 1000000);
  // The open session gets the same share as a closed one: 1,000,000 / 3,001 is 333. The remainder
  // of the division stays with the closed sessions, 999,667 sales here, so the two counts always
  // add up to the number asked for. Sales are numbered in time order: ids up to en_cajas_cerradas
  // fall in closed sessions and the ones after it in the open one.
  const int64_t en_caja_abierta = ventas / (cajas + 1);
  const int64_t en_cajas_cerradas = ventas - en_caja_abierta;

  auto db = pos::abrir_db(archivo);
  // Held until main returns. The function hx, the temporary tables and most of the settings below
  // belong to this one connection, and c refers to what the lock gives access to. Being declared
  // after db, the lock is released before db is destroyed.
  auto lock = db->lock();
  pos::Conn& c = *lock;
  // Must come before the first step that calls hx. The fixed count of two arguments is what lets
  // the function read v[0] and v[1] without a check. It exists only while this connection is open,
  // so it may be used in the insert-selects but not in a trigger, view or index that stays in the
  // file.
  sqlite3_create_function_v2(c.raw(), "hx", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, hx, nullptr, nullptr,
                             nullptr);
  // With no journal there is nothing to roll back to: a run that stops half-way leaves a file that
  // has to be deleted and generated again. Foreign keys are off because some steps insert children
  // first, such as sales before their cash sessions; SQLite ignores that setting inside a
  // transaction, so it precedes BEGIN. The negative cache size counts KiB, close to 1 GB, and the
  // temporary tables stay in memory, so a large --ventas needs a machine with memory to match.
  c.exec(
      "PRAGMA journal_mode = DELETE; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
      "PRAGMA cache_size = -1000000; PRAGMA temp_store = MEMORY; PRAGMA foreign_keys = OFF; PRAGMA threads = 4;");

  // Indexes whose key grows with the rows (dates, numbers, the sale of a
  // line) stay: the rows arrive in their order.
  std::vector<std::string> indices;
  {
    // Indexes that SQLite makes by itself for UNIQUE and PRIMARY KEY constraints have a NULL sql
    // and cannot be dropped, so they are filtered out and stay active during the load. The order
    // by rowid lets the rebuilding follow the order of the schema table.
    auto st = c.prepare(std::string("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                    "AND tbl_name IN ") +
                        kTablasGrandes + " AND name NOT IN " + kIndicesEnOrden + " ORDER BY rowid");
    // Names are collected first and the indexes dropped after the loop, because SQLite refuses to
    // drop an index while a query on the same connection is still reading. Once the loop has
    // stepped to the end, the query no longer counts as running.
    std::vector<std::string> nombres;
    while (st.step()) {
      nombres.push_back(st.text(0));
      // After the drop this text is the only record of the index's definition. It is run again
      // word for word after the load, so uniqueness, partial conditions and column order come back
      // as they were.
      indices.push_back(st.text(1));
    }
    for (const auto& n : nombres) c.exec("DROP INDEX \"" + n + "\"");
  }

  // The running totals of sold products and the per-day totals of the sales
  // are filled at the end by the opening pass, in one go, rather than row by
  // row by their triggers.
  c.exec(R"(DROP TRIGGER IF EXISTS trg_pos_vendido_linea_alta; DROP TRIGGER IF EXISTS trg_pos_vendido_linea_baja;
            DROP TRIGGER IF EXISTS trg_pos_vendido_linea_cambio; DROP TRIGGER IF EXISTS trg_pos_vendido_venta_cambio;
            DROP TRIGGER IF EXISTS trg_pos_vendido_venta_baja; DROP TRIGGER IF EXISTS trg_pos_ventas_dia_alta;
            DROP TRIGGER IF EXISTS trg_pos_ventas_dia_cambio; DROP TRIGGER IF EXISTS trg_pos_ventas_dia_baja;
            DROP TRIGGER IF EXISTS trg_pos_ventas_dia_linea_alta; DROP TRIGGER IF EXISTS trg_pos_ventas_dia_linea_baja;
            DROP TRIGGER IF EXISTS trg_pos_ventas_dia_linea_cambio; DROP TRIGGER IF EXISTS trg_pos_ventas_dia_venta_cambio;
            DROP TRIGGER IF EXISTS trg_pos_ventas_dia_venta_baja;)");

  Generador g{c};
  std::printf("%s: %lld ventas, %lld cajas cerradas\n", archivo.c_str(), static_cast<long long>(ventas),
              static_cast<long long>(cajas));
  // One transaction covers all the load steps, so SQLite does not commit after each statement. The
  // settings for foreign keys and WAL cannot be changed until it ends.
  c.exec("BEGIN");

  // Time line: the first session opens 122 days ago; the sessions follow
  // one another (each lasts 45 minutes, 35 to 60 minutes apart), closer in
  // the third month, and the one still open began six hours ago.
  g.paso("parametros", fmt::format(R"(
CREATE TEMP TABLE p AS SELECT {0} AS n_ventas, {1} AS n_productos, {2} AS n_clientes, {3} AS n_cajas,
  {4} AS n_cerradas, {5} AS n_abierta, julianday('now', 'localtime') AS ahora,
  julianday('now', 'localtime') - 122.5 AS inicio;
CREATE TEMP TABLE ap (k INTEGER PRIMARY KEY, a REAL);
INSERT INTO ap
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n, p WHERE k < p.n_cajas),
u AS (SELECT k, (k - 1) * 1.0 / p.n_cajas AS u FROM n, p)
SELECT k, p.inicio + CASE WHEN u < 0.24 THEN u / 0.24 * 30.5 WHEN u < 0.48 THEN 30.5 + (u - 0.24) / 0.24 * 30.5
                          WHEN u < 0.76 THEN 61 + (u - 0.48) / 0.28 * 30.5 ELSE 91.5 + (u - 0.76) / 0.24 * 30.5 END
  FROM u, p;
)",
                                   ventas, productos, clientes, cajas, en_cajas_cerradas, en_caja_abierta));

  // Users: the administrator of the opening plus three cashiers.
  {
    // The order matters, because later steps refer to these users by number. With the
    // administrator as id 1 they become 2, 3 and 4. Sessions and sales take user 2 + k % 2, so
    // session 1 belongs to user 3 and session 2 to user 2, while user 4 is written as the one who
    // verifies transfers and confirms payments on account.
    const char* nombres[] = {"MARIA CAJERA", "JOSE CAJERO", "ANA SUPERVISORA"};
    const char* pines[] = {"1111", "2222", "3333"};
    for (int i = 0; i < 3; ++i) {
      // Each user gets a salt of their own, and the same value must go both into the hash and into
      // the row: with a different one stored, the hash could not be reproduced from the PIN.
      auto sal = pos::generar_salt();
      c.run("INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, activo, permisos) VALUES (?1, ?2, ?3, ?4, 1, '{}')",
            nombres[i], pos::hash_credencial(sal, pines[i]), sal, i == 2 ? "ADMIN" : "CAJERO");
    }
  }

  // The UPDATEs change only keys that the opening has already written; a missing key would be
  // passed over without an error. The RUC set here is repeated inside the access keys of the
  // invoices, so the two must be changed together. Later steps use the first bank as banco_id 1.
  // The product step assigns category numbers 1 to 40 by formula, which relies on this list having
  // 40 names, with services last.
  g.paso("configuracion, categorias, bancos", R"(
UPDATE config SET value = 'Comercial La Escala' WHERE key = 'nombre_negocio';
UPDATE config SET value = '1790012344001' WHERE key = 'ruc';
UPDATE config SET value = '1' WHERE key = 'modulo_caducidad';
INSERT INTO cuentas_banco (nombre, tipo_cuenta, numero_cuenta, titular) VALUES
  ('Banco Pichincha', 'CORRIENTE', '2100123456', 'Comercial La Escala'),
  ('Banco Guayaquil', 'AHORROS', '0012345678', 'Comercial La Escala');
INSERT INTO categorias (nombre, descripcion)
  SELECT value, 'Categoria ' || value FROM json_each('["Abarrotes","Lacteos","Bebidas","Limpieza","Cuidado personal",
    "Panaderia","Carnes","Embutidos","Frutas","Verduras","Congelados","Snacks","Dulces","Licores","Cigarrillos",
    "Papeleria","Ferreteria","Electricos","Plasticos","Mascotas","Bebes","Farmacia","Hogar","Cocina","Jardin",
    "Automotriz","Juguetes","Regalos","Textiles","Calzado","Tecnologia","Telefonia","Deportes","Escolar","Oficina",
    "Granos","Enlatados","Aceites","Condimentos","Servicios"]');
)");

  // Properties follow from the id, so other steps can work them out again: every 97th product is a
  // service, every 11th is sold by the kilo, and ids above np - 200 are combos. Prices run from
  // 0.25 to 40.24, with the cost at 70 % and, for every 13th product, a minimum at 80 %: a
  // remainder of 975 gives a price of 10.00, a cost of 7.00 and a minimum of 8.00. Stock starts at
  // 0 and is set by the movements step once the quantities sold are known.
  g.paso("productos", R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n, p WHERE i < p.n_productos),
pal(k, w) AS (SELECT key, value FROM json_each('["Arroz","Leche","Pan","Queso","Yogurt","Galleta","Atun","Aceite",
  "Azucar","Sal","Cafe","Te","Jugo","Agua","Cola","Cerveza","Vino","Harina","Fideo","Jabon","Shampoo","Papel",
  "Detergente","Cloro","Vela","Fosforo","Pila","Foco","Cable","Cuaderno","Lapiz","Mantequilla","Huevos","Pollo",
  "Carne","Sardina","Avena","Miel","Chocolate","Cereal"]')),
mar(k, w) AS (SELECT key, value FROM json_each('["Nestle","Toni","Supermaxi","Pronaca","Facundo","Real","Sumesa",
  "Oriental","Coca","Pilsener","Don Gustavo","Alpina","Kiosko","La Favorita","Indurama"]')),
f AS (SELECT i, p.n_productos AS np, hx(i, 1) AS h1, hx(i, 2) AS h2 FROM n, p)
INSERT INTO productos (id, codigo, codigo_barras, nombre, descripcion, categoria_id, precio_costo, precio_venta,
    precio_minimo, iva_porcentaje, incluye_iva, stock_actual, stock_minimo, unidad_medida, es_servicio, activo,
    requiere_caducidad, no_controla_stock, tipo_producto, costo_promedio, created_at, updated_at)
SELECT i, 'P' || printf('%04d', i), '786' || printf('%010d', i),
       CASE WHEN i > np - 200 THEN 'Combo ' || (SELECT w FROM pal WHERE k = i % 40) || ' ' || (i - np + 200)
            WHEN i % 97 = 0 THEN 'Servicio ' || (SELECT w FROM pal WHERE k = i % 40) || ' ' || i
            ELSE (SELECT w FROM pal WHERE k = i % 40) || ' ' || (SELECT w FROM mar WHERE k = (i / 40) % 15) || ' '
                 || (1 + h1 % 999) || CASE WHEN i % 11 = 0 THEN 'kg' WHEN h1 % 2 = 0 THEN 'g' ELSE 'ml' END END,
       'Presentacion ' || (SELECT w FROM pal WHERE k = (i / 7) % 40) || ' lote ' || (h2 % 100000),
       1 + (i * 7) % 39 + CASE WHEN i % 97 = 0 THEN 39 - (i * 7) % 39 ELSE 0 END,
       round((25 + h1 % 4000) / 100.0 * 0.7, 2), round((25 + h1 % 4000) / 100.0, 2),
       CASE WHEN i % 13 = 0 THEN round((25 + h1 % 4000) / 100.0 * 0.8, 2) ELSE 0 END,
       CASE WHEN i % 10 < 7 THEN 15 ELSE 0 END, 1, 0, 5 + h2 % 20,
       CASE WHEN i % 11 = 0 THEN 'KG' ELSE 'UND' END,
       CASE WHEN i % 97 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i % 20 = 19 THEN 0 ELSE 1 END,
       CASE WHEN i % 7 = 0 AND i % 97 != 0 AND i <= np - 200 THEN 1 ELSE 0 END,
       CASE WHEN i % 211 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i > np - 200 THEN 'COMBO_FIJO' ELSE 'SIMPLE' END,
       round((25 + h1 % 4000) / 100.0 * 0.7, 2),
       datetime((SELECT inicio FROM p) - 2 + i / 100000.0), datetime((SELECT inicio FROM p) - 2 + i / 100000.0)
  FROM f;
INSERT INTO precios_producto (lista_precio_id, producto_id, precio)
  SELECT (SELECT id FROM listas_precios WHERE es_default = 1), id, precio_venta FROM productos;
)");

  // Component ids stay within 1 to np - 200, so a combo never contains another: combo 19801 gets
  // two of product 32 and one each of 1009 and 1986. The box costs 95 % of twelve units, and its
  // factor of 12 is what the line step looks for. Each product with expiry dates gets three lots:
  // one expired and empty, one ending between 10 days ago and 289 days ahead, and a later one.
  // They are inserted in that order because the lines find the second lot by its id.
  g.paso("combos, unidades, presentaciones, lotes", R"(
WITH RECURSIVE j(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM j WHERE k < 2)
INSERT INTO producto_componentes (producto_padre_id, producto_hijo_id, cantidad, orden)
  SELECT pr.id, ((pr.id * 31 + j.k * 977) % (p.n_productos - 200)) + 1, 1 + (j.k = 0), j.k
    FROM productos pr, j, p WHERE pr.tipo_producto = 'COMBO_FIJO' ORDER BY pr.id, j.k;
INSERT INTO unidades_producto (producto_id, nombre, abreviatura, factor, precio, es_base, orden, tipo_unidad_id)
  SELECT id, 'Unidad', 'UND', 1, precio_venta, 1, 0, (SELECT id FROM tipos_unidad WHERE nombre = 'Unidad')
    FROM productos WHERE id % 10 = 3 AND tipo_producto = 'SIMPLE' AND es_servicio = 0
  UNION ALL
  SELECT id, 'Caja x12', 'CJ', 12, round(precio_venta * 12 * 0.95, 2), 0, 1, (SELECT id FROM tipos_unidad WHERE nombre = 'Caja')
    FROM productos WHERE id % 10 = 3 AND tipo_producto = 'SIMPLE' AND es_servicio = 0
  ORDER BY 1, 7;
INSERT INTO producto_presentaciones (producto_id, nombre, factor, precio_costo, codigo_barras, orden)
  SELECT id, 'Paquete x6', 6, round(precio_costo * 6, 2), '787' || printf('%010d', id), 0
    FROM productos WHERE id % 20 = 5 AND tipo_producto = 'SIMPLE' AND es_servicio = 0;
WITH RECURSIVE j(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM j WHERE k < 2)
INSERT INTO lotes_caducidad (producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial, observacion,
    fecha_ingreso, fecha_elaboracion)
  SELECT pr.id, 'L' || printf('%05d', pr.id) || '-' || j.k,
         date(p.ahora, printf('%+d days', CASE j.k WHEN 0 THEN -120 + hx(pr.id, 10) % 100
                                                   WHEN 1 THEN -10 + hx(pr.id, 11) % 300
                                                   ELSE 60 + hx(pr.id, 12) % 300 END)),
         CASE WHEN j.k = 0 THEN 0 ELSE 5 + hx(pr.id, 20 + j.k) % 40 END, 60, NULL,
         datetime(p.ahora, printf('%+d days', -300 + 100 * j.k)),
         date(p.ahora, printf('%+d days', -400 + 100 * j.k))
    FROM productos pr, j, p WHERE pr.requiere_caducidad = 1 ORDER BY pr.id, j.k;
)");

  // Ids run from 2 to n_clientes + 1, which is the range the sale headers draw from with 2 + h %
  // n_clientes; id 1 is left out because those headers use it for about six in ten of the sales
  // not on credit. Identifications grow by 7 from one customer to the next, so they do not repeat.
  // Every tenth customer has a RUC, ten digits followed by 001: customer number 10 gets
  // 1300000070001.
  g.paso("clientes", R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n, p WHERE i < p.n_clientes),
nom(k, w) AS (SELECT key, value FROM json_each('["Maria","Jose","Luis","Ana","Carlos","Rosa","Jorge","Carmen",
  "Pedro","Lucia","Miguel","Elena","Diego","Sofia","Andres","Paola","Fernando","Gabriela","Ricardo","Veronica"]')),
ape(k, w) AS (SELECT key, value FROM json_each('["Zambrano","Mendoza","Vera","Cedeno","Macias","Loor","Moreira",
  "Garcia","Rodriguez","Lopez","Torres","Castro","Vasquez","Ortiz","Pazmino","Andrade","Salazar","Paredes",
  "Aguirre","Bravo","Chavez","Guerrero","Intriago","Palacios","Quiroz"]'))
INSERT INTO clientes (id, tipo_identificacion, identificacion, nombre, direccion, telefono, email, activo,
    created_at, updated_at, categoria_id)
SELECT i + 1, CASE WHEN i % 10 = 0 THEN 'RUC' ELSE 'CEDULA' END,
       CASE WHEN i % 10 = 0 THEN printf('%010d', 1300000000 + i * 7) || '001' ELSE printf('%010d', 1300000000 + i * 7) END,
       upper((SELECT w FROM nom WHERE k = i % 20) || ' ' || (SELECT w FROM ape WHERE k = (i / 20) % 25) || ' '
             || (SELECT w FROM ape WHERE k = (i * 7) % 25)),
       'Calle ' || (1 + i % 120) || ' y Av. ' || (SELECT w FROM ape WHERE k = i % 25),
       '09' || printf('%08d', hx(i, 30) % 100000000),
       lower((SELECT w FROM nom WHERE k = i % 20)) || '.' || i || '@correo.ec',
       CASE WHEN i % 50 = 49 THEN 0 ELSE 1 END,
       datetime(p.inicio + i * 0.3), datetime(p.inicio + i * 0.3),
       (SELECT id FROM categorias_clientes WHERE es_default = 1)
  FROM n, p;
)");

  // Sale headers: session, time, payment form, customer, lines, voided.
  g.paso("cabeceras de venta", R"(
CREATE TEMP TABLE cab (id INTEGER PRIMARY KEY, k INTEGER, jd REAL, forma TEXT, cliente INTEGER, lineas INTEGER,
                       anulada INTEGER, tipo_doc TEXT, usuario_id INTEGER);
INSERT INTO cab
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n, p WHERE i < p.n_ventas),
b AS (SELECT i,
        CASE WHEN i <= p.n_cerradas THEN (i - 1) * p.n_cajas / p.n_cerradas + 1 ELSE p.n_cajas + 1 END AS k,
        hx(i, 3) % 100 AS fp, hx(i, 5) % 100 AS anul
      FROM n, p)
SELECT i, k,
       CASE WHEN i <= p.n_cerradas
            THEN (SELECT a FROM ap WHERE ap.k = b.k) + 0.001 + (((i - 1) * p.n_cajas * 1.0 / p.n_cerradas) - (k - 1)) * 0.029
            ELSE p.ahora - 0.25 + (i - p.n_cerradas - 0.5) * 0.2499 / p.n_abierta END AS jd,
       CASE WHEN fp < 70 THEN 'EFECTIVO' WHEN fp < 82 THEN 'TRANSFER' WHEN fp < 90 THEN 'TARJETA'
            WHEN fp < 95 THEN 'MIXTO' ELSE 'CREDITO' END AS forma,
       CASE WHEN fp >= 95 THEN 2 + hx(i, 4) % p.n_clientes
            WHEN hx(i, 4) % 10 < 6 THEN 1 ELSE 2 + (hx(i, 4) / 10) % p.n_clientes END AS cliente,
       1 + hx(i, 7) % 5 AS lineas,
       CASE WHEN anul = 0 THEN 1 ELSE 0 END AS anulada,
       CASE WHEN hx(i, 6) % 10 = 0 THEN 'FACTURA' ELSE 'NOTA_VENTA' END AS tipo_doc,
       2 + k % 2 AS usuario_id
  FROM b, p ORDER BY i;
)");

  // Lines of a product with expiry dates draw from its second lot.
  g.paso("lineas", R"(
CREATE TEMP TABLE lote_de (producto_id INTEGER PRIMARY KEY, lote_id INTEGER);
INSERT INTO lote_de SELECT producto_id, MIN(id) FROM lotes_caducidad
 WHERE id > (SELECT MIN(id) FROM lotes_caducidad l2 WHERE l2.producto_id = lotes_caducidad.producto_id)
 GROUP BY producto_id;
CREATE TEMP TABLE lin AS
WITH RECURSIVE j(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM j WHERE n < 5),
l AS (SELECT cab.id AS venta_id, j.n, hx(cab.id * 8 + j.n, 8) AS h
        FROM cab CROSS JOIN j WHERE j.n <= cab.lineas),
e AS (SELECT venta_id, n, h,
             ((CAST(p.n_productos * ((h % 1000000) / 1e6) * ((h % 1000000) / 1e6) * ((h % 1000000) / 1e6) AS INTEGER)
               * 7919) % p.n_productos) + 1 AS producto_id
        FROM l, p)
SELECT e.venta_id, e.n, e.producto_id,
       CASE WHEN pr.unidad_medida = 'KG' THEN round(0.25 + (e.h / 1000000 % 900) / 400.0, 2)
            ELSE 1 + CASE WHEN (e.h / 1000000) % 10 = 0 THEN 2 WHEN (e.h / 1000000) % 3 = 0 THEN 1 ELSE 0 END END
         AS cantidad,
       CASE WHEN u.id IS NOT NULL THEN 12 ELSE 1 END AS factor,
       u.id AS unidad_id, u.nombre AS unidad_nombre,
       lt.lote_id,
       CASE WHEN u.id IS NOT NULL THEN u.precio ELSE pr.precio_venta END AS precio,
       pr.iva_porcentaje AS iva, pr.precio_costo AS costo, pr.tipo_producto AS tipo, pr.nombre AS nombre,
       pr.es_servicio + pr.no_controla_stock AS sin_stock
  FROM e CROSS JOIN productos pr ON pr.id = e.producto_id
  LEFT JOIN unidades_producto u ON u.producto_id = pr.id AND u.factor = 12 AND (e.h / 7) % 20 = 0
  LEFT JOIN lote_de lt ON lt.producto_id = pr.id;
)");

  // The id is the rowid of lin, and the step for combo components relies on that to point at the
  // right line. Quantity and price are in the unit sold, while stock is counted in base units: two
  // boxes of a product priced 1.00 are stored as quantity 2 at 11.40, subtotal 22.80 and factor
  // 12, and the inventory movement takes out 24.
  g.paso("venta_detalles", R"(
INSERT INTO venta_detalles (id, venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
    subtotal, info_adicional, precio_costo, lote_id, unidad_id, unidad_nombre, factor_unidad)
  SELECT rowid, venta_id, producto_id, cantidad, precio, 0, iva, round(cantidad * precio, 2), NULL,
         costo, lote_id, unidad_id, unidad_nombre, factor
    FROM lin ORDER BY rowid;
)");

  // Subtotals and tax are rounded line by line and then added, so a header agrees with its lines.
  // Cash received is the next multiple of 5 strictly above the total: 23.40 is paid with 25 and
  // gets 1.60 back, while 10.00 is paid with 15. Invoices are numbered without gaps, which lets
  // the sequence be set later from their count. The access key is written out twice, for
  // autorizacion_sri and clave_acceso, and both must stay equal. The inner joins drop no sale,
  // since each has at least one line and an existing user.
  g.paso("ventas", R"(
CREATE TEMP TABLE tot (venta_id INTEGER PRIMARY KEY, sin_iva REAL, con_iva REAL, iva REAL);
INSERT INTO tot
SELECT venta_id,
       round(SUM(CASE WHEN iva > 0 THEN 0 ELSE round(cantidad * precio, 2) END), 2) AS sin_iva,
       round(SUM(CASE WHEN iva > 0 THEN round(cantidad * precio, 2) ELSE 0 END), 2) AS con_iva,
       round(SUM(CASE WHEN iva > 0 THEN round(iva / 100.0 * round(cantidad * precio, 2), 2) ELSE 0 END), 2) AS iva
  FROM lin GROUP BY venta_id ORDER BY venta_id;
CREATE TEMP TABLE fac (id INTEGER PRIMARY KEY, nf INTEGER);
INSERT INTO fac SELECT id, ROW_NUMBER() OVER (ORDER BY id) FROM cab WHERE tipo_doc = 'FACTURA';
INSERT INTO ventas (id, numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total,
    forma_pago, monto_recibido, cambio, estado, tipo_documento, autorizacion_sri, clave_acceso, usuario, observacion,
    anulada, created_at, estado_sri, fecha_autorizacion, numero_factura, establecimiento, punto_emision,
    pago_estado, verificado_por, fecha_verificacion, caja_id, usuario_id, tipo_estado)
SELECT c.id, 'NV-' || printf('%09d', c.id), c.cliente, datetime(c.jd),
       t.sin_iva, t.con_iva, 0, t.iva, round(t.iva + t.con_iva + t.sin_iva, 2),
       c.forma,
       CASE c.forma WHEN 'EFECTIVO' THEN (CAST(round(t.iva + t.con_iva + t.sin_iva, 2) / 5 AS INTEGER) + 1) * 5
                    WHEN 'CREDITO' THEN 0 ELSE round(t.iva + t.con_iva + t.sin_iva, 2) END,
       CASE c.forma WHEN 'EFECTIVO'
            THEN round((CAST(round(t.iva + t.con_iva + t.sin_iva, 2) / 5 AS INTEGER) + 1) * 5
                       - round(t.iva + t.con_iva + t.sin_iva, 2), 2) ELSE 0 END,
       CASE WHEN c.anulada = 1 THEN 'ANULADA' ELSE 'COMPLETADA' END,
       c.tipo_doc,
       CASE WHEN f.nf IS NOT NULL THEN strftime('%d%m%Y', c.jd) || '01' || '1790012344001' || '1' || '001001'
                                      || printf('%09d', f.nf) || '12345678' || '1' || (f.nf % 10) END,
       CASE WHEN f.nf IS NOT NULL THEN strftime('%d%m%Y', c.jd) || '01' || '1790012344001' || '1' || '001001'
                                      || printf('%09d', f.nf) || '12345678' || '1' || (f.nf % 10) END,
       u.nombre,
       CASE WHEN c.anulada = 1 THEN 'ANULADA por ' || u.nombre || ': Error en el cobro' END,
       c.anulada, datetime(c.jd),
       CASE WHEN f.nf IS NOT NULL THEN 'AUTORIZADA' ELSE 'NO_APLICA' END,
       CASE WHEN f.nf IS NOT NULL THEN datetime(c.jd + 0.0005) END,
       CASE WHEN f.nf IS NOT NULL THEN '001-001-' || printf('%09d', f.nf) END,
       '001', '001',
       CASE WHEN c.forma IN ('TRANSFER', 'MIXTO') THEN 'VERIFICADO' ELSE 'NO_APLICA' END,
       CASE WHEN c.forma IN ('TRANSFER', 'MIXTO') THEN 4 END,
       CASE WHEN c.forma IN ('TRANSFER', 'MIXTO') THEN datetime(c.jd) END,
       c.k, c.usuario_id, 'COMPLETADA'
  FROM cab c JOIN tot t ON t.venta_id = c.id LEFT JOIN fac f ON f.id = c.id JOIN usuarios u ON u.id = c.usuario_id
 ORDER BY c.id;
)");

  // Records what each combo line took from its components: three combos sold give 6 of the first
  // component and 3 of each other one. The movements step works out the same product again from
  // producto_componentes, so a change to the formula belongs in both. Here all components are
  // stored, while the movements leave out services and products without stock control.
  g.paso("componentes vendidos de combos", R"(
INSERT INTO venta_detalle_combo (venta_detalle_id, producto_hijo_id, cantidad, grupo_id)
  SELECT l.rowid, pc.producto_hijo_id, pc.cantidad * l.cantidad * l.factor, NULL
    FROM lin l JOIN producto_componentes pc ON pc.producto_padre_id = l.producto_id
   WHERE l.tipo = 'COMBO_FIJO' ORDER BY l.rowid, pc.id;
)");

  // Movements of sales, combo components and voidings, then the opening
  // stock that keeps every product at or above zero, chained in time order.
  g.paso("movimientos de inventario", R"(
CREATE TEMP TABLE mv (id INTEGER PRIMARY KEY, jd REAL, producto_id INTEGER, tipo TEXT, cantidad REAL, costo REAL,
                      referencia_id INTEGER, usuario TEXT, motivo TEXT);
INSERT INTO mv (jd, producto_id, tipo, cantidad, costo, referencia_id, usuario, motivo)
  SELECT p.inicio - 1 + pr.id / 100000.0, pr.id, 'INICIAL', 0, pr.precio_costo, NULL, NULL, 'Stock inicial'
    FROM productos pr, p WHERE pr.tipo_producto = 'SIMPLE' AND pr.es_servicio = 0 AND pr.no_controla_stock = 0
   ORDER BY pr.id;
WITH s AS MATERIALIZED (
  SELECT c.jd AS jd, l.rowid * 4 AS orden, l.producto_id AS producto_id, 'VENTA' AS tipo,
         -(l.cantidad * l.factor) AS cantidad, l.costo AS costo, l.venta_id AS venta_id, c.usuario_id AS usuario_id,
         NULL AS combo, c.anulada AS anulada
    FROM lin l JOIN cab c ON c.id = l.venta_id
   WHERE l.tipo = 'SIMPLE' AND l.sin_stock = 0
  UNION ALL
  SELECT c.jd, l.rowid * 4 + 1, pc.producto_hijo_id, 'VENTA_COMBO', -(pc.cantidad * l.cantidad * l.factor),
         h.precio_costo, l.venta_id, c.usuario_id, l.nombre, c.anulada
    FROM lin l JOIN cab c ON c.id = l.venta_id
    JOIN producto_componentes pc ON pc.producto_padre_id = l.producto_id
    JOIN productos h ON h.id = pc.producto_hijo_id
   WHERE l.tipo = 'COMBO_FIJO' AND h.es_servicio = 0 AND h.no_controla_stock = 0),
t AS (SELECT jd, orden, producto_id, tipo, cantidad, costo, venta_id, usuario_id, combo FROM s
      UNION ALL
      SELECT jd + 0.007, orden + 2, producto_id, 'ANULACION_VENTA', -cantidad, NULL, venta_id, usuario_id, NULL
        FROM s WHERE anulada = 1)
INSERT INTO mv (jd, producto_id, tipo, cantidad, costo, referencia_id, usuario, motivo)
  SELECT t.jd, t.producto_id, t.tipo, t.cantidad, t.costo, t.venta_id, COALESCE(u.nombre, 'sistema'),
         CASE t.tipo WHEN 'VENTA' THEN 'Venta NV-' || printf('%09d', t.venta_id)
                     WHEN 'VENTA_COMBO' THEN 'Venta NV-' || printf('%09d', t.venta_id) || ' (combo: ' || t.combo || ')'
                     ELSE 'Anulacion venta NV-' || printf('%09d', t.venta_id) || ' - Error en el cobro' END
    FROM t LEFT JOIN usuarios u ON u.id = t.usuario_id
   ORDER BY t.jd, t.orden;
CREATE TEMP TABLE neto (producto_id INTEGER PRIMARY KEY, cantidad REAL);
INSERT INTO neto SELECT producto_id, SUM(cantidad) FROM mv WHERE tipo != 'INICIAL' GROUP BY producto_id;
UPDATE mv SET cantidad = 10 + hx(producto_id, 40) % 190
                         - COALESCE((SELECT n.cantidad FROM neto n WHERE n.producto_id = mv.producto_id), 0)
 WHERE tipo = 'INICIAL';
CREATE TEMP TABLE acum (id INTEGER PRIMARY KEY, acumulado REAL);
INSERT INTO acum SELECT id, SUM(cantidad) OVER (PARTITION BY producto_id ORDER BY id) FROM mv ORDER BY id;
INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, costo_unitario,
    referencia_id, motivo, usuario, created_at, establecimiento_id)
  SELECT m.producto_id, m.tipo, m.cantidad, a.acumulado - m.cantidad, a.acumulado, m.costo, m.referencia_id, m.motivo,
         m.usuario, datetime(m.jd), NULL
    FROM mv m JOIN acum a ON a.id = m.id ORDER BY m.id;
UPDATE productos SET stock_actual = 10 + hx(id, 40) % 190
 WHERE tipo_producto = 'SIMPLE' AND es_servicio = 0 AND no_controla_stock = 0;
UPDATE productos SET stock_actual = COALESCE((SELECT n.cantidad FROM neto n WHERE n.producto_id = productos.id), 0)
 WHERE tipo_producto = 'COMBO_FIJO';
INSERT INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo)
  SELECT id, (SELECT id FROM establecimientos ORDER BY id LIMIT 1), stock_actual, stock_minimo
    FROM productos WHERE es_servicio = 0;
)");

  // The second part is the total minus the rounded first part, so the two always add up to the
  // sale: 10.01 splits into 6.01 in cash and 4.00 by transfer or card. Even sale ids pay the rest
  // by transfer, with a bank and a verifier, and odd ones by card. Voided sales must stay out,
  // because the sessions step adds up the cash of this table without looking at whether the sale
  // was voided.
  g.paso("pagos de ventas mixtas", R"(
INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id, referencia, pago_estado, verificado_por,
    fecha_verificacion, created_at)
  SELECT v.id, 'EFECTIVO', round(v.total * 0.6, 2), NULL, NULL, 'NO_APLICA', NULL, NULL, v.fecha
    FROM ventas v WHERE v.forma_pago = 'MIXTO' AND v.anulada = 0
  UNION ALL
  SELECT v.id, CASE WHEN v.id % 2 = 0 THEN 'TRANSFER' ELSE 'TARJETA' END, round(v.total - round(v.total * 0.6, 2), 2),
         CASE WHEN v.id % 2 = 0 THEN 1 END, CASE WHEN v.id % 2 = 0 THEN 'TRX' || v.id END,
         CASE WHEN v.id % 2 = 0 THEN 'VERIFICADO' ELSE 'NO_APLICA' END, CASE WHEN v.id % 2 = 0 THEN 4 END,
         CASE WHEN v.id % 2 = 0 THEN v.fecha END, v.fecha
    FROM ventas v WHERE v.forma_pago = 'MIXTO' AND v.anulada = 0
  ORDER BY 1, 2;
)");

  // Receivables of credit sales: paid off after two months, the recent ones
  // pending with part paid.
  g.paso("cuentas por cobrar y abonos", R"(
INSERT INTO cuentas_por_cobrar (id, cliente_id, venta_id, monto_total, monto_pagado, saldo, estado,
    fecha_vencimiento, created_at, updated_at)
  SELECT v.id, v.cliente_id, v.id, v.total,
         CASE WHEN julianday(v.fecha) < p.ahora - 60 THEN v.total WHEN v.id % 3 = 0 THEN round(v.total / 2, 2) ELSE 0 END,
         CASE WHEN julianday(v.fecha) < p.ahora - 60 THEN 0 WHEN v.id % 3 = 0 THEN round(v.total - round(v.total / 2, 2), 2)
              ELSE v.total END,
         CASE WHEN julianday(v.fecha) < p.ahora - 60 THEN 'PAGADA' ELSE 'PENDIENTE' END,
         date(v.fecha, '+30 days'), v.fecha, v.fecha
    FROM ventas v, p WHERE v.forma_pago = 'CREDITO' AND v.anulada = 0 ORDER BY v.id;
INSERT INTO pagos_cuenta (cuenta_id, monto, fecha, observacion, forma_pago, banco_id, numero_comprobante, estado,
    confirmado_por, fecha_confirmacion)
  SELECT k.id, CASE WHEN k.estado = 'PAGADA' AND k.id % 2 = 0 THEN round(k.monto_total / 2, 2) ELSE k.monto_pagado END,
         datetime(julianday(k.created_at) + 15), NULL,
         CASE WHEN k.id % 4 = 0 THEN 'TRANSFERENCIA' ELSE 'EFECTIVO' END, CASE WHEN k.id % 4 = 0 THEN 1 END,
         CASE WHEN k.id % 4 = 0 THEN 'DEP' || k.id END, 'CONFIRMADO', 4, datetime(julianday(k.created_at) + 15)
    FROM cuentas_por_cobrar k WHERE k.monto_pagado > 0
  UNION ALL
  SELECT k.id, round(k.monto_total - round(k.monto_total / 2, 2), 2), datetime(julianday(k.created_at) + 40), NULL,
         'EFECTIVO', NULL, NULL, 'CONFIRMADO', 4, datetime(julianday(k.created_at) + 40)
    FROM cuentas_por_cobrar k WHERE k.estado = 'PAGADA' AND k.id % 2 = 0
  ORDER BY 3;
)");

  // Cash sessions with their withdrawals, expenses and audit events; the
  // expected cash of each closed one as the closing computed it.
  g.paso("sesiones de caja", R"(
CREATE TEMP TABLE cj AS
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n, p WHERE k <= p.n_cajas)
SELECT k, CASE WHEN k <= p.n_cajas THEN (SELECT a FROM ap WHERE ap.k = n.k) ELSE p.ahora - 0.25 END AS a,
       CASE WHEN k <= p.n_cajas THEN (SELECT a FROM ap WHERE ap.k = n.k) + 0.031 END AS z,
       2 + k % 2 AS usuario_id
  FROM n, p;
INSERT INTO gastos (descripcion, monto, categoria, fecha, caja_id, usuario_id, usuario_nombre)
  SELECT CASE k % 3 WHEN 0 THEN 'Compra de fundas' WHEN 1 THEN 'Pago de transporte' ELSE 'Refrigerio' END,
         round(2 + hx(k, 50) % 2500 / 100.0, 2), CASE k % 3 WHEN 0 THEN 'Insumos' WHEN 1 THEN 'Transporte' ELSE 'Otros' END,
         datetime(a + 0.2), k, usuario_id, (SELECT nombre FROM usuarios WHERE id = cj.usuario_id)
    FROM cj WHERE k % 3 = 0 OR k = (SELECT MAX(k) FROM cj);
INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, usuario_id, fecha, estado, tipo)
  SELECT k, round(50 + hx(k, 51) % 20000 / 100.0, 2), 'Deposito banco', 1, 'DEP-' || k,
         (SELECT nombre FROM usuarios WHERE id = cj.usuario_id), usuario_id, datetime(a + 0.3),
         CASE WHEN z IS NULL THEN 'EN_TRANSITO' ELSE 'DEPOSITADO' END, 'RETIRO'
    FROM cj
  UNION ALL
  SELECT k, 20, 'Cambio de monedas del banco', NULL, NULL, (SELECT nombre FROM usuarios WHERE id = 4), 4,
         datetime(a + 0.1), 'CONFIRMADO', 'INGRESO'
    FROM cj WHERE k % 10 = 0
  ORDER BY 8;
CREATE TEMP TABLE cjv (k INTEGER PRIMARY KEY, ventas REAL, efectivo REAL);
INSERT INTO cjv SELECT caja_id, SUM(total), SUM(CASE WHEN forma_pago = 'EFECTIVO' THEN total ELSE 0 END)
  FROM ventas WHERE anulada = 0 GROUP BY caja_id;
CREATE TEMP TABLE cjm (k INTEGER PRIMARY KEY, efectivo REAL);
INSERT INTO cjm SELECT v.caja_id, SUM(pv.monto) FROM pagos_venta pv JOIN ventas v ON v.id = pv.venta_id
 WHERE pv.forma_pago = 'EFECTIVO' GROUP BY v.caja_id;
CREATE TEMP TABLE cjr (k INTEGER PRIMARY KEY, neto REAL);
INSERT INTO cjr SELECT caja_id, SUM(CASE WHEN tipo = 'INGRESO' THEN monto ELSE -monto END) FROM retiros_caja
 GROUP BY caja_id;
CREATE TEMP TABLE cjg (k INTEGER PRIMARY KEY, gastos REAL);
INSERT INTO cjg SELECT caja_id, SUM(monto) FROM gastos GROUP BY caja_id;
CREATE TEMP TABLE cjsum AS
SELECT cj.k, COALESCE(v.ventas, 0) AS ventas,
       COALESCE(v.efectivo, 0) + COALESCE(m.efectivo, 0) + COALESCE(r.neto, 0) - COALESCE(g.gastos, 0) AS movimiento
  FROM cj LEFT JOIN cjv v ON v.k = cj.k LEFT JOIN cjm m ON m.k = cj.k LEFT JOIN cjr r ON r.k = cj.k
  LEFT JOIN cjg g ON g.k = cj.k;
INSERT INTO caja (id, fecha_apertura, fecha_cierre, monto_inicial, monto_ventas, monto_esperado, monto_real,
    diferencia, estado, usuario, observacion, usuario_id, motivo_diferencia_apertura, motivo_descuadre, cerrada_at,
    caja_anterior_id, usuario_cierre)
  SELECT cj.k, datetime(cj.a), datetime(cj.z), 100, s.ventas, round(100 + s.movimiento, 2),
         CASE WHEN cj.z IS NOT NULL THEN round(100 + s.movimiento + CASE WHEN cj.k % 20 = 7 THEN -1.5
                                                                         WHEN cj.k % 20 = 13 THEN 2.25 ELSE 0 END, 2) END,
         CASE WHEN cj.z IS NOT NULL THEN CASE WHEN cj.k % 20 = 7 THEN -1.5 WHEN cj.k % 20 = 13 THEN 2.25 ELSE 0 END END,
         CASE WHEN cj.z IS NOT NULL THEN 'CERRADA' ELSE 'ABIERTA' END,
         u.nombre, NULL, cj.usuario_id, NULL,
         CASE WHEN cj.z IS NOT NULL AND cj.k % 20 IN (7, 13) THEN 'Error al dar cambio' END,
         datetime(cj.z), CASE WHEN cj.k > 1 THEN cj.k - 1 END, CASE WHEN cj.z IS NOT NULL THEN u.nombre END
    FROM cj JOIN cjsum s ON s.k = cj.k JOIN usuarios u ON u.id = cj.usuario_id ORDER BY cj.k;
INSERT INTO caja_eventos (caja_id, evento, usuario, usuario_id, valor_anterior, valor_nuevo, motivo, timestamp)
  SELECT id, 'APERTURA', usuario, usuario_id, NULL,
         json_object('caja_anterior_id', caja_anterior_id, 'diferencia_apertura', 0, 'monto_esperado_apertura', 100,
                     'monto_inicial', 100), NULL, fecha_apertura FROM caja
  UNION ALL
  SELECT id, 'CIERRE', usuario_cierre, usuario_id, json_object('estado', 'ABIERTA', 'monto_inicial', 100),
         json_object('diferencia', diferencia, 'estado', 'CERRADA', 'monto_esperado', monto_esperado,
                     'monto_real', monto_real, 'total_ventas', monto_ventas), motivo_descuadre, cerrada_at
    FROM caja WHERE estado = 'CERRADA'
  ORDER BY 8;
UPDATE secuenciales SET secuencial = (SELECT n_ventas + 1 FROM p)
 WHERE establecimiento_codigo = '001' AND punto_emision_codigo = '001' AND tipo_documento = 'NOTA_VENTA';
UPDATE secuenciales SET secuencial = (SELECT COUNT(*) + 1 FROM fac)
 WHERE establecimiento_codigo = '001' AND punto_emision_codigo = '001' AND tipo_documento = 'FACTURA';
)");
  c.exec("COMMIT");

  auto t = Reloj::now();
  // Building an index over the full table sorts the keys once, instead of finding a place in the
  // tree for every row inserted. This is also where a unique index among them would reject
  // duplicates in the loaded rows.
  for (const auto& sql : indices) c.exec(sql);
  std::printf("  %-44s %7.2f s\n", "indices", std::chrono::duration<double>(Reloj::now() - t).count());

  // The temp prefix makes sure that only the working tables can be dropped, even if the schema has
  // a table of the same name. They are held in memory, so dropping them frees it for the pass that
  // follows.
  c.exec("DROP TABLE temp.p; DROP TABLE temp.cab; DROP TABLE temp.lin; DROP TABLE temp.tot; DROP TABLE temp.fac; "
         "DROP TABLE temp.mv; DROP TABLE temp.neto; DROP TABLE temp.acum; DROP TABLE temp.lote_de; DROP TABLE temp.cj; DROP TABLE temp.cjv; DROP TABLE temp.cjm; "
         "DROP TABLE temp.cjr; DROP TABLE temp.cjg; DROP TABLE temp.cjsum;");
  // WAL mode is recorded in the file and remains for whoever opens it next, while the foreign key
  // setting lasts only as long as this connection. Turning it on does not examine rows already
  // there, which is why they are checked separately below.
  c.exec("PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL;");
  t = Reloj::now();
  // Nothing else in main puts back the dropped triggers or fills the totals they would have kept;
  // that is left to this second run of the schema step. It must therefore come after the last row
  // is loaded, or later rows would be missing from the totals.
  pos::crear_esquema(c);
  std::printf("  %-44s %7.2f s\n", "pasada de apertura", std::chrono::duration<double>(Reloj::now() - t).count());
  {
    // This check returns one row for each reference without a target, whether or not foreign keys
    // are being enforced. It is what verifies the ids the load takes for granted: customer 1, bank
    // 1, users 2 to 4 and the sessions numbered by formula.
    auto st = c.prepare("SELECT COUNT(*) FROM pragma_foreign_key_check");
    // A broken reference only prints a warning with the count; the file is kept and the program
    // still ends with 0, so a script has to read the output to notice it.
    if (st.step() && st.i64(0) > 0) std::printf("  aviso: %lld filas sin su referencia\n", static_cast<long long>(st.i64(0)));
  }
  const char* tablas[] = {"productos", "clientes", "ventas", "venta_detalles", "movimientos_inventario",
                          "pagos_venta", "cuentas_por_cobrar", "pagos_cuenta", "caja", "lotes_caducidad"};
  // The names come from the fixed list above, which is why they can be joined into the SQL text; a
  // table name cannot be passed as a bound parameter.
  for (const char* tabla : tablas)
    std::printf("  %-24s %9lld filas\n", tabla,
                static_cast<long long>(c.scalar_i64(std::string("SELECT COUNT(*) FROM ") + tabla).value_or(0)));
  std::printf("total %.1f s\n", std::chrono::duration<double>(Reloj::now() - g.t0).count());
  return 0;
}

// registrar_venta through the command boundary against the same SQL
// statements issued straight on SQLite in one transaction: a 3-line cash sale
// on a file database in WAL mode. Both run the same number of sales on a
// fresh database of their own, so both see tables of the same size.
// Each runs 5 times, interleaved at random so a busy machine weighs on both
// alike; prints the median sales per second of each and the ratio of their
// times (wall clock, and CPU of the calling thread).
//
// Two measures of one sale's wait, each in one run (rounds alternating
// between the two sides on the same database, so both see the same tables):
//   --sincronia   sales per second and p99 with the database as the app opens
//                 it (synchronous = FULL: an acknowledged sale survives a
//                 power cut) and with synchronous = NORMAL;
//   --importacion a sale's p99 while another thread imports a 20,000-row
//                 product spreadsheet, and without the import.
// And where a sale's time goes, statement by statement:
//   --sentencias  the statements one sale runs through the command (each
//                 SQL text, the times it ran per sale and how many of its
//                 runs were prepared anew), a trigger's apart;
//   --ancla       the durable sale (synchronous = FULL, as the app opens the
//                 database) against the raw anchor of its shape
//                 (venta_cruda.h: the same transaction on SQLite alone, FULL
//                 too), rounds alternating, each on a database of its own in
//                 the same folder; prints both times per sale, the ratio, and
//                 the statements per sale of each (the sale's own and its
//                 triggers'), and the same shop with its triggers dropped, to
//                 show what the kept totals weigh.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/context.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "db/consulta.hpp"
#include "support/fixture.hpp"
#include "util/xlsx_escritor.hpp"
#include "venta_cruda.h"

namespace {

using pos::json;

constexpr int kVentas = 3000;

struct Tienda {
  pos::test::TempDir dir;
  pos::Context ctx;
  pos::CommandRegistry reg;
  int64_t productos[3] = {0, 0, 0};

  Tienda() {
    ctx.data_dir = dir.path();
    ctx.db = pos::abrir_db(pos::ruta_db(dir.path()));
    ctx.sesion = std::make_shared<pos::SesionState>();
    ctx.sesion->set(pos::SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"});
    pos::register_all(reg);
    auto c = ctx.db->lock();
    c->exec("INSERT INTO caja (estado, monto_inicial) VALUES ('ABIERTA', 0)");
    for (int i = 0; i < 3; ++i) {
      c->run("INSERT INTO productos (nombre, precio_venta, precio_costo, stock_actual, iva_porcentaje) "
             "VALUES (?1, 2.5, 1.2, 1000000, ?2)",
             "Producto " + std::to_string(i), i == 0 ? 15.0 : 0.0);
      productos[i] = c->last_insert_id();
    }
  }
};

json pedido(const Tienda& t) {
  json items = json::array();
  for (int i = 0; i < 3; ++i)
    items.push_back(json{{"producto_id", t.productos[i]},
                         {"cantidad", 1 + i},
                         {"precio_unitario", 2.5},
                         {"descuento", 0},
                         {"iva_porcentaje", i == 0 ? 15 : 0},
                         {"subtotal", 2.5 * (1 + i)}});
  return json{{"venta",
               {{"cliente_id", nullptr},
                {"items", items},
                {"forma_pago", "EFECTIVO"},
                {"monto_recibido", 20},
                {"descuento", 0},
                {"tipo_documento", "NOTA_VENTA"},
                {"observacion", nullptr},
                {"es_fiado", false}}}};
}

void BM_RegistrarVentaComando(benchmark::State& state) {
  Tienda t;
  json args = pedido(t);
  for (auto _ : state) {
    auto r = t.reg.invoke(t.ctx, "registrar_venta", args);
    if (!r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
}

// The statements registrar_venta issues for this sale, prepared once.
class Sentencias {
 public:
  explicit Sentencias(sqlite3* db) : db_(db) {}
  ~Sentencias() {
    for (auto& [sql, st] : st_) sqlite3_finalize(st);
  }
  // The statement of `sql`, ready to bind; the one used before is reset
  // first, so no finished read keeps its snapshot past the commit.
  sqlite3_stmt* operator()(const char* sql) {
    terminar();
    auto& st = st_[sql];
    if (!st) sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    sqlite3_clear_bindings(st);
    ultimo_ = st;
    return st;
  }
  void terminar() {
    if (ultimo_) sqlite3_reset(ultimo_);
    ultimo_ = nullptr;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* ultimo_ = nullptr;
  std::map<const char*, sqlite3_stmt*> st_;
};

void correr(sqlite3_stmt* st) {
  while (sqlite3_step(st) == SQLITE_ROW) {
  }
}

void BM_SentenciasDirectas(benchmark::State& state) {
  Tienda t;
  auto conn = t.ctx.db->lock();
  sqlite3* db = conn->raw();
  Sentencias s(db);
  const double precio = 2.5;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < 3; ++i) {
      auto st = s("SELECT nombre, COALESCE(precio_minimo, 0) FROM productos WHERE id = ?1");
      sqlite3_bind_int64(st, 1, t.productos[i]);
      correr(st);
    }
    correr(s("SELECT id FROM caja WHERE estado = 'ABIERTA' LIMIT 1"));
    for (const char* k : {"stock_negativo_modo", "terminal_establecimiento", "terminal_punto_emision",
                          "multi_almacen_activo"}) {
      auto st = s("SELECT value FROM config WHERE key = ?1");
      sqlite3_bind_text(st, 1, k, -1, SQLITE_STATIC);
      correr(st);
    }
    auto st = s("INSERT OR IGNORE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, "
                "secuencial) VALUES (?1, ?2, ?3, 1)");
    sqlite3_bind_text(st, 1, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, "NOTA_VENTA", -1, SQLITE_STATIC);
    correr(st);
    st = s("SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = ?1 AND punto_emision_codigo = ?2 AND "
           "tipo_documento = ?3");
    sqlite3_bind_text(st, 1, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, "NOTA_VENTA", -1, SQLITE_STATIC);
    int64_t sec = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 1;
    st = s("SELECT COALESCE(MAX(CAST(SUBSTR(numero, 4) AS INTEGER)), 0) FROM ventas WHERE numero LIKE 'NV-%'");
    int64_t maximo = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    if (maximo >= sec) sec = maximo + 1;
    char numero[32];
    std::snprintf(numero, sizeof numero, "NV-%09lld", static_cast<long long>(sec));

    st = s("INSERT INTO ventas (numero, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total, "
           "forma_pago, monto_recibido, cambio, estado, tipo_documento, estado_sri, observacion, usuario, usuario_id, "
           "establecimiento, punto_emision, banco_id, referencia_pago, comprobante_imagen, pago_estado, "
           "verificado_por, fecha_verificacion, caja_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
           "?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25)");
    sqlite3_bind_text(st, 1, numero, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, 1);
    sqlite3_bind_double(st, 3, 12.5);
    sqlite3_bind_double(st, 4, 2.5);
    sqlite3_bind_double(st, 5, 0);
    sqlite3_bind_double(st, 6, 0.38);
    sqlite3_bind_double(st, 7, 15.38);
    sqlite3_bind_text(st, 8, "EFECTIVO", -1, SQLITE_STATIC);
    sqlite3_bind_double(st, 9, 20);
    sqlite3_bind_double(st, 10, 4.62);
    sqlite3_bind_text(st, 11, "COMPLETADA", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 12, "NOTA_VENTA", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 13, "NO_APLICA", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 15, "ADMINISTRADOR", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 16, 1);
    sqlite3_bind_text(st, 17, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 18, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 22, "NO_APLICA", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st, 25, 1);
    correr(st);
    int64_t venta = sqlite3_last_insert_rowid(db);

    for (int i = 0; i < 3; ++i) {
      double q = 1 + i;
      st = s("SELECT precio_costo, COALESCE(requiere_caducidad, 0), stock_actual, es_servicio, "
             "COALESCE(no_controla_stock, 0), COALESCE(tipo_producto, 'SIMPLE'), nombre, (SELECT COUNT(*) FROM "
             "producto_componentes WHERE producto_padre_id = productos.id) FROM productos WHERE id = ?1");
      sqlite3_bind_int64(st, 1, t.productos[i]);
      double costo = 0, stock = 0;
      if (sqlite3_step(st) == SQLITE_ROW) {
        costo = sqlite3_column_double(st, 0);
        stock = sqlite3_column_double(st, 2);
      }
      st = s("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, "
             "iva_porcentaje, subtotal, info_adicional, precio_costo, unidad_id, unidad_nombre, factor_unidad, "
             "lote_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
      sqlite3_bind_int64(st, 1, venta);
      sqlite3_bind_int64(st, 2, t.productos[i]);
      sqlite3_bind_double(st, 3, q);
      sqlite3_bind_double(st, 4, precio);
      sqlite3_bind_double(st, 5, 0);
      sqlite3_bind_double(st, 6, i == 0 ? 15 : 0);
      sqlite3_bind_double(st, 7, q * precio);
      sqlite3_bind_double(st, 9, costo);
      sqlite3_bind_double(st, 12, 1);
      correr(st);
      st = s("UPDATE productos SET stock_actual = stock_actual + ?1, updated_at = datetime('now','localtime') "
             "WHERE id = ?2");
      sqlite3_bind_double(st, 1, -q);
      sqlite3_bind_int64(st, 2, t.productos[i]);
      correr(st);
      st = s("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, "
             "costo_unitario, referencia_id, usuario, establecimiento_id, motivo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
             "?7, ?8, ?9, ?10)");
      sqlite3_bind_int64(st, 1, t.productos[i]);
      sqlite3_bind_text(st, 2, "VENTA", -1, SQLITE_STATIC);
      sqlite3_bind_double(st, 3, -q);
      sqlite3_bind_double(st, 4, stock);
      sqlite3_bind_double(st, 5, stock - q);
      sqlite3_bind_double(st, 6, costo);
      sqlite3_bind_int64(st, 7, venta);
      sqlite3_bind_text(st, 8, "ADMINISTRADOR", -1, SQLITE_STATIC);
      std::string motivo = std::string("Venta ") + numero;
      sqlite3_bind_text(st, 10, motivo.c_str(), -1, SQLITE_TRANSIENT);
      correr(st);
    }
    st = s("UPDATE secuenciales SET secuencial = secuencial + 1 WHERE establecimiento_codigo = ?1 AND "
           "punto_emision_codigo = ?2 AND tipo_documento = ?3");
    sqlite3_bind_text(st, 1, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 2, "001", -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 3, "NOTA_VENTA", -1, SQLITE_STATIC);
    correr(st);
    st = s("UPDATE caja SET monto_ventas = monto_ventas + ?1, monto_esperado = monto_esperado + ?2 WHERE estado = "
           "'ABIERTA'");
    sqlite3_bind_double(st, 1, 15.38);
    sqlite3_bind_double(st, 2, 15.38);
    correr(st);
    st = s("SELECT nombre FROM clientes WHERE id = ?1");
    sqlite3_bind_int64(st, 1, 1);
    correr(st);
    s.terminar();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_RegistrarVentaComando)->Iterations(kVentas)->Repetitions(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SentenciasDirectas)->Iterations(kVentas)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// Keeps each repetition's time per sale to print the medians and the ratio.
class Informe : public benchmark::ConsoleReporter {
 public:
  struct Tiempos {
    std::vector<double> real, cpu;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      auto n = static_cast<double>(r.iterations);
      auto& t = tiempos[r.run_name.function_name];
      t.real.push_back(r.real_accumulated_time / n);
      t.cpu.push_back(r.cpu_accumulated_time / n);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Tiempos> tiempos;
};

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---------------------------------------------------------------- one sale's wait

// The time of each sale, in microseconds.
using Esperas = std::vector<double>;

double vender(Tienda& t, const json& args) {
  const auto inicio = std::chrono::steady_clock::now();
  auto r = t.reg.invoke(t.ctx, "registrar_venta", args);
  const auto fin = std::chrono::steady_clock::now();
  if (!r) {
    std::fprintf(stderr, "registrar_venta: %s\n", r.error().c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(fin - inicio).count();
}

double percentil(Esperas v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

void informar(const char* que, const Esperas& e, double segundos) {
  std::printf("  %-34s %6zu ventas, %7.0f ventas/s, p50 %8.0f us, p99 %8.0f us\n", que, e.size(),
              segundos > 0 ? static_cast<double>(e.size()) / segundos : 0.0, percentil(e, 0.50), percentil(e, 0.99));
}

// FULL (as the app opens the database) against NORMAL, in alternating rounds.
void medir_sincronia() {
  Tienda t;
  const json args = pedido(t);
  constexpr int kRondas = 10, kPorRonda = 300;
  Esperas completa, normal;
  double s_completa = 0, s_normal = 0;
  for (int ronda = 0; ronda < 2 * kRondas; ++ronda) {
    const bool full = ronda % 2 == 0;
    t.ctx.db->lock()->exec(full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    auto& e = full ? completa : normal;
    for (int i = 0; i < kPorRonda; ++i) {
      const double us = vender(t, args);
      e.push_back(us);
      (full ? s_completa : s_normal) += us / 1e6;
    }
  }
  std::printf("\nventa con y sin sincronía completa (%d rondas de %d ventas cada una):\n", kRondas, kPorRonda);
  informar("synchronous = FULL (la app)", completa, s_completa);
  informar("synchronous = NORMAL", normal, s_normal);
}

// A product sheet of `filas` rows, each a new product with its own code.
std::string hoja_productos(int filas) {
  pos::EscritorXlsx x;
  lxw_worksheet* ws = workbook_add_worksheet(x.wb(), "Productos");
  const char* cab[] = {"codigo", "nombre", "precio_costo", "precio_venta", "iva_porcentaje", "stock_actual"};
  for (lxw_col_t c = 0; c < 6; ++c) worksheet_write_string(ws, 0, c, cab[c], nullptr);
  for (int i = 1; i <= filas; ++i) {
    const std::string codigo = "IMP" + std::to_string(i);
    const std::string nombre = "Producto importado " + std::to_string(i);
    const auto r = static_cast<lxw_row_t>(i);
    worksheet_write_string(ws, r, 0, codigo.c_str(), nullptr);
    worksheet_write_string(ws, r, 1, nombre.c_str(), nullptr);
    worksheet_write_number(ws, r, 2, 1.10, nullptr);
    worksheet_write_number(ws, r, 3, 1.75, nullptr);
    worksheet_write_number(ws, r, 4, 15, nullptr);
    worksheet_write_number(ws, r, 5, 40, nullptr);
  }
  if (x.cerrar() != LXW_NO_ERROR) std::exit(1);
  return x.bytes().value_or("");
}

// A sale's wait while a 20,000-row import runs, against the same number of
// sales without one; rounds alternate, each import on the same database.
void medir_importacion() {
  constexpr int kFilas = 20000, kRondas = 3;
  const std::string hoja = hoja_productos(kFilas);
  json importar = {{"archivoBytes", json::array()}};
  for (unsigned char b : hoja) importar["archivoBytes"].push_back(b);
  Tienda t;
  const json args = pedido(t);
  Esperas con, sin;
  double s_con = 0, s_sin = 0, s_import = 0;
  for (int ronda = 0; ronda < kRondas; ++ronda) {
    std::atomic<bool> importando{true};
    const auto inicio = std::chrono::steady_clock::now();
    std::thread hilo([&] {
      auto r = t.reg.invoke(t.ctx, "importar_productos_excel", importar);
      if (!r) std::fprintf(stderr, "importar_productos_excel: %s\n", r.error().c_str());
      importando = false;
    });
    size_t durante = 0;
    while (importando) {
      const double us = vender(t, args);
      if (!importando) break;  // it ended during this sale: counted in neither
      con.push_back(us);
      s_con += us / 1e6;
      ++durante;
    }
    hilo.join();
    s_import += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    // As many sales with no import running.
    for (size_t i = 0; i < std::max<size_t>(durante, 200); ++i) {
      const double us = vender(t, args);
      sin.push_back(us);
      s_sin += us / 1e6;
    }
  }
  std::printf("\nventa durante una importación de %d filas de productos (%d rondas; importación media %.1f s):\n",
              kFilas, kRondas, s_import / kRondas);
  informar("sin importación", sin, s_sin);
  informar("durante la importación", con, s_con);
  const double p99_sin = percentil(sin, 0.99), p99_con = percentil(con, 0.99);
  if (p99_sin > 0) std::printf("  p99 durante / p99 sin = %.2fx\n", p99_con / p99_sin);
}

// ---------------------------------------------------------------- statements of a sale

// Each statement the connection runs (its SQL as written, triggers' own
// statements apart) and the statement objects it ran as.
struct Traza {
  struct Sentencia {
    int64_t veces = 0;
    int64_t ns = 0;  // its run, its triggers' included
    std::set<sqlite3_stmt*> objetos;
  };
  std::map<std::string, Sentencia> por_sql;
  std::map<std::string, int64_t> de_triggers;
  int64_t en_triggers = 0;
};

int trazar(unsigned tipo, void* ctx, void* p, void* x) {
  auto& t = *static_cast<Traza*>(ctx);
  if (tipo == SQLITE_TRACE_PROFILE) {
    auto* st = static_cast<sqlite3_stmt*>(p);
    t.por_sql[sqlite3_sql(st) ? sqlite3_sql(st) : "?"].ns += *static_cast<sqlite3_int64*>(x);
    return 0;
  }
  if (tipo != SQLITE_TRACE_STMT) return 0;
  const char* sql = static_cast<const char*>(x);
  // A trigger's statements come as "-- <its SQL>".
  if (sql && std::strncmp(sql, "--", 2) == 0) {
    ++t.en_triggers;
    ++t.de_triggers[sql];
    return 0;
  }
  auto* st = static_cast<sqlite3_stmt*>(p);
  auto& s = t.por_sql[sqlite3_sql(st) ? sqlite3_sql(st) : "?"];
  ++s.veces;
  s.objetos.insert(st);
  return 0;
}

void medir_sentencias() {
  constexpr int kCalentar = 20, kMedidas = 200;
  Tienda t;
  const json args = pedido(t);
  for (int i = 0; i < kCalentar; ++i) vender(t, args);
  Traza traza;
  sqlite3* db = t.ctx.db->lock()->raw();
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, trazar, &traza);
  double us_total = 0;
  for (int i = 0; i < kMedidas; ++i) us_total += vender(t, args);
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  int64_t total = 0, nuevas = 0, ns_total = 0;
  std::printf("%8s %8s %8s  %s\n", "por venta", "us", "nuevas", "sentencia");
  for (const auto& [sql, s] : traza.por_sql) {
    total += s.veces;
    ns_total += s.ns;
    // A statement kept in the cache runs as one object; one prepared each
    // time runs as a new object (or a reused address) nearly every time.
    const auto objetos = static_cast<int64_t>(s.objetos.size());
    if (objetos > 1) nuevas += s.veces;
    std::string una(sql.substr(0, 110));
    std::replace(una.begin(), una.end(), '\n', ' ');
    std::printf("%8.2f %8.1f %8s  %s\n", static_cast<double>(s.veces) / kMedidas,
                static_cast<double>(s.ns) / 1e3 / kMedidas, objetos > 1 ? "sí" : "", una.c_str());
  }
  std::printf("\n%8s  %s\n", "por venta", "sentencia de un trigger");
  for (const auto& [sql, veces] : traza.de_triggers) {
    std::string una(sql.substr(0, 140));
    std::replace(una.begin(), una.end(), '\n', ' ');
    std::printf("%8.2f  %s\n", static_cast<double>(veces) / kMedidas, una.c_str());
  }
  std::printf("\npor venta: %.0f us en total, %.0f us en sus sentencias (sus triggers dentro)\n", us_total / kMedidas,
              static_cast<double>(ns_total) / 1e3 / kMedidas);
  std::printf("sentencias por venta: %.1f (%zu distintas), de triggers %.1f; preparadas de nuevo: %.1f por venta\n",
              static_cast<double>(total) / kMedidas, traza.por_sql.size(),
              static_cast<double>(traza.en_triggers) / kMedidas, static_cast<double>(nuevas) / kMedidas);
}


// ---------------------------------------------------------------- the raw anchor

// Statements per sale, the sale's own and its triggers', over `n` sales.
struct Cuenta {
  int64_t propias = 0, de_triggers = 0;
  int paginas = 0;  // pages written to the log
};

int contar_sentencia(unsigned tipo, void* ctx, void*, void* x) {
  if (tipo != SQLITE_TRACE_STMT) return 0;
  auto& c = *static_cast<Cuenta*>(ctx);
  const char* sql = static_cast<const char*>(x);
  if (sql && std::strncmp(sql, "--", 2) == 0)
    ++c.de_triggers;
  else
    ++c.propias;
  return 0;
}

Cuenta contar_sentencias(Tienda& t, const json& args, int n) {
  Cuenta c;
  sqlite3* db = t.ctx.db->lock()->raw();
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, contar_sentencia, &c);
  int actual = 0, tope = 0;
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &actual, &tope, 1);
  for (int i = 0; i < n; ++i) vender(t, args);
  sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_WRITE, &c.paginas, &tope, 1);
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  return c;
}



void medir_ancla() {
  constexpr int kRondas = 10, kPorRonda = 200, kContadas = 100;
  Tienda t, sin;
  {
    // The same shop with no trigger: what the kept totals cost the sale.
    auto c = sin.ctx.db->lock();
    std::vector<std::string> nombres;
    pos::Consulta q(*c, "SELECT name FROM sqlite_master WHERE type = 'trigger'");
    while (q.step()) nombres.push_back(q.texto(0));
    for (const auto& n : nombres) c->exec("DROP TRIGGER " + n);
  }
  const json args = pedido(t), args_sin = pedido(sin);
  pos::test::TempDir dir;
  const std::string ruta = (dir.path() / "venta_cruda.db").string();
  VentaCruda cruda;
  venta_cruda_abrir(&cruda, ruta.c_str(), 0);
  for (int i = 0; i < 20; ++i) {
    vender(t, args);
    vender(sin, args_sin);
    venta_cruda_vender(&cruda);
  }
  Esperas comando, sin_triggers, ancla;
  double s_comando = 0, s_sin = 0, s_ancla = 0;
  // The calling thread's CPU, in seconds: what the sale computes, apart
  // from what it waits for (the log's sync).
  double cpu[3] = {0, 0, 0};
  auto cpu_ahora = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  };
  for (int ronda = 0; ronda < kRondas; ++ronda) {
    double c0 = cpu_ahora();
    for (int i = 0; i < kPorRonda; ++i) {
      const double us = vender(t, args);
      comando.push_back(us);
      s_comando += us / 1e6;
    }
    double c1 = cpu_ahora();
    cpu[0] += c1 - c0;
    for (int i = 0; i < kPorRonda; ++i) {
      const double us = vender(sin, args_sin);
      sin_triggers.push_back(us);
      s_sin += us / 1e6;
    }
    c0 = cpu_ahora();
    cpu[1] += c0 - c1;
    for (int i = 0; i < kPorRonda; ++i) {
      const auto inicio = std::chrono::steady_clock::now();
      venta_cruda_vender(&cruda);
      const double us =
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio).count();
      ancla.push_back(us);
      s_ancla += us / 1e6;
    }
    cpu[2] += cpu_ahora() - c0;
  }
  venta_cruda_cerrar(&cruda);
  const Cuenta c = contar_sentencias(t, args, kContadas), cs = contar_sentencias(sin, args_sin, kContadas);
  int paginas_ancla = 0, tope = 0;
  {
    VentaCruda otra;
    venta_cruda_abrir(&otra, ruta.c_str(), 0);
    for (int i = 0; i < 20; ++i) venta_cruda_vender(&otra);
    sqlite3_db_status(otra.db, SQLITE_DBSTATUS_CACHE_WRITE, &paginas_ancla, &tope, 1);
    for (int i = 0; i < kContadas; ++i) venta_cruda_vender(&otra);
    sqlite3_db_status(otra.db, SQLITE_DBSTATUS_CACHE_WRITE, &paginas_ancla, &tope, 1);
    venta_cruda_cerrar(&otra);
  }
  auto por_venta = [](int64_t x) { return static_cast<double>(x) / kContadas; };
  std::printf("\nventa durable de 3 líneas (synchronous = FULL) y el ancla de su forma (%d rondas de %d ventas):\n",
              kRondas, kPorRonda);
  informar("registrar_venta (en proceso)", comando, s_comando);
  informar("registrar_venta sin triggers", sin_triggers, s_sin);
  informar("ancla (SQLite solo, su forma)", ancla, s_ancla);
  const double m_comando = s_comando * 1e6 / static_cast<double>(comando.size());
  const double m_sin = s_sin * 1e6 / static_cast<double>(sin_triggers.size());
  const double m_ancla = s_ancla * 1e6 / static_cast<double>(ancla.size());
  std::printf("  media por venta: comando %.0f us, sin triggers %.0f us, ancla %.0f us\n", m_comando, m_sin, m_ancla);
  std::printf("  comando / ancla = %.2fx (p50 %.2fx); sin triggers / ancla = %.2fx\n", m_comando / m_ancla,
              percentil(comando, 0.5) / percentil(ancla, 0.5), m_sin / m_ancla);
  const double n_ronda = static_cast<double>(kRondas * kPorRonda);
  std::printf("  CPU por venta: comando %.0f us, sin triggers %.0f us, ancla %.0f us\n", cpu[0] * 1e6 / n_ronda,
              cpu[1] * 1e6 / n_ronda, cpu[2] * 1e6 / n_ronda);
  std::printf("  sentencias por venta: comando %.1f propias + %.1f de triggers = %.1f; sin triggers %.1f; ancla %d\n",
              por_venta(c.propias), por_venta(c.de_triggers), por_venta(c.propias + c.de_triggers),
              por_venta(cs.propias + cs.de_triggers), static_cast<int>(kSentenciasVentaCruda));
  std::printf("  páginas escritas al registro por venta: comando %.1f, sin triggers %.1f, ancla %.1f\n",
              por_venta(c.paginas), por_venta(cs.paginas), por_venta(paginas_ancla));
}

}  // namespace

int main(int argc, char** argv) {
  bool sincronia = false, importacion = false, sentencias = false, ancla = false;
  for (int i = 1; i < argc; ++i) {
    sincronia |= std::strcmp(argv[i], "--sincronia") == 0;
    importacion |= std::strcmp(argv[i], "--importacion") == 0;
    sentencias |= std::strcmp(argv[i], "--sentencias") == 0;
    ancla |= std::strcmp(argv[i], "--ancla") == 0;
  }
  if (sincronia || importacion || sentencias || ancla) {
    if (ancla) medir_ancla();
    if (sincronia) medir_sincronia();
    if (importacion) medir_importacion();
    if (sentencias) medir_sentencias();
    return 0;
  }
  std::vector<char*> args(argv, argv + argc);
  std::string intercalar = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, intercalar.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  Informe informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto& c = informe.tiempos["BM_RegistrarVentaComando"];
  auto& d = informe.tiempos["BM_SentenciasDirectas"];
  double cr = mediana(c.real), dr = mediana(d.real), cc = mediana(c.cpu), dc = mediana(d.cpu);
  if (cr > 0 && dr > 0) {
    std::printf("\nventas por segundo (mediana de %zu y %zu corridas de %d ventas):\n", c.real.size(), d.real.size(),
                kVentas);
    std::printf("  reloj: comando %.0f, sentencias directas %.0f; tiempo comando / directo = %.2fx\n", 1.0 / cr,
                1.0 / dr, cr / dr);
    std::printf("  CPU:   comando %.0f, sentencias directas %.0f; tiempo comando / directo = %.2fx\n", 1.0 / cc,
                1.0 / dc, cc / dc);
  }
  benchmark::Shutdown();
  return 0;
}

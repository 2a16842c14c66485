// Product search through the command boundary on a catalogue of 100,000
// products, as the sale screen sends it (term and price list).
#include <benchmark/benchmark.h>

#include <random>

#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "support/fixture.hpp"

namespace {

using pos::json;

// Shared state of the benchmarks. Members are destroyed in reverse order, so `dir` must stay
// declared before `ctx`: the context then lets go of its database handle before the temporary
// folder goes.
struct Catalogo {
  pos::test::TempDir dir;
  pos::Context ctx;
  pos::CommandRegistry reg;

  // The order matters: `sembrar` locks `ctx.db`, so the database is opened first, and the warming
  // search needs both the registered commands and the seeded rows.
  Catalogo() {
    ctx.data_dir = dir.path();
    ctx.db = pos::abrir_db(pos::ruta_db(dir.path()));
    ctx.sesion = std::make_shared<pos::SesionState>();
    pos::register_all(reg);
    sembrar(100000);
    // The first search builds the in-memory copy; the timings are of the searches after it.
    reg.invoke(ctx, "buscar_productos", {{"termino", "x"}});
  }

  void sembrar(int n) {
    const char* palabras[] = {"Arroz", "Leche", "Pan", "Queso", "Yogurt", "Galleta", "Atun", "Aceite", "Azucar", "Sal",
                              "Cafe", "Te", "Jugo", "Agua", "Cola", "Cerveza", "Vino", "Harina", "Fideo", "Jabon",
                              "Shampoo", "Papel", "Detergente", "Cloro", "Vela", "Fosforo", "Pila", "Foco", "Cable",
                              "Cuaderno", "Lapiz", "Mantequilla", "Huevos", "Pollo", "Carne", "Sardina", "Avena", "Miel"};
    const char* marcas[] = {"Nestle", "Toni", "Supermaxi", "Pronaca", "Facundo", "Real", "Sumesa", "Oriental",
                            "Coca", "Pilsener", "Don Gustavo", "Alpina", "Kiosko", "La Favorita", "Indurama"};
    // The fixed seed gives the same build the same catalogue on every run. Adding or removing a
    // `rng()` call changes the values drawn after it, and so the row counts.
    std::mt19937 rng(42);
    auto db = ctx.db->lock();
    // One transaction covers about 200,000 inserts; without it each would commit on its own.
    pos::Transaction tx(*db);
    for (const char* c : {"Lacteos", "Bebidas", "Limpieza", "Abarrotes", "Papeleria", "Carnes"})
      db->run("INSERT INTO categorias (nombre) VALUES (?1)", c);
    for (int i = 1; i <= n; ++i) {
      std::string nombre = std::string(palabras[rng() % std::size(palabras)]) + " " + marcas[rng() % std::size(marcas)] +
                           " " + std::to_string(1 + rng() % 999) + (rng() % 2 ? "g" : "ml");
      char codigo[16], barras[20];
      // Zero padding fixes the widths: i = 54321 gives "P054321" and "7860000054321", the two
      // codes searched for below. Both need n to be at least 54321.
      std::snprintf(codigo, sizeof codigo, "P%06d", i);
      std::snprintf(barras, sizeof barras, "786%010d", i);
      // About one product in twenty gets `activo` 0. Cost (0.00 to 9.99) and sale price (0.00 to
      // 19.99) are drawn independently, so a cost may exceed its price.
      db->run(R"(INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, categoria_id, precio_costo,
                 precio_venta, iva_porcentaje, stock_actual, activo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 15, ?8, ?9))",
              codigo, barras, nombre, "Presentacion " + nombre + " lote " + std::to_string(rng() % 100000),
              static_cast<int64_t>(1 + rng() % 6), (rng() % 1000) / 100.0, (rng() % 2000) / 100.0,
              static_cast<double>(rng() % 200), static_cast<int64_t>(rng() % 20 != 0));
      // `last_insert_id()` must be read before another insert, while it still names the product
      // just added. List 1 is the one the benchmark asks for.
      db->run("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (1, ?1, ?2)", db->last_insert_id(),
              (rng() % 2000) / 100.0);
    }
    tx.commit();
  }
};

// Built on the first call and then shared, so seeding is paid once. Callers fetch it before their
// timing loop, which keeps that cost out of the figures.
Catalogo& catalogo() {
  static Catalogo c;
  return c;
}

void BM_BuscarProductos(benchmark::State& state, std::string termino) {
  Catalogo& c = catalogo();
  json args = {{"termino", termino}, {"listaPrecioId", 1}};
  size_t filas = 0;
  for (auto _ : state) {
    auto r = c.reg.invoke(c.ctx, "buscar_productos", args);
    // `SkipWithError` does not leave the loop by itself, hence the `break`.
    if (!r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    filas = r->size();
    benchmark::DoNotOptimize(r);
  }
  // Rows of the last successful search, shown beside the times so that a fast but empty answer is
  // noticed.
  state.counters["filas"] = static_cast<double>(filas);
}

// A common word, a rare one, a term nothing matches, a scanned barcode, a
// product code, the empty term, and one with a LIKE wildcard (served by the
// query itself).
BENCHMARK_CAPTURE(BM_BuscarProductos, comun, std::string("leche"))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BuscarProductos, raro, std::string("miel indurama 7"))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BuscarProductos, sin_resultados, std::string("zzqx"))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BuscarProductos, codigo_barras, std::string("7860000054321"))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BuscarProductos, codigo, std::string("P054321"))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_BuscarProductos, vacio, std::string(""))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
// In LIKE, `_` stands for exactly one character, so "le_he" fits "leche".
BENCHMARK_CAPTURE(BM_BuscarProductos, comodin, std::string("le_he"))->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// What the slow derivation of a PIN costs where a person waits for it: a
// PIN-only sign-in of a shop with 20 users in service, which tries the users'
// PINs in turn and finds the typed one last (the worst case), and a wrong PIN,
// which tries every user in and out of service. Both at the program's own
// cost (kCosteClave), never the one the test fixture lowers. Also one
// derivation alone: what one guess at a stolen PIN costs offline.
// The sign-in must stay under 300 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/context.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "support/fixture.hpp"
#include "util/credencial.hpp"

namespace {

using pos::json;

constexpr int kUsuarios = 20;

struct Tienda {
  pos::test::TempDir dir;
  pos::Context ctx;
  pos::CommandRegistry reg;

  Tienda() {
    pos::fijar_coste_clave(pos::kCosteClave);
    ctx.data_dir = dir.path();
    ctx.db = pos::abrir_db(pos::ruta_db(dir.path()));
    ctx.sesion = std::make_shared<pos::SesionState>();
    pos::register_all(reg);
    auto c = ctx.db->lock();
    // The factory administrator (id 1) and 19 more, each with a PIN of its own.
    for (int i = 2; i <= kUsuarios; ++i) {
      auto cred = pos::credencial_de_clave(pin(i));
      c->run("INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, activo) VALUES (?1, ?2, ?3, 'CAJERO', 1)",
             "Cajero " + std::to_string(i), cred.hash, cred.salt);
    }
  }
  static std::string pin(int i) { return std::to_string(400000 + i); }
};

Tienda& tienda() {
  static Tienda t;
  return t;
}

void entrar(benchmark::State& state, const std::string& pin, bool acierta) {
  auto& t = tienda();
  for (auto _ : state) {
    t.ctx.sesion->set(std::nullopt);
    auto r = t.reg.invoke(t.ctx, "iniciar_sesion", json{{"pin", pin}});
    if (r.has_value() != acierta) state.SkipWithError("la respuesta no es la esperada");
    state.PauseTiming();
    // The PIN limits count wrong tries: a fresh count for each round.
    t.ctx.servicios = std::make_shared<pos::ServiciosCompartidos>();
    state.ResumeTiming();
  }
}

void BM_EntrarConElPinDelUltimoDe20(benchmark::State& state) { entrar(state, Tienda::pin(kUsuarios), true); }
void BM_PinEquivocadoEntre20(benchmark::State& state) { entrar(state, "987654", false); }

void BM_UnaDerivacion(benchmark::State& state) {
  pos::fijar_coste_clave(pos::kCosteClave);
  for (auto _ : state) benchmark::DoNotOptimize(pos::credencial_de_clave("123456"));
  state.counters["pasadas"] = static_cast<double>(pos::kCosteClave.pasadas);
  state.counters["MiB"] = static_cast<double>(pos::kCosteClave.memoria >> 20);
}

BENCHMARK(BM_EntrarConElPinDelUltimoDe20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_PinEquivocadoEntre20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_UnaDerivacion)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// A slow tax authority and the workers of asynchronous commands: five
// sendings on a runner of four workers while the fake SRI holds the reception
// of four of them. Reports the time of the fifth sending and of another task
// submitted while the four are held; nothing is asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <future>

#include "app/tareas.hpp"
#include "fakes/fake_sri.hpp"
#include "sri/soap/cliente_sri.hpp"
#include "support/fixture.hpp"

namespace {

using namespace pos;
using Reloj = std::chrono::steady_clock;

// Submits one sending and returns a future for its outcome. The promise is shared because the job
// and the completion callback both hold it after this function has returned. The runner is held by
// reference, so it must outlive the sending; the services and the key are copied.
std::future<Result<RespuestaSri>> enviar(TaskRunner& runner, const ServiciosSri& s, const std::string& clave) {
  auto prometido = std::make_shared<std::promise<Result<RespuestaSri>>>();
  auto f = prometido->get_future();
  runner.submit([&runner, s, clave, prometido] {
    // Paired with termina_tarea in the completion callback, not at the end of this job, since the
    // sending may finish later than the job that started it.
    runner.empieza_tarea();
    enviar_comprobante_sri_tarea(s, "<factura id=\"comprobante\"/>", clave, "pruebas")
        .arrancar(runner, [&runner, prometido](std::optional<Result<RespuestaSri>> r, std::exception_ptr) {
          // An empty optional becomes a failed Result, so whoever waits on the future gets a value
          // in that case too.
          prometido->set_value(r ? std::move(*r) : Result<RespuestaSri>(fail(TipoError::Invalido, "excepcion")));
          runner.termina_tarea();
        });
  });
  return f;
}

void BM_QuintaEmisionConCuatroRetenidas(benchmark::State& st) {
  test::TempDir dir;
  double quinta_ms = 0, otra_ms = 0;
  for (auto _ : st) {
    test::FakeSri sri;
    ServiciosSri s;
    s.url_pruebas = sri.url();
    s.archivo_ca = sri.archivo_ca();
    s.carpeta_log = dir.path();
    s.limite_envio = std::chrono::seconds(600);
    TaskRunner runner(4, 64);
    sri.recepcion(test::AccionSri::retener(test::FakeSri::respuesta_recepcion("RECIBIDA")), 4);
    std::vector<std::future<Result<RespuestaSri>>> retenidas;
    // Keys of 49 characters: 48 ones and a digit from 0 to 3, so the four differ from one another
    // and from the fifth, which is all fives.
    for (int i = 0; i < 4; ++i) retenidas.push_back(enviar(runner, s, std::string(48, '1') + char('0' + i)));
    // The fifth must not start before the four have reached reception, or it could take one of the
    // held replies itself.
    if (!sri.esperar_peticiones("/comprobantes-electronicos-ws/RecepcionComprobantesOffline", 4)) {
      st.SkipWithError("las cuatro no llegaron");
      break;
    }
    // From here a new reception is answered at once, so the fifth's time shows what the held four
    // cost it, not a hold of its own.
    sri.recepcion(test::AccionSri::responder(test::FakeSri::respuesta_recepcion("RECIBIDA")));
    sri.autorizacion(test::AccionSri::responder(test::FakeSri::respuesta_autorizacion("AUTORIZADO", "1", "2")));
    auto t0 = Reloj::now();
    auto quinta = enviar(runner, s, std::string(49, '5'));
    // The result is kept and reported only after the held four are released and finished; leaving
    // here would abandon them halfway.
    bool a_tiempo = quinta.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    quinta_ms += std::chrono::duration<double, std::milli>(Reloj::now() - t0).count();
    std::promise<void> hecho;
    auto t1 = Reloj::now();
    // The task does almost nothing, so its time is the wait for a free worker and the hand-over.
    runner.submit([&] { hecho.set_value(); });
    hecho.get_future().wait_for(std::chrono::seconds(120));
    otra_ms += std::chrono::duration<double, std::milli>(Reloj::now() - t1).count();
    // Set before the release, because a released sending may ask for its authorisation straight
    // away.
    sri.autorizacion(test::AccionSri::responder(test::FakeSri::respuesta_autorizacion("AUTORIZADO", "1", "2")), 4);
    sri.soltar();
    for (auto& f : retenidas) f.wait();
    if (!a_tiempo) st.SkipWithError("la quinta no terminó");
    runner.stop();
  }
  // The sums are divided by the number of iterations: five fifths adding up to 100 ms show as 20.
  st.counters["quinta_ms"] = benchmark::Counter(quinta_ms, benchmark::Counter::kAvgIterations);
  st.counters["otra_tarea_ms"] = benchmark::Counter(otra_ms, benchmark::Counter::kAvgIterations);
}
// The time the library prints covers the whole iteration, including starting the fake and the
// runner; the two counters are the figures to read.
BENCHMARK(BM_QuintaEmisionConCuatroRetenidas)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

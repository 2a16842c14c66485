// Round trips of a trivial command through the window's local host
// (obtener_sesion_actual on a real database), as the page makes them:
//  - on one kept-alive connection, as a browser does;
//  - on a fresh connection per call;
//  - on both, while 1,000 other local connections sit idle or half-open
//    (half of them never send a byte, half send half a header and stop).
// Each case prints its median and 99th percentile in microseconds, and how
// many calls failed (a call that gets no reply within 2 s fails).
// A last case fetches the touch grid's listing of 100,000 products (tens of
// megabytes of JSON) the way the page does, from the request to the last byte
// of the reply, and prints the reply's size; beside it, the same listing in
// process: the command alone, with the dump of its value, with its text
// written straight from the typed rows, and through the command endpoint as
// the host's worker calls it.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/endpoint.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "platform/ui_host.hpp"
#include "support/fixture.hpp"

namespace {

using Reloj = std::chrono::steady_clock;

struct Anfitrion {
  pos::test::TempDir dir;
  pos::Context ctx;
  pos::CommandRegistry reg;
  std::unique_ptr<pos::UiHost> host;

  Anfitrion() {
    ctx.data_dir = dir.path();
    ctx.db = pos::abrir_db(pos::ruta_db(dir.path()));
    ctx.sesion = std::make_shared<pos::SesionState>();
    pos::register_all(reg);
    host = std::make_unique<pos::UiHost>(ctx, reg);
    if (host->bind(0) < 0) throw std::runtime_error("bind");
    host->serve_in_background();
  }
  ~Anfitrion() { host->stop(); }
};

Anfitrion& anfitrion() {
  static Anfitrion a;
  return a;
}

int conectar(int puerto) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // A browser turns Nagle off on its side; so does this client, so that only
  // the host's writes are measured.
  int uno = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(puerto));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Sends one keyed call in one write and reads its whole reply; false when the
// reply did not come within the time limit or the connection closed.
bool llamar(int fd, const std::string& peticion, std::chrono::seconds plazo = std::chrono::seconds(2),
            size_t* recibido = nullptr) {
  if (::send(fd, peticion.data(), peticion.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(peticion.size())) return false;
  std::string r;
  auto limite = Reloj::now() + plazo;
  size_t fin_cabecera = std::string::npos, largo = 0;
  char buf[1 << 16];
  for (;;) {
    auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Reloj::now()).count();
    if (resta <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(resta)) <= 0) return false;
    auto n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    r.append(buf, static_cast<size_t>(n));
    if (fin_cabecera == std::string::npos) {
      fin_cabecera = r.find("\r\n\r\n");
      if (fin_cabecera == std::string::npos) continue;
      auto cl = r.find("Content-Length: ");
      if (cl == std::string::npos || cl > fin_cabecera) return false;
      largo = std::stoul(r.substr(cl + 16));
    }
    if (r.size() >= fin_cabecera + 4 + largo) {
      if (recibido) *recibido = r.size();
      return r.compare(0, 12, "HTTP/1.1 200") == 0;
    }
  }
}

std::string peticion(const Anfitrion& a, const std::string& comando = "obtener_sesion_actual",
                     const std::string& extra = "") {
  std::string cuerpo = "{}";
  return "POST /ipc/" + comando + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(a.host->port()) +
         "\r\nX-Pos-Key: " + a.host->key() + "\r\nContent-Type: application/json\r\n" + extra +
         "Content-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n" + cuerpo;
}

void informar(benchmark::State& state, std::vector<double>& us, int fallas) {
  if (us.empty()) us.push_back(0);
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["fallas"] = fallas;
}

// `mantener`: one connection for every call, else a fresh one per call.
void medir(benchmark::State& state, bool mantener) {
  auto& a = anfitrion();
  std::string p = peticion(a);
  std::vector<double> us;
  int fallas = 0;
  int fd = mantener ? conectar(a.host->port()) : -1;
  for (auto _ : state) {
    auto t0 = Reloj::now();
    if (!mantener) fd = conectar(a.host->port());
    bool ok = fd >= 0 && llamar(fd, p);
    if (!mantener && fd >= 0) ::close(fd);
    if (mantener && !ok) {
      if (fd >= 0) ::close(fd);
      fd = conectar(a.host->port());
    }
    us.push_back(std::chrono::duration<double, std::micro>(Reloj::now() - t0).count());
    if (!ok) ++fallas;
  }
  if (mantener && fd >= 0) ::close(fd);
  informar(state, us, fallas);
}

// 1,000 local connections that hold the host without the key: half connect and
// say nothing, half send half a header and stop.
struct Ocupantes {
  std::vector<int> fds;
  explicit Ocupantes(int puerto) {
    std::string media = "POST /ipc/obtener_sesion_actual HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(puerto) + "\r\n";
    for (int i = 0; i < 1000; ++i) {
      int fd = conectar(puerto);
      if (fd < 0) break;
      if (i % 2) ::send(fd, media.data(), media.size(), MSG_NOSIGNAL);
      fds.push_back(fd);
    }
  }
  ~Ocupantes() {
    for (int fd : fds) ::close(fd);
  }
};

void BM_IpcConexionMantenida(benchmark::State& state) { medir(state, true); }
void BM_IpcConexionNueva(benchmark::State& state) { medir(state, false); }

void BM_IpcConMilConexionesOcupadas(benchmark::State& state, bool mantener) {
  auto& a = anfitrion();
  Ocupantes o(a.host->port());
  state.counters["ocupantes"] = static_cast<double>(o.fds.size());
  medir(state, mantener);
}
void BM_IpcMantenidaConMilOcupadas(benchmark::State& state) { BM_IpcConMilConexionesOcupadas(state, true); }
void BM_IpcNuevaConMilOcupadas(benchmark::State& state) { BM_IpcConMilConexionesOcupadas(state, false); }

// A host whose catalogue holds `n` active products, in three categories.
Anfitrion* anfitrion_con_productos(int n) {
  auto* h = new Anfitrion;
  auto db = h->ctx.db->lock();
  pos::Transaction tx(*db);
  db->run("INSERT INTO categorias (nombre) VALUES ('Abarrotes'), ('Bebidas'), ('Limpieza')");
  db->run(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)
        INSERT INTO productos (codigo, codigo_barras, nombre, descripcion, categoria_id, precio_costo, precio_venta,
                               iva_porcentaje, stock_actual, activo)
        SELECT printf('P%06d', i), printf('786%010d', i), printf('Producto de prueba %06d 500g', i),
               printf('Presentacion del producto %d, lote %d', i, i % 997), 1 + i % 3, (i % 1000) / 100.0,
               (i % 2000) / 100.0, 15, i % 200, 1 FROM n)",
          n);
  tx.commit();
  h->ctx.sesion->set(pos::SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"});
  return h;
}

// A second host whose catalogue holds 100,000 active products.
Anfitrion& anfitrion_con_catalogo() {
  static Anfitrion* a = anfitrion_con_productos(100000);
  return *a;
}

// The page's call as a browser makes it: it offers every compression it knows.
void BM_IpcListadoGrande(benchmark::State& state) {
  auto& a = anfitrion_con_catalogo();
  std::string p = peticion(a, "listar_productos_tactil", "Accept-Encoding: gzip, deflate, br, zstd\r\n");
  std::vector<double> us;
  int fallas = 0;
  size_t bytes = 0;
  int fd = conectar(a.host->port());
  for (auto _ : state) {
    auto t0 = Reloj::now();
    bool ok = fd >= 0 && llamar(fd, p, std::chrono::seconds(120), &bytes);
    if (!ok) {
      ++fallas;
      if (fd >= 0) ::close(fd);
      fd = conectar(a.host->port());
    }
    us.push_back(std::chrono::duration<double, std::micro>(Reloj::now() - t0).count());
  }
  if (fd >= 0) ::close(fd);
  informar(state, us, fallas);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// The same listing without the host: the command alone, and the command and
// the dump of its reply, so that the cost of the transport shows apart.
void BM_ListadoGrandeEnProceso(benchmark::State& state, bool volcar) {
  auto& a = anfitrion_con_catalogo();
  size_t bytes = 0;
  for (auto _ : state) {
    auto r = a.reg.invoke(a.ctx, "listar_productos_tactil", pos::json::object());
    if (!r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    if (volcar) bytes = r->dump(-1, ' ', false, pos::json::error_handler_t::replace).size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
void BM_ListadoGrandeComando(benchmark::State& state) { BM_ListadoGrandeEnProceso(state, false); }
void BM_ListadoGrandeComandoYVolcado(benchmark::State& state) { BM_ListadoGrandeEnProceso(state, true); }

// The command with its reply written straight as text, as the host sends it.
void BM_ListadoGrandeComandoTextoDirecto(benchmark::State& state, const char* comando) {
  auto& a = anfitrion_con_catalogo();
  size_t bytes = 0;
  for (auto _ : state) {
    auto r = a.reg.invoke_texto(a.ctx, comando, pos::json::object(), R"({"ok":true,"data":)");
    if (!r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    bytes = r->size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
void BM_ListadoGrandeTextoDirecto(benchmark::State& state) {
  BM_ListadoGrandeComandoTextoDirecto(state, "listar_productos_tactil");
}
void BM_CatalogoGrandeTextoDirecto(benchmark::State& state) {
  BM_ListadoGrandeComandoTextoDirecto(state, "listar_productos_catalogo");
}

// The bridge's own work in process: the command endpoint, as the host's
// worker runs it, without the socket. BM_IpcListadoGrande minus this is what
// the transport costs.
void BM_ListadoGrandeEndpoint(benchmark::State& state) {
  auto& a = anfitrion_con_catalogo();
  size_t bytes = 0;
  for (auto _ : state) {
    auto r = pos::llamar_comando(a.reg, a.ctx, "listar_productos_tactil", "{}", pos::EstadosHttp::SiempreOk);
    bytes = r.cuerpo.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

// A third host with a busy shop's catalogue: 20,000 active products. The
// product list through the host, as the page asks for it, beside the same
// command in process (the command and the text of its reply): the bridge
// should cost no more than the command itself.
Anfitrion& anfitrion_tienda() {
  static Anfitrion* a = anfitrion_con_productos(20000);
  return *a;
}

const char* kArgsListarProductos = R"({"soloActivos":true,"listaPrecioId":null})";

void BM_IpcListarProductos20k(benchmark::State& state) {
  auto& a = anfitrion_tienda();
  const std::string cuerpo = kArgsListarProductos;
  const std::string p = "POST /ipc/listar_productos HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(a.host->port()) +
                        "\r\nX-Pos-Key: " + a.host->key() +
                        "\r\nContent-Type: application/json\r\nAccept-Encoding: gzip, deflate, br, zstd\r\n"
                        "Content-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n" + cuerpo;
  std::vector<double> us;
  int fallas = 0;
  size_t bytes = 0;
  int fd = conectar(a.host->port());
  for (auto _ : state) {
    auto t0 = Reloj::now();
    bool ok = fd >= 0 && llamar(fd, p, std::chrono::seconds(60), &bytes);
    if (!ok) {
      ++fallas;
      if (fd >= 0) ::close(fd);
      fd = conectar(a.host->port());
    }
    us.push_back(std::chrono::duration<double, std::micro>(Reloj::now() - t0).count());
  }
  if (fd >= 0) ::close(fd);
  informar(state, us, fallas);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ListarProductos20kEnProceso(benchmark::State& state) {
  auto& a = anfitrion_tienda();
  std::vector<double> us;
  size_t bytes = 0;
  for (auto _ : state) {
    auto t0 = Reloj::now();
    auto r = a.reg.invoke_texto(a.ctx, "listar_productos", pos::json::parse(kArgsListarProductos), R"({"ok":true,"data":)");
    us.push_back(std::chrono::duration<double, std::micro>(Reloj::now() - t0).count());
    if (!r) {
      state.SkipWithError(r.error().c_str());
      break;
    }
    bytes = r->size();
    benchmark::DoNotOptimize(r);
  }
  informar(state, us, 0);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

BENCHMARK(BM_IpcConexionMantenida)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IpcConexionNueva)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IpcMantenidaConMilOcupadas)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IpcNuevaConMilOcupadas)->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListadoGrandeComando)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListadoGrandeComandoYVolcado)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListadoGrandeTextoDirecto)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogoGrandeTextoDirecto)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListadoGrandeEndpoint)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IpcListadoGrande)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListarProductos20kEnProceso)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IpcListarProductos20k)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The idle connections and their server ends need more descriptors than a
  // desktop session's default soft limit.
  rlimit l{};
  if (::getrlimit(RLIMIT_NOFILE, &l) == 0 && l.rlim_cur < l.rlim_max) {
    l.rlim_cur = l.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &l);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

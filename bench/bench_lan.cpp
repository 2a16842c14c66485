// The LAN server under the load of a shop's tills: N client terminals that
// register sales and read the catalogue over HTTP, plus bursts of 100
// concurrent requests, against one server process on a given database
// (scripts/bench-escala builds the large-shop one). Reports the sale latency
// (p50, p99), network and in-process throughput, 5xx answers, and whether
// every sales-note number of the run is unique and without gaps.
//
// With --falla the server is killed (SIGKILL) in the middle of the load and
// started again; each terminal keeps what it could not send, as a client
// terminal does, and replays it with the same keys. Every sale the server
// acknowledged, and every replayed one, must be there exactly once.
//
//   bench_lan --datos DIR --bin build/zarquentovila-pos [--terminales 10] [--segundos 10] [--falla]
//
// DIR holds zarquentovila-pos.db and is written to: give it a copy.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/json.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "platform/data_dir.hpp"
#include "util/credencial.hpp"
#include "util/http_client.hpp"

extern char** environ;

namespace fs = std::filesystem;
using pos::json;
using Reloj = std::chrono::steady_clock;

namespace {

constexpr const char* kToken = "token-de-banco-de-pruebas-lan";
constexpr const char* kPin = "7391";

double ms_desde(Reloj::time_point t) { return std::chrono::duration<double, std::milli>(Reloj::now() - t).count(); }

double cuantil(std::vector<double> t, double p) {
  if (t.empty()) return 0;
  std::sort(t.begin(), t.end());
  return t[std::min(t.size() - 1, static_cast<size_t>(p * static_cast<double>(t.size())))];
}

std::string clave_nueva(std::mt19937_64& rng) {
  char b[33];
  std::snprintf(b, sizeof b, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return b;
}

// ---------------------------------------------------------------- the server process

struct Servidor {
  std::string bin;
  fs::path datos;
  int puerto = 0;
  pid_t pid = -1;

  void arrancar() {
    std::vector<std::string> a = {bin, "--no-window", "--ui-port", "0", "--data-dir", datos.string(), "--lan-port",
                                  std::to_string(puerto), "--lan-token", kToken};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acc;
    posix_spawn_file_actions_init(&acc);
    posix_spawn_file_actions_addopen(&acc, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acc, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, bin.c_str(), &acc, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&acc);
    for (int i = 0; i < 600; ++i) {
      pos::HttpPeticion p;
      p.url = "http://127.0.0.1:" + std::to_string(puerto) + "/api/v1/ping";
      p.timeout_ms = 500;
      if (pos::http_request(p).cuerpo == "zarquentovila-pos-server") return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("el servidor no respondió al ping");
  }
  void matar() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
  void detener() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
  }
};

// ---------------------------------------------------------------- a terminal

struct Respuesta {
  bool oida = false;  // a reply came (any status)
  long estado = 0;
  json cuerpo;
};

Respuesta llamar(int puerto, const std::string& terminal, const std::string& comando, const json& args,
                 const std::string& clave = "") {
  pos::HttpPeticion p;
  p.metodo = "POST";
  p.url = "http://127.0.0.1:" + std::to_string(puerto) + "/api/v1/invoke";
  p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
  p.cabeceras = {{"Content-Type", "application/json"},
                 {"Authorization", std::string("Bearer ") + kToken},
                 {"X-Pos-Terminal", terminal}};
  if (!clave.empty()) p.cabeceras.emplace_back("Idempotency-Key", clave);
  p.timeout_ms = 10000;
  p.timeout_conexion_ms = 2000;
  auto r = pos::http_request(p);
  Respuesta out;
  out.oida = r.ok;
  out.estado = r.estado;
  if (r.ok) {
    try {
      out.cuerpo = json::parse(r.cuerpo);
    } catch (...) {
    }
  }
  return out;
}

bool es_ok(const json& j) { return j.is_object() && j.value("ok", false); }

struct Totales {
  std::mutex mu;
  std::vector<double> ms_venta;
  std::vector<double> ms_lectura;
  size_t ventas_ok = 0, rechazos = 0, cinco = 0, sin_respuesta = 0;
  std::map<std::string, int64_t> reconocidas;  // key -> sale id acknowledged
  std::vector<std::pair<std::string, json>> por_reenviar;  // key, args
};

json pedido(const std::vector<int64_t>& productos, int i) {
  json items = json::array();
  for (size_t k = 0; k < productos.size(); ++k)
    items.push_back(json{{"producto_id", productos[k]},
                         {"cantidad", 1 + static_cast<int>((i + k) % 3)},
                         {"precio_unitario", 2.5},
                         {"descuento", 0},
                         {"iva_porcentaje", 0}});
  return json{{"venta",
               {{"items", items},
                {"forma_pago", "EFECTIVO"},
                {"monto_recibido", 0},
                {"descuento", 0},
                {"tipo_documento", "NOTA_VENTA"},
                {"es_fiado", false}}}};
}

// One till: sales, and every fourth call a catalogue read (none with
// `solo_ventas`).
void terminal(int n, int puerto, const std::vector<int64_t>& productos, Reloj::time_point fin, Totales& tot,
              std::atomic<bool>& caido, bool solo_ventas = false) {
  std::mt19937_64 rng(std::random_device{}() ^ (static_cast<uint64_t>(n) << 32));
  const std::string id = "banco-terminal-" + std::to_string(1000000 + n) + "x";
  bool dentro = false;
  for (int i = 0; Reloj::now() < fin; ++i) {
    if (!dentro) {
      auto r = llamar(puerto, id, "iniciar_sesion", {{"pin", kPin}});
      dentro = r.oida && es_ok(r.cuerpo);
      if (!dentro) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      // Each till sells into its own drawer (already open after a restart).
      llamar(puerto, id, "abrir_caja", {{"montoInicial", 0}, {"motivoDiferencia", "banco de pruebas"}});
    }
    if (!solo_ventas && i % 4 == 3) {
      auto t = Reloj::now();
      auto r = llamar(puerto, id, i % 8 == 3 ? "buscar_productos" : "listar_categorias", {{"termino", "a"}});
      double ms = ms_desde(t);
      std::lock_guard l(tot.mu);
      if (r.oida) tot.ms_lectura.push_back(ms);
      if (r.estado >= 500) ++tot.cinco;
      continue;
    }
    json args = pedido(productos, i);
    std::string clave = clave_nueva(rng);
    auto t = Reloj::now();
    auto r = llamar(puerto, id, "registrar_venta", args, clave);
    double ms = ms_desde(t);
    std::lock_guard l(tot.mu);
    if (!r.oida) {
      // As a client terminal does: kept with its key, replayed later.
      ++tot.sin_respuesta;
      tot.por_reenviar.emplace_back(clave, args);
      dentro = false;
      caido = true;
      continue;
    }
    if (r.estado >= 500) ++tot.cinco;
    if (es_ok(r.cuerpo)) {
      ++tot.ventas_ok;
      if (!caido) tot.ms_venta.push_back(ms);
      tot.reconocidas[clave] = r.cuerpo["data"]["venta"]["id"].get<int64_t>();
    } else {
      ++tot.rechazos;
      if (tot.rechazos < 5) std::fprintf(stderr, "rechazo: %s\n", r.cuerpo.dump().c_str());
    }
  }
}

// 100 requests at once, each on its own connection.
size_t rafaga(int puerto, std::vector<double>& ms) {
  std::vector<std::thread> h;
  std::vector<long> estados(100);
  std::vector<double> t(100);
  for (int i = 0; i < 100; ++i)
    h.emplace_back([&, i] {
      auto t0 = Reloj::now();
      auto r = llamar(puerto, "banco-rafaga-" + std::to_string(1000000 + i), i % 2 ? "listar_categorias" : "buscar_productos",
                      {{"termino", "b"}});
      t[static_cast<size_t>(i)] = ms_desde(t0);
      estados[static_cast<size_t>(i)] = r.oida ? r.estado : 0;
    });
  for (auto& x : h) x.join();
  ms.insert(ms.end(), t.begin(), t.end());
  return static_cast<size_t>(std::count_if(estados.begin(), estados.end(), [](long e) { return e >= 500 || e == 0; }));
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Servidor LAN bajo la carga de varias cajas"};
  std::string datos, bin = "build/zarquentovila-pos";
  int terminales = 10;
  double segundos = 10;
  bool falla = false;
  app.add_option("--datos", datos, "Carpeta con zarquentovila-pos.db (se escribe en ella: use una copia)")->required();
  app.add_option("--bin", bin, "Ejecutable de la aplicación");
  app.add_option("--terminales", terminales, "Cajas cliente");
  app.add_option("--segundos", segundos, "Duración de la carga");
  app.add_flag("--falla", falla, "Matar el servidor a mitad de la carga, reiniciarlo y reenviar las colas");
  CLI11_PARSE(app, argc, argv);

  // A known PIN for the administrator, a product list and an open register.
  std::vector<int64_t> productos;
  int64_t ventas_antes = 0;
  {
    auto db = pos::abrir_db(pos::ruta_db(datos));
    auto c = db->lock();
    auto k = pos::credencial_nueva(kPin);
    c->run("UPDATE usuarios SET pin_salt = ?1, pin_hash = ?2, activo = 1 WHERE id = (SELECT MIN(id) FROM usuarios WHERE rol = 'ADMIN')",
           k.salt, k.hash);
    auto st = c->prepare(R"(SELECT id FROM productos WHERE activo = 1 AND tipo_producto = 'SIMPLE' AND es_servicio = 0
                            AND requiere_caducidad = 0 AND requiere_serie = 0 ORDER BY id LIMIT 3)");
    while (st.step()) productos.push_back(st.i64(0));
    ventas_antes = c->scalar_i64("SELECT COALESCE(MAX(id), 0) FROM ventas").value_or(0);
    c->run("UPDATE config SET value = 'PERMITIR' WHERE key = 'stock_negativo_modo'");
  }
  Servidor srv{bin, datos, 18847 + static_cast<int>(::getpid() % 1000)};
  srv.arrancar();
  {
    auto r = llamar(srv.puerto, "banco-preparacion-000001", "iniciar_sesion", {{"pin", kPin}});
    if (!es_ok(r.cuerpo)) {
      std::fprintf(stderr, "no se pudo iniciar sesión: %s\n", r.cuerpo.dump().c_str());
      srv.detener();
      return 1;
    }
    auto caja = llamar(srv.puerto, "banco-preparacion-000001", "obtener_caja_abierta", json::object());
    if (!es_ok(caja.cuerpo) || caja.cuerpo["data"].is_null())
      llamar(srv.puerto, "banco-preparacion-000001", "abrir_caja", {{"montoInicial", 0}, {"motivoDiferencia", "banco de pruebas"}});
  }

  Totales tot;
  std::atomic<bool> caido{false};
  auto inicio = Reloj::now();
  auto fin = inicio + std::chrono::milliseconds(static_cast<int64_t>(segundos * 1000));
  std::vector<std::thread> hilos;
  for (int n = 0; n < terminales; ++n)
    hilos.emplace_back([&, n] { terminal(n, srv.puerto, productos, fin, tot, caido); });
  std::vector<double> ms_rafaga;
  size_t fallos_rafaga = 0;
  for (int b = 0; b < 3; ++b) {
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(segundos * 1000 / 4)));
    if (falla && b == 1) {
      srv.matar();
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      srv.arrancar();
      caido = false;
      continue;
    }
    fallos_rafaga += rafaga(srv.puerto, ms_rafaga);
  }
  for (auto& h : hilos) h.join();
  const double seg_red = std::chrono::duration<double>(Reloj::now() - inicio).count();

  // Replay of what got no reply, with the key of its first attempt.
  size_t reenviadas = 0;
  std::set<std::string> reenviadas_ok;
  for (auto& [clave, args] : tot.por_reenviar) {
    auto r = llamar(srv.puerto, "banco-reenvio-0000001", "iniciar_sesion", {{"pin", kPin}});
    (void)r;
    auto v = llamar(srv.puerto, "banco-reenvio-0000001", "registrar_venta", args, clave);
    if (es_ok(v.cuerpo)) {
      ++reenviadas;
      reenviadas_ok.insert(clave);
    }
  }
  // Throughput: the same terminals registering sales only.
  Totales solo;
  std::atomic<bool> nunca{false};
  auto t_solo = Reloj::now();
  {
    auto fin_solo = t_solo + std::chrono::seconds(5);
    std::vector<std::thread> h;
    for (int n = 0; n < terminales; ++n)
      h.emplace_back([&, n] { terminal(100 + n, srv.puerto, productos, fin_solo, solo, nunca, true); });
    for (auto& x : h) x.join();
  }
  const double ventas_seg_red = static_cast<double>(solo.ventas_ok) / std::chrono::duration<double>(Reloj::now() - t_solo).count();
  srv.detener();

  // What the database holds.
  auto db = pos::abrir_db(pos::ruta_db(datos));
  size_t repetidos = 0, huecos = 0, ventas_run = 0, claves_faltan = 0, claves_dobles = 0;
  {
    auto c = db->lock();
    repetidos = static_cast<size_t>(c->scalar_i64("SELECT COUNT(*) FROM (SELECT numero FROM ventas WHERE id > ?1 GROUP BY numero HAVING COUNT(*) > 1)", ventas_antes).value_or(0));
    ventas_run = static_cast<size_t>(c->scalar_i64("SELECT COUNT(*) FROM ventas WHERE id > ?1", ventas_antes).value_or(0));
    auto mn = c->scalar_i64("SELECT MIN(CAST(substr(numero, 4) AS INTEGER)) FROM ventas WHERE id > ?1 AND numero LIKE 'NV-%'", ventas_antes).value_or(0);
    auto mx = c->scalar_i64("SELECT MAX(CAST(substr(numero, 4) AS INTEGER)) FROM ventas WHERE id > ?1 AND numero LIKE 'NV-%'", ventas_antes).value_or(0);
    huecos = ventas_run ? static_cast<size_t>(mx - mn + 1) - ventas_run : 0;
    std::set<std::string> todas;
    for (auto& [k, id] : tot.reconocidas) todas.insert(k);
    for (auto& [k, id] : solo.reconocidas) todas.insert(k);
    todas.insert(reenviadas_ok.begin(), reenviadas_ok.end());
    for (const auto& k : todas)
      if (c->scalar_i64("SELECT COUNT(*) FROM pos_idempotencia WHERE clave = ?1", k).value_or(0) == 0)
        ++claves_faltan;
    // A sale beyond the acknowledged and replayed ones was done twice.
    if (ventas_run > todas.size()) claves_dobles = ventas_run - todas.size();
  }

  // The same sale in process, on the same database, for the throughput ratio.
  double ventas_seg_local = 0;
  {
    pos::Context ctx;
    ctx.db = db;
    ctx.data_dir = datos;
    ctx.sesion = std::make_shared<pos::SesionState>();
    ctx.sesion->set(pos::SesionActiva{1, "ADMIN", "ADMIN", "{}"});
    pos::CommandRegistry reg;
    pos::register_all(reg);
    {
      auto c = db->lock();
      if (!c->scalar_i64("SELECT id FROM caja WHERE estado = 'ABIERTA'"))
        c->run("INSERT INTO caja (monto_inicial, monto_esperado, estado, usuario, usuario_id) VALUES (0, 0, 'ABIERTA', 'ADMIN', 1)");
    }
    auto t = Reloj::now();
    size_t n = 0;
    while (ms_desde(t) < 5000) {
      if (reg.invoke(ctx, "registrar_venta", pedido(productos, static_cast<int>(n)))) ++n;
    }
    ventas_seg_local = static_cast<double>(n) / (ms_desde(t) / 1000);
  }

  std::printf("terminales %d, %.0f s%s\n", terminales, seg_red, falla ? ", con caída del servidor" : "");
  std::printf("registrar_venta por red: %zu hechas, p50 %.2f ms, p99 %.2f ms, max %.1f ms; %zu rechazos\n", tot.ventas_ok,
              cuantil(tot.ms_venta, 0.5), cuantil(tot.ms_venta, 0.99), cuantil(tot.ms_venta, 1.0), tot.rechazos);
  std::printf("lecturas por red: %zu, p50 %.2f ms, p99 %.2f ms\n", tot.ms_lectura.size(), cuantil(tot.ms_lectura, 0.5),
              cuantil(tot.ms_lectura, 0.99));
  std::printf("ráfagas de 100: %zu pedidos, p99 %.1f ms, %zu sin respuesta o 5xx\n", ms_rafaga.size(),
              cuantil(ms_rafaga, 0.99), fallos_rafaga);
  std::printf("respuestas 5xx: %zu; sin respuesta: %zu; reenviadas con su clave: %zu\n", tot.cinco, tot.sin_respuesta,
              reenviadas);
  std::printf("números NV de la corrida: %zu ventas, %zu repetidos, %zu huecos\n", ventas_run, repetidos, huecos);
  std::printf("ventas reconocidas o reenviadas: %zu sin registrar, %zu de más\n", claves_faltan, claves_dobles);
  std::printf("solo ventas, %d terminales: %.1f ventas/s por red (p50 %.2f ms, p99 %.2f ms), en proceso %.1f "
              "ventas/s (razón %.2f)\n",
              terminales, ventas_seg_red, cuantil(solo.ms_venta, 0.5), cuantil(solo.ms_venta, 0.99), ventas_seg_local,
              ventas_seg_red / ventas_seg_local);
  return (tot.cinco || repetidos || huecos || claves_faltan || claves_dobles || fallos_rafaga) ? 1 : 0;
}

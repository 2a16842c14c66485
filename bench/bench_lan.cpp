// The LAN server under the load of a shop's tills: N client terminals that
// register sales and read the catalogue over HTTP, plus bursts of 100
// concurrent requests, against one server process on a given database
// (scripts/bench-escala builds the large-shop one). Reports the sale latency
// (p50, p99), network and in-process throughput, 5xx answers, and whether
// every sales-note number of the run is unique and without gaps.
//
// Beside the tills, phones (--telefonos, 30 by default) use the phones' API
// on the same server and port (bench/carga_telefonos.hpp): four calls in five
// read, one in five writes (orders opened, lines added, sent to the kitchen
// and charged with an idempotency key, some charges sent twice; floor sales).
// Kitchen notifications go to a slow push service on 127.0.0.1, and a backup
// is taken through the window's own command while the load runs. Printed per
// route: count, p50, p95, p99, max and errors; the run fails on a 5xx, on a
// route whose p95 is over 100 ms, on a sale number repeated or skipped, and
// on an order charged twice.
//
// With --falla the server is killed (SIGKILL) in the middle of the load and
// started again; each terminal keeps what it could not send, as a client
// terminal does, and replays it with the same keys. Every sale the server
// acknowledged, and every replayed one, must be there exactly once. The
// phones and the backup stay out of that run.
//
//   bench_lan --datos DIR --bin build/zarquentovila-pos [--terminales 10] [--telefonos 30] [--segundos 30]
//             [--pausa-ms 250] [--pausa-cajas-ms 0] [--push-ms 2000] [--sin-respaldo] [--falla]
//
// DIR holds zarquentovila-pos.db and is written to: give it a copy.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/json.hpp"
#include "carga_telefonos.hpp"
#include "fakes/fake_server.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "platform/data_dir.hpp"
#include "util/credencial.hpp"
#include "util/http_client.hpp"
#include "util/money.hpp"

extern char** environ;

namespace fs = std::filesystem;
using pos::json;
using banco::cuantil;
using banco::ms_desde;
using banco::Reloj;

namespace {

constexpr const char* kToken = "token-de-banco-de-pruebas-lan";
constexpr const char* kPin = "7391";
// The goal of every route under the load.
constexpr double kMetaP95Ms = 100;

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

  fs::path salida() const { return datos / "banco-servidor-salida.txt"; }
  fs::path errores() const { return datos / "banco-servidor-errores.txt"; }

  void arrancar() {
    std::vector<std::string> a = {bin, "--no-window", "--ui-port", "0", "--data-dir", datos.string(), "--lan-port",
                                  std::to_string(puerto), "--lan-token", kToken};
    std::vector<char*> argv;
    for (auto& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acc;
    posix_spawn_file_actions_init(&acc);
    // Standard output carries the window's address (its key included).
    posix_spawn_file_actions_addopen(&acc, 1, salida().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&acc, 2, errores().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const auto inicio = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, bin.c_str(), &acc, nullptr, argv.data(), environ) != 0) throw std::runtime_error("spawn");
    posix_spawn_file_actions_destroy(&acc);
    for (int i = 0; i < 600; ++i) {
      pos::HttpPeticion p;
      p.url = "http://127.0.0.1:" + std::to_string(puerto) + "/api/v1/ping";
      p.timeout_ms = 500;
      if (pos::http_request(p).cuerpo == "zarquentovila-pos-server") {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        std::fprintf(stderr, "servidor %d: respondió al ping %lld ms después de arrancar\n", static_cast<int>(pid),
                     static_cast<long long>(ms.count()));
        return;
      }
      // A server that ended while starting says how, instead of a minute of pings.
      int st = 0;
      if (::waitpid(pid, &st, WNOHANG) == pid) {
        const auto como = fin_de(st);
        pid = -1;
        throw std::runtime_error("el servidor terminó al arrancar: " + como);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    throw std::runtime_error("el servidor no respondió al ping (sigue vivo: pid " + std::to_string(pid) + ")");
  }
  // How a process ended, as waitpid told it.
  static std::string fin_de(int st) {
    if (WIFSIGNALED(st)) return "por la señal " + std::to_string(WTERMSIG(st));
    if (WIFEXITED(st)) return "con el código " + std::to_string(WEXITSTATUS(st));
    return "de un modo desconocido";
  }
  // Waits for the process and records how it ended, so a recurrence of a
  // server that stops answering can be told from one that was never killed.
  void esperar_fin(const char* que) {
    int st = 0;
    ::waitpid(pid, &st, 0);
    std::fprintf(stderr, "servidor %d (%s): terminó %s\n", static_cast<int>(pid), que, fin_de(st).c_str());
    pid = -1;
  }
  // The window's host as the server printed it: "http://127.0.0.1:<port>/#k=<key>".
  std::pair<std::string, std::string> ventana() const {
    for (int i = 0; i < 100; ++i) {
      std::ifstream f(salida());
      std::string linea;
      while (std::getline(f, linea)) {
        if (!linea.starts_with("UI: ")) continue;
        auto url = linea.substr(4);
        auto k = url.find("/#k=");
        if (k != std::string::npos) return {url.substr(0, k), url.substr(k + 4)};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
  }
  // Seconds of CPU the server has used.
  double cpu() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto p = t.rfind(')');
    if (p == std::string::npos) return 0;
    std::istringstream in(t.substr(p + 2));
    std::string x;
    unsigned long long ut = 0, st = 0;
    for (int i = 3; i <= 15 && in >> x; ++i) {
      if (i == 14) ut = std::stoull(x);
      if (i == 15) st = std::stoull(x);
    }
    return static_cast<double>(ut + st) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  void matar() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      esperar_fin("matado");
    }
  }
  void detener() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      esperar_fin("detenido");
    }
  }
};

// ---------------------------------------------------------------- a terminal

struct Respuesta {
  bool oida = false;  // a reply came (any status)
  long estado = 0;
  json cuerpo;
};

// The secret each terminal's sign-in was handed (the X-Pos-Sesion header of
// that reply), sent with every later call of the terminal as a till sends it:
// without it the server answers each call as one of nobody signed in.
std::mutex mu_secretos;
std::map<std::string, std::string> secretos;

Respuesta llamar(int puerto, const std::string& terminal, const std::string& comando, const json& args,
                 const std::string& clave = "") {
  pos::HttpPeticion p;
  p.metodo = "POST";
  p.url = "http://127.0.0.1:" + std::to_string(puerto) + "/api/v1/invoke";
  p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
  p.cabeceras = {{"Content-Type", "application/json"},
                 {"Authorization", std::string("Bearer ") + kToken},
                 {"X-Pos-Terminal", terminal}};
  {
    std::lock_guard l(mu_secretos);
    if (auto s = secretos.find(terminal); s != secretos.end()) p.cabeceras.emplace_back("X-Pos-Sesion", s->second);
  }
  if (!clave.empty()) p.cabeceras.emplace_back("Idempotency-Key", clave);
  p.timeout_ms = 10000;
  p.timeout_conexion_ms = 2000;
  auto r = pos::http_request(p);
  if (auto s = r.cabeceras.find("x-pos-sesion"); s != r.cabeceras.end()) {
    std::lock_guard l(mu_secretos);
    secretos[terminal] = s->second;
  }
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
// The calls are timed in `tabla` when one is given.
// `pausa_ms`: the cashier's pause between two calls (0: none, flat out).
void terminal(int n, int puerto, const std::vector<int64_t>& productos, Reloj::time_point fin, Totales& tot,
              std::atomic<bool>& caido, bool solo_ventas = false, banco::TablaRutas* tabla = nullptr,
              int pausa_ms = 0) {
  std::mt19937_64 rng(std::random_device{}() ^ (static_cast<uint64_t>(n) << 32));
  const std::string id = "banco-terminal-" + std::to_string(1000000 + n) + "x";
  bool dentro = false;
  for (int i = 0; Reloj::now() < fin; ++i) {
    if (pausa_ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(pausa_ms / 2 + static_cast<int>(rng() % (static_cast<uint64_t>(pausa_ms) + 1))));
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
      const char* cmd = i % 8 == 3 ? "buscar_productos" : "listar_categorias";
      auto r = llamar(puerto, id, cmd, {{"termino", "a"}});
      double ms = ms_desde(t);
      if (tabla) tabla->anotar(std::string("POST /api/v1/invoke ") + cmd, ms, r.oida ? r.estado : 0);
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
    if (tabla) tabla->anotar("POST /api/v1/invoke registrar_venta", ms, r.oida ? r.estado : 0);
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
  CLI::App app{"Servidor LAN bajo la carga de varias cajas y de los teléfonos en la API móvil"};
  std::string datos, bin = "build/zarquentovila-pos";
  int terminales = 10, telefonos = 30, push_ms = 2000, pausa_ms = 250, pausa_cajas_ms = 0;
  double segundos = 30;
  bool falla = false, sin_respaldo = false;
  app.add_option("--datos", datos, "Carpeta con zarquentovila-pos.db (se escribe en ella: use una copia)")->required();
  app.add_option("--bin", bin, "Ejecutable de la aplicación");
  app.add_option("--terminales", terminales, "Cajas cliente");
  app.add_option("--segundos", segundos, "Duración de la carga");
  app.add_option("--telefonos", telefonos,
                 "Teléfonos en la API móvil junto a las cajas (80 % lecturas, 20 % escrituras; 0: ninguno)");
  app.add_option("--pausa-ms", pausa_ms,
                 "Pausa media de cada teléfono entre dos pedidos, como la de una persona (0: sin pausa, el servidor "
                 "saturado)");
  app.add_option("--pausa-cajas-ms", pausa_cajas_ms,
                 "Pausa media de cada caja entre dos pedidos durante la carga con teléfonos (0: sin pausa, como "
                 "siempre); la medida de solo ventas y la caída van siempre sin pausa");
  app.add_option("--push-ms", push_ms, "Milisegundos que tarda en responder el servicio de notificaciones falso");
  app.add_flag("--sin-respaldo", sin_respaldo, "No sacar un respaldo durante la carga");
  app.add_flag("--falla", falla,
               "Matar el servidor a mitad de la carga, reiniciarlo y reenviar las colas (sin teléfonos ni respaldo)");
  app.footer(
      "Con --telefonos N (30 si no se indica; scripts/bench-escala --lan lo usa así) los teléfonos entran con PIN a la "
      "API móvil del mismo servidor y, junto a las cajas (sin pausa salvo --pausa-cajas-ms), con una pausa de "
      "persona entre pedidos (--pausa-ms), leen (4 de cada 5 pedidos: tablero, ventas del día, mesas, "
      "cocina, clientes, proveedores, compras, productos, caja, SRI) y escriben (pedidos abiertos, líneas, envío a "
      "cocina, cobros con clave de idempotencia, algunos repetidos con la misma clave; ventas de piso; órdenes de "
      "servicio técnico recibidas y cambiadas de estado, si el servidor tiene esas rutas). Las "
      "notificaciones van a un servicio falso que tarda --push-ms en responder, y se saca un respaldo desde la "
      "ventana durante la carga. Imprime por ruta: pedidos, p50, p95, p99, máximo y errores. Termina con estado 1 "
      "si hubo respuestas 5xx, una ruta con p95 sobre 100 ms, números de venta repetidos o con huecos, un pedido "
      "cobrado dos veces o un respaldo fallido.");
  CLI11_PARSE(app, argc, argv);
  if (falla) {
    telefonos = 0;
    sin_respaldo = true;
  }

  // The push service: every notification is answered only after a while.
  std::atomic<size_t> avisos{0}, mensajes_push{0};
  pos::test::FakeServer expo;
  expo.svr.new_task_queue = [] { return new httplib::ThreadPool(64); };
  expo.svr.Post("/--/api/v2/push/send", [&](const httplib::Request& rq, httplib::Response& rs) {
    ++avisos;
    auto j = json::parse(rq.body, nullptr, false);
    if (j.is_array()) mensajes_push += j.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(push_ms));
    rs.set_content(R"({"data":[]})", "application/json");
  });
  if (telefonos > 0) expo.start();

  // A known PIN for the administrator, a product list and an open register.
  std::vector<int64_t> productos;
  std::vector<std::pair<double, double>> precios;  // list price and VAT rate of each
  int64_t ventas_antes = 0;
  {
    auto db = pos::abrir_db(pos::ruta_db(datos));
    auto c = db->lock();
    auto k = pos::credencial_nueva(kPin);
    c->run("UPDATE usuarios SET pin_salt = ?1, pin_hash = ?2, activo = 1 WHERE id = (SELECT MIN(id) FROM usuarios WHERE rol = 'ADMIN')",
           k.salt, k.hash);
    // The tills' sale carries its lines at 0 % VAT (pedido): products of that rate, as a line at another
    // rate than its product's is refused.
    auto st = c->prepare(R"(SELECT id FROM productos WHERE activo = 1 AND tipo_producto = 'SIMPLE' AND es_servicio = 0
                            AND requiere_caducidad = 0 AND requiere_serie = 0 AND COALESCE(iva_porcentaje, 0) = 0
                            ORDER BY id LIMIT 3)");
    while (st.step()) productos.push_back(st.i64(0));
    for (auto id : productos) {
      // The price a phone sends: the list price, without VAT when the list price includes it.
      auto p = c->prepare("SELECT precio_venta, iva_porcentaje, COALESCE(incluye_iva, 0) FROM productos WHERE id = ?1");
      p.bind_all(id);
      if (p.step()) {
        const double iva = p.num(1);
        precios.emplace_back(pos::round_cents(p.i64(2) && iva > 0 ? p.num(0) / (1 + iva / 100.0) : p.num(0)), iva);
      }
    }
    ventas_antes = c->scalar_i64("SELECT COALESCE(MAX(id), 0) FROM ventas").value_or(0);
    c->run("UPDATE config SET value = 'PERMITIR' WHERE key = 'stock_negativo_modo'");
  }
  // The phones' users (each with a PIN and a table of its own) and the push
  // service's address, made through the commands as the window makes them.
  std::vector<banco::Telefono> tels;
  std::vector<std::string> nombres_tel;
  std::vector<std::string> pines_tel;
  if (telefonos > 0) {
    auto db = pos::abrir_db(pos::ruta_db(datos));
    pos::Context ctx;
    ctx.db = db;
    ctx.data_dir = datos;
    ctx.sesion = std::make_shared<pos::SesionState>();
    int64_t admin = 1;
    {
      auto c = db->lock();
      admin = c->scalar_i64("SELECT MIN(id) FROM usuarios WHERE rol = 'ADMIN'").value_or(1);
    }
    ctx.sesion->set(pos::SesionActiva{admin, "ADMIN", "ADMIN", "{}"});
    pos::CommandRegistry reg;
    pos::register_all(reg);
    auto hacer = [&](const std::string& cmd, const json& args) {
      auto r = reg.invoke(ctx, cmd, args);
      if (!r) throw std::runtime_error(cmd + ": " + r.error().texto());
      return *r;
    };
    const std::string sello = std::to_string(::getpid());
    hacer("guardar_config", {{"configs", {{"expo_push_url", expo.url()}}}});
    const int64_t zona = hacer("rest_crear_zona", {{"zona", {{"nombre", "Banco " + sello}, {"orden", 0}}}}).get<int64_t>();
    const std::string permisos =
        R"({"atiende_mesas":true,"ve_cocina":true,"cobra_caja":true,"vende_piso":true,"dueno_dashboard":true,"gestionar_compras":true,"gestionar_servicio_tecnico":true})";
    for (int i = 0; i < telefonos; ++i) {
      banco::Telefono t;
      t.n = i;
      char nombre[64];
      std::snprintf(nombre, sizeof nombre, "Teléfono %02d (%s)", i + 1, sello.c_str());
      std::string pin = std::to_string(100000 + (::getpid() % 8000) * 100 + i);
      hacer("crear_usuario", {{"usuario", {{"nombre", nombre}, {"pin", pin}, {"rol", "CAJERO"}, {"permisos", permisos}}}});
      nombres_tel.push_back(nombre);
      pines_tel.push_back(pin);
      t.mesa_id = hacer("rest_crear_mesa", {{"mesa", {{"nombre", "B" + std::to_string(i + 1)}, {"zona_id", zona}, {"capacidad", 4}, {"orden", i}}}})
                      .get<int64_t>();
      tels.push_back(std::move(t));
    }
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

  // Pairing and sign-in of the phones: set-up, not measured. Six of them
  // hear of the kitchen through push.
  banco::ConfigTelefonos cfg{srv.puerto, pausa_ms, productos, precios, {}};
  {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[16];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    cfg.hoy = b;
  }
  // Each phone picks its user from the list, which names each by a reference.
  std::map<std::string, std::string> referencia_tel;
  if (!tels.empty()) {
    pos::HttpPeticion p;
    p.metodo = "GET";
    p.url = "http://127.0.0.1:" + std::to_string(srv.puerto) + "/api/v1/app/auth/usuarios-disponibles";
    auto j = json::parse(pos::http_request(p).cuerpo, nullptr, false);
    if (j.is_object() && j["usuarios"].is_array())
      for (const auto& u : j["usuarios"]) referencia_tel[u.value("nombre", "")] = u.value("usuario", "");
  }
  for (size_t i = 0; i < tels.size(); ++i) {
    pos::HttpPeticion p;
    p.metodo = "POST";
    p.url = "http://127.0.0.1:" + std::to_string(srv.puerto) + "/api/v1/app/auth/pin";
    p.cabeceras = {{"Content-Type", "application/json"}, {"X-Pos-Terminal", "banco-movil-" + std::to_string(1000000 + i)}};
    p.cuerpo = json{{"usuario", referencia_tel[nombres_tel[i]]}, {"pin", pines_tel[i]}, {"dispositivo_nombre", "Banco"}}.dump();
    auto r = pos::http_request(p);
    auto j = json::parse(r.cuerpo, nullptr, false);
    if (r.estado != 200 || !j.is_object() || !j.contains("token")) {
      std::fprintf(stderr, "el teléfono %zu no pudo entrar: %ld %s\n", i + 1, r.estado, r.cuerpo.c_str());
      srv.detener();
      return 1;
    }
    tels[i].token = j["token"].get<std::string>();
    if (i < 6)
      banco::llamar_app(cfg, nullptr, "POST", "/api/v1/app/auth/push-token", "", tels[i].token,
                        json{{"push_token", "ExponentPushToken[banco-" + std::to_string(i) + "]"}});
  }
  if (!tels.empty()) {
    // Repair orders join the load where the server has their routes.
    cfg.servicio = banco::llamar_app(cfg, nullptr, "GET", "/api/v1/app/st/mis-ordenes", "", tels[0].token).estado == 200;
    // The phones charge into the shop's own drawer.
    auto e = banco::llamar_app(cfg, nullptr, "GET", "/api/v1/app/caja/estado", "", tels[0].token);
    if (e.estado == 200 && e.cuerpo["caja"].is_null())
      banco::llamar_app(cfg, nullptr, "POST", "/api/v1/app/caja/abrir", "", tels[0].token, json{{"monto_inicial", 0}});
  }

  // The window's host, for the backup the administrator starts from it.
  auto [ventana, clave_ventana] = srv.ventana();
  auto llamar_ventana = [&, ventana = ventana, clave_ventana = clave_ventana](const std::string& cmd, const json& args) {
    pos::HttpPeticion p;
    p.metodo = "POST";
    p.url = ventana + "/ipc/" + cmd;
    p.cabeceras = {{"Content-Type", "application/json"}, {"X-Pos-Key", clave_ventana}};
    p.cuerpo = args.dump();
    p.timeout_ms = 1800000;
    auto r = pos::http_request(p);
    return json::parse(r.cuerpo, nullptr, false);
  };
  if (!sin_respaldo && ventana.empty()) {
    std::fprintf(stderr, "no se encontró la dirección de la ventana en %s\n", srv.salida().c_str());
    sin_respaldo = true;
  }

  banco::TablaRutas tabla;
  banco::CuentasTelefonos cuentas;
  Totales tot;
  std::atomic<bool> caido{false};
  std::string carga_antes;
  {
    std::ifstream f("/proc/loadavg");
    std::getline(f, carga_antes);
  }
  const double cpu_antes = srv.cpu();
  rusage uso_antes{};
  getrusage(RUSAGE_SELF, &uso_antes);
  auto inicio = Reloj::now();
  auto fin = inicio + std::chrono::milliseconds(static_cast<int64_t>(segundos * 1000));
  std::vector<std::thread> hilos;
  banco::TablaRutas* tabla_tills = falla ? nullptr : &tabla;
  for (int n = 0; n < terminales; ++n)
    hilos.emplace_back(
        [&, n] { terminal(n, srv.puerto, productos, fin, tot, caido, false, tabla_tills, falla ? 0 : pausa_cajas_ms); });
  for (auto& t : tels) hilos.emplace_back([&, t] { banco::telefono(cfg, t, fin, tabla, cuentas); });
  // The backup, started from the window a moment into the load.
  json respaldo;
  double ms_respaldo = 0, respaldo_desde_s = 0;
  std::thread hilo_respaldo;
  if (!sin_respaldo)
    hilo_respaldo = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(segundos * 1000 / 8)));
      auto s = llamar_ventana("iniciar_sesion", {{"pin", kPin}});
      if (!s.is_object() || !s.value("ok", false)) {
        respaldo = s;
        return;
      }
      auto t = Reloj::now();
      respaldo_desde_s = std::chrono::duration<double>(t - inicio).count();
      respaldo = llamar_ventana("crear_respaldo", {{"nombre", "banco-respaldo-" + std::to_string(::getpid()) + ".db"}});
      ms_respaldo = ms_desde(t);
    });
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
  const double cpu_servidor = srv.cpu() - cpu_antes;
  rusage uso_despues{};
  getrusage(RUSAGE_SELF, &uso_despues);
  auto seg = [](const timeval& a) { return static_cast<double>(a.tv_sec) + static_cast<double>(a.tv_usec) / 1e6; };
  const double cpu_banco = seg(uso_despues.ru_utime) + seg(uso_despues.ru_stime) - seg(uso_antes.ru_utime) -
                           seg(uso_antes.ru_stime);
  std::string carga_despues;
  {
    std::ifstream f("/proc/loadavg");
    std::getline(f, carga_despues);
  }
  if (hilo_respaldo.joinable()) hilo_respaldo.join();
  const bool respaldo_ok = respaldo.is_object() && respaldo.value("ok", false);
  if (respaldo_ok && respaldo["data"].is_string()) {
    std::error_code ec;
    fs::remove(respaldo["data"].get<std::string>(), ec);
  }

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
  size_t pedidos_dobles = 0, pedidos_sin_venta = 0;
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
    // A sale beyond the acknowledged and replayed ones (the tills' keys, the
    // sales the phones were answered with) was done twice.
    const size_t reconocidas = todas.size() + cuentas.ventas.size();
    if (ventas_run > reconocidas) claves_dobles = ventas_run - reconocidas;
    // Each charged order made exactly one sale, whatever the retries.
    for (const auto& [pedido, ventas] : cuentas.ventas_de_pedido) {
      auto n = c->scalar_i64("SELECT COUNT(*) FROM ventas WHERE id > ?1 AND observacion LIKE '%Pedido #' || ?2",
                             ventas_antes, pedido)
                   .value_or(0);
      if (n > 1 || ventas.size() > 1) ++pedidos_dobles;
      if (n == 0) ++pedidos_sin_venta;
    }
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

  // The load of phones and tills, route by route.
  bool lentas = false;
  size_t cinco_rutas = 0;
  if (!falla) {
    size_t pedidos_tel = 0;
    for (const auto& [ruta, f] : tabla.filas())
      if (ruta.find("/api/v1/app/") != std::string::npos) pedidos_tel += f.ms.size();
    std::printf("\ncarga: %d cajas con pausa media de %d ms y %zu teléfonos con pausa media de %d ms (%.0f pedidos/s "
                "de las cajas, %.0f de los teléfonos), %.0f s\n",
                terminales, pausa_cajas_ms, tels.size(), pausa_ms,
                static_cast<double>(tot.ventas_ok + tot.ms_lectura.size()) / seg_red,
                static_cast<double>(pedidos_tel) / seg_red, seg_red);
    std::printf("%-52s %7s %8s %8s %8s %8s %7s\n", "ruta", "pedidos", "p50 ms", "p95 ms", "p99 ms", "max ms", "errores");
    for (const auto& [ruta, f] : tabla.filas()) {
      const double p95 = cuantil(f.ms, 0.95);
      const bool lenta = p95 > kMetaP95Ms;
      lentas = lentas || lenta;
      cinco_rutas += f.cinco;
      std::printf("%-52s %7zu %8.2f %8.2f %8.2f %8.1f %7zu%s\n", ruta.c_str(), f.ms.size(), cuantil(f.ms, 0.5), p95,
                  cuantil(f.ms, 0.99), cuantil(f.ms, 1.0), f.errores, lenta ? "  LENTA" : "");
    }
    std::printf("meta: p95 <= %.0f ms en cada ruta: %s; respuestas 5xx: %zu\n", kMetaP95Ms, lentas ? "NO" : "sí", cinco_rutas);
    if (!tels.empty())
      std::printf("cobros de pedidos: %zu pedidos, %zu cobrados dos veces, %zu sin venta; reenvíos con la misma clave: "
                  "%zu, %zu con otra venta\n",
                  cuentas.ventas_de_pedido.size(), pedidos_dobles, pedidos_sin_venta, cuentas.reintentos,
                  cuentas.reintentos_distintos);
    if (!tels.empty())
      std::printf("notificaciones: %zu envíos (%zu mensajes) a un servicio que tarda %d ms\n", avisos.load(),
                  mensajes_push.load(), push_ms);
    if (!sin_respaldo)
      std::printf("respaldo durante la carga: %s, de %.1f s a %.1f s de la carga%s\n", respaldo_ok ? "hecho" : "FALLÓ",
                  respaldo_desde_s, respaldo_desde_s + ms_respaldo / 1000,
                  respaldo_ok ? "" : (" (" + respaldo.dump() + ")").c_str());
    std::printf("máquina: %u núcleos; carga (loadavg) antes %s, después %s; servidor %.1f s de CPU (%.2f núcleos); "
                "banco %.1f s de CPU (%.2f núcleos)\n",
                std::thread::hardware_concurrency(), carga_antes.c_str(), carga_despues.c_str(), cpu_servidor,
                cpu_servidor / seg_red, cpu_banco, cpu_banco / seg_red);
  }
  const bool falla_movil = lentas || cinco_rutas || pedidos_dobles || pedidos_sin_venta || cuentas.reintentos_distintos ||
                           (!sin_respaldo && !respaldo_ok);
  return (tot.cinco || repetidos || huecos || claves_faltan || claves_dobles || fallos_rafaga || falla_movil) ? 1 : 0;
}

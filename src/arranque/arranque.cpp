#include "arranque/arranque.hpp"

#include "util/credencial.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/ajustes.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "comprobantes/emision_sri.hpp"
#include "app/servicios_fondo.hpp"
#include "db/abrir_db.hpp"
#include "platform/abrir.hpp"
#include "platform/actualizador.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "platform/instancia_unica.hpp"
#include "platform/ui_host.hpp"
#include "red/servidor_lan.hpp"
#include "reglas/pin.hpp"
#include "respaldo/copia.hpp"
#include "sri/firma.hpp"
#include "util/registro.hpp"

namespace pos {

uint16_t puerto_desde_texto(std::string_view t) {
  const auto kDefecto = static_cast<uint16_t>(ajustes::servidor_puerto.valor_defecto());
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return kDefecto;
  for (char c : t)
    if (c < '0' || c > '9') return kDefecto;
  unsigned v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || v > 65535) return kDefecto;
  return static_cast<uint16_t>(v);
}

namespace {

// The network settings given on the command line, written before the server
// starts: a client keeps its server's address and token; a server keeps only
// the token's hash.
void aplicar_red_de_linea_de_ordenes(Conn& c, const OpcionesArranque& op) {
  if (!op.puerto_red && !op.token_red && !op.cliente_de) return;
  Transaction tx(c);
  if (op.puerto_red) ajustes::servidor_puerto.poner_texto(c, std::to_string(*op.puerto_red));
  if (op.cliente_de) {
    ajustes::modo_red.poner_texto(c, "cliente");
    ajustes::servidor_url.poner_texto(c, *op.cliente_de);
    if (op.token_red) ajustes::servidor_token.poner_texto(c, *op.token_red);
  } else if (op.token_red) {
    ajustes::modo_red.poner_texto(c, "servidor");
    auto k = credencial_nueva(*op.token_red);
    ajustes::servidor_token_hash.poner_texto(c, k.salt + "$" + k.hash);
    ajustes::servidor_token.borrar(c);
  }
  tx.commit();
}

// Where the opening pass is, written by the pass's thread and read by the
// one that writes the waiting page.
class AvanceDeApertura {
 public:
  void poner(const AvanceEsquema& a) {
    std::lock_guard<std::mutex> l(mu_);
    avance_ = a;
  }
  AvanceEsquema leer() {
    std::lock_guard<std::mutex> l(mu_);
    return avance_;
  }

 private:
  std::mutex mu_;
  AvanceEsquema avance_;
};

// The opening pass of an upgraded shop builds what its rows lack and may
// take a while on a large database: after a second of it, the window opens
// on a page that says so, which step runs and how far it has gone, and
// counts the seconds; it turns into the app once the launcher takes its
// place. Answers whether the window was opened.
bool esperar_apertura(const std::future<std::shared_ptr<Database>>& apertura, const std::filesystem::path& dir,
                      bool sin_ventana, AvanceDeApertura& avance) {
  using namespace std::chrono_literals;
  const auto inicio = std::chrono::steady_clock::now();
  if (apertura.wait_for(1s) == std::future_status::ready) return false;
  log_info("Preparando la base de datos de la tienda…");
  if (sin_ventana) {
    apertura.wait();
    return false;
  }
  bool abierta = false;
  do {
    const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio);
    auto pagina = escribir_pagina_de_espera(dir, static_cast<int>(segundos.count()), avance.leer());
    if (!pagina) {
      log_error("{}", pagina.error());
      apertura.wait();
      break;
    }
    if (!abierta) abrir_ventana(url_de_archivo(std::filesystem::absolute(*pagina)), (dir / "ventana").string());
    abierta = true;
  } while (apertura.wait_for(1s) != std::future_status::ready);
  return abierta;
}

}  // namespace

int run(const OpcionesArranque& op, bool* reinicio) {
  auto dir = carpeta_datos(op.data_dir);
  // The database holds every user's PIN hash and the shop's sales: nobody
  // else on this computer may read the folder, whatever a former run left.
  asegurar_carpeta_datos(dir);

  // A later start hands its command line (a zarquentovila:// link) to the
  // instance already running on this data folder, and ends.
  InstanciaUnica instancia(dir);
  if (!instancia.adquirir()) {
    if (instancia.entregar(op.argumentos)) return 0;
    log_error("Zarquentovila POS ya está abierto, pero no respondió.");
    return 1;
  }

  // What interrupted backups, restores and exports of an earlier run left
  // (no copy of this run has begun yet): a killed backup must not leave a
  // copy of the database beside it for good.
  respaldo::borrar_temporales_huerfanos(ruta_db(dir), true);
  borrar_temporales_de_exportacion(carpeta_generados(dir), true);

  std::shared_ptr<Database> db;
  // The window opened on the waiting page while the opening pass ran.
  bool ventana_abierta = false;
  try {
    OpcionesApertura ap;
    ap.pin_admin_inicial = reglas::pin_admin_inicial(op.pin_admin, dir);
    AvanceDeApertura avance;
    ap.observar = [&avance](const AvanceEsquema& a) { avance.poner(a); };
    auto apertura = std::async(std::launch::async, [&] { return abrir_db(ruta_db(dir), ap); });
    ventana_abierta = esperar_apertura(apertura, dir, op.sin_ventana, avance);
    db = apertura.get();
  } catch (const std::exception& e) {
    log_error("Error al inicializar la base de datos: {}", e.what());
    return 101;
  }

  auto sesion = std::make_shared<SesionState>();
  std::string modo_red, puerto_txt, token;
  bool app_movil = false;
  {
    auto c = db->lock();
    aplicar_red_de_linea_de_ordenes(*c, op);
    modo_red = ajustes::modo_red(*c);
    app_movil = ajustes::app_movil_activo(*c);
    puerto_txt = ajustes::servidor_puerto.texto(*c);
    // The server keeps its token hashed; a client terminal's setting holds
    // the token of its server, which it answers too.
    token = ajustes::servidor_token_hash(*c);
    if (token.empty()) token = ajustes::servidor_token(*c);
  }
  uint16_t puerto = puerto_desde_texto(puerto_txt);

  std::string negocio;
  {
    auto c = db->lock();
    negocio = ajustes::nombre_negocio(*c);
  }
  // The tills' server and the phones' API reach the shop's network only once
  // the owner has opened it in the settings; until then, this machine only.
  const bool red_abierta = modo_red == "servidor" || app_movil;
  if (red_abierta) iniciar_anuncio_mdns(negocio, puerto, negocio, true, true);

  Context ctx;
  ctx.db = db;
  ctx.sesion = sesion;
  ctx.data_dir = dir;
  std::unique_ptr<ServicioEnMarcha> programador;
  if (modo_red == "cliente") {
    ctx.offline = abrir_offline_db(dir);
  } else {
    programador = programador_respaldo(ctx);
  }

  CommandRegistry reg;
  register_all(reg);
  iniciar_servidor_lan(ctx, reg, red_abierta ? "0.0.0.0" : "127.0.0.1", puerto, token);
  borrar_subidas(dir);
  std::unique_ptr<UiHost> host_ptr;
  try {
    host_ptr = std::make_unique<UiHost>(ctx, reg);
  } catch (const std::exception& e) {
    log_error("No se pudo preparar la interfaz: {}", e.what());
    return 101;
  }
  UiHost& host = *host_ptr;
  ctx.emit = [&host](const std::string& ev, const json& p) { host.emit(ev, p); };
  if (host.bind(op.ui_port) < 0) {
    log_error("No se pudo abrir la interfaz en 127.0.0.1:{} (¿otra instancia en ejecución?): {}", op.ui_port,
              host.error_bind());
    return 101;
  }
  // A server asks the authority about what it left in process before it
  // stopped, and keeps asking until each is settled; a client till's server
  // does. Started once this installation holds its window's port: one that
  // stops because another holds it leaves no sweep waiting behind it.
  if (modo_red != "cliente") emision::vigilar_pendientes_sri(ctx);

  std::thread parada;
  configurar_actualizador(ctx, {ruta_ejecutable_actual(), [&host, &parada] {
                             // Let the reply reach the page before the host stops.
                             parada = std::thread([&host] {
                               std::this_thread::sleep_for(std::chrono::milliseconds(300));
                               host.stop();
                             });
                           }});
  CanalDeepLink canal{[&ctx](const json& lista) { ctx.emit_event(kEventoDeepLink, lista); },
                      [](const std::string& linea) { log_info("{}", linea); }};
  instancia.escuchar([canal](std::vector<std::string> args) { manejar_segunda_instancia(args, canal); });
  if (!op.sin_ventana) {
    std::string motivo;
    if (esquema_registrado(ruta_ejecutable_actual(), &motivo))
      log_info("[DeepLink] Scheme zarquentovila:// registrado en el SO");
    else
      log_warn("[DeepLink] No se pudo registrar scheme zarquentovila://: {}", motivo);
  }

  // Standard output is the user's own; a command line is not: the window
  // opens a private launcher page that holds the key.
  std::printf("UI: %s\n", host.url().c_str());
  std::fflush(stdout);
  std::optional<std::filesystem::path> lanzador;
  if (!op.sin_ventana) {
    auto l = escribir_lanzador(dir, host.url());
    if (l) {
      lanzador = *l;
      // A window on the waiting page loads the launcher by itself.
      if (!ventana_abierta) abrir_ventana(url_de_archivo(std::filesystem::absolute(*l)), (dir / "ventana").string());
    } else {
      log_error("{}", l.error());
    }
  }
  host.serve();
  // No scheduled backup runs past the end of the window (nor into a restart).
  programador.reset();
  if (lanzador) {
    std::error_code ec;
    std::filesystem::remove(*lanzador, ec);
  }
  if (parada.joinable()) parada.join();
  detener_servidor_lan();
  // Nothing is signed after the window and the tills are gone: the signer's
  // worker ends with the application, not with the last background task.
  ctx.servicio<Firmador>().cerrar();
  configurar_actualizador(ctx, {ruta_ejecutable_actual(), nullptr});
  if (reinicio) *reinicio = reinicio_pedido(ctx);
  instancia.liberar();
  return 0;
}

}  // namespace pos

// Latency of start-up and of the commands a person waits for, on the large
// shop's database (see generar_tienda_grande) beside a new database that
// holds only a first day's catalogue and sales. Every command goes through
// the command boundary, as the front end calls it; start-up is the real
// executable from process start to its "UI:" line.
//
//   bench_escala --datos <carpeta con zarquentovila-pos.db> [--bin build/zarquentovila-pos]
//                [--arranques 5] [--segundos 3] [--sin-arranques] [--sin-pasada]
//   bench_escala --datos <carpeta> --ventas-intercaladas 3000
//   bench_escala --datos <carpeta> --perfil
//   bench_escala --pasada
//   bench_escala --primeras-aperturas 20
//   bench_escala --datos <carpeta> --reconstrucciones [--filas-por-tramo N]
//   bench_escala --datos <carpeta> --caja-durante-reporte 5
//   bench_escala --datos <carpeta> --reportes 5 [--solo comando] [--volcar carpeta] [--sin-pasada]
//   bench_escala --datos <carpeta> --chica <carpeta> --periodos 3 [--solo comando [--perfil]] [--sin-pasada]
//
// Prints p50 and p99 (and the rows answered) per command. The commands write
// (sales, voidings): run it on a copy. `--ventas-intercaladas` registers the
// same sale on both databases in turns and prints the ratio of the medians.
// `--caja-durante-reporte S` registers sales for S seconds alone, then S
// seconds while another caller runs the year's reports over and over, and
// prints the sales' p50 and p99 both ways: a report must not stop the till.
// `--reportes N` runs every report of a month at a million sales a year, of
// the busiest month and of the year N times each (the catalogue's best
// sellers over the whole history), as the page's endpoint answers them (arguments read from their text, the
// reply written as text into a buffer the size of the last one), and
// prints how many sales the range holds, the best, the median and the worst:
// on a machine other builds share, the best is the report's own time and the spread how much the rest weighed.
// `--primeras-aperturas N` times the opening of N new, empty databases.
// `--reconstrucciones` is an upgraded shop's first start on --datos: every kept
// total's triggers dropped, then the schema pass, which builds them again from
// the rows; each step's time and CPU, the rows it told the window, the sum
// and the slowest statements (`--filas-por-tramo N`: rows per range).
// `--perfil` lists the slowest statements of the start-up pass. `--pasada`
// times the start-up pass on databases with 1,000 and 10,000 voided sales
// already reversed, and prints the ratio: a pass that reads each line once
// grows with the rows, one that searches the movements per line grows with
// their square.
#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/context.hpp"
#include "app/endpoint.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "db/consulta.hpp"
#include "db/esquema.hpp"
#include "db/llenado_por_tramos.hpp"
#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "support/reportes_de_periodo.hpp"
#include "util/fecha_local.hpp"
#include <sqlite3.h>

extern char** environ;

namespace {

using pos::json;
using Reloj = std::chrono::steady_clock;
namespace fs = std::filesystem;

double ms_desde(Reloj::time_point t) { return std::chrono::duration<double, std::milli>(Reloj::now() - t).count(); }

struct Cifras {
  double p50 = 0, p99 = 0, max = 0;
  size_t n = 0;
  size_t filas = 0;
  std::string error;
};

Cifras resumir(std::vector<double> t) {
  Cifras c;
  if (t.empty()) return c;
  std::sort(t.begin(), t.end());
  auto q = [&](double p) { return t[std::min(t.size() - 1, static_cast<size_t>(p * static_cast<double>(t.size())))]; };
  c.p50 = q(0.50);
  c.p99 = q(0.99);
  c.max = t.back();
  c.n = t.size();
  return c;
}

size_t filas_de(const json& r) {
  if (r.is_array()) return r.size();
  if (r.is_object() && r.contains("lotes")) return r["lotes"].size();
  if (r.is_object() && r.contains("ventas_lista")) return r["ventas_lista"].size();
  if (r.is_object() && r.contains("cierres")) return r["cierres"].size();
  if (r.is_object() && r.contains("ventas")) return r["ventas"].size();
  if (r.is_object() && r.contains("cajeros")) return r["cajeros"].size();
  if (r.is_object() && r.contains("movimientos")) return r["movimientos"].size();
  return r.is_null() ? 0 : 1;
}

// ---------------------------------------------------------------- start-up

// Milliseconds from process start to the "UI:" line, or -1 when the line
// never came.
double un_arranque(const std::string& bin, const fs::path& datos, const fs::path& registro) {
  int tubo[2];
  if (pipe(tubo) != 0) return -1;
  posix_spawn_file_actions_t acc;
  posix_spawn_file_actions_init(&acc);
  posix_spawn_file_actions_adddup2(&acc, tubo[1], 1);
  posix_spawn_file_actions_addclose(&acc, tubo[0]);
  posix_spawn_file_actions_addopen(&acc, 2, registro.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::string d = datos.string();
  std::vector<char*> argv = {const_cast<char*>(bin.c_str()), const_cast<char*>("--no-window"),
                             const_cast<char*>("--ui-port"), const_cast<char*>("0"),
                             // Any free port for the tills' server too: a shop's own server on
                             // this machine keeps 8847, and the timing does not fail on it.
                             const_cast<char*>("--lan-port"), const_cast<char*>("0"),
                             const_cast<char*>("--data-dir"), d.data(), nullptr};
  pid_t pid = 0;
  auto t = Reloj::now();
  int rc = posix_spawn(&pid, bin.c_str(), &acc, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acc);
  close(tubo[1]);
  if (rc != 0) {
    close(tubo[0]);
    return -1;
  }
  double ms = -1;
  std::string linea;
  char buf[4096];
  ssize_t n;
  while (ms < 0 && (n = read(tubo[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] != '\n') {
        linea += buf[i];
        continue;
      }
      if (linea.starts_with("UI:")) {
        ms = ms_desde(t);
        break;
      }
      linea.clear();
    }
  }
  kill(pid, SIGTERM);
  int st = 0;
  waitpid(pid, &st, 0);
  close(tubo[0]);
  return ms;
}

// ---------------------------------------------------------------- commands

struct Caso {
  std::string nombre;    // what the table shows
  std::string comando;   // command name
  std::function<json(int)> args;  // arguments of iteration i
  int max_iter = 300;
};

struct Banco {
  pos::Context ctx;
  pos::CommandRegistry reg;

  // Opens as the application does; `sin_pasada` opens the connection with the
  // same settings but skips the start-up pass (to time the commands of a build
  // whose pass would not finish on this database).
  explicit Banco(const fs::path& datos, bool sin_pasada = false) {
    ctx.data_dir = datos;
    if (sin_pasada) {
      ctx.db = pos::Database::open(pos::ruta_db(datos));
      ctx.db->lock()->exec(pos::kAjustesDeConexion);
    } else {
      ctx.db = pos::abrir_db(pos::ruta_db(datos));
    }
    ctx.sesion = std::make_shared<pos::SesionState>();
    pos::register_all(reg);
  }

  json ok(const std::string& c, const json& a) {
    auto r = reg.invoke(ctx, c, a);
    if (!r) throw std::runtime_error(c + ": " + r.error().texto());
    return *r;
  }

  Cifras medir(const Caso& k, double segundos) {
    std::vector<double> t;
    Cifras out;
    auto inicio = Reloj::now();
    for (int i = 0; i < k.max_iter; ++i) {
      json a = k.args(i);
      auto t0 = Reloj::now();
      auto r = reg.invoke(ctx, k.comando, a);
      double ms = ms_desde(t0);
      if (!r) {
        out.error = r.error().texto();
        break;
      }
      if (i == 0) out.filas = filas_de(*r);
      t.push_back(ms);
      if (i >= 4 && ms_desde(inicio) > segundos * 1000) break;
    }
    auto c = resumir(t);
    c.filas = out.filas;
    c.error = out.error;
    return c;
  }
};

// What the benchmark needs to know of a database.
struct Datos {
  int64_t caja_abierta = 0, caja_cerrada = 0;
  int64_t usuario_id = 1;
  std::string usuario = "ADMINISTRADOR";
  std::vector<int64_t> productos;       // three products in stock, for the sale
  std::vector<double> iva;              // their VAT rates, as the sale's lines must carry them
  std::vector<int64_t> ventas_anulables;  // completed sales, voided one per iteration
  std::vector<std::string> fechas;      // past days with sales
  std::string hoy;
};

Datos leer_datos(Banco& b) {
  Datos d;
  auto c = b.ctx.db->lock();
  auto st = c->prepare("SELECT id, COALESCE(usuario_id, 1), COALESCE(usuario, 'ADMINISTRADOR') FROM caja WHERE estado = 'ABIERTA' LIMIT 1");
  if (st.step()) {
    d.caja_abierta = st.i64(0);
    d.usuario_id = st.i64(1);
    d.usuario = st.text(2);
  }
  d.caja_cerrada = c->scalar_i64("SELECT MAX(id) FROM caja WHERE estado = 'CERRADA'").value_or(d.caja_abierta);
  auto p = c->prepare(R"(SELECT id FROM productos WHERE activo = 1 AND tipo_producto = 'SIMPLE' AND es_servicio = 0
                           AND requiere_caducidad = 0 AND stock_actual > 1000 ORDER BY id LIMIT 3)");
  while (p.step()) d.productos.push_back(p.i64(0));
  if (d.productos.size() < 3) {
    auto q = c->prepare("SELECT id FROM productos WHERE activo = 1 AND tipo_producto = 'SIMPLE' ORDER BY id LIMIT 3");
    d.productos.clear();
    while (q.step()) d.productos.push_back(q.i64(0));
  }
  for (const int64_t id : d.productos)
    d.iva.push_back(c->scalar_num("SELECT COALESCE(iva_porcentaje, 0) FROM productos WHERE id = ?1", id).value_or(0));
  // Sales spread over the whole history, the voided ones left out.
  int64_t max_id = c->scalar_i64("SELECT MAX(id) FROM ventas").value_or(0);
  for (int64_t i = 1; i <= 400 && max_id > 0; ++i) {
    int64_t id = 1 + (i * 2654435761LL) % max_id;
    if (std::find(d.ventas_anulables.begin(), d.ventas_anulables.end(), id) != d.ventas_anulables.end()) continue;
    // Authorised invoices are never voided (they take a credit note), nor
    // credit sales whose customer has already paid something.
    if (c->scalar_i64(R"(SELECT COUNT(*) FROM ventas v WHERE v.id = ?1 AND v.anulada = 0 AND v.estado_sri != 'AUTORIZADA'
                           AND NOT EXISTS (SELECT 1 FROM cuentas_por_cobrar cc JOIN pagos_cuenta p ON p.cuenta_id = cc.id
                                           WHERE cc.venta_id = v.id))",
                      id)
            .value_or(0) > 0)
      d.ventas_anulables.push_back(id);
  }
  const std::string hoy = pos::ahora_local().substr(0, 10);
  auto f = c->prepare("SELECT substr(fecha, 1, 10) FROM ventas WHERE id IN (?1, ?2, ?3)");
  f.bind_all(std::max<int64_t>(1, max_id / 4), std::max<int64_t>(1, max_id / 2), std::max<int64_t>(1, max_id * 3 / 4));
  while (f.step()) d.fechas.push_back(f.text(0));
  if (d.fechas.empty()) d.fechas.push_back(hoy);
  d.hoy = hoy;
  return d;
}

// The 1st to the 28th of the month of one of the past days with sales.
json un_mes(const Datos& d, int i) {
  const std::string mes = d.fechas[static_cast<size_t>(i) % d.fechas.size()].substr(0, 8);
  return json{{"fechaDesde", mes + "01"}, {"fechaHasta", mes + "28"}};
}

json pedido(const Datos& d) {
  json items = json::array();
  for (size_t i = 0; i < d.productos.size(); ++i)
    items.push_back(json{{"producto_id", d.productos[i]},
                         {"cantidad", 1 + static_cast<int>(i)},
                         {"precio_unitario", 2.5},
                         {"descuento", 0},
                         {"iva_porcentaje", d.iva[i]},
                         {"subtotal", 2.5 * static_cast<double>(1 + i)}});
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

// The month of one of the past days with sales, from its first to its 28th day.
json rango_de_mes(const Datos& d, int i, const char* desde, const char* hasta) {
  const std::string mes = d.fechas[static_cast<size_t>(i) % d.fechas.size()].substr(0, 7);
  return json{{desde, mes + "-01"}, {hasta, mes + "-28"}};
}

// The twelve months up to the shop's today, keyed as the command names its dates.
json un_anio(const Datos& d, const char* desde, const char* hasta) {
  return json{{desde, fmt::format("{}{}", std::stoi(d.hoy.substr(0, 4)) - 1, d.hoy.substr(4))}, {hasta, d.hoy}};
}

std::vector<Caso> casos(const Datos& d, std::vector<int64_t>* anulables) {
  json venta = pedido(d);
  const std::vector<std::string> terminos = {"leche", "arroz nestle", "P0123", "7860000001234", "zzqx", ""};
  const std::vector<std::string> clientes = {"maria", "zambrano", "1300001", "zzqx"};
  std::vector<Caso> v = {
      {"registrar_venta (3 lineas, efectivo)", "registrar_venta", [venta](int) { return venta; }},
      {"anular_venta (venta del historial)", "anular_venta",
       [anulables](int i) {
         int64_t id = anulables->empty() ? 0 : (*anulables)[static_cast<size_t>(i) % anulables->size()];
         return json{{"ventaId", id}, {"motivo", "Prueba de escala"}, {"efectivoDevuelto", true}};
       },
       static_cast<int>(std::max<size_t>(1, anulables->size()))},
      {"buscar_productos (6 terminos)", "buscar_productos",
       [terminos](int i) { return json{{"termino", terminos[static_cast<size_t>(i) % terminos.size()]}, {"listaPrecioId", 1}}; }},
      {"listar_productos (activos)", "listar_productos", [](int) { return json{{"soloActivos", true}, {"listaPrecioId", 1}}; },
       60},
      {"listar_productos_tactil", "listar_productos_tactil", [](int) { return json::object(); }, 60},
      {"listar_ventas_dia (hoy)", "listar_ventas_dia", [d](int) { return json{{"fecha", d.hoy}}; }},
      {"listar_ventas_dia (dias pasados)", "listar_ventas_dia",
       [d](int i) { return json{{"fecha", d.fechas[static_cast<size_t>(i) % d.fechas.size()]}}; }},
      {"listar_ventas_sesion_caja", "listar_ventas_sesion_caja", [](int) { return json::object(); }},
      {"listar_documentos_recientes", "listar_documentos_recientes", [](int) { return json{{"limite", 15}}; }},
      {"obtener_caja_abierta", "obtener_caja_abierta", [](int) { return json::object(); }},
      {"resumen_sesion_caja", "resumen_sesion_caja", [](int) { return json::object(); }},
      {"obtener_resumen_caja (abierta)", "obtener_resumen_caja", [d](int) { return json{{"cajaId", d.caja_abierta}}; }},
      {"obtener_resumen_caja (cerrada)", "obtener_resumen_caja", [d](int) { return json{{"cajaId", d.caja_cerrada}}; }},
      {"listar_sesiones_caja", "listar_sesiones_caja", [](int) { return json::object(); }},
      {"historial_descuadres_caja", "historial_descuadres_caja", [](int) { return json::object(); }},
      {"listar_eventos_caja", "listar_eventos_caja", [d](int) { return json{{"cajaId", d.caja_cerrada}}; }},
      {"listar_retiros_caja", "listar_retiros_caja", [d](int) { return json{{"cajaId", d.caja_cerrada}}; }},
      {"obtener_ultimo_cierre", "obtener_ultimo_cierre", [](int) { return json::object(); }},
      {"productos_mas_vendidos (20)", "productos_mas_vendidos", [](int) { return json{{"limite", 20}}; }, 30},
      {"alertas_caducidad", "alertas_caducidad", [](int) { return json::object(); }},
      {"buscar_clientes (4 terminos)", "buscar_clientes",
       [clientes](int i) { return json{{"termino", clientes[static_cast<size_t>(i) % clientes.size()]}}; }},
      {"listar_clientes", "listar_clientes", [](int) { return json::object(); }, 100},
      // The reports a manager waits for, over about a month of the history.
      {"reporte_ventas_filtrable (un mes)", "reporte_ventas_filtrable", [d](int i) { return un_mes(d, i); }, 20},
      {"reporte_ventas_filtrable (un mes, un cajero)", "reporte_ventas_filtrable",
       [d](int i) {
         json a = un_mes(d, i);
         a["cajero"] = "MARIA CAJERA";
         return a;
       },
       20},
      {"reporte_ventas_filtrable (un mes, transferencias)", "reporte_ventas_filtrable",
       [d](int i) {
         json a = un_mes(d, i);
         a["formaPago"] = "TRANSFER";
         return a;
       },
       20},
      {"reporte_ventas_por_cajero (un mes)", "reporte_ventas_por_cajero", [d](int i) { return un_mes(d, i); }, 20},
      {"reporte_ventas_filtros_disponibles (un mes)", "reporte_ventas_filtros_disponibles",
       [d](int i) { return un_mes(d, i); }, 20},
      {"reporte_kardex_multi (un mes)", "reporte_kardex_multi", [d](int i) { return un_mes(d, i); }, 20},
      // The reports of one month of the history, as the reports screen asks for them.
      {"reporte_utilidad (un mes)", "reporte_utilidad",
       [d](int i) { return rango_de_mes(d, i, "fechaInicio", "fechaHasta"); }, 30},
      {"reporte_balance (un mes)", "reporte_balance",
       [d](int i) { return rango_de_mes(d, i, "fechaInicio", "fechaHasta"); }, 30},
      {"reporte_productos_rentabilidad (un mes)", "reporte_productos_rentabilidad",
       [d](int i) {
         json a = rango_de_mes(d, i, "fechaInicio", "fechaHasta");
         a["limite"] = 50;
         return a;
       },
       30},
      {"reporte_iva_mensual", "reporte_iva_mensual",
       [d](int i) {
         const std::string& f = d.fechas[static_cast<size_t>(i) % d.fechas.size()];
         return json{{"anio", std::stoi(f.substr(0, 4))}, {"mes", std::stoi(f.substr(5, 2))}};
       },
       30},
      {"listar_libro_movimientos (un mes)", "listar_libro_movimientos",
       [d](int i) { return rango_de_mes(d, i, "fechaDesde", "fechaHasta"); }, 30},
      // The summaries of a month and the reports of a whole year.
      {"resumen_periodo (un mes)", "resumen_periodo", [d](int i) { return rango_de_mes(d, i, "fechaInicio", "fechaFin"); }, 30},
      {"ventas_por_dia (un mes)", "ventas_por_dia", [d](int i) { return rango_de_mes(d, i, "fechaInicio", "fechaFin"); }, 30},
      {"productos_mas_vendidos_reporte (un mes)", "productos_mas_vendidos_reporte",
       [d](int i) {
         json a = rango_de_mes(d, i, "fechaInicio", "fechaFin");
         a["limite"] = 20;
         return a;
       },
       30},
      {"resumen_diario (hoy)", "resumen_diario", [d](int) { return json{{"fecha", d.hoy}}; }, 30},
      {"resumen_periodo (un anio)", "resumen_periodo", [d](int) { return un_anio(d, "fechaInicio", "fechaFin"); }, 5},
      {"ventas_por_dia (un anio)", "ventas_por_dia", [d](int) { return un_anio(d, "fechaInicio", "fechaFin"); }, 5},
      {"productos_mas_vendidos_reporte (un anio)", "productos_mas_vendidos_reporte",
       [d](int) {
         json a = un_anio(d, "fechaInicio", "fechaFin");
         a["limite"] = 20;
         return a;
       },
       5},
      {"reporte_utilidad (un anio)", "reporte_utilidad", [d](int) { return un_anio(d, "fechaInicio", "fechaHasta"); }, 5},
      {"reporte_balance (un anio)", "reporte_balance", [d](int) { return un_anio(d, "fechaInicio", "fechaHasta"); }, 5},
      {"reporte_productos_rentabilidad (un anio)", "reporte_productos_rentabilidad",
       [d](int) {
         json a = un_anio(d, "fechaInicio", "fechaHasta");
         a["limite"] = 50;
         return a;
       },
       5},
      {"reporte_ventas_filtrable (un anio)", "reporte_ventas_filtrable", [d](int) { return un_anio(d, "fechaDesde", "fechaHasta"); }, 5},
      {"reporte_ventas_por_cajero (un anio)", "reporte_ventas_por_cajero",
       [d](int) { return un_anio(d, "fechaDesde", "fechaHasta"); }, 5},
      {"listar_libro_movimientos (un anio)", "listar_libro_movimientos",
       [d](int) { return un_anio(d, "fechaDesde", "fechaHasta"); }, 5},
  };
  return v;
}

// A shop on its first day: a small catalogue, a few customers, an open cash
// session and a handful of sales, all made through the commands.
void sembrar_tienda_nueva(Banco& b) {
  b.ctx.sesion->set(pos::SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"});
  for (int i = 1; i <= 30; ++i) {
    b.ok("crear_producto",
         {{"producto",
           {{"nombre", fmt::format("Producto {} leche arroz", i)},
            {"precio_costo", 1.0},
            {"precio_venta", 2.5},
            {"iva_porcentaje", i % 2 ? 15.0 : 0.0},
            {"incluye_iva", false},
            {"stock_actual", 100000.0},
            {"stock_minimo", 5.0},
            {"unidad_medida", "UND"},
            {"es_servicio", false},
            {"activo", true}}}});
  }
  // Cédulas with a valid check digit.
  const char* cedulas[] = {"1300000013", "1300000021", "1300000039", "1300000047", "1300000054",
                           "1300000062", "1300000070", "1300000088", "1300000096", "1300000104"};
  for (int i = 1; i <= 10; ++i)
    b.ok("crear_cliente", {{"cliente",
                            {{"tipo_identificacion", "CEDULA"},
                             {"identificacion", cedulas[i - 1]},
                             {"nombre", fmt::format("MARIA CLIENTE {}", i)},
                             {"activo", true}}}});
  b.ok("abrir_caja", {{"montoInicial", 100}});
}

void imprimir(const std::vector<Caso>& k, const std::vector<Cifras>& nueva, const std::vector<Cifras>& grande) {
  std::printf("\n%-40s | %-30s | %-30s\n", "", "base nueva", "tienda grande");
  std::printf("%-40s | %7s %8s %8s %4s | %7s %8s %8s %4s\n", "comando", "filas", "p50 ms", "p99 ms", "n", "filas",
              "p50 ms", "p99 ms", "n");
  for (size_t i = 0; i < k.size(); ++i) {
    auto fila = [](const Cifras& c) {
      if (!c.error.empty()) return fmt::format("{:>30}", "error: " + c.error.substr(0, 22));
      return fmt::format("{:7} {:8.2f} {:8.2f} {:4}", c.filas, c.p50, c.p99, c.n);
    };
    std::printf("%-40s | %s | %s\n", k[i].nombre.c_str(), fila(nueva[i]).c_str(), fila(grande[i]).c_str());
  }
}

std::vector<Cifras> medir_todo(Banco& b, const Datos& d, std::vector<int64_t>* anulables, double segundos) {
  b.ctx.sesion->set(pos::SesionActiva{d.usuario_id, d.usuario, "ADMIN", "{}"});
  std::vector<Cifras> out;
  for (const auto& k : casos(d, anulables)) {
    out.push_back(b.medir(k, segundos));
    std::fprintf(stderr, "  %-40s p50 %8.2f ms  p99 %8.2f ms  (%zu filas, n=%zu)%s\n", k.nombre.c_str(), out.back().p50,
                 out.back().p99, out.back().filas, out.back().n,
                 out.back().error.empty() ? "" : (" ERROR " + out.back().error).c_str());
  }
  return out;
}

Cifras arranques(const std::string& bin, const fs::path& datos, int n, double* primero) {
  fs::path registro = datos / "arranques.log";
  std::vector<double> t;
  for (int i = 0; i < n + 1; ++i) {
    double ms = un_arranque(bin, datos, registro);
    if (i == 0)
      *primero = ms;
    else
      t.push_back(ms);
  }
  return resumir(t);
}

// ---------------------------------------------------------------- start-up pass, 1k against 10k

// A database whose `n` sales (three lines each over ten products) were all
// voided and reversed, with the movements a voiding writes; then the time of
// the pass that runs at every start, best of three.
double pasada_con_anuladas(int n) {
  pos::test::TempDir dir;
  auto db = pos::abrir_db(pos::ruta_db(dir.path()));
  auto c = db->lock();
  c->exec(fmt::format(R"(
BEGIN;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 10)
INSERT INTO productos (id, codigo, nombre, precio_venta, stock_actual) SELECT i, 'P' || i, 'Producto ' || i, 1, 1000 FROM k;
WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < {0})
INSERT INTO ventas (id, numero, total, anulada, estado) SELECT i, printf('NV-%09d', i), 3, 1, 'ANULADA' FROM k;
WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i < 3 * {0} - 1)
INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal)
  SELECT 1 + i / 3, 1 + i % 10, 1, 1, 1 FROM k;
INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, referencia_id)
  SELECT producto_id, 'VENTA', -1, 0, 0, venta_id FROM venta_detalles
  UNION ALL SELECT producto_id, 'ANULACION_VENTA', 1, 0, 0, venta_id FROM venta_detalles;
COMMIT;
)",
                      n));
  double mejor = 1e18;
  for (int i = 0; i < 3; ++i) {
    auto t = Reloj::now();
    pos::crear_esquema(*c);
    mejor = std::min(mejor, ms_desde(t));
  }
  return mejor;
}

// The statements of the start-up pass on the database of `datos` that took
// longest, with their time: where the start-up time goes.
struct Perfil {
  std::map<std::string, std::pair<double, int>> por_sql;
};

int al_perfilar(unsigned, void* ctx, void* p, void* x) {
  auto* perfil = static_cast<Perfil*>(ctx);
  const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
  auto& e = perfil->por_sql[sql ? sql : "?"];
  e.first += static_cast<double>(*static_cast<int64_t*>(x)) / 1e6;
  e.second += 1;
  return 0;
}

void perfilar_pasada(const fs::path& datos) {
  auto db = pos::Database::open(pos::ruta_db(datos));
  auto c = db->lock();
  c->exec(pos::kAjustesDeConexion);
  Perfil perfil;
  sqlite3_trace_v2(c->raw(), SQLITE_TRACE_PROFILE, al_perfilar, &perfil);
  auto t = Reloj::now();
  pos::crear_esquema(*c);
  double total = ms_desde(t);
  sqlite3_trace_v2(c->raw(), 0, nullptr, nullptr);
  std::vector<std::pair<double, std::string>> orden;
  double suma = 0;
  for (const auto& [sql, e] : perfil.por_sql) {
    orden.emplace_back(e.first, sql);
    suma += e.first;
  }
  std::sort(orden.rbegin(), orden.rend());
  std::printf("pasada de arranque: %.1f ms (%zu sentencias distintas, %.1f ms en ellas)\n", total, orden.size(), suma);
  for (size_t i = 0; i < std::min<size_t>(12, orden.size()); ++i) {
    std::string sql = orden[i].second;
    for (auto& ch : sql)
      if (ch == '\n') ch = ' ';
    std::printf("  %8.2f ms  %.150s\n", orden[i].first, sql.c_str());
  }
}

// The opening of a new installation (an empty data folder) `n` times, each in
// a folder of its own, as the application opens it: what every first start
// of a shop, and every test that opens a new database, pays. In turns with
// the same schema pass run step by step, each step committing on its own (as
// over a file that already holds something), so that a busy machine weighs
// on both alike.

// An upgraded shop's first start: the kept totals' triggers dropped (as a
// database of a version before them has none), then the schema pass, which
// builds every kept total again from the rows. Prints each step that took
// 50 ms or more, with the progress notices it gave (how many told rows, and
// the last rows done of rows to do), and the rebuilds' sum. Writes: run it on
// a copy. The database is first brought to this version once, untimed.
void reconstrucciones(const fs::path& datos, int64_t filas_por_tramo) {
  if (filas_por_tramo > 0) pos::fijar_filas_por_tramo(filas_por_tramo);
  auto db = pos::Database::open(pos::ruta_db(datos));
  auto c = db->lock();
  c->exec(pos::kAjustesDeConexion);
  {
    auto t = Reloj::now();
    pos::crear_esquema(*c);
    std::printf("puesta al día de la base (sin medir aparte): %.0f ms\n", ms_desde(t));
  }
  const auto n_ventas = c->scalar_i64("SELECT COUNT(*) FROM ventas").value_or(0);
  const auto n_lineas = c->scalar_i64("SELECT COUNT(*) FROM venta_detalles").value_or(0);
  const auto n_mov = c->scalar_i64("SELECT COUNT(*) FROM movimientos_inventario").value_or(0);
  const auto n_partes = c->scalar_i64("SELECT COUNT(*) FROM pagos_venta").value_or(0);
  std::vector<std::string> triggers;
  {
    pos::Consulta q(*c, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_pos_%'");
    while (q.step()) triggers.push_back(q.texto(0));
  }
  for (const auto& n : triggers) c->exec("DROP TRIGGER " + n);
  // The process's CPU (the sorter's helper threads included), in ms: on a
  // machine other work shares, what the pass computed, apart from its waits.
  auto cpu_ms = [] {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
  };
  struct Paso {
    std::string nombre;
    double ms = 0, cpu = 0;
    int avisos_con_filas = 0;
    int64_t hechas = 0, total = 0;
  };
  std::vector<Paso> pasos;
  Reloj::time_point inicio_paso{};
  double cpu_paso = 0;
  auto cerrar = [&] {
    if (pasos.empty()) return;
    pasos.back().ms = ms_desde(inicio_paso);
    pasos.back().cpu = cpu_ms() - cpu_paso;
  };
  Perfil perfil;
  sqlite3_trace_v2(c->raw(), SQLITE_TRACE_PROFILE, al_perfilar, &perfil);
  auto t = Reloj::now();
  const double cpu0 = cpu_ms();
  pos::crear_esquema(*c, [&](const pos::AvanceEsquema& a) {
    if (pasos.empty() || static_cast<int>(pasos.size()) != a.paso) {
      cerrar();
      pasos.push_back(Paso{a.nombre});
      pasos.resize(static_cast<size_t>(a.paso));
      pasos.back().nombre = a.nombre;
      inicio_paso = Reloj::now();
      cpu_paso = cpu_ms();
    }
    if (a.filas_total > 0) {
      ++pasos.back().avisos_con_filas;
      pasos.back().hechas = a.filas_hechas;
      pasos.back().total = a.filas_total;
    }
  });
  cerrar();
  const double total = ms_desde(t), cpu_total = cpu_ms() - cpu0;
  sqlite3_trace_v2(c->raw(), 0, nullptr, nullptr);
  std::printf("primer arranque de una tienda puesta al día (%lld ventas, %lld líneas, %lld movimientos, %lld partes; "
              "%zu triggers quitados):\n",
              static_cast<long long>(n_ventas), static_cast<long long>(n_lineas), static_cast<long long>(n_mov),
              static_cast<long long>(n_partes), triggers.size());
  double suma = 0, suma_cpu = 0;
  for (size_t k = 0; k < pasos.size(); ++k) {
    const auto& p = pasos[k];
    if (p.ms < 50) continue;
    suma += p.ms;
    suma_cpu += p.cpu;
    std::printf("  paso %2zu %-46s %7.0f ms (CPU %7.0f ms)  avisos con filas %3d, última %lld de %lld\n", k + 1,
                p.nombre.c_str(), p.ms, p.cpu, p.avisos_con_filas, static_cast<long long>(p.hechas),
                static_cast<long long>(p.total));
  }
  std::printf("  pasos de 50 ms o más: %.1f s (CPU %.1f s); la pasada entera: %.1f s (CPU %.1f s)\n", suma / 1e3,
              suma_cpu / 1e3, total / 1e3, cpu_total / 1e3);
  std::vector<std::pair<double, std::string>> orden;
  for (const auto& [sql, e] : perfil.por_sql) orden.emplace_back(e.first, sql);
  std::sort(orden.rbegin(), orden.rend());
  std::printf("  las sentencias más lentas:\n");
  for (size_t i = 0; i < std::min<size_t>(16, orden.size()); ++i) {
    std::string sql = orden[i].second;
    std::replace(sql.begin(), sql.end(), '\n', ' ');
    std::printf("  %8.0f ms  %.160s\n", orden[i].first, sql.c_str());
  }
}

void primeras_aperturas(int n) {
  std::vector<double> juntas, por_pasos;
  for (int i = 0; i < n; ++i) {
    {
      pos::test::TempDir dir;
      auto t = Reloj::now();
      pos::abrir_db(pos::ruta_db(dir.path()));
      juntas.push_back(ms_desde(t));
    }
    {
      pos::test::TempDir dir;
      auto t = Reloj::now();
      auto db = pos::Database::open(pos::ruta_db(dir.path()));
      auto c = db->lock();
      c->exec(pos::kAjustesDeConexion);
      pos::crear_esquema(*c);
      por_pasos.push_back(ms_desde(t));
    }
  }
  for (auto* v : {&juntas, &por_pasos}) std::sort(v->begin(), v->end());
  std::printf("primera apertura de una base nueva (%d): en una transacción p50 %.1f ms (mínimo %.1f, máximo %.1f); "
              "paso a paso p50 %.1f ms (mínimo %.1f, máximo %.1f)\n",
              n, juntas[juntas.size() / 2], juntas.front(), juntas.back(), por_pasos[por_pasos.size() / 2],
              por_pasos.front(), por_pasos.back());
}

// The year reports a person may run while the till sells: each runs over the
// last twelve months.
std::vector<std::pair<std::string, json>> reportes_del_anio(const std::string& hoy) {
  const std::string desde = fmt::format("{}{}", std::stoi(hoy.substr(0, 4)) - 1, hoy.substr(4));
  return {
      {"resumen_periodo", json{{"fechaInicio", desde}, {"fechaFin", hoy}}},
      {"productos_mas_vendidos_reporte", json{{"fechaInicio", desde}, {"fechaFin", hoy}, {"limite", 20}}},
      {"ventas_por_dia", json{{"fechaInicio", desde}, {"fechaFin", hoy}}},
      {"reporte_utilidad", json{{"fechaInicio", desde}, {"fechaHasta", hoy}}},
      {"reporte_balance", json{{"fechaInicio", desde}, {"fechaHasta", hoy}}},
      {"reporte_productos_rentabilidad", json{{"fechaInicio", desde}, {"fechaHasta", hoy}, {"limite", 50}}},
      {"reporte_ventas_filtrable", json{{"fechaDesde", desde}, {"fechaHasta", hoy}}},
      {"reporte_ventas_por_cajero", json{{"fechaDesde", desde}, {"fechaHasta", hoy}}},
      {"listar_libro_movimientos", json{{"fechaDesde", desde}, {"fechaHasta", hoy}}},
  };
}

// The reports a manager waits for, over a month of the history and over the
// last twelve months, each `veces` times through the text reply.
void solo_reportes(const fs::path& datos, bool sin_pasada, int veces, const std::string& solo, const std::string& volcar) {
  Banco b(datos, sin_pasada);
  auto d = leer_datos(b);
  b.ctx.sesion->set(pos::SesionActiva{d.usuario_id, d.usuario, "ADMIN", "{}"});
  const std::string desde_anio = fmt::format("{}{}", std::stoi(d.hoy.substr(0, 4)) - 1, d.hoy.substr(4));
  // The ranges: the first 30 days of the history, a month of a shop of a
  // million sales a year (the first days that hold 82,000), the busiest
  // calendar month, and the twelve months up to today. Run on a small shop
  // (generar_tienda_grande --ventas 3200: 800 sales a month) the first is
  // the small shop's month, to set beside the large one's: a report that
  // costs what its days cost takes about as long over both.
  std::string desde_mes, hasta_mes, hasta_30, desde_concurrido, hasta_concurrido;
  {
    auto c = b.ctx.db->lock();
    auto st = c->prepare("SELECT date(fecha), COUNT(*) FROM ventas GROUP BY 1 ORDER BY 1");
    int64_t n = 0;
    std::map<std::string, int64_t> por_mes;
    while (st.step()) {
      const std::string dia = st.text(0);
      por_mes[dia.substr(0, 7)] += st.i64(1);
      if (desde_mes.empty()) desde_mes = dia;
      if (n < 82000) hasta_mes = dia;
      n += st.i64(1);
    }
    int64_t mayor = -1;
    for (const auto& [mes, k] : por_mes)
      if (k > mayor) {
        mayor = k;
        desde_concurrido = mes + "-01";
      }
    hasta_30 = c->scalar_text("SELECT date(?1, '+29 days')", desde_mes).value_or(desde_mes);
    hasta_concurrido = c->scalar_text("SELECT date(?1, '+1 month', '-1 day')", desde_concurrido).value_or(desde_concurrido);
  }
  const auto ventas_entre = [&](const std::string& desde, const std::string& hasta) {
    auto c = b.ctx.db->lock();
    return c->scalar_i64("SELECT COUNT(*) FROM ventas WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day')", desde, hasta)
        .value_or(0);
  };
  struct Reporte {
    std::string comando;
    const char* desde;
    const char* hasta;
    json extra;
    bool solo_mes = false;
  };
  const std::vector<Reporte> reportes = {
      {"resumen_periodo", "fechaInicio", "fechaFin", json::object()},
      {"productos_mas_vendidos", nullptr, nullptr, json{{"limite", 20}}},
      {"ventas_por_dia", "fechaInicio", "fechaFin", json::object()},
      {"productos_mas_vendidos_reporte", "fechaInicio", "fechaFin", json{{"limite", 20}}},
      {"reporte_utilidad", "fechaInicio", "fechaHasta", json::object()},
      {"reporte_balance", "fechaInicio", "fechaHasta", json::object()},
      {"reporte_productos_rentabilidad", "fechaInicio", "fechaHasta", json{{"limite", 50}}},
      {"reporte_ventas_filtrable", "fechaDesde", "fechaHasta", json::object()},
      {"reporte_ventas_filtros_disponibles", "fechaDesde", "fechaHasta", json::object()},
      {"reporte_ventas_por_cajero", "fechaDesde", "fechaHasta", json::object()},
      {"reporte_kardex_multi", "fechaDesde", "fechaHasta", json::object()},
      {"totales_kardex_multi", "fechaDesde", "fechaHasta", json::object()},
      {"listar_movimientos_bancarios", "fechaDesde", "fechaHasta", json::object()},
      {"totales_movimientos_bancarios", "fechaDesde", "fechaHasta", json::object()},
      {"listar_transferencias_verificacion", "fechaDesde", "fechaHasta", json::object()},
      {"listar_libro_movimientos", "fechaDesde", "fechaHasta", json::object()},
      // The sales report's exports, written by the back end from the whole list.
      {"exportar_reporte_ventas", "fechaDesde", "fechaHasta", json{{"ruta", "bench-ventas.csv"}, {"formato", "csv"}}},
      {"exportar_reporte_ventas", "fechaDesde", "fechaHasta", json{{"ruta", "bench-ventas.xlsx"}, {"formato", "xlsx"}}},
      {"exportar_reporte_ventas", "fechaDesde", "fechaHasta", json{{"ruta", "bench-ventas.pdf"}, {"formato", "pdf"}}, true},
      // The Ventas screen's period (its first page) and its export, and the kardex file.
      {"listar_ventas_periodo", "fechaInicio", "fechaFin", json::object()},
      {"exportar_ventas_csv", "fechaInicio", "fechaFin", json{{"ruta", "bench-ventas-dia.csv"}}},
      {"exportar_kardex_csv", "fechaDesde", "fechaHasta", json{{"ruta", "bench-kardex.csv"}}},
  };
  std::printf("%-36s %-10s %8s %9s %9s %9s %10s\n", "reporte", "rango", "ventas", "mejor ms", "mediana", "peor", "bytes");
  for (const auto& r : reportes) {
    if (!solo.empty() && r.comando != solo) continue;
    // The lists a screen pages through are asked for the whole history too.
    const bool paginado = r.comando == "reporte_ventas_filtrable" || r.comando == "listar_libro_movimientos" ||
                          r.comando == "listar_ventas_periodo";
    const std::string nombre = r.extra.contains("formato") ? r.comando + " " + r.extra["formato"].get<std::string>() : r.comando;
    const bool sin_rango = r.desde == nullptr;
    for (int rango = 0; rango < (sin_rango ? 1 : paginado ? 5 : r.solo_mes ? 2 : 4); ++rango) {
      const bool treinta = rango == 0 && !sin_rango, concurrido = rango == 2, anio = rango == 3,
                 todo = rango == 4 || sin_rango;
      const char* nombre_rango = todo ? "todo" : anio ? "anio" : concurrido ? "concurrido" : treinta ? "30dias" : "mes";
      json a = r.extra;
      const std::string desde = todo ? "2000-01-01" : anio ? desde_anio : concurrido ? desde_concurrido : desde_mes;
      const std::string hasta = anio || todo ? d.hoy : concurrido ? hasta_concurrido : treinta ? hasta_30 : hasta_mes;
      if (!sin_rango) {
        a[r.desde] = desde;
        a[r.hasta] = hasta;
      }
      const int64_t ventas = ventas_entre(desde, hasta);
      std::vector<double> t;
      size_t bytes = 0;
      std::string error;
      for (int i = 0; i < veces; ++i) {
        const std::string texto = a.dump();
        auto t0 = Reloj::now();
        auto x = pos::llamar_comando(b.reg, b.ctx, r.comando, texto, pos::EstadosHttp::PorTipo);
        t.push_back(ms_desde(t0));
        if (x.estado != 200) {
          error = x.cuerpo;
          break;
        }
        bytes = x.cuerpo.size();
        if (i == 0 && !volcar.empty())
          std::ofstream(fs::path(volcar) / (r.comando + "-" + nombre_rango + ".json"), std::ios::binary) << x.cuerpo;
      }
      std::sort(t.begin(), t.end());
      if (!error.empty())
        std::printf("%-36s %-10s error: %s\n", nombre.c_str(), nombre_rango, error.c_str());
      else
      {
        // An export's reply is its notice; its size is the file's.
        if (r.extra.contains("ruta")) {
          std::error_code ec;
          const auto n = fs::file_size(pos::carpeta_generados(b.ctx.data_dir) / r.extra["ruta"].get<std::string>(), ec);
          if (!ec) bytes = static_cast<size_t>(n);
        }
        std::printf("%-36s %-10s %8lld %9.1f %9.1f %9.1f %10zu\n", nombre.c_str(), nombre_rango,
                    static_cast<long long>(ventas), t.front(), t[t.size() / 2], t.back(), bytes);
      }
      std::fflush(stdout);
    }
  }
  // `veces` timed calls of `comando` with `a`, sorted, and the size of the
  // last reply; the first reply written as `guardar_como` when asked to.
  const auto medir = [&](const char* comando, const json& a, const std::string& guardar_como) {
    std::vector<double> t;
    size_t bytes = 0;
    for (int i = 0; i < veces; ++i) {
      auto t0 = Reloj::now();
      auto x = pos::llamar_comando(b.reg, b.ctx, comando, a.dump(), pos::EstadosHttp::PorTipo);
      t.push_back(ms_desde(t0));
      bytes = x.cuerpo.size();
      if (i == 0 && !volcar.empty() && !guardar_como.empty())
        std::ofstream(fs::path(volcar) / guardar_como, std::ios::binary) << x.cuerpo;
    }
    std::sort(t.begin(), t.end());
    return std::pair{t, bytes};
  };
  // The money book's page in the middle of the year (its movements before
  // it are read and skipped) and its last one.
  if (solo.empty() || solo == "listar_libro_movimientos") {
    json a = {{"fechaDesde", desde_anio}, {"fechaHasta", d.hoy}};
    const auto primera = pos::llamar_comando(b.reg, b.ctx, "listar_libro_movimientos", a.dump(), pos::EstadosHttp::PorTipo);
    const auto total = primera.estado == 200 ? json::parse(primera.cuerpo)["data"].value("total_filas", int64_t{0}) : int64_t{0};
    const int64_t paginas = std::max<int64_t>(1, (total + 99) / 100);
    for (const auto& [nombre_rango, pagina] : {std::pair{"anio-medio", paginas / 2 + 1}, std::pair{"anio-ultima", paginas}}) {
      a["pagina"] = pagina;
      const auto [t, bytes] =
          medir("listar_libro_movimientos", a, std::string("listar_libro_movimientos-") + nombre_rango + ".json");
      std::printf("%-36s %-10s %8lld %9.1f %9.1f %9.1f %10zu\n", "listar_libro_movimientos", nombre_rango,
                  static_cast<long long>(total), t.front(), t[t.size() / 2], t.back(), bytes);
      std::fflush(stdout);
    }
  }
  // The monthly VAT of the first month of the history and of the busiest one.
  if (solo.empty() || solo == "reporte_iva_mensual") {
    for (const std::string& desde : {desde_mes.substr(0, 8) + "01", desde_concurrido}) {
      const json a = {{"anio", std::stoi(desde.substr(0, 4))}, {"mes", std::stoi(desde.substr(5, 2))}};
      const std::string hasta = b.ctx.db->lock()->scalar_text("SELECT date(?1, '+1 month', '-1 day')", desde).value_or(desde);
      const auto [t, bytes] = medir("reporte_iva_mensual", a, "");
      std::printf("%-36s %-10s %8lld %9.1f %9.1f %9.1f %10zu\n", "reporte_iva_mensual",
                  desde == desde_concurrido ? "concurrido" : "mes", static_cast<long long>(ventas_entre(desde, hasta)),
                  t.front(), t[t.size() / 2], t.back(), bytes);
      std::fflush(stdout);
    }
  }
}

// ---------------------------------------------------------------- every period and list command

// One range a command is asked about, on the large shop or the small one.
struct RangoMedido {
  const char* nombre;
  pos::test::PeriodoPedido periodo;
  int64_t ventas = 0;
};

// The ids a command's arguments name that no period gives (a product, a
// bank, a customer, …), read from the shop: the row with the most history.
std::map<std::string, json> ids_de_la_tienda(Banco& b) {
  auto c = b.ctx.db->lock();
  const auto id = [&](const char* sql) { return json(c->scalar_i64(sql).value_or(1)); };
  const json producto = id("SELECT producto_id FROM venta_detalles WHERE venta_id > (SELECT MAX(id) - 5000 FROM ventas) "
                           "GROUP BY producto_id ORDER BY COUNT(*) DESC LIMIT 1");
  const json cliente = id("SELECT cliente_id FROM cuentas_por_cobrar GROUP BY cliente_id ORDER BY COUNT(*) DESC LIMIT 1");
  const json proveedor = id("SELECT COALESCE((SELECT proveedor_id FROM compras GROUP BY proveedor_id ORDER BY COUNT(*) DESC "
                            "LIMIT 1), (SELECT MIN(id) FROM proveedores), 1)");
  const json banco = id("SELECT COALESCE((SELECT banco_id FROM pagos_venta WHERE banco_id IS NOT NULL GROUP BY banco_id "
                        "ORDER BY COUNT(*) DESC LIMIT 1), (SELECT MIN(id) FROM cuentas_banco), 1)");
  const json caja = id("SELECT COALESCE((SELECT MAX(id) FROM caja WHERE estado = 'CERRADA'), 1)");
  const json venta = id("SELECT MAX(id) FROM ventas WHERE anulada = 0");
  return {{"productoId", producto}, {"producto_id", producto}, {"clienteId", cliente}, {"cliente_id", cliente},
          {"proveedorId", proveedor}, {"proveedor_id", proveedor}, {"bancoId", banco}, {"banco_id", banco},
          {"cuentaBancoId", banco}, {"cajaId", caja}, {"caja_id", caja}, {"ventaId", venta}, {"venta_id", venta},
          {"agrupar", "proveedor"}, {"filtros", json::object()},
          // What a person types in a search box, and a bank movement's kind.
          {"termino", "leche"}, {"query", "leche"}, {"serial", "S-1"}, {"chofer", "MARIA"}, {"placa", "PBA"},
          {"tipo", "VENTA"}, {"origenId", venta}};
}

// The calendar month of `b` whose sales are nearest to `cerca_de`, its
// first and last day; the busiest one when `cerca_de` is 0.
RangoMedido mes_de(Banco& b, const char* nombre, int64_t cerca_de) {
  auto c = b.ctx.db->lock();
  auto st = c->prepare("SELECT substr(fecha, 1, 7), COUNT(*) FROM ventas GROUP BY 1 ORDER BY 1");
  std::string mejor;
  int64_t n_mejor = -1;
  while (st.step()) {
    const int64_t n = st.i64(1);
    const bool gana = cerca_de == 0 ? n > n_mejor
                                    : n_mejor < 0 || std::llabs(n - cerca_de) < std::llabs(n_mejor - cerca_de) ||
                                          (std::llabs(n - cerca_de) == std::llabs(n_mejor - cerca_de) && n > n_mejor);
    if (gana) {
      mejor = st.text(0);
      n_mejor = n;
    }
  }
  RangoMedido r{nombre};
  r.periodo.desde = mejor + "-01";
  r.periodo.hasta = c->scalar_text("SELECT date(?1, '+1 month', '-1 day')", r.periodo.desde).value_or(r.periodo.desde);
  r.periodo.anio = std::stoi(mejor.substr(0, 4));
  r.periodo.mes = std::stoi(mejor.substr(5, 2));
  r.ventas = n_mejor;
  return r;
}

int64_t ventas_del_rango(Banco& b, const pos::test::PeriodoPedido& p) {
  auto c = b.ctx.db->lock();
  return c->scalar_i64("SELECT COUNT(*) FROM ventas WHERE fecha >= date(?1) AND fecha < date(?2, '+1 day')", p.desde, p.hasta)
      .value_or(0);
}

pos::test::PeriodoPedido periodo_de(const std::string& desde, const std::string& hasta) {
  return {desde, hasta, std::stoi(desde.substr(0, 4)), std::stoi(desde.substr(5, 2))};
}

// What one command answered over one range: best and median of its calls,
// the reply's (or the file's) size, or why it could not be called.
struct Medida {
  double mejor = -1, mediana = -1;
  size_t bytes = 0;
  std::string error;
  bool hecha() const { return error.empty() && mejor >= 0; }
};

// The goals of a report a person waits for: a month within 100 ms, a year
// within 300 ms, a month of 80,000 sales within 3x one of 800. Under
// kRazonSinPeso ms the ratio is noise, not cost, and is shown but not held.
constexpr double kMetaMes = 100, kMetaAnio = 300, kMetaRazon = 3, kRazonSinPeso = 5;

// Every command of the registry whose arguments name a period, and every
// command whose reply holds a list (both read off the generated client's
// declarations, so a command added later is timed too), each called
// `veces` times through the text reply, as the page's endpoint answers:
// the period ones over a day, nine days (82,000 sales: a month of a shop of
// a million a year), the busiest month and the last twelve months of the
// large shop, and over a month of about 800 sales of the small one; a list
// without a period once on each shop. Prints each figure and the ratio of
// the 80k month to the 800 one, and marks every figure over its goal (a
// list of no period holds no ratio: what it lists is what the shop holds,
// and its page bounds it).
// Exports write every row of the period into their file: they are timed
// (once a range) but hold no goal, as a file costs its rows.
void recorrida_de_periodos(const fs::path& datos, const fs::path& chica_dir, bool sin_pasada, int veces,
                           const std::string& solo, bool perfil) {
  Banco grande(datos, sin_pasada);
  Banco chica(chica_dir);
  const auto dg = leer_datos(grande);
  const auto dc = leer_datos(chica);
  grande.ctx.sesion->set(pos::SesionActiva{dg.usuario_id, dg.usuario, "ADMIN", "{}"});
  chica.ctx.sesion->set(pos::SesionActiva{dc.usuario_id, dc.usuario, "ADMIN", "{}"});
  const std::string ts = grande.reg.typescript();
  const auto periodo = pos::test::comandos_de_periodo(ts);
  const auto campos = pos::test::campos_de_comandos(ts);
  std::set<std::string> comandos;
  for (const auto& [nombre, _] : periodo) comandos.insert(nombre);
  for (const auto& nombre : pos::test::comandos_con_lista(ts))
    if (grande.reg.lista_acotada(nombre).empty()) comandos.insert(nombre);
  // Outside devices and services (the SRI, the printers) and a till's own
  // store: none reads the shop's growing tables.
  const std::set<std::string> fuera = {"emitir_facturas_lote_sri", "refrescar_impresoras", "listar_impresoras",
                                       "listar_impresoras_cached", "buscar_productos_offline", "listar_cola_offline"};

  // The ranges: the first days of the history that hold 82,000 sales, the
  // busiest calendar month, its middle day, and the twelve months up to
  // today; the small shop's month nearest 800 sales.
  RangoMedido concurrido = mes_de(grande, "concurrido", 0);
  RangoMedido nueve{"80k"};
  {
    auto c = grande.ctx.db->lock();
    auto st = c->prepare("SELECT date(fecha), COUNT(*) FROM ventas GROUP BY 1 ORDER BY 1");
    int64_t n = 0;
    std::string desde, hasta;
    while (st.step() && n < 82000) {
      if (desde.empty()) desde = st.text(0);
      hasta = st.text(0);
      n += st.i64(1);
    }
    nueve.periodo = periodo_de(desde, hasta);
  }
  const std::string medio = concurrido.periodo.desde.substr(0, 8) + "15";
  RangoMedido dia{"dia", periodo_de(medio, medio)};
  RangoMedido anio{"anio", periodo_de(fmt::format("{}{}", std::stoi(dg.hoy.substr(0, 4)) - 1, dg.hoy.substr(4)), dg.hoy)};
  RangoMedido mes800 = mes_de(chica, "mes800", 800);
  for (auto* r : {&nueve, &dia, &anio}) r->ventas = ventas_del_rango(grande, r->periodo);
  std::printf("rangos: dia %s..%s (%lld ventas), 80k %s..%s (%lld), concurrido %s..%s (%lld), anio %s..%s (%lld); "
              "tienda chica mes800 %s..%s (%lld)\n",
              dia.periodo.desde.c_str(), dia.periodo.hasta.c_str(), static_cast<long long>(dia.ventas),
              nueve.periodo.desde.c_str(), nueve.periodo.hasta.c_str(), static_cast<long long>(nueve.ventas),
              concurrido.periodo.desde.c_str(), concurrido.periodo.hasta.c_str(), static_cast<long long>(concurrido.ventas),
              anio.periodo.desde.c_str(), anio.periodo.hasta.c_str(), static_cast<long long>(anio.ventas),
              mes800.periodo.desde.c_str(), mes800.periodo.hasta.c_str(), static_cast<long long>(mes800.ventas));
  const auto propios_g = ids_de_la_tienda(grande), propios_c = ids_de_la_tienda(chica);

  const auto medir = [&](Banco& b, const std::string& comando, const json& a, int n) {
    Medida m;
    std::vector<double> t;
    const std::string texto = a.dump();
    for (int i = 0; i < n; ++i) {
      auto t0 = Reloj::now();
      auto x = pos::llamar_comando(b.reg, b.ctx, comando, texto, pos::EstadosHttp::PorTipo);
      t.push_back(ms_desde(t0));
      if (x.estado != 200) {
        m.error = x.cuerpo.substr(0, 160);
        return m;
      }
      m.bytes = x.cuerpo.size();
    }
    if (a.contains("ruta") && a["ruta"].is_string()) {
      std::error_code ec;
      const auto tam = fs::file_size(pos::carpeta_generados(b.ctx.data_dir) / a["ruta"].get<std::string>(), ec);
      if (!ec) m.bytes = static_cast<size_t>(tam);
    }
    std::sort(t.begin(), t.end());
    m.mejor = t.front();
    m.mediana = t[t.size() / 2];
    return m;
  };
  const auto argumentos = [&](const std::string& comando, const pos::test::PeriodoPedido& p,
                              const std::map<std::string, json>& propios, std::string* falta) {
    const auto it = campos.find(comando);
    const auto suyos = it == campos.end() ? std::vector<pos::test::CampoDeclarado>{} : it->second;
    // A row any other id names: the first of its table.
    auto con_ids = propios;
    for (const auto& c : suyos)
      if (c.tipo.starts_with("number") && (c.clave == "id" || c.clave.ends_with("Id") || c.clave.ends_with("_id")))
        con_ids.emplace(c.clave, 1);
    return pos::test::argumentos_del_periodo(comando, suyos, p, con_ids, falta);
  };
  const auto celda = [](const Medida& m) {
    if (!m.error.empty()) return fmt::format("{:>9}", "error");
    if (m.mejor < 0) return fmt::format("{:>9}", "-");
    return fmt::format("{:9.1f}", m.mejor);
  };

  std::printf("\n%-44s %9s %9s %9s %9s | %9s %8s  %s\n", "comando (mejor de las llamadas, ms)", "dia", "80k",
              "concurr.", "anio", "mes800", "80k/800", "fuera de meta");
  int sobre_meta = 0, con_error = 0, medidos = 0;
  std::set<std::string> errores;
  for (const auto& comando : comandos) {
    if (!solo.empty() && comando != solo) continue;
    if (fuera.contains(comando)) continue;
    const auto pc = periodo.find(comando);
    std::set<std::string> claves;
    if (pc != periodo.end())
      for (const auto& c : pc->second) claves.insert(c.clave);
    const bool rango = (claves.contains("fechaInicio") || claves.contains("fechaDesde")) &&
                       (claves.contains("fechaFin") || claves.contains("fechaHasta"));
    const bool de_mes = !rango && claves.contains("anio") && claves.contains("mes");
    const bool de_dia = !rango && !de_mes && claves.contains("fecha");
    const bool exporta = grande.reg.rasgos(comando).genera_archivo;
    const int n = exporta ? 1 : veces;
    Medida m_dia, m_80k, m_conc, m_anio, m_800;
    std::string falta;
    const auto una = [&](Banco& b, const RangoMedido& r, const std::map<std::string, json>& propios) {
      Medida m;
      std::string f;
      const auto a = argumentos(comando, r.periodo, propios, &f);
      if (!a) {
        m.error = "sin valor para " + f;
        falta = f;
        return m;
      }
      return medir(b, comando, *a, n);
    };
    if (rango) {
      m_dia = una(grande, dia, propios_g);
      m_80k = una(grande, nueve, propios_g);
      m_conc = una(grande, concurrido, propios_g);
      m_anio = una(grande, anio, propios_g);
      m_800 = una(chica, mes800, propios_c);
    } else if (de_mes) {
      m_conc = una(grande, concurrido, propios_g);
      m_800 = una(chica, mes800, propios_c);
    } else if (de_dia) {
      m_dia = una(grande, dia, propios_g);
    } else {
      // A list of no period: its first page on each shop (columns 80k and mes800).
      m_80k = una(grande, anio, propios_g);
      m_800 = una(chica, mes800, propios_c);
    }
    ++medidos;
    std::vector<std::string> fuera_de_meta;
    std::string razon = "-";
    for (const auto* m : {&m_dia, &m_80k, &m_conc, &m_anio, &m_800})
      if (!m->error.empty()) errores.insert(comando + ": " + m->error);
    // Where the time of its busiest range goes, statement by statement.
    for (int tienda = 0; perfil && !solo.empty() && tienda < 2; ++tienda) {
      Banco& b = tienda == 0 ? grande : chica;
      Perfil pf;
      std::vector<sqlite3*> conexiones = {b.ctx.db->lock()->raw()};
      for (size_t i = 0; i < 2 * pos::Database::kLecturas; ++i) conexiones.push_back(b.ctx.db->lectura()->raw());
      for (auto* c : conexiones) sqlite3_trace_v2(c, SQLITE_TRACE_PROFILE, al_perfilar, &pf);
      const RangoMedido& r = tienda == 1 ? mes800 : rango ? nueve : concurrido;
      if (const auto a = argumentos(comando, r.periodo, tienda == 0 ? propios_g : propios_c, nullptr))
        pos::llamar_comando(b.reg, b.ctx, comando, a->dump(), pos::EstadosHttp::PorTipo);
      for (auto* c : conexiones) sqlite3_trace_v2(c, 0, nullptr, nullptr);
      std::vector<std::pair<double, std::string>> orden;
      for (const auto& [sql, e] : pf.por_sql) orden.emplace_back(e.first, fmt::format("x{} {}", e.second, sql));
      std::sort(orden.rbegin(), orden.rend());
      std::printf("sentencias de %s sobre %s:\n", comando.c_str(), r.nombre);
      for (size_t i = 0; i < std::min<size_t>(10, orden.size()); ++i) {
        std::string sql = orden[i].second;
        for (auto& ch : sql)
          if (ch == '\n') ch = ' ';
        std::printf("  %8.2f ms  %.400s\n", orden[i].first, sql.c_str());
      }
    }
    if (m_80k.hecha() && m_800.hecha() && m_800.mejor > 0) {
      const double k = m_80k.mejor / m_800.mejor;
      razon = fmt::format("{:.1f}x", k);
      // A list of no period holds what the shop holds (its page is its bound): only its time has a goal.
      const bool lista = !rango && !de_mes && !de_dia;
      if (!exporta && !lista && k > kMetaRazon) {
        if (m_80k.mejor > kRazonSinPeso) fuera_de_meta.push_back(fmt::format("razon {:.1f}x", k));
        else razon += "*";
      }
    }
    if (!exporta) {
      for (const auto* m : {&m_80k, &m_conc})
        if (m->hecha() && m->mejor > kMetaMes) fuera_de_meta.push_back(fmt::format("{} {:.0f} ms", m == &m_80k ? "80k" : "concurrido", m->mejor));
      if (m_dia.hecha() && m_dia.mejor > kMetaMes) fuera_de_meta.push_back(fmt::format("dia {:.0f} ms", m_dia.mejor));
      if (m_anio.hecha() && m_anio.mejor > kMetaAnio) fuera_de_meta.push_back(fmt::format("anio {:.0f} ms", m_anio.mejor));
    }
    std::string marca;
    for (const auto& s : fuera_de_meta) marca += (marca.empty() ? "" : ", ") + s;
    if (exporta) marca = "(exporta: sin meta)";
    if (!fuera_de_meta.empty()) ++sobre_meta;
    bool error = false;
    for (const auto* m : {&m_dia, &m_80k, &m_conc, &m_anio, &m_800}) error = error || !m->error.empty();
    if (error) ++con_error;
    const std::string nombre = comando + (rango ? "" : de_mes ? " [mes]" : de_dia ? " [dia]" : " [lista]");
    std::printf("%-44s %s %s %s %s | %s %8s  %s\n", nombre.c_str(), celda(m_dia).c_str(), celda(m_80k).c_str(),
                celda(m_conc).c_str(), celda(m_anio).c_str(), celda(m_800).c_str(), razon.c_str(), marca.c_str());
    std::fflush(stdout);
  }
  std::printf("\n%d comandos medidos, %d fuera de meta (mes <= %.0f ms, anio <= %.0f ms, 80k/800 <= %.0fx; la razon "
              "no cuenta con el mes de 80k bajo %.0f ms, marcada *), %d con error:\n",
              medidos, sobre_meta, kMetaMes, kMetaAnio, kMetaRazon, kRazonSinPeso, con_error);
  for (const auto& e : errores) std::printf("  %s\n", e.c_str());
}

// Another caller of the same registry and database, signed in as the shop's user.
pos::Context otro_llamante(const Banco& b, const Datos& d) {
  pos::Context ctx;
  ctx.data_dir = b.ctx.data_dir;
  ctx.db = b.ctx.db;
  ctx.sesion = std::make_shared<pos::SesionState>();
  ctx.sesion->set(pos::SesionActiva{d.usuario_id, d.usuario, "ADMIN", "{}"});
  return ctx;
}

void caja_durante_reporte(const fs::path& datos, bool sin_pasada, double segundos) {
  Banco b(datos, sin_pasada);
  auto d = leer_datos(b);
  b.ctx.sesion->set(pos::SesionActiva{d.usuario_id, d.usuario, "ADMIN", "{}"});
  const json venta = pedido(d);
  auto vender = [&](double s) {
    std::vector<double> t;
    auto inicio = Reloj::now();
    while (ms_desde(inicio) < s * 1000) {
      auto t0 = Reloj::now();
      b.ok("registrar_venta", venta);
      t.push_back(ms_desde(t0));
    }
    return resumir(t);
  };
  auto sola = vender(segundos);

  // The reports run as another caller of the same registry and database.
  std::atomic<bool> parar{false};
  std::atomic<int> corridas{0};
  std::vector<double> t_reportes;
  std::thread otro([&] {
    pos::Context ctx = otro_llamante(b, d);
    const auto reportes = reportes_del_anio(d.hoy);
    for (size_t i = 0; !parar; ++i) {
      const auto& [comando, args] = reportes[i % reportes.size()];
      auto t0 = Reloj::now();
      auto r = b.reg.invoke(ctx, comando, args);
      t_reportes.push_back(ms_desde(t0));
      if (!r) std::fprintf(stderr, "%s: %s\n", comando.c_str(), r.error().c_str());
      ++corridas;
    }
  });
  auto con_reporte = vender(segundos);
  parar = true;
  otro.join();
  auto rep = resumir(t_reportes);
  std::printf("registrar_venta sola:            p50 %.2f ms  p99 %.2f ms  (n=%zu)\n", sola.p50, sola.p99, sola.n);
  std::printf("registrar_venta con reportes:    p50 %.2f ms  p99 %.2f ms  (n=%zu)\n", con_reporte.p50, con_reporte.p99,
              con_reporte.n);
  std::printf("reportes del año a la vez:       %d corridas, p50 %.0f ms, max %.0f ms\n", corridas.load(), rep.p50,
              rep.max);
}

// Sales on the large shop alone, then while the backup command copies it
// (as the window asks for one): the p99 of each and their ratio.
void caja_durante_respaldo(const fs::path& datos, bool sin_pasada, double segundos) {
  Banco b(datos, sin_pasada);
  auto d = leer_datos(b);
  b.ctx.sesion->set(pos::SesionActiva{d.usuario_id, d.usuario, "ADMIN", "{}"});
  const json venta = pedido(d);
  std::atomic<bool> en_respaldo{false};
  auto vender = [&](double s, bool hasta_fin_del_respaldo) {
    std::vector<double> t;
    auto inicio = Reloj::now();
    while (hasta_fin_del_respaldo ? en_respaldo.load() : ms_desde(inicio) < s * 1000) {
      auto t0 = Reloj::now();
      b.ok("registrar_venta", venta);
      t.push_back(ms_desde(t0));
    }
    return resumir(t);
  };
  auto sola = vender(segundos, false);
  en_respaldo = true;
  double ms_respaldo = 0;
  std::thread otro([&] {
    pos::Context ctx = otro_llamante(b, d);
    auto t0 = Reloj::now();
    auto r = b.reg.invoke(ctx, "crear_respaldo", json{{"nombre", "respaldo-escala.db"}});
    ms_respaldo = ms_desde(t0);
    if (!r) std::fprintf(stderr, "crear_respaldo: %s\n", r.error().c_str());
    en_respaldo = false;
  });
  auto con_respaldo = vender(0, true);
  otro.join();
  std::printf("registrar_venta sola:            p50 %.2f ms  p99 %.2f ms  (n=%zu)\n", sola.p50, sola.p99, sola.n);
  std::printf("registrar_venta con respaldo:    p50 %.2f ms  p99 %.2f ms  max %.2f ms  (n=%zu)\n", con_respaldo.p50,
              con_respaldo.p99, con_respaldo.max, con_respaldo.n);
  std::printf("crear_respaldo:                  %.0f ms; p99 con respaldo / p99 sola = %.2fx\n", ms_respaldo,
              sola.p99 > 0 ? con_respaldo.p99 / sola.p99 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Escala: arranque y comandos en una tienda grande y en una base nueva"};
  std::string datos, bin = "build/zarquentovila-pos";
  int n_arranques = 5;
  double segundos = 3;
  bool pasada = false;
  app.add_option("--datos", datos, "Carpeta que contiene zarquentovila-pos.db de la tienda grande");
  app.add_option("--bin", bin, "Ejecutable de la aplicación");
  app.add_option("--arranques", n_arranques, "Arranques medidos (tras uno que se informa aparte)");
  app.add_option("--segundos", segundos, "Tiempo máximo por comando");
  app.add_flag("--pasada", pasada, "Solo la pasada de arranque con 1.000 y 10.000 ventas anuladas");
  bool sin_pasada = false, sin_arranques = false;
  int intercaladas = 0;
  app.add_option("--ventas-intercaladas", intercaladas,
                 "Solo registrar_venta, N veces en cada base, alternando entre ambas");
  app.add_flag("--sin-pasada", sin_pasada, "Abrir la tienda grande sin la pasada de arranque");
  app.add_flag("--sin-arranques", sin_arranques, "No medir el arranque del ejecutable");
  double caja_con_reporte = 0;
  app.add_option("--caja-durante-reporte", caja_con_reporte,
                 "Solo registrar_venta, S segundos sola y S segundos mientras corren reportes del año");
  double caja_con_respaldo = 0;
  app.add_option("--caja-durante-respaldo", caja_con_respaldo,
                 "Solo registrar_venta, S segundos sola y mientras crear_respaldo copia la tienda grande");
  int veces_reportes = 0;
  std::string solo_reporte, volcar;
  app.add_option("--reportes", veces_reportes,
                 "Solo los reportes de un mes y del año, N veces cada uno, con la respuesta escrita como texto");
  app.add_option("--solo", solo_reporte, "Con --reportes: solo el reporte de este comando");
  app.add_option("--volcar", volcar, "Con --reportes: la carpeta donde dejar la primera respuesta de cada uno");
  int veces_periodos = 0;
  std::string chica;
  app.add_option("--periodos", veces_periodos,
                 "Solo cada comando de periodo y de lista del registro: un dia, 80.000 ventas, el mes concurrido y el "
                 "anio, y un mes de unas 800 ventas de --chica, N veces cada uno (con --solo: solo ese comando)");
  app.add_option("--chica", chica, "Con --periodos: carpeta con zarquentovila-pos.db de una tienda chica (800 ventas al mes)");
  bool perfil = false;
  app.add_flag("--perfil", perfil, "Las sentencias mas lentas de la pasada de arranque sobre --datos");
  int aperturas = 0;
  bool rehacer = false;
  int64_t filas_por_tramo = 0;
  app.add_flag("--reconstrucciones", rehacer,
               "Solo el primer arranque de la tienda de --datos puesta al día: cada total guardado rehecho");
  app.add_option("--filas-por-tramo", filas_por_tramo,
                 "Con --reconstrucciones: filas de cada tramo (por omisión las de la aplicación)");
  app.add_option("--primeras-aperturas", aperturas, "Solo la primera apertura de N bases nuevas");
  CLI11_PARSE(app, argc, argv);

  if (aperturas > 0) {
    primeras_aperturas(aperturas);
    return 0;
  }

  if (pasada) {
    double a = pasada_con_anuladas(1000), b = pasada_con_anuladas(10000);
    std::printf("pasada de arranque: 1.000 ventas anuladas %.1f ms, 10.000 ventas anuladas %.1f ms, razon %.1fx\n", a,
                b, b / a);
    return 0;
  }
  if (rehacer && !datos.empty()) {
    reconstrucciones(datos, filas_por_tramo);
    return 0;
  }
  if (perfil && !datos.empty() && veces_periodos == 0) {
    perfilar_pasada(datos);
    return 0;
  }
  if (datos.empty()) {
    std::fprintf(stderr, "falta --datos (o --pasada)\n");
    return 2;
  }
  if (veces_periodos > 0) {
    if (chica.empty()) {
      std::fprintf(stderr, "--periodos necesita --chica\n");
      return 2;
    }
    recorrida_de_periodos(datos, chica, sin_pasada, veces_periodos, solo_reporte, perfil);
    return 0;
  }
  if (veces_reportes > 0) {
    solo_reportes(datos, sin_pasada, veces_reportes, solo_reporte, volcar);
    return 0;
  }
  if (caja_con_respaldo > 0) {
    caja_durante_respaldo(datos, sin_pasada, caja_con_respaldo);
    return 0;
  }
  if (caja_con_reporte > 0) {
    caja_durante_reporte(datos, sin_pasada, caja_con_reporte);
    return 0;
  }
  if (intercaladas > 0) {
    // The same sale on both databases in turns, so that a busy machine weighs
    // on both alike; the medians and their ratio.
    pos::test::TempDir d0;
    Banco nueva(d0.path());
    sembrar_tienda_nueva(nueva);
    Banco grande(datos, sin_pasada);
    auto dn = leer_datos(nueva), dg = leer_datos(grande);
    grande.ctx.sesion->set(pos::SesionActiva{dg.usuario_id, dg.usuario, "ADMIN", "{}"});
    json pn = pedido(dn), pg = pedido(dg);
    std::vector<double> tn, tg;
    for (int i = 0; i < intercaladas; ++i) {
      for (int k = 0; k < 2; ++k) {
        Banco& b = (i + k) % 2 ? grande : nueva;
        auto t = Reloj::now();
        b.ok("registrar_venta", &b == &grande ? pg : pn);
        ((&b == &grande) ? tg : tn).push_back(ms_desde(t));
      }
    }
    auto cn = resumir(tn), cg = resumir(tg);
    std::printf("registrar_venta intercalada (%d cada una): base nueva p50 %.3f ms p99 %.2f ms; tienda grande p50 %.3f ms "
                "p99 %.2f ms; razon de medianas %.2fx\n",
                intercaladas, cn.p50, cn.p99, cg.p50, cg.p99, cg.p50 / cn.p50);
    return 0;
  }

  pos::test::TempDir nueva_dir;
  {
    Banco b(nueva_dir.path());
    sembrar_tienda_nueva(b);
    auto d = leer_datos(b);
    for (int i = 0; i < 20; ++i) b.ok("registrar_venta", pedido(d));
  }

  double primero_nueva = 0, primero_grande = 0;
  std::fprintf(stderr, "arranques...\n");
  Cifras arr_nueva, arr_grande;
  if (!sin_arranques) {
    arr_nueva = arranques(bin, nueva_dir.path(), n_arranques, &primero_nueva);
    arr_grande = arranques(bin, datos, n_arranques, &primero_grande);
  }

  std::vector<Cifras> r_nueva, r_grande;
  std::vector<Caso> lista;
  {
    std::fprintf(stderr, "base nueva:\n");
    Banco b(nueva_dir.path());
    auto d = leer_datos(b);
    b.ctx.sesion->set(pos::SesionActiva{d.usuario_id, d.usuario, "ADMIN", "{}"});
    std::vector<int64_t> anulables;
    // Sales to void: made now (each voided once).
    for (int i = 0; i < 40; ++i) anulables.push_back(b.ok("registrar_venta", pedido(d))["venta"]["id"].get<int64_t>());
    lista = casos(d, &anulables);
    r_nueva = medir_todo(b, d, &anulables, segundos);
  }
  {
    std::fprintf(stderr, "tienda grande:\n");
    auto t = Reloj::now();
    Banco b(datos, sin_pasada);
    std::fprintf(stderr, "  apertura en proceso: %.1f ms\n", ms_desde(t));
    auto d = leer_datos(b);
    std::vector<int64_t> anulables = d.ventas_anulables;
    r_grande = medir_todo(b, d, &anulables, segundos);
  }

  std::printf("arranque hasta la linea UI: (ms)  base nueva: primero %.0f, p50 %.0f, p99 %.0f (n=%zu)\n", primero_nueva,
              arr_nueva.p50, arr_nueva.p99, arr_nueva.n);
  std::printf("                                  tienda grande: primero %.0f, p50 %.0f, p99 %.0f (n=%zu)\n",
              primero_grande, arr_grande.p50, arr_grande.p99, arr_grande.n);
  imprimir(lista, r_nueva, r_grande);
  return 0;
}

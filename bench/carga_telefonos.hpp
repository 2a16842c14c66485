#pragma once
// The phones beside the tills in bench_lan: N phones signed in to the
// phones' API of the LAN server, each one a user of its own with a table of
// its own. Four calls in five read (the day's dashboard and sales, tables,
// the kitchen queue, customers, suppliers, purchases, products, the cash
// register, the SRI state, the phone's open order); one in five writes
// (an order opened, lines added, sent to the kitchen and charged with an
// idempotency key, some charges sent twice with the same key; a kitchen line
// marked; a floor sale, some of them sent twice too; a repair order received
// and moved through its states, when the server has those routes).
//
// Between two calls a phone pauses as a person does (ConfigTelefonos::
// pausa_ms); with no pause every phone calls flat out and the run measures
// the server saturated. Every call is timed per route pattern; the table and
// the checks are printed by bench_lan.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/json.hpp"
#include "util/http_client.hpp"

namespace banco {

using pos::json;
using Reloj = std::chrono::steady_clock;

inline double ms_desde(Reloj::time_point t) {
  return std::chrono::duration<double, std::milli>(Reloj::now() - t).count();
}

inline double cuantil(std::vector<double> t, double p) {
  if (t.empty()) return 0;
  std::sort(t.begin(), t.end());
  return t[std::min(t.size() - 1, static_cast<size_t>(p * static_cast<double>(t.size())))];
}

// Times and failures per route ("GET /api/v1/app/mesas", "invoke registrar_venta").
class TablaRutas {
 public:
  struct Fila {
    std::vector<double> ms;
    size_t errores = 0;  // no reply or a status that is not 2xx
    size_t cinco = 0;    // 5xx
  };
  void anotar(const std::string& ruta, double ms, long estado) {
    std::lock_guard l(mu_);
    auto& f = filas_[ruta];
    f.ms.push_back(ms);
    if (estado < 200 || estado > 299) ++f.errores;
    if (estado >= 500) ++f.cinco;
  }
  std::map<std::string, Fila> filas() const {
    std::lock_guard l(mu_);
    return filas_;
  }

 private:
  mutable std::mutex mu_;
  std::map<std::string, Fila> filas_;
};

// What the phones did that the checks look at afterwards.
struct CuentasTelefonos {
  std::mutex mu;
  std::map<int64_t, std::set<int64_t>> ventas_de_pedido;  // order -> sale ids its charges answered
  std::set<int64_t> ventas;                               // every sale a phone was answered with
  size_t reintentos = 0;                                  // charges and sales sent again with their key
  size_t reintentos_distintos = 0;                        // ... answered with another sale
  size_t errores_ejemplo = 0;
};

struct Telefono {
  int n = 0;
  std::string token;
  int64_t mesa_id = 0;
};

struct ConfigTelefonos {
  int puerto = 0;
  // A person's pause between two calls of a phone, on average (uniform from
  // half to one and a half of it); 0: the phone calls again at once.
  int pausa_ms = 0;
  std::vector<int64_t> productos;
  std::vector<std::pair<double, double>> precios;  // list price and VAT rate of each product
  std::string hoy;                                 // YYYY-MM-DD
  // The server has the repair orders' routes: orders are received and moved
  // through their states, and the phone's list and an order are read.
  bool servicio = false;
};

struct RespuestaApp {
  long estado = 0;
  json cuerpo;
};

inline RespuestaApp llamar_app(const ConfigTelefonos& cfg, TablaRutas* tabla, const std::string& metodo,
                               const std::string& ruta, const std::string& patron, const std::string& token,
                               const json& cuerpo = nullptr, const std::string& clave = "") {
  pos::HttpPeticion p;
  p.metodo = metodo;
  p.url = "http://127.0.0.1:" + std::to_string(cfg.puerto) + ruta;
  if (!token.empty()) p.cabeceras.emplace_back("Authorization", "Bearer " + token);
  if (!cuerpo.is_null()) {
    p.cuerpo = cuerpo.dump();
    p.cabeceras.emplace_back("Content-Type", "application/json");
  }
  if (!clave.empty()) p.cabeceras.emplace_back("Idempotency-Key", clave);
  p.timeout_ms = 20000;
  p.timeout_conexion_ms = 2000;
  auto t = Reloj::now();
  auto r = pos::http_request(p);
  double ms = ms_desde(t);
  RespuestaApp out;
  out.estado = r.ok ? r.estado : 0;
  if (r.ok) out.cuerpo = json::parse(r.cuerpo, nullptr, false);
  if (tabla) tabla->anotar(metodo + " " + patron, ms, out.estado);
  return out;
}

inline std::string clave_azar(std::mt19937_64& rng) {
  char b[33];
  std::snprintf(b, sizeof b, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                static_cast<unsigned long long>(rng()));
  return b;
}

// One phone until `fin`.
inline void telefono(const ConfigTelefonos& cfg, const Telefono& tel, Reloj::time_point fin, TablaRutas& tabla,
                     CuentasTelefonos& cuentas) {
  std::mt19937_64 rng(std::random_device{}() ^ (static_cast<uint64_t>(tel.n) << 40));
  auto azar = [&](uint64_t n) { return static_cast<int>(rng() % n); };
  auto P = [&](const std::string& m, const std::string& ruta, const std::string& patron, const json& cuerpo = nullptr,
               const std::string& clave = "") {
    auto r = llamar_app(cfg, &tabla, m, ruta, patron, tel.token, cuerpo, clave);
    if ((r.estado < 200 || r.estado > 299)) {
      std::lock_guard l(cuentas.mu);
      if (cuentas.errores_ejemplo++ < 8)
        std::fprintf(stderr, "teléfono %d: %s %s -> %ld %s\n", tel.n, m.c_str(), ruta.c_str(), r.estado,
                     r.cuerpo.is_discarded() ? "" : r.cuerpo.dump().substr(0, 200).c_str());
    }
    return r;
  };
  auto ok = [](const RespuestaApp& r) { return r.estado == 200 && r.cuerpo.is_object(); };
  static const char* kLetras[] = {"an", "ma", "lo", "ro", "es", "ca", "pe", "su"};

  int64_t pedido = 0;  // the phone's open order (0: none)
  int lineas = 0;
  bool enviado = false;
  int64_t item_cocina = 0;  // a kitchen line seen pending
  int64_t orden = 0;        // the phone's repair order at work (0: none)
  int pasos_orden = 0;

  auto cobrar = [&] {
    const std::string ruta = "/api/v1/app/pedidos/" + std::to_string(pedido) + "/cobrar";
    const std::string patron = "/api/v1/app/pedidos/:id/cobrar";
    const std::string clave = clave_azar(rng);
    const json cuerpo = {{"forma_pago", "EFECTIVO"}, {"tipo_documento", "NOTA_VENTA"}};
    auto r = P("POST", ruta, patron, cuerpo, clave);
    if (!ok(r)) return;
    const int64_t venta = r.cuerpo.value("venta_id", int64_t{0});
    std::set<int64_t> vistas{venta};
    // One charge in three is sent again with its key, as a phone does when
    // the reply was lost: the same sale must come back, and no second one.
    if (azar(3) == 0) {
      auto otra = P("POST", ruta, patron, cuerpo, clave);
      std::lock_guard l(cuentas.mu);
      ++cuentas.reintentos;
      if (ok(otra)) {
        vistas.insert(otra.cuerpo.value("venta_id", int64_t{0}));
        if (otra.cuerpo.value("venta_id", int64_t{0}) != venta) ++cuentas.reintentos_distintos;
      }
    }
    {
      std::lock_guard l(cuentas.mu);
      cuentas.ventas_de_pedido[pedido].insert(vistas.begin(), vistas.end());
      cuentas.ventas.insert(vistas.begin(), vistas.end());
    }
    pedido = 0;
    lineas = 0;
    enviado = false;
  };

  // The next step of the phone's order.
  auto paso_pedido = [&] {
    if (!pedido) {
      auto r = P("POST", "/api/v1/app/pedidos/abrir", "/api/v1/app/pedidos/abrir",
                 json{{"mesa_id", tel.mesa_id}, {"comensales", 1 + azar(4)}});
      if (ok(r)) {
        pedido = r.cuerpo.value("pedido_id", int64_t{0});
      } else {
        // The table may still hold an order of this phone: take it up again.
        auto m = P("GET", "/api/v1/app/pedidos/mesa/" + std::to_string(tel.mesa_id), "/api/v1/app/pedidos/mesa/:mesa_id");
        if (ok(m) && m.cuerpo["detalle"].is_object() && m.cuerpo["detalle"].contains("pedido")) {
          pedido = m.cuerpo["detalle"]["pedido"].value("id", int64_t{0});
          lineas = 1;
          enviado = false;
        }
      }
      return;
    }
    const std::string base = "/api/v1/app/pedidos/" + std::to_string(pedido);
    if (lineas < 2 || (!enviado && lineas < 4 && azar(2) == 0)) {
      auto r = P("POST", base + "/items", "/api/v1/app/pedidos/:id/items",
                 json{{"producto_id", cfg.productos[static_cast<size_t>(azar(cfg.productos.size()))]},
                      {"cantidad", 1 + azar(3)}});
      if (ok(r)) {
        ++lineas;
        enviado = false;
      }
      return;
    }
    if (!enviado) {
      auto r = P("POST", base + "/enviar-cocina", "/api/v1/app/pedidos/:id/enviar-cocina");
      if (ok(r)) enviado = true;
      return;
    }
    cobrar();
  };

  auto venta_de_piso = [&] {
    json items = json::array();
    for (size_t k = 0; k < cfg.productos.size() && k < 2; ++k)
      items.push_back(json{{"producto_id", cfg.productos[k]},
                           {"cantidad", 1 + azar(2)},
                           {"precio_unitario", cfg.precios[k].first},
                           {"descuento", 0},
                           {"iva_porcentaje", cfg.precios[k].second}});
    const json cuerpo = {{"items", items},         {"forma_pago", "EFECTIVO"}, {"monto_recibido", 0},
                         {"descuento", 0},          {"tipo_documento", "NOTA_VENTA"}, {"es_fiado", false}};
    const std::string clave = clave_azar(rng);
    auto r = P("POST", "/api/v1/app/ventas", "/api/v1/app/ventas", cuerpo, clave);
    if (!ok(r)) return;
    auto id_de = [](const RespuestaApp& x) { return x.cuerpo["resultado"]["venta"].value("id", int64_t{0}); };
    std::set<int64_t> vistas{id_de(r)};
    bool otra_vez = azar(4) == 0;
    bool distinta = false;
    if (otra_vez) {
      auto otra = P("POST", "/api/v1/app/ventas", "/api/v1/app/ventas", cuerpo, clave);
      if (ok(otra)) {
        vistas.insert(id_de(otra));
        distinta = id_de(otra) != id_de(r);
      }
    }
    std::lock_guard l(cuentas.mu);
    cuentas.ventas.insert(vistas.begin(), vistas.end());
    if (otra_vez) ++cuentas.reintentos;
    if (distinta) ++cuentas.reintentos_distintos;
  };

  // A repair order received at the counter, then moved through the workshop.
  auto paso_servicio = [&] {
    static const char* kEstados[] = {"DIAGNOSTICANDO", "EN_REPARACION", "ESPERANDO_REPUESTOS", "EN_REPARACION"};
    if (!orden || pasos_orden >= 4) {
      auto r = P("POST", "/api/v1/app/st/ordenes", "/api/v1/app/st/ordenes",
                 json{{"cliente_nombre", "Cliente de banco " + std::to_string(tel.n)},
                      {"cliente_telefono", "0990000000"},
                      {"tipo_equipo", "CELULAR"},
                      {"equipo_descripcion", "Teléfono de prueba"},
                      {"equipo_marca", "Marca"},
                      {"problema_reportado", "No enciende"}});
      orden = ok(r) ? r.cuerpo.value("id", int64_t{0}) : 0;
      pasos_orden = 0;
      return;
    }
    P("POST", "/api/v1/app/st/ordenes/" + std::to_string(orden) + "/estado", "/api/v1/app/st/ordenes/:id/estado",
      json{{"nuevo_estado", kEstados[pasos_orden]}, {"observacion", "banco de pruebas"}});
    ++pasos_orden;
  };

  auto pausa = [&] {
    if (cfg.pausa_ms > 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(cfg.pausa_ms / 2 + azar(static_cast<uint64_t>(cfg.pausa_ms) + 1)));
  };
  while (Reloj::now() < fin) {
    pausa();
    if (azar(5) == 0) {
      const int w = azar(20);
      if (w < 3) {
        venta_de_piso();
      } else if (w >= 17 && cfg.servicio) {
        paso_servicio();
      } else if (w < 6 && item_cocina) {
        P("POST", "/api/v1/app/cocina/items/" + std::to_string(item_cocina) + "/estado",
          "/api/v1/app/cocina/items/:id/estado", json{{"estado", azar(2) ? "LISTO" : "EN_PREPARACION"}});
        item_cocina = 0;
      } else {
        paso_pedido();
      }
      continue;
    }
    const std::string q = kLetras[azar(std::size(kLetras))];
    if (cfg.servicio && azar(13) == 0) {
      if (orden && azar(2))
        P("GET", "/api/v1/app/st/ordenes/" + std::to_string(orden), "/api/v1/app/st/ordenes/:id");
      else
        P("GET", "/api/v1/app/st/mis-ordenes", "/api/v1/app/st/mis-ordenes");
      continue;
    }
    switch (azar(12)) {
      case 0: P("GET", "/api/v1/app/dashboard/hoy", "/api/v1/app/dashboard/hoy"); break;
      case 1: P("GET", "/api/v1/app/ventas?fecha=" + cfg.hoy, "/api/v1/app/ventas"); break;
      case 2: P("GET", "/api/v1/app/mesas", "/api/v1/app/mesas"); break;
      case 3: {
        auto r = P("GET", "/api/v1/app/cocina/items", "/api/v1/app/cocina/items");
        if (ok(r) && r.cuerpo["items"].is_array() && !r.cuerpo["items"].empty()) {
          const auto& it = r.cuerpo["items"][static_cast<size_t>(azar(r.cuerpo["items"].size()))];
          item_cocina = it.value("id", int64_t{0});
        }
        break;
      }
      case 4: P("GET", "/api/v1/app/clientes?q=" + q + "&limite=20", "/api/v1/app/clientes"); break;
      case 5: P("GET", "/api/v1/app/proveedores?q=" + q + "&limite=20", "/api/v1/app/proveedores"); break;
      case 6:
        P("GET", "/api/v1/app/compras?desde=" + cfg.hoy.substr(0, 8) + "01&hasta=" + cfg.hoy + "&limite=50",
          "/api/v1/app/compras");
        break;
      case 7: P("GET", "/api/v1/app/caja/estado", "/api/v1/app/caja/estado"); break;
      case 8: P("GET", "/api/v1/app/sri/estado", "/api/v1/app/sri/estado"); break;
      case 9: P("GET", "/api/v1/app/productos?q=" + q + "&limite=30", "/api/v1/app/productos"); break;
      case 10:
        P("GET", "/api/v1/app/consultar-identificacion?id=17" + std::to_string(10000000 + azar(80000000)),
          "/api/v1/app/consultar-identificacion");
        break;
      default:
        if (pedido)
          P("GET", "/api/v1/app/pedidos/" + std::to_string(pedido), "/api/v1/app/pedidos/:id");
        else
          P("GET", "/api/v1/app/pedidos/mesa/" + std::to_string(tel.mesa_id), "/api/v1/app/pedidos/mesa/:mesa_id");
        break;
    }
  }
  // An order left open at the end is charged, so every order the run opened
  // is counted by the checks.
  if (pedido && lineas > 0) {
    if (!enviado) P("POST", "/api/v1/app/pedidos/" + std::to_string(pedido) + "/enviar-cocina",
                    "/api/v1/app/pedidos/:id/enviar-cocina");
    cobrar();
  }
}

}  // namespace banco

// Sales while a backup runs. A till thread registers sales one after the
// other through the command boundary while the database (about 200 MB) is
// copied: by the backup command itself, as a backup copies (from a reading connection of its own, its
// writes synced in small steps) and, for comparison, under the database lock
// one step at a time (as a restore's safety copy does). Prints, for each, the
// time of the copy, the sales made during it, the slowest and
// 99th-percentile sale and that p99 against the sales alone with no copy.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/config_store.hpp"
#include "app/context.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "respaldo/copia.hpp"
#include "support/fixture.hpp"

namespace {

using pos::json;
using reloj = std::chrono::steady_clock;

struct Tienda {
  pos::test::TempDir dir;
  pos::Context ctx;
  pos::CommandRegistry reg;
  int64_t producto = 0;

  Tienda() {
    ctx.data_dir = dir.path();
    ctx.db = pos::abrir_db(pos::ruta_db(dir.path()));
    ctx.sesion = std::make_shared<pos::SesionState>();
    ctx.sesion->set(pos::SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"});
    pos::register_all(reg);
    auto c = ctx.db->lock();
    c->exec("INSERT INTO caja (estado, monto_inicial) VALUES ('ABIERTA', 0)");
    c->run("INSERT INTO productos (nombre, precio_venta, precio_costo, stock_actual, iva_porcentaje) "
           "VALUES ('Pan', 0.25, 0.1, 100000000, 0)");
    producto = c->last_insert_id();
    // The history of a shop: rows enough for a copy to take a while.
    c->exec("CREATE TABLE historia (x BLOB)");
    c->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
            "INSERT INTO historia SELECT randomblob(4000) FROM n");
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  }

  json venta() const {
    return json{{"venta",
                 {{"items", json::array({{{"producto_id", producto},
                                          {"cantidad", 1},
                                          {"precio_unitario", 0.25},
                                          {"descuento", 0},
                                          {"iva_porcentaje", 0},
                                          {"subtotal", 0.25}}})},
                  {"forma_pago", "EFECTIVO"},
                  {"monto_recibido", 0.25},
                  {"descuento", 0},
                  {"tipo_documento", "NOTA_VENTA"},
                  {"es_fiado", false}}}};
  }
};

struct Medida {
  double copia_ms = 0;
  std::vector<double> ventas_ms;  // each sale that ran during the copy
};

double percentil(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Sales on a thread of their own while `copiar` runs on this one.
template <class F>
Medida medir(Tienda& t, F copiar) {
  Medida m;
  std::atomic<bool> en_copia{false}, parar{false};
  const json args = t.venta();
  std::thread caja([&] {
    while (!parar) {
      auto a = reloj::now();
      auto r = t.reg.invoke(t.ctx, "registrar_venta", args);
      double ms = std::chrono::duration<double, std::milli>(reloj::now() - a).count();
      if (!r) std::fprintf(stderr, "venta: %s\n", r.error().c_str());
      if (en_copia) m.ventas_ms.push_back(ms);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  en_copia = true;
  auto a = reloj::now();
  copiar();
  m.copia_ms = std::chrono::duration<double, std::milli>(reloj::now() - a).count();
  en_copia = false;
  parar = true;
  caja.join();
  return m;
}

void informar(const char* que, const Medida& m) {
  std::printf("%-34s copia %7.0f ms | ventas durante la copia %5zu | venta p50 %6.2f ms, p99 %7.2f ms, máx %8.2f ms\n",
              que, m.copia_ms, m.ventas_ms.size(), percentil(m.ventas_ms, 0.5), percentil(m.ventas_ms, 0.99),
              m.ventas_ms.empty() ? 0.0 : *std::max_element(m.ventas_ms.begin(), m.ventas_ms.end()));
}

}  // namespace

int main() {
  Tienda t;
  auto destino = t.dir.path() / "copia.db";

  const Medida quieta = medir(t, [] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
  informar("sin copia (2 s de ventas)", quieta);
  auto frente_a_quieta = [&](const Medida& m) {
    const double q = percentil(quieta.ventas_ms, 0.99);
    std::printf("%-34s p99 durante la copia / p99 sin copia = %.2f×\n", "", q > 0 ? percentil(m.ventas_ms, 0.99) / q : 0.0);
  };
  // The command itself, as the window asks for it: one paced copy written
  // where it ends, put in place under its name.
  {
    const Medida m = medir(t, [&] {
      auto r = t.reg.invoke(t.ctx, "crear_respaldo", json{{"nombre", "respaldo-bench.db"}});
      if (!r) std::fprintf(stderr, "crear_respaldo: %s\n", r.error().c_str());
    });
    informar("crear_respaldo (el comando)", m);
    frente_a_quieta(m);
  }
  // As a backup copies: from a reading connection of its own, syncing as it goes.
  {
    const Medida m = medir(t, [&] {
      auto r = pos::respaldo::copiar_base(*t.ctx.db, destino);
      if (!r) std::fprintf(stderr, "%s\n", r.error().c_str());
    });
    informar("copia desde una lectura (respaldo)", m);
    frente_a_quieta(m);
  }
  // As a restore's safety copy does: under the lock, one step at a time.
  for (int paginas : {128, 1024}) {
    pos::respaldo::OpcionesCopia op;
    op.paginas_por_paso = paginas;
    op.retener_lock = true;
    char que[64];
    std::snprintf(que, sizeof que, "bajo el candado, pasos de %d páginas", paginas);
    const Medida m = medir(t, [&] {
      auto r = pos::respaldo::copiar_base(*t.ctx.db, destino, op);
      if (!r) std::fprintf(stderr, "%s\n", r.error().c_str());
    });
    informar(que, m);
    frente_a_quieta(m);
  }
  // The whole payload: copy, gzip, encryption with the production KDF cost.
  {
    auto c = t.ctx.db->lock();
    pos::guardar_config_valor(*c, "respaldo_codigo", "codigo de prueba de la tienda");
  }
  const Medida m = medir(t, [&] {
    auto r = pos::respaldo::generar_respaldo_cifrado(t.ctx, true);
    if (!r) std::fprintf(stderr, "%s\n", r.error().c_str());
  });
  informar("payload completo (copia+gzip+cifrado)", m);
  frente_a_quieta(m);
  return 0;
}

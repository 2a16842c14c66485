// The drivers that delivery guides name.
#include "ventas/ventas.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "util/texto.hpp"

namespace pos::ventas {

namespace {

struct GuardarChoferArgs {
  std::string nombre{};
  std::optional<std::string> placa{};
  POS_RECORD(GuardarChoferArgs, POS_ALL, POS_REQ(nombre), POS_OPT(placa))
};

// Adds or replaces a driver by name (a replaced driver gets a new row).
Result<std::nullptr_t> guardar_chofer(Context& ctx, GuardarChoferArgs a) {
  auto& nombre = a.nombre;
  auto& placa = a.placa;
  auto db = ctx.db->lock();
  std::optional<std::string> placa_limpia;
  if (placa) placa_limpia = recortar_blancos(*placa);
  db->run("INSERT OR REPLACE INTO choferes (nombre, placa) VALUES (?1, ?2)", recortar_blancos(nombre), placa_limpia);
  return nullptr;
}

// A row of `choferes`.
struct Chofer {
  int64_t id = 0;
  std::string nombre;
  std::optional<std::string> placa;
  POS_RECORD(Chofer, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_OPT(placa))
};

// A driver as the three-element array [id, nombre, placa].
using ChoferEnLista = std::tuple<int64_t, std::string, std::optional<std::string>>;

// Every driver, by name in byte order.
Result<std::vector<ChoferEnLista>> listar_choferes(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  Consulta q(*db, "SELECT id, nombre, placa FROM choferes ORDER BY nombre");
  std::vector<ChoferEnLista> out;
  while (q.step()) {
    auto c = filas::leer<Chofer>(q.stmt(), filas::Rigor::TipadaEstricta);
    out.emplace_back(c.id, std::move(c.nombre), std::move(c.placa));
  }
  return out;
}

}  // namespace

void agregar_choferes(CommandRegistry& reg) {
  reg.add(Declaracion{"guardar_chofer", Modo::Sync, Area::Ventas}.con_sesion(), guardar_chofer);
  reg.add(Declaracion{"listar_choferes", Modo::Sync, Area::Ventas}.con_sesion().solo_lectura(), listar_choferes);
}

}  // namespace pos::ventas

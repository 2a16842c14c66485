// The customers' spreadsheets as exports. The customers' area lies below
// this one (a till's user is known by a customer's identity), so its exports
// are registered here, where a client till's export is made by its server:
// the customers are the shop's.
#include "clientes/clientes.hpp"
#include "red/exportacion_en_servidor.hpp"

namespace pos {

void register_exportaciones_de_clientes(CommandRegistry& reg) {
  add_exportacion(reg, Declaracion{"exportar_clientes_excel", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes"),
                  exportar_clientes_excel);
  add_exportacion(reg,
                  Declaracion{"exportar_plantilla_clientes", Modo::Sync, Area::Clientes}.con_permiso("gestionar_clientes"),
                  exportar_plantilla_clientes);
}

}  // namespace pos

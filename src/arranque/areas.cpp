// The one list of business areas whose commands the registry serves.
#include "arranque/areas.hpp"
#include "commands/caja.hpp"
#include "commands/certificado.hpp"
#include "commands/clientes.hpp"
#include "commands/combos.hpp"
#include "commands/config.hpp"
#include "commands/correo_facturas.hpp"
#include "commands/demo.hpp"
#include "commands/establecimientos.hpp"
#include "commands/guias.hpp"
#include "commands/facturacion.hpp"
#include "commands/impresion.hpp"
#include "commands/listas_precios.hpp"
#include "commands/notas_credito.hpp"
#include "commands/productos.hpp"
#include "commands/reportes_ventas.hpp"
#include "commands/respaldo.hpp"
#include "commands/sri_estado.hpp"
#include "commands/ride.hpp"
#include "commands/usuarios.hpp"
#include "commands/ventas.hpp"
#include "commands/actualizacion.hpp"

namespace pos {

void register_all(CommandRegistry& reg) {
  register_respaldo(reg);
  register_productos(reg);
  register_listas_precios(reg);
  register_combos(reg);
  register_config(reg);
  register_usuarios(reg);
  register_establecimientos(reg);
  register_demo(reg);
  register_ventas(reg);
  register_notas_credito(reg);
  register_guias(reg);
  register_caja(reg);
  register_clientes(reg);
  register_impresion(reg);
  register_actualizacion(reg);
  register_sri_estado(reg);
  register_ride(reg);
  register_correo_facturas(reg);
  register_facturacion(reg);
  register_certificado(reg);
  register_reportes_ventas(reg);
}

}  // namespace pos

// The one list of business areas whose commands the registry serves.
#include "arranque/areas.hpp"
#include "commands/caja.hpp"
#include "commands/certificado.hpp"
#include "commands/clientes.hpp"
#include "commands/combos.hpp"
#include "commands/compras.hpp"
#include "commands/config.hpp"
#include "commands/consulta_clave_sri.hpp"
#include "commands/correo_facturas.hpp"
#include "commands/cuentas_banco.hpp"
#include "commands/cuentas_cobrar.hpp"
#include "commands/cuentas_pagar.hpp"
#include "commands/demo.hpp"
#include "commands/documentos_venta.hpp"
#include "commands/establecimientos.hpp"
#include "commands/etiquetas.hpp"
#include "commands/guias.hpp"
#include "commands/inventario_exportar.hpp"
#include "commands/inventario_kardex.hpp"
#include "commands/inventario_movimientos.hpp"
#include "commands/transferencias_inventario.hpp"
#include "commands/facturacion.hpp"
#include "commands/gastos.hpp"
#include "commands/impresion.hpp"
#include "commands/listas_precios.hpp"
#include "commands/notas_credito.hpp"
#include "commands/productos.hpp"
#include "commands/proveedores.hpp"
#include "commands/reportes_ventas.hpp"
#include "commands/respaldo.hpp"
#include "commands/retenciones.hpp"
#include "commands/sri_estado.hpp"
#include "commands/transferencias.hpp"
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
  register_cuentas_banco(reg);
  register_cuentas_cobrar(reg);
  register_gastos(reg);
  register_transferencias(reg);
  register_inventario_movimientos(reg);
  register_inventario_kardex(reg);
  register_inventario_exportar(reg);
  register_transferencias_inventario(reg);
  register_etiquetas(reg);
  register_documentos_venta(reg);
  register_compras(reg);
  register_proveedores(reg);
  register_cuentas_pagar(reg);
  register_movimientos_bancarios(reg);
  register_retenciones(reg);
  register_consulta_clave_sri(reg);
  register_reportes_ventas(reg);
}

}  // namespace pos

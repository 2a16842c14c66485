// The one list of business areas whose commands the registry serves.
#include "arranque/areas.hpp"
#include "caja/caja.hpp"
#include "comprobantes/certificado.hpp"
#include "contabilidad/ats.hpp"
#include "clientes/clientes.hpp"
#include "catalogo/combos.hpp"
#include "compras/compras.hpp"
#include "contabilidad/documentos_contables.hpp"
#include "ajustes/config.hpp"
#include "comprobantes/consulta_clave_sri.hpp"
#include "comprobantes/correo_facturas.hpp"
#include "bancos/cuentas_banco.hpp"
#include "cobros/cuentas_cobrar.hpp"
#include "compras/cuentas_pagar.hpp"
#include "ajustes/demo.hpp"
#include "ventas/documentos_venta.hpp"
#include "comprobantes/establecimientos.hpp"
#include "catalogo/etiquetas.hpp"
#include "comprobantes/guias.hpp"
#include "inventario/inventario_exportar.hpp"
#include "inventario/inventario_kardex.hpp"
#include "inventario/inventario_movimientos.hpp"
#include "inventario/transferencias_inventario.hpp"
#include "comprobantes/facturacion.hpp"
#include "gastos/gastos.hpp"
#include "ajustes/impresion.hpp"
#include "catalogo/listas_precios.hpp"
#include "comprobantes/notas_credito.hpp"
#include "catalogo/productos.hpp"
#include "compras/proveedores.hpp"
#include "reportes/compras_exportar.hpp"
#include "reportes/cuentas.hpp"
#include "reportes/exportaciones.hpp"
#include "reportes/inventario_valuacion.hpp"
#include "reportes/kardex.hpp"
#include "reportes/libro_movimientos.hpp"
#include "reportes/reportes_ventas.hpp"
#include "reportes/resultados.hpp"
#include "reportes/ventas_cajero.hpp"
#include "reportes/ventas_filtrable.hpp"
#include "respaldo/respaldo.hpp"
#include "restaurante/restaurante.hpp"
#include "compras/retenciones.hpp"
#include "comprobantes/sri_estado.hpp"
#include "cobros/transferencias.hpp"
#include "contabilidad/config_contable.hpp"
#include "contabilidad/retenciones_emitidas.hpp"
#include "comprobantes/ride.hpp"
#include "usuarios/usuarios.hpp"
#include "ventas/ventas.hpp"
#include "red/red.hpp"
#include "servicio_tecnico/cobro.hpp"
#include "servicio_tecnico/impresion_orden.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "movil/movil.hpp"
#include "ajustes/actualizacion.hpp"
#include "servicio_tecnico/abonos.hpp"
#include "servicio_tecnico/catalogo_equipos.hpp"
#include "servicio_tecnico/historial.hpp"
#include "servicio_tecnico/items_orden.hpp"
#include "servicio_tecnico/reportes_servicio.hpp"

namespace pos {

// Hands the same registry to each area in turn. run() calls this after the database is open and
// before the LAN server and the window receive `reg`, so both start with the full list. An area
// gets only `reg`, no Context, so it cannot read a setting through its argument here. A new area
// needs its include above and its call below: with the include alone the program still builds, but
// the area's commands are absent.
void register_all(CommandRegistry& reg) {
  // Registered on a client till too, although run() starts the backup scheduler only when the
  // network mode is not "cliente".
  register_respaldo(reg);
  register_restaurante(reg);
  // Must run before any command asks sesion_de_la_caja(): the network area sets that answer while
  // registering, and before then the answer is nobody.
  register_red(reg);
  register_movil(reg);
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
  // run() configures the updater later, once the window's port is bound, so its executable path
  // and stop function are not in place yet at this point.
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
  register_documentos_contables(reg);
  // No header above carries this name; the declaration comes in through another area's include.
  register_movimientos_bancarios(reg);
  register_retenciones(reg);
  register_ats(reg);
  register_consulta_clave_sri(reg);
  // Reports have no call for the whole group: each one registers by itself, so a new report needs
  // its own line.
  register_reportes_ventas(reg);
  register_reportes_ventas_filtrable(reg);
  register_reportes_ventas_cajero(reg);
  register_reportes_cuentas(reg);
  register_reportes_compras(reg);
  register_reportes_inventario_valuacion(reg);
  register_reportes_kardex(reg);
  register_reportes_resultados(reg);
  register_libro_movimientos(reg);
  register_reportes_exportaciones(reg);
  register_config_contable(reg);
  register_retenciones_emitidas(reg);
  register_servicio_tecnico_ordenes(reg);
  register_servicio_tecnico_cobro(reg);
  register_servicio_tecnico_impresion(reg);
  // These areas declare their functions in the namespace `servicio`, so the calls need the
  // qualifier, unlike the three service calls just above.
  servicio::register_catalogo_equipos(reg);
  servicio::register_historial(reg);
  servicio::register_items_orden(reg);
  servicio::register_abonos(reg);
  servicio::register_reportes_servicio(reg);
}

}  // namespace pos

// Every command says what its caller needs, and the registry holds every
// caller to it: nobody signed in, a cashier without the command's
// permission, a cashier holding it, an administrator. What each command
// needs is written below from the screens' permissions (the permission that
// opens the screen whose data the command shows or changes); a declaration
// that says otherwise, or a command missing from the table, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/caja_de_red.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

class AccesoComandos : public PosTest {
 protected:
  // A caller of this window with `sesion` (nobody when empty).
  Context con(std::optional<SesionActiva> sesion) {
    Context c = ctx_;
    c.sesion = std::make_shared<SesionState>();
    c.sesion->set(std::move(sesion));
    return c;
  }
  static SesionActiva cajero(const std::string& permisos = "{}") { return SesionActiva{5, "Caja", "CAJERO", permisos}; }
  static SesionActiva admin() { return SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"}; }

  static std::string permisos_de(const std::vector<std::string>& claves) {
    json p = json::object();
    for (const auto& k : claves) p[k] = true;
    return p.dump();
  }

  std::set<std::string> claves_de_permiso() {
    std::set<std::string> out;
    for (const auto& p : ok("obtener_permisos_disponibles")) out.insert(p.at(0).get<std::string>());
    return out;
  }
};

// The commands anyone may call, signed in or not: the sign-in screen's, and
// what a client till's own machine does before its user signs in on the
// server. Opening another one is a decision this list has to show.
const std::set<std::string> kAbiertos = {
    "iniciar_sesion",          "listar_usuarios_login",   "obtener_sesion_actual",
    "cerrar_sesion",           "es_demo",                 "obtener_config",
    "obtener_id_terminal",     "encolar_operacion",       "listar_cola_offline",
    "marcar_operacion_enviada", "marcar_operacion_error", "contar_cola_offline",
    "buscar_productos_offline", "guardar_secuenciales_reservados", "obtener_secuencial_offline",
    "sincronizar_cache_productos", "estado_secuenciales_offline", "reintentar_operacion_offline",
    "descartar_operacion_offline", "verificar_update_canal", "updater_check",
    "updater_download_and_install", "process_restart",
};

TEST_F(AccesoComandos, CadaDeclaracionDiceQueNecesitaQuienLlama) {
  const std::set<std::string> claves = claves_de_permiso();
  const std::string ts = reg_.typescript();
  std::set<std::string> abiertos;
  ASSERT_FALSE(reg_.names().empty());
  for (const auto& n : reg_.names()) {
    SCOPED_TRACE(n);
    const Necesidades* nec = reg_.necesidades(n);
    ASSERT_NE(nec, nullptr);
    EXPECT_NE(nec->acceso, Acceso::SinDeclarar);
    if (nec->acceso == Acceso::Libre) {
      abiertos.insert(n);
      EXPECT_FALSE(nec->motivo_libre.empty());
    }
    if (nec->acceso == Acceso::Permiso) {
      EXPECT_FALSE(nec->permisos.empty());
      for (const auto& p : nec->permisos) EXPECT_TRUE(claves.contains(p)) << "permiso desconocido " << p;
    }
    // The front end reads the same need from the generated client.
    const char* forma = nec->acceso == Acceso::Libre     ? "{ acceso: 'libre' }"
                        : nec->acceso == Acceso::Sesion  ? "{ acceso: 'sesion' }"
                        : nec->acceso == Acceso::Admin   ? "{ acceso: 'admin' }"
                                                         : "{ acceso: 'permiso', permisos: [";
    EXPECT_NE(ts.find("\n  " + n + ": " + forma), std::string::npos);
  }
  EXPECT_EQ(abiertos, kAbiertos);
  EXPECT_EQ(reg_.necesidades("no_existe"), nullptr);
}

// The needs chosen for the commands whose access the business fixes.
TEST_F(AccesoComandos, LasNecesidadesDecididasPorElNegocio) {
  struct Caso {
    const char* comando;
    Acceso acceso;
    std::vector<std::string> permisos;
  };
  const std::vector<Caso> casos = {
      // Purchases and what hangs on them: the purchases permission.
      {"registrar_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"anular_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"registrar_devolucion_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"importar_xml_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"registrar_pago_proveedor", Acceso::Permiso, {"gestionar_compras"}},
      {"crear_proveedor", Acceso::Permiso, {"gestionar_compras"}},
      {"registrar_retencion", Acceso::Permiso, {"gestionar_compras"}},
      {"eliminar_retencion", Acceso::Permiso, {"gestionar_compras"}},
      // What is printed on every document, counters, the environment,
      // demonstration, backups and settings: the administrator.
      {"contabilidad_guardar_config", Acceso::Admin, {}},
      {"contabilidad_generar_ats", Acceso::Admin, {}},
      {"obtener_secuenciales", Acceso::Admin, {}},
      {"actualizar_secuencial", Acceso::Admin, {}},
      {"cambiar_ambiente_sri", Acceso::Admin, {}},
      {"activar_demo", Acceso::Admin, {}},
      {"salir_demo", Acceso::Admin, {}},
      {"crear_respaldo", Acceso::Admin, {}},
      {"restaurar_respaldo", Acceso::Admin, {}},
      {"guardar_config", Acceso::Admin, {}},
      // Every electronic document is issued by a signed-in user.
      {"emitir_factura_sri", Acceso::Sesion, {}},
      {"emitir_nota_credito_sri", Acceso::Sesion, {}},
      // The guides of the SRI are issued from the documents screen.
      {"emitir_guia_remision_sri", Acceso::Permiso, {"gestionar_compras"}},
      // Permissions that handlers used to check themselves.
      {"eliminar_producto", Acceso::Permiso, {"eliminar_productos"}},
      {"eliminar_categoria", Acceso::Permiso, {"eliminar_productos"}},
      {"anular_venta", Acceso::Permiso, {"crear_nota_credito", "anular_ventas"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    const Necesidades* nec = reg_.necesidades(c.comando);
    ASSERT_NE(nec, nullptr);
    EXPECT_EQ(nec->acceso, c.acceso);
    EXPECT_EQ(nec->permisos, c.permisos);
  }
}

// What a command needs, as its screen asks it.
struct Esperada {
  Acceso acceso;
  std::set<std::string> permisos;  // any one of them will do
};
const Esperada kLibre{Acceso::Libre, {}};
const Esperada kTodos{Acceso::Sesion, {}};
const Esperada kAdmin{Acceso::Admin, {}};
Esperada uno_de(std::set<std::string> permisos) { return {Acceso::Permiso, std::move(permisos)}; }

// Command -> need. The screens and who opens them: Inicio, Venta, Caja,
// Ventas, Cobrar, Mesas and Cocina every signed-in user; Notas de Entrega
// ver_guias; Productos gestionar_productos; Clientes gestionar_clientes;
// Inventario, Series and Caducidad gestionar_inventario; Compras, Pagar and
// Contabilidad gestionar_compras; Bancos ver_movimientos_bancarios; Gastos
// gestionar_gastos; Servicio gestionar_servicio_tecnico or
// ver_servicio_tecnico; Reportes ver_reportes; Configuración and Config Mesas
// the administrator. A command every signed-in user may call is one those
// screens call, and shows only what they show.
const std::map<std::string, Esperada>& necesidades_esperadas() {
  static const std::map<std::string, Esperada> t = {
    // Anyone, signed in or not: the sign-in screen's and a client till's own machine.
    {"buscar_productos_offline", kLibre},
    {"cerrar_sesion", kLibre},
    {"contar_cola_offline", kLibre},
    {"descartar_operacion_offline", kLibre},
    {"encolar_operacion", kLibre},
    {"es_demo", kLibre},
    {"estado_secuenciales_offline", kLibre},
    {"guardar_secuenciales_reservados", kLibre},
    {"iniciar_sesion", kLibre},
    {"listar_cola_offline", kLibre},
    {"listar_usuarios_login", kLibre},
    {"marcar_operacion_enviada", kLibre},
    {"marcar_operacion_error", kLibre},
    {"obtener_config", kLibre},
    {"obtener_id_terminal", kLibre},
    {"obtener_secuencial_offline", kLibre},
    {"obtener_sesion_actual", kLibre},
    {"process_restart", kLibre},
    {"reintentar_operacion_offline", kLibre},
    {"sincronizar_cache_productos", kLibre},
    {"updater_check", kLibre},
    {"updater_download_and_install", kLibre},
    {"verificar_update_canal", kLibre},
    // Every signed-in user: what the screens everybody opens call (Inicio, Venta, Caja, Ventas, Cobrar, Mesas, Cocina).
    {"abrir_caja", kTodos},
    {"actualizar_cliente", kTodos},
    {"alertas_stock_bajo", kTodos},
    {"aprender_placa_chofer", kTodos},
    {"buscar_clientes", kTodos},
    {"buscar_productos", kTodos},
    {"cerrar_caja", kTodos},
    {"consultar_identificacion", kTodos},
    {"convertir_guia_a_venta", kTodos},
    {"crear_cliente", kTodos},
    // The customer a sale names, as a phone reads it back.
    {"obtener_cliente", kTodos},
    {"eliminar_borrador", kTodos},
    {"emitir_factura_sri", kTodos},
    {"emitir_facturas_lote_sri", kTodos},
    {"emitir_nota_credito_sri", kTodos},
    {"enviar_notificacion_sri", kTodos},
    {"escanear_producto", kTodos},
    {"fecha_negocio", kTodos},
    {"generar_cotizacion_pdf", kTodos},
    {"generar_nota_venta_pdf", kTodos},
    {"generar_ride_nc_pdf", kTodos},
    {"generar_ride_pdf", kTodos},
    {"guardar_borrador", kTodos},
    {"guardar_chofer", kTodos},
    {"guardar_cotizacion", kTodos},
    {"guardar_direccion_cliente", kTodos},
    {"guardar_guia_remision", kTodos},
    {"guardar_vehiculo", kTodos},
    {"historial_descuadres_caja", kTodos},
    {"imprimir_guia_remision_pdf", kTodos},
    {"imprimir_reporte_caja", kTodos},
    // A till's closing report, made on the server from the till's drawer.
    {"obtener_reporte_caja", kTodos},
    // A till's export, made on the server under the export's own need.
    {"obtener_exportacion", kTodos},
    {"imprimir_reporte_caja_pdf", kTodos},
    {"imprimir_ride", kTodos},
    {"imprimir_ticket", kTodos},
    {"imprimir_ticket_nc", kTodos},
    {"imprimir_ticket_pdf", kTodos},
    {"listar_categorias", kTodos},
    {"listar_categorias_simple", kTodos},
    {"listar_choferes", kTodos},
    {"listar_combo_componentes", kTodos},
    {"listar_combo_grupos", kTodos},
    {"listar_cuentas_banco", kTodos},
    {"listar_cuentas_pendientes", kTodos},
    {"listar_depositos_en_transito", kTodos},
    {"listar_direcciones_cliente", kTodos},
    {"listar_documentos_recientes", kTodos},
    {"listar_eventos_caja", kTodos},
    {"listar_listas_precios", kTodos},
    {"listar_lotes_producto", kTodos},
    {"listar_notas_credito", kTodos},
    {"listar_notas_credito_dia", kTodos},
    {"listar_notas_credito_sesion_caja", kTodos},
    {"listar_pagos_venta", kTodos},
    {"listar_presentaciones_producto", kTodos},
    {"listar_productos", kTodos},
    {"listar_productos_tactil", kTodos},
    {"listar_retenciones_venta", kTodos},
    {"listar_retiros_caja", kTodos},
    {"listar_sesiones_caja", kTodos},
    {"listar_unidades_producto", kTodos},
    {"listar_vehiculos", kTodos},
    {"listar_ventas_dia", kTodos},
    {"listar_ventas_periodo", kTodos},
    {"listar_ventas_sesion_caja", kTodos},
    {"listar_ventas_sin_autorizar", kTodos},
    {"obtener_caja_abierta", kTodos},
    {"obtener_comprobante_pago", kTodos},
    {"obtener_cuenta_detalle", kTodos},
    {"obtener_emails_pendientes", kTodos},
    {"obtener_nota_credito", kTodos},
    {"obtener_precios_producto", kTodos},
    {"obtener_producto", kTodos},
    {"obtener_resumen_caja", kTodos},
    {"obtener_ultimo_cierre", kTodos},
    {"obtener_venta", kTodos},
    {"obtener_xml_firmado", kTodos},
    {"obtener_xml_firmado_nc", kTodos},
    {"procesar_emails_pendientes", kTodos},
    {"productos_mas_vendidos_reporte", kTodos},
    {"registrar_pago_cuenta", kTodos},
    {"registrar_retiro", kTodos},
    {"registrar_venta", kTodos},
    {"reservar_secuenciales", kTodos},
    {"resolver_precio_producto", kTodos},
    {"rest_cerrar_pedido", kTodos},
    {"rest_imprimir_comanda_cocina", kTodos},
    {"rest_imprimir_pre_cuenta", kTodos},
    {"rest_listar_abonos_holding_caja", kTodos},
    {"rest_listar_items_cocina_pendientes", kTodos},
    {"rest_listar_mesas_con_estado", kTodos},
    {"rest_listar_mesas_libres_para_unir", kTodos},
    {"rest_listar_pedidos_abiertos", kTodos},
    {"rest_listar_subcuentas", kTodos},
    {"rest_listar_zonas", kTodos},
    {"rest_marcar_subcuenta_cobrada", kTodos},
    {"rest_obtener_pedido", kTodos},
    {"rest_obtener_pedido_mesa", kTodos},
    {"rest_producto_division_id", kTodos},
    {"rest_registrar_abono", kTodos},
    {"resumen_deudores", kTodos},
    {"resumen_diario", kTodos},
    {"resumen_diario_ayer", kTodos},
    {"resumen_fiados_pendientes", kTodos},
    {"resumen_periodo", kTodos},
    {"resumen_sesion_caja", kTodos},
    {"st_abonos_por_venta", kTodos},
    {"st_listar_holdings_caja", kTodos},
    {"stock_combo", kTodos},
    {"sugerir_por_chofer", kTodos},
    {"sugerir_por_placa", kTodos},
    {"total_retenciones_venta", kTodos},
    {"ultimas_ventas_dia", kTodos},
    {"ventas_por_dia", kTodos},
    {"verificar_anulacion", kTodos},
    {"verificar_pin_admin", kTodos},
    // Administrators: Configuración, Config Mesas and what only the administrator's views show.
    {"activar_demo", kAdmin},
    {"actualizar_cuenta_banco", kAdmin},
    {"actualizar_establecimiento", kAdmin},
    {"actualizar_punto_emision", kAdmin},
    {"actualizar_secuencial", kAdmin},
    {"actualizar_usuario", kAdmin},
    {"app_eliminar_dispositivo", kAdmin},
    {"app_generar_qr_emparejamiento", kAdmin},
    {"app_listar_dispositivos", kAdmin},
    {"app_revocar_dispositivo", kAdmin},
    {"app_usuarios_habilitados", kAdmin},
    {"backup_cloud_gdrive", kAdmin},
    {"backup_cloud_premium", kAdmin},
    {"cambiar_ambiente_sri", kAdmin},
    {"cambiar_password", kAdmin},
    {"cargar_certificado_sri", kAdmin},
    {"cargar_logo_negocio", kAdmin},
    {"conectar_gdrive", kAdmin},
    {"confirmar_pago_cuenta", kAdmin},
    {"contabilidad_generar_ats", kAdmin},
    {"contabilidad_guardar_config", kAdmin},
    {"contar_pagos_pendientes", kAdmin},
    {"contar_transferencias_pendientes", kAdmin},
    {"crear_cuenta_banco", kAdmin},
    {"crear_establecimiento", kAdmin},
    {"crear_punto_emision", kAdmin},
    {"crear_respaldo", kAdmin},
    {"crear_usuario", kAdmin},
    {"desactivar_cuenta_banco", kAdmin},
    {"desconectar_gdrive", kAdmin},
    {"detalle_transferencias_pendientes", kAdmin},
    {"ejecutar_backup_cloud", kAdmin},
    {"eliminar_logo_negocio", kAdmin},
    {"eliminar_oauth_email_cuenta", kAdmin},
    {"eliminar_usuario", kAdmin},
    {"estado_backup_cloud", kAdmin},
    {"forzar_marcar_transferencia_verificada", kAdmin},
    {"generar_token_servidor", kAdmin},
    {"guardar_config", kAdmin},
    {"guardar_gdrive_tokens", kAdmin},
    {"guardar_oauth_email_cuenta", kAdmin},
    {"iniciar_oauth_email_gmail", kAdmin},
    {"listar_establecimientos", kAdmin},
    {"listar_impresoras", kAdmin},
    {"listar_impresoras_cached", kAdmin},
    {"listar_oauth_email_cuentas", kAdmin},
    {"listar_pagos_pendientes_confirmacion", kAdmin},
    {"listar_puntos_emision", kAdmin},
    {"listar_respaldos", kAdmin},
    {"listar_transferencias_verificacion", kAdmin},
    {"listar_usuarios", kAdmin},
    {"obtener_escucha_red", kAdmin},
    {"obtener_estado_sri", kAdmin},
    {"obtener_permisos_disponibles", kAdmin},
    {"obtener_ruta_db", kAdmin},
    {"obtener_secuenciales", kAdmin},
    {"probar_conexion_servidor", kAdmin},
    {"rechazar_pago_cuenta", kAdmin},
    {"refrescar_impresoras", kAdmin},
    {"registrar_ingreso_caja", kAdmin},
    {"reparar_anulacion_venta", kAdmin},
    {"resetear_base_datos", kAdmin},
    {"restaurar_respaldo", kAdmin},
    {"salir_demo", kAdmin},
    {"toggle_oauth_email_cuenta", kAdmin},
    {"verificar_transferencia", kAdmin},
    // Ventas: voiding a sale.
    {"anular_venta", uno_de({"anular_ventas", "crear_nota_credito"})},
    // Whoever holds atiende_mesas.
    {"rest_abrir_pedido", uno_de({"atiende_mesas"})},
    {"rest_actualizar_item_cantidad", uno_de({"atiende_mesas"})},
    {"rest_agregar_item", uno_de({"atiende_mesas"})},
    {"rest_eliminar_item", uno_de({"atiende_mesas"})},
    {"rest_enviar_cocina", uno_de({"atiende_mesas"})},
    {"rest_pedir_cuenta", uno_de({"atiende_mesas"})},
    // Whoever holds cancela_pedido.
    {"rest_cancelar_pedido", uno_de({"cancela_pedido"})},
    // Whoever holds cancelar_orden_servicio.
    {"st_cancelar_orden", uno_de({"cancelar_orden_servicio"})},
    // Whoever holds config_mesas.
    {"rest_actualizar_mesa", uno_de({"config_mesas"})},
    {"rest_actualizar_zona", uno_de({"config_mesas"})},
    {"rest_crear_mesa", uno_de({"config_mesas"})},
    {"rest_crear_zona", uno_de({"config_mesas"})},
    {"rest_eliminar_mesa", uno_de({"config_mesas"})},
    {"rest_eliminar_zona", uno_de({"config_mesas"})},
    // Servicio: kinds, brands and models of equipment.
    {"st_actualizar_marca", uno_de({"config_servicio_tecnico"})},
    {"st_actualizar_modelo", uno_de({"config_servicio_tecnico"})},
    {"st_actualizar_tipo_equipo", uno_de({"config_servicio_tecnico"})},
    {"st_crear_marca", uno_de({"config_servicio_tecnico"})},
    {"st_crear_modelo", uno_de({"config_servicio_tecnico"})},
    {"st_crear_tipo_equipo", uno_de({"config_servicio_tecnico"})},
    {"st_eliminar_marca", uno_de({"config_servicio_tecnico"})},
    {"st_eliminar_modelo", uno_de({"config_servicio_tecnico"})},
    {"st_eliminar_tipo_equipo", uno_de({"config_servicio_tecnico"})},
    // Caja: deposits to the bank.
    {"confirmar_deposito", uno_de({"confirmar_depositos"})},
    {"registrar_deposito_cierre", uno_de({"confirmar_depositos"})},
    // Ventas: credit notes and internal returns.
    {"calcular_devolucion", uno_de({"crear_nota_credito"})},
    {"crear_devolucion_interna", uno_de({"crear_nota_credito"})},
    {"registrar_nota_credito", uno_de({"crear_nota_credito"})},
    // Whoever holds divide_cuenta.
    {"rest_cancelar_division", uno_de({"divide_cuenta"})},
    {"rest_dividir_cuenta", uno_de({"divide_cuenta"})},
    // Productos: the delete button.
    {"eliminar_categoria", uno_de({"eliminar_productos"})},
    {"eliminar_producto", uno_de({"eliminar_productos"})},
    // Clientes: gestionar_clientes.
    {"actualizar_categoria_cliente", uno_de({"gestionar_clientes"})},
    {"crear_categoria_cliente", uno_de({"gestionar_clientes"})},
    {"eliminar_categoria_cliente", uno_de({"gestionar_clientes"})},
    {"eliminar_direccion_cliente", uno_de({"gestionar_clientes"})},
    {"exportar_clientes_excel", uno_de({"gestionar_clientes"})},
    {"exportar_plantilla_clientes", uno_de({"gestionar_clientes"})},
    {"importar_clientes_excel", uno_de({"gestionar_clientes"})},
    {"listar_categorias_clientes", uno_de({"gestionar_clientes"})},
    {"listar_clientes", uno_de({"gestionar_clientes"})},
    // Compras, Pagar and Contabilidad (documents of the SRI): gestionar_compras.
    {"actualizar_proveedor", uno_de({"gestionar_compras"})},
    {"alertas_pagos_vencidos", uno_de({"gestionar_compras"})},
    {"anular_compra", uno_de({"gestionar_compras"})},
    {"buscar_proveedores", uno_de({"gestionar_compras"})},
    {"contabilidad_anular_liquidacion_compra", uno_de({"gestionar_compras"})},
    {"contabilidad_anular_nota_debito", uno_de({"gestionar_compras"})},
    {"contabilidad_anular_retencion", uno_de({"gestionar_compras"})},
    {"contabilidad_crear_liquidacion_compra", uno_de({"gestionar_compras"})},
    {"contabilidad_crear_nota_debito", uno_de({"gestionar_compras"})},
    // The documents screen prices a draft as its creation will store it.
    {"contabilidad_calcular_liquidacion_compra", uno_de({"gestionar_compras"})},
    {"contabilidad_calcular_nota_debito", uno_de({"gestionar_compras"})},
    {"contabilidad_crear_retencion", uno_de({"gestionar_compras"})},
    {"contabilidad_emitir_liquidacion_compra_sri", uno_de({"gestionar_compras"})},
    {"contabilidad_emitir_nota_debito_sri", uno_de({"gestionar_compras"})},
    {"contabilidad_emitir_retencion_sri", uno_de({"gestionar_compras"})},
    {"contabilidad_enviar_email_doc", uno_de({"gestionar_compras"})},
    {"contabilidad_generar_ride_liquidacion_pdf", uno_de({"gestionar_compras"})},
    {"contabilidad_generar_ride_nota_debito_pdf", uno_de({"gestionar_compras"})},
    {"contabilidad_generar_ride_pdf", uno_de({"gestionar_compras"})},
    {"contabilidad_listar_liquidaciones_compra", uno_de({"gestionar_compras"})},
    {"contabilidad_listar_notas_debito", uno_de({"gestionar_compras"})},
    {"contabilidad_listar_retenciones", uno_de({"gestionar_compras"})},
    {"contabilidad_obtener_config", uno_de({"gestionar_compras"})},
    {"contabilidad_obtener_retencion", uno_de({"gestionar_compras"})},
    {"contabilidad_procesar_emails_doc", uno_de({"gestionar_compras"})},
    {"crear_proveedor", uno_de({"gestionar_compras"})},
    {"eliminar_proveedor", uno_de({"gestionar_compras"})},
    {"eliminar_retencion", uno_de({"gestionar_compras"})},
    {"emitir_guia_remision_sri", uno_de({"gestionar_compras"})},
    {"guia_guardar_datos_sri", uno_de({"gestionar_compras"})},
    {"guia_obtener_datos_sri", uno_de({"gestionar_compras"})},
    {"historial_pagos_proveedor", uno_de({"gestionar_compras"})},
    {"importar_xml_compra", uno_de({"gestionar_compras"})},
    {"listar_cuentas_pagar", uno_de({"gestionar_compras"})},
    {"listar_devoluciones_compra", uno_de({"gestionar_compras"})},
    {"obtener_compra", uno_de({"gestionar_compras"})},
    {"preview_xml_compra", uno_de({"gestionar_compras"})},
    {"preview_xml_nc_compra", uno_de({"gestionar_compras"})},
    {"registrar_compra", uno_de({"gestionar_compras"})},
    {"registrar_devolucion_compra", uno_de({"gestionar_compras"})},
    {"registrar_pago_proveedor", uno_de({"gestionar_compras"})},
    {"registrar_retencion", uno_de({"gestionar_compras"})},
    {"resumen_acreedores", uno_de({"gestionar_compras"})},
    {"validar_clave_acceso_sri", uno_de({"gestionar_compras"})},
    // Notas de Entrega and Contabilidad.
    {"listar_guias_remision", uno_de({"gestionar_compras", "ver_guias"})},
    // Compras and the lists of Reportes.
    {"listar_compras", uno_de({"gestionar_compras", "ver_reportes"})},
    {"listar_proveedores", uno_de({"gestionar_compras", "ver_reportes"})},
    {"obtener_proveedor", uno_de({"gestionar_compras", "ver_reportes"})},
    // Gastos: gestionar_gastos.
    {"crear_gasto", uno_de({"gestionar_gastos"})},
    {"eliminar_gasto", uno_de({"gestionar_gastos"})},
    {"exportar_gastos_csv", uno_de({"gestionar_gastos"})},
    {"listar_gastos_dia", uno_de({"gestionar_gastos"})},
    {"listar_gastos_rango", uno_de({"gestionar_gastos"})},
    // Gastos and Reportes.
    {"resumen_gastos_rango", uno_de({"gestionar_gastos", "ver_reportes"})},
    // Inventario, Series and Caducidad: gestionar_inventario.
    {"actualizar_stock_establecimiento", uno_de({"gestionar_inventario"})},
    {"ajustar_cantidad_lote", uno_de({"gestionar_inventario"})},
    {"ajustar_stock_lote", uno_de({"gestionar_inventario"})},
    {"alertas_caducidad", uno_de({"gestionar_inventario"})},
    {"buscar_serie", uno_de({"gestionar_inventario"})},
    {"crear_transferencia", uno_de({"gestionar_inventario"})},
    {"devolver_serie", uno_de({"gestionar_inventario"})},
    {"exportar_kardex_csv", uno_de({"gestionar_inventario"})},
    {"listar_movimientos", uno_de({"gestionar_inventario"})},
    {"listar_todos_lotes", uno_de({"gestionar_inventario"})},
    {"listar_transferencias", uno_de({"gestionar_inventario"})},
    {"marcar_serie_vendida", uno_de({"gestionar_inventario"})},
    {"recibir_transferencia", uno_de({"gestionar_inventario"})},
    {"reparar_fechas_caducidad", uno_de({"gestionar_inventario"})},
    {"resumen_inventario", uno_de({"gestionar_inventario"})},
    {"series_disponibles", uno_de({"gestionar_inventario"})},
    {"stock_por_establecimiento", uno_de({"gestionar_inventario"})},
    // Productos and Inventario, Series, Caducidad.
    {"eliminar_lote_caducidad", uno_de({"gestionar_inventario", "gestionar_productos"})},
    {"listar_series_producto", uno_de({"gestionar_inventario", "gestionar_productos"})},
    {"registrar_lote_caducidad", uno_de({"gestionar_inventario", "gestionar_productos"})},
    {"registrar_movimiento", uno_de({"gestionar_inventario", "gestionar_productos"})},
    {"registrar_series", uno_de({"gestionar_inventario", "gestionar_productos"})},
    // Productos: gestionar_productos.
    {"actualizar_categoria", uno_de({"gestionar_productos"})},
    {"actualizar_lista_precio", uno_de({"gestionar_productos"})},
    {"actualizar_producto", uno_de({"gestionar_productos"})},
    {"actualizar_tipo_unidad", uno_de({"gestionar_productos"})},
    {"cargar_imagen_producto", uno_de({"gestionar_productos"})},
    {"crear_categoria", uno_de({"gestionar_productos"})},
    {"crear_lista_precio", uno_de({"gestionar_productos"})},
    {"crear_producto", uno_de({"gestionar_productos"})},
    {"crear_tipo_unidad", uno_de({"gestionar_productos"})},
    {"eliminar_imagen_producto", uno_de({"gestionar_productos"})},
    {"eliminar_tipo_unidad", uno_de({"gestionar_productos"})},
    {"establecer_lista_default", uno_de({"gestionar_productos"})},
    {"exportar_inventario_csv", uno_de({"gestionar_productos"})},
    {"exportar_plantilla_productos", uno_de({"gestionar_productos"})},
    {"exportar_productos_excel", uno_de({"gestionar_productos"})},
    {"generar_etiquetas_pdf", uno_de({"gestionar_productos"})},
    {"guardar_combo_estructura", uno_de({"gestionar_productos"})},
    {"guardar_imagen_producto_b64", uno_de({"gestionar_productos"})},
    {"guardar_precios_producto", uno_de({"gestionar_productos"})},
    {"guardar_presentaciones_producto", uno_de({"gestionar_productos"})},
    {"guardar_producto_completo", uno_de({"gestionar_productos"})},
    {"guardar_unidades_producto", uno_de({"gestionar_productos"})},
    {"importar_productos_excel", uno_de({"gestionar_productos"})},
    {"info_combo_resumen", uno_de({"gestionar_productos"})},
    {"leer_imagen_archivo", uno_de({"gestionar_productos"})},
    {"listar_presentaciones_unicas", uno_de({"gestionar_productos"})},
    {"listar_productos_catalogo", uno_de({"gestionar_productos"})},
    {"listar_tipos_unidad", uno_de({"gestionar_productos"})},
    // Servicio: deleting, taking in, changing an order and its pictures, for
    // whoever manages the service (seeing it is not enough).
    {"eliminar_orden_servicio", uno_de({"gestionar_servicio_tecnico"})},
    {"actualizar_orden_servicio", uno_de({"gestionar_servicio_tecnico"})},
    {"agregar_imagen_orden", uno_de({"gestionar_servicio_tecnico"})},
    {"cambiar_estado_orden", uno_de({"gestionar_servicio_tecnico"})},
    {"crear_orden_servicio", uno_de({"gestionar_servicio_tecnico"})},
    {"eliminar_imagen_orden", uno_de({"gestionar_servicio_tecnico"})},
    // Servicio: whoever may open it.
    {"buscar_ordenes_por_equipo", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"cobrar_orden_servicio", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"historial_movimientos_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"imprimir_orden_servicio_pdf", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"listar_imagenes_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"listar_ordenes_servicio", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"obtener_orden_servicio", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_actualizar_item_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_agregar_item_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_eliminar_item_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_historial_filtrable", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_listar_abonos", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_listar_arbol_completo", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_listar_items_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_listar_marcas", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_listar_modelos", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_listar_tipos_equipo", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_total_abonos_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    {"st_total_orden", uno_de({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})},
    // Whoever holds recibir_abonos_st.
    {"st_editar_abono", uno_de({"recibir_abonos_st"})},
    {"st_eliminar_abono", uno_de({"recibir_abonos_st"})},
    {"st_recibir_abono", uno_de({"recibir_abonos_st"})},
    // Whoever holds une_mesas.
    {"rest_desunir_mesa", uno_de({"une_mesas"})},
    {"rest_unir_mesas", uno_de({"une_mesas"})},
    // Whoever holds ve_cocina.
    {"rest_marcar_item_cocina", uno_de({"ve_cocina"})},
    // Notas de Entrega: ver_guias.
    {"cambiar_estado_guia", uno_de({"ver_guias"})},
    {"guia_cambiar_despacho", uno_de({"ver_guias"})},
    {"resumen_guias_remision", uno_de({"ver_guias"})},
    // Bancos: ver_movimientos_bancarios.
    {"listar_movimientos_bancarios", uno_de({"ver_movimientos_bancarios"})},
    {"obtener_detalle_movimiento_bancario", uno_de({"ver_movimientos_bancarios"})},
    // Reportes: ver_reportes.
    {"exportar_inventario_pdf", uno_de({"ver_reportes"})},
    {"exportar_inventario_xlsx", uno_de({"ver_reportes"})},
    {"exportar_reporte_ventas", uno_de({"ver_reportes"})},
    {"exportar_tabla_pdf", uno_de({"ver_reportes"})},
    {"exportar_tabla_xlsx", uno_de({"ver_reportes"})},
    {"exportar_ventas_csv", uno_de({"ver_reportes"})},
    {"guardar_archivo_texto", uno_de({"ver_reportes"})},
    {"listar_libro_movimientos", uno_de({"ver_reportes"})},
    {"listar_productos_stock_negativo", uno_de({"ver_reportes"})},
    {"productos_mas_vendidos", uno_de({"ver_reportes"})},
    {"reporte_balance", uno_de({"ver_reportes"})},
    {"reporte_cxc_detalle_cliente", uno_de({"ver_reportes"})},
    {"reporte_cxc_por_cliente", uno_de({"ver_reportes"})},
    {"reporte_cxp_detalle_proveedor", uno_de({"ver_reportes"})},
    {"reporte_cxp_por_proveedor", uno_de({"ver_reportes"})},
    {"reporte_inventario_valorizado", uno_de({"ver_reportes"})},
    {"reporte_iva_mensual", uno_de({"ver_reportes"})},
    {"reporte_kardex_multi", uno_de({"ver_reportes"})},
    {"reporte_kardex_producto", uno_de({"ver_reportes"})},
    {"reporte_productos_rentabilidad", uno_de({"ver_reportes"})},
    {"reporte_utilidad", uno_de({"ver_reportes"})},
    {"reporte_valuacion_inventario", uno_de({"ver_reportes"})},
    {"reporte_ventas_filtrable", uno_de({"ver_reportes"})},
    {"reporte_ventas_filtros_disponibles", uno_de({"ver_reportes"})},
    {"reporte_ventas_por_cajero", uno_de({"ver_reportes"})},
    {"st_reporte_cancelaciones", uno_de({"ver_reportes"})},
    {"st_reporte_garantias_activas", uno_de({"ver_reportes"})},
  };
  return t;
}

TEST_F(AccesoComandos, CadaComandoPideLoQuePideSuPantalla) {
  const auto& esperadas = necesidades_esperadas();
  std::set<std::string> registrados;
  for (const auto& n : reg_.names()) {
    SCOPED_TRACE(n);
    registrados.insert(n);
    auto it = esperadas.find(n);
    ASSERT_NE(it, esperadas.end()) << "comando sin necesidad escrita en la tabla";
    const Necesidades& nec = *reg_.necesidades(n);
    EXPECT_EQ(nec.acceso, it->second.acceso);
    EXPECT_EQ(std::set<std::string>(nec.permisos.begin(), nec.permisos.end()), it->second.permisos);
  }
  for (const auto& [n, e] : esperadas) EXPECT_TRUE(registrados.contains(n)) << "en la tabla pero no registrado: " << n;
}

// Over every command: nobody signed in, a cashier without the command's
// permission, a cashier holding it and an administrator, against the need
// the table above writes for it. The refusals come before the handler, so
// each is also tried for real: with any arguments the call is refused with
// the need's kind, or (arguments first) with an argument error, and never runs.
TEST_F(AccesoComandos, TablaDeAccesoSobreCadaComando) {
  const auto& esperadas = necesidades_esperadas();
  std::vector<std::string> todas_las_claves;
  for (const auto& k : claves_de_permiso()) todas_las_claves.push_back(k);
  for (const auto& [n, e] : esperadas) {
    SCOPED_TRACE(n);
    const Necesidades* nec = reg_.necesidades(n);
    ASSERT_NE(nec, nullptr);
    struct Quien {
      std::string quien;
      std::optional<SesionActiva> sesion;
      std::optional<TipoError> refusal;  // none: admitted
    };
    const bool abierto = e.acceso == Acceso::Libre;
    const bool pide_mas = e.acceso == Acceso::Permiso || e.acceso == Acceso::Admin;
    std::vector<Quien> llamantes = {
        {"sin sesión", std::nullopt, abierto ? std::nullopt : std::optional(TipoError::SinSesion)},
        {"cajero sin permisos", cajero(), pide_mas ? std::optional(TipoError::Prohibido) : std::nullopt},
        {"administrador", admin(), std::nullopt},
    };
    // Every key but the ones that open the command's screen is not enough.
    std::vector<std::string> otras;
    for (const auto& k : todas_las_claves)
      if (!e.permisos.contains(k)) otras.push_back(k);
    llamantes.push_back({"cajero con las demás claves", cajero(permisos_de(otras)),
                         pide_mas ? std::optional(TipoError::Prohibido) : std::nullopt});
    for (const auto& p : e.permisos) llamantes.push_back({"cajero con " + p, cajero(permisos_de({p})), std::nullopt});
    for (const auto& l : llamantes) {
      SCOPED_TRACE(l.quien);
      Context c = con(l.sesion);
      auto admitido = admitir_necesidades(*nec, c);
      if (!l.refusal) {
        EXPECT_TRUE(admitido.has_value()) << (admitido ? "" : admitido.error().texto());
        continue;
      }
      ASSERT_FALSE(admitido.has_value());
      EXPECT_EQ(admitido.error().tipo, *l.refusal);
      auto r = reg_.invoke(c, n, json::object());
      ASSERT_FALSE(r.has_value()) << r->dump();
      if (r.error().tipo == TipoError::Invalido)
        EXPECT_EQ(r.error().texto().rfind("invalid args", 0), 0u) << r.error().texto();
      else
        EXPECT_EQ(r.error().tipo, *l.refusal) << r.error().texto();
    }
  }
}

// The sale screen and a till's copy of the catalogue find products for
// anyone signed in, with the cost only for whoever may see costs.
TEST_F(AccesoComandos, LaVentaNoMuestraElCostoSinVerCostos) {
  sql("INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('PAN1', 'Pan de yuca', 1.0, 0.45, 0, 10, 1)");
  struct Caso {
    const char* comando;
    json args;
    std::function<std::vector<double>(const json&)> costos;
  };
  auto de_lista = [](const json& l) {
    std::vector<double> out;
    for (const auto& p : l)
      if (p.value("codigo", json()) == "PAN1") out.push_back(p.at("precio_costo").get<double>());
    return out;
  };
  const std::vector<Caso> casos = {
      {"buscar_productos", {{"termino", "yuca"}}, de_lista},
      {"listar_productos", {{"soloActivos", true}}, de_lista},
      {"escanear_producto", {{"termino", "PAN1"}},
       [&](const json& r) {
         auto out = de_lista(r.at("resultados"));
         out.push_back(r.at("exacto").at("producto").at("precio_costo").get<double>());
         return out;
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    sesion_como(5, "Caja", "CAJERO");
    auto sin = c.costos(ok(c.comando, c.args));
    ASSERT_FALSE(sin.empty());
    for (double v : sin) EXPECT_EQ(v, 0);
    sesion_como(5, "Caja", "CAJERO", permisos_de({"ver_costos"}));
    for (double v : c.costos(ok(c.comando, c.args))) EXPECT_DOUBLE_EQ(v, 0.45);
  }
}

// Whoever manages products without seeing costs reads them as 0, and saving
// what was read keeps the stored cost; a new product of theirs starts at 0.
TEST_F(AccesoComandos, QuienNoVeCostosNoLosLeeNiLosCambia) {
  const int64_t id = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('PAN1', 'Pan de yuca', 1.0, 0.45, 0, 10, 1) RETURNING id");
  sesion_como(5, "Catálogo", "CAJERO", permisos_de({"gestionar_productos"}));
  json p = ok("obtener_producto", {{"id", id}});
  EXPECT_EQ(p.at("precio_costo").get<double>(), 0);
  // The listing is kept while the loop reads into it.
  const json catalogo = ok("listar_productos_catalogo");
  for (const auto& c : catalogo.at("precio_costo")) EXPECT_EQ(c.get<double>(), 0);
  p["precio_venta"] = 1.25;
  ok("actualizar_producto", {{"producto", p}});
  ok("guardar_producto_completo", {{"producto", p}});
  p["precio_costo"] = 9;
  ok("actualizar_producto", {{"producto", p}});
  EXPECT_EQ(sql_text("SELECT precio_costo || '|' || precio_venta FROM productos WHERE id = " + std::to_string(id)),
            "0.45|1.25");
  json nuevo = p;
  nuevo.erase("id");
  nuevo["codigo"] = "PAN2";
  nuevo["codigo_barras"] = nullptr;
  const int64_t otro = ok("crear_producto", {{"producto", nuevo}}).get<int64_t>();
  EXPECT_EQ(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(otro)), 0);

  sesion_como(5, "Catálogo", "CAJERO", permisos_de({"gestionar_productos", "ver_costos"}));
  EXPECT_DOUBLE_EQ(ok("obtener_producto", {{"id", id}}).at("precio_costo").get<double>(), 0.45);
  p["precio_costo"] = 0.5;
  ok("actualizar_producto", {{"producto", p}});
  EXPECT_EQ(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(id)), 0.5);
}

// At the till a cashier creates a customer or corrects its e-mail; credit,
// discount, category and price list are the customers screen's.
TEST_F(AccesoComandos, ElClienteDeLaVentaNoRecibeCreditoNiDescuento) {
  const int64_t categoria = sql_int(
      "INSERT INTO categorias_clientes (nombre, permite_credito, dias_credito, limite_credito, descuento_pct) "
      "VALUES ('VIP', 1, 365, 100000, 50) RETURNING id");
  const json base = {{"tipo_identificacion", "CEDULA"}, {"identificacion", "1710034065"}, {"nombre", "ANA"},
                     {"activo", true}};
  auto con = [&](json extra) {
    json c = base;
    for (auto& [k, v] : extra.items()) c[k] = v;
    return c;
  };
  const std::vector<json> pedidos_de_mas = {
      {{"limite_credito", 1e12}},  {{"descuento_pct", 100}}, {{"dias_credito", 365}},
      {{"permite_credito", true}}, {{"categoria_id", categoria}},
  };
  sesion_como(5, "Caja", "CAJERO");
  for (const auto& extra : pedidos_de_mas) {
    SCOPED_TRACE(extra.dump());
    auto r = invoke("crear_cliente", {{"cliente", con(extra)}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE nombre = 'ANA'"), 0);
  const int64_t id = ok("crear_cliente", {{"cliente", base}}).get<int64_t>();
  const std::string condiciones = "SELECT COALESCE(categoria_id, 0) || '|' || permite_credito || '|' || dias_credito || "
                                  "'|' || limite_credito || '|' || descuento_pct FROM clientes WHERE id = " +
                                  std::to_string(id);
  const std::string al_crear = sql_text(condiciones);
  EXPECT_NE(al_crear.find("|"), std::string::npos);
  EXPECT_EQ(al_crear.find("1000000000000"), std::string::npos);

  // The sale screen sends the customer back as it read it, with a new e-mail.
  json leido = ok("buscar_clientes", {{"termino", "ANA"}}).at(0);
  leido["email"] = "ana@correo.ec";
  ok("actualizar_cliente", {{"cliente", leido}});
  EXPECT_EQ(sql_text("SELECT email FROM clientes WHERE id = " + std::to_string(id)), "ana@correo.ec");
  for (const auto& extra : pedidos_de_mas) {
    SCOPED_TRACE(extra.dump());
    json c = leido;
    for (auto& [k, v] : extra.items()) c[k] = v;
    auto r = invoke("actualizar_cliente", {{"cliente", c}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  }
  EXPECT_EQ(sql_text(condiciones), al_crear);

  // Whoever manages customers sets them.
  sesion_como(6, "Gestor", "CAJERO", permisos_de({"gestionar_clientes"}));
  json c = leido;
  c["limite_credito"] = 500;
  c["dias_credito"] = 30;
  c["permite_credito"] = true;
  ok("actualizar_cliente", {{"cliente", c}});
  EXPECT_EQ(sql_text("SELECT permite_credito || '|' || dias_credito || '|' || limite_credito FROM clientes WHERE id = " +
                     std::to_string(id)),
            "1|30|500.0");
}

// A block of numbers is reserved only by a till of the network, for its own
// point, of sales notes only and no more than a till's block; asked again
// before the till has sold as many, it answers the same block and the shop's
// counter stays where it is. From this installation's window nobody
// reserves, the administrator neither: moving a counter is done in the
// sequence settings.
TEST_F(AccesoComandos, UnaCajaReservaSoloSuPropioBloque) {
  auto reserva = [](const char* tipo, int64_t cantidad, const char* pto = "002") {
    return json{{"establecimiento", "001"}, {"puntoEmision", pto}, {"tipoDocumento", tipo}, {"cantidad", cantidad}};
  };
  auto contadores = [this] {
    return sql_text("SELECT group_concat(punto_emision_codigo || tipo_documento || ':' || secuencial) FROM secuenciales");
  };
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin);
    admin ? sesion_admin() : sesion_como(5, "Caja", "CAJERO");
    auto r = invoke("reservar_secuenciales", reserva("NOTA_VENTA", 50, "001"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  }

  // A cashier without permissions signed in at a till numbering on 001-002.
  sesion_como(5, "Caja", "CAJERO");
  auto caja = [this](const std::string& terminal) { return test::como_caja_de_red(ctx_, terminal); };
  Context una = caja("t:caja-una");
  const json bloque = {{"desde", 1}, {"hasta", 50}};
  for (int i = 0; i < 100; ++i) {
    auto r = reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50));
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_EQ(*r, bloque) << i;
  }
  const std::string antes = contadores();
  EXPECT_NE(antes.find("002NOTA_VENTA:51"), std::string::npos) << antes;
  struct Caso {
    json args;
    TipoError tipo;
  };
  const Caso casos[] = {
      {reserva("FACTURA", 1), TipoError::Invalido},
      {reserva("NOTA_CREDITO", 50), TipoError::Invalido},
      {reserva("NOTA_VENTA", 51), TipoError::Invalido},
      {reserva("NOTA_VENTA", 50, "001"), TipoError::Prohibido},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.args.dump());
    auto r = reg_.invoke(una, "reservar_secuenciales", k.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, k.tipo);
  }
  EXPECT_EQ(contadores(), antes);

  // Another till gets a block of its own.
  Context otra = caja("t:caja-otra");
  EXPECT_EQ(*reg_.invoke(otra, "reservar_secuenciales", reserva("NOTA_VENTA", 50)), (json{{"desde", 51}, {"hasta", 100}}));

  // Once the till has made as many sales as its block held, it may take another.
  const int64_t p = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('P1', 'Pan', 1.0, 0.5, 0, 1000, 1) RETURNING id");
  const json venta = {{"venta",
                       {{"items", json::array({{{"producto_id", p}, {"cantidad", 1}, {"precio_unitario", 1.0},
                                                {"descuento", 0}, {"iva_porcentaje", 0}}})},
                        {"forma_pago", "EFECTIVO"},
                        {"monto_recibido", 1},
                        {"descuento", 0},
                        {"tipo_documento", "NOTA_VENTA"},
                        {"es_fiado", false}}}};
  sesion_admin();
  ASSERT_TRUE(reg_.invoke(una, "abrir_caja", {{"montoInicial", 0}}).has_value());
  for (int i = 0; i < 49; ++i) {
    auto v = reg_.invoke(una, "registrar_venta", venta);
    ASSERT_TRUE(v.has_value()) << v.error();
  }
  EXPECT_EQ(*reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50)), bloque);
  ASSERT_TRUE(reg_.invoke(una, "registrar_venta", venta).has_value());
  auto nuevo = reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50));
  ASSERT_TRUE(nuevo.has_value()) << nuevo.error();
  EXPECT_EQ((*nuevo)["desde"], 151);
}

// Purchases with nobody signed in were recorded under "ADMIN"; now they need
// a user holding the purchases permission and are recorded under that user.
TEST_F(AccesoComandos, LasComprasPidenElPermisoYQuedanANombreDelUsuario) {
  const int64_t p = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('P1', 'Pan', 1.0, 0.5, 0, 10, 1) RETURNING id");
  sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (1, '1790012345001', 'Molinos')");
  const json compra = {{"compra",
                        {{"proveedor_id", 1},
                         {"items", {{{"producto_id", p}, {"cantidad", 2}, {"precio_unitario", 0.5}, {"iva_porcentaje", 0}}}},
                         {"forma_pago", "EFECTIVO"},
                         {"es_credito", false}}}};

  sin_sesion();
  auto fuera = invoke("registrar_compra", compra);
  ASSERT_FALSE(fuera.has_value());
  EXPECT_EQ(fuera.error().tipo, TipoError::SinSesion);
  sesion_como(5, "Caja", "CAJERO");
  auto sin_permiso = invoke("registrar_compra", compra);
  ASSERT_FALSE(sin_permiso.has_value());
  EXPECT_EQ(sin_permiso.error().tipo, TipoError::Prohibido);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 0);

  sesion_como(5, "Rosa", "CAJERO", R"({"gestionar_compras":true})");
  ok("registrar_compra", compra);
  EXPECT_EQ(sql_text("SELECT usuario FROM compras"), "Rosa");
}

// A missing permission is "forbidden" (403 on the network), also for the
// commands whose handlers used to check it themselves and answered "invalid".
TEST_F(AccesoComandos, ElPermisoQueFaltaEsProhibido) {
  const int64_t categoria = sql_int("INSERT INTO categorias (nombre) VALUES ('Bebidas') RETURNING id");
  const int64_t producto = sql_int("INSERT INTO productos (codigo, nombre) VALUES ('B1', 'Agua') RETURNING id");
  struct Caso {
    const char* comando;
    json args;
    std::string texto;
    std::string permiso_que_basta;
  };
  const std::vector<Caso> casos = {
      {"eliminar_producto", {{"id", producto}}, "No tiene permiso para eliminar productos.", "eliminar_productos"},
      {"eliminar_categoria", {{"id", categoria}}, "No tiene permiso para eliminar categorías.", "eliminar_productos"},
      {"anular_venta", {{"ventaId", 999}, {"motivo", "x"}}, "No tiene permisos para anular ventas", "anular_ventas"},
      {"anular_venta", {{"ventaId", 999}, {"motivo", "x"}}, "No tiene permisos para anular ventas", "crear_nota_credito"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    sesion_como(5, "Caja", "CAJERO");
    auto r = invoke(c.comando, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
    EXPECT_EQ(r.error().texto(), c.texto);
    // Holding the key gets past the gate.
    sesion_como(5, "Caja", "CAJERO", permisos_de({c.permiso_que_basta}));
    auto con_permiso = invoke(c.comando, c.args);
    if (!con_permiso) {
      EXPECT_NE(con_permiso.error().tipo, TipoError::Prohibido) << con_permiso.error().texto();
    }
  }
}

}  // namespace
}  // namespace pos::test

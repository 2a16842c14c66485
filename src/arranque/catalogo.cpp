#include "arranque/catalogo.hpp"

#include <algorithm>

namespace pos {

namespace {

// The commands not built yet: name, whether it waits on outside services, and
// its business area. A command leaves this table when its area declares it.
constexpr EntradaCatalogo kPlan[] = {
    {"crear_respaldo", false, 27},
    {"restaurar_respaldo", false, 27},
    {"rest_listar_zonas", false, 21},
    {"rest_crear_zona", false, 21},
    {"rest_actualizar_zona", false, 21},
    {"rest_eliminar_zona", false, 21},
    {"rest_crear_mesa", false, 21},
    {"rest_actualizar_mesa", false, 21},
    {"rest_eliminar_mesa", false, 21},
    {"rest_listar_mesas_con_estado", false, 21},
    {"rest_abrir_pedido", false, 21},
    {"rest_obtener_pedido", false, 21},
    {"rest_obtener_pedido_mesa", false, 21},
    {"rest_listar_pedidos_abiertos", false, 21},
    {"rest_cancelar_pedido", false, 21},
    {"rest_agregar_item", false, 21},
    {"rest_actualizar_item_cantidad", false, 21},
    {"rest_eliminar_item", false, 21},
    {"rest_enviar_cocina", false, 21},
    {"rest_listar_items_cocina_pendientes", false, 21},
    {"rest_marcar_item_cocina", false, 21},
    {"rest_pedir_cuenta", false, 21},
    {"rest_cerrar_pedido", false, 21},
    {"rest_registrar_abono", false, 21},
    {"rest_listar_abonos_holding_caja", false, 21},
    {"rest_imprimir_pre_cuenta", false, 21},
    {"rest_imprimir_comanda_cocina", false, 21},
    {"rest_unir_mesas", false, 21},
    {"rest_desunir_mesa", false, 21},
    {"rest_listar_mesas_libres_para_unir", false, 21},
    {"rest_dividir_cuenta", false, 21},
    {"rest_listar_subcuentas", false, 21},
    {"rest_cancelar_division", false, 21},
    {"rest_marcar_subcuenta_cobrada", false, 21},
    {"rest_producto_division_id", false, 21},
    {"encolar_operacion", false, 24},
    {"listar_cola_offline", false, 24},
    {"marcar_operacion_enviada", false, 24},
    {"marcar_operacion_error", false, 24},
    {"contar_cola_offline", false, 24},
    {"buscar_productos_offline", false, 24},
    {"guardar_secuenciales_reservados", false, 24},
    {"obtener_secuencial_offline", false, 24},
    {"app_listar_dispositivos", false, 25},
    {"app_revocar_dispositivo", false, 25},
    {"app_eliminar_dispositivo", false, 25},
    {"app_generar_qr_emparejamiento", false, 25},
    {"listar_oauth_email_cuentas", false, 27},
    {"guardar_oauth_email_cuenta", false, 27},
    {"eliminar_oauth_email_cuenta", false, 27},
    {"toggle_oauth_email_cuenta", false, 27},
    {"iniciar_oauth_email_gmail", false, 27},
    {"estado_backup_cloud", false, 27},
    {"guardar_gdrive_tokens", false, 27},
    {"desconectar_gdrive", false, 27},
    {"sincronizar_cache_productos", true, 24},
    {"conectar_gdrive", true, 27},
    {"ejecutar_backup_cloud", true, 27},
    {"backup_cloud_gdrive", true, 27},
    {"backup_cloud_premium", true, 27},
};

}  // namespace

std::vector<EntradaCatalogo> catalogo_comandos(const CommandRegistry& reg) {
  std::vector<EntradaCatalogo> out;
  for (const auto& n : reg.names()) out.push_back({n, reg.modo(n) == Modo::Async, reg.area(n), true});
  for (const auto& e : kPlan)
    if (!reg.has(e.nombre)) out.push_back(e);
  std::stable_sort(out.begin(), out.end(),
                   [](const EntradaCatalogo& a, const EntradaCatalogo& b) { return a.subsistema < b.subsistema; });
  return out;
}

std::span<const EntradaCatalogo> plan_comandos() { return kPlan; }

void imprimir_catalogo(const CommandRegistry& reg, std::FILE* out) {
  for (const auto& e : catalogo_comandos(reg))
    std::fprintf(out, "%.*s\t%s\t%d\t%s\n", static_cast<int>(e.nombre.size()), e.nombre.data(),
                 e.asincrono ? "async" : "sync", e.subsistema, e.construido ? "built" : "missing");
}

}  // namespace pos

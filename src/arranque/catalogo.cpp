#include "arranque/catalogo.hpp"

#include <algorithm>

namespace pos {

namespace {

// The commands not built yet: name, whether it waits on outside services, and
// its business area. A command leaves this table when its area declares it.
constexpr EntradaCatalogo kPlan[] = {
    {"crear_respaldo", false, 27},
    {"restaurar_respaldo", false, 27},
    {"crear_orden_servicio", false, 22},
    {"actualizar_orden_servicio", false, 22},
    {"cambiar_estado_orden", false, 22},
    {"obtener_orden_servicio", false, 22},
    {"listar_ordenes_servicio", false, 22},
    {"buscar_ordenes_por_equipo", false, 22},
    {"historial_movimientos_orden", false, 22},
    {"eliminar_orden_servicio", false, 22},
    {"agregar_imagen_orden", false, 22},
    {"listar_imagenes_orden", false, 22},
    {"eliminar_imagen_orden", false, 22},
    {"cobrar_orden_servicio", false, 22},
    {"imprimir_orden_servicio_pdf", false, 22},
    {"st_listar_tipos_equipo", false, 23},
    {"st_crear_tipo_equipo", false, 23},
    {"st_actualizar_tipo_equipo", false, 23},
    {"st_eliminar_tipo_equipo", false, 23},
    {"st_listar_marcas", false, 23},
    {"st_crear_marca", false, 23},
    {"st_actualizar_marca", false, 23},
    {"st_eliminar_marca", false, 23},
    {"st_listar_modelos", false, 23},
    {"st_crear_modelo", false, 23},
    {"st_actualizar_modelo", false, 23},
    {"st_eliminar_modelo", false, 23},
    {"st_listar_arbol_completo", false, 23},
    {"st_historial_filtrable", false, 23},
    {"st_listar_abonos", false, 23},
    {"st_abonos_por_venta", false, 23},
    {"st_recibir_abono", false, 23},
    {"st_editar_abono", false, 23},
    {"st_eliminar_abono", false, 23},
    {"st_total_abonos_orden", false, 23},
    {"st_cancelar_orden", false, 23},
    {"st_listar_holdings_caja", false, 23},
    {"st_listar_items_orden", false, 23},
    {"st_agregar_item_orden", false, 23},
    {"st_actualizar_item_orden", false, 23},
    {"st_eliminar_item_orden", false, 23},
    {"st_total_orden", false, 23},
    {"st_reporte_cancelaciones", false, 23},
    {"st_reporte_garantias_activas", false, 23},
    {"listar_oauth_email_cuentas", false, 27},
    {"guardar_oauth_email_cuenta", false, 27},
    {"eliminar_oauth_email_cuenta", false, 27},
    {"toggle_oauth_email_cuenta", false, 27},
    {"iniciar_oauth_email_gmail", false, 27},
    {"estado_backup_cloud", false, 27},
    {"guardar_gdrive_tokens", false, 27},
    {"desconectar_gdrive", false, 27},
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

#pragma once
// The service reports of the reports screen: the orders cancelled in a period
// with the advances handed back, and the delivered orders still under warranty.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/record.hpp"

namespace pos::servicio {

struct OrdenCancelada {
  int64_t orden_id = 0;
  std::string numero;
  std::string fecha_ingreso;
  std::optional<std::string> fecha_cancelacion;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::string equipo_descripcion;
  std::optional<std::string> equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> usuario_cancelacion;
  std::optional<std::string> observacion;
  int64_t abonos_devueltos = 0;
  double monto_devuelto = 0;
  POS_RECORD(OrdenCancelada, POS_ALL, POS_REQ(orden_id), POS_REQ(numero), POS_REQ(fecha_ingreso),
             POS_OPT(fecha_cancelacion), POS_OPT(cliente_nombre), POS_OPT(cliente_telefono),
             POS_REQ(equipo_descripcion), POS_OPT(equipo_marca), POS_OPT(equipo_modelo), POS_OPT(usuario_cancelacion),
             POS_OPT(observacion), POS_REQ(abonos_devueltos), POS_REQ(monto_devuelto))
};

struct ReporteCancelaciones {
  int64_t total_canceladas = 0;
  int64_t total_abonos_devueltos = 0;
  double monto_total_devuelto = 0;
  std::vector<OrdenCancelada> ordenes;
  POS_RECORD(ReporteCancelaciones, POS_ALL, POS_REQ(total_canceladas), POS_REQ(total_abonos_devueltos),
             POS_REQ(monto_total_devuelto), POS_REQ(ordenes))
};

struct GarantiaActiva {
  int64_t orden_id = 0;
  std::string numero;
  std::optional<std::string> fecha_entrega;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::string equipo_descripcion;
  std::optional<std::string> equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  int64_t garantia_dias = 0;
  std::string fecha_vence;
  int64_t dias_restantes = 0;
  double monto_final = 0;
  POS_RECORD(GarantiaActiva, POS_ALL, POS_REQ(orden_id), POS_REQ(numero), POS_OPT(fecha_entrega),
             POS_OPT(cliente_nombre), POS_OPT(cliente_telefono), POS_REQ(equipo_descripcion), POS_OPT(equipo_marca),
             POS_OPT(equipo_modelo), POS_OPT(equipo_serie), POS_REQ(garantia_dias), POS_REQ(fecha_vence),
             POS_REQ(dias_restantes), POS_REQ(monto_final))
};

struct ReporteGarantiasActivas {
  int64_t total_activas = 0;
  int64_t total_por_vencer_30d = 0;
  std::vector<GarantiaActiva> ordenes;
  POS_RECORD(ReporteGarantiasActivas, POS_ALL, POS_REQ(total_activas), POS_REQ(total_por_vencer_30d), POS_REQ(ordenes))
};

// The orders cancelled between two days (both included; by default the last
// 30 days up to today). The days are bound, never written into the statement.
ReporteCancelaciones reporte_cancelaciones(Conn& c, const std::optional<std::string>& desde,
                                           const std::optional<std::string>& hasta);

// The delivered orders whose warranty runs until today or later, the first to
// expire first.
ReporteGarantiasActivas reporte_garantias_activas(Conn& c);

// Adds the service report commands.
void register_reportes_servicio(CommandRegistry& reg);

}  // namespace pos::servicio

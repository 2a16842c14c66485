#pragma once
// The service history: every order that matches the filters the person set
// (customer, equipment, catalogue entry, state, reception days), newest first,
// with their count and the sum of their final amounts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/record.hpp"

namespace pos::servicio {

struct FiltrosHistorial {
  std::optional<int64_t> cliente_id;
  std::optional<std::string> busqueda_cliente;
  std::optional<std::string> identificador_equipo;
  std::optional<std::string> placa;
  std::optional<std::string> serie;
  std::optional<int64_t> tipo_equipo_id;
  std::optional<int64_t> marca_id;
  std::optional<int64_t> modelo_id;
  std::optional<std::string> estado;
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  std::optional<int64_t> limite;
  POS_RECORD(FiltrosHistorial, POS_ALL, POS_OPT(cliente_id), POS_OPT(busqueda_cliente), POS_OPT(identificador_equipo),
             POS_OPT(placa), POS_OPT(serie), POS_OPT(tipo_equipo_id), POS_OPT(marca_id), POS_OPT(modelo_id),
             POS_OPT(estado), POS_OPT(fecha_desde), POS_OPT(fecha_hasta), POS_OPT(limite))
};

struct OrdenHistorial {
  int64_t id = 0;
  std::string numero;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_identificacion;
  std::string tipo_equipo;
  std::string equipo_descripcion;
  std::optional<std::string> equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  std::optional<std::string> equipo_placa;
  std::string problema_reportado;
  std::string estado;
  std::string fecha_ingreso;
  std::optional<std::string> fecha_entrega;
  double presupuesto = 0;
  double monto_final = 0;
  std::optional<int64_t> venta_id;
  POS_RECORD(OrdenHistorial, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_OPT(cliente_id), POS_OPT(cliente_nombre),
             POS_OPT(cliente_identificacion), POS_REQ(tipo_equipo), POS_REQ(equipo_descripcion), POS_OPT(equipo_marca),
             POS_OPT(equipo_modelo), POS_OPT(equipo_serie), POS_OPT(equipo_placa), POS_REQ(problema_reportado),
             POS_REQ(estado), POS_REQ(fecha_ingreso), POS_OPT(fecha_entrega), POS_REQ(presupuesto),
             POS_REQ(monto_final), POS_OPT(venta_id))
};

struct HistorialServicio {
  bool ok = true;
  std::vector<OrdenHistorial> ordenes;
  int64_t total = 0;
  double total_monto = 0;
  POS_RECORD(HistorialServicio, POS_ALL, POS_REQ(ok), POS_REQ(ordenes), POS_REQ(total), POS_REQ(total_monto))
};

// Runs the filtered history; every value the person typed reaches the
// database as a bound parameter. Throws DbError. Caller holds the lock.
HistorialServicio historial_filtrable(Conn& c, const FiltrosHistorial& f);

// Adds the history command.
void register_historial(CommandRegistry& reg);

}  // namespace pos::servicio

#pragma once
// Transfer records of the technical service: the service order as the screens
// and the phone exchange it, one entry of its state history, one photograph,
// and the shorter forms the mobile routes answer.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/record.hpp"

namespace pos {

// What an order's state lets a person do now, as the back end decides it: the
// screens offer exactly these actions and keep no rule of their own.
// `cambiar_estado`: the manual state buttons; `modificar_items`: add, change
// or remove lines; `recibir_abono`: take an advance; `cancelar` and `cobrar`:
// the two flows that close an order.
struct AccionesOrden {
  bool cambiar_estado = false;
  bool modificar_items = false;
  bool recibir_abono = false;
  bool cancelar = false;
  bool cobrar = false;
  bool editar = false;    // its intake, diagnosis, warranty and other fields
  bool eliminar = false;
  POS_RECORD(AccionesOrden, POS_ALL, POS_REQ(cambiar_estado), POS_REQ(modificar_items), POS_REQ(recibir_abono),
             POS_REQ(cancelar), POS_REQ(cobrar), POS_REQ(editar), POS_REQ(eliminar))
};

// One repair order (an `ordenes_servicio` row, without its balance).
// `equipo_descripcion` and `problema_reportado` must be present; `tipo_equipo`,
// `estado`, the two amounts and the warranty days take their defaults when
// absent but refuse null. The array form needs the first 31 fields (the three
// catalogue ids may be left off). `acciones` is filled by every read and
// ignored when the order is written.
struct OrdenServicio {
  std::optional<int64_t> id;
  std::optional<std::string> numero;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::string tipo_equipo = "GENERAL";
  std::string equipo_descripcion;
  std::optional<std::string> equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  std::optional<std::string> equipo_placa;
  std::optional<int64_t> equipo_kilometraje;
  std::optional<int64_t> equipo_kilometraje_proximo;
  std::optional<int64_t> equipo_kilometraje_intervalo;
  std::optional<int64_t> equipo_kilometraje_salida;
  std::optional<std::string> accesorios;
  std::string problema_reportado;
  std::optional<std::string> diagnostico;
  std::optional<std::string> trabajo_realizado;
  std::optional<std::string> observaciones;
  std::optional<int64_t> tecnico_id;
  std::optional<std::string> tecnico_nombre;
  std::string estado = "RECIBIDO";
  std::optional<std::string> fecha_ingreso;
  std::optional<std::string> fecha_promesa;
  std::optional<std::string> fecha_entrega;
  double presupuesto = 0;
  double monto_final = 0;
  int64_t garantia_dias = 0;
  std::optional<int64_t> venta_id;
  std::optional<std::string> usuario_creador;
  std::optional<int64_t> tipo_equipo_id;
  std::optional<int64_t> marca_id;
  std::optional<int64_t> modelo_id;
  std::optional<AccionesOrden> acciones;
  POS_RECORD(OrdenServicio, 31, POS_OPT(id), POS_OPT(numero), POS_OPT(cliente_id), POS_OPT(cliente_nombre),
             POS_OPT(cliente_telefono), POS_DEF(tipo_equipo), POS_REQ(equipo_descripcion), POS_OPT(equipo_marca),
             POS_OPT(equipo_modelo), POS_OPT(equipo_serie), POS_OPT(equipo_placa), POS_OPT(equipo_kilometraje),
             POS_OPT(equipo_kilometraje_proximo), POS_OPT(equipo_kilometraje_intervalo),
             POS_OPT(equipo_kilometraje_salida), POS_OPT(accesorios), POS_REQ(problema_reportado),
             POS_OPT(diagnostico), POS_OPT(trabajo_realizado), POS_OPT(observaciones), POS_OPT(tecnico_id),
             POS_OPT(tecnico_nombre), POS_DEF(estado), POS_OPT(fecha_ingreso), POS_OPT(fecha_promesa),
             POS_OPT(fecha_entrega), POS_DEF(presupuesto), POS_DEF(monto_final), POS_DEF(garantia_dias),
             POS_OPT(venta_id), POS_OPT(usuario_creador), POS_OPT(tipo_equipo_id), POS_OPT(marca_id),
             POS_OPT(modelo_id), POS_OPT(acciones))
};

// One entry of an order's state history (`ordenes_servicio_movimientos`).
struct MovimientoOrden {
  int64_t id = 0;
  std::optional<std::string> estado_anterior;
  std::string estado_nuevo;
  std::optional<std::string> observacion;
  std::optional<std::string> usuario;
  std::string fecha;
  POS_RECORD(MovimientoOrden, POS_ALL, POS_REQ(id), POS_OPT(estado_anterior), POS_REQ(estado_nuevo),
             POS_OPT(observacion), POS_OPT(usuario), POS_REQ(fecha))
};

// One photograph of an order (`ordenes_servicio_imagenes`); its keys are
// written in alphabetical order.
struct ImagenOrden {
  std::optional<std::string> descripcion;
  std::string fecha;
  int64_t id = 0;
  std::string imagen_base64;
  std::string tipo;
  POS_RECORD(ImagenOrden, POS_ALL, POS_OPT(descripcion), POS_REQ(fecha), POS_REQ(id), POS_REQ(imagen_base64),
             POS_REQ(tipo))
};

// ---------------------------------------------------------------- the phone's forms

// One photograph as the phone receives it.
struct ImagenOrdenApp {
  int64_t id = 0;
  std::string tipo;
  std::string imagen_base64;
  std::optional<std::string> descripcion;
  POS_RECORD(ImagenOrdenApp, POS_ALL, POS_REQ(id), POS_REQ(tipo), POS_REQ(imagen_base64), POS_OPT(descripcion))
};

#define POS_CAMPOS_ORDEN_APP                                                                                        \
  POS_REQ(id), POS_REQ(numero), POS_REQ(estado), POS_OPT(cliente_nombre), POS_OPT(cliente_telefono),                \
      POS_REQ(equipo_descripcion), POS_OPT(equipo_marca), POS_OPT(equipo_modelo), POS_OPT(equipo_serie),            \
      POS_OPT(equipo_placa), POS_REQ(problema_reportado), POS_REQ(presupuesto), POS_REQ(monto_final),              \
      POS_REQ(fecha_ingreso), POS_OPT(fecha_promesa), POS_OPT(tecnico_id), POS_OPT(tecnico_nombre)

// One order of the phone's list of a technician's orders.
struct OrdenAppResumen {
  int64_t id = 0;
  std::string numero;
  std::string estado;
  std::optional<std::string> cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::string equipo_descripcion;
  std::optional<std::string> equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  std::optional<std::string> equipo_placa;
  std::string problema_reportado;
  double presupuesto = 0;
  double monto_final = 0;
  std::string fecha_ingreso;
  std::optional<std::string> fecha_promesa;
  std::optional<int64_t> tecnico_id;
  std::optional<std::string> tecnico_nombre;
  POS_RECORD(OrdenAppResumen, POS_ALL, POS_CAMPOS_ORDEN_APP)
};

// One order as the phone shows it, with its photographs.
struct OrdenAppDetalle : OrdenAppResumen {
  std::optional<std::string> diagnostico;
  std::optional<std::string> trabajo_realizado;
  std::optional<std::string> observaciones;
  std::optional<std::string> accesorios;
  int64_t garantia_dias = 0;
  std::vector<ImagenOrdenApp> imagenes;
  POS_RECORD(OrdenAppDetalle, POS_ALL, POS_CAMPOS_ORDEN_APP, POS_OPT(diagnostico), POS_OPT(trabajo_realizado),
             POS_OPT(observaciones), POS_OPT(accesorios), POS_REQ(garantia_dias), POS_REQ(imagenes))
};

#undef POS_CAMPOS_ORDEN_APP

// The body with which the phone receives a new order.
struct CrearOrdenReq {
  std::string cliente_nombre;
  std::optional<std::string> cliente_telefono;
  std::optional<std::string> cliente_identificacion;
  std::string tipo_equipo;
  std::string equipo_descripcion;
  std::optional<std::string> equipo_marca;
  std::optional<std::string> equipo_modelo;
  std::optional<std::string> equipo_serie;
  std::optional<std::string> equipo_placa;
  std::optional<std::string> accesorios;
  std::string problema_reportado;
  std::optional<double> presupuesto;
  POS_RECORD(CrearOrdenReq, POS_ALL, POS_REQ(cliente_nombre), POS_OPT(cliente_telefono), POS_OPT(cliente_identificacion),
             POS_REQ(tipo_equipo), POS_REQ(equipo_descripcion), POS_OPT(equipo_marca), POS_OPT(equipo_modelo),
             POS_OPT(equipo_serie), POS_OPT(equipo_placa), POS_OPT(accesorios), POS_REQ(problema_reportado),
             POS_OPT(presupuesto))
};

}  // namespace pos

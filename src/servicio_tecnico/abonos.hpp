#pragma once
// Advance payments on service orders: money taken into the drawer of the open
// cash session and held there until the order is charged (the payment is then
// applied to the sale) or cancelled (it is handed back). Also the cancellation
// of an order and the list of held payments of a cash session.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/record.hpp"

namespace pos::servicio {

struct EstadoOrden;

// What an advance lets a person do with it: correct it or take it back.
struct AccionesAbono {
  bool editar = false;
  bool eliminar = false;
  POS_RECORD(AccionesAbono, POS_ALL, POS_REQ(editar), POS_REQ(eliminar))
};

// An advance of an order and, in every list of them, what its state allows.
struct AbonoServicio {
  int64_t id = 0;
  int64_t orden_id = 0;
  double monto = 0;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> referencia_pago;
  std::optional<int64_t> caja_id;
  std::string estado;
  std::optional<int64_t> venta_id_aplicado;
  std::optional<std::string> fecha;
  std::optional<std::string> fecha_aplicado;
  std::optional<std::string> fecha_devuelto;
  std::optional<std::string> usuario_nombre;
  std::optional<std::string> observacion;
  std::optional<AccionesAbono> acciones;
  POS_RECORD(AbonoServicio, POS_ALL, POS_REQ(id), POS_REQ(orden_id), POS_REQ(monto), POS_REQ(forma_pago),
             POS_OPT(banco_id), POS_OPT(banco_nombre), POS_OPT(referencia_pago), POS_OPT(caja_id), POS_REQ(estado),
             POS_OPT(venta_id_aplicado), POS_OPT(fecha), POS_OPT(fecha_aplicado), POS_OPT(fecha_devuelto),
             POS_OPT(usuario_nombre), POS_OPT(observacion), POS_OPT(acciones))
};

// What an advance in state `estado` ("HOLDING", "APLICADO", "DEVUELTO") of an
// order in state `orden` allows: only one still held for an order still open
// is corrected or taken back; one applied to a sale or handed back, or held
// on an order already closed, is a record of the drawer.
AccionesAbono acciones_abono(std::string_view estado, const EstadoOrden& orden);

// The refusal of editing (`eliminar` false) or deleting an advance, or
// nothing when its state and its order's allow it.
std::optional<std::string> negativa_cambiar_abono(bool eliminar, std::string_view estado, const EstadoOrden& orden);

// One held payment with its order, as the cash register lists it.
struct HoldingCaja {
  int64_t abono_id = 0;
  int64_t orden_id = 0;
  std::string orden_numero;
  std::optional<std::string> cliente_nombre;
  std::string equipo_descripcion;
  double monto = 0;
  std::string forma_pago;
  std::string fecha;
  std::optional<std::string> usuario_nombre;
  POS_RECORD(HoldingCaja, POS_ALL, POS_REQ(abono_id), POS_REQ(orden_id), POS_REQ(orden_numero),
             POS_OPT(cliente_nombre), POS_REQ(equipo_descripcion), POS_REQ(monto), POS_REQ(forma_pago), POS_REQ(fecha),
             POS_OPT(usuario_nombre))
};

// What the cancellation answers: how many held payments went back and how much.
struct ResultadoCancelacion {
  bool ok = true;
  int64_t abonos_devueltos = 0;
  double monto_devuelto = 0;
  POS_RECORD(ResultadoCancelacion, POS_ALL, POS_REQ(ok), POS_REQ(abonos_devueltos), POS_REQ(monto_devuelto))
};

// Who receives, edits or cancels.
struct Usuario {
  std::optional<int64_t> id;
  std::string nombre;
};

struct NuevoAbono {
  int64_t orden_id = 0;
  double monto = 0;
  std::string forma_pago;
  std::optional<int64_t> banco_id;
  std::optional<std::string> referencia_pago;
  std::optional<std::string> observacion;
};

// Receives an advance into cash session `caja` (the receiver's own open
// drawer; "Debes abrir la caja antes de recibir abonos" without one) and
// answers its id. Caller holds the lock.
Result<int64_t> recibir_abono(Conn& c, const NuevoAbono& a, const Usuario& u, std::optional<int64_t> caja);

// The payments of an order, newest first. Throws DbError. Caller holds the lock.
std::vector<AbonoServicio> listar_abonos(Conn& c, int64_t orden_id);

// The sum of the order's held payments; 0 when it cannot be read.
double total_abonos_orden(Conn& c, int64_t orden_id);

// Cancels an order and hands back its held payments from cash session
// `caja` (the canceller's own open drawer, none when it has none open), in
// one transaction. Caller holds the lock.
Result<ResultadoCancelacion> cancelar_orden(Conn& c, int64_t orden_id, const std::optional<std::string>& observacion,
                                            const std::string& usuario, std::optional<int64_t> caja);

// Adds the advance-payment, cancellation and held-payment commands.
void register_abonos(CommandRegistry& reg);

}  // namespace pos::servicio

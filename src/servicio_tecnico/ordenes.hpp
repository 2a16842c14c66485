#pragma once
// Service orders: intake, rewriting, reading, listing, search and deletion,
// their states with the history of every change, and their photographs.
//
// The operations below work on a connection whose Database lock the caller
// holds; the commands are thin wrappers over them, and the phone's routes call
// the same functions, so both sides write the same rows. A DbError they throw
// reaches the caller's reply as its text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/json.hpp"
#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/servicio_tecnico.hpp"

namespace pos {

// Adds the service-order commands (intake, states, history, photographs).
void register_servicio_tecnico_ordenes(CommandRegistry& reg);

namespace servicio_tecnico {

// The states an order can be in. Texts are compared exactly (same case).
inline constexpr std::string_view kRecibido = "RECIBIDO";
inline constexpr std::string_view kListo = "LISTO";
inline constexpr std::string_view kEntregado = "ENTREGADO";
inline constexpr std::string_view kEntregadoParcial = "ENTREGADO_PARCIAL";
inline constexpr std::string_view kCancelada = "CANCELADA";  // cancelled, its held advances returned
inline constexpr std::string_view kCancelado = "CANCELADO";  // deleted after it had been sold

// The name written for changes made while nobody is signed in.
inline constexpr std::string_view kUsuarioSistema = "Sistema";

// Delivered or cancelled: such an order is left only through its own flows.
bool estado_cerrado(std::string_view estado);

// The states a person moves an order between by hand: RECIBIDO,
// DIAGNOSTICANDO, EN_REPARACION, ESPERANDO_REPUESTOS, LISTO and GARANTIA.
bool estado_de_trabajo(std::string_view estado);

// The signed-in user's name, or "Sistema".
std::string nombre_usuario(const Context& ctx);

// The sequence number of the next order: one more than the largest number
// after the "OT-" or the older "OS-" prefix (any letter case), 1 when there
// is none or the read fails.
int64_t siguiente_numero_orden(Conn& c);

// "OT-" and the sequence number with at least six digits.
std::string numero_orden(int64_t secuencia);

// The next-service mileage stored at creation / at an update.
std::optional<int64_t> kilometraje_proximo_al_crear(const OrdenServicio& o);
std::optional<int64_t> kilometraje_proximo_al_actualizar(const OrdenServicio& o);

// Stores a new order numbered here, with its first history row (no previous
// state, the order's state, `observacion`, `usuario`) in one transaction.
// Ignores the record's id, number, dates, final amount, sale and creator;
// refuses a closed state (an order is closed only by its charge or its
// cancellation). Returns the new id. Throws DbError (a catalogue id that
// names no row).
Result<int64_t> crear_orden(Conn& c, const OrdenServicio& o, const std::string& usuario,
                    std::string_view observacion = "Orden creada");

// Rewrites the order `o.id` (required: "ID requerido"); its number, state,
// dates, sale, creator and balance are never touched.
Result<void> actualizar_orden(Conn& c, const OrdenServicio& o);

// The order with this id. Throws DbError ("Orden de servicio no encontrada", a FilaNoEncontrada, when there
// is none; a column of the wrong type names it).
OrdenServicio leer_orden(Conn& c, int64_t id);

// The filters of the order listing; every one is optional.
struct FiltroOrdenes {
  std::optional<std::string> estado;
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  std::optional<int64_t> tecnico_id;
};

// The orders that pass the filters, newest intake first.
std::vector<OrdenServicio> listar_ordenes(Conn& c, const FiltroOrdenes& f);

// The 50 newest orders whose serial, plate, description, customer name,
// customer identification or number contains `texto` (trimmed; "%" and "_"
// match themselves).
std::vector<OrdenServicio> buscar_ordenes(Conn& c, std::string_view texto);

// Deletes an open order that has no advance payments and no items. Refuses
// a closed one (charged, delivered or cancelled), which stays as the record
// of what was done, and one with advances or items.
Result<void> eliminar_orden(Conn& c, int64_t id);

// The manual change of state: a working state to any other working state,
// with a history row. A closed state is neither left nor reached here, and a
// text that names no state is refused. An unknown order changes nothing.
Result<void> cambiar_estado(Conn& c, int64_t orden_id, const std::string& nuevo,
                            const std::optional<std::string>& observacion, const std::string& usuario);

// Appends one history row (fecha: now). Throws DbError.
void anotar_movimiento(Conn& c, int64_t orden_id, const std::optional<std::string>& anterior,
                       std::string_view nuevo, const std::optional<std::string>& observacion,
                       std::string_view usuario);

// The order's history, newest first.
std::vector<MovimientoOrden> historial(Conn& c, int64_t orden_id);

// Limits of the photographs of one order.
inline constexpr size_t kMaxImagenesPorOrden = 30;
inline constexpr size_t kMaxTextoImagen = 7 * 1024 * 1024;  // base64 of a 5 MiB picture

// Why a picture text cannot be stored (empty, blanks only, or over
// kMaxTextoImagen), or nothing when it can.
std::optional<std::string> error_imagen(const std::string& imagen_base64);

// Adds a photograph (kept as the base64 text given) to an existing order.
// Refuses an empty or oversized picture and an order already holding
// kMaxImagenesPorOrden. Returns the image's id.
Result<int64_t> agregar_imagen(Conn& c, int64_t orden_id, const std::string& tipo, const std::string& imagen_base64,
                               const std::optional<std::string>& descripcion);

// The order's photographs, newest first.
std::vector<ImagenOrden> listar_imagenes(Conn& c, int64_t orden_id);

// Deletes one photograph; an unknown id changes nothing.
void eliminar_imagen(Conn& c, int64_t imagen_id);

// ---------------------------------------------------------------- the phone's forms

// Records the diagnosis, the work done and the remarks of an order; a value
// left out keeps the stored one, an empty text empties it. Refuses an order
// that does not exist ("Orden no encontrada", NoEncontrado).
Result<void> guardar_diagnostico(Conn& c, int64_t orden_id, const std::optional<std::string>& diagnostico,
                                 const std::optional<std::string>& trabajo_realizado,
                                 const std::optional<std::string>& observaciones);

// The order a phone sends: state "RECIBIDO", the customer's name, the
// equipment's description and the problem trimmed, no customer row.
OrdenServicio orden_desde_app(const CrearOrdenReq& r);

// Stores the order a phone sends, with `tecnico_id`/`tecnico` as its
// technician and the one who records it, and the remark "Creada desde app
// móvil". Refuses a blank customer name, description or problem. The order
// is linked to the customer whose identification, else phone, else name
// (letter case aside) matches: one look-up, by the first of them sent.
// Returns the new id.
Result<int64_t> crear_orden_app(Conn& c, const CrearOrdenReq& r, int64_t tecnico_id, const std::string& tecnico);

// The most orders the phone's list carries.
inline constexpr int64_t kMaxOrdenesApp = 500;

// The phone's work list: the orders of technician `tecnico_id` (all of them
// when empty), in the order to work on them (in repair, diagnosing, waiting
// for parts, received, ready, then the rest), earliest promise first (no
// promise last), newest first among equals; at most kMaxOrdenesApp.
std::vector<OrdenAppResumen> ordenes_app(Conn& c, std::optional<int64_t> tecnico_id);

// An order in the phone's list form, and in its detail form with its
// photographs in the order they were taken. detalle_app throws DbError for an
// unknown order.
OrdenAppResumen resumen_app(const OrdenServicio& o);
OrdenAppDetalle detalle_app(Conn& c, int64_t orden_id);

}  // namespace servicio_tecnico
}  // namespace pos

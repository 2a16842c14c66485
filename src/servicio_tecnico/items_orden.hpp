#pragma once
// The lines of a service order (spare parts from the catalogue and work typed
// in by hand) and the order's totals.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/record.hpp"
#include "records/ventas.hpp"

namespace pos::servicio {

struct ItemOrdenServicio {
  int64_t id = 0;
  int64_t orden_id = 0;
  std::optional<int64_t> producto_id;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  double iva_porcentaje = 0;
  double subtotal = 0;
  int64_t es_servicio = 0;
  bool requiere_serie = false;  // its product is sold by serial: the charge asks for one serial per unit
  POS_RECORD(ItemOrdenServicio, POS_ALL, POS_REQ(id), POS_REQ(orden_id), POS_OPT(producto_id), POS_REQ(descripcion),
             POS_REQ(cantidad), POS_REQ(precio_unitario), POS_REQ(iva_porcentaje), POS_REQ(subtotal),
             POS_REQ(es_servicio), POS_DEF(requiere_serie))
};

struct TotalesOrden {
  double subtotal_sin_iva = 0;
  double subtotal_con_iva = 0;
  double iva = 0;
  double total = 0;
  int64_t cantidad_items = 0;
  POS_RECORD(TotalesOrden, POS_ALL, POS_REQ(subtotal_sin_iva), POS_REQ(subtotal_con_iva), POS_REQ(iva),
             POS_REQ(total), POS_REQ(cantidad_items))
};

// A new line of an order.
struct NuevoItem {
  int64_t orden_id = 0;
  std::optional<int64_t> producto_id;
  std::string descripcion;
  double cantidad = 0;
  double precio_unitario = 0;
  std::optional<double> iva_porcentaje;
  std::optional<bool> es_servicio;
};

// Adds a line to an open order and answers its id. Caller holds the lock.
Result<int64_t> agregar_item_orden(Conn& c, const NuevoItem& item);

// The lines of an order by id. Throws DbError. Caller holds the lock.
std::vector<ItemOrdenServicio> listar_items_orden(Conn& c, int64_t orden_id);

// The sale line of an order's item or spare part, priced as the till prices
// a line (ventas::precio_de_linea): a catalogue product whose price includes
// VAT costs in an order what it costs at the till. Work typed by hand
// (no product) carries its description as the line's extra text.
VentaDetalle linea_venta_orden(std::optional<int64_t> producto_id, std::string descripcion, double cantidad,
                               double precio, double iva, bool incluye_iva);

// The sale lines of an order's items, in order. Throws DbError. Caller holds
// the lock.
std::vector<VentaDetalle> lineas_venta_orden(Conn& c, int64_t orden_id);

// The totals of an order's lines as the sale that charges them stores them;
// zeros for an order without lines. Throws DbError. Caller holds the lock.
TotalesOrden totales_orden(Conn& c, int64_t orden_id);

// Adds the order-line commands.
void register_items_orden(CommandRegistry& reg);

}  // namespace pos::servicio

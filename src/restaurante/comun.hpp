#pragma once
// What the restaurant's operations share: the open states, the reads that
// identify an order, and the money of an order's lines as the sale that
// charges them counts it. Every function that takes a Conn needs the
// Database lock held.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "records/ventas.hpp"
#include "restaurante/restaurante.hpp"

namespace pos::restaurante {

// ABIERTO or CUENTA_PEDIDA: the only states in which an order is open.
bool abierto(std::string_view estado);

// The order's state; nothing when there is no such order (a failing read throws).
std::optional<std::string> estado_pedido(Conn& c, int64_t pedido_id);

// One order line as charging reads it.
struct LineaCobro {
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unit = 0;  // as the menu shows it
  double iva_porcentaje = 0;
  bool incluye_iva = false;
  std::optional<std::string> info_adicional;
  bool por_serie = false;  // its product is sold by serial number
};

// The lines of an order whose product exists, by line id.
std::vector<LineaCobro> lineas_cobro(Conn& c, int64_t pedido_id);

// The sale line of an order line, priced as the till prices a line
// (ventas::precio_de_linea).
VentaDetalle linea_venta(const LineaCobro& l);
std::vector<VentaDetalle> lineas_venta(const std::vector<LineaCobro>& lineas);

// What a sale of `lineas` adds up to, as registering it computes it.
struct TotalesPedido {
  double subtotal = 0;  // the bases, net of VAT
  double iva = 0;
  double total = 0;
};
TotalesPedido totales_de(const std::vector<VentaDetalle>& lineas);

// The sum of the order's advances still held, in cents.
int64_t abonos_retenidos_centavos(Conn& c, int64_t pedido_id);

// The columns of an order row, in the order `leer_pedido` reads them.
inline constexpr const char* kColumnasPedido =
    "id, mesa_id, mesero_id, mesero_nombre, comensales, estado, observacion, fecha_apertura, fecha_cuenta, "
    "fecha_cierre, venta_id";
PedidoAbierto leer_pedido(const Stmt& st);

// The text of a state refusal: "No se pueden agregar items a un pedido COBRADO".
std::string con_estado(std::string_view texto, std::string_view estado);

}  // namespace pos::restaurante

#pragma once
// Records of the printing area: what a ticket prints besides the sale and
// its lines (the refund of a credit note, the components of a combo line).
// The sale, its lines and payments are the sales records; the closing
// summary is the cash register's.
#include <optional>
#include <string>
#include <vector>

#include "records/ventas.hpp"

namespace pos::impresion {

// What a credit note gave back, printed on its ticket.
struct Devolucion {
  std::string motivo;
  std::string metodo;  // refund method as stored ("EFECTIVO", "TRANSFERENCIA", ...)
  double efectivo = 0;
  double transferencia = 0;
  double credito = 0;
};

// The input of a ticket: the document (a sale, or a credit note laid out as
// one), its lines, the customer's name and what a credit note gave back.
struct DatosTicket {
  Venta venta;
  std::vector<VentaDetalle> detalles;
  std::optional<std::string> nombre_cliente;
  std::optional<Devolucion> devolucion;  // present for a credit note
};

// One component of a combo product as its ticket line names it: the name and
// the quantity per unit of the combo (the catalogue's record is ComboComponente).
struct ComponenteComboTicket {
  std::string nombre;
  double cantidad = 0;
};

}  // namespace pos::impresion

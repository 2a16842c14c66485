#pragma once
// Typed reading of result rows by position, with the rules of db/filas.hpp:
// required and "null when unreadable" are Rigor::Tipada, "null when NULL"
// is Rigor::TipadaEstricta. A failed read throws DbError with a text that
// names the column, so a listing fails whole instead of returning part of
// its rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/database.hpp"
#include "app/json.hpp"
#include "db/filas.hpp"
#include "db/filas_ventas.hpp"
#include "records/ventas.hpp"

namespace pos {

class Consulta {
 public:
  // Prepares `sql` on the locked connection. Throws DbError.
  Consulta(Conn& c, std::string_view sql);

  template <class... A>
  Consulta& bind_all(const A&... a) {
    st_.bind_all(a...);
    return *this;
  }
  // Advances one row; true when a row is available. Throws DbError.
  bool step() { return st_.step(); }

  // Required.
  int64_t entero(int col) const;
  double numero(int col) const;
  std::string texto(int col) const;
  // Null when NULL.
  std::optional<int64_t> entero_o_nulo(int col) const;
  std::optional<double> numero_o_nulo(int col) const;
  std::optional<std::string> texto_o_nulo(int col) const;
  // Null when NULL or unreadable.
  std::optional<int64_t> entero_legible(int col) const;
  std::optional<double> numero_legible(int col) const;
  std::optional<std::string> texto_legible(int col) const;

 // The statement, for the record reader (db/filas.hpp).
  const Stmt& stmt() const { return st_; }

 private:
  Stmt st_;
};

// A sale row of a listing into a Venta, by column name (filas::leer_venta,
// Rigor::Tipada). Throws DbError.
Venta leer_venta_comun(const Consulta& q);

// --- Result rows of the credit-note, delivery-guide and transport listings.
// Each maps one row of its query, by position, and throws DbError on the
// first column that does not read.

// A `listar_notas_credito` row (18 columns) as an object with sorted keys.
json fila_nota_credito_resumen(const Consulta& q);
// An `obtener_nota_credito` line (8 columns) as an object with sorted keys.
json fila_nota_credito_item(const Consulta& q);
// A row of the credit-note period listings (11 columns).
NotaCredito fila_nota_credito_periodo(const Consulta& q);

// A row of the delivery-guide listing: the sale row and the guide's own
// columns (tipo_estado, cliente_nombre, despacho_estado), by column name.
Venta fila_guia_listado(const Consulta& q);
// A guide line read when the guide is delivered.
struct LineaGuiaEntrega {
  int64_t id = 0;
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
};
LineaGuiaEntrega fila_linea_guia_entrega(const Consulta& q);
// A guide line copied into the sale a guide becomes.
struct LineaGuiaCopia {
  int64_t producto_id = 0;
  double cantidad = 0;
  double precio_unitario = 0;
  double descuento = 0;
  double iva_porcentaje = 0;
  std::optional<std::string> info_adicional;
};
LineaGuiaCopia fila_linea_guia_copia(const Consulta& q);
// A line of the sale converted from a guide, read back for the reply (10 columns).
VentaDetalle fila_detalle_venta_convertida(const Consulta& q);

// A customer's delivery address (6 columns) as an object.
json fila_direccion_cliente(const Consulta& q);
// A vehicle as the three-element array [id, placa, descripcion].
json fila_vehiculo(const Consulta& q);
// A plate-and-driver suggestion (5 columns) as an object in field order.
json fila_sugerencia_transporte(const Consulta& q);

}  // namespace pos

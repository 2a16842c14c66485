#pragma once
// The units of a product that requires serial numbers (`requiere_serie`) are
// told apart one by one: each unit in stock is one serial DISPONIBLE, each unit
// sold one serial VENDIDO with its sale. Wherever such a product's stock
// moves (a sale, its void or return, a purchase, a registration of serials),
// its serials move with it through these functions, so stock and available
// serials agree. Every function needs the lock held and runs inside the
// caller's transaction; a refusal leaves the caller to roll back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "db/database.hpp"
#include "records/record.hpp"
#include "records/ventas.hpp"

namespace pos::series {

// A serial as it is stored and compared: trimmed, in upper case.
std::string normalizada(std::string_view s);

// Whether the product's units are told by serial number. False for a product
// that does not exist.
bool requiere_serie(Conn& c, int64_t producto_id);

// One line of a sale of a product, with the serials the person picked or
// scanned for it.
struct UnidadesVendidas {
  int64_t producto_id = 0;
  std::string producto_nombre;
  double unidades = 0;  // base units: quantity x the unit's factor
  const std::optional<std::vector<std::string>>* seriales = nullptr;
  int64_t venta_id = 0;
  int64_t venta_detalle_id = 0;
  int64_t cliente_id = 1;
};

// Marks VENDIDO with the sale one available serial per unit of the line when
// the product requires serials; does nothing for any other product. Refuses
// (invalid) a quantity that is not whole, a count of serials other than the
// units, a serial repeated, unknown for the product, or not available.
Result<void> vender(Conn& c, const UnidadesVendidas& l);

// The serials a person gave for the units of one product, for a sale made of
// lines written before it (a table's order): see repartir.
struct SeriesDeProducto {
  int64_t producto_id = 0;
  std::vector<std::string> seriales;
  POS_RECORD(SeriesDeProducto, POS_ALL, POS_REQ(producto_id), POS_REQ(seriales))
};

// Gives each line of a product named in `series` its serials, in order, one
// per unit of the line; the product's last line takes what remains, so a
// count that does not match is refused by the sale as the sale screen's
// would be. Lines of other products are left as they are.
void repartir(std::vector<VentaDetalle>& lineas, const std::vector<SeriesDeProducto>& series);

// One line of a sale of a combo: the units each component leaves stock with
// (several entries of one component add up), and the serials the person
// picked or scanned for the line, of any of its components.
struct ComboVendido {
  struct Componente {
    int64_t producto_id = 0;
    double unidades = 0;  // base units of the whole line
  };
  std::string combo_nombre;
  std::vector<Componente> componentes;
  const std::optional<std::vector<std::string>>* seriales = nullptr;
  int64_t venta_id = 0;
  int64_t venta_detalle_id = 0;
  int64_t cliente_id = 1;
};

// The components told by serial leave with their serials as a line of their
// own would (see vender): each serial given goes to the component it is
// registered for. Refuses (invalid) a serial repeated or registered for none
// of the line's components told by serial, and each component's refusal.
// Does nothing when no component is told by serial.
Result<void> vender_combo(Conn& c, const ComboVendido& l);

// A sold serial comes back DISPONIBLE and loses its sale, line, customer and
// sale date; a serial in any other state is left as it is.
void volver_a_disponible(Conn& c, int64_t serie_id);

// The serials a voided sale had sold come back DISPONIBLE.
void devolver_de_venta(Conn& c, int64_t venta_id);

// A part of a sale line given back to stock: the line and its base units.
struct UnidadesDevueltas {
  int64_t venta_detalle_id = 0;
  double unidades = 0;
};

// The serials of the units one request line of a return gives back to stock
// (from one or more sale lines of its product) come back DISPONIBLE: the
// named ones when the request names them, each one sold on those lines; else
// each line's sold serials in the order of their text. A combo line gives
// back its components told by serial in proportion to the combo units
// returned, as their stock comes back. Does nothing for a product without
// serials. Refuses (invalid) a serial those lines did not
// sell, a quantity that is not whole, or a count other than the units.
Result<void> devolver_de_lineas(Conn& c, const std::vector<UnidadesDevueltas>& partes,
                                const std::optional<std::vector<std::string>>& seriales);

// Registers, with the purchase, one serial per unit bought of a product that
// requires serials; does nothing for any other product. Refuses (invalid) a
// quantity that is not whole, a count of serials other than the units, or a
// serial repeated or already registered for the product.
Result<void> ingresar_de_compra(Conn& c, int64_t producto_id, const std::string& producto_nombre, double unidades,
                                const std::optional<std::vector<std::string>>& seriales, int64_t compra_id);

// Units of a purchase of a product told by serial go back to the supplier
// (the purchase voided, or goods of it returned): as many of the serials the
// purchase registered and still available as the units, in the order of
// their text, become DEVUELTO. Sold ones stay sold.
void retirar_de_compra(Conn& c, int64_t compra_id, int64_t producto_id, double unidades);

// Registers by hand one serial of a product, with the purchase it came in
// when named. Answers false when it is not stored: already registered for the
// product, or the product does not exist.
bool registrar_a_mano(Conn& c, int64_t producto_id, const std::string& serial, std::optional<int64_t> compra_id);

// A serial marked sold by hand, outside a sale. Only a product that is not
// told by serial may do it (its serials are a note; its stock does not count
// them); the serial of one that is leaves with the sale that takes its unit
// out of stock, so this refuses it (invalid). Refuses an unknown serial (not
// found); a serial already sold is left as it is.
struct VendidaAMano {
  int64_t serie_id = 0;
  int64_t venta_id = 0;
  std::optional<int64_t> venta_detalle_id;
  std::optional<int64_t> cliente_id;
  std::optional<std::string> cliente_nombre;
};
Result<void> marcar_vendida_a_mano(Conn& c, const VendidaAMano& v);

// A sold serial brought back by hand, outside a return. Refuses an unknown
// serial (not found), and one its state or product keeps (invalid): see
// reglas::negativa_devolver_serie.
Result<void> devolver_a_mano(Conn& c, int64_t serie_id);

// After serials of a product that requires them were registered by hand:
// units with a serial beyond what stock counts enter stock (a kardex entry
// by `usuario`), so stock is never below the serials available. Products
// that keep no stock are left as they are.
void cubrir_stock_con_series(Conn& c, int64_t producto_id, const std::string& usuario);

}  // namespace pos::series

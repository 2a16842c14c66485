#pragma once
// The product catalogue: products, deletion, search and listings, categories,
// unit types, units and presentations of a product, pictures, serial numbers,
// expiry batches and the product spreadsheets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/catalogo.hpp"

namespace pos {

// Every catalogue command of this area (the split files register through it).
void register_productos(CommandRegistry& reg);

// Removes one product: deletes its row (its prices, presentations, units and
// own combo structure go with it) or, when the database refuses because other
// rows refer to it, deactivates it (activo 0, code + "_DEL" + id, no barcode).
// Refused (conflict) while a check of another area says the product is held
// (see impedir_borrado_de_producto).
// Fails with "No se pudo eliminar producto: " + the database's text only when
// the deactivation fails too. No transaction of its own. Caller holds the lock.
Result<void> eliminar_o_desactivar_producto(Conn& c, int64_t producto_id);

// What keeps a product from being deleted while another area holds it (an
// open table order, say): the whole text of the refusal, or nothing. The area
// that keeps such rows registers its check with its commands, so the
// catalogue need not know of it. Caller holds the lock.
using ImpedimentoDeBorrado = std::optional<std::string> (*)(Conn& c, int64_t producto_id);
// Adds `f` to the checks eliminar_o_desactivar_producto asks first, in the
// order they were added; adding the same check again changes nothing.
void impedir_borrado_de_producto(ImpedimentoDeBorrado f);

// The stock rule of product deletion: a product that controls stock (neither
// a service nor sold without stock control) and whose stock is further than
// 0.0001 from zero fails with "BLOCK_DELETE_STOCK:" + the stock figure.
Result<void> regla_eliminar_con_stock(double stock, bool no_controla_stock, bool es_servicio);

// The id of the first category whose lower-cased name is "general" (any
// state), or nothing. Caller holds the lock.
std::optional<int64_t> id_categoria_general(Conn& c);

// The "YYYY-MM-DD" date that a spreadsheet day number (1900 date system, the
// fraction dropped) stands for; nothing outside 1..110000 or for NaN.
std::optional<std::string> serial_excel_a_fecha(double n);

// The spreadsheet day number written in a text: after trimming, only digits
// and points, one decimal number between 30000 and 100000 inclusive.
std::optional<double> serial_excel_de_texto(std::string_view t);

// True when `t` reads as a calendar date "YYYY-MM-DD" (four-digit year, the
// day must exist).
bool es_fecha_iso(std::string_view t);

// A day typed "d/m/yyyy" (day and month of one or two digits, surrounding
// blanks ignored) as "YYYY-MM-DD"; nothing when it is no such calendar day.
std::optional<std::string> fecha_dma_a_iso(std::string_view t);

// Inserts a product (crear_producto): an empty code gets the next automatic
// one, the barcode is claimed from products out of service, and a simple
// product that controls stock and starts with stock gets its opening
// movement. Returns the new id. Fails with "DUPLICATE_BARCODE:..." or an
// amount's refusal; a database error (a repeated code) is thrown. One
// transaction (a savepoint inside the caller's). Caller holds the lock.
Result<int64_t> insertar_producto(Conn& c, const Producto& p);

// Updates every field of a stored product but its stock (actualizar_producto).
// Fails with "ID requerido para actualizar", "DUPLICATE_BARCODE:..." or an
// amount's refusal. One transaction (a savepoint). Caller holds the lock.
Result<void> actualizar_fila_producto(Conn& c, const Producto& p);

// A product's cost is seen and set only by users holding `ver_costos`. For
// anyone else the reply leaves it out (it is a cost field of the record), and
// the product saved keeps its stored cost (a new one starts at 0). Caller
// holds the lock.
void costo_que_puede_fijar(const Context& ctx, Conn& c, Producto& p);

// Replaces a product's sale units, with their prices per list, by `unidades`
// (objects of nombre, abreviatura, factor, precio, es_base, tipo_unidad_id,
// precios_lista); rows without a name are skipped. Fails with "Factor invalido
// para <nombre>" or an amount's refusal. One transaction. Caller holds the lock.
Result<void> reemplazar_unidades_producto(Conn& c, int64_t producto, const std::vector<json>& unidades);

// A product's active sale units (listar_unidades_producto), by order then
// factor, each with its prices per list. Caller holds the lock.
std::vector<UnidadProducto> unidades_venta_producto(Conn& c, int64_t producto);

// Stores a product's purchase presentations: those not sent are deleted,
// those with an id updated, the others inserted. Fails before writing with
// "Presentacion #<n>: el nombre es obligatorio" or "Presentacion '<nombre>':
// el factor debe ser mayor a 0". One transaction. Caller holds the lock.
Result<void> reemplazar_presentaciones_producto(Conn& c, int64_t producto,
                                                const std::vector<ProductoPresentacion>& lista);

// Inserts an expiry batch (registrar_lote_caducidad) and returns its id.
// Without a purchase the quantity must fit in the stock not yet in batches.
// Fails with the command's texts. Caller holds the lock.
Result<int64_t> insertar_lote_caducidad(Conn& c, int64_t producto, const std::optional<std::string>& lote,
                                        const std::string& fecha, double cantidad,
                                        const std::optional<int64_t>& compra,
                                        const std::optional<std::string>& observacion,
                                        const std::optional<std::string>& elaboracion);

namespace detalle {
// Registration of the split files of the area.
void register_productos_busqueda(CommandRegistry& reg);
void register_categorias(CommandRegistry& reg);
void register_unidades(CommandRegistry& reg);
void register_imagenes(CommandRegistry& reg);
void register_series(CommandRegistry& reg);
void register_lotes(CommandRegistry& reg);
void register_productos_excel(CommandRegistry& reg);
void register_productos_guardado(CommandRegistry& reg);
}  // namespace detalle

}  // namespace pos

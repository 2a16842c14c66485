#pragma once
// Price lists, product prices per list and price resolution for a customer.
#include <cstdint>
#include <optional>
#include <vector>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/catalogo.hpp"

namespace pos {

void register_listas_precios(CommandRegistry& reg);

// A product's unit price for a customer: its price in the customer's list,
// else in the default list, else its precio_venta; nothing when none exists.
// List and product states are not consulted. Caller holds the Database lock.
std::optional<double> precio_para_cliente(Conn& c, int64_t producto_id, std::optional<int64_t> cliente_id);

// Replaces a product's prices in every list by `precios` (the producto_id of
// each entry is not read). Fails before writing when a price is not a valid
// amount. One transaction (a savepoint inside the caller's). Caller holds the lock.
Result<void> reemplazar_precios_producto(Conn& c, int64_t producto, const std::vector<PrecioProducto>& precios);

// A product's prices in the active lists (obtener_precios_producto): the
// default list first, then by list name. Caller holds the Database lock.
std::vector<PrecioListaProducto> precios_lista_producto(Conn& c, int64_t producto);

}  // namespace pos

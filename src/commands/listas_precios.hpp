#pragma once
// Price lists, product prices per list and price resolution for a customer.
#include <cstdint>
#include <optional>

#include "app/database.hpp"
#include "app/registry.hpp"

namespace pos {

void register_listas_precios(CommandRegistry& reg);

// A product's unit price for a customer: its price in the customer's list,
// else in the default list, else its precio_venta; nothing when none exists.
// List and product states are not consulted. Caller holds the Database lock.
std::optional<double> precio_para_cliente(Conn& c, int64_t producto_id, std::optional<int64_t> cliente_id);

}  // namespace pos

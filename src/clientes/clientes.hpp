#pragma once
// Customers: customer records, customer categories and their credit defaults,
// delivery addresses, customer spreadsheets and the identity look-up in the
// outside registries.
#include <chrono>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/clientes.hpp"

namespace pos {

// Adds every customer command (records, categories, addresses, spreadsheets,
// identity look-up).
void register_clientes(CommandRegistry& reg);

// Parts of the area kept in their own files; register_clientes calls them.
void register_clientes_excel(CommandRegistry& reg);  // clientes_excel.cpp
void register_identidad(CommandRegistry& reg);       // identidad.cpp

// How long each registry of the identity look-up may take (10 seconds unless
// set); tests shorten it instead of waiting it out.
void fijar_timeout_consulta_identidad(std::chrono::milliseconds t);

}  // namespace pos

#pragma once
// Customers: customer records, customer categories and their credit defaults,
// delivery addresses, customer spreadsheets and the identity look-up in the
// outside registries.
#include <chrono>

#include "db/database.hpp"
#include "app/registry.hpp"
#include "platform/libro_exportado.hpp"
#include "records/clientes.hpp"

namespace pos {

// Adds every customer command (records, categories, addresses, spreadsheets,
// identity look-up).
void register_clientes(CommandRegistry& reg);

// Parts of the area kept in their own files; register_clientes calls them.
void register_clientes_excel(CommandRegistry& reg);  // clientes_excel.cpp

// The active customers' spreadsheet and the import template, written among
// the generated files under the name the person chose (clientes_excel.cpp).
// They are registered as exports by the LAN area, which has a client till's
// made by its server: this area lies below it.
Result<std::string> exportar_clientes_excel(Context& ctx, RutaExportacionArgs a);
Result<std::nullptr_t> exportar_plantilla_clientes(Context& ctx, RutaExportacionArgs a);
void register_identidad(CommandRegistry& reg);       // identidad.cpp

// How long each registry of the identity look-up may take (10 seconds unless
// set); tests shorten it instead of waiting it out.
void fijar_timeout_consulta_identidad(std::chrono::milliseconds t);

}  // namespace pos

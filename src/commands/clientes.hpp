#pragma once
// Customers: customer records, customer categories and their credit defaults,
// delivery addresses, customer spreadsheets and the identity look-up in the
// outside registries.
#include <string>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

// Adds every customer command (records, categories, addresses, spreadsheets,
// identity look-up).
void register_clientes(CommandRegistry& reg);

// Parts of the area kept in their own files; register_clientes calls them.
void register_clientes_excel(CommandRegistry& reg);  // clientes_excel.cpp
void register_identidad(CommandRegistry& reg);       // identidad.cpp

// Text rules of the customer area, on UTF-8 text.
// Removes characters of the Unicode White_Space property from both ends.
std::string recortar_blancos(std::string_view s);
// Full Unicode case mapping ("ñandú" -> "ÑANDÚ", "ß" -> "SS").
std::string a_mayusculas(std::string_view s);
std::string a_minusculas(std::string_view s);

}  // namespace pos

#pragma once
// Reading the members of a JSON object that an outside caller wrote freely
// (a payment list, a queued operation): a member that is missing or of
// another type reads as absent, never as a failure.
#include <optional>
#include <string>

#include "app/json.hpp"

namespace pos {

// The member `clave` of `o`, or null when `o` is no object or has none.
inline const json* miembro(const json& o, const char* clave) {
  if (!o.is_object()) return nullptr;
  auto it = o.find(clave);
  return it == o.end() ? nullptr : &*it;
}

// The text of member `clave`, or nothing when it is missing or not a text.
inline std::optional<std::string> texto_de(const json& o, const char* clave) {
  auto v = miembro(o, clave);
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

}  // namespace pos

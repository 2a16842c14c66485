#pragma once
// The form of a reply, for tests that pin what the front end reads by key.
#include <string>

#include "app/json.hpp"

namespace pos::test {

// {key:form,...} for an object (keys in reply order), [form of the first
// element] for an array ([] when empty), i for an integer, f for a decimal
// number, s for a text, b for a flag, null.
inline std::string forma(const json& v) {
  if (v.is_object()) {
    std::string out = "{";
    bool primero = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!primero) out += ",";
      primero = false;
      out += it.key() + ":" + forma(it.value());
    }
    return out + "}";
  }
  if (v.is_array()) return v.empty() ? "[]" : "[" + forma(v[0]) + "]";
  if (v.is_number_integer()) return "i";
  if (v.is_number_float()) return "f";
  if (v.is_string()) return "s";
  if (v.is_boolean()) return "b";
  if (v.is_null()) return "null";
  return "?";
}

}  // namespace pos::test

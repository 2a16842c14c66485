#pragma once
// The form of a reply, for tests that pin what the front end reads: which
// keys, in which order, and what kind of value each holds (an integer is not
// a decimal number, null is not a missing key).
#include <cstddef>
#include <string>

#include "app/json.hpp"

namespace pos::test {

// {key:form,...} for an object, [form of the first element] for an array
// ([] when empty), i for an integer, f for a decimal number, s for a text,
// b for a flag, null. With `cada_elemento` an array shows every element
// ([form,form,...]), so that rows of different kinds show apart.
inline std::string forma(const json& v, bool cada_elemento = false) {
  if (v.is_object()) {
    std::string out = "{";
    bool primero = true;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (!primero) out += ",";
      primero = false;
      out += it.key() + ":" + forma(it.value(), cada_elemento);
    }
    return out + "}";
  }
  if (v.is_array()) {
    if (v.empty()) return "[]";
    if (!cada_elemento) return "[" + forma(v[0]) + "]";
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + forma(v[i], true);
    return out + "]";
  }
  if (v.is_number_integer()) return "i";
  if (v.is_number_float()) return "f";
  if (v.is_string()) return "s";
  if (v.is_boolean()) return "b";
  if (v.is_null()) return "null";
  return "?";
}

// A command, its arguments and the form its reply must keep.
struct CasoForma {
  const char* comando;
  json args;
  const char* forma;
};

}  // namespace pos::test

#pragma once
// A product as the catalogue's form sends it, for the suites that save one.
#include <string>

#include "app/json.hpp"

namespace pos::test {

// A product with every required member; `extra` overrides any of them.
inline json producto(const std::string& nombre, const json& extra = json::object()) {
  json p = {{"nombre", nombre},     {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 15.0},
            {"incluye_iva", false}, {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
            {"es_servicio", false}, {"activo", true}};
  for (auto it = extra.begin(); it != extra.end(); ++it) p[it.key()] = it.value();
  return p;
}

}  // namespace pos::test

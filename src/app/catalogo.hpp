#pragma once
// The catalogue of every command the front end may call, with its mode and
// business area, so that what is built and what is missing can be listed.
#include <cstdio>
#include <span>
#include <string_view>

#include "app/registry.hpp"

namespace pos {

struct EntradaCatalogo {
  std::string_view nombre;
  bool asincrono;
  int subsistema;
};

std::span<const EntradaCatalogo> catalogo_comandos();

// One line per catalogued command: name, sync|async, area number, built|missing.
void imprimir_catalogo(const CommandRegistry& reg, std::FILE* out);

}  // namespace pos

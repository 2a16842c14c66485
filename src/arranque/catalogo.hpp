#pragma once
// The catalogue of every command the front end may call, with its mode and
// business area, so that what is built and what is missing can be listed.
// Built commands come from their declarations; the rest from the plan.
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

#include "app/registry.hpp"

namespace pos {

struct EntradaCatalogo {
  std::string_view nombre;
  bool asincrono;
  int subsistema;
  bool construido = false;
};

// Every command: those the registry holds, as their declarations say, and
// those still planned; ordered by area. Names view into `reg` and the plan.
std::vector<EntradaCatalogo> catalogo_comandos(const CommandRegistry& reg);

// The planned commands that are not built yet.
std::span<const EntradaCatalogo> plan_comandos();

// One line per catalogued command: name, sync|async, area number, built|missing.
void imprimir_catalogo(const CommandRegistry& reg, std::FILE* out);

}  // namespace pos

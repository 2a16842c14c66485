#include "arranque/catalogo.hpp"

#include <algorithm>
#include <array>

namespace pos {

namespace {

// The commands not built yet: name, whether it waits on outside services, and
// its business area. A command leaves this table when its area declares it;
// every command is built now, so the table is empty.
constexpr std::array<EntradaCatalogo, 0> kPlan{};

}  // namespace

std::vector<EntradaCatalogo> catalogo_comandos(const CommandRegistry& reg) {
  std::vector<EntradaCatalogo> out;
  for (const auto& n : reg.names()) out.push_back({n, reg.modo(n) == Modo::Async, reg.area(n), true});
  for (const auto& e : kPlan)
    if (!reg.has(e.nombre)) out.push_back(e);
  std::stable_sort(out.begin(), out.end(),
                   [](const EntradaCatalogo& a, const EntradaCatalogo& b) { return a.subsistema < b.subsistema; });
  return out;
}

std::span<const EntradaCatalogo> plan_comandos() { return kPlan; }

void imprimir_catalogo(const CommandRegistry& reg, std::FILE* out) {
  for (const auto& e : catalogo_comandos(reg))
    std::fprintf(out, "%.*s\t%s\t%d\t%s\n", static_cast<int>(e.nombre.size()), e.nombre.data(),
                 e.asincrono ? "async" : "sync", e.subsistema, e.construido ? "built" : "missing");
}

}  // namespace pos

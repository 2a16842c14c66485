/*
 * Builds TypeScript interface and import text from field tables, gathering it in maps that keep
 * the output sorted by name.
 */
#include "records/typescript.hpp"

namespace pos::rec {

void TsTypes::define(const std::string& name, std::string body) {
  // `body` is copied, not moved, because the comparison still needs it; defining the same spelling
  // again changes nothing.
  auto [it, nuevo] = defs_.emplace(name, body);
  if (!nuevo && it->second != body)
    throw std::logic_error("two different records are both named " + name);
}

std::string TsTypes::definir_record(std::string_view name, bool camel, const CampoTs* campos, std::size_t n) {
  std::string body;
  std::vector<CampoDeclarado> declarados;
  // Each field's type first defines the records it names, in field order.
  for (std::size_t i = 0; i < n; ++i) {
    // This call can re-enter definir_record for a nested record, so a record that contained itself
    // would never finish.
    std::string tipo = campos[i].tipo(*this);
    body += "  " + (camel ? camel_case(campos[i].key) : std::string(campos[i].key)) +
            (campos[i].requerido ? ": " : "?: ") + tipo + ";\n";
    // The key stays as declared, even when the interface spells it in camelCase.
    declarados.push_back({std::string(campos[i].key), std::move(tipo), campos[i].costo});
  }
  std::string nombre(name);
  campos_[nombre] = std::move(declarados);
  define(nombre, std::move(body));
  return nombre;
}

std::string TsTypes::interfaces() const {
  std::string out;
  for (const auto& [name, body] : defs_) out += "export interface " + name + " {\n" + body + "}\n\n";
  return out;
}

void TsTypes::importar(const std::string& nombre, const std::string& modulo) { imports_[nombre] = modulo; }

std::string TsTypes::imports() const {
  std::map<std::string, std::string> por_modulo;
  for (const auto& [nombre, modulo] : imports_) {
    auto& lista = por_modulo[modulo];
    // Names arrive sorted, so A and B of one module become "A, B".
    lista += (lista.empty() ? "" : ", ") + nombre;
  }
  std::string out;
  for (const auto& [modulo, nombres] : por_modulo) out += "import type { " + nombres + " } from '" + modulo + "';\n";
  return out.empty() ? out : out + "\n";
}

}  // namespace pos::rec

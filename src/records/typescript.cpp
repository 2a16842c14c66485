#include "records/typescript.hpp"

namespace pos::rec {

void TsTypes::define(const std::string& name, std::string body) {
  auto [it, nuevo] = defs_.emplace(name, body);
  if (!nuevo && it->second != body)
    throw std::logic_error("two different records are both named " + name);
}

std::string TsTypes::interfaces() const {
  std::string out;
  for (const auto& [name, body] : defs_) out += "export interface " + name + " {\n" + body + "}\n\n";
  return out;
}

}  // namespace pos::rec

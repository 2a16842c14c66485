#pragma once
// The argument fields of every command, as the declarations give them to the
// front end (the generated TypeScript of the registry): the suites that walk
// every command with arguments of their own making read them here, so a
// command added later is walked too.
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pos::test {

// A field of a command's argument record: its key, its TypeScript type and
// whether it may be left out.
struct CampoDeclarado {
  std::string clave, tipo;
  bool opcional = false;
};

// The generated TypeScript read into its parts: each interface's field lines
// as written ("  clave?: tipo;"), and each command's argument interface.
struct DeclaracionesTs {
  std::map<std::string, std::vector<std::string>> interfaces;
  std::map<std::string, std::string> args_de;
};

inline DeclaracionesTs leer_declaraciones_ts(const std::string& ts) {
  DeclaracionesTs d;
  std::istringstream in(ts);
  std::string linea, actual;
  while (std::getline(in, linea)) {
    if (linea.starts_with("export interface ")) {
      actual = linea.substr(17, linea.find(' ', 17) - 17);
      d.interfaces[actual];
      continue;
    }
    if (!actual.empty() && linea == "}") {
      actual.clear();
      continue;
    }
    // "  name: { args: XArgs; result: ... };" in the Comandos map.
    if (const auto a = linea.find(": { args: "); linea.starts_with("  ") && a != std::string::npos) {
      d.args_de[linea.substr(2, a - 2)] = linea.substr(a + 10, linea.find(';', a) - a - 10);
      continue;
    }
    if (!actual.empty() && linea.starts_with("  ")) d.interfaces[actual].push_back(linea);
  }
  return d;
}

// Command name -> its argument fields, read from `ts` (CommandRegistry::typescript()).
inline std::map<std::string, std::vector<CampoDeclarado>> campos_de_comandos(const std::string& ts) {
  const DeclaracionesTs d = leer_declaraciones_ts(ts);
  std::map<std::string, std::vector<CampoDeclarado>> out;
  for (const auto& [nombre, args] : d.args_de) {
    auto& campos = out[nombre];
    auto it = d.interfaces.find(args);
    if (it == d.interfaces.end()) continue;
    for (const auto& linea : it->second) {
      const auto dos = linea.find(": ");
      if (dos == std::string::npos) continue;
      CampoDeclarado c{linea.substr(2, dos - 2), linea.substr(dos + 2, linea.size() - dos - 3)};
      if (c.clave.ends_with('?')) {
        c.clave.pop_back();
        c.opcional = true;
      }
      campos.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace pos::test

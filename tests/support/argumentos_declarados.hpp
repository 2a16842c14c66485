#pragma once
// The argument fields of every command, as the declarations give them to the
// front end (the generated TypeScript of the registry): the suites that walk
// every command with arguments of their own making read them here, so a
// command added later is walked too.
#include <cctype>
#include <functional>
#include <map>
#include <set>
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

// The generated TypeScript of the registry as the suites read it: each
// interface's fields, and each command's argument and reply types.
struct ClienteDeclarado {
  std::map<std::string, std::vector<CampoDeclarado>> interfaces;
  std::map<std::string, std::string> args_de, respuesta_de;
};

inline ClienteDeclarado leer_cliente_declarado(const std::string& ts) {
  ClienteDeclarado out;
  std::istringstream in(ts);
  std::string linea, actual;
  while (std::getline(in, linea)) {
    if (linea.starts_with("export interface ")) {
      actual = linea.substr(17, linea.find(' ', 17) - 17);
      out.interfaces[actual];
      continue;
    }
    if (!actual.empty() && linea == "}") {
      actual.clear();
      continue;
    }
    // "  name: { args: XArgs; result: R };" in the Comandos map.
    if (const auto a = linea.find(": { args: "); linea.starts_with("  ") && a != std::string::npos) {
      const std::string nombre = linea.substr(2, a - 2);
      out.args_de[nombre] = linea.substr(a + 10, linea.find(';', a) - a - 10);
      if (const auto r = linea.find("; result: "); r != std::string::npos)
        out.respuesta_de[nombre] = linea.substr(r + 10, linea.rfind(" }") - r - 10);
      continue;
    }
    if (!actual.empty() && linea.starts_with("  ")) {
      const auto dos = linea.find(": ");
      if (dos == std::string::npos) continue;
      CampoDeclarado c{linea.substr(2, dos - 2), linea.substr(dos + 2, linea.size() - dos - 3)};
      if (c.clave.ends_with('?')) {
        c.clave.pop_back();
        c.opcional = true;
      }
      out.interfaces[actual].push_back(std::move(c));
    }
  }
  return out;
}

// Command name -> its argument fields, read from `ts` (CommandRegistry::typescript()).
inline std::map<std::string, std::vector<CampoDeclarado>> campos_de_comandos(const std::string& ts) {
  auto cliente = leer_cliente_declarado(ts);
  std::map<std::string, std::vector<CampoDeclarado>> out;
  for (const auto& [nombre, args] : cliente.args_de) out[nombre] = cliente.interfaces[args];
  return out;
}

// The commands whose reply, at any depth, carries a field named one of
// `claves`, read from `ts` (CommandRegistry::typescript()): a suite that holds
// a rule over a kind of figure walks every reply that can carry it.
inline std::set<std::string> comandos_cuya_respuesta_lleva(const std::string& ts, const std::set<std::string>& claves) {
  auto cliente = leer_cliente_declarado(ts);
  auto& interfaces = cliente.interfaces;
  // The names of the interfaces a type text mentions.
  const auto nombres = [&](const std::string& tipo) {
    std::vector<std::string> v;
    std::string palabra;
    for (char ch : tipo + " ") {
      if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '_') {
        palabra += ch;
      } else {
        if (interfaces.contains(palabra)) v.push_back(palabra);
        palabra.clear();
      }
    }
    return v;
  };
  std::map<std::string, bool> lleva;
  std::function<bool(const std::string&)> la_lleva = [&](const std::string& i) {
    if (auto it = lleva.find(i); it != lleva.end()) return it->second;
    lleva[i] = false;  // a record that holds itself adds nothing
    bool si = false;
    for (const auto& c : interfaces[i]) {
      if (claves.contains(c.clave)) si = true;
      for (const auto& n : nombres(c.tipo)) si = si || la_lleva(n);
    }
    return lleva[i] = si;
  };
  std::set<std::string> out;
  for (const auto& [comando, tipo] : cliente.respuesta_de)
    for (const auto& n : nombres(tipo))
      if (la_lleva(n)) out.insert(comando);
  return out;
}

}  // namespace pos::test

namespace pos::test {

// The commands whose reply holds a list anywhere (an array, or a record with
// one among its fields, however deep), read from `ts`
// (CommandRegistry::typescript()): the replies that may grow with the data.
inline std::vector<std::string> comandos_con_lista(const std::string& ts) {
  std::map<std::string, std::string> cuerpos;
  std::vector<std::pair<std::string, std::string>> resultados;
  std::istringstream in(ts);
  std::string linea, actual;
  while (std::getline(in, linea)) {
    if (linea.starts_with("export interface ")) {
      actual = linea.substr(17, linea.find(' ', 17) - 17);
      continue;
    }
    if (!actual.empty() && linea == "}") {
      actual.clear();
      continue;
    }
    if (const auto r = linea.find("; result: "); linea.starts_with("  ") && r != std::string::npos) {
      resultados.emplace_back(linea.substr(2, linea.find(':') - 2), linea.substr(r + 10));
      continue;
    }
    if (!actual.empty()) cuerpos[actual] += linea + "\n";
  }
  std::map<std::string, bool> con_lista;
  auto tiene = [&](auto&& self, const std::string& tipo, int hondo) -> bool {
    if (tipo.find("[]") != std::string::npos || tipo.find("Array<") != std::string::npos) return true;
    if (hondo > 20) return false;
    for (size_t i = 0; i < tipo.size();) {
      if (!std::isupper(static_cast<unsigned char>(tipo[i])) || (i > 0 && std::isalnum(static_cast<unsigned char>(tipo[i - 1])))) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < tipo.size() && (std::isalnum(static_cast<unsigned char>(tipo[j])) || tipo[j] == '_')) ++j;
      const std::string nombre = tipo.substr(i, j - i);
      i = j;
      if (const auto it = cuerpos.find(nombre); it != cuerpos.end() && self(self, it->second, hondo + 1)) return true;
    }
    return false;
  };
  std::vector<std::string> out;
  for (const auto& [nombre, tipo] : resultados)
    if (tiene(tiene, tipo, 0)) out.push_back(nombre);
  return out;
}

}  // namespace pos::test

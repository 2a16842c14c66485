// Writes the front end's TypeScript view of every command (names, argument
// and reply types) from the command declarations of the back end, and of the
// settings the page reads from the table of settings, and the table of the
// labels of the codes the system keeps.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/ajustes.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"
#include "util/etiquetas_codigo.hpp"

namespace {

bool escribir(const char* ruta, const std::string& texto) {
  std::ofstream out(ruta, std::ios::binary | std::ios::trunc);
  out << texto;
  out.close();
  if (!out) {
    std::fprintf(stderr, "no se pudo escribir %s\n", ruta);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "uso: %s <comandos.gen.ts> <ajustes.gen.ts> <etiquetas.gen.ts>\n", argv[0]);
    return 2;
  }
  pos::CommandRegistry reg;
  pos::register_all(reg);
  if (!escribir(argv[1], reg.typescript())) return 1;
  if (!escribir(argv[2], pos::ajustes::typescript())) return 1;
  if (!escribir(argv[3], pos::etiquetas_codigo_typescript())) return 1;
  return 0;
}

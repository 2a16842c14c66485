// Writes the front end's TypeScript view of every command (names, argument
// and reply types) from the command declarations of the back end.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/registry.hpp"
#include "arranque/areas.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: %s <archivo.ts>\n", argv[0]);
    return 2;
  }
  pos::CommandRegistry reg;
  pos::register_all(reg);
  std::string ts = reg.typescript();
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << ts;
  out.close();
  if (!out) {
    std::fprintf(stderr, "no se pudo escribir %s\n", argv[1]);
    return 1;
  }
  return 0;
}

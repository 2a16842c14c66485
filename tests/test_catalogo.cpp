// The command catalogue agrees with what the registry serves.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "arranque/catalogo.hpp"
#include "app/registry.hpp"
#include "arranque/areas.hpp"

namespace pos {
namespace {

struct Linea {
  std::string modo;
  int area = 0;
  std::string estado;
};

// The catalogue as `--commands` prints it, by name; a name printed twice fails.
std::map<std::string, Linea> catalogo_impreso(const CommandRegistry& reg) {
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  imprimir_catalogo(reg, f);
  std::fclose(f);
  std::istringstream in(std::string(buf, len));
  std::free(buf);
  std::map<std::string, Linea> out;
  std::string linea;
  while (std::getline(in, linea)) {
    std::istringstream campos(linea);
    std::string nombre, area;
    Linea l;
    std::getline(campos, nombre, '\t');
    std::getline(campos, l.modo, '\t');
    std::getline(campos, area, '\t');
    std::getline(campos, l.estado, '\t');
    l.area = std::stoi(area);
    EXPECT_TRUE(out.emplace(nombre, l).second) << "catalogado dos veces: " << nombre;
  }
  return out;
}

TEST(Catalogo, CadaComandoRegistradoEstaCatalogadoConSuModo) {
  CommandRegistry reg;
  register_all(reg);
  auto cat = catalogo_impreso(reg);
  for (const auto& n : reg.names()) {
    auto it = cat.find(n);
    ASSERT_NE(it, cat.end()) << n;
    EXPECT_EQ(it->second.modo, reg.modo(n) == Modo::Async ? "async" : "sync") << n;
    EXPECT_EQ(it->second.estado, "built") << n;
    EXPECT_GT(it->second.area, 0) << n << " se declaró sin área";
  }
  for (const auto& [n, l] : cat) {
    if (l.estado == "built") EXPECT_TRUE(reg.has(n)) << n;
    else EXPECT_EQ(l.estado, "missing") << n;
  }
}

// A command leaves the plan when its area declares it: a plan line left
// behind could disagree with the declaration (its mode, its area).
TEST(Catalogo, ElPlanSoloTieneLoQueFaltaConstruir) {
  CommandRegistry reg;
  register_all(reg);
  std::set<std::string_view> vistos;
  for (const auto& e : plan_comandos()) {
    EXPECT_FALSE(reg.has(e.nombre)) << e.nombre << " ya está construido; sale del plan";
    EXPECT_TRUE(vistos.insert(e.nombre).second) << e.nombre << " está dos veces en el plan";
  }
}

TEST(Catalogo, ComandosDelActualizadorEstanCatalogados) {
  CommandRegistry reg;
  register_all(reg);
  auto cat = catalogo_impreso(reg);
  for (std::string n : {"updater_check", "updater_download_and_install", "verificar_update_canal"})
    EXPECT_EQ(cat[n].modo, "async") << n;
  EXPECT_EQ(cat["process_restart"].modo, "sync");
  for (std::string n : {"updater_check", "updater_download_and_install", "process_restart"})
    EXPECT_EQ(cat[n].estado, "built") << n;
}

}  // namespace
}  // namespace pos

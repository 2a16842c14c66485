// The access key: layout, modulo-11 check digit and the random numeric code.
#include <gtest/gtest.h>

#include <set>

#include "sri/clave_acceso.hpp"

namespace pos {
namespace {

// Fields go in by position, so their order must match PartesClaveAcceso. The final "1" lands after
// the numeric code in the key, not next to the secuencial.
PartesClaveAcceso partes(std::string secuencial, std::string ruc = "0999999999001",
                         std::string fecha = "01/02/2024") {
  return {fecha, "01", ruc, "1", "001", "001", secuencial, "1"};
}

TEST(ClaveAcceso, DigitoVerificadorModulo11) {
  struct Caso {
    std::string secuencial;
    char digito;
  };
  // Sums 819 (r 5), 814 (r 0), r 10 and r 1 for the same header values.
  const Caso casos[] = {{"987654301", '6'}, {"987654300", '0'}, {"987654302", '1'}, {"987654309", '1'}};
  // The last secuencial digit has weight 5, so 301 to 302 lifts the sum from 819 to 824, r 10, and
  // 309 gives 859, r 1. The digit is 11 - r, but r 0 gives '0' and r 1 gives '1', so every result
  // fits one character.
  for (const auto& c : casos) {
    auto clave = generar_clave_acceso(partes(c.secuencial), 52718364);
    EXPECT_EQ(clave, "010220240109999999990011001001" + c.secuencial + "527183641" + std::string(1, c.digito));
  }
  EXPECT_EQ(generar_clave_acceso(partes("987654301"), 52718364),
            "0102202401099999999900110010019876543015271836416");
}

TEST(ClaveAcceso, DigitoDeTextosSueltos) {
  struct Caso {
    std::string texto;
    char digito;
  };
  // The first two rows are 48-digit keys from the test above, without their check digit.
  const Caso casos[] = {
      {"010220240109999999990011001001987654301527183641", '6'},
      {"010220240109999999990011001001987654300527183641", '0'},
      {"", '0'},
      {"1", '9'},   // 1*2 = 2, r 2 -> 9
      {"5", '1'},   // 10, r 10 -> 1
      {"A", '0'},   // a letter counts 0
      {"1A", '8'},  // the letter keeps its weight: 1*3 = 3 -> 8
      {"11", '6'},  // 2 + 3 = 5 -> 6
  };
  for (const auto& c : casos) EXPECT_EQ(digito_verificador_modulo11(c.texto), c.digito) << c.texto;
}

// Both RUCs differ only at the X, so equal check digits show it adds 0 while the digits to its
// left keep their weights.
TEST(ClaveAcceso, LetraEnElRucCuentaCeroSinCorrerLosPesos) {
  auto con_letra = generar_clave_acceso(partes("987654301", "09999999X9001"), 52718364);
  auto con_cero = generar_clave_acceso(partes("987654301", "0999999909001"), 52718364);
  EXPECT_EQ(con_letra.size(), 49u);
  EXPECT_NE(con_letra.find('X'), std::string::npos);
  EXPECT_EQ(con_letra.back(), con_cero.back());
}

TEST(ClaveAcceso, FechaSinValidarNiRellenar) {
  auto sin_barras = generar_clave_acceso(partes("987654301", "0999999999001", "01022024"), 52718364);
  EXPECT_EQ(sin_barras, generar_clave_acceso(partes("987654301"), 52718364));
  // Dropping the slashes leaves six digits instead of eight, hence 47 characters.
  auto corta = generar_clave_acceso(partes("987654301", "0999999999001", "1/2/2024"), 52718364);
  EXPECT_EQ(corta.size(), 47u);
  EXPECT_EQ(corta.substr(0, 6), "122024");
}

TEST(ClaveAcceso, CodigoNumericoAleatorioEnSuRango) {
  std::set<std::string> codigos;
  for (int i = 0; i < 200; ++i) {
    auto clave = generar_clave_acceso(partes("000000001"));
    ASSERT_EQ(clave.size(), 49u);
    // The code follows 8 + 2 + 13 + 1 + 6 + 9 = 39 characters.
    auto codigo = clave.substr(39, 8);
    long v = std::stol(codigo);
    // This minimum keeps the code at eight digits without padding.
    EXPECT_GE(v, 10000000);
    EXPECT_LE(v, 99999998);
    EXPECT_EQ(clave.back(), digito_verificador_modulo11(clave.substr(0, 48)));
    codigos.insert(codigo);
  }
  // Two hundred draws from ninety million values do not repeat in practice.
  EXPECT_GT(codigos.size(), 195u);
}

}  // namespace
}  // namespace pos

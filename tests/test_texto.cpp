// Shared text rules: trimming of Unicode white space, full Unicode case
// mapping and character counts, on UTF-8 text (malformed bytes included);
// the label of a code the system keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "util/etiquetas_codigo.hpp"
#include "util/texto.hpp"

namespace pos {
namespace {

TEST(Texto, RecortarBlancosQuitaSoloEspaciosUnicodeDeLosExtremos) {
  struct Caso {
    std::string entrada, esperado;
  };
  const Caso casos[] = {
      {"", ""},
      {"   ", ""},
      {" \t\r\n\v\fAna\f\v\n\r\t ", "Ana"},
      {"\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000\u0085Ana Pérez\u3000", "Ana Pérez"},
      {"  Ana  Pérez  ", "Ana  Pérez"},
      {"á", "á"},
      {" ñ ", "ñ"},
      // Neither the zero-width space nor the byte-order mark is white space.
      {"\u200bAna\ufeff", "\u200bAna\ufeff"},
      // A malformed byte stops the trimming like any other character.
      {" \x80 ", "\x80"},
      {" \xc3", "\xc3"},
      {"\xc0\xa0x\xc0\xa0", "\xc0\xa0x\xc0\xa0"},  // over-long space is not a space
      {"\xe3\x80 ", "\xe3\x80"},                    // cut U+3000
      {" \xe3\x80\x80\x80", "\x80"},
  };
  for (const auto& c : casos) EXPECT_EQ(recortar_blancos(c.entrada), c.esperado) << testing::PrintToString(c.entrada);
}

TEST(Texto, MayusculasYMinusculasUnicode) {
  struct Caso {
    std::string entrada, mayus, minus;
  };
  const Caso casos[] = {
      {"efectivo", "EFECTIVO", "efectivo"},
      {"ñandú", "ÑANDÚ", "ñandú"},
      {"Straße", "STRASSE", "straße"},
      {"ÁRBOL Ñ", "ÁRBOL Ñ", "árbol ñ"},
      {"İ", "İ", "i̇"},  // root locale: no Turkish rules
      {"abc 123 -_/", "ABC 123 -_/", "abc 123 -_/"},
      {"", "", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(a_mayusculas(c.entrada), c.mayus) << c.entrada;
    EXPECT_EQ(a_minusculas(c.entrada), c.minus) << c.entrada;
  }
}

TEST(Texto, ContarCaracteresCuentaPuntosDeCodigo) {
  EXPECT_EQ(contar_caracteres(""), 0u);
  EXPECT_EQ(contar_caracteres("abcde"), 5u);
  EXPECT_EQ(contar_caracteres("ñandú"), 5u);
  EXPECT_EQ(contar_caracteres("\u3000\U0001F600"), 2u);
}

// The cases live in tests/golden/etiquetas_codigo.json, which the page's
// test of etiquetaCodigo reads too: a message and a screen label a code alike.
TEST(EtiquetaCodigo, LaTablaDeAmbosLados) {
  const auto ruta = std::filesystem::path(POS_SOURCE_DIR) / "tests" / "golden" / "etiquetas_codigo.json";
  std::ifstream archivo(ruta);
  ASSERT_TRUE(archivo) << ruta;
  const auto tabla = nlohmann::json::parse(archivo);
  ASSERT_FALSE(tabla.empty());
  for (const auto& fila : tabla) {
    const auto codigo = fila.at(0).get<std::string>();
    EXPECT_EQ(etiqueta_codigo(codigo), fila.at(1).get<std::string>()) << codigo;
  }
}

}  // namespace
}  // namespace pos

// Code128 symbols of access keys: code set by the text, module counts,
// raster size, the compact symbol with set switches, and a scan of the
// printed bars by an independent reader.
#include <gtest/gtest.h>

#include "pdf/code128.hpp"
#include "pdf/documento.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::pdf {
namespace {

using test_impresion::Carpeta;
using test_impresion::salida_de;

const std::string kClave49 = "2403202501179214673900110010010000000011234567813";
const std::string kClave48 = "240320250117921467390011001001000000001123456781";

TEST(Code128, JuegoYModulosSegunElTexto) {
  struct Caso {
    std::string texto;
    JuegoCode128 juego;
    std::size_t datos;    // data characters
    std::size_t modulos;  // 11 per start/data/check character + 13 of the stop
  };
  const Caso casos[] = {
      {kClave49, JuegoCode128::B, 49, 11 * 51 + 13},  // odd digit count: set B, 574 modules
      {kClave48, JuegoCode128::C, 24, 11 * 26 + 13},  // even digit count: set C, 299 modules
      {"12", JuegoCode128::C, 1, 11 * 3 + 13},
      {"123", JuegoCode128::B, 3, 11 * 5 + 13},
      {"00AB12", JuegoCode128::B, 6, 11 * 8 + 13},
      {"a b~", JuegoCode128::B, 4, 11 * 6 + 13},
  };
  for (const auto& c : casos) {
    auto r = codificar_code128(c.texto);
    ASSERT_TRUE(r) << c.texto << ": " << r.error();
    EXPECT_EQ(r->juego, c.juego) << c.texto;
    EXPECT_EQ(r->valores.size(), c.datos + 2) << c.texto;  // start + data + check
    EXPECT_EQ(r->modulos.size(), c.modulos) << c.texto;
    EXPECT_TRUE(r->modulos.front()) << "el símbolo empieza con barra";
    EXPECT_TRUE(r->modulos.back()) << "el símbolo termina con barra";
  }
}

TEST(Code128, InicioYVerificacion) {
  auto b = codificar_code128("Wikipedia");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->valores.front(), 104);
  // 104 + 1*55 + 2*73 + 3*75 + 4*73 + 5*80 + 6*69 + 7*68 + 8*73 + 9*65 = 3281; 3281 mod 103 = 88
  EXPECT_EQ(b->valores.back(), 88);
  auto c = codificar_code128("123456");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->valores, (std::vector<int>{105, 12, 34, 56, (105 + 12 + 2 * 34 + 3 * 56) % 103}));
}

TEST(Code128, TextosNoCodificables) {
  for (std::string t : {std::string(""), std::string("Peña"), std::string("A\tB")}) {
    auto r = codificar_code128(t);
    ASSERT_FALSE(r) << t;
    EXPECT_TRUE(r.error().starts_with("Error creando Code128: ")) << r.error();
  }
}

TEST(Code128, RasterConZonaSilenciosa) {
  auto b = codificar_code128(kClave49);
  ASSERT_TRUE(b);
  auto img = raster_code128(*b);
  EXPECT_EQ(img.ancho, 584);
  EXPECT_EQ(img.alto, 80);
  auto c = codificar_code128(kClave48);
  ASSERT_TRUE(c);
  auto img_c = raster_code128(*c);
  EXPECT_EQ(img_c.ancho, 309);
  for (int y : {0, 79}) {
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(img.pixeles[y * img.ancho + x], 255);
      EXPECT_EQ(img.pixeles[y * img.ancho + img.ancho - 1 - x], 255);
    }
    EXPECT_EQ(img.pixeles[y * img.ancho + 5], 0);  // first bar right after the quiet zone
    for (std::size_t i = 0; i < b->modulos.size(); ++i)
      ASSERT_EQ(img.pixeles[y * img.ancho + 5 + i], b->modulos[i] ? 0 : 255);
  }
}

TEST(Code128, CompactoCambiaDeJuegoSoloCuandoAcorta) {
  struct Caso {
    std::string texto;
    JuegoCode128 inicio;
    std::vector<int> datos;  // symbol characters between start and check
  };
  auto b = [](char c) { return c - 32; };
  std::vector<int> pares49;
  for (std::size_t i = 0; i + 1 < 48; i += 2) pares49.push_back((kClave49[i] - '0') * 10 + (kClave49[i + 1] - '0'));
  std::vector<int> clave49 = pares49;
  clave49.insert(clave49.end(), {100, b(kClave49.back())});  // "Code B", then the last digit
  const Caso casos[] = {
      {kClave49, JuegoCode128::C, clave49},  // 48 digits in set C, one in set B
      {kClave48, JuegoCode128::C, pares49},  // no switch needed
      {"12", JuegoCode128::C, {12}},
      {"123", JuegoCode128::B, {b('1'), b('2'), b('3')}},  // as short, and without a switch
      {"AB1234", JuegoCode128::B, {b('A'), b('B'), 99, 12, 34}},
      {"AB123", JuegoCode128::B, {b('A'), b('B'), b('1'), b('2'), b('3')}},
      {"1234A", JuegoCode128::C, {12, 34, 100, b('A')}},
      {"x 7", JuegoCode128::B, {b('x'), b(' '), b('7')}},
  };
  for (const auto& c : casos) {
    auto r = codificar_code128_compacto(c.texto);
    ASSERT_TRUE(r) << c.texto << ": " << r.error();
    EXPECT_EQ(r->juego, c.inicio) << c.texto;
    ASSERT_GE(r->valores.size(), 2u);
    EXPECT_EQ(r->valores.front(), c.inicio == JuegoCode128::C ? 105 : 104) << c.texto;
    EXPECT_EQ(std::vector<int>(r->valores.begin() + 1, r->valores.end() - 1), c.datos) << c.texto;
    long suma = r->valores[0];
    for (std::size_t i = 1; i + 1 < r->valores.size(); ++i) suma += static_cast<long>(i) * r->valores[i];
    EXPECT_EQ(r->valores.back(), suma % 103) << c.texto;
    EXPECT_EQ(r->modulos.size(), 11 * r->valores.size() + 13) << c.texto;
  }
  // The access key: 28 characters, 321 modules, against 574 in set B alone.
  EXPECT_EQ(codificar_code128_compacto(kClave49)->modulos.size(), 321u);
  // Never longer than a symbol in one set, whatever the text.
  for (std::string t : {"1", "12345", "A1B2C3", "00000000000A", "ab1234567cd89", "9a99b999c9999"})
    EXPECT_LE(codificar_code128_compacto(t)->valores.size(), codificar_code128(t)->valores.size()) << t;
  for (std::string t : {std::string(""), std::string("Peña")}) {
    auto r = codificar_code128_compacto(t);
    ASSERT_FALSE(r) << t;
    EXPECT_TRUE(r.error().starts_with("Error creando Code128: ")) << r.error();
  }
}

// The bars drawn into a PDF are read back by zbar, which knows nothing of
// our tables: a wrong pattern or check character fails here.
TEST(Code128, UnLectorIndependienteLeeLaClave) {
  auto fam = Familia::cargar(resolver_directorio_fuentes());
  ASSERT_TRUE(fam) << fam.error();
  Carpeta dir;
  for (const auto& [clave, compacto] : {std::pair{kClave49, false}, std::pair{kClave48, false},
                                        std::pair{kClave49, true}, std::pair{std::string("AB1234x"), true}}) {
    auto sim = compacto ? codificar_code128_compacto(clave) : codificar_code128(clave);
    ASSERT_TRUE(sim);
    Documento doc(kA4, Margenes::iguales(20), *fam, "Barras");
    doc.codigo_barras(sim->modulos, 10, sim->modulos.size() * 0.9, 40, Alinear::Centro);
    auto bytes = doc.terminar();
    ASSERT_TRUE(bytes) << bytes.error();
    auto pdf = dir.ruta() / "barras.pdf";
    test_impresion::escribir(pdf, *bytes);
    auto base = (dir.ruta() / "barras").string();
    int st = 0;
    salida_de({"pdftoppm", "-r", "300", "-gray", "-singlefile", pdf.string(), base}, &st);
    ASSERT_EQ(st, 0);
    std::string salida = salida_de({"zbarimg", "--quiet", "--nodbus", "--raw", "-Sdisable", "-Scode128.enable", base + ".pgm"}, &st);
    EXPECT_EQ(st, 0);
    EXPECT_EQ(salida, clave + "\n");
  }
}

}  // namespace
}  // namespace pos::pdf

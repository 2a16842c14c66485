// Price labels: the page of each preset, the sizes that follow from a label's
// width, the barcodes chosen, and sheets whose every barcode an independent
// reader scans back.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "pdf/ean13.hpp"
#include "pdf/salida.hpp"
#include "printing/etiquetas_pdf.hpp"
#include "support/fixture.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::test {
namespace {

using impresion::pagina_de_preset;

// Checks label printing in two layers. The first tests call the layout and barcode functions
// directly with tables of inputs and expected values: page, sizes by width, shortened name, bar
// modules. The EtiquetasPdf tests then insert products, run the command that writes the PDF, and
// examine the file with outside programs: pdftoppm turns pages into images, zbarimg reads the
// bars, and the text is extracted for names and prices. That fixture also swaps the document
// opener for one that records paths, so no viewer starts.
TEST(Etiquetas, PaginaColumnasYMargenesDeCadaPreset) {
  struct Caso {
    std::optional<std::string> preset;
    int columnas;
    // Margins as requested; m_arriba and m_izq below are the ones expected in the result.
    std::optional<double> arriba, izquierda;
    double ancho, alto;
    int cols;
    double m_arriba, m_izq;
  };
  // Requested columns are limited on a4, where -3 gives 1 and 9 gives 6, and ignored where the
  // sheet fixes them: avery_65 gives 5 whatever is asked. On the zebra presets a large margin is
  // reduced, 9 to 3 on zebra_100x50 and 8 to 5 on zebra_100x150, while a margin of 1 is kept.
  const Caso casos[] = {
      {std::nullopt, 3, {}, {}, 210, 297, 3, 5, 5},
      {"carta", 0, {}, {}, 210, 297, 1, 5, 5},
      {"a4", -3, {}, {}, 210, 297, 1, 5, 5},
      {"a4", 9, 8, 2, 210, 297, 6, 8, 2},
      {"avery_65", 2, {}, {}, 210, 297, 5, 5, 5},
      {"avery_24", 6, {}, {}, 210, 297, 3, 5, 5},
      {"rollo_80", 2, {}, {}, 80, 297, 2, 5, 5},
      {"zebra_50x25", 4, {}, 5, 50, 25, 1, 3, 3},
      {"zebra_50x30", 4, 1, 1, 50, 30, 1, 1, 1},
      {"zebra_100x50", 4, 9, 9, 100, 50, 1, 3, 3},
      {"zebra_100x150", 4, 8, 8, 100, 150, 1, 5, 5},
      {"personalizado", 2, {}, {}, 210, 297, 2, 5, 5},
  };
  for (const auto& c : casos) {
    // The two empty arguments are the custom width and height. Without them "personalizado" falls
    // back to 210 by 297.
    auto p = pagina_de_preset(c.preset, c.columnas, std::nullopt, std::nullopt, c.arriba, c.izquierda);
    SCOPED_TRACE(c.preset.value_or("(ninguno)"));
    EXPECT_EQ(p.pagina.ancho_mm, c.ancho);
    EXPECT_EQ(p.pagina.alto_mm, c.alto);
    EXPECT_EQ(p.columnas, c.cols);
    EXPECT_EQ(p.margen_arriba, c.m_arriba);
    EXPECT_EQ(p.margen_izquierda, c.m_izq);
  }
  auto p = pagina_de_preset("personalizado", 2, 100, 60, std::nullopt, std::nullopt);
  EXPECT_EQ(p.pagina.ancho_mm, 100);
  EXPECT_EQ(p.pagina.alto_mm, 60);
}

TEST(Etiquetas, MedidasSegunElAnchoDeLaEtiqueta) {
  struct Caso {
    double w;
    double nombre, precio, codigo, ex, ey, margen;
    std::size_t limite;
  };
  // Rows sit on both sides of the steps: 100 still gets the largest type and 99.9 does not, and 25
  // and 24.9 differ likewise. Margin and name limit step at other widths than the type sizes: 50
  // and 44 share their type, but the margin drops from 3 to 2 and the limit from 30 to 22.
  const Caso casos[] = {
      {200, 10, 12, 7, 3.0, 1.5, 3, 30}, {100, 10, 12, 7, 3.0, 1.5, 3, 30}, {99.9, 9, 10, 7, 2.5, 1.2, 3, 30},
      {70, 9, 10, 7, 2.5, 1.2, 3, 30},   {66.6, 8, 9, 7, 1.8, 1.0, 3, 30},  {55, 8, 9, 7, 1.8, 1.0, 3, 30},
      {50, 7, 8, 6, 1.3, 0.8, 3, 30},    {44, 7, 8, 6, 1.3, 0.8, 2, 22},    {40, 7, 8, 6, 1.3, 0.8, 2, 22},
      {30, 6, 7, 5, 1.0, 0.7, 2, 22},    {25, 6, 7, 5, 1.0, 0.7, 1, 15},    {24.9, 5, 6, 4, 0.6, 0.5, 1, 15},
  };
  for (const auto& c : casos) {
    auto m = impresion::medidas_de_etiqueta(c.w);
    SCOPED_TRACE(c.w);
    EXPECT_EQ(m.nombre_pt, c.nombre);
    EXPECT_EQ(m.precio_pt, c.precio);
    EXPECT_EQ(m.codigo_pt, c.codigo);
    EXPECT_EQ(m.escala_x, c.ex);
    EXPECT_EQ(m.escala_y, c.ey);
    EXPECT_EQ(m.margen_mm, c.margen);
    EXPECT_EQ(m.limite_nombre, c.limite);
  }
}

TEST(Etiquetas, NombreCortadoPorCaracteres) {
  EXPECT_EQ(impresion::nombre_corto("Aceite de girasol 1L", 22), "Aceite de girasol 1L");
  // Exactly at the limit nothing is cut. One character more gives 19 characters plus three dots,
  // so the result never exceeds 22.
  EXPECT_EQ(impresion::nombre_corto(std::string(22, 'a'), 22), std::string(22, 'a'));
  EXPECT_EQ(impresion::nombre_corto(std::string(23, 'a'), 22), std::string(19, 'a') + "...");
  // Limit 15 leaves 12 characters, the last of them the blank before the dots. Counting bytes
  // would stop after "Piñón añe", because each accented letter takes two bytes in UTF-8, and could
  // even split a letter.
  EXPECT_EQ(impresion::nombre_corto("Piñón añejo de Cañar ñ", 15), "Piñón añejo ...");
}

TEST(Ean13, DigitoDeControlYModulos) {
  // The last digit must complete the weighted sum to a multiple of ten. For 4006381333931 the
  // first twelve digits, weighted 1 and 3 in turn, add up to 89, so the check digit is 1.
  for (std::string v : {"4006381333931", "5901234123457", "0012345678905", "7861234500017"})
    EXPECT_TRUE(pdf::es_ean13_valido(v)) << v;
  // In order: wrong check digit, twelve digits, fourteen digits, a letter inside, nothing.
  for (std::string v : {"4006381333932", "400638133393", "40063813339310", "40063813339a1", ""})
    EXPECT_FALSE(pdf::es_ean13_valido(v)) << v;
  auto m = pdf::modulos_ean13("5901234123457");
  // 95 is 3 for the start guard, 42 for six digits, 5 for the centre, 42 for six more and 3 for
  // the end. Asserted first because the lambda below indexes without a bounds check.
  ASSERT_EQ(m.size(), 95u);
  auto bits = [&](std::size_t desde, std::size_t n) {
    std::string s;
    for (std::size_t i = desde; i < desde + n; ++i) s += m[i] ? '1' : '0';
    return s;
  };
  EXPECT_EQ(bits(0, 3), "101");
  // First digit 5 selects the parity L G G L L G: 9 in L, 0 in G, 1 in G.
  EXPECT_EQ(bits(3, 7), "0001011");
  EXPECT_EQ(bits(10, 7), "0100111");
  EXPECT_EQ(bits(17, 7), "0110011");
  // The centre guard starts at 3 + 42 = 45, the right half at 50 and the end guard at 50 + 42 =
  // 92.
  EXPECT_EQ(bits(45, 5), "01010");
  EXPECT_EQ(bits(50, 7), "1100110");  // 1 in R
  EXPECT_EQ(bits(92, 3), "101");
  // The right check digit is 7. An invalid number gives no modules at all instead of bars that
  // would not scan.
  EXPECT_TRUE(pdf::modulos_ean13("5901234123458").empty());
}

TEST(Etiquetas, SimboloSegunElCodigo) {
  struct Caso {
    std::string codigo;
    std::size_t modulos;
  };
  // A Code128 symbol takes 11 modules per character and 13 for the stop. "ABC-1" has start, five
  // characters and check, 7 × 11 + 13 = 90. Set C packs two digits per character, so "123456"
  // needs only start, three pairs and check. A code with ñ, or an empty one, gives zero modules
  // and no error.
  const Caso casos[] = {
      {"5901234123457", 95},           // EAN-13
      {"5901234123458", 11 * 15 + 13},  // thirteen digits, wrong check: Code128 set B
      {"123456", 11 * 5 + 13},          // even digits: set C
      {"ABC-1", 11 * 7 + 13},
      {"Peña", 0},
      {"", 0},
  };
  for (const auto& c : casos) {
    impresion::Etiqueta e;
    e.codigo = c.codigo;
    EXPECT_EQ(impresion::barras_de_etiqueta(e).modulos.size(), c.modulos) << c.codigo;
  }
}

class EtiquetasPdf : public PosTest {
 protected:
  EtiquetasPdf() {
    // Returning true reports the document as opened. The lambda keeps a pointer to this fixture,
    // so it must not outlive it.
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos.push_back(r);
      return true;
    });
  }
  // Removes the opener while abiertos still exists; members of this class are destroyed before the
  // base that holds the context.
  ~EtiquetasPdf() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  int64_t producto(const std::string& nombre, const std::string& codigo, const std::string& barras, double precio) {
    // The text NULL becomes an SQL NULL, while an empty string stays an empty string; the tests
    // use both. Values are not escaped, so they must not contain a single quote.
    auto q = [](const std::string& s) { return s == "NULL" ? s : "'" + s + "'"; };
    sql("INSERT INTO productos (nombre, codigo, codigo_barras, precio_venta) VALUES (" + q(nombre) + ", " + q(codigo) +
        ", " + q(barras) + ", " + std::to_string(precio) + ")");
    return sql_int("SELECT MAX(id) FROM productos");
  }
  static json config(json ids, json extra = json::object()) {
    json c{{"producto_ids", std::move(ids)},
           {"cantidad_por_producto", 1},
           {"columnas", 3},
           {"mostrar_precio", true},
           {"mostrar_codigo", true}};
    // Keys in extra replace the defaults above or add new ones, so a test names only what differs.
    for (auto& [k, v] : extra.items()) c[k] = v;
    return {{"config", c}};
  }
  // Every barcode an independent reader finds on the rasterised sheet.
  std::multiset<std::string> escanear(const std::string& pdf, int dpi = 300) {
    // A file name prefix: pdftoppm adds the page number and, with -gray, the .pgm extension that
    // the loop looks for.
    auto base = (dir.ruta() / "pagina").string();
    int st = 0;
    test_impresion::salida_de({"pdftoppm", "-r", std::to_string(dpi), "-gray", pdf, base}, &st);
    EXPECT_EQ(st, 0);
    // A multiset, so that repeated copies of a code can be counted.
    std::multiset<std::string> leidos;
    for (const auto& f : std::filesystem::directory_iterator(dir.ruta())) {
      if (f.path().extension() != ".pgm") continue;
      // Every symbology is switched off first and then two are switched on; the order of these
      // options matters. The exit status is not asserted, as zbarimg also ends non-zero for an
      // image without a symbol, which is normal for labels without bars.
      std::string salida = test_impresion::salida_de({"zbarimg", "--quiet", "--nodbus", "--raw", "-Sdisable",
                                                     "-Scode128.enable", "-Sean13.enable", f.path().string()},
                                                    &st);
      std::istringstream in(salida);
      for (std::string l; std::getline(in, l);)
        if (!l.empty()) leidos.insert(l);
      // Each page is removed after reading, otherwise the next call on this folder would count its
      // codes again.
      std::filesystem::remove(f.path());
    }
    return leidos;
  }
  std::vector<std::string> abiertos;
  test_impresion::Carpeta dir;
};

TEST_F(EtiquetasPdf, CadaCodigoSeLeeDeVuelta) {
  int64_t ean = producto("Galletas de avena", "GAL-1", "5901234123457", 1000.5);
  int64_t ean2 = producto("Atún en aceite", "ATU", "7861234500017", 3);
  int64_t par = producto("Cuaderno universitario", "C-9", "123456", 2.25);
  // The barcode is empty, so the bars are expected to carry the product code, ABC-1, instead.
  int64_t letras = producto("Lápiz HB", "ABC-1", "", 0.35);
  int64_t impar = producto("Borrador", "B", "12345", 0.5);
  int64_t nada = producto("Servicio de copiado", "NULL", "NULL", 0.1);
  int64_t enie = producto("Piña", "PIÑA-1", "NULL", 1.2);
  for (const char* preset : {"a4", "avery_65", "zebra_50x25"}) {
    auto ruta = ok("generar_etiquetas_pdf", config(json::array({ean, ean2, par, letras, impar, nada, enie}),
                                                   {{"preset", preset}, {"cantidad_por_producto", 2}}))
                    .get<std::string>();
    SCOPED_TRACE(preset);
    ASSERT_TRUE(std::filesystem::exists(ruta));
    EXPECT_EQ(abiertos.back(), ruta);
    EXPECT_TRUE(std::filesystem::path(ruta).filename().string().starts_with("Etiquetas_"));
    // avery_65 puts five labels across the page, the most of these three presets, and is
    // rasterised at twice the resolution for the reader.
    auto leidos = escanear(ruta, std::string(preset) == "avery_65" ? 600 : 300);
    std::set<std::string> distintos(leidos.begin(), leidos.end());
    // Seven products but five codes: one has no code of any kind, and PIÑA-1 cannot be drawn as
    // bars.
    EXPECT_EQ(distintos, (std::set<std::string>{"5901234123457", "7861234500017", "123456", "ABC-1", "12345"}));
    // The reader reports a symbol once per image: one label per page shows
    // that every copy carries its bars.
    if (std::string(preset) == "zebra_50x25") { EXPECT_EQ(leidos.size(), 10u); }
    auto texto = test_impresion::texto_pdf(ruta);
    EXPECT_NE(texto.find("$1000.50"), std::string::npos);
    EXPECT_NE(texto.find("$3.00"), std::string::npos);
    EXPECT_NE(texto.find("PIÑA-1"), std::string::npos);  // no bars, but its code line
    EXPECT_NE(texto.find("Servicio de copiado"), std::string::npos);
  }
}

TEST_F(EtiquetasPdf, LineasSegunLaConfiguracion) {
  int64_t p = producto("Detergente en polvo multiusos 1kg", "DET-1", "NULL", 4.5);
  // 'Vacia' gets no price for the product, to exercise the fallback to the product's own price.
  sql("INSERT INTO listas_precios (nombre) VALUES ('Mayorista'), ('Vacia')");
  int64_t mayorista = sql_int("SELECT id FROM listas_precios WHERE nombre = 'Mayorista'");
  int64_t vacia = sql_int("SELECT id FROM listas_precios WHERE nombre = 'Vacia'");
  sql("INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (" + std::to_string(mayorista) + ", " +
      std::to_string(p) + ", 3.99)");
  auto texto = [&](json extra) {
    return test_impresion::texto_pdf(ok("generar_etiquetas_pdf", config(json::array({p}), extra)).get<std::string>());
  };
  auto t = texto({{"preset", "avery_65"}});
  EXPECT_NE(t.find("Detergente en polvo..."), std::string::npos) << t;  // 19 characters and "..."
  EXPECT_NE(t.find("DET-1"), std::string::npos);
  EXPECT_NE(t.find("$4.50"), std::string::npos);
  // One A4 column: 30 characters, so 27 and "...".
  t = texto({{"columnas", 1}, {"mostrar_codigo", false}, {"mostrar_precio", false}, {"lista_precio_id", mayorista}});
  EXPECT_NE(t.find("Detergente en polvo multius..."), std::string::npos) << t;
  EXPECT_EQ(t.find("DET-1"), std::string::npos);
  // A price list is chosen here too, yet no price may appear: mostrar_precio decides.
  EXPECT_EQ(t.find("$"), std::string::npos);
  // The list's price wins over the 4.50 of the product; a list without an entry for it gives 4.50
  // again.
  EXPECT_NE(texto({{"lista_precio_id", mayorista}}).find("$3.99"), std::string::npos);
  EXPECT_NE(texto({{"lista_precio_id", vacia}}).find("$4.50"), std::string::npos);
  // No labels at all still gives a sheet.
  EXPECT_EQ(texto({{"cantidad_por_producto", 0}}).find("Detergente"), std::string::npos);
}

// Sheets made one after another, within the same second, each keep a file
// of their own: none replaces another that may still be open.
TEST_F(EtiquetasPdf, HojasSeguidasNoSeReemplazan) {
  int64_t p = producto("Sal", "S", "NULL", 1);
  std::set<std::string> rutas;
  for (int i = 0; i < 5; ++i) rutas.insert(ok("generar_etiquetas_pdf", config(json::array({p}))).get<std::string>());
  // Equal paths would collapse in the set, so five entries mean five different names.
  EXPECT_EQ(rutas.size(), 5u);
  for (const auto& r : rutas) EXPECT_TRUE(std::filesystem::exists(r)) << r;
}

TEST_F(EtiquetasPdf, ProductoInexistenteNoEscribeNada) {
  int64_t p = producto("Sal", "S", "NULL", 1);
  // The valid id comes first, so the missing one is met after a good product and must still stop
  // the whole sheet.
  EXPECT_EQ(err("generar_etiquetas_pdf", config(json::array({p, 999}))), "Producto 999 no encontrado");
  EXPECT_TRUE(abiertos.empty());
  // Only producto_ids is sent; the other settings have no silent default and the error names a
  // field.
  EXPECT_TRUE(err("generar_etiquetas_pdf", {{"config", {{"producto_ids", json::array({p})}}}}).contains("campo «"));
}

}  // namespace
}  // namespace pos::test

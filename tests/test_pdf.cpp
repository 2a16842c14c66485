// The PDF engine (pages, fonts, wrapping, tables across pages, images,
// barcodes) and the ticket PDF, read back with the poppler tools.
#include <gtest/gtest.h>

#include <cairo.h>

#include <fstream>
#include <regex>
#include <thread>

#include "pdf/documento.hpp"
#include "pdf/salida.hpp"
#include "platform/abrir.hpp"
#include "printing/ticket_pdf.hpp"
#include "test_pdf_herramientas.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace pos {
namespace {

using test_impresion::Carpeta;
using test_impresion::fuentes_pdf;
using test_impresion::info_pdf;
using test_impresion::texto_pdf;

// EXPECT and not ASSERT: ASSERT leaves with a bare return, which does not compile in a function
// that returns a value. A failed load is therefore recorded with its error text, and the caller
// goes on with a null family.
std::shared_ptr<const pdf::Familia> familia() {
  auto f = pdf::Familia::cargar(pdf::resolver_directorio_fuentes());
  EXPECT_TRUE(f) << (f ? "" : f.error().texto());
  return f ? *f : nullptr;
}

// The bytes go to disk because the tools that read them back are separate programs that take a
// path. Tests that loop pass the same name on each round, so a path has to be read before the next
// round saves over it.
std::filesystem::path guardar(const Carpeta& c, const std::string& nombre, const std::vector<uint8_t>& b) {
  auto p = c.ruta() / nombre;
  test_impresion::escribir(p, b);
  return p;
}

// "Page size:  226.77 x 708.66 pts" -> {226.77, 708.66}
std::pair<double, double> tamano_pagina(const std::string& info) {
  // With no match it gives {0, 0}, which no real page measures, so the caller's EXPECT_NEAR fails
  // with figures instead of std::stod throwing on an empty match.
  std::smatch m;
  std::regex re("Page size:\\s+([0-9.]+) x ([0-9.]+) pts");
  if (!std::regex_search(info, m, re)) return {0, 0};
  return {std::stod(m[1]), std::stod(m[2])};
}

// 0 means that the "Pages:" row was not found, which cannot be confused with a real count because
// a PDF that was written has at least one page.
int paginas(const std::string& info) {
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)"))) return 0;
  return std::stoi(m[1]);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The texts counted in these tests cannot overlap themselves.
int contar(const std::string& s, const std::string& sub) {
  int n = 0;
  for (std::size_t i = s.find(sub); i != std::string::npos; i = s.find(sub, i + 1)) ++n;
  return n;
}

// ------------------------------------------------------------ engine

TEST(PdfMotor, TamanosDePaginaTituloYFuentesIncrustadas) {
  Carpeta dir;
  struct Caso {
    pdf::Pagina pagina;
    double ancho_pt, alto_pt;
  };
  // A point is 1/72 inch, so A4 is 210 / 25.4 * 72 = 595.28 by 297 / 25.4 * 72 = 841.89, and the
  // roll's 226.77 by 708.66 is 80 by 250 mm. pdfinfo rounds what it prints, hence the small
  // tolerance below.
  for (const auto& c : {Caso{pdf::kA4, 595.28, 841.89}, Caso{pdf::kRollo80, 226.77, 708.66}}) {
    pdf::Documento doc(c.pagina, pdf::Margenes::iguales(10), familia(), "Documento de prueba");
    // One paragraph in each weight, so that the font list has both faces to show. The accents and
    // the ñ check that the text can be extracted as UTF-8 and not merely drawn.
    doc.parrafo("Año fiscal: señor Núñez", {.puntos = 12});
    doc.parrafo("Negrita", {.puntos = 10, .negrita = true});
    auto b = doc.terminar();
    ASSERT_TRUE(b) << b.error();
    auto p = guardar(dir, "doc.pdf", *b);
    auto info = info_pdf(p);
    auto [w, h] = tamano_pagina(info);
    EXPECT_NEAR(w, c.ancho_pt, 0.02);
    EXPECT_NEAR(h, c.alto_pt, 0.02);
    // The line end in the pattern makes this the whole title, not the beginning of a longer one.
    EXPECT_TRUE(std::regex_search(info, std::regex("Title:\\s+Documento de prueba\n"))) << info;
    auto fuentes = fuentes_pdf(p);
    EXPECT_NE(fuentes.find("LiberationSans"), std::string::npos) << fuentes;
    EXPECT_NE(fuentes.find("LiberationSans-Bold"), std::string::npos) << fuentes;
    // Every font row says "emb yes".
    std::regex fila("\\n(\\S+)\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)\\s");
    // The font table ends its rows with three yes/no columns, emb, sub and uni, before the object
    // number, so group 1 is the font's name and group 2 is emb. The heading and the dashes hold no
    // yes or no and are passed over.
    for (std::sregex_iterator it(fuentes.begin(), fuentes.end(), fila), fin; it != fin; ++it)
      EXPECT_EQ((*it)[2], "yes") << (*it)[1];
    EXPECT_NE(texto_pdf(p).find("Año fiscal: señor Núñez"), std::string::npos);
  }
}

TEST(PdfMotor, FuentesQueFaltan) {
  Carpeta vacia;
  // A folder without fonts must give an error that names the file it looked for, since that name
  // is what tells an installer what to put back. The last check is the other side: the resolved
  // folder does hold the faces, down to bold italic.
  auto f = pdf::Familia::cargar(vacia.ruta());
  ASSERT_FALSE(f);
  EXPECT_NE(f.error().find("LiberationSans-Regular.ttf"), std::string::npos) << f.error();
  EXPECT_TRUE(std::filesystem::exists(pdf::resolver_directorio_fuentes() / "LiberationSans-BoldItalic.ttf"));
}

TEST(PdfMotor, ParrafosSeAjustanAlAncho) {
  pdf::Documento doc(pdf::kRollo80, pdf::Margenes::iguales(3), familia(), "x");
  pdf::Texto t{.puntos = 8};
  double ancho = doc.ancho_util();
  auto lineas = doc.partir_lineas("uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce", t, ancho);
  // Without at least one break, the width check in the loop would say nothing about wrapping.
  ASSERT_GT(lineas.size(), 1u);
  // The margin of 1e-6 absorbs floating-point rounding in a line that fills the width exactly.
  for (const auto& l : lineas) EXPECT_LE(doc.medir(l, t), ancho + 1e-6) << l;
  std::string unidas;
  // Joining with single spaces must give back the original, so the split drops the space at each
  // break and leaves none at the ends of a line.
  for (const auto& l : lineas) unidas += (unidas.empty() ? "" : " ") + l;
  EXPECT_EQ(unidas, "uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce");
  // A word wider than the column is broken between characters, none lost.
  std::string largo(120, 'W');
  // At 8 points a W is about 7.5 points wide, so some seven fit in 60 and the 120 need many lines.
  // The long word starts on a line of its own, which is why "ref" stands alone in front and the
  // pieces are joined from index 1, with nothing between them.
  auto partes = doc.partir_lineas("ref " + largo, t, 60);
  std::string junto;
  for (std::size_t i = 1; i < partes.size(); ++i) junto += partes[i];
  EXPECT_EQ(partes.front(), "ref");
  EXPECT_EQ(junto, largo);
  for (const auto& l : partes) EXPECT_LE(doc.medir(l, t), 60 + 1e-6);
  // Explicit line breaks and empty text.
  EXPECT_EQ(doc.partir_lineas("a\nb", t, ancho), (std::vector<std::string>{"a", "b"}));
  // Empty text is one empty line, not an empty list, so a caller that takes the first line still
  // finds one.
  EXPECT_EQ(doc.partir_lineas("", t, ancho), (std::vector<std::string>{""}));
}

TEST(PdfMotor, TablaSigueEnPaginasNuevasRepitiendoEncabezado) {
  Carpeta dir;
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(20), familia(), "Tabla larga");
  // The numbers are relative weights, not widths: the middle column starts from three fifths of
  // the table.
  pdf::Tabla t({1, 3, 1});
  // Marks the first row as the heading, to be drawn again at the top of each page the table
  // reaches.
  t.encabezado(1);
  ASSERT_TRUE(t.fila({{"Hora", {.puntos = 10, .negrita = true}},
                      {"Detalle", {.puntos = 10, .negrita = true}},
                      {"Monto", {.puntos = 10, .negrita = true, .alinear = pdf::Alinear::Derecha}}}));
  // The minutes run from 10 to 59, so they always have two digits: i = 49 gives 10:59 and i = 50
  // gives 10:10.
  for (int i = 1; i <= 200; ++i)
    ASSERT_TRUE(t.fila({{"10:" + std::to_string(10 + i % 50), {.puntos = 10}},
                        {"Fila número " + std::to_string(i), {.puntos = 10}},
                        {"$" + std::to_string(i) + ".00", {.puntos = 10, .alinear = pdf::Alinear::Derecha}}}));
  EXPECT_FALSE(t.fila({{"solo una", {}}}));  // wrong cell count is refused
  doc.tabla(t);
  auto b = doc.terminar();
  ASSERT_TRUE(b);
  auto p = guardar(dir, "t.pdf", *b);
  int n = paginas(info_pdf(p));
  // A4 less two margins of 20 mm leaves 257 mm, about 728 points. 200 rows of 10-point text need
  // at least 2000 points, more than two pages hold, so three is the lower bound whatever the row
  // padding.
  EXPECT_GE(n, 3);
  auto txt = texto_pdf(p);
  // No data row contains "Detalle", so its count is the number of headings drawn, and one too many
  // fails just as one missing does.
  EXPECT_EQ(contar(txt, "Detalle"), n) << "encabezado en cada página";
  // The space after the number keeps "Fila número 1" from being satisfied by row 10 or row 100.
  for (int i : {1, 100, 200}) EXPECT_NE(txt.find("Fila número " + std::to_string(i) + " "), std::string::npos) << i;
  // Together with the heading count this shows that no row is lost or drawn twice where a page
  // ends, and that the refused row left nothing in the table.
  EXPECT_EQ(contar(txt, "Fila número"), 200);
}

// RGB24 has no alpha channel, so this PNG is opaque and adds no mask to the image list that the
// test counts.
std::vector<uint8_t> png_rojo(int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::vector<uint8_t> out;
  // cairo hands over the file in pieces, so each call appends. The lambda captures nothing because
  // it has to convert to a C function pointer; the vector travels as the closure argument instead.
  cairo_surface_write_to_png_stream(
      s,
      [](void* v, const unsigned char* d, unsigned int n) {
        static_cast<std::vector<uint8_t>*>(v)->insert(static_cast<std::vector<uint8_t>*>(v)->end(), d, d + n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

std::vector<uint8_t> jpeg_azul(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  // Three bytes per pixel in the order red, green, blue: only the third of each is raised, the
  // rest stay 0 from the vector's construction.
  for (std::size_t i = 0; i < rgb.size(); i += 3) rgb[i + 2] = 255;
  std::vector<uint8_t> out;
  // The 3 is the number of channels and the 90 the JPEG quality. As with the PNG, the output comes
  // in several calls and is collected through the pointer.
  stbi_write_jpg_to_func(
      [](void* v, void* d, int n) {
        auto* o = static_cast<std::vector<uint8_t>*>(v);
        o->insert(o->end(), static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
      },
      &out, w, h, 3, rgb.data(), 90);
  return out;
}

TEST(PdfMotor, ImagenesPngYJpeg) {
  Carpeta dir;
  auto png = pdf::Imagen::desde_bytes(png_rojo(40, 20));
  ASSERT_TRUE(png) << png.error();
  EXPECT_EQ(png->ancho(), 40);
  auto jpg = pdf::Imagen::desde_bytes(jpeg_azul(30, 30));
  ASSERT_TRUE(jpg) << jpg.error();
  // Bytes that are no known image format must come back as an error, not as an empty image.
  EXPECT_FALSE(pdf::Imagen::desde_bytes(std::vector<uint8_t>{'n', 'o'}));
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(20), familia(), "Imagenes");
  // 80 by 40 keeps the 2:1 shape of the 40 by 20 pixel source.
  doc.imagen(*png, 80, 40, pdf::Alinear::Centro);
  doc.imagen(*jpg, 60, 60, pdf::Alinear::Izquierda);
  auto b = doc.terminar();
  ASSERT_TRUE(b);
  auto p = guardar(dir, "img.pdf", *b);
  auto lista = test_impresion::salida_de({"pdfimages", "-list", p.string()});
  EXPECT_NE(lista.find("jpeg"), std::string::npos) << "el JPEG va tal cual\n" << lista;
  EXPECT_EQ(contar(lista, "\n"), 4) << lista;  // two header lines + two images
}

// A logo exported with a transparent background: the PDF carries it laid
// over white, with no soft mask for a printer or viewer to flatten.
TEST(PdfMotor, ImagenTransparenteSobreBlanco) {
  Carpeta dir;
  const int w = 40, h = 20;
  // The transparent pixels are black underneath on purpose: code that just dropped the alpha
  // channel would paint the whole logo black, and the background checks would catch it.
  std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);  // transparent black
  for (int y = 5; y < 15; ++y)
    for (int x = 10; x < 20; ++x) rgba[(static_cast<std::size_t>(y) * w + x) * 4 + 3] = 255;  // opaque black square
  std::vector<uint8_t> bytes;
  stbi_write_png_to_func(
      [](void* v, void* d, int n) {
        auto* o = static_cast<std::vector<uint8_t>*>(v);
        o->insert(o->end(), static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
      },
      &bytes, w, h, 4, rgba.data(), w * 4);
  auto img = pdf::Imagen::desde_bytes(bytes);
  ASSERT_TRUE(img) << img.error();
  // Zero margins put the image's corner on the page's corner, so the cropped render below holds
  // the logo and nothing else.
  pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(0), familia(), "Logo");
  doc.imagen(*img, 400, 200, pdf::Alinear::Izquierda);  // 10 points per pixel
  auto b = doc.terminar();
  ASSERT_TRUE(b);
  auto p = guardar(dir, "logo.pdf", *b);
  auto lista = test_impresion::salida_de({"pdfimages", "-list", p.string()});
  EXPECT_EQ(lista.find("smask"), std::string::npos) << lista;
  // Two heading lines and one image; a separate mask would add a row.
  EXPECT_EQ(contar(lista, "\n"), 3) << lista;
  // Rendered at 72 dpi: 10 pixels per logo pixel.
  auto base = (dir.ruta() / "logo").string();
  // At 72 dpi a point is a pixel, so the crop of 400 by 200 is exactly the area of the image.
  test_impresion::salida_de({"pdftoppm", "-r", "72", "-gray", "-singlefile", "-x", "0", "-y", "0", "-W", "400", "-H",
                            "200", p.string(), base});
  auto pgm = test_impresion::leer(base + ".pgm");
  // The file is a short text header followed by one byte per pixel, so it must be larger than the
  // pixels alone. It is an ASSERT because the pointer below counts back from the end and would
  // otherwise leave the buffer.
  ASSERT_GT(pgm.size(), 400u * 200u);
  const uint8_t* px = pgm.data() + pgm.size() - 400 * 200;
  // The index is row * 400 + column. The square lies at columns 100 to 199 and rows 50 to 149 of
  // the render: (20, 20) and (380, 180) fall outside it and (150, 100) at its centre, all far from
  // an edge where smoothing could mix the greys.
  EXPECT_GT(px[20 * 400 + 20], 250) << "fondo transparente: blanco";
  EXPECT_GT(px[180 * 400 + 380], 250);
  EXPECT_LT(px[100 * 400 + 150], 5) << "el logo: negro";
}

// A column narrower than a word takes room from columns that have some to
// spare; only a word wider than the whole table is broken.
TEST(PdfMotor, PalabrasEnterasEnColumnasAngostas) {
  Carpeta dir;
  struct Caso {
    std::vector<double> pesos;
    std::string palabra;
    bool entera;
  };
  // With weights 1, 1, 1, 8 the second column starts at 1/11 of about 482 points, some 44, far
  // less than its word needs, so it has to take room from the wide one. The 90 W's need about 760
  // points at size 9, more than the whole page, so no sharing of room can keep them together.
  const Caso casos[] = {
      {{2, 2, 2, 4}, "DESCUADRE_GRAVE", true},
      {{1, 1, 1, 8}, "DESCUADRE_APERTURA_PROLONGADA", true},
      {{2, 2, 2, 4}, std::string(90, 'W'), false},  // wider than the page: broken, nothing lost
  };
  for (const auto& c : casos) {
    pdf::Documento doc(pdf::kA4, pdf::Margenes::iguales(20), familia(), "Tabla");
    pdf::Tabla t(c.pesos);
    pdf::Texto r9{.puntos = 9};
    ASSERT_TRUE(t.fila({{"2025-03-01 18:30", r9}, {c.palabra, r9}, {"administrador", r9}, {"Faltan monedas", r9}}));
    doc.tabla(t);
    auto b = doc.terminar();
    ASSERT_TRUE(b);
    auto txt = texto_pdf(guardar(dir, "t.pdf", *b));
    EXPECT_EQ(txt.find(c.palabra) != std::string::npos, c.entera) << c.palabra << "\n" << txt;
    // The columns that give up room must still keep their own words whole. Date and time are
    // looked for separately because their cell may wrap at the space.
    for (std::string otra : {"2025-03-01", "18:30", "administrador", "monedas"})
      EXPECT_NE(txt.find(otra), std::string::npos) << otra << "\n" << txt;
    // No other cell has a capital W, so keeping only that letter removes the line breaks and the
    // neighbouring columns from the extracted text. What remains must be all 90.
    std::string sin_blancos;
    for (char ch : txt)
      if (ch == 'W') sin_blancos += ch;
    if (!c.entera) { EXPECT_EQ(sin_blancos, c.palabra); }
  }
}

// The gap before a footer never sends the footer alone to a new page: with
// any amount of text above it, the footer lands on the page it would land
// on without the gap.
TEST(PdfMotor, PieNoQuedaSoloEnUnaPaginaNueva) {
  pdf::Texto t{.puntos = 10};
  pdf::Texto pie{.puntos = 9};
  int con_espacio_recortado = 0;
  // The range goes from a page with room to spare to one that has already overflowed, so it
  // crosses each state in between, including the few counts where the footer fits but the gap does
  // not.
  for (int n = 50; n < 80; ++n) {  // the page fills up at about 63 lines
    pdf::Documento con(pdf::kA4, pdf::Margenes::iguales(20), familia(), "x");
    pdf::Documento sin(pdf::kA4, pdf::Margenes::iguales(20), familia(), "x");
    pdf::Documento entero(pdf::kA4, pdf::Margenes::iguales(20), familia(), "x");
    for (auto* d : {&con, &sin, &entero})
      for (int i = 0; i < n; ++i) d->parrafo("Línea " + std::to_string(i), t);
    // The second argument is the height that must still fit after the gap, measured with the
    // footer's own 9-point style and not the 10 points of the body.
    con.espacio_antes_del_cierre(2, con.alto_linea(pie));
    entero.espacio(2);
    for (auto* d : {&con, &sin, &entero}) d->parrafo("PIE", pie);
    EXPECT_EQ(con.paginas(), sin.paginas()) << n << " líneas";
    // Counts the cases where the full gap costs a page. If there were none, the equality above
    // would hold even for a gap that is never trimmed.
    if (entero.paginas() > sin.paginas()) ++con_espacio_recortado;
  }
  EXPECT_GT(con_espacio_recortado, 0) << "los casos probados incluyen un pie que el espacio entero empujaba";
}

TEST(PdfMotor, GuardaConNombreUnicoYAbreSinShell) {
  Carpeta dir;
  std::vector<uint8_t> datos{'%', 'P', 'D', 'F'};
  // The same document is saved twice on purpose: the second copy gets a new name and removes the
  // first, so from here on only *b exists.
  auto a = pdf::guardar_pdf_temporal(dir.ruta(), "Ticket-001/002:3", datos);
  auto b = pdf::guardar_pdf_temporal(dir.ruta(), "Ticket-001/002:3", datos);
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  EXPECT_EQ(a->parent_path(), dir.ruta());
  // The slash and the colon become dashes, which keeps the file inside the folder, and the dash at
  // the end separates the name from the part that makes it unique.
  EXPECT_TRUE(a->filename().string().starts_with("Ticket-001-002-3-"));
  EXPECT_EQ(a->extension(), ".pdf");
  EXPECT_EQ(test_impresion::leer(*b), datos);
  EXPECT_FALSE(std::filesystem::exists(*a)) << "la copia anterior del mismo documento se reemplaza";
  // "Ticket-001" is also how the other document's file name begins, so cleaning up old copies by a
  // plain prefix would delete *b here.
  auto otro = pdf::guardar_pdf_temporal(dir.ruta(), "Ticket-001", datos);
  ASSERT_TRUE(otro);
  EXPECT_TRUE(std::filesystem::exists(*b)) << "otro número que empieza igual no se toca";
  auto perms = std::filesystem::status(*b).permissions();
  // others_all covers read, write and execute for accounts that are neither the owner nor in the
  // group; none of the three may be set.
  EXPECT_EQ(perms & std::filesystem::perms::others_all, std::filesystem::perms::none);
  // A folder that does not exist is an error; it is not created.
  EXPECT_FALSE(pdf::guardar_pdf_temporal(dir.ruta() / "no-existe", "X", datos));
  EXPECT_EQ(pdf::nombre_archivo_seguro("a/b\\c:d\ne"), "a-b-c-d-e");

  // The opener belongs to one installation: another keeps the desktop's.
  Context ctx, otra;
  // One list per route, so that a document sent the wrong way shows up in both comparisons at the
  // end.
  std::vector<std::string> abiertos, del_escritorio;
  auto escritorio = [&](const std::string& r) {
    del_escritorio.push_back(r);
    return true;
  };
  pdf::fijar_abridor_documentos(ctx, [&](const std::string& r) {
    abiertos.push_back(r);
    return true;
  });
  EXPECT_TRUE(pdf::abrir_documento(ctx, *b, escritorio));
  EXPECT_TRUE(pdf::abrir_documento(otra, *b, escritorio));
  // With no opener of its own and an empty fallback there is nothing to call, and the answer must
  // be false, not the exception that calling an empty std::function throws.
  EXPECT_FALSE(pdf::abrir_documento(otra, *b, {}));
  // Setting null removes the opener, so the next call for ctx goes to the desktop. That makes one
  // document opened by ctx's own opener and two by the desktop's, the first for otra and the
  // second for ctx.
  pdf::fijar_abridor_documentos(ctx, nullptr);
  EXPECT_TRUE(pdf::abrir_documento(ctx, *b, escritorio));
  EXPECT_EQ(abiertos, std::vector<std::string>{b->string()});
  EXPECT_EQ(del_escritorio, (std::vector<std::string>{b->string(), b->string()}));
}

// The desktop's opener starts, finds no program for the file and says so
// only by its exit status: that is a failure to open, not a success.
TEST(PdfMotor, ElAbridorSinProgramaParaElArchivoEsUnFallo) {
  Carpeta dir;
  // Copied into a string because the pointer from getenv may not survive setenv, and checked first
  // because a string cannot be built from null. PATH belongs to the whole process, and later tests
  // run the PDF tools through it, so it is put back at the end.
  const std::string path_antes = std::getenv("PATH") ? std::getenv("PATH") : "";
  struct Caso {
    const char* que;
    const char* guion;
    bool abierto;
  };
  const Caso casos[] = {
      {"lo entrega a un visor", "#!/bin/sh\nexit 0\n", true},
      {"no hay programa para PDF", "#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n", false},
      {"la acción falló", "#!/bin/sh\nexit 4\n", false},
  };
  for (const auto& c : casos) {
    // The script takes the name of the real opener, and its folder goes first in PATH, so it is
    // found before the desktop's own.
    const auto guion = dir.ruta() / "xdg-open";
    {
      // The inner block closes the file before it is run: that writes out the buffer, and Linux
      // refuses to execute a file that is still open for writing.
      std::ofstream f(guion, std::ios::trunc);
      f << c.guion;
    }
    // A file made by ofstream has no execute permission, and without it the search through PATH
    // would pass over the script.
    std::filesystem::permissions(guion, std::filesystem::perms::owner_all);
    ::setenv("PATH", (dir.ruta().string() + ":" + path_antes).c_str(), 1);
    // x.pdf is never created: the scripts ignore their argument, so the result depends on the exit
    // status alone.
    EXPECT_EQ(abrir_con_programa_predeterminado((dir.ruta() / "x.pdf").string()), c.abierto) << c.que;
  }
  ::setenv("PATH", "/no-existe", 1);
  // The old PATH is left out this time, or the desktop's own xdg-open would be found. Being unable
  // to start the program must also end in false.
  EXPECT_FALSE(abrir_con_programa_predeterminado((dir.ruta() / "x.pdf").string())) << "sin xdg-open";
  ::setenv("PATH", path_antes.c_str(), 1);
}

// ------------------------------------------------------------ ticket PDF

using impresion::DatosTicket;

DatosTicket venta_pdf() {
  DatosTicket d;
  // The amounts tie together as 2.50 + 20.00 + 3.00 = 25.50, where 3.00 is 15% of 20.00, and 30
  // received less 25.50 leaves 4.50 of change. Tests that alter one of them have to keep the
  // others in step.
  auto& v = d.venta;
  v.numero = "001-001-000000777";
  v.fecha = "2025-03-01 10:15:00";
  v.subtotal_sin_iva = 2.50;
  v.subtotal_con_iva = 20.00;
  v.iva = 3.00;
  v.total = 25.50;
  v.forma_pago = "EFECTIVO";
  v.monto_recibido = 30;
  v.cambio = 4.50;
  v.tipo_documento = "NOTA_VENTA";
  v.tipo_estado = "COMPLETADA";
  d.nombre_cliente = "María Gómez";
  VentaDetalle agua;
  agua.nombre_producto = "Agua";
  agua.unidad_nombre = "Caja";
  // A unit with a factor is printed beside the product's name, here as "Agua (Caja x12)".
  agua.factor_unidad = 12;
  agua.cantidad = 1;
  agua.precio_unitario = 2.50;
  agua.subtotal = 2.50;
  VentaDetalle cafe;
  cafe.nombre_producto = "Café";
  cafe.cantidad = 3;
  cafe.precio_unitario = 2.50;
  cafe.descuento = 0.50;
  cafe.iva_porcentaje = 15;
  cafe.info_adicional = "Molido fino";
  // The line's discount is already taken off: 3 * 2.50 - 0.50 = 7.00.
  cafe.subtotal = 7.00;
  // This line is left without a product name, which the ticket prints as "?", and its quantity is
  // fractional: 2.5 * 5.40 = 13.50.
  VentaDetalle queso;
  queso.cantidad = 2.5;
  queso.precio_unitario = 5.40;
  queso.iva_porcentaje = 15;
  queso.subtotal = 13.50;
  d.detalles = {agua, cafe, queso};
  return d;
}

TEST(TicketPdf, ContenidoDeUnaVentaEnEfectivo) {
  Carpeta dir;
  auto b = impresion::renderizar_ticket_pdf(venta_pdf(), {{"nombre_negocio", "Tienda Doña Rosa"}, {"ruc", "1790012344001"}}, {});
  ASSERT_TRUE(b) << b.error();
  auto p = guardar(dir, "t.pdf", *b);
  auto info = info_pdf(p);
  auto [w, h] = tamano_pagina(info);
  EXPECT_NEAR(w, 226.77, 0.02);
  EXPECT_NEAR(h, 708.66, 0.02);
  EXPECT_TRUE(std::regex_search(info, std::regex("Title:\\s+Ticket de Venta\n"))) << info;
  auto txt = texto_pdf(p);
  for (std::string s : {"Tienda Doña Rosa", "RUC: 1790012344001", "NOTA DE VENTA", "No: 001-001-000000777",
                        "Fecha: 2025-03-01 10:15:00", "Cliente: María Gómez", "Agua (Caja x12)", "Café", "7.00", "Molido fino",
                        "?", "2.50", "13.50", "Subtotal 0%:", "Subtotal 15%:", "20.00", "IVA 15%:", "3.00", "TOTAL:",
                        "$25.50", "Pago: EFECTIVO", "Recibido: $30.00", "Gracias por su compra!"})
    EXPECT_NE(txt.find(s), std::string::npos) << "falta: " << s << "\n" << txt;
  // Label and amount are placed apart on the line, and the number of spaces the extraction puts
  // between them depends on the layout.
  EXPECT_TRUE(std::regex_search(txt, std::regex("Cambio: +\\$4\\.50")));
  // The coffee's 0.50 discount belongs to its line and shows only in the 7.00; with no discount on
  // the sale itself there is no such row among the totals.
  EXPECT_EQ(txt.find("Descuento:"), std::string::npos);
  EXPECT_EQ(txt.find("FACTURA ELECTRÓNICA"), std::string::npos);
  EXPECT_EQ(txt.find("DOCUMENTO TRIBUTARIO"), std::string::npos);
}

TEST(TicketPdf, FacturaAutorizadaConCodigoDeBarrasYPagoMixto) {
  Carpeta dir;
  auto d = venta_pdf();
  d.venta.tipo_documento = "FACTURA";
  d.venta.estado_sri = "AUTORIZADA";
  // Its internal number is not the invoice's: the invoice shows its own.
  d.venta.numero = "NV-000000013";
  d.venta.numero_factura = "001-001-000000777";
  // Stored in lower case and expected on the ticket as "MIXTO".
  d.venta.forma_pago = "mixto";
  d.venta.monto_recibido = 30;
  d.venta.cambio = 4.5;
  const std::string clave = "0103202501179001234500120010010000001231234567811";
  d.venta.clave_acceso = clave;
  d.venta.autorizacion_sri = clave;
  // Changes the rate of the taxed lines from 15 to 5 and leaves the untaxed one at 0, so a fixed
  // 15% in the labels would be caught below. The amounts stay as they were, since only the labels
  // are looked at here.
  for (auto& l : d.detalles) l.iva_porcentaje = l.iva_porcentaje > 0 ? 5 : 0;
  // 20 in cash and 10 by transfer make the 30 received. The first payment has no bank or reference
  // and must print without them; the second must show both.
  std::vector<PagoMixto> pagos{
      {"EFECTIVO", 20, std::nullopt, std::nullopt, std::nullopt},
      {.forma_pago = "TRANSFER", .monto = 10, .referencia = "REF-77", .banco_nombre = "Banco Guayaquil"}};
  // The settings carry no business name, so the ticket falls back to "MI NEGOCIO".
  auto b = impresion::renderizar_ticket_pdf(d, {{"sri_ambiente", "produccion"}}, pagos);
  ASSERT_TRUE(b) << b.error();
  auto p = guardar(dir, "f.pdf", *b);
  auto txt = texto_pdf(p);
  for (std::string s : {"MI NEGOCIO", "FACTURA", "Pago: MIXTO", "• EFECTIVO: $20.00", "• TRANSFER: $10.00 (Banco Guayaquil)",
                        "Ref: REF-77", "Cambio: $4.50", "FACTURA ELECTRÓNICA AUTORIZADA",
                        "Factura No: 001-001-000000777", "No: 001-001-000000777", "Ambiente: PRODUCCIÓN", "IVA 5%:", "Subtotal 5%:",
                        "ESTE TICKET NO ES UN", "DOCUMENTO TRIBUTARIO OFICIAL", "enviados a su email registrado"})
    EXPECT_NE(txt.find(s), std::string::npos) << "falta: " << s << "\n" << txt;
  EXPECT_EQ(txt.find("15%"), std::string::npos) << "la tasa es la de la venta";
  EXPECT_EQ(txt.find("NV-000000013"), std::string::npos) << txt;
  // The access key is printed under the bars, and the bars scan.
  EXPECT_NE(txt.find(clave), std::string::npos);
  // At the resolution of a thermal printer (8 dots per mm) as at 600 dpi:
  // the symbol switches code sets, so its bars are wider than one dot.
  for (std::string dpi : {"203.2", "600"}) {
    // 203.2 dpi is 8 dots per mm times 25.4. The extension is appended to the text because the
    // name already contains a dot, and replacing an extension would cut off the ".2".
    auto base = (dir.ruta() / ("f" + dpi)).string();
    test_impresion::salida_de({"pdftoppm", "-r", dpi, "-gray", "-singlefile", p.string(), base});
    int st = 0;
    // With --raw the scanner prints only the content, one line per symbol, so comparing with the
    // key and a single line end also shows that no other code was read.
    auto leido = test_impresion::salida_de({"zbarimg", "--quiet", "--nodbus", "--raw", base + ".pgm"}, &st);
    EXPECT_EQ(leido, clave + "\n") << dpi << " dpi";
  }
}

// A thermal head prints whole dots, black or white: rendered like that (203
// dpi, one bit per pixel) the ticket's access key still scans, whatever its
// digits, because every bar is a whole number of dots wide (and at least two).
TEST(TicketPdf, LaClaveSeLeeComoLaImprimeUnaCabezaTermica) {
  Carpeta dir;
  int n = 0;
  for (std::string clave : {"0103202501179001234500120010010000001231234567811",
                            "1612202601179001234500110010020000000011234567811",
                            "3112202601099999999900120019990999999999999999990",
                            "0101202601170000000000010010010000000000000000001"}) {
    auto d = venta_pdf();
    d.venta.tipo_documento = "FACTURA";
    d.venta.estado_sri = "AUTORIZADA";
    d.venta.clave_acceso = clave;
    d.venta.autorizacion_sri = clave;
    auto b = impresion::renderizar_ticket_pdf(d, {{"sri_ambiente", "produccion"}}, {});
    ASSERT_TRUE(b) << b.error();
    auto nombre = "termica" + std::to_string(++n);
    auto p = guardar(dir, nombre + ".pdf", *b);
    auto base = (dir.ruta() / nombre).string();
    // With -mono the output is one bit per pixel and its extension is .pbm, not .pgm. No greys are
    // left to help the scanner with a bar edge that falls inside a dot.
    test_impresion::salida_de({"pdftoppm", "-r", "203", "-mono", "-singlefile", p.string(), base});
    // Checked separately so that a failed render is not mistaken for a barcode that does not scan.
    ASSERT_TRUE(std::filesystem::exists(base + ".pbm")) << base;
    auto leido = test_impresion::salida_de({"zbarimg", "--quiet", "--nodbus", "--raw", base + ".pbm"});
    EXPECT_EQ(leido, clave + "\n") << clave;
  }
}

TEST(TicketPdf, VentaAnuladaDiceAnulada) {
  Carpeta dir;
  struct Caso {
    std::optional<int64_t> anulada;
    std::string estado;
    bool marcada;
  };
  // Either sign is enough: the flag with a state that still says COMPLETADA, or the state with no
  // flag at all. Only a sale with neither stays unmarked.
  for (const auto& c : {Caso{1, "ANULADA", true}, Caso{std::nullopt, "ANULADA", true}, Caso{1, "COMPLETADA", true},
                        Caso{0, "COMPLETADA", false}}) {
    auto d = venta_pdf();
    d.venta.anulada = c.anulada;
    d.venta.estado = c.estado;
    auto b = impresion::renderizar_ticket_pdf(d, {}, {});
    ASSERT_TRUE(b);
    auto txt = texto_pdf(guardar(dir, "a.pdf", *b));
    auto marca = txt.find("ANULADA");
    EXPECT_EQ(marca != std::string::npos, c.marcada) << c.estado;
    // The mark has to sit between the title and the number, where it is seen at once, and not
    // among the totals.
    if (c.marcada) {
      EXPECT_LT(txt.find("NOTA DE VENTA"), marca);
      EXPECT_LT(marca, txt.find("No: 001-001-000000777"));
    }
  }
}

TEST(TicketPdf, TipoDeDocumento) {
  struct Caso {
    std::string tipo_documento, tipo_estado, titulo, cierre;
    bool pago;
  };
  // The first and third rows share the document type and differ in tipo_estado, so the title must
  // follow the latter. Only the guide keeps the payment block. The closing texts are just the
  // start of their sentences, which may wrap on the narrow roll.
  const Caso casos[] = {
      {"NOTA_VENTA", "COTIZACION", "COTIZACIÓN", "Esta cotización no es un", false},
      {"BORRADOR", "BORRADOR", "BORRADOR", "DOCUMENTO NO FINALIZADO", false},
      {"NOTA_VENTA", "GUIA_REMISION", "GUÍA DE REMISIÓN", "Gracias por su compra!", true},
  };
  Carpeta dir;
  for (const auto& c : casos) {
    auto d = venta_pdf();
    d.venta.tipo_documento = c.tipo_documento;
    d.venta.tipo_estado = c.tipo_estado;
    d.venta.monto_recibido = 0;
    // With no lines the column headings must still be printed, which the "Cant" check confirms.
    d.detalles.clear();
    // The key is present but empty, which is not the same as missing: the fallback name is for a
    // missing key only.
    auto b = impresion::renderizar_ticket_pdf(d, {{"nombre_negocio", ""}}, {});
    ASSERT_TRUE(b);
    auto txt = texto_pdf(guardar(dir, "d.pdf", *b));
    EXPECT_NE(txt.find(c.titulo), std::string::npos) << c.titulo;
    EXPECT_NE(txt.find(c.cierre), std::string::npos) << c.titulo;
    EXPECT_EQ(txt.find("Pago:") != std::string::npos, c.pago) << c.titulo;
    EXPECT_EQ(txt.find("MI NEGOCIO"), std::string::npos) << "un nombre vacío se imprime vacío";
    EXPECT_NE(txt.find("Cant"), std::string::npos);
  }
}

TEST(TicketPdf, SinFuentesNoHayDocumento) {
  Carpeta vacia;
  // The last argument replaces the font folder. Without fonts the whole render must fail with a
  // message, not return a ticket with no text.
  auto b = impresion::renderizar_ticket_pdf(venta_pdf(), {}, {}, vacia.ruta());
  ASSERT_FALSE(b);
  EXPECT_TRUE(b.error().starts_with("Error cargando fuentes: ")) << b.error();
}

// Two tickets drawn at the same time each keep their own barcode.
TEST(TicketPdf, DocumentosSimultaneosNoCruzanCodigos) {
  Carpeta dir;
  // Runs inside a thread and writes only to its own vector. A failure just leaves that vector
  // empty, and the main thread reports it once both have finished.
  auto hacer = [&](const std::string& clave, std::vector<uint8_t>* out) {
    auto d = venta_pdf();
    // The document type stays a sale note: an authorised state and a key are enough for the
    // barcode to be drawn.
    d.venta.estado_sri = "AUTORIZADA";
    d.venta.clave_acceso = clave;
    auto b = impresion::renderizar_ticket_pdf(d, {}, {});
    if (b) *out = *b;
  };
  const std::string k1 = "1111111111222222222233333333334444444444555555555";
  const std::string k2 = "9999999999888888888877777777776666666666555555555";
  std::vector<uint8_t> b1, b2;
  std::thread t1(hacer, k1, &b1), t2(hacer, k2, &b2);
  // Both threads must end before the vectors are read, and a std::thread destroyed while still
  // joinable would terminate the program.
  t1.join();
  t2.join();
  for (auto [bytes, clave] : {std::pair{&b1, k1}, std::pair{&b2, k2}}) {
    ASSERT_FALSE(bytes->empty());
    auto p = guardar(dir, clave + ".pdf", *bytes);
    auto base = (dir.ruta() / clave).string();
    // A fine resolution keeps print quality out of this test: a mismatch here means the wrong key
    // was drawn, not that the bars were too narrow to read.
    test_impresion::salida_de({"pdftoppm", "-r", "600", "-gray", "-singlefile", p.string(), base});
    EXPECT_EQ(test_impresion::salida_de({"zbarimg", "--quiet", "--nodbus", "--raw", base + ".pgm"}), clave + "\n");
  }
}

}  // namespace
}  // namespace pos

// Product pictures: the size rule and its reduction limits, the file and
// base64 commands.
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/encode.h>
#include <zlib.h>

#include <fstream>
#include <map>
#include <random>

#include "platform/archivo_subido.hpp"
#include "platform/secretos.hpp"
#include "support/fixture.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

// A PNG (8-bit RGBA, no filtering) of the given pixels, written with zlib.
std::string png_rgba(int w, int h, const std::function<uint32_t(int, int)>& px) {
  // PNG stores its integers with the most significant byte first, so the shift runs from 24 down
  // to 0.
  auto be32 = [](std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>((v >> (i * 8)) & 0xFF));
  };
  // A chunk is length, type, data and CRC. The length counts the data alone, but the CRC covers
  // the type as well, which is why both are joined before it is computed.
  auto chunk = [&](std::string& out, const char* tipo, const std::string& datos) {
    be32(out, static_cast<uint32_t>(datos.size()));
    std::string td = std::string(tipo, 4) + datos;
    out += td;
    be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(td.data()), static_cast<uInt>(td.size()))));
  };
  std::string raw;
  for (int y = 0; y < h; ++y) {
    // Each row starts with its filter type; 0 means the bytes that follow are the plain pixel
    // values.
    raw.push_back('\0');
    for (int x = 0; x < w; ++x) {
      // The pixel is packed as 0xRRGGBBAA, so going from the top byte down writes red, green, blue
      // and alpha.
      uint32_t v = px(x, y);
      for (int k = 3; k >= 0; --k) raw.push_back(static_cast<char>((v >> (k * 8)) & 0xFF));
    }
  }
  // compressBound gives the worst-case size for the buffer. compress2 then overwrites n with the
  // bytes really used, and the resize cuts off the rest.
  uLongf n = compressBound(static_cast<uLong>(raw.size()));
  std::string z(n, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 1);
  z.resize(n);
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<uint32_t>(w));
  be32(ihdr, static_cast<uint32_t>(h));
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0. The
  // explicit length 5 is needed because a plain C string would end at the first zero byte.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", "");
  return out;
}

// A colour gradient with noise on top. The noise makes the picture compress badly, which gives
// large files, and the fixed seed produces the same pixels on each run.
ImagenRgb ruido(int w, int h, int amplitud, unsigned semilla) {
  std::mt19937 rng(semilla);
  ImagenRgb img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        // The modulo keeps the base within 0..255. For x = 1500 of 3000, y = 1000 of 2000 and c =
        // 1 it is 127 + 127 + 60 = 314, which wraps to 58.
        int base = (x * 255 / w + y * 255 / h + c * 60) % 256;
        // Adds between -amplitud and +amplitud: with 30, rng() % 61 gives 0..60 and subtracting 30
        // gives -30..30. The sum can leave the byte range, hence the clamp below.
        int v = base + static_cast<int>(rng() % (2 * amplitud + 1)) - amplitud;
        img.pixeles[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
  return img;
}

TEST(OptimizarImagen, LimitesDeTamano) {
  // Up to 500,000 bytes: stored exactly as it came, not even decoded.
  for (size_t n : {size_t(0), size_t(400000), size_t(500000)}) {
    // A run of 'x' is no picture, so getting it back unchanged shows that small input is never
    // decoded.
    std::string bytes(n, 'x');
    auto r = optimizar_imagen(bytes);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, bytes);
  }
  struct Caso {
    size_t n;
    std::string kb;
  };
  // The text shows bytes / 1024 with one decimal: 500001 gives 488.3, 600000 gives 585.9 and
  // 5242880 gives 5120.0. One byte over the limit is enough to require a reduction, which fails
  // because these bytes cannot be decoded.
  for (const auto& c : {Caso{500001, "488.3"}, Caso{600000, "585.9"}, Caso{5242880, "5120.0"}}) {
    auto r = optimizar_imagen(std::string(c.n, 'x'));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "La imagen pesa " + c.kb +
                             " KB y no se puede optimizar automáticamente (formato no soportado para resize). Máximo: 488 KB. "
                             "Redúzcala manualmente.");
  }
  // The input limit is inclusive: 5 * 1024 * 1024 = 5242880 passes and one more byte is refused,
  // although the message still rounds to 5.0 MB.
  EXPECT_EQ(error_tamano_imagen(5242880), std::nullopt);
  EXPECT_EQ(error_tamano_imagen(5242881), "La imagen pesa 5.0 MB. Máximo 5 MB. Redúzcala antes de cargar.");
}

// A JPEG of `img` between 500,000 bytes and the 5 MiB input limit.
std::string jpeg_entre_limites(const ImagenRgb& img) {
  // Steps the quality down from 95 until the file fits the input limit. The lower bound is not
  // checked here, and the result is empty if even quality 20 is too large.
  for (int q = 95; q >= 20; q -= 5) {
    std::string jpg = codificar_jpeg(img, q);
    if (jpg.size() <= kMaxImagenEntrada) return jpg;
  }
  return "";
}

TEST(OptimizarImagen, FotoGrandeSeReduceA1024) {
  struct Caso {
    int w, h, ew, eh;
  };
  // The longer side becomes 1024 and the other is cut to a whole number: 2000 * 1024 / 3000 =
  // 682.67 gives 682, and 1100 * 1024 / 3000 = 375.47 gives 375. The 900 x 700 picture already
  // fits, so only its encoding changes.
  for (const auto& c : {Caso{3000, 2000, 1024, 682}, Caso{900, 700, 900, 700}, Caso{1100, 3000, 375, 1024}}) {
    std::string jpg = jpeg_entre_limites(ruido(c.w, c.h, 30, 1));
    // A smaller file would be returned untouched and the checks below would say nothing about the
    // reduction.
    ASSERT_GT(jpg.size(), kMaxImagenGuardada) << c.w;
    auto r = optimizar_imagen(jpg);
    ASSERT_TRUE(r) << r.error();
    EXPECT_LE(r->size(), kMaxImagenGuardada);
    auto dec = decodificar_imagen(*r);
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec->ancho, c.ew);
    EXPECT_EQ(dec->alto, c.eh);
    // The cast is needed because char may be signed, in which case 0xFF would read as -1 and never
    // match.
    EXPECT_EQ(static_cast<unsigned char>((*r)[0]), 0xFF);  // a JPEG
    EXPECT_EQ(static_cast<unsigned char>((*r)[1]), 0xD8);
  }
}

TEST(OptimizarImagen, PngConTransparenciaSeMezclaSobreBlanco) {
  std::mt19937 rng(3);
  // Noisy pixels keep the PNG above 500,000 bytes. The left half is red but
  // nearly transparent, the right half opaque blue.
  std::string png = png_rgba(600, 400, [&](int x, int) {
    // On the left red is 192..255, green and blue are 0..63 and alpha is 16 of 255; on the right
    // blue is 192..255 with full alpha. The mask 0x3F3F3F00 adds noise to the colour bytes without
    // touching alpha.
    return x < 300 ? 0xC0000000u | (rng() & 0x3F3F3F00u) | 0x10 : 0x0000C0FFu | (rng() & 0x3F3F3F00u);
  });
  ASSERT_GT(png.size(), kMaxImagenGuardada);
  auto r = optimizar_imagen(png);
  ASSERT_TRUE(r) << r.error();
  auto dec = decodificar_imagen(*r);
  ASSERT_TRUE(dec);
  EXPECT_EQ(dec->ancho, 600);
  // The JPEG shows what the picture looks like on a page: the faint red is
  // nearly white, the opaque blue stays blue.
  const uint8_t* izq = &dec->pixeles[(200 * 600 + 100) * 3];
  // Pixel offsets are (row * width + column) * 3. Both samples lie on row 200, at columns 100 and
  // 500, far from the edge at 300 where JPEG blurs the two halves.
  const uint8_t* der = &dec->pixeles[(200 * 600 + 500) * 3];
  // Over white, the faint side keeps 239/255 of the paper: red comes to about 251 or more, green
  // and blue to about 239 or more. The thresholds leave room for JPEG loss.
  EXPECT_GT(izq[0], 235);
  EXPECT_GT(izq[1], 215);
  EXPECT_GT(izq[2], 215);
  // The opaque side is not blended, so blue stays at 192 or more and red at 63 or less, again with
  // a margin for JPEG loss.
  EXPECT_GT(der[2], 170);
  EXPECT_LT(der[0], 90);
}

// Every format with an alpha channel is laid over white when decoded: a
// transparent pixel is white whatever colour it carries, a half-transparent
// one is blended, an opaque one keeps its colour.
TEST(OptimizarImagen, TransparenciaSobreBlancoEnCadaFormato) {
  const int w = 3, h = 1;
  // RGBA: transparent black, half-transparent red, opaque dark green.
  const std::vector<uint8_t> rgba = {0, 0, 0, 0, 255, 0, 0, 128, 10, 90, 20, 255};
  // The half-transparent red keeps red at 255, while green and blue take the white that shows
  // through: 255 * (255 - 128) / 255 = 127.
  const std::vector<int> esperado = {255, 255, 255, 255, 127, 127, 10, 90, 20};

  std::map<std::string, std::string> archivos;
  archivos["png"] = png_rgba(w, h, [&](int x, int) {
    const uint8_t* p = &rgba[static_cast<size_t>(x) * 4];
    // Packs the four bytes in the order in which png_rgba unpacks them.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  });
  uint8_t* webp = nullptr;
  size_t n = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &webp);
  ASSERT_GT(n, 0u);
  // The encoder allocated this buffer, so the bytes are copied out before WebPFree releases it.
  archivos["webp"] = std::string(reinterpret_cast<const char*>(webp), n);
  WebPFree(webp);
  test::TempDir dir;
  auto ruta = dir.path() / "alfa.tif";
  TIFF* t = TIFFOpen(ruta.c_str(), "w");
  ASSERT_TRUE(t);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // Unassociated alpha means the colours are stored without being multiplied by it, so the decoder
  // has to do the whole blend, as with the PNG.
  uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  // TIFFWriteScanline takes a non-const buffer, so it gets a copy and the shared pixels stay
  // const.
  std::vector<uint8_t> fila = rgba;
  TIFFWriteScanline(t, fila.data(), 0, 0);
  // Closing writes out the directory and any pending data; the file is complete for reading only
  // after this.
  TIFFClose(t);
  std::ifstream f(ruta, std::ios::binary);
  archivos["tiff"] = std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

  for (const auto& [formato, bytes] : archivos) {
    auto img = decodificar_imagen(bytes);
    ASSERT_TRUE(img) << formato << ": " << img.error();
    // Must hold before the loop, which indexes the decoded pixels by the expected positions.
    ASSERT_EQ(img->pixeles.size(), esperado.size()) << formato;
    // A difference of 1 is allowed because 127 may come out rounded either way.
    for (size_t i = 0; i < esperado.size(); ++i)
      EXPECT_NEAR(img->pixeles[i], esperado[i], 1) << formato << " byte " << i;
  }
}

TEST(OptimizarImagen, CalidadesEnOrdenHastaQueCabe) {
  // Noise this strong does not fit a 100,000-byte limit at any of the qualities.
  ImagenRgb img = ruido(1024, 1024, 128, 9);
  std::string entrada = codificar_jpeg(img, 90);
  auto r = optimizar_imagen(entrada, 100000);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "No se pudo reducir la imagen a 488 KB ni con calidad mínima. Redúzcala manualmente y vuelva a intentar.");
  // With a limit between the sizes at qualities 65 and 50, the result is the encoding at 50 of the decoded picture.
  auto dec = decodificar_imagen(entrada);
  ASSERT_TRUE(dec);
  // Encodes the decoded picture and not the original noise, because the reduction also starts from
  // what it decoded. At 1024 x 1024 no scaling takes place, so the bytes can match exactly.
  auto q65 = codificar_jpeg(*dec, 65), q50 = codificar_jpeg(*dec, 50);
  // Without this gap, a limit of q50.size() would also let quality 65 through and the next check
  // could not tell them apart.
  ASSERT_GT(q65.size(), q50.size());
  // The limit equals the size at quality 50, so this also shows that a result of exactly the limit
  // is accepted.
  auto r50 = optimizar_imagen(entrada, q50.size());
  ASSERT_TRUE(r50) << r50.error();
  EXPECT_TRUE(*r50 == q50);
  // With room for quality 65 the search stops there, so the first quality that fits wins and not
  // the smallest file.
  EXPECT_TRUE(*optimizar_imagen(entrada, q65.size()) == q65);
}

// TIFF and WebP pictures are recognised from their bytes like the others.
TEST(OptimizarImagen, TiffYWebpSeReconocen) {
  const int w = 40, h = 30;
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = 200, rgb[i + 1] = 10, rgb[i + 2] = 30;

  uint8_t* webp = nullptr;
  size_t n = WebPEncodeLosslessRGB(rgb.data(), w, h, w * 3, &webp);
  ASSERT_GT(n, 0u);
  // The view points into the encoder's buffer, so decoding must finish before WebPFree.
  auto img = decodificar_imagen(std::string_view(reinterpret_cast<const char*>(webp), n));
  WebPFree(webp);
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img->ancho, w);
  EXPECT_EQ(img->alto, h);
  // Exact equality is possible because the encoding is lossless and there is no alpha to blend.
  EXPECT_EQ(img->pixeles, rgb);

  test::TempDir dir;
  auto ruta = dir.path() / "foto.tif";
  TIFF* t = TIFFOpen(ruta.c_str(), "w");
  ASSERT_TRUE(t);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  for (int y = 0; y < h; ++y) TIFFWriteScanline(t, rgb.data() + static_cast<size_t>(y) * w * 3, y, 0);
  TIFFClose(t);
  std::ifstream f(ruta, std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  img = decodificar_imagen(bytes);
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img->ancho, w);
  EXPECT_EQ(img->pixeles, rgb);

  // Valid signatures followed by junk: recognising the format is not enough, and the decoder must
  // report an error. The lengths are explicit because the text contains zero bytes.
  EXPECT_FALSE(decodificar_imagen(std::string("II*\0basura", 10)));
  EXPECT_FALSE(decodificar_imagen(std::string("RIFF\0\0\0\0WEBPxxxx", 16)));
}

// One decoder for every picture: printed logos are read as PNG or JPEG files
// only, product pictures in any format the decoder knows; both keep the
// container's kind (a PDF embeds a JPEG file as it is).
TEST(DecodificarImagen, LogosSoloPngOJpeg) {
  ImagenRgb img = ruido(8, 4, 60, 3);
  std::vector<uint8_t> rgba;
  for (size_t i = 0; i < img.pixeles.size(); i += 3)
    rgba.insert(rgba.end(), {img.pixeles[i], img.pixeles[i + 1], img.pixeles[i + 2], 255});
  uint8_t* webp = nullptr;
  size_t n = WebPEncodeLosslessRGBA(rgba.data(), img.ancho, img.alto, img.ancho * 4, &webp);
  ASSERT_GT(n, 0u);
  const std::string bytes_webp(reinterpret_cast<const char*>(webp), n);
  WebPFree(webp);
  struct Caso {
    std::string nombre, bytes;
    // Whether the logo reading accepts this container; the photo reading must accept each of the
    // cases.
    bool logo;
    FormatoImagen formato;
  };
  const Caso casos[] = {
      {"png", png_rgba(8, 4, [](int, int) { return 0x102030FFu; }), true, FormatoImagen::Png},
      {"jpeg", codificar_jpeg(img, 90), true, FormatoImagen::Jpeg},
      {"webp", bytes_webp, false, FormatoImagen::Otro},
  };
  for (const auto& c : casos) {
    auto foto = decodificar_rgba(c.bytes, kLecturaFotos);
    ASSERT_TRUE(foto) << c.nombre << ": " << foto.error();
    EXPECT_EQ(foto->ancho, 8) << c.nombre;
    EXPECT_EQ(foto->alto, 4) << c.nombre;
    EXPECT_EQ(foto->formato, c.formato) << c.nombre;
    // Only the reading options differ from the call above, so a refusal here comes from the
    // allowed formats and not from damaged bytes.
    EXPECT_EQ(decodificar_rgba(c.bytes, kLecturaLogo).has_value(), c.logo) << c.nombre;
  }
  // Past the logo's pixel limit, a picture is not decoded at all.
  std::string grande = png_rgba(1, 1, [](int, int) { return 0u; });
  LecturaImagen estrecha = kLecturaLogo;
  // Changes a copy, leaving the shared options alone. With a limit of 0.5 even a single pixel is
  // too many, so a 1 x 1 picture is enough for the test.
  estrecha.max_pixeles = 0.5;
  EXPECT_FALSE(decodificar_rgba(grande, estrecha));
}

// Grey levels as printed: laid over white, then Rec. 709 luminance; scaled
// with the same filter as colour pictures.
TEST(DecodificarImagen, GrisSobreBlancoYEscalado) {
  ImagenRgba px{3, 1, {0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 0, 128}, FormatoImagen::Png};
  auto g = a_gris(px);
  ASSERT_EQ(g.pixeles.size(), 3u);
  EXPECT_EQ(g.pixeles[0], 255);  // transparent: paper
  // Rec. 709 gives red a weight of 0.2126, and 0.2126 * 255 = 54.2.
  EXPECT_EQ(g.pixeles[1], 54);   // opaque red
  // Black at alpha 128 lets 127/255 of the white through.
  EXPECT_NEAR(g.pixeles[2], 127, 1);  // half-transparent black
  ImagenGris plano{20, 10, std::vector<uint8_t>(200, 90)};
  auto r = escalar_lanczos3(plano, 7, 3);
  EXPECT_EQ(r.ancho, 7);
  EXPECT_EQ(r.alto, 3);
  // A flat grey must come out unchanged, which requires the filter weights to add up to one at
  // every output pixel, edges included.
  for (uint8_t v : r.pixeles) EXPECT_EQ(v, 90);
}

TEST(OptimizarImagen, LanczosConservaUnColorPlano) {
  ImagenRgb plano{50, 40, std::vector<uint8_t>(50 * 40 * 3)};
  for (size_t i = 0; i < plano.pixeles.size(); i += 3) {
    plano.pixeles[i] = 10;
    plano.pixeles[i + 1] = 128;
    plano.pixeles[i + 2] = 250;
  }
  // One reduction, one enlargement and the extreme of a single pixel. Lanczos has negative
  // weights, so an error in normalising them would shift these flat values.
  for (auto [w, h] : {std::pair{20, 16}, std::pair{101, 77}, std::pair{1, 1}}) {
    auto r = escalar_lanczos3(plano, w, h);
    ASSERT_EQ(r.pixeles.size(), static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < r.pixeles.size(); i += 3) {
      ASSERT_EQ(r.pixeles[i], 10);
      ASSERT_EQ(r.pixeles[i + 1], 128);
      ASSERT_EQ(r.pixeles[i + 2], 250);
    }
  }
}

TEST(Base64, CodificaYDecodificaEstricto) {
  // Lengths 0 to 6 cover each remainder of division by 3, and so no padding, one '=' and two. The
  // last text holds a zero byte and needs its explicit length.
  for (const std::string& s : std::vector<std::string>{"", "f", "fo", "foo", "foob", "fooba", "foobar", std::string("\0\xff\x10", 3)}) {
    auto d = decodificar_base64(codificar_base64(s));
    ASSERT_TRUE(d);
    EXPECT_EQ(*d, s);
  }
  EXPECT_EQ(codificar_base64("foobar"), "Zm9vYmFy");
  EXPECT_EQ(codificar_base64("fo"), "Zm8=");
  struct Caso {
    std::string texto, error;
  };
  // Symbols are reported by decimal character code with a zero-based offset: a space is 32, '=' is
  // 61. In "Zm9=" the 9 stands for 61, binary 111101, whose two low bits belong to no byte and
  // must be zero; the 8 of "Zm8=" is 111100 and passes.
  const Caso casos[] = {
      {"Zm9v YmFy", "Invalid symbol 32, offset 4."},
      {"Zm9v\nYmFy", "Invalid symbol 10, offset 4."},
      {"Zm=9", "Invalid symbol 61, offset 2."},
      {"Zm9vY", "Invalid input length: 5"},
      {"Zm8", "Invalid padding"},
      {"Zm8==", "Invalid padding"},
      {"Zm9=", "Invalid last symbol 57, offset 2."},
      {"data:,abc", "Invalid symbol 58, offset 4."},
  };
  for (const auto& c : casos) {
    auto r = decodificar_base64(c.texto);
    ASSERT_FALSE(r) << c.texto;
    EXPECT_EQ(r.error(), c.error) << c.texto;
  }
}

class ImagenesProducto : public PosTest {
 protected:
  int64_t producto() {
    json p = {{"nombre", "Foto"},     {"precio_costo", 1.0}, {"precio_venta", 2.0},  {"iva_porcentaje", 0.0},
              {"incluye_iva", false}, {"stock_actual", 0.0}, {"stock_minimo", 0.0}, {"unidad_medida", "UND"},
              {"es_servicio", false}, {"activo", true}};
    return ok("crear_producto", {{"producto", p}}).get<int64_t>();
  }
  // A picked file as the page sends it: the name its upload was given.
  std::string archivo(const std::string& nombre, const std::string& bytes) { return subir(nombre, bytes); }
  // COALESCE turns a missing picture into the text NULL, so a product without one can be told from
  // one holding an empty text.
  std::string imagen_de(int64_t id) { return sql_text("SELECT COALESCE(imagen, 'NULL') FROM productos WHERE id = " + std::to_string(id)); }
};

TEST_F(ImagenesProducto, DesdeArchivo) {
  int64_t id = producto();
  std::string chica = png_rgba(4, 4, [](int, int) { return 0xFF0000FFu; });
  std::string ruta = archivo("chica.png", chica);
  // The picture is far below the storage limit, so the answer is the base64 of the very bytes
  // uploaded.
  EXPECT_EQ(ok("leer_imagen_archivo", {{"archivo", ruta}}), codificar_base64(chica));
  EXPECT_EQ(imagen_de(id), "NULL");  // reading stores nothing
  EXPECT_EQ(ok("cargar_imagen_producto", {{"id", id}, {"archivo", ruta}}), codificar_base64(chica));
  EXPECT_EQ(imagen_de(id), codificar_base64(chica));

  EXPECT_EQ(err("cargar_imagen_producto", {{"id", id}, {"archivo", "no-existe.png"}}),
            "Error leyendo imagen: no existe el archivo");
  // One byte over the input limit; the size rule answers before the content matters.
  EXPECT_EQ(err("cargar_imagen_producto", {{"id", id}, {"archivo", archivo("grande.bin", std::string(5242881, 'x'))}}),
            "La imagen pesa 5.0 MB. Máximo 5 MB. Redúzcala antes de cargar.");
  // Within the input limit but above the storage limit, so a reduction is tried and fails because
  // the text is no picture.
  EXPECT_EQ(err("leer_imagen_archivo", {{"archivo", archivo("texto.txt", std::string(600000, 'a'))}}),
            "La imagen pesa 585.9 KB y no se puede optimizar automáticamente (formato no soportado para resize). Máximo: "
            "488 KB. Redúzcala manualmente.");
  EXPECT_EQ(imagen_de(id), codificar_base64(chica));  // refusals keep the former picture

  // A large photograph is stored reduced.
  std::string foto = jpeg_entre_limites(ruido(3000, 2000, 30, 5));
  // The command answers with the base64 of the reduced picture, which is decoded below to measure
  // its real size and width.
  std::string b64 = ok("cargar_imagen_producto", {{"id", id}, {"archivo", archivo("foto.jpg", foto)}}).get<std::string>();
  auto bytes = decodificar_base64(b64);
  ASSERT_TRUE(bytes);
  EXPECT_LE(bytes->size(), kMaxImagenGuardada);
  EXPECT_EQ(decodificar_imagen(*bytes)->ancho, 1024);

  // An empty file is not an error when only reading: the answer is an empty text.
  EXPECT_EQ(ok("leer_imagen_archivo", {{"archivo", archivo("vacia.png", "")}}), "");
  ok("eliminar_imagen_producto", {{"id", id}});
  EXPECT_EQ(imagen_de(id), "NULL");
  // Removing a picture that is already gone succeeds, so the command can be repeated.
  ok("eliminar_imagen_producto", {{"id", id}});
}

// Whoever may load product pictures reads only what the page uploaded: the
// installation's secret key (or any other file) is out of reach by path, by a
// name that climbs out of the upload folder, or by a link placed there.
TEST_F(ImagenesProducto, SoloLeeLoQueLaPaginaSubio) {
  // A cashier whose listed permission is managing products, so the refusals below come from the
  // file name and not from a lack of permission.
  sesion_como(7, "bodega", "CAJERO", R"({"gestionar_productos": true})");
  const auto clave = SecretProtector(ctx_.data_dir).archivo_clave();
  // The key has to be on disk before the cases run; otherwise a refusal could simply mean there
  // was nothing to read.
  ASSERT_TRUE(SecretProtector(ctx_.data_dir).proteger("x"));
  ASSERT_TRUE(std::filesystem::exists(clave));
  const std::string bytes_clave = [&] {
    std::ifstream f(clave, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }();
  archivo("foto.png", png_rgba(2, 2, [](int, int) { return 0xFF0000FFu; }));
  const auto subidos = carpeta_subidos(ctx_.data_dir);
  // One link leads straight to the key and the other to the folder that holds it, so a name can
  // reach it through a linked file or a linked directory.
  std::filesystem::create_symlink(clave, subidos / "enlace.png");
  std::filesystem::create_symlink(ctx_.data_dir, subidos / "datos");
  struct Caso {
    std::string nombre, error;
  };
  const std::string invalido = "Error leyendo imagen: el nombre de archivo no es válido";
  // Names with a path in them, empty names and ".." are refused as invalid before any lookup. A
  // plain name is searched only among the uploads: a link there gets its own message, and the
  // key's bare name is simply not found.
  const std::vector<Caso> casos = {
      {clave.string(), invalido},
      {"../../clave-secretos.bin", invalido},
      {"../subidos/../../clave-secretos.bin", invalido},
      {"datos/clave-secretos.bin", invalido},
      {"/etc/passwd", invalido},
      {"enlace.png", "Error leyendo imagen: el nombre lleva a un enlace que no se sigue"},
      {"clave-secretos.bin", "Error leyendo imagen: no existe el archivo"},
      {"", invalido},
      {"..", invalido},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Both commands take a file name, so each must refuse the same names with the same text.
    for (const auto& [comando, args] : {std::pair<std::string, json>{"leer_imagen_archivo", {{"archivo", c.nombre}}},
                                        {"cargar_imagen_producto", {{"id", 1}, {"archivo", c.nombre}}}}) {
      auto r = invoke(comando, args);
      ASSERT_FALSE(r.has_value()) << comando << " answered " << r->dump();
      EXPECT_EQ(r.error().texto(), c.error) << comando;
      // The message must not carry the key's content either, in the base64 form these commands
      // answer with.
      EXPECT_EQ(r.error().texto().find(codificar_base64(bytes_clave)), std::string::npos);
    }
  }
}

TEST_F(ImagenesProducto, DesdeBase64) {
  int64_t id = producto();
  std::string png = png_rgba(2, 2, [](int, int) { return 0x00FF00FFu; });
  std::string b64 = codificar_base64(png);
  // The data URL prefix is dropped: both the answer and the stored value are the bare base64.
  EXPECT_EQ(ok("guardar_imagen_producto_b64", {{"id", id}, {"base64", "data:image/png;base64," + b64}}), b64);
  EXPECT_EQ(imagen_de(id), b64);
  struct Caso {
    std::string texto, error;
  };
  // Without ";base64," the prefix is not recognised, so the whole text is decoded and fails at the
  // colon, offset 4. The size limit applies to the decoded bytes: 5242881 bytes make 6990508
  // characters, yet the message says 5.0 MB.
  const Caso casos[] = {
      {"data:image/png," + b64, "Base64 inválido: Invalid symbol 58, offset 4."},
      {"data:image/png;base64,", "La imagen está vacía"},
      {"", "La imagen está vacía"},
      {"QUJD RA==", "Base64 inválido: Invalid symbol 32, offset 4."},
      {codificar_base64(std::string(5242881, 'x')), "La imagen pesa 5.0 MB. Máximo 5 MB. Redúzcala antes de cargar."},
  };
  for (const auto& c : casos) EXPECT_EQ(err("guardar_imagen_producto_b64", {{"id", id}, {"base64", c.texto}}), c.error);
  // After the refusals the earlier picture is still stored.
  EXPECT_EQ(imagen_de(id), b64);
  // A product that does not exist: the text is answered, nothing is stored.
  EXPECT_EQ(ok("guardar_imagen_producto_b64", {{"id", 999}, {"base64", "QUJD"}}), "QUJD");
}

}  // namespace
}  // namespace pos::test

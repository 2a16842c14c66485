/*
 * Turns the bytes of a picture into pixels, reworks those pixels and encodes them again, and moves
 * picture bytes in and out of base64. The decoder picks a library by the leading bytes, and each
 * path checks the width and height from the header before it unpacks any pixels. Its RGBA result
 * is laid over white to give RGB or grey, which one shared filter scales and the stb writers
 * encode. Storing a picture chains decoding, scaling and JPEG encoding, while vouchers are only
 * decoded from base64 and recognised by signature. Apart from libtiff's message handlers nothing
 * is kept between calls, and bad input comes back as a failed Result, an empty optional or an
 * empty string.
 */
#include "util/imagen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

// stb's decoder and JPEG writer, compiled here with internal linkage so they
// cannot clash with another copy elsewhere in the program.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <tiffio.h>
#include <webp/decode.h>

#include <cstring>

namespace pos {

namespace {

constexpr int kLado = 1024;
// Tried from first to last by optimizar_imagen, so the order must stay from best to worst quality.
constexpr int kCalidades[] = {85, 75, 65, 50, 35};

std::string con_un_decimal(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The kernel is sinc(x) * sinc(x / 3), cut off at 3. The first test avoids 0/0 at the centre. It
// is zero at the other whole numbers, so scaling to the same size leaves the pixels as they were,
// and negative in places: at 1.5 it gives about -0.135.
double lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  double px = M_PI * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Weights of one output position along an axis of `origen` samples scaled to `destino`.
struct Pesos {
  // First source sample that counts for each position. Sample inicio[i] + k has the weight
  // w[desde[i] + k], for k from 0 to cuantos[i] - 1.
  std::vector<int> inicio;
  std::vector<int> cuantos;
  std::vector<float> w;  // cuantos[i] weights per position, packed
  std::vector<size_t> desde;
};

// Both sizes must be at least 1. Going from 2048 to 1024, escala is 2 and radio 6, so position 10
// is centred on 21 and takes source samples 15 to 27.
Pesos calcular_pesos(int origen, int destino) {
  Pesos p;
  double escala = static_cast<double>(origen) / destino;
  double ancho = escala > 1.0 ? escala : 1.0;  // widen the window when reducing
  double radio = 3.0 * ancho;
  for (int i = 0; i < destino; ++i) {
    // Samples are taken at their middles, hence the 0.5 here and in the kernel argument; without
    // it the result would shift by a fraction of a pixel.
    double centro = (i + 0.5) * escala;
    // The window is cut at the borders rather than reading outside the row or column.
    int a = std::max(0, static_cast<int>(std::floor(centro - radio)));
    int b = std::min(origen - 1, static_cast<int>(std::ceil(centro + radio)));
    p.inicio.push_back(a);
    p.desde.push_back(p.w.size());
    double suma = 0;
    std::vector<double> tmp;
    for (int j = a; j <= b; ++j) {
      double v = lanczos3((j + 0.5 - centro) / ancho);
      tmp.push_back(v);
      suma += v;
    }
    // Dividing by the sum makes the weights add up to 1, also where a border cut the window, so a
    // flat colour keeps its value. The guard only prevents a division by zero.
    if (suma == 0) suma = 1;
    for (double v : tmp) p.w.push_back(static_cast<float>(v / suma));
    p.cuantos.push_back(static_cast<int>(tmp.size()));
  }
  return p;
}

// The filter's negative weights can push a sum below 0 or above 255 next to a sharp edge; a bare
// cast would not bring such values back into range.
uint8_t a_byte(float v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<uint8_t>(std::lround(v));
}

// A pixel of `alfa` opacity laid over white paper: what a picture with
// transparency looks like once it is stored without an alpha channel (a JPEG),
// instead of the colour values its transparent pixels happen to carry.
uint8_t sobre_blanco(uint32_t color, uint32_t alfa) {
  // Adding 127 before dividing by 255 rounds to the nearest value. Black at opacity 128 gives (0 +
  // 32385 + 127) / 255 = 127; opacity 255 returns the colour itself and opacity 0 returns 255.
  return static_cast<uint8_t>((color * alfa + 255 * (255 - alfa) + 127) / 255);
}

// RGB of RGBA pixels (not premultiplied), each laid over white.
std::vector<uint8_t> rgb_sobre_blanco(const uint8_t* rgba, size_t pixeles) {
  std::vector<uint8_t> out(pixeles * 3);
  for (size_t i = 0; i < pixeles; ++i)
    for (size_t k = 0; k < 3; ++k) out[i * 3 + k] = sobre_blanco(rgba[i * 4 + k], rgba[i * 4 + 3]);
  return out;
}

// Callback for the stb writers, which may deliver a file in several pieces: ctx is the std::string
// being built, so it has to append and never replace.
void escribir(void* ctx, void* data, int size) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

namespace {

// Bytes 4 to 7 hold the RIFF length, which is not compared.
bool es_webp(std::string_view b) { return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP"; }
// The explicit length 4 keeps the zero byte in the signature; a plain literal would end at it. The
// two forms are the little-endian and big-endian headers.
bool es_tiff(std::string_view b) {
  return b.size() >= 4 && (b.substr(0, 4) == std::string_view("II*\0", 4) || b.substr(0, 4) == std::string_view("MM\0*", 4));
}

bool es_png(std::string_view b) { return b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n"; }
bool es_jpeg(std::string_view b) { return b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF"; }

bool demasiado_grande(int w, int h, const LecturaImagen& l) {
  // The product is taken as double because two large int sides would overflow: 60000 x 60000 is
  // already 3.6e9. A picture of exactly max_pixeles passes.
  return w <= 0 || h <= 0 || static_cast<double>(w) * h > l.max_pixeles;
}

Result<ImagenRgba> decodificar_webp(std::string_view bytes, const LecturaImagen& l) {
  auto datos = reinterpret_cast<const uint8_t*>(bytes.data());
  int w = 0, h = 0;
  // Reads only the header, so the size limit applies before WebPDecodeRGBA allocates the pixels.
  if (!WebPGetInfo(datos, bytes.size(), &w, &h)) return fail(TipoError::Invalido, "WebP inválido");
  if (demasiado_grande(w, h, l)) return fail(TipoError::Invalido, "imagen demasiado grande");
  uint8_t* px = WebPDecodeRGBA(datos, bytes.size(), &w, &h);
  if (!px) return fail(TipoError::Invalido, "WebP inválido");
  // The pixels are copied out because px belongs to libwebp and must go back through WebPFree.
  ImagenRgba img{w, h, std::vector<uint8_t>(px, px + static_cast<size_t>(w) * h * 4), FormatoImagen::Otro};
  WebPFree(px);
  return img;
}

// libtiff reads through these callbacks straight from memory.
struct TiffMemoria {
  // A view, not a copy: the caller's bytes must outlive the open TIFF handle.
  std::string_view datos;
  toff_t pos = 0;
};
tsize_t tiff_leer(thandle_t h, tdata_t buf, tsize_t n) {
  // Reads are clipped to what is left, and a position at or past the end gives 0 bytes, which
  // libtiff takes as a short read.
  auto* m = static_cast<TiffMemoria*>(h);
  if (m->pos >= m->datos.size()) return 0;
  auto k = std::min<toff_t>(static_cast<toff_t>(n), m->datos.size() - m->pos);
  std::memcpy(buf, m->datos.data() + m->pos, k);
  m->pos += k;
  return static_cast<tsize_t>(k);
}
tsize_t tiff_escribir(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_buscar(thandle_t h, toff_t off, int desde) {
  auto* m = static_cast<TiffMemoria*>(h);
  // SEEK_SET falls into the last case, base 0. The position may land beyond the end; tiff_leer
  // handles that.
  toff_t base = desde == SEEK_CUR ? m->pos : desde == SEEK_END ? m->datos.size() : 0;
  m->pos = base + off;
  return m->pos;
}
// Nothing to release, since the bytes belong to the caller of decodificar_tiff.
int tiff_cerrar(thandle_t) { return 0; }
toff_t tiff_tamano(thandle_t h) { return static_cast<TiffMemoria*>(h)->datos.size(); }
// Returning 0 says that no mapping is available, so the data goes through tiff_leer; the "m" in
// the open mode asks for the same.
int tiff_mapear(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_desmapear(thandle_t, tdata_t, toff_t) {}

// libtiff hands the colours premultiplied by alpha: the picture comes out
// already laid over white (each colour gains what the pixel lets through)
// and opaque, which is what every reader of pictures makes of it.
Result<ImagenRgba> decodificar_tiff(std::string_view bytes, const LecturaImagen& l) {
  // Without handlers libtiff prints nothing. They are global to the process, so this holds for
  // later libtiff calls too.
  TIFFSetErrorHandler(nullptr);
  TIFFSetWarningHandler(nullptr);
  TiffMemoria m{bytes};
  TIFF* t = TIFFClientOpen("memoria", "rm", &m, tiff_leer, tiff_escribir, tiff_buscar, tiff_cerrar, tiff_tamano,
                           tiff_mapear, tiff_desmapear);
  if (!t) return fail(TipoError::Invalido, "TIFF inválido");
  // Starting from 0 makes a file without these tags end in the refusal below instead of using an
  // undefined size.
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  if (w == 0 || h == 0 || static_cast<double>(w) * h > l.max_pixeles) {
    TIFFClose(t);
    return fail(TipoError::Invalido, "imagen demasiado grande");
  }
  std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
  // The orientation is asked for because libtiff's default raster starts at the bottom row, while
  // ImagenRgba runs top to bottom. The final 0 tells it to carry on after a read error.
  if (!TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) {
    TIFFClose(t);
    return fail(TipoError::Invalido, "TIFF inválido");
  }
  TIFFClose(t);
  ImagenRgba img{static_cast<int>(w), static_cast<int>(h), {}, FormatoImagen::Otro};
  img.rgba.reserve(rgba.size() * 4);
  for (uint32_t p : rgba) {
    // Half-transparent red arrives as R 128, G 0, B 0, A 128: blanco is 127, and the pixel becomes
    // 255, 127, 127. The cap at 255 covers colours larger than their alpha.
    uint32_t blanco = 255 - TIFFGetA(p);
    img.rgba.push_back(static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetR(p) + blanco)));
    img.rgba.push_back(static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetG(p) + blanco)));
    img.rgba.push_back(static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetB(p) + blanco)));
    img.rgba.push_back(255);
  }
  return img;
}

}  // namespace

Result<ImagenRgba> decodificar_rgba(std::string_view bytes, const LecturaImagen& lectura) {
  // Decided on the signature alone, before any decoder sees the bytes.
  if (lectura.solo_png_jpeg && !es_png(bytes) && !es_jpeg(bytes)) return fail(TipoError::Invalido, "imagen no reconocida: no es PNG ni JPEG");
  // WebP and TIFF are split off first because stb_image reads neither; whatever is left goes to
  // stb, which recognises the format itself.
  if (es_webp(bytes)) return decodificar_webp(bytes, lectura);
  if (es_tiff(bytes)) return decodificar_tiff(bytes, lectura);
  auto datos = reinterpret_cast<const stbi_uc*>(bytes.data());
  // stb takes the length as an int, so it is capped before the cast; a larger size_t would
  // otherwise turn into a wrong or negative length.
  int len = static_cast<int>(std::min<size_t>(bytes.size(), INT32_MAX));
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(datos, len, &w, &h, &comp)) return fail(TipoError::Invalido, stbi_failure_reason());
  if (demasiado_grande(w, h, lectura)) return fail(TipoError::Invalido, "imagen demasiado grande");
  // The last argument asks for four channels whatever the file holds, so the buffer is w * h * 4
  // bytes even when comp says 1 or 3.
  stbi_uc* px = stbi_load_from_memory(datos, len, &w, &h, &comp, 4);
  if (!px) return fail(TipoError::Invalido, stbi_failure_reason());
  ImagenRgba img;
  img.ancho = w;
  img.alto = h;
  img.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  img.formato = es_jpeg(bytes) ? FormatoImagen::Jpeg : es_png(bytes) ? FormatoImagen::Png : FormatoImagen::Otro;
  stbi_image_free(px);
  return img;
}

Result<ImagenRgb> decodificar_imagen(std::string_view bytes) {
  auto rgba = decodificar_rgba(bytes);
  if (!rgba) return fail(rgba.error());
  return ImagenRgb{rgba->ancho, rgba->alto, rgb_sobre_blanco(rgba->rgba.data(), rgba->rgba.size() / 4)};
}

void componer_sobre_blanco(ImagenRgba& img) {
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    // The colours are blended before the alpha is overwritten, as they depend on it. A second run
    // changes nothing, because at alpha 255 sobre_blanco returns the colour unchanged.
    for (size_t k = 0; k < 3; ++k) img.rgba[i + k] = sobre_blanco(img.rgba[i + k], img.rgba[i + 3]);
    img.rgba[i + 3] = 255;
  }
}

ImagenGris a_gris(const ImagenRgba& img) {
  ImagenGris g{img.ancho, img.alto, {}};
  g.pixeles.resize(static_cast<size_t>(img.ancho) * img.alto);
  // The second condition keeps the read inside rgba; if that is shorter than the dimensions say,
  // the remaining pixels stay 0.
  for (size_t i = 0; i < g.pixeles.size() && i * 4 + 3 < img.rgba.size(); ++i) {
    const uint8_t* p = &img.rgba[i * 4];
    // Blends by itself, so componer_sobre_blanco need not run first. The weights add up to 1:
    // white stays 255, and opaque pure red gives 54.
    double y = 0.2126 * sobre_blanco(p[0], p[3]) + 0.7152 * sobre_blanco(p[1], p[3]) + 0.0722 * sobre_blanco(p[2], p[3]);
    g.pixeles[i] = static_cast<uint8_t>(std::clamp(std::lround(y), 0L, 255L));
  }
  return g;
}

namespace {

// The separable Lanczos-3 filter over `canales` interleaved 8-bit channels:
// a horizontal pass into floats, then a vertical pass into bytes. An empty
// source gives a white picture of the asked size.
std::vector<uint8_t> escalar(const std::vector<uint8_t>& px, int w, int h, int canales, int ancho, int alto) {
  std::vector<uint8_t> res(static_cast<size_t>(ancho) * alto * canales, 255);
  // A buffer too short for its dimensions also returns the white picture, as the loops below index
  // it without further checks.
  if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * h * canales) return res;
  const size_t n = static_cast<size_t>(canales);
  Pesos ph = calcular_pesos(w, ancho);
  // Target width by source height, starting at zero because the loop adds into it. It stays in
  // floats so that values outside 0 to 255 reach the vertical pass uncut.
  std::vector<float> medio(static_cast<size_t>(ancho) * h * n);
  for (int y = 0; y < h; ++y) {
    const uint8_t* fila = &px[static_cast<size_t>(y) * w * n];
    float* out = &medio[static_cast<size_t>(y) * ancho * n];
    for (int x = 0; x < ancho; ++x) {
      const float* wx = &ph.w[ph.desde[x]];
      const uint8_t* s = fila + static_cast<size_t>(ph.inicio[x]) * n;
      float* o = out + static_cast<size_t>(x) * n;
      for (int k = 0; k < ph.cuantos[x]; ++k, s += n)
        for (size_t c = 0; c < n; ++c) o[c] += wx[k] * s[c];
    }
  }
  Pesos pv = calcular_pesos(h, alto);
  // One output row being summed; it is cleared for each row, or the previous one would bleed into
  // it.
  std::vector<float> acc(static_cast<size_t>(ancho) * n);
  for (int y = 0; y < alto; ++y) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const float* wy = &pv.w[pv.desde[y]];
    for (int k = 0; k < pv.cuantos[y]; ++k) {
      const float* fila = &medio[static_cast<size_t>(pv.inicio[y] + k) * ancho * n];
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += wy[k] * fila[i];
    }
    uint8_t* out = &res[static_cast<size_t>(y) * ancho * n];
    for (size_t i = 0; i < acc.size(); ++i) out[i] = a_byte(acc[i]);
  }
  return res;
}

}  // namespace

ImagenRgb escalar_lanczos3(const ImagenRgb& img, int ancho, int alto) {
  // A target of 0 would make calcular_pesos divide by zero.
  ancho = std::max(ancho, 1);
  alto = std::max(alto, 1);
  return ImagenRgb{ancho, alto, escalar(img.pixeles, img.ancho, img.alto, 3, ancho, alto)};
}

ImagenGris escalar_lanczos3(const ImagenGris& img, int ancho, int alto) {
  ancho = std::max(ancho, 1);
  alto = std::max(alto, 1);
  return ImagenGris{ancho, alto, escalar(img.pixeles, img.ancho, img.alto, 1, ancho, alto)};
}

std::string codificar_png(const ImagenGris& img) {
  std::string out;
  // stb gets only a pointer and the dimensions, so the buffer must match them exactly or it would
  // read past the end.
  if (img.ancho <= 0 || img.alto <= 0 || img.pixeles.size() != static_cast<size_t>(img.ancho) * img.alto) return "";
  if (!stbi_write_png_to_func(escribir, &out, img.ancho, img.alto, 1, img.pixeles.data(), img.ancho)) return "";
  return out;
}

// The pixels must fill ancho * alto * 3 bytes, since stb is told only the dimensions.
std::string codificar_jpeg(const ImagenRgb& img, int calidad) {
  std::string out;
  if (!stbi_write_jpg_to_func(escribir, &out, img.ancho, img.alto, 3, img.pixeles.data(), calidad)) return "";
  return out;
}

Result<std::string> optimizar_imagen(std::string_view bytes, size_t limite) {
  // A picture of exactly `limite` bytes is still returned as it came, whatever its content.
  if (bytes.size() <= limite) return std::string(bytes);
  auto img = decodificar_imagen(bytes);
  if (!img)
    return fail(TipoError::Invalido, "La imagen pesa " + con_un_decimal(static_cast<double>(bytes.size()) / 1024.0) +
                " KB y no se puede optimizar automáticamente (formato no soportado para resize). Máximo: 488 KB. "
                "Redúzcala manualmente.");
  ImagenRgb pic = std::move(*img);
  if (pic.ancho > kLado || pic.alto > kLado) {
    int w, h;
    if (pic.ancho >= pic.alto) {
      w = kLado;
      // 4000 x 3000 becomes 1024 x 768. The product is taken in 64 bits because a very long side
      // times 1024 can exceed an int, and the floor of 1 keeps a thin strip such as 5000 x 2 from
      // dropping to height 0.
      h = static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(pic.alto) * kLado / pic.ancho));
    } else {
      h = kLado;
      w = static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(pic.ancho) * kLado / pic.alto));
    }
    pic = escalar_lanczos3(pic, w, h);
  }
  for (int q : kCalidades) {
    // Each attempt encodes the same scaled pixels, not the previous JPEG, so losses do not pile
    // up. An encoder failure gives an empty string and counts as not fitting.
    std::string jpg = codificar_jpeg(pic, q);
    if (!jpg.empty() && jpg.size() <= limite) return jpg;
  }
  return fail(TipoError::Invalido, "No se pudo reducir la imagen a 488 KB ni con calidad mínima. Redúzcala manualmente y vuelva a intentar.");
}

std::optional<std::string> error_tamano_imagen(size_t bytes) {
  // The limit itself is accepted. 6000000 bytes would be reported as 5.7 MB.
  if (bytes <= kMaxImagenEntrada) return std::nullopt;
  return "La imagen pesa " + con_un_decimal(static_cast<double>(bytes) / 1048576.0) +
         " MB. Máximo 5 MB. Redúzcala antes de cargar.";
}

namespace {
// The position in this string is the six-bit value, so it must stay the exact inverse of
// valor_b64.
constexpr const char* kAlfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Returns -1 for everything else, including "=", blanks and the URL-safe "-" and "_"; callers must
// check before using the value as bits.
int valor_b64(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The symbol is written as its decimal code: a "-" at position 3 reads "Invalid symbol 45, offset
// 3."
std::string simbolo(const char* que, unsigned char c, size_t pos) {
  return std::string(que) + " " + std::to_string(static_cast<int>(c)) + ", offset " + std::to_string(pos) + ".";
}
}  // namespace

std::string codificar_base64(std::string_view bytes) {
  // Sized once and written by index, as the decoder below.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  char* escribe = out.data();
  size_t i = 0;
  // Goes through unsigned char so that bytes from 0x80 up are not sign-extended into the
  // neighbouring bits.
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])); };
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
    *escribe++ = kAlfabeto[v >> 18];
    *escribe++ = kAlfabeto[(v >> 12) & 63];
    *escribe++ = kAlfabeto[(v >> 6) & 63];
    *escribe++ = kAlfabeto[v & 63];
  }
  // One or two bytes are left over. The string was filled with "=" at the start, so only the real
  // symbols are written: the single byte "M" gives "TQ==". Empty input gives an empty string.
  size_t resto = bytes.size() - i;
  if (resto > 0) {
    uint32_t v = b(i) << 16;
    if (resto == 2) v |= b(i + 1) << 8;
    *escribe++ = kAlfabeto[v >> 18];
    *escribe++ = kAlfabeto[(v >> 12) & 63];
    if (resto == 2) *escribe = kAlfabeto[(v >> 6) & 63];
  }
  return out;
}

Result<std::string> decodificar_base64(std::string_view t) {
  // Symbols up to the first "=", which may only be followed by more "=".
  size_t n = t.find('=');
  if (n == std::string_view::npos) n = t.size();
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    // After this loop valor_b64 cannot return -1 for the first n symbols, which the decoding loop
    // relies on.
    if (valor_b64(c) < 0) return fail(TipoError::Invalido, simbolo("Invalid symbol", c, i));
  }
  for (size_t i = n; i < t.size(); ++i)
    if (t[i] != '=') return fail(TipoError::Invalido, simbolo("Invalid symbol", '=', n));
  // Text after the fill is reported at the first "=": "TQ=a" fails with symbol 61 at offset 2.
  size_t relleno = t.size() - n;
  // A single leftover symbol carries six bits, too few for a byte, so no fill could complete it.
  if (n % 4 == 1) return fail(TipoError::Invalido, "Invalid input length: " + std::to_string(t.size()));
  // The fill is required as well as limited: "TQ" fails just as "TWFu=" does.
  if (relleno > 2 || (n + relleno) % 4 != 0) return fail(TipoError::Invalido, "Invalid padding");
  if (n % 4 != 0) {
    unsigned char ultimo = static_cast<unsigned char>(t[n - 1]);
    // With two symbols in the last group 4 bits are spare, with three 2 bits. They must be zero,
    // so "TQ==" passes and "TR==" does not, and each byte sequence has just one accepted text.
    int sobra = valor_b64(ultimo) & (n % 4 == 2 ? 0x0F : 0x03);
    if (sobra != 0) return fail(TipoError::Invalido, simbolo("Invalid last symbol", ultimo, n - 1));
  }
  // Sized once and written by index: a call into the string per byte is an
  // inline function that a program built without optimisation (the test
  // programs) would run unoptimised for every byte of a picture.
  std::string out(n * 6 / 8, '\0');
  char* escribe = out.data();
  uint32_t acc = 0;
  int bits = 0;
  for (size_t i = 0; i < n; ++i) {
    // No more than 12 bits are ever waiting to be written; older ones shift out of the unsigned
    // accumulator, and the mask below drops those still there.
    acc = (acc << 6) | static_cast<uint32_t>(valor_b64(static_cast<unsigned char>(t[i])));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      *escribe++ = static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace pos

namespace pos {

// Looks only at the signature, so a match does not prove that the picture decodes. TIFF is not in
// the list, although decodificar_rgba reads it.
std::optional<std::string> tipo_de_imagen(std::string_view b) {
  if (b.starts_with("\x89PNG\r\n\x1a\n")) return "image/png";
  if (b.starts_with("\xFF\xD8\xFF")) return "image/jpeg";
  if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) return "image/gif";
  if (es_webp(b)) return "image/webp";
  // "BM" is only two bytes and could easily start a plain text, hence the minimum length as well.
  if (b.size() >= 26 && b.starts_with("BM")) return "image/bmp";
  return std::nullopt;
}

namespace {

bool blanco(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the caller's text and is valid only as long as that text is.
std::string_view sin_blancos_extremos(std::string_view v) {
  while (!v.empty() && blanco(v.front())) v.remove_prefix(1);
  while (!v.empty() && blanco(v.back())) v.remove_suffix(1);
  return v;
}

// The base64 text of a voucher given as a data address or as bare base64,
// without its blanks; nothing when it is a data address of another encoding.
std::optional<std::string> base64_del_comprobante(std::string_view v) {
  // Only these two spellings count as a data address. Another, such as "Data:", is treated as bare
  // base64, and its ":" later fails in decodificar_base64.
  if (v.size() >= 5 && (v.substr(0, 5) == "data:" || v.substr(0, 5) == "DATA:")) {
    auto coma = v.find(',');
    if (coma == std::string_view::npos) return std::nullopt;
    auto cabecera = v.substr(0, coma);
    // ";base64" must close the header, right before the comma. The declared type is not looked at,
    // as both callers find it from the bytes.
    if (cabecera.size() < 7 || cabecera.substr(cabecera.size() - 7) != ";base64") return std::nullopt;
    v.remove_prefix(coma + 1);
  }
  // Written through a pointer, as the decoder: see decodificar_base64.
  std::string b64(v.size(), '\0');
  char* escribe = b64.data();
  for (const char *c = v.data(), *fin = v.data() + v.size(); c != fin; ++c)
    if (!blanco(*c)) *escribe++ = *c;
  // Cuts the string, allocated at full length, down to the characters that were not blanks.
  b64.resize(static_cast<std::size_t>(escribe - b64.data()));
  return b64;
}

}  // namespace

// An absent or blank value succeeds with an empty optional, so callers must tell three outcomes
// apart: failure, nothing given, and a voucher.
Result<std::optional<std::string>> comprobante_de_pago(const std::optional<std::string>& valor) {
  constexpr const char* kNoImagen =
      "El comprobante debe ser una foto o imagen (PNG, JPEG, GIF, WebP o BMP). Elija la imagen del comprobante "
      "otra vez.";
  constexpr const char* kPesado =
      "El comprobante pesa más de 3 MB. Tome la foto de nuevo o elija una imagen más liviana.";
  if (!valor) return std::optional<std::string>();
  std::string_view v = sin_blancos_extremos(*valor);
  if (v.empty()) return std::optional<std::string>();
  // Base64 takes four characters for three bytes: a text far longer than the
  // limit is refused before it is decoded.
  if (v.size() > kMaxComprobantePago / 3 * 4 + 4096)
    return fail(TipoError::Invalido, kPesado);
  auto b64 = base64_del_comprobante(v);
  if (!b64) return fail(TipoError::Invalido, kNoImagen);
  auto bytes = decodificar_base64(*b64);
  if (!bytes) return fail(TipoError::Invalido, kNoImagen);
  // The exact limit, on the decoded bytes; the earlier check on the text is looser, leaving 4096
  // characters for the header and blanks.
  if (bytes->size() > kMaxComprobantePago)
    return fail(TipoError::Invalido, kPesado);
  auto tipo = tipo_de_imagen(*bytes);
  if (!tipo) return fail(TipoError::Invalido, kNoImagen);
  // The address is rebuilt with the type found in the bytes, so whatever type the screen declared
  // is dropped.
  return std::optional<std::string>("data:" + *tipo + ";base64," + *b64);
}

// Follows the steps of comprobante_de_pago, but without a size limit, and gives nothing where that
// one gives an error text.
std::optional<std::string> comprobante_para_mostrar(std::string_view guardado) {
  std::string_view v = sin_blancos_extremos(guardado);
  if (v.empty()) return std::nullopt;
  auto b64 = base64_del_comprobante(v);
  if (!b64) return std::nullopt;
  // Older versions also kept the URL-safe alphabet and left the "=" fill out.
  for (char *c = b64->data(), *fin = b64->data() + b64->size(); c != fin; ++c) {
    // Replaced in place because the decoder accepts only the standard alphabet; the returned
    // address then uses that alphabet too.
    if (*c == '-') *c = '+';
    else if (*c == '_') *c = '/';
  }
  while (b64->size() % 4 != 0) *b64 += '=';
  // The fill added above turns "TQ" into "TQ==". A text with one symbol too many gets three "="
  // and is still refused here.
  auto bytes = decodificar_base64(*b64);
  if (!bytes) return std::nullopt;
  auto tipo = tipo_de_imagen(*bytes);
  if (!tipo) return std::nullopt;
  return "data:" + *tipo + ";base64," + *b64;
}

}  // namespace pos

/*
 * Turns PNG or JPEG bytes into RGBA pixels, flattens them over white into grey levels, and
 * resamples grey images. Decoding checks the size claimed in the header before it allocates
 * pixels. Resampling computes one set of weights per axis, then filters rows into a floating-point
 * buffer and columns from that buffer into the result. The functions share no state of their own,
 * and each stage takes the previous one's output.
 */
#include "pdf/imagen.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

// stb's decoder compiled privately into this file, so no other user of stb in
// the program can clash with its symbols.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace pos::pdf {

namespace {
// At four bytes per pixel this limits a decoded image to 160 MB.
constexpr int64_t kMaxPixeles = 40'000'000;
}  // namespace

Result<ImagenRgba> decodificar_imagen(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return fail("imagen vacía");
  // stb takes the length as an int, so a larger size would not survive the casts below.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) return fail("imagen demasiado grande");
  // This signature only sets the format label; stb recognises the format by itself.
  bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
  int w = 0, h = 0, canales = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &canales))
    return fail(std::string("imagen no reconocida: ") + stbi_failure_reason());
  // A small compressed file can claim an enormous canvas; refuse it before
  // allocating.
  if (static_cast<int64_t>(w) * h > kMaxPixeles) return fail("imagen demasiado grande");
  // The final 4 makes stb deliver RGBA whatever the file holds, while canales receives the file's
  // own channel count. The copy below relies on those four bytes per pixel.
  unsigned char* datos = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &canales, 4);
  if (!datos) return fail(std::string("imagen no reconocida: ") + stbi_failure_reason());
  ImagenRgba img;
  img.ancho = w;
  img.alto = h;
  img.rgba.assign(datos, datos + static_cast<size_t>(w) * h * 4);
  img.formato = jpeg ? FormatoImagen::Jpeg : FormatoImagen::Png;
  stbi_image_free(datos);
  return img;
}

void componer_sobre_blanco(ImagenRgba& img) {
  for (size_t i = 0; i + 3 < img.rgba.size(); i += 4) {
    uint32_t a = img.rgba[i + 3];
    // Adding 127 before dividing by 255 rounds to nearest: level 10 with alpha 100 gives (1000 +
    // 39525 + 127) / 255 = 159, where plain division would give 158. Alpha must stay unchanged
    // until all three colours are blended.
    for (size_t k = 0; k < 3; ++k)
      img.rgba[i + k] = static_cast<uint8_t>((img.rgba[i + k] * a + 255 * (255 - a) + 127) / 255);
    img.rgba[i + 3] = 255;
  }
}

ImagenGris a_gris(const ImagenRgba& img) {
  // Blending happens on a copy, so the caller's image keeps its transparency.
  ImagenRgba opaca = img;
  componer_sobre_blanco(opaca);
  ImagenGris g{img.ancho, img.alto, {}};
  g.pixeles.resize(static_cast<size_t>(img.ancho) * img.alto);
  for (size_t i = 0; i < g.pixeles.size(); ++i) {
    const uint8_t* p = &opaca.rgba[i * 4];
    double y = 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    g.pixeles[i] = static_cast<uint8_t>(std::clamp(std::lround(y), 0L, 255L));
  }
  return g;
}

namespace {

double lanczos3(double x) {
  x = std::fabs(x);
  // The formula below would be 0/0 at the centre, where the kernel's limit is 1.
  if (x < 1e-12) return 1.0;
  if (x >= 3.0) return 0.0;
  double px = std::numbers::pi * x;
  return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// One pass of the separable filter along one axis: `n_in` samples with
// stride `paso_in` become `n_out` samples.
struct Pesos {
  // For each output sample, inicio is the first input sample it reads and w holds the weights of
  // that one and those following.
  std::vector<int> inicio;
  std::vector<std::vector<double>> w;
};

// Finds which input samples feed each output sample, and how strongly. Shrinking 100 to 50 gives a
// scale of 2 and a support of 6, so output 10 is centred at 21 and reads inputs 15 to 26. When
// enlarging, the support stays at 3.
Pesos calcular_pesos(int n_in, int n_out) {
  Pesos p;
  p.inicio.resize(n_out);
  p.w.resize(n_out);
  double escala = static_cast<double>(n_in) / n_out;
  double ensanche = std::max(escala, 1.0);  // widen the kernel when shrinking
  double soporte = 3.0 * ensanche;
  for (int o = 0; o < n_out; ++o) {
    double centro = (o + 0.5) * escala;
    int a = std::max(0, static_cast<int>(std::floor(centro - soporte)));
    int b = std::min(n_in, static_cast<int>(std::ceil(centro + soporte)));
    std::vector<double> w;
    double suma = 0;
    for (int i = a; i < b; ++i) {
      double v = lanczos3((i + 0.5 - centro) / ensanche);
      w.push_back(v);
      suma += v;
    }
    // Windows are cut short at the image's edges; making the weights sum to 1 keeps a flat area at
    // its own level there too.
    if (suma != 0)
      for (double& v : w) v /= suma;
    p.inicio[o] = a;
    p.w[o] = std::move(w);
  }
  return p;
}

}  // namespace

ImagenGris redimensionar_lanczos3(const ImagenGris& img, int ancho, int alto) {
  ancho = std::max(ancho, 1);
  alto = std::max(alto, 1);
  // Starts white, which is what an empty source image returns.
  ImagenGris out{ancho, alto, std::vector<uint8_t>(static_cast<size_t>(ancho) * alto, 255)};
  if (img.ancho <= 0 || img.alto <= 0) return out;
  Pesos px = calcular_pesos(img.ancho, ancho);
  Pesos py = calcular_pesos(img.alto, alto);
  // Horizontal pass into floats, then vertical pass with clamping.
  std::vector<double> medio(static_cast<size_t>(ancho) * img.alto);
  // The buffer has the new width but still the old height. Its values are neither rounded nor
  // clamped, because the kernel's negative lobes can push them outside 0 to 255 and the second
  // pass needs them as they are.
  for (int y = 0; y < img.alto; ++y) {
    const uint8_t* fila = &img.pixeles[static_cast<size_t>(y) * img.ancho];
    for (int x = 0; x < ancho; ++x) {
      double s = 0;
      const auto& w = px.w[x];
      for (size_t k = 0; k < w.size(); ++k) s += w[k] * fila[px.inicio[x] + k];
      medio[static_cast<size_t>(y) * ancho + x] = s;
    }
  }
  for (int y = 0; y < alto; ++y) {
    const auto& w = py.w[y];
    for (int x = 0; x < ancho; ++x) {
      double s = 0;
      for (size_t k = 0; k < w.size(); ++k) s += w[k] * medio[static_cast<size_t>(py.inicio[y] + k) * ancho + x];
      out.pixeles[static_cast<size_t>(y) * ancho + x] = static_cast<uint8_t>(std::clamp(std::lround(s), 0L, 255L));
    }
  }
  return out;
}

}  // namespace pos::pdf

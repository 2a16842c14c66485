#pragma once
// Pictures, once for the whole program: decoding (product pictures, the
// business logo of printed documents and tickets, payment vouchers), grey
// levels, Lanczos-3 scaling, JPEG encoding, the size rule for the pictures
// stored in the database, and standard base64.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"

namespace pos {

// Largest picture stored as it came; larger ones are re-encoded as JPEG.
inline constexpr size_t kMaxImagenGuardada = 500000;
// Largest picture accepted at all (5 MiB).
inline constexpr size_t kMaxImagenEntrada = 5242880;

// An 8-bit RGB picture, rows top to bottom.
struct ImagenRgb {
  int ancho = 0, alto = 0;
  std::vector<uint8_t> pixeles;  // ancho * alto * 3
};

// The container a picture came in, as far as a reader needs to know it (a
// PDF embeds a JPEG file as it is).
enum class FormatoImagen { Png, Jpeg, Otro };

// A decoded picture: 8-bit RGBA, rows top to bottom, not premultiplied.
struct ImagenRgba {
  int ancho = 0;
  int alto = 0;
  std::vector<uint8_t> rgba;
  FormatoImagen formato = FormatoImagen::Otro;
};

// 8-bit grey levels (0 black, 255 white), rows top to bottom.
struct ImagenGris {
  int ancho = 0;
  int alto = 0;
  std::vector<uint8_t> pixeles;
};

// What a reader accepts. Pictures larger than `max_pixeles` are not decoded
// (a small file can unpack to gigabytes of pixels).
struct LecturaImagen {
  bool solo_png_jpeg = false;
  double max_pixeles = 60e6;
};
// Product pictures and vouchers: every format the decoder knows.
inline constexpr LecturaImagen kLecturaFotos{};
// The business logo of printed documents and tickets: PNG or JPEG files only.
inline constexpr LecturaImagen kLecturaLogo{true, 40e6};

// Decodes PNG, JPEG, GIF (first frame), BMP, TIFF, WebP, TGA, PSD, PNM or HDR
// bytes (only PNG and JPEG with `solo_png_jpeg`), recognising the format from
// the content. Fails with the decoder's reason.
Result<ImagenRgba> decodificar_rgba(std::string_view bytes, const LecturaImagen& lectura = kLecturaFotos);

// Decodes as above into RGB: a picture with transparency is laid over white.
Result<ImagenRgb> decodificar_imagen(std::string_view bytes);

// Lays the picture over white paper: every pixel blended with white by its
// alpha, then made opaque. A logo exported with a transparent background
// keeps a white background, whatever colour its transparent pixels carry.
void componer_sobre_blanco(ImagenRgba& img);

// Luminance of each pixel as printed on white paper (Rec. 709 weights, after
// componer_sobre_blanco).
ImagenGris a_gris(const ImagenRgba& img);

// Scales to exactly ancho x alto (both taken as at least 1) with a Lanczos
// filter of window 3 (separable, the window widened by the scale when
// reducing), also when the size is unchanged.
ImagenRgb escalar_lanczos3(const ImagenRgb& img, int ancho, int alto);
ImagenGris escalar_lanczos3(const ImagenGris& img, int ancho, int alto);

// Baseline JPEG at quality 1..100; empty when the encoder fails.
std::string codificar_jpeg(const ImagenRgb& img, int calidad);
// A grey image as a PNG file of 8-bit grey pixels; empty when it cannot be written.
std::string codificar_png(const ImagenGris& img);

// The bytes to store for a picture: up to `limite` bytes (500,000) unchanged,
// not even decoded; otherwise decoded, fitted within 1024x1024 (Lanczos-3) and
// re-encoded as JPEG at quality 85, 75, 65, 50 or 35, the first that fits in
// `limite`. Fails with the user's texts (which name the business limit, 488 KB)
// when the picture cannot be decoded or reduced. Touches no state.
Result<std::string> optimizar_imagen(std::string_view bytes, size_t limite = kMaxImagenGuardada);

// "La imagen pesa X.Y MB. Máximo 5 MB. Redúzcala antes de cargar." for an input
// above 5 MiB, else nothing.
std::optional<std::string> error_tamano_imagen(size_t bytes);

// Largest payment voucher picture accepted (3 MiB of image bytes); the sale
// and payment screens send a photo reduced to 1600 pixels, far below it.
inline constexpr size_t kMaxComprobantePago = 3145728;

// A payment voucher as given by a screen (a data address or bare base64, as
// older versions stored it) checked by its content: a PNG, JPEG, GIF, WebP or
// BMP picture of at most kMaxComprobantePago bytes. Answers it as
// "data:image/<type>;base64,<bytes>", nothing for an absent or blank value,
// and fails with a text for the person for anything else (another kind of
// file, a script, a web address, a picture too large).
Result<std::optional<std::string>> comprobante_de_pago(const std::optional<std::string>& valor);

// A voucher as stored by this or an older version (a data address of any
// declared type, or bare base64, possibly in the URL-safe alphabet or without
// its "=" fill) as "data:image/<type>;base64,<bytes>" when its content is a
// PNG, JPEG, GIF, WebP or BMP picture, of whatever size it was kept with;
// nothing for anything else (a blank, a file path, a web address, a script).
std::optional<std::string> comprobante_para_mostrar(std::string_view guardado);

// The picture type of voucher bytes ("image/png", ...), by their first bytes.
std::optional<std::string> tipo_de_imagen(std::string_view bytes);

// Standard base64 (RFC 4648 section 4) with "=" fill, on one line.
std::string codificar_base64(std::string_view bytes);

// Strict standard base64: only the alphabet, "=" only as the closing fill to a
// multiple of four, zero leftover bits. Fails with "Invalid symbol B, offset
// N.", "Invalid input length: N", "Invalid last symbol B, offset N." or
// "Invalid padding".
Result<std::string> decodificar_base64(std::string_view texto);

}  // namespace pos

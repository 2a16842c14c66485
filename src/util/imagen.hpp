#pragma once
// Pictures: decoding, Lanczos-3 scaling, JPEG encoding, the size rule for the
// pictures stored in the database, and standard base64.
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

// Decodes PNG, JPEG, GIF (first frame), BMP, TIFF, WebP, TGA, PSD, PNM or HDR bytes,
// recognising the format from the content, into RGB: a picture with
// transparency is laid over white. Fails with the decoder's reason.
Result<ImagenRgb> decodificar_imagen(std::string_view bytes);

// Scales to ancho x alto with a Lanczos filter of window 3 (separable, the
// window widened by the scale when reducing).
ImagenRgb escalar_lanczos3(const ImagenRgb& img, int ancho, int alto);

// Baseline JPEG at quality 1..100; empty when the encoder fails.
std::string codificar_jpeg(const ImagenRgb& img, int calidad);

// The bytes to store for a picture: up to `limite` bytes (500,000) unchanged,
// not even decoded; otherwise decoded, fitted within 1024x1024 (Lanczos-3) and
// re-encoded as JPEG at quality 85, 75, 65, 50 or 35, the first that fits in
// `limite`. Fails with the user's texts (which name the business limit, 488 KB)
// when the picture cannot be decoded or reduced. Touches no state.
Result<std::string> optimizar_imagen(std::string_view bytes, size_t limite = kMaxImagenGuardada);

// "La imagen pesa X.Y MB. Máximo 5 MB. Reducila antes de cargar." for an input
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

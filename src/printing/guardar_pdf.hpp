#pragma once
// Saving a generated PDF for the user and opening it, for every command that
// answers with the path of a document it drew.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "app/json.hpp"

namespace pos {

// What to do with the viewer once the file is written.
enum class AbrirPdf {
  Obligatorio,  // a viewer that does not start fails the command
  SiSePuede,    // a viewer that does not start leaves the file and its path
  No,           // only the file is wanted
};

// Writes `bytes` to a new private file in the user's temporary folder whose
// name starts with `base` (replacing earlier copies of that base), opens it as
// `abrir` says and answers its full path. A failed write fails with
// `prefijo_error` followed by the system's description; a viewer that does not
// start under AbrirPdf::Obligatorio with "Error abriendo PDF: ...", which
// names where the file stayed. Takes no lock.
Result<std::string> guardar_y_abrir_pdf(const Context& ctx, const std::string& base, std::span<const uint8_t> bytes,
                                        std::string_view prefijo_error, AbrirPdf abrir);

}  // namespace pos

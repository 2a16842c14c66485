#pragma once
// Where generated PDFs go: a new file in the user's private temporary
// folder, opened with the desktop's default viewer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "app/json.hpp"

namespace pos::pdf {

// A file-name piece from a document number: "/", "\" and ":" and control
// characters become "-", so the name cannot leave its folder.
std::string nombre_archivo_seguro(std::string_view numero);

// Writes `bytes` to a new file "<base>-XXXXXX.pdf" (unique, mode 0600) in
// `carpeta`, which must exist, and removes the earlier files of the same
// base there, so a document printed again replaces its previous copy;
// returns the new file's full path. Fails with the system's description of
// the error; a partly written file is removed.
Result<std::filesystem::path> guardar_pdf_temporal(const std::filesystem::path& carpeta, std::string_view base,
                                                   std::span<const uint8_t> bytes);

// Opens `ruta` with the opener set for this installation by
// fijar_abridor_documentos, else with `predeterminado` (the caller's desktop
// opener: this layer starts no program itself); false when neither is given
// or the opener failed.
bool abrir_documento(const Context& ctx, const std::filesystem::path& ruta,
                     const std::function<bool(const std::string&)>& predeterminado);

// Replaces the opener of the installation `ctx` belongs to (tests record
// paths instead of starting a viewer); an empty function gives it back.
// Thread-safe.
void fijar_abridor_documentos(const Context& ctx, std::function<bool(const std::string&)> abridor);

}  // namespace pos::pdf

/*
 * Finds the font folder and loads four styles of a family from it, keeping each loaded family for
 * the life of the process. The folder search touches no shared state, while loading runs under one
 * mutex that guards both the FreeType library, started on the first load, and the cache. A caller
 * normally resolves the folder first and hands it to the loader, which reports a missing file.
 */
#include "pdf/fuentes.hpp"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace pos::pdf {

namespace {

constexpr const char* kCarpetaSistema = "/usr/share/fonts/truetype/liberation";

std::filesystem::path carpeta_ejecutable() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path();
}

std::mutex g_mu;           // guards the FreeType library and the cache
FT_Library g_ft = nullptr;  // one library for the process; never freed
std::map<std::string, std::shared_ptr<const Familia>> g_cache;

}  // namespace

std::filesystem::path resolver_directorio_fuentes() {
  std::vector<std::filesystem::path> candidatas;
  auto dir = carpeta_ejecutable();
  if (!dir.empty()) {
    candidatas.push_back(dir / "fonts");
    // With the executable in /opt/pos/bin this adds /opt/pos/fonts. The root folder is its own
    // parent, so the comparison keeps it from being listed twice.
    if (dir.has_parent_path() && dir.parent_path() != dir) candidatas.push_back(dir.parent_path() / "fonts");
    candidatas.push_back(dir / "resources" / "fonts");
  }
#ifdef POS_SOURCE_DIR
  candidatas.push_back(std::filesystem::path(POS_SOURCE_DIR) / "fonts");
#endif
  candidatas.push_back(kCarpetaSistema);
  std::error_code ec;
  // A folder that exists but lacks the files (an empty "fonts" left by a
  // partial install) must not hide a complete one further down the list.
  for (const auto& c : candidatas)
    if (std::filesystem::is_regular_file(c / "LiberationSans-Regular.ttf", ec)) return c;
  for (const auto& c : candidatas)
    if (std::filesystem::exists(c, ec)) return c;
  return kCarpetaSistema;
}

Familia::Familia(cairo_font_face_t* const (&caras)[4]) {
  for (int i = 0; i < 4; ++i) caras_[i] = caras[i];
}

Result<std::shared_ptr<const Familia>> Familia::cargar(const std::filesystem::path& carpeta, std::string_view familia) {
  std::string clave = carpeta.string() + "\n" + std::string(familia);
  // Held through the whole load, so threads asking for the same family at once load it a single
  // time. A failure is not cached, and a later call tries again.
  std::lock_guard l(g_mu);
  if (auto it = g_cache.find(clave); it != g_cache.end()) return it->second;
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) {
    g_ft = nullptr;
    return fail(TipoError::Invalido, "no se pudo iniciar FreeType");
  }
  // The order must match the index in cara(): bold adds 1 and italic adds 2, so 3 is BoldItalic.
  static constexpr const char* kEstilos[4] = {"Regular", "Bold", "Italic", "BoldItalic"};
  FT_Face caras_ft[4] = {};
  for (int i = 0; i < 4; ++i) {
    auto ruta = carpeta / (std::string(familia) + "-" + kEstilos[i] + ".ttf");
    if (FT_New_Face(g_ft, ruta.c_str(), 0, &caras_ft[i]) != 0) {
      for (int k = 0; k < i; ++k) FT_Done_Face(caras_ft[k]);
      return fail(TipoError::Invalido, "no se pudo leer la fuente " + ruta.string());
    }
  }
  cairo_font_face_t* caras[4];
  // A cairo face refers to its FT_Face without owning it, so after a successful load the FT_Faces
  // stay open.
  for (int i = 0; i < 4; ++i) caras[i] = cairo_ft_font_face_create_for_ft_face(caras_ft[i], 0);
  auto fam = std::make_shared<const Familia>(caras);
  g_cache.emplace(clave, fam);
  return fam;
}

}  // namespace pos::pdf

#pragma once
// The LiberationSans family that every PDF of the system is written with.
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/json.hpp"

typedef struct _cairo_font_face cairo_font_face_t;

namespace pos::pdf {

// The folder holding the LiberationSans TrueType files: the first of "fonts"
// beside the executable, "fonts" above the executable's folder,
// "resources/fonts" beside it, the source tree's "fonts" and the system's
// Liberation folder that holds LiberationSans-Regular.ttf; when none does,
// the first of those folders that exists, else the system folder. Never
// fails: missing files show up when the family is loaded.
std::filesystem::path resolver_directorio_fuentes();

// A font family loaded from four TrueType files named "<familia>-Regular.ttf",
// "-Bold", "-Italic" and "-BoldItalic". Loaded families are kept for the
// life of the process (one load per folder) and may be shared by threads.
class Familia {
 public:
  // Loads the family from `carpeta`; fails with a message naming the file
  // that could not be read when any of the four is missing or unreadable.
  static Result<std::shared_ptr<const Familia>> cargar(const std::filesystem::path& carpeta,
                                                       std::string_view familia = "LiberationSans");

  cairo_font_face_t* cara(bool negrita, bool cursiva) const { return caras_[(negrita ? 1 : 0) + (cursiva ? 2 : 0)]; }

  explicit Familia(cairo_font_face_t* const (&caras)[4]);
  Familia(const Familia&) = delete;
  Familia& operator=(const Familia&) = delete;

 private:
  cairo_font_face_t* caras_[4];
};

}  // namespace pos::pdf

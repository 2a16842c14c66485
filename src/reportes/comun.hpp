#pragma once
// What the reports' commands share: the refusal of a user who may not see
// the reports, and the size of a page of a paged listing.
#include <cstdint>
#include <string_view>

namespace pos {

inline constexpr std::string_view kSinPermisoReportes = "No tiene permiso para ver reportes";

// Rows of a page when the caller asks for no size, and the most it may ask.
inline constexpr int64_t kPorPagina = 100;
inline constexpr int64_t kPorPaginaMaximo = 500;

}  // namespace pos

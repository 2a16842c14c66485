#pragma once
// The process's one log: lines to standard error, whole even when several
// threads write at once.
#include <string_view>

#include <fmt/format.h>

#include "app/json.hpp"

namespace pos {

enum class Nivel { Info, Aviso, Error };

// Writes one line (a newline is added) and flushes it.
void log_line(Nivel nivel, std::string_view texto);

template <class... A>
void log_info(fmt::format_string<A...> f, A&&... a) {
  log_line(Nivel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void log_warn(fmt::format_string<A...> f, A&&... a) {
  log_line(Nivel::Aviso, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void log_error(fmt::format_string<A...> f, A&&... a) {
  log_line(Nivel::Error, fmt::format(f, std::forward<A>(a)...));
}

}  // namespace pos

// A failure prints as its text.
template <>
struct fmt::formatter<pos::Error> : fmt::formatter<std::string_view> {
  auto format(const pos::Error& e, fmt::format_context& ctx) const {
    return fmt::formatter<std::string_view>::format(std::string_view(e), ctx);
  }
};

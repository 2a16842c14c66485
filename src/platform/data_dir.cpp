#include "platform/data_dir.hpp"

#include <cstdlib>
#include <system_error>

namespace pos {

std::filesystem::path carpeta_datos(const std::optional<std::filesystem::path>& explicita) {
  if (explicita) return *explicita;
  if (const char* l = std::getenv("LOCALAPPDATA")) return std::filesystem::path(l) / "ZarquentovilaPOS";
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "ZarquentovilaPOS";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local" / "share" / "ZarquentovilaPOS";
}

std::filesystem::path carpeta_temporal(const std::filesystem::path& data_dir) {
  auto t = data_dir / "tmp";
  std::error_code ec;
  std::filesystem::create_directories(t, ec);
  std::filesystem::permissions(t, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return t;
}

}  // namespace pos

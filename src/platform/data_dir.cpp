#include "platform/data_dir.hpp"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <system_error>

namespace pos {

namespace {
std::atomic<unsigned> g_mascara_original{022};
std::atomic<bool> g_mascara_guardada{false};
}  // namespace

std::filesystem::path carpeta_datos(const std::optional<std::filesystem::path>& explicita) {
  if (explicita) return *explicita;
  if (const char* l = std::getenv("LOCALAPPDATA")) return std::filesystem::path(l) / "ZarquentovilaPOS";
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "ZarquentovilaPOS";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : ".") / ".local" / "share" / "ZarquentovilaPOS";
}

void asegurar_carpeta_datos(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  constexpr auto ajenos = fs::perms::group_all | fs::perms::others_all;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    auto st = e.symlink_status(ec);
    if (ec || fs::is_symlink(st)) continue;
    if ((st.permissions() & ajenos) != fs::perms::none)
      fs::permissions(e.path(), ajenos, fs::perm_options::remove, ec);
  }
}

void proteger_archivos_nuevos() {
  mode_t antes = ::umask(077);
  if (!g_mascara_guardada.exchange(true)) g_mascara_original = antes;
}

unsigned mascara_original() { return g_mascara_original; }

std::filesystem::path carpeta_temporal(const std::filesystem::path& data_dir) {
  auto t = data_dir / "tmp";
  std::error_code ec;
  std::filesystem::create_directories(t, ec);
  std::filesystem::permissions(t, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return t;
}

std::filesystem::path carpeta_generados(const std::filesystem::path& data_dir) {
  auto g = data_dir / "generados";
  std::error_code ec;
  std::filesystem::create_directories(g, ec);
  std::filesystem::permissions(g, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
  return g;
}

}  // namespace pos

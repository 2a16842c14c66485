#include "sri/soap/bitacora.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

namespace pos {

void escribir_log_sri(const std::filesystem::path& carpeta, std::string_view mensaje) {
  using namespace std::chrono;
  auto ahora = system_clock::now();
  std::time_t t = system_clock::to_time_t(ahora);
  auto ms = duration_cast<milliseconds>(ahora.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char sello[64];
  std::snprintf(sello, sizeof sello, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  std::string entrada = sello;
  entrada.append(mensaje);
  entrada.push_back('\n');

  std::error_code ec;
  if (!std::filesystem::exists(carpeta, ec)) {
    std::filesystem::create_directories(carpeta, ec);
    std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ec);
  }
  auto ruta = carpeta / "sri_debug.log";
  int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // One append write, so entries of emissions running side by side never mix.
  [[maybe_unused]] auto n = ::write(fd, entrada.data(), entrada.size());
  ::close(fd);
}

}  // namespace pos

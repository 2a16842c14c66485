/*
 * Appends time-stamped entries to sri_debug.log and moves the file aside before an entry would
 * take it past the size cap. The XML variant only composes a message and passes it to
 * escribir_log_sri, which does all the file work. Threads share the atomic cap and the mutex
 * around the move.
 */
#include "sri/soap/bitacora.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <cstdio>
#include <ctime>
#include <string>
#include <system_error>

namespace pos {

namespace {

constexpr size_t kLimitePorDefecto = 8u << 20;
std::atomic<size_t> g_limite{kLimitePorDefecto};
// Only one writer moves the file aside at a time.
std::mutex g_rotacion;

}  // namespace

// The cap is atomic, so it can change while other threads are logging.
void fijar_limite_log_sri(size_t bytes) { g_limite = bytes ? bytes : kLimitePorDefecto; }

void escribir_xml_log_sri(const std::filesystem::path& carpeta, bool con_xml, std::string_view tipo,
                          std::string_view clave_acceso, std::string_view xml) {
  std::string m = "XML " + std::string(tipo) + " sin firma: clave=" + std::string(clave_acceso) + " (" +
                  std::to_string(xml.size()) + " bytes)";
  if (con_xml) {
    m += ":\n";
    m.append(xml);
  }
  escribir_log_sri(carpeta, m);
}

void escribir_log_sri(const std::filesystem::path& carpeta, std::string_view mensaje) {
  using namespace std::chrono;
  auto ahora = system_clock::now();
  std::time_t t = system_clock::to_time_t(ahora);
  auto ms = duration_cast<milliseconds>(ahora.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // localtime_r fills this call's own tm; localtime would share one static buffer between threads.
  localtime_r(&t, &tm);
  char sello[64];
  std::snprintf(sello, sizeof sello, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  std::string entrada = sello;
  entrada.append(mensaje);
  entrada.push_back('\n');

  std::error_code ec;
  // Permissions are set only on a folder that was missing, so an existing one keeps its mode. The
  // error_code overloads report failures without throwing.
  if (!std::filesystem::exists(carpeta, ec)) {
    std::filesystem::create_directories(carpeta, ec);
    std::filesystem::permissions(carpeta, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ec);
  }
  auto ruta = carpeta / "sri_debug.log";
  struct stat st {};
  // With the default cap of 8388608 bytes, a file of 8388600 and an entry of 20 would reach
  // 8388620, so the file is moved first. A missing file makes lstat fail and skips this. An entry
  // larger than the cap is still written whole.
  if (::lstat(ruta.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) + entrada.size() > g_limite.load()) {
    std::lock_guard<std::mutex> l(g_rotacion);
    // Measured again: another writer may have moved it meanwhile.
    if (::lstat(ruta.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) + entrada.size() > g_limite.load()) {
      auto anterior = ruta;
      anterior += ".1";
      ::rename(ruta.c_str(), anterior.c_str());
    }
  }
  // O_APPEND puts each write at the current end of the file, O_NOFOLLOW makes the open fail on a
  // symbolic link, and 0600 counts only when the file is created.
  int fd = ::open(ruta.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // One append write, so entries of emissions running side by side never mix.
  [[maybe_unused]] auto n = ::write(fd, entrada.data(), entrada.size());
  ::close(fd);
}

}  // namespace pos

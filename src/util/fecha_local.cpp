#include "util/fecha_local.hpp"

#include <ctime>

namespace pos {

namespace {

std::string formato_local(const char* fmt) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

}  // namespace

std::string ahora_local() { return formato_local("%Y-%m-%d %H:%M:%S"); }
std::string medianoche_hoy() { return formato_local("%Y-%m-%d 00:00:00"); }
std::string linea_generado() { return "Generado: " + formato_local("%d/%m/%Y %H:%M"); }

}  // namespace pos

#include "util/registro.hpp"

#include <cstdio>
#include <mutex>

namespace pos {

void log_line(Nivel, std::string_view texto) {
  // The level is for callers that read the source; the line itself keeps the
  // exact text, since people and scripts look for it on the terminal.
  static std::mutex mu;
  std::lock_guard lk(mu);
  std::fwrite(texto.data(), 1, texto.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace pos

/*
 * Keeps one atomic value, either a held moment in milliseconds or a sentinel that defers to the
 * system clock. Readings derive from it, and holding, advancing or releasing replaces it without a
 * lock. Text is parsed as local time before it can touch that value.
 */
#include "util/reloj.hpp"

#include <atomic>
#include <cstdio>
#include <string>

namespace pos::reloj {

namespace {

// The held moment in milliseconds, or kLibre while the clock follows the system.
constexpr int64_t kLibre = INT64_MIN;
std::atomic<int64_t> g_fijo{kLibre};

int64_t sistema_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

int64_t ahora_ms() {
  // A single load serves both test and result, so a concurrent release cannot return the sentinel
  // as a time.
  int64_t f = g_fijo.load(std::memory_order_relaxed);
  return f == kLibre ? sistema_ms() : f;
}

std::time_t ahora() { return static_cast<std::time_t>(ahora_ms() / 1000); }

void fijar(std::time_t t) { g_fijo.store(static_cast<int64_t>(t) * 1000); }

bool fijar_local(std::string_view local) {
  auto t = local_a_epoch(local);
  if (!t) return false;
  fijar(*t);
  return true;
}

void avanzar(std::chrono::milliseconds d) {
  int64_t f = g_fijo.load();
  for (;;) {
    int64_t base = f == kLibre ? sistema_ms() : f;
    // Failure reloads f, so concurrent advances add up: two of 500 ms move a held clock 1000 ms.
    if (g_fijo.compare_exchange_weak(f, base + d.count())) return;
  }
}

void soltar() { g_fijo.store(kLibre); }

bool fijado() { return g_fijo.load() != kLibre; }

std::optional<std::time_t> local_a_epoch(std::string_view local) {
  if (local.size() != 19) return std::nullopt;
  std::string s(local);
  std::tm tm{};
  char sobra = 0;
  // A seventh conversion would mean leftover text.
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                  &tm.tm_min, &tm.tm_sec, &sobra) != 6)
    return std::nullopt;
  if (tm.tm_mon < 1 || tm.tm_mon > 12 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 ||
      tm.tm_sec > 59)
    return std::nullopt;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // Lets mktime determine daylight saving for that date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

}  // namespace pos::reloj

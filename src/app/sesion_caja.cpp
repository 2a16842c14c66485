/*
 * Keeps one process-wide callback behind an atomic pointer and forwards each query to it; until
 * one is set, the answer is nobody, not a refusal.
 */
#include "app/sesion_caja.hpp"

#include <atomic>

namespace pos {

namespace {
std::atomic<SesionDeLaCaja> g_sesion_de_la_caja{nullptr};
}  // namespace

void fijar_sesion_de_la_caja(SesionDeLaCaja f) { g_sesion_de_la_caja.store(f); }

Result<std::optional<SesionActiva>> sesion_de_la_caja(const Context& ctx) {
  // Loaded once, so the pointer tested is the one called even if another thread replaces it in
  // between.
  auto f = g_sesion_de_la_caja.load();
  if (!f) return std::optional<SesionActiva>();
  return f(ctx);
}

}  // namespace pos

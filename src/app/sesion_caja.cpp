#include "app/sesion_caja.hpp"

#include <atomic>

namespace pos {

namespace {
std::atomic<SesionDeLaCaja> g_sesion_de_la_caja{nullptr};
}  // namespace

void fijar_sesion_de_la_caja(SesionDeLaCaja f) { g_sesion_de_la_caja.store(f); }

std::optional<SesionActiva> sesion_de_la_caja(const Context& ctx) {
  auto f = g_sesion_de_la_caja.load();
  return f ? f(ctx) : std::nullopt;
}

}  // namespace pos

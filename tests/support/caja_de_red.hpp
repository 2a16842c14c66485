#pragma once
// A call as a till of the shop's network makes it, without the network in
// between: the server's own context with the till's id and the point the
// till numbers on (its settings, which it names with each call).
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/context.hpp"
#include "app/registry.hpp"

namespace pos::test {

inline Context como_caja_de_red(const Context& servidor, std::string terminal, std::string establecimiento = "001",
                                std::string punto_emision = "002") {
  Context c = servidor;
  c.llamante = Llamante::Terminal;
  c.terminal = std::move(terminal);
  c.establecimiento_propio = std::move(establecimiento);
  c.punto_emision_propio = std::move(punto_emision);
  return c;
}

// The till `caja` let into the shop's network as its owner lets one in: the
// administrator (PIN 8526, the factory one, which signs in from this
// machine only) signs in at it once, and whoever was signed in there is put
// back.
inline void dejar_entrar(const CommandRegistry& reg, Context& caja) {
  const auto antes = caja.sesion->get();
  Context aqui = caja;
  aqui.direccion = "127.0.0.1";
  auto r = reg.invoke(aqui, "iniciar_sesion", {{"pin", "8526"}});
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
  caja.sesion->set(antes);
}

}  // namespace pos::test

#pragma once
// A call as a till of the shop's network makes it, without the network in
// between: the server's own context with the till's id and the point the
// till numbers on (its settings, which it names with each call).
#include <string>
#include <utility>

#include "app/context.hpp"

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

}  // namespace pos::test

#pragma once
// Tests of what another machine of the shop's network may do, on any machine:
// this test program runs again in a network namespace of its own, where the
// machine has a second address besides 127.0.0.1, so a caller at that address
// is "another machine" whether or not the real machine has a network.
#include <optional>
#include <string>

#include "support/proceso.hpp"

namespace pos::test {

// The second address inside the namespace.
inline constexpr const char* kDireccionDeRedPropia = "10.77.0.1";
// The variable that tells the test run inside the namespace the address
// another machine calls from.
inline constexpr const char* kVariableOtraDireccion = "POS_OTRA_DIRECCION";

// Runs the disabled test `prueba` ("Suite.DISABLED_Nombre") of this very
// program in a new user and network namespace whose loopback device is up
// and also holds kDireccionDeRedPropia, with kVariableOtraDireccion set to
// it. Its exit status and output; none when this machine cannot make such a
// namespace (user namespaces turned off), so the caller may fall back.
std::optional<ResultadoProceso> correr_en_red_propia(const std::string& prueba);

// The address the listening TCP socket of `puerto` is bound to, as the kernel
// lists it ("127.0.0.1", "0.0.0.0", "::" ...), or none when nothing listens.
std::optional<std::string> direccion_de_escucha(int puerto);

}  // namespace pos::test

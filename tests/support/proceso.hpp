#pragma once
// Runs an outside program of the tests (xmllint, xmlsec1, openssl) by its
// argument vector, without a shell, and collects what it printed.
#include <string>
#include <vector>

namespace pos::test {

struct ResultadoProceso {
  int codigo = -1;     // exit status; -1 when it could not start or was killed
  std::string salida;  // standard output and error, interleaved
};

// `args[0]` is looked up in the PATH. Standard input is empty.
ResultadoProceso ejecutar(const std::vector<std::string>& args);

}  // namespace pos::test

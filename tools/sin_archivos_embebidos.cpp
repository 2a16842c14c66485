// The command-types generator needs no front end: an empty set of embedded
// files lets it be built before the front end that uses its output.
#include "platform/embedded.hpp"

namespace pos {

std::span<const ArchivoEmbebido> archivos_embebidos() { return {}; }

}  // namespace pos

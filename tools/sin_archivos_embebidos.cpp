// The command-types generator needs the core but not the front end it is
// generated for: an empty table of embedded files breaks that cycle, so the
// types can be refreshed even while the front end does not compile.
#include "platform/embedded.hpp"

namespace pos {

std::span<const ArchivoEmbebido> archivos_embebidos() { return {}; }

}  // namespace pos

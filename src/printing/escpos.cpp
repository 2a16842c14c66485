/*
 * Queues the reset first, because it would undo any setting sent before it.
 */
#include "printing/escpos.hpp"

namespace pos::impresion {

EscPos::EscPos() {
  bytes_.reserve(2048);
  cmd(escpos::kInicializar).cmd(escpos::kSinKanji).cmd(kSeleccionarPc850);
}

}  // namespace pos::impresion

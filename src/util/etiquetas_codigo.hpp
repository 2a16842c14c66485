#pragma once
// A code the system keeps (a state, a payment form, a document's type:
// EFECTIVO, NOTA_VENTA, EN_REPARACION) as a person reads it inside a
// sentence ("Efectivo", "Nota de venta", "En reparación"). The one table of
// labels: the back end's messages read it here, and the page's
// `etiquetaCodigo` reads the same table from frontend/src/api/etiquetas.gen.ts,
// which is written from it (`ninja -C build actualizar_comandos_ts`).
#include <string>
#include <string_view>

namespace pos {

// The label of `codigo`: the table's own label when it has one, else its
// words in lower case with the first capitalised and each word the table
// knows written with its accent (DEVOLUCION_COMPRA -> "Devolución compra").
// A text that is no code (lower case letters, blanks inside) is returned as
// it is, trimmed.
std::string etiqueta_codigo(std::string_view codigo);

// The table as the TypeScript module the page imports.
std::string etiquetas_codigo_typescript();

}  // namespace pos

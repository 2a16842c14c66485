#pragma once
// Document numbering: the sequence of each (establishment, emission point,
// document type) kept in `secuenciales`, and the text of a document number.
// Every kind of document (sales notes, quotations, drafts, the electronic
// documents) takes its number here. The caller holds the
// Database lock, inside the transaction that stores the document, so that a
// failed save takes no number.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/context.hpp"
#include "db/database.hpp"

// SQL: whether the access key `clave` of a document numbered `numero`
// ("EEE-PPP-secuencial") can be read by position: all digits, with the
// number's digits right after the environment digit (position 24), so that
// the document code (9-10) and the environment (24) are where they belong.
// A key of any other shape (an empty RUC, a hand edit) names no environment
// and no kind: a number it goes with is held in every environment. Both
// arguments are SQL expressions given as string literals.
#define POS_SQL_CLAVE_LEGIBLE(clave, numero)                                                       \
  "(" clave " NOT GLOB '*[^0-9]*' AND LENGTH(" numero ") > 2 AND substr(" clave ", 25, LENGTH(" numero \
  ") - 2) = replace(" numero ", '-', ''))"

namespace pos::numeracion {

// The `secuenciales` value of (establishment, emission point, type), creating
// the row with 1 on first use. Throws DbError.
int64_t leer_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo);

// Moves the sequence on by one, once the document holding the number is stored.
// Throws DbError.
void avanzar_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo);

// The highest number of the "NV-" sales notes stored, 0 when there is none.
// Throws DbError.
int64_t mayor_nota_venta(Conn& c);

// The sales notes are one series ("NV-") for every point and every till.
// The number the next sales note of the caller takes, taken: first from the
// block of numbers the caller holds (a till of the shop's network, named
// `terminal`; see reservar_bloque_de_caja), the block moving on; else the
// lowest number given back (what a block left unused); else the series: the
// stored sequence of (est, pto), never at or below the highest "NV-" number
// stored, stepped over every block a till holds, the sequence then left
// right after it. A block left unused for kHorasDeUnBloque hours is given
// back first. The caller holds the Database lock, inside the transaction
// that stores the sale (a failed save takes no number). `propuesto`: the
// number the till took from its own copy of its block while its server was
// away; it is taken when it is still free in the block the till holds, else
// the rule above decides. Throws DbError.
int64_t secuencial_nota_venta(Conn& c, std::string_view est, std::string_view pto, std::string_view terminal = {},
                              std::optional<int64_t> propuesto = std::nullopt);

// The numbers a till holds of the sales-note series, both included.
struct BloqueDeCaja {
  int64_t desde = 0;
  int64_t hasta = 0;
  bool operator==(const BloqueDeCaja&) const = default;
};

// A block no sale took a number from for this many hours is given back.
constexpr int kHorasDeUnBloque = 12;

// The numbers left in the block `terminal` holds; nothing when it holds none
// or its block lapsed. Throws DbError.
std::optional<BloqueDeCaja> bloque_de_caja(Conn& c, std::string_view terminal);

// Sets aside `cantidad` sales-note numbers for the till `terminal` (which
// holds none), signed in as `usuario_id` and numbering on (est, pto): the
// first run of numbers past what the series has given and past every other
// till's block. No sequence moves: the window and the other tills number on
// around it, and what the till leaves unused is given back. The caller holds
// the Database lock inside a transaction. Throws DbError.
BloqueDeCaja reservar_bloque_de_caja(Conn& c, std::string_view terminal, std::string_view est, std::string_view pto,
                                     int64_t usuario_id, int64_t cantidad);

// The numbers left in the blocks held for `usuario_id` at tills other than
// `salvo_terminal`. Throws DbError.
int64_t numeros_reservados_de(Conn& c, int64_t usuario_id, std::string_view salvo_terminal);

// Gives back what the block of `terminal` left unused (its till signed out):
// the next sales notes take those numbers first. Throws DbError.
void devolver_bloque_de_caja(Conn& c, std::string_view terminal);

// The highest number already given to a document counted by the sequence
// (est, pto, tipo), read from the documents themselves; nothing when none was
// issued or the type's documents are not kept in this database. Every
// counter the system numbers from is known here (see tipos_de_secuencial):
// the sales notes ("NV-", one series for every point: the highest stored), the internal returns ("DEV-EEE-PPP-"),
// the delivery notes, drafts and quotations ("NE-", "BR-", "COT-") and the
// electronic documents ("EEE-PPP-"). Electronic
// invoices, delivery guides and credit notes are told apart by environment
// and kind through their access key; an invoice or credit note without a key
// counts for both environments, and a document whose key cannot be read by
// position (POS_SQL_CLAVE_LEGIBLE) for every kind and environment. Reads
// through indexes. Throws DbError.
std::optional<int64_t> ultimo_numero_emitido(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo);

// "<prefijo>-" and the value with leading zeros up to `digitos` digits.
std::string numero_documento(std::string_view prefijo, int64_t valor, int digitos);

// Every counter type of `secuenciales` a document takes its number from.
std::span<const std::string_view> tipos_de_secuencial();

// The number the document of the sequence (est, pto, tipo) numbered `valor`
// carries ("NV-000000200", "DEV-001-002-000000003", "001-002-000000014"...).
std::string numero_de_secuencial(std::string_view est, std::string_view pto, std::string_view tipo, int64_t valor);

// How a refusal names a document of the counter `tipo` ("una nota de venta").
std::string_view nombre_de_documento(std::string_view tipo);

// The number the next document of the sequence (est, pto, tipo) takes, as its
// numbering will give it: the stored value; for sales notes the number
// secuencial_nota_venta gives the window. Leaves nothing written (the
// caller holds the writing connection). Throws DbError.
int64_t proximo_secuencial(Conn& c, std::string_view est, std::string_view pto, std::string_view tipo);

// An establishment and emission point: the pair a document is numbered on.
struct PuntoEmision {
  std::string establecimiento;
  std::string punto_emision;
  bool operator==(const PuntoEmision&) const = default;
};

// Whether `codigo` can be an establishment or emission-point code: three digits.
bool codigo_valido(std::string_view codigo);

// The point of an electronic number "EEE-PPP-<nine or more digits>";
// nothing for any other text (a sales note's "NV-…", a return's "DEV-…").
std::optional<PuntoEmision> punto_de_numero(std::string_view numero);

// The point the caller numbers its documents on: a till of the shop's
// network its own (its settings, sent with each of its calls:
// Context::establecimiento_propio and punto_emision_propio), else this
// installation's settings terminal_establecimiento and terminal_punto_emision,
// each the business's `establecimiento` / `punto_emision` when empty, and
// "001" when that is empty too. Throws DbError.
PuntoEmision punto_del_llamante(Conn& c, const Context& ctx);
// The point of this installation's own documents (its settings, as above).
PuntoEmision punto_de_esta_instalacion(Conn& c);

}  // namespace pos::numeracion

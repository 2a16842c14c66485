#pragma once
#include <map>
#include <string_view>
// Delivery guides ("notas de entrega"): goods handed to a customer before
// they are charged. Registration, delivery or refusal, the dispatch track,
// the transport data, conversion into a sale, the lists, and the vehicles,
// drivers and plates that carry them. A guide is a `ventas` row whose
// `tipo_estado` is "GUIA_REMISION"; its goods leave stock exactly once, when
// it is delivered or when a guide still pending becomes a sale.
#include <cstdint>
#include <optional>
#include <string>

#include "app/context.hpp"
#include "db/database.hpp"
#include "app/registry.hpp"
#include "records/sri.hpp"
#include "reglas/numeracion.hpp"

namespace pos {

// Adds the delivery-guide commands to the registry.
void register_guias(CommandRegistry& reg);

namespace guias {

// Another guide (not ?2) holding the guide number ?1 in the environment ?3.
// Invoices keep their numbers in the same column; the document code of the
// key tells them apart (a guide's number is always stored with its key, so
// a number without one is an invoice's). A key that cannot be read by
// position names no kind and no environment: its number is held.
inline constexpr const char* kSqlNumeroDeOtraGuia =
    R"(SELECT 1 FROM ventas
       WHERE numero_factura = ?1 AND id <> ?2 AND clave_acceso IS NOT NULL
         AND (NOT )" POS_SQL_CLAVE_LEGIBLE("clave_acceso", "?1") R"(
              OR (substr(clave_acceso, 24, 1) = ?3 AND substr(clave_acceso, 9, 2) = '06'))
       LIMIT 1)";

// Where a guide's goods leave from: the terminal's establishment when
// multi-warehouse stock is on ("1") and that establishment exists.
std::optional<int64_t> establecimiento_de_stock(Conn& c);

// Whether a guide stored with SRI state `estado_sri` (`con_xml` when its
// signed XML is kept) and dated `fecha` ("yyyy-mm-dd ...") says for good what
// it carries: the one table refuses an edit of it (with the authority, or
// authorised), or its month is over (the month's reports gave its figures).
// Its lines then never change; what was delivered otherwise is recorded
// beside it (the stock its delivery took out, the sale made of that).
bool guia_con_lineas_fijas(std::string_view estado_sri, bool con_xml, std::string_view fecha);

// What the delivery of guide `guia_id` took out of stock, per product: the
// quantities of its GUIA_REMISION movements. Throws DbError.
std::map<int64_t, double> salido_con_la_guia(Conn& c, int64_t guia_id);

// Takes `cantidad` of the product out of stock for guide `guia_id`, with a
// "GUIA_REMISION" movement, unless the product is a service or keeps no
// stock. A product that cannot be read counts as one that keeps stock at 0.
// Throws DbError when the product's stock cannot be lowered. Caller holds
// the lock inside its transaction.
void sacar_stock(Conn& c, int64_t producto_id, double cantidad, int64_t guia_id, const std::string& usuario,
                 std::optional<int64_t> establecimiento_id);

// Counts one more use of the plate and driver pair (plate trimmed and upper-
// cased, driver trimmed; nothing when either is then empty), and keeps the
// carrier's identification and name when given and not empty. Never fails
// the caller: an expected failure is ignored.
void aprender_placa(Conn& c, const std::string& placa, const std::string& chofer,
                    const std::optional<std::string>& ruc, const std::optional<std::string>& nombre);

// Emits the guide `guia_id` as an electronic delivery guide and records the
// outcome on it. An outcome of the authority (authorised, pending, rejected)
// is a result; an error text means the emission stopped before or during the
// exchange and the guide is as it was, apart from a number it took, which it
// keeps for its next try. Emissions of one guide run one after another;
// emissions of different guides never take the same number. Takes the
// Database lock itself, per step, never while signing or waiting on the
// authority; holds no worker while it waits.
Tarea<Result<ResultadoEmisionSri>> emitir_guia_remision_sri(Context& ctx, int64_t guia_id);

// The command groups, each in its own file.
void agregar_conversion(CommandRegistry& reg);
void agregar_datos(CommandRegistry& reg);
void agregar_emision(CommandRegistry& reg);
void agregar_impresion(CommandRegistry& reg);

}  // namespace guias
}  // namespace pos

#pragma once
// What the business's own accounting documents share: debit notes charged to
// customers and purchase settlements issued to suppliers without invoices.
// Both are created as local records (state NO_APLICA), emitted to the tax
// authority through the same numbering, signing and sending as invoices,
// printed as their RIDE once authorised and e-mailed from a retry queue.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/context.hpp"
#include "app/registry.hpp"
#include "records/record.hpp"
#include "records/sri.hpp"
#include "reglas/ciclo_documento.hpp"
#include "reglas/numeracion.hpp"

namespace pos::contabilidad {

// Who may create, void and emit these documents: the permission of the
// accounting screen (administrators hold every key).
inline constexpr std::string_view kPermisoDocumentos = "gestionar_compras";
inline constexpr std::string_view kSinPermisoDocumentos =
    "No tiene permiso para documentos contables. Pida a un administrador el permiso de compras.";
// Debit notes charge a customer on an invoice of a sale: the permission of
// the customers' fiscal documents (as credit notes), not the purchases'.
inline constexpr std::string_view kPermisoNotasDebito = "crear_nota_credito";
inline constexpr std::string_view kSinPermisoNotasDebito =
    "No tiene permiso para notas de débito. Pida a un administrador el permiso de notas de crédito.";
inline constexpr std::string_view kSinSesionDocumentos = "Debe iniciar sesión para trabajar con documentos contables";

// A debit note or purchase settlement other than ?2 holding the electronic
// number ?1 in the environment ?3 (read from its access key; a key that
// cannot be read holds it in every environment). Through the index on the number.
#define POS_SQL_NUMERO_DE_OTRO_CONTABLE(tabla)                                                          \
  "SELECT 1 FROM " tabla " WHERE id <> ?2 AND numero_factura = ?1 AND (clave_acceso IS NULL OR NOT " \
  POS_SQL_CLAVE_LEGIBLE("clave_acceso", "?1") " OR substr(clave_acceso, 24, 1) = ?3) LIMIT 1"
inline constexpr const char* kSqlNumeroDeOtraNotaDebito = POS_SQL_NUMERO_DE_OTRO_CONTABLE("notas_debito");
inline constexpr const char* kSqlNumeroDeOtraLiquidacion = POS_SQL_NUMERO_DE_OTRO_CONTABLE("liquidaciones_compra");

// The emission's outcome as this area answers it.
ResultadoEmisionDocumento resultado_documento(const ResultadoEmisionSri& r);

// The authority's identification code of a counterpart: "07" for the final
// consumer (no identification, or 9999999999999); otherwise
// codigo_identificacion_sujeto's, and a type that is none of the three is
// refused with a text that says where to correct it (`quien`: "del
// cliente", "del proveedor").
Result<std::string> codigo_identificacion(const std::optional<std::string>& tipo,
                                          const std::optional<std::string>& identificacion, std::string_view quien);

// The signed-in user's name (the registry admits only signed-in callers).
std::string usuario_de_sesion(const Context& ctx);

// The stored emission date (year-month-day and time) as day/month/year, or
// the stored text unchanged when it is not a year-month-day date.
std::string fecha_para_imprimir(std::string_view fecha);

// A stored date or date-time ("yyyy-mm-dd", then a blank or "T" and the
// time, as the database or the authority writes it) as the RIDE prints it:
// "dd/mm/yyyy", with "hh:mm:ss" after it when `con_hora` and present; any
// other text as it is.
std::string fecha_ride(const std::string& texto, bool con_hora = false);

// What an issued debit note's, purchase settlement's or withholding voucher's
// state lets a person do with it: send it (again) to the authority, void it,
// or print and e-mail its RIDE, as the one table of a document's life
// (reglas/ciclo_documento) has it. The emission, void, RIDE and e-mail
// commands refuse what this refuses, and the lists offer only what it grants.
struct AccionesDocumentoContable {
  bool emitir_sri = false;
  bool anular = false;
  bool ride = false;
  POS_RECORD(AccionesDocumentoContable, POS_ALL, POS_REQ(emitir_sri), POS_REQ(anular), POS_REQ(ride))
};

// The columns of such a document that decide what it allows.
struct EstadoDocumentoContable {
  reglas::TipoDocumento tipo;
  bool anulada = false;
  std::string_view estado_sri = "NO_APLICA";
  bool con_xml = false;  // its signed XML is kept: a pending one is with the authority
  reglas::EstadoCiclo ciclo() const { return reglas::estado_ciclo(estado_sri, con_xml); }
};

AccionesDocumentoContable acciones_documento_contable(const EstadoDocumentoContable& d);

// The refusal of voiding the document, or nothing when it may be voided.
std::optional<std::string> negativa_anular_documento(const EstadoDocumentoContable& d);

// Why the document has no electronic RIDE nor e-mail, or nothing when it
// has: a paper titled as an electronic document stands only for one the
// authority authorised.
std::optional<std::string> negativa_documento_electronico(const EstadoDocumentoContable& d);

// Voids the debit note or purchase settlement `id` of `tabla` (a constant of
// the caller: "notas_debito", "liquidaciones_compra") of kind `tipo`, unless
// its state refuses it (one with the authority: conflict). Takes the lock.
Result<std::nullptr_t> anular_documento_contable(Context& ctx, reglas::TipoDocumento tipo, std::string_view tabla,
                                                 std::string_view no_encontrado, int64_t id);

// The RIDE of a debit note ("NOTA_DEBITO") or a purchase settlement
// ("LIQUIDACION"), refused for a voided or not authorised one. Takes the
// database lock itself; caller must not hold it.
Result<std::vector<uint8_t>> ride_documento(Context& ctx, std::string_view tipo, int64_t id);

void register_notas_debito(CommandRegistry& reg);
void register_liquidaciones_compra(CommandRegistry& reg);
void register_emision_documentos(CommandRegistry& reg);
void register_ride_documentos(CommandRegistry& reg);
void register_correo_documentos(CommandRegistry& reg);

}  // namespace pos::contabilidad

namespace pos {

// Every command of the business's own accounting documents.
void register_documentos_contables(CommandRegistry& reg);

}  // namespace pos

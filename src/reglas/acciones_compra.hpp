#pragma once
// What a purchase's state lets a person do with it, and what a serial's state
// lets a person do with it. The return, void and serial-return commands refuse
// what this refuses, and the purchase and serial lists offer only what it
// grants, so a button never leads to a refusal the state already decided.
#include <optional>
#include <string>
#include <string_view>

#include "records/catalogo.hpp"
#include "records/compras.hpp"

namespace pos::reglas {

// The columns of a purchase that decide what it allows.
struct EstadoCompra {
  std::string_view estado = "REGISTRADA";  // "ANULADA", "DEVUELTA" or any other
  double total_devuelto = 0;               // what its returns to the supplier took back
  // Its withholding vouchers not voided, as POS_SQL_RETENCIONES_VIVAS gives
  // them: a purchase is voided only once none of them is with the SRI or
  // authorised, returned only once none is with the SRI, corrected only once
  // none is with the SRI or authorised (reglas/ciclo_documento).
  std::string_view retenciones_vivas;
  // "FACTURA", "NOTA_VENTA", or "INFORMAL" (also when empty): an informal
  // purchase has no supplier's document to correct.
  std::string_view tipo_documento;
};

AccionesCompra acciones_compra(const EstadoCompra& c);

// The refusal of returning goods of the purchase, or nothing when its state
// allows a return: not voided nor wholly returned, and no voucher of it with
// the authority.
std::optional<std::string> negativa_devolver_compra(const EstadoCompra& c);

// The refusal of voiding the purchase, or nothing when its state allows it.
std::optional<std::string> negativa_anular_compra(const EstadoCompra& c);

// The refusal of correcting the purchase's document data (supplier's number,
// emission date, authorisation), or nothing: not voided, and no voucher of it
// with the authority or authorised (the voucher names that document).
std::optional<std::string> negativa_corregir_compra(const EstadoCompra& c);

// A serial in state `estado` ("DISPONIBLE", "VENDIDO", "DEVUELTO") of a
// product told by serial (`requiere_serie`) or not: only a sold one comes
// back by hand, and only when its product is not told by serial; the unit of
// one that is comes back with the return or the void of its sale, which puts
// it back in stock too.
AccionesSerie acciones_serie(std::string_view estado, bool requiere_serie);

std::optional<std::string> negativa_devolver_serie(std::string_view estado, bool requiere_serie);

}  // namespace pos::reglas

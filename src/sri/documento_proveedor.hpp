#pragma once
// What the authority's monthly report (the ATS) accepts of a supplier's
// document: its dates against the day it was registered, its authorisation
// and its supplier's identification. The ATS checks every purchase row with
// these, and a purchase typed or corrected is refused with the same text, so
// nothing is accepted at the counter that the month's report would refuse.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace pos::sri {

// A day of the calendar.
struct DiaCivil {
  int anio = 0, mes = 0, dia = 0;
  auto operator<=>(const DiaCivil&) const = default;
};

// Why a document emitted on `emision` cannot be declared in the month it was
// registered, `registro`, or nothing: it is never emitted after the day it is
// registered, nor more than one calendar year before it (29/02 goes back to
// 28/02). The texts name the dates as given (`emision_texto`,
// `registro_texto`).
std::optional<std::string> emision_de_proveedor_invalida(DiaCivil emision, DiaCivil registro,
                                                         std::string_view emision_texto,
                                                         std::string_view registro_texto);

// The supplier identification type the ATS writes (RUC 01, cédula 02,
// passport 03) for a supplier stored with `tipo` ("RUC", "CEDULA",
// "PASAPORTE"); an unknown kind by the length of the number (13 a RUC, 10 a
// cédula, else a passport).
std::string tipo_id_proveedor_ats(const std::optional<std::string>& tipo, std::string_view id);

// Why a purchase document cannot be declared for a supplier identified by
// `id` (trimmed) of ATS type `tp_id`, or nothing: none, the final consumer
// or a row of zeros is no supplier; a RUC or a cédula carries its check
// digit; the type is one of 01, 02, 03.
std::optional<std::string> identificacion_de_proveedor_invalida(std::string_view tp_id, std::string_view id);

// Why `numero` is not the authority's authorisation of a supplier's
// document, or nothing: digits only, ten (a printed document's), 37 (an
// electronic one of the earlier scheme) or 49 (an access key), and never a
// row of nines, the filler of a number nobody typed.
std::optional<std::string> autorizacion_de_proveedor_invalida(std::string_view numero);

}  // namespace pos::sri

#pragma once
// Ecuadorian identity numbers: the cédula of a person (10 digits) and the RUC
// of a taxpayer (13 digits), each with its province, kind and check digit.
// Every command that saves a customer or a supplier, and the identity
// look-up, refuse a number through this one rule.
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// The RUC that stands for "final consumer" on documents; it has no check digit.
inline constexpr std::string_view kRucConsumidorFinal = "9999999999999";

// Why `numero` is not a valid cédula, or nothing when it is.
std::optional<std::string> cedula_invalida(std::string_view numero);

// Why `numero` is not a valid RUC (of a person, a public body or a company),
// or nothing when it is. The final consumer's RUC is valid.
std::optional<std::string> ruc_invalido(std::string_view numero);

// Why `numero` cannot be the RUC of the business that files its monthly
// report (the ATS) and is named on its documents, or nothing. On top of
// ruc_invalido: never the final consumer, it ends in 001, and a company's
// (third digit 9) or a public body's (6) carries its modulo-11 check digit;
// a person's RUC is its cédula's, already checked.
std::optional<std::string> ruc_del_negocio_invalido(std::string_view numero);

// Why the identification `numero` of kind `tipo` ("CEDULA", "RUC", any other
// kind such as "PASAPORTE") cannot be saved, or nothing. A cédula or RUC is
// checked as above; without a kind, a number of 10 or 13 digits is checked as
// the cédula or RUC it looks like; a passport, a foreign number or an empty
// one is not checked (a customer known by name only). Blanks around the
// number are ignored.
std::optional<std::string> identificacion_invalida(std::string_view tipo, std::string_view numero);

}  // namespace pos

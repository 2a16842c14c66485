#pragma once
// The header every electronic document of the business opens with: who
// issues it (from the settings) and the values its emission fixed (the
// environment, the access key and the number's three parts). One filler for
// every document, so an invoice, a credit note and a delivery guide always
// name the business the same way.
#include <optional>
#include <string>

#include "sri/xml_sri.hpp"

namespace pos {

// The issuing business as the settings name it.
struct EmisorSri {
  std::string nombre_negocio;  // razonSocial and nombreComercial
  std::string ruc;
  std::string direccion;  // dirMatriz
  std::string regimen;    // the RIMPE legend, when it is one of the two regimes
};

// The values an emission fixes before the document is written: the
// environment digit ("1" tests, "2" production), the access key and the
// number's three parts.
struct ValoresEmisionSri {
  std::string ambiente;
  std::string clave_acceso;
  std::string estab;
  std::string pto_emi;
  std::string secuencial;  // nine digits (or all of a longer number)
};

// The infoTributaria of a document: emission type "1" (normal), the business
// and the emission's values. Never fails.
InfoTributariaSri info_tributaria_sri(const EmisorSri& emisor, const ValoresEmisionSri& emision);

}  // namespace pos

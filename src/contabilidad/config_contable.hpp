#pragma once
// The accounting settings: one record per installation that describes the
// business as a taxpayer for the accounting documents (withholding agent and
// its resolution, obligation to keep accounts, default withholding codes,
// the accountant). The screen reads and saves it whole; the emitters and
// RIDEs read what they need through leer_config_agente_retencion.
#include <optional>
#include <string>

#include "app/registry.hpp"
#include "db/database.hpp"
#include "records/record.hpp"

namespace pos {

// The settings row as the screen sees it. Texts are stored as typed: no
// trimming, an empty text stays empty; a missing text key saves NULL.
struct ContabilidadConfig {
  bool es_agente_retencion = false;
  std::optional<std::string> resolucion_designacion;
  std::optional<std::string> fecha_designacion;
  std::optional<std::string> tipo_contribuyente;
  bool obligado_contabilidad = false;
  std::optional<std::string> codigo_retencion_renta_default;
  std::optional<std::string> codigo_retencion_iva_default;
  std::optional<std::string> contador_ruc;
  std::optional<std::string> contador_nombre;
  std::optional<std::string> observacion;
  POS_RECORD(ContabilidadConfig, POS_ALL, POS_REQ(es_agente_retencion), POS_OPT(resolucion_designacion),
             POS_OPT(fecha_designacion), POS_OPT(tipo_contribuyente), POS_REQ(obligado_contabilidad),
             POS_OPT(codigo_retencion_renta_default), POS_OPT(codigo_retencion_iva_default), POS_OPT(contador_ruc),
             POS_OPT(contador_nombre), POS_OPT(observacion))
};

// What the withholding documents take from the settings.
struct ConfigAgenteRetencion {
  bool es_agente_retencion = false;
  bool obligado_contabilidad = false;
  std::optional<std::string> resolucion_designacion;  // trimmed; blank or NULL: absent
};

// The withholding-agent settings of row 1; the default (not an agent, not
// obliged, no resolution) when the row is missing or unreadable. Never
// fails. Caller holds the Database lock.
ConfigAgenteRetencion leer_config_agente_retencion(Conn& c);

// contabilidad_obtener_config and contabilidad_guardar_config.
void register_config_contable(CommandRegistry& reg);

}  // namespace pos

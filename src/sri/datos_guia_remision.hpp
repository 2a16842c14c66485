#pragma once
// The data of a delivery guide's electronic document: the guide with its
// transport data, its lines and its addressee as stored, and the document
// record the guiaRemision writer (sri/comprobantes.hpp) takes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "sri/comprobantes.hpp"
#include "sri/datos_comprobante.hpp"

namespace pos {

// The guide as its emission reads it.
struct GuiaPorEmitir {
  int64_t cliente_id = 1;  // the final consumer when the guide has none
  std::string fecha;
  std::string estado_sri = "NO_APLICA";
  std::optional<std::string> clave_acceso;
  std::optional<std::string> xml_firmado;
  std::optional<std::string> numero_factura;  // the electronic number, once numbered
  std::string placa, transportista, ruc_transportista, tipo_id_transportista, dir_partida;
  std::string fecha_inicio_transporte, fecha_fin_transporte, motivo_traslado, ruta;
  std::string cod_doc_sustento, num_doc_sustento, num_aut_sustento, fecha_emision_sustento;
  std::string direccion_destino, tipo_estado;
  bool anulada = false;  // by either void mark
};

// One line of the guide: the product's code ("SIN-COD" without one), name and quantity.
struct LineaGuiaSri {
  std::string codigo;
  std::string nombre;
  double cantidad = 0;
};

// The customer the goods go to.
struct DestinatarioGuia {
  std::string identificacion;
  std::string nombre;
  std::string direccion;
};

// Readers; the caller holds the Database lock. Each throws DbError ("Query
// returned no rows" for a missing row, the column's error for a NULL where a
// value is required).
GuiaPorEmitir leer_guia_por_emitir(Conn& c, int64_t guia_id);
// Lines whose product still exists, in the order the database gives them.
std::vector<LineaGuiaSri> leer_lineas_guia(Conn& c, int64_t guia_id);
DestinatarioGuia leer_destinatario_guia(Conn& c, int64_t cliente_id);

// The transport start and end dates, day/month/year: a blank start is the
// emission date, a blank end the start; a date that does not convert falls
// back the same way.
struct FechasTransporte {
  std::string inicio;
  std::string fin;
};
FechasTransporte fechas_transporte(const GuiaPorEmitir& g, const std::string& fecha_emision);

// The document record of the guide. `obligado` is obligado_contabilidad()'s
// "SI" or "NO". Never fails.
GuiaRemisionSri construir_guia_remision_sri(const GuiaPorEmitir& g, const std::vector<LineaGuiaSri>& lineas,
                                             const DestinatarioGuia& destinatario, const ConfiguracionSri& cfg,
                                             const ValoresEmisionSri& emision, const FechasTransporte& fechas,
                                             const std::string& obligado);

}  // namespace pos

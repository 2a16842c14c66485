#pragma once
// The transport rows of the delivery guides: a guide's stored transport data,
// the known vehicles and the plate-and-driver pairs, with their readers.
#include "db/database.hpp"
#include "db/filas.hpp"
#include "records/guias.hpp"

namespace pos::filas {

// The transport data of a guide, `ventas` without prefix; unset columns read "".
inline constexpr const char* kColumnasGuiaDatosSri = R"(COALESCE(guia_transportista,'') AS transportista,
    COALESCE(guia_ruc_transportista,'') AS ruc_transportista,
    COALESCE(guia_tipo_id_transportista,'') AS tipo_id_transportista, COALESCE(guia_dir_partida,'') AS dir_partida,
    COALESCE(guia_fecha_inicio_transporte,'') AS fecha_inicio_transporte,
    COALESCE(guia_fecha_fin_transporte,'') AS fecha_fin_transporte,
    COALESCE(guia_motivo_traslado,'') AS motivo_traslado, COALESCE(guia_ruta,'') AS ruta,
    COALESCE(guia_cod_doc_sustento,'') AS cod_doc_sustento, COALESCE(guia_num_doc_sustento,'') AS num_doc_sustento,
    COALESCE(guia_num_aut_sustento,'') AS num_aut_sustento,
    COALESCE(guia_fecha_emision_sustento,'') AS fecha_emision_sustento, COALESCE(guia_placa,'') AS placa,
    COALESCE(guia_chofer,'') AS chofer, COALESCE(guia_direccion_destino,'') AS direccion_destino,
    COALESCE(estado_sri,'') AS estado_sri, COALESCE(numero_factura,'') AS numero_sri)";

inline GuiaDatosSriGuardados leer_guia_datos_sri(const Stmt& st, Rigor rigor) {
  return leer<GuiaDatosSriGuardados>(st, rigor);
}

// A row of `vehiculos_transporte`.
inline constexpr const char* kColumnasVehiculo = "id, placa, descripcion";

inline VehiculoTransporte leer_vehiculo(const Stmt& st, Rigor rigor) { return leer<VehiculoTransporte>(st, rigor); }

// A row of `placa_chofer_asoc` as a suggestion.
inline constexpr const char* kColumnasSugerenciaTransporte =
    "placa, chofer, transportista_ruc, transportista_nombre, veces";

inline SugerenciaTransporte leer_sugerencia_transporte(const Stmt& st, Rigor rigor) {
  return leer<SugerenciaTransporte>(st, rigor);
}

}  // namespace pos::filas

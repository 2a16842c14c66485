/*
 * Writes emission results as JSON text and builds up a batch result one sale at a time, each call
 * adding one detail and raising one counter.
 */
#include "records/sri.hpp"

#include "util/texto.hpp"

namespace pos {

std::string serializar_resultado_emision_sri(const ResultadoEmisionSri& r) { return rec::write(r).dump(-1, ' ', false, json::error_handler_t::replace); }

std::string serializar_resultado_lote(const ResultadoLoteSri& r) { return rec::write(r).dump(-1, ' ', false, json::error_handler_t::replace); }

void anotar_en_lote(ResultadoLoteSri& lote, int64_t venta_id, std::string numero,
                    const Result<ResultadoEmisionSri>& resultado) {
  DetalleLoteSri d;
  d.venta_id = venta_id;
  d.numero = std::move(numero);
  // Without a result, `exito` and `clave_acceso` keep their defaults, false and empty.
  if (!resultado) {
    d.mensaje = resultado.error().texto();
    ++lote.fallidas;
  } else {
    d.exito = resultado->exito;
    d.mensaje = resultado->mensaje;
    d.clave_acceso = resultado->clave_acceso;
    if (d.exito) {
      ++lote.exitosas;
    } else {
      std::string m = a_minusculas(d.mensaje);
      // "procesamiento" does not contain "proceso", so both are searched; "Pendiente de envío"
      // raises `pendientes`, yet its detail keeps `exito` false.
      bool pendiente = m.find("pendiente") != std::string::npos || m.find("proceso") != std::string::npos ||
                       m.find("procesamiento") != std::string::npos;
      ++(pendiente ? lote.pendientes : lote.fallidas);
    }
  }
  lote.detalles.push_back(std::move(d));
}

}  // namespace pos

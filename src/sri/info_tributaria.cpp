/*
 * Copies business settings and emission values unchanged and unchecked into the document header;
 * only the emission type and RIMPE legend are set here.
 */
#include "sri/info_tributaria.hpp"

#include "sri/factura_venta.hpp"

namespace pos {

InfoTributariaSri info_tributaria_sri(const EmisorSri& emisor, const ValoresEmisionSri& emision) {
  InfoTributariaSri it;
  it.ambiente = emision.ambiente;
  it.tipoEmision = "1";
  it.razonSocial = emisor.nombre_negocio;
  it.nombreComercial = emisor.nombre_negocio;
  it.ruc = emisor.ruc;
  it.claveAcceso = emision.clave_acceso;
  it.estab = emision.estab;
  it.ptoEmi = emision.pto_emi;
  it.secuencial = emision.secuencial;
  it.dirMatriz = emisor.direccion;
  // The setting holds a regime, so its printed legend is derived here.
  it.contribuyenteRimpe = leyenda_rimpe(emisor.regimen);
  return it;
}

}  // namespace pos

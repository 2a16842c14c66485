#pragma once
// Transfer records of the later steps of a delivery guide: its transport
// data, the quantities received at delivery and the values of the sale a
// guide becomes.
#include <cstdint>
#include <optional>
#include <string>

#include "records/record.hpp"

namespace pos {

// The transport data of a guide; a field without value leaves its column alone.
struct GuiaDatosSri {
  std::optional<std::string> transportista;
  std::optional<std::string> ruc_transportista;
  std::optional<std::string> tipo_id_transportista;
  std::optional<std::string> dir_partida;
  std::optional<std::string> fecha_inicio_transporte;
  std::optional<std::string> fecha_fin_transporte;
  std::optional<std::string> motivo_traslado;
  std::optional<std::string> ruta;
  std::optional<std::string> cod_doc_sustento;
  std::optional<std::string> num_doc_sustento;
  std::optional<std::string> num_aut_sustento;
  std::optional<std::string> fecha_emision_sustento;
  std::optional<std::string> placa;
  std::optional<std::string> direccion_destino;
  POS_RECORD(GuiaDatosSri, POS_ALL, POS_OPT(transportista), POS_OPT(ruc_transportista), POS_OPT(tipo_id_transportista),
             POS_OPT(dir_partida), POS_OPT(fecha_inicio_transporte), POS_OPT(fecha_fin_transporte),
             POS_OPT(motivo_traslado), POS_OPT(ruta), POS_OPT(cod_doc_sustento), POS_OPT(num_doc_sustento),
             POS_OPT(num_aut_sustento), POS_OPT(fecha_emision_sustento), POS_OPT(placa), POS_OPT(direccion_destino))
};

// The transport data stored on a guide, every field as text ("" when unset),
// with its SRI state and number.
struct GuiaDatosSriGuardados {
  std::string transportista;
  std::string ruc_transportista;
  std::string tipo_id_transportista;
  std::string dir_partida;
  std::string fecha_inicio_transporte;
  std::string fecha_fin_transporte;
  std::string motivo_traslado;
  std::string ruta;
  std::string cod_doc_sustento;
  std::string num_doc_sustento;
  std::string num_aut_sustento;
  std::string fecha_emision_sustento;
  std::string placa;
  std::string chofer;
  std::string direccion_destino;
  std::string estado_sri;
  std::string numero_sri;
  // Whether these data may still change: not once the guide went to the SRI.
  bool editar = true;
  POS_RECORD(GuiaDatosSriGuardados, POS_ALL, POS_REQ(transportista), POS_REQ(ruc_transportista),
             POS_REQ(tipo_id_transportista), POS_REQ(dir_partida), POS_REQ(fecha_inicio_transporte),
             POS_REQ(fecha_fin_transporte), POS_REQ(motivo_traslado), POS_REQ(ruta), POS_REQ(cod_doc_sustento),
             POS_REQ(num_doc_sustento), POS_REQ(num_aut_sustento), POS_REQ(fecha_emision_sustento), POS_REQ(placa),
             POS_REQ(chofer), POS_REQ(direccion_destino), POS_REQ(estado_sri), POS_REQ(numero_sri), POS_DEF(editar))
};

// A known vehicle.
struct VehiculoTransporte {
  int64_t id = 0;
  std::string placa;
  std::optional<std::string> descripcion;
  POS_RECORD(VehiculoTransporte, POS_ALL, POS_REQ(id), POS_REQ(placa), POS_OPT(descripcion))
};

// A plate and driver seen together on earlier guides, and how often.
struct SugerenciaTransporte {
  std::string placa;
  std::string chofer;
  std::optional<std::string> transportista_ruc;
  std::optional<std::string> transportista_nombre;
  int64_t veces = 0;
  POS_RECORD(SugerenciaTransporte, POS_ALL, POS_REQ(placa), POS_REQ(chofer), POS_OPT(transportista_ruc),
             POS_OPT(transportista_nombre), POS_REQ(veces))
};

// The quantity of a product the customer received when the guide was delivered.
struct ItemRecibido {
  int64_t producto_id = 0;
  double cantidad = 0;
  POS_RECORD(ItemRecibido, POS_ALL, POS_REQ(producto_id), POS_REQ(cantidad))
};

// The price, discount and (for a guide not yet delivered) quantity of one
// product of a guide in the sale it becomes.
struct ItemOverride {
  int64_t producto_id = 0;
  double precio_unitario = 0;
  double descuento = 0;
  std::optional<double> cantidad;
  POS_RECORD(ItemOverride, 3, POS_REQ(producto_id), POS_REQ(precio_unitario), POS_REQ(descuento), POS_OPT(cantidad))
};

}  // namespace pos

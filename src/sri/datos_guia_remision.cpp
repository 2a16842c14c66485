/*
 * Turns a guide, stored as a row of `ventas`, into its electronic document in two stages. The
 * readers fetch the guide, its lines and its addressee, and throw when a required row or value is
 * absent. The builder then works on those values alone, without touching the database. The guide
 * comes first, since it gives the customer id for the addressee and the raw dates that
 * `fechas_transporte` settles before the record is built.
 */
#include "sri/datos_guia_remision.hpp"

#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"

namespace pos {

namespace {

using filas::Rigor;

std::string texto_de_guia(const Stmt& st, int col) { return filas::requerida<std::string>(st, col, Rigor::TipadaEstricta); }

// Blank text becomes no value, so an optional field of the record is left unset instead of holding
// an empty or all-space text. Text that is not blank passes untrimmed.
std::optional<std::string> presente(const std::string& s) {
  if (en_blanco(s)) return std::nullopt;
  return s;
}

}  // namespace

GuiaPorEmitir leer_guia_por_emitir(Conn& c, int64_t guia_id) {
  // Columns are read by position below, so the order of this list is part of the code. The
  // transport columns are coalesced to '' because they are read as required text, which would
  // throw on NULL.
  auto st = c.prepare(R"(SELECT cliente_id, fecha, estado_sri, clave_acceso, xml_firmado, COALESCE(guia_placa,''),
      COALESCE(guia_transportista,''), COALESCE(guia_ruc_transportista,''), COALESCE(guia_tipo_id_transportista,''),
      COALESCE(guia_dir_partida,''), COALESCE(guia_fecha_inicio_transporte,''), COALESCE(guia_fecha_fin_transporte,''),
      COALESCE(guia_motivo_traslado,''), COALESCE(guia_ruta,''), COALESCE(guia_cod_doc_sustento,''),
      COALESCE(guia_num_doc_sustento,''), COALESCE(guia_num_aut_sustento,''), COALESCE(guia_fecha_emision_sustento,''),
      COALESCE(guia_direccion_destino,''), COALESCE(tipo_estado,''), numero_factura,
      COALESCE(anulada, 0) <> 0 OR COALESCE(estado, '') = 'ANULADA' FROM ventas WHERE id = ?1)");
  st.bind_all(guia_id);
  if (!st.step()) throw FilaNoEncontrada("Guía no encontrada");
  GuiaPorEmitir g;
  g.cliente_id = filas::opcional<int64_t>(st, 0, Rigor::TipadaEstricta).value_or(1);
  g.fecha = texto_de_guia(st, 1);
  g.estado_sri = filas::opcional<std::string>(st, 2, Rigor::Tipada).value_or("NO_APLICA");
  g.clave_acceso = filas::opcional<std::string>(st, 3, Rigor::TipadaEstricta);
  g.xml_firmado = filas::opcional<std::string>(st, 4, Rigor::TipadaEstricta);
  // These pointers follow the order of columns 5 to 19 of the query: `placa` is column 5 and
  // `tipo_estado` column 19. A column added or moved in one list must change in the other,
  // together with the count of 15 and the indexes 20 and 21 below, or values land silently in the
  // wrong field.
  std::string* campos[] = {&g.placa, &g.transportista, &g.ruc_transportista, &g.tipo_id_transportista,
                           &g.dir_partida, &g.fecha_inicio_transporte, &g.fecha_fin_transporte, &g.motivo_traslado,
                           &g.ruta, &g.cod_doc_sustento, &g.num_doc_sustento, &g.num_aut_sustento,
                           &g.fecha_emision_sustento, &g.direccion_destino, &g.tipo_estado};
  for (int i = 0; i < 15; ++i) *campos[i] = texto_de_guia(st, 5 + i);
  g.numero_factura = filas::opcional<std::string>(st, 20, Rigor::Tipada);
  // The SQL expression coalesces both marks, so it yields 0 or 1 and never NULL: either a nonzero
  // `anulada` or the state 'ANULADA' is enough.
  g.anulada = st.i64(21) != 0;
  return g;
}

std::vector<LineaGuiaSri> leer_lineas_guia(Conn& c, int64_t guia_id) {
  auto st = c.prepare(R"(SELECT p.codigo, p.nombre, d.cantidad
      FROM venta_detalles d JOIN productos p ON d.producto_id = p.id WHERE d.venta_id = ?1 ORDER BY d.id)");
  st.bind_all(guia_id);
  std::vector<LineaGuiaSri> out;
  // A guide without lines gives an empty vector, not an error. A product without a code gets a
  // filler, but one without a name throws.
  while (st.step())
    out.push_back({filas::opcional<std::string>(st, 0, Rigor::TipadaEstricta).value_or("SIN-COD"), texto_de_guia(st, 1),
                   filas::requerida<double>(st, 2, Rigor::TipadaEstricta)});
  return out;
}

DestinatarioGuia leer_destinatario_guia(Conn& c, int64_t cliente_id) {
  auto st = c.prepare("SELECT identificacion, nombre, direccion FROM clientes WHERE id = ?1");
  st.bind_all(cliente_id);
  if (!st.step()) throw FilaNoEncontrada("Cliente no encontrado");
  return {filas::opcional<std::string>(st, 0, Rigor::TipadaEstricta).value_or(""), texto_de_guia(st, 1),
          filas::opcional<std::string>(st, 2, Rigor::TipadaEstricta).value_or("")};
}

// `fecha_emision` is copied as it stands, so it must already be in the document's format. With an
// emission date of 05/03/2024 and both stored dates blank, start and end are both 05/03/2024.
FechasTransporte fechas_transporte(const GuiaPorEmitir& g, const std::string& fecha_emision) {
  FechasTransporte f;
  f.inicio = en_blanco(g.fecha_inicio_transporte)
                 ? fecha_emision
                 : fecha_iso_a_sri(g.fecha_inicio_transporte).value_or(fecha_emision);
  // Settled after the start, because it falls back to the start already resolved and not to the
  // emission date.
  f.fin = en_blanco(g.fecha_fin_transporte) ? f.inicio : fecha_iso_a_sri(g.fecha_fin_transporte).value_or(f.inicio);
  return f;
}

GuiaRemisionSri construir_guia_remision_sri(const GuiaPorEmitir& g, const std::vector<LineaGuiaSri>& lineas,
                                             const DestinatarioGuia& destinatario, const ConfiguracionSri& cfg,
                                             const ValoresEmisionSri& emision, const FechasTransporte& fechas,
                                             const std::string& obligado) {
  GuiaRemisionSri r;
  r.infoTributaria = info_tributaria_sri(emisor_de_config(cfg), emision);

  // The establishment's address is the head office address that `info_tributaria_sri` has just
  // filled in, so this must follow that call.
  r.dirEstablecimiento = r.infoTributaria.dirMatriz;
  r.dirPartida = g.dir_partida;
  r.razonSocialTransportista = g.transportista;
  // A stored type wins. Without one the length of the number decides: 10 characters give "05", 13
  // give "04", and any other length, an empty number included, gives "06". The length is taken
  // untrimmed, so a stray space changes the result.
  if (!en_blanco(g.tipo_id_transportista))
    r.tipoIdentificacionTransportista = g.tipo_id_transportista;
  else
    r.tipoIdentificacionTransportista = g.ruc_transportista.size() == 10   ? "05"
                                        : g.ruc_transportista.size() == 13 ? "04"
                                                                           : "06";
  r.rucTransportista = g.ruc_transportista;
  r.obligadoContabilidad = obligado;
  r.fechaIniTransporte = fechas.inicio;
  r.fechaFinTransporte = fechas.fin;
  r.placa = g.placa;

  DestinatarioSri d;
  // A blank identification is declared as the final consumer's thirteen nines; the name is still
  // the customer's own.
  d.identificacionDestinatario = en_blanco(destinatario.identificacion) ? "9999999999999" : destinatario.identificacion;
  d.razonSocialDestinatario = destinatario.nombre;
  // The destination written on the guide takes precedence over the customer's address.
  d.dirDestinatario = en_blanco(g.direccion_destino) ? destinatario.direccion : g.direccion_destino;
  d.motivoTraslado = g.motivo_traslado;
  d.ruta = presente(g.ruta);
  d.codDocSustento = presente(g.cod_doc_sustento);
  d.numDocSustento = presente(g.num_doc_sustento);
  d.numAutDocSustento = presente(g.num_aut_sustento);
  // A blank date leaves the field unset. One that does not convert is passed on as stored, unlike
  // the transport dates, which fall back to another date.
  if (!en_blanco(g.fecha_emision_sustento))
    d.fechaEmisionDocSustento = fecha_iso_a_sri(g.fecha_emision_sustento).value_or(g.fecha_emision_sustento);
  for (const auto& l : lineas) {
    DetalleGuiaSri det;
    det.codigoInterno = l.codigo;
    det.descripcion = l.nombre;
    det.cantidad = l.cantidad;
    d.detalles.push_back(std::move(det));
  }
  // The record holds a list of addressees, but a guide here has exactly one, carrying all the
  // lines.
  r.destinatarios.push_back(std::move(d));
  return r;
}

}  // namespace pos

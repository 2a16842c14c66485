/*
 * Reads a stored credit note with its invoice, buyer and lines, and composes the electronic
 * document from them. The note is read first, as it gives the sale id and the customer id that two
 * of the other readers need. The readers throw on an absent row or required value, while the
 * builder reports failure through its Result. Amounts are not worked out here: the lines carry the
 * stored figures into `calcular_importes_sri`, and its totals are copied to the record.
 */
#include "sri/datos_nota_credito.hpp"

#include "db/fallos_de_registro.hpp"
#include "db/filas.hpp"

namespace pos {

namespace {

using filas::Rigor;

std::string texto_de_nota(const Stmt& st, int col) { return filas::requerida<std::string>(st, col, Rigor::TipadaEstricta); }
// NULL stays distinct from an empty text here: the callers decide whether to put a filler in its
// place or leave the field out.
std::optional<std::string> texto_o_nulo(const Stmt& st, int col) {
  return filas::opcional<std::string>(st, col, Rigor::TipadaEstricta);
}

}  // namespace

NotaCreditoPorEmitir leer_nota_credito_por_emitir(Conn& c, int64_t nc_id) {
  auto st = c.prepare(R"(SELECT numero, venta_id, motivo, fecha, cliente_id, estado_sri, clave_acceso, xml_firmado,
      numero_factura_nc FROM notas_credito WHERE id = ?1)");
  st.bind_all(nc_id);
  if (!st.step()) throw FilaNoEncontrada("Nota de crédito no encontrada");
  NotaCreditoPorEmitir n;
  n.numero = texto_de_nota(st, 0);
  n.venta_id = filas::requerida<int64_t>(st, 1, Rigor::TipadaEstricta);
  n.motivo = texto_de_nota(st, 2);
  n.fecha = texto_de_nota(st, 3);
  n.cliente_id = filas::requerida<int64_t>(st, 4, Rigor::TipadaEstricta);
  // A note with no stored state is treated as pending.
  n.estado_sri = filas::opcional<std::string>(st, 5, Rigor::Tipada).value_or("PENDIENTE");
  n.clave_acceso = texto_o_nulo(st, 6);
  n.xml_firmado = texto_o_nulo(st, 7);
  n.numero_factura_nc = filas::opcional<std::string>(st, 8, Rigor::Tipada);
  return n;
}

FacturaModificada leer_factura_modificada(Conn& c, int64_t venta_id) {
  // The electronic number is preferred: a sale with both numbers gives `numero_factura`, one with
  // a NULL there gives `numero`. An empty `numero_factura` is not NULL and would be taken as it
  // is. If both are NULL, the required read below throws.
  auto st = c.prepare("SELECT COALESCE(numero_factura, numero), fecha FROM ventas WHERE id = ?1");
  st.bind_all(venta_id);
  if (!st.step()) throw FilaNoEncontrada("Factura original no encontrada");
  return {texto_de_nota(st, 0), texto_de_nota(st, 1)};
}

CompradorNotaCredito leer_comprador_nota_credito(Conn& c, int64_t cliente_id) {
  auto st = c.prepare("SELECT tipo_identificacion, identificacion, nombre, direccion, email FROM clientes WHERE id = ?1");
  st.bind_all(cliente_id);
  if (!st.step()) throw FilaNoEncontrada("Cliente no encontrado");
  // The values fill the struct by position, so the column order of the query must match the order
  // of its members.
  return {texto_de_nota(st, 0), texto_o_nulo(st, 1), texto_de_nota(st, 2), texto_o_nulo(st, 3), texto_o_nulo(st, 4)};
}

std::vector<LineaComprobanteSri> leer_lineas_nota_credito(Conn& c, int64_t nc_id) {
  // A line of a product the sale sold at a shelf price with VAT, the sale
  // untouched by a sale discount, gives back its share of that price, as the
  // note computed it.
  auto st = c.prepare(R"(SELECT p.codigo, p.nombre, d.cantidad, d.precio_unitario, d.descuento, d.iva_porcentaje,
      d.subtotal, EXISTS (SELECT 1 FROM notas_credito n JOIN ventas v ON v.id = n.venta_id
                          JOIN venta_detalles vd ON vd.venta_id = v.id
                          WHERE n.id = d.nota_credito_id AND vd.producto_id = d.producto_id
                            AND vd.iva_incluido = 1 AND COALESCE(v.descuento, 0) = 0), d.iva
      FROM nota_credito_detalles d JOIN productos p ON d.producto_id = p.id WHERE d.nota_credito_id = ?1 ORDER BY d.id)");
  st.bind_all(nc_id);
  std::vector<LineaComprobanteSri> out;
  // No rows leave the vector empty; the reader does not treat that as an error.
  while (st.step()) {
    LineaComprobanteSri l;
    l.codigo = texto_o_nulo(st, 0).value_or("SIN-COD");
    l.descripcion = texto_de_nota(st, 1);
    l.cantidad = filas::requerida<double>(st, 2, Rigor::TipadaEstricta);
    l.precio_unitario = filas::requerida<double>(st, 3, Rigor::TipadaEstricta);
    l.descuento = filas::requerida<double>(st, 4, Rigor::TipadaEstricta);
    l.iva_porcentaje = filas::requerida<double>(st, 5, Rigor::TipadaEstricta);
    // May be NULL, and then stays unset instead of becoming 0, so a line without a stored amount
    // is not taken for one worth nothing. The stored VAT is read only alongside it, so a line
    // never carries a VAT without its base.
    l.base = filas::opcional<double>(st, 6, Rigor::Tipada);
    // EXISTS gives 0 or 1, never NULL. It is 1 when at least one sale line of the same product was
    // sold with VAT included and the sale has no discount of its own. For example, a sale discount
    // of 5 makes it 0 for every line of the note.
    l.iva_incluido = st.i64(7) != 0;
    // Its share of the sale line's VAT, as the note stored it.
    if (l.base) l.iva = filas::opcional<double>(st, 8, Rigor::Tipada);
    out.push_back(std::move(l));
  }
  return out;
}

Result<NotaCreditoSri> construir_nota_credito_sri(const NotaCreditoPorEmitir& nota, const FacturaModificada& factura,
                                                  const CompradorNotaCredito& comprador,
                                                  const std::vector<LineaComprobanteSri>& lineas,
                                                  const ConfiguracionSri& cfg, const ValoresEmisionSri& emision,
                                                  const std::string& obligado) {
  // Both dates are converted before anything is composed, so a bad one ends the call with no
  // partial record. Neither has a fallback, unlike the dates of a delivery guide.
  auto fecha = fecha_iso_a_sri(nota.fecha);
  if (!fecha) return fail(fecha.error());
  auto fecha_factura = fecha_iso_a_sri(factura.fecha);
  if (!fecha_factura) return fail(fecha_factura.error());
  // Each line at its own rate, grouped by code in the totals: each line its
  // stored share of the sale line's VAT and each rate the sum of its lines',
  // the VAT the note stored, so the document declares what the note credited.
  auto importes = calcular_importes_sri(lineas, 0);
  // The 0 given above is the document-wide discount, which the invoice fills with the sale's; a
  // note has only the discounts its lines already carry.
  if (!importes) return fail(importes.error());

  NotaCreditoSri n;
  n.infoTributaria = info_tributaria_sri(emisor_de_config(cfg), emision);

  n.fechaEmision = *fecha;
  n.dirEstablecimiento = n.infoTributaria.dirMatriz;
  // Only a missing identification becomes the final consumer. The type is derived from this result
  // and not from the stored value, so a buyer without a number is declared with the final
  // consumer's type even if stored as "RUC".
  n.identificacionComprador = identificacion_o_consumidor_final(comprador.identificacion);
  n.tipoIdentificacionComprador = tipo_identificacion_sri(n.identificacionComprador, comprador.tipo_identificacion);
  n.razonSocialComprador = comprador.nombre;
  n.obligadoContabilidad = obligado;
  // The modified document is declared with "01", the code `componer_factura_sri` gives an invoice.
  n.codDocModificado = "01";
  n.numDocModificado = factura.numero;
  n.fechaEmisionDocSustento = *fecha_factura;
  // These totals and the details below come from the same calculation, so they must be taken
  // together for the document to add up.
  n.totalSinImpuestos = importes->totalSinImpuestos;
  n.valorModificacion = importes->importeTotal;
  n.totalConImpuestos = importes->totalConImpuestos;
  n.motivo = nota.motivo;
  n.detalles = importes->detalles;
  // The email and the address are added only when there is text to show; an empty value would make
  // an entry with nothing in it.
  if (comprador.email && !comprador.email->empty()) n.infoAdicional.push_back({"email", *comprador.email});
  if (comprador.direccion && !comprador.direccion->empty())
    n.infoAdicional.push_back({"direccion", *comprador.direccion});
  return n;
}

}  // namespace pos

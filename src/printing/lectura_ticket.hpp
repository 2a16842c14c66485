#pragma once
// Database readers of the ticket commands: the sale or credit note, its
// lines, payments, combo components, the customer's name and the settings.
// Each runs on the shared connection; the caller holds the Database lock.
// A missing row fails as no_encontrado naming the record ("Venta no
// encontrada"); other failures carry the database's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "app/json.hpp"
#include "printing/ticket.hpp"
#include "records/impresion.hpp"

namespace pos::impresion {

// The sale `id` (the sale row of db/filas_ventas.hpp, its document state
// and void mark), read with Rigor::Convertida: a NULL amount, number,
// payment form, state or document type fails the read; a NULL `estado_sri`
// reads as "NO_APLICA".
Result<Venta> leer_venta_impresion(Conn& c, int64_t id);

// The sale's lines with their product names (absent when the product row is
// gone), in the order the database gives them.
Result<std::vector<VentaDetalle>> leer_detalles_venta_impresion(Conn& c, int64_t venta_id);

// Every row of `config`; a NULL key or value fails the read.
Result<Configuracion> leer_configuracion_impresion(Conn& c);

// The parts of a mixed payment, by payment id; unreadable rows are skipped.
Result<std::vector<PagoMixto>> leer_pagos_venta_impresion(Conn& c, int64_t venta_id);

// True for a fixed or flexible combo product; false also when the product
// does not exist or the read fails.
bool es_producto_combo(Conn& c, int64_t producto_id);

// The current components of a combo product (every group), in display order.
Result<std::vector<ComponenteComboTicket>> leer_componentes_combo_impresion(Conn& c, int64_t producto_id);

// The components sale line `venta_detalle_id` took when it was sold, with
// the quantities of the whole line, in the order they were recorded.
Result<std::vector<ComponenteComboTicket>> leer_componentes_vendidos(Conn& c, int64_t venta_detalle_id);

// Everything a sale's ticket shows: the sale, lines, customer name,
// payments (only for a mixed payment, whatever its letter case) and, when
// `con_combos`, the components of its combo lines: those recorded at the
// sale, or (a sale that recorded none) the combo's current definition.
struct VentaParaImprimir {
  DatosTicket datos;
  std::vector<PagoMixto> pagos;
  CombosTicket combos;
};
Result<VentaParaImprimir> reunir_venta_para_imprimir(Conn& c, int64_t venta_id, bool con_combos);

// A credit note laid out as the sale record of its ticket, with its lines
// (those whose product still exists), the customer's name and what it gave
// back. Fails with "Nota de crédito no encontrada" when the note cannot be read.
Result<DatosTicket> reunir_nota_credito_para_imprimir(Conn& c, int64_t nc_id);

}  // namespace pos::impresion

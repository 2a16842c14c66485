// Issued withholding vouchers: creation (with the payable of the purchase
// lowered in the same transaction), voiding (which gives back exactly what
// creation took), retrieval and listing.
#include "reglas/ciclo_documento.hpp"
#include "contabilidad/retenciones_emitidas.hpp"
#include "db/fallos_de_registro.hpp"

#include "sri/codigos_retencion.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "contabilidad/documentos_contables.hpp"
#include "db/filas.hpp"
#include "sri/codigos_retencion.hpp"
#include "util/money.hpp"
#include "util/registro.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

// The purchase a voucher withholds on.
struct CompraRetenida {
  std::string numero;
  // "ANULADA" here stops creation; no other value is looked at.
  std::string estado;
  int64_t proveedor_id = 0;
  std::string fecha;  // the supplier invoice's date, else the registration's
  std::optional<std::string> numero_factura;  // the supplier's own number
  POS_RECORD(CompraRetenida, POS_ALL, POS_REQ(numero), POS_REQ(estado), POS_REQ(proveedor_id), POS_REQ(fecha),
             POS_OPT(numero_factura))
};

// The first live payable of a purchase, the one a voucher lowers.
struct CuentaPorPagar {
  int64_t id = 0;
  // May already be zero or less; creation treats a negative balance as nothing left to take.
  double saldo = 0;
  POS_RECORD(CuentaPorPagar, POS_ALL, POS_REQ(id), POS_REQ(saldo))
};

// The refusal of the first line that cannot be withheld, in the order given;
// each line's checks run before the next line's.
std::optional<std::string> retencion_invalida(const std::vector<ItemRetencionEmitida>& items) {
  // Refusing an empty list first means creation can rely on at least one line, so a voucher is not
  // stored without detail.
  if (items.empty()) return "Debe agregar al menos una línea de retención (RENTA o IVA)";
  for (const auto& it : items) {
    // The type is compared in capitals, so "renta" passes; creation applies the same conversion
    // again when it adds up and stores the line. The message quotes the type as it was typed.
    const std::string tipo = a_mayusculas(it.tipo);
    if (tipo != "RENTA" && tipo != "IVA") return "Tipo inválido: '" + it.tipo + "'. Solo RENTA o IVA.";
    const std::string codigo = recortar_blancos(it.codigo_sri);
    if (codigo.empty()) return "Cada línea requiere código SRI";
    if (!sri::codigo_retencion_valido(tipo, codigo))
      return "El código de retención '" + codigo + "' de " + tipo + " no está en la tabla del SRI";
    // Runs before the sign tests because those cannot stop a NaN: every ordered comparison with
    // NaN is false, so `valor < 0` would let it through.
    if (auto e = primer_importe_invalido(
            {{"La base imponible", it.base_imponible}, {"El porcentaje", it.porcentaje}, {"El valor", it.valor}}))
      return e;
    // Zero passes in all three amounts; only a negative is refused. The value is taken as given
    // and not compared with base times percentage.
    if (it.valor < 0 || it.base_imponible < 0) return "Base y valor deben ser positivos";
    if (it.porcentaje < 0) return "El porcentaje de retención no puede ser negativo";
  }
  return std::nullopt;
}

struct CrearRetencionArgs {
  NuevaRetencionEmitida input;
  POS_RECORD(CrearRetencionArgs, POS_ALL, POS_REQ(input))
};

// Checks the lines and the purchase, works out totals and number, then writes voucher, lines and
// payable in one transaction. The lock taken at the start is held to the end, so the number and
// the balance read here are still current when they are written.
Result<RetencionCreada> contabilidad_crear_retencion(Context& ctx, CrearRetencionArgs a) {
  const NuevaRetencionEmitida& n = a.input;
  const std::string usuario = contabilidad::usuario_de_sesion(ctx);
  auto c = ctx.db->lock();
  if (auto e = retencion_invalida(n.items)) return fail(TipoError::Invalido, *e);

  CompraRetenida compra;
  try {
    // The last '' in the COALESCE matters: `fecha` is a required field, and a purchase with
    // neither date would otherwise give it a null.
    auto st = c->prepare("SELECT numero, estado, proveedor_id, COALESCE(fecha_emision, fecha, '') AS fecha, numero_factura "
                         "FROM compras WHERE id = ?1");
    st.bind(1, n.compra_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Compra no encontrada");
    compra = filas::leer<CompraRetenida>(st, filas::Rigor::Tipada);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  if (compra.estado == "ANULADA") return fail(TipoError::Conflicto, "No se puede emitir retención sobre una compra anulada");
  // Either number is enough, the one sent with the voucher or the one on the purchase, and blanks
  // count as missing. The row stores what was sent, so a voucher resting on the purchase's number
  // keeps its own reference as it came.
  if (recortar_blancos(n.numero_documento_referencia.value_or("")).empty() &&
      recortar_blancos(compra.numero_factura.value_or("")).empty())
    return fail(TipoError::Invalido, std::string(kSinDocumentoSustento));

  // Amounts are kept in cents: a voucher withholds whole cents.
  int64_t renta = 0, iva = 0;
  // Each line goes to cents before it is added, so the totals match the lines as stored. Two lines
  // of 10.004 give 1000 + 1000 cents, 20.00, where adding first would give 20.008 and round to
  // 20.01. Whatever is not RENTA counts as IVA, which holds because the types were checked above.
  for (const auto& it : n.items) (a_mayusculas(it.tipo) == "RENTA" ? renta : iva) += a_centavos(it.valor);
  const double subtotal_renta = de_centavos(renta);
  const double subtotal_iva = de_centavos(iva);
  const double total = de_centavos(renta + iva);

  // The greatest number in use, voided vouchers included, read from the
  // index's end: a voided number is never given again.
  int64_t siguiente = 1;
  ignorar_fallo([&] {
    // SUBSTR counts from 1, so position 5 is the first character after "RET-": "RET-000041" gives
    // 41 and the next number is 42. With no voucher yet MAX is null and the COALESCE makes the
    // result 1.
    siguiente = c->scalar_i64(R"(SELECT COALESCE(MAX(CAST(SUBSTR(numero, 5) AS INTEGER)), 0) + 1
                                   FROM retenciones_emitidas WHERE numero LIKE 'RET-%')")
                    .value_or(1);
  });
  // Six digits is a minimum width, not a limit: 42 becomes "RET-000042" and 1000000 becomes
  // "RET-1000000". The query above compares numbers as integers, so the longer text still ranks
  // highest.
  const std::string numero = fmt::format("RET-{:06d}", siguiente);
  // The supplier's invoice is dated as the purchase declares it (its own
  // date, else the registration's), the same date the ATS reports.
  const std::string fecha_referencia = n.fecha_documento_referencia.value_or(compra.fecha);

  Transaction tx(*c);
  // The voucher starts as NO_APLICA, since registering it sends nothing to the authority. The two
  // cxp columns are left out here and filled below, once the payable is known.
  c->run(R"(INSERT INTO retenciones_emitidas (numero, compra_id, proveedor_id, tipo_documento_referencia,
              numero_documento_referencia, fecha_documento_referencia, establecimiento, punto_emision, secuencial,
              subtotal_renta, subtotal_iva, total, estado_sri, usuario, observacion)
            VALUES (?1, ?2, ?3, '01', ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, 'NO_APLICA', ?12, ?13))",
         numero, n.compra_id, compra.proveedor_id, n.numero_documento_referencia, fecha_referencia, n.establecimiento,
         n.punto_emision, n.secuencial, subtotal_renta, subtotal_iva, total, usuario, n.observacion);
  // Read before the lines go in, because each of their inserts changes the last id.
  const int64_t id = c->last_insert_id();
  for (const auto& it : n.items)
    c->run(R"(INSERT INTO retencion_emitida_detalles (retencion_id, tipo, codigo_sri, base_imponible, porcentaje, valor)
              VALUES (?1, ?2, ?3, ?4, ?5, ?6))",
           id, a_mayusculas(it.tipo), recortar_blancos(it.codigo_sri), round_cents(it.base_imponible), it.porcentaje,
           round_cents(it.valor));

  // What the supplier is owed drops by what is withheld, never below zero;
  // the voucher keeps what it took so that voiding it gives back just that.
  std::optional<CuentaPorPagar> cuenta;
  {
    // A payable already paid also qualifies, as only ANULADA is excluded; with a zero balance it
    // is linked but gives nothing. The inner block ends the statement before the same table is
    // updated.
    auto st = c->prepare(R"(SELECT id, saldo FROM cuentas_por_pagar WHERE compra_id = ?1 AND estado != 'ANULADA'
                             ORDER BY id LIMIT 1)");
    st.bind(1, n.compra_id);
    if (st.step()) cuenta = filas::leer<CuentaPorPagar>(st, filas::Rigor::Libre);
  }
  if (cuenta) {
    // With a total of 30, a balance of 100 gives 30 and stays PENDIENTE at 70, while a balance of
    // 20 gives only 20 and becomes PAGADA at 0. The inner max keeps the upper bound from falling
    // below 0.0, which std::clamp requires: its behaviour is undefined when the bounds are
    // reversed.
    const double tomado = std::clamp(total, 0.0, std::max(cuenta->saldo, 0.0));
    const double saldo = round_cents(std::max(cuenta->saldo - tomado, 0.0));
    c->run("UPDATE cuentas_por_pagar SET saldo = ?1, estado = ?2 WHERE id = ?3", saldo,
           diferencia_significativa(saldo) ? "PENDIENTE" : "PAGADA", cuenta->id);
    // Stores the amount really taken, which can be less than the total: 20 in the case of a 30
    // voucher on a balance of 20.
    c->run("UPDATE retenciones_emitidas SET cxp_id = ?1, cxp_descontado = ?2 WHERE id = ?3", cuenta->id,
           round_cents(tomado), id);
  } else {
    // Zero and null mean different things to voiding. Zero says nothing was taken; null would make
    // it return the whole total to whatever live payable the purchase has by then.
    c->run("UPDATE retenciones_emitidas SET cxp_descontado = 0 WHERE id = ?1", id);
  }
  tx.commit();

  log_info("[Contabilidad] Retención {} emitida sobre compra {} por {}", numero, compra.numero, dinero(total));
  return RetencionCreada{id, numero, total, subtotal_renta, subtotal_iva};
}

struct AnularRetencionArgs {
  int64_t id = 0;
  std::optional<std::string> motivo;
  POS_RECORD(AnularRetencionArgs, POS_ALL, POS_REQ(id), POS_OPT(motivo))
};

// What voiding reads of the voucher.
struct RetencionPorAnular {
  int64_t compra_id = 0;
  double total = 0;
  int64_t anulada = 0;
  // Null when the purchase had no live payable at creation.
  std::optional<int64_t> cxp_id;
  // Null means the amount was not recorded, zero that nothing was taken; voiding takes a different
  // path for each.
  std::optional<double> cxp_descontado;
  std::string estado_sri;
  // Only whether a signed XML exists, worked out in the query so that the document itself is not
  // loaded.
  int64_t con_xml = 0;
  POS_RECORD(RetencionPorAnular, POS_ALL, POS_REQ(compra_id), POS_REQ(total), POS_REQ(anulada), POS_OPT(cxp_id),
             POS_OPT(cxp_descontado), POS_REQ(estado_sri), POS_REQ(con_xml))
};

// Gives back to payable `cuenta_id` the amount a voucher took from it. A
// payable voided since gets nothing back. Lock and transaction held.
void devolver_a_cuenta(Conn& c, int64_t cuenta_id, double monto) {
  // Adds to the balance as it stands now, so payments made since are respected. A balance of 100
  // lowered by 30 to 70 and then paid down to 20 returns to 50, not to 100.
  auto st = c.prepare("SELECT saldo, estado FROM cuentas_por_pagar WHERE id = ?1");
  st.bind(1, cuenta_id);
  if (!st.step()) return;
  const double saldo = st.num(0);
  const std::string estado = st.text(1);
  if (estado == "ANULADA") return;
  const double nuevo = round_cents(saldo + monto);
  // An account that was PAGADA becomes PENDIENTE again once it owes something; if the new balance
  // is still nil it keeps the state it had.
  c.run("UPDATE cuentas_por_pagar SET saldo = ?1, estado = ?2 WHERE id = ?3", nuevo,
        diferencia_significativa(nuevo) ? std::string("PENDIENTE") : estado, cuenta_id);
}

// Reads the voucher, asks the document rules whether it may be voided, then marks it and restores
// the payable in one transaction. The row and its lines stay, so the number remains in use.
Result<std::nullptr_t> contabilidad_anular_retencion(Context& ctx, AnularRetencionArgs a) {
  const std::string usuario = contabilidad::usuario_de_sesion(ctx);
  auto c = ctx.db->lock();
  RetencionPorAnular r;
  try {
    auto st = c->prepare(
        R"(SELECT compra_id, total, anulada, cxp_id, cxp_descontado, COALESCE(estado_sri, 'NO_APLICA') AS estado_sri,
                  xml_firmado IS NOT NULL AS con_xml
             FROM retenciones_emitidas WHERE id = ?1)");
    st.bind(1, a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, kRetencionNoEncontrada);
    r = filas::leer<RetencionPorAnular>(st, filas::Rigor::Tipada);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  // A voucher the authority authorised is annulled at the authority's portal
  // and that annulment recorded here, to be declared; one the authority is
  // still deciding on waits for its answer.
  const contabilidad::EstadoDocumentoContable estado{reglas::TipoDocumento::ComprobanteRetencion, r.anulada != 0,
                                                     r.estado_sri, r.con_xml != 0};
  // A voucher already voided has to be stopped at this point: the update below does not look at
  // `anulada` and the recorded amount is not cleared, so a second pass would return the money
  // twice.
  if (auto no = contabilidad::negativa_anular_documento(estado)) return fail(TipoError::Conflicto, *no);
  const std::string motivo = a.motivo.value_or("Sin motivo");

  Transaction tx(*c);
  // In SQL, joining text to null gives null, so the COALESCE drops the separator along with a
  // missing note. "Entrega parcial" with motive "error" becomes "Entrega parcial · ANULADA:
  // error"; without a note it is just "ANULADA: error".
  c->run(R"(UPDATE retenciones_emitidas
               SET anulada = 1, observacion = COALESCE(observacion || ' · ', '') || 'ANULADA: ' || ?2
             WHERE id = ?1)",
         a.id, motivo);
  // Tests that a value is present, not that it is above zero, so a recorded zero ends here and
  // does not reach the fallback.
  if (r.cxp_descontado) {
    if (r.cxp_id && *r.cxp_descontado > 0) devolver_a_cuenta(*c, *r.cxp_id, *r.cxp_descontado);
  } else if (r.total > 0) {
    // A voucher of an earlier version did not record what it took: it took
    // its total from the first live payable of the purchase.
    auto cuenta = c->scalar_i64(R"(SELECT id FROM cuentas_por_pagar WHERE compra_id = ?1 AND estado != 'ANULADA'
                                   ORDER BY id LIMIT 1)",
                                r.compra_id);
    if (cuenta) devolver_a_cuenta(*c, *cuenta, r.total);
  }
  tx.commit();

  log_info("[Contabilidad] Retención #{} anulada por {} — motivo: {}", a.id, usuario, motivo);
  return nullptr;
}

struct ObtenerRetencionArgs {
  int64_t id = 0;
  POS_RECORD(ObtenerRetencionArgs, POS_ALL, POS_REQ(id))
};

// A voucher row as retrieval reads it.
struct FilaRetencion {
  int64_t id = 0;
  std::string numero;
  std::string fecha_emision;
  int64_t compra_id = 0;
  std::string compra_numero;
  int64_t proveedor_id = 0;
  std::string proveedor_nombre;
  std::optional<std::string> proveedor_ruc;
  std::optional<std::string> numero_documento_referencia;
  std::optional<std::string> fecha_documento_referencia;
  double subtotal_renta = 0;
  double subtotal_iva = 0;
  double total = 0;
  std::string estado_sri;
  int64_t anulada = 0;
  std::optional<std::string> observacion;
  POS_RECORD(FilaRetencion, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(fecha_emision), POS_REQ(compra_id),
             POS_REQ(compra_numero), POS_REQ(proveedor_id), POS_REQ(proveedor_nombre), POS_OPT(proveedor_ruc),
             POS_OPT(numero_documento_referencia), POS_OPT(fecha_documento_referencia), POS_REQ(subtotal_renta),
             POS_REQ(subtotal_iva), POS_REQ(total), POS_REQ(estado_sri), POS_REQ(anulada), POS_OPT(observacion))
};

// Header and lines are read under one lock hold, so they belong to the same state of the voucher.
Result<RetencionEmitida> contabilidad_obtener_retencion(Context& ctx, ObtenerRetencionArgs a) {
  auto c = ctx.db->lock();
  FilaRetencion f;
  try {
    // Both joins are inner, so a voucher whose purchase or supplier row is missing is answered as
    // not found.
    auto st = c->prepare(R"(SELECT re.id, re.numero, re.fecha_emision, re.compra_id, c.numero AS compra_numero,
        re.proveedor_id, p.nombre AS proveedor_nombre, p.ruc AS proveedor_ruc, re.numero_documento_referencia,
        re.fecha_documento_referencia, re.subtotal_renta, re.subtotal_iva, re.total, re.estado_sri, re.anulada,
        re.observacion
        FROM retenciones_emitidas re JOIN compras c ON re.compra_id = c.id JOIN proveedores p ON re.proveedor_id = p.id
        WHERE re.id = ?1)");
    st.bind(1, a.id);
    if (!st.step()) return fail(TipoError::NoEncontrado, kRetencionNoEncontrada);
    f = filas::leer<FilaRetencion>(st, filas::Rigor::Tipada);
  } catch (const std::exception& e) {
    return fail(fallo_de_lectura(e));
  }
  // Filled by position: the order must follow the members of RetencionEmitida. The closing {} is
  // the list of lines, added below.
  RetencionEmitida r{f.id,
                     std::move(f.numero),
                     std::move(f.fecha_emision),
                     f.compra_id,
                     std::move(f.compra_numero),
                     f.proveedor_id,
                     std::move(f.proveedor_nombre),
                     std::move(f.proveedor_ruc),
                     std::move(f.numero_documento_referencia),
                     std::move(f.fecha_documento_referencia),
                     f.subtotal_renta,
                     f.subtotal_iva,
                     f.total,
                     std::move(f.estado_sri),
                     f.anulada != 0,
                     std::move(f.observacion),
                     {}};
  // Alphabetical order puts IVA before RENTA, and the id keeps the order of entry within each.
  auto st = c->prepare(R"(SELECT tipo, codigo_sri, base_imponible, porcentaje, valor
                            FROM retencion_emitida_detalles WHERE retencion_id = ?1 ORDER BY tipo, id)");
  st.bind(1, a.id);
  while (st.step()) {
    try {
      r.items.push_back(filas::leer<ItemRetencionEmitida>(st, filas::Rigor::Tipada));
    } catch (const std::exception&) {
      // an unreadable line is left out
    }
  }
  return r;
}

// A listed voucher as read.
struct FilaResumen {
  int64_t id = 0;
  std::string numero, fecha_emision, proveedor_nombre;
  std::optional<std::string> proveedor_ruc, numero_documento_referencia;
  double total = 0;
  std::string estado_sri;
  int64_t anulada = 0;
  // Serves only to work out the permitted actions; it is not part of the answer.
  int64_t con_xml = 0;
  POS_RECORD(FilaResumen, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(fecha_emision), POS_REQ(proveedor_nombre),
             POS_OPT(proveedor_ruc), POS_OPT(numero_documento_referencia), POS_REQ(total), POS_REQ(estado_sri),
             POS_REQ(anulada), POS_REQ(con_xml))
};

struct ListarRetencionesArgs {
  std::optional<std::string> fecha_desde;
  std::optional<std::string> fecha_hasta;
  POS_RECORD(ListarRetencionesArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta))
};

// Both days included, newest first, voided vouchers too. The range is
// compared on the stored text so that the date index serves it; an end that
// is not a date gives an empty list.
Result<std::vector<RetencionEmitidaResumen>> contabilidad_listar_retenciones(Context& ctx, ListarRetencionesArgs a) {
  auto c = ctx.db->lectura();
  // The upper end is the start of the following day, so times on the last day count: up to
  // 2024-03-31 becomes before 2024-04-01 and takes in "2024-03-31 18:20:00". Purchases are not
  // joined, so a voucher is listed even if its purchase row is missing.
  auto st = c->prepare(R"(SELECT re.id, re.numero, re.fecha_emision, p.nombre AS proveedor_nombre,
      p.ruc AS proveedor_ruc, re.numero_documento_referencia, re.total, re.estado_sri, re.anulada
      , re.xml_firmado IS NOT NULL AS con_xml
      FROM retenciones_emitidas re JOIN proveedores p ON re.proveedor_id = p.id
      WHERE re.fecha_emision >= date(?1) AND re.fecha_emision < date(?2, '+1 day')
      ORDER BY re.fecha_emision DESC, re.id DESC)");
  st.bind_all(a.fecha_desde.value_or("1970-01-01"), a.fecha_hasta.value_or("2999-12-31"));
  std::vector<RetencionEmitidaResumen> out;
  while (st.step()) {
    try {
      auto f = filas::leer<FilaResumen>(st, filas::Rigor::Tipada);
      // Emission consults the same rule before it accepts a voucher, so the list and the command
      // agree on what can be sent. It must run before the next statement, which moves `estado_sri`
      // out of the row.
      const auto acciones = contabilidad::acciones_documento_contable(
          {reglas::TipoDocumento::ComprobanteRetencion, f.anulada != 0, f.estado_sri, f.con_xml != 0});
      out.push_back({f.id, std::move(f.numero), std::move(f.fecha_emision), std::move(f.proveedor_nombre),
                     std::move(f.proveedor_ruc), std::move(f.numero_documento_referencia), f.total,
                     std::move(f.estado_sri), f.anulada != 0, acciones});
    } catch (const std::exception&) {
      // an unreadable row is left out
    }
  }
  return out;
}

}  // namespace

// Reduces a document number to exactly 15 digits, as emission puts it in the XML.
// "001-002-000000123" becomes "001002000000123", "123" is padded to "000000000000123", and a text
// without digits gives fifteen zeros.
std::string normalizar_num_doc_sustento(std::string_view numero) {
  std::string digitos;
  for (char ch : numero)
    if (ch >= '0' && ch <= '9') digitos.push_back(ch);
  // A longer number keeps its last 15 digits, so the sequential at the end survives.
  if (digitos.size() >= 15) return digitos.substr(digitos.size() - 15);
  // The subtraction is unsigned and cannot wrap, because 15 or more digits have already returned.
  return std::string(15 - digitos.size(), '0') + digitos;
}

// Creating and voiding ask for the withholding permission, while retrieving and listing ask for
// the purchases one, so a user may see vouchers without being able to change them.
void register_retenciones_emitidas(CommandRegistry& reg) {
  reg.add(Declaracion{"contabilidad_crear_retencion", Modo::Sync, Area::Contabilidad}.responde_registro("contabilidad_obtener_retencion").con_sesion()
              .con_sesion("Debe iniciar sesión para registrar retenciones")
              .con_permiso(kPermisoRetenciones, "No tiene permiso para registrar retenciones"),
          contabilidad_crear_retencion);
  reg.add(Declaracion{"contabilidad_anular_retencion", Modo::Sync, Area::Contabilidad}.evento_de(reglas::TipoDocumento::ComprobanteRetencion, reglas::Evento::Anular).con_sesion()
              .con_sesion("Debe iniciar sesión para anular retenciones")
              .con_permiso(kPermisoRetenciones, "No tiene permiso para anular retenciones"),
          contabilidad_anular_retencion);
  reg.add(Declaracion{"contabilidad_obtener_retencion", Modo::Sync, Area::Contabilidad}.lista_acotada("one withholding and its lines").con_permiso("gestionar_compras"), contabilidad_obtener_retencion);
  // Declared read-only, in keeping with the handler, which takes the read connection and not the
  // lock.
  reg.add(Declaracion{"contabilidad_listar_retenciones", Modo::Sync, Area::Contabilidad}.con_permiso("gestionar_compras").solo_lectura(), contabilidad_listar_retenciones);
  agregar_emision_retenciones(reg);
  agregar_ride_retenciones(reg);
}

}  // namespace pos

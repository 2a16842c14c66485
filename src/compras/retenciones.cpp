#include "compras/retenciones.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cobros/cuentas_cobrar.hpp"
#include "db/filas.hpp"
#include "db/idempotencia.hpp"
#include "records/retenciones.hpp"
#include "sri/codigos_retencion.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"

namespace pos {

namespace {

using filas::Rigor;

// Withholdings may exceed the invoice's total by this much at most (the
// rounding of the voucher's own lines).
constexpr double kToleranciaTotal = 0.001;

struct RegistrarRetencionArgs {
  int64_t venta_id{};
  std::string tipo;
  std::string codigo_sri;
  double base_imponible{};
  double porcentaje{};
  double valor{};
  std::string numero_comprobante;
  std::string fecha_emision;
  std::optional<std::string> observacion;
  POS_RECORD(RegistrarRetencionArgs, POS_ALL, POS_REQ(venta_id), POS_REQ(tipo), POS_REQ(codigo_sri),
             POS_REQ(base_imponible), POS_REQ(porcentaje), POS_REQ(valor), POS_REQ(numero_comprobante),
             POS_REQ(fecha_emision), POS_OPT(observacion))
};

// The sale a withholding is recorded on.
struct VentaRetenida {
  std::optional<double> total;
  std::optional<std::string> numero;
  int64_t anulada = 0;
  POS_RECORD(VentaRetenida, POS_ALL, POS_OPT(total), POS_OPT(numero), POS_REQ(anulada))
};

// The row and the receivable's new balance are written together: a
// withholding that could not lower the receivable is not recorded.
Result<int64_t> registrar_retencion(Context& ctx, RegistrarRetencionArgs a) {
  const std::string tipo = a_mayusculas(a.tipo);
  if (tipo != "RENTA" && tipo != "IVA") return fail(TipoError::Invalido, "Tipo debe ser RENTA o IVA");
  if (a.porcentaje < 0 || a.base_imponible < 0 || a.valor < 0)
    return fail(TipoError::Invalido, "Base, valor y porcentaje deben ser positivos");
  if (auto e = primer_importe_invalido(
          {{"La base imponible", a.base_imponible}, {"El porcentaje", a.porcentaje}, {"El valor", a.valor}}))
    return fail(TipoError::Invalido, *e);
  const std::string codigo = recortar_blancos(a.codigo_sri);
  if (!sri::codigo_retencion_valido(tipo, codigo))
    return fail(TipoError::Invalido, "El código de retención '" + codigo + "' de " + tipo + " no está en la tabla del SRI");
  const std::string comprobante = recortar_blancos(a.numero_comprobante);
  if (comprobante.empty()) return fail(TipoError::Invalido, "El número de comprobante es obligatorio");
  if (recortar_blancos(a.fecha_emision).empty()) return fail(TipoError::Invalido, "La fecha de emisión es obligatoria");

  // Who records it comes from the session alone; nobody signed in leaves it empty.
  std::optional<std::string> usuario;
  if (auto s = ctx.sesion->get()) usuario = s->nombre;

  auto c = ctx.db->lock();
  Transaction tx(*c);
  // A retry whose reply was lost answers the withholding it recorded.
  if (auto previa = idempotencia::respuesta_previa<int64_t>(*c, ctx, "registrar_retencion"))
    return *previa;
  VentaRetenida v;
  {
    auto st = c->prepare(R"(SELECT total, numero, COALESCE(anulada, 0) = 1 OR COALESCE(estado, '') = 'ANULADA' AS anulada
                              FROM ventas WHERE id = ?1)");
    st.bind_all(a.venta_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Venta no encontrada");
    v = filas::leer<VentaRetenida>(st, Rigor::Libre);
  }
  if (!v.total) return fail(TipoError::NoEncontrado, "Venta no encontrada");
  if (v.anulada != 0)
    return fail(TipoError::Conflicto, "No se puede registrar una retención en una venta anulada (" + v.numero.value_or("") + ")");
  const double total = *v.total;
  const double retenido =
      c->scalar_num("SELECT COALESCE(SUM(valor), 0) FROM retenciones_recibidas WHERE venta_id = ?1", a.venta_id)
          .value_or(0.0);
  if (a.valor + retenido > total + kToleranciaTotal)
    return fail(TipoError::Invalido, "El valor de retención (" + dinero(a.valor) + ") excede el saldo de la factura. Total: " +
                dinero(total) + ", ya retenido: " + dinero(retenido) + ", máximo permitido: " +
                dinero(std::max(total - retenido, 0.0)));
  // On a sale with a receivable the withholding lowers what is still owed
  // (its balance already less the payments and earlier withholdings): more
  // than that would be taken off nothing.
  if (auto saldo = c->scalar_num(R"(SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = ?1 AND estado != 'ANULADA'
                                    ORDER BY id LIMIT 1)",
                                 a.venta_id)) {
    const double maximo = std::max(*saldo, 0.0);
    if (a.valor > maximo + kToleranciaTotal)
      return fail(TipoError::Invalido, "El valor de retención (" + dinero(a.valor) + ") excede el saldo por cobrar de la venta. Por cobrar: " +
                  dinero(maximo) + ", ya retenido: " + dinero(retenido) + ", máximo permitido: " +
                  dinero(maximo));
  }

  c->run(R"(INSERT INTO retenciones_recibidas (venta_id, tipo, codigo_sri, base_imponible, porcentaje, valor,
                                                 numero_comprobante, fecha_emision, usuario, observacion)
            VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10))",
         a.venta_id, tipo, a.codigo_sri, a.base_imponible, a.porcentaje, a.valor, comprobante, a.fecha_emision,
         usuario, a.observacion);
  const int64_t id = c->last_insert_id();
  recalcular_cuenta_por_cobrar(*c, a.venta_id);
  idempotencia::anotar_respuesta(*c, ctx, "registrar_retencion", id);
  tx.commit();
  return id;
}

struct EliminarRetencionArgs {
  int64_t retencion_id{};
  POS_RECORD(EliminarRetencionArgs, POS_ALL, POS_REQ(retencion_id))
};

// The deletion and the receivable's balance go back together or not at all.
// The withholding leaves the sale's account; a copy of it, with who deleted
// it and when, stays in pos_retenciones_eliminadas.
Result<std::nullptr_t> eliminar_retencion(Context& ctx, EliminarRetencionArgs a) {
  const auto sesion = ctx.sesion->get();  // admitted: somebody is signed in
  auto c = ctx.db->lock();
  Transaction tx(*c);
  auto venta_id = c->scalar_i64("SELECT venta_id FROM retenciones_recibidas WHERE id = ?1", a.retencion_id);
  if (!venta_id) return fail(TipoError::NoEncontrado, "Retención no encontrada");
  c->run(R"(INSERT INTO pos_retenciones_eliminadas (retencion_id, venta_id, tipo, codigo_sri, base_imponible, porcentaje,
                valor, numero_comprobante, fecha_emision, fecha_registro, usuario_registro, observacion,
                eliminada_por, eliminada_por_id)
            SELECT id, venta_id, tipo, codigo_sri, base_imponible, porcentaje, valor, numero_comprobante,
                   fecha_emision, fecha_registro, usuario, observacion, ?2, ?3
              FROM retenciones_recibidas WHERE id = ?1)",
         a.retencion_id, sesion ? sesion->nombre : std::string(), sesion ? std::optional(sesion->usuario_id) : std::nullopt);
  if (c->run("DELETE FROM retenciones_recibidas WHERE id = ?1", a.retencion_id) == 0)
    return fail(TipoError::NoEncontrado, "Retención no encontrada");
  if (venta_id) recalcular_cuenta_por_cobrar(*c, *venta_id);
  tx.commit();
  return nullptr;
}

struct RetencionesVentaArgs {
  int64_t venta_id{};
  POS_RECORD(RetencionesVentaArgs, POS_ALL, POS_REQ(venta_id))
};

// IVA lines before RENTA lines, oldest first within each.
Result<std::vector<RetencionRecibida>> listar_retenciones_venta(Context& ctx, RetencionesVentaArgs a) {
  auto c = ctx.db->lectura();
  auto st = c->prepare(R"(SELECT id, venta_id, tipo, codigo_sri, base_imponible, porcentaje, valor, numero_comprobante,
                                 fecha_emision, fecha_registro, usuario, observacion
                            FROM retenciones_recibidas WHERE venta_id = ?1
                           ORDER BY tipo, fecha_registro, id)");
  st.bind(1, a.venta_id);
  std::vector<RetencionRecibida> out;
  while (st.step()) out.push_back(filas::leer<RetencionRecibida>(st, Rigor::TipadaEstricta));
  return out;
}

// Figures for the sale's screen: a sum that cannot be read shows as 0.
Result<TotalesRetenciones> total_retenciones_venta(Context& ctx, RetencionesVentaArgs a) {
  auto c = ctx.db->lectura();
  TotalesRetenciones t;
  t.total_renta = suma_o_cero(
      *c, "SELECT COALESCE(SUM(valor), 0) FROM retenciones_recibidas WHERE venta_id = ?1 AND tipo = 'RENTA'", a.venta_id);
  t.total_iva = suma_o_cero(
      *c, "SELECT COALESCE(SUM(valor), 0) FROM retenciones_recibidas WHERE venta_id = ?1 AND tipo = 'IVA'", a.venta_id);
  t.total = t.total_renta + t.total_iva;
  try {
    t.cantidad = c->scalar_i64("SELECT COUNT(*) FROM retenciones_recibidas WHERE venta_id = ?1", a.venta_id).value_or(0);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return t;
}

}  // namespace

void register_retenciones(CommandRegistry& reg) {
  // A withholding the customer made on a sale is recorded by whoever takes
  // the customer's payments (cobra_caja), not by purchases.
  reg.add(Declaracion{"registrar_retencion", Modo::Sync, Area::Compras}
              .con_permiso("cobra_caja", "No tiene permiso para registrar retenciones de clientes. Pida a un administrador el permiso de cobrar.")
              .desde_red(),
          registrar_retencion);
  reg.add(Declaracion{"eliminar_retencion", Modo::Sync, Area::Compras}.con_permiso("gestionar_compras"), eliminar_retencion);
  reg.add(Declaracion{"listar_retenciones_venta", Modo::Sync, Area::Compras}.con_sesion().desde_red().solo_lectura(), listar_retenciones_venta);
  reg.add(Declaracion{"total_retenciones_venta", Modo::Sync, Area::Compras}.con_sesion().desde_red().solo_lectura(), total_retenciones_venta);
}

}  // namespace pos

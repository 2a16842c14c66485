#include "servicio_tecnico/cobro.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "db/filas.hpp"
#include "db/idempotencia.hpp"
#include "records/ventas.hpp"
#include "servicio_tecnico/comun.hpp"
#include "servicio_tecnico/items_orden.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "util/money.hpp"
#include "util/texto.hpp"
#include "ventas/ventas.hpp"
#include "ventas/ventas_comun.hpp"
#include "util/campos_json.hpp"

namespace pos::servicio_tecnico {

namespace {

constexpr double kTolerancia = 0.001;

// What the charge reads of the order.
struct CabeceraCobro {
  std::optional<int64_t> cliente_id;
  double monto_final = 0;
  std::string numero;
  std::string equipo_descripcion;
  std::string estado;
  std::optional<int64_t> venta_id;
  POS_RECORD(CabeceraCobro, POS_ALL, POS_OPT(cliente_id), POS_REQ(monto_final), POS_REQ(numero),
             POS_REQ(equipo_descripcion), POS_REQ(estado), POS_OPT(venta_id))
};

// What a line needs of its product: its name and VAT for a spare part, its
// kind for a combo.
struct ProductoCobro {
  std::string nombre;
  double iva_porcentaje = 0;
  int64_t incluye_iva = 0;
  std::string tipo_producto;
  int64_t componentes = 0;
  POS_RECORD(ProductoCobro, POS_ALL, POS_REQ(nombre), POS_REQ(iva_porcentaje), POS_REQ(incluye_iva),
             POS_REQ(tipo_producto), POS_REQ(componentes))
};

std::optional<ProductoCobro> producto_del_cobro(Conn& c, int64_t id) {
  auto st = c.prepare(R"(SELECT nombre, COALESCE(iva_porcentaje, 0) AS iva_porcentaje,
      COALESCE(incluye_iva, 0) AS incluye_iva, COALESCE(tipo_producto, 'SIMPLE') AS tipo_producto,
      (SELECT COUNT(*) FROM producto_componentes WHERE producto_padre_id = productos.id) AS componentes
      FROM productos WHERE id = ?1)");
  st.bind_all(id);
  if (!st.step()) return std::nullopt;
  return filas::leer<ProductoCobro>(st, filas::Rigor::Convertida);
}

// A flexible combo sold from an order takes all of its component rows, as
// a fixed one does.
void con_componentes(Conn& c, VentaDetalle& d) {
  if (!d.producto_id) return;
  auto p = producto_del_cobro(c, *d.producto_id);
  if (!p || p->tipo_producto != "COMBO_FLEXIBLE") return;
  std::vector<ComboSeleccion> sel;
  auto st = c.prepare("SELECT producto_hijo_id, cantidad, grupo_id FROM producto_componentes WHERE producto_padre_id = ?1");
  st.bind_all(*d.producto_id);
  while (st.step()) sel.push_back({st.i64(0), st.num(1), st.opt_i64(2)});
  if (!sel.empty()) d.combo_seleccion = std::move(sel);
}

// The spare parts given for an order without items; each must name a product
// of the catalogue and a positive quantity.
Result<std::vector<VentaDetalle>> lineas_repuestos(Conn& c, const json& elementos) {
  std::vector<VentaDetalle> out;
  if (!elementos.is_array()) return out;
  for (size_t i = 0; i < elementos.size(); ++i) {
    const json& e = elementos[i];
    const json* id = miembro(e, "producto_id");
    const json* cant = miembro(e, "cantidad");
    const json* precio = miembro(e, "precio_unitario");
    if (!id || !id->is_number_integer())
      return fail(TipoError::Invalido, fmt::format("El repuesto #{} no indica el producto. Elíjalo del catálogo.", i + 1));
    const int64_t producto_id = id->get<int64_t>();
    auto p = producto_del_cobro(c, producto_id);
    if (!p) return fail(TipoError::NoEncontrado, fmt::format("El repuesto #{} no existe en el catálogo (producto {}).", i + 1, producto_id));
    const double q = cant && cant->is_number() ? cant->get<double>() : 0.0;
    const double pu = precio && precio->is_number() ? precio->get<double>() : 0.0;
    if (!(q > 0) || !std::isfinite(q))
      return fail(TipoError::Invalido, fmt::format("La cantidad del repuesto '{}' debe ser mayor a 0.", p->nombre));
    if (!(pu >= 0) || !std::isfinite(pu))
      return fail(TipoError::Invalido, fmt::format("El precio del repuesto '{}' no puede ser negativo.", p->nombre));
    out.push_back(
        servicio::linea_venta_orden(producto_id, p->nombre, q, pu, p->iva_porcentaje, p->incluye_iva != 0));
  }
  return out;
}

// The payments the screen gave: each amount must be a positive number.
Result<std::vector<PagoCobro>> pagos_dados(const PedidoCobro& p, double saldo) {
  if (!p.pagos.is_null()) {
    if (!p.pagos.is_array()) return fail(TipoError::Invalido, "Los pagos deben ser una lista");
    for (size_t i = 0; i < p.pagos.size(); ++i) {
      const json* m = miembro(p.pagos[i], "monto");
      if (!m || !m->is_number() || !(m->get<double>() > 0) || !std::isfinite(m->get<double>()))
        return fail(TipoError::Invalido, fmt::format("El pago #{} debe tener un monto mayor a 0.", i + 1));
    }
    auto leidos = leer_pagos_cobro(p.pagos);
    // Forms are stored as the cash rules read them ("EFECTIVO", not " efectivo").
    for (auto& x : leidos) x.forma_pago = a_mayusculas(recortar_blancos(x.forma_pago));
    return leidos;
  }
  std::vector<PagoCobro> out;
  const std::string forma = a_mayusculas(recortar_blancos(p.forma_pago.value_or("EFECTIVO")));
  if (p.monto_recibido) {
    const double m = *p.monto_recibido;
    if (!std::isfinite(m) || m < 0 || (m == 0 && saldo > kTolerancia))
      return fail(TipoError::Invalido, "El monto recibido debe ser mayor a 0.");
    if (m > 0) out.push_back({forma, round_cents(m), std::nullopt, std::nullopt});
  } else if (saldo > 0) {
    out.push_back({forma, saldo, std::nullopt, std::nullopt});
  }
  return out;
}

// The charge a key already made: its order and its sale.
struct CobroHecho {
  int64_t orden_id = 0;
  int64_t venta_id = 0;
  POS_RECORD(CobroHecho, POS_ALL, POS_REQ(orden_id), POS_REQ(venta_id))
};

}  // namespace

// A repair's charge carries its key among its arguments, from the window and
// the phones alike: one sender for the store.
constexpr std::string_view kOrigenCobro = "servicio_tecnico";

Result<int64_t> cobrar_orden(const Context& ctx, Conn& c, const SesionActiva& s, const PedidoCobro& p) {
  Transaction tx(c);

  // A retry of a charge whose reply was lost answers the sale it made.
  if (p.clave_idempotencia) {
    if (!idempotencia::clave_valida(*p.clave_idempotencia))
      return fail(TipoError::Invalido, "La clave del cobro no es válida. Vuelva a abrir el cobro.");
    std::optional<std::string> r;
    try {
      r = idempotencia::respuesta_de(c, *p.clave_idempotencia, kOrigenCobro, "cobrar_orden_servicio",
                                     std::to_string(p.orden_id));
    } catch (const idempotencia::ClaveAjena&) {
      return fail(idempotencia::error_clave_ajena("Esta clave de cobro ya se usó con otra orden. Vuelva a abrir el cobro."));
    }
    if (r) return rec::read<CobroHecho>(rec::parse_json(*r)).venta_id;
  }

  CabeceraCobro o;
  {
    auto st = c.prepare(R"(SELECT cliente_id, monto_final, numero, equipo_descripcion, estado, venta_id
                           FROM ordenes_servicio WHERE id = ?1)");
    st.bind_all(p.orden_id);
    if (!st.step()) return fail(TipoError::NoEncontrado, "Orden no encontrada");
    o = filas::leer<CabeceraCobro>(st, filas::Rigor::TipadaEstricta);
  }
  if (const servicio::EstadoOrden estado{o.estado, o.venta_id}; !estado.acciones().cobrar) {
    if (o.venta_id)
      return fail(TipoError::Conflicto, fmt::format("La orden {} ya fue cobrada (venta #{}). No se puede cobrar otra vez.", o.numero,
                              *o.venta_id));
    if (estado.cancelada()) return fail(TipoError::Invalido, fmt::format("La orden {} está cancelada. No se puede cobrar.", o.numero));
    return fail(TipoError::Conflicto, fmt::format("La orden {} ya fue entregada. No se puede cobrar otra vez.", o.numero));
  }

  // Lines: the order's items, else its final amount and the spare parts given.
  std::vector<VentaDetalle> items = servicio::lineas_venta_orden(c, p.orden_id);
  if (items.empty()) {
    if (o.monto_final > 0)
      items.push_back(servicio::linea_venta_orden(std::nullopt,
                                                  fmt::format("Servicio: {} - {}", o.numero, o.equipo_descripcion),
                                                  1.0, round_cents(o.monto_final), 0.0, false));
    auto rep = lineas_repuestos(c, p.items_repuestos);
    if (!rep) return std::unexpected(rep.error());
    for (auto& d : *rep) items.push_back(std::move(d));
  }
  if (items.empty()) return fail(TipoError::Invalido, "La orden no tiene ítems para cobrar. Agregue productos o servicios primero.");
  for (auto& d : items) con_componentes(c, d);
  if (p.series) series::repartir(items, *p.series);

  // Amounts, in cents as the sale stores them.
  const double total = ventas::calcular_totales(items, 0).total;
  const double retenido =
      round_cents(c.scalar_num("SELECT COALESCE(SUM(monto), 0) FROM st_abonos WHERE orden_id = ?1 AND estado = 'HOLDING'",
                               p.orden_id)
                      .value_or(0.0));
  const double aplicado = std::min(retenido, total);
  const double saldo = round_cents(std::max(0.0, total - retenido));

  auto pagos = pagos_dados(p, saldo);
  if (!pagos) return std::unexpected(pagos.error());
  double pagado = 0, efectivo = 0;
  for (const auto& x : *pagos) {
    pagado += x.monto;
    if (x.forma_pago == "EFECTIVO") efectivo += x.monto;
  }
  pagado = round_cents(pagado);
  efectivo = round_cents(efectivo);
  const double cambio = efectivo > 0 && pagado > saldo ? round_cents(std::min(efectivo, pagado - saldo)) : 0.0;
  const double pendiente = round_cents(std::max(0.0, saldo - pagado));

  if (pagado - cambio > saldo + kTolerancia)
    return fail(TipoError::Invalido, fmt::format("Los pagos que no son en efectivo ({}) superan el saldo a cobrar ({}). Corrija "
                            "los montos.",
                            dinero(pagado - efectivo), dinero(saldo)));
  if (saldo > kTolerancia && saldo > pagado + kTolerancia && !p.permitir_saldo_pendiente)
    return fail(TipoError::Invalido, fmt::format("El monto pagado ({}) no cubre el saldo ({}) después de abonos ({}). Marque "
                            "'Permitir saldo pendiente' si quiere entregar con saldo.",
                            dinero(pagado), dinero(saldo), dinero(retenido)));
  if (p.garantia_dias && *p.garantia_dias < 0) return fail(TipoError::Invalido, "Los días de garantía no pueden ser negativos.");

  // The sale's payment parts add up to its total: what was paid now (the
  // change handed back out of the cash), the advances, and the balance left,
  // which the customer owes.
  std::vector<PagoMixto> partes;
  double vuelto = cambio;
  for (auto it = pagos->rbegin(); it != pagos->rend(); ++it) {
    double m = it->monto;
    if (vuelto > 0 && it->forma_pago == "EFECTIVO") {
      const double quita = std::min(vuelto, m);
      m = round_cents(m - quita);
      vuelto = round_cents(vuelto - quita);
    }
    if (m > 0) partes.insert(partes.begin(), PagoMixto{it->forma_pago, m, it->banco_id, it->referencia});
  }
  if (aplicado > 0) partes.push_back(PagoMixto{std::string(kFormaAbono), aplicado});
  if (pendiente > 0) partes.push_back(PagoMixto{"CREDITO", pendiente});

  NuevaVenta v;
  v.cliente_id = o.cliente_id;
  v.items = items;
  v.forma_pago = partes.size() == 1 ? partes.front().forma_pago : "EFECTIVO";
  v.monto_recibido = pagado;
  v.tipo_documento = "NOTA_VENTA";
  v.observacion = retenido > 0 ? fmt::format("Servicio Técnico {} - {} (Abonos aplicados: {})", o.numero,
                                             o.equipo_descripcion, dinero(retenido))
                               : fmt::format("Servicio Técnico {} - {}", o.numero, o.equipo_descripcion);
  if (!partes.empty()) v.pagos = partes;

  auto venta = registrar_venta_en(ctx, c, s, v);
  if (!venta) return std::unexpected(venta.error());
  const int64_t venta_id = *venta->venta.id;

  // The sale keeps what the customer handed over and the change given.
  c.run("UPDATE ventas SET monto_recibido = ?1, cambio = ?2 WHERE id = ?3", pagado, cambio, venta_id);
  if (retenido > 0)
    c.run(R"(UPDATE st_abonos SET estado = 'APLICADO', venta_id_aplicado = ?1,
             fecha_aplicado = datetime('now','localtime') WHERE orden_id = ?2 AND estado = 'HOLDING')",
          venta_id, p.orden_id);
  const std::string estado(pendiente > kTolerancia ? kEntregadoParcial : kEntregado);
  c.run(R"(UPDATE ordenes_servicio SET venta_id = ?1, monto_final = ?2, saldo_pendiente = ?3, estado = ?4,
           fecha_entrega = datetime('now','localtime'), garantia_dias = COALESCE(?5, garantia_dias) WHERE id = ?6)",
        venta_id, total, pendiente, estado, p.garantia_dias, p.orden_id);
  anotar_movimiento(c, p.orden_id, o.estado, estado,
                    pendiente > kTolerancia ? "Cobrado parcial · saldo pendiente " + dinero(pendiente)
                                            : std::string("Cobrado y entregado"),
                    s.nombre);
  if (p.clave_idempotencia)
    idempotencia::anotar(c, *p.clave_idempotencia, kOrigenCobro, "cobrar_orden_servicio",
                         rec::write(CobroHecho{p.orden_id, venta_id}).dump(), std::to_string(p.orden_id));
  tx.commit();
  return venta_id;
}

}  // namespace pos::servicio_tecnico

namespace pos {

namespace {

struct CobrarArgs {
  int64_t orden_id{};
  std::optional<std::string> forma_pago{};
  std::optional<double> monto_recibido{};
  std::optional<json> items_repuestos{};
  std::optional<json> pagos{};
  std::optional<int64_t> garantia_dias{};
  std::optional<bool> permitir_saldo_pendiente{};
  std::optional<std::string> clave_idempotencia{};
  std::optional<std::vector<series::SeriesDeProducto>> series{};
  POS_RECORD(CobrarArgs, POS_ALL, POS_REQ(orden_id), POS_OPT(forma_pago), POS_OPT(monto_recibido),
             POS_OPT(items_repuestos), POS_OPT(pagos), POS_OPT(garantia_dias), POS_OPT(permitir_saldo_pendiente),
             POS_OPT(clave_idempotencia), POS_OPT(series))
};

Result<int64_t> cobrar_orden_servicio(Context& ctx, CobrarArgs a) {
  auto s = ctx.sesion->get();
  servicio_tecnico::PedidoCobro p;
  p.orden_id = a.orden_id;
  p.forma_pago = a.forma_pago;
  p.monto_recibido = a.monto_recibido;
  p.items_repuestos = a.items_repuestos.value_or(nullptr);
  p.pagos = a.pagos.value_or(nullptr);
  p.garantia_dias = a.garantia_dias;
  p.permitir_saldo_pendiente = a.permitir_saldo_pendiente.value_or(false);
  p.clave_idempotencia = a.clave_idempotencia;
  p.series = std::move(a.series);
  auto db = ctx.db->lock();
  return servicio_tecnico::cobrar_orden(ctx, *db, *s, p);
}

}  // namespace

void register_servicio_tecnico_cobro(CommandRegistry& reg) {
  reg.add(Declaracion{"cobrar_orden_servicio", Modo::Sync, Area::ServicioTecnico}.con_sesion()
              .con_sesion("Debe iniciar sesión para cobrar órdenes de servicio")
              .con_algun_permiso({"gestionar_servicio_tecnico", "ver_servicio_tecnico"})
              .desde_red(),
          cobrar_orden_servicio);
}

}  // namespace pos

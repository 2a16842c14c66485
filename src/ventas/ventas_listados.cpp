// Retrieval of one sale and the sale listings: by day, by the signed-in
// user's cash session, by recency, and the payment parts of a sale.
#include <algorithm>

#include "app/paginas.hpp"
#include "ventas/ventas.hpp"
#include "ventas/ventas_comun.hpp"
#include "ventas/ventas_filas.hpp"
#include "reglas/acciones_venta.hpp"
#include "reglas/caja.hpp"
#include "util/fecha_local.hpp"

namespace pos::ventas {

namespace {

using filas::kColumnasVenta;

struct ObtenerVentaArgs {
  int64_t id{};
  POS_RECORD(ObtenerVentaArgs, POS_ALL, POS_REQ(id))
};

// The customer of a sale with its e-mail (blank addresses read as none), or
// nothing when the customer row is gone.
std::optional<ClienteDeVenta> cliente_de_venta(Conn& c, int64_t cliente_id) {
  try {
    auto st = c.prepare("SELECT id, NULLIF(TRIM(email), '') FROM clientes WHERE id = ?1");
    st.bind_all(cliente_id);
    if (!st.step()) return std::nullopt;
    return ClienteDeVenta{st.i64(0), st.opt_text(1)};
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return std::nullopt;
  }
}

Result<VentaObtenida> obtener_venta(Context& ctx, ObtenerVentaArgs a) {
  auto& id = a.id;
  auto db = ctx.db->lectura();
  Conn& c = *db;

  auto guardada = leer_venta_guardada(c, id);
  if (!guardada) return fail(guardada.error());
  VentaObtenida out;
  out.venta = std::move(guardada->venta);
  out.detalles = std::move(guardada->detalles);
  out.cliente_nombre = std::move(guardada->cliente_nombre);
  if (out.venta.cliente_id) out.cliente = cliente_de_venta(c, *out.venta.cliente_id);
  return out;
}

// A page of a day's sales as the screen shows them: the standing sales
// newest first, then the voided ones newest first; at most `limite` (100
// when none is named) after the sale the previous page ended on (whether it
// was voided, `despuesAnulada`, its `despuesFecha` and `despuesId`). A busy
// shop's day is ten thousand sales.
struct ListarVentasDiaArgs {
  std::string fecha{};
  std::optional<int64_t> despues_anulada;
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarVentasDiaArgs, POS_ALL, POS_REQ(fecha), POS_OPT(despues_anulada), POS_OPT(despues_fecha),
             POS_OPT(despues_id), POS_OPT(limite))
};

constexpr int64_t kVentasPorPaginaDelListado = 100;

// The size of a page a caller asked for, within the command's declared one.
int64_t tamano_de_pagina(std::string_view comando, const std::optional<int64_t>& limite) {
  return std::clamp<int64_t>(limite.value_or(kVentasPorPaginaDelListado), 1, tope_de_pagina(comando));
}

// After a page, its last sale (?4 its date, ?5 its id) bounds the date
// index's range from above, so a page deep in a long day starts where the
// last one ended, newest first (the id cuts the ties of one instant).
constexpr const char* kTrasVentaReciente = "v.fecha <= ?4 AND (v.fecha < ?4 OR v.id < ?5)";

Result<std::vector<VentaListada>> listar_ventas_dia(Context& ctx, ListarVentasDiaArgs a) {
  // A busy day is long and the phones ask for it often: it is read through
  // the reading connection, so the tills' sales never wait for it.
  auto db = ctx.db->lectura();
  const int64_t limite = tamano_de_pagina("listar_ventas_dia", a.limite);
  const bool despues = a.despues_fecha && a.despues_id;
  const int64_t desde_anuladas = despues && a.despues_anulada.value_or(0) != 0 ? 1 : 0;
  std::vector<VentaListada> out;
  // The standing sales, then the voided ones: each part in the date index's
  // order (a sort of the whole day per page would read every sale of it).
  // The range finds the day's sales through idx_ventas_fecha; date() keeps
  // exactly the rows whose date is that day.
  for (int64_t anuladas = desde_anuladas; anuladas <= 1 && static_cast<int64_t>(out.size()) < limite; ++anuladas) {
    const bool tras = despues && anuladas == desde_anuladas;
    Consulta q(*db, std::string("SELECT ") + kColumnasVenta + R"(,
        COALESCE(v.tipo_estado, 'COMPLETADA') as tipo_estado, COALESCE(v.anulada, 0) as anulada, v.caja_id, )" +
                        filas::kColumnasListadoVenta + " " + filas::kDesdeVentaConCliente + R"(
        WHERE v.fecha >= date(?1) AND )" +
                        (tras ? std::string("+v.fecha < date(?1, '+1 day') AND ") + kTrasVentaReciente
                              : std::string("v.fecha < date(?1, '+1 day')")) +
                        R"( AND date(v.fecha) = date(?1) AND (COALESCE(v.anulada, 0) != 0) = ?2
        ORDER BY v.fecha DESC, v.id DESC LIMIT ?3)");
    q.bind_all(a.fecha, anuladas, limite - static_cast<int64_t>(out.size()));
    if (tras) {
      q.bind(4, *a.despues_fecha);
      q.bind(5, *a.despues_id);
    }
    const auto lector = filas::lector_venta_listada(q.stmt(), filas::Rigor::Tipada);
    const auto en_sri = filas::lector_documento_en_sri(q.stmt());
    while (q.step()) out.push_back(reglas::con_acciones(lector.leer(), en_sri.leer().documento_en_sri != 0));
  }
  return out;
}

struct ListarPagosVentaArgs {
  int64_t venta_id{};
  POS_RECORD(ListarPagosVentaArgs, POS_ALL, POS_REQ(venta_id))
};

// One payment part of a sale with its bank's name (keys in ascending order).
// The voucher picture stays out (null); `tiene_comprobante` says whether
// there is one.
struct PagoVentaListado {
  std::optional<int64_t> banco_id;
  std::optional<std::string> banco_nombre;
  std::optional<std::string> comprobante_imagen;
  std::string forma_pago;
  int64_t id = 0;
  double monto = 0;
  std::optional<std::string> referencia;
  bool tiene_comprobante = false;
  POS_RECORD(PagoVentaListado, POS_ALL, POS_OPT(banco_id), POS_OPT(banco_nombre), POS_OPT(comprobante_imagen),
             POS_REQ(forma_pago), POS_REQ(id), POS_REQ(monto), POS_OPT(referencia), POS_REQ(tiene_comprobante))
};
// `pagos_venta pv` with its bank account `cb` joined.
constexpr const char* kColumnasPagoVenta = R"(pv.id, pv.forma_pago, pv.monto, pv.banco_id, pv.referencia,
    )" POS_TIENE_COMPROBANTE("pv.comprobante_imagen") R"( AS tiene_comprobante, cb.nombre as banco_nombre)";

Result<std::vector<PagoVentaListado>> listar_pagos_venta(Context& ctx, ListarPagosVentaArgs a) {
  auto& venta_id = a.venta_id;
  auto db = ctx.db->lectura();
  Consulta q(*db, std::string("SELECT ") + kColumnasPagoVenta + R"(
      FROM pagos_venta pv LEFT JOIN cuentas_banco cb ON pv.banco_id = cb.id
      WHERE pv.venta_id = ?1 ORDER BY pv.id)");
  q.bind_all(venta_id);
  std::vector<PagoVentaListado> out;
  while (q.step()) out.push_back(filas::leer<PagoVentaListado>(q.stmt(), filas::Rigor::TipadaEstricta));
  return out;
}

// A page of the sales of the user's cash session, newest first: at most
// `limite` (100 when none is named) after the sale (`despuesFecha`,
// `despuesId`) the previous page ended on.
struct ListarVentasSesionCajaArgs {
  std::optional<std::string> despues_fecha;
  std::optional<int64_t> despues_id;
  std::optional<int64_t> limite;
  POS_RECORD(ListarVentasSesionCajaArgs, POS_ALL, POS_OPT(despues_fecha), POS_OPT(despues_id), POS_OPT(limite))
};

Result<std::vector<VentaListada>> listar_ventas_sesion_caja(Context& ctx, ListarVentasSesionCajaArgs a) {
  auto s = ctx.sesion->get();
  auto db = ctx.db->lectura();
  Conn& c = *db;

  // From the opening of the user's latest session open or opened today.
  const std::string inicio = reglas::inicio_caja_del_usuario(c, s->usuario_id);
  const bool despues = a.despues_fecha && a.despues_id;

  // The lower bound on fecha, implied by the condition after it, lets
  // idx_ventas_fecha read only the session's sales, newest first.
  Consulta q(c, std::string("SELECT ") + kColumnasVenta + R"(,
      COALESCE(v.tipo_estado, 'COMPLETADA') as tipo_estado, v.caja_id, )" +
                    filas::kColumnasListadoVenta + " " + filas::kDesdeVentaConCliente + R"(
      WHERE v.fecha >= MIN(?1, date('now','localtime'))
        AND (v.fecha >= ?1 OR date(v.fecha) = date('now','localtime')) AND COALESCE(v.anulada, 0) = 0)" +
                    (despues ? std::string(" AND ") + kTrasVentaReciente : std::string()) + R"(
      ORDER BY v.fecha DESC, v.id DESC LIMIT ?3)");
  q.bind(1, inicio);
  q.bind(3, tamano_de_pagina("listar_ventas_sesion_caja", a.limite));
  if (despues) {
    q.bind(4, *a.despues_fecha);
    q.bind(5, *a.despues_id);
  }
  std::vector<VentaListada> out;
  const auto lector = filas::lector_venta_listada(q.stmt(), filas::Rigor::Tipada);
  const auto en_sri = filas::lector_documento_en_sri(q.stmt());
  while (q.step()) out.push_back(reglas::con_acciones(lector.leer(), en_sri.leer().documento_en_sri != 0));
  return out;
}

struct ListarDocumentosRecientesArgs {
  std::optional<int64_t> limite{};
  POS_RECORD(ListarDocumentosRecientesArgs, POS_ALL, POS_OPT(limite))
};

// `ventas v` with its customer `c` joined; a document without a date reads as now.
constexpr const char* kColumnasDocumentoReciente = R"(v.id, v.numero,
    COALESCE(v.tipo_estado, 'COMPLETADA') AS tipo_estado, v.tipo_documento, c.nombre AS cliente_nombre, v.total,
    COALESCE(v.fecha, datetime('now','localtime')) AS fecha, COALESCE(v.estado, '') AS estado,
    COALESCE(v.estado_sri, 'NO_APLICA') AS estado_sri, COALESCE(v.anulada, 0) AS anulada)";

// The state columns a latest document's actions are decided from.
struct EstadoDocumentoReciente {
  std::string estado;
  std::string estado_sri;
  int64_t anulada = 0;
  POS_RECORD(EstadoDocumentoReciente, POS_ALL, POS_REQ(estado), POS_REQ(estado_sri), POS_REQ(anulada))
};

Result<std::vector<DocumentoReciente>> listar_documentos_recientes(Context& ctx, ListarDocumentosRecientesArgs a) {
  auto limite = a.limite.value_or(15);
  auto db = ctx.db->lectura();
  Consulta q(*db, std::string("SELECT ") + kColumnasDocumentoReciente + R"(
      FROM ventas v LEFT JOIN clientes c ON v.cliente_id = c.id ORDER BY v.id DESC LIMIT ?1)");
  q.bind_all(limite);
  std::vector<DocumentoReciente> out;
  while (q.step()) {
    auto d = filas::leer<DocumentoReciente>(q.stmt(), filas::Rigor::TipadaEstricta);
    const auto e = filas::leer<EstadoDocumentoReciente>(q.stmt(), filas::Rigor::TipadaEstricta);
    d.acciones = reglas::acciones_documento_reciente({.tipo_documento = d.tipo_documento,
                                                      .estado_sri = e.estado_sri,
                                                      .tipo_estado = d.tipo_estado,
                                                      .estado = e.estado,
                                                      .anulada = e.anulada != 0});
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace

void agregar_listados(CommandRegistry& reg) {
  reg.add(Declaracion{"obtener_venta", Modo::Sync, Area::Ventas}.con_sesion().desde_red().solo_lectura(), obtener_venta);
  // Every user's sales of a day are the reports' (the sales screen shows them
  // only to whoever may see reports; a cashier reads the sales of their own
  // session), as the other listings of the whole shop's sales.
  reg.add(Declaracion{"listar_ventas_dia", Modo::Sync, Area::Ventas}
              .con_permiso("ver_reportes", "No tiene permiso para ver reportes")
              .desde_red(),
          listar_ventas_dia);
  reg.add(Declaracion{"listar_pagos_venta", Modo::Sync, Area::Ventas}.con_sesion().solo_lectura(), listar_pagos_venta);
  reg.add(Declaracion{"listar_ventas_sesion_caja", Modo::Sync, Area::Ventas}.con_sesion().desde_red().solo_lectura(),
          listar_ventas_sesion_caja);
  reg.add(Declaracion{"listar_documentos_recientes", Modo::Sync, Area::Ventas}.con_sesion().solo_lectura(), listar_documentos_recientes);
}

}  // namespace pos::ventas

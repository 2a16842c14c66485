// The credit notes and returns as the screens list them: by date range, by
// day, since the signed-in user's cash session opened, and one with its lines.
#include "app/guards.hpp"
#include "db/fallos_de_registro.hpp"
#include "comprobantes/notas_credito.hpp"
#include "ventas/ventas_filas.hpp"
#include "reglas/caja.hpp"
#include "util/fecha_local.hpp"

namespace pos {

namespace {

const std::string kSelectPeriodo = std::string("SELECT ") + kColumnasNotaCreditoPeriodo +
                                   " FROM notas_credito nc JOIN ventas v ON nc.venta_id = v.id ";

}  // namespace

Result<NotaCredito> leer_nota_credito_listada(Conn& c, int64_t id) {
  Consulta q(c, kSelectPeriodo + "WHERE nc.id = ?1");
  q.bind_all(id);
  if (!q.step()) return fail(TipoError::NoEncontrado, "Nota de crédito no encontrada");
  return fila_nota_credito_periodo(q);
}

namespace {

// The date conditions compare `fecha` with a range on its text first, so
// idx_pos_notas_credito_fecha narrows the rows, then with date() for the
// exact rule (a date text the database cannot read matches nothing).
struct ListarNotasCreditoArgs {
  std::string fecha_desde{};
  std::string fecha_hasta{};
  std::optional<std::string> estado{};
  POS_RECORD(ListarNotasCreditoArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta), POS_OPT(estado))
};

Result<std::vector<NotaCreditoResumen>> listar_notas_credito(Context& ctx, ListarNotasCreditoArgs a) {
  auto db = ctx.db->lectura();
  Consulta q(*db, std::string("SELECT ") + kColumnasNotaCreditoResumen + " " + kDesdeNotaCredito + R"(
      WHERE nc.fecha >= date(?1) AND nc.fecha < date(?2, '+1 day')
        AND date(nc.fecha) >= date(?1) AND date(nc.fecha) <= date(?2)
        AND (?3 IS NULL OR nc.estado_sri = ?3)
      ORDER BY nc.fecha DESC)");
  q.bind_all(a.fecha_desde, a.fecha_hasta, a.estado);
  std::vector<NotaCreditoResumen> out;
  while (q.step()) out.push_back(fila_nota_credito_resumen(q));
  return out;
}

struct ObtenerNotaCreditoArgs {
  int64_t nc_id{};
  POS_RECORD(ObtenerNotaCreditoArgs, POS_ALL, POS_REQ(nc_id))
};

Result<NotaCreditoConLineas> obtener_nota_credito(Context& ctx, ObtenerNotaCreditoArgs a) {
  auto db = ctx.db->lock();
  Conn& c = *db;
  NotaCreditoConLineas out;
  try {
    Consulta q(c, std::string("SELECT ") + kColumnasNotaCreditoDetalle + " " + kDesdeNotaCredito + " WHERE nc.id = ?1");
    q.bind_all(a.nc_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "Nota de crédito no encontrada");
    out.header = fila_nota_credito_detalle(q);
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(fallo_de_lectura(e));
  }
  Consulta q(c, std::string("SELECT ") + kColumnasLineaNotaCredito + R"(
      FROM nota_credito_detalles d JOIN productos p ON d.producto_id = p.id
      WHERE d.nota_credito_id = ?1 ORDER BY d.id)");
  q.bind_all(a.nc_id);
  while (q.step()) out.items.push_back(fila_nota_credito_item(q));
  return out;
}


struct ListarNotasCreditoDiaArgs {
  std::string fecha{};
  POS_RECORD(ListarNotasCreditoDiaArgs, POS_ALL, POS_REQ(fecha))
};

Result<std::vector<NotaCredito>> listar_notas_credito_dia(Context& ctx, ListarNotasCreditoDiaArgs a) {
  auto db = ctx.db->lectura();
  Consulta q(*db, kSelectPeriodo + R"(WHERE nc.fecha >= date(?1) AND nc.fecha < date(?1, '+1 day')
      AND date(nc.fecha) = date(?1) ORDER BY nc.fecha DESC)");
  q.bind_all(a.fecha);
  std::vector<NotaCredito> out;
  while (q.step()) out.push_back(fila_nota_credito_periodo(q));
  return out;
}

Result<std::vector<NotaCredito>> listar_notas_credito_sesion_caja(Context& ctx, SinArgs) {
  auto s = ctx.sesion->get();
  auto db = ctx.db->lectura();
  Conn& c = *db;
  // From the opening of the user's latest session open or opened today.
  const std::string inicio = reglas::inicio_caja_del_usuario(c, s->usuario_id);
  Consulta q(c, kSelectPeriodo + "WHERE nc.fecha >= ?1 ORDER BY nc.fecha DESC");
  q.bind_all(inicio);
  std::vector<NotaCredito> out;
  while (q.step()) out.push_back(fila_nota_credito_periodo(q));
  return out;
}

}  // namespace

void agregar_listados_notas_credito(CommandRegistry& reg) {
  reg.add(Declaracion{"listar_notas_credito", Modo::Sync, Area::NotasYGuias}.con_sesion().desde_red().solo_lectura(), listar_notas_credito);
  reg.add(Declaracion{"obtener_nota_credito", Modo::Sync, Area::NotasYGuias}.lista_acotada("one credit note and its lines").con_sesion().desde_red(), obtener_nota_credito);
  // Every user's credit notes of a day, as the day's sales.
  reg.add(Declaracion{"listar_notas_credito_dia", Modo::Sync, Area::NotasYGuias}.con_permiso("ver_reportes", "No tiene permiso para ver reportes").desde_red().solo_lectura(),
          listar_notas_credito_dia);
  reg.add(Declaracion{"listar_notas_credito_sesion_caja", Modo::Sync, Area::NotasYGuias}.con_sesion().desde_red().solo_lectura(),
          listar_notas_credito_sesion_caja);
}

}  // namespace pos

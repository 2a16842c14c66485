// The guides' lists and summary, their transport data, and the vehicles,
// drivers and plates that the guide screens suggest.
#include <string>

#include "comprobantes/guias.hpp"
#include "db/fallos_de_registro.hpp"
#include "ventas/ventas_filas.hpp"
#include "db/filas_guias.hpp"
#include "records/guias.hpp"
#include "records/ventas.hpp"
#include "reglas/acciones_venta.hpp"
#include "reglas/ciclo_documento.hpp"
#include "util/texto.hpp"

namespace pos::guias {

namespace {

// --- Lists --------------------------------------------------------------------

struct ListarGuiasRemisionArgs {
  // All four filters are optional and add up with AND; with none given, each delivery guide is
  // listed.
  std::optional<std::string> fecha_desde{};
  std::optional<std::string> fecha_hasta{};
  std::optional<int64_t> cliente_id{};
  std::optional<std::string> estado{};
  POS_RECORD(ListarGuiasRemisionArgs, POS_ALL, POS_OPT(fecha_desde), POS_OPT(fecha_hasta), POS_OPT(cliente_id),
             POS_OPT(estado))
};

// Newest first through idx_pos_ventas_guias (kind, date), without a sort; a
// date filter is also a range on the date text so that index narrows the rows.
Result<std::vector<GuiaListada>> listar_guias_remision(Context& ctx, ListarGuiasRemisionArgs a) {
  // Either void mark closes a note; both are read for its actions.
  std::string sql = std::string("SELECT ") + filas::kColumnasVenta + R"(, v.tipo_estado,
      cl.nombre as cliente_nombre, v.despacho_estado, COALESCE(v.anulada, 0) AS anulada
      FROM ventas v LEFT JOIN cuentas_banco cb ON v.banco_id = cb.id LEFT JOIN clientes cl ON v.cliente_id = cl.id
      WHERE v.tipo_estado = 'GUIA_REMISION')";
  // Each filter has its own parameter number; the state's condition is
  // always there (true when ?4 is null), so the statement always takes four.
  if (a.fecha_desde) sql += " AND v.fecha >= date(?1) AND date(v.fecha) >= date(?1)";
  // The upper bound is the start of the next day, so the whole last day counts: with fecha_hasta
  // 2024-03-31 a row stamped 2024-03-31 18:45:00 is below 2024-04-01 and stays in. The second
  // condition repeats the test on the calendar day itself.
  if (a.fecha_hasta) sql += " AND v.fecha < date(?2, '+1 day') AND date(v.fecha) <= date(?2)";
  if (a.cliente_id) sql += " AND v.cliente_id = ?3";
  // "CERRADA" asks for the notes the summary counts as closed: turned into a
  // sale (FACTURADA, or COMPLETADA on older rows) and not voided.
  sql += R"( AND (?4 IS NULL OR v.estado = ?4 OR (?4 = 'CERRADA' AND v.estado IN ('FACTURADA', 'COMPLETADA')
                                                 AND COALESCE(v.anulada, 0) = 0)) ORDER BY v.fecha DESC)";

  auto db = ctx.db->lectura();
  Consulta q(*db, sql);
  // The position here is the parameter number in the SQL, so this order must follow ?1 to ?4
  // whichever filters were added above.
  q.bind_all(a.fecha_desde, a.fecha_hasta, a.cliente_id, a.estado);
  std::vector<GuiaListada> out;
  while (q.step()) {
    GuiaListada v{fila_guia_listado(q)};
    // The actions have to be worked out before the resets below, because the void mark that is
    // cleared there is one of their inputs.
    v.acciones = reglas::acciones_guia(reglas::estado_de_venta(v));
    // These fields arrive with the shared column list or served only the actions; clearing them
    // keeps them out of the rows the list returns.
    v.comprobante_imagen.reset();
    v.caja_id.reset();
    v.guia_placa.reset();
    v.guia_chofer.reset();
    v.guia_direccion_destino.reset();
    v.anulada.reset();
    out.push_back(std::move(v));
  }
  return out;
}

// Unlike the list, the summary needs both ends of the range, and both days are included.
struct ResumenGuiasRemisionArgs {
  std::string fecha_desde{};
  std::string fecha_hasta{};
  POS_RECORD(ResumenGuiasRemisionArgs, POS_ALL, POS_REQ(fecha_desde), POS_REQ(fecha_hasta))
};

// A note is closed once it became a sale: conversion marks it FACTURADA (older
// rows say COMPLETADA); a voided note closed nothing.
Result<ResumenGuias> resumen_guias_remision(Context& ctx, ResumenGuiasRemisionArgs a) {
  auto db = ctx.db->lectura();
  // One pass over the range yields both counts and both totals. A pending note of 10, a FACTURADA
  // one of 20 and a voided FACTURADA one of 5 give abiertas 1, cerradas 1, total_pendiente 10 and
  // total_cerrado 20. SUM over no rows is NULL, hence the outer COALESCE; the totals fall back to
  // 0.0 rather than 0 so that they stay real numbers.
  Consulta q(*db, R"(SELECT
      COALESCE(SUM(CASE WHEN estado = 'PENDIENTE' THEN 1 ELSE 0 END), 0) AS abiertas,
      COALESCE(SUM(CASE WHEN estado IN ('FACTURADA', 'COMPLETADA') AND COALESCE(anulada, 0) = 0
                        THEN 1 ELSE 0 END), 0) AS cerradas,
      COALESCE(SUM(CASE WHEN estado = 'PENDIENTE' THEN total ELSE 0 END), 0.0) AS total_pendiente,
      COALESCE(SUM(CASE WHEN estado IN ('FACTURADA', 'COMPLETADA') AND COALESCE(anulada, 0) = 0
                        THEN total ELSE 0 END), 0.0) AS total_cerrado
      FROM ventas
      WHERE tipo_estado = 'GUIA_REMISION' AND fecha >= date(?1) AND fecha < date(?2, '+1 day')
        AND date(fecha) >= date(?1) AND date(fecha) <= date(?2))");
  q.bind_all(a.fecha_desde, a.fecha_hasta);
  // An aggregate without GROUP BY yields exactly one row even for an empty range, so there is no
  // "no row" case to handle.
  q.step();
  return filas::leer<ResumenGuias>(q.stmt(), filas::Rigor::Tipada);
}

// --- Transport data -------------------------------------------------------------

// Why the transport data of guide `id` may no longer change, or nothing when
// they may (or there is no such guide). What a guide says is what went to the
// authority: once sent, its data stay as they were signed. Lock held.
std::optional<std::string> negativa_editar_guia(Conn& c, int64_t id) {
  // The signed XML is only tested for presence, which avoids loading the document; the test yields
  // 0 or 1. A missing SRI state reads as NO_APLICA and a missing void mark as not voided.
  auto st = c.prepare(R"(SELECT COALESCE(estado_sri, 'NO_APLICA'), xml_firmado IS NOT NULL, COALESCE(anulada, 0)
                           FROM ventas WHERE id = ?1 AND tipo_estado = 'GUIA_REMISION')");
  st.bind_all(id);
  // No row also covers an id that belongs to another kind of sale. The callers cope with it
  // themselves: the read has already answered "not found", and each UPDATE repeats the
  // GUIA_REMISION condition.
  if (!st.step()) return std::nullopt;
  // The decision is left to the shared document rules, asked about the Editar event, which is also
  // the event guia_guardar_datos_sri is registered under. A row with NO_APLICA, no signed XML and
  // no void mark is asked about as ("NO_APLICA", false) and not voided.
  return reglas::negativa(reglas::TipoDocumento::GuiaRemision,
                          reglas::estado_ciclo(st.text(0), st.opt_i64(1).value_or(0) != 0), reglas::Evento::Editar,
                          st.opt_i64(2).value_or(0) != 0);
}

// A field of datos that is absent means "leave the stored value alone", so a screen may send just
// what it changed.
struct GuiaGuardarDatosSriArgs {
  int64_t guia_id{};
  GuiaDatosSri datos{};
  POS_RECORD(GuiaGuardarDatosSriArgs, POS_ALL, POS_REQ(guia_id), POS_REQ(datos))
};

// Checks that the guide may still be edited, writes each field that was sent with its own UPDATE,
// and passes a sent plate on to aprender_placa, all before a single commit.
Result<std::nullptr_t> guia_guardar_datos_sri(Context& ctx, GuiaGuardarDatosSriArgs a) {
  // The table below keeps pointers into these fields; they stay valid because the arguments belong
  // to this call.
  const auto& d = a.datos;
  // The columns come from this fixed table, never from the request.
  const std::pair<const char*, const std::optional<std::string>*> campos[] = {
      {"UPDATE ventas SET guia_transportista = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'", &d.transportista},
      {"UPDATE ventas SET guia_ruc_transportista = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.ruc_transportista},
      {"UPDATE ventas SET guia_tipo_id_transportista = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.tipo_id_transportista},
      {"UPDATE ventas SET guia_dir_partida = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'", &d.dir_partida},
      {"UPDATE ventas SET guia_fecha_inicio_transporte = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.fecha_inicio_transporte},
      {"UPDATE ventas SET guia_fecha_fin_transporte = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.fecha_fin_transporte},
      {"UPDATE ventas SET guia_motivo_traslado = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.motivo_traslado},
      {"UPDATE ventas SET guia_ruta = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'", &d.ruta},
      {"UPDATE ventas SET guia_cod_doc_sustento = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.cod_doc_sustento},
      {"UPDATE ventas SET guia_num_doc_sustento = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.num_doc_sustento},
      {"UPDATE ventas SET guia_num_aut_sustento = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.num_aut_sustento},
      {"UPDATE ventas SET guia_fecha_emision_sustento = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.fecha_emision_sustento},
      {"UPDATE ventas SET guia_placa = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'", &d.placa},
      {"UPDATE ventas SET guia_direccion_destino = ?1 WHERE id = ?2 AND tipo_estado = 'GUIA_REMISION'",
       &d.direccion_destino},
  };
  // negativa_editar_guia expects the lock to be held, and holding it through the commit keeps the
  // guide's state from changing between the check and the writes.
  auto db = ctx.db->lock();
  Conn& c = *db;
  Transaction tx(c);
  // A refusal returns before any UPDATE has run and before the commit.
  if (auto no = negativa_editar_guia(c, a.guia_id)) return fail(TipoError::Conflicto, *no);
  // The table holds pointers to optionals: one dereference asks whether the field was sent, two
  // give its text. An empty string counts as sent and overwrites the column. With only placa and
  // ruta present, two statements run.
  for (const auto& [sql, valor] : campos)
    if (*valor) c.run(sql, **valor, a.guia_id);
  // The driver is not among the fields saved here, so it is read from the guide's own row; a NULL
  // column gives an empty name.
  if (d.placa) {
    std::string chofer;
    try {
      chofer = c.scalar_text("SELECT COALESCE(guia_chofer,'') FROM ventas WHERE id = ?1", a.guia_id).value_or("");
    } catch (const DbError& e) {
      // The driver's name only enriches the suggestion, so a tolerated read failure goes on with
      // an empty one instead of giving up the edit.
      tolerar_fallo(e);
    }
    // This runs ahead of the commit, so an exception leaving it also keeps the guide's changes
    // from being committed.
    aprender_placa(c, *d.placa, chofer, d.ruc_transportista, d.transportista);
  }
  tx.commit();
  return nullptr;
}

struct GuiaObtenerDatosSriArgs {
  int64_t guia_id{};
  POS_RECORD(GuiaObtenerDatosSriArgs, POS_ALL, POS_REQ(guia_id))
};

Result<GuiaDatosSriGuardados> guia_obtener_datos_sri(Context& ctx, GuiaObtenerDatosSriArgs a) {
  // The lock covers the row and the editing check together, so datos.editar describes the same
  // state as the data beside it.
  auto db = ctx.db->lock();
  try {
    Consulta q(*db, std::string("SELECT ") + filas::kColumnasGuiaDatosSri +
                        " FROM ventas WHERE id = ?1 AND tipo_estado = 'GUIA_REMISION'");
    q.bind_all(a.guia_id);
    if (!q.step()) return fail(TipoError::NoEncontrado, "Guía no encontrada");
    auto datos = filas::leer_guia_datos_sri(q.stmt(), filas::Rigor::Tipada);
    // Asks the very check that guia_guardar_datos_sri applies, so the screen learns beforehand
    // whether a save would be refused: no refusal means editar is true.
    datos.editar = !negativa_editar_guia(*db, a.guia_id).has_value();
    return datos;
  } catch (const DbError& e) {
    tolerar_fallo(e);
    return fail(fallo_de_lectura(e));
  }
}

// --- Vehicles, drivers, plates ------------------------------------------------------

struct GuardarVehiculoArgs {
  std::string placa{};
  std::optional<std::string> descripcion{};
  POS_RECORD(GuardarVehiculoArgs, POS_ALL, POS_REQ(placa), POS_OPT(descripcion))
};

// Inserts the plate if it is new, then updates its description in a second step, so one command
// serves for both adding and correcting a vehicle.
Result<std::nullptr_t> guardar_vehiculo(Context& ctx, GuardarVehiculoArgs a) {
  // The plate is the key of both statements, so it is normalised first: " abc-123 " becomes
  // "ABC-123" and reaches the same row.
  const std::string placa = a_mayusculas(recortar_blancos(a.placa));
  if (placa.empty()) return fail(TipoError::Invalido, "Placa vacía");
  std::optional<std::string> descripcion;
  if (a.descripcion) descripcion = recortar_blancos(*a.descripcion);
  auto db = ctx.db->lock();
  Conn& c = *db;
  try {
    // OR IGNORE lets a plate that breaks a uniqueness rule of the table pass without an error,
    // leaving the existing row as it was.
    c.run("INSERT OR IGNORE INTO vehiculos_transporte (placa, descripcion) VALUES (?1, ?2)", placa, descripcion);
    // Only a description with text replaces the stored one; saving a known plate with none, or
    // with blanks, keeps what was there.
    if (descripcion && !descripcion->empty())
      c.run("UPDATE vehiculos_transporte SET descripcion = ?1 WHERE placa = ?2", *descripcion, placa);
  } catch (const DbError& e) {
    tolerar_fallo(e);
  }
  return nullptr;
}

// A vehicle as the three-element array [id, placa, descripcion].
using VehiculoEnLista = std::tuple<int64_t, std::string, std::optional<std::string>>;

Result<std::vector<VehiculoEnLista>> listar_vehiculos(Context& ctx, SinArgs) {
  auto db = ctx.db->lectura();
  Consulta q(*db, std::string("SELECT ") + filas::kColumnasVehiculo + " FROM vehiculos_transporte ORDER BY placa");
  std::vector<VehiculoEnLista> out;
  while (q.step()) {
    auto v = filas::leer_vehiculo(q.stmt(), filas::Rigor::TipadaEstricta);
    // The position in the tuple is the meaning of each element for whoever reads the array, so
    // this order must not change.
    out.emplace_back(v.id, std::move(v.placa), std::move(v.descripcion));
  }
  return out;
}

struct AprenderPlacaChoferArgs {
  std::string placa{};
  std::string chofer{};
  std::optional<std::string> transportista_ruc{};
  std::optional<std::string> transportista_nombre{};
  POS_RECORD(AprenderPlacaChoferArgs, POS_ALL, POS_REQ(placa), POS_REQ(chofer), POS_OPT(transportista_ruc),
             POS_OPT(transportista_nombre))
};

Result<std::nullptr_t> aprender_placa_chofer(Context& ctx, AprenderPlacaChoferArgs a) {
  // A blank plate or driver is no association to learn; it is answered as success so a half-filled
  // form causes no error.
  if (recortar_blancos(a.placa).empty() || recortar_blancos(a.chofer).empty()) return nullptr;
  auto db = ctx.db->lock();
  aprender_placa(*db, a.placa, a.chofer, a.transportista_ruc, a.transportista_nombre);
  return nullptr;
}

struct SugerirPorPlacaArgs {
  std::string placa{};
  POS_RECORD(SugerirPorPlacaArgs, POS_ALL, POS_REQ(placa))
};

// Shared search behind both suggestion commands. The text of donde goes straight into the SQL and
// carries the condition, order and limit, so it must be fixed text from this code; what the user
// typed travels only in patron, bound as ?1.
Result<std::vector<SugerenciaTransporte>> sugerir(Context& ctx, const std::string& donde, const std::string& patron) {
  auto db = ctx.db->lock();
  Consulta q(*db, std::string("SELECT ") + filas::kColumnasSugerenciaTransporte + " FROM placa_chofer_asoc " + donde);
  q.bind_all(patron);
  std::vector<SugerenciaTransporte> out;
  while (q.step()) out.push_back(filas::leer_sugerencia_transporte(q.stmt(), filas::Rigor::TipadaEstricta));
  return out;
}

Result<std::vector<SugerenciaTransporte>> sugerir_por_placa(Context& ctx, SugerirPorPlacaArgs a) {
  const std::string placa = a_mayusculas(recortar_blancos(a.placa));
  // An empty plate would make the pattern "%", which matches every plate, so it returns an empty
  // list instead.
  if (placa.empty()) return std::vector<SugerenciaTransporte>{};
  // Matches from the start of the plate: "ab" becomes "AB%", which finds "ABC-123" but not
  // "XAB-100". The highest veces come first, the latest ultima_vez breaks ties, and ten rows at
  // most return.
  return sugerir(ctx, "WHERE placa LIKE ?1 ORDER BY veces DESC, ultima_vez DESC LIMIT 10",
                 placa + "%");
}

struct SugerirPorChoferArgs {
  std::string chofer{};
  POS_RECORD(SugerirPorChoferArgs, POS_ALL, POS_REQ(chofer))
};

Result<std::vector<SugerenciaTransporte>> sugerir_por_chofer(Context& ctx, SugerirPorChoferArgs a) {
  // The name is trimmed but not uppercased as a plate is; SQLite's LIKE ignores case for ASCII
  // letters by default.
  const std::string chofer = recortar_blancos(a.chofer);
  if (chofer.empty()) return std::vector<SugerenciaTransporte>{};
  // A name may match anywhere, so a surname is enough: "per" becomes "%per%" and finds "Juan
  // Perez".
  return sugerir(ctx, "WHERE chofer LIKE ?1 ORDER BY veces DESC, ultima_vez DESC LIMIT 10",
                 "%" + chofer + "%");
}

}  // namespace

// Ties each command name to its handler and to who may call it. The commands marked solo_lectura
// are the ones that read through lectura(); those that take the lock, even just to read, are left
// unmarked.
void agregar_datos(CommandRegistry& reg) {
  // Either permission is enough for the list, while the summary requires ver_guias itself.
  reg.add(Declaracion{"listar_guias_remision", Modo::Sync, Area::NotasYGuias}.con_algun_permiso({"ver_guias", "gestionar_compras"}).solo_lectura(), listar_guias_remision);
  reg.add(Declaracion{"resumen_guias_remision", Modo::Sync, Area::NotasYGuias}.con_permiso("ver_guias").solo_lectura(), resumen_guias_remision);
  reg.add(Declaracion{"guia_guardar_datos_sri", Modo::Sync, Area::NotasYGuias}.evento_de(reglas::TipoDocumento::GuiaRemision, reglas::Evento::Editar).con_permiso("gestionar_compras"), guia_guardar_datos_sri);
  reg.add(Declaracion{"guia_obtener_datos_sri", Modo::Sync, Area::NotasYGuias}.con_permiso("gestionar_compras"), guia_obtener_datos_sri);
  reg.add(Declaracion{"guardar_vehiculo", Modo::Sync, Area::NotasYGuias}.con_sesion(), guardar_vehiculo);
  reg.add(Declaracion{"listar_vehiculos", Modo::Sync, Area::NotasYGuias}.con_sesion().solo_lectura(), listar_vehiculos);
  reg.add(Declaracion{"aprender_placa_chofer", Modo::Sync, Area::NotasYGuias}.con_sesion(), aprender_placa_chofer);
  reg.add(Declaracion{"sugerir_por_placa", Modo::Sync, Area::NotasYGuias}.con_sesion(), sugerir_por_placa);
  reg.add(Declaracion{"sugerir_por_chofer", Modo::Sync, Area::NotasYGuias}.con_sesion(), sugerir_por_chofer);
}

}  // namespace pos::guias

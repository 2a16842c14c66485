/*
 * Reads and saves the accounting settings, kept in the single row of contabilidad_config whose id
 * is 1. Two commands serve the screen, one returning the full record and one overwriting it, while
 * leer_config_agente_retencion gives other code a smaller view of the same row. Both reads fall
 * back to default values when the row is absent or cannot be read, so their callers cannot tell
 * that case from a row holding the defaults. The save has no such fallback.
 */
#include "contabilidad/config_contable.hpp"

#include "db/filas.hpp"

namespace pos {

namespace {

// The row read for the screen: the flags as integers (any value but 0 is
// true), the texts each on its own (an unreadable one is null alone).
struct FilaConfigContable {
  int64_t es_agente_retencion = 0;
  std::optional<std::string> resolucion_designacion;
  std::optional<std::string> fecha_designacion;
  std::optional<std::string> tipo_contribuyente;
  int64_t obligado_contabilidad = 0;
  std::optional<std::string> codigo_retencion_renta_default;
  std::optional<std::string> codigo_retencion_iva_default;
  std::optional<std::string> contador_ruc;
  std::optional<std::string> contador_nombre;
  std::optional<std::string> observacion;
  POS_RECORD(FilaConfigContable, POS_ALL, POS_REQ(es_agente_retencion), POS_OPT(resolucion_designacion),
             POS_OPT(fecha_designacion), POS_OPT(tipo_contribuyente), POS_REQ(obligado_contabilidad),
             POS_OPT(codigo_retencion_renta_default), POS_OPT(codigo_retencion_iva_default), POS_OPT(contador_ruc),
             POS_OPT(contador_nombre), POS_OPT(observacion))
};

// The screen always gets a whole record: whatever cannot be read gives the
// defaults.
Result<ContabilidadConfig> contabilidad_obtener_config(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  ContabilidadConfig out;
  // Covers preparing, stepping and reading alike, so a missing table or column also ends in the
  // defaults instead of an error on the screen.
  try {
    auto st = c->prepare(R"(SELECT es_agente_retencion, resolucion_designacion, fecha_designacion, tipo_contribuyente,
        obligado_contabilidad, codigo_retencion_renta_default, codigo_retencion_iva_default, contador_ruc,
        contador_nombre, observacion FROM contabilidad_config WHERE id = 1)");
    if (!st.step()) return out;
    auto f = filas::leer<FilaConfigContable>(st, filas::Rigor::Tipada);
    out.es_agente_retencion = f.es_agente_retencion != 0;
    out.resolucion_designacion = std::move(f.resolucion_designacion);
    out.fecha_designacion = std::move(f.fecha_designacion);
    out.tipo_contribuyente = std::move(f.tipo_contribuyente);
    out.obligado_contabilidad = f.obligado_contabilidad != 0;
    out.codigo_retencion_renta_default = std::move(f.codigo_retencion_renta_default);
    out.codigo_retencion_iva_default = std::move(f.codigo_retencion_iva_default);
    out.contador_ruc = std::move(f.contador_ruc);
    out.contador_nombre = std::move(f.contador_nombre);
    out.observacion = std::move(f.observacion);
  } catch (const std::exception&) {
    // A fresh record instead of out, so a failure partway never hands back a half-filled one.
    return ContabilidadConfig{};
  }
  return out;
}

// The narrow row for leer_config_agente_retencion: the flags as stored integers, and resolucion
// already trimmed by the query.
struct FilaAgenteRetencion {
  int64_t es_agente_retencion = 0;
  int64_t obligado_contabilidad = 0;
  std::optional<std::string> resolucion;
  POS_RECORD(FilaAgenteRetencion, POS_ALL, POS_REQ(es_agente_retencion), POS_REQ(obligado_contabilidad),
             POS_OPT(resolucion))
};

struct GuardarConfigContableArgs {
  ContabilidadConfig config;
  POS_RECORD(GuardarConfigContableArgs, POS_ALL, POS_REQ(config))
};

// Every column is written on each save: what the screen leaves out is cleared.
Result<std::nullptr_t> contabilidad_guardar_config(Context& ctx, GuardarConfigContableArgs a) {
  const auto& k = a.config;
  auto c = ctx.db->lock();
  // The values bind by position, ?1 to ?10, so a new column needs its place in both the statement
  // and the argument list. The statement updates and never inserts: the row with id 1 has to exist
  // beforehand. An exception is not caught here and reaches the caller.
  c->run(R"(UPDATE contabilidad_config SET es_agente_retencion = ?1, resolucion_designacion = ?2,
              fecha_designacion = ?3, tipo_contribuyente = ?4, obligado_contabilidad = ?5,
              codigo_retencion_renta_default = ?6, codigo_retencion_iva_default = ?7, contador_ruc = ?8,
              contador_nombre = ?9, observacion = ?10, updated_at = datetime('now','localtime')
            WHERE id = 1)",
         k.es_agente_retencion, k.resolucion_designacion, k.fecha_designacion, k.tipo_contribuyente,
         k.obligado_contabilidad, k.codigo_retencion_renta_default, k.codigo_retencion_iva_default, k.contador_ruc,
         k.contador_nombre, k.observacion);
  return nullptr;
}

}  // namespace

// Works on the connection the caller passes and takes none of its own, so it can be used where one
// is already held.
ConfigAgenteRetencion leer_config_agente_retencion(Conn& c) {
  ConfigAgenteRetencion out;
  try {
    // A resolution that is null, empty or only spaces comes out as null, and "  123 " comes out as
    // "123"; callers need to test only for presence. The screen's query skips this and shows the
    // text as stored.
    auto st = c.prepare(R"(SELECT es_agente_retencion, obligado_contabilidad,
        NULLIF(TRIM(COALESCE(resolucion_designacion, '')), '') AS resolucion FROM contabilidad_config WHERE id = 1)");
    if (!st.step()) return out;
    auto f = filas::leer<FilaAgenteRetencion>(st, filas::Rigor::Tipada);
    out.es_agente_retencion = f.es_agente_retencion != 0;
    out.obligado_contabilidad = f.obligado_contabilidad != 0;
    out.resolucion_designacion = std::move(f.resolucion);
  } catch (const std::exception&) {
    return ConfigAgenteRetencion{};
  }
  return out;
}

// Reading asks for the gestionar_compras permission and is declared read-only, which fits its use
// of lectura(); saving is declared for administrators only. A handler that began to write would
// need its declaration changed too.
void register_config_contable(CommandRegistry& reg) {
  reg.add(Declaracion{"contabilidad_obtener_config", Modo::Sync, Area::Contabilidad}.con_permiso("gestionar_compras").solo_lectura(), contabilidad_obtener_config);
  reg.add(Declaracion{"contabilidad_guardar_config", Modo::Sync, Area::Contabilidad}.solo_admin(), contabilidad_guardar_config);
}

}  // namespace pos

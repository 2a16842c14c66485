// The start-up schema pass: the full schema on a new file, nothing changed by a
// second pass, older layouts brought to the same schema with their data, and
// the repairs of old data done once and never half.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "db/abrir_db.hpp"
#include "db/database.hpp"
#include "app/servicios.hpp"
#include "db/esquema.hpp"
#include "db/llenado_por_tramos.hpp"
#include "fixtures/esquema_legado.hpp"
#include "huella_db.hpp"
#include "reglas/numeracion.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {

using Lista = std::vector<std::string>;

const Lista kTablas = {
    "caja", "caja_eventos", "categorias", "categorias_clientes", "choferes", "clientes", "compra_detalles",
    "compra_devolucion_detalles", "compra_devoluciones", "compras", "config", "contabilidad_config",
    "cuentas_banco", "cuentas_por_cobrar", "cuentas_por_pagar", "direcciones_cliente", "email_doc_log",
    "email_log", "establecimientos", "gastos", "liquidacion_compra_detalles", "liquidaciones_compra",
    "listas_precios", "lotes_caducidad", "movimientos_inventario", "nota_credito_detalles",
    "nota_debito_motivos", "notas_credito", "notas_debito", "numeros_serie", "oauth_email_cuentas",
    "orden_servicio_items", "ordenes_servicio", "ordenes_servicio_imagenes", "ordenes_servicio_movimientos",
    "pagos_cuenta", "pagos_proveedor", "pagos_venta", "placa_chofer_asoc", "precios_producto",
    "precios_unidad_lista", "producto_componente_grupos", "producto_componentes", "producto_presentaciones",
    "productos", "proveedores", "puntos_emision", "retencion_emitida_detalles", "retenciones_emitidas",
    "retenciones_recibidas", "retiros_caja", "secuenciales", "sri_certificado", "st_abonos", "st_marcas",
    "st_modelos", "st_tipos_equipo", "stock_establecimiento", "tipos_unidad", "transferencias_stock",
    "unidades_producto", "usuarios", "vehiculos_transporte", "venta_detalle_combo", "venta_detalles", "ventas",
};

const Lista kIndices = {
    "idx_caja_eventos_caja", "idx_caja_eventos_timestamp", "idx_cat_cli_nombre", "idx_clientes_identificacion",
    "idx_clientes_nombre", "idx_combo_comp_hijo", "idx_combo_comp_padre", "idx_combo_grupos_padre",
    "idx_compra_dev_clave_nc_unique", "idx_compra_dev_compra", "idx_compra_dev_det_dev",
    "idx_compras_clave_acceso_unique", "idx_compras_factura_proveedor_unique", "idx_cuentas_cliente",
    "idx_cuentas_estado", "idx_dir_cli", "idx_email_doc_estado", "idx_gastos_clave_acceso_unique",
    "idx_imagenes_orden", "idx_liq_compra_det", "idx_liq_compra_fecha", "idx_liq_compra_prov",
    "idx_lotes_caducidad", "idx_lotes_producto", "idx_mov_inv_fecha", "idx_mov_inv_producto", "idx_mov_inv_tipo",
    "idx_nd_cliente", "idx_nd_fecha", "idx_nd_motivos", "idx_oauth_email_proveedor_email",
    "idx_orden_servicio_items_orden", "idx_ordenes_cliente", "idx_ordenes_estado", "idx_ordenes_marca",
    "idx_ordenes_modelo", "idx_ordenes_placa", "idx_ordenes_serie", "idx_ordenes_tipo", "idx_pagos_venta_venta",
    "idx_pca_chofer", "idx_pca_placa", "idx_precios_lista", "idx_precios_producto", "idx_pres_barcode",
    "idx_pres_producto", "idx_productos_categoria", "idx_productos_nombre", "idx_ret_emit_clave_acceso_unique", "idx_ret_emit_compra", "idx_ret_emit_det_ret",
    "idx_ret_emit_fecha", "idx_ret_emit_proveedor", "idx_retenciones_fecha", "idx_retenciones_tipo",
    "idx_retenciones_venta", "idx_st_abonos_caja", "idx_st_abonos_estado", "idx_st_abonos_orden",
    "idx_st_marcas_tipo", "idx_st_modelos_marca", "idx_stock_est_establecimiento", "idx_stock_est_producto",
    "idx_unidades_producto", "idx_vd_combo_detalle", "idx_vehiculos_placa", "idx_venta_detalles_lote",
    "idx_venta_detalles_venta", "idx_ventas_cliente", "idx_ventas_estado", "idx_ventas_fecha",
    "idx_ventas_tipo_estado",
};

// Indexes of our own, beyond the schema's: what the start-up fixes and the
// commands a person waits for read through on a large database.
const Lista kIndicesPropios = {
    "idx_pos_caja_abierta", "idx_pos_caja_terminal", "idx_pos_compra_detalles_compra", "idx_pos_compra_dev_fecha", "idx_pos_compras_fecha",
    "idx_pos_compras_fecha_documento",
    "idx_pos_compras_numero", "idx_pos_compras_numero_factura", "idx_pos_compras_proveedor_fecha",
    "idx_pos_cuentas_creada",
    "idx_pos_cxc_detalle", "idx_pos_cxc_pendientes", "idx_pos_cxp_detalle",
    "idx_pos_cuentas_venta", "idx_pos_cxp_abiertas", "idx_pos_cxp_compra", "idx_pos_cxp_pendientes", "idx_pos_cxp_proveedor",
    "idx_pos_cxp_vencimiento",
    "idx_pos_gastos_caja", "idx_pos_gastos_fecha", "idx_pos_liquidaciones_numero_factura", "idx_pos_lotes_compra", "idx_pos_mov_inv_producto_fecha",
    "idx_pos_mov_inv_referencia", "idx_pos_mov_inv_tipo_fecha", "idx_pos_nc_detalles_nota",
    "idx_pos_notas_debito_numero_factura", "idx_pos_ordenes_fecha_ingreso", "idx_pos_ordenes_mov_orden",
    "idx_pos_ordenes_tecnico", "idx_pos_st_abonos_devolucion", "idx_pos_st_abonos_venta",
    "idx_pos_notas_credito_fecha", "idx_pos_notas_credito_numero_nc", "idx_pos_notas_credito_venta",
    "idx_pos_pagos_cuenta_cuenta", "idx_pos_pagos_cuenta_estado", "idx_pos_pagos_cuenta_fecha",
    "idx_pos_pagos_proveedor_banco", "idx_pos_pagos_proveedor_cuenta", "idx_pos_pagos_proveedor_fecha", "idx_pos_pagos_venta_abono",
    "idx_pos_pagos_venta_banco_fecha", "idx_pos_pagos_venta_por_verificar",
    "idx_pos_pagos_venta_registrados", "idx_pos_pagos_venta_transferencias", "idx_pos_pagos_venta_transferencias_fecha", "idx_pos_productos_categoria_nombre", "idx_pos_productos_codigo_p", "idx_pos_productos_precio", "idx_pos_productos_stock", "idx_pos_productos_stock_bajo",
    "idx_pos_productos_stock_negativo",
    "idx_pos_productos_sin_costo_promedio", "idx_pos_proveedores_activos", "idx_pos_ret_emit_numero",
    "idx_pos_retenciones_eliminadas_venta",
    "idx_pos_ret_emit_numero_factura", "idx_pos_retiros_banco", "idx_pos_retiros_fecha",
    "idx_pos_sri_descartados_numero",
    "idx_pos_idempotencia_created_at",
    "idx_pos_transferencias_pendientes",
    "idx_pos_ventas_anuladas", "idx_pos_ventas_anuladas_en_su_dia", "idx_pos_ventas_anuladas_partidas",
    "idx_pos_ventas_anuladas_por_banco", "idx_pos_ventas_banco", "idx_pos_ventas_cajero_fecha", "idx_pos_ventas_creada", "idx_pos_ventas_en_sri", "idx_pos_ventas_en_sri_fecha", "idx_pos_ventas_guias",
    "idx_pos_ventas_forma_pago_fecha", "idx_pos_ventas_nota_venta", "idx_pos_ventas_numero_factura", "idx_pos_ventas_pago_por_verificar",
    "idx_pos_ventas_pago_registrado", "idx_pos_ventas_partidas", "idx_pos_ventas_sin_caja", "idx_pos_ventas_transferencia", "idx_pos_ventas_caja",
    "idx_pos_ventas_transferencias", "idx_pos_ventas_dia_producto_sin_costo",
    "idx_pos_venta_detalles_vendido",
    "idx_pos_vendido_por_producto_orden",
    "idx_pos_rest_mesas_zona", "idx_pos_rest_pedidos_mesa_estado", "idx_pos_rest_pedidos_estado",
    "idx_pos_rest_items_pedido", "idx_pos_rest_items_cola", "idx_pos_rest_mesas_extra_mesa",
    "idx_pos_rest_subcuentas_pedido", "idx_pos_rest_abonos_pedido", "idx_pos_rest_abonos_caja",
    "idx_pos_rest_abonos_devolucion", "idx_pos_rest_abonos_venta",
};

// A table of our own, with the same prefix as our indexes: the running totals
// of sold products and the per-day totals of the sales, and the triggers
// that keep them.
const Lista kTablasPropias = {"pos_bloques_de_numeros", "pos_cajon_abierto_venta", "pos_fiado_dia", "pos_idempotencia", "pos_marcas_reparacion", "pos_movimientos_dia", "pos_numeros_devueltos",
                               "pos_retenciones_eliminadas", "pos_sesiones_red", "pos_sri_numeros_descartados", "pos_terminales_conocidos",
                               "pos_vendido_por_producto", "pos_ventas_dia", "pos_ventas_dia_cajero",
                               "pos_ventas_dia_cajero_producto", "pos_ventas_dia_costo",
                               "pos_ventas_dia_filtro", "pos_ventas_dia_filtro_partes", "pos_ventas_dia_iva",
                               "pos_ventas_dia_iva_tarifa", "pos_ventas_dia_libro", "pos_ventas_dia_partes", "pos_ventas_mes_cajero_producto",
                               "pos_ventas_anio_cajero_producto",
                               "pos_ventas_dia_producto", "pos_ventas_mes_producto", "pos_ventas_semana_producto"};

// The restaurant's tables.
const Lista kTablasRestaurante = {
    "rest_zonas", "rest_mesas", "rest_pedidos_abiertos", "rest_pedido_items", "rest_pedido_mesas_extra",
    "rest_subcuentas", "rest_pedido_abonos",
};
// The phones' device tokens and their index.
const Lista kTablasAppMovil = {"app_tokens"};
const Lista kIndicesAppMovil = {"idx_app_tokens_usuario"};
const Lista kTriggersPropios = {
    "trg_pos_cajero_dia_alta", "trg_pos_cajero_dia_baja", "trg_pos_cajero_dia_cambio",
    "trg_pos_cajero_dia_linea_alta", "trg_pos_cajero_dia_linea_baja", "trg_pos_cajero_dia_linea_cambio",
    "trg_pos_cajero_dia_venta_baja", "trg_pos_cajero_dia_venta_cambio",
    "trg_pos_fiado_dia_alta", "trg_pos_fiado_dia_baja", "trg_pos_fiado_dia_cambio",
    "trg_pos_fiado_dia_venta_alta", "trg_pos_fiado_dia_venta_baja", "trg_pos_fiado_dia_venta_cambio",
    "trg_pos_filtro_dia_alta", "trg_pos_filtro_dia_baja", "trg_pos_filtro_dia_cambio",
    "trg_pos_filtro_dia_linea_alta", "trg_pos_filtro_dia_linea_antes_alta", "trg_pos_filtro_dia_linea_antes_baja",
    "trg_pos_filtro_dia_linea_antes_cambio", "trg_pos_filtro_dia_linea_baja", "trg_pos_filtro_dia_linea_cambio",
    "trg_pos_filtro_dia_parte_alta", "trg_pos_filtro_dia_parte_antes_alta", "trg_pos_filtro_dia_parte_antes_baja",
    "trg_pos_filtro_dia_parte_antes_cambio", "trg_pos_filtro_dia_parte_baja", "trg_pos_filtro_dia_parte_cambio",
    "trg_pos_iva_dia_alta", "trg_pos_iva_dia_baja", "trg_pos_iva_dia_cambio",
    "trg_pos_iva_dia_linea_alta", "trg_pos_iva_dia_linea_antes_alta", "trg_pos_iva_dia_linea_antes_baja",
    "trg_pos_iva_dia_linea_antes_cambio", "trg_pos_iva_dia_linea_baja", "trg_pos_iva_dia_linea_cambio",
    "trg_pos_kardex_dia_alta", "trg_pos_kardex_dia_baja", "trg_pos_kardex_dia_cambio",
    "trg_pos_libro_dia_alta", "trg_pos_libro_dia_baja", "trg_pos_libro_dia_cambio",
    "trg_pos_parte_fecha_alta", "trg_pos_parte_fecha_cambio", "trg_pos_parte_fecha_venta",
    "trg_pos_partes_dia_alta", "trg_pos_partes_dia_baja", "trg_pos_partes_dia_cambio",
    "trg_pos_partes_dia_venta_alta", "trg_pos_partes_dia_venta_baja", "trg_pos_partes_dia_venta_cambio",
    "trg_pos_vendido_linea_alta", "trg_pos_vendido_linea_baja", "trg_pos_vendido_linea_cambio",
    "trg_pos_vendido_venta_baja", "trg_pos_vendido_venta_cambio",
    "trg_pos_ventas_dia_alta", "trg_pos_ventas_dia_baja", "trg_pos_ventas_dia_cambio",
    "trg_pos_ventas_dia_linea_alta", "trg_pos_ventas_dia_linea_baja", "trg_pos_ventas_dia_linea_cambio",
    "trg_pos_ventas_dia_venta_baja", "trg_pos_ventas_dia_venta_cambio",
    "trg_pos_ventas_mes_producto_alta", "trg_pos_ventas_mes_producto_baja", "trg_pos_ventas_mes_producto_cambio",
    "trg_pos_ventas_mes_producto_movida",
    "trg_pos_ventas_semana_producto_alta", "trg_pos_ventas_semana_producto_baja",
    "trg_pos_ventas_semana_producto_cambio", "trg_pos_ventas_semana_producto_movida",
};

// Every table a database has after the pass, in name order.
Lista todas_las_tablas() {
  Lista l = kTablas;
  l.insert(l.end(), kTablasPropias.begin(), kTablasPropias.end());
  l.insert(l.end(), kTablasRestaurante.begin(), kTablasRestaurante.end());
  l.insert(l.end(), kTablasAppMovil.begin(), kTablasAppMovil.end());
  std::sort(l.begin(), l.end());
  return l;
}

// Every index a database has after the pass, in name order.
Lista todos_los_indices() {
  Lista l = kIndices;
  l.insert(l.end(), kIndicesPropios.begin(), kIndicesPropios.end());
  l.insert(l.end(), kIndicesAppMovil.begin(), kIndicesAppMovil.end());
  std::sort(l.begin(), l.end());
  return l;
}

// Opens a file configured as the real opening does, before the schema pass.
std::shared_ptr<Database> abrir(const std::filesystem::path& file) {
  auto db = Database::open(file);
  db->lock()->exec(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;");
  return db;
}

// Runs the pass and returns what it wrote on the error stream.
std::string pasada(Conn& c) {
  testing::internal::CaptureStderr();
  try {
    crear_esquema(c);
  } catch (...) {
    testing::internal::GetCapturedStderr();
    throw;
  }
  // A step that takes long on a busy machine says so in the log; that line
  // depends on the machine, not on what the pass repairs.
  std::istringstream capturado(testing::internal::GetCapturedStderr());
  std::string out, linea;
  while (std::getline(capturado, linea))
    if (!linea.starts_with("Preparación de los datos, paso ")) out += linea + "\n";
  return out;
}

Lista textos(Conn& c, const std::string& sql) {
  Lista out;
  auto st = c.prepare(sql);
  while (st.step()) out.push_back(st.text(0));
  return out;
}

Lista nombres(Conn& c, const char* tipo) {
  Lista out;
  auto st = c.prepare(
      "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name COLLATE BINARY");
  st.bind(1, tipo);
  while (st.step()) out.push_back(st.text(0));
  return out;
}

Lista columnas(Conn& c, const std::string& tabla) {
  Lista out;
  auto st = c.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
  st.bind(1, tabla);
  while (st.step()) out.push_back(st.text(0));
  return out;
}

Lista ordenada(Lista l) {
  std::sort(l.begin(), l.end());
  return l;
}

// Everything that makes a table's shape apart from the order of its columns:
// columns with type, not-null, default and key; foreign keys; indexes with
// their uniqueness, partial condition and columns.
Lista forma(Conn& c, const std::string& t) {
  Lista out;
  {
    auto st = c.prepare("SELECT name, type, \"notnull\", COALESCE(dflt_value, '-'), pk FROM pragma_table_info(?1)");
    st.bind(1, t);
    while (st.step())
      out.push_back("col " + st.text(0) + " " + st.text(1) + " " + st.text(2) + " " + st.text(3) + " " + st.text(4));
  }
  {
    auto st = c.prepare(R"(SELECT "table", "from", COALESCE("to", '-'), on_update, on_delete
                             FROM pragma_foreign_key_list(?1))");
    st.bind(1, t);
    while (st.step())
      out.push_back("fk " + st.text(0) + " " + st.text(1) + " " + st.text(2) + " " + st.text(3) + " " + st.text(4));
  }
  {
    auto st = c.prepare(R"(SELECT CASE WHEN l.name LIKE 'sqlite_autoindex_%' THEN '(auto)' ELSE l.name END,
                                  l."unique", l.origin, l.partial,
                                  (SELECT group_concat(i.name, ',') FROM pragma_index_info(l.name) i),
                                  COALESCE((SELECT m.sql FROM sqlite_master m WHERE m.name = l.name), '-')
                             FROM pragma_index_list(?1) l)");
    st.bind(1, t);
    while (st.step())
      out.push_back("idx " + st.text(0) + " " + st.text(1) + " " + st.text(2) + " " + st.text(3) + " " + st.text(4) +
                    " " + st.text(5));
  }
  return ordenada(out);
}

// The schema and every row of every table, one line each. `updated_at` of the
// receivables is left out: the pass rewrites it for receivables with withholdings.
Lista volcar(Conn& c) {
  Lista out;
  {
    auto st = c.prepare("SELECT type, name, tbl_name, COALESCE(sql, '') FROM sqlite_master ORDER BY type, name");
    while (st.step()) out.push_back(st.text(0) + "|" + st.text(1) + "|" + st.text(2) + "|" + st.text(3));
  }
  for (const auto& t : textos(c, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
    auto st = c.prepare("SELECT * FROM \"" + t + "\" ORDER BY " + test::orden_de_sus_filas(c, t));
    while (st.step()) {
      std::string fila = t + ":";
      for (int i = 0; i < st.columns(); ++i) {
        if (t == "cuentas_por_cobrar" && st.column_name(i) == "updated_at") continue;
        fila += st.is_null(i) ? std::string("NULL") : "'" + st.text(i) + "'";
        fila += "|";
      }
      out.push_back(fila);
    }
  }
  return out;
}

// The lines that differ between two dumps ("-" only before, "+" only after).
Lista diferencias(const Lista& antes, const Lista& despues) {
  std::multiset<std::string> a(antes.begin(), antes.end()), d(despues.begin(), despues.end());
  Lista out;
  for (const auto& l : a)
    if (a.count(l) != d.count(l)) out.push_back("- " + l);
  for (const auto& l : d)
    if (a.count(l) != d.count(l)) out.push_back("+ " + l);
  return out;
}

// The schema as one text a person can read and a diff can show: every table
// as a CREATE TABLE written from what the database says of it (columns in the
// order a new database has them, with type, NOT NULL, default and key; the
// keys and the uniqueness it declares; its foreign keys), then every index and
// trigger as stored, blanks squeezed. A table that an upgrade widened with
// ALTER TABLE keeps a statement of its own in sqlite_master, so the tables are
// written from the pragmas, not from that text; the order of the columns is
// the new database's, since an upgraded one added its columns later.
std::string comprimido(const std::string& s) {
  std::string out;
  bool blanco = false;
  for (char ch : s) {
    if (ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r') {
      blanco = true;
      continue;
    }
    if (blanco && !out.empty()) out += ' ';
    blanco = false;
    out += ch;
  }
  return out;
}

std::string esquema_legible(Conn& c, Conn& referencia) {
  std::string out =
      "-- The schema after the start-up pass, as test_esquema reads it back from a new database and from an\n"
      "-- upgraded old one. Written by the test itself: POS_ACTUALIZAR_GOLDEN=1 build/test_esquema\n";
  for (const auto& t : nombres(c, "table")) {
    Lista orden = columnas(referencia, t);
    struct Col {
      std::string texto;
      int64_t pk = 0;
      std::string nombre;
    };
    std::vector<Col> cols;
    auto st = c.prepare(R"(SELECT name, type, "notnull", dflt_value, pk FROM pragma_table_info(?1))");
    st.bind(1, t);
    while (st.step()) {
      Col col{st.text(0) + (st.text(1).empty() ? "" : " " + st.text(1)), st.i64(4), st.text(0)};
      if (st.i64(2)) col.texto += " NOT NULL";
      if (!st.is_null(3)) {
        // An expression keeps the parentheses the pragma drops; a literal needs none.
        const std::string d = st.text(3);
        const bool literal = d.starts_with('\'') || d == "NULL" || d.starts_with("CURRENT_") ||
                             d.find_first_not_of("-+.0123456789") == std::string::npos;
        col.texto += " DEFAULT " + (literal ? d : "(" + d + ")");
      }
      cols.push_back(std::move(col));
    }
    const bool autoincremento =
        c.scalar_text("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1", t).value_or("").find(
            "AUTOINCREMENT") != std::string::npos;
    // Columns a new database lacks (none, when the pass is right) go last, by name.
    auto lugar = [&](const Col& col) {
      auto it = std::find(orden.begin(), orden.end(), col.nombre);
      return std::pair{it - orden.begin(), col.nombre};
    };
    std::stable_sort(cols.begin(), cols.end(), [&](const Col& a, const Col& b) { return lugar(a) < lugar(b); });
    std::vector<std::pair<int64_t, std::string>> pk;
    for (const auto& col : cols)
      if (col.pk) pk.emplace_back(col.pk, col.nombre);
    std::sort(pk.begin(), pk.end());
    Lista lineas;
    for (const auto& col : cols) {
      // A key of one column is said on the column, as it was written.
      if (col.pk && pk.size() == 1)
        lineas.push_back(col.texto + " PRIMARY KEY" + (autoincremento ? " AUTOINCREMENT" : ""));
      else
        lineas.push_back(col.texto);
    }
    if (pk.size() > 1) {
      std::string l = "PRIMARY KEY (";
      for (std::size_t i = 0; i < pk.size(); ++i) l += (i ? ", " : "") + pk[i].second;
      lineas.push_back(l + ")");
    }
    Lista unicos;
    auto ix = c.prepare(R"(SELECT l.name FROM pragma_index_list(?1) l WHERE l.origin = 'u')");
    ix.bind(1, t);
    while (ix.step()) {
      auto cols_ix = textos(c, "SELECT name FROM pragma_index_info('" + ix.text(0) + "') ORDER BY seqno");
      std::string l = "UNIQUE (";
      for (std::size_t i = 0; i < cols_ix.size(); ++i) l += (i ? ", " : "") + cols_ix[i];
      unicos.push_back(l + ")");
    }
    for (const auto& u : ordenada(unicos)) lineas.push_back(u);
    Lista fks;
    auto fk = c.prepare(R"(SELECT id, group_concat("from", ', '), "table", group_concat(COALESCE("to", ''), ', '),
                                  on_update, on_delete
                             FROM (SELECT * FROM pragma_foreign_key_list(?1) ORDER BY id, seq) GROUP BY id)");
    fk.bind(1, t);
    while (fk.step()) {
      std::string l = "FOREIGN KEY (" + fk.text(1) + ") REFERENCES " + fk.text(2);
      if (fk.text(3) != "") l += "(" + fk.text(3) + ")";
      if (fk.text(4) != "NO ACTION") l += " ON UPDATE " + fk.text(4);
      if (fk.text(5) != "NO ACTION") l += " ON DELETE " + fk.text(5);
      fks.push_back(l);
    }
    for (const auto& f : ordenada(fks)) lineas.push_back(f);
    out += "\nCREATE TABLE " + t + " (\n";
    for (std::size_t i = 0; i < lineas.size(); ++i) out += "  " + lineas[i] + (i + 1 < lineas.size() ? ",\n" : "\n");
    out += ");\n";
  }
  for (const char* tipo : {"index", "trigger", "view"}) {
    auto st = c.prepare(R"(SELECT sql FROM sqlite_master WHERE type = ?1 AND sql IS NOT NULL ORDER BY name COLLATE BINARY)");
    st.bind(1, tipo);
    bool primero = true;
    while (st.step()) {
      if (primero) out += "\n";
      primero = false;
      out += comprimido(st.text(0)) + ";\n";
    }
  }
  return out;
}

std::filesystem::path ruta_esquema_guardado() {
  return std::filesystem::path(POS_SOURCE_DIR) / "tests" / "golden" / "esquema.sql";
}

// What the tree keeps ("" when the file is missing).
std::string esquema_guardado() {
  std::ifstream in(ruta_esquema_guardado(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class Esquema : public ::testing::Test {
 protected:
  // A new database after its first pass.
  Conn& nueva() {
    db_ = abrir(dir_.path() / "nueva.db");
    lock_.emplace(db_->lock());
    crear_esquema(**lock_);
    return **lock_;
  }
  // A database of an early version, before any pass.
  Conn& legada() {
    db_ = abrir(dir_.path() / "legada.db");
    lock_.emplace(db_->lock());
    Conn& c = **lock_;
    c.exec("PRAGMA foreign_keys = OFF");
    test::crear_base_legada(c);
    c.exec("PRAGMA foreign_keys = ON");
    return c;
  }

  test::TempDir dir_;
  std::shared_ptr<Database> db_;
  std::optional<Database::Lock> lock_;
};

// ---------------------------------------------------------------- new database

TEST_F(Esquema, BaseNuevaTieneLas66TablasLos72IndicesYLosPropios) {
  Conn& c = nueva();
  ASSERT_EQ(kTablas.size(), 66u);
  ASSERT_EQ(kIndices.size(), 72u);
  EXPECT_EQ(nombres(c, "table"), todas_las_tablas());
  EXPECT_EQ(nombres(c, "index"), todos_los_indices());
  // Ours carry their own prefix, which nothing of the schema uses.
  for (const auto& i : kIndicesPropios) EXPECT_TRUE(i.starts_with("idx_pos_")) << i;
  for (const auto& i : kIndices) EXPECT_FALSE(i.starts_with("idx_pos_")) << i;
  for (const auto& t : kTablasPropias) EXPECT_TRUE(t.starts_with("pos_")) << t;
  for (const auto& t : kTablas) EXPECT_FALSE(t.starts_with("pos_")) << t;
  EXPECT_TRUE(nombres(c, "view").empty());
  EXPECT_EQ(nombres(c, "trigger"), kTriggersPropios);
}

// No index of a new database, nor of an early version's once upgraded, is
// one that another index of its table repeats: each would cost every row
// written a page for searches and orders the other already serves. Every index of
// the file is walked, as the file holds it. Those named below repeat a UNIQUE
// of tables a sale never writes; they are still made and are dropped when
// their tables' writes are looked at.
TEST_F(Esquema, NingunIndiceRepiteOtro) {
  const std::set<std::string> aun_repetidos = {"idx_cat_cli_nombre", "idx_clientes_identificacion",
                                               "idx_vehiculos_placa"};
  for (bool de_version_anterior : {false, true}) {
    SCOPED_TRACE(de_version_anterior ? "actualizada" : "nueva");
    lock_.reset();
    db_ = abrir(dir_.path() / (de_version_anterior ? "legada_repetidos.db" : "nueva_repetidos.db"));
    lock_.emplace(db_->lock());
    Conn& c = **lock_;
    if (de_version_anterior) {
      c.exec("PRAGMA foreign_keys = OFF");
      test::crear_base_legada(c);
      c.exec("PRAGMA foreign_keys = ON");
    }
    crear_esquema(c);
    Lista indices;
    {
      auto st = c.prepare("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
      while (st.step()) indices.push_back(st.text(0));
    }
    ASSERT_GT(indices.size(), 100u);
    for (const auto& i : indices) EXPECT_EQ(indice_repetido(c, i), aun_repetidos.contains(i)) << i;
  }
}

// What makes an index another's repetition, and what does not.
TEST_F(Esquema, UnIndiceRepetidoEsElQueOtroRepite) {
  Conn& c = nueva();
  c.exec(R"(CREATE TABLE t_rep (a TEXT UNIQUE, b TEXT, c TEXT);
            CREATE INDEX t_rep_bc ON t_rep(b, c);
            CREATE INDEX t_rep_cb_parcial ON t_rep(c, b) WHERE b IS NOT NULL;
            CREATE INDEX t_rep_expr ON t_rep(lower(b));)");
  struct Caso {
    const char* crear;
    const char* nombre;
    bool repetido;
  };
  const Caso casos[] = {
      {"CREATE INDEX x_a ON t_rep(a)", "x_a", true},                        // beside the UNIQUE
      {"CREATE INDEX x_b ON t_rep(b)", "x_b", false},                       // only starts (b, c): id order
      {"CREATE INDEX x_bc ON t_rep(b, c)", "x_bc", true},                   // the same columns
      {"CREATE INDEX x_cb ON t_rep(c, b)", "x_cb", false},                  // the other order
      {"CREATE INDEX x_b_desc ON t_rep(b DESC)", "x_b_desc", false},        // another direction
      {"CREATE INDEX x_b_nocase ON t_rep(b COLLATE NOCASE)", "x_b_nocase", false},  // another collation
      {"CREATE INDEX x_cb_parcial ON t_rep(c, b)", "x_cb_parcial", false},  // the other is partial
      {"CREATE INDEX x_b_parcial ON t_rep(b) WHERE c IS NULL", "x_b_parcial", false},  // finds its few alone
      {"CREATE UNIQUE INDEX x_b_unico ON t_rep(b)", "x_b_unico", false},    // keeps a rule
      {"CREATE INDEX x_expr ON t_rep(lower(b))", "x_expr", false},          // an expression
      {"CREATE INDEX x_bca ON t_rep(b, c, a)", "x_bca", false},             // longer than any other
      {nullptr, "no_existe", false},
  };
  for (const auto& caso : casos) {
    if (caso.crear) c.exec(caso.crear);
    EXPECT_EQ(indice_repetido(c, caso.nombre), caso.repetido) << caso.nombre;
    if (caso.crear) c.exec(std::string("DROP INDEX ") + caso.nombre);
  }
}

TEST_F(Esquema, BaseNuevaTieneLasColumnasEnSuOrden) {
  Conn& c = nueva();
  // The columns that the opening adds after the pass are not there yet.
  const std::vector<std::pair<std::string, Lista>> casos = {
      {"config", {"key", "value"}},
      {"usuarios",
       {"id", "nombre", "pin_hash", "pin_salt", "rol", "activo", "created_at", "permisos", "password_hash",
        "password_salt"}},
      {"productos",
       {"id", "codigo", "codigo_barras", "nombre", "descripcion", "categoria_id", "precio_costo", "precio_venta",
        "precio_minimo", "iva_porcentaje", "incluye_iva", "stock_actual", "stock_minimo", "unidad_medida",
        "es_servicio", "activo", "created_at", "updated_at", "imagen", "requiere_serie", "requiere_caducidad",
        "no_controla_stock", "tipo_producto", "costo_promedio"}},
      {"producto_componentes",
       {"id", "producto_padre_id", "producto_hijo_id", "cantidad", "grupo_id", "orden", "precio_extra", "etiqueta"}},
      {"clientes",
       {"id", "tipo_identificacion", "identificacion", "nombre", "direccion", "telefono", "email", "activo",
        "created_at", "updated_at", "lista_precio_id", "categoria_id", "permite_credito", "dias_credito",
        "limite_credito", "descuento_pct"}},
      {"ventas",
       {"id", "numero", "cliente_id", "fecha", "subtotal_sin_iva", "subtotal_con_iva", "descuento", "iva", "total",
        "forma_pago", "monto_recibido", "cambio", "estado", "tipo_documento", "autorizacion_sri", "clave_acceso",
        "usuario", "observacion", "anulada", "created_at", "xml_firmado", "estado_sri", "fecha_autorizacion",
        "numero_factura", "establecimiento", "punto_emision", "banco_id", "referencia_pago", "comprobante_imagen",
        "pago_estado", "verificado_por", "fecha_verificacion", "motivo_verificacion", "caja_id", "tipo_estado",
        "guia_origen_id", "guia_placa", "guia_chofer", "guia_direccion_destino", "guia_transportista",
        "guia_ruc_transportista", "guia_tipo_id_transportista", "guia_dir_partida", "guia_fecha_inicio_transporte",
        "guia_fecha_fin_transporte", "guia_motivo_traslado", "guia_ruta", "guia_cod_doc_sustento",
        "guia_num_doc_sustento", "guia_num_aut_sustento", "guia_fecha_emision_sustento", "despacho_estado",
        "despacho_fecha_salida", "despacho_fecha_entrega", "despacho_observacion", "anulada_at"}},
      {"venta_detalles",
       {"id", "venta_id", "producto_id", "cantidad", "precio_unitario", "descuento", "iva_porcentaje", "subtotal",
        "presentacion_id", "presentacion_nombre", "presentacion_factor", "cantidad_presentacion",
        "establecimiento_origen_id", "info_adicional", "precio_costo", "lote_id", "unidad_id", "unidad_nombre",
        "factor_unidad"}},
      {"caja",
       {"id", "fecha_apertura", "fecha_cierre", "monto_inicial", "monto_ventas", "monto_esperado", "monto_real",
        "diferencia", "estado", "usuario", "observacion", "motivo_diferencia_apertura", "motivo_descuadre",
        "cerrada_at", "caja_anterior_id", "desglose_apertura", "desglose_cierre", "usuario_cierre", "terminal"}},
      {"notas_credito",
       {"id", "numero", "venta_id", "cliente_id", "fecha", "motivo", "subtotal_sin_iva", "subtotal_con_iva", "iva",
        "total", "estado_sri", "autorizacion_sri", "clave_acceso", "xml_firmado", "usuario", "usuario_id",
        "created_at", "establecimiento", "punto_emision", "numero_factura_nc"}},
      {"compras",
       {"id", "numero", "proveedor_id", "fecha", "numero_factura", "subtotal", "iva", "total", "estado", "forma_pago",
        "es_credito", "observacion", "created_at", "banco_id", "referencia_pago", "tipo_documento", "estado_sri",
        "clave_acceso", "fecha_emision", "usuario", "base_tarifa_0", "base_gravada"}},
      {"compra_devoluciones",
       {"id", "compra_id", "numero", "fecha", "motivo", "subtotal", "iva", "total", "es_total", "usuario",
        "observacion", "created_at", "numero_nc", "clave_acceso_nc", "estado_sri_nc", "fecha_emision_nc",
        "xml_nc_firmado", "tipo_nc"}},
      {"gastos",
       {"id", "descripcion", "monto", "categoria", "fecha", "caja_id", "observacion", "es_recurrente", "usuario_id",
        "usuario_nombre", "clave_acceso", "numero_factura_xml", "proveedor_id"}},
      {"contabilidad_config",
       {"id", "es_agente_retencion", "resolucion_designacion", "fecha_designacion", "tipo_contribuyente",
        "obligado_contabilidad", "codigo_retencion_renta_default", "codigo_retencion_iva_default", "contador_ruc",
        "contador_nombre", "observacion", "updated_at"}},
      {"ordenes_servicio",
       {"id", "numero", "cliente_id", "cliente_nombre", "cliente_telefono", "tipo_equipo", "equipo_descripcion",
        "equipo_marca", "equipo_modelo", "equipo_serie", "equipo_placa", "equipo_kilometraje",
        "equipo_kilometraje_proximo", "accesorios", "problema_reportado", "diagnostico", "trabajo_realizado",
        "observaciones", "tecnico_id", "tecnico_nombre", "estado", "fecha_ingreso", "fecha_promesa", "fecha_entrega",
        "presupuesto", "monto_final", "garantia_dias", "venta_id", "usuario_creador", "tipo_equipo_id", "marca_id",
        "modelo_id", "saldo_pendiente", "equipo_kilometraje_intervalo", "equipo_kilometraje_salida"}},
      {"pagos_venta",
       {"id", "venta_id", "forma_pago", "monto", "banco_id", "referencia", "comprobante_imagen", "created_at",
        "pago_estado", "verificado_por", "fecha_verificacion", "motivo_verificacion", "venta_fecha"}},
      {"tipos_unidad", {"id", "nombre", "abreviatura", "factor_default", "es_agrupada"}},
  };
  for (const auto& [tabla, esperadas] : casos) EXPECT_EQ(columnas(c, tabla), esperadas) << tabla;
  // Every table but three starts with its AUTOINCREMENT id.
  for (const auto& t : kTablas) {
    if (t == "config" || t == "sri_certificado" || t == "contabilidad_config") continue;
    EXPECT_EQ(columnas(c, t).front(), "id") << t;
    EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE name = ?1 AND sql LIKE '%AUTOINCREMENT%'", t),
              1)
        << t;
  }
}

TEST_F(Esquema, BaseNuevaTraeLosAjustesYFilasSembrados) {
  Conn& c = nueva();
  const std::vector<std::pair<std::string, std::string>> ajustes = {
      {"nombre_negocio", "Mi Negocio"},
      {"ruc", ""},
      {"direccion", ""},
      {"telefono", ""},
      {"regimen", "RIMPE_POPULAR"},
      {"iva_porcentaje", "15"},
      {"moneda", "USD"},
      {"secuencial_nota_venta", "1"},
      {"secuencial_factura", "1"},
      {"secuencial_factura_pruebas", "1"},
      {"secuencial_nota_credito", "1"},
      {"secuencial_nota_credito_pruebas", "1"},
      {"establecimiento", "001"},
      {"punto_emision", "001"},
      {"timeout_inactividad", "15"},
      {"sri_ambiente", "pruebas"},
      {"sri_certificado_cargado", "0"},
      {"sri_emision_automatica", "0"},
      {"email_service_url", kEmailServiceUrlDefecto},
      {"email_service_api_key", "quorvel-pantmix-loto-zebrak"},
      {"ticket_usar_pdf", "0"},
      {"demo_activo", "0"},
      {"terminal_establecimiento", "001"},
      {"terminal_punto_emision", "001"},
      {"modo_red", "local"},
      {"servidor_puerto", "8847"},
      {"servidor_token", ""},
      {"servidor_url", ""},
      {"multi_almacen_activo", "0"},
      {"venta_cross_store", "0"},
      {"backup_cloud_activo", "0"},
      {"backup_cloud_tipo", ""},
      {"backup_cloud_frecuencia", "6"},
      {"backup_cloud_ultima", ""},
      {"gdrive_access_token", ""},
      {"gdrive_refresh_token", ""},
      {"gdrive_folder_id", ""},
      {"gdrive_client_id", ""},
      {"transferencia_requiere_referencia", "0"},
      {"transferencia_requiere_comprobante", "0"},
      {"producto_incluye_iva_default", "1"},
      {"auto_imprimir", "1"},
      {"auto_imprimir_sri", "0"},
      {"update_canal", "stable"},
      {"migracion_v2_5_67_placa_chofer", "1"},
      {"modo_login", "pin"},
      {"secuencial_compra", "1"},
      {"modulo_caducidad", "0"},
      {"caducidad_dias_alerta", "7"},
      {"sesion_persistente", "0"},
      {"caja_descuadre_umbral_pct", "2"},
      {"caja_requiere_pin_descuadre", "0"},
      {"caja_forzar_cuadre_cajero", "0"},
      {"rest_comprobante_auto", "1"},
      {"stock_negativo_modo", "PERMITIR"},
      {"modulo_servicio_tecnico", "0"},
      {"tipo_taller", "MIXTO"},
      {"permitir_anulacion_stock_negativo", "0"},
      {"migracion_v2_5_63_caja_anulada_aplicada", "1"},
  };
  Lista claves;
  for (const auto& [k, v] : ajustes) {
    EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = ?1", k), v) << k;
    claves.push_back(k);
  }
  EXPECT_EQ(textos(c, "SELECT key FROM config ORDER BY key"), ordenada(claves));

  EXPECT_EQ(textos(c, "SELECT id || '|' || tipo_identificacion || '|' || identificacion || '|' || nombre FROM clientes"),
            Lista{"1|CEDULA|9999999999999|CONSUMIDOR FINAL"});
  EXPECT_EQ(textos(c, "SELECT nombre || '|' || descripcion || '|' || es_default FROM listas_precios"),
            Lista{"Precio Público|Lista de precios por defecto|1"});
  EXPECT_EQ(textos(c, "SELECT codigo || '|' || nombre || '|' || direccion || '|' || telefono FROM establecimientos"),
            Lista{"001|Mi Negocio||"});
  EXPECT_EQ(textos(c, R"(SELECT e.codigo || '|' || p.codigo || '|' || p.nombre
                           FROM puntos_emision p JOIN establecimientos e ON e.id = p.establecimiento_id)"),
            Lista{"001|001|Caja Principal"});
  EXPECT_EQ(textos(c, R"(SELECT establecimiento_codigo || '|' || punto_emision_codigo || '|' || tipo_documento
                                || '|' || secuencial FROM secuenciales ORDER BY id)"),
            (Lista{"001|001|NOTA_VENTA|1", "001|001|FACTURA|1", "001|001|FACTURA_PRUEBAS|1", "001|001|NOTA_CREDITO|1",
                   "001|001|NOTA_CREDITO_PRUEBAS|1"}));
  EXPECT_EQ(
      textos(c, "SELECT nombre || '|' || abreviatura || '|' || factor_default || '|' || es_agrupada FROM tipos_unidad "
                "ORDER BY id"),
      (Lista{"Unidad|UND|1.0|0", "Kilogramo|KG|1.0|0", "Libra|LB|1.0|0", "Litro|LT|1.0|0", "Metro|MT|1.0|0",
             "Caja|CJ|1.0|0", "Sixpack|6PK|6.0|1", "Doce Pack|12PK|12.0|1", "Jaba|JAB|12.0|1", "Blister|BLI|10.0|1",
             "Paquete|PAQ|6.0|1", "Caja (24 und)|CJ24|24.0|1", "Docena|DOC|12.0|1", "Media docena|MDOC|6.0|1"}));
  EXPECT_EQ(textos(c, R"(SELECT nombre || '|' || icono || '|' || requiere_placa || requiere_kilometraje
                                || requiere_serie || '|' || orden FROM st_tipos_equipo ORDER BY id)"),
            (Lista{"Vehículo|\U0001F697|110|1", "Motocicleta|\U0001F3CD\uFE0F|110|2", "Computadora|\U0001F4BB|001|3",
                   "Celular|\U0001F4F1|001|4", "Electrodoméstico|\U0001F50C|001|5", "General|\U0001F527|000|99"}));
  EXPECT_EQ(textos(c, R"(SELECT nombre || '|' || descripcion || '|' || es_default || activo || permite_credito
                                || dias_credito || '|' || limite_credito || '|' || descuento_pct
                           FROM categorias_clientes)"),
            Lista{"General|Categoría por defecto|1100|0.0|0.0"});
  EXPECT_EQ(textos(c, R"(SELECT id || '|' || es_agente_retencion || obligado_contabilidad || '|'
                                || COALESCE(contador_nombre, 'NULL') FROM contabilidad_config)"),
            Lista{"1|00|NULL"});
  for (const char* vacia : {"usuarios", "productos", "ventas", "sri_certificado", "stock_establecimiento",
                            "placa_chofer_asoc", "movimientos_inventario"})
    EXPECT_EQ(c.scalar_i64(std::string("SELECT COUNT(*) FROM ") + vacia), 0) << vacia;
}

TEST_F(Esquema, BaseNuevaAplicaSusRestricciones) {
  Conn& c = nueva();
  c.exec(R"(
    INSERT INTO productos (id, nombre) VALUES (1, 'Combo'), (2, 'Papas');
    INSERT INTO proveedores (id, nombre) VALUES (1, 'Prov');
  )");
  // A combo may hold the same component twice, also in the same group.
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE name = 'producto_componentes' AND sql LIKE "
                         "'%UNIQUE%'"),
            0);
  EXPECT_TRUE(c.try_exec("INSERT INTO producto_componentes (producto_padre_id, producto_hijo_id) VALUES (1, 2), (1, 2)"));

  struct Caso {
    const char* sql;
    bool acepta;
  };
  const Caso casos[] = {
      {"INSERT INTO compras (numero, proveedor_id, numero_factura) VALUES ('C1', 1, '001-001-1')", true},
      {"INSERT INTO compras (numero, proveedor_id, numero_factura) VALUES ('C2', 1, '001-001-1')", false},
      {"UPDATE compras SET estado = 'ANULADA' WHERE numero = 'C1'", true},
      {"INSERT INTO compras (numero, proveedor_id, numero_factura) VALUES ('C3', 1, '001-001-1')", true},
      {"INSERT INTO compras (numero, proveedor_id, numero_factura) VALUES ('C4', 1, '')", true},
      {"INSERT INTO compras (numero, proveedor_id, numero_factura) VALUES ('C5', 1, '')", true},
      {"INSERT INTO gastos (descripcion, monto, clave_acceso) VALUES ('a', 1, '123')", true},
      {"INSERT INTO gastos (descripcion, monto, clave_acceso) VALUES ('b', 1, '123')", false},
      {"INSERT INTO gastos (descripcion, monto, clave_acceso) VALUES ('c', 1, ''), ('d', 1, ''), ('e', 1, NULL)",
       true},
      {"INSERT INTO contabilidad_config (id) VALUES (2)", false},
      {"INSERT INTO sri_certificado (id, p12_data, password) VALUES (2, x'00', 'p')", false},
      {"INSERT INTO sri_certificado (id, p12_data, password) VALUES (1, x'00', 'p')", true},
      {"INSERT INTO retenciones_emitidas (id, numero, compra_id, proveedor_id) VALUES (1, 'R1', 1, 1)", true},
      {"INSERT INTO retencion_emitida_detalles (retencion_id, tipo, codigo_sri, base_imponible, porcentaje, valor) "
       "VALUES (1, 'ISD', '1', 1, 1, 1)",
       false},
      {"INSERT INTO retencion_emitida_detalles (retencion_id, tipo, codigo_sri, base_imponible, porcentaje, valor) "
       "VALUES (1, 'IVA', '1', 1, 1, 1)",
       true},
      {"INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (1, 1, 5)", true},
      {"INSERT INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (1, 1, 6)", false},
      {"INSERT INTO st_marcas (tipo_equipo_id, nombre) VALUES (1, 'Toyota'), (2, 'Toyota')", true},
      {"INSERT INTO st_marcas (tipo_equipo_id, nombre) VALUES (1, 'Toyota')", false},
      {"INSERT INTO placa_chofer_asoc (placa, chofer) VALUES ('ABC1234', 'Luis')", true},
      {"INSERT INTO placa_chofer_asoc (placa, chofer) VALUES ('ABC1234', 'Luis')", false},
      {"INSERT INTO ventas (id, numero) VALUES (9, 'V9')", true},
      {"INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) "
       "VALUES (9, NULL, 1, 10, 10)",
       true},
      {"INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) "
       "VALUES (99, NULL, 1, 10, 10)",
       false},
  };
  for (const auto& k : casos) EXPECT_EQ(c.try_exec(k.sql), k.acepta) << k.sql;

  c.exec("INSERT INTO st_tipos_equipo (nombre) VALUES ('Bicicleta')");
  EXPECT_EQ(c.scalar_text("SELECT icono FROM st_tipos_equipo WHERE nombre = 'Bicicleta'"), "\U0001F527");
  // Deleting a sale takes its lines and, through them, their combo components.
  c.exec(R"(
    INSERT INTO venta_detalle_combo (venta_detalle_id, producto_hijo_id, cantidad)
      SELECT id, 2, 1 FROM venta_detalles WHERE venta_id = 9;
    DELETE FROM ventas WHERE id = 9;
  )");
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM venta_detalles"), 0);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM venta_detalle_combo"), 0);
}

TEST_F(Esquema, SegundaPasadaNoCambiaNadaNiEscribe) {
  Conn& c = nueva();
  auto antes = volcar(c);
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(diferencias(antes, volcar(c)), Lista{});
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(c.scalar_i64("PRAGMA foreign_keys"), 1);
}

TEST_F(Esquema, AjustesDelUsuarioSeConservanYLosBorradosVuelven) {
  Conn& c = nueva();
  c.exec(R"(
    UPDATE config SET value = '12' WHERE key = 'iva_porcentaje';
    UPDATE config SET value = '' WHERE key = 'email_service_url';
    DELETE FROM config WHERE key IN ('modo_red', 'stock_negativo_modo');
    DELETE FROM tipos_unidad WHERE nombre = 'Jaba';
    UPDATE tipos_unidad SET nombre = 'Unidades' WHERE nombre = 'Unidad';
    UPDATE st_tipos_equipo SET nombre = 'Auto' WHERE nombre = 'Vehículo';
  )");
  pasada(c);
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'iva_porcentaje'"), "12");
  // Restoring an emptied relay address is the opening's business, not the pass's.
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'email_service_url'"), "");
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'modo_red'"), "local");
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'stock_negativo_modo'"), "PERMITIR");
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM tipos_unidad WHERE nombre IN ('Jaba', 'Unidad', 'Unidades')"), 3);
  // Equipment types come back only when none is left.
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM st_tipos_equipo"), 6);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM st_tipos_equipo WHERE nombre = 'Vehículo'"), 0);
  c.exec("DELETE FROM st_tipos_equipo; DELETE FROM listas_precios; DELETE FROM categorias_clientes;");
  pasada(c);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM st_tipos_equipo"), 6);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM listas_precios WHERE es_default = 1"), 1);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM categorias_clientes WHERE es_default = 1"), 1);
}

// ---------------------------------------------------------------- earlier layouts

TEST_F(Esquema, BaseLegadaQuedaConElMismoEsquemaQueUnaNueva) {
  auto nueva_db = abrir(dir_.path() / "referencia.db");
  auto ref_lock = nueva_db->lock();
  crear_esquema(*ref_lock);

  Conn& c = legada();
  pasada(c);
  ASSERT_EQ(nombres(c, "table"), todas_las_tablas());
  ASSERT_EQ(nombres(c, "index"), todos_los_indices());
  EXPECT_EQ(nombres(c, "trigger"), kTriggersPropios);
  for (const auto& t : todas_las_tablas()) EXPECT_EQ(forma(c, t), forma(*ref_lock, t)) << t;
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(c.scalar_i64("PRAGMA foreign_keys"), 1);
  EXPECT_TRUE(textos(c, "PRAGMA foreign_key_check").empty());
}

TEST_F(Esquema, BaseLegadaConservaSusDatosYLosRepara) {
  Conn& c = legada();
  auto err = pasada(c);

  EXPECT_EQ(err,
            "[migracion v2.4.15] venta_detalles.producto_id ahora es NULLABLE\n"
            "[Migración v2.5.62] Detectados 1 item(s) de venta(s) anuladas sin reversión de stock. Reparando...\n"
            "[Migración v2.5.62] Auto-reparación completada para 1 item(s).\n"
            "[Migración v2.5.63] 1 anulación(es) EFECTIVO en caja abierta sin descuento. Compensando...\n"
            "  · Venta 001-001-000000003 $22.50 compensada en caja #2\n"
            "[Migración v2.5.63] Compensación completada.\n"
            "3 línea(s) de venta sin costo guardado toman el costo actual de su producto, una sola vez\n");

  // User settings kept; missing ones seeded.
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'iva_porcentaje'"), "12");
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'ticket_usar_pdf'"), "1");
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'modo_red'"), "local");

  // Sale lines: every row and id kept, product now optional, combo rows
  // untouched; those that kept no cost take, once, their product's present
  // one (product 1 costs 4, the others none).
  EXPECT_EQ(c.scalar_i64(R"(SELECT "notnull" FROM pragma_table_info('venta_detalles') WHERE name = 'producto_id')"),
            0);
  EXPECT_EQ(textos(c, R"(SELECT id || '|' || venta_id || '|' || producto_id || '|' || cantidad || '|' || subtotal
                                || '|' || precio_costo || '|' || factor_unidad FROM venta_detalles ORDER BY id)"),
            (Lista{"1|1|1|2.0|15.0|4.0|1.0", "2|3|1|3.0|22.5|4.0|1.0", "3|3|2|1.0|0.0|0.0|1.0",
                   "4|2|3|1000.0|100.0|0.0|1.0", "7|4|1|1.0|7.5|4.0|1.0"}));
  EXPECT_EQ(textos(c, "SELECT id || '|' || venta_detalle_id || '|' || producto_hijo_id FROM venta_detalle_combo"),
            Lista{"1|1|3"});
  EXPECT_EQ(textos(c, R"(SELECT id || '|' || producto_padre_id || '|' || producto_hijo_id || '|' || cantidad || '|'
                                || precio_extra FROM producto_componentes)"),
            Lista{"5|1|3|4.0|0.0"});

  // First establishment from the business's own settings.
  EXPECT_EQ(textos(c, "SELECT codigo || '|' || nombre || '|' || direccion || '|' || telefono FROM establecimientos"),
            Lista{"002|Ferretería Ñandú|Av. Loja 12|072800000"});
  EXPECT_EQ(textos(c, "SELECT codigo || '|' || nombre FROM puntos_emision"), Lista{"003|Caja Principal"});
  EXPECT_EQ(textos(c, R"(SELECT tipo_documento || '|' || secuencial FROM secuenciales
                          WHERE establecimiento_codigo = '002' AND punto_emision_codigo = '003' ORDER BY id)"),
            (Lista{"NOTA_VENTA|1", "FACTURA|57", "FACTURA_PRUEBAS|1", "NOTA_CREDITO|1", "NOTA_CREDITO_PRUEBAS|1"}));
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'terminal_establecimiento'"), "002");
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'terminal_punto_emision'"), "003");

  // Default price list with every product's price; stock per establishment as it stood.
  EXPECT_EQ(textos(c, R"(SELECT p.producto_id || '|' || p.precio FROM precios_producto p
                           JOIN listas_precios l ON l.id = p.lista_precio_id AND l.es_default = 1
                          ORDER BY p.producto_id)"),
            (Lista{"1|7.5", "2|2.0", "3|0.1"}));
  EXPECT_EQ(textos(c, R"(SELECT producto_id || '|' || stock_actual || '|' || stock_minimo FROM stock_establecimiento
                          ORDER BY producto_id)"),
            (Lista{"1|10.0|2.0", "3|500.0|0.0"}));
  EXPECT_EQ(textos(c, "SELECT id || '|' || costo_promedio FROM productos ORDER BY id"),
            (Lista{"1|4.0", "2|0.0", "3|0.0"}));

  // Sales: period assigned by date, credit stored as transfer, transfer verification:
  // the credit sale has nothing to verify, and the transfer part nobody vouched
  // for (no seller recorded) waits for an administrator.
  EXPECT_EQ(textos(c, R"(SELECT id || '|' || COALESCE(caja_id, 'NULL') || '|' || forma_pago || '|' || pago_estado
                                || '|' || estado_sri || '|' || tipo_estado || '|' || establecimiento
                           FROM ventas ORDER BY id)"),
            (Lista{"1|1|EFECTIVO|NO_APLICA|NO_APLICA|COMPLETADA|001", "2|2|CREDITO|NO_APLICA|NO_APLICA|COMPLETADA|001",
                   "3|2|EFECTIVO|NO_APLICA|NO_APLICA|COMPLETADA|001",
                   "4|NULL|EFECTIVO|NO_APLICA|NO_APLICA|COMPLETADA|001"}));
  EXPECT_EQ(textos(c, "SELECT id || '|' || pago_estado FROM pagos_venta ORDER BY id"),
            (Lista{"1|REGISTRADO", "2|NO_APLICA"}));
  // Receivable lowered by the withholding: 100 - 20 - 30.
  EXPECT_EQ(textos(c, "SELECT saldo || '|' || estado FROM cuentas_por_cobrar"), Lista{"50.0|PENDIENTE"});
  EXPECT_NE(c.scalar_text("SELECT updated_at FROM cuentas_por_cobrar"), "2023-01-03 00:00:00");

  // Purchases with a document number are invoices.
  EXPECT_EQ(textos(c, "SELECT id || '|' || tipo_documento FROM compras ORDER BY id"),
            (Lista{"1|FACTURA", "2|INFORMAL", "3|INFORMAL"}));

  // Accounting settings moved out of the old table.
  EXPECT_FALSE(c.table_exists("zer_adezudiz_config"));
  EXPECT_EQ(textos(c, R"(SELECT id || '|' || es_agente_retencion || '|' || resolucion_designacion || '|'
                                || fecha_designacion || '|' || tipo_contribuyente || '|' || obligado_contabilidad
                                || '|' || codigo_retencion_renta_default || '|' || codigo_retencion_iva_default
                                || '|' || contador_ruc || '|' || contador_nombre || '|' || observacion || '|'
                                || updated_at FROM contabilidad_config)"),
            Lista{"1|1|NAC-2020-1|2020-05-01|SOCIEDAD|1|312|725|0102030405001|Ana Ruiz|migrada|2023-01-01 00:00:00"});

  // The voided sale's hammers are back in stock with their movement; the service line is not.
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 13.0);
  EXPECT_EQ(textos(c, R"(SELECT producto_id || '|' || tipo || '|' || cantidad || '|' || stock_anterior || '|'
                                || stock_nuevo || '|' || motivo || '|' || usuario || '|' || referencia_id
                           FROM movimientos_inventario)"),
            Lista{"1|ANULACION_VENTA|3.0|10.0|13.0|Reparación automática de la migración v2.5.62 (la anulación 001-001-000000003 no "
                  "había devuelto el stock)|sistema|3"});
  // The voided cash sale is taken off the open period.
  EXPECT_EQ(textos(c, "SELECT id || '|' || monto_ventas || '|' || monto_esperado FROM caja ORDER BY id"),
            (Lista{"1|15.0|35.0", "2|7.5|57.5"}));
}

TEST_F(Esquema, BaseLegadaSegundaPasadaSoloRenuevaLasCuentasConRetenciones) {
  Conn& c = legada();
  pasada(c);
  c.exec("UPDATE cuentas_por_cobrar SET updated_at = '2000-01-01 00:00:00'");
  auto antes = volcar(c);
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(diferencias(antes, volcar(c)), Lista{});
  EXPECT_NE(c.scalar_text("SELECT updated_at FROM cuentas_por_cobrar"), "2000-01-01 00:00:00");
}

// A database opened before the sale lines kept their VAT gains the column at
// its next opening, its lines left without it (NULL), which their readers
// work out again as the sale did then.
TEST_F(Esquema, LaAperturaAgregaElIvaDeLasLineasDeVenta) {
  const auto ruta = dir_.path() / "anterior.db";
  {
    auto db = abrir_db(ruta);
    auto c = db->lock();
    c->exec("INSERT INTO ventas (numero, total) VALUES ('001-001-000000001', 35)");
    c->exec(R"(INSERT INTO venta_detalles (venta_id, cantidad, precio_unitario, iva_porcentaje, subtotal, iva_incluido)
               VALUES (1, 1, 30.434783, 15, 30.43, 1))");
    c->exec("ALTER TABLE venta_detalles DROP COLUMN iva");
  }
  for (int vez = 0; vez < 2; ++vez) {
    auto db = abrir_db(ruta);
    auto c = db->lock();
    EXPECT_EQ(c->scalar_i64("SELECT COUNT(*) FROM pragma_table_info('venta_detalles') WHERE name = 'iva'"), 1);
    EXPECT_EQ(c->scalar_i64("SELECT COUNT(*) FROM venta_detalles WHERE iva IS NULL"), 1);
  }
}

// ---------------------------------------------------------------- the kept schema

// tests/golden/esquema.sql is the schema in the tree: a new database holds
// exactly it, and so does one of an early version once the pass upgraded it.
// After a deliberate change, regenerate it with
//   POS_ACTUALIZAR_GOLDEN=1 build/test_esquema --gtest_filter='*EsquemaGuardado*'
// and read the diff.
TEST_F(Esquema, BaseNuevaTieneElEsquemaGuardado) {
  Conn& c = nueva();
  auto actual = esquema_legible(c, c);
  // Only the new database writes the file: the upgraded one is always compared with it.
  if (const char* a = std::getenv("POS_ACTUALIZAR_GOLDEN"); a && std::string(a) == "1")
    std::ofstream(ruta_esquema_guardado(), std::ios::binary) << actual;
  ASSERT_TRUE(std::filesystem::exists(ruta_esquema_guardado())) << ruta_esquema_guardado();
  EXPECT_EQ(actual, esquema_guardado());
}

TEST_F(Esquema, BaseLegadaActualizadaTieneElEsquemaGuardado) {
  auto nueva_db = abrir(dir_.path() / "referencia.db");
  auto ref_lock = nueva_db->lock();
  crear_esquema(*ref_lock);
  Conn& c = legada();
  pasada(c);
  ASSERT_TRUE(std::filesystem::exists(ruta_esquema_guardado())) << ruta_esquema_guardado();
  EXPECT_EQ(esquema_legible(c, *ref_lock), esquema_guardado());
}

// ---------------------------------------------------------------- repairs that must not be half done

// Puts back a sale-lines table that still requires a product, with lines and a
// combo component hanging from one of them.
void detalles_de_version_anterior(Conn& c) {
  c.exec(R"(
    PRAGMA foreign_keys = OFF;
    DROP TABLE venta_detalles;
    CREATE TABLE venta_detalles (
      id INTEGER PRIMARY KEY AUTOINCREMENT,
      venta_id INTEGER NOT NULL REFERENCES ventas(id) ON DELETE CASCADE,
      producto_id INTEGER NOT NULL REFERENCES productos(id),
      cantidad REAL NOT NULL,
      precio_unitario REAL NOT NULL,
      descuento REAL NOT NULL DEFAULT 0,
      iva_porcentaje REAL NOT NULL DEFAULT 0,
      subtotal REAL NOT NULL,
      presentacion_id INTEGER,
      presentacion_nombre TEXT,
      presentacion_factor REAL,
      cantidad_presentacion REAL,
      establecimiento_origen_id INTEGER,
      info_adicional TEXT,
      precio_costo REAL NOT NULL DEFAULT 0,
      lote_id INTEGER,
      unidad_id INTEGER,
      unidad_nombre TEXT,
      factor_unidad REAL DEFAULT 1
    );
    CREATE INDEX idx_venta_detalles_venta ON venta_detalles(venta_id);
    CREATE INDEX idx_venta_detalles_lote ON venta_detalles(lote_id);
    PRAGMA foreign_keys = ON;
    INSERT INTO productos (id, nombre) VALUES (1, 'Cola'), (2, 'Hielo');
    INSERT INTO stock_establecimiento (producto_id, establecimiento_id) VALUES (1, 1), (2, 1);
    INSERT INTO ventas (id, numero) VALUES (1, 'V1');
    INSERT INTO venta_detalles (id, venta_id, producto_id, cantidad, precio_unitario, subtotal, presentacion_id,
                                presentacion_nombre, presentacion_factor, cantidad_presentacion)
      VALUES (4, 1, 1, 12, 1, 12, 9, 'Jaba x12', 12, 1), (6, 1, 2, 1, 0, 0, NULL, NULL, NULL, NULL);
    INSERT INTO venta_detalle_combo (venta_detalle_id, producto_hijo_id, cantidad) VALUES (4, 2, 1);
  )");
}

TEST_F(Esquema, ReconstruccionDeDetallesQueFallaDejaTodoComoEstaba) {
  Conn& c = nueva();
  detalles_de_version_anterior(c);
  auto antes = volcar(c);
  // A damaged view makes the final rename fail, after the old table was dropped
  // inside the rebuild's transaction.
  c.exec("CREATE VIEW v_danada AS SELECT * FROM tabla_que_no_existe");
  auto err = pasada(c);
  EXPECT_NE(err.find("[migracion v2.4.15] Error migrando venta_detalles a producto_id NULL: "), std::string::npos)
      << err;
  EXPECT_EQ(err.find("NULLABLE"), std::string::npos);
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(c.scalar_i64("PRAGMA foreign_keys"), 1);
  c.exec("DROP VIEW v_danada");
  // Old table, its rows and the combo row as they were; no leftover. The
  // totals of sold products and of the sold lines per day, week, month and
  // year, whose triggers went with the old table, are filled again by their own
  // steps of the pass; the repairs of old rows mark how far they went.
  Lista cambios;
  for (auto& l : diferencias(antes, volcar(c)))
    if (l.find("pos_vendido") == std::string::npos && l.find("pos_ventas_dia") == std::string::npos &&
        l.find("pos_ventas_mes") == std::string::npos && l.find("pos_ventas_semana") == std::string::npos &&
        l.find("pos_ventas_anio") == std::string::npos && l.find("pos_marcas_reparacion") == std::string::npos)
      cambios.push_back(l);
  EXPECT_EQ(cambios, Lista{});

  // The next start completes it, keeping ids, rows and presentation data.
  err = pasada(c);
  EXPECT_EQ(err, "[migracion v2.4.15] venta_detalles.producto_id ahora es NULLABLE\n");
  EXPECT_EQ(c.scalar_i64("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(c.scalar_i64(R"(SELECT "notnull" FROM pragma_table_info('venta_detalles') WHERE name = 'producto_id')"),
            0);
  EXPECT_EQ(textos(c, R"(SELECT id || '|' || producto_id || '|' || COALESCE(presentacion_nombre, '-') || '|'
                                || COALESCE(cantidad_presentacion, '-') FROM venta_detalles ORDER BY id)"),
            (Lista{"4|1|Jaba x12|1.0", "6|2|-|-"}));
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM venta_detalle_combo WHERE venta_detalle_id = 4"), 1);
  EXPECT_EQ(nombres(c, "index"), todos_los_indices());
  EXPECT_TRUE(c.try_exec(
      "INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (1, NULL, 1, 5, 5)"));
}

TEST_F(Esquema, ContabilidadAntiguaSeBorraSoloTrasCopiarla) {
  Conn& c = nueva();
  // An old table that lacks a column cannot be copied: it stays, with its row.
  c.exec(R"(
    CREATE TABLE zer_adezudiz_config (
      id INTEGER PRIMARY KEY,
      es_agente_retencion INTEGER NOT NULL DEFAULT 0,
      resolucion_designacion TEXT,
      fecha_designacion TEXT,
      tipo_contribuyente TEXT,
      obligado_contabilidad INTEGER NOT NULL DEFAULT 0,
      codigo_retencion_renta_default TEXT,
      codigo_retencion_iva_default TEXT,
      contador_nombre TEXT,
      observacion TEXT,
      updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
    );
    INSERT INTO zer_adezudiz_config (id, es_agente_retencion, contador_nombre, updated_at)
      VALUES (1, 1, 'Ana Ruiz', '2023-01-01 00:00:00');
  )");
  EXPECT_EQ(pasada(c), "");
  EXPECT_TRUE(c.table_exists("zer_adezudiz_config"));
  EXPECT_EQ(c.scalar_text("SELECT contador_nombre FROM zer_adezudiz_config WHERE id = 1"), "Ana Ruiz");
  EXPECT_EQ(c.scalar_i64("SELECT es_agente_retencion FROM contabilidad_config WHERE id = 1"), 0);
  EXPECT_FALSE(c.in_transaction());

  c.exec("ALTER TABLE zer_adezudiz_config ADD COLUMN contador_ruc TEXT");
  pasada(c);
  EXPECT_FALSE(c.table_exists("zer_adezudiz_config"));
  EXPECT_EQ(textos(c, R"(SELECT es_agente_retencion || '|' || contador_nombre || '|' || updated_at
                           FROM contabilidad_config)"),
            Lista{"1|Ana Ruiz|2023-01-01 00:00:00"});
}

// A voided sale whose stock never went back: two lines of one product, one of
// them sold by the dozen from an expiry batch, and a service line.
void venta_anulada_sin_reversion(Conn& c) {
  c.exec(R"(
    INSERT INTO productos (id, nombre, stock_actual) VALUES (1, 'Yogur', 5);
    INSERT INTO productos (id, nombre, es_servicio) VALUES (2, 'Entrega', 1);
    INSERT INTO productos (id, nombre, stock_actual, no_controla_stock) VALUES (3, 'Bolsa', 0, 1);
    INSERT INTO lotes_caducidad (id, producto_id, lote, fecha_caducidad, cantidad, cantidad_inicial)
      VALUES (1, 1, 'L1', '2030-01-01', 0, 24);
    INSERT INTO ventas (id, numero, anulada, estado) VALUES (7, '001-001-000000007', 1, 'ANULADA');
    INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal, factor_unidad, lote_id)
      VALUES (7, 1, 2, 12, 24, 12, 1), (7, 1, 3, 1, 3, NULL, NULL), (7, 2, 1, 2, 2, 1, NULL),
             (7, 3, 1, 0, 0, 1, NULL);
  )");
}

TEST_F(Esquema, StockDeVentaAnuladaSeReintegraUnaVezConSusMovimientos) {
  Conn& c = nueva();
  venta_anulada_sin_reversion(c);
  auto err = pasada(c);
  EXPECT_EQ(err,
            "[Migración v2.5.62] Detectados 2 item(s) de venta(s) anuladas sin reversión de stock. Reparando...\n"
            "[Migración v2.5.62] Auto-reparación completada para 2 item(s).\n");
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 5.0 + 24 + 3);
  EXPECT_EQ(c.scalar_num("SELECT cantidad FROM lotes_caducidad WHERE id = 1"), 24.0);
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 3"), 0.0);
  // The second movement starts from where the first left the stock.
  EXPECT_EQ(textos(c, R"(SELECT cantidad || '|' || stock_anterior || '|' || stock_nuevo || '|' || referencia_id
                           FROM movimientos_inventario ORDER BY id)"),
            (Lista{"24.0|5.0|29.0|7", "3.0|29.0|32.0|7"}));

  auto antes = volcar(c);
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(diferencias(antes, volcar(c)), Lista{});
}

// A delivery guide takes its goods out only when it is delivered: a guide
// voided before that never took any and gets nothing back at start-up; one
// whose delivery took part of a line gets back only that part, and a sale
// converted from a guide only what the guide's delivery took.
TEST_F(Esquema, GuiaAnuladaSoloRecuperaElStockQueSalio) {
  Conn& c = nueva();
  c.exec(R"(
    INSERT INTO productos (id, nombre, stock_actual) VALUES (1, 'Martillo', 100), (2, 'Clavos', 50), (3, 'Pala', 20);
    INSERT INTO ventas (id, numero, anulada, estado, tipo_estado) VALUES
      (8, 'GR-8', 1, 'ANULADA', 'GUIA_REMISION'),
      (9, 'GR-9', 1, 'ANULADA', 'GUIA_REMISION'),
      (10, 'GR-10', 0, 'FACTURADA', 'GUIA_REMISION');
    INSERT INTO ventas (id, numero, anulada, estado, guia_origen_id) VALUES (11, '001-001-000000011', 1, 'ANULADA', 10);
    INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES
      (8, 1, 3, 10, 30), (9, 2, 5, 1, 5), (10, 3, 4, 8, 32), (11, 3, 4, 8, 32);
    INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, referencia_id)
      VALUES (2, 'GUIA_REMISION', -2, 52, 50, 9), (3, 'GUIA_REMISION', -1, 21, 20, 10);
  )");
  pasada(c);
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 100.0);
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 2"), 52.0);
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 3"), 21.0);
  EXPECT_EQ(textos(c, R"(SELECT producto_id || '|' || cantidad || '|' || referencia_id FROM movimientos_inventario
                          WHERE tipo = 'ANULACION_VENTA' ORDER BY id)"),
            (Lista{"2|2.0|9", "3|1.0|11"}));
  auto antes = volcar(c);
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(diferencias(antes, volcar(c)), Lista{});
}

TEST_F(Esquema, StockDeVentaAnuladaNoSeReintegraSinSuMovimiento) {
  Conn& c = nueva();
  venta_anulada_sin_reversion(c);
  c.exec(R"(CREATE TRIGGER sin_movimientos BEFORE INSERT ON movimientos_inventario
            BEGIN SELECT RAISE(ABORT, 'kardex bloqueado'); END)");
  auto err = pasada(c);
  EXPECT_NE(err.find("[Migración v2.5.62] Error reintegrando stock producto 1: kardex bloqueado\n"), std::string::npos)
      << err;
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 5.0);
  EXPECT_EQ(c.scalar_num("SELECT cantidad FROM lotes_caducidad WHERE id = 1"), 0.0);
  EXPECT_FALSE(c.in_transaction());

  // Once the movement can be written, the stock goes back exactly once.
  c.exec("DROP TRIGGER sin_movimientos");
  pasada(c);
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 32.0);
  EXPECT_EQ(c.scalar_num("SELECT cantidad FROM lotes_caducidad WHERE id = 1"), 24.0);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM movimientos_inventario"), 2);
  pasada(c);
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 32.0);
}

// The repairs of rows that earlier versions wrote go over each row once: a
// start after them reads and writes none of the rows they have seen (a
// voided transfer and its part keep NO_APLICA without being written again),
// and rows written since are still repaired.
TEST_F(Esquema, LasReparacionesNoVuelvenSobreLasFilasYaRevisadas) {
  Conn& c = nueva();
  venta_anulada_sin_reversion(c);
  c.exec(R"(
    INSERT INTO ventas (id, numero, anulada, estado, forma_pago, pago_estado)
      VALUES (8, '001-001-000000008', 1, 'ANULADA', 'TRANSFER', NULL);
    INSERT INTO pagos_venta (venta_id, forma_pago, monto, pago_estado) VALUES (8, 'TRANSFERENCIA', 3, NULL);
  )");
  pasada(c);
  EXPECT_EQ(c.scalar_text("SELECT pago_estado FROM ventas WHERE id = 8"), "NO_APLICA");
  EXPECT_EQ(c.scalar_text("SELECT pago_estado FROM pagos_venta WHERE venta_id = 8"), "NO_APLICA");
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 32.0);

  c.exec(R"(
    CREATE TEMP TABLE escrituras (tabla TEXT);
    CREATE TEMP TRIGGER ventas_escritas AFTER UPDATE ON ventas BEGIN INSERT INTO escrituras VALUES ('ventas'); END;
    CREATE TEMP TRIGGER partes_escritas AFTER UPDATE ON pagos_venta
      BEGIN INSERT INTO escrituras VALUES ('pagos_venta'); END;
  )");
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(textos(c, "SELECT tabla FROM escrituras"), Lista{});

  // A sale written since, without a state or its stock back, is repaired.
  c.exec(R"(
    INSERT INTO ventas (id, numero, anulada, estado, forma_pago, pago_estado)
      VALUES (9, '001-001-000000009', 1, 'ANULADA', 'EFECTIVO', NULL);
    INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (9, 1, 4, 1, 4);
  )");
  pasada(c);
  EXPECT_EQ(c.scalar_text("SELECT pago_estado FROM ventas WHERE id = 9"), "NO_APLICA");
  EXPECT_EQ(c.scalar_num("SELECT stock_actual FROM productos WHERE id = 1"), 36.0);
  EXPECT_EQ(textos(c, "SELECT tabla FROM escrituras"), (Lista{"ventas"}));
}

// A database whose passes seeded names without their accents gets them once:
// the default price list and customer category, the demonstration's
// technician (with the orders and history that name him) and products. A row
// the shop renamed keeps its name, a row of the shop's own that happens to
// hold a seeded text is not the seed's and stays, and after the pass that
// renamed them a shop that writes the old text again keeps it.
TEST_F(Esquema, LosNombresSembradosSinAcentosSeCorrigenUnaVez) {
  Conn& c = nueva();
  // As an earlier version left it: its seeds, and no mark of this rename.
  c.exec(R"(
    DELETE FROM pos_marcas_reparacion WHERE reparacion = 'nombres_sembrados_con_acentos';
    UPDATE listas_precios SET nombre = 'Precio Publico' WHERE es_default = 1;
    INSERT INTO listas_precios (nombre, descripcion, es_default) VALUES ('Mayorista', 'Precio Publico', 0);
    UPDATE categorias_clientes SET descripcion = 'Categoria por defecto' WHERE es_default = 1;
    INSERT INTO usuarios (id, nombre, pin_hash, pin_salt, rol) VALUES (3, 'Tecnico', 'h', 's', 'TECNICO');
    INSERT INTO ordenes_servicio (id, numero, cliente_nombre, tipo_equipo, equipo_descripcion, problema_reportado,
                                  tecnico_id, tecnico_nombre, estado, usuario_creador)
      VALUES (1, 'OS-000001', 'Ana', 'GENERAL', 'Laptop', 'No enciende', 3, 'Tecnico', 'RECIBIDO', 'Admin');
    INSERT INTO ordenes_servicio_movimientos (orden_id, estado_anterior, estado_nuevo, usuario)
      VALUES (1, 'RECIBIDO', 'DIAGNOSTICANDO', 'Tecnico');
    INSERT INTO productos (codigo, nombre, precio_venta) VALUES ('ABR005', 'Azucar Blanca (2kg)', 2.4),
      ('ABR007', 'Atun en lata (170g)', 1.8), ('HIG002', 'Jabon de Bano (3-pack)', 2),
      ('HIG005', 'Papel Higienico 4 rollos', 3), ('MIO-1', 'Atun en lata (170g)', 1.9);
  )");
  pasada(c);
  EXPECT_EQ(textos(c, "SELECT nombre || '|' || descripcion FROM listas_precios ORDER BY id"),
            (Lista{"Precio Público|Lista de precios por defecto", "Mayorista|Precio Publico"}));
  EXPECT_EQ(c.scalar_text("SELECT descripcion FROM categorias_clientes WHERE es_default = 1"), "Categoría por defecto");
  EXPECT_EQ(c.scalar_text("SELECT nombre FROM usuarios WHERE id = 3"), "Técnico");
  EXPECT_EQ(c.scalar_text("SELECT tecnico_nombre FROM ordenes_servicio WHERE id = 1"), "Técnico");
  EXPECT_EQ(c.scalar_text("SELECT usuario FROM ordenes_servicio_movimientos WHERE orden_id = 1"), "Técnico");
  EXPECT_EQ(textos(c, "SELECT codigo || '|' || nombre FROM productos ORDER BY id"),
            (Lista{"ABR005|Azúcar Blanca (2kg)", "ABR007|Atún en lata (170g)", "HIG002|Jabón de Baño (3-pack)",
                   "HIG005|Papel Higiénico 4 rollos", "MIO-1|Atun en lata (170g)"}));

  // The shop names its list and a new cashier as it pleases: the next start keeps them.
  c.exec(R"(
    UPDATE listas_precios SET nombre = 'Precio Publico' WHERE es_default = 1;
    INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol) VALUES ('Tecnico', 'h', 's', 'TECNICO');
  )");
  pasada(c);
  EXPECT_EQ(c.scalar_text("SELECT nombre FROM listas_precios WHERE es_default = 1"), "Precio Publico");
  EXPECT_EQ(textos(c, "SELECT nombre FROM usuarios ORDER BY id"), (Lista{"Técnico", "Tecnico"}));
}

TEST_F(Esquema, CajaDeVentasAnuladasSeCompensaUnaVezYNuncaAMedias) {
  Conn& c = nueva();
  c.exec(R"(
    DELETE FROM config WHERE key = 'migracion_v2_5_63_caja_anulada_aplicada';
    INSERT INTO caja (id, estado, monto_ventas, monto_esperado) VALUES (4, 'ABIERTA', 100, 150), (5, 'CERRADA', 10, 10);
    INSERT INTO ventas (id, numero, total, forma_pago, anulada, caja_id) VALUES
      (1, 'V1', 12.5, 'EFECTIVO', 1, 4), (2, 'V2', 7.25, 'EFECTIVO', 1, 4), (3, 'V3', 3, 'EFECTIVO', 1, 5),
      (4, 'V4', 9, 'TRANSFERENCIA', 1, 4), (5, 'V5', 20, 'EFECTIVO', 0, 4);
    CREATE TRIGGER caja_bloqueada BEFORE UPDATE ON caja WHEN NEW.monto_esperado < 135
      BEGIN SELECT RAISE(ABORT, 'bloqueada'); END;
  )");
  // The second compensation fails: neither is kept and the marker is not written.
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(textos(c, "SELECT monto_ventas || '|' || monto_esperado FROM caja WHERE id = 4"), Lista{"100.0|150.0"});
  EXPECT_FALSE(c.scalar_text("SELECT value FROM config WHERE key = 'migracion_v2_5_63_caja_anulada_aplicada'"));
  EXPECT_FALSE(c.in_transaction());

  c.exec("DROP TRIGGER caja_bloqueada");
  EXPECT_EQ(pasada(c),
            "[Migración v2.5.63] 2 anulación(es) EFECTIVO en caja abierta sin descuento. Compensando...\n"
            "  · Venta V1 $12.50 compensada en caja #4\n"
            "  · Venta V2 $7.25 compensada en caja #4\n"
            "[Migración v2.5.63] Compensación completada.\n");
  EXPECT_EQ(textos(c, "SELECT id || '|' || monto_ventas || '|' || monto_esperado FROM caja ORDER BY id"),
            (Lista{"4|80.25|130.25", "5|10.0|10.0"}));
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'migracion_v2_5_63_caja_anulada_aplicada'"), "1");
  EXPECT_EQ(pasada(c), "");
  EXPECT_EQ(c.scalar_num("SELECT monto_esperado FROM caja WHERE id = 4"), 130.25);
}

TEST_F(Esquema, PlacasYChoferesSeRellenanDesdeLasGuias) {
  Conn& c = nueva();
  c.exec(R"(
    INSERT INTO ventas (numero, tipo_estado, guia_placa, guia_chofer) VALUES
      ('G1', 'GUIA_REMISION', ' abc-123 ', 'Luis Paz '), ('G2', 'GUIA_REMISION', 'ABC-123', 'Luis Paz'),
      ('G3', 'GUIA_REMISION', 'PBX-0001', 'Ana'), ('G4', 'GUIA_REMISION', '  ', 'Ana'),
      ('G5', 'GUIA_REMISION', 'PBX-0001', NULL), ('V6', 'COMPLETADA', 'ZZZ-999', 'Eva');
    INSERT INTO placa_chofer_asoc (placa, chofer, veces) VALUES ('PBX-0001', 'Ana', 9);
    UPDATE config SET value = '0' WHERE key = 'migracion_v2_5_67_placa_chofer';
    CREATE TRIGGER pca_bloqueada BEFORE INSERT ON placa_chofer_asoc BEGIN SELECT RAISE(ABORT, 'no'); END;
  )");
  // A failed back-fill is not marked as done.
  pasada(c);
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'migracion_v2_5_67_placa_chofer'"), "0");

  c.exec("DROP TRIGGER pca_bloqueada");
  pasada(c);
  EXPECT_EQ(textos(c, "SELECT placa || '|' || chofer || '|' || veces FROM placa_chofer_asoc ORDER BY placa"),
            (Lista{"ABC-123|Luis Paz|2", "PBX-0001|Ana|9"}));
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'migracion_v2_5_67_placa_chofer'"), "1");
  c.exec("INSERT INTO ventas (numero, tipo_estado, guia_placa, guia_chofer) VALUES ('G7', 'GUIA_REMISION', 'NEW-1', 'Eva')");
  pasada(c);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM placa_chofer_asoc"), 2);
}

// Blocks tills held before are given back. Their reservation had moved their
// point's counter past them and no sale took a number from them: the
// counter goes back where the block began when nothing was numbered on the
// point since, and the numbers nobody holds are the next sales' first (the
// one the window took inside a block is its own).
TEST_F(Esquema, LosBloquesDeCajaDeAntesDevuelvenSusNumeros) {
  Conn& c = nueva();
  c.exec(R"(
    CREATE TABLE pos_bloques_de_caja (terminal TEXT NOT NULL, tipo_documento TEXT NOT NULL,
      establecimiento TEXT NOT NULL, punto_emision TEXT NOT NULL, desde INTEGER NOT NULL, hasta INTEGER NOT NULL,
      ultima_venta_id INTEGER NOT NULL, fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
      PRIMARY KEY (terminal, tipo_documento, establecimiento, punto_emision));
    INSERT INTO ventas (numero, total) VALUES ('NV-000000001', 1), ('NV-000000002', 1), ('NV-000000003', 1),
                                              ('NV-000000053', 1);
    INSERT INTO pos_bloques_de_caja VALUES ('t:a', 'NOTA_VENTA', '001', '002', 3, 52, 2, '2026-01-01 00:00:00'),
                                           ('t:b', 'NOTA_VENTA', '001', '003', 54, 103, 4, '2026-01-01 00:00:00');
    INSERT OR REPLACE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial)
      VALUES ('001', '001', 'NOTA_VENTA', 4), ('001', '002', 'NOTA_VENTA', 54), ('001', '003', 'NOTA_VENTA', 104);
  )");
  pasada(c);
  EXPECT_FALSE(c.table_exists("pos_bloques_de_caja"));
  EXPECT_EQ(textos(c, "SELECT punto_emision_codigo || ':' || secuencial FROM secuenciales "
                      "WHERE tipo_documento = 'NOTA_VENTA' ORDER BY punto_emision_codigo"),
            (Lista{"001:4", "002:54", "003:54"}));
  {
    Transaction tx(c);
    EXPECT_EQ(numeracion::secuencial_nota_venta(c, "001", "001"), 4);
    EXPECT_EQ(numeracion::secuencial_nota_venta(c, "001", "003"), 5);
    EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM pos_numeros_devueltos"), 47);
    EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM pos_bloques_de_numeros"), 0);
  }
  // A second pass finds nothing more to do.
  pasada(c);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM pos_bloques_de_numeros"), 2);
}

TEST_F(Esquema, EstablecimientoSeRecreaCuandoNoQuedaNinguno) {
  Conn& c = nueva();
  c.exec(R"(
    DELETE FROM puntos_emision; DELETE FROM establecimientos;
    UPDATE config SET value = '004' WHERE key = 'establecimiento';
    UPDATE config SET value = 'Sucursal' WHERE key = 'nombre_negocio';
    UPDATE config SET value = '9' WHERE key = 'secuencial_nota_venta';
    CREATE TRIGGER est_bloqueado BEFORE INSERT ON establecimientos BEGIN SELECT RAISE(ABORT, 'no'); END;
  )");
  // Nothing hangs from an establishment that could not be written.
  pasada(c);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM puntos_emision"), 0);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM secuenciales WHERE establecimiento_codigo = '004'"), 0);
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'terminal_establecimiento'"), "001");

  c.exec("DROP TRIGGER est_bloqueado");
  pasada(c);
  EXPECT_EQ(textos(c, R"(SELECT e.codigo || '|' || e.nombre || '|' || p.codigo || '|' || p.nombre
                           FROM puntos_emision p JOIN establecimientos e ON e.id = p.establecimiento_id)"),
            Lista{"004|Sucursal|001|Caja Principal"});
  EXPECT_EQ(c.scalar_i64(R"(SELECT secuencial FROM secuenciales
                             WHERE establecimiento_codigo = '004' AND tipo_documento = 'NOTA_VENTA')"),
            9);
  EXPECT_EQ(c.scalar_text("SELECT value FROM config WHERE key = 'terminal_establecimiento'"), "004");
}

// ---------------------------------------------------------------- work of the pass on a long history

// What the statements of one pass did: rows stepped through by full table
// scans, and virtual-machine steps in all (both counted by SQLite itself).
struct Trabajo {
  int64_t escaneo = 0, pasos = 0;
};

int al_terminar_sentencia(unsigned, void* ctx, void* p, void*) {
  auto* t = static_cast<Trabajo*>(ctx);
  auto* st = static_cast<sqlite3_stmt*>(p);
  t->escaneo += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
  t->pasos += sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
  return 0;
}

Trabajo trabajo_de_pasada(Conn& c) {
  // Statements kept prepared from an earlier pass start counting from zero.
  for (sqlite3_stmt* st = sqlite3_next_stmt(c.raw(), nullptr); st; st = sqlite3_next_stmt(c.raw(), st)) {
    sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
  }
  Trabajo t;
  sqlite3_trace_v2(c.raw(), SQLITE_TRACE_PROFILE, al_terminar_sentencia, &t);
  EXPECT_EQ(pasada(c), "");
  sqlite3_trace_v2(c.raw(), 0, nullptr, nullptr);
  return t;
}

// Sales n0+1 .. n0+n of a finished history: three lines each over five
// products with their sale movements; one sale in ten voided, with the
// movements of its voiding.
void historial(Conn& c, int64_t n0, int64_t n) {
  c.run(R"(WITH RECURSIVE k(i) AS (SELECT ?1 + 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?1 + ?2)
           INSERT INTO ventas (id, numero, total, forma_pago, anulada, estado, caja_id, pago_estado)
           SELECT i, printf('NV-%09d', i), 3, 'EFECTIVO', i % 10 = 0,
                  CASE i % 10 WHEN 0 THEN 'ANULADA' ELSE 'COMPLETADA' END, 1, 'NO_APLICA' FROM k)",
        n0, n);
  c.run(R"(WITH RECURSIVE k(i) AS (SELECT 3 * ?1 UNION ALL SELECT i + 1 FROM k WHERE i < 3 * (?1 + ?2) - 1)
           INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal)
           SELECT 1 + i / 3, 1 + i % 5, 1, 1, 1 FROM k)",
        n0, n);
  c.run(R"(INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, referencia_id)
           SELECT producto_id, 'VENTA', -1, 0, 0, venta_id FROM venta_detalles WHERE venta_id > ?1
           UNION ALL
           SELECT d.producto_id, 'ANULACION_VENTA', 1, 0, 0, d.venta_id FROM venta_detalles d
            WHERE d.venta_id > ?1 AND d.venta_id % 10 = 0)",
        n0);
}

// The pass at every start reads the voided sales' lines once each, through
// indexes: the only rows it steps through in order are those of the voided
// sales (never every sale, line or movement), and its work grows with the
// voided lines rather than with lines times movements.
TEST_F(Esquema, PasadaNoRecorreElHistorialDeVentasEnCadaArranque) {
  Conn& c = nueva();
  c.exec(R"(INSERT INTO productos (id, nombre, stock_actual) VALUES (1, 'A', 9), (2, 'B', 9), (3, 'C', 9), (4, 'D', 9),
                                                                     (5, 'E', 9);
            INSERT INTO caja (id, estado) VALUES (1, 'CERRADA');)");
  auto vacia = trabajo_de_pasada(c);
  historial(c, 0, 400);
  auto corta = trabajo_de_pasada(c);
  historial(c, 400, 3600);
  auto larga = trabajo_de_pasada(c);

  EXPECT_LE(corta.escaneo - vacia.escaneo, 40);
  EXPECT_LE(larga.escaneo - vacia.escaneo, 400);
  // Ten times the history: about ten times the work (a search of the
  // movements per line would be a hundred times).
  EXPECT_LT(larga.pasos - vacia.pasos, 15 * (corta.pasos - vacia.pasos))
      << vacia.pasos << " " << corta.pasos << " " << larga.pasos;
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM movimientos_inventario WHERE tipo = 'ANULACION_VENTA'"), 400 * 3);
}

// A sale without a cash session goes to the newest session open at its time
// (sessions of older versions may overlap); a sale no session covers keeps none.
TEST_F(Esquema, VentaSinCajaVaALaSesionAbiertaASuHora) {
  Conn& c = nueva();
  c.exec(R"(INSERT INTO caja (id, fecha_apertura, fecha_cierre, estado) VALUES
              (1, '2024-05-02 08:00:00', '2024-05-02 12:00:00', 'CERRADA'),
              (2, '2024-05-02 10:00:00', '2024-05-02 14:00:00', 'CERRADA'),
              (3, '2024-05-02 07:30:00', '2024-05-02 09:00:00', 'CERRADA'),
              (4, '2024-05-02 14:30:00', '2024-05-02 14:10:00', 'CERRADA'),
              (5, '2024-05-02 15:00:00', NULL, 'ABIERTA'))");
  struct Caso {
    const char* fecha;
    std::optional<int64_t> caja;
  };
  const Caso casos[] = {
      {"2024-05-02 07:00:00", std::nullopt}, {"2024-05-02 08:00:00", 3}, {"2024-05-02 08:30:00", 3},
      {"2024-05-02 09:00:00", 1},            {"2024-05-02 11:00:00", 2}, {"2024-05-02 12:00:00", 2},
      {"2024-05-02 13:59:59", 2},            {"2024-05-02 14:00:00", std::nullopt},
      {"2024-05-02 14:45:00", std::nullopt}, {"2024-05-02 16:00:00", 5}, {"2031-01-01 00:00:00", 5},
  };
  int64_t n = 0;
  for (const auto& k : casos) {
    ++n;
    c.run("INSERT INTO ventas (id, numero, fecha) VALUES (?1, 'NV-' || ?1, ?2)", n, k.fecha);
  }
  // A sale that has its session keeps it.
  c.run("INSERT INTO ventas (id, numero, fecha, caja_id) VALUES (99, 'NV-99', '2024-05-02 11:00:00', 1)");
  EXPECT_EQ(pasada(c), "");
  n = 0;
  for (const auto& k : casos) {
    auto caja = c.scalar_i64("SELECT caja_id FROM ventas WHERE id = ?1 AND caja_id IS NOT NULL", ++n);
    EXPECT_EQ(caja, k.caja) << k.fecha;
  }
  EXPECT_EQ(c.scalar_i64("SELECT caja_id FROM ventas WHERE id = 99"), 1);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM ventas WHERE caja_id IS NULL"), 3);
}

// The sales no session covers are looked at again at every start: the pass
// reads them and the sessions once each, so ten times of both is about ten
// times the work (one search of the sessions per sale would be a hundred).
TEST_F(Esquema, VentasSinCajaSeRevisanEnUnaPasada) {
  Conn& c = nueva();
  auto historia = [&](int64_t n) {
    c.run("DELETE FROM ventas");
    c.run("DELETE FROM caja");
    // Sessions on days 1..n of the year 2030, sales on the same days of 2020.
    c.run(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?1)
             INSERT INTO caja (fecha_apertura, fecha_cierre, estado)
             SELECT datetime('2030-01-01', '+' || i || ' days'), datetime('2030-01-01', '+' || i || ' days', '+8 hours'),
                    'CERRADA' FROM k)",
          n);
    c.run(R"(WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 2 * ?1)
             INSERT INTO ventas (numero, fecha)
             SELECT 'NV-' || i, datetime('2020-01-01', '+' || (i / 2) || ' days', '+' || i || ' minutes') FROM k)",
          n);
  };
  historia(0);
  auto vacia = trabajo_de_pasada(c);
  historia(100);
  auto corta = trabajo_de_pasada(c);
  historia(1000);
  auto larga = trabajo_de_pasada(c);
  EXPECT_EQ(c.scalar_i64("SELECT COUNT(*) FROM ventas WHERE caja_id IS NULL"), 2000);
  EXPECT_LT(larga.pasos - vacia.pasos, 15 * (corta.pasos - vacia.pasos))
      << vacia.pasos << " " << corta.pasos << " " << larga.pasos;
}

TEST_F(Esquema, PasoFatalDetieneLaPasadaConElErrorDeLaBase) {
  Conn& c = nueva();
  // An index in the way of a table of a fatal create block.
  c.exec("DROP TABLE cuentas_banco; CREATE INDEX cuentas_banco ON productos(nombre)");
  EXPECT_THROW(crear_esquema(c), DbError);
  EXPECT_FALSE(c.in_transaction());
}

// ---------------------------------------------------------------- a new installation's first start

// The objects of the file as another connection sees them: what is committed.
int64_t objetos_guardados(const std::filesystem::path& ruta) {
  auto otra = Database::open(ruta);
  return otra->lock()->scalar_i64("SELECT COUNT(*) FROM sqlite_master").value_or(-1);
}

// What the opening makes of a file whose steps committed one by one (a pass
// over a file that already held something runs that way): the reference for
// a new file opened in one transaction.
std::string esquema_paso_a_paso(const std::filesystem::path& dir) {
  const auto ruta = dir / "paso_a_paso.db";
  {
    auto db = abrir(ruta);
    crear_esquema(*db->lock());
  }
  auto db = abrir_db(ruta);
  auto c = db->lock();
  return esquema_legible(*c, *c);
}

TEST_F(Esquema, BaseNuevaSeGuardaDeUnaSolaVezAlFinalDeLaApertura) {
  const auto ruta = dir_.path() / "primera.db";
  std::vector<int64_t> vistos;
  OpcionesApertura op;
  op.observar = [&](const AvanceEsquema& a) {
    if (a.paso == 1 || a.paso == a.pasos) vistos.push_back(objetos_guardados(ruta));
  };
  auto db = abrir_db(ruta, op);
  // Nothing was committed while the pass ran, and all of it at its end.
  EXPECT_EQ(vistos, (std::vector<int64_t>{0, 0}));
  auto c = db->lock();
  EXPECT_FALSE(c->in_transaction());
  EXPECT_TRUE(esquema_legible(*c, *c) == esquema_paso_a_paso(dir_.path()));
  EXPECT_EQ(c->scalar_i64("SELECT COUNT(*) FROM usuarios WHERE rol = 'ADMIN'"), 1);
  EXPECT_EQ(c->scalar_text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(c->scalar_i64("PRAGMA synchronous"), 2);  // FULL
  // The helper threads the pass sorts with are the pass's only.
  EXPECT_EQ(c->scalar_i64("PRAGMA threads"), 0);
}

// The commits a write-ahead log holds since it was last started again (its
// checkpoint sequence, 0 when never): the frames that end a transaction and
// carry the log's own salts.
struct CommitsDelLog {
  uint32_t reinicios = 0;
  int commits = 0;
};
CommitsDelLog commits_del_log(const std::filesystem::path& wal) {
  std::ifstream f(wal, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const auto u32 = [&](size_t i) {
    return (uint32_t(uint8_t(b[i])) << 24) | (uint32_t(uint8_t(b[i + 1])) << 16) | (uint32_t(uint8_t(b[i + 2])) << 8) |
           uint32_t(uint8_t(b[i + 3]));
  };
  CommitsDelLog r;
  if (b.size() < 32) return r;
  const uint32_t pagina = u32(8);
  r.reinicios = u32(12);
  for (size_t i = 32; pagina > 0 && i + 24 + pagina <= b.size(); i += 24 + pagina)
    if (u32(i + 8) == u32(16) && u32(i + 12) == u32(20) && u32(i + 4) != 0) ++r.commits;
  return r;
}

// The first start is one commit: the schema, the fixes made at opening and
// the first administrator go in together, so a start killed at any moment
// leaves either nothing or a shop one can sign in to. The first start's
// process is killed as soon as it returns, before it closes (which would
// fold the log into the file), and its log is read.
TEST_F(Esquema, LaPrimeraAperturaEsUnSoloCommitConSuAdministrador) {
  const auto ruta = dir_.path() / "una_vez.db";
  pid_t hijo = ::fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    int codigo = 0;
    try {
      // Kept open on purpose: the process ends with its database open.
      static std::shared_ptr<Database> abierta;
      abierta = abrir_db(ruta);
    } catch (...) {
      codigo = 3;
    }
    ::_exit(codigo);  // killed: nothing closes the database
  }
  int estado = 0;
  ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
  ASSERT_TRUE(WIFEXITED(estado));
  ASSERT_EQ(WEXITSTATUS(estado), 0);
  const auto log = commits_del_log(ruta.string() + "-wal");
  EXPECT_EQ(log.reinicios, 0u);
  EXPECT_EQ(log.commits, 1) << "la primera apertura se guardó en más de un commit";
  auto db = abrir_db(ruta);
  auto c = db->lock();
  EXPECT_EQ(c->scalar_i64("SELECT COUNT(*) FROM usuarios WHERE rol = 'ADMIN'"), 1);
}

// A first start cut short, by a failed step or by the process being killed,
// leaves an empty file, and the next start makes all of it.
TEST_F(Esquema, PrimeraAperturaCortadaLaCompletaLaSiguiente) {
  struct Caso {
    const char* que;
    bool matar;
  };
  const std::string referencia = esquema_paso_a_paso(dir_.path());
  for (const Caso& caso : {Caso{"falla un paso", false}, Caso{"se mata el proceso", true}}) {
    SCOPED_TRACE(caso.que);
    const auto ruta = dir_.path() / (std::string(caso.matar ? "matada" : "fallida") + ".db");
    OpcionesApertura op;
    const int corte = static_cast<int>(pasos_del_esquema().size()) / 2;
    op.observar = [&](const AvanceEsquema& a) {
      if (a.paso < corte) return;
      if (caso.matar) ::_exit(9);
      throw DbError(13 /* SQLITE_FULL */, "database or disk is full");
    };
    if (caso.matar) {
      pid_t hijo = ::fork();
      ASSERT_GE(hijo, 0);
      if (hijo == 0) {
        try {
          abrir_db(ruta, op);
        } catch (...) {
        }
        ::_exit(0);
      }
      int estado = 0;
      ASSERT_EQ(::waitpid(hijo, &estado, 0), hijo);
      ASSERT_TRUE(WIFEXITED(estado));
      ASSERT_EQ(WEXITSTATUS(estado), 9);
    } else {
      EXPECT_THROW(abrir_db(ruta, op), DbError);
    }
    EXPECT_EQ(objetos_guardados(ruta), 0);
    auto db = abrir_db(ruta);
    auto c = db->lock();
    EXPECT_TRUE(esquema_legible(*c, *c) == referencia);
    EXPECT_EQ(c->scalar_i64("SELECT COUNT(*) FROM usuarios WHERE rol = 'ADMIN'"), 1);
    EXPECT_TRUE(textos(*c, "PRAGMA integrity_check") == Lista{"ok"});
  }
}

// ---------------------------------------------------------------- where the pass is

TEST_F(Esquema, LaPasadaDiceCadaPasoEnSuOrdenConSuNombre) {
  const auto nombres_de_pasos = pasos_del_esquema();
  ASSERT_FALSE(nombres_de_pasos.empty());
  for (bool legada_primero : {false, true}) {
    SCOPED_TRACE(legada_primero ? "base legada" : "base nueva");
    Conn& c = legada_primero ? legada() : nueva();
    std::vector<AvanceEsquema> avances;
    testing::internal::CaptureStderr();
    crear_esquema(c, [&](const AvanceEsquema& a) { avances.push_back(a); });
    testing::internal::GetCapturedStderr();
    std::vector<std::string> dichos;
    for (const auto& a : avances) {
      EXPECT_EQ(a.pasos, static_cast<int>(nombres_de_pasos.size()));
      EXPECT_LE(a.filas_hechas, a.filas_total);
      if (a.filas_total == 0) {
        EXPECT_EQ(a.paso, static_cast<int>(dichos.size()) + 1);
        dichos.push_back(a.nombre);
      }
    }
    EXPECT_EQ(dichos, nombres_de_pasos);
    for (const auto& n : nombres_de_pasos) EXPECT_FALSE(n.empty());
    lock_.reset();
  }
}

// ---------------------------------------------------------------- the kept totals rebuilt

// Every row of `tabla`, each as its values quoted and joined, in order.
Lista filas_de_la_tabla(Conn& c, const std::string& tabla) {
  const Lista cols = textos(c, "SELECT name FROM pragma_table_info('" + tabla + "') ORDER BY cid");
  std::string valores, orden;
  for (const auto& col : cols) {
    valores += (valores.empty() ? "" : " || '|' || ") + std::string("quote(") + col + ")";
    orden += (orden.empty() ? "" : ", ") + col;
  }
  return textos(c, "SELECT " + valores + " FROM " + tabla + " ORDER BY " + orden);
}

// An upgraded shop's first start builds every kept total again from the rows
// a range of sources' ids at a time: each rebuild step tells the window the
// rows done of the rows to do (from 0, never back, up to all of them), and
// the totals come out as the triggers kept them row by row, whatever range a
// sale, a line, a part or a movement falls in.
TEST_F(Esquema, CadaReconstruccionDiceSusFilasYDejaLoQueLosTriggersLlevaban) {
  Conn& c = nueva();
  c.exec(R"(
    INSERT INTO usuarios (id, nombre, pin_hash, pin_salt, rol) VALUES (7, 'Ana', 'h', 's', 'ADMIN'), (8, 'Luis', 'h', 's', 'CAJERO');
    INSERT OR IGNORE INTO clientes (id, nombre) VALUES (1, 'Cliente');
    INSERT INTO productos (id, nombre, precio_venta, precio_costo, stock_actual, iva_porcentaje) VALUES
      (1, 'Uno', 2.5, 1.2, 100, 15), (2, 'Dos', 1.1, 0, 100, 0), (3, 'Tres', 10, 4.75, 100, 15);
  )");
  // 40 sales over six days, two cashiers, cash, card, credit, split and
  // voided ones (in their month and in a later one), notes and invoices,
  // each with lines at both rates, some discounted, and their movements.
  const char* formas[] = {"EFECTIVO", "TARJETA", "CREDITO", "MIXTO", "EFECTIVO"};
  for (int i = 1; i <= 40; ++i) {
    const std::string fecha = "2026-1" + std::to_string(1 + i % 2) + "-0" + std::to_string(1 + i % 3) + " 1" +
                              std::to_string(i % 10) + ":00:00";
    const char* forma = formas[i % 5];
    const bool factura = i % 4 == 0;
    const int anulada = i % 9 == 0 ? 1 : 0;
    const std::optional<std::string> anulada_at =
        anulada ? std::optional<std::string>(i % 2 ? "2027-01-05 10:00:00" : fecha) : std::nullopt;
    c.run("INSERT INTO ventas (id, numero, fecha, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, "
          "total, forma_pago, estado, tipo_documento, estado_sri, usuario, anulada, anulada_at) "
          "VALUES (?1, ?2, ?3, 1, 1.1, 12.5, ?4, 1.88, 15.48, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
          int64_t{i}, "NV-" + std::to_string(i), fecha, i % 7 == 0 ? 0.5 : 0.0, std::string(forma),
          std::string(anulada ? "ANULADA" : "COMPLETADA"), std::string(factura ? "FACTURA" : "NOTA_VENTA"),
          std::string(factura ? (i % 8 == 0 ? "AUTORIZADA" : "PENDIENTE") : "NO_APLICA"),
          std::string(i % 3 ? "Ana" : "Luis"), anulada, anulada_at);
    for (int l = 0; l < 3; ++l) {
      const int producto = 1 + (i + l) % 3;
      c.run("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, "
            "subtotal, precio_costo) VALUES (?1, ?2, ?3, 2.5, ?4, ?5, ?6, ?7)",
            int64_t{i}, int64_t{producto}, 1.0 + l, l == 1 && i % 5 == 0 ? 0.25 : 0.0, producto == 2 ? 0.0 : 15.0,
            2.5 * (1 + l), producto == 2 ? 0.0 : 1.2);
      c.run("INSERT INTO movimientos_inventario (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, "
            "costo_unitario, referencia_id, created_at) VALUES (?1, 'VENTA', ?2, 100, 99, 1.2, ?3, ?4)",
            int64_t{producto}, -(1.0 + l), int64_t{i}, fecha);
    }
    if (std::string(forma) == "MIXTO") {
      c.run("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (?1, 'EFECTIVO', 10), (?1, 'TARJETA', 5.48)",
            int64_t{i});
    }
    if (std::string(forma) == "CREDITO")
      c.run("INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, saldo, estado, created_at) "
            "VALUES (1, ?1, 15.48, 15.48, 'PENDIENTE', ?2)",
            int64_t{i}, fecha);
  }
  // The pass's own repairs (the voided sales' stock back) are made, and
  // kept, with the triggers in place.
  testing::internal::CaptureStderr();
  crear_esquema(c);
  testing::internal::GetCapturedStderr();
  // What the triggers kept, row by row.
  const Lista tablas = textos(c, R"(SELECT name FROM sqlite_master WHERE type = 'table' AND name IN (
      'pos_ventas_dia', 'pos_ventas_dia_producto', 'pos_ventas_dia_costo', 'pos_ventas_mes_producto',
      'pos_ventas_semana_producto', 'pos_fiado_dia', 'pos_ventas_dia_partes', 'pos_ventas_dia_filtro',
      'pos_ventas_dia_filtro_partes', 'pos_ventas_dia_cajero', 'pos_ventas_dia_cajero_producto',
      'pos_ventas_mes_cajero_producto', 'pos_ventas_anio_cajero_producto', 'pos_ventas_dia_iva',
      'pos_ventas_dia_iva_tarifa', 'pos_ventas_dia_libro', 'pos_movimientos_dia', 'pos_vendido_por_producto')
      ORDER BY name)");
  ASSERT_EQ(tablas.size(), 18u);
  std::vector<Lista> llevadas;
  for (const auto& t : tablas) {
    llevadas.push_back(filas_de_la_tabla(c, t));
    EXPECT_FALSE(llevadas.back().empty()) << t;
  }
  // A shop of a version before the kept totals: none of their triggers.
  for (const auto& n : textos(c, "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'trg_pos_%'"))
    c.exec("DROP TRIGGER " + n);
  for (const auto& t : tablas) c.exec("DELETE FROM " + t);
  std::map<std::string, std::vector<std::pair<int64_t, int64_t>>> filas_por_paso;
  fijar_filas_por_tramo(7);
  testing::internal::CaptureStderr();
  crear_esquema(c, [&](const AvanceEsquema& a) {
    if (a.filas_total > 0) filas_por_paso[a.nombre].emplace_back(a.filas_hechas, a.filas_total);
  });
  testing::internal::GetCapturedStderr();
  fijar_filas_por_tramo(100000);
  for (size_t k = 0; k < tablas.size(); ++k) EXPECT_EQ(filas_de_la_tabla(c, tablas[k]), llevadas[k]) << tablas[k];
  // Each rebuild step, with the rows of its sources (sales, movements,
  // receivables) once per kept table it fills from them.
  const int64_t ventas = c.scalar_i64("SELECT COUNT(*) FROM ventas").value_or(0);
  const int64_t cuentas = c.scalar_i64("SELECT COUNT(*) FROM cuentas_por_cobrar").value_or(0);
  const int64_t movimientos = c.scalar_i64("SELECT COUNT(*) FROM movimientos_inventario").value_or(0);
  ASSERT_EQ(ventas, 40);
  ASSERT_GT(movimientos, 3 * 40);  // the lines' and the voids'
  const int64_t lineas = c.scalar_i64("SELECT COUNT(*) FROM venta_detalles").value_or(0);
  const std::map<std::string, int64_t> por_hacer = {
      {"Preparando los totales de productos vendidos", lineas},
      {"Preparando los totales de ventas por día", 2 * ventas},
      {"Preparando los cobros y créditos por día", cuentas + ventas},
      {"Preparando el reporte de ventas por día", 2 * ventas},
      {"Preparando los totales por cajero", 2 * ventas},
      {"Preparando los totales de IVA por día", 2 * ventas},
      {"Preparando el libro de movimientos por día", ventas},
      {"Preparando el kardex por día", movimientos},
  };
  for (const auto& [paso, total] : por_hacer) {
    SCOPED_TRACE(paso);
    const auto& filas = filas_por_paso[paso];
    ASSERT_GE(filas.size(), 4u);
    EXPECT_EQ(filas.front(), std::make_pair(int64_t{0}, total));
    EXPECT_EQ(filas.back(), std::make_pair(total, total));
    for (size_t i = 1; i < filas.size(); ++i) {
      EXPECT_LE(filas[i - 1].first, filas[i].first);
      EXPECT_EQ(filas[i].second, total);
    }
  }
}

// ---------------------------------------------------------------- the walk over the sales

// The repairs of the sales' own rows (credit sales stored as transfers,
// transfers without a state) go over the table in ranges of ids; the rows
// come out as when each went over the whole table in turn, whatever range a
// sale falls in and wherever each repair's marker stood, the window is told
// the ids gone over, and every marker ends at the last sale.
TEST_F(Esquema, RepasoDeLasVentasPorTramosDejaLasMismasFilas) {
  struct Venta {
    int64_t id;
    const char* forma_pago;
    const char* pago_estado;  // nullptr: none
    int anulada;
    int64_t usuario_id;
    const char* cuenta;  // the receivable's state, nullptr: none
    const char* forma_esperada;
    const char* estado_esperado;
  };
  // User 1 is an administrator, 2 a cashier who may not confirm his own transfers.
  const Venta ventas[] = {
      {1, "TRANSFER", nullptr, 0, 2, "PENDIENTE", "CREDITO", "NO_APLICA"},
      {2, "TRANSFER", nullptr, 0, 1, nullptr, "TRANSFER", "VERIFICADO"},
      {3, "TRANSFER", "NO_APLICA", 0, 2, nullptr, "TRANSFER", "REGISTRADO"},
      {4, "TRANSFER", nullptr, 0, 2, "ANULADA", "TRANSFER", "REGISTRADO"},
      {5, "TRANSFERENCIA", nullptr, 0, 1, "PAGADA", "TRANSFERENCIA", "NO_APLICA"},
      {6, "TRANSFER", nullptr, 1, 1, nullptr, "TRANSFER", "NO_APLICA"},
      {7, "EFECTIVO", "", 0, 1, nullptr, "EFECTIVO", "NO_APLICA"},
      {8, "TRANSFER", "VERIFICADO", 0, 2, nullptr, "TRANSFER", "VERIFICADO"},
      // Past the first range, and on a range's last id.
      {100000, "TRANSFER", "NO_APLICA", 0, 2, "PENDIENTE", "CREDITO", "NO_APLICA"},
      {100001, "TRANSFER", nullptr, 0, 1, nullptr, "TRANSFER", "VERIFICADO"},
      {250003, "TRANSFER", "NO_APLICA", 0, 1, "PENDIENTE", "CREDITO", "NO_APLICA"},
  };
  struct Marcas {
    const char* que;
    int64_t credito;
    int64_t estado;
  };
  for (const Marcas& m : {Marcas{"sin marcas", 0, 0}, Marcas{"crédito revisado hasta 100000", 100000, 0},
                          Marcas{"estados revisados hasta 2", 0, 2}}) {
    SCOPED_TRACE(m.que);
    Conn& c = nueva();
    c.exec(R"(
      ALTER TABLE ventas ADD COLUMN usuario_id INTEGER;
      INSERT INTO usuarios (id, nombre, pin_hash, pin_salt, rol) VALUES (1, 'Ana', 'h', 's', 'ADMIN'), (2, 'Luis', 'h', 's', 'CAJERO');
      INSERT OR IGNORE INTO clientes (id, nombre) VALUES (1, 'Cliente');
      DELETE FROM pos_marcas_reparacion;
    )");
    for (const auto& v : ventas) {
      c.run("INSERT INTO ventas (id, numero, total, forma_pago, pago_estado, anulada, usuario_id) VALUES (?1, ?2, 10, ?3, ?4, ?5, ?6)",
            v.id, "V" + std::to_string(v.id), v.forma_pago, v.pago_estado ? std::optional<std::string>(v.pago_estado) : std::nullopt,
            v.anulada, v.usuario_id);
      if (v.cuenta)
        c.run("INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, saldo, estado) VALUES (1, ?1, 10, 10, ?2)",
              v.id, v.cuenta);
    }
    c.run("INSERT INTO pos_marcas_reparacion (reparacion, hasta_id) VALUES ('credito_como_transferencia', ?1), "
          "('estado_de_transferencias.ventas', ?2)",
          m.credito, m.estado);
    std::vector<std::pair<int64_t, int64_t>> filas;
    testing::internal::CaptureStderr();
    crear_esquema(c, [&](const AvanceEsquema& a) {
      if (a.filas_total > 0) filas.emplace_back(a.filas_hechas, a.filas_total);
    });
    testing::internal::GetCapturedStderr();
    for (const auto& v : ventas) {
      // A sale the credit repair had gone over keeps the form it had.
      const bool credito_ya_visto = v.id <= m.credito;
      const bool estado_ya_visto = v.id <= m.estado;
      SCOPED_TRACE(v.id);
      EXPECT_EQ(c.scalar_text("SELECT forma_pago FROM ventas WHERE id = ?1", v.id),
                credito_ya_visto ? v.forma_pago : v.forma_esperada);
      // A state the state repair had gone over stays as it was.
      EXPECT_EQ(c.scalar_text("SELECT COALESCE(pago_estado, '(ninguno)') FROM ventas WHERE id = ?1", v.id),
                estado_ya_visto ? (v.pago_estado ? v.pago_estado : "(ninguno)") : v.estado_esperado);
    }
    const int64_t desde = std::min(m.credito, m.estado);
    ASSERT_FALSE(filas.empty());
    EXPECT_EQ(filas.front(), std::make_pair(int64_t{0}, 250003 - desde));
    EXPECT_EQ(filas.back(), std::make_pair(250003 - desde, 250003 - desde));
    for (size_t i = 1; i < filas.size(); ++i) EXPECT_LE(filas[i - 1].first, filas[i].first);
    EXPECT_EQ(textos(c, "SELECT reparacion || '=' || hasta_id FROM pos_marcas_reparacion WHERE reparacion IN "
                        "('credito_como_transferencia', 'estado_de_transferencias.ventas') ORDER BY 1"),
              (Lista{"credito_como_transferencia=250003", "estado_de_transferencias.ventas=250003"}));
    lock_.reset();
    db_.reset();
    std::filesystem::remove(dir_.path() / "nueva.db");
    std::filesystem::remove(dir_.path() / "nueva.db-wal");
    std::filesystem::remove(dir_.path() / "nueva.db-shm");
  }
}

}  // namespace
}  // namespace pos

#include "db/esquema.hpp"

// The start-up schema pass. There is no schema version number: every step is
// safe to repeat. Tables and indexes are created only when missing, columns are
// added by statements whose duplicate-column error is discarded, settings are
// inserted only when missing, and each data fix is guarded by a marker setting,
// by the state it produces, or touches only rows it would compute the same way
// again. Statements commit one at a time; the fixes that must not be half done
// run inside a transaction.
//
// The fixes that run at every start read only the rows they may change, through
// indexes of our own (named idx_pos_*, apart from the schema's): a partial
// index whose condition is the fix's own holds just the rows still to fix, so
// a shop with a million sales pays for them, not for its history.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/ajustes.hpp"
#include "db/idempotencia.hpp"
#include "db/sesiones_red.hpp"
#include "db/totales_cajero.hpp"
#include "db/totales_iva.hpp"
#include "db/totales_kardex.hpp"
#include "db/totales_libro.hpp"
#include "db/totales_por_dia.hpp"
#include "db/ventas_por_mes.hpp"
#include "db/filas.hpp"
#include "db/ventas_que_cuentan.hpp"
#include "util/registro.hpp"
#include "util/money.hpp"

namespace pos {
namespace {

// Inserts each setting that is missing, with its default. A fatal seed throws
// DbError; a tolerated one discards the error and goes on with the next setting.
void sembrar(Conn& c, std::initializer_list<ajustes::Clave> lista, bool fatal) {
  for (const auto& a : lista) {
    try {
      sembrar_config_valor(c, a.clave, a.defecto);
    } catch (const DbError&) {
      if (fatal) throw;
    }
  }
}

// Runs each statement on its own, discarding its error (add-column steps on a
// column that exists, indexes that existing rows prevent, and the like).
void tolerar(Conn& c, std::initializer_list<const char*> sentencias) {
  for (const char* s : sentencias) c.try_exec(s);
}

// A row count, or nothing when the count fails.
std::optional<int64_t> contar(Conn& c, const char* sql) {
  try {
    return c.scalar_i64(sql);
  } catch (const DbError&) {
    return std::nullopt;
  }
}

// The observer of the pass running on this thread and where it is, so that a
// step that walks a large table can say how far it has gone.
thread_local const ObservadorEsquema* observador_en_curso = nullptr;
thread_local AvanceEsquema avance_en_curso;

void informar_filas(int64_t hechas, int64_t total) {
  if (!observador_en_curso || !*observador_en_curso) return;
  avance_en_curso.filas_hechas = hechas;
  avance_en_curso.filas_total = total;
  (*observador_en_curso)(avance_en_curso);
}

// Drops the triggers that keep the totals of sold products
// (pos_vendido_por_producto) and those of the sold lines per day
// (pos_ventas_dia_producto), which name `venta_detalles`. A step that rebuilds
// `venta_detalles` runs this first, in its own transaction: SQLite refuses to
// rename a table into place while a trigger names the one dropped, and the
// totals steps at the end of the pass fill the totals again once their
// triggers are gone.
// The triggers of the sold lines per day, which name `venta_detalles`.
#define POS_QUITAR_TRIGGERS_LINEAS_DIA                                                                \
  "DROP TRIGGER IF EXISTS trg_pos_ventas_dia_linea_alta; DROP TRIGGER IF EXISTS trg_pos_ventas_dia_linea_baja; " \
  "DROP TRIGGER IF EXISTS trg_pos_ventas_dia_linea_cambio; DROP TRIGGER IF EXISTS trg_pos_ventas_dia_venta_cambio; " \
  "DROP TRIGGER IF EXISTS trg_pos_ventas_dia_venta_baja; "

// The triggers of the sales report's figures per day, which name
// `venta_detalles` (a sale's discount adds its lines').
#define POS_QUITAR_TRIGGERS_FILTRO_DIA                                                                          \
  "DROP TRIGGER IF EXISTS trg_pos_filtro_dia_alta; DROP TRIGGER IF EXISTS trg_pos_filtro_dia_cambio; "          \
  "DROP TRIGGER IF EXISTS trg_pos_filtro_dia_baja; DROP TRIGGER IF EXISTS trg_pos_filtro_dia_linea_antes_alta; " \
  "DROP TRIGGER IF EXISTS trg_pos_filtro_dia_linea_alta; DROP TRIGGER IF EXISTS trg_pos_filtro_dia_linea_antes_cambio; " \
  "DROP TRIGGER IF EXISTS trg_pos_filtro_dia_linea_cambio; DROP TRIGGER IF EXISTS trg_pos_filtro_dia_linea_antes_baja; " \
  "DROP TRIGGER IF EXISTS trg_pos_filtro_dia_linea_baja; "

constexpr const char* kQuitarTriggersVendido = R"(
DROP TRIGGER IF EXISTS trg_pos_vendido_linea_alta;
DROP TRIGGER IF EXISTS trg_pos_vendido_linea_baja;
DROP TRIGGER IF EXISTS trg_pos_vendido_linea_cambio;
DROP TRIGGER IF EXISTS trg_pos_vendido_venta_cambio;
DROP TRIGGER IF EXISTS trg_pos_vendido_venta_baja;
)" POS_QUITAR_TRIGGERS_LINEAS_DIA POS_QUITAR_TRIGGERS_FILTRO_DIA POS_QUITAR_TRIGGERS_CAJERO_LINEAS POS_QUITAR_TRIGGERS_IVA_LINEAS;

// ---------------------------------------------------------------- crear_tablas_base

constexpr const char* kTablasBaseA = R"(
CREATE TABLE IF NOT EXISTS config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS categorias (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  descripcion TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS productos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  codigo TEXT UNIQUE,
  codigo_barras TEXT UNIQUE,
  nombre TEXT NOT NULL,
  descripcion TEXT,
  categoria_id INTEGER REFERENCES categorias(id),
  precio_costo REAL NOT NULL DEFAULT 0,
  precio_venta REAL NOT NULL DEFAULT 0,
  precio_minimo REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  incluye_iva INTEGER NOT NULL DEFAULT 0,
  stock_actual REAL NOT NULL DEFAULT 0,
  stock_minimo REAL NOT NULL DEFAULT 0,
  unidad_medida TEXT NOT NULL DEFAULT 'UND',
  es_servicio INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_productos_nombre ON productos(nombre);
CREATE INDEX IF NOT EXISTS idx_productos_categoria ON productos(categoria_id);
CREATE TABLE IF NOT EXISTS clientes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo_identificacion TEXT NOT NULL DEFAULT 'CEDULA',
  identificacion TEXT UNIQUE,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  email TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_clientes_identificacion ON clientes(identificacion);
CREATE INDEX IF NOT EXISTS idx_clientes_nombre ON clientes(nombre);
CREATE TABLE IF NOT EXISTS ventas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL UNIQUE,
  cliente_id INTEGER REFERENCES clientes(id),
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  subtotal_sin_iva REAL NOT NULL DEFAULT 0,
  subtotal_con_iva REAL NOT NULL DEFAULT 0,
  descuento REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  monto_recibido REAL NOT NULL DEFAULT 0,
  cambio REAL NOT NULL DEFAULT 0,
  estado TEXT NOT NULL DEFAULT 'COMPLETADA',
  tipo_documento TEXT NOT NULL DEFAULT 'NOTA_VENTA',
  autorizacion_sri TEXT,
  clave_acceso TEXT,
  usuario TEXT,
  observacion TEXT,
  anulada INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_ventas_fecha ON ventas(fecha);
CREATE INDEX IF NOT EXISTS idx_ventas_cliente ON ventas(cliente_id);
CREATE INDEX IF NOT EXISTS idx_ventas_estado ON ventas(estado);
CREATE TABLE IF NOT EXISTS venta_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL REFERENCES ventas(id) ON DELETE CASCADE,
  producto_id INTEGER REFERENCES productos(id),
  cantidad REAL NOT NULL,
  precio_unitario REAL NOT NULL,
  descuento REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL,
  presentacion_id INTEGER,
  presentacion_nombre TEXT,
  presentacion_factor REAL,
  cantidad_presentacion REAL
);
CREATE INDEX IF NOT EXISTS idx_venta_detalles_venta ON venta_detalles(venta_id);
CREATE TABLE IF NOT EXISTS caja (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  fecha_apertura TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_cierre TEXT,
  monto_inicial REAL NOT NULL DEFAULT 0,
  monto_ventas REAL NOT NULL DEFAULT 0,
  monto_esperado REAL NOT NULL DEFAULT 0,
  monto_real REAL,
  diferencia REAL,
  estado TEXT NOT NULL DEFAULT 'ABIERTA',
  usuario TEXT,
  observacion TEXT
);
CREATE TABLE IF NOT EXISTS cuentas_por_cobrar (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id),
  venta_id INTEGER NOT NULL REFERENCES ventas(id),
  monto_total REAL NOT NULL,
  monto_pagado REAL NOT NULL DEFAULT 0,
  saldo REAL NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  fecha_vencimiento TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_cuentas_cliente ON cuentas_por_cobrar(cliente_id);
CREATE INDEX IF NOT EXISTS idx_cuentas_estado ON cuentas_por_cobrar(estado);
CREATE TABLE IF NOT EXISTS pagos_cuenta (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cuenta_id INTEGER NOT NULL REFERENCES cuentas_por_cobrar(id),
  monto REAL NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  observacion TEXT
);
CREATE TABLE IF NOT EXISTS gastos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  descripcion TEXT NOT NULL,
  monto REAL NOT NULL,
  categoria TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  caja_id INTEGER REFERENCES caja(id),
  observacion TEXT
);
CREATE TABLE IF NOT EXISTS usuarios (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL UNIQUE,
  pin_hash TEXT NOT NULL,
  pin_salt TEXT NOT NULL,
  rol TEXT NOT NULL DEFAULT 'CAJERO',
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
INSERT OR IGNORE INTO clientes (id, tipo_identificacion, identificacion, nombre)
  VALUES (1, 'CEDULA', '9999999999999', 'CONSUMIDOR FINAL');
)";

constexpr const char* kTablasBaseB = R"(
CREATE TABLE IF NOT EXISTS email_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL,
  email TEXT NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  intentos INTEGER NOT NULL DEFAULT 0,
  ultimo_error TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  enviado_at TEXT
);
CREATE TABLE IF NOT EXISTS notas_credito (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL UNIQUE,
  venta_id INTEGER NOT NULL REFERENCES ventas(id),
  cliente_id INTEGER NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  motivo TEXT NOT NULL,
  subtotal_sin_iva REAL NOT NULL DEFAULT 0,
  subtotal_con_iva REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  estado_sri TEXT NOT NULL DEFAULT 'PENDIENTE',
  autorizacion_sri TEXT,
  clave_acceso TEXT,
  xml_firmado TEXT,
  usuario TEXT,
  usuario_id INTEGER,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS nota_credito_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nota_credito_id INTEGER NOT NULL REFERENCES notas_credito(id),
  producto_id INTEGER NOT NULL,
  cantidad REAL NOT NULL,
  precio_unitario REAL NOT NULL,
  descuento REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL
);
CREATE TABLE IF NOT EXISTS sri_certificado (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  p12_data BLOB NOT NULL,
  password TEXT NOT NULL,
  nombre TEXT,
  fecha_carga TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_expiracion TEXT
);
CREATE TABLE IF NOT EXISTS listas_precios (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL UNIQUE,
  descripcion TEXT,
  es_default INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS precios_producto (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lista_precio_id INTEGER NOT NULL REFERENCES listas_precios(id) ON DELETE CASCADE,
  producto_id INTEGER NOT NULL REFERENCES productos(id) ON DELETE CASCADE,
  precio REAL NOT NULL,
  UNIQUE(lista_precio_id, producto_id)
);
CREATE INDEX IF NOT EXISTS idx_precios_lista ON precios_producto(lista_precio_id);
CREATE INDEX IF NOT EXISTS idx_precios_producto ON precios_producto(producto_id);
CREATE TABLE IF NOT EXISTS movimientos_inventario (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id),
  tipo TEXT NOT NULL,
  cantidad REAL NOT NULL,
  stock_anterior REAL NOT NULL,
  stock_nuevo REAL NOT NULL,
  costo_unitario REAL,
  referencia_id INTEGER,
  motivo TEXT,
  usuario TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_mov_inv_producto ON movimientos_inventario(producto_id);
CREATE INDEX IF NOT EXISTS idx_mov_inv_fecha ON movimientos_inventario(created_at);
CREATE INDEX IF NOT EXISTS idx_mov_inv_tipo ON movimientos_inventario(tipo);
CREATE TABLE IF NOT EXISTS establecimientos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  codigo TEXT NOT NULL UNIQUE,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  es_propio INTEGER NOT NULL DEFAULT 1,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS puntos_emision (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  establecimiento_id INTEGER NOT NULL REFERENCES establecimientos(id),
  codigo TEXT NOT NULL,
  nombre TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  UNIQUE(establecimiento_id, codigo)
);
CREATE TABLE IF NOT EXISTS secuenciales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  establecimiento_codigo TEXT NOT NULL,
  punto_emision_codigo TEXT NOT NULL,
  tipo_documento TEXT NOT NULL,
  secuencial INTEGER NOT NULL DEFAULT 1,
  UNIQUE(establecimiento_codigo, punto_emision_codigo, tipo_documento)
);
)";

void crear_tablas_base(Conn& c) {
  c.exec(kTablasBaseA);
  sembrar(c,
          {
              ajustes::nombre_negocio,
              ajustes::ruc,
              ajustes::direccion,
              ajustes::telefono,
              ajustes::regimen,
              ajustes::iva_porcentaje,
              ajustes::moneda,
              ajustes::secuencial_nota_venta,
              ajustes::secuencial_factura,
              ajustes::secuencial_factura_pruebas,
              ajustes::secuencial_nota_credito,
              ajustes::secuencial_nota_credito_pruebas,
              ajustes::establecimiento,
              ajustes::punto_emision,
              ajustes::timeout_inactividad,
              ajustes::sri_ambiente,
              ajustes::sri_certificado_cargado,
              ajustes::sri_emision_automatica,
              ajustes::email_service_url,
              ajustes::email_service_api_key,
          },
          true);
  c.exec(kTablasBaseB);
}

// ---------------------------------------------------------------- lista_precios_por_defecto

// When there is no price list at all, creates the default one and gives every
// product its sale price in it. The prices go only into the list just made:
// when its insert fails there is no list to fill.
void lista_precios_por_defecto(Conn& c) {
  auto n = contar(c, "SELECT COUNT(*) FROM listas_precios");
  if (n && *n > 0) return;
  int64_t lista = 0;
  try {
    c.run("INSERT INTO listas_precios (nombre, descripcion, es_default) VALUES (?1, ?2, 1)", "Precio Público",
          "Lista de precios por defecto");
    lista = c.last_insert_id();
  } catch (const DbError&) {
    return;
  }
  try {
    c.run(R"(INSERT OR IGNORE INTO precios_producto (lista_precio_id, producto_id, precio)
             SELECT ?1, id, precio_venta FROM productos)",
          lista);
  } catch (const DbError&) {
  }
}

// ---------------------------------------------------------------- primer_establecimiento

// When there is no establishment, creates the business's first one with its
// emission point "Caja Principal" and its five document sequences, and points
// this terminal at it. The rest hangs on the establishment row: when its
// insert fails nothing else is written (a stale row id would otherwise give
// the point to another establishment).
void primer_establecimiento(Conn& c) {
  auto n = contar(c, "SELECT COUNT(*) FROM establecimientos");
  if (n && *n > 0) return;
  auto nombre = ajustes::nombre_negocio(c);
  auto direccion = ajustes::direccion(c);
  auto telefono = ajustes::telefono(c);
  auto est = ajustes::establecimiento(c);
  auto pto = ajustes::punto_emision(c);
  int64_t est_id = 0;
  try {
    c.run("INSERT INTO establecimientos (codigo, nombre, direccion, telefono) VALUES (?1, ?2, ?3, ?4)", est, nombre,
          direccion, telefono);
    est_id = c.last_insert_id();
  } catch (const DbError&) {
    return;
  }
  try {
    c.run("INSERT INTO puntos_emision (establecimiento_id, codigo, nombre) VALUES (?1, ?2, ?3)", est_id, pto,
          "Caja Principal");
  } catch (const DbError&) {
  }
  const std::pair<const char*, const ajustes::Ajuste<ajustes::Tipo::Entero>*> kSecuencias[] = {
      {"NOTA_VENTA", &ajustes::secuencial_nota_venta},
      {"FACTURA", &ajustes::secuencial_factura},
      {"FACTURA_PRUEBAS", &ajustes::secuencial_factura_pruebas},
      {"NOTA_CREDITO", &ajustes::secuencial_nota_credito},
      {"NOTA_CREDITO_PRUEBAS", &ajustes::secuencial_nota_credito_pruebas},
  };
  for (const auto& [tipo, ajuste] : kSecuencias) {
    int64_t inicio = ajuste->valor_defecto();
    try {
      inicio = (*ajuste)(c);
    } catch (const DbError&) {
    }
    try {
      c.run(R"(INSERT OR IGNORE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, secuencial)
               VALUES (?1, ?2, ?3, ?4))",
            est, pto, tipo, inicio);
    } catch (const DbError&) {
    }
  }
  try {
    ajustes::terminal_establecimiento.cambiar(c, est);
  } catch (const DbError&) {
  }
  try {
    ajustes::terminal_punto_emision.cambiar(c, pto);
  } catch (const DbError&) {
  }
}

// ---------------------------------------------------------------- placas_choferes_de_guias

// Fills the plate/driver suggestions from the delivery guides made before the
// table existed. The marker is written only after the insert succeeded; the
// insert ignores pairs already present, so trying again is harmless.
void placas_choferes_de_guias(Conn& c) {
  if (ajustes::migracion_v2_5_67_placa_chofer(c)) return;
  bool hecho = c.try_exec(R"(
    INSERT OR IGNORE INTO placa_chofer_asoc (placa, chofer, veces)
    SELECT UPPER(TRIM(guia_placa)), TRIM(guia_chofer), COUNT(*)
      FROM ventas
     WHERE tipo_estado = 'GUIA_REMISION'
       AND guia_placa IS NOT NULL AND TRIM(guia_placa) != ''
       AND guia_chofer IS NOT NULL AND TRIM(guia_chofer) != ''
     GROUP BY UPPER(TRIM(guia_placa)), TRIM(guia_chofer))");
  if (hecho)
    ignorar_fallo([&] { ajustes::migracion_v2_5_67_placa_chofer.poner(c, true); });
}

// ---------------------------------------------------------------- primer_stock_por_establecimiento

void primer_stock_por_establecimiento(Conn& c) {
  auto n = contar(c, "SELECT COUNT(*) FROM stock_establecimiento");
  if (n && *n > 0) return;
  try {
    auto est = c.scalar_i64("SELECT id FROM establecimientos ORDER BY id LIMIT 1");
    if (!est) return;
    c.run(R"(INSERT INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo)
             SELECT id, ?1, stock_actual, stock_minimo FROM productos WHERE es_servicio = 0)",
          *est);
  } catch (const DbError&) {
  }
}

// ---------------------------------------------------------------- componentes_sin_unicidad

// Earlier versions kept one row per (combo, component, group); a combo may hold
// the same component twice, so the table is rebuilt without that constraint.
// In one transaction, so a failure leaves the old table whole.
void componentes_sin_unicidad(Conn& c) {
  auto n = contar(c, R"(SELECT COUNT(*) FROM sqlite_master
                         WHERE type = 'table' AND name = 'producto_componentes' AND sql LIKE '%UNIQUE%')");
  if (!n || *n == 0) return;
  try {
    Transaction tx(c);
    c.exec(R"(
CREATE TABLE producto_componentes_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_padre_id INTEGER NOT NULL REFERENCES productos(id) ON DELETE CASCADE,
  producto_hijo_id INTEGER NOT NULL REFERENCES productos(id),
  cantidad REAL NOT NULL DEFAULT 1,
  grupo_id INTEGER REFERENCES producto_componente_grupos(id) ON DELETE SET NULL,
  orden INTEGER NOT NULL DEFAULT 0,
  precio_extra REAL NOT NULL DEFAULT 0,
  etiqueta TEXT
);
INSERT INTO producto_componentes_new (id, producto_padre_id, producto_hijo_id, cantidad, grupo_id, orden, precio_extra, etiqueta)
  SELECT id, producto_padre_id, producto_hijo_id, cantidad, grupo_id, orden, COALESCE(precio_extra, 0), etiqueta
    FROM producto_componentes;
DROP TABLE producto_componentes;
ALTER TABLE producto_componentes_new RENAME TO producto_componentes;
CREATE INDEX IF NOT EXISTS idx_combo_comp_padre ON producto_componentes(producto_padre_id);
CREATE INDEX IF NOT EXISTS idx_combo_comp_hijo ON producto_componentes(producto_hijo_id);
)");
    tx.commit();
  } catch (const DbError&) {
  }
}

// ---------------------------------------------------------------- detalles_con_producto_opcional

// Earlier versions required a product on every sale line; lines without one
// (labour of a service order) need it nullable. SQLite cannot drop a NOT NULL,
// so the table is rebuilt. Foreign keys are off meanwhile so that dropping the
// old table does not cascade into the combo components of its lines; the
// rebuild is one transaction, and whatever happens the connection comes back
// with no open transaction and its foreign-key setting as it was.
void detalles_con_producto_opcional(Conn& c) {
  std::optional<int64_t> notnull;
  try {
    notnull = c.scalar_i64(R"(SELECT "notnull" FROM pragma_table_info('venta_detalles') WHERE name = 'producto_id')");
  } catch (const DbError&) {
    return;
  }
  if (!notnull || *notnull == 0) return;

  bool fk_previas = contar(c, "PRAGMA foreign_keys").value_or(1) != 0;
  if (!c.try_exec("PRAGMA foreign_keys = OFF")) return;
  try {
    Transaction tx(c);
    // Presentation columns an older opening may have added are carried over
    // with their values instead of being lost with the old table.
    tolerar(c, {
                   "ALTER TABLE venta_detalles ADD COLUMN presentacion_id INTEGER",
                   "ALTER TABLE venta_detalles ADD COLUMN presentacion_nombre TEXT",
                   "ALTER TABLE venta_detalles ADD COLUMN presentacion_factor REAL",
                   "ALTER TABLE venta_detalles ADD COLUMN cantidad_presentacion REAL",
               });
    c.exec(kQuitarTriggersVendido);
    c.exec(R"(
CREATE TABLE venta_detalles_new (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL REFERENCES ventas(id) ON DELETE CASCADE,
  producto_id INTEGER REFERENCES productos(id),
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
INSERT INTO venta_detalles_new (id, venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
    subtotal, presentacion_id, presentacion_nombre, presentacion_factor, cantidad_presentacion,
    establecimiento_origen_id, info_adicional, precio_costo, lote_id, unidad_id, unidad_nombre, factor_unidad)
  SELECT id, venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
    subtotal, presentacion_id, presentacion_nombre, presentacion_factor, cantidad_presentacion,
    establecimiento_origen_id, info_adicional, precio_costo, lote_id, unidad_id, unidad_nombre, factor_unidad
    FROM venta_detalles;
DROP TABLE venta_detalles;
ALTER TABLE venta_detalles_new RENAME TO venta_detalles;
CREATE INDEX IF NOT EXISTS idx_venta_detalles_venta ON venta_detalles(venta_id);
CREATE INDEX IF NOT EXISTS idx_venta_detalles_lote ON venta_detalles(lote_id);
)");
    tx.commit();
    log_info("[migracion v2.4.15] venta_detalles.producto_id ahora es NULLABLE");
  } catch (const DbError& e) {
    log_error("[migracion v2.4.15] Error migrando venta_detalles a producto_id NULL: {}", e.what());
  }
  if (fk_previas) c.try_exec("PRAGMA foreign_keys = ON");
}

// ---------------------------------------------------------------- contabilidad_de_version_anterior

// Moves the accounting settings out of the table of earlier versions. The old
// table is dropped only together with a successful copy; if the copy fails it
// stays, with its data, for the next start.
void contabilidad_de_version_anterior(Conn& c) {
  if (!contar(c, "SELECT 1 FROM sqlite_master WHERE type='table' AND name='zer_adezudiz_config'")) return;
  try {
    Transaction tx(c);
    c.exec(R"(
INSERT OR REPLACE INTO contabilidad_config (id, es_agente_retencion, resolucion_designacion, fecha_designacion,
    tipo_contribuyente, obligado_contabilidad, codigo_retencion_renta_default, codigo_retencion_iva_default,
    contador_ruc, contador_nombre, observacion, updated_at)
  SELECT id, es_agente_retencion, resolucion_designacion, fecha_designacion,
    tipo_contribuyente, obligado_contabilidad, codigo_retencion_renta_default, codigo_retencion_iva_default,
    contador_ruc, contador_nombre, observacion, updated_at
    FROM zer_adezudiz_config WHERE id = 1;
DROP TABLE IF EXISTS zer_adezudiz_config;
)");
    tx.commit();
  } catch (const DbError&) {
  }
}

// Electronic numbers the authority already held under another document
// ("secuencial registrado"): each is given up for good, with the key and the
// answer of the attempt that found it, and never handed out again.
void numeros_sri_descartados(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pos_sri_numeros_descartados (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cod_doc TEXT NOT NULL,
  ambiente TEXT NOT NULL,
  numero TEXT NOT NULL,
  tabla TEXT NOT NULL,
  documento_id INTEGER NOT NULL,
  clave_acceso TEXT NOT NULL,
  mensaje TEXT NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_pos_sri_descartados_numero ON pos_sri_numeros_descartados(cod_doc, ambiente, numero);
)");
}

// Service orders: the history and the listings are read by order and by
// intake time.
void ordenes_de_servicio(Conn& c) {
  tolerar(c, {
                 "CREATE INDEX IF NOT EXISTS idx_pos_ordenes_mov_orden ON ordenes_servicio_movimientos(orden_id, fecha)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ordenes_fecha_ingreso ON ordenes_servicio(fecha_ingreso)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ordenes_tecnico ON ordenes_servicio(tecnico_id, fecha_ingreso)",
             });
}

// Issued withholding vouchers: the next internal number (the greatest in
// use, read from the end of an expression index), the electronic numbers
// looked up when a voucher is numbered, and what each voucher took off its
// purchase's payable, so that voiding it gives back exactly that. A voucher
// of an earlier version has no payable recorded (NULL).
// The restaurant: zones, tables, orders and their lines, tables joined to
// an order, the parts of a split bill, advances held on orders, and the
// charges already made (a retried charge finds its result by its key). A
// line keeps its product's price and VAT rate as they were when it was
// added. The waiter's screens read open orders by table and state, lines by
// order and the kitchen queue by sending time, each through its index.
void tablas_restaurante(Conn& c) {
  tolerar(c, {
                 R"(CREATE TABLE IF NOT EXISTS rest_zonas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '#3b82f6',
  orden INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1
))",
                 R"(CREATE TABLE IF NOT EXISTS rest_mesas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  zona_id INTEGER,
  nombre TEXT NOT NULL,
  capacidad INTEGER NOT NULL DEFAULT 4,
  orden INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1
))",
                 R"(CREATE TABLE IF NOT EXISTS rest_pedidos_abiertos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  mesa_id INTEGER NOT NULL,
  mesero_id INTEGER,
  mesero_nombre TEXT,
  comensales INTEGER NOT NULL DEFAULT 1,
  estado TEXT NOT NULL DEFAULT 'ABIERTO',
  observacion TEXT,
  fecha_apertura TEXT DEFAULT (datetime('now','localtime')),
  fecha_cuenta TEXT,
  fecha_cierre TEXT,
  venta_id INTEGER
))",
                 R"(CREATE TABLE IF NOT EXISTS rest_pedido_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pedido_id INTEGER NOT NULL,
  producto_id INTEGER NOT NULL,
  cantidad REAL NOT NULL,
  precio_unit REAL NOT NULL,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  incluye_iva INTEGER NOT NULL DEFAULT 0,
  info_adicional TEXT,
  enviado_cocina INTEGER NOT NULL DEFAULT 0,
  estado_cocina TEXT NOT NULL DEFAULT 'PENDIENTE',
  fecha_creacion TEXT DEFAULT (datetime('now','localtime')),
  fecha_envio_cocina TEXT
))",
                 R"(CREATE TABLE IF NOT EXISTS rest_pedido_mesas_extra (
  pedido_id INTEGER NOT NULL,
  mesa_id INTEGER NOT NULL,
  UNIQUE (pedido_id, mesa_id)
))",
                 R"(CREATE TABLE IF NOT EXISTS rest_subcuentas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pedido_id INTEGER NOT NULL,
  numero INTEGER NOT NULL,
  total REAL NOT NULL,
  total_venta REAL NOT NULL DEFAULT 0,
  abono REAL NOT NULL DEFAULT 0,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  forma_pago TEXT,
  banco_id INTEGER,
  referencia_pago TEXT,
  venta_id INTEGER,
  fecha_cobro TEXT
))",
                 R"(CREATE TABLE IF NOT EXISTS rest_pedido_abonos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  pedido_id INTEGER NOT NULL,
  monto REAL NOT NULL,
  forma_pago TEXT NOT NULL,
  banco_id INTEGER,
  referencia_pago TEXT,
  caja_id INTEGER,
  estado TEXT NOT NULL DEFAULT 'HOLDING',
  usuario_id INTEGER,
  usuario_nombre TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  venta_id_aplicado INTEGER,
  fecha_aplicado TEXT
))",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_mesas_zona ON rest_mesas(zona_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_pedidos_mesa_estado ON rest_pedidos_abiertos(mesa_id, estado)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_pedidos_estado ON rest_pedidos_abiertos(estado)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_items_pedido ON rest_pedido_items(pedido_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_items_cola ON rest_pedido_items(enviado_cocina, estado_cocina)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_mesas_extra_mesa ON rest_pedido_mesas_extra(mesa_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_subcuentas_pedido ON rest_subcuentas(pedido_id, numero)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_abonos_pedido ON rest_pedido_abonos(pedido_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_abonos_caja ON rest_pedido_abonos(caja_id, estado)",
                 // The drawer that handed an advance back, and the indexes the
                 // expected-cash rule reads the advances by.
                 "ALTER TABLE rest_pedido_abonos ADD COLUMN caja_devolucion_id INTEGER",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_abonos_devolucion ON rest_pedido_abonos(caja_devolucion_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_rest_abonos_venta ON rest_pedido_abonos(venta_id_aplicado)",
             });
}

void retenciones_emitidas_y_cuentas_por_pagar(Conn& c) {
  tolerar(c, {
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_ret_emit_numero
                      ON retenciones_emitidas(CAST(SUBSTR(numero, 5) AS INTEGER)) WHERE numero LIKE 'RET-%')",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ret_emit_numero_factura ON retenciones_emitidas(numero_factura)",
                 "ALTER TABLE retenciones_emitidas ADD COLUMN cxp_id INTEGER",
                 "ALTER TABLE retenciones_emitidas ADD COLUMN cxp_descontado REAL",
             });
}

// ---------------------------------------------------------------- ventas_al_periodo_de_su_caja

struct VentaSinCaja {
  int64_t id{};
  std::string fecha;
  POS_RECORD(VentaSinCaja, POS_ALL, POS_REQ(id), POS_REQ(fecha))
};

struct SesionDeCaja {
  int64_t id{};
  std::string apertura;
  std::optional<std::string> cierre;
  POS_RECORD(SesionDeCaja, POS_ALL, POS_REQ(id), POS_REQ(apertura), POS_OPT(cierre))
};

// A sale without a cash session goes to the session that was open at its time:
// of those opened at or before it and not closed by then (or never closed),
// the newest. Only a sale's document (POS_DOCUMENTO_DE_VENTA) belongs to a
// drawer: a delivery guide, a draft or a quotation takes no money and is
// stored without one on purpose, and keeps it so. Sales that no session covers stay without one and are read
// again at the next start, so the pass must not cost sales times sessions: the
// unassigned sales (idx_pos_ventas_sin_caja) and the sessions are each read
// once and matched in one sweep through time, keeping the sessions open at
// each sale's moment. Dates compare as the texts they are, as SQL compares them.
// All the sales found are written in one transaction, or none.
void ventas_sin_caja(Conn& c) {
  std::vector<std::pair<std::string, int64_t>> ventas;  // (fecha, id)
  std::vector<SesionDeCaja> sesiones;
  try {
    {
      // A layout from before guides, drafts and quotations holds sales alone.
      const bool con_documentos = c.scalar_i64("SELECT COUNT(*) FROM pragma_table_info('ventas') "
                                               "WHERE name IN ('tipo_estado', 'tipo_documento')")
                                      .value_or(0) == 2;
      auto st = c.prepare(con_documentos ? "SELECT id, fecha FROM ventas WHERE caja_id IS NULL AND fecha IS NOT NULL AND "
                                           POS_DOCUMENTO_DE_VENTA("")
                                         : "SELECT id, fecha FROM ventas WHERE caja_id IS NULL AND fecha IS NOT NULL");
      while (st.step()) {
        auto v = filas::leer<VentaSinCaja>(st, filas::Rigor::Libre);
        ventas.emplace_back(std::move(v.fecha), v.id);
      }
    }
    if (ventas.empty()) return;
    auto st = c.prepare(
        "SELECT id, fecha_apertura AS apertura, fecha_cierre AS cierre FROM caja WHERE fecha_apertura IS NOT NULL");
    while (st.step()) sesiones.push_back(filas::leer<SesionDeCaja>(st, filas::Rigor::Libre));
  } catch (const DbError&) {
    return;
  }
  if (sesiones.empty()) return;

  std::sort(ventas.begin(), ventas.end());
  std::sort(sesiones.begin(), sesiones.end(),
            [](const SesionDeCaja& a, const SesionDeCaja& b) { return a.apertura < b.apertura; });
  std::vector<std::pair<int64_t, int64_t>> asignadas;  // (venta, caja)
  std::map<int64_t, const SesionDeCaja*> abiertas;     // opened by now, by id
  size_t siguiente = 0;
  for (const auto& [fecha, venta_id] : ventas) {
    while (siguiente < sesiones.size() && sesiones[siguiente].apertura <= fecha) {
      abiertas.emplace(sesiones[siguiente].id, &sesiones[siguiente]);
      ++siguiente;
    }
    // A session closed by this moment is closed for every later sale too.
    while (!abiertas.empty()) {
      auto ultima = std::prev(abiertas.end());
      const auto& cierre = ultima->second->cierre;
      if (!cierre || *cierre > fecha) {
        asignadas.emplace_back(venta_id, ultima->first);
        break;
      }
      abiertas.erase(ultima);
    }
  }
  if (asignadas.empty()) return;
  try {
    Transaction tx(c);
    for (const auto& [venta_id, caja_id] : asignadas)
      c.run("UPDATE ventas SET caja_id = ?1 WHERE id = ?2 AND caja_id IS NULL", caja_id, venta_id);
    tx.commit();
  } catch (const DbError&) {
  }
}

// ---------------------------------------------------------------- stock_de_ventas_anuladas

struct LineaSinReversion {
  int64_t venta_id{};
  int64_t producto_id{};
  double cantidad{};
  double factor{};
  std::optional<int64_t> lote_id;
  std::string numero;
  POS_RECORD(LineaSinReversion, POS_ALL, POS_REQ(venta_id), POS_REQ(producto_id), POS_REQ(cantidad), POS_REQ(factor),
             POS_OPT(lote_id), POS_REQ(numero))
};

// ---------------------------------------------------------------- repairs' marks

// The repairs the start-up pass makes over rows that earlier versions wrote
// go, each, only over the rows written since it last went over them: the
// table keeps, per repair, the highest row id it has gone over. Rows this
// version writes never need them, so a start on a large shop reads only what
// came in since the last start.
void marcas_de_reparacion(Conn& c) {
  c.try_exec(R"(CREATE TABLE IF NOT EXISTS pos_marcas_reparacion (
  reparacion TEXT PRIMARY KEY,
  hasta_id INTEGER NOT NULL DEFAULT 0
)
)");
}

// The highest id `reparacion` has gone over (0 before its first pass).
int64_t marca_de(Conn& c, std::string_view reparacion) {
  try {
    return c.scalar_i64("SELECT hasta_id FROM pos_marcas_reparacion WHERE reparacion = ?1", std::string(reparacion))
        .value_or(0);
  } catch (const DbError&) {
    return 0;
  }
}

void poner_marca(Conn& c, std::string_view reparacion, int64_t hasta_id) {
  try {
    c.run(R"(INSERT INTO pos_marcas_reparacion (reparacion, hasta_id) VALUES (?1, ?2)
             ON CONFLICT(reparacion) DO UPDATE SET hasta_id = excluded.hasta_id)",
          std::string(reparacion), hasta_id);
  } catch (const DbError&) {
  }
}

// The highest id of `tabla` now (0 when empty or unreadable).
int64_t ultimo_id(Conn& c, std::string_view tabla) {
  try {
    return c.scalar_i64(fmt::format("SELECT COALESCE(MAX(id), 0) FROM {}", tabla)).value_or(0);
  } catch (const DbError&) {
    return 0;
  }
}

// Voided sales of earlier versions whose stock never went back. Each line is
// restocked together with its ANULACION_VENTA movement in one transaction: the
// movements are what mark the lines as done, so a restock without one would be
// repeated at the next start.
//
// What is owed back is what a voiding gives back: a combo line whose
// components were recorded at the sale gives back those components (and their
// movements are the ones that mark it done), a combo sold without components
// (its VENTA_COMBO_VACIO movement) gives back nothing, and any other line
// gives back its own product. A product sold on several lines is settled only
// when its movements add up to all of them: what they hold covers the lines
// in order and each line gets back the part left uncovered.
//
// The lines are read once from the voided sales (CROSS JOIN keeps them first,
// through idx_pos_ventas_anuladas), each asking its components through
// idx_vd_combo_detalle and its movements through idx_pos_mov_inv_referencia:
// a few look-ups per voided line, whatever the size of the history.
void stock_de_ventas_anuladas(Conn& c) {
  // Only the sales written since the last pass (see marcas_de_reparacion).
  const int64_t desde = marca_de(c, "stock_de_ventas_anuladas");
  const int64_t hasta = ultimo_id(c, "ventas");
  if (hasta <= desde) return;
  std::vector<LineaSinReversion> lineas;
  bool leidas = false;
  try {
    auto st = c.prepare(R"(
      WITH debidas AS (
        SELECT vd.venta_id, v.numero, vd.id AS linea_id, k.id AS componente_id,
               COALESCE(k.producto_hijo_id, vd.producto_id) AS producto_id,
               CASE WHEN k.id IS NULL THEN vd.cantidad * COALESCE(vd.factor_unidad, 1) ELSE k.cantidad END AS base,
               CASE WHEN k.id IS NULL THEN vd.lote_id END AS lote_id,
               -- A delivery guide's goods leave only when it is delivered, by
               -- its own movements (those of the guide a sale was converted
               -- from): no more is owed back than they took out.
               CASE WHEN v.tipo_estado = 'GUIA_REMISION' OR v.guia_origen_id IS NOT NULL THEN
                 (SELECT -TOTAL(g.cantidad) FROM movimientos_inventario g
                   WHERE g.referencia_id = COALESCE(v.guia_origen_id, v.id)
                     AND g.producto_id = COALESCE(k.producto_hijo_id, vd.producto_id) AND g.tipo = 'GUIA_REMISION')
               END AS tomado
          FROM ventas v
         CROSS JOIN venta_detalles vd ON vd.venta_id = v.id
          LEFT JOIN venta_detalle_combo k ON k.venta_detalle_id = vd.id
          JOIN productos p ON p.id = COALESCE(k.producto_hijo_id, vd.producto_id)
         WHERE v.anulada = 1 AND v.id > ?1 AND v.id <= ?2
           AND vd.producto_id IS NOT NULL
           AND COALESCE(p.es_servicio, 0) = 0
           AND COALESCE(p.no_controla_stock, 0) = 0
           AND NOT (k.id IS NULL AND EXISTS (SELECT 1 FROM movimientos_inventario m
                                              WHERE m.referencia_id = vd.venta_id
                                                AND m.producto_id = vd.producto_id
                                                AND m.tipo = 'VENTA_COMBO_VACIO'))),
      acumuladas AS (
        SELECT d.*,
               SUM(d.base) OVER (PARTITION BY d.venta_id, d.producto_id
                                 ORDER BY d.linea_id, d.componente_id ROWS UNBOUNDED PRECEDING) AS hasta_aqui,
               (SELECT COALESCE(SUM(m.cantidad), 0) FROM movimientos_inventario m
                 WHERE m.referencia_id = d.venta_id AND m.producto_id = d.producto_id
                   AND m.tipo = 'ANULACION_VENTA') AS devuelto
          FROM debidas d),
      saldos AS (
        -- What of this row's units left stock and has not come back: the
        -- units up to it, capped at what left, less those before it or
        -- already returned, whichever is more.
        SELECT a.*, MIN(a.hasta_aqui, COALESCE(a.tomado, a.hasta_aqui))
                      - MAX(MIN(a.hasta_aqui - a.base, COALESCE(a.tomado, a.hasta_aqui)), a.devuelto) AS sin_cubrir
          FROM acumuladas a)
      SELECT venta_id, producto_id, sin_cubrir AS cantidad, 1.0 AS factor, lote_id, numero
        FROM saldos
       WHERE sin_cubrir > 1e-9
       ORDER BY linea_id, componente_id)");
    st.bind_all(desde, hasta);
    while (st.step()) {
      lineas.push_back(filas::leer<LineaSinReversion>(st, filas::Rigor::Libre));
    }
    leidas = true;
  } catch (const DbError&) {
    // A query that cannot run skips the repair; rows read before a failure
    // are still repaired.
  }
  if (lineas.empty()) {
    if (leidas) poner_marca(c, "stock_de_ventas_anuladas", hasta);
    return;
  }

  const auto n = lineas.size();
  log_info("[Migración v2.5.62] Detectados {} item(s) de venta(s) anuladas sin reversión de stock. Reparando...", n);
  size_t hechas = 0;
  for (const auto& l : lineas) {
    if (hechas++ % 1000 == 0) informar_filas(static_cast<int64_t>(hechas - 1), static_cast<int64_t>(n));
    const double q = l.cantidad * l.factor;
    try {
      Transaction tx(c);
      // The stock as it stands now, so that two lines of one product chain
      // their movements correctly.
      double anterior = c.scalar_num("SELECT stock_actual FROM productos WHERE id = ?1", l.producto_id).value_or(0);
      c.run("UPDATE productos SET stock_actual = stock_actual + ?1 WHERE id = ?2", q, l.producto_id);
      if (l.lote_id) {
        try {
          c.run("UPDATE lotes_caducidad SET cantidad = cantidad + ?1 WHERE id = ?2", q, *l.lote_id);
        } catch (const DbError&) {
        }
      }
      c.run(R"(INSERT INTO movimientos_inventario
                 (producto_id, tipo, cantidad, stock_anterior, stock_nuevo, motivo, usuario, referencia_id)
               VALUES (?1, 'ANULACION_VENTA', ?2, ?3, ?4, ?5, 'sistema', ?6))",
            l.producto_id, q, anterior, anterior + q,
            "Reparación automática de la migración v2.5.62 (la anulación " + l.numero + " no había devuelto el stock)", l.venta_id);
      tx.commit();
    } catch (const DbError& e) {
      log_error("[Migración v2.5.62] Error reintegrando stock producto {}: {}", l.producto_id, e.what());
      leidas = false;  // what failed is tried again at the next start
    }
  }
  informar_filas(static_cast<int64_t>(n), static_cast<int64_t>(n));
  if (leidas) poner_marca(c, "stock_de_ventas_anuladas", hasta);
  log_info("[Migración v2.5.62] Auto-reparación completada para {} item(s).", n);
}

// ---------------------------------------------------------------- caja_de_ventas_anuladas

struct VentaACompensar {
  int64_t id{};
  std::string numero;
  double total{};
  int64_t caja_id{};
  POS_RECORD(VentaACompensar, POS_ALL, POS_REQ(id), POS_REQ(numero), POS_REQ(total), POS_REQ(caja_id))
};

// Voided cash sales of earlier versions were not taken off the open register.
// Done once: the compensation and its marker are one transaction, so a failure
// leaves both undone for the next start and a success is never repeated.
void caja_de_ventas_anuladas(Conn& c) {
  // Any value marks it done.
  if (ajustes::migracion_v2_5_63_caja_anulada_aplicada.guardado(c)) return;
  std::vector<VentaACompensar> ventas;
  try {
    Transaction tx(c);
    {
      auto st = c.prepare(R"(
        SELECT v.id, v.numero, v.total, v.caja_id
          FROM ventas v
          JOIN caja c ON c.id = v.caja_id
         WHERE v.anulada = 1 AND v.forma_pago = 'EFECTIVO' AND c.estado = 'ABIERTA'
         ORDER BY v.id)");
      while (st.step()) ventas.push_back(filas::leer<VentaACompensar>(st, filas::Rigor::Libre));
    }
    for (const auto& v : ventas) {
      c.run("UPDATE caja SET monto_esperado = ROUND(monto_esperado - ?1, 2), monto_ventas = ROUND(monto_ventas - ?1, 2) WHERE id = ?2",
            v.total, v.caja_id);
    }
    ajustes::migracion_v2_5_63_caja_anulada_aplicada.poner(c, true);
    tx.commit();
  } catch (const DbError&) {
    return;
  }
  if (ventas.empty()) return;
  log_info("[Migración v2.5.63] {} anulación(es) EFECTIVO en caja abierta sin descuento. Compensando...", ventas.size());
  for (const auto& v : ventas) {
    log_info("  · Venta {} {} compensada en caja #{}", v.numero, dinero(v.total), v.caja_id);
  }
  log_info("[Migración v2.5.63] Compensación completada.");
}

// ---------------------------------------------------------------- the walk over the sales

// A repair of the sales' own rows: its marker (marcas_de_reparacion) and its
// UPDATE, whose two `{}` take the range of ids it goes over (id > a AND
// id <= b), in that order.
struct ReparacionDeVentas {
  std::string marca;
  std::string sql;
};

// Sales ids a range of the walk covers: one range is one short transaction.
constexpr int64_t kVentasPorTramo = 100000;

// The repairs that rewrite sales go over the table once, together, in ranges
// of ids: for each range every repair does its work in the order given (a
// later one sees what an earlier one wrote, as when each went over the whole
// table in turn) and the range is committed with the markers, so a start cut
// short goes on from the last range done and none is ever done twice. Each
// repair starts at its own marker. The window is told the ids gone over of
// the ids to go over. A repair whose statement fails keeps its marker where
// it was and sits out the rest of the walk, to be tried at the next start.
void repasar_ventas(Conn& c, const std::vector<ReparacionDeVentas>& reparaciones) {
  const int64_t hasta = ultimo_id(c, "ventas");
  std::vector<int64_t> desde;
  int64_t inicio = hasta;
  for (const auto& r : reparaciones) {
    desde.push_back(marca_de(c, r.marca));
    inicio = std::min(inicio, desde.back());
  }
  if (inicio >= hasta) return;
  std::vector<bool> fallida(reparaciones.size(), false);
  for (int64_t a = inicio; a < hasta; a += kVentasPorTramo) {
    const int64_t b = std::min(hasta, a + kVentasPorTramo);
    informar_filas(a - inicio, hasta - inicio);
    try {
      Transaction tx(c);
      for (size_t i = 0; i < reparaciones.size(); ++i) {
        if (fallida[i] || desde[i] >= b) continue;
        if (!c.try_exec(fmt::format(fmt::runtime(reparaciones[i].sql), std::max(a, desde[i]), b))) {
          fallida[i] = true;
          continue;
        }
        poner_marca(c, reparaciones[i].marca, b);
      }
      tx.commit();
    } catch (const DbError& e) {
      log_error("No se pudieron revisar las ventas {} a {}: {}", a + 1, b, e.what());
      return;
    }
  }
  informar_filas(hasta - inicio, hasta - inicio);
}

// ---------------------------------------------------------------- transfers without a state

// Sales and mixed-payment parts that have no verification state (written
// before transfers were verified, or by a path that wrote none) get one.
// Nothing is marked verified that nobody checked: only a transfer recorded
// by a user who may confirm his own transfers (an administrator, or a holder
// of autoconfirmar_transferencias, the rule a sale applies when it records
// one) needs no check; any other transfer waits for an administrator. A
// voided sale, a credit sale older versions stored as a transfer (it has a
// receivable) and whatever is no transfer have nothing to verify. The
// statements keep the conditions of the partial indexes that hold the rows
// still without a state, word for word, so only those rows are read.
void estado_de_transferencias(Conn& c) {
  const std::string confirma = R"((u.rol = 'ADMIN' OR (json_valid(u.permisos)
        AND json_extract(u.permisos, '$.autoconfirmar_transferencias') = 1)))";
  // Older files may not know the seller yet; then nobody vouches for the transfer.
  const bool con_vendedor = c.column_exists("ventas", "usuario_id") && c.column_exists("usuarios", "permisos");
  const std::string vendedor_confirma =
      con_vendedor ? "EXISTS (SELECT 1 FROM usuarios u WHERE u.id = ventas.usuario_id AND " + confirma + ")" : "0";
  repasar_ventas(c, {
                        {"credito_como_transferencia", R"(
UPDATE ventas SET forma_pago = 'CREDITO'
 WHERE forma_pago = 'TRANSFER' AND id > {} AND id <= {}
   AND EXISTS (SELECT 1 FROM cuentas_por_cobrar k WHERE k.venta_id = ventas.id AND k.estado != 'ANULADA')
)"},
                        {"estado_de_transferencias.ventas", R"(
UPDATE ventas SET pago_estado = CASE
    WHEN NOT (UPPER(COALESCE(forma_pago, '')) IN ('TRANSFER', 'TRANSFERENCIA')) OR anulada = 1
         OR EXISTS (SELECT 1 FROM cuentas_por_cobrar k WHERE k.venta_id = ventas.id AND k.estado != 'ANULADA')
      THEN 'NO_APLICA'
    WHEN )" + vendedor_confirma + R"( THEN 'VERIFICADO'
    ELSE 'REGISTRADO' END
 WHERE (pago_estado IS NULL OR pago_estado = ''
    OR (UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND pago_estado = 'NO_APLICA'))
   AND id > {} AND id <= {}
)"},
                    });
  // Only the rows written since the last pass (see marcas_de_reparacion).
  const int64_t partes_desde = marca_de(c, "estado_de_transferencias.pagos_venta");
  const int64_t partes_hasta = ultimo_id(c, "pagos_venta");
  const std::string vendedor_de_la_venta =
      con_vendedor ? "EXISTS (SELECT 1 FROM ventas v JOIN usuarios u ON u.id = v.usuario_id WHERE v.id = "
                     "pagos_venta.venta_id AND " + confirma + ")"
                   : "0";
  if (partes_hasta > partes_desde && c.try_exec(fmt::format(fmt::runtime(R"(
UPDATE pagos_venta SET pago_estado = CASE
    WHEN NOT EXISTS (SELECT 1 FROM ventas v WHERE v.id = pagos_venta.venta_id AND v.anulada = 0) THEN 'NO_APLICA'
    WHEN )" + vendedor_de_la_venta + R"( THEN 'VERIFICADO'
    ELSE 'REGISTRADO' END
 WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND (pago_estado IS NULL OR pago_estado = 'NO_APLICA')
   AND id > {} AND id <= {}
)"),
                                                                                partes_desde, partes_hasta)))
    poner_marca(c, "estado_de_transferencias.pagos_venta", partes_hasta);
}

// ---------------------------------------------------------------- indexes of the commands

// What the commands a person waits for look up: the next sales-note number and
// product code (the greatest number in use, read from the end of an expression
// index instead of computed for every row), sales by creation time (the cash
// terms of a session), the open cash session, a receivable's payments, and
// collections and receivables by date.
void indices_de_consultas(Conn& c) {
  tolerar(c, {
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_ventas_nota_venta ON ventas(CAST(SUBSTR(numero, 4) AS INTEGER))
                      WHERE numero LIKE 'NV-%')",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_productos_codigo_p
                      ON productos(CAST(REPLACE(codigo, 'P', '') AS INTEGER)) WHERE codigo LIKE 'P%')",
                 // The touch grid of one category, a page at a time in name order.
                 "CREATE INDEX IF NOT EXISTS idx_pos_productos_categoria_nombre ON productos(categoria_id, nombre)",
                 // The catalogue sorted by price or by stock, a page at a time.
                 "CREATE INDEX IF NOT EXISTS idx_pos_productos_precio ON productos(precio_venta)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_productos_stock ON productos(stock_actual)",
                 // The products at or below their minimum stock, furthest below first: the
                 // dashboard counts and shows them through this small index alone.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_productos_stock_bajo ON productos(stock_actual - stock_minimo, nombre)
                      WHERE activo = 1 AND es_servicio = 0 AND no_controla_stock = 0 AND stock_minimo > 0
                        AND stock_actual <= stock_minimo)",
                 // The products sold below zero, a page at a time from the lowest stock;
                 // a shop keeps few of them, so the index stays small.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_productos_stock_negativo ON productos(stock_actual)
                      WHERE stock_actual < 0)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_creada ON ventas(created_at)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_caja_abierta ON caja(id) WHERE estado = 'ABIERTA'",
                 // The sales of one cash session (its expected cash).
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_caja ON ventas(caja_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_pagos_cuenta_cuenta ON pagos_cuenta(cuenta_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_pagos_cuenta_fecha ON pagos_cuenta(fecha)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_cuentas_creada ON cuentas_por_cobrar(created_at)",
                 // The highest electronic invoice number of a sequence, looked up when a sequence is set.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_ventas_numero_factura ON ventas(numero_factura)
                      WHERE numero_factura IS NOT NULL)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_notas_credito_venta ON notas_credito(venta_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_notas_credito_fecha ON notas_credito(fecha)",
                 // The electronic number of a credit note, looked up when a note is numbered.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_notas_credito_numero_nc ON notas_credito(numero_factura_nc)
                      WHERE numero_factura_nc IS NOT NULL)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_nc_detalles_nota ON nota_credito_detalles(nota_credito_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_guias ON ventas(tipo_estado, fecha)",
                 // The sales whose document waits for the authority's answer, asked
                 // about at start-up and at intervals until settled.
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_en_sri ON ventas(id) WHERE estado_sri = 'PENDIENTE'",
                 // Payments waiting for an administrator, expenses by day and by
                 // cash session, and the transfers of the verification screen
                 // (their conditions are the listings' own, word for word).
                 "CREATE INDEX IF NOT EXISTS idx_pos_pagos_cuenta_estado ON pagos_cuenta(estado, fecha)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_gastos_fecha ON gastos(fecha)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_gastos_caja ON gastos(caja_id)",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_ventas_transferencias ON ventas(fecha)
                      WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_pago_registrado ON ventas(fecha) WHERE pago_estado = 'REGISTRADO'",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_pagos_venta_transferencias ON pagos_venta(venta_id)
                      WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_pagos_venta_registrados ON pagos_venta(venta_id)
                      WHERE pago_estado = 'REGISTRADO')",
                 // The kardex of one product, or of one movement type, newest first.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_mov_inv_producto_fecha
                      ON movimientos_inventario(producto_id, created_at))",
                 "CREATE INDEX IF NOT EXISTS idx_pos_mov_inv_tipo_fecha ON movimientos_inventario(tipo, created_at)",
                 // A product's goods in transit, counted in its total when one
                 // establishment's figure is set.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_transferencias_pendientes ON transferencias_stock(producto_id)
                      WHERE estado = 'PENDIENTE')",
             });
}

// Purchases: the next purchase number (the greatest in use, read from the end
// of an expression index), the history by date, a purchase's lines, payable
// and batches, and the look-ups of supplier documents by number and key.
void indices_de_compras(Conn& c) {
  tolerar(c, {
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_compras_numero ON compras(CAST(SUBSTR(numero, 6) AS INTEGER))
                      WHERE numero LIKE 'COMP-%')",
                 "CREATE INDEX IF NOT EXISTS idx_pos_compras_fecha ON compras(fecha)",
                 // One supplier's purchases, newest first, a page at a time.
                 "CREATE INDEX IF NOT EXISTS idx_pos_compras_proveedor_fecha ON compras(proveedor_id, fecha)",
                 // The month of a supplier's document: its emission date, else the registration's.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_compras_fecha_documento
                      ON compras(COALESCE(fecha_emision, fecha)))",
                 // The returns of a month, taken off its VAT.
                 "CREATE INDEX IF NOT EXISTS idx_pos_compra_dev_fecha ON compra_devoluciones(fecha)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_compras_numero_factura ON compras(numero_factura)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_compra_detalles_compra ON compra_detalles(compra_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_cxp_compra ON cuentas_por_pagar(compra_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_lotes_compra ON lotes_caducidad(compra_id, producto_id)",
             });
}

// What the payable, supplier and bank-ledger screens look up: the open
// payables (by supplier and date, by due date), a payable's payments, the
// active suppliers by name, and the movements of the bank accounts by date
// (only rows that name an account, which are few among all sales).
void indices_de_pagos_y_bancos(Conn& c) {
  tolerar(c, {
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_cxp_pendientes ON cuentas_por_pagar(proveedor_id, created_at)
                      WHERE estado = 'PENDIENTE')",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_cxp_vencimiento ON cuentas_por_pagar(fecha_vencimiento)
                      WHERE estado = 'PENDIENTE')",
                 // What each supplier still owes, read from its open payables
                 // alone (the condition is the report's own, word for word),
                 // and a supplier's latest payment over all its payables.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_cxp_abiertas ON cuentas_por_pagar(proveedor_id)
                      WHERE estado IN ('PENDIENTE', 'ABONADA', 'VENCIDA'))",
                 "CREATE INDEX IF NOT EXISTS idx_pos_cxp_proveedor ON cuentas_por_pagar(proveedor_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_pagos_proveedor_cuenta ON pagos_proveedor(cuenta_id, fecha)",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_pagos_proveedor_banco ON pagos_proveedor(fecha)
                      WHERE banco_id IS NOT NULL)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_proveedores_activos ON proveedores(nombre) WHERE activo = 1",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_banco ON ventas(fecha) WHERE banco_id IS NOT NULL",
                 "CREATE INDEX IF NOT EXISTS idx_pos_retiros_banco ON retiros_caja(fecha) WHERE banco_id IS NOT NULL",
                 // The book of money movements of a period: every withdrawal and
                 // supplier payment by date, whatever account they name.
                 "CREATE INDEX IF NOT EXISTS idx_pos_retiros_fecha ON retiros_caja(fecha)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_pagos_proveedor_fecha ON pagos_proveedor(fecha)",
             });
}

// The sales report's filters that narrow a range by a value of the sale:
// the value first, then the date, so a cashier's or a payment form's sales of
// a period are read alone, newest first, however many the period holds. The
// cashier is the sale's user, with the sales without one under the name the
// reports give them.
void indices_de_reportes(Conn& c) {
  tolerar(c, {
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_ventas_cajero_fecha
                      ON ventas(COALESCE(usuario, '(sin usuario)'), fecha))",
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_forma_pago_fecha ON ventas(forma_pago, fecha)",
             });
  // A period's sold lines as the profit, profitability and cashier reports
  // sum them: found by their sale and read from the index alone, never from
  // the lines' own rows. Built on the lines' table as it stays: one still
  // waiting for the rebuild that frees its product (a rebuild that failed
  // this time) gets it once rebuilt, not a copy that goes with the old table.
  const auto producto_obligatorio =
      contar(c, R"(SELECT "notnull" FROM pragma_table_info('venta_detalles') WHERE name = 'producto_id')");
  // The index holds the line's unit factor too (a six-pack sold is six
  // units of its product); one built before without it is built again, once.
  if (producto_obligatorio.value_or(0) == 0) {
    const auto con_factor = contar(
        c, "SELECT COUNT(*) FROM pragma_index_info('idx_pos_venta_detalles_vendido') WHERE name = 'factor_unidad'");
    if (con_factor.value_or(1) == 0) tolerar(c, {"DROP INDEX IF EXISTS idx_pos_venta_detalles_vendido"});
    tolerar(c, {R"(CREATE INDEX IF NOT EXISTS idx_pos_venta_detalles_vendido
                     ON venta_detalles(venta_id, producto_id, cantidad, subtotal, precio_costo, factor_unidad))"});
  }
}

// ---------------------------------------------------------------- sold per product

// The running totals of what each product sold (the best sellers): one row per
// product with the quantity of its lines in sales that count by the reports'
// rule (POS_VENTA_VIGENTE), in base units (a six-pack sold is six
// bottles) and whole millionths, and how many
// such lines there are (a product whose every sale was voided has none and is
// not a best seller, and loses its row). Triggers keep them in step with every write, whatever
// command makes it: a line added, changed or removed, a sale that starts or
// stops counting (completed, voided, converted), a sale deleted with its lines.
// A sale deleted before its lines is taken off before it goes (the cascade
// that follows finds no sale that counts); lines deleted first take themselves off.
//
// A step that rebuilds `ventas` or `venta_detalles` must drop these triggers
// first (kQuitarTriggersVendido): the totals step below then fills the table again.
constexpr const char* kTriggersVendido = R"(
CREATE TRIGGER trg_pos_vendido_linea_alta AFTER INSERT ON venta_detalles
WHEN NEW.producto_id IS NOT NULL
 AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = NEW.venta_id AND )" POS_VENTA_VIGENTE("v.") R"()
BEGIN
  INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas)
  VALUES (NEW.producto_id, )" POS_CANTIDAD_EN_MILLONESIMAS("NEW.cantidad * COALESCE(NEW.factor_unidad, 1)") R"(, 1)
  ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + 1;
END;
CREATE TRIGGER trg_pos_vendido_linea_baja AFTER DELETE ON venta_detalles
WHEN OLD.producto_id IS NOT NULL
 AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = OLD.venta_id AND )" POS_VENTA_VIGENTE("v.") R"()
BEGIN
  UPDATE pos_vendido_por_producto
     SET vendido = vendido - )" POS_CANTIDAD_EN_MILLONESIMAS("OLD.cantidad * COALESCE(OLD.factor_unidad, 1)") R"(, lineas = lineas - 1
   WHERE producto_id = OLD.producto_id;
  DELETE FROM pos_vendido_por_producto WHERE producto_id = OLD.producto_id AND lineas = 0;
END;
CREATE TRIGGER trg_pos_vendido_linea_cambio AFTER UPDATE OF venta_id, producto_id, cantidad, factor_unidad ON venta_detalles
WHEN OLD.venta_id IS NOT NEW.venta_id OR OLD.producto_id IS NOT NEW.producto_id OR OLD.cantidad IS NOT NEW.cantidad
  OR OLD.factor_unidad IS NOT NEW.factor_unidad
BEGIN
  UPDATE pos_vendido_por_producto
     SET vendido = vendido - )" POS_CANTIDAD_EN_MILLONESIMAS("OLD.cantidad * COALESCE(OLD.factor_unidad, 1)") R"(, lineas = lineas - 1
   WHERE producto_id = OLD.producto_id
     AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = OLD.venta_id AND )" POS_VENTA_VIGENTE("v.") R"();
  DELETE FROM pos_vendido_por_producto WHERE producto_id = OLD.producto_id AND lineas = 0;
  INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas)
  SELECT NEW.producto_id, )" POS_CANTIDAD_EN_MILLONESIMAS("NEW.cantidad * COALESCE(NEW.factor_unidad, 1)") R"(, 1
   WHERE NEW.producto_id IS NOT NULL
     AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = NEW.venta_id AND )" POS_VENTA_VIGENTE("v.") R"()
  ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + 1;
END;
CREATE TRIGGER trg_pos_vendido_venta_cambio AFTER UPDATE OF anulada, estado, tipo_estado, tipo_documento ON ventas
WHEN ()" POS_VENTA_VIGENTE("OLD.") R"() IS NOT ()" POS_VENTA_VIGENTE("NEW.") R"()
BEGIN
  INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas)
  SELECT vd.producto_id,
         CASE WHEN )" POS_VENTA_VIGENTE("NEW.") R"( THEN 1 ELSE -1 END
           * SUM()" POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad * COALESCE(vd.factor_unidad, 1)") R"(),
         CASE WHEN )" POS_VENTA_VIGENTE("NEW.") R"( THEN 1 ELSE -1 END * COUNT(*)
    FROM venta_detalles vd
   WHERE vd.venta_id = NEW.id AND vd.producto_id IS NOT NULL
   GROUP BY vd.producto_id
  ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + excluded.lineas;
  DELETE FROM pos_vendido_por_producto
   WHERE lineas = 0 AND producto_id IN (SELECT producto_id FROM venta_detalles WHERE venta_id = NEW.id);
END;
CREATE TRIGGER trg_pos_vendido_venta_baja BEFORE DELETE ON ventas
WHEN )" POS_VENTA_VIGENTE("OLD.") R"(
BEGIN
  INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas)
  SELECT vd.producto_id, -SUM()" POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad * COALESCE(vd.factor_unidad, 1)") R"(), -COUNT(*)
    FROM venta_detalles vd
   WHERE vd.venta_id = OLD.id AND vd.producto_id IS NOT NULL
   GROUP BY vd.producto_id
  ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + excluded.lineas;
  DELETE FROM pos_vendido_por_producto
   WHERE lineas = 0 AND producto_id IN (SELECT producto_id FROM venta_detalles WHERE venta_id = OLD.id);
END;
)";

// Fills the totals of sold products in one pass over the lines when they are
// missing or may have missed writes (a trigger is gone: a new or older
// database, or a rebuilt table). The table, its contents and its triggers are
// made in one transaction, so that the triggers' presence says the totals are
// whole. Skipped, with the best sellers read from the lines, when it fails.
void vendido_por_producto(Conn& c) {
  if (vendido_por_producto_al_dia(c)) return;
  try {
    Transaction tx(c);
    c.exec(kQuitarTriggersVendido);
    c.exec(R"(
CREATE TABLE IF NOT EXISTS pos_vendido_por_producto (
  producto_id INTEGER PRIMARY KEY,
  vendido INTEGER NOT NULL DEFAULT 0,
  lineas INTEGER NOT NULL DEFAULT 0
);
DELETE FROM pos_vendido_por_producto;
CREATE INDEX IF NOT EXISTS idx_pos_vendido_por_producto_orden
    ON pos_vendido_por_producto(vendido DESC, producto_id) WHERE lineas > 0;
)");
    llenar_por_tramos(
        c, {{"pos_vendido_por_producto", "producto_id, vendido, lineas",
             "SELECT vd.producto_id, SUM(" POS_CANTIDAD_EN_MILLONESIMAS("vd.cantidad * COALESCE(vd.factor_unidad, 1)")
             "), COUNT(*) FROM venta_detalles vd JOIN ventas v ON v.id = vd.venta_id WHERE vd.producto_id IS NOT NULL "
             "AND " POS_VENTA_VIGENTE("v.") " GROUP BY vd.producto_id",
             "venta_detalles",
             {{"FROM venta_detalles vd JOIN ", "FROM " + tramo_de("venta_detalles", "vd") + " JOIN "}}}});
    c.exec(kTriggersVendido);
    tx.commit();
  } catch (const DbError& e) {
    log_error("No se pudieron preparar los totales de productos vendidos: {}", e.what());
  }
}

// ---------------------------------------------------------------- sales per day

// The per-day totals of the reports: one row per local day and payment form
// (as the sale stores it, upper case) with how many sales that count
// (POS_VENTA_DEL_DIA) it has, their total and their total without VAT, in
// cents. A period report reads the days it covers instead of every sale.
// Triggers keep them in the transaction of every write to a sale, whatever
// command makes it: a sale registered, voided, converted, re-dated or
// deleted. A row left with no sale goes.
#define POS_VENTAS_DIA_QUITAR(o)                                                                        \
  "UPDATE pos_ventas_dia SET ventas = ventas - 1, total = total - " POS_EN_CENTAVOS(o "total")          \
  ", sin_iva = sin_iva - " POS_EN_CENTAVOS(o "total - " o "iva") " WHERE dia = date(" o "fecha) AND forma = " \
  "UPPER(" o "forma_pago) AND " POS_VENTA_DEL_DIA(o) "; "                                                 \
  "DELETE FROM pos_ventas_dia WHERE dia = date(" o "fecha) AND forma = UPPER(" o "forma_pago) AND ventas = 0; "
#define POS_VENTAS_DIA_PONER(n)                                                                            \
  "INSERT INTO pos_ventas_dia (dia, forma, ventas, total, sin_iva) SELECT date(" n "fecha), UPPER(" n      \
  "forma_pago), 1, " POS_EN_CENTAVOS(n "total") ", " POS_EN_CENTAVOS(n "total - " n "iva") " WHERE "      \
  POS_VENTA_DEL_DIA(n) " ON CONFLICT (dia, forma) DO UPDATE SET ventas = ventas + 1, "                   \
  "total = total + excluded.total, sin_iva = sin_iva + excluded.sin_iva; "

constexpr const char* kTriggersVentasDia =
    "CREATE TRIGGER trg_pos_ventas_dia_alta AFTER INSERT ON ventas WHEN " POS_VENTA_DEL_DIA("NEW.")
    " BEGIN " POS_VENTAS_DIA_PONER("NEW.") "END; "
    "CREATE TRIGGER trg_pos_ventas_dia_cambio AFTER UPDATE ON ventas WHEN " POS_VENTA_DEL_DIA("OLD.")
    " IS NOT " POS_VENTA_DEL_DIA("NEW.") " OR (" POS_VENTA_DEL_DIA("NEW.")
    " AND (OLD.fecha IS NOT NEW.fecha OR OLD.forma_pago IS NOT NEW.forma_pago OR OLD.total IS NOT NEW.total"
    " OR OLD.iva IS NOT NEW.iva)) BEGIN " POS_VENTAS_DIA_QUITAR("OLD.") POS_VENTAS_DIA_PONER("NEW.") "END; "
    "CREATE TRIGGER trg_pos_ventas_dia_baja BEFORE DELETE ON ventas WHEN " POS_VENTA_DEL_DIA("OLD.")
    " BEGIN " POS_VENTAS_DIA_QUITAR("OLD.") "END;";

// The per-day totals of the sold lines (POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS,
// and their own cost per day alone, POS_VENTAS_DIA_COSTO_DE_LAS_FILAS) are
// kept the same way: a line added, changed or removed in a sale that
// counts, and a sale that starts or stops counting, changes its day or is
// deleted (before its lines go, as the sold products' totals do).
#define POS_VDP_COLUMNAS "(dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo)"
#define POS_VDP_SUMAR                                                                                        \
  " ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, "                        \
  "cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, " \
  "sin_costo = sin_costo + excluded.sin_costo; "
#define POS_VDC_SUMAR \
  " ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; "
// The figures of one line `l` ("NEW." or "OLD."), with the sign `s` ("" or "-").
#define POS_VDP_DE_LINEA(l, s)                                                                                    \
  s "1, " s POS_EN_MILLONESIMAS(POS_CANTIDAD_BASE(l)) ", " s POS_EN_CENTAVOS(l "subtotal") ", " s "(CASE WHEN "     \
  POS_LINEA_CON_COSTO(l) " THEN " POS_EN_MILLONESIMAS(l "precio_costo * " POS_CANTIDAD_BASE(l)) " ELSE 0 END), " s \
  "(CASE WHEN " POS_LINEA_CON_COSTO(l) " THEN 0 ELSE " POS_EN_MILLONESIMAS(POS_CANTIDAD_BASE(l)) " END)"
// One line `l` added (s "") to or taken off (s "-") the day of its sale, when the sale counts.
#define POS_VDP_LINEA(l, s)                                                                                   \
  "INSERT INTO pos_ventas_dia_producto " POS_VDP_COLUMNAS " SELECT date(v.fecha), COALESCE(" l "producto_id, 0), " \
  POS_VDP_DE_LINEA(l, s) " FROM ventas v WHERE v.id = " l "venta_id AND " POS_VENTA_DEL_DIA("v.") POS_VDP_SUMAR \
  "DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND producto_id = COALESCE(" l "producto_id, 0) "       \
  "AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = " l "venta_id); "                                 \
  "INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(v.fecha), " s "1, " s "(CASE WHEN "         \
  POS_LINEA_CON_COSTO(l) " THEN " POS_EN_MILLONESIMAS(l "precio_costo * " POS_CANTIDAD_BASE(l)) " ELSE 0 END) " \
  "FROM ventas v WHERE v.id = " l "venta_id AND " POS_VENTA_DEL_DIA("v.") POS_VDC_SUMAR                         \
  "DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = " \
  l "venta_id); "
// Every line of sale `o` ("NEW." or "OLD.") added to or taken off its day, when `o` counts.
#define POS_VDP_VENTA(o, s)                                                                                         \
  "INSERT INTO pos_ventas_dia_producto " POS_VDP_COLUMNAS " SELECT date(" o "fecha), COALESCE(vd.producto_id, 0), " \
  s "COUNT(*), " s "SUM(" POS_EN_MILLONESIMAS(POS_CANTIDAD_BASE("vd.")) "), " s "SUM(" POS_EN_CENTAVOS(             \
      "vd.subtotal") "), " s "SUM(CASE WHEN " POS_LINEA_CON_COSTO("vd.") " THEN " POS_EN_MILLONESIMAS(               \
      "vd.precio_costo * " POS_CANTIDAD_BASE("vd.")) " ELSE 0 END), " s "SUM(CASE WHEN " POS_LINEA_CON_COSTO(       \
      "vd.") " THEN 0 ELSE " POS_EN_MILLONESIMAS(POS_CANTIDAD_BASE("vd.")) " END) FROM venta_detalles vd "          \
  "WHERE vd.venta_id = " o "id AND " POS_VENTA_DEL_DIA(o) " GROUP BY 2" POS_VDP_SUMAR                               \
  "DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND dia = date(" o "fecha) AND producto_id IN "            \
  "(SELECT COALESCE(producto_id, 0) FROM venta_detalles WHERE venta_id = " o "id); "                              \
  "INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(" o "fecha), " s "COUNT(*), " s "SUM(CASE WHEN " \
  POS_LINEA_CON_COSTO("vd.") " THEN " POS_EN_MILLONESIMAS("vd.precio_costo * " POS_CANTIDAD_BASE("vd.")) " ELSE 0 END) " \
  "FROM venta_detalles vd WHERE vd.venta_id = " o "id AND " POS_VENTA_DEL_DIA(o) " HAVING COUNT(*) > 0" POS_VDC_SUMAR \
  "DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = date(" o "fecha); "

constexpr const char* kTriggersVentasDiaProducto =
    "CREATE TRIGGER trg_pos_ventas_dia_linea_alta AFTER INSERT ON venta_detalles BEGIN " POS_VDP_LINEA("NEW.", "")
    "END; "
    "CREATE TRIGGER trg_pos_ventas_dia_linea_baja AFTER DELETE ON venta_detalles BEGIN " POS_VDP_LINEA("OLD.", "-")
    "END; "
    "CREATE TRIGGER trg_pos_ventas_dia_linea_cambio AFTER UPDATE OF venta_id, producto_id, cantidad, factor_unidad, "
    "subtotal, precio_costo ON venta_detalles BEGIN " POS_VDP_LINEA("OLD.", "-") POS_VDP_LINEA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_ventas_dia_venta_cambio AFTER UPDATE ON ventas WHEN " POS_VENTA_DEL_DIA("OLD.")
    " IS NOT " POS_VENTA_DEL_DIA("NEW.") " OR (" POS_VENTA_DEL_DIA("NEW.") " AND OLD.fecha IS NOT NEW.fecha) BEGIN "
    POS_VDP_VENTA("OLD.", "-") POS_VDP_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_ventas_dia_venta_baja BEFORE DELETE ON ventas WHEN " POS_VENTA_DEL_DIA("OLD.")
    " BEGIN " POS_VDP_VENTA("OLD.", "-") "END;";

constexpr const char* kQuitarTriggersVentasDia = R"(
DROP TRIGGER IF EXISTS trg_pos_ventas_dia_alta;
DROP TRIGGER IF EXISTS trg_pos_ventas_dia_cambio;
DROP TRIGGER IF EXISTS trg_pos_ventas_dia_baja;
)" POS_QUITAR_TRIGGERS_LINEAS_DIA;

// Fills the per-day totals from the sales when they may have missed writes
// (their triggers are not all there: a new or older database), in one
// transaction with the triggers, so that the triggers' presence says the
// totals are whole: one pass over the sales, once.
void ventas_por_dia(Conn& c) {
  if (ventas_por_dia_al_dia(c)) return;
  try {
    reconstruir_ventas_por_dia(c);
  } catch (const DbError& e) {
    log_error("No se pudieron preparar los totales de ventas por día: {}", e.what());
  }
}

// The credit given per day (POS_FIADO_DIA_DE_LAS_FILAS) is kept the same
// way: a receivable born, re-dated, moved to another sale or with another
// credit given, or deleted; and a sale whose receivables start or stop
// counting (voided, converted, re-numbered) or is deleted (before its
// receivables go). A credit payment changes what is owed, never the credit
// given, and leaves the day as it is.
#define POS_CUENTA_DEL_DIA(v) "COALESCE((" POS_VENTA_DEL_REPORTE(v) "), 0)"
#define POS_FIADO_SUMAR \
  " ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; "
// One receivable `k` ("NEW." or "OLD.") added (s "") to or taken off (s "-") its day, when its sale counts.
#define POS_FIADO_CUENTA(k, s)                                                                                 \
  "INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(" k "created_at), " s "1, " s                 \
  POS_EN_CENTAVOS(POS_CREDITO_OTORGADO(k)) " FROM ventas v WHERE v.id = " k "venta_id AND date(" k             \
  "created_at) IS NOT NULL AND " POS_VENTA_DEL_REPORTE("v.") POS_FIADO_SUMAR                                    \
  "DELETE FROM pos_fiado_dia WHERE dia = date(" k "created_at) AND cuentas = 0; "
// Every receivable of sale `o` ("NEW." or "OLD.") added to or taken off its day, when `o` counts.
#define POS_FIADO_VENTA(o, s)                                                                                   \
  "INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(cc.created_at), " s "COUNT(*), " s "SUM("      \
  POS_EN_CENTAVOS(POS_CREDITO_OTORGADO("cc.")) ") FROM cuentas_por_cobrar cc WHERE cc.venta_id = " o "id AND "  \
  "date(cc.created_at) IS NOT NULL AND " POS_VENTA_DEL_REPORTE(o) " GROUP BY 1" POS_FIADO_SUMAR                \
  "DELETE FROM pos_fiado_dia WHERE cuentas = 0 AND dia IN "                                                     \
  "(SELECT date(created_at) FROM cuentas_por_cobrar WHERE venta_id = " o "id); "

constexpr const char* kTriggersFiadoDia =
    "CREATE TRIGGER trg_pos_fiado_dia_alta AFTER INSERT ON cuentas_por_cobrar BEGIN " POS_FIADO_CUENTA("NEW.", "")
    "END; "
    "CREATE TRIGGER trg_pos_fiado_dia_cambio AFTER UPDATE OF venta_id, created_at, monto_otorgado, monto_total ON "
    "cuentas_por_cobrar WHEN OLD.venta_id IS NOT NEW.venta_id OR OLD.created_at IS NOT NEW.created_at OR "
    POS_CREDITO_OTORGADO("OLD.") " IS NOT " POS_CREDITO_OTORGADO("NEW.") " BEGIN " POS_FIADO_CUENTA("OLD.", "-")
    POS_FIADO_CUENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_fiado_dia_baja AFTER DELETE ON cuentas_por_cobrar BEGIN " POS_FIADO_CUENTA("OLD.", "-")
    "END; "
    "CREATE TRIGGER trg_pos_fiado_dia_venta_alta AFTER INSERT ON ventas WHEN " POS_CUENTA_DEL_DIA("NEW.")
    " BEGIN " POS_FIADO_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_fiado_dia_venta_cambio AFTER UPDATE ON ventas WHEN " POS_CUENTA_DEL_DIA("OLD.")
    " IS NOT " POS_CUENTA_DEL_DIA("NEW.") " OR (" POS_CUENTA_DEL_DIA("NEW.") " AND OLD.id IS NOT NEW.id) BEGIN "
    POS_FIADO_VENTA("OLD.", "-") POS_FIADO_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_fiado_dia_venta_baja BEFORE DELETE ON ventas WHEN " POS_CUENTA_DEL_DIA("OLD.")
    " BEGIN " POS_FIADO_VENTA("OLD.", "-") "END;";

// The parts of the split sales per day (POS_PARTES_DIA_DE_LAS_FILAS) are
// kept the same way: a part added, changed or removed in a split sale that
// counts, and a sale that starts or stops being one, changes its day or is
// deleted (before its parts go).
#define POS_PARTES_SUMAR \
  " ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; "
// One part `p` ("NEW." or "OLD.") added (s "") to or taken off (s "-") the day of its sale.
#define POS_PARTES_PARTE(p, s)                                                                                 \
  "INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(v.fecha), UPPER(" p "forma_pago), " \
  s "1, " s POS_EN_CENTAVOS(p "monto") " FROM ventas v WHERE v.id = " p "venta_id AND UPPER(" p "forma_pago) "   \
  "!= 'ABONO' AND " POS_PARTIDA_DEL_DIA("v.") POS_PARTES_SUMAR                                                  \
  "DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND forma = UPPER(" p                                    \
  "forma_pago) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = " p "venta_id); "
// Every part of sale `o` ("NEW." or "OLD.") added to or taken off its day, when `o` counts.
#define POS_PARTES_VENTA(o, s)                                                                                  \
  "INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(" o "fecha), UPPER(pv.forma_pago), " \
  s "COUNT(*), " s "SUM(" POS_EN_CENTAVOS("pv.monto") ") FROM pagos_venta pv WHERE pv.venta_id = " o "id AND "   \
  "UPPER(pv.forma_pago) != 'ABONO' AND " POS_PARTIDA_DEL_DIA(o) " GROUP BY 2" POS_PARTES_SUMAR                  \
  "DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND dia = date(" o "fecha); "

constexpr const char* kTriggersPartesDia =
    "CREATE TRIGGER trg_pos_partes_dia_alta AFTER INSERT ON pagos_venta BEGIN " POS_PARTES_PARTE("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_partes_dia_cambio AFTER UPDATE OF venta_id, forma_pago, monto ON pagos_venta BEGIN "
    POS_PARTES_PARTE("OLD.", "-") POS_PARTES_PARTE("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_partes_dia_baja AFTER DELETE ON pagos_venta BEGIN " POS_PARTES_PARTE("OLD.", "-") "END; "
    "CREATE TRIGGER trg_pos_partes_dia_venta_alta AFTER INSERT ON ventas WHEN " POS_PARTIDA_DEL_DIA("NEW.")
    " BEGIN " POS_PARTES_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_partes_dia_venta_cambio AFTER UPDATE ON ventas WHEN " POS_PARTIDA_DEL_DIA("OLD.")
    " IS NOT " POS_PARTIDA_DEL_DIA("NEW.") " OR (" POS_PARTIDA_DEL_DIA("NEW.") " AND (OLD.fecha IS NOT NEW.fecha "
    "OR OLD.id IS NOT NEW.id)) BEGIN " POS_PARTES_VENTA("OLD.", "-") POS_PARTES_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_partes_dia_venta_baja BEFORE DELETE ON ventas WHEN " POS_PARTIDA_DEL_DIA("OLD.")
    " BEGIN " POS_PARTES_VENTA("OLD.", "-") "END;";

constexpr const char* kNombresTriggersCobrosDia[] = {
    "trg_pos_fiado_dia_alta",         "trg_pos_fiado_dia_cambio",        "trg_pos_fiado_dia_baja",
    "trg_pos_fiado_dia_venta_alta",   "trg_pos_fiado_dia_venta_cambio",  "trg_pos_fiado_dia_venta_baja",
    "trg_pos_partes_dia_alta",        "trg_pos_partes_dia_cambio",       "trg_pos_partes_dia_baja",
    "trg_pos_partes_dia_venta_alta",  "trg_pos_partes_dia_venta_cambio", "trg_pos_partes_dia_venta_baja",
};

// Fills the credit given and the split sales' parts per day from the
// receivables and the parts when they may have missed writes (their
// triggers are not all there), on their own: a shop that upgrades reads its
// receivables and split sales once, never every sale. The parts covered by
// advances are read from the rows, through their own index.
void cobros_por_dia(Conn& c) {
  tolerar(c, {"CREATE INDEX IF NOT EXISTS idx_pos_pagos_venta_abono ON pagos_venta(venta_id, forma_pago, monto) "
              "WHERE UPPER(forma_pago) = 'ABONO'"});
  if (cobros_por_dia_al_dia(c)) return;
  try {
    reconstruir_cobros_por_dia(c);
  } catch (const DbError& e) {
    log_error("No se pudieron preparar los totales de crédito y pagos partidos por día: {}", e.what());
  }
}

// The sales report's figures per day (POS_FILTRO_DIA_DE_LAS_FILAS) and its
// split sales' parts (POS_FILTRO_PARTES_DIA_DE_LAS_FILAS) are kept the same
// way. A sale's own figures move with every write to it; its discount adds
// its lines' (a line's may hold fractions of a cent), and a sale's parts are
// summed per form, so a write to a line or a part takes the sale's figure
// off before it and puts it back after it. A line without a discount added
// or removed changes no sale's discount, and skips that.
#define POS_FILTRO_SUMAR                                                                                   \
  " ON CONFLICT (dia, cajero, forma, tipo) DO UPDATE SET documentos = documentos + excluded.documentos, "  \
  "ventas = ventas + excluded.ventas, total = total + excluded.total, iva = iva + excluded.iva, "           \
  "subtotal = subtotal + excluded.subtotal, descuento = descuento + excluded.descuento; "
#define POS_FILTRO_SI_CUENTA(t, x) "(CASE WHEN " POS_FILTRO_CUENTA(t) " THEN " x " ELSE 0 END)"
// Sale `o` ("NEW." or "OLD.") added (s "") to or taken off (s "-") its day, when the report lists it.
#define POS_FILTRO_VENTA(o, s)                                                                                   \
  "INSERT INTO pos_ventas_dia_filtro (dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, "      \
  "descuento) SELECT " POS_FILTRO_DIA_CLAVE(o) ", " s "1, " s POS_FILTRO_CUENTA(o) ", " s POS_FILTRO_SI_CUENTA(   \
      o, POS_EN_CENTAVOS_DECIMALES(o "total")) ", " s POS_FILTRO_SI_CUENTA(o, POS_EN_CENTAVOS_DECIMALES(o "iva")) ", " s             \
  POS_FILTRO_SI_CUENTA(o, POS_EN_CENTAVOS_DECIMALES(o "subtotal_sin_iva") " + " POS_EN_CENTAVOS_DECIMALES(o "subtotal_con_iva")) ", " \
  s POS_FILTRO_SI_CUENTA(o, POS_EN_CENTAVOS_DECIMALES(POS_DESCUENTOS_DE_VENTA(o))) " WHERE date(" o "fecha) IS NOT NULL "  \
  "AND " POS_DOCUMENTO_DEL_REPORTE(o) POS_FILTRO_SUMAR                                                           \
  "DELETE FROM pos_ventas_dia_filtro WHERE documentos = 0 AND dia = date(" o "fecha) AND cajero = COALESCE(" o   \
  "usuario, '(sin usuario)') AND forma = COALESCE(" o "forma_pago, '') AND tipo = " o "tipo_documento; "
// The discount of sale `id` (with its lines') taken off (s "-") or put back (s "+"), when it counts.
#define POS_FILTRO_DESCUENTO(id, s)                                                                              \
  "UPDATE pos_ventas_dia_filtro SET descuento = descuento " s " (SELECT " POS_EN_CENTAVOS_DECIMALES(                       \
      POS_DESCUENTOS_DE_VENTA("v.")) " FROM ventas v WHERE v.id = " id ") WHERE (dia, cajero, forma, tipo) = "   \
  "(SELECT " POS_FILTRO_DIA_CLAVE("v.") " FROM ventas v WHERE v.id = " id " AND date(v.fecha) IS NOT NULL AND "  \
  POS_FILTRO_CUENTA("v.") "); "
#define POS_FILTRO_PARTES_SUMAR \
  " ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, " \
  "monto = monto + excluded.monto; "
// The parts of sale `o` ("NEW." or "OLD.") added to or taken off its day, when it is a split sale that counts.
#define POS_FILTRO_PARTES_VENTA(o, s)                                                                            \
  "INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT "     \
  "date(" o "fecha), COALESCE(" o "usuario, '(sin usuario)'), " o "forma_pago, " o "tipo_documento, "           \
  "pv.forma_pago, " s "1, " s POS_EN_CENTAVOS_DECIMALES("TOTAL(pv.monto)") " FROM pagos_venta pv WHERE pv.venta_id = " o  \
  "id AND " POS_FILTRO_PARTIDA(o) " GROUP BY pv.forma_pago" POS_FILTRO_PARTES_SUMAR                           \
  "DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia = date(" o "fecha); "
// The same of the sale `id` a part names, read from its row.
#define POS_FILTRO_PARTES_DE(id, s)                                                                              \
  "INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT "     \
  "date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, " s "1, " \
  s POS_EN_CENTAVOS_DECIMALES("TOTAL(pv.monto)") " FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE "   \
  "v.id = " id " AND " POS_FILTRO_PARTIDA("v.") " GROUP BY pv.forma_pago" POS_FILTRO_PARTES_SUMAR              \
  "DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE " \
  "id = " id "); "

constexpr const char* kTriggersFiltroDia =
    "CREATE TRIGGER trg_pos_filtro_dia_alta AFTER INSERT ON ventas BEGIN " POS_FILTRO_VENTA("NEW.", "")
    POS_FILTRO_PARTES_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_cambio AFTER UPDATE ON ventas WHEN OLD.id IS NOT NEW.id OR OLD.fecha IS NOT "
    "NEW.fecha OR OLD.usuario IS NOT NEW.usuario OR OLD.forma_pago IS NOT NEW.forma_pago OR OLD.tipo_documento IS "
    "NOT NEW.tipo_documento OR OLD.total IS NOT NEW.total OR OLD.iva IS NOT NEW.iva OR OLD.subtotal_sin_iva IS NOT "
    "NEW.subtotal_sin_iva OR OLD.subtotal_con_iva IS NOT NEW.subtotal_con_iva OR OLD.descuento IS NOT NEW.descuento "
    "OR OLD.anulada IS NOT NEW.anulada OR OLD.estado IS NOT NEW.estado OR OLD.tipo_estado IS NOT NEW.tipo_estado "
    "OR OLD.anulada_at IS NOT NEW.anulada_at BEGIN " POS_FILTRO_VENTA("OLD.", "-") POS_FILTRO_VENTA("NEW.", "") POS_FILTRO_PARTES_VENTA("OLD.", "-")
    POS_FILTRO_PARTES_VENTA("NEW.", "") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_baja BEFORE DELETE ON ventas BEGIN " POS_FILTRO_VENTA("OLD.", "-")
    POS_FILTRO_PARTES_VENTA("OLD.", "-") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_linea_antes_alta BEFORE INSERT ON venta_detalles WHEN NEW.descuento != 0 BEGIN "
    POS_FILTRO_DESCUENTO("NEW.venta_id", "-") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_linea_alta AFTER INSERT ON venta_detalles WHEN NEW.descuento != 0 BEGIN "
    POS_FILTRO_DESCUENTO("NEW.venta_id", "+") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_linea_antes_cambio BEFORE UPDATE OF venta_id, descuento ON venta_detalles BEGIN "
    POS_FILTRO_DESCUENTO("OLD.venta_id", "-") POS_FILTRO_DESCUENTO("(CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN "
                                                                   "NEW.venta_id END)", "-") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_linea_cambio AFTER UPDATE OF venta_id, descuento ON venta_detalles BEGIN "
    POS_FILTRO_DESCUENTO("OLD.venta_id", "+") POS_FILTRO_DESCUENTO("(CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN "
                                                                   "NEW.venta_id END)", "+") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_linea_antes_baja BEFORE DELETE ON venta_detalles WHEN OLD.descuento != 0 BEGIN "
    POS_FILTRO_DESCUENTO("OLD.venta_id", "-") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_linea_baja AFTER DELETE ON venta_detalles WHEN OLD.descuento != 0 BEGIN "
    POS_FILTRO_DESCUENTO("OLD.venta_id", "+") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_parte_antes_alta BEFORE INSERT ON pagos_venta BEGIN "
    POS_FILTRO_PARTES_DE("NEW.venta_id", "-") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_parte_alta AFTER INSERT ON pagos_venta BEGIN "
    POS_FILTRO_PARTES_DE("NEW.venta_id", "") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_parte_antes_cambio BEFORE UPDATE OF venta_id, forma_pago, monto ON pagos_venta "
    "BEGIN " POS_FILTRO_PARTES_DE("OLD.venta_id", "-") POS_FILTRO_PARTES_DE("(CASE WHEN NEW.venta_id IS NOT "
                                                                             "OLD.venta_id THEN NEW.venta_id END)", "-")
    "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_parte_cambio AFTER UPDATE OF venta_id, forma_pago, monto ON pagos_venta BEGIN "
    POS_FILTRO_PARTES_DE("OLD.venta_id", "") POS_FILTRO_PARTES_DE("(CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN "
                                                                  "NEW.venta_id END)", "") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_parte_antes_baja BEFORE DELETE ON pagos_venta BEGIN "
    POS_FILTRO_PARTES_DE("OLD.venta_id", "-") "END; "
    "CREATE TRIGGER trg_pos_filtro_dia_parte_baja AFTER DELETE ON pagos_venta BEGIN "
    POS_FILTRO_PARTES_DE("OLD.venta_id", "") "END;";

constexpr const char* kNombresTriggersFiltroDia[] = {
    "trg_pos_filtro_dia_alta",          "trg_pos_filtro_dia_cambio",           "trg_pos_filtro_dia_baja",
    "trg_pos_filtro_dia_linea_antes_alta", "trg_pos_filtro_dia_linea_alta",    "trg_pos_filtro_dia_linea_antes_cambio",
    "trg_pos_filtro_dia_linea_cambio",  "trg_pos_filtro_dia_linea_antes_baja", "trg_pos_filtro_dia_linea_baja",
    "trg_pos_filtro_dia_parte_antes_alta", "trg_pos_filtro_dia_parte_alta",    "trg_pos_filtro_dia_parte_antes_cambio",
    "trg_pos_filtro_dia_parte_cambio",  "trg_pos_filtro_dia_parte_antes_baja", "trg_pos_filtro_dia_parte_baja",
};

// Fills the sales report's figures per day from the sales when they may
// have missed writes (their triggers are not all there): one pass over the
// sales, once.
void filtro_por_dia(Conn& c) {
  if (filtro_por_dia_al_dia(c)) return;
  try {
    reconstruir_filtro_por_dia(c);
  } catch (const DbError& e) {
    log_error("No se pudieron preparar las cifras del reporte de ventas por día: {}", e.what());
  }
}

// Advance payments of service orders: the session whose drawer handed a
// payment back, and the indexes the expected-cash rule reads them by.
void abonos_y_ordenes_de_servicio(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE st_abonos ADD COLUMN caja_devolucion_id INTEGER REFERENCES caja(id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_st_abonos_devolucion ON st_abonos(caja_devolucion_id)",
                 "CREATE INDEX IF NOT EXISTS idx_pos_st_abonos_venta ON st_abonos(venta_id_aplicado)",
             });
}

}  // namespace

bool vendido_por_producto_al_dia(Conn& c) {
  // Triggers of before the totals counted base units count the lines' own
  // quantities: the totals they kept are not the best sellers'.
  return contar(c, R"(SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (
                        'trg_pos_vendido_linea_alta', 'trg_pos_vendido_linea_baja', 'trg_pos_vendido_linea_cambio',
                        'trg_pos_vendido_venta_cambio', 'trg_pos_vendido_venta_baja') AND sql LIKE '%factor_unidad%')")
             .value_or(0) == 5;
}

bool ventas_por_dia_al_dia(Conn& c) {
  return contar(c, R"(SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (
                        'trg_pos_ventas_dia_alta', 'trg_pos_ventas_dia_cambio', 'trg_pos_ventas_dia_baja',
                        'trg_pos_ventas_dia_linea_alta', 'trg_pos_ventas_dia_linea_baja',
                        'trg_pos_ventas_dia_linea_cambio', 'trg_pos_ventas_dia_venta_cambio',
                        'trg_pos_ventas_dia_venta_baja'))")
             .value_or(0) == 8;
}

void reconstruir_ventas_por_dia(Conn& c) {
  Transaction tx(c);
  c.exec(kQuitarTriggersVentasDia);
  // The months are added up from the days once they are whole, not row by row.
  quitar_triggers_ventas_por_mes(c);
  c.exec(R"(
CREATE TABLE IF NOT EXISTS pos_ventas_dia (
  dia TEXT NOT NULL,
  forma TEXT NOT NULL,
  ventas INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  sin_iva INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, forma)
);
DELETE FROM pos_ventas_dia;
)" POS_CREAR_VENTAS_DIA_PRODUCTO("pos_ventas_dia_producto") R"(
DELETE FROM pos_ventas_dia_producto;
CREATE INDEX IF NOT EXISTS idx_pos_ventas_dia_producto_sin_costo ON pos_ventas_dia_producto(dia) WHERE sin_costo != 0;
CREATE TABLE IF NOT EXISTS pos_ventas_dia_costo (
  dia TEXT PRIMARY KEY,
  lineas INTEGER NOT NULL DEFAULT 0,
  costo INTEGER NOT NULL DEFAULT 0
);
DELETE FROM pos_ventas_dia_costo;
)");
  llenar_por_tramos(
      c, {{"pos_ventas_dia", "dia, forma, ventas, total, sin_iva", POS_VENTAS_DIA_DE_LAS_FILAS, "ventas",
           {{"FROM ventas WHERE ", "FROM " + tramo_de("ventas", "ventas") + " WHERE "}}},
          {"pos_ventas_dia_producto", "dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo",
           POS_VENTAS_DIA_PRODUCTO_DE_LAS_FILAS, "ventas",
           {{"FROM ventas v CROSS JOIN ", "FROM " + tramo_de("ventas", "v") + " CROSS JOIN "}}}});
  // The lines' cost per day is the same lines' per day and product added up
  // (the same sales, the same lines, the same whole millionths per line).
  c.exec("INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT dia, SUM(lineas), SUM(costo) FROM "
         "pos_ventas_dia_producto GROUP BY dia");
  c.exec(kTriggersVentasDia);
  c.exec(kTriggersVentasDiaProducto);
  reconstruir_ventas_por_mes(c);
  tx.commit();
}

// The sold lines per day keyed by day and product alone, every figure beside
// the key, so a period's days are read along the key without a second
// lookup per row. A table of before is copied once into that layout, its
// triggers made again; the totals per month, whose triggers go with the old
// table, are rebuilt by their own step.
static void dia_producto_por_su_clave(Conn& c) {
  const auto sql = c.scalar_text("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'pos_ventas_dia_producto'");
  if (!sql || sql->find("WITHOUT ROWID") != std::string::npos || !ventas_por_dia_al_dia(c)) return;
  try {
    Transaction tx(c);
    c.exec(kQuitarTriggersVentasDia);
    c.exec(R"(
DROP TABLE IF EXISTS pos_ventas_dia_producto_nueva;
)" POS_CREAR_VENTAS_DIA_PRODUCTO("pos_ventas_dia_producto_nueva") R"(
INSERT INTO pos_ventas_dia_producto_nueva (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo)
  SELECT dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo FROM pos_ventas_dia_producto;
DROP TABLE pos_ventas_dia_producto;
ALTER TABLE pos_ventas_dia_producto_nueva RENAME TO pos_ventas_dia_producto;
CREATE INDEX IF NOT EXISTS idx_pos_ventas_dia_producto_sin_costo ON pos_ventas_dia_producto(dia) WHERE sin_costo != 0;
)");
    c.exec(kTriggersVentasDia);
    c.exec(kTriggersVentasDiaProducto);
    tx.commit();
  } catch (const DbError& e) {
    log_error("No se pudieron ordenar los totales de productos vendidos por día: {}", e.what());
  }
}

bool cobros_por_dia_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersCobrosDia); }

void reconstruir_cobros_por_dia(Conn& c) {
  reconstruir_totales(c, kNombresTriggersCobrosDia, R"(
CREATE TABLE IF NOT EXISTS pos_fiado_dia (
  dia TEXT PRIMARY KEY,
  cuentas INTEGER NOT NULL DEFAULT 0,
  credito INTEGER NOT NULL DEFAULT 0
);
DELETE FROM pos_fiado_dia;
CREATE TABLE IF NOT EXISTS pos_ventas_dia_partes (
  dia TEXT NOT NULL,
  forma TEXT NOT NULL,
  partes INTEGER NOT NULL DEFAULT 0,
  monto INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, forma)
);
DELETE FROM pos_ventas_dia_partes;
)",
                      {{"pos_fiado_dia", "dia, cuentas, credito", POS_FIADO_DIA_DE_LAS_FILAS, "cuentas_por_cobrar",
                        {{"FROM cuentas_por_cobrar cc JOIN ",
                          "FROM " + tramo_de("cuentas_por_cobrar", "cc") + " JOIN "}}},
                       {"pos_ventas_dia_partes", "dia, forma, partes, monto", POS_PARTES_DIA_DE_LAS_FILAS, "ventas",
                        {{"FROM ventas v CROSS JOIN ", "FROM " + tramo_de("ventas", "v") + " CROSS JOIN "}}}},
                      {kTriggersFiadoDia, kTriggersPartesDia});
}

bool filtro_por_dia_al_dia(Conn& c) { return triggers_en_su_lugar(c, kNombresTriggersFiltroDia); }

void reconstruir_filtro_por_dia(Conn& c) {
  reconstruir_totales(c, kNombresTriggersFiltroDia, R"(
CREATE TABLE IF NOT EXISTS pos_ventas_dia_filtro (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  forma TEXT NOT NULL,
  tipo TEXT NOT NULL,
  documentos INTEGER NOT NULL DEFAULT 0,
  ventas INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  iva INTEGER NOT NULL DEFAULT 0,
  subtotal INTEGER NOT NULL DEFAULT 0,
  descuento INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero, forma, tipo)
);
DELETE FROM pos_ventas_dia_filtro;
CREATE TABLE IF NOT EXISTS pos_ventas_dia_filtro_partes (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  forma TEXT NOT NULL,
  tipo TEXT NOT NULL,
  forma_parte TEXT NOT NULL,
  ventas INTEGER NOT NULL DEFAULT 0,
  monto INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero, forma, tipo, forma_parte)
);
DELETE FROM pos_ventas_dia_filtro_partes;
)",
                      {{"pos_ventas_dia_filtro", "dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento",
                        POS_FILTRO_DIA_DE_LAS_FILAS, "ventas",
                        {{"FROM ventas v ", "FROM " + tramo_de("ventas", "v") + " "},
                         {"FROM venta_detalles WHERE descuento != 0",
                          "FROM venta_detalles WHERE venta_id > ?1 AND venta_id <= ?2 AND descuento != 0"}}},
                       {"pos_ventas_dia_filtro_partes", "dia, cajero, forma, tipo, forma_parte, ventas, monto",
                        POS_FILTRO_PARTES_DIA_DE_LAS_FILAS, "ventas",
                        {{"FROM ventas v CROSS JOIN ", "FROM " + tramo_de("ventas", "v") + " CROSS JOIN "}}}},
                      {kTriggersFiltroDia});
}

// The phones' device tokens: the digest of each token issued at a phone's
// sign-in, the user it acts for and the device it went to; revoked rows stay
// until the device is deleted.
static void tablas_app_movil(Conn& c) {
  c.exec(R"(
CREATE TABLE IF NOT EXISTS app_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  usuario_id INTEGER NOT NULL REFERENCES usuarios(id),
  token TEXT NOT NULL UNIQUE,
  dispositivo_nombre TEXT,
  dispositivo_modelo TEXT,
  dispositivo_so TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  last_used_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  revoked INTEGER NOT NULL DEFAULT 0,
  push_token TEXT
);
CREATE INDEX IF NOT EXISTS idx_app_tokens_usuario ON app_tokens(usuario_id);
)");
}

// Whether a credit note's line took its goods back to the shelf or gave
// money only; lines of earlier versions count as taken back, as they did.
static void devolucion_al_stock_de_notas(Conn& c) {
  tolerar(c, {"ALTER TABLE nota_credito_detalles ADD COLUMN devuelto_al_stock INTEGER NOT NULL DEFAULT 1"});
}

// The sales whose ticket has opened the cash drawer: it opens once, for the
// print that takes the sale's cash, never for a reprint.
static void cajon_abierto_por_venta(Conn& c) {
  c.exec(R"(
CREATE TABLE IF NOT EXISTS pos_cajon_abierto_venta (
  venta_id INTEGER PRIMARY KEY,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)");
}

// The VAT a credit note's line gives back, its share of the sale line's: the
// notes of a sale add up to what it charged. Lines of earlier versions have
// none and keep the VAT of their base.
static void iva_de_lineas_de_notas(Conn& c) {
  tolerar(c, {"ALTER TABLE nota_credito_detalles ADD COLUMN iva REAL"});
}

// Who recorded a supplier and a payment to one, and what a withholding
// received looked like when it was deleted, by whom and when.
static void autoria_de_compras(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE proveedores ADD COLUMN usuario TEXT",
                 "ALTER TABLE proveedores ADD COLUMN usuario_id INTEGER",
                 "ALTER TABLE pagos_proveedor ADD COLUMN usuario TEXT",
                 "ALTER TABLE pagos_proveedor ADD COLUMN usuario_id INTEGER",
             });
  c.exec(R"(
CREATE TABLE IF NOT EXISTS pos_retenciones_eliminadas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  retencion_id INTEGER NOT NULL,
  venta_id INTEGER NOT NULL,
  tipo TEXT NOT NULL,
  codigo_sri TEXT NOT NULL,
  base_imponible REAL NOT NULL,
  porcentaje REAL NOT NULL,
  valor REAL NOT NULL,
  numero_comprobante TEXT NOT NULL,
  fecha_emision TEXT NOT NULL,
  fecha_registro TEXT,
  usuario_registro TEXT,
  observacion TEXT,
  eliminada_por TEXT NOT NULL,
  eliminada_por_id INTEGER,
  eliminada_en TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_pos_retenciones_eliminadas_venta ON pos_retenciones_eliminadas(venta_id);
)");
}

// ---------------------------------------------------------------- the steps, in the order of the pass

namespace {

void columnas_sri_de_ventas(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE ventas ADD COLUMN xml_firmado TEXT",
                 "ALTER TABLE ventas ADD COLUMN estado_sri TEXT NOT NULL DEFAULT 'NO_APLICA'",
                 "ALTER TABLE ventas ADD COLUMN fecha_autorizacion TEXT",
             });
}

void ajuste_ticket_en_pdf(Conn& c) {
  sembrar(c, {ajustes::ticket_usar_pdf}, true);
}

void factura_de_venta_y_lista_del_cliente(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE ventas ADD COLUMN numero_factura TEXT",
                 "ALTER TABLE clientes ADD COLUMN lista_precio_id INTEGER REFERENCES listas_precios(id)",
             });
}

void tabla_cuentas_banco(Conn& c) {
  c.exec(R"(
CREATE TABLE IF NOT EXISTS cuentas_banco (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  tipo_cuenta TEXT,
  numero_cuenta TEXT,
  titular TEXT,
  activa INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)");
}

void pagos_de_cuenta_con_banco_y_estado(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE pagos_cuenta ADD COLUMN forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO'",
                 "ALTER TABLE pagos_cuenta ADD COLUMN banco_id INTEGER REFERENCES cuentas_banco(id)",
                 "ALTER TABLE pagos_cuenta ADD COLUMN numero_comprobante TEXT",
                 "ALTER TABLE pagos_cuenta ADD COLUMN comprobante_imagen TEXT",
                 "ALTER TABLE productos ADD COLUMN imagen TEXT",
                 "ALTER TABLE pagos_cuenta ADD COLUMN estado TEXT NOT NULL DEFAULT 'CONFIRMADO'",
                 "ALTER TABLE pagos_cuenta ADD COLUMN confirmado_por INTEGER",
                 "ALTER TABLE pagos_cuenta ADD COLUMN fecha_confirmacion TEXT",
             });
}

void ajustes_de_terminal_y_red(Conn& c) {
  sembrar(c,
          {
              ajustes::demo_activo,
              ajustes::terminal_establecimiento,
              ajustes::terminal_punto_emision,
              ajustes::modo_red,
              ajustes::servidor_puerto,
              ajustes::servidor_token,
              ajustes::servidor_url,
          },
          true);
}

void establecimiento_de_ventas_y_notas(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE ventas ADD COLUMN establecimiento TEXT NOT NULL DEFAULT '001'",
                 "ALTER TABLE ventas ADD COLUMN punto_emision TEXT NOT NULL DEFAULT '001'",
                 "ALTER TABLE notas_credito ADD COLUMN establecimiento TEXT NOT NULL DEFAULT '001'",
                 "ALTER TABLE notas_credito ADD COLUMN punto_emision TEXT NOT NULL DEFAULT '001'",
                 "ALTER TABLE notas_credito ADD COLUMN numero_factura_nc TEXT",
             });
}

void ajustes_de_almacenes_y_respaldo_en_la_nube(Conn& c) {
  sembrar(c,
          {
              ajustes::multi_almacen_activo,
              ajustes::venta_cross_store,
              ajustes::backup_cloud_activo,
              ajustes::backup_cloud_tipo,
              ajustes::backup_cloud_frecuencia,
              ajustes::backup_cloud_ultima,
              ajustes::gdrive_access_token,
              ajustes::gdrive_refresh_token,
              ajustes::gdrive_folder_id,
              ajustes::gdrive_client_id,
          },
          true);
}

void tablas_de_stock_por_establecimiento(Conn& c) {
  c.exec(R"(
CREATE TABLE IF NOT EXISTS stock_establecimiento (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id),
  establecimiento_id INTEGER NOT NULL REFERENCES establecimientos(id),
  stock_actual REAL NOT NULL DEFAULT 0,
  stock_minimo REAL NOT NULL DEFAULT 0,
  UNIQUE(producto_id, establecimiento_id)
);
CREATE INDEX IF NOT EXISTS idx_stock_est_producto ON stock_establecimiento(producto_id);
CREATE INDEX IF NOT EXISTS idx_stock_est_establecimiento ON stock_establecimiento(establecimiento_id);
CREATE TABLE IF NOT EXISTS transferencias_stock (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id),
  origen_establecimiento_id INTEGER NOT NULL REFERENCES establecimientos(id),
  destino_establecimiento_id INTEGER NOT NULL REFERENCES establecimientos(id),
  cantidad REAL NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  usuario TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  recibida_at TEXT
);
)");
}

void columnas_de_pago_y_caja_de_ventas(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE venta_detalles ADD COLUMN establecimiento_origen_id INTEGER",
                 "ALTER TABLE venta_detalles ADD COLUMN info_adicional TEXT",
                 "ALTER TABLE venta_detalles ADD COLUMN precio_costo REAL NOT NULL DEFAULT 0",
                 "ALTER TABLE ventas ADD COLUMN banco_id INTEGER",
                 "ALTER TABLE ventas ADD COLUMN referencia_pago TEXT",
                 "ALTER TABLE ventas ADD COLUMN comprobante_imagen TEXT",
                 "ALTER TABLE ventas ADD COLUMN pago_estado TEXT DEFAULT 'NO_APLICA'",
                 "ALTER TABLE ventas ADD COLUMN verificado_por INTEGER",
                 "ALTER TABLE ventas ADD COLUMN fecha_verificacion TEXT",
                 "ALTER TABLE ventas ADD COLUMN motivo_verificacion TEXT",
                 "ALTER TABLE ventas ADD COLUMN caja_id INTEGER",
             });
}

// A sale without period goes to the period that was open at its time.
// The partial indexes hold the sales that ventas_sin_caja and
// estado_de_transferencias still have to look at; each condition is its
// step's own, word for word.
void ventas_al_periodo_de_su_caja(Conn& c) {
  tolerar(c, {
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_sin_caja ON ventas(id) WHERE caja_id IS NULL",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_ventas_pago_por_verificar ON ventas(id)
 WHERE pago_estado IS NULL OR pago_estado = ''
    OR (UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND pago_estado = 'NO_APLICA'))",
             });
  ventas_sin_caja(c);
}

void ajustes_de_transferencias_e_impresion(Conn& c) {
  sembrar(c,
          {
              ajustes::transferencia_requiere_referencia,
              ajustes::transferencia_requiere_comprobante,
              ajustes::producto_incluye_iva_default,
              ajustes::auto_imprimir,
              ajustes::auto_imprimir_sri,
              ajustes::update_canal,
          },
          false);
}

void columnas_de_guias_y_despacho(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE movimientos_inventario ADD COLUMN establecimiento_id INTEGER",
                 "ALTER TABLE usuarios ADD COLUMN permisos TEXT NOT NULL DEFAULT '{}'",
                 "ALTER TABLE ventas ADD COLUMN tipo_estado TEXT NOT NULL DEFAULT 'COMPLETADA'",
                 "CREATE INDEX IF NOT EXISTS idx_ventas_tipo_estado ON ventas(tipo_estado)",
                 "ALTER TABLE ventas ADD COLUMN guia_origen_id INTEGER",
                 "ALTER TABLE ventas ADD COLUMN guia_placa TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_chofer TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_direccion_destino TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_transportista TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_ruc_transportista TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_tipo_id_transportista TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_dir_partida TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_fecha_inicio_transporte TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_fecha_fin_transporte TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_motivo_traslado TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_ruta TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_cod_doc_sustento TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_num_doc_sustento TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_num_aut_sustento TEXT",
                 "ALTER TABLE ventas ADD COLUMN guia_fecha_emision_sustento TEXT",
                 "ALTER TABLE ventas ADD COLUMN despacho_estado TEXT",
                 "ALTER TABLE ventas ADD COLUMN despacho_fecha_salida TEXT",
                 "ALTER TABLE ventas ADD COLUMN despacho_fecha_entrega TEXT",
                 "ALTER TABLE ventas ADD COLUMN despacho_observacion TEXT",
             });
}

void tablas_de_transporte(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS choferes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL UNIQUE,
  placa TEXT,
  created_at TEXT DEFAULT (datetime('now','localtime'))
);
)");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS vehiculos_transporte (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  placa TEXT NOT NULL UNIQUE,
  descripcion TEXT,
  created_at TEXT DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_vehiculos_placa ON vehiculos_transporte(placa);
)");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS placa_chofer_asoc (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  placa TEXT NOT NULL,
  chofer TEXT NOT NULL,
  transportista_ruc TEXT,
  transportista_nombre TEXT,
  veces INTEGER NOT NULL DEFAULT 1,
  ultima_vez TEXT DEFAULT (datetime('now','localtime')),
  UNIQUE(placa, chofer)
);
CREATE INDEX IF NOT EXISTS idx_pca_placa ON placa_chofer_asoc(placa);
CREATE INDEX IF NOT EXISTS idx_pca_chofer ON placa_chofer_asoc(chofer);
)");
}

void tabla_direcciones_cliente(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS direcciones_cliente (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id) ON DELETE CASCADE,
  direccion TEXT NOT NULL,
  etiqueta TEXT,
  contacto_nombre TEXT,
  contacto_telefono TEXT,
  referencia TEXT,
  created_at TEXT DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_dir_cli ON direcciones_cliente(cliente_id);
)");
}

void tablas_de_compras(Conn& c) {
  c.exec(R"(
CREATE TABLE IF NOT EXISTS proveedores (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ruc TEXT,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  email TEXT,
  contacto TEXT,
  dias_credito INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS compras (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL,
  proveedor_id INTEGER NOT NULL REFERENCES proveedores(id),
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  numero_factura TEXT,
  subtotal REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  estado TEXT NOT NULL DEFAULT 'REGISTRADA',
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  es_credito INTEGER NOT NULL DEFAULT 0,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS compra_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compra_id INTEGER NOT NULL REFERENCES compras(id) ON DELETE CASCADE,
  producto_id INTEGER REFERENCES productos(id),
  descripcion TEXT,
  cantidad REAL NOT NULL DEFAULT 1,
  precio_unitario REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL DEFAULT 0,
  presentacion_id INTEGER,
  presentacion_nombre TEXT,
  presentacion_factor REAL,
  cantidad_presentacion REAL
);
CREATE TABLE IF NOT EXISTS producto_presentaciones (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id) ON DELETE CASCADE,
  nombre TEXT NOT NULL,
  factor REAL NOT NULL,
  precio_costo REAL,
  codigo_barras TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  orden INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_pres_producto ON producto_presentaciones(producto_id, activo);
CREATE INDEX IF NOT EXISTS idx_pres_barcode ON producto_presentaciones(codigo_barras) WHERE codigo_barras IS NOT NULL;
CREATE TABLE IF NOT EXISTS cuentas_por_pagar (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  proveedor_id INTEGER NOT NULL REFERENCES proveedores(id),
  compra_id INTEGER REFERENCES compras(id),
  monto_total REAL NOT NULL,
  monto_pagado REAL NOT NULL DEFAULT 0,
  saldo REAL NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  fecha_vencimiento TEXT,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS pagos_proveedor (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cuenta_id INTEGER NOT NULL REFERENCES cuentas_por_pagar(id),
  monto REAL NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  numero_comprobante TEXT,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)");
}

void tabla_retiros_caja(Conn& c) {
  c.exec(R"(
CREATE TABLE IF NOT EXISTS retiros_caja (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  caja_id INTEGER NOT NULL REFERENCES caja(id),
  monto REAL NOT NULL,
  motivo TEXT NOT NULL DEFAULT '',
  banco_id INTEGER,
  referencia TEXT,
  usuario TEXT NOT NULL,
  usuario_id INTEGER,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)");
}

void columnas_de_retiros_y_claves(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE retiros_caja ADD COLUMN estado TEXT NOT NULL DEFAULT 'SIN_DEPOSITO'",
                 "ALTER TABLE retiros_caja ADD COLUMN comprobante_imagen TEXT",
                 "ALTER TABLE retiros_caja ADD COLUMN tipo TEXT DEFAULT 'RETIRO'",
                 "ALTER TABLE pagos_proveedor ADD COLUMN banco_id INTEGER",
                 "ALTER TABLE usuarios ADD COLUMN password_hash TEXT",
                 "ALTER TABLE usuarios ADD COLUMN password_salt TEXT",
             });
}

void ajustes_de_ingreso_y_compras(Conn& c) {
  sembrar(c, {ajustes::modo_login, ajustes::secuencial_compra}, true);
}

// A deleted base unit comes back at the next start. Each insert is skipped
// when the name exists (not INSERT OR IGNORE, which would still advance the
// AUTOINCREMENT counter at every start).
void tipos_de_unidad_base(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS tipos_unidad (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL UNIQUE,
  abreviatura TEXT NOT NULL
);
INSERT INTO tipos_unidad (nombre, abreviatura) SELECT 'Unidad', 'UND' WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Unidad');
INSERT INTO tipos_unidad (nombre, abreviatura) SELECT 'Kilogramo', 'KG' WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Kilogramo');
INSERT INTO tipos_unidad (nombre, abreviatura) SELECT 'Libra', 'LB' WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Libra');
INSERT INTO tipos_unidad (nombre, abreviatura) SELECT 'Litro', 'LT' WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Litro');
INSERT INTO tipos_unidad (nombre, abreviatura) SELECT 'Metro', 'MT' WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Metro');
INSERT INTO tipos_unidad (nombre, abreviatura) SELECT 'Caja', 'CJ' WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Caja');
)");
}

void columnas_de_unidades_agrupadas(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE tipos_unidad ADD COLUMN factor_default REAL NOT NULL DEFAULT 1",
                 "ALTER TABLE tipos_unidad ADD COLUMN es_agrupada INTEGER NOT NULL DEFAULT 0",
             });
}

void tipos_de_unidad_agrupados(Conn& c) {
  c.try_exec(R"(
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Sixpack', '6PK', 6, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Sixpack');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Doce Pack', '12PK', 12, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Doce Pack');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Jaba', 'JAB', 12, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Jaba');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Blister', 'BLI', 10, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Blister');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Paquete', 'PAQ', 6, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Paquete');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Caja (24 und)', 'CJ24', 24, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Caja (24 und)');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Docena', 'DOC', 12, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Docena');
INSERT INTO tipos_unidad (nombre, abreviatura, factor_default, es_agrupada)
  SELECT 'Media docena', 'MDOC', 6, 1 WHERE NOT EXISTS (SELECT 1 FROM tipos_unidad WHERE nombre = 'Media docena');
)");
}

void series_y_columnas_de_productos(Conn& c) {
  c.try_exec("ALTER TABLE productos ADD COLUMN requiere_serie INTEGER NOT NULL DEFAULT 0");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS numeros_serie (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id),
  serial TEXT NOT NULL,
  estado TEXT NOT NULL DEFAULT 'DISPONIBLE',
  compra_id INTEGER,
  venta_id INTEGER,
  venta_detalle_id INTEGER,
  cliente_id INTEGER,
  cliente_nombre TEXT,
  fecha_ingreso TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_venta TEXT,
  observacion TEXT,
  UNIQUE(producto_id, serial)
);
)");
  tolerar(c, {
                 "ALTER TABLE productos ADD COLUMN requiere_caducidad INTEGER NOT NULL DEFAULT 0",
                 "ALTER TABLE productos ADD COLUMN no_controla_stock INTEGER NOT NULL DEFAULT 0",
                 "ALTER TABLE gastos ADD COLUMN es_recurrente INTEGER NOT NULL DEFAULT 0",
                 "ALTER TABLE gastos ADD COLUMN usuario_id INTEGER",
                 "ALTER TABLE gastos ADD COLUMN usuario_nombre TEXT",
             });
}

void lotes_de_caducidad(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS lotes_caducidad (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id),
  lote TEXT,
  fecha_caducidad TEXT NOT NULL,
  cantidad REAL NOT NULL,
  cantidad_inicial REAL NOT NULL,
  compra_id INTEGER,
  observacion TEXT,
  fecha_ingreso TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_lotes_producto ON lotes_caducidad(producto_id);
CREATE INDEX IF NOT EXISTS idx_lotes_caducidad ON lotes_caducidad(fecha_caducidad);
)");
  sembrar(c, {ajustes::modulo_caducidad, ajustes::caducidad_dias_alerta}, false);
  tolerar(c, {
                 "ALTER TABLE lotes_caducidad ADD COLUMN fecha_elaboracion TEXT",
                 "ALTER TABLE venta_detalles ADD COLUMN lote_id INTEGER",
                 "CREATE INDEX IF NOT EXISTS idx_venta_detalles_lote ON venta_detalles(lote_id)",
                 "ALTER TABLE compras ADD COLUMN banco_id INTEGER",
                 "ALTER TABLE compras ADD COLUMN referencia_pago TEXT",
             });
  sembrar(c, {ajustes::sesion_persistente}, false);
}

void eventos_y_columnas_de_caja(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE caja ADD COLUMN motivo_diferencia_apertura TEXT",
                 "ALTER TABLE caja ADD COLUMN motivo_descuadre TEXT",
                 "ALTER TABLE caja ADD COLUMN cerrada_at TEXT",
                 "ALTER TABLE caja ADD COLUMN caja_anterior_id INTEGER",
                 "ALTER TABLE caja ADD COLUMN desglose_apertura TEXT",
                 "ALTER TABLE caja ADD COLUMN desglose_cierre TEXT",
                 "ALTER TABLE caja ADD COLUMN usuario_cierre TEXT",
                 // The till of the shop's network whose drawer it is; NULL for this installation's own.
                 "ALTER TABLE caja ADD COLUMN terminal TEXT",
             });
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS caja_eventos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  caja_id INTEGER NOT NULL REFERENCES caja(id),
  evento TEXT NOT NULL,
  usuario TEXT,
  usuario_id INTEGER,
  valor_anterior TEXT,
  valor_nuevo TEXT,
  motivo TEXT,
  metadatos TEXT,
  timestamp TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_caja_eventos_caja ON caja_eventos(caja_id);
CREATE INDEX IF NOT EXISTS idx_caja_eventos_timestamp ON caja_eventos(timestamp);
)");
  sembrar(c,
          {
              ajustes::caja_descuadre_umbral_pct,
              ajustes::caja_requiere_pin_descuadre,
              ajustes::caja_forzar_cuadre_cajero,
              ajustes::rest_comprobante_auto,
              ajustes::stock_negativo_modo,
          },
          false);
}

void costos_de_productos(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE productos ADD COLUMN tipo_producto TEXT NOT NULL DEFAULT 'SIMPLE'",
                 "ALTER TABLE productos ADD COLUMN costo_promedio REAL NOT NULL DEFAULT 0",
                 // Holds only the products the update below still has to fix; same condition.
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_productos_sin_costo_promedio ON productos(id)
                      WHERE costo_promedio = 0 AND precio_costo > 0)",
                 "UPDATE productos SET costo_promedio = precio_costo WHERE costo_promedio = 0 AND precio_costo > 0",
                 "ALTER TABLE productos ADD COLUMN precio_minimo REAL NOT NULL DEFAULT 0",
             });
}

void tablas_de_combos(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS producto_componente_grupos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_padre_id INTEGER NOT NULL REFERENCES productos(id) ON DELETE CASCADE,
  nombre TEXT NOT NULL,
  minimo INTEGER NOT NULL DEFAULT 1,
  maximo INTEGER NOT NULL DEFAULT 1,
  orden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_combo_grupos_padre ON producto_componente_grupos(producto_padre_id);
CREATE TABLE IF NOT EXISTS producto_componentes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_padre_id INTEGER NOT NULL REFERENCES productos(id) ON DELETE CASCADE,
  producto_hijo_id INTEGER NOT NULL REFERENCES productos(id),
  cantidad REAL NOT NULL DEFAULT 1,
  grupo_id INTEGER REFERENCES producto_componente_grupos(id) ON DELETE SET NULL,
  orden INTEGER NOT NULL DEFAULT 0,
  UNIQUE(producto_padre_id, producto_hijo_id, grupo_id)
);
CREATE INDEX IF NOT EXISTS idx_combo_comp_padre ON producto_componentes(producto_padre_id);
CREATE INDEX IF NOT EXISTS idx_combo_comp_hijo ON producto_componentes(producto_hijo_id);
)");
  tolerar(c, {
                 "ALTER TABLE producto_componentes ADD COLUMN precio_extra REAL NOT NULL DEFAULT 0",
                 "ALTER TABLE producto_componentes ADD COLUMN etiqueta TEXT",
             });
}

void combos_vendidos(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS venta_detalle_combo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_detalle_id INTEGER NOT NULL REFERENCES venta_detalles(id) ON DELETE CASCADE,
  producto_hijo_id INTEGER NOT NULL REFERENCES productos(id),
  cantidad REAL NOT NULL,
  grupo_id INTEGER
);
CREATE INDEX IF NOT EXISTS idx_vd_combo_detalle ON venta_detalle_combo(venta_detalle_id);
)");
}

void ajustes_y_ordenes_de_servicio(Conn& c) {
  sembrar(c, {ajustes::modulo_servicio_tecnico, ajustes::tipo_taller}, false);
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS ordenes_servicio (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL UNIQUE,
  cliente_id INTEGER,
  cliente_nombre TEXT,
  cliente_telefono TEXT,
  tipo_equipo TEXT NOT NULL DEFAULT 'GENERAL',
  equipo_descripcion TEXT NOT NULL,
  equipo_marca TEXT,
  equipo_modelo TEXT,
  equipo_serie TEXT,
  equipo_placa TEXT,
  equipo_kilometraje INTEGER,
  equipo_kilometraje_proximo INTEGER,
  accesorios TEXT,
  problema_reportado TEXT NOT NULL,
  diagnostico TEXT,
  trabajo_realizado TEXT,
  observaciones TEXT,
  tecnico_id INTEGER,
  tecnico_nombre TEXT,
  estado TEXT NOT NULL DEFAULT 'RECIBIDO',
  fecha_ingreso TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_promesa TEXT,
  fecha_entrega TEXT,
  presupuesto REAL DEFAULT 0,
  monto_final REAL DEFAULT 0,
  garantia_dias INTEGER DEFAULT 0,
  venta_id INTEGER,
  usuario_creador TEXT
);
CREATE INDEX IF NOT EXISTS idx_ordenes_estado ON ordenes_servicio(estado);
CREATE INDEX IF NOT EXISTS idx_ordenes_cliente ON ordenes_servicio(cliente_id);
CREATE INDEX IF NOT EXISTS idx_ordenes_serie ON ordenes_servicio(equipo_serie);
CREATE INDEX IF NOT EXISTS idx_ordenes_placa ON ordenes_servicio(equipo_placa);
CREATE TABLE IF NOT EXISTS ordenes_servicio_movimientos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL REFERENCES ordenes_servicio(id) ON DELETE CASCADE,
  estado_anterior TEXT,
  estado_nuevo TEXT NOT NULL,
  observacion TEXT,
  usuario TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
)");
}

void imagenes_de_ordenes_de_servicio(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS ordenes_servicio_imagenes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL REFERENCES ordenes_servicio(id) ON DELETE CASCADE,
  tipo TEXT NOT NULL DEFAULT 'GENERAL',
  imagen_base64 TEXT NOT NULL,
  descripcion TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_imagenes_orden ON ordenes_servicio_imagenes(orden_id);
)");
}

void catalogo_de_equipos(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS st_tipos_equipo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL UNIQUE,
  icono TEXT DEFAULT '🔧',
  requiere_placa INTEGER NOT NULL DEFAULT 0,
  requiere_kilometraje INTEGER NOT NULL DEFAULT 0,
  requiere_serie INTEGER NOT NULL DEFAULT 0,
  orden INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS st_marcas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo_equipo_id INTEGER NOT NULL REFERENCES st_tipos_equipo(id) ON DELETE CASCADE,
  nombre TEXT NOT NULL,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE(tipo_equipo_id, nombre)
);
CREATE INDEX IF NOT EXISTS idx_st_marcas_tipo ON st_marcas(tipo_equipo_id);
CREATE TABLE IF NOT EXISTS st_modelos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  marca_id INTEGER NOT NULL REFERENCES st_marcas(id) ON DELETE CASCADE,
  nombre TEXT NOT NULL,
  anio_desde INTEGER,
  anio_hasta INTEGER,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE(marca_id, nombre)
);
CREATE INDEX IF NOT EXISTS idx_st_modelos_marca ON st_modelos(marca_id);
)");
}


void tipos_de_equipo_iniciales(Conn& c) {
  auto tipos = contar(c, "SELECT COUNT(*) FROM st_tipos_equipo");
  if (!tipos || *tipos == 0) {
    c.try_exec(R"(
INSERT INTO st_tipos_equipo (nombre, icono, requiere_placa, requiere_kilometraje, requiere_serie, orden) VALUES
  ('Vehículo', '🚗', 1, 1, 0, 1),
  ('Motocicleta', '🏍️', 1, 1, 0, 2),
  ('Computadora', '💻', 0, 0, 1, 3),
  ('Celular', '📱', 0, 0, 1, 4),
  ('Electrodoméstico', '🔌', 0, 0, 1, 5),
  ('General', '🔧', 0, 0, 0, 99)
)");
  }
}

void abonos_e_items_de_servicio(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE ordenes_servicio ADD COLUMN tipo_equipo_id INTEGER REFERENCES st_tipos_equipo(id)",
                 "ALTER TABLE ordenes_servicio ADD COLUMN marca_id INTEGER REFERENCES st_marcas(id)",
                 "ALTER TABLE ordenes_servicio ADD COLUMN modelo_id INTEGER REFERENCES st_modelos(id)",
                 "CREATE INDEX IF NOT EXISTS idx_ordenes_tipo ON ordenes_servicio(tipo_equipo_id)",
                 "CREATE INDEX IF NOT EXISTS idx_ordenes_marca ON ordenes_servicio(marca_id)",
                 "CREATE INDEX IF NOT EXISTS idx_ordenes_modelo ON ordenes_servicio(modelo_id)",
             });
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS st_abonos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL REFERENCES ordenes_servicio(id) ON DELETE CASCADE,
  monto REAL NOT NULL,
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  banco_id INTEGER REFERENCES cuentas_banco(id),
  referencia_pago TEXT,
  caja_id INTEGER REFERENCES caja(id),
  estado TEXT NOT NULL DEFAULT 'HOLDING',
  venta_id_aplicado INTEGER REFERENCES ventas(id),
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_aplicado TEXT,
  fecha_devuelto TEXT,
  usuario_id INTEGER,
  usuario_nombre TEXT,
  observacion TEXT
);
CREATE INDEX IF NOT EXISTS idx_st_abonos_orden ON st_abonos(orden_id);
CREATE INDEX IF NOT EXISTS idx_st_abonos_estado ON st_abonos(estado);
CREATE INDEX IF NOT EXISTS idx_st_abonos_caja ON st_abonos(caja_id);
)");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS orden_servicio_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL REFERENCES ordenes_servicio(id) ON DELETE CASCADE,
  producto_id INTEGER REFERENCES productos(id),
  descripcion TEXT NOT NULL,
  cantidad REAL NOT NULL DEFAULT 1,
  precio_unitario REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL DEFAULT 0,
  es_servicio INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_orden_servicio_items_orden ON orden_servicio_items(orden_id);
)");
  c.try_exec("ALTER TABLE ordenes_servicio ADD COLUMN saldo_pendiente REAL DEFAULT 0");
}

void pagos_de_venta(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pagos_venta (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL REFERENCES ventas(id) ON DELETE CASCADE,
  forma_pago TEXT NOT NULL,
  monto REAL NOT NULL,
  banco_id INTEGER REFERENCES cuentas_banco(id),
  referencia TEXT,
  comprobante_imagen TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_pagos_venta_venta ON pagos_venta(venta_id);
)");
  tolerar(c, {
                 "ALTER TABLE pagos_venta ADD COLUMN comprobante_imagen TEXT",
                 "ALTER TABLE pagos_venta ADD COLUMN pago_estado TEXT DEFAULT 'NO_APLICA'",
                 "ALTER TABLE pagos_venta ADD COLUMN verificado_por INTEGER",
                 "ALTER TABLE pagos_venta ADD COLUMN fecha_verificacion TEXT",
                 "ALTER TABLE pagos_venta ADD COLUMN motivo_verificacion TEXT",
             });
}

void indice_de_pagos_por_verificar(Conn& c) {
  c.try_exec(R"(CREATE INDEX IF NOT EXISTS idx_pos_pagos_venta_por_verificar ON pagos_venta(id)
 WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND (pago_estado IS NULL OR pago_estado = 'NO_APLICA'))");
}

void retenciones_y_unidades_de_producto(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS retenciones_recibidas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL REFERENCES ventas(id) ON DELETE CASCADE,
  tipo TEXT NOT NULL,
  codigo_sri TEXT NOT NULL,
  base_imponible REAL NOT NULL,
  porcentaje REAL NOT NULL,
  valor REAL NOT NULL,
  numero_comprobante TEXT NOT NULL,
  fecha_emision TEXT NOT NULL,
  fecha_registro TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  usuario TEXT,
  observacion TEXT
);
CREATE INDEX IF NOT EXISTS idx_retenciones_venta ON retenciones_recibidas(venta_id);
CREATE INDEX IF NOT EXISTS idx_retenciones_fecha ON retenciones_recibidas(fecha_registro);
CREATE INDEX IF NOT EXISTS idx_retenciones_tipo ON retenciones_recibidas(tipo);
)");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS unidades_producto (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL REFERENCES productos(id) ON DELETE CASCADE,
  nombre TEXT NOT NULL,
  abreviatura TEXT,
  factor REAL NOT NULL DEFAULT 1,
  precio REAL NOT NULL DEFAULT 0,
  es_base INTEGER NOT NULL DEFAULT 0,
  orden INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_unidades_producto ON unidades_producto(producto_id);
CREATE TABLE IF NOT EXISTS precios_unidad_lista (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  unidad_id INTEGER NOT NULL REFERENCES unidades_producto(id) ON DELETE CASCADE,
  lista_precio_id INTEGER NOT NULL REFERENCES listas_precios(id) ON DELETE CASCADE,
  precio REAL NOT NULL,
  UNIQUE(unidad_id, lista_precio_id)
);
)");
  tolerar(c, {
                 "ALTER TABLE venta_detalles ADD COLUMN unidad_id INTEGER",
                 "ALTER TABLE venta_detalles ADD COLUMN unidad_nombre TEXT",
                 "ALTER TABLE venta_detalles ADD COLUMN factor_unidad REAL DEFAULT 1",
                 "ALTER TABLE unidades_producto ADD COLUMN tipo_unidad_id INTEGER REFERENCES tipos_unidad(id)",
                 "ALTER TABLE ordenes_servicio ADD COLUMN equipo_kilometraje_intervalo INTEGER",
                 "ALTER TABLE ordenes_servicio ADD COLUMN equipo_kilometraje_salida INTEGER",
             });
}

void documentos_de_compras(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE compras ADD COLUMN tipo_documento TEXT NOT NULL DEFAULT 'INFORMAL'",
                 "ALTER TABLE compras ADD COLUMN estado_sri TEXT",
                 "ALTER TABLE compras ADD COLUMN clave_acceso TEXT",
                 "ALTER TABLE compras ADD COLUMN fecha_emision TEXT",
                 "ALTER TABLE compras ADD COLUMN usuario TEXT",
                 R"(UPDATE compras SET tipo_documento = 'FACTURA'
                     WHERE tipo_documento = 'INFORMAL' AND numero_factura IS NOT NULL AND TRIM(numero_factura) != '')",
                 R"(CREATE UNIQUE INDEX IF NOT EXISTS idx_compras_clave_acceso_unique ON compras(clave_acceso)
                     WHERE clave_acceso IS NOT NULL AND clave_acceso != '')",
                 R"(CREATE UNIQUE INDEX IF NOT EXISTS idx_compras_factura_proveedor_unique
                     ON compras(proveedor_id, tipo_documento, numero_factura)
                     WHERE numero_factura IS NOT NULL AND numero_factura != '' AND estado != 'ANULADA')",
             });
}

void devoluciones_de_compra_y_categorias_de_clientes(Conn& c) {
  c.try_exec("ALTER TABLE compra_detalles ADD COLUMN cantidad_devuelta REAL NOT NULL DEFAULT 0");
  // The line's own VAT rate, so that a partial return charges the VAT of what
  // goes back; lines of older versions have none.
  c.try_exec("ALTER TABLE compra_detalles ADD COLUMN iva_porcentaje REAL");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS compra_devoluciones (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compra_id INTEGER NOT NULL REFERENCES compras(id),
  numero TEXT NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  motivo TEXT,
  subtotal REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  es_total INTEGER NOT NULL DEFAULT 0,
  usuario TEXT,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE TABLE IF NOT EXISTS compra_devolucion_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  devolucion_id INTEGER NOT NULL REFERENCES compra_devoluciones(id) ON DELETE CASCADE,
  compra_detalle_id INTEGER NOT NULL REFERENCES compra_detalles(id),
  producto_id INTEGER REFERENCES productos(id),
  cantidad REAL NOT NULL,
  precio_unitario REAL NOT NULL,
  subtotal REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_compra_dev_compra ON compra_devoluciones(compra_id);
CREATE INDEX IF NOT EXISTS idx_compra_dev_det_dev ON compra_devolucion_detalles(devolucion_id);
)");
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS categorias_clientes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL UNIQUE,
  descripcion TEXT,
  permite_credito INTEGER NOT NULL DEFAULT 0,
  dias_credito INTEGER NOT NULL DEFAULT 0,
  limite_credito REAL NOT NULL DEFAULT 0,
  descuento_pct REAL NOT NULL DEFAULT 0,
  lista_precio_id INTEGER REFERENCES listas_precios(id),
  requiere_ruc INTEGER NOT NULL DEFAULT 0,
  es_default INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_cat_cli_nombre ON categorias_clientes(nombre);
)");
  tolerar(c, {
                 "ALTER TABLE clientes ADD COLUMN categoria_id INTEGER REFERENCES categorias_clientes(id)",
                 "ALTER TABLE clientes ADD COLUMN permite_credito INTEGER NOT NULL DEFAULT 0",
                 "ALTER TABLE clientes ADD COLUMN dias_credito INTEGER NOT NULL DEFAULT 0",
                 "ALTER TABLE clientes ADD COLUMN limite_credito REAL NOT NULL DEFAULT 0",
                 "ALTER TABLE clientes ADD COLUMN descuento_pct REAL NOT NULL DEFAULT 0",
             });
}

void categoria_de_clientes_por_defecto(Conn& c) {
  c.try_exec(R"(
INSERT INTO categorias_clientes (nombre, descripcion, es_default, activo, permite_credito, dias_credito,
    limite_credito, descuento_pct)
  SELECT 'General', 'Categoría por defecto', 1, 1, 0, 0, 0, 0
   WHERE NOT EXISTS (SELECT 1 FROM categorias_clientes WHERE es_default = 1)
)");
}

void retenciones_emitidas_y_ajustes_contables(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS contabilidad_config (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  es_agente_retencion INTEGER NOT NULL DEFAULT 0,
  resolucion_designacion TEXT,
  fecha_designacion TEXT,
  tipo_contribuyente TEXT,
  obligado_contabilidad INTEGER NOT NULL DEFAULT 0,
  codigo_retencion_renta_default TEXT,
  codigo_retencion_iva_default TEXT,
  contador_ruc TEXT,
  contador_nombre TEXT,
  observacion TEXT,
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
INSERT OR IGNORE INTO contabilidad_config (id) VALUES (1);
CREATE TABLE IF NOT EXISTS retenciones_emitidas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL UNIQUE,
  compra_id INTEGER NOT NULL REFERENCES compras(id),
  proveedor_id INTEGER NOT NULL REFERENCES proveedores(id),
  fecha_emision TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  tipo_documento_referencia TEXT NOT NULL DEFAULT '01',
  numero_documento_referencia TEXT,
  fecha_documento_referencia TEXT,
  establecimiento TEXT,
  punto_emision TEXT,
  secuencial TEXT,
  numero_factura TEXT,
  clave_acceso TEXT,
  estado_sri TEXT NOT NULL DEFAULT 'NO_APLICA',
  autorizacion_sri TEXT,
  fecha_autorizacion TEXT,
  xml_firmado TEXT,
  subtotal_renta REAL NOT NULL DEFAULT 0,
  subtotal_iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  usuario TEXT,
  observacion TEXT,
  anulada INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_ret_emit_compra ON retenciones_emitidas(compra_id);
CREATE INDEX IF NOT EXISTS idx_ret_emit_proveedor ON retenciones_emitidas(proveedor_id);
CREATE INDEX IF NOT EXISTS idx_ret_emit_fecha ON retenciones_emitidas(fecha_emision);
CREATE UNIQUE INDEX IF NOT EXISTS idx_ret_emit_clave_acceso_unique ON retenciones_emitidas(clave_acceso)
  WHERE clave_acceso IS NOT NULL AND clave_acceso != '';
CREATE TABLE IF NOT EXISTS retencion_emitida_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  retencion_id INTEGER NOT NULL REFERENCES retenciones_emitidas(id) ON DELETE CASCADE,
  tipo TEXT NOT NULL CHECK (tipo IN ('RENTA', 'IVA')),
  codigo_sri TEXT NOT NULL,
  base_imponible REAL NOT NULL,
  porcentaje REAL NOT NULL,
  valor REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_ret_emit_det_ret ON retencion_emitida_detalles(retencion_id);
)");
}

void liquidaciones_de_compra(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS liquidaciones_compra (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT,
  proveedor_id INTEGER NOT NULL REFERENCES proveedores(id),
  fecha_emision TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  establecimiento TEXT,
  punto_emision TEXT,
  secuencial TEXT,
  numero_factura TEXT,
  clave_acceso TEXT,
  estado_sri TEXT NOT NULL DEFAULT 'NO_APLICA',
  autorizacion_sri TEXT,
  fecha_autorizacion TEXT,
  xml_firmado TEXT,
  subtotal_sin_impuestos REAL NOT NULL DEFAULT 0,
  total_descuento REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  usuario TEXT,
  observacion TEXT,
  anulada INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_liq_compra_prov ON liquidaciones_compra(proveedor_id);
CREATE INDEX IF NOT EXISTS idx_liq_compra_fecha ON liquidaciones_compra(fecha_emision);
CREATE TABLE IF NOT EXISTS liquidacion_compra_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  liquidacion_id INTEGER NOT NULL REFERENCES liquidaciones_compra(id) ON DELETE CASCADE,
  codigo TEXT,
  descripcion TEXT NOT NULL,
  cantidad REAL NOT NULL DEFAULT 1,
  precio_unitario REAL NOT NULL DEFAULT 0,
  descuento REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_liq_compra_det ON liquidacion_compra_detalles(liquidacion_id);
)");
}

void notas_de_debito(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS notas_debito (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT,
  cliente_id INTEGER NOT NULL REFERENCES clientes(id),
  venta_id INTEGER,
  cod_doc_modificado TEXT NOT NULL DEFAULT '01',
  num_doc_modificado TEXT NOT NULL,
  fecha_doc_modificado TEXT,
  fecha_emision TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  establecimiento TEXT,
  punto_emision TEXT,
  secuencial TEXT,
  numero_factura TEXT,
  clave_acceso TEXT,
  estado_sri TEXT NOT NULL DEFAULT 'NO_APLICA',
  autorizacion_sri TEXT,
  fecha_autorizacion TEXT,
  xml_firmado TEXT,
  total_sin_impuestos REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  valor_total REAL NOT NULL DEFAULT 0,
  aplica_iva INTEGER NOT NULL DEFAULT 0,
  usuario TEXT,
  observacion TEXT,
  anulada INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE INDEX IF NOT EXISTS idx_nd_cliente ON notas_debito(cliente_id);
CREATE INDEX IF NOT EXISTS idx_nd_fecha ON notas_debito(fecha_emision);
CREATE TABLE IF NOT EXISTS nota_debito_motivos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nota_debito_id INTEGER NOT NULL REFERENCES notas_debito(id) ON DELETE CASCADE,
  razon TEXT NOT NULL,
  valor REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_nd_motivos ON nota_debito_motivos(nota_debito_id);
)");
}

void registro_de_correos_de_documentos(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS email_doc_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo_doc TEXT NOT NULL,
  doc_id INTEGER NOT NULL,
  email TEXT NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  intentos INTEGER NOT NULL DEFAULT 0,
  ultimo_error TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  enviado_at TEXT
);
CREATE INDEX IF NOT EXISTS idx_email_doc_estado ON email_doc_log(estado);
)");
}

void numeros_de_notas_de_debito_y_liquidaciones(Conn& c) {
  // The electronic number of a debit note or a purchase settlement, looked
  // up when one is numbered.
  tolerar(c, {
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_notas_debito_numero_factura ON notas_debito(numero_factura)
                      WHERE numero_factura IS NOT NULL)",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_liquidaciones_numero_factura
                      ON liquidaciones_compra(numero_factura) WHERE numero_factura IS NOT NULL)",
             });
}

void tablas_de_contabilidad(Conn& c) {
  retenciones_emitidas_y_ajustes_contables(c);
  liquidaciones_de_compra(c);
  notas_de_debito(c);
  registro_de_correos_de_documentos(c);
  numeros_de_notas_de_debito_y_liquidaciones(c);
}

void tabla_cuentas_de_correo(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS oauth_email_cuentas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  proveedor TEXT NOT NULL DEFAULT 'gmail',
  email TEXT NOT NULL,
  refresh_token TEXT NOT NULL,
  from_name TEXT,
  activa INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);
CREATE UNIQUE INDEX IF NOT EXISTS idx_oauth_email_proveedor_email ON oauth_email_cuentas(proveedor, email);
)");
}

// Credit sales that earlier versions stored as transfers: the indexes that
// hold them; the sales are mended by the walk over the sales
// (repasar_ventas, in estado_de_transferencias), which marks them done.
void credito_guardado_como_transferencia(Conn& c) {
  tolerar(c, {
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_transferencia ON ventas(id) WHERE forma_pago = 'TRANSFER'",
                 "CREATE INDEX IF NOT EXISTS idx_pos_cuentas_venta ON cuentas_por_cobrar(venta_id)",
             });
  marcas_de_reparacion(c);
}

// ---------------------------------------------------------------- names with their accents

// A name earlier versions seeded without its accents (the default price list,
// the default customer category, the demonstration's users and products), and
// the name a new installation gets. Only a row that still holds the seeded
// text, and matches `ademas` (the row the seed wrote), is renamed: a name the
// shop gave it since stays. The old texts and the conditions are the stored
// data they match, written raw.
struct NombreSembrado {
  const char* tabla;
  const char* columna;
  const char* antes;
  const char* despues;
  const char* ademas;
};

constexpr NombreSembrado kNombresSembrados[] = {
    {"listas_precios", "nombre", R"(Precio Publico)", "Precio Público", R"(es_default = 1)"},
    {"categorias_clientes", "descripcion", R"(Categoria por defecto)", "Categoría por defecto", R"(es_default = 1)"},
    {"usuarios", "nombre", R"(Tecnico)", "Técnico", R"(rol = 'TECNICO')"},
    // The demonstration's orders and their history name its technician as the user was named.
    {"ordenes_servicio", "tecnico_nombre", R"(Tecnico)", "Técnico",
     R"(tecnico_id IN (SELECT id FROM usuarios WHERE nombre = 'Técnico' AND rol = 'TECNICO'))"},
    {"ordenes_servicio_movimientos", "usuario", R"(Tecnico)", "Técnico",
     R"(orden_id IN (SELECT id FROM ordenes_servicio WHERE tecnico_nombre = 'Técnico'))"},
    {"productos", "nombre", R"(Azucar Blanca (2kg))", "Azúcar Blanca (2kg)", R"(codigo = 'ABR005')"},
    {"productos", "nombre", R"(Atun en lata (170g))", "Atún en lata (170g)", R"(codigo = 'ABR007')"},
    {"productos", "nombre", R"(Jabon de Bano (3-pack))", "Jabón de Baño (3-pack)", R"(codigo = 'HIG002')"},
    {"productos", "nombre", R"(Papel Higienico 4 rollos)", "Papel Higiénico 4 rollos", R"(codigo = 'HIG005')"},
};

// Permissions that opened nothing are taken out of the stored users: a
// line's VAT rate is always its product's (editar_iva), and no stock count
// is taken on a phone (inventaria). Only the rows that hold one are written.
void permisos_sin_efecto_fuera(Conn& c) {
  c.exec(R"(UPDATE usuarios SET permisos = json_remove(permisos, '$.editar_iva', '$.inventaria')
      WHERE json_valid(permisos) AND json_type(permisos) = 'object'
        AND (json_type(permisos, '$.editar_iva') IS NOT NULL OR json_type(permisos, '$.inventaria') IS NOT NULL))");
}

// Renames, once, the rows of kNombresSembrados (the pass's marks keep that it
// was done, so a shop that later writes the old text keeps it). A rename the
// table refuses (another row already holds the new name) leaves that row.
void nombres_sembrados_con_acentos(Conn& c) {
  constexpr std::string_view kMarca = "nombres_sembrados_con_acentos";
  marcas_de_reparacion(c);
  if (marca_de(c, kMarca) > 0) return;
  for (const auto& n : kNombresSembrados) {
    try {
      c.run(fmt::format("UPDATE {0} SET {1} = ?1 WHERE {1} = ?2 AND {2}", n.tabla, n.columna, n.ademas), n.despues,
            n.antes);
    } catch (const DbError&) {
    }
  }
  poner_marca(c, kMarca, 1);
}

// A purchase imported from its supplier's XML keeps the document's own bases
// (0 % and taxed), which may differ by a cent or two from its lines' sum; a
// purchase typed by hand leaves them NULL and goes by its lines.
void bases_de_documento_de_compras(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE compras ADD COLUMN base_tarifa_0 REAL",
                 "ALTER TABLE compras ADD COLUMN base_gravada REAL",
             });
}

void notas_de_compra_y_gastos_con_clave(Conn& c) {
  tolerar(c, {
                 "ALTER TABLE proveedores ADD COLUMN tipo_identificacion TEXT",
                 "ALTER TABLE proveedores ADD COLUMN obligado_contabilidad INTEGER NOT NULL DEFAULT 0",
                 "ALTER TABLE proveedores ADD COLUMN tipo TEXT",
                 "ALTER TABLE compra_devoluciones ADD COLUMN numero_nc TEXT",
                 "ALTER TABLE compra_devoluciones ADD COLUMN clave_acceso_nc TEXT",
                 "ALTER TABLE compra_devoluciones ADD COLUMN estado_sri_nc TEXT",
                 "ALTER TABLE compra_devoluciones ADD COLUMN fecha_emision_nc TEXT",
                 "ALTER TABLE compra_devoluciones ADD COLUMN xml_nc_firmado TEXT",
                 "ALTER TABLE compra_devoluciones ADD COLUMN tipo_nc TEXT NOT NULL DEFAULT 'MERCANCIA'",
             });
  sembrar(c, {ajustes::permitir_anulacion_stock_negativo}, false);
  tolerar(c, {
                 R"(CREATE UNIQUE INDEX IF NOT EXISTS idx_compra_dev_clave_nc_unique ON compra_devoluciones(clave_acceso_nc)
                     WHERE clave_acceso_nc IS NOT NULL AND clave_acceso_nc != '')",
                 "ALTER TABLE gastos ADD COLUMN clave_acceso TEXT",
                 "ALTER TABLE gastos ADD COLUMN numero_factura_xml TEXT",
                 "ALTER TABLE gastos ADD COLUMN proveedor_id INTEGER",
                 R"(CREATE UNIQUE INDEX IF NOT EXISTS idx_gastos_clave_acceso_unique ON gastos(clave_acceso)
                     WHERE clave_acceso IS NOT NULL AND clave_acceso != '')",
             });
}

// A receivable's balance is lowered by the withholdings of its sale.
// Found from the withholdings, which are few, rather than from the states
// ("+" keeps the state's index out of it).
void saldos_con_retenciones(Conn& c) {
  c.try_exec(R"(
UPDATE cuentas_por_cobrar
   SET saldo = MAX(0, monto_total - monto_pagado
                      - (SELECT COALESCE(SUM(r.valor), 0) FROM retenciones_recibidas r
                          WHERE r.venta_id = cuentas_por_cobrar.venta_id)),
       estado = CASE WHEN monto_total - monto_pagado
                          - (SELECT COALESCE(SUM(r.valor), 0) FROM retenciones_recibidas r
                              WHERE r.venta_id = cuentas_por_cobrar.venta_id) <= 0.01
                     THEN 'PAGADA' ELSE estado END,
       updated_at = datetime('now','localtime')
 WHERE +estado IN ('PENDIENTE', 'PAGADA')
   AND venta_id IN (SELECT r.venta_id FROM retenciones_recibidas r)
)");
}

void stock_de_ventas_anuladas_con_indices(Conn& c) {
  tolerar(c, {
                 "CREATE INDEX IF NOT EXISTS idx_pos_ventas_anuladas ON ventas(id) WHERE anulada = 1",
                 R"(CREATE INDEX IF NOT EXISTS idx_pos_mov_inv_referencia
                      ON movimientos_inventario(referencia_id, producto_id, tipo))",
             });
  stock_de_ventas_anuladas(c);
}

// The restaurant's charges kept their retry keys in a table of their own;
// they move to the one key store, with what each charged, and the table goes.
void claves_de_cobros_de_restaurante(Conn& c) {
  if (c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'pos_rest_cobros'").value_or(0) >
      0) {
    try {
      Transaction tx(c);
      c.run(R"(INSERT OR IGNORE INTO pos_idempotencia (clave, comando, respuesta, created_at)
               SELECT 'rest_cobro:' || clave,
                      CASE WHEN subcuenta_id IS NULL THEN 'rest_cerrar_pedido' ELSE 'rest_cobrar_subcuenta' END,
                      json_object('pedido_id', pedido_id, 'subcuenta_id', subcuenta_id, 'resultado', json(resultado)),
                      fecha
               FROM pos_rest_cobros)");
      c.run("DROP TABLE pos_rest_cobros");
      tx.commit();
    } catch (const DbError& e) {
      tolerar_fallo(e);
    }
  }
}

// The block of sales-note numbers each till of the network holds (one per
// till), where its next number is, whose sign-in reserved it and when a sale
// last took a number from it; and the numbers blocks gave back, which the
// next sales take first (reglas/numeracion).
void bloques_de_numeros_de_caja(Conn& c) {
  c.try_exec(R"(
CREATE TABLE IF NOT EXISTS pos_bloques_de_numeros (
  terminal TEXT NOT NULL,
  tipo_documento TEXT NOT NULL,
  establecimiento TEXT NOT NULL,
  punto_emision TEXT NOT NULL,
  desde INTEGER NOT NULL,
  hasta INTEGER NOT NULL,
  siguiente INTEGER NOT NULL,
  usuario_id INTEGER NOT NULL,
  usado_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  PRIMARY KEY (terminal, tipo_documento)
);
CREATE TABLE IF NOT EXISTS pos_numeros_devueltos (
  tipo_documento TEXT NOT NULL,
  numero INTEGER NOT NULL,
  PRIMARY KEY (tipo_documento, numero)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS idx_pos_caja_terminal ON caja(terminal);
)");
  if (!c.table_exists("pos_bloques_de_caja")) return;
  // Blocks kept before: their reservation moved their point's sequence past
  // them and no sale took a number from them. The sequence goes back to
  // where the block began when nothing was numbered on the point since (the
  // last block first), and each block is kept as one that lapsed, so the
  // next sale gives back what it left unused.
  Transaction tx(c);
  struct Viejo {
    std::string terminal, est, pto;
    int64_t desde, hasta;
  };
  std::vector<Viejo> viejos;
  {
    auto st = c.prepare(R"(SELECT terminal, establecimiento, punto_emision, desde, hasta FROM pos_bloques_de_caja
                           WHERE tipo_documento = 'NOTA_VENTA' AND desde <= hasta ORDER BY hasta DESC)");
    while (st.step()) viejos.push_back({st.text(0), st.text(1), st.text(2), st.i64(3), st.i64(4)});
  }
  for (const auto& v : viejos) {
    c.run(R"(UPDATE secuenciales SET secuencial = ?1 WHERE establecimiento_codigo = ?2 AND punto_emision_codigo = ?3
               AND tipo_documento = 'NOTA_VENTA' AND secuencial = ?4)",
          v.desde, v.est, v.pto, v.hasta + 1);
    c.run(R"(INSERT OR IGNORE INTO pos_bloques_de_numeros
               (terminal, tipo_documento, establecimiento, punto_emision, desde, hasta, siguiente, usuario_id, usado_at)
             VALUES (?1, 'NOTA_VENTA', ?2, ?3, ?4, ?5, ?4, 0, '2000-01-01 00:00:00'))",
          v.terminal, v.est, v.pto, v.desde, v.hasta);
  }
  c.exec("DROP TABLE pos_bloques_de_caja");
  tx.commit();
}

// What a receivable was when it was born, the credit its sale gave, kept
// beside what it is now: a credit note lowers `monto_total` on the day it is
// made, and the credit given on the day of the sale must stay what it was.
// Rows from before the column read as their present total (POS_CREDITO_OTORGADO).
void credito_otorgado_de_cuentas(Conn& c) {
  tolerar(c, {"ALTER TABLE cuentas_por_cobrar ADD COLUMN monto_otorgado REAL"});
}

// The split sales (paid in parts, or with a service order's advances) by
// date: the payment forms of a period read their parts from these alone,
// not from every sale of the period. The condition is the one those queries
// write (reglas::cobrado_por_forma), so that the planner takes it.
void indice_de_ventas_partidas(Conn& c) {
  tolerar(c, {"CREATE INDEX IF NOT EXISTS idx_pos_ventas_partidas ON ventas(fecha) "
              "WHERE UPPER(forma_pago) IN ('MIXTO', 'ABONO')"});
}

// The split sales' parts of a period are read from two indexes alone, never
// from the rows: the split sales by date with what decides whether they count,
// and each sale's parts in their order, with their form and amount. A year of a busy shop
// holds tens of thousands of split sales spread over its whole sales table, so
// reading their rows cost most of a year's summary. Each index takes its new
// columns once (an index of the old shape is built again).
void partes_de_ventas_partidas_desde_sus_indices(Conn& c) {
  struct Indice {
    const char* nombre;
    const char* columna_nueva;  // present only in the new shape
    const char* crear;
  };
  const Indice indices[] = {
      {"idx_pos_ventas_partidas", "anulada_at",
       "CREATE INDEX idx_pos_ventas_partidas ON ventas(fecha, forma_pago, tipo_estado, anulada, estado, "
       "tipo_documento, anulada_at) WHERE UPPER(forma_pago) IN ('MIXTO', 'ABONO')"},
      {"idx_pagos_venta_venta", "monto", "CREATE INDEX idx_pagos_venta_venta ON pagos_venta(venta_id, id, forma_pago, monto)"},
  };
  for (const auto& ix : indices) {
    const std::string actual =
        c.scalar_text("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1", std::string(ix.nombre))
            .value_or("");
    if (actual.find(ix.columna_nueva) != std::string::npos) continue;
    c.exec(std::string("DROP INDEX IF EXISTS ") + ix.nombre);
    c.exec(ix.crear);
  }
}

// The moment a sale was voided, as the shop's clock read it: a void is an
// event of its own day and drawer, and the sale's cash stays counted in the
// drawer that took it (the cash handed back leaves the drawer of the void).
// Sales voided before the column keep NULL and the rule they were voided under.
// The withdrawal that handed a voided sale's cash back names the sale: it is
// the sale's reversal, which the money book follows with the sale itself.
//
// A sale voided in a later month stays in its own month's figures and the
// day of its void takes it off (POS_ANULADA_EN_OTRO_MES): the totals kept
// per day whose triggers were made before that rule lose a trigger here,
// so that their own steps, which follow, build them again under it. The
// voids booked on their day are read through their own index.
void momento_de_anulacion_de_ventas(Conn& c) {
  tolerar(c, {"ALTER TABLE ventas ADD COLUMN anulada_at TEXT",
              "ALTER TABLE retiros_caja ADD COLUMN venta_anulada_id INTEGER",
              "CREATE INDEX IF NOT EXISTS idx_pos_ventas_anuladas_en_su_dia ON ventas(anulada_at) "
              "WHERE anulada = 1 AND anulada_at IS NOT NULL",
              // Of those, the ones the bank ledger takes back out on their day:
              // sales paid by transfer into an account, and split sales (whose
              // transfer parts it follows). Their conditions are the ledger's own.
              "CREATE INDEX IF NOT EXISTS idx_pos_ventas_anuladas_por_banco ON ventas(anulada_at) "
              "WHERE anulada = 1 AND anulada_at IS NOT NULL AND banco_id IS NOT NULL "
              "AND UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA')",
              "CREATE INDEX IF NOT EXISTS idx_pos_ventas_anuladas_partidas ON ventas(anulada_at) "
              "WHERE anulada = 1 AND anulada_at IS NOT NULL AND UPPER(forma_pago) IN ('MIXTO', 'ABONO')"});
  static constexpr const char* kUnoPorTotales[] = {
      "trg_pos_ventas_dia_cambio", "trg_pos_fiado_dia_venta_cambio", "trg_pos_filtro_dia_cambio",
      "trg_pos_cajero_dia_venta_cambio", "trg_pos_iva_dia_cambio", "trg_pos_libro_dia_cambio",
  };
  for (const char* nombre : kUnoPorTotales) {
    try {
      const auto antiguo = c.scalar_i64("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name = ?1 "
                                        "AND sql NOT LIKE '%anulada_at%'", std::string(nombre));
      if (antiguo.value_or(0) > 0) c.exec(std::string("DROP TRIGGER IF EXISTS ") + nombre);
    } catch (const DbError& e) {
      log_error("No se pudo preparar la anulación en su día de los totales ({}): {}", nombre, e.what());
    }
  }
}

// A sold line keeps what its product cost when it was sold (precio_costo),
// and the reports cost it at that alone, so a later cost never moves a past
// period's cost or profit. Lines of earlier versions that kept no cost (0)
// were costed at their product's present cost whenever a report was asked:
// each is given, once, the cost it was read at on the upgrade, and keeps it
// (the kept totals follow through their triggers, or are built again from
// the rows by the steps after this one). A line sold since at a product
// without a cost keeps its 0: the marker says the pass was made.
void costo_de_lineas_al_venderse(Conn& c) {
  constexpr std::string_view kMarca = "costo_de_lineas_al_venderse";
  marcas_de_reparacion(c);
  if (marca_de(c, kMarca) > 0) return;
  try {
    Transaction tx(c);
    c.exec(R"(UPDATE venta_detalles SET precio_costo = (SELECT p.precio_costo FROM productos p
                                                         WHERE p.id = venta_detalles.producto_id)
               WHERE NOT (COALESCE(precio_costo, 0) > 0) AND producto_id IS NOT NULL
                 AND (SELECT p.precio_costo FROM productos p WHERE p.id = venta_detalles.producto_id) > 0)");
    const int64_t fijadas = c.changes();
    poner_marca(c, kMarca, std::max<int64_t>(ultimo_id(c, "venta_detalles"), 1));
    tx.commit();
    if (fijadas > 0) log_info("{} línea(s) de venta sin costo guardado toman el costo actual de su producto, una sola vez", fijadas);
  } catch (const DbError& e) {
    log_error("No se pudo fijar el costo de las líneas de venta antiguas: {}", e.what());
  }
}

// The pages of one party's accounts and of a customer's pending ones, read
// in their lists' order through these indexes.
void indices_de_paginas_de_cuentas(Conn& c) {
  tolerar(c, {"CREATE INDEX IF NOT EXISTS idx_pos_cxc_detalle ON cuentas_por_cobrar(cliente_id, estado DESC, "
              "fecha_vencimiento, id)",
              "CREATE INDEX IF NOT EXISTS idx_pos_cxc_pendientes ON cuentas_por_cobrar(cliente_id, estado, created_at, id)",
              "CREATE INDEX IF NOT EXISTS idx_pos_cxp_detalle ON cuentas_por_pagar(proveedor_id, estado DESC, "
              "fecha_vencimiento, id)"});
}

// What the window says while a step runs: names a shop owner understands.
constexpr const char* kTablas = "Revisando las tablas de la tienda";
constexpr const char* kTurnos = "Asignando las ventas a su turno de caja";
constexpr const char* kStockAnuladas = "Devolviendo al inventario lo de las ventas anuladas";
constexpr const char* kCajaAnuladas = "Revisando la caja de las ventas anuladas";
constexpr const char* kTransferencias = "Revisando las ventas a crédito y las transferencias por verificar";
constexpr const char* kBusquedas = "Preparando las búsquedas rápidas";
constexpr const char* kVendidos = "Preparando los totales de productos vendidos";
constexpr const char* kVentasDia = "Preparando los totales de ventas por día";
constexpr const char* kVentasMes = "Preparando los totales de ventas por mes";
constexpr const char* kCobrosDia = "Preparando los cobros y créditos por día";
constexpr const char* kFiltroDia = "Preparando el reporte de ventas por día";
// Each part of a split sale carries its sale's date (`venta_fecha`), so the
// bank ledger finds the transfer parts of a period through their own index
// instead of looking up the parts of every sale of the period. Triggers keep
// it: a part added or moved to another sale takes that sale's date, and a
// sale whose date changes gives it to its parts. A shop that upgrades fills
// it once, in one transaction with the triggers.
constexpr const char* kNombresTriggersFechaDePartes[] = {
    "trg_pos_parte_fecha_alta", "trg_pos_parte_fecha_cambio", "trg_pos_parte_fecha_venta"};
#define POS_FECHA_DE_SU_VENTA(p) \
  "UPDATE pagos_venta SET venta_fecha = (SELECT v.fecha FROM ventas v WHERE v.id = " p "venta_id) WHERE id = " p "id; "
constexpr const char* kTriggersFechaDePartes =
    "CREATE TRIGGER trg_pos_parte_fecha_alta AFTER INSERT ON pagos_venta BEGIN " POS_FECHA_DE_SU_VENTA("NEW.") "END; "
    "CREATE TRIGGER trg_pos_parte_fecha_cambio AFTER UPDATE OF venta_id ON pagos_venta BEGIN "
    POS_FECHA_DE_SU_VENTA("NEW.") "END; "
    "CREATE TRIGGER trg_pos_parte_fecha_venta AFTER UPDATE OF fecha ON ventas WHEN OLD.fecha IS NOT NEW.fecha BEGIN "
    "UPDATE pagos_venta SET venta_fecha = NEW.fecha WHERE venta_id = NEW.id; END;";

void fecha_de_venta_en_sus_partes(Conn& c) {
  tolerar(c, {"ALTER TABLE pagos_venta ADD COLUMN venta_fecha TEXT"});
  // The transfer parts into an account by their sale's date: the condition
  // is the bank ledger's own, word for word.
  c.exec(R"(CREATE INDEX IF NOT EXISTS idx_pos_pagos_venta_banco_fecha ON pagos_venta(venta_fecha)
             WHERE banco_id IS NOT NULL AND UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))");

  if (triggers_en_su_lugar(c, kNombresTriggersFechaDePartes)) return;
  Transaction tx(c);
  quitar_triggers(c, kNombresTriggersFechaDePartes);
  c.exec(R"(UPDATE pagos_venta SET venta_fecha = (SELECT v.fecha FROM ventas v WHERE v.id = pagos_venta.venta_id)
             WHERE venta_fecha IS NOT (SELECT v.fecha FROM ventas v WHERE v.id = pagos_venta.venta_id))");
  c.exec(kTriggersFechaDePartes);
  tx.commit();
}

// Read by date among a few: every transfer part by its sale's date, newest
// first (the verification list's pages; its condition is the list's own,
// word for word), and the sales still waiting for the authority (the month's
// reports name the invoices it has not settled).
void indices_por_fecha_de_pocas(Conn& c) {
  c.exec(R"(CREATE INDEX IF NOT EXISTS idx_pos_pagos_venta_transferencias_fecha ON pagos_venta(venta_fecha)
             WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA'))");
  c.exec("CREATE INDEX IF NOT EXISTS idx_pos_ventas_en_sri_fecha ON ventas(fecha) WHERE estado_sri = 'PENDIENTE'");
}

// Indexes that another index of their table repeats (the same key columns,
// in the same order, direction and collation, the other one whole, not
// partial): every search and every order they serve the other one serves,
// and each cost every sale or product written one more page. A shop of an
// earlier version drops them here, once the index that repeats them is in
// place; a new shop never makes them.
void sin_indices_repetidos(Conn& c) {
  static constexpr const char* kRepetidos[] = {
      "idx_ventas_numero",            // UNIQUE (numero)
      "idx_productos_codigo",         // UNIQUE (codigo)
      "idx_productos_codigo_barras",  // UNIQUE (codigo_barras)
  };
  for (const char* nombre : kRepetidos)
    if (indice_repetido(c, nombre)) c.exec(std::string("DROP INDEX IF EXISTS ") + nombre);
}

constexpr const char* kCajerosDia = "Preparando los totales por cajero";
constexpr const char* kIvaDia = "Preparando los totales de IVA por día";
constexpr const char* kLibroDia = "Preparando el libro de movimientos por día";
constexpr const char* kKardexDia = "Preparando el kardex por día";

struct PasoEsquema {
  const char* nombre;
  void (*hacer)(Conn&);
};

// Each step assumes what the steps before it left; the order is the order in
// which the layouts came to be, so a database of any earlier version arrives
// at the same tables as a new one. The sales' verification states are
// settled once every column they read exists (estado_de_transferencias, near
// the end of the pass).
constexpr PasoEsquema kPasosEsquema[] = {
    {kTablas, crear_tablas_base},
    {kTablas, columnas_sri_de_ventas},
    {kTablas, ajuste_ticket_en_pdf},
    {kTablas, factura_de_venta_y_lista_del_cliente},
    {kTablas, lista_precios_por_defecto},
    {kTablas, tabla_cuentas_banco},
    {kTablas, pagos_de_cuenta_con_banco_y_estado},
    {kTablas, ajustes_de_terminal_y_red},
    {kTablas, primer_establecimiento},
    {kTablas, establecimiento_de_ventas_y_notas},
    {kTablas, ajustes_de_almacenes_y_respaldo_en_la_nube},
    {kTablas, tablas_de_stock_por_establecimiento},
    {kTablas, columnas_de_pago_y_caja_de_ventas},
    {kTurnos, ventas_al_periodo_de_su_caja},
    {kTablas, ajustes_de_transferencias_e_impresion},
    {kTablas, columnas_de_guias_y_despacho},
    {kTablas, tablas_de_transporte},
    {kTablas, placas_choferes_de_guias},
    {kTablas, tabla_direcciones_cliente},
    {kTablas, tablas_de_compras},
    {kTablas, tabla_retiros_caja},
    {kTablas, columnas_de_retiros_y_claves},
    {kTablas, ajustes_de_ingreso_y_compras},
    {kTablas, tipos_de_unidad_base},
    {kTablas, columnas_de_unidades_agrupadas},
    {kTablas, tipos_de_unidad_agrupados},
    {kTablas, primer_stock_por_establecimiento},
    {kTablas, series_y_columnas_de_productos},
    {kTablas, lotes_de_caducidad},
    {kTablas, eventos_y_columnas_de_caja},
    {kTablas, costos_de_productos},
    {kTablas, tablas_de_combos},
    {kTablas, componentes_sin_unicidad},
    {kTablas, combos_vendidos},
    {kTablas, ajustes_y_ordenes_de_servicio},
    {kTablas, imagenes_de_ordenes_de_servicio},
    {kTablas, catalogo_de_equipos},
    {kTablas, tipos_de_equipo_iniciales},
    {kTablas, abonos_e_items_de_servicio},
    {kTablas, pagos_de_venta},
    {kTablas, indice_de_pagos_por_verificar},
    {kTablas, retenciones_y_unidades_de_producto},
    {kTablas, detalles_con_producto_opcional},
    {kTablas, documentos_de_compras},
    {kTablas, devoluciones_de_compra_y_categorias_de_clientes},
    {kTablas, categoria_de_clientes_por_defecto},
    {kTablas, tablas_de_contabilidad},
    {kTablas, contabilidad_de_version_anterior},
    {kTablas, tabla_cuentas_de_correo},
    {kTablas, credito_guardado_como_transferencia},
    {kTablas, notas_de_compra_y_gastos_con_clave},
    {kTablas, saldos_con_retenciones},
    {kStockAnuladas, stock_de_ventas_anuladas_con_indices},
    {kCajaAnuladas, caja_de_ventas_anuladas},
    {kTransferencias, estado_de_transferencias},
    {kBusquedas, indices_de_consultas},
    {kBusquedas, indices_de_compras},
    {kVendidos, vendido_por_producto},
    {kBusquedas, indices_de_pagos_y_bancos},
    {kBusquedas, indices_de_reportes},
    {kTablas, retenciones_emitidas_y_cuentas_por_pagar},
    {kTablas, tablas_restaurante},
    {kTablas, tablas_app_movil},
    {kTablas, idempotencia::asegurar_esquema},
    {kTablas, claves_de_cobros_de_restaurante},
    {kTablas, sesiones_red::asegurar_esquema},
    {kTablas, numeros_sri_descartados},
    {kTablas, ordenes_de_servicio},
    {kTablas, abonos_y_ordenes_de_servicio},
    {kTablas, autoria_de_compras},
    {kTablas, devolucion_al_stock_de_notas},
    {kTablas, cajon_abierto_por_venta},
    {kTablas, bloques_de_numeros_de_caja},
    {kTablas, bases_de_documento_de_compras},
    {kTablas, iva_de_lineas_de_notas},
    {kTablas, credito_otorgado_de_cuentas},
    {kTablas, momento_de_anulacion_de_ventas},
    {kVendidos, costo_de_lineas_al_venderse},
    {kVentasDia, ventas_por_dia},
    {kVendidos, dia_producto_por_su_clave},
    {kVentasMes, ventas_por_mes},
    {kBusquedas, indice_de_ventas_partidas},
    {kBusquedas, partes_de_ventas_partidas_desde_sus_indices},
    {kCobrosDia, cobros_por_dia},
    {kFiltroDia, filtro_por_dia},
    {kCajerosDia, cajeros_por_dia},
    {kIvaDia, iva_por_dia},
    {kLibroDia, libro_por_dia},
    {kTablas, nombres_sembrados_con_acentos},
    {kTablas, permisos_sin_efecto_fuera},
    {kKardexDia, kardex_por_dia},
    {kBusquedas, indices_de_paginas_de_cuentas},
    {kBusquedas, fecha_de_venta_en_sus_partes},
    {kBusquedas, indices_por_fecha_de_pocas},
    {kBusquedas, sin_indices_repetidos},
};

}  // namespace

void avisar_filas_del_paso(int64_t hechas, int64_t total) { informar_filas(hechas, total); }

namespace {

// An index's key columns, in order: the column (its name, or its expression's
// place for an expression, which never matches another), direction and
// collation.
struct ColumnaDeIndice {
  std::string columna;
  int64_t desc = 0;
  std::string coll;
  bool operator==(const ColumnaDeIndice&) const = default;
};

std::vector<ColumnaDeIndice> columnas_del_indice(Conn& c, const std::string& indice) {
  std::vector<ColumnaDeIndice> r;
  auto st = c.prepare("SELECT cid, name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno");
  st.bind(1, indice);
  while (st.step()) {
    const int64_t cid = st.i64(0);
    // An expression column (cid -2) is told apart by the index it belongs to.
    r.push_back({cid == -2 ? "(expresión de " + indice + ")" : st.text(1), st.i64(2), st.text(3)});
  }
  return r;
}

}  // namespace

bool indice_repetido(Conn& c, const std::string& indice) {
  auto fila = c.prepare("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?1");
  fila.bind(1, indice);
  if (!fila.step()) return false;
  const std::string tabla = fila.text(0);
  bool unico = true, parcial = true;
  std::vector<std::string> otros;
  {
    auto st = c.prepare("SELECT name, \"unique\", partial FROM pragma_index_list(?1)");
    st.bind(1, tabla);
    while (st.step()) {
      if (st.text(0) == indice) {
        unico = st.i64(1) != 0;
        parcial = st.i64(2) != 0;
      } else if (st.i64(2) == 0) {
        otros.push_back(st.text(0));
      }
    }
  }
  // A unique index keeps a rule, and a partial one finds its few rows alone:
  // neither is ever another's repetition.
  if (unico || parcial) return false;
  const auto propias = columnas_del_indice(c, indice);
  if (propias.empty()) return false;
  // Within equal keys an index keeps its rows in id order: one whose key
  // another only starts with (venta_id beside venta_id, producto_id, ...)
  // still gives a sale's lines in their order, or a product's movements from
  // an id on, without sorting them. Only the same key repeats it.
  for (const auto& otro : otros)
    if (columnas_del_indice(c, otro) == propias) return true;
  return false;
}


std::vector<std::string> pasos_del_esquema() {
  std::vector<std::string> r;
  for (const auto& p : kPasosEsquema) r.emplace_back(p.nombre);
  return r;
}

void crear_esquema(Conn& c, const ObservadorEsquema& observar) {
  const int n = static_cast<int>(std::size(kPasosEsquema));
  // The rebuilds of the kept totals are mostly sorting (a GROUP BY over every
  // sale line): SQLite may sort with helper threads while the pass runs. The
  // connection goes back to sorting alone afterwards, whatever happens.
  // A rebuild sorts and writes far more than the connection's cache holds:
  // with 128 MB while the pass runs, its sorts stay in memory instead of
  // spilling to temporary files and merging them back (on the 1M-sale shop,
  // a quarter less CPU). The cache goes back to its size afterwards.
  struct EnCurso {
    Conn& c;
    const ObservadorEsquema* antes = observador_en_curso;
    int64_t cache = c.scalar_i64("PRAGMA cache_size").value_or(-8000);
    ~EnCurso() {
      observador_en_curso = antes;
      c.try_exec("PRAGMA threads = 0");
      c.try_exec("PRAGMA cache_size = " + std::to_string(cache));
    }
  } en_curso{c};
  c.try_exec("PRAGMA threads = 4");
  c.try_exec("PRAGMA cache_size = -131072");
  observador_en_curso = &observar;
  for (int k = 0; k < n; ++k) {
    const auto& paso = kPasosEsquema[k];
    avance_en_curso = AvanceEsquema{k + 1, n, paso.nombre, 0, 0};
    if (observar) observar(avance_en_curso);
    const auto inicio = std::chrono::steady_clock::now();
    paso.hacer(c);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    // What a slow first start spent its time on, for whoever looks into it.
    if (ms >= 200) log_info("Preparación de los datos, paso {} de {} ({}): {} ms", k + 1, n, paso.nombre, ms);
  }
}

}  // namespace pos

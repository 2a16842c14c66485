-- The schema after the start-up pass, as test_esquema reads it back from a new database and from an
-- upgraded old one. Written by the test itself: POS_ACTUALIZAR_GOLDEN=1 build/test_esquema

CREATE TABLE app_tokens (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  usuario_id INTEGER NOT NULL,
  token TEXT NOT NULL,
  dispositivo_nombre TEXT,
  dispositivo_modelo TEXT,
  dispositivo_so TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  last_used_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  revoked INTEGER NOT NULL DEFAULT 0,
  push_token TEXT,
  UNIQUE (token),
  FOREIGN KEY (usuario_id) REFERENCES usuarios(id)
);

CREATE TABLE caja (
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
  observacion TEXT,
  motivo_diferencia_apertura TEXT,
  motivo_descuadre TEXT,
  cerrada_at TEXT,
  caja_anterior_id INTEGER,
  desglose_apertura TEXT,
  desglose_cierre TEXT,
  usuario_cierre TEXT,
  terminal TEXT
);

CREATE TABLE caja_eventos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  caja_id INTEGER NOT NULL,
  evento TEXT NOT NULL,
  usuario TEXT,
  usuario_id INTEGER,
  valor_anterior TEXT,
  valor_nuevo TEXT,
  motivo TEXT,
  metadatos TEXT,
  timestamp TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (caja_id) REFERENCES caja(id)
);

CREATE TABLE categorias (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  descripcion TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

CREATE TABLE categorias_clientes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  descripcion TEXT,
  permite_credito INTEGER NOT NULL DEFAULT 0,
  dias_credito INTEGER NOT NULL DEFAULT 0,
  limite_credito REAL NOT NULL DEFAULT 0,
  descuento_pct REAL NOT NULL DEFAULT 0,
  lista_precio_id INTEGER,
  requiere_ruc INTEGER NOT NULL DEFAULT 0,
  es_default INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (nombre),
  FOREIGN KEY (lista_precio_id) REFERENCES listas_precios(id)
);

CREATE TABLE choferes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  placa TEXT,
  created_at TEXT DEFAULT (datetime('now','localtime')),
  UNIQUE (nombre)
);

CREATE TABLE clientes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo_identificacion TEXT NOT NULL DEFAULT 'CEDULA',
  identificacion TEXT,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  email TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  lista_precio_id INTEGER,
  categoria_id INTEGER,
  permite_credito INTEGER NOT NULL DEFAULT 0,
  dias_credito INTEGER NOT NULL DEFAULT 0,
  limite_credito REAL NOT NULL DEFAULT 0,
  descuento_pct REAL NOT NULL DEFAULT 0,
  UNIQUE (identificacion),
  FOREIGN KEY (categoria_id) REFERENCES categorias_clientes(id),
  FOREIGN KEY (lista_precio_id) REFERENCES listas_precios(id)
);

CREATE TABLE compra_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compra_id INTEGER NOT NULL,
  producto_id INTEGER,
  descripcion TEXT,
  cantidad REAL NOT NULL DEFAULT 1,
  precio_unitario REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL DEFAULT 0,
  presentacion_id INTEGER,
  presentacion_nombre TEXT,
  presentacion_factor REAL,
  cantidad_presentacion REAL,
  cantidad_devuelta REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL,
  FOREIGN KEY (compra_id) REFERENCES compras(id) ON DELETE CASCADE,
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE compra_devolucion_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  devolucion_id INTEGER NOT NULL,
  compra_detalle_id INTEGER NOT NULL,
  producto_id INTEGER,
  cantidad REAL NOT NULL,
  precio_unitario REAL NOT NULL,
  subtotal REAL NOT NULL,
  FOREIGN KEY (compra_detalle_id) REFERENCES compra_detalles(id),
  FOREIGN KEY (devolucion_id) REFERENCES compra_devoluciones(id) ON DELETE CASCADE,
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE compra_devoluciones (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  compra_id INTEGER NOT NULL,
  numero TEXT NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  motivo TEXT,
  subtotal REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  es_total INTEGER NOT NULL DEFAULT 0,
  usuario TEXT,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  numero_nc TEXT,
  clave_acceso_nc TEXT,
  estado_sri_nc TEXT,
  fecha_emision_nc TEXT,
  xml_nc_firmado TEXT,
  tipo_nc TEXT NOT NULL DEFAULT 'MERCANCIA',
  FOREIGN KEY (compra_id) REFERENCES compras(id)
);

CREATE TABLE compras (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL,
  proveedor_id INTEGER NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  numero_factura TEXT,
  subtotal REAL NOT NULL DEFAULT 0,
  iva REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL DEFAULT 0,
  estado TEXT NOT NULL DEFAULT 'REGISTRADA',
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  es_credito INTEGER NOT NULL DEFAULT 0,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  banco_id INTEGER,
  referencia_pago TEXT,
  tipo_documento TEXT NOT NULL DEFAULT 'INFORMAL',
  estado_sri TEXT,
  clave_acceso TEXT,
  fecha_emision TEXT,
  usuario TEXT,
  base_tarifa_0 REAL,
  base_gravada REAL,
  FOREIGN KEY (proveedor_id) REFERENCES proveedores(id)
);

CREATE TABLE config (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);

CREATE TABLE contabilidad_config (
  id INTEGER PRIMARY KEY,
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

CREATE TABLE cuentas_banco (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  tipo_cuenta TEXT,
  numero_cuenta TEXT,
  titular TEXT,
  activa INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

CREATE TABLE cuentas_por_cobrar (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL,
  venta_id INTEGER NOT NULL,
  monto_total REAL NOT NULL,
  monto_pagado REAL NOT NULL DEFAULT 0,
  saldo REAL NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  fecha_vencimiento TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  monto_otorgado REAL,
  FOREIGN KEY (cliente_id) REFERENCES clientes(id),
  FOREIGN KEY (venta_id) REFERENCES ventas(id)
);

CREATE TABLE cuentas_por_pagar (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  proveedor_id INTEGER NOT NULL,
  compra_id INTEGER,
  monto_total REAL NOT NULL,
  monto_pagado REAL NOT NULL DEFAULT 0,
  saldo REAL NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  fecha_vencimiento TEXT,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (compra_id) REFERENCES compras(id),
  FOREIGN KEY (proveedor_id) REFERENCES proveedores(id)
);

CREATE TABLE direcciones_cliente (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cliente_id INTEGER NOT NULL,
  direccion TEXT NOT NULL,
  etiqueta TEXT,
  contacto_nombre TEXT,
  contacto_telefono TEXT,
  referencia TEXT,
  created_at TEXT DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (cliente_id) REFERENCES clientes(id) ON DELETE CASCADE
);

CREATE TABLE email_doc_log (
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

CREATE TABLE email_log (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL,
  email TEXT NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  intentos INTEGER NOT NULL DEFAULT 0,
  ultimo_error TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  enviado_at TEXT
);

CREATE TABLE establecimientos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  codigo TEXT NOT NULL,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  es_propio INTEGER NOT NULL DEFAULT 1,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (codigo)
);

CREATE TABLE gastos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  descripcion TEXT NOT NULL,
  monto REAL NOT NULL,
  categoria TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  caja_id INTEGER,
  observacion TEXT,
  es_recurrente INTEGER NOT NULL DEFAULT 0,
  usuario_id INTEGER,
  usuario_nombre TEXT,
  clave_acceso TEXT,
  numero_factura_xml TEXT,
  proveedor_id INTEGER,
  FOREIGN KEY (caja_id) REFERENCES caja(id)
);

CREATE TABLE liquidacion_compra_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  liquidacion_id INTEGER NOT NULL,
  codigo TEXT,
  descripcion TEXT NOT NULL,
  cantidad REAL NOT NULL DEFAULT 1,
  precio_unitario REAL NOT NULL DEFAULT 0,
  descuento REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  FOREIGN KEY (liquidacion_id) REFERENCES liquidaciones_compra(id) ON DELETE CASCADE
);

CREATE TABLE liquidaciones_compra (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT,
  proveedor_id INTEGER NOT NULL,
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
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (proveedor_id) REFERENCES proveedores(id)
);

CREATE TABLE listas_precios (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  descripcion TEXT,
  es_default INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (nombre)
);

CREATE TABLE lotes_caducidad (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
  lote TEXT,
  fecha_caducidad TEXT NOT NULL,
  cantidad REAL NOT NULL,
  cantidad_inicial REAL NOT NULL,
  compra_id INTEGER,
  observacion TEXT,
  fecha_ingreso TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_elaboracion TEXT,
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE movimientos_inventario (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
  tipo TEXT NOT NULL,
  cantidad REAL NOT NULL,
  stock_anterior REAL NOT NULL,
  stock_nuevo REAL NOT NULL,
  costo_unitario REAL,
  referencia_id INTEGER,
  motivo TEXT,
  usuario TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  establecimiento_id INTEGER,
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE nota_credito_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nota_credito_id INTEGER NOT NULL,
  producto_id INTEGER NOT NULL,
  cantidad REAL NOT NULL,
  precio_unitario REAL NOT NULL,
  descuento REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL,
  devuelto_al_stock INTEGER NOT NULL DEFAULT 1,
  iva REAL,
  FOREIGN KEY (nota_credito_id) REFERENCES notas_credito(id)
);

CREATE TABLE nota_debito_motivos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nota_debito_id INTEGER NOT NULL,
  razon TEXT NOT NULL,
  valor REAL NOT NULL DEFAULT 0,
  FOREIGN KEY (nota_debito_id) REFERENCES notas_debito(id) ON DELETE CASCADE
);

CREATE TABLE notas_credito (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL,
  venta_id INTEGER NOT NULL,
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
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  establecimiento TEXT NOT NULL DEFAULT '001',
  punto_emision TEXT NOT NULL DEFAULT '001',
  numero_factura_nc TEXT,
  UNIQUE (numero),
  FOREIGN KEY (venta_id) REFERENCES ventas(id)
);

CREATE TABLE notas_debito (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT,
  cliente_id INTEGER NOT NULL,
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
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (cliente_id) REFERENCES clientes(id)
);

CREATE TABLE numeros_serie (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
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
  UNIQUE (producto_id, serial),
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE oauth_email_cuentas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  proveedor TEXT NOT NULL DEFAULT 'gmail',
  email TEXT NOT NULL,
  refresh_token TEXT NOT NULL,
  from_name TEXT,
  activa INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

CREATE TABLE orden_servicio_items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL,
  producto_id INTEGER,
  descripcion TEXT NOT NULL,
  cantidad REAL NOT NULL DEFAULT 1,
  precio_unitario REAL NOT NULL DEFAULT 0,
  iva_porcentaje REAL NOT NULL DEFAULT 0,
  subtotal REAL NOT NULL DEFAULT 0,
  es_servicio INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (orden_id) REFERENCES ordenes_servicio(id) ON DELETE CASCADE,
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE ordenes_servicio (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL,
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
  usuario_creador TEXT,
  tipo_equipo_id INTEGER,
  marca_id INTEGER,
  modelo_id INTEGER,
  saldo_pendiente REAL DEFAULT 0,
  equipo_kilometraje_intervalo INTEGER,
  equipo_kilometraje_salida INTEGER,
  UNIQUE (numero),
  FOREIGN KEY (marca_id) REFERENCES st_marcas(id),
  FOREIGN KEY (modelo_id) REFERENCES st_modelos(id),
  FOREIGN KEY (tipo_equipo_id) REFERENCES st_tipos_equipo(id)
);

CREATE TABLE ordenes_servicio_imagenes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL,
  tipo TEXT NOT NULL DEFAULT 'GENERAL',
  imagen_base64 TEXT NOT NULL,
  descripcion TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (orden_id) REFERENCES ordenes_servicio(id) ON DELETE CASCADE
);

CREATE TABLE ordenes_servicio_movimientos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL,
  estado_anterior TEXT,
  estado_nuevo TEXT NOT NULL,
  observacion TEXT,
  usuario TEXT,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (orden_id) REFERENCES ordenes_servicio(id) ON DELETE CASCADE
);

CREATE TABLE pagos_cuenta (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cuenta_id INTEGER NOT NULL,
  monto REAL NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  observacion TEXT,
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  banco_id INTEGER,
  numero_comprobante TEXT,
  comprobante_imagen TEXT,
  estado TEXT NOT NULL DEFAULT 'CONFIRMADO',
  confirmado_por INTEGER,
  fecha_confirmacion TEXT,
  FOREIGN KEY (banco_id) REFERENCES cuentas_banco(id),
  FOREIGN KEY (cuenta_id) REFERENCES cuentas_por_cobrar(id)
);

CREATE TABLE pagos_proveedor (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  cuenta_id INTEGER NOT NULL,
  monto REAL NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  numero_comprobante TEXT,
  observacion TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  banco_id INTEGER,
  usuario TEXT,
  usuario_id INTEGER,
  FOREIGN KEY (cuenta_id) REFERENCES cuentas_por_pagar(id)
);

CREATE TABLE pagos_venta (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL,
  forma_pago TEXT NOT NULL,
  monto REAL NOT NULL,
  banco_id INTEGER,
  referencia TEXT,
  comprobante_imagen TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  pago_estado TEXT DEFAULT 'NO_APLICA',
  verificado_por INTEGER,
  fecha_verificacion TEXT,
  motivo_verificacion TEXT,
  venta_fecha TEXT,
  FOREIGN KEY (banco_id) REFERENCES cuentas_banco(id),
  FOREIGN KEY (venta_id) REFERENCES ventas(id) ON DELETE CASCADE
);

CREATE TABLE placa_chofer_asoc (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  placa TEXT NOT NULL,
  chofer TEXT NOT NULL,
  transportista_ruc TEXT,
  transportista_nombre TEXT,
  veces INTEGER NOT NULL DEFAULT 1,
  ultima_vez TEXT DEFAULT (datetime('now','localtime')),
  UNIQUE (placa, chofer)
);

CREATE TABLE pos_bloques_de_numeros (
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

CREATE TABLE pos_cajon_abierto_venta (
  venta_id INTEGER PRIMARY KEY,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

CREATE TABLE pos_fiado_dia (
  dia TEXT PRIMARY KEY,
  cuentas INTEGER NOT NULL DEFAULT 0,
  credito INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_idempotencia (
  clave TEXT PRIMARY KEY,
  comando TEXT NOT NULL,
  respuesta TEXT NOT NULL,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  objeto TEXT NOT NULL DEFAULT '',
  origen TEXT NOT NULL DEFAULT ''
);

CREATE TABLE pos_marcas_reparacion (
  reparacion TEXT PRIMARY KEY,
  hasta_id INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_movimientos_dia (
  dia TEXT PRIMARY KEY,
  movimientos INTEGER NOT NULL DEFAULT 0,
  entradas INTEGER NOT NULL DEFAULT 0,
  salidas INTEGER NOT NULL DEFAULT 0,
  valor_entradas INTEGER NOT NULL DEFAULT 0,
  valor_salidas INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_numeros_devueltos (
  tipo_documento TEXT NOT NULL,
  numero INTEGER NOT NULL,
  PRIMARY KEY (tipo_documento, numero)
);

CREATE TABLE pos_retenciones_eliminadas (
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

CREATE TABLE pos_sesiones_red (
  terminal TEXT PRIMARY KEY,
  usuario_id INTEGER NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  huella_secreto TEXT NOT NULL DEFAULT ''
);

CREATE TABLE pos_sri_numeros_descartados (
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

CREATE TABLE pos_terminales_conocidos (
  terminal TEXT PRIMARY KEY,
  usuario_id INTEGER NOT NULL,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime'))
);

CREATE TABLE pos_vendido_por_producto (
  producto_id INTEGER PRIMARY KEY,
  vendido INTEGER NOT NULL DEFAULT 0,
  lineas INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_ventas_anio_cajero_producto (
  anio TEXT NOT NULL,
  cajero TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (anio, cajero, producto_id)
);

CREATE TABLE pos_ventas_dia (
  dia TEXT NOT NULL,
  forma TEXT NOT NULL,
  ventas INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  sin_iva INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, forma)
);

CREATE TABLE pos_ventas_dia_cajero (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  autorizadas INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero)
);

CREATE TABLE pos_ventas_dia_cajero_producto (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero, producto_id)
);

CREATE TABLE pos_ventas_dia_costo (
  dia TEXT PRIMARY KEY,
  lineas INTEGER NOT NULL DEFAULT 0,
  costo INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_ventas_dia_filtro (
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

CREATE TABLE pos_ventas_dia_filtro_partes (
  dia TEXT NOT NULL,
  cajero TEXT NOT NULL,
  forma TEXT NOT NULL,
  tipo TEXT NOT NULL,
  forma_parte TEXT NOT NULL,
  ventas INTEGER NOT NULL DEFAULT 0,
  monto INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, cajero, forma, tipo, forma_parte)
);

CREATE TABLE pos_ventas_dia_iva (
  dia TEXT PRIMARY KEY,
  documentos INTEGER NOT NULL DEFAULT 0,
  base_0 INTEGER NOT NULL DEFAULT 0,
  base_gravada INTEGER NOT NULL DEFAULT 0,
  iva INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_ventas_dia_iva_tarifa (
  dia TEXT NOT NULL,
  tarifa REAL NOT NULL,
  documentos INTEGER NOT NULL DEFAULT 0,
  base INTEGER NOT NULL DEFAULT 0,
  iva INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, tarifa)
);

CREATE TABLE pos_ventas_dia_libro (
  dia TEXT PRIMARY KEY,
  ventas INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE pos_ventas_dia_partes (
  dia TEXT NOT NULL,
  forma TEXT NOT NULL,
  partes INTEGER NOT NULL DEFAULT 0,
  monto INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, forma)
);

CREATE TABLE pos_ventas_dia_producto (
  dia TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  ingreso INTEGER NOT NULL DEFAULT 0,
  costo INTEGER NOT NULL DEFAULT 0,
  sin_costo INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (dia, producto_id)
);

CREATE TABLE pos_ventas_mes_cajero_producto (
  mes TEXT NOT NULL,
  cajero TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (mes, cajero, producto_id)
);

CREATE TABLE pos_ventas_mes_producto (
  mes TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  ingreso INTEGER NOT NULL DEFAULT 0,
  costo INTEGER NOT NULL DEFAULT 0,
  sin_costo INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (mes, producto_id)
);

CREATE TABLE pos_ventas_semana_producto (
  semana TEXT NOT NULL,
  producto_id INTEGER NOT NULL,
  lineas INTEGER NOT NULL DEFAULT 0,
  cantidad INTEGER NOT NULL DEFAULT 0,
  ingreso INTEGER NOT NULL DEFAULT 0,
  costo INTEGER NOT NULL DEFAULT 0,
  sin_costo INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (semana, producto_id)
);

CREATE TABLE precios_producto (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  lista_precio_id INTEGER NOT NULL,
  producto_id INTEGER NOT NULL,
  precio REAL NOT NULL,
  UNIQUE (lista_precio_id, producto_id),
  FOREIGN KEY (lista_precio_id) REFERENCES listas_precios(id) ON DELETE CASCADE,
  FOREIGN KEY (producto_id) REFERENCES productos(id) ON DELETE CASCADE
);

CREATE TABLE precios_unidad_lista (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  unidad_id INTEGER NOT NULL,
  lista_precio_id INTEGER NOT NULL,
  precio REAL NOT NULL,
  UNIQUE (unidad_id, lista_precio_id),
  FOREIGN KEY (lista_precio_id) REFERENCES listas_precios(id) ON DELETE CASCADE,
  FOREIGN KEY (unidad_id) REFERENCES unidades_producto(id) ON DELETE CASCADE
);

CREATE TABLE producto_componente_grupos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_padre_id INTEGER NOT NULL,
  nombre TEXT NOT NULL,
  minimo INTEGER NOT NULL DEFAULT 1,
  maximo INTEGER NOT NULL DEFAULT 1,
  orden INTEGER NOT NULL DEFAULT 0,
  FOREIGN KEY (producto_padre_id) REFERENCES productos(id) ON DELETE CASCADE
);

CREATE TABLE producto_componentes (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_padre_id INTEGER NOT NULL,
  producto_hijo_id INTEGER NOT NULL,
  cantidad REAL NOT NULL DEFAULT 1,
  grupo_id INTEGER,
  orden INTEGER NOT NULL DEFAULT 0,
  precio_extra REAL NOT NULL DEFAULT 0,
  etiqueta TEXT,
  FOREIGN KEY (grupo_id) REFERENCES producto_componente_grupos(id) ON DELETE SET NULL,
  FOREIGN KEY (producto_hijo_id) REFERENCES productos(id),
  FOREIGN KEY (producto_padre_id) REFERENCES productos(id) ON DELETE CASCADE
);

CREATE TABLE producto_presentaciones (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
  nombre TEXT NOT NULL,
  factor REAL NOT NULL,
  precio_costo REAL,
  codigo_barras TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  orden INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  FOREIGN KEY (producto_id) REFERENCES productos(id) ON DELETE CASCADE
);

CREATE TABLE productos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  codigo TEXT,
  codigo_barras TEXT,
  nombre TEXT NOT NULL,
  descripcion TEXT,
  categoria_id INTEGER,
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
  updated_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  imagen TEXT,
  requiere_serie INTEGER NOT NULL DEFAULT 0,
  requiere_caducidad INTEGER NOT NULL DEFAULT 0,
  no_controla_stock INTEGER NOT NULL DEFAULT 0,
  tipo_producto TEXT NOT NULL DEFAULT 'SIMPLE',
  costo_promedio REAL NOT NULL DEFAULT 0,
  UNIQUE (codigo),
  UNIQUE (codigo_barras),
  FOREIGN KEY (categoria_id) REFERENCES categorias(id)
);

CREATE TABLE proveedores (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  ruc TEXT,
  nombre TEXT NOT NULL,
  direccion TEXT,
  telefono TEXT,
  email TEXT,
  contacto TEXT,
  dias_credito INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  tipo_identificacion TEXT,
  obligado_contabilidad INTEGER NOT NULL DEFAULT 0,
  tipo TEXT,
  usuario TEXT,
  usuario_id INTEGER
);

CREATE TABLE puntos_emision (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  establecimiento_id INTEGER NOT NULL,
  codigo TEXT NOT NULL,
  nombre TEXT,
  activo INTEGER NOT NULL DEFAULT 1,
  UNIQUE (establecimiento_id, codigo),
  FOREIGN KEY (establecimiento_id) REFERENCES establecimientos(id)
);

CREATE TABLE rest_mesas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  zona_id INTEGER,
  nombre TEXT NOT NULL,
  capacidad INTEGER NOT NULL DEFAULT 4,
  orden INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE rest_pedido_abonos (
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
  fecha_aplicado TEXT,
  caja_devolucion_id INTEGER
);

CREATE TABLE rest_pedido_items (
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
);

CREATE TABLE rest_pedido_mesas_extra (
  pedido_id INTEGER NOT NULL,
  mesa_id INTEGER NOT NULL,
  UNIQUE (pedido_id, mesa_id)
);

CREATE TABLE rest_pedidos_abiertos (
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
);

CREATE TABLE rest_subcuentas (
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
);

CREATE TABLE rest_zonas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '#3b82f6',
  orden INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE retencion_emitida_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  retencion_id INTEGER NOT NULL,
  tipo TEXT NOT NULL,
  codigo_sri TEXT NOT NULL,
  base_imponible REAL NOT NULL,
  porcentaje REAL NOT NULL,
  valor REAL NOT NULL,
  FOREIGN KEY (retencion_id) REFERENCES retenciones_emitidas(id) ON DELETE CASCADE
);

CREATE TABLE retenciones_emitidas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL,
  compra_id INTEGER NOT NULL,
  proveedor_id INTEGER NOT NULL,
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
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  cxp_id INTEGER,
  cxp_descontado REAL,
  UNIQUE (numero),
  FOREIGN KEY (compra_id) REFERENCES compras(id),
  FOREIGN KEY (proveedor_id) REFERENCES proveedores(id)
);

CREATE TABLE retenciones_recibidas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL,
  tipo TEXT NOT NULL,
  codigo_sri TEXT NOT NULL,
  base_imponible REAL NOT NULL,
  porcentaje REAL NOT NULL,
  valor REAL NOT NULL,
  numero_comprobante TEXT NOT NULL,
  fecha_emision TEXT NOT NULL,
  fecha_registro TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  usuario TEXT,
  observacion TEXT,
  FOREIGN KEY (venta_id) REFERENCES ventas(id) ON DELETE CASCADE
);

CREATE TABLE retiros_caja (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  caja_id INTEGER NOT NULL,
  monto REAL NOT NULL,
  motivo TEXT NOT NULL DEFAULT '',
  banco_id INTEGER,
  referencia TEXT,
  usuario TEXT NOT NULL,
  usuario_id INTEGER,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  estado TEXT NOT NULL DEFAULT 'SIN_DEPOSITO',
  comprobante_imagen TEXT,
  tipo TEXT DEFAULT 'RETIRO',
  venta_anulada_id INTEGER,
  FOREIGN KEY (caja_id) REFERENCES caja(id)
);

CREATE TABLE secuenciales (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  establecimiento_codigo TEXT NOT NULL,
  punto_emision_codigo TEXT NOT NULL,
  tipo_documento TEXT NOT NULL,
  secuencial INTEGER NOT NULL DEFAULT 1,
  UNIQUE (establecimiento_codigo, punto_emision_codigo, tipo_documento)
);

CREATE TABLE sri_certificado (
  id INTEGER PRIMARY KEY,
  p12_data BLOB NOT NULL,
  password TEXT NOT NULL,
  nombre TEXT,
  fecha_carga TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_expiracion TEXT
);

CREATE TABLE st_abonos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  orden_id INTEGER NOT NULL,
  monto REAL NOT NULL,
  forma_pago TEXT NOT NULL DEFAULT 'EFECTIVO',
  banco_id INTEGER,
  referencia_pago TEXT,
  caja_id INTEGER,
  estado TEXT NOT NULL DEFAULT 'HOLDING',
  venta_id_aplicado INTEGER,
  fecha TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  fecha_aplicado TEXT,
  fecha_devuelto TEXT,
  usuario_id INTEGER,
  usuario_nombre TEXT,
  observacion TEXT,
  caja_devolucion_id INTEGER,
  FOREIGN KEY (banco_id) REFERENCES cuentas_banco(id),
  FOREIGN KEY (caja_devolucion_id) REFERENCES caja(id),
  FOREIGN KEY (caja_id) REFERENCES caja(id),
  FOREIGN KEY (orden_id) REFERENCES ordenes_servicio(id) ON DELETE CASCADE,
  FOREIGN KEY (venta_id_aplicado) REFERENCES ventas(id)
);

CREATE TABLE st_marcas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  tipo_equipo_id INTEGER NOT NULL,
  nombre TEXT NOT NULL,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (tipo_equipo_id, nombre),
  FOREIGN KEY (tipo_equipo_id) REFERENCES st_tipos_equipo(id) ON DELETE CASCADE
);

CREATE TABLE st_modelos (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  marca_id INTEGER NOT NULL,
  nombre TEXT NOT NULL,
  anio_desde INTEGER,
  anio_hasta INTEGER,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (marca_id, nombre),
  FOREIGN KEY (marca_id) REFERENCES st_marcas(id) ON DELETE CASCADE
);

CREATE TABLE st_tipos_equipo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  icono TEXT DEFAULT '🔧',
  requiere_placa INTEGER NOT NULL DEFAULT 0,
  requiere_kilometraje INTEGER NOT NULL DEFAULT 0,
  requiere_serie INTEGER NOT NULL DEFAULT 0,
  orden INTEGER NOT NULL DEFAULT 0,
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  UNIQUE (nombre)
);

CREATE TABLE stock_establecimiento (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
  establecimiento_id INTEGER NOT NULL,
  stock_actual REAL NOT NULL DEFAULT 0,
  stock_minimo REAL NOT NULL DEFAULT 0,
  UNIQUE (producto_id, establecimiento_id),
  FOREIGN KEY (establecimiento_id) REFERENCES establecimientos(id),
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE tipos_unidad (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  abreviatura TEXT NOT NULL,
  factor_default REAL NOT NULL DEFAULT 1,
  es_agrupada INTEGER NOT NULL DEFAULT 0,
  UNIQUE (nombre)
);

CREATE TABLE transferencias_stock (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
  origen_establecimiento_id INTEGER NOT NULL,
  destino_establecimiento_id INTEGER NOT NULL,
  cantidad REAL NOT NULL,
  estado TEXT NOT NULL DEFAULT 'PENDIENTE',
  usuario TEXT,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  recibida_at TEXT,
  FOREIGN KEY (destino_establecimiento_id) REFERENCES establecimientos(id),
  FOREIGN KEY (origen_establecimiento_id) REFERENCES establecimientos(id),
  FOREIGN KEY (producto_id) REFERENCES productos(id)
);

CREATE TABLE unidades_producto (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  producto_id INTEGER NOT NULL,
  nombre TEXT NOT NULL,
  abreviatura TEXT,
  factor REAL NOT NULL DEFAULT 1,
  precio REAL NOT NULL DEFAULT 0,
  es_base INTEGER NOT NULL DEFAULT 0,
  orden INTEGER NOT NULL DEFAULT 0,
  activa INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  tipo_unidad_id INTEGER,
  FOREIGN KEY (producto_id) REFERENCES productos(id) ON DELETE CASCADE,
  FOREIGN KEY (tipo_unidad_id) REFERENCES tipos_unidad(id)
);

CREATE TABLE usuarios (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  nombre TEXT NOT NULL,
  pin_hash TEXT NOT NULL,
  pin_salt TEXT NOT NULL,
  rol TEXT NOT NULL DEFAULT 'CAJERO',
  activo INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  permisos TEXT NOT NULL DEFAULT '{}',
  password_hash TEXT,
  password_salt TEXT,
  UNIQUE (nombre)
);

CREATE TABLE vehiculos_transporte (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  placa TEXT NOT NULL,
  descripcion TEXT,
  created_at TEXT DEFAULT (datetime('now','localtime')),
  UNIQUE (placa)
);

CREATE TABLE venta_detalle_combo (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_detalle_id INTEGER NOT NULL,
  producto_hijo_id INTEGER NOT NULL,
  cantidad REAL NOT NULL,
  grupo_id INTEGER,
  FOREIGN KEY (producto_hijo_id) REFERENCES productos(id),
  FOREIGN KEY (venta_detalle_id) REFERENCES venta_detalles(id) ON DELETE CASCADE
);

CREATE TABLE venta_detalles (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  venta_id INTEGER NOT NULL,
  producto_id INTEGER,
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
  factor_unidad REAL DEFAULT 1,
  FOREIGN KEY (producto_id) REFERENCES productos(id),
  FOREIGN KEY (venta_id) REFERENCES ventas(id) ON DELETE CASCADE
);

CREATE TABLE ventas (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  numero TEXT NOT NULL,
  cliente_id INTEGER,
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
  created_at TEXT NOT NULL DEFAULT (datetime('now','localtime')),
  xml_firmado TEXT,
  estado_sri TEXT NOT NULL DEFAULT 'NO_APLICA',
  fecha_autorizacion TEXT,
  numero_factura TEXT,
  establecimiento TEXT NOT NULL DEFAULT '001',
  punto_emision TEXT NOT NULL DEFAULT '001',
  banco_id INTEGER,
  referencia_pago TEXT,
  comprobante_imagen TEXT,
  pago_estado TEXT DEFAULT 'NO_APLICA',
  verificado_por INTEGER,
  fecha_verificacion TEXT,
  motivo_verificacion TEXT,
  caja_id INTEGER,
  tipo_estado TEXT NOT NULL DEFAULT 'COMPLETADA',
  guia_origen_id INTEGER,
  guia_placa TEXT,
  guia_chofer TEXT,
  guia_direccion_destino TEXT,
  guia_transportista TEXT,
  guia_ruc_transportista TEXT,
  guia_tipo_id_transportista TEXT,
  guia_dir_partida TEXT,
  guia_fecha_inicio_transporte TEXT,
  guia_fecha_fin_transporte TEXT,
  guia_motivo_traslado TEXT,
  guia_ruta TEXT,
  guia_cod_doc_sustento TEXT,
  guia_num_doc_sustento TEXT,
  guia_num_aut_sustento TEXT,
  guia_fecha_emision_sustento TEXT,
  despacho_estado TEXT,
  despacho_fecha_salida TEXT,
  despacho_fecha_entrega TEXT,
  despacho_observacion TEXT,
  anulada_at TEXT,
  UNIQUE (numero),
  FOREIGN KEY (cliente_id) REFERENCES clientes(id)
);

CREATE INDEX idx_app_tokens_usuario ON app_tokens(usuario_id);
CREATE INDEX idx_caja_eventos_caja ON caja_eventos(caja_id);
CREATE INDEX idx_caja_eventos_timestamp ON caja_eventos(timestamp);
CREATE INDEX idx_cat_cli_nombre ON categorias_clientes(nombre);
CREATE INDEX idx_clientes_identificacion ON clientes(identificacion);
CREATE INDEX idx_clientes_nombre ON clientes(nombre);
CREATE INDEX idx_combo_comp_hijo ON producto_componentes(producto_hijo_id);
CREATE INDEX idx_combo_comp_padre ON producto_componentes(producto_padre_id);
CREATE INDEX idx_combo_grupos_padre ON producto_componente_grupos(producto_padre_id);
CREATE UNIQUE INDEX idx_compra_dev_clave_nc_unique ON compra_devoluciones(clave_acceso_nc) WHERE clave_acceso_nc IS NOT NULL AND clave_acceso_nc != '';
CREATE INDEX idx_compra_dev_compra ON compra_devoluciones(compra_id);
CREATE INDEX idx_compra_dev_det_dev ON compra_devolucion_detalles(devolucion_id);
CREATE UNIQUE INDEX idx_compras_clave_acceso_unique ON compras(clave_acceso) WHERE clave_acceso IS NOT NULL AND clave_acceso != '';
CREATE UNIQUE INDEX idx_compras_factura_proveedor_unique ON compras(proveedor_id, tipo_documento, numero_factura) WHERE numero_factura IS NOT NULL AND numero_factura != '' AND estado != 'ANULADA';
CREATE INDEX idx_cuentas_cliente ON cuentas_por_cobrar(cliente_id);
CREATE INDEX idx_cuentas_estado ON cuentas_por_cobrar(estado);
CREATE INDEX idx_dir_cli ON direcciones_cliente(cliente_id);
CREATE INDEX idx_email_doc_estado ON email_doc_log(estado);
CREATE UNIQUE INDEX idx_gastos_clave_acceso_unique ON gastos(clave_acceso) WHERE clave_acceso IS NOT NULL AND clave_acceso != '';
CREATE INDEX idx_imagenes_orden ON ordenes_servicio_imagenes(orden_id);
CREATE INDEX idx_liq_compra_det ON liquidacion_compra_detalles(liquidacion_id);
CREATE INDEX idx_liq_compra_fecha ON liquidaciones_compra(fecha_emision);
CREATE INDEX idx_liq_compra_prov ON liquidaciones_compra(proveedor_id);
CREATE INDEX idx_lotes_caducidad ON lotes_caducidad(fecha_caducidad);
CREATE INDEX idx_lotes_producto ON lotes_caducidad(producto_id);
CREATE INDEX idx_mov_inv_fecha ON movimientos_inventario(created_at);
CREATE INDEX idx_mov_inv_producto ON movimientos_inventario(producto_id);
CREATE INDEX idx_mov_inv_tipo ON movimientos_inventario(tipo);
CREATE INDEX idx_nd_cliente ON notas_debito(cliente_id);
CREATE INDEX idx_nd_fecha ON notas_debito(fecha_emision);
CREATE INDEX idx_nd_motivos ON nota_debito_motivos(nota_debito_id);
CREATE UNIQUE INDEX idx_oauth_email_proveedor_email ON oauth_email_cuentas(proveedor, email);
CREATE INDEX idx_orden_servicio_items_orden ON orden_servicio_items(orden_id);
CREATE INDEX idx_ordenes_cliente ON ordenes_servicio(cliente_id);
CREATE INDEX idx_ordenes_estado ON ordenes_servicio(estado);
CREATE INDEX idx_ordenes_marca ON ordenes_servicio(marca_id);
CREATE INDEX idx_ordenes_modelo ON ordenes_servicio(modelo_id);
CREATE INDEX idx_ordenes_placa ON ordenes_servicio(equipo_placa);
CREATE INDEX idx_ordenes_serie ON ordenes_servicio(equipo_serie);
CREATE INDEX idx_ordenes_tipo ON ordenes_servicio(tipo_equipo_id);
CREATE INDEX idx_pagos_venta_venta ON pagos_venta(venta_id, id, forma_pago, monto);
CREATE INDEX idx_pca_chofer ON placa_chofer_asoc(chofer);
CREATE INDEX idx_pca_placa ON placa_chofer_asoc(placa);
CREATE INDEX idx_pos_caja_abierta ON caja(id) WHERE estado = 'ABIERTA';
CREATE INDEX idx_pos_caja_terminal ON caja(terminal);
CREATE INDEX idx_pos_compra_detalles_compra ON compra_detalles(compra_id);
CREATE INDEX idx_pos_compra_dev_fecha ON compra_devoluciones(fecha);
CREATE INDEX idx_pos_compras_fecha ON compras(fecha);
CREATE INDEX idx_pos_compras_fecha_documento ON compras(COALESCE(fecha_emision, fecha));
CREATE INDEX idx_pos_compras_numero ON compras(CAST(SUBSTR(numero, 6) AS INTEGER)) WHERE numero LIKE 'COMP-%';
CREATE INDEX idx_pos_compras_numero_factura ON compras(numero_factura);
CREATE INDEX idx_pos_compras_proveedor_fecha ON compras(proveedor_id, fecha);
CREATE INDEX idx_pos_cuentas_creada ON cuentas_por_cobrar(created_at);
CREATE INDEX idx_pos_cuentas_venta ON cuentas_por_cobrar(venta_id);
CREATE INDEX idx_pos_cxc_detalle ON cuentas_por_cobrar(cliente_id, estado DESC, fecha_vencimiento, id);
CREATE INDEX idx_pos_cxc_pendientes ON cuentas_por_cobrar(cliente_id, estado, created_at, id);
CREATE INDEX idx_pos_cxp_abiertas ON cuentas_por_pagar(proveedor_id) WHERE estado IN ('PENDIENTE', 'ABONADA', 'VENCIDA');
CREATE INDEX idx_pos_cxp_compra ON cuentas_por_pagar(compra_id);
CREATE INDEX idx_pos_cxp_detalle ON cuentas_por_pagar(proveedor_id, estado DESC, fecha_vencimiento, id);
CREATE INDEX idx_pos_cxp_pendientes ON cuentas_por_pagar(proveedor_id, created_at) WHERE estado = 'PENDIENTE';
CREATE INDEX idx_pos_cxp_proveedor ON cuentas_por_pagar(proveedor_id);
CREATE INDEX idx_pos_cxp_vencimiento ON cuentas_por_pagar(fecha_vencimiento) WHERE estado = 'PENDIENTE';
CREATE INDEX idx_pos_gastos_caja ON gastos(caja_id);
CREATE INDEX idx_pos_gastos_fecha ON gastos(fecha);
CREATE INDEX idx_pos_idempotencia_created_at ON pos_idempotencia(created_at);
CREATE INDEX idx_pos_liquidaciones_numero_factura ON liquidaciones_compra(numero_factura) WHERE numero_factura IS NOT NULL;
CREATE INDEX idx_pos_lotes_compra ON lotes_caducidad(compra_id, producto_id);
CREATE INDEX idx_pos_mov_inv_producto_fecha ON movimientos_inventario(producto_id, created_at);
CREATE INDEX idx_pos_mov_inv_referencia ON movimientos_inventario(referencia_id, producto_id, tipo);
CREATE INDEX idx_pos_mov_inv_tipo_fecha ON movimientos_inventario(tipo, created_at);
CREATE INDEX idx_pos_nc_detalles_nota ON nota_credito_detalles(nota_credito_id);
CREATE INDEX idx_pos_notas_credito_fecha ON notas_credito(fecha);
CREATE INDEX idx_pos_notas_credito_numero_nc ON notas_credito(numero_factura_nc) WHERE numero_factura_nc IS NOT NULL;
CREATE INDEX idx_pos_notas_credito_venta ON notas_credito(venta_id);
CREATE INDEX idx_pos_notas_debito_numero_factura ON notas_debito(numero_factura) WHERE numero_factura IS NOT NULL;
CREATE INDEX idx_pos_ordenes_fecha_ingreso ON ordenes_servicio(fecha_ingreso);
CREATE INDEX idx_pos_ordenes_mov_orden ON ordenes_servicio_movimientos(orden_id, fecha);
CREATE INDEX idx_pos_ordenes_tecnico ON ordenes_servicio(tecnico_id, fecha_ingreso);
CREATE INDEX idx_pos_pagos_cuenta_cuenta ON pagos_cuenta(cuenta_id);
CREATE INDEX idx_pos_pagos_cuenta_estado ON pagos_cuenta(estado, fecha);
CREATE INDEX idx_pos_pagos_cuenta_fecha ON pagos_cuenta(fecha);
CREATE INDEX idx_pos_pagos_proveedor_banco ON pagos_proveedor(fecha) WHERE banco_id IS NOT NULL;
CREATE INDEX idx_pos_pagos_proveedor_cuenta ON pagos_proveedor(cuenta_id, fecha);
CREATE INDEX idx_pos_pagos_proveedor_fecha ON pagos_proveedor(fecha);
CREATE INDEX idx_pos_pagos_venta_abono ON pagos_venta(venta_id, forma_pago, monto) WHERE UPPER(forma_pago) = 'ABONO';
CREATE INDEX idx_pos_pagos_venta_banco_fecha ON pagos_venta(venta_fecha) WHERE banco_id IS NOT NULL AND UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA');
CREATE INDEX idx_pos_pagos_venta_por_verificar ON pagos_venta(id) WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND (pago_estado IS NULL OR pago_estado = 'NO_APLICA');
CREATE INDEX idx_pos_pagos_venta_registrados ON pagos_venta(venta_id) WHERE pago_estado = 'REGISTRADO';
CREATE INDEX idx_pos_pagos_venta_transferencias ON pagos_venta(venta_id) WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA');
CREATE INDEX idx_pos_pagos_venta_transferencias_fecha ON pagos_venta(venta_fecha) WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA');
CREATE INDEX idx_pos_productos_categoria_nombre ON productos(categoria_id, nombre);
CREATE INDEX idx_pos_productos_codigo_p ON productos(CAST(REPLACE(codigo, 'P', '') AS INTEGER)) WHERE codigo LIKE 'P%';
CREATE INDEX idx_pos_productos_precio ON productos(precio_venta);
CREATE INDEX idx_pos_productos_sin_costo_promedio ON productos(id) WHERE costo_promedio = 0 AND precio_costo > 0;
CREATE INDEX idx_pos_productos_stock ON productos(stock_actual);
CREATE INDEX idx_pos_productos_stock_bajo ON productos(stock_actual - stock_minimo, nombre) WHERE activo = 1 AND es_servicio = 0 AND no_controla_stock = 0 AND stock_minimo > 0 AND stock_actual <= stock_minimo;
CREATE INDEX idx_pos_productos_stock_negativo ON productos(stock_actual) WHERE stock_actual < 0;
CREATE INDEX idx_pos_proveedores_activos ON proveedores(nombre) WHERE activo = 1;
CREATE INDEX idx_pos_rest_abonos_caja ON rest_pedido_abonos(caja_id, estado);
CREATE INDEX idx_pos_rest_abonos_devolucion ON rest_pedido_abonos(caja_devolucion_id);
CREATE INDEX idx_pos_rest_abonos_pedido ON rest_pedido_abonos(pedido_id);
CREATE INDEX idx_pos_rest_abonos_venta ON rest_pedido_abonos(venta_id_aplicado);
CREATE INDEX idx_pos_rest_items_cola ON rest_pedido_items(enviado_cocina, estado_cocina);
CREATE INDEX idx_pos_rest_items_pedido ON rest_pedido_items(pedido_id);
CREATE INDEX idx_pos_rest_mesas_extra_mesa ON rest_pedido_mesas_extra(mesa_id);
CREATE INDEX idx_pos_rest_mesas_zona ON rest_mesas(zona_id);
CREATE INDEX idx_pos_rest_pedidos_estado ON rest_pedidos_abiertos(estado);
CREATE INDEX idx_pos_rest_pedidos_mesa_estado ON rest_pedidos_abiertos(mesa_id, estado);
CREATE INDEX idx_pos_rest_subcuentas_pedido ON rest_subcuentas(pedido_id, numero);
CREATE INDEX idx_pos_ret_emit_numero ON retenciones_emitidas(CAST(SUBSTR(numero, 5) AS INTEGER)) WHERE numero LIKE 'RET-%';
CREATE INDEX idx_pos_ret_emit_numero_factura ON retenciones_emitidas(numero_factura);
CREATE INDEX idx_pos_retenciones_eliminadas_venta ON pos_retenciones_eliminadas(venta_id);
CREATE INDEX idx_pos_retiros_banco ON retiros_caja(fecha) WHERE banco_id IS NOT NULL;
CREATE INDEX idx_pos_retiros_fecha ON retiros_caja(fecha);
CREATE INDEX idx_pos_sri_descartados_numero ON pos_sri_numeros_descartados(cod_doc, ambiente, numero);
CREATE INDEX idx_pos_st_abonos_devolucion ON st_abonos(caja_devolucion_id);
CREATE INDEX idx_pos_st_abonos_venta ON st_abonos(venta_id_aplicado);
CREATE INDEX idx_pos_transferencias_pendientes ON transferencias_stock(producto_id) WHERE estado = 'PENDIENTE';
CREATE INDEX idx_pos_vendido_por_producto_orden ON pos_vendido_por_producto(vendido DESC, producto_id) WHERE lineas > 0;
CREATE INDEX idx_pos_venta_detalles_vendido ON venta_detalles(venta_id, producto_id, cantidad, subtotal, precio_costo, factor_unidad);
CREATE INDEX idx_pos_ventas_anuladas ON ventas(id) WHERE anulada = 1;
CREATE INDEX idx_pos_ventas_anuladas_en_su_dia ON ventas(anulada_at) WHERE anulada = 1 AND anulada_at IS NOT NULL;
CREATE INDEX idx_pos_ventas_anuladas_partidas ON ventas(anulada_at) WHERE anulada = 1 AND anulada_at IS NOT NULL AND UPPER(forma_pago) IN ('MIXTO', 'ABONO');
CREATE INDEX idx_pos_ventas_anuladas_por_banco ON ventas(anulada_at) WHERE anulada = 1 AND anulada_at IS NOT NULL AND banco_id IS NOT NULL AND UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA');
CREATE INDEX idx_pos_ventas_banco ON ventas(fecha) WHERE banco_id IS NOT NULL;
CREATE INDEX idx_pos_ventas_caja ON ventas(caja_id);
CREATE INDEX idx_pos_ventas_cajero_fecha ON ventas(COALESCE(usuario, '(sin usuario)'), fecha);
CREATE INDEX idx_pos_ventas_creada ON ventas(created_at);
CREATE INDEX idx_pos_ventas_dia_producto_sin_costo ON pos_ventas_dia_producto(dia) WHERE sin_costo != 0;
CREATE INDEX idx_pos_ventas_en_sri ON ventas(id) WHERE estado_sri = 'PENDIENTE';
CREATE INDEX idx_pos_ventas_en_sri_fecha ON ventas(fecha) WHERE estado_sri = 'PENDIENTE';
CREATE INDEX idx_pos_ventas_forma_pago_fecha ON ventas(forma_pago, fecha);
CREATE INDEX idx_pos_ventas_guias ON ventas(tipo_estado, fecha);
CREATE INDEX idx_pos_ventas_nota_venta ON ventas(CAST(SUBSTR(numero, 4) AS INTEGER)) WHERE numero LIKE 'NV-%';
CREATE INDEX idx_pos_ventas_numero_factura ON ventas(numero_factura) WHERE numero_factura IS NOT NULL;
CREATE INDEX idx_pos_ventas_pago_por_verificar ON ventas(id) WHERE pago_estado IS NULL OR pago_estado = '' OR (UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA') AND pago_estado = 'NO_APLICA');
CREATE INDEX idx_pos_ventas_pago_registrado ON ventas(fecha) WHERE pago_estado = 'REGISTRADO';
CREATE INDEX idx_pos_ventas_partidas ON ventas(fecha, forma_pago, tipo_estado, anulada, estado, tipo_documento, anulada_at) WHERE UPPER(forma_pago) IN ('MIXTO', 'ABONO');
CREATE INDEX idx_pos_ventas_sin_caja ON ventas(id) WHERE caja_id IS NULL;
CREATE INDEX idx_pos_ventas_transferencia ON ventas(id) WHERE forma_pago = 'TRANSFER';
CREATE INDEX idx_pos_ventas_transferencias ON ventas(fecha) WHERE UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA');
CREATE INDEX idx_precios_lista ON precios_producto(lista_precio_id);
CREATE INDEX idx_precios_producto ON precios_producto(producto_id);
CREATE INDEX idx_pres_barcode ON producto_presentaciones(codigo_barras) WHERE codigo_barras IS NOT NULL;
CREATE INDEX idx_pres_producto ON producto_presentaciones(producto_id, activo);
CREATE INDEX idx_productos_categoria ON productos(categoria_id);
CREATE INDEX idx_productos_nombre ON productos(nombre);
CREATE UNIQUE INDEX idx_ret_emit_clave_acceso_unique ON retenciones_emitidas(clave_acceso) WHERE clave_acceso IS NOT NULL AND clave_acceso != '';
CREATE INDEX idx_ret_emit_compra ON retenciones_emitidas(compra_id);
CREATE INDEX idx_ret_emit_det_ret ON retencion_emitida_detalles(retencion_id);
CREATE INDEX idx_ret_emit_fecha ON retenciones_emitidas(fecha_emision);
CREATE INDEX idx_ret_emit_proveedor ON retenciones_emitidas(proveedor_id);
CREATE INDEX idx_retenciones_fecha ON retenciones_recibidas(fecha_registro);
CREATE INDEX idx_retenciones_tipo ON retenciones_recibidas(tipo);
CREATE INDEX idx_retenciones_venta ON retenciones_recibidas(venta_id);
CREATE INDEX idx_st_abonos_caja ON st_abonos(caja_id);
CREATE INDEX idx_st_abonos_estado ON st_abonos(estado);
CREATE INDEX idx_st_abonos_orden ON st_abonos(orden_id);
CREATE INDEX idx_st_marcas_tipo ON st_marcas(tipo_equipo_id);
CREATE INDEX idx_st_modelos_marca ON st_modelos(marca_id);
CREATE INDEX idx_stock_est_establecimiento ON stock_establecimiento(establecimiento_id);
CREATE INDEX idx_stock_est_producto ON stock_establecimiento(producto_id);
CREATE INDEX idx_unidades_producto ON unidades_producto(producto_id);
CREATE INDEX idx_vd_combo_detalle ON venta_detalle_combo(venta_detalle_id);
CREATE INDEX idx_vehiculos_placa ON vehiculos_transporte(placa);
CREATE INDEX idx_venta_detalles_lote ON venta_detalles(lote_id);
CREATE INDEX idx_venta_detalles_venta ON venta_detalles(venta_id);
CREATE INDEX idx_ventas_cliente ON ventas(cliente_id);
CREATE INDEX idx_ventas_estado ON ventas(estado);
CREATE INDEX idx_ventas_fecha ON ventas(fecha);
CREATE INDEX idx_ventas_tipo_estado ON ventas(tipo_estado);

CREATE TRIGGER trg_pos_cajero_dia_alta AFTER INSERT ON ventas WHEN COALESCE((COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'), 0) BEGIN INSERT INTO pos_ventas_dia_cajero (dia, cajero, autorizadas) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), 1 WHERE COALESCE((COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'), 0) ON CONFLICT (dia, cajero) DO UPDATE SET autorizadas = autorizadas + 1; END;
CREATE TRIGGER trg_pos_cajero_dia_baja BEFORE DELETE ON ventas WHEN COALESCE((COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'), 0) BEGIN UPDATE pos_ventas_dia_cajero SET autorizadas = autorizadas - 1 WHERE dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)') AND COALESCE((COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'), 0); DELETE FROM pos_ventas_dia_cajero WHERE autorizadas = 0 AND dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); END;
CREATE TRIGGER trg_pos_cajero_dia_cambio AFTER UPDATE ON ventas WHEN (COALESCE((COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'), 0) IS NOT COALESCE((COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'), 0) OR (COALESCE((COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'), 0) AND (date(OLD.fecha) IS NOT date(NEW.fecha) OR OLD.usuario IS NOT NEW.usuario))) BEGIN UPDATE pos_ventas_dia_cajero SET autorizadas = autorizadas - 1 WHERE dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)') AND COALESCE((COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'), 0); DELETE FROM pos_ventas_dia_cajero WHERE autorizadas = 0 AND dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); INSERT INTO pos_ventas_dia_cajero (dia, cajero, autorizadas) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), 1 WHERE COALESCE((COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'), 0) ON CONFLICT (dia, cajero) DO UPDATE SET autorizadas = autorizadas + 1; END;
CREATE TRIGGER trg_pos_cajero_dia_linea_alta AFTER INSERT ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND (dia, cajero, producto_id) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0) FROM ventas v WHERE v.id = NEW.venta_id); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND (mes, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0) FROM ventas v WHERE v.id = NEW.venta_id); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND (anio, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0) FROM ventas v WHERE v.id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_cajero_dia_linea_baja AFTER DELETE ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND (dia, cajero, producto_id) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND (mes, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND (anio, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0) FROM ventas v WHERE v.id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_cajero_dia_linea_cambio AFTER UPDATE OF venta_id, producto_id, cantidad ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND (dia, cajero, producto_id) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND (mes, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND (anio, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(OLD.producto_id, 0) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND (dia, cajero, producto_id) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0) FROM ventas v WHERE v.id = NEW.venta_id); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND (mes, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 7), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0) FROM ventas v WHERE v.id = NEW.venta_id); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad) * 1000000) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND (anio, cajero, producto_id) = (SELECT substr(date(v.fecha), 1, 4), COALESCE(v.usuario, '(sin usuario)'), COALESCE(NEW.producto_id, 0) FROM ventas v WHERE v.id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_cajero_dia_venta_baja BEFORE DELETE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) BEGIN INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(OLD.fecha), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(OLD.fecha), 1, 7), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND mes = substr(date(OLD.fecha), 1, 7) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(OLD.fecha), 1, 4), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND anio = substr(date(OLD.fecha), 1, 4) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); END;
CREATE TRIGGER trg_pos_cajero_dia_venta_cambio AFTER UPDATE ON ventas WHEN (COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) IS NOT COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) OR (COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND (date(OLD.fecha) IS NOT date(NEW.fecha) OR OLD.usuario IS NOT NEW.usuario))) BEGIN INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(OLD.fecha), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(OLD.fecha), 1, 7), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND mes = substr(date(OLD.fecha), 1, 7) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(OLD.fecha), 1, 4), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND anio = substr(date(OLD.fecha), 1, 4) AND cajero = COALESCE(OLD.usuario, '(sin usuario)'); INSERT INTO pos_ventas_dia_cajero_producto (dia, cajero, producto_id, lineas, cantidad) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), COUNT(*), SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = NEW.id AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (dia, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_dia_cajero_producto WHERE lineas = 0 AND dia = date(NEW.fecha) AND cajero = COALESCE(NEW.usuario, '(sin usuario)'); INSERT INTO pos_ventas_mes_cajero_producto (mes, cajero, producto_id, lineas, cantidad) SELECT substr(date(NEW.fecha), 1, 7), COALESCE(NEW.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), COUNT(*), SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = NEW.id AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (mes, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_mes_cajero_producto WHERE lineas = 0 AND mes = substr(date(NEW.fecha), 1, 7) AND cajero = COALESCE(NEW.usuario, '(sin usuario)'); INSERT INTO pos_ventas_anio_cajero_producto (anio, cajero, producto_id, lineas, cantidad) SELECT substr(date(NEW.fecha), 1, 4), COALESCE(NEW.usuario, '(sin usuario)'), COALESCE(vd.producto_id, 0), COUNT(*), SUM(CAST(ROUND((vd.cantidad) * 1000000) AS INTEGER)) FROM venta_detalles vd WHERE vd.venta_id = NEW.id AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 3 ON CONFLICT (anio, cajero, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad; DELETE FROM pos_ventas_anio_cajero_producto WHERE lineas = 0 AND anio = substr(date(NEW.fecha), 1, 4) AND cajero = COALESCE(NEW.usuario, '(sin usuario)'); END;
CREATE TRIGGER trg_pos_fiado_dia_alta AFTER INSERT ON cuentas_por_cobrar BEGIN INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(NEW.created_at), 1, CAST(ROUND((COALESCE(NEW.monto_otorgado, NEW.monto_total)) * 100) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND date(NEW.created_at) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE dia = date(NEW.created_at) AND cuentas = 0; END;
CREATE TRIGGER trg_pos_fiado_dia_baja AFTER DELETE ON cuentas_por_cobrar BEGIN INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(OLD.created_at), -1, -CAST(ROUND((COALESCE(OLD.monto_otorgado, OLD.monto_total)) * 100) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND date(OLD.created_at) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE dia = date(OLD.created_at) AND cuentas = 0; END;
CREATE TRIGGER trg_pos_fiado_dia_cambio AFTER UPDATE OF venta_id, created_at, monto_otorgado, monto_total ON cuentas_por_cobrar WHEN OLD.venta_id IS NOT NEW.venta_id OR OLD.created_at IS NOT NEW.created_at OR COALESCE(OLD.monto_otorgado, OLD.monto_total) IS NOT COALESCE(NEW.monto_otorgado, NEW.monto_total) BEGIN INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(OLD.created_at), -1, -CAST(ROUND((COALESCE(OLD.monto_otorgado, OLD.monto_total)) * 100) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND date(OLD.created_at) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE dia = date(OLD.created_at) AND cuentas = 0; INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(NEW.created_at), 1, CAST(ROUND((COALESCE(NEW.monto_otorgado, NEW.monto_total)) * 100) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND date(NEW.created_at) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE dia = date(NEW.created_at) AND cuentas = 0; END;
CREATE TRIGGER trg_pos_fiado_dia_venta_alta AFTER INSERT ON ventas WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) BEGIN INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(cc.created_at), COUNT(*), SUM(CAST(ROUND((COALESCE(cc.monto_otorgado, cc.monto_total)) * 100) AS INTEGER)) FROM cuentas_por_cobrar cc WHERE cc.venta_id = NEW.id AND date(cc.created_at) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') GROUP BY 1 ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE cuentas = 0 AND dia IN (SELECT date(created_at) FROM cuentas_por_cobrar WHERE venta_id = NEW.id); END;
CREATE TRIGGER trg_pos_fiado_dia_venta_baja BEFORE DELETE ON ventas WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) BEGIN INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(cc.created_at), -COUNT(*), -SUM(CAST(ROUND((COALESCE(cc.monto_otorgado, cc.monto_total)) * 100) AS INTEGER)) FROM cuentas_por_cobrar cc WHERE cc.venta_id = OLD.id AND date(cc.created_at) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') GROUP BY 1 ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE cuentas = 0 AND dia IN (SELECT date(created_at) FROM cuentas_por_cobrar WHERE venta_id = OLD.id); END;
CREATE TRIGGER trg_pos_fiado_dia_venta_cambio AFTER UPDATE ON ventas WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) IS NOT COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) OR (COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND OLD.id IS NOT NEW.id) BEGIN INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(cc.created_at), -COUNT(*), -SUM(CAST(ROUND((COALESCE(cc.monto_otorgado, cc.monto_total)) * 100) AS INTEGER)) FROM cuentas_por_cobrar cc WHERE cc.venta_id = OLD.id AND date(cc.created_at) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') GROUP BY 1 ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE cuentas = 0 AND dia IN (SELECT date(created_at) FROM cuentas_por_cobrar WHERE venta_id = OLD.id); INSERT INTO pos_fiado_dia (dia, cuentas, credito) SELECT date(cc.created_at), COUNT(*), SUM(CAST(ROUND((COALESCE(cc.monto_otorgado, cc.monto_total)) * 100) AS INTEGER)) FROM cuentas_por_cobrar cc WHERE cc.venta_id = NEW.id AND date(cc.created_at) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') GROUP BY 1 ON CONFLICT (dia) DO UPDATE SET cuentas = cuentas + excluded.cuentas, credito = credito + excluded.credito; DELETE FROM pos_fiado_dia WHERE cuentas = 0 AND dia IN (SELECT date(created_at) FROM cuentas_por_cobrar WHERE venta_id = NEW.id); END;
CREATE TRIGGER trg_pos_filtro_dia_alta AFTER INSERT ON ventas BEGIN INSERT INTO pos_ventas_dia_filtro (dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), COALESCE(NEW.forma_pago, ''), NEW.tipo_documento, 1, COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.total) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.iva) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.subtotal_sin_iva) * 100, 6)) AS INTEGER) + CAST(ROUND(ROUND((NEW.subtotal_con_iva) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = NEW.id)) * 100, 6)) AS INTEGER) ELSE 0 END) WHERE date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia, cajero, forma, tipo) DO UPDATE SET documentos = documentos + excluded.documentos, ventas = ventas + excluded.ventas, total = total + excluded.total, iva = iva + excluded.iva, subtotal = subtotal + excluded.subtotal, descuento = descuento + excluded.descuento; DELETE FROM pos_ventas_dia_filtro WHERE documentos = 0 AND dia = date(NEW.fecha) AND cajero = COALESCE(NEW.usuario, '(sin usuario)') AND forma = COALESCE(NEW.forma_pago, '') AND tipo = NEW.tipo_documento; INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), NEW.forma_pago, NEW.tipo_documento, pv.forma_pago, 1, CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM pagos_venta pv WHERE pv.venta_id = NEW.id AND COALESCE((NEW.forma_pago IN ('MIXTO', 'ABONO') AND date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = NEW.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_filtro_dia_baja BEFORE DELETE ON ventas BEGIN INSERT INTO pos_ventas_dia_filtro (dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento) SELECT date(OLD.fecha), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(OLD.forma_pago, ''), OLD.tipo_documento, -1, -COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.total) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.iva) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.subtotal_sin_iva) * 100, 6)) AS INTEGER) + CAST(ROUND(ROUND((OLD.subtotal_con_iva) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = OLD.id)) * 100, 6)) AS INTEGER) ELSE 0 END) WHERE date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia, cajero, forma, tipo) DO UPDATE SET documentos = documentos + excluded.documentos, ventas = ventas + excluded.ventas, total = total + excluded.total, iva = iva + excluded.iva, subtotal = subtotal + excluded.subtotal, descuento = descuento + excluded.descuento; DELETE FROM pos_ventas_dia_filtro WHERE documentos = 0 AND dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)') AND forma = COALESCE(OLD.forma_pago, '') AND tipo = OLD.tipo_documento; INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(OLD.fecha), COALESCE(OLD.usuario, '(sin usuario)'), OLD.forma_pago, OLD.tipo_documento, pv.forma_pago, -1, -CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM pagos_venta pv WHERE pv.venta_id = OLD.id AND COALESCE((OLD.forma_pago IN ('MIXTO', 'ABONO') AND date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = OLD.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia = date(OLD.fecha); END;
CREATE TRIGGER trg_pos_filtro_dia_cambio AFTER UPDATE ON ventas WHEN OLD.id IS NOT NEW.id OR OLD.fecha IS NOT NEW.fecha OR OLD.usuario IS NOT NEW.usuario OR OLD.forma_pago IS NOT NEW.forma_pago OR OLD.tipo_documento IS NOT NEW.tipo_documento OR OLD.total IS NOT NEW.total OR OLD.iva IS NOT NEW.iva OR OLD.subtotal_sin_iva IS NOT NEW.subtotal_sin_iva OR OLD.subtotal_con_iva IS NOT NEW.subtotal_con_iva OR OLD.descuento IS NOT NEW.descuento OR OLD.anulada IS NOT NEW.anulada OR OLD.estado IS NOT NEW.estado OR OLD.tipo_estado IS NOT NEW.tipo_estado OR OLD.anulada_at IS NOT NEW.anulada_at BEGIN INSERT INTO pos_ventas_dia_filtro (dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento) SELECT date(OLD.fecha), COALESCE(OLD.usuario, '(sin usuario)'), COALESCE(OLD.forma_pago, ''), OLD.tipo_documento, -1, -COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.total) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.iva) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.subtotal_sin_iva) * 100, 6)) AS INTEGER) + CAST(ROUND(ROUND((OLD.subtotal_con_iva) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE((COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((OLD.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = OLD.id)) * 100, 6)) AS INTEGER) ELSE 0 END) WHERE date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia, cajero, forma, tipo) DO UPDATE SET documentos = documentos + excluded.documentos, ventas = ventas + excluded.ventas, total = total + excluded.total, iva = iva + excluded.iva, subtotal = subtotal + excluded.subtotal, descuento = descuento + excluded.descuento; DELETE FROM pos_ventas_dia_filtro WHERE documentos = 0 AND dia = date(OLD.fecha) AND cajero = COALESCE(OLD.usuario, '(sin usuario)') AND forma = COALESCE(OLD.forma_pago, '') AND tipo = OLD.tipo_documento; INSERT INTO pos_ventas_dia_filtro (dia, cajero, forma, tipo, documentos, ventas, total, iva, subtotal, descuento) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), COALESCE(NEW.forma_pago, ''), NEW.tipo_documento, 1, COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.total) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.iva) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.subtotal_sin_iva) * 100, 6)) AS INTEGER) + CAST(ROUND(ROUND((NEW.subtotal_con_iva) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE((COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) THEN CAST(ROUND(ROUND((NEW.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = NEW.id)) * 100, 6)) AS INTEGER) ELSE 0 END) WHERE date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') ON CONFLICT (dia, cajero, forma, tipo) DO UPDATE SET documentos = documentos + excluded.documentos, ventas = ventas + excluded.ventas, total = total + excluded.total, iva = iva + excluded.iva, subtotal = subtotal + excluded.subtotal, descuento = descuento + excluded.descuento; DELETE FROM pos_ventas_dia_filtro WHERE documentos = 0 AND dia = date(NEW.fecha) AND cajero = COALESCE(NEW.usuario, '(sin usuario)') AND forma = COALESCE(NEW.forma_pago, '') AND tipo = NEW.tipo_documento; INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(OLD.fecha), COALESCE(OLD.usuario, '(sin usuario)'), OLD.forma_pago, OLD.tipo_documento, pv.forma_pago, -1, -CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM pagos_venta pv WHERE pv.venta_id = OLD.id AND COALESCE((OLD.forma_pago IN ('MIXTO', 'ABONO') AND date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = OLD.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia = date(OLD.fecha); INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(NEW.fecha), COALESCE(NEW.usuario, '(sin usuario)'), NEW.forma_pago, NEW.tipo_documento, pv.forma_pago, 1, CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM pagos_venta pv WHERE pv.venta_id = NEW.id AND COALESCE((NEW.forma_pago IN ('MIXTO', 'ABONO') AND date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = NEW.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_filtro_dia_linea_alta AFTER INSERT ON venta_detalles WHEN NEW.descuento != 0 BEGIN UPDATE pos_ventas_dia_filtro SET descuento = descuento + (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = NEW.venta_id AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); END;
CREATE TRIGGER trg_pos_filtro_dia_linea_antes_alta BEFORE INSERT ON venta_detalles WHEN NEW.descuento != 0 BEGIN UPDATE pos_ventas_dia_filtro SET descuento = descuento - (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = NEW.venta_id AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); END;
CREATE TRIGGER trg_pos_filtro_dia_linea_antes_baja BEFORE DELETE ON venta_detalles WHEN OLD.descuento != 0 BEGIN UPDATE pos_ventas_dia_filtro SET descuento = descuento - (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = OLD.venta_id AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); END;
CREATE TRIGGER trg_pos_filtro_dia_linea_antes_cambio BEFORE UPDATE OF venta_id, descuento ON venta_detalles BEGIN UPDATE pos_ventas_dia_filtro SET descuento = descuento - (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = OLD.venta_id AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); UPDATE pos_ventas_dia_filtro SET descuento = descuento - (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); END;
CREATE TRIGGER trg_pos_filtro_dia_linea_baja AFTER DELETE ON venta_detalles WHEN OLD.descuento != 0 BEGIN UPDATE pos_ventas_dia_filtro SET descuento = descuento + (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = OLD.venta_id AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); END;
CREATE TRIGGER trg_pos_filtro_dia_linea_cambio AFTER UPDATE OF venta_id, descuento ON venta_detalles BEGIN UPDATE pos_ventas_dia_filtro SET descuento = descuento + (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = OLD.venta_id AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); UPDATE pos_ventas_dia_filtro SET descuento = descuento + (SELECT CAST(ROUND(ROUND((v.descuento + (SELECT TOTAL(vd.descuento) FROM venta_detalles vd WHERE vd.venta_id = v.id)) * 100, 6)) AS INTEGER) FROM ventas v WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)) WHERE (dia, cajero, forma, tipo) = (SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), COALESCE(v.forma_pago, ''), v.tipo_documento FROM ventas v WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND date(v.fecha) IS NOT NULL AND COALESCE((COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)); END;
CREATE TRIGGER trg_pos_filtro_dia_parte_alta AFTER INSERT ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, 1, CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = NEW.venta_id AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_filtro_dia_parte_antes_alta BEFORE INSERT ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, -1, -CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = NEW.venta_id AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_filtro_dia_parte_antes_baja BEFORE DELETE ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, -1, -CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = OLD.venta_id AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_filtro_dia_parte_antes_cambio BEFORE UPDATE OF venta_id, forma_pago, monto ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, -1, -CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = OLD.venta_id AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, -1, -CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)); END;
CREATE TRIGGER trg_pos_filtro_dia_parte_baja AFTER DELETE ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, 1, CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = OLD.venta_id AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_filtro_dia_parte_cambio AFTER UPDATE OF venta_id, forma_pago, monto ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, 1, CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = OLD.venta_id AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); INSERT INTO pos_ventas_dia_filtro_partes (dia, cajero, forma, tipo, forma_parte, ventas, monto) SELECT date(v.fecha), COALESCE(v.usuario, '(sin usuario)'), v.forma_pago, v.tipo_documento, pv.forma_pago, 1, CAST(ROUND(ROUND((TOTAL(pv.monto)) * 100, 6)) AS INTEGER) FROM ventas v CROSS JOIN pagos_venta pv ON pv.venta_id = v.id WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND COALESCE((v.forma_pago IN ('MIXTO', 'ABONO') AND date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') AND NOT EXISTS (SELECT 1 FROM pagos_venta x WHERE x.venta_id = v.id AND UPPER(x.forma_pago) = 'ABONO')), 0) GROUP BY pv.forma_pago ON CONFLICT (dia, cajero, forma, tipo, forma_parte) DO UPDATE SET ventas = ventas + excluded.ventas, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_filtro_partes WHERE ventas = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)); END;
CREATE TRIGGER trg_pos_iva_dia_alta AFTER INSERT ON ventas WHEN COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0) BEGIN INSERT INTO pos_ventas_dia_iva (dia, documentos, base_0, base_gravada, iva) SELECT date(NEW.fecha), 1, CAST(ROUND((COALESCE(NEW.subtotal_sin_iva, 0)) * 100) AS INTEGER), CAST(ROUND((COALESCE(NEW.subtotal_con_iva, 0)) * 100) AS INTEGER), CAST(ROUND((COALESCE(NEW.iva, 0)) * 100) AS INTEGER) WHERE COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0) ON CONFLICT (dia) DO UPDATE SET documentos = documentos + excluded.documentos, base_0 = base_0 + excluded.base_0, base_gravada = base_gravada + excluded.base_gravada, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva WHERE documentos = 0 AND dia = date(NEW.fecha); INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, 1, base, iva FROM (SELECT date(NEW.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(NEW.subtotal_con_iva, l.b) ELSE COALESCE(NEW.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN NEW.iva ELSE NEW.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = NEW.id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l WHERE COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_iva_dia_baja BEFORE DELETE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (OLD.tipo_documento != 'FACTURA' OR (OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'))), 0) BEGIN INSERT INTO pos_ventas_dia_iva (dia, documentos, base_0, base_gravada, iva) SELECT date(OLD.fecha), -1, -CAST(ROUND((COALESCE(OLD.subtotal_sin_iva, 0)) * 100) AS INTEGER), -CAST(ROUND((COALESCE(OLD.subtotal_con_iva, 0)) * 100) AS INTEGER), -CAST(ROUND((COALESCE(OLD.iva, 0)) * 100) AS INTEGER) WHERE COALESCE((date(OLD.fecha) IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (OLD.tipo_documento != 'FACTURA' OR (OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'))), 0) ON CONFLICT (dia) DO UPDATE SET documentos = documentos + excluded.documentos, base_0 = base_0 + excluded.base_0, base_gravada = base_gravada + excluded.base_gravada, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva WHERE documentos = 0 AND dia = date(OLD.fecha); INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, -1, -base, -iva FROM (SELECT date(OLD.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(OLD.subtotal_con_iva, l.b) ELSE COALESCE(OLD.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN OLD.iva ELSE OLD.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = OLD.id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l WHERE COALESCE((date(OLD.fecha) IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (OLD.tipo_documento != 'FACTURA' OR (OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia = date(OLD.fecha); END;
CREATE TRIGGER trg_pos_iva_dia_cambio AFTER UPDATE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (OLD.tipo_documento != 'FACTURA' OR (OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'))), 0) IS NOT COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0) OR (COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0) AND (date(OLD.fecha) IS NOT date(NEW.fecha) OR OLD.id IS NOT NEW.id OR OLD.subtotal_sin_iva IS NOT NEW.subtotal_sin_iva OR OLD.subtotal_con_iva IS NOT NEW.subtotal_con_iva OR OLD.iva IS NOT NEW.iva)) BEGIN INSERT INTO pos_ventas_dia_iva (dia, documentos, base_0, base_gravada, iva) SELECT date(OLD.fecha), -1, -CAST(ROUND((COALESCE(OLD.subtotal_sin_iva, 0)) * 100) AS INTEGER), -CAST(ROUND((COALESCE(OLD.subtotal_con_iva, 0)) * 100) AS INTEGER), -CAST(ROUND((COALESCE(OLD.iva, 0)) * 100) AS INTEGER) WHERE COALESCE((date(OLD.fecha) IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (OLD.tipo_documento != 'FACTURA' OR (OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'))), 0) ON CONFLICT (dia) DO UPDATE SET documentos = documentos + excluded.documentos, base_0 = base_0 + excluded.base_0, base_gravada = base_gravada + excluded.base_gravada, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva WHERE documentos = 0 AND dia = date(OLD.fecha); INSERT INTO pos_ventas_dia_iva (dia, documentos, base_0, base_gravada, iva) SELECT date(NEW.fecha), 1, CAST(ROUND((COALESCE(NEW.subtotal_sin_iva, 0)) * 100) AS INTEGER), CAST(ROUND((COALESCE(NEW.subtotal_con_iva, 0)) * 100) AS INTEGER), CAST(ROUND((COALESCE(NEW.iva, 0)) * 100) AS INTEGER) WHERE COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0) ON CONFLICT (dia) DO UPDATE SET documentos = documentos + excluded.documentos, base_0 = base_0 + excluded.base_0, base_gravada = base_gravada + excluded.base_gravada, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva WHERE documentos = 0 AND dia = date(NEW.fecha); INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, -1, -base, -iva FROM (SELECT date(OLD.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(OLD.subtotal_con_iva, l.b) ELSE COALESCE(OLD.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN OLD.iva ELSE OLD.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = OLD.id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l WHERE COALESCE((date(OLD.fecha) IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (OLD.tipo_documento != 'FACTURA' OR (OLD.tipo_documento = 'FACTURA' AND OLD.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia = date(OLD.fecha); INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, 1, base, iva FROM (SELECT date(NEW.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(NEW.subtotal_con_iva, l.b) ELSE COALESCE(NEW.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN NEW.iva ELSE NEW.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = NEW.id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l WHERE COALESCE((date(NEW.fecha) IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (NEW.tipo_documento != 'FACTURA' OR (NEW.tipo_documento = 'FACTURA' AND NEW.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_iva_dia_linea_alta AFTER INSERT ON venta_detalles WHEN NEW.iva_porcentaje > 0 BEGIN INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, 1, base, iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = NEW.venta_id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_iva_dia_linea_antes_alta BEFORE INSERT ON venta_detalles WHEN NEW.iva_porcentaje > 0 BEGIN INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, -1, -base, -iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = NEW.venta_id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_iva_dia_linea_antes_baja BEFORE DELETE ON venta_detalles WHEN OLD.iva_porcentaje > 0 BEGIN INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, -1, -base, -iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = OLD.venta_id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_iva_dia_linea_antes_cambio BEFORE UPDATE OF venta_id, iva_porcentaje, subtotal ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, -1, -base, -iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = OLD.venta_id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, -1, -base, -iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)); END;
CREATE TRIGGER trg_pos_iva_dia_linea_baja AFTER DELETE ON venta_detalles WHEN OLD.iva_porcentaje > 0 BEGIN INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, 1, base, iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = OLD.venta_id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_iva_dia_linea_cambio AFTER UPDATE OF venta_id, iva_porcentaje, subtotal ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, 1, base, iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = OLD.venta_id AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = OLD.venta_id); INSERT INTO pos_ventas_dia_iva_tarifa (dia, tarifa, documentos, base, iva) SELECT dia, tarifa, 1, base, iva FROM (SELECT date(v.fecha) AS dia, l.t AS tarifa, CAST(ROUND((CASE WHEN l.n = 1 OR l.bt = 0 THEN COALESCE(v.subtotal_con_iva, l.b) ELSE COALESCE(v.subtotal_con_iva, l.bt) * l.b / l.bt END) * 100000000) AS INTEGER) AS base, CAST(ROUND((CASE WHEN l.n = 1 OR l.bxt = 0 THEN v.iva ELSE v.iva * l.b * l.t / l.bxt END) * 100000000) AS INTEGER) AS iva FROM ventas v JOIN (SELECT d.venta_id AS vid, d.iva_porcentaje AS t, SUM(d.subtotal) AS b, COUNT(*) OVER w AS n, SUM(SUM(d.subtotal)) OVER w AS bt, SUM(SUM(d.subtotal) * d.iva_porcentaje) OVER w AS bxt FROM venta_detalles d WHERE d.venta_id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND d.iva_porcentaje > 0 GROUP BY d.venta_id, d.iva_porcentaje WINDOW w AS (PARTITION BY d.venta_id)) l ON l.vid = v.id WHERE v.id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END) AND COALESCE((date(v.fecha) IS NOT NULL AND (COALESCE(v.anulada, 0) = 0 OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND (v.tipo_documento != 'FACTURA' OR (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA'))), 0)) WHERE true ON CONFLICT (dia, tarifa) DO UPDATE SET documentos = documentos + excluded.documentos, base = base + excluded.base, iva = iva + excluded.iva; DELETE FROM pos_ventas_dia_iva_tarifa WHERE documentos = 0 AND dia IN (SELECT date(fecha) FROM ventas WHERE id = (CASE WHEN NEW.venta_id IS NOT OLD.venta_id THEN NEW.venta_id END)); END;
CREATE TRIGGER trg_pos_kardex_dia_alta AFTER INSERT ON movimientos_inventario BEGIN INSERT INTO pos_movimientos_dia (dia, movimientos, entradas, salidas, valor_entradas, valor_salidas) SELECT substr(NEW.created_at, 1, 10), 1, (CASE WHEN NEW.cantidad > 0 THEN CAST(ROUND(ABS(NEW.cantidad) * 1000000) AS INTEGER) ELSE 0 END), (CASE WHEN NEW.cantidad > 0 THEN 0 ELSE CAST(ROUND(ABS(NEW.cantidad) * 1000000) AS INTEGER) END), (CASE WHEN NEW.cantidad > 0 THEN CAST(ROUND(ROUND((COALESCE(NEW.costo_unitario, 0) * ABS(NEW.cantidad)) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN NEW.cantidad > 0 THEN 0 ELSE CAST(ROUND(ROUND((COALESCE(NEW.costo_unitario, 0) * ABS(NEW.cantidad)) * 100, 6)) AS INTEGER) END) WHERE EXISTS (SELECT 1 FROM productos p WHERE p.id = NEW.producto_id) ON CONFLICT (dia) DO UPDATE SET movimientos = movimientos + excluded.movimientos, entradas = entradas + excluded.entradas, salidas = salidas + excluded.salidas, valor_entradas = valor_entradas + excluded.valor_entradas, valor_salidas = valor_salidas + excluded.valor_salidas; DELETE FROM pos_movimientos_dia WHERE movimientos = 0 AND dia = substr(NEW.created_at, 1, 10); END;
CREATE TRIGGER trg_pos_kardex_dia_baja BEFORE DELETE ON movimientos_inventario BEGIN INSERT INTO pos_movimientos_dia (dia, movimientos, entradas, salidas, valor_entradas, valor_salidas) SELECT substr(OLD.created_at, 1, 10), -1, -(CASE WHEN OLD.cantidad > 0 THEN CAST(ROUND(ABS(OLD.cantidad) * 1000000) AS INTEGER) ELSE 0 END), -(CASE WHEN OLD.cantidad > 0 THEN 0 ELSE CAST(ROUND(ABS(OLD.cantidad) * 1000000) AS INTEGER) END), -(CASE WHEN OLD.cantidad > 0 THEN CAST(ROUND(ROUND((COALESCE(OLD.costo_unitario, 0) * ABS(OLD.cantidad)) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN OLD.cantidad > 0 THEN 0 ELSE CAST(ROUND(ROUND((COALESCE(OLD.costo_unitario, 0) * ABS(OLD.cantidad)) * 100, 6)) AS INTEGER) END) WHERE EXISTS (SELECT 1 FROM productos p WHERE p.id = OLD.producto_id) ON CONFLICT (dia) DO UPDATE SET movimientos = movimientos + excluded.movimientos, entradas = entradas + excluded.entradas, salidas = salidas + excluded.salidas, valor_entradas = valor_entradas + excluded.valor_entradas, valor_salidas = valor_salidas + excluded.valor_salidas; DELETE FROM pos_movimientos_dia WHERE movimientos = 0 AND dia = substr(OLD.created_at, 1, 10); END;
CREATE TRIGGER trg_pos_kardex_dia_cambio AFTER UPDATE OF producto_id, cantidad, costo_unitario, created_at ON movimientos_inventario BEGIN INSERT INTO pos_movimientos_dia (dia, movimientos, entradas, salidas, valor_entradas, valor_salidas) SELECT substr(OLD.created_at, 1, 10), -1, -(CASE WHEN OLD.cantidad > 0 THEN CAST(ROUND(ABS(OLD.cantidad) * 1000000) AS INTEGER) ELSE 0 END), -(CASE WHEN OLD.cantidad > 0 THEN 0 ELSE CAST(ROUND(ABS(OLD.cantidad) * 1000000) AS INTEGER) END), -(CASE WHEN OLD.cantidad > 0 THEN CAST(ROUND(ROUND((COALESCE(OLD.costo_unitario, 0) * ABS(OLD.cantidad)) * 100, 6)) AS INTEGER) ELSE 0 END), -(CASE WHEN OLD.cantidad > 0 THEN 0 ELSE CAST(ROUND(ROUND((COALESCE(OLD.costo_unitario, 0) * ABS(OLD.cantidad)) * 100, 6)) AS INTEGER) END) WHERE EXISTS (SELECT 1 FROM productos p WHERE p.id = OLD.producto_id) ON CONFLICT (dia) DO UPDATE SET movimientos = movimientos + excluded.movimientos, entradas = entradas + excluded.entradas, salidas = salidas + excluded.salidas, valor_entradas = valor_entradas + excluded.valor_entradas, valor_salidas = valor_salidas + excluded.valor_salidas; DELETE FROM pos_movimientos_dia WHERE movimientos = 0 AND dia = substr(OLD.created_at, 1, 10); INSERT INTO pos_movimientos_dia (dia, movimientos, entradas, salidas, valor_entradas, valor_salidas) SELECT substr(NEW.created_at, 1, 10), 1, (CASE WHEN NEW.cantidad > 0 THEN CAST(ROUND(ABS(NEW.cantidad) * 1000000) AS INTEGER) ELSE 0 END), (CASE WHEN NEW.cantidad > 0 THEN 0 ELSE CAST(ROUND(ABS(NEW.cantidad) * 1000000) AS INTEGER) END), (CASE WHEN NEW.cantidad > 0 THEN CAST(ROUND(ROUND((COALESCE(NEW.costo_unitario, 0) * ABS(NEW.cantidad)) * 100, 6)) AS INTEGER) ELSE 0 END), (CASE WHEN NEW.cantidad > 0 THEN 0 ELSE CAST(ROUND(ROUND((COALESCE(NEW.costo_unitario, 0) * ABS(NEW.cantidad)) * 100, 6)) AS INTEGER) END) WHERE EXISTS (SELECT 1 FROM productos p WHERE p.id = NEW.producto_id) ON CONFLICT (dia) DO UPDATE SET movimientos = movimientos + excluded.movimientos, entradas = entradas + excluded.entradas, salidas = salidas + excluded.salidas, valor_entradas = valor_entradas + excluded.valor_entradas, valor_salidas = valor_salidas + excluded.valor_salidas; DELETE FROM pos_movimientos_dia WHERE movimientos = 0 AND dia = substr(NEW.created_at, 1, 10); END;
CREATE TRIGGER trg_pos_libro_dia_alta AFTER INSERT ON ventas WHEN COALESCE((NEW.fecha IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.forma_pago != 'CREDITO'), 0) BEGIN INSERT INTO pos_ventas_dia_libro (dia, ventas, total) SELECT substr(NEW.fecha, 1, 10), 1, CAST(ROUND(ROUND((NEW.total) * 100, 6)) AS INTEGER) WHERE COALESCE((NEW.fecha IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.forma_pago != 'CREDITO'), 0) ON CONFLICT (dia) DO UPDATE SET ventas = ventas + excluded.ventas, total = total + excluded.total; DELETE FROM pos_ventas_dia_libro WHERE ventas = 0 AND dia = substr(NEW.fecha, 1, 10); END;
CREATE TRIGGER trg_pos_libro_dia_baja BEFORE DELETE ON ventas WHEN COALESCE((OLD.fecha IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND OLD.forma_pago != 'CREDITO'), 0) BEGIN INSERT INTO pos_ventas_dia_libro (dia, ventas, total) SELECT substr(OLD.fecha, 1, 10), -1, -CAST(ROUND(ROUND((OLD.total) * 100, 6)) AS INTEGER) WHERE COALESCE((OLD.fecha IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND OLD.forma_pago != 'CREDITO'), 0) ON CONFLICT (dia) DO UPDATE SET ventas = ventas + excluded.ventas, total = total + excluded.total; DELETE FROM pos_ventas_dia_libro WHERE ventas = 0 AND dia = substr(OLD.fecha, 1, 10); END;
CREATE TRIGGER trg_pos_libro_dia_cambio AFTER UPDATE ON ventas WHEN COALESCE((OLD.fecha IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND OLD.forma_pago != 'CREDITO'), 0) IS NOT COALESCE((NEW.fecha IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.forma_pago != 'CREDITO'), 0) OR (COALESCE((NEW.fecha IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.forma_pago != 'CREDITO'), 0) AND (substr(OLD.fecha, 1, 10) IS NOT substr(NEW.fecha, 1, 10) OR OLD.total IS NOT NEW.total)) BEGIN INSERT INTO pos_ventas_dia_libro (dia, ventas, total) SELECT substr(OLD.fecha, 1, 10), -1, -CAST(ROUND(ROUND((OLD.total) * 100, 6)) AS INTEGER) WHERE COALESCE((OLD.fecha IS NOT NULL AND (COALESCE(OLD.anulada, 0) = 0 OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND OLD.forma_pago != 'CREDITO'), 0) ON CONFLICT (dia) DO UPDATE SET ventas = ventas + excluded.ventas, total = total + excluded.total; DELETE FROM pos_ventas_dia_libro WHERE ventas = 0 AND dia = substr(OLD.fecha, 1, 10); INSERT INTO pos_ventas_dia_libro (dia, ventas, total) SELECT substr(NEW.fecha, 1, 10), 1, CAST(ROUND(ROUND((NEW.total) * 100, 6)) AS INTEGER) WHERE COALESCE((NEW.fecha IS NOT NULL AND (COALESCE(NEW.anulada, 0) = 0 OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento IN ('NOTA_VENTA', 'FACTURA') AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND NEW.forma_pago != 'CREDITO'), 0) ON CONFLICT (dia) DO UPDATE SET ventas = ventas + excluded.ventas, total = total + excluded.total; DELETE FROM pos_ventas_dia_libro WHERE ventas = 0 AND dia = substr(NEW.fecha, 1, 10); END;
CREATE TRIGGER trg_pos_parte_fecha_alta AFTER INSERT ON pagos_venta BEGIN UPDATE pagos_venta SET venta_fecha = (SELECT v.fecha FROM ventas v WHERE v.id = NEW.venta_id) WHERE id = NEW.id; END;
CREATE TRIGGER trg_pos_parte_fecha_cambio AFTER UPDATE OF venta_id ON pagos_venta BEGIN UPDATE pagos_venta SET venta_fecha = (SELECT v.fecha FROM ventas v WHERE v.id = NEW.venta_id) WHERE id = NEW.id; END;
CREATE TRIGGER trg_pos_parte_fecha_venta AFTER UPDATE OF fecha ON ventas WHEN OLD.fecha IS NOT NEW.fecha BEGIN UPDATE pagos_venta SET venta_fecha = NEW.fecha WHERE venta_id = NEW.id; END;
CREATE TRIGGER trg_pos_partes_dia_alta AFTER INSERT ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(v.fecha), UPPER(NEW.forma_pago), 1, CAST(ROUND((NEW.monto) * 100) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND UPPER(NEW.forma_pago) != 'ABONO' AND COALESCE((UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND forma = UPPER(NEW.forma_pago) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_partes_dia_baja AFTER DELETE ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(v.fecha), UPPER(OLD.forma_pago), -1, -CAST(ROUND((OLD.monto) * 100) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND UPPER(OLD.forma_pago) != 'ABONO' AND COALESCE((UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND forma = UPPER(OLD.forma_pago) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_partes_dia_cambio AFTER UPDATE OF venta_id, forma_pago, monto ON pagos_venta BEGIN INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(v.fecha), UPPER(OLD.forma_pago), -1, -CAST(ROUND((OLD.monto) * 100) AS INTEGER) FROM ventas v WHERE v.id = OLD.venta_id AND UPPER(OLD.forma_pago) != 'ABONO' AND COALESCE((UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND forma = UPPER(OLD.forma_pago) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(v.fecha), UPPER(NEW.forma_pago), 1, CAST(ROUND((NEW.monto) * 100) AS INTEGER) FROM ventas v WHERE v.id = NEW.venta_id AND UPPER(NEW.forma_pago) != 'ABONO' AND COALESCE((UPPER(v.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND forma = UPPER(NEW.forma_pago) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_partes_dia_venta_alta AFTER INSERT ON ventas WHEN COALESCE((UPPER(NEW.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) BEGIN INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(NEW.fecha), UPPER(pv.forma_pago), COUNT(*), SUM(CAST(ROUND((pv.monto) * 100) AS INTEGER)) FROM pagos_venta pv WHERE pv.venta_id = NEW.id AND UPPER(pv.forma_pago) != 'ABONO' AND COALESCE((UPPER(NEW.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) GROUP BY 2 ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_partes_dia_venta_baja BEFORE DELETE ON ventas WHEN COALESCE((UPPER(OLD.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) BEGIN INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(OLD.fecha), UPPER(pv.forma_pago), -COUNT(*), -SUM(CAST(ROUND((pv.monto) * 100) AS INTEGER)) FROM pagos_venta pv WHERE pv.venta_id = OLD.id AND UPPER(pv.forma_pago) != 'ABONO' AND COALESCE((UPPER(OLD.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) GROUP BY 2 ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND dia = date(OLD.fecha); END;
CREATE TRIGGER trg_pos_partes_dia_venta_cambio AFTER UPDATE ON ventas WHEN COALESCE((UPPER(OLD.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) IS NOT COALESCE((UPPER(NEW.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) OR (COALESCE((UPPER(NEW.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) AND (OLD.fecha IS NOT NEW.fecha OR OLD.id IS NOT NEW.id)) BEGIN INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(OLD.fecha), UPPER(pv.forma_pago), -COUNT(*), -SUM(CAST(ROUND((pv.monto) * 100) AS INTEGER)) FROM pagos_venta pv WHERE pv.venta_id = OLD.id AND UPPER(pv.forma_pago) != 'ABONO' AND COALESCE((UPPER(OLD.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) GROUP BY 2 ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND dia = date(OLD.fecha); INSERT INTO pos_ventas_dia_partes (dia, forma, partes, monto) SELECT date(NEW.fecha), UPPER(pv.forma_pago), COUNT(*), SUM(CAST(ROUND((pv.monto) * 100) AS INTEGER)) FROM pagos_venta pv WHERE pv.venta_id = NEW.id AND UPPER(pv.forma_pago) != 'ABONO' AND COALESCE((UPPER(NEW.forma_pago) IN ('MIXTO', 'ABONO') AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0)), 0) GROUP BY 2 ON CONFLICT (dia, forma) DO UPDATE SET partes = partes + excluded.partes, monto = monto + excluded.monto; DELETE FROM pos_ventas_dia_partes WHERE partes = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_vendido_linea_alta AFTER INSERT ON venta_detalles WHEN NEW.producto_id IS NOT NULL AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA' AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')) BEGIN INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas) VALUES (NEW.producto_id, CAST(ROUND((NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER), 1) ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + 1; END;
CREATE TRIGGER trg_pos_vendido_linea_baja AFTER DELETE ON venta_detalles WHEN OLD.producto_id IS NOT NULL AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA' AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')) BEGIN UPDATE pos_vendido_por_producto SET vendido = vendido - CAST(ROUND((OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER), lineas = lineas - 1 WHERE producto_id = OLD.producto_id; DELETE FROM pos_vendido_por_producto WHERE producto_id = OLD.producto_id AND lineas = 0; END;
CREATE TRIGGER trg_pos_vendido_linea_cambio AFTER UPDATE OF venta_id, producto_id, cantidad, factor_unidad ON venta_detalles WHEN OLD.venta_id IS NOT NEW.venta_id OR OLD.producto_id IS NOT NEW.producto_id OR OLD.cantidad IS NOT NEW.cantidad OR OLD.factor_unidad IS NOT NEW.factor_unidad BEGIN UPDATE pos_vendido_por_producto SET vendido = vendido - CAST(ROUND((OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER), lineas = lineas - 1 WHERE producto_id = OLD.producto_id AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA' AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')); DELETE FROM pos_vendido_por_producto WHERE producto_id = OLD.producto_id AND lineas = 0; INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas) SELECT NEW.producto_id, CAST(ROUND((NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER), 1 WHERE NEW.producto_id IS NOT NULL AND EXISTS (SELECT 1 FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA' AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')) ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + 1; END;
CREATE TRIGGER trg_pos_vendido_venta_baja BEFORE DELETE ON ventas WHEN COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA' AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') BEGIN INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas) SELECT vd.producto_id, -SUM(CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER)), -COUNT(*) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND vd.producto_id IS NOT NULL GROUP BY vd.producto_id ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + excluded.lineas; DELETE FROM pos_vendido_por_producto WHERE lineas = 0 AND producto_id IN (SELECT producto_id FROM venta_detalles WHERE venta_id = OLD.id); END;
CREATE TRIGGER trg_pos_vendido_venta_cambio AFTER UPDATE OF anulada, estado, tipo_estado, tipo_documento ON ventas WHEN (COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA' AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')) IS NOT (COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA' AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')) BEGIN INSERT INTO pos_vendido_por_producto (producto_id, vendido, lineas) SELECT vd.producto_id, CASE WHEN COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA' AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') THEN 1 ELSE -1 END * SUM(CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER)), CASE WHEN COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA' AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR') THEN 1 ELSE -1 END * COUNT(*) FROM venta_detalles vd WHERE vd.venta_id = NEW.id AND vd.producto_id IS NOT NULL GROUP BY vd.producto_id ON CONFLICT (producto_id) DO UPDATE SET vendido = vendido + excluded.vendido, lineas = lineas + excluded.lineas; DELETE FROM pos_vendido_por_producto WHERE lineas = 0 AND producto_id IN (SELECT producto_id FROM venta_detalles WHERE venta_id = NEW.id); END;
CREATE TRIGGER trg_pos_ventas_dia_alta AFTER INSERT ON ventas WHEN COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) BEGIN INSERT INTO pos_ventas_dia (dia, forma, ventas, total, sin_iva) SELECT date(NEW.fecha), UPPER(NEW.forma_pago), 1, CAST(ROUND((NEW.total) * 100) AS INTEGER), CAST(ROUND((NEW.total - NEW.iva) * 100) AS INTEGER) WHERE COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, forma) DO UPDATE SET ventas = ventas + 1, total = total + excluded.total, sin_iva = sin_iva + excluded.sin_iva; END;
CREATE TRIGGER trg_pos_ventas_dia_baja BEFORE DELETE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) BEGIN UPDATE pos_ventas_dia SET ventas = ventas - 1, total = total - CAST(ROUND((OLD.total) * 100) AS INTEGER), sin_iva = sin_iva - CAST(ROUND((OLD.total - OLD.iva) * 100) AS INTEGER) WHERE dia = date(OLD.fecha) AND forma = UPPER(OLD.forma_pago) AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0); DELETE FROM pos_ventas_dia WHERE dia = date(OLD.fecha) AND forma = UPPER(OLD.forma_pago) AND ventas = 0; END;
CREATE TRIGGER trg_pos_ventas_dia_cambio AFTER UPDATE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) IS NOT COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) OR (COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND (OLD.fecha IS NOT NEW.fecha OR OLD.forma_pago IS NOT NEW.forma_pago OR OLD.total IS NOT NEW.total OR OLD.iva IS NOT NEW.iva)) BEGIN UPDATE pos_ventas_dia SET ventas = ventas - 1, total = total - CAST(ROUND((OLD.total) * 100) AS INTEGER), sin_iva = sin_iva - CAST(ROUND((OLD.total - OLD.iva) * 100) AS INTEGER) WHERE dia = date(OLD.fecha) AND forma = UPPER(OLD.forma_pago) AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0); DELETE FROM pos_ventas_dia WHERE dia = date(OLD.fecha) AND forma = UPPER(OLD.forma_pago) AND ventas = 0; INSERT INTO pos_ventas_dia (dia, forma, ventas, total, sin_iva) SELECT date(NEW.fecha), UPPER(NEW.forma_pago), 1, CAST(ROUND((NEW.total) * 100) AS INTEGER), CAST(ROUND((NEW.total - NEW.iva) * 100) AS INTEGER) WHERE COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, forma) DO UPDATE SET ventas = ventas + 1, total = total + excluded.total, sin_iva = sin_iva + excluded.sin_iva; END;
CREATE TRIGGER trg_pos_ventas_dia_linea_alta AFTER INSERT ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(v.fecha), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER), CAST(ROUND((NEW.subtotal) * 100) AS INTEGER), (CASE WHEN COALESCE(NEW.precio_costo, 0) > 0 THEN CAST(ROUND((NEW.precio_costo * NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE(NEW.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND producto_id = COALESCE(NEW.producto_id, 0) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = NEW.venta_id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(v.fecha), 1, (CASE WHEN COALESCE(NEW.precio_costo, 0) > 0 THEN CAST(ROUND((NEW.precio_costo * NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_ventas_dia_linea_baja AFTER DELETE ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(v.fecha), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER), -CAST(ROUND((OLD.subtotal) * 100) AS INTEGER), -(CASE WHEN COALESCE(OLD.precio_costo, 0) > 0 THEN CAST(ROUND((OLD.precio_costo * OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE(OLD.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND producto_id = COALESCE(OLD.producto_id, 0) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(v.fecha), -1, -(CASE WHEN COALESCE(OLD.precio_costo, 0) > 0 THEN CAST(ROUND((OLD.precio_costo * OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = OLD.venta_id); END;
CREATE TRIGGER trg_pos_ventas_dia_linea_cambio AFTER UPDATE OF venta_id, producto_id, cantidad, factor_unidad, subtotal, precio_costo ON venta_detalles BEGIN INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(v.fecha), COALESCE(OLD.producto_id, 0), -1, -CAST(ROUND((OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER), -CAST(ROUND((OLD.subtotal) * 100) AS INTEGER), -(CASE WHEN COALESCE(OLD.precio_costo, 0) > 0 THEN CAST(ROUND((OLD.precio_costo * OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), -(CASE WHEN COALESCE(OLD.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND producto_id = COALESCE(OLD.producto_id, 0) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(v.fecha), -1, -(CASE WHEN COALESCE(OLD.precio_costo, 0) > 0 THEN CAST(ROUND((OLD.precio_costo * OLD.cantidad * COALESCE(OLD.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM ventas v WHERE v.id = OLD.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = OLD.venta_id); INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(v.fecha), COALESCE(NEW.producto_id, 0), 1, CAST(ROUND((NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER), CAST(ROUND((NEW.subtotal) * 100) AS INTEGER), (CASE WHEN COALESCE(NEW.precio_costo, 0) > 0 THEN CAST(ROUND((NEW.precio_costo * NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), (CASE WHEN COALESCE(NEW.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND producto_id = COALESCE(NEW.producto_id, 0) AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = NEW.venta_id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(v.fecha), 1, (CASE WHEN COALESCE(NEW.precio_costo, 0) > 0 THEN CAST(ROUND((NEW.precio_costo * NEW.cantidad * COALESCE(NEW.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM ventas v WHERE v.id = NEW.venta_id AND COALESCE((date(v.fecha) IS NOT NULL AND COALESCE(v.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(v.anulada, 0) = 0 AND COALESCE(v.estado, '') != 'ANULADA') OR COALESCE((v.anulada = 1 AND substr(v.anulada_at, 1, 7) > substr(v.fecha, 1, 7)), 0)) AND v.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = (SELECT date(v.fecha) FROM ventas v WHERE v.id = NEW.venta_id); END;
CREATE TRIGGER trg_pos_ventas_dia_venta_baja BEFORE DELETE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) BEGIN INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(OLD.fecha), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER)), -SUM(CAST(ROUND((vd.subtotal) * 100) AS INTEGER)), -SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN CAST(ROUND((vd.precio_costo * vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), -SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 2 ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND dia = date(OLD.fecha) AND producto_id IN (SELECT COALESCE(producto_id, 0) FROM venta_detalles WHERE venta_id = OLD.id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(OLD.fecha), -COUNT(*), -SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN CAST(ROUND((vd.precio_costo * vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) HAVING COUNT(*) > 0 ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = date(OLD.fecha); END;
CREATE TRIGGER trg_pos_ventas_dia_venta_cambio AFTER UPDATE ON ventas WHEN COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) IS NOT COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) OR (COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) AND OLD.fecha IS NOT NEW.fecha) BEGIN INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(OLD.fecha), COALESCE(vd.producto_id, 0), -COUNT(*), -SUM(CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER)), -SUM(CAST(ROUND((vd.subtotal) * 100) AS INTEGER)), -SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN CAST(ROUND((vd.precio_costo * vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), -SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 2 ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND dia = date(OLD.fecha) AND producto_id IN (SELECT COALESCE(producto_id, 0) FROM venta_detalles WHERE venta_id = OLD.id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(OLD.fecha), -COUNT(*), -SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN CAST(ROUND((vd.precio_costo * vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM venta_detalles vd WHERE vd.venta_id = OLD.id AND COALESCE((date(OLD.fecha) IS NOT NULL AND COALESCE(OLD.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(OLD.anulada, 0) = 0 AND COALESCE(OLD.estado, '') != 'ANULADA') OR COALESCE((OLD.anulada = 1 AND substr(OLD.anulada_at, 1, 7) > substr(OLD.fecha, 1, 7)), 0)) AND OLD.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) HAVING COUNT(*) > 0 ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = date(OLD.fecha); INSERT INTO pos_ventas_dia_producto (dia, producto_id, lineas, cantidad, ingreso, costo, sin_costo) SELECT date(NEW.fecha), COALESCE(vd.producto_id, 0), COUNT(*), SUM(CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER)), SUM(CAST(ROUND((vd.subtotal) * 100) AS INTEGER)), SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN CAST(ROUND((vd.precio_costo * vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END), SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN 0 ELSE CAST(ROUND((vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) END) FROM venta_detalles vd WHERE vd.venta_id = NEW.id AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) GROUP BY 2 ON CONFLICT (dia, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; DELETE FROM pos_ventas_dia_producto WHERE lineas = 0 AND dia = date(NEW.fecha) AND producto_id IN (SELECT COALESCE(producto_id, 0) FROM venta_detalles WHERE venta_id = NEW.id); INSERT INTO pos_ventas_dia_costo (dia, lineas, costo) SELECT date(NEW.fecha), COUNT(*), SUM(CASE WHEN COALESCE(vd.precio_costo, 0) > 0 THEN CAST(ROUND((vd.precio_costo * vd.cantidad * COALESCE(vd.factor_unidad, 1)) * 1000000) AS INTEGER) ELSE 0 END) FROM venta_detalles vd WHERE vd.venta_id = NEW.id AND COALESCE((date(NEW.fecha) IS NOT NULL AND COALESCE(NEW.tipo_estado, 'COMPLETADA') = 'COMPLETADA' AND ((COALESCE(NEW.anulada, 0) = 0 AND COALESCE(NEW.estado, '') != 'ANULADA') OR COALESCE((NEW.anulada = 1 AND substr(NEW.anulada_at, 1, 7) > substr(NEW.fecha, 1, 7)), 0)) AND NEW.tipo_documento NOT IN ('COTIZACION', 'BORRADOR')), 0) HAVING COUNT(*) > 0 ON CONFLICT (dia) DO UPDATE SET lineas = lineas + excluded.lineas, costo = costo + excluded.costo; DELETE FROM pos_ventas_dia_costo WHERE lineas = 0 AND dia = date(NEW.fecha); END;
CREATE TRIGGER trg_pos_ventas_mes_producto_alta AFTER INSERT ON pos_ventas_dia_producto BEGIN INSERT INTO pos_ventas_mes_producto (mes, producto_id, lineas, cantidad, ingreso, costo, sin_costo) VALUES (date(NEW.dia, 'start of month'), NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo, NEW.sin_costo) ON CONFLICT (mes, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; END;
CREATE TRIGGER trg_pos_ventas_mes_producto_baja AFTER DELETE ON pos_ventas_dia_producto BEGIN UPDATE pos_ventas_mes_producto SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad, ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id; DELETE FROM pos_ventas_mes_producto WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id AND lineas = 0; END;
CREATE TRIGGER trg_pos_ventas_mes_producto_cambio AFTER UPDATE ON pos_ventas_dia_producto WHEN OLD.dia IS NEW.dia AND OLD.producto_id IS NEW.producto_id BEGIN UPDATE pos_ventas_mes_producto SET lineas = lineas + NEW.lineas - OLD.lineas, cantidad = cantidad + NEW.cantidad - OLD.cantidad, ingreso = ingreso + NEW.ingreso - OLD.ingreso, costo = costo + NEW.costo - OLD.costo, sin_costo = sin_costo + NEW.sin_costo - OLD.sin_costo WHERE mes = date(NEW.dia, 'start of month') AND producto_id = NEW.producto_id; END;
CREATE TRIGGER trg_pos_ventas_mes_producto_movida AFTER UPDATE ON pos_ventas_dia_producto WHEN OLD.dia IS NOT NEW.dia OR OLD.producto_id IS NOT NEW.producto_id BEGIN UPDATE pos_ventas_mes_producto SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad, ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id; DELETE FROM pos_ventas_mes_producto WHERE mes = date(OLD.dia, 'start of month') AND producto_id = OLD.producto_id AND lineas = 0; INSERT INTO pos_ventas_mes_producto (mes, producto_id, lineas, cantidad, ingreso, costo, sin_costo) VALUES (date(NEW.dia, 'start of month'), NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo, NEW.sin_costo) ON CONFLICT (mes, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; END;
CREATE TRIGGER trg_pos_ventas_semana_producto_alta AFTER INSERT ON pos_ventas_dia_producto BEGIN INSERT INTO pos_ventas_semana_producto (semana, producto_id, lineas, cantidad, ingreso, costo, sin_costo) VALUES (max(date(NEW.dia, '-6 days', 'weekday 1'), date(NEW.dia, 'start of month')), NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo, NEW.sin_costo) ON CONFLICT (semana, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; END;
CREATE TRIGGER trg_pos_ventas_semana_producto_baja AFTER DELETE ON pos_ventas_dia_producto BEGIN UPDATE pos_ventas_semana_producto SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad, ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo WHERE semana = max(date(OLD.dia, '-6 days', 'weekday 1'), date(OLD.dia, 'start of month')) AND producto_id = OLD.producto_id; DELETE FROM pos_ventas_semana_producto WHERE semana = max(date(OLD.dia, '-6 days', 'weekday 1'), date(OLD.dia, 'start of month')) AND producto_id = OLD.producto_id AND lineas = 0; END;
CREATE TRIGGER trg_pos_ventas_semana_producto_cambio AFTER UPDATE ON pos_ventas_dia_producto WHEN OLD.dia IS NEW.dia AND OLD.producto_id IS NEW.producto_id BEGIN UPDATE pos_ventas_semana_producto SET lineas = lineas + NEW.lineas - OLD.lineas, cantidad = cantidad + NEW.cantidad - OLD.cantidad, ingreso = ingreso + NEW.ingreso - OLD.ingreso, costo = costo + NEW.costo - OLD.costo, sin_costo = sin_costo + NEW.sin_costo - OLD.sin_costo WHERE semana = max(date(NEW.dia, '-6 days', 'weekday 1'), date(NEW.dia, 'start of month')) AND producto_id = NEW.producto_id; END;
CREATE TRIGGER trg_pos_ventas_semana_producto_movida AFTER UPDATE ON pos_ventas_dia_producto WHEN OLD.dia IS NOT NEW.dia OR OLD.producto_id IS NOT NEW.producto_id BEGIN UPDATE pos_ventas_semana_producto SET lineas = lineas - OLD.lineas, cantidad = cantidad - OLD.cantidad, ingreso = ingreso - OLD.ingreso, costo = costo - OLD.costo, sin_costo = sin_costo - OLD.sin_costo WHERE semana = max(date(OLD.dia, '-6 days', 'weekday 1'), date(OLD.dia, 'start of month')) AND producto_id = OLD.producto_id; DELETE FROM pos_ventas_semana_producto WHERE semana = max(date(OLD.dia, '-6 days', 'weekday 1'), date(OLD.dia, 'start of month')) AND producto_id = OLD.producto_id AND lineas = 0; INSERT INTO pos_ventas_semana_producto (semana, producto_id, lineas, cantidad, ingreso, costo, sin_costo) VALUES (max(date(NEW.dia, '-6 days', 'weekday 1'), date(NEW.dia, 'start of month')), NEW.producto_id, NEW.lineas, NEW.cantidad, NEW.ingreso, NEW.costo, NEW.sin_costo) ON CONFLICT (semana, producto_id) DO UPDATE SET lineas = lineas + excluded.lineas, cantidad = cantidad + excluded.cantidad, ingreso = ingreso + excluded.ingreso, costo = costo + excluded.costo, sin_costo = sin_costo + excluded.sin_costo; END;

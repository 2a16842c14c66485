// Generated from the settings table of the back end; do not edit.
// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing the table.

// The settings the back end knows, as the page receives them. Secret settings
// are left out: the page never gets them in any form.
export type ClaveAjuste =
  | 'nombre_negocio'
  | 'ruc'
  | 'direccion'
  | 'telefono'
  | 'regimen'
  | 'iva_porcentaje'
  | 'moneda'
  | 'logo_negocio'
  | 'establecimiento'
  | 'punto_emision'
  | 'terminal_establecimiento'
  | 'terminal_punto_emision'
  | 'secuencial_nota_venta'
  | 'secuencial_factura'
  | 'secuencial_factura_pruebas'
  | 'secuencial_nota_credito'
  | 'secuencial_nota_credito_pruebas'
  | 'secuencial_compra'
  | 'modo_login'
  | 'timeout_inactividad'
  | 'sesion_persistente'
  | 'sesion_activa'
  | 'sri_ambiente'
  | 'sri_certificado_cargado'
  | 'sri_emision_automatica'
  | 'sri_modulo_activo'
  | 'sri_url_pruebas'
  | 'sri_url_produccion'
  | 'sri_ca_archivo'
  | 'sri_log_detallado'
  | 'sri_catastro_url'
  | 'registro_civil_url'
  | 'email_service_url'
  | 'update_canal'
  | 'update_feed_url'
  | 'expo_push_url'
  | 'update_pubkey'
  | 'modo_red'
  | 'servidor_puerto'
  | 'servidor_token'
  | 'servidor_token_hash'
  | 'servidor_url'
  | 'app_movil_activo'
  | 'multi_almacen_activo'
  | 'venta_cross_store'
  | 'respaldo_carpeta'
  | 'backup_cloud_activo'
  | 'backup_cloud_tipo'
  | 'backup_cloud_frecuencia'
  | 'backup_cloud_ultima'
  | 'gdrive_folder_id'
  | 'gdrive_client_id'
  | 'gdrive_token_expira'
  | 'gdrive_auth_url'
  | 'gdrive_api_url'
  | 'backup_cloud_ultimo_intento'
  | 'backup_cloud_ultimo_error'
  | 'servicio_admin_url'
  | 'impresora'
  | 'abrir_cajon'
  | 'impresoras_cache'
  | 'ticket_usar_pdf'
  | 'auto_imprimir'
  | 'auto_imprimir_sri'
  | 'stock_negativo_modo'
  | 'transferencia_requiere_referencia'
  | 'transferencia_requiere_comprobante'
  | 'producto_incluye_iva_default'
  | 'permitir_anulacion_stock_negativo'
  | 'caja_descuadre_umbral_pct'
  | 'caja_requiere_pin_descuadre'
  | 'caja_forzar_cuadre_cajero'
  | 'demo_activo'
  | 'modulo_caducidad'
  | 'caducidad_dias_alerta'
  | 'modulo_series_activo'
  | 'modulo_servicio_tecnico'
  | 'tipo_taller'
  | 'leyenda_orden_servicio'
  | 'st_cotizacion_validez_dias'
  | 'rest_comprobante_auto'
  | 'demo_pin_admin'
  | 'demo_pin_cajero'
  | 'demo_pin_tecnico'
  | 'demo_pin_cajero_2'
  | 'email_negocio'
  | 'pagina_web'
  | 'ticket_ancho_columnas'
  | 'impresora_cocina'
  | 'impresora_barra'
  | 'comanda_modo_separado'
  | 'tabs_enabled'
  | 'ocultar_monto_esperado_caja'
  | 'st_accesorios_comunes'
  | 'sri_ambiente_confirmado'
  | 'forma_pago_cheque_activa'
  | 'forma_pago_tarjeta_activa'
  | 'descuento_forma_pago_activo'
  | 'descuento_forma_pago_minimo'
  | 'descuento_efectivo_pct'
  | 'descuento_tarjeta_pct'
  | 'descuento_transfer_pct'
  | 'descuento_credito_pct'
  | 'migracion_v2_5_67_placa_chofer'
  | 'migracion_v2_5_63_caja_anulada_aplicada'
  ;

// The stored text of each known setting when the row is missing, with its type:
// a switch (booleano) is on only when exactly '1'.
export const AJUSTES_DEFECTO: { readonly [K in ClaveAjuste]: string } = {
  nombre_negocio: 'Mi Negocio', // texto
  ruc: '', // texto
  direccion: '', // texto
  telefono: '', // texto
  regimen: 'RIMPE_POPULAR', // texto
  iva_porcentaje: '15', // decimal
  moneda: 'USD', // texto
  logo_negocio: '', // texto
  establecimiento: '001', // texto
  punto_emision: '001', // texto
  terminal_establecimiento: '001', // texto
  terminal_punto_emision: '001', // texto
  secuencial_nota_venta: '1', // entero
  secuencial_factura: '1', // entero
  secuencial_factura_pruebas: '1', // entero
  secuencial_nota_credito: '1', // entero
  secuencial_nota_credito_pruebas: '1', // entero
  secuencial_compra: '1', // entero
  modo_login: 'pin', // texto
  timeout_inactividad: '15', // entero
  sesion_persistente: '0', // booleano
  sesion_activa: '', // json
  sri_ambiente: 'pruebas', // texto
  sri_certificado_cargado: '0', // booleano
  sri_emision_automatica: '0', // booleano
  sri_modulo_activo: '0', // booleano
  sri_url_pruebas: '', // texto
  sri_url_produccion: '', // texto
  sri_ca_archivo: '', // texto
  sri_log_detallado: '0', // booleano
  sri_catastro_url: 'https://srienlinea.sri.gob.ec/sri-catastro-sujeto-servicio-internet/rest', // texto
  registro_civil_url: 'https://si.secap.gob.ec', // texto
  email_service_url: 'https://api.zarquentovila.com', // texto
  update_canal: 'stable', // texto
  update_feed_url: 'https://releases.zarquentovila.com', // texto
  expo_push_url: 'https://exp.host', // texto
  update_pubkey: '', // texto
  modo_red: 'local', // texto
  servidor_puerto: '8847', // entero
  servidor_token: '', // texto
  servidor_token_hash: '', // texto
  servidor_url: '', // texto
  app_movil_activo: '0', // booleano
  multi_almacen_activo: '0', // booleano
  venta_cross_store: '0', // booleano
  respaldo_carpeta: '', // texto
  backup_cloud_activo: '0', // booleano
  backup_cloud_tipo: '', // texto
  backup_cloud_frecuencia: '6', // entero
  backup_cloud_ultima: '', // texto
  gdrive_folder_id: '', // texto
  gdrive_client_id: '', // texto
  gdrive_token_expira: '0', // entero
  gdrive_auth_url: 'https://accounts.google.com/o/oauth2/v2/auth', // texto
  gdrive_api_url: 'https://www.googleapis.com', // texto
  backup_cloud_ultimo_intento: '', // texto
  backup_cloud_ultimo_error: '', // texto
  servicio_admin_url: '', // texto
  impresora: '', // texto
  abrir_cajon: '1', // booleano
  impresoras_cache: '', // texto
  ticket_usar_pdf: '0', // booleano
  auto_imprimir: '1', // booleano
  auto_imprimir_sri: '0', // booleano
  stock_negativo_modo: 'PERMITIR', // texto
  transferencia_requiere_referencia: '0', // booleano
  transferencia_requiere_comprobante: '0', // booleano
  producto_incluye_iva_default: '1', // booleano
  permitir_anulacion_stock_negativo: '0', // booleano
  caja_descuadre_umbral_pct: '2', // decimal
  caja_requiere_pin_descuadre: '0', // booleano
  caja_forzar_cuadre_cajero: '0', // booleano
  demo_activo: '0', // booleano
  modulo_caducidad: '0', // booleano
  caducidad_dias_alerta: '7', // entero
  modulo_series_activo: '0', // booleano
  modulo_servicio_tecnico: '0', // booleano
  tipo_taller: 'MIXTO', // texto
  leyenda_orden_servicio: '', // texto
  st_cotizacion_validez_dias: '30', // entero
  rest_comprobante_auto: '1', // booleano
  demo_pin_admin: '2389', // texto
  demo_pin_cajero: '8526', // texto
  demo_pin_tecnico: '7235', // texto
  demo_pin_cajero_2: '8372', // texto
  email_negocio: '', // texto
  pagina_web: '', // texto
  ticket_ancho_columnas: '', // texto
  impresora_cocina: '', // texto
  impresora_barra: '', // texto
  comanda_modo_separado: '', // texto
  tabs_enabled: '', // texto
  ocultar_monto_esperado_caja: '', // texto
  st_accesorios_comunes: '', // texto
  sri_ambiente_confirmado: '', // texto
  forma_pago_cheque_activa: '', // texto
  forma_pago_tarjeta_activa: '', // texto
  descuento_forma_pago_activo: '', // texto
  descuento_forma_pago_minimo: '', // texto
  descuento_efectivo_pct: '', // texto
  descuento_tarjeta_pct: '', // texto
  descuento_transfer_pct: '', // texto
  descuento_credito_pct: '', // texto
  migracion_v2_5_67_placa_chofer: '0', // booleano
  migracion_v2_5_63_caja_anulada_aplicada: '0', // booleano
};

// Every setting is text. Only the keys named here are saved: the page's own
// settings are declared in the table like the rest.
export type Ajustes = { [K in ClaveAjuste]?: string } & Record<string, string>;

// Generated from the table of labels of the back end (src/util/etiquetas_codigo.cpp); do not edit.
// Rebuild and run `ninja -C build actualizar_comandos_ts` after changing the table.

// Codes whose label is not their words.
export const ETIQUETAS_DE_CODIGO: Readonly<Record<string, string>> = {
  TRANSFER: 'Transferencia',
  NOTA_VENTA: 'Nota de venta',
  NOTA_CREDITO: 'Nota de crédito',
  NOTA_DEBITO: 'Nota de débito',
  NO_APLICA: 'No aplica',
  GUIA_REMISION: 'Guía de remisión',
  LIQUIDACION: 'Liquidación de compra',
};

// Words of the codes, kept without their accent, as a person writes them.
export const PALABRAS_DE_CODIGO: Readonly<Record<string, string>> = {
  credito: 'crédito',
  debito: 'débito',
  devolucion: 'devolución',
  reparacion: 'reparación',
  garantia: 'garantía',
  anulacion: 'anulación',
  preparacion: 'preparación',
  transito: 'tránsito',
  deposito: 'depósito',
  retencion: 'retención',
  liquidacion: 'liquidación',
  cotizacion: 'cotización',
  electronica: 'electrónica',
  guia: 'guía',
  remision: 'remisión',
  diagnostico: 'diagnóstico',
  tecnico: 'técnico',
  revision: 'revisión',
  recepcion: 'recepción',
  autorizacion: 'autorización',
};

// The customer screen's own rules: the blank records, the optional texts,
// and the defaults a category brings.
import type { CategoriaCliente, Cliente } from '../../api/comandos.gen';

export const CLIENTE_NUEVO: Cliente = { tipo_identificacion: 'CEDULA', nombre: '', activo: true };
export const CATEGORIA_NUEVA: CategoriaCliente = {
  nombre: '',
  descripcion: '',
  permite_credito: false,
  dias_credito: 0,
  limite_credito: 0,
  descuento_pct: 0,
  requiere_ruc: false,
  es_default: false,
  activo: true,
};

// Optional texts hold no value rather than an empty text.
export function limpiar(c: Cliente): Cliente {
  const o = (v?: string | null) => (v && v.trim() !== '' ? v : null);
  return { ...c, identificacion: o(c.identificacion), direccion: o(c.direccion), telefono: o(c.telefono), email: o(c.email) };
}

// The customer with the credit, discount and price list of its category; a
// category without a list of its own keeps the customer's.
export function conCategoria(form: Cliente, c: CategoriaCliente): Cliente {
  return {
    ...form,
    categoria_id: c.id,
    permite_credito: c.permite_credito,
    dias_credito: c.dias_credito,
    limite_credito: c.limite_credito,
    descuento_pct: c.descuento_pct,
    lista_precio_id: c.lista_precio_id ?? form.lista_precio_id,
  };
}

// The identity look-up is offered for a new customer with a cédula's or a
// RUC's digits.
export function puedeConsultarSri(form: Cliente | null): boolean {
  return !!form && !form.id && /^(\d{10}|\d{13})$/.test((form.identificacion ?? '').trim());
}

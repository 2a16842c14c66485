import { describe, expect, it } from 'vitest';
import type { CategoriaCliente, Cliente } from '../../api/comandos.gen';
import { CATEGORIA_NUEVA, CLIENTE_NUEVO, conCategoria, limpiar, puedeConsultarSri } from './reglasClientes';

const cliente = (extra: Partial<Cliente>): Cliente => ({ ...CLIENTE_NUEVO, ...extra });

describe('reglas de la pantalla de clientes', () => {
  it('guarda los textos opcionales vacíos como ausentes', () => {
    const c = limpiar(cliente({ nombre: 'X', identificacion: '  ', direccion: '', telefono: '022', email: null }));
    expect([c.identificacion, c.direccion, c.telefono, c.email]).toEqual([null, null, '022', null]);
  });

  it('la categoría trae crédito y descuento, y su lista de precios solo si tiene una', () => {
    const cat: CategoriaCliente = { ...CATEGORIA_NUEVA, id: 7, nombre: 'Mayorista', permite_credito: true, dias_credito: 30, limite_credito: 500, descuento_pct: 5 };
    const base = cliente({ nombre: 'X', lista_precio_id: 3, permite_credito: false });
    expect(conCategoria(base, cat)).toMatchObject({ categoria_id: 7, permite_credito: true, dias_credito: 30, limite_credito: 500, descuento_pct: 5, lista_precio_id: 3 });
    expect(conCategoria(base, { ...cat, lista_precio_id: 9 }).lista_precio_id).toBe(9);
  });

  it.each([
    ['una cédula de un cliente nuevo', cliente({ identificacion: '0102030405' }), true],
    ['un RUC con espacios', cliente({ identificacion: ' 0102030405001 ' }), true],
    ['once dígitos', cliente({ identificacion: '01020304050' }), false],
    ['un pasaporte con letras', cliente({ identificacion: 'AB123456' }), false],
    ['un cliente ya guardado', cliente({ id: 4, identificacion: '0102030405' }), false],
    ['ningún formulario', null, false],
  ])('ofrece la consulta al SRI con %s', (_caso, form, esperado) => {
    expect(puedeConsultarSri(form)).toBe(esperado);
  });
});

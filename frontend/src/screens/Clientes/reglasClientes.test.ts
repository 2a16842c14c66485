import { describe, expect, it } from 'vitest';
import type { CategoriaCliente, Cliente } from '../../api/comandos.gen';
import { CATEGORIA_NUEVA, CLIENTE_NUEVO, conCategoria, filtrarClientes, limpiar, puedeConsultarSri } from './reglasClientes';

const cliente = (extra: Partial<Cliente>): Cliente => ({ ...CLIENTE_NUEVO, ...extra });

describe('reglas de la pantalla de clientes', () => {
  it('busca por nombre, identificación, correo o teléfono sin distinguir mayúsculas', () => {
    const l = [
      cliente({ id: 1, nombre: 'Ana Pérez', identificacion: '0102030405', email: 'ana@correo.ec' }),
      cliente({ id: 2, nombre: 'Bodega Sur', telefono: '0991234567' }),
    ];
    const ids = (t: string) => filtrarClientes(l, t).map((c) => c.id);
    expect(ids('')).toEqual([1, 2]);
    expect(ids('  ANA ')).toEqual([1]);
    expect(ids('0102')).toEqual([1]);
    expect(ids('CORREO.EC')).toEqual([1]);
    expect(ids('099123')).toEqual([2]);
    expect(ids('nadie')).toEqual([]);
  });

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

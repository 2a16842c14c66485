import { describe, expect, it } from 'vitest';
import { RafagaEscaner, codigoAlFinal } from './rafagaEscaner';

// Types `texto` starting at `posicion`, one key each `paso` ms from `t0`;
// the time of the last key.
function escribir(r: RafagaEscaner, texto: string, posicion: number, t0: number, paso: number): number {
  let t = t0;
  [...texto].forEach((_, i) => {
    t = t0 + i * paso;
    r.tecla(posicion + i, t);
  });
  return t;
}

describe('el código de un escaneo escrito sobre texto que ya estaba en el campo', () => {
  const casos: { nombre: string; antes: string; pasoAntes: number; codigo: string; paso: number; enter: number; espera: string | null }[] = [
    { nombre: 'tras un código que no encontró nada', antes: '9999999999999', pasoAntes: 5, codigo: '7861000000042', paso: 5, enter: 5, espera: '7861000000042' },
    { nombre: 'tras un nombre escrito a mano', antes: 'ATU', pasoAntes: 150, codigo: '7861000000042', paso: 8, enter: 8, espera: '7861000000042' },
    { nombre: 'un escaneo en el campo vacío usa todo el texto', antes: '', pasoAntes: 0, codigo: '7861000000042', paso: 5, enter: 5, espera: null },
    { nombre: 'una persona que escribe y pulsa Enter', antes: 'GAL', pasoAntes: 150, codigo: 'LETA', paso: 140, enter: 300, espera: null },
    { nombre: 'teclas rápidas pero pocas no son un código', antes: 'ARR', pasoAntes: 150, codigo: 'OZ', paso: 10, enter: 10, espera: null },
    { nombre: 'un Enter tardío tras la ráfaga usa todo el texto', antes: 'ATU', pasoAntes: 150, codigo: '7861000000042', paso: 5, enter: 400, espera: null },
  ];
  for (const c of casos) {
    it(c.nombre, () => {
      const r = new RafagaEscaner();
      const fin = c.antes ? escribir(r, c.antes, 0, 0, c.pasoAntes) : 0;
      // The code begins after a pause, as a scan does after the last key typed.
      const ultima = escribir(r, c.codigo, c.antes.length, fin + 1000, c.paso);
      expect(r.codigo(c.antes + c.codigo, ultima + c.enter)).toBe(c.espera);
    });
  }

  it('un corte (otra tecla, un clic, el campo vaciado) empieza de nuevo', () => {
    const r = new RafagaEscaner();
    const t = escribir(r, 'ATU7861', 0, 0, 5);
    r.cortar();
    expect(r.codigo('ATU7861', t + 5)).toBeNull();
  });
});

describe('los dígitos de un código de barras al final del texto del campo', () => {
  it.each([
    ['clip7860000003002', '7860000003002'],
    ['ATU 7861000000042', '7861000000042'],
    ['7861000000042', null],
    ['99999999999997861000000042', null],
    ['Vaso 250', null],
    ['clip', null],
    ['  7861000000042', null],
  ])('«%s»', (texto, espera) => {
    expect(codigoAlFinal(texto)).toBe(espera);
  });
});

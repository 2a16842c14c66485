import { describe, expect, it } from 'vitest';
import { direccionImagen } from './imagenComprobante';

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91Jpz';
const JPG = '/9j/4AAQSkZJRgABAQAAAQABAAD';

describe('imagen de un comprobante', () => {
  it('se muestra en cualquier forma en que se guardó', () => {
    const casos: [string | null | undefined, string | null][] = [
      [`data:image/png;base64,${PNG}`, `data:image/png;base64,${PNG}`],
      [`data:image/jpeg;base64,${JPG}`, `data:image/jpeg;base64,${JPG}`],
      [PNG, `data:image/png;base64,${PNG}`],
      [JPG, `data:image/jpeg;base64,${JPG}`],
      [`  ${PNG.slice(0, 10)}\n${PNG.slice(10)}  `, `data:image/png;base64,${PNG}`],
      ['UklGRiIAAABXRUJQVlA4', 'data:image/webp;base64,UklGRiIAAABXRUJQVlA4'],
      [`data:application/octet-stream;base64,${JPG}`, `data:image/jpeg;base64,${JPG}`],
      [`data:;base64,${PNG}`, `data:image/png;base64,${PNG}`],
      ['https://ejemplo.test/c.png', 'https://ejemplo.test/c.png'],
      ['', null],
      [null, null],
      [undefined, null],
      ['/home/ana/comprobante.png', null],
      ['C:\\fotos\\pago.jpg', null],
    ];
    for (const [v, r] of casos) expect(direccionImagen(v), String(v)).toBe(r);
  });
});

import { describe, expect, it } from 'vitest';
import { catalogoEntero, PAGINA_COPIA_CATALOGO } from './clienteRed';

describe('la copia del catálogo de una caja', () => {
  // A server of `n` products that answers pages by name after the cursor.
  const servidor = (n: number) => {
    const productos = Array.from({ length: n }, (_, i) => ({ id: n - i, nombre: `P${String(i).padStart(6, '0')}` }));
    const pedidos: Record<string, unknown>[] = [];
    const leer = async (a: Record<string, unknown>) => {
      pedidos.push(a);
      const desde = a.despuesNombre === undefined ? 0 : productos.findIndex((p) => p.nombre === a.despuesNombre && p.id === a.despuesId) + 1;
      return productos.slice(desde, desde + (a.limite as number));
    };
    return { productos, pedidos, leer };
  };

  for (const n of [0, 1, PAGINA_COPIA_CATALOGO - 1, PAGINA_COPIA_CATALOGO, 2 * PAGINA_COPIA_CATALOGO + 7])
    it(`lee por páginas los ${n} productos, cada uno una vez`, async () => {
      const s = servidor(n);
      expect(await catalogoEntero(s.leer)).toEqual(s.productos);
      expect(s.pedidos.length).toBe(Math.floor(n / PAGINA_COPIA_CATALOGO) + 1);
      for (const p of s.pedidos) expect(p).toMatchObject({ soloActivos: true, limite: PAGINA_COPIA_CATALOGO });
    });
});

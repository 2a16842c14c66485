import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { NOMBRE_TIPO } from '../src/screens/Inventario/kardex';

// The codes the back end writes and a screen shows by name.
describe('nombres de los códigos del servidor', () => {
  it('nombra cada tipo de movimiento que escribe el servidor', () => {
    // The types the back end writes: its insertions and its lists of a sale's
    // and a purchase's movements.
    const raiz = resolve(fileURLToPath(import.meta.url), '../../../src');
    const tipos = new Set<string>();
    const leer = (dir: string): void => {
      for (const n of readdirSync(dir, { withFileTypes: true })) {
        const p = join(dir, n.name);
        if (n.isDirectory()) leer(p);
        else if (n.name.endsWith('.cpp')) {
          const f = readFileSync(p, 'utf8');
          for (const m of f.matchAll(/insertar_movimiento\(\w+, \{[^,]+, "([A-Z_]+)"/g)) tipos.add(m[1]);
          for (const m of f.matchAll(/kTiposDe\w+ =\s*((?:"[^"]*"\s*)+)/g)) for (const t of m[1].matchAll(/'([A-Z_]+)'/g)) tipos.add(t[1]);
        }
      }
    };
    leer(raiz);
    expect(tipos.size).toBeGreaterThan(5);
    expect([...tipos].filter((t) => !(t in NOMBRE_TIPO))).toEqual([]);
  });
});

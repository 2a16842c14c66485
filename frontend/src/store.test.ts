import { describe, expect, it, vi } from 'vitest';
import { getEstado, navegar } from './store';

describe('navegar', () => {
  it('una dirección con filtros abre la pantalla de su ruta y deja los filtros en la dirección', () => {
    const push = vi.spyOn(history, 'pushState');
    navegar('/movimientos-bancarios?desde=2026-01-05&hasta=2026-01-05&estado=REGISTRADO');
    expect(getEstado().ruta).toBe('/movimientos-bancarios');
    expect(push).toHaveBeenLastCalledWith(null, '', '/movimientos-bancarios?desde=2026-01-05&hasta=2026-01-05&estado=REGISTRADO');
    navegar('/gastos');
    expect(getEstado().ruta).toBe('/gastos');
  });
});

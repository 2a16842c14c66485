import { describe, expect, it } from 'vitest';
import { ahoraNegocio, fechaLocalISO, fijarRelojNegocio, haceDias, inicioDeMes } from './formato';

// The shop's day comes from the back end's clock, whatever the browser's
// time zone: a reading of "23:30" keeps running on the shop's wall clock.
describe('reloj del negocio', () => {
  it('hoy, hace días y el inicio de mes siguen la hora del negocio', () => {
    const leido = Date.UTC(2026, 0, 1, 12, 0, 0);
    fijarRelojNegocio('2026-02-28 23:30:00', leido);
    const casos: [string, number, string][] = [
      ['al leerlo', 0, '2026-02-28'],
      ['veinte minutos después', 20 * 60_000, '2026-02-28'],
      ['pasada la medianoche del negocio', 45 * 60_000, '2026-03-01'],
    ];
    for (const [que, ms, dia] of casos) expect(fechaLocalISO(ahoraNegocio(leido + ms)), que).toBe(dia);
    const despues = ahoraNegocio(leido + 45 * 60_000);
    expect(despues.getHours()).toBe(0);
    expect(haceDias(1, despues)).toBe('2026-02-28');
    expect(inicioDeMes(despues)).toBe('2026-03-01');
  });

  it('una lectura que no es una hora no cambia el reloj', () => {
    const leido = Date.UTC(2026, 0, 1, 12, 0, 0);
    fijarRelojNegocio('2026-05-10 08:00:00', leido);
    fijarRelojNegocio('no es hora', leido);
    expect(fechaLocalISO(ahoraNegocio(leido))).toBe('2026-05-10');
  });
});

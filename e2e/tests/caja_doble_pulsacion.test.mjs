// The cash drawer's money moves once per action however the button is
// pressed: while the back end has not answered an opening, a withdrawal, an
// income or a closing, a second press sends nothing.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';

describe('caja: una segunda pulsación mientras se envía no repite la operación', () => {
  let app;
  let nav;
  const K = () => panel(nav.page, '/caja');

  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, '/caja');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  // Holds the replies of `comando` until `soltar()`, and counts the calls
  // the page made of it meanwhile.
  async function retener(comando) {
    const retenidas = [];
    await nav.page.route(`**/ipc/${comando}`, (route) => retenidas.push(route));
    return {
      enviadas: () => retenidas.length,
      soltar: async () => {
        for (const r of retenidas) await r.continue();
        await nav.page.unroute(`**/ipc/${comando}`);
      },
    };
  }

  // Presses `boton` once, and once more while the first call is on its way.
  async function dosVeces(boton, comando) {
    const r = await retener(comando);
    await boton.click();
    await esperarIgual(r.enviadas, 1);
    await boton.click({ force: true });
    return r;
  }

  it('abre la caja una sola vez', async () => {
    await K().getByLabel('Monto inicial en caja').fill('50');
    const r = await dosVeces(K().getByRole('button', { name: 'Abrir Caja', exact: true }), 'abrir_caja');
    await r.soltar();
    await aviso(nav.page, 'Caja abierta correctamente');
    assert.equal(r.enviadas(), 1);
    const sesiones = await ipc(app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    assert.equal(sesiones.length, 1);
  });

  it('registra un retiro y un ingreso una sola vez cada uno', async () => {
    await K().getByRole('button', { name: 'Retiro de Caja' }).click();
    const f = K().getByTestId('form-retiro');
    await f.getByLabel('Monto *').fill('10');
    const retiro = await dosVeces(f.getByRole('button', { name: 'Registrar Retiro' }), 'registrar_retiro');
    await retiro.soltar();
    await aviso(nav.page, 'Retiro de $10.00 registrado');
    assert.equal(retiro.enviadas(), 1);

    await K().getByRole('button', { name: '+ Ingreso a Caja' }).click();
    const i = K().getByTestId('form-ingreso');
    await i.getByLabel('Monto *').fill('5');
    await i.getByLabel('Motivo (mín. 5 caracteres) *').fill('Aporte para cambio');
    const ingreso = await dosVeces(i.getByRole('button', { name: 'Registrar Ingreso' }), 'registrar_ingreso_caja');
    await ingreso.soltar();
    await aviso(nav.page, 'Ingreso de $5.00 registrado');
    assert.equal(ingreso.enviadas(), 1);

    const cajaId = (await ipc(app, 'obtener_caja_abierta')).id;
    const movimientos = await ipc(app, 'listar_retiros_caja', { cajaId });
    assert.deepEqual(movimientos.map((m) => [m.tipo ?? 'RETIRO', m.monto]).sort(), [
      ['INGRESO', 5],
      ['RETIRO', 10],
    ]);
    await K().getByTestId('monto-esperado').getByText('$45.00').waitFor();
  });

  it('cierra la caja una sola vez', async () => {
    const { page } = nav;
    await K().getByLabel('Monto real contado en caja').fill('45');
    const r = await retener('cerrar_caja');
    await K().getByRole('button', { name: 'Cerrar Caja', exact: true }).click();
    await page.getByRole('dialog', { name: 'Cerrar Caja' }).getByRole('button', { name: 'Sí, cerrar caja' }).click();
    await esperarIgual(r.enviadas, 1);
    // The closing under way holds its button: a press asks nothing again.
    await K().getByRole('button', { name: 'Cerrar Caja', exact: true }).click({ force: true });
    await r.soltar();
    await aviso(page, 'Caja cerrada correctamente');
    assert.equal(r.enviadas(), 1);
    assert.equal(await page.getByRole('dialog', { name: 'Cerrar Caja' }).count(), 0);
    const [s] = await ipc(app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    assert.equal(s.estado, 'CERRADA');
    assert.deepEqual(nav.errores, []);
  });
});

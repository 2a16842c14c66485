// The danger zone: the database is emptied only after "RESETEAR" is typed,
// and the counters of electronic documents survive the reset.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, ipc } from '../lib/app.mjs';

const secuencial = (tipo, n) => ({ establecimiento: '001', puntoEmision: '001', tipoDocumento: tipo, secuencial: n });

describe('configuración: reseteo de la base de datos', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp({ config: { regimen: 'GENERAL' } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('pide RESETEAR, vacía lo interno y conserva los contadores electrónicos', async () => {
    const { page } = nav;
    for (const [tipo, n] of [
      ['FACTURA', 57],
      ['FACTURA_PRUEBAS', 12],
      ['NOTA_CREDITO', 8],
      ['NOTA_VENTA', 9],
    ])
      await ipc(app, 'actualizar_secuencial', secuencial(tipo, n));

    await abrirConfiguracion(page, app);
    await page.getByRole('button', { name: '▸ Zona de peligro' }).click();
    await mostrarTarjeta(page, 'cfg-peligro');
    const campo = page.getByLabel('Confirmación');
    const confirmar = page.getByRole('button', { name: 'Confirmar', exact: true });
    await campo.fill('resetear');
    assert.equal(await confirmar.isDisabled(), true);
    await campo.fill('  RESETEAR ');
    assert.equal(await campo.inputValue(), 'RESETEAR');
    await capturaLimpia(page, 'ajustes-zona-peligro');
    await confirmar.click();
    await aviso(page, 'Base de datos reseteada');
    assert.equal(await page.locator('#cfg-peligro').count(), 0);

    const m = await ipc(app, 'obtener_secuenciales');
    assert.equal(m['001_001_FACTURA_secuencial'], 57);
    assert.equal(m['001_001_FACTURA_PRUEBAS_secuencial'], 12);
    assert.equal(m['001_001_NOTA_CREDITO_secuencial'], 8);
    assert.equal(m['001_001_NOTA_VENTA_secuencial'], undefined);
    await mostrarTarjeta(page, 'cfg-negocio');
    assert.equal(await page.getByTestId('secuenciales').getByLabel('Factura', { exact: true }).inputValue(), '57');
    assert.deepEqual(nav.errores, []);
  });
});

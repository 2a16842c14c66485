// The network card says which address and port this machine lets in: a fresh
// installation only itself; once the owner allows the phones' app and starts
// again, the shop's network.
import { after, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, puertoLibre } from '../lib/app.mjs';

describe('configuración: red abierta o cerrada', () => {
  let app;
  let nav;
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('muestra solo este equipo y, tras permitir la app móvil y reiniciar, la red del local', async () => {
    const puerto = await puertoLibre();
    app = await iniciarApp({ args: ['--lan-port', String(puerto)] });
    nav = await abrirNavegador();
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-red');
    await page
      .locator('#cfg-red [data-testid="escucha-red"]')
      .getByText(`Solo este equipo: escuchando en 127.0.0.1:${puerto}.`)
      .waitFor();

    await mostrarTarjeta(page, 'cfg-app-movil');
    await page.locator('#cfg-app-movil').getByRole('switch').click();
    await aviso(page, 'App móvil permitida. Reinicie la aplicación para aplicarlo.');

    await app.detener({ conservarDatos: true });
    app = await iniciarApp({ dataDir: app.dataDir, args: ['--lan-port', String(puerto)] });
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-red');
    await page
      .locator('#cfg-red [data-testid="escucha-red"]')
      .getByText(`Abierto a la red del local en 0.0.0.0:${puerto}`)
      .waitFor();
    await mostrarTarjeta(page, 'cfg-app-movil');
    const sw = page.locator('#cfg-app-movil').getByRole('switch');
    if (!(await sw.isChecked())) throw new Error('el interruptor de la app móvil no quedó encendido');
  });
});

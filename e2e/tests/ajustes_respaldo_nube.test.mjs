// The cloud-backup card against a stand-in of the administration service:
// "Respaldar ahora" waits for a destination, refuses to upload without a
// backup code, and then sends an encrypted copy whose time the card shows.
// Also the multi-warehouse switches.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, ipc } from '../lib/app.mjs';

describe('configuración: respaldo en la nube y multi-almacén', () => {
  let app;
  let nav;
  let srv;
  const subidas = [];
  before(async () => {
    srv = createServer((req, res) => {
      const partes = [];
      req.on('data', (d) => partes.push(d));
      req.on('end', () => {
        subidas.push({ ruta: req.url, auth: req.headers.authorization, cuerpo: Buffer.concat(partes) });
        res.writeHead(200, { 'Content-Type': 'application/json' }).end('{"ok":true}');
      });
    });
    await new Promise((r) => srv.listen(0, '127.0.0.1', r));
    app = await iniciarApp({ config: { servicio_admin_url: `http://127.0.0.1:${srv.address().port}` } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    srv?.close();
  });

  it('sube una copia cifrada solo con destino y código de respaldo', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-nube');
    const tarjeta = page.locator('#cfg-nube');
    await tarjeta.getByText('Activar respaldo automático').click();
    const ahora = tarjeta.getByRole('button', { name: 'Respaldar ahora' });
    await ahora.waitFor();
    assert.equal(await ahora.isDisabled(), true);
    await tarjeta.getByLabel('Tipo de respaldo').selectOption('premium');
    await tarjeta.getByText('☁ Respaldo Premium (servidor Zarquentovila)').waitFor();
    assert.equal(await ahora.isDisabled(), false);

    await ahora.click();
    await aviso(page, 'Configure un código de respaldo');
    assert.equal(subidas.length, 0);

    await tarjeta.getByLabel('Código de respaldo').fill('clave larga de la tienda');
    await tarjeta.getByRole('button', { name: 'Guardar código' }).click();
    await aviso(page, 'Código de respaldo guardado');
    await tarjeta.getByText('🔒 Código de respaldo (configurado)').waitFor();
    await ahora.click();
    await aviso(page, 'Backup subido exitosamente');
    await tarjeta.getByText(/^Último respaldo: \d{2}\/\d{2}\/\d{4} \d{2}:\d{2}$/).waitFor();
    assert.equal(subidas.length, 1);
    assert.equal(subidas[0].ruta, '/backup-upload');
    assert.equal(subidas[0].cuerpo.subarray(0, 4).toString('latin1'), 'ZRS1');
    assert.ok(!subidas[0].cuerpo.includes(Buffer.from('clave larga de la tienda')));
    const estado = await ipc(app, 'estado_backup_cloud');
    assert.equal(estado.activo, true);
    assert.equal(estado.tipo, 'premium');
    await capturaLimpia(page, 'ajustes-respaldo-nube');
    assert.deepEqual(nav.errores, []);
  });

  it('multi-almacén: el segundo interruptor aparece con el primero', async () => {
    const { page } = nav;
    await mostrarTarjeta(page, 'cfg-almacen');
    const tarjeta = page.locator('#cfg-almacen');
    assert.equal(await tarjeta.getByText('Permitir vender stock de otros locales').count(), 0);
    await tarjeta.getByText('Activar stock por establecimiento').click();
    await aviso(page, 'Multialmacén activado');
    await tarjeta.getByText('Permitir vender stock de otros locales').click();
    await aviso(page, 'Venta entre locales activada');
    const c = await ipc(app, 'obtener_config');
    assert.equal(c.multi_almacen_activo, '1');
    assert.equal(c.venta_cross_store, '1');
  });
});

// The mobile pairing card: a phone that signs in on the LAN server appears
// in the device list; revoking it cuts its token off, deleting it takes it
// off the list; the QR button opens the code (or says why it cannot).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';

describe('configuración: app móvil', () => {
  let app;
  let nav;
  let puerto;
  let token;
  before(async () => {
    puerto = await puertoLibre();
    // The LAN server reads its port at start: set it, then start again.
    const primero = await iniciarApp({ config: { servidor_puerto: String(puerto) } });
    await ipc(primero, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(primero, 'crear_usuario', { usuario: { nombre: 'MESERA', pin: '4321', rol: 'CAJERO', permisos: '{"atiende_mesas":true}' } });
    await primero.detener({ conservarDatos: true });
    app = await iniciarApp({ dataDir: primero.dataDir });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  const api = (ruta, opciones = {}) => fetch(`http://127.0.0.1:${puerto}/api/v1/app${ruta}`, opciones);

  it('lista el teléfono que inició sesión', async () => {
    const usuarios = await (await api('/auth/usuarios-disponibles')).json();
    const mesera = usuarios.usuarios.find((u) => u.nombre === 'MESERA');
    const r = await api('/auth/pin', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ usuario: mesera.usuario, pin: '4321', dispositivo_nombre: 'Moto G', dispositivo_modelo: 'XT2235' }),
    });
    assert.equal(r.status, 200);
    token = (await r.json()).token;

    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-app-movil');
    const tarjeta = page.locator('#cfg-app-movil');
    await tarjeta.getByText('Dispositivos emparejados (1 activo)').waitFor();
    await tarjeta.getByText('👤 MESERA · Moto G').waitFor();
    await tarjeta.getByText(/XT2235 · último uso ahora/).waitFor();
  });

  it('revocar corta el token; eliminar lo quita de la lista', async () => {
    const { page } = nav;
    const tarjeta = page.locator('#cfg-app-movil');
    await tarjeta.getByRole('button', { name: 'Revocar' }).click();
    await page.getByText('¿Revocar el dispositivo "Moto G" de MESERA?').waitFor();
    await page.getByRole('button', { name: 'Revocar', exact: true }).last().click();
    await aviso(page, 'Dispositivo revocado');
    await tarjeta.getByText(/REVOCADO/).waitFor();
    const me = await api('/me', { headers: { Authorization: `Bearer ${token}` } });
    assert.equal(me.status, 401);

    await tarjeta.getByRole('button', { name: 'Eliminar' }).click();
    await page.getByText('¿Eliminar permanentemente este dispositivo del registro?').waitFor();
    await page.getByRole('button', { name: 'Eliminar', exact: true }).last().click();
    await aviso(page, 'Dispositivo eliminado');
    await tarjeta.getByText('📭 Aún no hay dispositivos emparejados.').waitFor();
  });

  it('el botón del QR abre el código o dice por qué no puede', async () => {
    const { page } = nav;
    await page.locator('#cfg-app-movil').getByRole('button', { name: /Generar código QR/ }).click();
    const dialogo = page.getByText('📷 Escanear con la app móvil');
    const fallo = page.locator('.toast-mensaje', { hasText: 'No se pudo generar QR: ' });
    await Promise.race([dialogo.waitFor(), fallo.waitFor()]);
    if (await dialogo.isVisible()) {
      const img = page.getByAltText('Código QR de emparejamiento');
      assert.match(await img.getAttribute('src'), /^data:image\/png;base64,iVBOR/);
      await page.getByText('ℹ️ El QR no contiene credenciales — es seguro compartirlo.').waitFor();
      const caja = page.getByRole('dialog', { name: '📷 Escanear con la app móvil' });
      await caja.getByRole('button', { name: 'Cerrar', exact: true }).click();
      await caja.waitFor({ state: 'detached' });
    }
  });
});

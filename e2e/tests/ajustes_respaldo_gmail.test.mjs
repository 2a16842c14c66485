// The Gmail sending-accounts card: "Conectar mi Gmail" opens the relay's page
// with a state; the deep link that comes back with that state saves the
// account, one with another state does not; accounts switch off and go.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirConfiguracion, aviso, capturaLimpia, mostrarTarjeta } from '../lib/ajustes.mjs';
import { abrirNavegador, esperarIgual, iniciarApp, ipc, POS_BIN } from '../lib/app.mjs';

function segundaInstancia(dataDir, enlace) {
  return new Promise((resolve, reject) => {
    const p = spawn(POS_BIN, ['--no-window', '--ui-port', '0', '--data-dir', dataDir, enlace], { stdio: 'ignore' });
    p.on('error', reject);
    p.on('exit', (code) => resolve(code));
  });
}

describe('configuración: Gmail para enviar facturas', () => {
  let app;
  let nav;
  let bin;
  const abiertas = () => {
    try {
      return readFileSync(join(bin, 'abiertas.txt'), 'utf8').split('\n').filter(Boolean);
    } catch {
      return [];
    }
  };
  before(async () => {
    // The "browser" is a script that writes down the address it was given.
    bin = mkdtempSync(join(tmpdir(), 'pos-e2e-xdg-'));
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\necho "$1" >> "${join(bin, 'abiertas.txt')}"\n`);
    chmodSync(join(bin, 'xdg-open'), 0o755);
    app = await iniciarApp({ env: { PATH: `${bin}:${process.env.PATH}` } });
    await ipc(app, 'guardar_config', { configs: { email_service_url: 'https://relay.ejemplo.ec/' } });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    rmSync(bin, { recursive: true, force: true });
  });

  it('guarda la cuenta solo con el state de la conexión iniciada y la desactiva y desconecta', async () => {
    const { page } = nav;
    await abrirConfiguracion(page, app);
    await mostrarTarjeta(page, 'cfg-gmail');
    const tarjeta = page.locator('#cfg-gmail');
    await tarjeta.getByText('No hay cuenta Gmail conectada.').waitFor();
    await tarjeta.getByRole('button', { name: '🔐 Conectar mi Gmail' }).click();
    await aviso(page, 'Se abrió el navegador. Autorice su Gmail y volverá automáticamente.');
    await tarjeta.getByText('⏳ Esperando autorización en el navegador').waitFor();
    await esperarIgual(() => abiertas().length, 1);
    const url = new URL(abiertas()[0]);
    assert.equal(`${url.origin}${url.pathname}`, 'https://relay.ejemplo.ec/oauth/cliente/init');
    const state = url.searchParams.get('state');
    assert.equal(state.length, 43);

    // A link crafted elsewhere, without this connection's state, is refused.
    const ajeno = 'zarquentovila://oauth-email-callback?email=intruso%40gmail.com&refresh_token=robado&state=otro';
    assert.equal(await segundaInstancia(app.dataDir, ajeno), 0);
    await aviso(page, 'Esta autorización de Gmail no corresponde a una conexión iniciada aquí');
    assert.deepEqual(await ipc(app, 'listar_oauth_email_cuentas'), []);

    const propio = `zarquentovila://oauth-email-callback?email=ventas%40ferreteria.ec&refresh_token=1%2F%2Ftoken&from_name=Ferreter%C3%ADa&state=${state}`;
    assert.equal(await segundaInstancia(app.dataDir, propio), 0);
    await aviso(page, 'Gmail conectado: ventas@ferreteria.ec');
    const fila = page.getByTestId('gmail-ventas@ferreteria.ec');
    await fila.getByText('✅ ventas@ferreteria.ec').waitFor();
    await fila.getByText('Remitente: Ferretería').waitFor();
    await capturaLimpia(page, 'ajustes-gmail-cuenta');

    await fila.getByRole('button', { name: 'Desactivar' }).click();
    await fila.getByText('⏸ ventas@ferreteria.ec').waitFor();
    assert.equal((await ipc(app, 'listar_oauth_email_cuentas'))[0].activa, false);

    await fila.getByRole('button', { name: 'Desconectar' }).click();
    await page.getByRole('dialog', { name: 'Desconectar Gmail' }).getByRole('button', { name: 'Desconectar' }).click();
    await aviso(page, 'Cuenta desconectada');
    await tarjeta.getByText('No hay cuenta Gmail conectada.').waitFor();
    assert.deepEqual(await ipc(app, 'listar_oauth_email_cuentas'), []);
    assert.deepEqual(nav.errores, []);
  });
});

// The tests' wait for a notification (esperarAviso, under every screen's
// `aviso` helper): a notification shown and gone while the test was busy
// with something slow of its own is still found, one taken by an earlier wait
// is not found again where a new one is asked for, and one gone before the
// previous wait does not answer a later one.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, esperarAviso } from '../lib/app.mjs';

// Puts a notification on the page as the app's notifications are drawn, and
// takes it away after `ms`.
const mostrar = (page, texto, ms) =>
  page.evaluate(
    ([texto, ms]) => {
      const el = document.createElement('div');
      el.setAttribute('data-testid', 'toast');
      el.innerHTML = `<span>✓</span><span class="toast-mensaje"></span>`;
      el.lastChild.textContent = texto;
      document.body.append(el);
      setTimeout(() => el.remove(), ms);
    },
    [texto, ms],
  );

describe('espera de avisos', () => {
  let nav;
  before(async () => {
    nav = await abrirNavegador();
    await nav.page.goto('data:text/html,<body></body>');
  });
  after(async () => {
    await nav?.cerrar();
  });

  it('encuentra un aviso que ya se fue, y no uno de antes de la espera anterior', async () => {
    const { page } = nav;
    await mostrar(page, 'Clientes   exportados', 50);
    await page.waitForFunction(() => !document.querySelector('[data-testid="toast"]'));
    assert.equal(await esperarAviso(page, 'clientes exportados'), '✓Clientes   exportados');
    await mostrar(page, 'Venta V-7 registrada', 50);
    await page.waitForFunction(() => !document.querySelector('[data-testid="toast"]'));
    await esperarAviso(page, /Venta V-\d+ registrada/);

    // Gone before the previous wait, never waited for: not an answer now.
    await mostrar(page, 'Guardado', 10);
    await page.waitForFunction(() => !document.querySelector('[data-testid="toast"]'));
    await mostrar(page, 'Otro', 10_000);
    await esperarAviso(page, 'Otro');
    await assert.rejects(esperarAviso(page, 'Guardado', { timeout: 500 }), /Timeout/);
  });

  it('uno nuevo no es el que otra espera ya tomó, aunque siga en pantalla', async () => {
    const { page } = nav;
    await mostrar(page, 'Configuración guardada', 10_000);
    await esperarAviso(page, 'Configuración guardada', { nuevo: true });
    await assert.rejects(esperarAviso(page, 'Configuración guardada', { nuevo: true, timeout: 500 }), /Timeout/);
    await mostrar(page, 'Configuración guardada', 10_000);
    await esperarAviso(page, 'Configuración guardada', { nuevo: true });
    // Without `nuevo`, one on screen answers whoever took it before.
    await esperarAviso(page, 'Configuración guardada');
  });
});

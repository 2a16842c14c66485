// A second start of the executable on the same data folder hands its
// zarquentovila:// link to the running one, whose page hears it as the event
// "deep-link://new-url", and ends.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { after, before, describe, it } from 'node:test';
import { esperarQue, iniciarApp, POS_BIN } from '../lib/app.mjs';

function segundaInstancia(dataDir, ...args) {
  return new Promise((resolve, reject) => {
    const p = spawn(POS_BIN, ['--no-window', '--ui-port', '0', '--data-dir', dataDir, ...args], { stdio: 'ignore' });
    p.on('error', reject);
    p.on('exit', (code) => resolve(code));
  });
}

// Reads the page's event stream, collecting the events of one name.
async function escucharEventos(app, nombre) {
  const ctrl = new AbortController();
  const res = await fetch(`${app.base}/events?k=${app.key}`, { signal: ctrl.signal });
  const recibidos = [];
  const llegadas = new EventEmitter();
  const lector = res.body.getReader();
  const dec = new TextDecoder();
  let buf = '';
  (async () => {
    try {
      for (;;) {
        const { value, done } = await lector.read();
        if (done) break;
        buf += dec.decode(value, { stream: true });
        let i;
        while ((i = buf.indexOf('\n\n')) >= 0) {
          const bloque = buf.slice(0, i);
          buf = buf.slice(i + 2);
          const ev = /^event: (.*)$/m.exec(bloque)?.[1];
          const data = /^data: (.*)$/m.exec(bloque)?.[1];
          if (ev === nombre) {
            recibidos.push(JSON.parse(data));
            llegadas.emit('evento');
          }
        }
      }
    } catch {
      // Stream closed by the test.
    }
  })();
  return { recibidos, llegadas, cerrar: () => ctrl.abort() };
}

describe('instancia única y enlaces profundos', () => {
  let app;
  let eventos;
  before(async () => {
    app = await iniciarApp();
    eventos = await escucharEventos(app, 'deep-link://new-url');
  });
  after(async () => {
    eventos?.cerrar();
    await app?.detener();
  });

  it('una segunda ejecución con un enlace lo entrega a la primera y termina', async () => {
    const enlace = 'zarquentovila://oauth-email-callback?email=caja%40tienda.ec&refresh_token=r1';
    assert.equal(await segundaInstancia(app.dataDir, enlace), 0);
    await esperarQue(() => eventos.recibidos.length >= 2, [[eventos.llegadas, 'evento']]);
    assert.deepEqual(eventos.recibidos, [[enlace], [enlace]]);
    assert.ok(await esperarQue(() => app.salida().includes('[DeepLink] Recibido: '), [[app.proc.stderr, 'data']]), app.salida());
    assert.match(app.salida(), /\[DeepLink\] segunda instancia recibió: zarquentovila:\/\/oauth-email-callback/);
    // The running instance still serves its page.
    assert.equal((await fetch(`${app.base}/`)).status, 200);
  });

  it('una segunda ejecución sin enlace no envía nada', async () => {
    const antes = eventos.recibidos.length;
    assert.equal(await segundaInstancia(app.dataDir), 0);
    assert.equal(await segundaInstancia(app.dataDir, 'ZARQUENTOVILA://abc'), 0);
    // A link sent afterwards arrives, so anything sent before it would have too.
    assert.equal(await segundaInstancia(app.dataDir, 'zarquentovila://fin'), 0);
    await esperarQue(() => eventos.recibidos.length >= antes + 2, [[eventos.llegadas, 'evento']]);
    assert.deepEqual(eventos.recibidos.slice(antes), [['zarquentovila://fin'], ['zarquentovila://fin']]);
  });
});

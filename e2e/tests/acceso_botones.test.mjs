// Each role presses every button its screens show it, and none is answered
// "No tiene permiso": a cashier without permissions on the kitchen screen, a
// technician who only sees the repair service on its board. What a person
// may not do is not offered (the kitchen's "▶ Empezar", the board's "→" and
// "⚙ Configuración"), rather than offered and refused.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { entrar, irA, panel } from '../lib/gestion.mjs';
import { entrarRestaurante, pedidoEn, restaurante } from '../lib/restaurante.mjs';

// Watches the page's calls: those refused as not allowed (401/403), those
// still unanswered, and every notice that said "No tiene permiso".
function vigilar(page) {
  const v = { rechazados: [], enCurso: new Set(), pedidos: new Set() };
  const ipcDe = (req) => /^\/ipc\/([^/]+)$/.exec(new URL(req.url()).pathname)?.[1];
  page.on('request', (req) => {
    if (!ipcDe(req)) return;
    v.enCurso.add(req);
    v.pedidos.add(ipcDe(req));
  });
  page.on('requestfailed', (req) => v.enCurso.delete(req));
  page.on('requestfinished', async (req) => {
    const nombre = ipcDe(req);
    if (!nombre) return;
    const res = await req.response();
    const cuerpo = res ? await res.json().catch(() => null) : null;
    if (res && (res.status() === 401 || res.status() === 403 || cuerpo?.tipo === 'prohibido' || cuerpo?.tipo === 'sin_sesion'))
      v.rechazados.push(`${nombre}: ${cuerpo?.error ?? res.status()}`);
    v.enCurso.delete(req);
  });
  return v;
}

// Until the page has drawn twice: a press's handler has sent its calls by then.
async function dibujado(page) {
  await page.evaluate(() => new Promise((listo) => requestAnimationFrame(() => requestAnimationFrame(listo))));
}

// Presses, one by one, every enabled button inside the zone `zona()` gives,
// each on the screen as `abrir()` opens it afresh (a press may filter the
// screen or switch its view, hiding the buttons after it), waiting for the
// calls it made and closing whatever dialog it opened; answers the buttons'
// names.
async function presionarTodo(page, zona, v, abrir) {
  const pulsados = [];
  await abrir();
  const n = await zona().locator('button:enabled').count();
  for (let i = 0; i < n; i++) {
    if (i > 0) await abrir();
    const b = zona().locator('button:enabled').nth(i);
    if (!(await b.isVisible().catch(() => false))) continue;
    pulsados.push(((await b.getAttribute('aria-label')) ?? (await b.textContent()) ?? '').trim());
    await b.click({ timeout: 5000 }).catch(() => {});
    await dibujado(page);
    await esperarIgual(() => v.enCurso.size, 0);
    await page.keyboard.press('Escape');
    await dibujado(page);
    await esperarIgual(() => v.enCurso.size, 0);
  }
  return pulsados;
}

async function avisosDePermiso(page) {
  return page.evaluate(() => (window.__avisos?.lista ?? []).map((a) => a.texto).filter((t) => /No tiene permiso/i.test(t)));
}

describe('acceso: cada botón de la cocina para una cajera sin permisos', () => {
  let r;
  let nav;
  let v;
  before(async () => {
    r = await restaurante({
      productos: { Locro: { precio_venta: 4.5, precio_costo: 2, stock_actual: 50 } },
      zonas: { Salón: '#3b82f6' },
      mesas: [['Mesa 1', 'Salón', 4]],
    });
    await ipc(r.app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: '4321', rol: 'CAJERO', permisos: '{}' } });
    await pedidoEn(r.app, r.ids.mesas['Mesa 1'], [[r.ids.Locro]]);
    await ipc(r.app, 'rest_enviar_cocina', { pedidoId: (await ipc(r.app, 'rest_listar_pedidos_abiertos'))[0].id });
    nav = await entrarRestaurante(r.app, '/', '4321');
    v = vigilar(nav.page);
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  it('ve los platos sin "▶ Empezar" y nada de lo que pulsa se le niega', async () => {
    const { page } = nav;
    const cocina = () => page.locator('[data-panel="/cocina"]');
    const abrir = async () => {
      await page.goto(`${r.app.base}/cocina`);
      await cocina().getByText('Locro').first().waitFor();
      await esperarIgual(() => v.enCurso.size, 0);
    };
    await abrir();
    assert.equal(await cocina().getByText('▶ Empezar').count(), 0);
    const pulsados = await presionarTodo(page, cocina, v, abrir);
    assert.ok(pulsados.includes('Todos (1)'), pulsados.join(' · '));
    assert.deepEqual(v.rechazados, []);
    assert.deepEqual(await avisosDePermiso(page), []);
  });

  // A window that is no client terminal has no offline queue: no screen asks for it.
  it('no pide la cola offline en una caja que no es terminal cliente', async () => {
    const { page } = nav;
    for (const ruta of ['/', '/pos', '/caja', '/ventas', '/mesas', '/cocina']) {
      await page.goto(`${r.app.base}${ruta}`);
      await page.locator(`[data-panel="${ruta}"]:not([hidden]), .tab-panel:not([data-panel])`).first().waitFor();
      await esperarIgual(() => v.enCurso.size, 0);
    }
    assert.deepEqual([...v.pedidos].filter((n) => /offline|encolar_operacion|marcar_operacion/.test(n)), []);
  });
});

describe('acceso: cada botón del tablero de servicio técnico para quien solo lo ve', () => {
  let app;
  let nav;
  let v;
  before(async () => {
    app = await iniciarApp({ config: { modulo_servicio_tecnico: '1' } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', {
      usuario: { nombre: 'Tere Técnica', pin: '5678', rol: 'CAJERO', permisos: JSON.stringify({ ver_servicio_tecnico: true }) },
    });
    await ipc(app, 'crear_orden_servicio', { orden: { cliente_nombre: 'Ana', equipo_descripcion: 'Laptop gris', problema_reportado: 'No enciende' } });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    v = vigilar(nav.page);
    await entrar(nav.page, app, '5678');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('no se le ofrece "→" ni "⚙ Configuración" y nada de lo que pulsa se le niega', async () => {
    const { page } = nav;
    const st = () => panel(page, '/servicio-tecnico');
    const abrir = async () => {
      await irA(page, app, '/servicio-tecnico');
      await st().getByTestId('tarjeta-orden').first().waitFor();
      await esperarIgual(() => v.enCurso.size, 0);
    };
    await abrir();
    assert.equal(await st().getByRole('button', { name: '⚙ Configuración' }).count(), 0);
    assert.equal(await st().getByTestId('tarjeta-orden').first().getByRole('button', { name: '→' }).count(), 0);
    const pulsados = await presionarTodo(page, () => st().locator('.gs-cabecera, .gs-barra, [data-testid="tarjeta-orden"]'), v, abrir);
    assert.ok(pulsados.includes('📃 Lista'), pulsados.join(' · '));
    assert.deepEqual(v.rechazados, []);
    assert.deepEqual(await avisosDePermiso(page), []);
  });
});

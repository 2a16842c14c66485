// Each role presses every button its screens show it, and none is answered
// "No tiene permiso": a cashier without permissions on the kitchen screen, a
// technician who only sees the repair service on its board. What a person
// may not do is not offered (the kitchen's "▶ Empezar", the board's "→" and
// "⚙ Configuración"), rather than offered and refused.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { presionarTodo, vigilar as vigilarLlamadas } from '../lib/botones.mjs';
import { entrar, irA, panel } from '../lib/gestion.mjs';
import { entrarRestaurante, pedidoEn, restaurante } from '../lib/restaurante.mjs';

// Refused as not allowed: 401/403, or a body of kind "prohibido" / "sin_sesion".
const sinPermiso = (status, cuerpo) =>
  status === 401 || status === 403 || cuerpo?.tipo === 'prohibido' || cuerpo?.tipo === 'sin_sesion' ? String(cuerpo?.error ?? status) : null;
const vigilar = (page) => vigilarLlamadas(page, sinPermiso);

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

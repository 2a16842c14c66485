// Ctrl+N opens the one "Nuevo" of what is in front: the screen's, or the open
// dialog's (never a form behind the dialog), for whoever sees that button,
// a cashier too.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, iniciarApp, ipc } from '../lib/app.mjs';
import { entrar, irA, panel } from '../lib/gestion.mjs';

describe('Ctrl+N abre el "Nuevo" de lo que está al frente', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp({ config: { modulo_servicio_tecnico: '1' } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'CAJERA CLIENTES', pin: '4321', rol: 'CAJERO', permisos: '{"gestionar_clientes":true}' } });
    await ipc(app, 'crear_categoria_cliente', {
      categoria: { nombre: 'MAYORISTAS', permite_credito: false, dias_credito: 0, limite_credito: 0, descuento_pct: 0, requiere_ruc: false, es_default: false, activo: true },
    });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('en cada pantalla con "Nuevo" abre su formulario', async () => {
    const { page } = nav;
    const casos = [
      {
        ruta: '/clientes',
        antes: async () => {
          const p = panel(page, '/clientes');
          await p.getByRole('tab', { name: /Categorías/ }).click();
          await p.getByRole('row', { name: /MAYORISTAS/ }).getByRole('button', { name: 'Editar' }).click();
          await p.getByRole('heading', { name: 'Editar: MAYORISTAS' }).waitFor();
        },
        abierto: () => panel(page, '/clientes').getByRole('heading', { name: 'Nueva categoría' }),
      },
      { ruta: '/config-mesas', abierto: () => page.getByRole('dialog', { name: /^Nueva (zona|mesa)$/ }) },
      { ruta: '/config', abierto: () => page.getByLabel('Nombre del cajero') },
    ];
    for (const c of casos) {
      await irA(page, app, c.ruta);
      if (c.antes) await c.antes();
      // The screen has read its data and drawn its "Nuevo".
      await panel(page, c.ruta).locator('[data-action="nuevo"]').first().waitFor();
      await page.keyboard.press('Control+n');
      await c.abierto().waitFor();
      await page.keyboard.press('Escape');
    }
  });

  it('con el diálogo de configuración del servicio abierto, abre su "Nuevo tipo de equipo" y no una orden detrás', async () => {
    const { page } = nav;
    await irA(page, app, '/servicio-tecnico');
    await panel(page, '/servicio-tecnico').getByRole('button', { name: '⚙ Configuración' }).click();
    const config = page.getByRole('dialog', { name: '⚙ Configuración Servicio Técnico' });
    await config.waitFor();
    await page.keyboard.press('Control+n');
    await page.getByRole('dialog', { name: 'Nuevo tipo de equipo' }).waitFor();
    assert.equal(await page.locator('.st-lateral').count(), 0, 'no se abrió una orden nueva detrás');
  });

  it('una cajera que ve "+ Nuevo Cliente" lo abre con Ctrl+N', async () => {
    await nav.cerrar();
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, '4321');
    await irA(nav.page, app, '/clientes');
    await panel(nav.page, '/clientes').getByRole('button', { name: '+ Nuevo Cliente' }).waitFor();
    await nav.page.keyboard.press('Control+n');
    await panel(nav.page, '/clientes').getByRole('heading', { name: 'Nuevo Cliente', exact: true }).waitFor();
  });
});

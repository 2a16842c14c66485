// Counting blind: a cashier who closes the drawer with the expected cash
// hidden reads no figure that adds up to it on the closing summary (cash
// sales, expenses, expected cash, difference), each shown as a dash rather
// than a false $0.00; the count itself is shown.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { cerrarCajaContando, entrar, irA } from '../lib/gestion.mjs';

describe('caja: cierre a ciegas', () => {
  let app;
  let nav;

  before(async () => {
    app = await iniciarApp({ config: { ocultar_monto_esperado_caja: '1' } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: '4321', rol: 'CAJERO', permisos: '{"cerrar_caja":true}' } });
    await ipc(app, 'cerrar_sesion');
    await ipc(app, 'iniciar_sesion', { pin: '4321', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 40, motivoDiferencia: null, desglose: null });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('el resumen del cierre no dice ninguna cifra del esperado', async () => {
    const { page } = nav;
    await entrar(page, app, '4321');
    await irA(page, app, '/caja');
    const resumen = await cerrarCajaContando(page, '40');
    await captura(page, 'caja-cierre-a-ciegas');
    for (const etiqueta of ['Efectivo ventas:', 'Total gastos:', 'Monto esperado:', 'Diferencia:']) {
      const linea = resumen.locator('.gs-linea', { hasText: etiqueta });
      assert.equal(await linea.locator('b').innerText(), '—', etiqueta);
    }
  });
});

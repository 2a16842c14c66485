// A part sold by serial number charged with a service order: the charge
// dialog asks for the serial of its unit with the sale screen's picker, and
// the sale marks that serial sold.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, iniciarApp, ipc, esperarIgual } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';
import { producto } from '../lib/punto_venta.mjs';

const RUTA = '/servicio-tecnico';

describe('servicio técnico: un repuesto que se vende por número de serie', () => {
  let app;
  let nav;
  let cargador;
  let orden;
  before(async () => {
    app = await iniciarApp({ config: { modulo_servicio_tecnico: '1' } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    cargador = await ipc(app, 'crear_producto', { producto: producto({ nombre: 'Cargador USB-C', precio_venta: 20, stock_actual: 0, requiere_serie: true }) });
    await ipc(app, 'registrar_series', { productoId: cargador, seriales: ['CG-1', 'CG-2'], compraId: null });
    const id = await ipc(app, 'crear_orden_servicio', { orden: { equipo_descripcion: 'Laptop Lenovo', problema_reportado: 'No carga' } });
    await ipc(app, 'st_agregar_item_orden', { ordenId: id, productoId: cargador, descripcion: 'Cargador USB-C', cantidad: 1, precioUnitario: 20, ivaPorcentaje: 0, esServicio: false });
    orden = await ipc(app, 'obtener_orden_servicio', { id });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, RUTA);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('el cobro pide la serie del repuesto y la venta la marca vendida', async () => {
    const { page } = nav;
    await panel(page, RUTA).getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).click();
    const d = page.getByRole('dialog', { name: `Orden ${orden.numero}` });
    await d.getByRole('button', { name: '💰 Cobrar' }).click();
    const c = page.getByRole('dialog', { name: `Cobrar orden ${orden.numero}` });
    await c.getByText('Cargador USB-C: sin series').waitFor();
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    await aviso(page, 'Escoja antes las series de: Cargador USB-C.');
    await c.getByRole('button', { name: '🔢 Número de serie (0 de 1)' }).click();
    const picker = page.getByRole('dialog', { name: '🔢 Número de serie - Cargador USB-C' });
    await esperarIgual(() => picker.locator('.pv-opcion').allTextContents(), ['CG-1', 'CG-2']);
    await picker.getByRole('button', { name: 'CG-2' }).click();
    await picker.waitFor({ state: 'detached' });
    await c.getByText('Cargador USB-C: CG-2').waitFor();
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    await c.waitFor({ state: 'detached' });

    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    const series = await ipc(app, 'listar_series_producto', { productoId: cargador, estado: null });
    assert.deepEqual(series.map((s) => [s.serial, s.estado]).sort(), [
      ['CG-1', 'DISPONIBLE'],
      ['CG-2', 'VENDIDO'],
    ]);
    assert.equal((await ipc(app, 'obtener_producto', { id: cargador })).stock_actual, 1);
    assert.deepEqual(nav.errores ?? [], []);
  });
});

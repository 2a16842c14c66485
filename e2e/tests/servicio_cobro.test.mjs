// An order's whole life on the technical-service screen: intake, diagnosis,
// a catalogue part and a manual service, an advance held in the register, the
// charge with change and the delivery; a charge the back end refuses keeps
// the dialog and its lines; a short charge with a pending balance leaves the
// order partly delivered.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';
import { producto } from '../lib/punto_venta.mjs';

const RUTA = '/servicio-tecnico';

describe('servicio técnico: de la recepción a la entrega', () => {
  let app;
  let nav;
  let pantallaId;
  const P = () => panel(nav.page, RUTA);
  const columna = (estado) => P().getByTestId(`columna-${estado}`);
  const ordenes = () => ipc(app, 'listar_ordenes_servicio', { filtroEstado: null, fechaDesde: null, fechaHasta: null, tecnicoId: null });
  const ordenDe = async (descripcion) => (await ordenes()).find((o) => o.equipo_descripcion === descripcion);
  const detalle = (o) => nav.page.getByRole('dialog', { name: `Orden ${o.numero}` });

  async function ingresar(descripcion, problema) {
    await P().getByRole('button', { name: '+ Nueva Orden' }).click();
    const form = nav.page.getByRole('dialog', { name: 'Nueva Orden de Servicio' });
    await form.getByLabel('Nombre del cliente').fill('Pedro Andrade');
    await form.getByLabel('Tipo de equipo').click();
    await form.getByRole('option', { name: '💻 Computadora' }).click();
    await form.getByPlaceholder('Ej: Laptop HP Pavilion 15').fill(descripcion);
    await form.getByLabel('Problema reportado *').fill(problema);
    await form.getByRole('button', { name: 'Crear Orden de Servicio' }).click();
    await aviso(nav.page, 'Orden creada');
    await form.waitFor({ state: 'detached' });
    return ordenDe(descripcion);
  }

  before(async () => {
    app = await iniciarApp({ config: { modulo_servicio_tecnico: '1' } });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    pantallaId = await ipc(app, 'crear_producto', { producto: producto({ nombre: 'Pantalla 15.6', precio_venta: 40, precio_costo: 25, stock_actual: 5 }) });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, RUTA);
  });

  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('recepción, diagnóstico, items, abono, cobro con cambio y entrega', async () => {
    const o = await ingresar('Laptop Dell', 'Pantalla rota');
    await columna('RECIBIDO').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Dell' }).click();
    const d = detalle(o);
    await d.getByTestId('botones-estado').getByRole('button', { name: 'DIAGNOSTICANDO' }).click();
    await aviso(nav.page, 'Estado actualizado');
    await d.getByLabel('Diagnóstico').fill('Cambiar pantalla');
    await d.getByLabel('Trabajo realizado').click();
    await aviso(nav.page, 'Guardado');

    // A part from the catalogue and a manual service.
    await d.getByLabel('Buscar producto').fill('Pantalla');
    await d.getByRole('option', { name: /Pantalla 15\.6/ }).click();
    await aviso(nav.page, 'Item agregado');
    await d.getByRole('button', { name: '+ Servicio manual' }).click();
    const manual = d.getByTestId('servicio-manual');
    await manual.getByLabel('Descripción *').fill('Mano de obra');
    await manual.getByRole('button', { name: 'Agregar' }).click();
    await aviso(nav.page, 'Indica un precio mayor a 0');
    await manual.getByLabel('Precio unitario *').fill('15');
    await manual.getByRole('button', { name: 'Agregar' }).click();
    await aviso(nav.page, 'Servicio agregado');
    await d.getByTestId('items-orden').getByText('(servicio)').waitFor();
    await d.getByTestId('totales-orden').locator('strong', { hasText: '$55.00' }).waitFor();

    // An advance held in the register.
    await d.getByRole('button', { name: '+ Recibir abono' }).click();
    const abono = d.getByTestId('form-abono');
    await abono.getByLabel('Monto *').fill('0');
    await abono.getByRole('button', { name: 'Confirmar abono' }).click();
    await aviso(nav.page, 'El monto debe ser mayor a 0');
    await abono.getByLabel('Monto *').fill('20');
    await abono.getByRole('button', { name: 'Confirmar abono' }).click();
    await aviso(nav.page, 'Abono de $20.00 recibido');
    await esperarIgual(async () => d.getByTestId('saldo-orden').textContent(), '$35.00');

    // The charge: $50 cash against a $35 balance gives $15 change.
    await d.getByRole('button', { name: '💰 Cobrar' }).click();
    const c = nav.page.getByRole('dialog', { name: `Cobrar orden ${o.numero}` });
    assert.equal(await c.getByTestId('saldo-cobrar').textContent(), '$35.00');
    assert.equal(await c.getByLabel('Monto').inputValue(), '35.00');
    await c.getByLabel('Monto').fill('50');
    assert.equal(await c.getByTestId('cambio').textContent(), '$15.00');
    await captura(nav.page, 'servicio-cobro');
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    await aviso(nav.page, 'Entregado');
    await c.waitFor({ state: 'detached' });

    const cobrada = await ordenDe('Laptop Dell');
    assert.equal(cobrada.estado, 'ENTREGADO');
    assert.ok(cobrada.venta_id);
    const venta = await ipc(app, 'obtener_venta', { id: cobrada.venta_id });
    assert.equal(venta.venta.total, 55);
    const abonos = await ipc(app, 'st_listar_abonos', { ordenId: o.id });
    assert.deepEqual(abonos.map((a) => a.estado), ['APLICADO']);
    assert.equal((await ipc(app, 'obtener_producto', { id: pantallaId })).stock_actual, 4);

    // Delivered: on the board's last column, closed in its panel.
    await columna('ENTREGADO').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Dell' }).click();
    await detalle(o).getByTestId('orden-cerrada').waitFor();
    assert.equal(await detalle(o).getByTestId('botones-estado').count(), 0);
    assert.equal(await detalle(o).getByRole('button', { name: '💰 Cobrar' }).count(), 0);
    await detalle(o).getByRole('button', { name: 'Cerrar' }).click();
  });

  it('un cobro rechazado deja el diálogo con sus líneas; con saldo pendiente la orden queda entregada en parte', async () => {
    const o = await ingresar('Tablet Samsung', 'No carga');
    await columna('RECIBIDO').getByTestId('tarjeta-orden').filter({ hasText: 'Tablet Samsung' }).click();
    const d = detalle(o);
    await d.getByRole('button', { name: '💰 Cobrar' }).click();
    const c = nav.page.getByRole('dialog', { name: `Cobrar orden ${o.numero}` });
    await c.getByText('⚠ Esta orden no tiene items.').waitFor();
    await c.getByLabel('Monto').fill('5');
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    await aviso(nav.page, 'La orden no tiene items para cobrar');
    assert.equal(await c.getByLabel('Monto').inputValue(), '5');
    await c.getByRole('button', { name: 'Cancelar' }).click();

    await d.getByRole('button', { name: '+ Servicio manual' }).click();
    await d.getByTestId('servicio-manual').getByLabel('Descripción *').fill('Cambio de puerto');
    await d.getByTestId('servicio-manual').getByLabel('Precio unitario *').fill('30');
    await d.getByTestId('servicio-manual').getByRole('button', { name: 'Agregar' }).click();
    await aviso(nav.page, 'Servicio agregado');
    await d.getByRole('button', { name: '💰 Cobrar' }).click();
    await c.getByLabel('Monto').fill('10');
    await c.getByText('Falta $20.00 para cubrir el saldo').waitFor();
    await c.getByLabel('Permitir saldo pendiente').check();
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    await aviso(nav.page, 'Saldo pendiente $20.00');
    await esperarIgual(async () => (await ordenDe('Tablet Samsung')).estado, 'ENTREGADO_PARCIAL');
  });
});

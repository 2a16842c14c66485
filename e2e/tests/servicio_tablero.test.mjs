// The technical-service screen's board and intake form: an order taken in
// with its customer found by cédula moves across the board by tapping and
// dragging, states change from its panel with their history, a scanned order
// number opens its order, and orders outside the board's states show only in
// the list.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';
import { visorFalso } from '../lib/punto_venta.mjs';

const RUTA = '/servicio-tecnico';
const CEDULA = '1710034065';

describe('servicio técnico: tablero e ingreso', () => {
  let app;
  let nav;
  let visor;
  const P = () => panel(nav.page, RUTA);
  const columna = (estado) => P().getByTestId(`columna-${estado}`);
  const ordenes = () => ipc(app, 'listar_ordenes_servicio', { filtroEstado: null, fechaDesde: null, fechaHasta: null, tecnicoId: null });
  const ordenDe = async (descripcion) => (await ordenes()).find((o) => o.equipo_descripcion === descripcion);

  before(async () => {
    visor = visorFalso();
    app = await iniciarApp({ config: { modulo_servicio_tecnico: '1', st_accesorios_comunes: 'Cargador, Mochila' }, env: visor.env });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_cliente', {
      cliente: { tipo_identificacion: 'CEDULA', identificacion: CEDULA, nombre: 'María Quishpe', telefono: '0991234567', activo: true },
    });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, RUTA);
  });

  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('el ingreso exige equipo y problema antes de enviar nada', async () => {
    await P().getByRole('button', { name: '+ Nueva Orden' }).click();
    const form = nav.page.getByRole('dialog', { name: 'Nueva Orden de Servicio' });
    await form.getByPlaceholder('Ej: Laptop HP Pavilion 15').fill('Laptop Lenovo');
    await form.getByRole('button', { name: 'Crear Orden de Servicio' }).click();
    await aviso(nav.page, 'Equipo y problema son obligatorios');
    assert.equal((await ordenes()).length, 0);
    // What was typed stays for the person to finish.
    assert.equal(await form.getByPlaceholder('Ej: Laptop HP Pavilion 15').inputValue(), 'Laptop Lenovo');
  });

  it('una cédula completa vincula al cliente y la orden queda recibida en el tablero', async () => {
    const form = nav.page.getByRole('dialog', { name: 'Nueva Orden de Servicio' });
    await form.getByLabel('Cédula / RUC').fill(`17-1003-4065`);
    await aviso(nav.page, 'Cliente cargado: María Quishpe');
    await form.getByText('✓ vinculado al cliente #').waitFor();
    assert.equal(await form.getByLabel('Cédula / RUC').inputValue(), CEDULA);
    assert.equal(await form.getByLabel('Teléfono').inputValue(), '0991234567');
    await form.getByLabel('Tipo de equipo').click();
    await form.getByRole('option', { name: '💻 Computadora' }).click();
    await form.getByRole('button', { name: '+ Cargador' }).click();
    await form.getByRole('button', { name: '+ Mochila' }).click();
    await form.getByRole('button', { name: '✓ Cargador' }).click();
    assert.equal(await form.getByLabel('Accesorios incluidos').inputValue(), 'Mochila');
    await form.getByLabel('Problema reportado *').fill('No enciende');
    await form.getByRole('button', { name: '30d' }).click();
    await form.getByRole('button', { name: 'Crear Orden de Servicio' }).click();
    await aviso(nav.page, 'Orden creada');
    await form.waitFor({ state: 'detached' });

    const o = await ordenDe('Laptop Lenovo');
    assert.equal(o.estado, 'RECIBIDO');
    assert.equal(o.cliente_nombre, 'María Quishpe');
    assert.equal(o.tipo_equipo, 'Computadora');
    assert.ok(o.tipo_equipo_id);
    assert.equal(o.accesorios, 'Mochila');
    assert.equal(o.garantia_dias, 30);
    const tarjeta = columna('RECIBIDO').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' });
    await tarjeta.waitFor();
    // The board's chip names the order's catalogue type with its icon.
    assert.match(await tarjeta.textContent(), /💻 Computadora/);
    assert.match(await columna('RECIBIDO').locator('.st-columna-cabecera').textContent(), /RECIBIDO \(1\)/);
    await captura(nav.page, 'servicio-tablero');
  });

  it('la tarjeta avanza con un toque y se arrastra a otra columna', async () => {
    const o = await ordenDe('Laptop Lenovo');
    await columna('RECIBIDO').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).getByTitle('Pasar al siguiente estado').click();
    await columna('DIAGNOSTICANDO').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).waitFor();
    await columna('DIAGNOSTICANDO').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).dragTo(columna('ESPERANDO_REPUESTOS'));
    await columna('ESPERANDO_REPUESTOS').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).waitFor();
    // Delivery happens only through the charge. The board redraws once the
    // move's reload lands; the card is dragged after that, not mid-redraw.
    await nav.page.waitForLoadState('networkidle');
    await columna('ESPERANDO_REPUESTOS').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).dragTo(columna('ENTREGADO'));
    await aviso(nav.page, 'La entrega se registra al cobrar la orden');
    const h = await ipc(app, 'historial_movimientos_orden', { ordenId: o.id });
    assert.deepEqual(
      h.map((m) => [m.estado_anterior ?? null, m.estado_nuevo]).filter(([a]) => a !== null),
      [
        ['DIAGNOSTICANDO', 'ESPERANDO_REPUESTOS'],
        ['RECIBIDO', 'DIAGNOSTICANDO'],
      ],
    );
    assert.equal((await ordenDe('Laptop Lenovo')).estado, 'ESPERANDO_REPUESTOS');
  });

  it('el panel de la orden cambia el estado con su observación y la guarda en el historial', async () => {
    const o = await ordenDe('Laptop Lenovo');
    await columna('ESPERANDO_REPUESTOS').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).click();
    const d = nav.page.getByRole('dialog', { name: `Orden ${o.numero}` });
    await d.getByTestId('estado-orden').filter({ hasText: 'ESPERANDO REPUESTOS' }).waitFor();
    await d.getByLabel('Observación del cambio').fill('Llegó la pantalla');
    await d.getByTestId('botones-estado').getByRole('button', { name: 'EN REPARACIÓN' }).click();
    await aviso(nav.page, 'Estado actualizado');
    await d.getByTestId('estado-orden').filter({ hasText: 'EN REPARACIÓN' }).waitFor();
    await d.getByTestId('historial-orden').getByText('Llegó la pantalla').waitFor();
    assert.equal(await d.getByLabel('Observación del cambio').inputValue(), '');
    // The diagnosis is saved on leaving the field.
    await d.getByLabel('Diagnóstico').fill('Placa con corto');
    await d.getByLabel('Trabajo realizado').click();
    await aviso(nav.page, 'Guardado');
    await esperarIgual(async () => (await ordenDe('Laptop Lenovo')).diagnostico, 'Placa con corto');
    await captura(nav.page, 'servicio-detalle');
    await nav.page.keyboard.press('Escape');
    await d.waitFor({ state: 'detached' });
    await columna('EN_REPARACION').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).waitFor();
  });

  it('la orden se abre en PDF A4 y de 80 mm, y como cotización', async () => {
    const o = await ordenDe('Laptop Lenovo');
    await columna('EN_REPARACION').getByTestId('tarjeta-orden').filter({ hasText: 'Laptop Lenovo' }).click();
    const d = nav.page.getByRole('dialog', { name: `Orden ${o.numero}` });
    const abiertosSon = async (n) => {
      await visor.esperarAbiertos(n);
      assert.equal(visor.abiertos().length, n);
    };
    await d.getByRole('button', { name: '📄 Imprimir' }).click();
    await abiertosSon(1);
    await d.getByTitle('Térmica 80mm').click();
    await d.getByRole('button', { name: '📄 Imprimir' }).click();
    await abiertosSon(2);
    await d.getByRole('button', { name: '📋 Cotizar' }).click();
    await abiertosSon(3);
    const [a4, ticket, cotizacion] = visor.abiertos();
    for (const ruta of [a4, ticket, cotizacion]) assert.match(ruta, /\.pdf$/);
    assert.equal(new Set([a4, ticket, cotizacion]).size, 3);
    await d.getByRole('button', { name: 'Cerrar' }).click();
  });

  it('el número escaneado en la búsqueda abre su orden', async () => {
    const o = await ordenDe('Laptop Lenovo');
    const campo = P().getByLabel('Buscar órdenes');
    await campo.fill(o.numero);
    await campo.press('Enter');
    const d = nav.page.getByRole('dialog', { name: `Orden ${o.numero}` });
    await d.waitFor();
    await d.getByRole('button', { name: 'Cerrar' }).click();
    await P().getByTitle('Limpiar búsqueda').click();
    assert.equal(await campo.inputValue(), '');
  });

  it('una orden en garantía no está en el tablero pero sí en la lista', async () => {
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    const id = await ipc(app, 'crear_orden_servicio', {
      orden: { equipo_descripcion: 'Licuadora Oster', problema_reportado: 'Ruido', tipo_equipo: 'ELECTRODOMESTICO' },
    });
    await ipc(app, 'cambiar_estado_orden', { ordenId: id, nuevoEstado: 'GARANTIA', observacion: null });
    await P().getByRole('button', { name: 'Buscar' }).click();
    await P().getByTestId('tablero').getByText('Laptop Lenovo').waitFor();
    assert.equal(await P().getByTestId('tablero').getByText('Licuadora Oster').count(), 0);
    await P().getByRole('tab', { name: '📃 Lista' }).click();
    const fila = P().getByTestId('lista-ordenes').locator('tr', { hasText: 'Licuadora Oster' });
    await fila.waitFor();
    assert.match(await fila.textContent(), /GARANTÍA/);
    await P().getByLabel('Estado').selectOption('GARANTIA');
    await esperarIgual(async () => P().getByTestId('lista-ordenes').locator('tbody tr').count(), 1);
    await P().getByRole('tab', { name: '📋 Kanban' }).click();
    await P().getByLabel('Estado').selectOption('');
  });

  // What a state allows comes with the order from the back end: a cancelled
  // order offers no button that the back end would then refuse.
  it('una orden entregada o cancelada no ofrece editar, eliminar, cancelar ni cobrar', async () => {
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 0, motivoDiferencia: null, desglose: null });
    // Charged (its final amount, no lines): delivered, it is neither deleted
    // nor changed any more (a warranty set after the delivery is refused).
    const vendida = await ipc(app, 'crear_orden_servicio', { orden: { equipo_descripcion: 'Impresora Epson', problema_reportado: 'Atasca papel' } });
    const leida = await ipc(app, 'obtener_orden_servicio', { id: vendida });
    await ipc(app, 'actualizar_orden_servicio', { orden: { ...leida, monto_final: 10 } });
    await ipc(app, 'cobrar_orden_servicio', { ordenId: vendida, montoRecibido: 10 });
    await assert.rejects(ipc(app, 'eliminar_orden_servicio', { id: vendida }), /La orden ya está cerrada \(ENTREGADO\)/);
    const entregada = await ipc(app, 'obtener_orden_servicio', { id: vendida });
    await assert.rejects(ipc(app, 'actualizar_orden_servicio', { orden: { ...entregada, garantia_dias: 365 } }), /sus datos ya no se modifican/);
    const anulada = await ipc(app, 'crear_orden_servicio', { orden: { equipo_descripcion: 'Tablet Samsung', problema_reportado: 'Pantalla rota' } });
    await ipc(app, 'st_cancelar_orden', { ordenId: anulada, observacion: null });

    await P().getByRole('button', { name: 'Buscar' }).click();
    await P().getByRole('tab', { name: '📃 Lista' }).click();
    for (const [descripcion, estado] of [
      ['Impresora Epson', 'ENTREGADO'],
      ['Tablet Samsung', 'CANCELADA'],
    ]) {
      const o = await ordenDe(descripcion);
      assert.equal(o.estado, estado);
      await P().getByTestId('lista-ordenes').locator('tr', { hasText: descripcion }).click();
      const d = nav.page.getByRole('dialog', { name: `Orden ${o.numero}` });
      await d.getByTestId('orden-cerrada').waitFor();
      // The panel has loaded its lines and advances before anything is counted.
      await d.getByText(/Abonos \/ Anticipos/).waitFor();
      for (const nombre of ['Eliminar', '🚫 Cancelar orden', '💰 Cobrar', '📋 Cotizar', '+ Servicio manual', '+ Recibir abono'])
        assert.equal(await d.getByRole('button', { name: nombre, exact: true }).count(), 0, `${estado}: ${nombre}`);
      // Its data stay as they were when it closed.
      assert.equal(await d.getByLabel('Garantía (días)').isDisabled(), true, `${estado}: garantía`);
      assert.equal(await d.getByLabel('Diagnóstico').isDisabled(), true, `${estado}: diagnóstico`);
      assert.equal(await d.getByLabel('Buscar producto').count(), 0, `${estado}: búsqueda de productos`);
      assert.equal(await d.getByTestId('botones-estado').count(), 0, `${estado}: botones de estado`);
      await d.getByRole('button', { name: 'Cerrar' }).click();
      await d.waitFor({ state: 'detached' });
    }
    await P().getByRole('tab', { name: '📋 Kanban' }).click();
  });

  it('la tarjeta de una orden de un tipo del catálogo muestra ese tipo, no General', async () => {
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    const celular = (await ipc(app, 'st_listar_tipos_equipo')).find((t) => t.nombre === 'Celular');
    await ipc(app, 'crear_orden_servicio', {
      orden: { equipo_descripcion: 'Samsung A54', problema_reportado: 'No carga', tipo_equipo: 'Celular', tipo_equipo_id: celular.id },
    });
    await P().getByRole('button', { name: 'Buscar' }).click();
    const tarjeta = P().getByTestId('tarjeta-orden').filter({ hasText: 'Samsung A54' });
    await tarjeta.waitFor();
    await esperarIgual(async () => (await tarjeta.locator('.st-chip').textContent()).trim(), `${celular.icono} Celular`);
  });
});

// An order's whole life on the technical-service screen: intake, diagnosis,
// a catalogue part and a manual service, an advance held in the register, the
// charge with change and the delivery; a charge the back end refuses keeps
// the dialog and its lines; a short charge with a pending balance leaves the
// order partly delivered. Where electronic invoicing is on, the sales note of
// a charged order becomes an authorised invoice (against a stand-in tax
// authority) that is mailed to the customer through a stand-in relay.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, esperarIgual, iniciarApp, ipc, subirArchivo } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';
import { producto } from '../lib/punto_venta.mjs';
import { iniciarServidorFalso } from '../lib/servidor_falso.mjs';
import { crearFirma, iniciarSriFalso } from '../lib/sri_falso.mjs';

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
    await aviso(nav.page, 'Ítem agregado');
    await d.getByRole('button', { name: '+ Servicio manual' }).click();
    const manual = d.getByTestId('servicio-manual');
    await manual.getByLabel('Descripción *').fill('Mano de obra');
    await manual.getByRole('button', { name: 'Agregar' }).click();
    await aviso(nav.page, 'Indique un precio mayor a 0');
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
    await esperarIgual(() => c.getByLabel('Monto').inputValue(), '35.00');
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
    // With nothing to charge, no charge is offered.
    await d.getByTestId('botones-estado').waitFor();
    assert.equal(await d.getByRole('button', { name: '💰 Cobrar' }).count(), 0);
    const c = nav.page.getByRole('dialog', { name: `Cobrar orden ${o.numero}` });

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
    // The balance left is owed on credit: an order with no customer on record is the final consumer's.
    await aviso(nav.page, 'Consumidor Final no puede comprar a crédito');
    assert.equal(await c.getByLabel('Monto').inputValue(), '10');
    await c.getByRole('button', { name: 'Cancelar' }).click();
    const cliente = await ipc(app, 'crear_cliente', {
      cliente: { nombre: 'Pedro Andrade', tipo_identificacion: 'CEDULA', identificacion: '1710034065', activo: true, permite_credito: true },
    });
    const guardada = await ipc(app, 'obtener_orden_servicio', { id: o.id });
    await ipc(app, 'actualizar_orden_servicio', { orden: { ...guardada, cliente_id: cliente } });
    await d.getByRole('button', { name: '💰 Cobrar' }).click();
    await c.getByLabel('Monto').fill('10');
    await c.getByLabel('Permitir saldo pendiente').check();
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    await aviso(nav.page, 'Saldo pendiente $20.00');
    await esperarIgual(async () => (await ordenDe('Tablet Samsung')).estado, 'ENTREGADO_PARCIAL');
  });
});

describe('servicio técnico: la factura de una orden cobrada va al correo del cliente', () => {
  const CLAVE_P12 = 'clave-de-prueba';
  let app;
  let nav;
  let sri;
  let relay;
  let carpeta;
  const P = () => panel(nav.page, RUTA);

  const ordenes = {};
  // An order of `clienteId` with one manual service of $25, received through the commands.
  async function ordenDe(clienteId, descripcion) {
    const id = await ipc(app, 'crear_orden_servicio', { orden: { cliente_id: clienteId, equipo_descripcion: descripcion, problema_reportado: 'No enciende' } });
    await ipc(app, 'st_agregar_item_orden', { ordenId: id, descripcion: 'Mano de obra', cantidad: 1, precioUnitario: 25, ivaPorcentaje: 0, esServicio: true });
    return ipc(app, 'obtener_orden_servicio', { id });
  }
  const cliente = (nombre, identificacion, email) =>
    ipc(app, 'crear_cliente', { cliente: { tipo_identificacion: 'CEDULA', identificacion, nombre, email, activo: true } });

  // Charges the order on the screen and turns its sales note into an
  // authorised invoice from the completion dialog; the dialog, still open.
  async function cobrarYFacturar(o) {
    const { page } = nav;
    await P().getByTestId('tarjeta-orden').filter({ hasText: o.equipo_descripcion }).click();
    const d = page.getByRole('dialog', { name: `Orden ${o.numero}` });
    await d.getByRole('button', { name: '💰 Cobrar' }).click();
    const c = page.getByRole('dialog', { name: `Cobrar orden ${o.numero}` });
    // The amount is filled with the balance once the dialog has read it.
    await esperarIgual(() => c.getByLabel('Monto').inputValue(), '25.00');
    await c.getByRole('button', { name: 'Confirmar Cobro' }).click();
    const hecho = page.getByRole('dialog', { name: 'Cobro completado' });
    await hecho.getByText('Total: $25.00').waitFor();
    await hecho.getByRole('button', { name: '📄 Emitir Factura SRI' }).click();
    await hecho.getByText('Si el SRI autoriza, la nota de venta pasa a ser Factura.').waitFor();
    await hecho.getByRole('button', { name: 'Emitir', exact: true }).click();
    await aviso(page, 'Factura autorizada por el SRI');
    await hecho.getByText('✓ Factura electrónica autorizada por el SRI').waitFor();
    return hecho;
  }
  const cerrar = async (hecho) => {
    await hecho.getByRole('button', { name: 'Cerrar' }).click();
    await hecho.waitFor({ state: 'detached' });
  };
  // The mails the relay was asked to send.
  const correos = () => relay.pedidos.filter((x) => x.ruta === '/enviar-email');
  // Any notice about the mail to `email`, or a warning or failure of a mail.
  const avisosDeCorreo = (email) => nav.page.getByTestId('toast').filter({ hasText: new RegExp(`${email.replace('.', '\\.')}|pendiente|No se pudo|Error`) });

  before(async () => {
    sri = await iniciarSriFalso();
    relay = await iniciarServidorFalso(() => ({ ok: true }));
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    app = await iniciarApp({
      config: {
        modulo_servicio_tecnico: '1',
        ruc: '1790012344001',
        nombre_negocio: 'Taller El Cóndor',
        direccion: 'Av. Amazonas 100',
        sri_ambiente: 'pruebas',
        sri_modulo_activo: '1',
        sri_url_pruebas: sri.url,
        sri_url_produccion: sri.url,
        sri_ca_archivo: sri.ca,
        email_service_url: relay.url,
        email_service_api_key: 'clave-del-relay',
      },
    });
    await ipc(app, 'cargar_certificado_sri', { archivo: await subirArchivo(app, crearFirma(carpeta, CLAVE_P12)), password: CLAVE_P12 });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'abrir_caja', { montoInicial: 0, motivoDiferencia: null, desglose: null });
    ordenes.sinCorreo = await ordenDe(await cliente('Luis Sin Correo', '1104680135', '   '), 'Impresora Epson');
    ordenes.conCorreo = await ordenDe(await cliente('Ana Andrade', '1710034065', 'ana@correo.ec'), 'Laptop Lenovo');
    ordenes.sinRelay = await ordenDe(await cliente('Rosa Pérez', '0926687856', 'rosa@correo.ec'), 'Tablet Huawei');
    ordenes.leidaTarde = await ordenDe(await cliente('Marta Lema', '0102030400', null), 'Celular Samsung');
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, RUTA);
  });

  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    await relay?.cerrar();
    await sri?.detener();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  it('sin correo no se envía nada; con correo llega por el relay con el aviso; si el relay no responde queda en cola sin molestar', async () => {
    // A customer without an address: authorised, and no mail.
    await cerrar(await cobrarYFacturar(ordenes.sinCorreo));

    // The customer's address on file: the invoice goes out and the cashier is told.
    const o = ordenes.conCorreo;
    const hecho = await cobrarYFacturar(o);
    await aviso(nav.page, 'Email enviado a ana@correo.ec');
    await captura(nav.page, 'servicio-cobro-factura-enviada');
    const venta = (await ipc(app, 'obtener_orden_servicio', { id: o.id })).venta_id;
    const { venta: v } = await ipc(app, 'obtener_venta', { id: venta });
    assert.deepEqual([v.tipo_documento, v.estado_sri], ['FACTURA', 'AUTORIZADA']);
    // Only the customer with an address was mailed.
    assert.deepEqual(correos().map((x) => x.cuerpo.destinatario), ['ana@correo.ec']);
    const [p] = correos();
    assert.equal(p.autorizacion, 'Bearer clave-del-relay');
    assert.match(p.cuerpo.asunto, new RegExp(`^Factura Electrónica ${v.numero_factura}`));
    await cerrar(hecho);
    await esperarIgual(async () => (await ipc(app, 'listar_ventas_dia', { fecha: v.fecha.slice(0, 10) })).find((x) => x.id === venta)?.email_enviado, 1);

    // The relay is down: the mail waits in the queue and the dialog closes as usual, without a warning.
    await ipc(app, 'guardar_config', { configs: { email_service_url: 'http://127.0.0.1:9' } });
    const sinRelay = await cobrarYFacturar(ordenes.sinRelay);
    await esperarIgual(() => ipc(app, 'obtener_emails_pendientes'), 1);
    await esperarIgual(() => avisosDeCorreo('rosa@correo.ec').allTextContents(), []);
    await cerrar(sinRelay);
    assert.equal(correos().length, 1);
    assert.deepEqual(nav.errores, []);
  });

  it('el cobro se ofrece cuando la orden está leída y parte de su saldo', async () => {
    const { page } = nav;
    const o = ordenes.leidaTarde;
    // The detail's readings of the order's lines, total and advances are held back.
    const rutas = ['**/ipc/st_listar_items_orden', '**/ipc/st_total_orden', '**/ipc/st_listar_abonos'];
    const retenidas = [];
    for (const ruta of rutas) await page.route(ruta, (r) => retenidas.push(r));
    await P().getByTestId('tarjeta-orden').filter({ hasText: o.equipo_descripcion }).click();
    const d = page.getByRole('dialog', { name: `Orden ${o.numero}`, exact: true });
    const cobrar = d.getByRole('button', { name: '💰 Cobrar' });
    await cobrar.waitFor();
    await esperarIgual(() => retenidas.length >= 3, true);
    assert.equal(await cobrar.isDisabled(), true);
    for (const r of retenidas) await r.continue();
    for (const ruta of rutas) await page.unroute(ruta);
    await cobrar.click();
    const c = page.getByRole('dialog', { name: `Cobrar orden ${o.numero}` });
    assert.equal(await c.getByTestId('saldo-cobrar').textContent(), '$25.00');
    assert.equal(await c.getByLabel('Monto').inputValue(), '25.00');
    await c.getByRole('button', { name: 'Cancelar' }).click();
    await c.waitFor({ state: 'detached' });
  });
});

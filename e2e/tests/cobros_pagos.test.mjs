// Receivables: a cashier collects part of a credit sale in cash and part by
// bank transfer with its voucher picture; the transfer waits, and the
// balance falls only once the administrator confirms it. Vouchers sent as a
// data address or as bare base-64 both open, from the queue of pending
// transfers, the payment history and the bank movements.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { PNG_2X2, aviso, carpetaTemporal, entrar, escribirArchivo, irA, panel } from '../lib/gestion.mjs';

const PIN_ADMIN = '8526';
const PIN_CAJERA = '4321';

// A 12×8 blue PNG picture: the voucher the cashier attaches.
const PNG_AZUL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAwAAAAICAIAAABChommAAAAEUlEQVR4nGOQizpBEDGMKgIAJXN4AZveaS4AAAAASUVORK5CYII=',
  'base64',
);

async function ventaFiada(app, productoId, clienteId, total) {
  return (
    await ipc(app, 'registrar_venta', {
      venta: {
        cliente_id: clienteId,
        items: [{ producto_id: productoId, cantidad: 1, precio_unitario: total, descuento: 0, iva_porcentaje: 0, subtotal: total }],
        forma_pago: 'CREDITO',
        monto_recibido: 0,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: true,
      },
    })
  ).venta;
}

// Whether an <img> finished loading a real picture.
const cargada = (img) => img.evaluate((i) => new Promise((ok) => (i.complete ? ok(i.naturalWidth > 0) : ((i.onload = () => ok(i.naturalWidth > 0)), (i.onerror = () => ok(false))))));

describe('cobros: pago en efectivo y por transferencia, confirmación y saldo', () => {
  let app;
  let nav;
  let bancoId;
  let cuentaLuis;
  const dir = carpetaTemporal();
  const voucher = escribirArchivo(dir, 'comprobante.png', PNG_AZUL);
  const C = () => panel(nav.page, '/cuentas');

  before(async () => {
    app = await iniciarApp();
    await ipc(app, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: PIN_CAJERA, rol: 'CAJERO', permisos: '{}' } });
    await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
    bancoId = (
      await ipc(app, 'crear_cuenta_banco', {
        cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'AHORROS', numero_cuenta: '2200112233', titular: 'Tienda', activa: true },
      })
    ).id;
    const producto = await ipc(app, 'crear_producto', {
      producto: {
        nombre: 'Cemento',
        precio_costo: 5,
        precio_venta: 10,
        precio_minimo: 0,
        iva_porcentaje: 0,
        incluye_iva: false,
        stock_actual: 100,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    const maria = await ipc(app, 'crear_cliente', { cliente: { nombre: 'María Pérez', tipo_identificacion: 'CEDULA', identificacion: '1710034065', activo: true, permite_credito: true } });
    const luis = await ipc(app, 'crear_cliente', { cliente: { nombre: 'Luis Andrade', tipo_identificacion: 'CEDULA', identificacion: '0912345675', activo: true, permite_credito: true } });
    await ventaFiada(app, producto, maria, 100);
    await ventaFiada(app, producto, luis, 50);
    cuentaLuis = (await ipc(app, 'listar_cuentas_pendientes', { clienteId: luis }))[0].cuenta.id;
    // An older transfer of Luis's, registered by the cashier with its
    // voucher kept as bare base-64 (no data-address prefix).
    await ipc(app, 'iniciar_sesion', { pin: PIN_CAJERA, password: null, usuarioId: null });
    await ipc(app, 'registrar_pago_cuenta', {
      pago: {
        cuenta_id: cuentaLuis,
        monto: 20,
        forma_pago: 'TRANSFERENCIA',
        banco_id: bancoId,
        numero_comprobante: 'TRF-LUIS',
        comprobante_imagen: PNG_2X2.toString('base64'),
      },
    });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('la cajera cobra en efectivo y el saldo baja al instante', async () => {
    const { page } = nav;
    await entrar(page, app, PIN_CAJERA);
    await irA(page, app, '/cuentas');
    const fila = C().getByTestId('tabla-deudores').getByRole('row').filter({ hasText: 'María Pérez' });
    await fila.getByText('$100.00').waitFor();
    // No confirmation card for a cashier.
    assert.equal(await C().getByText('⚠ Transferencias pendientes').count(), 0);
    await fila.getByRole('button', { name: 'Ver detalle' }).click();
    await C().getByRole('heading', { name: 'Cuentas por cobrar - María Pérez' }).waitFor();
    const cuenta = C().getByTestId('cuenta-cobrar');
    await cuenta.getByTestId('saldo').getByText('Saldo: $100.00').waitFor();

    await cuenta.getByRole('button', { name: 'Registrar Pago' }).click();
    const form = cuenta.getByTestId('form-pago');
    await form.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Ingrese un monto válido');
    await form.getByLabel('Monto').fill('30');
    await form.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Pago registrado');
    await cuenta.getByTestId('saldo').getByText('Saldo: $70.00').waitFor();
    await cuenta.getByText('Total: $100.00 | Pagado: $30.00').waitFor();
  });

  it('registra una transferencia con su comprobante, que queda pendiente sin bajar el saldo', async () => {
    const { page } = nav;
    const cuenta = C().getByTestId('cuenta-cobrar');
    await cuenta.getByRole('button', { name: 'Registrar Pago' }).click();
    const form = cuenta.getByTestId('form-pago');
    await form.getByLabel('Monto').fill('40');
    await form.getByLabel('Forma de pago').selectOption('TRANSFERENCIA');
    await form.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Seleccione un banco para pagos por transferencia');
    await form.getByLabel('Banco *').selectOption({ label: 'Banco Pichincha - 2200112233' });
    await form.getByLabel('N. comprobante').fill('TRF-7788');
    const [selector] = await Promise.all([page.waitForEvent('filechooser'), form.getByRole('button', { name: 'Adjuntar' }).click()]);
    await selector.setFiles(voucher);
    await form.getByText('Adjunto').waitFor();
    await form.getByRole('button', { name: 'Cambiar' }).waitFor();
    await captura(page, 'cobros-pago-transferencia');
    await form.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Transferencia registrada - pendiente de confirmación del administrador');
    // Waiting for the administrator: the balance stays.
    await cuenta.getByTestId('saldo').getByText('Saldo: $70.00').waitFor();
    // What is still owed, minus the waiting transfer, is all a further transfer may take.
    await cuenta.getByRole('button', { name: 'Registrar Pago' }).click();
    await form.getByLabel('Monto').fill('31');
    await form.getByLabel('Forma de pago').selectOption('TRANSFERENCIA');
    await form.getByLabel('Banco *').selectOption({ label: 'Banco Pichincha - 2200112233' });
    await form.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Error: El monto ($31.00) excede el saldo disponible ($30.00)');
    await form.getByRole('button', { name: 'Cancelar' }).click();
    await page.getByRole('button', { name: 'Salir' }).click();
  });

  it('el administrador confirma la transferencia desde el panel y el saldo baja', async () => {
    const { page } = nav;
    await entrar(page, app);
    await irA(page, app, '/cuentas');
    await C().getByTestId('cifras-cobrar').getByText('Total deuda').waitFor();
    const tarjeta = C().getByRole('button', { name: /Transferencias pendientes/ });
    await tarjeta.getByText('2', { exact: true }).waitFor();
    await tarjeta.click();
    const lado = page.getByRole('dialog', { name: 'Transferencias pendientes de confirmar' });
    const filas = lado.getByTestId('tabla-pendientes').locator('tbody > tr');
    await filas.nth(1).waitFor();
    assert.equal(await filas.count(), 2);
    const deMaria = filas.filter({ hasText: 'María Pérez' });
    const deLuis = filas.filter({ hasText: 'Luis Andrade' });
    await deMaria.getByText('TRF-7788').waitFor();
    await deMaria.getByText('🏦 Banco Pichincha').waitFor();
    // The queue carries no pictures, only whether each payment has one; a
    // voucher is fetched when it is opened, the one sent by this page as a
    // data address and the one sent as bare base-64 alike.
    const cola = await ipc(app, 'listar_pagos_pendientes_confirmacion');
    assert.deepEqual(
      cola.map((p) => [p.comprobante_imagen, p.tiene_comprobante]),
      [
        [null, true],
        [null, true],
      ],
    );
    assert.equal(await lado.getByRole('img').count(), 0);
    await captura(page, 'cobros-transferencias-pendientes');
    const visor = page.getByRole('img', { name: 'Comprobante completo' });
    for (const fila of [deMaria, deLuis]) {
      await fila.getByRole('button', { name: '📎 Ver comprobante' }).click();
      await visor.waitFor();
      assert.ok(await cargada(visor), 'el comprobante abierto se ve');
      await visor.click();
      await visor.waitFor({ state: 'detached' });
    }

    await deMaria.getByRole('button', { name: '✓ Confirmar' }).click();
    await aviso(page, 'Pago de $40.00 confirmado');
    await filas.filter({ hasText: 'María Pérez' }).waitFor({ state: 'detached' });

    // Luis's transfer is rejected with a reason; it never lowers his balance.
    await deLuis.getByRole('button', { name: '✗ Rechazar' }).click();
    const motivo = page.getByRole('dialog', { name: 'Rechazar transferencia' });
    await motivo.getByText('Motivo del rechazo (opcional):').waitFor();
    await motivo.getByLabel('Respuesta').fill('  No llegó al banco  ');
    await motivo.getByRole('button', { name: 'Aceptar' }).click();
    await aviso(page, 'Pago rechazado');
    await lado.getByText('✓ No hay pagos pendientes de confirmar').waitFor();
    await lado.getByText('Cerrar', { exact: true }).click();

    // The summary: María now owes $30.00, Luis still $50.00.
    await C().getByTestId('cifras-cobrar').getByText('$80.00').waitFor();
    const maria = C().getByTestId('tabla-deudores').getByRole('row').filter({ hasText: 'María Pérez' });
    await maria.getByText('$30.00').waitFor();
    assert.equal(await C().getByRole('button', { name: /Transferencias pendientes/ }).count(), 0);
    const [luisPago] = (await ipc(app, 'obtener_cuenta_detalle', { id: cuentaLuis })).pagos;
    assert.deepEqual([luisPago.estado, luisPago.observacion], ['RECHAZADO', 'No llegó al banco']);
    await captura(page, 'cobros-resumen');

    await maria.getByRole('button', { name: 'Ver detalle' }).click();
    const cuenta = C().getByTestId('cuenta-cobrar');
    await cuenta.getByTestId('saldo').getByText('Saldo: $30.00').waitFor();
    await cuenta.getByRole('button', { name: 'Ver pagos' }).click();
    await C().getByRole('heading', { name: /Historial de pagos - Venta #/ }).waitFor();
    const pagos = C().getByTestId('tabla-pagos').locator('tbody > tr');
    await pagos.nth(1).waitFor();
    assert.equal(await pagos.count(), 2);
    await pagos.filter({ hasText: 'Transferencia' }).getByText('Confirmado').waitFor();
    await pagos.filter({ hasText: 'Transferencia' }).getByText('Banco Pichincha #TRF-7788').waitFor();
    // The history opens the transfer's voucher too.
    await pagos.filter({ hasText: 'Transferencia' }).getByRole('button', { name: 'Ver comprobante' }).click();
    await page.getByRole('img', { name: 'Comprobante completo' }).waitFor();
    assert.ok(await cargada(page.getByRole('img', { name: 'Comprobante completo' })));
    await page.getByRole('img', { name: 'Comprobante completo' }).click();
    await page.getByRole('img', { name: 'Comprobante completo' }).waitFor({ state: 'detached' });
    await pagos.filter({ hasText: 'Efectivo' }).getByText('$30.00').waitFor();
    await C().getByTestId('cifras-historial').getByText('$70.00').waitFor();
    await captura(page, 'cobros-historial');
  });

  it('los cobros por transferencia se ven en los movimientos bancarios con su comprobante', async () => {
    const { page } = nav;
    await irA(page, app, '/movimientos-bancarios');
    const B = panel(page, '/movimientos-bancarios');
    const filas = B.getByTestId('tabla-movimientos').locator('tbody > tr.mb-fila');
    await filas.nth(1).waitFor();
    const maria = filas.filter({ hasText: 'María Pérez' });
    await maria.getByText('Cobro Crédito').waitFor();
    await maria.getByText('+$40.00').waitFor();
    await maria.click();
    const detalle = B.locator('tr.mb-detalle');
    await detalle.getByText('COBRO DE CRÉDITO').waitFor();
    await detalle.getByText('TRF-7788').waitFor();
    assert.ok(await cargada(detalle.getByRole('img', { name: 'Comprobante' })));
    await captura(page, 'bancos-cobro-credito');
    await filas.filter({ hasText: 'Luis Andrade' }).click();
    await detalle.getByText('TRF-LUIS').waitFor();
    assert.ok(await cargada(detalle.getByRole('img', { name: 'Comprobante' })), 'el comprobante en base-64 se ve en el detalle');

    // The dashboard's amount owed is the open balances' sum.
    await irA(page, app, '/');
    await page.getByTestId('cifra-Por cobrar').getByText('$80.00').waitFor();
    assert.deepEqual(nav.errores, []);
  });

  // A transfer left waiting while the customer paid everything at the
  // counter cannot be confirmed (it would record money not owed): the
  // administrator is offered only to reject it.
  it('una transferencia sobre una cuenta ya pagada solo puede rechazarse', async () => {
    const { page } = nav;
    await page.getByRole('button', { name: 'Salir' }).click();
    await ipc(app, 'iniciar_sesion', { pin: PIN_CAJERA, password: null, usuarioId: null });
    await ipc(app, 'registrar_pago_cuenta', { pago: { cuenta_id: cuentaLuis, monto: 15, forma_pago: 'TRANSFERENCIA', banco_id: bancoId, numero_comprobante: 'TRF-TARDE' } });
    await ipc(app, 'registrar_pago_cuenta', { pago: { cuenta_id: cuentaLuis, monto: 50, forma_pago: 'EFECTIVO' } });
    await ipc(app, 'cerrar_sesion');
    assert.equal((await ipc(app, 'obtener_cuenta_detalle', { id: cuentaLuis })).cuenta.estado, 'PAGADA');

    await entrar(page, app);
    await irA(page, app, '/cuentas');
    const tarjeta = C().getByRole('button', { name: /Transferencias pendientes/ });
    await tarjeta.getByText('1', { exact: true }).waitFor();
    await tarjeta.click();
    const lado = page.getByRole('dialog', { name: 'Transferencias pendientes de confirmar' });
    const fila = lado.getByTestId('tabla-pendientes').locator('tbody > tr').filter({ hasText: 'TRF-TARDE' });
    await fila.getByRole('button', { name: '✗ Rechazar' }).waitFor();
    assert.equal(await fila.getByRole('button', { name: '✓ Confirmar' }).count(), 0);
    await fila.getByRole('button', { name: '✗ Rechazar' }).click();
    const motivo = page.getByRole('dialog', { name: 'Rechazar transferencia' });
    await motivo.getByLabel('Respuesta').fill('Ya pagó en efectivo');
    await motivo.getByRole('button', { name: 'Aceptar' }).click();
    await aviso(page, 'Pago rechazado');
    await lado.getByText('✓ No hay pagos pendientes de confirmar').waitFor();
    await lado.getByText('Cerrar', { exact: true }).click();
    assert.deepEqual(nav.errores, []);
  });

  // The sale's stored bases already carry its discount: the withholding
  // opened from a receivable's history offers them as they are.
  it('la retención en la renta abierta desde el historial toma las bases de la venta, ya con el descuento', async () => {
    const { page } = nav;
    const aceite = await ipc(app, 'crear_producto', {
      producto: {
        nombre: 'Aceite',
        precio_costo: 5,
        precio_venta: 10.05,
        precio_minimo: 0,
        iva_porcentaje: 15,
        incluye_iva: false,
        stock_actual: 100,
        stock_minimo: 0,
        unidad_medida: 'UND',
        es_servicio: false,
        activo: true,
      },
    });
    const rosa = await ipc(app, 'crear_cliente', { cliente: { nombre: 'Rosa Vera', tipo_identificacion: 'CEDULA', identificacion: '1713175071', activo: true, permite_credito: true } });
    const venta = (
      await ipc(app, 'registrar_venta', {
        venta: {
          cliente_id: rosa,
          items: [{ producto_id: aceite, cantidad: 3, precio_unitario: 10.05, descuento: 0, iva_porcentaje: 15, subtotal: 30.15 }],
          forma_pago: 'CREDITO',
          monto_recibido: 0,
          descuento: 1.23,
          tipo_documento: 'NOTA_VENTA',
          es_fiado: true,
        },
      })
    ).venta;
    assert.ok(venta.descuento > 0);
    const cuentaRosa = (await ipc(app, 'listar_cuentas_pendientes', { clienteId: rosa }))[0].cuenta.id;
    await ipc(app, 'registrar_pago_cuenta', { pago: { cuenta_id: cuentaRosa, monto: 5, forma_pago: 'EFECTIVO' } });

    await irA(page, app, '/cuentas');
    await C().getByTestId('tabla-deudores').getByRole('row').filter({ hasText: 'Rosa Vera' }).getByRole('button', { name: 'Ver detalle' }).click();
    await C().getByTestId('cuenta-cobrar').getByRole('button', { name: 'Ver pagos' }).click();
    await C().getByRole('heading', { name: `Historial de pagos - Venta #${venta.numero}` }).waitFor();
    await C().getByTestId('cifras-historial').getByRole('button', { name: '📋 Registrar' }).click();
    const modal = page.getByRole('dialog', { name: 'Retenciones recibidas' });
    await modal.getByRole('button', { name: 'Retención de Renta (Tabla 304)' }).click();
    const base = modal.getByRole('spinbutton', { name: /Base imponible/ });
    assert.equal(await base.inputValue(), (venta.subtotal_sin_iva + venta.subtotal_con_iva).toFixed(2));
    await modal.getByRole('button', { name: 'Cerrar' }).click();
    assert.deepEqual(nav.errores, []);
  });

  it('saldar la única cuenta de un cliente vuelve al resumen, ya sin él', async () => {
    const { page } = nav;
    await C().getByRole('button', { name: '← Volver' }).click();
    const cuenta = C().getByTestId('cuenta-cobrar');
    await cuenta.getByRole('button', { name: 'Registrar Pago' }).click();
    const form = cuenta.getByTestId('form-pago');
    await form.getByRole('button', { name: /Pagar todo/ }).click();
    await form.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Pago registrado');
    await C().getByRole('heading', { name: 'Cuentas por Cobrar', exact: true }).waitFor();
    const deudores = C().getByTestId('tabla-deudores').getByRole('row');
    await deudores.filter({ hasText: 'María Pérez' }).waitFor();
    await deudores.filter({ hasText: 'Rosa Vera' }).waitFor({ state: 'detached' });
    assert.deepEqual(nav.errores, []);
  });
});

// The buttons of purchases, serials, service advances, the accounting
// documents (withholding vouchers, settlements, debit notes, delivery guides)
// and the till's latest documents follow what the back end's reply says each
// record allows. Each reply is rewritten on its
// way to the page so that its flags say the opposite of what the record's
// state would suggest: a screen that decided by the state would show what
// the flags withhold, or hide what they grant.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, cambiarRespuesta, ipc } from '../lib/app.mjs';
import { irA, panel, entrar } from '../lib/gestion.mjs';
import { PIN_ADMIN, crearProducto, tiendaAbierta } from '../lib/punto_venta.mjs';

const invertir = (acciones) => Object.fromEntries(Object.entries(acciones).map(([k, v]) => [k, !v]));
const conAccionesInvertidas = (filas) => filas.map((f) => ({ ...f, acciones: invertir(f.acciones) }));
const textos = async (fila) => (await fila.getByRole('button').allTextContents()).map((t) => t.trim());

describe('los botones de cada registro siguen las acciones de la respuesta', () => {
  let app;
  let visor;
  let nav;
  const ids = {};

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ config: { modulo_servicio_tecnico: '1' } }));
    const producto = await crearProducto(app, { nombre: 'Celular Z', codigo: 'CZ-1', precio_costo: 80, stock_actual: 0, iva_porcentaje: 15 });
    const proveedor = (await ipc(app, 'crear_proveedor', { proveedor: { ruc: '1790012344001', nombre: 'Distribuidora Sur', dias_credito: 0, activo: true } })).id;
    let facturas = 0;
    const compra = (observacion) =>
      ipc(app, 'registrar_compra', {
        compra: {
          proveedor_id: proveedor,
          items: [{ producto_id: producto, cantidad: 2, precio_unitario: 80, iva_porcentaje: 15 }],
          forma_pago: 'EFECTIVO',
          es_credito: false,
          observacion,
          tipo_documento: 'FACTURA',
          numero_factura: `001-001-${String(++facturas).padStart(9, '0')}`,
          autorizacion: '1234567890',
        },
      });
    const registrada = (await compra('queda registrada')).compra;
    ids.registrada = registrada.numero;
    ids.retencion = (
      await ipc(app, 'contabilidad_crear_retencion', {
        input: { compra_id: registrada.id, items: [{ tipo: 'RENTA', codigo_sri: '312', base_imponible: 160, porcentaje: 1.75, valor: 2.8 }] },
      })
    ).numero;
    const anulada = (await compra('se anula')).compra;
    ids.anulada = anulada.numero;
    await ipc(app, 'anular_compra', { id: anulada.id, motivo: 'error de digitación', forzarStockNegativo: null });

    await ipc(app, 'registrar_series', { productoId: producto, seriales: ['IMEI-VENDIDO', 'IMEI-LIBRE'], compraId: null });
    const [vendida] = (await ipc(app, 'buscar_serie', { serial: 'IMEI-VENDIDO' })).filter((s) => s.serial === 'IMEI-VENDIDO');
    await ipc(app, 'marcar_serie_vendida', { serieId: vendida.id, ventaId: 1, ventaDetalleId: null, clienteId: null, clienteNombre: 'Ana' });

    const orden = await ipc(app, 'crear_orden_servicio', { orden: { cliente_nombre: 'Luis Mora', equipo_descripcion: 'Tablet negra', problema_reportado: 'No carga' } });
    ids.orden = (await ipc(app, 'obtener_orden_servicio', { id: orden })).numero;
    await ipc(app, 'st_recibir_abono', { ordenId: orden, monto: 12, formaPago: 'EFECTIVO' });

    await ipc(app, 'contabilidad_crear_liquidacion_compra', {
      input: { proveedor_id: proveedor, items: [{ descripcion: 'Maíz', cantidad: 2, precio_unitario: 10, descuento: 0, iva_porcentaje: 0 }] },
    });
    const cliente = await ipc(app, 'crear_cliente', {
      cliente: { nombre: 'María Pérez', tipo_identificacion: 'CEDULA', identificacion: '1710034065', activo: true },
    });
    await ipc(app, 'contabilidad_crear_nota_debito', {
      input: { cliente_id: cliente, num_doc_modificado: '001-001-000000123', aplica_iva: false, motivos: [{ razon: 'Intereses por mora', valor: 5 }] },
    });

    const cemento = await crearProducto(app, { nombre: 'Cemento Y', codigo: 'CY-1', precio_venta: 5, stock_actual: 50 });
    const documento = (extra = {}) => ({
      cliente_id: cliente,
      items: [{ producto_id: cemento, cantidad: 1, precio_unitario: 5, descuento: 0, iva_porcentaje: 0, subtotal: 5, info_adicional: null }],
      forma_pago: 'EFECTIVO',
      monto_recibido: 5,
      descuento: 0,
      tipo_documento: 'NOTA_VENTA',
      es_fiado: false,
      ...extra,
    });
    ids.guia = (await ipc(app, 'guardar_guia_remision', { venta: documento() })).venta.numero;
    const anulada_guia = (await ipc(app, 'guardar_guia_remision', { venta: documento() })).venta;
    ids.guiaAnulada = anulada_guia.numero;
    await ipc(app, 'anular_venta', { ventaId: anulada_guia.id, motivo: 'no salió el camión' });
    ids.factura = (await ipc(app, 'registrar_venta', { venta: documento({ tipo_documento: 'FACTURA' }) })).venta.numero;
    ids.borrador = (await ipc(app, 'guardar_borrador', { venta: documento() })).venta.numero;
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('compras: Devolver y Anular', async () => {
    const { page } = nav;
    await cambiarRespuesta(page, 'listar_compras', conAccionesInvertidas);
    await irA(page, app, '/compras');
    const P = panel(page, '/compras');
    const registrada = P.getByTestId(`compra-${ids.registrada}`);
    const anulada = P.getByTestId(`compra-${ids.anulada}`);
    await registrada.waitFor();
    // The void's row offers both, the registered one only its detail.
    assert.deepEqual(await textos(anulada), ['Ver', 'Devolver', 'Anular']);
    assert.deepEqual(await textos(registrada), ['Ver']);
    await page.unroute('**/ipc/listar_compras');
  });

  it('series: Devolver', async () => {
    const { page } = nav;
    await cambiarRespuesta(page, 'buscar_serie', conAccionesInvertidas);
    await irA(page, app, '/series');
    const S = panel(page, '/series');
    await S.getByPlaceholder('Buscar por número de serie...').fill('IMEI');
    await S.getByRole('button', { name: 'Buscar' }).click();
    const fila = (serial) => S.getByRole('row').filter({ has: page.getByRole('cell', { name: serial, exact: true }) });
    await fila('IMEI-LIBRE').waitFor();
    assert.equal(await fila('IMEI-LIBRE').getByRole('button', { name: 'Devolver' }).count(), 1);
    assert.equal(await fila('IMEI-VENDIDO').getByRole('button', { name: 'Devolver' }).count(), 0);
    await page.unroute('**/ipc/buscar_serie');
  });

  it('abonos de una orden: Editar y Eliminar, cada uno por su cuenta', async () => {
    const { page } = nav;
    // A held advance of an open order, whose reply grants only the deletion.
    await cambiarRespuesta(page, 'st_listar_abonos', (abonos) => abonos.map((a) => ({ ...a, acciones: { editar: false, eliminar: true } })));
    await irA(page, app, '/servicio-tecnico');
    const P = panel(page, '/servicio-tecnico');
    await P.getByTestId('columna-RECIBIDO').getByTestId('tarjeta-orden').filter({ hasText: 'Tablet negra' }).click();
    const abonos = page.getByRole('dialog', { name: `Orden ${ids.orden}` }).getByTestId('abonos-orden');
    await abonos.getByText('$12.00').waitFor();
    assert.deepEqual(await textos(abonos.locator('li')), ['🗑 Eliminar']);
    await page.unroute('**/ipc/st_listar_abonos');
    await page.keyboard.press('Escape');
  });

  it('contabilidad, comprobantes de retención: Enviar, PDF y Anular', async () => {
    const { page } = nav;
    // Never sent: the reply as if it were authorised.
    await cambiarRespuesta(page, 'contabilidad_listar_retenciones', conAccionesInvertidas);
    await irA(page, app, '/contabilidad');
    await page.getByRole('tab', { name: '📋 Comprobantes emitidos' }).click();
    const fila = page.getByRole('row').filter({ hasText: ids.retencion });
    await fila.waitFor();
    assert.deepEqual(await textos(fila), ['📄 PDF']);
    await page.unroute('**/ipc/contabilidad_listar_retenciones');
  });

  it('contabilidad, guías de remisión: Emitir SRI', async () => {
    const { page } = nav;
    // An open guide not yet sent, and a voided one: the reply says the opposite.
    await cambiarRespuesta(page, 'listar_guias_remision', conAccionesInvertidas);
    await irA(page, app, '/contabilidad');
    await page.getByRole('tab', { name: '🚚 Guías de Remisión' }).click();
    const fila = (numero) => page.getByRole('row').filter({ has: page.getByRole('cell', { name: numero, exact: true }) });
    await fila(ids.guia).waitFor();
    assert.deepEqual(await textos(fila(ids.guia)), ['PDF']);
    assert.deepEqual(await textos(fila(ids.guiaAnulada)), ['PDF', '📤 Emitir SRI']);
    await page.unroute('**/ipc/listar_guias_remision');
  });

  it('punto de venta, documentos recientes: Abrir, Eliminar, Facturar, PDF, Ticket, A4 y RIDE', async () => {
    const { page } = nav;
    // An invoice the SRI never authorised, and a draft: the reply says the opposite.
    await cambiarRespuesta(page, 'listar_documentos_recientes', conAccionesInvertidas);
    await irA(page, app, '/pos');
    await page.getByRole('button', { name: '🕘 Recientes' }).click();
    const recientes = page.getByRole('dialog', { name: 'Documentos Recientes' });
    const doc = (numero) => recientes.locator(`.pv-doc[data-numero="${numero}"]`);
    await doc(ids.factura).waitFor();
    assert.deepEqual(await textos(doc(ids.factura)), ['Convertir', 'Eliminar', '💰 Facturar', 'PDF', 'RIDE']);
    assert.deepEqual(await textos(doc(ids.borrador)), ['💰 Facturar', 'PDF', 'Ticket', 'A4', 'RIDE']);
    await page.unroute('**/ipc/listar_documentos_recientes');
    await recientes.getByRole('button', { name: 'Cerrar' }).click();
  });

  for (const [pestana, comando] of [
    ['🧾 Liquidaciones de Compra', 'contabilidad_listar_liquidaciones_compra'],
    ['➕ Notas de Débito', 'contabilidad_listar_notas_debito'],
  ]) {
    it(`contabilidad, ${pestana}: Emitir, Anular, PDF y Email`, async () => {
      const { page } = nav;
      // Never sent: the reply as if it were authorised.
      await cambiarRespuesta(page, comando, conAccionesInvertidas);
      await irA(page, app, '/contabilidad');
      await page.getByRole('tab', { name: pestana }).click();
      const fila = page.getByRole('row').filter({ has: page.getByText('Sin emitir') });
      await fila.waitFor();
      assert.deepEqual(await textos(fila), ['PDF', '✉ Email']);
      await page.unroute(`**/ipc/${comando}`);
    });
  }
});

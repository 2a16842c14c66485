// The credit-note tab of the sales list against a stand-in tax authority: a
// note still pending is sent from its row, and the row reads again what the
// back end stored, the authorised state and the actions it now allows.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { entrar } from '../lib/gestion.mjs';
import { abrirNavegador, ipc, subirArchivo } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, crearProducto, tiendaAbierta } from '../lib/punto_venta.mjs';
import { crearFirma, iniciarSriFalso } from '../lib/sri_falso.mjs';

const CLAVE_P12 = 'clave-de-prueba';

describe('pestaña de notas de crédito: emisión desde su fila', () => {
  let app;
  let visor;
  let nav;
  let sri;
  let carpeta;
  let nota;

  before(async () => {
    sri = await iniciarSriFalso();
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    ({ app, visor } = await tiendaAbierta({
      config: {
        ruc: '1790012344001',
        nombre_negocio: 'Ferretería El Cóndor',
        direccion: 'Av. Colón 123',
        sri_ambiente: 'pruebas',
        sri_modulo_activo: '1',
        sri_url_pruebas: sri.url,
        sri_url_produccion: sri.url,
        sri_ca_archivo: sri.ca,
      },
    }));
    await ipc(app, 'cargar_certificado_sri', { archivo: await subirArchivo(app, crearFirma(carpeta, CLAVE_P12)), password: CLAVE_P12 });
    const clavos = await crearProducto(app, { nombre: 'Clavos', codigo: 'CL-1', precio_venta: 10, stock_actual: 50, iva_porcentaje: 0 });
    const cliente = await ipc(app, 'crear_cliente', {
      cliente: { nombre: 'María Pérez', tipo_identificacion: 'CEDULA', identificacion: '1710034065', direccion: 'Calle Larga 5', activo: true },
    });
    const factura = (
      await ipc(app, 'registrar_venta', {
        venta: {
          cliente_id: cliente,
          items: [{ producto_id: clavos, cantidad: 2, precio_unitario: 10, descuento: 0, iva_porcentaje: 0, subtotal: 20 }],
          forma_pago: 'EFECTIVO',
          monto_recibido: 20,
          descuento: 0,
          tipo_documento: 'FACTURA',
          es_fiado: false,
        },
      })
    ).venta;
    const emitida = await ipc(app, 'emitir_factura_sri', { ventaId: factura.id, formaPagoCreditoSri: null });
    assert.equal(emitida.exito, true, emitida.mensaje);
    // Stored, not yet sent: the tab is where it goes to the authority.
    const id = (
      await ipc(app, 'registrar_nota_credito', {
        nota: { venta_id: factura.id, motivo: 'Clavos oxidados', items: [{ producto_id: clavos, cantidad: 1, precio_unitario: 10 }] },
      })
    ).id;
    nota = (await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null })).find((n) => n.id === id);
    assert.equal(nota.estado_sri, 'PENDIENTE');
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
    await sri?.detener();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  it('"NC autorizada por el SRI", y la fila queda AUTORIZADA sin ofrecer SRI otra vez', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/ventas`);
    await page.getByRole('tab', { name: 'N. Crédito' }).click();
    const fila = page.getByTestId('pestana-nc').getByRole('row').filter({ hasText: 'Clavos oxidados' });
    await fila.getByText('PENDIENTE', { exact: true }).waitFor();
    await fila.getByRole('button', { name: 'SRI', exact: true }).click();
    await aviso(page, 'NC autorizada por el SRI');
    await fila.getByText('AUTORIZADA', { exact: true }).waitFor();
    assert.equal(await fila.getByRole('button', { name: 'SRI', exact: true }).count(), 0);
    // What it now allows: its RIDE and its signed XML.
    await fila.getByRole('button', { name: '📄', exact: true }).waitFor();
    await fila.getByRole('button', { name: 'XML', exact: true }).waitFor();
    const guardada = (await ipc(app, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null })).find((n) => n.id === nota.id);
    assert.equal(guardada.estado_sri, 'AUTORIZADA');
    assert.equal(sri.recibidos.length, 2);
    assert.deepEqual(nav.errores, []);
  });
});

// What a client till's screens offer runs at its server: the ticket of the
// sale it just made and its reprint are the server's record; a return and a
// credit note made at the till are numbered on the till's own emission point
// (002); a cash-in and an expense at the till move the till's own drawer.
// With the server stopped, the cashier moves between screens and keeps
// selling, and a customer search says the server cannot be reached.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, esperarIgual, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, campoBusqueda, crearProducto, escanear, lineaDe, ventasDelDia, visorFalso } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-caja-ofrece-42';

describe('lo que ofrece una caja cliente lo hace su servidor', () => {
  let servidor;
  let cliente;
  let visor;
  let nav;
  let puerto;
  let cliente_id;
  let arroz;
  const argsServidor = () => ['--lan-port', String(puerto), '--lan-token', TOKEN];

  before(async () => {
    puerto = await puertoLibre();
    servidor = await iniciarApp({ args: argsServidor(), config: { auto_imprimir: '1', ticket_usar_pdf: '1' } });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    arroz = await crearProducto(servidor, { nombre: 'ARROZ FLOR', codigo: 'ARZ01', codigo_barras: '7861111100002', precio_venta: 3, stock_actual: 60 });
    cliente_id = await ipc(servidor, 'crear_cliente', {
      cliente: { nombre: 'ROSA QUISPE', tipo_identificacion: 'CEDULA', identificacion: '1710034065', direccion: 'Calle Larga 5', activo: true },
    });
    visor = visorFalso();
    cliente = await iniciarApp({
      args: ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN],
      config: { terminal_establecimiento: '001', terminal_punto_emision: '002' },
      env: visor.env,
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
    visor?.borrar();
  });

  // A command as the till's page sends it, on the till's own point.
  const comoLaCaja = async (command, args) =>
    (await ipc(cliente, 'enviar_al_servidor', { comando: command, args, establecimiento: '001', puntoEmision: '002' })).cuerpo;
  const irA = async (page, tecla, ruta) => {
    await page.keyboard.press(tecla);
    await page.locator(`.tab.activa[data-path="${ruta}"]`).waitFor();
  };

  it('imprime el ticket de la venta que acaba de hacer y su reimpresión, del servidor', async () => {
    const { page } = nav;
    await entrarEnLaCajaDeRed(page, cliente, PIN_ADMIN);
    await page.goto(`${cliente.base}/pos`);
    await page.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await page.getByLabel('Monto inicial en caja').fill('40');
    await page.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');
    await page.goto(`${cliente.base}/pos`);
    await campoBusqueda(page).waitFor();
    await escanear(page, '7861111100002');
    await lineaDe(page, 'ARROZ FLOR').waitFor();
    await page.keyboard.press('F8');
    await page.getByTestId('venta-completada').waitFor();
    const [venta] = await ventasDelDia(servidor);
    assert.ok(venta, 'la venta está en el servidor');
    // The ticket the page asked for is the server's sale, saved and opened at the till.
    assert.equal(await visor.esperarAbiertos(1), true);
    const [pdf] = visor.abiertos();
    assert.match(pdf, new RegExp(`/Ticket-${venta.numero}(-\\w+)?\\.pdf$`));
    assert.ok(pdf.startsWith(cliente.dataDir), pdf);
    assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
    assert.equal(await page.getByText('No se pudo abrir el ticket').count(), 0);
  });

  it('una devolución y una nota de crédito hechas en la caja quedan numeradas en su punto 002', async () => {
    const { page } = nav;
    const vender = async (tipo) =>
      (
        await comoLaCaja('registrar_venta', {
          venta: {
            cliente_id,
            items: [{ producto_id: arroz, cantidad: 2, precio_unitario: 3, descuento: 0, iva_porcentaje: 0, subtotal: 6 }],
            forma_pago: 'EFECTIVO',
            monto_recibido: 6,
            descuento: 0,
            tipo_documento: tipo,
            es_fiado: false,
          },
        })
      ).data.venta;
    const nota = await vender('NOTA_VENTA');
    const factura = await vender('FACTURA');
    // The tax authority authorised the invoice.
    const db = await ipc(servidor, 'obtener_ruta_db');
    execFileSync('sqlite3', [db, `UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = ${factura.id}`]);

    await irA(page, 'F4', '/ventas');
    const fila = (numero) => page.getByRole('row').filter({ hasText: numero });
    await fila(nota.numero).getByRole('button', { name: '↩ Devolver' }).click();
    let dialogo = page.getByRole('dialog', { name: 'Devolución' });
    await dialogo.getByLabel('Cantidad ARROZ FLOR').fill('1');
    await dialogo.getByLabel('Motivo').fill('Funda rota');
    await dialogo.getByRole('button', { name: 'Crear Devolución' }).click();
    await page.getByTestId('mensaje-devolucion').waitFor();
    await page.getByRole('button', { name: 'Aceptar' }).click();

    await fila(factura.numero).getByRole('button', { name: 'NC', exact: true }).click();
    dialogo = page.getByRole('dialog', { name: 'Nota de Crédito' });
    await dialogo.getByLabel('Cantidad ARROZ FLOR').fill('1');
    await dialogo.getByLabel('Motivo').fill('Error en facturacion');
    await dialogo.getByRole('button', { name: 'Crear Nota de Crédito' }).click();
    await aviso(page, /Nota de crédito .* creada/);

    const notas = await ipc(servidor, 'listar_notas_credito', { fechaDesde: '2000-01-01', fechaHasta: '2100-01-01', estado: null });
    const devolucion = notas.find((n) => n.venta_id === nota.id);
    const credito = notas.find((n) => n.venta_id === factura.id);
    assert.match(devolucion.numero, /^DEV-001-002-\d{9}$/);
    assert.match(credito.numero, /^001-002-\d{9}$/);
    // Refunded in cash from the till's own drawer: 40 + 3 + 6 + 6 - 3 - 3.
    await esperarIgual(async () => (await comoLaCaja('obtener_caja_abierta', {})).data.monto_esperado, 49);
  });

  it('un ingreso y un gasto hechos en la caja mueven su propio cajón del servidor', async () => {
    const { page } = nav;
    await irA(page, 'F5', '/caja');
    await page.getByRole('button', { name: '+ Ingreso a Caja' }).click();
    const i = page.getByTestId('form-ingreso');
    await i.getByLabel('Monto *').fill('15');
    await i.getByLabel('Motivo (mín. 5 caracteres) *').fill('Aporte del dueño para cambio');
    await i.getByRole('button', { name: 'Registrar Ingreso' }).click();
    await aviso(page, 'Ingreso de $15.00 registrado');

    await page.goto(`${cliente.base}/gastos`);
    const gastos = page.locator('[data-panel="/gastos"]');
    await gastos.locator('[data-action="nuevo"]').click();
    const f = gastos.getByTestId('form-gasto');
    await f.getByLabel('Descripción *').fill('Hielo para la vitrina');
    await f.getByLabel('Monto *').fill('4.50');
    await f.getByRole('button', { name: 'Registrar Gasto' }).click();
    await aviso(page, 'Gasto registrado');

    const caja = (await comoLaCaja('obtener_caja_abierta', {})).data;
    assert.equal(caja.monto_esperado, 59.5);
    const [gasto] = await ipc(servidor, 'listar_gastos_rango', {
      fechaDesde: '2000-01-01',
      fechaHasta: '2100-01-01',
      categoria: null,
      usuarioId: null,
      soloRecurrentes: null,
      busqueda: null,
    });
    assert.equal(gasto.caja_id, caja.id);
    // The server's own window never had a drawer.
    assert.equal(await ipc(servidor, 'obtener_caja_abierta'), null);
  });

  it('con el servidor detenido la cajera va de una pantalla a otra y sigue vendiendo', async () => {
    const { page } = nav;
    await irA(page, 'F1', '/pos');
    await campoBusqueda(page).waitFor();
    await servidor.detener({ conservarDatos: true });
    for (let vez = 1; vez <= 2; vez++) {
      await irA(page, 'F5', '/caja');
      await irA(page, 'F1', '/pos');
      // The drawer the till knew open stays open: no "closed" loop.
      await campoBusqueda(page).waitFor();
      assert.equal(await page.getByTestId('caja-cerrada').count(), 0);
      await escanear(page, '7861111100002');
      await lineaDe(page, 'ARROZ FLOR').waitFor();
      await page.keyboard.press('F8');
      await page.getByTestId('badge-offline').filter({ hasText: `MODO OFFLINE (${vez} pendiente` }).waitFor();
    }
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 2);
    // A customer search says the server is away, never "not found".
    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByLabel('Buscar cliente').fill('ROSA');
    await page.getByTestId('selcli-fallo').getByText(/Sin conexión al servidor/).waitFor();
    assert.equal(await page.getByText('No encontrado.').count(), 0);
    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByRole('dialog', { name: 'Seleccionar cliente' }).waitFor({ state: 'detached' });

    servidor = await iniciarApp({ args: argsServidor(), dataDir: servidor.dataDir });
    await page.getByTestId('badge-offline').waitFor({ state: 'detached', timeout: 15_000 });
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    const ventas = await ventasDelDia(servidor);
    assert.equal(ventas.filter((v) => v.tipo_documento === 'NOTA_VENTA').length, 4);
  });
});

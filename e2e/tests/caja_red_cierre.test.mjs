// A client till's own drawer, kept by its server: the till opens it, takes
// cash out of it ("Retiro de Caja") and closes it from its own cash screen,
// and its closing report is that drawer's; the window's drawer, open on the
// server at the same time, is never touched. With the server away, a sale on
// credit is refused at once instead of being queued (the server would refuse
// it later, with the goods already gone), and the report print says that the
// server cannot be reached.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { carpetaTemporal, cerrarCajaContando, escribirArchivo, panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, aviso, crearProducto, escanear, lineaDe, ventasDelDia } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-0123456789';
const CREDITO_SIN_SERVIDOR =
  'Sin conexión con el servidor: una venta a crédito no se puede guardar para enviarla después, porque el servidor debe revisar el crédito del cliente.';

describe('la caja de la red cierra su propio cajón en su servidor', () => {
  let servidor;
  let cliente;
  let nav;
  let puerto;
  const bin = carpetaTemporal('pos-e2e-bin-');
  const abiertos = join(bin, 'abiertos.txt');
  const argsServidor = () => ['--lan-port', String(puerto), '--lan-token', TOKEN];
  const K = () => panel(nav.page, '/caja');

  // The server's sessions, read as its administrator at its own window.
  async function sesiones() {
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    return ipc(servidor, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
  }

  before(async () => {
    puerto = await puertoLibre();
    servidor = await iniciarApp({ args: argsServidor() });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    // The window's own drawer, open on the server beside the till's.
    await ipc(servidor, 'abrir_caja', { montoInicial: 100, motivoDiferencia: null, desglose: null });
    await crearProducto(servidor, { nombre: 'CAFE MOLIDO', codigo: 'CAF01', codigo_barras: '7861111100001', precio_venta: 2.5, stock_actual: 30 });
    await ipc(servidor, 'crear_cliente', {
      cliente: { tipo_identificacion: 'CEDULA', identificacion: '1712345675', nombre: 'PEDRO CREDITO', activo: true, permite_credito: true, limite_credito: 50 },
    });
    // The PDF the report opens at the till is recorded instead of shown.
    chmodSync(escribirArchivo(bin, 'xdg-open', `#!/bin/sh\necho "$1" >> "${abiertos}"\n`), 0o755);
    cliente = await iniciarApp({
      args: ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN],
      env: { PATH: `${bin}:${process.env.PATH}` },
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
  });

  it('la caja abre su cajón y retira efectivo de él en el servidor', async () => {
    const { page } = nav;
    await entrarEnLaCajaDeRed(page, cliente, PIN_ADMIN);
    await page.goto(`${cliente.base}/caja`);
    await K().getByLabel('Monto inicial en caja').fill('50');
    await K().getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');

    await K().getByRole('button', { name: 'Retiro de Caja' }).click();
    const r = K().getByTestId('form-retiro');
    await r.getByLabel('Monto *').fill('10');
    await r.getByLabel('Motivo').fill('Pago de hielo');
    await r.getByRole('button', { name: 'Registrar Retiro' }).click();
    await aviso(page, 'Retiro de $10.00 registrado');
    await K().getByTestId('monto-esperado').getByText('$40.00').waitFor();

    const lista = await sesiones();
    const propia = lista.find((s) => s.monto_inicial === 50);
    assert.equal(propia?.estado, 'ABIERTA');
    assert.equal(propia.monto_esperado, 40);
    const movimientos = await ipc(servidor, 'listar_retiros_caja', { cajaId: propia.id });
    assert.deepEqual(movimientos.map((m) => [m.monto, m.motivo]), [[10, 'Pago de hielo']]);
    assert.equal(lista.find((s) => s.monto_inicial === 100)?.monto_esperado, 100);
  });

  it('sin servidor una venta a crédito no se encola: la cajera lo sabe al cobrar', async () => {
    const { page } = nav;
    await page.goto(`${cliente.base}/pos`);
    for (let i = 0; i < 3; i++) await escanear(page, '7861111100001');
    await lineaDe(page, 'CAFE MOLIDO').waitFor();
    await page.getByRole('button', { name: '👤 Consumidor Final' }).click();
    await page.getByLabel('Buscar cliente').fill('PEDRO');
    await page.getByRole('button', { name: /PEDRO CREDITO/ }).click();
    await page.getByRole('button', { name: 'Fiado', exact: true }).click();
    await page.getByText('Se registrará como cuenta por cobrar a PEDRO CREDITO.').waitFor();

    await servidor.detener({ conservarDatos: true });
    await page.locator('[data-action="cobrar"]').click();
    await aviso(page, CREDITO_SIN_SERVIDOR);
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
    // The sale is still on the screen, to be charged another way or later.
    await lineaDe(page, 'CAFE MOLIDO').waitFor();
    assert.equal(await page.getByTestId('venta-completada').count(), 0);

    servidor = await iniciarApp({ args: argsServidor(), dataDir: servidor.dataDir });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    assert.deepEqual(await ventasDelDia(servidor), []);
  });

  it('la caja cierra su propio cajón, y su reporte es el de ese cajón; sin servidor el reporte lo dice', async () => {
    const { page } = nav;
    await page.goto(`${cliente.base}/caja`);
    const resumen = await cerrarCajaContando(page, '40');

    const lista = await sesiones();
    const propia = lista.find((s) => s.monto_inicial === 50);
    assert.equal(propia?.estado, 'CERRADA');
    assert.equal(propia.monto_esperado, 40);
    assert.equal(propia.monto_real, 40);
    const ventana = lista.find((s) => s.monto_inicial === 100);
    assert.equal(ventana?.estado, 'ABIERTA');
    assert.equal(ventana.monto_esperado, 100);

    await resumen.getByRole('button', { name: 'Reporte A4 (PDF)' }).click();
    await aviso(page, 'Reporte A4 generado');
    const rutas = readFileSync(abiertos, 'utf8').trim().split('\n');
    assert.match(rutas[rutas.length - 1], new RegExp(`ReporteCaja-${propia.id}[^/]*\\.pdf$`));
    assert.ok(existsSync(rutas[rutas.length - 1]));

    await servidor.detener({ conservarDatos: true });
    await resumen.getByRole('button', { name: 'Reporte A4 (PDF)' }).click();
    // The till still knows who is signed in (it keeps the session its server
    // last named): what is missing is the server's report.
    await aviso(page, 'No se pudo obtener el reporte de caja del equipo servidor.');
    assert.equal(await page.getByTestId('toast').filter({ hasText: 'Debe iniciar sesión' }).count(), 0);
  });
});

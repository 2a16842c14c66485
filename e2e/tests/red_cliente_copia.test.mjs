// A client till keeps its copy of the products current while its server
// answers: a product made sold by serial at the server after the cashier
// signed in reaches the till's copy, and once the server is away the till
// does not let it into a sale (its serials are the server's) instead of
// queueing what the server would refuse at replay. Before, the copy was
// taken only at the start and at each sign-in.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, esperarIgual, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, crearProducto, escanear, lineaDe } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-copia-al-dia-3';

describe('la copia de productos de una caja cliente', () => {
  let servidor;
  let cliente;
  let nav;
  before(async () => {
    const puerto = await puertoLibre();
    servidor = await iniciarApp({ args: ['--lan-port', String(puerto), '--lan-token', TOKEN] });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await crearProducto(servidor, { nombre: 'CARGADOR', codigo_barras: '7863333300004', precio_venta: 12, stock_actual: 5 });
    cliente = await iniciarApp({
      args: ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN],
    });
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
  });

  it('sigue al servidor, y sin él rechaza al momento lo que pasó a venderse por serie', async () => {
    const { page } = nav;
    await page.goto(cliente.url);
    await page.evaluate(() => localStorage.setItem('pos.copiaCadaMs', '400'));
    await entrarEnLaCajaDeRed(page, cliente, PIN_ADMIN);
    await page.goto(`${cliente.base}/pos`);
    await page.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await page.getByLabel('Monto inicial en caja').fill('10');
    await page.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');
    const enLaCopia = async () => (await ipc(cliente, 'buscar_productos_offline', { termino: '7863333300004' }))[0]?.requiere_serie;
    assert.equal(await enLaCopia(), false);

    // Made sold by serial at the server, after the sign-in.
    const db = await ipc(servidor, 'obtener_ruta_db');
    execFileSync('sqlite3', [db, "UPDATE productos SET requiere_serie = 1 WHERE codigo_barras = '7863333300004'"]);
    await esperarIgual(enLaCopia, true);

    await servidor.detener({ conservarDatos: true });
    await page.goto(`${cliente.base}/pos`);
    // The copy says it is sold by serial: its serials are the server's, so it does not enter the sale.
    await escanear(page, '7863333300004');
    await page.getByTestId('toast').filter({ hasText: 'No se pudieron leer los números de serie disponibles de CARGADOR' }).first().waitFor();
    assert.equal(await lineaDe(page, 'CARGADOR').count(), 0);
    await page.keyboard.press('F8');
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
  });
});

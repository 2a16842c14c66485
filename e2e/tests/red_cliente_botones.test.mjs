// A client till offers only what it does: signed in at a real till of a real
// server, every screen its side bar lists (and the drawer's) is opened, every
// button and tab each shows is pressed (each on its screen opened afresh,
// with what a press opens pressed in turn), and no call the page makes, on
// opening or on a press, is answered with the till's refusal ("Esta opción se
// usa en la caja principal…"), the bridge's or "no disponible en modo red".
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, esperarIgual, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { dibujado, presionarTodo, vigilar } from '../lib/botones.mjs';
import { panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, aviso, campoBusqueda, crearProducto, escanear, lineaDe } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-caja-botones-75';

// What a till answers for a command it does not do, and what the server
// answered for one it does not take from a till.
const NEGADO = /Esta opción se usa en la caja principal|Esta operación necesita el equipo servidor|no disponible en modo red/;
const negado = (_status, cuerpo) => (typeof cuerpo?.error === 'string' && NEGADO.test(cuerpo.error) ? cuerpo.error : null);

async function avisosNegados(page) {
  return page.evaluate((fuente) => (window.__avisos?.lista ?? []).map((a) => a.texto).filter((t) => new RegExp(fuente).test(t)), NEGADO.source);
}

describe('una caja cliente: cada botón de cada pantalla que ofrece se hace', () => {
  let servidor;
  let cliente;
  let nav;
  let v;

  before(async () => {
    const puerto = await puertoLibre();
    servidor = await iniciarApp({
      args: ['--lan-port', String(puerto), '--lan-token', TOKEN],
      config: { modulo_servicio_tecnico: '1', modulo_series_activo: '1', modulo_caducidad: '1' },
    });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    await crearProducto(servidor, { nombre: 'AZUCAR MORENA', codigo: 'AZM01', codigo_barras: '7863333300001', precio_venta: 2, stock_actual: 80 });
    await ipc(servidor, 'crear_cliente', {
      cliente: { nombre: 'LUIS PAZ', tipo_identificacion: 'CEDULA', identificacion: '1710034065', direccion: 'Calle Sucre 3', activo: true },
    });
    await ipc(servidor, 'crear_orden_servicio', { orden: { cliente_nombre: 'Ana', equipo_descripcion: 'Laptop gris', problema_reportado: 'No enciende' } });
    cliente = await iniciarApp({
      args: ['--lan-port', String(await puertoLibre()), '--client-of', `http://127.0.0.1:${puerto}`, '--lan-token', TOKEN],
      config: { terminal_establecimiento: '001', terminal_punto_emision: '002' },
    });
    nav = await abrirNavegador();
    v = vigilar(nav.page, negado);
    const { page } = nav;
    await entrarEnLaCajaDeRed(page, cliente, PIN_ADMIN);
    // The till's drawer open, and one sale of the till's, so the lists have a row.
    await page.goto(`${cliente.base}/pos`);
    await page.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await page.getByLabel('Monto inicial en caja').fill('30');
    await page.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');
  });
  after(async () => {
    await nav?.cerrar();
    await cliente?.detener();
    await servidor?.detener();
  });

  // A sale made at the till's sale screen, which ends on its sale-completed view.
  const vender = async (page) => {
    await page.goto(`${cliente.base}/pos`);
    await campoBusqueda(page).waitFor();
    await escanear(page, '7863333300001');
    await lineaDe(page, 'AZUCAR MORENA').waitFor();
    await page.keyboard.press('F8');
    await page.getByTestId('venta-completada').waitFor();
    await esperarIgual(() => v.enCurso.size, 0);
  };

  it('la vista de la venta completada no ofrece lo que la caja no hace', async () => {
    const { page } = nav;
    const completada = () => page.getByTestId('venta-completada');
    v.rechazados.length = 0;
    const pulsados = await presionarTodo(page, completada, v, () => vender(page));
    assert.ok(pulsados.length > 0);
    assert.deepEqual([...new Set(v.rechazados)].sort(), []);
    assert.deepEqual(await avisosNegados(page), []);
  });

  it('cada pantalla que lista, y lo que abre cada botón, se hace', async () => {
    const { page } = nav;
    v.rechazados.length = 0;
    await page.goto(`${cliente.base}/`);
    const menu = page.getByRole('navigation', { name: 'Menú principal' });
    await menu.locator('a[href="/pos"]').waitFor();
    // The side bar's screens, the drawer's (its key) and the settings' (the header's).
    const rutas = [...new Set([...(await menu.locator('a[href^="/"]').evaluateAll((as) => as.map((a) => a.getAttribute('href')))), '/caja', '/config'])];
    assert.ok(rutas.includes('/ventas') && rutas.includes('/reportes'), rutas.join(' '));
    const recorrido = [];
    for (const ruta of rutas) {
      const zona = () => panel(page, ruta);
      const abrir = async () => {
        await page.goto(`${cliente.base}${ruta}`);
        await page.locator(`.tab-panel[data-panel="${ruta}"]:not([hidden])`).waitFor();
        // The screen's code is in (it loads the first time it is shown) once it shows a button.
        await zona().locator('button').first().waitFor();
        await dibujado(page);
        await esperarIgual(() => v.enCurso.size, 0);
      };
      const dialogo = () => page.locator('[role="dialog"]:visible, .modal:visible').last();
      const pulsados = await presionarTodo(page, zona, v, abrir, {
        // What a press opened (a dialog), each of its buttons pressed on it opened afresh.
        alPulsar: async (nombre, i) => {
          if ((await dialogo().count()) === 0) return;
          const reabrir = async () => {
            await abrir();
            await zona().locator('button:enabled').nth(i).click({ timeout: 5000 }).catch(() => {});
            await dibujado(page);
            await esperarIgual(() => v.enCurso.size, 0);
          };
          const dentro = await presionarTodo(page, dialogo, v, reabrir);
          recorrido.push(`${ruta} ${nombre} → ${dentro.length}`);
        },
      });
      recorrido.push(`${ruta}: ${pulsados.length}`);
    }
    console.log(recorrido.join('\n'));
    assert.deepEqual([...new Set(v.rechazados)].sort(), []);
    assert.deepEqual(await avisosNegados(page), []);
    // Where what it does not offer is done, said on its home screen and in its settings.
    await page.goto(`${cliente.base}/`);
    await page.getByTestId('cifras-en-la-caja-principal').waitFor();
    await page.goto(`${cliente.base}/config`);
    await page.getByTestId('tarjetas-en-la-caja-principal').waitFor();
  });
});

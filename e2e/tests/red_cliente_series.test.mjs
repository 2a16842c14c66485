// A till without its server refuses at once a sale of a combo that takes a
// unit sold by serial: its copy of the products, taken from its server when
// the cashier signs in, knows the combo's components, and the cashier is told
// why while the customer is still there. Before, the combo was queued and
// refused by the server at replay, its goods already handed over.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarEnLaCajaDeRed, iniciarApp, ipc, puertoLibre } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, crearProducto, escanear, lineaDe } from '../lib/punto_venta.mjs';

const TOKEN = 'token-de-prueba-0123456789';
const PIN_CAJERA = '1357';

describe('una caja sin servidor y un combo que lleva un producto por serie', () => {
  let servidor;
  let cliente;
  let nav;
  before(async () => {
    const puerto = await puertoLibre();
    servidor = await iniciarApp({ args: ['--lan-port', String(puerto), '--lan-token', TOKEN] });
    await ipc(servidor, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    const celular = await crearProducto(servidor, { nombre: 'CELULAR', precio_venta: 150, stock_actual: 0, requiere_serie: true });
    await ipc(servidor, 'registrar_series', { productoId: celular, seriales: ['IMEI-111'], compraId: null });
    const funda = await crearProducto(servidor, { nombre: 'FUNDA', precio_venta: 5, stock_actual: 10 });
    const kit = await crearProducto(servidor, { nombre: 'KIT', codigo_barras: '7861111100002', precio_venta: 160, stock_actual: 0, tipo_producto: 'COMBO_FIJO' });
    await ipc(servidor, 'guardar_combo_estructura', {
      productoPadreId: kit,
      grupos: [],
      componentes: [
        { producto_padre_id: kit, producto_hijo_id: funda, cantidad: 1 },
        { producto_padre_id: kit, producto_hijo_id: celular, cantidad: 1 },
      ],
    });
    await ipc(servidor, 'crear_usuario', { usuario: { nombre: 'CAJERA ANA', pin: PIN_CAJERA, rol: 'CAJERO', permisos: null } });
    await ipc(servidor, 'cerrar_sesion');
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

  it('la caja lo rechaza al momento con el nombre del combo y de su componente, y no lo guarda en la cola', async () => {
    const { page } = nav;
    await entrarEnLaCajaDeRed(page, cliente, PIN_CAJERA);
    await page.goto(`${cliente.base}/pos`);
    await page.getByTestId('caja-cerrada').getByRole('button', { name: /Abrir Caja/ }).click();
    await page.getByLabel('Monto inicial en caja').fill('15');
    await page.getByRole('button', { name: 'Abrir Caja', exact: true }).click();
    await aviso(page, 'Caja abierta correctamente');
    await page.goto(`${cliente.base}/pos`);
    await page.locator('.pv-tile').first().waitFor();
    // The copy the till took from its server at the sign-in knows the combo's component.
    const [copia] = await ipc(cliente, 'buscar_productos_offline', { termino: '7861111100002' });
    assert.equal(copia?.nombre, 'KIT');

    await servidor.detener({ conservarDatos: true });
    await escanear(page, '7861111100002');
    await lineaDe(page, 'KIT').waitFor();
    await page.keyboard.press('F8');
    await page
      .getByTestId('toast')
      .filter({ hasText: "Sin conexión con el servidor: el combo 'KIT' lleva 'CELULAR', que se vende por número de serie" })
      .first()
      .waitFor();
    assert.equal(await ipc(cliente, 'contar_cola_offline'), 0);
    await lineaDe(page, 'KIT').waitFor();
  });
});

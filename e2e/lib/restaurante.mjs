// What the restaurant screens' tests share: a shop with dishes, zones and
// tables, a browser whose screens reload every few hundred milliseconds
// instead of every 15 (or 8) seconds, and the steps of a waiter.
import { execFileSync } from 'node:child_process';
import { abrirNavegador, entrarConPin, ipc } from './app.mjs';
import { PIN_ADMIN, tiendaAbierta } from './punto_venta.mjs';

// How often the map and the kitchen reload in these tests.
export const INTERVALO_PRUEBA_MS = 300;

// A shop with `productos` (name -> fields), the zones (name -> colour) and
// the tables ([name, zone name or null, seats]); answers the ids by name.
export async function restaurante({ productos = {}, zonas = {}, mesas = [], caja = true, config = {} } = {}) {
  const tienda = await tiendaAbierta({ productos, caja, config });
  const ids = { ...tienda.ids, zonas: {}, mesas: {} };
  let orden = 0;
  for (const [nombre, color] of Object.entries(zonas)) ids.zonas[nombre] = await ipc(tienda.app, 'rest_crear_zona', { zona: { nombre, color, orden: orden++, activa: true } });
  orden = 0;
  for (const [nombre, zona, capacidad] of mesas) {
    ids.mesas[nombre] = await ipc(tienda.app, 'rest_crear_mesa', {
      mesa: { nombre, zona_id: zona ? ids.zonas[zona] : null, capacidad, orden: orden++, activa: true },
    });
  }
  return { ...tienda, ids };
}

// A browser signed in with `pin`, on `ruta`, with the short reload interval.
export async function entrarRestaurante(app, ruta, pin = PIN_ADMIN) {
  await ipc(app, 'cerrar_sesion');
  const nav = await abrirNavegador();
  const { page } = nav;
  await page.addInitScript((ms) => {
    localStorage.setItem('pos.intervaloMesasMs', String(ms));
    localStorage.setItem('pos.intervaloCocinaMs', String(ms));
  }, INTERVALO_PRUEBA_MS);
  await page.goto(app.url);
  await entrarConPin(page, pin);
  await page.getByTestId('frame').waitFor();
  await page.goto(`${app.base}${ruta}`);
  return nav;
}

// Opens an order on a table and adds `lineas` ([product id, note?]) through
// the commands, as another waiter's terminal would.
export async function pedidoEn(app, mesaId, lineas = [], { mesero = 'Carlos', comensales = 2 } = {}) {
  const pedidoId = await ipc(app, 'rest_abrir_pedido', { mesaId, meseroId: null, meseroNombre: mesero, comensales });
  for (const [productoId, nota] of lineas) await ipc(app, 'rest_agregar_item', { pedidoId, productoId, cantidad: 1, infoAdicional: nota ?? null });
  return pedidoId;
}

// One statement on the shop's database (to age an order or a dish), in the
// app's time zone so that 'localtime' means what it means to the app.
export async function sql(app, texto) {
  const db = await ipc(app, 'obtener_ruta_db');
  execFileSync('sqlite3', [db, texto], { env: { ...process.env, TZ: 'America/Guayaquil' } });
}

export const tarjetaMesa = (page, nombre) => page.locator(`[data-testid="mesa"][data-mesa="${nombre}"]`);

// Opens the panel of the order on a table, once the map shows that order.
export async function abrirPanel(page, mesa) {
  await page.locator(`[data-testid="mesa"][data-mesa="${mesa}"]:not(.libre)`).click();
  await panelPedido(page).getByRole('heading', { name: new RegExp(mesa) }).waitFor();
  return panelPedido(page);
}
export const panelPedido = (page) => page.getByTestId('panel-pedido');
export const grupo = (page, nombre) => panelPedido(page).locator(`[data-testid="grupo-item"][data-producto="${nombre}"]`);
export const dialogo = (page, nombre) => page.getByRole('dialog', { name: nombre });

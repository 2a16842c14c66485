// What the sale-screen tests share: a shop with products and an open cash
// session, a stand-in for the document viewer that records what it was asked
// to open, and the steps a cashier takes on the screen.
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { abrirNavegador, entrarConPin, esperarAviso, esperarEnCarpeta, iniciarApp, ipc, ipcRaw } from './app.mjs';

export const PIN_ADMIN = '8526';

// A directory put first on the app's PATH with an `xdg-open` that writes the
// path it gets into a log instead of opening a viewer.
export function visorFalso() {
  const dir = mkdtempSync(join(tmpdir(), 'pos-e2e-visor-'));
  const log = join(dir, 'abiertos.log');
  const script = join(dir, 'xdg-open');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  const abiertos = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
  return {
    env: { PATH: `${dir}:${process.env.PATH}` },
    abiertos,
    // Waits until the viewer has been asked to open `n` documents; answers whether it was.
    esperarAbiertos: (n) => esperarEnCarpeta(dir, () => abiertos().length >= n),
    borrar: () => rmSync(dir, { recursive: true, force: true }),
  };
}

export function producto(datos) {
  return {
    nombre: 'PRODUCTO',
    precio_costo: 0.5,
    precio_venta: 1,
    precio_minimo: 0,
    iva_porcentaje: 0,
    incluye_iva: false,
    stock_actual: 100,
    stock_minimo: 0,
    unidad_medida: 'UND',
    es_servicio: false,
    activo: true,
    ...datos,
  };
}

export async function crearProducto(app, datos) {
  return ipc(app, 'crear_producto', { producto: producto(datos) });
}

// Starts the app with `config`, signs in as the administrator (back end
// side), opens the cash session with $20 and creates `productos` (name ->
// fields); returns the app, the viewer and the product ids by name.
export async function tiendaAbierta({ config = {}, productos = {}, caja = true } = {}) {
  const visor = visorFalso();
  // Identity look-ups never leave the machine.
  const app = await iniciarApp({
    config: { sri_catastro_url: 'http://127.0.0.1:9', registro_civil_url: 'http://127.0.0.1:9', ...config },
    env: visor.env,
  });
  await ipc(app, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
  if (caja) await ipc(app, 'abrir_caja', { montoInicial: 20, motivoDiferencia: null, desglose: null });
  const ids = {};
  for (const [nombre, datos] of Object.entries(productos)) ids[nombre] = await crearProducto(app, { nombre, ...datos });
  return { app, visor, ids };
}

// A browser signed in with `pin` on the sale screen (on its closed-cash
// notice when `cajaAbierta` is false).
export async function abrirPuntoDeVenta(app, pin = PIN_ADMIN, { cajaAbierta = true } = {}) {
  // The page signs in itself, as a cashier does.
  await ipc(app, 'cerrar_sesion');
  const nav = await abrirNavegador();
  const { page } = nav;
  await page.goto(app.url);
  await entrarConPin(page, pin);
  await page.getByTestId('frame').waitFor();
  await page.goto(`${app.base}/pos`);
  if (cajaAbierta) await page.locator('.pv-tile').first().waitFor();
  else await page.getByTestId('caja-cerrada').waitFor();
  return nav;
}

export const campoBusqueda = (page) => page.getByPlaceholder('Buscar producto... (Ctrl+B)');
export const lineas = (page) => page.getByTestId('linea');
export const lineaDe = (page, nombre) => page.getByTestId('linea').filter({ has: page.locator('.pv-linea-nombre', { hasText: nombre }) });
export const totalEnPantalla = async (page) => (await page.getByTestId('total').textContent()).trim();

// Types a code into the search field and presses Enter, as a scanner does.
export async function escanear(page, codigo) {
  const campo = campoBusqueda(page);
  await campo.focus();
  await page.keyboard.type(codigo, { delay: 5 });
  await page.keyboard.press('Enter');
}

// Waits for a notification with this text (or matching this expression).
export async function aviso(page, texto) {
  await esperarAviso(page, texto);
}

// The sales of today as the signed-in user may read them: the whole shop's
// for whoever may see reports, a cashier's own session's otherwise.
export async function ventasDelDia(app) {
  const hoy = new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });
  const { body } = await ipcRaw(app, 'listar_ventas_dia', { fecha: hoy });
  if (body?.ok === false && body.tipo === 'prohibido') return ipc(app, 'listar_ventas_sesion_caja', {});
  return ipc(app, 'listar_ventas_dia', { fecha: hoy });
}

export async function stockDe(app, id) {
  return (await ipc(app, 'obtener_producto', { id })).stock_actual;
}

export { capturaLimpia } from './app.mjs';

// Helpers of the settings screen's browser tests.
import { deflateSync } from 'node:zlib';
import { entrarConPin, esperarAviso, esperarQuieta } from './app.mjs';

// Signs in with `pin` and opens the settings screen.
export async function abrirConfiguracion(page, app, pin = '8526') {
  await page.goto(app.url);
  await entrarConPin(page, pin);
  await page.getByTestId('frame').waitFor();
  await page.keyboard.press('F6');
  await page.getByTestId('configuracion').waitFor();
}

// Waits for a notification with `texto` that no earlier call has taken (a
// notification stays four seconds, so an older one with the same text may
// still be on screen), and takes it.
export async function aviso(page, texto) {
  await esperarAviso(page, texto, { nuevo: true });
}

export { capturaLimpia } from './app.mjs';

// The certificate reader's text of an instant: "Mar  5 14:30:00 2026 +00:00".
export function textoVencimiento(fecha) {
  const mes = fecha.toLocaleString('en-US', { month: 'short', timeZone: 'UTC' });
  const dd = String(fecha.getUTCDate()).padStart(2, ' ');
  const hms = fecha.toISOString().slice(11, 19);
  return `${mes} ${dd} ${hms} ${fecha.getUTCFullYear()} +00:00`;
}

// Scrolls a card into view (for screenshots).
export async function mostrarTarjeta(page, id) {
  await page.locator(`#${id}`).evaluate((el) => el.scrollIntoView({ block: 'start' }));
  await esperarQuieta(page);
}

const TABLA_CRC = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = TABLA_CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function trozo(tipo, datos) {
  const largo = Buffer.alloc(4);
  largo.writeUInt32BE(datos.length);
  const cuerpo = Buffer.concat([Buffer.from(tipo, 'ascii'), datos]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(cuerpo));
  return Buffer.concat([largo, cuerpo, crc]);
}

// A small RGB PNG: a blue badge with a lighter band, for the business logo.
export function pngLogo(ancho = 120, alto = 60) {
  const filas = [];
  for (let y = 0; y < alto; y++) {
    const fila = Buffer.alloc(1 + ancho * 3);
    for (let x = 0; x < ancho; x++) {
      const banda = y > alto * 0.4 && y < alto * 0.6;
      const borde = x < 4 || y < 4 || x >= ancho - 4 || y >= alto - 4;
      const [r, g, b] = borde ? [17, 26, 46] : banda ? [250, 204, 21] : [37, 99, 235];
      fila.set([r, g, b], 1 + x * 3);
    }
    filas.push(fila);
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(ancho, 0);
  ihdr.writeUInt32BE(alto, 4);
  ihdr.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    trozo('IHDR', ihdr),
    trozo('IDAT', deflateSync(Buffer.concat(filas))),
    trozo('IEND', Buffer.alloc(0)),
  ]);
}

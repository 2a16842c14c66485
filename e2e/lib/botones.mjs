// Pressing every button a screen shows, each on the screen opened afresh,
// waiting on the calls each press makes, and collecting the replies a rule
// says should never come (a permission refusal, a command the terminal does
// not do).
import { esperarIgual } from './app.mjs';

// The command of a page call: the path's (/ipc/<command>), or, for a call a
// client till's page sends on to its server, the one inside its body.
function comandoDe(req) {
  const nombre = /^\/ipc\/([^/]+)$/.exec(new URL(req.url()).pathname)?.[1];
  if (nombre !== 'enviar_al_servidor') return nombre;
  try {
    return JSON.parse(req.postData() ?? '{}').comando ?? nombre;
  } catch {
    return nombre;
  }
}

// Watches the page's calls: those still unanswered, every command asked for,
// and, as "command: text", each reply `rechazo(status, cuerpo)` names (a
// forwarded call's body is the server's, inside the till's reply).
export function vigilar(page, rechazo) {
  const v = { rechazados: [], enCurso: new Set(), pedidos: new Set() };
  page.on('request', (req) => {
    const nombre = comandoDe(req);
    if (!nombre) return;
    v.enCurso.add(req);
    v.pedidos.add(nombre);
  });
  page.on('requestfailed', (req) => v.enCurso.delete(req));
  page.on('requestfinished', async (req) => {
    const nombre = comandoDe(req);
    if (!nombre) return;
    const res = await req.response();
    let cuerpo = res ? await res.json().catch(() => null) : null;
    if (cuerpo?.ok && cuerpo.data && typeof cuerpo.data === 'object' && 'recibido' in cuerpo.data) cuerpo = cuerpo.data.cuerpo ?? null;
    const motivo = res ? rechazo(res.status(), cuerpo) : null;
    if (motivo) v.rechazados.push(`${nombre}: ${motivo}`);
    v.enCurso.delete(req);
  });
  return v;
}

// Until the page has drawn twice: a press's handler has sent its calls by then.
export async function dibujado(page) {
  await page.evaluate(() => new Promise((listo) => requestAnimationFrame(() => requestAnimationFrame(listo))));
}

// Presses, one by one, every enabled button inside the zone `zona()` gives,
// each on the screen as `abrir()` opens it afresh (a press may filter the
// screen or switch its view, hiding the buttons after it), waiting for the
// calls it made and closing whatever dialog it opened; answers the buttons'
// names. `alPulsar(nombre)`, when given, runs after each press, before the
// dialog is closed (to press what the press opened, say).
export async function presionarTodo(page, zona, v, abrir, { alPulsar } = {}) {
  const pulsados = [];
  await abrir();
  const n = await zona().locator('button:enabled').count();
  for (let i = 0; i < n; i++) {
    if (i > 0) await abrir();
    const b = zona().locator('button:enabled').nth(i);
    if (!(await b.isVisible().catch(() => false))) continue;
    const nombre = ((await b.getAttribute('aria-label')) ?? (await b.textContent()) ?? '').trim();
    pulsados.push(nombre);
    await b.click({ timeout: 5000 }).catch(() => {});
    await dibujado(page);
    await esperarIgual(() => v.enCurso.size, 0);
    if (alPulsar) await alPulsar(nombre, i);
    await page.keyboard.press('Escape');
    await dibujado(page);
    await esperarIgual(() => v.enCurso.size, 0);
  }
  return pulsados;
}

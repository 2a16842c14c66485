// The start of a client terminal: the watch on its server (which replays the
// queue when the server answers), a fresh copy of the server's products for
// searching while it is away, and the block of sales-note numbers the server
// holds for it while someone is signed in there (the one it holds, or a new
// one: a sign-out gave the last one back), kept so that a sale queued while
// the server is away takes its number from it.
import { comandoLocal, fijarPuntoDeEmision, llamarServidor, pingServidor, reenviarAlServidor } from './bridge';
import { estaOnline, vigilarServidor } from './offline';

export const BLOQUE_NUMEROS = 50;

interface Terminal {
  establecimiento: string;
  puntoEmision: string;
}

// Asks the server for the till's block (it answers the one it holds, from its
// next free number, or a new one) and keeps its answer.
export async function asegurarNumerosReservados(t: Terminal, reservar: (args: Record<string, unknown>) => Promise<unknown> = (a) => llamarServidor('reservar_secuenciales', a)): Promise<void> {
  const bloque = (await reservar({
    establecimiento: t.establecimiento,
    puntoEmision: t.puntoEmision,
    tipoDocumento: 'NOTA_VENTA',
    cantidad: BLOQUE_NUMEROS,
  })) as { desde: number; hasta: number };
  await comandoLocal('guardar_secuenciales_reservados', { tipoDocumento: 'NOTA_VENTA', desde: bloque.desde, hasta: bloque.hasta });
}

let detener: (() => void) | null = null;

// The watch asks every 10 seconds, unless the stored value `pos.pingMs` (set
// only by tests) gives another.
function pingCadaMs(): number | undefined {
  let v = NaN;
  try {
    v = Number(globalThis.localStorage?.getItem('pos.pingMs') ?? '');
  } catch {
    // Storage blocked: the usual pace.
  }
  return Number.isFinite(v) && v > 0 ? v : undefined;
}

let terminalActual: Terminal | null = null;

// Products per page of the till's copy of the catalogue.
export const PAGINA_COPIA_CATALOGO = 500;

// The whole catalogue of products in service, read from the server a page at
// a time by name, each page after the last product of the one before.
export async function catalogoEntero(leer: (args: Record<string, unknown>) => Promise<unknown>): Promise<unknown[]> {
  const todos: unknown[] = [];
  let despues: { despuesNombre: string; despuesId: number } | null = null;
  for (;;) {
    const pagina = (await leer({ soloActivos: true, limite: PAGINA_COPIA_CATALOGO, ...(despues ?? {}) })) as { nombre: string; id: number }[];
    todos.push(...pagina);
    if (pagina.length < PAGINA_COPIA_CATALOGO) return todos;
    const ultima = pagina[pagina.length - 1];
    despues = { despuesNombre: ultima.nombre, despuesId: ultima.id };
  }
}

// The copy of the products is taken again every 5 minutes while the server
// answers, unless the stored value `pos.copiaCadaMs` (set only by tests)
// gives another: a product changed at the server (made sold by serial, for
// one) reaches the till's copy within that time, so a sale the server would
// refuse is refused at once when the server is away, not queued.
const COPIA_CADA_MS = 5 * 60_000;

function copiaCadaMs(): number {
  let v = NaN;
  try {
    v = Number(globalThis.localStorage?.getItem('pos.copiaCadaMs') ?? '');
  } catch {
    // Storage blocked: the usual pace.
  }
  return Number.isFinite(v) && v > 0 ? v : COPIA_CADA_MS;
}

let copiando = false;

// The whole catalogue read from the server into the till's copy; a failed
// reading leaves the copy kept from before. One reading at a time.
async function copiarProductos(): Promise<void> {
  if (copiando) return;
  copiando = true;
  try {
    const productos = await catalogoEntero((args) => llamarServidor('listar_productos', args));
    await comandoLocal('sincronizar_cache_productos', { productosJson: JSON.stringify(productos) });
  } catch {
    // The copy kept from before stays.
  } finally {
    copiando = false;
  }
}

export function iniciarModoCliente(t: Terminal): void {
  detener?.();
  fijarPuntoDeEmision(t);
  const vigilancia = vigilarServidor(pingServidor, reenviarAlServidor, pingCadaMs());
  const copia = setInterval(() => {
    if (estaOnline()) void copiarProductos();
  }, copiaCadaMs());
  detener = () => {
    vigilancia();
    clearInterval(copia);
  };
  terminalActual = t;
  void prepararSinServidor();
}

// The copy of the products and the block of numbers, from the server. The
// server answers them only to a signed-in till, so they are asked for at the
// start (a till whose session the server kept) and again at each sign-in.
export async function prepararSinServidor(): Promise<void> {
  const t = terminalActual;
  if (!t) return;
  // Each step may fail with the server away; the next start or sign-in tries again.
  try {
    // The till's back end keeps who is signed in here, for a start without the server.
    await comandoLocal('obtener_sesion_de_la_caja');
  } catch {
    // Kept at the next reading.
  }
  await copiarProductos();
  try {
    await asegurarNumerosReservados(t);
  } catch {
    // Asked again at the next start or sign-in.
  }
}

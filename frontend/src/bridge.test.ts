import { afterEach, describe, expect, expectTypeOf, it, vi } from 'vitest';
import { esMarcaEncolada, type ConMarca, type Config, type MarcaEncolada, type RespuestaRuteada } from './api/comandos';
import { COMANDOS_DE_RED, COMANDOS_ENCOLABLES, COMANDOS_SOLO_SERVIDOR } from './api/comandos.gen';
import { avisoDeError, CommandError, configurarModoRed, esCancelacion, comando, fijarIdTerminal, fijarPuntoDeEmision, reenviarAlServidor } from './bridge';
import { estaOnline, setOnline } from './offline';

interface Pedido {
  url: string;
  cuerpo: unknown;
  cabeceras: Record<string, string>;
}

// Answers every request with `responder`; a request to the server may be
// left hanging until its signal aborts. The till's offline queue holds
// `cola` (empty unless a test fills it); its reading is not recorded. The
// page reaches the server only through its own back end
// (/ipc/enviar_al_servidor), which is played here as it sends the call on:
// the request recorded is the one the back end makes, with its headers.
function simularRed(responder: (url: string, cuerpo: unknown) => unknown | 'sin-respuesta' | 'caido', cola: unknown[] = []): Pedido[] {
  const pedidos: Pedido[] = [];
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    if (url === '/ipc/listar_cola_offline') return Promise.resolve(new Response(JSON.stringify({ ok: true, data: cola })));
    if (url === '/ipc/enviar_al_servidor') {
      const e = JSON.parse(String(init.body)) as ReenvioPedido;
      const pedido = comoLoEnviaLaCaja(e);
      pedidos.push(pedido);
      const r = responder(pedido.url, pedido.cuerpo);
      if (r === 'caido') return Promise.resolve(new Response(JSON.stringify({ ok: true, data: { recibido: false } })));
      if (r === 'sin-respuesta') {
        return new Promise((_, rechazar) => {
          init.signal?.addEventListener('abort', () => rechazar(init.signal!.reason));
        });
      }
      return Promise.resolve(new Response(JSON.stringify({ ok: true, data: { recibido: true, cuerpo: r } })));
    }
    const cuerpo = JSON.parse(String(init.body));
    pedidos.push({ url, cuerpo, cabeceras: (init.headers ?? {}) as Record<string, string> });
    const r = responder(url, cuerpo);
    if (r === 'caido') return Promise.reject(new TypeError('Failed to fetch'));
    if (r === 'sin-respuesta') {
      return new Promise((_, rechazar) => {
        init.signal?.addEventListener('abort', () => rechazar(init.signal!.reason));
      });
    }
    return Promise.resolve(new Response(JSON.stringify(r)));
  });
  return pedidos;
}

// What the page asks its back end to send on.
interface ReenvioPedido {
  comando: string;
  args: unknown;
  clave?: string;
  terminal?: string;
  establecimiento?: string;
  puntoEmision?: string;
}

// The request the till's back end makes for it (red/offline_db.cpp): to the
// server set for this till, with the headers that name the till, its point
// and the operation's key (and the token and secret, which the page never sees).
function comoLoEnviaLaCaja(e: ReenvioPedido): Pedido {
  const cabeceras: Record<string, string> = { 'Content-Type': 'application/json' };
  if (e.terminal) cabeceras['X-Pos-Terminal'] = e.terminal;
  if (e.establecimiento) cabeceras['X-Pos-Establecimiento'] = e.establecimiento;
  if (e.puntoEmision) cabeceras['X-Pos-Punto-Emision'] = e.puntoEmision;
  if (e.clave) cabeceras['Idempotency-Key'] = e.clave;
  return { url: 'http://servidor.test:8847/api/v1/invoke', cuerpo: { command: e.comando, args: e.args }, cabeceras };
}

afterEach(() => {
  configurarModoRed('local');
  setOnline(true);
  vi.unstubAllGlobals();
});

describe('puente en modo cliente', () => {
  it('una operación encolable sin servidor responde la marca y se guarda localmente', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const pedidos = simularRed((url) => (url.startsWith('/ipc/') ? { ok: true, data: 1 } : 'caido'));
    const args = { montoInicial: 20 } as never;
    const r: unknown = await (comando as (c: string, a: unknown) => Promise<unknown>)('abrir_caja', args);
    expect(esMarcaEncolada(r)).toBe(true);
    expect(r).toEqual({ offline: true, encolado: true });
    expect(estaOnline()).toBe(false);
    // Queued with the key its first attempt carried: a replay cannot do it twice.
    const remoto = pedidos.find((p) => p.url.endsWith('/api/v1/invoke'));
    const clave = remoto?.cabeceras['Idempotency-Key'];
    expect(clave).toMatch(/^[0-9a-f]{32}$/);
    const local = pedidos.find((p) => p.url === '/ipc/encolar_operacion');
    expect(local?.cuerpo).toEqual({ comando: 'abrir_caja', paramsJson: JSON.stringify({ montoInicial: 20 }), clave });
  });

  // The drawer was opened while the server was away: its opening waits in
  // the queue. Nothing goes online before it; while the server stays away a
  // sale queues behind it.
  describe('con una apertura de caja en cola', () => {
    const apertura = () => [
      { id: 1, comando: 'abrir_caja', params_json: JSON.stringify({ montoInicial: 40 }), created_at: '2026-01-01 08:00:00', estado: 'PENDIENTE', intentos: 0, ultimo_error: null, clave: 'clave-apertura-0000000000' },
    ];
    const vender = () => (comando as (c: string, a: unknown) => Promise<unknown>)('registrar_venta', { venta: { total: 5 } });

    it('la caja la reenvía antes de enviar nada en línea', async () => {
      configurarModoRed('cliente', 'http://servidor.test:8847');
      const cola = apertura();
      const pedidos = simularRed((url, cuerpo) => {
        if (url === '/ipc/marcar_operacion_enviada') cola[0].estado = 'ENVIADA';
        if (url.startsWith('/ipc/')) return { ok: true, data: null };
        return { ok: true, data: (cuerpo as { command: string }).command };
      }, cola);
      expect(await vender()).toBe('registrar_venta');
      const remotos = pedidos.filter((p) => p.url.endsWith('/api/v1/invoke'));
      expect(remotos.map((p) => (p.cuerpo as { command: string }).command)).toEqual(['abrir_caja', 'registrar_venta']);
      expect(remotos[0].cabeceras['Idempotency-Key']).toBe('clave-apertura-0000000000');
      expect(remotos[0].cuerpo).toEqual({ command: 'abrir_caja', args: { montoInicial: 40 } });
      expect(cola[0].estado).toBe('ENVIADA');
      // Nothing waits any more: the next call goes straight to the server.
      await vender();
      expect(pedidos.filter((p) => p.url.endsWith('/api/v1/invoke')).length).toBe(3);
    });

    it('sin servidor la venta espera en cola detrás de la apertura', async () => {
      configurarModoRed('cliente', 'http://servidor.test:8847');
      const cola = apertura();
      const pedidos = simularRed((url) => (url.startsWith('/ipc/') ? { ok: true, data: 2 } : 'caido'), cola);
      expect(await vender()).toEqual({ offline: true, encolado: true });
      const remotos = pedidos.filter((p) => p.url.endsWith('/api/v1/invoke'));
      // Only the replay of the opening was tried; the sale was never sent.
      expect(remotos.map((p) => (p.cuerpo as { command: string }).command)).toEqual(['abrir_caja']);
      const encolada = pedidos.find((p) => p.url === '/ipc/encolar_operacion');
      expect((encolada?.cuerpo as { comando: string }).comando).toBe('registrar_venta');
      expect(cola[0].estado).toBe('PENDIENTE');
      expect(estaOnline()).toBe(false);
    });
  });

  // Every command only the server does, as the declarations list it: the
  // server takes those another machine may call (a till's drawer is kept
  // there), for this till and under its key-less call, and they are never
  // queued nor run here; the rest are refused before anything is sent.
  it('lo que solo hace el servidor va al servidor si la red lo admite; lo demás se rechaza sin enviarse', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const llamar = comando as (c: string, a: unknown) => Promise<unknown>;
    expect(COMANDOS_SOLO_SERVIDOR.has('cerrar_caja')).toBe(true);
    expect(COMANDOS_SOLO_SERVIDOR.has('registrar_retiro')).toBe(true);
    for (const nombre of COMANDOS_SOLO_SERVIDOR) {
      const pedidos = simularRed((url, cuerpo) => (url.startsWith('/ipc/') ? { ok: true, data: null } : { ok: true, data: (cuerpo as { command: string }).command }));
      if (COMANDOS_DE_RED.has(nombre)) {
        expect(await llamar(nombre, {}), nombre).toBe(nombre);
        const remotos = pedidos.filter((p) => p.url === 'http://servidor.test:8847/api/v1/invoke');
        expect(remotos.map((p) => (p.cuerpo as { command: string }).command), nombre).toEqual([nombre]);
        expect(pedidos.filter((p) => p.url.startsWith('/ipc/')), nombre).toEqual([]);
      } else {
        const e = await llamar(nombre, {}).catch((x: unknown) => x);
        expect(e, nombre).toBeInstanceOf(CommandError);
        expect(String(e)).toMatch(/necesita el equipo servidor/);
        expect(pedidos, nombre).toEqual([]);
      }
    }
  });

  it('sin servidor lo que solo hace el servidor no se encola ni se hace aquí, salvo lo encolable', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const llamar = comando as (c: string, a: unknown) => Promise<unknown>;
    for (const nombre of COMANDOS_SOLO_SERVIDOR) {
      if (!COMANDOS_DE_RED.has(nombre) || (COMANDOS_ENCOLABLES as readonly string[]).includes(nombre)) continue;
      const pedidos = simularRed((url) => (url.startsWith('/ipc/') ? { ok: true, data: null } : 'caido'));
      const e = await llamar(nombre, {}).catch((x: unknown) => x);
      expect(e, nombre).toBeInstanceOf(CommandError);
      expect(String(e), nombre).toMatch(/^Sin conexión al servidor\./);
      expect(pedidos.filter((p) => p.url.startsWith('/ipc/')), nombre).toEqual([]);
    }
  });

  // Every command the page sends to the server, and a replay: the page
  // itself only ever calls its own back end, and never with a token.
  it('la página nunca llama al servidor ella misma ni lleva un token', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const crudos: { url: string; cabeceras: Record<string, string> }[] = [];
    vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
      crudos.push({ url, cabeceras: (init.headers ?? {}) as Record<string, string> });
      const data = url === '/ipc/enviar_al_servidor' ? { recibido: true, cuerpo: { ok: true, data: null } } : url === '/ipc/listar_cola_offline' ? [] : null;
      return Promise.resolve(new Response(JSON.stringify({ ok: true, data })));
    });
    const llamar = comando as (c: string, a: unknown) => Promise<unknown>;
    for (const nombre of [...COMANDOS_DE_RED, ...COMANDOS_ENCOLABLES]) await llamar(nombre, {}).catch(() => null);
    await reenviarAlServidor('registrar_venta', {}, 'clave-fija-123456');
    expect(crudos.filter((p) => p.url === '/ipc/enviar_al_servidor').length).toBeGreaterThan(COMANDOS_DE_RED.size);
    for (const p of crudos) {
      expect(p.url.startsWith('/ipc/'), p.url).toBe(true);
      expect(Object.keys(p.cabeceras).map((k) => k.toLowerCase()), p.url).not.toContain('authorization');
    }
  });

  it('cada llamada al servidor nombra a este terminal y una lectura no lleva clave', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const pedidos = simularRed(() => ({ ok: true, data: null }));
    await comando('obtener_sesion_actual');
    await comando('obtener_sesion_actual');
    const [a, b] = pedidos.map((p) => p.cabeceras);
    expect(a['X-Pos-Terminal']).toMatch(/^[0-9a-f]{32}$/);
    expect(b['X-Pos-Terminal']).toBe(a['X-Pos-Terminal']);
    expect(a['Idempotency-Key']).toBeUndefined();
  });

  it('el id que la caja guarda en su back end es el que ve el servidor; uno sin la forma no cuenta', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const pedidos = simularRed(() => ({ ok: true, data: null }));
    const deLaCaja = 'abcdef0123456789abcdef0123456789';
    fijarIdTerminal(deLaCaja);
    fijarIdTerminal('no-es-un-id');
    await comando('obtener_sesion_actual');
    expect(pedidos[0].cabeceras['X-Pos-Terminal']).toBe(deLaCaja);
  });

  it('cada llamada al servidor lleva el punto de emisión de esta caja; uno sin la forma de tres dígitos no se envía', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const pedidos = simularRed(() => ({ ok: true, data: null }));
    fijarPuntoDeEmision({ establecimiento: '001', puntoEmision: '002' });
    await comando('obtener_sesion_actual');
    fijarPuntoDeEmision({ establecimiento: '001', puntoEmision: '2' });
    await comando('obtener_sesion_actual');
    expect(pedidos[0].cabeceras['X-Pos-Establecimiento']).toBe('001');
    expect(pedidos[0].cabeceras['X-Pos-Punto-Emision']).toBe('002');
    expect(pedidos[1].cabeceras['X-Pos-Establecimiento']).toBeUndefined();
    expect(pedidos[1].cabeceras['X-Pos-Punto-Emision']).toBeUndefined();
  });

  it('un rechazo del servidor llega con su texto y no encola nada', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const pedidos = simularRed(() => ({ ok: false, error: 'Token inválido' }));
    await expect(comando('obtener_config')).rejects.toEqual(new CommandError('Token inválido'));
    expect(pedidos.map((p) => p.url)).toEqual(['http://servidor.test:8847/api/v1/invoke']);
    expect(estaOnline()).toBe(true);
  });

  it('una llamada que su dueño abandona no cuenta como servidor caído', async () => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const ctrl = new AbortController();
    // Abandoned while the server has the request.
    const pedidos = simularRed(() => {
      queueMicrotask(() => ctrl.abort());
      return 'sin-respuesta';
    });
    const llamada = comando('obtener_config', {}, { signal: ctrl.signal });
    const e = await llamada.catch((x: unknown) => x);
    expect(esCancelacion(e)).toBe(true);
    expect(estaOnline()).toBe(true);
    expect(pedidos.length).toBe(1);
  });

  it('una llamada local abandonada se rechaza como cancelada', async () => {
    simularRed(() => 'sin-respuesta');
    const ctrl = new AbortController();
    const llamada = comando('es_demo', {}, { signal: ctrl.signal });
    ctrl.abort();
    expect(esCancelacion(await llamada.catch((x: unknown) => x))).toBe(true);
  });
});

describe('tiempo de espera del servidor', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  // The server gets 10 seconds; a test may give it less through the stored
  // value `pos.timeoutRemotoMs`, used only when present.
  it.each([
    ['por omisión, 10 segundos', null, 10_000],
    ['el valor guardado lo acorta', '250', 250],
    ['un valor guardado que no es un plazo no cuenta', 'nada', 10_000],
  ] as const)('%s', async (_n, guardado, plazo) => {
    vi.useFakeTimers();
    vi.stubGlobal('localStorage', { getItem: (k: string) => (k === 'pos.timeoutRemotoMs' ? guardado : null) });
    configurarModoRed('cliente', 'http://servidor.test:8847');
    simularRed(() => 'sin-respuesta');
    let error: unknown = null;
    const llamada = comando('obtener_config').catch((x: unknown) => (error = x));
    await vi.advanceTimersByTimeAsync(plazo - 1);
    expect(error).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    await llamada;
    expect(error).toBeInstanceOf(CommandError);
    expect((error as Error).message).toMatch(/^Sin conexión al servidor\. Tiempo de espera agotado: el servidor no respondió en 10 segundos\. /);
  });
});

describe('textos de fallo del puente', () => {
  // What the browser says of a failed request is English and technical; the
  // cashier reads Spanish and what to do.
  it.each([
    ['local sin la aplicación', 'local', (): 'caido' => 'caido', /^No se pudo contactar la aplicación\. Revise que Zarquentovila siga abierto/],
    ['cliente sin servidor', 'cliente', (): 'caido' => 'caido', /^Sin conexión al servidor\. Revise la red y que el equipo servidor esté encendido\.$/],
  ] as const)('%s', async (_n, modo, responder, texto) => {
    if (modo === 'cliente') configurarModoRed('cliente', 'http://servidor.test:8847');
    simularRed(responder);
    const e = await comando('obtener_config').catch((x: unknown) => x);
    expect(e).toBeInstanceOf(CommandError);
    expect(String(e)).toMatch(texto);
    expect(String(e)).not.toMatch(/Failed to fetch/);
  });
});

describe('tipos del puente', () => {
  it('la marca de encolado figura solo en el resultado de los comandos encolables', () => {
    expectTypeOf<ConMarca<'registrar_venta', number>>().toEqualTypeOf<number | MarcaEncolada>();
    expectTypeOf<ConMarca<'abrir_caja', null>>().toEqualTypeOf<null | MarcaEncolada>();
    expectTypeOf<ConMarca<'cerrar_caja', null>>().toEqualTypeOf<null>();
    expectTypeOf<RespuestaRuteada<'obtener_config'>>().toEqualTypeOf<Config>();
  });

  it('el nombre y los argumentos se comprueban contra el mapa de comandos', () => {
    // Never run: the compiler checks these calls.
    const comprobar = () => {
      // @ts-expect-error a command the page does not know
      void comando('no_existe');
      // @ts-expect-error guardar_config needs its settings
      void comando('guardar_config');
      // @ts-expect-error iniciar_sesion needs its PIN
      void comando('iniciar_sesion', { password: 'x' });
      // @ts-expect-error an argument of the wrong type
      void comando('iniciar_sesion', { pin: 1234 });
      void comando('iniciar_sesion', { pin: '1234' });
      // @ts-expect-error a command without arguments takes none
      void comando('es_demo', { x: 1 });
      void comando('iniciar_sesion', { pin: '1234', password: null, usuarioId: null });
      void comando('es_demo');
    };
    expect(typeof comprobar).toBe('function');
  });
});

describe('el aviso de un fallo', () => {
  it.each([
    ['Error: ', 'Error abriendo PDF: no se pudo iniciar el visor', 'Error abriendo PDF: no se pudo iniciar el visor'],
    ['Error: ', 'error de red', 'error de red'],
    ['Error: ', 'No hay caja abierta', 'Error: No hay caja abierta'],
    ['Error al cargar guías: ', 'Sin conexión al servidor.', 'Error al cargar guías: Sin conexión al servidor.'],
    ['', 'Sin conexión al servidor.', 'Sin conexión al servidor.'],
    ['Error: ', 'Errores en el archivo', 'Error: Errores en el archivo'],
  ])('%s + «%s»', (prefijo, texto, aviso) => {
    expect(avisoDeError(prefijo, texto)).toBe(aviso);
  });
});

import { afterEach, describe, expect, it, vi } from 'vitest';
import { configurarModoRed, reenviarAlServidor } from './bridge';
import { estaOnline, reenviarCola, setOnline, vigilarServidor, type Envio } from './offline';

interface Op {
  id: number;
  comando: string;
  params_json: string;
  created_at: string;
  estado: string;
  intentos: number;
  ultimo_error: string | null;
  clave: string;
}

// The offline database behind /ipc, as a list in memory.
function colaLocal(ops: Op[]) {
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    const args = JSON.parse(String(init.body)) as Record<string, unknown>;
    const responder = (data: unknown) => Promise.resolve(new Response(JSON.stringify({ ok: true, data })));
    switch (url) {
      case '/ipc/listar_cola_offline':
        return responder(ops.filter((o) => o.estado === 'PENDIENTE' || o.estado === 'ERROR'));
      case '/ipc/contar_cola_offline':
        return responder(ops.filter((o) => o.estado === 'PENDIENTE' || o.estado === 'ERROR').length);
      case '/ipc/marcar_operacion_enviada':
        ops.find((o) => o.id === args.id)!.estado = 'ENVIADA';
        return responder(null);
      case '/ipc/marcar_operacion_error': {
        const o = ops.find((x) => x.id === args.id)!;
        o.estado = 'ERROR';
        o.ultimo_error = String(args.error);
        o.intentos += 1;
        return responder(null);
      }
      default:
        return Promise.reject(new TypeError(`inesperado: ${url}`));
    }
  });
}

const op = (id: number, estado = 'PENDIENTE'): Op => ({
  id,
  comando: 'registrar_venta',
  params_json: JSON.stringify({ venta: { n: id } }),
  created_at: '2026-01-01 10:00:00',
  estado,
  intentos: 0,
  ultimo_error: null,
  clave: `clave-${id}-0000000000`,
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  configurarModoRed('local');
  setOnline(true);
});

describe('reenvío de la cola', () => {
  // What the server answers each replayed operation, and what is left.
  it.each([
    ['todo hecho', ['hecha', 'hecha'], ['ENVIADA', 'ENVIADA'], { enviadas: 2, rechazadas: 0, sinServidor: false }],
    ['un rechazo queda a la vista y sigue con el resto', ['rechazada', 'hecha'], ['ERROR', 'ENVIADA'], { enviadas: 1, rechazadas: 1, sinServidor: false }],
    ['servidor caído: se detiene y no cuenta nada como enviado', ['sin_servidor', 'hecha'], ['PENDIENTE', 'PENDIENTE'], { enviadas: 0, rechazadas: 0, sinServidor: true }],
  ] as const)('%s', async (_n, respuestas, estados, resultado) => {
    const ops = [op(1), op(2)];
    colaLocal(ops);
    const claves: string[] = [];
    let i = 0;
    const r = await reenviarCola(async (_c, _a, clave): Promise<Envio> => {
      claves.push(clave);
      const t = respuestas[i++];
      return t === 'rechazada' ? { tipo: 'rechazada', error: 'Debe abrir la caja antes de realizar ventas' } : { tipo: t };
    });
    expect(r).toEqual(resultado);
    expect(ops.map((o) => o.estado)).toEqual(estados);
    expect(claves[0]).toBe('clave-1-0000000000');
    if (estados[0] === 'ERROR') expect(ops[0].ultimo_error).toBe('Debe abrir la caja antes de realizar ventas');
    expect(estaOnline()).toBe(!resultado.sinServidor);
  });

  it('una operación rechazada no se reenvía sola: espera a un supervisor', async () => {
    const ops = [op(1, 'ERROR'), op(2)];
    colaLocal(ops);
    const enviadas: string[] = [];
    await reenviarCola(async (_c, _a, clave) => {
      enviadas.push(clave);
      return { tipo: 'hecha' };
    });
    expect(enviadas).toEqual(['clave-2-0000000000']);
    expect(ops[0].estado).toBe('ERROR');
  });
});

describe('envío de una operación guardada', () => {
  function servidor(responder: () => unknown): Record<string, string>[] {
    const pedidos: Record<string, string>[] = [];
    // The page sends it through its back end, which answers what the server did.
    vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
      expect(url).toBe('/ipc/enviar_al_servidor');
      const envio = JSON.parse(String(init.body)) as { clave?: string };
      pedidos.push(envio.clave ? { 'Idempotency-Key': envio.clave } : {});
      const r: unknown = responder();
      if (r === 'caido') return Promise.resolve(new Response(JSON.stringify({ ok: true, data: { recibido: false } })));
      if (r === 'sin-respuesta')
        return new Promise((_, rechazar) => init.signal?.addEventListener('abort', () => rechazar(init.signal!.reason)));
      return Promise.resolve(new Response(JSON.stringify({ ok: true, data: { recibido: true, cuerpo: r } })));
    });
    return pedidos;
  }

  // Lost reply: the server did it and answers the repeated key with its first
  // reply, which counts as done.
  const casos: [string, unknown, Envio][] = [
    ['hecha (también la respuesta repetida de una clave ya vista)', { ok: true, data: { venta: { id: 7 } } }, { tipo: 'hecha' }],
    ['rechazo de negocio', { ok: false, error: 'Debe abrir la caja antes de realizar ventas' }, { tipo: 'rechazada', error: 'Debe abrir la caja antes de realizar ventas' }],
    ['red caída', 'caido', { tipo: 'sin_servidor' }],
  ];
  it.each(casos)('%s', async (_n, respuesta, esperado) => {
    configurarModoRed('cliente', 'http://servidor.test:8847');
    const pedidos = servidor(() => respuesta);
    expect(await reenviarAlServidor('registrar_venta', { venta: {} }, 'clave-fija-123456')).toEqual(esperado);
    expect(pedidos[0]['Idempotency-Key']).toBe('clave-fija-123456');
  });

  it('un servidor que no contesta a tiempo cuenta como caído', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('localStorage', { getItem: (k: string) => (k === 'pos.timeoutRemotoMs' ? '500' : null), setItem: () => {} });
    configurarModoRed('cliente', 'http://servidor.test:8847');
    servidor(() => 'sin-respuesta');
    const envio = reenviarAlServidor('registrar_venta', {}, 'clave-fija-123456');
    await vi.advanceTimersByTimeAsync(500);
    expect(await envio).toEqual({ tipo: 'sin_servidor' });
  });
});

describe('vigilancia del servidor', () => {
  it('no vuelve a preguntar mientras el servidor tarda en contestar la pregunta anterior', async () => {
    vi.useFakeTimers();
    colaLocal([]);
    let soltar: (hay: boolean) => void = () => {};
    const ping = vi.fn(() => new Promise<boolean>((r) => (soltar = r)));
    const detener = vigilarServidor(ping, () => Promise.resolve<Envio>({ tipo: 'hecha' }), 300);
    try {
      await vi.advanceTimersByTimeAsync(3000);
      expect(ping).toHaveBeenCalledTimes(1);
      soltar(true);
      await vi.advanceTimersByTimeAsync(300);
      expect(ping).toHaveBeenCalledTimes(2);
      expect(estaOnline()).toBe(true);
    } finally {
      detener();
    }
  });
});

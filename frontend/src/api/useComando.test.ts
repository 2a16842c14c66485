// The hook's own guards, tried on the hook itself: mounted by React into a
// stand-in container (the component draws nothing), with the bridge replaced
// by calls whose replies the test releases when it chooses.
import { act, createElement } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

interface Pendiente {
  nombre: string;
  args: unknown;
  responder: (datos: unknown) => void;
}

const pendientes: Pendiente[] = [];

// Every call waits until the test answers it; an abandoned one still gets
// its reply, as a reply already on its way does.
vi.mock('../bridge', () => {
  const llamar = (nombre: string, args: unknown) =>
    new Promise((responder) => {
      pendientes.push({ nombre, args, responder });
    });
  return {
    comandoSinTipo: llamar,
    comandoLocal: llamar,
    esCancelacion: () => false,
    mensajeError: (e: unknown) => String(e),
    tipoError: () => null,
  };
});

const { useComando } = await import('./useComando');
type Lectura = ReturnType<typeof useComando<'listar_clientes'>>;

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// Enough of a page for React to mount a component that draws nothing.
function contenedor() {
  const nada = () => {};
  const documento: Record<string, unknown> = { nodeType: 9, activeElement: null, addEventListener: nada, removeEventListener: nada };
  documento.defaultView = { document: documento, HTMLIFrameElement: class {} };
  return { nodeType: 1, tagName: 'DIV', nodeName: 'DIV', namespaceURI: 'http://www.w3.org/1999/xhtml', ownerDocument: documento, addEventListener: nada, removeEventListener: nada };
}

let raiz: Root;
let ultima: Lectura;

function Lector({ args }: { args: Record<string, unknown> }) {
  ultima = useComando('listar_clientes', args as never);
  return null;
}

async function montar(args: Record<string, unknown>) {
  await act(async () => raiz.render(createElement(Lector, { args })));
}

async function responder(p: Pendiente, datos: unknown) {
  await act(async () => p.responder(datos));
}

beforeEach(() => {
  pendientes.length = 0;
  raiz = createRoot(contenedor() as unknown as Element);
});

afterEach(async () => {
  await act(async () => raiz.unmount());
});

describe('useComando', () => {
  it('dos ejecutar de la misma llamada mientras la primera sigue en curso envían un solo pedido', async () => {
    await montar({});
    pendientes.length = 0;
    let primera!: Promise<unknown>;
    let segunda!: Promise<unknown>;
    await act(async () => {
      primera = ultima.ejecutar('crear_cliente', { cliente: { nombre: 'Ana' } } as never);
      segunda = ultima.ejecutar('crear_cliente', { cliente: { nombre: 'Ana' } } as never);
    });
    expect(pendientes.map((p) => p.nombre)).toEqual(['crear_cliente']);
    await expect(segunda).resolves.toMatchObject({ ok: false, repetida: true });
    expect(ultima.ocupada).toBe(true);

    await responder(pendientes[0], { id: 7 });
    await expect(primera).resolves.toEqual({ ok: true, datos: { id: 7 } });
    // Answered, the same call may be sent again (and the reading re-read).
    expect(pendientes.map((p) => p.nombre)).toEqual(['crear_cliente', 'listar_clientes']);
    await act(async () => {
      void ultima.ejecutar('crear_cliente', { cliente: { nombre: 'Ana' } } as never);
    });
    expect(pendientes.filter((p) => p.nombre === 'crear_cliente')).toHaveLength(2);
  });

  it('otra llamada, con otros argumentos, sí se envía mientras la primera sigue en curso', async () => {
    await montar({});
    pendientes.length = 0;
    await act(async () => {
      void ultima.ejecutar('crear_cliente', { cliente: { nombre: 'Ana' } } as never);
      void ultima.ejecutar('crear_cliente', { cliente: { nombre: 'Luis' } } as never);
    });
    expect(pendientes.map((p) => p.args)).toEqual([{ cliente: { nombre: 'Ana' } }, { cliente: { nombre: 'Luis' } }]);
  });

  it.each([
    ['después de la nueva', [1, 0]],
    ['antes de la nueva', [0, 1]],
  ])('una lectura abandonada que responde %s no reemplaza las filas de la nueva', async (_caso, orden) => {
    await montar({ busqueda: 'A' });
    await montar({ busqueda: 'B' });
    const [a, b] = pendientes;
    expect([a.args, b.args]).toEqual([{ busqueda: 'A' }, { busqueda: 'B' }]);
    const respuestas = [
      () => responder(a, [{ id: 1, nombre: 'de A' }]),
      () => responder(b, [{ id: 2, nombre: 'de B' }]),
    ];
    for (const i of orden) await respuestas[i]();
    expect(ultima.datos).toEqual([{ id: 2, nombre: 'de B' }]);
    expect(ultima.cargando).toBe(false);
  });

  it('mientras la nueva lectura no responde, la abandonada no se muestra como suya', async () => {
    await montar({ busqueda: 'A' });
    await montar({ busqueda: 'B' });
    await responder(pendientes[0], [{ id: 1, nombre: 'de A' }]);
    expect(ultima.datos).toBeUndefined();
    expect(ultima.cargando).toBe(true);
  });
});

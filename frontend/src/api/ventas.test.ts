import { describe, expect, it } from 'vitest';
import type { Acciones, Resultado } from './useComando';
import { correoDelCliente, enviarFactura } from './ventas';

// An `ejecutar` that answers `respuesta` and keeps what it was asked.
function ejecutarQueResponde(respuesta: Resultado<unknown>) {
  const pedidos: unknown[][] = [];
  const ejecutar = ((...a: unknown[]) => {
    pedidos.push(a);
    return Promise.resolve(respuesta);
  }) as unknown as Acciones['ejecutar'];
  return { ejecutar, pedidos };
}

const rechazo = (error: string, repetida = false): Resultado<unknown> => ({ ok: false, error, repetida, tipo: 'invalido', datos: {} });

describe('correo de la factura', () => {
  it.each([
    [{ email: 'ana@correo.ec' }, 'ana@correo.ec'],
    [{ email: '  ana@correo.ec ' }, 'ana@correo.ec'],
    [{ email: '   ' }, null],
    [{ email: null }, null],
    [{}, null],
    [null, null],
    [undefined, null],
  ])('el cliente %j se escribe a %j', (cliente, esperado) => {
    expect(correoDelCliente(cliente)).toBe(esperado);
  });

  it('un envío aceptado lo anuncia con la dirección, y el fallo no se avisa aparte', async () => {
    const { ejecutar, pedidos } = ejecutarQueResponde({ ok: true, datos: 'Email enviado' });
    const fallos: string[] = [];
    expect(await enviarFactura(ejecutar, 7, 'ana@correo.ec', (e) => fallos.push(e))).toBe(true);
    expect(pedidos).toEqual([['enviar_notificacion_sri', { ventaId: 7, email: 'ana@correo.ec' }, { avisoError: null, exito: 'Email enviado a ana@correo.ec' }]]);
    expect(fallos).toEqual([]);
  });

  it.each([
    ['un rechazo llega a quien lo quiere con el texto del back end', rechazo('ENCOLADO:No se pudo conectar al servicio de email'), ['ENCOLADO:No se pudo conectar al servicio de email']],
    ['un envío repetido mientras va el primero no se cuenta como fallo', rechazo('', true), []],
  ])('%s', async (_caso, respuesta, esperados) => {
    const { ejecutar } = ejecutarQueResponde(respuesta);
    const fallos: string[] = [];
    expect(await enviarFactura(ejecutar, 7, 'ana@correo.ec', (e) => fallos.push(e))).toBe(false);
    expect(fallos).toEqual(esperados);
    expect(await enviarFactura(ejecutar, 7, 'ana@correo.ec')).toBe(false);
  });
});

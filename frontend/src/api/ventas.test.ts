import { afterEach, describe, expect, it, vi } from 'vitest';
import { correoDelCliente, enviarFacturaPorEmail } from './ventas';

afterEach(() => vi.unstubAllGlobals());

// A local back end that answers enviar_notificacion_sri with `respuesta`
// and keeps the arguments it was sent.
function backEnd(respuesta: { ok: true } | { ok: false; error: string }) {
  const enviados: unknown[] = [];
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    expect(url).toBe('/ipc/enviar_notificacion_sri');
    enviados.push(JSON.parse(String(init.body)));
    const cuerpo = respuesta.ok ? { ok: true, data: 'Email enviado' } : { ok: false, error: respuesta.error };
    return Promise.resolve(new Response(JSON.stringify(cuerpo)));
  });
  return enviados;
}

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

  it('un envío aceptado lo anuncia con la dirección', async () => {
    const enviados = backEnd({ ok: true });
    const avisos: string[] = [];
    const fallos: string[] = [];
    expect(await enviarFacturaPorEmail(7, 'ana@correo.ec', (m) => avisos.push(m), (e) => fallos.push(e))).toBe(true);
    expect(enviados).toEqual([{ ventaId: 7, email: 'ana@correo.ec' }]);
    expect(avisos).toEqual(['Email enviado a ana@correo.ec']);
    expect(fallos).toEqual([]);
  });

  it('un rechazo llega a quien lo quiere con el texto del back end, y sin él no se anuncia nada', async () => {
    backEnd({ ok: false, error: 'ENCOLADO:No se pudo conectar al servicio de email' });
    const avisos: string[] = [];
    const fallos: string[] = [];
    expect(await enviarFacturaPorEmail(7, 'ana@correo.ec', (m) => avisos.push(m), (e) => fallos.push(e))).toBe(false);
    expect(fallos).toEqual(['ENCOLADO:No se pudo conectar al servicio de email']);
    expect(await enviarFacturaPorEmail(7, 'ana@correo.ec', (m) => avisos.push(m))).toBe(false);
    expect(avisos).toEqual([]);
  });
});

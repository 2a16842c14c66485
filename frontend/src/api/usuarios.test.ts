import { afterEach, describe, expect, it, vi } from 'vitest';
import { iniciarSesion, obtenerSesionActual } from './usuarios';

afterEach(() => vi.unstubAllGlobals());

function responder(data: unknown) {
  vi.stubGlobal('fetch', () => Promise.resolve(new Response(JSON.stringify({ ok: true, data }))));
}

describe('sesión recibida del back end', () => {
  it('conserva la lista de permisos efectivos', async () => {
    responder({ usuario_id: 3, nombre: 'T', rol: 'TECNICO', permisos: '{}', permisos_efectivos: ['ver_servicio_tecnico'] });
    expect((await iniciarSesion('1234')).permisos_efectivos).toEqual(['ver_servicio_tecnico']);
  });

  it('sin lista (un servidor anterior) no concede ningún permiso', async () => {
    responder({ usuario_id: 3, nombre: 'T', rol: 'CAJERO', permisos: '{"ver_reportes":true}' });
    expect((await iniciarSesion('1234')).permisos_efectivos).toEqual([]);
    expect((await obtenerSesionActual())?.permisos_efectivos).toEqual([]);
  });

  it('sin sesión responde null', async () => {
    responder(null);
    expect(await obtenerSesionActual()).toBeNull();
  });
});

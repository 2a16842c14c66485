import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SesionActiva } from './comandos';
import { conPermisos, obtenerSesionActual } from './usuarios';

afterEach(() => vi.unstubAllGlobals());

function responder(data: unknown) {
  vi.stubGlobal('fetch', () => Promise.resolve(new Response(JSON.stringify({ ok: true, data }))));
}

describe('sesión recibida del back end', () => {
  it('conserva la lista de permisos efectivos', async () => {
    const s = { usuario_id: 3, nombre: 'T', rol: 'TECNICO', permisos: '{}', permisos_efectivos: ['ver_servicio_tecnico'] };
    expect(conPermisos(s as unknown as SesionActiva).permisos_efectivos).toEqual(['ver_servicio_tecnico']);
    responder(s);
    expect((await obtenerSesionActual())?.permisos_efectivos).toEqual(['ver_servicio_tecnico']);
  });

  it('sin lista (un servidor anterior) no concede ningún permiso', async () => {
    const s = { usuario_id: 3, nombre: 'T', rol: 'CAJERO', permisos: '{"ver_reportes":true}' };
    expect(conPermisos(s as unknown as SesionActiva).permisos_efectivos).toEqual([]);
    responder(s);
    expect((await obtenerSesionActual())?.permisos_efectivos).toEqual([]);
  });

  it('sin sesión responde null', async () => {
    responder(null);
    expect(await obtenerSesionActual()).toBeNull();
  });
});

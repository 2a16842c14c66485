import { afterEach, describe, expect, it, vi } from 'vitest';
import { getEstado, setEstado } from '../store';
import { guardarConfig, recargarConfig } from './config';

afterEach(() => {
  vi.unstubAllGlobals();
  setEstado({ config: {} });
});

// A local back end whose settings are `ajustes`, answering in the order the
// test releases the replies.
function backEnd(ajustes: Record<string, string>) {
  const pendientes: (() => void)[] = [];
  vi.stubGlobal('fetch', (url: string, init: RequestInit) => {
    const comando = url.replace('/ipc/', '');
    if (comando === 'guardar_config') {
      Object.assign(ajustes, (JSON.parse(String(init.body)) as { configs: Record<string, string> }).configs);
      return Promise.resolve(new Response(JSON.stringify({ ok: true, data: null })));
    }
    const foto = { ...ajustes };
    return new Promise<Response>((res) => {
      pendientes.push(() => res(new Response(JSON.stringify({ ok: true, data: foto }))));
    });
  });
  return pendientes;
}

describe('ajustes en el almacén', () => {
  it('guardar_config deja los ajustes nuevos en el almacén', async () => {
    const pendientes = backEnd({ nombre_negocio: 'Antes' });
    const guardado = guardarConfig({ nombre_negocio: 'Después', modulo_series_activo: '1' });
    await vi.waitFor(() => expect(pendientes.length).toBe(1));
    pendientes.shift()!();
    await guardado;
    expect(getEstado().config).toEqual({ nombre_negocio: 'Después', modulo_series_activo: '1' });
  });

  it('una respuesta vieja que llega tarde no pisa una más nueva', async () => {
    const ajustes = { nombre_negocio: 'Uno' };
    const pendientes = backEnd(ajustes);
    const primera = recargarConfig();
    ajustes.nombre_negocio = 'Dos';
    const segunda = recargarConfig();
    pendientes[1]();
    await segunda;
    pendientes[0]();
    expect(await primera).toEqual({ nombre_negocio: 'Uno' });
    expect(getEstado().config).toEqual({ nombre_negocio: 'Dos' });
  });

  it('una lectura fallida deja el almacén como estaba', async () => {
    setEstado({ config: { nombre_negocio: 'Tienda' } });
    vi.stubGlobal('fetch', () => Promise.resolve(new Response(JSON.stringify({ ok: false, error: 'database is locked' }))));
    await expect(recargarConfig()).rejects.toThrow('database is locked');
    expect(getEstado().config).toEqual({ nombre_negocio: 'Tienda' });
  });
});

import { describe, expect, it } from 'vitest';
import { cambiosPendientes, sinGuardados } from './useAjustes';

describe('cambios pendientes de la configuración', () => {
  it('envía solo lo que la persona cambió, nunca el resto del mapa', () => {
    const guardado = { nombre_negocio: 'Mi Negocio', ruc: '', sri_certificado_cargado: '1', servidor_token: 'abc' };
    const editado = { nombre_negocio: 'Ferretería Sur', ruc: '', direccion: 'Av. 10 de Agosto' };
    expect(cambiosPendientes(guardado, editado)).toEqual({ nombre_negocio: 'Ferretería Sur', direccion: 'Av. 10 de Agosto' });
  });

  it('un campo vuelto a su valor guardado ya no está pendiente', () => {
    expect(cambiosPendientes({ telefono: '099' }, { telefono: '099' })).toEqual({});
    expect(cambiosPendientes({}, { pagina_web: '' })).toEqual({});
  });

  it('tras guardar quedan solo las claves escritas de nuevo mientras se guardaba', () => {
    const enviados = { nombre_negocio: 'A', ruc: '1790012344001' };
    expect(sinGuardados({ nombre_negocio: 'A', ruc: '1790012345002', telefono: '09' }, enviados)).toEqual({
      ruc: '1790012345002',
      telefono: '09',
    });
  });
});

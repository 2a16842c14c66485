import { describe, expect, it } from 'vitest';
import type { MovimientoCaja } from '../../api/caja';
import { efectivoRestante, leerErrorCierre, motivoApertura, trasDosPuntos } from './reglasCaja';

const mov = (id: number, fecha: string, monto: number, tipo = 'RETIRO'): MovimientoCaja => ({
  id,
  caja_id: 1,
  fecha,
  monto,
  tipo,
  estado: 'SIN_DEPOSITO',
  motivo: '',
  usuario: 'A',
  tiene_comprobante: false,
});

describe('efectivo restante tras el cierre', () => {
  it('resta solo los retiros hechos después del conteo', () => {
    const filas = [
      mov(1, '2026-03-01 10:00:00', 30), // before the count: already out of the drawer
      mov(2, '2026-03-01 18:00:00', 5, 'INGRESO'),
      mov(3, '2026-03-01 18:30:01', 100), // deposit after the closing
      mov(4, '2026-03-01 19:00:00', 20),
    ];
    expect(efectivoRestante(250, filas, '2026-03-01 18:30:00')).toBe(130);
    expect(efectivoRestante(250, filas.slice(0, 2), '2026-03-01 18:30:00')).toBe(250);
  });
});

describe('rechazos del cierre', () => {
  it('abre el PIN o avisa según el prefijo', () => {
    expect(leerErrorCierre('REQUIERE_PIN_SUPERVISOR:PIN de supervisor incorrecto.')).toEqual({ tipo: 'pin', clase: 'permiso', mensaje: 'PIN de supervisor incorrecto.' });
    expect(leerErrorCierre('REQUIERE_PIN_DESCUADRE:0.50:40.00:Descuadre de $40.00 (40.0%) supera el umbral del 0.5%.')).toEqual({
      tipo: 'pin',
      clase: 'descuadre',
      mensaje: 'Descuadre de $40.00 (40.0%) supera el umbral del 0.5%.',
    });
    expect(leerErrorCierre('REQUIERE_PIN_DESCUADRE:PIN de supervisor incorrecto para autorizar descuadre.').mensaje).toBe(
      'REQUIERE_PIN_DESCUADRE:PIN de supervisor incorrecto para autorizar descuadre.',
    );
    expect(leerErrorCierre('DESCUADRE_CIERRE:1.00:2.00:Hay un descuadre')).toEqual({ tipo: 'aviso', mensaje: 'Hay un descuadre' });
    expect(leerErrorCierre('No hay caja abierta')).toEqual({ tipo: 'aviso', mensaje: 'Error: No hay caja abierta' });
    expect(trasDosPuntos('DESCUADRE_APERTURA:1:2:', 3)).toBe('DESCUADRE_APERTURA:1:2:');
  });
});

describe('motivo de apertura', () => {
  it('etiqueta el excedente y deja el faltante con su texto', () => {
    expect(motivoApertura(12.5, 'SOBRANTE', '')).toBe('[SOBRANTE] excedente $12.50');
    expect(motivoApertura(3, 'INGRESO', ' aporte del dueño ')).toBe('[INGRESO DE CAJA] aporte del dueño');
    expect(motivoApertura(-4, null, ' faltó cobro ')).toBe('faltó cobro');
    expect(motivoApertura(0, null, '  ')).toBeNull();
  });
});

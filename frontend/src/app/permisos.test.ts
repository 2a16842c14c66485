import { describe, expect, it } from 'vitest';
import type { SesionActiva } from '../api/comandos';
import { puedeLlamar } from './permisos';

const usuario = (rol: string, permisos_efectivos: string[] = []): SesionActiva => ({
  usuario_id: 5,
  nombre: 'Rosa',
  rol,
  permisos: '{}',
  permisos_efectivos,
});

// What a screen offers follows what the command's declaration needs, so a
// cashier is never offered what the back end refuses.
describe('puedeLlamar', () => {
  const casos: [string, Parameters<typeof puedeLlamar>[1], SesionActiva | null, boolean][] = [
    ['sin sesión, comando abierto', 'es_demo', null, true],
    ['sin sesión, comando con sesión', 'listar_productos', null, false],
    ['cajero, comando con sesión', 'listar_productos', usuario('CAJERO'), true],
    ['cajero, guardar ajustes', 'guardar_config', usuario('CAJERO'), false],
    ['cajero, cambiar ambiente', 'cambiar_ambiente_sri', usuario('CAJERO'), false],
    ['cajero, salir del demo', 'salir_demo', usuario('CAJERO'), false],
    ['administrador, guardar ajustes', 'guardar_config', usuario('ADMIN', ['gestionar_compras']), true],
    ['cajero sin cobro, registrar retención', 'registrar_retencion', usuario('CAJERO'), false],
    ['cajero con compras, registrar retención', 'registrar_retencion', usuario('CAJERO', ['gestionar_compras']), false],
    ['cajero que cobra, registrar retención', 'registrar_retencion', usuario('CAJERO', ['cobra_caja']), true],
    ['cajero con uno de los permisos que bastan', 'anular_venta', usuario('CAJERO', ['anular_ventas']), true],
    ['cajero con el otro', 'anular_venta', usuario('CAJERO', ['crear_nota_credito']), true],
    ['cajero con ninguno', 'anular_venta', usuario('CAJERO', ['ver_reportes']), false],
  ];
  it.each(casos)('%s', (_, comando, sesion, esperado) => {
    expect(puedeLlamar(sesion, comando)).toBe(esperado);
  });
});

// Calls of commands that another area declares and that may not be built in
// this version yet: the call goes through the same bridge, untyped, and a
// screen treats its failure as the command's own (usually an empty list).
//
// A command whose area is not built is never called: `estaConstruido` says
// so, and the table below is checked against the generated command list, so
// the build fails (and the entry must turn `true`) once the area arrives.
import { comandoSinTipo } from '../bridge';
import type { Comandos } from './comandos.gen';

type Construido<C extends string> = C extends keyof Comandos ? true : false;

function tabla<T extends Record<string, boolean>>(t: T & { [C in keyof T]: C extends string ? Construido<C> : never }): T {
  return t;
}

const CONSTRUIDOS = tabla({
  st_listar_holdings_caja: false,
  st_abonos_por_venta: false,
  rest_listar_abonos_holding_caja: true,
  st_reporte_cancelaciones: false,
  st_reporte_garantias_activas: false,
});

export type ComandoSinDeclarar = keyof typeof CONSTRUIDOS;

export function estaConstruido(nombre: ComandoSinDeclarar): boolean {
  return CONSTRUIDOS[nombre];
}

export function invocarSinDeclarar(nombre: ComandoSinDeclarar, args: Record<string, unknown> = {}): Promise<unknown> {
  if (!estaConstruido(nombre)) return Promise.reject(new Error('Esta función no está disponible en esta versión.'));
  return comandoSinTipo(nombre, args);
}

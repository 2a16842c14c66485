// The client terminal's connection state and its queue of operations that can
// wait for the server. The queue itself lives in the local offline database.
import { COMANDOS_ENCOLABLES, type ComandoEncolable, type MarcaEncolada } from './api/comandos';
import { comandoLocal } from './bridge';

const ENCOLABLES: ReadonlySet<string> = new Set(COMANDOS_ENCOLABLES);

type OyenteEstado = (online: boolean, pendientes: number) => void;

let online = true;
let oyente: OyenteEstado | null = null;

export function esComandoEncolable(command: string): command is ComandoEncolable {
  return ENCOLABLES.has(command);
}

export function estaOnline(): boolean {
  return online;
}

// Tells the one listener (the status badge) the state and the pending count.
export async function refrescarEstado(): Promise<void> {
  if (!oyente) return;
  let pendientes = 0;
  try {
    pendientes = await comandoLocal('contar_cola_offline');
  } catch {
    pendientes = 0;
  }
  oyente(online, pendientes);
}

export function setOnline(valor: boolean): void {
  online = valor;
  void refrescarEstado();
}

export function onConnectionStatusChange(fn: OyenteEstado): void {
  oyente = fn;
}

// Stores a command for later; its failure (no offline database) reaches the caller.
export async function encolarOperacion(command: string, args: Record<string, unknown>): Promise<MarcaEncolada> {
  await comandoLocal('encolar_operacion', { comando: command, paramsJson: JSON.stringify(args) });
  void refrescarEstado();
  return { offline: true, encolado: true };
}

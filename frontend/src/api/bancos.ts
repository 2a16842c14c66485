// The shop's bank accounts: the calls that do more than forward a command.
// Every other command of the banks' area is called as `comando('nombre', args)`.
import { comando } from '../bridge';
import { guardados, type Guardado } from './comandos';
import { useComando } from './useComando';
import type { CuentaBanco } from './comandos.gen';

export type CuentaBancoGuardada = Guardado<CuentaBanco>;

// The stored accounts, for the screens that only offer them to choose from:
// a failure counts as no accounts.
export async function listarCuentasBanco(): Promise<CuentaBancoGuardada[]> {
  try {
    return guardados(await comando('listar_cuentas_banco'));
  } catch {
    return [];
  }
}

// The stored accounts, for the screens that only offer them to choose from:
// until they come, or when they cannot be read, there are none to offer.
export function useCuentasBanco(opciones: { omitir?: boolean } = {}): CuentaBancoGuardada[] {
  const { datos } = useComando('listar_cuentas_banco', {}, opciones);
  return datos ? guardados(datos) : [];
}

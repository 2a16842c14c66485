// The shop's bank accounts: the calls that do more than forward a command.
// Every other command of the banks' area is called as `comando('nombre', args)`.
import { comando } from '../bridge';
import { guardados, type Guardado } from './comandos';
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

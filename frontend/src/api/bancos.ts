// The shop's bank accounts as the screens that only offer them read them.
import { guardados, type Guardado } from './comandos';
import { useComando } from './useComando';
import type { CuentaBanco } from './comandos.gen';

export type CuentaBancoGuardada = Guardado<CuentaBanco>;

// The stored accounts, for the screens that only offer them to choose from:
// until they come, or when they cannot be read, there are none to offer.
export function useCuentasBanco(opciones: { omitir?: boolean } = {}): CuentaBancoGuardada[] {
  const { datos } = useComando('listar_cuentas_banco', {}, opciones);
  return datos ? guardados(datos) : [];
}

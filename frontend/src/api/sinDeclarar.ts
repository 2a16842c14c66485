// Calls of commands that another area declares and that may not be built in
// this version yet: the call goes through the same bridge, untyped, and a
// screen treats its failure as the command's own (usually an empty list).
import { smartInvoke } from '../bridge';

export function invocarSinDeclarar(comando: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const llamar = smartInvoke as unknown as (c: string, a: Record<string, unknown>) => Promise<unknown>;
  return llamar(comando, args);
}

// The last reply a reading brought: while the next one is read (a new date,
// filter or text), and when that read fails, what is on view stays, as it did
// before the reading changed. `inicial` until the first reply.
import { useRef } from 'react';

export function useConservado<T>(valor: T | undefined, inicial: T): T {
  const ultimo = useRef<T>(inicial);
  if (valor !== undefined) ultimo.current = valor;
  return ultimo.current;
}

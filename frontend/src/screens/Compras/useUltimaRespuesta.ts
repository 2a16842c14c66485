// The last reply a reading brought, kept on view while the reading asks again
// with other arguments (another period, another search) and when that fails,
// as a list stays on screen until its new rows come. `olvidar` drops it (a
// search emptied shows nothing, not what it found before).
import { useRef } from 'react';

export function useUltimaRespuesta<T>(datos: T | undefined, olvidar = false): T | undefined {
  const ultima = useRef<T | undefined>(undefined);
  if (olvidar) ultima.current = undefined;
  else if (datos !== undefined) ultima.current = datos;
  return ultima.current;
}

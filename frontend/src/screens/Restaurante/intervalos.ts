// The restaurant screens reload on their own every few seconds. Tests set a
// shorter wait in the stored value named by `clave` (never set in use), read
// when the screen is built, so they see a reload without waiting for it.
export function intervaloDePrueba(clave: string, porDefecto: number): number {
  let v = Number.NaN;
  try {
    v = Number(globalThis.localStorage?.getItem(clave) ?? '');
  } catch {
    // Storage blocked: the usual interval.
  }
  return Number.isFinite(v) && v > 0 ? v : porDefecto;
}

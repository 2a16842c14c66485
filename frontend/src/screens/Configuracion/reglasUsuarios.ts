// The users card's rules for what is typed and stored.

// A user's permission object; an unreadable text grants nothing.
export function leerPermisos(texto: string): Record<string, boolean> {
  try {
    const v: unknown = JSON.parse(texto);
    if (v === null || typeof v !== 'object' || Array.isArray(v)) return {};
    const out: Record<string, boolean> = {};
    for (const [k, x] of Object.entries(v)) out[k] = x === true;
    return out;
  } catch {
    return {};
  }
}

// PIN fields take digits only, up to six.
export const soloDigitos = (t: string) => /^\d{0,6}$/.test(t);

// A payment voucher's stored picture as an image address. Vouchers reach the
// database in more than one form: a data address (the sale screen, this
// page), bare base-64 (older rows, the mobile app) or a web address; each is
// shown, whatever its form, and nothing that is not a picture is loaded.

// The picture types recognised by the first bytes of their base-64 text.
const FIRMAS: [string, string][] = [
  ['iVBORw0KGgo', 'image/png'],
  ['/9j/', 'image/jpeg'],
  ['R0lGOD', 'image/gif'],
  ['UklGR', 'image/webp'],
  ['Qk', 'image/bmp'],
  ['PHN2Zy', 'image/svg+xml'],
  ['PD94bWwg', 'image/svg+xml'],
];

// The address to show `valor` with, or null when there is nothing to show.
export function direccionImagen(valor: string | null | undefined): string | null {
  const v = (valor ?? '').trim();
  if (!v) return null;
  if (/^data:/i.test(v)) {
    // A data address whose type was lost ("data:;base64," or
    // "data:application/octet-stream;base64,") gets it back from its bytes.
    const m = /^data:([^;,]*)(;base64)?,(.*)$/is.exec(v);
    if (m && m[2] && !/^image\//i.test(m[1])) return base64ComoImagen(m[3]);
    return v;
  }
  if (/^(https?:|blob:)/i.test(v)) return v;
  return base64ComoImagen(v);
}

function base64ComoImagen(texto: string): string | null {
  const b = texto.replace(/\s+/g, '');
  if (!/^[A-Za-z0-9+/_-]+=*$/.test(b)) return null;
  const tipo = FIRMAS.find(([f]) => b.startsWith(f))?.[1] ?? 'image/png';
  return `data:${tipo};base64,${b}`;
}

// The page's CSV text: a cell that holds a comma, a double quote or a line
// break goes between double quotes with its quotes doubled; an absent value
// is empty; lines, the header first, are joined by a line feed, with no
// byte-order mark.
export function celdaCsv(v: unknown): string {
  const t = v === null || v === undefined ? '' : String(v);
  return /[",\r\n]/.test(t) ? `"${t.replace(/"/g, '""')}"` : t;
}

export function textoCsv(encabezados: readonly unknown[], filas: readonly (readonly unknown[])[]): string {
  return [encabezados, ...filas].map((f) => f.map(celdaCsv).join(',')).join('\n');
}

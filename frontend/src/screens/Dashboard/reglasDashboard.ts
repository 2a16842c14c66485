// The dashboard's own rules: the greeting, the long date, the opening time
// on a 12-hour clock and the change against yesterday.

export function saludo(hora: number): string {
  return hora < 12 ? 'Buenos días' : hora < 19 ? 'Buenas tardes' : 'Buenas noches';
}

const DIAS = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];
const MESES = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto', 'septiembre', 'octubre', 'noviembre', 'diciembre'];
const capital = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

export function fechaLarga(d: Date): string {
  return `${capital(DIAS[d.getDay()])}, ${d.getDate()} de ${capital(MESES[d.getMonth()])}`;
}

// "YYYY-MM-DD HH:MM..." -> "h:MM a.m." / "h:MM p.m." (0 shown as 12).
export function horaDoce(fecha: string): string {
  const h = Number(fecha.slice(11, 13)) || 0;
  const m = fecha.slice(14, 16) || '00';
  return `${h % 12 === 0 ? 12 : h % 12}:${m} ${h < 12 ? 'a.m.' : 'p.m.'}`;
}

// Today against yesterday: the change and its percentage (100 when
// yesterday had nothing and today has something).
export function cambioPorcentual(hoy: number, ayer: number): { cambio: number; porcentaje: number } {
  const cambio = hoy - ayer;
  const porcentaje = ayer > 0 ? (cambio / ayer) * 100 : hoy > 0 ? 100 : 0;
  return { cambio, porcentaje };
}

// The dashboard's own rules: the greeting, the long date, the opening time
// on a 12-hour clock, the change against yesterday and the day's alerts.
import { dinero } from '../../components/formato';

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

// Today against yesterday: the change and its percentage. A day after one
// with nothing has no percentage to show (null): any figure would be made
// up, so the screen says yesterday had nothing (textoSinAyer) instead.
export function cambioPorcentual(hoy: number, ayer: number): { cambio: number; porcentaje: number | null } {
  const cambio = hoy - ayer;
  const porcentaje = ayer > 0 ? (cambio / ayer) * 100 : hoy > 0 ? null : 0;
  return { cambio, porcentaje };
}

export const textoSinAyer = 'Ayer sin ventas';

// A line of the "Atención" card: what needs doing, and where it is done
// (null: the list of transfers to verify, opened over the screen).
export interface Alerta {
  icono: string;
  texto: string;
  destino: string | null;
}

export interface Pendientes {
  transferencias: number;
  pagosVencidos: number;
  porCobrar: number;
  lotesVencidos: number;
  lotesPorVencer: number;
  // What the user may see: supplier payments and the stock's expiry.
  verCompras: boolean;
  verInventario: boolean;
}

// The day's alerts in the order they are shown, each only when there is
// something to do and the user may act on it.
export function alertasDelDia(p: Pendientes): Alerta[] {
  const alertas: Alerta[] = [];
  if (p.transferencias > 0)
    alertas.push({ icono: '🏦', texto: `${p.transferencias} ${p.transferencias === 1 ? 'transferencia' : 'transferencias'} por verificar`, destino: null });
  if (p.verCompras && p.pagosVencidos > 0)
    alertas.push({ icono: '⏰', texto: `${p.pagosVencidos} ${p.pagosVencidos === 1 ? 'pago vencido' : 'pagos vencidos'} a proveedores`, destino: '/pagar' });
  if (p.porCobrar > 0) alertas.push({ icono: '💵', texto: `${dinero(p.porCobrar)} pendiente de cobro a clientes`, destino: '/cuentas' });
  if (p.verInventario && p.lotesVencidos > 0)
    alertas.push({
      icono: '📅',
      texto: `${p.lotesVencidos} ${p.lotesVencidos === 1 ? 'lote de productos vencido' : 'lotes de productos vencidos'}`,
      destino: '/caducidad',
    });
  if (p.verInventario && p.lotesPorVencer > 0)
    alertas.push({ icono: '⚠', texto: `${p.lotesPorVencer} ${p.lotesPorVencer === 1 ? 'lote' : 'lotes'} por vencer pronto`, destino: '/caducidad' });
  return alertas;
}

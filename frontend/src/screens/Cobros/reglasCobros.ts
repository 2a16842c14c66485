// The receivables screen's own rules: the typed amount of a payment and the
// payment the form sends, how a bank account reads in a list, a remark cut
// for a narrow column and the sale's figures a withholding starts from. What
// a receivable or a payment allows is the back end's: the screen reads it.
import type { AccionesCuenta, AccionesPago, CuentaBanco, PagoCuenta, Venta } from '../../api/comandos.gen';
import { leerMonto, redondearCentavos } from '../../components/formato';
import { baseImponibleVenta } from '../../components/totalesVenta';

export interface FormPago {
  monto: string;
  forma: 'EFECTIVO' | 'TRANSFERENCIA';
  observacion: string;
  bancoId: number | null;
  comprobante: string;
  imagen: string | null;
}

export const FORMAS: readonly FormPago['forma'][] = ['EFECTIVO', 'TRANSFERENCIA'];
export const FORM_VACIO: FormPago = { monto: '', forma: 'EFECTIVO', observacion: '', bancoId: null, comprobante: '', imagen: null };

// The amount to send, to cents; null when it is empty or not above zero.
export function montoDePago(texto: string): number | null {
  const n = leerMonto(texto);
  return n === null ? null : redondearCentavos(n);
}

export function etiquetaBanco(b: CuentaBanco): string {
  return b.numero_cuenta ? `${b.nombre} - ${b.numero_cuenta}` : b.nombre;
}

export function recortarObservacion(t: string, max = 30): string {
  return t.length > max ? `${t.slice(0, max)}...` : t;
}

// The account form's texts as the back end takes them: trimmed, empty ones absent.
export function cuentaDeFormulario(f: { nombre: string; tipo: string; numero: string; titular: string }): CuentaBanco {
  const o = (v: string) => (v.trim() ? v.trim() : undefined);
  const c: CuentaBanco = { nombre: f.nombre.trim(), activa: true };
  const tipo = o(f.tipo);
  const numero = o(f.numero);
  const titular = o(f.titular);
  if (tipo) c.tipo_cuenta = tipo;
  if (numero) c.numero_cuenta = numero;
  if (titular) c.titular = titular;
  return c;
}

// What the receivable's state allows, as the back end's reply says. A
// receivable read without it allows nothing.
export function accionesDeCuenta(c: { acciones?: AccionesCuenta | null }): AccionesCuenta {
  return c.acciones ?? { registrar_pago: false };
}

// What the payment's state allows, as the back end's reply says. A payment
// read without it allows nothing.
export function accionesDePago(p: { acciones?: AccionesPago | null }): AccionesPago {
  return p.acciones ?? { confirmar: false, rechazar: false };
}

// The payment the form sends for a receivable, or what the person must mend
// first. A transfer carries its bank, and its voucher number and picture when
// given; cash carries neither.
export function pagoDeFormulario(cuentaId: number, f: FormPago): { pago: PagoCuenta } | { falta: string } {
  const monto = montoDePago(f.monto);
  if (monto === null) return { falta: 'Ingrese un monto válido' };
  const transferencia = f.forma === 'TRANSFERENCIA';
  if (transferencia && f.bancoId === null) return { falta: 'Seleccione un banco para pagos por transferencia' };
  const obs = f.observacion.trim();
  const num = f.comprobante.trim();
  return {
    pago: {
      cuenta_id: cuentaId,
      monto,
      forma_pago: f.forma,
      ...(obs ? { observacion: obs } : {}),
      ...(transferencia ? { banco_id: f.bancoId } : {}),
      ...(transferencia && num ? { numero_comprobante: num } : {}),
      ...(transferencia && f.imagen ? { comprobante_imagen: f.imagen } : {}),
    },
  };
}

// The figures a withholding on the sale starts from: its bases as its
// invoice states them (already net of the sale's discount), its VAT and total.
export function montosDeRetencion(v: Pick<Venta, 'subtotal_sin_iva' | 'subtotal_con_iva' | 'iva' | 'total'>): { subtotal: number; iva: number; total: number } {
  return { subtotal: baseImponibleVenta(v), iva: v.iva, total: v.total };
}

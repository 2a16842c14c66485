// The receivables screen's own rules: the typed amount of a payment, how a
// bank account reads in a list, and a remark cut for a narrow column. What a
// receivable or a payment allows is the back end's: the screen reads it.
import type { AccionesCuenta, AccionesPago, CuentaBanco } from '../../api/comandos.gen';
import { leerMonto, redondearCentavos } from '../../components/formato';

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

// What paying one open account looks like, the same for what customers owe us
// and what we owe suppliers: the form's state (one account's form open at a
// time), its fields, its buttons, and the figures of an account's payments.
import { useCallback, useState, type CSSProperties, type ReactNode } from 'react';
import Cifra from './Cifra';
import { dinero } from './formato';

// The form of the account `cuentaId` (null: none is open). Opening or closing
// a form always starts the next one empty.
export function useFormPago<F extends { monto: string }>(vacio: F) {
  const [cuentaId, setCuentaId] = useState<number | null>(null);
  const [form, setForm] = useState<F>(vacio);
  const abrir = useCallback(
    (id: number | null) => {
      setCuentaId(id);
      setForm(vacio);
    },
    [vacio],
  );
  const cerrar = useCallback(() => abrir(null), [abrir]);
  const cambiar = useCallback((cambio: Partial<F>) => setForm((f) => ({ ...f, ...cambio })), []);
  return { cuentaId, form, abrir, cerrar, cambiar };
}

// The amount, up to the balance; Enter sends the payment.
export function CampoMonto({ saldo, valor, onValor, onEnter }: { saldo: number; valor: string; onValor: (v: string) => void; onEnter: () => void }) {
  return (
    <label className="gs-campo">
      Monto
      <input
        className="gs-input"
        type="number"
        step="0.01"
        min="0.01"
        max={saldo}
        autoFocus
        placeholder={`Max: ${dinero(saldo)}`}
        value={valor}
        onChange={(e) => onValor(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') onEnter();
        }}
      />
    </label>
  );
}

const NOMBRE_FORMA: Record<string, string> = { EFECTIVO: 'Efectivo', TRANSFERENCIA: 'Transferencia', CHEQUE: 'Cheque' };

export function CampoFormaPago<T extends string>({ formas, valor, onForma }: { formas: readonly T[]; valor: T; onForma: (f: T) => void }) {
  return (
    <label className="gs-campo">
      Forma de pago
      <select className="gs-select" value={valor} onChange={(e) => onForma(e.target.value as T)}>
        {formas.map((f) => (
          <option key={f} value={f}>
            {NOMBRE_FORMA[f] ?? f}
          </option>
        ))}
      </select>
    </label>
  );
}

// A free text the payment may go without (voucher number, remark).
export function CampoOpcional({ etiqueta, valor, onValor, style }: { etiqueta: string; valor: string; onValor: (v: string) => void; style?: CSSProperties }) {
  return (
    <label className="gs-campo" style={style}>
      {etiqueta}
      <input className="gs-input" placeholder="Opcional" value={valor} onChange={(e) => onValor(e.target.value)} />
    </label>
  );
}

// Fills the amount with the whole balance.
export function BotonPagarTodo({ saldo, clase, onClick }: { saldo: number; clase: string; onClick: () => void }) {
  return (
    <button type="button" className={`btn ${clase}`} onClick={onClick}>
      Pagar todo ({dinero(saldo)})
    </button>
  );
}

// Cancel and send, after whatever `children` puts first in the row.
export function BotonesPago({
  enviando,
  claseRegistrar,
  onCancelar,
  onRegistrar,
  style,
  children,
}: {
  enviando: boolean;
  claseRegistrar: string;
  onCancelar: () => void;
  onRegistrar: () => void;
  style?: CSSProperties;
  children?: ReactNode;
}) {
  return (
    <div className="gs-botones" style={style}>
      {children}
      <button type="button" className="btn btn-secundario" onClick={onCancelar}>
        Cancelar
      </button>
      <button type="button" className={`btn ${claseRegistrar}`} disabled={enviando} onClick={onRegistrar}>
        Registrar Pago
      </button>
    </div>
  );
}

interface Montos {
  monto_total: number;
  monto_pagado: number;
  saldo: number;
}

// Total, paid and balance of one account (red while something is owed), then
// any further figures in `children`.
export function CifrasCuenta({
  cuenta,
  colorTotal,
  etiquetaSaldo,
  notasSaldo,
  testId,
  children,
}: {
  cuenta: Montos;
  colorTotal?: string;
  etiquetaSaldo: string;
  notasSaldo?: ReactNode;
  testId?: string;
  children?: ReactNode;
}) {
  const debe = cuenta.saldo > 0;
  return (
    <div className="gs-cifras" data-testid={testId}>
      <Cifra color={colorTotal} etiqueta="Total">
        {dinero(cuenta.monto_total)}
      </Cifra>
      <Cifra color="verde" etiqueta="Pagado" claseValor="gs-exito">
        {dinero(cuenta.monto_pagado)}
      </Cifra>
      <Cifra color={debe ? 'roja' : 'verde'} etiqueta={etiquetaSaldo} claseValor={debe ? 'gs-peligro' : 'gs-exito'} pie={notasSaldo}>
        {dinero(cuenta.saldo)}
      </Cifra>
      {children}
    </div>
  );
}

// What is owed in all: the total, the open accounts and how many people owe
// (or are owed), then any further figures in `children`.
export function CifrasDeuda({
  total,
  cuentas,
  colorCuentas,
  etiquetaPersonas,
  personas,
  colorPersonas,
  testId,
  children,
}: {
  total: number;
  cuentas: number;
  colorCuentas: string;
  etiquetaPersonas: string;
  personas: number;
  colorPersonas?: string;
  testId?: string;
  children?: ReactNode;
}) {
  return (
    <div className="gs-cifras" data-testid={testId}>
      <Cifra color="roja" etiqueta="Total deuda" claseValor="gs-peligro">
        {dinero(total)}
      </Cifra>
      <Cifra color={colorCuentas} etiqueta="Cuentas pendientes">
        {cuentas}
      </Cifra>
      <Cifra color={colorPersonas} etiqueta={etiquetaPersonas}>
        {personas}
      </Cifra>
      {children}
    </div>
  );
}

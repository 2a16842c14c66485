// A money or quantity field: keeps its own text while focused, accepts only a
// number being typed (optional minus, digits, one point or comma), selects
// all on focus, and hands the parsed and clamped number on when it is left.
// Enter leaves it; the arrow keys add or subtract the step at once.
import { useEffect, useState, type InputHTMLAttributes } from 'react';

interface Props extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange' | 'min' | 'max' | 'step'> {
  valor: number;
  onValor: (n: number) => void;
  min?: number;
  max?: number;
  paso?: number;
  decimales?: number;
}

const PATRON = /^-?\d*([.,]\d*)?$/;

function texto(n: number, decimales: number | undefined): string {
  if (!Number.isFinite(n)) return '';
  return decimales === undefined ? String(n) : n.toFixed(decimales);
}

export default function CampoDecimal({ valor, onValor, min, max, paso = 1, decimales, placeholder = '0.00', ...resto }: Props) {
  const [enfocado, setEnfocado] = useState(false);
  const [t, setT] = useState(texto(valor, decimales));

  useEffect(() => {
    if (!enfocado) setT(valor === 0 ? '' : texto(valor, decimales));
  }, [valor, enfocado, decimales]);

  const acotar = (n: number) => {
    let v = Number.isFinite(n) ? n : 0;
    if (min !== undefined && v < min) v = min;
    if (max !== undefined && v > max) v = max;
    return v;
  };
  const salir = () => {
    const n = acotar(Number(t.replace(',', '.')) || 0);
    setEnfocado(false);
    setT(n === 0 ? '' : texto(n, decimales));
    onValor(n);
  };

  return (
    <input
      {...resto}
      type="text"
      inputMode="decimal"
      placeholder={placeholder}
      value={enfocado ? t : valor === 0 ? '' : texto(valor, decimales)}
      onFocus={(e) => {
        setEnfocado(true);
        setT(valor === 0 ? '' : texto(valor, decimales));
        const el = e.currentTarget;
        requestAnimationFrame(() => el.select());
      }}
      onBlur={salir}
      onChange={(e) => {
        if (PATRON.test(e.target.value)) setT(e.target.value);
      }}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          e.currentTarget.blur();
        } else if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
          e.preventDefault();
          const base = Number(t.replace(',', '.')) || 0;
          const n = acotar(base + (e.key === 'ArrowUp' ? paso : -paso));
          setT(String(n));
          onValor(n);
        }
      }}
    />
  );
}

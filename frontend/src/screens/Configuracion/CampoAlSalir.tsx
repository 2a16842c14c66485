import { useEffect, useState } from 'react';

// A number or text field written when the person leaves it.
export default function CampoAlSalir({
  etiqueta,
  valor,
  onGuardar,
  tipo = 'text',
  min,
  max,
  step,
  placeholder,
  filas,
}: {
  etiqueta: string;
  valor: string;
  onGuardar: (v: string) => void;
  tipo?: 'text' | 'number';
  min?: number;
  max?: number;
  step?: number;
  placeholder?: string;
  filas?: number;
}) {
  const [texto, setTexto] = useState(valor);
  useEffect(() => setTexto(valor), [valor]);
  const salir = () => {
    if (texto !== valor) onGuardar(texto);
  };
  return (
    <label className="cfg-campo">
      <span>{etiqueta}</span>
      {filas ? (
        <textarea rows={filas} value={texto} placeholder={placeholder} onChange={(e) => setTexto(e.target.value)} onBlur={salir} />
      ) : (
        <input
          type={tipo}
          min={min}
          max={max}
          step={step}
          value={texto}
          placeholder={placeholder}
          onChange={(e) => setTexto(e.target.value)}
          onBlur={salir}
        />
      )}
    </label>
  );
}


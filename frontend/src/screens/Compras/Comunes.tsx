// Pieces the purchase entry form and the XML import share: the payment form
// with its bank box, and the product search of a line.
import { useEffect, useState } from 'react';
import type { CuentaBanco, ProductoResumen } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { dinero } from '../../components/formato';
import { FORMAS_PAGO_COMPRA, formaPago, muestraBanco, seriesDeTexto } from './reglasCompras';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { useUltimaRespuesta } from '../../api/useComando';

interface PagoProps {
  forma: string;
  bancoId: number | null;
  referencia: string;
  cuentas: readonly CuentaBanco[];
  // A change of form clears the account and the reference.
  onForma: (forma: string) => void;
  onBanco: (id: number | null) => void;
  onReferencia: (texto: string) => void;
}

export function FormaPagoCompra({ forma, bancoId, referencia, cuentas, onForma, onBanco, onReferencia }: PagoProps) {
  const f = formaPago(forma);
  return (
    <>
      <label className="gs-campo">
        <span>
          Forma de pago <small>(según SRI)</small>
        </span>
        <select className="gs-select" aria-label="Forma de pago" value={forma} onChange={(e) => onForma(e.target.value)}>
          {FORMAS_PAGO_COMPRA.map((p) => (
            <option key={p.codigo} value={p.codigo}>
              {p.simbolo} {p.etiqueta} · SRI {p.sri}
            </option>
          ))}
        </select>
        <span className="gs-nota">
          Código SRI <b>{f.sri}</b>: {f.descripcion}
        </span>
      </label>
      {muestraBanco(forma) && (
        <div className="cp-banco gs-ancho gs-rejilla">
          <label className="gs-campo">
            Cuenta bancaria *
            <select className="gs-select" aria-label="Cuenta bancaria" value={bancoId ?? ''} onChange={(e) => onBanco(e.target.value ? Number(e.target.value) : null)}>
              <option value="">— Seleccione cuenta —</option>
              {cuentas.map((c) => (
                <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                  {c.nombre}
                  {c.numero_cuenta ? ` · ${c.numero_cuenta}` : ''}
                  {c.tipo_cuenta ? ` (${c.tipo_cuenta})` : ''}
                </option>
              ))}
            </select>
          </label>
          <label className="gs-campo">
            Referencia / N° transacción
            <input className="gs-input" placeholder="Opcional" value={referencia} onChange={(e) => onReferencia(e.target.value)} />
          </label>
          {cuentas.length === 0 && (
            <p className="gs-nota gs-advertencia gs-ancho">⚠ No hay cuentas bancarias registradas. Cree una en Configuración → Cuentas Bancarias.</p>
          )}
        </div>
      )}
    </>
  );
}

// A search field over the catalogue: 300 ms after the last keystroke, with
// two characters or more; the list closes 200 ms after the field loses focus.
export function BuscadorProducto({
  valor,
  placeholder,
  onTexto,
  onElegir,
  conPrecio = true,
}: {
  valor: string;
  placeholder: string;
  onTexto: (t: string) => void;
  onElegir: (p: ProductoResumen) => void;
  conPrecio?: boolean;
}) {
  // What was typed (not what the field shows after a choice): the search
  // follows the typing only.
  const [escrito, setEscrito] = useState('');
  const [abierto, setAbierto] = useState(false);
  const termino = useTerminoDiferido(escrito, 300);
  const busqueda = useComando('buscar_productos', { termino, listaPrecioId: null }, { omitir: termino === '' });
  const resultados = useUltimaRespuesta(busqueda.datos, termino === '') ?? [];
  useEffect(() => {
    if (busqueda.datos) setAbierto(true);
  }, [busqueda.datos]);

  const escribir = (t: string) => {
    onTexto(t);
    setEscrito(t);
  };

  return (
    <div className="cp-buscador">
      <input
        className="gs-input"
        placeholder={placeholder}
        aria-label={placeholder}
        value={valor}
        onChange={(e) => escribir(e.target.value)}
        onFocus={() => setAbierto(true)}
        onBlur={() => window.setTimeout(() => setAbierto(false), 200)}
      />
      {abierto && resultados.length > 0 && (
        <div className="cp-sugerencias" role="listbox">
          {resultados.map((p) => (
            <button
              key={p.id}
              type="button"
              role="option"
              aria-selected={false}
              className="cp-sugerencia"
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => {
                setAbierto(false);
                setEscrito('');
                onElegir(p);
              }}
            >
              <b>{p.nombre}</b>
              <small>
                {p.codigo ? `${p.codigo} | ` : ''}
                {conPrecio ? `${dinero(p.precio_venta)} | ` : ''}Stock: {p.stock_actual}
              </small>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

// The serials of the units of a line of a product sold by serial, one per
// row, with how many of the units have theirs.
export function CampoSeries({ texto, unidades, onTexto }: { texto: string; unidades: number; onTexto: (t: string) => void }) {
  return (
    <label className="gs-campo">
      🔢 Números de serie: uno por fila, uno por unidad ({seriesDeTexto(texto).length} de {unidades})
      <textarea
        className="gs-input"
        rows={Math.min(Math.max(Math.ceil(unidades), 2), 8)}
        placeholder="Escanee o escriba la serie de cada unidad"
        value={texto}
        onChange={(e) => onTexto(e.target.value)}
      />
    </label>
  );
}

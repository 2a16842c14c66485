// The batch correction of negative stock: count what is really there and
// adjust every chosen product at once, with an explanation kept in the kardex.
import { useEffect, useState } from 'react';
import type { ProductoStockNegativo } from '../../api/comandos.gen';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import Dialogo from '../../components/Dialogo';
import { useToast } from '../../components/Toast';

interface Fila {
  p: ProductoStockNegativo;
  incluido: boolean;
  real: number;
}

// Products per page of the list, lowest stock first.
const POR_PAGINA = 200;

export function textoCorregidos(n: number): string {
  return `${n} ${n === 1 ? 'producto corregido' : 'productos corregidos'}`;
}

export default function CorregirStock({ onCerrar, onCorregido }: { onCerrar: () => void; onCorregido: () => void }) {
  const { toastError } = useToast();
  const [filas, setFilas] = useState<Fila[] | null>(null);
  const [motivo, setMotivo] = useState('Corrección de stock negativo (ventas sin stock registrado)');
  const negativos = usePaginas('listar_productos_stock_negativo', {}, (p) => ({ despuesStock: p.stock_actual, despuesId: p.id }), POR_PAGINA, {
    avisoError: 'Error cargando productos: ',
  });
  const aplicando = negativos.ocupada;

  // Every product is counted from 0 and included until the person says
  // otherwise; a further page keeps what was written on the rows before it.
  useEffect(() => {
    const leidos = negativos.filas;
    if (!leidos) return;
    setFilas((antes) => {
      const previas = new Map((antes ?? []).map((f) => [f.p.id, f]));
      return leidos.map((p) => previas.get(p.id) ?? { p, incluido: true, real: 0 });
    });
  }, [negativos.filas]);
  useEffect(() => {
    if (negativos.error !== null) setFilas([]);
  }, [negativos.error]);

  const cambiar = (i: number, c: Partial<Fila>) => setFilas((l) => (l ? l.map((f, j) => (j === i ? { ...f, ...c } : f)) : l));
  const incluidos = (filas ?? []).filter((f) => f.incluido);

  const aplicar = async () => {
    if (incluidos.length === 0) {
      toastError('Seleccione al menos un producto');
      return;
    }
    const m = motivo.trim();
    if (m === '') {
      toastError('Escriba una explicación del ajuste');
      return;
    }
    const r = await negativos.ejecutar(
      'ajustar_stock_lote',
      { items: incluidos.map((f) => ({ producto_id: f.p.id, stock_real: f.real })), motivo: m },
      { exito: textoCorregidos, avisoError: 'Error al ajustar: ', releer: false },
    );
    if (r.ok) onCorregido();
  };

  return (
    <Dialogo titulo="⚠ Corregir stock negativo" ancho={720} onCerrar={onCerrar}>
      <p>
        Estos productos tienen <strong>stock negativo</strong> (se vendieron más unidades de las que había registradas). Cuenta las unidades que <strong>realmente tiene</strong> en bodega y escríbelas en{' '}
        <strong>&quot;Stock real&quot;</strong>. Si no tiene ninguna, deje <strong>0</strong>. Se registrará un ajuste auditable en el kardex.
      </p>
      {filas === null ? (
        <p className="gs-vacio">Cargando...</p>
      ) : filas.length === 0 ? (
        <p className="gs-vacio">✓ No hay productos con stock negativo. Todo en orden.</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th />
              <th>Producto</th>
              <th>Stock actual</th>
              <th>Stock real</th>
            </tr>
          </thead>
          <tbody>
            {filas.map((f, i) => (
              <tr key={f.p.id} className={f.incluido ? undefined : 'rp-atenuada'}>
                <td>
                  <input type="checkbox" aria-label={`Incluir ${f.p.nombre}`} checked={f.incluido} onChange={(e) => cambiar(i, { incluido: e.target.checked })} />
                </td>
                <td>{`${f.p.nombre}${f.p.codigo ? ` (${f.p.codigo})` : ''}`}</td>
                <td className="gs-peligro">
                  <strong>{f.p.stock_actual}</strong>
                </td>
                <td>
                  <input
                    type="number"
                    min={0}
                    step="any"
                    className="gs-input"
                    aria-label={`Stock real de ${f.p.nombre}`}
                    disabled={!f.incluido}
                    value={f.real}
                    onChange={(e) => cambiar(i, { real: Number.isFinite(parseFloat(e.target.value)) ? parseFloat(e.target.value) : 0 })}
                  />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {negativos.hayMas && <BotonVerMas leyendo={negativos.leyendoMas} onVerMas={() => void negativos.verMas()} />}
      <label className="campo">
        Explicación del ajuste (queda en el historial)
        <textarea value={motivo} onChange={(e) => setMotivo(e.target.value)} rows={2} />
      </label>
      <div className="modal-botones">
        <button type="button" className="btn btn-primario" disabled={aplicando} onClick={() => void aplicar()}>
          {aplicando ? 'Aplicando...' : `Aplicar ajuste a ${incluidos.length} producto(s)`}
        </button>
      </div>
    </Dialogo>
  );
}

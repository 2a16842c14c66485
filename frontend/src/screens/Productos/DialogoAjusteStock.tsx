// The stock adjustment of a stored product from its form: the counted stock,
// optionally in one of its packs or sale units, and the reason, stored as a
// kardex adjustment.
import { useMemo, useState } from 'react';
import type { Producto } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { useToast } from '../../components/Toast';
import { unidadesDeCantidad } from '../Inventario/kardex';
import { cantidad as formatoCantidad } from '../../components/formato';

interface UnidadAjuste {
  nombre: string;
  factor: number;
}

export default function DialogoAjusteStock({ producto, onCerrar, onAjustado }: { producto: Producto; usuario: string; onCerrar: () => void; onAjustado: (n: number) => void }) {
  const id = producto.id!;
  const lPresentaciones = useComando('listar_presentaciones_producto', { productoId: id });
  const lUnidades = useComando('listar_unidades_producto', { productoId: id });
  const [unidad, setUnidad] = useState<UnidadAjuste | null>(null);
  const [cantidad, setCantidad] = useState(producto.stock_actual);
  const [motivo, setMotivo] = useState('');
  const { ejecutar, ocupada: ocupado } = useComando();
  const { toastError } = useToast();
  const base = producto.unidad_medida || 'UND';

  // The units to count in, once both lists have answered (one that cannot be
  // read counts as empty).
  const respondio = (l: { datos: unknown; error: string | null }) => l.datos !== undefined || l.error !== null;
  const listas = respondio(lPresentaciones) && respondio(lUnidades);
  const unidades = useMemo<UnidadAjuste[]>(
    () => (listas ? unidadesDeCantidad(lUnidades.error !== null ? [] : (lUnidades.datos ?? []), lPresentaciones.error !== null ? [] : (lPresentaciones.datos ?? [])) : []),
    [listas, lUnidades.datos, lUnidades.error, lPresentaciones.datos, lPresentaciones.error],
  );

  const nuevo = unidad ? cantidad * (unidad.factor || 1) : cantidad;
  const dif = nuevo - producto.stock_actual;

  const registrar = async () => {
    if (!motivo.trim()) {
      toastError('Indique el motivo del ajuste.');
      return;
    }
    const m = unidad ? `${motivo} [${cantidad} × ${unidad.nombre}]` : motivo.trim();
    const r = await ejecutar(
      'registrar_movimiento',
      { productoId: id, tipo: 'AJUSTE', cantidad: nuevo, motivo: m, costoUnitario: producto.precio_costo },
      { avisoError: 'No se pudo ajustar el stock: ' },
    );
    if (r.ok) onAjustado(nuevo);
  };

  return (
    <Dialogo
      titulo="Ajustar stock"
      onCerrar={() => !ocupado && onCerrar()}
      modal={false}
      botones={
        <>
          <button type="button" className="btn btn-secundario" disabled={ocupado} onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={ocupado} onClick={() => void registrar()}>
            {ocupado ? 'Guardando...' : 'Registrar ajuste'}
          </button>
        </>
      }
    >
      <p className="gs-nota">
        {producto.nombre} · Stock actual: <b>{producto.stock_actual}</b>
      </p>
      {unidades.length > 0 && (
        <label className="gs-campo">
          Expresar en:
          <select
            className="gs-select"
            value={unidad ? unidad.nombre : ''}
            onChange={(e) => {
              setUnidad(unidades.find((u) => u.nombre === e.target.value) ?? null);
              setCantidad(0);
            }}
          >
            <option value="">Unidad base ({base})</option>
            {unidades.map((u) => (
              <option key={u.nombre} value={u.nombre}>
                {u.nombre} (×{u.factor})
              </option>
            ))}
          </select>
        </label>
      )}
      <label className="gs-campo" style={{ marginTop: 10 }}>
        {unidad ? `Nuevo stock en ${unidad.nombre}` : 'Nuevo stock (conteo real)'}
        <input className="gs-input" type="number" min="0" step={unidad ? 0.5 : 1} value={cantidad} onChange={(e) => setCantidad(Number(e.target.value) || 0)} />
      </label>
      {unidad && (
        <p className="gs-nota">
          = {formatoCantidad(cantidad * unidad.factor)} {base} en total
        </p>
      )}
      <p className={dif >= 0 ? 'gs-exito' : 'gs-peligro'}>
        Diferencia: {dif >= 0 ? '+' : ''}
        {formatoCantidad(dif)}
        {unidad ? ` ${base}` : ''}
      </p>
      <label className="gs-campo">
        Motivo (obligatorio)
        <input className="gs-input" placeholder="Ej: conteo físico, merma, corrección" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
      </label>
    </Dialogo>
  );
}

// Joining free tables to an order, for a group too large for one table: the
// free tables by zone, with the seats they add.
import { useMemo, useState } from 'react';
import { useComando } from '../../api';
import type { MesaExtra, PedidoDetalle } from '../../api/restaurante';
import Dialogo from '../../components/Dialogo';

export function DialogoUnir({ detalle, onUnidas, onCerrar }: { detalle: PedidoDetalle; onUnidas: () => void; onCerrar: () => void }) {
  const pedidoId = detalle.pedido.id ?? 0;
  const libresC = useComando('rest_listar_mesas_libres_para_unir', { pedidoId });
  const [elegidas, setElegidas] = useState<number[]>([]);
  const libres = libresC.datos;
  const error = libres === undefined ? libresC.error : null;

  const porZona = useMemo(() => {
    const g = new Map<string, MesaExtra[]>();
    for (const m of libres ?? []) {
      const z = m.zona_nombre ?? 'Sin zona';
      g.set(z, [...(g.get(z) ?? []), m]);
    }
    return [...g];
  }, [libres]);
  const capacidad = (libres ?? []).filter((m) => elegidas.includes(m.id)).reduce((s, m) => s + m.capacidad, 0);
  const alternar = (id: number) => setElegidas((l) => (l.includes(id) ? l.filter((x) => x !== id) : [...l, id]));

  const unir = async () => {
    if (elegidas.length === 0 || libresC.ocupada) return;
    const r = await libresC.ejecutar(
      'rest_unir_mesas',
      { pedidoId, mesasIds: elegidas },
      { avisoError: 'No se pudieron unir mesas: ', exito: `${elegidas.length} mesa(s) unida(s) al pedido`, releer: false },
    );
    if (r.ok) onUnidas();
  };

  return (
    <Dialogo
      titulo={`🔗 Unir mesas a ${detalle.mesa_nombre}`}
      onCerrar={onCerrar}
      ancho={560}
      botones={
        <>
          <span className="rs-pie-texto">{elegidas.length > 0 ? `${elegidas.length} mesa(s) · +${capacidad} comensales` : 'Seleccione una o más mesas'}</span>
          <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={elegidas.length === 0 || libresC.ocupada} onClick={() => void unir()}>
            🔗 Unir ({elegidas.length})
          </button>
        </>
      }
    >
      <p className="gs-nota">Para grupos grandes que ocupan varias mesas. Las mesas seleccionadas se liberan automáticamente al cobrar.</p>
      {error !== null ? (
        <div className="gs-aviso peligro">Error cargando mesas: {error}</div>
      ) : libres === undefined ? (
        <div className="gs-vacio">Cargando mesas libres...</div>
      ) : libres.length === 0 ? (
        <div className="gs-vacio">No hay mesas libres disponibles para unir.</div>
      ) : (
        porZona.map(([zona, mesas]) => (
          <div key={zona} className="rs-unir-zona">
            <h4>{zona}</h4>
            <div className="rs-unir-mesas">
              {mesas.map((m) => {
                const sel = elegidas.includes(m.id);
                return (
                  <button key={m.id} type="button" className={`rs-unir-mesa${sel ? ' elegida' : ''}`} aria-pressed={sel} onClick={() => alternar(m.id)}>
                    <span>
                      {sel ? '✓ ' : ''}
                      {m.nombre}
                    </span>
                    <span className="gs-nota">cap. {m.capacidad}</span>
                  </button>
                );
              })}
            </div>
          </div>
        ))
      )}
    </Dialogo>
  );
}

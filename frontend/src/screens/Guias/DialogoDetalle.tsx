// A note as it stands: its three readings, its lines (those the customer did
// not receive marked) and its totals.
import type { Venta } from '../../api/comandos.gen';
import Dialogo from '../../components/Dialogo';
import { fechaHora } from '../../components/formato';
import { TotalesVenta } from '../../components/Totales';
import { COLOR, TablaProductos, useGuia } from './comunesGuias';
import { lecturasGuia } from './reglasGuias';

export default function DialogoDetalle({ guia, onCerrar }: { guia: Venta; onCerrar: () => void }) {
  const datos = useGuia(guia.id!, 'Error al cargar detalle: ', onCerrar);
  if (!datos) return null;
  const v = datos.venta;
  const l = lecturasGuia({ estado: v.estado, estado_sri: v.estado_sri, anulada: v.anulada });
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Nota de Entrega ${v.numero}`} ancho={550} onCerrar={onCerrar}>
      <div className="vd-rejilla">
        <div>Fecha: {fechaHora(v.fecha)}</div>
        <div>Cliente: {datos.cliente_nombre || 'Consumidor Final'}</div>
      </div>
      <div className="gs-acciones vd-bloque">
        {(
          [
            ['Operativo', l.operativo],
            ['Comercial', l.comercial],
            ['Tributario', l.tributario],
          ] as const
        ).map(([n, x]) => (
          <span key={n}>
            <span className="gs-nota">{n}</span> <span className={`gs-insignia ${COLOR[x.color]}`}>{x.texto}</span>
          </span>
        ))}
      </div>
      <h4 className="vd-subtitulo">Productos</h4>
      <TablaProductos datos={datos} marcarNoRecibido />
      <TotalesVenta v={v} />
    </Dialogo>
  );
}

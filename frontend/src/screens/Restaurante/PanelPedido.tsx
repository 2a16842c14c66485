// The order of one table, in a full-height panel beside the map: its lines
// grouped, what is held in partial payments, and every step of the service —
// adding dishes, sending them to the kitchen, asking for the bill, joining
// tables, splitting the bill and charging it.
import Dialogo from '../../components/Dialogo';
import { AccionesPedido } from './AccionesPedido';
import { DialogoAbono, DialogoCobro, DialogoDividir, DialogoMesaCobrada, DialogoUnir, SelectorProductos } from './DialogosPedido';
import { ItemsPedido, TotalesPedido } from './ItemsPedido';
import { accionesPedido, porSerieDeParte, saldoDe } from './reglasRestaurante';
import { unidadesPorSerie } from '../PuntoDeVenta/Dialogos';
import { usePanelPedido } from './usePanelPedido';

export interface PropsPanel {
  pedidoId: number;
  // Closes the panel; `recargarMapa` when the map must be read again.
  onCerrar: (recargarMapa: boolean) => void;
}

export default function PanelPedido({ pedidoId, onCerrar }: PropsPanel) {
  const panel = usePanelPedido(pedidoId, onCerrar);
  const { detalle: d, abierto, setAbierto, cobro, cobrada } = panel;

  if (!panel.listo || !d) {
    return (
      <div className="rs-panel-fondo" onClick={() => onCerrar(false)}>
        <aside className="rs-panel" aria-label="Pedido" onClick={(e) => e.stopPropagation()}>
          <div className="gs-vacio">Cargando...</div>
        </aside>
      </div>
    );
  }

  const p = d.pedido;
  const acciones = accionesPedido(d);
  const cuentaPedida = p.estado === 'CUENTA_PEDIDA';
  const cerrarDialogo = () => setAbierto(null);
  const hecho = () => {
    setAbierto(null);
    panel.cargar();
  };

  return (
    <div className="rs-panel-fondo" onClick={() => onCerrar(false)}>
      <aside className="rs-panel" aria-label={`Pedido ${d.mesa_nombre}`} data-testid="panel-pedido" onClick={(e) => e.stopPropagation()}>
        <div className="rs-panel-cabeza">
          <div>
            <h2 className="rs-panel-titulo">
              {d.mesa_nombre}
              {d.mesas_extra.length > 0 && (
                <span className="rs-unidas" title="Pedido con mesas unidas">
                  {' '}
                  🔗 +{d.mesas_extra.length}
                </span>
              )}
              {cuentaPedida && <span className="rs-insignia cuenta">CUENTA PEDIDA</span>}
            </h2>
            <div className="gs-subtitulo">
              {d.zona_nombre ?? '—'} · {p.comensales} comensales{d.capacidad_total > 0 ? ` (cap. ${d.capacidad_total})` : ''} · {p.mesero_nombre ?? '—'}
            </div>
          </div>
          <button type="button" className="btn-x rs-toque" aria-label="Cerrar" onClick={() => onCerrar(false)}>
            ×
          </button>
        </div>
        {d.mesas_extra.length > 0 && (
          <div className="rs-chips">
            {d.mesas_extra.map((m) => (
              <span key={m.id} className="rs-chip-unida" title={`Capacidad ${m.capacidad}${m.zona_nombre ? ` · ${m.zona_nombre}` : ''}`}>
                🔗 {m.nombre}
                {acciones.unir_mesas && (
                  <button type="button" className="rs-quitar" title="Desunir esta mesa" aria-label={`Desunir ${m.nombre}`} onClick={() => void panel.desunir(m.id, m.nombre)}>
                    ×
                  </button>
                )}
              </span>
            ))}
          </div>
        )}

        <ItemsPedido detalle={d} onQuitar={(ids, nombre) => void panel.quitar(ids, nombre)} />
        <TotalesPedido detalle={d} />
        <AccionesPedido panel={panel} />
      </aside>

      <div onClick={(e) => e.stopPropagation()}>
        {abierto === 'selector' && <SelectorProductos pedidoId={pedidoId} onAgregado={panel.cargar} onCerrar={cerrarDialogo} />}
        {abierto === 'unir' && <DialogoUnir detalle={d} onCerrar={cerrarDialogo} onUnidas={hecho} />}
        {abierto === 'dividir' && <DialogoDividir detalle={d} onCerrar={cerrarDialogo} onDividida={hecho} />}
        {abierto === 'abono' && <DialogoAbono detalle={d} cuentas={panel.cuentas} onCerrar={cerrarDialogo} onRegistrado={hecho} />}
        {cobro && (
          <DialogoCobro
            monto={cobro.tipo === 'parte' ? cobro.parte.total : saldoDe(d)}
            liberaMesa={cobro.tipo === 'parte' ? cobro.parte.acciones?.libera_mesa === true : true}
            cuentas={panel.cuentas}
            requiereReferencia={panel.requiereReferencia}
            porSerie={cobro.tipo === 'parte' ? porSerieDeParte(cobro.parte) : unidadesPorSerie(d.items.map((it) => ({ ...it, nombre: it.producto_nombre ?? '' })))}
            onCerrar={() => panel.setCobro(null)}
            onElegir={panel.elegirPago}
          />
        )}
        {abierto === 'cancelar' && (
          <Dialogo
            titulo="¿Cancelar pedido?"
            onCerrar={cerrarDialogo}
            botones={
              <>
                <button type="button" className="btn btn-secundario rs-toque" onClick={cerrarDialogo}>
                  No, volver
                </button>
                <button type="button" className="btn btn-peligro rs-toque" disabled={panel.ocupada} onClick={() => void panel.cancelarPedido()}>
                  Sí, cancelar pedido
                </button>
              </>
            }
          >
            <p className="modal-mensaje">
              Esta acción libera la mesa <b>SIN registrar venta</b>. Los ítems consumidos quedan sin cobrar. ¿Continuar?
            </p>
          </Dialogo>
        )}
        {cobrada && <DialogoMesaCobrada venta={cobrada} onCerrar={panel.cerrarCobrada} />}
        {panel.dialogo}
      </div>
    </div>
  );
}

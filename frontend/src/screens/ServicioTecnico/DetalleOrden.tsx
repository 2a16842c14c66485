// An open order, in a side panel: customer and equipment, its state and the
// state buttons, the technician, diagnosis and work done, items and advances,
// photographs, the history, printing, cancelling, deleting and the charge.
// A field whose save fails keeps what was typed.
import { useCallback, useRef, useState } from 'react';
import { useSesion } from '../../app/sesion';
import { useDialogos } from '../../components/useDialogos';
import { TecnicoSelector } from './CamposOrden';
import CobroCompletado from './CobroCompletado';
import CobroOrden, { type VentaCobrada } from './CobroOrden';
import ImagenesOrden from './ImagenesOrden';
import ItemsAbonos, { type ResumenOrden } from './ItemsAbonos';
import { accionesDe, colorEstado, diasGarantia, ESTADOS_BOTONES, estadoDe, textoEstado } from './reglasServicio';
import { useDetalleOrden } from './useDetalleOrden';
import type { ContextoServicio } from './useServicioTecnico';
import { etiquetaCodigo, fechaHora } from '../../components/formato';

interface Props {
  id: number;
  ctx: ContextoServicio;
  onCerrar: () => void;
  // Something changed: the list reloads.
  onCambio: () => void;
}

export default function DetalleOrden({ id, ctx, onCerrar, onCambio }: Props) {
  const { confirmar, preguntar, dialogo } = useDialogos();
  const { esAdmin } = useSesion();
  const d = useDetalleOrden({ id, dialogos: { confirmar, preguntar }, onCerrar, onCambio });
  const { orden, borrador, setBorrador, movimientos, observacion, setObservacion, formato, setFormato, guardar, guardarCampo, cambiarEstado, imprimir } = d;
  // Null until the order's items, total and advances are read: the charge
  // starts from them (the detail, and its readings, give way to it).
  const [resumen, setResumen] = useState<ResumenOrden | null>(null);
  const [cobrando, setCobrando] = useState(false);
  // The order's actions follow its items: read them again when the count changes.
  const { releerAcciones } = d;
  const itemsVistos = useRef<number | null>(null);
  const alResumen = useCallback(
    (r: ResumenOrden) => {
      setResumen(r);
      if (itemsVistos.current !== null && itemsVistos.current !== r.cantidadItems) void releerAcciones();
      itemsVistos.current = r.cantidadItems;
    },
    [releerAcciones],
  );
  const [completado, setCompletado] = useState<VentaCobrada | null>(null);

  if (!orden || !borrador) {
    return (
      <div className="modal-fondo st-fondo-lateral" onClick={onCerrar}>
        <aside className="st-lateral st-ancho" role="dialog" aria-label="Orden" onClick={(e) => e.stopPropagation()}>
          <p className="gs-vacio">Cargando...</p>
        </aside>
      </div>
    );
  }

  const estado = estadoDe(orden.estado);
  const acciones = accionesDe(orden);
  // Closed: the state is left only through its own flows (charge, cancel).
  const cerrada = !acciones.cambiar_estado;
  const automotriz = orden.tipo_equipo === 'AUTOMOTRIZ';

  return (
    <>
      {!cobrando && !completado && (
        <div className="modal-fondo st-fondo-lateral" onClick={onCerrar}>
          <aside className="st-lateral st-ancho" role="dialog" aria-label={`Orden ${orden.numero ?? ''}`} onClick={(e) => e.stopPropagation()}>
            <div className="modal-cabecera">
              <h2 className="modal-titulo">
                {orden.numero}{' '}
                <span className="st-chip" data-testid="estado-orden" style={{ background: colorEstado(estado) }}>
                  {textoEstado(estado)}
                </span>
              </h2>
              <button type="button" className="btn-x" title="Cerrar (Esc)" aria-label="Cerrar" onClick={onCerrar}>
                ×
              </button>
            </div>
            <div className="st-lateral-cuerpo">
              <div className="gs-rejilla">
                <div className="gs-tarjeta">
                  <h3>Cliente</h3>
                  <div>{orden.cliente_nombre || 'Sin cliente'}</div>
                  {orden.cliente_telefono && <div className="st-tenue">📞 {orden.cliente_telefono}</div>}
                </div>
                <div className="gs-tarjeta">
                  <h3>Equipo</h3>
                  <div>{orden.equipo_descripcion}</div>
                  <div className="st-tenue">{[orden.equipo_marca, orden.equipo_modelo].filter(Boolean).join(' ')}</div>
                  {!acciones.editar ? (
                    <div className="st-tenue">
                      {orden.equipo_serie ? ` S/N: ${orden.equipo_serie}` : ''}
                      {orden.equipo_placa ? ` · Placa: ${orden.equipo_placa}` : ''}
                    </div>
                  ) : (
                    <div className="gs-barra">
                      <input
                        aria-label={automotriz ? 'Chasis / VIN' : 'Serie'}
                        placeholder={automotriz ? 'Chasis / VIN' : 'Serie'}
                        value={borrador.equipo_serie ?? ''}
                        onChange={(e) => setBorrador({ ...borrador, equipo_serie: e.target.value })}
                        onBlur={() => guardarCampo('equipo_serie', 'Serie actualizada')}
                      />
                      <input
                        aria-label="Placa"
                        placeholder="Placa"
                        value={borrador.equipo_placa ?? ''}
                        onChange={(e) => setBorrador({ ...borrador, equipo_placa: e.target.value })}
                        onBlur={() => guardarCampo('equipo_placa', 'Placa actualizada')}
                      />
                    </div>
                  )}
                  {automotriz && orden.equipo_kilometraje != null && (
                    <div className="st-tenue">
                      KM: {orden.equipo_kilometraje}
                      {orden.equipo_kilometraje_proximo != null ? ` · Próximo: ${orden.equipo_kilometraje_proximo}` : ''}
                    </div>
                  )}
                </div>
              </div>

              {cerrada ? (
                <p className="st-resaltado" data-testid="orden-cerrada">
                  🔒 Estado: {textoEstado(estado)} Esta orden ya está cerrada.{' '}
                  {estado === 'CANCELADA' || estado === 'CANCELADO'
                    ? 'Los abonos en holding (si había) se devolvieron al cliente.'
                    : `La venta vinculada (#${orden.venta_id ?? '?'}) está registrada y los abonos pasaron a APLICADOS.`}{' '}
                  No se puede cambiar de estado para evitar inconsistencias contables. Si necesita reabrirla, anule primero la venta desde Ventas del Día.
                </p>
              ) : (
                <section className="gs-seccion">
                  <h4>Cambiar estado</h4>
                  <div className="gs-barra" data-testid="botones-estado">
                    {ESTADOS_BOTONES.map((e) => (
                      <button
                        key={e}
                        type="button"
                        className="btn btn-secundario"
                        aria-pressed={e === estado}
                        style={e === estado ? { background: colorEstado(e) } : undefined}
                        onClick={() => void cambiarEstado(e)}
                      >
                        {textoEstado(e)}
                      </button>
                    ))}
                  </div>
                  <input aria-label="Observación del cambio" placeholder="Observación del cambio (opcional)" value={observacion} onChange={(e) => setObservacion(e.target.value)} />
                  <p className="gs-nota">La entrega se registra con "💰 Cobrar" y la cancelación con "🚫 Cancelar orden".</p>
                </section>
              )}

              {/* A closed order keeps the data it was delivered with. */}
              <fieldset className="st-campos" disabled={!acciones.editar} aria-label="Datos de la orden">
              <label className="gs-campo">
                👤 Técnico asignado
                <TecnicoSelector
                  ctx={ctx}
                  valor={orden.tecnico_id}
                  onCambio={(tid, nombre) => void guardar({ tecnico_id: tid, tecnico_nombre: nombre }, tid === null ? 'Sin asignar' : `Asignada a ${nombre ?? ''}`)}
                />
                <span className="st-tenue">Actualmente: {orden.tecnico_nombre || 'Sin asignar'}</span>
              </label>

              <label className="gs-campo">
                Diagnóstico
                <textarea className="gs-textarea" rows={2} value={borrador.diagnostico ?? ''} onChange={(e) => setBorrador({ ...borrador, diagnostico: e.target.value })} onBlur={() => guardarCampo('diagnostico')} />
              </label>
              <label className="gs-campo">
                Trabajo realizado
                <textarea
                  className="gs-textarea"
                  rows={2}
                  value={borrador.trabajo_realizado ?? ''}
                  onChange={(e) => setBorrador({ ...borrador, trabajo_realizado: e.target.value })}
                  onBlur={() => guardarCampo('trabajo_realizado')}
                />
              </label>
              <label className="gs-campo">
                Garantía (días)
                <input
                  type="number"
                  min={0}
                  max={365}
                  value={borrador.garantia_dias ?? 0}
                  onChange={(e) => setBorrador({ ...borrador, garantia_dias: diasGarantia(e.target.value) })}
                  onBlur={() => guardarCampo('garantia_dias')}
                />
              </label>
              </fieldset>

              <ItemsAbonos orden={orden} ctx={ctx} onResumen={alResumen} />

              <ImagenesOrden ordenId={id} />

              {movimientos.length > 0 && (
                <section className="gs-seccion">
                  <h4>Historial</h4>
                  <ul className="st-historial" data-testid="historial-orden">
                    {movimientos.map((m) => (
                      <li key={m.id}>
                        {fechaHora(m.fecha)} · {m.estado_anterior ? `${m.estado_anterior} → ` : ''}
                        <strong>{etiquetaCodigo(m.estado_nuevo)}</strong> {m.observacion ?? ''} {m.usuario ? `👤 ${m.usuario}` : ''}
                      </li>
                    ))}
                  </ul>
                </section>
              )}
            </div>

            <div className="modal-botones st-pie">
              {esAdmin && acciones.eliminar && (
                <button type="button" className="btn btn-borde-peligro" onClick={() => void d.eliminar()}>
                  Eliminar
                </button>
              )}
              {acciones.cancelar && (
                <button type="button" className="btn btn-borde-peligro" title="Cancela la orden y devuelve abonos en holding al cliente" onClick={() => void d.cancelar()}>
                  🚫 Cancelar orden
                </button>
              )}
              <div className="st-grupo" role="group" aria-label="Formato">
                <button type="button" className={`btn-fantasma${formato === 'A4' ? ' st-activo' : ''}`} title="Hoja A4 (impresora normal)" aria-pressed={formato === 'A4'} onClick={() => setFormato('A4')}>
                  A4
                </button>
                <button
                  type="button"
                  className={`btn-fantasma${formato === 'TICKET_80' ? ' st-activo' : ''}`}
                  title="Térmica 80mm"
                  aria-pressed={formato === 'TICKET_80'}
                  onClick={() => setFormato('TICKET_80')}
                >
                  80mm
                </button>
                <button type="button" className="btn btn-secundario" onClick={() => void imprimir()}>
                  📄 Imprimir
                </button>
              </div>
              {!cerrada && (
                <button
                  type="button"
                  className="btn btn-secundario"
                  title="Generar PDF de cotización con los ítems presupuestados (no afecta stock ni genera venta)"
                  onClick={() => void imprimir('COTIZACION')}
                >
                  📋 Cotizar
                </button>
              )}
              {acciones.cobrar && (
                <button type="button" className="btn btn-exito" disabled={resumen === null} onClick={() => setCobrando(true)}>
                  💰 Cobrar
                </button>
              )}
            </div>
          </aside>
        </div>
      )}
      {cobrando && resumen && (
        <CobroOrden
          orden={orden}
          ctx={ctx}
          total={resumen.total}
          enHolding={resumen.enHolding}
          cantidadItems={resumen.cantidadItems}
          onCerrar={() => setCobrando(false)}
          onCobrada={(venta) => {
            setCobrando(false);
            if (venta) setCompletado(venta);
            else {
              onCerrar();
              onCambio();
            }
          }}
        />
      )}
      {completado && (
        <CobroCompletado
          venta={completado}
          onCerrar={() => {
            setCompletado(null);
            onCerrar();
            onCambio();
          }}
        />
      )}
      {dialogo}
    </>
  );
}

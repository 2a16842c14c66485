// An open order, in a side panel: customer and equipment, its state and the
// state buttons, the technician, diagnosis and work done, items and advances,
// photographs, the history, printing, cancelling, deleting and the charge.
// A field whose save fails keeps what was typed.
import { useCallback, useEffect, useState } from 'react';
import type { ImagenOrden, MovimientoOrden, OrdenServicio } from '../../api/comandos.gen';
import { useSesion } from '../../app/sesion';
import { comando, comandoLocal, mensajeError } from '../../bridge';
import { reducirComprobante } from '../../components/reducirComprobante';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import CobroOrden, { CobroCompletado, type VentaCobrada } from './CobroOrden';
import { TecnicoSelector } from './FormularioOrden';
import ItemsAbonos, { cancelarOrden, type ResumenOrden } from './ItemsAbonos';
import type { ContextoServicio } from './ServicioTecnicoPage';
import { accionesDe, colorEstado, diasGarantia, ESTADOS_BOTONES, estadoDe, textoEstado } from './reglasServicio';
import { dinero } from '../../components/formato';

const TIPOS_IMAGEN = [
  { valor: 'GENERAL', etiqueta: 'General' },
  { valor: 'ANTES', etiqueta: 'Antes' },
  { valor: 'DESPUES', etiqueta: 'Después' },
];

interface Props {
  id: number;
  ctx: ContextoServicio;
  onCerrar: () => void;
  // Something changed: the list reloads.
  onCambio: () => void;
}

export default function DetalleOrden({ id, ctx, onCerrar, onCambio }: Props) {
  const { toastExito, toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const { esAdmin } = useSesion();
  const [orden, setOrden] = useState<OrdenServicio | null>(null);
  const [borrador, setBorrador] = useState<OrdenServicio | null>(null);
  const [movimientos, setMovimientos] = useState<MovimientoOrden[]>([]);
  const [imagenes, setImagenes] = useState<ImagenOrden[]>([]);
  const [observacion, setObservacion] = useState('');
  const [tipoImagen, setTipoImagen] = useState('GENERAL');
  const [formato, setFormato] = useState<'A4' | 'TICKET_80'>('A4');
  const [resumen, setResumen] = useState<ResumenOrden>({ total: 0, enHolding: 0, cantidadItems: 0 });
  const [cobrando, setCobrando] = useState(false);
  const [completado, setCompletado] = useState<VentaCobrada | null>(null);

  const cargar = useCallback(async () => {
    try {
      const o = await comando('obtener_orden_servicio', { id });
      setOrden(o);
      setBorrador(o);
      setMovimientos(await comando('historial_movimientos_orden', { ordenId: id }));
      setImagenes(await comando('listar_imagenes_orden', { ordenId: id }));
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  }, [id, toastError]);

  useEffect(() => {
    void cargar();
  }, [cargar]);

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

  // Saves the whole order with a change; on failure the typed text stays.
  const guardar = async (cambio: Partial<OrdenServicio>, aviso: string) => {
    try {
      await comando('actualizar_orden_servicio', { orden: { ...orden, ...cambio } });
      setOrden((o) => (o ? { ...o, ...cambio } : o));
      toastExito(aviso);
      onCambio();
    } catch (e) {
      toastError(mensajeError(e));
    }
  };

  const guardarCampo = (campo: 'diagnostico' | 'trabajo_realizado' | 'equipo_serie' | 'equipo_placa' | 'garantia_dias', aviso = 'Guardado') => {
    if (borrador[campo] === orden[campo]) return;
    void guardar({ [campo]: borrador[campo] }, aviso);
  };

  const cambiarEstado = async (nuevo: string) => {
    try {
      await comando('cambiar_estado_orden', { ordenId: id, nuevoEstado: nuevo, observacion: observacion.trim() === '' ? null : observacion });
      toastExito('Estado actualizado');
      setObservacion('');
      await cargar();
      onCambio();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const subirImagen = async (f: File | undefined) => {
    if (!f) return;
    try {
      const dataUrl = await reducirComprobante(f);
      await comando('agregar_imagen_orden', { ordenId: id, tipo: tipoImagen, imagenBase64: dataUrl.slice(dataUrl.indexOf(',') + 1), descripcion: null });
      toastExito('Imagen subida');
      setImagenes(await comando('listar_imagenes_orden', { ordenId: id }));
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const borrarImagen = async (imagenId: number) => {
    try {
      await comando('eliminar_imagen_orden', { imagenId });
      setImagenes(await comando('listar_imagenes_orden', { ordenId: id }));
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const imprimir = async (tipo?: 'COTIZACION') => {
    try {
      // The PDF opens on this machine's viewer; a failure says so, with where the file is.
      await comandoLocal('imprimir_orden_servicio_pdf', { ordenId: id, formato, ...(tipo ? { tipo } : {}) });
      toastExito(tipo === 'COTIZACION' ? 'Cotización abierta' : 'Orden abierta para imprimir');
    } catch (e) {
      toastError(mensajeError(e));
    }
  };

  const eliminar = async () => {
    if (!(await confirmar({ titulo: 'Eliminar orden', mensaje: '¿Eliminar esta orden?', peligro: true }))) return;
    try {
      await comando('eliminar_orden_servicio', { id });
      toastExito('Eliminada');
      onCerrar();
      onCambio();
    } catch (e) {
      toastError(mensajeError(e));
    }
  };

  const cancelar = async () => {
    const motivo = await preguntar('Cancelar orden', '¿Por qué se cancela la orden? (opcional)');
    if (motivo === null) return;
    if (!(await confirmar({ titulo: 'Cancelar orden', mensaje: '¿Cancelar esta orden? Los abonos en holding se devolverán automáticamente al cliente.', peligro: true }))) return;
    try {
      const r = await cancelarOrden(id, motivo.trim() === '' ? null : motivo.trim());
      toastExito(r.abonos_devueltos > 0 ? `Orden cancelada · ${r.abonos_devueltos} abono(s) devuelto(s) (${dinero(r.monto_devuelto)})` : 'Orden cancelada');
      onCerrar();
      onCambio();
    } catch (e) {
      toastError(mensajeError(e));
    }
  };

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
                  No se puede cambiar de estado para evitar inconsistencias contables. Si necesitas reabrirla, anula la venta primero desde Ventas del Día.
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

              <ItemsAbonos orden={orden} ctx={ctx} onResumen={setResumen} />

              <section className="gs-seccion">
                <h4>📷 Imágenes ({imagenes.length})</h4>
                <div className="gs-barra">
                  <select aria-label="Tipo de imagen" value={tipoImagen} onChange={(e) => setTipoImagen(e.target.value)}>
                    {TIPOS_IMAGEN.map((t) => (
                      <option key={t.valor} value={t.valor}>
                        {t.etiqueta}
                      </option>
                    ))}
                  </select>
                  <input
                    type="file"
                    accept="image/*"
                    aria-label="Subir imagen"
                    onChange={(e) => {
                      void subirImagen(e.target.files?.[0]);
                      e.target.value = '';
                    }}
                  />
                </div>
                <div className="st-miniaturas">
                  {imagenes.map((im) => (
                    <figure key={im.id} className="st-miniatura" data-testid="imagen-orden">
                      <img src={`data:image/jpeg;base64,${im.imagen_base64}`} alt={im.descripcion ?? im.tipo} />
                      <figcaption>{TIPOS_IMAGEN.find((t) => t.valor === im.tipo)?.etiqueta ?? im.tipo}</figcaption>
                      <button type="button" className="btn-x" aria-label="Eliminar imagen" onClick={() => void borrarImagen(im.id)}>
                        ×
                      </button>
                    </figure>
                  ))}
                </div>
              </section>

              {movimientos.length > 0 && (
                <section className="gs-seccion">
                  <h4>Historial</h4>
                  <ul className="st-historial" data-testid="historial-orden">
                    {movimientos.map((m) => (
                      <li key={m.id}>
                        {m.fecha.slice(0, 16)} · {m.estado_anterior ? `${m.estado_anterior} → ` : ''}
                        <strong>{m.estado_nuevo}</strong> {m.observacion ?? ''} {m.usuario ? `👤 ${m.usuario}` : ''}
                      </li>
                    ))}
                  </ul>
                </section>
              )}
            </div>

            <div className="modal-botones st-pie">
              {esAdmin && acciones.eliminar && (
                <button type="button" className="btn btn-borde-peligro" onClick={() => void eliminar()}>
                  Eliminar
                </button>
              )}
              {acciones.cancelar && (
                <button type="button" className="btn btn-borde-peligro" title="Cancela la orden y devuelve abonos en holding al cliente" onClick={() => void cancelar()}>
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
                  title="Generar PDF de cotización con los items presupuestados (no afecta stock ni genera venta)"
                  onClick={() => void imprimir('COTIZACION')}
                >
                  📋 Cotizar
                </button>
              )}
              {acciones.cobrar && (
                <button type="button" className="btn btn-exito" onClick={() => setCobrando(true)}>
                  💰 Cobrar
                </button>
              )}
            </div>
          </aside>
        </div>
      )}
      {cobrando && (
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

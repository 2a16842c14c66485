// An open order as its panel reads and changes it: the order and a draft of
// its typed fields (a field whose save fails keeps what was typed), its
// history of states, and the changes of state, printing, deleting and
// cancelling. A saved field changes the order here without reading it again,
// so what is being typed in another field is not lost.
import { useCallback, useEffect, useState } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { dinero } from '../../components/formato';
import type { useDialogos } from '../../components/useDialogos';

type CampoEscrito = 'diagnostico' | 'trabajo_realizado' | 'equipo_serie' | 'equipo_placa' | 'garantia_dias';

interface Opciones {
  id: number;
  dialogos: Pick<ReturnType<typeof useDialogos>, 'confirmar' | 'preguntar'>;
  onCerrar: () => void;
  // Something changed: the list reloads.
  onCambio: () => void;
}

export function useDetalleOrden({ id, dialogos, onCerrar, onCambio }: Opciones) {
  const { confirmar, preguntar } = dialogos;
  const leida = useComando('obtener_orden_servicio', { id }, { avisoError: 'Error: ' });
  const historial = useComando('historial_movimientos_orden', { ordenId: id }, { avisoError: 'Error: ' });
  const [orden, setOrden] = useState<OrdenServicio | null>(null);
  const [borrador, setBorrador] = useState<OrdenServicio | null>(null);
  useEffect(() => {
    if (!leida.datos) return;
    setOrden(leida.datos);
    setBorrador(leida.datos);
  }, [leida.datos]);
  const [observacion, setObservacion] = useState('');
  const [formato, setFormato] = useState<'A4' | 'TICKET_80'>('A4');
  const { ejecutar } = leida;

  // What the order allows follows its items (no charge without them): when
  // they change, only its actions are read again, so what is being typed stays.
  const releerAcciones = useCallback(async () => {
    const r = await ejecutar('obtener_orden_servicio', { id }, { avisoError: '', releer: false });
    if (r.ok && r.datos) {
      const { acciones } = r.datos;
      setOrden((o) => (o ? { ...o, acciones } : o));
    }
  }, [ejecutar, id]);

  // Saves the whole order with a change; on failure the typed text stays.
  const guardar = async (cambio: Partial<OrdenServicio>, aviso: string) => {
    if (!orden) return;
    const r = await ejecutar('actualizar_orden_servicio', { orden: { ...orden, ...cambio } }, { exito: aviso, avisoError: '', releer: false });
    if (!r.ok) return;
    setOrden((o) => (o ? { ...o, ...cambio } : o));
    onCambio();
  };

  const guardarCampo = (campo: CampoEscrito, aviso = 'Guardado') => {
    if (!orden || !borrador || borrador[campo] === orden[campo]) return;
    void guardar({ [campo]: borrador[campo] }, aviso);
  };

  const cambiarEstado = async (nuevo: string) => {
    const r = await ejecutar(
      'cambiar_estado_orden',
      { ordenId: id, nuevoEstado: nuevo, observacion: observacion.trim() === '' ? null : observacion },
      { exito: 'Estado actualizado' },
    );
    if (!r.ok) return;
    setObservacion('');
    historial.recargar();
    onCambio();
  };

  // The PDF opens on this machine's viewer; a failure says so, with where the file is.
  const imprimir = (tipo?: 'COTIZACION') =>
    ejecutar(
      'imprimir_orden_servicio_pdf',
      { ordenId: id, formato, ...(tipo ? { tipo } : {}) },
      { local: true, releer: false, avisoError: '', exito: tipo === 'COTIZACION' ? 'Cotización abierta' : 'Orden abierta para imprimir' },
    );

  const eliminar = async () => {
    if (!(await confirmar({ titulo: 'Eliminar orden', mensaje: '¿Eliminar esta orden?', peligro: true }))) return;
    const r = await ejecutar('eliminar_orden_servicio', { id }, { exito: 'Eliminada', avisoError: '', releer: false });
    if (!r.ok) return;
    onCerrar();
    onCambio();
  };

  const cancelar = async () => {
    const motivo = await preguntar('Cancelar orden', '¿Por qué se cancela la orden? (opcional)');
    if (motivo === null) return;
    if (!(await confirmar({ titulo: 'Cancelar orden', mensaje: '¿Cancelar esta orden? Los abonos en holding se devolverán automáticamente al cliente.', peligro: true }))) return;
    const r = await ejecutar(
      'st_cancelar_orden',
      { ordenId: id, observacion: motivo.trim() === '' ? null : motivo.trim() },
      {
        avisoError: '',
        releer: false,
        exito: (c) => (c.abonos_devueltos > 0 ? `Orden cancelada · ${c.abonos_devueltos} abono(s) devuelto(s) (${dinero(c.monto_devuelto)})` : 'Orden cancelada'),
      },
    );
    if (!r.ok) return;
    onCerrar();
    onCambio();
  };

  return {
    orden,
    borrador,
    setBorrador,
    movimientos: historial.datos ?? [],
    observacion,
    setObservacion,
    formato,
    setFormato,
    guardar,
    guardarCampo,
    cambiarEstado,
    imprimir,
    eliminar,
    releerAcciones,
    cancelar,
  };
}

// The delivery notes screen's state: the period and state filter, the notes
// and their summary for it, and the actions taken from a row.
import { useState } from 'react';
import { useCuentasBanco } from '../../api/bancos';
import type { GuiaListada } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { fechaLocalISO } from '../../components/formato';
import { useDialogos } from '../../components/useDialogos';
import { useUltimaRespuesta } from '../../api/useComando';

export function useGuias() {
  const { confirmar, dialogo } = useDialogos();
  const hoy = fechaLocalISO();
  const [desde, setDesde] = useState(hoy);
  const [hasta, setHasta] = useState(hoy);
  const [filtro, setFiltro] = useState<string | null>(null);
  const periodo = { fechaDesde: desde, fechaHasta: hasta };
  const lista = useComando('listar_guias_remision', filtro ? { ...periodo, estado: filtro } : periodo, { avisoError: 'Error al cargar guías: ' });
  const resumen = useComando('resumen_guias_remision', periodo, { avisoError: 'Error al cargar guías: ' });
  const bancos = useCuentasBanco();
  const filas = useUltimaRespuesta(lista.datos);
  const ultimoResumen = useUltimaRespuesta(resumen.datos);

  const recargar = () => {
    lista.recargar();
    resumen.recargar();
  };

  const rechazar = async (g: GuiaListada) => {
    if (!(await confirmar({ titulo: 'Rechazar', mensaje: 'Rechazar nota de entrega? No se movió stock (aún no recibida), no hay nada que devolver.', peligro: true }))) return;
    const r = await lista.ejecutar('cambiar_estado_guia', { guiaId: g.id!, nuevoEstado: 'RECHAZADA', itemsRecibidos: null }, { exito: 'Nota rechazada', releer: false });
    if (r.ok) recargar();
  };
  const pdf = (g: GuiaListada) => void lista.ejecutar('imprimir_guia_remision_pdf', { ventaId: g.id! }, { local: true, exito: 'PDF generado', releer: false });

  return {
    desde,
    hasta,
    elegirPeriodo: (d: string, h: string) => (setDesde(d), setHasta(h)),
    filtro,
    setFiltro,
    filas: filas ?? [],
    resumen: ultimoResumen ?? null,
    bancos,
    recargar,
    rechazar,
    pdf,
    dialogo,
  };
}

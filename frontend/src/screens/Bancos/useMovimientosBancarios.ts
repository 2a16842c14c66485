// The bank movements screen's state: the filters (a link from another screen
// brings its own period and state), the movements of the period, the details
// and voucher pictures opened (each fetched once, when its row first opens)
// and the verification of a sale's transfer.
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { DetalleMovimientoBancario, MovimientoBancario } from '../../api/comandos.gen';
import { useCuentasBanco } from '../../api/bancos';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import { useRefrescarAlActivar } from '../../app/tabs';
import { useDialogos } from '../../components/useDialogos';
import { useRuta } from '../../store';
import { claveMovimiento, fechasPeriodoBanco, filtrosDeConsulta, pasaFiltros, type FiltroTipo, type PeriodoBanco } from './reglasBancos';

export const RUTA = '/movimientos-bancarios';

const NINGUNO: MovimientoBancario[] = [];

// Movements per page; "Ver más" reads the next.
export const MOVIMIENTOS_POR_PAGINA = 200;
const SIN_CIFRAS = { ingresos: 0, egresos: 0, neto: 0, pendientes: 0, cuenta: 0 };

export function useMovimientosBancarios() {
  const { preguntar, dialogo } = useDialogos();
  const ruta = useRuta();
  const inicial = useMemo(() => filtrosDeConsulta(window.location.search), []);
  const [periodo, setPeriodo] = useState<PeriodoBanco>(inicial.periodo);
  const [desde, setDesde] = useState(inicial.desde);
  const [hasta, setHasta] = useState(inicial.hasta);
  const [estado, setEstado] = useState(inicial.estado);
  const [bancoId, setBancoId] = useState<number | null>(null);
  const [tipo, setTipo] = useState<FiltroTipo>('');
  const [abierto, setAbierto] = useState<string | null>(null);
  const [detalles, setDetalles] = useState<Record<string, DetalleMovimientoBancario>>({});
  const [comprobantes, setComprobantes] = useState<Record<string, string | null>>({});
  const [imagen, setImagen] = useState<string | null>(null);

  const bancos = useCuentasBanco().filter((b) => b.activa);
  const periodoPedido = { bancoId, fechaDesde: desde, fechaHasta: hasta };
  const lectura = usePaginas(
    'listar_movimientos_bancarios',
    periodoPedido,
    (m) => ({ despuesFecha: m.fecha, despuesTipo: m.tipo, despuesOrigenId: m.origen_id }),
    MOVIMIENTOS_POR_PAGINA,
    { avisoError: 'Error al cargar movimientos: ' },
  );
  // The figures of every movement of the period, as the back end adds them up.
  const totales = useComando('totales_movimientos_bancarios', periodoPedido, { avisoError: 'Error al cargar los totales: ' });
  const { ejecutar, recargar: recargarPagina } = lectura;
  const recargarTotales = totales.recargar;
  const recargar = useCallback(() => {
    recargarPagina();
    recargarTotales();
  }, [recargarPagina, recargarTotales]);
  // The movements on view stay while another period's are read, and when
  // they cannot be read.
  const movs = useUltimaRespuesta(lectura.filas) ?? NINGUNO;
  useRefrescarAlActivar(RUTA, recargar);

  useEffect(() => {
    if (ruta !== RUTA || !window.location.search) return;
    const f = filtrosDeConsulta(window.location.search);
    setPeriodo(f.periodo);
    setDesde(f.desde);
    setHasta(f.hasta);
    setEstado(f.estado);
  }, [ruta]);

  const elegirPeriodo = (p: PeriodoBanco) => {
    setPeriodo(p);
    const f = fechasPeriodoBanco(p);
    if (f) {
      setDesde(f.desde);
      setHasta(f.hasta);
    }
  };

  const cifras = useUltimaRespuesta(totales.datos) ?? SIN_CIFRAS;
  const visibles = useMemo(() => movs.filter((m) => pasaFiltros(m, tipo, estado)), [movs, tipo, estado]);

  const leerComprobante = async (m: MovimientoBancario, k: string) => {
    // Already an image address: the back end refuses what is no picture.
    const r = await ejecutar('obtener_comprobante_pago', { tipo: m.tipo, id: m.origen_id }, { avisoError: 'Error cargando comprobante: ', releer: false });
    if (r.ok) setComprobantes((x) => ({ ...x, [k]: r.datos }));
  };

  const alternar = async (m: MovimientoBancario) => {
    const k = claveMovimiento(m);
    if (abierto === k) {
      setAbierto(null);
      return;
    }
    setAbierto(k);
    if (detalles[k]) return;
    const r = await ejecutar('obtener_detalle_movimiento_bancario', { tipo: m.tipo, origenId: m.origen_id }, { avisoError: 'Error cargando detalle: ', releer: false });
    if (!r.ok) return;
    const d = r.datos;
    setDetalles((x) => ({ ...x, [k]: d }));
    if (d.tiene_comprobante) void leerComprobante(m, k);
  };

  const verificar = async (m: MovimientoBancario, aprobar: boolean) => {
    let motivo: string | null = null;
    if (!aprobar) {
      const r = await preguntar('Rechazar transferencia', 'Motivo del rechazo:');
      if (r === null || r.trim() === '') return;
      motivo = r;
    }
    const r = await ejecutar(
      'verificar_transferencia',
      { origen: m.tipo === 'VENTA' ? 'VENTA' : 'PAGO_MIXTO', origenId: m.origen_id, aprobar, motivo },
      { exito: aprobar ? 'Transferencia verificada' : 'Transferencia rechazada' },
    );
    if (!r.ok) return;
    recargarTotales();
    const k = claveMovimiento(m);
    setDetalles((x) => {
      const { [k]: _, ...resto } = x;
      return resto;
    });
    setAbierto(null);
  };

  return {
    filtros: { periodo, desde, hasta, estado, bancoId, tipo },
    elegirPeriodo,
    setDesde,
    setHasta,
    setEstado,
    setBancoId,
    setTipo,
    bancos,
    movs,
    cargando: lectura.cargando,
    hayMas: lectura.hayMas,
    leyendoMas: lectura.leyendoMas,
    verMas: lectura.verMas,
    cifras,
    visibles,
    abierto,
    detalles,
    comprobantes,
    alternar,
    verificar,
    imagen,
    setImagen,
    dialogo,
  };
}

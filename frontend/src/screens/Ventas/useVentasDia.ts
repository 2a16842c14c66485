// The sales of the day, of a date range (administrators) or of the cashier's
// session, with their summary, best sellers, low stock, credit notes and
// sales per day; read again when the range changes, when the screen comes
// back and after a sale.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { VentaListada } from '../../api/comandos.gen';
import { recargarConfig } from '../../api/config';
import { useComando, useUltimaRespuesta } from '../../api/useComando';
import { useRefrescarAlActivar } from '../../app/tabs';
import { fechaLocalISO } from '../../components/formato';

const SIN_LISTA: never[] = [];
// The sales of a day, a range or a cash session come a page at a time ("Ver
// más"): a busy day holds ten thousand, a month far more than a screen can
// draw, and the figures come from the back end's summary of the whole set.
export const VENTAS_POR_PAGINA = 100;

export function useVentasDia(esAdmin: boolean) {
  const hoy = fechaLocalISO();
  const [desde, setDesde] = useState(hoy);
  const [hasta, setHasta] = useState(hoy);
  const rango = desde !== hasta;
  const periodo = { fechaInicio: desde, fechaFin: hasta };
  const delDia = !esAdmin ? 'caja' : rango ? 'periodo' : 'dia';
  // The open session, for the filter of its own sales.
  const cajaQ = useComando('obtener_caja_abierta');
  const cajaId = cajaQ.datos?.id ?? null;

  // A cashier sees the sales of the session: both or nothing.
  const ventasCaja = useComando('listar_ventas_sesion_caja', { limite: VENTAS_POR_PAGINA }, { omitir: delDia !== 'caja' });
  const resumenCaja = useComando('resumen_sesion_caja', {}, { omitir: delDia !== 'caja' });
  const ncsCaja = useComando('listar_notas_credito_sesion_caja', {}, { omitir: delDia !== 'caja' });
  // An administrator, the sales of a day or of a range.
  const ventasDia = useComando('listar_ventas_dia', { fecha: desde, limite: VENTAS_POR_PAGINA }, { omitir: delDia !== 'dia' });
  const resumenDia = useComando('resumen_diario', { fecha: desde }, { omitir: delDia !== 'dia' });
  const ventasPeriodo = useComando('listar_ventas_periodo', { ...periodo, limite: VENTAS_POR_PAGINA }, { omitir: delDia !== 'periodo' });
  const resumenPeriodo = useComando('resumen_periodo', periodo, { omitir: delDia !== 'periodo' });
  const porDiaQ = useComando('ventas_por_dia', periodo, { omitir: delDia !== 'periodo' });
  const masVendidosQ = useComando('productos_mas_vendidos_reporte', { fechaInicio: desde, fechaFin: rango ? hasta : desde, limite: 10 }, { omitir: !esAdmin });
  const stockBajoQ = useComando('alertas_stock_bajo', {}, { omitir: !esAdmin });
  const ncsDiaQ = useComando('listar_notas_credito_dia', { fecha: desde }, { omitir: !esAdmin });

  const cajaFallo = ventasCaja.error !== null || resumenCaja.error !== null;
  const primeraCaja = cajaFallo ? SIN_LISTA : ventasCaja.datos;
  const primeraPeriodo = useUltimaRespuesta(ventasPeriodo.datos);
  const primeraDia = useUltimaRespuesta(ventasDia.datos);
  const primera = delDia === 'caja' ? primeraCaja : delDia === 'dia' ? primeraDia : primeraPeriodo;
  // The pages read after the first, for the first page they follow: a first
  // page read again (another day, a sale, the screen back) drops them.
  const [mas, setMas] = useState<{ de: readonly VentaListada[]; filas: VentaListada[]; hayMas: boolean } | null>(null);
  const propias = mas !== null && primera !== undefined && mas.de === primera ? mas : null;
  const filas = useMemo(() => (primera === undefined ? SIN_LISTA : propias ? [...primera, ...propias.filas] : primera), [primera, propias]);
  const hayMas = propias ? propias.hayMas : (primera?.length ?? 0) >= VENTAS_POR_PAGINA;
  const resumenAdmin = useUltimaRespuesta(resumenDia.datos) ?? null;
  const resumen = delDia === 'caja' ? (cajaFallo ? null : (resumenCaja.datos ?? null)) : delDia === 'dia' ? resumenAdmin : null;
  const periodoAdmin = useUltimaRespuesta(resumenPeriodo.datos) ?? null;
  const resumenDelPeriodo = delDia === 'periodo' ? periodoAdmin : null;
  const masVendidos = useUltimaRespuesta(masVendidosQ.datos) ?? SIN_LISTA;
  const stockBajo = useUltimaRespuesta(stockBajoQ.datos) ?? null;
  // A list of credit notes whose read failed shows empty.
  const ncsLeidas = useUltimaRespuesta(ncsDiaQ.datos) ?? SIN_LISTA;
  const ncsAdmin = ncsDiaQ.error !== null ? SIN_LISTA : ncsLeidas;
  const ncsDia = delDia === 'caja' ? (cajaFallo || ncsCaja.error !== null ? SIN_LISTA : (ncsCaja.datos ?? SIN_LISTA)) : ncsAdmin;
  const porDiaLeido = useUltimaRespuesta(porDiaQ.datos) ?? SIN_LISTA;
  const porDia = delDia === 'periodo' && porDiaQ.error === null ? porDiaLeido : SIN_LISTA;

  const lecturas = [ventasCaja, resumenCaja, ncsCaja, ventasDia, resumenDia, ventasPeriodo, resumenPeriodo, porDiaQ, masVendidosQ, stockBajoQ, ncsDiaQ];
  const releer = useRef(() => {});
  releer.current = () => {
    for (const l of lecturas) l.recargar();
  };
  const cargar = useCallback(async () => releer.current(), []);

  useRefrescarAlActivar('/ventas', () => void cargar());
  useEffect(() => {
    const f = () => void cargar();
    window.addEventListener('zarquentovila:venta-completada', f);
    return () => window.removeEventListener('zarquentovila:venta-completada', f);
  }, [cargar]);
  useEffect(() => {
    recargarConfig().catch(() => {});
  }, []);

  // The rows as they are now, after an e-mail went out: they are read again
  // on view, and the caller gets them to see whether that sale's mail left.
  const { leer } = ventasDia;
  const releerFilas = async () => {
    const limite = Math.max(VENTAS_POR_PAGINA, filas.length);
    const leidas =
      delDia === 'periodo'
        ? await leer('listar_ventas_periodo', { ...periodo, limite })
        : delDia === 'dia'
          ? await leer('listar_ventas_dia', { fecha: desde, limite })
          : await leer('listar_ventas_sesion_caja', { limite });
    (delDia === 'periodo' ? ventasPeriodo : delDia === 'dia' ? ventasDia : ventasCaja).recargar();
    return leidas ?? [];
  };

  // The next page of the list on view, after the last sale shown (the day's
  // list holds its voided sales after the others, so it says which part the
  // last one was of).
  const [leyendoMas, setLeyendoMas] = useState(false);
  const verMas = async () => {
    const ultima = filas[filas.length - 1];
    const base = primera;
    if (!ultima || ultima.id == null || leyendoMas || !hayMas || base === undefined) return;
    setLeyendoMas(true);
    const despues = { limite: VENTAS_POR_PAGINA, despuesFecha: ultima.fecha, despuesId: ultima.id };
    const pagina =
      delDia === 'periodo'
        ? await leer('listar_ventas_periodo', { ...periodo, ...despues })
        : delDia === 'dia'
          ? await leer('listar_ventas_dia', { fecha: desde, despuesAnulada: ultima.anulada ?? 0, ...despues })
          : await leer('listar_ventas_sesion_caja', despues);
    setLeyendoMas(false);
    if (pagina === undefined) return;
    setMas((m) => ({ de: base, filas: [...(m !== null && m.de === base ? m.filas : []), ...pagina], hayMas: pagina.length >= VENTAS_POR_PAGINA }));
  };

  const cambiarRango = (d: string, h: string) => {
    setDesde(d);
    setHasta(h);
  };

  return { desde, hasta, rango, cambiarRango, filas, hayMas, verMas, leyendoMas, resumen, periodo: resumenDelPeriodo, masVendidos, stockBajo, ncsDia, porDia, cajaId, cargar, releerFilas };
}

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
// A range's sales come a page at a time ("Ver más"): a busy month holds far
// more than a screen can draw, and its figures come from the period's summary.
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
  const ventasCaja = useComando('listar_ventas_sesion_caja', {}, { omitir: delDia !== 'caja' });
  const resumenCaja = useComando('resumen_sesion_caja', {}, { omitir: delDia !== 'caja' });
  const ncsCaja = useComando('listar_notas_credito_sesion_caja', {}, { omitir: delDia !== 'caja' });
  // An administrator, the sales of a day or of a range.
  const ventasDia = useComando('listar_ventas_dia', { fecha: desde }, { omitir: delDia !== 'dia' });
  const resumenDia = useComando('resumen_diario', { fecha: desde }, { omitir: delDia !== 'dia' });
  const ventasPeriodo = useComando('listar_ventas_periodo', { ...periodo, limite: VENTAS_POR_PAGINA }, { omitir: delDia !== 'periodo' });
  const resumenPeriodo = useComando('resumen_periodo', periodo, { omitir: delDia !== 'periodo' });
  const porDiaQ = useComando('ventas_por_dia', periodo, { omitir: delDia !== 'periodo' });
  const masVendidosQ = useComando('productos_mas_vendidos_reporte', { fechaInicio: desde, fechaFin: rango ? hasta : desde, limite: 10 }, { omitir: !esAdmin });
  const stockBajoQ = useComando('alertas_stock_bajo', {}, { omitir: !esAdmin });
  const ncsDiaQ = useComando('listar_notas_credito_dia', { fecha: desde }, { omitir: !esAdmin });

  const cajaFallo = ventasCaja.error !== null || resumenCaja.error !== null;
  const filasCaja = cajaFallo ? SIN_LISTA : ventasCaja.datos;
  // The pages read after the first, until the first is read again.
  const [masPeriodo, setMasPeriodo] = useState<{ filas: VentaListada[]; hayMas: boolean } | null>(null);
  useEffect(() => setMasPeriodo(null), [ventasPeriodo.datos]);
  const primeraPeriodo = useUltimaRespuesta(ventasPeriodo.datos);
  const filasPeriodo = useMemo(() => (primeraPeriodo && masPeriodo ? [...primeraPeriodo, ...masPeriodo.filas] : primeraPeriodo), [primeraPeriodo, masPeriodo]);
  const hayMas = delDia === 'periodo' && (masPeriodo ? masPeriodo.hayMas : (primeraPeriodo?.length ?? 0) >= VENTAS_POR_PAGINA);
  const filasDia = useUltimaRespuesta(ventasDia.datos);
  const filasAdmin = (rango ? filasPeriodo : filasDia) ?? SIN_LISTA;
  const filas = delDia === 'caja' ? (filasCaja ?? SIN_LISTA) : filasAdmin;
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
    const filas =
      delDia === 'periodo'
        ? await leer('listar_ventas_periodo', { ...periodo, limite: Math.max(VENTAS_POR_PAGINA, filasPeriodo?.length ?? 0) })
        : delDia === 'dia'
          ? await leer('listar_ventas_dia', { fecha: desde })
          : await leer('listar_ventas_sesion_caja', {});
    (delDia === 'periodo' ? ventasPeriodo : delDia === 'dia' ? ventasDia : ventasCaja).recargar();
    return filas ?? [];
  };

  // The next page of the range, after the last sale shown.
  const [leyendoMas, setLeyendoMas] = useState(false);
  const verMas = async () => {
    const ultima = filasPeriodo?.[filasPeriodo.length - 1];
    if (!ultima || ultima.id == null || leyendoMas) return;
    setLeyendoMas(true);
    const pagina = await leer('listar_ventas_periodo', { ...periodo, limite: VENTAS_POR_PAGINA, despuesFecha: ultima.fecha, despuesId: ultima.id });
    setLeyendoMas(false);
    if (pagina === undefined) return;
    setMasPeriodo((m) => ({ filas: [...(m?.filas ?? []), ...pagina], hayMas: pagina.length >= VENTAS_POR_PAGINA }));
  };

  const cambiarRango = (d: string, h: string) => {
    setDesde(d);
    setHasta(h);
  };

  return { desde, hasta, rango, cambiarRango, filas, hayMas, verMas, leyendoMas, resumen, periodo: resumenDelPeriodo, masVendidos, stockBajo, ncsDia, porDia, cajaId, cargar, releerFilas };
}

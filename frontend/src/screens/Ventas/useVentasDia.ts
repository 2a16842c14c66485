// The sales of the day, of a date range (administrators) or of the cashier's
// session, with their summary, best sellers, low stock, credit notes and
// sales per day; read again when the range changes, when the screen comes
// back and after a sale.
import { useCallback, useEffect, useRef, useState } from 'react';
import { recargarConfig } from '../../api/config';
import type { NotaCredito, ProductoVendido, ResumenDiario, ResumenPeriodo, StockBajo, VentaListada, VentasDelDia } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useRefrescarAlActivar } from '../../app/tabs';
import { comando } from '../../bridge';
import { fechaLocalISO } from '../../components/formato';

// A list whose read failed shows empty.
export async function listaO<T>(p: Promise<T[]>): Promise<T[]> {
  try {
    return await p;
  } catch {
    return [];
  }
}

export function useVentasDia(esAdmin: boolean) {
  const hoy = fechaLocalISO();
  const [desde, setDesde] = useState(hoy);
  const [hasta, setHasta] = useState(hoy);
  const rango = desde !== hasta;
  const [filas, setFilas] = useState<VentaListada[]>([]);
  const [resumen, setResumen] = useState<ResumenDiario | null>(null);
  const [periodo, setPeriodo] = useState<ResumenPeriodo | null>(null);
  const [masVendidos, setMasVendidos] = useState<ProductoVendido[]>([]);
  const [stockBajo, setStockBajo] = useState<StockBajo[]>([]);
  const [ncsDia, setNcsDia] = useState<NotaCredito[]>([]);
  const [porDia, setPorDia] = useState<VentasDelDia[]>([]);
  // The open session, for the filter of its own sales.
  const cajaId = useComando('obtener_caja_abierta').datos?.id ?? null;

  // Only the latest load reaches the screen: changing both dates starts two.
  const vuelta = useRef(0);
  const cargar = useCallback(async () => {
    const mia = ++vuelta.current;
    const vigente = () => mia === vuelta.current;
    if (!esAdmin) {
      try {
        const [v, r] = await Promise.all([comando('listar_ventas_sesion_caja'), comando('resumen_sesion_caja')]);
        const n = await listaO(comando('listar_notas_credito_sesion_caja'));
        if (!vigente()) return;
        setFilas(v);
        setResumen(r);
        setNcsDia(n);
      } catch {
        if (!vigente()) return;
        setFilas([]);
        setNcsDia([]);
        setResumen(null);
      }
      setPeriodo(null);
      return;
    }
    try {
      if (rango) {
        const [v, p, top, bajo, n, dias] = await Promise.all([
          comando('listar_ventas_periodo', { fechaInicio: desde, fechaFin: hasta }),
          comando('resumen_periodo', { fechaInicio: desde, fechaFin: hasta }),
          comando('productos_mas_vendidos_reporte', { fechaInicio: desde, fechaFin: hasta, limite: 10 }),
          comando('alertas_stock_bajo'),
          listaO(comando('listar_notas_credito_dia', { fecha: desde })),
          listaO(comando('ventas_por_dia', { fechaInicio: desde, fechaFin: hasta })),
        ]);
        if (!vigente()) return;
        setFilas(v);
        setPeriodo(p);
        setResumen(null);
        setMasVendidos(top);
        setStockBajo(bajo);
        setNcsDia(n);
        setPorDia(dias);
      } else {
        const [v, r, top, bajo, n] = await Promise.all([
          comando('listar_ventas_dia', { fecha: desde }),
          comando('resumen_diario', { fecha: desde }),
          comando('productos_mas_vendidos_reporte', { fechaInicio: desde, fechaFin: desde, limite: 10 }),
          comando('alertas_stock_bajo'),
          listaO(comando('listar_notas_credito_dia', { fecha: desde })),
        ]);
        if (!vigente()) return;
        setFilas(v);
        setResumen(r);
        setPeriodo(null);
        setMasVendidos(top);
        setStockBajo(bajo);
        setNcsDia(n);
        setPorDia([]);
      }
    } catch {
      // A failed read leaves what is on view.
    }
  }, [esAdmin, rango, desde, hasta]);

  useEffect(() => {
    void cargar();
  }, [cargar]);
  useRefrescarAlActivar('/ventas', () => void cargar());
  useEffect(() => {
    const f = () => void cargar();
    window.addEventListener('zarquentovila:venta-completada', f);
    return () => window.removeEventListener('zarquentovila:venta-completada', f);
  }, [cargar]);
  useEffect(() => {
    recargarConfig().catch(() => {});
  }, []);

  // The rows as they are now, after an e-mail went out, without reading the rest.
  const releerFilas = async () => {
    const lista = rango
      ? await comando('listar_ventas_periodo', { fechaInicio: desde, fechaFin: hasta })
      : esAdmin
        ? await comando('listar_ventas_dia', { fecha: desde })
        : await comando('listar_ventas_sesion_caja');
    setFilas(lista);
    return lista;
  };

  const cambiarRango = (d: string, h: string) => {
    setDesde(d);
    setHasta(h);
  };

  return { desde, hasta, rango, cambiarRango, filas, resumen, periodo, masVendidos, stockBajo, ncsDia, porDia, cajaId, cargar, releerFilas };
}

// What the start screen reads: for administrators the day's figures, the
// week, best sellers, last sales, low stock, debtors and the alerts; for other
// users only whether their drawer is open. Everything is read again when the
// tab comes back and when a sale or the drawer changes. A figure that cannot
// be read shows as none (zero, empty), as the day had nothing.
import { useEffect, useRef, useState } from 'react';
import { useComando, type Lectura } from '../../api';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { fechaLocalISO } from '../../components/formato';
import { haceDias } from '../Ventas/reglasVentas';

// The reply, or `porDefecto` while it cannot be read or says nothing.
// No overdue payable (or none that could be read).
const SIN_VENCIDOS = { pagos: [], total: 0 };
// The low stock before it is read (or when it cannot be): nothing to show.
const SIN_STOCK_BAJO = { total: 0, primeros: [], sin_stock: { total: 0, primeros: [] }, bajo: { total: 0, primeros: [] } };

function valor<T, D>(l: Lectura<T>, porDefecto: D): NonNullable<T> | D {
  if (l.error !== null) return porDefecto;
  return l.datos ?? porDefecto;
}

// Whether the reply, or its failure, has come.
const leida = (l: Lectura<unknown>) => l.datos !== undefined || l.error !== null;

export function useDashboard() {
  const { esAdmin, tienePermiso } = useSesion();
  const verCompras = esAdmin || tienePermiso('gestionar_compras');
  const verInventario = esAdmin || tienePermiso('gestionar_inventario');
  const verStock = verInventario || tienePermiso('gestionar_productos');
  const hoy = fechaLocalISO();
  // The shop's figures are read where they are kept: a client till shows its
  // administrator the drawer only, and says where the figures are seen.
  const cifras = esAdmin && seHaceEnEstaCaja('resumen_diario');
  const soloAdmin = { omitir: !cifras };

  const cajaC = useComando('obtener_caja_abierta');
  const hoyC = useComando('resumen_diario', { fecha: hoy }, soloAdmin);
  const ayerC = useComando('resumen_diario_ayer', {}, soloAdmin);
  const porCobrarC = useComando('resumen_fiados_pendientes', {}, soloAdmin);
  const stockC = useComando('alertas_stock_bajo', {}, soloAdmin);
  const diasC = useComando('ventas_por_dia', { fechaInicio: haceDias(6), fechaFin: hoy }, soloAdmin);
  const topC = useComando('productos_mas_vendidos_reporte', { fechaInicio: hoy, fechaFin: hoy, limite: 10 }, soloAdmin);
  const ultimasC = useComando('ultimas_ventas_dia', { limite: 5 }, soloAdmin);
  const deudoresC = useComando('resumen_deudores', {}, soloAdmin);
  // The alerts come on their own; the screen does not wait for them.
  const vencidosC = useComando('alertas_pagos_vencidos', {}, { omitir: !cifras || !verCompras });
  const caducidadC = useComando('alertas_caducidad', {}, soloAdmin);
  const transferenciasC = useComando('contar_transferencias_pendientes', {}, soloAdmin);

  const principales = [cajaC, hoyC, ayerC, porCobrarC, stockC, diasC, topC, ultimasC, deudoresC];
  const recargar = () => {
    for (const l of [...principales, vencidosC, caducidadC, transferenciasC]) l.recargar();
  };
  useRefrescarAlActivar('/', recargar);
  const recargarRef = useRef(recargar);
  recargarRef.current = recargar;
  useEffect(() => {
    const f = () => recargarRef.current();
    window.addEventListener('zarquentovila:venta-completada', f);
    window.addEventListener('zarquentovila:caja-cambio', f);
    return () => {
      window.removeEventListener('zarquentovila:venta-completada', f);
      window.removeEventListener('zarquentovila:caja-cambio', f);
    };
  }, []);

  const caja = valor(cajaC, null);
  // A drawer opened on an earlier day is pointed out each time it is read.
  const [cajaVieja, setCajaVieja] = useState(false);
  const cajaTerminada = leida(cajaC) && !cajaC.cargando;
  const apertura = caja ? (caja.fecha_apertura ?? '').slice(0, 10) : null;
  useEffect(() => {
    if (cajaTerminada) setCajaVieja(apertura !== null && apertura < hoy);
  }, [cajaTerminada, cajaC.datos, cajaC.error]);

  const caducidad = caducidadC.datos;
  return {
    esAdmin,
    cifras,
    cifrasEnLaCajaPrincipal: esAdmin && !cifras,
    verCompras,
    verInventario,
    verStock,
    listo: cifras ? principales.every(leida) : leida(cajaC),
    caja,
    hoy: valor(hoyC, null),
    ayer: valor(ayerC, null),
    porCobrar: valor(porCobrarC, 0),
    stock: valor(stockC, SIN_STOCK_BAJO),
    dias: valor(diasC, []),
    top: valor(topC, []),
    ultimas: valor(ultimasC, []),
    deudores: valor(deudoresC, []),
    vencidos: valor(vencidosC, SIN_VENCIDOS),
    caducidad: { vencidos: Number(caducidad?.vencidos) || 0, por_vencer: Number(caducidad?.por_vencer) || 0 },
    transferencias: Number(transferenciasC.datos) || 0,
    contarTransferencias: transferenciasC.recargar,
    cajaVieja,
    cerrarCajaVieja: () => setCajaVieja(false),
  };
}

export type Tablero = ReturnType<typeof useDashboard>;

// The sale screen's keys, which the window sends as events (F9 charge, F8
// exact amount, new sale, drafts, quotations, delivery notes, recent
// documents), and the change of the cash session made on another screen.
import { useEffect, useRef } from 'react';
import type { Carrito } from './useCarrito';
import type { useCobro } from './useCobro';
import type { useDocumentos } from './useDocumentos';

interface Opciones {
  visible: boolean;
  carrito: Carrito;
  cobro: ReturnType<typeof useCobro>;
  docs: ReturnType<typeof useDocumentos>;
  nuevaVenta: () => void;
  recargarCaja: () => void;
}

export function useTeclasVenta({ visible, carrito, cobro, docs, nuevaVenta, recargarCaja }: Opciones) {
  const a = { cobrarVenta: cobro.cobrarVenta, montoExacto: cobro.montoExacto, nuevaVenta, docs, recargarCaja, aplicarEdiciones: carrito.aplicarEdiciones };
  const acciones = useRef(a);
  acciones.current = a;
  // Every way of charging applies the quantities still being typed first;
  // the charge then runs with the screen as it is after them. Both reach the
  // screen's latest functions through `acciones`, so the window's keys can
  // hold the ones of the first drawing.
  const cobrar = useRef((recibidoTexto?: string) => {
    if (!acciones.current.aplicarEdiciones()) return;
    void acciones.current.cobrarVenta(recibidoTexto);
  }).current;
  const exacto = useRef(() => {
    if (!acciones.current.aplicarEdiciones()) return;
    acciones.current.montoExacto();
  }).current;
  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  useEffect(() => {
    // The keys reach every open screen; only the one in front answers.
    const si = (f: () => void) => () => {
      if (visibleRef.current) f();
    };
    const mapa: [string, () => void][] = [
      ['pos-cobrar', si(() => cobrar())],
      ['pos-monto-exacto', si(() => exacto())],
      ['pos-nueva-venta', si(() => acciones.current.nuevaVenta())],
      ['pos-guardar-borrador', si(() => void acciones.current.docs.guardarDocumento('borrador'))],
      ['pos-guardar-cotizacion', si(() => void acciones.current.docs.guardarDocumento('cotizacion'))],
      ['pos-guardar-guia', si(() => acciones.current.docs.abrirNotaEntrega())],
      ['pos-guia-remision', si(() => acciones.current.docs.abrirNotaEntrega())],
      ['pos-recientes', si(() => acciones.current.docs.setRecientes(true))],
      ['zarquentovila:caja-cambio', () => acciones.current.recargarCaja()],
    ];
    for (const [n, f] of mapa) window.addEventListener(n, f);
    return () => {
      for (const [n, f] of mapa) window.removeEventListener(n, f);
    };
  }, [cobrar, exacto]);
  return { cobrar, exacto };
}

// A product's 36-pixel thumbnail. Pictures are read the first time a row
// comes within 100 pixels of view, once per page life, and kept in one cache
// that every thumbnail shares.
import { useEffect, useRef, useState } from 'react';
import { useComando } from '../../api/useComando';

const SIN_IMAGEN = Symbol('sin-imagen');
const cache = new Map<number, string | typeof SIN_IMAGEN>();

// Forgets a product's picture (after it changed on the form).
export function olvidarMiniatura(id: number): void {
  cache.delete(id);
}

export default function MiniaturaProducto({ id, tieneImagen }: { id: number; tieneImagen: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const guardada = cache.get(id);
  const [cerca, setCerca] = useState(false);
  const lectura = useComando('obtener_producto', { id }, { omitir: !tieneImagen || guardada !== undefined || !cerca });
  // A product that cannot be read shows no picture rather than waiting forever.
  const leida = lectura.datos !== undefined ? lectura.datos?.imagen || SIN_IMAGEN : lectura.error !== null ? SIN_IMAGEN : undefined;
  const img = guardada ?? leida;

  useEffect(() => {
    if (leida !== undefined) cache.set(id, leida);
  }, [id, leida]);

  useEffect(() => {
    if (!tieneImagen || img !== undefined || cerca) return;
    const el = ref.current;
    if (!el) return;
    const obs = new IntersectionObserver(
      (entradas) => {
        if (!entradas.some((e) => e.isIntersecting)) return;
        obs.disconnect();
        setCerca(true);
      },
      { rootMargin: '100px' },
    );
    obs.observe(el);
    return () => obs.disconnect();
  }, [tieneImagen, img, cerca]);

  if (!tieneImagen || img === SIN_IMAGEN)
    return (
      <div className="pr-mini vacia" title="Sin imagen" ref={ref}>
        📦
      </div>
    );
  if (img === undefined)
    return (
      <div className="pr-mini" ref={ref}>
        ⏳
      </div>
    );
  return (
    <div className="pr-mini" ref={ref}>
      <img src={`data:image/png;base64,${img}`} alt="" />
    </div>
  );
}

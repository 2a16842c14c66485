// A product's 36-pixel thumbnail. Pictures are read the first time a row
// comes within 100 pixels of view, once per page life, and kept in one cache
// that every thumbnail shares.
import { useEffect, useRef, useState } from 'react';
import { comando } from '../../bridge';

const SIN_IMAGEN = Symbol('sin-imagen');
const cache = new Map<number, string | typeof SIN_IMAGEN>();
const pedidas = new Map<number, Promise<string | typeof SIN_IMAGEN>>();

function pedir(id: number): Promise<string | typeof SIN_IMAGEN> {
  let p = pedidas.get(id);
  if (!p) {
    p = comando('obtener_producto', { id }).then(
      (r) => (r?.imagen ? r.imagen : SIN_IMAGEN),
      () => SIN_IMAGEN,
    );
    p.then((v) => cache.set(id, v));
    pedidas.set(id, p);
  }
  return p;
}

// Forgets a product's picture (after it changed on the form).
export function olvidarMiniatura(id: number): void {
  cache.delete(id);
  pedidas.delete(id);
}

export default function MiniaturaProducto({ id, tieneImagen }: { id: number; tieneImagen: boolean }) {
  const ref = useRef<HTMLDivElement>(null);
  const [img, setImg] = useState<string | typeof SIN_IMAGEN | undefined>(() => cache.get(id));

  useEffect(() => {
    if (!tieneImagen || img !== undefined) return;
    const el = ref.current;
    if (!el) return;
    let vivo = true;
    const obs = new IntersectionObserver(
      (entradas) => {
        if (!entradas.some((e) => e.isIntersecting)) return;
        obs.disconnect();
        void pedir(id).then((v) => {
          if (vivo) setImg(v);
        });
      },
      { rootMargin: '100px' },
    );
    obs.observe(el);
    return () => {
      vivo = false;
      obs.disconnect();
    };
  }, [id, tieneImagen, img]);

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

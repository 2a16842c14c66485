// The product's picture on its form: loaded from a file, dropped on the box
// or pasted anywhere outside a text field. A stored product's picture is
// stored at once (and its thumbnail forgotten); a new one's goes with the save.
import { useEffect, useRef, useState } from 'react';
import { useComando } from '../../api/useComando';
import { dataUrlDeArchivo, elegirArchivo, subirArchivo } from '../../components/archivos';
import { useToast } from '../../components/Toast';
import { olvidarMiniatura } from './MiniaturaProducto';
import { mimeImagen } from './reglasProducto';
import { tamanoArchivo } from '../../components/formato';

const EXTENSIONES = ['png', 'jpg', 'jpeg', 'webp', 'gif', 'bmp', 'avif', 'svg', 'ico', 'heic'];
const MAX_IMAGEN = 5 * 1024 * 1024;

interface Props {
  // The stored product's id; null for a product not stored yet.
  productoId: number | null;
  imagen: string | null | undefined;
  onImagen: (b64: string | null) => void;
}

export default function ImagenProducto({ productoId, imagen, onImagen }: Props) {
  const { toastError } = useToast();
  // Loading a file shows the box busy; removing or pasting does not.
  const carga = useComando();
  const otras = useComando();
  const [arrastrando, setArrastrando] = useState(false);

  const ponerImagenDeArchivo = (f: File, origen: 'archivo' | 'arrastre') => {
    const ext = (f.name.split('.').pop() ?? '').toLowerCase();
    if (!EXTENSIONES.includes(ext)) {
      toastError(`Formato no soportado: .${ext}. Use: ${EXTENSIONES.join(', ')}`);
      return;
    }
    const avisoError = origen === 'arrastre' ? 'No se pudo cargar la imagen arrastrada: ' : 'Error: ';
    void carga.hacer(
      async () => {
        const archivo = await subirArchivo(f);
        const r = productoId !== null ? await carga.ejecutar('cargar_imagen_producto', { id: productoId, archivo }, { avisoError }) : await carga.ejecutar('leer_imagen_archivo', { archivo }, { avisoError });
        if (!r.ok) return;
        onImagen(r.datos);
        if (productoId !== null) olvidarMiniatura(productoId);
      },
      { avisoError },
    );
  };

  const elegirImagen = async () => {
    const f = await elegirArchivo(EXTENSIONES.map((e) => `.${e}`).join(','));
    if (f) ponerImagenDeArchivo(f, 'archivo');
  };

  const quitarImagen = async () => {
    if (productoId !== null) {
      const r = await otras.ejecutar('eliminar_imagen_producto', { id: productoId });
      if (!r.ok) return;
      olvidarMiniatura(productoId);
    }
    onImagen(null);
  };

  // Pasting a picture anywhere outside a text field.
  const alPegar = useRef<(e: ClipboardEvent) => void>(() => {});
  alPegar.current = (e: ClipboardEvent) => {
    const t = e.target as HTMLElement | null;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;
    const item = [...(e.clipboardData?.items ?? [])].find((i) => i.type.startsWith('image/'));
    const f = item?.getAsFile();
    if (!f) return;
    e.preventDefault();
    if (f.size > MAX_IMAGEN) {
      toastError(`La imagen pesa ${tamanoArchivo(f.size)}. Máximo 5 MB.`);
      return;
    }
    const avisoError = 'No se pudo cargar la imagen (portapapeles): ';
    void otras.hacer(
      async () => {
        const b64 = (await dataUrlDeArchivo(f)).split(',')[1] ?? '';
        if (productoId === null) return onImagen(b64);
        const r = await otras.ejecutar('guardar_imagen_producto_b64', { id: productoId, base64: b64 }, { avisoError });
        if (r.ok) onImagen(r.datos);
      },
      { avisoError },
    );
  };
  useEffect(() => {
    const h = (e: Event) => alPegar.current(e as ClipboardEvent);
    document.addEventListener('paste', h);
    return () => document.removeEventListener('paste', h);
  }, []);

  const imagenOcupada = carga.ocupada;
  return (
    <div className="gs-tarjeta">
      <h3>Imagen del producto</h3>
      <div
        className="pf-imagen"
        onDragOver={(e) => {
          e.preventDefault();
          setArrastrando(true);
        }}
        onDragLeave={() => setArrastrando(false)}
        onDrop={(e) => {
          e.preventDefault();
          setArrastrando(false);
          const f = e.dataTransfer.files?.[0];
          if (f) ponerImagenDeArchivo(f, 'arrastre');
        }}
      >
        <div className={`pf-imagen-vista${arrastrando ? ' arrastrando' : ''}`} data-testid="vista-imagen">
          {imagenOcupada ? '...' : imagen ? <img src={`data:${mimeImagen(imagen)};base64,${imagen}`} alt="Imagen del producto" /> : arrastrando ? '📥 Suelta aquí' : 'Sin imagen'}
        </div>
        <div className="gs-acciones" style={{ flexDirection: 'column', alignItems: 'stretch' }}>
          <button type="button" className="btn btn-secundario gs-chico" disabled={imagenOcupada} onClick={() => void elegirImagen()}>
            {imagenOcupada ? '...' : imagen ? 'Cambiar' : 'Cargar imagen'}
          </button>
          {imagen && (
            <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void quitarImagen()}>
              Quitar
            </button>
          )}
        </div>
      </div>
      <p className="gs-nota">
        💡 Puede <b>cargar archivo</b>, <b>arrastrar</b> o <b>pegar (Ctrl+V)</b> una imagen.
        <br />
        Formatos: PNG, JPG, WebP, GIF, BMP, AVIF, SVG. Hasta <b>5 MB</b> — se reduce automáticamente al máx táctil del POS.
      </p>
    </div>
  );
}

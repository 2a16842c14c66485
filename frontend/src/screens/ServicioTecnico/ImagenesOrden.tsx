// An order's photographs: one is added with its kind (general, before,
// after), reduced before it is sent, and any is deleted.
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import { reducirComprobante } from '../../components/reducirComprobante';

const TIPOS_IMAGEN = [
  { valor: 'GENERAL', etiqueta: 'General' },
  { valor: 'ANTES', etiqueta: 'Antes' },
  { valor: 'DESPUES', etiqueta: 'Después' },
];

export default function ImagenesOrden({ ordenId }: { ordenId: number }) {
  const leidas = useComando('listar_imagenes_orden', { ordenId }, { avisoError: 'Error: ' });
  const imagenes = leidas.datos ?? [];
  const [tipoImagen, setTipoImagen] = useState('GENERAL');

  // A picture that cannot be read is told like a refused upload.
  const subirImagen = (f: File | undefined) =>
    leidas.hacer(async () => {
      if (!f) return;
      const dataUrl = await reducirComprobante(f);
      await leidas.ejecutar(
        'agregar_imagen_orden',
        { ordenId, tipo: tipoImagen, imagenBase64: dataUrl.slice(dataUrl.indexOf(',') + 1), descripcion: null },
        { exito: 'Imagen subida' },
      );
    });

  const borrarImagen = (imagenId: number) => leidas.ejecutar('eliminar_imagen_orden', { imagenId });

  return (
    <section className="gs-seccion">
      <h4>📷 Imágenes ({imagenes.length})</h4>
      <div className="gs-barra">
        <select aria-label="Tipo de imagen" value={tipoImagen} onChange={(e) => setTipoImagen(e.target.value)}>
          {TIPOS_IMAGEN.map((t) => (
            <option key={t.valor} value={t.valor}>
              {t.etiqueta}
            </option>
          ))}
        </select>
        <input
          type="file"
          accept="image/*"
          aria-label="Subir imagen"
          onChange={(e) => {
            void subirImagen(e.target.files?.[0]);
            e.target.value = '';
          }}
        />
      </div>
      <div className="st-miniaturas">
        {imagenes.map((im) => (
          <figure key={im.id} className="st-miniatura" data-testid="imagen-orden">
            <img src={`data:image/jpeg;base64,${im.imagen_base64}`} alt={im.descripcion ?? im.tipo} />
            <figcaption>{TIPOS_IMAGEN.find((t) => t.valor === im.tipo)?.etiqueta ?? im.tipo}</figcaption>
            <button type="button" className="btn-x" aria-label="Eliminar imagen" onClick={() => void borrarImagen(im.id)}>
              ×
            </button>
          </figure>
        ))}
      </div>
    </section>
  );
}

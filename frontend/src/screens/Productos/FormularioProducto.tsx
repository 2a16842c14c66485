// The product form: the product's own fields, its prices per list, initial
// stock (optionally in packs), picture, type and controls, and the sections
// of combos, sale presentations, serial numbers and expiry batches. One save
// stores all of it in a single back-end command, so a failure never leaves a
// half-saved product behind a form that still says "new".
import { useRef, useState, type KeyboardEvent } from 'react';
import type { Categoria, ListaPrecio, Producto, TipoDeUnidad } from '../../api/comandos.gen';
import { cifra, dinero } from '../../components/formato';
import DatosProducto from './DatosProducto';
import DialogoAjusteStock from './DialogoAjusteStock';
import ImagenProducto from './ImagenProducto';
import SeccionCombo from './SeccionCombo';
import SeccionLotes from './SeccionLotes';
import SeccionPresentaciones from './SeccionPresentaciones';
import SeccionSeries from './SeccionSeries';
import TipoProducto from './TipoProducto';
import { useFormularioProducto } from './useFormularioProducto';

interface Props {
  producto: Producto | null;
  categorias: Categoria[];
  listas: ListaPrecio[];
  tipos: TipoDeUnidad[];
  verCostos: boolean;
  usuario: string;
  onGuardado: () => void;
  onCancelar: () => void;
}

export default function FormularioProducto({ producto, categorias, listas, tipos, verCostos, usuario, onGuardado, onCancelar }: Props) {
  const f = useFormularioProducto(producto, listas, onGuardado);
  const { p, cambiar, existente, combo, precios, setPrecios, guardando, guardar } = f;
  const [ajuste, setAjuste] = useState(false);
  const raiz = useRef<HTMLFormElement>(null);
  const precioBase = p.precio_venta || 0;

  const teclas = (e: KeyboardEvent<HTMLFormElement>) => {
    if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S' || e.key === 'Enter')) {
      e.preventDefault();
      void guardar();
      return;
    }
    const t = e.target as HTMLElement;
    if (e.key === 'Enter' && t.tagName !== 'TEXTAREA' && t.tagName !== 'BUTTON') e.preventDefault();
  };

  const botones = (
    <div className="gs-acciones">
      <button type="button" className="btn btn-secundario" onClick={onCancelar}>
        Cancelar
      </button>
      <button type="button" className="btn btn-primario" disabled={guardando} onClick={() => void guardar()}>
        {existente ? 'Actualizar' : 'Guardar'}
      </button>
    </div>
  );

  return (
    <form
      ref={raiz}
      className="pf"
      onKeyDown={teclas}
      onSubmit={(e) => {
        e.preventDefault();
        void guardar();
      }}
    >
      <div className="pf-barra" title="Ctrl+S para guardar">
        <h2>{existente ? `Editar Producto: ${p.nombre}` : 'Nuevo Producto'}</h2>
        {botones}
      </div>

      <div className="pf-columnas">
        <div className="pf-lado">
          <DatosProducto f={f} categorias={categorias} tipos={tipos} verCostos={verCostos} onAjustar={() => setAjuste(true)} />

          {listas.length > 0 && (
            <div className="gs-tarjeta">
              <h3>Precios por lista</h3>
              <div className="gs-rejilla-3">
                {listas.map((l) => (
                  <label key={l.id ?? l.nombre} className="gs-campo">
                    <span>
                      {l.nombre} {l.es_default && <span className="gs-secundario">(defecto)</span>}
                    </span>
                    <input
                      className="gs-input"
                      type="number"
                      step="0.01"
                      min="0"
                      placeholder={cifra(precioBase)}
                      aria-label={`Precio ${l.nombre}`}
                      value={precios[l.id!] ?? ''}
                      onChange={(e) => setPrecios({ ...precios, [l.id!]: e.target.value })}
                    />
                  </label>
                ))}
              </div>
              <p className="gs-nota">Deje vacío para usar el precio base ({dinero(precioBase)})</p>
            </div>
          )}

          <SeccionPresentaciones filas={f.presentaciones} setFilas={f.setPresentaciones} tipos={tipos} listas={listas} precioVenta={precioBase} />

          {combo && (
            <SeccionCombo
              tipo={p.tipo_producto as 'COMBO_FIJO' | 'COMBO_FLEXIBLE'}
              productoId={p.id ?? 0}
              precioCombo={precioBase}
              grupos={f.grupos}
              setGrupos={f.setGrupos}
              componentes={f.componentes}
              setComponentes={f.setComponentes}
            />
          )}

          {existente && p.requiere_serie && <SeccionSeries productoId={p.id!} />}
          {p.requiere_caducidad && (
            <SeccionLotes productoId={p.id ?? null} stock={p.stock_actual} pendientes={f.lotesPendientes} setPendientes={f.setLotesPendientes} />
          )}
        </div>

        <div className="pf-lado">
          <ImagenProducto productoId={existente ? p.id! : null} imagen={p.imagen} onImagen={(imagen) => cambiar({ imagen })} />
          <TipoProducto p={p} cambiar={cambiar} />
        </div>
      </div>
      <div className="gs-botones">{botones}</div>
      {ajuste && (
        <DialogoAjusteStock
          producto={p}
          usuario={usuario}
          onCerrar={() => setAjuste(false)}
          onAjustado={(n) => {
            cambiar({ stock_actual: n });
            setAjuste(false);
          }}
        />
      )}
    </form>
  );
}

// "Generar Etiquetas con Codigo de Barras": choose products of the screen's
// current list, the paper and what each label shows; the back end writes the
// PDF and opens it.
import { useMemo, useState } from 'react';
import type { ListaPrecio } from '../../api/comandos.gen';
import type { ProductoCatalogo } from '../../api/catalogo';
import Dialogo from '../../components/Dialogo';
import { useComando } from '../../api/useComando';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { columnasDePreset, columnasFijas, enteroEn, medidaEn, PRESETS } from './etiquetas';

export default function DialogoEtiquetas({
  productos,
  listas,
  onCerrar,
}: {
  productos: ProductoCatalogo[];
  listas: ListaPrecio[];
  onCerrar: () => void;
}) {
  const { toastExito } = useToast();
  const [preset, setPreset] = useState('a4');
  const [columnas, setColumnas] = useState(3);
  const [copias, setCopias] = useState('1');
  const [ancho, setAncho] = useState('50');
  const [alto, setAlto] = useState('25');
  const [margenSup, setMargenSup] = useState('5');
  const [margenIzq, setMargenIzq] = useState('5');
  const [lista, setLista] = useState<number | null>(null);
  const [precio, setPrecio] = useState(true);
  const [codigo, setCodigo] = useState(true);
  const [buscar, setBuscar] = useState('');
  const [seleccion, setSeleccion] = useState<Set<number>>(new Set());

  const visibles = useMemo(() => {
    const t = buscar.toLowerCase();
    return t ? productos.filter((p) => p.nombre.toLowerCase().includes(t) || (p.codigo ?? '').toLowerCase().includes(t)) : productos;
  }, [productos, buscar]);
  const cantidad = enteroEn(copias, 1, 100, 1);

  const alternar = (id: number) =>
    setSeleccion((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });

  // The terminal's own back end writes the PDF and opens it where the person is.
  const { ejecutar, ocupada } = useComando();
  const generar = async (vista: boolean) => {
    const r = await ejecutar('generar_etiquetas_pdf', { config: {
      producto_ids: productos.filter((p) => seleccion.has(p.id)).map((p) => p.id),
      cantidad_por_producto: cantidad,
      columnas,
      mostrar_precio: precio,
      mostrar_codigo: codigo,
      lista_precio_id: lista,
      preset,
      ancho_mm: preset === 'personalizado' ? medidaEn(ancho, 10, 500, 50) : null,
      alto_mm: preset === 'personalizado' ? medidaEn(alto, 10, 500, 25) : null,
      margen_top_mm: medidaEn(margenSup, 0, 30, 0),
      margen_left_mm: medidaEn(margenIzq, 0, 30, 0),
    } }, { local: true, avisoError: 'Error generando etiquetas: ' });
    if (!r.ok) return;
    if (vista) toastExito(`Vista previa: ${r.datos}`);
    else {
      toastExito(`Etiquetas generadas: ${r.datos}`);
      onCerrar();
    }
  };

  const nada = seleccion.size === 0 || ocupada;
  return (
    <Dialogo
      titulo="Generar Etiquetas con Código de Barras"
      onCerrar={onCerrar}
      clase="pr-etiquetas"
      cabecera={
        <div className="gs-acciones">
          <h2 className="modal-titulo">Generar Etiquetas con Código de Barras</h2>
          <button type="button" className="btn btn-fantasma gs-chico" aria-label="Cerrar" onClick={onCerrar}>
            x
          </button>
        </div>
      }
      botones={
        <>
          <button type="button" className="btn btn-secundario" disabled={nada} onClick={() => void generar(true)}>
            Vista Previa
          </button>
          <button type="button" className="btn btn-primario" disabled={nada} onClick={() => void generar(false)}>
            {ocupada ? 'Generando...' : `Generar PDF (${seleccion.size} × ${cantidad})`}
          </button>
        </>
      }
    >
      <div className="gs-rejilla">
        <label className="gs-campo">
          Tipo de papel
          <select
            className="gs-select"
            value={preset}
            onChange={(e) => {
              setPreset(e.target.value);
              setColumnas((c) => columnasDePreset(e.target.value, c));
            }}
          >
            {PRESETS.map((g, i) =>
              g.grupo ? (
                <optgroup key={g.grupo} label={g.grupo}>
                  {g.opciones.map(([v, t]) => (
                    <option key={v} value={v}>
                      {t}
                    </option>
                  ))}
                </optgroup>
              ) : (
                g.opciones.map(([v, t]) => (
                  <option key={`${i}-${v}`} value={v}>
                    {t}
                  </option>
                ))
              ),
            )}
          </select>
        </label>
        <label className="gs-campo">
          Columnas
          <select className="gs-select" value={columnas} disabled={columnasFijas(preset)} onChange={(e) => setColumnas(Number(e.target.value))}>
            {[1, 2, 3, 4, 5, 6].map((n) => (
              <option key={n} value={n}>
                {n}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Cantidad c/u
          <input className="gs-input" type="number" min={1} max={100} value={copias} onChange={(e) => setCopias(e.target.value)} />
        </label>
        {preset === 'personalizado' && (
          <>
            <label className="gs-campo">
              Ancho (mm)
              <input className="gs-input" type="number" value={ancho} onChange={(e) => setAncho(e.target.value)} />
            </label>
            <label className="gs-campo">
              Alto (mm)
              <input className="gs-input" type="number" value={alto} onChange={(e) => setAlto(e.target.value)} />
            </label>
          </>
        )}
        <label className="gs-campo">
          Margen sup. (mm)
          <input className="gs-input" type="number" value={margenSup} onChange={(e) => setMargenSup(e.target.value)} />
        </label>
        <label className="gs-campo">
          Margen izq. (mm)
          <input className="gs-input" type="number" value={margenIzq} onChange={(e) => setMargenIzq(e.target.value)} />
        </label>
        {listas.length > 0 && (
          <label className="gs-campo">
            Lista de precios
            <select className="gs-select" value={lista ?? ''} onChange={(e) => setLista(e.target.value ? Number(e.target.value) : null)}>
              <option value="">Precio de venta</option>
              {listas.map((l) => (
                <option key={l.id} value={l.id ?? ''}>
                  {l.nombre}
                </option>
              ))}
            </select>
          </label>
        )}
        <label className="gs-campo">
          <span>
            <input type="checkbox" checked={precio} onChange={(e) => setPrecio(e.target.checked)} /> Mostrar precio
          </span>
        </label>
        <label className="gs-campo">
          <span>
            <input type="checkbox" checked={codigo} onChange={(e) => setCodigo(e.target.checked)} /> Mostrar código
          </span>
        </label>
      </div>
      <div className="gs-barra">
        <input className="gs-input gs-buscar" placeholder="Buscar producto..." value={buscar} onChange={(e) => setBuscar(e.target.value)} />
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setSeleccion(new Set(visibles.map((p) => p.id)))}>
          Todos
        </button>
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setSeleccion(new Set())}>
          Ninguno
        </button>
        <span className="gs-nota" data-testid="etiquetas-seleccion">
          {seleccion.size} sel.
        </span>
      </div>
      <div className="gs-marco-tabla" style={{ maxHeight: 260, overflowY: 'auto' }}>
        {visibles.length === 0 && <div className="gs-vacio">No se encontraron productos</div>}
        {visibles.map((p) => (
          <label key={p.id} className={`pr-etiqueta-fila${seleccion.has(p.id) ? ' marcada' : ''}`} style={{ display: 'flex', gap: 8, padding: '2px 6px' }}>
            <input type="checkbox" checked={seleccion.has(p.id)} onChange={() => alternar(p.id)} />
            <span style={{ flex: 1 }}>{p.nombre}</span>
            <span className="gs-nota">{p.codigo}</span>
            <span>{dinero(p.precio_venta)}</span>
          </label>
        ))}
      </div>
    </Dialogo>
  );
}

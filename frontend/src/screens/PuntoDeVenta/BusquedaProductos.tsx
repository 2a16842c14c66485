// The product search field, which also takes a barcode scanner, and its list
// of results.
//
// A scanner types the code and presses Enter: Enter looks the text up at once
// and adds the one product whose code or barcode it is, every time, so two
// scans of the same article are two units. Text typed without Enter is looked
// up 140 ms after the last key, and an exact code adds itself then too (at
// most once a second for the same product, so a slow scanner without Enter
// does not add twice).
//
// The look-up answers with the results and, for a code that is exactly one
// product's, everything its line needs: a scan is one call to the back end.
//
// While the list of results of the text in the field is open, the arrow keys
// move through it and Enter adds the marked result (the first one until an
// arrow moves the mark).
//
// A code scanned into a field that still holds text (a code that found
// nothing, which stays selected, or a name typed by hand) is looked up on
// its own: the scanner's burst of keys is the code, not the field's whole text.
import { forwardRef, useEffect, useImperativeHandle, useLayoutEffect, useRef, useState } from 'react';
import type { ProductoEscaneado, ProductoResumen } from '../../api/comandos.gen';
import { dinero } from './carrito';
import { useComando } from '../../api/useComando';
import { RafagaEscaner, codigoAlFinal } from './rafagaEscaner';

export interface BusquedaHandle {
  enfocar: (seleccionar?: boolean) => void;
  limpiar: () => void;
  // Looks a scanned code up and adds its product, as Enter in the field does.
  escanear: (codigo: string) => void;
}

interface Props {
  texto: string;
  setTexto: (t: string) => void;
  listaPrecioId: number | null;
  // `escaneo` is true for Enter: the product is added even if it was just added.
  // `datos` is what the line needs, read with the search.
  onAgregar: (p: ProductoResumen, escaneo: boolean, datos?: ProductoEscaneado) => void;
  // Last time each product went into the cart (the duplicate guard of the step that adds).
  ultimoAgregado: () => { id: number; t: number } | null;
  // A text entered with Enter that names no product and finds none.
  onNoEncontrado: (texto: string) => void;
}

const ESPERA_MS = 140;

const BusquedaProductos = forwardRef<BusquedaHandle, Props>(function BusquedaProductos(
  { texto, setTexto, listaPrecioId, onAgregar, ultimoAgregado, onNoEncontrado },
  ref,
) {
  const campo = useRef<HTMLInputElement>(null);
  const { leer } = useComando();
  const [resultados, setResultadosEstado] = useState<ProductoResumen[]>([]);
  // The text the results belong to, and the marked row.
  const [textoResultados, setTextoResultados] = useState('');
  const [marcado, setMarcado] = useState(0);
  const setResultados = (l: ProductoResumen[], de = '') => {
    setResultadosEstado(l);
    setTextoResultados(de);
    setMarcado(0);
  };
  const timer = useRef<number | undefined>(undefined);
  // The look-up of the text being typed, which the next key replaces: its
  // reply, if it still comes, is dropped.
  const enCurso = useRef<AbortController | null>(null);
  // Look-ups of texts entered with Enter: the next scan, typed while one is
  // still on its way (a slow network), does not cancel it.
  const escaneos = useRef(new Set<AbortController>());
  const ultimoClic = useRef<{ id: number; t: number } | null>(null);
  const rafaga = useRef(new RafagaEscaner());
  // A text that found nothing, selected once the field shows it.
  const porSeleccionar = useRef<string | null>(null);
  useLayoutEffect(() => {
    const c = campo.current;
    if (porSeleccionar.current === null || !c || c.value !== porSeleccionar.current) return;
    porSeleccionar.current = null;
    if (document.activeElement === c) c.select();
  });

  const cancelar = () => {
    window.clearTimeout(timer.current);
    enCurso.current?.abort();
    enCurso.current = null;
  };

  const limpiar = () => {
    cancelar();
    setTexto('');
    setResultados([]);
  };

  useImperativeHandle(ref, () => ({
    enfocar: (seleccionar) => {
      const c = campo.current;
      if (!c) return;
      // A scan already under way keeps its characters.
      if (seleccionar && document.activeElement === c && c.value !== '') return;
      c.focus();
      if (seleccionar) c.select();
    },
    limpiar,
    escanear: (codigo) => void buscar(codigo, true),
  }));

  useEffect(
    () => () => {
      cancelar();
      for (const c of escaneos.current) c.abort();
    },
    [],
  );

  // `soloEscaneado`: the scanner's burst at the end of `t`, tried when the
  // whole text is no code (a burst the machine slowed down is still whole);
  // when neither is, the whole text is what is told as not found.
  const buscar = async (t: string, porEnter: boolean, soloEscaneado?: string) => {
    cancelar();
    const ctrl = new AbortController();
    if (porEnter) escaneos.current.add(ctrl);
    else enCurso.current = ctrl;
    const r = await leer('escanear_producto', { termino: t, listaPrecioId });
    if (ctrl.signal.aborted || r === undefined) {
      escaneos.current.delete(ctrl);
      return;
    }
    const { resultados: lista } = r;
    let { exacto } = r;
    // Then the scanner's burst, then a barcode's digits at the end of the
    // text (a burst the machine broke with a pause); when none is a code,
    // what the field held is what found nothing.
    const otros = porEnter ? [soloEscaneado, codigoAlFinal(t)] : [];
    for (const otro of otros) {
      if (exacto || ctrl.signal.aborted) break;
      if (!otro || otro === t) continue;
      const solo = await leer('escanear_producto', { termino: otro, listaPrecioId });
      if (solo?.exacto) exacto = solo.exacto;
    }
    escaneos.current.delete(ctrl);
    if (ctrl.signal.aborted) return;
    if (enCurso.current === ctrl) enCurso.current = null;
    // The one product whose code or barcode the text is.
    if (exacto) {
      const u = ultimoAgregado();
      if (!porEnter && u && u.id === exacto.producto.id && Date.now() - u.t < 1000) return;
      // A scan answered while the next one is being typed leaves that text be.
      if (!porEnter || !campo.current || campo.current.value === '') {
        setTexto('');
        setResultados([]);
      }
      onAgregar(exacto.producto, porEnter, exacto);
      return;
    }
    // Text that is no code: it comes back to the field (unless the next scan
    // has begun) with its results; one that finds nothing says so.
    if (porEnter && lista.length === 0) onNoEncontrado(t);
    if (porEnter) {
      if (campo.current && campo.current.value !== '') return;
      // A code that found nothing stays selected: what is typed or scanned next replaces it.
      if (lista.length === 0) porSeleccionar.current = t;
      setTexto(t);
    }
    setResultados(lista, t);
  };

  const cambiar = (t: string) => {
    porSeleccionar.current = null;
    setTexto(t);
    cancelar();
    if (t === '') {
      setResultados([]);
      return;
    }
    timer.current = window.setTimeout(() => void buscar(t, false), ESPERA_MS);
  };

  const elegir = (p: ProductoResumen) => {
    const u = ultimoClic.current;
    const ahora = Date.now();
    if (u && u.id === p.id && ahora - u.t < 500) return;
    ultimoClic.current = { id: p.id, t: ahora };
    setTexto('');
    setResultados([]);
    onAgregar(p, false);
  };

  const listaAbierta = texto.trim() !== '' && resultados.length > 0;
  const listaDelTexto = listaAbierta && textoResultados === texto;

  return (
    <div className="pv-busqueda">
      <span className="pv-busqueda-icono" aria-hidden="true">
        ⌕
      </span>
      <input
        ref={campo}
        data-action="busqueda"
        className="pv-busqueda-campo"
        placeholder="Buscar producto... (Ctrl+B)"
        aria-label="Buscar producto"
        autoComplete="off"
        value={texto}
        onChange={(e) => cambiar(e.target.value)}
        onPointerDown={() => rafaga.current.cortar()}
        onKeyDown={(e) => {
          const ahora = performance.now();
          if (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
            rafaga.current.tecla(e.currentTarget.selectionStart ?? e.currentTarget.value.length, ahora);
            return;
          }
          const escaneado = e.key === 'Enter' ? rafaga.current.codigo(e.currentTarget.value, ahora) : null;
          if (e.key !== 'Enter') rafaga.current.cortar();
          if (escaneado !== null) {
            // A scanner's code typed after other text: that code alone.
            e.preventDefault();
            const todo = e.currentTarget.value;
            setTexto('');
            void buscar(todo, true, escaneado);
            return;
          }
          const lista = listaDelTexto ? resultados : [];
          if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
            if (!listaAbierta) return;
            e.preventDefault();
            const n = resultados.length;
            const paso = e.key === 'ArrowDown' ? 1 : -1;
            setMarcado((m) => (m + paso + n) % n);
          } else if (e.key === 'Enter') {
            e.preventDefault();
            const t = texto;
            if (t.trim() === '') return;
            // The list on view is this text's: Enter takes its marked row.
            if (lista.length > 0) {
              elegir(lista[Math.min(marcado, lista.length - 1)]);
              return;
            }
            // The field is free for the next scan at once.
            setTexto('');
            void buscar(t, true);
          } else if (e.key === 'Escape') {
            limpiar();
          }
        }}
      />
      {listaAbierta && (
        // data-de: the text these results are of, which may still be an
        // earlier one while the last keys are being looked up.
        <ul className="pv-resultados" role="listbox" aria-label="Resultados" data-de={textoResultados}>
          {resultados.map((p, i) => (
            <li
              key={p.id}
              role="option"
              aria-selected={i === marcado}
              className={i === marcado ? 'marcado' : undefined}
              ref={i === marcado ? (el) => el?.scrollIntoView({ block: 'nearest' }) : undefined}
            >
              <button type="button" tabIndex={-1} onClick={() => elegir(p)}>
                <span className="pv-resultado-nombre">{p.nombre}</span>
                <span className="pv-resultado-codigo">{p.codigo_barras || p.codigo || ''}</span>
                <span className="pv-resultado-precio">{dinero(p.precio_venta)}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});

export default BusquedaProductos;

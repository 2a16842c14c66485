// A text field over a catalogue list (equipment types, brands or models):
// typing filters the options, a click links one, and a text that names none
// can be added to the catalogue from the label.
import { useEffect, useRef, useState } from 'react';
import { useToast } from '../../components/Toast';
import { opcionesFiltradas, puedeAgregarse, type OpcionCatalogo } from './reglasServicio';

export interface OpcionSelector extends OpcionCatalogo {
  // What the option shows (the name by default).
  texto?: string;
}

interface Props {
  etiqueta: string;
  requerido?: boolean;
  opciones: readonly OpcionSelector[];
  // The linked option, or null.
  valorId: number | null;
  texto: string;
  placeholder: string;
  deshabilitado?: boolean;
  // Typing: the text, with the link dropped.
  onEscribir: (texto: string) => void;
  onElegir: (o: OpcionSelector) => void;
  // Creates the entry and answers its id, or null when it was refused (and
  // the refusal told); absent when adding is not possible.
  onAgregar?: (nombre: string) => Promise<number | null>;
  prueba?: string;
}

const AGREGAR = '+ Agregar al catálogo';

export default function SelectorCatalogo({ etiqueta, requerido, opciones, valorId, texto, placeholder, deshabilitado, onEscribir, onElegir, onAgregar, prueba }: Props) {
  const { toastExito } = useToast();
  const [abierto, setAbierto] = useState(false);
  const [agregando, setAgregando] = useState(false);
  const caja = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!abierto) return;
    const fuera = (e: MouseEvent) => {
      if (caja.current && !caja.current.contains(e.target as Node)) setAbierto(false);
    };
    document.addEventListener('mousedown', fuera);
    return () => document.removeEventListener('mousedown', fuera);
  }, [abierto]);

  const visibles = opcionesFiltradas(opciones, valorId !== null ? '' : texto);
  const puedeAgregar = onAgregar !== undefined && !deshabilitado && valorId === null && puedeAgregarse(opciones, texto);

  const agregar = async () => {
    if (!onAgregar) return;
    const nombre = texto.trim();
    setAgregando(true);
    const id = await onAgregar(nombre);
    setAgregando(false);
    if (id === null) return;
    onElegir({ id, nombre });
    toastExito(`"${nombre}" agregado al catálogo`);
    setAbierto(false);
  };

  return (
    <div className="st-selector" ref={caja} data-testid={prueba}>
      <div className="st-selector-etiqueta">
        <span>
          {etiqueta}
          {requerido ? ' *' : ''}
        </span>
        {valorId !== null && (
          <span className="st-chip-catalogo" title="Vinculado al catálogo">
            ✓ catálogo
          </span>
        )}
        {puedeAgregar && (
          <button type="button" className="btn-fantasma st-agregar" title={`Agregar "${texto.trim()}" al catálogo`} disabled={agregando} onClick={() => void agregar()}>
            {agregando ? '...' : AGREGAR}
          </button>
        )}
      </div>
      <input
        aria-label={etiqueta}
        value={texto}
        placeholder={placeholder}
        disabled={deshabilitado}
        onFocus={() => !deshabilitado && setAbierto(true)}
        onChange={(e) => {
          onEscribir(e.target.value);
          if (!deshabilitado) setAbierto(true);
        }}
      />
      {abierto && !deshabilitado && opciones.length > 0 && (
        <div className="st-selector-lista" role="listbox" aria-label={`Opciones de ${etiqueta}`}>
          {visibles.length === 0 ? (
            <div className="st-selector-vacio">
              Sin coincidencias. {puedeAgregar ? `Haga clic en "${AGREGAR}".` : ''}
            </div>
          ) : (
            visibles.map((o) => (
              <button
                key={o.id}
                type="button"
                role="option"
                aria-selected={o.id === valorId}
                className="st-selector-opcion"
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => {
                  onElegir(o);
                  setAbierto(false);
                }}
              >
                {o.texto ?? o.nombre}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}

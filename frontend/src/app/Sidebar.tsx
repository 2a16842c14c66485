// The side bar: grouped entries the user may open, collapsed or expanded.
import { LogOut, PanelLeftClose, PanelLeftOpen } from 'lucide-react';
import { Fragment, useState } from 'react';
import { navegar, setSidebarExpandido, useConfig, useEstado, useRuta } from '../store';
import { GRUPOS } from './pantallas';
import { entradasVisibles, type EntradaVisible } from './rutas';
import { useSesion } from './sesion';

export function irA(e: React.MouseEvent, path: string) {
  if (e.button !== 0 || e.metaKey || e.ctrlKey || e.shiftKey || e.altKey) return;
  e.preventDefault();
  navegar(path);
}

interface Tip {
  texto: string;
  top: number;
  left: number;
}

function Entrada({
  e,
  expandido,
  actual,
  onTip,
}: {
  e: EntradaVisible;
  expandido: boolean;
  actual: boolean;
  onTip: (t: Tip | null) => void;
}) {
  const Icono = e.icono;
  const tip = e.tecla ? `${e.label} (${e.tecla})` : e.label;
  return (
    <a
      href={e.path}
      className={`sb-item${actual ? ' actual' : ''}`}
      aria-current={actual ? 'page' : undefined}
      aria-label={e.label}
      onClick={(ev) => irA(ev, e.path)}
      onMouseEnter={(ev) => {
        if (expandido) return;
        const r = ev.currentTarget.getBoundingClientRect();
        onTip({ texto: tip, top: r.top + r.height / 2, left: r.right + 10 });
      }}
      onMouseLeave={() => onTip(null)}
    >
      <Icono className="sb-icono" size={20} strokeWidth={1.9} />
      {expandido && <span className="sb-label">{e.label}</span>}
      {expandido && e.tecla && <kbd className="sb-tecla">{e.tecla}</kbd>}
    </a>
  );
}

export default function Sidebar() {
  const { sesion, cerrarSesion } = useSesion();
  const expandido = useEstado((s) => s.sidebarExpandido);
  const config = useConfig();
  const ruta = useRuta();
  const visibles = entradasVisibles(sesion, config);
  const [tip, setTip] = useState<Tip | null>(null);

  let primerGrupo = true;
  return (
    <nav className={`sidebar${expandido ? ' expandido' : ''}`} aria-label="Menú principal">
      <button
        type="button"
        className="sb-toggle"
        title={expandido ? 'Colapsar menú' : 'Expandir menú'}
        aria-label={expandido ? 'Colapsar menú' : 'Expandir menú'}
        onClick={() => setSidebarExpandido(!expandido)}
      >
        {expandido ? <PanelLeftClose size={20} strokeWidth={1.9} /> : <PanelLeftOpen size={20} strokeWidth={1.9} />}
      </button>
      <div className="sb-entradas">
        {GRUPOS.map((g) => {
          const items = visibles.filter((e) => e.grupo === g.id);
          if (items.length === 0) return null;
          const separador = !primerGrupo && g.id !== 'principal';
          primerGrupo = false;
          return (
            <Fragment key={g.id}>
              {expandido ? <div className="sb-grupo">{g.etiqueta}</div> : separador && <hr className="sb-separador" />}
              {items.map((e) => (
                <Entrada key={e.path} e={e} expandido={expandido} actual={ruta === e.path} onTip={setTip} />
              ))}
            </Fragment>
          );
        })}
      </div>
      <button type="button" className="sb-item sb-salir" title="Cerrar Sesión" onClick={() => void cerrarSesion()}>
        <LogOut className="sb-icono" size={20} strokeWidth={1.9} />
        {expandido && <span className="sb-label">Cerrar sesión</span>}
      </button>
      {tip && !expandido && (
        <div className="sb-tip" role="tooltip" style={{ top: tip.top, left: tip.left }}>
          {tip.texto}
        </div>
      )}
    </nav>
  );
}

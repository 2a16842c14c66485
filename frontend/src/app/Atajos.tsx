// The frame's keyboard keys and the dialog that lists them.
import { useEffect } from 'react';
import type { SesionActiva } from '../bridge';
import { getEstado, navegar } from '../store';

export const LISTA_ATAJOS: [string, string][] = [
  ['F1', 'Punto de Venta'],
  ['F2', 'Productos'],
  ['F3', 'Clientes'],
  ['F4', 'Ventas del dia'],
  ['F5', 'Caja'],
  ['F6', 'Configuracion'],
  ['F7', 'Gastos'],
  ['F8', 'Por cobrar'],
  ['F9', 'Cobrar venta'],
  ['F10', 'Nueva venta'],
  ['Ctrl+B', 'Buscar producto'],
  ['Ctrl+N', 'Nuevo registro'],
  ['Enter', 'Agregar primer resultado / Cobrar'],
];

interface Atajo {
  tecla: string;
  ctrl: boolean;
  noCajero: boolean;
  accion: () => void;
}

const ir = (path: string) => () => navegar(path);
const emitir = (evento: string) => () => window.dispatchEvent(new CustomEvent(evento));

// Checked in this order; the first match runs.
const ATAJOS: Atajo[] = [
  { tecla: 'F1', ctrl: false, noCajero: false, accion: ir('/pos') },
  { tecla: 'F5', ctrl: false, noCajero: false, accion: ir('/caja') },
  { tecla: 'F2', ctrl: false, noCajero: true, accion: ir('/productos') },
  { tecla: 'F3', ctrl: false, noCajero: true, accion: ir('/clientes') },
  { tecla: 'F4', ctrl: false, noCajero: false, accion: ir('/ventas') },
  { tecla: 'F6', ctrl: false, noCajero: true, accion: ir('/config') },
  { tecla: 'F7', ctrl: false, noCajero: true, accion: ir('/gastos') },
  {
    tecla: 'F8',
    ctrl: false,
    noCajero: false,
    accion: () => (getEstado().ruta === '/pos' ? emitir('pos-monto-exacto')() : navegar('/cuentas')),
  },
  { tecla: 'F9', ctrl: false, noCajero: false, accion: emitir('pos-cobrar') },
  { tecla: 'F10', ctrl: false, noCajero: false, accion: emitir('pos-nueva-venta') },
  {
    tecla: 'b',
    ctrl: true,
    noCajero: false,
    accion: () => visible<HTMLElement>('[data-action="busqueda"]')?.focus(),
  },
  {
    tecla: 'n',
    ctrl: true,
    noCajero: true,
    accion: () => visible<HTMLElement>('[data-action="nuevo"]')?.click(),
  },
];

// With tabs, hidden screens stay built: prefer the marked element on view.
function visible<T extends Element>(selector: string): T | null {
  const todos = Array.from(document.querySelectorAll<T>(selector));
  return todos.find((el) => !el.closest('[hidden]')) ?? null;
}

export function useAtajosGlobales(sesion: SesionActiva | null): void {
  useEffect(() => {
    if (!sesion) return;
    const cajero = sesion.rol === 'CAJERO';
    const onKey = (e: KeyboardEvent) => {
      if (e.altKey || e.shiftKey) return;
      const ctrl = e.ctrlKey || e.metaKey;
      const a = ATAJOS.find((x) => x.tecla.toLowerCase() === e.key.toLowerCase() && x.ctrl === ctrl);
      if (!a || (cajero && a.noCajero)) return;
      e.preventDefault();
      a.accion();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [sesion]);
}

export function DialogoAtajos({ onCerrar }: { onCerrar: () => void }) {
  return (
    <div className="modal-fondo" onClick={onCerrar}>
      <div className="modal atajos" role="dialog" aria-label="Atajos de Teclado" onClick={(e) => e.stopPropagation()}>
        <div className="modal-cabecera">
          <h2 className="modal-titulo">Atajos de Teclado</h2>
          <button type="button" className="btn-x" aria-label="Cerrar" onClick={onCerrar}>
            x
          </button>
        </div>
        <table className="atajos-tabla">
          <tbody>
            {LISTA_ATAJOS.map(([t, d]) => (
              <tr key={t}>
                <td>
                  <kbd>{t}</kbd>
                </td>
                <td>{d}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

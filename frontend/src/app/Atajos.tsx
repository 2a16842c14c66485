// The frame's keyboard keys and the dialog that lists them.
import { useEffect } from 'react';
import Dialogo from '../components/Dialogo';
import type { SesionActiva } from '../api/comandos';
import { getEstado, navegar } from '../store';
import { TECLAS_PANTALLA } from './rutas';

export const LISTA_ATAJOS: [string, string][] = [
  ['F1', 'Punto de Venta'],
  ['F2', 'Productos'],
  ['F3', 'Clientes'],
  ['F4', 'Ventas del día'],
  ['F5', 'Caja'],
  ['F6', 'Configuración'],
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
  // When given, the key is this entry's only while it answers true.
  cuando?: () => boolean;
  accion: () => void;
}

const emitir = (evento: string) => () => window.dispatchEvent(new CustomEvent(evento));

// Checked in this order; the first match runs. The keys of the sale screen
// come first, so that on it F8 is the exact-amount key, not the way to
// receivables.
const ATAJOS: Atajo[] = [
  { tecla: 'F8', ctrl: false, noCajero: false, cuando: () => getEstado().ruta === '/pos', accion: emitir('pos-monto-exacto') },
  { tecla: 'F9', ctrl: false, noCajero: false, accion: emitir('pos-cobrar') },
  { tecla: 'F10', ctrl: false, noCajero: false, accion: emitir('pos-nueva-venta') },
  {
    tecla: 'b',
    ctrl: true,
    noCajero: false,
    accion: () => visible<HTMLElement>('[data-action="busqueda"]')?.focus(),
  },
  // Whoever sees the screen's "Nuevo" may press it, a cashier too: the
  // button is drawn only for who may use it.
  { tecla: 'n', ctrl: true, noCajero: false, accion: () => botonNuevo()?.click() },
  ...TECLAS_PANTALLA.map((t) => ({ tecla: t.tecla, ctrl: false, noCajero: t.salvoCajero, accion: () => navegar(t.path) })),
];

// With tabs, hidden screens stay built: prefer the marked element on view.
function visible<T extends Element>(selector: string): T | null {
  const todos = Array.from(document.querySelectorAll<T>(selector));
  return todos.find((el) => !el.closest('[hidden]')) ?? null;
}

// The one "Nuevo" of what is in front: the topmost open dialog's when a
// dialog is open (never a form behind it), otherwise the screen's in view.
export function botonNuevo(): HTMLButtonElement | null {
  const arriba = dialogoArriba();
  const raiz: ParentNode = arriba ?? document;
  const todos = Array.from(raiz.querySelectorAll<HTMLButtonElement>('[data-action="nuevo"]'));
  return todos.find((el) => !el.closest('[hidden]') && !el.disabled && el.getClientRects().length > 0) ?? null;
}

function dialogoArriba(): HTMLElement | null {
  const fondos = Array.from(document.querySelectorAll<HTMLElement>(FONDOS)).filter((el) => !el.closest('[hidden]'));
  return fondos[fondos.length - 1] ?? null;
}

// Escape closes the dialog on top, as a click beside it does (every dialog
// sits on a backdrop that closes or cancels it). It is caught before the
// screens see it, so that one press closes one dialog.
const FONDOS = '.modal-fondo, .cj-cajon-fondo, .cc-panel-fondo, .pv-recientes-fondo, .pv-imagen-grande';

export function cerrarDialogoConEscape(e: KeyboardEvent): void {
  if (e.key !== 'Escape' || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
  const arriba = dialogoArriba();
  if (!arriba) return;
  e.preventDefault();
  e.stopPropagation();
  arriba.click();
}

export function useAtajosGlobales(sesion: SesionActiva | null): void {
  useEffect(() => {
    if (!sesion) return;
    const cajero = sesion.rol === 'CAJERO';
    const onKey = (e: KeyboardEvent) => {
      if (e.altKey || e.shiftKey) return;
      const ctrl = e.ctrlKey || e.metaKey;
      const a = ATAJOS.find(
        (x) => x.tecla.toLowerCase() === e.key.toLowerCase() && x.ctrl === ctrl && (x.cuando === undefined || x.cuando()),
      );
      if (!a || (cajero && a.noCajero)) return;
      e.preventDefault();
      a.accion();
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('keydown', cerrarDialogoConEscape, true);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('keydown', cerrarDialogoConEscape, true);
    };
  }, [sesion]);
}

export function DialogoAtajos({ onCerrar }: { onCerrar: () => void }) {
  return (
    <Dialogo titulo="Atajos de Teclado" onCerrar={onCerrar} botonCerrar clase="atajos" modal={false}>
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
    </Dialogo>
  );
}

// Notifications: each stays 4 seconds (fading from 3.5 s), stacked in arrival order.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

export type TipoToast = 'success' | 'error' | 'warning' | 'info';

interface Aviso {
  id: number;
  mensaje: string;
  tipo: TipoToast;
  saliendo: boolean;
}

export interface ToastValor {
  toast: (mensaje: string, tipo?: TipoToast) => void;
  toastExito: (mensaje: string) => void;
  toastError: (mensaje: string) => void;
  toastWarning: (mensaje: string) => void;
}

const ToastContext = createContext<ToastValor | null>(null);

// The notifications, or null outside the provider (a hook that may run on a
// page without it).
export function useToastOpcional(): ToastValor | null {
  return useContext(ToastContext);
}

export function useToast(): ToastValor {
  const v = useContext(ToastContext);
  if (!v) throw new Error('useToast debe usarse dentro de ToastProvider');
  return v;
}

const ICONOS: Record<TipoToast, string> = { success: '✓', error: '✗', warning: '!', info: 'i' };

export function ToastProvider({ children }: { children: ReactNode }) {
  const [avisos, setAvisos] = useState<Aviso[]>([]);
  const siguiente = useRef(0);
  const timers = useRef(new Map<number, number[]>());

  const quitar = useCallback((id: number) => {
    for (const t of timers.current.get(id) ?? []) window.clearTimeout(t);
    timers.current.delete(id);
    setAvisos((l) => l.filter((a) => a.id !== id));
  }, []);

  const toast = useCallback(
    (mensaje: string, tipo: TipoToast = 'info') => {
      const id = ++siguiente.current;
      setAvisos((l) => [...l, { id, mensaje, tipo, saliendo: false }]);
      const fade = window.setTimeout(() => setAvisos((l) => l.map((a) => (a.id === id ? { ...a, saliendo: true } : a))), 3500);
      const fin = window.setTimeout(() => quitar(id), 4000);
      timers.current.set(id, [fade, fin]);
    },
    [quitar],
  );

  useEffect(() => {
    const t = timers.current;
    return () => {
      for (const l of t.values()) for (const x of l) window.clearTimeout(x);
    };
  }, []);

  const valor = useMemo<ToastValor>(
    () => ({
      toast,
      toastExito: (m) => toast(m, 'success'),
      toastError: (m) => toast(m, 'error'),
      toastWarning: (m) => toast(m, 'warning'),
    }),
    [toast],
  );

  return (
    <ToastContext.Provider value={valor}>
      {children}
      <div className="toasts" aria-live="polite">
        {avisos.map((a) => (
          <div key={a.id} className={`toast toast-${a.tipo}${a.saliendo ? ' saliendo' : ''}`} role="status" data-testid="toast">
            <span className="toast-icono">{ICONOS[a.tipo]}</span>
            <span className="toast-mensaje">{a.mensaje}</span>
            <button type="button" className="toast-cerrar" onClick={() => quitar(a.id)} aria-label="Cerrar">
              ×
            </button>
          </div>
        ))}
      </div>
    </ToastContext.Provider>
  );
}

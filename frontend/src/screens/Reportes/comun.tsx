// What the tabs of the reports screen share: the exports (save dialog, the
// table, inventory and text-file commands, their notices and their progress),
// the "slow work" indication and the summary card.
import { createContext, useCallback, useContext, useEffect, useRef, useState, type ReactNode } from 'react';
import { useExportacionConAvance } from '../../api/exportacion';
import { useComando, type Resultado } from '../../api/useComando';
import BarraAvanceExportacion from '../../components/AvanceExportacion';
import { descargarRuta } from '../../components/archivos';
import { useToast } from '../../components/Toast';
import { useGuardarComo } from '../../components/useGuardarComo';
import { textoCsv, type Celda, type DescripcionExport } from './reglasReportes';

// How long work may run before its progress shows.
export const ESPERA_PROGRESO_MS = 500;

// True once `activo` has lasted `ms` (the progress indication); false as soon as it ends.
export function useLento(activo: boolean, ms = ESPERA_PROGRESO_MS): boolean {
  const [lento, setLento] = useState(false);
  useEffect(() => {
    if (!activo) {
      setLento(false);
      return;
    }
    const t = window.setTimeout(() => setLento(true), ms);
    return () => window.clearTimeout(t);
  }, [activo, ms]);
  return lento;
}

export function Girando() {
  return <span className="rp-girando" aria-hidden="true" />;
}

// A button for slow work: disabled while it runs, reading "Generando…" with a
// spinner once it has run for half a second.
export function BotonTrabajo({
  onClick,
  children,
  clase = 'btn btn-secundario gs-chico',
  textoOcupado = 'Generando…',
  deshabilitado = false,
  titulo,
}: {
  onClick: () => Promise<unknown>;
  children: ReactNode;
  clase?: string;
  textoOcupado?: string;
  deshabilitado?: boolean;
  titulo?: string;
}) {
  const [ocupado, setOcupado] = useState(false);
  const lento = useLento(ocupado);
  const vivo = useRef(true);
  useEffect(
    () => () => {
      vivo.current = false;
    },
    [],
  );
  const pulsar = async () => {
    setOcupado(true);
    try {
      await onClick();
    } finally {
      if (vivo.current) setOcupado(false);
    }
  };
  return (
    <button type="button" className={clase} disabled={ocupado || deshabilitado} aria-busy={ocupado} title={titulo} onClick={() => void pulsar()}>
      {lento ? (
        <>
          <Girando /> {textoOcupado}
        </>
      ) : (
        children
      )}
    </button>
  );
}

export type Formato = 'xlsx' | 'pdf';

const FILTROS = {
  xlsx: [{ nombre: 'Excel', extensiones: ['xlsx'] }],
  pdf: [{ nombre: 'PDF', extensiones: ['pdf'] }],
  csv: [{ nombre: 'CSV', extensiones: ['csv'] }],
};

export interface Mensajes {
  exito?: (ruta: string) => string;
  prefijoError?: string;
}

export interface Exportador {
  // Asks for the file name; null when cancelled.
  elegirRuta: (nombre: string, formato: Formato | 'csv') => Promise<string | null>;
  // A table to a spreadsheet or a landscape PDF.
  tabla: (d: DescripcionExport, formato: Formato, m?: Mensajes) => Promise<void>;
  // Rows to a CSV file.
  csv: (nombre: string, encabezados: readonly string[], filas: readonly (readonly Celda[])[]) => Promise<void>;
  // A ready text to a CSV file.
  texto: (nombre: string, contenido: string) => Promise<void>;
  // Runs a writer of the chosen path, then offers the file and says so. The
  // writer is a command of this terminal run with the options given (they
  // tell its failure).
  escribir: (ruta: string, escribir: (opciones: OpcionesEscritura) => Promise<Resultado<unknown>>, exito: string, prefijoError?: string) => Promise<void>;
}

// How a file's writer runs: on this terminal's own back end (the file is
// written where this window runs), its failure told after `avisoError`.
export interface OpcionesEscritura {
  local: true;
  releer: false;
  avisoError: string;
}

const ContextoExportador = createContext<Exportador | null>(null);

export function useExportador(): Exportador {
  const e = useContext(ContextoExportador);
  if (!e) throw new Error('useExportador fuera de la pantalla de reportes');
  return e;
}

export function ProveedorExportador({ children }: { children: ReactNode }) {
  const { toastExito } = useToast();
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const { ejecutar } = useComando();

  const elegirRuta = useCallback((nombre: string, formato: Formato | 'csv') => guardarComo({ nombre, filtros: FILTROS[formato] }), [guardarComo]);

  // Every file the back end writes shows how far it has gone and can be stopped.
  const exportacion = useExportacionConAvance();
  const { seguir } = exportacion;
  const escribir = useCallback(
    async (ruta: string, fn: (opciones: OpcionesEscritura) => Promise<Resultado<unknown>>, exito: string, prefijoError = 'Error: ') => {
      const r = await seguir(ruta, () => fn({ local: true, releer: false, avisoError: prefijoError }));
      if (!r.ok) return;
      descargarRuta(ruta);
      toastExito(exito);
    },
    [toastExito, seguir],
  );

  const tabla = useCallback(
    async (d: DescripcionExport, formato: Formato, m: Mensajes = {}) => {
      const ruta = await elegirRuta(`${d.base}.${formato}`, formato);
      if (!ruta) return;
      const exito = m.exito ? m.exito(ruta) : formato === 'xlsx' ? 'Excel generado' : 'PDF generado';
      await escribir(
        ruta,
        (o) =>
          formato === 'xlsx'
            ? ejecutar('exportar_tabla_xlsx', { ruta, titulo: d.titulo, subtitulo: d.subtitulo, encabezados: d.encabezados, filas: d.filas, columnasNumericas: d.numericas }, o)
            : ejecutar('exportar_tabla_pdf', { ruta, titulo: d.titulo, subtitulo: d.subtitulo, encabezados: d.encabezados, filas: d.filas, orientacionHorizontal: true }, o),
        exito,
        m.prefijoError,
      );
    },
    [elegirRuta, escribir, ejecutar],
  );

  const texto = useCallback(
    async (nombre: string, contenido: string) => {
      const ruta = await elegirRuta(nombre, 'csv');
      if (!ruta) return;
      await escribir(ruta, (o) => ejecutar('guardar_archivo_texto', { ruta, contenido }, o), 'CSV exportado');
    },
    [elegirRuta, escribir, ejecutar],
  );

  const csv = useCallback((nombre: string, encabezados: readonly string[], filas: readonly (readonly Celda[])[]) => texto(nombre, textoCsv(encabezados, filas)), [texto]);

  const valor: Exportador = { elegirRuta, tabla, csv, texto, escribir };
  return (
    <ContextoExportador.Provider value={valor}>
      <BarraAvanceExportacion avance={exportacion.avance} onCancelar={() => void exportacion.cancelar()} />
      {children}
      {dialogoGuardar}
    </ContextoExportador.Provider>
  );
}

// The per-table export buttons: the table as it shows, to Excel, PDF or CSV.
export function ExportarTabla({ descripcion }: { descripcion: () => DescripcionExport }) {
  const ex = useExportador();
  return (
    <span className="rp-exportar-tabla">
      <BotonTrabajo titulo="Exportar esta tabla a Excel" onClick={() => ex.tabla(descripcion(), 'xlsx')}>
        ⬇ Excel
      </BotonTrabajo>
      <BotonTrabajo titulo="Exportar esta tabla a PDF" onClick={() => ex.tabla(descripcion(), 'pdf')}>
        ⬇ PDF
      </BotonTrabajo>
      <BotonTrabajo
        titulo="Exportar esta tabla a CSV"
        onClick={() => {
          const d = descripcion();
          return ex.csv(`${d.base}.csv`, d.encabezados, d.filas);
        }}
      >
        ⬇ CSV
      </BotonTrabajo>
    </span>
  );
}

// A summary figure: a label, a large value, an optional line below, an optional colour.
export function CifraReporte({ etiqueta, valor, pie, color, destacada }: { etiqueta: string; valor: ReactNode; pie?: ReactNode; color?: 'roja' | 'verde' | 'ambar' | 'azul'; destacada?: boolean }) {
  return (
    <div className={`gs-cifra${color ? ` ${color}` : ''}${destacada ? ' rp-destacada' : ''}`} data-testid={`cifra-${etiqueta}`}>
      <div className="etiqueta">{etiqueta}</div>
      <div className="valor">{valor}</div>
      {pie && <div className="rp-pie">{pie}</div>}
    </div>
  );
}

// What the frame tells each tab, and what a tab tells the frame.
export interface ExportDeTab {
  // The description the header's "📊 Excel" / "📄 PDF" write; null when there is nothing to export.
  descripcion?: () => DescripcionExport | null;
  // A tab with its own export commands (the inventory) takes the whole export.
  propio?: (formato: Formato) => Promise<void>;
}

export interface ContextoTab {
  activo: boolean;
  desde: string;
  hasta: string;
  // Changes when the screen's tab is activated again (reload).
  recarga: number;
  setCargando: (c: boolean) => void;
  registrarExport: (e: ExportDeTab | null) => void;
}

// The range a tab reads with: the frame's while the tab is on view; while it
// is hidden, the one it last read with, so that a hidden tab reads nothing
// and keeps what it shows.
export function useRangoDeTab(ctx: ContextoTab): { desde: string; hasta: string } {
  const visto = useRef({ desde: ctx.desde, hasta: ctx.hasta });
  if (ctx.activo && (visto.current.desde !== ctx.desde || visto.current.hasta !== ctx.hasta)) visto.current = { desde: ctx.desde, hasta: ctx.hasta };
  return visto.current;
}

interface LecturaDeTab {
  cargando: boolean;
  recargar: () => void;
}

// A tab's readings as the frame expects them: the frame is told while any of
// them runs, and they are read again each time the tab is shown again and
// on a reload of the screen (a reading under way already brings fresh
// figures).
export function useLecturasDeTab(ctx: ContextoTab, ...lecturas: LecturaDeTab[]): void {
  const { activo, recarga, setCargando } = ctx;
  const cargando = lecturas.some((l) => l.cargando);
  useEffect(() => setCargando(cargando), [cargando, setCargando]);
  const actuales = useRef(lecturas);
  actuales.current = lecturas;
  const antes = useRef({ activo, recarga });
  useEffect(() => {
    const a = antes.current;
    antes.current = { activo, recarga };
    if (!activo || (a.activo && a.recarga === recarga)) return;
    for (const l of actuales.current) if (!l.cargando) l.recargar();
  }, [activo, recarga]);
}

// A tab keeps showing the last reply while a new one is read (and when a new
// one fails).

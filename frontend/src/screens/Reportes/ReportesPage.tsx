// The reports screen: the business reports in tabs over one shared date
// range, with exports to spreadsheet, PDF and CSV files. The frame holds the
// tab, the range, the loading flag and the header's exports; each tab loads
// and shows its own report (a tab once visited stays mounted, so its result
// stays until it reloads).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useComando } from '../../api/useComando';
import { useRefrescarAlActivar } from '../../app/tabs';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { BotonTrabajo, Girando, ProveedorExportador, useExportador, useLento, type ContextoTab, type ExportDeTab, type Formato } from './comun';
import { CLAVE_TAB_GUARDADA, esClaveTab, EVENTO_TAB, PERIODOS, periodoDeRango, rangoDePeriodo, TABS, tabInicial, tabOfrecida, type ClaveTab } from './reglasReportes';
import { TabBalance, TabProductos, TabUtilidad } from './TabResultados';
import TabIva from './TabIva';
import TabGastos from './TabGastos';
import TabVentas from './TabVentas';
import TabCajeros from './TabCajeros';
import TabCompras from './TabCompras';
import { TabCxc, TabCxp } from './TabCuentas';
import TabInventario from './TabInventario';
import { TabKardex, TabValuacion } from './TabValuacionKardex';
import { TabCancelacionesSt, TabGarantiasSt } from './TabServicio';
import DepositosEnTransito from '../../components/DepositosEnTransito';
import './Reportes.css';

import type { CategoriaSimple } from '../../api/comandos.gen';

const SIN_CATEGORIAS: CategoriaSimple[] = [];

// The tab asked for by another screen. Reading it has no effect: a render
// may be thrown away and done again, so the request is deleted only once the
// screen has been shown with it (see Reportes).
function tabPedida(): ClaveTab | null {
  const v = sessionStorage.getItem(CLAVE_TAB_GUARDADA);
  return esClaveTab(v) ? v : null;
}

// The tab asked for, consumed.
function tabGuardada(): ClaveTab | null {
  const v = tabPedida();
  sessionStorage.removeItem(CLAVE_TAB_GUARDADA);
  return v;
}

export default function ReportesPage() {
  return (
    <ProveedorExportador>
      <Reportes />
    </ProveedorExportador>
  );
}

function Reportes() {
  const { toastError } = useToast();
  const ex = useExportador();
  const [tab, setTab] = useState<ClaveTab>(() => tabInicial(tabPedida()));
  const [visitadas, setVisitadas] = useState<Set<ClaveTab>>(() => new Set([tab]));
  const [rango, setRango] = useState(() => rangoDePeriodo('mes'));
  const [cargando, setCargandoMapa] = useState<Partial<Record<ClaveTab, boolean>>>({});
  const categorias = useComando('listar_categorias_simple').datos ?? SIN_CATEGORIAS;
  // The module flag is this terminal's own setting.
  const servicioTecnico = useComando('obtener_config', {}, { local: true }).datos?.modulo_servicio_tecnico === '1';
  const [recarga, setRecarga] = useState(0);
  const exportes = useRef<Partial<Record<ClaveTab, ExportDeTab | null>>>({});

  const elegir = useCallback((t: ClaveTab) => {
    setTab(t);
    setVisitadas((v) => (v.has(t) ? v : new Set(v).add(t)));
  }, []);

  // The request the screen opened with is used up.
  useEffect(() => sessionStorage.removeItem(CLAVE_TAB_GUARDADA), []);

  // Another screen asks for a tab while this one is shown.
  useEffect(() => {
    const oir = (e: Event) => {
      const clave: unknown = e instanceof CustomEvent ? e.detail : null;
      sessionStorage.removeItem(CLAVE_TAB_GUARDADA);
      if (esClaveTab(clave) && tabOfrecida(clave)) elegir(clave);
    };
    window.addEventListener(EVENTO_TAB, oir);
    return () => window.removeEventListener(EVENTO_TAB, oir);
  }, [elegir]);

  useRefrescarAlActivar('/reportes', () => {
    const t = tabGuardada();
    if (t && tabOfrecida(t)) elegir(t);
    setRecarga((r) => r + 1);
  });

  const tabs = useMemo(() => TABS.filter((t) => (!t.servicioTecnico || servicioTecnico) && tabOfrecida(t.clave)), [servicioTecnico]);

  const contexto = (clave: ClaveTab): ContextoTab => ({
    activo: tab === clave,
    desde: rango.desde,
    hasta: rango.hasta,
    recarga,
    setCargando: setCargandoDe(clave),
    registrarExport: registrarDe(clave),
  });

  const setCargandoDe = useMemo(() => {
    const m = new Map<ClaveTab, (c: boolean) => void>();
    return (clave: ClaveTab) => {
      let f = m.get(clave);
      if (!f) {
        f = (c: boolean) => setCargandoMapa((x) => (x[clave] === c ? x : { ...x, [clave]: c }));
        m.set(clave, f);
      }
      return f;
    };
  }, []);
  const registrarDe = useMemo(() => {
    const m = new Map<ClaveTab, (e: ExportDeTab | null) => void>();
    return (clave: ClaveTab) => {
      let f = m.get(clave);
      if (!f) {
        f = (e: ExportDeTab | null) => {
          exportes.current[clave] = e;
        };
        m.set(clave, f);
      }
      return f;
    };
  }, []);

  const exportar = async (formato: Formato) => {
    const e = exportes.current[tab];
    if (e?.propio) return e.propio(formato);
    const d = e?.descripcion?.() ?? null;
    if (!d) {
      toastError('No hay datos para exportar');
      return;
    }
    await ex.tabla(d, formato);
  };

  const estaCargando = tab !== 'iva' && cargando[tab] === true;
  const lento = useLento(estaCargando);
  const periodo = periodoDeRango(rango);

  const panel = (clave: ClaveTab) => {
    const c = contexto(clave);
    switch (clave) {
      case 'utilidad':
        return <TabUtilidad ctx={c} />;
      case 'balance':
        return <TabBalance ctx={c} />;
      case 'productos':
        return <TabProductos ctx={c} />;
      case 'iva':
        return <TabIva ctx={c} />;
      case 'gastos':
        return <TabGastos ctx={c} />;
      case 'ventas':
        return <TabVentas ctx={c} />;
      case 'cajeros':
        return <TabCajeros ctx={c} />;
      case 'compras':
        return <TabCompras ctx={c} />;
      case 'cxc':
        return <TabCxc ctx={c} />;
      case 'cxp':
        return <TabCxp ctx={c} />;
      case 'inventario':
        return <TabInventario ctx={c} />;
      case 'valuacion':
        return <TabValuacion ctx={c} />;
      case 'kardex':
        return <TabKardex ctx={c} categorias={categorias} />;
      case 'depositos':
        return <DepositosEnTransito recarga={recarga} />;
      case 'cancelaciones_st':
        return <TabCancelacionesSt ctx={c} />;
      case 'garantias_st':
        return <TabGarantiasSt ctx={c} />;
    }
  };

  return (
    <div className="gs-pagina rp-pagina">
      <div className="gs-cabecera rp-cabecera">
        <h1>Reportes</h1>
        <div className="rp-rango">
          <div className="gs-pestanas" role="group" aria-label="Periodo">
            {PERIODOS.map((p) => (
              <button key={p.clave} type="button" className={`gs-pestana${periodo === p.clave ? ' activa' : ''}`} aria-pressed={periodo === p.clave} onClick={() => setRango(rangoDePeriodo(p.clave))}>
                {p.boton}
              </button>
            ))}
          </div>
          <span className="gs-secundario">|</span>
          <input type="date" className="gs-input" aria-label="Desde" value={rango.desde} onChange={(e) => e.target.value && setRango((r) => ({ ...r, desde: e.target.value }))} />
          <span>a</span>
          <input type="date" className="gs-input" aria-label="Hasta" value={rango.hasta} onChange={(e) => e.target.value && setRango((r) => ({ ...r, hasta: e.target.value }))} />
          <BotonTrabajo onClick={() => exportar('xlsx')}>📊 Excel</BotonTrabajo>
          <BotonTrabajo onClick={() => exportar('pdf')}>📄 PDF</BotonTrabajo>
        </div>
      </div>
      <div className="rp-tabs" role="tablist" aria-label="Reportes">
        {tabs.map((t) => (
          <button key={t.clave} type="button" role="tab" aria-selected={tab === t.clave} className={`rp-tab${tab === t.clave ? ' activa' : ''}`} onClick={() => elegir(t.clave)}>
            {t.etiqueta}
          </button>
        ))}
      </div>
      {estaCargando && (
        <div className="rp-cargando" role="status">
          {lento && <Girando />} Cargando...
        </div>
      )}
      {[...visitadas]
        .filter((v) => tabs.some((t) => t.clave === v))
        .map((v) => (
          <div key={v} role="tabpanel" data-tab={v} hidden={v !== tab} className="rp-panel">
            {panel(v)}
          </div>
        ))}
    </div>
  );
}

// Expenses: the list of a period with search and filters, its totals and
// averages, recording an expense paid from the drawer, deleting one while its
// cash session is still open, and the period as CSV. The list comes a page at
// a time ("Ver más"); its count and total are the back end's over every
// expense that passes the filters, and the CSV is written by the back end as
// it reads the period, its progress on view.
import { useMemo, useState } from 'react';
import type { Gasto } from '../../api/comandos.gen';
import { useRefrescarAlActivar } from '../../app/tabs';
import { useExportacionConAvance } from '../../api/exportacion';
import { useComando } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import { descargarRuta } from '../../components/archivos';
import BarraAvanceExportacion from '../../components/AvanceExportacion';
import BotonVerMas from '../../components/BotonVerMas';
import { dinero, horaDe } from '../../components/formato';
import '../../components/gestion.css';
import TablaVirtual, { type ColumnaVirtual } from '../../components/TablaVirtual';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { useGuardarComo } from '../../components/useGuardarComo';
import { categoriasOfrecidas, etiquetaPeriodo, fechasDePeriodo, montoDeGasto, PERIODOS, textoCuenta, type Periodo } from './reglasGastos';
import { useUltimaRespuesta } from '../../api/useComando';
import './Gastos.css';

// Expenses per page of the list.
const GASTOS_POR_PAGINA = 100;
const FORM_VACIO = { descripcion: '', monto: '', categoria: 'Otro', observacion: '', recurrente: false };

export default function GastosPage() {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const inicial = fechasDePeriodo('hoy')!;
  const [periodo, setPeriodo] = useState<Periodo>('hoy');
  const [desde, setDesde] = useState(inicial.desde);
  const [hasta, setHasta] = useState(inicial.hasta);
  const [categoria, setCategoria] = useState('');
  const [soloRecurrentes, setSoloRecurrentes] = useState(false);
  const [busqueda, setBusqueda] = useState('');
  const [masFiltros, setMasFiltros] = useState(false);
  const [formAbierto, setFormAbierto] = useState(false);
  const [form, setForm] = useState(FORM_VACIO);
  const [propias, setPropias] = useState<string[]>([]);
  const [nuevaCategoria, setNuevaCategoria] = useState<string | null>(null);

  const t = busqueda.trim();
  const filtros = { fechaDesde: desde, fechaHasta: hasta, categoria: categoria || null, usuarioId: null, soloRecurrentes: soloRecurrentes ? true : null, busqueda: t || null };
  const lista = usePaginas('listar_gastos_rango', filtros, (g) => ({ despuesFecha: g.fecha ?? null, despuesId: g.id ?? null }), GASTOS_POR_PAGINA, {
    avisoError: 'Error cargando gastos: ',
  });
  const totales = useComando('totales_gastos_rango', filtros, { avisoError: 'Error cargando gastos: ' });
  const resumenes = useComando('resumen_gastos_rango', { fechaDesde: desde, fechaHasta: hasta }, { avisoError: 'Error cargando gastos: ' });
  // Each action its own, so that each button shows only its own as under way.
  const registro = useComando();
  const exportacion = useExportacionConAvance();
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const ultimos = useUltimaRespuesta(lista.filas);
  const gastos = useMemo(() => ultimos ?? [], [ultimos]);
  const totalesLeidos = useUltimaRespuesta(totales.datos) ?? null;
  const resumen = useUltimaRespuesta(resumenes.datos) ?? null;
  const cargando = lista.cargando || resumenes.cargando;
  const cargar = () => {
    lista.recargar();
    totales.recargar();
    resumenes.recargar();
  };
  useRefrescarAlActivar('/gastos', cargar);

  const elegirPeriodo = (p: Periodo) => {
    setPeriodo(p);
    const f = fechasDePeriodo(p);
    if (f) {
      setDesde(f.desde);
      setHasta(f.hasta);
    }
  };

  const categorias = useMemo(() => categoriasOfrecidas(propias, gastos), [propias, gastos]);
  const hayFiltros = categoria !== '' || soloRecurrentes || busqueda !== '';
  const etiqueta = etiquetaPeriodo(periodo, desde, hasta);

  const agregarCategoria = () => {
    const c = (nuevaCategoria ?? '').trim();
    if (!c) return;
    if (!categorias.includes(c)) setPropias((l) => [...l, c]);
    setForm((f) => ({ ...f, categoria: c }));
    setNuevaCategoria(null);
  };

  const registrar = () =>
    registro.hacer(async () => {
      const m = montoDeGasto(form.descripcion, form.monto);
      if ('error' in m) {
        toastError(m.error);
        return;
      }
      const obs = form.observacion.trim();
      const gasto = { descripcion: form.descripcion.trim(), monto: m.monto, categoria: form.categoria, ...(obs ? { observacion: obs } : {}), es_recurrente: form.recurrente };
      const r = await registro.ejecutar('crear_gasto', { gasto }, { exito: 'Gasto registrado', releer: false });
      if (!r.ok) return;
      setForm(FORM_VACIO);
      setFormAbierto(false);
      cargar();
    });

  const borrar = async (g: Gasto) => {
    const ok = await confirmar({
      titulo: 'Eliminar Gasto',
      mensaje: '¿Está seguro que desea eliminar este gasto?',
      peligro: true,
      textoConfirmar: 'Sí, eliminar',
      textoCancelar: 'Cancelar',
    });
    if (!ok || g.id == null) return;
    const r = await lista.ejecutar('eliminar_gasto', { id: g.id }, { exito: 'Gasto eliminado', releer: false });
    if (r.ok) cargar();
  };

  // The whole period, whatever the filters on view: the back end writes it
  // under the chosen name; the browser then saves it.
  const exportar = async () => {
    const nombre = await guardarComo({ nombre: `gastos-${desde}_${hasta}.csv`, filtros: [{ nombre: 'CSV', extensiones: ['csv'] }] });
    if (!nombre) return;
    const r = await exportacion.seguir(nombre, () =>
      registro.ejecutar('exportar_gastos_csv', { fechaInicio: desde, fechaFin: hasta, ruta: nombre }, { local: true, avisoError: 'Error al exportar: ', releer: false }),
    );
    if (!r.ok) return;
    descargarRuta(nombre);
    toastExito(r.datos);
  };

  const columnas: ColumnaVirtual<Gasto>[] = [
    { clave: 'hora', titulo: 'Hora', ancho: '70px', celda: (g) => horaDe(g.fecha) || '-' },
    { clave: 'desc', titulo: 'Descripción', ancho: 'minmax(150px, 2fr)', celda: (g) => <span className="gs-negrita">{g.descripcion}</span> },
    { clave: 'cat', titulo: 'Categoría', ancho: 'minmax(100px, 1fr)', celda: (g) => g.categoria || '-' },
    {
      clave: 'sesion',
      titulo: 'Sesión',
      ancho: '96px',
      celda: (g) =>
        g.caja_id == null ? (
          '—'
        ) : g.caja_estado === 'CERRADA' ? (
          <span className="gs-insignia" title="Caja cerrada — gasto bloqueado">
            #{g.caja_id} 🔒
          </span>
        ) : (
          <span className="gs-insignia verde" title="Caja abierta">
            #{g.caja_id} 🟢
          </span>
        ),
    },
    { clave: 'usuario', titulo: 'Usuario', ancho: 'minmax(120px, 1fr)', celda: (g) => g.usuario_nombre || '—' },
    { clave: 'obs', titulo: 'Observación', ancho: 'minmax(100px, 1.2fr)', celda: (g) => <span title={g.observacion ?? undefined}>{g.observacion || '-'}</span> },
    { clave: 'rec', titulo: 'Recurrente', ancho: '124px', celda: (g) => (g.es_recurrente ? <span className="gs-insignia azul">Recurrente</span> : '-') },
    { clave: 'monto', titulo: 'Monto', ancho: '100px', alinear: 'derecha', celda: (g) => <span className="gs-peligro gs-negrita">{dinero(g.monto)}</span> },
    {
      clave: 'x',
      titulo: '',
      ancho: '52px',
      alinear: 'centro',
      celda: (g) => {
        const cerrada = g.caja_estado === 'CERRADA';
        return (
          <button
            type="button"
            className="btn btn-borde-peligro gs-chico gt-borrar"
            disabled={cerrada}
            title={cerrada ? 'No se puede eliminar — pertenece a caja cerrada. Use + Ingreso a Caja para compensar.' : 'Eliminar gasto'}
            aria-label={`Eliminar ${g.descripcion}`}
            onClick={(e) => {
              e.stopPropagation();
              void borrar(g);
            }}
          >
            x
          </button>
        );
      },
    },
  ];

  const top = resumen?.por_categoria[0];
  const dias = resumen?.por_dia.length ?? 0;

  return (
    <div className="gs-pagina llena gt-pagina" data-testid="gastos">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Gastos</h1>
        <div className="gs-acciones">
          <button type="button" className="btn btn-secundario" title="Exportar el rango actual a CSV" disabled={exportacion.avance !== null} onClick={() => void exportar()}>
            ⬇ CSV
          </button>
          <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setFormAbierto((v) => !v)}>
            + Nuevo Gasto
          </button>
        </div>
      </div>

      <div className="gs-tarjeta gt-filtros">
        <div className="gt-periodos">
          <div className="gs-pestanas" role="group" aria-label="Período">
            {PERIODOS.map((p) => (
              <button key={p.clave} type="button" className={`gs-pestana${periodo === p.clave ? ' activa' : ''}`} aria-pressed={periodo === p.clave} onClick={() => elegirPeriodo(p.clave)}>
                {p.boton}
              </button>
            ))}
          </div>
          <span className="gs-secundario">
            Período: <b data-testid="periodo">{etiqueta}</b>
          </span>
        </div>
        {periodo === 'rango' && (
          <div className="gs-barra">
            <label className="gt-fecha">
              Desde: <input className="gs-input" type="date" value={desde} onChange={(e) => setDesde(e.target.value)} />
            </label>
            <label className="gt-fecha">
              Hasta: <input className="gs-input" type="date" value={hasta} onChange={(e) => setHasta(e.target.value)} />
            </label>
          </div>
        )}
        <div className="gs-barra">
          <input
            className="gs-input gs-buscar"
            aria-label="Buscar gastos"
            placeholder="🔍 Buscar en descripción u observación..."
            value={busqueda}
            onChange={(e) => setBusqueda(e.target.value)}
          />
          <button type="button" className="btn btn-fantasma" onClick={() => setMasFiltros((v) => !v)}>
            {masFiltros ? '▲ Menos filtros' : '▼ Más filtros'}
          </button>
          {hayFiltros && (
            <button
              type="button"
              className="btn btn-fantasma"
              onClick={() => {
                setCategoria('');
                setSoloRecurrentes(false);
                setBusqueda('');
              }}
            >
              ✕ Limpiar filtros
            </button>
          )}
        </div>
        {masFiltros && (
          <div className="gs-barra">
            <label className="gt-fecha">
              Categoría:{' '}
              <select className="gs-select" value={categoria} onChange={(e) => setCategoria(e.target.value)}>
                <option value="">Todas</option>
                {categorias.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </label>
            <label className="gs-marca">
              <input type="checkbox" checked={soloRecurrentes} onChange={(e) => setSoloRecurrentes(e.target.checked)} />
              Solo recurrentes 🔁
            </label>
          </div>
        )}
      </div>

      <div className="gs-cifras" data-testid="cifras-gastos">
        <div className="gs-cifra roja">
          <div className="etiqueta">Total {etiqueta.toLowerCase()}</div>
          <div className="valor gs-peligro">{dinero(totalesLeidos?.total ?? 0)}</div>
          <div className="gs-nota">{textoCuenta(totalesLeidos?.gastos ?? 0)}</div>
        </div>
        {resumen && resumen.count > 0 && (
          <div className="gs-cifra azul">
            <div className="etiqueta">Promedio por gasto</div>
            <div className="valor">{dinero(resumen.promedio)}</div>
            <div className="gs-nota">basado en {resumen.count} registros</div>
          </div>
        )}
        {top && (
          <div className="gs-cifra ambar">
            <div className="etiqueta">Top categoría</div>
            <div className="valor gt-top">{top.categoria}</div>
            <div className="gs-nota">
              {dinero(top.total)} ({top.count} gastos)
            </div>
          </div>
        )}
        {resumen && dias > 1 && (
          <div className="gs-cifra verde">
            <div className="etiqueta">Promedio diario</div>
            <div className="valor">{dinero(resumen.total / dias)}</div>
            <div className="gs-nota">en {dias} días con gastos</div>
          </div>
        )}
      </div>

      {formAbierto && (
        <div className="gs-tarjeta" data-testid="form-gasto">
          <h3>Registrar Gasto</h3>
          <div className="gt-form">
            <label className="gs-campo gt-ancho">
              Descripción *
              <input className="gs-input" autoFocus placeholder="Ej: Compra de arroz" value={form.descripcion} onChange={(e) => setForm({ ...form, descripcion: e.target.value })} />
            </label>
            <label className="gs-campo">
              Monto *
              <input
                className="gs-input"
                type="number"
                step="0.01"
                min="0.01"
                placeholder="0.00"
                value={form.monto}
                onChange={(e) => setForm({ ...form, monto: e.target.value })}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') void registrar();
                }}
              />
            </label>
            <div className="gs-campo">
              <label htmlFor="gasto-categoria">Categoría</label>
              <div className="gt-categoria">
                <select id="gasto-categoria" className="gs-select" value={form.categoria} onChange={(e) => setForm({ ...form, categoria: e.target.value })}>
                  {categorias.map((c) => (
                    <option key={c} value={c}>
                      {c}
                    </option>
                  ))}
                </select>
                <button type="button" className="btn btn-secundario gs-chico" title="Agregar nueva categoría" onClick={() => setNuevaCategoria('')}>
                  +
                </button>
              </div>
              {nuevaCategoria !== null && (
                <div className="gt-categoria">
                  <input
                    className="gs-input"
                    autoFocus
                    placeholder="Nueva categoría..."
                    value={nuevaCategoria}
                    onChange={(e) => setNuevaCategoria(e.target.value)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter') agregarCategoria();
                    }}
                  />
                  <button type="button" className="btn btn-primario gs-chico" onClick={agregarCategoria}>
                    OK
                  </button>
                  <button type="button" className="btn btn-secundario gs-chico" onClick={() => setNuevaCategoria(null)}>
                    x
                  </button>
                </div>
              )}
            </div>
            <label className="gs-campo gt-ancho">
              Observación
              <input className="gs-input" placeholder="Opcional" value={form.observacion} onChange={(e) => setForm({ ...form, observacion: e.target.value })} />
            </label>
          </div>
          <label className="gs-marca gt-recurrente">
            <input type="checkbox" checked={form.recurrente} onChange={(e) => setForm({ ...form, recurrente: e.target.checked })} />
            Es un gasto recurrente (mensual, trimestral, etc.)
          </label>
          <div className="gs-botones">
            <button type="button" className="btn btn-secundario" onClick={() => setFormAbierto(false)}>
              Cancelar
            </button>
            <button type="button" className="btn btn-primario" disabled={registro.ocupada} onClick={() => void registrar()}>
              Registrar Gasto
            </button>
          </div>
        </div>
      )}

      <div className="gt-lista">
        <TablaVirtual
          etiqueta="Gastos del período"
          filas={gastos}
          columnas={columnas}
          claveFila={(g) => g.id ?? `${g.fecha}-${g.descripcion}`}
          vacio={cargando ? 'Cargando...' : 'No hay gastos registrados para esta fecha'}
        />
        {lista.hayMas && <BotonVerMas leyendo={lista.leyendoMas} onVerMas={() => void lista.verMas()} />}
      </div>
      <BarraAvanceExportacion avance={exportacion.avance} onCancelar={() => void exportacion.cancelar()} />
      {dialogo}
      {dialogoGuardar}
    </div>
  );
}

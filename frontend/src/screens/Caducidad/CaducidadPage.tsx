// Expiry batches: the batches in alert, all batches with filters, quantity
// corrections, deletion, the repair of dates stored as spreadsheet day
// numbers, and a CSV of the rows shown.
import { useEffect, useState } from 'react';
import type { ListadoLotes } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { mensajeError } from '../../bridge';
import { descargarArchivo } from '../../components/archivos';
import BotonVerMas from '../../components/BotonVerMas';
import { cantidad, fechaDia, fechaLocalISO } from '../../components/formato';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { csvLotes, textoDias, type FilaLote } from './caducidad';

// The alerts answer no totals of their own.
type Datos = Omit<ListadoLotes, 'lotes'> & { lotes: FilaLote[] };

type Modo = 'alertas' | 'todos';
const ESTADOS: Record<string, [string, string]> = { VENCIDO: ['Vencido', 'roja'], POR_VENCER: ['Por vencer', 'ambar'], OK: ['OK', 'verde'] };
const VACIO: Datos = { lotes: [], vencidos: 0, por_vencer: 0, ok: 0, total_unidades: 0, dias_alerta: 7, hay_mas: false };
const LOTES_POR_PAGINA = 200;
const ETIQUETA_FILTRO: Record<string, string> = { TODOS: 'Todos', VENCIDO: 'Vencidos', POR_VENCER: 'Por vencer', OK: 'OK' };

export default function CaducidadPage() {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [modo, setModo] = useState<Modo>('alertas');
  const [filtro, setFiltro] = useState('TODOS');
  const [busqueda, setBusqueda] = useState('');
  const [editando, setEditando] = useState<{ id: number; valor: string } | null>(null);
  const alertas = useComando('alertas_caducidad', { limite: LOTES_POR_PAGINA }, { omitir: modo !== 'alertas', avisoError: 'Error: ' });
  const argsTodos = { filtroEstado: filtro, busquedaProducto: busqueda.trim() || null, incluirAgotados: false, limite: LOTES_POR_PAGINA };
  const todos = useComando('listar_todos_lotes', argsTodos, { omitir: modo !== 'todos', avisoError: 'Error: ' });
  const lectura = modo === 'alertas' ? alertas : todos;
  const primera: Datos | undefined = modo === 'alertas' ? alertas.datos && { ...alertas.datos, ok: 0, total_unidades: 0 } : todos.datos;
  // The pages read after the first of the list on view; a new first page drops them.
  const [mas, setMas] = useState<{ de: Datos; lotes: FilaLote[]; hayMas: boolean } | null>(null);
  const [leyendoMas, setLeyendoMas] = useState(false);
  useEffect(() => setMas(null), [alertas.datos, todos.datos, modo]);
  const propias = primera && mas && mas.de === primera ? mas : null;
  const datos: Datos = (primera && (propias ? { ...primera, lotes: [...primera.lotes, ...propias.lotes], hay_mas: propias.hayMas } : primera)) ?? VACIO;
  const cargar = lectura.recargar;
  const verMas = async () => {
    const base = primera;
    const u = datos.lotes[datos.lotes.length - 1];
    if (!base || !u || leyendoMas) return;
    setLeyendoMas(true);
    const despues = { despuesFecha: u.fecha_caducidad, despuesId: u.id };
    const pagina =
      modo === 'alertas'
        ? await alertas.leer('alertas_caducidad', { limite: LOTES_POR_PAGINA, ...despues })
        : await todos.leer('listar_todos_lotes', { ...argsTodos, ...despues });
    setLeyendoMas(false);
    if (!pagina) return;
    setMas((m) => ({ de: base, lotes: [...(m && m.de === base ? m.lotes : []), ...pagina.lotes], hayMas: pagina.hay_mas }));
  };

  const filas: FilaLote[] = modo === 'alertas' && filtro !== 'TODOS' ? datos.lotes.filter((l) => l.estado === filtro) : datos.lotes;
  const excel = filas.some((l) => l.dias_restantes < -100000);

  const cambiarModo = (m: Modo) => {
    setModo(m);
    setFiltro('TODOS');
  };

  const ajustar = async () => {
    if (!editando) return;
    const n = Number(editando.valor);
    if (editando.valor.trim() === '' || !Number.isFinite(n) || n < 0) {
      toastError('Cantidad inválida');
      return;
    }
    const r = await lectura.ejecutar('ajustar_cantidad_lote', { loteId: editando.id, cantidad: n }, { exito: 'Cantidad ajustada' });
    if (r.ok) setEditando(null);
  };

  const reparar = async () => {
    const si = await confirmar({
      titulo: 'Reparar fechas',
      mensaje:
        'Esto detecta lotes cuya fecha de caducidad quedó mal guardada como número Excel (ej: "46265" en vez de "2026-06-28") y los corrige automáticamente.\n\nOperación segura e idempotente. ¿Continuar?',
    });
    if (!si) return;
    await lectura.ejecutar('reparar_fechas_caducidad', {}, {
      exito: (r) => (r.reparados > 0 ? `Reparados ${r.reparados} de ${r.revisados} lotes ✓` : `Revisados ${r.revisados} lotes — no había nada que reparar.`),
      avisoError: 'Error reparando fechas: ',
    });
  };

  const exportar = () => {
    try {
      descargarArchivo(`caducidad_${fechaLocalISO()}.csv`, `\ufeff${csvLotes(filas)}`, 'text/csv;charset=utf-8');
      toastExito(`Exportados ${filas.length} lotes`);
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const filtros = modo === 'todos' ? ['TODOS', 'OK', 'POR_VENCER', 'VENCIDO'] : ['TODOS', 'VENCIDO', 'POR_VENCER'];


  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <div className="gs-acciones">
          <h1 className="gs-titulo">Control de Caducidad</h1>
          <div className="gs-pestanas">
            <button type="button" className={`gs-pestana${modo === 'alertas' ? ' activa' : ''}`} onClick={() => cambiarModo('alertas')}>
              🔔 Alertas (próximos {datos.dias_alerta} días + vencidos)
            </button>
            <button type="button" className={`gs-pestana${modo === 'todos' ? ' activa' : ''}`} onClick={() => cambiarModo('todos')}>
              📋 Todos los lotes
            </button>
          </div>
        </div>
        <div className="gs-acciones">
          <button type="button" className="btn btn-secundario gs-chico" onClick={cargar}>
            Actualizar
          </button>
          <button
            type="button"
            className={`btn gs-chico ${excel ? 'btn-peligro' : 'btn-secundario'}`}
            title="Repara lotes con fechas guardadas como número Excel (bug de import)"
            onClick={() => void reparar()}
          >
            {excel ? '🔧 Reparar fechas Excel ⚠' : '🔧 Reparar fechas'}
          </button>
          <button type="button" className="btn btn-secundario gs-chico" disabled={filas.length === 0} title={filas.length === 0 ? 'Sin lotes para exportar' : 'Exportar a CSV'} onClick={exportar}>
            📥 Exportar CSV
          </button>
        </div>
      </div>
      <div className="gs-cifras">
        <div className="gs-cifra roja">
          <div className="etiqueta">Vencidos</div>
          <div className="valor" data-testid="cifra-vencidos">
            {datos.vencidos}
          </div>
        </div>
        <div className="gs-cifra ambar">
          <div className="etiqueta">Por vencer</div>
          <div className="valor" data-testid="cifra-por-vencer">
            {datos.por_vencer}
          </div>
        </div>
        {modo === 'todos' && (
          <div className="gs-cifra verde">
            <div className="etiqueta">OK</div>
            <div className="valor">{datos.ok ?? 0}</div>
          </div>
        )}
        <div className="gs-cifra azul">
          <div className="etiqueta">Lotes mostrados</div>
          <div className="valor">{filas.length}</div>
        </div>
        {modo === 'todos' && (
          <div className="gs-cifra">
            <div className="etiqueta">Unidades en lotes</div>
            <div className="valor">{cantidad(datos.total_unidades)}</div>
          </div>
        )}
      </div>
      <div className="gs-barra">
        {filtros.map((f) => (
          <button key={f} type="button" className={`btn gs-chico ${filtro === f ? 'btn-primario' : 'btn-secundario'}`} onClick={() => setFiltro(f)}>
            {ETIQUETA_FILTRO[f]}
          </button>
        ))}
        {modo === 'todos' && <input className="gs-input gs-buscar" placeholder="Buscar producto o código..." value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />}
        {(busqueda || filtro !== 'TODOS') && (
          <button
            type="button"
            className="btn btn-fantasma gs-chico"
            onClick={() => {
              setBusqueda('');
              setFiltro('TODOS');
            }}
          >
            Limpiar
          </button>
        )}
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Producto</th>
              <th>Lote</th>
              <th className="num">Cantidad</th>
              <th>Elaboración</th>
              <th>Caducidad</th>
              <th className="num">Días restantes</th>
              <th>Estado</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {filas.length === 0 && (
              <tr>
                <td colSpan={8} className="gs-vacio">
                  {modo === 'alertas' ? 'No hay lotes en alerta' : busqueda || filtro !== 'TODOS' ? 'Sin coincidencias con los filtros' : 'No hay lotes registrados'}
                </td>
              </tr>
            )}
            {filas.map((l) => {
              const [et, color] = ESTADOS[l.estado] ?? [l.estado, ''];
              return (
                <tr key={l.id}>
                  <td>
                    <b>{l.producto_nombre}</b>
                    <div className="gs-nota">{l.producto_codigo}</div>
                  </td>
                  <td>{l.lote || '-'}</td>
                  <td className="num">
                    {editando?.id === l.id ? (
                      <span className="gs-acciones" style={{ justifyContent: 'flex-end' }}>
                        <input className="gs-input" style={{ width: 80 }} type="number" autoFocus value={editando.valor} onChange={(e) => setEditando({ id: l.id, valor: e.target.value })} />
                        <button type="button" className="btn btn-primario gs-chico" onClick={() => void ajustar()}>
                          OK
                        </button>
                        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setEditando(null)}>
                          X
                        </button>
                      </span>
                    ) : (
                      <button type="button" className="btn btn-fantasma gs-chico" title="Haga clic para ajustar" onClick={() => setEditando({ id: l.id, valor: String(l.cantidad) })}>
                        {l.cantidad} {l.producto_unidad}
                      </button>
                    )}
                  </td>
                  <td>{l.fecha_elaboracion ? fechaDia(l.fecha_elaboracion) : '—'}</td>
                  <td>{fechaDia(l.fecha_caducidad)}</td>
                  <td className={`num ${l.estado === 'VENCIDO' ? 'gs-peligro' : l.estado === 'POR_VENCER' ? 'gs-advertencia' : ''}`}>{textoDias(l.dias_restantes)}</td>
                  <td>
                    <span className={`gs-insignia ${color}`}>{et}</span>
                  </td>
                  <td className="num">
                    <button
                      type="button"
                      className="btn btn-borde-peligro gs-chico"
                      onClick={async () => {
                        if (!(await confirmar({ titulo: 'Eliminar lote', mensaje: `¿Eliminar este lote de "${l.producto_nombre}"?`, peligro: true }))) return;
                        await lectura.ejecutar('eliminar_lote_caducidad', { loteId: l.id }, { exito: 'Lote eliminado' });
                      }}
                    >
                      Eliminar
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {datos.hay_mas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMas()} />}
      {dialogo}
    </div>
  );
}

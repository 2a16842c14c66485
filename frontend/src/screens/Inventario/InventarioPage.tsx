// Inventory and kardex: the month's figures, the movements of a date range
// filtered by type, product and free text, the kardex CSV, and goods received
// or counted by hand, in the base unit or in one of the product's units.
import { useEffect, useMemo, useState } from 'react';
import { useExportacionConAvance } from '../../api/exportacion';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { descargarRuta } from '../../components/archivos';
import BarraAvanceExportacion from '../../components/AvanceExportacion';
import { cantidad, dineroOGuion, fechaLocalISO, haceDias } from '../../components/formato';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { useGuardarComo } from '../../components/useGuardarComo';
import DialogoMovimiento, { type Clase } from './DialogoMovimiento';
import { COLOR_TIPO, etiquetaTipo, fechaCorta, filtrarMovimientos } from './kardex';

const TIPOS: [string, string][] = [
  ['ENTRADA', 'Entrada'],
  ['SALIDA', 'Salida'],
  ['VENTA', 'Venta'],
  ['AJUSTE', 'Ajuste'],
  ['DEVOLUCION', 'Devolución'],
];

export default function InventarioPage() {
  const { toastExito, toastError } = useToast();
  const [desde, setDesde] = useState(() => haceDias(30));
  const [hasta, setHasta] = useState(() => fechaLocalISO());
  const [tipo, setTipo] = useState('');
  const [producto, setProducto] = useState<{ id: number; nombre: string } | null>(null);
  const [texto, setTexto] = useState('');
  const [dialogo, setDialogo] = useState<Clase | null>(null);
  // A failed load keeps what was shown.
  const movimientos = useComando('listar_movimientos', { productoId: producto?.id ?? null, fechaInicio: desde, fechaFin: hasta, tipo: tipo || null, limite: 200 });
  const resumenes = useComando('resumen_inventario', {});
  const filas = useMemo(() => movimientos.datos ?? [], [movimientos.datos]);
  const resumen = resumenes.datos ?? null;
  const { recargar: recargarMovimientos } = movimientos;
  const { recargar: recargarResumen } = resumenes;
  useEffect(() => {
    const recargar = () => {
      recargarMovimientos();
      recargarResumen();
    };
    window.addEventListener('zarquentovila:compra-cambio', recargar);
    window.addEventListener('zarquentovila:venta-completada', recargar);
    return () => {
      window.removeEventListener('zarquentovila:compra-cambio', recargar);
      window.removeEventListener('zarquentovila:venta-completada', recargar);
    };
  }, [recargarMovimientos, recargarResumen]);

  const visibles = useMemo(() => filtrarMovimientos(filas, texto), [filas, texto]);
  const filtrando = texto.trim() !== '';

  // The back end writes the range's kardex under the chosen name; the browser then saves it.
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const exportacion = useExportacionConAvance();
  const exportar = async () => {
    const nombre = await guardarComo({ nombre: `kardex_${desde}_${hasta}.csv`, filtros: [{ nombre: 'CSV', extensiones: ['csv'] }] });
    if (!nombre) return;
    const r = await exportacion.seguir(nombre, () =>
      movimientos.ejecutar(
        'exportar_kardex_csv',
        { fechaDesde: desde, fechaHasta: hasta, productoId: producto?.id ?? null, ruta: nombre },
        { local: true, avisoError: 'Error al exportar: ', releer: false },
      ),
    );
    if (!r.ok) return;
    descargarRuta(nombre);
    toastExito(r.datos);
  };

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Inventario / Kardex</h1>
        {/* Stock is moved by hand at the main till only. */}
        {seHaceEnEstaCaja('registrar_movimiento') ? (
          <div className="gs-acciones">
            <button type="button" className="btn btn-primario gs-chico" onClick={() => setDialogo('ENTRADA')}>
              + Entrada
            </button>
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => setDialogo('AJUSTE')}>
              Ajuste
            </button>
          </div>
        ) : (
          <span className="gs-secundario" data-testid="movimientos-en-la-caja-principal">
            Las entradas y ajustes de stock se registran en la caja principal (el equipo servidor).
          </span>
        )}
      </div>
      {resumen && (
        <div className="gs-cifras">
          <div className="gs-cifra">
            <div className="etiqueta">Productos</div>
            <div className="valor" data-testid="cifra-productos">{resumen.total_productos}</div>
          </div>
          <div className="gs-cifra verde">
            <div className="etiqueta">Valor Inventario</div>
            <div className="valor" data-testid="cifra-valor">{dineroOGuion(resumen.valor_inventario)}</div>
          </div>
          <div className="gs-cifra verde">
            <div className="etiqueta">Entradas (mes)</div>
            <div className="valor" data-testid="cifra-entradas">{cantidad(resumen.total_entradas_mes)}</div>
          </div>
          <div className="gs-cifra roja">
            <div className="etiqueta">Salidas (mes)</div>
            <div className="valor" data-testid="cifra-salidas">{cantidad(resumen.total_salidas_mes)}</div>
          </div>
          <div className="gs-cifra">
            <div className="etiqueta">Ajustes (mes)</div>
            <div className="valor" data-testid="cifra-ajustes">{cantidad(resumen.total_ajustes_mes)}</div>
          </div>
        </div>
      )}
      <div className="gs-barra">
        <input type="date" className="gs-input" aria-label="Desde" value={desde} onChange={(e) => setDesde(e.target.value)} />
        <span>a</span>
        <input type="date" className="gs-input" aria-label="Hasta" value={hasta} onChange={(e) => setHasta(e.target.value)} />
        <select className="gs-select" aria-label="Tipo" value={tipo} onChange={(e) => setTipo(e.target.value)}>
          <option value="">Todos los tipos</option>
          {TIPOS.map(([v, t]) => (
            <option key={v} value={v}>
              {t}
            </option>
          ))}
        </select>
        <input
          className="gs-input gs-buscar"
          placeholder="🔍 Buscar en movimientos (producto, motivo, usuario)..."
          value={texto}
          onChange={(e) => setTexto(e.target.value)}
        />
        {producto ? (
          <span className="gs-insignia azul" data-testid="filtro-producto">
            {producto.nombre}{' '}
            <button type="button" className="btn btn-fantasma gs-chico" aria-label="Quitar filtro de producto" onClick={() => setProducto(null)}>
              X
            </button>
          </span>
        ) : (
          <span className="gs-nota">Haga clic en un producto para filtrar</span>
        )}
        <button type="button" className="btn btn-secundario gs-chico" disabled={exportacion.avance !== null} onClick={() => void exportar()}>
          Exportar Kardex CSV
        </button>
      </div>
      <BarraAvanceExportacion avance={exportacion.avance} onCancelar={() => void exportacion.cancelar()} />
      <div className="gs-seccion">
        <h2 className="gs-subtitulo">
          Movimientos de Inventario{' '}
          <span className="gs-nota" data-testid="cuenta-registros">
            {filtrando ? `${visibles.length} de ${filas.length} registros` : `${filas.length} ${filas.length === 1 ? 'registro' : 'registros'}`}
          </span>
        </h2>
        <div className="gs-marco-tabla" style={{ maxHeight: 500, overflowY: 'auto' }}>
          <table className="gs-tabla" data-testid="tabla-kardex">
            <thead>
              <tr>
                <th>Fecha</th>
                <th>Producto</th>
                <th>Tipo</th>
                <th className="num">Cantidad</th>
                <th className="num">Stock Ant.</th>
                <th className="num">Stock Nuevo</th>
                <th>Motivo</th>
                <th>Usuario</th>
              </tr>
            </thead>
            <tbody>
              {visibles.length === 0 && (
                <tr>
                  <td colSpan={8} className="gs-vacio">
                    {filtrando ? `Sin resultados para "${texto}"` : 'No hay movimientos para este periodo'}
                  </td>
                </tr>
              )}
              {visibles.map((m) => (
                <tr key={m.id ?? `${m.producto_id}-${m.created_at}`}>
                  <td>{fechaCorta(m.created_at)}</td>
                  <td>
                    <button
                      type="button"
                      className="btn btn-fantasma gs-chico"
                      onClick={() => setProducto({ id: m.producto_id, nombre: m.producto_nombre ?? String(m.producto_id) })}
                    >
                      {m.producto_nombre ?? m.producto_id}
                    </button>
                    {m.producto_codigo && <div className="gs-nota">{m.producto_codigo}</div>}
                  </td>
                  <td>
                    <span className={`gs-insignia ${COLOR_TIPO[m.tipo] ?? 'gris'}`}>{etiquetaTipo(m.tipo)}</span>
                  </td>
                  <td className={`num gs-negrita ${m.cantidad >= 0 ? 'gs-exito' : 'gs-peligro'}`}>
                    {m.cantidad >= 0 ? '+' : ''}
                    {m.cantidad}
                  </td>
                  <td className="num">{m.stock_anterior}</td>
                  <td className="num gs-negrita">{m.stock_nuevo}</td>
                  <td title={m.motivo ?? ''} style={{ maxWidth: 260, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>
                    {m.motivo || '-'}
                  </td>
                  <td>{m.usuario || '-'}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </div>
      {dialogo && (
        <DialogoMovimiento
          clase={dialogo}
          onCerrar={() => setDialogo(null)}
          onRegistrado={() => {
            toastExito(dialogo === 'ENTRADA' ? 'Entrada registrada' : 'Ajuste registrado');
            setDialogo(null);
            recargarMovimientos();
            recargarResumen();
          }}
          onError={(e) => toastError(`Error: ${e}`)}
        />
      )}
      {dialogoGuardar}
    </div>
  );
}

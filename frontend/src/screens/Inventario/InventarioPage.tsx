// Inventory and kardex: the month's figures, the movements of a date range
// filtered by type, product and free text, the kardex CSV, and goods received
// or counted by hand, in the base unit or in one of the product's units.
import { useEffect, useMemo, useState } from 'react';
import Dialogo from '../../components/Dialogo';
import type { ProductoResumen } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { descargarArchivo } from '../../components/archivos';
import { dinero, fechaLocalISO, haceDias, leerNumero } from '../../components/formato';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { COLOR_TIPO, etiquetaTipo, fechaCorta, filtrarMovimientos, unidadesDeCantidad, type UnidadCantidad } from './kardex';

type Clase = 'ENTRADA' | 'AJUSTE';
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

  const exportar = () =>
    movimientos.hacer(
      async () => {
        const r = await movimientos.ejecutar('exportar_kardex_csv', { fechaDesde: desde, fechaHasta: hasta, productoId: producto?.id ?? null }, { avisoError: 'Error al exportar: ', releer: false });
        if (!r.ok) return;
        descargarArchivo(`kardex_${desde}_${hasta}.csv`, `\ufeff${r.datos}`, 'text/csv;charset=utf-8');
        toastExito('Kardex exportado');
      },
      { avisoError: 'Error al exportar: ' },
    );

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Inventario / Kardex</h1>
        <div className="gs-acciones">
          <button type="button" className="btn btn-primario gs-chico" onClick={() => setDialogo('ENTRADA')}>
            + Entrada
          </button>
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setDialogo('AJUSTE')}>
            Ajuste
          </button>
        </div>
      </div>
      {resumen && (
        <div className="gs-cifras">
          <div className="gs-cifra">
            <div className="etiqueta">Productos</div>
            <div className="valor" data-testid="cifra-productos">{resumen.total_productos}</div>
          </div>
          <div className="gs-cifra verde">
            <div className="etiqueta">Valor Inventario</div>
            <div className="valor" data-testid="cifra-valor">{dinero(resumen.valor_inventario)}</div>
          </div>
          <div className="gs-cifra verde">
            <div className="etiqueta">Entradas (mes)</div>
            <div className="valor" data-testid="cifra-entradas">{resumen.total_entradas_mes}</div>
          </div>
          <div className="gs-cifra roja">
            <div className="etiqueta">Salidas (mes)</div>
            <div className="valor" data-testid="cifra-salidas">{resumen.total_salidas_mes}</div>
          </div>
          <div className="gs-cifra">
            <div className="etiqueta">Ajustes (mes)</div>
            <div className="valor" data-testid="cifra-ajustes">{resumen.total_ajustes_mes}</div>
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
          <span className="gs-nota">Click en un producto para filtrar</span>
        )}
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => void exportar()}>
          Exportar Kardex CSV
        </button>
      </div>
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
    </div>
  );
}

function DialogoMovimiento({
  clase,
  onCerrar,
  onRegistrado,
  onError,
}: {
  clase: Clase;
  onCerrar: () => void;
  onRegistrado: () => void;
  onError: (e: string) => void;
}) {
  const [busqueda, setBusqueda] = useState('');
  const [elegido, setElegido] = useState<ProductoResumen | null>(null);
  const [unidad, setUnidad] = useState<UnidadCantidad | null>(null);
  const [cantidad, setCantidad] = useState('');
  const [motivo, setMotivo] = useState('');
  const [costo, setCosto] = useState('');
  const entrada = clase === 'ENTRADA';
  // The products that match what is typed, until one is chosen.
  const buscados = useComando('buscar_productos', { termino: busqueda, listaPrecioId: null }, { omitir: busqueda === '' || elegido !== null });
  const resultados = buscados.datos?.slice(0, 10) ?? [];
  // The chosen product's units and purchase presentations; one that cannot be read offers none.
  const elegidoId = elegido?.id ?? 0;
  const presentaciones = useComando('listar_presentaciones_producto', { productoId: elegidoId }, { omitir: elegido === null });
  const unidadesProducto = useComando('listar_unidades_producto', { productoId: elegidoId }, { omitir: elegido === null });
  const listo = elegido !== null && !presentaciones.cargando && !unidadesProducto.cargando;
  const unidades = useMemo(
    () => (listo ? unidadesDeCantidad(unidadesProducto.datos ?? [], presentaciones.datos ?? []) : []),
    [listo, unidadesProducto.datos, presentaciones.datos],
  );
  const { ejecutar } = buscados;

  const elegir = (p: ProductoResumen) => {
    setElegido(p);
    setUnidad(null);
    setCantidad(entrada ? '' : String(p.stock_actual));
  };

  const n = leerNumero(cantidad);
  const base = unidad ? n * unidad.factor : n;

  const registrar = async () => {
    if (!elegido) return onError('Seleccione un producto');
    if (!Number.isFinite(n) || n <= 0) return onError('Cantidad invalida');
    const escrito = motivo.trim();
    const m = unidad ? `${escrito} [${cantidad} × ${unidad.nombre}]`.trim() : escrito || null;
    const c = leerNumero(costo);
    const r = await ejecutar('registrar_movimiento', { productoId: elegido.id, tipo: clase, cantidad: base, motivo: m, costoUnitario: entrada && Number.isFinite(c) ? c : null });
    if (r.ok) onRegistrado();
  };

  return (
    <Dialogo
      titulo={entrada ? 'Entrada de Mercaderia' : 'Ajuste de Inventario'}
      etiqueta={entrada ? 'Entrada de Mercaderia' : 'Ajuste de Inventario'}
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={() => void registrar()}>
            {entrada ? 'Registrar Entrada' : 'Aplicar Ajuste'}
          </button>
        </>
      }
    >
      <label className="gs-campo">
        Producto
        {elegido ? (
          <span>
            <b>{elegido.nombre}</b> (Stock: {elegido.stock_actual}){' '}
            <button
              type="button"
              className="btn btn-fantasma gs-chico"
              onClick={() => {
                setElegido(null);
                setBusqueda('');
                setUnidad(null);
              }}
            >
              Cambiar
            </button>
          </span>
        ) : (
          <input className="gs-input" autoFocus placeholder="Buscar por nombre o codigo..." value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
        )}
      </label>
      {!elegido && resultados.length > 0 && (
        <ul className="gs-lista" data-testid="resultados-producto">
          {resultados.map((p) => (
            <li key={p.id}>
              <button type="button" className="btn btn-fantasma" onClick={() => elegir(p)}>
                <b>{p.nombre}</b> Stock: {p.stock_actual}
              </button>
            </li>
          ))}
        </ul>
      )}
      {elegido && unidades.length > 0 && (
        <label className="gs-campo">
          Expresar en
          <select
            className="gs-select"
            value={unidad ? unidad.nombre : ''}
            onChange={(e) => {
              const u = unidades.find((x) => x.nombre === e.target.value) ?? null;
              setUnidad(u);
              setCantidad(u || entrada ? '' : String(elegido.stock_actual));
            }}
          >
            <option value="">Unidad base</option>
            {unidades.map((u) => (
              <option key={u.nombre} value={u.nombre}>
                {u.nombre} (×{u.factor})
              </option>
            ))}
          </select>
        </label>
      )}
      <label className="gs-campo">
        {entrada
          ? unidad
            ? `Cantidad a ingresar (en ${unidad.nombre})`
            : 'Cantidad a ingresar'
          : unidad
            ? `Stock real (en ${unidad.nombre})`
            : 'Stock real (conteo fisico)'}
        <input className="gs-input" type="number" placeholder={entrada ? 'Ej: 50' : 'Ej: 23'} value={cantidad} onChange={(e) => setCantidad(e.target.value)} />
      </label>
      {unidad && cantidad && (
        <div className="gs-nota">
          = {base.toFixed(2)} unidades base ({unidad.factor} por cada {unidad.nombre})
        </div>
      )}
      {!entrada && elegido && cantidad && Number.isFinite(base) && (
        <div className={base - elegido.stock_actual >= 0 ? 'gs-exito' : 'gs-peligro'} data-testid="diferencia">
          Diferencia: {base - elegido.stock_actual >= 0 ? '+' : ''}
          {(base - elegido.stock_actual).toFixed(1)} unidades base
        </div>
      )}
      {!entrada && elegido && !cantidad && <div className="gs-nota">Stock actual: {elegido.stock_actual} unidades base</div>}
      {entrada && (
        <label className="gs-campo">
          Costo unitario (opcional)
          <input className="gs-input" type="number" step="0.01" placeholder="Ej: 1.50" value={costo} onChange={(e) => setCosto(e.target.value)} />
        </label>
      )}
      <label className="gs-campo">
        Motivo / Observacion
        <input
          className="gs-input"
          placeholder={entrada ? 'Ej: Compra a proveedor' : 'Ej: Toma fisica mensual'}
          value={motivo}
          onChange={(e) => setMotivo(e.target.value)}
        />
      </label>
    </Dialogo>
  );
}

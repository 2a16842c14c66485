// The product catalogue: the list with its filters, sorts, grouped view and
// bulk deletion, the printable list, the spreadsheets, and the categories and
// unit types. The product form opens in place of the list.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import type { Categoria, ListaPrecio, Producto, TipoDeUnidad } from '../../api/comandos.gen';
import { listarProductosCatalogo, type ProductoCatalogo } from '../../api/catalogo';
import { useSesion } from '../../app/sesion';
import DialogoEtiquetas from './DialogoEtiquetas';
import { useEsVisible } from '../../app/tabs';
import { comando, comandoLocal, mensajeError, tipoError } from '../../bridge';
import { bytesDeArchivo, descargarArchivo, descargarRuta } from '../../components/archivos';
import { dinero, fechaLocalISO, MIME_XLSX } from '../../components/formato';
import '../../components/gestion.css';
import TablaVirtual, { type ColumnaVirtual } from '../../components/TablaVirtual';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { useGuardarComo } from '../../components/useGuardarComo';
import {
  agrupar,
  esFiltroTipo,
  FILTROS_TIPO,
  htmlListaImprimible,
  indicesFiltrados,
  margen,
  ORDENES,
  ordenar,
  textoBusqueda,
  textoErrorEliminar,
  type FiltroTipo,
  type Orden,
} from './catalogo';
import Categorias from './Categorias';
import FormularioProducto from './FormularioProducto';
import MiniaturaProducto from './MiniaturaProducto';
import PresentacionesCompraModal from './PresentacionesCompraModal';
import './Productos.css';
import Unidades from './Unidades';

type Pestana = 'productos' | 'categorias' | 'unidades';
const CLAVE_FILTRO_STOCK = 'productos_filtro_stock';

export default function Productos() {
  const { esAdmin, tienePermiso, sesion } = useSesion();
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const verCostos = esAdmin || tienePermiso('ver_costos');
  const puedeEliminar = esAdmin || tienePermiso('eliminar_productos');

  const [pestana, setPestana] = useState<Pestana>('productos');
  const [productos, setProductos] = useState<ProductoCatalogo[]>([]);
  const [categorias, setCategorias] = useState<Categoria[]>([]);
  const [listas, setListas] = useState<ListaPrecio[]>([]);
  const [etiquetas, setEtiquetas] = useState(false);
  const [tipos, setTipos] = useState<TipoDeUnidad[]>([]);
  const [cargado, setCargado] = useState(false);
  const [texto, setTexto] = useState('');
  const [categoriaId, setCategoriaId] = useState<number | null>(null);
  const [tipo, setTipo] = useState<FiltroTipo>('TODOS');
  const [orden, setOrden] = useState<Orden>('nombre_asc');
  const [agrupada, setAgrupada] = useState(false);
  const [expandidos, setExpandidos] = useState<Set<string>>(new Set());
  const [seleccion, setSeleccion] = useState<Set<number>>(new Set());
  const [formulario, setFormulario] = useState<{ producto: Producto | null } | null>(null);
  const [presentacionesDe, setPresentacionesDe] = useState<ProductoCatalogo | null>(null);
  const [importando, setImportando] = useState(false);
  const archivo = useRef<HTMLInputElement>(null);

  const cargar = useCallback(async () => {
    const [p, c, l, t] = await Promise.allSettled([listarProductosCatalogo(), comando('listar_categorias'), comando('listar_listas_precios'), comando('listar_tipos_unidad')]);
    if (p.status === 'rejected' || c.status === 'rejected') return;
    setProductos(p.value ?? []);
    setCategorias(c.value);
    setListas(l.status === 'fulfilled' ? l.value : []);
    setTipos(t.status === 'fulfilled' ? t.value : []);
    setCargado(true);
  }, []);

  // A stock filter left by the dashboard applies once.
  const aplicarFiltroGuardado = useCallback(() => {
    let v: string | null = null;
    try {
      v = sessionStorage.getItem(CLAVE_FILTRO_STOCK);
      if (v !== null) sessionStorage.removeItem(CLAVE_FILTRO_STOCK);
    } catch {
      v = null;
    }
    if (v !== null && esFiltroTipo(v)) {
      setTipo(v);
      setTexto('');
      setCategoriaId(null);
    }
  }, []);

  // The catalogue is read each time the screen comes into view (a tab kept
  // behind another reads nothing), once per activation: tens of megabytes
  // with a large shop.
  const visible = useEsVisible('/productos');
  const visibleRef = useRef(visible);
  visibleRef.current = visible;
  useEffect(() => {
    if (!visible) return;
    void cargar();
    aplicarFiltroGuardado();
  }, [visible, cargar, aplicarFiltroGuardado]);

  useEffect(() => {
    const edit = new URLSearchParams(window.location.search).get('edit');
    if (edit && /^-?\d+$/.test(edit)) {
      comando('obtener_producto', { id: Number(edit) }).then(
        (p) => {
          setFormulario({ producto: p });
          history.replaceState(history.state, '', window.location.pathname);
        },
        () => {},
      );
    }
    // Out of view, the next activation reads the changes.
    const recargar = () => {
      if (visibleRef.current) void cargar();
    };
    window.addEventListener('zarquentovila:compra-cambio', recargar);
    window.addEventListener('zarquentovila:venta-completada', recargar);
    return () => {
      window.removeEventListener('zarquentovila:compra-cambio', recargar);
      window.removeEventListener('zarquentovila:venta-completada', recargar);
    };
  }, [cargar, aplicarFiltroGuardado]);

  // Sorted once per load and sort key; the search text of each row once per load.
  const ordenados = useMemo(() => ordenar(productos, orden), [productos, orden]);
  const textos = useMemo(() => ordenados.map(textoBusqueda), [ordenados]);
  const textoDiferido = useDeferredValue(texto);
  const categoriaNombre = categorias.find((c) => c.id === categoriaId)?.nombre ?? null;
  // A text that extends the last one, with the same rows, category and type,
  // narrows the last result.
  const ultimoFiltro = useRef<{ ordenados: ProductoCatalogo[]; texto: string; categoria: string | null; tipo: FiltroTipo; indices: number[] } | null>(null);
  const filtrados = useMemo(() => {
    const t = textoDiferido.trim().toLowerCase();
    const u = ultimoFiltro.current;
    const entre = u && u.ordenados === ordenados && u.categoria === categoriaNombre && u.tipo === tipo && t.startsWith(u.texto) ? u.indices : undefined;
    const indices = indicesFiltrados(ordenados, textos, { texto: t, categoria: categoriaNombre, tipo }, entre);
    ultimoFiltro.current = { ordenados, texto: t, categoria: categoriaNombre, tipo, indices };
    return indices.map((i) => ordenados[i]);
  }, [ordenados, textos, textoDiferido, categoriaNombre, tipo]);
  const grupos = useMemo(() => (agrupada ? agrupar(filtrados) : []), [agrupada, filtrados]);

  const abrirEdicion = async (id: number) => {
    try {
      setFormulario({ producto: await comando('obtener_producto', { id }) });
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const eliminarUno = async (p: ProductoCatalogo) => {
    const si = await confirmar({ titulo: 'Eliminar producto', mensaje: `¿Eliminar "${p.nombre}"?`, peligro: true, textoConfirmar: 'Eliminar' });
    if (!si) return;
    try {
      await comando('eliminar_producto', { id: p.id });
      toastExito(agrupada ? 'Eliminado' : 'Producto eliminado');
      void cargar();
    } catch (e) {
      toastError(textoErrorEliminar(e));
    }
  };

  const eliminarVarios = async (ids: number[]) => {
    let bien = 0;
    let conStock = 0;
    for (const id of ids) {
      try {
        await comando('eliminar_producto', { id });
        bien++;
      } catch (e) {
        if (tipoError(e) === 'con_stock') conStock++;
      }
    }
    if (bien > 0) toastExito(`${bien} producto(s) eliminado(s)`);
    if (conStock > 0) toastError(`${conStock} no se eliminaron porque tienen stock. Ajusta a 0 primero.`);
    setSeleccion(new Set());
    void cargar();
  };

  const eliminarSeleccionados = async () => {
    if (!(await confirmar({ titulo: 'Eliminar productos', mensaje: `¿Eliminar ${seleccion.size} producto(s)?`, peligro: true, textoConfirmar: 'Eliminar' })))
      return;
    await eliminarVarios([...seleccion]);
  };

  const eliminarCategoriaCompleta = async () => {
    if (!categoriaNombre) return;
    const ok = await confirmar({
      titulo: 'Eliminar categoría completa',
      mensaje: `¿Eliminar TODOS los productos de "${categoriaNombre}"? (${filtrados.length} productos)`,
      peligro: true,
      textoConfirmar: 'Eliminar',
    });
    if (!ok) return;
    await eliminarVarios(filtrados.map((p) => p.id));
    setCategoriaId(null);
  };

  const imprimir = () => {
    const w = window.open('', '_blank', 'width=800,height=600');
    if (!w) {
      toastError('Permite las ventanas emergentes para imprimir.');
      return;
    }
    w.document.open();
    w.document.write(htmlListaImprimible(filtrados, tipo, new Date().toLocaleString('es-EC')));
    w.document.close();
    w.onload = () => w.print();
    if (w.document.readyState === 'complete') w.print();
  };

  const plantilla = async () => {
    try {
      descargarArchivo('plantilla_productos.xlsx', await comando('exportar_plantilla_productos'), MIME_XLSX);
      toastExito('Plantilla descargada');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  const exportar = async () => {
    try {
      descargarArchivo(`productos_${fechaLocalISO()}.xlsx`, await comando('exportar_productos_excel'), MIME_XLSX);
      toastExito('Productos exportados');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  // The back end writes the file under the chosen name; the browser then saves it.
  const csvInventario = async () => {
    const nombre = await guardarComo({ nombre: 'inventario.csv', filtros: [{ nombre: 'CSV', extensiones: ['csv'] }] });
    if (!nombre) return;
    try {
      const msg = await comandoLocal('exportar_inventario_csv', { ruta: nombre });
      descargarRuta(nombre);
      toastExito(msg);
    } catch (e) {
      toastError(`Error al exportar: ${mensajeError(e)}`);
    }
  };
  const importar = async (f: File | undefined) => {
    if (!f) return;
    setImportando(true);
    try {
      const r = await comando('importar_productos_excel', { archivoBytes: await bytesDeArchivo(f) });
      let msg = `Importación: ${r.creados} creados, ${r.actualizados} actualizados, ${r.errores} errores`;
      if ((r.lotes_creados ?? 0) > 0) msg += `, ${r.lotes_creados} lote(s) de caducidad`;
      toastExito(msg);
      for (const m of (r.mensajes ?? []).slice(0, 5)) toastError(m);
      const w = r.warnings_caducidad ?? [];
      if (w.length > 0) {
        let t = `${w.length} producto(s) con caducidad sin fecha (stock = 0): ${w.slice(0, 5).join(', ')}`;
        if (w.length > 5) t += ` y ${w.length - 5} mas`;
        toastError(`${t}. Agregue lotes manualmente.`);
      }
      void cargar();
    } catch (e) {
      toastError(`Error importando: ${mensajeError(e)}`);
    } finally {
      setImportando(false);
      if (archivo.current) archivo.current.value = '';
    }
  };

  const todosMarcados = filtrados.length > 0 && filtrados.every((p) => seleccion.has(p.id));
  const alternar = (id: number) =>
    setSeleccion((s) => {
      const n = new Set(s);
      if (n.has(id)) n.delete(id);
      else n.add(id);
      return n;
    });
  const alternarVarios = (ids: number[], marcar: boolean) =>
    setSeleccion((s) => {
      const n = new Set(s);
      for (const id of ids) {
        if (marcar) n.add(id);
        else n.delete(id);
      }
      return n;
    });

  const colorStock = (p: ProductoCatalogo) =>
    p.stock_actual <= 0 ? 'gs-peligro' : p.stock_actual <= (p.stock_minimo ?? 0) ? 'gs-advertencia gs-negrita' : '';

  const columnas: ColumnaVirtual<ProductoCatalogo>[] = [
    ...(puedeEliminar
      ? [
          {
            clave: 'sel',
            ancho: '44px',
            titulo: (
              <input
                type="checkbox"
                aria-label="Seleccionar todos"
                checked={todosMarcados}
                onChange={(e) => alternarVarios(filtrados.map((p) => p.id), e.target.checked)}
              />
            ),
            celda: (p: ProductoCatalogo) => (
              <input type="checkbox" aria-label={`Seleccionar ${p.nombre}`} checked={seleccion.has(p.id)} onChange={() => alternar(p.id)} />
            ),
          },
        ]
      : []),
    { clave: 'img', ancho: '52px', titulo: '', celda: (p) => <MiniaturaProducto id={p.id} tieneImagen={p.tiene_imagen} /> },
    { clave: 'codigo', ancho: '110px', titulo: 'Código', celda: (p) => <span className="pr-codigo">{p.codigo || '-'}</span> },
    {
      clave: 'nombre',
      ancho: 'minmax(180px, 2fr)',
      titulo: 'Nombre',
      celda: (p) => (
        <span className="pr-nombre" title={p.nombre}>
          <b>{p.nombre}</b>
          {p.tipo_producto && p.tipo_producto !== 'SIMPLE' && <span className="gs-insignia azul">Combo</span>}
          {p.es_servicio && <span className="gs-insignia">Servicio</span>}
        </span>
      ),
    },
    { clave: 'cat', ancho: 'minmax(110px, 1fr)', titulo: 'Categoría', celda: (p) => p.categoria_nombre || '-' },
    ...(verCostos
      ? [
          { clave: 'costo', ancho: '90px', alinear: 'derecha' as const, titulo: 'Costo', celda: (p: ProductoCatalogo) => (p.precio_costo ? dinero(p.precio_costo) : '-') },
          {
            clave: 'margen',
            ancho: '88px',
            alinear: 'derecha' as const,
            titulo: 'Margen',
            celda: (p: ProductoCatalogo) => {
              const m = margen(p);
              return <span className={m.clase}>{m.texto}</span>;
            },
          },
        ]
      : []),
    { clave: 'precio', ancho: '90px', alinear: 'derecha', titulo: 'Precio', celda: (p) => <b>{dinero(p.precio_venta)}</b> },
    { clave: 'stock', ancho: '80px', alinear: 'derecha', titulo: 'Stock', celda: (p) => <span className={colorStock(p)}>{p.stock_actual}</span> },
    {
      clave: 'acc',
      ancho: puedeEliminar ? '136px' : '96px',
      alinear: 'derecha',
      titulo: '',
      celda: (p) => (
        <span className="pr-acciones">
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => void abrirEdicion(p.id)}>
            Editar
          </button>
          {puedeEliminar && (
            <button type="button" className="btn btn-borde-peligro gs-chico" aria-label={`Eliminar ${p.nombre}`} onClick={() => void eliminarUno(p)}>
              x
            </button>
          )}
        </span>
      ),
    },
  ];

  const cabecera = (
    <div className="gs-cabecera">
      <div className="gs-acciones">
        <h1 className="gs-titulo">Productos</h1>
        <div className="gs-pestanas" role="tablist">
          {(
            [
              ['productos', `Lista (${productos.length})`],
              ['categorias', 'Categorías'],
              ['unidades', 'Unidades'],
            ] as [Pestana, string][]
          ).map(([k, t]) => (
            <button key={k} type="button" role="tab" aria-selected={pestana === k} className={`gs-pestana${pestana === k ? ' activa' : ''}`} onClick={() => setPestana(k)}>
              {t}
            </button>
          ))}
        </div>
      </div>
      {etiquetas && <DialogoEtiquetas productos={filtrados} listas={listas} onCerrar={() => setEtiquetas(false)} />}
      {pestana === 'productos' && !formulario && (
        <div className="gs-acciones">
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setEtiquetas(true)}>
            Etiquetas
          </button>
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => void plantilla()}>
            Plantilla Excel
          </button>
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => void exportar()}>
            Exportar Excel
          </button>
          <button type="button" className="btn btn-secundario gs-chico" title="Imprimir la lista filtrada actual" onClick={imprimir}>
            🖨️ Imprimir lista
          </button>
          <button type="button" className="btn btn-secundario gs-chico" disabled={importando} onClick={() => archivo.current?.click()}>
            {importando ? 'Importando...' : 'Importar Excel'}
          </button>
          <input ref={archivo} type="file" accept=".xlsx,.xls" hidden data-testid="importar-productos" onChange={(e) => void importar(e.target.files?.[0])} />
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => void csvInventario()}>
            CSV Inventario
          </button>
          <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setFormulario({ producto: null })}>
            + Nuevo Producto
          </button>
        </div>
      )}
    </div>
  );

  if (pestana === 'productos' && formulario) {
    return (
      <div className="gs-pagina">
        {cabecera}
        <FormularioProducto
          producto={formulario.producto}
          categorias={categorias}
          listas={listas}
          tipos={tipos}
          verCostos={verCostos}
          usuario={sesion?.nombre ?? ''}
          onGuardado={() => {
            setFormulario(null);
            void cargar();
          }}
          onCancelar={() => setFormulario(null)}
        />
        {dialogo}
      </div>
    );
  }

  return (
    <div className={`gs-pagina${pestana === 'productos' ? ' llena' : ''}`}>
      {cabecera}
      {pestana === 'categorias' && <Categorias categorias={categorias} puedeEliminar={puedeEliminar} onCambio={() => void cargar()} />}
      {pestana === 'unidades' && <Unidades tipos={tipos} onCambio={() => void cargar()} />}
      {pestana === 'productos' && (
        <>
          <div className="gs-barra">
            <input
              className="gs-input gs-buscar"
              placeholder="Filtrar productos..."
              aria-label="Filtrar productos"
              data-action="busqueda"
              value={texto}
              onChange={(e) => setTexto(e.target.value)}
            />
            <select className="gs-select" aria-label="Categoría" value={categoriaId ?? ''} onChange={(e) => setCategoriaId(e.target.value ? Number(e.target.value) : null)}>
              <option value="">Todas las categorías</option>
              {categorias.map((c) => (
                <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                  {c.nombre}
                </option>
              ))}
            </select>
            <select className="gs-select" aria-label="Tipo" title="Filtrar por tipo de producto" value={tipo} onChange={(e) => setTipo(e.target.value as FiltroTipo)}>
              {FILTROS_TIPO.map(([k, t]) => (
                <option key={k} value={k}>
                  {t}
                </option>
              ))}
            </select>
            <select className="gs-select" aria-label="Orden" value={orden} onChange={(e) => setOrden(e.target.value as Orden)}>
              {ORDENES.map(([k, t]) => (
                <option key={k} value={k}>
                  {t}
                </option>
              ))}
            </select>
            <button type="button" className={`btn gs-chico ${agrupada ? 'btn-primario' : 'btn-secundario'}`} onClick={() => setAgrupada((a) => !a)}>
              {agrupada ? 'Vista Agrupada' : 'Vista Normal'}
            </button>
            <span className="gs-secundario pr-cuenta" data-testid="cuenta-productos" data-filtro={textoDiferido}>
              {filtrados.length} de {productos.length} producto(s)
            </span>
          </div>
          {puedeEliminar && (seleccion.size > 0 || categoriaNombre) && (
            <div className="gs-aviso advertencia gs-barra">
              {seleccion.size > 0 && (
                <>
                  <b>{seleccion.size} seleccionado(s)</b>
                  <button type="button" className="btn btn-peligro gs-chico" onClick={() => void eliminarSeleccionados()}>
                    Eliminar seleccionados
                  </button>
                </>
              )}
              {categoriaNombre && (
                <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void eliminarCategoriaCompleta()}>
                  Eliminar categoría completa
                </button>
              )}
            </div>
          )}
          {!agrupada ? (
            <div className="pr-lista">
              <TablaVirtual
                etiqueta="Productos"
                filas={filtrados}
                columnas={columnas}
                claveFila={(p) => p.id}
                altoFila={52}
                vacio={cargado ? 'No hay productos registrados' : 'Cargando...'}
              />
            </div>
          ) : (
            <VistaAgrupada
              grupos={grupos}
              expandidos={expandidos}
              setExpandidos={setExpandidos}
              seleccion={seleccion}
              alternar={alternar}
              alternarVarios={alternarVarios}
              verCostos={verCostos}
              puedeEliminar={puedeEliminar}
              colorStock={colorStock}
              onEditar={(id) => void abrirEdicion(id)}
              onEliminar={(p) => void eliminarUno(p)}
              onPresentaciones={setPresentacionesDe}
            />
          )}
        </>
      )}
      {presentacionesDe && (
        <PresentacionesCompraModal
          productoId={presentacionesDe.id}
          nombre={presentacionesDe.nombre || 'Producto'}
          unidad={presentacionesDe.unidad_medida || 'UND'}
          onCerrar={() => setPresentacionesDe(null)}
        />
      )}
      {dialogo}
      {dialogoGuardar}
    </div>
  );
}

interface PropsAgrupada {
  grupos: ReturnType<typeof agrupar>;
  expandidos: Set<string>;
  setExpandidos: (s: Set<string>) => void;
  seleccion: Set<number>;
  alternar: (id: number) => void;
  alternarVarios: (ids: number[], marcar: boolean) => void;
  verCostos: boolean;
  puedeEliminar: boolean;
  colorStock: (p: ProductoCatalogo) => string;
  onEditar: (id: number) => void;
  onEliminar: (p: ProductoCatalogo) => void;
  onPresentaciones: (p: ProductoCatalogo) => void;
}

function VistaAgrupada(p: PropsAgrupada) {
  const { grupos, expandidos, setExpandidos } = p;
  const alternarGrupo = (n: string) => {
    const s = new Set(expandidos);
    if (s.has(n)) s.delete(n);
    else s.add(n);
    setExpandidos(s);
  };
  return (
    <div className="pr-agrupada">
      <div className="gs-barra">
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setExpandidos(new Set(grupos.map((g) => g.nombre)))}>
          Expandir todas
        </button>
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setExpandidos(new Set())}>
          Contraer todas
        </button>
      </div>
      {grupos.map((g) => {
        const abierto = expandidos.has(g.nombre);
        const ids = g.productos.map((x) => x.id);
        return (
          <div key={g.nombre} className="pr-grupo">
            <button type="button" className="pr-grupo-cabecera" onClick={() => alternarGrupo(g.nombre)}>
              <span>{abierto ? '▼' : '▶'}</span>
              <b>{g.nombre}</b>
              <span className="gs-secundario">
                ({g.productos.length} {g.productos.length === 1 ? 'producto' : 'productos'})
              </span>
              <span className="pr-grupo-cifras">
                Total: {dinero(g.total)} · Stock: {g.stock}
              </span>
            </button>
            {abierto && (
              <table className="gs-tabla">
                <thead>
                  <tr>
                    <th>
                      <input type="checkbox" aria-label={`Seleccionar ${g.nombre}`} checked={ids.every((i) => p.seleccion.has(i))} onChange={(e) => p.alternarVarios(ids, e.target.checked)} />
                    </th>
                    <th />
                    <th>CODIGO</th>
                    <th>NOMBRE</th>
                    {p.verCostos && <th className="num">COSTO</th>}
                    {p.verCostos && <th className="num">MARGEN</th>}
                    <th className="num">PRECIO</th>
                    <th className="num">STOCK</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {g.productos.map((x) => {
                    const m = margen(x);
                    return (
                      <tr key={x.id}>
                        <td>
                          <input type="checkbox" checked={p.seleccion.has(x.id)} onChange={() => p.alternar(x.id)} />
                        </td>
                        <td>
                          <MiniaturaProducto id={x.id} tieneImagen={x.tiene_imagen} />
                        </td>
                        <td>{x.codigo || '-'}</td>
                        <td>
                          <b>{x.nombre}</b>
                        </td>
                        {p.verCostos && <td className="num">{x.precio_costo ? dinero(x.precio_costo) : '-'}</td>}
                        {p.verCostos && <td className={`num ${m.clase}`}>{m.texto}</td>}
                        <td className="num">{dinero(x.precio_venta)}</td>
                        <td className={`num ${p.colorStock(x)}`}>{x.stock_actual}</td>
                        <td className="num">
                          <span className="pr-acciones">
                          <button type="button" className="btn btn-secundario gs-chico" onClick={() => p.onEditar(x.id)}>
                            Editar
                          </button>
                          <button type="button" className="btn btn-secundario gs-chico" title="Presentaciones de compra (jaba, six-pack, etc.)" onClick={() => p.onPresentaciones(x)}>
                            🎁
                          </button>
                          {p.puedeEliminar && (
                            <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => p.onEliminar(x)}>
                              x
                            </button>
                          )}
                          </span>
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            )}
          </div>
        );
      })}
    </div>
  );
}

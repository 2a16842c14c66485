// The catalogue screen's readings and actions: the products, categories,
// price lists and unit types, read when the screen comes into view and again
// after a purchase or a sale; the product to edit; deletions one by one and
// in bulk; and the spreadsheets.
import { useEffect, useMemo, useRef, useState } from 'react';
import { despuesDeProducto, useProductosCatalogo, type ProductoCatalogo } from '../../api/catalogo';
import type { Producto } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useExportacionConAvance } from '../../api/exportacion';
import { useLecturaAlVer } from '../../app/tabs';
import { bytesDeArchivo, descargarRuta } from '../../components/archivos';
import { fechaLocalISO } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { useGuardarComo } from '../../components/useGuardarComo';
import { agrupar, textoErrorEliminar, textoImportacion } from './catalogo';
import { useFiltroCatalogo } from './useFiltroCatalogo';

// The most rows the back end gives in one page of the catalogue.
const PAGINA_ENTERA = 500;

export function useCatalogo() {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const [formulario, setFormulario] = useState<{ producto: Producto | null } | null>(null);

  const recargar = () => {
    lProductos.recargar();
    lCategorias.recargar();
    lListas.recargar();
    lTipos.recargar();
  };
  const { visible, visto } = useLecturaAlVer('/productos', recargar);
  const lCategorias = useComando('listar_categorias', {}, { omitir: !visto });
  const categoriasLeidas = lCategorias.datos;
  const vista = useFiltroCatalogo(categoriasLeidas ?? []);
  const lProductos = useProductosCatalogo(vista.criterios, { omitir: !visto });
  const lListas = useComando('listar_listas_precios', {}, { omitir: !visto });
  const lTipos = useComando('listar_tipos_unidad', {}, { omitir: !visto });
  const { ejecutar } = useComando();
  const importacion = useComando();

  // The list shows once both the products and their categories are in: the
  // rows the back end answered for the filters, the pages read so far.
  const cargado = lProductos.productos !== undefined && categoriasLeidas !== undefined;
  const productos = useMemo(() => (cargado && lProductos.productos) || [], [cargado, lProductos.productos]);
  const categorias = (cargado && categoriasLeidas) || [];
  const listas = lListas.error !== null ? [] : (lListas.datos ?? []);
  const tipos = lTipos.error !== null ? [] : (lTipos.datos ?? []);
  const grupos = useMemo(() => (vista.agrupada ? agrupar(productos) : []), [vista.agrupada, productos]);
  const filtro = {
    ...vista,
    filtrados: productos,
    grupos,
    todosMarcados: productos.length > 0 && productos.every((p) => vista.seleccion.has(p.id)),
  };

  const { aplicarFiltroGuardado } = filtro;
  useEffect(() => {
    if (visible) aplicarFiltroGuardado();
  }, [visible, aplicarFiltroGuardado]);

  // A purchase or a sale changes stock: the catalogue on view reads again,
  // one out of view reads at its next activation.
  const alCambiar = useRef(recargar);
  alCambiar.current = recargar;
  useEffect(() => {
    const h = () => {
      if (visible) alCambiar.current();
    };
    window.addEventListener('zarquentovila:compra-cambio', h);
    window.addEventListener('zarquentovila:venta-completada', h);
    return () => {
      window.removeEventListener('zarquentovila:compra-cambio', h);
      window.removeEventListener('zarquentovila:venta-completada', h);
    };
  }, [visible]);

  // A link with ?edit=<id> opens that product's form once.
  useEffect(() => {
    const edit = new URLSearchParams(window.location.search).get('edit');
    if (!edit || !/^-?\d+$/.test(edit)) return;
    void ejecutar('obtener_producto', { id: Number(edit) }, { avisoError: null }).then((r) => {
      if (!r.ok) return;
      setFormulario({ producto: r.datos });
      history.replaceState(history.state, '', window.location.pathname);
    });
  }, [ejecutar]);

  const abrirEdicion = async (id: number) => {
    const r = await ejecutar('obtener_producto', { id });
    if (r.ok) setFormulario({ producto: r.datos });
  };

  const eliminarUno = async (p: ProductoCatalogo) => {
    const si = await confirmar({ titulo: 'Eliminar producto', mensaje: `¿Eliminar "${p.nombre}"?`, peligro: true, textoConfirmar: 'Eliminar' });
    if (!si) return;
    const r = await ejecutar('eliminar_producto', { id: p.id }, { avisoError: null, exito: filtro.agrupada ? 'Eliminado' : 'Producto eliminado' });
    if (r.ok) recargar();
    else toastError(textoErrorEliminar(r));
  };

  // Each product is deleted on its own: one with stock stays, the rest go.
  const eliminarVarios = async (ids: number[]) => {
    let bien = 0;
    let conStock = 0;
    for (const id of ids) {
      const r = await ejecutar('eliminar_producto', { id }, { avisoError: null });
      if (r.ok) bien++;
      else if (r.tipo === 'con_stock') conStock++;
    }
    if (bien > 0) toastExito(`${bien} producto(s) eliminado(s)`);
    if (conStock > 0) toastError(`${conStock} no se eliminaron porque tienen stock. Ajuste su stock a 0 primero.`);
    filtro.setSeleccion(new Set());
    recargar();
  };

  const eliminarSeleccionados = async () => {
    const n = filtro.seleccion.size;
    if (!(await confirmar({ titulo: 'Eliminar productos', mensaje: `¿Eliminar ${n} producto(s)?`, peligro: true, textoConfirmar: 'Eliminar' }))) return;
    await eliminarVarios([...filtro.seleccion]);
  };

  // Every product the filters select, read page after page from the back
  // end: what an action on the whole filtered list (deleting a category,
  // printing the list) acts on, not only the pages on view. Null when a page
  // could not be read (its failure is told).
  const leerTodosLosFiltrados = async (): Promise<ProductoCatalogo[] | null> => {
    const todos: ProductoCatalogo[] = [];
    const { criterios } = vista;
    let despues = {};
    for (;;) {
      const r = await ejecutar('listar_productos_catalogo', { ...criterios, ...despues, limite: PAGINA_ENTERA }, { avisoError: 'Error leyendo los productos: ' });
      if (!r.ok) return null;
      todos.push(...r.datos);
      if (r.datos.length < PAGINA_ENTERA) return todos;
      despues = despuesDeProducto(criterios.orden, r.datos[r.datos.length - 1]);
    }
  };

  const eliminarCategoriaCompleta = async () => {
    const nombre = filtro.categoriaNombre;
    if (!nombre) return;
    const todos = await leerTodosLosFiltrados();
    if (!todos) return;
    const ok = await confirmar({
      titulo: 'Eliminar categoría completa',
      mensaje: `¿Eliminar TODOS los productos de "${nombre}"? (${todos.length} productos)`,
      peligro: true,
      textoConfirmar: 'Eliminar',
    });
    if (!ok) return;
    await eliminarVarios(todos.map((p) => p.id));
    filtro.setCategoriaId(null);
  };

  // The back end writes each workbook under the name chosen, row by row and
  // telling how far it has gone; the browser then saves it.
  const exportacion = useExportacionConAvance();
  const hoja = async (comando: 'exportar_plantilla_productos' | 'exportar_productos_excel', sugerido: string) => {
    const nombre = await guardarComo({ nombre: sugerido, filtros: [{ nombre: 'Excel', extensiones: ['xlsx'] }] });
    if (!nombre) return null;
    const r = await exportacion.seguir(nombre, () =>
      ejecutar(comando, { ruta: nombre }, { local: true, releer: false, avisoError: 'Error al exportar: ' }),
    );
    if (!r.ok) return null;
    descargarRuta(nombre);
    return r;
  };
  const plantilla = async () => {
    if (await hoja('exportar_plantilla_productos', 'plantilla_productos.xlsx')) toastExito('Plantilla descargada');
  };
  const exportar = async () => {
    const r = await hoja('exportar_productos_excel', `productos_${fechaLocalISO()}.xlsx`);
    if (r) toastExito(r.datos ?? 'Productos exportados');
  };
  // The terminal's own back end writes the file under the chosen name; the
  // browser then saves it.
  const csvInventario = async () => {
    const nombre = await guardarComo({ nombre: 'inventario.csv', filtros: [{ nombre: 'CSV', extensiones: ['csv'] }] });
    if (!nombre) return;
    const r = await ejecutar('exportar_inventario_csv', { ruta: nombre }, { local: true, avisoError: 'Error al exportar: ' });
    if (!r.ok) return;
    descargarRuta(nombre);
    toastExito(r.datos);
  };
  // Reading the file is a step of the import: a file that cannot be read is
  // told as the import's failure.
  const importar = (f: File) =>
    importacion.hacer(
      async () => {
        const r = await importacion.ejecutar('importar_productos_excel', { archivoBytes: await bytesDeArchivo(f) }, { avisoError: 'Error importando: ' });
        if (!r.ok) return;
        const t = textoImportacion(r.datos);
        toastExito(t.exito);
        for (const m of t.errores) toastError(m);
        recargar();
      },
      { avisoError: 'Error importando: ' },
    );

  return {
    cargado,
    productos,
    hayMas: lProductos.hayMas,
    verMas: lProductos.verMas,
    leyendoMas: lProductos.leyendoMas,
    categorias,
    listas,
    tipos,
    filtro,
    recargar,
    formulario,
    setFormulario,
    abrirEdicion,
    eliminarUno,
    eliminarSeleccionados,
    eliminarCategoriaCompleta,
    leerTodosLosFiltrados,
    plantilla,
    exportar,
    csvInventario,
    exportacion,
    importar,
    importando: importacion.ocupada,
    dialogo,
    dialogoGuardar,
  };
}

export type EstadoCatalogo = ReturnType<typeof useCatalogo>;

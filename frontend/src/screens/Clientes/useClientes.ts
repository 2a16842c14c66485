// The customer screen's readings and actions: the list, the price lists and
// the categories, read when the screen comes into view; the customer and
// category saves, the identity look-up and the spreadsheets.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { CategoriaCliente, Cliente } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useExportacionConAvance } from '../../api/exportacion';
import { usePaginas } from '../../api/usePaginas';
import { useLecturaAlVer } from '../../app/tabs';
import { bytesDeArchivo, descargarRuta } from '../../components/archivos';
import { fechaLocalISO } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { useDialogos } from '../../components/useDialogos';
import { useGuardarComo } from '../../components/useGuardarComo';
import { CATEGORIA_NUEVA, conCategoria, limpiar } from './reglasClientes';

// Customers per page of the list; the search runs in the back end over all of them.
export const CLIENTES_POR_PAGINA = 100;
// The pause after a keystroke before the search is sent.
const ESPERA_BUSQUEDA_MS = 250;

export function useClientes() {
  const { toastExito, toastError, toast } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [texto, setTexto] = useState('');
  const [form, setForm] = useState<Cliente | null>(null);
  const [cat, setCat] = useState<CategoriaCliente>(CATEGORIA_NUEVA);
  const buscador = useRef<HTMLInputElement>(null);

  const { visible, visto } = useLecturaAlVer('/clientes', () => {
    lClientes.recargar();
    lListas.recargar();
    lCategorias.recargar();
  });
  // The search sent: the text once typing pauses (at once when emptied).
  const diferido = useTerminoDiferido(texto, ESPERA_BUSQUEDA_MS);
  const lClientes = usePaginas('listar_clientes', { texto: diferido === '' ? null : diferido }, (c) => ({ despuesNombre: c.nombre, despuesId: c.id ?? null }), CLIENTES_POR_PAGINA, {
    omitir: !visto,
  });
  const lListas = useComando('listar_listas_precios', {}, { omitir: !visto });
  const lCategorias = useComando('listar_categorias_clientes', {}, { omitir: !visto });
  const sri = useComando();

  useEffect(() => {
    if (visible) buscador.current?.focus();
  }, [visible]);

  const clientes = useMemo(() => lClientes.filas ?? [], [lClientes.filas]);
  const listas = lListas.error !== null ? [] : (lListas.datos ?? []);
  const categorias = lCategorias.error !== null ? [] : (lCategorias.datos ?? []);
  const cargado = lClientes.filas !== undefined || lClientes.error !== null;

  const guardar = async () => {
    if (!form) return;
    const cliente = limpiar(form);
    const r = form.id
      ? await lClientes.ejecutar('actualizar_cliente', { cliente }, { exito: 'Cliente actualizado' })
      : await lClientes.ejecutar('crear_cliente', { cliente }, { exito: 'Cliente creado' });
    if (r.ok) setForm(null);
  };

  // A customer already stored opens as it is; otherwise the registry's name
  // and address fill the form.
  const buscarSri = async () => {
    if (!form?.identificacion) return;
    const r = await sri.ejecutar('consultar_identificacion', { identificacion: form.identificacion }, { avisoError: null });
    if (!r.ok) {
      toastError(r.error || 'No se encontró información');
      return;
    }
    const d = r.datos;
    if (d.id) {
      toast(`Cliente encontrado: ${d.nombre}`, 'info');
      setForm({ ...d });
    } else {
      setForm({ ...form, nombre: d.nombre, direccion: d.direccion, tipo_identificacion: d.tipo_identificacion });
      toastExito(`Datos encontrados: ${d.nombre}`);
    }
  };

  const elegirCategoria = (id: number | null) => {
    if (!form) return;
    if (id === null) {
      setForm({ ...form, categoria_id: null });
      return;
    }
    const c = categorias.find((x) => x.id === id);
    if (!c) return;
    setForm(conCategoria(form, c));
    toast(`Defaults aplicados de "${c.nombre}"`, 'info');
  };

  const guardarCategoria = async () => {
    const categoria = { ...cat, descripcion: cat.descripcion?.trim() ? cat.descripcion : null };
    const r = cat.id
      ? await lCategorias.ejecutar('actualizar_categoria_cliente', { categoria }, { exito: 'Categoría actualizada' })
      : await lCategorias.ejecutar('crear_categoria_cliente', { categoria }, { exito: 'Categoría creada' });
    if (r.ok) setCat(CATEGORIA_NUEVA);
  };

  const borrarCategoria = async (c: CategoriaCliente) => {
    if (!(await confirmar({ titulo: 'Eliminar categoría', mensaje: `¿Eliminar categoría "${c.nombre}"?`, peligro: true, textoConfirmar: 'Eliminar' }))) return;
    await lCategorias.ejecutar('eliminar_categoria_cliente', { id: c.id! }, { exito: 'Categoría eliminada' });
  };

  // The back end writes each workbook under the name chosen, row by row and
  // telling how far it has gone; the browser then saves it.
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const exportacion = useExportacionConAvance();
  const hoja = async (comando: 'exportar_plantilla_clientes' | 'exportar_clientes_excel', sugerido: string) => {
    const nombre = await guardarComo({ nombre: sugerido, filtros: [{ nombre: 'Excel', extensiones: ['xlsx'] }] });
    if (!nombre) return null;
    const r = await exportacion.seguir(nombre, () =>
      lClientes.ejecutar(comando, { ruta: nombre }, { local: true, releer: false, avisoError: 'Error al exportar: ' }),
    );
    if (!r.ok) return null;
    descargarRuta(nombre);
    return r;
  };
  const plantilla = async () => {
    if (await hoja('exportar_plantilla_clientes', 'plantilla_clientes.xlsx')) toastExito('Plantilla descargada');
  };
  const exportar = async () => {
    const r = await hoja('exportar_clientes_excel', `clientes_${fechaLocalISO()}.xlsx`);
    if (r) toastExito(r.datos ?? 'Clientes exportados');
  };
  // Reading the file is a step of its own: a file that cannot be read is told
  // as a failure of the import.
  const importar = (f: File) =>
    lClientes.hacer(async () => {
      const r = await lClientes.ejecutar('importar_clientes_excel', { archivoBytes: await bytesDeArchivo(f) });
      if (!r.ok) return;
      const d = r.datos;
      toastExito(`Importación: ${d.creados} creados, ${d.actualizados} actualizados${d.errores > 0 ? `, ${d.errores} errores` : ''}`);
      for (const m of d.mensajes ?? []) console.info('[Clientes]', m);
    });

  return {
    clientes,
    listas,
    categorias,
    cargado,
    texto,
    setTexto,
    diferido,
    hayMas: lClientes.hayMas,
    verMas: lClientes.verMas,
    leyendoMas: lClientes.leyendoMas,
    buscador,
    form,
    setForm,
    buscandoSri: sri.ocupada,
    buscarSri,
    elegirCategoria,
    guardar,
    cat,
    setCat,
    guardarCategoria,
    borrarCategoria,
    plantilla,
    exportar,
    exportacion,
    importar,
    dialogo,
    dialogoGuardar,
  };
}

export type EstadoClientes = ReturnType<typeof useClientes>;

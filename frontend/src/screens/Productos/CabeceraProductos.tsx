// The catalogue's heading: its title and tabs, and on the list the labels,
// spreadsheets, printable list and new-product actions.
import { useRef, useState } from 'react';
import { htmlListaImprimible } from './catalogo';
import DialogoEtiquetas from './DialogoEtiquetas';
import type { EstadoCatalogo } from './useCatalogo';
import { useToast } from '../../components/Toast';
import { fechaHoraDe } from '../../components/formato';

export type Pestana = 'productos' | 'categorias' | 'unidades';

interface Props {
  estado: EstadoCatalogo;
  pestana: Pestana;
  setPestana: (p: Pestana) => void;
}

export default function CabeceraProductos({ estado, pestana, setPestana }: Props) {
  const { toastError } = useToast();
  const { productos, listas, filtro, formulario, setFormulario, importando } = estado;
  const { filtrados, tipo } = filtro;
  const [etiquetas, setEtiquetas] = useState(false);
  const archivo = useRef<HTMLInputElement>(null);

  // The printed list is the whole filtered list, not only the pages on view.
  // The window opens at the click (a window opened later is blocked) and is
  // written once every page is read.
  const imprimir = async () => {
    const w = window.open('', '_blank', 'width=800,height=600');
    if (!w) {
      toastError('Permita las ventanas emergentes para imprimir.');
      return;
    }
    const todos = await estado.leerTodosLosFiltrados();
    if (!todos) {
      w.close();
      return;
    }
    w.document.open();
    w.document.write(htmlListaImprimible(todos, tipo, fechaHoraDe()));
    w.document.close();
    w.onload = () => w.print();
    if (w.document.readyState === 'complete') w.print();
  };

  const importar = async (f: File | undefined) => {
    if (!f) return;
    await estado.importar(f);
    if (archivo.current) archivo.current.value = '';
  };

  return (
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
          <button type="button" className="btn btn-secundario gs-chico" disabled={estado.exportacion.avance !== null} onClick={() => void estado.plantilla()}>
            Plantilla Excel
          </button>
          <button type="button" className="btn btn-secundario gs-chico" disabled={estado.exportacion.avance !== null} onClick={() => void estado.exportar()}>
            Exportar Excel
          </button>
          <button type="button" className="btn btn-secundario gs-chico" title="Imprimir la lista filtrada actual" onClick={imprimir}>
            🖨️ Imprimir lista
          </button>
          <button type="button" className="btn btn-secundario gs-chico" disabled={importando} onClick={() => archivo.current?.click()}>
            {importando ? 'Importando...' : 'Importar Excel'}
          </button>
          <input ref={archivo} type="file" accept=".xlsx,.xls" hidden data-testid="importar-productos" onChange={(e) => void importar(e.target.files?.[0])} />
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => void estado.csvInventario()}>
            CSV Inventario
          </button>
          <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setFormulario({ producto: null })}>
            + Nuevo Producto
          </button>
        </div>
      )}
    </div>
  );
}

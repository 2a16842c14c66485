// Customers: the searchable list, the customer form with the identity
// look-up and the delivery addresses, the customer categories with their
// credit and discount defaults, and the spreadsheets.
import { useRef, useState } from 'react';
import type { Cliente } from '../../api/comandos.gen';
import BarraAvanceExportacion from '../../components/AvanceExportacion';
import '../../components/gestion.css';
import BotonVerMas from '../../components/BotonVerMas';
import TablaVirtual, { type ColumnaVirtual } from '../../components/TablaVirtual';
import CategoriasClientes from './CategoriasClientes';
import './Clientes.css';
import FormularioCliente from './FormularioCliente';
import { CATEGORIA_NUEVA, CLIENTE_NUEVO } from './reglasClientes';
import { useClientes } from './useClientes';

export default function Clientes() {
  const estado = useClientes();
  const { clientes, categorias, listas, form, setForm, texto, setTexto, diferido, buscador, cargado, setCat } = estado;
  const [pestana, setPestana] = useState<'clientes' | 'categorias'>('clientes');
  const archivo = useRef<HTMLInputElement>(null);

  const importar = async (f: File | undefined) => {
    if (!f) return;
    await estado.importar(f);
    if (archivo.current) archivo.current.value = '';
  };

  const nombreLista = (c: Cliente) => c.lista_precio_nombre || 'Por defecto';
  const columnas: ColumnaVirtual<Cliente>[] = [
    { clave: 'id', ancho: '150px', titulo: 'Identificación', celda: (c) => <span className="cl-ident">{c.identificacion || '-'}</span> },
    { clave: 'nombre', ancho: 'minmax(200px, 2fr)', titulo: 'Nombre', celda: (c) => <b>{c.nombre}</b> },
    { clave: 'tel', ancho: '130px', titulo: 'Teléfono', celda: (c) => c.telefono || '-' },
    { clave: 'email', ancho: 'minmax(160px, 1.3fr)', titulo: 'Email', celda: (c) => c.email || '-' },
    { clave: 'lista', ancho: '140px', titulo: 'Lista precios', celda: (c) => <span className="gs-insignia">{nombreLista(c)}</span> },
    {
      clave: 'acc',
      ancho: '90px',
      alinear: 'derecha',
      titulo: '',
      celda: (c) => (
        <button type="button" className="btn btn-secundario gs-chico" aria-label={`Editar ${c.nombre}`} onClick={() => setForm({ ...c })}>
          Editar
        </button>
      ),
    },
  ];

  return (
    <div className={`gs-pagina${pestana === 'clientes' && !form ? ' llena' : ''}`}>
      <div className="gs-cabecera">
        <div className="gs-acciones">
          <h1 className="gs-titulo">{pestana === 'clientes' ? 'Clientes' : 'Categorías de Clientes'}</h1>
          <div className="gs-pestanas" role="tablist">
            <button type="button" role="tab" aria-selected={pestana === 'clientes'} className={`gs-pestana${pestana === 'clientes' ? ' activa' : ''}`} onClick={() => setPestana('clientes')}>
              Clientes
            </button>
            <button type="button" role="tab" aria-selected={pestana === 'categorias'} className={`gs-pestana${pestana === 'categorias' ? ' activa' : ''}`} onClick={() => setPestana('categorias')}>
              📋 Categorías ({categorias.length})
            </button>
          </div>
        </div>
        <div className="gs-acciones">
          {pestana === 'clientes' ? (
            <>
              <button type="button" className="btn btn-secundario gs-chico" title="Descargar plantilla XLSX vacía" disabled={estado.exportacion.avance !== null} onClick={() => void estado.plantilla()}>
                📋 Plantilla
              </button>
              <button type="button" className="btn btn-secundario gs-chico" title="Exportar todos los clientes a XLSX" disabled={estado.exportacion.avance !== null} onClick={() => void estado.exportar()}>
                ⬇ Exportar
              </button>
              <button type="button" className="btn btn-secundario gs-chico" title="Importar clientes desde XLSX" onClick={() => archivo.current?.click()}>
                ⬆ Importar
              </button>
              <input ref={archivo} type="file" accept=".xlsx,.xls" hidden data-testid="importar-clientes" onChange={(e) => void importar(e.target.files?.[0])} />
              <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setForm({ ...CLIENTE_NUEVO })}>
                + Nuevo Cliente
              </button>
            </>
          ) : (
            <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setCat(CATEGORIA_NUEVA)}>
              + Nueva Categoría
            </button>
          )}
        </div>
      </div>
      <BarraAvanceExportacion avance={estado.exportacion.avance} onCancelar={() => void estado.exportacion.cancelar()} />

      {pestana === 'clientes' && form && (
        <FormularioCliente
          form={form}
          setForm={setForm}
          listas={listas}
          categorias={categorias}
          buscandoSri={estado.buscandoSri}
          onBuscarSri={() => void estado.buscarSri()}
          onElegirCategoria={estado.elegirCategoria}
          onGuardar={() => void estado.guardar()}
        />
      )}

      {pestana === 'clientes' && !form && (
        <>
          <div className="gs-barra">
            <input
              ref={buscador}
              className="gs-input gs-buscar"
              data-action="busqueda"
              placeholder="Buscar por cédula, RUC o nombre... (Ctrl+B)"
              aria-label="Buscar clientes"
              value={texto}
              onChange={(e) => setTexto(e.target.value)}
            />
            <span className="gs-secundario" data-testid="cuenta-clientes" data-filtro={diferido}>
              {`${clientes.length} ${clientes.length === 1 ? 'cliente' : 'clientes'}${estado.hayMas ? (clientes.length === 1 ? ' cargado' : ' cargados') : ''}`}
            </span>
          </div>
          <div className="cl-lista">
            <TablaVirtual
              etiqueta="Clientes"
              filas={clientes}
              columnas={columnas}
              claveFila={(c) => c.id ?? c.nombre}
              altoFila={46}
              vacio={!cargado ? 'Cargando...' : diferido !== '' ? 'Ningún cliente coincide con la búsqueda' : 'No hay clientes registrados'}
            />
          </div>
          {estado.hayMas && <BotonVerMas leyendo={estado.leyendoMas} onVerMas={() => void estado.verMas()} />}
        </>
      )}

      {pestana === 'categorias' && (
        <CategoriasClientes
          categorias={categorias}
          listas={listas}
          cat={estado.cat}
          setCat={setCat}
          onGuardar={() => void estado.guardarCategoria()}
          onBorrar={(c) => void estado.borrarCategoria(c)}
        />
      )}
      {estado.dialogo}
      {estado.dialogoGuardar}
    </div>
  );
}

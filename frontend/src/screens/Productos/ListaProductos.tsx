// The catalogue list: the filter bar, the bulk deletion bar, and the rows
// in a virtual table or grouped by category, with each row's picture,
// figures and actions.
import type { ProductoCatalogo } from '../../api/catalogo';
import BotonVerMas from '../../components/BotonVerMas';
import { dinero } from '../../components/formato';
import TablaVirtual, { type ColumnaVirtual } from '../../components/TablaVirtual';
import { FILTROS_TIPO, margen, ORDENES, type FiltroTipo, type Orden } from './catalogo';
import MiniaturaProducto from './MiniaturaProducto';
import type { EstadoCatalogo } from './useCatalogo';
import VistaAgrupada from './VistaAgrupada';

interface Props {
  estado: EstadoCatalogo;
  verCostos: boolean;
  puedeEliminar: boolean;
  // Opens the purchase packs of a product (from the grouped view).
  onPresentaciones: (p: ProductoCatalogo) => void;
}

export default function ListaProductos({ estado, verCostos, puedeEliminar, onPresentaciones }: Props) {
  const { categorias, cargado, filtro, hayMas, verMas, leyendoMas, abrirEdicion, eliminarUno, eliminarSeleccionados, eliminarCategoriaCompleta } = estado;
  const { texto, setTexto, textoDiferido, categoriaId, setCategoriaId, categoriaNombre, tipo, setTipo, orden, setOrden, agrupada, setAgrupada } = filtro;
  const { filtrados, grupos, expandidos, setExpandidos, seleccion, alternar, alternarVarios, todosMarcados } = filtro;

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

  return (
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
          {filtrados.length} producto(s){hayMas ? ', hay más' : ''}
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
          onPresentaciones={onPresentaciones}
        />
      )}
      {hayMas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMas()} />}
    </>
  );
}

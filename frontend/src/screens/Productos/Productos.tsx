// The product catalogue: the list with its filters, sorts, grouped view and
// bulk deletion, the printable list, the spreadsheets, and the categories and
// unit types. The product form opens in place of the list.
import { useState } from 'react';
import type { ProductoCatalogo } from '../../api/catalogo';
import { useSesion } from '../../app/sesion';
import BarraAvanceExportacion from '../../components/AvanceExportacion';
import '../../components/gestion.css';
import CabeceraProductos, { type Pestana } from './CabeceraProductos';
import Categorias from './Categorias';
import FormularioProducto from './FormularioProducto';
import ListaProductos from './ListaProductos';
import PresentacionesCompraModal from './PresentacionesCompraModal';
import './Productos.css';
import Unidades from './Unidades';
import { useCatalogo } from './useCatalogo';

export default function Productos() {
  const { esAdmin, tienePermiso, sesion } = useSesion();
  const verCostos = esAdmin || tienePermiso('ver_costos');
  const puedeEliminar = esAdmin || tienePermiso('eliminar_productos');
  const estado = useCatalogo();
  const { formulario, setFormulario, recargar } = estado;
  const [pestana, setPestana] = useState<Pestana>('productos');
  const [presentacionesDe, setPresentacionesDe] = useState<ProductoCatalogo | null>(null);
  const cabecera = <CabeceraProductos estado={estado} pestana={pestana} setPestana={setPestana} />;

  if (pestana === 'productos' && formulario) {
    return (
      <div className="gs-pagina">
        {cabecera}
        <FormularioProducto
          producto={formulario.producto}
          categorias={estado.categorias}
          listas={estado.listas}
          tipos={estado.tipos}
          verCostos={verCostos}
          usuario={sesion?.nombre ?? ''}
          onGuardado={() => {
            setFormulario(null);
            recargar();
          }}
          onCancelar={() => setFormulario(null)}
        />
        {estado.dialogo}
      </div>
    );
  }

  return (
    <div className={`gs-pagina${pestana === 'productos' ? ' llena' : ''}`}>
      {cabecera}
      <BarraAvanceExportacion avance={estado.exportacion.avance} onCancelar={() => void estado.exportacion.cancelar()} />
      {pestana === 'categorias' && <Categorias categorias={estado.categorias} puedeEliminar={puedeEliminar} onCambio={recargar} />}
      {pestana === 'unidades' && <Unidades tipos={estado.tipos} onCambio={recargar} />}
      {pestana === 'productos' && <ListaProductos estado={estado} verCostos={verCostos} puedeEliminar={puedeEliminar} onPresentaciones={setPresentacionesDe} />}
      {presentacionesDe && (
        <PresentacionesCompraModal
          productoId={presentacionesDe.id}
          nombre={presentacionesDe.nombre || 'Producto'}
          unidad={presentacionesDe.unidad_medida || 'UND'}
          onCerrar={() => setPresentacionesDe(null)}
        />
      )}
      {estado.dialogo}
      {estado.dialogoGuardar}
    </div>
  );
}

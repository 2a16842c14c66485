// The equipment catalogue (types, brands, models) as the intake form reads
// and grows it. Until the catalogue's commands are installed the lists are
// empty and the form offers the fixed equipment kinds.
export interface TipoEq {
  id: number;
  nombre: string;
  icono?: string | null;
  requiere_placa?: boolean;
  requiere_kilometraje?: boolean;
  requiere_serie?: boolean;
}
export interface MarcaEq {
  id: number;
  nombre: string;
}
export interface ModeloEq {
  id: number;
  nombre: string;
  anio_desde?: number | null;
  anio_hasta?: number | null;
}

const sinCatalogo = () => Promise.reject(new Error('El catálogo de equipos no está disponible todavía'));

export const listarTipos = (): Promise<TipoEq[]> => Promise.resolve([]);
export const listarMarcas = (_tipoId: number): Promise<MarcaEq[]> => Promise.resolve([]);
export const listarModelos = (_marcaId: number): Promise<ModeloEq[]> => Promise.resolve([]);
export const crearTipo = (_nombre: string): Promise<number> => sinCatalogo();
export const crearMarca = (_tipoId: number, _nombre: string): Promise<number> => sinCatalogo();
export const crearModelo = (_marcaId: number, _nombre: string): Promise<number> => sinCatalogo();

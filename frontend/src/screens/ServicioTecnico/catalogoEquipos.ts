// The equipment catalogue (types, brands, models) as the intake form and the
// history's filters read it and the intake form grows it: each listing holds
// only stored entries.
import { comando, guardados, type Guardado } from '../../api';
import type { Marca, Modelo, TipoEquipo } from '../../api/comandos.gen';

export type TipoEq = Guardado<TipoEquipo>;
export type MarcaEq = Guardado<Marca>;
export type ModeloEq = Guardado<Modelo>;

export const listarTipos = async (): Promise<TipoEq[]> => guardados(await comando('st_listar_tipos_equipo'));
export const listarMarcas = async (tipoEquipoId: number): Promise<MarcaEq[]> => guardados(await comando('st_listar_marcas', { tipoEquipoId }));
export const listarModelos = async (marcaId: number): Promise<ModeloEq[]> => guardados(await comando('st_listar_modelos', { marcaId }));

// A type added from the intake form: the typed name, the wrench icon, no
// required fields, at the end of the list.
export const crearTipo = (nombre: string): Promise<number> =>
  comando('st_crear_tipo_equipo', {
    tipo: { nombre, icono: '🔧', requiere_placa: false, requiere_kilometraje: false, requiere_serie: false, orden: 99, activo: true },
  });
export const crearMarca = (tipoEquipoId: number, nombre: string): Promise<number> =>
  comando('st_crear_marca', { marca: { tipo_equipo_id: tipoEquipoId, nombre, activo: true } });
export const crearModelo = (marcaId: number, nombre: string, anioDesde: number | null = null): Promise<number> =>
  comando('st_crear_modelo', { modelo: { marca_id: marcaId, nombre, anio_desde: anioDesde, anio_hasta: null, activo: true } });

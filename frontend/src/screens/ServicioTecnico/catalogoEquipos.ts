// The equipment catalogue (types, brands, models) as the intake form, the
// history's filters and the settings read it and the intake form grows it:
// each listing holds only stored entries, and none until it is read.
import { guardados, type Guardado } from '../../api';
import type { Marca, Modelo, TipoEquipo } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';

export type TipoEq = Guardado<TipoEquipo>;
export type MarcaEq = Guardado<Marca>;
export type ModeloEq = Guardado<Modelo>;

// An entry added answers its id, or null when the back end refused it (the
// refusal is already told, in the back end's own words).
type Agregar = (nombre: string) => Promise<number | null>;

export function useTiposEquipo() {
  const r = useComando('st_listar_tipos_equipo', {});
  // A type added from the intake form: the typed name, the wrench icon, no
  // required fields, at the end of the list.
  const agregar: Agregar = async (nombre) => {
    const a = await r.ejecutar(
      'st_crear_tipo_equipo',
      { tipo: { nombre, icono: '🔧', requiere_placa: false, requiere_kilometraje: false, requiere_serie: false, orden: 99, activo: true } },
      { avisoError: '' },
    );
    return a.ok ? a.datos : null;
  };
  return { tipos: r.datos ? guardados(r.datos) : [], recargar: r.recargar, agregar };
}

// The brands of a type; none while no type is chosen.
export function useMarcas(tipoEquipoId: number | null | undefined) {
  const r = useComando('st_listar_marcas', { tipoEquipoId: tipoEquipoId ?? 0 }, { omitir: tipoEquipoId == null });
  const agregar: Agregar = async (nombre) => {
    if (tipoEquipoId == null) return null;
    const a = await r.ejecutar('st_crear_marca', { marca: { tipo_equipo_id: tipoEquipoId, nombre, activo: true } }, { avisoError: '' });
    return a.ok ? a.datos : null;
  };
  return { marcas: r.datos ? guardados(r.datos) : [], agregar };
}

// The models of a brand; none while no brand is chosen.
export function useModelos(marcaId: number | null | undefined) {
  const r = useComando('st_listar_modelos', { marcaId: marcaId ?? 0 }, { omitir: marcaId == null });
  const agregar: Agregar = async (nombre) => {
    if (marcaId == null) return null;
    const a = await r.ejecutar('st_crear_modelo', { modelo: { marca_id: marcaId, nombre, anio_desde: null, anio_hasta: null, activo: true } }, { avisoError: '' });
    return a.ok ? a.datos : null;
  };
  return { modelos: r.datos ? guardados(r.datos) : [], agregar };
}

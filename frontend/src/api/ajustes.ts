// The commands of the settings screen: document sequences, the business logo,
// printers, users and permissions, price lists, bank accounts, the signing
// certificate and environment, and the reset of the database.
import { comandoLocal, comando } from '../bridge';
import type { ListaPrecio, NuevoUsuario } from './comandos.gen';
import type { CuentaBanco } from './comandos';

// The next invoice and credit-note numbers (`secuencial_factura`,
// `secuencial_nc`) and every sequence under "<est>_<pto>_<tipo>_secuencial".
export type MapaSecuenciales = Record<string, number>;

export const obtenerSecuenciales = async () => ((await comando('obtener_secuenciales')) ?? {}) as MapaSecuenciales;
export const actualizarSecuencial = (establecimiento: string, puntoEmision: string, tipoDocumento: string, secuencial: number) =>
  comando('actualizar_secuencial', { establecimiento, puntoEmision, tipoDocumento, secuencial });

export const cargarLogoNegocio = (logoPath: string) => comando('cargar_logo_negocio', { logoPath });
export const eliminarLogoNegocio = () => comando('eliminar_logo_negocio');

// Printers are always this machine's.
const comoLista = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);
export const listarImpresorasCached = async () => comoLista(await comandoLocal('listar_impresoras_cached'));
export const refrescarImpresoras = async () => comoLista(await comandoLocal('refrescar_impresoras'));

// ---------------------------------------------------------------- users

// One entry of the permission catalogue.
export interface PermisoDisponible {
  clave: string;
  etiqueta: string;
  grupo: string;
}

export const listarUsuarios = () => comando('listar_usuarios');
export const crearUsuario = (usuario: NuevoUsuario) => comando('crear_usuario', { usuario });
export const actualizarUsuario = (cambio: { id: number; nombre?: string; pin?: string; rol?: string; activo?: boolean; permisos?: string }) =>
  comando('actualizar_usuario', cambio);
export const eliminarUsuario = (id: number) => comando('eliminar_usuario', { id });
export const cambiarPassword = (usuarioId: number, password: string) => comando('cambiar_password', { usuarioId, password });

export async function obtenerPermisosDisponibles(): Promise<PermisoDisponible[]> {
  const v = await comando('obtener_permisos_disponibles');
  if (!Array.isArray(v)) return [];
  return v
    .filter((t): t is [string, string, string] => Array.isArray(t) && t.length === 3 && t.every((x) => typeof x === 'string'))
    .map(([clave, etiqueta, grupo]) => ({ clave, etiqueta, grupo }));
}

// ---------------------------------------------------------------- price lists and bank accounts

export const listarListasPrecios = async () => ((await comando('listar_listas_precios')) ?? []) as ListaPrecio[];
export const crearListaPrecio = (lista: ListaPrecio) => comando('crear_lista_precio', { lista });
export const actualizarListaPrecio = (lista: ListaPrecio) => comando('actualizar_lista_precio', { lista });
export const establecerListaDefault = (id: number) => comando('establecer_lista_default', { id });

export const listarCuentasBanco = async () => (await comando('listar_cuentas_banco')) ?? [];
export const crearCuentaBanco = (cuenta: CuentaBanco) => comando('crear_cuenta_banco', { cuenta });
export const actualizarCuentaBanco = (id: number, cuenta: CuentaBanco) => comando('actualizar_cuenta_banco', { id, cuenta });
export const desactivarCuentaBanco = (id: number) => comando('desactivar_cuenta_banco', { id });

// ---------------------------------------------------------------- electronic documents

export const obtenerEstadoSri = () => comando('obtener_estado_sri');
// The certificate file is on this machine, so the load always runs here. The
// password travels in this one call and is kept nowhere on the page.
export const cargarCertificadoSri = (p12Path: string, password: string) => comandoLocal('cargar_certificado_sri', { p12Path, password });
export const cambiarAmbienteSri = (ambiente: 'pruebas' | 'produccion') => comando('cambiar_ambiente_sri', { ambiente });

export const resetearBaseDatos = (confirmacion: string) => comando('resetear_base_datos', { confirmacion });

// Customers, their categories, delivery addresses and spreadsheets.
import { smartInvoke } from '../bridge';
import type { CategoriaCliente, Cliente } from './comandos.gen';

export type { CategoriaCliente, Cliente };

export interface DireccionCliente {
  id: number;
  direccion: string;
  etiqueta?: string | null;
  contacto_nombre?: string | null;
  contacto_telefono?: string | null;
  referencia?: string | null;
}

export const listarClientes = async () => ((await smartInvoke('listar_clientes')) ?? []) as Cliente[];
export const crearCliente = (cliente: Cliente) => smartInvoke('crear_cliente', { cliente });
export const actualizarCliente = (cliente: Cliente) => smartInvoke('actualizar_cliente', { cliente });
export const consultarIdentificacion = (identificacion: string) => smartInvoke('consultar_identificacion', { identificacion });

export const listarCategoriasClientes = async () => ((await smartInvoke('listar_categorias_clientes')) ?? []) as CategoriaCliente[];
export const crearCategoriaCliente = (categoria: CategoriaCliente) => smartInvoke('crear_categoria_cliente', { categoria });
export const actualizarCategoriaCliente = (categoria: CategoriaCliente) => smartInvoke('actualizar_categoria_cliente', { categoria });
export const eliminarCategoriaCliente = (id: number) => smartInvoke('eliminar_categoria_cliente', { id });

export const listarDireccionesCliente = async (clienteId: number) =>
  ((await smartInvoke('listar_direcciones_cliente', { clienteId })) ?? []) as DireccionCliente[];
export const guardarDireccionCliente = (clienteId: number, direccion: string, etiqueta: string | null) =>
  smartInvoke('guardar_direccion_cliente', { clienteId, direccion, etiqueta });
export const eliminarDireccionCliente = (id: number) => smartInvoke('eliminar_direccion_cliente', { id });

export const exportarPlantillaClientes = () => smartInvoke('exportar_plantilla_clientes');
export const exportarClientesExcel = () => smartInvoke('exportar_clientes_excel');
export const importarClientesExcel = (archivoBytes: number[]) => smartInvoke('importar_clientes_excel', { archivoBytes });

// Customers, their categories, delivery addresses and spreadsheets.
import { comando } from '../bridge';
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

export const listarClientes = async () => ((await comando('listar_clientes')) ?? []) as Cliente[];
export const crearCliente = (cliente: Cliente) => comando('crear_cliente', { cliente });
export const actualizarCliente = (cliente: Cliente) => comando('actualizar_cliente', { cliente });
export const consultarIdentificacion = (identificacion: string) => comando('consultar_identificacion', { identificacion });

export const listarCategoriasClientes = async () => ((await comando('listar_categorias_clientes')) ?? []) as CategoriaCliente[];
export const crearCategoriaCliente = (categoria: CategoriaCliente) => comando('crear_categoria_cliente', { categoria });
export const actualizarCategoriaCliente = (categoria: CategoriaCliente) => comando('actualizar_categoria_cliente', { categoria });
export const eliminarCategoriaCliente = (id: number) => comando('eliminar_categoria_cliente', { id });

export const listarDireccionesCliente = async (clienteId: number) =>
  ((await comando('listar_direcciones_cliente', { clienteId })) ?? []) as DireccionCliente[];
export const guardarDireccionCliente = (clienteId: number, direccion: string, etiqueta: string | null) =>
  comando('guardar_direccion_cliente', { clienteId, direccion, etiqueta });
export const eliminarDireccionCliente = (id: number) => comando('eliminar_direccion_cliente', { id });

export const exportarPlantillaClientes = () => comando('exportar_plantilla_clientes');
export const exportarClientesExcel = () => comando('exportar_clientes_excel');
export const importarClientesExcel = (archivoBytes: number[]) => comando('importar_clientes_excel', { archivoBytes });

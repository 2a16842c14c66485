import { describe, expect, it } from 'vitest';
import type { Cliente, ProductoResumen } from '../../api/comandos.gen';
import { errorGuia, FORMULARIO_GUIA_VACIO, formularioGuia, guiaParaEnvio, nombresDeFilas, presentacionesGuia, type CambioGuia, type FormularioGuia } from './formularioGuia';
import { importesGuia } from './reglasGuias';

const cliente: Cliente = { id: 7, tipo_identificacion: 'CEDULA', identificacion: '1710034065', nombre: 'Ferretería Andes', activo: true };
const producto = (id: number, precio: number, incluye_iva = false): ProductoResumen => ({
  id,
  nombre: `P${id}`,
  precio_venta: precio,
  precio_costo: 1,
  precio_minimo: 0,
  iva_porcentaje: 15,
  incluye_iva,
  stock_actual: 10,
  stock_minimo: 0,
  tiene_imagen: false,
  es_servicio: false,
  no_controla_stock: false,
});
const aplicar = (...cambios: CambioGuia[]) => cambios.reduce<FormularioGuia>(formularioGuia, FORMULARIO_GUIA_VACIO);

describe('formulario de una nota de entrega nueva', () => {
  it('elegir otro cliente vacía su búsqueda; elegir uno la deja', () => {
    const elegido = aplicar({ tipo: 'textoCliente', texto: 'Ferre' }, { tipo: 'cliente', cliente });
    expect([elegido.cliente?.id, elegido.textoCliente]).toEqual([7, 'Ferre']);
    const otro = formularioGuia(elegido, { tipo: 'cliente', cliente: null });
    expect([otro.cliente, otro.textoCliente]).toEqual([null, '']);
  });

  it('un producto agregado es una unidad a su precio y vacía la búsqueda de productos', () => {
    const f = aplicar({ tipo: 'textoProducto', texto: 'Cola' }, { tipo: 'agregar', clave: 1, producto: producto(3, 1.15, true) });
    expect(f.textoProducto).toBe('');
    expect(f.lineas).toHaveLength(1);
    const [l] = f.lineas;
    // A shelf price with VAT travels net of it.
    expect([l.producto_id, l.cantidad, l.precio_tecleado, l.precio_unitario, l.factor]).toEqual([3, 1, 1.15, 1, 1]);
  });

  it('una línea pasada a una presentación del producto cuenta sus unidades; otra línea no cambia', () => {
    const f = aplicar(
      { tipo: 'agregar', clave: 1, producto: producto(3, 6) },
      { tipo: 'agregar', clave: 2, producto: producto(4, 2) },
      { tipo: 'presentaciones', productoId: 3, lista: [{ id: 9, nombre: 'Six-pack', factor: 6, orden: 0 }] },
      { tipo: 'cambiar', clave: 1, cambio: { presentacion_id: 9, cantidad_presentacion: 2 } },
    );
    expect(f.lineas.map((l) => [l.clave, l.cantidad, l.factor, l.presentacion_id])).toEqual([
      [1, 12, 6, 9],
      [2, 1, 1, null],
    ]);
    const sinLinea = formularioGuia(f, { tipo: 'quitar', clave: 1 });
    expect(sinLinea.lineas.map((l) => l.clave)).toEqual([2]);
  });

  it.each<[string, CambioGuia[], string | null]>([
    ['sin cliente', [{ tipo: 'agregar', clave: 1, producto: producto(3, 2) }], 'Seleccione un cliente'],
    ['sin líneas', [{ tipo: 'cliente', cliente }], 'Agregue al menos un ítem'],
    [
      'una línea en cero',
      [{ tipo: 'cliente', cliente }, { tipo: 'agregar', clave: 1, producto: producto(3, 2) }, { tipo: 'agregar', clave: 2, producto: producto(4, 2) }, { tipo: 'cambiar', clave: 2, cambio: { cantidad: 0 } }],
      'Ítem #2: cantidad debe ser mayor a 0',
    ],
    ['completa', [{ tipo: 'cliente', cliente }, { tipo: 'agregar', clave: 1, producto: producto(3, 2) }], null],
  ])('%s: %j', (_, cambios, error) => {
    expect(errorGuia(aplicar(...cambios))).toBe(error);
  });

  it('la nota enviada lleva las bases que muestra y el transporte sin espacios, vacío como ninguno', () => {
    const f = aplicar(
      { tipo: 'cliente', cliente },
      { tipo: 'agregar', clave: 1, producto: producto(3, 1.89) },
      { tipo: 'cambiar', clave: 1, cambio: { cantidad: 5 } },
      { tipo: 'transporte', cambio: { placa: ' PBA-1234 ', chofer: 'Luis ', transportista: '   ' } },
    );
    const importes = importesGuia(f.lineas);
    const v = guiaParaEnvio(f, importes);
    expect([v.cliente_id, v.items[0].subtotal, v.items[0].cantidad]).toEqual([7, 9.45, 5]);
    expect([v.guia_placa, v.guia_chofer, v.guia_transportista, v.guia_direccion_destino]).toEqual(['PBA-1234', 'Luis', null, null]);
  });

  it('solo se ofrecen las presentaciones activas con factor', () => {
    const lista = presentacionesGuia([
      { id: 1, producto_id: 3, nombre: 'Six-pack', factor: 6, activo: true, orden: 2 },
      { id: 2, producto_id: 3, nombre: 'Vieja', factor: 12, activo: false },
      { id: 3, producto_id: 3, nombre: 'Sin factor', factor: 0 },
      { id: null, producto_id: 3, nombre: 'Sin guardar', factor: 24 },
    ]);
    expect(lista).toEqual([{ id: 1, nombre: 'Six-pack', factor: 6, orden: 2 }]);
  });

  it('las sugerencias de chofer y placa son los nombres de cada fila', () => {
    expect(nombresDeFilas([[1, 'Luis', 'PBA-1'], [2, '', null]])).toEqual(['Luis']);
    expect(nombresDeFilas(undefined)).toEqual([]);
  });
});

import { describe, expect, it } from 'vitest';
import type { ProductoTactil } from '../../api/comandos.gen';
import type { ItemCocina, MesaEstado, PedidoItem } from '../../api/restaurante';
import {
  agruparCocina,
  agruparItems,
  claseMesa,
  colorNuevaZona,
  cuotaParte,
  textoDivision,
  insigniaGrupo,
  leerCapacidad,
  leerComensales,
  limitarPartes,
  lineaResumen,
  nivelEdad,
  pagoDe,
  partesIniciales,
  porSerieDeParte,
  propuestaMesa,
  resumenMapa,
  sinStock,
  tiempoTranscurrido,
  validarAbono,
} from './reglasRestaurante';

const item = (c: Partial<PedidoItem>): PedidoItem => ({
  id: 1,
  pedido_id: 7,
  producto_id: 10,
  producto_nombre: 'Seco de pollo',
  cantidad: 1,
  precio_unit: 4.5,
  info_adicional: null,
  enviado_cocina: false,
  estado_cocina: 'PENDIENTE',
  destino_preparacion: 'COCINA',
  ...c,
});

const mesa = (c: Partial<MesaEstado>): MesaEstado => ({
  id: 1,
  nombre: 'Mesa 1',
  capacidad: 4,
  orden: 0,
  estado: 'LIBRE',
  total_actual: 0,
  total_abonado: 0,
  items_pendientes_cocina: 0,
  mesas_unidas_count: 0,
  ...c,
});

describe('tiempo de una mesa abierta', () => {
  it('minutos bajo una hora, horas y minutos desde la hora', () => {
    const casos: [number, string][] = [
      [0, '0m'],
      [59, '59m'],
      [60, '1h 0m'],
      [61, '1h 1m'],
      [135, '2h 15m'],
      [1500, '25h 0m'],
    ];
    for (const [min, texto] of casos) expect([min, tiempoTranscurrido(min)]).toEqual([min, texto]);
  });
});

describe('mapa de mesas', () => {
  it('cuenta libres, ocupadas y las que esperan cuenta, y suma lo abierto en centavos', () => {
    const mesas = [
      mesa({ id: 1 }),
      mesa({ id: 2, estado: 'OCUPADA', total_actual: 10.1 }),
      mesa({ id: 3, estado: 'CUENTA_PEDIDA', total_actual: 0.2 }),
      mesa({ id: 4, estado: 'OCUPADA', mesa_principal_id: 2 }),
    ];
    const r = resumenMapa(mesas);
    expect(r).toEqual({ total: 4, libres: 1, ocupadas: 3, esperandoCuenta: 1, totalAbierto: 10.3 });
    expect(lineaResumen(r)).toBe('4 mesas · 1 libres · 3 ocupadas · 1 esperando cuenta');
    expect(lineaResumen(resumenMapa([mesa({})]))).toBe('1 mesas · 1 libres · 0 ocupadas');
  });

  it('una mesa unida a otro pedido se lee UNIDA aunque su estado sea el del pedido', () => {
    const casos: [Partial<MesaEstado>, string, string][] = [
      [{}, 'libre', 'LIBRE'],
      [{ estado: 'OCUPADA' }, 'ocupada', 'OCUPADA'],
      [{ estado: 'CUENTA_PEDIDA' }, 'cuenta', 'CUENTA'],
      [{ estado: 'OCUPADA', mesa_principal_id: 9, mesa_principal_nombre: 'Mesa 9' }, 'unida', 'UNIDA'],
    ];
    for (const [c, clase, insignia] of casos) expect(claseMesa(mesa(c))).toEqual({ clase, insignia });
  });

  it('los comensales se leen enteros y al menos 1', () => {
    const casos: [string, number][] = [
      ['4', 4],
      ['2.7', 2],
      ['0', 1],
      ['-3', 1],
      ['', 1],
      ['abc', 1],
    ];
    for (const [t, n] of casos) expect([t, leerComensales(t)]).toEqual([t, n]);
  });
});

describe('grupos de items del pedido', () => {
  it('el mismo producto enviado y nuevo son dos grupos; la nota también separa', () => {
    const g = agruparItems([
      item({ id: 1, enviado_cocina: true }),
      item({ id: 2 }),
      item({ id: 3 }),
      item({ id: 4, info_adicional: 'sin cebolla' }),
      item({ id: 5, producto_id: 99, producto_nombre: null, precio_unit: 0.1, cantidad: 3 }),
    ]);
    expect(g.map((x) => [x.nombre, x.cantidad, x.enviado, x.nota, x.ids])).toEqual([
      ['Seco de pollo', 1, true, null, [1]],
      ['Seco de pollo', 2, false, null, [2, 3]],
      ['Seco de pollo', 1, false, 'sin cebolla', [4]],
      ['Producto #99', 3, false, null, [5]],
    ]);
    expect(g[1].subtotal).toBe(9);
    expect(g[3].subtotal).toBe(0.3);
  });

  it('la insignia sigue el destino, el envío y el estado de cocina', () => {
    const casos: [Partial<PedidoItem>, string | null][] = [
      [{ destino_preparacion: 'DIRECTO', enviado_cocina: true, estado_cocina: 'ENTREGADO' }, '📦 DIRECTO'],
      [{}, 'NUEVO'],
      [{ destino_preparacion: 'BARRA' }, '🍷 BARRA NUEVO'],
      [{ enviado_cocina: true }, null],
      [{ enviado_cocina: true, estado_cocina: 'EN_PREPARACION' }, 'EN PREPARACIÓN'],
      [{ enviado_cocina: true, estado_cocina: 'EN_PREPARACION', destino_preparacion: 'BARRA' }, '🍷 EN BARRA'],
      [{ enviado_cocina: true, estado_cocina: 'LISTO' }, 'LISTO'],
      [{ enviado_cocina: true, estado_cocina: 'ENTREGADO' }, 'ENTREGADO'],
    ];
    for (const [c, texto] of casos) expect([c, insigniaGrupo(agruparItems([item(c)])[0])?.texto ?? null]).toEqual([c, texto]);
  });

  it('un grupo se quita si el back end lo permite a su última línea', () => {
    const [enviado, nuevo, sinAcciones] = agruparItems([
      item({ id: 1, enviado_cocina: true, acciones: { quitar: false } }),
      item({ id: 2, acciones: { quitar: true } }),
      item({ id: 3, acciones: { quitar: true } }),
      item({ id: 4, producto_id: 5 }),
    ]);
    expect([enviado.quitable, nuevo.quitable, sinAcciones.quitable]).toEqual([false, true, false]);
    expect(nuevo.ids).toEqual([2, 3]);
  });
});

describe('división de la cuenta', () => {
  it('las partes se quedan entre 2 y 20, también al escribir otro número', () => {
    const casos: [number, number][] = [
      [1, 2],
      [2, 2],
      [7, 7],
      [20, 20],
      [21, 20],
      [500, 20],
      [-4, 2],
      [Number.NaN, 2],
      [3.9, 3],
    ];
    for (const [n, v] of casos) expect([n, limitarPartes(n)]).toEqual([n, v]);
  });

  it('empieza en los comensales y muestra lo que paga cada parte', () => {
    expect(partesIniciales(4)).toBe(4);
    expect(partesIniciales(1)).toBe(2);
    expect(partesIniciales(null)).toBe(2);
    expect(partesIniciales(30)).toBe(20);
    // The parts as the back end splits them: 8.50 in two may be 4.26 and 4.24.
    expect(cuotaParte([4.26, 4.24])).toBe('$4.26 / $4.24');
    expect(cuotaParte([12.5, 12.5])).toBe('$12.50');
    expect(cuotaParte([1.42, 1.42, 1.41])).toBe('$1.42 / $1.42 / $1.41');
    expect(cuotaParte([])).toBe('…');
  });

  // The notice after a split names what the parts really pay.
  it('aviso de la cuenta dividida con los montos reales', () => {
    expect(textoDivision([{ total: 2.06 }, { total: 1.84 }])).toBe('Cuenta dividida en 2 partes ($2.06 / $1.84)');
    expect(textoDivision([{ total: 6.45 }, { total: 6.44 }])).toBe('Cuenta dividida en 2 partes ($6.45 / $6.44)');
    expect(textoDivision([{ total: 2.59 }, { total: 2.59 }])).toBe('Cuenta dividida en 2 partes ($2.59 c/u)');
  });
});

describe('pago parcial', () => {
  it('acepta hasta un centavo sobre el saldo y rechaza dos', () => {
    expect(validarAbono('10.11', 10.1, 0, 'EFECTIVO', null)).toEqual({ ok: true, monto: 10.11 });
    expect(validarAbono('10.12', 10.1, 0, 'EFECTIVO', null)).toEqual({ ok: false, mensaje: 'El abono no puede superar el saldo ($10.10)' });
    expect(validarAbono('5,01', 10.1, 5.1, 'EFECTIVO', null)).toEqual({ ok: true, monto: 5.01 });
  });

  it('un monto vacío o no positivo se advierte, y una transferencia pide su cuenta', () => {
    for (const t of ['', '0', '-1', 'abc']) expect(validarAbono(t, 10, 0, 'EFECTIVO', null)).toEqual({ ok: false, mensaje: 'Ingrese un monto válido', advertencia: true });
    expect(validarAbono('2', 10, 0, 'TRANSFER', null)).toEqual({ ok: false, mensaje: 'Seleccione la cuenta bancaria' });
    expect(validarAbono('2', 10, 0, 'TRANSFER', 3)).toEqual({ ok: true, monto: 2 });
  });
});

describe('lo que envía un cobro', () => {
  it('la forma elegida por el monto exacto, con la clave del cobro; la cuenta solo en transferencias', () => {
    const casos: [Parameters<typeof pagoDe>[0], Partial<ReturnType<typeof pagoDe>>][] = [
      [{ forma: 'EFECTIVO', bancoId: null, referencia: null }, { formaPago: 'EFECTIVO', bancoId: null, referenciaPago: null }],
      [{ forma: 'CREDITO', bancoId: null, referencia: null }, { formaPago: 'CREDITO', bancoId: null }],
      [{ forma: 'TRANSFER', bancoId: 4, referencia: 'TRX-9' }, { formaPago: 'TRANSFER', bancoId: 4, referenciaPago: 'TRX-9' }],
      [{ forma: 'TARJETA', bancoId: 4, referencia: 'V-1' }, { formaPago: 'TARJETA', bancoId: null, referenciaPago: 'V-1' }],
    ];
    for (const [e, esperado] of casos) expect(pagoDe(e, 'k-1')).toEqual({ montoRecibido: 0, tipoDocumento: 'NOTA_VENTA', clave: 'k-1', referenciaPago: e.referencia, ...esperado });
  });
});

describe('las series que pide el cobro de una parte', () => {
  it('las unidades por serie que la división dio a la parte, por producto; ninguna si no tiene', () => {
    expect(porSerieDeParte({ por_serie: [] })).toEqual([]);
    expect(
      porSerieDeParte({
        por_serie: [
          { producto_id: 5, nombre: 'Parlante', unidades: 1 },
          { producto_id: 9, nombre: 'Audífonos', unidades: 2 },
        ],
      }),
    ).toEqual([
      { productoId: 5, nombre: 'Parlante', unidades: 1 },
      { productoId: 9, nombre: 'Audífonos', unidades: 2 },
    ]);
  });
});

describe('selector de productos', () => {
  const p = (c: Partial<ProductoTactil>): ProductoTactil => ({
    id: 1,
    nombre: 'X',
    precio_venta: 1,
    iva_porcentaje: 0,
    incluye_iva: false,
    stock_actual: 0,
    es_servicio: false,
    no_controla_stock: false,
    tipo_producto: 'SIMPLE',
    ...c,
  });
  it('sin stock solo lo que controla stock, no tiene y no es combo flexible', () => {
    const casos: [Partial<ProductoTactil>, boolean][] = [
      [{}, true],
      [{ stock_actual: -1 }, true],
      [{ stock_actual: 1 }, false],
      [{ es_servicio: true }, false],
      [{ no_controla_stock: true }, false],
      [{ tipo_producto: 'COMBO_FLEXIBLE' }, false],
    ];
    for (const [c, v] of casos) expect([c, sinStock(p(c))]).toEqual([c, v]);
  });
});

describe('cola de cocina', () => {
  const ic = (c: Partial<ItemCocina>): ItemCocina => ({
    id: 1,
    pedido_id: 1,
    mesa_nombre: 'Mesa 1',
    zona_nombre: 'Salón',
    mesero_nombre: 'Ana',
    producto_nombre: 'Locro',
    cantidad: 1,
    estado_cocina: 'PENDIENTE',
    minutos_en_cocina: 2,
    ...c,
  });
  it('agrupa por zona y mesa en orden de aparición; la edad es la mayor espera', () => {
    const g = agruparCocina([
      ic({ id: 1, minutos_en_cocina: 3 }),
      ic({ id: 2, mesa_nombre: 'Mesa 2', zona_nombre: null, mesero_nombre: null, minutos_en_cocina: null }),
      ic({ id: 3, minutos_en_cocina: 16, mesero_nombre: 'Otro' }),
    ]);
    expect(g.map((x) => [x.clave, x.mesero, x.edad, x.items.map((i) => i.id)])).toEqual([
      ['Salón · Mesa 1', 'Ana', 16, [1, 3]],
      ['— · Mesa 2', null, 0, [2]],
    ]);
  });
  it('el color de la comanda cambia a los 5 y a los 15 minutos', () => {
    const casos: [number, string][] = [
      [0, 'normal'],
      [4, 'normal'],
      [5, 'aviso'],
      [14, 'aviso'],
      [15, 'tarde'],
      [90, 'tarde'],
    ];
    for (const [m, n] of casos) expect([m, nivelEdad(m)]).toEqual([m, n]);
  });
});

describe('configuración de zonas y mesas', () => {
  it('la novena zona vuelve al primer color', () => {
    expect(colorNuevaZona(0)).toBe('#3b82f6');
    expect(colorNuevaZona(7)).toBe('#0ea5e9');
    expect(colorNuevaZona(8)).toBe('#3b82f6');
  });
  it('la mesa nueva sigue a la última: nombre, zona y orden', () => {
    const zonas = [{ id: 1 }, { id: 2 }];
    expect(propuestaMesa([mesa({ id: 1, zona_id: 1 }), mesa({ id: 2, zona_id: 1 }), mesa({ id: 3, zona_id: 2 })], zonas)).toEqual({
      nombre: 'Mesa 4',
      zona_id: 2,
      capacidad: 4,
      orden: 3,
      activa: true,
    });
    expect(propuestaMesa([], zonas)).toMatchObject({ nombre: 'Mesa 1', zona_id: 1, orden: 0 });
    expect(propuestaMesa([], [])).toMatchObject({ zona_id: null });
  });
  it('la capacidad se lee entre 1 y 50', () => {
    const casos: [string, number][] = [
      ['6', 6],
      ['0', 1],
      ['', 1],
      ['x', 1],
      ['80', 50],
    ];
    for (const [t, n] of casos) expect([t, leerCapacidad(t)]).toEqual([t, n]);
  });
});

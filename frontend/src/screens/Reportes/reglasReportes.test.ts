import { describe, expect, it } from 'vitest';
import {
  argsExportInventario,
  argsVentas,
  nombreCsvInventario,
  exportCxcLista,
  FILTRO_INVENTARIO_VACIO,
  FILTRO_VENTAS_VACIO,
  filtrarCxc,
  type FilaCxc,
} from './exportaciones';
import {
  aniosDeIva,
  anchoMargen,
  celdaCsv,
  colorMargen,
  csvIva,
  esClaveTab,
  leerIva,
  etiquetaTipo,
  exportRentabilidad,
  exportUtilidad,
  periodoDeRango,
  rangoDePeriodo,
  sanear,
  textoCsv,
  type ClavePeriodo,
  type ReporteIva,
  type ReporteUtilidad,
  otrosIngresos,
} from './reglasReportes';
import { avisoDeFalla, diasRestantes, leerCancelaciones } from './servicio';

describe('periodos rápidos', () => {
  it('da las fechas locales de cada periodo', () => {
    // Thursday 15 January 2026, late in the evening.
    const hoy = new Date(2026, 0, 15, 23, 30);
    const casos: [ClavePeriodo, string, string][] = [
      ['hoy', '2026-01-15', '2026-01-15'],
      ['ayer', '2026-01-14', '2026-01-14'],
      ['7d', '2026-01-08', '2026-01-15'],
      ['semana', '2026-01-12', '2026-01-15'],
      ['mes', '2026-01-01', '2026-01-15'],
      ['mes_anterior', '2025-12-01', '2025-12-31'],
      ['anio', '2026-01-01', '2026-01-15'],
    ];
    for (const [p, desde, hasta] of casos) expect(rangoDePeriodo(p, hoy), p).toEqual({ desde, hasta });
  });

  it('cruza meses y años, y la semana empieza el lunes', () => {
    expect(rangoDePeriodo('ayer', new Date(2026, 2, 1))).toEqual({ desde: '2026-02-28', hasta: '2026-02-28' });
    expect(rangoDePeriodo('mes_anterior', new Date(2024, 2, 31))).toEqual({ desde: '2024-02-01', hasta: '2024-02-29' });
    expect(rangoDePeriodo('7d', new Date(2026, 0, 3))).toEqual({ desde: '2025-12-27', hasta: '2026-01-03' });
    // A Sunday belongs to the week that began the Monday before.
    expect(rangoDePeriodo('semana', new Date(2026, 0, 18))).toEqual({ desde: '2026-01-12', hasta: '2026-01-18' });
    // A Monday starts its own week.
    expect(rangoDePeriodo('semana', new Date(2026, 0, 12))).toEqual({ desde: '2026-01-12', hasta: '2026-01-12' });
  });

  it('reconoce el periodo de un rango y ninguno para fechas a mano', () => {
    const hoy = new Date(2026, 5, 10);
    expect(periodoDeRango({ desde: '2026-06-01', hasta: '2026-06-10' }, hoy)).toBe('mes');
    expect(periodoDeRango({ desde: '2026-06-02', hasta: '2026-06-10' }, hoy)).toBeNull();
  });

  it('solo acepta claves de pestañas que existen', () => {
    expect(esClaveTab('compras')).toBe(true);
    expect(esClaveTab('garantias_st')).toBe(true);
    for (const v of ['', 'Compras', 'otra', null, 3]) expect(esClaveTab(v)).toBe(false);
  });
});

describe('CSV', () => {
  it('pone entre comillas las celdas con coma, comillas o salto de línea', () => {
    const casos: [Parameters<typeof celdaCsv>[0], string][] = [
      ['simple', 'simple'],
      ['a,b', '"a,b"'],
      ['dice "hola"', '"dice ""hola"""'],
      ['dos\nlineas', '"dos\nlineas"'],
      ['retorno\r', '"retorno\r"'],
      [null, ''],
      [undefined, ''],
      [0, '0'],
      [2.5, '2.5'],
      [false, 'false'],
    ];
    for (const [v, esperado] of casos) expect(celdaCsv(v), String(v)).toBe(esperado);
  });

  it('encabezados primero, líneas con salto simple y sin BOM', () => {
    const t = textoCsv(['A', 'B'], [
      ['x', 'y,z'],
      [null, 1],
    ]);
    expect(t).toBe('A,B\nx,"y,z"\n,1');
    expect(t.charCodeAt(0)).not.toBe(0xfeff);
  });

  it('sanea nombres de archivo', () => {
    expect(sanear('José Pérez & Cía.')).toBe('Jos__P_rez___C_a_');
  });
});

describe('reglas de presentación', () => {
  it('colorea el margen: rojo bajo 10 %, ámbar bajo 25 %, verde desde 25 %', () => {
    const casos: [number, string][] = [
      [-5, 'roja'],
      [0, 'roja'],
      [9.99, 'roja'],
      [10, 'ambar'],
      [24.9, 'ambar'],
      [25, 'verde'],
      [80, 'verde'],
    ];
    for (const [m, c] of casos) expect(colorMargen(m), String(m)).toBe(c);
    expect([anchoMargen(-3), anchoMargen(42.5), anchoMargen(130)]).toEqual([0, 42.5, 100]);
  });

  it('nombra los tipos de movimiento de notas de entrega sin importar mayúsculas', () => {
    expect(etiquetaTipo('GUIA_REMISION')).toBe('Nota de Entrega');
    expect(etiquetaTipo('ajuste_guia')).toBe('Ajuste N. Entrega');
    expect(etiquetaTipo('VENTA')).toBe('VENTA');
  });

  it('días restantes de una garantía: singular y colores por umbral', () => {
    expect(diasRestantes(1)).toEqual({ texto: '1 día', color: 'roja' });
    expect(diasRestantes(7)).toEqual({ texto: '7 días', color: 'roja' });
    expect(diasRestantes(8).color).toBe('ambar');
    expect(diasRestantes(30).color).toBe('ambar');
    expect(diasRestantes(31).color).toBe('verde');
  });

  it('un módulo no disponible no se anuncia; otra falla muestra su texto', () => {
    expect(avisoDeFalla('El modulo de servicio tecnico no esta activo')).toBeNull();
    expect(avisoDeFalla('Base de datos bloqueada')).toBe('Base de datos bloqueada');
  });

  it('lee un reporte de servicio incompleto como vacío', () => {
    expect(leerCancelaciones(null)).toEqual({ total_canceladas: 0, total_abonos_devueltos: 0, monto_total_devuelto: 0, ordenes: [] });
    const r = leerCancelaciones({ total_canceladas: '2', ordenes: [{ numero: 'OS-1', monto_devuelto: 5 }, 'basura'] });
    expect(r.total_canceladas).toBe(2);
    expect(r.ordenes[0]).toMatchObject({ numero: 'OS-1', monto_devuelto: 5, cliente_nombre: null, abonos_devueltos: 0 });
    expect(r.ordenes[1].numero).toBe('');
  });
});

const UTILIDAD: ReporteUtilidad = {
  ventas_brutas: 100,
  costo_ventas: 60.5,
  utilidad_bruta: 39.5,
  margen_bruto: 39.5,
  total_gastos: 10,
  total_devoluciones: 0,
  utilidad_neta: 29.5,
  margen_neto: 29.5,
  num_ventas: 4,
  promedio_por_venta: 25,
  por_categoria: [],
  gastos_por_categoria: [],
};

describe('descripciones de exportación', () => {
  it('estado de resultados: conceptos, montos con dos decimales y márgenes con %', () => {
    const d = exportUtilidad(UTILIDAD, '2026-01-01', '2026-01-31');
    expect(d).toMatchObject({ titulo: 'Estado de Resultados', subtitulo: '01/01/2026 a 31/01/2026', base: 'estado-resultados-2026-01-01-2026-01-31', encabezados: ['Concepto', 'Monto USD'], numericas: [1] });
    expect(d.filas).toEqual([
      ['Ventas brutas', '100.00'],
      ['(-) Costo de ventas', '60.50'],
      ['= Utilidad bruta', '39.50'],
      ['Margen bruto', '39.50%'],
      ['(-) Gastos', '10.00'],
      ['(-) Devoluciones', '0.00'],
      ['= UTILIDAD NETA', '29.50'],
      ['Margen neto', '29.50%'],
      ['Num transacciones', '4'],
      ['Promedio por venta', '25.00'],
    ]);
  });

  it('rentabilidad por producto', () => {
    const d = exportRentabilidad([{ nombre: 'Cola', categoria: 'Bebidas', cantidad: 3, ingreso: 6, costo: 3.3, utilidad: 2.7, margen: 45 }], 'a', 'b');
    expect(d.filas).toEqual([['Cola', '3', '6.00', '3.30', '2.70', '45.00%']]);
    expect(d.numericas).toEqual([1, 2, 3, 4]);
    expect(d.base).toBe('rentabilidad-productos-a-b');
  });

  it('IVA mensual: nombre del archivo y líneas, una por tarifa', () => {
    const campos = {
      anio: 2026,
      mes: 3,
      fecha_desde: '2026-03-01',
      fecha_hasta: '2026-03-31',
      ventas_0: 1,
      ventas_15_base: 100,
      iva_ventas: 16,
      nc_base: 0,
      nc_iva: 0,
      iva_ventas_neto: 16,
      compras_0: 0,
      compras_15_base: 40,
      iva_compras: 6,
      total_ventas: 121,
      total_compras: 46,
      iva_a_pagar: 10,
    };
    const respuesta = {
      ...campos,
      ventas_por_tarifa: [
        { tarifa: 15, base: 100, iva: 15 },
        { tarifa: 5, base: 20, iva: 1 },
        { tarifa: 0, base: 1, iva: 0 },
      ],
      nc_por_tarifa: [{ tarifa: 0, base: 0, iva: 0 }],
      compras_por_tarifa: [
        { tarifa: 15, base: 40, iva: 6 },
        { tarifa: 0, base: 0, iva: 0 },
      ],
    };
    const r: ReporteIva = leerIva(respuesta);
    // The 0 % base has its own figure: the lines are those above 0 %.
    expect(r.ventas_tarifas).toEqual([
      { tarifa: 15, base: 100, iva: 15 },
      { tarifa: 5, base: 20, iva: 1 },
    ]);
    expect(r.nc_tarifas).toEqual([]);
    expect(r.compras_tarifas).toEqual([{ tarifa: 15, base: 40, iva: 6 }]);
    const c = csvIva(r);
    expect(c.nombre).toBe('declaracion-iva-2026-03.csv');
    const l = c.texto.split('\n');
    expect(l.slice(0, 9)).toEqual([
      'Declaración IVA - Marzo 2026',
      'Periodo:,01/03/2026 a 31/03/2026',
      '',
      'Concepto,Monto USD',
      'Ventas tarifa 0%,1.00',
      'Ventas tarifa 15% (base imponible),100.00',
      'IVA 15% en ventas,15.00',
      'Ventas tarifa 5% (base imponible),20.00',
      'IVA 5% en ventas,1.00',
    ]);
    expect(l).toContain('Compras tarifa 15% (base),40.00');
    expect(l.at(-1)).toBe('IVA A PAGAR AL SRI,10.00');
    expect(l).toHaveLength(22);
    expect(csvIva({ ...r, mes: 13 }).texto.split('\n')[0]).toBe('Declaración IVA - 13 2026');
    // The reply is read field by field: what is missing counts as 0, numbers in text are read.
    expect(leerIva({ ...respuesta, iva_a_pagar: '9.5', nc_base: undefined })).toEqual({ ...r, iva_a_pagar: 9.5, nc_base: 0 });
    expect(leerIva(null)).toMatchObject({ anio: 0, mes: 0, fecha_desde: '', iva_a_pagar: 0, ventas_tarifas: [] });
    // A reply without the lists gives its 15 % figures as one line.
    expect(leerIva(campos).ventas_tarifas).toEqual([{ tarifa: 15, base: 100, iva: 16 }]);
    // The documents the SRI has not settled come as texts; anything else is left out.
    expect(r.avisos).toEqual([]);
    expect(leerIva({ ...respuesta, avisos: ['La factura 001-001-1 está en proceso', 7, null] }).avisos).toEqual([
      'La factura 001-001-1 está en proceso',
    ]);
  });

  it('IVA mensual: años con datos y el actual, en orden y sin repetir', () => {
    expect(aniosDeIva({ anios_con_datos: [2021, 2023, 2026] }, 2026)).toEqual([2021, 2023, 2026]);
    expect(aniosDeIva({ anios_con_datos: [2023, 2021] }, 2026)).toEqual([2021, 2023, 2026]);
    // What is not a year is left out; a reply without the list offers the present year.
    expect(aniosDeIva({ anios_con_datos: [2022.5, '2024', null, 99, 'x'] }, 2026)).toEqual([2024, 2026]);
    expect(aniosDeIva({ iva_a_pagar: 1 }, 2026)).toEqual([2026]);
    expect(aniosDeIva(null, 2026)).toEqual([2026]);
  });

  it('ventas: los filtros vacíos van como null', () => {
    expect(argsVentas('d', 'h', FILTRO_VENTAS_VACIO)).toEqual({
      fechaDesde: 'd',
      fechaHasta: 'h',
      cajero: null,
      clienteId: null,
      formaPago: null,
      tipoDocumento: null,
      categoriaId: null,
      incluirAnuladas: false,
    });
  });

  it('cuentas por cobrar: la tabla busca por identificación, la exportación solo por nombre', () => {
    const fila = (cliente_id: number, cliente_nombre: string, identificacion: string): FilaCxc => ({
      cliente_id,
      cliente_nombre,
      identificacion,
      telefono: null,
      num_cuentas: 1,
      total_facturado: 10,
      total_pagado: 4,
      saldo_pendiente: 6,
      monto_vencido: 0,
      proximo_vencimiento: null,
      ultimo_pago_fecha: null,
    });
    const filas = [fila(1, 'Ana Ruiz', '0912345678'), fila(2, 'Luis 0912', '1700000001')];
    expect(filtrarCxc(filas, '0912').map((f) => f.cliente_id)).toEqual([1, 2]);
    const d = exportCxcLista(filas, '0912', '2026-01-01');
    expect(d.filas.map((f) => f[0])).toEqual(['Luis 0912']);
    expect(d.filas[0]).toEqual(['Luis 0912', '1700000001', '', '1', '10.00', '4.00', '6.00', '0.00']);
    expect(d.base).toBe('cxc-por-cliente-2026-01-01');
  });

  it('inventario: nombre del CSV con el sufijo de los filtros; argumentos de exportación', () => {
    const f = { busqueda: '', categoria: 'Ferretería & Co', estado: 'STOCK_NEGATIVO' };
    expect(nombreCsvInventario(f, '2026-01-09')).toBe('inventario-valorizado-Ferreter_a___Co-STOCK_NEGATIVO-2026-01-09.csv');
    expect(nombreCsvInventario(FILTRO_INVENTARIO_VACIO, '2026-01-09')).toBe('inventario-valorizado-2026-01-09.csv');
    expect(nombreCsvInventario({ ...FILTRO_INVENTARIO_VACIO, estado: 'BAJO' }, 'h')).toBe('inventario-valorizado-BAJO-h.csv');
    expect(argsExportInventario('r.xlsx', FILTRO_INVENTARIO_VACIO)).toEqual({ ruta: 'r.xlsx', categoriaNombre: 'TODAS', busqueda: null, estadoFiltro: 'TODOS' });
  });
});

describe('otros ingresos del balance', () => {
  it.each([
    ['solo las tres lineas', { total_ingresos: 30.3, ingresos_efectivo: 10.1, ingresos_transferencia: 10.1, ingresos_credito_cobrado: 10.1 }, 0],
    ['tarjeta y cheque aparte', { total_ingresos: 45.6, ingresos_efectivo: 10, ingresos_transferencia: 5.5, ingresos_credito_cobrado: 0.1 }, 30],
    [
      'con sus lineas de tarjeta, cheque y caja',
      { total_ingresos: 45.6, ingresos_efectivo: 10, ingresos_transferencia: 5.5, ingresos_credito_cobrado: 0.1, ingresos_tarjeta: 20, ingresos_cheque: 7.5, ingresos_caja: 2.5 },
      0,
    ],
  ])('%s', (_n, r, esperado) => {
    expect(otrosIngresos(r)).toBe(esperado);
  });
});

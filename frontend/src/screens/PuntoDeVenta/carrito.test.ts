import { describe, expect, it } from 'vitest';
import {
  centavosLinea,
  ajustesDescuentoFP,
  descuentoFormaPago,
  escribirInfoAdicional,
  importeLinea,
  leerInfoAdicional,
  limpiarMonto,
  lineaParaEnvio,
  montosRapidos,
  recalcular,
  round2,
  importesDocumento,
  totalesDe,
  type ImporteEnvio,
  type LineaCarrito,
} from './carrito';
import tablaJson from '../../../../tests/golden/importes_documento.json';
import tablaDescuentoFPJson from '../../../../tests/golden/descuento_forma_pago.json';

let clave = 0;
function linea(cambios: Partial<LineaCarrito>): LineaCarrito {
  return recalcular({
    clave: ++clave,
    producto_id: 1,
    nombre: 'X',
    cantidad: 1,
    precio_unitario: 1,
    descuento: 0,
    descuento_dado: null,
    iva_porcentaje: 15,
    incluye_iva: true,
    subtotal: 0,
    stock_disponible: null,
    precio_base: 1,
    precio_minimo: 0,
    precios_disponibles: [],
    unidad_id: null,
    unidad_nombre: null,
    factor_unidad: null,
    lote_id: null,
    lote_numero: null,
    lote_fecha_caducidad: null,
    lote_dias_restantes: null,
    lote_cantidad_disponible: null,
    combo_seleccion: null,
    combo_componentes_fijos: null,
    info_adicional: null,
    exento_stock: false,
    ...cambios,
  });
}

describe('centavos como los redondea el back end', () => {
  it.each([
    [1.005, 1.01],
    [2.675, 2.68],
    [8.5 * 0.15, 1.28],
    [0.125, 0.13],
    [-0.125, -0.13],
    [9.999, 10],
    [0, 0],
  ])('round2(%s) = %s', (x, r) => expect(round2(x)).toBe(r));
});

describe('línea para enviar y totales de la venta', () => {
  const casos: { nombre: string; lineas: Partial<LineaCarrito>[]; envio: { precio_unitario: number; subtotal: number }[]; totales: ReturnType<typeof totalesDe> }[] = [
    {
      nombre: 'precio 11.50 con IVA 15 %',
      lineas: [{ precio_unitario: 11.5 }],
      envio: [{ precio_unitario: 10, subtotal: 10 }],
      totales: { subtotal: 10, iva: 1.5, bruto: 11.5, total: 11.5 },
    },
    {
      nombre: 'precio 1.125 sin IVA, cantidad 3',
      lineas: [{ precio_unitario: 1.125, cantidad: 3, incluye_iva: false, iva_porcentaje: 0 }],
      envio: [{ precio_unitario: 1.13, subtotal: 3.39 }],
      totales: { subtotal: 3.39, iva: 0, bruto: 3.39, total: 3.39 },
    },
    {
      // The shelf price 0.99 goes out net to six decimals (0.860870): ten of
      // them make 9.90, split into 8.61 + 1.29 of VAT, as the sale registers.
      nombre: '10 × 0.99 con IVA incluido',
      lineas: [{ precio_unitario: 0.99, cantidad: 10 }],
      envio: [{ precio_unitario: 0.86087, subtotal: 8.61 }],
      totales: { subtotal: 8.61, iva: 1.29, bruto: 9.9, total: 9.9 },
    },
    {
      // A shelf price kept to four decimals goes net of VAT from all four
      // (9.550357), never from the price rounded to the cent: 100 of them
      // charge 1,069.64, not 1,070.00.
      nombre: '100 × 10.6964 con IVA 12 % incluido',
      lineas: [{ precio_unitario: 10.6964, cantidad: 100, iva_porcentaje: 12 }],
      envio: [{ precio_unitario: 9.550357, subtotal: 955.04 }],
      totales: { subtotal: 955.04, iva: 114.6, bruto: 1069.64, total: 1069.64 },
    },
    {
      nombre: '8.50 más 15 % de IVA (medio centavo)',
      lineas: [{ precio_unitario: 8.5, incluye_iva: false }],
      envio: [{ precio_unitario: 8.5, subtotal: 8.5 }],
      totales: { subtotal: 8.5, iva: 1.28, bruto: 9.78, total: 9.78 },
    },
    {
      nombre: 'una línea con IVA y otra sin IVA',
      lineas: [
        { precio_unitario: 2.5, cantidad: 2, incluye_iva: false, iva_porcentaje: 15 },
        { precio_unitario: 1.1, cantidad: 3, incluye_iva: false, iva_porcentaje: 0 },
      ],
      envio: [
        { precio_unitario: 2.5, subtotal: 5 },
        { precio_unitario: 1.1, subtotal: 3.3 },
      ],
      totales: { subtotal: 8.3, iva: 0.75, bruto: 9.05, total: 9.05 },
    },
    {
      // The rate's VAT is that of its base, 0.22 × 15 % = 0.03, as the back end
      // registers it: not 0.02 + 0.02, each line's VAT rounded on its own.
      nombre: 'dos líneas de 0.11 con IVA 15 % aparte',
      lineas: [
        { producto_id: 1, precio_unitario: 0.11, incluye_iva: false, iva_porcentaje: 15 },
        { producto_id: 2, precio_unitario: 0.11, incluye_iva: false, iva_porcentaje: 15 },
      ],
      envio: [
        { precio_unitario: 0.11, subtotal: 0.11 },
        { precio_unitario: 0.11, subtotal: 0.11 },
      ],
      totales: { subtotal: 0.22, iva: 0.03, bruto: 0.25, total: 0.25 },
    },
  ];
  it.each(casos)('$nombre', ({ lineas, envio, totales }) => {
    const ls = lineas.map(linea);
    expect(ls.map(lineaParaEnvio).map(({ precio_unitario, subtotal }) => ({ precio_unitario, subtotal }))).toEqual(envio);
    expect(totalesDe(ls)).toEqual(totales);
  });

  it('el descuento por forma de pago baja solo el total', () => {
    const ls = [linea({ precio_unitario: 23, cantidad: 1, incluye_iva: false, iva_porcentaje: 15 })];
    expect(totalesDe(ls, 1.15)).toEqual({ subtotal: 23, iva: 3.45, bruto: 26.45, total: 25.3 });
  });
});

// A line at a shelf price P with VAT and quantity Q charges P × Q, rounded
// once, and the customer pays it: its base is that amount / (1 + rate) to the
// cent and its VAT the rest (100 × 0.35 at 15 %: 30.43 + 4.57, though 30.43 ×
// 15 % is 4.56).
describe('precio con IVA incluido por cantidad', () => {
  const casos: [number, number, number, number, number, number][] = [
    // cantidad, precio con IVA, base, IVA, importe de la línea, total
    [100, 2.5, 217.39, 32.61, 250, 250],
    [100, 0.35, 30.43, 4.57, 35, 35],
    [1, 35, 30.43, 4.57, 35, 35],
    [1, 2.87, 2.5, 0.37, 2.87, 2.87],
    [10, 0.99, 8.61, 1.29, 9.9, 9.9],
    [3, 2.59, 6.76, 1.01, 7.77, 7.77],
    [7, 0.5, 3.04, 0.46, 3.5, 3.5],
    [1, 3.45, 3, 0.45, 3.45, 3.45],
    [12, 1.15, 12, 1.8, 13.8, 13.8],
    [250, 0.99, 215.22, 32.28, 247.5, 247.5],
  ];
  it.each(casos)('%s × %s', (cantidad, precio, base, iva, importe, total) => {
    const l = linea({ precio_unitario: precio, cantidad });
    expect(centavosLinea(l)).toEqual({ base, iva });
    expect(importeLinea(l)).toBe(importe);
    expect(totalesDe([l]).total).toBe(total);
  });
});

// The one table of cases of a document's amounts, which the back end's test
// reads too (amounts expected in cents): the screen's figures are the ones
// the sale stores.
interface CasoTabla {
  nombre: string;
  lineas: { cantidad: number; precio: number; descuento?: number; iva: number; iva_incluido?: boolean }[];
  descuento: number;
  tarifas: { tarifa: number; base: number; iva: number }[];
  bases: number[];
  ivas: number[];
  total: number;
  rebaja: number;
}
const tablaImportes = (tablaJson as { casos: CasoTabla[] }).casos;

describe('importes del comprobante, de la tabla compartida con el back end', () => {
  it('la tabla tiene casos', () => expect(tablaImportes.length).toBeGreaterThan(0));

  it.each(tablaImportes)('$nombre', ({ lineas, descuento, tarifas, bases, ivas, total, rebaja }) => {
    // As the screen sends them: a shelf price with VAT net of it to six decimals.
    const envio: ImporteEnvio[] = lineas.map((l) => {
      const incluido = l.iva_incluido === true;
      const neto = (v: number) => (incluido ? Math.round((v / (1 + l.iva / 100)) * 1e6) / 1e6 : v);
      return { cantidad: l.cantidad, precio_unitario: neto(l.precio), descuento: neto(l.descuento ?? 0), iva_porcentaje: l.iva, incluido };
    });
    const r = importesDocumento(envio, descuento);
    expect(r.tarifas).toEqual(tarifas);
    expect(r.lineas).toEqual(bases.map((base, i) => ({ base, iva: ivas[i] })));
    expect(r.base).toBe(tarifas.reduce((a, t) => a + t.base, 0));
    expect(r.iva).toBe(tarifas.reduce((a, t) => a + t.iva, 0));
    expect(r.total).toBe(total);
    expect(r.rebaja).toBe(rebaja);

    // The cart gives the same total when its prices are ones a person types
    // (to the cent): the payment-method discount is the sale's discount.
    if (lineas.every((l) => round2(l.precio) === l.precio)) {
      const ls = lineas.map((l, i) =>
        linea({
          producto_id: i + 1,
          cantidad: l.cantidad,
          precio_unitario: l.precio,
          iva_porcentaje: l.iva,
          incluye_iva: l.iva_incluido === true,
          descuento_dado: l.descuento ? { modo: 'monto', valor: l.descuento } : null,
        }),
      );
      expect(Math.round(totalesDe(ls, descuento).total * 100)).toBe(total);
    }
  });
});

describe('importe de cada línea en pantalla', () => {
  // Prices with VAT whose quantity × price adds up to a cent more or less than
  // the registered total: the lines show what they add to the sale.
  const casos: { nombre: string; lineas: Partial<LineaCarrito>[]; importes: number[] }[] = [
    { nombre: '10 × 0.99 con IVA incluido', lineas: [{ precio_unitario: 0.99, cantidad: 10 }], importes: [9.9] },
    {
      nombre: 'cuatro precios con IVA incluido',
      lineas: [
        { producto_id: 1, precio_unitario: 19.99, cantidad: 1 },
        { producto_id: 2, precio_unitario: 2.59, cantidad: 3 },
        { producto_id: 3, precio_unitario: 0.5, cantidad: 7 },
        { producto_id: 4, precio_unitario: 45.45, cantidad: 1 },
      ],
      importes: [19.99, 7.77, 3.5, 45.45],
    },
    {
      nombre: 'sin IVA incluido la línea muestra su base',
      lineas: [{ precio_unitario: 0.11, incluye_iva: false, iva_porcentaje: 15 }],
      importes: [0.11],
    },
    { nombre: 'con IVA 0 %', lineas: [{ precio_unitario: 1.125, cantidad: 3, incluye_iva: true, iva_porcentaje: 0 }], importes: [3.39] },
  ];
  it.each(casos)('$nombre', ({ lineas, importes }) => {
    const ls = lineas.map(linea);
    expect(ls.map(importeLinea)).toEqual(importes);
    if (ls.every((l) => l.incluye_iva || l.iva_porcentaje === 0)) {
      expect(round2(ls.map(importeLinea).reduce((a, b) => a + b, 0))).toBe(totalesDe(ls).total);
    }
  });
});

describe('descuento de una línea', () => {
  it('un porcentaje sigue a la línea cuando cambian cantidad o precio', () => {
    let l = linea({ precio_unitario: 5, cantidad: 3, incluye_iva: false, descuento_dado: { modo: 'porcentaje', valor: 10 } });
    expect([l.descuento, l.subtotal]).toEqual([1.5, 13.5]);
    l = recalcular({ ...l, cantidad: 1 });
    expect([l.descuento, l.subtotal]).toEqual([0.5, 4.5]);
    l = recalcular({ ...l, precio_unitario: 2 });
    expect([l.descuento, l.subtotal]).toEqual([0.2, 1.8]);
  });

  it('un monto fijo nunca pasa de la línea, ni al bajar la cantidad o el precio', () => {
    let l = linea({ precio_unitario: 15, incluye_iva: false, descuento_dado: { modo: 'monto', valor: 20 } });
    expect([l.descuento, l.subtotal]).toEqual([15, 0]);
    l = recalcular({ ...linea({ precio_unitario: 10, cantidad: 3, incluye_iva: false }), descuento_dado: { modo: 'monto', valor: 12 } });
    expect(l.subtotal).toBe(18);
    l = recalcular({ ...l, cantidad: 1 });
    expect([l.descuento, l.subtotal]).toEqual([10, 0]);
    l = recalcular({ ...l, precio_unitario: 4 });
    expect(l.subtotal).toBe(0);
    expect(lineaParaEnvio(l).subtotal).toBe(0);
  });
});

describe('pago en efectivo', () => {
  it.each([
    [13.4, [15, 20, 30]],
    [15, [20, 25, 35]],
    [0, []],
  ])('montos rápidos para %s', (total, montos) => expect(montosRapidos(total)).toEqual(montos));

  it.each([
    ['12,5', '12.5'],
    ['1a2b.3', '12.3'],
    ['$ 20', '20'],
  ])('el campo deja "%s" como "%s"', (t, r) => expect(limpiarMonto(t)).toBe(r));
});

// The one table of cases of the payment-method discount, which the back
// end's test reads too.
interface CasoDescuentoFP {
  nombre: string;
  ajustes: { activo: boolean; efectivo: number; tarjeta: number; transferencia: number; credito: number; minimo: number };
  metodo: string;
  total: number;
  descuento: number;
}
const tablaDescuentoFP = (tablaDescuentoFPJson as { casos: CasoDescuentoFP[] }).casos;

describe('descuento por forma de pago, de la tabla compartida con el back end', () => {
  it('la tabla tiene casos', () => expect(tablaDescuentoFP.length).toBeGreaterThan(0));
  it.each(tablaDescuentoFP)('$nombre', ({ ajustes, metodo, total, descuento }) => {
    const a = { ...ajustes, transfer: ajustes.transferencia };
    const d = descuentoFormaPago(a, metodo, total);
    expect(d?.monto ?? 0).toBe(descuento);
    if (descuento === 0) expect(d).toBeNull();
  });
  it('la etiqueta nombra el porcentaje y la forma de pago', () => {
    const a = ajustesDescuentoFP({ descuento_forma_pago_activo: '1', descuento_transfer_pct: '2.5' });
    expect(descuentoFormaPago(a, 'TRANSFER', 46)).toEqual({ monto: 1.15, etiqueta: 'Descuento -2.5% por pago en TRANSFERENCIA' });
  });
  it('los ajustes se leen como números', () =>
    expect(ajustesDescuentoFP({ descuento_forma_pago_activo: '1', descuento_efectivo_pct: '5', descuento_forma_pago_minimo: 'x' })).toEqual({
      activo: true,
      efectivo: 5,
      tarjeta: 0,
      transfer: 0,
      credito: 0,
      minimo: 0,
    }));
});

describe('información adicional de una línea', () => {
  it.each([
    [{ serie: 'SN1', lote: '', obs: 'rojo' }, 'Serie: SN1 | Obs: rojo'],
    [{ serie: '', lote: ' L-7 ', obs: '' }, 'Lote: L-7'],
    [{ serie: ' ', lote: '', obs: '' }, null],
  ])('%o se guarda como %s y se vuelve a leer', (info, texto) => {
    expect(escribirInfoAdicional(info)).toBe(texto);
    if (texto) expect(leerInfoAdicional(texto)).toEqual({ ...info, lote: info.lote.trim() });
  });
  it('un texto sin claves va a la observación', () =>
    expect(leerInfoAdicional('entregar mañana')).toEqual({ serie: '', lote: '', obs: 'entregar mañana' }));
});

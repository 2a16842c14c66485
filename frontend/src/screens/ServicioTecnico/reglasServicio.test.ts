import { describe, expect, it } from 'vitest';
// @ts-expect-error: a plain Node script without type declarations
import { revisarTexto } from '../../../scripts/comprobarTextos.mjs';
import {
  ESTADOS_FILTRO,
  ESTADOS_HISTORIAL,
  accionesDe,
  alternarAccesorio,
  avisoCobro,
  columnasTablero,
  colorEstado,
  colorEstadoHistorial,
  diasGarantia,
  ejemploDescripcion,
  etiquetaModelo,
  identificadorHistorial,
  kilometrajeProximo,
  lineaPago,
  listaAccesorios,
  nombreModelo,
  nombreTipoEscrito,
  numeroO,
  opcionesFiltradas,
  ordenEscaneada,
  pagosAEnviar,
  puedeAgregarse,
  resumenCobro,
  saldoACobrar,
  saldoPendiente,
  textoEstado,
  tieneAccesorio,
  tipoFijo,
  chipTipo,
  vocabulario,
  type LineaPago,
} from './reglasServicio';

describe('vocabulario del taller', () => {
  it.each([
    ['AUTOMOTRIZ', 'Taller Mecánico', 'Orden de Trabajo', '+ Nueva Orden de Trabajo', 'Vehículo'],
    ['automotriz', 'Taller Mecánico', 'Orden de Trabajo', '+ Nueva Orden de Trabajo', 'Vehículo'],
    ['TECNOLOGIA', 'Taller de Tecnología', 'Orden de Reparación', '+ Nueva Reparación', 'Equipo'],
    ['ELECTRODOMESTICO', 'Servicio de Electrodomésticos', 'Orden de Servicio', '+ Nueva Orden', 'Aparato'],
    ['GENERAL', 'Servicio Técnico', 'Orden de Servicio', '+ Nueva Orden', 'Equipo'],
    [undefined, 'Servicio Técnico', 'Orden de Servicio', '+ Nueva Orden', 'Equipo'],
    ['PANADERIA', 'Servicio Técnico', 'Orden de Servicio', '+ Nueva Orden', 'Equipo'],
  ])('%s', (tipo, titulo, orden, boton, equipo) => {
    const v = vocabulario(tipo);
    expect([v.titulo, v.orden, v.botonNueva, v.equipo]).toEqual([titulo, orden, boton, equipo]);
  });

  it('el buscador del historial nombra el identificador del taller', () => {
    expect(identificadorHistorial('AUTOMOTRIZ').etiqueta).toBe('Placa / Chasis');
    for (const t of ['ELECTRODOMESTICO', 'ELECTRONICO', 'COMPUTADORAS']) expect(identificadorHistorial(t).etiqueta).toBe('Serie / IMEI');
    expect(identificadorHistorial(null).etiqueta).toBe('Placa / Serie');
    expect(identificadorHistorial('MIXTO').placeholder).toBe('Buscar por placa, serie o descripción');
  });
});

describe('estados', () => {
  it('una orden sin estado cuenta como recibida', () => {
    expect(textoEstado(null)).toBe('RECIBIDO');
    expect(colorEstado('')).toBe('#94a3b8');
    expect(textoEstado('ESPERANDO_REPUESTOS')).toBe('ESPERANDO REPUESTOS');
    expect([...ESTADOS_FILTRO, ...ESTADOS_HISTORIAL].map(textoEstado).filter((t) => revisarTexto(t).length > 0)).toEqual([]);
    expect([textoEstado('EN_REPARACION'), textoEstado('GARANTIA')]).toEqual(['EN REPARACIÓN', 'GARANTÍA']);
  });

  it('las acciones son las que trae la orden; sin ellas no hay ninguna', () => {
    const todas = { cambiar_estado: true, modificar_items: true, recibir_abono: true, cancelar: true, cobrar: true, editar: true, eliminar: true };
    expect(accionesDe({ acciones: todas })).toEqual(todas);
    const ninguna = { cambiar_estado: false, modificar_items: false, recibir_abono: false, cancelar: false, cobrar: false, editar: false, eliminar: false };
    expect(accionesDe({})).toEqual(ninguna);
    expect(accionesDe({ acciones: null })).toEqual(ninguna);
  });

  it('el tablero deja fuera garantías y canceladas y cuenta sin estado como recibida', () => {
    const cols = columnasTablero([
      { id: 1, estado: 'RECIBIDO' },
      { id: 2, estado: null },
      { id: 3, estado: 'GARANTIA' },
      { id: 4, estado: 'CANCELADA' },
      { id: 5, estado: 'LISTO' },
    ]);
    expect(cols.map((c) => c.estado)).toEqual(['RECIBIDO', 'DIAGNOSTICANDO', 'EN_REPARACION', 'ESPERANDO_REPUESTOS', 'LISTO', 'ENTREGADO']);
    expect(cols[0].ordenes.map((o) => o.id)).toEqual([1, 2]);
    expect(cols[4].ordenes.map((o) => o.id)).toEqual([5]);
    expect(cols.flatMap((c) => c.ordenes).map((o) => o.id)).not.toContain(3);
  });

  it('el historial pinta con su propia paleta', () => {
    expect(colorEstadoHistorial('DIAGNOSTICANDO')).toBe('#3b82f6');
    expect(colorEstadoHistorial('GARANTIA')).toBe('#94a3b8');
  });
});

describe('catálogo de equipos', () => {
  it('un tipo que no es de los fijos se muestra como General', () => {
    expect(tipoFijo('AUTOMOTRIZ').icono).toBe('🚗');
    expect(tipoFijo('Computadora').etiqueta).toBe('General');
  });

  it.each([
    ['un tipo fijo por su clave', { tipo_equipo: 'AUTOMOTRIZ', tipo_equipo_id: null }, '🚗 Automotriz'],
    ['un tipo del catálogo por su id', { tipo_equipo: 'Celular', tipo_equipo_id: 4 }, '📱 Celular'],
    ['un tipo del catálogo por su nombre', { tipo_equipo: 'Celular', tipo_equipo_id: null }, '📱 Celular'],
    ['el id manda sobre un nombre viejo', { tipo_equipo: 'Telefono', tipo_equipo_id: 4 }, '📱 Celular'],
    ['un tipo que nadie conoce', { tipo_equipo: 'Dron', tipo_equipo_id: 99 }, '🔧 General'],
  ])('el chip del tablero: %s', (_caso, orden, esperado) => {
    const catalogo = [
      { id: 3, nombre: 'Computadora', icono: '💻' },
      { id: 4, nombre: 'Celular', icono: '📱' },
    ];
    const t = chipTipo(orden, catalogo);
    expect(`${t.icono} ${t.etiqueta}`).toBe(esperado);
  });

  it('el ejemplo de descripción sigue al tipo', () => {
    expect(ejemploDescripcion('Vehículo')).toBe('Ej: Toyota Hilux 2020');
    expect(ejemploDescripcion('Electrodoméstico')).toBe('Ej: Refrigeradora LG 250L');
    expect(ejemploDescripcion(null)).toBe('Ej: Laptop HP Pavilion 15');
  });

  it.each([
    [{ nombre: 'Hilux', anio_desde: 2015, anio_hasta: 2020 }, 'Hilux (2015–2020)'],
    [{ nombre: 'Hilux', anio_desde: 2015, anio_hasta: null }, 'Hilux (2015–)'],
    [{ nombre: 'Hilux', anio_desde: null, anio_hasta: 2020 }, 'Hilux'],
  ])('modelo %j', (m, texto) => {
    expect(etiquetaModelo(m)).toBe(texto);
    expect(nombreModelo(texto)).toBe('Hilux');
  });

  it('un paréntesis que no empieza con un año queda en el nombre', () => {
    expect(nombreModelo('Galaxy (azul)')).toBe('Galaxy (azul)');
  });

  it('el tipo escrito sobre una opción pierde su icono', () => {
    expect(nombreTipoEscrito('🚗 Vehículo')).toBe('Vehículo');
    expect(nombreTipoEscrito('Moto')).toBe('Moto');
  });

  it('el selector lista hasta 30 coincidencias y ofrece agregar lo que no existe', () => {
    const muchas = Array.from({ length: 40 }, (_, i) => ({ id: i, nombre: `Marca ${i}` }));
    expect(opcionesFiltradas(muchas, '')).toHaveLength(30);
    expect(opcionesFiltradas(muchas, 'marca 3').map((o) => o.id)).toEqual([3, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39]);
    expect(puedeAgregarse(muchas, ' marca 3 ')).toBe(false);
    expect(puedeAgregarse(muchas, 'Toyota')).toBe(true);
    expect(puedeAgregarse(muchas, '   ')).toBe(false);
  });
});

describe('formulario de ingreso', () => {
  it('los accesorios se agregan y quitan sin mirar mayúsculas', () => {
    expect(listaAccesorios(' Cargador, ,mochila ')).toEqual(['Cargador', 'mochila']);
    expect(alternarAccesorio('Cargador', 'Mouse')).toBe('Cargador, Mouse');
    expect(alternarAccesorio('cargador, Mouse', 'Cargador')).toBe('Mouse');
    expect(tieneAccesorio('CARGADOR', 'cargador')).toBe(true);
    expect(alternarAccesorio('', 'Cargador')).toBe('Cargador');
  });

  it('el próximo kilometraje es la suma y se conserva al borrar el intervalo', () => {
    const suma = kilometrajeProximo(12000, 5000, null);
    expect(suma).toBe(17000);
    expect(kilometrajeProximo(12000, null, suma)).toBe(17000);
    expect(kilometrajeProximo(null, 5000, null)).toBeNull();
  });

  it('la garantía va de 0 a 365 días', () => {
    expect(diasGarantia('30')).toBe(30);
    expect(diasGarantia('abc')).toBe(0);
    expect(diasGarantia('-5')).toBe(0);
    expect(diasGarantia('900')).toBe(365);
  });

  it.each([
    ['2,5', 1, 2.5],
    [' 3 ', 1, 3],
    ['', 1, 1],
    ['abc', 0, 0],
  ])('el número escrito %j, con %d por defecto, es %d', (texto, defecto, esperado) => {
    expect(numeroO(texto, defecto)).toBe(esperado);
  });

  it('un número de orden escaneado abre esa orden', () => {
    const ordenes = [{ numero: 'OS-000012' }, { numero: 'OS-000120' }];
    expect(ordenEscaneada(' os-000012 ', ordenes)).toBe(ordenes[0]);
    expect(ordenEscaneada('Juan', ordenes)).toBeNull();
    expect(ordenEscaneada('', ordenes)).toBeNull();
  });
});

describe('cobro', () => {
  const linea = (forma_pago: LineaPago['forma_pago'], monto: string, extra: Partial<LineaPago> = {}): LineaPago => ({
    ...lineaPago(),
    forma_pago,
    monto,
    ...extra,
  });

  it('el saldo descuenta los abonos en holding y nunca es negativo', () => {
    expect(saldoACobrar(50, 20)).toBe(30);
    expect(saldoACobrar(50, 60)).toBe(0);
    expect(saldoACobrar(0.3, 0.1)).toBe(0.2);
  });

  it.each([
    // lineas, saldo, pagado, cambio, falta
    [[linea('EFECTIVO', '40')], 30, 40, 10, 0],
    [[linea('TARJETA', '40')], 30, 40, 0, 0],
    [[linea('EFECTIVO', '10'), linea('TRANSFER', '5')], 30, 15, 0, 15],
    [[linea('EFECTIVO', '30')], 30, 30, 0, 0],
    [[linea('EFECTIVO', 'x')], 30, 0, 0, 30],
  ])('%j sobre %d', (lineas, saldo, pagado, cambio, falta) => {
    expect(resumenCobro(lineas, saldo)).toEqual({ pagado, saldo, cambio, falta });
  });

  it('se envían solo las líneas con monto, con banco y referencia cuando los hay', () => {
    expect(
      pagosAEnviar([linea('EFECTIVO', '0'), linea('TRANSFER', '12.5', { banco_id: 3, referencia: ' 998 ' }), linea('TARJETA', '2')]),
    ).toEqual([
      { forma_pago: 'TRANSFER', monto: 12.5, banco_id: 3, referencia: '998' },
      { forma_pago: 'TARJETA', monto: 2 },
    ]);
  });

  it('el saldo pendiente y el aviso de entrega', () => {
    expect(saldoPendiente(50, 10, [linea('EFECTIVO', '25')])).toBe(15);
    expect(saldoPendiente(50, 10, [linea('EFECTIVO', '60')])).toBe(0);
    expect(avisoCobro(30, 15, true)).toBe('Entregado · 🛡 Garantía 30 días · 💰 Saldo pendiente $15.00');
    expect(avisoCobro(0, 15, false)).toBe('Entregado');
  });
});

// The report commands the reports screen calls while the back end does not
// declare them yet. Each entry goes as soon as its command reaches the
// generated list: an entry that then differs from the declared one fails the
// type check (see comandos.ts), so none outlives its command.
import type { SinArgs } from './comandos.gen';

type N = number;
type T = string;
type Opt<X> = X | null;

interface FilaCategoriaMonto {
  categoria: T;
  monto: N;
}

export interface ComandosReportesPlaneados {
  reporte_utilidad: {
    args: { fechaInicio: T; fechaHasta: T };
    result: {
      ventas_brutas: N;
      costo_ventas: N;
      utilidad_bruta: N;
      margen_bruto: N;
      total_gastos: N;
      total_devoluciones: N;
      utilidad_neta: N;
      margen_neto: N;
      num_ventas: N;
      promedio_por_venta: N;
      por_categoria: { categoria: T; ventas: N; costo: N; utilidad: N }[];
      gastos_por_categoria: FilaCategoriaMonto[];
    };
  };
  reporte_balance: {
    args: { fechaInicio: T; fechaHasta: T };
    result: {
      ingresos_efectivo: N;
      ingresos_transferencia: N;
      ingresos_credito_cobrado: N;
      total_ingresos: N;
      gastos_por_categoria: FilaCategoriaMonto[];
      total_gastos: N;
      total_devoluciones: N;
      total_egresos: N;
      resultado: N;
      cuentas_por_cobrar: N;
      valor_inventario: N;
    };
  };
  reporte_productos_rentabilidad: {
    args: { fechaInicio: T; fechaHasta: T; limite: N };
    result: { nombre: T; categoria: Opt<T>; cantidad: N; ingreso: N; costo: N; utilidad: N; margen: N }[];
  };
  reporte_iva_mensual: {
    args: { anio: N; mes: N };
    result: {
      anio: N;
      mes: N;
      fecha_desde: T;
      fecha_hasta: T;
      ventas_0: N;
      ventas_15_base: N;
      iva_ventas: N;
      nc_base: N;
      nc_iva: N;
      iva_ventas_neto: N;
      compras_0: N;
      compras_15_base: N;
      iva_compras: N;
      total_ventas: N;
      total_compras: N;
      iva_a_pagar: N;
    };
  };
  listar_categorias_simple: { args: SinArgs; result: { id: N; nombre: T }[] };
  guardar_archivo_texto: { args: { ruta: T; contenido: T }; result: null };
  exportar_tabla_xlsx: {
    args: { ruta: T; titulo: T; subtitulo: Opt<T>; encabezados: T[]; filas: T[][]; columnasNumericas: Opt<N[]> };
    result: null;
  };
  exportar_tabla_pdf: {
    args: { ruta: T; titulo: T; subtitulo: Opt<T>; encabezados: T[]; filas: T[][]; orientacionHorizontal: boolean };
    result: null;
  };
  reporte_ventas_filtros_disponibles: {
    args: { fechaDesde: T; fechaHasta: T };
    result: { cajeros: T[]; formas_pago: T[]; tipos_documento: T[]; categorias: { id: N; nombre: T }[] };
  };
  reporte_ventas_filtrable: {
    args: {
      fechaDesde: T;
      fechaHasta: T;
      cajero: Opt<T>;
      clienteId: Opt<N>;
      formaPago: Opt<T>;
      tipoDocumento: Opt<T>;
      categoriaId: Opt<N>;
      incluirAnuladas: Opt<boolean>;
    };
    result: {
      num_ventas: N;
      total_global: N;
      ticket_promedio: N;
      iva_global: N;
      descuento_global: N;
      por_forma_pago: { forma_pago: T; total: N; num_ventas: N }[];
      ventas: {
        fecha: T;
        numero: T;
        cliente_nombre: Opt<T>;
        cliente_identificacion: Opt<T>;
        cajero: T;
        forma_pago: T;
        tipo_documento: T;
        subtotal_sin_iva: N;
        iva: N;
        descuento: N;
        total: N;
        anulada: boolean;
        estado: T;
      }[];
    };
  };
  reporte_ventas_por_cajero: {
    args: { fechaDesde: Opt<T>; fechaHasta: Opt<T> };
    result: {
      total_cajeros: N;
      total_global: N;
      num_ventas_global: N;
      ticket_promedio_global: N;
      descuadre_neto_global: N;
      cajeros: {
        cajero: T;
        num_ventas: N;
        total: N;
        ticket_promedio: N;
        unidades_vendidas: Opt<N>;
        top_producto: Opt<T>;
        top_producto_unidades: Opt<N>;
        total_efectivo: N;
        total_transfer: N;
        total_credito: N;
        cajas_cerradas: N;
        descuadre_neto: Opt<N>;
        num_facturas: N;
        num_facturas_autorizadas: N;
        primera_venta: Opt<T>;
        ultima_venta: Opt<T>;
      }[];
    };
  };
  reporte_cxc_por_cliente: {
    args: SinArgs;
    result: {
      cliente_id: N;
      cliente_nombre: T;
      identificacion: Opt<T>;
      telefono: Opt<T>;
      num_cuentas: N;
      total_facturado: N;
      total_pagado: N;
      saldo_pendiente: N;
      monto_vencido: N;
      proximo_vencimiento: Opt<T>;
      ultimo_pago_fecha: Opt<T>;
    }[];
  };
  reporte_cxc_detalle_cliente: {
    args: { clienteId: N };
    result: {
      cuenta_id: N;
      venta_numero: Opt<T>;
      venta_fecha: Opt<T>;
      monto_total: N;
      monto_pagado: N;
      saldo: N;
      estado: T;
      fecha_vencimiento: Opt<T>;
      dias_atraso: N;
    }[];
  };
  reporte_cxp_por_proveedor: {
    args: SinArgs;
    result: {
      proveedor_id: N;
      proveedor_nombre: T;
      ruc: Opt<T>;
      telefono: Opt<T>;
      num_cuentas: N;
      total_facturado: N;
      total_pagado: N;
      saldo_pendiente: N;
      monto_vencido: N;
      proximo_vencimiento: Opt<T>;
      ultimo_pago_fecha: Opt<T>;
    }[];
  };
  reporte_cxp_detalle_proveedor: {
    args: { proveedorId: N };
    result: {
      cuenta_id: N;
      compra_numero: Opt<T>;
      numero_factura: Opt<T>;
      compra_fecha: Opt<T>;
      monto_total: N;
      monto_pagado: N;
      saldo: N;
      estado: T;
      fecha_vencimiento: Opt<T>;
      dias_atraso: N;
    }[];
  };
  reporte_inventario_valorizado: {
    args: SinArgs;
    result: {
      total_productos: N;
      total_unidades: N;
      valor_total_costo: N;
      valor_total_venta: N;
      utilidad_potencial: N;
      productos_sin_stock: N;
      productos_stock_bajo: N;
      productos_stock_negativo: N;
      productos: {
        id: N;
        codigo: Opt<T>;
        nombre: T;
        categoria: Opt<T>;
        stock_actual: N;
        stock_minimo: N;
        precio_costo: N;
        precio_venta: N;
        valor_costo: N;
        valor_venta: N;
        utilidad_potencial: N;
        estado_stock: T;
      }[];
    };
  };
  reporte_kardex_producto: {
    args: { productoId: N; fechaDesde: Opt<T>; fechaHasta: Opt<T> };
    result: {
      producto: { nombre: T; codigo: Opt<T>; stock_actual: N; unidad_medida: Opt<T> };
      movimientos: {
        id: N;
        fecha: T;
        tipo: T;
        documento: Opt<T>;
        cantidad: N;
        stock_anterior: N;
        stock_nuevo: N;
        costo_unitario: Opt<N>;
        motivo: Opt<T>;
        usuario: Opt<T>;
        venta_cliente: Opt<T>;
        venta_total: Opt<N>;
        venta_numero: Opt<T>;
        venta_numero_factura: Opt<T>;
        venta_autorizacion: Opt<T>;
        venta_clave: Opt<T>;
        venta_estado_sri: Opt<T>;
        compra_proveedor: Opt<T>;
        compra_total: Opt<N>;
        compra_numero: Opt<T>;
        compra_numero_factura: Opt<T>;
      }[];
    };
  };
  reporte_valuacion_inventario: {
    args: { metodo: Opt<T>; categoriaId: Opt<N> };
    result: {
      metodo_descripcion: T;
      totales: { items: N; unidades: N; valor_inventario: N; utilidad_potencial: N; margen_pct: N };
      productos: {
        codigo: Opt<T>;
        nombre: T;
        categoria: Opt<T>;
        stock: N;
        costo_usado: N;
        valor_inventario: N;
        precio_venta: N;
        utilidad_potencial: N;
        margen_pct: N;
      }[];
    };
  };
  reporte_kardex_multi: {
    args: { categorias: Opt<N[]>; productos: Opt<N[]>; fechaDesde: Opt<T>; fechaHasta: Opt<T> };
    result: {
      total_movimientos: N;
      total_entradas: N;
      total_salidas: N;
      valor_entradas: N;
      valor_salidas: N;
      movimientos: {
        fecha: T;
        nombre: T;
        categoria: Opt<T>;
        tipo: T;
        cantidad: N;
        stock_anterior: N;
        stock_nuevo: N;
        costo_unitario: Opt<N>;
        motivo: Opt<T>;
        usuario: Opt<T>;
      }[];
    };
  };
}

// Receivables: debtors, open receivables of a customer, their payments with
// the administrator's confirmation, the queue of transfers waiting for it,
// and the shop's bank accounts.
import { comando } from '../bridge';
import type { CuentaBanco, CuentaPorCobrar, CuentaPorCobrarConCliente, CuentaPorCobrarDetalle, PagoCuenta, PagoPorConfirmar, ResumenDeudor } from './comandos.gen';

export type { CuentaBanco, CuentaPorCobrar, CuentaPorCobrarConCliente, CuentaPorCobrarDetalle, PagoCuenta, PagoPorConfirmar, ResumenDeudor };

// A payment waiting for an administrator, with its receivable and customer.
export type PagoPendienteConfirmacion = PagoPorConfirmar;

export const resumenDeudores = () => comando('resumen_deudores');
export const listarCuentasPendientes = (clienteId: number | null) => comando('listar_cuentas_pendientes', { clienteId });
export const obtenerCuentaDetalle = (id: number) => comando('obtener_cuenta_detalle', { id });
export const registrarPagoCuenta = (pago: PagoCuenta) => comando('registrar_pago_cuenta', { pago });
export const confirmarPagoCuenta = (pagoId: number) => comando('confirmar_pago_cuenta', { pagoId });
export const rechazarPagoCuenta = (pagoId: number, motivo: string | null) => comando('rechazar_pago_cuenta', { pagoId, motivo });
export const contarPagosPendientes = () => comando('contar_pagos_pendientes');
export const listarPagosPendientesConfirmacion = () => comando('listar_pagos_pendientes_confirmacion');

export const listarCuentasBanco = () => comando('listar_cuentas_banco');
export const crearCuentaBanco = (cuenta: CuentaBanco) => comando('crear_cuenta_banco', { cuenta });
export const actualizarCuentaBanco = (id: number, cuenta: CuentaBanco) => comando('actualizar_cuenta_banco', { id, cuenta });
export const desactivarCuentaBanco = (id: number) => comando('desactivar_cuenta_banco', { id });

// Sales paid by transfer (whole or in part) still waiting for verification.
export const contarTransferenciasPendientes = () => comando('contar_transferencias_pendientes');

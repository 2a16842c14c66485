// Receivables: the debtors, a customer's open receivables with the payment
// form (cash or bank transfer with its voucher), the payment history of one
// receivable with the administrator's confirmation or rejection, the queue of
// transfers waiting for confirmation, the withholdings received on the
// invoice and the shop's bank accounts. A receivable or a payment offers only
// the actions the back end's reply says its state allows.
import { useCallback, useEffect, useState } from 'react';
import type { CuentaBanco, CuentaPorCobrarConCliente, CuentaPorCobrarDetalle, PagoCuenta, PagoPorConfirmar, ResumenDeudor, TotalesRetenciones } from '../../api/comandos.gen';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { useAccion } from '../../api/useComando';
import { comando, mensajeError } from '../../bridge';
import { elegirArchivo } from '../../components/archivos';
import FilaVacia from '../../components/FilaVacia';
import { dinero, fechaHoraLocal } from '../../components/formato';
import '../../components/gestion.css';
import { direccionImagen } from '../../components/imagenComprobante';
import { BotonesPago, BotonPagarTodo, CampoFormaPago, CampoMonto, CampoOpcional, CifrasCuenta, CifrasDeuda, useFormPago } from '../../components/PagoDeCuenta';
import { reducirComprobante } from '../../components/reducirComprobante';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import ModalRetenciones from '../Ventas/ModalRetenciones';
import DialogoBancos from './DialogoBancos';
import { accionesDeCuenta, accionesDePago, etiquetaBanco, montoDePago, recortarObservacion } from './reglasCobros';
import './Cobros.css';

type Vista = 'resumen' | 'cliente' | 'historial';

interface FormPago {
  monto: string;
  forma: 'EFECTIVO' | 'TRANSFERENCIA';
  observacion: string;
  bancoId: number | null;
  comprobante: string;
  imagen: string | null;
}

const FORMAS: readonly FormPago['forma'][] = ['EFECTIVO', 'TRANSFERENCIA'];
const FORM_VACIO: FormPago = { monto: '', forma: 'EFECTIVO', observacion: '', bancoId: null, comprobante: '', imagen: null };
const SIN_RETENCIONES: TotalesRetenciones = { cantidad: 0, total: 0, total_renta: 0, total_iva: 0 };

export default function CuentasPage() {
  const { esAdmin } = useSesion();
  const { toastExito, toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [vista, setVista] = useState<Vista>('resumen');
  const [deudores, setDeudores] = useState<ResumenDeudor[]>([]);
  const [cliente, setCliente] = useState<{ id: number; nombre: string } | null>(null);
  const [cuentas, setCuentas] = useState<CuentaPorCobrarConCliente[]>([]);
  const [detalle, setDetalle] = useState<CuentaPorCobrarDetalle | null>(null);
  const [retenciones, setRetenciones] = useState<TotalesRetenciones>(SIN_RETENCIONES);
  const [montosVenta, setMontosVenta] = useState<{ subtotal: number; iva: number; total: number } | null>(null);
  const [verRetenciones, setVerRetenciones] = useState(false);
  const { cuentaId: formCuenta, form, abrir: abrirForm, cerrar: cerrarForm, cambiar } = useFormPago(FORM_VACIO);
  const [bancos, setBancos] = useState<CuentaBanco[]>([]);
  const [pendientes, setPendientes] = useState(0);
  const [panel, setPanel] = useState<PagoPorConfirmar[] | null>(null);
  const [verBancos, setVerBancos] = useState(false);
  const [imagenGrande, setImagenGrande] = useState<string | null>(null);

  const leerResumen = useCallback(async () => {
    try {
      setDeudores(await comando('resumen_deudores'));
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  }, [toastError]);

  const leerPendientes = useCallback(async () => {
    if (!esAdmin) return;
    try {
      setPendientes(Number(await comando('contar_pagos_pendientes')) || 0);
    } catch {
      // The card simply stays as it was.
    }
  }, [esAdmin]);

  const leerBancos = useCallback(async () => {
    try {
      setBancos(await comando('listar_cuentas_banco'));
    } catch {
      // Without accounts the transfer form offers none.
    }
  }, []);

  const cargar = useCallback(() => {
    void leerResumen();
    void leerBancos();
    void leerPendientes();
  }, [leerResumen, leerBancos, leerPendientes]);

  useEffect(() => {
    cargar();
  }, [cargar]);
  useRefrescarAlActivar('/cuentas', cargar);

  const leerCuentasCliente = useCallback(async (id: number) => {
    const l = await comando('listar_cuentas_pendientes', { clienteId: id });
    setCuentas(l);
    return l;
  }, []);

  const verCliente = async (d: ResumenDeudor) => {
    try {
      await leerCuentasCliente(d.cliente_id);
      setCliente({ id: d.cliente_id, nombre: d.cliente_nombre });
      cerrarForm();
      setVista('cliente');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const volverAlResumen = () => {
    setVista('resumen');
    setCliente(null);
    void leerResumen();
  };

  const leerRetencionesYVenta = (ventaId: number) => {
    comando('total_retenciones_venta', { ventaId }).then(
      (r) => setRetenciones(r ?? SIN_RETENCIONES),
      () => setRetenciones(SIN_RETENCIONES),
    );
    comando('obtener_venta', { id: ventaId }).then(
      ({ venta: v }) => setMontosVenta({ subtotal: v.subtotal_sin_iva + v.subtotal_con_iva - v.descuento, iva: v.iva, total: v.total }),
      () => {},
    );
  };

  const verHistorial = async (cuentaId: number) => {
    try {
      const d = await comando('obtener_cuenta_detalle', { id: cuentaId });
      setDetalle(d);
      setRetenciones(SIN_RETENCIONES);
      setMontosVenta(null);
      setVista('historial');
      leerRetencionesYVenta(d.cuenta.venta_id);
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const elegirImagen = async () => {
    try {
      const f = await elegirArchivo('.png,.jpg,.jpeg,.webp,image/png,image/jpeg,image/webp');
      if (!f) return;
      const imagen = await reducirComprobante(f);
      cambiar({ imagen });
    } catch (e) {
      toastError(`Error al seleccionar imagen: ${mensajeError(e)}`);
    }
  };

  const accRegistrar = useAccion(async (c: CuentaPorCobrarConCliente) => {
    const monto = montoDePago(form.monto);
    if (monto === null) {
      toastError('Ingrese un monto valido');
      return;
    }
    const transferencia = form.forma === 'TRANSFERENCIA';
    if (transferencia && form.bancoId === null) {
      toastError('Seleccione un banco para pagos por transferencia');
      return;
    }
    const obs = form.observacion.trim();
    const num = form.comprobante.trim();
    const pago: PagoCuenta = {
      cuenta_id: c.cuenta.id ?? 0,
      monto,
      forma_pago: form.forma,
      ...(obs ? { observacion: obs } : {}),
      ...(transferencia ? { banco_id: form.bancoId } : {}),
      ...(transferencia && num ? { numero_comprobante: num } : {}),
      ...(transferencia && form.imagen ? { comprobante_imagen: form.imagen } : {}),
    };
    await comando('registrar_pago_cuenta', { pago });
    toastExito(
      transferencia ? (esAdmin ? 'Transferencia registrada y confirmada' : 'Transferencia registrada - pendiente de confirmacion del administrador') : 'Pago registrado',
    );
    cerrarForm();
    void leerPendientes();
    if (cliente) {
      const quedan = await leerCuentasCliente(cliente.id).catch(() => cuentas);
      if (quedan.length === 0) setVista('resumen');
    }
    void leerResumen();
  });
  const registrar = accRegistrar.ejecutar;

  const decidirEnHistorial = async (p: PagoCuenta, aprobar: boolean) => {
    if (p.id == null) return;
    if (!aprobar && !(await confirmar({ titulo: 'Rechazar pago', mensaje: '¿Rechazar este pago por transferencia?', peligro: true, textoConfirmar: 'Rechazar' }))) return;
    try {
      const d = aprobar ? await comando('confirmar_pago_cuenta', { pagoId: p.id }) : await comando('rechazar_pago_cuenta', { pagoId: p.id, motivo: null });
      setDetalle(d);
      void leerResumen();
      void leerPendientes();
      toastExito(aprobar ? 'Pago confirmado' : 'Pago rechazado');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  // A payment's voucher picture, fetched when the person opens it. The back
  // end answers it as an image address, or refuses a stored value that is no
  // picture.
  const verComprobante = async (pagoId: number) => {
    try {
      setImagenGrande(await comando('obtener_comprobante_pago', { tipo: 'COBRO_CREDITO', id: pagoId }));
    } catch (e) {
      toastError(`Error al abrir el comprobante: ${mensajeError(e)}`);
    }
  };

  const abrirPanel = async () => {
    try {
      setPanel(await comando('listar_pagos_pendientes_confirmacion'));
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const releerPanel = async () => {
    try {
      setPanel(await comando('listar_pagos_pendientes_confirmacion'));
    } catch {
      // The list on view stays.
    }
  };

  const confirmarDesdePanel = async (p: PagoPorConfirmar) => {
    try {
      await comando('confirmar_pago_cuenta', { pagoId: p.pago_id });
      toastExito(`Pago de ${dinero(p.monto)} confirmado`);
      void releerPanel();
      void leerPendientes();
      void leerResumen();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const rechazarDesdePanel = async (p: PagoPorConfirmar) => {
    const motivo = await preguntar('Rechazar transferencia', 'Motivo del rechazo (opcional):');
    if (motivo === null) return;
    try {
      await comando('rechazar_pago_cuenta', { pagoId: p.pago_id, motivo: motivo.trim() || null });
      toastExito('Pago rechazado');
      void releerPanel();
      void leerPendientes();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const trasCambioRetenciones = async () => {
    if (!detalle?.cuenta.id) return;
    const id = detalle.cuenta.id;
    const [d, r] = await Promise.allSettled([comando('obtener_cuenta_detalle', { id }), comando('total_retenciones_venta', { ventaId: detalle.cuenta.venta_id })]);
    if (d.status === 'fulfilled') setDetalle(d.value);
    if (r.status === 'fulfilled') setRetenciones(r.value ?? SIN_RETENCIONES);
    void leerPendientes();
    if (cliente) void leerCuentasCliente(cliente.id).catch(() => {});
  };

  // ---------------------------------------------------------------- views

  const totalDeuda = deudores.reduce((s, d) => s + (Number(d.total_deuda) || 0), 0);

  const resumen = (
    <>
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Cuentas por Cobrar</h1>
        <div className="gs-acciones">
          {esAdmin && (
            <button type="button" className="btn btn-secundario" onClick={() => setVerBancos(true)}>
              Gestionar bancos
            </button>
          )}
          {totalDeuda > 0 && (
            <span className="cc-total-cabecera">
              Total pendiente: <b className="gs-peligro">{dinero(totalDeuda)}</b>
            </span>
          )}
        </div>
      </div>
      <CifrasDeuda
        total={totalDeuda}
        cuentas={deudores.reduce((s, d) => s + (Number(d.num_cuentas) || 0), 0)}
        colorCuentas="azul"
        etiquetaPersonas="Deudores"
        personas={deudores.length}
        testId="cifras-cobrar"
      >
        {esAdmin && pendientes > 0 && (
          <button type="button" className="gs-cifra ambar cc-cifra-boton" title="Click para revisar y confirmar/rechazar" onClick={() => void abrirPanel()}>
            <div className="etiqueta">⚠ Transferencias pendientes</div>
            <div className="valor gs-advertencia">{pendientes}</div>
            <div className="gs-nota">Click para revisar →</div>
          </button>
        )}
      </CifrasDeuda>
      <div className="gs-marco-tabla">
        <table className="gs-tabla" data-testid="tabla-deudores">
          <thead>
            <tr>
              <th>Cliente</th>
              <th className="num">Cuentas</th>
              <th className="num">Total Deuda</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {deudores.length === 0 ? (
              <FilaVacia columnas={4}>No hay cuentas pendientes</FilaVacia>
            ) : (
              deudores.map((d) => (
                <tr key={d.cliente_id}>
                  <td className="gs-negrita">{d.cliente_nombre}</td>
                  <td className="num">{d.num_cuentas}</td>
                  <td className="num gs-peligro gs-negrita">{dinero(d.total_deuda)}</td>
                  <td className="num">
                    <button type="button" className="btn btn-secundario gs-chico" onClick={() => void verCliente(d)}>
                      Ver detalle
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
    </>
  );

  const formulario = (c: CuentaPorCobrarConCliente) => {
    const saldo = c.cuenta.saldo;
    return (
      <div className="cc-form" data-testid="form-pago">
        <div className="cc-form-fila">
          <CampoMonto saldo={saldo} valor={form.monto} onValor={(monto) => cambiar({ monto })} onEnter={() => void registrar(c)} />
          <CampoFormaPago
            formas={FORMAS}
            valor={form.forma}
            onForma={(forma) => cambiar(forma === 'EFECTIVO' ? { forma, bancoId: null, comprobante: '', imagen: null } : { forma })}
          />
          <CampoOpcional etiqueta="Observacion" valor={form.observacion} onValor={(observacion) => cambiar({ observacion })} />
        </div>
        {form.forma === 'TRANSFERENCIA' && (
          <div className="cc-form-fila">
            <label className="gs-campo">
              Banco *
              <select className="gs-select" value={form.bancoId ?? ''} onChange={(e) => cambiar({ bancoId: e.target.value ? Number(e.target.value) : null })}>
                <option value="">Seleccione banco...</option>
                {bancos.map((b) => (
                  <option key={b.id} value={b.id ?? ''}>
                    {etiquetaBanco(b)}
                  </option>
                ))}
              </select>
            </label>
            <CampoOpcional etiqueta="N. comprobante" valor={form.comprobante} onValor={(comprobante) => cambiar({ comprobante })} />
            <div className="gs-campo">
              <span>Imagen</span>
              <div className="cc-adjunto">
                <button type="button" className="btn btn-secundario gs-chico" onClick={() => void elegirImagen()}>
                  {form.imagen ? 'Cambiar' : 'Adjuntar'}
                </button>
                {form.imagen && (
                  <>
                    <img className="cc-miniatura" src={direccionImagen(form.imagen) ?? undefined} alt="Comprobante adjunto" />
                    <span className="gs-insignia verde">Adjunto</span>
                  </>
                )}
              </div>
            </div>
          </div>
        )}
        <div className="cc-form-botones">
          <BotonPagarTodo saldo={saldo} clase="btn-fantasma" onClick={() => cambiar({ monto: saldo.toFixed(2) })} />
          <BotonesPago enviando={accRegistrar.ocupada} claseRegistrar="btn-primario" onCancelar={cerrarForm} onRegistrar={() => void registrar(c)} />
        </div>
      </div>
    );
  };

  const vistaCliente = cliente && (
    <>
      <div className="gs-cabecera">
        <div className="cc-titulo-vuelta">
          <button type="button" className="btn btn-secundario" onClick={volverAlResumen}>
            ← Volver
          </button>
          <h1 className="gs-titulo">Cuentas por cobrar - {cliente.nombre}</h1>
        </div>
        <span className="cc-total-cabecera">
          Deuda: <b className="gs-peligro">{dinero(cuentas.reduce((s, c) => s + (Number(c.cuenta.saldo) || 0), 0))}</b>
        </span>
      </div>
      {cuentas.length === 0 ? (
        <div className="gs-tarjeta gs-vacio">Este cliente no tiene cuentas pendientes</div>
      ) : (
        cuentas.map((c) => (
          <div key={c.cuenta.id} className="gs-tarjeta cc-cuenta" data-testid="cuenta-cobrar">
            <div className="cc-cuenta-cabecera">
              <div>
                <div className="gs-negrita cc-venta">Venta #{c.venta_numero}</div>
                <div className="gs-secundario">{c.cuenta.created_at ? new Date(c.cuenta.created_at.replace(' ', 'T')).toLocaleDateString('es-EC') : ''}</div>
              </div>
              <div className="cc-cuenta-cifras">
                <div className="gs-secundario">
                  Total: {dinero(c.cuenta.monto_total)} | Pagado: {dinero(c.cuenta.monto_pagado)}
                </div>
                <div className="cc-saldo gs-peligro" data-testid="saldo">
                  Saldo: {dinero(c.cuenta.saldo)}
                </div>
              </div>
            </div>
            <div className="cc-cuenta-botones">
              {accionesDeCuenta(c.cuenta).registrar_pago && (
                <button type="button" className="btn btn-primario gs-chico" onClick={() => abrirForm(c.cuenta.id ?? 0)}>
                  Registrar Pago
                </button>
              )}
              {c.cuenta.monto_pagado > 0 && (
                <button type="button" className="btn btn-secundario gs-chico" onClick={() => void verHistorial(c.cuenta.id ?? 0)}>
                  Ver pagos
                </button>
              )}
            </div>
            {formCuenta === c.cuenta.id && accionesDeCuenta(c.cuenta).registrar_pago && formulario(c)}
          </div>
        ))
      )}
    </>
  );

  const vistaHistorial = detalle && (
    <>
      <div className="gs-cabecera">
        <div className="cc-titulo-vuelta">
          <button type="button" className="btn btn-secundario" onClick={() => setVista('cliente')}>
            ← Volver
          </button>
          <div>
            <h1 className="gs-titulo">Historial de pagos - Venta #{detalle.venta_numero}</h1>
            <div className="gs-subtitulo">{detalle.cliente_nombre}</div>
          </div>
        </div>
      </div>
      <CifrasCuenta
        cuenta={detalle.cuenta}
        etiquetaSaldo="Saldo pendiente"
        testId="cifras-historial"
        notasSaldo={
          <>
            {retenciones.total > 0 && <div className="gs-nota">(ya descontadas retenciones)</div>}
            {detalle.cuenta.estado === 'PAGADA' && retenciones.total > 0 && detalle.cuenta.monto_total - detalle.cuenta.monto_pagado > 0.01 && (
              <div className="gs-nota gs-exito">✓ Saldado parcial/total por retención</div>
            )}
          </>
        }
      >
        <div className="gs-cifra azul">
          <div className="etiqueta">Retenciones SRI</div>
          <div className="valor">
            {dinero(retenciones.total)} {retenciones.cantidad > 0 && <span className="gs-secundario cc-chico">({retenciones.cantidad})</span>}
          </div>
          <button type="button" className="btn btn-fantasma gs-chico" disabled={!montosVenta} onClick={() => setVerRetenciones(true)}>
            📋 {retenciones.cantidad > 0 ? 'Gestionar' : 'Registrar'}
          </button>
        </div>
      </CifrasCuenta>
      <div className="gs-marco-tabla">
        <table className="gs-tabla" data-testid="tabla-pagos">
          <thead>
            <tr>
              <th>Fecha</th>
              <th className="num">Monto</th>
              <th>Forma de pago</th>
              <th>Estado</th>
              <th>Banco / Comprobante</th>
              <th>Observacion</th>
              {esAdmin && <th />}
            </tr>
          </thead>
          <tbody>
            {detalle.pagos.length === 0 ? (
              <FilaVacia columnas={esAdmin ? 7 : 6}>Sin pagos registrados</FilaVacia>
            ) : (
              detalle.pagos.map((p) => (
                <tr key={p.id}>
                  <td>{fechaHoraLocal(p.fecha)}</td>
                  <td className="num gs-negrita">{dinero(p.monto)}</td>
                  <td>{p.forma_pago === 'EFECTIVO' ? <span className="gs-insignia verde">Efectivo</span> : <span className="gs-insignia azul">Transferencia</span>}</td>
                  <td>
                    {p.estado === 'PENDIENTE' ? (
                      <span className="gs-insignia ambar">Pendiente</span>
                    ) : p.estado === 'RECHAZADO' ? (
                      <span className="gs-insignia roja">Rechazado</span>
                    ) : (
                      <span className="gs-insignia verde">Confirmado</span>
                    )}
                  </td>
                  <td>
                    {p.banco_nombre ?? ''}
                    {p.numero_comprobante ? ` #${p.numero_comprobante}` : ''}
                    {p.tiene_comprobante && p.id != null && (
                      <button type="button" className="btn btn-fantasma gs-chico" title="Ver comprobante" aria-label="Ver comprobante" onClick={() => void verComprobante(p.id!)}>
                        📎
                      </button>
                    )}
                  </td>
                  <td>{p.observacion || '-'}</td>
                  {esAdmin && (
                    <td className="num">
                      <span className="cc-acciones">
                        {accionesDePago(p).confirmar && (
                          <button type="button" className="btn btn-exito gs-chico" onClick={() => void decidirEnHistorial(p, true)}>
                            Confirmar
                          </button>
                        )}
                        {accionesDePago(p).rechazar && (
                          <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void decidirEnHistorial(p, false)}>
                            Rechazar
                          </button>
                        )}
                      </span>
                    </td>
                  )}
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      {verRetenciones && montosVenta && (
        <ModalRetenciones
          ventaId={detalle.cuenta.venta_id}
          numero={detalle.venta_numero}
          total={montosVenta.total}
          subtotal={montosVenta.subtotal}
          iva={montosVenta.iva}
          cobrado={detalle.cuenta.monto_pagado}
          onCerrar={() => setVerRetenciones(false)}
          onCambio={() => void trasCambioRetenciones()}
        />
      )}
    </>
  );

  const panelPendientes = panel && (
    <div className="cc-panel-fondo" onClick={() => setPanel(null)}>
      <aside className="cc-panel" role="dialog" aria-label="Transferencias pendientes de confirmar" onClick={(e) => e.stopPropagation()}>
        <header className="cc-panel-cabecera">
          <h2>⚠ Transferencias pendientes de confirmar</h2>
          <button type="button" className="btn-x" aria-label="Cerrar" onClick={() => setPanel(null)}>
            ×
          </button>
        </header>
        <p className="gs-secundario">Pagos registrados por cajeros que requieren tu aprobación. Verifica el comprobante y confirma o rechaza.</p>
        <div className="cc-panel-cuerpo">
          {panel.length === 0 ? (
            <div className="gs-vacio gs-exito">✓ No hay pagos pendientes de confirmar</div>
          ) : (
            <table className="gs-tabla" data-testid="tabla-pendientes">
              <thead>
                <tr>
                  <th>Fecha</th>
                  <th>Cliente</th>
                  <th>Venta</th>
                  <th className="num">Monto</th>
                  <th>Pago</th>
                  <th>Comprobante</th>
                  <th>Acciones</th>
                </tr>
              </thead>
              <tbody>
                {panel.map((p) => (
                  <tr key={p.pago_id}>
                    <td className="cc-nowrap">{(p.fecha ?? '').slice(0, 16).replace('T', ' ')}</td>
                    <td>
                      <div className="gs-negrita">{p.cliente_nombre}</div>
                      <div className="gs-secundario cc-chico">{p.cliente_identificacion ?? ''}</div>
                    </td>
                    <td>
                      <div className="cc-nowrap">{p.venta_numero ?? `Cuenta #${p.cuenta_id}`}</div>
                      <div className="gs-secundario cc-chico">{(p.venta_fecha ?? '').slice(0, 10)}</div>
                    </td>
                    <td className="num gs-negrita cc-primario">{dinero(p.monto)}</td>
                    <td className="cc-chico">
                      <div>{p.forma_pago}</div>
                      {p.banco_nombre && <div>🏦 {p.banco_nombre}</div>}
                      {p.numero_comprobante && (
                        <div>
                          Ref: <code>{p.numero_comprobante}</code>
                        </div>
                      )}
                      {p.observacion && <div title={p.observacion}>{recortarObservacion(p.observacion)}</div>}
                    </td>
                    <td>
                      {p.tiene_comprobante ? (
                        <button type="button" className="btn btn-secundario gs-chico cc-nowrap" title="Click para ampliar" onClick={() => void verComprobante(p.pago_id)}>
                          📎 Ver comprobante
                        </button>
                      ) : (
                        <span className="gs-secundario cc-chico">(sin imagen)</span>
                      )}
                    </td>
                    <td>
                      <span className="cc-acciones">
                        {accionesDePago(p).confirmar && (
                          <button type="button" className="btn btn-exito gs-chico" onClick={() => void confirmarDesdePanel(p)}>
                            ✓ Confirmar
                          </button>
                        )}
                        {accionesDePago(p).rechazar && (
                          <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void rechazarDesdePanel(p)}>
                            ✗ Rechazar
                          </button>
                        )}
                      </span>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
        <footer className="cc-panel-pie">
          <span className="gs-secundario cc-chico">💡 Las transferencias confirmadas reducen el saldo del cliente. Las rechazadas no afectan la cuenta.</span>
          <button type="button" className="btn btn-secundario" onClick={() => setPanel(null)}>
            Cerrar
          </button>
        </footer>
      </aside>
    </div>
  );

  return (
    <div className="gs-pagina" data-testid="cuentas">
      {vista === 'resumen' && resumen}
      {vista === 'cliente' && vistaCliente}
      {vista === 'historial' && vistaHistorial}
      {panelPendientes}
      {verBancos && <DialogoBancos bancos={bancos} onCambio={() => void leerBancos()} onCerrar={() => setVerBancos(false)} />}
      {imagenGrande && (
        <div className="cc-visor" onClick={() => setImagenGrande(null)}>
          <img src={imagenGrande} alt="Comprobante completo" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
      {dialogo}
    </div>
  );
}

// What is owed to suppliers: the debt of each creditor, the open payables of
// one supplier with the payment form, and the payments of one payable.
import { useState } from 'react';
import { useCuentasBanco } from '../../api/bancos';
import type { CuentaPorPagar, PagoProveedor } from '../../api/comandos.gen';
import { useRefrescarAlActivar } from '../../app/tabs';
import { useComando } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import FilaVacia from '../../components/FilaVacia';
import { dinero, etiquetaCodigo, fechaDia, fechaHora, leerMonto } from '../../components/formato';
import '../../components/gestion.css';
import { BotonesPago, BotonPagarTodo, CampoFormaPago, CampoMonto, CampoOpcional, CifrasCuenta, CifrasDeuda, useFormPago } from '../../components/PagoDeCuenta';
import { useToast } from '../../components/Toast';
import '../Compras/Compras.css';

type Vista = 'resumen' | 'detalle' | 'historial';

interface FormPago {
  monto: string;
  forma: string;
  comprobante: string;
  observacion: string;
  bancoId: number | null;
}

const FORMAS = ['EFECTIVO', 'TRANSFERENCIA', 'CHEQUE'];
const PAGO_VACIO: FormPago = { monto: '', forma: 'EFECTIVO', comprobante: '', observacion: '', bancoId: null };

export const etiquetaCuenta = (c: CuentaPorPagar) => (c.compra_id ? `Compra #${c.compra_numero ?? ''}` : `Cuenta #${c.id}`);
const fecha = fechaDia;
// Open payables per page of one supplier's list.
const CUENTAS_POR_PAGINA = 100;
// Suppliers per page of the summary.
const ACREEDORES_POR_PAGINA = 100;
const vencida = (t: string) => new Date(t.length <= 10 ? `${t}T00:00:00` : t.replace(' ', 'T')).getTime() < Date.now();

export default function PagarPage() {
  const { toastError } = useToast();
  const [vista, setVista] = useState<Vista>('resumen');
  // The suppliers owed, the largest debt first, a page at a time; the totals
  // are the back end's over every open payable.
  const resumen = usePaginas('resumen_acreedores', {}, (a) => ({ despuesDeuda: a.total_deuda, despuesId: a.proveedor_id }), ACREEDORES_POR_PAGINA, {
    avisoError: 'Error: ',
  });
  const acreedores = resumen.filas ?? [];
  const totales = useComando('totales_acreedores', {}, { avisoError: 'Error: ' });
  const releerResumen = () => {
    resumen.recargar();
    totales.recargar();
  };
  const [proveedor, setProveedor] = useState<{ id: number; nombre: string } | null>(null);
  const [cuentas, setCuentas] = useState<CuentaPorPagar[]>([]);
  // The last page read was full: the supplier may have more open payables.
  const [hayMas, setHayMas] = useState(false);
  const { cuentaId: pagando, form: pago, abrir: abrirPago, cerrar: cerrarPago, cambiar } = useFormPago(PAGO_VACIO);
  const [historial, setHistorial] = useState<{ cuenta: CuentaPorPagar; pagos: PagoProveedor[] } | null>(null);
  const bancos = useCuentasBanco();
  // Apart, so that only the payment shows the payment as under way.
  const pagos = useComando();
  useRefrescarAlActivar('/pagar', releerResumen);

  // A view opens once what it shows has been read.
  const verCuentas = async (id: number, nombre: string) => {
    const r = await resumen.ejecutar('listar_cuentas_pagar', { proveedorId: id, limite: CUENTAS_POR_PAGINA }, { releer: false });
    if (!r.ok) return;
    setCuentas(r.datos);
    setHayMas(r.datos.length >= CUENTAS_POR_PAGINA);
    setProveedor({ id, nombre });
    setVista('detalle');
  };

  // The next page of the supplier's payables, after the last one on view.
  const verMas = async () => {
    const ultima = cuentas[cuentas.length - 1];
    if (!proveedor || !ultima || ultima.id == null) return;
    const r = await pagos.ejecutar(
      'listar_cuentas_pagar',
      { proveedorId: proveedor.id, limite: CUENTAS_POR_PAGINA, despuesFecha: ultima.created_at ?? null, despuesId: ultima.id },
      { releer: false },
    );
    if (!r.ok) return;
    setCuentas((l) => [...l, ...r.datos]);
    setHayMas(r.datos.length >= CUENTAS_POR_PAGINA);
  };

  const verPagos = async (c: CuentaPorPagar) => {
    const r = await resumen.ejecutar('historial_pagos_proveedor', { cuentaId: c.id ?? 0 }, { releer: false });
    if (!r.ok) return;
    setHistorial({ cuenta: c, pagos: r.datos });
    setVista('historial');
  };

  const registrar = (c: CuentaPorPagar) =>
    pagos.hacer(async () => {
      const monto = leerMonto(pago.monto);
      if (monto === null) {
        toastError('Ingrese un monto válido');
        return;
      }
      const r = await pagos.ejecutar(
        'registrar_pago_proveedor',
        {
          cuentaId: c.id ?? 0,
          monto,
          formaPago: pago.forma,
          numeroComprobante: pago.comprobante.trim() || null,
          observacion: pago.observacion.trim() || null,
          bancoId: pago.forma === 'TRANSFERENCIA' ? pago.bancoId : null,
        },
        { exito: 'Pago registrado' },
      );
      if (!r.ok) return;
      cerrarPago();
      if (proveedor) {
        // Should they not be read, the list on view stays.
        const l = await pagos.ejecutar('listar_cuentas_pagar', { proveedorId: proveedor.id, limite: CUENTAS_POR_PAGINA }, { avisoError: null });
        const restantes = l.ok ? l.datos : cuentas;
        setCuentas(restantes);
        if (l.ok) setHayMas(l.datos.length >= CUENTAS_POR_PAGINA);
        if (restantes.length === 0) setVista('resumen');
      }
      releerResumen();
    });

  const totalDeuda = totales.datos?.total_deuda ?? 0;

  if (vista === 'historial' && historial) {
    const c = historial.cuenta;
    return (
      <div className="gs-pagina">
        <div className="gs-cabecera">
          <div>
            <h1 className="gs-titulo">Historial de pagos - {etiquetaCuenta(c)}</h1>
            <div className="gs-subtitulo">{proveedor?.nombre}</div>
          </div>
          <button type="button" className="btn btn-secundario" onClick={() => setVista('detalle')}>
            ← Volver
          </button>
        </div>
        <CifrasCuenta cuenta={c} colorTotal="azul" etiquetaSaldo="Saldo" />
        <div className="gs-tarjeta">
          <div className="gs-marco-tabla">
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Fecha</th>
                  <th className="num">Monto</th>
                  <th>Forma de pago</th>
                  <th>Banco</th>
                  <th>Comprobante</th>
                  <th>Observación</th>
                </tr>
              </thead>
              <tbody>
                {historial.pagos.length === 0 && <FilaVacia columnas={6}>Sin pagos registrados</FilaVacia>}
                {historial.pagos.map((p) => (
                  <tr key={p.id ?? `${p.fecha}-${p.monto}`}>
                    <td>{fechaHora(p.fecha)}</td>
                    <td className="num gs-negrita">{dinero(p.monto)}</td>
                    <td>
                      <span className={`gs-insignia ${p.forma_pago === 'EFECTIVO' ? 'verde' : 'azul'}`}>{etiquetaCodigo(p.forma_pago)}</span>
                    </td>
                    <td>{p.banco_nombre || '-'}</td>
                    <td>{p.numero_comprobante || '-'}</td>
                    <td>{p.observacion || '-'}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </div>
      </div>
    );
  }

  if (vista === 'detalle' && proveedor) {
    // The supplier's whole debt, its payables not on view too.
    const deuda = acreedores.find((a) => a.proveedor_id === proveedor.id)?.total_deuda ?? cuentas.reduce((s, c) => s + c.saldo, 0);
    return (
      <div className="gs-pagina">
        <div className="gs-cabecera">
          <div className="gs-acciones">
            <button
              type="button"
              className="btn btn-secundario"
              onClick={() => {
                setVista('resumen');
                cerrarPago();
                releerResumen();
              }}
            >
              ← Volver
            </button>
            <h1 className="gs-titulo">Cuentas por pagar - {proveedor.nombre}</h1>
          </div>
          <span className="gs-titulo gs-peligro" style={{ fontSize: 18 }}>
            Deuda: {dinero(deuda)}
          </span>
        </div>
        {cuentas.length === 0 && <div className="gs-tarjeta gs-vacio">Este proveedor no tiene cuentas pendientes</div>}
        {cuentas.map((c) => (
          <div key={c.id} className="gs-tarjeta cp-tarjeta-cuenta" data-testid={`cuenta-pagar-${c.id}`}>
            <div className="cp-fila-cuenta">
              <div>
                <div className="gs-negrita">{etiquetaCuenta(c)}</div>
                <div className="gs-nota">{fecha(c.created_at)}</div>
                {c.fecha_vencimiento && (
                  <span className={`gs-insignia ${vencida(c.fecha_vencimiento) ? 'roja' : 'ambar'}`} style={{ marginTop: 6 }}>
                    Vence: {fecha(c.fecha_vencimiento)}
                  </span>
                )}
              </div>
              <div style={{ textAlign: 'right' }}>
                <div className="gs-nota" style={{ marginTop: 0 }}>
                  Total: {dinero(c.monto_total)} | Pagado: {dinero(c.monto_pagado)}
                </div>
                <div className="cp-saldo">Saldo: {dinero(c.saldo)}</div>
              </div>
            </div>
            <div className="gs-acciones">
              <button type="button" className="btn btn-primario gs-chico" onClick={() => abrirPago(c.id ?? null)}>
                Pagar
              </button>
              {c.monto_pagado > 0 && (
                <button type="button" className="btn btn-secundario gs-chico" onClick={() => void verPagos(c)}>
                  Ver pagos
                </button>
              )}
            </div>
            {pagando === c.id && (
              <div className="cp-form-pago gs-rejilla-3">
                <CampoMonto saldo={c.saldo} valor={pago.monto} onValor={(monto) => cambiar({ monto })} onEnter={() => void registrar(c)} />
                <CampoFormaPago formas={FORMAS} valor={pago.forma} onForma={(forma) => cambiar({ forma, bancoId: forma === 'TRANSFERENCIA' ? pago.bancoId : null })} />
                {pago.forma === 'TRANSFERENCIA' && bancos.length > 0 ? (
                  <label className="gs-campo">
                    Cuenta bancaria
                    <select className="gs-select" value={pago.bancoId ?? ''} onChange={(e) => cambiar({ bancoId: e.target.value ? Number(e.target.value) : null })}>
                      <option value="">-- Seleccionar --</option>
                      {bancos
                        .filter((b) => b.activa)
                        .map((b) => (
                          <option key={b.id ?? b.nombre} value={b.id ?? ''}>
                            {b.nombre}
                            {b.numero_cuenta ? ` (${b.numero_cuenta})` : ''}
                          </option>
                        ))}
                    </select>
                  </label>
                ) : (
                  <span />
                )}
                <CampoOpcional etiqueta="N. comprobante" valor={pago.comprobante} onValor={(comprobante) => cambiar({ comprobante })} />
                <CampoOpcional etiqueta="Observación" valor={pago.observacion} onValor={(observacion) => cambiar({ observacion })} style={{ gridColumn: 'span 2' }} />
                <BotonesPago enviando={pagos.ocupada} claseRegistrar="btn-exito" onCancelar={cerrarPago} onRegistrar={() => void registrar(c)} style={{ gridColumn: '1 / -1' }}>
                  <BotonPagarTodo saldo={c.saldo} clase="btn-secundario" onClick={() => cambiar({ monto: c.saldo.toFixed(2) })} />
                </BotonesPago>
              </div>
            )}
          </div>
        ))}
        {hayMas && <BotonVerMas leyendo={pagos.ocupada} onVerMas={() => void verMas()} />}
      </div>
    );
  }

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Cuentas por Pagar</h1>
        {totalDeuda > 0 && (
          <span className="gs-titulo gs-peligro" style={{ fontSize: 18 }}>
            Total pendiente: {dinero(totalDeuda)}
          </span>
        )}
      </div>
      <CifrasDeuda
        total={totalDeuda}
        cuentas={totales.datos?.num_cuentas ?? 0}
        colorCuentas="ambar"
        etiquetaPersonas="Proveedores"
        personas={totales.datos?.num_proveedores ?? 0}
        colorPersonas="azul"
      />
      <div className="gs-tarjeta">
        <div className="gs-marco-tabla">
          <table className="gs-tabla" data-testid="acreedores">
            <thead>
              <tr>
                <th>Proveedor</th>
                <th style={{ textAlign: 'center' }}>Cuentas</th>
                <th className="num">Total Deuda</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {acreedores.length === 0 && <FilaVacia columnas={4}>No hay cuentas pendientes con proveedores</FilaVacia>}
              {acreedores.map((a) => (
                <tr key={a.proveedor_id}>
                  <td className="gs-negrita">{a.proveedor_nombre}</td>
                  <td style={{ textAlign: 'center' }}>{a.num_cuentas}</td>
                  <td className="num gs-peligro">{dinero(a.total_deuda)}</td>
                  <td className="num">
                    <button type="button" className="btn btn-secundario gs-chico" onClick={() => void verCuentas(a.proveedor_id, a.proveedor_nombre)}>
                      Ver cuentas
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {resumen.hayMas && <BotonVerMas leyendo={resumen.leyendoMas} onVerMas={() => void resumen.verMas()} />}
      </div>
    </div>
  );
}

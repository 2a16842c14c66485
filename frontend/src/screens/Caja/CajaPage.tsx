// The cash register: opening with a counted amount, the expected cash while
// selling, withdrawals and manual income, closing with a reason and, when the
// back end asks, a supervisor's PIN; then the closing summary with printing
// and the bank deposit. The deposits in transit head the page and the history
// of sessions opens from the header.
import { useCallback, useEffect, useRef, useState } from 'react';
import {
  abrirCaja,
  cerrarCaja,
  confirmarDeposito,
  imprimirReporteCaja,
  imprimirReporteCajaPdf,
  listarCuentasBanco,
  listarRetirosCaja,
  obtenerCajaAbierta,
  obtenerResumenCaja,
  obtenerUltimoCierre,
  registrarDepositoCierre,
  registrarIngresoCaja,
  registrarRetiro,
  type Caja,
  type CuentaBanco,
  type MovimientoCaja,
  type ResumenCaja,
  type ResumenCierreCaja,
  type UltimoCierre,
} from '../../api/caja';
import { esMarcaEncolada } from '../../api/comandos';
import { recargarConfig } from '../../api/config';
import { estaConstruido, invocarSinDeclarar } from '../../api/sinDeclarar';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { mensajeError, tipoError } from '../../bridge';
import { elegirArchivo } from '../../components/archivos';
import DepositosEnTransito from '../../components/DepositosEnTransito';
import DialogoPinSupervisor from '../../components/DialogoPinSupervisor';
import { dinero, fechaHoraLocal, horaDe } from '../../components/formato';
import '../../components/gestion.css';
import { reducirComprobante } from '../../components/reducirComprobante';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { navegar, useConfig } from '../../store';
import './Caja.css';
import HistorialCaja from './HistorialCaja';
import { efectivoRestante, hayDiferencia, leerErrorCierre, mensajeDeRechazo, motivoApertura } from './reglasCaja';

interface Holding {
  abono_id?: number;
  orden_numero?: string;
  cliente_nombre?: string | null;
  equipo_descripcion?: string | null;
  monto: number;
  forma_pago?: string;
}

interface AbonoMesa {
  id: number;
  mesa_nombre: string;
  fecha: string;
  monto: number;
  forma_pago: string;
}

// Without the server a client terminal stores the opening or closing for later.
const EN_COLA = 'Sin conexión con el servidor: la operación quedó en cola y se enviará al reconectar.';

async function lista<T>(p: Promise<unknown>): Promise<T[]> {
  try {
    const r = await p;
    return Array.isArray(r) ? (r as T[]) : [];
  } catch {
    return [];
  }
}

export default function CajaPage() {
  const { sesion, esAdmin, tienePermiso, cerrarSesion } = useSesion();
  const { toast, toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const puedeConfirmar = esAdmin || tienePermiso('confirmar_depositos');

  // The shared settings: a change saved on another screen shows here at once.
  const config = useConfig();
  const [cargando, setCargando] = useState(true);
  const [caja, setCaja] = useState<Caja | null>(null);
  const [anterior, setAnterior] = useState<UltimoCierre | null>(null);
  const [cierre, setCierre] = useState<ResumenCaja | null>(null);
  const [cerradaAt, setCerradaAt] = useState<string | null>(null);
  const [resumen, setResumen] = useState<ResumenCierreCaja | null>(null);
  const [movimientos, setMovimientos] = useState<MovimientoCaja[]>([]);
  const [movCerrada, setMovCerrada] = useState<MovimientoCaja[]>([]);
  const [bancos, setBancos] = useState<CuentaBanco[]>([]);
  const [holdings, setHoldings] = useState<Holding[]>([]);
  const [abonosMesa, setAbonosMesa] = useState<AbonoMesa[]>([]);
  const [recargaPanel, setRecargaPanel] = useState(0);

  const [montoInicial, setMontoInicial] = useState('');
  const [motivoApert, setMotivoApert] = useState('');
  const [tipoExcedente, setTipoExcedente] = useState<'INGRESO' | 'SOBRANTE' | null>(null);
  const [montoReal, setMontoReal] = useState('');
  const [motivoDesc, setMotivoDesc] = useState('');
  const [observacion, setObservacion] = useState('');
  const [pin, setPin] = useState<{ clase: 'permiso' | 'descuadre'; mensaje: string } | null>(null);
  const [imprimiendo, setImprimiendo] = useState(false);
  const [detalle, setDetalle] = useState(false);
  const [formRetiro, setFormRetiro] = useState(false);
  const [formIngreso, setFormIngreso] = useState(false);
  const [deposito, setDeposito] = useState(false);
  const [historial, setHistorial] = useState(false);
  const campoReal = useRef<HTMLInputElement>(null);

  const razonObligatoria = esAdmin || config.caja_forzar_cuadre_cajero === '1';
  const ciego = config.ocultar_monto_esperado_caja === '1' && !esAdmin;
  const servicioTecnico = config.modulo_servicio_tecnico === '1';

  useEffect(() => {
    recargarConfig().catch(() => {});
  }, []);

  // The session's movements and summary: read again on every load, since a
  // sale made on another screen changes the figures but not the session.
  const leerSesion = useCallback(async (id: number | null | undefined) => {
    if (!id) {
      setResumen(null);
      return;
    }
    setMovimientos(await lista<MovimientoCaja>(listarRetirosCaja(id)));
    listarCuentasBanco().then(setBancos, () => {});
    obtenerResumenCaja(id).then(setResumen, () => setResumen(null));
  }, []);

  const cargar = useCallback(async () => {
    setCargando(true);
    try {
      let abierta: Caja | null = null;
      try {
        abierta = (await obtenerCajaAbierta()) ?? null;
      } catch {
        abierta = null;
      }
      setCaja(abierta);
      void leerSesion(abierta?.id);
      if (abierta?.id) {
        // Holdings of areas this version does not build are never asked for.
        setHoldings(
          servicioTecnico && estaConstruido('st_listar_holdings_caja')
            ? await lista<Holding>(invocarSinDeclarar('st_listar_holdings_caja', { cajaId: abierta.id }))
            : [],
        );
        setAbonosMesa(
          estaConstruido('rest_listar_abonos_holding_caja')
            ? await lista<AbonoMesa>(invocarSinDeclarar('rest_listar_abonos_holding_caja', { cajaId: abierta.id }))
            : [],
        );
      } else {
        try {
          const u = await obtenerUltimoCierre();
          setAnterior(u ?? null);
          if (u) setMontoInicial(String(u.monto_disponible ?? u.monto_real));
        } catch {
          // No previous closing to compare with.
        }
        setHoldings([]);
        setAbonosMesa([]);
      }
    } catch (e) {
      console.error(e);
      toastError(`Error cargando caja: ${mensajeError(e)}`);
    } finally {
      setCargando(false);
    }
  }, [servicioTecnico, toastError, leerSesion]);

  useEffect(() => void cargar(), [cargar]);
  useRefrescarAlActivar('/caja', () => void cargar());
  useEffect(() => {
    const alVender = () => void cargar();
    const alVolver = async () => {
      if (document.visibilityState === 'hidden') return;
      try {
        const c = await obtenerCajaAbierta();
        if (c?.id) {
          setCaja(c);
          void leerSesion(c.id);
        }
      } catch {
        // Silent: the screen keeps what it shows.
      }
    };
    window.addEventListener('zarquentovila:venta-completada', alVender);
    window.addEventListener('focus', alVolver);
    document.addEventListener('visibilitychange', alVolver);
    return () => {
      window.removeEventListener('zarquentovila:venta-completada', alVender);
      window.removeEventListener('focus', alVolver);
      document.removeEventListener('visibilitychange', alVolver);
    };
  }, [cargar, leerSesion]);

  const releer = async () => {
    try {
      const c = await obtenerCajaAbierta();
      setCaja(c ?? null);
      if (c?.id) await leerSesion(c.id);
      return c;
    } catch {
      return null;
    }
  };

  // ------------------------------------------------------------ opening

  const monto = Number(montoInicial) || 0;
  const referencia = anterior ? (anterior.monto_disponible ?? anterior.monto_real) : 0;
  const difApertura = anterior ? monto - referencia : 0;
  const yaJustificado = anterior ? hayDiferencia(anterior.diferencia_cierre ?? 0) : false;

  const abrir = async () => {
    if (difApertura > 0.01 && !yaJustificado && !tipoExcedente) {
      toastError('Indica si el excedente es un Ingreso de caja o un Sobrante.');
      return;
    }
    if (difApertura < -0.01 && !yaJustificado && motivoApert.trim().length < 5) {
      toastError(`El monto inicial es menor al disponible (${dinero(referencia)}). Debe explicar el motivo (mínimo 5 caracteres).`);
      return;
    }
    try {
      const c = await abrirCaja(monto, motivoApertura(difApertura, tipoExcedente, motivoApert));
      if (esMarcaEncolada(c)) {
        toast(EN_COLA, 'info');
        return;
      }
      setCaja(c);
      // The opening's reply lacks the session's times: read it whole.
      void releer();
      setMontoInicial('');
      setMotivoApert('');
      setTipoExcedente(null);
      setAnterior(null);
      setMovimientos([]);
      setMovCerrada([]);
      setCierre(null);
      window.dispatchEvent(new CustomEvent('zarquentovila:caja-cambio', { detail: { evento: 'apertura', caja_id: c.id } }));
      toastExito('Caja abierta correctamente');
    } catch (e) {
      toastError(tipoError(e) === 'descuadre_apertura' ? mensajeDeRechazo(e) : `Error: ${mensajeError(e)}`);
    }
  };

  // ------------------------------------------------------------ closing

  const esperado = caja?.monto_esperado ?? 0;
  const contado = Number(montoReal) || 0;
  const difCierre = contado - esperado;

  const cerrar = async (pinSupervisor: string | null): Promise<boolean> => {
    if (montoReal.trim() === '') {
      toastError('Digite el valor real contado en caja para cerrarla. Si la caja está en $0, escriba 0.');
      campoReal.current?.focus();
      return false;
    }
    const desc = hayDiferencia(difCierre);
    if (desc && razonObligatoria) {
      if (ciego && observacion.trim().length < 5) {
        toastError('El monto contado no coincide con lo registrado. Escribe una observación (mínimo 5 caracteres) en el campo de abajo y vuelve a cerrar caja.');
        return false;
      }
      if (!ciego && motivoDesc.trim().length < 5) {
        toastError(`Hay un descuadre de ${dinero(difCierre)}. Debe explicar el motivo (mínimo 5 caracteres).`);
        return false;
      }
    }
    const razon = ciego && desc ? observacion.trim() : motivoDesc.trim();
    try {
      const r = await cerrarCaja(contado, observacion === '' ? null : observacion, razon === '' ? null : razon, pinSupervisor);
      if (esMarcaEncolada(r)) {
        toast(EN_COLA, 'info');
        setPin(null);
        return true;
      }
      setCierre(r);
      setCaja(null);
      setResumen(null);
      setMontoReal('');
      setObservacion('');
      setMotivoDesc('');
      setPin(null);
      setMovCerrada(r.caja.id ? await lista<MovimientoCaja>(listarRetirosCaja(r.caja.id)) : []);
      obtenerUltimoCierre().then(
        (u) => setCerradaAt(u?.caja_id === r.caja.id ? (u?.cerrada_at ?? null) : null),
        () => setCerradaAt(null),
      );
      window.dispatchEvent(new CustomEvent('zarquentovila:caja-cambio', { detail: { evento: 'cierre' } }));
      toastExito('Caja cerrada correctamente');
      return true;
    } catch (e) {
      const a = leerErrorCierre(e);
      if (a.tipo === 'pin') setPin({ clase: a.clase, mensaje: a.mensaje });
      else toastError(a.mensaje);
      return false;
    }
  };

  const pedirCierre = async () => {
    if (montoReal.trim() === '') {
      toastError('Digite el valor real contado en caja para cerrarla. Si la caja está en $0, escriba 0.');
      campoReal.current?.focus();
      return;
    }
    const suma = holdings.reduce((s, h) => s + h.monto, 0);
    const ok = await confirmar({
      titulo: 'Cerrar Caja',
      mensaje:
        holdings.length > 0
          ? `⚠ Hay ${holdings.length} anticipo(s) en holding por ${dinero(suma)} (órdenes de servicio aún no entregadas). Ese dinero debe permanecer en la caja para devolverlo o aplicarlo cuando se entregue. ¿Confirmas cerrar la caja? Se cerrará tu sesión automáticamente.`
          : '¿Estás seguro que deseas cerrar la caja? Se cerrará tu sesión automáticamente.',
      peligro: true,
      textoConfirmar: 'Sí, cerrar caja',
      textoCancelar: 'Cancelar',
    });
    if (ok) await cerrar(null);
  };

  const ajustarACero = async () => {
    const m = Math.abs(difCierre);
    const razon = motivoDesc.trim();
    if (!razon) {
      toastError('Debes escribir un motivo del descuadre antes de ajustar.');
      return;
    }
    const ok = await confirmar({
      titulo: 'Ajustar caja a $0',
      mensaje: `Vas a crear un retiro de ajuste por ${dinero(m)} para llevar la caja a $0.\n\nMotivo: ${razon}\n\nEsto queda registrado en el historial como retiro tipo [AJUSTE]. ¿Confirmar?`,
      textoConfirmar: 'Sí',
      textoCancelar: 'No',
    });
    if (!ok) return;
    try {
      await registrarRetiro(m, `[AJUSTE] ${razon}`, null, null);
      toastExito('Retiro de ajuste creado. Recarga para ver el nuevo monto esperado.');
      const c = await releer();
      if (c && Math.abs(c.monto_esperado) < 0.01) setMontoReal('0');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  // ------------------------------------------------------------ printing

  const imprimirReporte = async (id: number) => {
    const detallado = await confirmar({
      titulo: 'Tipo de reporte de cierre',
      mensaje:
        '¿Querés imprimir el reporte DETALLADO (incluye lista de cada venta, gasto y retiro)?\n\n• Sí: detallado completo (más papel, mejor para auditoría)\n• No: resumido — solo totales (ahorra papel, suficiente para el día a día)',
      textoConfirmar: 'Sí',
      textoCancelar: 'No',
    });
    setImprimiendo(true);
    try {
      await imprimirReporteCaja(id, detallado);
      toastExito(detallado ? 'Reporte detallado impreso' : 'Reporte resumido impreso');
    } catch (e) {
      toastError(`Error imprimiendo: ${mensajeError(e)}`);
    } finally {
      setImprimiendo(false);
    }
  };

  const pdf = async (id: number, exito: string, prefijo: string) => {
    setImprimiendo(true);
    try {
      await imprimirReporteCajaPdf(id);
      toastExito(exito);
    } catch (e) {
      toastError(`${prefijo}${mensajeError(e)}`);
    } finally {
      setImprimiendo(false);
    }
  };

  // ------------------------------------------------------------ view

  const cabecera = (
    <div className="gs-cabecera">
      <div className="gs-acciones">
        <h1 className="gs-titulo">Caja</h1>
        {caja && (
          <>
            <span className="gs-insignia verde">CAJA ABIERTA</span>
            <span className="gs-secundario">Abierta por: {caja.usuario}</span>
          </>
        )}
      </div>
      <button type="button" className="btn btn-secundario" onClick={() => setHistorial(true)}>
        📊 Historial caja
      </button>
    </div>
  );

  if (cargando && !caja && !cierre)
    return (
      <div className="gs-pagina">
        {cabecera}
        <p className="gs-secundario">Cargando...</p>
      </div>
    );

  const r: Partial<ResumenCierreCaja> = resumen ?? {};
  // The breakdown and the expected amount it adds up to come from the same
  // reading, so one never shows beside a staler copy of the other.
  const cajaDesglose = resumen?.caja ?? caja;
  const esperadoDesglose = cajaDesglose?.monto_esperado ?? 0;
  const sumaDesglose =
    (cajaDesglose?.monto_inicial ?? 0) + (r.total_efectivo ?? 0) + (r.total_cobros_efectivo ?? 0) + (r.total_ingresos ?? 0) - (r.total_gastos ?? 0) - (r.total_retiros ?? 0);
  const numVentas = r.num_ventas ?? 0;

  return (
    <div className="gs-pagina">
      {cabecera}
      <DepositosEnTransito recarga={recargaPanel} />

      {!caja && !cierre && (
        <div className="cj-centro">
          <div className="gs-tarjeta cj-tarjeta">
            <h3>Abrir Caja</h3>
            <p className="gs-secundario">
              Cajero: <b>{sesion?.nombre}</b>
            </p>
            {anterior && (
              <div className="gs-aviso info" style={{ margin: '12px 0' }}>
                <b>📋 Cierre anterior</b>
                <div>Monto contado: {dinero(anterior.monto_real)}</div>
                {anterior.depositos_post_cierre > 0 && (
                  <>
                    <div>− Depositado al banco: {dinero(anterior.depositos_post_cierre)}</div>
                    <div>= Disponible en caja: {dinero(anterior.monto_disponible)}</div>
                  </>
                )}
                <div>Fecha: {fechaHoraLocal(anterior.cerrada_at)}</div>
                <div>Cerró: {anterior.usuario_cierre}</div>
                <div className="gs-nota">
                  {anterior.depositos_post_cierre > 0
                    ? 'El monto inicial debería coincidir con el disponible en caja (post-depósitos).'
                    : 'El monto inicial debería coincidir con este cierre. Si no, deberá justificar la diferencia.'}
                </div>
              </div>
            )}
            <label className="gs-campo">
              Monto inicial en caja
              <input
                className="gs-input cj-monto"
                type="number"
                step="0.01"
                placeholder="0.00"
                value={montoInicial}
                onChange={(e) => setMontoInicial(e.target.value)}
                onKeyDown={(e) => e.key === 'Enter' && void abrir()}
              />
            </label>
            {anterior && montoInicial !== '' && hayDiferencia(difApertura) && (
              <div className={`gs-aviso ${difApertura > 0 ? 'advertencia' : 'peligro'}`} style={{ marginTop: 12 }} data-testid="diferencia-apertura">
                {difApertura > 0 ? '💰' : '⚠'} Diferencia: {dinero(difApertura)} (esperado: {dinero(referencia)} → apertura: {dinero(monto)})
              </div>
            )}
            {anterior && montoInicial !== '' && difApertura > 0.01 && (
              <div style={{ marginTop: 12 }}>
                <p className="gs-negrita">¿Cómo registrar este excedente de {dinero(difApertura)}?</p>
                <div className="cj-opciones">
                  <button type="button" className={`cj-opcion${tipoExcedente === 'INGRESO' ? ' activa' : ''}`} onClick={() => setTipoExcedente('INGRESO')}>
                    <b>📥 Ingreso de caja</b>
                    <span>Alguien aportó dinero (dueño, vuelto, etc.)</span>
                  </button>
                  <button type="button" className={`cj-opcion${tipoExcedente === 'SOBRANTE' ? ' activa' : ''}`} onClick={() => setTipoExcedente('SOBRANTE')}>
                    <b>🪙 Sobrante</b>
                    <span>Estaba sin contar al cerrar</span>
                  </button>
                </div>
              </div>
            )}
            {anterior && montoInicial !== '' && hayDiferencia(difApertura) && (
              <label className="gs-campo" style={{ marginTop: 12 }}>
                {difApertura > 0 ? 'Detalle (opcional)' : 'Motivo de la diferencia *'}
                <textarea
                  className="gs-textarea"
                  rows={2}
                  placeholder={
                    difApertura > 0
                      ? tipoExcedente === 'INGRESO'
                        ? 'Ej: aportado por el dueño, propina sin contar, etc.'
                        : 'Ej: cambio menudo no contado, etc.'
                      : 'Ej: Faltaron $X tomados por el dueño / faltó cobro / etc.'
                  }
                  value={motivoApert}
                  onChange={(e) => setMotivoApert(e.target.value)}
                />
              </label>
            )}
            <button type="button" className="btn btn-primario btn-bloque" style={{ marginTop: 16 }} onClick={() => void abrir()}>
              Abrir Caja
            </button>
          </div>
        </div>
      )}

      {caja && !cierre && (
        <div className="cj-columnas">
          <div className="gs-tarjeta">
            <h3>Cerrar Caja</h3>
            <p className="gs-aviso info">
              ⏰ Caja abierta el {fechaHoraLocal(caja.fecha_apertura)}
              <br />
              <small>
                El desglose cuenta solo ventas/gastos/retiros desde esa hora. Para ver TODAS las ventas del día (incluyendo sesiones cerradas), ir a "Ventas".
              </small>
            </p>
            <div className="gs-linea">
              <span>Monto inicial:</span>
              <b>{dinero(caja.monto_inicial)}</b>
            </div>
            {!ciego && (
              <div className="cj-desglose" data-testid="desglose-caja">
                <div className="gs-linea">
                  <span>Monto inicial:</span>
                  <span>+{dinero(cajaDesglose?.monto_inicial ?? 0)}</span>
                </div>
                <div className="gs-linea">
                  <span>
                    Ventas EFECTIVO ({numVentas} {numVentas === 1 ? 'venta' : 'ventas'} en esta sesión):
                  </span>
                  <span>+{dinero(r.total_efectivo)}</span>
                </div>
                {(r.total_cobros_efectivo ?? 0) > 0 && (
                  <div className="gs-linea">
                    <span>Cobros CXC en efectivo:</span>
                    <span>+{dinero(r.total_cobros_efectivo)}</span>
                  </div>
                )}
                {(r.total_ingresos ?? 0) > 0 && (
                  <div className="gs-linea gs-exito">
                    <span>(+) Ingresos manuales:</span>
                    <span>+{dinero(r.total_ingresos)}</span>
                  </div>
                )}
                {(r.total_gastos ?? 0) > 0 && (
                  <>
                    <div className="gs-linea gs-peligro">
                      <span>(−) Gastos ({r.gastos_lista?.length ?? 0}):</span>
                      <span>−{dinero(r.total_gastos)}</span>
                    </div>
                    {detalle &&
                      (r.gastos_lista ?? []).map((g, i) => (
                        <div key={i} className="gs-linea cj-detalle">
                          <span>
                            · {horaDe(g.fecha)} {g.categoria}
                            {g.descripcion ? ` — ${g.descripcion}` : ''}
                          </span>
                          <span>−{dinero(g.monto)}</span>
                        </div>
                      ))}
                  </>
                )}
                {(r.total_retiros ?? 0) > 0 && (
                  <>
                    <div className="gs-linea gs-peligro">
                      <span>(−) Retiros ({r.retiros?.length ?? 0}):</span>
                      <span>−{dinero(r.total_retiros)}</span>
                    </div>
                    {detalle &&
                      (r.retiros ?? []).map((m) => (
                        <div key={m.id} className="gs-linea cj-detalle">
                          <span>
                            · {horaDe(m.fecha)} {m.usuario}
                            {m.banco_nombre ? ` → ${m.banco_nombre}` : ''}
                            {m.motivo ? ` — ${m.motivo}` : ''}
                          </span>
                          <span>−{dinero(m.monto)}</span>
                        </div>
                      ))}
                  </>
                )}
                <div className="gs-linea total">
                  <span>= Monto esperado (efectivo):</span>
                  <span data-testid="monto-esperado">{dinero(esperadoDesglose)}</span>
                </div>
                {resumen && hayDiferencia(sumaDesglose - esperadoDesglose) && (
                  <p className="gs-aviso advertencia">
                    ⚠ El desglose suma {dinero(sumaDesglose)} pero el sistema espera {dinero(esperadoDesglose)} (diferencia {dinero(sumaDesglose - esperadoDesglose)}).
                    Avisa a soporte con una captura: indica una desincronización de la caja.
                  </p>
                )}
                {((r.total_transferencia ?? 0) > 0 || (r.total_credito ?? 0) > 0 || (r.total_cobros_banco ?? 0) > 0) && (
                  <div className="gs-aviso info">
                    ℹ Otras formas de pago (no afectan efectivo en caja):
                    {(r.total_transferencia ?? 0) > 0 && (
                      <div className="gs-linea">
                        <span>· Transferencia ({r.num_ventas_transfer ?? 0} ventas):</span>
                        <span>{dinero(r.total_transferencia)}</span>
                      </div>
                    )}
                    {(r.total_credito ?? 0) > 0 && (
                      <div className="gs-linea">
                        <span>· Crédito ({r.num_ventas_credito ?? 0} ventas):</span>
                        <span>{dinero(r.total_credito)}</span>
                      </div>
                    )}
                    {(r.total_cobros_banco ?? 0) > 0 && (
                      <div className="gs-linea">
                        <span>· Cobros CXC al banco:</span>
                        <span>{dinero(r.total_cobros_banco)}</span>
                      </div>
                    )}
                  </div>
                )}
                {((r.gastos_lista?.length ?? 0) > 0 || (r.retiros?.length ?? 0) > 0) && (
                  <button type="button" className="btn btn-fantasma gs-chico" onClick={() => setDetalle(!detalle)}>
                    {detalle ? '▲ Ocultar detalle de gastos/retiros' : '▼ Ver detalle de gastos/retiros'}
                  </button>
                )}
              </div>
            )}
            {holdings.length > 0 && (
              <div className="gs-aviso advertencia" style={{ marginTop: 12 }}>
                <b>
                  ⚠ Anticipos en holding ({holdings.length}) · {dinero(holdings.reduce((s, h) => s + h.monto, 0))}
                </b>
                <p className="gs-nota">
                  Este dinero está físicamente en la caja pero pertenece a órdenes de servicio aún no entregadas. Si se cancelan las órdenes, debe devolverse al
                  cliente. No lo retires al cierre.
                </p>
                {holdings.map((h, i) => (
                  <div key={h.abono_id ?? i} className="gs-linea">
                    <span>
                      <b>{h.orden_numero}</b>
                      {h.cliente_nombre ? ` · ${h.cliente_nombre}` : ''}
                      <div className="gs-nota">{h.equipo_descripcion}</div>
                    </span>
                    <span>
                      {dinero(h.monto)} {h.forma_pago}
                    </span>
                  </div>
                ))}
              </div>
            )}
            {abonosMesa.length > 0 && (
              <div className="gs-aviso info" style={{ marginTop: 12 }}>
                <b>
                  💵 Abonos de mesa sin cerrar ({abonosMesa.length}) · {dinero(abonosMesa.reduce((s, a) => s + a.monto, 0))}
                </b>
                <p className="gs-nota">
                  Pagos parciales recibidos en mesas todavía abiertas. Ese efectivo está en la caja pero la venta se registra al cerrar la mesa. No lo cuentes como
                  sobrante.
                </p>
                {abonosMesa.map((a) => (
                  <div key={a.id} className="gs-linea">
                    <span>
                      {a.mesa_nombre} · {horaDe(a.fecha)}
                    </span>
                    <span>
                      {dinero(a.monto)} {a.forma_pago}
                    </span>
                  </div>
                ))}
              </div>
            )}
            <hr className="gs-separador" />
            <label className="gs-campo">
              Monto real contado en caja
              <input
                ref={campoReal}
                className="gs-input cj-monto"
                type="number"
                step="0.01"
                placeholder="0.00"
                value={montoReal}
                onChange={(e) => setMontoReal(e.target.value)}
              />
            </label>
            {!ciego && montoReal !== '' && hayDiferencia(difCierre) && (
              <>
                <p className={`gs-negrita ${difCierre < 0 ? 'gs-peligro' : 'gs-advertencia'}`} data-testid="descuadre">
                  ⚠ Descuadre: {dinero(difCierre)} ({difCierre < 0 ? 'faltante' : 'sobrante'})
                </p>
                <label className="gs-campo">
                  Motivo del descuadre *
                  <textarea
                    className="gs-textarea"
                    rows={2}
                    placeholder="Ej: cliente pago de mas en efectivo / falta vuelto entregado / etc."
                    value={motivoDesc}
                    onChange={(e) => setMotivoDesc(e.target.value)}
                  />
                </label>
                {esAdmin && difCierre < 0 && (
                  <div className="gs-aviso info" style={{ marginTop: 8 }}>
                    💡 <b>Solo admin</b>: si no puedes encontrar el origen del descuadre, puedes ajustar el monto esperado a $0 registrando un retiro tipo [AJUSTE] con
                    el motivo que describas arriba. Queda en el historial.
                    <div style={{ marginTop: 6 }}>
                      <button type="button" className="btn btn-secundario gs-chico" onClick={() => void ajustarACero()}>
                        🔧 Ajustar caja a $0 (retiro de ajuste)
                      </button>
                    </div>
                  </div>
                )}
              </>
            )}
            <label className="gs-campo" style={{ marginTop: 10 }}>
              Observación adicional (opcional)
              <input className="gs-input" value={observacion} onChange={(e) => setObservacion(e.target.value)} />
            </label>
            <div className="gs-botones" style={{ marginTop: 16 }}>
              <button type="button" className="btn btn-secundario" onClick={() => navegar('/pos')}>
                + Nueva Venta
              </button>
              <button type="button" className="btn btn-secundario" onClick={() => setFormRetiro(!formRetiro)}>
                Retiro de Caja
              </button>
              {esAdmin && (
                <button
                  type="button"
                  className="btn btn-secundario"
                  title="Registrar ingreso manual a caja (ej: compensar gasto erroneo de caja anterior, aporte del dueño)"
                  onClick={() => setFormIngreso(!formIngreso)}
                >
                  + Ingreso a Caja
                </button>
              )}
              <button type="button" className="btn btn-peligro" onClick={() => void pedirCierre()}>
                Cerrar Caja
              </button>
            </div>
          </div>
          <div className="cj-lado">
            {formRetiro && (
              <FormRetiro
                bancos={bancos}
                onCancelar={() => setFormRetiro(false)}
                onHecho={async (m) => {
                  toastExito(`Retiro de ${dinero(m)} registrado`);
                  setFormRetiro(false);
                  await releer();
                  setRecargaPanel((n) => n + 1);
                }}
              />
            )}
            {formIngreso && esAdmin && (
              <FormIngreso
                onCancelar={() => setFormIngreso(false)}
                onHecho={async (m) => {
                  toastExito(`Ingreso de ${dinero(m)} registrado`);
                  setFormIngreso(false);
                  await releer();
                }}
              />
            )}
            {!formRetiro && !formIngreso && (
              <div className="gs-aviso info">
                💡 Los retiros bajan el monto esperado; los ingresos manuales (solo administradores) lo suben. Los retiros a una cuenta bancaria hechos por un
                cajero quedan en tránsito hasta que se confirme el depósito.
              </div>
            )}
          </div>
          <div className="cj-ancho">
            <TablaMovimientos filas={movimientos} puedeConfirmar={puedeConfirmar} onCambio={() => void releer()} />
          </div>
        </div>
      )}

      {cierre && (
        <div className="cj-columnas">
          <div className="gs-tarjeta" data-testid="resumen-cierre">
            <h3>Resumen de Cierre de Caja</h3>
            <div className="gs-linea">
              <span>Total ventas:</span>
              <b>{dinero(cierre.total_ventas)}</b>
            </div>
            <div className="gs-linea">
              <span>Numero de ventas:</span>
              <b>{cierre.num_ventas}</b>
            </div>
            <div className="gs-linea">
              <span>Efectivo ventas:</span>
              <b>{dinero(cierre.total_efectivo)}</b>
            </div>
            <div className="gs-linea">
              <span>Total gastos:</span>
              <b>{dinero(cierre.total_gastos)}</b>
            </div>
            {cierre.total_retiros > 0 && (
              <div className="gs-linea gs-peligro">
                <span>(-) Retiros:</span>
                <b>{dinero(cierre.total_retiros)}</b>
              </div>
            )}
            {(cierre.total_cobros_efectivo > 0 || cierre.total_cobros_banco > 0) && (
              <>
                <div className="gs-linea">
                  <span>Cobros en efectivo:</span>
                  <b>{dinero(cierre.total_cobros_efectivo)}</b>
                </div>
                <div className="gs-linea">
                  <span>Cobros en banco:</span>
                  <b>{dinero(cierre.total_cobros_banco)}</b>
                </div>
              </>
            )}
            <hr className="gs-separador" />
            <div className="gs-linea">
              <span>Monto esperado:</span>
              <b>{dinero(cierre.caja.monto_esperado)}</b>
            </div>
            <div className="gs-linea">
              <span>Diferencia:</span>
              <b className={(cierre.caja.diferencia ?? 0) >= 0 ? 'gs-exito' : 'gs-peligro'}>{dinero(cierre.caja.diferencia ?? 0)}</b>
            </div>
            {movCerrada.length > 0 && (
              <>
                <hr className="gs-separador" />
                <div className="gs-linea">
                  <b>Depósitos / retiros registrados ({movCerrada.length})</b>
                  <b>-{dinero(movCerrada.reduce((s, m) => s + m.monto, 0))}</b>
                </div>
                <div className="cj-lista-corta">
                  {movCerrada.map((m) => (
                    <div key={m.id} className="gs-linea">
                      <span>
                        {horaDe(m.fecha)} · -{dinero(m.monto)} · {m.banco_nombre || m.motivo || '—'}
                      </span>
                      <span className={`gs-insignia ${m.estado === 'DEPOSITADO' ? 'verde' : m.estado === 'EN_TRANSITO' ? 'ambar' : ''}`}>
                        {m.estado === 'DEPOSITADO' ? 'OK' : m.estado === 'EN_TRANSITO' ? 'Pdte' : 'Sin dep'}
                      </span>
                    </div>
                  ))}
                </div>
                {(() => {
                  const resto = efectivoRestante(cierre.caja.monto_real ?? 0, movCerrada, cerradaAt);
                  return (
                    <div className="gs-linea total">
                      <span>Efectivo restante en caja:</span>
                      <span className={resto >= 0 ? 'gs-exito' : 'gs-peligro'} data-testid="efectivo-restante">
                        {dinero(resto)}
                      </span>
                    </div>
                  );
                })()}
              </>
            )}
            <div className="gs-botones" style={{ marginTop: 16, justifyContent: 'flex-start' }}>
              <button
                type="button"
                className="btn btn-secundario"
                disabled={imprimiendo || !cierre.caja.id}
                onClick={() =>
                  config.ticket_usar_pdf === '1' ? void pdf(cierre.caja.id!, 'Reporte PDF generado', 'Error imprimiendo: ') : void imprimirReporte(cierre.caja.id!)
                }
              >
                {imprimiendo ? 'Imprimiendo...' : config.ticket_usar_pdf === '1' ? 'Imprimir Ticket (PDF)' : 'Imprimir Ticket'}
              </button>
              <button type="button" className="btn btn-secundario" disabled={imprimiendo || !cierre.caja.id} onClick={() => void pdf(cierre.caja.id!, 'Reporte A4 generado', 'Error generando PDF: ')}>
                {imprimiendo ? '...' : 'Reporte A4 (PDF)'}
              </button>
              <button type="button" className="btn btn-primario" onClick={() => setDeposito(true)}>
                🏦 Registrar depósito a banco
              </button>
            </div>
            <p className="gs-aviso exito" style={{ marginTop: 14 }}>
              ✓ Caja cerrada. Imprimí el ticket o registrá el depósito a banco si lo necesitas. Cuando estés listo, cerrá tu sesión para que el siguiente cajero pueda
              abrir.
            </p>
            <button
              type="button"
              className="btn btn-secundario"
              onClick={() => {
                setCierre(null);
                setMovimientos([]);
                setMovCerrada([]);
                void cerrarSesion();
              }}
            >
              🔓 Cerrar sesión
            </button>
          </div>
          <div className="cj-lado cj-ancho">
            <TablaMovimientos filas={movCerrada} puedeConfirmar={puedeConfirmar} onCambio={async () => cierre.caja.id && setMovCerrada(await lista(listarRetirosCaja(cierre.caja.id)))} />
          </div>
        </div>
      )}

      <DialogoPinSupervisor
        abierto={pin !== null}
        mensaje={pin?.mensaje ?? ''}
        tono={pin?.clase === 'descuadre' ? 'advertencia' : 'informacion'}
        textoAutorizar="Autorizar y cerrar"
        onAutorizar={(p) => cerrar(p)}
        onCancelar={() => setPin(null)}
      />
      {deposito && cierre?.caja.id && (
        <DialogoDeposito
          cajaId={cierre.caja.id}
          monto={cierre.caja.monto_real ?? 0}
          bancos={bancos.length ? bancos : []}
          onCerrar={() => setDeposito(false)}
          onHecho={async () => {
            setDeposito(false);
            setMovCerrada(await lista(listarRetirosCaja(cierre.caja.id!)));
            setRecargaPanel((n) => n + 1);
          }}
        />
      )}
      {historial && <HistorialCaja onCerrar={() => setHistorial(false)} onReimprimir={(id) => void imprimirReporte(id)} />}
      {dialogo}
    </div>
  );
}

function FormRetiro({ bancos, onCancelar, onHecho }: { bancos: CuentaBanco[]; onCancelar: () => void; onHecho: (m: number) => Promise<void> }) {
  const { toastError } = useToast();
  const [monto, setMonto] = useState('');
  const [motivo, setMotivo] = useState('');
  const [banco, setBanco] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const registrar = async () => {
    const m = Number(monto);
    if (!Number.isFinite(m) || m <= 0) {
      toastError('Monto inválido');
      return;
    }
    try {
      await registrarRetiro(m, motivo, banco, referencia === '' ? null : referencia);
      await onHecho(m);
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  return (
    <div className="gs-tarjeta" data-testid="form-retiro">
      <h3>Registrar Retiro de Efectivo</h3>
      <div className="gs-rejilla">
        <label className="gs-campo">
          Monto *
          <input className="gs-input" autoFocus type="number" step="0.01" min="0" placeholder="0.00" value={monto} onChange={(e) => setMonto(e.target.value)} />
        </label>
        <label className="gs-campo">
          Motivo
          <input className="gs-input" placeholder="Ej: Depósito banco, pago proveedor..." value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        </label>
        <label className="gs-campo">
          Depositar en cuenta (opcional)
          <select className="gs-select" value={banco ?? ''} onChange={(e) => setBanco(e.target.value ? Number(e.target.value) : null)}>
            <option value="">Sin depósito bancario</option>
            {bancos.map((b) => (
              <option key={b.id} value={b.id}>
                {b.nombre}
                {b.numero_cuenta ? ` — ${b.numero_cuenta}` : ''}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Referencia
          <input className="gs-input" placeholder="Nro. comprobante" value={referencia} onChange={(e) => setReferencia(e.target.value)} />
        </label>
      </div>
      <div className="gs-botones" style={{ marginTop: 12 }}>
        <button type="button" className="btn btn-secundario" onClick={onCancelar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" onClick={() => void registrar()}>
          Registrar Retiro
        </button>
      </div>
    </div>
  );
}

function FormIngreso({ onCancelar, onHecho }: { onCancelar: () => void; onHecho: (m: number) => Promise<void> }) {
  const { toastError } = useToast();
  const [monto, setMonto] = useState('');
  const [motivo, setMotivo] = useState('');
  const registrar = async () => {
    const m = Number(monto);
    if (!Number.isFinite(m) || m <= 0) {
      toastError('Monto inválido');
      return;
    }
    if (motivo.trim().length < 5) {
      toastError('Motivo: mínimo 5 caracteres');
      return;
    }
    try {
      await registrarIngresoCaja(m, motivo.trim());
      await onHecho(m);
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  return (
    <div className="gs-tarjeta" data-testid="form-ingreso">
      <h3>+ Ingreso Manual a Caja (solo admin)</h3>
      <p className="gs-aviso info">
        💡 Usa esta opción para casos especiales: compensar gastos erróneos de cajas cerradas, aportes del dueño, devolver dinero a caja, etc. Quedará registrado
        en el historial con tu nombre y motivo.
      </p>
      <div className="gs-rejilla" style={{ marginTop: 10 }}>
        <label className="gs-campo">
          Monto *
          <input className="gs-input" autoFocus type="number" step="0.01" min="0" placeholder="0.00" value={monto} onChange={(e) => setMonto(e.target.value)} />
        </label>
        <label className="gs-campo">
          Motivo (mín. 5 caracteres) *
          <input className="gs-input" placeholder="Ej: Compensación gasto erróneo caja #42" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        </label>
      </div>
      <div className="gs-botones" style={{ marginTop: 12 }}>
        <button type="button" className="btn btn-secundario" onClick={onCancelar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" onClick={() => void registrar()}>
          Registrar Ingreso
        </button>
      </div>
    </div>
  );
}

function TablaMovimientos({ filas, puedeConfirmar, onCambio }: { filas: MovimientoCaja[]; puedeConfirmar: boolean; onCambio: () => void }) {
  const { toastExito, toastError } = useToast();
  const [abierta, setAbierta] = useState<{ id: number; referencia: string; imagen: string | null } | null>(null);
  if (filas.length === 0) return null;
  const ingresos = filas.filter((f) => f.tipo === 'INGRESO').reduce((s, f) => s + f.monto, 0);
  const retiros = filas.filter((f) => (f.tipo ?? 'RETIRO') !== 'INGRESO').reduce((s, f) => s + f.monto, 0);

  const confirmarFila = async () => {
    if (!abierta) return;
    if (!abierta.referencia.trim()) {
      toastError('Ingrese el número de comprobante');
      return;
    }
    try {
      await confirmarDeposito(abierta.id, abierta.referencia, abierta.imagen);
      toastExito('Depósito confirmado');
      setAbierta(null);
      onCambio();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  return (
    <div className="gs-tarjeta" data-testid="movimientos-caja">
      <div className="gs-barra" style={{ justifyContent: 'space-between', marginBottom: 10 }}>
        <b>Movimientos de caja ({filas.length})</b>
        <span className="gs-acciones">
          {ingresos > 0 && <span className="gs-exito">Ingresos: +{dinero(ingresos)}</span>}
          {retiros > 0 && <span className="gs-peligro">Retiros: -{dinero(retiros)}</span>}
        </span>
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Hora</th>
              <th>Tipo</th>
              <th className="num">Monto</th>
              <th>Motivo</th>
              <th>Cuenta</th>
              <th>Estado</th>
              <th>Usuario</th>
            </tr>
          </thead>
          <tbody>
            {filas.map((f) => {
              const ingreso = f.tipo === 'INGRESO';
              return (
                <FilaMovimiento
                  key={f.id}
                  f={f}
                  ingreso={ingreso}
                  puedeConfirmar={puedeConfirmar}
                  abierta={abierta?.id === f.id ? abierta : null}
                  onAbrir={() => setAbierta({ id: f.id, referencia: f.referencia ?? '', imagen: null })}
                  onCambiar={(c) => setAbierta((a) => (a ? { ...a, ...c } : a))}
                  onCancelar={() => setAbierta(null)}
                  onConfirmar={() => void confirmarFila()}
                />
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}

interface PropsFilaMov {
  f: MovimientoCaja;
  ingreso: boolean;
  puedeConfirmar: boolean;
  abierta: { referencia: string; imagen: string | null } | null;
  onAbrir: () => void;
  onCambiar: (c: { referencia?: string; imagen?: string | null }) => void;
  onCancelar: () => void;
  onConfirmar: () => void;
}

function FilaMovimiento({ f, ingreso, puedeConfirmar, abierta, onAbrir, onCambiar, onCancelar, onConfirmar }: PropsFilaMov) {
  const { toastError } = useToast();
  let estado: React.ReactNode = null;
  if (!ingreso) {
    if (f.estado === 'EN_TRANSITO')
      estado = (
        <span className="gs-acciones">
          <span className="gs-insignia ambar">En tránsito</span>
          {puedeConfirmar && (
            <button type="button" className="btn btn-secundario gs-chico" onClick={onAbrir}>
              Confirmar
            </button>
          )}
        </span>
      );
    else if (f.estado === 'DEPOSITADO') estado = <span className="gs-insignia verde">Depositado</span>;
    else if (!f.estado || f.estado === 'SIN_DEPOSITO') estado = <span className="gs-insignia">Sin depósito</span>;
  }
  return (
    <>
      <tr>
        <td>{horaDe(f.fecha)}</td>
        <td>{ingreso ? <span className="gs-insignia verde">+ Ingreso</span> : <span className="gs-insignia roja">− Retiro</span>}</td>
        <td className={`num ${ingreso ? 'gs-exito' : 'gs-peligro'}`}>
          {ingreso ? '+' : '-'}
          {dinero(f.monto)}
        </td>
        <td>{f.motivo || '-'}</td>
        <td>{f.banco_nombre || '-'}</td>
        <td>{estado}</td>
        <td>{f.usuario}</td>
      </tr>
      {abierta && (
        <tr>
          <td colSpan={7} style={{ background: 'var(--surface-2)' }}>
            <div className="gs-barra">
              <label className="gs-campo" style={{ flex: 1 }}>
                Nro. Comprobante *
                <input className="gs-input" autoFocus placeholder="Referencia del depósito" value={abierta.referencia} onChange={(e) => onCambiar({ referencia: e.target.value })} />
              </label>
              <span className="gs-campo">
                Imagen comprobante (opcional)
                <button
                  type="button"
                  className="btn btn-secundario gs-chico"
                  onClick={async () => {
                    const file = await elegirArchivo('image/*');
                    if (!file) return;
                    try {
                      onCambiar({ imagen: await reducirComprobante(file) });
                    } catch {
                      toastError('No se pudo procesar la imagen');
                    }
                  }}
                >
                  {abierta.imagen ? 'Imagen cargada' : 'Elegir imagen'}
                </button>
              </span>
              <button type="button" className="btn btn-exito" onClick={onConfirmar}>
                Confirmar Depósito
              </button>
              <button type="button" className="btn btn-secundario" onClick={onCancelar}>
                Cancelar
              </button>
            </div>
          </td>
        </tr>
      )}
    </>
  );
}

function DialogoDeposito({ cajaId, monto, bancos, onCerrar, onHecho }: { cajaId: number; monto: number; bancos: CuentaBanco[]; onCerrar: () => void; onHecho: () => Promise<void> }) {
  const { toastExito, toastError } = useToast();
  const [valor, setValor] = useState(monto.toFixed(2));
  const [banco, setBanco] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const [cuentas, setCuentas] = useState<CuentaBanco[]>(bancos);
  useEffect(() => {
    if (bancos.length === 0) listarCuentasBanco().then(setCuentas, () => {});
  }, [bancos]);
  const n = Number(valor);
  const registrar = async () => {
    if (!banco) return;
    try {
      await registrarDepositoCierre(cajaId, n, banco, referencia.trim() || null);
      toastExito('Depósito registrado');
      await onHecho();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  return (
    <div className="modal-fondo" onClick={onCerrar}>
      <div className="modal" role="dialog" aria-label="Depósito a banco" onClick={(e) => e.stopPropagation()}>
        <h2 className="modal-titulo">🏦 Depósito a banco</h2>
        <p className="gs-nota">Registra el depósito del efectivo contado al banco. Queda atado a esta caja para auditoría.</p>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 10, marginTop: 10 }}>
          <label className="gs-campo">
            Monto a depositar
            <input className="gs-input" type="number" step="0.01" placeholder={valor || '0.00'} value={valor} onChange={(e) => setValor(e.target.value)} />
          </label>
          <label className="gs-campo">
            Cuenta bancaria *
            <select className="gs-select" value={banco ?? ''} onChange={(e) => setBanco(e.target.value ? Number(e.target.value) : null)}>
              <option value="">— Seleccione cuenta —</option>
              {cuentas.map((b) => (
                <option key={b.id} value={b.id}>
                  {b.nombre}
                  {b.numero_cuenta ? ` · ${b.numero_cuenta}` : ''}
                </option>
              ))}
            </select>
          </label>
          <label className="gs-campo">
            Referencia / N° transacción (opcional)
            <input className="gs-input" value={referencia} onChange={(e) => setReferencia(e.target.value)} />
          </label>
          <p className="gs-nota">💡 El depósito queda EN_TRANSITO hasta que se confirme con su comprobante en "Depósitos en tránsito".</p>
        </div>
        <div className="modal-botones">
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={!banco || !valor || !(n > 0)} onClick={() => void registrar()}>
            Registrar depósito
          </button>
        </div>
      </div>
    </div>
  );
}

// Withdrawals and manual income of an open session: their forms, and the
// table of a session's movements, where a deposit in transit is confirmed
// with its voucher when the back end says the row allows it.
import { useState, type ReactNode } from 'react';
import type { CuentaBancoGuardada } from '../../api/bancos';
import type { MovimientoCaja } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { elegirArchivo } from '../../components/archivos';
import { dinero, horaDe } from '../../components/formato';
import { reducirComprobante } from '../../components/reducirComprobante';
import { useToast } from '../../components/Toast';
import { montoMovimiento, sumaMontos } from './reglasCaja';

export function FormRetiro({ bancos, onCancelar, onHecho }: { bancos: CuentaBancoGuardada[]; onCancelar: () => void; onHecho: (m: number) => Promise<void> }) {
  const { toastError } = useToast();
  const [monto, setMonto] = useState('');
  const [motivo, setMotivo] = useState('');
  const [banco, setBanco] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const { ejecutar, hacer, ocupada } = useComando();
  // One withdrawal per press: a second press while it is under way does nothing.
  const registrar = () =>
    hacer(async () => {
      const m = montoMovimiento(monto);
      if (m === null) {
        toastError('Monto inválido');
        return;
      }
      const r = await ejecutar('registrar_retiro', { monto: m, motivo, bancoId: banco, referencia: referencia === '' ? null : referencia });
      if (r.ok) await onHecho(m);
    });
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
        <button type="button" className="btn btn-primario" disabled={ocupada} onClick={() => void registrar()}>
          Registrar Retiro
        </button>
      </div>
    </div>
  );
}

export function FormIngreso({ onCancelar, onHecho }: { onCancelar: () => void; onHecho: (m: number) => Promise<void> }) {
  const { toastError } = useToast();
  const [monto, setMonto] = useState('');
  const [motivo, setMotivo] = useState('');
  const { ejecutar, hacer, ocupada } = useComando();
  const registrar = () =>
    hacer(async () => {
      const m = montoMovimiento(monto);
      if (m === null) {
        toastError('Monto inválido');
        return;
      }
      if (motivo.trim().length < 5) {
        toastError('Motivo: mínimo 5 caracteres');
        return;
      }
      const r = await ejecutar('registrar_ingreso_caja', { monto: m, motivo: motivo.trim() });
      if (r.ok) await onHecho(m);
    });
  return (
    <div className="gs-tarjeta" data-testid="form-ingreso">
      <h3>+ Ingreso Manual a Caja (solo admin)</h3>
      <p className="gs-aviso info">
        💡 Use esta opción para casos especiales: compensar gastos erróneos de cajas cerradas, aportes del dueño, devolver dinero a caja, etc. Quedará registrado
        en el historial con su nombre y motivo.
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
        <button type="button" className="btn btn-primario" disabled={ocupada} onClick={() => void registrar()}>
          Registrar Ingreso
        </button>
      </div>
    </div>
  );
}

export function TablaMovimientos({ filas, onCambio }: { filas: MovimientoCaja[]; onCambio: () => void }) {
  const { toastError } = useToast();
  const { ejecutar } = useComando();
  const [abierta, setAbierta] = useState<{ id: number; referencia: string; imagen: string | null } | null>(null);
  if (filas.length === 0) return null;
  const ingresos = sumaMontos(filas.filter((f) => f.tipo === 'INGRESO'));
  const retiros = sumaMontos(filas.filter((f) => (f.tipo ?? 'RETIRO') !== 'INGRESO'));

  const confirmarFila = async () => {
    if (!abierta) return;
    if (!abierta.referencia.trim()) {
      toastError('Ingrese el número de comprobante');
      return;
    }
    const r = await ejecutar('confirmar_deposito', { retiroId: abierta.id, referencia: abierta.referencia, comprobanteImagen: abierta.imagen }, { exito: 'Depósito confirmado' });
    if (!r.ok) return;
    setAbierta(null);
    onCambio();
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
  abierta: { referencia: string; imagen: string | null } | null;
  onAbrir: () => void;
  onCambiar: (c: { referencia?: string; imagen?: string | null }) => void;
  onCancelar: () => void;
  onConfirmar: () => void;
}

function FilaMovimiento({ f, ingreso, abierta, onAbrir, onCambiar, onCancelar, onConfirmar }: PropsFilaMov) {
  const { toastError } = useToast();
  // The badge names the deposit state; the button is there only when the
  // back end says the row may be confirmed by this user.
  let insignia: ReactNode = null;
  if (f.estado === 'EN_TRANSITO') insignia = <span className="gs-insignia ambar">En tránsito</span>;
  else if (f.estado === 'DEPOSITADO') insignia = <span className="gs-insignia verde">Depositado</span>;
  else if (!f.estado || f.estado === 'SIN_DEPOSITO') insignia = <span className="gs-insignia">Sin depósito</span>;
  const estado: ReactNode = ingreso ? null : (
    <span className="gs-acciones">
      {insignia}
      {f.acciones?.confirmar && (
        <button type="button" className="btn btn-secundario gs-chico" onClick={onAbrir}>
          Confirmar
        </button>
      )}
    </span>
  );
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

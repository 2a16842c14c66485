// An order's advance payments, held in the cash register until the order is
// charged: receiving one, and changing or deleting one as its own actions allow.
import { useState } from 'react';
import type { AbonoServicio } from '../../api/comandos.gen';
import { dinero, etiquetaCodigo, fechaHora, leerNumero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import type { useDialogos } from '../../components/useDialogos';
import { numeroO } from './reglasServicio';
import type { ItemsAbonosOrden } from './useItemsAbonos';
import type { ContextoServicio } from './useServicioTecnico';

const FORMAS_ABONO = [
  { valor: 'EFECTIVO', etiqueta: 'Efectivo' },
  { valor: 'TRANSFER', etiqueta: 'Transferencia' },
  { valor: 'TARJETA', etiqueta: 'Tarjeta' },
];

const nuloSiVacio = (t: string) => (t.trim() === '' ? null : t.trim());

interface FormAbono {
  monto: string;
  forma: string;
  bancoId: number | null;
  referencia: string;
  observacion: string;
}
const ABONO_VACIO: FormAbono = { monto: '', forma: 'EFECTIVO', bancoId: null, referencia: '', observacion: '' };

function CamposAbono({ f, ctx, onCambio }: { f: FormAbono; ctx: ContextoServicio; onCambio: (f: FormAbono) => void }) {
  return (
    <>
      <select
        aria-label="Forma de pago"
        value={f.forma}
        onChange={(e) => onCambio(e.target.value === 'TRANSFER' ? { ...f, forma: e.target.value } : { ...f, forma: e.target.value, bancoId: null, referencia: '' })}
      >
        {FORMAS_ABONO.map((x) => (
          <option key={x.valor} value={x.valor}>
            {x.etiqueta}
          </option>
        ))}
      </select>
      {f.forma === 'TRANSFER' && (
        <>
          <select aria-label="Cuenta bancaria" value={f.bancoId ?? ''} onChange={(e) => onCambio({ ...f, bancoId: e.target.value === '' ? null : Number(e.target.value) })}>
            <option value="">Seleccione...</option>
            {ctx.bancos.map((b) => (
              <option key={b.id ?? b.nombre} value={b.id ?? ''}>
                {b.nombre}
              </option>
            ))}
          </select>
          <input aria-label="Referencia" placeholder="N° de transferencia" value={f.referencia} onChange={(e) => onCambio({ ...f, referencia: e.target.value })} />
        </>
      )}
      <input aria-label="Observación del abono" placeholder="Observación (opcional)" value={f.observacion} onChange={(e) => onCambio({ ...f, observacion: e.target.value })} />
    </>
  );
}

interface Props {
  ordenId: number;
  ctx: ContextoServicio;
  datos: ItemsAbonosOrden;
  recibeAbonos: boolean;
  confirmar: ReturnType<typeof useDialogos>['confirmar'];
}

export default function AbonosOrden({ ordenId, ctx, datos, recibeAbonos, confirmar }: Props) {
  const { toastError } = useToast();
  const { abonos, saldo, cambiar } = datos;
  const [nuevoAbono, setNuevoAbono] = useState<FormAbono | null>(null);
  const [editando, setEditando] = useState<{ id: number; f: FormAbono } | null>(null);

  const recibirAbono = async () => {
    if (!nuevoAbono) return;
    const monto = numeroO(nuevoAbono.monto, 0);
    if (monto <= 0) return toastError('El monto debe ser mayor a 0');
    const ok = await cambiar((e) =>
      e(
        'st_recibir_abono',
        {
          ordenId,
          monto,
          formaPago: nuevoAbono.forma,
          bancoId: nuevoAbono.forma === 'TRANSFER' ? nuevoAbono.bancoId : null,
          referenciaPago: nuloSiVacio(nuevoAbono.referencia),
          observacion: nuloSiVacio(nuevoAbono.observacion),
        },
        { exito: `Abono de ${dinero(monto)} recibido`, avisoError: '' },
      ),
    );
    if (ok) setNuevoAbono(null);
  };

  const guardarAbono = async () => {
    if (!editando) return;
    const monto = leerNumero(editando.f.monto);
    if (!Number.isFinite(monto) || monto <= 0) return toastError('Monto inválido');
    const transfer = editando.f.forma === 'TRANSFER';
    const ok = await cambiar((e) =>
      e(
        'st_editar_abono',
        {
          abonoId: editando.id,
          monto,
          formaPago: editando.f.forma,
          bancoId: transfer ? editando.f.bancoId : null,
          referenciaPago: transfer ? nuloSiVacio(editando.f.referencia) : null,
          observacion: nuloSiVacio(editando.f.observacion),
        },
        { exito: 'Abono actualizado', avisoError: 'Error: ' },
      ),
    );
    if (ok) setEditando(null);
  };

  const eliminarAbono = async (a: AbonoServicio) => {
    if (!(await confirmar({ titulo: 'Eliminar abono', mensaje: `¿Eliminar este abono de ${dinero(a.monto)}? Esta acción no se puede deshacer.`, peligro: true }))) return;
    await cambiar((e) => e('st_eliminar_abono', { abonoId: a.id }, { exito: 'Abono eliminado', avisoError: 'Error: ' }));
  };

  return (
    <>
      <div className="gs-barra">
        <h4>💵 Abonos / Anticipos ({abonos.length})</h4>
        {recibeAbonos && (
          <button type="button" className="btn-fantasma" onClick={() => setNuevoAbono(nuevoAbono ? null : ABONO_VACIO)}>
            {nuevoAbono ? 'Cancelar' : '+ Recibir abono'}
          </button>
        )}
      </div>
      {nuevoAbono && (
        <div className="gs-barra" data-testid="form-abono">
          <input
            aria-label="Monto *"
            inputMode="decimal"
            placeholder={saldo > 0 ? `Máx: ${dinero(saldo)}` : '0.00'}
            value={nuevoAbono.monto}
            onChange={(e) => setNuevoAbono({ ...nuevoAbono, monto: e.target.value })}
          />
          <CamposAbono f={nuevoAbono} ctx={ctx} onCambio={setNuevoAbono} />
          <button type="button" className="btn btn-primario" onClick={() => void recibirAbono()}>
            Confirmar abono
          </button>
        </div>
      )}
      {abonos.length === 0 ? (
        <p className="gs-vacio">Sin abonos registrados.</p>
      ) : (
        <ul className="st-abonos" data-testid="abonos-orden">
          {abonos.map((a) => (
            <li key={a.id}>
              <strong className={a.estado === 'HOLDING' ? 'st-holding' : a.estado === 'APLICADO' ? 'st-ok' : 'st-tenue'}>{dinero(a.monto)}</strong>
              {` · ${a.forma_pago}`}
              {a.banco_nombre ? ` · ${a.banco_nombre}` : ''}
              {a.referencia_pago ? ` · ref: ${a.referencia_pago}` : ''} {a.observacion ?? ''} <span className="st-chip">{etiquetaCodigo(a.estado)}</span>{' '}
              <span className="st-tenue">{fechaHora(a.fecha)}</span>
              {a.acciones?.editar && (
                <button
                  type="button"
                  className="btn-fantasma"
                  title="Editar este abono (solo en HOLDING)"
                  onClick={() =>
                    setEditando({
                      id: a.id,
                      f: { monto: String(a.monto), forma: a.forma_pago, bancoId: a.banco_id ?? null, referencia: a.referencia_pago ?? '', observacion: a.observacion ?? '' },
                    })
                  }
                >
                  ✏ Editar
                </button>
              )}
              {a.acciones?.eliminar && (
                <button type="button" className="btn-fantasma" title="Eliminar este abono (solo en HOLDING)" onClick={() => void eliminarAbono(a)}>
                  🗑 Eliminar
                </button>
              )}
              {editando?.id === a.id && (
                <div className="st-resaltado" data-testid="editar-abono">
                  <p>Editando abono: solo se modifica un abono aún retenido para la orden</p>
                  <div className="gs-barra">
                    <input aria-label="Monto" inputMode="decimal" value={editando.f.monto} onChange={(e) => setEditando({ ...editando, f: { ...editando.f, monto: e.target.value } })} />
                    <CamposAbono f={editando.f} ctx={ctx} onCambio={(f) => setEditando({ ...editando, f })} />
                    <button type="button" className="btn btn-primario" onClick={() => void guardarAbono()}>
                      Guardar cambios
                    </button>
                    <button type="button" className="btn btn-secundario" onClick={() => setEditando(null)}>
                      Cancelar
                    </button>
                  </div>
                </div>
              )}
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

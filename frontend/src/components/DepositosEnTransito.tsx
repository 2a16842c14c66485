// Deposits on their way to the bank, waiting for someone to confirm them with
// the bank's reference (and, optionally, a picture of the voucher). Shown to
// administrators and holders of confirmar_depositos only; used by the cash
// register screen and by any screen that follows bank money.
import { useEffect, useRef, useState } from 'react';
import type { DepositoEnTransito } from '../api/comandos.gen';
import { useSesion } from '../app/sesion';
import { useComando } from '../api/useComando';
import { elegirArchivo } from './archivos';
import { dinero, fechaHora } from './formato';
import './gestion.css';
import { reducirComprobante } from './reducirComprobante';
import { useToast } from './Toast';

// `recarga` changes whenever the list should be read again.
export default function DepositosEnTransito({ compacto = false, recarga = 0 }: { compacto?: boolean; recarga?: number }) {
  const { esAdmin, tienePermiso } = useSesion();
  const puede = esAdmin || tienePermiso('confirmar_depositos');
  const { toastError } = useToast();
  // Only someone who may confirm them reads them; one that cannot be read
  // shows none.
  const lectura = useComando('listar_depositos_en_transito', {}, { omitir: !puede });
  const filas: DepositoEnTransito[] | null = lectura.error !== null ? [] : (lectura.datos ?? null);
  const { ejecutar, ocupada, recargar } = lectura;
  const [abierta, setAbierta] = useState<{ id: number; referencia: string; imagen: string | null } | null>(null);

  // The caller asks for a new reading by changing `recarga`.
  const previa = useRef(recarga);
  useEffect(() => {
    if (recarga === previa.current) return;
    previa.current = recarga;
    recargar();
  }, [recarga, recargar]);

  const marcar = async () => {
    if (!abierta) return;
    if (!abierta.referencia.trim()) {
      toastError('Ingrese el número de comprobante / referencia');
      return;
    }
    const args = { retiroId: abierta.id, referencia: abierta.referencia.trim(), comprobanteImagen: abierta.imagen };
    const r = await ejecutar('confirmar_deposito', args, { exito: 'Depósito confirmado' });
    if (!r.ok) return;
    setAbierta(null);
    window.dispatchEvent(new CustomEvent('zarquentovila:caja-cambio', { detail: { evento: 'deposito' } }));
  };

  if (!puede) return null;
  const total = (filas ?? []).reduce((s, f) => s + f.monto, 0);

  return (
    <div
      className="gs-tarjeta"
      data-testid="depositos-en-transito"
      style={{ marginBottom: compacto ? 8 : 0, borderColor: filas && filas.length > 0 ? 'var(--warning)' : undefined, padding: '14px 18px' }}
    >
      <div className="gs-barra" style={{ justifyContent: 'space-between' }}>
        <b>🏦 Depósitos en tránsito{filas ? ` (${filas.length})` : ''}</b>
        {filas && filas.length > 0 && <b className="gs-advertencia">{dinero(total)}</b>}
      </div>
      {filas === null ? (
        <p className="gs-nota">Cargando...</p>
      ) : filas.length === 0 ? (
        <p className="gs-nota">No hay depósitos pendientes de confirmar.</p>
      ) : (
        <div className="gs-marco-tabla" style={{ marginTop: 10 }}>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Fecha</th>
                <th className="num">Monto</th>
                <th>Banco</th>
                <th>Motivo</th>
                <th>Cajero</th>
                <th>Acción</th>
              </tr>
            </thead>
            <tbody>
              {filas.map((f) => (
                <FilaDeposito
                  key={f.id}
                  f={f}
                  abierta={abierta?.id === f.id ? abierta : null}
                  guardando={ocupada}
                  onAbrir={() => setAbierta({ id: f.id, referencia: f.referencia ?? '', imagen: null })}
                  onCambiar={(c) => setAbierta((a) => (a ? { ...a, ...c } : a))}
                  onCancelar={() => setAbierta(null)}
                  onMarcar={() => void marcar()}
                  onErrorImagen={() => toastError('No se pudo procesar la imagen')}
                />
              ))}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

interface PropsFila {
  f: DepositoEnTransito;
  abierta: { referencia: string; imagen: string | null } | null;
  guardando: boolean;
  onAbrir: () => void;
  onCambiar: (c: { referencia?: string; imagen?: string | null }) => void;
  onCancelar: () => void;
  onMarcar: () => void;
  onErrorImagen: () => void;
}

function FilaDeposito({ f, abierta, guardando, onAbrir, onCambiar, onCancelar, onMarcar, onErrorImagen }: PropsFila) {
  return (
    <>
      <tr>
        <td>{fechaHora(f.fecha)}</td>
        <td className="num gs-peligro">{dinero(f.monto)}</td>
        <td>{f.banco_nombre || '-'}</td>
        <td>{f.motivo || '-'}</td>
        <td>{f.usuario}</td>
        <td>
          <button type="button" className="btn btn-secundario gs-chico" onClick={onAbrir}>
            Confirmar
          </button>
        </td>
      </tr>
      {abierta && (
        <tr>
          <td colSpan={6} style={{ background: 'var(--surface-2)' }}>
            <div className="gs-barra">
              <label className="gs-campo" style={{ flex: 1 }}>
                N° de comprobante / referencia bancaria *
                <input className="gs-input" autoFocus value={abierta.referencia} onChange={(e) => onCambiar({ referencia: e.target.value })} />
              </label>
              <span className="gs-campo">
                Comprobante (opcional)
                <button
                  type="button"
                  className="btn btn-secundario gs-chico"
                  onClick={async () => {
                    const file = await elegirArchivo('image/*');
                    if (!file) return;
                    try {
                      onCambiar({ imagen: await reducirComprobante(file) });
                    } catch {
                      onErrorImagen();
                    }
                  }}
                >
                  {abierta.imagen ? <img src={abierta.imagen} alt="" style={{ height: 40 }} /> : 'Elegir imagen'}
                </button>
              </span>
              <button type="button" className="btn btn-exito" disabled={guardando} onClick={onMarcar}>
                {guardando ? '...' : '✓ Marcar depositado'}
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

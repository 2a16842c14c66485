// The deposit to the bank of the cash counted at a closing: it stays in
// transit, tied to the session, until it is confirmed with its voucher.
import { useState } from 'react';
import { useCuentasBanco, type CuentaBancoGuardada } from '../../api/bancos';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';

export default function DialogoDeposito({ cajaId, monto, bancos, onCerrar, onHecho }: { cajaId: number; monto: number; bancos: CuentaBancoGuardada[]; onCerrar: () => void; onHecho: () => Promise<void> }) {
  const [valor, setValor] = useState(monto.toFixed(2));
  const [banco, setBanco] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  // The accounts the screen already read, else its own reading of them.
  const leidas = useCuentasBanco({ omitir: bancos.length > 0 });
  const cuentas = bancos.length > 0 ? bancos : leidas;
  const { ejecutar, hacer, ocupada } = useComando();
  const n = Number(valor);
  const registrar = () =>
    hacer(async () => {
      if (!banco) return;
      const r = await ejecutar(
        'registrar_deposito_cierre',
        { cajaId, monto: n, bancoId: banco, referencia: referencia.trim() || null, comprobanteImagen: null },
        { exito: 'Depósito registrado' },
      );
      if (r.ok) await onHecho();
    });
  return (
    <Dialogo
      titulo="🏦 Depósito a banco"
      etiqueta="Depósito a banco"
      onCerrar={onCerrar}
      modal={false}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={ocupada || !banco || !valor || !(n > 0)} onClick={() => void registrar()}>
            Registrar depósito
          </button>
        </>
      }
    >
      <p className="gs-nota">Aquí se registra el depósito del efectivo contado al banco. Queda atado a esta caja para auditoría.</p>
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
    </Dialogo>
  );
}

// A partial payment on an open order: held against it until the order is
// charged, it needs the cash session open like any money coming in.
import { useState } from 'react';
import { useComando } from '../../api';
import type { CuentaBancoGuardada } from '../../api/bancos';
import type { PedidoDetalle } from '../../api/restaurante';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { saldoDe, validarAbono } from './reglasRestaurante';

const FORMAS_ABONO: [string, string][] = [
  ['EFECTIVO', 'Efectivo'],
  ['TRANSFER', 'Transferencia'],
  ['TARJETA', 'Tarjeta'],
];

export function DialogoAbono({
  detalle,
  cuentas,
  onRegistrado,
  onCerrar,
}: {
  detalle: PedidoDetalle;
  cuentas: CuentaBancoGuardada[];
  onRegistrado: () => void;
  onCerrar: () => void;
}) {
  const { toastError, toastWarning } = useToast();
  const { ejecutar, hacer, ocupada: guardando } = useComando();
  const [monto, setMonto] = useState(saldoDe(detalle).toFixed(2));
  const [forma, setForma] = useState('EFECTIVO');
  const [bancoId, setBancoId] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');

  const registrar = async () => {
    if (guardando) return;
    const v = validarAbono(monto, detalle.total, detalle.total_abonado, forma, bancoId);
    if (!v.ok) {
      (v.advertencia ? toastWarning : toastError)(v.mensaje);
      return;
    }
    const prefijo = 'No se pudo registrar el abono: ';
    await hacer(async () => {
      const caja = await ejecutar('obtener_caja_abierta', {}, { avisoError: null });
      if (!caja.ok) {
        toastError('Error verificando caja');
        return;
      }
      if (!caja.datos) {
        toastError('Debe abrir una caja antes de recibir abonos');
        return;
      }
      const ref = referencia.trim();
      const r = await ejecutar(
        'rest_registrar_abono',
        { pedidoId: detalle.pedido.id ?? 0, monto: v.monto, formaPago: forma, bancoId: forma === 'TRANSFER' ? bancoId : null, referenciaPago: ref === '' ? null : ref },
        { avisoError: prefijo, exito: (d) => `Abono de ${dinero(v.monto)} registrado · Saldo ${dinero(d.saldo)}` },
      );
      if (r.ok) onRegistrado();
    }, { avisoError: prefijo });
  };

  return (
    <Dialogo
      titulo="Registrar pago parcial"
      onCerrar={guardando ? undefined : onCerrar}
      ancho={440}
      botones={
        <>
          <button type="button" className="btn btn-secundario rs-toque" disabled={guardando} onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={guardando} onClick={() => void registrar()}>
            {guardando ? 'Guardando…' : 'Registrar abono'}
          </button>
        </>
      }
    >
      <p className="gs-nota">
        {detalle.mesa_nombre} · Saldo actual: <b>{dinero(saldoDe(detalle))}</b>
      </p>
      <label className="gs-campo">
        Monto del abono
        <input className="gs-input rs-toque" inputMode="decimal" placeholder="0.00" autoFocus value={monto} onChange={(e) => setMonto(e.target.value)} />
      </label>
      <label className="gs-campo">
        Forma de pago
        <select className="gs-select rs-toque" value={forma} onChange={(e) => setForma(e.target.value)}>
          {FORMAS_ABONO.map(([v, t]) => (
            <option key={v} value={v}>
              {t}
            </option>
          ))}
        </select>
      </label>
      {forma === 'TRANSFER' && (
        <label className="gs-campo">
          Cuenta bancaria
          <select className="gs-select rs-toque" value={bancoId ?? ''} onChange={(e) => setBancoId(e.target.value === '' ? null : Number(e.target.value))}>
            <option value="">Seleccione cuenta…</option>
            {cuentas.map((c) => (
              <option key={c.id} value={c.id}>
                {c.nombre}
                {c.numero_cuenta ? ` — ${c.numero_cuenta}` : ''}
              </option>
            ))}
          </select>
        </label>
      )}
      {(forma === 'TRANSFER' || forma === 'TARJETA') && (
        <label className="gs-campo">
          Referencia
          <input
            className="gs-input rs-toque"
            placeholder={forma === 'TARJETA' ? 'Voucher (opcional)' : 'Referencia (opcional)'}
            value={referencia}
            onChange={(e) => setReferencia(e.target.value)}
          />
        </label>
      )}
    </Dialogo>
  );
}

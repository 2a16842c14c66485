// How the guest pays what is charged: cash, card or credit at once, or a
// transfer with its bank account and reference. Only the choice is made
// here; the panel charges it.
import { useState } from 'react';
import type { CuentaBancoGuardada } from '../../api/bancos';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { avisoSinSeries, SeriesDelCobro, seriesAEnviar, type SeriesElegidas, type UnidadesPorSerie } from '../PuntoDeVenta/Dialogos';
import type { EleccionPago } from './reglasRestaurante';

export function DialogoCobro({
  monto,
  cuentas,
  requiereReferencia,
  porSerie = [],
  liberaMesa,
  onElegir: elegirForma,
  onCerrar,
}: {
  monto: number;
  // Whether this charge closes the order and frees its table, as the back end
  // says (a part of a split bill that is not the last leaves it open).
  liberaMesa: boolean;
  cuentas: CuentaBancoGuardada[];
  requiereReferencia: boolean;
  // The products sold by serial in what is charged: their serials are asked for first.
  porSerie?: UnidadesPorSerie[];
  onElegir: (e: EleccionPago) => void;
  onCerrar: () => void;
}) {
  const { toastError } = useToast();
  const [elegidas, setElegidas] = useState<SeriesElegidas>({});
  const onElegir = (e: EleccionPago) => {
    const falta = avisoSinSeries(porSerie, elegidas);
    if (falta) {
      toastError(falta);
      return;
    }
    elegirForma(porSerie.length > 0 ? { ...e, series: seriesAEnviar(porSerie, elegidas) } : e);
  };
  const activas = cuentas.filter((c) => c.activa);
  const [transfer, setTransfer] = useState(false);
  const [bancoId, setBancoId] = useState<number | null>(activas[0]?.id ?? null);
  const [referencia, setReferencia] = useState('');

  const confirmarTransfer = () => {
    if (activas.length > 0 && bancoId === null) {
      toastError('Seleccione la cuenta bancaria');
      return;
    }
    const ref = referencia.trim();
    if (requiereReferencia && ref === '') {
      toastError('La referencia es obligatoria para transferencias (configurado en Cuentas Bancarias)');
      return;
    }
    onElegir({ forma: 'TRANSFER', bancoId, referencia: ref === '' ? null : ref });
  };

  if (transfer) {
    return (
      <Dialogo
        titulo={`🏦 Cobrar por transferencia ${dinero(monto)}`}
        onCerrar={onCerrar}
        ancho={480}
        botones={
          <>
            <button type="button" className="btn btn-secundario rs-toque" onClick={() => setTransfer(false)}>
              ← Volver
            </button>
            <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
              Cancelar
            </button>
            <button type="button" className="btn btn-primario rs-toque" onClick={confirmarTransfer}>
              Confirmar transferencia
            </button>
          </>
        }
      >
        {activas.length > 0 ? (
          <label className="gs-campo">
            Cuenta bancaria de destino
            <select className="gs-select rs-toque" value={bancoId ?? ''} onChange={(e) => setBancoId(e.target.value === '' ? null : Number(e.target.value))}>
              {activas.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.nombre}
                  {c.numero_cuenta ? ` — ${c.numero_cuenta}` : ''}
                </option>
              ))}
            </select>
          </label>
        ) : (
          <p className="gs-aviso advertencia">
            ⚠ No hay cuentas bancarias configuradas. Igual puede registrar la transferencia ingresando solo la referencia. Para mejor control, ve a
            Configuración → Cuentas Bancarias.
          </p>
        )}
        <label className="gs-campo">
          Referencia / N° comprobante{requiereReferencia ? ' *' : ''}
          <input
            className="gs-input rs-toque"
            placeholder="Ej: TRX-0012345"
            value={referencia}
            onChange={(e) => setReferencia(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') confirmarTransfer();
            }}
          />
        </label>
        {!requiereReferencia && <p className="gs-nota">Opcional, pero recomendado para verificación posterior.</p>}
        <p className="gs-nota">La transferencia se registra en los movimientos bancarios y puede quedar pendiente hasta que un administrador la confirme.</p>
      </Dialogo>
    );
  }

  return (
    <Dialogo
      titulo={`Cobrar ${dinero(monto)}`}
      onCerrar={onCerrar}
      ancho={460}
      botones={
        <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
          Cancelar
        </button>
      }
    >
      <SeriesDelCobro porSerie={porSerie} elegidas={elegidas} onCambio={setElegidas} />
      <p className="gs-nota">
        {liberaMesa
          ? 'Seleccione la forma de pago. Se generará una nota de venta y la mesa quedará libre.'
          : 'Seleccione la forma de pago. Se generará una nota de venta por esta parte; la mesa sigue abierta hasta cobrar las demás partes.'}
      </p>
      <div className="rs-formas">
        <button type="button" className="rs-forma" onClick={() => onElegir({ forma: 'EFECTIVO', bancoId: null, referencia: null })}>
          💵 Efectivo
        </button>
        <button type="button" className="rs-forma" onClick={() => onElegir({ forma: 'TARJETA', bancoId: null, referencia: null })}>
          💳 Tarjeta
        </button>
        <button type="button" className="rs-forma" onClick={() => setTransfer(true)}>
          🏦 Transferencia
        </button>
        <button type="button" className="rs-forma" onClick={() => onElegir({ forma: 'CREDITO', bancoId: null, referencia: null })}>
          📋 Crédito
        </button>
      </div>
    </Dialogo>
  );
}

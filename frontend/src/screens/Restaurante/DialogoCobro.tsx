// How the guest pays what is charged: cash, card or credit at once, or a
// transfer with its bank account and reference. Only the choice is made
// here; the panel charges it.
import { useState } from 'react';
import type { CuentaBancoGuardada } from '../../api/bancos';
import type { SerieDisponible } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { SelectorSerie } from '../PuntoDeVenta/Dialogos';
import type { EleccionPago, UnidadesPorSerie } from './reglasRestaurante';

export function DialogoCobro({
  monto,
  cuentas,
  requiereReferencia,
  porSerie = [],
  onElegir: elegirForma,
  onCerrar,
}: {
  monto: number;
  cuentas: CuentaBancoGuardada[];
  requiereReferencia: boolean;
  // The products sold by serial in what is charged: their serials are asked for first.
  porSerie?: UnidadesPorSerie[];
  onElegir: (e: EleccionPago) => void;
  onCerrar: () => void;
}) {
  const { toastError } = useToast();
  const { leer } = useComando();
  const [elegidas, setElegidas] = useState<Record<number, string[]>>({});
  const [escogiendo, setEscogiendo] = useState<{ u: UnidadesPorSerie; disponibles: SerieDisponible[] } | null>(null);
  const faltan = porSerie.filter((u) => (elegidas[u.productoId]?.length ?? 0) !== u.unidades);
  const escoger = async (u: UnidadesPorSerie) => {
    const disponibles = await leer('series_disponibles', { productoId: u.productoId });
    if (disponibles) setEscogiendo({ u, disponibles });
  };
  const onElegir = (e: EleccionPago) => {
    if (faltan.length > 0) {
      toastError(`Escoja antes las series de: ${faltan.map((u) => u.nombre).join(', ')}.`);
      return;
    }
    elegirForma(porSerie.length > 0 ? { ...e, series: porSerie.map((u) => ({ producto_id: u.productoId, seriales: elegidas[u.productoId] ?? [] })) } : e);
  };
  const seccionSeries = porSerie.length > 0 && (
    <div className="gs-campo">
      {porSerie.map((u) => {
        const suyas = elegidas[u.productoId] ?? [];
        return (
          <div key={u.productoId} className="gs-barra">
            <span>
              {u.nombre}: {suyas.length > 0 ? suyas.join(', ') : 'sin series'}
            </span>
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => void escoger(u)}>
              🔢 Número de serie ({suyas.length} de {u.unidades})
            </button>
          </div>
        );
      })}
      {escogiendo && (
        <SelectorSerie
          nombre={escogiendo.u.nombre}
          unidades={escogiendo.u.unidades}
          series={escogiendo.disponibles}
          onCerrar={() => setEscogiendo(null)}
          onElegir={(seriales) => {
            setElegidas((x) => ({ ...x, [escogiendo.u.productoId]: seriales }));
            setEscogiendo(null);
          }}
        />
      )}
    </div>
  );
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
      {seccionSeries}
      <p className="gs-nota">Seleccione la forma de pago. Se generará una nota de venta y la mesa quedará libre.</p>
      <div className="rs-formas">
        <button type="button" className="rs-forma" onClick={() => onElegir({ forma: 'EFECTIVO', bancoId: null, referencia: null })}>
          💵 Efectivo
        </button>
        <button type="button" className="rs-forma" onClick={() => onElegir({ forma: 'TARJETA', bancoId: null, referencia: null })}>
          💳 Tarjeta
        </button>
        <button type="button" className="rs-forma" onClick={() => setTransfer(true)}>
          🏦 Transfer.
        </button>
        <button type="button" className="rs-forma" onClick={() => onElegir({ forma: 'CREDITO', bancoId: null, referencia: null })}>
          📋 Crédito
        </button>
      </div>
    </Dialogo>
  );
}

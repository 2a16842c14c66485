// Splitting the bill in equal parts, each charged on its own with its own
// way of paying; held partial payments are already paid, so the parts share
// the balance.
import { useState } from 'react';
import { useComando } from '../../api';
import { useUltimaRespuesta } from '../../api/useComando';
import type { PedidoDetalle } from '../../api/restaurante';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { cuotaParte, limitarPartes, partesIniciales, saldoDe, textoDivision } from './reglasRestaurante';

export function DialogoDividir({ detalle, onDividida, onCerrar }: { detalle: PedidoDetalle; onDividida: () => void; onCerrar: () => void }) {
  const { toastWarning } = useToast();
  const { ejecutar, ocupada } = useComando();
  const [partes, setPartes] = useState(() => partesIniciales(detalle.pedido.comensales));
  const [texto, setTexto] = useState(String(partes));
  const abonado = detalle.total_abonado > 0.001;
  const base = saldoDe(detalle);
  // What each part will pay is the back end's split of the order, not a
  // division of the balance here: the parts' sales may differ by a cent or two.
  const vistaQ = useComando('rest_vista_division', { pedidoId: detalle.pedido.id ?? 0, nPartes: partes });
  const vista = useUltimaRespuesta(vistaQ.datos);
  const poner = (n: number) => {
    const v = limitarPartes(n);
    setPartes(v);
    setTexto(String(v));
  };
  const dividir = async () => {
    if (detalle.items.length === 0) {
      toastWarning('El pedido no tiene ítems para dividir');
      return;
    }
    if (ocupada) return;
    const r = await ejecutar('rest_dividir_cuenta', { pedidoId: detalle.pedido.id ?? 0, nPartes: partes }, { avisoError: 'No se pudo dividir: ', exito: textoDivision });
    if (r.ok) onDividida();
  };
  return (
    <Dialogo
      titulo="✂️ Dividir cuenta"
      onCerrar={onCerrar}
      ancho={440}
      botones={
        <>
          <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={ocupada} onClick={() => void dividir()}>
            ✂️ Dividir en {partes}
          </button>
        </>
      }
    >
      <p className="gs-nota">Cada parte se cobra de forma independiente con su propia forma de pago.</p>
      <div className="gs-linea">
        <span>Total pedido</span>
        <b>{dinero(detalle.total)}</b>
      </div>
      {abonado && (
        <>
          <div className="gs-linea">
            <span>Abonado (parcial)</span>
            <span>− {dinero(detalle.total_abonado)}</span>
          </div>
          <div className="gs-linea">
            <span>Saldo a dividir</span>
            <b>{dinero(base)}</b>
          </div>
        </>
      )}
      <div className="rs-partes">
        <span>Número de partes</span>
        <button type="button" className="btn btn-secundario rs-toque" aria-label="Menos partes" onClick={() => poner(partes - 1)}>
          −
        </button>
        <input
          className="gs-input rs-toque rs-partes-n"
          type="number"
          aria-label="Número de partes"
          min={2}
          max={20}
          value={texto}
          onChange={(e) => {
            setTexto(e.target.value);
            if (e.target.value.trim() !== '') setPartes(limitarPartes(Number(e.target.value)));
          }}
          onBlur={() => setTexto(String(partes))}
        />
        <button type="button" className="btn btn-secundario rs-toque" aria-label="Más partes" onClick={() => poner(partes + 1)}>
          +
        </button>
      </div>
      <div className="gs-linea total">
        <span>Cada parte paga</span>
        <b data-testid="cuota-parte">{vistaQ.error ?? cuotaParte(vista?.partes ?? [])}</b>
      </div>
      {detalle.items.some((it) => it.requiere_serie) && (
        <p className="gs-nota" data-testid="division-por-serie">
          Lo que se vende por número de serie no se parte: cada unidad va entera a una parte, que la paga completa; el resto se reparte para igualar las partes.
        </p>
      )}
      <p className="gs-aviso advertencia">
        ⚠️ <b>Nota:</b> Cada sub-cuenta genera una nota de venta independiente. La división puede cancelarse mientras NINGUNA sub-cuenta esté cobrada.
      </p>
    </Dialogo>
  );
}

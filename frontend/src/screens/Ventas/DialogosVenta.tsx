// The dialogs of the sales list that act on a sale: the void of a whole sale
// and the SRI payment form of a credited amount. The sale's detail, the
// credit note or return and the credit-note viewer have files of their own.
import { useState } from 'react';
import type { Venta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { esPresupuesto, nombreDocumento } from './reglasVentas';

// --- Void ------------------------------------------------------------------------------

export function DialogoAnular({ venta, onCerrar, onHecho }: { venta: Venta; onCerrar: () => void; onHecho: () => void }) {
  const { ejecutar, ocupada } = useComando();
  const [motivo, setMotivo] = useState('');
  const [devuelto, setDevuelto] = useState(true);
  const forma = (venta.forma_pago ?? '').toUpperCase();
  const total = dinero(venta.total);
  const esTransfer = forma === 'TRANSFER' || forma === 'TRANSFERENCIA';
  const linea =
    forma === 'EFECTIVO'
      ? `💵 EFECTIVO — ${total}`
      : esTransfer
        ? `🏦 TRANSFERENCIA — ${total}`
        : forma === 'CREDITO'
          ? `📒 CRÉDITO — ${total} pendiente`
          : forma === 'MIXTO'
            ? `🔀 MIXTO — ${total}`
            : `${venta.forma_pago || '?'} — ${total}`;

  const anular = async () => {
    const nombre = nombreDocumento(venta);
    const r = await ejecutar(
      'anular_venta',
      { ventaId: venta.id ?? 0, motivo: motivo.trim(), efectivoDevuelto: devuelto },
      { exito: `${nombre} ${venta.numero} ${nombre === 'Borrador' ? 'anulado' : 'anulada'}` },
    );
    if (r.ok) onHecho();
  };

  const motivoCampo = (
    <label className="gs-campo">
      <span>
        Motivo de la anulación <span className="gs-peligro">*</span>
      </span>
      <textarea
        className="gs-textarea"
        rows={3}
        autoFocus
        aria-label="Motivo de la anulación"
        placeholder="Ej: Venta duplicada, error del cajero, cliente canceló..."
        value={motivo}
        onChange={(e) => setMotivo(e.target.value)}
      />
    </label>
  );
  const botones = (
    <div className="modal-botones">
      <button type="button" className="btn btn-secundario" onClick={onCerrar}>
        Cancelar
      </button>
      <button type="button" className="btn btn-peligro" disabled={!motivo.trim() || ocupada} onClick={() => void anular()}>
        Confirmar anulación
      </button>
    </div>
  );

  // A quotation or a draft took neither goods nor money: its void only marks it.
  if (esPresupuesto(venta)) {
    const nombre = nombreDocumento(venta).toLowerCase();
    return (
      <Dialogo clase="vd-modal" botonCerrar titulo={`⚠ Anular ${nombreDocumento(venta)} ${venta.numero}`} ancho={520} onCerrar={onCerrar}>
        <div className="vd-bloque" data-testid="anular-presupuesto">
          Al confirmar, {nombre === 'borrador' ? 'el borrador queda anulado' : 'la cotización queda anulada'}. No se mueve el stock ni la caja: {nombre === 'borrador' ? 'un borrador' : 'una cotización'} no
          tomó productos ni dinero.
        </div>
        {motivoCampo}
        {botones}
      </Dialogo>
    );
  }

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`⚠ Anular ${nombreDocumento(venta)} ${venta.numero}`} ancho={520} onCerrar={onCerrar}>
      <div className="gs-seccion vd-bloque">
        Forma de pago original: <strong>{linea}</strong>
      </div>
      <div className="vd-bloque">
        Al confirmar se hará:
        <ul>
          <li>
            Marca la venta como <strong>ANULADA</strong>
          </li>
          <li>
            📦 <strong>Reintegra el stock</strong> de cada producto al inventario
          </li>
          {forma === 'CREDITO' && (
            <li>
              📒 <strong>Elimina la cuenta por cobrar</strong> — la deuda del cliente queda en $0
            </li>
          )}
          {forma === 'EFECTIVO' && <li>💵 Descuenta la caja según lo que marque abajo</li>}
          {esTransfer && (
            <li>
              🏦 El registro bancario <strong>desaparece automáticamente</strong> del listado de movimientos.{' '}
              <em>Usted debe hacer la transferencia inversa al cliente desde la aplicación de su banco</em>: Zarquentovila no controla su banco.
            </li>
          )}
          {forma === 'MIXTO' && <li>🔀 Procesa cada parte según su forma de pago (efectivo, transferencia, crédito)</li>}
        </ul>
        <em>⚠ No se puede deshacer. Si solo quiere devolver parte de los productos, use "Devolver" en lugar de anular.</em>
      </div>
      {motivoCampo}
      {(forma === 'EFECTIVO' || forma === 'MIXTO') && (
        <div className="gs-aviso advertencia vd-bloque">
          💵 {forma === 'MIXTO' ? 'Esta venta tuvo efectivo (parcial)' : 'Esta venta fue en EFECTIVO'}
          <label className="gs-marca">
            <input type="checkbox" checked={devuelto} onChange={(e) => setDevuelto(e.target.checked)} /> Ya se devolvió el efectivo al cliente
          </label>
          <div className="gs-nota">✅ Marcado: la caja se ajusta restando el efectivo (caso normal — cliente recibió el dinero).</div>
          <div className="gs-nota">⬜ Desmarcado: el efectivo queda en caja como sobrante (anulación contable, cliente nunca lo recibió).</div>
        </div>
      )}
      {esTransfer && (
        <div className="gs-aviso info vd-bloque">
          <strong>🏦 Recordatorio: devolución manual al cliente</strong>
          <div>
            Al anular, esta entrada desaparece de Movimientos Bancarios automáticamente. Pero el dinero <strong>sigue en su cuenta bancaria</strong>. Hágale
            la transferencia inversa al cliente desde la aplicación de su banco para devolverle el dinero. Zarquentovila no puede mover dinero en su cuenta.
          </div>
        </div>
      )}
      {forma === 'CREDITO' && (
        <div className="gs-aviso info vd-bloque">
          <strong>📒 Esta venta era a crédito</strong>
          <div>
            Al anular se elimina la cuenta por cobrar entera ({total}). Si el cliente ya abonó algo a esta cuenta, la venta no se anula: registre una devolución (nota de crédito), que rebaja lo que aún debe y devuelve lo abonado.
          </div>
        </div>
      )}
      {botones}
    </Dialogo>
  );
}

// --- SRI payment form of a credited amount -----------------------------------------------------

export const CODIGOS_FORMA_PAGO_SRI: [string, string][] = [
  ['20', '20 - Otros con sistema financiero (transferencia, cheque)'],
  ['01', '01 - Sin sistema financiero (efectivo)'],
  ['19', '19 - Tarjeta de crédito'],
  ['16', '16 - Tarjeta de débito'],
  ['17', '17 - Dinero electrónico'],
  ['18', '18 - Tarjeta prepago'],
  ['21', '21 - Endoso de títulos'],
];

export function DialogoFormaPagoSri({
  numero,
  codigo,
  onCodigo,
  onCancelar,
  onEmitir,
}: {
  numero: string;
  codigo: string;
  onCodigo: (c: string) => void;
  onCancelar: () => void;
  onEmitir: () => void;
}) {
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Forma de pago para el SRI - ${numero}`} ancho={480} onCerrar={onCancelar}>
      <p>
        Esta venta tiene un monto a <strong>crédito</strong>. El SRI requiere indicar con que método se cobrará ese monto. Aparecerá en el RIDE de la factura.
      </p>
      <label className="gs-campo">
        <span>Forma de pago a registrar:</span>
        <select className="gs-select" value={codigo} onChange={(e) => onCodigo(e.target.value)}>
          {CODIGOS_FORMA_PAGO_SRI.map(([v, t]) => (
            <option key={v} value={v}>
              {t}
            </option>
          ))}
        </select>
      </label>
      <p className="gs-nota">💡 Si no esta seguro, deje "20 - Otros con sistema financiero". Es el código más genérico y aceptado por el SRI para cobros a crédito.</p>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCancelar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" onClick={onEmitir}>
          Emitir Factura
        </button>
      </div>
    </Dialogo>
  );
}

// The opening card: the last closing's figures, the amount counted now, and
// the explanation of a difference between them.
import type { UltimoCierre } from '../../api/comandos.gen';
import { dinero, fechaHora } from '../../components/formato';
import { hayDiferencia } from './reglasCaja';
import type { AperturaCaja } from './useAperturaCaja';

export default function TarjetaApertura({ cajero, anterior, apertura: a }: { cajero: string | undefined; anterior: UltimoCierre | null; apertura: AperturaCaja }) {
  const { montoInicial, difApertura, tipoExcedente } = a;
  return (
    <div className="cj-centro">
      <div className="gs-tarjeta cj-tarjeta">
        <h3>Abrir Caja</h3>
        <p className="gs-secundario">
          Cajero: <b>{cajero}</b>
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
            <div>Fecha: {fechaHora(anterior.cerrada_at)}</div>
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
            onChange={(e) => a.setMontoInicial(e.target.value)}
            onKeyDown={(e) => e.key === 'Enter' && void a.abrir()}
          />
        </label>
        {anterior && montoInicial !== '' && hayDiferencia(difApertura) && (
          <div className={`gs-aviso ${difApertura > 0 ? 'advertencia' : 'peligro'}`} style={{ marginTop: 12 }} data-testid="diferencia-apertura">
            {difApertura > 0 ? '💰' : '⚠'} Diferencia: {dinero(difApertura)} (esperado: {dinero(a.referencia)} → apertura: {dinero(a.monto)})
          </div>
        )}
        {anterior && montoInicial !== '' && difApertura > 0.01 && (
          <div style={{ marginTop: 12 }}>
            <p className="gs-negrita">¿Cómo registrar este excedente de {dinero(difApertura)}?</p>
            <div className="cj-opciones">
              <button type="button" className={`cj-opcion${tipoExcedente === 'INGRESO' ? ' activa' : ''}`} onClick={() => a.setTipoExcedente('INGRESO')}>
                <b>📥 Ingreso de caja</b>
                <span>Alguien aportó dinero (dueño, vuelto, etc.)</span>
              </button>
              <button type="button" className={`cj-opcion${tipoExcedente === 'SOBRANTE' ? ' activa' : ''}`} onClick={() => a.setTipoExcedente('SOBRANTE')}>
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
              value={a.motivoApert}
              onChange={(e) => a.setMotivoApert(e.target.value)}
            />
          </label>
        )}
        <button type="button" className="btn btn-primario btn-bloque" style={{ marginTop: 16 }} disabled={a.abriendo} onClick={() => void a.abrir()}>
          Abrir Caja
        </button>
      </div>
    </div>
  );
}

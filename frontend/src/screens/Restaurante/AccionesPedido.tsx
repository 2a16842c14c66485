// The steps of the service offered on an order, as the back end allows them
// for its state: partial payment, adding dishes, the kitchen, the bill,
// joining tables, the split bill and its parts, charging and cancelling.
import { useSesion } from '../../app/sesion';
import { dinero, etiquetaCodigo } from '../../components/formato';
import { conAbonos } from './ItemsPedido';
import { accionesPedido, itemsSinEnviar, saldoDe } from './reglasRestaurante';
import { claveNueva, type EstadoPanel } from './usePanelPedido';

export function AccionesPedido({ panel }: { panel: EstadoPanel }) {
  const { detalle: d, partes, ocupada, setAbierto, setCobro } = panel;
  // Printing the whole order again is for whoever may reprint comandas.
  const puedeReimprimir = useSesion().tienePermiso('imprime_comandas');
  if (!d) return null;
  // Which steps are offered is the back end's rule, sent with the order.
  const acciones = accionesPedido(d);
  const sinEnviar = itemsSinEnviar(d);
  const cuentaPedida = d.pedido.estado === 'CUENTA_PEDIDA';
  const comandaEnviada = d.items.some((i) => i.enviado_cocina && i.destino_preparacion !== 'DIRECTO');
  const saldo = saldoDe(d);

  return (
    <div className="rs-columna">
      {acciones.abonar && (
        <button type="button" className="btn btn-secundario rs-toque" disabled={ocupada} onClick={() => setAbierto('abono')}>
          + Registrar pago parcial (abono)
        </button>
      )}
      {acciones.cambiar_items && (
        <button type="button" className="btn btn-primario rs-toque" disabled={ocupada} onClick={() => void panel.agregarProductos()}>
          {cuentaPedida ? '+ Agregar productos (mesa pidió cuenta)' : '+ Agregar productos'}
        </button>
      )}
      <button
        type="button"
        className="btn btn-secundario rs-toque"
        disabled={ocupada || !acciones.enviar_cocina}
        title={sinEnviar === 0 ? 'No hay ítems nuevos' : undefined}
        onClick={() => void panel.enviarCocina()}
      >
        🔔 Enviar cocina ({sinEnviar})
      </button>
      {comandaEnviada && puedeReimprimir && (
        <button
          type="button"
          className="btn btn-secundario rs-toque"
          disabled={ocupada}
          title="Re-imprimir comanda completa (todos los ítems del pedido)"
          onClick={() => void panel.reimprimirComanda()}
        >
          🖨 Reimprimir comanda
        </button>
      )}
      {acciones.reimprimir_cuenta ? (
        <button type="button" className="btn btn-secundario rs-toque" disabled={ocupada} title="Reimprimir pre-cuenta (ya fue impresa)" onClick={() => void panel.reimprimirCuenta()}>
          🖨 Reimprimir cuenta
        </button>
      ) : (
        <button
          type="button"
          className="btn btn-secundario rs-toque"
          disabled={ocupada || !acciones.pedir_cuenta}
          title="Marca la mesa como «Cuenta pedida» e imprime un ticket de cortesía"
          onClick={() => void panel.pedirCuenta()}
        >
          📄 Pedir cuenta
        </button>
      )}
      {acciones.unir_mesas && (
        <button type="button" className="btn btn-secundario rs-toque" disabled={ocupada} title="Une mesas libres a este pedido (grupos grandes)" onClick={() => setAbierto('unir')}>
          🔗 Unir mesas{d.mesas_extra.length > 0 ? ` (ya unidas: ${d.mesas_extra.length})` : ''}
        </button>
      )}
      {partes.length > 0 ? (
        <div className="rs-division" data-testid="division">
          <div className="rs-division-cabeza">
            <b>
              ✂️ Cuenta dividida en {partes.length} partes
            </b>
            {acciones.cancelar_division && (
              <button
                type="button"
                className="btn btn-fantasma rs-toque"
                disabled={ocupada}
                title="Deshacer la división (solo si ninguna está cobrada)"
                onClick={() => void panel.cancelarDivision()}
              >
                Cancelar división
              </button>
            )}
          </div>
          {partes.map((s) => (
            <div key={s.id} className="rs-parte" data-testid="parte">
              <span>
                Parte {s.numero}/{partes.length} · {dinero(s.total)}
                {s.por_serie.map((u) => ` · ${u.nombre} × ${u.unidades}`).join('')}
              </span>
              {s.acciones?.cobrar ? (
                <button type="button" className="btn btn-exito rs-toque" disabled={ocupada} onClick={() => setCobro({ tipo: 'parte', parte: s, clave: claveNueva() })}>
                  💰 Cobrar
                </button>
              ) : (
                s.estado === 'COBRADA' && (
                  <span className="gs-nota">
                    ✓ {etiquetaCodigo(s.forma_pago) ?? ''}
                    {s.venta_numero ? ` · ${s.venta_numero}` : ''} <span className="gs-insignia verde">COBRADA</span>
                  </span>
                )
              )}
            </div>
          ))}
        </div>
      ) : (
        <>
          <button type="button" className="btn btn-exito rs-toque rs-cobrar" disabled={ocupada || !acciones.cobrar} onClick={() => setCobro({ tipo: 'pedido', clave: claveNueva() })}>
            💰 Cobrar {conAbonos(d) ? `${dinero(saldo)} (saldo)` : dinero(d.total)}
          </button>
          {acciones.dividir && (
            <button
              type="button"
              className="btn btn-secundario rs-toque"
              disabled={ocupada}
              title="Divide el total en partes iguales (cada comensal paga su parte)"
              onClick={() => setAbierto('dividir')}
            >
              ✂️ Dividir cuenta entre varios
            </button>
          )}
        </>
      )}
      {acciones.cancelar && (
        <button type="button" className="btn btn-borde-peligro rs-toque" disabled={ocupada} onClick={() => setAbierto('cancelar')}>
          Cancelar
        </button>
      )}
    </div>
  );
}

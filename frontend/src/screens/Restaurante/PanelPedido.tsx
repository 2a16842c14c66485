// The order of one table, in a full-height panel beside the map: its lines
// grouped, what is held in partial payments, and every step of the service —
// adding dishes, sending them to the kitchen, asking for the bill, joining
// tables, splitting the bill and charging it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { comando, comandoLocal, useComando } from '../../api';
import { rest, type PedidoDetalle, type Subcuenta } from '../../api/restaurante';
import { mensajeError } from '../../bridge';
import Dialogo from '../../components/Dialogo';
import { dinero, horaDe } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { DialogoAbono, DialogoCobro, DialogoDividir, DialogoMesaCobrada, DialogoUnir, SelectorProductos, type Cobrada } from './DialogosPedido';
import {
  accionesPedido,
  agruparItems,
  insigniaGrupo,
  itemsSinEnviar,
  pagoDe,
  saldoDe,
  type EleccionPago,
} from './reglasRestaurante';

// The charge being chosen, with the key that makes its retries safe.
type Cobro = { tipo: 'pedido'; clave: string } | { tipo: 'parte'; parte: Subcuenta; clave: string };

function claveNueva(): string {
  return globalThis.crypto?.randomUUID?.() ?? `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export interface PropsPanel {
  pedidoId: number;
  // Closes the panel; `recargarMapa` when the map must be read again.
  onCerrar: (recargarMapa: boolean) => void;
}

export default function PanelPedido({ pedidoId, onCerrar }: PropsPanel) {
  const { toastExito, toastError, toastWarning } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [detalle, setDetalle] = useState<PedidoDetalle | null>(null);
  const [partes, setPartes] = useState<Subcuenta[]>([]);
  const [ocupado, setOcupado] = useState(false);
  const [selector, setSelector] = useState(false);
  const [unir, setUnir] = useState(false);
  const [dividir, setDividir] = useState(false);
  const [abono, setAbono] = useState(false);
  const [cancelar, setCancelar] = useState(false);
  const [cobro, setCobro] = useState<Cobro | null>(null);
  const [cobrada, setCobrada] = useState<Cobrada | null>(null);
  const cerrarRef = useRef(onCerrar);
  cerrarRef.current = onCerrar;

  const cuentasC = useComando('listar_cuentas_banco');
  const configC = useComando('obtener_config');
  const cuentas = cuentasC.datos ?? [];
  const config = configC.datos;
  const sriDisponible = config?.sri_certificado_cargado === '1' && config?.sri_modulo_activo === '1';
  const comprobanteAuto = config?.rest_comprobante_auto !== '0';
  const requiereReferencia = config?.transferencia_requiere_referencia === '1';

  const cargar = useCallback(async () => {
    const [d, s] = await Promise.allSettled([rest.obtenerPedido(pedidoId), rest.listarSubcuentas(pedidoId)]);
    if (d.status === 'rejected') {
      toastError(`Error cargando pedido: ${mensajeError(d.reason)}`);
      cerrarRef.current(true);
      return;
    }
    setDetalle(d.value);
    setPartes(s.status === 'fulfilled' ? s.value : []);
  }, [pedidoId, toastError]);

  useEffect(() => {
    void cargar();
  }, [cargar]);

  // Runs one action of the panel at a time; its failure is told as given.
  const hacer = async (accion: () => Promise<void>, prefijo = '') => {
    if (ocupado) return;
    setOcupado(true);
    try {
      await accion();
    } catch (e) {
      toastError(`${prefijo}${mensajeError(e)}`);
    } finally {
      setOcupado(false);
    }
  };

  if (!detalle) {
    return (
      <div className="rs-panel-fondo" onClick={() => onCerrar(false)}>
        <aside className="rs-panel" aria-label="Pedido" onClick={(e) => e.stopPropagation()}>
          <div className="gs-vacio">Cargando...</div>
        </aside>
      </div>
    );
  }

  const d = detalle;
  const p = d.pedido;
  const grupos = agruparItems(d.items);
  const sinEnviar = itemsSinEnviar(d);
  const conAbonos = d.abonos.length > 0 && d.total_abonado > 0.001;
  const saldo = saldoDe(d);
  // Which steps are offered is the back end's rule, sent with the order.
  const acciones = accionesPedido(d);
  const cuentaPedida = p.estado === 'CUENTA_PEDIDA';
  const retenidos = d.abonos.filter((a) => a.estado === 'HOLDING');
  const comandaEnviada = d.items.some((i) => i.enviado_cocina && i.destino_preparacion !== 'DIRECTO');

  const quitar = (ids: number[], nombre: string) =>
    hacer(async () => {
      await rest.eliminarItem(ids[ids.length - 1]);
      toastExito(`Quitado: ${nombre}`);
      await cargar();
    });

  const enviarCocina = () =>
    hacer(async () => {
      const enviados = await rest.enviarCocina(pedidoId);
      const n = enviados.length;
      const ids = enviados.flatMap((i) => (typeof i.id === 'number' ? [i.id] : []));
      try {
        const t = await rest.imprimirComandaCocina(pedidoId, ids);
        toastExito(`${n} item(s) enviado(s) a cocina · ${t}`);
      } catch (e) {
        toastWarning(`${n} item(s) enviado(s), pero la comanda no se imprimió: ${mensajeError(e)}. Verifica impresora en Configuración → Cocina.`);
      }
      await cargar();
    });

  const reimprimirComanda = () =>
    hacer(async () => {
      const t = await rest.imprimirComandaCocina(pedidoId);
      toastExito(`Comanda reimpresa · ${t}`);
    }, 'No se pudo reimprimir: ');

  const pedirCuenta = () =>
    hacer(async () => {
      await rest.pedirCuenta(pedidoId);
      try {
        await rest.imprimirPreCuenta(pedidoId);
        toastExito('Cuenta solicitada · Pre-cuenta impresa 🖨');
      } catch (e) {
        toastWarning(`Cuenta marcada, pero no se pudo imprimir: ${mensajeError(e)}. Verifica impresora en Configuración.`);
      }
      await cargar();
    });

  const reimprimirCuenta = () =>
    hacer(async () => {
      await rest.imprimirPreCuenta(pedidoId);
      toastExito('Pre-cuenta reimpresa 🖨');
    });

  const agregarProductos = async () => {
    if (cuentaPedida) {
      const si = await confirmar({
        titulo: 'Agregar productos',
        mensaje: (
          <span className="texto-preformado">
            {'Esta mesa ya pidió la cuenta y la pre-cuenta fue impresa.\nSi agregas más productos, deberás reimprimir la pre-cuenta.\n¿Continuar?'}
          </span>
        ),
      });
      if (!si) return;
    }
    setSelector(true);
  };

  const desunir = async (mesaId: number, nombre: string) => {
    const si = await confirmar({ titulo: 'Desunir mesa', mensaje: `¿Liberar la ${nombre} del grupo? Sus items quedan en la mesa principal.` });
    if (!si) return;
    await hacer(async () => {
      await rest.desunirMesa(pedidoId, mesaId);
      toastExito(`${nombre} liberada del grupo`);
      await cargar();
    }, 'No se pudo desunir: ');
  };

  const cancelarDivision = async () => {
    const si = await confirmar({ titulo: 'Cancelar división', mensaje: '¿Deshacer la división? Volverá a una sola cuenta.' });
    if (!si) return;
    await hacer(async () => {
      await rest.cancelarDivision(pedidoId);
      setPartes([]);
      toastExito('División cancelada');
    });
  };

  const cancelarPedido = () =>
    hacer(async () => {
      await rest.cancelarPedido(pedidoId);
      setCancelar(false);
      toastExito('Pedido cancelado');
      onCerrar(true);
    });

  // The cash session must be open before money comes in.
  const cajaAbierta = async (): Promise<boolean> => {
    let caja;
    try {
      caja = await comando('obtener_caja_abierta');
    } catch {
      toastError('Error verificando caja');
      return false;
    }
    if (!caja) {
      toastError('Debes abrir una caja antes de cobrar');
      return false;
    }
    return true;
  };

  // After the whole order is charged: the receipt, then free the table or
  // keep it with a new order for the same guests.
  const despuesDeCobrar = async (ventaId: number) => {
    if (comprobanteAuto) await comandoLocal('imprimir_ticket', { ventaId }).catch(() => {});
    const liberar = await confirmar({
      titulo: `¿Liberar la ${d.mesa_nombre || 'mesa'}?`,
      mensaje: (
        <span className="texto-preformado">
          {
            '• Aceptar = la mesa queda LIBRE.\n• Cancelar = la mesa SIGUE OCUPADA con una cuenta nueva (los comensales pueden seguir pidiendo; si piden factura, se entrega al final).'
          }
        </span>
      ),
    });
    if (!liberar) {
      try {
        await rest.abrirPedido(p.mesa_id, p.mesero_id ?? null, p.mesero_nombre ?? null, p.comensales || 1);
        toastExito('Mesa sigue ocupada — cuenta nueva abierta');
      } catch (e) {
        toastError(`Cobrado, pero no se pudo reabrir la mesa: ${mensajeError(e)}`);
      }
    }
    onCerrar(true);
  };

  const cobrarPedido = (e: EleccionPago, clave: string) =>
    hacer(async () => {
      if (!(await cajaAbierta())) return;
      let r;
      try {
        r = await rest.cerrarPedido(pedidoId, pagoDe(e, clave));
      } catch (err) {
        toastError(`No se pudo cobrar: ${mensajeError(err)}`);
        return;
      }
      setCobro(null);
      toastExito(`Venta ${r.venta_numero} registrada`);
      if (!sriDisponible) {
        await despuesDeCobrar(r.venta_id);
        return;
      }
      // The withholdings need the sale's taxed and untaxed parts.
      const venta = await comando('obtener_venta', { id: r.venta_id }).catch(() => null);
      setCobrada({
        ventaId: r.venta_id,
        numero: r.venta_numero,
        total: r.total,
        subtotal: venta ? venta.venta.subtotal_sin_iva + venta.venta.subtotal_con_iva : r.total,
        iva: venta ? venta.venta.iva : 0,
      });
    });

  const cobrarParte = (parte: Subcuenta, e: EleccionPago, clave: string) =>
    hacer(async () => {
      if (!(await cajaAbierta())) return;
      let res;
      try {
        res = await rest.marcarSubcuentaCobrada(parte.id, pagoDe(e, clave));
      } catch (err) {
        toastError(`No se pudo cobrar la sub-cuenta: ${mensajeError(err)}`);
        return;
      }
      setCobro(null);
      if (res.todas_cobradas) {
        toastExito(`Sub-cuenta ${parte.numero} cobrada · 🎉 Mesa liberada (todas pagadas)`);
        onCerrar(true);
      } else {
        toastExito(`Sub-cuenta ${parte.numero} cobrada · Quedan ${res.pendientes} pendiente(s)`);
        await cargar();
      }
    });

  return (
    <div className="rs-panel-fondo" onClick={() => onCerrar(false)}>
      <aside className="rs-panel" aria-label={`Pedido ${d.mesa_nombre}`} data-testid="panel-pedido" onClick={(e) => e.stopPropagation()}>
        <div className="rs-panel-cabeza">
          <div>
            <h2 className="rs-panel-titulo">
              {d.mesa_nombre}
              {d.mesas_extra.length > 0 && (
                <span className="rs-unidas" title="Pedido con mesas unidas">
                  {' '}
                  🔗 +{d.mesas_extra.length}
                </span>
              )}
              {cuentaPedida && <span className="rs-insignia cuenta">CUENTA PEDIDA</span>}
            </h2>
            <div className="gs-subtitulo">
              {d.zona_nombre ?? '—'} · {p.comensales} comensales{d.capacidad_total > 0 ? ` (cap. ${d.capacidad_total})` : ''} · {p.mesero_nombre ?? '—'}
            </div>
          </div>
          <button type="button" className="btn-x rs-toque" aria-label="Cerrar" onClick={() => onCerrar(false)}>
            ×
          </button>
        </div>
        {d.mesas_extra.length > 0 && (
          <div className="rs-chips">
            {d.mesas_extra.map((m) => (
              <span key={m.id} className="rs-chip-unida" title={`Capacidad ${m.capacidad}${m.zona_nombre ? ` · ${m.zona_nombre}` : ''}`}>
                🔗 {m.nombre}
                {acciones.unir_mesas && (
                  <button type="button" className="rs-quitar" title="Desunir esta mesa" aria-label={`Desunir ${m.nombre}`} onClick={() => void desunir(m.id, m.nombre)}>
                    ×
                  </button>
                )}
              </span>
            ))}
          </div>
        )}

        <div className="rs-items" data-testid="items-pedido">
          {grupos.length === 0 ? (
            <div className="gs-vacio">Sin items aún. Click "+ Agregar productos".</div>
          ) : (
            grupos.map((g) => {
              const ins = insigniaGrupo(g);
              return (
                <div key={g.clave} className="rs-item" data-testid="grupo-item" data-producto={g.nombre}>
                  <span className="rs-item-cant">{g.cantidad}</span>
                  <div className="rs-item-cuerpo">
                    <div className="rs-item-nombre">
                      {g.nombre}
                      {ins && (
                        <span className={`rs-insignia-item ${ins.clase}`} title={ins.titulo}>
                          {ins.texto}
                        </span>
                      )}
                    </div>
                    {g.nota && <div className="rs-item-nota">↳ {g.nota}</div>}
                    <div className="gs-nota">{dinero(g.precioUnit)} c/u</div>
                  </div>
                  <span className="rs-item-subtotal">{dinero(g.subtotal)}</span>
                  {g.quitable && (
                    <button type="button" className="rs-quitar rs-toque" title="Quitar uno" aria-label={`Quitar uno de ${g.nombre}`} onClick={() => void quitar(g.ids, g.nombre)}>
                      ×
                    </button>
                  )}
                </div>
              );
            })
          )}
        </div>

        <div className="rs-totales">
          <div className="gs-linea total">
            <span>{conAbonos ? 'Consumido' : 'Total'}</span>
            <b data-testid="total-pedido">{dinero(d.total)}</b>
          </div>
          {conAbonos && (
            <div className="rs-abonos">
              <div className="gs-linea">
                <span>Abonado (parcial)</span>
                <span>− {dinero(d.total_abonado)}</span>
              </div>
              <div className="gs-linea total">
                <span>Saldo a cobrar</span>
                <b data-testid="saldo-pedido">{dinero(saldo)}</b>
              </div>
              {retenidos.map((a) => (
                <div key={a.id} className="gs-linea rs-abono">
                  <span>
                    · {horaDe(a.fecha)} {a.forma_pago}
                    {a.banco_nombre ? ` (${a.banco_nombre})` : ''}
                    {a.usuario_nombre ? ` — ${a.usuario_nombre}` : ''}
                  </span>
                  <span>{dinero(a.monto)}</span>
                </div>
              ))}
            </div>
          )}
        </div>

        <div className="rs-columna">
          {acciones.abonar && (
            <button type="button" className="btn btn-secundario rs-toque" disabled={ocupado} onClick={() => setAbono(true)}>
              + Registrar pago parcial (abono)
            </button>
          )}
          {acciones.cambiar_items && (
            <button type="button" className="btn btn-primario rs-toque" disabled={ocupado} onClick={() => void agregarProductos()}>
              {cuentaPedida ? '+ Agregar productos (mesa pidió cuenta)' : '+ Agregar productos'}
            </button>
          )}
          <button
            type="button"
            className="btn btn-secundario rs-toque"
            disabled={ocupado || !acciones.enviar_cocina}
            title={sinEnviar === 0 ? 'No hay items nuevos' : undefined}
            onClick={() => void enviarCocina()}
          >
            🔔 Enviar cocina ({sinEnviar})
          </button>
          {comandaEnviada && (
            <button
              type="button"
              className="btn btn-secundario rs-toque"
              disabled={ocupado}
              title="Re-imprimir comanda completa (todos los items del pedido)"
              onClick={() => void reimprimirComanda()}
            >
              🖨 Reimprimir comanda
            </button>
          )}
          {acciones.reimprimir_cuenta ? (
            <button type="button" className="btn btn-secundario rs-toque" disabled={ocupado} title="Reimprimir pre-cuenta (ya fue impresa)" onClick={() => void reimprimirCuenta()}>
              🖨 Reimprimir cuenta
            </button>
          ) : (
            <button
              type="button"
              className="btn btn-secundario rs-toque"
              disabled={ocupado || !acciones.pedir_cuenta}
              title="Marca la mesa como CUENTA_PEDIDA e imprime ticket de cortesía"
              onClick={() => void pedirCuenta()}
            >
              📄 Pedir cuenta
            </button>
          )}
          {acciones.unir_mesas && (
            <button type="button" className="btn btn-secundario rs-toque" disabled={ocupado} title="Une mesas libres a este pedido (grupos grandes)" onClick={() => setUnir(true)}>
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
                    disabled={ocupado}
                    title="Deshacer la división (solo si ninguna está cobrada)"
                    onClick={() => void cancelarDivision()}
                  >
                    Cancelar división
                  </button>
                )}
              </div>
              {partes.map((s) => (
                <div key={s.id} className="rs-parte" data-testid="parte">
                  <span>
                    Parte {s.numero}/{partes.length} · {dinero(s.total)}
                  </span>
                  {s.acciones?.cobrar ? (
                    <button type="button" className="btn btn-exito rs-toque" disabled={ocupado} onClick={() => setCobro({ tipo: 'parte', parte: s, clave: claveNueva() })}>
                      💰 Cobrar
                    </button>
                  ) : (
                    s.estado === 'COBRADA' && (
                      <span className="gs-nota">
                        ✓ {s.forma_pago ?? ''}
                        {s.venta_numero ? ` · ${s.venta_numero}` : ''} <span className="gs-insignia verde">COBRADA</span>
                      </span>
                    )
                  )}
                </div>
              ))}
            </div>
          ) : (
            <>
              <button type="button" className="btn btn-exito rs-toque rs-cobrar" disabled={ocupado || !acciones.cobrar} onClick={() => setCobro({ tipo: 'pedido', clave: claveNueva() })}>
                💰 Cobrar {conAbonos ? `${dinero(saldo)} (saldo)` : dinero(d.total)}
              </button>
              {acciones.dividir && (
                <button
                  type="button"
                  className="btn btn-secundario rs-toque"
                  disabled={ocupado}
                  title="Divide el total en partes iguales (cada comensal paga su parte)"
                  onClick={() => setDividir(true)}
                >
                  ✂️ Dividir cuenta entre varios
                </button>
              )}
            </>
          )}
          {acciones.cancelar && (
            <button type="button" className="btn btn-borde-peligro rs-toque" disabled={ocupado} onClick={() => setCancelar(true)}>
              Cancelar
            </button>
          )}
        </div>
      </aside>

      <div onClick={(e) => e.stopPropagation()}>
        {selector && <SelectorProductos pedidoId={pedidoId} onAgregado={() => void cargar()} onCerrar={() => setSelector(false)} />}
        {unir && (
          <DialogoUnir
            detalle={d}
            onCerrar={() => setUnir(false)}
            onUnidas={() => {
              setUnir(false);
              void cargar();
            }}
          />
        )}
        {dividir && (
          <DialogoDividir
            detalle={d}
            onCerrar={() => setDividir(false)}
            onDividida={() => {
              setDividir(false);
              void cargar();
            }}
          />
        )}
        {abono && (
          <DialogoAbono
            detalle={d}
            cuentas={cuentas}
            onCerrar={() => setAbono(false)}
            onRegistrado={(nuevo) => {
              setAbono(false);
              setDetalle(nuevo);
            }}
          />
        )}
        {cobro && (
          <DialogoCobro
            monto={cobro.tipo === 'parte' ? cobro.parte.total : saldo}
            cuentas={cuentas}
            requiereReferencia={requiereReferencia}
            onCerrar={() => setCobro(null)}
            onElegir={(e) => void (cobro.tipo === 'parte' ? cobrarParte(cobro.parte, e, cobro.clave) : cobrarPedido(e, cobro.clave))}
          />
        )}
        {cancelar && (
          <Dialogo
            titulo="¿Cancelar pedido?"
            onCerrar={() => setCancelar(false)}
            botones={
              <>
                <button type="button" className="btn btn-secundario rs-toque" onClick={() => setCancelar(false)}>
                  No, volver
                </button>
                <button type="button" className="btn btn-peligro rs-toque" disabled={ocupado} onClick={() => void cancelarPedido()}>
                  Sí, cancelar pedido
                </button>
              </>
            }
          >
            <p className="modal-mensaje">
              Esta acción libera la mesa <b>SIN registrar venta</b>. Los items consumidos quedan sin cobrar. ¿Continuar?
            </p>
          </Dialogo>
        )}
        {cobrada && (
          <DialogoMesaCobrada
            venta={cobrada}
            onCerrar={() => {
              const id = cobrada.ventaId;
              setCobrada(null);
              void despuesDeCobrar(id);
            }}
          />
        )}
        {dialogo}
      </div>
    </div>
  );
}

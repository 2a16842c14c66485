// The dialogs of the order panel: the product picker, joining tables,
// splitting the bill, a partial payment, the choice of payment and the
// completion of a charged table.
import { useEffect, useMemo, useState } from 'react';
import { comando, type CuentaBanco } from '../../api';
import type { ProductoTactil } from '../../api/comandos.gen';
import { rest, type MesaExtra, type PedidoDetalle } from '../../api/restaurante';
import { mensajeError } from '../../bridge';
import Dialogo from '../../components/Dialogo';
import { dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import ModalRetenciones from '../Ventas/ModalRetenciones';
import {
  categoriasDe,
  cuotaParte,
  filtrarProductos,
  limitarPartes,
  partesIniciales,
  saldoDe,
  sinStock,
  textoDivision,
  validarAbono,
  type EleccionPago,
} from './reglasRestaurante';

// ---------------------------------------------------------------- product picker

export function SelectorProductos({ pedidoId, onAgregado, onCerrar }: { pedidoId: number; onAgregado: () => void; onCerrar: () => void }) {
  const { toastExito, toastError } = useToast();
  const [productos, setProductos] = useState<ProductoTactil[] | null>(null);
  const [texto, setTexto] = useState('');
  const [categoria, setCategoria] = useState<number | null>(null);
  const [conNota, setConNota] = useState<ProductoTactil | null>(null);
  const [nota, setNota] = useState('');

  useEffect(() => {
    let vivo = true;
    comando('listar_productos_tactil', {}).then(
      (l) => vivo && setProductos(l),
      () => vivo && setProductos([]),
    );
    return () => {
      vivo = false;
    };
  }, []);

  const categorias = useMemo(() => categoriasDe(productos ?? []), [productos]);
  const vistos = useMemo(() => filtrarProductos(productos ?? [], texto, categoria), [productos, texto, categoria]);

  const agregar = async (p: ProductoTactil, observacion: string | null) => {
    try {
      await rest.agregarItem(pedidoId, p.id, 1, observacion);
      toastExito(`+ ${p.nombre}`);
      onAgregado();
    } catch (e) {
      toastError(`No se pudo agregar: ${mensajeError(e)}`);
    }
  };
  const agregarConNota = () => {
    if (!conNota) return;
    const t = nota.trim();
    void agregar(conNota, t === '' ? null : t);
    setConNota(null);
    setNota('');
  };

  return (
    <Dialogo
      titulo="Agregar productos"
      onCerrar={onCerrar}
      botonCerrar
      clase="rs-selector"
      ancho={960}
      botones={
        <div className="rs-selector-pie">
          <span>Click = agregar 1 · Click derecho o 📝 = con observación (sin cebolla, etc.)</span>
          <span data-testid="productos-mostrados">{vistos.length} producto(s)</span>
        </div>
      }
    >
      <input className="gs-input rs-toque rs-buscar" autoFocus placeholder="Buscar producto..." value={texto} onChange={(e) => setTexto(e.target.value)} />
      {categorias.length > 0 && (
        <div className="rs-chips">
          <button type="button" className={`rs-chip${categoria === null ? ' activo' : ''}`} onClick={() => setCategoria(null)}>
            Todas
          </button>
          {categorias.map((c) => (
            <button key={c.id} type="button" className={`rs-chip${categoria === c.id ? ' activo' : ''}`} onClick={() => setCategoria(c.id)}>
              {c.nombre}
            </button>
          ))}
        </div>
      )}
      {productos === null ? (
        <div className="gs-vacio">Cargando productos...</div>
      ) : vistos.length === 0 ? (
        <div className="gs-vacio">Sin resultados</div>
      ) : (
        <div className="rs-productos">
          {vistos.map((p) => {
            const agotado = sinStock(p);
            return (
              <div key={p.id} className={`rs-producto${agotado ? ' agotado' : ''}`} data-testid="producto-mesa">
                <button
                  type="button"
                  className="rs-producto-boton"
                  disabled={agotado}
                  onClick={() => void agregar(p, null)}
                  onContextMenu={(e) => {
                    e.preventDefault();
                    if (!agotado) setConNota(p);
                  }}
                >
                  {p.imagen ? (
                    <img className="rs-producto-imagen" src={`data:image/*;base64,${p.imagen}`} alt="" />
                  ) : (
                    <span className="rs-producto-inicial">{p.nombre.charAt(0).toUpperCase()}</span>
                  )}
                  <span className="rs-producto-nombre">{p.nombre}</span>
                  <span className="rs-producto-precio">{dinero(p.precio_venta)}</span>
                  {agotado && <span className="rs-agotado">SIN STOCK</span>}
                </button>
                {!agotado && (
                  <button type="button" className="rs-producto-nota" title="Agregar con observación" aria-label={`Agregar ${p.nombre} con observación`} onClick={() => setConNota(p)}>
                    📝
                  </button>
                )}
              </div>
            );
          })}
        </div>
      )}
      {conNota && (
        <Dialogo
          titulo={`Observación para ${conNota.nombre}`}
          onCerrar={() => setConNota(null)}
          ancho={420}
          botones={
            <>
              <button type="button" className="btn btn-secundario rs-toque" onClick={() => setConNota(null)}>
                Cancelar
              </button>
              <button type="button" className="btn btn-primario rs-toque" onClick={agregarConNota}>
                Agregar
              </button>
            </>
          }
        >
          <input
            className="gs-input rs-toque"
            autoFocus
            aria-label="Observación"
            placeholder="Ej: sin cebolla, término medio, picante..."
            value={nota}
            onChange={(e) => setNota(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') agregarConNota();
            }}
          />
        </Dialogo>
      )}
    </Dialogo>
  );
}

// ---------------------------------------------------------------- joining tables

export function DialogoUnir({ detalle, onUnidas, onCerrar }: { detalle: PedidoDetalle; onUnidas: () => void; onCerrar: () => void }) {
  const { toastExito, toastError } = useToast();
  const pedidoId = detalle.pedido.id ?? 0;
  const [libres, setLibres] = useState<MesaExtra[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [elegidas, setElegidas] = useState<number[]>([]);
  const [uniendo, setUniendo] = useState(false);

  useEffect(() => {
    let vivo = true;
    rest.listarMesasLibresParaUnir(pedidoId).then(
      (l) => vivo && setLibres(l),
      (e: unknown) => vivo && setError(mensajeError(e)),
    );
    return () => {
      vivo = false;
    };
  }, [pedidoId]);

  const porZona = useMemo(() => {
    const g = new Map<string, MesaExtra[]>();
    for (const m of libres ?? []) {
      const z = m.zona_nombre ?? 'Sin zona';
      g.set(z, [...(g.get(z) ?? []), m]);
    }
    return [...g];
  }, [libres]);
  const capacidad = (libres ?? []).filter((m) => elegidas.includes(m.id)).reduce((s, m) => s + m.capacidad, 0);
  const alternar = (id: number) => setElegidas((l) => (l.includes(id) ? l.filter((x) => x !== id) : [...l, id]));

  const unir = async () => {
    if (elegidas.length === 0 || uniendo) return;
    setUniendo(true);
    try {
      await rest.unirMesas(pedidoId, elegidas);
      toastExito(`${elegidas.length} mesa(s) unida(s) al pedido`);
      onUnidas();
    } catch (e) {
      toastError(`No se pudieron unir mesas: ${mensajeError(e)}`);
    } finally {
      setUniendo(false);
    }
  };

  return (
    <Dialogo
      titulo={`🔗 Unir mesas a ${detalle.mesa_nombre}`}
      onCerrar={onCerrar}
      ancho={560}
      botones={
        <>
          <span className="rs-pie-texto">{elegidas.length > 0 ? `${elegidas.length} mesa(s) · +${capacidad} comensales` : 'Selecciona una o más mesas'}</span>
          <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={elegidas.length === 0 || uniendo} onClick={() => void unir()}>
            🔗 Unir ({elegidas.length})
          </button>
        </>
      }
    >
      <p className="gs-nota">Para grupos grandes que ocupan varias mesas. Las mesas seleccionadas se liberan automáticamente al cobrar.</p>
      {error !== null ? (
        <div className="gs-aviso peligro">Error cargando mesas: {error}</div>
      ) : libres === null ? (
        <div className="gs-vacio">Cargando mesas libres...</div>
      ) : libres.length === 0 ? (
        <div className="gs-vacio">No hay mesas libres disponibles para unir.</div>
      ) : (
        porZona.map(([zona, mesas]) => (
          <div key={zona} className="rs-unir-zona">
            <h4>{zona}</h4>
            <div className="rs-unir-mesas">
              {mesas.map((m) => {
                const sel = elegidas.includes(m.id);
                return (
                  <button key={m.id} type="button" className={`rs-unir-mesa${sel ? ' elegida' : ''}`} aria-pressed={sel} onClick={() => alternar(m.id)}>
                    <span>
                      {sel ? '✓ ' : ''}
                      {m.nombre}
                    </span>
                    <span className="gs-nota">cap. {m.capacidad}</span>
                  </button>
                );
              })}
            </div>
          </div>
        ))
      )}
    </Dialogo>
  );
}

// ---------------------------------------------------------------- split bill

export function DialogoDividir({ detalle, onDividida, onCerrar }: { detalle: PedidoDetalle; onDividida: () => void; onCerrar: () => void }) {
  const { toastExito, toastError, toastWarning } = useToast();
  const [partes, setPartes] = useState(() => partesIniciales(detalle.pedido.comensales));
  const [texto, setTexto] = useState(String(partes));
  const [dividiendo, setDividiendo] = useState(false);
  // Held partial payments are already paid: the parts share the balance.
  const abonado = detalle.total_abonado > 0.001;
  const base = saldoDe(detalle);
  const poner = (n: number) => {
    const v = limitarPartes(n);
    setPartes(v);
    setTexto(String(v));
  };
  const dividir = async () => {
    if (detalle.items.length === 0) {
      toastWarning('El pedido no tiene items para dividir');
      return;
    }
    if (dividiendo) return;
    setDividiendo(true);
    try {
      const hechas = await rest.dividirCuenta(detalle.pedido.id ?? 0, partes);
      toastExito(textoDivision(hechas));
      onDividida();
    } catch (e) {
      toastError(`No se pudo dividir: ${mensajeError(e)}`);
    } finally {
      setDividiendo(false);
    }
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
          <button type="button" className="btn btn-primario rs-toque" disabled={dividiendo} onClick={() => void dividir()}>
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
        <b data-testid="cuota-parte">{cuotaParte(base, partes)}</b>
      </div>
      <p className="gs-aviso advertencia">
        ⚠️ <b>Nota:</b> Cada sub-cuenta genera una nota de venta independiente. La división puede cancelarse mientras NINGUNA sub-cuenta esté cobrada.
      </p>
    </Dialogo>
  );
}

// ---------------------------------------------------------------- partial payment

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
  cuentas: CuentaBanco[];
  onRegistrado: (d: PedidoDetalle) => void;
  onCerrar: () => void;
}) {
  const { toastExito, toastError, toastWarning } = useToast();
  const [monto, setMonto] = useState(saldoDe(detalle).toFixed(2));
  const [forma, setForma] = useState('EFECTIVO');
  const [bancoId, setBancoId] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const [guardando, setGuardando] = useState(false);

  const registrar = async () => {
    if (guardando) return;
    const v = validarAbono(monto, detalle.total, detalle.total_abonado, forma, bancoId);
    if (!v.ok) {
      (v.advertencia ? toastWarning : toastError)(v.mensaje);
      return;
    }
    setGuardando(true);
    try {
      let caja;
      try {
        caja = await comando('obtener_caja_abierta');
      } catch {
        toastError('Error verificando caja');
        return;
      }
      if (!caja) {
        toastError('Debes abrir una caja antes de recibir abonos');
        return;
      }
      const ref = referencia.trim();
      const d = await rest.registrarAbono(detalle.pedido.id ?? 0, v.monto, forma, forma === 'TRANSFER' ? bancoId : null, ref === '' ? null : ref);
      toastExito(`Abono de ${dinero(v.monto)} registrado · Saldo ${dinero(d.saldo)}`);
      onRegistrado(d);
    } catch (e) {
      toastError(`No se pudo registrar el abono: ${mensajeError(e)}`);
    } finally {
      setGuardando(false);
    }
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
            <option value="">Selecciona cuenta…</option>
            {cuentas.map((c) => (
              <option key={c.id} value={c.id ?? ''}>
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

// ---------------------------------------------------------------- payment choice

export function DialogoCobro({
  monto,
  cuentas,
  requiereReferencia,
  onElegir,
  onCerrar,
}: {
  monto: number;
  cuentas: CuentaBanco[];
  requiereReferencia: boolean;
  onElegir: (e: EleccionPago) => void;
  onCerrar: () => void;
}) {
  const { toastError } = useToast();
  const activas = cuentas.filter((c) => c.activa);
  const [transfer, setTransfer] = useState(false);
  const [bancoId, setBancoId] = useState<number | null>(activas[0]?.id ?? null);
  const [referencia, setReferencia] = useState('');

  const confirmarTransfer = () => {
    if (activas.length > 0 && bancoId === null) {
      toastError('Selecciona la cuenta bancaria');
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
                <option key={c.id} value={c.id ?? ''}>
                  {c.nombre}
                  {c.numero_cuenta ? ` — ${c.numero_cuenta}` : ''}
                </option>
              ))}
            </select>
          </label>
        ) : (
          <p className="gs-aviso advertencia">
            ⚠ No hay cuentas bancarias configuradas. Igual puedes registrar la transferencia ingresando solo la referencia. Para mejor control, ve a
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
      <p className="gs-nota">Selecciona la forma de pago. Se generará una nota de venta y la mesa quedará libre.</p>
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

// ---------------------------------------------------------------- completion

export interface Cobrada {
  ventaId: number;
  numero: string;
  total: number;
  subtotal: number;
  iva: number;
}

export function DialogoMesaCobrada({ venta, onCerrar }: { venta: Cobrada; onCerrar: () => void }) {
  const { toastExito, toastError, toastWarning } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [autorizada, setAutorizada] = useState(false);
  const [enviando, setEnviando] = useState(false);
  const [retenciones, setRetenciones] = useState(false);

  const emitir = async () => {
    const si = await confirmar({
      titulo: `¿Emitir factura electrónica para ${venta.numero}?`,
      mensaje: 'Si el SRI autoriza, la nota de venta pasa a ser Factura.',
      textoConfirmar: 'Emitir',
    });
    if (!si) return;
    setEnviando(true);
    try {
      const r = await comando('emitir_factura_sri', { ventaId: venta.ventaId });
      if (r.exito) {
        toastExito('Factura autorizada por el SRI');
        setAutorizada(true);
        window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
      } else {
        toastWarning(`SRI: ${r.mensaje}`);
      }
    } catch (e) {
      toastError(`Error SRI: ${mensajeError(e)}`);
    } finally {
      setEnviando(false);
    }
  };
  const notificar = async () => {
    try {
      await comando('enviar_notificacion_sri', { ventaId: venta.ventaId, email: '' });
      toastExito('Email enviado');
    } catch (e) {
      toastError(`No se pudo enviar email: ${mensajeError(e)}`);
    }
  };

  return (
    <Dialogo
      titulo="Mesa cobrada"
      onCerrar={enviando ? undefined : onCerrar}
      ancho={440}
      botones={
        <button type="button" className="btn btn-primario rs-toque" disabled={enviando} onClick={onCerrar}>
          Cerrar
        </button>
      }
    >
      <div className="rs-cobrada">
        <div className="rs-cobrada-marca">✓</div>
        <div className="rs-cobrada-doc">{autorizada ? 'Factura electrónica autorizada' : `Nota de Venta ${venta.numero}`}</div>
        <div>Total: {dinero(venta.total)}</div>
        {autorizada && <div className="gs-exito">✓ Factura electrónica autorizada por el SRI</div>}
        {enviando && <div className="gs-nota">Enviando al SRI...</div>}
      </div>
      <div className="rs-columna">
        {!autorizada && !enviando && (
          <button type="button" className="btn btn-secundario rs-toque" onClick={() => void emitir()}>
            📄 Emitir Factura SRI
          </button>
        )}
        {autorizada && (
          <>
            <button type="button" className="btn btn-secundario rs-toque" onClick={() => setRetenciones(true)}>
              📋 Aplicar Retenciones SRI
            </button>
            <button type="button" className="btn btn-secundario rs-toque" onClick={() => void notificar()}>
              ✉ Notificar al cliente
            </button>
          </>
        )}
      </div>
      {retenciones && (
        <ModalRetenciones
          ventaId={venta.ventaId}
          numero={venta.numero}
          total={venta.total}
          subtotal={venta.subtotal}
          iva={venta.iva}
          cobrado={venta.total}
          onCerrar={() => setRetenciones(false)}
          onCambio={() => {}}
        />
      )}
      {dialogo}
    </Dialogo>
  );
}

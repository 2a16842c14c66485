// Delivery notes: goods dispatched to a customer before the sale. Created in
// transit without touching stock, received in full or in part (the stock
// leaves then), converted into a paid or credit sale, or rejected.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useAccion, useComando } from '../../api/useComando';
import { comandoLocal, comando } from '../../bridge';
import { mensajeError } from '../../bridge';
import { listarCuentasBanco } from '../../api/bancos';
import type { Cliente, CuentaBanco, GuiaListada, ProductoResumen, Venta, VentaCompleta, VentaDetalle } from '../../api/comandos.gen';
import { cerrarYRecargar } from '../../components/cerrarYRecargar';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaHoraLocal, fechaLocalISO, horaDe } from '../../components/formato';
import '../../components/gestion.css';
import SelectorPeriodo from '../../components/SelectorPeriodo';
import TablaProductosVenta from '../../components/TablaProductosVenta';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import '../Ventas/Ventas.css';
import { plural } from '../Ventas/reglasVentas';
import Totales, { TotalesVenta } from '../../components/Totales';
import { importesGuia, lecturasGuia, lineaGuia, type LineaGuia, type Presentacion } from './reglasGuias';

const FILTROS: [string, string | null][] = [
  ['Todas', null],
  ['Pendientes', 'PENDIENTE'],
  ['Entregadas', 'ENTREGADA'],
  ['Facturadas', 'FACTURADA'],
  ['Rechazadas', 'RECHAZADA'],
  ['Cerradas', 'CERRADA'],
];

function insignia(estado: string) {
  const e = estado.toUpperCase();
  if (e === 'PENDIENTE') return <span className="gs-insignia ambar">EN TRÁNSITO</span>;
  if (e === 'ENTREGADA') return <span className="gs-insignia verde">ENTREGADA</span>;
  if (e === 'FACTURADA') return <span className="gs-insignia azul">FACTURADA</span>;
  if (e === 'RECHAZADA') return <span className="gs-insignia roja">RECHAZADA</span>;
  if (e === 'ANULADA') return <span className="gs-insignia roja">ANULADA</span>;
  return <span className="gs-insignia azul">CERRADA</span>;
}

const COLOR: Record<string, string> = { peligro: 'roja', exito: 'verde', primario: 'azul', advertencia: 'ambar', neutro: '' };

// A line the customer did not receive (quantity 0 after a partial delivery).
const noRecibido = (d: VentaDetalle) => Number(d.cantidad ?? 0) <= 0;

function TablaProductos({ datos, marcarNoRecibido }: { datos: VentaCompleta; marcarNoRecibido?: boolean }) {
  return (
    <TablaProductosVenta
      detalles={datos.detalles}
      resaltar={marcarNoRecibido ? noRecibido : undefined}
      producto={(d) => (
        <>
          {d.nombre_producto || `#${d.producto_id}`} {marcarNoRecibido && noRecibido(d) && <span className="gs-insignia roja">NO RECIBIDO</span>}
        </>
      )}
    />
  );
}

export default function GuiasRemisionPage() {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const hoy = fechaLocalISO();
  const [desde, setDesde] = useState(hoy);
  const [hasta, setHasta] = useState(hoy);
  const [filtro, setFiltro] = useState<string | null>(null);
  const [filas, setFilas] = useState<GuiaListada[]>([]);
  const [resumen, setResumen] = useState<{ abiertas: number; total_pendiente: number; cerradas: number; total_cerrado: number } | null>(null);
  const [bancos, setBancos] = useState<CuentaBanco[]>([]);
  const [recibir, setRecibir] = useState<Venta | null>(null);
  const [ver, setVer] = useState<Venta | null>(null);
  const [convertir, setConvertir] = useState<Venta | null>(null);
  const [nueva, setNueva] = useState(false);

  const cargar = useCallback(async () => {
    try {
      const [l, r] = await Promise.all([
        comando('listar_guias_remision', filtro ? { fechaDesde: desde, fechaHasta: hasta, estado: filtro } : { fechaDesde: desde, fechaHasta: hasta }),
        comando('resumen_guias_remision', { fechaDesde: desde, fechaHasta: hasta }),
      ]);
      setFilas(l);
      setResumen(r);
    } catch (e) {
      toastError(`Error al cargar guias: ${mensajeError(e)}`);
    }
  }, [desde, hasta, filtro, toastError]);
  useEffect(() => {
    void cargar();
  }, [cargar]);
  useEffect(() => {
    void listarCuentasBanco().then(setBancos);
  }, []);

  const rechazar = async (g: Venta) => {
    if (!(await confirmar({ titulo: 'Rechazar', mensaje: 'Rechazar nota de entrega? No se movió stock (aún no recibida), no hay nada que devolver.', peligro: true }))) return;
    try {
      await comando('cambiar_estado_guia', { guiaId: g.id!, nuevoEstado: 'RECHAZADA', itemsRecibidos: null });
      toastExito('Nota rechazada');
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  const pdf = async (g: Venta) => {
    try {
      await comandoLocal('imprimir_guia_remision_pdf', { ventaId: g.id! });
      toastExito('PDF generado');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  return (
    <div className="gs-pagina" data-testid="guias">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Notas de Entrega</h1>
        <div className="gs-acciones">
          <button
            type="button"
            className="btn btn-primario btn-pequeno"
            data-action="nuevo"
            title="Crear una nueva nota de entrega (con soporte de presentaciones x12, six-pack, etc.)"
            onClick={() => setNueva(true)}
          >
            + Nueva
          </button>
          <span className="gs-secundario">|</span>
          <SelectorPeriodo desde={desde} hasta={hasta} onCambio={(d, h) => (setDesde(d), setHasta(h))} />
        </div>
      </div>
      <div className="gs-pestanas">
        {FILTROS.map(([t, e]) => (
          <button key={t} type="button" className={`gs-pestana ${filtro === e ? 'activa' : ''}`} onClick={() => setFiltro(e)}>
            {t}
          </button>
        ))}
      </div>
      {resumen && (
        <div className="vd-tarjetas">
          <div className="vd-tarjeta">
            <div className="gs-nota">Pendientes</div>
            <div className="vd-valor gs-advertencia">
              {resumen.abiertas} · {dinero(resumen.total_pendiente)}
            </div>
          </div>
          <div className="vd-tarjeta">
            <div className="gs-nota">Cerradas</div>
            <div className="vd-valor gs-exito">
              {resumen.cerradas} · {dinero(resumen.total_cerrado)}
            </div>
          </div>
        </div>
      )}
      <div className="gs-tarjeta">
        <h3>
          Notas de Entrega <span className="gs-secundario">{plural(filas.length, 'registro')}</span>
        </h3>
        {filas.length === 0 ? (
          <p className="gs-vacio">No hay notas de entrega para este periodo</p>
        ) : (
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Numero</th>
                <th>Fecha</th>
                <th>Cliente</th>
                <th className="num">Total</th>
                <th>Estado</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {filas.map((g) => {
                const e = (g.estado ?? '').toUpperCase();
                const op = lecturasGuia(g).operativo;
                return (
                  <tr key={g.id}>
                    <td className="gs-negrita">{g.numero}</td>
                    <td>{g.fecha ? `${g.fecha.slice(8, 10)}/${g.fecha.slice(5, 7)} ${horaDe(g.fecha)}` : '-'}</td>
                    <td>{g.cliente_nombre || 'Consumidor Final'}</td>
                    <td className="num">{dinero(g.total)}</td>
                    <td>
                      {insignia(e)} {g.despacho_estado && <span className={`gs-insignia ${COLOR[op.color]}`}>{op.texto}</span>}
                    </td>
                    <td className="vd-acciones">
                      {g.acciones.facturar && (
                        <button
                          type="button"
                          className="btn btn-exito btn-pequeno"
                          title="Convertir esta nota en una venta cobrada. Si aún no fue recibida, el stock se descuenta al facturar."
                          onClick={() => setConvertir(g)}
                        >
                          💰 Facturar
                        </button>
                      )}
                      {(g.acciones.recibir || g.acciones.rechazar) && (
                        <>
                          {g.acciones.recibir && (
                            <button
                              type="button"
                              className="btn btn-secundario btn-pequeno"
                              title="Registrar la recepción del cliente. Descuenta stock (soporta recepción parcial)."
                              onClick={() => setRecibir(g)}
                            >
                              Recibir
                            </button>
                          )}
                          {g.acciones.rechazar && (
                            <button type="button" className="btn btn-borde-peligro btn-pequeno" onClick={() => void rechazar(g)}>
                              Rechazada
                            </button>
                          )}
                        </>
                      )}
                      <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => setVer(g)}>
                        Ver
                      </button>
                      <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => void pdf(g)}>
                        PDF
                      </button>
                      {(g.estado_sri ?? '').toUpperCase() === 'AUTORIZADA' && (
                        <span className="gs-exito" title="Esta nota tiene una Guia de Remision autorizada por el SRI (ver en Contabilidad)">
                          ✓ Guía SRI
                        </span>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        )}
      </div>
      {recibir && (
        <DialogoRecibir
          guia={recibir}
          onCerrar={() => setRecibir(null)}
          onHecho={cerrarYRecargar(() => setRecibir(null), cargar)}
        />
      )}
      {ver && <DialogoDetalle guia={ver} onCerrar={() => setVer(null)} />}
      {convertir && (
        <DialogoConvertir
          guia={convertir}
          bancos={bancos}
          onCerrar={() => setConvertir(null)}
          onHecho={cerrarYRecargar(() => setConvertir(null), cargar)}
        />
      )}
      {nueva && (
        <DialogoNueva
          onCerrar={() => setNueva(false)}
          onHecho={cerrarYRecargar(() => setNueva(false), cargar)}
        />
      )}
      {dialogo}
    </div>
  );
}

function useGuia(id: number, prefijo: string, onFallo: () => void) {
  const { datos, error } = useComando('obtener_venta', { id }, { avisoError: prefijo });
  const fallar = useRef(onFallo);
  fallar.current = onFallo;
  useEffect(() => {
    if (error !== null) fallar.current();
  }, [error]);
  return datos ?? null;
}

function DialogoRecibir({ guia, onCerrar, onHecho }: { guia: Venta; onCerrar: () => void; onHecho: () => void }) {
  const { toastExito } = useToast();
  const datos = useGuia(guia.id!, 'Error al cargar items: ', () => {});
  const [recibido, setRecibido] = useState<Record<number, string>>({});
  const lineas = (datos?.detalles ?? []).filter((d) => d.producto_id != null);

  const accEnviar = useAccion(async (todo: boolean) => {
    const items = todo
      ? null
      : lineas.map((d, i) => {
          const n = Number(recibido[i] ?? d.cantidad);
          const enviado = Number(d.cantidad ?? 0);
          return { producto_id: d.producto_id!, cantidad: Math.min(Math.max(Number.isFinite(n) ? n : 0, 0), enviado) };
        });
    await comando('cambiar_estado_guia', { guiaId: guia.id!, nuevoEstado: 'ENTREGADA', itemsRecibidos: items });
    toastExito(todo ? 'Recepción registrada (completa)' : 'Recepción registrada');
    onHecho();
  });
  const enviar = accEnviar.ejecutar;

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Recibir nota ${guia.numero}`} ancho={520} onCerrar={() => !accEnviar.ocupada && onCerrar()}>
      <p className="gs-nota">Confirme las cantidades realmente recibidas por el cliente. El stock se descontará al confirmar.</p>
      <table className="gs-tabla">
        <thead>
          <tr>
            <th>Producto</th>
            <th className="num">Enviado</th>
            <th>Recibido</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((d, i) => (
            <tr key={d.id ?? i}>
              <td>{d.nombre_producto || `#${d.producto_id}`}</td>
              <td className="num">{d.cantidad}</td>
              <td>
                <input
                  type="number"
                  className="gs-input vd-cantidad"
                  aria-label={`Recibido ${d.nombre_producto ?? ''}`}
                  min={0}
                  max={d.cantidad}
                  step="any"
                  value={recibido[i] ?? String(d.cantidad ?? 0)}
                  onChange={(e) => setRecibido((r) => ({ ...r, [i]: e.target.value }))}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-secundario" disabled={accEnviar.ocupada} onClick={() => void enviar(true)}>
          Recibir todo
        </button>
        <button type="button" className="btn btn-primario" disabled={accEnviar.ocupada} onClick={() => void enviar(false)}>
          Confirmar recepción
        </button>
      </div>
    </Dialogo>
  );
}

function DialogoDetalle({ guia, onCerrar }: { guia: Venta; onCerrar: () => void }) {
  const datos = useGuia(guia.id!, 'Error al cargar detalle: ', onCerrar);
  if (!datos) return null;
  const v = datos.venta;
  const l = lecturasGuia({ estado: v.estado, estado_sri: v.estado_sri, anulada: v.anulada });
  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Nota de Entrega ${v.numero}`} ancho={550} onCerrar={onCerrar}>
      <div className="vd-rejilla">
        <div>Fecha: {fechaHoraLocal(v.fecha)}</div>
        <div>Cliente: {datos.cliente_nombre || 'Consumidor Final'}</div>
      </div>
      <div className="gs-acciones vd-bloque">
        {(
          [
            ['Operativo', l.operativo],
            ['Comercial', l.comercial],
            ['Tributario', l.tributario],
          ] as const
        ).map(([n, x]) => (
          <span key={n}>
            <span className="gs-nota">{n}</span> <span className={`gs-insignia ${COLOR[x.color]}`}>{x.texto}</span>
          </span>
        ))}
      </div>
      <h4 className="vd-subtitulo">Productos</h4>
      <TablaProductos datos={datos} marcarNoRecibido />
      <TotalesVenta v={v} />
    </Dialogo>
  );
}

function DialogoConvertir({ guia, bancos, onCerrar, onHecho }: { guia: Venta; bancos: CuentaBanco[]; onCerrar: () => void; onHecho: () => void }) {
  const { toastExito, toastError } = useToast();
  const datos = useGuia(guia.id!, 'Error al cargar guia: ', onCerrar);
  const [forma, setForma] = useState<'EFECTIVO' | 'TRANSFERENCIA'>('EFECTIVO');
  const [credito, setCredito] = useState(false);
  const [monto, setMonto] = useState('');
  const [banco, setBanco] = useState('');
  const [referencia, setReferencia] = useState('');
  const [trabajando, setTrabajando] = useState(false);
  if (!datos) return null;
  const total = datos.venta.total;

  const convertirla = async () => {
    setTrabajando(true);
    try {
      const r = await comando('convertir_guia_a_venta', {
        guiaId: guia.id!,
        formaPago: forma,
        montoRecibido: forma === 'EFECTIVO' ? Number(monto) || 0 : total,
        esFiado: credito,
        ...(forma === 'TRANSFERENCIA' && banco ? { bancoId: Number(banco) } : {}),
        ...(forma === 'TRANSFERENCIA' && referencia ? { referenciaPago: referencia } : {}),
      });
      toastExito(`Venta ${r.venta.numero} creada desde guia`);
      onHecho();
    } catch (e) {
      toastError(`Error al convertir: ${mensajeError(e)}`);
    } finally {
      setTrabajando(false);
    }
  };

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo={`Convertir Nota ${guia.numero} a Venta`} ancho={550} onCerrar={onCerrar}>
      <TablaProductos datos={datos} />
      <div className="gs-linea gs-negrita">
        <span>TOTAL:</span>
        <span>{dinero(total)}</span>
      </div>
      <h4 className="vd-subtitulo">Forma de Pago</h4>
      <div className="gs-acciones">
        <button type="button" className={`btn btn-pequeno ${forma === 'EFECTIVO' && !credito ? 'btn-primario' : 'btn-secundario'}`} onClick={() => (setForma('EFECTIVO'), setCredito(false))}>
          Efectivo
        </button>
        <button type="button" className={`btn btn-pequeno ${forma === 'TRANSFERENCIA' ? 'btn-primario' : 'btn-secundario'}`} onClick={() => (setForma('TRANSFERENCIA'), setCredito(false))}>
          Transfer.
        </button>
        <button type="button" className={`btn btn-pequeno ${credito ? 'btn-primario' : 'btn-secundario'}`} onClick={() => (setForma('EFECTIVO'), setCredito(true))}>
          Credito
        </button>
      </div>
      {forma === 'EFECTIVO' && !credito && (
        <label className="gs-campo">
          <span>Monto recibido</span>
          <input className="gs-input" type="number" placeholder={dinero(total)} value={monto} onChange={(e) => setMonto(e.target.value)} />
        </label>
      )}
      {forma === 'TRANSFERENCIA' && (
        <>
          <label className="gs-campo">
            <span>Cuenta bancaria</span>
            <select className="gs-select" value={banco} onChange={(e) => setBanco(e.target.value)}>
              <option value="">Seleccionar...</option>
              {bancos.map((b) => (
                <option key={b.id} value={b.id ?? ''}>
                  {b.nombre} {b.numero_cuenta ? ` - ${b.numero_cuenta}` : ''}
                </option>
              ))}
            </select>
          </label>
          <label className="gs-campo">
            <span>Referencia</span>
            <input className="gs-input" placeholder="Nro. comprobante" value={referencia} onChange={(e) => setReferencia(e.target.value)} />
          </label>
        </>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={trabajando} onClick={() => void convertirla()}>
          {trabajando ? 'Convirtiendo...' : 'Convertir a Venta'}
        </button>
      </div>
    </Dialogo>
  );
}

// Searches 200 ms after the last keystroke, from 2 characters on.
function useBusqueda<T>(texto: string, activo: boolean, buscar: (t: string) => Promise<T[]>): T[] {
  const [r, setR] = useState<T[]>([]);
  const ref = useRef(buscar);
  ref.current = buscar;
  useEffect(() => {
    const t = texto.trim();
    if (!activo || t.length < 2) {
      setR([]);
      return;
    }
    const h = window.setTimeout(() => {
      ref.current(t).then(
        (x) => setR(x.slice(0, 8)),
        () => setR([]),
      );
    }, 200);
    return () => window.clearTimeout(h);
  }, [texto, activo]);
  return r;
}

let claves = 0;

function DialogoNueva({ onCerrar, onHecho }: { onCerrar: () => void; onHecho: () => void }) {
  const { toastExito, toastError } = useToast();
  const [cliente, setCliente] = useState<Cliente | null>(null);
  const [textoCliente, setTextoCliente] = useState('');
  const [textoProducto, setTextoProducto] = useState('');
  const [lineas, setLineas] = useState<LineaGuia[]>([]);
  const [presentaciones, setPresentaciones] = useState<Record<number, Presentacion[]>>({});
  const [destino, setDestino] = useState('');
  const [placa, setPlaca] = useState('');
  const [chofer, setChofer] = useState('');
  const [transportista, setTransportista] = useState('');
  const [choferes, setChoferes] = useState<string[]>([]);
  const [placas, setPlacas] = useState<string[]>([]);
  const clientes = useBusqueda(textoCliente, !cliente, (t) => comando('buscar_clientes', { termino: t }));
  const productos = useBusqueda(textoProducto, true, (t) => comando('buscar_productos', { termino: t, listaPrecioId: null }));

  useEffect(() => {
    comando('listar_choferes').then(
      // Each driver is [id, nombre, placa].
      (r) => setChoferes(Array.isArray(r) ? r.map((c) => c[1] ?? '').filter(Boolean) : []),
      () => {},
    );
    comando('listar_vehiculos').then(
      // Each vehicle is [id, placa, descripcion].
      (r) => setPlacas(Array.isArray(r) ? r.map((c) => c[1] ?? '').filter(Boolean) : []),
      () => {},
    );
  }, []);

  const agregar = (p: ProductoResumen) => {
    const precio = Number(p.precio_venta ?? 0);
    setLineas((ls) => [
      ...ls,
      lineaGuia({
        clave: ++claves,
        producto_id: p.id,
        nombre: p.nombre,
        cantidad: 1,
        precio_tecleado: precio,
        precio_unitario: precio,
        factor: 1,
        iva_porcentaje: Number(p.iva_porcentaje ?? 0),
        incluye_iva: p.incluye_iva === true,
        presentacion_id: null,
        cantidad_presentacion: null,
      }, []),
    ]);
    setTextoProducto('');
    // Only the product's presentations: the note reads a line's
    // presentation from that table alone, so its units of measure are not
    // offered here.
    if (!presentaciones[p.id]) {
      comando('listar_presentaciones_producto', { productoId: p.id })
        .catch(() => [])
        .then((pr) => {
          const lista = (Array.isArray(pr) ? pr : [])
            .filter((x) => x.id != null && x.activo !== false && Number(x.factor) > 0)
            .map((x) => ({ id: Number(x.id), nombre: x.nombre, factor: Number(x.factor), orden: x.orden ?? 0 }));
          setPresentaciones((m) => ({ ...m, [p.id]: lista }));
        });
    }
  };
  const cambiar = (clave: number, cambio: Partial<LineaGuia>) =>
    setLineas((ls) => ls.map((l) => (l.clave === clave ? lineaGuia({ ...l, ...cambio }, presentaciones[l.producto_id] ?? []) : l)));

  // The figures the note will store, to the cent.
  const importes = importesGuia(lineas);

  const accCrear = useAccion(async () => {
    if (!cliente) return toastError('Seleccione un cliente');
    if (lineas.length === 0) return toastError('Agregue al menos un item');
    const mala = lineas.findIndex((l) => !(l.cantidad > 0));
    if (mala >= 0) return toastError(`Item #${mala + 1}: cantidad debe ser mayor a 0`);
    const t = (s: string) => s.trim() || null;
    const r = await comando('guardar_guia_remision', {
      venta: {
        cliente_id: cliente.id ?? 1,
        items: lineas.map((l, i) => ({
          producto_id: l.producto_id,
          cantidad: l.cantidad,
          precio_unitario: l.precio_unitario,
          descuento: 0,
          iva_porcentaje: l.iva_porcentaje,
          subtotal: importes.bases[i],
          info_adicional: null,
          presentacion_id: l.presentacion_id,
          cantidad_presentacion: l.cantidad_presentacion,
        })),
        forma_pago: 'EFECTIVO',
        monto_recibido: 0,
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
        guia_placa: t(placa),
        guia_chofer: t(chofer),
        guia_transportista: t(transportista),
        guia_direccion_destino: t(destino),
      },
    });
    toastExito(`Nota de Entrega ${r.venta.numero} creada (en tránsito)`);
    if (t(chofer)) void comando('guardar_chofer', { nombre: chofer.trim(), placa: t(placa) }).catch(() => {});
    if (t(placa) && t(chofer))
      void comando('aprender_placa_chofer', { placa: placa.trim(), chofer: chofer.trim(), ...(t(transportista) ? { transportistaNombre: transportista.trim() } : {}) }).catch(() => {});
    if (t(placa)) void comando('guardar_vehiculo', { placa: placa.trim(), descripcion: null }).catch(() => {});
    onHecho();
  });
  const crear = accCrear.ejecutar;

  return (
    <Dialogo clase="vd-modal" botonCerrar titulo="🚚 Nueva Nota de Entrega" ancho={1100} onCerrar={onCerrar}>
      <p className="gs-nota">Despacho de mercadería al cliente. El stock NO se descuenta hasta que el cliente RECIBA (cambio de estado a Entregada).</p>
      <h4 className="vd-subtitulo">Cliente</h4>
      {cliente ? (
        <div className="gs-acciones">
          <strong>{cliente.nombre}</strong>
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => (setCliente(null), setTextoCliente(''))}>
            Cambiar
          </button>
        </div>
      ) : (
        <>
          <input className="gs-input" autoFocus placeholder="Buscar por cédula, RUC, nombre..." value={textoCliente} onChange={(e) => setTextoCliente(e.target.value)} />
          {clientes.map((c) => (
            <button key={c.id} type="button" className="btn btn-fantasma db-alerta-linea" onClick={() => setCliente(c)}>
              {c.nombre} ({c.identificacion})
            </button>
          ))}
        </>
      )}
      <h4 className="vd-subtitulo">Datos del transporte (opcional)</h4>
      <div className="gs-rejilla">
        <label className="gs-campo">
          <span>Dirección destino</span>
          <input className="gs-input" value={destino} onChange={(e) => setDestino(e.target.value)} />
        </label>
        <label className="gs-campo">
          <span>Placa</span>
          <input className="gs-input" list="guias-placas" value={placa} onChange={(e) => setPlaca(e.target.value.toUpperCase())} />
        </label>
        <label className="gs-campo">
          <span>Chofer</span>
          <input className="gs-input" list="guias-choferes" value={chofer} onChange={(e) => setChofer(e.target.value)} />
        </label>
        <label className="gs-campo">
          <span>Transportista</span>
          <input className="gs-input" value={transportista} onChange={(e) => setTransportista(e.target.value)} />
        </label>
        <datalist id="guias-placas">
          {placas.map((p) => (
            <option key={p} value={p} />
          ))}
        </datalist>
        <datalist id="guias-choferes">
          {choferes.map((p) => (
            <option key={p} value={p} />
          ))}
        </datalist>
      </div>
      <h4 className="vd-subtitulo">Items</h4>
      <input className="gs-input" placeholder="Buscar producto por código, nombre, barcode..." value={textoProducto} onChange={(e) => setTextoProducto(e.target.value)} />
      {productos.map((p) => (
        <button key={p.id} type="button" className="btn btn-fantasma db-alerta-linea" onClick={() => agregar(p)}>
          {p.nombre} ({p.codigo}) Stock: {p.stock_actual}
        </button>
      ))}
      {lineas.length > 0 && (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Producto</th>
              <th>Presentación</th>
              <th>Cantidad</th>
              <th>Precio Unit.</th>
              <th>IVA %</th>
              <th className="num">Subtotal</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {lineas.map((l, i) => {
              const ps = presentaciones[l.producto_id] ?? [];
              return (
                <tr key={l.clave}>
                  <td>{l.nombre}</td>
                  <td>
                    {ps.length === 0 ? (
                      'Unidad'
                    ) : (
                      <select
                        className="gs-select"
                        value={l.presentacion_id ?? ''}
                        onChange={(e) =>
                          cambiar(l.clave, e.target.value ? { presentacion_id: Number(e.target.value), cantidad_presentacion: 1 } : { presentacion_id: null, cantidad_presentacion: null })
                        }
                      >
                        <option value="">Unidad base (1)</option>
                        {ps.map((p) => (
                          <option key={p.id} value={p.id}>
                            {p.nombre} (x{p.factor})
                          </option>
                        ))}
                      </select>
                    )}
                  </td>
                  <td>
                    <input
                      className="gs-input vd-cantidad"
                      type="number"
                      min={0.01}
                      step={0.01}
                      value={l.presentacion_id ? (l.cantidad_presentacion ?? 0) : l.cantidad}
                      onChange={(e) => {
                        const n = Number(e.target.value) || 0;
                        cambiar(l.clave, l.presentacion_id ? { cantidad_presentacion: n } : { cantidad: n });
                      }}
                    />
                    {l.presentacion_id && <div className="gs-nota">= {Math.round(l.cantidad)} und</div>}
                  </td>
                  <td>
                    <input
                      className="gs-input vd-cantidad"
                      type="number"
                      title={l.presentacion_id ? 'Precio por presentación (jaba, six-pack...)' : 'Precio por unidad'}
                      value={l.precio_tecleado}
                      onChange={(e) => cambiar(l.clave, { precio_tecleado: Number(e.target.value) || 0 })}
                    />
                  </td>
                  <td>
                    <select className="gs-select" value={l.iva_porcentaje} onChange={(e) => cambiar(l.clave, { iva_porcentaje: Number(e.target.value) })}>
                      <option value={0}>0%</option>
                      <option value={15}>15%</option>
                    </select>
                  </td>
                  <td className="num">{dinero(importes.bases[i])}</td>
                  <td>
                    <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => setLineas((ls) => ls.filter((x) => x.clave !== l.clave))}>
                      ×
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      <Totales
        filas={[
          ['Subtotal:', dinero(importes.subtotal)],
          ['IVA:', dinero(importes.iva)],
        ]}
        total={['Total:', dinero(importes.total)]}
      />
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={accCrear.ocupada || lineas.length === 0 || !cliente} onClick={() => void crear()}>
          {accCrear.ocupada ? 'Guardando...' : 'Crear Nota de Entrega'}
        </button>
      </div>
    </Dialogo>
  );
}

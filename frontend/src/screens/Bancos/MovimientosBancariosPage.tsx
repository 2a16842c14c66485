// Bank movements: the money that went through the shop's bank accounts in a
// period (sales paid by transfer and the transfer parts of mixed sales, cash
// taken to the bank, supplier payments and collected credit), each opening
// into its detail with the voucher, and the verification of sale transfers
// (offered only where the back end lists it for the movement and the user).
import { Fragment, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { CuentaBanco, DetalleMovimientoBancario, MovimientoBancario } from '../../api/comandos.gen';
import { useRefrescarAlActivar } from '../../app/tabs';
import { comando, mensajeError } from '../../bridge';
import DepositosEnTransito from '../../components/DepositosEnTransito';
import { dinero } from '../../components/formato';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { useRuta } from '../../store';
import {
  cifrasMovimientos,
  claveMovimiento,
  ESTADOS,
  fechaCorta,
  fechasPeriodoBanco,
  filtrosDeConsulta,
  montoConSigno,
  pasaFiltros,
  TIPOS,
  type FiltroTipo,
  type PeriodoBanco,
} from './reglasBancos';
import './Bancos.css';

const RUTA = '/movimientos-bancarios';

const PERIODOS: { clave: PeriodoBanco; etiqueta: string }[] = [
  { clave: 'hoy', etiqueta: 'Hoy' },
  { clave: '7dias', etiqueta: 'Últimos 7 días' },
  { clave: 'mes', etiqueta: 'Este mes' },
  { clave: 'custom', etiqueta: 'Personalizado' },
];

const FILTROS_TIPO: { clave: FiltroTipo; etiqueta: string }[] = [
  { clave: '', etiqueta: 'Todos' },
  { clave: 'ventas', etiqueta: 'Ventas' },
  { clave: 'RETIRO_CAJA', etiqueta: 'Retiros caja' },
  { clave: 'PAGO_PROVEEDOR', etiqueta: 'Pagos proveedor' },
  { clave: 'COBRO_CREDITO', etiqueta: 'Cobros crédito' },
];

function texto(v: unknown): string {
  return v === null || v === undefined ? '' : String(v);
}

// A "label: value" line, left out when the value is empty.
function Linea({ etiqueta, valor }: { etiqueta: string; valor: unknown }) {
  const t = texto(valor);
  if (!t) return null;
  return (
    <div className="mb-linea">
      <span className="mb-etiqueta">{etiqueta}:</span> <span>{t}</span>
    </div>
  );
}

const monto = (v: unknown) => (v === null || v === undefined || v === '' ? '' : dinero(Number(v)));

function Bloque({ titulo, children }: { titulo: string; children: ReactNode }) {
  return (
    <div className="mb-bloque">
      <div className="mb-bloque-titulo">{titulo}</div>
      {children}
    </div>
  );
}

type Detalle = DetalleMovimientoBancario;

// A line of a detail block: its label and the value it shows of the detail.
type Campo = readonly [etiqueta: string, valor: (d: Detalle) => unknown];
const campo = (etiqueta: string, clave: keyof Detalle): Campo => [etiqueta, (d) => d[clave]];
const importe = (etiqueta: string, clave: keyof Detalle): Campo => [etiqueta, (d) => monto(d[clave])];

function Lineas({ d, campos }: { d: Detalle; campos: readonly Campo[] }) {
  return (
    <>
      {campos.map(([etiqueta, valor]) => (
        <Linea key={etiqueta} etiqueta={etiqueta} valor={valor(d)} />
      ))}
    </>
  );
}

const CAMPOS_VENTA: readonly Campo[] = [
  campo('Número', 'numero'),
  campo('Fecha', 'fecha'),
  campo('Documento', 'tipo_documento'),
  campo('Cajero', 'usuario'),
  importe('Total', 'total'),
  campo('Forma pago', 'forma_pago'),
  campo('Banco', 'banco_nombre'),
  campo('Referencia', 'referencia_pago'),
  campo('Estado SRI', 'estado_sri'),
];
const CAMPOS_CLIENTE: readonly Campo[] = [
  campo('Nombre', 'cliente_nombre'),
  campo('Cédula/RUC', 'cliente_cedula'),
  campo('Teléfono', 'cliente_telefono'),
  campo('Email', 'cliente_email'),
];

// The one block of every other type of movement: its title and lines, and
// what follows the lines.
const BLOQUES: Record<string, { titulo: string; campos: readonly Campo[]; pie?: (d: Detalle) => ReactNode }> = {
  PAGO_VENTA: {
    titulo: 'COMPONENTE TRANSFER DE VENTA MIXTA',
    campos: [
      campo('Venta Nº', 'venta_numero'),
      importe('Total venta', 'venta_total'),
      importe('Monto este pago', 'monto'),
      campo('Cliente', 'cliente_nombre'),
      campo('Cajero', 'cajero'),
      campo('Banco', 'banco_nombre'),
      campo('Referencia', 'referencia'),
    ],
  },
  RETIRO_CAJA: {
    titulo: 'RETIRO DE CAJA',
    campos: [
      ['Caja Nº', (d) => (d.caja_id != null ? `#${texto(d.caja_id)}` : '')],
      campo('Fecha', 'fecha'),
      importe('Monto', 'monto'),
      campo('Usuario', 'usuario'),
      campo('Banco destino', 'banco_nombre'),
      campo('Referencia', 'referencia'),
      campo('Estado', 'estado'),
    ],
    pie: (d) => texto(d.motivo) && <div className="mb-linea">Motivo: {texto(d.motivo)}</div>,
  },
  PAGO_PROVEEDOR: {
    titulo: 'PAGO A PROVEEDOR',
    campos: [
      campo('Proveedor', 'proveedor_nombre'),
      campo('RUC', 'proveedor_ruc'),
      campo('Teléfono', 'proveedor_telefono'),
      campo('Factura Nº', 'factura_numero'),
      campo('Fecha factura', 'fecha_factura'),
      importe('Total factura', 'factura_total'),
      importe('Monto pagado', 'monto'),
      campo('Fecha pago', 'fecha'),
      campo('Forma pago', 'forma_pago'),
      campo('Banco origen', 'banco_nombre'),
      campo('Nº comprobante', 'numero_comprobante'),
    ],
  },
  COBRO_CREDITO: {
    titulo: 'COBRO DE CRÉDITO',
    campos: [
      campo('Cliente', 'cliente_nombre'),
      campo('Cédula/RUC', 'cliente_cedula'),
      campo('Teléfono', 'cliente_telefono'),
      campo('Venta original', 'venta_numero'),
      importe('Crédito total', 'credito_total'),
      importe('Saldo restante', 'credito_saldo'),
      importe('Monto cobrado', 'monto'),
      campo('Fecha cobro', 'fecha'),
      campo('Forma pago', 'forma_pago'),
      campo('Banco', 'banco_nombre'),
      campo('Nº comprobante', 'numero_comprobante'),
      campo('Observación', 'observacion'),
    ],
  },
};

// A sale: the sale and its customer side by side, then its lines.
function DetalleVenta({ d }: { d: Detalle }) {
  const items = d.items ?? [];
  return (
    <>
      <div className="mb-columnas">
        <Bloque titulo="VENTA">
          <Lineas d={d} campos={CAMPOS_VENTA} />
        </Bloque>
        <Bloque titulo="CLIENTE">
          <Lineas d={d} campos={CAMPOS_CLIENTE} />
          {texto(d.observacion) && (
            <>
              <div className="mb-bloque-titulo mb-espacio">OBSERVACIÓN</div>
              <div>{texto(d.observacion)}</div>
            </>
          )}
        </Bloque>
      </div>
      {items.length > 0 && (
        <Bloque titulo={`ITEMS (${items.length})`}>
          <table className="gs-tabla mb-items">
            <thead>
              <tr>
                <th>Producto</th>
                <th className="num">Cant.</th>
                <th className="num">P.Unit.</th>
                <th className="num">Subtotal</th>
              </tr>
            </thead>
            <tbody>
              {items.map((it, i) => (
                <tr key={i}>
                  <td>{texto(it.nombre)}</td>
                  <td className="num">{texto(it.cantidad)}</td>
                  <td className="num">{dinero(Number(it.precio_unitario))}</td>
                  <td className="num">{dinero(Number(it.subtotal))}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </Bloque>
      )}
    </>
  );
}

export default function MovimientosBancariosPage() {
  const { toastExito, toastError } = useToast();
  const { preguntar, dialogo } = useDialogos();
  const ruta = useRuta();
  const inicial = useMemo(() => filtrosDeConsulta(window.location.search), []);
  const [periodo, setPeriodo] = useState<PeriodoBanco>(inicial.periodo);
  const [desde, setDesde] = useState(inicial.desde);
  const [hasta, setHasta] = useState(inicial.hasta);
  const [estado, setEstado] = useState(inicial.estado);
  const [bancoId, setBancoId] = useState<number | null>(null);
  const [bancos, setBancos] = useState<CuentaBanco[]>([]);
  const [tipo, setTipo] = useState<FiltroTipo>('');
  const [movs, setMovs] = useState<MovimientoBancario[]>([]);
  const [cargando, setCargando] = useState(true);
  const [abierto, setAbierto] = useState<string | null>(null);
  const [detalles, setDetalles] = useState<Record<string, Detalle>>({});
  // The voucher pictures of the details opened, fetched when each opens.
  const [comprobantes, setComprobantes] = useState<Record<string, string | null>>({});
  const [imagen, setImagen] = useState<string | null>(null);
  const vuelta = useRef(0);

  // A link from another screen (the dashboard) brings its own period and state.
  useEffect(() => {
    if (ruta !== RUTA || !window.location.search) return;
    const f = filtrosDeConsulta(window.location.search);
    setPeriodo(f.periodo);
    setDesde(f.desde);
    setHasta(f.hasta);
    setEstado(f.estado);
  }, [ruta]);

  useEffect(() => {
    comando('listar_cuentas_banco').then(
      (l) => setBancos(l.filter((b) => b.activa)),
      () => {},
    );
  }, []);

  const cargar = useCallback(async () => {
    const mia = ++vuelta.current;
    setCargando(true);
    try {
      const l = await comando('listar_movimientos_bancarios', { bancoId, fechaDesde: desde, fechaHasta: hasta });
      if (mia === vuelta.current) setMovs(l);
    } catch (e) {
      if (mia === vuelta.current) toastError(`Error al cargar movimientos: ${mensajeError(e)}`);
    } finally {
      if (mia === vuelta.current) setCargando(false);
    }
  }, [bancoId, desde, hasta, toastError]);

  useEffect(() => {
    void cargar();
  }, [cargar]);
  useRefrescarAlActivar(RUTA, () => void cargar());

  const elegirPeriodo = (p: PeriodoBanco) => {
    setPeriodo(p);
    const f = fechasPeriodoBanco(p);
    if (f) {
      setDesde(f.desde);
      setHasta(f.hasta);
    }
  };

  const cifras = useMemo(() => cifrasMovimientos(movs), [movs]);
  const visibles = useMemo(() => movs.filter((m) => pasaFiltros(m, tipo, estado)), [movs, tipo, estado]);

  const alternar = async (m: MovimientoBancario) => {
    const k = claveMovimiento(m);
    if (abierto === k) {
      setAbierto(null);
      return;
    }
    setAbierto(k);
    if (detalles[k]) return;
    try {
      const d = await comando('obtener_detalle_movimiento_bancario', { tipo: m.tipo, origenId: m.origen_id });
      setDetalles((x) => ({ ...x, [k]: d }));
      if (d.tiene_comprobante) void leerComprobante(m, k);
    } catch (e) {
      toastError(`Error cargando detalle: ${mensajeError(e)}`);
    }
  };

  const leerComprobante = async (m: MovimientoBancario, k: string) => {
    try {
      // Already an image address: the back end refuses what is no picture.
      const img = await comando('obtener_comprobante_pago', { tipo: m.tipo, id: m.origen_id });
      setComprobantes((x) => ({ ...x, [k]: img }));
    } catch (e) {
      toastError(`Error cargando comprobante: ${mensajeError(e)}`);
    }
  };

  const verificar = async (m: MovimientoBancario, aprobar: boolean) => {
    let motivo: string | null = null;
    if (!aprobar) {
      const r = await preguntar('Rechazar transferencia', 'Motivo del rechazo:');
      if (r === null || r.trim() === '') return;
      motivo = r;
    }
    try {
      await comando('verificar_transferencia', { origen: m.tipo === 'VENTA' ? 'VENTA' : 'PAGO_MIXTO', origenId: m.origen_id, aprobar, motivo });
      toastExito(aprobar ? 'Transferencia verificada' : 'Transferencia rechazada');
      const k = claveMovimiento(m);
      setDetalles((x) => {
        const { [k]: _, ...resto } = x;
        return resto;
      });
      setAbierto(null);
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const comprobante = (m: MovimientoBancario, d: Detalle) => {
    if (!d.tiene_comprobante) return null;
    const src = comprobantes[claveMovimiento(m)];
    if (!src) return null;
    return (
      <div className="mb-comprobante">
        <div className="mb-bloque-titulo">📎 Comprobante:</div>
        <img className="mb-miniatura" src={src} alt="Comprobante" onClick={() => setImagen(src)} />
        <div className="mb-comprobante-botones">
          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setImagen(src)}>
            🔍 Ver completo
          </button>
          <a className="btn btn-secundario gs-chico" href={src} download="comprobante.png">
            ⬇ Descargar
          </a>
        </div>
      </div>
    );
  };

  const verificacion = (m: MovimientoBancario, d: Detalle) => {
    const e = texto(d.pago_estado);
    if (!e || e === 'NO_APLICA') return null;
    const est = ESTADOS[e];
    return (
      <div className="mb-bloque mb-verificacion">
        <div className="mb-bloque-titulo">VERIFICACIÓN DE TRANSFERENCIA</div>
        <div>
          Estado: <span className={`gs-insignia ${est?.clase ?? ''}`}>{est?.etiqueta ?? e}</span>
        </div>
        {texto(d.verificador_nombre) && (
          <div className="gs-secundario">
            {e === 'RECHAZADO' ? 'Rechazada' : 'Verificada'} por {texto(d.verificador_nombre)} el {texto(d.fecha_verificacion)}
          </div>
        )}
        {texto(d.motivo_verificacion) && <div className="gs-secundario">Motivo: {texto(d.motivo_verificacion)}</div>}
        {(m.acciones?.verificar || m.acciones?.rechazar) && (
          <div className="mb-comprobante-botones">
            {m.acciones.verificar && (
              <button type="button" className="btn btn-exito gs-chico" onClick={() => void verificar(m, true)}>
                ✓ Verificar
              </button>
            )}
            {m.acciones.rechazar && (
              <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void verificar(m, false)}>
                ✗ Rechazar
              </button>
            )}
          </div>
        )}
      </div>
    );
  };

  // Only a sale's transfers carry a verification state, and a supplier
  // payment no voucher: the detail of any other type holds them as null, and
  // neither part shows.
  const contenidoDetalle = (m: MovimientoBancario, d: Detalle) => {
    const bloque = BLOQUES[m.tipo];
    if (m.tipo !== 'VENTA' && !bloque) return <div>Tipo no soportado: {m.tipo}</div>;
    return (
      <>
        {bloque ? (
          <Bloque titulo={bloque.titulo}>
            <Lineas d={d} campos={bloque.campos} />
            {bloque.pie?.(d)}
          </Bloque>
        ) : (
          <DetalleVenta d={d} />
        )}
        {verificacion(m, d)}
        {comprobante(m, d)}
      </>
    );
  };

  const estadoFiltro = estado ? (ESTADOS[estado]?.filtro ?? estado) : '';

  return (
    <div className="gs-pagina" data-testid="movimientos-bancarios">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Movimientos Bancarios</h1>
      </div>
      <DepositosEnTransito compacto />

      <div className="gs-tarjeta mb-filtros">
        <div className="gs-barra">
          <span className="mb-rotulo">Periodo</span>
          <div className="gs-pestanas" role="group" aria-label="Periodo">
            {PERIODOS.map((p) => (
              <button key={p.clave} type="button" className={`gs-pestana${periodo === p.clave ? ' activa' : ''}`} aria-pressed={periodo === p.clave} onClick={() => elegirPeriodo(p.clave)}>
                {p.etiqueta}
              </button>
            ))}
          </div>
          {periodo === 'custom' && (
            <>
              <label className="mb-fecha">
                Desde <input className="gs-input" type="date" value={desde} onChange={(e) => setDesde(e.target.value)} />
              </label>
              <label className="mb-fecha">
                Hasta <input className="gs-input" type="date" value={hasta} onChange={(e) => setHasta(e.target.value)} />
              </label>
            </>
          )}
          <label className="mb-fecha mb-cuenta">
            Cuenta
            <select className="gs-select" value={bancoId ?? ''} onChange={(e) => setBancoId(e.target.value ? Number(e.target.value) : null)}>
              <option value="">Todas las cuentas</option>
              {bancos.map((b) => (
                <option key={b.id} value={b.id ?? ''}>
                  {b.nombre}
                </option>
              ))}
            </select>
          </label>
        </div>
      </div>

      <div className="gs-cifras" data-testid="cifras-bancos">
        <div className="gs-cifra verde">
          <div className="etiqueta">Ingresos</div>
          <div className="valor gs-exito">{dinero(cifras.ingresos)}</div>
        </div>
        <div className="gs-cifra roja">
          <div className="etiqueta">Egresos</div>
          <div className="valor gs-peligro">{dinero(cifras.egresos)}</div>
        </div>
        <div className={`gs-cifra ${cifras.neto >= 0 ? 'verde' : 'roja'}`}>
          <div className="etiqueta">Saldo neto</div>
          <div className={`valor ${cifras.neto >= 0 ? 'gs-exito' : 'gs-peligro'}`}>{dinero(cifras.neto)}</div>
        </div>
        {cifras.pendientes > 0 && (
          <div className="gs-cifra ambar" data-testid="cifra-por-verificar">
            <div className="etiqueta">⏱ Por verificar (fuera de los totales)</div>
            <div className="valor">{dinero(cifras.pendientes)}</div>
          </div>
        )}
        <div className="gs-cifra azul">
          <div className="etiqueta">Movimientos</div>
          <div className="valor">{cifras.cuenta}</div>
        </div>
      </div>

      <div className="gs-barra">
        <div className="gs-pestanas" role="group" aria-label="Tipo de movimiento">
          {FILTROS_TIPO.map((t) => (
            <button key={t.clave} type="button" className={`gs-pestana${tipo === t.clave ? ' activa' : ''}`} aria-pressed={tipo === t.clave} onClick={() => setTipo(t.clave)}>
              {t.etiqueta}
            </button>
          ))}
        </div>
      </div>
      {estado && (
        <div className="gs-aviso advertencia mb-filtro-estado" data-testid="filtro-estado">
          <span>⚠ Filtrando por estado:</span> <span className="gs-insignia ambar">{estadoFiltro}</span>
          <button type="button" className="btn btn-fantasma gs-chico" onClick={() => setEstado('')}>
            ✕ Quitar filtro
          </button>
        </div>
      )}

      <div className="gs-marco-tabla">
        <table className="gs-tabla mb-tabla" data-testid="tabla-movimientos">
          <thead>
            <tr>
              <th className="mb-expandir" />
              <th>Fecha</th>
              <th>Tipo</th>
              <th>Referencia</th>
              <th>Detalle</th>
              <th className="num">Monto</th>
              <th>Banco</th>
            </tr>
          </thead>
          <tbody>
            {cargando && movs.length === 0 ? (
              <tr>
                <td colSpan={7} className="gs-vacio">
                  Cargando...
                </td>
              </tr>
            ) : visibles.length === 0 ? (
              <tr>
                <td colSpan={7} className="gs-vacio">
                  No hay movimientos bancarios en este periodo
                </td>
              </tr>
            ) : (
              visibles.map((m) => {
                const k = claveMovimiento(m);
                const t = TIPOS[m.tipo];
                const e = m.pago_estado ? ESTADOS[m.pago_estado] : undefined;
                const d = detalles[k];
                return (
                  <Fragment key={k}>
                    <tr className={`mb-fila${abierto === k ? ' abierta' : ''}`} onClick={() => void alternar(m)} data-clave={k}>
                      <td className="mb-expandir">{abierto === k ? '▼' : '▶'}</td>
                      <td className="mb-nowrap">{fechaCorta(m.fecha)}</td>
                      <td>
                        <span className="mb-insignias">
                          <span className={`gs-insignia ${t?.clase ?? ''}`}>{t?.etiqueta ?? m.tipo}</span>
                          {e && <span className={`gs-insignia ${e.clase}`}>{e.etiqueta}</span>}
                          {m.tiene_comprobante ? <span title="Tiene comprobante">📎</span> : null}
                        </span>
                      </td>
                      <td>{m.referencia || '-'}</td>
                      <td>{m.detalle || '-'}</td>
                      <td className={`num gs-negrita ${m.monto >= 0 ? 'gs-exito' : 'gs-peligro'}`}>{montoConSigno(m.monto)}</td>
                      <td>{m.banco_nombre || '-'}</td>
                    </tr>
                    {abierto === k && (
                      <tr className="mb-detalle">
                        <td colSpan={7}>{d ? <div className="mb-detalle-cuerpo">{contenidoDetalle(m, d)}</div> : <span className="gs-secundario">Cargando detalle...</span>}</td>
                      </tr>
                    )}
                  </Fragment>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      {imagen && (
        <div className="mb-visor" onClick={() => setImagen(null)}>
          <img src={imagen} alt="Comprobante completo" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
      {dialogo}
    </div>
  );
}

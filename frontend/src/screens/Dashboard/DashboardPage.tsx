// The start screen: for administrators the day at a glance (today against
// yesterday, cash and transfers, what customers owe, alerts, the last seven
// days, best sellers, last sales, low stock and debtors); for other users a
// welcome that sends them to sell or to open the cash register.
import { useCallback, useEffect, useState } from 'react';
import Dialogo from '../../components/Dialogo';
import type { Caja, PagoVencido, ProductoVendido, ResumenDeudor, ResumenDiario, StockBajo, TransferenciaPendiente, VentaReciente, VentasDelDia } from '../../api/comandos.gen';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { mensajeError, comando } from '../../bridge';
import { ahoraNegocio, dinero, fechaLocalISO, redondearCentavos } from '../../components/formato';
import '../../components/gestion.css';
import { GraficoSerie } from '../../components/Graficos';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { navegar } from '../../store';
import '../Ventas/Ventas.css';
import { haceDias } from '../Ventas/reglasVentas';
import { cambioPorcentual, saludo, fechaLarga, horaDoce } from './reglasDashboard';
import './Dashboard.css';

type Transferencia = TransferenciaPendiente;

interface Datos {
  hoy: ResumenDiario | null;
  ayer: ResumenDiario | null;
  porCobrar: number;
  stock: StockBajo[];
  caja: Caja | null;
  dias: VentasDelDia[];
  top: ProductoVendido[];
  ultimas: VentaReciente[];
  deudores: ResumenDeudor[];
}

async function o<T>(p: Promise<T>, porDefecto: T): Promise<T> {
  try {
    return (await p) ?? porDefecto;
  } catch {
    return porDefecto;
  }
}
async function lista<T>(p: Promise<unknown>): Promise<T[]> {
  try {
    const r = await p;
    return Array.isArray(r) ? (r as T[]) : [];
  } catch {
    return [];
  }
}

export default function DashboardPage() {
  const { sesion, esAdmin, tienePermiso } = useSesion();
  const [datos, setDatos] = useState<Datos | null>(null);
  const [vencidos, setVencidos] = useState<PagoVencido[]>([]);
  const [caducidad, setCaducidad] = useState({ vencidos: 0, por_vencer: 0 });
  const [transferencias, setTransferencias] = useState(0);
  const [cajaVieja, setCajaVieja] = useState(false);
  const [verTransferencias, setVerTransferencias] = useState(false);
  const verCompras = esAdmin || tienePermiso('gestionar_compras');
  const verInventario = esAdmin || tienePermiso('gestionar_inventario');
  const verStock = verInventario || tienePermiso('gestionar_productos');

  const contarTransferencias = useCallback(() => {
    comando('contar_transferencias_pendientes').then(
      (n) => setTransferencias(Number(n) || 0),
      () => {},
    );
  }, []);

  const cargar = useCallback(async () => {
    const hoy = fechaLocalISO();
    // Other users see only whether their drawer is open.
    if (!esAdmin) {
      const caja = await o<Caja | null>(comando('obtener_caja_abierta'), null);
      setDatos({ hoy: null, ayer: null, porCobrar: 0, stock: [], caja, dias: [], top: [], ultimas: [], deudores: [] });
      setCajaVieja(!!caja && (caja.fecha_apertura ?? '').slice(0, 10) < hoy);
      return;
    }
    if (verCompras) void lista<PagoVencido>(comando('alertas_pagos_vencidos')).then(setVencidos);
    comando('alertas_caducidad').then(
      (a) => setCaducidad({ vencidos: Number(a?.vencidos) || 0, por_vencer: Number(a?.por_vencer) || 0 }),
      () => {},
    );
    contarTransferencias();
    const [rHoy, rAyer, porCobrar, stock, caja, dias, top, ultimas, deudores] = await Promise.all([
      o<ResumenDiario | null>(comando('resumen_diario', { fecha: hoy }), null),
      o<ResumenDiario | null>(comando('resumen_diario_ayer'), null),
      o(comando('resumen_fiados_pendientes'), 0),
      o(comando('alertas_stock_bajo'), [] as StockBajo[]),
      o(comando('obtener_caja_abierta'), null),
      o(comando('ventas_por_dia', { fechaInicio: haceDias(6), fechaFin: hoy }), [] as VentasDelDia[]),
      o(comando('productos_mas_vendidos_reporte', { fechaInicio: hoy, fechaFin: hoy, limite: 10 }), [] as ProductoVendido[]),
      o(comando('ultimas_ventas_dia', { limite: 5 }), [] as VentaReciente[]),
      o<ResumenDeudor[]>(comando('resumen_deudores'), []),
    ]);
    setDatos({ hoy: rHoy, ayer: rAyer, porCobrar, stock, caja, dias, top, ultimas, deudores });
    setCajaVieja(!!caja && (caja.fecha_apertura ?? '').slice(0, 10) < hoy);
  }, [esAdmin, verCompras, contarTransferencias]);

  useEffect(() => {
    void cargar();
  }, [cargar]);
  useRefrescarAlActivar('/', () => void cargar());
  useEffect(() => {
    const f = () => void cargar();
    window.addEventListener('zarquentovila:venta-completada', f);
    window.addEventListener('zarquentovila:caja-cambio', f);
    return () => {
      window.removeEventListener('zarquentovila:venta-completada', f);
      window.removeEventListener('zarquentovila:caja-cambio', f);
    };
  }, [cargar]);

  if (!datos)
    return (
      <div className="gs-pagina" data-testid="dashboard">
        <h1 className="gs-titulo">Inicio</h1>
        <p className="gs-secundario">Cargando...</p>
      </div>
    );

  const nombre = sesion?.nombre ?? '';
  if (!esAdmin)
    return (
      <div className="gs-pagina" data-testid="dashboard">
        <h1 className="gs-titulo">Inicio</h1>
        <div className="gs-tarjeta db-bienvenida">
          <h2>Bienvenido, {nombre}</h2>
          <p>{datos.caja ? 'Su caja está abierta. Puede comenzar a vender.' : 'Abra la caja para iniciar su turno.'}</p>
          {datos.caja ? (
            <button type="button" className="btn btn-primario" onClick={() => navegar('/pos')}>
              Ir a Vender <kbd>F1</kbd>
            </button>
          ) : (
            <button type="button" className="btn btn-primario" onClick={() => navegar('/caja')}>
              Abrir Caja <kbd>F5</kbd>
            </button>
          )}
        </div>
      </div>
    );

  const hoy = datos.hoy;
  const ayer = datos.ayer;
  const total = hoy?.total_ventas ?? 0;
  const num = hoy?.num_ventas ?? 0;
  const sinStock = datos.stock.filter((p) => p.stock_actual <= 0);
  const bajos = datos.stock.filter((p) => p.stock_actual > 0);
  const alertas: { icono: string; texto: string; ir: () => void }[] = [];
  if (transferencias > 0)
    alertas.push({ icono: '🏦', texto: `${transferencias} ${transferencias === 1 ? 'transferencia' : 'transferencias'} por verificar`, ir: () => setVerTransferencias(true) });
  if (verCompras && vencidos.length > 0)
    alertas.push({
      icono: '⏰',
      texto: `${vencidos.length} ${vencidos.length === 1 ? 'pago vencido' : 'pagos vencidos'} a proveedores`,
      ir: () => navegar('/pagar'),
    });
  if (datos.porCobrar > 0) alertas.push({ icono: '💵', texto: `${dinero(datos.porCobrar)} pendiente de cobro a clientes`, ir: () => navegar('/cuentas') });
  if (verInventario && caducidad.vencidos > 0)
    alertas.push({
      icono: '📅',
      texto: `${caducidad.vencidos} ${caducidad.vencidos === 1 ? 'lote de productos vencido' : 'lotes de productos vencidos'}`,
      ir: () => navegar('/caducidad'),
    });
  if (verInventario && caducidad.por_vencer > 0)
    alertas.push({
      icono: '⚠',
      texto: `${caducidad.por_vencer} ${caducidad.por_vencer === 1 ? 'lote' : 'lotes'} por vencer pronto`,
      ir: () => navegar('/caducidad'),
    });
  const irStock = (filtro: string) => {
    sessionStorage.setItem('productos_filtro_stock', filtro);
    navegar('/productos');
  };
  const cambioHero = ayer && ayer.total_ventas > 0 ? ((total - ayer.total_ventas) / ayer.total_ventas) * 100 : null;

  return (
    <div className="gs-pagina" data-testid="dashboard">
      {cajaVieja && datos.caja && (
        <Dialogo
          titulo="⚠️ Caja sin cerrar"
          etiqueta="Caja sin cerrar"
          onCerrar={() => setCajaVieja(false)}
          modal={false}
          botones={
            <>
              <button type="button" className="btn btn-secundario" onClick={() => setCajaVieja(false)}>
                Después
              </button>
              <button
                type="button"
                className="btn btn-primario"
                onClick={() => {
                  setCajaVieja(false);
                  navegar('/caja');
                }}
              >
                Ir a cerrar caja
              </button>
            </>
          }
        >
          <p>
            Hay una caja abierta del día <strong>{(datos.caja.fecha_apertura ?? '').slice(0, 10)}</strong> que no fue cerrada.
          </p>
          <p>Es importante cerrar la caja del día anterior antes de continuar vendiendo para mantener un cuadre correcto.</p>
        </Dialogo>
      )}
      <div className="gs-cabecera">
        <div>
          <h1 className="gs-titulo">
            {saludo(ahoraNegocio().getHours())}, <span className="db-nombre">{nombre}</span> 👋
          </h1>
          <div className="gs-subtitulo">
            {fechaLarga(ahoraNegocio())} ·{' '}
            {datos.caja ? <span className="gs-exito">Caja abierta desde {horaDoce(datos.caja.fecha_apertura ?? '')}</span> : <span className="gs-peligro">Caja cerrada</span>}
          </div>
        </div>
        <button type="button" className="btn btn-primario" onClick={() => navegar('/pos')}>
          + Nueva Venta
        </button>
      </div>

      <div className="db-fila">
        <div className="gs-tarjeta db-hero" data-testid="ventas-hoy">
          <div className="gs-nota">Ventas hoy</div>
          <div className="db-grande" data-testid="total-hoy">
            {dinero(total)}
            {cambioHero !== null && (
              <span className={`db-pildora ${cambioHero >= 0 ? 'gs-exito' : 'gs-peligro'}`}>
                {cambioHero >= 0 ? '↑' : '↓'} {Math.round(Math.abs(cambioHero))}%
              </span>
            )}
          </div>
          <div className="gs-secundario" data-testid="transacciones-hoy">
            {num} transacc.
            {num > 0 && ` · ticket promedio ${dinero(total / num)}`}
            {(hoy?.utilidad_bruta ?? 0) > 0 && ` · utilidad ${dinero(hoy?.utilidad_bruta)}`}
          </div>
        </div>
        <CifraComparada etiqueta="Efectivo" hoy={hoy?.total_efectivo ?? 0} ayer={ayer?.total_efectivo ?? 0} />
        <CifraComparada etiqueta="Transferencia" hoy={hoy?.total_transferencia ?? 0} ayer={ayer?.total_transferencia ?? 0} />
        <div className="gs-tarjeta" data-testid="cifra-Por cobrar">
          <div className="gs-nota">Por cobrar</div>
          <div className={`vd-valor ${datos.porCobrar > 0 ? 'gs-advertencia' : ''}`}>{dinero(datos.porCobrar)}</div>
        </div>
      </div>

      {((verCompras && vencidos.length > 0) || (verStock && datos.stock.length > 0)) && (
        <div className="db-fila">
          {verCompras && vencidos.length > 0 && (
            <div className="gs-tarjeta db-alerta">
              <h3 className="gs-peligro">Pagos Vencidos ({vencidos.length})</h3>
              {vencidos.slice(0, 3).map((p) => (
                <div key={p.id} className="gs-linea">
                  <span>{p.proveedor_nombre}</span>
                  <span>
                    {dinero(p.saldo)} — {Math.floor(p.dias_vencido)} dias
                  </span>
                </div>
              ))}
              {vencidos.length > 3 && <div className="gs-nota">y {vencidos.length - 3} mas...</div>}
            </div>
          )}
          {verStock && sinStock.length > 0 && (
            <div className="gs-tarjeta db-alerta">
              <button type="button" className="btn btn-fantasma" title="Ver y exportar los productos sin stock" onClick={() => irStock('SIN_STOCK')}>
                ⛔ Sin stock ({sinStock.length}) ver / exportar →
              </button>
              {sinStock.slice(0, 3).map((p) => (
                <div key={p.id} className="gs-linea">
                  <span>{p.nombre}</span>
                  <span>{p.stock_actual}</span>
                </div>
              ))}
              {sinStock.length > 3 && (
                <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => irStock('SIN_STOCK')}>
                  y {sinStock.length - 3} mas...
                </button>
              )}
            </div>
          )}
          {verStock && bajos.length > 0 && (
            <div className="gs-tarjeta db-alerta">
              <button type="button" className="btn btn-fantasma" title="Ver y exportar los productos con stock bajo" onClick={() => irStock('STOCK_BAJO')}>
                ⚠ Stock bajo ({bajos.length}) ver / exportar →
              </button>
              {bajos.slice(0, 3).map((p) => (
                <div key={p.id} className="gs-linea">
                  <span>{p.nombre}</span>
                  <span>
                    {p.stock_actual} / {p.stock_minimo}
                  </span>
                </div>
              ))}
              {bajos.length > 3 && (
                <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => irStock('STOCK_BAJO')}>
                  y {bajos.length - 3} mas...
                </button>
              )}
            </div>
          )}
        </div>
      )}

      <div className="db-dos">
        <div className="gs-tarjeta">
          <h3>Ventas: últimos 7 días</h3>
          {datos.dias.length === 0 ? (
            <p className="gs-vacio">Sin datos de ventas</p>
          ) : (
            <GraficoSerie
              tipo="barras"
              etiqueta="Ventas: últimos 7 días"
              puntos={datos.dias.map((d) => ({ etiqueta: d.fecha.slice(5), valor: redondearCentavos(d.total), ayuda: `Fecha: ${d.fecha}\nTotal: ${dinero(d.total)}` }))}
            />
          )}
        </div>
        <div className="gs-tarjeta">
          <h3>
            🔔 Atención {alertas.length > 0 && <span className="gs-insignia roja">{`${alertas.length} item${alertas.length > 1 ? 's' : ''}`}</span>}
          </h3>
          {alertas.length === 0 ? (
            <p className="gs-vacio">
              ✨ <strong>Todo al día</strong> Sin alertas pendientes
            </p>
          ) : (
            alertas.map((a) => (
              <button key={a.texto} type="button" className="btn btn-fantasma db-alerta-linea" onClick={a.ir}>
                {a.icono} {a.texto}
              </button>
            ))
          )}
          <button type="button" className="btn btn-fantasma db-alerta-linea" onClick={() => navegar('/caja')}>
            {datos.caja ? (
              <>
                💰 Caja abierta · {datos.caja.usuario} <span className="gs-exito">+{dinero(datos.caja.monto_ventas)}</span>
              </>
            ) : (
              <>⚠ Caja cerrada Abrir →</>
            )}
          </button>
        </div>
      </div>

      <div className="db-dos">
        <div className="gs-tarjeta" data-testid="top-productos">
          <h3>Top 10 Productos del Dia</h3>
          {datos.top.length === 0 ? (
            <p className="gs-vacio">Sin ventas hoy</p>
          ) : (
            datos.top.map((p) => (
              <div key={p.nombre} className="db-top">
                <div className="gs-linea">
                  <span>{p.nombre}</span>
                  <strong>{dinero(p.total_vendido)}</strong>
                </div>
                <div className="db-barra">
                  <div style={{ width: `${(p.total_vendido / (datos.top[0].total_vendido || 1)) * 100}%` }} />
                </div>
                <div className="gs-nota">{p.cantidad_total} uds</div>
              </div>
            ))
          )}
        </div>
        <div className="gs-tarjeta" data-testid="ultimas-ventas">
          <h3>Últimas ventas del día</h3>
          {datos.ultimas.length === 0 ? (
            <p className="gs-vacio">Sin ventas hoy</p>
          ) : (
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Hora</th>
                  <th>Cliente</th>
                  <th className="num">Total</th>
                  <th>Pago</th>
                </tr>
              </thead>
              <tbody>
                {datos.ultimas.map((v) => (
                  <tr key={v.id}>
                    <td>{v.hora}</td>
                    <td>{v.cliente_nombre}</td>
                    <td className="num">{dinero(v.total)}</td>
                    <td>
                      <InsigniaPago forma={v.forma_pago} />
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
        </div>
      </div>

      <div className="db-dos">
        <div className="gs-tarjeta">
          <h3>
            📦 Stock Bajo {sinStock.length > 0 && <span className="gs-insignia roja">🔴 {sinStock.length} sin stock</span>}
            {bajos.length > 0 && <span className="gs-insignia ambar">{`🟠 ${bajos.length} crítico${bajos.length > 1 ? 's' : ''}`}</span>}
          </h3>
          {datos.stock.length === 0 ? (
            <p className="gs-vacio">
              ✨ <strong>Stock OK</strong> Todos los productos con stock suficiente
            </p>
          ) : (
            <>
              {datos.stock.slice(0, 8).map((p) => {
                const pct = p.stock_minimo > 0 ? Math.min(100, (p.stock_actual / p.stock_minimo) * 100) : 0;
                const ancho = p.stock_actual <= 0 ? 0 : Math.max(4, pct);
                const color = p.stock_actual <= 0 ? 'var(--danger)' : pct < 50 ? 'var(--warning)' : 'var(--success)';
                return (
                  <div key={p.id} className="db-top">
                    <div className="gs-linea">
                      <span>{p.nombre}</span>
                      <span>
                        {p.stock_actual} / {p.stock_minimo}
                      </span>
                    </div>
                    <div className="db-barra">
                      <div style={{ width: `${ancho}%`, background: color }} />
                    </div>
                  </div>
                );
              })}
              {datos.stock.length > 8 && (
                <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => navegar('/inventario')}>
                  Ver los {datos.stock.length - 8} restantes →
                </button>
              )}
            </>
          )}
        </div>
        <div className={`gs-tarjeta ${datos.deudores.length > 0 ? 'db-tinte' : ''}`}>
          <h3>Cuentas por Cobrar ({datos.deudores.length})</h3>
          {datos.deudores.length === 0 ? (
            <p className="gs-vacio">No hay cuentas pendientes</p>
          ) : (
            datos.deudores.slice(0, 7).map((d) => (
              <div key={d.cliente_id} className="gs-linea">
                <span>
                  {d.cliente_nombre} <span className="gs-nota">{d.num_cuentas === 1 ? '1 cuenta' : `${d.num_cuentas} cuentas`}</span>
                </span>
                <strong>{dinero(d.total_deuda)}</strong>
              </div>
            ))
          )}
        </div>
      </div>
      {verTransferencias && (
        <DialogoTransferencias
          onCerrar={() => setVerTransferencias(false)}
          onForzada={contarTransferencias}
          esAdmin={esAdmin}
        />
      )}
    </div>
  );
}

function CifraComparada({ etiqueta, hoy, ayer }: { etiqueta: string; hoy: number; ayer: number }) {
  const { cambio, porcentaje } = cambioPorcentual(hoy, ayer);
  return (
    <div className="gs-tarjeta" data-testid={`cifra-${etiqueta}`}>
      <div className="gs-nota">{etiqueta}</div>
      <div className="vd-valor">{dinero(hoy)}</div>
      <div className={cambio > 0 ? 'gs-exito' : cambio < 0 ? 'gs-peligro' : 'gs-secundario'}>
        {cambio > 0 ? '↑' : cambio < 0 ? '↓' : '='} {Math.round(Math.abs(porcentaje))}% vs ayer
      </div>
    </div>
  );
}

function InsigniaPago({ forma }: { forma: string }) {
  const f = (forma ?? '').toUpperCase();
  if (f === 'EFECTIVO') return <span className="gs-insignia verde">Efectivo</span>;
  if (f === 'TRANSFER' || f === 'TRANSFERENCIA') return <span className="gs-insignia azul">Transfer</span>;
  const t = f === 'TARJETA' ? 'Tarjeta' : f === 'CHEQUE' ? 'Cheque' : f === 'MIXTO' ? 'Mixto' : 'Fiado';
  return <span className="gs-insignia ambar">{t}</span>;
}

function DialogoTransferencias({ onCerrar, onForzada, esAdmin }: { onCerrar: () => void; onForzada: () => void; esAdmin: boolean }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [lista, setLista] = useState<Transferencia[] | null>(null);
  const [forzando, setForzando] = useState<string | null>(null);

  const leer = useCallback(async () => {
    setLista(null);
    try {
      const r = await comando('detalle_transferencias_pendientes');
      setLista(Array.isArray(r) ? r : []);
    } catch (e) {
      setLista([]);
      toastError(`Error: ${mensajeError(e)}`);
    }
  }, [toastError]);
  useEffect(() => {
    void leer();
  }, [leer]);

  const forzar = async (t: Transferencia) => {
    const si = await confirmar({
      titulo: 'Forzar verificación',
      mensaje: `Marcar como VERIFICADA (forzado) la transferencia:\n\n${t.numero} — ${dinero(t.monto)}\n${t.cliente ?? ''}\n${t.fecha ?? ''}\n\nEsto dejará de aparecer en el contador. Solo úsalo si confirmas que ya verificaste manualmente o el banco te confirmó el ingreso.`,
    });
    if (!si) return;
    const respuesta = await preguntar('Motivo', 'Motivo del forzado (queda registrado):');
    const motivo = respuesta === null || respuesta === '' ? 'Sin motivo' : respuesta;
    if (!motivo.trim()) return;
    setForzando(`${t.origen}-${t.id}`);
    try {
      await comando('forzar_marcar_transferencia_verificada', { origen: t.origen, id: t.id, motivo });
      toastExito('Transferencia marcada como verificada');
      await leer();
      onForzada();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    } finally {
      setForzando(null);
    }
  };

  return (
    <Dialogo titulo="🏦 Transferencias pendientes de verificar" etiqueta="Transferencias pendientes de verificar" onCerrar={onCerrar} botonCerrar modal={false} estilo={{ width: 'min(720px, 100%)' }}>
      <p className="gs-nota">Detalle exacto de qué está contando el badge del dashboard.</p>
      {lista === null ? (
        <p className="gs-secundario">Cargando...</p>
      ) : lista.length === 0 ? (
        <p className="gs-vacio">
          ✨ <strong>Sin transferencias pendientes</strong> El badge debería desaparecer en el próximo refresh.
        </p>
      ) : (
        <>
          <p className="gs-nota">
            ℹ Estas son TODAS las transferencias que el sistema cuenta como pendientes (sin filtro de fecha). Si verificaste alguna y sigue aquí, usa{' '}
            <strong>"Forzar verificar"</strong>.
          </p>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>#</th>
                <th>Venta</th>
                <th>Fecha</th>
                <th>Cliente</th>
                <th className="num">Monto</th>
                <th>Tipo</th>
                <th>Acciones</th>
              </tr>
            </thead>
            <tbody>
              {lista.map((t, i) => {
                const dia = (t.fecha ?? '').slice(0, 10);
                return (
                  <tr key={`${t.origen}-${t.id}`}>
                    <td>{i + 1}</td>
                    <td>{t.numero}</td>
                    <td>{t.fecha ? t.fecha.slice(0, 16) : '—'}</td>
                    <td>{t.cliente}</td>
                    <td className="num">{dinero(t.monto)}</td>
                    <td>
                      <span className="gs-insignia">{t.origen === 'VENTA' ? 'VENTA' : 'MIXTO'}</span>
                    </td>
                    <td className="vd-acciones">
                      <button
                        type="button"
                        className="btn btn-fantasma btn-pequeno"
                        title="Ir a Movimientos Bancarios filtrado por esta fecha"
                        onClick={() => {
                          navegar(dia ? `/movimientos-bancarios?desde=${dia}&hasta=${dia}&estado=REGISTRADO` : '/movimientos-bancarios?estado=REGISTRADO');
                          onCerrar();
                        }}
                      >
                        Ir →
                      </button>
                      {esAdmin && (
                        <button
                          type="button"
                          className="btn btn-secundario btn-pequeno"
                          title="Marcar como verificada (último recurso)"
                          disabled={forzando === `${t.origen}-${t.id}`}
                          onClick={() => void forzar(t)}
                        >
                          {forzando === `${t.origen}-${t.id}` ? '...' : 'Forzar'}
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </>
      )}
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={() => void leer()}>
          🔄 Refrescar
        </button>
        <button type="button" className="btn btn-primario" onClick={onCerrar}>
          Cerrar
        </button>
      </div>
      {dialogo}
    </Dialogo>
  );
}

// The sales of a day, a date range or the cashier's session: summary cards,
// charts and side panels, a table of the sales read for the range only (the
// server filters by date; a shop's whole history is never loaded), the
// sale's detail, voids, credit notes and returns, and electronic invoicing
// of sales notes one by one or in a batch.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import Dialogo from '../../components/Dialogo';
import type { NotaCredito, NotaCreditoResumen, ProductoVendido, ResultadoLoteSri, ResumenDiario, ResumenPeriodo, StockBajo, Venta, VentaListada, VentaSinAutorizar, VentasDelDia } from '../../api/comandos.gen';
import { recargarConfig } from '../../api/config';
import { useConfig } from '../../store';
import { useSesion } from '../../app/sesion';
import { useRefrescarAlActivar } from '../../app/tabs';
import { useAccion } from '../../api/useComando';
import { comando, comandoLocal, mensajeError } from '../../bridge';
import { descargarArchivo } from '../../components/archivos';
import { dinero, fechaLocalISO, horaDe } from '../../components/formato';
import '../../components/gestion.css';
import { GraficoAnillo, GraficoBarrasH, GraficoSerie } from '../../components/Graficos';
import SelectorPeriodo from '../../components/SelectorPeriodo';
import TablaVirtual, { type ColumnaVirtual } from '../../components/TablaVirtual';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { DetalleVenta, DialogoAnular, DialogoFormaPagoSri, DialogoNotaCredito, VisorNotaCredito, descargarXmlNc } from './DialogosVenta';
import { etiquetaPago, nombreSeguro, plural } from './reglasVentas';
import './Ventas.css';

type Pestana = 'COMPLETADA' | 'sin_autorizar' | 'BORRADOR' | 'COTIZACION' | 'GUIA_REMISION' | 'nc' | 'TODOS';

const PESTANAS: [Pestana, string][] = [
  ['COMPLETADA', 'Ventas'],
  ['sin_autorizar', '🟡 Sin autorizar SRI'],
  ['BORRADOR', 'Borradores'],
  ['COTIZACION', 'Cotizaciones'],
  ['GUIA_REMISION', 'Notas Entrega'],
  ['nc', 'N. Crédito'],
  ['TODOS', 'Todos'],
];

async function listaO<T>(p: Promise<T[]>): Promise<T[]> {
  try {
    return await p;
  } catch {
    return [];
  }
}

function diaMes(fecha: string | null | undefined): string {
  if (!fecha) return '-';
  return `${fecha.slice(8, 10)}/${fecha.slice(5, 7)} ${horaDe(fecha)}`;
}

function insigniaEstado(estado: string | null | undefined) {
  const e = (estado ?? '').toUpperCase();
  return <span className={`gs-insignia ${e === 'AUTORIZADA' ? 'verde' : e === 'PENDIENTE' ? 'ambar' : 'roja'}`}>{e || '-'}</span>;
}

export default function VentasDia() {
  const { esAdmin, tienePermiso } = useSesion();
  const { toastExito, toastError, toastWarning } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const hoy = fechaLocalISO();
  const [desde, setDesde] = useState(hoy);
  const [hasta, setHasta] = useState(hoy);
  const rango = desde !== hasta;
  const [filas, setFilas] = useState<VentaListada[]>([]);
  const [resumen, setResumen] = useState<ResumenDiario | null>(null);
  const [periodo, setPeriodo] = useState<ResumenPeriodo | null>(null);
  const [masVendidos, setMasVendidos] = useState<ProductoVendido[]>([]);
  const [stockBajo, setStockBajo] = useState<StockBajo[]>([]);
  const [ncsDia, setNcsDia] = useState<NotaCredito[]>([]);
  const [porDia, setPorDia] = useState<VentasDelDia[]>([]);
  const [pestana, setPestana] = useState<Pestana>('COMPLETADA');
  const [soloSesion, setSoloSesion] = useState(false);
  const [cajaId, setCajaId] = useState<number | null>(null);
  // The shared settings: a change saved elsewhere shows here without reloading.
  const config = useConfig();
  const usarPdf = config.ticket_usar_pdf === '1';
  const facturacion = config.sri_certificado_cargado === '1' && config.sri_modulo_activo === '1';
  const [expandida, setExpandida] = useState<number | null>(null);
  const [detalle, setDetalle] = useState<number | null>(null);
  const [anular, setAnular] = useState<Venta | null>(null);
  const [devolver, setDevolver] = useState<{ modo: 'devolucion' | 'nc'; id: number; numero: string } | null>(null);
  const [visorNc, setVisorNc] = useState<number | null>(null);
  const [ocupada, setOcupada] = useState<number | null>(null);
  const [codigoSri, setCodigoSri] = useState('20');
  const [formaPagoPara, setFormaPagoPara] = useState<Venta | null>(null);
  const puedeNc = esAdmin || tienePermiso('crear_nota_credito');

  // Only the latest load reaches the screen: changing both dates starts two.
  const vuelta = useRef(0);
  const cargar = useCallback(async () => {
    const mia = ++vuelta.current;
    const vigente = () => mia === vuelta.current;
    if (!esAdmin) {
      try {
        const [v, r] = await Promise.all([comando('listar_ventas_sesion_caja'), comando('resumen_sesion_caja')]);
        const n = await listaO(comando('listar_notas_credito_sesion_caja'));
        if (!vigente()) return;
        setFilas(v);
        setResumen(r);
        setNcsDia(n);
      } catch {
        if (!vigente()) return;
        setFilas([]);
        setNcsDia([]);
        setResumen(null);
      }
      setPeriodo(null);
      return;
    }
    try {
      if (rango) {
        const [v, p, top, bajo, n, dias] = await Promise.all([
          comando('listar_ventas_periodo', { fechaInicio: desde, fechaFin: hasta }),
          comando('resumen_periodo', { fechaInicio: desde, fechaFin: hasta }),
          comando('productos_mas_vendidos_reporte', { fechaInicio: desde, fechaFin: hasta, limite: 10 }),
          comando('alertas_stock_bajo'),
          listaO(comando('listar_notas_credito_dia', { fecha: desde })),
          listaO(comando('ventas_por_dia', { fechaInicio: desde, fechaFin: hasta })),
        ]);
        if (!vigente()) return;
        setFilas(v);
        setPeriodo(p);
        setResumen(null);
        setMasVendidos(top);
        setStockBajo(bajo);
        setNcsDia(n);
        setPorDia(dias);
      } else {
        const [v, r, top, bajo, n] = await Promise.all([
          comando('listar_ventas_dia', { fecha: desde }),
          comando('resumen_diario', { fecha: desde }),
          comando('productos_mas_vendidos_reporte', { fechaInicio: desde, fechaFin: desde, limite: 10 }),
          comando('alertas_stock_bajo'),
          listaO(comando('listar_notas_credito_dia', { fecha: desde })),
        ]);
        if (!vigente()) return;
        setFilas(v);
        setResumen(r);
        setPeriodo(null);
        setMasVendidos(top);
        setStockBajo(bajo);
        setNcsDia(n);
        setPorDia([]);
      }
    } catch {
      // A failed read leaves what is on view.
    }
  }, [esAdmin, rango, desde, hasta]);

  useEffect(() => {
    void cargar();
  }, [cargar]);
  useRefrescarAlActivar('/ventas', () => void cargar());
  useEffect(() => {
    const f = () => void cargar();
    window.addEventListener('zarquentovila:venta-completada', f);
    return () => window.removeEventListener('zarquentovila:venta-completada', f);
  }, [cargar]);
  useEffect(() => {
    comando('obtener_caja_abierta').then(
      (c) => setCajaId(c && typeof c === 'object' && 'id' in c ? (c.id ?? null) : null),
      () => setCajaId(null),
    );
    recargarConfig().catch(() => {});
  }, []);

  const mostradas = useMemo(() => {
    let fs = filas;
    if (pestana !== 'TODOS') fs = fs.filter((v) => (v.tipo_estado || 'COMPLETADA') === pestana);
    if (soloSesion && cajaId != null) fs = fs.filter((v) => v.caja_id === cajaId);
    return fs;
  }, [filas, pestana, soloSesion, cajaId]);

  // Fully given back: the notes of the sale credit its whole total. Until
  // then the rest of the sale can still be returned or credited.
  const devueltaToda = (v: { id?: number | null; total: number }) => {
    const notas = ncsDia.filter((n) => n.venta_id === v.id);
    return notas.length > 0 && notas.reduce((s, n) => s + n.total, 0) >= v.total - 0.005;
  };

  // --- Electronic invoicing of one row ---
  const emitir = async (v: Venta, codigo?: string) => {
    setOcupada(v.id ?? null);
    try {
      const r = await comando('emitir_factura_sri', codigo ? { ventaId: v.id!, formaPagoCreditoSri: codigo } : { ventaId: v.id! });
      if (r.exito) {
        toastExito('Factura autorizada por el SRI');
        window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
      } else toastWarning(`SRI: ${r.mensaje}`);
      void cargar();
    } catch (e) {
      toastError(`Error SRI: ${mensajeError(e)}`);
    } finally {
      setOcupada(null);
    }
  };
  const pulsarSri = async (v: Venta) => {
    const sinEstado = !v.estado_sri || v.estado_sri === 'NO_APLICA';
    if (v.tipo_documento === 'NOTA_VENTA' && sinEstado) {
      const si = await confirmar({
        titulo: 'Emitir factura electrónica',
        mensaje: `¿Emitir factura electrónica para la nota de venta ${v.numero}?\n\nSi el SRI autoriza, la venta pasará a ser Factura. Si rechaza, seguirá como Nota de Venta y podrás reintentar.`,
      });
      if (!si) return;
    }
    const forma = (v.forma_pago ?? '').toUpperCase();
    if (forma === 'CREDITO' || forma === 'MIXTO') {
      setFormaPagoPara(v);
      return;
    }
    await emitir(v);
  };

  const descargarXml = async (v: Venta) => {
    try {
      const xml = await comando('obtener_xml_firmado', { ventaId: v.id! });
      descargarArchivo(`factura-${nombreSeguro(v.numero_factura || v.numero)}.xml`, xml, 'application/xml');
      toastExito('XML guardado');
    } catch (e) {
      toastError(`Error XML: ${mensajeError(e)}`);
    }
  };
  const ride = async (v: Venta) => {
    try {
      await comandoLocal('imprimir_ride', { ventaId: v.id! });
      toastExito('RIDE abierto');
    } catch (e) {
      toastError(`Error RIDE: ${mensajeError(e)}`);
    }
  };
  const email = async (v: Venta) => {
    setOcupada(v.id ?? null);
    let enviado = false;
    try {
      await comando('procesar_emails_pendientes');
      const lista = rango ? await comando('listar_ventas_periodo', { fechaInicio: desde, fechaFin: hasta }) : esAdmin ? await comando('listar_ventas_dia', { fecha: desde }) : await comando('listar_ventas_sesion_caja');
      setFilas(lista);
      enviado = lista.find((x) => x.id === v.id)?.email_enviado === 1;
    } catch {
      enviado = false;
    } finally {
      setOcupada(null);
    }
    if (enviado) {
      toastExito('Email enviado correctamente');
      return;
    }
    const correo = await preguntar('Enviar factura por email', `Factura ${v.numero_factura || v.numero}: correo del cliente`);
    if (!correo) return;
    try {
      await comando('enviar_notificacion_sri', { ventaId: v.id!, email: correo.trim() });
      toastExito(`Email enviado a ${correo.trim()}`);
      void cargar();
    } catch (e) {
      const m = mensajeError(e);
      if (m.startsWith('ENCOLADO:')) toastWarning('Email pendiente, se reintentara automaticamente');
      else toastError(`Error enviando email: ${m}`);
    }
  };
  const reimprimir = async (v: Venta) => {
    try {
      if (usarPdf) {
        await comandoLocal('imprimir_ticket_pdf', { ventaId: v.id! });
        toastExito('Ticket PDF generado');
      } else {
        await comandoLocal('imprimir_ticket', { ventaId: v.id! });
        toastExito('Ticket impreso');
      }
    } catch (e) {
      toastError(`Error al imprimir: ${mensajeError(e)}`);
    }
  };

  const columnas: ColumnaVirtual<VentaListada>[] = [
    {
      clave: 'exp',
      titulo: '',
      ancho: '32px',
      celda: (v) => (
        <button
          type="button"
          className="btn btn-fantasma btn-pequeno"
          title="Expandir info rápida"
          onClick={(e) => {
            e.stopPropagation();
            setExpandida((x) => (x === v.id ? null : (v.id ?? null)));
          }}
        >
          {expandida === v.id ? '▼' : '▶'}
        </button>
      ),
    },
    {
      clave: 'numero',
      titulo: 'Numero',
      ancho: 'minmax(140px, 1fr)',
      celda: (v) => (
        <div>
          <strong>{v.numero}</strong>
          {v.numero_factura && <div className="gs-exito vd-chico">{v.numero_factura}</div>}
        </div>
      ),
    },
    { clave: 'fecha', titulo: rango ? 'Fecha' : 'Hora', ancho: '90px', celda: (v) => (rango ? diaMes(v.fecha) : v.fecha ? horaDe(v.fecha) : '-') },
    {
      clave: 'tipo',
      titulo: 'Tipo',
      ancho: '170px',
      celda: (v) =>
        v.tipo_documento === 'FACTURA' ? (
          <span>
            <span className="gs-insignia azul" title="Factura electrónica autorizada por el SRI">
              FAC
            </span>
            {v.clave_acceso && (
              <span className="gs-insignia verde" title={`Clave: ${v.clave_acceso}`}>
                AUTORIZADA
              </span>
            )}
          </span>
        ) : (
          <span>
            <span className="gs-insignia" title="Nota de Venta (sin autorización SRI)">
              NV
            </span>
            {v.estado_sri === 'PENDIENTE' && (
              <span className="gs-insignia ambar" title="Esperando respuesta del SRI — usar botón SRI para reintentar">
                SRI PENDIENTE
              </span>
            )}
            {v.estado_sri === 'RECHAZADA' && (
              <span className="gs-insignia roja" title="SRI rechazó la emisión — revisa los datos del cliente">
                SRI RECHAZADA
              </span>
            )}
          </span>
        ),
    },
    { clave: 'pago', titulo: 'Pago', ancho: '100px', celda: (v) => etiquetaPago(v.forma_pago) },
    { clave: 'total', titulo: 'Total', ancho: '90px', alinear: 'derecha', celda: (v) => <strong>{dinero(v.total)}</strong> },
    {
      clave: 'acciones',
      titulo: '',
      ancho: 'minmax(260px, 1.6fr)',
      celda: (v) => {
        const autorizada = v.tipo_documento === 'FACTURA' && v.estado_sri === 'AUTORIZADA';
        const verSri =
          (v.tipo_documento === 'NOTA_VENTA' && facturacion && v.estado !== 'ANULADA') ||
          (v.tipo_documento === 'FACTURA' && (v.estado_sri === 'PENDIENTE' || v.estado_sri === 'RECHAZADA'));
        const parar = (f: () => void) => (e: React.MouseEvent) => {
          e.stopPropagation();
          f();
        };
        return (
          <div className="vd-acciones">
            {verSri && !v.anulada && (
              <button
                type="button"
                className="btn btn-secundario btn-pequeno"
                disabled={ocupada === v.id}
                title={
                  v.estado_sri === 'RECHAZADA'
                    ? 'Reintentar emisión SRI — el SRI rechazó la última vez'
                    : v.estado_sri === 'PENDIENTE'
                      ? 'Reintentar consulta SRI — emisión en proceso'
                      : 'Emitir factura electrónica autorizada por el SRI'
                }
                onClick={parar(() => void pulsarSri(v))}
              >
                {ocupada === v.id ? '...' : 'SRI'}
              </button>
            )}
            {autorizada && (
              <>
                {v.email_enviado === 1 ? (
                  <span className="gs-insignia verde" title="Email enviado">
                    Enviado
                  </span>
                ) : (
                  <button type="button" className="btn btn-secundario btn-pequeno vd-ambar" title="Enviar por email" onClick={parar(() => void email(v))}>
                    {ocupada === v.id ? '...' : 'Email'}
                  </button>
                )}
                <button type="button" className="btn btn-secundario btn-pequeno" title="Descargar XML firmado" onClick={parar(() => void descargarXml(v))}>
                  XML
                </button>
                <button type="button" className="btn btn-secundario btn-pequeno" title="Imprimir RIDE (PDF A4)" onClick={parar(() => void ride(v))}>
                  RIDE
                </button>
                {puedeNc &&
                  (devueltaToda(v) ? (
                    <span className="gs-insignia roja" title="Ya tiene nota de credito por el total">
                      NC
                    </span>
                  ) : (
                    <button
                      type="button"
                      className="btn btn-borde-peligro btn-pequeno"
                      title="Crear Nota de Credito"
                      onClick={parar(() => setDevolver({ modo: 'nc', id: v.id!, numero: v.numero_factura || v.numero }))}
                    >
                      NC
                    </button>
                  ))}
              </>
            )}
            {!v.anulada && !autorizada && puedeNc && (
              <>
                <button type="button" className="btn btn-borde-peligro btn-pequeno" title="Anular la venta completa y reintegrar stock" onClick={parar(() => setAnular(v))}>
                  🗑 Anular
                </button>
                {devueltaToda(v) ? (
                  <span className="gs-insignia ambar" title="Todo lo vendido en esta venta ya fue devuelto">
                    ↩ Devuelto
                  </span>
                ) : (
                  <button
                    type="button"
                    className="btn btn-secundario btn-pequeno"
                    title="Devolver productos (parcial o total) y reponer al stock"
                    onClick={parar(() => setDevolver({ modo: 'devolucion', id: v.id!, numero: v.numero }))}
                  >
                    ↩ Devolver
                  </button>
                )}
              </>
            )}
            {v.anulada === 1 && (
              <span className="gs-insignia roja" title={v.observacion || 'Anulada'}>
                🗑 Anulada
              </span>
            )}
            <button type="button" className="btn btn-fantasma btn-pequeno" onClick={parar(() => void reimprimir(v))}>
              {usarPdf ? 'PDF' : 'Impr.'}
            </button>
          </div>
        );
      },
    },
  ];

  const r = periodo ?? resumen;
  const expandidaVenta = filas.find((v) => v.id === expandida) ?? null;
  const conteo = pestana === 'nc' ? null : mostradas.length;

  return (
    <div className="gs-pagina vd-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">{esAdmin && rango ? 'Reporte de Ventas' : 'Ventas del Dia'}</h1>
        {esAdmin && (
          <div className="gs-acciones">
            <SelectorPeriodo desde={desde} hasta={hasta} onCambio={(d, h) => (setDesde(d), setHasta(h))} />
          </div>
        )}
      </div>
      {!rango && (
        <p className="gs-aviso info vd-aviso">
          ℹ Esta pantalla muestra <strong>todas las ventas del día</strong> sin importar las sesiones de caja. El cierre de caja solo cuenta desde su apertura, así que
          pueden no coincidir si se abrió/cerró caja varias veces.
        </p>
      )}
      {r && (
        <div className="vd-tarjetas" data-testid="resumen-ventas">
          <Cifra etiqueta="Total Ventas" valor={dinero(r.total_ventas)} clase="gs-exito" />
          <Cifra etiqueta="Num. Ventas" valor={String(r.num_ventas)} />
          <Cifra etiqueta="Efectivo" valor={dinero(r.total_efectivo)} />
          <Cifra etiqueta="Transferencia" valor={dinero(r.total_transferencia)} />
          {esAdmin && <Cifra etiqueta="Fiado" valor={dinero(r.total_fiado)} clase={r.total_fiado > 0 ? 'gs-advertencia' : ''} />}
          {esAdmin && <Cifra etiqueta="Utilidad Bruta" valor={dinero(r.utilidad_bruta)} clase="gs-exito" />}
          {r.total_notas_credito > 0 && <Cifra etiqueta={`Devoluciones (${r.num_notas_credito})`} valor={`-${dinero(r.total_notas_credito)}`} clase="gs-peligro" />}
          {esAdmin && periodo && <Cifra etiqueta="Promedio/Venta" valor={dinero(periodo.promedio_por_venta)} />}
          {esAdmin && periodo && <Cifra etiqueta="Total Gastos" valor={dinero(periodo.total_gastos)} clase={periodo.total_gastos > 0 ? 'gs-peligro' : ''} />}
        </div>
      )}
      {esAdmin && (porDia.length > 1 || masVendidos.length > 0 || (r?.total_ventas ?? 0) > 0) && (
        <div className="vd-graficos">
          {porDia.length > 1 && (
            <div className="gs-tarjeta">
              <h3>Ventas por Dia</h3>
              <GraficoSerie etiqueta="Ventas por Dia" puntos={porDia.map((d) => ({ etiqueta: d.fecha.slice(5), valor: d.total, ayuda: `Fecha: ${d.fecha}\nTotal: $${d.total.toFixed(2)}` }))} />
            </div>
          )}
          {masVendidos.length > 0 && (
            <div className="gs-tarjeta">
              <h3>Top Productos por Ingreso</h3>
              <GraficoBarrasH
                etiqueta="Top Productos por Ingreso"
                puntos={masVendidos.slice(0, 8).map((p) => ({
                  etiqueta: p.nombre.length > 15 ? `${p.nombre.slice(0, 15)}…` : p.nombre,
                  valor: p.total_vendido,
                  ayuda: `Ingreso: $${p.total_vendido.toFixed(2)}\nCantidad: ${p.cantidad_total}`,
                }))}
              />
            </div>
          )}
          {r && r.total_ventas > 0 && (
            <div className="gs-tarjeta">
              <h3>Metodos de Pago</h3>
              <GraficoAnillo
                etiqueta="Metodos de Pago"
                puntos={(
                  [
                    ['Efectivo', r.total_efectivo],
                    ['Transferencia', r.total_transferencia],
                    ['Fiado', r.total_fiado],
                  ] as [string, number][]
                )
                  .filter(([, v]) => v > 0)
                  .map(([n, v]) => {
                    const suma = r.total_efectivo + r.total_transferencia + r.total_fiado;
                    return { etiqueta: `${n} ${Math.round((v / (suma || 1)) * 100)}%`, valor: v, ayuda: `${n}: $${v.toFixed(2)}` };
                  })}
              />
            </div>
          )}
        </div>
      )}
      <div className="vd-cuerpo">
        <div className="vd-principal">
          <div className="gs-barra">
            <div className="gs-pestanas" role="tablist">
              {PESTANAS.filter(([k]) => k !== 'sin_autorizar' || facturacion).map(([k, t]) => (
                <button key={k} type="button" role="tab" aria-selected={pestana === k} className={`gs-pestana ${pestana === k ? 'activa' : ''}`} onClick={() => setPestana(k)}>
                  {t}
                </button>
              ))}
            </div>
            {cajaId != null && pestana !== 'nc' && (
              <button
                type="button"
                className={`btn btn-pequeno ${soloSesion ? 'btn-primario' : 'btn-secundario vd-ambar'}`}
                title="Mostrar solo las ventas hechas desde que abrieron la caja actual"
                onClick={() => setSoloSesion((s) => !s)}
              >
                {soloSesion ? '✓ ' : ''}Solo sesión #{cajaId}
              </button>
            )}
            {conteo !== null && <span className="gs-secundario vd-conteo">{plural(conteo, 'registro')}</span>}
          </div>
          {pestana === 'nc' ? (
            <PestanaNotasCredito
              activa={esAdmin}
              desde={desde}
              hasta={hasta}
              rango={rango}
              onVerVenta={setDetalle}
              onVer={setVisorNc}
            />
          ) : pestana === 'sin_autorizar' ? (
            <LoteSri desde={desde} hasta={hasta} onTerminado={() => void cargar()} />
          ) : (
            <>
              <div className="vd-tabla">
                <TablaVirtual
                  etiqueta="Ventas"
                  filas={mostradas}
                  columnas={columnas}
                  claveFila={(v) => v.id ?? v.numero}
                  altoFila={64}
                  alto={Math.min(560, 64 * Math.max(mostradas.length, 2) + 44)}
                  alPulsarFila={(v) => v.id != null && setDetalle(v.id)}
                  tituloFila="Click para ver detalle completo"
                  claseFila={(v) => (v.anulada ? 'vd-anulada' : undefined)}
                  vacio={`No hay ventas para ${rango ? 'este periodo' : 'esta fecha'}`}
                />
              </div>
              {expandidaVenta && (
                <div className="gs-seccion vd-info" data-testid="info-rapida">
                  {expandidaVenta.cliente_nombre && (
                    <div>
                      Cliente: <strong>{expandidaVenta.cliente_nombre}</strong>
                    </div>
                  )}
                  <div>
                    Forma de pago: {etiquetaPago(expandidaVenta.forma_pago)}
                    {expandidaVenta.banco_nombre ? ` · ${expandidaVenta.banco_nombre}` : ''}
                  </div>
                  {expandidaVenta.referencia_pago && <div>Referencia: {expandidaVenta.referencia_pago}</div>}
                  {expandidaVenta.tipo_documento === 'FACTURA' ? (
                    <>
                      <div>Estado SRI: {insigniaEstado(expandidaVenta.estado_sri || 'PENDIENTE')}</div>
                      {expandidaVenta.numero_factura && <div>N° factura SRI: {expandidaVenta.numero_factura}</div>}
                      {expandidaVenta.autorizacion_sri && (
                        <div>
                          Autorización SRI: <code>{expandidaVenta.autorizacion_sri}</code>
                        </div>
                      )}
                      {expandidaVenta.clave_acceso && (
                        <div style={{ wordBreak: 'break-all' }}>
                          Clave de acceso: <code>{expandidaVenta.clave_acceso}</code>
                        </div>
                      )}
                    </>
                  ) : (
                    <div>
                      <em>Nota de venta — sin autorización SRI (no es comprobante tributario oficial).</em>
                    </div>
                  )}
                  <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => setDetalle(expandidaVenta.id ?? null)}>
                    Ver items y totales completos →
                  </button>
                </div>
              )}
            </>
          )}
        </div>
        <aside className="vd-lateral">
          {ncsDia.length > 0 && (
            <div className="gs-tarjeta" data-testid="notas-credito-dia">
              <h3>Notas de Credito ({ncsDia.length})</h3>
              {ncsDia.map((n) => (
                <NotaLateral key={n.id} n={n} onCambio={() => void cargar()} />
              ))}
            </div>
          )}
          {esAdmin && masVendidos.length > 0 && (
            <div className="gs-tarjeta">
              <h3>Mas Vendidos{rango ? '' : ' Hoy'}</h3>
              {masVendidos.map((p) => (
                <div key={p.nombre} className="gs-linea">
                  <span>{p.nombre}</span>
                  <span>
                    <strong>{p.cantidad_total}</strong> {dinero(p.total_vendido)}
                  </span>
                </div>
              ))}
            </div>
          )}
          {esAdmin && stockBajo.length > 0 && (
            <div className="gs-tarjeta">
              <h3>Stock Bajo ({stockBajo.length})</h3>
              {stockBajo.slice(0, 8).map((p) => (
                <div key={p.id} className="gs-linea">
                  <span>{p.nombre}</span>
                  <span className={p.stock_actual <= 0 ? 'gs-negrita gs-peligro' : ''}>
                    {p.stock_actual} / {p.stock_minimo}
                  </span>
                </div>
              ))}
            </div>
          )}
        </aside>
      </div>
      {detalle != null && <DetalleVenta id={detalle} onCerrar={() => setDetalle(null)} />}
      {anular && (
        <DialogoAnular
          venta={anular}
          onCerrar={() => setAnular(null)}
          onHecho={() => {
            setAnular(null);
            void cargar();
          }}
        />
      )}
      {devolver && (
        <DialogoNotaCredito
          modo={devolver.modo}
          ventaId={devolver.id}
          numero={devolver.numero}
          onCerrar={() => setDevolver(null)}
          onHecho={() => {
            setDevolver(null);
            void cargar();
          }}
        />
      )}
      {visorNc != null && <VisorNotaCredito ncId={visorNc} onCerrar={() => setVisorNc(null)} />}
      {formaPagoPara && (
        <DialogoFormaPagoSri
          numero={formaPagoPara.numero}
          codigo={codigoSri}
          onCodigo={setCodigoSri}
          onCancelar={() => setFormaPagoPara(null)}
          onEmitir={() => {
            const v = formaPagoPara;
            setFormaPagoPara(null);
            void emitir(v, codigoSri);
          }}
        />
      )}
      {dialogo}
    </div>
  );

}

// One credit note of the side list, with its retry and RIDE.
function NotaLateral({ n, onCambio }: { n: NotaCredito; onCambio: () => void }) {
  const { toastExito, toastError, toastWarning } = useToast();
  const estado = (n.estado_sri ?? '').toUpperCase();
  const accSri = useAccion(async () => {
    const r = await comando('emitir_nota_credito_sri', { ncId: n.id });
    if (r?.exito) toastExito('NC autorizada por el SRI');
    else toastWarning(`SRI NC: ${r?.mensaje ?? ''}`);
    onCambio();
  }, { avisoError: 'Error SRI NC: ' });
  const sri = accSri.ejecutar;
  const rideNc = async () => {
    try {
      await comandoLocal('generar_ride_nc_pdf', { ncId: n.id });
      toastExito('RIDE NC abierto');
    } catch (e) {
      toastError(`Error RIDE NC: ${mensajeError(e)}`);
    }
  };
  return (
    <div className="vd-nc">
      <div className="gs-linea">
        <strong>{n.numero_factura_nc || n.numero}</strong>
        <span className="gs-peligro">-{dinero(n.total)}</span>
      </div>
      <div className="gs-nota">Ref: {n.factura_numero}</div>
      <div className="gs-acciones">
        {insigniaEstado(estado)}
        <span className="gs-nota">{n.motivo}</span>
        {(estado === 'PENDIENTE' || estado === 'RECHAZADA') && (
          <button type="button" className="btn btn-secundario btn-pequeno" disabled={accSri.ocupada} onClick={() => void sri()}>
            {accSri.ocupada ? '...' : 'SRI'}
          </button>
        )}
        {estado === 'AUTORIZADA' && (
          <button type="button" className="btn btn-secundario btn-pequeno" onClick={() => void rideNc()}>
            RIDE
          </button>
        )}
      </div>
    </div>
  );
}

function Cifra({ etiqueta, valor, clase = '' }: { etiqueta: string; valor: string; clase?: string }) {
  return (
    <div className="vd-tarjeta" data-testid={`cifra-${etiqueta}`}>
      <div className="gs-nota">{etiqueta}</div>
      <div className={`vd-valor ${clase}`}>{valor}</div>
    </div>
  );
}

// --- The credit-note tab ---------------------------------------------------------------------

function PestanaNotasCredito({
  activa,
  desde,
  hasta,
  rango,
  onVerVenta,
  onVer,
}: {
  activa: boolean;
  desde: string;
  hasta: string;
  rango: boolean;
  onVerVenta: (id: number) => void;
  onVer: (id: number) => void;
}) {
  const toasts = useToast();
  const { toastExito, toastError, toastWarning } = toasts;
  const [estado, setEstado] = useState('');
  const [lista, setLista] = useState<NotaCreditoResumen[]>([]);
  const [enviando, setEnviando] = useState<number | null>(null);

  const leer = useCallback(async () => {
    if (!activa) return;
    setLista(await listaO(comando('listar_notas_credito', { fechaDesde: desde, fechaHasta: hasta, estado: estado || null })));
  }, [activa, desde, hasta, estado]);
  useEffect(() => {
    void leer();
  }, [leer]);

  const sri = async (n: NotaCreditoResumen) => {
    setEnviando(n.id);
    try {
      const r = await comando('emitir_nota_credito_sri', { ncId: n.id });
      if (r?.exito) toastExito('NC autorizada por el SRI');
      else toastWarning(`SRI NC: ${r?.mensaje ?? ''}`);
      await leer().catch(() => {});
    } catch (e) {
      toastError(`Error SRI NC: ${mensajeError(e)}`);
    } finally {
      setEnviando(null);
    }
  };
  const pdf = async (n: NotaCreditoResumen) => {
    try {
      await comandoLocal('generar_ride_nc_pdf', { ncId: n.id });
      toastExito('PDF abierto');
    } catch (e) {
      toastError(`Error PDF: ${mensajeError(e)}`);
    }
  };
  const cuenta = (e: string) => lista.filter((n) => (n.estado_sri ?? '').toUpperCase() === e).length;

  return (
    <div data-testid="pestana-nc">
      {lista.length > 0 && (
        <div className="gs-barra vd-bloque">
          <span>Total NCs: {lista.length}</span>
          <span>Monto: -{dinero(lista.reduce((s, n) => s + n.total, 0))}</span>
          {cuenta('AUTORIZADA') > 0 && <span className="gs-exito">{cuenta('AUTORIZADA')} Autoriz.</span>}
          {cuenta('PENDIENTE') > 0 && <span className="gs-advertencia">{cuenta('PENDIENTE')} Pend.</span>}
          {cuenta('RECHAZADA') > 0 && <span className="gs-peligro">{cuenta('RECHAZADA')} Rechaz.</span>}
          <select className="gs-select" aria-label="Estado de las notas" value={estado} onChange={(e) => setEstado(e.target.value)} style={{ marginLeft: 'auto' }}>
            <option value="">Todos</option>
            <option value="AUTORIZADA">Autorizadas</option>
            <option value="PENDIENTE">Pendientes</option>
            <option value="RECHAZADA">Rechazadas</option>
          </select>
        </div>
      )}
      {lista.length === 0 ? (
        <p className="gs-vacio">No hay notas de credito para {rango ? 'este periodo' : 'esta fecha'}</p>
      ) : (
        <div className="gs-marco-tabla" style={{ maxHeight: 400, overflow: 'auto' }}>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Numero</th>
                <th>Fecha</th>
                <th>Venta Original</th>
                <th>Cliente</th>
                <th>Motivo</th>
                <th className="num">Total</th>
                <th>Estado</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {lista.map((n) => {
                const e = (n.estado_sri ?? '').toUpperCase();
                return (
                  <tr key={n.id}>
                    <td className="gs-negrita">{n.numero_factura_nc || n.numero}</td>
                    <td>{diaMes(n.fecha)}</td>
                    <td>
                      <button type="button" className="btn btn-fantasma btn-pequeno" title="Ver venta original" onClick={() => onVerVenta(n.venta_id)}>
                        {n.venta_numero}
                      </button>
                    </td>
                    <td>{n.cliente_nombre}</td>
                    <td>
                      <span className="vd-motivo" title={n.motivo}>
                        {n.motivo}
                      </span>
                    </td>
                    <td className="num">-{dinero(n.total)}</td>
                    <td>{insigniaEstado(e)}</td>
                    <td className="vd-acciones">
                      <button type="button" className="btn btn-fantasma btn-pequeno" title="Ver detalle: items, motivo, reembolso" onClick={() => onVer(n.id)}>
                        👁
                      </button>
                      {(e === 'PENDIENTE' || e === 'RECHAZADA') && (
                        <button type="button" className="btn btn-secundario btn-pequeno" disabled={enviando === n.id} onClick={() => void sri(n)}>
                          {enviando === n.id ? '...' : 'SRI'}
                        </button>
                      )}
                      {(e === 'AUTORIZADA' || e === 'NO_APLICA') && (
                        <button
                          type="button"
                          className="btn btn-fantasma btn-pequeno"
                          title={e === 'AUTORIZADA' ? 'Imprimir RIDE NC (PDF A4)' : 'Imprimir PDF de devolución interna'}
                          onClick={() => void pdf(n)}
                        >
                          📄
                        </button>
                      )}
                      {n.clave_acceso && (
                        <button type="button" className="btn btn-fantasma btn-pequeno" title="Descargar XML firmado" onClick={() => void descargarXmlNc(n, toasts)}>
                          XML
                        </button>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}

// --- The batch of sales not yet authorised ------------------------------------------------------------

function LoteSri({ desde, hasta, onTerminado }: { desde: string; hasta: string; onTerminado: () => void }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [rechazadas, setRechazadas] = useState(false);
  const [lista, setLista] = useState<VentaSinAutorizar[] | null>(null);
  const [sel, setSel] = useState<number[]>([]);
  const [resultado, setResultado] = useState<ResultadoLoteSri | null>(null);
  const vez = useRef(0);

  const leer = useCallback(async () => {
    const mia = ++vez.current;
    setLista(null);
    try {
      const l = await comando('listar_ventas_sin_autorizar', { fechaDesde: desde, fechaHasta: hasta, incluirRechazadas: rechazadas });
      if (mia === vez.current) setLista(l);
    } catch (e) {
      setLista([]);
      toastError(`Error: ${mensajeError(e)}`);
    }
    setSel([]);
  }, [desde, hasta, rechazadas, toastError]);
  useEffect(() => {
    void leer();
  }, [leer]);

  const todas = lista !== null && lista.length > 0 && sel.length === lista.length;
  const alternarTodas = () => setSel(todas ? [] : (lista ?? []).map((v) => v.id));
  const totalSel = (lista ?? []).filter((v) => sel.includes(v.id)).reduce((s, v) => s + v.total, 0);

  const accEnviar = useAccion(async () => {
    if (sel.length === 0) return toastError('Selecciona al menos una venta');
    if (sel.length > 50) return toastError('Máximo 50 ventas por lote — desmarca algunas');
    const si = await confirmar({
      titulo: 'Enviar al SRI',
      mensaje: `¿Enviar ${sel.length} venta(s) al SRI para autorización?\n\nLas que el SRI autorice pasarán a ser Facturas electrónicas.\nLas que rechace seguirán como Notas de Venta y podrás reintentar.\n\nEl proceso es secuencial y puede tardar varios segundos por venta.`,
    });
    if (!si) return;
    const r = await comando('emitir_facturas_lote_sri', { ventaIds: sel });
    setResultado(r);
    const texto = `Lote terminado: ${r.exitosas} autorizadas, ${r.fallidas} rechazadas${r.pendientes > 0 ? `, ${r.pendientes} pendientes` : ''}`;
    if (r.exitosas > 0) toastExito(texto);
    else toastError(texto);
    await leer();
    onTerminado();
    window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
  });
  const enviar = accEnviar.ejecutar;

  return (
    <div data-testid="lote-sri">
      <div className="gs-aviso advertencia vd-bloque gs-barra">
        <div>
          <strong>🟡 Ventas sin autorizar por el SRI</strong>
          <div>
            Notas de Venta del periodo {desde} a {hasta} que aún no son Facturas autorizadas. Selecciona las que quieras enviar al SRI por lote.
          </div>
        </div>
        <label className="gs-marca" style={{ marginLeft: 'auto' }}>
          <input type="checkbox" checked={rechazadas} onChange={(e) => setRechazadas(e.target.checked)} /> Incluir RECHAZADAS
        </label>
      </div>
      {lista === null ? (
        <p className="gs-secundario">Cargando...</p>
      ) : lista.length === 0 ? (
        <p className="gs-vacio">✓ Todas las ventas del periodo están autorizadas (o no hay ventas).</p>
      ) : (
        <>
          <div className="gs-barra vd-bloque">
            <button type="button" className="btn btn-secundario btn-pequeno" onClick={alternarTodas}>
              {todas ? 'Deseleccionar todas' : `Seleccionar todas (${lista.length})`}
            </button>
            <span>
              Seleccionadas: {sel.length}
              {sel.length > 0 ? ` · Total: ${dinero(totalSel)}` : ''}
            </span>
            <button type="button" className="btn btn-primario btn-pequeno" disabled={sel.length === 0 || accEnviar.ocupada} onClick={() => void enviar()}>
              {accEnviar.ocupada ? 'Enviando...' : `📤 Enviar ${sel.length} al SRI`}
            </button>
          </div>
          {accEnviar.ocupada && <p className="gs-nota">Procesando lote... (0 de {sel.length})</p>}
          <div className="gs-marco-tabla" style={{ maxHeight: 420, overflow: 'auto' }}>
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>
                    <input type="checkbox" aria-label="Seleccionar todas" checked={todas} onChange={alternarTodas} />
                  </th>
                  <th>NÚMERO</th>
                  <th>FECHA</th>
                  <th>CLIENTE</th>
                  <th>ESTADO SRI</th>
                  <th className="num">TOTAL</th>
                </tr>
              </thead>
              <tbody>
                {lista.map((v) => {
                  const marcada = sel.includes(v.id);
                  return (
                    <tr key={v.id} className={marcada ? 'vd-marcada' : ''}>
                      <td>
                        <input
                          type="checkbox"
                          aria-label={`Seleccionar ${v.numero}`}
                          checked={marcada}
                          onChange={() => setSel((s) => (marcada ? s.filter((x) => x !== v.id) : [...s, v.id]))}
                        />
                      </td>
                      <td className="gs-negrita">{v.numero}</td>
                      <td>{(v.fecha ?? '').slice(0, 16).replace('T', ' ')}</td>
                      <td>{v.cliente_nombre || '—'}</td>
                      <td>
                        <span className={`gs-insignia ${v.estado_sri === 'RECHAZADA' ? 'roja' : v.estado_sri === 'PENDIENTE' ? 'ambar' : ''}`}>
                          {v.estado_sri === 'NO_APLICA' ? 'SIN INTENTAR' : v.estado_sri}
                        </span>
                      </td>
                      <td className="num">{dinero(v.total)}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
        </>
      )}
      {resultado && (
        <Dialogo
          titulo="Resultado del lote SRI"
          onCerrar={() => setResultado(null)}
          modal={false}
          estilo={{ width: 'min(600px, 100%)' }}
          botones={
            <>
              <button type="button" className="btn btn-primario" onClick={() => setResultado(null)}>
                Cerrar
              </button>
            </>
          }
        >
          <div className="vd-tarjetas">
            <Cifra etiqueta="Total" valor={String(resultado.total)} />
            <Cifra etiqueta="Autorizadas" valor={String(resultado.exitosas)} clase="gs-exito" />
            <Cifra etiqueta="Pendientes" valor={String(resultado.pendientes)} clase="gs-advertencia" />
            <Cifra etiqueta="Rechazadas" valor={String(resultado.fallidas)} clase="gs-peligro" />
          </div>
          <div style={{ maxHeight: 300, overflow: 'auto' }}>
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Número</th>
                  <th>Resultado</th>
                  <th>Mensaje</th>
                </tr>
              </thead>
              <tbody>
                {resultado.detalles.map((d, i) => (
                  <tr key={i}>
                    <td>{d.numero}</td>
                    <td>{d.exito ? <span className="gs-insignia verde">✓ OK</span> : <span className="gs-insignia roja">✗ ERROR</span>}</td>
                    <td>{d.mensaje}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </Dialogo>
      )}
      {dialogo}
    </div>
  );
}

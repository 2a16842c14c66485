// Withholding vouchers issued to suppliers: the list of a period, their
// emission to the SRI, their RIDE, voiding, and the creation dialog.
import { useMemo, useState } from 'react';
import { guardados, useComando, useUltimaRespuesta, type Guardado, type ResultadoDe } from '../../api';
import type { Compra } from '../../api/comandos.gen';
import { descargarArchivo } from '../../components/archivos';
import Dialogo from '../../components/Dialogo';
import { dinero, etiquetaCodigo, fechaDia, fechaLocalISO, inicioDeMes } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useTerminoDiferido } from '../../components/useTerminoDiferido';
import { useDialogos } from '../../components/useDialogos';
import type { ConfigContable } from './ContabilidadPage';
import {
  cambiarLinea,
  codigosDe,
  elegirCodigo,
  haceUnAnio,
  lineaVacia,
  lineasSugeridas,
  soloDigitos,
  type LineaRetencion,
} from './reglasContabilidad';

// Purchases offered at once; typing narrows them.
export const COMPRAS_OFRECIDAS = 20;

type FilaRetencion = ResultadoDe<'contabilidad_listar_retenciones'>[number];

function insigniaEstado(estado: string) {
  const color = estado === 'AUTORIZADA' ? 'verde' : estado === 'RECHAZADA' ? 'roja' : '';
  return <span className={`gs-insignia ${color}`}>{estado}</span>;
}

const textoONulo = (t: string) => {
  const r = t.trim();
  return r === '' ? null : r;
};

function NuevaRetencion({ config, onCerrar, onCreada }: { config: ConfigContable | null; onCerrar: () => void; onCreada: () => void }) {
  const { toastError } = useToast();
  // The purchases of the last year that can still take a withholding, as
  // the back end finds them for what is typed: the first few, never the
  // whole year (none to offer when they cannot be read).
  const [periodo] = useState(() => ({ fechaDesde: haceUnAnio(), fechaHasta: fechaLocalISO() }));
  const [busqueda, setBusqueda] = useState('');
  const termino = useTerminoDiferido(busqueda, 250);
  const halladas = useComando('listar_compras', { ...periodo, busqueda: termino === '' ? null : termino, excluirAnuladas: true, limite: COMPRAS_OFRECIDAS });
  const ultimas = useUltimaRespuesta(halladas.datos);
  const { ejecutar, ocupada: guardando } = halladas;
  const [compra, setCompra] = useState<Guardado<Compra> | null>(null);
  const [lineas, setLineas] = useState<LineaRetencion[]>([]);
  const [estab, setEstab] = useState('');
  const [punto, setPunto] = useState('');
  const [secuencial, setSecuencial] = useState('');
  const [observacion, setObservacion] = useState('');

  // The chosen purchase stays among the options whatever is typed after.
  const visibles = useMemo(() => {
    const l = guardados([...(ultimas ?? [])]);
    return compra && !l.some((c) => c.id === compra.id) ? [compra, ...l] : l;
  }, [ultimas, compra]);
  const total = lineas.reduce((s, l) => s + l.valor, 0);

  const elegirCompra = (id: number | null) => {
    const c = visibles.find((x) => x.id === id) ?? null;
    setCompra(c);
    if (c) setLineas(lineasSugeridas(c, config?.codigo_retencion_renta_default, config?.codigo_retencion_iva_default));
  };
  const cambiar = (i: number, nueva: LineaRetencion) => setLineas((ls) => ls.map((l, j) => (j === i ? nueva : l)));
  const numero = (t: string) => (t === '' ? 0 : Number(t) || 0);

  const crear = async () => {
    if (!compra) return toastError('Seleccione una compra');
    if (lineas.length === 0) return toastError('Agregue al menos una línea de retención');
    if (lineas.some((l) => l.codigo_sri.trim() === '')) return toastError('Cada línea requiere código SRI');
    if (lineas.some((l) => l.valor <= 0)) return toastError('Cada línea debe tener valor > 0');
    const r = await ejecutar(
      'contabilidad_crear_retencion',
      {
        input: {
          compra_id: compra.id,
          numero_documento_referencia: compra.numero_factura ?? null,
          // the back end dates the supplier's invoice as the purchase declares it
          fecha_documento_referencia: null,
          items: lineas,
          observacion: textoONulo(observacion),
          establecimiento: textoONulo(estab),
          punto_emision: textoONulo(punto),
          secuencial: textoONulo(secuencial),
        },
      },
      { exito: 'Retención creada', releer: false },
    );
    if (r.ok) onCreada();
  };

  return (
    <Dialogo titulo="Nueva retención emitida" onCerrar={onCerrar} ancho={760}>
      <label className="gs-campo">
        Compra sobre la cual emite la retención *
        <input placeholder="🔍 Buscar por número compra, factura o proveedor..." value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
      </label>
      <select aria-label="Compra" value={compra?.id ?? ''} onChange={(e) => elegirCompra(e.target.value === '' ? null : Number(e.target.value))}>
        <option value="">— Seleccione compra —</option>
        {visibles.map((c) => (
          <option key={c.id} value={c.id}>
            {c.numero}
            {c.numero_factura ? ` · F:${c.numero_factura}` : ''}
            {` · ${c.proveedor_nombre ?? ''}`}
            {` · ${dinero(c.total)}`}
          </option>
        ))}
      </select>
      {compra && (
        <p className="gs-nota" data-testid="compra-elegida">
          {compra.proveedor_nombre} · Subtotal: {dinero(compra.subtotal)} · IVA: {dinero(compra.iva)} · Total: {dinero(compra.total)}
        </p>
      )}
      <div className="gs-rejilla">
        <label className="gs-campo">
          Establecimiento
          <input placeholder="001" maxLength={3} value={estab} onChange={(e) => setEstab(soloDigitos(e.target.value))} />
        </label>
        <label className="gs-campo">
          Pto. emisión
          <input placeholder="001" maxLength={3} value={punto} onChange={(e) => setPunto(soloDigitos(e.target.value))} />
        </label>
        <label className="gs-campo">
          Secuencial
          <input placeholder="000000001" maxLength={9} value={secuencial} onChange={(e) => setSecuencial(soloDigitos(e.target.value))} />
        </label>
      </div>
      <div className="gs-seccion">
        <div className="gs-barra">
          <h3>Líneas de retención</h3>
          {(['RENTA', 'IVA'] as const).map((t) => (
            <button key={t} type="button" className="btn btn-secundario" onClick={() => setLineas((ls) => [...ls, lineaVacia(t)])}>
              + {t}
            </button>
          ))}
        </div>
        {lineas.length === 0 ? (
          <p className="gs-vacio">Sin líneas. Seleccione una compra (las líneas se sugieren automáticamente con los códigos default) o agréguelas manualmente.</p>
        ) : (
          lineas.map((l, i) => (
            <div key={i} className="gs-barra" data-testid="linea-retencion">
              <select aria-label="Tipo" value={l.tipo} onChange={(e) => cambiar(i, { ...l, tipo: e.target.value === 'IVA' ? 'IVA' : 'RENTA' })}>
                <option value="RENTA">RENTA</option>
                <option value="IVA">IVA</option>
              </select>
              <input aria-label="Código" placeholder="Cód SRI" value={l.codigo_sri} onChange={(e) => cambiar(i, { ...l, codigo_sri: e.target.value })} />
              <select aria-label="Buscar código" value="" onChange={(e) => e.target.value && cambiar(i, elegirCodigo(l, e.target.value))}>
                <option value="">— Buscar código —</option>
                {codigosDe(l.tipo).map((k) => (
                  <option key={k.codigo} value={k.codigo}>
                    {k.etiqueta}
                  </option>
                ))}
              </select>
              <input type="number" step="0.01" title="Base imponible" aria-label="Base imponible" value={l.base_imponible}
                onChange={(e) => cambiar(i, cambiarLinea(l, { base_imponible: numero(e.target.value) }))} />
              <input type="number" step="0.01" min={0} max={100} title="Porcentaje %" aria-label="Porcentaje %" value={l.porcentaje}
                onChange={(e) => cambiar(i, cambiarLinea(l, { porcentaje: numero(e.target.value) }))} />
              <input type="number" step="0.01" title="Valor a retener" aria-label="Valor a retener" value={l.valor}
                onChange={(e) => cambiar(i, { ...l, valor: numero(e.target.value) })} />
              <button type="button" className="btn-x" aria-label="Quitar línea" onClick={() => setLineas((ls) => ls.filter((_, j) => j !== i))}>
                ×
              </button>
            </div>
          ))
        )}
      </div>
      <p className="gs-negrita" data-testid="total-retener">Total a retener: {dinero(total)}</p>
      <p className="gs-nota">Este monto se descontará automáticamente del saldo de cuenta por pagar al proveedor.</p>
      <label className="gs-campo">
        Observación
        <textarea className="gs-textarea" value={observacion} onChange={(e) => setObservacion(e.target.value)} />
      </label>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={guardando || !compra || lineas.length === 0} onClick={() => void crear()}>
          {guardando ? 'Guardando...' : 'Crear retención'}
        </button>
      </div>
    </Dialogo>
  );
}

export default function Retenciones({ config }: { config: ConfigContable | null }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const [desde, setDesde] = useState(() => inicioDeMes());
  const [hasta, setHasta] = useState(() => fechaLocalISO());
  const [enviando, setEnviando] = useState<number | null>(null);
  const [nueva, setNueva] = useState(false);

  const lista = useComando('contabilidad_listar_retenciones', { fechaDesde: desde, fechaHasta: hasta });
  const filas = lista.error === null ? (lista.datos ?? []) : [];
  const cargar = lista.recargar;

  const enviar = async (r: FilaRetencion) => {
    const si = await confirmar({
      titulo: 'Enviar al SRI',
      mensaje: `¿Enviar al SRI la retención ${r.numero}?\n\nSe firmará con el certificado P12 cargado y se enviará a los servicios de recepción/autorización del SRI.`,
    });
    if (!si) return;
    setEnviando(r.id);
    const e = await lista.ejecutar('contabilidad_emitir_retencion_sri', { id: r.id }, { avisoError: 'Error enviando al SRI: ' });
    setEnviando(null);
    if (!e.ok) return;
    const res = e.datos;
    if (res.exito) toastExito(`✓ ${res.mensaje}${res.numero_autorizacion ? `\nAutorización: ${res.numero_autorizacion}` : ''}`);
    else toastError(`SRI: ${etiquetaCodigo(res.estado_sri)} — ${res.mensaje}`);
  };

  const anular = async (r: FilaRetencion) => {
    const motivo = await preguntar('Anular retención', `Motivo de anulación de retención ${r.numero}:`);
    if (motivo === null) return;
    await lista.ejecutar('contabilidad_anular_retencion', { id: r.id, motivo: textoONulo(motivo) }, { exito: 'Retención anulada' });
  };

  const pdf = async (r: FilaRetencion) => {
    const e = await lista.ejecutar('contabilidad_generar_ride_pdf', { id: r.id }, { avisoError: 'Error generando PDF: ', releer: false });
    if (!e.ok) return;
    descargarArchivo(`Retencion-${r.numero}.pdf`, e.datos, 'application/pdf');
    toastExito(`PDF de ${r.numero} generado`);
  };

  return (
    <div className="gs-tarjeta">
      <div className="gs-barra">
        <label className="gs-campo">
          Desde
          <input type="date" value={desde} onChange={(e) => setDesde(e.target.value)} />
        </label>
        <label className="gs-campo">
          Hasta
          <input type="date" value={hasta} onChange={(e) => setHasta(e.target.value)} />
        </label>
        <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setNueva(true)}>
          + Nueva retención
        </button>
      </div>
      {filas.length === 0 ? (
        <div className="gs-vacio">
          <p>No hay retenciones emitidas en este período.</p>
          <p>
            Haga clic en <b>+ Nueva retención</b> para crear el primer comprobante.
          </p>
        </div>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Número</th>
              <th>Fecha</th>
              <th>Proveedor</th>
              <th>RUC</th>
              <th>Doc. referencia</th>
              <th>Total</th>
              <th>Estado SRI</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {filas.map((r) => {
              const a = r.acciones;
              return (
                <tr key={r.id} style={r.anulada ? { opacity: 0.5 } : undefined}>
                  <td>
                    {r.numero} {r.anulada && <span className="gs-insignia roja">ANULADA</span>}
                  </td>
                  <td>{fechaDia(r.fecha_emision)}</td>
                  <td>{r.proveedor_nombre}</td>
                  <td>{r.proveedor_ruc || '—'}</td>
                  <td>{r.numero_documento_referencia || '—'}</td>
                  <td>{dinero(r.total)}</td>
                  <td>{insigniaEstado(r.estado_sri)}</td>
                  <td>
                    {a.emitir_sri && (
                      <button type="button" className="btn btn-primario" title="Firmar con P12 y enviar al SRI (recepción + autorización)"
                        disabled={enviando === r.id} onClick={() => void enviar(r)}>
                        {enviando === r.id ? '⏳ Enviando...' : r.estado_sri === 'PENDIENTE' || r.estado_sri === 'RECHAZADA' ? '↻ Reintentar SRI' : '📤 Enviar SRI'}
                      </button>
                    )}
                    {a.ride && (
                      <button type="button" className="btn btn-secundario" title="Generar y descargar el RIDE (PDF) del comprobante" onClick={() => void pdf(r)}>
                        📄 PDF
                      </button>
                    )}
                    {a.anular && (
                      <button type="button" className="btn btn-peligro" onClick={() => void anular(r)}>
                        Anular
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
      {nueva && (
        <NuevaRetencion
          config={config}
          onCerrar={() => setNueva(false)}
          onCreada={() => {
            setNueva(false);
            cargar();
          }}
        />
      )}
      {dialogo}
    </div>
  );
}

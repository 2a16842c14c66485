// The pickers of a product being added to the sale: presentation, expiry
// batch, serial number and flexible combo, in the page's one dialog frame. The editors of a
// line already in the cart are in EditoresLinea.tsx.
import { useState } from 'react';
import type { Guardado } from '../../api/comandos';
import type { ComboComponente, ComboGrupo, LoteProducto, SerieDisponible, UnidadProducto } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { diasHasta, dinero, type SeleccionCombo } from './carrito';
import './Dialogos.css';
import { fechaDia } from '../../components/formato';

// ---------------------------------------------------------------- presentation

export interface PresentacionElegida {
  id: number | null;
  nombre: string;
  abreviatura: string;
  factor: number;
  precio: number;
}

export function SelectorPresentacion({
  nombre,
  precioUnidad,
  presentaciones,
  onElegir,
  onCerrar,
}: {
  nombre: string;
  precioUnidad: number;
  presentaciones: UnidadProducto[];
  onElegir: (p: PresentacionElegida) => void;
  onCerrar: () => void;
}) {
  return (
    <Dialogo clase="pv-dialogo" botonCerrar claseCuerpo="pv-dialogo-cuerpo" titulo={`Seleccionar presentación - ${nombre}`} onCerrar={onCerrar} botones={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}>
      <p className="pv-texto-ayuda">Este producto tiene varias presentaciones. Elija la que va a vender:</p>
      <div className="pv-opciones">
        <button
          type="button"
          className="pv-opcion"
          autoFocus
          onClick={() => onElegir({ id: null, nombre: 'Unidad base', abreviatura: 'UND', factor: 1, precio: precioUnidad })}
        >
          <span>📦 Unidad individual (UND)</span>
          <span className="pv-opcion-precio">{dinero(precioUnidad)}</span>
        </button>
        {presentaciones.map((p) => (
          <button
            key={p.id}
            type="button"
            className="pv-opcion"
            onClick={() => onElegir({ id: p.id, nombre: p.nombre, abreviatura: p.abreviatura || p.nombre, factor: p.factor, precio: p.precio })}
          >
            <span>
              <b>{p.nombre}</b>
              {p.abreviatura && p.abreviatura !== p.nombre ? ` (${p.abreviatura})` : ''} <small>= {p.factor} und base</small>
            </span>
            <span className="pv-opcion-precio">{dinero(p.precio)}</span>
          </button>
        ))}
      </div>
    </Dialogo>
  );
}

// ---------------------------------------------------------------- expiry batch

export const textoDias = (d: number | null) => (d === null ? '' : d < 0 ? ` (hace ${-d}d)` : ` (en ${d}d)`);
export const nombreLote = (l: LoteProducto) => l.lote || `#${l.id}`;

export function SelectorLote({
  nombre,
  unidad,
  stockTotal,
  lotes,
  onElegir,
  onSinLote,
  onCerrar,
}: {
  nombre: string;
  unidad: string;
  stockTotal: number;
  lotes: LoteProducto[];
  onElegir: (l: LoteProducto, cantidad: number) => void;
  onSinLote: (cantidad: number) => void;
  onCerrar: () => void;
}) {
  const [texto, setTexto] = useState('1');
  const n = Number.parseFloat(texto);
  const q = Number.isFinite(n) && n >= 1 ? n : 1;
  const ordenados = [...lotes].sort((a, b) => a.fecha_caducidad.localeCompare(b.fecha_caducidad));
  const enLotes = ordenados.reduce((s, l) => s + l.cantidad, 0);
  const libre = Math.max(0, stockTotal - enLotes);
  return (
    <Dialogo
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`🕐 Seleccionar lote - ${nombre}`}
      onCerrar={onCerrar}
      clase="pv-dialogo pv-dialogo-ancho"
      botones={
        <>
          {libre > 0 &&
            (libre >= q ? (
              <button type="button" className="btn btn-secundario" title={`Vende ${q} del stock libre (no asignado a lote). Libre actual: ${libre}`} onClick={() => onSinLote(q)}>
                Vender {q} sin lote (libre: {libre})
              </button>
            ) : (
              <button type="button" className="btn btn-secundario" disabled title={`No hay stock libre suficiente: pedido ${q}, libre ${libre}`}>
                Sin lote insuficiente ({libre} disp.)
              </button>
            ))}
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
        </>
      }
    >
      <p className="pv-texto-ayuda">El sistema sugiere el lote con fecha más próxima a vencer (FEFO). Haga clic para seleccionar otro si es necesario.</p>
      <div className="pv-lote-cifras">
        <span>Stock total: {stockTotal}</span>
        <span>En lotes: {enLotes}</span>
        <span className={libre > 0 ? 'aviso' : ''}>Stock libre (sin lote): {libre}</span>
      </div>
      <label className="pv-lote-cantidad">
        Cantidad a vender:
        <input type="number" min={0.01} step="any" autoFocus value={texto} onChange={(e) => setTexto(e.target.value)} aria-label="Cantidad a vender" /> {unidad}
      </label>
      <div className="pv-opciones">
        {ordenados.map((l, i) => {
          const c = l.cantidad;
          const dias = diasHasta(l.fecha_caducidad);
          const cubre = c >= q;
          const parcial = c > 0 && c < q;
          const faltan = Math.max(0, q - c);
          const vencido = dias !== null && dias < 0;
          const proximo = dias !== null && dias >= 0 && dias <= 7;
          const clase = vencido ? 'vencido' : parcial ? 'parcial' : proximo ? 'proximo' : cubre ? 'cubre' : '';
          return (
            <button
              key={l.id}
              type="button"
              className={`pv-opcion pv-lote ${clase}`}
              disabled={!cubre && !parcial}
              title={parcial ? `Solo cubre ${c} de ${q}. Faltarían ${faltan} (puede complementar con stock libre o otro lote después).` : undefined}
              onClick={() => onElegir(l, cubre ? q : c)}
            >
              <span>
                {i === 0 && cubre && <span className="pv-tag fefo">FEFO</span>}
                {parcial && <span className="pv-tag parcial">PARCIAL</span>}
                <b>Lote {nombreLote(l)}</b>
                {vencido && <span className="pv-tag vencido">⚠ VENCIDO</span>}
                <small className="pv-lote-detalle">
                  {l.fecha_elaboracion ? `Elab: ${fechaDia(l.fecha_elaboracion)} · ` : ''}Vence: {fechaDia(l.fecha_caducidad)}
                  {textoDias(dias)}
                  {parcial ? ` · faltarían ${faltan}` : ''}
                </small>
              </span>
              <span className={`pv-lote-disp ${cubre ? 'cubre' : parcial ? 'parcial' : ''}`}>
                <b>{c}</b>
                <small>disponibles</small>
              </span>
            </button>
          );
        })}
      </div>
    </Dialogo>
  );
}

// ---------------------------------------------------------------- serial number

// A serial as the back end keeps it: trimmed, in upper case.
export const serialNormalizada = (t: string) => t.trim().toUpperCase();

// The serials of the units being sold: picked from those available, or
// scanned (a code that ends in Enter picks the serial it names). With all
// of them chosen the line is added.
export function SelectorSerie({
  nombre,
  unidades,
  series,
  onElegir,
  onCerrar,
}: {
  nombre: string;
  unidades: number;
  series: SerieDisponible[];
  onElegir: (seriales: string[]) => void;
  onCerrar: () => void;
}) {
  const [elegidas, setElegidas] = useState<string[]>([]);
  const [texto, setTexto] = useState('');
  const [aviso, setAviso] = useState('');
  const alternar = (serial: string) => {
    setAviso('');
    const siguientes = elegidas.includes(serial) ? elegidas.filter((x) => x !== serial) : [...elegidas, serial];
    if (siguientes.length >= unidades) onElegir(siguientes.slice(0, unidades));
    else setElegidas(siguientes);
  };
  const escanear = () => {
    const serial = serialNormalizada(texto);
    setTexto('');
    if (!serial) return;
    if (!series.some((x) => x.serial === serial)) {
      setAviso(`La serie ${serial} no está disponible para ${nombre}.`);
      return;
    }
    alternar(serial);
  };
  return (
    <Dialogo
      clase="pv-dialogo pv-dialogo-ancho"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`🔢 Número de serie - ${nombre}`}
      onCerrar={onCerrar}
      botones={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}
    >
      <p className="pv-texto-ayuda">
        {unidades === 1 ? 'Escoja o escanee la serie de la unidad que vende:' : `Escoja o escanee las ${unidades} series de las unidades que vende (${elegidas.length} de ${unidades}):`}
      </p>
      <input
        className="pv-campo-serie"
        autoFocus
        value={texto}
        placeholder="Escanee o escriba la serie y pulse Enter"
        aria-label="Número de serie"
        onChange={(e) => setTexto(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            escanear();
          }
        }}
      />
      {aviso && (
        <p className="pv-texto-ayuda aviso" role="alert">
          {aviso}
        </p>
      )}
      <div className="pv-opciones">
        {series.map((x) => (
          <button key={x.id} type="button" className={`pv-opcion${elegidas.includes(x.serial) ? ' elegida' : ''}`} aria-pressed={elegidas.includes(x.serial)} onClick={() => alternar(x.serial)}>
            <span>{x.serial}</span>
          </button>
        ))}
      </div>
    </Dialogo>
  );
}

// A product sold by serial in lines written before the charge (a table's
// order, a service order) and how many of its units they hold: the charge
// asks for one serial per unit.
export interface UnidadesPorSerie {
  productoId: number;
  nombre: string;
  unidades: number;
}

// The products sold by serial among `lineas`, each once, its units added up
// over its lines, in the order they first come.
export function unidadesPorSerie(lineas: { producto_id?: number | null; nombre: string; cantidad: number; requiere_serie?: boolean }[]): UnidadesPorSerie[] {
  const out: UnidadesPorSerie[] = [];
  for (const l of lineas) {
    if (!l.requiere_serie || l.producto_id == null) continue;
    const ya = out.find((u) => u.productoId === l.producto_id);
    if (ya) ya.unidades += l.cantidad;
    else out.push({ productoId: l.producto_id, nombre: l.nombre, unidades: l.cantidad });
  }
  return out;
}

// The serials chosen so far, per product; the products still missing theirs.
export type SeriesElegidas = Record<number, string[]>;
export function avisoSinSeries(porSerie: UnidadesPorSerie[], elegidas: SeriesElegidas): string | null {
  const faltan = porSerie.filter((u) => (elegidas[u.productoId]?.length ?? 0) !== u.unidades);
  return faltan.length > 0 ? `Escoja antes las series de: ${faltan.map((u) => u.nombre).join(', ')}.` : null;
}
export const seriesAEnviar = (porSerie: UnidadesPorSerie[], elegidas: SeriesElegidas) =>
  porSerie.map((u) => ({ producto_id: u.productoId, seriales: elegidas[u.productoId] ?? [] }));

// Each product sold by serial of a charge with the serials chosen for it and
// the "🔢 Número de serie" button that opens the picker.
export function SeriesDelCobro({
  porSerie,
  elegidas,
  onCambio,
}: {
  porSerie: UnidadesPorSerie[];
  elegidas: SeriesElegidas;
  onCambio: (e: SeriesElegidas) => void;
}) {
  const { leer } = useComando();
  const [escogiendo, setEscogiendo] = useState<{ u: UnidadesPorSerie; disponibles: SerieDisponible[] } | null>(null);
  if (porSerie.length === 0) return null;
  const escoger = async (u: UnidadesPorSerie) => {
    const disponibles = await leer('series_disponibles', { productoId: u.productoId });
    if (disponibles) setEscogiendo({ u, disponibles });
  };
  return (
    <div className="gs-campo" data-testid="series-del-cobro">
      {porSerie.map((u) => {
        const suyas = elegidas[u.productoId] ?? [];
        return (
          <div key={u.productoId} className="gs-barra">
            <span>
              {u.nombre}: {suyas.length > 0 ? suyas.join(', ') : 'sin series'}
            </span>
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => void escoger(u)}>
              🔢 Número de serie ({suyas.length} de {u.unidades})
            </button>
          </div>
        );
      })}
      {escogiendo && (
        <SelectorSerie
          nombre={escogiendo.u.nombre}
          unidades={escogiendo.u.unidades}
          series={escogiendo.disponibles}
          onCerrar={() => setEscogiendo(null)}
          onElegir={(seriales) => {
            onCambio({ ...elegidas, [escogiendo.u.productoId]: seriales });
            setEscogiendo(null);
          }}
        />
      )}
    </div>
  );
}

// ---------------------------------------------------------------- flexible combo

export function SelectorCombo({
  nombre,
  base,
  grupos,
  componentes,
  onAgregar,
  onCerrar,
}: {
  nombre: string;
  base: number;
  grupos: Guardado<ComboGrupo>[];
  componentes: ComboComponente[];
  onAgregar: (sel: SeleccionCombo[], extras: number) => void;
  onCerrar: () => void;
}) {
  const [cuentas, setCuentas] = useState<Record<string, number>>({});
  const claveDe = (c: ComboComponente, i: number) => `${c.id ?? 'i' + i}`;
  const opcionesDe = (g: Guardado<ComboGrupo>) => componentes.map((c, i) => ({ c, k: claveDe(c, i) })).filter(({ c }) => c.grupo_id === g.id);
  const elegidosEn = (g: Guardado<ComboGrupo>) => opcionesDe(g).reduce((s, { k }) => s + (cuentas[k] ?? 0), 0);
  const completo = (g: Guardado<ComboGrupo>) => {
    const n = elegidosEn(g);
    return g.minimo <= n && n <= g.maximo;
  };
  const extras = componentes.reduce((s, c, i) => s + (c.precio_extra ?? 0) * (cuentas[claveDe(c, i)] ?? 0), 0);
  const todosCompletos = grupos.every(completo);

  const agregar = () => {
    const sel: SeleccionCombo[] = [];
    for (const g of grupos)
      for (const { c, k } of opcionesDe(g)) {
        const n = cuentas[k] ?? 0;
        if (n > 0)
          sel.push({
            producto_hijo_id: c.producto_hijo_id,
            cantidad: (c.cantidad > 0 ? c.cantidad : 1) * n,
            grupo_id: g.id,
            nombre: c.etiqueta?.trim() ? c.etiqueta : (c.hijo_nombre ?? ''),
          });
      }
    onAgregar(sel, extras);
  };

  return (
    <Dialogo
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`🍽 Personalizar combo - ${nombre}`}
      onCerrar={onCerrar}
      clase="pv-dialogo pv-dialogo-ancho"
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <span className="pv-combo-resumen">
            Base {dinero(base)}
            {extras > 0 ? ` + extras ${dinero(extras)}` : ''} · <b>Total: {dinero(base + extras)}</b>
          </span>
          <button type="button" className="btn btn-primario" disabled={!todosCompletos} title={todosCompletos ? undefined : 'Complete los grupos según mín/máx'} onClick={agregar}>
            Agregar al carrito
          </button>
        </>
      }
    >
      <p className="pv-texto-ayuda">Escoge los componentes para este combo según las reglas de cada grupo.</p>
      {grupos.map((g) => {
        const n = elegidosEn(g);
        const ops = opcionesDe(g);
        return (
          <div key={g.id} className={`pv-combo-grupo ${completo(g) ? 'completo' : 'incompleto'}`} data-grupo={g.nombre}>
            <div className="pv-combo-grupo-cab">
              <b>{g.nombre}</b>
              <span>
                {g.minimo === g.maximo ? `Seleccione exactamente ${g.minimo} (tiene ${n})` : `Seleccione entre ${g.minimo} y ${g.maximo} (tiene ${n})`}
              </span>
            </div>
            {ops.length === 0 && <div className="pv-texto-ayuda">Sin opciones configuradas en este grupo.</div>}
            {ops.map(({ c, k }) => {
              const cuenta = cuentas[k] ?? 0;
              const etiqueta = c.etiqueta?.trim() ? c.etiqueta : c.hijo_nombre;
              return (
                <div key={k} className="pv-combo-opcion">
                  <div>
                    <div>
                      {etiqueta}
                      {(c.precio_extra ?? 0) > 0 && <span className="pv-combo-extra"> +{dinero(c.precio_extra ?? 0)}</span>}
                    </div>
                    <small>
                      Consume: {c.cantidad} {c.hijo_unidad_medida ?? ''} de {c.hijo_nombre} · Stock: {c.hijo_stock_actual ?? 0}
                    </small>
                  </div>
                  <div className="pv-combo-contador">
                    <button type="button" aria-label={`Quitar ${etiqueta}`} onClick={() => cuenta > 0 && setCuentas({ ...cuentas, [k]: cuenta - 1 })}>
                      −
                    </button>
                    <span>{cuenta}</span>
                    <button
                      type="button"
                      aria-label={`Agregar ${etiqueta}`}
                      disabled={n >= g.maximo}
                      title={n >= g.maximo ? 'Máximo alcanzado en este grupo' : undefined}
                      onClick={() => setCuentas({ ...cuentas, [k]: cuenta + 1 })}
                    >
                      +
                    </button>
                  </div>
                </div>
              );
            })}
          </div>
        );
      })}
    </Dialogo>
  );
}

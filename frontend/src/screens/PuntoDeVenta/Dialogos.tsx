// The dialogs of a cart line: presentation, expiry batch and combo pickers
// when a product is added, and the price, discount, batch and information
// editors of a line already in the cart.
import { useState, type ReactNode } from 'react';
import type { ComboComponenteVenta, ComboGrupoVenta, ListaPrecios, LoteVenta, PresentacionVenta, PrecioListaVenta } from '../../api/puntoVenta';
import {
  diasHasta,
  dinero,
  escribirInfoAdicional,
  leerInfoAdicional,
  montoDescuento,
  type DescuentoLinea,
  type LineaCarrito,
  type SeleccionCombo,
} from './carrito';

export function Dialogo({
  titulo,
  onCerrar,
  children,
  clase = '',
  pie,
}: {
  titulo: ReactNode;
  onCerrar: () => void;
  children: ReactNode;
  clase?: string;
  pie?: ReactNode;
}) {
  return (
    <div className="modal-fondo" onClick={onCerrar}>
      <div
        className={`modal pv-dialogo ${clase}`}
        role="dialog"
        aria-modal="true"
        aria-label={typeof titulo === 'string' ? titulo : undefined}
        onClick={(e) => e.stopPropagation()}
        onKeyDown={(e) => {
          if (e.key === 'Escape') onCerrar();
        }}
      >
        <div className="modal-cabecera">
          <h2 className="modal-titulo">{titulo}</h2>
          <button type="button" className="btn-x" aria-label="Cerrar" onClick={onCerrar}>
            ×
          </button>
        </div>
        <div className="pv-dialogo-cuerpo">{children}</div>
        {pie && <div className="modal-botones">{pie}</div>}
      </div>
    </div>
  );
}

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
  presentaciones: PresentacionVenta[];
  onElegir: (p: PresentacionElegida) => void;
  onCerrar: () => void;
}) {
  return (
    <Dialogo titulo={`Seleccionar presentacion - ${nombre}`} onCerrar={onCerrar} pie={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}>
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

const textoDias = (d: number | null) => (d === null ? '' : d < 0 ? ` (hace ${-d}d)` : ` (en ${d}d)`);
const nombreLote = (l: LoteVenta) => l.lote || `#${l.id}`;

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
  lotes: LoteVenta[];
  onElegir: (l: LoteVenta, cantidad: number) => void;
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
      titulo={`🕐 Seleccionar lote - ${nombre}`}
      onCerrar={onCerrar}
      clase="pv-dialogo-ancho"
      pie={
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
      <p className="pv-texto-ayuda">El sistema sugiere el lote con fecha mas proxima a vencer (FEFO). Click para seleccionar otro si es necesario.</p>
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
              title={parcial ? `Solo cubre ${c} de ${q}. Faltarian ${faltan} (puedes complementar con stock libre o otro lote despues).` : undefined}
              onClick={() => onElegir(l, cubre ? q : c)}
            >
              <span>
                {i === 0 && cubre && <span className="pv-tag fefo">FEFO</span>}
                {parcial && <span className="pv-tag parcial">PARCIAL</span>}
                <b>Lote {nombreLote(l)}</b>
                {vencido && <span className="pv-tag vencido">⚠ VENCIDO</span>}
                <small className="pv-lote-detalle">
                  {l.fecha_elaboracion ? `Elab: ${l.fecha_elaboracion} · ` : ''}Vence: {l.fecha_caducidad}
                  {textoDias(dias)}
                  {parcial ? ` · faltarian ${faltan}` : ''}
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

export function CambiarLote({
  linea,
  lotes,
  onElegir,
  onCerrar,
}: {
  linea: LineaCarrito;
  lotes: LoteVenta[];
  onElegir: (l: LoteVenta) => void;
  onCerrar: () => void;
}) {
  const ordenados = [...lotes].sort((a, b) => a.fecha_caducidad.localeCompare(b.fecha_caducidad));
  return (
    <Dialogo titulo={`🕐 Cambiar lote - ${linea.nombre}`} onCerrar={onCerrar} pie={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}>
      <div className="pv-opciones">
        {ordenados.map((l) => {
          const dias = diasHasta(l.fecha_caducidad);
          return (
            <button key={l.id} type="button" className="pv-opcion pv-lote" onClick={() => onElegir(l)}>
              <span>
                {l.id === linea.lote_id && <span className="pv-tag fefo">ACTUAL</span>}
                <b>Lote {nombreLote(l)}</b>
                {dias !== null && dias < 0 && <span className="pv-tag vencido">⚠ VENCIDO</span>}
                <small className="pv-lote-detalle">
                  Vence: {l.fecha_caducidad}
                  {textoDias(dias)}
                </small>
              </span>
              <span className="pv-lote-disp">
                <b>{l.cantidad}</b>
                <small>disp.</small>
              </span>
            </button>
          );
        })}
      </div>
    </Dialogo>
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
  grupos: ComboGrupoVenta[];
  componentes: ComboComponenteVenta[];
  onAgregar: (sel: SeleccionCombo[], extras: number) => void;
  onCerrar: () => void;
}) {
  const [cuentas, setCuentas] = useState<Record<string, number>>({});
  const claveDe = (c: ComboComponenteVenta, i: number) => `${c.id ?? 'i' + i}`;
  const opcionesDe = (g: ComboGrupoVenta) => componentes.map((c, i) => ({ c, k: claveDe(c, i) })).filter(({ c }) => c.grupo_id === g.id);
  const elegidosEn = (g: ComboGrupoVenta) => opcionesDe(g).reduce((s, { k }) => s + (cuentas[k] ?? 0), 0);
  const completo = (g: ComboGrupoVenta) => {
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
      titulo={`🍽 Personalizar combo - ${nombre}`}
      onCerrar={onCerrar}
      clase="pv-dialogo-ancho"
      pie={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <span className="pv-combo-resumen">
            Base {dinero(base)}
            {extras > 0 ? ` + extras ${dinero(extras)}` : ''} · <b>Total: {dinero(base + extras)}</b>
          </span>
          <button type="button" className="btn btn-primario" disabled={!todosCompletos} title={todosCompletos ? undefined : 'Completa los grupos según mín/máx'} onClick={agregar}>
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
                {g.minimo === g.maximo ? `Selecciona exactamente ${g.minimo} (tienes ${n})` : `Selecciona entre ${g.minimo} y ${g.maximo} (tienes ${n})`}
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

// ---------------------------------------------------------------- price

function BotonesLista({
  linea,
  listas,
  precios,
  onAplicar,
}: {
  linea: LineaCarrito;
  listas: ListaPrecios[];
  precios: PrecioListaVenta[];
  onAplicar: (p: number) => void;
}) {
  if (listas.length === 0) return <p className="pv-texto-ayuda">No hay listas de precios definidas. Crea una en Configuración → Listas de Precios.</p>;
  return (
    <div className="pv-listas">
      {listas.map((l) => {
        const propio = precios.find((p) => p.lista_precio_id === l.id);
        const precio = propio ? propio.precio : linea.precio_base || linea.precio_unitario;
        const actual = Math.abs(precio - linea.precio_unitario) < 0.001;
        return (
          <button key={l.id} type="button" className={`pv-opcion${actual ? ' actual' : ''}`} onClick={() => onAplicar(precio)}>
            <span>
              {actual ? '✓ ' : ''}
              {l.nombre}
              {l.es_default ? ' ⭐' : ''}
              {!propio && <small> (precio base)</small>}
            </span>
            <span className="pv-opcion-precio">{dinero(precio)}</span>
          </button>
        );
      })}
    </div>
  );
}

export function DialogoPrecio({
  linea,
  listas,
  precios,
  puedeListas,
  puedeManual,
  onAplicar,
  onInvalido,
  onCerrar,
}: {
  linea: LineaCarrito;
  listas: ListaPrecios[];
  precios: PrecioListaVenta[];
  puedeListas: boolean;
  puedeManual: boolean;
  onAplicar: (p: number) => void;
  onInvalido: () => void;
  onCerrar: () => void;
}) {
  const [texto, setTexto] = useState(linea.precio_unitario.toFixed(2));
  const aplicarTexto = () => {
    const n = Number.parseFloat(texto);
    if (!Number.isFinite(n) || n < 0) {
      onInvalido();
      return;
    }
    onAplicar(n);
  };
  return (
    <Dialogo titulo={`💰 Cambiar precio · ${linea.nombre}`} onCerrar={onCerrar} pie={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}>
      <p>
        Precio actual: <b>{dinero(linea.precio_unitario)}</b>
      </p>
      {puedeListas && (
        <>
          {listas.length > 0 && <div className="pv-etiqueta">Aplicar lista de precios</div>}
          <BotonesLista linea={linea} listas={listas} precios={precios} onAplicar={onAplicar} />
        </>
      )}
      {puedeManual ? (
        <div className="pv-precio-manual">
          <div className="pv-etiqueta">O ingrese un precio manual</div>
          <input
            type="number"
            step={0.01}
            min={0}
            autoFocus
            aria-label="Precio manual"
            value={texto}
            onChange={(e) => setTexto(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') aplicarTexto();
            }}
          />
          <button type="button" className="btn btn-primario" onClick={aplicarTexto}>
            Aplicar
          </button>
        </div>
      ) : (
        <p className="pv-texto-ayuda">No tienes permiso para precio manual. Selecciona una lista arriba.</p>
      )}
    </Dialogo>
  );
}

// ---------------------------------------------------------------- discount

export function DialogoDescuento({
  linea,
  onAplicar,
  onCerrar,
}: {
  linea: LineaCarrito;
  onAplicar: (d: DescuentoLinea | null) => void;
  onCerrar: () => void;
}) {
  const dado = linea.descuento_dado;
  const [modo, setModo] = useState<'porcentaje' | 'monto'>(dado?.modo ?? 'porcentaje');
  const [texto, setTexto] = useState(dado ? (dado.modo === 'monto' ? dado.valor.toFixed(2) : String(dado.valor)) : '');
  const base = linea.cantidad * linea.precio_unitario;
  const valor = Number.parseFloat(texto) || 0;
  const descuento = montoDescuento(base, { modo, valor });
  const aplicar = () => onAplicar(descuento > 0 ? { modo, valor } : null);
  return (
    <Dialogo
      titulo={`Descuento - ${linea.nombre}`}
      onCerrar={onCerrar}
      pie={
        <>
          {linea.descuento > 0 && (
            <button type="button" className="btn btn-peligro" onClick={() => onAplicar(null)}>
              Quitar descuento
            </button>
          )}
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={aplicar}>
            Aplicar
          </button>
        </>
      }
    >
      <div className="pv-segmentado">
        <button type="button" className={modo === 'porcentaje' ? 'activo' : ''} onClick={() => (setModo('porcentaje'), setTexto(''))}>
          Porcentaje (%)
        </button>
        <button type="button" className={modo === 'monto' ? 'activo' : ''} onClick={() => (setModo('monto'), setTexto(''))}>
          Monto fijo ($)
        </button>
      </div>
      <label className="campo">
        <span>{modo === 'porcentaje' ? 'Porcentaje de descuento' : 'Monto a descontar'}</span>
        <input
          type="number"
          step={0.01}
          min={0}
          autoFocus
          placeholder={modo === 'porcentaje' ? 'Ej: 10 (= 10%)' : 'Ej: 0.50'}
          value={texto}
          onChange={(e) => setTexto(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') aplicar();
          }}
        />
      </label>
      <div className="pv-resumen-filas">
        <div>
          <span>
            Base ({linea.cantidad} x {dinero(linea.precio_unitario)})
          </span>
          <span>{dinero(base)}</span>
        </div>
        <div>
          <span>Descuento</span>
          <span>-{dinero(descuento)}</span>
        </div>
        <div className="fuerte">
          <span>Subtotal del item</span>
          <span>{dinero(base - descuento)}</span>
        </div>
      </div>
      {modo === 'porcentaje' && <p className="pv-texto-ayuda">El porcentaje se mantiene si luego cambia la cantidad o el precio.</p>}
    </Dialogo>
  );
}

// ---------------------------------------------------------------- line editor

export function EditorLinea({
  linea,
  listas,
  precios,
  puedeListas,
  puedeManual,
  onPrecio,
  onGuardar,
  onCerrar,
}: {
  linea: LineaCarrito;
  listas: ListaPrecios[];
  precios: PrecioListaVenta[];
  puedeListas: boolean;
  puedeManual: boolean;
  onPrecio: (p: number) => void;
  onGuardar: (info: string | null) => void;
  onCerrar: () => void;
}) {
  const inicial = leerInfoAdicional(linea.info_adicional);
  const [serie, setSerie] = useState(inicial.serie);
  const [lote, setLote] = useState(inicial.lote);
  const [obs, setObs] = useState(inicial.obs);
  const [manual, setManual] = useState(linea.precio_unitario.toFixed(2));
  const guardar = () => onGuardar(escribirInfoAdicional({ serie, lote, obs }));
  const aplicarManual = () => {
    const n = Number.parseFloat(manual);
    if (Number.isFinite(n) && n >= 0 && Math.abs(n - linea.precio_unitario) > 0.001) onPrecio(n);
  };
  const alEnter = (e: React.KeyboardEvent) => {
    if (e.key === 'Enter') guardar();
  };
  return (
    <Dialogo
      titulo="Editar item del carrito"
      onCerrar={onCerrar}
      pie={
        <>
          <button type="button" className="btn btn-secundario" onClick={() => onGuardar(null)}>
            Limpiar info
          </button>
          <button type="button" className="btn btn-primario" onClick={guardar}>
            Guardar y cerrar
          </button>
        </>
      }
    >
      <div className="pv-editor-cab">
        📦 <b>{linea.nombre}</b>
        {linea.unidad_nombre && (
          <span>
            {' '}
            {linea.unidad_nombre} ×{linea.factor_unidad}
          </span>
        )}
        <div>
          Cant: {linea.cantidad} · {dinero(linea.precio_unitario)}
        </div>
      </div>
      {(puedeListas || puedeManual) && (
        <div className="pv-editor-seccion">
          <div className="pv-etiqueta">💰 Tarifa / Precio</div>
          {puedeListas && <BotonesLista linea={linea} listas={listas} precios={precios} onAplicar={onPrecio} />}
          {puedeManual && (
            <label className="pv-precio-manual">
              Manual:
              <input
                type="number"
                step={0.01}
                min={0}
                value={manual}
                onChange={(e) => setManual(e.target.value)}
                onBlur={aplicarManual}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') (e.target as HTMLInputElement).blur();
                }}
              />
              <small>(Enter o salir = aplicar)</small>
            </label>
          )}
        </div>
      )}
      <div className="pv-editor-seccion">
        <div className="pv-etiqueta">📝 Información adicional</div>
        <label className="campo">
          <span>Número de serie</span>
          <input value={serie} placeholder="Ej: SN-2024-000123" onChange={(e) => setSerie(e.target.value)} onKeyDown={alEnter} />
        </label>
        <label className="campo">
          <span>Lote</span>
          <input value={lote} placeholder="Ej: LOTE-A001" onChange={(e) => setLote(e.target.value)} onKeyDown={alEnter} />
        </label>
        <label className="campo">
          <span>Observación</span>
          <input value={obs} placeholder="Ej: Color rojo, talla M..." onChange={(e) => setObs(e.target.value)} onKeyDown={alEnter} />
        </label>
      </div>
    </Dialogo>
  );
}

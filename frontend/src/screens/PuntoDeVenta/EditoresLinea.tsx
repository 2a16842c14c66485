// The editors of a line already in the cart: its batch, its price (a price
// list or a typed price), its discount and its additional information.
import { useState } from 'react';
import type { ListaPrecio, LoteProducto, PrecioListaProducto } from '../../api/comandos.gen';
import Dialogo from '../../components/Dialogo';
import { diasHasta, dinero, escribirInfoAdicional, leerInfoAdicional, montoDescuento, type DescuentoLinea, type LineaCarrito } from './carrito';
import { nombreLote, textoDias } from './Dialogos';
import { fechaDia } from '../../components/formato';

export function CambiarLote({
  linea,
  lotes,
  onElegir,
  onCerrar,
}: {
  linea: LineaCarrito;
  lotes: LoteProducto[];
  onElegir: (l: LoteProducto) => void;
  onCerrar: () => void;
}) {
  const ordenados = [...lotes].sort((a, b) => a.fecha_caducidad.localeCompare(b.fecha_caducidad));
  return (
    <Dialogo clase="pv-dialogo" botonCerrar claseCuerpo="pv-dialogo-cuerpo" titulo={`🕐 Cambiar lote - ${linea.nombre}`} onCerrar={onCerrar} botones={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}>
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
                  Vence: {fechaDia(l.fecha_caducidad)}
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


// ---------------------------------------------------------------- price

function BotonesLista({
  linea,
  listas,
  precios,
  onAplicar,
}: {
  linea: LineaCarrito;
  listas: ListaPrecio[];
  precios: PrecioListaProducto[];
  onAplicar: (p: number) => void;
}) {
  if (listas.length === 0) return <p className="pv-texto-ayuda">No hay listas de precios definidas. Cree una en Configuración → Listas de Precios.</p>;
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
  listas: ListaPrecio[];
  precios: PrecioListaProducto[];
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
    <Dialogo clase="pv-dialogo" botonCerrar claseCuerpo="pv-dialogo-cuerpo" titulo={`💰 Cambiar precio · ${linea.nombre}`} onCerrar={onCerrar} botones={<button type="button" className="btn btn-secundario" onClick={onCerrar}>Cancelar</button>}>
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
        <p className="pv-texto-ayuda">No tiene permiso para precio manual. Seleccione una lista arriba.</p>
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
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`Descuento - ${linea.nombre}`}
      onCerrar={onCerrar}
      botones={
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
          <span>Subtotal del ítem</span>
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
  listas: ListaPrecio[];
  precios: PrecioListaProducto[];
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
      clase="pv-dialogo"
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo="Editar ítem del carrito"
      onCerrar={onCerrar}
      botones={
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

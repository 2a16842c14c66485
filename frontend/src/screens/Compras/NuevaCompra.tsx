// Entering a purchase by hand: the supplier's document, the payment, credit
// and the lines with their packs and expiry batches.
import { useRef, useState } from 'react';
import type { CuentaBanco, ProductoResumen } from '../../api/comandos.gen';
import SelectorProveedor from '../../components/SelectorProveedor';
import { useComando, type Acciones } from '../../api/useComando';
import { cantidad, dinero } from '../../components/formato';
import Totales from '../../components/Totales';
import { useToast } from '../../components/Toast';
import { BuscadorProducto, CampoSeries, FormaPagoCompra } from './Comunes';
import {
  compraParaEnvio,
  conCantidad,
  conPresentacion,
  errorCompra,
  FORMULARIO_VACIO,
  lineaNueva,
  numeroO0,
  subtotalLinea,
  totalesCompra,
  type FormularioCompra,
  type LineaCompra,
  type PresentacionLinea,
} from './reglasCompras';

const TIPOS: [FormularioCompra['tipo_documento'], string, string][] = [
  ['FACTURA', '📄 Factura SRI', 'Factura electrónica del SRI con clave de acceso'],
  ['NOTA_VENTA', '📋 Nota de venta', 'Nota de venta (RIMPE) sin autorización SRI completa'],
  ['INFORMAL', '🧾 Compra informal', 'Sin documento tributario formal — recibo, ticket o nada'],
];

// The units a product can be bought in: its sale units other than the base
// first, then its purchase packs whose name is not already among them.
// Either list that cannot be read counts as empty.
async function presentacionesDe(leer: Acciones['leer'], productoId: number): Promise<PresentacionLinea[]> {
  const [ru, rp] = await Promise.all([leer('listar_unidades_producto', { productoId }), leer('listar_presentaciones_producto', { productoId })]);
  const u = ru ?? [];
  const p = rp ?? [];
  const out: PresentacionLinea[] = [];
  for (const x of u) {
    if (x.es_base || x.activa === false || x.id == null) continue;
    out.push({ id: x.id, nombre: x.nombre, factor: x.factor, costo: null, origen: 'venta' });
  }
  const nombres = new Set(out.map((x) => x.nombre.trim().toLowerCase()));
  for (const x of p) {
    if (x.activo === false || x.id == null || nombres.has(x.nombre.trim().toLowerCase())) continue;
    out.push({ id: x.id, nombre: x.nombre, factor: x.factor, costo: x.precio_costo ?? null, origen: 'compra' });
  }
  return out;
}

export default function NuevaCompra({
  cuentas,
  lineasIniciales,
  onCerrar,
  onGuardada,
}: {
  cuentas: readonly CuentaBanco[];
  lineasIniciales: LineaCompra[];
  onCerrar: () => void;
  onGuardada: () => void;
}) {
  const { toastError } = useToast();
  const [f, setF] = useState<FormularioCompra>(FORMULARIO_VACIO);
  const [lineas, setLineas] = useState<LineaCompra[]>(lineasIniciales);
  const [presentaciones, setPresentaciones] = useState<Record<number, PresentacionLinea[]>>({});
  const pedidas = useRef(new Set<number>());
  const { ejecutar, hacer, ocupada } = useComando();
  // Apart, so that reading a product does not show the saving as under way.
  const lecturas = useComando();

  const cambiarLinea = (clave: number, cambio: (l: LineaCompra) => LineaCompra) => setLineas((ls) => ls.map((l) => (l.clave === clave ? cambio(l) : l)));

  const cargarPresentaciones = (productoId: number) => {
    if (pedidas.current.has(productoId)) return;
    pedidas.current.add(productoId);
    void presentacionesDe(lecturas.leer, productoId).then((p) => setPresentaciones((m) => ({ ...m, [productoId]: p })));
  };

  const elegirProducto = async (clave: number, p: ProductoResumen) => {
    // Without the full record the line keeps the usual rate and no expiry.
    // Two lines of one product chosen at once share the one read.
    const r = await lecturas.leer('obtener_producto', { id: p.id });
    const caduca = !!r?.requiere_caducidad;
    const porSerie = !!r?.requiere_serie;
    const iva = r ? r.iva_porcentaje : 15;
    cambiarLinea(clave, (l) => ({
      ...l,
      producto_id: p.id,
      nombre: p.nombre,
      descripcion: p.nombre,
      precio_unitario: p.precio_costo || 0,
      iva_porcentaje: iva,
      requiere_caducidad: caduca,
      requiere_serie: porSerie,
      series: '',
      presentacion: null,
      cantidad_presentacion: null,
    }));
    cargarPresentaciones(p.id);
  };

  const guardar = () =>
    hacer(async () => {
      const error = errorCompra(f, lineas);
      if (error) {
        toastError(error);
        return;
      }
      const r = await ejecutar('registrar_compra', { compra: compraParaEnvio(f, lineas) }, { exito: (c) => (c?.compra?.numero ? `Compra ${c.compra.numero} registrada con éxito` : 'Compra registrada con éxito') });
      if (!r.ok) return;
      window.dispatchEvent(new CustomEvent('zarquentovila:compra-cambio', { detail: { tipo: 'crear' } }));
      onGuardada();
    });

  const t = totalesCompra(lineas);
  const informal = f.tipo_documento === 'INFORMAL';

  return (
    <div className="gs-tarjeta" data-testid="nueva-compra">
      <h3>Registrar Compra</h3>
      <div className="gs-rejilla">
        <div className="gs-campo gs-ancho">
          Tipo de documento del proveedor *
          <div className="cp-tipos">
            {TIPOS.map(([codigo, texto, pista]) => (
              <button key={codigo} type="button" title={pista} className={`cp-tipo${f.tipo_documento === codigo ? ' activo' : ''}`} onClick={() => setF({ ...f, tipo_documento: codigo })}>
                {texto}
              </button>
            ))}
          </div>
        </div>
        <label className="gs-campo">
          Proveedor *
          <SelectorProveedor
            valor={f.proveedor_id ?? null}
            onCambio={(id) => setF({ ...f, proveedor_id: id })}
            etiqueta="Proveedor"
            vacio="Seleccione proveedor..."
            texto={(p) => `${p.nombre}${p.ruc ? ` (${p.ruc})` : ''}`}
          />
        </label>
        <label className="gs-campo">
          {informal ? 'Referencia / Nota (opcional)' : f.tipo_documento === 'FACTURA' ? 'N° factura del proveedor *' : 'N° nota de venta del proveedor *'}
          <input
            className="gs-input"
            aria-label="Número de documento"
            disabled={informal}
            placeholder={informal ? 'Ticket #12, sin documento, etc.' : '001-001-000001234'}
            value={f.numero_factura}
            onChange={(e) => setF({ ...f, numero_factura: e.target.value })}
          />
          {!informal && <span className="gs-nota">🔒 No se permiten duplicados para este proveedor</span>}
        </label>
        {!informal && (
          <label className="gs-campo">
            N° de autorización SRI *
            <input
              className="gs-input"
              aria-label="Número de autorización"
              inputMode="numeric"
              placeholder="10 dígitos (impreso) o 49 (electrónico)"
              value={f.autorizacion}
              onChange={(e) => setF({ ...f, autorizacion: e.target.value })}
            />
          </label>
        )}
        <FormaPagoCompra
          forma={f.forma_pago}
          bancoId={f.banco_id}
          referencia={f.referencia_pago}
          cuentas={cuentas}
          // Paid on credit is owed: the form ticks the box (the back end records the payable either way).
          onForma={(forma) => setF({ ...f, forma_pago: forma, banco_id: null, referencia_pago: '', es_credito: forma === 'CREDITO' ? true : f.es_credito })}
          onBanco={(id) => setF({ ...f, banco_id: id })}
          onReferencia={(r) => setF({ ...f, referencia_pago: r })}
        />
        <div className="gs-campo">
          <label className="gs-marca">
            <input type="checkbox" checked={f.es_credito} onChange={(e) => setF({ ...f, es_credito: e.target.checked })} />
            Compra a crédito
          </label>
          {f.es_credito && (
            <label className="gs-campo">
              Días crédito
              <input className="gs-input" type="number" min="1" value={f.dias_credito} onChange={(e) => setF({ ...f, dias_credito: e.target.value })} />
            </label>
          )}
        </div>
        <label className="gs-campo">
          Observación
          <input className="gs-input" placeholder="Opcional" value={f.observacion} onChange={(e) => setF({ ...f, observacion: e.target.value })} />
        </label>
      </div>

      <div className="gs-cabecera" style={{ marginTop: 18, marginBottom: 8 }}>
        <h4 style={{ margin: 0 }}>Ítems de compra</h4>
        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setLineas((l) => [...l, lineaNueva()])}>
          + Agregar ítem
        </button>
      </div>
      <div className="gs-marco-tabla" style={{ overflow: 'visible' }}>
        <table className="gs-tabla cp-lineas">
          <thead>
            <tr>
              <th style={{ width: '32%' }}>Producto / Descripción</th>
              <th title="Presentación de compra (jaba, six-pack, etc.). Configurable en cada producto.">Presentación</th>
              <th style={{ width: 110 }}>Cantidad</th>
              <th style={{ width: 120 }}>Precio Unit.</th>
              <th style={{ width: 112 }}>IVA %</th>
              <th className="num" style={{ width: 100 }}>
                Subtotal
              </th>
              <th style={{ width: 40 }} />
            </tr>
          </thead>
          <tbody>
            {lineas.length === 0 && (
              <tr>
                <td colSpan={7} className="gs-vacio">
                  Agregue ítems a la compra
                </td>
              </tr>
            )}
            {lineas.map((l, i) => {
              const pres = l.producto_id ? presentaciones[l.producto_id] : undefined;
              const base = l.presentacion ? (l.cantidad_presentacion ?? 0) * l.presentacion.factor : l.cantidad;
              return [
                <tr key={l.clave} data-testid={`linea-compra-${i}`}>
                  <td>
                    <BuscadorProducto
                      valor={l.nombre}
                      placeholder="Buscar producto o escribir descripción..."
                      onTexto={(t) => cambiarLinea(l.clave, (x) => ({ ...x, descripcion: t, nombre: t, producto_id: null, presentacion: null, cantidad_presentacion: null, requiere_caducidad: false, requiere_serie: false, series: '' }))}
                      onElegir={(p) => void elegirProducto(l.clave, p)}
                    />
                  </td>
                  <td>
                    {!l.producto_id ? (
                      '—'
                    ) : !pres || pres.length === 0 ? (
                      <span className="gs-secundario" title="Sin presentaciones definidas para este producto">
                        Unidad
                      </span>
                    ) : (
                      <select
                        className="gs-select"
                        aria-label="Presentación"
                        value={l.presentacion ? `${l.presentacion.origen}-${l.presentacion.id}` : ''}
                        onChange={(e) => cambiarLinea(l.clave, (x) => conPresentacion(x, pres.find((p) => `${p.origen}-${p.id}` === e.target.value) ?? null))}
                      >
                        <option value="">Unidad base (1)</option>
                        {pres.map((p) => (
                          <option key={`${p.origen}-${p.id}`} value={`${p.origen}-${p.id}`}>
                            {p.nombre} (x{p.factor})
                          </option>
                        ))}
                      </select>
                    )}
                  </td>
                  <td>
                    <input
                      className="gs-input"
                      type="number"
                      min="0.01"
                      step="0.01"
                      aria-label="Cantidad"
                      title={l.presentacion ? `= ${base} unidades` : undefined}
                      value={l.presentacion ? (l.cantidad_presentacion ?? 0) : l.cantidad}
                      onChange={(e) => cambiarLinea(l.clave, (x) => conCantidad(x, numeroO0(e.target.value)))}
                    />
                    {l.presentacion && <div className="cp-equivale">= {cantidad(base)} und</div>}
                  </td>
                  <td>
                    <input
                      className="gs-input"
                      type="number"
                      min="0"
                      step="0.01"
                      aria-label="Precio Unit."
                      title={l.presentacion ? 'Precio POR presentación (jaba). El backend lo divide entre el factor.' : 'Precio por unidad'}
                      value={l.precio_unitario}
                      onChange={(e) => cambiarLinea(l.clave, (x) => ({ ...x, precio_unitario: numeroO0(e.target.value) }))}
                    />
                  </td>
                  <td>
                    <select className="gs-select" aria-label="IVA %" value={l.iva_porcentaje} onChange={(e) => cambiarLinea(l.clave, (x) => ({ ...x, iva_porcentaje: Number(e.target.value) }))}>
                      <option value={0}>0%</option>
                      <option value={15}>15%</option>
                    </select>
                  </td>
                  <td className="num gs-negrita">{dinero(subtotalLinea(l))}</td>
                  <td>
                    <button type="button" className="btn-x" aria-label="Quitar ítem" onClick={() => setLineas((ls) => ls.filter((x) => x.clave !== l.clave))}>
                      ×
                    </button>
                  </td>
                </tr>,
                l.requiere_caducidad && (
                  <tr key={`${l.clave}-lote`} className="cp-caducidad">
                    <td colSpan={7}>
                      <div className="gs-barra">
                        <b>🕐 Caducidad:</b>
                        <label className="gs-campo">
                          Nro. Lote (auto si vacío)
                          <input className="gs-input" placeholder="LOT-001" value={l.lote_numero} onChange={(e) => cambiarLinea(l.clave, (x) => ({ ...x, lote_numero: e.target.value }))} />
                        </label>
                        <label className="gs-campo">
                          Fecha elaboración
                          <input className="gs-input" type="date" value={l.lote_fecha_elaboracion} onChange={(e) => cambiarLinea(l.clave, (x) => ({ ...x, lote_fecha_elaboracion: e.target.value }))} />
                        </label>
                        <label className="gs-campo">
                          Fecha caducidad *
                          <input className="gs-input" type="date" value={l.lote_fecha_caducidad} onChange={(e) => cambiarLinea(l.clave, (x) => ({ ...x, lote_fecha_caducidad: e.target.value }))} />
                        </label>
                      </div>
                    </td>
                  </tr>
                ),
                l.requiere_serie && (
                  <tr key={`${l.clave}-series`} className="cp-caducidad">
                    <td colSpan={7}>
                      <CampoSeries texto={l.series} unidades={l.cantidad} onTexto={(t) => cambiarLinea(l.clave, (x) => ({ ...x, series: t }))} />
                    </td>
                  </tr>
                ),
              ];
            })}
          </tbody>
        </table>
      </div>

      <div className="gs-barra" style={{ marginTop: 14, alignItems: 'flex-start' }}>
        <Totales
          clase="cp-totales"
          claseTotal="total"
          testIdTotal="total-compra"
          filas={[
            ['Subtotal:', dinero(t.subtotal)],
            ['IVA:', dinero(t.iva)],
          ]}
          total={['Total:', dinero(t.total)]}
        />
      </div>
      <div className="gs-botones" style={{ marginTop: 12 }}>
        <button type="button" className="btn btn-secundario" onClick={onCerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-primario" disabled={ocupada} onClick={() => void guardar()}>
          Registrar Compra
        </button>
      </div>
    </div>
  );
}

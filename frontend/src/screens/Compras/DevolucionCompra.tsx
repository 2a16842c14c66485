// Returning all or part of a purchase to its supplier, as goods sent back or
// as a price adjustment, with the supplier's credit note typed in or read
// from its XML.
import { useEffect, useRef, useState } from 'react';
import { useComando } from '../../api/useComando';
import { useSesion } from '../../app/sesion';
import { cantidad, dinero } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import Dialogo from '../../components/Dialogo';
import { acotar, limiteDevolucion, numeroO0, pendienteDevolver } from './reglasCompras';

type TipoNc = 'MERCANCIA' | 'AJUSTE_PRECIO';

interface DatosNc {
  numero: string;
  clave: string;
  fecha: string;
  estado: string | null;
  xml: string | null;
}

const NC_VACIA: DatosNc = { numero: '', clave: '', fecha: '', estado: null, xml: null };

export default function DevolucionCompra({ compraId, onCerrar, onHecha }: { compraId: number; onCerrar: () => void; onHecha: () => void }) {
  const { toastExito, toastError, toastWarning } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const { esAdmin } = useSesion();
  const [cantidades, setCantidades] = useState<Record<number, number>>({});
  const [stock, setStock] = useState<Record<number, number>>({});
  const [tipo, setTipo] = useState<TipoNc>('MERCANCIA');
  const [forzar, setForzar] = useState(false);
  const [motivo, setMotivo] = useState('');
  const [observacion, setObservacion] = useState('');
  const [nc, setNc] = useState<DatosNc>(NC_VACIA);
  const [cajaAbierta, setCajaAbierta] = useState(false);
  const archivo = useRef<HTMLInputElement>(null);

  const lectura = useComando('obtener_compra', { id: compraId }, { avisoError: 'Error cargando compra: ' });
  const datos = lectura.datos ?? null;
  // Each action its own, so that each button shows only its own as under way.
  const stocks = useComando();
  const xmlNc = useComando();
  const proceso = useComando();
  const leyendo = xmlNc.ocupada;
  const procesando = proceso.ocupada;

  const cerrarAlFallar = useRef(onCerrar);
  cerrarAlFallar.current = onCerrar;
  useEffect(() => {
    if (lectura.error !== null) cerrarAlFallar.current();
  }, [lectura.error]);

  // The stock of each product bought bounds what can go back; one that
  // cannot be read bounds nothing.
  useEffect(() => {
    for (const l of datos?.detalles ?? []) {
      if (!l.producto_id) continue;
      const pid = l.producto_id;
      void stocks.leer('obtener_producto', { id: pid }).then((p) => {
        if (p) setStock((s) => ({ ...s, [pid]: p.stock_actual }));
      });
    }
  }, [datos, stocks.leer]);

  if (!datos) return null;
  const { compra, detalles } = datos;
  const mercancia = tipo === 'MERCANCIA';

  const limiteDe = (i: number) => {
    const l = detalles[i];
    return limiteDevolucion({
      pendiente: pendienteDevolver(l.cantidad, l.cantidad_devuelta),
      stock: l.producto_id ? stock[l.producto_id] : undefined,
      conProducto: !!l.producto_id,
      tipo,
      forzar,
    });
  };
  const subtotal = detalles.reduce((s, l) => s + (cantidades[l.id ?? 0] ?? 0) * l.precio_unitario, 0);
  const cerrar = () => !procesando && onCerrar();

  const leerNc = async (f: File | undefined) => {
    if (!f) return;
    const avisoError = 'Error importando XML NC: ';
    await xmlNc.hacer(async () => {
      const r = await xmlNc.ejecutar('preview_xml_nc_compra', { xmlContenido: await f.text() }, { avisoError, releer: false });
      if (!r.ok) return;
      const p = r.datos;
      if (p.compra_id_sugerida != null && p.compra_id_sugerida !== compra.id) {
        const seguir = await confirmar({
          titulo: 'Nota de crédito de otra compra',
          mensaje: (
            <span className="texto-preformado">{`La NC del XML referencia la compra ${p.compra_numero_sugerida ?? ''} pero está devolviendo la compra ${compra.numero}.\n\n¿Continuar de todos modos?`}</span>
          ),
        });
        if (!seguir) return;
      } else if (p.compra_id_sugerida == null) {
        toastWarning('La factura referenciada en el XML no se encontró en compras registradas. Revise que coincida.');
      }
      setNc({ numero: p.numero, clave: p.clave_acceso, fecha: p.fecha_emision, estado: p.autorizada ? 'AUTORIZADA' : null, xml: p.xml_firmado });
      setCajaAbierta(true);
      if (!motivo.trim() && p.razon_modificacion) setMotivo(p.razon_modificacion);
      toastExito(p.autorizada ? `NC ${p.numero} (AUTORIZADA) importada del XML` : `NC ${p.numero} importada del XML`);
    }, { avisoError });
    if (archivo.current) archivo.current.value = '';
  };

  const devolver = async (todo: boolean) => {
    const items = detalles.filter((l) => (cantidades[l.id ?? 0] ?? 0) > 0).map((l) => ({ compra_detalle_id: l.id ?? 0, cantidad: cantidades[l.id ?? 0] }));
    if (!todo && items.length === 0) {
      toastError("Indique cuanto devolver de al menos un ítem, o use 'Devolver todo'");
      return;
    }
    const o = (t: string) => (t.trim() === '' ? null : t.trim());
    const r = await proceso.ejecutar(
      'registrar_devolucion_compra',
      { input: {
        compra_id: compra.id ?? 0,
        items,
        motivo: o(motivo),
        observacion: o(observacion),
        devolver_todo: todo,
        numero_nc: o(nc.numero),
        clave_acceso_nc: o(nc.clave),
        fecha_emision_nc: o(nc.fecha),
        estado_sri_nc: nc.estado === 'AUTORIZADA' ? 'AUTORIZADA' : null,
        xml_nc_firmado: nc.xml,
        tipo_nc: tipo,
        forzar_stock_negativo: forzar,
      } },
      { exito: (d) => `Devolución ${d.numero} registrada por ${dinero(d.total)}${d.es_total ? ' (TOTAL)' : ''}` },
    );
    if (!r.ok) return;
    window.dispatchEvent(new CustomEvent('zarquentovila:compra-cambio', { detail: { tipo: 'devolucion' } }));
    onHecha();
  };

  return (
    <Dialogo clase="cp-modal" botonCerrar titulo={`Devolver compra ${compra.numero} — ${compra.proveedor_nombre ?? ''}`} onCerrar={cerrar}>
      <p className="gs-nota" style={{ marginTop: 0 }}>
        <b>Nota de débito al proveedor.</b> Indique cuánto devolver de cada ítem. Se revertirá el stock y se generará un movimiento <code>DEVOLUCION_COMPRA</code> en el kardex. Si devuelve <b>todo</b>, la
        compra queda en estado <code>DEVUELTA</code>.
      </p>
      <div className="gs-seccion" style={{ margin: '10px 0' }}>
        <h4>Tipo de Nota de Crédito del proveedor</h4>
        <label className="gs-marca">
          <input type="radio" name="tipo-nc" checked={mercancia} onChange={() => setTipo('MERCANCIA')} />
          <span>
            <b>Devolución de mercancía</b> — le devuelvo productos físicos, revierte stock
          </span>
        </label>
        <label className="gs-marca" style={{ marginTop: 6 }}>
          <input type="radio" name="tipo-nc" checked={!mercancia} onChange={() => setTipo('AJUSTE_PRECIO')} />
          <span>
            <b>Ajuste de precio</b> — me cobró de más, no devuelvo nada. Ajuste CXP + costo
          </span>
        </label>
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Producto</th>
              <th className="num">Comprado</th>
              <th className="num">Ya devuelto</th>
              <th className="num">Pendiente</th>
              {mercancia && <th className="num">Disponible</th>}
              <th style={{ width: 110 }}>A devolver</th>
              <th className="num">Precio</th>
              <th className="num">Subtotal</th>
            </tr>
          </thead>
          <tbody>
            {detalles.map((l, i) => {
              const pendiente = pendienteDevolver(l.cantidad, l.cantidad_devuelta);
              const limite = limiteDe(i);
              const valor = cantidades[l.id ?? 0] ?? 0;
              const s = l.producto_id ? stock[l.producto_id] : undefined;
              return (
                <tr key={l.id ?? i} className={pendiente <= 0 ? 'cp-atenuada' : undefined} data-testid={`linea-devolucion-${i}`}>
                  <td>
                    {l.nombre_producto || l.descripcion || '-'}
                    {!l.producto_id && <div className="gs-nota">(sin producto vinculado — no afecta stock)</div>}
                  </td>
                  <td className="num">{l.cantidad}</td>
                  <td className="num">{l.cantidad_devuelta ?? 0}</td>
                  <td className="num gs-negrita">{pendiente}</td>
                  {mercancia && (
                    <td className="num">
                      {!l.producto_id || s === undefined ? (
                        '—'
                      ) : s < pendiente ? (
                        <span className="gs-peligro" title={`Tiene ${s} en stock — ya vendió ${cantidad(pendiente - s)} unidad(es)`}>
                          {s}
                          <div style={{ fontSize: 11 }}>⚠ vendidos</div>
                        </span>
                      ) : (
                        <span className="gs-exito" title="Disponible para devolver">
                          {s}
                        </span>
                      )}
                    </td>
                  )}
                  <td>
                    <input
                      className="gs-input"
                      style={{ width: 100, borderColor: valor > limite ? 'var(--danger)' : undefined }}
                      type="number"
                      min="0"
                      step="0.01"
                      aria-label={`A devolver ${l.nombre_producto || l.descripcion || ''}`}
                      disabled={pendiente <= 0}
                      value={valor}
                      onChange={(e) => setCantidades((c) => ({ ...c, [l.id ?? 0]: acotar(numeroO0(e.target.value), limite) }))}
                    />
                  </td>
                  <td className="num">{dinero(l.precio_unitario)}</td>
                  <td className="num">{dinero(valor * l.precio_unitario)}</td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {esAdmin && mercancia && (
        <label className="gs-marca" style={{ marginTop: 10 }}>
          <input type="checkbox" checked={forzar} onChange={(e) => setForzar(e.target.checked)} />
          Forzar devolución con stock negativo (admin) — úselo solo si sabe lo que hace
        </label>
      )}
      <div className="gs-rejilla" style={{ marginTop: 12 }}>
        <label className="gs-campo">
          Motivo
          <input className="gs-input" placeholder="Ej: producto defectuoso, exceso de stock..." value={motivo} onChange={(e) => setMotivo(e.target.value)} />
        </label>
        <label className="gs-campo">
          Observación (opcional)
          <input className="gs-input" placeholder="N° de nota de débito del proveedor, etc." value={observacion} onChange={(e) => setObservacion(e.target.value)} />
        </label>
      </div>
      <div className="gs-linea total" style={{ justifyContent: 'flex-end' }}>
        <span data-testid="subtotal-devolucion">Subtotal: {dinero(subtotal)}</span>
      </div>

      <div className="cp-caja-nc">
        <div className="cp-caja-cabecera" onClick={() => setCajaAbierta((v) => !v)}>
          <span>{cajaAbierta ? '▼' : '▶'}</span>
          <b>Comprobante NC del proveedor (opcional)</b>
          {nc.estado === 'AUTORIZADA' && <span className="gs-insignia verde">AUTORIZADA SRI</span>}
          {!nc.estado && nc.numero.trim() && <span className="gs-insignia">manual: {nc.numero}</span>}
          <span style={{ marginLeft: 'auto' }}>
            <button
              type="button"
              className="btn btn-secundario gs-chico"
              disabled={leyendo}
              onClick={(e) => {
                e.stopPropagation();
                archivo.current?.click();
              }}
            >
              {leyendo ? 'Importando...' : '📄 Importar XML NC'}
            </button>
          </span>
          <input ref={archivo} type="file" accept=".xml" hidden data-testid="archivo-xml-nc" onChange={(e) => void leerNc(e.target.files?.[0])} />
        </div>
        {cajaAbierta && (
          <div className="cp-caja-cuerpo">
            <p className="gs-nota" style={{ marginTop: 0 }}>
              Si el proveedor le entregó una Nota de Crédito SRI (autorizada o no), ingrese los datos del comprobante para trazabilidad fiscal. Es opcional.
            </p>
            <div className="gs-rejilla">
              <label className="gs-campo">
                Número NC (estab-pto-sec)
                <input className="gs-input" placeholder="001-001-000000123" value={nc.numero} onChange={(e) => setNc({ ...nc, numero: e.target.value })} />
              </label>
              <label className="gs-campo">
                Fecha emisión NC
                <input className="gs-input" type="date" value={nc.fecha.slice(0, 10)} onChange={(e) => setNc({ ...nc, fecha: e.target.value })} />
              </label>
              <label className="gs-campo gs-ancho">
                Clave de acceso SRI (49 dígitos)
                <input
                  className="gs-input cp-mono"
                  maxLength={49}
                  placeholder="49 dígitos del comprobante autorizado"
                  value={nc.clave}
                  onChange={(e) => setNc({ ...nc, clave: e.target.value.replace(/\s/g, '') })}
                />
                {nc.clave.length !== 0 && nc.clave.length !== 49 && <span className="gs-nota gs-advertencia">La clave debe tener exactamente 49 dígitos ({nc.clave.length} actualmente)</span>}
              </label>
            </div>
            {(nc.numero || nc.clave) && (
              <button type="button" className="btn btn-fantasma gs-chico" style={{ marginTop: 8 }} onClick={() => setNc(NC_VACIA)}>
                Limpiar datos NC
              </button>
            )}
          </div>
        )}
      </div>

      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" disabled={procesando} onClick={cerrar}>
          Cancelar
        </button>
        <button type="button" className="btn btn-borde-peligro" disabled={procesando} title="Devuelve TODO lo pendiente de cada ítem — la compra queda DEVUELTA" onClick={() => void devolver(true)}>
          Devolver todo
        </button>
        <button type="button" className="btn btn-primario" disabled={procesando} onClick={() => void devolver(false)}>
          {procesando ? 'Procesando...' : 'Devolver seleccionados'}
        </button>
      </div>
      {dialogo}
    </Dialogo>
  );
}

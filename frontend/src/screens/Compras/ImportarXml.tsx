// Importing a supplier's electronic invoice XML: each invoice line becomes an
// existing product, a new product, an expense or nothing; then the supplier
// and the payment, and the purchase is registered from the file.
import { useEffect, useState } from 'react';
import type { Categoria, CuentaBanco, ItemMapeado, ItemPreviewXml, PreviewXmlCompra } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { dinero, etiquetaCodigo, fechaDia } from '../../components/formato';
import Totales from '../../components/Totales';
import SelectorProveedor from '../../components/SelectorProveedor';
import { useToast } from '../../components/Toast';
import Dialogo from '../../components/Dialogo';
import { BuscadorProducto, CampoSeries, FormaPagoCompra } from './Comunes';
import { mensajeImportacion, requiereBanco, seriesDeTexto } from './reglasCompras';

type Accion = 'producto_existente' | 'producto_nuevo' | 'gasto' | 'ignorar';

interface LineaMapeada {
  accion: Accion;
  producto_id: number | null;
  producto_nombre: string;
  busqueda: string;
  producto_nuevo_codigo: string;
  producto_nuevo_nombre: string;
  producto_nuevo_categoria: number | null;
  gasto_categoria: string;
  // The chosen product is sold by serial: its units come in with their serials.
  requiere_serie: boolean;
  series: string;
  item: ItemPreviewXml;
}

export function mapearItem(item: ItemPreviewXml): LineaMapeada {
  return {
    accion: item.producto_existente_id ? 'producto_existente' : 'producto_nuevo',
    producto_id: item.producto_existente_id ?? null,
    producto_nombre: item.producto_existente_nombre ?? '',
    busqueda: '',
    producto_nuevo_codigo: item.codigo_principal ?? '',
    producto_nuevo_nombre: item.descripcion,
    producto_nuevo_categoria: null,
    gasto_categoria: 'Compra proveedor',
    requiere_serie: false,
    series: '',
    item,
  };
}

function paraEnvio(l: LineaMapeada): ItemMapeado {
  const it = l.item;
  return {
    accion: l.accion,
    producto_id: l.accion === 'producto_existente' ? l.producto_id : null,
    producto_nuevo:
      l.accion === 'producto_nuevo'
        ? { codigo: l.producto_nuevo_codigo.trim() || null, nombre: l.producto_nuevo_nombre.trim(), categoria_id: l.producto_nuevo_categoria, iva_porcentaje: it.iva_porcentaje }
        : null,
    gasto_categoria: l.accion === 'gasto' ? l.gasto_categoria : null,
    descripcion: it.descripcion,
    cantidad: it.cantidad,
    precio_unitario: it.precio_unitario,
    iva_porcentaje: it.iva_porcentaje,
    subtotal: it.subtotal,
    ...(l.accion === 'producto_existente' && l.requiere_serie ? { series: seriesDeTexto(l.series) } : {}),
  };
}

export interface InicioImportacion {
  preview: PreviewXmlCompra;
  xml: string;
  proveedorId: number | null;
}

export default function ImportarXml({
  inicio,
  categorias,
  cuentas,
  onCerrar,
  onImportada,
}: {
  inicio: InicioImportacion;
  categorias: readonly Categoria[];
  cuentas: readonly CuentaBanco[];
  onCerrar: () => void;
  onImportada: () => void;
}) {
  const { toastExito, toastError } = useToast();
  const [preview, setPreview] = useState(inicio.preview);
  const [proveedorId, setProveedorId] = useState<number | null>(inicio.proveedorId);
  const [lineas, setLineas] = useState<LineaMapeada[]>(() => inicio.preview.items.map(mapearItem));
  const [forma, setForma] = useState('EFECTIVO');
  const [dias, setDias] = useState('30');
  const [bancoId, setBancoId] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  // Each action its own, so that each button shows only its own as under way.
  const alta = useComando();
  const validacion = useComando();
  const proceso = useComando();

  const estado = (preview.estado_sri ?? '').toUpperCase();
  const pendiente = preview.autorizada && ['PENDIENTE', 'EN_PROCESO', 'RECIBIDA'].includes(estado);
  const duplicada = preview.compra_duplicada_id != null;
  const cambiar = (i: number, c: Partial<LineaMapeada>) => setLineas((ls) => ls.map((l, j) => (j === i ? { ...l, ...c } : l)));
  // Whether each chosen product is sold by serial, read when it is chosen
  // (and for the products the preview matched).
  const { leer } = useComando();
  const elegirProducto = async (i: number, id: number, nombre: string) => {
    cambiar(i, { producto_id: id, producto_nombre: nombre, busqueda: '', requiere_serie: false });
    const p = await leer('obtener_producto', { id });
    if (p?.requiere_serie) setLineas((ls) => ls.map((l, j) => (j === i && l.producto_id === id ? { ...l, requiere_serie: true } : l)));
  };
  useEffect(() => {
    inicio.preview.items.forEach((it, i) => {
      if (it.producto_existente_id) void elegirProducto(i, it.producto_existente_id, it.producto_existente_nombre ?? '');
    });
    // Once, for the lines as the preview matched them.
  }, []);

  const crear = async () => {
    const avisoError = 'Error creando proveedor: ';
    const r = await alta.ejecutar(
      'crear_proveedor',
      { proveedor: { ruc: preview.proveedor_ruc || null, nombre: preview.proveedor_nombre || 'Proveedor XML', dias_credito: 30, activo: true } },
      { avisoError },
    );
    if (!r.ok) return;
    let id = r.datos?.id ?? null;
    if (!id) {
      const lista = await alta.ejecutar('listar_proveedores', { texto: preview.proveedor_ruc || null, limite: 10 }, { avisoError });
      if (!lista.ok) return;
      id = lista.datos.find((p) => p.ruc === preview.proveedor_ruc)?.id ?? null;
    }
    if (id) setProveedorId(id);
    setPreview({ ...preview, proveedor_existe: true });
    toastExito('Proveedor creado');
  };

  const validar = async () => {
    const r = await validacion.ejecutar('validar_clave_acceso_sri', { claveAcceso: preview.clave_acceso }, { avisoError: 'No se pudo consultar SRI: ' });
    if (!r.ok) return;
    if (r.datos.autorizado) {
      setPreview({ ...preview, autorizada: true, estado_sri: 'AUTORIZADO' });
      toastExito(`✅ SRI confirma: AUTORIZADO${r.datos.numero_autorizacion ? ` (aut. ${r.datos.numero_autorizacion})` : ''}`);
    } else {
      setPreview({ ...preview, estado_sri: r.datos.estado });
      toastError(`SRI responde: ${etiquetaCodigo(r.datos.estado)}. ${r.datos.mensaje}`);
    }
  };

  const procesar = () =>
    proceso.hacer(async () => {
      if (!proveedorId) return toastError('Seleccione un proveedor');
      const sinProducto = lineas.find((l) => l.accion === 'producto_existente' && !l.producto_id);
      if (sinProducto) return toastError(`Seleccione un producto existente para: ${sinProducto.item.descripcion}`);
      const sinNombre = lineas.find((l) => l.accion === 'producto_nuevo' && !l.producto_nuevo_nombre.trim());
      if (sinNombre) return toastError(`Ingrese nombre del nuevo producto: ${sinNombre.item.descripcion}`);
      if (requiereBanco(forma) && !bancoId) return toastError('Seleccione una cuenta bancaria para esta forma de pago');
      const d = Number.parseInt(dias, 10);
      const r = await proceso.ejecutar('importar_xml_compra', { input: {
        proveedor_id: proveedorId,
        numero_factura: preview.numero_factura,
        fecha_emision: preview.fecha_emision,
        items_mapeados: lineas.map(paraEnvio),
        forma_pago: forma,
        dias_credito: forma === 'CREDITO' ? (Number.isFinite(d) ? d : 30) : null,
        banco_id: requiereBanco(forma) ? bancoId : null,
        referencia_pago: requiereBanco(forma) && referencia.trim() ? referencia.trim() : null,
        autorizada: preview.autorizada,
        estado_sri_xml: preview.estado_sri ?? null,
        clave_acceso: preview.clave_acceso || null,
        // The back end reads the authorisation and the access key from the file itself.
        xml_contenido: inicio.xml,
      } }, { exito: mensajeImportacion });
      if (!r.ok) return;
      window.dispatchEvent(new CustomEvent('zarquentovila:compra-cambio', { detail: { tipo: 'importar_xml' } }));
      onImportada();
    });

  const [claseEstado, textoEstado] = pendiente
    ? ['info', `⏳ XML válido — SRI todavía está procesando (${estado}). Se registrará como FACTURA con clave de acceso.`]
    : preview.autorizada
      ? ['exito', '✅ Factura SRI AUTORIZADA — se registrará como FACTURA con clave de acceso']
      : ['advertencia', '⚠ XML sin firma SRI — se registrará como NOTA DE VENTA'];

  return (
    <Dialogo clase="cp-modal" botonCerrar titulo="Importar factura XML (SRI)" onCerrar={() => !proceso.ocupada && onCerrar()}>
      <div className={`gs-aviso ${claseEstado}`} data-testid="estado-xml">
        <div className="gs-negrita">{textoEstado}</div>
        <div style={{ fontSize: 12, marginTop: 4 }}>
          Estado XML: {etiquetaCodigo(preview.estado_sri) || 'no detectado'} · Clave de acceso: {preview.clave_acceso ? `${preview.clave_acceso.length} dig` : 'ninguna'}
        </div>
      </div>
      {pendiente && (
        <div className="gs-barra" style={{ marginTop: 8 }}>
          <span className="gs-nota">ℹ El SRI puede tardar minutos en autorizar. Puede consultar el estado actual ahora:</span>
          <button type="button" className="btn btn-secundario gs-chico" disabled={validacion.ocupada || !preview.clave_acceso} onClick={() => void validar()}>
            {validacion.ocupada ? '⏳ Consultando SRI...' : '🔄 Validar con SRI ahora'}
          </button>
        </div>
      )}
      {duplicada && (
        <div className="gs-aviso peligro" style={{ marginTop: 8 }}>
          🚫 Esta factura ya fue importada previamente (compra interna #{preview.compra_duplicada_id}). No se puede registrar de nuevo.
        </div>
      )}

      <div className="gs-rejilla" style={{ marginTop: 14 }}>
        <div className="gs-campo">
          Proveedor del XML
          <span style={{ color: 'var(--text)', fontWeight: 700 }}>{preview.proveedor_nombre || '-'}</span>
          <span className="gs-nota">RUC: {preview.proveedor_ruc || '-'}</span>
        </div>
        <label className="gs-campo">
          Proveedor a usar *
          <span className="gs-barra">
            <SelectorProveedor valor={proveedorId} onCambio={setProveedorId} etiqueta="Proveedor a usar" vacio="Seleccione proveedor..." texto={(p) => `${p.nombre} (${p.ruc ?? ''})`} />
            {!preview.proveedor_existe && (
              <button type="button" className="btn btn-secundario gs-chico" onClick={() => void crear()}>
                + Crear
              </button>
            )}
          </span>
        </label>
        <div className="gs-campo">
          Número factura<span style={{ color: 'var(--text)' }}>{preview.numero_factura || '-'}</span>
        </div>
        <div className="gs-campo">
          Fecha emisión<span style={{ color: 'var(--text)' }}>{fechaDia(preview.fecha_emision)}</span>
        </div>
        <div className="gs-campo gs-ancho">
          Clave de acceso<span className="cp-mono" style={{ color: 'var(--text)', wordBreak: 'break-all' }}>{preview.clave_acceso || '-'}</span>
        </div>
      </div>

      <h4 style={{ margin: '16px 0 8px' }}>Ítems ({lineas.length})</h4>
      <div className="gs-marco-tabla" style={{ overflow: 'visible' }}>
        <table className="gs-tabla cp-lineas">
          <thead>
            <tr>
              <th>Descripción XML</th>
              <th className="num">Cant.</th>
              <th className="num">P. Unit.</th>
              <th className="num">IVA %</th>
              <th className="num">Subtotal</th>
              <th style={{ width: 190 }}>Acción</th>
              <th style={{ width: 260 }}>Destino</th>
            </tr>
          </thead>
          <tbody>
            {lineas.map((l, i) => (
              <tr key={i} data-testid={`linea-xml-${i}`}>
                <td>
                  <b>{l.item.descripcion}</b>
                  {l.item.codigo_principal && <div className="gs-nota">Cod: {l.item.codigo_principal}</div>}
                </td>
                <td className="num">{l.item.cantidad}</td>
                <td className="num">{dinero(l.item.precio_unitario)}</td>
                <td className="num">{l.item.iva_porcentaje}%</td>
                <td className="num">{dinero(l.item.subtotal)}</td>
                <td>
                  <select className="gs-select" aria-label="Acción" value={l.accion} onChange={(e) => cambiar(i, { accion: e.target.value as Accion })}>
                    <option value="producto_nuevo">Producto nuevo</option>
                    <option value="producto_existente">Producto existente</option>
                    <option value="gasto">Gasto</option>
                    <option value="ignorar">Ignorar</option>
                  </select>
                </td>
                <td>
                  {l.accion === 'producto_nuevo' && (
                    <div style={{ display: 'grid', gap: 4 }}>
                      <input className="gs-input" aria-label="Nombre producto" placeholder="Nombre producto" value={l.producto_nuevo_nombre} onChange={(e) => cambiar(i, { producto_nuevo_nombre: e.target.value })} />
                      <input className="gs-input" aria-label="Código (auto)" placeholder="Código (auto)" value={l.producto_nuevo_codigo} onChange={(e) => cambiar(i, { producto_nuevo_codigo: e.target.value })} />
                      <select className="gs-select" aria-label="Categoría" value={l.producto_nuevo_categoria ?? ''} onChange={(e) => cambiar(i, { producto_nuevo_categoria: e.target.value ? Number(e.target.value) : null })}>
                        <option value="">(Sin categoría)</option>
                        {categorias.map((c) => (
                          <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                            {c.nombre}
                          </option>
                        ))}
                      </select>
                    </div>
                  )}
                  {l.accion === 'producto_existente' &&
                    (l.producto_id ? (
                      <span className="gs-barra">
                        <span className="gs-insignia azul">{l.producto_nombre}</span>
                        <button type="button" className="btn-x" aria-label="Quitar producto" onClick={() => cambiar(i, { producto_id: null, producto_nombre: '' })}>
                          ×
                        </button>
                      </span>
                    ) : (
                      <BuscadorProducto
                        valor={l.busqueda}
                        placeholder="Buscar producto..."
                        conPrecio={false}
                        onTexto={(t) => cambiar(i, { busqueda: t })}
                        onElegir={(p) => void elegirProducto(i, p.id, p.nombre)}
                      />
                    ))}
                  {l.accion === 'producto_existente' && l.producto_id && l.requiere_serie && (
                    <CampoSeries texto={l.series} unidades={l.item.cantidad} onTexto={(t) => cambiar(i, { series: t })} />
                  )}
                  {l.accion === 'gasto' && <input className="gs-input" aria-label="Categoría gasto" placeholder="Categoría gasto" value={l.gasto_categoria} onChange={(e) => cambiar(i, { gasto_categoria: e.target.value })} />}
                  {l.accion === 'ignorar' && <span className="gs-secundario">No se importa</span>}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <div className="gs-rejilla" style={{ marginTop: 14 }}>
        <FormaPagoCompra
          forma={forma}
          bancoId={bancoId}
          referencia={referencia}
          cuentas={cuentas}
          onForma={(f) => {
            setForma(f);
            setBancoId(null);
            setReferencia('');
          }}
          onBanco={setBancoId}
          onReferencia={setReferencia}
        />
        {forma === 'CREDITO' ? (
          <label className="gs-campo">
            Días crédito
            <input className="gs-input" type="number" min="1" value={dias} onChange={(e) => setDias(e.target.value)} />
          </label>
        ) : (
          <span />
        )}
        <Totales
          clase="cp-totales gs-ancho"
          claseTotal="total"
          filas={[
            ['Subtotal 0%:', dinero(preview.subtotal_0)],
            ['Subtotal 15%:', dinero(preview.subtotal_15)],
            ...preview.otros_subtotales.map((o): [string, string] => [`Subtotal ${o.tarifa}%:`, dinero(o.subtotal)]),
            ['IVA:', dinero(preview.iva)],
          ]}
          total={['Total XML:', dinero(preview.total)]}
        />
      </div>
      <div className="modal-botones">
        <button type="button" className="btn btn-secundario" disabled={proceso.ocupada} onClick={onCerrar}>
          Cancelar
        </button>
        <button
          type="button"
          className="btn btn-primario"
          disabled={proceso.ocupada || duplicada}
          title={duplicada ? 'Esta factura ya fue importada' : undefined}
          onClick={() => void procesar()}
        >
          {duplicada ? 'Factura duplicada — no se puede importar' : proceso.ocupada ? 'Procesando...' : 'Procesar Importación'}
        </button>
      </div>
    </Dialogo>
  );
}

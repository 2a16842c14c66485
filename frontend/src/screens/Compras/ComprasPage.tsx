// Purchases and suppliers: the purchases of a date range with their detail,
// voids and returns, the entry of a purchase by hand, the import of a
// supplier's invoice XML, and the suppliers.
import { useRef, useState } from 'react';
import { useCuentasBanco } from '../../api/bancos';
import type { Compra, CompraConDetalles } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import { useRefrescarAlActivar } from '../../app/tabs';
import { cerrarYRecargar } from '../../components/cerrarYRecargar';
import { cantidad, dinero, etiquetaCodigo, fechaLocalISO, haceDias } from '../../components/formato';
import '../../components/gestion.css';
import Totales from '../../components/Totales';
import { useToast } from '../../components/Toast';
import { navegar } from '../../store';
import './Compras.css';
import Dialogo from '../../components/Dialogo';
import DevolucionCompra from './DevolucionCompra';
import ImportarXml, { type InicioImportacion } from './ImportarXml';
import NuevaCompra from './NuevaCompra';
import Proveedores from './Proveedores';
import { colorEstado, fechaCorta, formaPago, insigniaTipo, lineaNueva, type LineaCompra } from './reglasCompras';

// Purchases per page of the list; "Ver más" reads the next.
export const COMPRAS_POR_PAGINA = 100;

export default function ComprasPage() {
  const { toastExito } = useToast();
  const [pestana, setPestana] = useState<'compras' | 'proveedores'>('compras');
  const [desde, setDesde] = useState(fechaLocalISO());
  const [hasta, setHasta] = useState(fechaLocalISO());
  const [formLineas, setFormLineas] = useState<LineaCompra[] | null>(null);
  const [detalle, setDetalle] = useState<CompraConDetalles | null>(null);
  const [anular, setAnular] = useState<Compra | null>(null);
  const [motivo, setMotivo] = useState('');
  const [devolver, setDevolver] = useState<number | null>(null);
  const [importacion, setImportacion] = useState<InicioImportacion | null>(null);
  const [nuevoProveedor, setNuevoProveedor] = useState(0);
  const archivoXml = useRef<HTMLInputElement>(null);

  const lista = usePaginas('listar_compras', { fechaDesde: desde, fechaHasta: hasta }, (c) => ({ despuesFecha: c.fecha ?? null, despuesId: c.id ?? null }), COMPRAS_POR_PAGINA, {
    avisoError: 'Error cargando compras: ',
    omitir: pestana !== 'compras',
  });
  // The accounts and categories are read again each time a form that offers them opens.
  const cuentas = useCuentasBanco({ omitir: formLineas === null && importacion === null });
  const categorias = useComando('listar_categorias', {}, { omitir: importacion === null });
  const compras = lista.filas ?? [];
  const cargado = lista.filas !== undefined || lista.error !== null;

  const cargar = () => {
    lista.recargar();
  };
  useRefrescarAlActivar('/compras', cargar);

  const rango = (dias: number) => {
    setDesde(haceDias(dias));
    setHasta(fechaLocalISO());
  };

  const alternarFormulario = () => setFormLineas(formLineas ? null : [lineaNueva()]);

  const verCompra = async (id: number) => {
    const r = await lista.ejecutar('obtener_compra', { id }, { releer: false });
    if (r.ok) setDetalle(r.datos);
  };

  const confirmarAnulacion = async () => {
    if (!anular?.id) return;
    const r = await lista.ejecutar('anular_compra', { id: anular.id, motivo: motivo.trim() || null }, { exito: 'Compra anulada', releer: false });
    if (!r.ok) return;
    setAnular(null);
    window.dispatchEvent(new CustomEvent('zarquentovila:compra-cambio', { detail: { tipo: 'anular' } }));
    cargar();
  };

  // A supplier the file names but the shop does not have is created with it.
  const leerXml = async (f: File | undefined) => {
    if (!f) return;
    const avisoError = 'Error al leer XML: ';
    await lista.hacer(async () => {
      const xml = await f.text();
      const r = await lista.ejecutar('preview_xml_compra', { xmlContenido: xml }, { avisoError, releer: false });
      if (!r.ok) return;
      let preview = r.datos;
      let proveedorId = preview.proveedor_id ?? null;
      if (!preview.proveedor_existe && preview.proveedor_ruc) {
        const nombre = preview.proveedor_nombre || 'Proveedor XML';
        const p = await lista.ejecutar('crear_proveedor', { proveedor: { ruc: preview.proveedor_ruc, nombre, dias_credito: 30, activo: true } }, { avisoError: null, releer: false });
        if (!p.ok) console.warn('[Compras] No se pudo crear el proveedor del XML', p.error);
        else if (p.datos?.id) {
          proveedorId = p.datos.id;
          preview = { ...preview, proveedor_existe: true };
          toastExito(`Proveedor "${nombre}" creado automáticamente`);
        }
      }
      setImportacion({ preview, xml, proveedorId });
    }, { avisoError });
    if (archivoXml.current) archivoXml.current.value = '';
  };

  const irAReporte = () => {
    sessionStorage.setItem('reportes_tab', 'compras');
    window.dispatchEvent(new CustomEvent('zarquentovila:reportes-tab', { detail: 'compras' }));
    navegar('/reportes');
  };

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <div className="gs-acciones">
          <h1 className="gs-titulo">Compras / Proveedores</h1>
          <div className="gs-pestanas" role="tablist">
            <button type="button" role="tab" aria-selected={pestana === 'compras'} className={`gs-pestana${pestana === 'compras' ? ' activa' : ''}`} onClick={() => setPestana('compras')}>
              Compras
            </button>
            <button type="button" role="tab" aria-selected={pestana === 'proveedores'} className={`gs-pestana${pestana === 'proveedores' ? ' activa' : ''}`} onClick={() => setPestana('proveedores')}>
              Proveedores
            </button>
          </div>
        </div>
        <div className="gs-acciones">
          {pestana === 'compras' ? (
            <>
              <button type="button" className="btn btn-secundario" title="Ver el reporte de compras (por fecha y proveedor)" onClick={irAReporte}>
                📊 Reporte de Compras
              </button>
              <button type="button" className="btn btn-secundario" title="Importar factura desde XML del SRI" onClick={() => archivoXml.current?.click()}>
                Importar XML
              </button>
              <input ref={archivoXml} type="file" accept=".xml" hidden data-testid="archivo-xml-compra" onChange={(e) => void leerXml(e.target.files?.[0])} />
              <button type="button" className="btn btn-primario" data-action="nuevo" onClick={alternarFormulario}>
                + Nueva Compra
              </button>
            </>
          ) : (
            <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setNuevoProveedor((n) => n + 1)}>
              + Nuevo Proveedor
            </button>
          )}
        </div>
      </div>

      {pestana === 'compras' && formLineas && (
        <NuevaCompra
          cuentas={cuentas}
          lineasIniciales={formLineas}
          onCerrar={() => setFormLineas(null)}
          onGuardada={cerrarYRecargar(() => setFormLineas(null), cargar)}
        />
      )}

      {pestana === 'compras' && (
        <div className="gs-tarjeta">
          <div className="cp-filtros" style={{ marginBottom: 12 }}>
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => rango(0)}>
              Hoy
            </button>
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => rango(7)}>
              7 días
            </button>
            <button type="button" className="btn btn-secundario gs-chico" onClick={() => rango(30)}>
              30 días
            </button>
            <input className="gs-input" type="date" aria-label="Desde" value={desde} onChange={(e) => setDesde(e.target.value)} />
            <span>a</span>
            <input className="gs-input" type="date" aria-label="Hasta" value={hasta} onChange={(e) => setHasta(e.target.value)} />
          </div>
          <div className="gs-marco-tabla">
            <table className="gs-tabla" data-testid="lista-compras">
              <thead>
                <tr>
                  <th>Número</th>
                  <th>Fecha</th>
                  <th>Proveedor</th>
                  <th>Tipo</th>
                  <th>Factura #</th>
                  <th className="num">Total</th>
                  <th>Estado</th>
                  <th />
                </tr>
              </thead>
              <tbody>
                {cargado && compras.length === 0 && (
                  <tr>
                    <td colSpan={8} className="gs-vacio">
                      No hay compras registradas en este periodo
                    </td>
                  </tr>
                )}
                {compras.map((c) => {
                  const [tipo, color] = insigniaTipo(c.tipo_documento, c.estado_sri);
                  return (
                    <tr key={c.id ?? c.numero} data-testid={`compra-${c.numero}`}>
                      <td className="gs-negrita cp-nowrap">{c.numero}</td>
                      <td>{fechaCorta(c.fecha)}</td>
                      <td>{c.proveedor_nombre || '-'}</td>
                      <td>
                        <span className={`gs-insignia ${color}`}>{tipo}</span>
                      </td>
                      <td>{c.numero_factura || '-'}</td>
                      <td className="num cp-nowrap">
                        {dinero(c.total)}
                        {c.total_devuelto > 0 && c.estado !== 'DEVUELTA' && <div className="cp-total-devuelto">-{dinero(c.total_devuelto)} devuelto</div>}
                      </td>
                      <td>
                        <span className={`gs-insignia ${colorEstado(c.estado)}`}>{etiquetaCodigo(c.estado)}</span>
                      </td>
                      <td className="num cp-encoger">
                        <span className="gs-acciones" style={{ justifyContent: 'flex-end', flexWrap: 'nowrap' }}>
                          <button type="button" className="btn btn-secundario gs-chico" onClick={() => void verCompra(c.id ?? 0)}>
                            Ver
                          </button>
                          {c.acciones?.devolver && (
                            <button type="button" className="btn btn-secundario gs-chico" title="Devolver al proveedor (total o parcial)" onClick={() => setDevolver(c.id ?? 0)}>
                              Devolver
                            </button>
                          )}
                          {c.acciones?.anular && (
                            <button
                              type="button"
                              className="btn btn-borde-peligro gs-chico"
                              onClick={() => {
                                setMotivo('');
                                setAnular(c);
                              }}
                            >
                              Anular
                            </button>
                          )}
                        </span>
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
          {lista.hayMas && <BotonVerMas leyendo={lista.leyendoMas} onVerMas={() => void lista.verMas()} />}
        </div>
      )}

      {pestana === 'proveedores' && <Proveedores nuevo={nuevoProveedor} onCambio={() => undefined} />}

      {detalle && <DetalleCompra datos={detalle} onCerrar={() => setDetalle(null)} />}

      {anular && (
        <Dialogo clase="cp-modal medio" botonCerrar titulo="Anular compra" onCerrar={() => setAnular(null)}>
          <p className="modal-mensaje">
            Esta acción revertirá el stock de los productos y marcará la compra como anulada. <b>Solo se puede anular si no tiene devoluciones aplicadas.</b>
          </p>
          <label className="gs-campo">
            Motivo de anulación
            <input className="gs-input" autoFocus placeholder="Ej: error de digitación, factura repetida..." value={motivo} onChange={(e) => setMotivo(e.target.value)} />
          </label>
          <div className="modal-botones" style={{ marginTop: 16 }}>
            <button type="button" className="btn btn-secundario" onClick={() => setAnular(null)}>
              Cancelar
            </button>
            <button type="button" className="btn btn-peligro" onClick={() => void confirmarAnulacion()}>
              Sí, anular
            </button>
          </div>
        </Dialogo>
      )}

      {devolver !== null && (
        <DevolucionCompra
          compraId={devolver}
          onCerrar={() => setDevolver(null)}
          onHecha={cerrarYRecargar(() => setDevolver(null), cargar)}
        />
      )}

      {importacion && (
        <ImportarXml
          inicio={importacion}
          categorias={categorias.datos ?? []}
          cuentas={cuentas}
          onCerrar={() => setImportacion(null)}
          onImportada={cerrarYRecargar(() => setImportacion(null), cargar)}
        />
      )}
    </div>
  );
}

function DetalleCompra({ datos, onCerrar }: { datos: CompraConDetalles; onCerrar: () => void }) {
  const { compra: c, detalles } = datos;
  const dato = (etiqueta: string, valor: React.ReactNode) => (
    <div>
      <span className="gs-secundario">{etiqueta}</span> <b>{valor}</b>
    </div>
  );
  return (
    <Dialogo clase="cp-modal medio" botonCerrar titulo={`Compra #${c.numero}`} onCerrar={onCerrar}>
      <div className="cp-datos">
        {dato('Proveedor:', c.proveedor_nombre || '-')}
        {dato('Fecha:', fechaCorta(c.fecha))}
        {dato('Factura #:', c.numero_factura || '-')}
        {dato('Forma pago:', formaPago(c.forma_pago).codigo === c.forma_pago ? formaPago(c.forma_pago).etiqueta : c.forma_pago)}
        {dato('Estado:', <span className={c.estado === 'ANULADA' ? 'gs-peligro' : 'gs-exito'}>{etiquetaCodigo(c.estado)}</span>)}
        {dato('Crédito:', c.es_credito ? 'Si' : 'No')}
        {c.observacion && <div className="gs-ancho" style={{ gridColumn: '1 / -1' }}>{dato('Observación:', c.observacion)}</div>}
      </div>
      <div className="gs-marco-tabla">
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Producto</th>
              <th className="num">Cant.</th>
              <th className="num">P. Unit.</th>
              <th className="num">Subtotal</th>
            </tr>
          </thead>
          <tbody>
            {detalles.map((d, i) => (
              <tr key={d.id ?? i}>
                <td>
                  {d.nombre_producto || d.descripcion || '-'}
                  {d.presentacion_id != null && d.cantidad_presentacion != null && (
                    <div className="gs-nota">
                      📦 {d.cantidad_presentacion} × {d.presentacion_nombre} (= {cantidad(d.cantidad_presentacion * (d.presentacion_factor ?? 1))} und)
                    </div>
                  )}
                </td>
                <td className="num">{d.cantidad}</td>
                <td className="num">{dinero(d.precio_unitario)}</td>
                <td className="num">{dinero(d.subtotal)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <Totales
        clase="cp-totales"
        claseTotal="total"
        style={{ marginTop: 12 }}
        filas={[
          ['Subtotal:', dinero(c.subtotal)],
          ['IVA:', dinero(c.iva)],
        ]}
        total={['Total:', dinero(c.total)]}
      />
    </Dialogo>
  );
}

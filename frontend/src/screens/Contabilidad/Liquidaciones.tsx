// Purchase settlements: issued by the business when it buys from someone who
// cannot invoice. Listed for the last 60 days, created and emitted at once,
// voided, printed as RIDE and e-mailed once authorised.
import { useState } from 'react';
import { guardados, useComando, type ResultadoDe } from '../../api';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaLocalISO } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { Buscador, CONSULTA, InsigniaSri } from './Comunes';
import './Contabilidad.css';
import { type DocumentoContable, useDocumentoContable } from './DocumentoContable';
import { diasAtras, fechaCorta } from './reglasContabilidad';

type ProveedorElegido = ResultadoDe<'buscar_proveedores'>[number];

interface Linea {
  codigo: string | null;
  descripcion: string;
  cantidad: number;
  precio_unitario: number;
  iva_porcentaje: number;
}

const numero = (t: string) => Number(t) || 0;
const conRuc = (p: ProveedorElegido) => (p.ruc ? `${p.nombre} — ${p.ruc}` : `${p.nombre} (sin RUC)`);
export const numeroMostrado = (f: { id: number; numero?: string | null; numero_factura?: string | null }) => f.numero || f.numero_factura || `#${f.id}`;

function NuevaLiquidacion({ onCerrar, onCreada }: { onCerrar: () => void; onCreada: (id: number) => void }) {
  const { toastError } = useToast();
  const { ejecutar, ocupada: procesando } = useComando();
  const { ejecutar: consultar } = useComando();
  const [proveedor, setProveedor] = useState<ProveedorElegido | null>(null);
  const [lineas, setLineas] = useState<Linea[]>([]);
  const cambiar = (i: number, c: Partial<Linea>) => setLineas((ls) => ls.map((l, j) => (j === i ? { ...l, ...c } : l)));
  // The total is the back end's, computed as creating the settlement will store it.
  const totales = useComando('contabilidad_calcular_liquidacion_compra', { items: lineas.map((l) => ({ ...l, descuento: 0 })) });

  const crear = async () => {
    if (!proveedor?.id) return toastError('Seleccione un proveedor');
    if (!proveedor.ruc?.trim()) return toastError('El proveedor no tiene RUC/cédula configurada (requerido para el SRI)');
    if (lineas.length === 0) return toastError('Agregue al menos un producto');
    if (lineas.some((l) => l.descripcion.trim() === '' || l.cantidad <= 0)) return toastError('Cada línea requiere descripción y cantidad > 0');
    const r = await ejecutar(
      'contabilidad_crear_liquidacion_compra',
      { input: { proveedor_id: proveedor.id, items: lineas.map((l) => ({ ...l, codigo: l.codigo ?? undefined, descuento: 0 })) } },
      { avisoError: 'Error al crear: ', releer: false },
    );
    if (r.ok) onCreada(r.datos);
  };

  return (
    <Dialogo titulo="Nueva Liquidación de Compra" onCerrar={onCerrar} botonCerrar ancho={760}>
      <div className="gs-seccion">
        <h3>Proveedor *</h3>
        {proveedor ? (
          <div className="gs-barra">
            <span data-testid="proveedor-elegido">{conRuc(proveedor)}</span>
            <button type="button" className="btn btn-secundario" onClick={() => setProveedor(null)}>
              Cambiar
            </button>
          </div>
        ) : (
          <Buscador
            placeholder="Buscar proveedor por nombre o RUC..."
            buscar={(termino) => consultar('buscar_proveedores', { termino }, CONSULTA)}
            mostrar={conRuc}
            clave={(p) => p.id ?? p.nombre}
            elegir={setProveedor}
          />
        )}
      </div>
      <div className="gs-seccion">
        <h3>Productos / servicios comprados</h3>
        <div className="gs-barra">
          <Buscador
            placeholder="Buscar producto..."
            buscar={(termino) => consultar('buscar_productos', { termino, listaPrecioId: null }, CONSULTA)}
            mostrar={(p) => `${p.nombre} (${p.codigo ?? ''})`}
            clave={(p) => p.id}
            elegir={(p) =>
              setLineas((ls) => [
                ...ls,
                { codigo: p.codigo ?? null, descripcion: p.nombre, cantidad: 1, precio_unitario: p.precio_costo ?? 0, iva_porcentaje: p.iva_porcentaje ?? 0 },
              ])
            }
          />
          <button
            type="button"
            className="btn btn-secundario"
            onClick={() => setLineas((ls) => [...ls, { codigo: null, descripcion: '', cantidad: 1, precio_unitario: 0, iva_porcentaje: 0 }])}
          >
            + Línea libre
          </button>
        </div>
        {lineas.length > 0 && (
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Descripción</th>
                <th>Cant.</th>
                <th>P.Unit</th>
                <th>IVA%</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {lineas.map((l, i) => (
                <tr key={i}>
                  <td>
                    <input aria-label="Descripción" value={l.descripcion} onChange={(e) => cambiar(i, { descripcion: e.target.value })} />
                  </td>
                  <td>
                    <input aria-label="Cant." type="number" min={0} step="any" value={l.cantidad} onChange={(e) => cambiar(i, { cantidad: numero(e.target.value) })} />
                  </td>
                  <td>
                    <input aria-label="P.Unit" type="number" min={0} step="any" value={l.precio_unitario}
                      onChange={(e) => cambiar(i, { precio_unitario: numero(e.target.value) })} />
                  </td>
                  <td>
                    <select aria-label="IVA%" value={l.iva_porcentaje} onChange={(e) => cambiar(i, { iva_porcentaje: numero(e.target.value) })}>
                      <option value={0}>0%</option>
                      <option value={15}>15%</option>
                    </select>
                  </td>
                  <td>
                    <button type="button" className="btn-x" aria-label="Quitar línea" onClick={() => setLineas((ls) => ls.filter((_, j) => j !== i))}>
                      x
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
      <p className="gs-nota">ℹ Al continuar se crea la liquidación y se emite al SRI (firma con su certificado).</p>
      <p className="gs-negrita" data-testid="total-liquidacion">Total: {totales.datos ? dinero(totales.datos.total) : '—'}</p>
      <div className="modal-botones">
        <button type="button" className="btn btn-primario" disabled={procesando} onClick={() => void crear()}>
          {procesando ? 'Procesando...' : 'Crear y Emitir al SRI'}
        </button>
      </div>
    </Dialogo>
  );
}

const LIQUIDACION: DocumentoContable = {
  emitir: 'contabilidad_emitir_liquidacion_compra_sri',
  anular: 'contabilidad_anular_liquidacion_compra',
  ride: 'contabilidad_generar_ride_liquidacion_pdf',
  tipoDoc: 'LIQUIDACION',
  archivo: 'Liquidacion',
  autorizada: 'Liquidación autorizada por el SRI',
  confirmarAnular: { titulo: 'Anular liquidación', mensaje: '¿Anular esta liquidación de compra?' },
  anulada: 'Liquidación anulada',
  pedirEmail: 'Email del proveedor para enviar la liquidación:',
};

export default function Liquidaciones() {
  const { toastExito } = useToast();
  const [nueva, setNueva] = useState(false);

  // The period is fixed when the tab opens: the last 60 days up to today.
  const [periodo] = useState(() => ({ fechaDesde: diasAtras(60), fechaHasta: fechaLocalISO() }));
  const lista = useComando('contabilidad_listar_liquidaciones_compra', periodo, { avisoError: 'Error cargando liquidaciones: ' });
  const filas = guardados(lista.datos ?? []);
  const cargar = lista.recargar;

  const { emitir, botones, dialogo } = useDocumentoContable(LIQUIDACION, lista);

  return (
    <div className="gs-tarjeta">
      <div className="gs-barra">
        <div className="gs-tarjeta-titulo">Liquidaciones de Compra (SRI codDoc 03)</div>
        <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setNueva(true)}>
          + Nueva Liquidación
        </button>
      </div>
      <p className="gs-nota">
        La <b>Liquidación de Compra</b> la emite usted cuando compra a un proveedor que <b>no puede facturar</b>(agricultor, reciclador, informal).
        Sustituye a su factura ante el SRI. Últimos 60 días.
      </p>
      {filas.length === 0 ? (
        <p className="gs-vacio">No hay liquidaciones en los últimos 60 días</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Número</th>
              <th>Fecha</th>
              <th>Proveedor</th>
              <th>Total</th>
              <th>SRI</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {filas.map((f) => (
              <tr key={f.id}>
                <td>{numeroMostrado(f)}</td>
                <td>{fechaCorta(f.fecha_emision)}</td>
                <td>{f.proveedor_ruc ? `${f.proveedor_nombre} — ${f.proveedor_ruc}` : f.proveedor_nombre}</td>
                <td className="gs-negrita">{dinero(f.total)}</td>
                <td>
                  <InsigniaSri estado={f.estado_sri} anulada={f.anulada} />
                </td>
                <td>{botones(f)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {nueva && (
        <NuevaLiquidacion
          onCerrar={() => setNueva(false)}
          onCreada={(id) => {
            setNueva(false);
            toastExito('Liquidación creada. Emitiendo al SRI...');
            cargar();
            void emitir(id);
          }}
        />
      )}
      {dialogo}
    </div>
  );
}

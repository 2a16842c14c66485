// The side panel of the latest documents: open drafts and quotations into the
// cart, reprint, open a RIDE, and invoice a delivery note.
import { useMemo, useState } from 'react';
import type { CuentaBancoGuardada } from '../../api/bancos';
import { guardados } from '../../api/comandos';
import type { ConvertirGuiaAVentaArgs, DocumentoReciente, VentaCompleta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { comando, comandoLocal, mensajeError } from '../../bridge';
import { useToast } from '../../components/Toast';
import Dialogo, { Confirmacion as Modal } from '../../components/Dialogo';
import { dinero, importesDocumento, leerDecimal, round2 } from './carrito';

type Filtro = 'TODOS' | 'COMPLETADA' | 'BORRADOR' | 'COTIZACION' | 'GUIA_REMISION';

const FILTROS: [Filtro, string][] = [
  ['TODOS', 'Todos'],
  ['COMPLETADA', 'Ventas'],
  ['BORRADOR', 'Borrador'],
  ['COTIZACION', 'Cotizacion'],
  ['GUIA_REMISION', 'Notas Entrega'],
];

const COLOR: Record<string, string> = {
  BORRADOR: 'ambar',
  COTIZACION: 'azul',
  CONVERTIDA: 'gris',
  GUIA_REMISION: 'naranja',
};

interface Props {
  modoPdf: boolean;
  onCargar: (doc: VentaCompleta, borrador: boolean) => void;
  onCerrar: () => void;
}

function hora(fecha: string): string {
  const m = /(\d{2}):(\d{2})/.exec(fecha.slice(10));
  return m ? `${m[1]}:${m[2]}` : '';
}

export default function DocumentosRecientes({ modoPdf, onCargar, onCerrar }: Props) {
  const { toastExito, toastError } = useToast();
  // The latest documents, read again after a change; a failed read keeps what is on view.
  const docsQ = useComando('listar_documentos_recientes', { limite: 20 });
  const docs = docsQ.datos ?? [];
  const recargar = docsQ.recargar;
  const cuentasQ = useComando('listar_cuentas_banco');
  const cuentas = useMemo(() => guardados(cuentasQ.datos ?? []), [cuentasQ.datos]);
  const [filtro, setFiltro] = useState<Filtro>('TODOS');
  const [cargando, setCargando] = useState(false);
  const [borrar, setBorrar] = useState<DocumentoReciente | null>(null);
  const [facturar, setFacturar] = useState<VentaCompleta | null>(null);

  const accion = async (f: () => Promise<unknown>, exito: string) => {
    try {
      await f();
      toastExito(exito);
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const abrir = async (d: DocumentoReciente) => {
    setCargando(true);
    try {
      const v = await comando('obtener_venta', { id: d.id });
      onCargar(v, d.tipo_estado === 'BORRADOR');
      toastExito(d.tipo_estado === 'BORRADOR' ? 'Borrador cargado en carrito' : 'Cotizacion cargado en carrito');
    } catch (e) {
      toastError(`Error al cargar: ${mensajeError(e)}`);
    } finally {
      setCargando(false);
    }
  };

  const abrirFacturar = async (d: DocumentoReciente) => {
    setCargando(true);
    try {
      setFacturar(await comando('obtener_venta', { id: d.id }));
    } catch (e) {
      toastError(`Error al cargar guia: ${mensajeError(e)}`);
    } finally {
      setCargando(false);
    }
  };

  const lista = filtro === 'TODOS' ? docs : docs.filter((d) => d.tipo_estado === filtro);

  return (
    <>
      <div className="pv-recientes-fondo" onClick={onCerrar} />
      <aside className="pv-recientes" role="dialog" aria-label="Documentos Recientes">
        <div className="pv-recientes-cab">
          <h2>Documentos Recientes</h2>
          <button type="button" className="btn-x" aria-label="Cerrar" onClick={onCerrar}>
            x
          </button>
        </div>
        <div className="pv-recientes-filtros">
          {FILTROS.map(([f, t]) => (
            <button key={f} type="button" className={filtro === f ? 'activo' : ''} onClick={() => setFiltro(f)}>
              {t}
            </button>
          ))}
        </div>
        <div className="pv-recientes-lista">
          {lista.length === 0 && <div className="pv-texto-ayuda">No hay documentos</div>}
          {lista.map((d) => (
            <div key={d.id} className="pv-doc" data-numero={d.numero}>
              <div className="pv-doc-fila">
                <b>{d.numero}</b>
                <span className={`pv-tag ${COLOR[d.tipo_estado] ?? 'verde'}`}>{d.tipo_estado}</span>
                <span className="pv-doc-total">{dinero(d.total)}</span>
              </div>
              <div className="pv-doc-fila tenue">
                <span>{d.cliente_nombre || 'Consumidor Final'}</span>
                <span>{hora(d.fecha)}</span>
              </div>
              <div className="pv-doc-acciones">
                {d.acciones.cargar && (
                  <button type="button" disabled={cargando} onClick={() => void abrir(d)}>
                    {d.tipo_estado === 'BORRADOR' ? 'Abrir' : 'Convertir'}
                  </button>
                )}
                {d.acciones.eliminar && (
                  <button type="button" className="peligro" onClick={() => setBorrar(d)}>
                    Eliminar
                  </button>
                )}
                {d.acciones.facturar && (
                  <button
                    type="button"
                    disabled={cargando}
                    title="Convertir a venta cobrada (si aún no fue recibida, el stock se descuenta al facturar)"
                    onClick={() => void abrirFacturar(d)}
                  >
                    💰 Facturar
                  </button>
                )}
                {d.acciones.imprimir_guia && (
                  <button type="button" onClick={() => void accion(() => comandoLocal('imprimir_guia_remision_pdf', { ventaId: d.id }), 'PDF generado')}>
                    PDF
                  </button>
                )}
                {d.acciones.imprimir && (
                  <>
                    <button
                      type="button"
                      onClick={() =>
                        void accion(
                          () => (modoPdf ? comandoLocal('imprimir_ticket_pdf', { ventaId: d.id }) : comandoLocal('imprimir_ticket', { ventaId: d.id })),
                          modoPdf ? 'PDF generado' : 'Ticket impreso',
                        )
                      }
                    >
                      Ticket
                    </button>
                    <button
                      type="button"
                      onClick={() =>
                        void accion(
                          () =>
                            d.tipo_estado === 'COTIZACION'
                              ? comandoLocal('generar_cotizacion_pdf', { ventaId: d.id })
                              : comandoLocal('generar_nota_venta_pdf', { ventaId: d.id }),
                          'PDF A4 generado',
                        )
                      }
                    >
                      A4
                    </button>
                  </>
                )}
                {d.acciones.ride && (
                  <button type="button" onClick={() => void accion(() => comandoLocal('imprimir_ride', { ventaId: d.id }), 'RIDE generado')}>
                    RIDE
                  </button>
                )}
              </div>
            </div>
          ))}
        </div>
        <div className="pv-recientes-pie">
          <button type="button" className="btn btn-secundario btn-bloque" onClick={recargar}>
            Actualizar
          </button>
        </div>
      </aside>
      <Modal
        abierto={borrar !== null}
        titulo="Eliminar documento"
        mensaje={`Eliminar ${borrar?.numero ?? ''}?`}
        tipo="peligro"
        textoConfirmar="Eliminar"
        onCancelar={() => setBorrar(null)}
        onConfirmar={async () => {
          const d = borrar;
          setBorrar(null);
          if (!d) return;
          try {
            await comando('eliminar_borrador', { id: d.id });
            toastExito('Documento eliminado');
            recargar();
          } catch (e) {
            toastError(`Error: ${mensajeError(e)}`);
          }
        }}
      />
      {facturar && (
        <FacturarNota
          nota={facturar}
          cuentas={cuentas}
          onCerrar={() => setFacturar(null)}
          onHecho={() => {
            setFacturar(null);
            recargar();
          }}
        />
      )}
    </>
  );
}

interface LineaEditable {
  producto_id: number;
  nombre: string;
  cantidad: string;
  precio_unitario: string;
  descuento: string;
  iva_porcentaje: number;
}

function FacturarNota({
  nota,
  cuentas,
  onCerrar,
  onHecho,
}: {
  nota: VentaCompleta;
  cuentas: CuentaBancoGuardada[];
  onCerrar: () => void;
  onHecho: () => void;
}) {
  const { toastExito, toastError } = useToast();
  const pendiente = (nota.venta.estado || 'PENDIENTE') === 'PENDIENTE';
  const [lineas, setLineas] = useState<LineaEditable[]>(() =>
    nota.detalles
      .filter((d) => d.producto_id != null)
      .map((d) => ({
        producto_id: d.producto_id as number,
        nombre: d.nombre_producto || `#${d.producto_id}`,
        cantidad: String(d.cantidad ?? 0),
        precio_unitario: String(d.precio_unitario ?? 0),
        descuento: String(d.descuento ?? 0),
        iva_porcentaje: d.iva_porcentaje ?? 0,
      })),
  );
  const [metodo, setMetodo] = useState<'EFECTIVO' | 'TRANSFERENCIA'>('EFECTIVO');
  const [credito, setCredito] = useState(false);
  const [monto, setMonto] = useState('');
  const [cuenta, setCuenta] = useState<number | null>(null);
  const [referencia, setReferencia] = useState('');
  const [ocupado, setOcupado] = useState(false);

  // The lines' total as the sale will register it: each rate's VAT on its base.
  const sub = (l: LineaEditable) => round2(leerDecimal(l.cantidad) * leerDecimal(l.precio_unitario) - leerDecimal(l.descuento));
  const total =
    importesDocumento(
      lineas.map((l) => ({
        cantidad: leerDecimal(l.cantidad),
        precio_unitario: leerDecimal(l.precio_unitario),
        descuento: leerDecimal(l.descuento),
        iva_porcentaje: l.iva_porcentaje,
        incluido: false,
      })),
      0,
    ).total / 100;

  const confirmar = async () => {
    if (metodo === 'TRANSFERENCIA' && cuenta === null) {
      toastError('Seleccione cuenta bancaria');
      return;
    }
    setOcupado(true);
    const detalles = nota.detalles.filter((d) => d.producto_id != null);
    const cambio = detalles.some((d, i) => {
      const l = lineas[i];
      if (!l) return true;
      return (
        Math.abs((d.precio_unitario ?? 0) - leerDecimal(l.precio_unitario)) > 0.001 ||
        Math.abs((d.descuento ?? 0) - leerDecimal(l.descuento)) > 0.001 ||
        (pendiente && Math.abs((d.cantidad ?? 0) - leerDecimal(l.cantidad)) > 0.0001)
      );
    });
    const m = leerDecimal(monto);
    const args: ConvertirGuiaAVentaArgs = {
      guiaId: nota.venta.id as number, // a stored delivery note always has its id
      formaPago: metodo === 'TRANSFERENCIA' ? 'TRANSFER' : 'EFECTIVO',
      montoRecibido: metodo === 'EFECTIVO' && !credito && m !== 0 ? m : total,
      esFiado: credito,
    };
    if (cuenta !== null) args.bancoId = cuenta;
    if (referencia.trim()) args.referenciaPago = referencia.trim();
    if (cambio)
      args.itemsOverride = lineas.map((l) => ({
        producto_id: l.producto_id,
        precio_unitario: leerDecimal(l.precio_unitario),
        descuento: leerDecimal(l.descuento),
        ...(pendiente ? { cantidad: leerDecimal(l.cantidad) } : {}),
      }));
    try {
      const r = await comando('convertir_guia_a_venta', args);
      toastExito(`Nota convertida a venta ${r.venta.numero}`);
      onHecho();
    } catch (e) {
      toastError(`Error al convertir: ${mensajeError(e)}`);
    } finally {
      setOcupado(false);
    }
  };

  const editar = (i: number, k: keyof LineaEditable, v: string) => setLineas(lineas.map((l, j) => (j === i ? { ...l, [k]: v } : l)));

  return (
    <Dialogo
      botonCerrar
      claseCuerpo="pv-dialogo-cuerpo"
      titulo={`Facturar Nota ${nota.venta.numero}`}
      onCerrar={onCerrar}
      clase="pv-dialogo pv-dialogo-ancho"
      botones={
        <button type="button" className="btn btn-primario" disabled={ocupado} onClick={() => void confirmar()}>
          {ocupado ? 'Convirtiendo...' : '💰 Confirmar y Facturar'}
        </button>
      }
    >
      <div className="pv-caja-info">
        ℹ Si la nota ya fue recibida, el stock no se descuenta de nuevo; si aún no, se descuenta al facturar. Esto registra el cobro y marca la nota como FACTURADA.
      </div>
      <p>Cliente: {nota.cliente_nombre || 'Consumidor Final'}</p>
      <div className={pendiente ? 'pv-caja-aviso' : 'pv-caja-exito'}>
        {pendiente
          ? '🟡 Nota PENDIENTE — puedes editar cantidad, precio y descuento. El stock se ajustará.'
          : '🟢 Nota ya ENTREGADA — solo puedes editar precio y descuento (cantidad fija porque ya fue entregada al cliente).'}
      </div>
      <div className="pv-etiqueta">Productos (click en valores para editar)</div>
      <table className="pv-tabla">
        <thead>
          <tr>
            <th>Producto</th>
            <th>Cant.</th>
            <th>P.Unit</th>
            <th>Desc.</th>
            <th>Subtotal</th>
          </tr>
        </thead>
        <tbody>
          {lineas.map((l, i) => (
            <tr key={i}>
              <td>{l.nombre}</td>
              <td>
                <input type="number" step={0.01} min={0.01} readOnly={!pendiente} value={l.cantidad} onChange={(e) => editar(i, 'cantidad', e.target.value)} />
              </td>
              <td>
                <input type="number" step={0.01} min={0} value={l.precio_unitario} onChange={(e) => editar(i, 'precio_unitario', e.target.value)} />
              </td>
              <td>
                <input type="number" step={0.01} min={0} value={l.descuento} onChange={(e) => editar(i, 'descuento', e.target.value)} />
              </td>
              <td>{dinero(sub(l))}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="pv-total-linea">
        TOTAL: <b>{dinero(total)}</b>
      </div>
      <div className="pv-etiqueta">Forma de Pago</div>
      <div className="pv-segmentado">
        <button type="button" className={metodo === 'EFECTIVO' && !credito ? 'activo' : ''} onClick={() => (setMetodo('EFECTIVO'), setCredito(false))}>
          Efectivo
        </button>
        <button type="button" className={metodo === 'TRANSFERENCIA' ? 'activo' : ''} onClick={() => (setMetodo('TRANSFERENCIA'), setCredito(false))}>
          Transfer.
        </button>
        <button type="button" className={credito ? 'activo' : ''} onClick={() => (setMetodo('EFECTIVO'), setCredito(true))}>
          Crédito
        </button>
      </div>
      {metodo === 'EFECTIVO' && !credito && (
        <label className="campo">
          <span>Monto recibido (vacío = exacto)</span>
          <input value={monto} placeholder={dinero(nota.venta.total)} onChange={(e) => setMonto(e.target.value)} />
        </label>
      )}
      {metodo === 'TRANSFERENCIA' && (
        <>
          <label className="campo">
            <span>Cuenta bancaria *</span>
            <select value={cuenta ?? ''} onChange={(e) => setCuenta(e.target.value ? Number(e.target.value) : null)}>
              <option value="">Seleccionar...</option>
              {cuentas
                .filter((c) => c.activa === true)
                .map((c) => (
                  <option key={c.id} value={c.id}>
                    {c.nombre}
                    {c.numero_cuenta ? ` - ${c.numero_cuenta}` : ''}
                  </option>
                ))}
            </select>
          </label>
          <label className="campo">
            <span>Referencia</span>
            <input value={referencia} placeholder="Nro. comprobante" onChange={(e) => setReferencia(e.target.value)} />
          </label>
        </>
      )}
      {credito && <div className="pv-caja-aviso">Se creará cuenta por cobrar al cliente por este monto.</div>}
    </Dialogo>
  );
}

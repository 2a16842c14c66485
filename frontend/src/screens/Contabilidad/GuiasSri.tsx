// Electronic delivery guides: the transport of goods covered before the SRI.
// Listed for the last 30 days, created from a customer and products, then
// completed with the transport data and emitted.
import { useEffect, useState } from 'react';
import { useComando, type ArgsDe, type ResultadoDe } from '../../api';
import Dialogo from '../../components/Dialogo';
import { etiquetaCodigo, fechaLocalISO } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { Buscador, CONSULTA, InsigniaSri, useBusquedaDiferida } from './Comunes';
import './Contabilidad.css';
import { diasAtras, fechaCorta } from './reglasContabilidad';

type ClienteElegido = ResultadoDe<'buscar_clientes'>[number];
type Datos = Required<{ [K in keyof ArgsDe<'guia_guardar_datos_sri'>['datos']]: string }>;

const CONSUMIDOR_FINAL = 1;

const DATOS_VACIOS: Datos = {
  transportista: '',
  ruc_transportista: '',
  tipo_id_transportista: '',
  dir_partida: '',
  fecha_inicio_transporte: '',
  fecha_fin_transporte: '',
  motivo_traslado: '',
  ruta: '',
  cod_doc_sustento: '01',
  num_doc_sustento: '',
  num_aut_sustento: '',
  fecha_emision_sustento: '',
  placa: '',
  direccion_destino: '',
};

function NuevaGuia({ onCerrar, onCreada }: { onCerrar: () => void; onCreada: (id: number, numero: string) => void }) {
  const { toastError } = useToast();
  const { ejecutar, ocupada: creando } = useComando();
  const { ejecutar: consultar } = useComando();
  const [cliente, setCliente] = useState<ClienteElegido | null>(null);
  const [items, setItems] = useState<{ id: number; nombre: string; cantidad: number }[]>([]);
  const conId = (c: ClienteElegido) => (c.identificacion ? `${c.nombre} — ${c.identificacion}` : c.nombre);

  const continuar = async () => {
    if (items.length === 0) return toastError('Agregue al menos un producto');
    if (items.some((i) => i.cantidad <= 0)) return toastError('Las cantidades deben ser mayores a 0');
    if (!cliente?.id || cliente.id === CONSUMIDOR_FINAL) return toastError('La nota de entrega no puede ser a Consumidor Final. Seleccione un cliente.');
    const r = await ejecutar(
      'guardar_guia_remision',
      {
        venta: {
          cliente_id: cliente.id,
          items: items.map((i) => ({
            producto_id: i.id,
            cantidad: i.cantidad,
            precio_unitario: 0,
            descuento: 0,
            iva_porcentaje: 0,
            subtotal: 0,
            info_adicional: null,
          })),
          forma_pago: 'EFECTIVO',
          monto_recibido: 0,
          descuento: 0,
          tipo_documento: 'NOTA_VENTA',
          es_fiado: false,
          guia_direccion_destino: cliente.direccion ?? null,
        },
      },
      { avisoError: 'Error al crear la guía: ', releer: false },
    );
    if (r.ok) onCreada(r.datos.venta.id ?? 0, r.datos.venta.numero);
  };

  return (
    <Dialogo titulo="Nueva Guía de Remisión" onCerrar={onCerrar} botonCerrar ancho={720}>
      <div className="gs-seccion">
        <h3>Cliente / Destinatario</h3>
        {cliente ? (
          <div className="gs-barra">
            <span data-testid="cliente-elegido">{conId(cliente)}</span>
            <button type="button" className="btn btn-secundario" onClick={() => setCliente(null)}>
              Cambiar
            </button>
          </div>
        ) : (
          <Buscador
            placeholder="Buscar cliente (obligatorio, no puede ser Consumidor Final)"
            buscar={(termino) => consultar('buscar_clientes', { termino }, CONSULTA)}
            mostrar={conId}
            clave={(c) => c.id ?? c.nombre}
            elegir={setCliente}
          />
        )}
      </div>
      <div className="gs-seccion">
        <h3>Mercadería a transportar</h3>
        <Buscador
          placeholder="Buscar producto por nombre o código..."
          buscar={(termino) => consultar('buscar_productos', { termino, listaPrecioId: null }, CONSULTA)}
          mostrar={(p) => `${p.nombre} (${p.codigo ?? ''})`}
          clave={(p) => p.id}
          elegir={(p) =>
            setItems((is) =>
              is.some((i) => i.id === p.id) ? is.map((i) => (i.id === p.id ? { ...i, cantidad: i.cantidad + 1 } : i)) : [...is, { id: p.id, nombre: p.nombre, cantidad: 1 }],
            )
          }
        />
        {items.length > 0 && (
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Producto</th>
                <th>Cantidad</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {items.map((i) => (
                <tr key={i.id}>
                  <td>{i.nombre}</td>
                  <td>
                    <input aria-label="Cantidad" type="number" min={0} step="any" value={i.cantidad}
                      onChange={(e) => setItems((is) => is.map((x) => (x.id === i.id ? { ...x, cantidad: Number(e.target.value) || 0 } : x)))} />
                  </td>
                  <td>
                    <button type="button" className="btn-x" aria-label="Quitar producto" onClick={() => setItems((is) => is.filter((x) => x.id !== i.id))}>
                      x
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>
      <p className="gs-nota">
        ℹ La guía no descuenta stock al crearse: el stock sale cuando se registra la recepción. En el siguiente paso se capturan los datos de transporte (transportista, placa, motivo) y se emite al SRI.
      </p>
      <div className="modal-botones">
        <button type="button" className="btn btn-primario" disabled={creando} onClick={() => void continuar()}>
          {creando ? 'Creando...' : 'Continuar a datos de transporte →'}
        </button>
      </div>
    </Dialogo>
  );
}

function DatosTransporte({ guiaId, numero, onCerrar, onEmitida }: { guiaId: number; numero: string; onCerrar: () => void; onEmitida: () => void }) {
  const { toastExito, toastError } = useToast();
  const { ejecutar, hacer, ocupada: enviando } = useComando();
  const { ejecutar: consultar } = useComando();
  const [d, setD] = useState<Datos>(() => ({ ...DATOS_VACIOS, fecha_inicio_transporte: fechaLocalISO(), fecha_fin_transporte: fechaLocalISO() }));
  const [estado, setEstado] = useState('');
  const [numeroSri, setNumeroSri] = useState('');
  const guardada = useComando('guia_obtener_datos_sri', { guiaId }, { avisoError: 'Error cargando datos: ' }).datos;
  const config = useComando('obtener_config').datos;
  const negocio = { nombre: config?.nombre_negocio ?? '', ruc: config?.ruc ?? '', direccion: config?.direccion ?? '' };
  const poner = (c: Partial<Datos>) => setD((p) => ({ ...p, ...c }));
  const campo = (k: keyof Datos) => ({ value: d[k], onChange: (e: { target: { value: string } }) => poner({ [k]: e.target.value }) });

  // The form starts from what the guide has stored, once it comes.
  useEffect(() => {
    if (!guardada) return;
    const { estado_sri, numero_sri, chofer: _chofer, editar: _editar, ...resto } = guardada;
    setD((p) => ({
      ...p,
      ...resto,
      cod_doc_sustento: resto.cod_doc_sustento || '01',
      fecha_inicio_transporte: resto.fecha_inicio_transporte || fechaLocalISO(),
      fecha_fin_transporte: resto.fecha_fin_transporte || fechaLocalISO(),
      dir_partida: p.dir_partida || resto.dir_partida,
    }));
    setEstado(estado_sri);
    setNumeroSri(numero_sri);
  }, [guardada]);

  useEffect(() => {
    if (negocio.direccion) setD((p) => (p.dir_partida ? p : { ...p, dir_partida: negocio.direccion }));
  }, [negocio.direccion]);

  const sugerencias = useBusquedaDiferida(d.placa, (placa) => consultar('sugerir_por_placa', { placa }, CONSULTA));
  useEffect(() => {
    const placa = d.placa.trim();
    const conNombre = sugerencias.filter((s) => s.transportista_nombre);
    const s = conNombre.find((x) => x.placa === placa) ?? conNombre[0];
    if (!s) return;
    setD((p) => ({
      ...p,
      transportista: p.transportista || s.transportista_nombre || '',
      ruc_transportista: p.ruc_transportista || s.transportista_ruc || '',
    }));
    // Only a new set of suggestions fills the carrier.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sugerencias]);

  const emitir = async () => {
    if (!d.transportista.trim() || !d.ruc_transportista.trim()) return toastError('Ingrese el transportista (razón social e identificación)');
    if (!d.dir_partida.trim()) return toastError('Ingrese la dirección de partida');
    if (!d.motivo_traslado.trim()) return toastError('Ingrese el motivo del traslado');
    const fallo = { avisoError: 'Error al emitir: ', releer: false } as const;
    await hacer(async () => {
      // A guide already with the SRI keeps what it said: it is only asked about again.
      if (guardada?.editar !== false && !(await ejecutar('guia_guardar_datos_sri', { guiaId, datos: d }, fallo)).ok) return;
      const e = await ejecutar('emitir_guia_remision_sri', { guiaId }, fallo);
      if (!e.ok) return;
      const r = e.datos;
      if (r.exito) {
        toastExito(`Guía de Remisión autorizada por el SRI (${r.numero_factura || r.clave_acceso || ''})`);
        onEmitida();
      } else {
        toastError(`SRI: ${r.mensaje || etiquetaCodigo(r.estado_sri)}`);
        setEstado(r.estado_sri);
      }
    }, fallo);
  };

  const autorizada = estado === 'AUTORIZADA';
  return (
    <Dialogo titulo={`Guía de Remisión SRI (${numero})`} onCerrar={onCerrar} botonCerrar ancho={760}>
      {autorizada ? (
        <p className="gs-exito">
          ✓ Guía de Remisión ya autorizada por el SRI · Nro SRI: {numeroSri || '-'}
        </p>
      ) : (
        estado &&
        estado !== 'NO_APLICA' && <p className="gs-advertencia">Estado SRI actual: {estado} — puede reintentar la emisión.</p>
      )}
      <div className="gs-seccion">
        <div className="gs-barra">
          <h3>🚚 Transportista (quién lleva la carga)</h3>
          {negocio.nombre && (
            <button
              type="button"
              className="btn btn-secundario"
              title="Usar mi negocio como transportista (yo mismo transporto)"
              onClick={() => poner({ transportista: negocio.nombre, ruc_transportista: negocio.ruc, tipo_id_transportista: negocio.ruc.length === 13 ? '04' : '05' })}
            >
              Soy yo
            </button>
          )}
        </div>
        <div className="gs-rejilla">
          <label className="gs-campo">
            Razón social *
            <input {...campo('transportista')} />
          </label>
          <label className="gs-campo">
            RUC / Cédula *
            <input {...campo('ruc_transportista')} />
          </label>
          <label className="gs-campo">
            Placa
            <input value={d.placa} onChange={(e) => poner({ placa: e.target.value.toUpperCase() })} />
          </label>
          <label className="gs-campo">
            Motivo del traslado *
            <input placeholder="Venta, traslado..." {...campo('motivo_traslado')} />
          </label>
        </div>
      </div>
      <div className="gs-seccion">
        <h3>📍 Ruta del traslado (de dónde sale → a dónde llega)</h3>
        <div className="gs-rejilla">
          <label className="gs-campo">
            <span>
              Origen — Dirección de partida * <small>(de dónde sale la mercadería, normalmente su bodega)</small>
            </span>
            <input aria-label="Dirección de partida" placeholder="Dirección de su negocio/bodega" {...campo('dir_partida')} />
          </label>
          <label className="gs-campo">
            <span>
              Destino — Dirección de entrega <small>(a dónde llega: el destinatario/cliente)</small>
            </span>
            <input aria-label="Dirección de entrega" placeholder="Dirección donde se entrega la carga" {...campo('direccion_destino')} />
          </label>
          <label className="gs-campo">
            Inicio transporte
            <input type="date" {...campo('fecha_inicio_transporte')} />
          </label>
          <label className="gs-campo">
            Fin transporte
            <input type="date" {...campo('fecha_fin_transporte')} />
          </label>
          <label className="gs-campo">
            Ruta
            <input placeholder="Quito - Guayaquil" {...campo('ruta')} />
          </label>
        </div>
      </div>
      <details className="gs-seccion">
        <summary>Documento de sustento (opcional)</summary>
        <div className="gs-rejilla">
          <label className="gs-campo">
            Tipo
            <select {...campo('cod_doc_sustento')}>
              <option value="01">Factura (01)</option>
              <option value="03">Liquidación compra (03)</option>
              <option value="04">Nota de crédito (04)</option>
            </select>
          </label>
          <label className="gs-campo">
            Número (001-001-000000001)
            <input {...campo('num_doc_sustento')} />
          </label>
          <label className="gs-campo">
            Autorización (clave 49)
            <input {...campo('num_aut_sustento')} />
          </label>
          <label className="gs-campo">
            Fecha emisión sustento
            <input type="date" {...campo('fecha_emision_sustento')} />
          </label>
        </div>
      </details>
      <div className="modal-botones">
        <button type="button" className="btn btn-primario" disabled={enviando} onClick={() => void emitir()}>
          {enviando ? 'Enviando al SRI...' : autorizada ? 'Reemitir al SRI' : 'Emitir Guía al SRI'}
        </button>
      </div>
      <p className="gs-nota">Se firma con su certificado digital y se envía al SRI (ambiente según configuración).</p>
    </Dialogo>
  );
}

export default function GuiasSri() {
  const [nueva, setNueva] = useState(false);
  const [transporte, setTransporte] = useState<{ id: number; numero: string } | null>(null);

  // The period is fixed when the tab opens: the last 30 days up to today.
  const [periodo] = useState(() => ({ fechaDesde: diasAtras(30), fechaHasta: fechaLocalISO() }));
  const lista = useComando('listar_guias_remision', periodo, { avisoError: 'Error cargando guías: ' });
  const filas = lista.datos;
  const cargar = lista.recargar;

  const pdf = (id: number) => lista.ejecutar('imprimir_guia_remision_pdf', { ventaId: id }, { exito: 'PDF generado', local: true, releer: false });

  return (
    <div className="gs-tarjeta">
      <div className="gs-barra">
        <div className="gs-tarjeta-titulo">Guías de Remisión electrónicas (SRI codDoc 06)</div>
        <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setNueva(true)}>
          + Nueva Guía de Remisión
        </button>
      </div>
      <p className="gs-nota">
        La Guía de Remisión sustenta legalmente el <b>traslado de mercadería</b> (no la venta). No requiere factura previa ni valores comerciales — sirve
        para transportar incluso por peso/volumen (ej. &quot;camión, 5.5 ton chatarra ferrosa&quot;). Últimos 30 días.
      </p>
      {filas && filas.length === 0 ? (
        <p className="gs-vacio">No hay guías de remisión en los últimos 30 días</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Número</th>
              <th>Fecha</th>
              <th>Cliente / Destinatario</th>
              <th>SRI</th>
              <th>Nro Autorización</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {(filas ?? []).map((f) => {
              const id = f.id ?? 0;
              const e = f.estado_sri;
              return (
                <tr key={id}>
                  <td>{f.numero}</td>
                  <td>{fechaCorta(f.fecha)}</td>
                  <td>{f.cliente_nombre || 'Consumidor Final'}</td>
                  <td>
                    <InsigniaSri estado={e} />
                  </td>
                  <td>{f.numero_factura || '-'}</td>
                  <td>
                    <button type="button" className="btn btn-secundario" onClick={() => void pdf(id)}>
                      PDF
                    </button>
                    {f.acciones.emitir_sri && (
                      <button type="button" className="btn btn-primario" onClick={() => setTransporte({ id, numero: f.numero })}>
                        {e === 'PENDIENTE' || e === 'RECHAZADA' ? '↻ Reintentar SRI' : '📤 Emitir SRI'}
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
        <NuevaGuia
          onCerrar={() => setNueva(false)}
          onCreada={(id, numero) => {
            setNueva(false);
            setTransporte({ id, numero });
          }}
        />
      )}
      {transporte && (
        <DatosTransporte
          guiaId={transporte.id}
          numero={transporte.numero}
          onCerrar={() => {
            setTransporte(null);
            cargar();
          }}
          onEmitida={() => {
            setTransporte(null);
            cargar();
          }}
        />
      )}
    </div>
  );
}

// Debit notes: an extra charge (late interest, surcharge) on an invoice
// already issued. Listed for the last 60 days, created and emitted at once,
// voided, printed as RIDE and e-mailed once authorised.
import { useState } from 'react';
import { guardados, useComando, type ResultadoDe } from '../../api';
import Dialogo from '../../components/Dialogo';
import { dinero, fechaLocalISO } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { Buscador, CONSULTA, InsigniaSri } from './Comunes';
import './Contabilidad.css';
import { type DocumentoContable, useDocumentoContable } from './DocumentoContable';
import { numeroMostrado } from './Liquidaciones';
import { diasAtras, fechaCorta } from './reglasContabilidad';

type ClienteElegido = ResultadoDe<'buscar_clientes'>[number];

const conId = (c: ClienteElegido) => (c.identificacion ? `${c.nombre} — ${c.identificacion}` : c.nombre);

function NuevaNotaDebito({ onCerrar, onCreada }: { onCerrar: () => void; onCreada: (id: number) => void }) {
  const { toastError } = useToast();
  const { ejecutar, ocupada: procesando } = useComando();
  const { ejecutar: consultar } = useComando();
  const [cliente, setCliente] = useState<ClienteElegido | null>(null);
  const [factura, setFactura] = useState('');
  const [fecha, setFecha] = useState('');
  const [motivos, setMotivos] = useState<{ razon: string; valor: number }[]>([{ razon: '', valor: 0 }]);
  const [aplicaIva, setAplicaIva] = useState(false);
  // The total is the back end's, computed as creating the note will store it.
  const totales = useComando('contabilidad_calcular_nota_debito', { valores: motivos.map((m) => m.valor), aplicaIva });
  const cambiar = (i: number, c: Partial<{ razon: string; valor: number }>) => setMotivos((ms) => ms.map((m, j) => (j === i ? { ...m, ...c } : m)));

  const crear = async () => {
    if (!cliente?.id) return toastError('Seleccione un cliente');
    if (factura.trim() === '') return toastError('Indique el número de la factura (001-001-000000001)');
    if (motivos.length === 0 || motivos.some((m) => m.razon.trim() === '' || m.valor <= 0)) return toastError('Cada motivo requiere razón y valor > 0');
    const r = await ejecutar(
      'contabilidad_crear_nota_debito',
      {
        input: {
          cliente_id: cliente.id,
          num_doc_modificado: factura.trim(),
          ...(fecha ? { fecha_doc_modificado: fecha } : {}),
          aplica_iva: aplicaIva,
          motivos,
        },
      },
      { avisoError: 'Error al crear: ', releer: false },
    );
    if (r.ok) onCreada(r.datos);
  };

  return (
    <Dialogo titulo="Nueva Nota de Débito" onCerrar={onCerrar} botonCerrar ancho={680}>
      <div className="gs-seccion">
        <h3>Cliente *</h3>
        {cliente ? (
          <div className="gs-barra">
            <span data-testid="cliente-elegido">{conId(cliente)}</span>
            <button type="button" className="btn btn-secundario" onClick={() => setCliente(null)}>
              Cambiar
            </button>
          </div>
        ) : (
          <Buscador
            placeholder="Buscar cliente por nombre o identificación..."
            buscar={(termino) => consultar('buscar_clientes', { termino }, CONSULTA)}
            mostrar={conId}
            clave={(c) => c.id ?? c.nombre}
            elegir={setCliente}
          />
        )}
      </div>
      <div className="gs-rejilla">
        <label className="gs-campo">
          Factura a cobrar (001-001-000000001) *
          <input placeholder="001-001-000000001" value={factura} onChange={(e) => setFactura(e.target.value)} />
        </label>
        <label className="gs-campo">
          Fecha factura
          <input type="date" value={fecha} onChange={(e) => setFecha(e.target.value)} />
        </label>
      </div>
      <div className="gs-seccion">
        <h3>Motivos del cargo *</h3>
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Razón</th>
              <th>Valor</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {motivos.map((m, i) => (
              <tr key={i}>
                <td>
                  <input aria-label="Razón" placeholder="Interés por mora, recargo..." value={m.razon} onChange={(e) => cambiar(i, { razon: e.target.value })} />
                </td>
                <td>
                  <input aria-label="Valor" type="number" min={0} step="any" value={m.valor} onChange={(e) => cambiar(i, { valor: Number(e.target.value) || 0 })} />
                </td>
                <td>
                  {motivos.length > 1 && (
                    <button type="button" className="btn-x" aria-label="Quitar motivo" onClick={() => setMotivos((ms) => ms.filter((_, j) => j !== i))}>
                      x
                    </button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        <button type="button" className="btn btn-secundario" onClick={() => setMotivos((ms) => [...ms, { razon: '', valor: 0 }])}>
          + Agregar motivo
        </button>
      </div>
      <label className="gs-marca">
        <input type="checkbox" checked={aplicaIva} onChange={(e) => setAplicaIva(e.target.checked)} />
        Los cargos llevan IVA 15%
      </label>
      <p className="gs-nota">ℹ Al continuar se crea la nota y se emite al SRI.</p>
      <p className="gs-negrita" data-testid="total-nota-debito">
        Total: {totales.datos ? dinero(totales.datos.total) : '—'}
      </p>
      <div className="modal-botones">
        <button type="button" className="btn btn-primario" disabled={procesando} onClick={() => void crear()}>
          {procesando ? 'Procesando...' : 'Crear y Emitir al SRI'}
        </button>
      </div>
    </Dialogo>
  );
}

const NOTA_DEBITO: DocumentoContable = {
  emitir: 'contabilidad_emitir_nota_debito_sri',
  anular: 'contabilidad_anular_nota_debito',
  ride: 'contabilidad_generar_ride_nota_debito_pdf',
  tipoDoc: 'NOTA_DEBITO',
  archivo: 'NotaDebito',
  autorizada: 'Nota de débito autorizada',
  confirmarAnular: { titulo: 'Anular nota de débito', mensaje: '¿Anular esta nota de débito?' },
  anulada: 'Nota de débito anulada',
  pedirEmail: 'Email del cliente para enviar la nota de débito:',
};

export default function NotasDebito() {
  const { toastExito } = useToast();
  const [nueva, setNueva] = useState(false);

  // The period is fixed when the tab opens: the last 60 days up to today.
  const [periodo] = useState(() => ({ fechaDesde: diasAtras(60), fechaHasta: fechaLocalISO() }));
  const lista = useComando('contabilidad_listar_notas_debito', periodo, { avisoError: 'Error cargando notas de débito: ' });
  const filas = guardados(lista.datos ?? []);
  const cargar = lista.recargar;

  const { emitir, botones, dialogo } = useDocumentoContable(NOTA_DEBITO, lista);

  return (
    <div className="gs-tarjeta">
      <div className="gs-barra">
        <div className="gs-tarjeta-titulo">Notas de Débito (SRI codDoc 05)</div>
        <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setNueva(true)}>
          + Nueva Nota de Débito
        </button>
      </div>
      <p className="gs-nota">
        La <b>Nota de Débito</b> cobra un valor adicional (interés por mora, recargo) sobre una factura ya emitida al cliente. Poco frecuente. Últimos 60
        días.
      </p>
      {filas.length === 0 ? (
        <p className="gs-vacio">No hay notas de débito en los últimos 60 días</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Número</th>
              <th>Fecha</th>
              <th>Cliente</th>
              <th>Factura</th>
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
                <td>{f.cliente_nombre}</td>
                <td>{f.num_doc_modificado}</td>
                <td className="gs-negrita">{dinero(f.valor_total)}</td>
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
        <NuevaNotaDebito
          onCerrar={() => setNueva(false)}
          onCreada={(id) => {
            setNueva(false);
            toastExito('Nota de débito creada. Emitiendo al SRI...');
            cargar();
            void emitir(id);
          }}
        />
      )}
      {dialogo}
    </div>
  );
}

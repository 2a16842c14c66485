// The side panel of the latest documents: open drafts and quotations into the
// cart, reprint, open a RIDE, and invoice a delivery note (its own dialog).
import { useState } from 'react';
import { useCuentasBanco } from '../../api/bancos';
import type { DocumentoReciente, VentaCompleta } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { Confirmacion as Modal } from '../../components/Dialogo';
import { dinero } from './carrito';
import FacturarNota from './FacturarNota';

// The prints and PDFs a document offers, each made from its sale's id.
type Impresion = 'imprimir_guia_remision_pdf' | 'imprimir_ticket_pdf' | 'imprimir_ticket' | 'generar_cotizacion_pdf' | 'generar_nota_venta_pdf' | 'imprimir_ride';

type Filtro = 'TODOS' | 'COMPLETADA' | 'BORRADOR' | 'COTIZACION' | 'GUIA_REMISION';

const FILTROS: [Filtro, string][] = [
  ['TODOS', 'Todos'],
  ['COMPLETADA', 'Ventas'],
  ['BORRADOR', 'Borrador'],
  ['COTIZACION', 'Cotización'],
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
  const { toastExito } = useToast();
  // The latest documents, read again after a change; a failed read keeps what is on view.
  const docsQ = useComando('listar_documentos_recientes', { limite: 20 });
  const docs = docsQ.datos ?? [];
  const { recargar, ejecutar } = docsQ;
  const cuentas = useCuentasBanco();
  // Reading a document to open or invoice it: its buttons wait meanwhile.
  const carga = useComando();
  const cargando = carga.ocupada;
  const [filtro, setFiltro] = useState<Filtro>('TODOS');
  const [borrar, setBorrar] = useState<DocumentoReciente | null>(null);
  const [facturar, setFacturar] = useState<VentaCompleta | null>(null);

  // A print or PDF of a document, made by this terminal's own back end.
  const imprimir = (ventaId: number, nombre: Impresion, exito: string) => void ejecutar(nombre, { ventaId }, { local: true, releer: false, exito });

  const abrir = async (d: DocumentoReciente) => {
    const borrador = d.tipo_estado === 'BORRADOR';
    const r = await carga.ejecutar('obtener_venta', { id: d.id }, { avisoError: 'Error al cargar: ' });
    if (!r.ok) return;
    onCargar(r.datos, borrador);
    toastExito(borrador ? 'Borrador cargado en carrito' : 'Cotización cargado en carrito');
  };

  const abrirFacturar = async (d: DocumentoReciente) => {
    const r = await carga.ejecutar('obtener_venta', { id: d.id }, { avisoError: 'Error al cargar guía: ' });
    if (r.ok) setFacturar(r.datos);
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
                  <button type="button" onClick={() => imprimir(d.id, 'imprimir_guia_remision_pdf', 'PDF generado')}>
                    PDF
                  </button>
                )}
                {d.acciones.imprimir && (
                  <>
                    <button
                      type="button"
                      onClick={() => imprimir(d.id, modoPdf ? 'imprimir_ticket_pdf' : 'imprimir_ticket', modoPdf ? 'PDF generado' : 'Ticket impreso')}
                    >
                      Ticket
                    </button>
                    <button
                      type="button"
                      onClick={() => imprimir(d.id, d.tipo_estado === 'COTIZACION' ? 'generar_cotizacion_pdf' : 'generar_nota_venta_pdf', 'PDF A4 generado')}
                    >
                      A4
                    </button>
                  </>
                )}
                {d.acciones.ride && (
                  <button type="button" onClick={() => imprimir(d.id, 'imprimir_ride', 'RIDE generado')}>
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
          if (d) await ejecutar('eliminar_borrador', { id: d.id }, { exito: 'Documento eliminado' });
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

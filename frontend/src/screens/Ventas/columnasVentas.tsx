// The columns of the sales table: the quick-info toggle, number, time (or
// date over a range), document type with its authorisation, payment, total,
// and the actions the back end says the sale's state allows.
import type { MouseEvent } from 'react';
import type { NotaCredito, Venta, VentaListada } from '../../api/comandos.gen';
import { diaMesHora, dinero, horaDe } from '../../components/formato';
import type { ColumnaVirtual } from '../../components/TablaVirtual';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { accionesDeVenta, devueltaToda, esPresupuesto, etiquetaPago, nombreDocumento } from './reglasVentas';
import type { OperacionesVenta } from './useAccionesVenta';

export interface Devolucion {
  modo: 'devolucion' | 'nc';
  id: number;
  numero: string;
}

interface Opciones {
  rango: boolean;
  facturacion: boolean;
  usarPdf: boolean;
  puedeNc: boolean;
  ncsDia: NotaCredito[];
  expandida: number | null;
  // The quick information of a sale opens, or closes when it is the one open.
  onExpandir: (id: number | null) => void;
  acciones: OperacionesVenta;
  onAnular: (v: Venta) => void;
  onDevolver: (d: Devolucion) => void;
}

export function columnasVentas({ rango, facturacion, usarPdf, puedeNc, ncsDia, expandida, onExpandir, acciones: a, onAnular, onDevolver }: Opciones): ColumnaVirtual<VentaListada>[] {
  return [
    {
      clave: 'exp',
      titulo: '',
      ancho: '32px',
      celda: (v) => (
        <button
          type="button"
          className="btn btn-fantasma btn-pequeno"
          title="Expandir info rápida"
          onClick={(e) => {
            e.stopPropagation();
            onExpandir(v.id ?? null);
          }}
        >
          {expandida === v.id ? '▼' : '▶'}
        </button>
      ),
    },
    {
      clave: 'numero',
      titulo: 'Número',
      ancho: 'minmax(140px, 1fr)',
      celda: (v) => (
        <div>
          <strong>{v.numero}</strong>
          {v.numero_factura && <div className="gs-exito vd-chico">{v.numero_factura}</div>}
        </div>
      ),
    },
    { clave: 'fecha', titulo: rango ? 'Fecha' : 'Hora', ancho: '90px', celda: (v) => (rango ? diaMesHora(v.fecha) : v.fecha ? horaDe(v.fecha) : '-') },
    {
      clave: 'tipo',
      titulo: 'Tipo',
      ancho: '170px',
      celda: (v) =>
        esPresupuesto(v) ? (
          <span className="gs-insignia" title="No es un documento de venta: no tomó productos ni dinero">
            {nombreDocumento(v).toUpperCase()}
          </span>
        ) : v.tipo_documento === 'FACTURA' ? (
          <span>
            <span className="gs-insignia azul" title="Factura electrónica autorizada por el SRI">
              FAC
            </span>
            {v.clave_acceso && (
              <span className="gs-insignia verde" title={`Clave: ${v.clave_acceso}`}>
                AUTORIZADA
              </span>
            )}
          </span>
        ) : (
          <span>
            <span className="gs-insignia" title="Nota de Venta (sin autorización SRI)">
              NV
            </span>
            {v.estado_sri === 'PENDIENTE' && (
              <span className="gs-insignia ambar" title="Esperando respuesta del SRI — usar botón SRI para reintentar">
                SRI PENDIENTE
              </span>
            )}
            {v.estado_sri === 'RECHAZADA' && (
              <span className="gs-insignia roja" title="SRI rechazó la emisión — revise los datos del cliente">
                SRI RECHAZADA
              </span>
            )}
          </span>
        ),
    },
    { clave: 'pago', titulo: 'Pago', ancho: '100px', celda: (v) => (esPresupuesto(v) ? '—' : etiquetaPago(v.forma_pago)) },
    { clave: 'total', titulo: 'Total', ancho: '90px', alinear: 'derecha', celda: (v) => <strong>{dinero(v.total)}</strong> },
    {
      clave: 'acciones',
      titulo: '',
      ancho: 'minmax(260px, 1.6fr)',
      celda: (v) => {
        const permite = accionesDeVenta(v);
        // A sales note becomes an invoice only while invoicing is set up.
        const verSri = permite.emitir_sri && (v.tipo_documento !== 'NOTA_VENTA' || facturacion);
        const parar = (f: () => void) => (e: MouseEvent) => {
          e.stopPropagation();
          f();
        };
        return (
          <div className="vd-acciones">
            {verSri && (
              <button
                type="button"
                className="btn btn-secundario btn-pequeno"
                disabled={a.ocupada === v.id}
                title={
                  v.estado_sri === 'RECHAZADA'
                    ? 'Reintentar emisión SRI — el SRI rechazó la última vez'
                    : v.estado_sri === 'PENDIENTE'
                      ? 'Reintentar consulta SRI — emisión en proceso'
                      : 'Emitir factura electrónica autorizada por el SRI'
                }
                onClick={parar(() => void a.pulsarSri(v))}
              >
                {a.ocupada === v.id ? '...' : 'SRI'}
              </button>
            )}
            {permite.documentos_sri && (
              <>
                {!seHaceEnEstaCaja('enviar_notificacion_sri') ? null : v.email_enviado === 1 ? (
                  <span className="gs-insignia verde" title="Email enviado">
                    Enviado
                  </span>
                ) : (
                  <button type="button" className="btn btn-secundario btn-pequeno vd-ambar" title="Enviar por email" onClick={parar(() => void a.email(v))}>
                    {a.ocupada === v.id ? '...' : 'Email'}
                  </button>
                )}
                {seHaceEnEstaCaja('obtener_xml_firmado') && (
                  <button type="button" className="btn btn-secundario btn-pequeno" title="Descargar XML firmado" onClick={parar(() => void a.descargarXml(v))}>
                    XML
                  </button>
                )}
                {seHaceEnEstaCaja('imprimir_ride') && (
                  <button type="button" className="btn btn-secundario btn-pequeno" title="Imprimir RIDE (PDF A4)" onClick={parar(() => void a.ride(v))}>
                    RIDE
                  </button>
                )}
                {puedeNc &&
                  permite.nota_credito &&
                  (devueltaToda(ncsDia, v) ? (
                    <span className="gs-insignia roja" title="Ya tiene nota de crédito por el total">
                      NC
                    </span>
                  ) : (
                    <button
                      type="button"
                      className="btn btn-borde-peligro btn-pequeno"
                      title="Crear Nota de Crédito"
                      onClick={parar(() => onDevolver({ modo: 'nc', id: v.id ?? 0, numero: v.numero_factura || v.numero }))}
                    >
                      NC
                    </button>
                  ))}
              </>
            )}
            {puedeNc && permite.anular && (
              <button type="button" className="btn btn-borde-peligro btn-pequeno" title="Anular la venta completa y reintegrar stock" onClick={parar(() => onAnular(v))}>
                🗑 Anular
              </button>
            )}
            {puedeNc && permite.devolver && (
              <>
                {devueltaToda(ncsDia, v) ? (
                  <span className="gs-insignia ambar" title="Todo lo vendido en esta venta ya fue devuelto">
                    ↩ Devuelto
                  </span>
                ) : (
                  <button
                    type="button"
                    className="btn btn-secundario btn-pequeno"
                    title="Devolver productos (parcial o total) y reponer al stock"
                    onClick={parar(() => onDevolver({ modo: 'devolucion', id: v.id ?? 0, numero: v.numero }))}
                  >
                    ↩ Devolver
                  </button>
                )}
              </>
            )}
            {v.anulada === 1 && (
              <span className="gs-insignia roja" title={v.observacion || 'Anulada'}>
                🗑 Anulada
              </span>
            )}
            <button type="button" className="btn btn-fantasma btn-pequeno" onClick={parar(() => void a.reimprimir(v))}>
              {usarPdf ? 'PDF' : 'Impr.'}
            </button>
          </div>
        );
      },
    },
  ];
}

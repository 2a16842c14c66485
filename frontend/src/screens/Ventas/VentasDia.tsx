// The sales of a day, a date range or the cashier's session: summary cards,
// charts and side panels, a table of the sales read for the range only (the
// server filters by date; a shop's whole history is never loaded), the
// sale's detail, voids, credit notes and returns, and electronic invoicing
// of sales notes one by one or in a batch.
// The data and the actions on a sale each live in their own hook, the table's
// columns, summary, side panel and tabs in their own files; this file puts
// them together.
import { useMemo, useState } from 'react';
import type { Venta } from '../../api/comandos.gen';
import { useExportacionConAvance } from '../../api/exportacion';
import { useComando } from '../../api/useComando';
import { seHaceEnEstaCaja } from '../../app/permisos';
import { useSesion } from '../../app/sesion';
import { descargarRuta } from '../../components/archivos';
import BarraAvanceExportacion from '../../components/AvanceExportacion';
import BotonVerMas from '../../components/BotonVerMas';
import '../../components/gestion.css';
import SelectorPeriodo from '../../components/SelectorPeriodo';
import TablaVirtual from '../../components/TablaVirtual';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { useGuardarComo } from '../../components/useGuardarComo';
import { useConfig } from '../../store';
import { columnasVentas, type Devolucion } from './columnasVentas';
import DialogoNotaCredito from './DialogoNotaCredito';
import DetalleVenta from './DetalleVenta';
import { DialogoAnular, DialogoFormaPagoSri } from './DialogosVenta';
import InfoRapida from './InfoRapida';
import LateralVentas from './LateralVentas';
import LoteSri from './LoteSri';
import { PestanaNotasCredito } from './NotasCredito';
import { plural, ventasDePestana, type Pestana } from './reglasVentas';
import ResumenVentas from './ResumenVentas';
import { useAccionesVenta } from './useAccionesVenta';
import { useVentasDia } from './useVentasDia';
import VisorNotaCredito from './VisorNotaCredito';
import './Ventas.css';

const PESTANAS: [Pestana, string][] = [
  ['COMPLETADA', 'Ventas'],
  ['sin_autorizar', '🟡 Sin autorizar SRI'],
  ['BORRADOR', 'Borradores'],
  ['COTIZACION', 'Cotizaciones'],
  ['GUIA_REMISION', 'Notas Entrega'],
  ['nc', 'N. Crédito'],
  ['TODOS', 'Todos'],
];

export default function VentasDia() {
  const { esAdmin, tienePermiso } = useSesion();
  const { toastExito, toastError, toastWarning } = useToast();
  const { confirmar, preguntar, dialogo } = useDialogos();
  const d = useVentasDia(esAdmin);
  const { desde, hasta, rango, filas, cajaId, cargar } = d;
  const [pestana, setPestana] = useState<Pestana>('COMPLETADA');
  const [soloSesion, setSoloSesion] = useState(false);
  // The shared settings: a change saved elsewhere shows here without reloading.
  const config = useConfig();
  const usarPdf = config.ticket_usar_pdf === '1';
  const facturacion = config.sri_certificado_cargado === '1' && config.sri_modulo_activo === '1';
  const [expandida, setExpandida] = useState<number | null>(null);
  const [detalle, setDetalle] = useState<number | null>(null);
  const [anular, setAnular] = useState<Venta | null>(null);
  const [devolver, setDevolver] = useState<Devolucion | null>(null);
  const [visorNc, setVisorNc] = useState<number | null>(null);
  const puedeNc = esAdmin || tienePermiso('crear_nota_credito');
  const { guardarComo, dialogoGuardar } = useGuardarComo();
  const { ejecutar } = useComando();
  const exportacion = useExportacionConAvance();
  // The back end writes the period's sales under the chosen name; the browser then saves it.
  const exportarCsv = async () => {
    const nombre = await guardarComo({
      nombre: rango ? `ventas-${desde}-a-${hasta}.csv` : `ventas-${desde}.csv`,
      filtros: [{ nombre: 'CSV', extensiones: ['csv'] }],
    });
    if (!nombre) return;
    const r = await exportacion.seguir(nombre, () =>
      ejecutar('exportar_ventas_csv', { fechaInicio: desde, fechaFin: hasta, ruta: nombre }, { local: true, exito: (msg) => msg, avisoError: 'Error al exportar: ' }),
    );
    if (r.ok) descargarRuta(nombre);
  };
  const acciones = useAccionesVenta({ usarPdf, cargar, releerFilas: d.releerFilas, confirmar, preguntar, toastExito, toastError, toastWarning });

  const mostradas = useMemo(() => ventasDePestana(filas, pestana, soloSesion, cajaId), [filas, pestana, soloSesion, cajaId]);
  const columnas = columnasVentas({
    rango,
    facturacion,
    usarPdf,
    puedeNc,
    ncsDia: d.ncsDia,
    expandida,
    onExpandir: (id) => setExpandida((x) => (x === id ? null : id)),
    acciones,
    onAnular: setAnular,
    onDevolver: setDevolver,
  });

  const expandidaVenta = filas.find((v) => v.id === expandida) ?? null;
  const conteo = pestana === 'nc' ? null : mostradas.length;

  return (
    <div className="gs-pagina vd-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">{esAdmin && rango ? 'Reporte de Ventas' : 'Ventas del Día'}</h1>
        {esAdmin && (
          <div className="gs-acciones">
            {/* The sales of a range are read at the main till only. */}
            {seHaceEnEstaCaja('listar_ventas_periodo') && <SelectorPeriodo desde={desde} hasta={hasta} onCambio={d.cambiarRango} />}
            <button type="button" className="btn btn-secundario" disabled={exportacion.avance !== null} onClick={() => void exportarCsv()}>
              CSV
            </button>
          </div>
        )}
      </div>
      <BarraAvanceExportacion avance={exportacion.avance} onCancelar={() => void exportacion.cancelar()} />
      {!rango && (
        <p className="gs-aviso info vd-aviso">
          ℹ Esta pantalla muestra <strong>todas las ventas del día</strong> sin importar las sesiones de caja. El cierre de caja solo cuenta desde su apertura, así que
          pueden no coincidir si se abrió/cerró caja varias veces.
        </p>
      )}
      <ResumenVentas esAdmin={esAdmin} resumen={d.resumen} periodo={d.periodo} porDia={d.porDia} masVendidos={d.masVendidos} />
      <div className="vd-cuerpo">
        <div className="vd-principal">
          <div className="gs-barra">
            <div className="gs-pestanas" role="tablist">
              {PESTANAS.filter(([k]) => k !== 'sin_autorizar' || (facturacion && seHaceEnEstaCaja('listar_ventas_sin_autorizar'))).map(([k, t]) => (
                <button key={k} type="button" role="tab" aria-selected={pestana === k} className={`gs-pestana ${pestana === k ? 'activa' : ''}`} onClick={() => setPestana(k)}>
                  {t}
                </button>
              ))}
            </div>
            {cajaId != null && pestana !== 'nc' && (
              <button
                type="button"
                className={`btn btn-pequeno ${soloSesion ? 'btn-primario' : 'btn-secundario vd-ambar'}`}
                title="Mostrar solo las ventas hechas desde que abrieron la caja actual"
                onClick={() => setSoloSesion((s) => !s)}
              >
                {soloSesion ? '✓ ' : ''}Solo sesión #{cajaId}
              </button>
            )}
            {conteo !== null && <span className="gs-secundario vd-conteo">{`${plural(conteo, 'registro')}${d.hayMas ? (conteo === 1 ? ' cargado' : ' cargados') : ''}`}</span>}
          </div>
          {pestana === 'nc' ? (
            <PestanaNotasCredito
              activa={esAdmin}
              desde={desde}
              hasta={hasta}
              rango={rango}
              onVerVenta={setDetalle}
              onVer={setVisorNc}
              lecturaDelDia={d.ncsDia}
            />
          ) : pestana === 'sin_autorizar' ? (
            <LoteSri desde={desde} hasta={hasta} onTerminado={() => void cargar()} />
          ) : (
            <>
              <div className="vd-tabla">
                <TablaVirtual
                  etiqueta="Ventas"
                  filas={mostradas}
                  columnas={columnas}
                  claveFila={(v) => v.id ?? v.numero}
                  altoFila={64}
                  alto={Math.min(560, 64 * Math.max(mostradas.length, 2) + 44)}
                  alPulsarFila={(v) => v.id != null && setDetalle(v.id)}
                  tituloFila="Haga clic para ver el detalle completo"
                  claseFila={(v) => (v.anulada ? 'vd-anulada' : undefined)}
                  vacio={`No hay ventas para ${rango ? 'este periodo' : 'esta fecha'}`}
                />
              </div>
              {d.hayMas && <BotonVerMas clase="vd-mas" leyendo={d.leyendoMas} onVerMas={() => void d.verMas()} />}
              {expandidaVenta && <InfoRapida venta={expandidaVenta} onDetalle={setDetalle} />}
            </>
          )}
        </div>
        <LateralVentas esAdmin={esAdmin} rango={rango} ncsDia={d.ncsDia} masVendidos={d.masVendidos} stockBajo={d.stockBajo} onCambio={() => void cargar()} />
      </div>
      {detalle != null && <DetalleVenta id={detalle} onCerrar={() => setDetalle(null)} />}
      {anular && (
        <DialogoAnular
          venta={anular}
          onCerrar={() => setAnular(null)}
          onHecho={() => {
            setAnular(null);
            void cargar();
          }}
        />
      )}
      {devolver && (
        <DialogoNotaCredito
          modo={devolver.modo}
          ventaId={devolver.id}
          numero={devolver.numero}
          onCerrar={() => setDevolver(null)}
          onHecho={() => {
            setDevolver(null);
            void cargar();
          }}
        />
      )}
      {visorNc != null && <VisorNotaCredito ncId={visorNc} onCerrar={() => setVisorNc(null)} />}
      {acciones.formaPagoPara && (
        <DialogoFormaPagoSri
          numero={acciones.formaPagoPara.numero}
          codigo={acciones.codigoSri}
          onCodigo={acciones.setCodigoSri}
          onCancelar={() => acciones.setFormaPagoPara(null)}
          onEmitir={acciones.emitirConFormaPago}
        />
      )}
      {dialogo}
      {dialogoGuardar}
    </div>
  );
}

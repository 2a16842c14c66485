// The batch of sales not yet authorised by the tax authority: the sales
// notes of the period (and, on demand, the rejected ones), chosen and sent in
// one batch of at most 50, with the result of each. A busy month holds tens of
// thousands of them: they are read a page at a time, oldest first.
import { useEffect, useState } from 'react';
import type { ResultadoLoteSri } from '../../api/comandos.gen';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';
import Dialogo from '../../components/Dialogo';
import { cantidad, dinero, etiquetaCodigo, fechaHora, periodo } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { Cifra } from './PiezasVentas';
import { sumaTotales } from './reglasVentas';

// Sales per page of the list.
const VENTAS_POR_PAGINA = 200;

export default function LoteSri({ desde, hasta, onTerminado }: { desde: string; hasta: string; onTerminado: () => void }) {
  const { toastExito, toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [rechazadas, setRechazadas] = useState(false);
  const [sel, setSel] = useState<number[]>([]);
  const [resultado, setResultado] = useState<ResultadoLoteSri | null>(null);

  const carga = usePaginas(
    'listar_ventas_sin_autorizar',
    { fechaDesde: desde, fechaHasta: hasta, incluirRechazadas: rechazadas },
    (v) => ({ despuesFecha: v.fecha, despuesId: v.id }),
    VENTAS_POR_PAGINA,
    { avisoError: 'Error: ' },
  );
  const enviando = carga.ocupada;
  // While a read is under way the list shows as loading; a failed read shows none.
  const lista = carga.cargando ? null : carga.error !== null ? [] : (carga.filas ?? []);
  // A new period or filter starts with nothing chosen.
  useEffect(() => setSel([]), [desde, hasta, rechazadas]);

  const todas = lista !== null && lista.length > 0 && sel.length === lista.length;
  const alternarTodas = () => setSel(todas ? [] : (lista ?? []).map((v) => v.id));
  const totalSel = sumaTotales((lista ?? []).filter((v) => sel.includes(v.id)));

  const enviar = async () => {
    if (sel.length === 0) return toastError('Seleccione al menos una venta');
    if (sel.length > 50) return toastError('Máximo 50 ventas por lote — desmarque algunas');
    const si = await confirmar({
      titulo: 'Enviar al SRI',
      mensaje: `¿Enviar ${sel.length} venta(s) al SRI para autorización?\n\nLas que el SRI autorice pasarán a ser Facturas electrónicas.\nLas que rechace seguirán como Notas de Venta y podrá reintentar.\n\nEl proceso es secuencial y puede tardar varios segundos por venta.`,
    });
    if (!si) return;
    // The list is read again once the batch is done.
    const envio = await carga.ejecutar('emitir_facturas_lote_sri', { ventaIds: sel });
    if (!envio.ok) return;
    const r = envio.datos;
    setResultado(r);
    setSel([]);
    const texto = `Lote terminado: ${r.exitosas} autorizadas, ${r.fallidas} rechazadas${r.pendientes > 0 ? `, ${r.pendientes} pendientes` : ''}`;
    if (r.exitosas > 0) toastExito(texto);
    else toastError(texto);
    onTerminado();
    window.dispatchEvent(new CustomEvent('sri-factura-emitida'));
  };

  return (
    <div data-testid="lote-sri">
      <div className="gs-aviso advertencia vd-bloque gs-barra">
        <div>
          <strong>🟡 Ventas sin autorizar por el SRI</strong>
          <div>
            Notas de Venta del periodo {periodo(desde, hasta)} que aún no son Facturas autorizadas. Seleccione las que quiera enviar al SRI por lote.
          </div>
        </div>
        <label className="gs-marca" style={{ marginLeft: 'auto' }}>
          <input type="checkbox" checked={rechazadas} onChange={(e) => setRechazadas(e.target.checked)} /> Incluir RECHAZADAS
        </label>
      </div>
      {lista === null ? (
        <p className="gs-secundario">Cargando...</p>
      ) : lista.length === 0 ? (
        <p className="gs-vacio">✓ Todas las ventas del periodo están autorizadas (o no hay ventas).</p>
      ) : (
        <>
          <div className="gs-barra vd-bloque">
            <button type="button" className="btn btn-secundario btn-pequeno" onClick={alternarTodas}>
              {todas ? 'Deseleccionar todas' : `Seleccionar todas (${lista.length})`}
            </button>
            <span>
              Seleccionadas: {sel.length}
              {sel.length > 0 ? ` · Total: ${dinero(totalSel)}` : ''}
            </span>
            <button type="button" className="btn btn-primario btn-pequeno" disabled={sel.length === 0 || enviando} onClick={() => void enviar()}>
              {enviando ? 'Enviando...' : `📤 Enviar ${sel.length} al SRI`}
            </button>
          </div>
          {enviando && <p className="gs-nota">Procesando lote... (0 de {sel.length})</p>}
          <div className="gs-marco-tabla" style={{ maxHeight: 420, overflow: 'auto' }}>
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>
                    <input type="checkbox" aria-label="Seleccionar todas" checked={todas} onChange={alternarTodas} />
                  </th>
                  <th>NÚMERO</th>
                  <th>FECHA</th>
                  <th>CLIENTE</th>
                  <th>ESTADO SRI</th>
                  <th className="num">TOTAL</th>
                </tr>
              </thead>
              <tbody>
                {lista.map((v) => {
                  const marcada = sel.includes(v.id);
                  return (
                    <tr key={v.id} className={marcada ? 'vd-marcada' : ''}>
                      <td>
                        <input
                          type="checkbox"
                          aria-label={`Seleccionar ${v.numero}`}
                          checked={marcada}
                          onChange={() => setSel((s) => (marcada ? s.filter((x) => x !== v.id) : [...s, v.id]))}
                        />
                      </td>
                      <td className="gs-negrita">{v.numero}</td>
                      <td>{fechaHora(v.fecha)}</td>
                      <td>{v.cliente_nombre || '—'}</td>
                      <td>
                        <span className={`gs-insignia ${v.estado_sri === 'RECHAZADA' ? 'roja' : v.estado_sri === 'PENDIENTE' ? 'ambar' : ''}`}>
                          {v.estado_sri === 'NO_APLICA' ? 'Sin intentar' : etiquetaCodigo(v.estado_sri)}
                        </span>
                      </td>
                      <td className="num">{dinero(v.total)}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
          {carga.hayMas && <BotonVerMas clase="vd-mas" leyendo={carga.leyendoMas} onVerMas={() => void carga.verMas()} />}
        </>
      )}
      {resultado && (
        <Dialogo
          titulo="Resultado del lote SRI"
          onCerrar={() => setResultado(null)}
          modal={false}
          ancho={600}
          botones={
            <button type="button" className="btn btn-primario" onClick={() => setResultado(null)}>
              Cerrar
            </button>
          }
        >
          <div className="vd-tarjetas">
            <Cifra etiqueta="Total" valor={cantidad(resultado.total)} />
            <Cifra etiqueta="Autorizadas" valor={String(resultado.exitosas)} clase="gs-exito" />
            <Cifra etiqueta="Pendientes" valor={String(resultado.pendientes)} clase="gs-advertencia" />
            <Cifra etiqueta="Rechazadas" valor={String(resultado.fallidas)} clase="gs-peligro" />
          </div>
          <div style={{ maxHeight: 300, overflow: 'auto' }}>
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Número</th>
                  <th>Resultado</th>
                  <th>Mensaje</th>
                </tr>
              </thead>
              <tbody>
                {resultado.detalles.map((d, i) => (
                  <tr key={i}>
                    <td>{d.numero}</td>
                    <td>{d.exito ? <span className="gs-insignia verde">✓ OK</span> : <span className="gs-insignia roja">✗ ERROR</span>}</td>
                    <td>{d.mensaje}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        </Dialogo>
      )}
      {dialogo}
    </div>
  );
}

// The monthly ATS report: generated for a chosen month, shown in figures and
// offered as an XML download.
import { useState } from 'react';
import { useComando, type ResultadoDe } from '../../api';
import { descargarArchivo } from '../../components/archivos';
import { useToast } from '../../components/Toast';
import { aniosAts, MESES, periodoAnterior } from './reglasContabilidad';
import { cantidad, dinero } from '../../components/formato';

export default function Ats() {
  const { toastExito } = useToast();
  const { ejecutar, ocupada: generando } = useComando();
  const inicial = periodoAnterior();
  const [anio, setAnio] = useState(inicial.anio);
  const [mes, setMes] = useState(inicial.mes);
  const [resultado, setResultado] = useState<ResultadoDe<'contabilidad_generar_ats'> | null>(null);

  const generar = async () => {
    setResultado(null);
    const r = await ejecutar(
      'contabilidad_generar_ats',
      { anio, mes },
      {
        avisoError: 'Error generando ATS: ',
        exito: (a) => `ATS ${mes}/${anio} generado: ${cantidad(a.total_compras)} compras, ${cantidad(a.total_ventas)} grupos de ventas, ${cantidad(a.total_anulados)} anulados`,
      },
    );
    if (r.ok) setResultado(r.datos);
  };

  const descargar = () => {
    if (!resultado) return;
    const nombre = `ATS_${resultado.anio}_${Number(resultado.mes)}.xml`;
    descargarArchivo(nombre, resultado.xml, 'application/xml');
    toastExito(`ATS descargado: ${nombre}`);
  };

  return (
    <div className="gs-tarjeta">
      <div className="gs-tarjeta-titulo">📊 Generador ATS Mensual</div>
      <p className="gs-nota">
        Genera el <b>Anexo Transaccional Simplificado</b> (XML) del mes seleccionado. Incluye todas las compras con sustento, ventas autorizadas,
        retenciones emitidas (bloque AIR) y comprobantes anulados.
        <br />
        El archivo resultante se sube al <b>DIMM Anexos</b> del portal del SRI.
      </p>
      <div className="gs-barra">
        <label className="gs-campo">
          Año
          <select aria-label="Año" value={anio} onChange={(e) => setAnio(Number(e.target.value))}>
            {aniosAts().map((a) => (
              <option key={a} value={a}>
                {a}
              </option>
            ))}
          </select>
        </label>
        <label className="gs-campo">
          Mes
          <select aria-label="Mes" value={mes} onChange={(e) => setMes(Number(e.target.value))}>
            {MESES.map((m, i) => (
              <option key={m} value={i + 1}>
                {`${String(i + 1).padStart(2, '0')} — ${m}`}
              </option>
            ))}
          </select>
        </label>
        <button type="button" className="btn btn-primario" disabled={generando} onClick={() => void generar()}>
          {generando ? '⏳ Generando...' : '🛠 Generar XML'}
        </button>
      </div>
      {resultado && (
        <div className="gs-seccion" data-testid="resultado-ats">
          <button type="button" className="btn btn-exito" onClick={descargar}>
            ⬇ Descargar XML
          </button>
          <div className="gs-cifras">
            <div className="gs-cifra">
              <span>Período</span>
              <b>{`${resultado.mes}/${resultado.anio}`}</b>
            </div>
            <div className="gs-cifra">
              <span>Compras</span>
              <b>{cantidad(resultado.total_compras)}</b>
            </div>
            <div className="gs-cifra">
              <span>Grupos de ventas</span>
              <b>{cantidad(resultado.total_ventas)}</b>
            </div>
            <div className="gs-cifra">
              <span>Anulados</span>
              <b>{cantidad(resultado.total_anulados)}</b>
            </div>
            <div className="gs-cifra">
              <span>Total ventas</span>
              <b>{dinero(resultado.valor_ventas)}</b>
            </div>
          </div>
          {resultado.avisos.length > 0 && (
            <div className="gs-nota" data-testid="avisos-ats">
              ⚠ <b>Revise antes de subirlo:</b> el SRI podría observar estos valores, aunque no rechaza el archivo.
              <ul>
                {resultado.avisos.map((a) => (
                  <li key={a}>{a}</li>
                ))}
              </ul>
            </div>
          )}
          <details>
            <summary>{`Ver XML generado (${cantidad(resultado.xml.length)} bytes)`}</summary>
            <pre className="texto-preformado">{resultado.xml}</pre>
          </details>
        </div>
      )}
      <p className="gs-nota">
        💡 <b>Importante:</b> el ATS solo incluye <b>facturas AUTORIZADAS</b> por el SRI del mes seleccionado y <b>compras formales</b> (con tipo de
        documento distinto de INFORMAL). Las notas de venta y los comprobantes informales no se reportan en ATS.
      </p>
    </div>
  );
}

// The closings of a period that did not balance: their totals, by cashier,
// and each closing with its reason and its reports.
import type { HistorialDescuadres } from '../../api/comandos.gen';
import { cantidad, dinero } from '../../components/formato';
import { corto } from './SesionesCaja';

interface Props {
  descuadres: HistorialDescuadres;
  onReimprimir: (id: number) => void;
  onPdf: (id: number) => void;
}

export default function DescuadresCaja({ descuadres, onReimprimir, onPdf }: Props) {
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 14 }}>
      <div className="gs-cifras">
        <div className="gs-cifra ambar">
          <div className="etiqueta">Cierres con descuadre</div>
          <div className="valor">{cantidad(descuadres.total_descuadrados)}</div>
        </div>
        <div className="gs-cifra roja">
          <div className="etiqueta">Total faltantes</div>
          <div className="valor gs-peligro">{dinero(descuadres.total_faltantes)}</div>
        </div>
        <div className="gs-cifra ambar">
          <div className="etiqueta">Total sobrantes</div>
          <div className="valor gs-advertencia">{dinero(descuadres.total_sobrantes)}</div>
        </div>
        <div className="gs-cifra">
          <div className="etiqueta">Neto</div>
          <div className={`valor ${descuadres.neto < 0 ? 'gs-peligro' : 'gs-exito'}`}>{dinero(descuadres.neto)}</div>
        </div>
      </div>
      {descuadres.por_usuario.length > 0 && (
        <>
          <b>Por cajero</b>
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>Cajero</th>
                <th className="num">Cierres con descuadre</th>
                <th className="num">Faltantes</th>
                <th className="num">Sobrantes</th>
                <th className="num">Neto</th>
              </tr>
            </thead>
            <tbody>
              {[...descuadres.por_usuario]
                .sort((a, b) => b.total_faltantes - a.total_faltantes)
                .map((u) => (
                  <tr key={u.usuario}>
                    <td>{u.usuario}</td>
                    <td className="num">{cantidad(u.total_cierres_descuadrados)}</td>
                    <td className="num">{dinero(u.total_faltantes)}</td>
                    <td className="num">{dinero(u.total_sobrantes)}</td>
                    <td className={`num ${u.diferencia_neta < 0 ? 'gs-peligro' : 'gs-exito'}`}>{dinero(u.diferencia_neta)}</td>
                  </tr>
                ))}
            </tbody>
          </table>
        </>
      )}
      <b>Detalle de cierres</b>
      {descuadres.cierres.length === 0 ? (
        <p className="gs-vacio">Sin cierres con descuadre en este período 🎉</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Fecha cierre</th>
              <th>Cajero</th>
              <th className="num">Inicial</th>
              <th className="num">Esperado</th>
              <th className="num">Contado</th>
              <th className="num">Diferencia</th>
              <th>Motivo</th>
              <th>Acciones</th>
            </tr>
          </thead>
          <tbody>
            {descuadres.cierres.map((c) => (
              <tr key={c.caja_id}>
                <td>{corto(c.fecha_cierre)}</td>
                <td>{c.usuario}</td>
                <td className="num">{dinero(c.monto_inicial)}</td>
                <td className="num">{dinero(c.monto_esperado)}</td>
                <td className="num">{dinero(c.monto_real ?? 0)}</td>
                <td className={`num ${(c.diferencia ?? 0) < 0 ? 'gs-peligro' : 'gs-advertencia'}`}>{dinero(c.diferencia ?? 0)}</td>
                <td>{c.motivo_descuadre || '(sin motivo)'}</td>
                <td>
                  <span className="gs-acciones">
                    <button
                      type="button"
                      className="btn btn-secundario gs-chico"
                      title="Reimprimir reporte de cierre en impresora térmica (se le preguntará si lo quiere resumido o detallado)"
                      onClick={() => onReimprimir(c.caja_id)}
                    >
                      🖨
                    </button>
                    <button type="button" className="btn btn-secundario gs-chico" title="Generar PDF A4 del reporte de cierre" onClick={() => onPdf(c.caja_id)}>
                      📄 PDF
                    </button>
                  </span>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

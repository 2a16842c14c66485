// The delivery notes of the period with what each one's state allows (the
// reply's actions say which).
import type { GuiaListada } from '../../api/comandos.gen';
import { diaMesHora, dinero } from '../../components/formato';
import { plural } from '../Ventas/reglasVentas';
import { COLOR, insignia } from './comunesGuias';
import { lecturasGuia } from './reglasGuias';

export interface AlElegirGuia {
  facturar: (g: GuiaListada) => void;
  recibir: (g: GuiaListada) => void;
  rechazar: (g: GuiaListada) => void;
  ver: (g: GuiaListada) => void;
  pdf: (g: GuiaListada) => void;
}

export default function TablaGuias({ filas, acciones }: { filas: readonly GuiaListada[]; acciones: AlElegirGuia }) {
  return (
    <div className="gs-tarjeta">
      <h3>
        Notas de Entrega <span className="gs-secundario">{plural(filas.length, 'registro')}</span>
      </h3>
      {filas.length === 0 ? (
        <p className="gs-vacio">No hay notas de entrega para este periodo</p>
      ) : (
        <table className="gs-tabla">
          <thead>
            <tr>
              <th>Número</th>
              <th>Fecha</th>
              <th>Cliente</th>
              <th className="num">Total</th>
              <th>Estado</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {filas.map((g) => {
              const e = (g.estado ?? '').toUpperCase();
              const op = lecturasGuia(g).operativo;
              return (
                <tr key={g.id}>
                  <td className="gs-negrita">{g.numero}</td>
                  <td>{diaMesHora(g.fecha)}</td>
                  <td>{g.cliente_nombre || 'Consumidor Final'}</td>
                  <td className="num">{dinero(g.total)}</td>
                  <td>
                    {insignia(e)} {g.despacho_estado && <span className={`gs-insignia ${COLOR[op.color]}`}>{op.texto}</span>}
                  </td>
                  <td className="vd-acciones">
                    {g.acciones.facturar && (
                      <button
                        type="button"
                        className="btn btn-exito btn-pequeno"
                        title="Convertir esta nota en una venta cobrada. Si aún no fue recibida, el stock se descuenta al facturar."
                        onClick={() => acciones.facturar(g)}
                      >
                        💰 Facturar
                      </button>
                    )}
                    {(g.acciones.recibir || g.acciones.rechazar) && (
                      <>
                        {g.acciones.recibir && (
                          <button
                            type="button"
                            className="btn btn-secundario btn-pequeno"
                            title="Registrar la recepción del cliente. Descuenta stock (soporta recepción parcial)."
                            onClick={() => acciones.recibir(g)}
                          >
                            Recibir
                          </button>
                        )}
                        {g.acciones.rechazar && (
                          <button type="button" className="btn btn-borde-peligro btn-pequeno" onClick={() => acciones.rechazar(g)}>
                            Rechazada
                          </button>
                        )}
                      </>
                    )}
                    <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => acciones.ver(g)}>
                      Ver
                    </button>
                    <button type="button" className="btn btn-fantasma btn-pequeno" onClick={() => acciones.pdf(g)}>
                      PDF
                    </button>
                    {(g.estado_sri ?? '').toUpperCase() === 'AUTORIZADA' && (
                      <span className="gs-exito" title="Esta nota tiene una Guía de Remisión autorizada por el SRI (ver en Contabilidad)">
                        ✓ Guía SRI
                      </span>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}

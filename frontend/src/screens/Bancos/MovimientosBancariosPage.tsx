// Bank movements: the money that went through the shop's bank accounts in a
// period (sales paid by transfer and the transfer parts of mixed sales, cash
// taken to the bank, supplier payments and collected credit), each opening
// into its detail with the voucher, and the verification of sale transfers.
import { Fragment } from 'react';
import BotonVerMas from '../../components/BotonVerMas';
import DepositosEnTransito from '../../components/DepositosEnTransito';
import { dinero } from '../../components/formato';
import '../../components/gestion.css';
import DetalleMovimiento from './DetalleMovimiento';
import { claveMovimiento, ESTADOS, fechaCorta, montoConSigno, TIPOS, type FiltroTipo, type PeriodoBanco } from './reglasBancos';
import { useMovimientosBancarios } from './useMovimientosBancarios';
import './Bancos.css';

const PERIODOS: { clave: PeriodoBanco; etiqueta: string }[] = [
  { clave: 'hoy', etiqueta: 'Hoy' },
  { clave: '7dias', etiqueta: 'Últimos 7 días' },
  { clave: 'mes', etiqueta: 'Este mes' },
  { clave: 'custom', etiqueta: 'Personalizado' },
];

const FILTROS_TIPO: { clave: FiltroTipo; etiqueta: string }[] = [
  { clave: '', etiqueta: 'Todos' },
  { clave: 'ventas', etiqueta: 'Ventas' },
  { clave: 'RETIRO_CAJA', etiqueta: 'Retiros caja' },
  { clave: 'PAGO_PROVEEDOR', etiqueta: 'Pagos proveedor' },
  { clave: 'COBRO_CREDITO', etiqueta: 'Cobros crédito' },
];

export default function MovimientosBancariosPage() {
  const {
    filtros: { periodo, desde, hasta, estado, bancoId, tipo },
    elegirPeriodo,
    setDesde,
    setHasta,
    setEstado,
    setBancoId,
    setTipo,
    bancos,
    movs,
    cargando,
    hayMas,
    leyendoMas,
    verMas,
    cifras,
    visibles,
    abierto,
    detalles,
    comprobantes,
    alternar,
    verificar,
    imagen,
    setImagen,
    dialogo,
  } = useMovimientosBancarios();

  const estadoFiltro = estado ? (ESTADOS[estado]?.filtro ?? estado) : '';

  return (
    <div className="gs-pagina" data-testid="movimientos-bancarios">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Movimientos Bancarios</h1>
      </div>
      <DepositosEnTransito compacto />

      <div className="gs-tarjeta mb-filtros">
        <div className="gs-barra">
          <span className="mb-rotulo">Periodo</span>
          <div className="gs-pestanas" role="group" aria-label="Periodo">
            {PERIODOS.map((p) => (
              <button key={p.clave} type="button" className={`gs-pestana${periodo === p.clave ? ' activa' : ''}`} aria-pressed={periodo === p.clave} onClick={() => elegirPeriodo(p.clave)}>
                {p.etiqueta}
              </button>
            ))}
          </div>
          {periodo === 'custom' && (
            <>
              <label className="mb-fecha">
                Desde <input className="gs-input" type="date" value={desde} onChange={(e) => setDesde(e.target.value)} />
              </label>
              <label className="mb-fecha">
                Hasta <input className="gs-input" type="date" value={hasta} onChange={(e) => setHasta(e.target.value)} />
              </label>
            </>
          )}
          <label className="mb-fecha mb-cuenta">
            Cuenta
            <select className="gs-select" value={bancoId ?? ''} onChange={(e) => setBancoId(e.target.value ? Number(e.target.value) : null)}>
              <option value="">Todas las cuentas</option>
              {bancos.map((b) => (
                <option key={b.id} value={b.id ?? ''}>
                  {b.nombre}
                </option>
              ))}
            </select>
          </label>
        </div>
      </div>

      <div className="gs-cifras" data-testid="cifras-bancos">
        <div className="gs-cifra verde">
          <div className="etiqueta">Ingresos</div>
          <div className="valor gs-exito">{dinero(cifras.ingresos)}</div>
        </div>
        <div className="gs-cifra roja">
          <div className="etiqueta">Egresos</div>
          <div className="valor gs-peligro">{dinero(cifras.egresos)}</div>
        </div>
        <div className={`gs-cifra ${cifras.neto >= 0 ? 'verde' : 'roja'}`}>
          <div className="etiqueta">Saldo neto</div>
          <div className={`valor ${cifras.neto >= 0 ? 'gs-exito' : 'gs-peligro'}`}>{dinero(cifras.neto)}</div>
        </div>
        {cifras.pendientes > 0 && (
          <div className="gs-cifra ambar" data-testid="cifra-por-verificar">
            <div className="etiqueta">⏱ Por verificar (fuera de los totales)</div>
            <div className="valor">{dinero(cifras.pendientes)}</div>
          </div>
        )}
        <div className="gs-cifra azul">
          <div className="etiqueta">Movimientos</div>
          <div className="valor">{cifras.cuenta}</div>
        </div>
      </div>

      <div className="gs-barra">
        <div className="gs-pestanas" role="group" aria-label="Tipo de movimiento">
          {FILTROS_TIPO.map((t) => (
            <button key={t.clave} type="button" className={`gs-pestana${tipo === t.clave ? ' activa' : ''}`} aria-pressed={tipo === t.clave} onClick={() => setTipo(t.clave)}>
              {t.etiqueta}
            </button>
          ))}
        </div>
      </div>
      {estado && (
        <div className="gs-aviso advertencia mb-filtro-estado" data-testid="filtro-estado">
          <span>⚠ Filtrando por estado:</span> <span className="gs-insignia ambar">{estadoFiltro}</span>
          <button type="button" className="btn btn-fantasma gs-chico" onClick={() => setEstado('')}>
            ✕ Quitar filtro
          </button>
        </div>
      )}

      <div className="gs-marco-tabla">
        <table className="gs-tabla mb-tabla" data-testid="tabla-movimientos">
          <thead>
            <tr>
              <th className="mb-expandir" />
              <th>Fecha</th>
              <th>Tipo</th>
              <th>Referencia</th>
              <th>Detalle</th>
              <th className="num">Monto</th>
              <th>Banco</th>
            </tr>
          </thead>
          <tbody>
            {cargando && movs.length === 0 ? (
              <tr>
                <td colSpan={7} className="gs-vacio">
                  Cargando...
                </td>
              </tr>
            ) : visibles.length === 0 ? (
              <tr>
                <td colSpan={7} className="gs-vacio">
                  No hay movimientos bancarios en este periodo
                </td>
              </tr>
            ) : (
              visibles.map((m) => {
                const k = claveMovimiento(m);
                const t = TIPOS[m.tipo];
                const e = m.pago_estado ? ESTADOS[m.pago_estado] : undefined;
                const d = detalles[k];
                return (
                  <Fragment key={k}>
                    <tr className={`mb-fila${abierto === k ? ' abierta' : ''}`} onClick={() => void alternar(m)} data-clave={k}>
                      <td className="mb-expandir">{abierto === k ? '▼' : '▶'}</td>
                      <td className="mb-nowrap">{fechaCorta(m.fecha)}</td>
                      <td>
                        <span className="mb-insignias">
                          <span className={`gs-insignia ${t?.clase ?? ''}`}>{t?.etiqueta ?? m.tipo}</span>
                          {e && <span className={`gs-insignia ${e.clase}`}>{e.etiqueta}</span>}
                          {m.tiene_comprobante ? <span title="Tiene comprobante">📎</span> : null}
                        </span>
                      </td>
                      <td>{m.referencia || '-'}</td>
                      <td>{m.detalle || '-'}</td>
                      <td className={`num gs-negrita ${m.monto >= 0 ? 'gs-exito' : 'gs-peligro'}`}>{montoConSigno(m.monto)}</td>
                      <td>{m.banco_nombre || '-'}</td>
                    </tr>
                    {abierto === k && (
                      <tr className="mb-detalle">
                        <td colSpan={7}>
                          {d ? (
                            <div className="mb-detalle-cuerpo">
                              <DetalleMovimiento m={m} d={d} comprobante={comprobantes[k]} onVerImagen={setImagen} onVerificar={(aprobar) => void verificar(m, aprobar)} />
                            </div>
                          ) : (
                            <span className="gs-secundario">Cargando detalle...</span>
                          )}
                        </td>
                      </tr>
                    )}
                  </Fragment>
                );
              })
            )}
          </tbody>
        </table>
        {hayMas && <BotonVerMas leyendo={leyendoMas} onVerMas={() => void verMas()} />}
      </div>
      {imagen && (
        <div className="mb-visor" onClick={() => setImagen(null)}>
          <img src={imagen} alt="Comprobante completo" />
          <button type="button" className="btn btn-secundario">
            × Cerrar
          </button>
        </div>
      )}
      {dialogo}
    </div>
  );
}

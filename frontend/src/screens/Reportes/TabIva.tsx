// The tab "Declaracion IVA": the month's VAT figures on "Calcular" only (the
// header's range plays no part), and their CSV. The year list offers the
// years that hold sales or purchases, as the VAT reply lists them: asked once
// when the tab opens (its figures stay hidden until "Calcular") and renewed
// by every calculation.
import { Fragment, useEffect, useState } from 'react';
import { useComando } from '../../api/useComando';
import { ahoraNegocio, dinero, periodo } from '../../components/formato';
import { BotonTrabajo, Girando, useExportador, useLento, type ContextoTab } from './comun';
import { aniosDeIva, csvIva, leerIva, MESES, nombreMes, type ReporteIva } from './reglasReportes';

function Fila({ concepto, monto, clase }: { concepto: string; monto: number; clase?: string }) {
  return (
    <div className={`rp-linea${clase ? ` ${clase}` : ''}`}>
      <span>{concepto}</span>
      <span className="rp-mono">{dinero(monto)}</span>
    </div>
  );
}

export default function TabIva({ ctx }: { ctx: ContextoTab }) {
  const ex = useExportador();
  const [hoy] = useState(() => ahoraNegocio());
  const [mes, setMes] = useState(hoy.getMonth() + 1);
  const [anio, setAnio] = useState(hoy.getFullYear());
  const [anios, setAnios] = useState<number[]>(() => [hoy.getFullYear()]);
  const [r, setR] = useState<ReporteIva | null>(null);
  // The present month's reply lists the years; without it the present year is
  // still offered.
  const inicial = useComando('reporte_iva_mensual', { anio: hoy.getFullYear(), mes: hoy.getMonth() + 1 });
  useEffect(() => {
    if (inicial.datos) setAnios(aniosDeIva(inicial.datos, hoy.getFullYear()));
  }, [inicial.datos, hoy]);
  const { ejecutar, ocupada: calculando } = useComando();
  const lento = useLento(calculando);
  const { registrarExport } = ctx;
  useEffect(() => registrarExport(null), [registrarExport]);

  const calcular = async () => {
    const x = await ejecutar('reporte_iva_mensual', { anio, mes });
    if (!x.ok) return;
    setR(leerIva(x.datos));
    setAnios(aniosDeIva(x.datos, ahoraNegocio().getFullYear()));
  };

  return (
    <div className="rp-iva">
      <div className="gs-barra">
        <label>
          Periodo:{' '}
          <select className="gs-input" aria-label="Mes" value={mes} onChange={(e) => setMes(Number(e.target.value))}>
            {MESES.map((m, i) => (
              <option key={m} value={i + 1}>
                {m}
              </option>
            ))}
          </select>
        </label>
        <select className="gs-input" aria-label="Año" value={anio} onChange={(e) => setAnio(Number(e.target.value))}>
          {anios.map((a) => (
            <option key={a} value={a}>
              {a}
            </option>
          ))}
        </select>
        <button type="button" className="btn btn-primario gs-chico" disabled={calculando} onClick={() => void calcular()}>
          {calculando ? (
            <>
              {lento && <Girando />} Calculando...
            </>
          ) : (
            'Calcular'
          )}
        </button>
        {r && (
          <BotonTrabajo
            onClick={() => {
              const c = csvIva(r);
              return ex.texto(c.nombre, c.texto);
            }}
          >
            Exportar CSV
          </BotonTrabajo>
        )}
      </div>
      {calculando ? (
        <p className="gs-vacio">Calculando...</p>
      ) : !r ? (
        <p className="gs-vacio">
          Seleccione un periodo y presione <strong>Calcular</strong> para generar el reporte de IVA mensual.
        </p>
      ) : (
        <div className="gs-tarjeta rp-iva-tarjeta">
          <div className="rp-iva-cabecera">
            <h3>{`Declaración de IVA - ${nombreMes(r.mes)} ${r.anio}`}</h3>
            <span className="gs-secundario">{`Periodo: ${periodo(r.fecha_desde, r.fecha_hasta, 'al')}`}</span>
          </div>
          {r.avisos.length > 0 && (
            <div className="gs-nota" data-testid="avisos-iva">
              ⚠ <b>Documentos que el SRI aún no ha resuelto:</b> no se cuentan en este mes hasta que el SRI los autorice.
              <ul>
                {r.avisos.map((a) => (
                  <li key={a}>{a}</li>
                ))}
              </ul>
            </div>
          )}
          <h4>VENTAS</h4>
          <Fila concepto="Ventas tarifa 0% (gravadas 0%)" monto={r.ventas_0} />
          {r.ventas_tarifas.map((l) => (
            <Fragment key={`v${l.tarifa}`}>
              <Fila concepto={`Ventas tarifa ${l.tarifa}% (base imponible)`} monto={l.base} />
              <Fila concepto={`IVA ${l.tarifa}% en ventas`} monto={l.iva} clase="rp-sangria" />
            </Fragment>
          ))}
          <Fila concepto="IVA cobrado en ventas (débito fiscal)" monto={r.iva_ventas} clase="rp-negrita" />
          <Fila concepto="(-) Notas de crédito base" monto={r.nc_base} clase="rp-sangria rp-ambar" />
          {r.nc_tarifas.map((l) => (
            <Fila key={`n${l.tarifa}`} concepto={`(-) Notas de crédito IVA ${l.tarifa}%`} monto={l.iva} clase="rp-sangria rp-ambar" />
          ))}
          <Fila concepto="(-) Notas de crédito IVA" monto={r.nc_iva} clase="rp-sangria rp-ambar" />
          <Fila concepto="IVA ventas neto" monto={r.iva_ventas_neto} clase="rp-negrita gs-exito" />
          <h4>COMPRAS</h4>
          <Fila concepto="Compras tarifa 0%" monto={r.compras_0} />
          {r.compras_tarifas.map((l) => (
            <Fragment key={`c${l.tarifa}`}>
              <Fila concepto={`Compras tarifa ${l.tarifa}% (base)`} monto={l.base} />
              <Fila concepto={`IVA ${l.tarifa}% en compras`} monto={l.iva} clase="rp-sangria" />
            </Fragment>
          ))}
          <Fila concepto="IVA pagado en compras (crédito tributario)" monto={r.iva_compras} clase="rp-negrita rp-azul" />
          <h4>RESUMEN</h4>
          <Fila concepto="Total ventas" monto={r.total_ventas} />
          <Fila concepto="Total compras" monto={r.total_compras} />
          <div className={`rp-iva-final ${r.iva_a_pagar > 0 ? 'gs-peligro' : 'gs-exito'}`} data-testid="iva-final">
            <strong>{r.iva_a_pagar > 0 ? 'IVA A PAGAR AL SRI' : 'CRÉDITO FISCAL A FAVOR'}</strong>
            <small>(IVA ventas neto - IVA compras)</small>
            <span className="rp-mono rp-grande">{dinero(Math.abs(r.iva_a_pagar))}</span>
          </div>
          <p className="gs-secundario">
            <strong>Nota:</strong> Este reporte es una ayuda para preparar su declaración mensual (Formulario 104 del SRI). Consulte con su contador antes de presentar al SRI.
          </p>
        </div>
      )}
    </div>
  );
}

// The electronic documents that do not come from a sale: the withholding-agent
// settings, withholding vouchers, delivery guides, purchase settlements, debit
// notes, and the monthly ATS report.
import { useEffect, useState } from 'react';
import { useComando, type ArgsDe, type NombreComando } from '../../api';
import { useSesion } from '../../app/sesion';
import '../../components/gestion.css';
import Ats from './Ats';
import GuiasSri from './GuiasSri';
import Liquidaciones from './Liquidaciones';
import NotasDebito from './NotasDebito';
import { codigosDe, TIPOS_CONTRIBUYENTE } from './reglasContabilidad';
import Retenciones from './Retenciones';

export type ConfigContable = ArgsDe<'contabilidad_guardar_config'>['config'];

type Pestana = 'config' | 'comprobantes' | 'guias' | 'liquidaciones' | 'notasdebito' | 'ats';

// A tab whose work only some users may do names the command that does it:
// the others are not offered the tab.
const PESTANAS: [Pestana, string, NombreComando?][] = [
  ['config', '⚙ Configuración', 'contabilidad_guardar_config'],
  ['comprobantes', '📋 Comprobantes emitidos', 'contabilidad_listar_retenciones'],
  ['guias', '🚚 Guías de Remisión', 'listar_guias_remision'],
  ['liquidaciones', '🧾 Liquidaciones de Compra', 'contabilidad_listar_liquidaciones_compra'],
  ['notasdebito', '➕ Notas de Débito', 'contabilidad_listar_notas_debito'],
  ['ats', '📊 Generador ATS', 'contabilidad_generar_ats'],
];

// An emptied text field is stored as null.
const textoONulo = (t: string) => (t === '' ? null : t);

function Configuracion({ inicial }: { inicial: ConfigContable }) {
  const { ejecutar, ocupada: guardando } = useComando();
  const [c, setC] = useState<ConfigContable>(inicial);
  const poner = (cambio: Partial<ConfigContable>) => setC((p) => ({ ...p, ...cambio }));
  const texto = (campo: keyof ConfigContable) => ({
    value: String(c[campo] ?? ''),
    onChange: (e: { target: { value: string } }) => poner({ [campo]: textoONulo(e.target.value) }),
  });

  const guardar = () => ejecutar('contabilidad_guardar_config', { config: c }, { exito: 'Configuración guardada' });

  return (
    <div className="gs-tarjeta">
      <div className="gs-tarjeta-titulo">Datos del Agente de Retención</div>
      <p className="gs-nota">
        <b>ℹ Configuración independiente del SRI principal.</b> Aquí solo los datos que lo identifican como <b>agente de retención</b> ante el SRI. El
        RUC, certificado y configuración base SRI siguen en <b>Configuración → SRI / Facturación electrónica</b>.
      </p>
      <label className="gs-marca">
        <input type="checkbox" checked={c.es_agente_retencion} onChange={(e) => poner({ es_agente_retencion: e.target.checked })} />
        Soy agente de retención designado por el SRI
      </label>
      <p className="gs-nota">Si está marcado, podrá registrar retenciones a sus proveedores y generar ATS.</p>
      {c.es_agente_retencion && (
        <>
          <div className="gs-rejilla">
            <label className="gs-campo">
              Resolución de designación
              <input placeholder="NAC-DNCRASC20-00000001" {...texto('resolucion_designacion')} />
            </label>
            <label className="gs-campo">
              Fecha de designación
              <input type="date" {...texto('fecha_designacion')} />
            </label>
            <label className="gs-campo">
              Tipo de contribuyente
              <select {...texto('tipo_contribuyente')}>
                <option value="">— Seleccionar —</option>
                {TIPOS_CONTRIBUYENTE.map(([v, e]) => (
                  <option key={v} value={v}>
                    {e}
                  </option>
                ))}
              </select>
            </label>
          </div>
          <label className="gs-marca">
            <input type="checkbox" checked={c.obligado_contabilidad} onChange={(e) => poner({ obligado_contabilidad: e.target.checked })} />
            Obligado a llevar contabilidad
          </label>
          <div className="gs-seccion">
            <h3>Códigos SRI por defecto</h3>
            <p className="gs-nota">Estos códigos se sugieren al registrar una retención (puede cambiarlos por cada caso).</p>
            <div className="gs-rejilla">
              <label className="gs-campo">
                Código RENTA default (Tabla 304)
                <select {...texto('codigo_retencion_renta_default')}>
                  <option value="">— Ninguno —</option>
                  {codigosDe('RENTA').map((k) => (
                    <option key={k.codigo} value={k.codigo}>
                      {k.etiqueta}
                    </option>
                  ))}
                </select>
              </label>
              <label className="gs-campo">
                Código IVA default (Tabla 21)
                <select {...texto('codigo_retencion_iva_default')}>
                  <option value="">— Ninguno —</option>
                  {codigosDe('IVA').map((k) => (
                    <option key={k.codigo} value={k.codigo}>
                      {k.etiqueta}
                    </option>
                  ))}
                </select>
              </label>
            </div>
          </div>
          <div className="gs-seccion">
            <h3>Datos del Contador (para ATS)</h3>
            <div className="gs-rejilla">
              <label className="gs-campo">
                RUC contador
                <input placeholder="13 dígitos" {...texto('contador_ruc')} />
              </label>
              <label className="gs-campo">
                Nombre completo del contador
                <input {...texto('contador_nombre')} />
              </label>
            </div>
          </div>
        </>
      )}
      <label className="gs-campo">
        Observaciones
        <textarea className="gs-textarea" {...texto('observacion')} />
      </label>
      <div className="gs-botones">
        <button type="button" className="btn btn-primario" disabled={guardando} onClick={() => void guardar()}>
          {guardando ? 'Guardando...' : 'Guardar configuración'}
        </button>
      </div>
    </div>
  );
}

export default function ContabilidadPage() {
  const { puede } = useSesion();
  const pestanas = PESTANAS.filter(([, , comando]) => !comando || puede(comando));
  const [pestana, setPestana] = useState<Pestana>(pestanas[0][0]);
  const configQ = useComando('contabilidad_obtener_config', {}, { avisoError: 'Error cargando configuración: ' });
  const config = configQ.datos ?? null;
  const { ejecutar } = configQ;

  useEffect(() => {
    // Sends the queued document e-mails; its outcome is not shown.
    void ejecutar('contabilidad_procesar_emails_doc', {}, { avisoError: null, releer: false });
  }, [ejecutar]);

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <h1 className="gs-titulo">Documentos Electrónicos SRI</h1>
      </div>
      <div className="gs-pestanas" role="tablist">
        {pestanas.map(([id, etiqueta]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={pestana === id}
            className={pestana === id ? 'gs-pestana activa' : 'gs-pestana'}
            onClick={() => setPestana(id)}
          >
            {etiqueta}
          </button>
        ))}
      </div>
      {pestana === 'config' && puede('contabilidad_guardar_config') && config && <Configuracion inicial={config} />}
      {pestana === 'comprobantes' && <Retenciones config={config} />}
      {pestana === 'guias' && <GuiasSri />}
      {pestana === 'liquidaciones' && <Liquidaciones />}
      {pestana === 'notasdebito' && <NotasDebito />}
      {pestana === 'ats' && puede('contabilidad_generar_ats') && <Ats />}
    </div>
  );
}

// The intake form, a side panel: customer (by name, cédula/RUC or the SRI
// look-up), equipment (type → brand → model from the catalogue, which grows
// from here), accessories, problem, technician, budget, promised date and
// warranty. Nothing typed is lost when the creation fails.
import { useState } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { GarantiaRapida, TecnicoSelector } from './CamposOrden';
import SeccionClienteOrden from './SeccionClienteOrden';
import SeccionEquipoOrden from './SeccionEquipoOrden';
import type { ContextoServicio } from './useServicioTecnico';
import { alternarAccesorio, tieneAccesorio, vocabulario } from './reglasServicio';

export function ordenNueva(): OrdenServicio {
  return {
    cliente_id: null,
    cliente_nombre: '',
    cliente_telefono: '',
    tipo_equipo: '',
    tipo_equipo_id: null,
    marca_id: null,
    modelo_id: null,
    equipo_descripcion: '',
    equipo_marca: '',
    equipo_modelo: '',
    equipo_serie: '',
    equipo_placa: '',
    equipo_kilometraje: null,
    equipo_kilometraje_intervalo: null,
    equipo_kilometraje_proximo: null,
    accesorios: '',
    problema_reportado: '',
    presupuesto: 0,
    garantia_dias: 0,
    estado: 'RECIBIDO',
  };
}

export default function FormularioOrden({ ctx, onCerrar, onCreada }: { ctx: ContextoServicio; onCerrar: () => void; onCreada: () => void }) {
  const { toastError } = useToast();
  const v = vocabulario(ctx.taller);
  const [o, setO] = useState<OrdenServicio>(ordenNueva);
  const { ejecutar, ocupada: creando } = useComando();

  const cambiar = (p: Partial<OrdenServicio>) => setO((x) => ({ ...x, ...p }));

  const crear = async () => {
    if (o.equipo_descripcion.trim() === '' || o.problema_reportado.trim() === '') return toastError('Equipo y problema son obligatorios');
    const r = await ejecutar('crear_orden_servicio', { orden: o }, { exito: 'Orden creada' });
    if (r.ok) onCreada();
  };

  return (
    <div className="modal-fondo st-fondo-lateral" onClick={onCerrar}>
      <aside className="st-lateral" role="dialog" aria-label={`Nueva ${v.orden}`} onClick={(e) => e.stopPropagation()}>
        <div className="modal-cabecera">
          <h2 className="modal-titulo">Nueva {v.orden}</h2>
          <button type="button" className="btn-x" title="Cerrar (Esc)" aria-label="Cerrar" onClick={onCerrar}>
            ×
          </button>
        </div>
        <div className="st-lateral-cuerpo">
          <SeccionClienteOrden o={o} cambiar={cambiar} />
          <SeccionEquipoOrden o={o} setO={setO} v={v} />

          <section className="gs-seccion">
            <h4>Accesorios incluidos</h4>
            <div className="gs-barra">
              {ctx.accesoriosComunes.map((a) => (
                <button key={a} type="button" className="btn-fantasma" onClick={() => cambiar({ accesorios: alternarAccesorio(o.accesorios, a) })}>
                  {tieneAccesorio(o.accesorios, a) ? `✓ ${a}` : `+ ${a}`}
                </button>
              ))}
            </div>
            <input aria-label="Accesorios incluidos" placeholder="Cargador, mochila, mouse..." value={o.accesorios ?? ''} onChange={(e) => cambiar({ accesorios: e.target.value })} />
          </section>

          <label className="gs-campo">
            Problema reportado *
            <textarea className="gs-textarea" rows={3} value={o.problema_reportado} onChange={(e) => cambiar({ problema_reportado: e.target.value })} />
          </label>

          <div className="gs-rejilla">
            <label className="gs-campo">
              Técnico asignado
              <TecnicoSelector ctx={ctx} valor={o.tecnico_id} onCambio={(id, nombre) => cambiar({ tecnico_id: id, tecnico_nombre: nombre })} />
            </label>
            <label className="gs-campo">
              Presupuesto inicial
              <input type="number" step="0.01" min={0} value={o.presupuesto ?? 0} onChange={(e) => cambiar({ presupuesto: Number(e.target.value) || 0 })} />
            </label>
            <label className="gs-campo">
              Fecha promesa
              <input type="datetime-local" value={o.fecha_promesa ?? ''} onChange={(e) => cambiar({ fecha_promesa: e.target.value || null })} />
            </label>
          </div>

          <section className="gs-seccion">
            <h4>🛡 Garantía del trabajo (días)</h4>
            <GarantiaRapida valor={o.garantia_dias ?? 0} onCambio={(d) => cambiar({ garantia_dias: d })} />
            <p className="gs-nota">Este valor se precarga al cobrar la orden y se imprime en el comprobante.</p>
          </section>
        </div>
        <div className="modal-botones">
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={creando} onClick={() => void crear()}>
            Crear {v.orden}
          </button>
        </div>
      </aside>
    </div>
  );
}

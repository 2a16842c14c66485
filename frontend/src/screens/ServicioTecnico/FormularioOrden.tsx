// The intake form, a side panel: customer (by name, cédula/RUC or the SRI
// look-up), equipment (type → brand → model from the catalogue, which grows
// from here), accessories, problem, technician, budget, promised date and
// warranty. Nothing typed is lost when the creation fails.
import { useEffect, useRef, useState } from 'react';
import type { Cliente, OrdenServicio } from '../../api/comandos.gen';
import { comando, mensajeError } from '../../bridge';
import { useToast } from '../../components/Toast';
import { crearMarca, crearModelo, crearTipo, listarMarcas, listarModelos, listarTipos, type MarcaEq, type ModeloEq, type TipoEq } from './catalogoEquipos';
import SelectorCatalogo from './SelectorCatalogo';
import type { ContextoServicio } from './ServicioTecnicoPage';
import {
  alternarAccesorio,
  DIAS_GARANTIA,
  diasGarantia,
  ejemploDescripcion,
  enteroONulo,
  esVehiculo,
  etiquetaDias,
  etiquetaModelo,
  identificacionCompleta,
  kilometrajeProximo,
  nombreModelo,
  nombreTipoEscrito,
  soloDigitos,
  tieneAccesorio,
  TIPOS_FIJOS,
  vocabulario,
} from './reglasServicio';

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

export function TecnicoSelector({ ctx, valor, onCambio }: { ctx: ContextoServicio; valor: number | null | undefined; onCambio: (id: number | null, nombre: string | null) => void }) {
  return (
    <select
      aria-label="Técnico asignado"
      value={valor ?? ''}
      onChange={(e) => {
        const id = e.target.value === '' ? null : Number(e.target.value);
        onCambio(id, ctx.tecnicos.find((t) => t.id === id)?.nombre ?? null);
      }}
    >
      <option value="">Sin asignar</option>
      {ctx.tecnicos.map((t) => (
        <option key={t.id} value={t.id}>
          {t.nombre}
        </option>
      ))}
    </select>
  );
}

export function GarantiaRapida({ valor, onCambio }: { valor: number; onCambio: (d: number) => void }) {
  return (
    <div className="st-garantia">
      <input type="number" min={0} max={365} aria-label="Garantía (días)" value={valor} onChange={(e) => onCambio(diasGarantia(e.target.value))} />
      <span>días</span>
      {DIAS_GARANTIA.map((d) => (
        <button key={d} type="button" className={`btn-fantasma${valor === d ? ' st-activo' : ''}`} onClick={() => onCambio(d)}>
          {etiquetaDias(d)}
        </button>
      ))}
    </div>
  );
}

export default function FormularioOrden({ ctx, onCerrar, onCreada }: { ctx: ContextoServicio; onCerrar: () => void; onCreada: () => void }) {
  const { toast, toastExito, toastError } = useToast();
  const v = vocabulario(ctx.taller);
  const [o, setO] = useState<OrdenServicio>(ordenNueva);
  const [identificacion, setIdentificacion] = useState('');
  const [sugerencias, setSugerencias] = useState<Cliente[]>([]);
  const [consultando, setConsultando] = useState(false);
  const [creando, setCreando] = useState(false);
  const [tipos, setTipos] = useState<TipoEq[]>([]);
  const [marcas, setMarcas] = useState<MarcaEq[]>([]);
  const [modelos, setModelos] = useState<ModeloEq[]>([]);
  const [tipoTexto, setTipoTexto] = useState('');
  const [marcaTexto, setMarcaTexto] = useState('');
  const [modeloTexto, setModeloTexto] = useState('');
  const busquedaNombre = useRef(0);

  const cambiar = (p: Partial<OrdenServicio>) => setO((x) => ({ ...x, ...p }));

  const cargarTipos = () => listarTipos().then(setTipos, () => {});
  useEffect(() => {
    void cargarTipos();
  }, []);
  useEffect(() => {
    if (o.tipo_equipo_id == null) return setMarcas([]);
    listarMarcas(o.tipo_equipo_id).then(setMarcas, () => setMarcas([]));
  }, [o.tipo_equipo_id]);
  useEffect(() => {
    if (o.marca_id == null) return setModelos([]);
    listarModelos(o.marca_id).then(setModelos, () => setModelos([]));
  }, [o.marca_id]);

  const tipo = tipos.find((t) => t.id === o.tipo_equipo_id) ?? null;
  const tipoNombre = tipo?.nombre ?? o.tipo_equipo ?? '';

  // ------------------------------------------------------------ customer

  const escribirNombre = (nombre: string) => {
    cambiar({ cliente_nombre: nombre, cliente_id: null });
    const vuelta = ++busquedaNombre.current;
    if (nombre.trim().length < 2) return setSugerencias([]);
    comando('buscar_clientes', { termino: nombre.trim() }).then(
      (l) => vuelta === busquedaNombre.current && setSugerencias(l.slice(0, 5)),
      () => {},
    );
  };

  const vincular = (c: Cliente) => {
    cambiar({ cliente_id: c.id ?? null, cliente_nombre: c.nombre, cliente_telefono: c.telefono ?? '' });
    setIdentificacion(c.identificacion ?? '');
    setSugerencias([]);
  };

  const escribirIdentificacion = (texto: string) => {
    const d = soloDigitos(texto);
    setIdentificacion(d);
    if (!identificacionCompleta(d)) return;
    comando('buscar_clientes', { termino: d }).then((l) => {
      const c = l.find((x) => x.identificacion === d);
      if (c) {
        vincular(c);
        toast(`Cliente cargado: ${c.nombre}`, 'info');
      }
    }, () => {});
  };

  const consultarSri = async () => {
    if (identificacion.length < 8) return toastError('Ingresa una cédula (10 dígitos) o RUC (13 dígitos) válida');
    setConsultando(true);
    try {
      const c = await comando('consultar_identificacion', { identificacion });
      cambiar({ cliente_id: c.id ?? null, cliente_nombre: c.nombre, cliente_telefono: c.telefono ?? '' });
      toastExito(`Cliente cargado del SRI: ${c.nombre}`);
    } catch (e) {
      toastError(mensajeError(e) || 'No se encontró información en el SRI');
    } finally {
      setConsultando(false);
    }
  };

  // ------------------------------------------------------------ mileage

  const cambiarKm = (p: { equipo_kilometraje?: number | null; equipo_kilometraje_intervalo?: number | null }) =>
    setO((x) => {
      const n = { ...x, ...p };
      return { ...n, equipo_kilometraje_proximo: kilometrajeProximo(n.equipo_kilometraje, n.equipo_kilometraje_intervalo, x.equipo_kilometraje_proximo) };
    });

  // ------------------------------------------------------------ create

  const crear = async () => {
    if (o.equipo_descripcion.trim() === '' || o.problema_reportado.trim() === '') return toastError('Equipo y problema son obligatorios');
    setCreando(true);
    try {
      await comando('crear_orden_servicio', { orden: o });
      toastExito('Orden creada');
      onCreada();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    } finally {
      setCreando(false);
    }
  };

  const requierePlaca = tipo?.requiere_placa === true;
  const requiereKm = tipo?.requiere_kilometraje === true;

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
          <section className="gs-seccion">
            <h4>
              Cliente{' '}
              {o.cliente_id != null && <span className="st-chip-catalogo">✓ vinculado al cliente #{o.cliente_id}</span>}
            </h4>
            <div className="st-sugerible">
              <input aria-label="Nombre del cliente" placeholder="Nombre del cliente" value={o.cliente_nombre ?? ''} onChange={(e) => escribirNombre(e.target.value)} />
              {o.cliente_id == null && sugerencias.length > 0 && (
                <div className="st-selector-lista" role="listbox" aria-label="Clientes">
                  {sugerencias.map((c) => (
                    <button key={c.id} type="button" role="option" aria-selected={false} className="st-selector-opcion" onClick={() => vincular(c)}>
                      {c.nombre} ({c.identificacion ?? ''})
                    </button>
                  ))}
                </div>
              )}
            </div>
            <div className="gs-barra">
              <input
                aria-label="Cédula / RUC"
                placeholder="Cédula / RUC"
                inputMode="numeric"
                value={identificacion}
                onChange={(e) => escribirIdentificacion(e.target.value)}
                onKeyDown={(e) => e.key === 'Enter' && identificacion.length >= 8 && void consultarSri()}
              />
              <input aria-label="Teléfono" placeholder="Teléfono" value={o.cliente_telefono ?? ''} onChange={(e) => cambiar({ cliente_telefono: e.target.value })} />
              <button type="button" className="btn btn-secundario" disabled={consultando || identificacion.length < 8} onClick={() => void consultarSri()}>
                {consultando ? '⏳' : '🔍 SRI'}
              </button>
            </div>
          </section>

          <section className="gs-seccion">
            {tipos.length === 0 ? (
              <>
                <h4>Tipo de {v.equipo}</h4>
                <div className="gs-barra">
                  {TIPOS_FIJOS.map((t) => (
                    <button
                      key={t.clave}
                      type="button"
                      aria-pressed={o.tipo_equipo === t.clave}
                      className={`btn btn-secundario${o.tipo_equipo === t.clave ? ' st-activo' : ''}`}
                      onClick={() => cambiar({ tipo_equipo: t.clave })}
                    >
                      {t.icono} {t.etiqueta}
                    </button>
                  ))}
                </div>
              </>
            ) : (
              <SelectorCatalogo
                etiqueta={`Tipo de ${v.equipo.toLowerCase()}`}
                requerido
                prueba="selector-tipo"
                opciones={tipos.map((t) => ({ id: t.id, nombre: t.nombre, texto: `${t.icono ?? ''} ${t.nombre}`.trim() }))}
                valorId={o.tipo_equipo_id ?? null}
                texto={tipoTexto}
                placeholder="Elige un tipo o escribe uno nuevo (Vehículo, Computadora...)"
                onEscribir={(t) => {
                  setTipoTexto(t);
                  cambiar({ tipo_equipo_id: null, tipo_equipo: nombreTipoEscrito(t), marca_id: null, modelo_id: null });
                }}
                onElegir={(op) => {
                  setTipoTexto(op.nombre);
                  setMarcaTexto('');
                  setModeloTexto('');
                  cambiar({ tipo_equipo_id: op.id, tipo_equipo: op.nombre, marca_id: null, modelo_id: null, equipo_marca: '', equipo_modelo: '' });
                }}
                onAgregar={async (nombre) => {
                  const id = await crearTipo(nombre);
                  await cargarTipos();
                  return id;
                }}
              />
            )}
          </section>

          <section className="gs-seccion">
            <label className="gs-campo">
              Descripción del {v.equipo.toLowerCase()} *
              <input placeholder={ejemploDescripcion(tipoNombre)} value={o.equipo_descripcion} onChange={(e) => cambiar({ equipo_descripcion: e.target.value })} />
            </label>
            <div className="gs-rejilla">
              <SelectorCatalogo
                etiqueta="Marca"
                prueba="selector-marca"
                opciones={marcas.map((m) => ({ id: m.id, nombre: m.nombre }))}
                valorId={o.marca_id ?? null}
                texto={marcaTexto}
                deshabilitado={o.tipo_equipo_id == null}
                placeholder={o.tipo_equipo_id == null ? 'Elige primero un tipo de equipo' : marcas.length > 0 ? 'Elige una marca o escribe una nueva' : 'Escribe una marca y agrégala'}
                onEscribir={(t) => {
                  setMarcaTexto(t);
                  cambiar({ marca_id: null, equipo_marca: t, modelo_id: null });
                }}
                onElegir={(op) => {
                  setMarcaTexto(op.nombre);
                  setModeloTexto('');
                  cambiar({ marca_id: op.id, equipo_marca: op.nombre, modelo_id: null, equipo_modelo: '' });
                }}
                onAgregar={
                  o.tipo_equipo_id == null
                    ? undefined
                    : async (nombre) => {
                        const tipoId = o.tipo_equipo_id!;
                        const id = await crearMarca(tipoId, nombre);
                        setMarcas(await listarMarcas(tipoId));
                        return id;
                      }
                }
              />
              <SelectorCatalogo
                etiqueta="Modelo"
                prueba="selector-modelo"
                opciones={modelos.map((m) => ({ id: m.id, nombre: m.nombre, texto: etiquetaModelo(m) }))}
                valorId={o.modelo_id ?? null}
                texto={modeloTexto}
                deshabilitado={o.marca_id == null}
                placeholder={o.marca_id == null ? 'Elige primero una marca' : modelos.length > 0 ? 'Elige un modelo o escribe uno nuevo' : 'Escribe un modelo y agrégalo'}
                onEscribir={(t) => {
                  setModeloTexto(t);
                  cambiar({ modelo_id: null, equipo_modelo: nombreModelo(t) });
                }}
                onElegir={(op) => {
                  setModeloTexto(op.texto ?? op.nombre);
                  cambiar({ modelo_id: op.id, equipo_modelo: nombreModelo(op.texto ?? op.nombre) });
                }}
                onAgregar={
                  o.marca_id == null
                    ? undefined
                    : async (nombre) => {
                        const marcaId = o.marca_id!;
                        const id = await crearModelo(marcaId, nombre);
                        setModelos(await listarModelos(marcaId));
                        return id;
                      }
                }
              />
            </div>
            <label className="gs-campo">
              {esVehiculo(tipoNombre) ? 'Chasis / VIN' : 'Serie'}
              {tipo?.requiere_serie ? ' *' : ''}
              <input value={o.equipo_serie ?? ''} onChange={(e) => cambiar({ equipo_serie: e.target.value })} />
            </label>
            {(requierePlaca || requiereKm) && (
              <div className="gs-rejilla st-resaltado">
                {requierePlaca && (
                  <label className="gs-campo">
                    Placa *
                    <input value={o.equipo_placa ?? ''} onChange={(e) => cambiar({ equipo_placa: e.target.value.toUpperCase() })} />
                  </label>
                )}
                {requiereKm && (
                  <>
                    <label className="gs-campo">
                      Kilometraje actual
                      <input inputMode="numeric" value={o.equipo_kilometraje ?? ''} onChange={(e) => cambiarKm({ equipo_kilometraje: enteroONulo(e.target.value) })} />
                    </label>
                    <label className="gs-campo" title="Cada cuántos km se recomienda mantenimiento">
                      Cada (km)
                      <input
                        inputMode="numeric"
                        placeholder="Ej: 5000"
                        value={o.equipo_kilometraje_intervalo ?? ''}
                        onChange={(e) => cambiarKm({ equipo_kilometraje_intervalo: enteroONulo(e.target.value) })}
                      />
                    </label>
                    <label className="gs-campo" title="Calculado automáticamente. Editable si necesitas un valor distinto.">
                      Próximo (auto)
                      <input inputMode="numeric" value={o.equipo_kilometraje_proximo ?? ''} onChange={(e) => cambiar({ equipo_kilometraje_proximo: enteroONulo(e.target.value) })} />
                    </label>
                  </>
                )}
              </div>
            )}
          </section>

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

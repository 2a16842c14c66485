// The service settings dialog: the legend printed at the foot of every order,
// and the equipment catalogue as a tree of types, brands and models with how
// many orders use each. Deleting only deactivates: orders keep showing them.
import { useEffect, useState } from 'react';
import type { NodoTipo, TipoEquipo } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useSesion } from '../../app/sesion';
import Dialogo from '../../components/Dialogo';
import { useDialogos } from '../../components/useDialogos';
import { useTiposEquipo } from './catalogoEquipos';
import FormTipo from './FormTipo';
import { enteroONulo, etiquetaModelo } from './reglasServicio';

const TIPO_NUEVO: TipoEquipo = { nombre: '', icono: '🔧', requiere_placa: false, requiere_kilometraje: false, requiere_serie: false, orden: 0, activo: true };

export default function ConfiguracionServicio({ onCerrar }: { onCerrar: () => void }) {
  const { confirmar, preguntar, dialogo } = useDialogos();
  const arbolLeido = useComando('st_listar_arbol_completo', {}, { avisoError: 'Error: ' });
  const arbol = arbolLeido.datos ?? null;
  // The stored types, for their place in the list when one is edited.
  const { tipos, recargar: recargarTipos } = useTiposEquipo();
  const config = useComando('obtener_config', {});
  const [leyenda, setLeyenda] = useState('');
  const [leyendaGuardada, setLeyendaGuardada] = useState('');
  useEffect(() => {
    if (!config.datos) return;
    setLeyenda(config.datos.leyenda_orden_servicio ?? '');
    setLeyendaGuardada(config.datos.leyenda_orden_servicio ?? '');
  }, [config.datos]);
  // The legend is a shop setting: the others read it.
  const puedeGuardarLeyenda = useSesion().puede('guardar_config');
  const [abiertos, setAbiertos] = useState<Set<string>>(new Set());
  const [form, setForm] = useState<TipoEquipo | null>(null);

  const cargarArbol = () => {
    arbolLeido.recargar();
    recargarTipos();
  };

  const alternar = (k: string) =>
    setAbiertos((s) => {
      const n = new Set(s);
      if (n.has(k)) n.delete(k);
      else n.add(k);
      return n;
    });

  const guardarLeyenda = async () => {
    const r = await config.ejecutar('guardar_config', { configs: { leyenda_orden_servicio: leyenda } }, { exito: 'Leyenda guardada', avisoError: '', releer: false });
    if (r.ok) setLeyendaGuardada(leyenda);
  };

  // A change to the catalogue: told as the back end says, and the tree read again.
  const cambiarArbol: typeof arbolLeido.ejecutar = async (...a) => {
    const r = await arbolLeido.ejecutar(...a);
    if (r.ok) recargarTipos();
    return r;
  };

  const nuevaMarca = async (tipoId: number) => {
    const nombre = await preguntar('Nueva marca', 'Nombre de la nueva marca:');
    if (nombre === null || nombre.trim() === '') return;
    await cambiarArbol('st_crear_marca', { marca: { tipo_equipo_id: tipoId, nombre: nombre.trim(), activo: true } }, { exito: 'Marca creada', avisoError: '' });
  };

  const nuevoModelo = async (marcaId: number) => {
    const nombre = await preguntar('Nuevo modelo', 'Nombre del nuevo modelo:');
    if (nombre === null || nombre.trim() === '') return;
    const anio = await preguntar('Nuevo modelo', 'Año desde (opcional, dejar vacío para sin año):');
    const desde = anio === null || anio.trim() === '' ? null : enteroONulo(anio);
    await cambiarArbol(
      'st_crear_modelo',
      { modelo: { marca_id: marcaId, nombre: nombre.trim(), anio_desde: desde, anio_hasta: null, activo: true } },
      { exito: 'Modelo creado', avisoError: '' },
    );
  };

  const eliminarTipo = async (t: NodoTipo) => {
    const mensaje =
      t.ordenes_count > 0
        ? `"${t.nombre}" tiene ${t.ordenes_count} orden(es) asociada(s). Al eliminar, las órdenes seguirán visibles pero ya no podrá usarse para nuevas. ¿Continuar?`
        : `¿Eliminar "${t.nombre}"?`;
    if (!(await confirmar({ titulo: 'Eliminar tipo', mensaje, peligro: true }))) return;
    await cambiarArbol('st_eliminar_tipo_equipo', { id: t.id }, { exito: 'Eliminado', avisoError: '' });
  };

  const eliminarMarca = async (m: NodoTipo['marcas'][number]) => {
    const mensaje = `¿Eliminar marca "${m.nombre}"?${m.ordenes_count > 0 ? ` (${m.ordenes_count} órdenes asociadas seguirán visibles)` : ''}`;
    if (!(await confirmar({ titulo: 'Eliminar marca', mensaje, peligro: true }))) return;
    await cambiarArbol('st_eliminar_marca', { id: m.id }, { exito: 'Marca eliminada', avisoError: '' });
  };

  const eliminarModelo = async (m: NodoTipo['marcas'][number]['modelos'][number]) => {
    const mensaje = `¿Eliminar modelo "${m.nombre}"?${m.ordenes_count > 0 ? ` (${m.ordenes_count} órdenes asociadas)` : ''}`;
    if (!(await confirmar({ titulo: 'Eliminar modelo', mensaje, peligro: true }))) return;
    await cambiarArbol('st_eliminar_modelo', { id: m.id }, { exito: 'Modelo eliminado', avisoError: '' });
  };

  return (
    <>
      <Dialogo
        titulo="⚙ Configuración Servicio Técnico"
        onCerrar={onCerrar}
        botonCerrar
        ancho={760}
      >
        <p className="gs-subtitulo">Tipos de equipo · Marcas · Modelos (jerárquico)</p>
        <section className="gs-seccion">
          <h4>📜 Leyenda / pie de la orden impresa</h4>
          <textarea
            className="gs-textarea st-ancho-total"
            rows={4}
            aria-label="Leyenda de la orden"
            placeholder={'El equipo no retirado en 30 días se considera abandonado.\nGarantía de 30 días sobre el trabajo realizado.\nPrecios incluyen IVA.'}
            value={leyenda}
            readOnly={!puedeGuardarLeyenda}
            onChange={(e) => setLeyenda(e.target.value)}
          />
          {puedeGuardarLeyenda && leyenda !== leyendaGuardada && (
            <button type="button" className="btn btn-primario" onClick={() => void guardarLeyenda()}>
              Guardar cambios
            </button>
          )}
          <p className="gs-nota">Se imprime al final de cada orden (sobre la firma del cliente). También editable desde Configuración → Servicio Técnico.</p>
        </section>
        <section className="gs-seccion" data-testid="arbol-catalogo">
          <div className="gs-barra">
            <h4>🌳 Catálogo: tipos · marcas · modelos</h4>
            <button type="button" className="btn btn-secundario" data-action="nuevo" onClick={() => setForm(TIPO_NUEVO)}>
              + Nuevo tipo de equipo
            </button>
          </div>
          {arbol === null ? (
            <p className="gs-vacio">Cargando...</p>
          ) : arbol.length === 0 ? (
            <p className="gs-vacio">Aún no hay tipos de equipo. Cree uno para empezar.</p>
          ) : (
            arbol.map((t) => (
              <div key={t.id} data-testid="nodo-tipo">
                <div className="st-arbol-fila" onClick={() => alternar(`t-${t.id}`)}>
                  <span>{abiertos.has(`t-${t.id}`) ? '▼' : '▶'}</span>
                  <span className="st-crece">
                    {t.icono} <strong>{t.nombre}</strong>{' '}
                    <span className="st-tenue">
                      {t.marcas.length} marca(s) · {t.ordenes_count} orden(es)
                    </span>
                  </span>
                  <button
                    type="button"
                    className="btn-fantasma"
                    onClick={(e) => {
                      e.stopPropagation();
                      const guardado = tipos.find((x) => x.id === t.id);
                      setForm({
                        id: t.id,
                        nombre: t.nombre,
                        icono: t.icono,
                        requiere_placa: t.requiere_placa,
                        requiere_kilometraje: t.requiere_kilometraje,
                        requiere_serie: t.requiere_serie,
                        orden: guardado?.orden ?? 0,
                        activo: true,
                      });
                    }}
                  >
                    Editar
                  </button>
                  <button
                    type="button"
                    className="btn-x"
                    aria-label={`Eliminar ${t.nombre}`}
                    onClick={(e) => {
                      e.stopPropagation();
                      void eliminarTipo(t);
                    }}
                  >
                    ×
                  </button>
                </div>
                {abiertos.has(`t-${t.id}`) && (
                  <div className="st-sangria">
                    <button type="button" className="btn-fantasma" onClick={() => void nuevaMarca(t.id)}>
                      + Marca
                    </button>
                    {t.marcas.length === 0 && <p className="st-tenue">Sin marcas</p>}
                    {t.marcas.map((m) => (
                      <div key={m.id} data-testid="nodo-marca">
                        <div className="st-arbol-fila" onClick={() => alternar(`m-${m.id}`)}>
                          <span>{abiertos.has(`m-${m.id}`) ? '▼' : '▶'}</span>
                          <span className="st-crece">
                            {m.nombre} <span className="st-tenue">{m.modelos.length} modelos</span>
                          </span>
                          <button
                            type="button"
                            className="btn-x"
                            aria-label={`Eliminar marca ${m.nombre}`}
                            onClick={(e) => {
                              e.stopPropagation();
                              void eliminarMarca(m);
                            }}
                          >
                            ×
                          </button>
                        </div>
                        {abiertos.has(`m-${m.id}`) && (
                          <div className="st-sangria">
                            <button type="button" className="btn-fantasma" onClick={() => void nuevoModelo(m.id)}>
                              + Modelo
                            </button>
                            {m.modelos.length === 0 && <p className="st-tenue">Sin modelos</p>}
                            {m.modelos.map((mo) => (
                              <div key={mo.id} className="st-arbol-fila" data-testid="nodo-modelo">
                                <span className="st-crece">
                                  {etiquetaModelo(mo)} <span className="st-tenue">{mo.ordenes_count} órd</span>
                                </span>
                                <button type="button" className="btn-x" aria-label={`Eliminar modelo ${mo.nombre}`} onClick={() => void eliminarModelo(mo)}>
                                  ×
                                </button>
                              </div>
                            ))}
                          </div>
                        )}
                      </div>
                    ))}
                  </div>
                )}
              </div>
            ))
          )}
        </section>
      </Dialogo>
      {form && (
        <FormTipo
          inicial={form}
          onCerrar={() => setForm(null)}
          onGuardado={() => {
            setForm(null);
            cargarArbol();
          }}
        />
      )}
      {dialogo}
    </>
  );
}

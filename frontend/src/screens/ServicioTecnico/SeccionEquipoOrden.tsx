// The equipment of a new order: its type, brand and model from the
// catalogue (which grows from here), its description, serial, plate and
// mileage as its type asks.
import { useState } from 'react';
import type { OrdenServicio } from '../../api/comandos.gen';
import { useMarcas, useModelos, useTiposEquipo } from './catalogoEquipos';
import SelectorCatalogo from './SelectorCatalogo';
import {
  ejemploDescripcion,
  enteroONulo,
  esVehiculo,
  etiquetaModelo,
  kilometrajeProximo,
  nombreModelo,
  nombreTipoEscrito,
  TIPOS_FIJOS,
  type Vocabulario,
} from './reglasServicio';

interface Props {
  o: OrdenServicio;
  setO: (f: (o: OrdenServicio) => OrdenServicio) => void;
  v: Vocabulario;
}

export default function SeccionEquipoOrden({ o, setO, v }: Props) {
  const { tipos, agregar: agregarTipo } = useTiposEquipo();
  const { marcas, agregar: agregarMarca } = useMarcas(o.tipo_equipo_id);
  const { modelos, agregar: agregarModelo } = useModelos(o.marca_id);
  const [tipoTexto, setTipoTexto] = useState('');
  const [marcaTexto, setMarcaTexto] = useState('');
  const [modeloTexto, setModeloTexto] = useState('');

  const cambiar = (p: Partial<OrdenServicio>) => setO((x) => ({ ...x, ...p }));
  const cambiarKm = (p: { equipo_kilometraje?: number | null; equipo_kilometraje_intervalo?: number | null }) =>
    setO((x) => {
      const n = { ...x, ...p };
      return { ...n, equipo_kilometraje_proximo: kilometrajeProximo(n.equipo_kilometraje, n.equipo_kilometraje_intervalo, x.equipo_kilometraje_proximo) };
    });

  const tipo = tipos.find((t) => t.id === o.tipo_equipo_id) ?? null;
  const tipoNombre = tipo?.nombre ?? o.tipo_equipo ?? '';
  const requierePlaca = tipo?.requiere_placa === true;
  const requiereKm = tipo?.requiere_kilometraje === true;

  return (
    <>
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
            placeholder="Elija un tipo o escriba uno nuevo (Vehículo, Computadora...)"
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
            onAgregar={agregarTipo}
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
            placeholder={o.tipo_equipo_id == null ? 'Elija primero un tipo de equipo' : marcas.length > 0 ? 'Elija una marca o escriba una nueva' : 'Escriba una marca y agréguela'}
            onEscribir={(t) => {
              setMarcaTexto(t);
              cambiar({ marca_id: null, equipo_marca: t, modelo_id: null });
            }}
            onElegir={(op) => {
              setMarcaTexto(op.nombre);
              setModeloTexto('');
              cambiar({ marca_id: op.id, equipo_marca: op.nombre, modelo_id: null, equipo_modelo: '' });
            }}
            onAgregar={o.tipo_equipo_id == null ? undefined : agregarMarca}
          />
          <SelectorCatalogo
            etiqueta="Modelo"
            prueba="selector-modelo"
            opciones={modelos.map((m) => ({ id: m.id, nombre: m.nombre, texto: etiquetaModelo(m) }))}
            valorId={o.modelo_id ?? null}
            texto={modeloTexto}
            deshabilitado={o.marca_id == null}
            placeholder={o.marca_id == null ? 'Elija primero una marca' : modelos.length > 0 ? 'Elija un modelo o escriba uno nuevo' : 'Escriba un modelo y agréguelo'}
            onEscribir={(t) => {
              setModeloTexto(t);
              cambiar({ modelo_id: null, equipo_modelo: nombreModelo(t) });
            }}
            onElegir={(op) => {
              setModeloTexto(op.texto ?? op.nombre);
              cambiar({ modelo_id: op.id, equipo_modelo: nombreModelo(op.texto ?? op.nombre) });
            }}
            onAgregar={o.marca_id == null ? undefined : agregarModelo}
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
                <label className="gs-campo" title="Calculado automáticamente. Editable si necesita un valor distinto.">
                  Próximo (auto)
                  <input inputMode="numeric" value={o.equipo_kilometraje_proximo ?? ''} onChange={(e) => cambiar({ equipo_kilometraje_proximo: enteroONulo(e.target.value) })} />
                </label>
              </>
            )}
          </div>
        )}
      </section>
    </>
  );
}

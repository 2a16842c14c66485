// The restaurant's set-up, for administrators: the zones of the dining room
// with their colours, and the tables in them with their seats.
import { useState } from 'react';
import { useComando } from '../../api';
import type { Mesa, MesaEstado, Zona } from '../../api/restaurante';
import Dialogo from '../../components/Dialogo';
import '../../components/gestion.css';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { colorNuevaZona, leerCapacidad, PALETA_ZONAS, propuestaMesa } from './reglasRestaurante';
import './Restaurante.css';
import { etiquetaCodigo } from '../../components/formato';

function DialogoZona({ inicial, onGuardada, onCerrar }: { inicial: Zona; onGuardada: () => void; onCerrar: () => void }) {
  const { toastError } = useToast();
  const { ejecutar, ocupada: guardando } = useComando();
  const [z, setZ] = useState(inicial);
  const guardar = async () => {
    const nombre = z.nombre.trim();
    if (nombre === '') {
      toastError('Nombre requerido');
      return;
    }
    const r =
      z.id != null
        ? await ejecutar('rest_actualizar_zona', { zona: { ...z, nombre } }, { avisoError: '', exito: 'Zona actualizada' })
        : await ejecutar('rest_crear_zona', { zona: { nombre, color: z.color, orden: z.orden, activa: z.activa } }, { avisoError: '', exito: 'Zona creada' });
    if (r.ok) onGuardada();
  };
  return (
    <Dialogo
      titulo={z.id != null ? 'Editar zona' : 'Nueva zona'}
      onCerrar={onCerrar}
      ancho={420}
      botones={
        <>
          <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={guardando} onClick={() => void guardar()}>
            Guardar
          </button>
        </>
      }
    >
      <label className="gs-campo">
        Nombre
        <input className="gs-input rs-toque" autoFocus placeholder="Salón, Terraza, Barra..." value={z.nombre} onChange={(e) => setZ({ ...z, nombre: e.target.value })} />
      </label>
      <div className="gs-campo">
        Color
        <div className="rs-paleta" role="radiogroup" aria-label="Color">
          {PALETA_ZONAS.map((c) => (
            <button
              key={c}
              type="button"
              role="radio"
              aria-checked={z.color === c}
              aria-label={c}
              className={`rs-muestra${z.color === c ? ' elegida' : ''}`}
              style={{ background: c }}
              onClick={() => setZ({ ...z, color: c })}
            />
          ))}
        </div>
      </div>
    </Dialogo>
  );
}

function DialogoMesa({ inicial, zonas, onGuardada, onCerrar }: { inicial: Mesa; zonas: Zona[]; onGuardada: () => void; onCerrar: () => void }) {
  const { toastError } = useToast();
  const { ejecutar, ocupada: guardando } = useComando();
  const [m, setM] = useState(inicial);
  const [capacidad, setCapacidad] = useState(String(inicial.capacidad));
  const guardar = async () => {
    const nombre = m.nombre.trim();
    if (nombre === '') {
      toastError('Nombre requerido');
      return;
    }
    const mesa: Mesa = { ...m, nombre, zona_id: m.zona_id ?? null, capacidad: leerCapacidad(capacidad) };
    const r =
      m.id != null
        ? await ejecutar('rest_actualizar_mesa', { mesa }, { avisoError: '', exito: 'Mesa actualizada' })
        : await ejecutar('rest_crear_mesa', { mesa: { ...mesa, id: null } }, { avisoError: '', exito: 'Mesa creada' });
    if (r.ok) onGuardada();
  };
  return (
    <Dialogo
      titulo={m.id != null ? 'Editar mesa' : 'Nueva mesa'}
      onCerrar={onCerrar}
      ancho={420}
      botones={
        <>
          <button type="button" className="btn btn-secundario rs-toque" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario rs-toque" disabled={guardando} onClick={() => void guardar()}>
            Guardar
          </button>
        </>
      }
    >
      <label className="gs-campo">
        Nombre
        <input className="gs-input rs-toque" autoFocus placeholder="Mesa 1, Barra-1..." value={m.nombre} onChange={(e) => setM({ ...m, nombre: e.target.value })} />
      </label>
      <label className="gs-campo">
        Zona
        <select className="gs-select rs-toque" value={m.zona_id ?? ''} onChange={(e) => setM({ ...m, zona_id: e.target.value === '' ? null : Number(e.target.value) })}>
          <option value="">— Sin zona —</option>
          {zonas.map((z) => (
            <option key={z.id} value={z.id ?? ''}>
              {z.nombre}
            </option>
          ))}
        </select>
      </label>
      <label className="gs-campo">
        Capacidad (personas)
        <input className="gs-input rs-toque" type="number" min={1} max={50} value={capacidad} onChange={(e) => setCapacidad(e.target.value)} />
      </label>
    </Dialogo>
  );
}

export default function ConfigMesasPage() {
  const { confirmar, dialogo } = useDialogos();
  const { ejecutar } = useComando();
  const zonasC = useComando('rest_listar_zonas');
  const mesasC = useComando('rest_listar_mesas_con_estado');
  const [zona, setZona] = useState<Zona | null>(null);
  const [mesa, setMesa] = useState<Mesa | null>(null);

  const recargar = () => {
    zonasC.recargar();
    mesasC.recargar();
  };
  const error = zonasC.error ?? mesasC.error;
  const zonas = zonasC.datos;
  const mesas = mesasC.datos;

  if (zonas === undefined || mesas === undefined) {
    return (
      <div className="gs-pagina">
        {error !== null ? <div className="gs-aviso peligro">Error: {error}</div> : <div className="gs-vacio">Cargando configuración...</div>}
      </div>
    );
  }

  const mesasDe = (id: number | null | undefined) => mesas.filter((m) => m.zona_id === id).length;

  const eliminarZona = async (z: Zona) => {
    const n = mesasDe(z.id);
    const mensaje = n > 0 ? `Esta zona tiene ${n} mesa(s). ¿Desactivarla? Las mesas quedarán sin zona pero seguirán activas.` : `¿Eliminar zona "${z.nombre}"?`;
    if (!(await confirmar({ titulo: 'Eliminar zona', mensaje, peligro: true, textoConfirmar: 'Eliminar' }))) return;
    const r = await ejecutar('rest_eliminar_zona', { id: z.id ?? 0 }, { avisoError: '', exito: 'Zona eliminada' });
    if (r.ok) recargar();
  };

  const eliminarMesa = async (m: MesaEstado) => {
    if (!(await confirmar({ titulo: 'Eliminar mesa', mensaje: `¿Eliminar "${m.nombre}"?`, peligro: true, textoConfirmar: 'Eliminar' }))) return;
    const r = await ejecutar('rest_eliminar_mesa', { id: m.id }, { avisoError: '', exito: 'Mesa eliminada' });
    if (r.ok) recargar();
  };

  const guardada = () => {
    setZona(null);
    setMesa(null);
    recargar();
  };

  return (
    <div className="gs-pagina">
      <div className="gs-cabecera">
        <div>
          <h1 className="gs-titulo">Configuración Restaurante</h1>
          <div className="gs-subtitulo">Defina las zonas y mesas de su negocio.</div>
        </div>
      </div>

      <section className="gs-tarjeta" aria-label="Zonas">
        <div className="rs-tarjeta-cabeza">
          <h3>Zonas ({zonas.length})</h3>
          <button
            type="button"
            className="btn btn-primario rs-toque"
            data-action={zonas.length === 0 ? 'nuevo' : undefined}
            onClick={() => setZona({ id: null, nombre: '', color: colorNuevaZona(zonas.length), orden: zonas.length, activa: true })}
          >
            + Nueva
          </button>
        </div>
        {zonas.length === 0 ? (
          <div className="gs-vacio">Sin zonas. Cree una para empezar.</div>
        ) : (
          <div className="rs-zonas">
            {zonas.map((z) => (
              <div key={z.id} className="rs-zona" data-testid="zona">
                <span className="rs-muestra chica" style={{ background: z.color }} />
                <span className="rs-zona-nombre">{z.nombre}</span>
                <span className="gs-nota">{mesasDe(z.id)} mesa(s)</span>
                <button type="button" className="btn btn-fantasma rs-toque" title="Editar" aria-label={`Editar zona ${z.nombre}`} onClick={() => setZona(z)}>
                  ✎
                </button>
                <button type="button" className="btn btn-fantasma rs-toque" title="Eliminar" aria-label={`Eliminar zona ${z.nombre}`} onClick={() => void eliminarZona(z)}>
                  🗑
                </button>
              </div>
            ))}
          </div>
        )}
      </section>

      <section className="gs-tarjeta" aria-label="Mesas">
        <div className="rs-tarjeta-cabeza">
          <h3>Mesas ({mesas.length})</h3>
          <button
            type="button"
            className="btn btn-primario rs-toque"
            data-action="nuevo"
            disabled={zonas.length === 0}
            title={zonas.length === 0 ? 'Cree una zona primero' : undefined}
            onClick={() => setMesa({ id: null, ...propuestaMesa(mesas, zonas) })}
          >
            + Nueva mesa
          </button>
        </div>
        {mesas.length === 0 ? (
          <div className="gs-vacio">Sin mesas configuradas.</div>
        ) : (
          <div className="gs-marco-tabla">
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Mesa</th>
                  <th>Zona</th>
                  <th>Capacidad</th>
                  <th>Estado</th>
                  <th>Acciones</th>
                </tr>
              </thead>
              <tbody>
                {mesas.map((m) => (
                  <tr key={m.id} data-testid="fila-mesa" data-mesa={m.nombre}>
                    <td>{m.nombre}</td>
                    <td>
                      {m.zona_nombre ? (
                        <>
                          <span className="rs-punto" style={{ background: m.zona_color ?? 'var(--text-3)' }} /> {m.zona_nombre}
                        </>
                      ) : (
                        <i>Sin zona</i>
                      )}
                    </td>
                    <td>{m.capacidad} pax</td>
                    <td>
                      <span className={`gs-insignia ${m.estado === 'LIBRE' ? 'verde' : 'ambar'}`}>{etiquetaCodigo(m.estado)}</span>
                    </td>
                    <td>
                      <button
                        type="button"
                        className="btn btn-fantasma rs-toque"
                        title="Editar"
                        aria-label={`Editar ${m.nombre}`}
                        onClick={() => setMesa({ id: m.id, zona_id: m.zona_id ?? null, nombre: m.nombre, capacidad: m.capacidad, orden: m.orden, activa: true })}
                      >
                        ✎
                      </button>
                      <button
                        type="button"
                        className="btn btn-fantasma rs-toque"
                        title="Eliminar"
                        aria-label={`Eliminar ${m.nombre}`}
                        disabled={!m.acciones?.eliminar}
                        onClick={() => void eliminarMesa(m)}
                      >
                        🗑
                      </button>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </section>
      {zona && <DialogoZona inicial={zona} onGuardada={guardada} onCerrar={() => setZona(null)} />}
      {mesa && <DialogoMesa inicial={mesa} zonas={zonas} onGuardada={guardada} onCerrar={() => setMesa(null)} />}
      {dialogo}
    </div>
  );
}

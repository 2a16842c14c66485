// The users: how they sign in, new users with a PIN and a role, renaming,
// PIN and password changes, taking users out of service and back, and the
// permissions of cashiers and technicians.
import { Users } from 'lucide-react';
import { useEffect, useState } from 'react';
import type { ArgsDe } from '../../api/comandos';
import type { Usuario } from '../../api/comandos.gen';
import { useComando, type OpcionesEjecutar } from '../../api/useComando';
import { obtenerPermisosDisponibles, type PermisoDisponible } from '../../api/usuarios';
import Tarjeta from '../../components/Tarjeta';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';

const SECCIONES = [
  { grupo: 'CORE', titulo: 'POS Escritorio', nota: '' },
  { grupo: 'RESTAURANTE', titulo: '🍽 Módulo Restaurante', nota: 'Permisos del módulo restaurante (mesas, cocina, dividir cuenta...)' },
  { grupo: 'APP_MOVIL', titulo: '📱 App Móvil', nota: 'Permisos para la app móvil de meseros / vendedores / inventario' },
];

const ROLES: Record<string, string> = { ADMIN: 'Administrador', CAJERO: 'Cajero', TECNICO: 'Técnico' };

// A user's permission object; an unreadable text grants nothing.
export function leerPermisos(texto: string): Record<string, boolean> {
  try {
    const v: unknown = JSON.parse(texto);
    if (v === null || typeof v !== 'object' || Array.isArray(v)) return {};
    const out: Record<string, boolean> = {};
    for (const [k, x] of Object.entries(v)) out[k] = x === true;
    return out;
  } catch {
    return {};
  }
}

// PIN fields take digits only, up to six.
const soloDigitos = (t: string) => /^\d{0,6}$/.test(t);

type Modo = { id: number; tipo: 'nombre' | 'pin' | 'password' | 'permisos' } | null;

export default function TarjetaUsuarios(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  const lista = useComando('listar_usuarios');
  const usuarios = lista.datos ?? [];
  const [catalogo, setCatalogo] = useState<PermisoDisponible[]>([]);
  const [nuevo, setNuevo] = useState<{ nombre: string; pin: string; rol: string } | null>(null);
  const [modo, setModo] = useState<Modo>(null);
  const [texto, setTexto] = useState('');
  const [permisos, setPermisos] = useState<Record<string, boolean>>({});

  useEffect(() => {
    obtenerPermisosDisponibles().then(setCatalogo, () => {});
  }, []);

  const abrir = (id: number, tipo: 'nombre' | 'pin' | 'password' | 'permisos', inicial = '') => {
    setModo({ id, tipo });
    setTexto(inicial);
  };
  const cerrar = () => {
    setModo(null);
    setTexto('');
  };

  // A change to a user: its notice, and the list read again unless only a
  // secret changed (`releer: false`). Answers whether it was made.
  const cambiarUsuario = async (cambio: ArgsDe<'actualizar_usuario'>, opciones: OpcionesEjecutar) =>
    (await lista.ejecutar('actualizar_usuario', cambio, opciones)).ok;

  const crear = async () => {
    if (!nuevo) return;
    const r = await lista.ejecutar('crear_usuario', { usuario: { nombre: nuevo.nombre, pin: nuevo.pin, rol: nuevo.rol } }, { exito: 'Cajero creado' });
    if (r.ok) setNuevo(null);
  };

  // The PIN goes as typed, an empty one too: the back end refuses what is not
  // a PIN, and the person reads why.
  const guardarPin = async (u: Usuario) => {
    if (await cambiarUsuario({ id: u.id, pin: texto }, { exito: 'PIN actualizado', releer: false })) cerrar();
  };

  const renombrar = async (u: Usuario) => {
    if (await cambiarUsuario({ id: u.id, nombre: texto.trim().toUpperCase() }, { exito: 'Nombre actualizado' })) cerrar();
  };

  const editorPermisos = (u: Usuario) => (
    <div className="cfg-permisos" data-testid={`permisos-${u.id}`}>
      <strong className="cfg-permisos-titulo">Permisos de {u.nombre}</strong>
      {SECCIONES.map((s) => {
        const entradas = catalogo.filter((p) => p.grupo === s.grupo);
        if (entradas.length === 0) return null;
        return (
          <div key={s.grupo} className="cfg-permisos-seccion">
            <div className="cfg-permisos-seccion-titulo">{s.titulo}</div>
            {s.nota && <p className="cfg-ayuda">{s.nota}</p>}
            <div className="cfg-permisos-rejilla">
              {entradas.map((p) => (
                <label key={p.clave} className="cfg-casilla">
                  <input
                    type="checkbox"
                    checked={permisos[p.clave] === true}
                    onChange={(e) => setPermisos((x) => ({ ...x, [p.clave]: e.target.checked }))}
                  />
                  <span>{p.etiqueta}</span>
                </label>
              ))}
            </div>
          </div>
        );
      })}
      <div className="cfg-botones">
        <button
          type="button"
          className="btn btn-primario btn-chico"
          onClick={async () => {
            if (await cambiarUsuario({ id: u.id, permisos: JSON.stringify(permisos) }, { exito: 'Permisos actualizados' })) cerrar();
          }}
        >
          Guardar
        </button>
        <button type="button" className="btn btn-secundario btn-chico" onClick={cerrar}>
          Cancelar
        </button>
      </div>
    </div>
  );

  const fila = (u: Usuario) => {
    const en = (tipo: string) => modo?.id === u.id && modo.tipo === tipo;
    return (
      <li key={u.id} className={`cfg-usuario${u.activo ? '' : ' inactivo'}`} data-testid={`usuario-${u.nombre}`}>
        <div className="cfg-item">
          <div className="cfg-avatar" aria-hidden="true">
            {u.nombre.slice(0, 1)}
          </div>
          <div className="cfg-item-textos">
            {en('nombre') ? (
              <div className="cfg-con-boton">
                <input
                  className="cfg-input"
                  aria-label="Nuevo nombre"
                  autoFocus
                  value={texto}
                  onChange={(e) => setTexto(e.target.value)}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter') void renombrar(u);
                    if (e.key === 'Escape') cerrar();
                  }}
                />
                <button
                  type="button"
                  className="btn btn-primario btn-chico"
                  onClick={() => void renombrar(u)}
                >
                  OK
                </button>
                <button type="button" className="btn-x" aria-label="Cancelar" onClick={cerrar}>
                  ×
                </button>
              </div>
            ) : (
              <button type="button" className="cfg-nombre" title="Cambiar nombre" onClick={() => abrir(u.id, 'nombre', u.nombre)}>
                {u.nombre} <span aria-hidden="true">✎</span>
              </button>
            )}
            <span className="cfg-item-detalle">
              <span className={`cfg-insignia${u.rol === 'ADMIN' ? ' cfg-insignia-primaria' : ''}`}>{ROLES[u.rol] ?? u.rol}</span>
              {!u.activo && <span className="cfg-insignia cfg-insignia-peligro">INACTIVO</span>}
            </span>
          </div>
          <div className="cfg-botones">
            {(u.rol === 'CAJERO' || u.rol === 'TECNICO') && (
              <button
                type="button"
                className={`btn btn-secundario btn-chico${en('permisos') ? ' activo' : ''}`}
                onClick={() => {
                  if (en('permisos')) cerrar();
                  else {
                    setPermisos(leerPermisos(u.permisos));
                    abrir(u.id, 'permisos');
                  }
                }}
              >
                Permisos
              </button>
            )}
            <button type="button" className="btn btn-secundario btn-chico" onClick={() => abrir(u.id, 'pin')}>
              PIN
            </button>
            <button type="button" className="btn btn-secundario btn-chico" onClick={() => (en('password') ? cerrar() : abrir(u.id, 'password'))}>
              Contraseña
            </button>
            {u.activo ? (
              <button type="button" className="btn btn-texto-peligro btn-chico" onClick={() => void lista.ejecutar('eliminar_usuario', { id: u.id }, { exito: 'Cajero desactivado' })}>
                Desactivar
              </button>
            ) : (
              <button type="button" className="btn btn-secundario btn-chico" onClick={() => void cambiarUsuario({ id: u.id, activo: true }, { exito: 'Cajero activado' })}>
                Activar
              </button>
            )}
          </div>
        </div>
        {en('pin') && (
          <div className="cfg-subformulario">
            <input
              className="cfg-input"
              type="password"
              inputMode="numeric"
              autoComplete="off"
              aria-label="Nuevo PIN"
              placeholder="Nuevo PIN"
              maxLength={6}
              autoFocus
              value={texto}
              onChange={(e) => soloDigitos(e.target.value) && setTexto(e.target.value)}
              onKeyDown={(e) => e.key === 'Enter' && void guardarPin(u)}
            />
            <button type="button" className="btn btn-primario btn-chico" onClick={() => void guardarPin(u)}>
              OK
            </button>
            <button type="button" className="btn-x" aria-label="Cancelar" onClick={cerrar}>
              x
            </button>
          </div>
        )}
        {en('password') && (
          <div className="cfg-subformulario">
            <input
              className="cfg-input"
              type="password"
              autoComplete="new-password"
              aria-label="Nueva contrasena"
              placeholder="Nueva contrasena (min 6 caracteres)"
              autoFocus
              value={texto}
              onChange={(e) => setTexto(e.target.value)}
            />
            <button
              type="button"
              className="btn btn-primario btn-chico"
              onClick={async () => {
                const r = await lista.ejecutar('cambiar_password', { usuarioId: u.id, password: texto }, { exito: 'Contraseña actualizada', releer: false });
                if (r.ok) cerrar();
              }}
            >
              Guardar
            </button>
            <button type="button" className="btn btn-secundario btn-chico" onClick={cerrar}>
              Cancelar
            </button>
          </div>
        )}
        {en('permisos') && editorPermisos(u)}
      </li>
    );
  };

  return (
    <Tarjeta
      id="cfg-usuarios"
      icono={<Users size={18} />}
      titulo="Cajeros"
      intro="Usuarios que inician sesión en este punto de venta."
      acciones={
        <button type="button" className="btn btn-primario btn-chico" data-action="nuevo" onClick={() => setNuevo({ nombre: '', pin: '', rol: 'CAJERO' })}>
          + Nuevo
        </button>
      }
    >
      <div className="interruptor cfg-fila-selector">
        <span className="interruptor-textos">
          <span className="interruptor-etiqueta">Modo de inicio de sesion</span>
        </span>
        <select
          className="cfg-select"
          aria-label="Modo de inicio de sesion"
          value={aj.valor('modo_login', 'pin')}
          onChange={(e) => void guardarYa('modo_login', e.target.value, 'Modo de login actualizado')}
        >
          <option value="pin">Solo PIN (rapido)</option>
          <option value="password">Solo Contraseña (seguro)</option>
          <option value="ambos">PIN o Contraseña (flexible)</option>
        </select>
      </div>

      {nuevo && (
        <div className="cfg-caja cfg-nuevo-usuario">
          <div className="cfg-rejilla cfg-rejilla-3">
            <label className="cfg-campo">
              <span>Nombre del cajero</span>
              <input autoFocus value={nuevo.nombre} onChange={(e) => setNuevo({ ...nuevo, nombre: e.target.value })} />
            </label>
            <label className="cfg-campo">
              <span>PIN (4-6 digitos)</span>
              <input
                type="password"
                inputMode="numeric"
                autoComplete="off"
                maxLength={6}
                value={nuevo.pin}
                onChange={(e) => soloDigitos(e.target.value) && setNuevo({ ...nuevo, pin: e.target.value })}
              />
            </label>
            <label className="cfg-campo">
              <span>Rol</span>
              <select value={nuevo.rol} onChange={(e) => setNuevo({ ...nuevo, rol: e.target.value })}>
                <option value="CAJERO">Cajero</option>
                <option value="ADMIN">Administrador</option>
                {encendido(aj.valor('modulo_servicio_tecnico')) && <option value="TECNICO">Técnico</option>}
              </select>
            </label>
          </div>
          <div className="cfg-botones">
            <button type="button" className="btn btn-primario btn-chico" onClick={() => void crear()}>
              Crear
            </button>
            <button type="button" className="btn btn-secundario btn-chico" onClick={() => setNuevo(null)}>
              Cancelar
            </button>
          </div>
        </div>
      )}

      {usuarios.length === 0 ? <p className="cfg-vacio">No hay usuarios</p> : <ul className="cfg-lista">{usuarios.map(fila)}</ul>}
    </Tarjeta>
  );
}

// The users: how they sign in, new users with a PIN and a role, renaming,
// PIN and password changes, taking users out of service and back, and the
// permissions of cashiers and technicians.
import { Users } from 'lucide-react';
import Tarjeta from '../../components/Tarjeta';
import { encendido, useGuardarYa, type PropsTarjeta } from './comun';
import FilaUsuario from './FilaUsuario';
import { soloDigitos } from './reglasUsuarios';
import { useUsuarios } from './useUsuarios';

export default function TarjetaUsuarios(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  const us = useUsuarios();
  const { nuevo, setNuevo } = us;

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
          <span className="interruptor-etiqueta">Modo de inicio de sesión</span>
        </span>
        <select
          className="cfg-select"
          aria-label="Modo de inicio de sesión"
          value={aj.valor('modo_login', 'pin')}
          onChange={(e) => void guardarYa('modo_login', e.target.value, 'Modo de inicio de sesión actualizado')}
        >
          <option value="pin">Solo PIN (rápido)</option>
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
              <span>PIN (4-6 dígitos)</span>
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
            <button type="button" className="btn btn-primario btn-chico" onClick={() => void us.crear()}>
              Crear
            </button>
            <button type="button" className="btn btn-secundario btn-chico" onClick={() => setNuevo(null)}>
              Cancelar
            </button>
          </div>
        </div>
      )}

      {us.usuarios.length === 0 ? (
        <p className="cfg-vacio">No hay usuarios</p>
      ) : (
        <ul className="cfg-lista">
          {us.usuarios.map((u) => (
            <FilaUsuario key={u.id} u={u} us={us} />
          ))}
        </ul>
      )}
    </Tarjeta>
  );
}

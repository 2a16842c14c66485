// One user of the users card: its name (renamed in place), its role, its
// buttons, and the PIN, password or permissions form when that edit is open.
import type { Usuario } from '../../api/comandos.gen';
import { soloDigitos } from './reglasUsuarios';
import type { TipoEdicion, Usuarios } from './useUsuarios';

const SECCIONES = [
  { grupo: 'CORE', titulo: 'POS Escritorio', nota: '' },
  { grupo: 'RESTAURANTE', titulo: '🍽 Módulo Restaurante', nota: 'Permisos del módulo restaurante (mesas, cocina, dividir cuenta...)' },
  { grupo: 'APP_MOVIL', titulo: '📱 App Móvil', nota: 'Permisos para la app móvil de meseros / vendedores / cobro' },
];

const ROLES: Record<string, string> = { ADMIN: 'Administrador', CAJERO: 'Cajero', TECNICO: 'Técnico' };

function EditorPermisos({ u, us }: { u: Usuario; us: Usuarios }) {
  return (
    <div className="cfg-permisos" data-testid={`permisos-${u.id}`}>
      <strong className="cfg-permisos-titulo">Permisos de {u.nombre}</strong>
      {SECCIONES.map((s) => {
        const entradas = us.catalogo.filter((p) => p.grupo === s.grupo);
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
                    checked={us.permisos[p.clave] === true}
                    onChange={(e) => us.setPermisos((x) => ({ ...x, [p.clave]: e.target.checked }))}
                  />
                  <span>{p.etiqueta}</span>
                </label>
              ))}
            </div>
          </div>
        );
      })}
      <div className="cfg-botones">
        <button type="button" className="btn btn-primario btn-chico" onClick={() => void us.guardarPermisos(u)}>
          Guardar
        </button>
        <button type="button" className="btn btn-secundario btn-chico" onClick={us.cerrar}>
          Cancelar
        </button>
      </div>
    </div>
  );
}

export default function FilaUsuario({ u, us }: { u: Usuario; us: Usuarios }) {
  const en = (tipo: TipoEdicion) => us.editando(u.id, tipo);
  const { texto, setTexto, cerrar, abrir } = us;
  return (
    <li className={`cfg-usuario${u.activo ? '' : ' inactivo'}`} data-testid={`usuario-${u.nombre}`}>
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
                  if (e.key === 'Enter') void us.renombrar(u);
                  if (e.key === 'Escape') cerrar();
                }}
              />
              <button type="button" className="btn btn-primario btn-chico" onClick={() => void us.renombrar(u)}>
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
              onClick={() => (en('permisos') ? cerrar() : us.abrirPermisos(u))}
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
            <button type="button" className="btn btn-texto-peligro btn-chico" onClick={() => void us.desactivar(u)}>
              Desactivar
            </button>
          ) : (
            <button type="button" className="btn btn-secundario btn-chico" onClick={() => void us.activar(u)}>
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
            onKeyDown={(e) => e.key === 'Enter' && void us.guardarPin(u)}
          />
          <button type="button" className="btn btn-primario btn-chico" onClick={() => void us.guardarPin(u)}>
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
            aria-label="Nueva contraseña"
            placeholder="Nueva contraseña (min 6 caracteres)"
            autoFocus
            value={texto}
            onChange={(e) => setTexto(e.target.value)}
          />
          <button
            type="button"
            className="btn btn-primario btn-chico"
            onClick={() => void us.guardarPassword(u)}
          >
            Guardar
          </button>
          <button type="button" className="btn btn-secundario btn-chico" onClick={cerrar}>
            Cancelar
          </button>
        </div>
      )}
      {en('permisos') && <EditorPermisos u={u} us={us} />}
    </li>
  );
}

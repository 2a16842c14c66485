// The users card's state and changes: the list, the permission catalogue,
// the new user being typed, and the one edit open at a time (a user's name,
// PIN, password or permissions) with what is typed in it.
import { useEffect, useState } from 'react';
import type { ArgsDe } from '../../api/comandos';
import type { Usuario } from '../../api/comandos.gen';
import { useComando, type OpcionesEjecutar } from '../../api/useComando';
import { obtenerPermisosDisponibles, type PermisoDisponible } from '../../api/usuarios';
import { leerPermisos } from './reglasUsuarios';

export type TipoEdicion = 'nombre' | 'pin' | 'password' | 'permisos';

export function useUsuarios() {
  const lista = useComando('listar_usuarios');
  const usuarios = lista.datos ?? [];
  const { ejecutar } = lista;
  const [catalogo, setCatalogo] = useState<PermisoDisponible[]>([]);
  const [nuevo, setNuevo] = useState<{ nombre: string; pin: string; rol: string } | null>(null);
  const [modo, setModo] = useState<{ id: number; tipo: TipoEdicion } | null>(null);
  const [texto, setTexto] = useState('');
  const [permisos, setPermisos] = useState<Record<string, boolean>>({});

  useEffect(() => {
    obtenerPermisosDisponibles().then(setCatalogo, () => {});
  }, []);

  const abrir = (id: number, tipo: TipoEdicion, inicial = '') => {
    setModo({ id, tipo });
    setTexto(inicial);
  };
  const cerrar = () => {
    setModo(null);
    setTexto('');
  };
  // Whether `tipo` of user `id` is the edit open.
  const editando = (id: number, tipo: TipoEdicion) => modo?.id === id && modo.tipo === tipo;
  const abrirPermisos = (u: Usuario) => {
    setPermisos(leerPermisos(u.permisos));
    abrir(u.id, 'permisos');
  };

  // A change to a user: its notice, and the list read again unless only a
  // secret changed (`releer: false`). The edit closes once it is made.
  const cambiar = async (cambio: ArgsDe<'actualizar_usuario'>, opciones: OpcionesEjecutar) => {
    if ((await ejecutar('actualizar_usuario', cambio, opciones)).ok) cerrar();
  };

  const crear = async () => {
    if (!nuevo) return;
    const r = await ejecutar('crear_usuario', { usuario: { nombre: nuevo.nombre, pin: nuevo.pin, rol: nuevo.rol } }, { exito: 'Cajero creado' });
    if (r.ok) setNuevo(null);
  };

  const renombrar = (u: Usuario) => cambiar({ id: u.id, nombre: texto.trim().toUpperCase() }, { exito: 'Nombre actualizado' });
  // The PIN goes as typed, an empty one too: the back end refuses what is not
  // a PIN, and the person reads why.
  const guardarPin = (u: Usuario) => cambiar({ id: u.id, pin: texto }, { exito: 'PIN actualizado', releer: false });
  const guardarPermisos = (u: Usuario) => cambiar({ id: u.id, permisos: JSON.stringify(permisos) }, { exito: 'Permisos actualizados' });
  const activar = (u: Usuario) => cambiar({ id: u.id, activo: true }, { exito: 'Cajero activado' });
  const desactivar = (u: Usuario) => ejecutar('eliminar_usuario', { id: u.id }, { exito: 'Cajero desactivado' });
  const guardarPassword = async (u: Usuario) => {
    const r = await ejecutar('cambiar_password', { usuarioId: u.id, password: texto }, { exito: 'Contraseña actualizada', releer: false });
    if (r.ok) cerrar();
  };

  return {
    usuarios,
    catalogo,
    nuevo,
    setNuevo,
    crear,
    texto,
    setTexto,
    permisos,
    setPermisos,
    abrir,
    abrirPermisos,
    cerrar,
    editando,
    renombrar,
    guardarPin,
    guardarPassword,
    guardarPermisos,
    activar,
    desactivar,
  };
}

export type Usuarios = ReturnType<typeof useUsuarios>;

// The permission rule every screen relies on. The page does not work out
// permissions itself: it asks the list the back end sent with the session,
// which the back end builds with the very test its commands apply, so the
// page never offers what a command would refuse.
import type { NombreComando, SesionActiva } from '../api/comandos';
import { ACCESO_COMANDOS } from '../api/comandos.gen';

// The same test as the back end's administrator guard: the role, byte for byte.
export function esAdmin(sesion: SesionActiva | null): boolean {
  return sesion?.rol === 'ADMIN';
}

// Whether the back end grants `clave` to the signed-in user.
export function tienePermiso(sesion: SesionActiva | null, clave: string): boolean {
  return sesion?.permisos_efectivos.includes(clave) ?? false;
}

// What this terminal's back end refuses here (a client till's back end says
// which, at the start): it is done at the shop's main till, the server.
let fueraDeEstaCaja: ReadonlySet<string> = new Set();

export function fijarFueraDeEstaCaja(nombres: readonly string[]): void {
  fueraDeEstaCaja = new Set(nombres);
}

// Whether this terminal does `comando` (at its server or by itself), as its back end said.
export function seHaceEnEstaCaja(comando: NombreComando): boolean {
  return !fueraDeEstaCaja.has(comando);
}

// Whether the back end would let the signed-in user run `comando`, read from
// what the command's declaration says it needs (the generated client), and
// whether this terminal does it at all.
export function puedeLlamar(sesion: SesionActiva | null, comando: NombreComando): boolean {
  if (!seHaceEnEstaCaja(comando)) return false;
  const a = ACCESO_COMANDOS[comando];
  switch (a.acceso) {
    case 'libre':
      return true;
    case 'sesion':
      return sesion !== null;
    case 'admin':
      return esAdmin(sesion);
    case 'permiso':
      return a.permisos.some((p) => tienePermiso(sesion, p));
  }
}

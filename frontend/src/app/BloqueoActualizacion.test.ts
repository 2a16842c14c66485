import { describe, expect, it } from 'vitest';
import { esInstalacionBloqueada } from './BloqueoActualizacion';

describe('una instalación que Windows no dejó reemplazar', () => {
  it.each([
    ['el archivo abierto para escribir', 'Error opening file for writing: C:\\Program Files\\zarquentovila-pos.exe'],
    ['el archivo en uso por otro proceso', 'The process cannot access the file because it is being used by another process. (os error 32)'],
    ['el acceso negado', 'Access is denied. (os error 5)'],
    ['solo el código del sistema', 'failed to replace binary (os error 5)'],
  ])('se reconoce por %s', (_caso, mensaje) => {
    expect(esInstalacionBloqueada(mensaje)).toBe(true);
  });

  it.each([
    ['una descarga cortada', 'error sending request for url (https://example.com/update.zip)'],
    ['una firma que no coincide', 'signature verification failed'],
    ['otro código del sistema', 'No such file or directory (os error 2)'],
  ])('no se confunde con %s', (_caso, mensaje) => {
    expect(esInstalacionBloqueada(mensaje)).toBe(false);
  });
});

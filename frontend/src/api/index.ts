// Every command wrapper, by area, and the bridge itself, as one module: a
// screen imports what it needs from here.
export { configurarModoRed, enModoCliente, comandoLocal, comando } from '../bridge';
export * from './actualizador';
export * from './ajustes';
export * from './comandos';
export * from './config';
export * from './demo';
export * from './respaldo';
export * from './sesion';
export * from './useComando';

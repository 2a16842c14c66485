// The bridge's calls, the command map's types, the settings store and the
// loading hooks, as one module: a screen imports what it needs from here.
export { comando, comandoLocal, configurarModoRed, enModoCliente } from '../bridge';
export * from './comandos';
export * from './config';
export * from './useComando';

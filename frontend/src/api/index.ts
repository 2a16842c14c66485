// The command map's types, the settings store and the one hook screens call
// commands through, as one module: a screen imports what it needs from here.
export { configurarModoRed, enModoCliente } from '../bridge';
export * from './comandos';
export * from './config';
export * from './useComando';

// The demonstration mode.
import { comando } from '../bridge';

export const esDemo = () => comando('es_demo');
export const salirDemo = () => comando('salir_demo');

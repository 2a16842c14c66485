// The demonstration mode.
import { smartInvoke } from '../bridge';

export const esDemo = () => smartInvoke('es_demo');
export const salirDemo = () => smartInvoke('salir_demo');

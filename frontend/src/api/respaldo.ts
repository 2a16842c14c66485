// Backups: always this machine's.
import { invokeLocal } from '../bridge';

export const obtenerRutaDb = () => invokeLocal('obtener_ruta_db');

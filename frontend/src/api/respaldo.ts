// Backups: always this machine's.
import { comandoLocal } from '../bridge';

export const obtenerRutaDb = () => comandoLocal('obtener_ruta_db');

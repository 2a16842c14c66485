// Local copies of the database: make one (a plain SQLite file written in the
// folder an administrator chose, or among the generated files, from which the
// browser downloads it), see the copies made, and restore one of them or a
// file brought from elsewhere, after a confirmation. A restore keeps a safety
// copy of the current data and restarts the application.
import { DatabaseBackup } from 'lucide-react';
import { useState } from 'react';
import { useComando } from '../../api/useComando';
import { elegirArchivo, subirArchivo } from '../../components/archivos';
import Tarjeta from '../../components/Tarjeta';
import { useDialogos } from '../../components/useDialogos';
import { useGuardarComo } from '../../components/useGuardarComo';
import CampoAlSalir from './CampoAlSalir';
import { useGuardarYa, type PropsTarjeta } from './comun';
import { ahoraNegocio, fechaHora, fechaLocalISO, tamanoArchivo } from '../../components/formato';

const FILTRO = [{ nombre: 'Base de datos SQLite', extensiones: ['db'] }];

// The proposed name carries the shop's date.
export function nombrePropuesto(ahora = ahoraNegocio()): string {
  return `zarquentovila-respaldo-${fechaLocalISO(ahora)}.db`;
}

export const tamanoLegible = tamanoArchivo;

const MENSAJE_CONFIRMAR =
  '¿Está seguro que desea restaurar un respaldo? Esto reemplazará TODOS los datos actuales. Se creará un respaldo automático antes de restaurar. Deberá reiniciar la aplicación después.';

export default function TarjetaRespaldo(props: PropsTarjeta) {
  const { aj } = props;
  const guardarYa = useGuardarYa(props);
  // The copies and the database are this machine's own.
  const ruta = useComando('obtener_ruta_db', {}, { local: true }).datos ?? '';
  const lista = useComando('listar_respaldos', {}, { local: true });
  const copias = lista.datos ?? [];
  const creando = lista.ocupada;
  const restauracion = useComando();
  const restaurando = restauracion.ocupada;
  const [codigo, setCodigo] = useState('');
  const { confirmar, dialogo } = useDialogos();
  const { guardarComo, dialogoGuardar } = useGuardarComo();

  const crear = async () => {
    const nombre = await guardarComo({ nombre: nombrePropuesto(), filtros: FILTRO });
    if (!nombre) return;
    await lista.ejecutar('crear_respaldo', { nombre }, { local: true, exito: 'Respaldo creado exitosamente', avisoError: 'Error al crear respaldo: ' });
  };

  // `respaldo`: the name of a copy of the list, or null to pick a file of
  // this computer, which is sent first.
  const restaurar = async (respaldo: string | null) => {
    const si = await confirmar({ titulo: 'Restaurar Respaldo', mensaje: MENSAJE_CONFIRMAR, peligro: true, textoConfirmar: 'Sí, restaurar' });
    if (!si) return;
    const elegido = respaldo ? null : await elegirArchivo('.db,.gz');
    if (!respaldo && !elegido) return;
    const avisoError = 'Error al restaurar: ';
    await restauracion.hacer(async () => {
      const origen = elegido ? { archivo: await subirArchivo(elegido) } : { respaldo: respaldo ?? '' };
      const clave = codigo.trim() === '' ? undefined : codigo;
      await restauracion.ejecutar('restaurar_respaldo', { ...origen, codigo: clave }, { local: true, exito: (texto) => texto, avisoError });
    }, { avisoError });
  };

  return (
    <Tarjeta
      id="cfg-respaldo"
      icono={<DatabaseBackup size={18} />}
      titulo="Respaldo de Datos"
      intro="Cree respaldos periódicos de su base de datos para proteger su información."
    >
      <div className="cfg-botones">
        <button type="button" className="btn btn-primario" disabled={creando} onClick={() => void crear()}>
          {creando ? 'Creando respaldo...' : '📁 Crear Respaldo'}
        </button>
        <button type="button" className="btn btn-secundario" disabled={restaurando} onClick={() => void restaurar(null)}>
          {restaurando ? 'Restaurando...' : '📥 Restaurar Respaldo'}
        </button>
      </div>
      {copias.length > 0 ? (
        <ul className="cfg-lista" aria-label="Respaldos guardados">
          {copias.map((c) => (
            <li key={c.nombre} data-testid={`respaldo-${c.nombre}`}>
              <div className="cfg-item">
                <div className="cfg-item-textos">
                  <strong>{c.nombre}</strong>
                  <span className="cfg-item-detalle">
                    {fechaHora(c.fecha)} · {tamanoLegible(c.tamano)}
                  </span>
                </div>
                <button type="button" className="btn btn-secundario btn-chico" disabled={restaurando} onClick={() => void restaurar(c.nombre)}>
                  Restaurar
                </button>
              </div>
            </li>
          ))}
        </ul>
      ) : (
        <p className="cfg-vacio">Aún no hay respaldos guardados en este equipo.</p>
      )}
      <CampoAlSalir
        etiqueta="Carpeta de respaldos (vacía: el navegador descarga cada respaldo)"
        valor={aj.valor('respaldo_carpeta')}
        placeholder="/media/usb/respaldos"
        onGuardar={(v) => void guardarYa('respaldo_carpeta', v.trim(), 'Carpeta de respaldos guardada').then(lista.recargar)}
      />
      <label className="cfg-campo">
        <span>Código de respaldo (solo para restaurar una copia cifrada de la nube)</span>
        <input className="cfg-input" type="password" autoComplete="off" value={codigo} onChange={(e) => setCodigo(e.target.value)} />
      </label>
      {ruta && (
        <p className="cfg-nota">
          📍 Ubicación BD: <code>{ruta}</code>
        </p>
      )}
      {dialogo}
      {dialogoGuardar}
    </Tarjeta>
  );
}

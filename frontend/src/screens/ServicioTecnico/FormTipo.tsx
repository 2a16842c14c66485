// A type of equipment of the catalogue, new or edited: its name, icon, place
// in the list and the fields an intake of that type asks for.
import { useState } from 'react';
import type { TipoEquipo } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { useToast } from '../../components/Toast';
import { enteroONulo } from './reglasServicio';

export default function FormTipo({ inicial, onCerrar, onGuardado }: { inicial: TipoEquipo; onCerrar: () => void; onGuardado: () => void }) {
  const { toastError } = useToast();
  const { ejecutar } = useComando();
  const [t, setT] = useState<TipoEquipo>(inicial);
  const guardar = async () => {
    if (t.nombre.trim() === '') return toastError('Nombre requerido');
    const tipo = { ...t, nombre: t.nombre.trim() };
    const r =
      t.id != null
        ? await ejecutar('st_actualizar_tipo_equipo', { tipo }, { exito: 'Tipo actualizado', avisoError: '' })
        : await ejecutar('st_crear_tipo_equipo', { tipo }, { exito: 'Tipo creado', avisoError: '' });
    if (r.ok) onGuardado();
  };
  return (
    <Dialogo
      titulo={`${t.id != null ? 'Editar' : 'Nuevo'} tipo de equipo`}
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={() => void guardar()}>
            Guardar
          </button>
        </>
      }
    >
      <label className="gs-campo">
        Nombre
        <input placeholder="Ej. Vehículo, Computadora..." value={t.nombre} onChange={(e) => setT({ ...t, nombre: e.target.value })} />
      </label>
      <div className="gs-rejilla">
        <label className="gs-campo">
          Icono (emoji)
          <input placeholder="🚗" maxLength={4} value={t.icono ?? ''} onChange={(e) => setT({ ...t, icono: e.target.value })} />
        </label>
        <label className="gs-campo">
          Orden
          <input inputMode="numeric" value={t.orden ?? 0} onChange={(e) => setT({ ...t, orden: enteroONulo(e.target.value) ?? 0 })} />
        </label>
      </div>
      <p className="gs-nota">Campos requeridos al ingresar equipo</p>
      <label className="gs-marca">
        <input type="checkbox" checked={t.requiere_placa === true} onChange={(e) => setT({ ...t, requiere_placa: e.target.checked })} />
        Placa (vehículos)
      </label>
      <label className="gs-marca">
        <input type="checkbox" checked={t.requiere_kilometraje === true} onChange={(e) => setT({ ...t, requiere_kilometraje: e.target.checked })} />
        Kilometraje
      </label>
      <label className="gs-marca">
        <input type="checkbox" checked={t.requiere_serie === true} onChange={(e) => setT({ ...t, requiere_serie: e.target.checked })} />
        Número de serie (electrónicos)
      </label>
    </Dialogo>
  );
}

// The three things to confirm before an update replaces the program.
import { useState } from 'react';
import Dialogo from '../components/Dialogo';

const CASILLAS: [string, string][] = [
  [
    'Esta es la única ventana de Zarquentovila abierta',
    'Si tiene Zarquentovila abierto en otra PC de la red o en otra ventana de Windows, ciérrelas todas antes de actualizar.',
  ],
  [
    'Pausé temporalmente mi antivirus (10 minutos)',
    'Antivirus como 360 Total Security, Norton, McAfee o AVG bloquean el archivo .exe durante el reemplazo. Pause la protección o agregue Zarquentovila a la lista blanca.',
  ],
  [
    'No tengo ventas a medio cobrar ni formularios abiertos',
    'La app se reiniciará automáticamente. Cualquier dato no guardado se pierde. Verifique antes de continuar.',
  ],
];

// Each opening starts with the boxes unticked.
export default function ChecklistActualizacion({ version, onCancelar, onComenzar }: { version: string; onCancelar: () => void; onComenzar: () => void }) {
  const [casillas, setCasillas] = useState([false, false, false]);
  const marcadas = casillas.filter(Boolean).length;
  return (
    <Dialogo
      titulo={<>⚠ Antes de actualizar a v{version}</>}
      etiqueta={null}
      onCerrar={onCancelar}
      clase="upd-checklist"
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCancelar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={marcadas < 3} onClick={onComenzar}>
            {marcadas === 3 ? '✓ Comenzar instalación' : `Marque las 3 casillas (${marcadas}/3)`}
          </button>
        </>
      }
    >
      <p className="modal-mensaje">
        Para evitar errores de instalación, confirme estas 3 cosas. Marque cada casilla cuando lo hayas hecho:
      </p>
      {CASILLAS.map(([titulo, detalle], i) => (
        <label key={titulo} className={`upd-casilla${casillas[i] ? ' marcada' : ''}`}>
          <input
            type="checkbox"
            checked={casillas[i]}
            onChange={(e) => setCasillas((c) => c.map((v, k) => (k === i ? e.target.checked : v)))}
          />
          <span>
            <strong>{titulo}</strong>
            <span className="upd-casilla-detalle">{detalle}</span>
          </span>
        </label>
      ))}
    </Dialogo>
  );
}

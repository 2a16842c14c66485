// The unit types: base units and grouped units with their default factor.
import { useState } from 'react';
import type { TipoDeUnidad } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useDialogos } from '../../components/useDialogos';
import ListaEnTarjeta, { AccionesFila } from './ListaEnTarjeta';

interface Edicion {
  id: number;
  nombre: string;
  abreviatura: string;
  factor: string;
  agrupada: boolean;
}

export default function Unidades({ tipos, onCambio }: { tipos: TipoDeUnidad[]; onCambio: () => void }) {
  const { confirmar, dialogo } = useDialogos();
  const [nombre, setNombre] = useState('');
  const [abrev, setAbrev] = useState('');
  const [factor, setFactor] = useState('1');
  const [agrupada, setAgrupada] = useState(false);
  const [ed, setEd] = useState<Edicion | null>(null);
  // The back end's refusal is told as it comes, without a prefix.
  const { ejecutar } = useComando();

  const agregar = async () => {
    const f = Number(factor);
    const r = await ejecutar(
      'crear_tipo_unidad',
      { nombre: nombre.trim(), abreviatura: abrev.trim(), factorDefault: agrupada && f ? f : 1, esAgrupada: agrupada },
      { exito: 'Unidad creada', avisoError: '' },
    );
    if (!r.ok) return;
    setNombre('');
    setAbrev('');
    setFactor('1');
    setAgrupada(false);
    onCambio();
  };
  const guardar = async () => {
    if (!ed) return;
    const r = await ejecutar(
      'actualizar_tipo_unidad',
      { id: ed.id, nombre: ed.nombre, abreviatura: ed.abreviatura, factorDefault: ed.agrupada ? Number(ed.factor) || 1 : 1, esAgrupada: ed.agrupada },
      { exito: 'Actualizado', avisoError: '' },
    );
    if (!r.ok) return;
    setEd(null);
    onCambio();
  };
  const eliminar = async (t: TipoDeUnidad) => {
    if (!(await confirmar({ titulo: 'Eliminar', mensaje: '¿Eliminar tipo de unidad?', peligro: true, textoConfirmar: 'Eliminar' }))) return;
    const r = await ejecutar('eliminar_tipo_unidad', { id: t.id }, { exito: 'Eliminado', avisoError: '' });
    if (r.ok) onCambio();
  };

  return (
    <ListaEnTarjeta
      titulo={<>Tipos de Unidad ({tipos.length})</>}
      nota={
        <p className="gs-nota" style={{ marginBottom: 14 }}>
          Las unidades base (UND, KG, LT...) son la unidad mínima de venta. Las unidades <b>agrupadas</b> (SIXPACK, JABA, CAJA...) contienen varias
          unidades base — se usa el factor para saber cuantas unidades base descontar del stock. Al editar un producto podras asignarle las unidades que
          vende, con su precio propio.
        </p>
      }
      alta={
        <>
          <input className="gs-input" placeholder="Nombre (ej: Sixpack)" value={nombre} onChange={(e) => setNombre(e.target.value)} />
          <input className="gs-input" style={{ width: 130 }} placeholder="Abrev. (6PK)" value={abrev} onChange={(e) => setAbrev(e.target.value)} />
          <input
            className="gs-input"
            style={{ width: 110 }}
            type="number"
            step="0.01"
            min="1"
            placeholder="Factor (6)"
            disabled={!agrupada}
            value={factor}
            onChange={(e) => setFactor(e.target.value)}
          />
          <label className="gs-marca">
            <input
              type="checkbox"
              checked={agrupada}
              onChange={(e) => {
                setAgrupada(e.target.checked);
                if (!e.target.checked) setFactor('1');
              }}
            />
            Agrupada
          </label>
          <button type="button" className="btn btn-primario" disabled={!nombre.trim() || !abrev.trim()} onClick={() => void agregar()}>
            + Agregar
          </button>
        </>
      }
      columnas={['Nombre', 'Abreviatura', 'Factor', 'Tipo']}
      pie={dialogo}
    >
      {tipos.map((t) =>
        ed?.id === t.id ? (
          <tr key={t.id}>
            <td>
              <input className="gs-input" value={ed.nombre} onChange={(e) => setEd({ ...ed, nombre: e.target.value })} />
            </td>
            <td>
              <input className="gs-input" value={ed.abreviatura} onChange={(e) => setEd({ ...ed, abreviatura: e.target.value })} />
            </td>
            <td>
              <input className="gs-input" type="number" disabled={!ed.agrupada} value={ed.factor} onChange={(e) => setEd({ ...ed, factor: e.target.value })} />
            </td>
            <td>
              <label className="gs-marca">
                <input type="checkbox" checked={ed.agrupada} onChange={(e) => setEd({ ...ed, agrupada: e.target.checked, factor: e.target.checked ? ed.factor : '1' })} />
                Agrupada
              </label>
            </td>
            <td className="num">
              <AccionesFila edicion={{ onGuardar: () => void guardar(), onCancelar: () => setEd(null) }} />
            </td>
          </tr>
        ) : (
          <tr key={t.id} style={t.es_agrupada ? { background: 'rgba(37, 99, 235, 0.04)' } : undefined}>
            <td>
              <b>{t.nombre}</b>
            </td>
            <td>{t.abreviatura}</td>
            <td>{t.es_agrupada ? `×${t.factor_default}` : '—'}</td>
            <td>{t.es_agrupada ? <span className="gs-insignia azul">Agrupada</span> : <span className="gs-insignia">Base</span>}</td>
            <td className="num">
              <AccionesFila
                onEditar={() => setEd({ id: t.id, nombre: t.nombre, abreviatura: t.abreviatura, factor: String(t.factor_default), agrupada: t.es_agrupada })}
                onEliminar={() => void eliminar(t)}
              />
            </td>
          </tr>
        ),
      )}
    </ListaEnTarjeta>
  );
}

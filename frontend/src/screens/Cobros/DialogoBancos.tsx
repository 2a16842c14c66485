// The shop's bank accounts (administrators): add, edit and deactivate. A
// deactivated account leaves the lists; nothing is deleted.
import { useState } from 'react';
import Dialogo from '../../components/Dialogo';
import type { CuentaBanco } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import { cuentaDeFormulario } from './reglasCobros';

const VACIO = { nombre: '', tipo: '', numero: '', titular: '' };

export default function DialogoBancos({ bancos, onCambio, onCerrar }: { bancos: CuentaBanco[]; onCambio: () => void; onCerrar: () => void }) {
  const { toastError } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const { ejecutar } = useComando();
  const [form, setForm] = useState(VACIO);
  const [editando, setEditando] = useState<number | null>(null);

  const guardar = async () => {
    if (!form.nombre.trim()) {
      toastError('El nombre del banco es requerido');
      return;
    }
    const cuenta = cuentaDeFormulario(form);
    const r =
      editando !== null
        ? await ejecutar('actualizar_cuenta_banco', { id: editando, cuenta }, { exito: 'Banco actualizado' })
        : await ejecutar('crear_cuenta_banco', { cuenta }, { exito: 'Banco creado' });
    if (!r.ok) return;
    setForm(VACIO);
    setEditando(null);
    onCambio();
  };

  const desactivar = async (b: CuentaBanco) => {
    if (b.id == null) return;
    if (!(await confirmar({ titulo: 'Desactivar banco', mensaje: '¿Desactivar esta cuenta bancaria?', peligro: true, textoConfirmar: 'Desactivar' }))) return;
    const r = await ejecutar('desactivar_cuenta_banco', { id: b.id }, { exito: 'Banco desactivado' });
    if (r.ok) onCambio();
  };

  return (
    <>
      <Dialogo
        titulo="Gestionar cuentas bancarias"
        onCerrar={onCerrar}
        clase="cc-bancos"
        botones={
          <>
            <button type="button" className="btn btn-secundario" onClick={onCerrar}>
              Cerrar
            </button>
          </>
        }
      >
        <div className="cc-bancos-form">
          <label className="gs-campo">
            Nombre *
            <input className="gs-input" placeholder="Ej: Banco Pichincha" value={form.nombre} onChange={(e) => setForm({ ...form, nombre: e.target.value })} />
          </label>
          <label className="gs-campo">
            Tipo
            <input className="gs-input" placeholder="Ahorros" value={form.tipo} onChange={(e) => setForm({ ...form, tipo: e.target.value })} />
          </label>
          <label className="gs-campo">
            N. cuenta
            <input className="gs-input" placeholder="2201234567" value={form.numero} onChange={(e) => setForm({ ...form, numero: e.target.value })} />
          </label>
          <label className="gs-campo">
            Titular
            <input className="gs-input" placeholder="Nombre del titular" value={form.titular} onChange={(e) => setForm({ ...form, titular: e.target.value })} />
          </label>
        </div>
        <div className="gs-botones">
          {editando !== null && (
            <button
              type="button"
              className="btn btn-secundario"
              onClick={() => {
                setForm(VACIO);
                setEditando(null);
              }}
            >
              Cancelar
            </button>
          )}
          <button type="button" className="btn btn-primario" onClick={() => void guardar()}>
            {editando !== null ? 'Actualizar' : 'Agregar banco'}
          </button>
        </div>
        <hr className="gs-separador" />
        {bancos.length === 0 ? (
          <div className="gs-vacio">No hay bancos registrados</div>
        ) : (
          <div className="gs-marco-tabla">
            <table className="gs-tabla">
              <thead>
                <tr>
                  <th>Banco</th>
                  <th>Tipo</th>
                  <th>N. cuenta</th>
                  <th>Titular</th>
                  <th />
                </tr>
              </thead>
              <tbody>
                {bancos.map((b) => (
                  <tr key={b.id}>
                    <td className="gs-negrita">{b.nombre}</td>
                    <td>{b.tipo_cuenta || '-'}</td>
                    <td>{b.numero_cuenta || '-'}</td>
                    <td>{b.titular || '-'}</td>
                    <td className="num">
                      <span className="cc-acciones">
                        <button
                          type="button"
                          className="btn btn-secundario gs-chico"
                          onClick={() => {
                            setEditando(b.id ?? null);
                            setForm({ nombre: b.nombre, tipo: b.tipo_cuenta ?? '', numero: b.numero_cuenta ?? '', titular: b.titular ?? '' });
                          }}
                        >
                          Editar
                        </button>
                        <button type="button" className="btn btn-borde-peligro gs-chico" aria-label={`Desactivar ${b.nombre}`} onClick={() => void desactivar(b)}>
                          X
                        </button>
                      </span>
                    </td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </Dialogo>
      {dialogo}
    </>
  );
}

// The suppliers tab: search, the supplier form with the identity look-up,
// and removal (suppliers are only marked inactive).
import { useEffect, useState } from 'react';
import type { Proveedor } from '../../api/comandos.gen';
import FilaVacia from '../../components/FilaVacia';
import FormularioEnTarjeta from '../../components/FormularioEnTarjeta';
import { Confirmacion } from '../../components/Dialogo';
import { useToast } from '../../components/Toast';
import { useUltimaRespuesta } from '../../api/useComando';
import { usePaginas } from '../../api/usePaginas';
import BotonVerMas from '../../components/BotonVerMas';

interface Form {
  id?: number | null;
  ruc: string;
  nombre: string;
  contacto: string;
  direccion: string;
  telefono: string;
  email: string;
  dias_credito: string;
}

const VACIO: Form = { ruc: '', nombre: '', contacto: '', direccion: '', telefono: '', email: '', dias_credito: '30' };
const esIdentificacion = (t: string) => /^(\d{10}|\d{13})$/.test(t.trim());
// Suppliers per page of the list.
export const PROVEEDORES_POR_PAGINA = 100;

const o = (t: string) => (t.trim() === '' ? null : t.trim());

// `nuevo` counts the presses of the header's "+ Nuevo Proveedor": each opens an empty form.
export default function Proveedores({ nuevo, onCambio }: { nuevo: number; onCambio: () => void }) {
  const { toastError } = useToast();
  const [texto, setTexto] = useState('');
  const [form, setForm] = useState<Form>(VACIO);
  const [borrar, setBorrar] = useState<Proveedor | null>(null);
  const [formAbierto, setFormAbierto] = useState(false);

  // A page of them at a time, or of those the search finds over all of them
  // as it is typed; "Ver más" reads the next page.
  const termino = texto.trim();
  const avisoError = 'Error cargando proveedores: ';
  const paginas = usePaginas('listar_proveedores', { texto: termino === '' ? null : termino }, (p) => ({ despuesNombre: p.nombre, despuesId: p.id ?? null }), PROVEEDORES_POR_PAGINA, {
    avisoError,
  });
  const lista = useUltimaRespuesta(paginas.filas) ?? [];
  const { ejecutar, recargar } = paginas;

  useEffect(() => {
    if (nuevo === 0) return;
    setForm(VACIO);
    setFormAbierto(true);
  }, [nuevo]);

  const consultar = async (manual: boolean) => {
    const id = form.ruc.trim();
    if (!esIdentificacion(id)) {
      if (manual) toastError('Ingrese un RUC o cédula válida');
      return;
    }
    const r = await ejecutar('consultar_identificacion', { identificacion: id }, { avisoError: manual ? 'No se encontró: ' : null, releer: false, exito: 'Datos encontrados en SRI' });
    if (!r.ok) return;
    const d = r.datos;
    setForm((f) => ({
      ...f,
      nombre: d.nombre || f.nombre,
      direccion: d.direccion || f.direccion,
      telefono: d.telefono || f.telefono,
      email: d.email || f.email,
    }));
  };

  const guardar = async () => {
    if (!form.nombre.trim()) {
      toastError('El nombre es requerido');
      return;
    }
    const dias = Number.parseInt(form.dias_credito, 10);
    const p: Proveedor = {
      ...(form.id ? { id: form.id } : {}),
      ruc: o(form.ruc),
      nombre: form.nombre.trim(),
      direccion: o(form.direccion),
      telefono: o(form.telefono),
      email: o(form.email),
      contacto: o(form.contacto),
      // The record needs a number; an empty field counts as none.
      dias_credito: Number.isFinite(dias) ? dias : 0,
      activo: true,
    };
    const r = form.id
      ? await ejecutar('actualizar_proveedor', { id: p.id ?? 0, proveedor: p }, { exito: 'Proveedor actualizado', releer: false })
      : await ejecutar('crear_proveedor', { proveedor: p }, { exito: 'Proveedor creado', releer: false });
    if (!r.ok) return;
    setForm(VACIO);
    setFormAbierto(false);
    recargar();
    onCambio();
  };

  const confirmarBorrado = async () => {
    if (!borrar?.id) return;
    const id = borrar.id;
    setBorrar(null);
    const r = await ejecutar('eliminar_proveedor', { id }, { exito: 'Proveedor eliminado', releer: false });
    if (!r.ok) return;
    recargar();
    onCambio();
  };

  const campo = (clave: keyof Form, etiqueta: string, placeholder: string, extra: Record<string, unknown> = {}) => (
    <label className="gs-campo">
      {etiqueta}
      <input className="gs-input" placeholder={placeholder} value={String(form[clave] ?? '')} onChange={(e) => setForm({ ...form, [clave]: e.target.value })} {...extra} />
    </label>
  );

  return (
    <>
      {formAbierto && (
        <FormularioEnTarjeta
          titulo={form.id ? 'Editar Proveedor' : 'Nuevo Proveedor'}
          testId="form-proveedor"
          textoGuardar={form.id ? 'Actualizar' : 'Crear Proveedor'}
          onCancelar={() => {
            setForm(VACIO);
            setFormAbierto(false);
          }}
          onGuardar={() => void guardar()}
        >
          <label className="gs-campo">
            RUC / Identificación
            <span className="gs-barra">
              <input
                className="gs-input"
                style={{ flex: 1 }}
                placeholder="1790012345001"
                value={form.ruc}
                onChange={(e) => setForm({ ...form, ruc: e.target.value })}
                onBlur={() => {
                  if (!form.nombre.trim() && esIdentificacion(form.ruc)) void consultar(false);
                }}
              />
              <button type="button" className="btn btn-secundario gs-chico" title="Consultar en SRI" onClick={() => void consultar(true)}>
                SRI
              </button>
            </span>
          </label>
          {campo('nombre', 'Nombre *', 'Nombre del proveedor', { autoFocus: true })}
          {campo('contacto', 'Contacto', 'Persona de contacto')}
          {campo('direccion', 'Dirección', 'Dirección')}
          {campo('telefono', 'Teléfono', '0991234567')}
          {campo('email', 'Email', 'proveedor@correo.com')}
          {campo('dias_credito', 'Días crédito', '30', { type: 'number', min: 0 })}
        </FormularioEnTarjeta>
      )}
      <div className="gs-tarjeta">
        <input
          className="gs-input"
          style={{ width: '100%', marginBottom: 12 }}
          placeholder="Buscar proveedor por nombre o RUC..."
          value={texto}
          onChange={(e) => setTexto(e.target.value)}
        />
        <div className="gs-marco-tabla">
          <table className="gs-tabla">
            <thead>
              <tr>
                <th>RUC</th>
                <th>Nombre</th>
                <th>Contacto</th>
                <th>Teléfono</th>
                <th>Email</th>
                <th style={{ textAlign: 'center' }}>Días Crédito</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {lista.length === 0 && <FilaVacia columnas={7}>No hay proveedores registrados</FilaVacia>}
              {lista.map((p) => (
                <tr key={p.id ?? p.nombre}>
                  <td>{p.ruc || '-'}</td>
                  <td className="gs-negrita">{p.nombre}</td>
                  <td>{p.contacto || '-'}</td>
                  <td>{p.telefono || '-'}</td>
                  <td>{p.email || '-'}</td>
                  <td style={{ textAlign: 'center' }}>{p.dias_credito || '-'}</td>
                  <td className="num">
                    <span className="gs-acciones" style={{ justifyContent: 'flex-end' }}>
                      <button
                        type="button"
                        className="btn btn-secundario gs-chico"
                        onClick={() => {
                          setForm({
                            id: p.id,
                            ruc: p.ruc ?? '',
                            nombre: p.nombre,
                            contacto: p.contacto ?? '',
                            direccion: p.direccion ?? '',
                            telefono: p.telefono ?? '',
                            email: p.email ?? '',
                            dias_credito: String(p.dias_credito || 30),
                          });
                          setFormAbierto(true);
                        }}
                      >
                        Editar
                      </button>
                      <button type="button" className="btn btn-borde-peligro gs-chico" aria-label={`Eliminar ${p.nombre}`} onClick={() => setBorrar(p)}>
                        ×
                      </button>
                    </span>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {paginas.hayMas && <BotonVerMas leyendo={paginas.leyendoMas} onVerMas={() => void paginas.verMas()} />}
      </div>
      <Confirmacion
        abierto={borrar !== null}
        titulo="Eliminar Proveedor"
        mensaje="¿Esta seguro que desea eliminar este proveedor?"
        tipo="peligro"
        textoConfirmar="Si, eliminar"
        onConfirmar={() => void confirmarBorrado()}
        onCancelar={() => setBorrar(null)}
      />
    </>
  );
}

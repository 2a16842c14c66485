// Picking the customer of a sale: search by name or identity number, automatic
// look-up of a full cédula or RUC, and quick creation of a new customer.
// The parent holds the chosen customer and whether the dropdown is open.
import { useEffect, useState, type InputHTMLAttributes } from 'react';
import { guardados, type Guardado } from '../api/comandos';
import type { Cliente } from '../api/comandos.gen';
import { useComando } from '../api/useComando';
import { seHaceEnEstaCaja } from '../app/permisos';
import { useToast } from './Toast';
import './SelectorCliente.css';

// A stored customer: the one chosen always has its id.
export type ClienteElegido = Guardado<Cliente>;

interface Props {
  abierto: boolean;
  setAbierto: (v: boolean) => void;
  // `repreciar` is false for a customer just created here (its prices are the cart's already).
  onSeleccionar: (c: ClienteElegido, repreciar: boolean) => void;
}

// The identity type a number implies by its length.
export function tipoIdentificacion(id: string): string {
  const t = id.trim();
  if (t.length === 13) return 'RUC';
  if (t.length === 10) return 'CEDULA';
  if (t.length > 0) return 'PASAPORTE';
  return 'CONSUMIDOR_FINAL';
}

const esIdentificacionCompleta = (t: string) => /^(\d{10}|\d{13})$/.test(t);

interface Formulario {
  identificacion: string;
  nombre: string;
  telefono: string;
  email: string;
  direccion: string;
}

const VACIO: Formulario = { identificacion: '', nombre: '', telefono: '', email: '', direccion: '' };

export default function SelectorCliente({ abierto, setAbierto, onSeleccionar }: Props) {
  const { toastExito, toastError, toastWarning } = useToast();
  const [texto, setTexto] = useState('');
  const [resultados, setResultados] = useState<ClienteElegido[]>([]);
  const [form, setForm] = useState<Formulario | null>(null);
  // The list shows the reply to the latest text typed (a new text abandons
  // the search before it); the list before stays on view until that reply
  // comes, and a search that fails leaves it as it was.
  const [termino, setTermino] = useState('');
  const busqueda = useComando('buscar_clientes', { termino }, { omitir: termino.length < 2 });
  const encontrados = busqueda.datos;
  // A search that could not be made (a till whose server is away) says why:
  // "not found" would invite a duplicate of a customer the shop already has.
  const falloBusqueda = termino.length >= 2 && !busqueda.cargando ? busqueda.error : null;
  useEffect(() => {
    if (encontrados) setResultados(guardados(encontrados));
  }, [encontrados]);
  // The automatic look-up of a full number searches on its own.
  const automatica = useComando();
  // Looking a number up in the registries and creating keep their buttons busy.
  const consulta = useComando();
  const consultando = consulta.ocupada;
  const creacion = useComando();
  const creando = creacion.ocupada;

  const limpiar = () => {
    setTexto('');
    setTermino('');
    setResultados([]);
    setForm(null);
  };

  const elegir = (c: Cliente, repreciar = true) => {
    const [elegido] = guardados([c]);
    if (!elegido) return;
    setAbierto(false);
    limpiar();
    onSeleccionar(elegido, repreciar);
  };

  const cambiarTexto = (t: string) => {
    setTexto(t);
    setTermino(t);
    if (t.length < 2) setResultados([]);
  };

  // A full identity number selects its customer by itself, fetching it from
  // the registries when the shop does not know it yet. Every failure here is
  // silent: the person can still search, consult or create by hand.
  useEffect(() => {
    const t = texto.trim();
    if (!abierto || form || !esIdentificacionCompleta(t)) return;
    let vigente = true;
    const timer = window.setTimeout(async () => {
      const r = await automatica.ejecutar('buscar_clientes', { termino: t }, { avisoError: null });
      if (!vigente || !r.ok) return;
      const c = r.datos.find((x) => (x.identificacion ?? '').trim() === t);
      if (c) {
        elegir(c);
        toastExito(`Cliente seleccionado: ${c.nombre}`);
        return;
      }
      // The registries are asked at the main till only.
      if (!seHaceEnEstaCaja('consultar_identificacion')) return;
      const sri = await consulta.ejecutar('consultar_identificacion', { identificacion: t }, { avisoError: null });
      if (vigente && sri.ok) {
        elegir(sri.datos);
        toastExito(`Cliente desde SRI: ${sri.datos.nombre}`);
      }
    }, 500);
    return () => {
      vigente = false;
      window.clearTimeout(timer);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [texto, abierto, form]);

  const consultarSri = async () => {
    const r = await consulta.ejecutar('consultar_identificacion', { identificacion: texto.trim() }, { avisoError: null });
    if (r.ok) {
      elegir(r.datos);
      toastExito(`Cliente registrado: ${r.datos.nombre}`);
    } else {
      toastError(r.error || 'No se encontró información');
    }
  };

  const abrirFormulario = () => {
    const t = texto.trim();
    setForm(/^\d+$/.test(t) ? { ...VACIO, identificacion: t } : { ...VACIO, nombre: t });
  };

  // A customer with that identity already: the one stored is chosen instead.
  const elegirExistente = async (identificacion: string) => {
    const r = await creacion.ejecutar('buscar_clientes', { termino: identificacion }, { avisoError: null });
    const c = r.ok ? r.datos[0] : undefined;
    if (c) {
      elegir(c, false);
      toastWarning(`Cliente ya existe: ${c.nombre}`);
    } else toastError('Cliente ya existe con esa identificación');
  };

  const crear = async () => {
    if (!form || creando) return;
    if (!form.nombre.trim()) {
      toastError('Ingrese el nombre del cliente');
      return;
    }
    const identificacion = form.identificacion.trim();
    const nombre = form.nombre.trim().toUpperCase();
    const datos: Cliente = { tipo_identificacion: tipoIdentificacion(identificacion), nombre, activo: true };
    if (identificacion) datos.identificacion = identificacion;
    if (form.telefono.trim()) datos.telefono = form.telefono.trim();
    if (form.email.trim()) datos.email = form.email.trim();
    if (form.direccion.trim()) datos.direccion = form.direccion.trim();
    await creacion.hacer(async () => {
      const r = await creacion.ejecutar('crear_cliente', { cliente: datos }, { avisoError: null });
      if (r.ok) {
        elegir({ ...datos, id: r.datos }, false);
        toastExito(`Cliente ${nombre} creado`);
      } else if (r.error.includes('UNIQUE') && identificacion) {
        await elegirExistente(identificacion);
      } else toastError(`Error al crear cliente: ${r.error}`);
    });
  };

  if (!abierto) return null;
  const t = texto.trim();
  const campo = (k: keyof Formulario, etiqueta: string, extra: Partial<InputHTMLAttributes<HTMLInputElement>> = {}) =>
    form && (
      <label className="selcli-campo">
        <span>{etiqueta}</span>
        <input value={form[k]} onChange={(e) => setForm({ ...form, [k]: e.target.value })} {...extra} />
      </label>
    );

  return (
    <div className="selcli" role="dialog" aria-label="Seleccionar cliente" onClick={(e) => e.stopPropagation()}>
      <div className="selcli-busqueda">
        <input
          autoFocus
          placeholder="Buscar por nombre o cédula..."
          aria-label="Buscar cliente"
          value={texto}
          onChange={(e) => cambiarTexto(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Escape') setAbierto(false);
            if (e.key === 'Enter' && resultados.length > 0) elegir(resultados[0]);
          }}
        />
        <button type="button" className="selcli-mas" title="Crear cliente nuevo" aria-label="Crear cliente nuevo" onClick={abrirFormulario}>
          +
        </button>
      </div>
      {resultados.length > 0 && (
        <ul className="selcli-lista">
          {resultados.map((c) => (
            <li key={c.id}>
              <button type="button" onClick={() => elegir(c)}>
                <b>{c.nombre}</b> <span className="selcli-id">{c.identificacion}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {falloBusqueda !== null && !form && (
        <div className="selcli-vacio" role="alert" data-testid="selcli-fallo">
          <span>No se pudo buscar el cliente: {falloBusqueda}</span>
        </div>
      )}
      {t.length >= 2 && resultados.length === 0 && !form && falloBusqueda === null && (
        <div className="selcli-vacio">
          {esIdentificacionCompleta(t) && !seHaceEnEstaCaja('consultar_identificacion') ? (
            <span>
              No encontrado. Use <b>+</b> para crear (la consulta en el SRI se hace en la caja principal).
            </span>
          ) : esIdentificacionCompleta(t) ? (
            <>
              <button type="button" className="btn btn-primario pv-btn-chico" disabled={consultando} onClick={() => void consultarSri()}>
                {consultando ? 'Consultando...' : 'Consultar en SRI'}
              </button>
              <small>Buscar datos por cédula/RUC en el SRI</small>
            </>
          ) : (
            <span>
              No encontrado. Use <b>+</b> para crear.
            </span>
          )}
        </div>
      )}
      {form && (
        <div className="selcli-form">
          <div className="selcli-form-titulo">Nuevo cliente</div>
          {campo('identificacion', 'Cédula / RUC', { autoFocus: true })}
          {campo('nombre', 'Nombre completo *')}
          {campo('telefono', 'Teléfono', { inputMode: 'tel' })}
          {campo('email', 'Email', { inputMode: 'email' })}
          {campo('direccion', 'Dirección', {
            onKeyDown: (e) => {
              if (e.key === 'Enter') void crear();
            },
          })}
          <div className="selcli-form-botones">
            <button type="button" className="btn btn-secundario pv-btn-chico" onClick={() => setForm(null)}>
              Cancelar
            </button>
            <button type="button" className="btn btn-primario pv-btn-chico" disabled={creando || !form.nombre.trim()} onClick={() => void crear()}>
              {creando ? '...' : 'Crear'}
            </button>
          </div>
        </div>
      )}
    </div>
  );
}

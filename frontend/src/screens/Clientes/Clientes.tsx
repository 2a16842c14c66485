// Customers: the searchable list, the customer form with the identity
// look-up and the delivery addresses, the customer categories with their
// credit and discount defaults, and the spreadsheets.
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import type { CategoriaCliente, Cliente, DireccionCliente, ListaPrecio } from '../../api/comandos.gen';
import { useEsVisible } from '../../app/tabs';
import { comando, mensajeError } from '../../bridge';
import { bytesDeArchivo, descargarArchivo } from '../../components/archivos';
import FilaVacia from '../../components/FilaVacia';
import { dinero, fechaLocalISO, MIME_XLSX } from '../../components/formato';
import FormularioEnTarjeta from '../../components/FormularioEnTarjeta';
import '../../components/gestion.css';
import TablaVirtual, { type ColumnaVirtual } from '../../components/TablaVirtual';
import { useToast } from '../../components/Toast';
import { useDialogos } from '../../components/useDialogos';
import './Clientes.css';

const CLIENTE_NUEVO: Cliente = { tipo_identificacion: 'CEDULA', nombre: '', activo: true };
const CATEGORIA_NUEVA: CategoriaCliente = {
  nombre: '',
  descripcion: '',
  permite_credito: false,
  dias_credito: 0,
  limite_credito: 0,
  descuento_pct: 0,
  requiere_ruc: false,
  es_default: false,
  activo: true,
};

// Optional texts hold no value rather than an empty text.
function limpiar(c: Cliente): Cliente {
  const o = (v?: string | null) => (v && v.trim() !== '' ? v : null);
  return { ...c, identificacion: o(c.identificacion), direccion: o(c.direccion), telefono: o(c.telefono), email: o(c.email) };
}

// The lower-cased text a search is matched against, built once per load: a
// keystroke then walks 50,000 customers without lower-casing any of them.
export function textoBusquedaCliente(c: Cliente): string {
  return [c.nombre, c.identificacion ?? '', c.email ?? '', c.telefono ?? ''].join('\u0001').toLowerCase();
}

export function filtrarClientes(clientes: readonly Cliente[], texto: string, textos: readonly string[] = clientes.map(textoBusquedaCliente)): Cliente[] {
  const t = texto.trim().toLowerCase();
  if (!t) return clientes as Cliente[];
  const out: Cliente[] = [];
  for (let i = 0; i < clientes.length; i++) if (textos[i].includes(t)) out.push(clientes[i]);
  return out;
}

export default function Clientes() {
  const { toastExito, toastError, toast } = useToast();
  const { confirmar, dialogo } = useDialogos();
  const [pestana, setPestana] = useState<'clientes' | 'categorias'>('clientes');
  const [clientes, setClientes] = useState<Cliente[]>([]);
  const [listas, setListas] = useState<ListaPrecio[]>([]);
  const [categorias, setCategorias] = useState<CategoriaCliente[]>([]);
  const [cargado, setCargado] = useState(false);
  const [texto, setTexto] = useState('');
  const [form, setForm] = useState<Cliente | null>(null);
  const [buscandoSri, setBuscandoSri] = useState(false);
  const [cat, setCat] = useState<CategoriaCliente>(CATEGORIA_NUEVA);
  const archivo = useRef<HTMLInputElement>(null);
  const buscador = useRef<HTMLInputElement>(null);

  const cargar = useCallback(async () => {
    const [c, l, k] = await Promise.allSettled([comando('listar_clientes'), comando('listar_listas_precios'), comando('listar_categorias_clientes')]);
    if (c.status === 'fulfilled') setClientes(c.value);
    setListas(l.status === 'fulfilled' ? l.value : []);
    setCategorias(k.status === 'fulfilled' ? k.value : []);
    setCargado(true);
  }, []);

  // The list is read each time the screen comes into view (a tab kept behind
  // another reads nothing), once per activation.
  const visible = useEsVisible('/clientes');
  useEffect(() => {
    if (!visible) return;
    void cargar();
    buscador.current?.focus();
  }, [visible, cargar]);

  const diferido = useDeferredValue(texto);
  const textos = useMemo(() => clientes.map(textoBusquedaCliente), [clientes]);
  const filtrados = useMemo(() => filtrarClientes(clientes, diferido, textos), [clientes, diferido, textos]);

  const guardar = async () => {
    if (!form) return;
    try {
      if (form.id) await comando('actualizar_cliente', { cliente: limpiar(form) });
      else await comando('crear_cliente', { cliente: limpiar(form) });
      toastExito(form.id ? 'Cliente actualizado' : 'Cliente creado');
      setForm(null);
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const buscarSri = async () => {
    if (!form?.identificacion) return;
    setBuscandoSri(true);
    try {
      const r = await comando('consultar_identificacion', { identificacion: form.identificacion });
      if (r.id) {
        toast(`Cliente encontrado: ${r.nombre}`, 'info');
        setForm({ ...r });
      } else {
        setForm({ ...form, nombre: r.nombre, direccion: r.direccion, tipo_identificacion: r.tipo_identificacion });
        toastExito(`Datos encontrados: ${r.nombre}`);
      }
    } catch (e) {
      toastError(mensajeError(e) || 'No se encontró información');
    } finally {
      setBuscandoSri(false);
    }
  };

  const elegirCategoria = (id: number | null) => {
    if (!form) return;
    if (id === null) {
      setForm({ ...form, categoria_id: null });
      return;
    }
    const c = categorias.find((x) => x.id === id);
    if (!c) return;
    setForm({
      ...form,
      categoria_id: id,
      permite_credito: c.permite_credito,
      dias_credito: c.dias_credito,
      limite_credito: c.limite_credito,
      descuento_pct: c.descuento_pct,
      lista_precio_id: c.lista_precio_id ?? form.lista_precio_id,
    });
    toast(`Defaults aplicados de "${c.nombre}"`, 'info');
  };

  const guardarCategoria = async () => {
    try {
      const c = { ...cat, descripcion: cat.descripcion?.trim() ? cat.descripcion : null };
      if (cat.id) {
        await comando('actualizar_categoria_cliente', { categoria: c });
        toastExito('Categoría actualizada');
      } else {
        await comando('crear_categoria_cliente', { categoria: c });
        toastExito('Categoría creada');
      }
      setCat(CATEGORIA_NUEVA);
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const borrarCategoria = async (c: CategoriaCliente) => {
    if (!(await confirmar({ titulo: 'Eliminar categoría', mensaje: `¿Eliminar categoría "${c.nombre}"?`, peligro: true, textoConfirmar: 'Eliminar' }))) return;
    try {
      await comando('eliminar_categoria_cliente', { id: c.id! });
      toastExito('Categoría eliminada');
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  const plantilla = async () => {
    try {
      descargarArchivo('plantilla_clientes.xlsx', await comando('exportar_plantilla_clientes'), MIME_XLSX);
      toastExito('Plantilla descargada');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  const exportar = async () => {
    try {
      descargarArchivo(`clientes_${fechaLocalISO()}.xlsx`, await comando('exportar_clientes_excel'), MIME_XLSX);
      toastExito('Clientes exportados');
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };
  const importar = async (f: File | undefined) => {
    if (!f) return;
    try {
      const r = await comando('importar_clientes_excel', { archivoBytes: await bytesDeArchivo(f) });
      toastExito(`Importación: ${r.creados} creados, ${r.actualizados} actualizados${r.errores > 0 ? `, ${r.errores} errores` : ''}`);
      for (const m of r.mensajes ?? []) console.info('[Clientes]', m);
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    } finally {
      if (archivo.current) archivo.current.value = '';
    }
  };

  const nombreLista = (c: Cliente) => c.lista_precio_nombre || 'Por defecto';
  const columnas: ColumnaVirtual<Cliente>[] = [
    { clave: 'id', ancho: '150px', titulo: 'Identificación', celda: (c) => <span className="cl-ident">{c.identificacion || '-'}</span> },
    { clave: 'nombre', ancho: 'minmax(200px, 2fr)', titulo: 'Nombre', celda: (c) => <b>{c.nombre}</b> },
    { clave: 'tel', ancho: '130px', titulo: 'Teléfono', celda: (c) => c.telefono || '-' },
    { clave: 'email', ancho: 'minmax(160px, 1.3fr)', titulo: 'Email', celda: (c) => c.email || '-' },
    { clave: 'lista', ancho: '140px', titulo: 'Lista precios', celda: (c) => <span className="gs-insignia">{nombreLista(c)}</span> },
    {
      clave: 'acc',
      ancho: '90px',
      alinear: 'derecha',
      titulo: '',
      celda: (c) => (
        <button type="button" className="btn btn-secundario gs-chico" aria-label={`Editar ${c.nombre}`} onClick={() => setForm({ ...c })}>
          Editar
        </button>
      ),
    },
  ];

  const digitos = (form?.identificacion ?? '').trim();
  const sriVisible = !!form && !form.id && /^(\d{10}|\d{13})$/.test(digitos);

  return (
    <div className={`gs-pagina${pestana === 'clientes' && !form ? ' llena' : ''}`}>
      <div className="gs-cabecera">
        <div className="gs-acciones">
          <h1 className="gs-titulo">{pestana === 'clientes' ? `Clientes (${clientes.length})` : 'Categorías de Clientes'}</h1>
          <div className="gs-pestanas" role="tablist">
            <button type="button" role="tab" aria-selected={pestana === 'clientes'} className={`gs-pestana${pestana === 'clientes' ? ' activa' : ''}`} onClick={() => setPestana('clientes')}>
              Clientes
            </button>
            <button type="button" role="tab" aria-selected={pestana === 'categorias'} className={`gs-pestana${pestana === 'categorias' ? ' activa' : ''}`} onClick={() => setPestana('categorias')}>
              📋 Categorías ({categorias.length})
            </button>
          </div>
        </div>
        <div className="gs-acciones">
          {pestana === 'clientes' ? (
            <>
              <button type="button" className="btn btn-secundario gs-chico" title="Descargar plantilla XLSX vacía" onClick={() => void plantilla()}>
                📋 Plantilla
              </button>
              <button type="button" className="btn btn-secundario gs-chico" title="Exportar todos los clientes a XLSX" onClick={() => void exportar()}>
                ⬇ Exportar
              </button>
              <button type="button" className="btn btn-secundario gs-chico" title="Importar clientes desde XLSX" onClick={() => archivo.current?.click()}>
                ⬆ Importar
              </button>
              <input ref={archivo} type="file" accept=".xlsx,.xls" hidden data-testid="importar-clientes" onChange={(e) => void importar(e.target.files?.[0])} />
              <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setForm({ ...CLIENTE_NUEVO })}>
                + Nuevo Cliente
              </button>
            </>
          ) : (
            <button type="button" className="btn btn-primario" data-action="nuevo" onClick={() => setCat(CATEGORIA_NUEVA)}>
              + Nueva Categoría
            </button>
          )}
        </div>
      </div>

      {pestana === 'clientes' && form && (
        <div className="cl-form-fila">
          <FormularioEnTarjeta
            titulo={form.id ? 'Editar Cliente' : 'Nuevo Cliente'}
            textoGuardar={form.id ? 'Actualizar' : 'Guardar'}
            onCancelar={() => setForm(null)}
            onGuardar={() => void guardar()}
          >
            <label className="gs-campo">
              Tipo ID
              <select className="gs-select" value={form.tipo_identificacion} onChange={(e) => setForm({ ...form, tipo_identificacion: e.target.value })}>
                <option value="CEDULA">Cédula</option>
                <option value="RUC">RUC</option>
                <option value="PASAPORTE">Pasaporte</option>
              </select>
            </label>
            <label className="gs-campo">
              Identificación
              <span className="gs-barra">
                <input className="gs-input" style={{ flex: 1 }} value={form.identificacion ?? ''} onChange={(e) => setForm({ ...form, identificacion: e.target.value })} />
                {sriVisible && (
                  <button type="button" className="btn btn-secundario gs-chico" disabled={buscandoSri} onClick={() => void buscarSri()}>
                    {buscandoSri ? '...' : '🔍 SRI'}
                  </button>
                )}
              </span>
            </label>
            <label className="gs-campo gs-ancho">
              Nombre *
              <input className="gs-input" required value={form.nombre} onChange={(e) => setForm({ ...form, nombre: e.target.value })} />
            </label>
            <label className="gs-campo">
              Teléfono
              <input className="gs-input" value={form.telefono ?? ''} onChange={(e) => setForm({ ...form, telefono: e.target.value })} />
            </label>
            <label className="gs-campo">
              Email
              <input className="gs-input" type="email" value={form.email ?? ''} onChange={(e) => setForm({ ...form, email: e.target.value })} />
            </label>
            <label className="gs-campo gs-ancho">
              Dirección
              <input className="gs-input" value={form.direccion ?? ''} onChange={(e) => setForm({ ...form, direccion: e.target.value })} />
            </label>
            <label className="gs-campo">
              Lista de precios
              <select className="gs-select" value={form.lista_precio_id ?? ''} onChange={(e) => setForm({ ...form, lista_precio_id: e.target.value ? Number(e.target.value) : null })}>
                <option value="">Por defecto</option>
                {listas.map((l) => (
                  <option key={l.id ?? l.nombre} value={l.id ?? ''}>
                    {l.nombre}
                    {l.es_default ? ' (defecto)' : ''}
                  </option>
                ))}
              </select>
            </label>
            <label className="gs-campo">
              Categoría
              <select className="gs-select" value={form.categoria_id ?? ''} onChange={(e) => elegirCategoria(e.target.value ? Number(e.target.value) : null)}>
                <option value="">— Sin categoría —</option>
                {categorias.map((c) => (
                  <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                    {c.nombre}
                    {c.es_default ? ' (predeterminada)' : ''}
                  </option>
                ))}
              </select>
              <span className="gs-nota">Al elegir categoría, se auto-llenan crédito, días, descuento. Puedes overridear abajo.</span>
            </label>
            <div className="gs-seccion gs-ancho">
              <h4>Configuración de crédito (heredada de categoría — overrideable)</h4>
              <div className="gs-rejilla">
                <label className="gs-marca">
                  <input type="checkbox" checked={!!form.permite_credito} onChange={(e) => setForm({ ...form, permite_credito: e.target.checked })} />
                  Permite crédito
                </label>
                <span />
                <label className="gs-campo">
                  Días crédito
                  <input
                    className="gs-input"
                    type="number"
                    min="0"
                    disabled={!form.permite_credito}
                    value={form.dias_credito ?? 0}
                    onChange={(e) => setForm({ ...form, dias_credito: Math.trunc(Number(e.target.value) || 0) })}
                  />
                </label>
                <label className="gs-campo">
                  Límite crédito ($)
                  <input
                    className="gs-input"
                    type="number"
                    min="0"
                    step="0.01"
                    disabled={!form.permite_credito}
                    value={form.limite_credito ?? 0}
                    onChange={(e) => setForm({ ...form, limite_credito: Number(e.target.value) || 0 })}
                  />
                </label>
                <label className="gs-campo">
                  Descuento (%)
                  <input
                    className="gs-input"
                    type="number"
                    min="0"
                    max="100"
                    step="0.1"
                    value={form.descuento_pct ?? 0}
                    onChange={(e) => setForm({ ...form, descuento_pct: Number(e.target.value) || 0 })}
                  />
                </label>
              </div>
            </div>
          </FormularioEnTarjeta>
          {form.id ? <DireccionesEntrega clienteId={form.id} /> : null}
        </div>
      )}

      {pestana === 'clientes' && !form && (
        <>
          <div className="gs-barra">
            <input
              ref={buscador}
              className="gs-input gs-buscar"
              data-action="busqueda"
              placeholder="Buscar por cédula, RUC o nombre... (Ctrl+B)"
              aria-label="Buscar clientes"
              value={texto}
              onChange={(e) => setTexto(e.target.value)}
            />
            <span className="gs-secundario" data-testid="cuenta-clientes" data-filtro={diferido}>
              {filtrados.length} de {clientes.length}
            </span>
          </div>
          <div className="cl-lista">
            <TablaVirtual
              etiqueta="Clientes"
              filas={filtrados}
              columnas={columnas}
              claveFila={(c) => c.id ?? c.nombre}
              altoFila={46}
              vacio={!cargado ? 'Cargando...' : clientes.length === 0 ? 'No hay clientes registrados' : ''}
            />
          </div>
        </>
      )}

      {pestana === 'categorias' && (
        <div className="cl-categorias">
          <div className="gs-tarjeta">
            <h3>Categorías existentes</h3>
            <div className="gs-marco-tabla">
              <table className="gs-tabla">
                <thead>
                  <tr>
                    <th>Nombre</th>
                    <th>Crédito</th>
                    <th className="num">Días</th>
                    <th className="num">Límite</th>
                    <th className="num">Desc %</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {categorias.length === 0 && <FilaVacia columnas={6}>No hay categorías. Crea la primera con "+ Nueva Categoría".</FilaVacia>}
                  {categorias.map((c) => (
                    <tr key={c.id ?? c.nombre}>
                      <td>
                        <b>{c.nombre}</b> {c.es_default && <span className="gs-insignia verde">DEFAULT</span>}
                        {c.descripcion && <div className="gs-nota">{c.descripcion}</div>}
                      </td>
                      <td>{c.permite_credito ? '✓' : '—'}</td>
                      <td className="num">{c.dias_credito}</td>
                      <td className="num">{dinero(c.limite_credito)}</td>
                      <td className="num">{c.descuento_pct}%</td>
                      <td className="num">
                        <span className="gs-acciones" style={{ justifyContent: 'flex-end' }}>
                          <button type="button" className="btn btn-secundario gs-chico" onClick={() => setCat({ ...c })}>
                            Editar
                          </button>
                          {!c.es_default && (
                            <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void borrarCategoria(c)}>
                              Borrar
                            </button>
                          )}
                        </span>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </div>
          <FormularioEnTarjeta
            titulo={cat.id ? `Editar: ${cat.nombre}` : 'Nueva categoría'}
            textoCancelar={cat.id ? 'Cancelar' : 'Limpiar'}
            textoGuardar={cat.id ? 'Actualizar' : 'Crear'}
            onCancelar={() => setCat(CATEGORIA_NUEVA)}
            onGuardar={() => void guardarCategoria()}
          >
            <label className="gs-campo gs-ancho">
              Nombre *
              <input className="gs-input" required value={cat.nombre} onChange={(e) => setCat({ ...cat, nombre: e.target.value })} />
            </label>
            <label className="gs-campo gs-ancho">
              Descripción
              <input className="gs-input" value={cat.descripcion ?? ''} onChange={(e) => setCat({ ...cat, descripcion: e.target.value })} />
            </label>
            <label className="gs-campo gs-ancho">
              Lista de precios por defecto
              <select className="gs-select" value={cat.lista_precio_id ?? ''} onChange={(e) => setCat({ ...cat, lista_precio_id: e.target.value ? Number(e.target.value) : null })}>
                <option value="">— Default del sistema —</option>
                {listas.map((l) => (
                  <option key={l.id ?? l.nombre} value={l.id ?? ''}>
                    {l.nombre}
                  </option>
                ))}
              </select>
            </label>
            <div className="gs-seccion gs-ancho">
              <label className="gs-marca">
                <input type="checkbox" checked={cat.permite_credito} onChange={(e) => setCat({ ...cat, permite_credito: e.target.checked })} />
                Permite crédito por defecto
              </label>
              <div className="gs-rejilla" style={{ marginTop: 8 }}>
                <label className="gs-campo">
                  Días crédito
                  <input className="gs-input" type="number" min="0" disabled={!cat.permite_credito} value={cat.dias_credito} onChange={(e) => setCat({ ...cat, dias_credito: Math.trunc(Number(e.target.value) || 0) })} />
                </label>
                <label className="gs-campo">
                  Límite ($)
                  <input className="gs-input" type="number" min="0" step="0.01" disabled={!cat.permite_credito} value={cat.limite_credito} onChange={(e) => setCat({ ...cat, limite_credito: Number(e.target.value) || 0 })} />
                </label>
              </div>
            </div>
            <label className="gs-campo">
              Descuento default (%)
              <input className="gs-input" type="number" min="0" max="100" step="0.1" value={cat.descuento_pct} onChange={(e) => setCat({ ...cat, descuento_pct: Number(e.target.value) || 0 })} />
            </label>
            <span />
            <label className="gs-marca gs-ancho">
              <input type="checkbox" checked={cat.requiere_ruc} onChange={(e) => setCat({ ...cat, requiere_ruc: e.target.checked })} />
              Requiere RUC (no acepta cédula simple)
            </label>
            <label className="gs-marca gs-ancho">
              <input type="checkbox" checked={cat.es_default} onChange={(e) => setCat({ ...cat, es_default: e.target.checked })} />
              Categoría por defecto del sistema
            </label>
          </FormularioEnTarjeta>
        </div>
      )}
      {dialogo}
    </div>
  );
}

// The saved delivery addresses of a customer: list, add, remove.
function DireccionesEntrega({ clienteId }: { clienteId: number }) {
  const { toastExito, toastError } = useToast();
  const [lista, setLista] = useState<DireccionCliente[]>([]);
  const [direccion, setDireccion] = useState('');
  const [etiqueta, setEtiqueta] = useState('');
  const cargar = useCallback(() => comando('listar_direcciones_cliente', { clienteId }).then(setLista, () => setLista([])), [clienteId]);
  useEffect(() => void cargar(), [cargar]);

  const agregar = async () => {
    try {
      await comando('guardar_direccion_cliente', { clienteId, direccion, etiqueta: etiqueta.trim() || null });
      toastExito('Dirección guardada');
      setDireccion('');
      setEtiqueta('');
      void cargar();
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  return (
    <div className="gs-tarjeta" data-testid="direcciones-entrega">
      <h3>🚚 Direcciones de entrega</h3>
      {lista.length === 0 ? (
        <p className="gs-nota">Sin direcciones guardadas.</p>
      ) : (
        <ul className="cl-direcciones">
          {lista.map((d) => (
            <li key={d.id}>
              <div>
                {d.etiqueta && <span className="gs-insignia azul">{d.etiqueta}</span>} {d.direccion}
              </div>
              <button
                type="button"
                className="btn btn-borde-peligro gs-chico"
                aria-label={`Quitar ${d.direccion}`}
                onClick={async () => {
                  try {
                    await comando('eliminar_direccion_cliente', { id: d.id });
                    void cargar();
                  } catch (e) {
                    toastError(`Error: ${mensajeError(e)}`);
                  }
                }}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="gs-rejilla" style={{ marginTop: 10 }}>
        <label className="gs-campo gs-ancho">
          Nueva dirección
          <input className="gs-input" placeholder="Av. Principal 123 y Secundaria" value={direccion} onChange={(e) => setDireccion(e.target.value)} />
        </label>
        <label className="gs-campo">
          Etiqueta (opcional)
          <input className="gs-input" placeholder="Bodega, Casa..." value={etiqueta} onChange={(e) => setEtiqueta(e.target.value)} />
        </label>
        <div className="gs-botones" style={{ alignItems: 'flex-end' }}>
          <button type="button" className="btn btn-secundario" disabled={!direccion.trim()} onClick={() => void agregar()}>
            + Agregar dirección
          </button>
        </div>
      </div>
    </div>
  );
}

// The customer form: identity (with the registry look-up), contact, price
// list, category and the credit terms the category brings.
import type { CategoriaCliente, Cliente, ListaPrecio } from '../../api/comandos.gen';
import FormularioEnTarjeta from '../../components/FormularioEnTarjeta';
import DireccionesEntrega from './DireccionesEntrega';
import { puedeConsultarSri } from './reglasClientes';

interface Props {
  form: Cliente;
  setForm: (c: Cliente | null) => void;
  listas: ListaPrecio[];
  categorias: CategoriaCliente[];
  buscandoSri: boolean;
  onBuscarSri: () => void;
  onElegirCategoria: (id: number | null) => void;
  onGuardar: () => void;
}

export default function FormularioCliente({ form, setForm, listas, categorias, buscandoSri, onBuscarSri, onElegirCategoria, onGuardar }: Props) {
  const sriVisible = puedeConsultarSri(form);
  return (
    <div className="cl-form-fila">
      <FormularioEnTarjeta
        titulo={form.id ? 'Editar Cliente' : 'Nuevo Cliente'}
        textoGuardar={form.id ? 'Actualizar' : 'Guardar'}
        onCancelar={() => setForm(null)}
        onGuardar={onGuardar}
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
              <button type="button" className="btn btn-secundario gs-chico" disabled={buscandoSri} onClick={onBuscarSri}>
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
          <select className="gs-select" value={form.categoria_id ?? ''} onChange={(e) => onElegirCategoria(e.target.value ? Number(e.target.value) : null)}>
            <option value="">— Sin categoría —</option>
            {categorias.map((c) => (
              <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                {c.nombre}
                {c.es_default ? ' (predeterminada)' : ''}
              </option>
            ))}
          </select>
          <span className="gs-nota">Al elegir categoría, se auto-llenan crédito, días, descuento. Puede cambiarlos abajo.</span>
        </label>
        <div className="gs-seccion gs-ancho">
          <h4>Configuración de crédito (heredada de la categoría, se puede cambiar)</h4>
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
  );
}

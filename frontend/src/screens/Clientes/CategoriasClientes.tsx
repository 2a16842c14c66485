// The customer categories: the stored ones with their credit and discount
// defaults, and the form that creates or edits one.
import type { CategoriaCliente, ListaPrecio } from '../../api/comandos.gen';
import FilaVacia from '../../components/FilaVacia';
import { dinero } from '../../components/formato';
import FormularioEnTarjeta from '../../components/FormularioEnTarjeta';
import { CATEGORIA_NUEVA } from './reglasClientes';

interface Props {
  categorias: CategoriaCliente[];
  listas: ListaPrecio[];
  cat: CategoriaCliente;
  setCat: (c: CategoriaCliente) => void;
  onGuardar: () => void;
  onBorrar: (c: CategoriaCliente) => void;
}

export default function CategoriasClientes({ categorias, listas, cat, setCat, onGuardar, onBorrar }: Props) {
  return (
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
              {categorias.length === 0 && <FilaVacia columnas={6}>No hay categorías. Cree la primera con "+ Nueva Categoría".</FilaVacia>}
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
                        <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => onBorrar(c)}>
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
        onGuardar={onGuardar}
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
  );
}

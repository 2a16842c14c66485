// Goods received or counted by hand: the product found by name or code, the
// quantity in the base unit or in one of the product's units or purchase
// presentations, with the difference a count makes and the unit cost of an entry.
import { useMemo, useState } from 'react';
import type { ProductoResumen } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import Dialogo from '../../components/Dialogo';
import { cantidad as formatoCantidad, leerNumero } from '../../components/formato';
import { unidadesDeCantidad, type UnidadCantidad } from './kardex';

export type Clase = 'ENTRADA' | 'AJUSTE';

export default function DialogoMovimiento({
  clase,
  onCerrar,
  onRegistrado,
  onError,
}: {
  clase: Clase;
  onCerrar: () => void;
  onRegistrado: () => void;
  onError: (e: string) => void;
}) {
  const [busqueda, setBusqueda] = useState('');
  const [elegido, setElegido] = useState<ProductoResumen | null>(null);
  const [unidad, setUnidad] = useState<UnidadCantidad | null>(null);
  const [cantidad, setCantidad] = useState('');
  const [motivo, setMotivo] = useState('');
  const [costo, setCosto] = useState('');
  const entrada = clase === 'ENTRADA';
  // The products that match what is typed, until one is chosen.
  const buscados = useComando('buscar_productos', { termino: busqueda, listaPrecioId: null }, { omitir: busqueda === '' || elegido !== null });
  const resultados = buscados.datos?.slice(0, 10) ?? [];
  // The chosen product's units and purchase presentations; one that cannot be read offers none.
  const elegidoId = elegido?.id ?? 0;
  const presentaciones = useComando('listar_presentaciones_producto', { productoId: elegidoId }, { omitir: elegido === null });
  const unidadesProducto = useComando('listar_unidades_producto', { productoId: elegidoId }, { omitir: elegido === null });
  const listo = elegido !== null && !presentaciones.cargando && !unidadesProducto.cargando;
  const unidades = useMemo(
    () => (listo ? unidadesDeCantidad(unidadesProducto.datos ?? [], presentaciones.datos ?? []) : []),
    [listo, unidadesProducto.datos, presentaciones.datos],
  );
  const { ejecutar } = buscados;

  const elegir = (p: ProductoResumen) => {
    setElegido(p);
    setUnidad(null);
    setCantidad(entrada ? '' : String(p.stock_actual));
  };

  const n = leerNumero(cantidad);
  const base = unidad ? n * unidad.factor : n;

  const registrar = async () => {
    if (!elegido) return onError('Seleccione un producto');
    if (!Number.isFinite(n) || n <= 0) return onError('Cantidad inválida');
    const escrito = motivo.trim();
    const m = unidad ? `${escrito} [${cantidad} × ${unidad.nombre}]`.trim() : escrito || null;
    const c = leerNumero(costo);
    const r = await ejecutar('registrar_movimiento', { productoId: elegido.id, tipo: clase, cantidad: base, motivo: m, costoUnitario: entrada && Number.isFinite(c) ? c : null });
    if (r.ok) onRegistrado();
  };

  return (
    <Dialogo
      titulo={entrada ? 'Entrada de Mercadería' : 'Ajuste de Inventario'}
      etiqueta={entrada ? 'Entrada de Mercadería' : 'Ajuste de Inventario'}
      onCerrar={onCerrar}
      botones={
        <>
          <button type="button" className="btn btn-secundario" onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" onClick={() => void registrar()}>
            {entrada ? 'Registrar Entrada' : 'Aplicar Ajuste'}
          </button>
        </>
      }
    >
      <label className="gs-campo">
        Producto
        {elegido ? (
          <span>
            <b>{elegido.nombre}</b> (Stock: {elegido.stock_actual}){' '}
            <button
              type="button"
              className="btn btn-fantasma gs-chico"
              onClick={() => {
                setElegido(null);
                setBusqueda('');
                setUnidad(null);
              }}
            >
              Cambiar
            </button>
          </span>
        ) : (
          <input className="gs-input" autoFocus placeholder="Buscar por nombre o código..." value={busqueda} onChange={(e) => setBusqueda(e.target.value)} />
        )}
      </label>
      {!elegido && resultados.length > 0 && (
        <ul className="gs-lista" data-testid="resultados-producto">
          {resultados.map((p) => (
            <li key={p.id}>
              <button type="button" className="btn btn-fantasma" onClick={() => elegir(p)}>
                <b>{p.nombre}</b> Stock: {p.stock_actual}
              </button>
            </li>
          ))}
        </ul>
      )}
      {elegido && unidades.length > 0 && (
        <label className="gs-campo">
          Expresar en
          <select
            className="gs-select"
            value={unidad ? unidad.nombre : ''}
            onChange={(e) => {
              const u = unidades.find((x) => x.nombre === e.target.value) ?? null;
              setUnidad(u);
              setCantidad(u || entrada ? '' : String(elegido.stock_actual));
            }}
          >
            <option value="">Unidad base</option>
            {unidades.map((u) => (
              <option key={u.nombre} value={u.nombre}>
                {u.nombre} (×{u.factor})
              </option>
            ))}
          </select>
        </label>
      )}
      <label className="gs-campo">
        {entrada
          ? unidad
            ? `Cantidad a ingresar (en ${unidad.nombre})`
            : 'Cantidad a ingresar'
          : unidad
            ? `Stock real (en ${unidad.nombre})`
            : 'Stock real (conteo físico)'}
        <input className="gs-input" type="number" placeholder={entrada ? 'Ej: 50' : 'Ej: 23'} value={cantidad} onChange={(e) => setCantidad(e.target.value)} />
      </label>
      {unidad && cantidad && (
        <div className="gs-nota">
          = {formatoCantidad(base)} unidades base ({unidad.factor} por cada {unidad.nombre})
        </div>
      )}
      {!entrada && elegido && cantidad && Number.isFinite(base) && (
        <div className={base - elegido.stock_actual >= 0 ? 'gs-exito' : 'gs-peligro'} data-testid="diferencia">
          Diferencia: {base - elegido.stock_actual >= 0 ? '+' : ''}
          {formatoCantidad(base - elegido.stock_actual)} unidades base
        </div>
      )}
      {!entrada && elegido && !cantidad && <div className="gs-nota">Stock actual: {elegido.stock_actual} unidades base</div>}
      {entrada && (
        <label className="gs-campo">
          Costo unitario (opcional)
          <input className="gs-input" type="number" step="0.01" placeholder="Ej: 1.50" value={costo} onChange={(e) => setCosto(e.target.value)} />
        </label>
      )}
      <label className="gs-campo">
        Motivo / Observación
        <input
          className="gs-input"
          placeholder={entrada ? 'Ej: Compra a proveedor' : 'Ej: Toma física mensual'}
          value={motivo}
          onChange={(e) => setMotivo(e.target.value)}
        />
      </label>
    </Dialogo>
  );
}

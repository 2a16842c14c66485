// The product form: the product's own fields, its prices per list, initial
// stock (optionally in packs), picture, type and controls, and the sections
// of combos, sale presentations, serial numbers and expiry batches. One save
// stores all of it in a single back-end command, so a failure never leaves a
// half-saved product behind a form that still says "new".
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import Dialogo from '../../components/Dialogo';
import type { Categoria, ComboComponente, ComboGrupo, ListaPrecio, LotePendiente, PresentacionUnica, Producto, ProductoPresentacion, TipoDeUnidad } from '../../api/comandos.gen';
import { recargarConfig } from '../../api/config';
import { useConfig } from '../../store';
import { unidadesDeCantidad } from '../Inventario/kardex';
import { comando, mensajeError } from '../../bridge';
import { dataUrlDeArchivo, elegirArchivo, subirArchivo } from '../../components/archivos';
import CampoDecimal from '../../components/CampoDecimal';
import { costoUnitario, dinero, redondearCentavos } from '../../components/formato';
import { useToast } from '../../components/Toast';
import { textoErrorGuardar } from './catalogo';
import { olvidarMiniatura } from './MiniaturaProducto';
import SeccionCombo, { costoCombo } from './SeccionCombo';
import SeccionLotes from './SeccionLotes';
import SeccionPresentaciones, { type FilaPresentacion, type UnidadEditable } from './SeccionPresentaciones';
import SeccionSeries from './SeccionSeries';

const EXTENSIONES = ['png', 'jpg', 'jpeg', 'webp', 'gif', 'bmp', 'avif', 'svg', 'ico', 'heic'];
const MAX_IMAGEN = 5 * 1024 * 1024;

function nuevoProducto(incluyeIva: boolean): Producto {
  return {
    nombre: '',
    precio_costo: 0,
    precio_venta: 0,
    precio_minimo: 0,
    iva_porcentaje: 0,
    incluye_iva: incluyeIva,
    stock_actual: 0,
    stock_minimo: 0,
    unidad_medida: 'UND',
    es_servicio: false,
    activo: true,
  };
}

// The picture's type guessed from the start of its Base64 text.
export function mimeImagen(b64: string): string {
  if (b64.length < 8) return 'image/png';
  if (b64.startsWith('iVBORw0KGgo')) return 'image/png';
  if (b64.startsWith('/9j/')) return 'image/jpeg';
  if (b64.startsWith('R0lGOD')) return 'image/gif';
  if (b64.startsWith('UklGR')) return 'image/webp';
  if (b64.startsWith('Qk')) return 'image/bmp';
  if (b64.startsWith('PHN2') || b64.startsWith('PD94')) return 'image/svg+xml';
  return 'image/png';
}

const esCombo = (t?: string) => t === 'COMBO_FIJO' || t === 'COMBO_FLEXIBLE';
const opcional = (s: string) => (s.trim() === '' ? null : s);

interface Props {
  producto: Producto | null;
  categorias: Categoria[];
  listas: ListaPrecio[];
  tipos: TipoDeUnidad[];
  verCostos: boolean;
  usuario: string;
  onGuardado: () => void;
  onCancelar: () => void;
}

export default function FormularioProducto({ producto, categorias, listas, tipos, verCostos, usuario, onGuardado, onCancelar }: Props) {
  const { toastExito, toastError } = useToast();
  const existente = producto?.id != null;
  const [p, setP] = useState<Producto>(() => producto ?? nuevoProducto(false));
  const config = useConfig();
  const [precios, setPrecios] = useState<Record<number, string>>({});
  const [presentaciones, setPresentaciones] = useState<FilaPresentacion[]>([]);
  const [grupos, setGrupos] = useState<ComboGrupo[]>([]);
  const [componentes, setComponentes] = useState<ComboComponente[]>([]);
  const [lotesPendientes, setLotesPendientes] = useState<LotePendiente[]>([]);
  const [bulto, setBulto] = useState({ activo: false, nombre: '', unidades: 0, cantidad: 0, costo: 0 });
  const [sugerencias, setSugerencias] = useState<PresentacionUnica[] | null>(null);
  const [ajuste, setAjuste] = useState(false);
  const [ayudaIva, setAyudaIva] = useState(false);
  const [guardando, setGuardando] = useState(false);
  const [imagenOcupada, setImagenOcupada] = useState(false);
  const [arrastrando, setArrastrando] = useState(false);
  const raiz = useRef<HTMLFormElement>(null);

  const cambiar = useCallback((c: Partial<Producto>) => setP((x) => ({ ...x, ...c })), []);

  useEffect(() => {
    recargarConfig().then(
      (c) => {
        if (!existente && c?.producto_incluye_iva_default === '1') setP((x) => ({ ...x, incluye_iva: true }));
      },
      () => {},
    );
    if (!producto?.id) return;
    const id = producto.id;
    comando('obtener_precios_producto', { productoId: id }).then(
      (l) => setPrecios(Object.fromEntries(l.map((x) => [x.lista_precio_id, String(x.precio)]))),
      () => {},
    );
    comando('listar_unidades_producto', { productoId: id }).then(
      (l) =>
        setPresentaciones(
          l
            .filter((u) => !u.es_base)
            .map((u) => ({ ...u, tipo_unidad_id: u.tipo_unidad_id ?? null, abreviatura: u.abreviatura ?? '', precios_lista: u.precios_lista ?? [], abierta: false })),
        ),
      () => {},
    );
    if (esCombo(producto.tipo_producto)) {
      comando('listar_combo_grupos', { productoPadreId: id }).then(setGrupos, () => {});
      comando('listar_combo_componentes', { productoPadreId: id }).then(setComponentes, () => {});
    }
  }, [producto, existente]);

  // ------------------------------------------------------------ picture

  const ponerImagenDeArchivo = async (f: File, origen: 'archivo' | 'arrastre') => {
    const ext = (f.name.split('.').pop() ?? '').toLowerCase();
    if (!EXTENSIONES.includes(ext)) {
      toastError(`Formato no soportado: .${ext}. Usa: ${EXTENSIONES.join(', ')}`);
      return;
    }
    setImagenOcupada(true);
    try {
      const archivo = await subirArchivo(f);
      const b64 = existente ? await comando('cargar_imagen_producto', { id: p.id!, archivo }) : await comando('leer_imagen_archivo', { archivo });
      cambiar({ imagen: b64 });
      if (existente) olvidarMiniatura(p.id!);
    } catch (e) {
      toastError(origen === 'arrastre' ? `No se pudo cargar la imagen arrastrada: ${mensajeError(e)}` : `Error: ${mensajeError(e)}`);
    } finally {
      setImagenOcupada(false);
    }
  };

  const elegirImagen = async () => {
    const f = await elegirArchivo(EXTENSIONES.map((e) => `.${e}`).join(','));
    if (f) await ponerImagenDeArchivo(f, 'archivo');
  };

  const quitarImagen = async () => {
    try {
      if (existente) {
        await comando('eliminar_imagen_producto', { id: p.id! });
        olvidarMiniatura(p.id!);
      }
      cambiar({ imagen: null });
    } catch (e) {
      toastError(`Error: ${mensajeError(e)}`);
    }
  };

  // Pasting a picture anywhere outside a text field.
  useEffect(() => {
    const alPegar = async (e: ClipboardEvent) => {
      const t = e.target as HTMLElement | null;
      if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;
      const item = [...(e.clipboardData?.items ?? [])].find((i) => i.type.startsWith('image/'));
      const f = item?.getAsFile();
      if (!f) return;
      e.preventDefault();
      if (f.size > MAX_IMAGEN) {
        toastError(`La imagen pesa ${(f.size / 1024 / 1024).toFixed(1)} MB. Máximo 5 MB.`);
        return;
      }
      try {
        const b64 = (await dataUrlDeArchivo(f)).split(',')[1] ?? '';
        cambiar({ imagen: existente ? await comando('guardar_imagen_producto_b64', { id: p.id!, base64: b64 }) : b64 });
      } catch (err) {
        toastError(`No se pudo cargar la imagen (portapapeles): ${mensajeError(err)}`);
      }
    };
    const h = (e: Event) => void alPegar(e as ClipboardEvent);
    document.addEventListener('paste', h);
    return () => document.removeEventListener('paste', h);
  }, [existente, p.id, cambiar, toastError]);

  // ------------------------------------------------------------ derived figures

  const combo = esCombo(p.tipo_producto);
  const costoDerivado = useMemo(() => costoCombo(componentes), [componentes]);
  const precioBase = p.precio_venta || 0;
  const r = (p.iva_porcentaje || 0) / 100;

  // ------------------------------------------------------------ save

  const guardar = async () => {
    if (guardando) return;
    if (!p.nombre.trim()) {
      toastError('El nombre es obligatorio');
      return;
    }
    if (combo) {
      if (componentes.length === 0) {
        toastError('⚠ Este combo no tiene componentes definidos. Agrégalos antes de guardar — sin componentes el combo NO descontará stock al vender.');
        return;
      }
      if (p.tipo_producto === 'COMBO_FLEXIBLE' && grupos.length === 0) {
        toastError('⚠ Un combo flexible requiere al menos 1 grupo de opciones. Agrega un grupo antes de guardar.');
        return;
      }
    }
    const productoId = p.id ?? 0;
    const lp = listas
      .map((l) => ({ lista_precio_id: l.id!, producto_id: productoId, precio: Number((precios[l.id!] ?? '').replace(',', '.')) }))
      .filter((x) => x.precio > 0);
    const unidades: UnidadEditable[] = presentaciones
      .filter((u) => u.nombre.trim() && u.factor > 0)
      .map(({ abierta: _a, ...u }) => u);
    const pack: ProductoPresentacion[] | null =
      !existente && bulto.activo && bulto.nombre.trim() && bulto.unidades > 0
        ? [
            {
              producto_id: 0,
              nombre: bulto.nombre.trim(),
              factor: bulto.unidades,
              precio_costo: bulto.costo > 0 ? bulto.costo : null,
              codigo_barras: null,
              activo: true,
              orden: 0,
            },
          ]
        : null;
    const registro: Producto = {
      ...p,
      nombre: p.nombre.trim(),
      precio_costo: combo ? costoDerivado : p.precio_costo,
      codigo: p.codigo ? opcional(p.codigo) : null,
      codigo_barras: p.codigo_barras ? opcional(p.codigo_barras) : null,
      descripcion: p.descripcion ? opcional(p.descripcion) : null,
    };
    setGuardando(true);
    try {
      const r = await comando('guardar_producto_completo', {
        producto: registro,
        precios: lp.length > 0 || existente ? lp : null,
        unidades: unidades.length > 0 || existente ? unidades : null,
        presentaciones: pack,
        lotes: lotesPendientes.length > 0 && p.requiere_caducidad ? lotesPendientes : null,
        combo: combo ? { grupos, componentes } : null,
      });
      for (const a of r.avisos) console.warn('[Productos]', a);
      if (combo) toastExito(`Combo guardado con ${componentes.length} componente(s)`);
      else toastExito(existente ? 'Producto actualizado' : 'Producto creado');
      setLotesPendientes([]);
      onGuardado();
    } catch (e) {
      toastError(textoErrorGuardar(e));
    } finally {
      setGuardando(false);
    }
  };

  const teclas = (e: KeyboardEvent<HTMLFormElement>) => {
    if ((e.ctrlKey || e.metaKey) && (e.key === 's' || e.key === 'S' || e.key === 'Enter')) {
      e.preventDefault();
      void guardar();
      return;
    }
    const t = e.target as HTMLElement;
    if (e.key === 'Enter' && t.tagName !== 'TEXTAREA' && t.tagName !== 'BUTTON') e.preventDefault();
  };

  const botones = (
    <div className="gs-acciones">
      <button type="button" className="btn btn-secundario" onClick={onCancelar}>
        Cancelar
      </button>
      <button type="button" className="btn btn-primario" disabled={guardando} onClick={() => void guardar()}>
        {existente ? 'Actualizar' : 'Guardar'}
      </button>
    </div>
  );

  const opcionesUnidad = tipos.length
    ? [
        ...tipos.map((t) => [t.abreviatura, `${t.nombre} (${t.abreviatura})`] as [string, string]),
        ...(p.unidad_medida === 'COMBO' && !tipos.some((t) => t.abreviatura === 'COMBO') ? [['COMBO', 'Combo (COMBO)'] as [string, string]] : []),
      ]
    : ([
        ['UND', 'Unidad'],
        ['COMBO', 'Combo'],
        ['KG', 'Kilogramo'],
        ['LB', 'Libra'],
        ['LT', 'Litro'],
        ['MT', 'Metro'],
      ] as [string, string][]);

  const cambiarBulto = (c: Partial<typeof bulto>) => {
    const b = { ...bulto, ...c };
    const sug = sugerencias?.find((s) => s.nombre.trim().toLowerCase() === b.nombre.trim().toLowerCase() && s.factor > 0);
    if (c.nombre !== undefined && sug) b.unidades = sug.factor;
    setBulto(b);
    const cambio: Partial<Producto> = { stock_actual: b.cantidad * b.unidades };
    if (b.costo > 0 && b.unidades > 0) cambio.precio_costo = b.costo / b.unidades;
    cambiar(cambio);
  };

  return (
    <form
      ref={raiz}
      className="pf"
      onKeyDown={teclas}
      onSubmit={(e) => {
        e.preventDefault();
        void guardar();
      }}
    >
      <div className="pf-barra" title="Ctrl+S para guardar">
        <h2>{existente ? `Editar Producto: ${p.nombre}` : 'Nuevo Producto'}</h2>
        {botones}
      </div>

      <div className="pf-columnas">
        <div className="pf-lado">
          <div className="gs-tarjeta">
            <h3>Datos del producto</h3>
            <div className="gs-rejilla">
              <label className="gs-campo">
                Nombre *
                <input className="gs-input" required autoFocus value={p.nombre} onChange={(e) => cambiar({ nombre: e.target.value })} />
              </label>
              <label className="gs-campo">
                Código
                <input className="gs-input" value={p.codigo ?? ''} onChange={(e) => cambiar({ codigo: e.target.value })} />
              </label>
              <label className="gs-campo">
                Código de barras
                <input
                  className="gs-input"
                  value={p.codigo_barras ?? ''}
                  onChange={(e) => cambiar({ codigo_barras: e.target.value })}
                  onKeyDown={(e) => {
                    if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey) {
                      e.preventDefault();
                      e.stopPropagation();
                    }
                  }}
                />
              </label>
              <label className="gs-campo">
                Categoría
                <select className="gs-select" value={p.categoria_id ?? ''} onChange={(e) => cambiar({ categoria_id: e.target.value ? Number(e.target.value) : null })}>
                  <option value="">Sin categoría</option>
                  {categorias.map((c) => (
                    <option key={c.id ?? c.nombre} value={c.id ?? ''}>
                      {c.nombre}
                    </option>
                  ))}
                </select>
              </label>
              <label className="gs-campo gs-ancho">
                Descripción / información adicional
                <textarea
                  className="gs-textarea"
                  rows={2}
                  placeholder="Información extra del producto (también usada para búsquedas en el POS si no hay coincidencia por nombre)"
                  value={p.descripcion ?? ''}
                  onChange={(e) => cambiar({ descripcion: e.target.value })}
                />
              </label>

              {verCostos ? (
                combo ? (
                  <label className="gs-campo">
                    <span>
                      Precio costo <span className="gs-secundario">(auto)</span>
                    </span>
                    <input className="gs-input" disabled value={componentes.length ? dinero(costoDerivado) : 'Define componentes'} />
                    <span className="gs-nota">= suma de costos de componentes × cantidad</span>
                  </label>
                ) : (
                  <label className="gs-campo">
                    Precio costo
                    <CampoDecimal className="gs-input" valor={p.precio_costo} min={0} paso={0.01} decimales={2} onValor={(n) => cambiar({ precio_costo: n })} />
                  </label>
                )
              ) : (
                <label className="gs-campo" title="Sin permiso 'ver_costos'">
                  Precio costo (oculto)
                  <input className="gs-input" disabled value="••••" />
                </label>
              )}
              <label className="gs-campo">
                Precio venta *
                <CampoDecimal className="gs-input" valor={p.precio_venta} min={0} paso={0.01} decimales={2} onValor={(n) => cambiar({ precio_venta: n })} />
              </label>
              <label className="gs-campo">
                Precio mínimo (opcional)
                <CampoDecimal className="gs-input" valor={p.precio_minimo ?? 0} min={0} paso={0.01} decimales={2} onValor={(n) => cambiar({ precio_minimo: n })} />
                <span className="gs-nota">
                  Aunque el usuario tenga permiso para editar precio en la venta, no podrá bajar de aquí. Dejar en <b>0</b> para no aplicar.
                </span>
              </label>

              {!p.es_servicio && !combo && (
                <>
                  {existente ? (
                    <label className="gs-campo">
                      Stock actual (solo kardex)
                      <span className="gs-barra">
                        <input className="gs-input" style={{ flex: 1 }} disabled value={p.stock_actual} />
                        <button type="button" className="btn btn-secundario gs-chico" onClick={() => setAjuste(true)}>
                          Ajustar
                        </button>
                      </span>
                      <span className="gs-nota">El stock solo cambia por kardex (ajustes, compras, ventas).</span>
                    </label>
                  ) : (
                    <div className="gs-campo">
                      <label className="gs-campo">
                        Stock inicial
                        <CampoDecimal className="gs-input" valor={p.stock_actual} min={0} paso={1} disabled={bulto.activo} onValor={(n) => cambiar({ stock_actual: n })} />
                      </label>
                      <label className="gs-marca">
                        <input
                          type="checkbox"
                          checked={bulto.activo}
                          onChange={(e) => {
                            if (e.target.checked) {
                              setBulto({ ...bulto, activo: true });
                              if (sugerencias === null) comando('listar_presentaciones_unicas').then(setSugerencias, () => setSugerencias([]));
                            } else setBulto({ activo: false, nombre: '', unidades: 0, cantidad: 0, costo: 0 });
                          }}
                        />
                        📦 Ingreso por bulto/presentación (jaba, six-pack, caja…)
                      </label>
                    </div>
                  )}
                  <label className="gs-campo">
                    Stock mínimo
                    <CampoDecimal className="gs-input" valor={p.stock_minimo} min={0} paso={1} placeholder="0" onValor={(n) => cambiar({ stock_minimo: n })} />
                  </label>
                </>
              )}
              {combo && <DisponibilidadCombo componentes={componentes} />}

              <div className="gs-campo">
                <label className="gs-campo">
                  IVA %
                  <select className="gs-select" value={p.iva_porcentaje} onChange={(e) => cambiar({ iva_porcentaje: Number(e.target.value) })}>
                  <option value={0}>0% (Sin IVA)</option>
                  <option value={5}>5% (IVA reducido)</option>
                  <option value={15}>15% (IVA)</option>
                  </select>
                </label>
                <span className="gs-barra">
                  <label className="gs-marca">
                    <input type="checkbox" checked={p.incluye_iva} onChange={(e) => cambiar({ incluye_iva: e.target.checked })} />
                    Precio venta <b>incluye</b> IVA
                  </label>
                  <button type="button" className="pf-interrogacion" title="Como funciona esto?" onClick={() => setAyudaIva(!ayudaIva)}>
                    ?
                  </button>
                </span>
                {r > 0 && precioBase > 0 && (
                  <span className="pf-desglose">
                    {p.incluye_iva ? (
                      <>
                        Desglose: Base {dinero(precioBase / (1 + r))} + IVA {dinero(precioBase - redondearCentavos(precioBase / (1 + r)))} = <b>{dinero(precioBase)}</b>
                      </>
                    ) : (
                      <>
                        Cliente paga: {dinero(precioBase)} + IVA {dinero(precioBase * r)} = {dinero(redondearCentavos(precioBase) + redondearCentavos(precioBase * r))}
                      </>
                    )}
                  </span>
                )}
                {ayudaIva && (
                  <div className="pf-ayuda" onClick={() => setAyudaIva(false)}>
                    <b>Como funciona "Precio incluye IVA"?</b>
                    <p>
                      <b>Marcado (recomendado):</b> El "Precio venta" que ingresas YA incluye el IVA. El sistema lo desglosa automaticamente en la venta.
                      <br />
                      Ejemplo con IVA 15%: Precio venta: $11.50 → Base: $10.00 + IVA: $1.50 = $11.50
                    </p>
                    <p>
                      <b>Desmarcado:</b> El precio NO incluye IVA. El sistema sumara el IVA encima del precio.
                      <br />
                      Ejemplo con IVA 15%: Precio venta: $10.00 → Base: $10.00 + IVA: $1.50 = $11.50 (cobrado)
                    </p>
                    <small>Click para cerrar</small>
                  </div>
                )}
              </div>
              <label className="gs-campo">
                Unidad de medida
                <select className="gs-select" value={p.unidad_medida} onChange={(e) => cambiar({ unidad_medida: e.target.value })}>
                  {opcionesUnidad.map(([v, t]) => (
                    <option key={v} value={v}>
                      {t}
                    </option>
                  ))}
                </select>
              </label>
            </div>
            {bulto.activo && !existente && (
              <div className="gs-seccion" style={{ marginTop: 14 }}>
                <div className="gs-rejilla">
                  <label className="gs-campo">
                    <span>
                      Nombre del bulto{sugerencias && sugerencias.length > 0 ? ` · ${sugerencias.length} disponibles` : ''}
                    </span>
                    <input className="gs-input" list="pf-sugerencias-bulto" placeholder="Jaba x12, Six-pack…" value={bulto.nombre} onChange={(e) => cambiarBulto({ nombre: e.target.value })} />
                    <datalist id="pf-sugerencias-bulto">
                      {(sugerencias ?? []).map((s) => (
                        <option key={`${s.nombre}-${s.factor}`} value={s.nombre}>
                          {s.usos > 0 ? `× ${s.factor} · usada en ${s.usos} ${s.usos === 1 ? 'producto' : 'productos'}` : `× ${s.factor} · del catálogo`}
                        </option>
                      ))}
                    </datalist>
                  </label>
                  <label className="gs-campo">
                    Unidades/bulto
                    <CampoDecimal className="gs-input" valor={bulto.unidades} min={0} paso={1} placeholder="0" onValor={(n) => cambiarBulto({ unidades: n })} />
                  </label>
                  <label className="gs-campo">
                    Cantidad de bultos
                    <CampoDecimal className="gs-input" valor={bulto.cantidad} min={0} paso={1} placeholder="0" onValor={(n) => cambiarBulto({ cantidad: n })} />
                  </label>
                  <label className="gs-campo">
                    Precio costo por bulto
                    <CampoDecimal className="gs-input" valor={bulto.costo} min={0} paso={0.01} onValor={(n) => cambiarBulto({ costo: n })} />
                  </label>
                </div>
                <p className="gs-nota">
                  {bulto.cantidad > 0 && bulto.unidades > 0
                    ? `→ ${(bulto.cantidad * bulto.unidades).toFixed(0)} unidades al stock${bulto.costo > 0 ? ` · ${costoUnitario(bulto.costo / bulto.unidades)}/unidad de costo` : ''}`
                    : 'Complete los 4 campos para ver el cálculo'}
                </p>
                <p className="gs-nota">
                  ℹ Este producto se va a seguir vendiendo por <b>unidad</b>. La presentación se guarda para que el ingreso de futuras compras también se
                  pueda hacer en bulto.
                </p>
              </div>
            )}
          </div>

          {listas.length > 0 && (
            <div className="gs-tarjeta">
              <h3>Precios por lista</h3>
              <div className="gs-rejilla-3">
                {listas.map((l) => (
                  <label key={l.id ?? l.nombre} className="gs-campo">
                    <span>
                      {l.nombre} {l.es_default && <span className="gs-secundario">(defecto)</span>}
                    </span>
                    <input
                      className="gs-input"
                      type="number"
                      step="0.01"
                      min="0"
                      placeholder={precioBase.toFixed(2)}
                      aria-label={`Precio ${l.nombre}`}
                      value={precios[l.id!] ?? ''}
                      onChange={(e) => setPrecios({ ...precios, [l.id!]: e.target.value })}
                    />
                  </label>
                ))}
              </div>
              <p className="gs-nota">Deje vacío para usar el precio base ({dinero(precioBase)})</p>
            </div>
          )}

          <SeccionPresentaciones filas={presentaciones} setFilas={setPresentaciones} tipos={tipos} listas={listas} precioVenta={precioBase} />

          {combo && (
            <SeccionCombo
              tipo={p.tipo_producto as 'COMBO_FIJO' | 'COMBO_FLEXIBLE'}
              productoId={p.id ?? 0}
              precioCombo={precioBase}
              grupos={grupos}
              setGrupos={setGrupos}
              componentes={componentes}
              setComponentes={setComponentes}
            />
          )}

          {existente && p.requiere_serie && <SeccionSeries productoId={p.id!} />}
          {p.requiere_caducidad && (
            <SeccionLotes productoId={p.id ?? null} stock={p.stock_actual} pendientes={lotesPendientes} setPendientes={setLotesPendientes} />
          )}
        </div>

        <div className="pf-lado">
          <div className="gs-tarjeta">
            <h3>Imagen del producto</h3>
            <div
              className="pf-imagen"
              onDragOver={(e) => {
                e.preventDefault();
                setArrastrando(true);
              }}
              onDragLeave={() => setArrastrando(false)}
              onDrop={(e) => {
                e.preventDefault();
                setArrastrando(false);
                const f = e.dataTransfer.files?.[0];
                if (f) void ponerImagenDeArchivo(f, 'arrastre');
              }}
            >
              <div className={`pf-imagen-vista${arrastrando ? ' arrastrando' : ''}`} data-testid="vista-imagen">
                {imagenOcupada ? '...' : p.imagen ? <img src={`data:${mimeImagen(p.imagen)};base64,${p.imagen}`} alt="Imagen del producto" /> : arrastrando ? '📥 Suelta aquí' : 'Sin imagen'}
              </div>
              <div className="gs-acciones" style={{ flexDirection: 'column', alignItems: 'stretch' }}>
                <button type="button" className="btn btn-secundario gs-chico" disabled={imagenOcupada} onClick={() => void elegirImagen()}>
                  {imagenOcupada ? '...' : p.imagen ? 'Cambiar' : 'Cargar imagen'}
                </button>
                {p.imagen && (
                  <button type="button" className="btn btn-borde-peligro gs-chico" onClick={() => void quitarImagen()}>
                    Quitar
                  </button>
                )}
              </div>
            </div>
            <p className="gs-nota">
              💡 Puede <b>cargar archivo</b>, <b>arrastrar</b> o <b>pegar (Ctrl+V)</b> una imagen.
              <br />
              Formatos: PNG, JPG, WebP, GIF, BMP, AVIF, SVG. Hasta <b>5 MB</b> — se reduce automáticamente al máx táctil del POS.
            </p>
          </div>

          <div className="gs-tarjeta">
            <h3>Tipo de producto</h3>
            <select
              className="gs-select"
              style={{ width: '100%' }}
              aria-label="Tipo de producto"
              value={p.tipo_producto || 'SIMPLE'}
              onChange={(e) => {
                const t = e.target.value;
                if (esCombo(t))
                  cambiar({ tipo_producto: t, stock_actual: 0, stock_minimo: 0, precio_costo: 0, unidad_medida: !p.unidad_medida || p.unidad_medida === 'UND' ? 'COMBO' : p.unidad_medida });
                else cambiar({ tipo_producto: t });
              }}
            >
              <option value="SIMPLE">Simple (producto individual)</option>
              <option value="COMBO_FIJO">Combo / Kit fijo (canasta, paquete con componentes definidos)</option>
              <option value="COMBO_FLEXIBLE">Combo flexible (cliente elige: ej. plato + bebida + postre)</option>
            </select>
            <p className="gs-nota">
              {combo
                ? 'Los combos descuentan stock de sus componentes individuales (definidos abajo). Cada componente maneja su propio control de stock/servicio/caducidad.'
                : 'Los combos descuentan stock de sus componentes al vender. El precio del combo es independiente.'}
            </p>
            {!combo && (
              <div className="gs-seccion" style={{ marginTop: 12, display: 'flex', flexDirection: 'column', gap: 8 }}>
                <h4>Control individual</h4>
                <label className="gs-marca">
                  <input type="checkbox" checked={!!p.requiere_serie} onChange={(e) => cambiar({ requiere_serie: e.target.checked })} />
                  Requiere numero de serie
                </label>
                {p.requiere_serie && <span className="gs-nota">Si activa, cada unidad necesita un número de serie único al vender.</span>}
                <label className="gs-marca">
                  <input
                    type="checkbox"
                    checked={p.es_servicio}
                    onChange={(e) => cambiar(e.target.checked ? { es_servicio: true, no_controla_stock: true } : { es_servicio: false })}
                  />
                  Es un servicio (no se controla stock; SI se incluye en tickets y facturas)
                </label>
                <label className="gs-marca">
                  <input type="checkbox" disabled={p.es_servicio} checked={!!p.no_controla_stock} onChange={(e) => cambiar({ no_controla_stock: e.target.checked })} />
                  No controlar stock (productos a granel, digitales)
                </label>
                {config.modulo_caducidad === '1' && (
                  <label className="gs-marca">
                    <input type="checkbox" checked={!!p.requiere_caducidad} onChange={(e) => cambiar({ requiere_caducidad: e.target.checked })} />
                    Requiere control de caducidad (alimentos, medicinas)
                  </label>
                )}
              </div>
            )}
          </div>

          <div className="gs-tarjeta">
            <h3>🍴 Destino (Restaurante)</h3>
            <select className="gs-select" style={{ width: '100%' }} value={p.destino_preparacion || 'COCINA'} onChange={(e) => cambiar({ destino_preparacion: e.target.value })}>
              <option value="COCINA">🍳 Cocina (requiere preparación)</option>
              <option value="BARRA">🍷 Barra (cocteles, café preparado)</option>
              <option value="DIRECTO">📦 Despacho directo (mesero toma del mostrador, no va a cocina)</option>
            </select>
            <p className="gs-nota">Bebidas embotelladas, snacks, postres en exhibición → "Despacho directo" para que NO aparezcan en la pantalla de cocina.</p>
          </div>
        </div>
      </div>
      <div className="gs-botones">{botones}</div>
      {ajuste && (
        <DialogoAjusteStock
          producto={p}
          usuario={usuario}
          onCerrar={() => setAjuste(false)}
          onAjustado={(n) => {
            cambiar({ stock_actual: n });
            setAjuste(false);
          }}
        />
      )}
    </form>
  );
}

function DisponibilidadCombo({ componentes }: { componentes: ComboComponente[] }) {
  const conStock = componentes.filter((c) => !c.hijo_es_servicio && !c.hijo_no_controla_stock);
  let texto: string;
  let clase = '';
  if (componentes.length === 0) texto = 'Define componentes';
  else if (conStock.length === 0) {
    texto = '∞ ilimitado (solo servicios)';
    clase = 'gs-exito';
  } else {
    const n = Math.min(...conStock.map((c) => Math.floor((c.hijo_stock_actual ?? 0) / (c.cantidad || 1))));
    texto = `${n} combo(s)`;
    if (n <= 0) clase = 'gs-peligro';
  }
  return (
    <label className="gs-campo">
      <span>
        Combos disponibles <span className="gs-secundario">(auto)</span>
      </span>
      <span className={`gs-input ${clase}`} style={{ display: 'flex', alignItems: 'center' }} data-testid="combos-disponibles">
        {texto}
      </span>
      <span className="gs-nota">
        = mínimo de (stock componente / cantidad requerida) — servicios excluidos. Los combos no tienen stock propio. Se arman al venderse usando los
        componentes.
      </span>
    </label>
  );
}

interface UnidadAjuste {
  nombre: string;
  factor: number;
}

function DialogoAjusteStock({ producto, onCerrar, onAjustado }: { producto: Producto; usuario: string; onCerrar: () => void; onAjustado: (n: number) => void }) {
  const [unidades, setUnidades] = useState<UnidadAjuste[]>([]);
  const [unidad, setUnidad] = useState<UnidadAjuste | null>(null);
  const [cantidad, setCantidad] = useState(producto.stock_actual);
  const [motivo, setMotivo] = useState('');
  const [ocupado, setOcupado] = useState(false);
  const { toastError } = useToast();
  const base = producto.unidad_medida || 'UND';

  useEffect(() => {
    const id = producto.id!;
    void Promise.allSettled([comando('listar_presentaciones_producto', { productoId: id }), comando('listar_unidades_producto', { productoId: id })]).then(([pr, un]) => {
      setUnidades(unidadesDeCantidad(un.status === 'fulfilled' ? un.value : [], pr.status === 'fulfilled' ? pr.value : []));
    });
  }, [producto.id]);

  const nuevo = unidad ? cantidad * (unidad.factor || 1) : cantidad;
  const dif = nuevo - producto.stock_actual;

  const registrar = async () => {
    if (!motivo.trim()) {
      toastError('Indica el motivo del ajuste.');
      return;
    }
    setOcupado(true);
    try {
      const m = unidad ? `${motivo} [${cantidad} × ${unidad.nombre}]` : motivo.trim();
      await comando('registrar_movimiento', { productoId: producto.id!, tipo: 'AJUSTE', cantidad: nuevo, motivo: m, costoUnitario: producto.precio_costo });
      onAjustado(nuevo);
    } catch (e) {
      toastError(`No se pudo ajustar el stock: ${mensajeError(e)}`);
    } finally {
      setOcupado(false);
    }
  };

  return (
    <Dialogo
      titulo="Ajustar stock"
      onCerrar={() => !ocupado && onCerrar()}
      modal={false}
      botones={
        <>
          <button type="button" className="btn btn-secundario" disabled={ocupado} onClick={onCerrar}>
            Cancelar
          </button>
          <button type="button" className="btn btn-primario" disabled={ocupado} onClick={() => void registrar()}>
            {ocupado ? 'Guardando...' : 'Registrar ajuste'}
          </button>
        </>
      }
    >
      <p className="gs-nota">
        {producto.nombre} · Stock actual: <b>{producto.stock_actual}</b>
      </p>
      {unidades.length > 0 && (
        <label className="gs-campo">
          Expresar en:
          <select
            className="gs-select"
            value={unidad ? unidad.nombre : ''}
            onChange={(e) => {
              setUnidad(unidades.find((u) => u.nombre === e.target.value) ?? null);
              setCantidad(0);
            }}
          >
            <option value="">Unidad base ({base})</option>
            {unidades.map((u) => (
              <option key={u.nombre} value={u.nombre}>
                {u.nombre} (×{u.factor})
              </option>
            ))}
          </select>
        </label>
      )}
      <label className="gs-campo" style={{ marginTop: 10 }}>
        {unidad ? `Nuevo stock en ${unidad.nombre}` : 'Nuevo stock (conteo real)'}
        <input className="gs-input" type="number" min="0" step={unidad ? 0.5 : 1} value={cantidad} onChange={(e) => setCantidad(Number(e.target.value) || 0)} />
      </label>
      {unidad && (
        <p className="gs-nota">
          = {(cantidad * unidad.factor).toFixed(2)} {base} en total
        </p>
      )}
      <p className={dif >= 0 ? 'gs-exito' : 'gs-peligro'}>
        Diferencia: {dif >= 0 ? '+' : ''}
        {dif.toFixed(2)}
        {unidad ? ` ${base}` : ''}
      </p>
      <label className="gs-campo">
        Motivo (obligatorio)
        <input className="gs-input" placeholder="Ej: conteo físico, merma, corrección" value={motivo} onChange={(e) => setMotivo(e.target.value)} />
      </label>
    </Dialogo>
  );
}

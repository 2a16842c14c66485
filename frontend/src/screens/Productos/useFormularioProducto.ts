// The product form's state and its save: the product being edited, its
// prices per list, sale units, combo structure and pending batches (a stored
// product's read once when the form opens), the initial stock in packs, and
// the one save that stores all of it.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { recargarConfig } from '../../api/config';
import type { ComboComponente, ComboGrupo, ListaPrecio, LotePendiente, Producto } from '../../api/comandos.gen';
import { useComando } from '../../api/useComando';
import { useToast } from '../../components/Toast';
import { textoErrorGuardar } from './catalogo';
import { argumentosGuardado, BULTO_VACIO, cambiarBulto, esCombo, faltaParaGuardar, nuevoProducto, type Bulto } from './reglasProducto';
import { costoCombo } from './SeccionCombo';
import type { FilaPresentacion } from './SeccionPresentaciones';

export function useFormularioProducto(producto: Producto | null, listas: ListaPrecio[], onGuardado: () => void) {
  const { toastExito, toastError } = useToast();
  const existente = producto?.id != null;
  const [p, setP] = useState<Producto>(() => producto ?? nuevoProducto(false));
  const [precios, setPrecios] = useState<Record<number, string>>({});
  const [presentaciones, setPresentaciones] = useState<FilaPresentacion[]>([]);
  const [grupos, setGrupos] = useState<ComboGrupo[]>([]);
  const [componentes, setComponentes] = useState<ComboComponente[]>([]);
  const [lotesPendientes, setLotesPendientes] = useState<LotePendiente[]>([]);
  const [bulto, setBulto] = useState<Bulto>(BULTO_VACIO);
  const [pedirSugerencias, setPedirSugerencias] = useState(false);

  const cambiar = useCallback((c: Partial<Producto>) => setP((x) => ({ ...x, ...c })), []);

  // A new product takes the shop's default for "price includes VAT".
  useEffect(() => {
    recargarConfig().then(
      (c) => {
        if (!existente && c?.producto_incluye_iva_default === '1') setP((x) => ({ ...x, incluye_iva: true }));
      },
      () => {},
    );
  }, [existente]);

  // What a stored product has besides its own fields seeds the form.
  const id = producto?.id ?? 0;
  const comboGuardado = existente && esCombo(producto?.tipo_producto);
  const lPrecios = useComando('obtener_precios_producto', { productoId: id }, { omitir: !existente });
  const lUnidades = useComando('listar_unidades_producto', { productoId: id }, { omitir: !existente });
  const lGrupos = useComando('listar_combo_grupos', { productoPadreId: id }, { omitir: !comboGuardado });
  const lComponentes = useComando('listar_combo_componentes', { productoPadreId: id }, { omitir: !comboGuardado });
  useEffect(() => {
    if (lPrecios.datos) setPrecios(Object.fromEntries(lPrecios.datos.map((x) => [x.lista_precio_id, String(x.precio)])));
  }, [lPrecios.datos]);
  useEffect(() => {
    if (lUnidades.datos)
      setPresentaciones(
        lUnidades.datos
          .filter((u) => !u.es_base)
          .map((u) => ({ ...u, tipo_unidad_id: u.tipo_unidad_id ?? null, abreviatura: u.abreviatura ?? '', precios_lista: u.precios_lista ?? [], abierta: false })),
      );
  }, [lUnidades.datos]);
  useEffect(() => {
    if (lGrupos.datos) setGrupos(lGrupos.datos);
  }, [lGrupos.datos]);
  useEffect(() => {
    if (lComponentes.datos) setComponentes(lComponentes.datos);
  }, [lComponentes.datos]);

  // The packs already known, offered by name once the pack entry is opened.
  const lSugerencias = useComando('listar_presentaciones_unicas', {}, { omitir: !pedirSugerencias });
  const sugerencias = !pedirSugerencias ? null : lSugerencias.error !== null ? [] : (lSugerencias.datos ?? null);
  const activarBulto = (activo: boolean) => {
    if (activo) {
      setBulto({ ...bulto, activo: true });
      setPedirSugerencias(true);
    } else setBulto(BULTO_VACIO);
  };
  const cambiarEnBulto = (c: Partial<Bulto>) => {
    const r = cambiarBulto(bulto, c, sugerencias);
    setBulto(r.bulto);
    cambiar(r.producto);
  };

  const combo = esCombo(p.tipo_producto);
  const costoDerivado = useMemo(() => costoCombo(componentes), [componentes]);

  const guardado = useComando();
  const guardar = async () => {
    if (guardado.ocupada) return;
    const falta = faltaParaGuardar(p, grupos, componentes);
    if (falta) {
      toastError(falta);
      return;
    }
    const args = argumentosGuardado({ producto: p, existente, listas, precios, presentaciones, bulto, lotesPendientes, grupos, componentes, costoCombo: costoDerivado });
    const r = await guardado.ejecutar('guardar_producto_completo', args, { avisoError: null });
    if (!r.ok) {
      toastError(textoErrorGuardar(r));
      return;
    }
    for (const a of r.datos.avisos) console.warn('[Productos]', a);
    if (combo) toastExito(`Combo guardado con ${componentes.length} componente(s)`);
    else toastExito(existente ? 'Producto actualizado' : 'Producto creado');
    setLotesPendientes([]);
    onGuardado();
  };

  return {
    p,
    cambiar,
    existente,
    combo,
    costoDerivado,
    precios,
    setPrecios,
    presentaciones,
    setPresentaciones,
    grupos,
    setGrupos,
    componentes,
    setComponentes,
    lotesPendientes,
    setLotesPendientes,
    bulto,
    activarBulto,
    cambiarBulto: cambiarEnBulto,
    sugerencias,
    guardando: guardado.ocupada,
    guardar,
  };
}

export type EstadoFormularioProducto = ReturnType<typeof useFormularioProducto>;

// The dialogs of the cart, as its hooks open them: the presentation, batch,
// serial number and combo pickers of a product being added, and the price, discount,
// information and batch editors of a line.
import type { ListaPrecio } from '../../api/comandos.gen';
import { SelectorCombo, SelectorLote, SelectorPresentacion, SelectorSerie } from './Dialogos';
import { CambiarLote, DialogoDescuento, DialogoPrecio, EditorLinea } from './EditoresLinea';
import type { AgregarProducto } from './useAgregarProducto';
import type { Carrito, PermisosCarrito } from './useCarrito';

interface Props {
  carrito: Carrito;
  agregar: AgregarProducto;
  listas: ListaPrecio[];
  permisos: PermisosCarrito;
  toastError: (m: string) => void;
}

export default function DialogosCarrito({ carrito: c, agregar: a, listas, permisos, toastError }: Props) {
  const { pickPresentacion, pickLote, pickCombo, pickSerie } = a;
  const { dlgPrecio, dlgDescuento, dlgEditor, dlgCambiarLote } = c;
  const lineaPrecio = c.lineaDe(dlgPrecio?.clave);
  const lineaDescuento = c.lineaDe(dlgDescuento);
  const lineaEditor = c.lineaDe(dlgEditor?.clave);
  const lineaLote = c.lineaDe(dlgCambiarLote?.clave);
  return (
    <>
      {pickPresentacion && (
        <SelectorPresentacion
          nombre={pickPresentacion.rec.nombre}
          precioUnidad={pickPresentacion.rec.precio_lista ?? pickPresentacion.rec.precio_venta}
          presentaciones={pickPresentacion.unidades}
          onCerrar={() => a.setPickPresentacion(null)}
          onElegir={a.elegirPresentacion}
        />
      )}
      {pickLote && (
        <SelectorLote
          nombre={pickLote.rec.nombre}
          unidad={pickLote.pres?.nombre ?? ''}
          stockTotal={pickLote.stock}
          lotes={pickLote.lotes}
          onCerrar={() => a.setPickLote(null)}
          onElegir={(l, q) => a.elegirLote(l, q)}
          onSinLote={(q) => a.elegirLote(null, q)}
        />
      )}
      {pickSerie && (
        <SelectorSerie
          nombre={pickSerie.componente ?? pickSerie.rec.nombre}
          unidades={pickSerie.unidades}
          series={pickSerie.series}
          onCerrar={() => a.setPickSerie(null)}
          onElegir={a.elegirSeries}
        />
      )}
      {c.serieDeLinea && (
        <SelectorSerie
          key={c.serieDeLinea.clave}
          nombre={c.serieDeLinea.nombre}
          unidades={c.serieDeLinea.unidades}
          series={c.serieDeLinea.series}
          onCerrar={c.cancelarSeriesDeLinea}
          onElegir={c.elegirSeriesDeLinea}
        />
      )}
      {pickCombo && (
        <SelectorCombo
          nombre={pickCombo.rec.nombre}
          base={pickCombo.rec.precio_lista ?? pickCombo.rec.precio_venta ?? 0}
          grupos={pickCombo.grupos}
          componentes={pickCombo.componentes}
          onCerrar={() => a.setPickCombo(null)}
          onAgregar={a.elegirCombo}
        />
      )}
      {dlgPrecio && lineaPrecio && (
        <DialogoPrecio
          linea={lineaPrecio}
          listas={listas}
          precios={dlgPrecio.precios}
          puedeListas={permisos.puedeListas}
          puedeManual={dlgPrecio.manual}
          onInvalido={() => toastError('Precio inválido')}
          onAplicar={(p) => {
            c.aplicarPrecio(dlgPrecio.clave, p);
            c.setDlgPrecio(null);
          }}
          onCerrar={() => c.setDlgPrecio(null)}
        />
      )}
      {lineaDescuento && (
        <DialogoDescuento
          linea={lineaDescuento}
          onCerrar={() => c.setDlgDescuento(null)}
          onAplicar={(d) => {
            c.aplicarDescuento(lineaDescuento.clave, d);
            c.setDlgDescuento(null);
          }}
        />
      )}
      {dlgEditor && lineaEditor && (
        <EditorLinea
          linea={lineaEditor}
          listas={listas}
          precios={dlgEditor.precios}
          puedeListas={permisos.puedeListas}
          puedeManual={permisos.puedeManual}
          onPrecio={(p) => c.aplicarPrecio(dlgEditor.clave, p)}
          onGuardar={(info) => {
            c.guardarInfo(dlgEditor.clave, info);
            c.setDlgEditor(null);
          }}
          onCerrar={() => c.setDlgEditor(null)}
        />
      )}
      {dlgCambiarLote && lineaLote && (
        <CambiarLote
          linea={lineaLote}
          lotes={dlgCambiarLote.lotes}
          onCerrar={() => c.setDlgCambiarLote(null)}
          onElegir={(l) => {
            c.cambiarLote(dlgCambiarLote.clave, l);
            c.setDlgCambiarLote(null);
          }}
        />
      )}
    </>
  );
}

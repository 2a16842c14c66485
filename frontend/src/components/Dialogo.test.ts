import { createElement as h } from 'react';
import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import Dialogo, { type PropsDialogo } from './Dialogo';

const dibujar = (props: PropsDialogo) => renderToStaticMarkup(h(Dialogo, props));
const cerrar = () => {};
const cancelar = h('button', { type: 'button', className: 'btn btn-secundario' }, 'Cancelar');

// The frame is the one every screen draws its dialogs with: these are the
// boxes the screens' styles and the browser tests select on.
describe('marco de diálogo', () => {
  it.each<[string, PropsDialogo, string]>([
    [
      'el de la pantalla de venta: caja propia, botón de cerrar, cuerpo con scroll y fila de botones',
      {
        titulo: '🕐 Seleccionar lote - YOGURT',
        onCerrar: cerrar,
        clase: 'pv-dialogo pv-dialogo-ancho',
        botonCerrar: true,
        claseCuerpo: 'pv-dialogo-cuerpo',
        botones: cancelar,
        children: h('p', null, 'lotes'),
      },
      '<div class="modal-fondo"><div class="modal pv-dialogo pv-dialogo-ancho" role="dialog" aria-modal="true" aria-label="🕐 Seleccionar lote - YOGURT">' +
        '<div class="modal-cabecera"><h2 class="modal-titulo">🕐 Seleccionar lote - YOGURT</h2><button type="button" class="btn-x" aria-label="Cerrar">×</button></div>' +
        '<div class="pv-dialogo-cuerpo"><p>lotes</p></div>' +
        '<div class="modal-botones"><button type="button" class="btn btn-secundario">Cancelar</button></div></div></div>',
    ],
    [
      'el de la lista de ventas: ancho fijo, contenido sin caja',
      { titulo: 'Detalle de Venta NV-1', onCerrar: cerrar, clase: 'vd-modal', botonCerrar: true, ancho: 550, children: h('p', null, 'detalle') },
      '<div class="modal-fondo"><div class="modal vd-modal" role="dialog" aria-modal="true" aria-label="Detalle de Venta NV-1" style="width:min(550px, 100%)">' +
        '<div class="modal-cabecera"><h2 class="modal-titulo">Detalle de Venta NV-1</h2><button type="button" class="btn-x" aria-label="Cerrar">×</button></div>' +
        '<p>detalle</p></div></div>',
    ],
    [
      'el del depósito de caja: nombre sin el icono del título, sin botón de cerrar y sin aria-modal',
      { titulo: '🏦 Depósito a banco', etiqueta: 'Depósito a banco', onCerrar: cerrar, modal: false, botones: cancelar, children: h('p', null, 'monto') },
      '<div class="modal-fondo"><div class="modal" role="dialog" aria-label="Depósito a banco"><h2 class="modal-titulo">🏦 Depósito a banco</h2>' +
        '<p>monto</p><div class="modal-botones"><button type="button" class="btn btn-secundario">Cancelar</button></div></div></div>',
    ],
  ])('%s', (_caso, props, esperado) => {
    expect(dibujar(props)).toBe(esperado);
  });
});

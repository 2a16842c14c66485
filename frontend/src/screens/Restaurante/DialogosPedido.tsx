// The dialogs of the order panel: the product picker, joining tables,
// splitting the bill, a partial payment, the choice of payment and the
// completion of a charged table.
export { DialogoAbono } from './DialogoAbono';
export { DialogoCobro } from './DialogoCobro';
export { DialogoDividir } from './DialogoDividir';
export { DialogoMesaCobrada, type Cobrada } from './DialogoMesaCobrada';
export { DialogoUnir } from './DialogoUnir';
export { SelectorProductos } from './SelectorProductos';

// Purchases and payables: a purchase entered by hand on credit with a pack
// line, a supplier's authorised invoice XML imported (its unknown supplier
// created on the way, one line to an existing product, one to a new product,
// one ignored), part of the first purchase returned, and its payable paid.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, capturaLimpia, crearProducto, stockDe, tiendaAbierta } from '../lib/punto_venta.mjs';
import { esperarValor } from '../lib/gestion.mjs';

const RUC_NUEVO = '0990011222001';
const centavos = (x) => Math.round(x * 100) / 100;

// The check digit of an access key (modulo 11 over weights 2..7).
function conDigito(clave48) {
  let suma = 0;
  let peso = 2;
  for (let i = clave48.length - 1; i >= 0; i--) {
    suma += Number(clave48[i]) * peso;
    peso = peso === 7 ? 2 : peso + 1;
  }
  const d = 11 - (suma % 11);
  return clave48 + String(d === 11 ? 0 : d === 10 ? 1 : d);
}

// Issued today, so that the imported purchase is among today's.
const HOY = new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });
const [ANIO, MES, DIA] = HOY.split('-');
const CLAVE = conDigito(`${DIA}${MES}${ANIO}01${RUC_NUEVO}1001002000004567123456781`);

const detalle = (codigo, descripcion, cantidad, precio, tarifa) => {
  const base = (cantidad * precio).toFixed(2);
  const valor = ((cantidad * precio * tarifa) / 100).toFixed(2);
  return `<detalle><codigoPrincipal>${codigo}</codigoPrincipal><descripcion>${descripcion}</descripcion><cantidad>${cantidad}</cantidad><precioUnitario>${precio.toFixed(2)}</precioUnitario><descuento>0.00</descuento><precioTotalSinImpuesto>${base}</precioTotalSinImpuesto><impuestos><impuesto><codigo>2</codigo><codigoPorcentaje>${tarifa ? 4 : 0}</codigoPorcentaje><tarifa>${tarifa}</tarifa><baseImponible>${base}</baseImponible><valor>${valor}</valor></impuesto></impuestos></detalle>`;
};

// A supplier's invoice as the tax authority hands it back: the authorisation
// envelope with the invoice inside.
const FACTURA = `<?xml version="1.0" encoding="UTF-8"?>
<autorizacion><estado>AUTORIZADO</estado><numeroAutorizacion>${CLAVE}</numeroAutorizacion><fechaAutorizacion>${HOY}T10:00:00-05:00</fechaAutorizacion><ambiente>PRUEBAS</ambiente><comprobante><![CDATA[<?xml version="1.0" encoding="UTF-8"?><factura id="comprobante" version="1.1.0"><infoTributaria><ambiente>1</ambiente><tipoEmision>1</tipoEmision><razonSocial>Lácteos Andinos S.A.</razonSocial><ruc>${RUC_NUEVO}</ruc><claveAcceso>${CLAVE}</claveAcceso><codDoc>01</codDoc><estab>001</estab><ptoEmi>002</ptoEmi><secuencial>000004567</secuencial><dirMatriz>Guayaquil</dirMatriz></infoTributaria><infoFactura><fechaEmision>${DIA}/${MES}/${ANIO}</fechaEmision><totalSinImpuestos>42.00</totalSinImpuestos><importeTotal>45.60</importeTotal></infoFactura><detalles>${detalle('ARZ-1', 'Arroz grano largo', 12, 1.5, 15)}${detalle('QSO-7', 'Queso fresco 500g', 6, 3, 0)}${detalle('FLT-1', 'Flete', 1, 6, 15)}</detalles></factura>]]></comprobante></autorizacion>`;

describe('compras: a mano, XML del proveedor, devolución y pago', () => {
  let app;
  let visor;
  let nav;
  let carpeta;
  const ids = {};

  before(async () => {
    ({ app, visor } = await tiendaAbierta({ caja: false }));
    ids.arroz = await crearProducto(app, { nombre: 'Arroz', codigo: 'ARZ-1', precio_costo: 1.2, stock_actual: 0, iva_porcentaje: 15 });
    ids.agua = await crearProducto(app, { nombre: 'Agua 500ml', codigo: 'AG-500', precio_costo: 0.5, stock_actual: 0, iva_porcentaje: 15 });
    await ipc(app, 'guardar_presentaciones_producto', {
      productoId: ids.agua,
      presentaciones: [{ producto_id: ids.agua, nombre: 'Paca x12', factor: 12, precio_costo: 5.5, activo: true, orden: 0 }],
    });
    ids.proveedor = (await ipc(app, 'crear_proveedor', { proveedor: { ruc: '1790012344001', nombre: 'Distribuidora Sur', dias_credito: 30, activo: true } })).id;
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-xml-'));
    writeFileSync(join(carpeta, 'factura-lacteos.xml'), FACTURA);
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  const compras = () => ipc(app, 'listar_compras', { fechaDesde: HOY, fechaHasta: HOY });

  async function elegirProducto(linea, texto, nombre) {
    await linea.getByPlaceholder('Buscar producto o escribir descripción...').fill(texto);
    await linea.getByRole('option').filter({ hasText: nombre }).click();
  }

  it('registra una compra a mano, a crédito, con una línea en pacas', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/compras`);
    await page.getByText('No hay compras registradas en este periodo').waitFor();
    await page.getByRole('button', { name: '+ Nueva Compra' }).click();
    const form = page.getByTestId('nueva-compra');
    await form.getByRole('combobox', { name: 'Proveedor' }).selectOption({ label: 'Distribuidora Sur (1790012344001)' });
    await form.getByRole('combobox', { name: 'Forma de pago' }).selectOption('CREDITO');
    // Paying on credit ticks the box and asks for the days.
    assert.equal(await form.getByLabel('Compra a crédito').isChecked(), true);
    await form.getByText('Código SRI').filter({ hasText: 'Otros con utilización del sistema financiero' }).waitFor();

    const l0 = form.getByTestId('linea-compra-0');
    await elegirProducto(l0, 'Arro', 'Arroz');
    // The line takes the product's cost as its price.
    await esperarValor(l0.getByLabel('Precio Unit.'), '1.2');
    await l0.getByLabel('Cantidad').fill('10');
    await l0.getByLabel('Precio Unit.').fill('1.5');

    await form.getByRole('button', { name: '+ Agregar ítem' }).click();
    const l1 = form.getByTestId('linea-compra-1');
    await elegirProducto(l1, 'Agua', 'Agua 500ml');
    await l1.getByRole('combobox', { name: 'Presentación' }).selectOption({ label: 'Paca x12 (x12)' });
    // A pack chosen on a priced line keeps the price; this one had the product's cost.
    await l1.getByLabel('Cantidad').fill('2');
    await l1.getByLabel('Precio Unit.').fill('9');
    await l1.getByText('= 24 und').waitFor();
    await l1.getByText('$18.00').waitFor();
    assert.equal((await form.getByTestId('total-compra').textContent()).replace(/\s+/g, ''), 'Total:$37.95');
    await capturaLimpia(page, 'compras-nueva');

    await form.getByRole('button', { name: 'Registrar Compra' }).click();
    await aviso(page, /Compra COMP-\d+ registrada con éxito/);
    await form.waitFor({ state: 'detached' });
    const [c] = await compras();
    await page.getByTestId(`compra-${c.numero}`).waitFor();
    assert.equal(c.es_credito, true);
    assert.equal(centavos(c.total), 37.95);
    assert.equal(await stockDe(app, ids.arroz), 10);
    assert.equal(await stockDe(app, ids.agua), 24);
    const detalle = await ipc(app, 'obtener_compra', { id: c.id });
    const agua = detalle.detalles.find((d) => d.producto_id === ids.agua);
    assert.equal(agua.cantidad, 24);
    assert.equal(agua.precio_unitario, 0.75);
    const [cuenta] = await ipc(app, 'listar_cuentas_pagar', { proveedorId: ids.proveedor });
    assert.equal(centavos(cuenta.saldo), 37.95);

    await page.getByTestId(`compra-${c.numero}`).getByRole('button', { name: 'Ver', exact: true }).click();
    const dialogo = page.getByRole('dialog', { name: `Compra #${c.numero}` });
    await dialogo.getByText('📦 2 × Paca x12 (= 24 und)').waitFor();
    await capturaLimpia(page, 'compras-detalle');
    await dialogo.getByRole('button', { name: 'Cerrar' }).click();
    assert.deepEqual(nav.errores, []);
  });

  it('importa la factura XML autorizada de un proveedor nuevo', async () => {
    const { page } = nav;
    await page.getByTestId('archivo-xml-compra').setInputFiles(join(carpeta, 'factura-lacteos.xml'));
    await aviso(page, 'Proveedor "Lácteos Andinos S.A." creado automáticamente');
    const dialogo = page.getByRole('dialog', { name: 'Importar factura XML (SRI)' });
    await dialogo.getByText('✅ Factura SRI AUTORIZADA — se registrará como FACTURA con clave de acceso').waitFor();
    await dialogo.getByText(CLAVE).waitFor();
    const proveedor = dialogo.getByRole('combobox', { name: 'Proveedor a usar' });
    assert.match(await proveedor.locator('option:checked').textContent(), /Lácteos Andinos/);
    // The rice line matched the catalogue by its code; the cheese is new; the freight is left out.
    const l0 = dialogo.getByTestId('linea-xml-0');
    assert.equal(await l0.getByRole('combobox', { name: 'Acción' }).inputValue(), 'producto_existente');
    await l0.getByText('Arroz', { exact: true }).waitFor();
    const l1 = dialogo.getByTestId('linea-xml-1');
    assert.equal(await l1.getByRole('combobox', { name: 'Acción' }).inputValue(), 'producto_nuevo');
    await l1.getByLabel('Nombre producto').fill('Queso fresco');
    await dialogo.getByTestId('linea-xml-2').getByRole('combobox', { name: 'Acción' }).selectOption('ignorar');
    await dialogo.getByText('Total XML:').waitFor();
    await capturaLimpia(page, 'compras-importar-xml');

    await dialogo.getByRole('button', { name: 'Procesar Importación' }).click();
    await aviso(page, '1 producto(s) creado(s) · Compra registrada');
    await dialogo.waitFor({ state: 'detached' });
    const importada = (await compras()).find((x) => x.tipo_documento === 'FACTURA');
    assert.equal(importada.numero_factura, '001-002-000004567');
    assert.equal(importada.clave_acceso, CLAVE);
    assert.equal(importada.estado_sri, 'AUTORIZADA');
    assert.equal(centavos(importada.total), 38.7);
    const fila = page.getByTestId(`compra-${importada.numero}`);
    await fila.getByText('📄 Factura SRI ✓').waitFor();
    assert.equal(await stockDe(app, ids.arroz), 22);
    const quesos = await ipc(app, 'buscar_productos', { termino: 'Queso fresco', listaPrecioId: null });
    assert.equal(quesos.length, 1);
    assert.equal(quesos[0].stock_actual, 6);

    // The same file again is known as already imported.
    await page.getByTestId('archivo-xml-compra').setInputFiles(join(carpeta, 'factura-lacteos.xml'));
    const otra = page.getByRole('dialog', { name: 'Importar factura XML (SRI)' });
    await otra.getByText(/Esta factura ya fue importada previamente \(compra interna #\d+\)/).waitFor();
    assert.equal(await otra.getByRole('button', { name: 'Factura duplicada — no se puede importar' }).isDisabled(), true);
    await otra.getByRole('button', { name: 'Cancelar' }).click();
    assert.deepEqual(nav.errores, []);
  });

  it('lista y edita los proveedores', async () => {
    const { page } = nav;
    await page.locator('.gs-pestanas').getByRole('tab', { name: 'Proveedores' }).click();
    const fila = page.getByRole('row').filter({ hasText: 'Lácteos Andinos S.A.' });
    await fila.getByText(RUC_NUEVO).waitFor();
    await page.getByRole('row').filter({ hasText: 'Distribuidora Sur' }).waitFor();
    await fila.getByRole('button', { name: 'Editar' }).click();
    const form = page.getByTestId('form-proveedor');
    await form.getByRole('heading', { name: 'Editar Proveedor' }).waitFor();
    assert.equal(await form.getByPlaceholder('Nombre del proveedor').inputValue(), 'Lácteos Andinos S.A.');
    await form.getByPlaceholder('Persona de contacto').fill('Marta Quishpe');
    await form.getByPlaceholder('0991234567').fill('0987654321');
    await capturaLimpia(page, 'compras-proveedores');
    await form.getByRole('button', { name: 'Actualizar' }).click();
    await aviso(page, 'Proveedor actualizado');
    await fila.getByText('Marta Quishpe').waitFor();
    const [p] = await ipc(app, 'buscar_proveedores', { termino: RUC_NUEVO });
    assert.equal(p.telefono, '0987654321');
    // Searching narrows the list.
    await page.getByPlaceholder('Buscar proveedor por nombre o RUC...').fill('Distri');
    await fila.waitFor({ state: 'detached' });
    await page.locator('.gs-pestanas').getByRole('tab', { name: 'Compras' }).click();
    assert.deepEqual(nav.errores, []);
  });

  it('devuelve parte de la compra a mano', async () => {
    const { page } = nav;
    const c = (await compras()).find((x) => x.tipo_documento === 'INFORMAL');
    const fila = page.getByTestId(`compra-${c.numero}`);
    await fila.getByRole('button', { name: 'Devolver' }).click();
    const dialogo = page.getByRole('dialog', { name: `Devolver compra ${c.numero} — Distribuidora Sur` });
    const arroz = dialogo.getByTestId('linea-devolucion-0');
    await arroz.getByText('22').waitFor();
    // More than was bought is held to what is pending.
    const campo = arroz.getByLabel('A devolver Arroz');
    await campo.fill('15');
    assert.equal(await campo.inputValue(), '10');
    await campo.fill('4');
    await dialogo.getByPlaceholder('Ej: producto defectuoso, exceso de stock...').fill('Sacos rotos');
    await dialogo.getByTestId('subtotal-devolucion').filter({ hasText: 'Subtotal: $6.00' }).waitFor();
    await capturaLimpia(page, 'compras-devolucion');
    await dialogo.getByRole('button', { name: 'Devolver seleccionados' }).click();
    await aviso(page, /Devolución \S+ registrada por \$6\.90/);
    await dialogo.waitFor({ state: 'detached' });
    await fila.getByText('-$6.90 devuelto').waitFor();
    // A purchase with a return can no longer be voided.
    assert.equal(await fila.getByRole('button', { name: 'Anular' }).count(), 0);
    assert.equal(await stockDe(app, ids.arroz), 18);
    const [cuenta] = await ipc(app, 'listar_cuentas_pagar', { proveedorId: ids.proveedor });
    assert.equal(centavos(cuenta.saldo), 31.05);
    await capturaLimpia(page, 'compras-lista');
    assert.deepEqual(nav.errores, []);
  });

  it('paga la cuenta por pagar del proveedor', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/pagar`);
    const resumen = page.getByTestId('acreedores');
    await resumen.getByText('Distribuidora Sur').waitFor();
    await page.getByText('Total pendiente: $31.05').waitFor();
    await capturaLimpia(page, 'pagar-resumen');
    await resumen.getByRole('row').filter({ hasText: 'Distribuidora Sur' }).getByRole('button', { name: 'Ver cuentas' }).click();
    await page.getByRole('heading', { name: 'Cuentas por pagar - Distribuidora Sur' }).waitFor();
    const tarjeta = page.locator('[data-testid^="cuenta-pagar-"]');
    await tarjeta.getByText('Saldo: $31.05').waitFor();

    // A part first, then the rest.
    await tarjeta.getByRole('button', { name: 'Pagar', exact: true }).click();
    await tarjeta.getByPlaceholder('Max: $31.05').fill('10');
    await tarjeta.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Pago registrado');
    await tarjeta.getByText('Saldo: $21.05').waitFor();
    await tarjeta.getByRole('button', { name: 'Ver pagos' }).click();
    await page.getByRole('heading', { name: /Historial de pagos - Compra #COMP-/ }).waitFor();
    await page.getByRole('cell', { name: '$10.00' }).waitFor();
    await capturaLimpia(page, 'pagar-historial');
    await page.getByRole('button', { name: '← Volver' }).click();

    await tarjeta.getByRole('button', { name: 'Pagar', exact: true }).click();
    await tarjeta.getByRole('button', { name: 'Pagar todo ($21.05)' }).click();
    assert.equal(await tarjeta.getByPlaceholder('Max: $21.05').inputValue(), '21.05');
    await capturaLimpia(page, 'pagar-formulario');
    await tarjeta.getByRole('button', { name: 'Registrar Pago' }).click();
    await aviso(page, 'Pago registrado');
    // The supplier's last payable paid: back to the summary, where it is gone.
    await page.getByText('No hay cuentas pendientes con proveedores').waitFor();
    assert.deepEqual(await ipc(app, 'resumen_acreedores'), []);
    assert.deepEqual(nav.errores, []);
  });

  it('muestra los acreedores por páginas, con el total de todos', async () => {
    const { page } = nav;
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [
      db,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 130)
       INSERT INTO proveedores (ruc, nombre) SELECT printf('09%08d001', i), 'Acreedor ' || printf('%03d', i) FROM n;
       INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, monto_pagado, saldo, estado, fecha_vencimiento)
       SELECT id, 2, 0, 2, 'PENDIENTE', date('now', '+30 days') FROM proveedores WHERE nombre LIKE 'Acreedor %'`,
    ]);
    await page.goto(`${app.base}/pagar`);
    const resumen = page.getByTestId('acreedores');
    await resumen.getByText('Acreedor 001').waitFor();
    // The total and the counts are every supplier's, before the second page is read.
    await page.getByText('Total pendiente: $260.00').waitFor();
    assert.equal(await resumen.getByRole('button', { name: 'Ver cuentas' }).count(), 100);
    const verMas = page.getByRole('button', { name: 'Ver más' });
    await verMas.click();
    await resumen.getByText('Acreedor 130').waitFor();
    await verMas.waitFor({ state: 'detached' });
    assert.equal(await resumen.getByRole('button', { name: 'Ver cuentas' }).count(), 130);
    assert.deepEqual(nav.errores, []);
  });
});

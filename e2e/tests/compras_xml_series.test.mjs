// A supplier's invoice XML whose line is a product sold by serial number: the
// import asks for the serials of its units, refuses the import without them,
// and brings the units into stock with them.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, crearProducto, stockDe, tiendaAbierta } from '../lib/punto_venta.mjs';

const RUC = '0990011222001';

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

const HOY = new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });
const [ANIO, MES, DIA] = HOY.split('-');
const CLAVE = conDigito(`${DIA}${MES}${ANIO}01${RUC}1001002000007890123456781`);
const FACTURA = `<?xml version="1.0" encoding="UTF-8"?>
<autorizacion><estado>AUTORIZADO</estado><numeroAutorizacion>${CLAVE}</numeroAutorizacion><fechaAutorizacion>${HOY}T10:00:00-05:00</fechaAutorizacion><ambiente>PRUEBAS</ambiente><comprobante><![CDATA[<?xml version="1.0" encoding="UTF-8"?><factura id="comprobante" version="1.1.0"><infoTributaria><ambiente>1</ambiente><tipoEmision>1</tipoEmision><razonSocial>Celulares del Pacífico S.A.</razonSocial><ruc>${RUC}</ruc><claveAcceso>${CLAVE}</claveAcceso><codDoc>01</codDoc><estab>001</estab><ptoEmi>002</ptoEmi><secuencial>000007890</secuencial><dirMatriz>Guayaquil</dirMatriz></infoTributaria><infoFactura><fechaEmision>${DIA}/${MES}/${ANIO}</fechaEmision><totalSinImpuestos>120.00</totalSinImpuestos><importeTotal>120.00</importeTotal></infoFactura><detalles><detalle><codigoPrincipal>CEL-A1</codigoPrincipal><descripcion>Celular A1</descripcion><cantidad>2</cantidad><precioUnitario>60.00</precioUnitario><descuento>0.00</descuento><precioTotalSinImpuesto>120.00</precioTotalSinImpuesto><impuestos><impuesto><codigo>2</codigo><codigoPorcentaje>0</codigoPorcentaje><tarifa>0</tarifa><baseImponible>120.00</baseImponible><valor>0.00</valor></impuesto></impuestos></detalle></detalles></factura>]]></comprobante></autorizacion>`;

describe('compras: una factura XML de un producto que se vende por número de serie', () => {
  let app;
  let visor;
  let nav;
  let carpeta;
  let celular;
  before(async () => {
    ({ app, visor } = await tiendaAbierta({ caja: false }));
    celular = await crearProducto(app, { nombre: 'Celular A1', codigo: 'CEL-A1', precio_costo: 60, stock_actual: 0, iva_porcentaje: 0, requiere_serie: true });
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-xml-series-'));
    writeFileSync(join(carpeta, 'factura-celulares.xml'), FACTURA);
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

  it('pide las series de las unidades y las registra con la compra', async () => {
    const { page } = nav;
    await page.goto(`${app.base}/compras`);
    await page.getByTestId('archivo-xml-compra').setInputFiles(join(carpeta, 'factura-celulares.xml'));
    const dialogo = page.getByRole('dialog', { name: 'Importar factura XML (SRI)' });
    const l0 = dialogo.getByTestId('linea-xml-0');
    await dialogo.waitFor();
    await l0.locator('.gs-insignia', { hasText: 'Celular A1' }).waitFor();
    const campo = l0.getByLabel(/Números de serie/);
    await l0.getByText('🔢 Números de serie: uno por fila, uno por unidad (0 de 2)').waitFor();
    await dialogo.getByRole('button', { name: 'Procesar Importación' }).click();
    await aviso(page, "'Celular A1' se registra por número de serie: indique 2 series (una por unidad comprada); indicó 0.");
    await campo.fill('IMEI-901\nimei-902\n');
    await l0.getByText('🔢 Números de serie: uno por fila, uno por unidad (2 de 2)').waitFor();
    await dialogo.getByRole('button', { name: 'Procesar Importación' }).click();
    await dialogo.waitFor({ state: 'detached' });

    const series = await ipc(app, 'listar_series_producto', { productoId: celular, estado: null });
    assert.deepEqual(series.map((s) => [s.serial, s.estado]).sort(), [
      ['IMEI-901', 'DISPONIBLE'],
      ['IMEI-902', 'DISPONIBLE'],
    ]);
    assert.equal(await stockDe(app, celular), 2);
    assert.deepEqual(nav.errores ?? [], []);
  });
});

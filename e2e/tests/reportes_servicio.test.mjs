// The service tabs of the reports screen over orders of a repair shop: a
// cancelled order with the advance handed back, and a delivered order still
// under warranty, each with its figures and row.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, ipc } from '../lib/app.mjs';
import { panel } from '../lib/gestion.mjs';
import { PIN_ADMIN, tiendaAbierta } from '../lib/punto_venta.mjs';

describe('reportes de servicio técnico', () => {
  let app;
  let visor;
  let nav;
  const R = () => panel(nav.page, '/reportes');
  const pestana = (nombre) => R().getByRole('tab', { name: nombre, exact: true });
  const visible = () => R().locator('[role="tabpanel"]:not([hidden])');
  const cifra = (etiqueta) => visible().getByTestId(`cifra-${etiqueta}`).locator('.valor');

  before(async () => {
    ({ app, visor } = await tiendaAbierta());
    await ipc(app, 'guardar_config', { configs: { modulo_servicio_tecnico: '1' } });
    // The orders as the intake writes them; that screen belongs to the orders themselves.
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [
      db,
      `INSERT INTO ordenes_servicio (numero, cliente_nombre, cliente_telefono, equipo_descripcion, equipo_marca, problema_reportado, estado)
         VALUES ('OT-000001', 'Ana Pérez', '0991234567', 'Laptop gris', 'Lenovo', 'No carga', 'LISTO');
       INSERT INTO ordenes_servicio (numero, cliente_nombre, equipo_descripcion, equipo_serie, problema_reportado, estado,
                                     fecha_entrega, garantia_dias, monto_final)
         VALUES ('OT-000002', 'Luis Mora', 'Celular', 'SN-55', 'Pantalla rota', 'ENTREGADO',
                 datetime('now', 'localtime', '-5 days'), 30, 45.5);`,
    ]);
    const orden = Number(execFileSync('sqlite3', [db, "SELECT id FROM ordenes_servicio WHERE numero = 'OT-000001'"]).toString().trim());
    await ipc(app, 'st_recibir_abono', { ordenId: orden, monto: 20, formaPago: 'EFECTIVO' });
    await ipc(app, 'st_cancelar_orden', { ordenId: orden, observacion: 'cliente desistió' });
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
    await nav.page.goto(`${app.base}/reportes`);
    await R().getByRole('heading', { name: 'Reportes' }).waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('las cancelaciones del periodo con el abono devuelto', async () => {
    await pestana('🚫 Cancelaciones ST').click();
    const fila = visible().locator('tbody tr').filter({ hasText: 'OT-000001' });
    await fila.waitFor();
    assert.equal(await cifra('Órdenes canceladas').textContent(), '1');
    assert.equal(await cifra('Abonos devueltos').textContent(), '1');
    const texto = await fila.textContent();
    assert.match(texto, /Ana Pérez/);
    assert.match(texto, /0991234567/);
    assert.match(texto, /Laptop gris/);
    assert.match(texto, /Lenovo/);
    assert.match(texto, /ADMINISTRADOR/);
    assert.match(texto, /Cancelada: cliente desistió · 1 abono\(s\) devuelto\(s\) \(\$20\.00\)/);
    assert.match(texto, /\$20\.00$/);
    assert.equal(await visible().locator('tbody tr').count(), 1);
    // The search narrows the rows and says how many are shown.
    await visible().getByPlaceholder(/Buscar por orden/).fill('nadie');
    await visible().getByText('Sin coincidencias').waitFor();
  });

  it('las garantías vigentes con los días que les quedan', async () => {
    await pestana('🛡 Garantías ST').click();
    const fila = visible().locator('tbody tr').filter({ hasText: 'OT-000002' });
    await fila.waitFor();
    assert.equal(await cifra('Garantías activas').textContent(), '1');
    assert.equal(await cifra('Por vencer (≤30 días)').textContent(), '1');
    const texto = await fila.textContent();
    assert.match(texto, /Luis Mora/);
    assert.match(texto, /S\/N: SN-55/);
    assert.match(texto, /25 días/);
    assert.match(texto, /\$45\.50/);
    assert.equal(await visible().locator('tbody tr').count(), 1);
  });
});

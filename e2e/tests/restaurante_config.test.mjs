// The restaurant set-up: zones created and edited with their colours, tables
// proposed after the last one, edited, deleted while free, and kept while
// an order is open on them.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { captura, esperarIgual, ipc, ipcRaw } from '../lib/app.mjs';
import { aviso } from '../lib/punto_venta.mjs';
import { dialogo, entrarRestaurante, pedidoEn, restaurante } from '../lib/restaurante.mjs';

describe('configuración de zonas y mesas', () => {
  let r;
  let nav;
  before(async () => {
    r = await restaurante({ caja: false });
    nav = await entrarRestaurante(r.app, '/mesas');
    await nav.page.getByText('Aún no has configurado mesas. Ve a Config → Mesas para agregar.').waitFor();
    await nav.page.getByRole('button', { name: '⚙ Configurar' }).click();
    await nav.page.getByRole('heading', { name: 'Configuración Restaurante' }).waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await r?.app.detener();
    r?.visor.borrar();
  });

  const zonas = () => ipc(r.app, 'rest_listar_zonas');
  const mesas = () => ipc(r.app, 'rest_listar_mesas_con_estado');

  it('crea zonas con el color siguiente de la paleta y edita una', async () => {
    const { page } = nav;
    await page.getByText('Sin zonas. Cree una para empezar.').waitFor();
    assert.equal(await page.getByRole('button', { name: '+ Nueva mesa' }).getAttribute('title'), 'Cree una zona primero');
    assert.equal(await page.getByRole('button', { name: '+ Nueva mesa' }).isDisabled(), true);

    await page.getByRole('button', { name: '+ Nueva', exact: true }).click();
    let d = dialogo(page, 'Nueva zona');
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Nombre requerido');
    await d.getByPlaceholder('Salón, Terraza, Barra...').fill('  Salón ');
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Zona creada');
    await page.getByRole('button', { name: '+ Nueva', exact: true }).click();
    d = dialogo(page, 'Nueva zona');
    assert.equal(await d.getByRole('radio', { checked: true }).getAttribute('aria-label'), '#10b981');
    await d.getByPlaceholder('Salón, Terraza, Barra...').fill('Terraza');
    await d.getByRole('radio', { name: '#ec4899' }).click();
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Zona creada');
    await page.getByText('Zonas (2)').waitFor();
    assert.deepEqual(
      (await zonas()).map((z) => [z.nombre, z.color, z.orden]),
      [
        ['Salón', '#3b82f6', 0],
        ['Terraza', '#ec4899', 1],
      ],
    );

    await page.getByRole('button', { name: 'Editar zona Terraza' }).click();
    d = dialogo(page, 'Editar zona');
    await d.getByPlaceholder('Salón, Terraza, Barra...').fill('Terraza Norte');
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Zona actualizada');
    await page.getByTestId('zona').filter({ hasText: 'Terraza Norte' }).waitFor();
  });

  it('crea mesas con la propuesta siguiente y edita una', async () => {
    const { page } = nav;
    await page.getByText('Sin mesas configuradas.').waitFor();
    await page.getByRole('button', { name: '+ Nueva mesa' }).click();
    let d = dialogo(page, 'Nueva mesa');
    assert.equal(await d.getByPlaceholder('Mesa 1, Barra-1...').inputValue(), 'Mesa 1');
    await d.getByLabel('Zona').selectOption({ label: 'Terraza Norte' });
    await d.getByLabel('Capacidad (personas)').fill('6');
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Mesa creada');
    await page.getByRole('button', { name: '+ Nueva mesa' }).click();
    d = dialogo(page, 'Nueva mesa');
    assert.equal(await d.getByPlaceholder('Mesa 1, Barra-1...').inputValue(), 'Mesa 2');
    assert.equal(await d.getByLabel('Zona').inputValue(), String((await zonas()).find((z) => z.nombre === 'Terraza Norte').id));
    assert.equal(await d.getByLabel('Capacidad (personas)').inputValue(), '4');
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Mesa creada');
    await page.getByText('Mesas (2)').waitFor();

    await page.getByRole('button', { name: 'Editar Mesa 2' }).click();
    d = dialogo(page, 'Editar mesa');
    await d.getByPlaceholder('Mesa 1, Barra-1...').fill('Barra-1');
    await d.getByLabel('Zona').selectOption({ label: '— Sin zona —' });
    await d.getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Mesa actualizada');
    const fila = page.locator('[data-testid="fila-mesa"][data-mesa="Barra-1"]');
    await fila.getByText('Sin zona').waitFor();
    assert.deepEqual(
      (await mesas()).map((m) => [m.nombre, m.zona_nombre, m.capacidad]),
      [
        ['Mesa 1', 'Terraza Norte', 6],
        ['Barra-1', null, 4],
      ],
    );
    await page.getByTestId('zona').filter({ hasText: 'Terraza Norte' }).getByText('1 mesa(s)').waitFor();
    await captura(page, 'restaurante-configuracion');
  });

  it('no deja eliminar una mesa con pedido abierto y elimina una libre', async () => {
    const { page } = nav;
    const mesa1 = (await mesas()).find((m) => m.nombre === 'Mesa 1').id;
    await pedidoEn(r.app, mesa1);
    await page.reload();
    const fila = page.locator('[data-testid="fila-mesa"][data-mesa="Mesa 1"]');
    await fila.getByText('OCUPADA').waitFor();
    assert.equal(await fila.getByRole('button', { name: 'Eliminar Mesa 1' }).isDisabled(), true);
    // The back end refuses it too.
    const { body } = await ipcRaw(r.app, 'rest_eliminar_mesa', { id: mesa1 });
    assert.equal(body.error, 'No se puede eliminar una mesa con pedido abierto');

    const barra = page.locator('[data-testid="fila-mesa"][data-mesa="Barra-1"]');
    await barra.getByRole('button', { name: 'Eliminar Barra-1' }).click();
    const d = dialogo(page, 'Eliminar mesa');
    await d.getByText('¿Eliminar "Barra-1"?').waitFor();
    await d.getByRole('button', { name: 'Eliminar' }).click();
    await aviso(page, 'Mesa eliminada');
    await esperarIgual(async () => (await mesas()).map((m) => m.nombre), ['Mesa 1']);
    await barra.waitFor({ state: 'detached' });

    // A zone with tables is deactivated after its own question.
    await page.getByRole('button', { name: 'Eliminar zona Terraza Norte' }).click();
    const dz = dialogo(page, 'Eliminar zona');
    await dz.getByText('Esta zona tiene 1 mesa(s). ¿Desactivarla? Las mesas quedarán sin zona pero seguirán activas.').waitFor();
    await dz.getByRole('button', { name: 'Eliminar' }).click();
    await aviso(page, 'Zona eliminada');
    await esperarIgual(async () => (await zonas()).map((z) => z.nombre), ['Salón']);
  });
});

// The start screen's count of transfers still to verify opens their list,
// where an administrator marks one verified by hand with a reason: the list
// and the count are read again, and the count's alert goes away.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { entrar } from '../lib/gestion.mjs';
import { abrirNavegador, ipc } from '../lib/app.mjs';
import { PIN_ADMIN, aviso, tiendaAbierta } from '../lib/punto_venta.mjs';

describe('inicio: transferencias por verificar', () => {
  let app;
  let visor;
  let nav;

  before(async () => {
    let ids;
    ({ app, visor, ids } = await tiendaAbierta({ productos: { Cafe: { precio_venta: 4, precio_costo: 1 } } }));
    const bancoId = (
      await ipc(app, 'crear_cuenta_banco', {
        cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'AHORROS', numero_cuenta: '2200112233', titular: 'Tienda', activa: true },
      })
    ).id;
    // A cashier's sale paid by bank transfer waits for an administrator.
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: '4321', rol: 'CAJERO', permisos: '{}' } });
    await ipc(app, 'iniciar_sesion', { pin: '4321', password: null, usuarioId: null });
    await ipc(app, 'registrar_venta', {
      venta: {
        cliente_id: 1,
        items: [{ producto_id: ids.Cafe, cantidad: 2, precio_unitario: 4, descuento: 0, iva_porcentaje: 0, subtotal: 8 }],
        forma_pago: 'TRANSFER',
        monto_recibido: 8,
        banco_id: bancoId,
        referencia_pago: 'REF-77',
        descuento: 0,
        tipo_documento: 'NOTA_VENTA',
        es_fiado: false,
      },
    });
    await ipc(app, 'iniciar_sesion', { pin: PIN_ADMIN, password: null, usuarioId: null });
    assert.equal(await ipc(app, 'contar_transferencias_pendientes'), 1);
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await entrar(nav.page, app, PIN_ADMIN);
  });

  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
  });

  it('forzar la verificación vacía la lista y quita la alerta', async () => {
    const { page } = nav;
    const tablero = page.getByTestId('dashboard');
    await tablero.getByText('1 transferencia por verificar').click();
    const lista = page.getByRole('dialog', { name: /Transferencias pendientes de verificar/ });
    const fila = lista.locator('tbody tr');
    await fila.first().waitFor();
    assert.equal(await fila.count(), 1);
    assert.match(await fila.first().textContent(), /\$8\.00/);

    await fila.first().getByRole('button', { name: 'Forzar' }).click();
    const confirmacion = page.getByRole('dialog', { name: 'Forzar verificación' });
    await confirmacion.getByRole('button', { name: 'Aceptar' }).click();
    const motivo = page.getByRole('dialog', { name: 'Motivo' });
    await motivo.getByLabel('Respuesta').fill('El banco confirmó el ingreso');
    await motivo.getByRole('button', { name: 'Aceptar' }).click();

    await aviso(page, 'Transferencia marcada como verificada');
    await lista.getByText('Sin transferencias pendientes').waitFor();
    assert.equal(await ipc(app, 'contar_transferencias_pendientes'), 0);
    await lista.getByRole('button', { name: 'Cerrar' }).last().click();
    await tablero.getByText('1 transferencia por verificar').waitFor({ state: 'detached' });
    await tablero.getByText('Todo al día').waitFor();
    assert.deepEqual(nav.errores, []);
  });
});

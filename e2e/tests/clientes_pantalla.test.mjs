// Customers: create, find and edit; categories apply their defaults; import
// from a spreadsheet; a delivery address.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, carpetaTemporal, entrar, escribirXlsx, irA, leerXlsx, panel } from '../lib/gestion.mjs';

describe('pantalla de clientes', () => {
  let app;
  let nav;
  const dir = carpetaTemporal();
  const C = () => panel(nav.page, '/clientes');
  const clientePorNombre = async (n) => (await ipc(app, 'listar_clientes')).find((c) => c.nombre === n);
  // Searches `texto` and waits for the customers it finds, among them the
  // row holding `fila`: until the search has answered the list is empty,
  // and a click on a row of the list it had before lands on nothing.
  const buscarCliente = async (texto, fila) => {
    await C().getByPlaceholder('Buscar por cédula, RUC o nombre... (Ctrl+B)').fill(texto);
    await C().locator(`[data-testid="cuenta-clientes"][data-filtro="${texto}"]`).waitFor();
    await C().getByRole('row').filter({ hasText: fila }).waitFor();
  };

  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, '/clientes');
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('crea una categoría con crédito y un cliente que hereda sus valores', async () => {
    const { page } = nav;
    await C().getByRole('tab', { name: /Categorías/ }).click();
    await C().getByLabel('Nombre *').fill('Mayoristas');
    await C().getByLabel('Permite crédito por defecto').check();
    await C().getByLabel('Días crédito').fill('30');
    await C().getByLabel('Límite ($)').fill('500');
    await C().getByLabel('Descuento default (%)').fill('5');
    await C().getByRole('button', { name: 'Crear' }).click();
    await aviso(page, 'Categoría creada');
    await C().getByRole('cell', { name: /Mayoristas/ }).waitFor();
    await captura(page, 'clientes-categorias');

    await C().getByRole('tab', { name: 'Clientes' }).click();
    await C().getByRole('button', { name: '+ Nuevo Cliente' }).click();
    await C().getByLabel('Identificación').fill('1712345675');
    await C().getByRole('button', { name: '🔍 SRI' }).waitFor();
    await C().getByLabel('Nombre *').fill('Comercial Andrade');
    await C().getByLabel('Teléfono').fill('0991234567');
    await C().getByLabel('Email').fill('ventas@andrade.ec');
    await C().getByLabel('Dirección').fill('Av. Amazonas N24-03');
    await C().getByLabel('Categoría').selectOption({ label: 'Mayoristas' });
    await aviso(page, 'Defaults aplicados de "Mayoristas"');
    assert.equal(await C().getByLabel('Días crédito').inputValue(), '30');
    await captura(page, 'cliente-formulario');
    await C().getByRole('button', { name: 'Guardar' }).click();
    await aviso(page, 'Cliente creado');
    const c = await clientePorNombre('Comercial Andrade');
    assert.equal(c.identificacion, '1712345675');
    assert.equal(c.permite_credito, true);
    assert.equal(c.dias_credito, 30);
    assert.equal(c.limite_credito, 500);
  });

  it('encuentra al cliente por nombre, cédula o teléfono y lo edita', async () => {
    const { page } = nav;
    const buscar = C().getByPlaceholder('Buscar por cédula, RUC o nombre... (Ctrl+B)');
    for (const t of ['andrade', '1712345', '099123']) {
      await buscar.fill(t);
      await C().getByRole('row').filter({ hasText: 'Comercial Andrade' }).waitFor();
    }
    await buscar.fill('nadie-asi');
    assert.equal(await C().getByText('No hay clientes registrados').count(), 0);
    await buscarCliente('andrade', 'Comercial Andrade');
    await C().getByRole('button', { name: 'Editar Comercial Andrade' }).click();
    await C().getByText('Editar Cliente').waitFor();
    await C().getByLabel('Nombre *').fill('Comercial Andrade Hnos.');
    await C().getByRole('button', { name: 'Actualizar' }).click();
    await aviso(page, 'Cliente actualizado');
    assert.ok(await clientePorNombre('Comercial Andrade Hnos.'));
  });

  it('agrega una dirección de entrega', async () => {
    const { page } = nav;
    await buscarCliente('hnos', 'Comercial Andrade Hnos.');
    await C().getByRole('button', { name: 'Editar Comercial Andrade Hnos.' }).click();
    const d = C().getByTestId('direcciones-entrega');
    await d.getByText('Sin direcciones guardadas.').waitFor();
    await d.getByLabel('Nueva dirección').fill('Bodega Sur, Av. Maldonado S12-45');
    await d.getByLabel('Etiqueta (opcional)').fill('Bodega');
    await d.getByRole('button', { name: '+ Agregar dirección' }).click();
    await aviso(page, 'Dirección guardada');
    await d.getByText('Bodega Sur, Av. Maldonado S12-45').waitFor();
    await captura(page, 'cliente-direcciones');
    const c = await clientePorNombre('Comercial Andrade Hnos.');
    const l = await ipc(app, 'listar_direcciones_cliente', { clienteId: c.id });
    assert.deepEqual(
      l.map((x) => [x.direccion, x.etiqueta]),
      [['Bodega Sur, Av. Maldonado S12-45', 'Bodega']],
    );
    await C().getByRole('button', { name: 'Cancelar' }).click();
  });

  it('importa clientes desde XLSX y exporta la lista', async () => {
    const { page } = nav;
    const archivo = join(dir, 'clientes.xlsx');
    escribirXlsx(archivo, 'Clientes', [
      ['tipo_identificacion', 'identificacion', 'nombre', 'categoria', 'direccion', 'telefono', 'email'],
      ['CEDULA', '0102030400', 'María Quispe', 'Mayoristas', 'Cuenca', '0987654321', 'maria@correo.ec'],
      ['RUC', '1790012344001', 'Distribuidora Norte S.A.', '', 'Quito', '022345678', null],
    ]);
    await C().getByTestId('importar-clientes').setInputFiles(archivo);
    await aviso(page, 'Importación: 2 creados, 0 actualizados');
    await C().getByPlaceholder('Buscar por cédula, RUC o nombre... (Ctrl+B)').fill('');
    await C().getByRole('row').filter({ hasText: 'Distribuidora Norte S.A.' }).waitFor();
    assert.equal((await clientePorNombre('María Quispe')).dias_credito, 30);
    await captura(page, 'clientes-lista');

    // The back end writes the sheet under the name chosen; the browser then saves it.
    await C().getByRole('button', { name: '⬇ Exportar' }).click();
    const guardar = page.getByRole('dialog', { name: 'Guardar archivo' });
    assert.match(await guardar.getByRole('textbox').inputValue(), /^clientes_\d{4}-\d{2}-\d{2}\.xlsx$/);
    const [descarga] = await Promise.all([page.waitForEvent('download'), guardar.getByRole('button', { name: 'Guardar' }).click()]);
    assert.match(descarga.suggestedFilename(), /^clientes_\d{4}-\d{2}-\d{2}\.xlsx$/);
    const ruta = join(dir, 'clientes_exportados.xlsx');
    await descarga.saveAs(ruta);
    const filas = leerXlsx(ruta);
    await aviso(page, `${filas.length - 1} clientes exportados`);
    const nombres = filas.slice(1).map((f) => f[filas[0].indexOf('nombre')]);
    for (const n of ['Comercial Andrade Hnos.', 'María Quispe', 'Distribuidora Norte S.A.']) assert.ok(nombres.includes(n), n);
    assert.deepEqual(nav.errores, []);
  });

  it('lee la lista por páginas y busca entre todos los clientes', async () => {
    for (let i = 0; i < 130; i++)
      await ipc(app, 'crear_cliente', { cliente: { tipo_identificacion: 'PASAPORTE', identificacion: `PAG${String(i).padStart(5, '0')}`, nombre: `Socio Paginado ${String(i).padStart(3, '0')}`, activo: true } });
    const buscar = C().getByPlaceholder('Buscar por cédula, RUC o nombre... (Ctrl+B)');
    await buscar.fill('');
    await irA(nav.page, app, '/clientes');
    const cuenta = C().getByTestId('cuenta-clientes');
    await C().getByText('100 clientes cargados').waitFor();
    await C().getByRole('button', { name: 'Ver más' }).click();
    await C().getByText(/^13\d clientes$/).waitFor();
    assert.equal(await C().getByRole('button', { name: 'Ver más' }).count(), 0);
    // The search runs over every customer, those of pages not read too.
    await buscar.fill('paginado 129');
    await C().getByRole('row').filter({ hasText: 'Socio Paginado 129' }).waitFor();
    assert.equal(await cuenta.textContent(), '1 cliente');
    assert.deepEqual(nav.errores, []);
  });
});

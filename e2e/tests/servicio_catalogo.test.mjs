// The equipment catalogue and the order history of the technical-service
// screen: types, brands and models made in the settings dialog and in the
// intake form, the vehicle's plate and mileage, the tree's order counts, a
// type in use only deactivated, and the history filtered by state and type.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, esperarIgual, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, entrar, irA, panel } from '../lib/gestion.mjs';

const RUTA = '/servicio-tecnico';

describe('servicio técnico: catálogo de equipos e historial', () => {
  let app;
  let nav;
  const P = () => panel(nav.page, RUTA);
  const config = () => nav.page.getByRole('dialog', { name: '⚙ Configuración Servicio Técnico' });
  const responder = async (texto) => {
    const d = nav.page.getByRole('dialog').filter({ has: nav.page.getByLabel('Respuesta') });
    await d.getByLabel('Respuesta').fill(texto);
    await d.getByRole('button', { name: 'Aceptar' }).click();
  };
  const ordenes = () => ipc(app, 'listar_ordenes_servicio', { filtroEstado: null, fechaDesde: null, fechaHasta: null, tecnicoId: null });

  before(async () => {
    app = await iniciarApp({ config: { modulo_servicio_tecnico: '1' } });
    nav = await abrirNavegador();
    await entrar(nav.page, app);
    await irA(nav.page, app, RUTA);
  });

  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('el diálogo de configuración crea tipos, marcas y modelos en árbol', async () => {
    await P().getByRole('button', { name: '⚙ Configuración' }).click();
    await config().getByTestId('nodo-tipo').first().waitFor();
    await config().getByRole('button', { name: '+ Nuevo tipo de equipo' }).click();
    const form = nav.page.getByRole('dialog', { name: 'Nuevo tipo de equipo' });
    await form.getByRole('button', { name: 'Guardar' }).click();
    await aviso(nav.page, 'Nombre requerido');
    // A name the catalogue already has is refused in words a person reads.
    await form.getByPlaceholder('Ej. Vehículo, Computadora...').fill('Celular');
    await form.getByRole('button', { name: 'Guardar' }).click();
    await aviso(nav.page, "Ya existe un tipo de equipo 'Celular'");
    assert.equal(await nav.page.getByTestId('toast').filter({ hasText: 'UNIQUE' }).count(), 0);
    await form.getByPlaceholder('Ej. Vehículo, Computadora...').fill('Montacargas');
    await form.getByPlaceholder('🚗').fill('🚜');
    await form.getByLabel('Placa (vehículos)').check();
    await form.getByLabel('Kilometraje').check();
    await form.getByRole('button', { name: 'Guardar' }).click();
    await aviso(nav.page, 'Tipo creado');

    const tipo = config().getByTestId('nodo-tipo').filter({ hasText: 'Montacargas' });
    await tipo.getByText('0 marca(s) · 0 orden(es)').waitFor();
    await tipo.getByText('Montacargas').click();
    await tipo.getByRole('button', { name: '+ Marca' }).click();
    await responder('Toyota');
    await aviso(nav.page, 'Marca creada');
    const marca = tipo.getByTestId('nodo-marca').filter({ hasText: 'Toyota' });
    await marca.getByText('Toyota').click();
    await marca.getByRole('button', { name: '+ Modelo' }).click();
    await responder('Hilux');
    await responder('2015');
    await aviso(nav.page, 'Modelo creado');
    await marca.getByTestId('nodo-modelo').getByText('Hilux (2015–)').waitFor();
    await marca.getByRole('button', { name: '+ Modelo' }).click();
    await responder('Yaris');
    await responder('');
    await aviso(nav.page, 'Modelo creado');
    assert.equal(await marca.getByTestId('nodo-modelo').filter({ hasText: 'Yaris' }).textContent().then((t) => t.includes('(')), false);

    const tipos = await ipc(app, 'st_listar_tipos_equipo');
    const nuevo = tipos.find((t) => t.nombre === 'Montacargas');
    assert.deepEqual([nuevo.icono, nuevo.requiere_placa, nuevo.requiere_kilometraje, nuevo.requiere_serie], ['🚜', true, true, false]);
    await captura(nav.page, 'servicio-catalogo');
    await config().getByRole('button', { name: 'Cerrar' }).click();
  });

  it('el ingreso elige tipo → marca → modelo, agrega una marca nueva y calcula el próximo kilometraje', async () => {
    await P().getByRole('button', { name: '+ Nueva Orden' }).click();
    const form = nav.page.getByRole('dialog', { name: 'Nueva Orden de Servicio' });
    await form.getByLabel('Tipo de equipo').fill('monta');
    await form.getByRole('option', { name: '🚜 Montacargas' }).click();
    await form.getByTestId('selector-tipo').getByText('✓ catálogo').waitFor();
    // A brand not in the catalogue is added from the form.
    await form.getByLabel('Marca').fill('Chevrolet');
    await form.getByTestId('selector-marca').getByRole('button', { name: '+ Agregar al catálogo' }).click();
    await aviso(nav.page, '"Chevrolet" agregado al catálogo');
    await form.getByLabel('Marca').fill('Toy');
    await form.getByRole('option', { name: 'Toyota' }).click();
    await form.getByLabel('Modelo').click();
    await form.getByRole('option', { name: 'Hilux (2015–)' }).click();
    // Choosing another brand clears the model.
    await form.getByLabel('Marca').fill('Chev');
    await form.getByRole('option', { name: 'Chevrolet' }).click();
    assert.equal(await form.getByLabel('Modelo').inputValue(), '');
    await form.getByLabel('Marca').fill('Toy');
    await form.getByRole('option', { name: 'Toyota' }).click();
    await form.getByLabel('Modelo').click();
    await form.getByRole('option', { name: 'Hilux (2015–)' }).click();

    await form.getByPlaceholder('Ej: Laptop HP Pavilion 15').fill('Toyota Hilux blanca');
    await form.getByLabel('Serie').fill('8AJFA22G');
    await form.getByLabel('Placa *').fill('pbx-1234');
    await form.getByLabel('Kilometraje actual').fill('12000');
    await form.getByLabel('Cada (km)').fill('5000');
    assert.equal(await form.getByLabel('Próximo (auto)').inputValue(), '17000');
    await form.getByLabel('Cada (km)').fill('');
    assert.equal(await form.getByLabel('Próximo (auto)').inputValue(), '17000');
    await form.getByLabel('Cada (km)').fill('5000');
    await form.getByLabel('Problema reportado *').fill('Mantenimiento');
    await form.getByRole('button', { name: 'Crear Orden de Servicio' }).click();
    await aviso(nav.page, 'Orden creada');

    const listada = (await ordenes()).find((x) => x.equipo_descripcion === 'Toyota Hilux blanca');
    const o = await ipc(app, 'obtener_orden_servicio', { id: listada.id });
    assert.equal(o.equipo_placa, 'PBX-1234');
    assert.equal(o.equipo_marca, 'Toyota');
    assert.equal(o.equipo_modelo, 'Hilux');
    assert.equal(o.tipo_equipo, 'Montacargas');
    assert.ok(o.tipo_equipo_id && o.marca_id && o.modelo_id);
    assert.deepEqual([o.equipo_kilometraje, o.equipo_kilometraje_intervalo, o.equipo_kilometraje_proximo], [12000, 5000, 17000]);
  });

  it('el historial filtra por estado y por tipo, y Limpiar restaura los filtros', async () => {
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    const otra = await ipc(app, 'crear_orden_servicio', { orden: { equipo_descripcion: 'Celular Xiaomi', problema_reportado: 'Pantalla', tipo_equipo: 'TECNOLOGIA' } });
    await ipc(app, 'cambiar_estado_orden', { ordenId: otra, nuevoEstado: 'DIAGNOSTICANDO', observacion: null });

    await P().getByRole('button', { name: '📜 Historial' }).click();
    const h = nav.page.getByRole('dialog', { name: '📜 Historial de órdenes' });
    const filas = () => h.getByTestId('tabla-historial').locator('tbody > tr.st-fila');
    await h.getByTestId('resumen-historial').getByText('2').waitFor();
    await h.getByTestId('filtros-historial').getByLabel('Estado').selectOption('DIAGNOSTICANDO');
    await h.getByRole('button', { name: '🔍 Filtrar' }).click();
    await esperarIgual(async () => filas().count(), 1);
    assert.match(await filas().first().textContent(), /Celular Xiaomi/);

    await h.getByTestId('filtros-historial').getByLabel('Estado').selectOption('');
    await h.getByTestId('filtros-historial').getByLabel('Tipo').selectOption({ label: '🚜 Montacargas' });
    await h.getByTestId('filtros-historial').getByLabel('Marca').selectOption({ label: 'Toyota' });
    await h.getByRole('button', { name: '🔍 Filtrar' }).click();
    // The previous filter also left one row, so wait for the new row itself before counting.
    await filas().filter({ hasText: 'Toyota Hilux blanca' }).waitFor();
    await esperarIgual(async () => filas().count(), 1);
    assert.match(await filas().first().textContent(), /Toyota Hilux blanca/);
    assert.match(await filas().first().textContent(), /🚗 PBX-1234/);
    // Choosing every type again clears and disables brand and model.
    await h.getByTestId('filtros-historial').getByLabel('Tipo').selectOption('');
    assert.equal(await h.getByTestId('filtros-historial').getByLabel('Marca').isDisabled(), true);
    await h.getByTestId('filtros-historial').getByLabel('Tipo').selectOption({ label: '🚜 Montacargas' });

    await filas().first().getByRole('button', { name: 'Ver detalle' }).click();
    await h.getByTestId('detalle-historial').getByText('Entrada: 12000 km').waitFor();

    await h.getByRole('button', { name: 'Limpiar' }).click();
    await esperarIgual(async () => filas().count(), 2);
    assert.equal(await h.getByTestId('filtros-historial').getByLabel('Tipo').inputValue(), '');
    // A row opens its order.
    await filas().filter({ hasText: 'Celular Xiaomi' }).locator('td').nth(1).click();
    await h.waitFor({ state: 'detached' });
    await nav.page.getByRole('dialog', { name: /^Orden / }).getByTestId('estado-orden').filter({ hasText: 'DIAGNOSTICANDO' }).waitFor();
    await nav.page.keyboard.press('Escape');
  });

  it('un tipo con órdenes pide la confirmación larga y solo se desactiva', async () => {
    await P().getByRole('button', { name: '⚙ Configuración' }).click();
    const tipo = config().getByTestId('nodo-tipo').filter({ hasText: 'Montacargas' });
    await tipo.getByText('2 marca(s) · 1 orden(es)').waitFor();
    await tipo.getByRole('button', { name: 'Eliminar Montacargas' }).click();
    const pregunta = nav.page.getByRole('dialog', { name: 'Eliminar tipo' });
    await pregunta.getByText('"Montacargas" tiene 1 orden(es) asociada(s).', { exact: false }).waitFor();
    await pregunta.getByRole('button', { name: 'Aceptar' }).click();
    await aviso(nav.page, 'Eliminado');
    await tipo.waitFor({ state: 'detached' });
    assert.ok(!(await ipc(app, 'st_listar_tipos_equipo')).some((t) => t.nombre === 'Montacargas'));
    await config().getByRole('button', { name: 'Cerrar' }).click();
    assert.ok((await ordenes()).some((o) => o.equipo_descripcion === 'Toyota Hilux blanca'));
  });
});

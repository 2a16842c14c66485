// The cash register: an opening that differs from the last closing, a
// withdrawal and a manual income, a closing with a difference above the
// threshold authorised by a supervisor's PIN, the closing report PDF, a bank
// deposit in transit and its confirmation, the history of sessions, which
// offers the closing report only of a closed session, and a session's
// movements, which offer a deposit's confirmation only while it is in transit.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, iniciarApp, ipc } from '../lib/app.mjs';
import { aviso, carpetaTemporal, entrar, escribirArchivo, esperarValor, irA, panel } from '../lib/gestion.mjs';

describe('caja: apertura, movimientos, cierre con PIN, depósito e historial', () => {
  let app;
  let nav;
  let bancoId;
  const bin = carpetaTemporal('pos-e2e-bin-');
  const abiertos = join(bin, 'abiertos.txt');
  const K = () => panel(nav.page, '/caja');

  before(async () => {
    // The PDF the report opens is recorded instead of shown.
    chmodSync(escribirArchivo(bin, 'xdg-open', `#!/bin/sh\necho "$1" >> "${abiertos}"\n`), 0o755);
    app = await iniciarApp({
      config: { caja_requiere_pin_descuadre: '1', caja_forzar_cuadre_cajero: '1', caja_descuadre_umbral_pct: '2' },
      env: { PATH: `${bin}:${process.env.PATH}` },
    });
    await ipc(app, 'iniciar_sesion', { pin: '8526', password: null, usuarioId: null });
    await ipc(app, 'crear_usuario', { usuario: { nombre: 'Ana Cajera', pin: '4321', rol: 'CAJERO', permisos: '{"cerrar_caja":true,"confirmar_depositos":true}' } });
    // The last closing counted $100.00.
    await ipc(app, 'abrir_caja', { montoInicial: 100, motivoDiferencia: null, desglose: null });
    await ipc(app, 'cerrar_caja', { montoReal: 100, observacion: null, motivoDescuadre: null, desglose: null, pinSupervisor: null });
    // The shop's bank account, created by the administrator through its command.
    bancoId = (
      await ipc(app, 'crear_cuenta_banco', {
        cuenta: { nombre: 'Banco Pichincha', tipo_cuenta: 'AHORROS', numero_cuenta: '2200112233', titular: 'Tienda', activa: true },
      })
    ).id;
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  it('abre con un monto distinto del último cierre pidiendo cómo registrar la diferencia', async () => {
    const { page } = nav;
    await entrar(page, app);
    await irA(page, app, '/caja');
    await K().getByText('📋 Cierre anterior').waitFor();
    const monto = K().getByLabel('Monto inicial en caja');
    await esperarValor(monto, '100');
    await monto.fill('120');
    await K().getByTestId('diferencia-apertura').getByText('💰 Diferencia: $20.00 (esperado: $100.00 → apertura: $120.00)').waitFor();
    await K().getByRole('button', { name: 'Abrir Caja' }).click();
    await aviso(page, 'Indique si el excedente es un Ingreso de caja o un Sobrante.');
    await K().getByRole('button', { name: /Sobrante/ }).click();
    await captura(page, 'caja-apertura');
    await K().getByRole('button', { name: 'Abrir Caja' }).click();
    await aviso(page, 'Caja abierta correctamente');
    await K().getByText('CAJA ABIERTA', { exact: true }).waitFor();
    const [s] = await ipc(app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    assert.equal(s.motivo_diferencia_apertura, '[SOBRANTE] excedente $20.00');
  });

  it('registra un retiro y un ingreso manual que mueven el monto esperado', async () => {
    const { page } = nav;
    await K().getByRole('button', { name: 'Retiro de Caja' }).click();
    const r = K().getByTestId('form-retiro');
    await r.getByLabel('Monto *').fill('30');
    await r.getByLabel('Motivo').fill('Pago proveedor de hielo');
    await r.getByRole('button', { name: 'Registrar Retiro' }).click();
    await aviso(page, 'Retiro de $30.00 registrado');

    await K().getByRole('button', { name: '+ Ingreso a Caja' }).click();
    const i = K().getByTestId('form-ingreso');
    await i.getByLabel('Monto *').fill('15');
    await i.getByLabel('Motivo (mín. 5 caracteres) *').fill('hola');
    await i.getByRole('button', { name: 'Registrar Ingreso' }).click();
    await aviso(page, 'Motivo: mínimo 5 caracteres');
    await i.getByLabel('Motivo (mín. 5 caracteres) *').fill('Aporte del dueño para cambio');
    await i.getByRole('button', { name: 'Registrar Ingreso' }).click();
    await aviso(page, 'Ingreso de $15.00 registrado');

    const m = K().getByTestId('movimientos-caja');
    await m.getByText('Movimientos de caja (2)').waitFor();
    await m.getByText('Ingresos: +$15.00').waitFor();
    await m.getByText('Retiros: -$30.00').waitFor();
    await K().getByTestId('monto-esperado').getByText('$105.00').waitFor();
    await captura(page, 'caja-abierta');
    await page.getByRole('button', { name: 'Salir' }).click();
  });

  it('el cajero cierra con un descuadre sobre el umbral con el PIN de un supervisor', async () => {
    const { page } = nav;
    await entrar(page, app, '4321');
    await irA(page, app, '/caja');
    await K().getByLabel('Monto real contado en caja').fill('80');
    await K().getByTestId('descuadre').getByText('⚠ Descuadre: -$25.00 (faltante)').waitFor();
    await K().getByRole('button', { name: 'Cerrar Caja' }).click();
    await page.getByRole('dialog', { name: 'Cerrar Caja' }).getByRole('button', { name: 'Sí, cerrar caja' }).click();
    await aviso(page, 'Hay un descuadre de -$25.00. Debe explicar el motivo (mínimo 5 caracteres).');
    await K().getByLabel('Motivo del descuadre *').fill('Faltó dinero del vuelto');
    await K().getByRole('button', { name: 'Cerrar Caja' }).click();
    await page.getByRole('dialog', { name: 'Cerrar Caja' }).getByRole('button', { name: 'Sí, cerrar caja' }).click();

    const pin = page.getByRole('dialog', { name: 'Autorización requerida' });
    await pin.getByText('Descuadre de $25.00 (23.8%) supera el umbral del 2.0%. Requiere autorización con PIN de supervisor.').waitFor();
    await captura(page, 'caja-pin-supervisor');
    await pin.getByPlaceholder('••••').fill('0000');
    await pin.getByRole('button', { name: 'Autorizar y cerrar' }).click();
    await pin.getByTestId('pin-mensaje').getByText(/PIN de supervisor incorrecto para autorizar descuadre\./).waitFor();
    assert.equal(await pin.getByPlaceholder('••••').inputValue(), '0000');
    await pin.getByPlaceholder('••••').fill('8526');
    await pin.getByPlaceholder('••••').press('Enter');
    await aviso(page, 'Caja cerrada correctamente');
    await K().getByTestId('resumen-cierre').waitFor();
    // What comes next, in the shop's own Spanish.
    await K()
      .getByText('✓ Caja cerrada. Imprima el ticket o registre el depósito a banco si lo necesita. Cuando esté listo, cierre su sesión', { exact: false })
      .waitFor();
    assert.equal(await pin.count(), 0);
    const [s] = await ipc(app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null });
    assert.equal(s.estado, 'CERRADA');
    assert.equal(s.diferencia, -25);
    assert.equal(s.motivo_descuadre, 'Faltó dinero del vuelto');
  });

  it('imprime el reporte PDF y registra un depósito en tránsito; el efectivo restante resta solo lo posterior al cierre', async () => {
    const { page } = nav;
    const resumen = K().getByTestId('resumen-cierre');
    await resumen.getByRole('button', { name: 'Reporte A4 (PDF)' }).click();
    await aviso(page, 'Reporte A4 generado');
    const rutas = readFileSync(abiertos, 'utf8').trim().split('\n');
    const pdf = rutas[rutas.length - 1];
    assert.match(pdf, /ReporteCaja-2[^/]*\.pdf$/);
    assert.ok(existsSync(pdf));
    assert.equal(readFileSync(pdf).subarray(0, 5).toString(), '%PDF-');
    assert.match(execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }), /80\.00/);

    // The withdrawal of $30.00 was made before the count: it is not taken again.
    // The deposit follows the closing within the same second, and still counts
    // as taken out after it.
    await resumen.getByRole('button', { name: '🏦 Registrar depósito a banco' }).click();
    const d = page.getByRole('dialog', { name: 'Depósito a banco' });
    await esperarValor(d.getByLabel('Monto a depositar'), '80.00');
    await d.getByLabel('Monto a depositar').fill('50');
    await d.getByLabel('Cuenta bancaria *').selectOption({ label: 'Banco Pichincha · 2200112233' });
    await d.getByRole('button', { name: 'Registrar depósito' }).click();
    await aviso(page, 'Depósito registrado');
    // A cash-in adds and a withdrawal or deposit takes out, each with its own sign.
    await resumen.getByText('Movimientos de caja registrados (3)').waitFor();
    await resumen.getByTestId('resumen-ingresos').getByText('+$15.00').waitFor();
    await resumen.getByTestId('resumen-retiros').getByText('-$80.00').waitFor();
    await resumen.getByTestId('resumen-movimiento').filter({ hasText: '+$15.00 · Aporte del dueño para cambio' }).waitFor();
    await resumen.getByTestId('resumen-movimiento').filter({ hasText: '-$30.00 · Pago proveedor de hielo' }).waitFor();
    await resumen.getByText('Pdte').waitFor();
    await resumen.getByTestId('efectivo-restante').getByText('$30.00').waitFor();
    // The cashier holds the deposit permission: only the deposit in transit
    // offers its confirmation, not the plain withdrawal nor the income.
    const movs = K().getByTestId('movimientos-caja');
    await movs.getByText('Movimientos de caja (3)').waitFor();
    const confirmar = movs.getByRole('button', { name: 'Confirmar', exact: true });
    assert.equal(await confirmar.count(), 1);
    assert.equal(await movs.locator('tbody > tr').filter({ hasText: 'En tránsito' }).getByRole('button', { name: 'Confirmar', exact: true }).count(), 1);
    await captura(page, 'caja-resumen-cierre');
    await resumen.getByRole('button', { name: '🔓 Cerrar sesión' }).click();
    await page.getByText('Ingrese su PIN para iniciar sesión').waitFor();
  });

  it('el administrador confirma el depósito en tránsito y ve la sesión en el historial', async () => {
    const { page } = nav;
    await entrar(page, app);
    await irA(page, app, '/caja');
    // The next opening expects the cash left after the deposit.
    await K().getByText('= Disponible en caja: $30.00').waitFor();
    const t = K().getByTestId('depositos-en-transito');
    await t.getByText('🏦 Depósitos en tránsito (1)').waitFor();
    await t.getByRole('button', { name: 'Confirmar' }).click();
    await t.getByRole('button', { name: '✓ Marcar depositado' }).click();
    await aviso(page, 'Ingrese el número de comprobante / referencia');
    await t.getByLabel('N° de comprobante / referencia bancaria *').fill('DEP-5566');
    await captura(page, 'caja-deposito-transito');
    await t.getByRole('button', { name: '✓ Marcar depositado' }).click();
    await aviso(page, 'Depósito confirmado');
    await t.getByText('No hay depósitos pendientes de confirmar.').waitFor();
    const cajaId = (await ipc(app, 'listar_sesiones_caja', { fechaDesde: null, fechaHasta: null, usuario: null, soloDescuadradas: null }))[0].id;
    const movs = await ipc(app, 'listar_retiros_caja', { cajaId });
    assert.deepEqual(
      movs.filter((m) => m.banco_id === bancoId).map((m) => [m.estado, m.referencia]),
      [['DEPOSITADO', 'DEP-5566']],
    );

    await K().getByRole('button', { name: '📊 Historial caja' }).click();
    const h = page.getByRole('dialog', { name: 'Historial de caja' });
    const filas = h.getByTestId('historial-sesiones').locator('tbody > tr');
    await filas.first().waitFor();
    assert.equal(await filas.count(), 2);
    const conDescuadre = filas.filter({ hasText: 'CERRADA ⚠' });
    assert.match(await conDescuadre.textContent(), /Ana Cajera.*\$120\.00.*\$105\.00.*\$80\.00.*-\$25\.00/);
    await conDescuadre.click();
    await h.getByText('⚠ Motivo descuadre: Faltó dinero del vuelto').waitFor();
    for (const e of ['APERTURA', 'DESCUADRE_GRAVE', 'CIERRE', 'DEPOSITO']) await h.getByRole('cell', { name: e, exact: true }).waitFor();
    await captura(page, 'caja-historial');
    await h.getByRole('button', { name: /⚠ Descuadres \(1\)/ }).click();
    await h.getByText('Faltó dinero del vuelto').waitFor();
    await page.keyboard.press('Escape');
    assert.equal(await h.count(), 0);
    assert.deepEqual(nav.errores, []);
  });

  // The closing report exists once a session is closed: an open one offers
  // neither its reprint nor its PDF.
  it('el historial ofrece el reporte de cierre solo de las sesiones cerradas', async () => {
    const { page } = nav;
    await ipc(app, 'abrir_caja', { montoInicial: 30, motivoDiferencia: null, desglose: null });
    await irA(page, app, '/caja');
    await K().getByRole('button', { name: '📊 Historial caja' }).click();
    const h = page.getByRole('dialog', { name: 'Historial de caja' });
    const filas = h.getByTestId('historial-sesiones').locator('tbody > tr');
    const abierta = filas.filter({ hasText: 'ABIERTA' });
    // A session still open has nobody who closed it.
    assert.equal(await abierta.locator('td').nth(4).textContent(), '-');
    await abierta.click();
    await h.getByText('🔍 Audit log').waitFor();
    for (const nombre of ['🖨 Reimprimir ticket', '📄 Reporte PDF A4'])
      assert.equal(await h.getByRole('button', { name: nombre, exact: true }).count(), 0, nombre);
    await abierta.click();
    await filas.filter({ hasText: 'CERRADA ⚠' }).click();
    await h.getByRole('button', { name: '🖨 Reimprimir ticket', exact: true }).waitFor();
    await h.getByRole('button', { name: '📄 Reporte PDF A4', exact: true }).waitFor();
    await page.keyboard.press('Escape');
    assert.deepEqual(nav.errores, []);
  });

  // What a movement's state allows comes with the row: a deposit already
  // confirmed, by the administrator's own withdrawal to the bank or through
  // the movement table, offers no "Confirmar".
  it('un depósito confirmado no ofrece "Confirmar" en los movimientos de la caja', async () => {
    const { page } = nav;
    const cajaId = (await ipc(app, 'obtener_caja_abierta')).id;
    await ipc(app, 'registrar_retiro', { monto: 5, motivo: 'Depósito directo', bancoId, referencia: 'DEP-7' });
    await ipc(app, 'registrar_deposito_cierre', { cajaId, monto: 10, bancoId, referencia: null, comprobanteImagen: null });
    await irA(page, app, '/caja');
    const movs = K().getByTestId('movimientos-caja');
    await movs.getByText('Movimientos de caja (2)').waitFor();
    const filas = movs.locator('tbody > tr');
    const confirmar = movs.getByRole('button', { name: 'Confirmar', exact: true });
    assert.equal(await filas.filter({ hasText: 'Depositado' }).getByRole('button').count(), 0);
    assert.equal(await confirmar.count(), 1);
    await filas.filter({ hasText: 'En tránsito' }).getByRole('button', { name: 'Confirmar', exact: true }).click();
    await movs.getByLabel('Nro. Comprobante *').fill('DEP-8');
    await movs.getByRole('button', { name: 'Confirmar Depósito' }).click();
    await aviso(page, 'Depósito confirmado');
    await filas.filter({ hasText: 'En tránsito' }).first().waitFor({ state: 'detached' });
    assert.equal(await filas.filter({ hasText: 'Depositado' }).count(), 2);
    assert.equal(await confirmar.count(), 0);
    const lista = await ipc(app, 'listar_retiros_caja', { cajaId });
    assert.deepEqual(
      lista.map((m) => [m.estado, m.referencia, m.acciones.confirmar]).sort(),
      [
        ['DEPOSITADO', 'DEP-7', false],
        ['DEPOSITADO', 'DEP-8', false],
      ],
    );
    assert.deepEqual(nav.errores, []);
  });
});

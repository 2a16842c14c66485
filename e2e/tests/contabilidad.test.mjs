// The accounting screen against a stand-in tax authority: the withholding
// agent's settings saved, and one withholding voucher, purchase settlement,
// debit note and delivery guide each created and emitted from the screen,
// the RIDEs downloaded, and the month's ATS generated and downloaded; the
// settlement and the debit note sent by e-mail through a stand-in relay, and
// a document the authority returns keeping its number for the retry.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, entrarConPin, esperarIgual, ipc, leerDescarga, subirArchivo } from '../lib/app.mjs';
import { esperarValor } from '../lib/gestion.mjs';
import { PIN_ADMIN, aviso, tiendaAbierta } from '../lib/punto_venta.mjs';
import { iniciarServidorFalso } from '../lib/servidor_falso.mjs';
import { crearFirma, iniciarSriFalso } from '../lib/sri_falso.mjs';

const CLAVE_P12 = 'clave-de-prueba';

const hoy = () => new Date().toLocaleDateString('en-CA', { timeZone: 'America/Guayaquil' });

describe('contabilidad: documentos electrónicos y ATS', () => {
  let app;
  let visor;
  let nav;
  let sri;
  let carpeta;
  const ids = {};

  before(async () => {
    sri = await iniciarSriFalso();
    carpeta = mkdtempSync(join(tmpdir(), 'pos-e2e-firma-'));
    ({ app, visor } = await tiendaAbierta({
      caja: false,
      config: {
        ruc: '1791234561001',
        nombre_negocio: 'Ferretería El Cóndor',
        direccion: 'Av. Colón 123',
        sri_ambiente: 'pruebas',
        sri_modulo_activo: '1',
        sri_url_pruebas: sri.url,
        sri_url_produccion: sri.url,
        sri_ca_archivo: sri.ca,
      },
    }));
    await ipc(app, 'cargar_certificado_sri', { archivo: await subirArchivo(app, crearFirma(carpeta, CLAVE_P12)), password: CLAVE_P12 });
    ids.proveedor = (await ipc(app, 'crear_proveedor', { proveedor: { ruc: '1790012344001', nombre: 'Distribuidora Sur', dias_credito: 30, activo: true } })).id;
    ids.cliente = await ipc(app, 'crear_cliente', {
      cliente: { nombre: 'María Pérez', tipo_identificacion: 'CEDULA', identificacion: '1710034065', direccion: 'Calle Larga 5', activo: true },
    });
    ids.producto = (
      await ipc(app, 'crear_producto', {
        producto: {
          nombre: 'Cemento',
          codigo: 'CEM-1',
          precio_costo: 7,
          precio_venta: 9,
          precio_minimo: 0,
          iva_porcentaje: 15,
          incluye_iva: false,
          stock_actual: 50,
          stock_minimo: 0,
          unidad_medida: 'UND',
          es_servicio: false,
          activo: true,
        },
      })
    ).id ?? undefined;
    // A purchase of today with its invoice, to withhold on.
    const db = await ipc(app, 'obtener_ruta_db');
    execFileSync('sqlite3', [
      db,
      `INSERT INTO compras (numero, proveedor_id, fecha, numero_factura, subtotal, iva, total, estado, forma_pago, es_credito, tipo_documento, autorizacion)
       VALUES ('COMP-000001', ${ids.proveedor}, '${hoy()} 09:00:00', '001-001-000000456', 200, 30, 230, 'REGISTRADA', 'EFECTIVO', 0, 'FACTURA', '1122334455')`,
    ]);
    await ipc(app, 'cerrar_sesion');
    nav = await abrirNavegador();
    await nav.page.goto(app.url);
    await entrarConPin(nav.page, PIN_ADMIN);
    await nav.page.getByTestId('frame').waitFor();
    await nav.page.goto(`${app.base}/contabilidad`);
    await nav.page.getByRole('heading', { name: 'Documentos Electrónicos SRI' }).waitFor();
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
    visor?.borrar();
    await sri?.detener();
    if (carpeta) rmSync(carpeta, { recursive: true, force: true });
  });

  // Notices stack over the right end of the tab row: close them first, as a person would.
  const pestana = async (nombre) => {
    const cerrar = nav.page.getByTestId('toast').getByRole('button', { name: 'Cerrar' });
    while ((await cerrar.count()) > 0) await cerrar.first().click().catch(() => {});
    await nav.page.getByRole('tab', { name: nombre }).click();
  };
  const fila = (texto) => nav.page.getByRole('row').filter({ hasText: texto });
  // The new debit note's dialog for María Pérez, with one charge written in.
  const nuevaNotaDebito = async (factura, razon, valor) => {
    const { page } = nav;
    await page.getByRole('button', { name: '+ Nueva Nota de Débito' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nueva Nota de Débito' });
    await dialogo.getByPlaceholder('Buscar cliente por nombre o identificación...').fill('María');
    await dialogo.getByRole('option', { name: 'María Pérez — 1710034065' }).click();
    await dialogo.getByLabel('Factura a cobrar (001-001-000000001) *').fill(factura);
    await dialogo.getByLabel('Razón').fill(razon);
    await dialogo.getByLabel('Valor').fill(valor);
    return dialogo;
  };
  const descargar = async (boton) => {
    const d = nav.page.waitForEvent('download');
    await boton.click();
    const archivo = await d;
    return { nombre: archivo.suggestedFilename(), contenido: await leerDescarga(archivo, null) };
  };

  it('guarda la configuración del agente de retención', async () => {
    const { page } = nav;
    await page.getByLabel('Soy agente de retención designado por el SRI').check();
    await page.getByLabel('Resolución de designación').fill('NAC-DNCRASC20-00000077');
    await page.getByLabel('Tipo de contribuyente').selectOption('SOCIEDAD');
    await page.getByLabel('Obligado a llevar contabilidad').check();
    await page.getByLabel('Código RENTA default (Tabla 304)').selectOption('312');
    await page.getByLabel('Código IVA default (Tabla 21)').selectOption('9');
    await page.getByRole('button', { name: 'Guardar configuración' }).click();
    await aviso(page, 'Configuración guardada');
    const c = await ipc(app, 'contabilidad_obtener_config');
    assert.equal(c.es_agente_retencion, true);
    assert.equal(c.obligado_contabilidad, true);
    assert.equal(c.resolucion_designacion, 'NAC-DNCRASC20-00000077');
    assert.equal(c.codigo_retencion_renta_default, '312');
    assert.equal(c.codigo_retencion_iva_default, '9');
    assert.equal(c.contador_ruc ?? null, null, 'un texto vacío se guarda como nulo');
  });

  it('crea una retención con las líneas sugeridas, la emite y descarga su RIDE', async () => {
    const { page } = nav;
    // The settings are read once on entry: enter again to take the new defaults.
    await page.reload();
    await pestana('📋 Comprobantes emitidos');
    await page.getByText('No hay retenciones emitidas en este período.').waitFor();
    await page.getByRole('button', { name: '+ Nueva retención' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nueva retención emitida' });
    await dialogo.getByLabel('Compra', { exact: true }).selectOption({ label: 'COMP-000001 · F:001-001-000000456 · Distribuidora Sur · $230.00' });
    // Every amount reads with its cents.
    await dialogo.getByText('Distribuidora Sur · Subtotal: $200.00 · IVA: $30.00 · Total: $230.00').waitFor();
    // 1.75 % of 200 and 30 % of 30.
    await dialogo.getByTestId('total-retener').filter({ hasText: 'Total a retener: $12.50' }).waitFor();
    await dialogo.getByLabel('Secuencial', { exact: true }).fill('12ab3');
    assert.equal(await dialogo.getByLabel('Secuencial', { exact: true }).inputValue(), '123');
    await dialogo.getByLabel('Secuencial', { exact: true }).fill('');
    await dialogo.getByRole('button', { name: 'Crear retención' }).click();
    await aviso(page, 'Retención creada');
    const [r] = await ipc(app, 'contabilidad_listar_retenciones', { fechaDesde: hoy(), fechaHasta: hoy() });
    assert.equal(r.total, 12.5);

    await fila(r.numero).getByRole('button', { name: '📤 Enviar SRI' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Aceptar' }).click();
    await aviso(page, '✓ ');
    await fila(r.numero).getByText('AUTORIZADA').waitFor();
    // An authorised voucher is annulled at the SRI's portal and recorded here; it is never sent again.
    assert.equal(await fila(r.numero).getByRole('button', { name: 'Anular' }).count(), 1);
    assert.equal(await fila(r.numero).getByRole('button', { name: '📤 Enviar SRI' }).count(), 0);
    assert.match(sri.recibidos.at(-1), /<comprobanteRetencion/);

    const pdf = await descargar(fila(r.numero).getByRole('button', { name: '📄 PDF' }));
    assert.equal(pdf.nombre, `Retencion-${r.numero}.pdf`);
    assert.equal(pdf.contenido.subarray(0, 5).toString(), '%PDF-');
    await aviso(page, `PDF de ${r.numero} generado`);
  });

  it('anula una retención con su motivo y ya no ofrece acciones', async () => {
    const { page } = nav;
    const { id, numero } = await ipc(app, 'contabilidad_crear_retencion', {
      input: { compra_id: 1, items: [{ tipo: 'RENTA', codigo_sri: '303', base_imponible: 10, porcentaje: 10, valor: 1 }] },
    });
    await pestana('📋 Comprobantes emitidos');
    await pestana('🧾 Liquidaciones de Compra');
    await pestana('📋 Comprobantes emitidos');
    await fila(numero).getByRole('button', { name: 'Anular' }).click();
    const pregunta = page.getByRole('dialog', { name: 'Anular retención' });
    await pregunta.getByText(`Motivo de anulación de retención ${numero}:`).waitFor();
    await pregunta.getByLabel('Respuesta').fill('  Error de digitación  ');
    await pregunta.getByRole('button', { name: 'Aceptar' }).click();
    await aviso(page, 'Retención anulada');
    await fila(numero).getByText('ANULADA').waitFor();
    assert.equal(await fila(numero).getByRole('button').count(), 0);
    const r = await ipc(app, 'contabilidad_obtener_retencion', { id });
    assert.equal(r.anulada, true);
  });

  it('no crea una liquidación para un proveedor sin RUC', async () => {
    const { page } = nav;
    await ipc(app, 'crear_proveedor', { proveedor: { nombre: 'Recicladora Norte', dias_credito: 0, activo: true } });
    await pestana('🧾 Liquidaciones de Compra');
    await page.getByRole('button', { name: '+ Nueva Liquidación' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nueva Liquidación de Compra' });
    await dialogo.getByPlaceholder('Buscar proveedor por nombre o RUC...').fill('Recic');
    await dialogo.getByRole('option', { name: 'Recicladora Norte (sin RUC)' }).click();
    await dialogo.getByRole('button', { name: '+ Línea libre' }).click();
    await dialogo.getByLabel('Descripción').fill('Cartón');
    await dialogo.getByRole('button', { name: 'Crear y Emitir al SRI' }).click();
    await aviso(page, 'El proveedor no tiene RUC/cédula configurada (requerido para el SRI)');
    assert.deepEqual(await ipc(app, 'contabilidad_listar_liquidaciones_compra', { fechaDesde: hoy(), fechaHasta: hoy() }), []);
    await dialogo.getByRole('button', { name: 'Cerrar' }).click();
  });

  it('crea y emite una liquidación de compra y descarga su RIDE', async () => {
    const { page } = nav;
    await pestana('🧾 Liquidaciones de Compra');
    await page.getByText('No hay liquidaciones en los últimos 60 días').waitFor();
    await page.getByRole('button', { name: '+ Nueva Liquidación' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nueva Liquidación de Compra' });
    await dialogo.getByRole('button', { name: 'Crear y Emitir al SRI' }).click();
    await aviso(page, 'Seleccione un proveedor');
    await dialogo.getByPlaceholder('Buscar proveedor por nombre o RUC...').fill('Distri');
    await dialogo.getByRole('option', { name: 'Distribuidora Sur — 1790012344001' }).click();
    await dialogo.getByTestId('proveedor-elegido').filter({ hasText: 'Distribuidora Sur — 1790012344001' }).waitFor();
    await dialogo.getByRole('button', { name: '+ Línea libre' }).click();
    await dialogo.getByLabel('Descripción').fill('Chatarra ferrosa');
    await dialogo.getByLabel('Cant.').fill('3');
    await dialogo.getByLabel('P.Unit').fill('1.10');
    await dialogo.getByTestId('total-liquidacion').filter({ hasText: 'Total: $3.30' }).waitFor();
    // Three more lines of $0.10 at 15 % (VAT 0.30 × 15 %, not three lines' 0.02): the total shown is the one the
    // settlement stores and declares.
    for (let i = 0; i < 3; i++) {
      await dialogo.getByRole('button', { name: '+ Línea libre' }).click();
      await dialogo.getByLabel('Descripción').last().fill(`Retazo ${i + 1}`);
      await dialogo.getByLabel('P.Unit').last().fill('0.10');
      await dialogo.getByLabel('IVA%').last().selectOption('15');
    }
    const total = dialogo.getByTestId('total-liquidacion');
    await total.filter({ hasNotText: 'Total: $3.30' }).filter({ hasNotText: '—' }).waitFor();
    await esperarIgual(() => total.textContent(), 'Total: $3.65');
    await dialogo.getByRole('button', { name: 'Crear y Emitir al SRI' }).click();
    await aviso(page, 'Liquidación autorizada por el SRI');
    assert.match(sri.recibidos.at(-1), /<liquidacionCompra/);
    const [l] = await ipc(app, 'contabilidad_listar_liquidaciones_compra', { fechaDesde: hoy(), fechaHasta: hoy() });
    assert.equal(l.total, 3.65);
    const numero = l.numero || l.numero_factura;
    await fila(numero).getByText('✓ Autorizada').waitFor();
    assert.equal(await fila(numero).getByRole('button', { name: 'Anular' }).count(), 0);
    await fila(numero).getByRole('button', { name: '✉ Email' }).waitFor();
    const pdf = await descargar(fila(numero).getByRole('button', { name: 'PDF', exact: true }));
    assert.equal(pdf.nombre, `Liquidacion-${numero}.pdf`);
    assert.equal(pdf.contenido.subarray(0, 5).toString(), '%PDF-');
  });

  it('crea y emite una nota de débito con IVA', async () => {
    const { page } = nav;
    await pestana('➕ Notas de Débito');
    await page.getByText('No hay notas de débito en los últimos 60 días').waitFor();
    const dialogo = await nuevaNotaDebito('001-001-000000123', 'Interés por mora', '10');
    await dialogo.getByLabel('Los cargos llevan IVA 15%').check();
    await dialogo.getByTestId('total-nota-debito').filter({ hasText: 'Total: $11.50' }).waitFor();
    await dialogo.getByRole('button', { name: 'Crear y Emitir al SRI' }).click();
    await aviso(page, 'Nota de débito autorizada');
    assert.match(sri.recibidos.at(-1), /<notaDebito/);
    const [n] = await ipc(app, 'contabilidad_listar_notas_debito', { fechaDesde: hoy(), fechaHasta: hoy() });
    assert.equal(n.valor_total, 11.5);
    const numero = n.numero || n.numero_factura;
    await fila(numero).getByText('✓ Autorizada').waitFor();
    const pdf = await descargar(fila(numero).getByRole('button', { name: 'PDF', exact: true }));
    assert.equal(pdf.nombre, `NotaDebito-${numero}.pdf`);
    assert.equal(pdf.contenido.subarray(0, 5).toString(), '%PDF-');
  });

  it('crea una guía de remisión, captura el transporte y la emite', async () => {
    const { page } = nav;
    await pestana('🚚 Guías de Remisión');
    await page.getByRole('button', { name: '+ Nueva Guía de Remisión' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Nueva Guía de Remisión' });
    await dialogo.getByPlaceholder('Buscar producto por nombre o código...').fill('Cem');
    await dialogo.getByRole('option', { name: 'Cemento (CEM-1)' }).click();
    await dialogo.getByPlaceholder('Buscar producto por nombre o código...').fill('Cem');
    await dialogo.getByRole('option', { name: 'Cemento (CEM-1)' }).click();
    assert.equal(await dialogo.getByLabel('Cantidad').inputValue(), '2', 'el mismo producto sube su cantidad');
    await dialogo.getByRole('button', { name: 'Continuar a datos de transporte →' }).click();
    await aviso(page, 'La nota de entrega no puede ser a Consumidor Final. Seleccione un cliente.');
    await dialogo.getByPlaceholder('Buscar cliente (obligatorio, no puede ser Consumidor Final)').fill('María');
    await dialogo.getByRole('option', { name: 'María Pérez — 1710034065' }).click();
    await dialogo.getByRole('button', { name: 'Continuar a datos de transporte →' }).click();

    const transporte = page.getByRole('dialog', { name: /^Guía de Remisión SRI/ });
    await transporte.waitFor();
    // The business address comes with the settings, after the dialog opens.
    await esperarValor(transporte.getByLabel('Dirección de partida'), 'Av. Colón 123');
    await transporte.getByRole('button', { name: 'Soy yo' }).click();
    assert.equal(await transporte.getByLabel('RUC / Cédula *').inputValue(), '1791234561001');
    await transporte.getByLabel('Placa').fill('pbc1234');
    assert.equal(await transporte.getByLabel('Placa').inputValue(), 'PBC1234');
    await transporte.getByLabel('Motivo del traslado *').fill('Venta');
    await transporte.getByRole('button', { name: 'Emitir Guía al SRI' }).click();
    await aviso(page, 'Guía de Remisión autorizada por el SRI');
    assert.match(sri.recibidos.at(-1), /<guiaRemision/);
    await fila('María Pérez').getByText('✓ Autorizada').waitFor();
  });

  it('genera el ATS del mes y lo descarga', async () => {
    const { page } = nav;
    await pestana('📊 Generador ATS');
    const ahora = new Date();
    await page.getByRole('combobox', { name: 'Año', exact: true }).selectOption(String(ahora.getFullYear()));
    await page.getByRole('combobox', { name: 'Mes', exact: true }).selectOption(String(ahora.getMonth() + 1));
    await page.getByRole('button', { name: '🛠 Generar XML' }).click();
    // The purchase and the authorised purchase settlement.
    await aviso(page, `ATS ${ahora.getMonth() + 1}/${ahora.getFullYear()} generado: 2 compras`);
    const xml = await descargar(page.getByRole('button', { name: '⬇ Descargar XML' }));
    assert.equal(xml.nombre, `ATS_${ahora.getFullYear()}_${ahora.getMonth() + 1}.xml`);
    const texto = xml.contenido.toString('utf8');
    assert.match(texto, /<iva>/);
    // The purchase with the withholding issued on it (1.75 % of 200 in the AIR block).
    assert.match(texto, /<idProv>1790012344001<\/idProv>/);
    assert.match(texto, /<valRetAir>3\.50<\/valRetAir>/);
    // The settlement among the purchases and the debit note among the sales, each with its own code.
    assert.match(texto, /<detalleCompras>\s*<codSustento>01<\/codSustento>[\s\S]*?<tipoComprobante>03<\/tipoComprobante>/);
    assert.match(texto, /<detalleVentas>[\s\S]*?<tipoComprobante>05<\/tipoComprobante>/);
    await page.getByText(`Ver XML generado (${texto.length} bytes)`).waitFor();
    assert.deepEqual(nav.errores, []);
  });

  it('✉ Email envía la liquidación y la nota de débito por el relay con su RIDE y su XML', async () => {
    const { page } = nav;
    const relay = await iniciarServidorFalso(() => ({ ok: true }));
    try {
      await ipc(app, 'guardar_config', { configs: { email_service_url: relay.url, email_service_api_key: 'clave-del-relay' } });
      const casos = [
        { pestanaDe: '🧾 Liquidaciones de Compra', listar: 'contabilidad_listar_liquidaciones_compra', asunto: 'Liquidación de Compra', para: 'compras@sur.ec' },
        { pestanaDe: '➕ Notas de Débito', listar: 'contabilidad_listar_notas_debito', asunto: 'Nota de Débito', para: 'maria@perez.ec' },
      ];
      for (const c of casos) {
        await pestana(c.pestanaDe);
        const [d] = await ipc(app, c.listar, { fechaDesde: hoy(), fechaHasta: hoy() });
        const numero = d.numero_factura || d.numero;
        const antes = relay.pedidos.length;
        // Cancelling the question sends nothing.
        await fila(numero).getByRole('button', { name: '✉ Email' }).click();
        let dialogo = page.getByRole('dialog', { name: 'Enviar por email' });
        await dialogo.getByRole('button', { name: 'Cancelar' }).click();
        await dialogo.waitFor({ state: 'detached' });
        await fila(numero).getByRole('button', { name: '✉ Email' }).click();
        dialogo = page.getByRole('dialog', { name: 'Enviar por email' });
        await dialogo.getByLabel('Respuesta').fill(`  ${c.para} `);
        await dialogo.getByRole('button', { name: 'Aceptar' }).click();
        await aviso(page, 'Email enviado');
        assert.equal(relay.pedidos.length, antes + 1);
        const p = relay.pedidos.at(-1);
        assert.equal(p.ruta, '/enviar-email');
        assert.equal(p.autorizacion, 'Bearer clave-del-relay');
        assert.equal(p.cuerpo.destinatario, c.para);
        assert.equal(p.cuerpo.asunto, `${c.asunto} ${numero} - Ferretería El Cóndor`);
        assert.deepEqual(
          p.cuerpo.adjuntos.map((a) => [a.nombre, a.tipo]),
          [
            [`RIDE-${numero}.pdf`, 'application/pdf'],
            [`${numero}.xml`, 'application/xml'],
          ],
        );
        assert.equal(Buffer.from(p.cuerpo.adjuntos[0].contenido_base64, 'base64').subarray(0, 5).toString(), '%PDF-');
        assert.match(Buffer.from(p.cuerpo.adjuntos[1].contenido_base64, 'base64').toString('utf8'), /<ds:Signature|<Signature/);
      }
    } finally {
      await relay.cerrar();
    }
    assert.deepEqual(nav.errores, []);
  });

  it('un documento que el SRI devuelve muestra el motivo, conserva su número y el reintento lo autoriza con él', async () => {
    const { page } = nav;
    await pestana('➕ Notas de Débito');
    const antes = await ipc(app, 'contabilidad_listar_notas_debito', { fechaDesde: hoy(), fechaHasta: hoy() });
    const dialogo = await nuevaNotaDebito('001-001-000000124', 'Gastos de cobranza', '4');
    sri.devolverSiguiente({ identificador: '35', mensaje: 'ARCHIVO NO CUMPLE ESTRUCTURA XML', informacion: 'Falta el motivo de la nota' });
    await dialogo.getByRole('button', { name: 'Crear y Emitir al SRI' }).click();
    await aviso(page, /Falta el motivo de la nota/);
    const despues = await ipc(app, 'contabilidad_listar_notas_debito', { fechaDesde: hoy(), fechaHasta: hoy() });
    assert.equal(despues.length, antes.length + 1);
    const nueva = despues.find((n) => !antes.some((a) => a.id === n.id));
    assert.equal(nueva.estado_sri, 'RECHAZADA');
    const numero = nueva.numero_factura;
    assert.match(numero, /^\d{3}-\d{3}-\d{9}$/);
    // The refused note keeps its number on screen and offers the retry.
    await fila(numero).getByRole('button', { name: '↻ Reintentar SRI' }).click();
    await aviso(page, 'Nota de débito autorizada');
    await fila(numero).getByText('✓ Autorizada').waitFor();
    const [otra] = (await ipc(app, 'contabilidad_listar_notas_debito', { fechaDesde: hoy(), fechaHasta: hoy() })).filter((n) => n.id === nueva.id);
    assert.equal(otra.numero_factura, numero);
    assert.equal(otra.estado_sri, 'AUTORIZADA');
    assert.deepEqual(nav.errores, []);
  });
});

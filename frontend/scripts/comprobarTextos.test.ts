import { describe, expect, it } from 'vitest';
// @ts-expect-error: a plain Node script without type declarations
import { clavePendiente, codigosALaVista, codigosDelServidor, codigosEnMensajes, contrastar, dineroAMano, esTextoLegible, formatoALaVista, palabrasConTilde, revisarTexto, textosDeLaPagina, textosDelServidor } from './comprobarTextos.mjs';

const palabras = (t: string): string[] => revisarTexto(t).map((f: string[]) => `${f[0]}→${f[1]}`);

describe('textos que lee una persona', () => {
  it.each([
    ['Top 10 Productos del Dia', ['Dia→día']],
    ['Metodos de Pago', ['Metodos→métodos']],
    ['Ingrese su PIN para iniciar sesion', ['sesion→sesión']],
    ['Puedes overridear abajo', ['Puedes→puede', 'overridear→reemplazar']],
    ['Selecciona la forma de pago', ['Selecciona→seleccione']],
    ['Ya tienes 3 en carrito', ['tienes→tiene']],
    ['Adapta Zarquentovila a tu negocio', ['Adapta→adapte', 'tu→su']],
    ['Cierre esta ventana y agregue ítems', []],
    ['Marca del equipo', []],
    ['La espera terminó', []],
    ['Espera un momento', ['Espera→espere']],
    ['Guardado. Verifica la impresora', ['Verifica→verifique']],
    ['Cuenta marcada: revisa la impresora', ['revisa→revise']],
    ['La marca revisa el equipo', []],
    ['Seleccione las que quieras enviar', ['quieras→quiera']],
    ['Indica un precio mayor a 0', ['Indica→indique']],
    ['El SRI indica que el comprobante es válido', []],
    ['🏦 Transfer.', ['Transfer→transferencia']],
    ["UPPER(forma_pago) IN ('TRANSFER', 'TRANSFERENCIA')", []],
    ['Click en un producto para filtrar', ['Click en→haga clic en']],
    ['Productos (click en valores para editar)', ['click en→haga clic en']],
    ['Seleccione un método y click &quot;Generar reporte&quot;', ['click→haga clic en']],
    ['Filtrando por 2 categorías. Click "✓ Todas" para ver todo', ['Click→haga clic en']],
    ['Haga clic en "Kardex" para ver sus movimientos', []],
    // Words the project's texts lack with their accent.
    ['Depositos del Almacen por Envio', ['Depositos→depósitos', 'Almacen→almacén', 'Envio→envío']],
    // Familiar forms inside a sentence, where a new clause begins.
    ['Si el proveedor te entregó la nota, ingresa los datos', ['te→le', 'ingresa→ingrese']],
    ['SRI rechazó la emisión — revisa los datos del cliente', ['revisa→revise']],
    ['(3 guardadas, escribe nueva o elige existente)', ['escribe→escriba', 'elige→elija']],
    ['La Liquidación la emites tú cuando compras', ['emites→emite', 'tú→usted']],
    ['Ajuste el monto con el motivo que describas arriba', ['describas→describa']],
    ['Sin grupos. Cree uno o luego agrega componentes', ['agrega→agregue']],
    ['Para corregir un gasto de una caja cerrada, registra un nuevo gasto', ['registra→registre']],
    ['Producto no encontrado. Reinicia la app.', ['Reinicia→reinicie']],
    ['Completa los grupos según mín/máx', ['Completa→complete']],
    ['Aquí se registra el depósito', []],
    // The same verbs said of someone, in the "usted" form or as a question.
    ['Si agrega más productos, deberá pedir otra', []],
    ['¿Confirma que desea cerrar la caja?', []],
    ['El sistema revisa los datos y escribe el archivo', []],
    // English words.
    ['Password del P12', ['Password→contraseña']],
    ['Click para ampliar', ['Click→clic']],
    ['Unida a Mesa 1 — click para ver pedido', ['click→clic']],
    ['Cuando un usuario haga login con PIN', ['login→inicio de sesión']],
  ])('«%s»', (texto, espera) => {
    expect(palabras(texto)).toEqual(espera);
  });

  it('las palabras con tilde salen de los textos del propio proyecto', () => {
    const conTilde = palabrasConTilde(['La anulación se guardó', 'Se pagó la cuota', 'El cliente está aquí', 'Período cerrado', 'Sólo hoy']);
    const con = (t: string): string[] => revisarTexto(t, conTilde).map((f: string[]) => `${f[0]}→${f[1]}`);
    expect(con('Anulacion del deposito')).toEqual(['Anulacion→anulación', 'deposito→depósito']);
    // A word right both ways is left as it is written.
    expect(con('El pago esta listo solo para el periodo')).toEqual([]);
    expect(con('Se guardo la anulacion')).toEqual(['anulacion→anulación']);
  });

  it('cifras y fechas llegan a la pantalla por su formateador', () => {
    const fuente = `
      export function W({ v, r, d, desde, hasta, puntos }) {
        toastError(\`La imagen pesa \${(v.size / 1024).toFixed(1)} KB\`);
        const n = (x) => x.toLocaleString('es-EC');
        const f = new Intl.NumberFormat('es-EC');
        const serie = puntos.map((p) => ({ etiqueta: p.fecha.slice(5), valor: p.total, ayuda: \`Fecha: \${p.dia}\` }));
        const archivo = \`ventas-\${desde}-\${hasta}.csv\`;
        const [monto, setMonto] = useState(v.saldo.toFixed(2));
        return (
          <div title={\`Vence \${v.fecha_vencimiento}\`}>
            <span>{\`Periodo: \${desde} a \${hasta}\`}</span>
            <b>{\`$ \${r.valor_ventas.toFixed(2)}\`}</b>
            <td>{v.created_at ?? '-'}</td>
            <td>{(v.fecha ?? '').slice(0, 10)}</td>
            Total: {v.total} · Saldo {String(v.saldo)}
            <CifraReporte etiqueta="Entradas" valor={r.entradas.toFixed(2)} />
            <CampoMonto valor={v.monto} />
            {dinero(v.total)} {fechaDia(v.fecha)} {cantidad(r.total_filas)} {diaMes(d.dia)} {v.cantidad}
            <input value={monto} onChange={(e) => setMonto(e.target.value)} />
          </div>
        );
      }`;
    expect(formatoALaVista('W.tsx', fuente).map((t: [number, string]) => t[1])).toEqual([
      '(v.size / 1024).toFixed(1)',
      "x.toLocaleString('es-EC')",
      "new Intl.NumberFormat('es-EC')",
      'p.fecha.slice(5)',
      'p.dia',
      'v.fecha_vencimiento',
      'desde',
      'hasta',
      'r.valor_ventas.toFixed(2)',
      'v.created_at',
      "(v.fecha ?? '').slice(0, 10)",
      'v.total',
      'v.saldo',
      'r.entradas.toFixed(2)',
    ]);
  });

  it('un mensaje del back end dice un código con su etiqueta', () => {
    const sql = `c.run("UPDATE numeros_serie SET estado = 'DEVUELTO' WHERE id = ?1 AND forma = 'EFECTIVO'");`;
    const codigos = codigosDelServidor([sql, "x == 'IVA' || y == 'REGISTRADA'"]);
    expect([...codigos].sort()).toEqual(['DEVUELTO', 'EFECTIVO', 'REGISTRADA']);
    const fuente = `
      // Un comentario que dice DEVUELTO no es un mensaje.
      return fail(TipoError::Invalido, fmt::format("La serie {} no está disponible: está {}.", s, *estado));
      return "Solo se devuelve una serie vendida: esta serie está " + std::string(estado) + ".";
      return std::string(v.forma_pago) + " no admite vuelto";
      return fail(TipoError::Conflicto, "Solo se anulan compras REGISTRADA");
      return fail(TipoError::Invalido, "Pague en EFECTIVO o con tarjeta");
      return fail(TipoError::Invalido, fmt::format("La serie {} no está disponible (estado: {}).", s, etiqueta_codigo(*estado)));
      return "Esta serie está en estado " + etiqueta_codigo(estado) + ".";
      return fail(TipoError::Invalido, "Estado de despacho inválido: «" + estado + "»");
      return fail(TipoError::Invalido, "Use EFECTIVO, TARJETA o DEVUELTO");
      return fail(TipoError::Invalido, "El IVA del documento no cuadra");
      log_warn("Serie en estado " + estado);
      return "Error al consultar el SRI: HTTP " + estado_http(r.estado);
    `;
    expect(codigosEnMensajes(fuente, codigos).map((t: [number, string]) => `${t[0]}:${t[1]}`)).toEqual(['3:*estado', '4:std::string(estado)', '5:std::string(v.forma_pago)', '6:REGISTRADA', '7:EFECTIVO']);
  });

  it('un código que guarda el back end se muestra con su etiqueta, no tal cual', () => {
    const fuente = `
      export function W({ v, a }) {
        toastError(\`Pago con \${v.forma_pago} registrado\`);
        return (
          <div className={\`gs-\${v.estado}\`} title={v.estado}>
            {v.estado}
            <td>{v.anulada ? 'Anulada' : v.tipo_documento}</td>
            <b>{a.nombre ?? v.estado_sri}</b>
            {v.estado === 'DEVUELTO' && 'Devuelto'}
            {etiquetaCodigo(v.forma_pago)}
          </div>
        );
      }`;
    expect(codigosALaVista('W.tsx', fuente).map((t: [number, string]) => t[1])).toEqual(['v.forma_pago', 'v.estado', 'v.tipo_documento', 'v.estado_sri']);
  });

  it('solo lo que se lee como texto, no claves ni códigos', () => {
    for (const t of ['COBRO_CREDITO', 'numero', '/ventas?dia=1', 'SELECT numero FROM ventas', 'Producto,Codigo,Lote,Dias restantes', 'Descripcion;Monto;Categoria', 'Retencion-001.pdf'])
      expect(esTextoLegible(t), t).toBe(false);
    for (const t of ['Numero', 'Nota de credito', 'Ventas del dia']) expect(esTextoLegible(t), t).toBe(true);
  });

  it('en la página: texto de JSX, títulos y frases, no nombres de comandos, clases ni comparaciones', () => {
    const fuente = `
      export function X({ v }) {
        const r = useComando('listar_metodos de pago');
        if (v.tipo === 'Credito pendiente') return null;
        return <div className="Numero grande" title="Numero de factura">Metodos de Pago{' '}<span>{'Ventas del dia'}</span></div>;
      }`;
    const textos = textosDeLaPagina('X.tsx', fuente).map((t: [number, string]) => t[1]);
    expect(textos).toEqual(['Numero de factura', 'Metodos de Pago', 'Ventas del dia']);
  });

  it('en la página: una palabra en mayúsculas que un elemento muestra, también dentro de una condición', () => {
    const fuente = `
      export function Z({ dev, e }) {
        return <b className={dev ? 'ACTIVO' : 'X'}>TOTAL {dev ? 'DEVOLUCION' : 'NC'}: {e && 'GARANTIA'} {e === 'LISTO' ? 1 : 2}</b>;
      }`;
    const textos = textosDeLaPagina('Z.tsx', fuente).map((t: [number, string]) => t[1]);
    expect(textos).toEqual(['TOTAL', 'DEVOLUCION', 'NC', 'GARANTIA']);
  });

  it('en la página: el texto de una propiedad propia del componente, no la clase armada entre llaves', () => {
    const fuente = `
      export function Y({ t }) {
        return <Fila concepto="IVA cobrado (debito fiscal)" clase={\`pv-metodo credito \${t}\`} etiqueta={\`Notas de credito \${t}\`} />;
      }`;
    const textos = textosDeLaPagina('Y.tsx', fuente).map((t: [number, string]) => t[1]);
    expect(textos).toEqual(['IVA cobrado (debito fiscal)', 'Notas de credito  … ']);
  });

  it('en el servidor: mensajes, no SQL, registros ni comentarios', () => {
    const fuente = [
      'return fail("Debe iniciar sesion");',
      'auto st = c.prepare(R"(SELECT numero FROM ventas WHERE credito = 1)");',
      'log_warn("Producto sin codigo {}", id);',
      '// "Numero" in a comment',
      'c.run("UPDATE ventas SET numero = ?1", n);',
      'const char* kColumnas = "id, ruc, nombre, direccion, telefono";',
      'sql += " GROUP BY dia ORDER BY dia";',
      'escribir_log_sri(dir, fmt::format("Emision de factura {}", n));',
      'return "{ acceso: \'sesion\' }";',
    ].join('\n');
    expect(textosDelServidor(fuente)).toEqual([[1, 'Debe iniciar sesion']]);
  });

  it('en el servidor: ni el registro propio del SRI, ni lo que va a stderr, ni XML, ni fragmentos de SQL', () => {
    const fuente = [
      'log("PASO 2: Consultando autorizacion...");',
      'std::fprintf(stderr, "Warning: barcode Code128 guia: %s\\n", e);',
      's += "<?xml version=\\"1.0\\" encoding=\\"UTF-8\\"?><soapenv:Envelope";',
      'doc_ += " id=\\"comprobante\\" version=\\"";',
      '"COALESCE(SUM(CASE WHEN UPPER(" forma ") IN (\'CREDITO\', \'FIADO\') THEN " monto " END), 0) AS credito, "',
      '#define COLUMNAS "(dia, producto_id, lineas, cantidad)"',
      't "tipo_documento NOT IN (\'COTIZACION\', \'BORRADOR\')"',
      'return fail("Nota de credito no encontrada");',
    ].join('\n');
    expect(textosDelServidor(fuente)).toEqual([[8, 'Nota de credito no encontrada']]);
  });

  it.each([
    // Codes listed inside a sentence are values a program reads.
    ['Tipo inválido (use ANTES, DESPUES o GENERAL)', []],
    ['tipo: RUC, PASAPORTE o CEDULA (la que se asigna si la deja vacía)', []],
    ['Elija EN_REPARACION | GARANTIA', []],
    // A title in capitals is words, whatever its length.
    ['NOTA DE CREDITO', ['CREDITO→crédito']],
    // A single word in capitals is a word, not a list of codes.
    ['Pase a GARANTIA la nota de credito', ['GARANTIA→garantía', 'credito→crédito']],
    // After a name put in front, a verb continues the sentence.
    [' verifica un PIN y no es síncrono', []],
    [' abre otro ejecutable', []],
    ['Verifica la impresora', ['Verifica→verifique']],
  ])('códigos y continuaciones: «%s»', (texto, espera) => {
    expect(palabras(texto)).toEqual(espera);
  });

  it.each([
    ['return fail("Hay $" + dos_decimales(x));', [[1, '$" + dos_decimales']]],
    ['return fail("Total: $" +\n   dos_decimales(t));', [[1, '$" + dos_decimales']]],
    ['t.linea("$ " + monto(v));', [[1, '$ " + monto']]],
    ['fmt::format("El abono (${:.2f})", m)', [[1, '${:.2f}']]],
    ['fmt::format("Ya abonó ${} a su cuenta", dos_decimales(m))', [[1, '${}']]],
    ['std::snprintf(b, n, "$%.2f", v);', [[1, '$%.2f']]],
    ['const a = `Saldo: $${n.toFixed(2)}`;', [[1, '$${']]],
    ["const b = 'Total: $' + n.toFixed(2);", [[1, "$' + n.toFixed"]]],
    ['t.linea("DIFERENCIA: $-" + x);', [[1, '$-']]],
    ['x\n// "$" + dos_decimales(x), written "$-3.50"', []],
    ['/* "$-0.19" */ f(dinero(v));', []],
    ['guardado = salt + "$" + hash;', []],
    ['format_set_num_format(f, "$#,##0.00");', []],
    ['return fail("Disponible: " + dinero(d));', []],
  ])('dinero escrito a mano: %s', (fuente, espera) => {
    expect(dineroAMano(fuente)).toEqual(espera);
  });

  it('la lista de pendientes deja pasar lo que nombra y nada más', () => {
    const falta = (archivo: string, palabra: string, texto: string, linea = 1) => ({ archivo, linea, palabra, en: '', motivo: 'sin tilde', texto });
    const vieja = falta('src/a.cpp', 'sesion', 'No hay sesion  activa', 40);
    const lista = ['# cabecera', clavePendiente(falta('src/a.cpp', 'sesion', 'No hay sesion activa', 12)), 'src/b.cpp | codigo | Sin codigo', ''];
    const { nuevas, corregidas } = contrastar([vieja, falta('src/a.cpp', 'numero', 'Falta el numero')], lista);
    expect(nuevas.map((f: { palabra: string }) => f.palabra)).toEqual(['numero']);
    expect(corregidas).toEqual(['src/b.cpp | codigo | Sin codigo']);
  });
});

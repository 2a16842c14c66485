// Finds, in what a person reads, the slips a shop's cashier would notice: a
// common word written without its accent ("Metodos de Pago", "sesion"), an
// English word ("override"), and the familiar "tú" where the system speaks
// "usted" ("Selecciona", "tus ventas"). It reads the page's texts (JSX text,
// the labels, titles and placeholders of elements, and string literals that
// read as a sentence) and the back end's messages (the string literals of
// src/ that read as a sentence and are no SQL, log line or key), and in both
// sides' sources an amount of money written by hand ("$-0.19"). Each finding
// names the file, the line, the word and what to write instead.
import { existsSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

// Words a text writes with an accent, as they are written without it.
export const SIN_TILDE = new Map(
  Object.entries({
    dia: 'día', dias: 'días', metodo: 'método', metodos: 'métodos', numero: 'número', numeros: 'números',
    credito: 'crédito', creditos: 'créditos', devolucion: 'devolución', sesion: 'sesión', presentacion: 'presentación',
    creara: 'creará', enviaran: 'enviarán', tendran: 'tendrán', produccion: 'producción', facturacion: 'facturación',
    electronica: 'electrónica', electronicas: 'electrónicas', electronico: 'electrónico', electronicos: 'electrónicos',
    vehiculo: 'vehículo', direccion: 'dirección', automaticamente: 'automáticamente', categoria: 'categoría',
    categorias: 'categorías', observacion: 'observación', declaracion: 'declaración', codigo: 'código',
    codigos: 'códigos', telefono: 'teléfono', informacion: 'información', operacion: 'operación',
    anulacion: 'anulación', pagina: 'página', busqueda: 'búsqueda', configuracion: 'configuración',
    cotizacion: 'cotización', descripcion: 'descripción', razon: 'razón',
    unico: 'único', minimo: 'mínimo', maximo: 'máximo', aqui: 'aquí', tambien: 'también', despues: 'después',
    todavia: 'todavía', encontro: 'encontró', articulo: 'artículo', articulos: 'artículos', debito: 'débito', garantia: 'garantía',
    reparacion: 'reparación', accion: 'acción', ubicacion: 'ubicación', impresion: 'impresión', conexion: 'conexión',
    emision: 'emisión', autorizacion: 'autorización', retencion: 'retención', opcion: 'opción', seccion: 'sección',
    contrasena: 'contraseña', cedula: 'cédula', pais: 'país', numeracion: 'numeración', actualizacion: 'actualización',
    guia: 'guía', guias: 'guías', ultimo: 'último', ultima: 'última', ultimos: 'últimos', ultimas: 'últimas',
    valido: 'válido', invalido: 'inválido', invalida: 'inválida', mas: 'más', sera: 'será',
    podra: 'podrá', deberia: 'debería', version: 'versión', recepcion: 'recepción', transaccion: 'transacción',
    situacion: 'situación', condicion: 'condición', funcion: 'función', compania: 'compañía', item: 'ítem',
    items: 'ítems', periodico: 'periódico', rapido: 'rápido', rapida: 'rápida', basico: 'básico',
    linea: 'línea', lineas: 'líneas', segun: 'según', envia: 'envía', vacio: 'vacío', remision: 'remisión',
    identificacion: 'identificación', recibio: 'recibió', fisicamente: 'físicamente', proxima: 'próxima',
    proximo: 'próximo', generico: 'genérico', aparecera: 'aparecerá', reintentara: 'reintentará', cobrara: 'cobrará',
    elaboracion: 'elaboración', menu: 'menú', sincronizacion: 'sincronización', exito: 'éxito', seran: 'serán',
    aplicacion: 'aplicación', ademas: 'además', demas: 'demás', fisico: 'físico', fisica: 'física', especifico: 'específico',
    especifica: 'específica', facil: 'fácil', ningun: 'ningún', automatico: 'automático', automatica: 'automática',
    cancelacion: 'cancelación', telefonos: 'teléfonos',
  }),
);

// Words the project's texts lack in their accented form, though a screen
// may write them.
for (const [sin, con] of Object.entries({ deposito: 'depósito', depositos: 'depósitos', almacen: 'almacén', envio: 'envío', envios: 'envíos' }))
  if (sin !== con) SIN_TILDE.set(sin, con);

// Words right both with and without the accent ("esta"/"está", "solo"/"sólo",
// "pago"/"pagó"), which a text's own words can't tell apart.
export const VALIDAS_SIN_TILDE = new Set([
  'el', 'tu', 'mi', 'si', 'se', 'de', 'te', 'que', 'como', 'donde', 'cuando', 'cual', 'cuales', 'quien', 'quienes',
  'cuanto', 'cuanta', 'cuantos', 'cuantas', 'esta', 'estas', 'este', 'estos', 'ese', 'esa', 'esos', 'esas', 'aquel', 'solo', 'aun',
  'periodo', 'icono', 'min', 'max', 'cod', 'valida', 'valido', 'validas', 'validos', 'practica', 'practico', 'publico', 'publica',
  'limite', 'limites', 'continua', 'critica', 'critico', 'calculo', 'termino', 'ingles', 'transito', 'genero',
]);

// Removes the acute accents of a word ("sesión" → "sesion"); the "ñ" and the
// "ü" stay.
const sinAcento = (w) => w.replace(/[áéíóú]/g, (c) => ({ á: 'a', é: 'e', í: 'i', ó: 'o', ú: 'u' })[c]);

// The accented words of the project's own texts, as written without the
// accent, beside the hand list above: a word written once with its accent
// is refused everywhere without it. A verb's "pagó" or "agregué" leaves its
// "pago" or "agregue", which are words too; and the pairs right both ways.
export function palabrasConTilde(textos) {
  const m = new Map(SIN_TILDE);
  for (const t of textos)
    for (const [w] of t.matchAll(/[A-Za-zÁÉÍÓÚÜÑáéíóúüñ]+/g)) {
      const l = w.toLowerCase();
      if (!/[áéíóú]/.test(l)) continue;
      const sin = sinAcento(l);
      if (VALIDAS_SIN_TILDE.has(sin) || m.has(sin)) continue;
      if (/[óé]$/.test(l) && (l.match(/[áéíóú]/g) ?? []).length === 1) continue;
      m.set(sin, l);
    }
  return m;
}

// English words a screen shows.
export const INGLES = new Map(
  Object.entries({
    override: 'reemplazar', overridear: 'reemplazar', overrideable: 'reemplazable', 'cross-store': 'entre locales',
    loading: 'cargando', success: 'éxito', transfer: 'transferencia', warning: 'advertencia', submit: 'enviar', delete: 'eliminar',
    password: 'contraseña', click: 'clic', clickea: 'haga clic', clickear: 'hacer clic', username: 'usuario', login: 'inicio de sesión',
    logout: 'cierre de sesión', checkbox: 'casilla', dashboard: 'tablero', settings: 'configuración', upload: 'subir', download: 'descargar',
  }),
);

// The familiar forms, with the "usted" a text uses instead.
export const TUTEO = new Map(
  Object.entries({
    puedes: 'puede', tienes: 'tiene', necesitas: 'necesita', quieres: 'quiere', debes: 'debe', selecciona: 'seleccione',
    ingresa: 'ingrese', revisa: 'revise', intenta: 'intente', agrega: 'agregue', cierra: 'cierre', adapta: 'adapte',
    elige: 'elija', escribe: 'escriba', presiona: 'presione', verifica: 'verifique', asegurate: 'asegúrese',
    asegúrate: 'asegúrese', devuelves: 'devuelve', entregaste: 'entregó', pides: 'pide', vendiste: 'vendió', recibiste: 'recibió', hazle: 'hágale', tus: 'sus', tu: 'su',
    intentas: 'intenta', reduce: 'reduzca', desmarca: 'desmarque', configura: 'configure', recuerda: 'recuerde',
    espera: 'espere', vuelve: 'vuelva', usa: 'use', abre: 'abra', guarda: 'guarde', contacta: 'contacte',
    indica: 'indique', activa: 'active', cambia: 'cambie', agregas: 'agrega', quieras: 'quiera', puedas: 'pueda', tengas: 'tenga', necesites: 'necesite', podrás: 'podrá', deberás: 'deberá',
    tú: 'usted', te: 'le', ti: 'usted', contigo: 'con usted', tuyo: 'suyo', tuya: 'suya', tuyos: 'suyos', tuyas: 'suyas', emites: 'emite',
    describas: 'describa', estás: 'está', eres: 'es', sabes: 'sabe', haces: 'hace', vendes: 'vende', cobras: 'cobra', ingreses: 'ingrese',
    elijas: 'elija', escribas: 'escriba', revises: 'revise', olvides: 'olvide', ábrela: 'ábrala', ábrelo: 'ábralo', usas: 'usa', ves: 've',
    úsalo: 'úselo', úsala: 'úsela', confirmas: 'confirma', verificaste: 'verificó', termines: 'termine', ajusta: 'ajuste', pausa: 'pause',
    crea: 'cree', aplica: 'aplique', pega: 'pegue', copia: 'copie', busca: 'busque',
    registra: 'registre', borra: 'borre', edita: 'edite', completa: 'complete',
    corrige: 'corrija', actualiza: 'actualice', consulta: 'consulte', asigna: 'asigne', exporta: 'exporte', importa: 'importe',
    pulsa: 'pulse', toca: 'toque', haz: 'haga', pon: 'ponga', reinicia: 'reinicie', instala: 'instale', conecta: 'conecte', carga: 'cargue',
  }),
);

// Words that need the context of a sentence ("marca" is a brand too, "espera"
// a waiting, "guarda" a guard, "revisa" what a system does): they count at a
// sentence's start and where a new clause begins inside one (after a comma,
// a dash, a parenthesis, "y", "o", "luego"…: "…, ingresa los datos",
// "— revisa los datos", "escribe nueva o elige"), not after the subject
// they are said of ("El SRI indica…").
const SOLO_AL_INICIO = new Set(['registra', 'borra', 'edita', 'completa', 'corrige', 'actualiza', 'consulta', 'asigna', 'exporta', 'importa', 'pulsa', 'toca', 'reinicia', 'instala', 'conecta', 'carga', 'ajusta', 'pausa', 'crea', 'aplica', 'pega', 'copia', 'busca', 'indica', 'activa', 'cambia', 'espera', 'vuelve', 'usa', 'abre', 'guarda', 'reduce', 'configura', 'recuerda', 'cierra', 'agrega', 'revisa', 'intenta', 'elige', 'escribe', 'ingresa', 'selecciona', 'presiona', 'verifica', 'adapta', 'contacta', 'desmarca']);

// Words after which a new clause begins.
const NEXOS = new Set(['o', 'u', 'pero']);
// Adverbs that leave a clause begun before them open ("o luego agrega…").
const ADVERBIOS_DE_CLAUSULA = new Set(['luego', 'entonces', 'después', 'ahora', 'primero', 'mejor', 'también']);

const LETRA = /[A-Za-zÁÉÍÓÚÜÑáéíóúüñ]/;

// Whether a string literal reads as words a person sees, not as a key, a
// code, a path or an identifier.
export function esTextoLegible(s) {
  const t = s.trim();
  if (t.length < 2 || !LETRA.test(t)) return false;
  if (/^[a-z0-9_.:/#?&=%-]+$/.test(t)) return false; // keys, routes, class names
  if (/^[A-Z0-9_]+$/.test(t)) return false; // constants such as COBRO_CREDITO
  if (/\b(SELECT|INSERT|UPDATE|DELETE|CREATE|ALTER|PRAGMA|WHERE|FROM|JOIN|GROUP BY|ORDER BY|LIMIT|COALESCE|NOT IN|THEN)\b|^AND\b|\?\d|\bAS [a-z_]+\b/.test(t)) return false;
  // A list of columns ("id, ruc, nombre, direccion", in parentheses too) or a fragment of code.
  if (/^[a-z_0-9]+(\s*,\s*[a-z_0-9]+(\s+AS\s+[a-z_0-9]+)?)+,?$/.test(t.replace(/^\((.*)\)$/, '$1').replace(/\b\w+\.(?=\w)/g, '').replace(/\s+AS\s+\w+/g, ''))) return false;
  // Markup a peer reads: an XML declaration or element, or an attribute.
  if (/^</.test(t) || /\w=\\?"/.test(t)) return false;
  if (/^\{.*\}$|\breadonly\b/.test(t)) return false;
  // A file's header row ("Producto,Codigo,Lote") or a file's name keeps the
  // form other programs read.
  if ((t.match(/[,;](?=[A-Za-z])/g) ?? []).length >= 2) return false;
  if (/\.(pdf|csv|xlsx|xml|txt|json|zip)$/i.test(t) || /^[A-Za-z]+-$/.test(t)) return false;
  // Codes in quotes, as SQL compares them ("'CREDITO', 'FIADO'").
  if (/^('[A-Z0-9_]+'\s*,?\s*)+$/.test(t)) return false;
  return /\s/.test(t) || /^[A-ZÁÉÍÓÚÑ¿¡]/.test(t);
}

// The findings of one text: [palabra, en su lugar, motivo].
export function revisarTexto(texto0, conTilde = SIN_TILDE) {
  const faltas = [];
  // A list of codes inside a sentence ("use ANTES, DESPUES o GENERAL",
  // "CEDULA | RUC"): values a program reads, not words of the text.
  let texto = /[a-záéíóúñ]/.test(texto0)
    ? texto0.replace(/\b[A-Z][A-Z0-9_]+(?:\s*(?:,|\||\so\s)\s*[A-Z][A-Z0-9_]+\b)+/g, (m) => ' '.repeat(m.length))
    : texto0;
  // A code in single quotes ('TRANSFER', as SQL compares it) is a value a
  // program reads, not a word of the text.
  texto = texto.replace(/'[A-Z0-9_]+'/g, (m) => ' '.repeat(m.length));
  // A word joined to others by "_" or "." is a code (DEVOLUCION_COMPRA, a
  // file name), not a word of the text.
  // A word starts a sentence when it is the text's first or follows a
  // sentence's end ("Guardado. Verifica…", "Nota: revisa…").
  // A text that begins with a blank continues a sentence begun before it
  // (" verifica un PIN", after a name put in front).
  // "Click en …" or "Click "Guardar"", the English verb where the screens
  // write "Haga clic en …".
  let clickEn = 0;
  for (const [frase] of texto.matchAll(/\bclick\s+(?:en\b|["“]|&quot;)/giu)) {
    faltas.push([frase.replace(/\s*(["“]|&quot;)$/u, ''), 'haga clic en', 'en inglés']);
    clickEn++;
  }
  let inicio = !/^\s/.test(texto);
  let clausula = inicio;
  for (const [, w0, sep] of texto.matchAll(/([A-Za-zÁÉÍÓÚÜÑáéíóúüñ_.-]*)([^A-Za-zÁÉÍÓÚÜÑáéíóúüñ_.-]*)/g)) {
    if (w0 === '' && sep === '') break;
    const w = w0.replace(/^[.-]+|[.-]+$/g, '');
    const alInicio = inicio;
    const enClausula = clausula;
    inicio = /[.!?:¡¿•💡]\s*$/u.test(w0.slice(-1) + sep) || (w === '' && inicio);
    const l = w.toLowerCase();
    clausula = inicio || /[,;:—–"“«]\s*$|\s-\s*$/u.test(w0.slice(-1) + sep) || (w === '' && clausula) || NEXOS.has(l) || (ADVERBIOS_DE_CLAUSULA.has(l) && enClausula);
    if (w === '' || /[_.]/.test(w)) continue;
    if (l === 'click' && clickEn > 0) clickEn--;
    else if (conTilde.has(l)) faltas.push([w, conTilde.get(l), 'sin tilde']);
    else if (INGLES.has(l)) faltas.push([w, INGLES.get(l), 'en inglés']);
    else if (TUTEO.has(l) && (!SOLO_AL_INICIO.has(l) || alInicio || enClausula)) faltas.push([w, TUTEO.get(l), 'tuteo']);
  }
  return faltas;
}

// Attributes of an element whose value a person reads.
const ATRIBUTOS_LEGIBLES = new Set(['title', 'placeholder', 'aria-label', 'alt', 'label', 'titulo', 'texto', 'mensaje', 'etiqueta', 'ayuda', 'vacio', 'exito']);
// Calls whose first argument is a command's or an event's name.
const LLAMADAS_CON_NOMBRE = new Set(['useComando', 'ejecutar', 'leer', 'comando', 'comandoLocal', 'por', 'addEventListener', 'removeEventListener', 'dispatchEvent']);

// Attributes whose value a program reads (a class, a key, a route, a value
// sent with a form), where a text of a component's own prop is read.
const ATRIBUTOS_DE_CLAVE = /^(className|class|clase\w*|variante|key|id|to|href|src|name|value|defaultValue|type|role|style|htmlFor|form|accept|autoComplete|inputMode|pattern|lang|method|target|rel|data-.*|aria-(controls|describedby|labelledby))$/;
const esAtributoDeClave = (nombre) => !ATRIBUTOS_LEGIBLES.has(nombre) && ATRIBUTOS_DE_CLAVE.test(nombre);

function esPosicionDeClave(n) {
  const p = n.parent;
  if (!p) return false;
  if (ts.isImportDeclaration(p) || ts.isExportDeclaration(p) || ts.isLiteralTypeNode(p) || ts.isExternalModuleReference(p)) return true;
  if ((ts.isPropertyAssignment(p) || ts.isPropertyDeclaration(p) || ts.isPropertySignature(p)) && p.name === n) return true;
  // A file's name keeps the form other programs read ({ archivo: 'Liquidacion' }).
  if (ts.isPropertyAssignment(p) && p.initializer === n && /^(archivo|nombreArchivo)$/.test(p.name.getText())) return true;
  if (ts.isElementAccessExpression(p) && p.argumentExpression === n) return true;
  // The column names of an exported file keep the form other programs read.
  if (ts.isArrayLiteralExpression(p) && p.parent && ts.isPropertyAssignment(p.parent) && /^encabezados$/.test(p.parent.name.getText())) return true;
  if (ts.isCaseClause(p)) return true;
  if (ts.isBinaryExpression(p) && [ts.SyntaxKind.EqualsEqualsEqualsToken, ts.SyntaxKind.ExclamationEqualsEqualsToken, ts.SyntaxKind.EqualsEqualsToken, ts.SyntaxKind.ExclamationEqualsToken].includes(p.operatorToken.kind)) return true;
  if (ts.isCallExpression(p) && p.arguments[0] === n) {
    const f = p.expression;
    const nombre = ts.isIdentifier(f) ? f.text : ts.isPropertyAccessExpression(f) ? f.name.text : '';
    if (LLAMADAS_CON_NOMBRE.has(nombre)) return true;
  }
  if (ts.isJsxAttribute(p)) return esAtributoDeClave(p.name.getText());
  // A value in braces, such as className={`pv-metodo ${x}`}.
  if (ts.isJsxExpression(p) && p.parent && ts.isJsxAttribute(p.parent)) return esAtributoDeClave(p.parent.name.getText());
  return false;
}

// A literal the page shows as it is: a child of an element, directly or as a
// branch of a condition ({dev ? 'DEVOLUCIÓN' : 'NC'}), whatever its form.
function esHijoDeJsx(n) {
  let h = n;
  let p = n.parent;
  while (
    p &&
    (ts.isParenthesizedExpression(p) ||
      (ts.isConditionalExpression(p) && p.condition !== h) ||
      (ts.isBinaryExpression(p) && p.right === h && [ts.SyntaxKind.AmpersandAmpersandToken, ts.SyntaxKind.BarBarToken, ts.SyntaxKind.QuestionQuestionToken].includes(p.operatorToken.kind)))
  ) {
    h = p;
    p = p.parent;
  }
  return !!p && ts.isJsxExpression(p) && !!p.parent && (ts.isJsxElement(p.parent) || ts.isJsxFragment(p.parent));
}

// The texts a person reads in one source file of the page: [línea, texto].
export function textosDeLaPagina(nombre, fuente) {
  const sf = ts.createSourceFile(nombre, fuente, ts.ScriptTarget.Latest, true, nombre.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const out = [];
  const linea = (n) => sf.getLineAndCharacterOfPosition(n.getStart(sf)).line + 1;
  const visitar = (n) => {
    if (ts.isJsxText(n)) {
      const t = n.text.trim();
      if (t && LETRA.test(t)) out.push([linea(n), t]);
    } else if ((ts.isStringLiteral(n) || ts.isNoSubstitutionTemplateLiteral(n)) && !esPosicionDeClave(n) && (esTextoLegible(n.text) || (esHijoDeJsx(n) && LETRA.test(n.text)))) {
      out.push([linea(n), n.text]);
    } else if (ts.isTemplateExpression(n) && !esPosicionDeClave(n) && !/^[A-Za-z]+-$/.test(n.head.text)) {
      const partes = [n.head.text, ...n.templateSpans.map((s) => s.literal.text)].join(' … ');
      if (esTextoLegible(partes)) out.push([linea(n), partes]);
    }
    ts.forEachChild(n, visitar);
  };
  visitar(sf);
  return out;
}

// Fields that hold a code the back end keeps (a state, a payment form, a
// document's type): shown as they are, a person reads "NOTA_VENTA" or
// "EFECTIVO". They reach the screen through `etiquetaCodigo`
// (components/formato.ts).
const CAMPOS_DE_CODIGO = /^(forma_pago|forma|metodo_pago|estado|estado_\w+|tipo_documento|tipo_comprobante|tipo_producto)$/;

// The places of one source file of the page where such a field is shown
// itself: a child of an element ({v.estado}, also as a branch of a condition
// or a fallback: {a ?? v.estado}) or a piece of a text a person reads
// (`Pago ${p.forma_pago}`). Returns [línea, trozo].
export function codigosALaVista(nombre, fuente) {
  const sf = ts.createSourceFile(nombre, fuente, ts.ScriptTarget.Latest, true, nombre.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const out = [];
  const linea = (n) => sf.getLineAndCharacterOfPosition(n.getStart(sf)).line + 1;
  const campos = (e) => {
    while (ts.isParenthesizedExpression(e) || ts.isNonNullExpression(e)) e = e.expression;
    if (ts.isPropertyAccessExpression(e) && CAMPOS_DE_CODIGO.test(e.name.text)) return [e];
    if (ts.isConditionalExpression(e)) return [...campos(e.whenTrue), ...campos(e.whenFalse)];
    if (ts.isBinaryExpression(e) && [ts.SyntaxKind.AmpersandAmpersandToken, ts.SyntaxKind.BarBarToken, ts.SyntaxKind.QuestionQuestionToken].includes(e.operatorToken.kind))
      return e.operatorToken.kind === ts.SyntaxKind.AmpersandAmpersandToken ? campos(e.right) : [...campos(e.left), ...campos(e.right)];
    return [];
  };
  const visitar = (n) => {
    if (ts.isJsxExpression(n) && n.expression && n.parent && (ts.isJsxElement(n.parent) || ts.isJsxFragment(n.parent)))
      for (const c of campos(n.expression)) out.push([linea(c), c.getText(sf)]);
    else if (ts.isTemplateExpression(n) && !esPosicionDeClave(n) && esTextoLegible([n.head.text, ...n.templateSpans.map((s) => s.literal.text)].join(' … ')))
      for (const s of n.templateSpans) for (const c of campos(s.expression)) out.push([linea(c), c.getText(sf)]);
    ts.forEachChild(n, visitar);
  };
  visitar(sf);
  return out;
}

// Figures and dates reach the screen through the formatters of
// components/formato.ts: `dinero` (and `dineroOGuion`, `costoUnitario`) for
// money, `cantidad` for counts and quantities, `porcentaje` for a share,
// `fechaDia`/`fechaHora`/`diaMes`/`horaDe` for dates. What bypasses them
// writes the same figure another way on another screen ("8.000" beside
// "600008", "2026-12-29" beside "29/12/2026"):
// - a number's own formatting (`toLocaleString`, `toLocaleDateString`,
//   `toLocaleTimeString`, `Intl.NumberFormat`/`DateTimeFormat`) anywhere
//   outside that module;
// - `toFixed(…)` of a figure that is shown;
// - a date field shown as it is stored, or a piece of one cut off by hand
//   (`d.fecha.slice(5)` for a chart's axis);
// - an amount (`monto…`, `total…`, `saldo…`, `subtotal…`, `precio…`) or a
//   count (`cantidad…`, `count`, `stock…`, `unidades…`) shown as a bare number.
// Shown: a child of an element, the value of an attribute a person reads
// (title, placeholder, label, valor, pie, …), a piece of a text a person reads
// (a template literal), a chart point's `etiqueta`/`ayuda` — through
// conditions, fallbacks, "+" and nested templates. A file written for other
// programs (an export's rows) is not shown.
const MODULO_DE_FORMATO = 'components/formato.ts';
const CAMPO_FECHA = /^(fecha|desde|hasta|dia|vence)$|^fecha_|_fecha$|_fecha_|(^|_)vencimiento$|_at$/;
const CAMPO_DINERO = /^(monto|monto_\w+|total|total_(?!unidades|items|filas|productos|registros|movimientos|documentos|ventas$)\w+|saldo|saldo_\w+|subtotal|subtotal_\w+|precio|precio_\w+|importe|importe_\w+)$/;
const CAMPO_CANTIDAD = /^(cantidad|cantidad_\w+|count|\w+_count|stock|stock_\w+|unidades|total_(unidades|items|filas|productos|registros|movimientos|documentos))$/;
const ATRIBUTOS_MOSTRADOS = new Set([...ATRIBUTOS_LEGIBLES, 'pie', 'detalle', 'subtitulo']);
// A figure's own components (Cifra, CifraReporte) show their `valor`; a field's `valor` is what is typed.
const muestraSuValor = (atributo) => atributo.name.getText() === 'valor' && /^Cifra/.test(atributo.parent.parent.tagName.getText());
const PROPIEDADES_MOSTRADAS = /^(etiqueta|ayuda|texto|titulo|mensaje|pie|detalle|subtitulo|title|label)$/;
const LOCALE = /^(toLocaleString|toLocaleDateString|toLocaleTimeString)$/;

export function formatoALaVista(nombre, fuente) {
  const sf = ts.createSourceFile(nombre, fuente, ts.ScriptTarget.Latest, true, nombre.endsWith('x') ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const out = [];
  const linea = (n) => sf.getLineAndCharacterOfPosition(n.getStart(sf)).line + 1;
  const anotar = (n, en, motivo) => out.push([linea(n), n.getText(sf).replace(/\s+/g, ' ').slice(0, 80), en, motivo]);
  const nombreDe = (e) => (ts.isIdentifier(e) ? e.text : ts.isPropertyAccessExpression(e) ? e.name.text : null);
  const vistos = new Set();
  // What a shown expression writes on the screen.
  const mostrado = (e) => {
    if (!e || vistos.has(e)) return;
    vistos.add(e);
    if (ts.isParenthesizedExpression(e) || ts.isNonNullExpression(e) || ts.isAsExpression(e)) return mostrado(e.expression);
    if (ts.isConditionalExpression(e)) return (mostrado(e.whenTrue), mostrado(e.whenFalse));
    if (ts.isBinaryExpression(e)) {
      const k = e.operatorToken.kind;
      if (k === ts.SyntaxKind.AmpersandAmpersandToken) return mostrado(e.right);
      if (k === ts.SyntaxKind.BarBarToken || k === ts.SyntaxKind.QuestionQuestionToken || k === ts.SyntaxKind.PlusToken) return (mostrado(e.left), mostrado(e.right));
      return;
    }
    if (ts.isTemplateExpression(e)) return e.templateSpans.forEach((s) => mostrado(s.expression));
    if (ts.isCallExpression(e)) {
      const f = e.expression;
      const m = ts.isPropertyAccessExpression(f) ? f.name.text : ts.isIdentifier(f) ? f.text : '';
      if (m === 'toFixed') return anotar(e, 'dinero(…), cantidad(…) o porcentaje(…)', 'cifra escrita a mano: se muestra con el formateador');
      if (/^(slice|substring|substr)$/.test(m) && ts.isPropertyAccessExpression(f)) {
        let o = f.expression;
        while (ts.isParenthesizedExpression(o) || ts.isNonNullExpression(o) || (ts.isBinaryExpression(o) && [ts.SyntaxKind.QuestionQuestionToken, ts.SyntaxKind.BarBarToken].includes(o.operatorToken.kind))) o = ts.isBinaryExpression(o) ? o.left : o.expression;
        const n = nombreDe(o);
        if (n && CAMPO_FECHA.test(n)) return anotar(e, 'fechaDia(…), diaMes(…) u horaDe(…)', 'fecha recortada a mano: se muestra con el formateador');
        return;
      }
      // A figure turned to text as it is.
      if ((m === 'String' || m === 'Number') && e.arguments.length === 1) return mostrado(e.arguments[0]);
      return;
    }
    const n = nombreDe(e);
    if (!n) return;
    if (CAMPO_FECHA.test(n)) anotar(e, 'fechaDia(…) o fechaHora(…)', 'fecha tal como se guarda: se muestra con el formateador');
    // A name of the page's own may hold the amount already written (const total = dinero(v.total)).
    else if (ts.isPropertyAccessExpression(e) && CAMPO_DINERO.test(n)) anotar(e, 'dinero(…) o cantidad(…)', 'cifra sin formato: se muestra con el formateador');
  };
  const visitar = (n) => {
    if (ts.isCallExpression(n) || ts.isNewExpression(n)) {
      const f = n.expression;
      if (ts.isPropertyAccessExpression(f) && LOCALE.test(f.name.text)) anotar(n, 'el formateador de components/formato.ts', 'formato propio de una cifra o fecha');
      if (ts.isPropertyAccessExpression(f) && ts.isIdentifier(f.expression) && f.expression.text === 'Intl' && /^(NumberFormat|DateTimeFormat|RelativeTimeFormat)$/.test(f.name.text))
        anotar(n, 'el formateador de components/formato.ts', 'formato propio de una cifra o fecha');
    }
    if (ts.isJsxExpression(n) && n.expression && n.parent && (ts.isJsxElement(n.parent) || ts.isJsxFragment(n.parent))) mostrado(n.expression);
    else if (ts.isJsxAttribute(n) && n.initializer && ts.isJsxExpression(n.initializer) && (ATRIBUTOS_MOSTRADOS.has(n.name.getText(sf)) || muestraSuValor(n))) mostrado(n.initializer.expression);
    else if (ts.isPropertyAssignment(n) && PROPIEDADES_MOSTRADAS.test(n.name.getText(sf))) mostrado(n.initializer);
    else if (ts.isTemplateExpression(n) && !esPosicionDeClave(n) && esTextoLegible([n.head.text, ...n.templateSpans.map((s) => s.literal.text)].join('x'))) mostrado(n);
    ts.forEachChild(n, visitar);
  };
  visitar(sf);
  return out.sort((a, b) => a[0] - b[0]);
}

// Codes the back end keeps (a state, a payment form, a document's type)
// inside the sentences it says: "…no está disponible: está DEVUELTO.",
// "Solo se pueden anular compras REGISTRADA". A message says a code by its
// label, through `etiqueta_codigo` (util/etiquetas_codigo.hpp), the table the
// page's `etiquetaCodigo` reads too. The codes are those the back end's own
// SQL writes and compares ('ANULADA', 'NOTA_VENTA'), read from its sources.
// Refused: such a word written in a sentence, and a field that holds one
// (estado…, forma_pago, tipo_documento, tipo_comprobante) put into a sentence
// as it is, by "+" or as an argument of fmt::format. A list of the codes a
// caller may send ("use RUC, CEDULA o PASAPORTE") and a value in quotes (what
// the caller sent, «…» or '…') are values, not words; abbreviations read as
// words (IVA, RUC) are words.
const SIGLAS = new Set(['IVA', 'RUC', 'SRI', 'TOTAL', 'YYYY', 'RIDE', 'ATS', 'PDF', 'XML']);
const CAMPO_DE_CODIGO_CPP = String.raw`(?:estado|estado_[a-z_]+|forma_pago|tipo_documento|tipo_comprobante)`;
export function codigosDelServidor(fuentes) {
  const codigos = new Set();
  for (const f of fuentes) for (const m of f.matchAll(/'([A-Z][A-Z0-9_]{2,})'/g)) if (!SIGLAS.has(m[1]) && /[A-Z]{3}/.test(m[1])) codigos.add(m[1]);
  return codigos;
}
const sinComentariosCpp = (fuente) =>
  fuente
    .replace(/R"(\w*)\(([\s\S]*?)\)\1"/g, (m) => m.replace(/[^\n]/g, ' '))
    .replace(/\/\*[\s\S]*?\*\//g, (m) => m.replace(/[^\n]/g, ' '))
    .replace(/\/\/[^\n]*/g, (m) => ' '.repeat(m.length));
// A literal of C++ source that reads as a sentence of words.
const esFrase = (t) => esTextoLegible(t) && /[a-záéíóúñ]{3}/.test(t);
export function codigosEnMensajes(fuente, codigos) {
  const out = [];
  const src = sinComentariosCpp(fuente);
  const lineas = src.split('\n');
  const lineaDe = (i) => src.slice(0, i).split('\n').length;
  const esLog = (i) => /\blog_(info|warn|error|debug)\b|escribir_log\w*|\.log_\w+ =|fmt::print|std::(cerr|cout)|\blog\(|fprintf\(stderr/.test(lineas[lineaDe(i) - 1]);
  const LIT = /"((?:[^"\\\n]|\\.)*)"/g;
  for (const m of src.matchAll(LIT)) {
    const t = m[1];
    if (!esFrase(t) || esLog(m.index)) continue;
    // A list of codes a caller may send is a list of values.
    const texto = t.replace(/\b[A-Z][A-Z0-9_]+(?:\s*(?:,|\||\so\s)\s*[A-Z][A-Z0-9_]+\b)+/g, (x) => ' '.repeat(x.length));
    for (const w of texto.matchAll(/(?<![«'"\w{}])[A-Z][A-Z0-9_]{2,}(?![\w»'"])/g))
      if (codigos.has(w[0])) out.push([lineaDe(m.index), w[0], 'etiqueta_codigo(…)', 'código en una frase: se dice con su etiqueta']);
  }
  // A field holding a code joined to a sentence: "…está " + estado, or estado + " …".
  const EXPR = String.raw`(?:std::string(?:_view)?\()?\*?(?:[\w]+(?:\.|->))*` + CAMPO_DE_CODIGO_CPP + String.raw`\b(?:\(\))?(?!\s*\()\)?`;
  const despues = new RegExp(String.raw`"((?:[^"\\\n]|\\.)*)"\s*\+\s*(` + EXPR + ')', 'g');
  const antes = new RegExp('(' + EXPR + String.raw`)\s*\+\s*"((?:[^"\\\n]|\\.)*)"`, 'g');
  for (const m of src.matchAll(despues))
    if (esFrase(m[1]) && !/[«'"(]\s*$/.test(m[1]) && !esLog(m.index)) out.push([lineaDe(m.index), m[2], `etiqueta_codigo(${m[2]})`, 'código en una frase: se dice con su etiqueta']);
  for (const m of src.matchAll(antes))
    if (esFrase(m[2]) && !/^\s*[»']/.test(m[2]) && !/\betiqueta_codigo\($/.test(src.slice(Math.max(0, m.index - 16), m.index)) && !esLog(m.index))
      out.push([lineaDe(m.index), m[1], `etiqueta_codigo(${m[1]})`, 'código en una frase: se dice con su etiqueta']);
  // fmt::format("…{}…", …, estado): an argument that is such a field as it is.
  for (const m of src.matchAll(/fmt::format\(\s*((?:"(?:[^"\\\n]|\\.)*"\s*)+),/g)) {
    const formato = [...m[1].matchAll(LIT)].map((x) => x[1]).join('');
    if (!esFrase(formato) || esLog(m.index)) continue;
    let i = m.index + m[0].length;
    let prof = 1;
    const args = [];
    let actual = '';
    for (; i < src.length && prof > 0; i++) {
      const c = src[i];
      if (c === '"') {
        const fin = src.slice(i).match(/^"(?:[^"\\\n]|\\.)*"/);
        actual += fin ? fin[0] : c;
        i += fin ? fin[0].length - 1 : 0;
        continue;
      }
      if ('([{'.includes(c)) prof++;
      if (')]}'.includes(c)) prof--;
      if ((c === ',' && prof === 1) || prof === 0) {
        args.push(actual.trim());
        actual = '';
      } else actual += c;
    }
    // The pieces of the text each argument fills ("{}" in order).
    const piezas = formato.split(/\{[^{}]*\}/);
    args.forEach((a, k) => {
      if (!new RegExp('^' + EXPR + '$').test(a)) return;
      if (/[«'"(]\s*$/.test(piezas[k] ?? '')) return;
      out.push([lineaDe(m.index), a, `etiqueta_codigo(${a})`, 'código en una frase: se dice con su etiqueta']);
    });
  }
  const vistos = new Set();
  return out.filter(([l, t]) => !vistos.has(`${l}|${t}`) && vistos.add(`${l}|${t}`)).sort((a, b) => a[0] - b[0]);
}

// The messages of one C++ source file: [línea, texto]. String literals that
// read as a sentence, outside log lines (the logger, a log(...) of the SRI's
// own log, what goes to stderr), comments and raw SQL.
export function textosDelServidor(fuente) {
  const out = [];
  const sinRaw = fuente.replace(/R"\(([\s\S]*?)\)"/g, (m) => m.replace(/[^\n]/g, ' '));
  sinRaw.split('\n').forEach((l, i) => {
    const codigo = l.replace(/\/\/.*$/, '');
    if (/\blog_(info|warn|error|debug)\b|escribir_log\w*|\.log_\w+ =|fmt::print|std::(cerr|cout)|\blog\(|fprintf\(stderr/.test(codigo)) return;
    for (const m of codigo.matchAll(/"((?:[^"\\]|\\.)*)"/g)) {
      const t = m[1].replace(/\\n/g, ' ');
      if (esTextoLegible(t)) out.push([i + 1, t]);
    }
  });
  return out;
}

// Money written by hand instead of through the one formatter of each side
// (`dinero`: src/util/money, frontend/src/components/formato.ts), which puts
// the minus before the "$" ("-$0.19"): a "$-" itself, a "$" glued to a
// number formatted in place ("$" + dos_decimales(x), "${:.2f}", "${}", "$%.2f",
// `$${x.toFixed(2)}`), each of which writes a negative amount as "$-0.19".
// Comments are left out; a "$" joined to a secret's salt or a spreadsheet's
// number format is no amount. Returns [línea, trozo] for each one.
const DINERO_A_MANO = [
  /\$-(?=[\d"'`{$+])/g,
  /\$ ?["']\s*\+\s*(?:[\w:.]*\b(?:dos_decimales\w*|dos|monto|format|to_string|toFixed|buf)\b)/g,
  /\$\{(?::[^}]*f)?\}/g,
  /\$%[-+0-9.]*f/g,
  /\$\$\{/g,
];
export function dineroAMano(fuente) {
  const sinComentarios = fuente
    .replace(/\/\*[\s\S]*?\*\//g, (m) => m.replace(/[^\n]/g, ' '))
    .replace(/(^|[\s;{}(,])\/\/[^\n]*/gm, (m, antes) => antes + ' '.repeat(m.length - antes.length));
  const out = [];
  for (const patron of DINERO_A_MANO)
    for (const m of sinComentarios.matchAll(patron))
      out.push([sinComentarios.slice(0, m.index).split('\n').length, m[0].replace(/\s+/g, ' ')]);
  return out.sort((a, b) => a[0] - b[0]);
}

// The files where the one formatter of each side writes the "$" itself.
const FORMATEADORES_DE_DINERO = new Set(['src/util/money.cpp', 'frontend/src/components/formato.ts']);

function archivos(dir, sirve, out = []) {
  for (const n of readdirSync(dir)) {
    const p = join(dir, n);
    if (statSync(p).isDirectory()) {
      if (n !== 'node_modules') archivos(p, sirve, out);
    } else if (sirve(n)) out.push(p);
  }
  return out;
}

// Every finding in the page's sources and the back end's, as lines
// "archivo:línea: «palabra» → «en su lugar» (motivo) en «texto»"; with
// `comoDatos`, as records { archivo, linea, palabra, en, motivo, texto }.
export function revisarFuentes(raiz, comoDatos = false) {
  const faltas = [];
  const pagina = (n) => /\.(ts|tsx)$/.test(n) && !/\.(test|gen)\.ts$/.test(n) && !n.endsWith('.d.ts');
  const fuentes = [
    ...archivos(join(raiz, 'frontend/src'), pagina).map((f) => { const fuente = readFileSync(f, 'utf8'); return [f, fuente, textosDeLaPagina(f, fuente)]; }),
    ...archivos(join(raiz, 'src'), (n) => /\.(cpp|hpp|inc)$/.test(n)).map((f) => { const fuente = readFileSync(f, 'utf8'); return [f, fuente, textosDelServidor(fuente)]; }),
  ];
  const conTilde = palabrasConTilde(fuentes.flatMap(([, , ts]) => ts.map(([, t]) => t)));
  const anotar = (archivo, [n, texto]) => {
    for (const [w, en, motivo] of revisarTexto(texto, conTilde))
      faltas.push(
        comoDatos
          ? { archivo: relative(raiz, archivo), linea: n, palabra: w, en, motivo, texto }
          : `${relative(raiz, archivo)}:${n}: «${w}» → «${en}» (${motivo}) en «${texto.slice(0, 90)}»`,
      );
  };
  const aMano = (archivo, fuente) => {
    if (FORMATEADORES_DE_DINERO.has(relative(raiz, archivo))) return;
    for (const [n, trozo] of dineroAMano(fuente)) {
      const en = 'dinero(…)', motivo = 'dinero a mano: «-$x.xx» con el formateador';
      faltas.push(
        comoDatos
          ? { archivo: relative(raiz, archivo), linea: n, palabra: trozo, en, motivo, texto: trozo }
          : `${relative(raiz, archivo)}:${n}: «${trozo}» → «${en}» (${motivo})`,
      );
    }
  };
  const codigos = codigosDelServidor(fuentes.filter(([f]) => /\.(cpp|hpp|inc)$/.test(f)).map(([, fuente]) => fuente));
  for (const [f, fuente, textos] of fuentes) {
    for (const t of textos) anotar(f, t);
    if (/\.(cpp|hpp|inc)$/.test(f))
      for (const [n, trozo, en, motivo] of codigosEnMensajes(fuente, codigos))
        faltas.push(comoDatos ? { archivo: relative(raiz, f), linea: n, palabra: trozo, en, motivo, texto: trozo } : `${relative(raiz, f)}:${n}: «${trozo}» → «${en}» (${motivo})`);
    aMano(f, fuente);
    if (/\.tsx?$/.test(f))
      for (const [n, trozo] of codigosALaVista(f, fuente)) {
        const en = `etiquetaCodigo(${trozo})`, motivo = 'código a la vista: un código se muestra con su etiqueta';
        faltas.push(comoDatos ? { archivo: relative(raiz, f), linea: n, palabra: trozo, en, motivo, texto: trozo } : `${relative(raiz, f)}:${n}: «${trozo}» → «${en}» (${motivo})`);
      }
    if (/\.tsx?$/.test(f) && relative(join(raiz, 'frontend/src'), f) !== MODULO_DE_FORMATO)
      for (const [n, trozo, en, motivo] of formatoALaVista(f, fuente))
        faltas.push(comoDatos ? { archivo: relative(raiz, f), linea: n, palabra: trozo, en, motivo, texto: trozo } : `${relative(raiz, f)}:${n}: «${trozo}» → «${en}» (${motivo})`);
  }
  return faltas;
}

// A finding as a line of the list of texts still to be written right:
// "archivo | palabra | texto", without the line, so that lines moving in a
// file do not change it.
export const clavePendiente = (f) => `${f.archivo} | ${f.palabra} | ${f.texto.replace(/\s+/g, ' ').trim()}`;

// The findings that are not in the list of pending texts (`pendientes`, its
// lines), and the list's lines no finding matches any more.
export function contrastar(faltas, pendientes) {
  const lista = new Set(pendientes.map((l) => l.trim()).filter((l) => l !== '' && !l.startsWith('#')));
  const vistas = new Set();
  const nuevas = [];
  for (const f of faltas) {
    const k = clavePendiente(f);
    if (lista.has(k)) vistas.add(k);
    else nuevas.push(f);
  }
  return { nuevas, corregidas: [...lista].filter((k) => !vistas.has(k)) };
}

// With `--pendientes archivo`, it fails only on a wrong text that is not in
// that list (a text added or rewritten wrong), and names the list's lines that
// are already right so they can be taken out; `--escribir-pendientes` writes
// the list anew from what is found.
if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const raiz = resolve(fileURLToPath(import.meta.url), '../../..');
  const faltas = revisarFuentes(raiz, true);
  const i = process.argv.indexOf('--pendientes');
  const archivoLista = i > 0 ? resolve(process.argv[i + 1]) : null;
  if (archivoLista && process.argv.includes('--escribir-pendientes')) {
    const cabecera = '# Texts still to be written right, as `node frontend/scripts/comprobarTextos.mjs` finds them.\n# A line is taken out when its text is mended; none is added: a new text is written right.\n';
    writeFileSync(archivoLista, cabecera + [...new Set(faltas.map(clavePendiente))].sort().join('\n') + '\n');
    process.exit(0);
  }
  const pendientes = archivoLista && existsSync(archivoLista) ? readFileSync(archivoLista, 'utf8').split('\n') : [];
  const { nuevas, corregidas } = contrastar(faltas, pendientes);
  const linea = (f) => `${f.archivo}:${f.linea}: «${f.palabra}» → «${f.en}» (${f.motivo}) en «${f.texto.slice(0, 90)}»`;
  for (const f of nuevas) console.log(linea(f));
  for (const k of corregidas) console.log(`ya está bien, quítelo de la lista: ${k}`);
  console.log(`${nuevas.length} textos por corregir` + (archivoLista ? ` fuera de la lista (${faltas.length - nuevas.length} en ella)` : ''));
  process.exit(nuevas.length === 0 ? 0 : 1);
}

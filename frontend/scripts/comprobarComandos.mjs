// Refuses the ways of going around the generated command client and the one
// hook screens call it through, and an amount formatted by hand (see
// `montoAMano` below):
//  - a call of the bridge (`comando`, `comandoLocal`, `comandoSinTipo`),
//    an import of one (under any name), the bridge imported whole, and its
//    route `/ipc` written by hand (a raw `fetch`), outside the few modules
//    below that are not screens:
//    a screen calls a command through `useComando` (api/useComando.ts), which
//    holds the loading, the failure notice and the re-read in one place;
//  - a type assertion (`x as T`, `<T>x`) on what a command call answers: the
//    generated map already types every reply, so an assertion only hides a
//    mismatch the type check would have caught;
//  - an interface, type, class or enum of the page named like a record that
//    comandos.gen.ts exports: a hand copy drifts from the back end's record.
// The one assertion allowed is `as const`. Runs before the type check in
// `npm run build` and `npm run typecheck`; it only parses, so it is quick.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, posix, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import ts from 'typescript';

// The functions whose value is a command's reply.
export const LLAMADAS_DE_COMANDO = new Set(['comando', 'comandoLocal', 'useComando']);

// The bridge's calls.
export const LLAMADAS_DIRECTAS = new Set(['comando', 'comandoLocal', 'comandoSinTipo']);

// Everything of the bridge that reaches a command, its own server's calls
// too: a file outside the modules below may not even import one, under its
// name or another, from the bridge or from a module that passes it on.
export const LLAMADAS_DEL_PUENTE = new Set([...LLAMADAS_DIRECTAS, 'llamarServidor', 'reenviarAlServidor']);

// The bridge's own route to the back end: a text that starts with it is a
// command sent by hand, past the bridge (also relative to the page:
// `ipc/…`, `./ipc/…`).
const RUTA_DEL_PUENTE = /^((\w+:\/\/[^/]*)?\/ipc(\/|$)|(\.\.?\/)*ipc\/)/;

// The modules that are not screens and may call the bridge themselves: the
// bridge, the hook, the offline queue and the till's link to its server, the
// settings and the session the whole page shares, the updater's download,
// and the one module that gathers the hook and the settings for screens.
export const MODULOS_DEL_PUENTE = new Set([
  'src/bridge.ts',
  'src/api/index.ts',
  'src/api/useComando.ts',
  'src/offline.ts',
  'src/clienteRed.ts',
  'src/api/config.ts',
  'src/api/usuarios.ts',
  'src/api/ajustes.ts',
]);

// The modules that talk to the network themselves: the bridge (commands,
// the till's server, the events stream) and the upload of a picked file.
// Anywhere else a request is sent by hand past the bridge, whatever address
// it is given, so the means of sending one is refused, not its address.
export const MODULOS_DE_RED = new Set(['src/bridge.ts', 'src/components/archivos.ts']);

// The browser's means of sending a request or opening a connection, and of
// running code that could (a worker).
export const MEDIOS_DE_RED = new Set(['fetch', 'XMLHttpRequest', 'WebSocket', 'EventSource', 'sendBeacon', 'Worker', 'SharedWorker', 'importScripts']);

// Files that still call the bridge themselves, until they are moved to the
// hook; no other file may. None is left.
export const LLAMADAS_PENDIENTES = new Set([]);

// The names of every declaration comandos.gen.ts exports.
export function nombresGenerados(textoGen) {
  const sf = ts.createSourceFile('comandos.gen.ts', textoGen, ts.ScriptTarget.Latest, false, ts.ScriptKind.TS);
  const nombres = new Set();
  for (const st of sf.statements) {
    const exportado = ts.getModifiers?.(st)?.some((m) => m.kind === ts.SyntaxKind.ExportKeyword);
    if (!exportado) continue;
    if (ts.isVariableStatement(st)) {
      for (const d of st.declarationList.declarations) if (ts.isIdentifier(d.name)) nombres.add(d.name.text);
    } else if (st.name && ts.isIdentifier(st.name)) {
      nombres.add(st.name.text);
    }
  }
  return nombres;
}

function nombreLlamado(expr) {
  if (ts.isIdentifier(expr)) return expr.text;
  if (ts.isPropertyAccessExpression(expr)) return expr.name.text;
  return null;
}

// Whether `expr` is, or directly carries, a command's reply: the call itself,
// awaited, in parentheses, a `!`, the left side of `??`/`||`, a property of
// the reply (`useComando(...).datos`), or an assertion already applied to it.
function esRespuestaDeComando(expr) {
  for (;;) {
    if (ts.isParenthesizedExpression(expr) || ts.isAwaitExpression(expr) || ts.isNonNullExpression(expr)) {
      expr = expr.expression;
    } else if (ts.isAsExpression(expr) || ts.isTypeAssertionExpression(expr) || ts.isSatisfiesExpression(expr)) {
      expr = expr.expression;
    } else if (ts.isPropertyAccessExpression(expr) || ts.isElementAccessExpression(expr)) {
      expr = expr.expression;
    } else if (ts.isBinaryExpression(expr)) {
      const op = expr.operatorToken.kind;
      if (op !== ts.SyntaxKind.QuestionQuestionToken && op !== ts.SyntaxKind.BarBarToken) return false;
      expr = expr.left;
    } else if (ts.isCallExpression(expr)) {
      const n = nombreLlamado(expr.expression);
      if (n !== null && LLAMADAS_DE_COMANDO.has(n)) return true;
      // A method called on the reply (`.then`, `.map`) makes a new value.
      return false;
    } else {
      return false;
    }
  }
}

function esAsConst(nodo) {
  const t = nodo.type;
  return ts.isTypeReferenceNode(t) && ts.isIdentifier(t.typeName) && t.typeName.text === 'const';
}

// The one place where an amount becomes "$" and two decimals.
const FORMATEADOR_DE_DINERO = /(^|\/)components\/formato\.ts$/;

// Whether `nodo` glues a "$" to a value by hand: `$${x}` in a template,
// '$' + x, or a "$" text right before {x} in JSX. Amounts on screen go
// through `dinero` (rounded to the cent, always "$" and two decimals).
function montoAMano(nodo) {
  if (ts.isTemplateExpression(nodo)) {
    const partes = [nodo.head, ...nodo.templateSpans.map((s) => s.literal)];
    return partes.slice(0, -1).some((p) => p.text.endsWith('$'));
  }
  if (ts.isBinaryExpression(nodo) && nodo.operatorToken.kind === ts.SyntaxKind.PlusToken) {
    const izq = nodo.left;
    return (ts.isStringLiteral(izq) || ts.isNoSubstitutionTemplateLiteral(izq)) && izq.text.endsWith('$');
  }
  if (ts.isJsxText(nodo)) {
    const hijos = nodo.parent?.children;
    if (!hijos) return false;
    const i = hijos.indexOf(nodo);
    const sig = hijos[i + 1];
    return nodo.text.endsWith('$') && sig !== undefined && ts.isJsxExpression(sig) && sig.expression !== undefined;
  }
  return false;
}

// The state columns of a record. A screen that shows a button because one of
// them holds some value keeps its own copy of what the state allows; the
// back end's reply carries that (`acciones`).
const COLUMNAS_DE_ESTADO = new Set(['estado', 'estado_sri', 'tipo_estado', 'estado_pago', 'despacho_estado']);

// `x.estado`, also as `(x.estado ?? '')` or `x.estado.toUpperCase()`.
function leeColumnaDeEstado(n) {
  for (;;) {
    if (ts.isParenthesizedExpression(n) || ts.isNonNullExpression(n)) n = n.expression;
    else if (ts.isBinaryExpression(n) && [ts.SyntaxKind.QuestionQuestionToken, ts.SyntaxKind.BarBarToken].includes(n.operatorToken.kind)) n = n.left;
    else if (ts.isCallExpression(n) && ts.isPropertyAccessExpression(n.expression)) n = n.expression.expression;
    else break;
  }
  return ts.isPropertyAccessExpression(n) && COLUMNAS_DE_ESTADO.has(n.name.text);
}

// `derivadas` are the names of the file's variables that hold such a
// comparison (`const emitible = f.estado_sri === 'PENDIENTE' || …`): using
// one decides from the state all the same.
function comparaEstado(expr, derivadas = new Set()) {
  let hallado = false;
  const mirar = (n) => {
    if (hallado) return;
    if (ts.isIdentifier(n) && derivadas.has(n.text) && !(ts.isVariableDeclaration(n.parent) && n.parent.name === n)) {
      hallado = true;
      return;
    }
    if (
      ts.isBinaryExpression(n) &&
      [ts.SyntaxKind.EqualsEqualsEqualsToken, ts.SyntaxKind.ExclamationEqualsEqualsToken].includes(n.operatorToken.kind)
    ) {
      const lados = [n.left, n.right];
      const columna = lados.some(leeColumnaDeEstado);
      const literal = lados.some((l) => ts.isStringLiteral(l));
      if (columna && literal) hallado = true;
    }
    ts.forEachChild(n, mirar);
  };
  mirar(expr);
  return hallado;
}

// A button, or a fragment that holds one (`<>…<button>…</>`): a pair of
// buttons shown together under one condition is decided as one.
function esBoton(n) {
  while (ts.isParenthesizedExpression(n)) n = n.expression;
  if (ts.isJsxFragment(n)) return n.children.some(esBoton);
  const etiqueta = ts.isJsxElement(n) ? n.openingElement.tagName : ts.isJsxSelfClosingElement(n) ? n.tagName : null;
  return etiqueta !== null && ts.isIdentifier(etiqueta) && etiqueta.text === 'button';
}

// The names of the variables of a file whose value compares a record's
// state column against a fixed value.
function variablesDeEstado(sf) {
  const nombres = new Set();
  const mirar = (n) => {
    if (ts.isVariableDeclaration(n) && ts.isIdentifier(n.name) && n.initializer && comparaEstado(n.initializer, nombres)) {
      nombres.add(n.name.text);
    }
    ts.forEachChild(n, mirar);
  };
  mirar(sf);
  return nombres;
}

// Whether `n` is the `disabled` attribute of a button.
function esDisabledDeBoton(n) {
  if (!ts.isJsxAttribute(n) || !ts.isIdentifier(n.name) || n.name.text !== 'disabled') return false;
  const apertura = n.parent?.parent;
  return (
    apertura !== undefined &&
    (ts.isJsxOpeningElement(apertura) || ts.isJsxSelfClosingElement(apertura)) &&
    ts.isIdentifier(apertura.tagName) &&
    apertura.tagName.text === 'button'
  );
}

// Whether `nodo` decides a button from a record's state column read against
// a fixed value: `{cond && <button …>}`, `{cond ? <button …> : …}` (either
// branch) or `<button disabled={cond}>`, also through a variable holding
// `cond`.
function accionPorEstado(nodo, derivadas) {
  if (ts.isBinaryExpression(nodo) && nodo.operatorToken.kind === ts.SyntaxKind.AmpersandAmpersandToken) {
    return esBoton(nodo.right) && comparaEstado(nodo.left, derivadas);
  }
  if (ts.isConditionalExpression(nodo)) {
    return (esBoton(nodo.whenTrue) || esBoton(nodo.whenFalse)) && comparaEstado(nodo.condition, derivadas);
  }
  if (esDisabledDeBoton(nodo)) {
    const valor = nodo.initializer;
    return valor !== undefined && ts.isJsxExpression(valor) && valor.expression !== undefined && comparaEstado(valor.expression, derivadas);
  }
  return false;
}

// Screens that still decide some action from the state they read, until
// their replies carry it; no other file may. None is left.
export const PANTALLAS_PENDIENTES = new Set([]);

// The faults of one file, as "file:line: text" lines.
export function revisarArchivo(nombre, texto, generados) {
  const kind = nombre.endsWith('.tsx') ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const sf = ts.createSourceFile(nombre, texto, ts.ScriptTarget.Latest, true, kind);
  const faltas = [];
  const falta = (nodo, msg) => {
    const { line } = sf.getLineAndCharacterOfPosition(nodo.getStart(sf));
    faltas.push(`${nombre}:${line + 1}: ${msg}`);
  };
  const esAsercion = (n) => ts.isAsExpression(n) || ts.isTypeAssertionExpression(n);
  // `x as unknown as T` is one fault, told at the outer assertion.
  const dentroDeOtra = (n) => {
    let p = n.parent;
    while (p && ts.isParenthesizedExpression(p)) p = p.parent;
    return p !== undefined && esAsercion(p);
  };
  const derivadas = variablesDeEstado(sf);
  const propio = nombre.replace(/^.*?src\//, 'src/');
  const esPrueba = ES_PRUEBA.test(propio);
  const puedeLlamarAlPuente = MODULOS_DEL_PUENTE.has(propio) || LLAMADAS_PENDIENTES.has(propio) || esPrueba;
  const visitar = (nodo) => {
    if (esAsercion(nodo) && !esAsConst(nodo) && !dentroDeOtra(nodo) && esRespuestaDeComando(nodo.expression)) {
      falta(nodo, `aserción de tipo sobre la respuesta de un comando (${nodo.type.getText(sf)}); use el tipo que da el cliente generado`);
    }
    if (
      (ts.isInterfaceDeclaration(nodo) || ts.isTypeAliasDeclaration(nodo) || ts.isClassDeclaration(nodo) || ts.isEnumDeclaration(nodo)) &&
      nodo.name &&
      generados.has(nodo.name.text)
    ) {
      falta(nodo, `'${nodo.name.text}' repite un tipo de comandos.gen.ts; importe el generado`);
    }
    if (accionPorEstado(nodo, derivadas) && !PANTALLAS_PENDIENTES.has(propio)) {
      falta(nodo, 'botón decidido por el estado del registro; muéstrelo según las acciones que trae la respuesta');
    }
    if (!puedeLlamarAlPuente) for (const [n, msg] of rodeosDelPuente(nodo, propio)) falta(n, msg);
    if (!MODULOS_DE_RED.has(propio) && !esPrueba) for (const [n, msg] of rodeosDeLaRed(nodo)) falta(n, msg);
    if (ts.isCallExpression(nodo) && LLAMADAS_DIRECTAS.has(nombreLlamado(nodo.expression) ?? '') && !puedeLlamarAlPuente) {
      falta(nodo, `llamada directa a ${nombreLlamado(nodo.expression)}; una pantalla llama a los comandos con useComando (api/useComando.ts)`);
    }
    if (!FORMATEADOR_DE_DINERO.test(nombre) && montoAMano(nodo)) {
      falta(nodo, 'monto formateado a mano; use dinero() de components/formato');
    }
    ts.forEachChild(nodo, visitar);
  };
  visitar(sf);
  return faltas;
}

// The module `especificador` names, imported from the file `propio` (as
// "src/…"), without its extension nor a trailing "/index"; null for a
// package.
function moduloImportado(propio, especificador) {
  if (!especificador.startsWith('.')) return null;
  return posix
    .normalize(posix.join(posix.dirname(propio), especificador))
    .replace(/\.(tsx?|jsx?|mjs|cjs|mts|cts)$/, '')
    .replace(/\/index$/, '');
}

const sinExtension = (f) => f.replace(/\.tsx?$/, '');
const PUENTE_SIN_EXTENSION = new Set([...MODULOS_DEL_PUENTE].map((f) => sinExtension(f).replace(/\/index$/, '')));

// Whether `especificador`, imported from `propio`, names the bridge itself.
function esElPuente(propio, especificador) {
  return moduloImportado(propio, especificador) === 'src/bridge';
}

// Whether it names one of the modules that may call the bridge (each passes
// some of the bridge's calls on).
function esModuloDelPuente(propio, especificador) {
  const m = moduloImportado(propio, especificador);
  return m !== null && PUENTE_SIN_EXTENSION.has(m);
}

// A test file: it may reach the bridge, so no source may take anything from one.
const ES_PRUEBA = /(\.(test|spec)\.[cm]?[jt]sx?$)|(^|\/)__tests__\//;
function esUnaPrueba(propio, especificador) {
  const m = moduloImportado(propio, especificador);
  return m !== null && (ES_PRUEBA.test(especificador) || /\.(test|spec)$/.test(m) || /(^|\/)__tests__\//.test(m));
}

// The text an expression is known to start with, and whether that is all of
// it: literals, templates, "+" of texts, `.concat(…)` and `[…].join(…)` of
// parts known in full are worked out, so a route cut in pieces is read
// whole.
function textoConocido(n) {
  while (ts.isParenthesizedExpression(n) || ts.isAsExpression(n) || ts.isNonNullExpression(n)) n = n.expression;
  if (ts.isStringLiteral(n) || ts.isNoSubstitutionTemplateLiteral(n)) return { texto: n.text, entero: true };
  if (ts.isTemplateExpression(n)) return { texto: n.head.text, entero: false };
  if (ts.isBinaryExpression(n) && n.operatorToken.kind === ts.SyntaxKind.PlusToken) {
    const a = textoConocido(n.left);
    if (!a.entero) return a;
    const b = textoConocido(n.right);
    return { texto: a.texto + b.texto, entero: b.entero };
  }
  if (ts.isCallExpression(n) && ts.isPropertyAccessExpression(n.expression)) {
    const metodo = n.expression.name.text;
    if (metodo === 'concat') {
      let r = textoConocido(n.expression.expression);
      for (const arg of n.arguments) {
        if (!r.entero) break;
        const b = textoConocido(arg);
        r = { texto: r.texto + b.texto, entero: b.entero };
      }
      return r;
    }
    let lista = n.expression.expression;
    while (ts.isParenthesizedExpression(lista)) lista = lista.expression;
    if (metodo === 'join' && ts.isArrayLiteralExpression(lista)) {
      const sep = n.arguments.length === 0 ? { texto: ',', entero: true } : textoConocido(n.arguments[0]);
      let r = { texto: '', entero: true };
      lista.elements.forEach((el, i) => {
        if (!r.entero) return;
        if (i > 0) r = sep.entero ? { texto: r.texto + sep.texto, entero: true } : { texto: r.texto, entero: false };
        if (!r.entero) return;
        const b = textoConocido(el);
        r = { texto: r.texto + b.texto, entero: b.entero };
      });
      return r;
    }
  }
  return { texto: '', entero: false };
}

// Whether `n` is the outermost of a text built from pieces ("+", concat,
// join): the one to read, so a route in pieces is told once.
function esTextoArmado(n) {
  const armado =
    (ts.isBinaryExpression(n) && n.operatorToken.kind === ts.SyntaxKind.PlusToken) ||
    (ts.isCallExpression(n) && ts.isPropertyAccessExpression(n.expression) && ['concat', 'join'].includes(n.expression.name.text));
  if (!armado) return false;
  let p = n.parent;
  while (p && ts.isParenthesizedExpression(p)) p = p.parent;
  const dentro =
    p !== undefined &&
    ((ts.isBinaryExpression(p) && p.operatorToken.kind === ts.SyntaxKind.PlusToken) ||
      (ts.isPropertyAccessExpression(p) && p.name.text === 'concat'));
  return !dentro;
}

// Whether a text or template holds the bridge's route, at its start or
// after an address (`${origen}/ipc/…`).
function nombraLaRutaDelPuente(nodo) {
  if (ts.isStringLiteral(nodo) || ts.isNoSubstitutionTemplateLiteral(nodo)) return RUTA_DEL_PUENTE.test(nodo.text);
  if (esTextoArmado(nodo)) return RUTA_DEL_PUENTE.test(textoConocido(nodo).texto);
  if (ts.isTemplateExpression(nodo)) {
    const partes = [nodo.head, ...nodo.templateSpans.map((s) => s.literal)];
    return partes.some((p, i) => RUTA_DEL_PUENTE.test(p.text) || (i < partes.length - 1 && RUTA_DEL_PUENTE.test(p.text + '/')));
  }
  return false;
}

// The ways of reaching the bridge other than calling it by its name: an
// import of one of its calls (any alias, from the bridge or passed on by
// another module), the whole bridge imported as one name or loaded later,
// and its route written by hand (a `fetch('/ipc/…')`).
function rodeosDelPuente(nodo, propio) {
  const faltas = [];
  const especificador = (n) => (n && ts.isStringLiteral(n) ? n.text : '');
  if ((ts.isImportDeclaration(nodo) || ts.isExportDeclaration(nodo)) && !(nodo.importClause ?? nodo)?.isTypeOnly) {
    const desde = especificador(nodo.moduleSpecifier);
    const nombres = ts.isImportDeclaration(nodo) ? nodo.importClause?.namedBindings : nodo.exportClause;
    if (nombres && (ts.isNamedImports(nombres) || ts.isNamedExports(nombres))) {
      for (const e of nombres.elements) {
        const importado = (e.propertyName ?? e.name).text;
        if (!e.isTypeOnly && LLAMADAS_DEL_PUENTE.has(importado)) {
          faltas.push([e, `importa ${importado} del puente; una pantalla llama a los comandos con useComando (api/useComando.ts)`]);
        }
      }
    } else if (nombres && (ts.isNamespaceImport(nombres) || ts.isNamespaceExport(nombres)) && esModuloDelPuente(propio, desde)) {
      faltas.push([nombres, `importa ${esElPuente(propio, desde) ? 'el puente' : 'un módulo del puente'} entero; una pantalla llama a los comandos con useComando (api/useComando.ts)`]);
    } else if (ts.isExportDeclaration(nodo) && !nombres && esModuloDelPuente(propio, desde)) {
      faltas.push([nodo, `reexporta ${esElPuente(propio, desde) ? 'el puente' : 'un módulo del puente'} entero; una pantalla llama a los comandos con useComando (api/useComando.ts)`]);
    }
    if (ts.isImportDeclaration(nodo) && nodo.importClause?.name && !nodo.importClause.isTypeOnly && esModuloDelPuente(propio, desde)) {
      faltas.push([nodo.importClause.name, 'importa lo que un módulo del puente exporta por defecto; una pantalla llama a los comandos con useComando (api/useComando.ts)']);
    }
  }
  if ((ts.isImportDeclaration(nodo) || ts.isExportDeclaration(nodo)) && esUnaPrueba(propio, especificador(nodo.moduleSpecifier))) {
    faltas.push([nodo, 'toma algo de un archivo de pruebas, que puede llamar al puente; una pantalla llama a los comandos con useComando (api/useComando.ts)']);
  }
  if (ts.isCallExpression(nodo) && (nodo.expression.kind === ts.SyntaxKind.ImportKeyword || (ts.isIdentifier(nodo.expression) && nodo.expression.text === 'require'))) {
    const arg = nodo.arguments[0];
    const fijo = arg && (ts.isStringLiteral(arg) || ts.isNoSubstitutionTemplateLiteral(arg));
    const como = nodo.expression.kind === ts.SyntaxKind.ImportKeyword ? 'import()' : 'require()';
    if (fijo && esModuloDelPuente(propio, arg.text)) {
      faltas.push([nodo, `carga ${esElPuente(propio, arg.text) ? 'el puente' : 'un módulo del puente'} con ${como}; una pantalla llama a los comandos con useComando (api/useComando.ts)`]);
    } else if (fijo && esUnaPrueba(propio, arg.text)) {
      faltas.push([nodo, `carga un archivo de pruebas con ${como}; una pantalla llama a los comandos con useComando (api/useComando.ts)`]);
    } else if (!fijo) {
      faltas.push([nodo, `carga con ${como} un módulo que no nombra; escriba su nombre para que se pueda revisar`]);
    }
  }
  // import.meta.glob('…') loads every module a pattern matches, the bridge's too.
  if (ts.isPropertyAccessExpression(nodo) && ts.isMetaProperty(nodo.expression) && nodo.expression.keywordToken === ts.SyntaxKind.ImportKeyword && nodo.name.text.startsWith('glob')) {
    faltas.push([nodo, `carga módulos por un patrón (import.meta.${nodo.name.text}); escriba cada nombre para que se pueda revisar`]);
  }
  if (nombraLaRutaDelPuente(nodo)) {
    faltas.push([nodo, 'escribe la ruta /ipc del puente; una pantalla llama a los comandos con useComando (api/useComando.ts)']);
  }
  return faltas;
}

// Whether the identifier `n` stands in a type, or names a member being
// declared, rather than a value read at run time.
function enUnTipoONombrado(n) {
  const p = n.parent;
  if (!p) return true;
  if (ts.isTypeReferenceNode(p) || ts.isQualifiedName(p) || ts.isTypeQueryNode(p) || ts.isExpressionWithTypeArguments(p)) return true;
  if ((ts.isPropertySignature(p) || ts.isMethodSignature(p) || ts.isInterfaceDeclaration(p) || ts.isTypeAliasDeclaration(p)) && p.name === n) return true;
  for (let q = p; q; q = q.parent) if (ts.isTypeNode(q) && !ts.isTypeQueryNode(q)) return true;
  return false;
}

// The browser's means of sending a request, used by a module that is not
// one of the modules of the network: called, constructed, read off the
// global object (`window.fetch`, `globalThis['fetch']`, `const { fetch } =
// window`) or kept in a name; and a URL made (`new URL(…)`), which only
// serves to send one. `URL.createObjectURL` and its revoke stay.
function rodeosDeLaRed(nodo) {
  const faltas = [];
  const texto = 'envía a mano lo que solo envía el puente; una pantalla llama a los comandos con useComando (api/useComando.ts)';
  if (ts.isIdentifier(nodo) && !enUnTipoONombrado(nodo)) {
    const nombre = nodo.text;
    const p = nodo.parent;
    if (MEDIOS_DE_RED.has(nombre)) faltas.push([nodo, `usa ${nombre}: ${texto}`]);
    else if (nombre === 'URL' && !(ts.isPropertyAccessExpression(p) && p.expression === nodo && ['createObjectURL', 'revokeObjectURL'].includes(p.name.text)))
      faltas.push([nodo, `usa URL: ${texto}`]);
  }
  if (ts.isElementAccessExpression(nodo)) {
    const arg = nodo.argumentExpression;
    const k = textoConocido(arg);
    if (k.entero && (MEDIOS_DE_RED.has(k.texto) || k.texto === 'URL')) faltas.push([nodo, `usa ${k.texto}: ${texto}`]);
    let base = nodo.expression;
    while (ts.isParenthesizedExpression(base)) base = base.expression;
    if (!k.entero && ts.isIdentifier(base) && ['window', 'globalThis', 'self', 'navigator'].includes(base.text))
      faltas.push([nodo, `lee de ${base.text} un nombre calculado; escriba el nombre para que se pueda revisar`]);
  }
  return faltas;
}

function archivosFuente(dir) {
  const out = [];
  for (const e of readdirSync(dir)) {
    const p = join(dir, e);
    if (statSync(p).isDirectory()) out.push(...archivosFuente(p));
    else if (/\.tsx?$/.test(e) && !e.endsWith('.d.ts')) out.push(p);
  }
  return out;
}

// Checks every source file under `src`; answers the faults found.
export function revisarFuentes(src) {
  const gen = join(src, 'api', 'comandos.gen.ts');
  const generados = nombresGenerados(readFileSync(gen, 'utf8'));
  const faltas = [];
  for (const f of archivosFuente(src)) {
    if (resolve(f) === resolve(gen)) continue;
    faltas.push(...revisarArchivo(relative(process.cwd(), f), readFileSync(f, 'utf8'), generados));
  }
  return faltas;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const src = resolve(fileURLToPath(import.meta.url), '..', '..', 'src');
  const faltas = revisarFuentes(src);
  for (const f of faltas) console.error(f);
  if (faltas.length > 0) {
    console.error(`${faltas.length} falta(s) de regla en el front end.`);
    process.exit(1);
  }
}

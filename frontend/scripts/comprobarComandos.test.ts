import { describe, expect, it } from 'vitest';
// @ts-expect-error: a plain Node script without type declarations
import { LLAMADAS_PENDIENTES, PANTALLAS_PENDIENTES, nombresGenerados, revisarArchivo } from './comprobarComandos.mjs';

const GEN = `
export type SinArgs = Record<string, never>;
export interface Cliente { id: number; nombre: string }
export interface Comandos { listar_clientes: { args: SinArgs; result: Cliente[] } }
export const COMANDOS_DE_RED: ReadonlySet<string> = new Set();
`;
const generados: Set<string> = nombresGenerados(GEN);
const revisar = (texto: string, archivo = 'src/screens/X/X.tsx'): string[] => revisarArchivo(archivo, texto, generados);
// The faults of one rule, for cases written with a bridge call in them.
const sinLlamadasDirectas = (faltas: string[]): string[] => faltas.filter((f) => !f.includes('llamada directa'));

describe('comprobación del cliente de comandos', () => {
  it('lee los nombres que exporta el archivo generado', () => {
    expect([...generados].sort()).toEqual(['COMANDOS_DE_RED', 'Cliente', 'Comandos', 'SinArgs']);
  });

  it.each([
    ['la llamada', `const l = comando('listar_clientes') as Promise<X[]>;`],
    ['la respuesta esperada', `const l = (await comando('listar_clientes')) as X[];`],
    ['con valor por defecto', `const l = ((await comando('listar_clientes')) ?? []) as X[];`],
    ['pasando por unknown', `const l = (await comandoLocal('listar_clientes')) as unknown as X[];`],
    ['con no nulo', `const l = (await comando('listar_clientes'))! as X[];`],
    ['un campo de la respuesta', `const n = (await comando('obtener_x', { id })).total as number;`],
    ['los datos del hook', `const d = useComando('listar_clientes').datos as X[];`],
    ['con la sintaxis de ángulos', `const l = <X[]>(await comando('listar_clientes'));`, 'src/a.ts'],
  ])('rechaza una aserción sobre %s', (_caso, codigo, archivo = 'src/screens/X/X.tsx') => {
    const faltas = sinLlamadasDirectas(revisar(`async function f() {\n  ${codigo}\n}\n`, archivo));
    expect(faltas).toHaveLength(1);
    expect(faltas[0]).toMatch(/^src\/.*:2: aserción de tipo sobre la respuesta de un comando/);
  });

  it.each([
    ['as const', `const modos = ['a', 'b'] as const; const r = (await comando('x')) as const;`],
    ['una aserción ajena a los comandos', `const t = e.target as HTMLElement;`],
    ['la respuesta transformada antes', `const n = (await comando('x')).map((c) => c.id) as number[];`],
    ['una llamada a otra función', `const r = (await leer('x')) as X;`],
  ])('acepta %s', (_caso, codigo) => {
    expect(sinLlamadasDirectas(revisar(`async function f() {\n  ${codigo}\n}\n`))).toEqual([]);
  });

  it.each([
    ['una interfaz', 'interface Cliente { id: number }'],
    ['un tipo', 'export type Cliente = { id: number };'],
    ['una clase', 'class Cliente {}'],
  ])('rechaza %s con el nombre de un registro generado', (_caso, codigo) => {
    const faltas = revisar(`${codigo}\n`);
    expect(faltas).toEqual([`src/screens/X/X.tsx:1: 'Cliente' repite un tipo de comandos.gen.ts; importe el generado`]);
  });

  it.each([
    ['el puente desde una pantalla', `await comando('crear_cliente', { cliente });`, 'comando'],
    ['la llamada local', `comandoLocal('imprimir_prueba').then(() => {});`, 'comandoLocal'],
    ['la llamada sin tipo', `await comandoSinTipo('x', {});`, 'comandoSinTipo'],
    ['un envoltorio del área', `export const rest = { listarZonas: () => comando('rest_listar_zonas') };`, 'comando'],
  ])('rechaza %s fuera del hook', (_caso, codigo, llamada) => {
    expect(revisar(`async function f() {\n  ${codigo}\n}\n`, 'src/api/otraArea.ts')).toEqual([
      `src/api/otraArea.ts:2: llamada directa a ${llamada}; una pantalla llama a los comandos con useComando (api/useComando.ts)`,
    ]);
  });

  it.each([
    ['el hook', `const c = useComando('listar_clientes'); const r = await c.ejecutar('crear_cliente', { cliente });`, 'src/screens/X/X.tsx'],
    ['el propio hook', `await comandoSinTipo('x', {});`, 'src/api/useComando.ts'],
    ['la cola sin conexión', `await comandoLocal('listar_cola_offline');`, 'src/offline.ts'],
    ['una prueba', `await comando('x');`, 'src/screens/X/x.test.ts'],
  ])('acepta %s', (_caso, codigo, archivo) => {
    expect(revisar(`async function f() {\n  ${codigo}\n}\n`, archivo)).toEqual([]);
  });

  const rodeo = (faltas: string[]): string[] => faltas.map((f) => f.replace(/(; una pantalla |: envía a mano |; escriba ).*$/, ''));
  it.each([
    ['una llamada importada con otro nombre', "import { comando as llamar } from '../../bridge';\nvoid llamar('listar_clientes');", ['importa comando del puente']],
    ['la llamada local con otro nombre', "import { comandoLocal as local } from '../../bridge.ts';\nvoid local('x');", ['importa comandoLocal del puente']],
    ['una llamada guardada en otra variable', "import { comando } from '../../bridge';\nconst f = comando;\nvoid f('x');", ['importa comando del puente']],
    ['una llamada pasada por otro módulo', "import { comandoSinTipo as s } from '../../api/config';\nvoid s('x', {});", ['importa comandoSinTipo del puente']],
    ['la llamada al servidor', "import { llamarServidor } from '../../bridge';\nvoid llamarServidor('x', {});", ['importa llamarServidor del puente']],
    ['el puente entero', "import * as puente from '../../bridge';\nconst f = puente.comando;\nvoid f('x');", ['importa el puente entero']],
    ['el puente cargado después', "void import('../../bridge').then((m) => m.comando('x'));", ['carga el puente con import()', 'llamada directa a comando']],
    ['una llamada reexportada', "export { comando as llamar } from '../../bridge';", ['importa comando del puente']],
    ['el puente reexportado entero', "export * from '../../bridge';", ['reexporta el puente entero']],
    ['un fetch a la ruta del puente', "void fetch('/ipc/listar_clientes', { method: 'POST' });", ['usa fetch', 'escribe la ruta /ipc del puente']],
    ['un fetch a la ruta armada', 'void fetch(`/ipc/${nombre}`, { method: "POST" });', ['usa fetch', 'escribe la ruta /ipc del puente']],
    ['un fetch con la dirección delante', 'void fetch(`${location.origin}/ipc/${nombre}`);', ['usa fetch', 'escribe la ruta /ipc del puente']],
    ['un fetch guardado en otra variable', "const g = fetch;\nvoid g('http://127.0.0.1:8080/ipc/x');", ['usa fetch', 'escribe la ruta /ipc del puente']],
    ['la ruta en trozos', "const r = '/ip' + 'c/' + nombre;", ['escribe la ruta /ipc del puente']],
    ['la ruta unida', "const r = ['', 'ipc', nombre].join('/');", ['escribe la ruta /ipc del puente']],
    ['la ruta con concat', "const r = '/ip'.concat('c/', nombre);", ['escribe la ruta /ipc del puente']],
    ['una URL relativa a la página', "const u = new URL('ipc/x', location.href);", ['usa URL', 'escribe la ruta /ipc del puente']],
    ['un XMLHttpRequest', "const x = new XMLHttpRequest();\nx.open('POST', destino);\nx.send('{}');", ['usa XMLHttpRequest']],
    ['un WebSocket', 'const w = new WebSocket(destino);', ['usa WebSocket']],
    ['un EventSource', 'const f = new EventSource(destino);', ['usa EventSource']],
    ['un sendBeacon', "navigator.sendBeacon(destino, '{}');", ['usa sendBeacon']],
    ['un Worker', "const w = new Worker('t.js');", ['usa Worker']],
    ['el fetch de window', 'void window.fetch(destino);', ['usa fetch']],
    ['el fetch leído por su nombre', "void globalThis['fe' + 'tch'](destino);", ['usa fetch']],
    ['el fetch tomado del objeto global', 'const { fetch: f } = window;\nvoid f(destino);', ['usa fetch']],
    ['un nombre calculado del objeto global', 'void window[nombre](destino);', ['lee de window un nombre calculado']],
    ['el puente entero con extensión .js', "import * as p from '../../bridge.js';\nvoid p.comandoSinTipo;", ['importa el puente entero']],
    ['un módulo del puente entero', "import * as c from '../../api/config';\nvoid c;", ['importa un módulo del puente entero']],
    ['el módulo de la api entero', "import * as api from '../../api';\nvoid api;", ['importa un módulo del puente entero']],
    ['un módulo del puente reexportado entero', "export * as c from '../../api/useComando';", ['importa un módulo del puente entero']],
    ['lo que el puente exporta por defecto', "import p from '../../bridge';\nvoid p;", ['importa lo que un módulo del puente exporta por defecto']],
    ['módulos cargados por un patrón', "const m = import.meta.glob('../../*.ts');", ['carga módulos por un patrón (import.meta.glob)']],
    ['un import() que no nombra su módulo', 'void import(destino);', ['carga con import() un módulo que no nombra']],
    ['un módulo del puente cargado después', "void import('../../api/config.ts');", ['carga un módulo del puente con import()']],
    ['el puente con require()', "const b = require('../../bridge');", ['carga el puente con require()']],
    ['lo reexportado de una prueba', "export { llamar } from './X.test';", ['toma algo de un archivo de pruebas, que puede llamar al puente']],
    ['lo importado de una prueba', "import { llamar } from './ayuda.test.ts';\nvoid llamar('x');", ['toma algo de un archivo de pruebas, que puede llamar al puente']],
    ['una prueba cargada después', "void import('./X.test');", ['carga un archivo de pruebas con import()']],
  ])('rechaza %s fuera de los módulos del puente', (_caso, codigo, esperado) => {
    expect(rodeo(revisar(`${codigo}\n`)).map((f) => f.replace(/^src\/screens\/X\/X\.tsx:\d+: /, ''))).toEqual(esperado);
  });

  it.each([
    ['lo demás del puente', "import { mensajeError, esCancelacion, type TipoError } from '../../bridge';"],
    ['un tipo del puente', "import type { Opciones } from '../../bridge';"],
    ['otra ruta', "const s = `/subir?nombre=${n}`; const t = 'ver /ipc en la ayuda'; const u = '/api/ipc/x'; const v = 'ver ' + 'la ruta /ipc';"],
    ['un archivo hecho en la página', 'const u = URL.createObjectURL(b);\nURL.revokeObjectURL(u);'],
    ['los tipos de la red', 'let u: URL | null = null;\ntype F = typeof fetch;\ninterface P { fetch: number }'],
    ['una pantalla cargada después', "const P = lazy(() => import('../Otra/Otra'));"],
    ['un módulo de otro nombre', "import * as b from './bridgeDeLaPagina'; void b;"],
  ])('acepta %s en una pantalla', (_caso, codigo) => {
    expect(revisar(`${codigo}\n`)).toEqual([]);
  });

  it.each([
    ['el puente', "const r = await fetch(`/ipc/${command}`);", 'src/bridge.ts'],
    ['el hook', "import { comandoLocal, comandoSinTipo } from '../bridge';", 'src/api/useComando.ts'],
    ['el enlace con el servidor', "import { llamarServidor, reenviarAlServidor } from './bridge';", 'src/clienteRed.ts'],
    ['una prueba', "import * as puente from '../../bridge'; void fetch('/ipc/x');", 'src/screens/X/x.test.ts'],
    ['una prueba que toma de otra', "import { ayuda } from './ayuda.test'; void new URL('ipc/x', 'http://h/');", 'src/screens/X/x.test.ts'],
    ['el envío de un archivo', 'const r = await fetch(`/subir?nombre=${n}`);', 'src/components/archivos.ts'],
  ])('deja a %s llegar al puente', (_caso, codigo, archivo) => {
    expect(revisar(`async function f() {}\n${codigo}\n`, archivo)).toEqual([]);
  });

  it('ningún archivo del front end llama al puente por su cuenta, salvo los que se declaran', () => {
    expect([...LLAMADAS_PENDIENTES]).toEqual([]);
  });

  it('acepta tipos propios, derivados y reexportados', () => {
    const codigo = [
      "import type { Cliente } from '../../api/comandos.gen';",
      "export type { Cliente } from '../../api/comandos.gen';",
      'export type ClienteGuardado = Cliente & { id: number };',
      'interface Fila { cliente: Cliente; abierta: boolean }',
    ].join('\n');
    expect(revisar(codigo)).toEqual([]);
  });

  it.each([
    ['una plantilla', 'const t = `Total: $${total.toFixed(2)}`;'],
    ['una suma de textos', "const t = 'IVA $' + iva;"],
    ['un texto de JSX', 'const e = <span>${precio.toFixed(2)}</span>;'],
    ['un texto de JSX con más delante', 'const e = <span>Total: ${r.total_monto}</span>;'],
  ])('rechaza un monto formateado a mano en %s', (_caso, codigo) => {
    expect(revisar(`${codigo}\n`)).toEqual(['src/screens/X/X.tsx:1: monto formateado a mano; use dinero() de components/formato']);
  });

  it.each([
    ['dinero()', 'const e = <span>Total: {dinero(total)}</span>;'],
    ['un "$" que no toca un valor', 'const t = `Precio en $ de ${pais}`;'],
    ['un patrón de texto', "const r = new RegExp('^a$');"],
  ])('acepta %s', (_caso, codigo) => {
    expect(revisar(`${codigo}\n`)).toEqual([]);
  });

  it('el formateador de dinero es el único que escribe "$" junto al valor', () => {
    expect(revisar('export const d = (n: number) => `$${n.toFixed(2)}`;\n', 'src/components/formato.ts')).toEqual([]);
  });

  it.each([
    ['el estado', "const e = <td>{c.estado === 'REGISTRADA' && <button>Anular</button>}</td>;"],
    ['el estado del SRI', "const e = <td>{(n.estado_sri ?? '') !== 'AUTORIZADA' && <button>SRI</button>}</td>;"],
    ['una condición compuesta', "const e = <td>{puede && d.tipo_estado === 'COMPLETADA' && (<button>RIDE</button>)}</td>;"],
    ['el estado, para un par de botones', "const e = <li>{a.estado === 'HOLDING' && puede && (<><button>Editar</button><button>Eliminar</button></>)}</li>;"],
    ['el estado, en un ternario', "const e = <td>{n.estado_sri === 'AUTORIZADA' ? <span>Listo</span> : <button>SRI</button>}</td>;"],
    ['el estado, en el otro lado del ternario', "const e = <td>{c.estado !== 'ANULADA' ? (<button>Anular</button>) : null}</td>;"],
    ['el estado, para deshabilitarlo', "const e = <td><button disabled={c.estado === 'ANULADA'}>Anular</button></td>;"],
    ['el estado, para deshabilitar uno sin hijos', "const e = <button disabled={ocupado || c.estado_pago === 'PAGADA'} />;"],
  ])('rechaza un botón decidido por %s del registro', (_caso, codigo) => {
    expect(revisar(`${codigo}\n`)).toEqual([
      'src/screens/X/X.tsx:1: botón decidido por el estado del registro; muéstrelo según las acciones que trae la respuesta',
    ]);
  });

  it('rechaza un botón decidido por una variable que guarda el estado del registro', () => {
    const codigo = [
      'function Fila({ f }: { f: X }) {',
      "  const e = f.estado_sri;",
      "  const emitible = !e || f.estado_sri === 'PENDIENTE' || f.estado_sri === 'RECHAZADA';",
      '  const otra = emitible;',
      '  return (<td>{emitible && <button>Emitir</button>}<button disabled={!otra}>Ver</button></td>);',
      '}',
    ].join('\n');
    expect(revisar(`${codigo}\n`)).toEqual([
      'src/screens/X/X.tsx:5: botón decidido por el estado del registro; muéstrelo según las acciones que trae la respuesta',
      'src/screens/X/X.tsx:5: botón decidido por el estado del registro; muéstrelo según las acciones que trae la respuesta',
    ]);
  });

  it('ninguna pantalla del front end queda fuera de la regla de las acciones, salvo las que se declaran', () => {
    expect([...PANTALLAS_PENDIENTES]).toEqual([]);
  });

  it.each([
    ['las acciones de la respuesta', 'const e = <td>{g.acciones.facturar && <button>Facturar</button>}</td>;'],
    ['las acciones de la respuesta, en un ternario', "const e = <td>{g.acciones.emitir_sri ? <button>Emitir</button> : <span>-</span>}</td>;"],
    ['un texto del botón según el estado', "const e = <button>{e === 'PENDIENTE' || f.estado_sri === 'RECHAZADA' ? 'Reintentar' : 'Emitir'}</button>;"],
    ['un estado que solo se muestra, en un ternario', "const e = <td>{c.estado === 'ANULADA' ? <span>Anulada</span> : <span>Vigente</span>}</td>;"],
    ['deshabilitado por la pantalla', "const e = <button disabled={pestana === 'nc' || ocupado}>Ver</button>;"],
    ['un estado que solo se muestra', "const e = <td>{c.estado === 'ANULADA' && <span>ANULADA</span>}</td>;"],
    ['un estado que solo se muestra, en un fragmento', "const e = <td>{c.estado === 'ANULADA' && (<><span>ANULADA</span></>)}</td>;"],
    ['un estado de la pantalla', "const e = <td>{pestana === 'nc' && <button>Ver</button>}</td>;"],
  ])('acepta %s', (_caso, codigo) => {
    expect(revisar(`${codigo}\n`)).toEqual([]);
  });
});

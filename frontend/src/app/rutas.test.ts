import { describe, expect, it } from 'vitest';
import type { SesionActiva } from '../api/comandos';
import { PANTALLAS } from './pantallas';
import { entradasVisibles, pestanaPara, puedeAbrir, TECLAS_PANTALLA, tituloConTecla, tituloRuta } from './rutas';

function sesion(rol: string, permisos_efectivos: string[], permisos = '{}'): SesionActiva {
  return { usuario_id: 5, nombre: 'X', rol, permisos, permisos_efectivos };
}

// Every key a screen or an entry asks for; an administrator's list holds them all.
const TODAS = [
  ...new Set(
    PANTALLAS.flatMap((p) => [p.acceso, p.menu?.acceso ?? 'todos']).flatMap((a) => (typeof a === 'string' ? [] : [...a])),
  ),
];

const MODULOS = { modulo_series_activo: '1', modulo_caducidad: '1', modulo_servicio_tecnico: '1' };

const etiquetas = (s: SesionActiva | null, config: Record<string, string> = MODULOS) => entradasVisibles(s, config).map((e) => e.label);

describe('acceso a las pantallas según los permisos efectivos', () => {
  const casos: { que: string; s: SesionActiva | null; abre: string[]; noAbre: string[] }[] = [
    { que: 'sin sesión', s: null, abre: [], noAbre: ['/', '/pos', '/config', '/no/existe'] },
    {
      que: 'cajero sin permisos',
      s: sesion('CAJERO', []),
      abre: ['/', '/pos', '/caja', '/ventas', '/cuentas', '/mesas', '/cocina', '/no/existe'],
      noAbre: ['/productos', '/reportes', '/servicio-tecnico', '/contabilidad', '/config', '/config-mesas'],
    },
    {
      // The stored document is not read: only the list the back end granted counts.
      que: 'cajero cuyo documento dice más que su lista',
      s: sesion('CAJERO', ['ver_reportes'], '{"ver_reportes":true,"gestionar_productos":true}'),
      abre: ['/reportes'],
      noAbre: ['/productos', '/gastos'],
    },
    {
      que: 'técnico sin permisos concedidos',
      s: sesion('TECNICO', []),
      abre: ['/pos'],
      noAbre: ['/servicio-tecnico', '/config'],
    },
    {
      que: 'técnico con la orden de ver',
      s: sesion('TECNICO', ['ver_servicio_tecnico']),
      abre: ['/servicio-tecnico'],
      noAbre: ['/inventario', '/config'],
    },
    {
      que: 'administrador',
      s: sesion('ADMIN', TODAS),
      abre: PANTALLAS.map((p) => p.path),
      noAbre: [],
    },
    {
      // A full list does not make an administrator: the administrators'
      // screens follow the role, as the back end's guard does.
      que: 'cajero con todas las claves',
      s: sesion('CAJERO', TODAS),
      abre: ['/productos', '/servicio-tecnico'],
      noAbre: ['/config', '/config-mesas'],
    },
  ];
  for (const c of casos) {
    it(c.que, () => {
      for (const r of c.abre) expect(puedeAbrir(c.s, r), r).toBe(true);
      for (const r of c.noAbre) expect(puedeAbrir(c.s, r), r).toBe(false);
    });
  }
});

describe('entradas del menú', () => {
  it('un cajero sin permisos ve solo las entradas de todos', () => {
    expect(etiquetas(sesion('CAJERO', []))).toEqual(['Inicio', 'Venta', 'Ventas', 'Cobrar', 'Mesas', 'Cocina']);
  });

  it('un técnico ve el servicio solo si el back end se lo concede', () => {
    expect(etiquetas(sesion('TECNICO', []))).not.toContain('Servicio');
    expect(etiquetas(sesion('TECNICO', ['ver_servicio_tecnico']))).toContain('Servicio');
    expect(etiquetas(sesion('TECNICO', ['gestionar_servicio_tecnico']))).toContain('Servicio');
  });

  it('el administrador ve todas, en orden, con los módulos activos', () => {
    expect(etiquetas(sesion('ADMIN', TODAS))).toEqual([
      'Inicio',
      'Venta',
      'Ventas',
      'Cobrar',
      'Notas de Entrega',
      'Productos',
      'Clientes',
      'Inventario',
      'Series',
      'Caducidad',
      'Compras',
      'Pagar',
      'Bancos',
      'Gastos',
      'Servicio',
      'Mesas',
      'Cocina',
      'Documentos SRI',
      'Reportes',
    ]);
  });

  it('los módulos opcionales se muestran solo con su ajuste en "1"', () => {
    const admin = sesion('ADMIN', TODAS);
    for (const valor of ['0', '', 'true', undefined]) {
      const config: Record<string, string> =
        valor === undefined ? {} : { modulo_series_activo: valor, modulo_caducidad: valor, modulo_servicio_tecnico: valor };
      const l = etiquetas(admin, config);
      expect(l).not.toContain('Series');
      expect(l).not.toContain('Caducidad');
      expect(l).not.toContain('Servicio');
    }
  });

  it('contabilidad la abre y la ve en el menú solo quien gestiona compras', () => {
    const cajero = sesion('CAJERO', []);
    expect(puedeAbrir(cajero, '/contabilidad')).toBe(false);
    expect(etiquetas(cajero)).not.toContain('Documentos SRI');
    const comprador = sesion('CAJERO', ['gestionar_compras']);
    expect(puedeAbrir(comprador, '/contabilidad')).toBe(true);
    expect(etiquetas(comprador)).toContain('Documentos SRI');
  });

  it('cada entrada visible se puede abrir', () => {
    for (const s of [sesion('CAJERO', []), sesion('TECNICO', ['ver_servicio_tecnico']), sesion('ADMIN', TODAS)]) {
      for (const e of entradasVisibles(s, MODULOS)) expect(puedeAbrir(s, e.path), e.path).toBe(true);
    }
  });
});

describe('títulos, pestañas y teclas', () => {
  it('cada pantalla tiene un camino propio', () => {
    const paths = PANTALLAS.map((p) => p.path);
    expect(new Set(paths).size).toBe(paths.length);
  });

  it('el encabezado muestra el título de la ruta', () => {
    const casos: [string, string][] = [
      ['/', 'Inicio'],
      ['/caja', 'Caja'],
      ['/config', 'Configuración'],
      ['/config-mesas', 'Configuración de Mesas'],
      ['/contabilidad', 'Documentos SRI'],
      ['/movimientos-bancarios', 'Bancos'],
      ['/no/existe', 'Existe'],
    ];
    for (const [ruta, titulo] of casos) expect(tituloRuta(ruta), ruta).toBe(titulo);
    expect(tituloConTecla('/caja')).toBe('Caja (F5)');
    expect(tituloConTecla('/config')).toBe('Configuración (F6)');
  });

  it('solo las pantallas tienen pestaña, con su título y pictograma', () => {
    expect(pestanaPara('/')).toEqual({ path: '/', title: 'Inicio', icon: '🏠', pinned: true });
    expect(pestanaPara('/contabilidad')).toEqual({ path: '/contabilidad', title: 'Contabilidad', icon: '🧮', pinned: false });
    expect(pestanaPara('/config-mesas')?.title).toBe('Config Mesas');
    expect(pestanaPara('/no/existe')).toBeNull();
  });

  it('las teclas de función llevan a su pantalla', () => {
    expect(TECLAS_PANTALLA.map((t) => [t.tecla, t.path, t.salvoCajero])).toEqual([
      ['F1', '/pos', false],
      ['F5', '/caja', false],
      ['F4', '/ventas', false],
      ['F8', '/cuentas', false],
      ['F2', '/productos', true],
      ['F3', '/clientes', true],
      ['F7', '/gastos', true],
      ['F6', '/config', true],
    ]);
  });
});

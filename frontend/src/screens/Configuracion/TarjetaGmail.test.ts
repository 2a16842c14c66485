import { describe, expect, it } from 'vitest';
import { cuentaDeCodigo, cuentaDeEnlace } from './TarjetaGmail';
import { nombrePropuesto, tamanoLegible } from './TarjetaRespaldo';

const base64 = (o: unknown) => btoa(String.fromCharCode(...new TextEncoder().encode(JSON.stringify(o))));

describe('cuentas de Gmail que vuelven a la aplicación', () => {
  it('un enlace de la cuenta trae dirección, token, remitente y state', () => {
    expect(
      cuentaDeEnlace('zarquentovila://oauth-email-callback?email=a%40b.ec&refresh_token=1%2F%2Fx&from_name=Tienda%20%C3%91&state=abc'),
    ).toEqual({ email: 'a@b.ec', refresh_token: '1//x', from_name: 'Tienda Ñ', state: 'abc' });
  });

  it('un enlace de otra ruta no es de esta tarjeta; uno sin token está incompleto', () => {
    expect(cuentaDeEnlace('zarquentovila://otra-cosa?email=a%40b.ec')).toBeNull();
    expect(cuentaDeEnlace('zarquentovila://oauth-email-callback?email=a%40b.ec')).toBe('incompleta');
    expect(cuentaDeEnlace('zarquentovila://oauth-email-callback?refresh_token=x')).toBe('incompleta');
  });

  it('el código pegado es Base64 de un objeto JSON con los mismos datos', () => {
    expect(cuentaDeCodigo(base64({ email: 'ñandú@b.ec', refresh_token: 't', state: 's' }))).toEqual({
      email: 'ñandú@b.ec',
      refresh_token: 't',
      from_name: undefined,
      state: 's',
    });
    expect(() => cuentaDeCodigo(base64({ email: 'a@b.ec' }))).toThrow('faltan email o refresh_token');
    expect(() => cuentaDeCodigo('no es base64 ***')).toThrow();
    expect(() => cuentaDeCodigo(btoa('no es json'))).toThrow();
  });
});

describe('respaldos locales', () => {
  it('el nombre propuesto lleva la fecha del negocio, también cerca de medianoche', () => {
    expect(nombrePropuesto(new Date(2025, 1, 28, 22, 30))).toBe('zarquentovila-respaldo-2025-02-28.db');
    expect(nombrePropuesto(new Date(2025, 2, 1, 0, 0, 1))).toBe('zarquentovila-respaldo-2025-03-01.db');
  });
  it('los tamaños se leen en B, KB o MB', () => {
    expect(tamanoLegible(512)).toBe('512 B');
    expect(tamanoLegible(2048)).toBe('2.0 KB');
    expect(tamanoLegible(5 * 1024 * 1024)).toBe('5.0 MB');
  });
});

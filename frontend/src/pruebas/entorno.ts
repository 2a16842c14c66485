// The browser objects the page's modules read when they are loaded, stood in
// for under Node: the address, the history and the two storages.
import { vi } from 'vitest';

class Almacen {
  private m = new Map<string, string>();
  getItem(k: string): string | null {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string): void {
    this.m.set(k, String(v));
  }
  removeItem(k: string): void {
    this.m.delete(k);
  }
  clear(): void {
    this.m.clear();
  }
}

vi.stubGlobal('window', {
  location: { hash: '#k=0123abcd', pathname: '/', search: '' },
  addEventListener: () => {},
  removeEventListener: () => {},
  dispatchEvent: () => true,
});
vi.stubGlobal('history', { replaceState: () => {}, pushState: () => {}, state: null });
vi.stubGlobal('sessionStorage', new Almacen());
vi.stubGlobal('localStorage', new Almacen());

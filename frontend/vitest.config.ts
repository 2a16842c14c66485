import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { defineConfig } from 'vitest/config';

// Every test file, and which of them replace a module (vi.mock): those run
// each in a fresh set of modules, since the one they replace may already be
// loaded by a file before them.
function archivosDePrueba(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true, recursive: true })
    .filter((e) => e.isFile() && e.name.endsWith('.test.ts'))
    .map((e) => join(e.parentPath, e.name));
}
const conMocks = ['src', 'scripts']
  .flatMap(archivosDePrueba)
  .filter((f) => /\bvi\.(do)?mock\(/.test(readFileSync(f, 'utf8')));

// Unit tests of the page's pure logic, run under Node without a browser; the
// few browser objects that modules touch when loaded are stood in for.
const comun = {
  environment: 'node' as const,
  setupFiles: ['src/pruebas/entorno.ts'],
};
export default defineConfig({
  test: {
    projects: [
      {
        // The other files of one worker share their loaded modules: loading
        // and transforming them again for each file was three quarters of
        // the run's CPU (on two cores 41 CPU-s and 50 s against 10 CPU-s and
        // 12 s). The setup file still puts fresh stand-ins of the browser's
        // objects before each file.
        test: { ...comun, name: 'logica', include: ['src/**/*.test.ts', 'scripts/**/*.test.ts'], exclude: conMocks, isolate: false },
      },
      ...(conMocks.length ? [{ test: { ...comun, name: 'con-mocks', include: conMocks, isolate: true } }] : []),
    ],
  },
});

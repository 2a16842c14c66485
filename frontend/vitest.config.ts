import { defineConfig } from 'vitest/config';

// Unit tests of the page's pure logic, run under Node without a browser; the
// few browser objects that modules touch when loaded are stood in for.
export default defineConfig({
  test: {
    include: ['src/**/*.test.ts', 'scripts/**/*.test.ts'],
    environment: 'node',
    setupFiles: ['src/pruebas/entorno.ts'],
  },
});

import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

// The build is embedded into the executable; CMake passes the output folder.
export default defineConfig({
  plugins: [react()],
  build: {
    outDir: process.env.POS_DIST ?? 'dist',
    emptyOutDir: true,
    sourcemap: false,
    chunkSizeWarningLimit: 2000,
  },
});

// One Chromium for every browser test file of a run: scripts/test starts
// this, reads the address it prints on its first line and hands it to the
// test files in POS_E2E_NAVEGADOR; each file opens contexts of its own in it
// (see abrirNavegador). The browser closes when the standard input ends (the
// script that started it is gone) or on SIGTERM.
import { chromium } from 'playwright-core';
import { ARGUMENTOS_CHROMIUM, CHROMIUM } from './app.mjs';

const servidor = await chromium.launchServer({ executablePath: CHROMIUM, headless: true, args: ARGUMENTOS_CHROMIUM });
process.stdout.write(`${servidor.wsEndpoint()}\n`);

let cerrando = false;
async function cerrar() {
  if (cerrando) return;
  cerrando = true;
  await servidor.close();
  process.exit(0);
}
process.stdin.on('end', cerrar);
process.stdin.on('close', cerrar);
process.stdin.resume();
process.on('SIGTERM', cerrar);
process.on('SIGINT', cerrar);

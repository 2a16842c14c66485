import { chromium } from 'playwright-core';
import { readFileSync, readdirSync } from 'node:fs';
const extra = process.argv.slice(2);
const tck = 100;
function cpuArbol(raiz) {
  const padre = new Map(); const cpu = new Map();
  for (const p of readdirSync('/proc')) { if (!/^\d+$/.test(p)) continue; try { const st = readFileSync(`/proc/${p}/stat`, 'utf8'); const f = st.slice(st.lastIndexOf(')') + 2).split(' '); padre.set(p, f[1]); cpu.set(p, (+f[11] + +f[12] + +f[13] + +f[14]) / tck); } catch {} }
  let s = 0; for (const [p, c] of cpu) { let q = p; for (let i = 0; i < 20 && q; i++) { if (q === String(raiz) && p !== String(raiz)) { s += c; break; } q = padre.get(q); } }
  return s;
}
const b = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', ...extra] });
const pid = process.pid;
const t0 = Date.now(); const c0 = cpuArbol(pid);
for (let i = 0; i < 15; i++) {
  const c = await b.newContext({ viewport: { width: 1280, height: 720 } }); const p = await c.newPage();
  await p.goto('data:text/html,<div style="width:300px;height:300px;background:red">hola</div>'); await p.screenshot(); await c.close();
}
const cx = await b.newContext(); await cx.newPage(); await new Promise((r) => setTimeout(r, 1500));
const s = await b.newBrowserCDPSession();
const { targetInfos } = await s.send('Target.getTargets');
console.log(extra.join(' ') || '(nada)', 'cpu', (cpuArbol(pid) - c0).toFixed(2), 'ms', Date.now() - t0, 'objetivos', targetInfos.map((t) => t.url.slice(0, 50)).join(' | '));
await b.close();

// The tab bar with eight tabs: tabs shrink toward their minimum width with an
// ellipsis, and the active tab is always in view, whatever the window's width.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { abrirNavegador, captura, entrarConPin, esperarQuieta, iniciarApp } from '../lib/app.mjs';

// Screens with the longest tab titles, in the order they are opened.
const RUTAS = ['/guias', '/inventario', '/productos', '/clientes', '/contabilidad', '/movimientos-bancarios', '/config'];

// Where the bar and each tab stand on screen.
async function medidas(page) {
  return page.evaluate(() => {
    const barra = document.querySelector('.tabbar');
    const b = barra.getBoundingClientRect();
    return {
      left: b.left,
      right: b.right,
      desborda: barra.scrollWidth > barra.clientWidth + 1,
      tabs: [...barra.querySelectorAll('.tab')].map((t) => {
        const r = t.getBoundingClientRect();
        const titulo = t.querySelector('.tab-titulo');
        return {
          path: t.dataset.path,
          left: r.left,
          right: r.right,
          ancho: r.width,
          activa: t.classList.contains('activa'),
          cortado: titulo.scrollWidth > titulo.clientWidth,
          elipsis: getComputedStyle(titulo).textOverflow,
        };
      }),
    };
  });
}

// The active tab is `path` and lies wholly inside the bar.
async function activaALaVista(page, path) {
  await page.locator(`.tab.activa[data-path="${path}"]`).waitFor();
  // The bar scrolls after the render, and follows the side bar's width while it changes.
  await esperarQuieta(page);
  const m = await medidas(page);
  const activa = m.tabs.find((t) => t.activa);
  assert.equal(activa.path, path);
  assert.ok(activa.left >= m.left - 0.5, `${path} cortada a la izquierda: ${activa.left} < ${m.left}`);
  assert.ok(activa.right <= m.right + 0.5, `${path} cortada a la derecha: ${activa.right} > ${m.right}`);
  return m;
}

describe('barra de pestañas con ocho pestañas', () => {
  let app;
  let nav;
  before(async () => {
    app = await iniciarApp();
    nav = await abrirNavegador();
    const { page } = nav;
    await page.goto(app.url);
    await entrarConPin(page, '8526');
    await page.getByTestId('frame').waitFor();
    for (const ruta of RUTAS) {
      await page.goto(`${app.base}${ruta}`);
      await page.locator(`.tab.activa[data-path="${ruta}"]`).waitFor();
    }
  });
  after(async () => {
    await nav?.cerrar();
    await app?.detener();
  });

  for (const ancho of [1280, 1024]) {
    it(`a ${ancho} px las pestañas se encogen y caben, la activa entera`, async () => {
      const { page } = nav;
      await page.setViewportSize({ width: ancho, height: 720 });
      await page.goto(`${app.base}/config`);
      await page.getByTestId('frame').waitFor();
      let m = await activaALaVista(page, '/config');
      assert.equal(m.tabs.length, 8);
      assert.equal(m.desborda, false);
      for (const t of m.tabs) {
        assert.ok(t.ancho >= 99.5 && t.ancho <= 220.5, `${t.path}: ${t.ancho} px`);
        assert.equal(t.elipsis, 'ellipsis');
      }
      await captura(page, `pestanas-${ancho}`);

      // Switching from the side bar: first and last tabs alike stay whole.
      await page.getByRole('link', { name: 'Notas de Entrega', exact: true }).click();
      await activaALaVista(page, '/guias');
      await page.getByRole('link', { name: 'Bancos', exact: true }).click();
      m = await activaALaVista(page, '/movimientos-bancarios');
      if (ancho === 1024) {
        // At the minimum width a long title is cut with an ellipsis.
        assert.ok(m.tabs.find((t) => t.path === '/guias').cortado);
      }
    });
  }

  it('a 1024 px con el menú expandido la barra se desplaza hasta la pestaña activa', async () => {
    const { page } = nav;
    await page.setViewportSize({ width: 1024, height: 720 });
    await page.getByRole('button', { name: 'Expandir menú' }).click();
    await page.getByText('PRINCIPAL', { exact: true }).waitFor();
    let m = await activaALaVista(page, '/movimientos-bancarios');
    assert.equal(m.desborda, true);
    for (const t of m.tabs) assert.ok(t.ancho >= 99.5, `${t.path}: ${t.ancho} px`);
    await captura(page, 'pestanas-1024-menu-expandido');

    await page.getByRole('link', { name: 'Inicio', exact: true }).click();
    await activaALaVista(page, '/');
    await page.goto(`${app.base}/config`);
    await page.getByTestId('frame').waitFor();
    m = await activaALaVista(page, '/config');
    await captura(page, 'pestanas-1024-menu-expandido-ultima');
    await page.getByRole('link', { name: 'Notas de Entrega', exact: true }).click();
    await activaALaVista(page, '/guias');
    await page.getByRole('button', { name: 'Colapsar menú' }).click();
  });
});

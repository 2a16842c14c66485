// A small stand-in for another installation's LAN server, on 127.0.0.1.
// `responder(command, args, req)` returns { body, demoraMs } or a plain body;
// { sinRespuesta: true } leaves the request unanswered until the server closes.
import { createServer } from 'node:http';

export async function iniciarServidorFalso(responder) {
  const pedidos = [];
  const srv = createServer((req, res) => {
    // The page comes from another port of this machine: allow it, as the LAN server does.
    res.setHeader('Access-Control-Allow-Origin', req.headers.origin ?? '*');
    res.setHeader('Access-Control-Allow-Headers', 'Content-Type, Authorization, X-Pos-Terminal, Idempotency-Key, X-Pos-Establecimiento, X-Pos-Punto-Emision');
    res.setHeader('Access-Control-Allow-Methods', 'GET, POST, OPTIONS');
    if (req.method === 'OPTIONS') {
      res.writeHead(204).end();
      return;
    }
    let cuerpo = '';
    req.on('data', (d) => (cuerpo += d));
    req.on('end', async () => {
      let json = null;
      try {
        json = JSON.parse(cuerpo);
      } catch {
        json = null;
      }
      const pedido = { metodo: req.method, ruta: req.url, autorizacion: req.headers.authorization, cuerpo: json };
      pedidos.push(pedido);
      const r = (await responder(json?.command, json?.args, pedido)) ?? { ok: false, error: 'sin respuesta' };
      if (r.sinRespuesta) return;
      const { body, demoraMs = 0, texto } = r.body !== undefined || r.texto !== undefined ? r : { body: r };
      setTimeout(() => {
        if (res.destroyed) return;
        if (texto !== undefined) res.writeHead(200, { 'Content-Type': 'text/plain' }).end(texto);
        else res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(body));
      }, demoraMs);
    });
  });
  await new Promise((r) => srv.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${srv.address().port}`;
  return {
    url,
    pedidos,
    cerrar: () =>
      new Promise((r) => {
        srv.closeAllConnections();
        srv.close(r);
      }),
  };
}

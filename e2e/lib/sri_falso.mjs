// A stand-in for the tax authority's reception and authorisation services on
// 127.0.0.1 over TLS (the app checks certificates: the test's own authority
// signs the server's certificate and the app is told to trust it), and the
// throw-away signing certificate the app signs with.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function openssl(args, env = {}) {
  execFileSync('openssl', args, { stdio: 'ignore', env: { ...process.env, ...env } });
}

// A PKCS#12 with a fresh key and its self-signed certificate; the password
// reaches openssl through its environment. Its key is derived once instead
// of 2,048 times: the signer opens it for every document the test emits. The
// key has 1,024 bits, not an authority certificate's 2,048: the signer's
// private-key work costs a third as much and making the key a tenth, and the
// signature is made and checked the same way.
export function crearFirma(carpeta, clave) {
  const llave = join(carpeta, 'firma.key');
  const cert = join(carpeta, 'firma.crt');
  const p12 = join(carpeta, 'firma.p12');
  openssl(['req', '-x509', '-newkey', 'rsa:1024', '-nodes', '-keyout', llave, '-out', cert, '-days', '30', '-subj', '/CN=Firma de Prueba/O=Zarquentovila/C=EC']);
  openssl(['pkcs12', '-export', '-noiter', '-nomaciter', '-inkey', llave, '-in', cert, '-out', p12, '-passout', 'env:CLAVE_P12'], {
    CLAVE_P12: clave,
  });
  return p12;
}

const sobre = (servicio, ns, cuerpo) =>
  `<?xml version="1.0" encoding="UTF-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>` +
  `<ns2:${servicio} xmlns:ns2="${ns}">${cuerpo}</ns2:${servicio}></soap:Body></soap:Envelope>`;

// Receives every document and authorises it at the first query, except the
// next one after `devolverSiguiente(...)`, which reception returns (DEVUELTA)
// with that error. `recibidos` holds the decoded documents sent, in order.
export async function iniciarSriFalso() {
  const dir = mkdtempSync(join(tmpdir(), 'pos-e2e-sri-'));
  const f = (n) => join(dir, n);
  openssl(['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', f('ca.key'), '-out', f('ca.pem'), '-days', '2', '-subj', '/CN=Autoridad de pruebas']);
  openssl(['req', '-newkey', 'rsa:2048', '-nodes', '-keyout', f('srv.key'), '-out', f('srv.csr'), '-subj', '/CN=127.0.0.1']);
  writeFileSync(f('ext.cnf'), 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n');
  openssl(['x509', '-req', '-in', f('srv.csr'), '-CA', f('ca.pem'), '-CAkey', f('ca.key'), '-CAcreateserial', '-out', f('srv.pem'), '-days', '2', '-extfile', f('ext.cnf')]);

  const recibidos = [];
  const autorizados = new Map();
  let devolucion = null;
  const srv = createServer({ key: readFileSync(f('srv.key')), cert: readFileSync(f('srv.pem')) }, (req, res) => {
    let cuerpo = '';
    req.on('data', (d) => (cuerpo += d));
    req.on('end', () => {
      res.setHeader('Content-Type', 'text/xml; charset=utf-8');
      if (req.url.includes('RecepcionComprobantesOffline')) {
        const b64 = /<xml>([^<]*)<\/xml>/.exec(cuerpo)?.[1] ?? '';
        const xml = Buffer.from(b64, 'base64').toString('utf8');
        const clave = /<claveAcceso>(\d{49})<\/claveAcceso>/.exec(xml)?.[1] ?? '';
        recibidos.push(xml);
        if (devolucion) {
          const { identificador, mensaje, informacion } = devolucion;
          devolucion = null;
          res.end(
            sobre(
              'validarComprobanteResponse',
              'http://ec.gob.sri.ws.recepcion',
              `<RespuestaRecepcionComprobante><estado>DEVUELTA</estado><comprobantes><comprobante><claveAcceso>${clave}</claveAcceso>` +
                `<mensajes><mensaje><identificador>${identificador}</identificador><mensaje>${mensaje}</mensaje>` +
                `<informacionAdicional>${informacion}</informacionAdicional><tipo>ERROR</tipo></mensaje></mensajes>` +
                '</comprobante></comprobantes></RespuestaRecepcionComprobante>',
            ),
          );
          return;
        }
        autorizados.set(clave, xml);
        res.end(
          sobre(
            'validarComprobanteResponse',
            'http://ec.gob.sri.ws.recepcion',
            '<RespuestaRecepcionComprobante><estado>RECIBIDA</estado><comprobantes/></RespuestaRecepcionComprobante>',
          ),
        );
        return;
      }
      const clave = /<claveAccesoComprobante>(\d+)<\/claveAccesoComprobante>/.exec(cuerpo)?.[1] ?? '';
      const xml = autorizados.get(clave);
      const aut = xml
        ? `<autorizaciones><autorizacion><estado>AUTORIZADO</estado><numeroAutorizacion>${clave}</numeroAutorizacion>` +
          `<fechaAutorizacion>2026-12-16T10:21:33-05:00</fechaAutorizacion><ambiente>PRUEBAS</ambiente>` +
          `<comprobante><![CDATA[${xml}]]></comprobante><mensajes/></autorizacion></autorizaciones>`
        : '<autorizaciones/>';
      res.end(
        sobre(
          'autorizacionComprobanteResponse',
          'http://ec.gob.sri.ws.autorizacion',
          `<RespuestaAutorizacionComprobante><claveAccesoConsultada>${clave}</claveAccesoConsultada><numeroComprobantes>${xml ? 1 : 0}</numeroComprobantes>${aut}</RespuestaAutorizacionComprobante>`,
        ),
      );
    });
  });
  await new Promise((r) => srv.listen(0, '127.0.0.1', r));
  return {
    url: `https://127.0.0.1:${srv.address().port}`,
    ca: f('ca.pem'),
    carpeta: dir,
    recibidos,
    // The next document received is returned with this error instead of received.
    devolverSiguiente({ identificador = '35', mensaje = 'ARCHIVO NO CUMPLE ESTRUCTURA XML', informacion = '' } = {}) {
      devolucion = { identificador, mensaje, informacion };
    },
    async detener() {
      await new Promise((r) => srv.close(r));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

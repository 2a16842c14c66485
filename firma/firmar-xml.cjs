#!/usr/bin/env node
// XAdES-BES signature of an electronic document of the tax authority.
//
//   node firmar-xml.cjs <root tag> <.p12 file>
//
// Reads the unsigned XML from standard input (UTF-8, to the end), takes the
// certificate's password from FIRMA_P12_PASSWORD and writes the signed XML to
// standard output and nothing else. Diagnostics go to standard error; every
// failure ends with a status other than 0.
'use strict';

const fs = require('fs');
const { signDocumentXml } = require('ec-sri-invoice-signer/dist/src/signature/signature');

const RAICES = new Set(['factura', 'notaCredito', 'notaDebito', 'comprobanteRetencion', 'guiaRemision', 'liquidacionCompra']);

function fallar(texto, codigo) {
  process.stderr.write(texto + '\n');
  process.exit(codigo);
}

// The signer canonicalises a few entity spellings wrongly, which gives a
// signature no verifier accepts: &quot; and &apos; in text, &gt; in an
// attribute value. They are written here as the plain characters, which
// means the same document. An apostrophe inside an attribute value cannot be
// signed correctly at all, so it is refused.
function normalizarEntidades(xml) {
  return xml.replace(/(<[^>]*>)|([^<]+)/g, (todo, etiqueta, texto) => {
    if (texto !== undefined) return texto.replace(/&quot;/g, '"').replace(/&apos;/g, "'");
    if (etiqueta.startsWith('<?') || etiqueta.startsWith('<!')) return etiqueta;
    if (/&apos;|&#0*39;|&#x0*27;|'/i.test(etiqueta)) {
      fallar('No se puede firmar un atributo que contiene un apostrofo: ' + etiqueta, 6);
    }
    return etiqueta.replace(/&gt;/g, '>');
  });
}

function main() {
  const [raiz, rutaP12] = process.argv.slice(2);
  if (!raiz || !rutaP12) fallar('Uso: firmar-xml.cjs <etiqueta raiz> <archivo .p12>', 2);
  if (!RAICES.has(raiz)) fallar('Tipo de comprobante no soportado: ' + raiz, 2);

  let p12;
  try {
    p12 = fs.readFileSync(rutaP12);
  } catch (e) {
    fallar('No se pudo leer el certificado: ' + e.message, 3);
  }
  const clave = process.env.FIRMA_P12_PASSWORD || '';

  let xml;
  try {
    xml = new TextDecoder('utf-8', { fatal: true }).decode(fs.readFileSync(0));
  } catch (e) {
    fallar('El XML recibido no es UTF-8 valido', 4);
  }
  if (xml.trim() === '') fallar('No se recibio XML para firmar', 4);

  let firmado;
  try {
    firmado = signDocumentXml(normalizarEntidades(xml), p12, raiz, { pkcs12Password: clave });
  } catch (e) {
    const nombre = e && e.name ? e.name : 'Error';
    fallar(nombre + ': ' + (e && e.message ? e.message : String(e)), 5);
  }
  process.stdout.write(firmado, 'utf8');
}

main();

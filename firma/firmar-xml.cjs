#!/usr/bin/env node
// XAdES-BES signature of the electronic documents of the tax authority, by a
// worker that the application starts once and keeps: it signs document after
// document over its pipes, so a document pays for signing and not for
// starting Node and loading the signer.
//
//   node firmar-xml.cjs
//
// Each request on standard input is the line
// "FIRMAR <id> <a> <b> <c> <d>\n" followed by that many bytes of the root
// tag, the certificate's password, the PKCS#12 and the unsigned XML (UTF-8);
// each reply on standard output is the line "<id> <status> <e> <f>\n"
// followed by that many bytes of the signed XML and of the failure's text,
// the status being 0 when it signed. Requests are answered one at a time, in
// order. Nothing secret travels anywhere but on the pipe: no file, no
// argument, no variable. Diagnostics go to standard error. It ends when its
// input ends, and on a request it cannot read (status 2).
'use strict';

const crypto = require('crypto');
const forge = require('node-forge');
nativoEnForge(forge);
const { signDocumentXml } = require('ec-sri-invoice-signer/dist/src/signature/signature');

const RAICES = new Set(['factura', 'notaCredito', 'notaDebito', 'comprobanteRetencion', 'guiaRemision', 'liquidacionCompra']);

// The signer decodes the certificate and signs with node-forge, whose key
// derivations and RSA run in JavaScript: most of a document's signing time
// on a till. The same operations are handed to Node's own crypto, which
// gives the same bytes (PBKDF2, the PKCS#12 key derivation and PKCS#1 v1.5
// signatures are deterministic); whatever this does not recognise still
// goes through forge as before.
function nativoEnForge(forge) {
  const HASHES = new Set(['sha1', 'sha256', 'sha384', 'sha512', 'md5']);
  const BYTES = /^[\x00-\xff]*$/;

  // PBKDF2 of the certificate's encrypted parts: forge itself calls Node's
  // for a digest given by name, but the certificate reader gives it one as
  // an object. Text beyond one byte per character stays with forge, whose
  // reading of it Node's would not repeat.
  const pbkdf2 = forge.pkcs5.pbkdf2;
  forge.pkcs5.pbkdf2 = forge.pbkdf2 = function (p, s, c, dkLen, md, callback) {
    const nombre = md && typeof md === 'object' ? md.algorithm : null;
    if (nombre && HASHES.has(nombre) && typeof p === 'string' && typeof s === 'string' && BYTES.test(p) && BYTES.test(s))
      md = nombre;
    return pbkdf2.call(this, p, s, c, dkLen, md, callback);
  };

  // The PKCS#12 key derivation (the certificate's integrity key and the
  // older ciphers): forge's, with the hashing done by Node.
  function clavePkcs12Nativa(password, salt, id, iter, n, nombre, u, v) {
    const pw = Buffer.alloc(password === null || password === undefined ? 0 : password.length * 2 + 2);
    for (let l = 0; pw.length && l < password.length; l++) pw.writeUInt16BE(password.charCodeAt(l), l * 2);
    const repetir = (b, largo) => {
      const r = Buffer.alloc(largo);
      for (let l = 0; l < largo; l++) r[l] = b[l % b.length];
      return r;
    };
    const sal = Buffer.from(salt.bytes(), 'binary');
    const I = Buffer.concat([repetir(sal, v * Math.ceil(sal.length / v)), repetir(pw, v * Math.ceil(pw.length / v))]);
    const D = Buffer.alloc(v, id);
    const partes = [];
    for (let i = 0, c = Math.ceil(n / u); i < c; i++) {
      let A = crypto.createHash(nombre).update(D).update(I).digest();
      for (let r = 1; r < iter; r++) A = crypto.createHash(nombre).update(A).digest();
      const B = repetir(A, v);
      for (let j = 0; j < I.length; j += v) {
        let x = 0x1ff;
        for (let l = v - 1; l >= 0; l--) {
          x = x >> 8;
          x += B[l] + I[j + l];
          I[j + l] = x & 0xff;
        }
      }
      partes.push(A);
    }
    return forge.util.createBuffer(Buffer.concat(partes).subarray(0, n).toString('binary'));
  }
  const clavePkcs12 = forge.pbe.generatePkcs12Key;
  forge.pkcs12.generateKey = forge.pbe.generatePkcs12Key = function (password, salt, id, iter, n, md) {
    if (md === undefined || md === null) md = forge.md.sha1.create();
    if (iter >= 1 && typeof md === 'object' && HASHES.has(md.algorithm) && salt && typeof salt.bytes === 'function')
      return clavePkcs12Nativa(password, salt, id, iter, n, md.algorithm, md.digestLength, md.blockLength);
    return clavePkcs12.call(this, password, salt, id, iter, n, md);
  };

  // The RSA operation of a PKCS#1 v1.5 signature (block type 1) with a
  // private key; the padding is the same, so is the signature.
  const nativas = new WeakMap();
  const b64url = (n) => {
    let hex = n.toString(16);
    if (hex.length % 2) hex = '0' + hex;
    return Buffer.from(hex, 'hex').toString('base64url');
  };
  function claveNativa(key) {
    let k = nativas.get(key);
    if (!k) {
      k = crypto.createPrivateKey({
        format: 'jwk',
        key: {
          kty: 'RSA', n: b64url(key.n), e: b64url(key.e), d: b64url(key.d), p: b64url(key.p), q: b64url(key.q),
          dp: b64url(key.dP), dq: b64url(key.dQ), qi: b64url(key.qInv),
        },
      });
      nativas.set(key, k);
    }
    return k;
  }
  const cifrar = forge.pki.rsa.encrypt;
  forge.pki.rsa.encrypt = function (m, key, bt) {
    if (bt === 0x01 && key && key.d && key.p && key.q && key.dP && key.dQ && key.qInv && typeof m === 'string') {
      const firma = crypto.privateEncrypt({ key: claveNativa(key), padding: crypto.constants.RSA_PKCS1_PADDING },
        Buffer.from(m, 'binary'));
      return firma.toString('binary');
    }
    return cifrar.call(this, m, key, bt);
  };
}

// A failure of one document: its text for standard error and its status.
class Fallo extends Error {
  constructor(texto, codigo) {
    super(texto);
    this.codigo = codigo;
  }
}

function fallar(texto, codigo) {
  throw new Fallo(texto, codigo);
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

// The signed XML of the bytes `entrada`; a Fallo when it cannot be made.
function firmar(raiz, p12, clave, entrada) {
  if (!RAICES.has(raiz)) fallar('Tipo de comprobante no soportado: ' + raiz, 2);
  let xml;
  try {
    xml = new TextDecoder('utf-8', { fatal: true }).decode(entrada);
  } catch (e) {
    fallar('El XML recibido no es UTF-8 valido', 4);
  }
  if (xml.trim() === '') fallar('No se recibio XML para firmar', 4);
  const normalizado = normalizarEntidades(xml);
  try {
    return signDocumentXml(normalizado, p12, raiz, { pkcs12Password: clave });
  } catch (e) {
    const nombre = e && e.name ? e.name : 'Error';
    fallar(nombre + ': ' + (e && e.message ? e.message : String(e)), 5);
  }
}

function servicio() {
  let pendiente = Buffer.alloc(0);
  const responder = (id, codigo, salida, error) => {
    const s = Buffer.from(salida, 'utf8'), e = Buffer.from(error, 'utf8');
    process.stdout.write(Buffer.concat([Buffer.from(id + ' ' + codigo + ' ' + s.length + ' ' + e.length + '\n'), s, e]));
  };
  process.stdin.on('data', (trozo) => {
    pendiente = pendiente.length ? Buffer.concat([pendiente, trozo]) : trozo;
    for (;;) {
      const fin = pendiente.indexOf(10);
      if (fin < 0) return;
      const campos = pendiente.subarray(0, fin).toString('latin1').split(' ');
      const id = campos[1];
      const largos = campos.slice(2).map(Number);
      if (campos[0] !== 'FIRMAR' || !/^[0-9]{1,20}$/.test(id || '') || largos.length !== 4 ||
          !largos.every((n) => Number.isSafeInteger(n) && n >= 0)) {
        process.stderr.write('Pedido de firma ilegible\n');
        process.exit(2);
      }
      const total = fin + 1 + largos.reduce((a, b) => a + b, 0);
      if (pendiente.length < total) return;
      const partes = [];
      for (let i = 0, desde = fin + 1; i < 4; desde += largos[i], i++) partes.push(pendiente.subarray(desde, desde + largos[i]));
      pendiente = pendiente.subarray(total);
      try {
        responder(id, 0, firmar(partes[0].toString('utf8'), Buffer.from(partes[2]), partes[1].toString('utf8'), partes[3]), '');
      } catch (e) {
        if (!(e instanceof Fallo)) throw e;
        responder(id, e.codigo, '', e.message);
      }
    }
  });
  process.stdin.on('end', () => process.exit(0));
}

// Whatever the libraries print must not mix with the replies.
console.log = console.info = console.debug = console.warn = console.error;
servicio();

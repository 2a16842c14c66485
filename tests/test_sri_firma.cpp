// Signing through the signer's worker: the real script signs all six
// documents (checked by xmlsec1 and the schemas), one worker serves document
// after document, and stand-in workers drive every failure path (a worker
// that ends, hangs or answers wrongly), the time limit, where the secrets
// travel and where the script and Node may come from.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/context.hpp"
#include "support/archivos.hpp"
#include "sri/firma.hpp"
#include "support/documentos_sri.hpp"
#include "support/fixture.hpp"
#include "support/proceso.hpp"

namespace pos {
namespace {

namespace fs = std::filesystem;

const std::string kClaveCertificado = "clave de prueba 123";
// Accented passwords open the older encryption; the signer cannot open a
// PBES2 file (what OpenSSL 3 writes by default) with one.
const std::string kClaveAcentos = "contraseña ñandú";

using test::leer_archivo;

void escribir(const fs::path& p, const std::string& s, fs::perms modo = fs::perms::owner_read | fs::perms::owner_write) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << s;
  fs::permissions(p, modo);
}

// Restores an environment variable when the test ends.
class Entorno {
 public:
  Entorno(const char* nombre, std::optional<std::string> valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    if (valor)
      ::setenv(nombre, valor->c_str(), 1);
    else
      ::unsetenv(nombre);
  }
  ~Entorno() {
    if (antes_)
      ::setenv(nombre_, antes_->c_str(), 1);
    else
      ::unsetenv(nombre_);
  }

 private:
  const char* nombre_;
  std::optional<std::string> antes_;
};

// Waits until `cond` holds, for at most `limite`; false when it never did.
bool esperar_que(const std::function<bool()>& cond, std::chrono::milliseconds limite = std::chrono::seconds(20)) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (!cond()) {
    if (std::chrono::steady_clock::now() >= fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The children of this process, each with its state letter from
// /proc/PID/stat ('Z' once it ended and waits to be reaped).
std::map<pid_t, char> hijos_de_este_proceso() {
  std::map<pid_t, char> r;
  DIR* d = ::opendir("/proc");
  if (!d) return r;
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto cierre = stat.rfind(')');
    if (cierre == std::string::npos) continue;
    std::istringstream resto(stat.substr(cierre + 1));
    char estado = 0;
    long padre = 0;
    if (resto >> estado >> padre && padre == ::getpid()) r[static_cast<pid_t>(std::atol(e->d_name))] = estado;
  }
  ::closedir(d);
  return r;
}

// The children running the signing script `script` (its path is the
// worker's one argument), dead or alive.
std::set<pid_t> trabajadores(const fs::path& script) {
  std::set<pid_t> r;
  for (const auto& [pid, estado] : hijos_de_este_proceso()) {
    (void)estado;
    std::string linea = leer_archivo(fs::path("/proc") / std::to_string(pid) / "cmdline");
    if (linea.find(script.string() + '\0') != std::string::npos) r.insert(pid);
  }
  return r;
}

bool reapeado(pid_t pid) { return ::kill(pid, 0) == -1 && errno == ESRCH; }

// The real signing script that the build puts beside the test programs.
fs::path script_real() { return carpeta_del_ejecutable() / "firma" / "firmar-xml.cjs"; }

// What a stand-in worker starts with: `pedidos(cb)` hands each request to
// cb(id, {raiz, clave, p12, xml}), `responder(id, codigo, xml, falla)`
// replies, as the real one does (see firma/firmar-xml.cjs).
const char* kPreludioTrabajador = R"('use strict';
const fs = require('fs');
let recibido = Buffer.alloc(0);
function pedidos(cb) {
  process.stdin.on('data', (t) => {
    recibido = Buffer.concat([recibido, t]);
    for (;;) {
      const fin = recibido.indexOf(10);
      if (fin < 0) return;
      const c = recibido.subarray(0, fin).toString().split(' ');
      const n = c.slice(2).map(Number);
      if (recibido.length < fin + 1 + n[0] + n[1] + n[2] + n[3]) return;
      const p = []; let d = fin + 1;
      for (const k of n) { p.push(recibido.subarray(d, d + k)); d += k; }
      recibido = recibido.subarray(d);
      cb(c[1], { raiz: p[0].toString(), clave: p[1].toString(), p12: p[2], xml: p[3].toString() });
    }
  });
  process.stdin.on('end', () => process.exit(0));
}
function responder(id, codigo, xml, falla) {
  const x = Buffer.from(xml), f = Buffer.from(falla);
  process.stdout.write(Buffer.concat([Buffer.from(id + ' ' + codigo + ' ' + x.length + ' ' + f.length + '\n'), x, f]));
}
)";

class FirmaSri : public ::testing::Test {
 protected:
  // One throw-away certificate for the whole suite: self-signed RSA 2048 in a
  // PKCS#12 protected by kClaveCertificado, made by openssl.
  static void SetUpTestSuite() {
    certificados_ = new test::TempDir();
    auto d = certificados_->path();
    Entorno clave("P12_CLAVE_PRUEBA", kClaveCertificado);
    auto r = test::ejecutar({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                             (d / "clave.pem").string(), "-out", (d / "cert.pem").string(), "-days", "2", "-subj",
                             "/CN=Firma de pruebas/O=Zarquentovila"});
    ASSERT_EQ(r.codigo, 0) << r.salida;
    r = test::ejecutar({"openssl", "pkcs12", "-export", "-inkey", (d / "clave.pem").string(), "-in",
                        (d / "cert.pem").string(), "-out", (d / "firma.p12").string(), "-passout",
                        "env:P12_CLAVE_PRUEBA"});
    ASSERT_EQ(r.codigo, 0) << r.salida;
    p12_ = leer_archivo(d / "firma.p12");
    // The same key in the older encryption most issued certificates still use.
    Entorno acentos("P12_CLAVE_PRUEBA", kClaveAcentos);
    r = test::ejecutar({"openssl", "pkcs12", "-export", "-inkey", (d / "clave.pem").string(), "-in",
                        (d / "cert.pem").string(), "-out", (d / "legado.p12").string(), "-certpbe", "PBE-SHA1-3DES",
                        "-keypbe", "PBE-SHA1-3DES", "-macalg", "sha1", "-passout", "env:P12_CLAVE_PRUEBA"});
    ASSERT_EQ(r.codigo, 0) << r.salida;
    p12_legado_ = leer_archivo(d / "legado.p12");
    cert_pem_ = (d / "cert.pem").string();
  }
  static void TearDownTestSuite() {
    delete certificados_;
    certificados_ = nullptr;
  }

  OpcionesFirma opciones() const {
    OpcionesFirma o;
    o.carpeta_log = dir_.path() / "log";
    return o;
  }
  Result<std::string> firmar(std::string_view xml, std::string_view p12, std::string_view clave,
                             std::string_view raiz, const OpcionesFirma& op) {
    return firmador_.firmar(xml, p12, clave, raiz, op);
  }
  Result<std::string> firmar(std::string_view xml, std::string_view raiz = "factura") {
    return firmar(xml, p12_, kClaveCertificado, raiz, opciones());
  }
  std::string log() const { return leer_archivo(dir_.path() / "log" / "sri_debug.log"); }
  // Files of the test's folder (the temporary and data folders of this
  // process and of the worker included) that hold the certificate or its
  // password: none, ever.
  std::vector<std::string> con_secretos() const {
    std::vector<std::string> r;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_.path(), ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string contenido = leer_archivo(it->path());
      if (contenido.find(p12_) != std::string::npos || contenido.find(kClaveCertificado) != std::string::npos)
        r.push_back(it->path().string());
    }
    return r;
  }
  // A stand-in worker: the prelude (pedidos, responder) and `js`.
  fs::path script(const std::string& nombre, const std::string& js) const {
    auto p = dir_.path() / "scripts" / (nombre + ".cjs");
    escribir(p, kPreludioTrabajador + js);
    return p;
  }

  static inline test::TempDir* certificados_ = nullptr;
  static inline std::string p12_, p12_legado_, cert_pem_;
  test::TempDir dir_;
  Entorno sin_script_{"ZARQUENTOVILA_FIRMA_SCRIPT", std::nullopt};
  // This process's and the worker's temporary and data folders are the
  // test's: whatever they write there, con_secretos reads.
  Entorno temporal_{"TMPDIR", (dir_.path() / "tmp").string()};
  bool con_tmp_ = fs::create_directories(dir_.path() / "tmp");
  Entorno datos_{"XDG_DATA_HOME", (dir_.path() / "datos").string()};
  Entorno sin_datos_windows_{"LOCALAPPDATA", std::nullopt};
  // Last, so that it stops its worker before the folders go.
  Firmador firmador_;
};

struct DocumentoFirmable {
  std::string raiz, xml, esquema;
};

std::vector<DocumentoFirmable> seis_documentos_firmables() {
  using namespace test;
  // The invoice's version and the purchase settlement's: their schemas do not
  // declare the signature element (the unsigned invoice is checked against
  // its schema in test_sri_xml).
  return {{"factura", generar_xml_factura(factura_con_lineas(5)), ""},
          {"notaCredito", generar_xml_nota_credito(nota_credito_prueba()), "NotaCredito_V1.1.0.xsd"},
          {"notaDebito", generar_xml_nota_debito(nota_debito_prueba()), "NotaDebito_V1.0.0.xsd"},
          {"comprobanteRetencion", generar_xml_comprobante_retencion(retencion_prueba()),
           "ComprobanteRetencion_V2.0.0.xsd"},
          {"guiaRemision", generar_xml_guia_remision(guia_prueba()), "GuiaRemision_V1.1.0.xsd"},
          {"liquidacionCompra", generar_xml_liquidacion_compra(liquidacion_prueba()), ""}};
}

TEST_F(FirmaSri, ComillasYApostrofos) {
  // In text they sign and verify; in an attribute value the signer cannot
  // canonicalise an apostrophe, and the script says so.
  auto f = test::factura_prueba();
  f.razonSocialComprador = "Ferretería D'Angelo & \"Hijos\" <Sur>";
  f.infoAdicional = {{"nota", "it's \"ok\""}, {"a > b", "x"}};
  auto firmado = firmar(generar_xml_factura(f), p12_, kClaveCertificado, "factura", opciones());
  ASSERT_TRUE(firmado) << firmado.error();
  auto ruta = dir_.path() / "comillas.xml";
  escribir(ruta, *firmado);
  auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", "factura", "--trusted-pem", cert_pem_, ruta.string()});
  EXPECT_EQ(v.codigo, 0) << v.salida;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(firmado->c_str()));
  EXPECT_EQ(std::string(doc.select_node("//razonSocialComprador").node().text().get()),
            "Ferretería D'Angelo & \"Hijos\" <Sur>");

  f.infoAdicional = {{"D'Angelo", "x"}};
  auto r = firmar(generar_xml_factura(f), p12_, kClaveCertificado, "factura", opciones());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Error en firma digital: No se puede firmar un atributo que contiene un apostrofo: "
            "<campoAdicional nombre=\"D&apos;Angelo\">");
}

std::string der_base64_de_pem(const std::string& pem) {
  std::string b64;
  std::istringstream in(pem);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("-----", 0) != 0) b64 += l;
  return b64;
}

TEST_F(FirmaSri, LosSeisDocumentosFirmadosVerificanConXmlsec1) {
  for (const auto& d : seis_documentos_firmables()) {
    SCOPED_TRACE(d.raiz);
    auto firmado = firmar(d.xml, p12_, kClaveCertificado, d.raiz, opciones());
    ASSERT_TRUE(firmado) << firmado.error();
    EXPECT_TRUE(con_secretos().empty());
    auto ruta = dir_.path() / (d.raiz + ".xml");
    escribir(ruta, *firmado);

    auto v = test::ejecutar(
        {"xmlsec1", "--verify", "--id-attr:id", d.raiz, "--trusted-pem", cert_pem_, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
    EXPECT_NE(v.salida.find("SignedInfo References (ok/all): 3/3"), std::string::npos) << v.salida;

    pugi::xml_document doc, original;
    ASSERT_TRUE(doc.load_string(firmado->c_str()));
    ASSERT_TRUE(original.load_string(d.xml.c_str()));
    auto raiz = doc.document_element();
    EXPECT_EQ(std::string(raiz.name()), d.raiz);
    // The signature covers the document and its signed properties, and
    // carries the certificate it was made with.
    EXPECT_TRUE(doc.select_node("//ds:Reference[@URI='#comprobante']"));
    EXPECT_TRUE(doc.select_node("//ds:Reference[@Type='http://uri.etsi.org/01903#SignedProperties']"));
    EXPECT_TRUE(doc.select_node("//xades:SignedProperties/xades:SignedSignatureProperties/xades:SigningTime"));
    EXPECT_EQ(std::string(doc.select_node("//ds:X509Certificate").node().text().get()),
              der_base64_de_pem(leer_archivo(cert_pem_)));
    // The document's values are those written, escaping and accents included.
    EXPECT_EQ(std::string(doc.select_node("//infoTributaria/razonSocial").node().text().get()),
              original.select_node("//infoTributaria/razonSocial").node().text().get());
    EXPECT_EQ(std::string(doc.select_node("//infoTributaria/dirMatriz").node().text().get()),
              "Av. Amazonas N34-45 y \"La Niña\"");

    if (!d.esquema.empty()) {
      auto x = test::ejecutar({"xmllint", "--noout", "--nonet", "--schema",
                               std::string(POS_SOURCE_DIR) + "/tests/xsd/" + d.esquema, ruta.string()});
      EXPECT_EQ(x.codigo, 0) << x.salida;
    }
  }
  auto l = log();
  EXPECT_NE(l.find("=== FIRMA: Iniciando firma via ec-sri-invoice-signer ==="), std::string::npos);
  EXPECT_NE(l.find("Root tag: comprobanteRetencion\n"), std::string::npos);
  EXPECT_NE(l.find("] FIRMA OK: XML firmado "), std::string::npos);
  EXPECT_EQ(l.find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSri, CertificadoConCifradoAntiguo) {
  auto firmado = firmar(generar_xml_factura(test::factura_prueba()), p12_legado_, kClaveAcentos, "factura", opciones());
  ASSERT_TRUE(firmado) << firmado.error();
  auto ruta = dir_.path() / "legado.xml";
  escribir(ruta, *firmado);
  auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", "factura", "--trusted-pem", cert_pem_, ruta.string()});
  EXPECT_EQ(v.codigo, 0) << v.salida;
}

TEST_F(FirmaSri, ClaveEquivocadaDaElErrorDelScript) {
  auto r = firmar(generar_xml_factura(test::factura_prueba()), p12_, "otra clave", "factura", opciones());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Error en firma digital: ", 0), 0u) << r.error();
  EXPECT_GT(r.error().size(), std::string("Error en firma digital: ").size());
  EXPECT_NE(log().find("ERROR firma Node.js (código 5): "), std::string::npos);
  EXPECT_TRUE(con_secretos().empty());
}

// Workers that end before they reply, whatever they were doing: the document
// in flight fails with what they said and how they ended.
TEST_F(FirmaSri, FallasDelScriptLleganComoTexto) {
  struct Caso {
    std::string nombre, js, error, en_log;
    std::size_t entrada = 100;
  };
  const std::string cerro = "Error en firma digital: el programa de firma se cerró mientras firmaba este documento (";
  const std::string repita = ". Intente de nuevo; si se repite, reinstale la aplicación.";
  const Caso casos[] = {
      {"sale_3", "process.stderr.write('  falla mala\\n'); process.exit(3);",
       cerro + "código de salida 3): falla mala" + repita, "terminó mientras firmaba (código de salida 3):   falla mala\n\n"},
      {"sale_1_callado", "process.exit(1);", cerro + "código de salida 1)" + repita,
       "terminó mientras firmaba (código de salida 1): \n"},
      {"cae_leyendo", "pedidos(() => { process.stderr.write('se cayó\\n'); process.exit(7); });",
       cerro + "código de salida 7): se cayó" + repita, "terminó mientras firmaba (código de salida 7): se cayó\n"},
      {"error_no_utf8", "process.stderr.write(Buffer.from([0x61, 0xff, 0x62])); process.exit(2);",
       cerro + "código de salida 2): a\uFFFDb" + repita, "(código de salida 2): a\uFFFDb\n"},
      {"muerto_por_senal", "process.kill(process.pid, 'SIGKILL');", cerro + "señal 9)" + repita,
       "terminó mientras firmaba (señal 9): \n"},
      // An exception nobody caught: Node prints where and a stack; the person
      // reads the error's own line.
      {"excepcion", "pedidos(() => { null.firmar(); });",
       cerro + "código de salida 1): TypeError: Cannot read properties of null (reading 'firmar')" + repita,
       "TypeError: Cannot read properties of null (reading 'firmar')\n    at "},
      // Dies without reading a large document: the write fails, the exit
      // status tells the story.
      {"no_lee", "process.stderr.write('sin leer'); process.exit(4);", cerro + "código de salida 4): sin leer" + repita,
       "(código de salida 4): sin leer", 4 << 20},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto ruta = script(c.nombre, c.js);
    Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", ruta.string());
    auto r = firmar(std::string(c.entrada, 'x'));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(r.error().tipo, TipoError::Interno);
    EXPECT_NE(log().find(c.en_log), std::string::npos) << log();
    EXPECT_TRUE(trabajadores(ruta).empty());  // reaped
  }
  EXPECT_TRUE(con_secretos().empty());
}

TEST_F(FirmaSri, ScriptQueNoLeeSeDetiene) {
  // It never reads its input, so a document larger than the pipe cannot
  // even be handed over: the limit stops it all the same.
  auto pid_archivo = dir_.path() / "pid";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("eterno", "fs.writeFileSync('" + pid_archivo.string() + "', String(process.pid));\n"
                             "setInterval(() => {}, 1000);")
                .string());
  auto op = opciones();
  op.limite = std::chrono::milliseconds(2500);
  auto r = firmar(std::string(4 << 20, 'x'), p12_, kClaveCertificado, "factura", op);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "La firma digital no terminó en 2.5 segundos y se detuvo. Intente de nuevo; si se repite, reinstale la "
            "aplicación.");
  auto pid = leer_archivo(pid_archivo);
  ASSERT_FALSE(pid.empty()) << "el script no llego a arrancar";
  EXPECT_NE(log().find("ERROR firma Node.js: sin respuesta en 2.5 s, proceso " + pid + " detenido\n"), std::string::npos);
  EXPECT_TRUE(reapeado(std::stoi(pid)));  // killed and reaped
}

TEST_F(FirmaSri, SalidaDelScriptTalCual) {
  // Echoes the document as the signed one: a large document, both ways,
  // must not stall.
  std::string grande = generar_xml_factura(test::factura_con_lineas(50));
  while (grande.size() < (3u << 20)) grande += grande;
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", script("eco", "pedidos((id, p) => responder(id, 0, p.xml, ''));").string());
  auto r = firmar(grande);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(*r == grande);
  EXPECT_NE(log().find("FIRMA OK: XML firmado " + std::to_string(grande.size()) + " bytes"), std::string::npos);

  Entorno e2("ZARQUENTOVILA_FIRMA_SCRIPT", script("blancos", "pedidos((id) => responder(id, 0, '  \\n', ''));").string());
  EXPECT_EQ(firmar("<a/>").value_or("?"), "  \n");
}

// Reads /proc/PID/`que` of a process.
std::string de_proc(pid_t pid, const char* que) { return leer_archivo(fs::path("/proc") / std::to_string(pid) / que); }

// The password and the certificate of a document stand nowhere but on the
// worker's pipe: not in its command line nor its environment (as the
// operating system shows them to any process of the user), not in a file it
// holds open, not in any file, not in our own environment; checked while a
// document is in flight and on the real signer between documents.
TEST_F(FirmaSri, ClaveYCertificadoSoloPorElTubo) {
  auto marca = dir_.path() / "en_curso";
  auto sigue = dir_.path() / "sigue";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("retenido", "process.stdin.once('data', () => fs.writeFileSync('" + marca.string() +
                                   "', String(process.pid)));\n"
                               "pedidos((id, p) => {\n"
                               "  const t = setInterval(() => { if (fs.existsSync('" + sigue.string() + "')) {\n"
                               "    clearInterval(t); responder(id, 0, '<firmado/>', ''); } }, 5);\n"
                               "});")
                .string());
  const std::string b64 = [&] {
    // The certificate as a program might pass it on a command line.
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string o;
    for (std::size_t i = 0; i + 2 < p12_.size(); i += 3) {
      uint32_t v = (uint8_t(p12_[i]) << 16) | (uint8_t(p12_[i + 1]) << 8) | uint8_t(p12_[i + 2]);
      for (int k = 18; k >= 0; k -= 6) o += t[(v >> k) & 63];
    }
    return o.substr(0, 64);
  }();
  auto sin_secretos = [&](pid_t pid, const std::string& cuando) {
    SCOPED_TRACE(cuando);
    for (const char* que : {"cmdline", "environ"}) {
      const std::string t = de_proc(pid, que);
      ASSERT_FALSE(t.empty()) << que;
      EXPECT_EQ(t.find(kClaveCertificado), std::string::npos) << que;
      EXPECT_EQ(t.find(p12_.substr(0, 64)), std::string::npos) << que;
      EXPECT_EQ(t.find(b64), std::string::npos) << que;
      EXPECT_EQ(t.find(".p12"), std::string::npos) << que;
    }
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", ec)) {
      auto destino = fs::read_symlink(fd.path(), ec);
      if (ec || !fs::is_regular_file(destino, ec)) continue;  // its pipes, /dev/null, ...
      EXPECT_EQ(leer_archivo(destino).find(p12_), std::string::npos) << destino;
    }
    EXPECT_TRUE(con_secretos().empty()) << ::testing::PrintToString(con_secretos());
    EXPECT_EQ(std::getenv("FIRMA_P12_PASSWORD"), nullptr);
  };

  Result<std::string> r;
  std::thread hilo([&] { r = firmar("<factura>ñ</factura>", "notaCredito"); });
  const bool en_curso = esperar_que([&] { return !leer_archivo(marca).empty(); });
  if (en_curso) sin_secretos(std::stoi(leer_archivo(marca)), "a mitad del documento");
  escribir(sigue, "");
  hilo.join();
  ASSERT_TRUE(en_curso) << "el documento nunca llegó al proceso";
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "<firmado/>");

  // The real signer, between two documents.
  {
    Entorno real("ZARQUENTOVILA_FIRMA_SCRIPT", std::nullopt);
    ASSERT_TRUE(firmar(generar_xml_factura(test::factura_prueba())));
    auto vivos = trabajadores(script_real());
    ASSERT_EQ(vivos.size(), 1u);
    sin_secretos(*vivos.begin(), "firmador real en espera");
  }
  EXPECT_EQ(log().find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSri, DosFirmasALaVezCadaUnaConSuRespuesta) {
  // Two documents asked for at once: the one worker signs them one after the
  // other, and each gets its own.
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("lento", "pedidos((id, p) => setTimeout(() => responder(id, 0, p.xml + process.pid, ''), 400));")
                .string());
  Result<std::string> a, b;
  std::thread t1([&] { a = firmar("<a/>"); });
  std::thread t2([&] { b = firmar("<b/>"); });
  t1.join();
  t2.join();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(a->substr(0, 4), "<a/>");
  EXPECT_EQ(b->substr(0, 4), "<b/>");
  EXPECT_EQ(a->substr(4), b->substr(4));  // the same process
}

TEST_F(FirmaSri, ScriptSoloJuntoAlEjecutableOPorLaVariable) {
  auto exe = dir_.path() / "app";
  fs::create_directories(exe);
  // Without any script: the not-found text, no process.
  auto op = opciones();
  op.carpeta_ejecutable = exe;
  const auto hijos_antes = hijos_de_este_proceso();
  auto r = firmar("<a/>", p12_, kClaveCertificado, "factura", op);
  EXPECT_EQ(r.error(), "No se encontró el programa de firma (firma/firmar-xml.cjs). Reinstale la aplicación.");
  EXPECT_EQ(hijos_de_este_proceso(), hijos_antes);
  EXPECT_TRUE(con_secretos().empty());

  // Scripts in the working directory are never taken.
  auto trabajo = dir_.path() / "trabajo";
  escribir(trabajo / "scripts" / "firmar-xml.cjs", "process.stdout.write('cwd');");
  escribir(trabajo / "firma" / "firmar-xml.cjs", "process.stdout.write('cwd');");
  auto antes = fs::current_path();
  fs::current_path(trabajo);
  EXPECT_FALSE(buscar_script_firma(exe));
  {
    Entorno rel("ZARQUENTOVILA_FIRMA_SCRIPT", "scripts/firmar-xml.cjs");  // relative: passed over
    EXPECT_FALSE(buscar_script_firma(exe));
  }
  fs::current_path(antes);

  // Beside the executable, in this order.
  escribir(exe / "scripts" / "firmar-xml.cjs", "");
  EXPECT_EQ(buscar_script_firma(exe), exe / "scripts" / "firmar-xml.cjs");
  escribir(dir_.path() / "firma" / "firmar-xml.cjs", "");
  EXPECT_EQ(buscar_script_firma(exe), dir_.path() / "firma" / "firmar-xml.cjs");
  escribir(exe / "resources" / "firma" / "firmar-xml.cjs", "");
  EXPECT_EQ(buscar_script_firma(exe), exe / "resources" / "firma" / "firmar-xml.cjs");
  escribir(exe / "firma" / "firmar-xml.cjs", "");
  EXPECT_EQ(buscar_script_firma(exe), exe / "firma" / "firmar-xml.cjs");
  {
    auto propio = script("propio", "");
    Entorno var("ZARQUENTOVILA_FIRMA_SCRIPT", propio.string());
    EXPECT_EQ(buscar_script_firma(exe), propio);
    Entorno falta("ZARQUENTOVILA_FIRMA_SCRIPT", (dir_.path() / "no-existe.cjs").string());
    EXPECT_EQ(buscar_script_firma(exe), exe / "firma" / "firmar-xml.cjs");
  }
  // The build puts the real one beside the test programs.
  EXPECT_EQ(buscar_script_firma(carpeta_del_ejecutable()), script_real());
}

TEST_F(FirmaSri, NodeJuntoAlEjecutableOEnElPathAbsoluto) {
  auto exe = dir_.path() / "app";
  auto trabajo = dir_.path() / "trabajo";
  const auto ejecutable = fs::perms::owner_all;
  escribir(trabajo / "node", "#!/bin/sh\necho intruso > intruso\n", ejecutable);
  escribir(trabajo / "bin" / "node", "#!/bin/sh\necho intruso > intruso\n", ejecutable);
  auto antes = fs::current_path();
  fs::current_path(trabajo);
  {
    // An empty entry, "." and a relative folder all mean the working directory.
    Entorno path("PATH", "::.:bin:/usr/bin:/bin");
    auto node = buscar_node(exe);
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->is_absolute());
    EXPECT_NE(node->parent_path(), trabajo);
    EXPECT_NE(node->parent_path(), trabajo / "bin");
  }
  fs::current_path(antes);

  // A node beside the executable comes first, and is what runs the script.
  auto marca = dir_.path() / "marca";
  escribir(exe / "firma" / "node", "#!/bin/sh\necho \"$1\" > '" + marca.string() + "'\nexec node \"$@\"\n", ejecutable);
  escribir(exe / "firma" / "firmar-xml.cjs",
           std::string(kPreludioTrabajador) + "pedidos((id) => responder(id, 0, '<ok/>', ''));");
  EXPECT_EQ(buscar_node(exe), exe / "firma" / "node");
  auto op = opciones();
  op.carpeta_ejecutable = exe;
  auto r = firmar("<a/>", p12_, kClaveCertificado, "factura", op);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "<ok/>");
  EXPECT_EQ(leer_archivo(marca), (exe / "firma" / "firmar-xml.cjs").string() + "\n");
  EXPECT_NE(log().find("Node bin: " + (exe / "firma" / "node").string() + "\n"), std::string::npos);
}

// The one worker kept running between documents: the real script serves
// them; stand-ins die, hang and answer wrongly.
class FirmaSriServicio : public FirmaSri {
 protected:
  // The worker of the last signing, from the log.
  pid_t ultimo_pid() const {
    const std::string l = log(), marca = "Firmador: pid ";
    auto i = l.rfind(marca);
    if (i == std::string::npos) return -1;
    return static_cast<pid_t>(std::stol(l.substr(i + marca.size())));
  }
};

TEST_F(FirmaSriServicio, DocumentosSeguidosPorElMismoProceso) {
  const auto xml = generar_xml_factura(test::factura_prueba());
  auto a = firmar(xml);
  ASSERT_TRUE(a) << a.error();
  const pid_t primero = ultimo_pid();
  ASSERT_GT(primero, 0);
  // A wrong password in between answers with the signer's text and leaves it
  // running for the next document.
  auto mal = firmar(xml, p12_, "otra clave", "factura", opciones());
  ASSERT_FALSE(mal);
  EXPECT_EQ(mal.error().rfind("Error en firma digital: ", 0), 0u) << mal.error();
  EXPECT_EQ(ultimo_pid(), primero);
  auto b = firmar(generar_xml_nota_credito(test::nota_credito_prueba()), "notaCredito");
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(ultimo_pid(), primero);
  EXPECT_NE(log().find("Firmador: pid " + std::to_string(primero) + " (en espera)\n"), std::string::npos);
  for (const auto& [raiz, firmado] : {std::pair{std::string("factura"), *a}, std::pair{std::string("notaCredito"), *b}}) {
    SCOPED_TRACE(raiz);
    auto ruta = dir_.path() / (raiz + ".xml");
    escribir(ruta, firmado);
    auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", raiz, "--trusted-pem", cert_pem_, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }
  // Neither a file of the certificate nor the password anywhere in the log.
  EXPECT_TRUE(con_secretos().empty());
  EXPECT_EQ(log().find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSriServicio, MuchosDocumentosPorUnSoloProceso) {
  // Two rounds of the six documents, each checked: one worker, started by
  // the first and alive after every one, signs them all.
  std::set<pid_t> vistos;
  int n = 0;
  for (int vuelta = 0; vuelta < 2; ++vuelta)
    for (const auto& d : seis_documentos_firmables()) {
      SCOPED_TRACE(d.raiz + " " + std::to_string(vuelta));
      auto firmado = firmar(d.xml, d.raiz);
      ASSERT_TRUE(firmado) << firmado.error();
      const auto vivos = trabajadores(script_real());
      ASSERT_EQ(vivos.size(), 1u) << "procesos del firmador tras el documento " << n;
      EXPECT_NE(hijos_de_este_proceso()[*vivos.begin()], 'Z');
      vistos.insert(vivos.begin(), vivos.end());
      auto ruta = dir_.path() / ("doc" + std::to_string(n++) + ".xml");
      escribir(ruta, *firmado);
      auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", d.raiz, "--trusted-pem", cert_pem_, ruta.string()});
      EXPECT_EQ(v.codigo, 0) << v.salida;
    }
  EXPECT_EQ(vistos.size(), 1u);
  EXPECT_EQ(vistos, std::set<pid_t>{ultimo_pid()});
}

TEST_F(FirmaSriServicio, ProcesoEnEsperaQueMurioSeReemplaza) {
  // Killed between two documents: nothing was in flight, so nothing fails;
  // the next document starts a fresh worker.
  const auto xml = generar_xml_factura(test::factura_prueba());
  ASSERT_TRUE(firmar(xml));
  const auto antes = trabajadores(script_real());
  ASSERT_EQ(antes.size(), 1u);
  const pid_t muerto = *antes.begin();
  EXPECT_EQ(muerto, ultimo_pid());
  ASSERT_EQ(::kill(muerto, SIGKILL), 0);
  ASSERT_TRUE(esperar_que([&] { return hijos_de_este_proceso()[muerto] == 'Z'; })) << "el proceso " << muerto << " no terminó";
  auto r = firmar(xml);
  ASSERT_TRUE(r) << r.error() << "\n" << log();
  EXPECT_NE(ultimo_pid(), muerto);
  EXPECT_NE(log().find("Firmador: el proceso " + std::to_string(muerto) +
                       " terminó mientras esperaba (señal 9), se inicia otro\n"),
            std::string::npos)
      << log();
  EXPECT_TRUE(reapeado(muerto));
  EXPECT_EQ(trabajadores(script_real()), std::set<pid_t>{ultimo_pid()});
}

class FirmaSriEnCurso : public FirmaSriServicio {
 protected:
  fs::path marca_ = dir_.path() / "en_curso";
  // A stand-in that holds back its reply to "<colgar/>" (after writing its
  // pid to `marca_`) and signs any other document with its pid.
  fs::path reteniente() const {
    return script("reteniente", "pedidos((id, p) => {\n"
                                "  if (p.xml === '<colgar/>') { fs.writeFileSync('" + marca_.string() +
                                    "', String(process.pid)); return; }\n"
                                "  responder(id, 0, '<firmado pid=\"' + process.pid + '\"/>', '');\n"
                                "});");
  }
  // The worker that holds "<colgar/>", once it does; -1 if it never does.
  pid_t esperar_en_curso() const {
    if (!esperar_que([&] { return !leer_archivo(marca_).empty(); })) return -1;
    return static_cast<pid_t>(std::stol(leer_archivo(marca_)));
  }
};

TEST_F(FirmaSriEnCurso, MuertoAMitadDeUnDocumentoFallaSoloEse) {
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", reteniente().string());
  auto op = opciones();
  op.limite = std::chrono::seconds(20);
  Result<std::string> colgado, siguiente;
  std::thread a([&] { colgado = firmar("<colgar/>", p12_, kClaveCertificado, "factura", op); });
  const pid_t pid = esperar_en_curso();
  // A second document asked for while the first is in flight waits its turn.
  std::thread b([&] { siguiente = firmar("<bien/>", p12_, kClaveCertificado, "factura", op); });
  if (pid > 0) ::kill(pid, SIGKILL);
  a.join();
  b.join();
  ASSERT_GT(pid, 0) << "el documento nunca llegó al proceso";
  ASSERT_FALSE(colgado);
  EXPECT_EQ(colgado.error(),
            "Error en firma digital: el programa de firma se cerró mientras firmaba este documento (señal 9). "
            "Intente de nuevo; si se repite, reinstale la aplicación.");
  EXPECT_NE(log().find("ERROR firma Node.js: el proceso " + std::to_string(pid) + " terminó mientras firmaba (señal 9)"),
            std::string::npos);
  EXPECT_TRUE(reapeado(pid));
  ASSERT_TRUE(siguiente) << siguiente.error();
  const pid_t nuevo = ultimo_pid();
  EXPECT_NE(nuevo, pid);
  EXPECT_EQ(*siguiente, "<firmado pid=\"" + std::to_string(nuevo) + "\"/>");
  // And the fresh worker goes on serving.
  EXPECT_EQ(firmar("<otro/>").value_or("?"), "<firmado pid=\"" + std::to_string(nuevo) + "\"/>");
}

TEST_F(FirmaSriEnCurso, ColgadoAlcanzaElLimiteYFallaSoloEse) {
  // The limit counts from when a document is handed to the worker: the one
  // that waited behind a hung document still has all of its own.
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", reteniente().string());
  auto op = opciones();
  op.limite = std::chrono::milliseconds(3000);
  Result<std::string> colgado, siguiente;
  std::thread a([&] { colgado = firmar("<colgar/>", p12_, kClaveCertificado, "factura", op); });
  const pid_t pid = esperar_en_curso();
  std::thread b([&] { siguiente = firmar("<bien/>", p12_, kClaveCertificado, "factura", op); });
  a.join();
  b.join();
  ASSERT_GT(pid, 0) << "el documento nunca llegó al proceso";
  ASSERT_FALSE(colgado);
  EXPECT_EQ(colgado.error(),
            "La firma digital no terminó en 3 segundos y se detuvo. Intente de nuevo; si se repite, reinstale la "
            "aplicación.");
  EXPECT_NE(log().find("ERROR firma Node.js: sin respuesta en 3 s, proceso " + std::to_string(pid) + " detenido\n"),
            std::string::npos);
  EXPECT_TRUE(reapeado(pid));
  ASSERT_TRUE(siguiente) << siguiente.error();
  EXPECT_NE(ultimo_pid(), pid);
  EXPECT_EQ(*siguiente, "<firmado pid=\"" + std::to_string(ultimo_pid()) + "\"/>");
}

TEST_F(FirmaSriServicio, FallasDelProcesoLleganComoTexto) {
  // Replies that say the document failed, and replies that are not replies
  // to this request (the worker is then stopped).
  struct Caso {
    std::string nombre, js, error, en_log;
    bool sigue_vivo;
  };
  const std::string ilegible =
      "Error en firma digital: el programa de firma dio una respuesta ilegible y se detuvo. Intente de nuevo; si se "
      "repite, reinstale la aplicación.";
  const Caso casos[] = {
      {"responde_falla", "pedidos((id) => responder(id, 5, '', 'mala\\n'));", "Error en firma digital: mala",
       "ERROR firma Node.js (código 5): mala\n", true},
      {"responde_vacio", "pedidos((id) => responder(id, 0, '', 'uy\\n'));",
       "La firma digital no genero resultado. Verifique el certificado P12.", "ERROR: XML firmado vacio. stderr: uy\n",
       true},
      {"utf8_invalido", "pedidos((id) => responder(id, 0, Buffer.from([0x3c, 0x61, 0xff, 0x3e]), ''));",
       "Error al leer el XML firmado: secuencia UTF-8 inválida en el byte 2", "", true},
      {"falla_no_utf8", "pedidos((id) => responder(id, 2, '', Buffer.from([0x61, 0xff, 0x62])));",
       "Error en firma digital: a\uFFFDb", "(código 2): a\uFFFDb\n", true},
      {"otro_pedido", "pedidos((id) => responder(Number(id) + 1, 0, '<x/>', ''));", ilegible, "respuesta ilegible",
       false},
      {"basura", "pedidos(() => process.stdout.write('hola, ¿qué tal?\\n'));", ilegible, "respuesta ilegible", false},
      {"sin_fin_de_linea", "pedidos(() => process.stdout.write('x'.repeat(500)));", ilegible, "respuesta ilegible",
       false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const auto ruta = script(c.nombre, c.js);
    Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", ruta.string());
    auto r = firmar("<factura/>");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_NE(log().find(c.en_log), std::string::npos) << log();
    EXPECT_EQ(trabajadores(ruta).size(), c.sigue_vivo ? 1u : 0u);
  }
}

TEST_F(FirmaSriServicio, RespuestaDeMasNoPasaPorLaDelSiguiente) {
  // A worker that answers each request twice, the second time a moment
  // later: each document still gets its own reply, never the earlier's.
  auto segundas = dir_.path() / "segundas";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("dos_veces", "pedidos((id, p) => { responder(id, 0, p.xml, '');\n"
                                "  setTimeout(() => { responder(id, 0, '<viejo/>', '');\n"
                                "    fs.appendFileSync('" + segundas.string() + "', id + '\\n'); }, 20); });")
                .string());
  int n = 0;
  for (const std::string xml : {"<uno/>", "<dos/>", "<tres/>"}) {
    SCOPED_TRACE(xml);
    auto r = firmar(xml);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*r, xml);
    // Its second reply sent before the next document is.
    ++n;
    ASSERT_TRUE(esperar_que([&] {
      const std::string hechas = leer_archivo(segundas);
      return std::count(hechas.begin(), hechas.end(), '\n') >= n;
    }));
  }
  const std::string l = log(), descartada = "respondió de más a un documento anterior; se descartó (1)";
  const auto primera = l.find(descartada);
  ASSERT_NE(primera, std::string::npos) << l;
  EXPECT_NE(l.find(descartada, primera + 1), std::string::npos) << l;
  // The same worker signed all three.
  EXPECT_EQ(l.find("(nuevo)"), l.rfind("(nuevo)"));
}

TEST_F(FirmaSriServicio, ProcesoQueNoRespondeSeDetiene) {
  auto pids = dir_.path() / "pids";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("mudo", "fs.appendFileSync('" + pids.string() + "', process.pid + '\\n');\npedidos(() => {});")
                .string());
  auto op = opciones();
  op.limite = std::chrono::milliseconds(1500);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    auto r = firmar("<factura/>", p12_, kClaveCertificado, "factura", op);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "La firma digital no terminó en 1.5 segundos y se detuvo. Intente de nuevo; si se repite, reinstale la "
              "aplicación.");
  }
  EXPECT_NE(log().find("ERROR firma Node.js: sin respuesta en 1.5 s, proceso "), std::string::npos);
  // Each attempt had a process of its own, killed and reaped.
  std::istringstream in(leer_archivo(pids));
  std::vector<pid_t> vistos;
  for (std::string l; std::getline(in, l);) vistos.push_back(static_cast<pid_t>(std::stol(l)));
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_NE(vistos[0], vistos[1]);
  for (pid_t p : vistos) EXPECT_TRUE(reapeado(p)) << p;
}

TEST_F(FirmaSriServicio, PedidoLlegaEnteroYLaClaveSoloPorElTubo) {
  // Replies with what it was given, as the signed document.
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("eco", R"(pedidos((id, p) => responder(id, 0, JSON.stringify({ id, argv: process.argv,
    entorno: Object.keys(process.env).filter((k) => process.env[k].includes(p.clave)),
    raiz: p.raiz, clave: p.clave, p12: p.p12.toString('base64'), xml: p.xml }), ''));)")
                .string());
  std::set<std::string> ids;
  for (const std::string& xml : {std::string("<factura>ñ\n\n0 0 0 0\n</factura>"), std::string(200000, 'x')}) {
    auto r = firmar(xml, p12_, kClaveCertificado, "guiaRemision", opciones());
    ASSERT_TRUE(r) << r.error();
    auto j = json::parse(*r);
    EXPECT_EQ(j["argv"].size(), 2u);  // node and the script
    EXPECT_TRUE(j["entorno"].empty());
    EXPECT_EQ(j["raiz"], "guiaRemision");
    EXPECT_EQ(j["clave"], kClaveCertificado);
    EXPECT_EQ(j["xml"], xml);
    EXPECT_EQ(j["p12"].get<std::string>().size(), ((p12_.size() + 2) / 3) * 4);
    ids.insert(j["id"].get<std::string>());
  }
  EXPECT_EQ(ids.size(), 2u);  // each request its own
  EXPECT_TRUE(con_secretos().empty());
  EXPECT_EQ(log().find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSriServicio, DosFirmasALaVezConElFirmadorReal) {
  const auto xml = generar_xml_factura(test::factura_prueba());
  Result<std::string> r[4];
  std::vector<std::thread> hilos;
  for (auto& x : r) hilos.emplace_back([&] { x = firmar(xml); });
  for (auto& h : hilos) h.join();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(r[i]) << r[i].error();
    auto ruta = dir_.path() / ("f" + std::to_string(i) + ".xml");
    escribir(ruta, *r[i]);
    auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", "factura", "--trusted-pem", cert_pem_, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }
  EXPECT_EQ(trabajadores(script_real()).size(), 1u);
}

TEST_F(FirmaSriServicio, ElProcesoTerminaConLaAplicacion) {
  // The installation's signer is one of its shared services: the worker
  // lives while the installation does and ends with it.
  const auto xml = generar_xml_factura(test::factura_prueba());
  pid_t pid = -1;
  {
    Context ctx;
    ASSERT_TRUE(ctx.servicio<Firmador>().firmar(xml, p12_, kClaveCertificado, "factura", opciones()));
    Context copia = ctx;  // a caller's context: the same signer
    ASSERT_TRUE(copia.servicio<Firmador>().firmar(xml, p12_, kClaveCertificado, "factura", opciones()));
    const auto vivos = trabajadores(script_real());
    ASSERT_EQ(vivos.size(), 1u);
    pid = *vivos.begin();
  }
  EXPECT_TRUE(reapeado(pid));
  EXPECT_TRUE(trabajadores(script_real()).empty());

  // Closing the application stops it at once and signs nothing more.
  ASSERT_TRUE(firmar(xml));
  const pid_t otro = ultimo_pid();
  firmador_.cerrar();
  EXPECT_TRUE(reapeado(otro));
  auto r = firmar(xml);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "La aplicación se está cerrando y ya no firma documentos. Vuelva a intentarlo cuando la abra de nuevo.");
  EXPECT_TRUE(trabajadores(script_real()).empty());
}

}  // namespace
}  // namespace pos

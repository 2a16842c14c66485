// Signing through the external script: the real script signs all six
// documents (checked by xmlsec1 and the schemas), and stand-in scripts drive
// every failure path, the time limit, the certificate's private copy and
// where the script and Node may come from.
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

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
    o.carpeta_privada = dir_.path() / "privado";
    o.carpeta_log = dir_.path() / "log";
    return o;
  }
  std::string log() const { return leer_archivo(dir_.path() / "log" / "sri_debug.log"); }
  // Files left in the private folder (none once a signing ends).
  std::vector<std::string> restos() const {
    std::vector<std::string> r;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_.path() / "privado", ec)) r.push_back(e.path().string());
    return r;
  }
  // A stand-in script named by ZARQUENTOVILA_FIRMA_SCRIPT.
  fs::path script(const std::string& nombre, const std::string& js) const {
    auto p = dir_.path() / "scripts" / (nombre + ".cjs");
    escribir(p, "'use strict';\nconst fs = require('fs');\n" + js);
    return p;
  }

  static inline test::TempDir* certificados_ = nullptr;
  static inline std::string p12_, p12_legado_, cert_pem_;
  test::TempDir dir_;
  Entorno sin_script_{"ZARQUENTOVILA_FIRMA_SCRIPT", std::nullopt};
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
  auto firmado = firmar_xml_sri(generar_xml_factura(f), p12_, kClaveCertificado, "factura", opciones());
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
  auto r = firmar_xml_sri(generar_xml_factura(f), p12_, kClaveCertificado, "factura", opciones());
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
    auto firmado = firmar_xml_sri(d.xml, p12_, kClaveCertificado, d.raiz, opciones());
    ASSERT_TRUE(firmado) << firmado.error();
    EXPECT_TRUE(restos().empty());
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
  auto firmado = firmar_xml_sri(generar_xml_factura(test::factura_prueba()), p12_legado_, kClaveAcentos, "factura", opciones());
  ASSERT_TRUE(firmado) << firmado.error();
  auto ruta = dir_.path() / "legado.xml";
  escribir(ruta, *firmado);
  auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", "factura", "--trusted-pem", cert_pem_, ruta.string()});
  EXPECT_EQ(v.codigo, 0) << v.salida;
}

TEST_F(FirmaSri, ClaveEquivocadaDaElErrorDelScript) {
  auto r = firmar_xml_sri(generar_xml_factura(test::factura_prueba()), p12_, "otra clave", "factura", opciones());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Error en firma digital: ", 0), 0u) << r.error();
  EXPECT_GT(r.error().size(), std::string("Error en firma digital: ").size());
  EXPECT_NE(log().find("ERROR firma Node.js (exit exit code: "), std::string::npos);
  EXPECT_TRUE(restos().empty());
}

TEST_F(FirmaSri, FallasDelScriptLleganComoTexto) {
  struct Caso {
    std::string nombre, js, error, en_log;
    std::size_t entrada = 100;
  };
  const Caso casos[] = {
      {"sale_3", "process.stderr.write('  falla mala\\n'); process.exit(3);", "Error en firma digital: falla mala",
       "ERROR firma Node.js (exit exit code: 3):   falla mala\n\n"},
      {"sale_1_callado", "process.exit(1);", "Error en firma digital: ", "ERROR firma Node.js (exit exit code: 1): \n"},
      {"vacio", "fs.readFileSync(0); process.stderr.write('nada');", 
       "La firma digital no genero resultado. Verifique el certificado P12.", "ERROR: XML firmado vacio. stderr: nada\n"},
      {"utf8_invalido", "fs.readFileSync(0); process.stdout.write(Buffer.from([0x3c, 0x61, 0xff, 0x3e]));",
       "Error al leer el XML firmado: secuencia UTF-8 inválida en el byte 2", ""},
      {"error_no_utf8", "process.stderr.write(Buffer.from([0x61, 0xff, 0x62])); process.exit(2);",
       "Error en firma digital: a\uFFFDb", "(exit exit code: 2): a\uFFFDb\n"},
      {"muerto_por_senal", "process.kill(process.pid, 'SIGKILL');", "Error en firma digital: ",
       "ERROR firma Node.js (exit signal: 9): \n"},
      // Dies without reading a large document: the write fails, the exit
      // status tells the story.
      {"no_lee", "process.stderr.write('sin leer'); process.exit(4);", "Error en firma digital: sin leer",
       "(exit exit code: 4): sin leer", 4 << 20},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", script(c.nombre, c.js).string());
    auto r = firmar_xml_sri(std::string(c.entrada, 'x'), p12_, kClaveCertificado, "factura", opciones());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_NE(log().find(c.en_log), std::string::npos) << log();
    EXPECT_TRUE(restos().empty());
  }
}

TEST_F(FirmaSri, ScriptQueNoTerminaSeDetiene) {
  auto pid_archivo = dir_.path() / "pid";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("eterno", "fs.writeFileSync(" + std::string("'") + pid_archivo.string() +
                                 "', String(process.pid)); setInterval(() => {}, 1000);")
                .string());
  auto op = opciones();
  op.limite = std::chrono::milliseconds(2500);
  auto r = firmar_xml_sri("<factura/>", p12_, kClaveCertificado, "factura", op);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "La firma digital no terminó en 2.5 segundos y se detuvo. Intente de nuevo; si se repite, reinstale la "
            "aplicación.");
  EXPECT_NE(log().find("ERROR firma Node.js: sin respuesta en 2.5 s, proceso detenido\n"), std::string::npos);
  EXPECT_TRUE(restos().empty());
  auto pid = leer_archivo(pid_archivo);
  ASSERT_FALSE(pid.empty()) << "el script no llego a arrancar";
  EXPECT_EQ(::kill(std::stoi(pid), 0), -1);  // killed and reaped
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(FirmaSri, SalidaDelScriptTalCual) {
  // Echoes its input while reading it: a large document must not stall.
  std::string grande = generar_xml_factura(test::factura_con_lineas(50));
  while (grande.size() < (3u << 20)) grande += grande;
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", script("eco", "process.stdin.pipe(process.stdout);").string());
  auto r = firmar_xml_sri(grande, p12_, kClaveCertificado, "factura", opciones());
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(*r == grande);
  EXPECT_NE(log().find("FIRMA OK: XML firmado " + std::to_string(grande.size()) + " bytes"), std::string::npos);

  Entorno e2("ZARQUENTOVILA_FIRMA_SCRIPT", script("blancos", "process.stdout.write('  \\n');").string());
  EXPECT_EQ(firmar_xml_sri("<a/>", p12_, kClaveCertificado, "factura", opciones()).value_or("?"), "  \n");
}

TEST_F(FirmaSri, CertificadoPrivadoYClaveSoloEnElEntorno) {
  auto informe = dir_.path() / "informe.json";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("inspector", "const p = process.argv[3];\n"
                                "fs.writeFileSync('" + informe.string() + "', JSON.stringify({\n"
                                "  argv: process.argv, clave: process.env.FIRMA_P12_PASSWORD,\n"
                                "  p12: fs.readFileSync(p).toString('base64'), modo: fs.statSync(p).mode & 0o777,\n"
                                "  entrada: fs.readFileSync(0, 'utf8') }));\n"
                                "process.stdout.write('<firmado/>');")
                .string());
  auto r = firmar_xml_sri("<factura>ñ</factura>", p12_, kClaveCertificado, "notaCredito", opciones());
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "<firmado/>");
  auto j = json::parse(leer_archivo(informe));
  ASSERT_EQ(j["argv"].size(), 4u);  // node, the script, the root tag, the certificate
  EXPECT_EQ(j["argv"][2], "notaCredito");
  fs::path copia = j["argv"][3].get<std::string>();
  EXPECT_EQ(copia.parent_path(), dir_.path() / "privado");
  EXPECT_NE(copia.filename().string(), "_temp_cert.p12");
  EXPECT_FALSE(fs::exists(copia));
  for (const auto& a : j["argv"]) EXPECT_EQ(a.get<std::string>().find(kClaveCertificado), std::string::npos);
  EXPECT_EQ(j["clave"], kClaveCertificado);
  EXPECT_EQ(j["modo"], 0600);
  EXPECT_EQ(j["entrada"], "<factura>ñ</factura>");
  EXPECT_EQ(j["p12"].get<std::string>().size(), ((p12_.size() + 2) / 3) * 4);
  EXPECT_EQ(std::getenv("FIRMA_P12_PASSWORD"), nullptr);
  auto modo_carpeta = fs::status(dir_.path() / "privado").permissions();
  EXPECT_EQ(modo_carpeta, fs::perms::owner_all);
  EXPECT_NE(log().find("P12 temp: " + copia.string() + "\n"), std::string::npos);
  EXPECT_EQ(log().find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSri, DosFirmasALaVezNoCompartenCertificado) {
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            script("lento", "fs.readFileSync(0); const p = process.argv[3];\n"
                            "setTimeout(() => { fs.accessSync(p); process.stdout.write(p); }, 400);")
                .string());
  Result<std::string> a, b;
  std::thread t1([&] { a = firmar_xml_sri("<a/>", p12_, kClaveCertificado, "factura", opciones()); });
  std::thread t2([&] { b = firmar_xml_sri("<b/>", p12_, kClaveCertificado, "factura", opciones()); });
  t1.join();
  t2.join();
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_NE(*a, *b);
  EXPECT_FALSE(fs::exists(*a));
  EXPECT_FALSE(fs::exists(*b));
}

TEST_F(FirmaSri, ScriptSoloJuntoAlEjecutableOPorLaVariable) {
  auto exe = dir_.path() / "app";
  fs::create_directories(exe);
  // Without any script: the not-found text, no process, no certificate copy.
  auto op = opciones();
  op.carpeta_ejecutable = exe;
  auto r = firmar_xml_sri("<a/>", p12_, kClaveCertificado, "factura", op);
  EXPECT_EQ(r.error(), "No se encontró el programa de firma (firma/firmar-xml.cjs). Reinstale la aplicación.");
  EXPECT_FALSE(fs::exists(dir_.path() / "privado" / "_temp_cert.p12"));
  EXPECT_TRUE(restos().empty());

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
  EXPECT_EQ(buscar_script_firma(carpeta_del_ejecutable()), carpeta_del_ejecutable() / "firma" / "firmar-xml.cjs");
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
  escribir(exe / "firma" / "firmar-xml.cjs", "require('fs').readFileSync(0); process.stdout.write('<ok/>');");
  EXPECT_EQ(buscar_node(exe), exe / "firma" / "node");
  auto op = opciones();
  op.carpeta_ejecutable = exe;
  auto r = firmar_xml_sri("<a/>", p12_, kClaveCertificado, "factura", op);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "<ok/>");
  EXPECT_EQ(leer_archivo(marca), (exe / "firma" / "firmar-xml.cjs").string() + "\n");
  EXPECT_NE(log().find("Node bin: " + (exe / "firma" / "node").string() + "\n"), std::string::npos);
}

// The signer kept running between documents (the real script serves them;
// stand-ins that read FIRMA_SERVICIO drive its failures).
class FirmaSriServicio : public FirmaSri {
 protected:
  // The signer's process of the last signing, from the log.
  pid_t ultimo_pid() const {
    const std::string l = log(), marca = "Servicio firma: pid ";
    auto i = l.rfind(marca);
    if (i == std::string::npos) return -1;
    return static_cast<pid_t>(std::stol(l.substr(i + marca.size())));
  }
  // A stand-in signer that serves documents with `js`, which sees `fs`.
  fs::path servicio(const std::string& nombre, const std::string& js) const {
    return script(nombre, "if (process.env.FIRMA_SERVICIO === '1') {\n" + js + "\n}\n");
  }
};

TEST_F(FirmaSriServicio, DocumentosSeguidosPorElMismoProceso) {
  const auto xml = generar_xml_factura(test::factura_prueba());
  auto a = firmar_xml_sri(xml, p12_, kClaveCertificado, "factura", opciones());
  ASSERT_TRUE(a) << a.error();
  const pid_t primero = ultimo_pid();
  ASSERT_GT(primero, 0);
  // A wrong password in between answers with the signer's text and leaves it
  // running for the next document.
  auto mal = firmar_xml_sri(xml, p12_, "otra clave", "factura", opciones());
  ASSERT_FALSE(mal);
  EXPECT_EQ(mal.error().rfind("Error en firma digital: ", 0), 0u) << mal.error();
  EXPECT_EQ(ultimo_pid(), primero);
  auto b = firmar_xml_sri(generar_xml_nota_credito(test::nota_credito_prueba()), p12_, kClaveCertificado,
                          "notaCredito", opciones());
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(ultimo_pid(), primero);
  EXPECT_NE(log().find("Servicio firma: pid " + std::to_string(primero) + " (en espera)\n"), std::string::npos);
  for (const auto& [raiz, firmado] : {std::pair{std::string("factura"), *a}, std::pair{std::string("notaCredito"), *b}}) {
    SCOPED_TRACE(raiz);
    auto ruta = dir_.path() / (raiz + ".xml");
    escribir(ruta, firmado);
    auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", raiz, "--trusted-pem", cert_pem_, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }
  // Neither a file of the certificate nor the password anywhere in the log.
  EXPECT_TRUE(restos().empty());
  EXPECT_EQ(log().find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSriServicio, ProcesoEnEsperaQueMurioSeReemplaza) {
  const auto xml = generar_xml_factura(test::factura_prueba());
  ASSERT_TRUE(firmar_xml_sri(xml, p12_, kClaveCertificado, "factura", opciones()));
  const pid_t muerto = ultimo_pid();
  ASSERT_EQ(::kill(muerto, SIGKILL), 0);
  auto r = firmar_xml_sri(xml, p12_, kClaveCertificado, "factura", opciones());
  ASSERT_TRUE(r) << r.error();
  EXPECT_NE(ultimo_pid(), muerto);
  EXPECT_NE(log().find("Servicio firma: el proceso en espera terminó (signal: 9), se inicia otro\n"), std::string::npos);
  EXPECT_EQ(::kill(muerto, 0), -1);  // reaped
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(FirmaSriServicio, FallasDelProcesoLleganComoTexto) {
  struct Caso {
    std::string nombre, js, error, en_log;
  };
  const Caso casos[] = {
      {"cae_leyendo", "process.stdin.on('data', () => { process.stderr.write('se cayó\\n'); process.exit(7); });",
       "Error en firma digital: se cayó", "ERROR firma Node.js (exit exit code: 7): se cayó\n"},
      {"cae_sin_leer", "process.stderr.write('no arranca'); process.exit(3);", "Error en firma digital: no arranca",
       "ERROR firma Node.js (exit exit code: 3): no arranca\n"},
      {"muerto_por_senal", "process.kill(process.pid, 'SIGKILL');", "Error en firma digital: ",
       "ERROR firma Node.js (exit signal: 9): \n"},
      {"responde_falla",
       "process.stdin.on('data', () => process.stdout.write('5 0 6\\nmala\\n\\n'));", "Error en firma digital: mala",
       "ERROR firma Node.js (exit exit code: 5): mala\n"},
      {"responde_vacio", "process.stdin.on('data', () => process.stdout.write('0 0 3\\nuy\\n'));",
       "La firma digital no genero resultado. Verifique el certificado P12.", "ERROR: XML firmado vacio. stderr: uy\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT", servicio(c.nombre, c.js).string());
    auto r = firmar_xml_sri("<factura/>", p12_, kClaveCertificado, "factura", opciones());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
    EXPECT_NE(log().find(c.en_log), std::string::npos) << log();
  }
}

TEST_F(FirmaSriServicio, ProcesoQueNoRespondeSeDetiene) {
  auto pids = dir_.path() / "pids";
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            servicio("mudo", "fs.appendFileSync('" + pids.string() + "', process.pid + '\\n');\n"
                             "process.stdin.on('data', () => {});")
                .string());
  auto op = opciones();
  op.limite = std::chrono::milliseconds(1500);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    auto r = firmar_xml_sri("<factura/>", p12_, kClaveCertificado, "factura", op);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(),
              "La firma digital no terminó en 1.5 segundos y se detuvo. Intente de nuevo; si se repite, reinstale la "
              "aplicación.");
  }
  EXPECT_NE(log().find("ERROR firma Node.js: sin respuesta en 1.5 s, proceso detenido\n"), std::string::npos);
  // Each attempt had a process of its own, killed and reaped.
  std::istringstream in(leer_archivo(pids));
  std::vector<pid_t> vistos;
  for (std::string l; std::getline(in, l);) vistos.push_back(static_cast<pid_t>(std::stol(l)));
  ASSERT_EQ(vistos.size(), 2u);
  EXPECT_NE(vistos[0], vistos[1]);
  for (pid_t p : vistos) EXPECT_EQ(::kill(p, 0), -1) << p;
}

TEST_F(FirmaSriServicio, PedidoLlegaEnteroYLaClaveSoloPorElTubo) {
  // Replies with what it was given, as the signed document.
  Entorno e("ZARQUENTOVILA_FIRMA_SCRIPT",
            servicio("eco", R"(let b = Buffer.alloc(0);
process.stdin.on('data', (t) => {
  b = Buffer.concat([b, t]);
  const fin = b.indexOf(10);
  if (fin < 0) return;
  const n = b.subarray(0, fin).toString().split(' ').slice(1).map(Number);
  if (b.length < fin + 1 + n[0] + n[1] + n[2] + n[3]) return;
  const p = []; let d = fin + 1;
  for (const k of n) { p.push(b.subarray(d, d + k)); d += k; }
  b = b.subarray(d);
  const o = Buffer.from(JSON.stringify({ argv: process.argv, entorno: process.env.FIRMA_P12_PASSWORD || null,
    raiz: p[0].toString(), clave: p[1].toString(), p12: p[2].toString('base64'), xml: p[3].toString() }));
  process.stdout.write(Buffer.concat([Buffer.from('0 ' + o.length + ' 0\n'), o]));
});)")
                .string());
  for (const std::string& xml : {std::string("<factura>ñ\n\n0 0 0\n</factura>"), std::string(200000, 'x')}) {
    auto r = firmar_xml_sri(xml, p12_, kClaveCertificado, "guiaRemision", opciones());
    ASSERT_TRUE(r) << r.error();
    auto j = json::parse(*r);
    EXPECT_EQ(j["argv"].size(), 2u);  // node and the script
    EXPECT_TRUE(j["entorno"].is_null());
    EXPECT_EQ(j["raiz"], "guiaRemision");
    EXPECT_EQ(j["clave"], kClaveCertificado);
    EXPECT_EQ(j["xml"], xml);
    EXPECT_EQ(j["p12"].get<std::string>().size(), ((p12_.size() + 2) / 3) * 4);
  }
  EXPECT_TRUE(restos().empty());
  EXPECT_EQ(log().find(kClaveCertificado), std::string::npos);
}

TEST_F(FirmaSriServicio, DosFirmasALaVezConElFirmadorReal) {
  const auto xml = generar_xml_factura(test::factura_prueba());
  Result<std::string> r[4];
  std::vector<std::thread> hilos;
  for (auto& x : r) hilos.emplace_back([&] { x = firmar_xml_sri(xml, p12_, kClaveCertificado, "factura", opciones()); });
  for (auto& h : hilos) h.join();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(r[i]) << r[i].error();
    auto ruta = dir_.path() / ("f" + std::to_string(i) + ".xml");
    escribir(ruta, *r[i]);
    auto v = test::ejecutar({"xmlsec1", "--verify", "--id-attr:id", "factura", "--trusted-pem", cert_pem_, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }
}

}  // namespace
}  // namespace pos

// The tax authority's web services against a fake of ours over HTTPS: every
// kind of answer, lost connections, stalls, error pages, prefixed and nested
// tags; the tag reader; and the electronic-document log.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "support/archivos.hpp"
#include "fakes/fake_sri.hpp"
#include "sri/soap/bitacora.hpp"
#include "sri/soap/cliente_sri.hpp"
#include "sri/soap/lector_respuesta.hpp"
#include "support/fixture.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

using test::AccionSri;
using test::FakeSri;

using test::leer_archivo;

// ---------------------------------------------------------------- tag reader

TEST(LectorRespuestaSri, ValoresDeEtiquetas) {
  // An absent tag is nullopt and a present but empty one is "". The difference matters further on,
  // where an empty message stays empty and a missing one gets a default text.
  struct Caso {
    std::string nombre, respuesta, etiqueta;
    std::optional<std::string> valor;
  };
  // The value runs from the opening tag to the first matching closing tag, so a mensaje nested in
  // a mensaje yields the inner markup cut short, as in "anidado". A tag with attributes or in
  // another case is not found, a prefixed one is, and a plain opening without a plain closing
  // falls back to the prefixed pair. Blanks around the value go, while entities and CDATA stay as
  // they are.
  const Caso casos[] = {
      {"simple", "<a><estado>RECIBIDA</estado></a>", "estado", "RECIBIDA"},
      {"recorta", "<estado>\n   RECIBIDA \t\n</estado>", "estado", "RECIBIDA"},
      {"vacio", "<x><estado></estado></x>", "estado", ""},
      {"solo_blancos", "<estado>  \n </estado>", "estado", ""},
      {"ausente", "<x><otro>1</otro></x>", "estado", std::nullopt},
      {"prefijo", "<ns2:estado>AUTORIZADO</ns2:estado>", "estado", "AUTORIZADO"},
      {"prefijo_largo", "<soap:Body><abc:numeroAutorizacion> 123 </abc:numeroAutorizacion>", "numeroAutorizacion",
       "123"},
      {"con_atributos", "<estado xml:lang=\"es\">X</estado>", "estado", std::nullopt},
      {"primero_de_dos", "<estado>PRIMERO</estado><estado>SEGUNDO</estado>", "estado", "PRIMERO"},
      {"anidado", "<mensaje><identificador>43</identificador><mensaje>CLAVE</mensaje><tipo>E</tipo></mensaje>",
       "mensaje", "<identificador>43</identificador><mensaje>CLAVE"},
      {"cierre_prefijado_primero", "</ns2:estado><ns2:estado>X", "estado", std::nullopt},
      {"sin_cierre_plano_usa_prefijo", "<estado>X <p:estado>Y</p:estado>", "estado", "Y"},
      {"sin_cierre", "<estado>X", "estado", std::nullopt},
      {"entidades_sin_decodificar", "<mensaje>A &amp; B &lt;c&gt;</mensaje>", "mensaje", "A &amp; B &lt;c&gt;"},
      {"cdata_intacto", "<comprobante><![CDATA[<f/>]]></comprobante>", "comprobante", "<![CDATA[<f/>]]>"},
      {"no_xml", "Internal Server Error", "estado", std::nullopt},
      {"mayusculas_distintas", "<Estado>X</Estado>", "estado", std::nullopt},
  };
  for (const auto& c : casos) EXPECT_EQ(extraer_valor_tag_xml(c.respuesta, c.etiqueta), c.valor) << c.nombre;
}

TEST(LectorRespuestaSri, MensajeLegibleSinMarcado) {
  struct Caso {
    std::string valor, legible;
  };
  // The first two inputs are what the tag reader returns for nested messages: everything up to the
  // inner opening tag is dropped, with or without a prefix. Entities are decoded after the markup
  // is told apart, so an escaped &lt;script&gt; survives as text while a real <b> goes. Both
  // numeric forms, decimal 241 and hexadecimal F1, give ñ, and an unknown entity or a lone "&" is
  // left alone.
  const Caso casos[] = {
      {"<identificador>43</identificador><mensaje>CLAVE ACCESO REGISTRADA", "CLAVE ACCESO REGISTRADA"},
      {"<identificador>39</identificador><ns2:mensaje>FIRMA INVALIDA", "FIRMA INVALIDA"},
      {"ERROR SECUENCIAL REGISTRADO", "ERROR SECUENCIAL REGISTRADO"},
      {"El campo <b>ruc</b>\n   no es valido", "El campo ruc no es valido"},
      {"Valor &lt;script&gt; &amp; &quot;x&quot; &apos;y&apos; &#241;&#xF1;", "Valor <script> & \"x\" 'y' ññ"},
      {"<![CDATA[texto <con> marcas]]>", "texto <con> marcas"},
      {"antes<!-- nota -->despues", "antesdespues"},
      {"&desconocida; & suelto", "&desconocida; & suelto"},
      {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(texto_legible_sri(c.valor, "mensaje"), c.legible) << c.valor;
}

// ---------------------------------------------------------------- log

TEST(BitacoraSri, EntradasConSelloDeTiempo) {
  test::TempDir dir;
  // Two levels that do not exist yet, so the first entry also has to create the folders.
  auto carpeta = dir.path() / "nueva" / "ZarquentovilaPOS";
  escribir_log_sri(carpeta, "primera");
  // An empty text still makes an entry: its stamp, a blank and the line end.
  escribir_log_sri(carpeta, "");
  escribir_log_sri(carpeta, "Body:\n<a>\n</a>");
  auto texto = leer_archivo(carpeta / "sri_debug.log");
  // regex_match must cover the whole file, so an extra line or a changed order fails as well. An
  // entry of several lines has one stamp, on its first line.
  std::regex forma(
      R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] primera\n)"
      R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] \n)"
      R"(\[\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3}\] Body:\n<a>\n</a>\n)");
  EXPECT_TRUE(std::regex_match(texto, forma)) << texto;
  struct stat st{};
  ASSERT_EQ(::stat((carpeta / "sri_debug.log").c_str(), &st), 0);
  // The mask leaves the permission bits: read and write for the owner, nothing for group or
  // others, since the log can hold customers' data.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder that cannot be made: the call returns and nothing is written.
  std::ofstream(dir.path() / "archivo") << "x";
  // "archivo" is a regular file, so no folder can be created below it. A log that cannot be
  // written must not stop the caller, which gets neither an exception nor a result.
  escribir_log_sri(dir.path() / "archivo" / "sub", "perdida");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "archivo" / "sub"));
}

// A document's XML carries the customer's name, identification and e-mail:
// the log keeps its type, access key and size, and the XML only while the
// detailed log is on.
TEST(BitacoraSri, ElXmlSoloConElRegistroDetallado) {
  test::TempDir dir;
  const std::string xml = "<factura><razonSocialComprador>María Pérez</razonSocialComprador>"
                          "<identificacionComprador>1712345678</identificacionComprador></factura>";
  escribir_xml_log_sri(dir.path(), false, "factura", "1612202601", xml);
  auto texto = leer_archivo(dir.path() / "sri_debug.log");
  // The size is in bytes, not characters, so each accented letter of the name counts as two. The
  // leading "] " is the end of the time stamp and ties the match to the start of an entry.
  EXPECT_NE(texto.find("] XML factura sin firma: clave=1612202601 (" + std::to_string(xml.size()) + " bytes)\n"),
            std::string::npos)
      << texto;
  for (const char* dato : {"María Pérez", "1712345678", "<factura>"}) EXPECT_EQ(texto.find(dato), std::string::npos) << dato;
  // Appended to the same file, hence the search for the colon after "bytes)", which the short form
  // does not have.
  escribir_xml_log_sri(dir.path(), true, "factura", "1612202601", xml);
  EXPECT_NE(leer_archivo(dir.path() / "sri_debug.log").find(" bytes):\n" + xml + "\n"), std::string::npos);
}

// The log never grows past its cap: the entry that would pass it first moves
// the file to sri_debug.log.1, replacing the former one.
TEST(BitacoraSri, RotaAlLlegarAlLimite) {
  test::TempDir dir;
  // An entry here takes 128 bytes: 26 for the stamp and its blank, 101 of text and the line end.
  // Seven make 896 and an eighth would reach 1024, so the file moves before entries 8, 15, 22 and
  // 29.
  fijar_limite_log_sri(1000);
  const std::string linea(100, 'a');
  for (int i = 0; i < 30; ++i) escribir_log_sri(dir.path(), linea + std::to_string(i % 10));
  // The limit is set without naming a folder, so it would also hold for the logs of later tests;
  // it is set back before the checks, as a failed ASSERT would leave the test early.
  fijar_limite_log_sri(0);
  const auto actual = dir.path() / "sri_debug.log";
  auto anterior = actual;
  anterior += ".1";
  ASSERT_TRUE(std::filesystem::exists(anterior));
  EXPECT_LE(std::filesystem::file_size(actual), 1000u);
  EXPECT_LE(std::filesystem::file_size(anterior), 1000u);
  // The moved file holds seven entries, 896 bytes: the log is used nearly up to its cap before it
  // moves.
  EXPECT_GT(std::filesystem::file_size(anterior), 800u);
  // The last of the 30 entries is number 29, so its text ends in 9.
  EXPECT_NE(leer_archivo(actual).find(linea + "9\n"), std::string::npos) << "the last entry is in the current file";
  std::size_t archivos = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++archivos;
  // Four moves have taken place, yet there is a single older file, because each move replaces the
  // one before.
  EXPECT_EQ(archivos, 2u);
}

// ---------------------------------------------------------------- exchanges

const std::string kClaveAcceso = "1612202601179001234500110010020000001231234567813";
const std::string kFecha = "2026-12-16T10:21:33-05:00";

AccionSri ok(const std::string& cuerpo) { return AccionSri::responder(cuerpo); }
AccionSri recibida(const std::string& prefijo = "") { return ok(FakeSri::respuesta_recepcion("RECIBIDA", prefijo)); }
AccionSri autorizado(const std::string& prefijo = "") {
  return ok(FakeSri::respuesta_autorizacion("AUTORIZADO", kClaveAcceso, kFecha, "", prefijo));
}
// While the document is in process the answer has neither number nor date.
AccionSri en_proceso() { return ok(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")); }
// A web server's error page: it has none of the tags the client looks for, so it tells nothing
// about the document.
AccionSri pagina_500() {
  return AccionSri::responder("<html><body><h1>500 Internal Server Error</h1></body></html>", 500, "text/html");
}

// Runs the client against a local HTTPS fake. Tests queue the fake's answers first and then call
// the client; the requests it made, the waits it asked for and its log are kept in the members for
// checking.
class SoapSri : public ::testing::Test {
 protected:
  ServiciosSri servicios() {
    ServiciosSri s;
    // Both environments lead to the same fake; the test about choosing the service replaces one of
    // them.
    s.url_pruebas = s.url_produccion = sri_.url();
    // The client verifies the server's certificate, so it has to be given the fake's own authority
    // or no request would get through.
    s.archivo_ca = sri_.archivo_ca();
    s.limite_envio = std::chrono::milliseconds(3000);
    s.limite_consulta = std::chrono::milliseconds(3000);
    // Notes the wait and goes on at once, so retries take no real time. Calling seguir is what
    // continues the exchange: without it the next attempt would not be made. The lambda holds this
    // fixture's pointer, so the returned settings must not outlive the test.
    s.esperar = [this](std::chrono::seconds d, std::function<void()> seguir) {
      esperas_.push_back(static_cast<int>(d.count()));
      seguir();
    };
    s.carpeta_log = dir_.path();
    s.log_detallado = true;  // these exchanges are read back from the detailed log
    return s;
  }
  Result<RespuestaSri> enviar(const std::string& ambiente = "pruebas") {
    return enviar_comprobante_sri(servicios(), kFirmado, kClaveAcceso, ambiente);
  }
  // The file grows during a test, so this returns the entries of all calls made so far.
  std::string log() const { return leer_archivo(dir_.path() / "sri_debug.log"); }
  std::size_t polls() const { return sri_.peticiones_a(kSriRutaAutorizacion); }
  std::size_t recepciones() const { return sri_.peticiones_a(kSriRutaRecepcion); }

  // Accented letters, a euro sign, an entity and a final line end: any re-encoding, escaping or
  // trimming on the way would show in the byte comparison.
  const std::string kFirmado = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<factura id=\"comprobante\">"
                               "<razonSocial>Ñandú &amp; Cía \xE2\x82\xAC</razonSocial><ds:Signature/></factura>\n";
  test::TempDir dir_;
  FakeSri sri_;
  // The seconds of each wait asked for, in order, those of reception and of authorisation
  // together.
  std::vector<int> esperas_;
};

// With the detailed log off (the default), the SRI's answers, which carry
// the authorised document, are logged by their size only.
TEST_F(SoapSri, SinRegistroDetalladoLasRespuestasSoloPorTamano) {
  sri_.recepcion(recibida());
  sri_.autorizacion(autorizado());
  auto s = servicios();
  s.log_detallado = false;
  ASSERT_TRUE(enviar_comprobante_sri(s, kFirmado, kClaveAcceso, "pruebas"));
  // The send has used up the first answer, so the query needs one of its own.
  sri_.autorizacion(autorizado());
  ASSERT_TRUE(consultar_autorizacion_sri(s, kClaveAcceso, "pruebas"));
  auto l = log();
  EXPECT_NE(l.find("] Clave acceso: " + kClaveAcceso + "\n"), std::string::npos);
  EXPECT_NE(l.find("] Body recepcion completo: "), std::string::npos) << l;
  EXPECT_NE(l.find("] Body autorizacion intento 1: "), std::string::npos) << l;
  EXPECT_NE(l.find("] Respuesta consulta: "), std::string::npos) << l;
  // Neither the signed document nor any reply starts with its XML header in the log, although the
  // key and the sizes are there.
  EXPECT_EQ(l.find("<?xml"), std::string::npos) << l;
  EXPECT_EQ(l.find("Ñandú"), std::string::npos) << l;
}

TEST_F(SoapSri, RecibidaYAutorizadaAlPrimerIntento) {
  sri_.recepcion(recibida());
  sri_.autorizacion(autorizado());
  auto r = enviar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->autorizado);
  EXPECT_EQ(r->estado, "AUTORIZADO");
  EXPECT_EQ(r->clave_acceso, kClaveAcceso);
  // Number and key are equal because the fake was given the same value for both.
  EXPECT_EQ(r->numero_autorizacion, kClaveAcceso);
  EXPECT_EQ(r->fecha_autorizacion, kFecha);
  EXPECT_EQ(r->mensaje, "Factura autorizada correctamente");
  // The first authorisation query goes out right after reception, without a wait; waits come
  // between attempts.
  EXPECT_TRUE(esperas_.empty());

  auto pet = sri_.peticiones();
  ASSERT_EQ(pet.size(), 2u);
  for (const auto& p : pet) {
    EXPECT_EQ(p.metodo, "POST");
    EXPECT_EQ(p.cabecera("content-type"), "text/xml; charset=utf-8");
    // The header is not sent at all, which differs from sending it empty.
    EXPECT_FALSE(p.cabecera("soapaction"));
  }
  EXPECT_EQ(pet[0].ruta, "/comprobantes-electronicos-ws/RecepcionComprobantesOffline");
  const std::string inicio =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ec=\"http://ec.gob.sri.ws.recepcion\">"
      "<soapenv:Header/><soapenv:Body><ec:validarComprobante><xml>";
  const std::string fin = "</xml></ec:validarComprobante></soapenv:Body></soapenv:Envelope>";
  const auto& cuerpo = pet[0].cuerpo;
  // Stops on a mismatch, because the lines below cut the body by the lengths of this start and
  // end, and what is left must be just the Base64 text.
  ASSERT_EQ(cuerpo.rfind(inicio, 0), 0u) << cuerpo;
  ASSERT_EQ(cuerpo.substr(cuerpo.size() - fin.size()), fin);
  auto b64 = cuerpo.substr(inicio.size(), cuerpo.size() - inicio.size() - fin.size());
  // Many encoders break lines at 64 or 76 characters; here the text must be one unbroken run.
  EXPECT_EQ(b64.find_first_of("\r\n "), std::string::npos);
  auto decodificado = decodificar_base64(b64);
  ASSERT_TRUE(decodificado) << decodificado.error();
  EXPECT_TRUE(*decodificado == kFirmado);  // byte for byte

  EXPECT_EQ(pet[1].ruta, "/comprobantes-electronicos-ws/AutorizacionComprobantesOffline");
  EXPECT_EQ(pet[1].cuerpo,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
            "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ec=\"http://ec.gob.sri.ws.autorizacion\">"
            "<soapenv:Header/><soapenv:Body><ec:autorizacionComprobante><claveAccesoComprobante>" +
                kClaveAcceso + "</claveAccesoComprobante></ec:autorizacionComprobante></soapenv:Body></soapenv:Envelope>");

  auto l = log();
  // Entries are matched with the end of their stamp, "] ", and mostly with their line end, so that
  // both ends are fixed. Some("...") and None are literally how the log writes a value that is
  // present or absent.
  for (const std::string& entrada : std::vector<std::string>{
       "] ========== INICIO EMISION SRI ==========\n", "] Clave acceso: " + kClaveAcceso + "\n", "] Ambiente: pruebas\n",
        "] XML firmado longitud: " + std::to_string(kFirmado.size()) + " bytes\n",
        "] PASO 1: Enviando a recepcion: " + sri_.url() + kSriRutaRecepcion + "\n",
        "] Respuesta HTTP recepcion: 200 OK\n", "] Body recepcion completo:\n<?xml", "] Estado recepcion: 'RECIBIDA'\n",
        "] PASO 2: Consultando autorizacion...\n", "] Intento autorizacion 1/8: " + sri_.url() + kSriRutaAutorizacion,
        "] HTTP status autorizacion: 200 OK\n", "] Body autorizacion intento 1:\n", "] Estado autorizacion: 'AUTORIZADO'\n",
        "] AUTORIZADO! Autorizacion: Some(\"" + kClaveAcceso + "\"), Fecha: Some(\"" + kFecha + "\")\n"})
    EXPECT_NE(l.find(entrada), std::string::npos) << entrada;
  EXPECT_EQ(l.find("Esperando"), std::string::npos);
}

// One scripted exchange and what it must end in.
struct Escenario {
  std::string nombre;
  // Answers in the order the fake gives them, one per request. An empty list for autorizacion goes
  // with scenarios that must end before any query.
  std::vector<AccionSri> recepcion, autorizacion;
  std::string ambiente;
  bool autorizado;
  std::string estado;
  std::string mensaje;  // "" with mensaje_vacio for an empty one
  // Waits of both phases in one list: {3, 5} with one query comes from reception, {3, 5, 8} with
  // four queries from authorisation.
  std::vector<int> esperas;
  std::size_t polls;
  std::vector<std::string> en_log = {};
  // Compared only when it is set.
  std::optional<std::string> numero = std::nullopt;
  // Milliseconds the send waits for an answer. The scenarios with stalled answers lower it to 400,
  // or eight queries would add seconds to the run.
  int limite_ms = 2000;
};

std::vector<AccionSri> veces(const AccionSri& a, int n) { return std::vector<AccionSri>(static_cast<std::size_t>(n), a); }
// Takes the first list by value because it appends to it; the caller's list stays as it was.
std::vector<AccionSri> mas(std::vector<AccionSri> a, const std::vector<AccionSri>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kPruebas =
    "Comprobante en procesamiento en el SRI (ambiente de pruebas). Esto es normal \u2014 el formato es correcto pero el "
    "SRI de pruebas puede tardar en autorizar. Reintente más tarde.";
const std::string kProduccion = "El SRI no respondió a tiempo. El comprobante quedó en procesamiento. Reintente más tarde.";

TEST_F(SoapSri, CadaRespuestaDelSri) {
  // The outer and the inner tag are both mensaje, so the tag reader's cut value has to go through
  // the readable-text step to leave just "FIRMA INVALIDA".
  const std::string mensajes_firma =
      "<mensaje><identificador>39</identificador><mensaje>FIRMA INVALIDA</mensaje>"
      "<informacionAdicional>La firma es invalida [Firma no coincide]</informacionAdicional><tipo>ERROR</tipo></mensaje>";
  // The seven waits between eight queries. Outside the tests they add up to 88 seconds, and no
  // wait follows the eighth query.
  const std::vector<int> todas = {3, 5, 8, 12, 15, 20, 25};
  // Reception gets up to three tries, with waits of 3 and 5 seconds, and authorisation up to
  // eight. Codes 43 and 70 mean the authority already has the key, so the send goes on to the
  // query, while other codes end it as DEVUELTA. A lost connection during a query is tried again,
  // but a body cut short ends the queries at once: "cuerpo_cortado_en_poll_3" stops after three
  // and leaves its last answer unused. The states are matched exactly, so "autorizado" in
  // lowercase counts as still in process.
  const std::vector<Escenario> escenarios = {
      {"devuelta_con_mensajes",
       {ok(FakeSri::respuesta_devuelta("45", "ERROR SECUENCIAL REGISTRADO", "Secuencial 123 &amp; &lt;repetido&gt;"))}, {},
       "pruebas", false, "DEVUELTA", "Error 45 - ERROR SECUENCIAL REGISTRADO - Secuencial 123 & <repetido>", {}, 0},
      {"devuelta_prefijada", {ok(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "", "ns2"))}, {},
       "pruebas", false, "DEVUELTA", "Error 35 - ARCHIVO NO CUMPLE ESTRUCTURA XML", {}, 0},
      {"identificador_70_sigue", {ok(FakeSri::respuesta_devuelta("70", "CLAVE DE ACCESO EN PROCESAMIENTO", ""))},
       {autorizado()}, "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {}, 1},
      {"no_autorizado_mensaje_anidado", {recibida()},
       {ok(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", mensajes_firma))}, "pruebas", false,
       "NO AUTORIZADO", "FIRMA INVALIDA", {}, 1, {"] RECHAZADO/NO AUTORIZADO: FIRMA INVALIDA\n"}},
      {"rechazado_mensaje_vacio", {recibida()},
       {ok(FakeSri::respuesta_autorizacion("RECHAZADO", "", "", "<mensaje></mensaje>"))}, "pruebas", false,
       "RECHAZADO", "", {}, 1},
      {"rechazado_sin_mensajes", {recibida()}, {ok(FakeSri::respuesta_autorizacion("RECHAZADO", "", ""))}, "pruebas",
       false, "RECHAZADO", "Comprobante no autorizado por el SRI", {}, 1},
      {"en_proceso_ocho_veces_pruebas", {recibida()}, veces(en_proceso(), 8), "pruebas", false, "EN_PROCESO",
       kPruebas, todas, 8,
       {"] Estado 'EN PROCESO' - en proceso, reintentando...\n", "] Esperando 25 segundos antes de reintento 8...\n",
        "] TIMEOUT: Agotamos reintentos, queda PENDIENTE\n"}},
      {"en_proceso_produccion", {recibida()}, veces(en_proceso(), 8), "2", false, "EN_PROCESO", kProduccion, todas, 8},
      {"en_proceso_ambiente_raro", {recibida()}, veces(en_proceso(), 8), "PRODUCCION", false, "EN_PROCESO",
       kProduccion, todas, 8},
      {"en_proceso_y_luego_autorizado", {recibida()}, mas(veces(en_proceso(), 3), {autorizado()}), "1", true,
       "AUTORIZADO", "Factura autorizada correctamente", {3, 5, 8}, 4},
      {"autorizado_sin_numero", {recibida()}, {ok(FakeSri::respuesta_autorizacion("AUTORIZADO", "", kFecha))},
       "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {}, 1,
       {"AUTORIZADO! Autorizacion: None, Fecha: Some(\"" + kFecha + "\")\n"}},
      {"prefijos_ns2", {recibida("ns2")}, {autorizado("ns2")}, "pruebas", true, "AUTORIZADO",
       "Factura autorizada correctamente", {}, 1, {}, kClaveAcceso},
      {"minusculas_no_deciden", {recibida()},
       mas({ok(FakeSri::respuesta_autorizacion("autorizado", kClaveAcceso, kFecha))}, {autorizado()}), "pruebas", true,
       "AUTORIZADO", "Factura autorizada correctamente", {3}, 2},
      {"estados_repetidos_decide_el_primero", {recibida()},
       {ok(FakeSri::respuesta_autorizacion("EN PROCESO", "", "") + FakeSri::respuesta_autorizacion("AUTORIZADO", kClaveAcceso, kFecha)),
        autorizado()},
       "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {3}, 2},
      // A reply that is not the reception service's answer says nothing about
      // the document: tried again, and when no try is readable the document
      // may be with the authority, so it stays pending under its key.
      {"pagina_500_en_recepcion", veces(pagina_500(), 3), {}, "pruebas", false, "EN_PROCESO",
       "La respuesta del SRI no se pudo leer después de enviar el comprobante (Respuesta ilegible del SRI "
       "(recepción): HTTP 500 Internal Server Error); puede haberlo recibido. Quedo pendiente: se consultara con la "
       "misma clave de acceso antes de reenviarlo.",
       {3, 5}, 0,
       {"] Respuesta HTTP recepcion: 500 Internal Server Error\n", "] Body recepcion ilegible:\n<html>",
        "] RECEPCION INCIERTA: "}},
      {"basura_con_200_en_recepcion", veces(AccionSri::basura(), 3), {}, "pruebas", false, "EN_PROCESO",
       "La respuesta del SRI no se pudo leer después de enviar el comprobante (Respuesta ilegible del SRI "
       "(recepción): HTTP 200 OK); puede haberlo recibido. Quedo pendiente: se consultara con la misma clave de "
       "acceso antes de reenviarlo.",
       {3, 5}, 0, {"] Respuesta HTTP recepcion: 200 OK\n", "] RECEPCION INCIERTA: "}},
      {"pagina_502_en_recepcion_produccion", veces(AccionSri::pagina_html(), 3), {}, "2", false, "EN_PROCESO", "",
       {3, 5}, 0, {"] Respuesta HTTP recepcion: 502 Bad Gateway\n", "<title>502 Bad Gateway</title>"}},
      {"fallo_soap_en_recepcion",
       veces(AccionSri::responder(FakeSri::respuesta_fallo_soap("soap:Server", "caido"), 500), 3), {}, "pruebas",
       false, "EN_PROCESO", "", {3, 5}, 0, {"] Respuesta ilegible del SRI (recepción): HTTP 500 Internal Server "
                                            "Error, fallo SOAP: caido\n"}},
      {"pagina_502_y_luego_recibida", {AccionSri::pagina_html(), recibida()}, {autorizado()}, "pruebas", true,
       "AUTORIZADO", "Factura autorizada correctamente", {3}, 1},
      // The unreadable reply came after the document arrived: the second try
      // hears "key already registered", and the authorisation is asked for.
      {"basura_y_luego_clave_registrada",
       {AccionSri::basura(), ok(FakeSri::respuesta_devuelta("43", "CLAVE ACCESO REGISTRADA", ""))}, {autorizado()},
       "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {3}, 1},
      {"pagina_502_y_luego_devuelta",
       {AccionSri::pagina_html(), ok(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", ""))}, {},
       "pruebas", false, "DEVUELTA", "Error 35 - ARCHIVO NO CUMPLE ESTRUCTURA XML", {3}, 0},
      {"pagina_500_en_autorizacion", {recibida()}, {pagina_500(), autorizado()}, "pruebas", true, "AUTORIZADO",
       "Factura autorizada correctamente", {3}, 2, {"] HTTP status autorizacion: 500 Internal Server Error\n"}},
      {"sin_autorizaciones_aun", {recibida()},
       {ok("<RespuestaAutorizacionComprobante><numeroComprobantes>0</numeroComprobantes><autorizaciones/>"
           "</RespuestaAutorizacionComprobante>"),
        autorizado()},
       "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {3}, 2},
      {"dos_cortes_y_recibida", mas(veces(AccionSri::cortar(), 2), {recibida()}), {autorizado()}, "pruebas", true,
       "AUTORIZADO", "Factura autorizada correctamente", {3, 5}, 1,
       {"] Reintentando recepcion (intento 2/3) en 3s...\n", "] Reintentando recepcion (intento 3/3) en 5s...\n",
        "] Error al enviar al SRI (recepción): "}},
      {"corte_en_autorizacion_y_sigue", {recibida()}, {AccionSri::cortar(), autorizado()}, "pruebas", true,
       "AUTORIZADO", "Factura autorizada correctamente", {3}, 2, {"] ERROR HTTP autorizacion intento 1: "}},
      // The document may be with the authority: pending with its key, never "not sent".
      {"tres_cortes_tras_enviar", veces(AccionSri::cortar(), 3), {}, "pruebas", false, "EN_PROCESO",
       "No se obtuvo respuesta del SRI después de enviar el comprobante (Error al enviar al SRI (recepción): La "
       "conexión con el servidor se cortó antes de terminar. Vuelva a intentar.); puede haberlo recibido. Quedo "
       "pendiente: se consultara con la misma clave de acceso antes de reenviarlo.",
       {3, 5}, 0, {"] RECEPCION INCIERTA: "}},
      {"recepcion_demorada", veces(AccionSri::demorar(), 3), {}, "pruebas", false, "EN_PROCESO", "", {3, 5}, 0, {},
       std::nullopt, 400},
      {"corte_y_luego_clave_registrada", {AccionSri::cortar(), ok(FakeSri::respuesta_devuelta("43", "CLAVE ACCESO REGISTRADA", ""))},
       {autorizado()}, "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {3}, 1},
      {"cuerpo_cortado_en_recepcion", mas(veces(AccionSri::cuerpo_cortado(), 2), {recibida()}), {autorizado()},
       "pruebas", true, "AUTORIZADO", "Factura autorizada correctamente", {3, 5}, 1,
       {"] Error al leer la respuesta de recepción del SRI: "}},
      {"cuerpo_cortado_en_poll_3", {recibida()}, mas(veces(en_proceso(), 2), {AccionSri::cuerpo_cortado(), autorizado()}),
       "pruebas", false, "EN_PROCESO", "", {3, 5}, 3, {"] AUTORIZACION DESCONOCIDA: "}},
      {"poll_8_sin_conexion", {recibida()}, mas(veces(en_proceso(), 7), {AccionSri::cortar()}), "pruebas", false,
       "EN_PROCESO", "", todas, 8, {"] ERROR HTTP autorizacion intento 8: "}},
      {"autorizacion_demorada", {recibida()}, mas(veces(AccionSri::demorar(), 2), mas(veces(en_proceso(), 5), {AccionSri::demorar()})),
       "pruebas", false, "EN_PROCESO", "", todas, 8,
       {"] ERROR HTTP autorizacion intento 1: ", "] ERROR HTTP autorizacion intento 8: "}, std::nullopt, 400},
  };
  // Each scenario has its own fake, folder and list of waits, so counts start at zero and an
  // answer left unused cannot reach the next one.
  for (const auto& e : escenarios) {
    SCOPED_TRACE(e.nombre);
    test::TempDir dir;
    FakeSri sri;
    for (const auto& a : e.recepcion) sri.recepcion(a);
    for (const auto& a : e.autorizacion) sri.autorizacion(a);
    std::vector<int> esperas;
    ServiciosSri s;
    s.url_pruebas = s.url_produccion = sri.url();
    s.archivo_ca = sri.archivo_ca();
    s.limite_envio = std::chrono::milliseconds(e.limite_ms);
    s.esperar = [&](std::chrono::seconds d, std::function<void()> seguir) {
      esperas.push_back(static_cast<int>(d.count()));
      seguir();
    };
    s.carpeta_log = dir.path();
    s.log_detallado = true;  // the answers are read back from the detailed log

    auto r = enviar_comprobante_sri(s, kFirmado, kClaveAcceso, e.ambiente);
    // Even an unreadable or lost reply is a result, not an error: the document may have arrived,
    // and the caller must learn that it is pending under its key.
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->autorizado, e.autorizado);
    EXPECT_EQ(r->estado, e.estado);
    EXPECT_EQ(r->clave_acceso, kClaveAcceso);
    // An empty expected text has two meanings. With EN_PROCESO it means the exact words are not
    // compared here, just the "Quedo pendiente" below; with another state, as in
    // "rechazado_mensaje_vacio", the message itself must be empty.
    if (!e.mensaje.empty() || e.estado != "EN_PROCESO") {
      EXPECT_EQ(r->mensaje, e.mensaje);
    }
    // Received, or maybe received: the message says it stays pending.
    if (e.mensaje.empty() && e.estado == "EN_PROCESO") {
      EXPECT_NE(r->mensaje.find("Quedo pendiente"), std::string::npos) << r->mensaje;
    }
    // Neither number nor date may be set unless the document is authorised, so a caller cannot
    // store one by mistake.
    if (!r->autorizado) {
      EXPECT_FALSE(r->numero_autorizacion || r->fecha_autorizacion);
    }
    if (e.numero) {
      EXPECT_EQ(r->numero_autorizacion, e.numero);
    }
    // The whole sequence must match: a missing, extra or reordered wait fails, not just a wrong
    // total.
    EXPECT_EQ(esperas, e.esperas);
    EXPECT_EQ(sri.peticiones_a(kSriRutaAutorizacion), e.polls);
    auto l = leer_archivo(dir.path() / "sri_debug.log");
    for (const auto& entrada : e.en_log) EXPECT_NE(l.find(entrada), std::string::npos) << entrada << "\n" << l;
  }
}

TEST_F(SoapSri, ErroresCuandoElDocumentoNoSalio) {
  // Nobody listens: three tries, then the error, nothing pending.
  auto s = servicios();
  // The connection is refused, so the document surely never left. That is why the outcome is an
  // error, where a connection lost after sending gives a pending result.
  s.url_pruebas = "https://127.0.0.1:1";
  auto r = enviar_comprobante_sri(s, kFirmado, kClaveAcceso, "pruebas");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Error al enviar al SRI (recepción): ", 0), 0u) << r.error();
  // A refused connection is retried on the same schedule as a lost reply: two waits, three tries.
  EXPECT_EQ(esperas_, (std::vector<int>{3, 5}));

  // The fake's certificate is not trusted without its authority, nor valid
  // for another host name: the request never goes out.
  s = servicios();
  // Without the extra authority the system's own list decides, and it does not know the one that
  // signed the fake's certificate.
  s.archivo_ca.clear();
  r = enviar_comprobante_sri(s, kFirmado, kClaveAcceso, "pruebas");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("No se pudo establecer una conexión segura"), std::string::npos) << r.error();
  s = servicios();
  // Keeps the fake's port, the digits after the last colon, and changes just the host, so the same
  // server is reached under a name its certificate does not cover.
  s.url_pruebas = "https://localhost:" + sri_.url().substr(sri_.url().rfind(':') + 1);
  r = enviar_comprobante_sri(s, kFirmado, kClaveAcceso, "pruebas");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Error al enviar al SRI (recepción): ", 0), 0u) << r.error();
  // Counted over all the attempts above: the secure connection failed before any request was sent,
  // so the document was never exposed.
  EXPECT_EQ(recepciones(), 0u);

  s = servicios();
  // Plain HTTP is refused while the client is being set up, so the text is that of the setup and
  // not of a failed send.
  s.url_pruebas = "http://127.0.0.1:1";
  EXPECT_EQ(enviar_comprobante_sri(s, kFirmado, kClaveAcceso, "pruebas").error(),
            "Error creando cliente HTTP: la direccion del SRI no usa HTTPS: http://127.0.0.1:1");
}

TEST_F(SoapSri, AmbienteEligeElServicio) {
  // A second fake with its own authority, so that the two services can be told apart.
  FakeSri produccion;
  // Just "produccion" and "2" lead to the production service. An empty text or one in capitals
  // goes to the test service.
  for (const auto& [ambiente, es_produccion] : {std::pair{"produccion", true}, std::pair{"2", true},
                                                std::pair{"pruebas", false}, std::pair{"1", false},
                                                std::pair{"", false}, std::pair{"PRODUCCION", false}}) {
    SCOPED_TRACE(ambiente);
    auto s = servicios();
    s.url_produccion = produccion.url();
    // Trusts the expected service alone: a query sent to the other fake would fail on its
    // certificate and not pass unnoticed.
    s.archivo_ca = es_produccion ? produccion.archivo_ca() : sri_.archivo_ca();
    auto& destino = es_produccion ? produccion : sri_;
    // The fakes live through the whole loop, so the check is on the increase: exactly one request
    // for each query.
    auto antes = destino.peticiones().size();
    destino.autorizacion(autorizado());
    auto r = consultar_autorizacion_sri(s, kClaveAcceso, ambiente);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(destino.peticiones().size(), antes + 1);
  }
}

TEST_F(SoapSri, ConsultaDeAutorizacionPorClave) {
  const std::string mensaje_anidado =
      "<mensaje><identificador>56</identificador><mensaje>ERROR ESTABLECIMIENTO CERRADO</mensaje>"
      "<tipo>ERROR</tipo></mensaje>";
  struct Caso {
    std::string nombre;
    AccionSri respuesta;
    bool autorizado;
    std::string estado, mensaje, en_log;
  };
  // The state is trimmed but its case counts, so " autorizado " is reported as still in process. A
  // rejection with an empty mensaje keeps the empty text and one with none gets the default; the
  // self-closing <mensaje/> is passed over. The state in the result is EN_PROCESO, while the log
  // keeps the words received.
  const Caso casos[] = {
      {"autorizado", autorizado(), true, "AUTORIZADO", "Factura autorizada correctamente",
       "] CONSULTA: AUTORIZADO! Aut: Some(\"" + kClaveAcceso + "\")\n"},
      {"autorizado_sin_numero", ok(FakeSri::respuesta_autorizacion("AUTORIZADO", "", kFecha)), true, "AUTORIZADO",
       "Factura autorizada correctamente", "] CONSULTA: AUTORIZADO! Aut: None\n"},
      {"no_autorizado", ok(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", mensaje_anidado)), false,
       "NO AUTORIZADO", "ERROR ESTABLECIMIENTO CERRADO", "] CONSULTA: RECHAZADO - ERROR ESTABLECIMIENTO CERRADO\n"},
      {"rechazado_vacio", ok(FakeSri::respuesta_autorizacion("RECHAZADO", "", "", "<mensaje/><mensaje></mensaje>")),
       false, "RECHAZADO", "", "] CONSULTA: RECHAZADO - \n"},
      {"rechazado_sin_nada", ok(FakeSri::respuesta_autorizacion("RECHAZADO", "", "")), false, "RECHAZADO",
       "Comprobante no autorizado", "] CONSULTA: RECHAZADO - Comprobante no autorizado\n"},
      {"en_proceso", en_proceso(), false, "EN_PROCESO", "Comprobante aun en procesamiento",
       "] CONSULTA: Estado 'EN PROCESO' - no autorizada aun\n"},
      {"minusculas", ok(FakeSri::respuesta_autorizacion(" autorizado ", "", "")), false, "EN_PROCESO",
       "Comprobante aun en procesamiento", "] CONSULTA: Estado 'autorizado' - no autorizada aun\n"},
      {"prefijado", autorizado("ns2"), true, "AUTORIZADO", "Factura autorizada correctamente", "Respuesta consulta:\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The fake is shared by all the cases, so each queues one answer right before its call and the
    // call must use it up, or the next case would hear the wrong one.
    sri_.autorizacion(c.respuesta);
    auto r = consultar_autorizacion_sri(servicios(), kClaveAcceso, "pruebas");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->autorizado, c.autorizado);
    EXPECT_EQ(r->estado, c.estado);
    EXPECT_EQ(r->mensaje, c.mensaje);
    EXPECT_EQ(r->clave_acceso, kClaveAcceso);
    EXPECT_NE(log().find(c.en_log), std::string::npos) << log();
  }
  EXPECT_NE(log().find("] === CONSULTA AUTORIZACION: clave=" + kClaveAcceso + " ===\n"), std::string::npos);
  EXPECT_NE(log().find("] Consultando: " + sri_.url() + kSriRutaAutorizacion + "\n"), std::string::npos);
  // A query asks once and returns whatever it learns; repeating it later is up to the caller.
  EXPECT_TRUE(esperas_.empty());

  // No answer within the limit, after one attempt: an error text.
  auto s = servicios();
  // Shorter than the fake's delay, so that the query gives up first.
  s.limite_consulta = std::chrono::milliseconds(500);
  auto antes = polls();
  sri_.autorizacion(AccionSri::demorar());
  auto r = consultar_autorizacion_sri(s, kClaveAcceso, "pruebas");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Error al consultar la autorización en el SRI: ", 0), 0u) << r.error();
  EXPECT_NE(log().find("] ERROR consultando autorizacion: "), std::string::npos);
  // Unlike a send, a query does not try again after a timeout.
  EXPECT_EQ(polls(), antes + 1);

  // Here the answer begins and its body breaks off, which has an error text of its own, distinct
  // from that of no answer at all.
  sri_.autorizacion(AccionSri::cuerpo_cortado());
  r = consultar_autorizacion_sri(servicios(), kClaveAcceso, "pruebas");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Error leyendo respuesta: ", 0), 0u) << r.error();
}

// A fault, an error status or a key the authority does not know says nothing
// about the document: each is an error, never "still processing".
TEST_F(SoapSri, ConsultaSinRespuestaSobreElDocumentoEsUnError) {
  struct Caso {
    std::string nombre;
    AccionSri respuesta;
    std::string error, en_log;
  };
  // A SOAP fault is recognised with status 500 and with 200, its text is decoded, and when that is
  // empty the fault code takes its place. An error status outweighs the body: an AUTORIZADO that
  // comes with 503 is not believed. The unknown key is found with and without a tag prefix.
  const Caso casos[] = {
      {"fallo_soap",
       AccionSri::responder(FakeSri::respuesta_fallo_soap("soap:Server", "Error interno &amp; reintente"), 500),
       "El SRI rechazó la consulta: Error interno & reintente",
       "] ERROR consultando autorizacion: fallo SOAP: Error interno & reintente\n"},
      {"fallo_soap_sin_texto", AccionSri::responder(FakeSri::respuesta_fallo_soap("soap:Client", ""), 500),
       "El SRI rechazó la consulta: soap:Client", "fallo SOAP: soap:Client\n"},
      {"fallo_soap_con_200", ok(FakeSri::respuesta_fallo_soap("soap:Server", "caido")),
       "El SRI rechazó la consulta: caido", "fallo SOAP: caido\n"},
      {"pagina_500", pagina_500(), "Error al consultar la autorización en el SRI: HTTP 500 Internal Server Error",
       "] ERROR consultando autorizacion: HTTP 500 Internal Server Error\n"},
      {"autorizado_con_503", AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", kClaveAcceso, kFecha), 503),
       "Error al consultar la autorización en el SRI: HTTP 503 Service Unavailable", "HTTP 503 Service Unavailable\n"},
      {"clave_desconocida", ok(FakeSri::respuesta_clave_desconocida(kClaveAcceso)),
       "El SRI no tiene registrado ningún comprobante con la clave de acceso " + kClaveAcceso,
       "] CONSULTA: clave no registrada en el SRI\n"},
      {"clave_desconocida_sin_prefijo", ok(FakeSri::respuesta_clave_desconocida(kClaveAcceso, "")),
       "El SRI no tiene registrado ningún comprobante con la clave de acceso " + kClaveAcceso,
       "] CONSULTA: clave no registrada en el SRI\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sri_.autorizacion(c.respuesta);
    auto r = consultar_autorizacion_sri(servicios(), kClaveAcceso, "pruebas");
    // If a result comes back after all, its state is printed, which shows what the reply was
    // mistaken for.
    ASSERT_FALSE(r) << r->estado;
    EXPECT_EQ(r.error(), c.error);
    EXPECT_NE(log().find(c.en_log), std::string::npos) << log();
  }
}

class ServiciosSriConfig : public test::PosTest {};

TEST_F(ServiciosSriConfig, DireccionesDesdeLosAjustes) {
  auto c = ctx_.db->lock();
  // Read before any of these settings is stored, so the values below are the defaults; the empty
  // archivo_ca means no extra authority.
  auto s = servicios_sri_de_config(*c, dir_.path());
  EXPECT_EQ(s.url_pruebas, "https://celcer.sri.gob.ec");
  EXPECT_EQ(s.url_produccion, "https://cel.sri.gob.ec");
  EXPECT_EQ(s.archivo_ca, "");
  EXPECT_EQ(s.limite_envio, std::chrono::seconds(60));
  EXPECT_EQ(s.limite_consulta, std::chrono::seconds(30));
  // One address is replaced and the other stored as an empty text, which must count as not set and
  // leave the default in place.
  c->run("INSERT OR REPLACE INTO config (key, value) VALUES ('sri_url_pruebas', 'https://127.0.0.1:9443'), "
         "('sri_url_produccion', ''), ('sri_ca_archivo', '/tmp/ca.pem')");
  // The settings are copied when the function is called, so a change in the table needs a new call
  // to take effect.
  s = servicios_sri_de_config(*c, dir_.path());
  EXPECT_EQ(s.url_pruebas, "https://127.0.0.1:9443");
  EXPECT_EQ(s.url_produccion, "https://cel.sri.gob.ec");
  EXPECT_EQ(s.archivo_ca, "/tmp/ca.pem");
  EXPECT_EQ(s.carpeta_log, dir_.path());
}

}  // namespace
}  // namespace pos

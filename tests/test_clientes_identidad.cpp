// Identity look-up against fake taxpayer-catalogue and civil-registry services
// on 127.0.0.1: found, not found, malformed replies, and a reply slower than
// the time-out.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>

#include "clientes/clientes.hpp"
#include "fakes/fake_server.hpp"
#include "reglas/identificacion.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

// The handlers and the sri_catastro_url row are both built from this path, so the address the
// look-up is given and the routes that answer it cannot drift apart.
constexpr const char* kRutaCatastro = "/sri-catastro-sujeto-servicio-internet/rest";
// Compared as whole text, accents included. In the civil-registry table it also serves as the
// marker for a case that must fail.
constexpr const char* kNoEncontrado = "No se encontró información para esta identificación";
constexpr const char* kInvalido = "Ingrese una cédula (10 dígitos) o RUC (13 dígitos) válido";

// One canned reply, kept in the maps below under the number it answers for.
struct Respuesta {
  int estado = 200;
  std::string cuerpo;
};

// Each test loads canned replies by number, runs the look-up through consultar(), then checks the
// result, the stored rows and how many requests each service received. The handlers run on the
// server's threads while the test thread waits for its answer, so the maps, counters and
// last-request fields are guarded by mu_. A number with no canned reply gets a 404, which is how a
// test says that a service does not know it.
class Identidad : public PosTest {
 protected:
  Identidad() {
    fake_.svr.Get(std::string(kRutaCatastro) + "/ConsolidadoContribuyente/obtenerPorNumerosRuc",
                  [this](const httplib::Request& rq, httplib::Response& rs) {
                    std::string ruc = rq.get_param_value("ruc");
                    std::unique_lock l(mu_);
                    // Counted before the optional delay, so a request the client later gives up on
                    // still shows in the totals.
                    ++pedidos_contribuyente_;
                    // The raw target keeps the query string exactly as sent, which reading the
                    // parsed parameter would hide.
                    ultimo_target_ = rq.target;
                    // wait_for gives up mu_ while it sleeps, so the other two handlers and the
                    // counters stay usable during the delay. If it kept the mutex, the
                    // establishment and civil-registry requests would stall too and the slow-reply
                    // test could not pass.
                    if (demorar_contribuyente_) {
                      // Held well past the client's time-out, or until the test lets go.
                      cv_.wait_for(l, std::chrono::seconds(20), [this] { return liberar_; });
                    }
                    if (bloquear_db_en_catastro_) {
                      // mu_ is released before the database lock is requested, so a handler stuck
                      // waiting for the database does not block the others. The database lock is
                      // still held when mu_ is taken again, which sets the order database first,
                      // then mu_; code that took them the other way round could deadlock with this
                      // handler.
                      l.unlock();
                      // The look-up must not hold the database while it waits on us.
                      auto db = ctx_.db->lock();
                      db->scalar_i64("SELECT COUNT(*) FROM clientes");
                      l.lock();
                    }
                    responder(contribuyentes_, ruc, rs);
                  });
    fake_.svr.Get(std::string(kRutaCatastro) + "/Establecimiento/consultarPorNumeroRuc",
                  [this](const httplib::Request& rq, httplib::Response& rs) {
                    std::lock_guard l(mu_);
                    ++pedidos_establecimientos_;
                    responder(establecimientos_, rq.get_param_value("numeroRuc"), rs);
                  });
    fake_.svr.Post("/sisecap/logeo_web/json/busca_persona_registro_civil.php",
                   [this](const httplib::Request& rq, httplib::Response& rs) {
                     std::lock_guard l(mu_);
                     ++pedidos_registro_;
                     // Body and content type are stored before the reply is chosen, so they
                     // describe the latest request even when it ends in a 404.
                     ultimo_form_ = rq.body;
                     ultimo_content_type_ = rq.get_header_value("Content-Type");
                     // The HTTP library fills parameters from the body when it is sent as a
                     // URL-encoded form. A body of another type would give an empty key here, and
                     // so a 404.
                     responder(personas_, rq.get_param_value("documento"), rs);
                   });
    fake_.start();
    // The catalogue's value includes its base path, but the civil registry's is the bare server
    // address, so the look-up has to add the registry's own path itself. Existing rows under these
    // keys are replaced.
    sql(fmt::format("INSERT OR REPLACE INTO config (key, value) VALUES ('sri_catastro_url', '{}{}'), "
                    "('registro_civil_url', '{}')",
                    fake_.url(), kRutaCatastro, fake_.url()));
  }
  ~Identidad() override {
    {
      // The flag changes under the mutex so that a handler between testing it and going to sleep
      // cannot miss the notification.
      std::lock_guard l(mu_);
      liberar_ = true;
    }
    cv_.notify_all();
    // The handlers use this object's mutex and maps, which are declared after fake_ and therefore
    // destroyed before it. The server has to be stopped here, while they still exist, and after
    // the release above so that a delayed handler need not sit out its 20 seconds.
    fake_.stop();
  }

  // The caller must hold mu_, because the map is read here while a test may be adding to it. The
  // 404 carries a well-formed JSON body, so the look-up has to go by the status and cannot rely on
  // a parse failure.
  static void responder(const std::map<std::string, Respuesta>& m, const std::string& clave, httplib::Response& rs) {
    auto it = m.find(clave);
    if (it == m.end()) {
      rs.status = 404;
      rs.set_content("{\"mensaje\":\"no existe\"}", "application/json");
      return;
    }
    rs.status = it->second.estado;
    rs.set_content(it->second.cuerpo, "application/json");
  }

  // The key is the 13-digit RUC even when the test looks up a cédula: the catalogue is asked for
  // the cédula followed by 001, so 0912345675 needs an entry under 0912345675001. A second call
  // for the same key replaces the first reply.
  void contribuyente(const std::string& ruc, std::string cuerpo, int estado = 200) {
    std::lock_guard l(mu_);
    contribuyentes_[ruc] = {estado, std::move(cuerpo)};
  }
  void establecimientos(const std::string& ruc, std::string cuerpo) {
    std::lock_guard l(mu_);
    establecimientos_[ruc] = {200, std::move(cuerpo)};
  }
  // Keyed by the number as the look-up sends it, which for a person is the 10-digit cédula without
  // the 001 suffix.
  void persona(const std::string& cedula, std::string cuerpo, int estado = 200) {
    std::lock_guard l(mu_);
    personas_[cedula] = {estado, std::move(cuerpo)};
  }
  // Sum over the three services. Tests compare it with zero, or with an earlier reading, to prove
  // that an answer came without network traffic.
  int pedidos() {
    std::lock_guard l(mu_);
    return pedidos_contribuyente_ + pedidos_establecimientos_ + pedidos_registro_;
  }
  int pedidos_registro() {
    std::lock_guard l(mu_);
    return pedidos_registro_;
  }

  // Goes through the command by name, so the tests see the same JSON and error texts that a caller
  // of the command gets.
  Result<json> consultar(const std::string& id) { return invoke("consultar_identificacion", {{"identificacion", id}}); }

  FakeServer fake_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool liberar_ = false;
  // This switch and the next are set by a test before it starts its look-up, and they affect the
  // taxpayer handler alone.
  bool demorar_contribuyente_ = false;
  bool bloquear_db_en_catastro_ = false;
  std::map<std::string, Respuesta> contribuyentes_, establecimientos_, personas_;
  int pedidos_contribuyente_ = 0, pedidos_establecimientos_ = 0, pedidos_registro_ = 0;
  std::string ultimo_target_, ultimo_form_, ultimo_content_type_;
};

// The one rule for cédulas and RUCs: province, kind and check digit.
TEST(ReglaIdentificacion, CedulaYRuc) {
  const std::string kVerificador = "el último dígito (verificador) no corresponde a los anteriores";
  struct Caso {
    const char* tipo;
    const char* numero;
    std::string error;  // empty: valid
  };
  // Cédula check digit, for 171234567: the digits are multiplied by 2,1,2,1,2,1,2,1,2, and 9 is
  // taken from products above 9, giving 2+7+2+2+6+4+1+6+5 = 35. The next multiple of ten is 40 for
  // other sums, but 35 needs 5 to reach it, so 1712345675 passes and 1712345678 fails. Outer
  // spaces and the case of the kind do not matter, and a blank number passes.
  const Caso casos[] = {
      {"CEDULA", "1710034065", ""},
      {"CEDULA", "1712345675", ""},
      {"CEDULA", "3000000004", ""},  // registered abroad
      {"CEDULA", " 1712345675 ", ""},
      {"CEDULA", "1712345678", "La cédula 1712345678 no es válida: " + kVerificador + ". Revise el número."},
      {"cedula", "1712345678", "La cédula 1712345678 no es válida: " + kVerificador + ". Revise el número."},
      {"CEDULA", "2512345678",
       "La cédula 2512345678 no es válida: sus dos primeros dígitos no son una provincia (01 a 24, o 30). Revise el "
       "número."},
      {"CEDULA", "0012345678",
       "La cédula 0012345678 no es válida: sus dos primeros dígitos no son una provincia (01 a 24, o 30). Revise el "
       "número."},
      {"CEDULA", "1762345678", "La cédula 1762345678 no es válida: su tercer dígito debe ser de 0 a 5. Revise el número."},
      {"CEDULA", "171234567", "La cédula debe tener 10 dígitos (sin guiones ni espacios); se ingresó '171234567'"},
      {"CEDULA", "17123456-5", "La cédula debe tener 10 dígitos (sin guiones ni espacios); se ingresó '17123456-5'"},
      {"RUC", "1712345675001", ""},     // a person's
      {"RUC", "0992345675001", ""},     // a company's
      {"RUC", "1760001550001", ""},     // a public body's
      {"RUC", "9999999999999", ""},     // the final consumer
      {"CEDULA", "9999999999999", ""},  // the installation's own final-consumer row says CEDULA
      {"RUC", "1712345678001",
       "El RUC 1712345678001 no es válido: sus diez primeros dígitos no son una cédula válida. Revise el número."},
      {"RUC", "1712345675000", "El RUC 1712345675000 no es válido: termina en 000 (debe ser 001 o mayor). Revise el número."},
      // Companies and public bodies: the SRI has issued valid numbers that fail
      // the modulo-11 digit, so only their shape is checked.
      {"RUC", "0992345678001", ""},
      {"RUC", "0992345675000", "El RUC 0992345675000 no es válido: termina en 000 (debe ser 001 o mayor). Revise el número."},
      {"RUC", "1760001540001", ""},
      {"RUC", "1760001550000",
       "El RUC 1760001550000 no es válido: termina en 0000 (debe ser 0001 o mayor). Revise el número."},
      {"RUC", "1782345678001", "El RUC 1782345678001 no es válido: su tercer dígito debe ser de 0 a 6, o 9. Revise el número."},
      {"RUC", "1712345675", "El RUC debe tener 13 dígitos (sin guiones ni espacios); se ingresó '1712345675'"},
      // Without a kind the length tells; other kinds and other forms are not checked.
      {"", "1712345678", "La cédula 1712345678 no es válida: " + kVerificador + ". Revise el número."},
      {"", "1712345678001",
       "El RUC 1712345678001 no es válido: sus diez primeros dígitos no son una cédula válida. Revise el número."},
      {"", "1712345675", ""},
      {"", "12345", ""},
      {"", "AB-1712345678", ""},
      {"PASAPORTE", "1712345678", ""},
      {"CEDULA", "", ""},
      {"RUC", "   ", ""},
  };
  for (const auto& c : casos) {
    // No value means the number is accepted, so it is mapped to the empty text that marks a valid
    // case in the table.
    auto e = identificacion_invalida(c.tipo, c.numero);
    EXPECT_EQ(e.value_or(""), c.error) << c.tipo << " " << c.numero;
  }
}

TEST_F(Identidad, NumeroInvalidoNoConsultaNada) {
  // Covers blanks, wrong lengths (9, 11 and 14 digits), a letter, a hyphen and an inner space. The
  // Arabic-Indic entry has ten characters that Unicode counts as digits, so it catches a check
  // that accepts more than ASCII 0 to 9.
  for (std::string n : {"", "   ", "09123456789", "091234567", "09123456A8", "0912-45678", "٠٩١٢٣٤٥٦٧٨",
                        "09123456780012", "0912345675 001"}) {
    auto r = consultar(n);
    ASSERT_FALSE(r.has_value()) << n;
    EXPECT_EQ(r.error(), kInvalido) << n;
  }
  EXPECT_EQ(pedidos(), 0);
}

// A wrong check digit is a typing slip: the registries are not asked and no
// customer is saved. A customer stored under such a number before is still found.
TEST_F(Identidad, DigitoVerificadorErradoNoConsultaNiGuarda) {
  // Both services are given usable answers on purpose. Without them, a look-up that wrongly asked
  // would get a 404 and fail anyway, which would look much like the refusal expected here.
  contribuyente("1712345678001", R"({"razonSocial":"NO DEBE USARSE"})");
  persona("1712345678", R"({"respuesta":1,"nombreCompleto":"NO DEBE USARSE"})");
  // Compared with a starting count and not with zero, since the table may already hold rows such
  // as the final consumer.
  const int64_t antes = sql_int("SELECT COUNT(*) FROM clientes");
  auto r = consultar("1712345678");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "La cédula 1712345678 no es válida: el último dígito (verificador) no corresponde a los anteriores. Revise "
            "el número.");
  r = consultar("1712345678001");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(),
            "El RUC 1712345678001 no es válido: sus diez primeros dígitos no son una cédula válida. Revise el "
            "número.");
  EXPECT_EQ(pedidos(), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes"), antes);

  // The number just refused is now accepted because a row exists, so the search of stored
  // customers must not sit behind the check-digit test.
  sql("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, activo) VALUES ('CEDULA', '1712345678', "
      "'ANTIGUO', 1)");
  r = consultar("1712345678");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ((*r)["nombre"], "ANTIGUO");
}

TEST_F(Identidad, ClienteActivoGuardadoSinConsultar) {
  sql("INSERT INTO listas_precios (nombre) VALUES ('Mayorista')");
  int64_t lista = sql_int("SELECT MAX(id) FROM listas_precios");
  sql(fmt::format("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, direccion, lista_precio_id, "
                  "permite_credito, dias_credito) VALUES ('CEDULA', '0912345675', 'ANA', 'Centro', {}, 1, 30)",
                  lista));
  int64_t id = sql_int("SELECT MAX(id) FROM clientes");
  // The surrounding spaces and the tab must be trimmed before the search, or the stored 0912345675
  // would not match.
  auto r = consultar("  0912345675\t");
  ASSERT_TRUE(r.has_value()) << r.error();
  // Comparing the whole dump fixes the key order and the null fields as well as the values. The
  // row was saved with credit allowed and 30 days, yet the reply must give null for both, while
  // the price list is passed on with its name.
  EXPECT_EQ(r->dump(), fmt::format("{{\"id\":{},\"tipo_identificacion\":\"CEDULA\",\"identificacion\":\"0912345675\","
                                   "\"nombre\":\"ANA\",\"direccion\":\"Centro\",\"telefono\":null,\"email\":null,"
                                   "\"activo\":true,\"lista_precio_id\":{},\"lista_precio_nombre\":\"Mayorista\","
                                   "\"categoria_id\":null,\"permite_credito\":null,\"dias_credito\":null,"
                                   "\"limite_credito\":null,\"descuento_pct\":null}}",
                                   id, lista));
  EXPECT_EQ(pedidos(), 0);
}

TEST_F(Identidad, CedulaEncontradaEnElCatastro) {
  // The name must come back trimmed and in upper case beyond ASCII: é becomes É, and ß grows into
  // SS.
  contribuyente("0912345675001", R"({"razonSocial":"  josé ñandú straße ","nombreComercial":"X","fechaNacimiento":"1990"})");
  // Establishment 001 is chosen although it is listed second. Its address joins street, number,
  // canton and province with single spaces; the empty number leaves no double space, and barrio
  // and direccionCompleta are left out because the parts already give an address.
  establecimientos("0912345675001",
                   R"([{"numeroEstablecimiento":"002","calle":"Otra"},
                       {"numeroEstablecimiento":"001","calle":"Av. 9 de Octubre","numero":"","descripcionCanton":"GUAYAQUIL",
                        "descripcionProvincia":"GUAYAS","barrio":"Centro","direccionCompleta":"no se usa"}])");
  auto r = consultar("0912345675");
  ASSERT_TRUE(r.has_value()) << r.error();
  int64_t id = (*r)["id"].get<int64_t>();
  // The catalogue was asked with a RUC, but the customer keeps the kind and the 10-digit number
  // that were typed.
  EXPECT_EQ(r->dump(), fmt::format("{{\"id\":{},\"tipo_identificacion\":\"CEDULA\",\"identificacion\":\"0912345675\","
                                   "\"nombre\":\"JOSÉ ÑANDÚ STRASSE\",\"direccion\":\"Av. 9 de Octubre GUAYAQUIL GUAYAS\","
                                   "\"telefono\":null,\"email\":null,\"activo\":true,\"lista_precio_id\":null,"
                                   "\"lista_precio_nombre\":null,\"categoria_id\":null,\"permite_credito\":null,"
                                   "\"dias_credito\":null,\"limite_credito\":null,\"descuento_pct\":null}}",
                                   id));
  EXPECT_EQ(pedidos_registro(), 0);
  // Pins the query string literally, including the empty parameter in front of ruc.
  EXPECT_EQ(ultimo_target_, std::string(kRutaCatastro) +
                                "/ConsolidadoContribuyente/obtenerPorNumerosRuc?=&ruc=0912345675001");
  // Stored without the default category and with zero credit.
  EXPECT_EQ(sql_text(fmt::format("SELECT tipo_identificacion || '|' || nombre || '|' || COALESCE(categoria_id, 'NULL') "
                                 "|| '|' || permite_credito || '|' || dias_credito FROM clientes WHERE id = {}",
                                 id)),
            "CEDULA|JOSÉ ÑANDÚ STRASSE|NULL|0|0");
  // The next look-up of the same number answers the stored customer.
  int antes = pedidos();
  // The same id with no new requests shows that the first look-up saved the customer, and that the
  // second read it back.
  EXPECT_EQ((*consultar("0912345675"))["id"].get<int64_t>(), id);
  EXPECT_EQ(pedidos(), antes);
}

TEST_F(Identidad, CedulaDesconocidaEnElCatastroVaAlRegistroCivil) {
  struct Caso {
    std::string cedula;
    std::string catastro;  // empty: 404
    std::string persona;
    std::string resultado;  // name, or the error
  };
  // The first four rows show what counts as no answer from the catalogue: a 404, an empty list, a
  // body that is not JSON, and a name of the wrong type. The rest vary the registry's reply:
  // respuesta must be the number 1, so 0, the text "1", a missing field and a repeated key are all
  // refused. Each cédula has a correct check digit, because otherwise the look-up would stop
  // before asking anyone.
  std::vector<Caso> casos = {
      {"0100000017", "", R"({"respuesta":1,"nombreCompleto":"pérez luis","nombres":"LUIS"})", "PÉREZ LUIS"},
      {"0100000025", "[]", R"({"respuesta":1,"nombreCompleto":"ANA"})", "ANA"},
      {"0100000033", "<html>error</html>", R"({"respuesta":1,"nombreCompleto":"MALFORMADO"})", "MALFORMADO"},
      {"0100000041", R"({"razonSocial":5})", R"({"respuesta":1,"nombreCompleto":"TIPO MALO"})", "TIPO MALO"},
      {"0100000058", "", R"({"respuesta":0,"nombreCompleto":"NO"})", kNoEncontrado},
      {"0100000066", "", R"({"nombreCompleto":"SIN RESPUESTA"})", kNoEncontrado},
      {"0100000074", "", R"({"respuesta":"1","nombreCompleto":"TEXTO"})", kNoEncontrado},
      {"0100000082", "", R"({"respuesta":1,"respuesta":1,"nombreCompleto":"DUPLICADO"})", kNoEncontrado},
      {"0100000009", "", R"({"respuesta":1})", kNoEncontrado},
      {"0100000108", "", "no json", kNoEncontrado},
      {"0100000116", "", "", kNoEncontrado},  // the registry does not know the number (404)
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cedula);
    // An empty text adds no entry, so the service answers 404 instead of sending an empty body
    // with status 200.
    if (!c.catastro.empty()) contribuyente(c.cedula + "001", c.catastro);
    if (!c.persona.empty()) persona(c.cedula, c.persona);
    int antes = pedidos_registro();
    auto r = consultar(c.cedula);
    // Exactly one more request per case: the registry is reached after the catalogue fails, and a
    // bad reply is not retried.
    EXPECT_EQ(pedidos_registro(), antes + 1);
    if (c.resultado == kNoEncontrado) {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), kNoEncontrado);
      // A failed look-up must not leave a half-filled customer behind.
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE identificacion = '" + c.cedula + "'"), 0);
    } else {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ((*r)["nombre"], c.resultado);
      // No establishments are loaded in this test, so there is no source for an address even when
      // the name is found.
      EXPECT_TRUE((*r)["direccion"].is_null());
    }
  }
  // Holds the request of the last row in the table, so adding a case at the end changes the
  // expected number.
  EXPECT_EQ(ultimo_form_, "documento=0100000116&tipo=1");
  EXPECT_EQ(ultimo_content_type_, "application/x-www-form-urlencoded");
}

TEST_F(Identidad, RucEnElCatastroONoEncontrado) {
  // The catalogue may reply with a list as well as a single object; the name is then taken from
  // the first element.
  contribuyente("0992345675001", R"([{"razonSocial":"Empresa Uno S.A."},{"razonSocial":"Otra"}])");
  // With no establishment 001 the first entry, 002, supplies the address, here built from the
  // street and the cross street.
  establecimientos("0992345675001", R"([{"numeroEstablecimiento":"002","calle":"Calle A","interseccion":"Calle B"},
                                        {"numeroEstablecimiento":"003","calle":"Calle C"}])");
  auto r = consultar("0992345675001");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ((*r)["tipo_identificacion"], "RUC");
  EXPECT_EQ((*r)["nombre"], "EMPRESA UNO S.A.");
  EXPECT_EQ((*r)["direccion"], "Calle A Calle B");

  contribuyente("1790000001001", R"({"razonSocial":"Sin Dirección"})");
  // With an empty street there are no parts to join, so direccionCompleta is the fallback. The
  // case after it has neither, and the address is null, not an empty text.
  establecimientos("1790000001001", R"([{"numeroEstablecimiento":"001","calle":"","direccionCompleta":"Quito, centro"}])");
  EXPECT_EQ((*consultar("1790000001001"))["direccion"], "Quito, centro");
  contribuyente("1790000001002", R"({"razonSocial":"Sin Nada"})");
  establecimientos("1790000001002", R"([{"numeroEstablecimiento":"001"}])");
  EXPECT_TRUE((*consultar("1790000001002"))["direccion"].is_null());

  // A RUC the catalogue does not know: the civil registry is never asked.
  persona("1799999990001", R"({"respuesta":1,"nombreCompleto":"NO DEBE USARSE"})");
  for (std::string ruc : {"1799999990001", "1799999990002"}) {
    // The RUC ending in 2 gets an empty list with status 200 and the other a 404; both must read
    // as not found.
    if (ruc.back() == '2') contribuyente(ruc, "[]");
    auto e = consultar(ruc);
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(e.error(), kNoEncontrado);
  }
  EXPECT_EQ(pedidos_registro(), 0);
}

TEST_F(Identidad, NombreEnBlancoDelCatastroNoPreguntaAlRegistro) {
  // A blank name is still an answer, so the search ends there. This differs from a name of the
  // wrong type, which sends the look-up on to the registry.
  contribuyente("0911111110001", R"({"razonSocial":"   "})");
  persona("0911111110", R"({"respuesta":1,"nombreCompleto":"NO DEBE USARSE"})");
  auto r = consultar("0911111110");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), kNoEncontrado);
  EXPECT_EQ(pedidos_registro(), 0);
  // An error status is no answer at all: then the registry is asked.
  contribuyente("0922222229001", R"({"razonSocial":"IGNORADO"})", 500);
  persona("0922222229", R"({"respuesta":1,"nombreCompleto":"Del Registro"})");
  EXPECT_EQ((*consultar("0922222229"))["nombre"], "DEL REGISTRO");
}

TEST_F(Identidad, SoloUnClienteRetiradoConElNumero) {
  // An inactive row is not returned as a stored customer, so the look-up goes on to the services.
  // The registry finds the person, but the number is already taken, and the result is a conflict
  // instead of a second row.
  sql("INSERT INTO clientes (tipo_identificacion, identificacion, nombre, activo) VALUES ('CEDULA', '0933333338', "
      "'RETIRADO', 0)");
  persona("0933333338", R"({"respuesta":1,"nombreCompleto":"Nuevo"})");
  auto r = consultar("0933333338");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "Ya existe un cliente con esa identificación.");
  // Callers can tell this apart from a plain not-found by the error kind, without comparing texts.
  EXPECT_EQ(r.error().tipo, TipoError::Conflicto);
  EXPECT_EQ(pedidos_registro(), 1);
}

// The catalogue's first reply does not come within the time-out; the look-up
// goes on with the other sources and finds the person in the civil registry.
TEST_F(Identidad, RespuestaMasLentaQueElTiempoLimite) {
  // 300 milliseconds is far below the 20 seconds the handler may hold its reply, so the client is
  // sure to give up first.
  fijar_timeout_consulta_identidad(std::chrono::milliseconds(300));
  // Restored from a destructor because a failed ASSERT returns from the test at once; a plain call
  // at the end would be skipped and the short limit would carry over into later tests.
  struct Restaurar {
    ~Restaurar() { fijar_timeout_consulta_identidad(std::chrono::seconds(10)); }
  } restaurar;
  demorar_contribuyente_ = true;
  contribuyente("0944444447001", R"({"razonSocial":"LLEGA TARDE"})");
  // The establishment request is not delayed, so the result mixes sources: the name comes from the
  // civil registry and the address from the catalogue.
  establecimientos("0944444447001", R"([{"numeroEstablecimiento":"001","calle":"Malecón"}])");
  persona("0944444447", R"({"respuesta":1,"nombreCompleto":"Persona Registrada"})");
  auto r = consultar("0944444447");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ((*r)["nombre"], "PERSONA REGISTRADA");
  EXPECT_EQ((*r)["direccion"], "Malecón");
}

// While the look-up waits on a registry, other commands can use the database:
// the fake catalogue itself takes the database lock before it answers.
TEST_F(Identidad, NoRetieneLaBaseMientrasEspera) {
  // If the look-up kept the database locked, the handler would block on it until the client's
  // time-out, and the catalogue's name would be lost.
  bloquear_db_en_catastro_ = true;
  contribuyente("0955555552001", R"({"razonSocial":"Con La Base Libre"})");
  auto r = consultar("0955555552");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ((*r)["nombre"], "CON LA BASE LIBRE");
  // Zero requests here confirm that the catalogue answered in time, since a timed-out reply would
  // have sent the look-up on to the registry.
  EXPECT_EQ(pedidos_registro(), 0);
}

}  // namespace
}  // namespace pos::test

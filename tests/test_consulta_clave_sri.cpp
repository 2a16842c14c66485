// The authorisation query of an access key through its command, against the
// fake tax authority: the key's checks, the service its environment digit
// picks, the answer record, and the replies that are errors.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes/fake_sri.hpp"
#include "sri/soap/cliente_sri.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {

using test::AccionSri;
using test::FakeSri;

// A 49-digit key whose environment digit (the 24th) is `ambiente`.
std::string clave(char ambiente) {
  // Forty-nine digits, of which index 23 is the 24th. The last digit stays as it is when the
  // environment digit changes, so the keys for the four environments cannot all carry a correct
  // check digit: a command that verified it would refuse some of them.
  std::string c = "1003202601179001234500110010010000000011234567813";
  c[23] = ambiente;
  return c;
}

class ConsultaClaveSri : public test::PosTest {
 protected:
  // The fakes are members, so both exist before this body runs and their addresses can go into the
  // configuration the command works with.
  ConsultaClaveSri() {
    config("sri_url_pruebas", pruebas_.url());
    config("sri_url_produccion", produccion_.url());
    // Each fake has its own certificate authority; the test service's is
    // trusted unless a case says otherwise.
    config("sri_ca_archivo", pruebas_.archivo_ca());
  }
  void config(const std::string& k, const std::string& v) {
    // Replacing lets a test call this again for a key the constructor already set. The value goes
    // into the SQL as it is, so it must hold no single quote.
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('" + k + "', '" + v + "')");
  }
  // Hands the result back unchecked, because some cases expect a refusal and read its error.
  Result<json> consultar(const std::string& c) { return invoke("validar_clave_acceso_sri", {{"claveAcceso", c}}); }
  std::string log() const {
    // A log that was never written leaves the stream unopened and the text empty, so a test can
    // also assert that nothing was logged.
    std::ifstream f(dir_.path() / "sri_debug.log");
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  FakeSri pruebas_;
  FakeSri produccion_;
};

TEST_F(ConsultaClaveSri, RespuestasSobreElDocumento) {
  const std::string k = clave('1');
  const std::string fecha = "2026-03-10T10:21:33-05:00";
  struct Caso {
    std::string nombre;
    AccionSri respuesta;
    json esperado;
  };
  // The state is matched as written: in lower case the same reply counts as still in process.
  // Number and date are filled for an authorised document alone, so NO AUTORIZADO gives null for
  // both although the reply carries them.
  const Caso casos[] = {
      {"autorizado", AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", k, fecha)),
       {{"autorizado", true},
        {"estado", "AUTORIZADO"},
        {"numero_autorizacion", k},
        {"fecha_autorizacion", fecha},
        {"mensaje", "Factura autorizada correctamente"}}},
      {"autorizado_sin_fecha", AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", k, "")),
       {{"autorizado", true},
        {"estado", "AUTORIZADO"},
        {"numero_autorizacion", k},
        {"fecha_autorizacion", nullptr},
        {"mensaje", "Factura autorizada correctamente"}}},
      {"rechazado_con_informacion",
       AccionSri::responder(FakeSri::respuesta_autorizacion(
           "RECHAZADO", "", "", "<mensaje><informacionAdicional>Firma invalida</informacionAdicional></mensaje>")),
       {{"autorizado", false},
        {"estado", "RECHAZADO"},
        {"numero_autorizacion", nullptr},
        {"fecha_autorizacion", nullptr},
        {"mensaje", "Firma invalida"}}},
      {"no_autorizado_sin_mensaje", AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", k, fecha)),
       {{"autorizado", false},
        {"estado", "NO AUTORIZADO"},
        {"numero_autorizacion", nullptr},
        {"fecha_autorizacion", nullptr},
        {"mensaje", "Comprobante no autorizado"}}},
      {"en_proceso", AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")),
       {{"autorizado", false},
        {"estado", "EN_PROCESO"},
        {"numero_autorizacion", nullptr},
        {"fecha_autorizacion", nullptr},
        {"mensaje", "Comprobante aun en procesamiento"}}},
      {"minusculas", AccionSri::responder(FakeSri::respuesta_autorizacion("autorizado", k, fecha)),
       {{"autorizado", false},
        {"estado", "EN_PROCESO"},
        {"numero_autorizacion", nullptr},
        {"fecha_autorizacion", nullptr},
        {"mensaje", "Comprobante aun en procesamiento"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas_.autorizacion(c.respuesta);
    auto r = consultar(k);
    ASSERT_TRUE(r) << r.error();
    // Comparing the text also checks that missing values come as null rather than as an empty
    // string, and that the keys keep their order.
    EXPECT_EQ(r->dump(), c.esperado.dump());
  }
  EXPECT_NE(log().find("] === CONSULTA AUTORIZACION: clave=" + k + " ===\n"), std::string::npos) << log();
}

TEST_F(ConsultaClaveSri, NoEncontradaFalloSoapYErrorHttpSonErrores) {
  const std::string k = clave('1');
  struct Caso {
    std::string nombre;
    AccionSri respuesta;
    std::string error;
  };
  // The SOAP fault arrives with status 500 too, and its own text wins over the status; the HTTP
  // status is quoted when the body holds no fault.
  const Caso casos[] = {
      {"no_encontrada", AccionSri::responder(FakeSri::respuesta_clave_desconocida(k)),
       "El SRI no tiene registrado ningún comprobante con la clave de acceso " + k},
      {"fallo_soap", AccionSri::responder(FakeSri::respuesta_fallo_soap("soap:Server", "Servicio no disponible"), 500),
       "El SRI rechazó la consulta: Servicio no disponible"},
      {"http_500", AccionSri::responder("<html><body>Internal Server Error</body></html>", 500, "text/html"),
       "Error al consultar la autorización en el SRI: HTTP 500 Internal Server Error"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    pruebas_.autorizacion(c.respuesta);
    auto r = consultar(k);
    ASSERT_FALSE(r) << r->dump();
    EXPECT_EQ(r.error(), c.error);
  }

  // Nobody listening: the client's own cause, after the one try.
  config("sri_url_pruebas", "https://127.0.0.1:1");
  auto r = consultar(k);
  ASSERT_FALSE(r);
  // The rest of the message depends on the cause the client reports, so the fixed beginning alone
  // is compared: rfind at position 0 tests a prefix.
  EXPECT_EQ(r.error().rfind("Error al consultar la autorización en el SRI: ", 0), 0u) << r.error();
  EXPECT_NE(log().find("] ERROR consultando autorizacion: "), std::string::npos);
}

TEST_F(ConsultaClaveSri, LaClaveDebeSerDe49Digitos) {
  const std::string k = clave('1');
  // In order: 48 digits, 50 digits, a letter in the last place, a hyphen inside, nothing at all,
  // and 49 blanks, which have the right length but no digit.
  for (const std::string& mala : {k.substr(1), k + "1", k.substr(0, 48) + "A", k.substr(0, 24) + "-" + k.substr(25),
                                  std::string(), std::string(49, ' ')}) {
    EXPECT_EQ(consultar(mala).error(), "Clave de acceso inválida (deben ser 49 dígitos numéricos)") << mala;
  }
  // The key is checked before the log line is written and before a connection is made, so a bad
  // one reaches neither service.
  EXPECT_TRUE(pruebas_.peticiones().empty());
  EXPECT_TRUE(produccion_.peticiones().empty());
  EXPECT_EQ(log().find("CONSULTA AUTORIZACION"), std::string::npos);

  // Blanks around it are dropped before it is sent.
  pruebas_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", k, "")));
  ASSERT_TRUE(consultar(" \t" + k + "\n"));
  auto p = pruebas_.peticiones();
  // One request in total: the refused keys above sent none.
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].metodo, "POST");
  EXPECT_EQ(p[0].ruta, kSriRutaAutorizacion);
  EXPECT_EQ(p[0].cabecera("content-type"), "text/xml; charset=utf-8");
  EXPECT_NE(p[0].cuerpo.find("<ec:autorizacionComprobante><claveAccesoComprobante>" + k +
                             "</claveAccesoComprobante></ec:autorizacionComprobante>"),
            std::string::npos)
      << p[0].cuerpo;
}

// The key's own environment digit picks the service: 2 production, any
// other digit the test service.
TEST_F(ConsultaClaveSri, ElDigitoDeAmbienteEligeElServicio) {
  for (char ambiente : {'1', '2', '0', '9'}) {
    SCOPED_TRACE(ambiente);
    const bool produccion = ambiente == '2';
    auto& destino = produccion ? produccion_ : pruebas_;
    // The trusted authority has to change together with the destination, or the connection to the
    // other fake would fail on its certificate.
    config("sri_ca_archivo", destino.archivo_ca());
    // Requests add up over the rounds, so each round compares with the counts taken before it; the
    // service not chosen must stay at its count.
    auto antes_pruebas = pruebas_.peticiones().size(), antes_produccion = produccion_.peticiones().size();
    destino.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", clave(ambiente), "")));
    auto r = consultar(clave(ambiente));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(pruebas_.peticiones().size(), antes_pruebas + (produccion ? 0 : 1));
    EXPECT_EQ(produccion_.peticiones().size(), antes_produccion + (produccion ? 1 : 0));
  }
}

}  // namespace
}  // namespace pos

#pragma once
// Shared set-up of the electronic-emission suites: a business with its
// settings, a throw-away signing certificate loaded, the fake tax authority
// on 127.0.0.1 named by the settings, and readers of what the fake received.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "comprobantes/emision_sri.hpp"
#include "fakes/fake_sri.hpp"
#include "support/certificados_prueba.hpp"
#include "support/proceso.hpp"
#include "test_ventas_fixture.hpp"
#include "util/imagen.hpp"

namespace pos::test {

inline const std::string kPasswordCertificado = "clave de prueba 123";
inline const std::string kRutaRecepcion = "/comprobantes-electronicos-ws/RecepcionComprobantesOffline";
inline const std::string kRutaAutorizacion = "/comprobantes-electronicos-ws/AutorizacionComprobantesOffline";
inline const std::string kFechaAutorizacion = "2026-12-16T10:21:33-05:00";

// The signed document a reception request carried.
inline std::string documento_enviado(const PeticionSri& p) {
  auto a = p.cuerpo.find("<xml>"), b = p.cuerpo.find("</xml>");
  if (a == std::string::npos || b == std::string::npos) return "";
  auto xml = decodificar_base64(std::string_view(p.cuerpo).substr(a + 5, b - a - 5));
  return xml ? *xml : "";
}

// The access key an authorisation request asked about.
inline std::string clave_consultada(const PeticionSri& p) {
  const std::string tag = "<claveAccesoComprobante>";
  auto a = p.cuerpo.find(tag), b = p.cuerpo.find("</claveAccesoComprobante>");
  return a == std::string::npos ? "" : p.cuerpo.substr(a + tag.size(), b - a - tag.size());
}

class EmisionSriTest : public VentasTest {
 protected:
  static void SetUpTestSuite() {
    certificados_ = new TempDir();
    cert_ = new CertificadoPrueba(crear_certificado(certificados_->path(), "firma", kPasswordCertificado));
  }
  static void TearDownTestSuite() {
    delete cert_;
    delete certificados_;
  }

  EmisionSriTest() {
    // No pauses between tries, short limits: the fake answers at once or never.
    ajustar_servicios_sri([](ServiciosSri& s) {
      s.esperar = [](std::chrono::seconds, std::function<void()> seguir) { seguir(); };
      s.limite_envio = std::chrono::seconds(5);
      s.limite_consulta = std::chrono::seconds(5);
    });
    config("sri_url_pruebas", sri_.url());
    config("sri_url_produccion", sri_.url());
    config("sri_ca_archivo", sri_.archivo_ca());
    config("ruc", "1790012345001");
    config("nombre_negocio", "Comercial Ñandú & Cía.");
    config("direccion", "Av. Amazonas N34-45");
    // The schema copy that checks signatures predates the popular-business legend.
    config("regimen", "RIMPE_EMPRENDEDOR");
    config("terminal_establecimiento", "001");
    config("terminal_punto_emision", "002");
    ok("cargar_certificado_sri", {{"p12Path", cert_->p12}, {"password", kPasswordCertificado}});
  }
  ~EmisionSriTest() override { ajustar_servicios_sri(nullptr); }

  void autorizar_siguiente(const std::string& numero = "1612202601179001234500110010020000000011234567811") {
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", numero, kFechaAutorizacion)));
  }

  // The value of a counter of establishment 001, 0 when it has no row.
  int64_t contador(const std::string& tipo, const std::string& pto = "002") {
    return sql_int("SELECT COALESCE((SELECT secuencial FROM secuenciales WHERE establecimiento_codigo = '001' AND "
                   "punto_emision_codigo = '" + pto + "' AND tipo_documento = '" + tipo + "'), 0)");
  }

  // xmllint against the published schema and xmlsec1 against the certificate.
  void validar_y_verificar(const std::string& xml, const std::string& esquema, const std::string& raiz) {
    auto ruta = dir_.path() / "enviado.xml";
    std::ofstream(ruta, std::ios::binary) << xml;
    auto x = ejecutar({"xmllint", "--noout", "--nonet", "--schema",
                       std::string(POS_SOURCE_DIR) + "/tests/xsd/" + esquema, ruta.string()});
    EXPECT_EQ(x.codigo, 0) << x.salida;
    auto v = ejecutar({"xmlsec1", "--verify", "--id-attr:id", raiz, "--trusted-pem", cert_->cert_pem, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }

  static inline TempDir* certificados_ = nullptr;
  static inline CertificadoPrueba* cert_ = nullptr;
  FakeSri sri_;
};

}  // namespace pos::test

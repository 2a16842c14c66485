#pragma once
// Shared set-up of the electronic-emission suites: a business with its
// settings, a throw-away signing certificate loaded, the fake tax authority
// on 127.0.0.1 named by the settings, and readers of what the fake received.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>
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
    ajustar_servicios_sri([this](ServiciosSri& s) {
      s.esperar = [this](std::chrono::seconds d, std::function<void()> seguir) {
        {
          std::lock_guard l(mu_fondo_);
          esperas_.push_back(static_cast<int>(d.count()));
        }
        seguir();
      };
      s.limite_envio = std::chrono::seconds(5);
      s.limite_consulta = std::chrono::seconds(5);
    });
    // Documents left in process are polled later only when a test says so.
    ajustar_consultas_en_fondo([this](Tarea<std::string> t) {
      std::lock_guard l(mu_fondo_);
      en_fondo_.push_back(std::move(t));
    });
    config("sri_url_pruebas", sri_.url());
    config("sri_url_produccion", sri_.url());
    config("sri_ca_archivo", sri_.archivo_ca());
    config("ruc", "1790012344001");
    config("nombre_negocio", "Comercial Ñandú & Cía.");
    config("direccion", "Av. Amazonas N34-45");
    // The schema copy that checks signatures predates the popular-business legend.
    config("regimen", "RIMPE_EMPRENDEDOR");
    config("terminal_establecimiento", "001");
    config("terminal_punto_emision", "002");
    ok("cargar_certificado_sri", {{"archivo", subir_archivo(cert_->p12)}, {"password", kPasswordCertificado}});
  }
  ~EmisionSriTest() override {
    ajustar_consultas_en_fondo(nullptr);
    ajustar_servicios_sri(nullptr);
  }

  // The background polls started since the last call, in order; each is run
  // by the test with completar(), its waits not waited.
  std::vector<Tarea<std::string>> consultas_en_fondo() {
    std::lock_guard l(mu_fondo_);
    return std::exchange(en_fondo_, {});
  }

  // The waits (seconds) asked for since the last call, none of them waited.
  std::vector<int> esperas() {
    std::lock_guard l(mu_fondo_);
    return std::exchange(esperas_, {});
  }

  // A document the authority receives and still processes at the one poll
  // of its sending: `emitir` answers "EN_PROCESO" at once, with no wait, and
  // leaves one background poll; run here while the authority processes the
  // document once more and then authorises it ("888"), it records the
  // authorisation on the row. `col` reads a column of the row, whose number
  // is in `columna_numero` and in the reply's `campo_numero`.
  void autorizado_por_la_consulta_en_fondo(const std::function<json()>& emitir,
                                           const std::function<std::string(const std::string&)>& col,
                                           const std::string& columna_numero, const std::string& campo_numero) {
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    esperas();
    consultas_en_fondo();
    const auto antes = sri_.peticiones().size();
    const json r = emitir();
    EXPECT_EQ(r["exito"], false);
    EXPECT_EQ(r["estado_sri"], "EN_PROCESO");
    const std::string clave = r["clave_acceso"], numero = r[campo_numero];
    ASSERT_EQ(sri_.peticiones().size(), antes + 2);  // the reception and one poll
    EXPECT_TRUE(esperas().empty());
    EXPECT_EQ(col("estado_sri"), "PENDIENTE");
    auto fondo = consultas_en_fondo();
    ASSERT_EQ(fondo.size(), 1u);

    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "888", kFechaAutorizacion)));
    EXPECT_EQ(completar(std::move(fondo[0])), "AUTORIZADA");
    EXPECT_EQ(esperas(), (std::vector<int>{3, 5}));
    const auto pet = sri_.peticiones();
    ASSERT_EQ(pet.size(), antes + 4);
    for (std::size_t i = antes + 1; i < pet.size(); ++i) {
      EXPECT_EQ(pet[i].ruta, kRutaAutorizacion);
      EXPECT_EQ(clave_consultada(pet[i]), clave);
    }
    EXPECT_EQ(col("estado_sri"), "AUTORIZADA");
    EXPECT_EQ(col("autorizacion_sri"), "888");
    EXPECT_EQ(col("clave_acceso"), clave);
    EXPECT_EQ(col(columna_numero), numero);
    EXPECT_NE(col("xml_firmado"), "<null>");
    EXPECT_TRUE(consultas_en_fondo().empty());
  }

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
  // The editions of the six-decimal invoice do not declare the signature
  // element: the document is checked against them without it.
  void validar_y_verificar(const std::string& xml, const std::string& esquema, const std::string& raiz) {
    auto ruta = dir_.path() / "enviado.xml";
    std::ofstream(ruta, std::ios::binary) << xml;
    auto ruta_esquema = ruta;
    if (esquema == "factura_V2.1.0.xsd") {
      std::string sin_firma = xml;
      const auto a = sin_firma.find("<ds:Signature");
      const auto b = sin_firma.find("</ds:Signature>");
      if (a != std::string::npos && b != std::string::npos) sin_firma.erase(a, b + 15 - a);
      ruta_esquema = dir_.path() / "enviado_sin_firma.xml";
      std::ofstream(ruta_esquema, std::ios::binary) << sin_firma;
    }
    auto x = ejecutar({"xmllint", "--noout", "--nonet", "--schema",
                       std::string(POS_SOURCE_DIR) + "/tests/xsd/" + esquema, ruta_esquema.string()});
    EXPECT_EQ(x.codigo, 0) << x.salida;
    auto v = ejecutar({"xmlsec1", "--verify", "--id-attr:id", raiz, "--trusted-pem", cert_->cert_pem, ruta.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }

  std::mutex mu_fondo_;
  std::vector<Tarea<std::string>> en_fondo_;
  std::vector<int> esperas_;
  static inline TempDir* certificados_ = nullptr;
  static inline CertificadoPrueba* cert_ = nullptr;
  FakeSri sri_;
};

}  // namespace pos::test

// A backup restored into another data folder: the secrets it carries were
// protected under the first folder's key. The restore says at once what to
// load again, the certificate's status never says "loaded" while emission
// cannot sign, and once the certificate is loaded again the shop invoices.
#include <gtest/gtest.h>

#include "db/abrir_db.hpp"
#include "platform/actualizador.hpp"
#include "platform/data_dir.hpp"
#include "platform/secretos.hpp"
#include "respaldo/copia.hpp"
#include "test_emision_fixture.hpp"

namespace pos {
namespace {

using test::AccionSri;
using test::FakeSri;

class RespaldoEnOtraCarpeta : public test::EmisionSriTest {
 protected:
  RespaldoEnOtraCarpeta() {
    respaldo::fijar_iteraciones_kdf(1000);
    configurar_actualizador(ctx_, {"", [this] { ++reinicios_; }});
    abrir_caja();
    pan_ = producto("Pan", 100, 1.15, {{"codigo", "PAN-1"}});
  }
  ~RespaldoEnOtraCarpeta() override { respaldo::fijar_iteraciones_kdf(0); }

  int64_t venta() {
    json p = pedido(json::array({linea(pan_, 1, 1.15, 0, 1)}), "EFECTIVO", 0);
    p["tipo_documento"] = "FACTURA";
    return vender_id(p);
  }

  // The shop moves to a new, empty data folder with a database of its own
  // (a new computer), keeping this test's services.
  void mudar_a(const std::filesystem::path& carpeta) {
    ctx_.db.reset();
    ctx_.data_dir = carpeta;
    ctx_.db = abrir_db(ruta_db(carpeta));
    configurar_actualizador(ctx_, {"", [this] { ++reinicios_; }});
    sesion_admin();
  }
  // The start that follows the restore.
  void arrancar_de_nuevo() {
    ctx_.db.reset();
    ctx_.db = abrir_db(ruta_db(ctx_.data_dir));
    sesion_admin();
  }

  int reinicios_ = 0;
  int64_t pan_ = 0;
};

TEST_F(RespaldoEnOtraCarpeta, DiceQueVolverACargarYElEstadoNoContradiceLaEmision) {
  ok("guardar_config", {{"configs", {{"respaldo_codigo", "codigo de la tienda"}}}});
  const int64_t id = venta();
  auto creado = ok("crear_respaldo", {{"nombre", "tienda.db"}});
  const auto copia = carpeta_generados(ctx_.data_dir) / creado["nombre"].get<std::string>();
  ASSERT_TRUE(std::filesystem::exists(copia));
  ASSERT_EQ(ok("obtener_estado_sri")["certificado_cargado"], true);

  test::TempDir nueva;
  mudar_a(nueva.path());
  const std::string texto = ok("restaurar_respaldo", {{"archivo", subir_archivo(copia)}}).get<std::string>();
  EXPECT_EQ(reinicios_, 1);
  EXPECT_TRUE(texto.starts_with("Respaldo restaurado. La aplicación se reinicia con los datos restaurados. Este "
                                 "respaldo se hizo en otra instalación y sus datos protegidos no se pueden abrir aquí; "
                                 "vuelva a cargar el certificado de firma electrónica (Configuración → SRI)"))
      << texto;
  EXPECT_NE(texto.find("el código de respaldo"), std::string::npos) << texto;
  EXPECT_TRUE(texto.ends_with(".")) << texto;
  arrancar_de_nuevo();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE id = " + std::to_string(id)), 1);

  // The status and the emission say the same: no certificate.
  auto estado = ok("obtener_estado_sri");
  EXPECT_EQ(estado["certificado_cargado"], false);
  const auto antes = sri_.peticiones().size();
  EXPECT_TRUE(err("emitir_factura_sri", {{"ventaId", id}}).starts_with("No hay certificado digital cargado"));
  EXPECT_EQ(sri_.peticiones().size(), antes) << "nothing is sent";
  EXPECT_EQ(ok("estado_backup_cloud")["codigo_configurado"], false);

  // Loaded again in the new folder, the restored shop invoices.
  ok("cargar_certificado_sri", {{"archivo", subir_archivo(cert_->p12)}, {"password", test::kPasswordCertificado}});
  EXPECT_EQ(ok("obtener_estado_sri")["certificado_cargado"], true);
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", test::kFechaAutorizacion)));
  auto r = ok("emitir_factura_sri", {{"ventaId", id}});
  EXPECT_EQ(r["exito"], true) << r.dump();
  EXPECT_EQ(sql_text("SELECT estado_sri FROM ventas WHERE id = " + std::to_string(id)), "AUTORIZADA");
}

// Restored where it was made, a copy keeps every secret and says nothing more.
TEST_F(RespaldoEnOtraCarpeta, EnLaMismaCarpetaConservaElCertificado) {
  const int64_t id = venta();
  ok("crear_respaldo", {{"nombre", "tienda.db"}});
  EXPECT_EQ(ok("restaurar_respaldo", {{"respaldo", "tienda.db"}}),
            "Respaldo restaurado. La aplicación se reinicia con los datos restaurados.");
  arrancar_de_nuevo();
  EXPECT_EQ(ok("obtener_estado_sri")["certificado_cargado"], true);
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "778", test::kFechaAutorizacion)));
  EXPECT_EQ(ok("emitir_factura_sri", {{"ventaId", id}})["exito"], true);
}

// The status alone, whatever brought the database here: a certificate whose
// password this installation cannot open is not loaded.
TEST_F(RespaldoEnOtraCarpeta, ElEstadoSoloDiceCargadoSiSePuedeFirmar) {
  ASSERT_EQ(ok("obtener_estado_sri")["certificado_cargado"], true);
  std::filesystem::remove(SecretProtector(ctx_.data_dir).archivo_clave());
  EXPECT_EQ(ok("obtener_estado_sri")["certificado_cargado"], false);
  EXPECT_TRUE(err("emitir_factura_sri", {{"ventaId", venta()}}).starts_with("No hay certificado digital cargado"));
}

}  // namespace
}  // namespace pos

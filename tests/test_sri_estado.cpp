// The electronic-document status of the settings screen.
#include <fmt/format.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "comprobantes/certificado.hpp"
#include "comprobantes/sri_estado.hpp"
#include "platform/secretos.hpp"
#include "support/certificados_prueba.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

using std::chrono::sys_days;
using namespace std::chrono_literals;

class EstadoSri : public PosTest {};

// "%Y-%m-%d" in UTC, `dias` days from now.
std::string fecha_en_dias(int dias) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(dias) * 86400;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

TEST(VencimientoFirma, FechaYDiasDesdeElTextoDelCertificado) {
  // 2026-03-05 14:30:00 UTC.
  const auto vence = sys_days{std::chrono::year{2026} / 3 / 5} + 14h + 30min;
  struct Caso {
    const char* texto;
    std::chrono::system_clock::time_point ahora;
    const char* fecha;
    int64_t dias;
  };
  const Caso casos[] = {
      {"Mar  5 14:30:00 2026 +00:00", vence - 24h * 30, "2026-03-05", 30},
      {"Mar  5 14:30:00 2026 +00:00", vence - 24h * 31, "2026-03-05", 31},
      {"Mar  5 14:30:00 2026 +00:00", vence - 24h * 31 + 1s, "2026-03-05", 30},
      // Toward zero: an hour past the expiry is still day 0, a day and a half past is -1.
      {"Mar  5 14:30:00 2026 +00:00", vence + 1h, "2026-03-05", 0},
      {"Mar  5 14:30:00 2026 +00:00", vence + 36h, "2026-03-05", -1},
      // An offset moves the instant, and with it the UTC date.
      {"Mar  5 22:00:00 2026 -05:00", vence, "2026-03-06", 0},
      {"Dec 31 23:59:59 2030 +00:00", vence, "2030-12-31", 1762},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.texto);
    auto v = leer_vencimiento_firma(k.texto, k.ahora);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->fecha, k.fecha);
    EXPECT_EQ(v->dias_restantes, k.dias);
  }
  for (const char* malo : {"", "2026-03-05", "Foo  5 14:30:00 2026 +00:00", "Mar  5 14:30:00 2026", "Mar 5 14:30 2026 +00:00",
                           "Mar  5 14:30:00 2026 +00:00 extra"}) {
    SCOPED_TRACE(malo);
    EXPECT_FALSE(leer_vencimiento_firma(malo, vence).has_value());
  }
}

TEST_F(EstadoSri, SinCertificadoNiDocumentos) {
  auto e = ok("obtener_estado_sri");
  EXPECT_EQ(e, (json{{"certificado_cargado", false},
                     {"modulo_activo", false},
                     {"ambiente", "pruebas"},
                     {"firma_nombre", nullptr},
                     {"firma_vencimiento", nullptr},
                     {"firma_dias_restantes", nullptr},
                     {"ultimo_secuencial_factura", nullptr},
                     {"ultimo_secuencial_nc", nullptr}}));
}

TEST_F(EstadoSri, CertificadoAmbienteYUltimosAutorizados) {
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('sri_certificado_cargado', '1'), ('sri_modulo_activo', '1'), "
      "('sri_ambiente', 'produccion')");
  sql("INSERT INTO sri_certificado (id, p12_data, password, nombre, fecha_expiracion) "
      "VALUES (1, x'00', 'enc:v1:xx', 'firma.p12', 'Jan  1 00:00:00 2099 +00:00')");
  sql("INSERT INTO ventas (numero, numero_factura, estado_sri) VALUES "
      "('NV-00000001', '001-001-000000041', 'AUTORIZADA'), "
      "('NV-00000002', '001-001-000000042', 'PENDIENTE'), "
      "('NV-00000003', '001-001-000000040', 'AUTORIZADA')");
  sql("INSERT INTO notas_credito (numero, venta_id, cliente_id, motivo, estado_sri) VALUES "
      "('001-001-000000003', 1, 1, 'Devolución', 'AUTORIZADA'), ('001-001-000000004', 1, 1, 'Devolución', 'PENDIENTE')");

  auto e = ok("obtener_estado_sri");
  // Its password does not open here: emission could not sign with it, so it
  // does not count as loaded, whatever the mark says.
  EXPECT_EQ(e["certificado_cargado"], false);
  EXPECT_EQ(e["modulo_activo"], true);
  EXPECT_EQ(e["ambiente"], "produccion");
  EXPECT_EQ(e["firma_nombre"], "firma.p12");
  EXPECT_EQ(e["firma_vencimiento"], "2099-01-01");
  EXPECT_GT(e["firma_dias_restantes"].get<int64_t>(), 25000);
  EXPECT_EQ(e["ultimo_secuencial_factura"], 41);
  EXPECT_EQ(e["ultimo_secuencial_nc"], 3);

  // An expiry written in another form is shown as stored, without days.
  sql("UPDATE sri_certificado SET fecha_expiracion = '2099-01-01T00:00:00Z'");
  e = ok("obtener_estado_sri");
  EXPECT_EQ(e["firma_vencimiento"], "2099-01-01T00:00:00Z");
  EXPECT_EQ(e["firma_dias_restantes"], nullptr);
  // Any environment but exactly "produccion" is the test one.
  sql("UPDATE config SET value = 'Produccion' WHERE key = 'sri_ambiente'");
  EXPECT_EQ(ok("obtener_estado_sri")["ambiente"], "pruebas");
}

TEST_F(EstadoSri, TitularYVencimientoSalenDelCertificadoCargado) {
  TempDir dir;
  const std::string clave = "Clave-Estado-2026";
  auto valido = crear_certificado(dir.path(), "firma_valida", clave, TipoCertificado::Valido, "MARÍA TITULAR");
  auto expirado = crear_certificado(dir.path(), "firma_vencida", clave, TipoCertificado::Expirado, "PEDRO VENCIDO");

  struct Caso {
    std::string ruta, titular, vencimiento;
    int64_t dias_min, dias_max;
  };
  // The valid file runs thirty days from its making: thirty whole days within
  // its first second, twenty-nine after. The expired one ran out yesterday;
  // loading refuses it, so it stands for a loaded certificate that has
  // expired since: its file and texts replace the stored ones.
  const Caso casos[] = {{valido.p12, "MARÍA TITULAR", fecha_en_dias(30), 29, 30},
                        {expirado.p12, "PEDRO VENCIDO", fecha_en_dias(-1), -1, -1}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.ruta);
    auto r = invoke("cargar_certificado_sri", {{"archivo", subir_archivo(k.ruta)}, {"password", clave}});
    if (k.ruta == expirado.p12) {
      ASSERT_FALSE(r);
      std::ifstream f(k.ruta, std::ios::binary);
      const std::string datos((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      auto abierto = abrir_p12(datos, clave);
      ASSERT_TRUE(abierto) << abierto.error();
      std::string hex;
      for (unsigned char c : datos) hex += fmt::format("{:02X}", c);
      sql("UPDATE sri_certificado SET p12_data = X'" + hex + "', nombre = 'firma_vencida.p12', fecha_expiracion = '" +
          abierto->no_despues + "'");
    } else {
      ASSERT_TRUE(r) << r.error();
    }
    auto e = ok("obtener_estado_sri");
    EXPECT_EQ(e["certificado_cargado"], true);
    EXPECT_EQ(e["firma_nombre"], k.titular);
    EXPECT_EQ(e["firma_vencimiento"], k.vencimiento);
    const int64_t dias = e["firma_dias_restantes"].get<int64_t>();
    EXPECT_GE(dias, k.dias_min);
    EXPECT_LE(dias, k.dias_max);
  }

  // Without this installation's key the file cannot be opened: the stored
  // file name stands for the holder, and the expiry comes from the stored text.
  std::filesystem::remove(SecretProtector(ctx_.data_dir).archivo_clave());
  auto e = ok("obtener_estado_sri");
  EXPECT_EQ(e["firma_nombre"], "firma_vencida.p12");
  EXPECT_EQ(e["firma_vencimiento"], fecha_en_dias(-1));
  EXPECT_EQ(e["firma_dias_restantes"], -1);
}

}  // namespace
}  // namespace pos::test

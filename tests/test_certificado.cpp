// The signing certificate and the SRI environment through the command
// boundary, with throw-away PKCS#12 files made by openssl: a good file, a
// wrong password, a file without a private key, an expired certificate (each
// refused in Spanish, saying what to do, the earlier certificate kept); the
// password kept only in protected form; and the summary of the loaded file.
#include <gtest/gtest.h>

#include <regex>

#include <ctime>
#include <fstream>
#include <sstream>

#include "support/archivos.hpp"
#include "comprobantes/certificado.hpp"
#include "platform/secretos.hpp"
#include "support/certificados_prueba.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {

namespace fs = std::filesystem;
const std::string kPassword = "Secreta-Firma-2026";

using test::leer_archivo;

// The bytes as an SQL blob literal.
std::string blob_sql(const std::string& datos) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "X'";
  for (unsigned char c : datos) {
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  }
  return out + "'";
}

class Certificado : public test::PosTest {
 protected:
  static void SetUpTestSuite() {
    dir_cert_ = new test::TempDir();
    valido_ = test::crear_certificado(dir_cert_->path(), "valido", kPassword, test::TipoCertificado::Valido,
                                      "TITULAR DE PRUEBA");
    otro_valido_ = test::crear_certificado(dir_cert_->path(), "renovado", kPassword, test::TipoCertificado::Valido,
                                           "TITULAR RENOVADO");
    sin_llave_ = test::crear_certificado(dir_cert_->path(), "sin_llave", kPassword, test::TipoCertificado::SinLlave);
    expirado_ = test::crear_certificado(dir_cert_->path(), "expirado", kPassword, test::TipoCertificado::Expirado);
  }
  static void TearDownTestSuite() { delete dir_cert_; }

  // A file that exists is sent as the page sends it and named by its upload;
  // anything else goes to the command as the name it is.
  Result<json> cargar(const std::string& ruta, const std::string& password) {
    std::error_code ec;
    const bool archivo = fs::path(ruta).is_absolute() && fs::is_regular_file(ruta, ec);
    return invoke("cargar_certificado_sri", {{"archivo", archivo ? subir_archivo(ruta) : ruta}, {"password", password}});
  }
  std::optional<ResumenCertificado> resumen() {
    auto c = ctx_.db->lock();
    return resumen_certificado_sri(*c, ctx_.data_dir, std::time(nullptr));
  }

  static inline test::TempDir* dir_cert_ = nullptr;
  static inline test::CertificadoPrueba valido_, otro_valido_, sin_llave_, expirado_;
};

TEST_F(Certificado, CargaUnP12ValidoConSuPasswordProtegida) {
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'sri_certificado_cargado'"), "0");
  auto r = cargar(valido_.p12, kPassword);
  ASSERT_TRUE(r) << r.error();
  const std::string texto = *r;
  EXPECT_TRUE(texto.starts_with("Certificado cargado: CN=TITULAR DE PRUEBA, O=Zarquentovila, C=EC (expira el "))
      << texto;
  // The person reads the last day as dd/mm/aaaa.
  std::string expira = texto.substr(texto.find("(expira el ") + 11);
  expira.pop_back();
  EXPECT_TRUE(std::regex_match(expira, std::regex(R"(\d{2}/\d{2}/\d{4})"))) << expira;

  EXPECT_EQ(sql_text("SELECT nombre FROM sri_certificado WHERE id = 1"), "valido.p12");
  // The stored expiry keeps its own form: "Mar  5 14:30:00 2026 +00:00",
  // month, day padded to two, time, year, offset; its year is the one shown.
  const std::string guardada_exp = sql_text("SELECT fecha_expiracion FROM sri_certificado WHERE id = 1");
  EXPECT_EQ(guardada_exp.size(), std::string("Mar  5 14:30:00 2026 +00:00").size()) << guardada_exp;
  EXPECT_TRUE(guardada_exp.ends_with(expira.substr(6) + " +00:00")) << guardada_exp;
  EXPECT_EQ(sql_int("SELECT length(p12_data) FROM sri_certificado WHERE id = 1"),
            static_cast<int64_t>(leer_archivo(valido_.p12).size()));
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'sri_certificado_cargado'"), "1");

  // At rest the password is protected under this installation's key, and
  // nowhere in the database file in the clear.
  const std::string guardada = sql_text("SELECT password FROM sri_certificado WHERE id = 1");
  EXPECT_NE(guardada, kPassword);
  EXPECT_TRUE(SecretProtector::es_protegido(guardada));
  EXPECT_EQ(SecretProtector(ctx_.data_dir).revelar(guardada).value_or(""), kPassword);
  sql("PRAGMA wal_checkpoint(TRUNCATE)");
  for (const auto& archivo : fs::directory_iterator(ctx_.data_dir)) {
    if (archivo.is_regular_file()) {
      EXPECT_EQ(leer_archivo(archivo.path()).find(kPassword), std::string::npos) << archivo;
    }
  }

  auto c = ctx_.db->lock();
  auto firma = leer_certificado_p12(*c, ctx_.data_dir);
  ASSERT_TRUE(firma);
  EXPECT_EQ(firma->password, kPassword);
  EXPECT_EQ(firma->p12_data, leer_archivo(valido_.p12));
}

// Every refusal is Spanish and says what to do; none carries the reader's
// own English texts; the certificate loaded before stays.
TEST_F(Certificado, ArchivosQueNoSirvenDejanElAnterior) {
  ASSERT_TRUE(cargar(valido_.p12, kPassword));
  const std::string antes = sql_text("SELECT fecha_expiracion || password || nombre FROM sri_certificado");
  const std::string basura = (dir_cert_->path() / "basura.p12").string();
  std::ofstream(basura, std::ios::binary) << std::string("\x30\x82\x01\x00 esto no es un certificado", 30);
  struct Caso {
    std::string nombre, ruta, password, error;
  };
  const Caso casos[] = {
      {"contraseña equivocada", valido_.p12, "otra",
       "Contraseña incorrecta o P12 inválido: la contraseña no corresponde a este certificado. Escriba la contraseña "
       "que recibió con su firma electrónica (distingue mayúsculas y minúsculas) e intente de nuevo."},
      {"sin llave privada", sin_llave_.p12, kPassword,
       "El P12 no contiene llave privada y certificado. Seleccione el archivo .p12 de su firma electrónica (el que "
       "incluye la llave privada) que le entregó su entidad certificadora."},
      {"un PEM en lugar del P12", valido_.cert_pem, kPassword,
       "Contraseña incorrecta o P12 inválido: el archivo no es un certificado de firma electrónica (.p12 o .pfx) o "
       "está dañado. Seleccione el archivo .p12 que le entregó su entidad certificadora."},
      {"bytes dañados", basura, kPassword,
       "Contraseña incorrecta o P12 inválido: el archivo no es un certificado de firma electrónica (.p12 o .pfx) o "
       "está dañado. Seleccione el archivo .p12 que le entregó su entidad certificadora."},
      {"vencido", expirado_.p12, kPassword, "El certificado venció el "},
      {"un nombre que no se envió", "no_existe.p12", kPassword,
       "Error leyendo archivo P12: el archivo no existe. Seleccione de nuevo el archivo .p12 de su firma "
       "electrónica."},
      {"una ruta de carpeta", dir_cert_->path().string(), kPassword,
       "Error leyendo archivo P12: lo elegido no es un archivo común. Seleccione el archivo .p12 de su firma "
       "electrónica."},
      {"un nombre que sube de carpeta", "../../clave-secretos.bin", kPassword,
       "Error leyendo archivo P12: lo elegido no es un archivo común. Seleccione el archivo .p12 de su firma "
       "electrónica."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = cargar(c.ruta, c.password);
    ASSERT_FALSE(r) << c.ruta;
    EXPECT_TRUE(r.error().starts_with(c.error)) << r.error();
    EXPECT_EQ(r.error().find(c.password), std::string::npos);
    for (const char* ingles : {"asn1", "mac verify", "error:", "No such file", "directory", "failure", "decode"})
      EXPECT_EQ(r.error().find(ingles), std::string::npos) << r.error();
  }
  EXPECT_EQ(sql_text("SELECT fecha_expiracion || password || nombre FROM sri_certificado"), antes);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM sri_certificado"), 1);
}

// An expired certificate never replaces a valid one: the refusal names the
// date it expired and what to do, and signing goes on with the valid one.
TEST_F(Certificado, CertificadoVencidoNoReemplazaAlVigente) {
  ASSERT_TRUE(cargar(valido_.p12, kPassword));
  const std::string p12_antes = sql_text("SELECT hex(p12_data) FROM sri_certificado");
  auto r = cargar(expirado_.p12, kPassword);
  ASSERT_FALSE(r);
  std::time_t ayer = std::time(nullptr) - 86400;
  std::tm t{};
  gmtime_r(&ayer, &t);
  char fecha[16];
  std::strftime(fecha, sizeof fecha, "%Y-%m-%d", &t);
  // Made a moment ago and valid until a day before that.
  EXPECT_TRUE(r.error().starts_with("El certificado venció el ")) << r.error();
  EXPECT_NE(r.error().find("Renueve su firma electrónica con su entidad certificadora y cargue el archivo .p12 nuevo"),
            std::string::npos)
      << r.error();
  EXPECT_NE(r.error().find(fecha), std::string::npos) << r.error() << " / " << fecha;
  EXPECT_EQ(sql_text("SELECT hex(p12_data) FROM sri_certificado"), p12_antes);
  EXPECT_EQ(sql_text("SELECT nombre FROM sri_certificado"), "valido.p12");
  auto c = ctx_.db->lock();
  auto firma = leer_certificado_p12(*c, ctx_.data_dir);
  ASSERT_TRUE(firma);
  EXPECT_EQ(firma->p12_data, leer_archivo(valido_.p12));
}

TEST_F(Certificado, VencidoSinCertificadoAnteriorNoGuardaNada) {
  auto r = cargar(expirado_.p12, kPassword);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("El certificado venció el ")) << r.error();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM sri_certificado"), 0);
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'sri_certificado_cargado'"), "0");
}

TEST_F(Certificado, OtraCargaReemplazaLaPrimera) {
  ASSERT_TRUE(cargar(valido_.p12, kPassword));
  sql("UPDATE sri_certificado SET fecha_carga = '2000-01-01 00:00:00'");
  ASSERT_TRUE(cargar(otro_valido_.p12, kPassword));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM sri_certificado"), 1);
  EXPECT_EQ(sql_text("SELECT nombre FROM sri_certificado"), "renovado.p12");
  EXPECT_NE(sql_text("SELECT fecha_carga FROM sri_certificado"), "2000-01-01 00:00:00");
}

TEST_F(Certificado, ResumenConTitularVencimientoYDias) {
  EXPECT_FALSE(resumen());
  ASSERT_TRUE(cargar(valido_.p12, kPassword));
  auto r = resumen();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nombre, "TITULAR DE PRUEBA");
  std::time_t en_30 = std::time(nullptr) + 30 * 86400;
  std::tm t{};
  gmtime_r(&en_30, &t);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
  EXPECT_EQ(r->fecha_expiracion, buf);
  // Thirty whole days when loaded within the second the certificate was made,
  // else a few seconds short of them.
  EXPECT_GE(r->dias_restantes, 29);
  EXPECT_LE(r->dias_restantes, 30);

  // A stored certificate that has expired since it was loaded: its days are
  // below zero.
  sql("UPDATE sri_certificado SET p12_data = " + blob_sql(leer_archivo(expirado_.p12)) + ", nombre = 'expirado.p12'");
  r = resumen();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dias_restantes, -1);

  // Without this installation's key the password cannot be revealed: the
  // stored name and expiry, no days, and no certificate for a signing.
  const std::string guardada = sql_text("SELECT fecha_expiracion FROM sri_certificado");
  fs::remove(SecretProtector(ctx_.data_dir).archivo_clave());
  r = resumen();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nombre, "expirado.p12");
  EXPECT_EQ(r->fecha_expiracion, guardada);
  EXPECT_EQ(r->dias_restantes, std::nullopt);
  auto c = ctx_.db->lock();
  EXPECT_FALSE(leer_certificado_p12(*c, ctx_.data_dir));
}

TEST_F(Certificado, PasswordSinProtegerSeUsaTalCual) {
  ASSERT_TRUE(cargar(valido_.p12, kPassword));
  sql("UPDATE sri_certificado SET password = '" + kPassword + "'");
  auto c = ctx_.db->lock();
  auto firma = leer_certificado_p12(*c, ctx_.data_dir);
  ASSERT_TRUE(firma);
  EXPECT_EQ(firma->password, kPassword);
  c->exec("UPDATE sri_certificado SET p12_data = 'texto'");
  EXPECT_FALSE(leer_certificado_p12(*c, ctx_.data_dir));
}

TEST_F(Certificado, CambiarAmbiente) {
  struct Caso {
    std::string ambiente;
    bool valido;
  };
  for (const auto& c : {Caso{"produccion", true}, Caso{"pruebas", true}, Caso{"Produccion", false},
                        Caso{"produccion ", false}, Caso{"", false}}) {
    sql("UPDATE config SET value = 'x' WHERE key = 'sri_ambiente'");
    auto r = invoke("cambiar_ambiente_sri", {{"ambiente", c.ambiente}});
    if (c.valido) {
      ASSERT_TRUE(r) << r.error();
      EXPECT_TRUE(r->is_null());
      EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'sri_ambiente'"), c.ambiente);
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), "Ambiente inválido. Use 'pruebas' o 'producción'");
      EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'sri_ambiente'"), "x");
    }
  }
}

TEST(AbrirP12, SujetoConVariosAtributosYFechaEnTextoDelLector) {
  test::TempDir dir;
  auto c = test::crear_certificado(dir.path(), "a", "x", test::TipoCertificado::Valido, "ANA PÉREZ");
  std::ifstream f(c.p12, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  auto r = abrir_p12(ss.str(), "x");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->sujeto, "CN=ANA PÉREZ, O=Zarquentovila, C=EC");
  EXPECT_EQ(r->nombre_comun, "ANA PÉREZ");
  std::tm t{};
  gmtime_r(&r->expira, &t);
  static const char* kMeses[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char esperado[64];
  std::snprintf(esperado, sizeof esperado, "%s %2d %02d:%02d:%02d %d +00:00", kMeses[t.tm_mon], t.tm_mday, t.tm_hour,
                t.tm_min, t.tm_sec, t.tm_year + 1900);
  EXPECT_EQ(r->no_despues, esperado);
  EXPECT_FALSE(abrir_p12("no es un p12", "x"));
}

}  // namespace
}  // namespace pos

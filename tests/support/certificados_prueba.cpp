#include "support/certificados_prueba.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/proceso.hpp"

namespace pos::test {

CertificadoPrueba crear_certificado(const std::filesystem::path& carpeta, const std::string& nombre,
                                    const std::string& password, TipoCertificado tipo, const std::string& cn) {
  std::filesystem::create_directories(carpeta);
  const std::string base = (carpeta / nombre).string();
  CertificadoPrueba c{base + ".p12", base + ".pem"};
  auto paso = [](const std::vector<std::string>& args) {
    auto r = ejecutar(args);
    if (r.codigo != 0) ADD_FAILURE() << args[0] << " " << args[1] << ": " << r.salida;
  };
  // An RSA key of 1,024 bits, not the 2,048 an authority's certificate
  // carries: making the key costs a tenth; what is signed and checked is the
  // same at either size (the signer's own suite signs with a key of 2,048
  // bits).
  paso({"openssl", "req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", base + ".key", "-out", c.cert_pem,
        "-days", "30", "-utf8", "-subj", "/CN=" + cn + "/O=Zarquentovila/C=EC"});
  if (tipo == TipoCertificado::Expirado) {
    // Valid until yesterday.
    paso({"openssl", "x509", "-in", c.cert_pem, "-signkey", base + ".key", "-days", "-1", "-out", base + "-exp.pem"});
    std::filesystem::rename(base + "-exp.pem", c.cert_pem);
  }
  // The password reaches openssl through its environment, never its arguments.
  // Its key is derived once (-noiter, -nomaciter) instead of 2,048 times: the
  // signer opens the file for every document, in the suites that sign
  // hundreds. A file records its own count, so opening it is the same code
  // either way, as with the PINs' cost in the fixture.
  ::setenv("POS_P12_PASSWORD_PRUEBA", password.c_str(), 1);
  if (tipo == TipoCertificado::SinLlave)
    paso({"openssl", "pkcs12", "-export", "-nokeys", "-noiter", "-nomaciter", "-in", c.cert_pem, "-out", c.p12,
          "-passout", "env:POS_P12_PASSWORD_PRUEBA"});
  else
    paso({"openssl", "pkcs12", "-export", "-noiter", "-nomaciter", "-inkey", base + ".key", "-in", c.cert_pem, "-out",
          c.p12, "-passout", "env:POS_P12_PASSWORD_PRUEBA"});
  ::unsetenv("POS_P12_PASSWORD_PRUEBA");
  return c;
}

}  // namespace pos::test

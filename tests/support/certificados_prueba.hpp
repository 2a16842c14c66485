#pragma once
// Throw-away signing certificates made with the openssl program: a good
// PKCS#12, one holding only a certificate (no private key), and one whose
// certificate has expired.
#include <filesystem>
#include <string>

namespace pos::test {

struct CertificadoPrueba {
  std::string p12;       // path of the PKCS#12 file
  std::string cert_pem;  // its certificate, for xmlsec1 --trusted-pem
};

enum class TipoCertificado { Valido, SinLlave, Expirado };

// Writes the files into `carpeta` under `nombre`; the PKCS#12 is protected by
// `password`, the subject is "/CN=<cn>/O=Zarquentovila/C=EC". Fails the
// calling test (ADD_FAILURE) when openssl does.
CertificadoPrueba crear_certificado(const std::filesystem::path& carpeta, const std::string& nombre,
                                    const std::string& password, TipoCertificado tipo = TipoCertificado::Valido,
                                    const std::string& cn = "Firma de pruebas");

}  // namespace pos::test

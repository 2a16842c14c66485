#pragma once
// The business's signing certificate (a PKCS#12 file and its password) and
// the SRI environment: loading and checking the file, reading it back for a
// signing, its summary, and the switch between tests and production. The
// password is kept only in the protected form of SecretProtector.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "db/database.hpp"
#include "app/json.hpp"

namespace pos {

class CommandRegistry;

// The certificate as a signing needs it; the password in the clear, held in
// memory for one emission only.
struct CertificadoFirma {
  std::string p12_data;
  std::string password;
};

// What the file holds once opened with its password.
struct CertificadoAbierto {
  std::string sujeto;                      // "CN=TITULAR, O=EMPRESA, C=EC"
  std::optional<std::string> nombre_comun;  // first CN when it is readable text
  std::string no_despues;                  // "Mar  5 14:30:00 2026 +00:00"
  std::time_t expira = 0;                  // the not-after instant
  std::time_t valido_desde = 0;            // the not-before instant
};

// Opens a PKCS#12 file with its password and takes its first private key with
// the certificate of that key. Fails with "Contraseña incorrecta o P12 inválido:
// " and what is wrong (a wrong password, a file that is no certificate, a
// cipher this machine cannot open), "El P12 no contiene llave privada y
// certificado...", "El P12 no contiene un certificado X509..." or "Error
// parseando certificado: ...", each in Spanish and saying what to do; the
// password is never part of a text, OpenSSL's own texts go to the log only.
// Takes no lock.
Result<CertificadoAbierto> abrir_p12(std::string_view p12, std::string_view password);

// The stored certificate with its password revealed (a value not in the
// protected form is taken as the password itself). Nothing when there is no
// usable row or the password cannot be revealed with this installation's key.
// Caller holds the Database lock.
std::optional<CertificadoFirma> leer_certificado_p12(Conn& c, const std::filesystem::path& data_dir);

// The summary of the loaded certificate.
struct ResumenCertificado {
  std::string nombre;            // holder's common name, or the stored file name
  std::string fecha_expiracion;  // "%Y-%m-%d" in UTC, or the stored text
  std::optional<int64_t> dias_restantes;
};

// The summary, or nothing when no certificate row can be read. Changes
// nothing. Caller holds the Database lock; `ahora` is the current instant.
std::optional<ResumenCertificado> resumen_certificado_sri(Conn& c, const std::filesystem::path& data_dir,
                                                          std::time_t ahora);

// cargar_certificado_sri and cambiar_ambiente_sri.
void register_certificado(CommandRegistry& reg);

}  // namespace pos

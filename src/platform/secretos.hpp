#pragma once
// Secrets kept at rest (certificate password, relay keys, account tokens).
// They are encrypted with AES-256-GCM under a key that lives only in the
// installation's data folder (file mode 0600), so a copy of the database taken
// to another machine without that file reveals nothing.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/json.hpp"

namespace pos {

class SecretProtector {
 public:
  // Works with the key file in `carpeta`; the file is created on first use.
  explicit SecretProtector(std::filesystem::path carpeta);

  // The text encrypted under a fresh random nonce, as "enc:v1:" + base64.
  // Fails only when the key file cannot be read or created.
  Result<std::string> proteger(std::string_view claro) const;
  // The clear text of a value made by proteger(). Fails with a text that never
  // contains the value when it was made with another key or was altered.
  Result<std::string> revelar(std::string_view protegido) const;

  // Whether `valor` has the shape proteger() gives.
  static bool es_protegido(std::string_view valor);

  const std::filesystem::path& archivo_clave() const { return archivo_; }

 private:
  Result<std::string> clave() const;
  std::filesystem::path archivo_;
};

}  // namespace pos

#pragma once
// Signing of an electronic document (XAdES-BES) by the external script
// firma/firmar-xml.cjs under Node.js, installed beside the executable.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/json.hpp"

namespace pos {

struct OpcionesFirma {
  // Private folder (made 0700) that holds the temporary certificate file.
  std::filesystem::path carpeta_privada;
  // Folder of sri_debug.log.
  std::filesystem::path carpeta_log;
  // After this the script is killed and the signing fails.
  std::chrono::milliseconds limite{30000};
  // Where the script and Node are looked for; the running executable's folder
  // when absent.
  std::optional<std::filesystem::path> carpeta_ejecutable;
};

// The folder of the running executable, or empty when it cannot be known.
std::filesystem::path carpeta_del_ejecutable();

// The signing script: ZARQUENTOVILA_FIRMA_SCRIPT when it names an existing
// file by an absolute path, otherwise firmar-xml.cjs in firma/,
// resources/firma/ and ../firma/ of `carpeta_ejecutable`, then scripts/. Never
// anything relative to the working directory. Absent when none exists.
std::optional<std::filesystem::path> buscar_script_firma(const std::filesystem::path& carpeta_ejecutable);

// The Node.js program: `node` in firma/ or resources/firma/ beside the
// executable, else the first `node` of the PATH's absolute folders (an empty
// or relative PATH entry would mean the working directory, and is skipped).
// Absent when none exists.
std::optional<std::filesystem::path> buscar_node(const std::filesystem::path& carpeta_ejecutable);

// The signed XML of `xml`, whose root element is `root_tag`, signed with the
// PKCS#12 `p12` opened by `password`. The certificate goes to a file of its
// own (mkstemp, 0600) in the private folder, removed on every path; the
// password reaches the child only in its environment (FIRMA_P12_PASSWORD).
// Blocks until the script ends or the time limit kills it. Fails with the
// Spanish text of the step that failed. Takes no lock.
Result<std::string> firmar_xml_sri(std::string_view xml, std::string_view p12, std::string_view password,
                                   std::string_view root_tag, const OpcionesFirma& op);

}  // namespace pos

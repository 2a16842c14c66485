#pragma once
// Signing of an electronic document (XAdES-BES) by the signing script
// firma/firmar-xml.cjs under Node.js, installed beside the executable. The
// script runs as one worker that the installation starts on its first
// document and keeps: each document, its certificate and the certificate's
// password reach it over its input pipe, and only there.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/json.hpp"

namespace pos {

struct OpcionesFirma {
  // Folder of sri_debug.log.
  std::filesystem::path carpeta_log;
  // A document not signed within this is given up and its worker stopped.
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

// The signer of one installation (`ctx.servicio<Firmador>()`): one worker
// process, started on the first document, that signs one document at a time;
// documents asked for meanwhile wait their turn. A worker that ends, fails to
// answer in time or answers something unreadable fails only the document in
// flight and is stopped; the next document starts a fresh one (so does a
// change of the script or of Node). Destroying the Firmador stops its worker.
class Firmador {
 public:
  Firmador();
  ~Firmador();
  Firmador(const Firmador&) = delete;
  Firmador& operator=(const Firmador&) = delete;

  // The signed XML of `xml`, whose root element is `root_tag`, signed with
  // the PKCS#12 `p12` opened by `password`. No file holds the certificate
  // and nothing secret stands in the worker's command line or environment.
  // Blocks while another document is being signed, then for at most
  // `op.limite`. Fails with the Spanish text of the step that failed.
  Result<std::string> firmar(std::string_view xml, std::string_view p12, std::string_view password,
                             std::string_view root_tag, const OpcionesFirma& op);

  // The application is closing: waits for the document in flight, stops the
  // worker and refuses every later document.
  void cerrar();

 private:
  struct Trabajador;
  std::mutex mu_;  // held for the whole of a document
  std::unique_ptr<Trabajador> trabajador_;
  bool cerrado_ = false;
  uint64_t ultimo_pedido_ = 0;
};

}  // namespace pos

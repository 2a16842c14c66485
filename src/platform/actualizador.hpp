#pragma once
// The updater: release manifests, minisign signature checks, download with
// progress, replacement of the executable and the restart of the process.
//
// Settings it reads: `update_feed_url` (base of the release feed, manifests at
// /releases/latest/download/latest.json and
// /releases/download/beta-channel/latest.json), `email_service_url` (the
// administration service whose /api/public/update-manifest?canal=stable the
// stable check asks), and `update_pubkey` (the minisign public key every
// download must be signed with).
#include <compare>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ajustes.hpp"
#include "app/context.hpp"
#include "app/json.hpp"

namespace pos {

// The version of this build.
inline constexpr const char* kVersionApp = "2.6.33";
inline constexpr const char* kUpdateFeedUrlDefecto = ajustes::update_feed_url.defecto.data();

struct VersionTriple {
  uint32_t mayor = 0, menor = 0, parche = 0;
  auto operator<=>(const VersionTriple&) const = default;
};

// Leading lower-case "v"s removed, split at "." and "-", the first three pieces
// read as unsigned 32-bit decimals (optional "+"); anything unreadable is 0.
VersionTriple parsear_version(std::string_view texto);

// Manifest addresses of a channel: the stable one, and for exactly "beta" the
// beta one after it.
std::vector<std::string> endpoints_canal(std::string_view canal, std::string_view feed_base);

// One release as a manifest offers it for this platform.
struct Release {
  std::string version;
  std::string notas;
  std::string url;
  std::string firma;  // minisign signature of the file (its text, or that text in Base64)
};

// The platform key of manifests for this build ("linux-x86_64", ...).
std::string_view plataforma_actual();

// Reads a manifest: {"version", "notes", "platforms": {"<plataforma>": {"url", "signature"}}}.
// Fails when the version, this platform's entry, its address or its signature is missing.
Result<Release> leer_manifiesto(std::string_view cuerpo, std::string_view plataforma);

// Checks `datos` against a minisign signature with the given public key
// (the key file's text, that text in Base64, or the bare key line). Both the
// file signature (plain or pre-hashed) and the trusted-comment signature must
// verify and the key ids must match.
Result<void> verificar_firma_minisign(std::string_view datos, std::string_view firma, std::string_view clave_publica);

// Replaces `destino` by `contenido` (same folder, then an atomic rename),
// executable by its owner and readable by others.
Result<void> reemplazar_ejecutable(const std::filesystem::path& destino, std::string_view contenido);

// The installer's settings of one running application, set at start-up.
struct ConfigActualizador {
  std::filesystem::path ejecutable;     // the file an installation replaces
  std::function<void()> pedir_reinicio;  // stops the application so that main() can start it again
};
void configurar_actualizador(const Context& ctx, ConfigActualizador c);

// The running executable's path (for the restart and the installation).
std::filesystem::path ruta_ejecutable_actual();

// Whether process_restart was asked for in `ctx`; main() then starts the
// executable again.
bool reinicio_pedido(const Context& ctx);
// Replaces this process by a fresh start of `ejecutable` with the same
// arguments (closing every inherited descriptor first). Returns only on failure.
void reiniciar_proceso(const std::filesystem::path& ejecutable, char** argv);

// Whether `url` may be asked: http or https, with a host, without blanks.
bool url_actualizacion_valida(const std::string& url);

// Asks one manifest address. nullopt: nothing newer than this build.
Result<std::optional<Release>> consultar_manifiesto(const std::string& url);

// Downloads a release, checks its signature against `clave_publica` and
// replaces the executable configured in `ctx`. `al_recibir` gets every
// chunk's size and the announced total (-1 unknown).
Result<void> instalar_release(const Context& ctx, const Release& rel, const std::string& clave_publica,
                              std::function<void(size_t chunk, int64_t total)> al_recibir);

// The update the last stable check of `ctx` found, kept until it is installed.
void guardar_release_pendiente(const Context& ctx, std::optional<Release> rel);
std::optional<Release> release_pendiente(const Context& ctx);

// Asks the application to stop so that main() starts it again; false when
// start-up offered no way to do so.
bool pedir_reinicio(const Context& ctx);

}  // namespace pos

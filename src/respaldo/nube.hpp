#pragma once
// Cloud copies: the stored Google tokens, the administration service (token
// exchange and refresh, uploads of copies) and Google Drive (backup folder,
// multipart upload). Used by the cloud-backup commands and by the scheduler.
// Every address is a setting (servicio_admin_url, gdrive_api_url,
// gdrive_auth_url), so tests reach fakes on 127.0.0.1; tokens and keys are
// kept by the installation's SecretProtector and never reach a log or an
// error text.
#include <cstdint>
#include <optional>
#include <string>

#include "app/context.hpp"
#include "app/json.hpp"
#include "util/tarea.hpp"

namespace pos::respaldo {

inline constexpr const char* kCarpetaDrive = "Zarquentovila POS Backups";
inline constexpr const char* kFronteraDrive = "gwxzeipkacwvg_qsskznmg_7310";
inline constexpr const char* kAlcanceDrive = "https://www.googleapis.com/auth/drive.file";
// A token that ends within this margin is refreshed before it is used.
inline constexpr int64_t kMargenRefresco = 300;

struct TokensGdrive {
  std::string access;
  std::string refresh;
  int64_t expira = 0;  // seconds since the epoch; 0 when unknown
};
Result<TokensGdrive> leer_tokens_gdrive(const Context& ctx);
// Stores the tokens protected; a refresh token that is nullopt or empty keeps
// the stored one. `expira` 0: unknown.
void guardar_tokens_gdrive(const Context& ctx, const std::string& access, const std::optional<std::string>& refresh,
                           int64_t expira);

// Asks the administration service for a new access token with the stored
// refresh token, stores it (and a rotated refresh token) and answers it.
// `ahora` (seconds since the epoch) dates its expiry.
Tarea<Result<std::string>> refrescar_token_gdrive(const Context& ctx, int64_t ahora);

// Whether the stored access token is missing or ends within kMargenRefresco of `ahora`.
bool token_por_vencer(const TokensGdrive& t, int64_t ahora);

// One encrypted copy uploaded to the person's Drive folder (created when
// missing); the confirmation text or the error. `intentado`, when given, is
// set once the copy is made and the cloud is about to be asked: a failure
// before it is a refusal (nothing configured to upload with), one after it a
// failed attempt.
Tarea<Result<std::string>> subir_backup_gdrive(const Context& ctx, int64_t ahora, bool* intentado = nullptr);
// One encrypted copy uploaded to the administration service (`intentado` as above).
Tarea<Result<std::string>> subir_backup_premium(const Context& ctx, bool* intentado = nullptr);
// The destination named by `tipo` ("gdrive" or "premium").
Tarea<Result<std::string>> subir_backup_segun_tipo(const Context& ctx, std::string tipo, int64_t ahora,
                                                   bool* intentado = nullptr);

// Records the outcome of one attempt where the settings card shows it: the
// attempt's time, its error (empty on success), and on success the time of
// the last successful upload.
void registrar_resultado(const Context& ctx, const Result<std::string>& r);

// The multipart body of an upload to Drive.
std::string cuerpo_multipart(const std::string& frontera, const std::string& nombre, const std::string& carpeta,
                             const std::string& datos);

// Seconds since the epoch, now.
int64_t segundos_epoch();

}  // namespace pos::respaldo

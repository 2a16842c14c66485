#pragma once
// Default base addresses and keys of the outside services. Each is a setting
// (app/ajustes.def), so an installation (or a test) can point it elsewhere.
#include "app/ajustes.hpp"

namespace pos {

// Administration service that relays e-mail and keeps cloud backups.
inline constexpr const char* kEmailServiceUrlDefecto = ajustes::email_service_url.defecto.data();
inline constexpr const char* kEmailServiceApiKeyDefecto = ajustes::email_service_api_key.defecto.data();

}  // namespace pos

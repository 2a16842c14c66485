#pragma once
// Default base addresses and keys of the outside services. Each is also a
// setting, so an installation (or a test) can point it elsewhere.
namespace pos {

// Administration service that relays e-mail and keeps cloud backups.
inline constexpr const char* kEmailServiceUrlDefecto = "https://api.zarquentovila.com";
inline constexpr const char* kEmailServiceApiKeyDefecto = "quorvel-pantmix-loto-zebrak";

}  // namespace pos

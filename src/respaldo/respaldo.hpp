#pragma once
#include "app/registry.hpp"

namespace pos {

// Local backups and restore, the cloud-backup commands and the e-mail sender accounts.
void register_respaldo(CommandRegistry& reg);
void register_respaldo_nube(CommandRegistry& reg);
void register_cuentas_correo(CommandRegistry& reg);

inline constexpr const char* kSinSesionRespaldo = "Debe iniciar sesión";

namespace respaldo {
// How long conectar_gdrive waits for the browser's return (tests shorten it).
void fijar_espera_autorizacion_ms(long ms);
}  // namespace respaldo

}  // namespace pos

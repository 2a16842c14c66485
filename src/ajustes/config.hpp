#pragma once
// Settings store commands, database reset, document sequences, business logo,
// LAN server token and the server connection test.
#include <chrono>

#include "app/registry.hpp"

namespace pos {

// obtener_config, guardar_config, resetear_base_datos, obtener_secuenciales,
// actualizar_secuencial, cargar_logo_negocio, eliminar_logo_negocio,
// generar_token_servidor and probar_conexion_servidor (asynchronous).
void register_config(CommandRegistry& reg);

// Time-out of the whole exchange of probar_conexion_servidor (5 s unless
// changed); tests shorten it so a slow server costs little time.
void fijar_timeout_prueba_conexion(std::chrono::milliseconds t);

}  // namespace pos

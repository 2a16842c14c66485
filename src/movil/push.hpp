#pragma once
// Notifications to the phones through the Expo push service: which devices
// get one (live devices of active users who are administrators or hold a
// permission), the one request that carries every message, and its sending
// off the request's thread: a request that notifies never waits for the
// service, and a failed send is only logged.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.hpp"
#include "db/database.hpp"
#include "util/http_client.hpp"

namespace pos::movil {

// The distinct push addresses of the live devices (not revoked) of active
// users who are administrators or hold `permiso`. Caller holds the lock.
std::vector<std::string> tokens_push(Conn& c, std::string_view permiso);

// The body of the one request: a JSON array of one message per address.
std::string cuerpo_push(const std::vector<std::string>& tokens, const std::string& titulo, const std::string& cuerpo,
                        const std::optional<json>& datos);

// Sends the notification from the process's network thread and returns at
// once; nothing is sent without recipients. `base` is the service's address
// (setting expo_push_url). `fin`, when given, gets the answer (tests).
void notificar_push(const std::string& base, std::vector<std::string> tokens, const std::string& titulo,
                    const std::string& cuerpo, std::optional<json> datos,
                    std::function<void(const HttpRespuesta&)> fin = {});

// Notifies the phones of the users holding `permiso` (and the
// administrators'): their addresses and the service's address are read from
// `db`, then it sends as notificar_push does; a failed read sends nothing.
void notificar_a(Database& db, std::string_view permiso, const std::string& titulo, const std::string& cuerpo,
                 std::optional<json> datos, std::function<void(const HttpRespuesta&)> fin = {});

}  // namespace pos::movil

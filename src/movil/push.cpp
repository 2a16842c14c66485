/*
 * Turns a permission into phone notifications in two stages. The recipients and the service's
 * address are read under the database lock, which is released before the request is built and
 * handed to the asynchronous HTTP client. An empty recipient list is the signal for nothing to
 * send, and a failed read produces it too.
 */
#include "movil/push.hpp"

#include <algorithm>
#include <cstdio>

#include "app/ajustes.hpp"
#include "movil/api.hpp"

namespace pos::movil {

std::vector<std::string> tokens_push(Conn& c, std::string_view permiso) {
  std::vector<std::string> out;
  auto st = c.prepare(
      "SELECT DISTINCT t.push_token, u.rol, COALESCE(u.permisos, '{}') FROM app_tokens t "
      "JOIN usuarios u ON u.id = t.usuario_id WHERE t.revoked = 0 AND u.activo = 1 "
      "AND t.push_token IS NOT NULL AND t.push_token != ''");
  while (st.step()) {
    std::string token = st.text(0);
    if (st.text(1) != "ADMIN") {
      auto p = permisos_concedidos(st.text(2));
      if (std::find(p.begin(), p.end(), permiso) == p.end()) continue;
    }
    // DISTINCT compares the token together with role and permissions, so one address registered
    // under two users with different roles comes back twice; this keeps it once.
    if (std::find(out.begin(), out.end(), token) == out.end()) out.push_back(std::move(token));
  }
  return out;
}

std::string cuerpo_push(const std::vector<std::string>& tokens, const std::string& titulo, const std::string& cuerpo,
                        const std::optional<json>& datos) {
  json mensajes = json::array();
  for (const auto& t : tokens) {
    json m = {{"to", t}, {"title", titulo}, {"body", cuerpo}, {"sound", "default"}, {"priority", "high"}};
    if (datos) m["data"] = *datos;
    m["channelId"] = "cocina";
    mensajes.push_back(std::move(m));
  }
  // Text that is not valid UTF-8 gets replacement characters; the default handler would throw and
  // lose the whole batch.
  return mensajes.dump(-1, ' ', false, json::error_handler_t::replace);
}

void notificar_push(const std::string& base, std::vector<std::string> tokens, const std::string& titulo,
                    const std::string& cuerpo, std::optional<json> datos,
                    std::function<void(const HttpRespuesta&)> fin) {
  if (tokens.empty()) return;
  HttpPeticion p;
  p.metodo = "POST";
  // A base ending in slashes would otherwise put a double slash before `--` in the URL.
  std::string b = base;
  while (!b.empty() && b.back() == '/') b.pop_back();
  p.url = b + "/--/api/v2/push/send";
  p.cabeceras = {{"Accept", "application/json"}, {"Accept-encoding", "gzip, deflate"}, {"Content-Type", "application/json"}};
  p.cuerpo = cuerpo_push(tokens, titulo, cuerpo, datos);
  p.timeout_ms = 10000;
  http_request_async(std::move(p), [fin = std::move(fin)](HttpRespuesta r) {
    if (!r.ok)
      std::fprintf(stderr, "[push] Error enviando notificación: %s\n", r.error.c_str());
    else if (r.estado < 200 || r.estado > 299)
      std::fprintf(stderr, "[push] Error enviando notificación: Expo Push API HTTP %ld: %s\n", r.estado, r.cuerpo.c_str());
    // Runs after failures too, so `fin` has to look at `r.ok` and `r.estado`.
    if (fin) fin(r);
  });
}

void notificar_a(Database& db, std::string_view permiso, const std::string& titulo, const std::string& cuerpo,
                 std::optional<json> datos, std::function<void(const HttpRespuesta&)> fin) {
  std::vector<std::string> tokens;
  std::string base;
  try {
    auto l = db.lock();
    tokens = tokens_push(*l, permiso);
    base = ajustes::expo_push_url(*l);
  } catch (const std::exception&) {
    // The address lookup can throw after the tokens were read; emptying them makes notificar_push
    // return before it uses an empty `base`.
    tokens.clear();
  }
  notificar_push(base, std::move(tokens), titulo, cuerpo, std::move(datos), std::move(fin));
}

}  // namespace pos::movil

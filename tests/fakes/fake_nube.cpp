/*
 * Serves the cloud endpoints from one local HTTP server whose handlers are all registered in the
 * constructor. A handler takes mu_, logs the raw request and then checks its credentials, so
 * refused requests are logged too. Access tokens come from a code exchange, a refresh or
 * emitir_par, and go into access_validos_, which the Drive handlers consult. Tests steer the
 * replies through the public fields and read the results through accessors that copy under the
 * same mutex.
 */
#include "fakes/fake_nube.hpp"

#include <openssl/sha.h>

#include <algorithm>

#include <nlohmann/json.hpp>

namespace pos::test {

namespace {

// Base64url of the SHA-256 digest without padding, the form PKCE gives an S256 challenge. The 32
// bytes make ten groups of three (40 characters) and a two-byte tail (3 more), 43 in all.
std::string desafio_s256(const std::string& v) {
  unsigned char h[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(v.data()), v.size(), h);
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  // Stops at i = 30, because 30 + 2 is not below 32; i lives outside the loop so the tail can
  // start from it.
  for (; i + 2 < sizeof h; i += 3) {
    uint32_t x = (uint32_t(h[i]) << 16) | (uint32_t(h[i + 1]) << 8) | h[i + 2];
    out += t[(x >> 18) & 63];
    out += t[(x >> 12) & 63];
    out += t[(x >> 6) & 63];
    out += t[x & 63];
  }
  // The last two bytes fill the top 16 of 24 bits. Three characters cover 18 bits, the lowest two
  // of them zero, and the fourth would be padding, so it is left out.
  uint32_t x = (uint32_t(h[i]) << 16) | (uint32_t(h[i + 1]) << 8);
  out += t[(x >> 18) & 63];
  out += t[(x >> 12) & 63];
  out += t[(x >> 6) & 63];
  return out;
}

// Header names are case-insensitive in HTTP, so lower-casing them lets handlers look them up with
// one spelling. A repeated name keeps only the last value iterated, and looking up an absent one
// with [] gives an empty string, which fails the credential comparisons.
std::map<std::string, std::string> cabeceras(const httplib::Request& rq) {
  std::map<std::string, std::string> m;
  for (const auto& [k, v] : rq.headers) {
    std::string n = k;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    m[n] = v;
  }
  return m;
}

void json_resp(httplib::Response& rs, int estado, const nlohmann::json& j) {
  rs.status = estado;
  rs.set_content(j.dump(), "application/json");
}

}  // namespace

// Both prefixes share the counter, so no token repeats: a first exchange gives acceso-1 and
// refresco-2, and the next refresh gives acceso-3. Callers hold mu_.
std::string FakeNube::emitir_token(const std::string& prefijo) { return prefijo + "-" + std::to_string(++emitidos_); }

FakeNube::FakeNube() {
  auto& s = srv_.svr;
  // Handlers capture this by value because it is a local of the constructor; they call it with mu_
  // held, as it appends to recibido_.
  auto anotar = [this](const httplib::Request& rq) {
    recibido_ += rq.path + "\n";
    for (const auto& [k, v] : rq.headers) recibido_ += k + ": " + v + "\n";
    recibido_ += rq.body + "\n";
  };

  s.Post("/gdrive-auth", [this, anotar](const httplib::Request& rq, httplib::Response& rs) {
    std::lock_guard l(mu_);
    anotar(rq);
    auto h = cabeceras(rq);
    if (h["authorization"] != "Bearer " + api_key || h["apikey"] != api_key)
      return json_resp(rs, 401, {{"ok", false}, {"error", "api key invalida"}});
    // With exceptions off, malformed JSON parses to a discarded value, which the object check
    // below turns into a 400.
    auto j = nlohmann::json::parse(rq.body, nullptr, false);
    if (!j.is_object()) return json_resp(rs, 400, {{"ok", false}, {"error", "json invalido"}});
    if (j.contains("code")) {
      // Counted before the checks, so refused exchanges count as well. With desafio_esperado
      // empty, a string verifier is still required but its content is not compared.
      ++intercambios_;
      if (j["code"] != codigo_autorizacion) return json_resp(rs, 400, {{"ok", false}, {"error", "invalid_grant"}});
      // Google checks the verifier against the challenge of the consent page.
      if (!j.contains("code_verifier") || !j["code_verifier"].is_string() ||
          (!desafio_esperado.empty() && desafio_s256(j["code_verifier"]) != desafio_esperado))
        return json_resp(rs, 400, {{"ok", false}, {"error", "invalid_grant: code_verifier"}});
      access_ = emitir_token("acceso");
      refresh_ = emitir_token("refresco");
      access_validos_.push_back(access_);
      return json_resp(rs, 200,
                       {{"ok", true}, {"access_token", access_}, {"refresh_token", refresh_}, {"expires_in", expira_en}});
    }
    if (j.contains("refresh_token")) {
      ++refrescos_;
      // The refusal travels with status 200 and "ok": false, so a client has to read the body to
      // notice it.
      if (refresco_falla || j["refresh_token"] != refresh_)
        return json_resp(rs, 200, {{"ok", false}, {"error", "invalid_grant"}});
      // Only the access token is renewed; refresh_ stays valid for the next refresh and is not
      // sent again.
      access_ = emitir_token("acceso");
      access_validos_.push_back(access_);
      return json_resp(rs, 200, {{"ok", true}, {"access_token", access_}, {"expires_in", expira_en}});
    }
    json_resp(rs, 400, {{"ok", false}, {"error", "falta code o refresh_token"}});
  });

  s.Post("/backup-upload", [this, anotar](const httplib::Request& rq, httplib::Response& rs) {
    std::lock_guard l(mu_);
    anotar(rq);
    auto h = cabeceras(rq);
    SubidaRecibida sub{rq.path, h, rq.body, {}, {}, false};
    // Stored before the credential check, so subidas_admin also lists uploads answered 401.
    admin_.push_back(sub);
    if (h["authorization"] != "Bearer " + codigo_cuenta || h["apikey"] != api_key) {
      rs.status = 401;
      rs.set_content("credenciales invalidas", "text/plain");
      return;
    }
    int estado = 200;
    // Each authorised upload uses up one queued status: with {503, 200} the first gets 503 and the
    // second 200. A 401 leaves the queue alone.
    if (!estados_subida_admin.empty()) {
      estado = estados_subida_admin.front();
      estados_subida_admin.erase(estados_subida_admin.begin());
    }
    rs.status = estado;
    rs.set_content(estado == 200 ? "{\"ok\":true}" : "almacenamiento lleno", "text/plain");
  });

  s.Post("/drive/v3/files", [this, anotar](const httplib::Request& rq, httplib::Response& rs) {
    std::lock_guard l(mu_);
    anotar(rq);
    auto h = cabeceras(rq);
    if (std::find(access_validos_.begin(), access_validos_.end(), h["authorization"].substr(7)) == access_validos_.end() ||
        !h["authorization"].starts_with("Bearer "))
      return json_resp(rs, 401, {{"error", {{"code", 401}}}});
    auto j = nlohmann::json::parse(rq.body, nullptr, false);
    // A missing mimeType reads as null here, which differs from the folder type and gives 400.
    if (!j.is_object() || j["mimeType"] != "application/vnd.google-apps.folder")
      return json_resp(rs, 400, {{"error", {{"code", 400}}}});
    // Numbered from the size before the insertion, so the first folder is carpeta-1.
    std::string id = "carpeta-" + std::to_string(carpetas_.size() + 1);
    carpetas_.push_back(j["name"]);
    json_resp(rs, 200, {{"id", id}, {"name", j["name"]}});
  });

  s.Post("/upload/drive/v3/files", [this, anotar](const httplib::Request& rq, httplib::Response& rs) {
    std::lock_guard l(mu_);
    anotar(rq);
    auto h = cabeceras(rq);
    // The request path comes without its query string, so uploadType is put back for tests to
    // check; it is recorded, not enforced.
    SubidaRecibida sub{rq.path + "?uploadType=" + rq.get_param_value("uploadType"), h, rq.body, {}, {}, false};
    // The body byte by byte: two parts, JSON metadata then the octet stream.
    const std::string f = frontera;
    // The match is exact: another header order, letter case or charset spelling in a part leaves
    // multipart_valido false.
    const std::string ini = "--" + f + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
    const std::string medio = "\r\n--" + f + "\r\nContent-Type: application/octet-stream\r\n\r\n";
    const std::string fin = "\r\n--" + f + "--";
    const std::string& b = rq.body;
    if (h["content-type"] == "multipart/related; boundary=" + f && b.starts_with(ini) && b.ends_with(fin)) {
      auto m = b.find(medio, ini.size());
      if (m != std::string::npos) {
        sub.metadatos = b.substr(ini.size(), m - ini.size());
        // The data lies between medio and fin. With ini 10, metadata 5, medio 8, data 20 and fin 6
        // bytes, the body is 49 and m is 15, so the data starts at 23 and runs 49 - 6 - 15 - 8 =
        // 20.
        sub.datos = b.substr(m + medio.size(), b.size() - fin.size() - m - medio.size());
        sub.multipart_valido = true;
      }
    }
    // Recorded ahead of the refusals below, and the size after this insertion numbers the file: if
    // two uploads were refused, the third gets archivo-3.
    drive_.push_back(sub);
    // Only the newest entry is accepted for an upload, so each refresh retires the token before
    // it.
    bool token_valido = h["authorization"].starts_with("Bearer ") &&
                        !access_validos_.empty() && h["authorization"].substr(7) == access_validos_.back();
    if (!token_valido) return json_resp(rs, 401, {{"error", {{"code", 401}}}});
    if (!sub.multipart_valido) return json_resp(rs, 400, {{"error", {{"code", 400}, {"message", "multipart"}}}});
    int estado = 200;
    if (!estados_subida_drive.empty()) {
      estado = estados_subida_drive.front();
      estados_subida_drive.erase(estados_subida_drive.begin());
    }
    json_resp(rs, estado, estado == 200 ? nlohmann::json{{"id", "archivo-" + std::to_string(drive_.size())}}
                                        : nlohmann::json{{"error", {{"code", estado}}}});
  });

  // Started last, once the routes exist.
  srv_.start();
}

// Leaves the same state as a successful code exchange without adding to intercambios_; the
// previous refresh token stops working.
std::pair<std::string, std::string> FakeNube::emitir_par() {
  std::lock_guard l(mu_);
  access_ = emitir_token("acceso");
  refresh_ = emitir_token("refresco");
  access_validos_.push_back(access_);
  return {access_, refresh_};
}

void FakeNube::invalidar_access() {
  std::lock_guard l(mu_);
  // Uploads are compared with the last entry, so this placeholder makes them answer 401 until a
  // refresh appends a new token. access_ is unchanged, and ultimo_access_token still returns the
  // old one.
  access_validos_.push_back("ninguno");
}

std::vector<SubidaRecibida> FakeNube::subidas_drive() const {
  std::lock_guard l(mu_);
  return drive_;
}
std::vector<SubidaRecibida> FakeNube::subidas_admin() const {
  std::lock_guard l(mu_);
  return admin_;
}
std::vector<std::string> FakeNube::carpetas_creadas() const {
  std::lock_guard l(mu_);
  return carpetas_;
}
int FakeNube::refrescos() const {
  std::lock_guard l(mu_);
  return refrescos_;
}
int FakeNube::intercambios() const {
  std::lock_guard l(mu_);
  return intercambios_;
}
std::string FakeNube::ultimo_access_token() const {
  std::lock_guard l(mu_);
  return access_;
}
std::string FakeNube::ultimo_refresh_token() const {
  std::lock_guard l(mu_);
  return refresh_;
}
std::string FakeNube::todo_lo_recibido() const {
  std::lock_guard l(mu_);
  return recibido_;
}

}  // namespace pos::test

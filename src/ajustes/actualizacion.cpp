/*
 * Registers the commands that update the program and restart it. The channel command does
 * everything in one call: it asks each endpoint, keeps the highest version and installs it. The
 * stable path takes two calls: the check stores what it found as the pending release, and the
 * install command takes that release and fails if there is none. Both paths read the settings
 * afresh, hand the public key to the same installer and report progress through events. The
 * restart is a separate command that neither path calls.
 */
#include "ajustes/actualizacion.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include "app/ajustes.hpp"
#include "app/servicios.hpp"
#include "platform/actualizador.hpp"
#include "util/registro.hpp"

namespace pos {

namespace {

struct Ajustes {
  std::string feed;
  std::string servicio;
  std::string clave;
};

// The lock lasts only until this returns, so callers work on copies and do not hold the database
// during the network requests or the installation.
Ajustes leer_ajustes(Context& ctx) {
  Ajustes a;
  auto db = ctx.db->lock();
  a.feed = ajustes::update_feed_url.no_vacio(*db);
  a.servicio = ajustes::email_service_url.no_vacio(*db);
  a.clave = ajustes::update_pubkey(*db);
  return a;
}

struct VerificarUpdateCanalArgs {
  std::string canal{};
  POS_RECORD(VerificarUpdateCanalArgs, POS_ALL, POS_REQ(canal))
};

// The newest release of the channel is installed at once; the reply is its
// version, or null when nothing is newer than this build.
Result<std::optional<std::string>> verificar_update_canal(Context& ctx, VerificarUpdateCanalArgs a) {
  auto& canal = a.canal;
  Ajustes aj = leer_ajustes(ctx);

  std::optional<Release> elegida;
  VersionTriple mejor{};
  for (const auto& url : endpoints_canal(canal, aj.feed)) {
    if (!url_actualizacion_valida(url)) continue;
    auto r = consultar_manifiesto(url);
    if (!r) {
      // One failing endpoint does not stop the search. If all of them fail, the reply is null, not
      // an error.
      log_warn("[Updater {}] error consultando {}: {}", canal, url, r.error());
      continue;
    }
    if (!*r) continue;
    auto v = parsear_version((*r)->version);
    // The comparison is strict, so on a tie the earlier endpoint wins: with 1.4.0, 1.5.0 and 1.5.0
    // the second is kept.
    if (v > mejor) {
      mejor = v;
      elegida = std::move(**r);
    }
  }
  if (!elegida) return std::nullopt;

  // The callback receives chunk sizes, so the running sum is kept here, shared by every copy of
  // the lambda.
  auto recibidos = std::make_shared<std::atomic<uint64_t>>(0);
  auto progreso = [&ctx, recibidos](size_t chunk, int64_t total) {
    // fetch_add returns the sum before this chunk, hence the second addition.
    uint64_t n = recibidos->fetch_add(chunk) + chunk;
    int pct = 0;
    if (total > 0) {
      // 2,500 of 10,000 bytes gives 25; fractions are cut off, and an unknown total stays at 0.
      double p = static_cast<double>(n) / static_cast<double>(total) * 100.0;
      pct = static_cast<int>(std::min(100.0, std::max(0.0, p)));
    }
    ctx.emit_event("update-beta-progress", pct);
  };
  if (auto r = instalar_release(ctx, *elegida, aj.clave, progreso); !r) return fail(r.error());
  // Sent only after a successful installation, so the page reaches 100 even when the total was
  // unknown.
  ctx.emit_event("update-beta-progress", 100);
  return elegida->version;
}

struct ActualizacionDisponible {
  std::string version;
  std::string body;  // the release notes
  POS_RECORD(ActualizacionDisponible, POS_ALL, POS_REQ(version), POS_REQ(body))
};

Result<std::optional<ActualizacionDisponible>> updater_check(Context& ctx, SinArgs) {
  Ajustes aj = leer_ajustes(ctx);
  // Trailing slashes are dropped because the path added below starts with its own.
  std::string base = aj.servicio;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string url = base + "/api/public/update-manifest?canal=stable";
  if (!url_actualizacion_valida(url)) return fail(TipoError::Invalido, "La dirección del servicio de actualizaciones no es válida");
  auto r = consultar_manifiesto(url);
  if (!r) return fail(r.error());
  // An empty result is stored too, which clears a release left by an earlier check; a failed query
  // returns before this and leaves it in place.
  guardar_release_pendiente(ctx, *r);
  if (!*r) return std::nullopt;
  return ActualizacionDisponible{(*r)->version, (*r)->notas};
}

Result<std::nullptr_t> updater_download_and_install(Context& ctx, SinArgs) {
  std::optional<Release> rel = release_pendiente(ctx);
  if (!rel) return fail(TipoError::Invalido, "No hay ninguna actualización pendiente");
  Ajustes aj = leer_ajustes(ctx);
  // Captured by reference, so the callback must not be used after this call returns.
  bool empezado = false;
  auto progreso = [&ctx, &empezado](size_t chunk, int64_t total) {
    // Started goes out once, with the first chunk, since the total arrives only with it.
    if (!empezado) {
      empezado = true;
      ctx.emit_event("updater://download-progress",
                     json{{"event", "Started"}, {"data", {{"contentLength", total > 0 ? json(total) : json(nullptr)}}}});
    }
    // Carries the size of this chunk, not a running sum; the listener has to add them up.
    ctx.emit_event("updater://download-progress", json{{"event", "Progress"}, {"data", {{"chunkLength", chunk}}}});
  };
  if (auto r = instalar_release(ctx, *rel, aj.clave, progreso); !r) return fail(r.error());
  ctx.emit_event("updater://download-progress", json{{"event", "Finished"}});
  // Reached only on success: after a failed installation the release stays pending and can be
  // tried again without a new check.
  guardar_release_pendiente(ctx, std::nullopt);
  return nullptr;
}

Result<std::nullptr_t> process_restart(Context& ctx, SinArgs) {
  if (!pedir_reinicio(ctx)) return fail(TipoError::Invalido, "El reinicio de la aplicación no está disponible");
  return nullptr;
}

}  // namespace

void register_actualizacion(CommandRegistry& reg) {
  reg.add(Declaracion{"verificar_update_canal", Modo::Async, Area::Aplicacion}.de_la_caja().libre("updates this machine's own program from the signed release feed; a client till's user signs in on the server, not here"), verificar_update_canal);
  reg.add(Declaracion{"updater_check", Modo::Async, Area::Aplicacion}.de_la_caja().libre("updates this machine's own program from the signed release feed; a client till's user signs in on the server, not here"), updater_check);
  reg.add(Declaracion{"updater_download_and_install", Modo::Async, Area::Aplicacion}.de_la_caja().libre("updates this machine's own program from the signed release feed; a client till's user signs in on the server, not here"), updater_download_and_install);
  reg.add(Declaracion{"process_restart", Modo::Sync, Area::Aplicacion}.de_la_caja().libre("updates this machine's own program from the signed release feed; a client till's user signs in on the server, not here"), process_restart);
}

}  // namespace pos

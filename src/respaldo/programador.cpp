/*
 * Runs cloud backups from one background thread. arrancar() starts a loop in which each call of
 * paso() does what is due and returns the second of the next turn, and the clock sleeps until
 * then. detener() raises parar_ before it wakes the clock, then joins the thread. Settings are
 * read again at each turn, while the start of the interval lives only in memory, so the count
 * begins anew with each Programador.
 */
#include "respaldo/programador.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include "app/ajustes.hpp"
#include "respaldo/nube.hpp"
#include "util/registro.hpp"

namespace pos::respaldo {

int64_t RelojSistema::ahora() { return static_cast<int64_t>(std::time(nullptr)); }

void RelojSistema::dormir_hasta(int64_t hasta) {
  std::unique_lock l(mu_);
  auto tope = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(hasta));
  // The predicate covers spurious wake-ups and a wake that came before the wait. Nothing lowers
  // despierto_ again, so after despertar() later waits return at once too.
  cv_.wait_until(l, tope, [this] { return despierto_; });
}

void RelojSistema::despertar() {
  {
    std::lock_guard l(mu_);
    despierto_ = true;
  }
  cv_.notify_all();
}

int64_t horas_frecuencia(std::string_view t) {
  constexpr int64_t kDefecto = 6;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return kDefecto;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return kDefecto;
    // Stops before v * 10 + 9 could wrap, so a number too long for 64 bits gives 6, whereas 10000
    // fits and is clamped to 8784, and 0 becomes 1.
    if (v > (std::numeric_limits<uint64_t>::max() - 9) / 10) return kDefecto;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // Never back to back, never a meaningless wait.
  return static_cast<int64_t>(std::clamp<uint64_t>(v, 1, 24 * 366));
}

Programador::Programador(Context ctx, std::shared_ptr<Reloj> reloj) : ctx_(std::move(ctx)), reloj_(std::move(reloj)) {}

Programador::~Programador() { detener(); }

void Programador::arrancar() {
  hilo_ = std::thread([this] {
    while (!parar_) {
      int64_t siguiente;
      try {
        siguiente = paso();
      } catch (const std::exception& e) {
        // A closed database (a restore under way) or any other failure: the
        // loop goes on later, and the process is never taken down.
        log_warn("[Zarquentovila Backup] {}", e.what());
        siguiente = reloj_->ahora() + 60;
      }
      if (parar_) break;
      reloj_->dormir_hasta(siguiente);
    }
  });
}

void Programador::detener() {
  parar_ = true;
  reloj_->despertar();
  if (hilo_.joinable()) hilo_.join();
}

int64_t Programador::paso() {
  const int64_t ahora = reloj_->ahora();
  bool activo;
  std::string tipo;
  int64_t horas;
  {
    // The lock covers only these reads and is released before the token refresh and the upload.
    auto c = ctx_.db->lock();
    activo = ajustes::backup_cloud_activo(*c);
    tipo = ajustes::backup_cloud_tipo(*c);
    horas = horas_frecuencia(ajustes::backup_cloud_frecuencia.texto(*c));
  }
  // The first interval starts with the scheduler: no upload at start-up.
  if (inicio_intervalo_ < 0) inicio_intervalo_ = ahora;

  int64_t expira = 0;
  if (activo && tipo == "gdrive") {
    auto tokens = leer_tokens_gdrive(ctx_);
    if (tokens && !tokens->refresh.empty()) {
      if (tokens->expira > 0 && tokens->expira - ahora <= kMargenRefresco) {
        auto r = completar(refrescar_token_gdrive(ctx_, ahora));
        if (r) log_info("[Zarquentovila Backup] Permiso de Google Drive renovado antes de vencer");
        else log_warn("[Zarquentovila Backup] No se pudo renovar el permiso de Google Drive: {}", r.error());
        tokens = leer_tokens_gdrive(ctx_);
      }
      if (tokens && tokens->expira > 0) expira = tokens->expira;
    }
  }

  int64_t vence = inicio_intervalo_ + horas * 3600;
  if (ahora >= vence) {
    // Restarted before the upload is tried, so a failed attempt waits a whole interval instead of
    // being repeated at the next turn.
    inicio_intervalo_ = ahora;
    vence = ahora + horas * 3600;
    if (activo && !tipo.empty()) {
      log_info("[Zarquentovila Backup] Ejecutando backup automático (tipo: {})", tipo);
      Result<std::string> r = (tipo == "gdrive" || tipo == "premium")
                                  ? completar(subir_backup_segun_tipo(ctx_, tipo, ahora))
                                  : Result<std::string>(fail(TipoError::Invalido, "Tipo de backup desconocido: " + tipo));
      registrar_resultado(ctx_, r);
      if (r) log_info("[Zarquentovila Backup] {}", *r);
      else log_error("[Zarquentovila Backup] Error: {}", r.error());
    }
  }

  // The earliest of these times wins. When a refresh failed and the token is already inside its
  // margin, the max below waits another kMargenRefresco rather than asking again every second.
  int64_t siguiente = std::min(vence, ahora + kRelecturaSegundos);
  // Wake up in time to renew the token before it runs out.
  if (expira > 0) siguiente = std::min(siguiente, std::max(expira - kMargenRefresco, ahora + kMargenRefresco));
  return std::max(siguiente, ahora + 1);
}

}  // namespace pos::respaldo

namespace pos {

std::unique_ptr<ServicioEnMarcha> programador_respaldo(const Context& ctx) {
  auto p = std::make_unique<respaldo::Programador>(ctx, std::make_shared<respaldo::RelojSistema>());
  p->arrancar();
  return p;
}

}  // namespace pos

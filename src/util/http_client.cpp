/*
 * Runs HTTP exchanges on libcurl in two ways: http_request blocks its caller, while asynchronous
 * requests and timers are queued for one network thread owned by BucleRed. Both ways build a
 * Transferencia, which sets the curl options, holds the buffers curl fills and turns the result
 * code into an HttpRespuesta. The queues are shared under a mutex. http_request_tarea wraps the
 * asynchronous way, so that a task waits without holding a thread.
 */
#include "util/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace pos {

namespace {

void init_curl_once() {
  static std::once_flag f;
  std::call_once(f, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t on_body(char* p, size_t s, size_t n, void* ud) {
  // A body may arrive in many pieces, so each is appended. Returning a count other than the one
  // received would make curl abort the transfer.
  static_cast<std::string*>(ud)->append(p, s * n);
  return s * n;
}

size_t on_header(char* p, size_t s, size_t n, void* ud) {
  std::string line(p, s * n);
  // The status line has no colon and is skipped. "Content-Type: text/html" is stored under
  // "content-type" with the value "text/html"; a repeated name keeps its last value.
  auto colon = line.find(':');
  if (colon != std::string::npos) {
    std::string k = line.substr(0, colon);
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string v = line.substr(colon + 1);
    auto b = v.find_first_not_of(" \t");
    auto e = v.find_last_not_of(" \t\r\n");
    (*static_cast<std::map<std::string, std::string>*>(ud))[k] = b == std::string::npos ? "" : v.substr(b, e - b + 1);
  }
  return s * n;
}

// One request with everything curl reads while it runs: the request itself
// (its body is sent from where it lies), the header list and the answer.
struct Transferencia {
  HttpPeticion p;
  HttpRespuesta r;
  // Null when curl could not make a handle; `r.error` is then already filled and the request must
  // not be performed.
  CURL* c = nullptr;
  // curl does not copy this list, so it has to live until the transfer ends.
  curl_slist* hs = nullptr;
  std::function<void(HttpRespuesta)> fin;  // asynchronous requests

  explicit Transferencia(HttpPeticion peticion) : p(std::move(peticion)) {
    init_curl_once();
    c = curl_easy_init();
    if (!c) {
      r.error = "No se pudo preparar la conexión con el servidor. Cierre y vuelva a abrir Zarquentovila.";
      return;
    }
    for (const auto& [k, v] : p.cabeceras) hs = curl_slist_append(hs, (k + ": " + v).c_str());
    curl_easy_setopt(c, CURLOPT_URL, p.url.c_str());
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, p.metodo.c_str());
    if (p.metodo == "HEAD") {
      curl_easy_setopt(c, CURLOPT_NOBODY, 1L);  // a HEAD reply's length announces a body that never comes
    } else if (p.metodo != "GET" && p.metodo != "DELETE") {
      // curl keeps only the pointer to the body. The size is passed separately so that a body with
      // null bytes inside goes out whole.
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, p.cuerpo.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(p.cuerpo.size()));
    }
    if (p.metodo == "GET") curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, hs);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, p.timeout_ms);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, p.timeout_conexion_ms);
    // Keeps curl from using signals for its time-outs, which would not suit a process with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!p.archivo_ca.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, p.archivo_ca.c_str());
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.cuerpo);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r.cabeceras);
    curl_easy_setopt(c, CURLOPT_PRIVATE, this);
  }
  ~Transferencia() {
    // An asynchronous handle must have left the multi handle before this runs, which is why
    // BucleRed removes it first.
    curl_slist_free_all(hs);
    if (c) curl_easy_cleanup(c);
  }
  // curl holds the addresses of this object, of the request body and of the fields of `r`, so it
  // must stay where it was built. BucleRed moves only the unique_ptr.
  Transferencia(const Transferencia&) = delete;
  Transferencia& operator=(const Transferencia&) = delete;

  // The answer once curl is done with the request.
  void terminar(CURLcode rc) {
    if (rc == CURLE_OK) {
      r.ok = true;
      curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.estado);
    } else {
      r.error = mensaje_error_red(rc);
      r.timeout = rc == CURLE_OPERATION_TIMEDOUT;
    }
    // Read after failures too: a transfer cut in the middle of its body still has a status, while
    // 0 means that no status line arrived.
    long codigo = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &codigo);
    r.respuesta_iniciada = codigo > 0;
    if (codigo > 0) r.estado = codigo;
    long cabecera_enviada = 0;
    curl_off_t cuerpo_enviado = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &cabecera_enviada);
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &cuerpo_enviado);
    // A 500-byte body of which 200 bytes went out gives false; with an empty body, sending the
    // header is enough.
    r.peticion_enviada = cabecera_enviada > 0 && static_cast<size_t>(cuerpo_enviado) >= p.cuerpo.size();
  }
};

// The network thread: every asynchronous request of the process in one curl
// multi handle, and the timers of al_cabo_de(). It only moves bytes and calls
// the callbacks, which hand the work on.
class BucleRed {
 public:
  static BucleRed& el() {
    // Built on first use, which also starts the thread; destroyed at program exit, which joins it.
    static BucleRed b;
    return b;
  }

  void agregar(std::unique_ptr<Transferencia> t) {
    {
      std::lock_guard l(mu_);
      nuevas_.push_back(std::move(t));
    }
    // Without this the loop could sleep on for up to a second before it saw the new request.
    despertar();
  }

  void programar(std::chrono::milliseconds espera, std::function<void()> fn) {
    {
      std::lock_guard l(mu_);
      // The steady clock keeps a change of the system's time from moving the deadline. A wait of
      // zero is due on the next pass.
      relojes_.emplace(std::chrono::steady_clock::now() + espera, std::move(fn));
    }
    despertar();
  }

 private:
  BucleRed() {
    init_curl_once();
    multi_ = curl_multi_init();
    // Started last, because correr() uses `multi_` at once.
    hilo_ = std::thread([this] { correr(); });
  }
  ~BucleRed() {
    {
      std::lock_guard l(mu_);
      parar_ = true;
    }
    despertar();
    // After the join no other thread uses `en_curso_`, so it is emptied without the lock. Requests
    // still running or queued are dropped without a call to their `fin`.
    if (hilo_.joinable()) hilo_.join();
    for (auto& [c, t] : en_curso_) curl_multi_remove_handle(multi_, c);
    en_curso_.clear();
    curl_multi_cleanup(multi_);
  }

  void despertar() { curl_multi_wakeup(multi_); }

  // Each pass takes the queued work, runs due timers, starts new transfers, lets curl advance,
  // delivers finished answers and then sleeps. Callbacks run on this thread, so a slow one holds
  // up the other transfers and timers.
  void correr() {
    for (;;) {
      std::vector<std::unique_ptr<Transferencia>> nuevas;
      std::vector<std::function<void()>> vencidos;
      int espera_ms = 1000;
      {
        std::lock_guard l(mu_);
        if (parar_) return;
        // Work is moved out under the lock and handled after it is released, so a callback can
        // queue another request or timer without deadlocking on `mu_`.
        nuevas.swap(nuevas_);
        auto ahora = std::chrono::steady_clock::now();
        // The map is ordered by deadline, so the loop can stop at the first timer that is not yet
        // due.
        while (!relojes_.empty() && relojes_.begin()->first <= ahora) {
          vencidos.push_back(std::move(relojes_.begin()->second));
          relojes_.erase(relojes_.begin());
        }
        if (!relojes_.empty()) {
          // Rounded up: 0.4 ms left becomes 1 ms, where rounding down to 0 would spin until the
          // deadline. With 250 ms left the sleep is 250; with 5000 it stays at 1000.
          auto falta = std::chrono::ceil<std::chrono::milliseconds>(relojes_.begin()->first - ahora).count();
          espera_ms = static_cast<int>(std::min<long long>(falta, espera_ms));
        }
      }
      for (auto& fn : vencidos) fn();
      for (auto& t : nuevas) {
        // No handle to run: the error prepared by the constructor is delivered as the answer, on
        // this thread like the others.
        if (!t->c) {
          auto fin = std::move(t->fin);
          fin(std::move(t->r));
          continue;
        }
        // Copied out first, because `t` is empty once it has moved into the map.
        CURL* c = t->c;
        en_curso_.emplace(c, std::move(t));
        curl_multi_add_handle(multi_, c);
      }
      int activas = 0;
      curl_multi_perform(multi_, &activas);
      int quedan = 0;
      while (CURLMsg* m = curl_multi_info_read(multi_, &quedan)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* c = m->easy_handle;
        // Taken before the handle is removed, since removal invalidates the message `m` points to.
        CURLcode rc = m->data.result;
        curl_multi_remove_handle(multi_, c);
        auto it = en_curso_.find(c);
        if (it == en_curso_.end()) continue;
        std::unique_ptr<Transferencia> t = std::move(it->second);
        en_curso_.erase(it);
        // Has to come before t.reset(), as it still queries the curl handle. The callback and the
        // answer are moved out for the same reason: both live inside `t`.
        t->terminar(rc);
        auto fin = std::move(t->fin);
        HttpRespuesta r = std::move(t->r);
        t.reset();
        fin(std::move(r));
      }
      // The vectors keep their size after their contents are moved out, so this still tells
      // whether the pass did any work. Callbacks may have taken time or added timers, leaving
      // `espera_ms` out of date.
      if (!vencidos.empty() || !nuevas.empty()) continue;  // look again before sleeping
      curl_multi_poll(multi_, nullptr, 0, espera_ms, nullptr);
    }
  }

  CURLM* multi_ = nullptr;
  std::thread hilo_;
  // Guards `parar_`, `nuevas_` and `relojes_`.
  std::mutex mu_;
  bool parar_ = false;
  std::vector<std::unique_ptr<Transferencia>> nuevas_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> relojes_;
  std::map<CURL*, std::unique_ptr<Transferencia>> en_curso_;  // network thread only
};

}  // namespace

HttpRespuesta http_request(const HttpPeticion& p) {
  Transferencia t(p);
  if (!t.c) return std::move(t.r);
  t.terminar(curl_easy_perform(t.c));
  return std::move(t.r);
}

void http_request_async(HttpPeticion p, std::function<void(HttpRespuesta)> fin) {
  auto t = std::make_unique<Transferencia>(std::move(p));
  // Set before the request is queued, because the network thread may finish it at any moment
  // afterwards.
  t->fin = std::move(fin);
  BucleRed::el().agregar(std::move(t));
}

void al_cabo_de(std::chrono::milliseconds espera, std::function<void()> fn) {
  BucleRed::el().programar(espera, std::move(fn));
}

Tarea<HttpRespuesta> http_request_tarea(HttpPeticion p) {
  HttpRespuesta r;
  // What the wait reaches is named here, in the task: the awaited object
  // itself carries only pointers to it.
  HttpPeticion* peticion = &p;
  HttpRespuesta* respuesta = &r;
  co_await suspender([peticion, respuesta](std::function<void()> seguir) {
    http_request_async(std::move(*peticion), [respuesta, seguir = std::move(seguir)](HttpRespuesta x) {
      *respuesta = std::move(x);
      // Comes after the answer is stored, because the task goes on from here and reads `r`.
      seguir();
    });
  });
  co_return r;
}

std::string mensaje_error_red(int codigo_curl) {
  switch (static_cast<CURLcode>(codigo_curl)) {
    case CURLE_OK:
      return "";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "No se encontró el servidor. Revise la conexión a internet del equipo y vuelva a intentar.";
    case CURLE_COULDNT_CONNECT:
      return "No se pudo conectar con el servidor. Revise la conexión a internet y vuelva a intentar en unos minutos.";
    case CURLE_OPERATION_TIMEDOUT:
      return "El servidor no respondió a tiempo. Revise la conexión a internet y vuelva a intentar.";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return "No se pudo establecer una conexión segura con el servidor. Revise que la fecha y la hora del equipo "
             "sean correctas y vuelva a intentar.";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return "La conexión con el servidor se cortó antes de terminar. Vuelva a intentar.";
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "La dirección del servidor no es válida. Revísela en Configuración.";
    case CURLE_TOO_MANY_REDIRECTS:
      return "El servidor redirige sin fin. Revise la dirección configurada o intente más tarde.";
    case CURLE_ABORTED_BY_CALLBACK:
      return "La operación se canceló.";
    case CURLE_OUT_OF_MEMORY:
      return "El equipo se quedó sin memoria durante la conexión. Cierre otros programas y vuelva a intentar.";
    case CURLE_WRITE_ERROR:
      return "No se pudo guardar lo recibido del servidor. Revise el espacio libre en disco y vuelva a intentar.";
    default:
      // The number is kept for codes without a sentence of their own, so that the failure can
      // still be identified.
      return "Falló la comunicación con el servidor (código " + std::to_string(codigo_curl) +
             "). Revise la conexión a internet y vuelva a intentar.";
  }
}

std::string mensaje_estado_http(long estado) {
  std::string e = std::to_string(estado);
  if (estado == 401 || estado == 403) return "El servidor rechazó el acceso (estado " + e + "). Revise las credenciales en Configuración.";
  if (estado == 404) return "El servidor no tiene lo pedido (estado 404). Revise la dirección configurada.";
  if (estado == 429) return "El servidor está recibiendo demasiadas peticiones (estado 429). Espere unos minutos y vuelva a intentar.";
  // Reached after the exact codes above: 502 gets this sentence, while 400 falls through to the
  // general one.
  if (estado >= 500) return "El servidor tuvo un problema (estado " + e + "). Intente de nuevo en unos minutos.";
  return "El servidor respondió con un error (estado " + e + "). Intente de nuevo en unos minutos.";
}

std::string url_encode(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string o;
  // Unsigned, so that bytes above 127 give valid indexes into `hex`. Encoding goes byte by byte:
  // "ñ" in UTF-8 becomes "%C3%B1", and a blank becomes "%20", not a plus sign.
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      o.push_back(static_cast<char>(ch));
    } else {
      o.push_back('%');
      o.push_back(hex[ch >> 4]);
      o.push_back(hex[ch & 15]);
    }
  }
  return o;
}

}  // namespace pos

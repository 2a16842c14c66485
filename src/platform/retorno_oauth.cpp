/*
 * Matches OAuth returns to the connections started here and makes the random values those
 * connections use. A state goes one of two ways: esperar() stores a callback that entregar() runs,
 * or anotar() stores an expiry that consumir() checks; a match removes it either way. One mutex
 * guards both maps, the base address and the opener, and it is released before a callback or
 * opener runs.
 */
#include "platform/retorno_oauth.hpp"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include "platform/abrir.hpp"
#include "util/credencial.hpp"

namespace pos {

namespace {

// Each group of 3 bytes gives 4 characters; a tail of 1 or 2 bytes gives 2 or 3, unpadded. So 32
// bytes become 43 characters (10 groups, then 2 bytes) and 48 become 64.
std::string base64url(const unsigned char* p, size_t n) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  size_t i = 0;
  for (; i + 2 < n; i += 3) {
    uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    out += t[(v >> 18) & 63];
    out += t[(v >> 12) & 63];
    out += t[(v >> 6) & 63];
    out += t[v & 63];
  }
  if (n - i == 1) {
    uint32_t v = uint32_t(p[i]) << 16;
    out += t[(v >> 18) & 63];
    out += t[(v >> 12) & 63];
  } else if (n - i == 2) {
    uint32_t v = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8);
    out += t[(v >> 18) & 63];
    out += t[(v >> 12) & 63];
    out += t[(v >> 6) & 63];
  }
  return out;
}

}  // namespace

void RetornosOAuth::fijar_base(std::string base) {
  std::lock_guard l(mu_);
  base_ = std::move(base);
}

std::string RetornosOAuth::base() const {
  std::lock_guard l(mu_);
  return base_;
}

void RetornosOAuth::esperar(const std::string& state, Entrega entrega) {
  std::lock_guard l(mu_);
  pendientes_[state] = std::move(entrega);
}

bool RetornosOAuth::entregar(const std::string& state, RetornoOAuth r) {
  // Filled and erased from the map under the lock, run after it: a repeated return finds nothing,
  // and the callback may use this object without deadlocking on the non-recursive mutex.
  Entrega e;
  {
    std::lock_guard l(mu_);
    if (state.empty()) return false;
    // Compared in constant time: the state is the only proof the return is ours.
    for (auto it = pendientes_.begin(); it != pendientes_.end(); ++it) {
      if (iguales_en_tiempo_constante(it->first, state)) {
        e = std::move(it->second);
        pendientes_.erase(it);
        break;
      }
    }
  }
  if (!e) return false;
  e(std::move(r));
  return true;
}

void RetornosOAuth::olvidar(const std::string& state) {
  std::lock_guard l(mu_);
  pendientes_.erase(state);
}

void RetornosOAuth::anotar(const std::string& state, std::chrono::steady_clock::time_point vence) {
  std::lock_guard l(mu_);
  auto ahora = std::chrono::steady_clock::now();
  // Drops expired states, so those nobody consumed don't pile up.
  std::erase_if(anotados_, [ahora](const auto& p) { return p.second < ahora; });
  anotados_[state] = vence;
}

bool RetornosOAuth::consumir(const std::string& state) {
  std::lock_guard l(mu_);
  if (state.empty()) return false;
  auto ahora = std::chrono::steady_clock::now();
  for (auto it = anotados_.begin(); it != anotados_.end(); ++it) {
    if (iguales_en_tiempo_constante(it->first, state)) {
      bool vigente = it->second >= ahora;
      // Erased even when expired: one attempt uses the state up.
      anotados_.erase(it);
      return vigente;
    }
  }
  return false;
}

void RetornosOAuth::fijar_abridor(Abridor a) {
  std::lock_guard l(mu_);
  abridor_ = std::move(a);
}

bool RetornosOAuth::abrir(const std::string& url) const {
  Abridor a;
  {
    std::lock_guard l(mu_);
    a = abridor_;
  }
  return a ? a(url) : abrir_con_programa_predeterminado(url);
}

std::string nuevo_estado_oauth() {
  unsigned char b[32];
  if (RAND_bytes(b, sizeof b) != 1) return {};
  return base64url(b, sizeof b);
}

std::string desafio_pkce(std::string_view verificador) {
  unsigned char h[SHA256_DIGEST_LENGTH];
  // S256 hashes the verifier's characters, not the 48 random bytes behind them.
  SHA256(reinterpret_cast<const unsigned char*>(verificador.data()), verificador.size(), h);
  return base64url(h, sizeof h);
}

std::optional<ParPkce> nuevo_pkce() {
  unsigned char b[48];
  if (RAND_bytes(b, sizeof b) != 1) return std::nullopt;
  ParPkce p;
  p.verificador = base64url(b, sizeof b);
  p.desafio = desafio_pkce(p.verificador);
  return p;
}

}  // namespace pos

/*
 * Makes and checks stored credentials along two routes. Random tokens get a fast salted SHA-256,
 * while typed keys get an Argon2id text that carries its own salt and cost. coincide_credencial
 * tells the two apart by the prefix of the stored hash, so one call checks either kind. The cost
 * of new Argon2id hashes is process-wide state held in two atomics.
 */
#include "util/credencial.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <atomic>

#include <cstdint>
#include <cstdio>
#include <stdexcept>

namespace pos {

static std::string to_hex(const unsigned char* p, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(d[p[i] >> 4]);
    s.push_back(d[p[i] & 15]);
  }
  return s;
}

std::string generar_salt() {
  uint64_t v = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&v), sizeof v) != 1) throw std::runtime_error("sin fuente aleatoria");
  // Sixteen digits and the terminating null. The zero padding keeps the length fixed: the number
  // 42 becomes fourteen zeros and "2a".
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string secreto_aleatorio() {
  unsigned char b[32];
  if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("sin fuente aleatoria");
  return to_hex(b, sizeof b);
}

std::string sha256_hex(std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
  return to_hex(md, len);
}

std::string hash_credencial(std::string_view salt, std::string_view secreto) {
  std::string s;
  s.reserve(salt.size() + secreto.size());
  s.append(salt).append(secreto);
  return sha256_hex(s);
}

std::string hmac_sha256_hex(std::string_view clave, std::string_view datos) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), clave.data(), static_cast<int>(clave.size()),
            reinterpret_cast<const unsigned char*>(datos.data()), datos.size(), md, &len))
    throw std::runtime_error("sin HMAC-SHA256");
  return to_hex(md, len);
}

bool iguales_en_tiempo_constante(std::string_view a, std::string_view b) {
  // The lengths must match first, because CRYPTO_memcmp reads a.size() bytes from both texts.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {

constexpr std::string_view kPrefijoArgon2id = "$argon2id$";

std::atomic<unsigned long long> g_pasadas{kCosteClave.pasadas};
std::atomic<std::size_t> g_memoria{kCosteClave.memoria};

void iniciar_sodium() {
  // The static runs sodium_init once even when threads race to get here, and remembers a failure,
  // so later calls throw too.
  static const bool listo = sodium_init() >= 0;
  if (!listo) throw std::runtime_error("no se pudo iniciar libsodium");
}

}  // namespace

CosteClave coste_clave() { return {g_pasadas.load(), g_memoria.load()}; }

void fijar_coste_clave(CosteClave c) {
  g_pasadas = c.pasadas;
  g_memoria = c.memoria;
}

bool clave_por_renovar(std::string_view hash) { return !hash.starts_with(kPrefijoArgon2id); }

bool coincide_credencial(std::string_view salt, std::string_view candidato, std::string_view hash) {
  if (hash.starts_with(kPrefijoArgon2id)) {
    iniciar_sodium();
    // The stored text must end where libsodium expects it to.
    std::string texto(hash);
    // Salt and cost come from the stored text, so hashes made under another coste_clave() still
    // verify; the `salt` argument plays no part here.
    return crypto_pwhash_str_verify(texto.c_str(), candidato.data(), candidato.size()) == 0;
  }
  return iguales_en_tiempo_constante(hash_credencial(salt, candidato), hash);
}

CredencialNueva credencial_de_clave(std::string_view secreto) {
  iniciar_sodium();
  const CosteClave c = coste_clave();
  char texto[crypto_pwhash_STRBYTES];
  // The algorithm is named rather than left to libsodium's default, because coincide_credencial
  // and clave_por_renovar recognise these hashes by the Argon2id prefix.
  if (crypto_pwhash_str_alg(texto, secreto.data(), secreto.size(), c.pasadas, c.memoria,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("sin memoria para derivar la clave");
  return CredencialNueva{"", texto};
}

CredencialNueva credencial_nueva(std::string_view secreto) {
  CredencialNueva c;
  c.salt = generar_salt();
  c.hash = hash_credencial(c.salt, secreto);
  return c;
}

}  // namespace pos

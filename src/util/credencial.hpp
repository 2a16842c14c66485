#pragma once
// Credential hashing shared by sign-in, supervisor approval and mobile sign-in.
#include <cstddef>
#include <string>
#include <string_view>

namespace pos {

// 16 lower-case hexadecimal digits of a random 64-bit number.
std::string generar_salt();
// 64 lower-case hexadecimal digits of 32 random bytes from the system's
// source: a secret handed to one caller (a till's session), never guessed.
std::string secreto_aleatorio();
// Lower-case hexadecimal SHA-256 of the salt immediately followed by the secret.
std::string hash_credencial(std::string_view salt, std::string_view secreto);
// Lower-case hexadecimal SHA-256 of arbitrary bytes.
std::string sha256_hex(std::string_view data);
// Lower-case hexadecimal HMAC-SHA256 of `datos` under `clave`.
std::string hmac_sha256_hex(std::string_view clave, std::string_view datos);
// Compares two texts in time independent of where they differ.
bool iguales_en_tiempo_constante(std::string_view a, std::string_view b);

// Whether `candidato` is the secret behind a stored pair: for a key a person
// types (credencial_de_clave), the slow derivation kept in `hash` itself
// (the salt is then empty); otherwise the hash of the stored salt followed by
// the candidate equals the stored hash exactly.
bool coincide_credencial(std::string_view salt, std::string_view candidato, std::string_view hash);

// The salt and hash to store for a secret set now (a new salt each time).
struct CredencialNueva {
  std::string salt;
  std::string hash;
};
// For a random token of the shop's network, checked on every call: its
// length makes guessing it hopeless, so a fast hash is enough.
CredencialNueva credencial_nueva(std::string_view secreto);

// For a PIN or a password a person types: few enough that each guess must
// cost, so a slow, memory-hard derivation (Argon2id at kCosteClave), whose
// text holds its own salt and cost; the salt is left empty.
CredencialNueva credencial_de_clave(std::string_view secreto);

// Whether a stored PIN or password hash is of an older, fast form that the
// next successful sign-in replaces with credencial_de_clave().
bool clave_por_renovar(std::string_view hash);

// The cost of one derivation of a typed key: passes over the memory and the
// memory itself. Chosen so that a PIN-only sign-in, which may try every
// user's PIN, stays under 300 ms for a shop of 20 users (bench/bench_pin.cpp).
struct CosteClave {
  unsigned long long pasadas;
  std::size_t memoria;
};
inline constexpr CosteClave kCosteClave{2, std::size_t{4} << 20};
// The cost new hashes use: kCosteClave unless a test suite lowered it (its
// fixture does, so suites that create hundreds of users stay fast; the
// program itself never calls this). A stored hash keeps its own cost.
CosteClave coste_clave();
void fijar_coste_clave(CosteClave c);

}  // namespace pos

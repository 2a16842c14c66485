#pragma once
// Credential hashing shared by sign-in, supervisor approval and mobile sign-in.
#include <string>
#include <string_view>

namespace pos {

// 16 lower-case hexadecimal digits of a random 64-bit number.
std::string generar_salt();
// Lower-case hexadecimal SHA-256 of the salt immediately followed by the secret.
std::string hash_credencial(std::string_view salt, std::string_view secreto);
// Lower-case hexadecimal SHA-256 of arbitrary bytes.
std::string sha256_hex(std::string_view data);
// Compares two texts in time independent of where they differ.
bool iguales_en_tiempo_constante(std::string_view a, std::string_view b);

// Whether `candidato` is the secret behind a stored pair: the hash of the
// stored salt followed by the candidate equals the stored hash exactly.
bool coincide_credencial(std::string_view salt, std::string_view candidato, std::string_view hash);

// The salt and hash to store for a PIN or password set now (a new salt each time).
struct CredencialNueva {
  std::string salt;
  std::string hash;
};
CredencialNueva credencial_nueva(std::string_view secreto);

}  // namespace pos

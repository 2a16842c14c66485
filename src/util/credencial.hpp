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

}  // namespace pos

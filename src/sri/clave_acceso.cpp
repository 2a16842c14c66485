#include "sri/clave_acceso.hpp"

#include <openssl/rand.h>

#include <cstdio>
#include <random>

namespace pos {

namespace {

constexpr uint32_t kCodigoMinimo = 10000000;
constexpr uint32_t kCodigosPosibles = 89999999;  // up to 99999998 inclusive

// A uniform draw by rejection, so no code is likelier than another. OpenSSL's
// generator is thread-safe and reseeds itself, which makes it the per-thread
// secure source the emitters need.
uint32_t codigo_numerico_aleatorio() {
  constexpr uint32_t limite = UINT32_MAX - (UINT32_MAX % kCodigosPosibles);
  for (;;) {
    uint32_t r = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) {
      // Without the secure source the key must still be made: fall back to the
      // operating system's entropy device through the standard library.
      static thread_local std::random_device rd;
      r = rd();
    }
    if (r < limite) return kCodigoMinimo + r % kCodigosPosibles;
  }
}

}  // namespace

char digito_verificador_modulo11(std::string_view digitos) {
  int suma = 0;
  int peso = 2;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    if (*it >= '0' && *it <= '9') suma += (*it - '0') * peso;
    peso = peso == 7 ? 2 : peso + 1;
  }
  int r = suma % 11;
  if (r == 0) return '0';
  if (r == 1) return '1';
  return static_cast<char>('0' + (11 - r));
}

std::string generar_clave_acceso(const PartesClaveAcceso& p, uint32_t codigo_numerico) {
  std::string clave;
  clave.reserve(49);
  for (char c : p.fecha_emision)
    if (c != '/') clave.push_back(c);
  char codigo[16];
  std::snprintf(codigo, sizeof codigo, "%08u", codigo_numerico);
  clave.append(p.cod_doc).append(p.ruc).append(p.ambiente).append(p.estab).append(p.pto_emi);
  clave.append(p.secuencial).append(codigo).append(p.tipo_emision);
  clave.push_back(digito_verificador_modulo11(clave));
  return clave;
}

std::string generar_clave_acceso(const PartesClaveAcceso& p) {
  return generar_clave_acceso(p, codigo_numerico_aleatorio());
}

}  // namespace pos

#include "reglas/identificacion.hpp"

#include "util/texto.hpp"

namespace pos {

namespace {

bool solo_digitos(std::string_view s) {
  for (char ch : s)
    if (ch < '0' || ch > '9') return false;
  return !s.empty();
}

int digito(std::string_view s, size_t i) { return s[i] - '0'; }

// Provinces 01 to 24, and 30 for Ecuadorians registered abroad.
bool provincia_valida(std::string_view s) {
  const int p = digito(s, 0) * 10 + digito(s, 1);
  return (p >= 1 && p <= 24) || p == 30;
}

// Modulo 10 over the first nine digits with weights 2,1,2,1,...; a product
// above 9 counts less 9.
bool verificador_modulo_10(std::string_view s) {
  int suma = 0;
  for (size_t i = 0; i < 9; ++i) {
    int v = digito(s, i) * (i % 2 == 0 ? 2 : 1);
    suma += v > 9 ? v - 9 : v;
  }
  return (10 - suma % 10) % 10 == digito(s, 9);
}

std::string revise(std::string_view que, std::string_view numero, std::string_view porque) {
  return std::string(que) + " " + std::string(numero) + " no es válido: " + std::string(porque) +
         ". Revise el número.";
}

}  // namespace

std::optional<std::string> cedula_invalida(std::string_view numero) {
  if (numero.size() != 10 || !solo_digitos(numero))
    return "La cédula debe tener 10 dígitos (sin guiones ni espacios); se ingresó '" + std::string(numero) + "'";
  if (!provincia_valida(numero))
    return "La cédula " + std::string(numero) +
           " no es válida: sus dos primeros dígitos no son una provincia (01 a 24, o 30). Revise el número.";
  if (digito(numero, 2) > 5)
    return "La cédula " + std::string(numero) +
           " no es válida: su tercer dígito debe ser de 0 a 5. Revise el número.";
  if (!verificador_modulo_10(numero))
    return "La cédula " + std::string(numero) +
           " no es válida: el último dígito (verificador) no corresponde a los anteriores. Revise el número.";
  return std::nullopt;
}

std::optional<std::string> ruc_invalido(std::string_view numero) {
  if (numero.size() != 13 || !solo_digitos(numero))
    return "El RUC debe tener 13 dígitos (sin guiones ni espacios); se ingresó '" + std::string(numero) + "'";
  if (numero == kRucConsumidorFinal) return std::nullopt;
  if (!provincia_valida(numero))
    return revise("El RUC", numero, "sus dos primeros dígitos no son una provincia (01 a 24, o 30)");
  const int tercero = digito(numero, 2);
  if (tercero <= 5) {
    // A person's RUC is the cédula followed by the establishment (001 and on).
    if (cedula_invalida(numero.substr(0, 10)))
      return revise("El RUC", numero, "sus diez primeros dígitos no son una cédula válida");
    if (numero.substr(10) == "000") return revise("El RUC", numero, "termina en 000 (debe ser 001 o mayor)");
    return std::nullopt;
  }
  // Public bodies (6) and companies (9) carry a modulo-11 check digit, but the
  // SRI has issued valid company RUCs that fail it: only their shape is
  // checked, so a real supplier or customer is never refused.
  if (tercero == 6) {
    if (numero.substr(9) == "0000") return revise("El RUC", numero, "termina en 0000 (debe ser 0001 o mayor)");
    return std::nullopt;
  }
  if (tercero == 9) {
    if (numero.substr(10) == "000") return revise("El RUC", numero, "termina en 000 (debe ser 001 o mayor)");
    return std::nullopt;
  }
  return revise("El RUC", numero, "su tercer dígito debe ser de 0 a 6, o 9");
}

std::optional<std::string> ruc_del_negocio_invalido(std::string_view numero) {
  if (auto r = ruc_invalido(numero)) return r;
  if (numero == kRucConsumidorFinal)
    return "El RUC del negocio no puede ser el de consumidor final (9999999999999). Ingrese el RUC del negocio.";
  if (numero.substr(10) != "001") return revise("El RUC", numero, "el RUC del negocio termina en 001");
  const int tercero = digito(numero, 2);
  if (tercero != 6 && tercero != 9) return std::nullopt;
  // Modulo 11: weights 3,2,7,6,5,4,3,2 over the first eight digits of a
  // public body (check digit the ninth), 4,3,2,7,6,5,4,3,2 over the first
  // nine of a company (check digit the tenth).
  static constexpr int kPublico[] = {3, 2, 7, 6, 5, 4, 3, 2};
  static constexpr int kSociedad[] = {4, 3, 2, 7, 6, 5, 4, 3, 2};
  const int* pesos = tercero == 6 ? kPublico : kSociedad;
  const size_t n = tercero == 6 ? 8 : 9;
  int suma = 0;
  for (size_t i = 0; i < n; ++i) suma += digito(numero, i) * pesos[i];
  const int resto = suma % 11;
  const int verificador = resto == 0 ? 0 : 11 - resto;
  if (verificador == 10 || verificador != digito(numero, n))
    return revise("El RUC", numero, "su dígito verificador no corresponde a los anteriores");
  return std::nullopt;
}

std::optional<std::string> identificacion_invalida(std::string_view tipo, std::string_view numero) {
  const std::string n = recortar_blancos(numero);
  const std::string t = a_mayusculas(recortar_blancos(tipo));
  // The final consumer is stored under whatever kind (the installation's own
  // row says CEDULA).
  if (n.empty() || n == kRucConsumidorFinal) return std::nullopt;
  if (t == "CEDULA") return cedula_invalida(n);
  if (t == "RUC") return ruc_invalido(n);
  if (t.empty() && solo_digitos(n)) {
    if (n.size() == 10) return cedula_invalida(n);
    if (n.size() == 13) return ruc_invalido(n);
  }
  return std::nullopt;
}

}  // namespace pos

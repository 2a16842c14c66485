#include "pdf/ean13.hpp"

namespace pos::pdf {

namespace {

// Left-hand digits in odd parity (set A); set C (right hand) is their
// complement and set B (even parity) the mirror of set C.
constexpr const char* kImparA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                     "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which of the six left digits use set B, by the first digit (which has no bars of its own).
constexpr const char* kParidad[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                      "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

void agregar(std::vector<bool>& m, const char* patron) {
  for (const char* p = patron; *p; ++p) m.push_back(*p == '1');
}

}  // namespace

bool es_ean13_valido(std::string_view t) {
  if (t.size() != 13) return false;
  int suma = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    if (i < 12) suma += (t[i] - '0') * (i % 2 == 0 ? 1 : 3);
  }
  return (10 - suma % 10) % 10 == t[12] - '0';
}

std::vector<bool> modulos_ean13(std::string_view t) {
  if (!es_ean13_valido(t)) return {};
  std::vector<bool> m;
  m.reserve(95);
  agregar(m, "101");
  const char* paridad = kParidad[t[0] - '0'];
  for (int i = 1; i <= 6; ++i) {
    const char* a = kImparA[t[i] - '0'];
    if (paridad[i - 1] == 'A') {
      agregar(m, a);
    } else {
      for (int k = 6; k >= 0; --k) m.push_back(a[k] == '0');  // mirrored complement
    }
  }
  agregar(m, "01010");
  for (int i = 7; i <= 12; ++i)
    for (const char* p = kImparA[t[i] - '0']; *p; ++p) m.push_back(*p == '0');
  agregar(m, "101");
  return m;
}

}  // namespace pos::pdf

#include "pdf/code128.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace pos::pdf {

namespace {

// Bar and space widths (in modules, bar first) of values 0 to 105; each
// character spans 11 modules.
constexpr const char* kPatrones[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232"};
constexpr const char* kParada = "2331112";  // 13 modules
constexpr int kInicioB = 104;
constexpr int kInicioC = 105;
constexpr int kCambioAC = 99;   // "Code C" in set B
constexpr int kCambioAB = 100;  // "Code B" in set C

void agregar_patron(std::vector<bool>& m, const char* p) {
  bool oscuro = true;
  for (; *p; ++p, oscuro = !oscuro) m.insert(m.end(), static_cast<std::size_t>(*p - '0'), oscuro);
}

bool es_digito(char ch) { return ch >= '0' && ch <= '9'; }

Result<void> validar_texto(std::string_view texto) {
  if (texto.empty()) return fail(TipoError::Invalido, "Error creando Code128: texto vacío");
  for (std::size_t i = 0; i < texto.size(); ++i) {
    auto ch = static_cast<unsigned char>(texto[i]);
    if (ch < 32 || ch > 126)
      return fail(TipoError::Invalido, "Error creando Code128: carácter no representable en la posición " + std::to_string(i + 1));
  }
  return {};
}

// Check character and modules of a symbol whose start and data values are set.
void completar(Code128& c) {
  long suma = c.valores[0];
  for (std::size_t i = 1; i < c.valores.size(); ++i) suma += static_cast<long>(i) * c.valores[i];
  c.valores.push_back(static_cast<int>(suma % 103));
  for (int v : c.valores) agregar_patron(c.modulos, kPatrones[v]);
  agregar_patron(c.modulos, kParada);
}

}  // namespace

Result<Code128> codificar_code128_compacto(std::string_view texto) {
  if (auto ok = validar_texto(texto); !ok) return fail(ok.error());
  // costo[i][s]: the cost of encoding texto[i..] when the symbol is in set s
  // (0 = B, 1 = C) before position i; sin_cambio[i][s] the same without a
  // switch at i. Every symbol character costs 4 and a switch 1 more, so the
  // fewest characters win and, among those, the fewest switches.
  const std::size_t n = texto.size();
  constexpr int kCaracter = 4, kCambio = 5, kInf = 1 << 28;
  std::vector<std::array<int, 2>> sin_cambio(n + 1), costo(n + 1);
  sin_cambio[n] = costo[n] = {0, 0};
  for (std::size_t i = n; i-- > 0;) {
    sin_cambio[i][0] = kCaracter + costo[i + 1][0];
    sin_cambio[i][1] =
        i + 1 < n && es_digito(texto[i]) && es_digito(texto[i + 1]) ? kCaracter + costo[i + 2][1] : kInf;
    for (int s : {0, 1}) costo[i][s] = std::min(sin_cambio[i][s], kCambio + sin_cambio[i][1 - s]);
  }
  Code128 c;
  // On a tie the symbol starts in set C: a run of digits at the start is
  // packed from its first digit.
  int juego = sin_cambio[0][1] <= sin_cambio[0][0] ? 1 : 0;
  c.juego = juego == 1 ? JuegoCode128::C : JuegoCode128::B;
  c.valores.push_back(juego == 1 ? kInicioC : kInicioB);
  for (std::size_t i = 0; i < n;) {
    if (sin_cambio[i][juego] > costo[i][juego]) {
      c.valores.push_back(juego == 1 ? kCambioAB : kCambioAC);
      juego = 1 - juego;
    }
    if (juego == 1) {
      c.valores.push_back((texto[i] - '0') * 10 + (texto[i + 1] - '0'));
      i += 2;
    } else {
      c.valores.push_back(static_cast<unsigned char>(texto[i]) - 32);
      i += 1;
    }
  }
  completar(c);
  return c;
}

Result<Code128> codificar_code128(std::string_view texto) {
  if (auto ok = validar_texto(texto); !ok) return fail(ok.error());
  Code128 c;
  bool solo_digitos = true;
  for (char ch : texto) solo_digitos = solo_digitos && es_digito(ch);
  if (solo_digitos && texto.size() % 2 == 0) {
    c.juego = JuegoCode128::C;
    c.valores.push_back(kInicioC);
    for (std::size_t i = 0; i < texto.size(); i += 2) c.valores.push_back((texto[i] - '0') * 10 + (texto[i + 1] - '0'));
  } else {
    c.juego = JuegoCode128::B;
    c.valores.push_back(kInicioB);
    for (char ch : texto) c.valores.push_back(static_cast<unsigned char>(ch) - 32);
  }
  completar(c);
  return c;
}

ImagenGris raster_code128(const Code128& c, int alto, int zona) {
  ImagenGris g;
  g.ancho = static_cast<int>(c.modulos.size()) + 2 * zona;
  g.alto = alto;
  g.pixeles.assign(static_cast<std::size_t>(g.ancho) * alto, 255);
  for (int y = 0; y < alto; ++y)
    for (std::size_t i = 0; i < c.modulos.size(); ++i)
      if (c.modulos[i]) g.pixeles[static_cast<std::size_t>(y) * g.ancho + zona + i] = 0;
  return g;
}

}  // namespace pos::pdf

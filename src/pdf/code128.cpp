#include "pdf/code128.hpp"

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

void agregar_patron(std::vector<bool>& m, const char* p) {
  bool oscuro = true;
  for (; *p; ++p, oscuro = !oscuro) m.insert(m.end(), static_cast<std::size_t>(*p - '0'), oscuro);
}

}  // namespace

Result<Code128> codificar_code128(std::string_view texto) {
  if (texto.empty()) return fail("Error creando Code128: texto vacío");
  Code128 c;
  bool solo_digitos = true;
  for (char ch : texto) solo_digitos = solo_digitos && ch >= '0' && ch <= '9';
  if (solo_digitos && texto.size() % 2 == 0) {
    c.juego = JuegoCode128::C;
    c.valores.push_back(kInicioC);
    for (std::size_t i = 0; i < texto.size(); i += 2) c.valores.push_back((texto[i] - '0') * 10 + (texto[i + 1] - '0'));
  } else {
    c.juego = JuegoCode128::B;
    c.valores.push_back(kInicioB);
    for (std::size_t i = 0; i < texto.size(); ++i) {
      auto ch = static_cast<unsigned char>(texto[i]);
      if (ch < 32 || ch > 126)
        return fail("Error creando Code128: carácter no representable en la posición " + std::to_string(i + 1));
      c.valores.push_back(ch - 32);
    }
  }
  long suma = c.valores[0];
  for (std::size_t i = 1; i < c.valores.size(); ++i) suma += static_cast<long>(i) * c.valores[i];
  c.valores.push_back(static_cast<int>(suma % 103));
  for (int v : c.valores) agregar_patron(c.modulos, kPatrones[v]);
  agregar_patron(c.modulos, kParada);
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

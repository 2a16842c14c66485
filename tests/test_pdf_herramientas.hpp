#pragma once
// Helpers of the printing suites: running the poppler and zbar tools on a
// generated document, temporary files, readable dumps of printer bytes and
// golden files.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

extern char** environ;

namespace pos::test_impresion {

// A private folder removed at the end of the test.
class Carpeta {
 public:
  Carpeta() {
    std::string t = (std::filesystem::temp_directory_path() / "pos-impresion-XXXXXX").string();
    if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
    ruta_ = t;
  }
  ~Carpeta() {
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  const std::filesystem::path& ruta() const { return ruta_; }

 private:
  std::filesystem::path ruta_;
};

inline void escribir(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> leer(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Runs a program (no shell) and returns its standard output; the exit
// status goes to *estado.
inline std::string salida_de(const std::vector<std::string>& args, int* estado = nullptr) {
  int tubo[2];
  if (pipe(tubo) != 0) return {};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, tubo[1], 1);
  posix_spawn_file_actions_addclose(&fa, tubo[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(tubo[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while (rc == 0 && (n = read(tubo[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(tubo[0]);
  int st = -1;
  if (rc == 0) waitpid(pid, &st, 0);
  if (estado) *estado = rc == 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return out;
}

// The text of a PDF as pdftotext lays it out.
inline std::string texto_pdf(const std::filesystem::path& pdf) {
  return salida_de({"pdftotext", "-layout", pdf.string(), "-"});
}
inline std::string info_pdf(const std::filesystem::path& pdf) { return salida_de({"pdfinfo", pdf.string()}); }
inline std::string fuentes_pdf(const std::filesystem::path& pdf) { return salida_de({"pdffonts", pdf.string()}); }

// Printer bytes made readable: printable ASCII as is, line feeds as "\n",
// every other byte as <XX>.
inline std::string legible(const std::vector<uint8_t>& b) {
  std::string s;
  char h[8];
  for (uint8_t c : b) {
    if (c == '\n') {
      s += "\\n\n";
    } else if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      std::snprintf(h, sizeof h, "<%02X>", c);
      s += h;
    }
  }
  return s;
}

// The cash count of a printed closing report (printer text or pdftotext's
// layout): the sum in cents of the rows between "CUADRE DE CAJA" and
// "Monto Esperado:", each signed as its label says ("(-)" subtracts), and
// the cents printed on the "Monto Esperado:" row.
struct CuadreImpreso {
  int64_t suma = 0;
  int64_t esperado = 0;
  std::vector<std::string> filas;
};
inline CuadreImpreso cuadre_impreso(const std::string& txt) {
  CuadreImpreso c;
  auto centavos = [](const std::string& linea, int64_t* v) {
    auto p = linea.rfind('$');
    if (p == std::string::npos) return false;
    *v = std::llround(std::stod(linea.substr(p + 1)) * 100);
    return true;
  };
  auto ini = txt.find("CUADRE DE CAJA");
  auto fin = txt.find("Monto Esperado:", ini);
  if (ini == std::string::npos || fin == std::string::npos) return c;
  std::size_t i = txt.find('\n', ini) + 1;
  while (i < fin) {
    auto j = txt.find('\n', i);
    std::string linea = txt.substr(i, std::min(j, fin) - i);
    int64_t v = 0;
    if (centavos(linea, &v)) {
      c.suma += linea.find("(-)") != std::string::npos ? -v : v;
      c.filas.push_back(linea);
    }
    i = j + 1;
  }
  centavos(txt.substr(fin, txt.find('\n', fin) - fin), &c.esperado);
  return c;
}

// Compares `bytes` with tests/golden/<nombre>. With POS_ACTUALIZAR_GOLDEN=1
// the file is (re)written instead, for review.
inline void comparar_golden(const std::string& nombre, const std::vector<uint8_t>& bytes) {
  const char* src = std::getenv("POS_SOURCE_DIR");
  std::filesystem::path dir = std::filesystem::path(src ? src : POS_SOURCE_DIR) / "tests" / "golden";
  auto ruta = dir / nombre;
  if (const char* a = std::getenv("POS_ACTUALIZAR_GOLDEN"); a && std::string(a) == "1") {
    escribir(ruta, bytes);
    std::ofstream(dir / (nombre + ".txt")) << legible(bytes);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(ruta)) << "falta " << ruta;
  auto esperado = leer(ruta);
  EXPECT_EQ(legible(bytes), legible(esperado)) << "golden " << nombre;
  EXPECT_EQ(bytes, esperado);
}

// The amount printed right after `etiqueta` on one line of pdftotext's
// layout ("SUBTOTAL 5%      20.00"); empty when no line has it.
inline std::string monto_de(const std::string& layout, const std::string& etiqueta) {
  std::string escapada;
  for (char c : etiqueta) {
    if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) escapada += '\\';
    escapada += c;
  }
  std::smatch m;
  std::regex re("(^|\\s)" + escapada + "\\s+(-?[0-9]+\\.[0-9]{2})(\\s|$)");
  std::istringstream in(layout);
  std::string linea;
  while (std::getline(in, linea))
    if (std::regex_search(linea, m, re)) return m[2];
  return "";
}

}  // namespace pos::test_impresion

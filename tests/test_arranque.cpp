// Start-up: the port setting, the data folder, the database opening and its
// first administrator.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "app/arranque.hpp"
#include "app/config_store.hpp"
#include "db/abrir_db.hpp"
#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "util/credencial.hpp"

namespace pos {
namespace {

TEST(Arranque, PuertoDesdeTexto) {
  struct Caso {
    const char* texto;
    uint16_t puerto;
  } casos[] = {
      {"8848", 8848}, {"+8848", 8848}, {" 8848", 8847}, {"8848 ", 8847}, {"65535", 65535}, {"65536", 8847},
      {"-1", 8847},   {"", 8847},      {"+", 8847},     {"0", 0},        {"8a", 8847},     {"99999999999", 8847},
      {"++1", 8847},  {"007", 7},
  };
  for (auto c : casos) EXPECT_EQ(puerto_desde_texto(c.texto), c.puerto) << '"' << c.texto << '"';
}

TEST(Arranque, CarpetaDeDatos) {
  const char* old_local = std::getenv("LOCALAPPDATA");
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  setenv("LOCALAPPDATA", "/datos/locales", 1);
  EXPECT_EQ(carpeta_datos(), "/datos/locales/ZarquentovilaPOS");
  EXPECT_EQ(carpeta_datos(std::filesystem::path("/otra")), "/otra");
  unsetenv("LOCALAPPDATA");
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(carpeta_datos(), "/xdg/ZarquentovilaPOS");
  if (old_local) setenv("LOCALAPPDATA", old_local, 1);
  if (old_xdg) {
    setenv("XDG_DATA_HOME", old_xdg, 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

class Apertura : public test::PosTest {};

TEST_F(Apertura, PrimerAdministradorUnaSolaVez) {
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios"), 1);
  EXPECT_EQ(sql_text("SELECT nombre || '|' || rol || '|' || activo FROM usuarios"), "ADMINISTRADOR|ADMIN|1");
  auto salt = sql_text("SELECT pin_salt FROM usuarios");
  EXPECT_EQ(salt.size(), 16u);
  EXPECT_EQ(sql_text("SELECT pin_hash FROM usuarios"), hash_credencial(salt, "8526"));

  reiniciar();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios"), 1);

  // Only inactive users: the table is not empty, nobody is added.
  sql("UPDATE usuarios SET activo = 0");
  reiniciar();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios"), 1);

  sql("DELETE FROM usuarios");
  reiniciar();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios WHERE nombre = 'ADMINISTRADOR'"), 1);
}

TEST_F(Apertura, SegundaAperturaNoCambiaElEsquema) {
  auto esquema = [&] {
    auto c = ctx_.db->lock();
    std::string s;
    auto st = c->prepare("SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master ORDER BY name");
    while (st.step()) s += st.text(0) + "\n";
    return s;
  };
  auto antes = esquema();
  reiniciar();
  EXPECT_EQ(esquema(), antes);
}

TEST_F(Apertura, ConfiguracionDeLaConexion) {
  auto c = ctx_.db->lock();
  EXPECT_EQ(c->scalar_text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(c->scalar_i64("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(c->scalar_i64("PRAGMA busy_timeout"), 5000);
  EXPECT_EQ(c->scalar_i64("PRAGMA synchronous"), 1);
  EXPECT_EQ(c->scalar_i64("PRAGMA cache_size"), -8000);
}

TEST_F(Apertura, RelayVacioRecuperaSuValor) {
  sql("UPDATE config SET value = '' WHERE key IN ('email_service_url', 'email_service_api_key')");
  reiniciar();
  EXPECT_NE(sql_text("SELECT value FROM config WHERE key = 'email_service_url'"), "");
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"), "quorvel-pantmix-loto-zebrak");
  sql("UPDATE config SET value = 'http://otro' WHERE key = 'email_service_url'");
  reiniciar();
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_url'"), "http://otro");
}

TEST_F(Apertura, CorreccionDeDatosDemo) {
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('demo_activo', '1')");
  sql("INSERT INTO caja (id, monto_inicial, monto_esperado, estado) VALUES (1, 100, 999, 'ABIERTA')");
  sql("INSERT INTO retiros_caja (caja_id, monto, motivo, usuario, estado) VALUES "
      "(1, 50.00, 'Pago a proveedor de pan', 'Admin', 'SIN_DEPOSITO')");
  reiniciar();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja WHERE caja_id = 1"), 3);
  EXPECT_EQ(sql_num("SELECT SUM(monto) FROM retiros_caja"), 60.0);
  EXPECT_EQ(sql_num("SELECT monto_esperado FROM caja WHERE id = 1"), 100.0);
  reiniciar();
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja WHERE caja_id = 1"), 3);
}

// The real executable stops with status 101 and its message when the file is not a database.
TEST(ArranqueProceso, ArchivoQueNoEsBaseDeDatos) {
  const char* bin = std::getenv("POS_BIN");
  if (!bin) GTEST_SKIP() << "POS_BIN no definido";
  test::TempDir dir;
  std::ofstream(dir.path() / "zarquentovila-pos.db") << std::string(4096, 'x');
  std::string cmd = std::string(bin) + " --no-window --ui-port 0 --data-dir '" + dir.path().string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_NE(out.find("Error al inicializar la base de datos: "), std::string::npos) << out;
}


// The real executable on the fixture's data folder, stopped when the object dies.
class ProcesoPos {
 public:
  explicit ProcesoPos(const std::filesystem::path& dir) {
    const char* bin = std::getenv("POS_BIN");
    if (!bin) return;
    int tubo[2];
    if (pipe(tubo) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(tubo[1], STDOUT_FILENO);
      close(tubo[0]);
      close(tubo[1]);
      std::string d = dir.string();
      execl(bin, bin, "--no-window", "--ui-port", "0", "--data-dir", d.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(tubo[1]);
    FILE* f = fdopen(tubo[0], "r");
    char linea[1024];
    std::smatch m;
    while (f && fgets(linea, sizeof linea, f)) {
      std::string l = linea;
      if (std::regex_search(l, m, std::regex(R"(^UI: http://127\.0\.0\.1:(\d+)/#k=([0-9a-f]+))"))) {
        puerto_ = std::stoi(m[1]);
        clave_ = m[2];
        break;
      }
    }
    salida_ = f;
  }
  ~ProcesoPos() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int st = 0;
      waitpid(pid_, &st, 0);
    }
    if (salida_) fclose(salida_);
  }
  bool listo() const { return puerto_ > 0; }
  // One command through the window's bridge; the reply's JSON.
  json ipc(const std::string& comando, const json& args = json::object()) {
    httplib::Client cli("127.0.0.1", puerto_);
    auto r = cli.Post("/ipc/" + comando, {{"X-Pos-Key", clave_}}, args.dump(), "application/json");
    return r ? json::parse(r->body) : json();
  }

 private:
  pid_t pid_ = -1;
  int puerto_ = 0;
  std::string clave_;
  FILE* salida_ = nullptr;
};

// Nobody is signed in when the process starts: the kept copy is looked at
// (and, with the setting off, removed) only when the window first asks.
TEST_F(Apertura, SesionGuardadaSeLeeAlPreguntarNoAlArrancar) {
  if (!std::getenv("POS_BIN")) GTEST_SKIP() << "POS_BIN no definido";
  const std::string copia = R"({"usuario_id":1,"nombre":"ADMINISTRADOR","rol":"ADMIN","permisos":"{}"})";
  for (std::string persistente : {"0", "1"}) {
    SCOPED_TRACE("sesion_persistente=" + persistente);
    sql("UPDATE config SET value = '" + persistente + "' WHERE key = 'sesion_persistente'");
    sql("INSERT OR REPLACE INTO config (key, value) VALUES ('sesion_activa', '" + copia + "')");
    ProcesoPos pos(dir_.path());
    ASSERT_TRUE(pos.listo());
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = 'sesion_activa'"), 1);
    auto r = pos.ipc("obtener_sesion_actual");
    ASSERT_EQ(r["ok"], true) << r.dump();
    if (persistente == "1") {
      EXPECT_EQ(r["data"]["nombre"], "ADMINISTRADOR");
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = 'sesion_activa'"), 1);
    } else {
      EXPECT_TRUE(r["data"].is_null());
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = 'sesion_activa'"), 0);
    }
  }
}

}  // namespace
}  // namespace pos

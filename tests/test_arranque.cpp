// Start-up: the port setting, the data folder, the database opening and its
// first administrator.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "support/archivos.hpp"
#include "arranque/arranque.hpp"
#include "app/config_store.hpp"
#include "db/abrir_db.hpp"
#include "support/red_propia.hpp"
#include "movil/dispositivos.hpp"
#include "platform/data_dir.hpp"
#include "support/fixture.hpp"
#include "support/socket_crudo.hpp"
#include "util/credencial.hpp"
#include "util/http_client.hpp"

extern char** environ;

namespace pos {
namespace {

using namespace std::chrono_literals;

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
  // Kept with the slow derivation, whose text holds its own salt.
  EXPECT_EQ(sql_text("SELECT pin_salt FROM usuarios"), "");
  const auto hash = sql_text("SELECT pin_hash FROM usuarios");
  EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;
  EXPECT_TRUE(coincide_credencial("", "8526", hash));
  EXPECT_FALSE(coincide_credencial("", "8527", hash));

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
  // As the program opens the file (the fixture's copy is opened for speed).
  reiniciar();
  auto c = ctx_.db->lock();
  EXPECT_EQ(c->scalar_text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(c->scalar_i64("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(c->scalar_i64("PRAGMA busy_timeout"), 5000);
  // FULL (2): an acknowledged sale survives a power cut.
  EXPECT_EQ(c->scalar_i64("PRAGMA synchronous"), 2);
  EXPECT_EQ(c->scalar_i64("PRAGMA cache_size"), -8000);
}

TEST_F(Apertura, RelayVacioRecuperaSuDireccionYLaClaveVaciaSigueVacia) {
  sql("UPDATE config SET value = '' WHERE key IN ('email_service_url', 'email_service_api_key')");
  reiniciar();
  EXPECT_NE(sql_text("SELECT value FROM config WHERE key = 'email_service_url'"), "");
  // A blanked key turned the relay off; the built-in one does not come back.
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"), "");
  reiniciar();
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'email_service_api_key'"), "");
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
class ProcesoSesion {
 public:
  explicit ProcesoSesion(const std::filesystem::path& dir) {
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
  ~ProcesoSesion() {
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
    ProcesoSesion pos(dir_.path());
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

// The real executable started apart, as a user starts it: its standard output
// read line by line, its standard error kept in a file.
class ProcesoPos {
 public:
  ProcesoPos(const std::vector<std::string>& args, const std::vector<std::string>& entorno,
             const std::filesystem::path& errores) {
    std::vector<std::string> env = entorno;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      auto nombre = v.substr(0, v.find('=') + 1);
      bool pisado = false;
      for (const auto& n : entorno) pisado = pisado || n.starts_with(nombre);
      if (!pisado) env.push_back(v);
    }
    std::vector<std::string> todo = {std::getenv("POS_BIN")};
    todo.insert(todo.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (auto& a : todo) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int tubo[2];
    if (::pipe2(tubo, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t acc;
    posix_spawn_file_actions_init(&acc);
    posix_spawn_file_actions_adddup2(&acc, tubo[1], 1);
    posix_spawn_file_actions_addopen(&acc, 2, errores.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (posix_spawn(&pid_, argv[0], &acc, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&acc);
    ::close(tubo[1]);
    salida_ = tubo[0];
  }
  ~ProcesoPos() {
    terminar();
    if (salida_ >= 0) ::close(salida_);
  }

  // The address of the "UI: " line, or nullopt when the process ends first.
  std::optional<std::string> esperar_ui() {
    auto limite = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < limite) {
      auto fin = buf_.find('\n');
      while (fin != std::string::npos) {
        std::string linea = buf_.substr(0, fin);
        buf_.erase(0, fin + 1);
        if (linea.starts_with("UI: ")) return linea.substr(4);
        fin = buf_.find('\n');
      }
      pollfd p{salida_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char b[4096];
      ssize_t n = ::read(salida_, b, sizeof b);
      if (n <= 0) return std::nullopt;
      buf_.append(b, static_cast<size_t>(n));
    }
    return std::nullopt;
  }
  // The exit status once the process ends by itself.
  int esperar_fin() {
    int estado = 0;
    ::waitpid(pid_, &estado, 0);
    pid_ = -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  }
  void terminar() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool ok() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int salida_ = -1;
  std::string buf_;
};

using test::leer_archivo;

unsigned modo(const std::filesystem::path& p) {
  struct stat info {};
  return ::lstat(p.c_str(), &info) == 0 ? (info.st_mode & 07777) : 07777;
}

std::string sin_escapes(const std::string& url) {
  std::string r;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      r.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      r.push_back(url[i]);
    }
  }
  return r;
}

// Any local user can read every process's command line: the window is
// opened through a private launcher page, and the key never stands there.
TEST(ArranqueProceso, LaVentanaNoLlevaLaClaveEnSuLineaDeOrdenes) {
  if (!std::getenv("POS_BIN")) GTEST_SKIP() << "POS_BIN no definido";
  test::TempDir tmp;
  auto bin = tmp.path() / "bin";
  std::filesystem::create_directories(bin);
  // A stand-in for the browser: notes its process id and arguments, then
  // waits until the test ends.
  std::ofstream(bin / "chromium") << "#!/bin/sh\n"
                                     "printf '%s\\n' \"$@\" > \"$POS_PRUEBA_DIR/args\"\n"
                                     "echo $$ > \"$POS_PRUEBA_DIR/pid.tmp\" && mv \"$POS_PRUEBA_DIR/pid.tmp\" \"$POS_PRUEBA_DIR/pid\"\n"
                                     "while [ -d \"$POS_PRUEBA_DIR\" ] && [ ! -e \"$POS_PRUEBA_DIR/fin\" ]; do sleep 0.1; done\n";
  std::filesystem::permissions(bin / "chromium", std::filesystem::perms::owner_all);
  auto datos = tmp.path() / "datos";
  ProcesoPos app({"--ui-port", "0", "--data-dir", datos.string()},
                 {"PATH=" + bin.string() + ":/usr/bin:/bin", "HOME=" + (tmp.path() / "home").string(),
                  "XDG_DATA_HOME=" + (tmp.path() / "home" / "share").string(), "POS_PRUEBA_DIR=" + tmp.path().string()},
                 tmp.path() / "errores.txt");
  ASSERT_TRUE(app.ok());
  auto url = app.esperar_ui();
  ASSERT_TRUE(url) << leer_archivo(tmp.path() / "errores.txt");
  auto clave = url->substr(url->find("#k=") + 3);
  ASSERT_EQ(clave.size(), 32u);

  for (int i = 0; i < 200 && !std::filesystem::exists(tmp.path() / "pid"); ++i) std::this_thread::sleep_for(50ms);
  auto pid = leer_archivo(tmp.path() / "pid");
  ASSERT_FALSE(pid.empty()) << "no se abrió la ventana";
  pid.pop_back();
  std::string linea = leer_archivo("/proc/" + pid + "/cmdline");
  std::ofstream(tmp.path() / "fin") << "";
  EXPECT_NE(linea.find("--app=file://"), std::string::npos) << linea;
  EXPECT_EQ(linea.find(clave), std::string::npos) << linea;

  // The page it opens is the user's alone and carries the window to the key.
  auto args = leer_archivo(tmp.path() / "args");
  auto inicio = args.find("--app=file://");
  ASSERT_NE(inicio, std::string::npos);
  std::filesystem::path lanzador = sin_escapes(args.substr(inicio + 13, args.find('\n', inicio) - inicio - 13));
  EXPECT_EQ(lanzador, datos / "abrir-ventana.html");
  EXPECT_EQ(modo(lanzador), 0600u);
  // A start whose opening pass took over a second opened the window on the
  // waiting page, which the launcher replaces once the pass has ended.
  for (int i = 0; i < 100 && leer_archivo(lanzador).find("location.replace(") == std::string::npos; ++i)
    std::this_thread::sleep_for(100ms);
  EXPECT_NE(leer_archivo(lanzador).find("location.replace(\"" + *url + "\")"), std::string::npos);
  EXPECT_EQ(modo(datos), 0700u);
  app.terminar();
}

// The database holds every user's PIN hash: the data folder is the user's
// alone, whether this run made it or a former one left it open to others.
TEST(ArranqueProceso, CarpetaDeDatosPrivada) {
  if (!std::getenv("POS_BIN")) GTEST_SKIP() << "POS_BIN no definido";
  test::TempDir tmp;
  auto datos = tmp.path() / "datos";
  auto errores = tmp.path() / "errores.txt";
  std::vector<std::string> args = {"--no-window", "--ui-port", "0", "--data-dir", datos.string()};
  auto revisar = [&](const char* cuando) {
    SCOPED_TRACE(cuando);
    EXPECT_EQ(modo(datos), 0700u);
    int archivos = 0;
    for (const auto& e : std::filesystem::directory_iterator(datos)) {
      if (e.is_symlink()) continue;
      ++archivos;
      EXPECT_EQ(modo(e.path()) & 077, 0u) << e.path();
    }
    EXPECT_GE(archivos, 4);
    for (const char* f : {"zarquentovila-pos.db", "zarquentovila-pos.db-wal", "zarquentovila-pos.db-shm"})
      EXPECT_EQ(modo(datos / f), 0600u) << f;
  };
  {
    ProcesoPos app(args, {}, errores);
    ASSERT_TRUE(app.esperar_ui()) << leer_archivo(errores);
    revisar("carpeta nueva");
  }
  // A former version left everything readable, and an upload behind.
  std::filesystem::permissions(datos, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
  for (const auto& e : std::filesystem::directory_iterator(datos))
    if (!e.is_symlink()) ::chmod(e.path().c_str(), e.is_directory() ? 0755 : 0644);
  std::filesystem::create_directories(datos / "tmp" / "subidos");
  std::ofstream(datos / "tmp" / "subidos" / "viejo-logo.png") << "png";
  std::ofstream(datos / "notas.txt") << "x";
  ::chmod((datos / "notas.txt").c_str(), 0644);
  {
    ProcesoPos app(args, {}, errores);
    ASSERT_TRUE(app.esperar_ui()) << leer_archivo(errores);
    revisar("carpeta abierta por una versión anterior");
    EXPECT_EQ(modo(datos / "notas.txt"), 0600u);
    EXPECT_FALSE(std::filesystem::exists(datos / "tmp" / "subidos" / "viejo-logo.png"));
  }
}

// Another installation already listens on the port: this one says so and
// stops, instead of sharing the port with it.
TEST(ArranqueProceso, PuertoOcupadoPorOtraInstalacion) {
  if (!std::getenv("POS_BIN")) GTEST_SKIP() << "POS_BIN no definido";
  test::PuertoOcupado otro;
  ASSERT_TRUE(otro.ok());

  test::TempDir tmp;
  ProcesoPos app({"--no-window", "--ui-port", std::to_string(otro.puerto()), "--data-dir",
                  (tmp.path() / "datos").string()},
                 {}, tmp.path() / "errores.txt");
  EXPECT_FALSE(app.esperar_ui());
  EXPECT_EQ(app.esperar_fin(), 101);
  EXPECT_NE(leer_archivo(tmp.path() / "errores.txt").find("(¿otra instancia en ejecución?)"), std::string::npos)
      << leer_archivo(tmp.path() / "errores.txt");
}

// A TCP port nobody holds now.
int puerto_libre() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof a;
  int puerto = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &largo) == 0)
    puerto = ntohs(a.sin_port);
  ::close(fd);
  return puerto;
}

// Whether the LAN server answers its ping at `host`:`puerto`.
bool responde_ping(const std::string& host, int puerto) {
  HttpPeticion q;
  q.metodo = "GET";
  q.url = "http://" + host + ":" + std::to_string(puerto) + "/api/v1/ping";
  q.timeout_ms = 5000;
  q.timeout_conexion_ms = 5000;
  auto r = http_request(q);
  return r.ok && r.estado == 200;
}

// A fresh installation serves the tills and the phones on this machine only;
// the server mode (as the documented --lan-token start sets it) or the
// phones' app opens it to the shop's network. What the server listens on is
// read from the kernel's table of listening sockets, so it is checked on any
// machine, with or without a network.
TEST(ArranqueProceso, LaRedQuedaCerradaHastaQueElDuenoLaAbre) {
  if (!std::getenv("POS_BIN")) GTEST_SKIP() << "POS_BIN no definido";
  struct Caso {
    const char* nombre;
    std::vector<std::string> extra;
    std::string ajuste;  // app_movil_activo written before the start, if any
    bool abierta;
  };
  const std::vector<Caso> casos = {
      {"instalación nueva", {}, "", false},
      {"servidor con token", {"--lan-token", "SECRETO"}, "", true},
      {"app móvil activada", {}, "1", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    test::TempDir tmp;
    auto datos = tmp.path() / "datos";
    if (!c.ajuste.empty()) {
      auto db = abrir_db(ruta_db(datos));
      guardar_config_valor(*db->lock(), "app_movil_activo", c.ajuste);
    }
    int puerto = puerto_libre();
    std::vector<std::string> args = {"--no-window", "--ui-port", "0", "--data-dir", datos.string(), "--lan-port",
                                     std::to_string(puerto)};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    ProcesoPos app(args, {"POS_SIN_MDNS=1"}, tmp.path() / "errores.txt");
    ASSERT_TRUE(app.esperar_ui()) << leer_archivo(tmp.path() / "errores.txt");
    EXPECT_TRUE(responde_ping("127.0.0.1", puerto)) << leer_archivo(tmp.path() / "errores.txt");
    EXPECT_EQ(test::direccion_de_escucha(puerto), c.abierta ? "0.0.0.0" : "127.0.0.1")
        << leer_archivo(tmp.path() / "errores.txt");
  }
}

}  // namespace
}  // namespace pos

// Commands and downloads that read a file named by path never open the
// database's own files: on Linux, closing any other handle of them drops the
// locks SQLite holds, and the next reader from another process (a backup, an
// administrator's sqlite3) checkpoints and deletes the WAL under the running app.
#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "db/abrir_db.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/archivo_subido.hpp"
#include "platform/data_dir.hpp"
#include "platform/ui_host.hpp"
#include "support/fixture.hpp"
#include "util/archivo_de_usuario.hpp"

extern char** environ;

namespace pos {
namespace {

// Runs a Python snippet (its sqlite3 module is the SQLite library) in a
// process of its own; the output of its prints, or nullopt when it failed.
std::optional<std::string> python(const std::string& codigo, const std::vector<std::string>& args) {
  int tubo[2];
  if (::pipe(tubo) != 0) return std::nullopt;
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, tubo[1], 1);
  posix_spawn_file_actions_addclose(&acciones, tubo[0]);
  std::vector<std::string> todo = {"/usr/bin/python3", "-c", codigo};
  todo.insert(todo.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : todo) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acciones);
  ::close(tubo[1]);
  if (rc != 0) {
    ::close(tubo[0]);
    return std::nullopt;
  }
  std::string salida;
  char buf[4096];
  for (ssize_t n; (n = ::read(tubo[0], buf, sizeof buf)) > 0;) salida.append(buf, static_cast<size_t>(n));
  ::close(tubo[0]);
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0) return std::nullopt;
  return salida;
}

class ArchivosDeBase : public test::PosTest {
 protected:
  ArchivosDeBase() {
    sesion_admin();
    // Something in the WAL, as in any running shop.
    sql("INSERT INTO config (key, value) VALUES ('antes', '1')");
  }
  std::string db() const { return ruta_db(dir_.path()).string(); }
};

TEST_F(ArchivosDeBase, LeerLaBaseDesdeLaAppNoPierdeVentas) {
  auto generados = carpeta_generados(dir_.path());
  const auto subidos = carpeta_subidos(dir_.path());
  subir("algo.png", "x");  // makes the upload folder
  std::filesystem::create_symlink(db(), subidos / "enlace.png");
  std::filesystem::create_hard_link(db(), subidos / "otro-nombre.png");
  std::filesystem::create_hard_link(db(), generados / "copia.pdf");
  ASSERT_TRUE(std::filesystem::exists(db() + "-wal"));
  ASSERT_TRUE(std::filesystem::exists(db() + "-shm"));

  // Named by path, by a link or by another name among the uploads: never opened.
  struct Caso {
    std::string nombre, imagen, logo;
  };
  // In the person's words, never the system's English.
  const std::string invalido = "Error leyendo imagen: el nombre de archivo no es válido";
  const std::string bucle = "Error leyendo imagen: el nombre lleva a un enlace que no se sigue";
  const std::string denegado = "Error leyendo imagen: no tiene permiso sobre el archivo";
  const std::vector<Caso> casos = {
      {db(), invalido, invalido},
      {db() + "-wal", invalido, invalido},
      {"../../zarquentovila-pos.db", invalido, invalido},
      {"enlace.png", bucle, bucle},
      {"otro-nombre.png", denegado, denegado},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(err("leer_imagen_archivo", {{"archivo", c.nombre}}), c.imagen);
    EXPECT_EQ(err("cargar_imagen_producto", {{"id", 1}, {"archivo", c.nombre}}), c.imagen);
    EXPECT_EQ(err("cargar_logo_negocio", {{"archivo", c.nombre}}), c.logo);
  }

  // And the page's downloads, even through a link inside the generated folder.
  UiHost host(ctx_, reg_);
  ASSERT_GT(host.bind(0), 0);
  host.serve_in_background();
  httplib::Client cli("127.0.0.1", host.port());
  for (const auto& ruta : {db(), (generados / "copia.pdf").string()}) {
    auto r = cli.Get(("/archivo?k=" + host.key() + "&ruta=" + httplib::detail::encode_query_param(ruta)).c_str());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404) << ruta;
  }
  host.stop();

  // Another process reads the database and closes it: our locks still stand,
  // so it must leave the WAL alone.
  auto leido = python("import sqlite3, sys\n"
                      "c = sqlite3.connect(sys.argv[1])\n"
                      "print(c.execute('SELECT COUNT(*) FROM usuarios').fetchone()[0])\n"
                      "c.close()\n",
                      {db()});
  ASSERT_TRUE(leido) << "python3 con sqlite3 no está disponible";
  EXPECT_EQ(*leido, "1\n");
  EXPECT_TRUE(std::filesystem::exists(db() + "-wal"));

  // A sale acknowledged now is on disk under the database's names, as a
  // sudden stop (kill -9, power cut) would leave them.
  sql("INSERT INTO config (key, value) VALUES ('despues', '1')");
  auto copia = python("import shutil, sqlite3, sys, os\n"
                      "d = sys.argv[2]\n"
                      "shutil.copy(sys.argv[1], os.path.join(d, 'c.db'))\n"
                      "if os.path.exists(sys.argv[1] + '-wal'): shutil.copy(sys.argv[1] + '-wal', os.path.join(d, 'c.db-wal'))\n"
                      "c = sqlite3.connect(os.path.join(d, 'c.db'))\n"
                      "print(c.execute(\"SELECT COUNT(*) FROM config WHERE key IN ('antes', 'despues')\").fetchone()[0])\n",
                      {db(), generados.string()});
  ASSERT_TRUE(copia);
  EXPECT_EQ(*copia, "2\n");
}

std::string contenido_de(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// An export never writes over a file the app keeps in its data folder: not
// when named directly, nor into the data folder or any folder inside it, nor
// when the chosen folder (the administrator's folder of backups) is swapped
// for a link to the data folder before it is opened or while the file is
// being written.
TEST_F(ArchivosDeBase, ExportarNuncaReemplazaArchivosDeLaApp) {
  test::TempDir fuera;
  const auto datos = dir_.path();
  const auto carpeta = fuera.path() / "respaldos";
  const auto apartada = fuera.path() / "respaldos.original";
  std::filesystem::create_directory(carpeta);
  const std::vector<std::string> propios = {"zarquentovila-pos.db", "zarquentovila-pos.db-wal", "clave-secretos.bin",
                                            "sri_debug.log", "instancia.lock", "abrir-ventana.html"};
  for (const auto& n : propios)
    if (!n.starts_with("zarquentovila-pos.db")) std::ofstream(datos / n) << "propio " << n;
  ASSERT_TRUE(std::filesystem::exists(datos / "zarquentovila-pos.db-wal"));
  std::map<std::string, std::string> antes;
  for (const auto& n : propios) antes[n] = contenido_de(datos / n);
  const std::string cabecera_db = antes["zarquentovila-pos.db"].substr(0, 16);
  ASSERT_EQ(cabecera_db, std::string("SQLite format 3\0", 16));

  auto cambiar = [&] {
    std::filesystem::rename(carpeta, apartada);
    std::filesystem::create_directory_symlink(datos, carpeta);
  };
  auto restaurar = [&] {
    std::filesystem::remove(carpeta);
    std::filesystem::rename(apartada, carpeta);
  };
  auto intactos = [&] {
    for (const auto& n : propios)
      if (n != "zarquentovila-pos.db" && n != "zarquentovila-pos.db-wal") { EXPECT_EQ(contenido_de(datos / n), antes[n]) << n; }
    EXPECT_EQ(contenido_de(datos / "zarquentovila-pos.db").substr(0, 16), cabecera_db);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM config WHERE key = 'antes'"), 1);
  };
  const std::string db_path = ctx_.db->path().string();

  for (const auto& n : propios) {
    SCOPED_TRACE(n);
    // Named by path: refused before anything is opened.
    for (const auto& ruta : {(datos / n).string(), (carpeta / ".." / n).string(), "../" + n})
      EXPECT_EQ(ArchivoExportado::preparar(datos, db_path, ruta).error(), kSoloNombreDeArchivo) << ruta;
    // The data folder, or a folder inside it, as the folder of the file.
    for (const auto& dentro : {datos, carpeta_temporal(datos), carpeta_generados(datos) / ".."})
      EXPECT_EQ(ArchivoExportado::preparar_en(datos, db_path, dentro, n).error(), kNoSobreArchivosPropios) << dentro;

    // Swapped between resolving the folder and opening it: refused.
    auto r = ArchivoExportado::preparar_en(datos, db_path, carpeta, n, cambiar);
    EXPECT_FALSE(r.has_value());
    restaurar();
    intactos();

    // Swapped after it was opened, written by stream and by path: the file
    // lands in the folder that was chosen.
    for (bool por_ruta : {false, true}) {
      auto a = ArchivoExportado::preparar_en(datos, db_path, carpeta, n);
      ASSERT_TRUE(a.has_value()) << a.error();
      cambiar();
      if (por_ruta) {
        std::ofstream(a->temporal(), std::ios::binary) << "codigo;nombre\n";
      } else {
        std::fputs("codigo;nombre\n", a->flujo());
      }
      auto c = a->completar();
      EXPECT_TRUE(c.has_value()) << (c ? "" : c.error().texto());
      EXPECT_EQ(contenido_de(apartada / n), "codigo;nombre\n");
      restaurar();
      intactos();
      std::filesystem::remove(carpeta / n);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(carpeta));
}

// Every command declared to write a generated file writes a new file, or
// replaces one it wrote itself: never the administrator's backup among the
// generated files, another program's database copied there, or another
// export's file. Walked from the declarations, so an export added later
// without its arguments here fails.
TEST_F(ArchivosDeBase, CadaExportacionSoloReemplazaLoQueElLaEscribio) {
  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  const json tabla = {{"titulo", "Ventas"},
                      {"encabezados", json::array({"A", "B"})},
                      {"filas", json::array({json::array({"1", "2"})})}};
  const std::map<std::string, json> argumentos = {
      {"crear_respaldo", json::object()},
      {"guardar_archivo_texto", {{"contenido", "texto"}}},
      {"exportar_tabla_xlsx", tabla},
      {"exportar_tabla_pdf", tabla},
      {"exportar_ventas_csv", {{"fechaInicio", hoy}, {"fechaFin", hoy}}},
      {"exportar_gastos_csv", {{"fechaInicio", hoy}, {"fechaFin", hoy}}},
      {"exportar_kardex_csv", {{"fechaDesde", hoy}, {"fechaHasta", hoy}}},
      {"exportar_kardex_multi", {{"fechaDesde", hoy}, {"fechaHasta", hoy}, {"formato", "csv"}}},
      {"exportar_reporte_ventas", {{"fechaDesde", hoy}, {"fechaHasta", hoy}, {"formato", "csv"}}},
      {"exportar_inventario_csv", json::object()},
      {"exportar_inventario_xlsx", json::object()},
      {"exportar_inventario_pdf", json::object()},
      {"exportar_inventario_valorizado_csv", json::object()},
      {"exportar_valuacion_inventario", {{"formato", "csv"}}},
      {"exportar_compras", {{"fechaDesde", hoy}, {"fechaHasta", hoy}, {"formato", "csv"}}},
      {"exportar_cxp_por_proveedor", {{"formato", "csv"}}},
      {"exportar_productos_excel", json::object()},
      {"exportar_plantilla_productos", json::object()},
      {"exportar_clientes_excel", json::object()},
      {"exportar_plantilla_clientes", json::object()},
  };
  // The server's side of a till's export names its file itself, a name of
  // its own that no caller chooses.
  const std::set<std::string> sin_nombre_elegido = {"obtener_exportacion"};
  std::set<std::string> declaradas;
  for (const auto& n : reg_.names())
    if (reg_.rasgos(n).genera_archivo && !sin_nombre_elegido.contains(n)) declaradas.insert(n);
  std::set<std::string> en_la_tabla;
  for (const auto& [n, _] : argumentos) en_la_tabla.insert(n);
  EXPECT_EQ(declaradas, en_la_tabla);

  const auto generados = carpeta_generados(dir_.path());
  json claves = json::object();
  for (const auto& p : ok("obtener_permisos_disponibles")) claves[p.at(0).get<std::string>()] = true;
  const std::string todas_las_claves = claves.dump();
  auto con_nombre = [&](const std::string& comando, const std::string& nombre) {
    json a = argumentos.at(comando);
    a[comando == "crear_respaldo" ? "nombre" : "ruta"] = nombre;
    return invoke(comando, a);
  };
  ASSERT_TRUE(con_nombre("crear_respaldo", "respaldo-2026-12-19.db").has_value());
  const std::string respaldo = contenido_de(generados / "respaldo-2026-12-19.db");
  std::filesystem::copy_file(db(), generados / "otro-programa.db");
  const std::string ajeno = contenido_de(generados / "otro-programa.db");
  std::ofstream(generados / "puesto-a-mano.csv") << "a;b\n";

  for (const auto& comando : declaradas) {
    SCOPED_TRACE(comando);
    for (const char* de_otro : {"respaldo-2026-12-19.db", "otro-programa.db", "puesto-a-mano.csv"}) {
      if (comando == "crear_respaldo" && std::string(de_otro) == "respaldo-2026-12-19.db") continue;
      auto r = con_nombre(comando, de_otro);
      ASSERT_FALSE(r.has_value()) << de_otro;
      EXPECT_NE(r.error().texto().find("No se puede guardar ahí"), std::string::npos) << r.error().texto();
    }
    // Its own new file, then the same name again: its own file is replaced.
    const std::string propio = "propio-" + comando + ".dat";
    ASSERT_TRUE(con_nombre(comando, propio).has_value()) << con_nombre(comando, propio).error().texto();
    auto otra_vez = con_nombre(comando, propio);
    EXPECT_TRUE(otra_vez.has_value()) << otra_vez.error().texto();
    EXPECT_EQ(autor_de_generado(dir_.path(), propio)->comando, comando);
    // Nor by another user who may run the same export: the file was made
    // for the administrator.
    const std::string antes = contenido_de(generados / propio);
    sesion_como(9, "Otra Persona", "CAJERO", todas_las_claves);
    auto ajena = con_nombre(comando, propio);
    ASSERT_FALSE(ajena.has_value());
    if (ajena.error().tipo != TipoError::Prohibido) {
      EXPECT_NE(ajena.error().texto().find(kNoReemplazaDeOtroUsuario), std::string::npos) << ajena.error().texto();
    }
    EXPECT_EQ(contenido_de(generados / propio), antes);
    sesion_admin();
  }
  // Nor does an export take the file of another export.
  for (const auto& comando : declaradas)
    for (const auto& otro : declaradas) {
      if (comando == otro) continue;
      SCOPED_TRACE(comando + " sobre " + otro);
      EXPECT_FALSE(con_nombre(comando, "propio-" + otro + ".dat").has_value());
      EXPECT_EQ(autor_de_generado(dir_.path(), "propio-" + otro + ".dat")->comando, otro);
    }
  EXPECT_EQ(contenido_de(generados / "respaldo-2026-12-19.db"), respaldo);
  EXPECT_EQ(contenido_de(generados / "otro-programa.db"), ajeno);
  EXPECT_EQ(contenido_de(generados / "puesto-a-mano.csv"), "a;b\n");
  // The backup is still listed; the exports written after it may come first
  // (the list is newest first, and a slow run crosses a second).
  auto copias = ok("listar_respaldos");
  bool listado = false;
  for (const auto& c : copias) listado = listado || c["nombre"] == "respaldo-2026-12-19.db";
  EXPECT_TRUE(listado) << copias.dump();
}

TEST(ArchivoDeUsuario, AbreLoDemasYRechazaLaBase) {
  test::TempDir dir;
  auto db = dir.path() / "tienda.db";
  std::ofstream(db) << "x";
  std::ofstream(dir.path() / "foto.png") << "png";
  std::filesystem::create_directory(dir.path() / "carpeta");
  auto protegidos = archivos_de_base(db);
  ASSERT_EQ(protegidos.size(), 4u);
  EXPECT_EQ(protegidos[3], dir.path() / "tienda.db-journal");

  int fd = abrir_archivo_de_usuario((dir.path() / "foto.png").string(), protegidos);
  ASSERT_GE(fd, 0);
  char buf[8] = {};
  EXPECT_EQ(::read(fd, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "png");
  ::close(fd);

  errno = 0;
  EXPECT_EQ(abrir_archivo_de_usuario(db.string(), protegidos), -1);
  EXPECT_EQ(errno, EACCES);
  // A companion that does not exist yet is refused by name once it does.
  std::ofstream(dir.path() / "tienda.db-journal") << "j";
  EXPECT_EQ(abrir_archivo_de_usuario((dir.path() / "tienda.db-journal").string(), protegidos), -1);
  EXPECT_EQ(abrir_archivo_de_usuario((dir.path() / "no-existe").string(), protegidos), -1);
  EXPECT_EQ(errno, ENOENT);
  // Without protected files everything opens, the folder too (reading it fails later).
  fd = abrir_archivo_de_usuario(db.string(), {});
  EXPECT_GE(fd, 0);
  ::close(fd);
}

}  // namespace
}  // namespace pos

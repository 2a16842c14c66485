// Local copies and their restore: what is refused changes nothing, and a
// restore that goes through keeps every acknowledged sale (in the restored
// copy or in the safety copy) and starts the application again on the file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "db/abrir_db.hpp"
#include "platform/actualizador.hpp"
#include "platform/archivo_exportado.hpp"
#include "platform/archivo_subido.hpp"
#include "platform/data_dir.hpp"
#include "respaldo/copia.hpp"
#include "support/tienda.hpp"

namespace pos::test {
namespace {

void escribir_archivo_de_respaldo(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int64_t contar_filas_restauradas(const std::filesystem::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  sqlite3_stmt* st = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(h);
  return n;
}

class RespaldoRestaurarTest : public TiendaTest {
 protected:
  RespaldoRestaurarTest() {
    respaldo::fijar_iteraciones_kdf(1000);
    sesion_admin();
    configurar_actualizador(ctx_, {"", [this] { ++reinicios_; }});
    caja_abierta(20);
    producto_ = producto_nuevo("Azúcar", 1.10, 1000);
  }
  ~RespaldoRestaurarTest() override { respaldo::fijar_iteraciones_kdf(0); }

  int64_t venta() { return vender_id(pedido(json::array({linea(producto_, 1, 1.10)}), "EFECTIVO", 1.10)); }
  std::filesystem::path db() const { return ruta_db(dir_.path()); }
  std::filesystem::path generados() const { return carpeta_generados(dir_.path()); }
  // An SQLite database of another program, with one table.
  static void base_ajena(const std::filesystem::path& p) {
    sqlite3* h = nullptr;
    sqlite3_open(p.c_str(), &h);
    sqlite3_exec(h, "CREATE TABLE notas (x TEXT); INSERT INTO notas VALUES ('hola')", nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  static std::string leer(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path previa() const { return db().string() + ".pre-restore"; }

  int reinicios_ = 0;
  int64_t producto_ = 0;
};

TEST_F(RespaldoRestaurarTest, CrearRespaldoEscribeUnaBaseSqliteYLaLista) {
  venta();
  auto creado = ok("crear_respaldo", {{"nombre", "zarquentovila-respaldo-2025-01-31.db"}});
  EXPECT_EQ(creado, (json{{"nombre", "zarquentovila-respaldo-2025-01-31.db"}}));
  const auto ruta = generados() / "zarquentovila-respaldo-2025-01-31.db";
  EXPECT_EQ(contar_filas_restauradas(ruta, "SELECT count(*) FROM ventas"), 1);
  EXPECT_TRUE(respaldo::verificar_base(ruta));
  EXPECT_TRUE(respaldo::es_respaldo_propio(ruta));
  // Other generated files are no copies.
  { std::ofstream(generados() / "inventario.csv") << "codigo;nombre\n"; }
  base_ajena(generados() / "ajena.db");
  auto lista = ok("listar_respaldos");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["nombre"], "zarquentovila-respaldo-2025-01-31.db");
  EXPECT_FALSE(lista[0].contains("ruta"));
  EXPECT_GT(lista[0]["tamano"].get<int64_t>(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "respaldos"));
}

// A copy is named, never placed: a path, a name with folders or one that
// climbs out of the folder of copies is refused and nothing is written.
TEST_F(RespaldoRestaurarTest, CrearRespaldoSoloTomaUnNombre) {
  test::TempDir fuera;
  const std::string refusal = "Error al copiar la base de datos: " + std::string(kSoloNombreDeArchivo);
  const std::vector<std::string> nombres = {db().string(),
                                            (fuera.path() / "copia.db").string(),
                                            "../copia.db",
                                            "../../copia.db",
                                            "respaldos/copia.db",
                                            (dir_.path() / "no" / "existe.db").string(),
                                            ".",
                                            "..",
                                            ""};
  for (const auto& nombre : nombres) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(err("crear_respaldo", {{"nombre", nombre}}), refusal);
  }
  EXPECT_TRUE(std::filesystem::is_empty(fuera.path()));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "copia.db"));
  EXPECT_TRUE(std::filesystem::is_empty(generados()));
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 0);
}

// A copy makes a new file or takes the place of an earlier copy this program
// made, recognised by its content; any other file at the chosen name (another
// program's database, a text, a link) is left as it was, and so is what a
// link there points to.
TEST_F(RespaldoRestaurarTest, UnRespaldoSoloReemplazaOtroRespaldo) {
  venta();
  ok("crear_respaldo", {{"nombre", "copia.db"}});
  venta();
  EXPECT_EQ(ok("crear_respaldo", {{"nombre", "copia.db"}})["nombre"], "copia.db");
  EXPECT_EQ(contar_filas_restauradas(generados() / "copia.db", "SELECT count(*) FROM ventas"), 2);

  const auto passwd = generados() / "passwd";
  { std::ofstream(passwd) << "root:x:0:0:root:/root:/bin/bash\n"; }
  std::filesystem::create_symlink(passwd, generados() / "enlace.db");
  base_ajena(generados() / "ajena.db");
  // This program's database copied by hand: not a copy the program made.
  sql("VACUUM INTO '" + (generados() / "a-mano.db").string() + "'");
  const std::string antes_ajena = leer(generados() / "ajena.db");
  const std::string antes_mano = leer(generados() / "a-mano.db");
  // Among the generated files, a file the backups did not write is refused
  // before its content is looked at.
  const std::string esperado = "Error al copiar la base de datos: " + std::string(kNoReemplazaAjeno);
  for (const char* n : {"passwd", "enlace.db", "ajena.db", "a-mano.db"}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(err("crear_respaldo", {{"nombre", n}}), esperado);
  }
  EXPECT_EQ(leer(passwd), "root:x:0:0:root:/root:/bin/bash\n");
  EXPECT_TRUE(std::filesystem::is_symlink(generados() / "enlace.db"));
  EXPECT_EQ(leer(generados() / "ajena.db"), antes_ajena);
  EXPECT_EQ(leer(generados() / "a-mano.db"), antes_mano);
  std::size_t archivos = 0;
  for (const auto& e : std::filesystem::directory_iterator(generados())) {
    if (e.path().filename() == ".autores") continue;  // who wrote each generated file
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
    ++archivos;
  }
  EXPECT_EQ(archivos, 5u) << "no temporary file is left behind";
}

// The folder an administrator sets takes the copies, which are then not
// downloaded; a folder inside the data folder is refused and nothing lands
// there, nor anywhere else.
TEST_F(RespaldoRestaurarTest, CarpetaDeRespaldosDelAdministrador) {
  venta();
  test::TempDir usb;
  ok("guardar_config", {{"configs", {{"respaldo_carpeta", usb.path().string()}}}});
  EXPECT_EQ(ok("crear_respaldo", {{"nombre", "semanal.db"}}), (json{{"nombre", "semanal.db"}}));
  EXPECT_EQ(contar_filas_restauradas(usb.path() / "semanal.db", "SELECT count(*) FROM ventas"), 1);
  EXPECT_FALSE(std::filesystem::exists(generados() / "semanal.db"));
  auto lista = ok("listar_respaldos");
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0]["nombre"], "semanal.db");

  const std::string dentro =
      "La carpeta de respaldos configurada está dentro de la carpeta de datos del programa. Elija otra carpeta en "
      "Configuración → Respaldo de Datos.";
  std::filesystem::create_directories(dir_.path() / "perfil" / "Default");
  for (const auto& carpeta : {dir_.path(), dir_.path() / "perfil" / "Default", carpeta_temporal(dir_.path()), generados(),
                              usb.path() / ".." / dir_.path().filename()}) {
    SCOPED_TRACE(carpeta);
    ok("guardar_config", {{"configs", {{"respaldo_carpeta", carpeta.string()}}}});
    EXPECT_EQ(err("crear_respaldo", {{"nombre", "x.db"}}), dentro);
  }
  ok("guardar_config", {{"configs", {{"respaldo_carpeta", "respaldos"}}}});
  EXPECT_TRUE(err("crear_respaldo", {{"nombre", "x.db"}}).starts_with("La carpeta de respaldos configurada debe ser una ruta completa"));
  // A folder that is not there (a drive unplugged) or a file where the
  // folder should be is told in words, with the path, and nothing is written.
  const auto falta = usb.path() / "desconectada" / "respaldos";
  const auto archivo = usb.path() / "no-es-carpeta";
  std::ofstream(archivo) << "x";
  for (const auto& [ruta, texto] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {falta, "La carpeta de respaldos no existe: " + falta.string() +
                       ". Conecte la unidad donde está o elija otra carpeta en Configuración → Respaldo de Datos."},
           {archivo, "La ruta de respaldos no es una carpeta: " + archivo.string() +
                         ". Elija una carpeta en Configuración → Respaldo de Datos."}}) {
    SCOPED_TRACE(ruta);
    ok("guardar_config", {{"configs", {{"respaldo_carpeta", ruta.string()}}}});
    EXPECT_EQ(err("crear_respaldo", {{"nombre", "x.db"}}), texto);
  }
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.path()))
    EXPECT_NE(e.path().filename(), "x.db") << e.path();
  // Another machine may not move the copies elsewhere.
  ctx_.llamante = Llamante::Terminal;
  EXPECT_NE(err("guardar_config", {{"configs", {{"respaldo_carpeta", "/tmp"}}}}), "");
  ctx_.llamante = Llamante::Ventana;
}

TEST_F(RespaldoRestaurarTest, LoQueSeRechazaNoCambiaNada) {
  venta();
  ok("crear_respaldo", {{"nombre", "buena.db"}});
  const auto copia = generados() / "buena.db";
  venta();
  ok("guardar_config", {{"configs", {{"respaldo_codigo", "codigo correcto"}}}});
  auto cifrado = respaldo::generar_respaldo_cifrado(ctx_, true);
  ASSERT_TRUE(cifrado);
  auto enc = dir_.path() / "copia.enc.gz";
  escribir_archivo_de_respaldo(enc, cifrado->datos);
  auto texto = dir_.path() / "notas.db";
  escribir_archivo_de_respaldo(texto, "esto no es una base de datos");
  auto corto = dir_.path() / "corto.db";
  escribir_archivo_de_respaldo(corto, std::string("SQLite format 3", 15));
  auto ajena = dir_.path() / "ajena.db";
  base_ajena(ajena);
  // A base of this application's kind that lacks two of the tables every
  // version has had.
  auto parcial = dir_.path() / "parcial.db";
  {
    sqlite3* h = nullptr;
    sqlite3_open(parcial.c_str(), &h);
    sqlite3_exec(h, "CREATE TABLE config (key TEXT, value TEXT); CREATE TABLE productos (id INTEGER PRIMARY KEY); "
                    "CREATE TABLE ventas (id INTEGER PRIMARY KEY)",
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
  }
  // The good copy with one index's pages overwritten: its schema and tables
  // read, only the integrity check finds the damage.
  auto indice_danado = dir_.path() / "indice.db";
  {
    int64_t raiz = contar_filas_restauradas(copia, "SELECT rootpage FROM sqlite_master WHERE name = 'idx_venta_detalles_venta'");
    int64_t pagina = contar_filas_restauradas(copia, "PRAGMA page_size");
    ASSERT_GT(raiz, 1);
    std::ifstream f(copia, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t desde = static_cast<size_t>((raiz - 1) * pagina);
    ASSERT_LE(desde + static_cast<size_t>(pagina), b.size());
    for (size_t i = desde; i < desde + static_cast<size_t>(pagina); ++i) b[i] = static_cast<char>(0xFF);
    escribir_archivo_de_respaldo(indice_danado, b);
    EXPECT_EQ(contar_filas_restauradas(indice_danado, "SELECT count(*) FROM ventas"), 1);
  }
  auto danada = dir_.path() / "danada.db";
  {
    std::ifstream f(copia, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (size_t i = 4096; i < b.size(); i += 7) b[i] = static_cast<char>(0xA5);
    escribir_archivo_de_respaldo(danada, b);
  }
  auto gz_roto = dir_.path() / "roto.gz";
  {
    auto g = respaldo::comprimir_gzip_archivo(copia);
    ASSERT_TRUE(g);
    escribir_archivo_de_respaldo(gz_roto, g->substr(0, g->size() / 2));
  }

  // Each file as the page sends it; the database itself slipped into the
  // upload folder under another name is never opened.
  auto subido = [&](const std::filesystem::path& p) { return json{{"archivo", subir_archivo(p)}}; };
  std::filesystem::create_directories(carpeta_subidos(dir_.path()));
  std::filesystem::create_hard_link(db(), carpeta_subidos(dir_.path()) / "la-base.db");
  struct Caso {
    const char* que;
    json args;
    std::string error_empieza;
  };
  const Caso casos[] = {
      {"un archivo que no se envió", {{"archivo", "nada.db"}}, "El archivo de respaldo no existe"},
      {"una ruta", {{"archivo", copia.string()}}, "El archivo de respaldo no existe"},
      {"un nombre que sube de carpeta", {{"archivo", "../../zarquentovila-pos.db"}}, "El archivo de respaldo no existe"},
      {"una copia de la lista que sube de carpeta", {{"respaldo", "../zarquentovila-pos.db"}},
       "El archivo de respaldo no existe"},
      {"ni copia ni archivo", json::object(), "Indique una copia de la lista o un archivo enviado, uno solo"},
      {"copia y archivo", {{"respaldo", "buena.db"}, {"archivo", "x"}},
       "Indique una copia de la lista o un archivo enviado, uno solo"},
      {"un texto", subido(texto), "El archivo seleccionado no es una base de datos SQLite válida"},
      {"15 bytes", subido(corto), "El archivo seleccionado no es una base de datos SQLite válida"},
      {"una base de otra aplicación", subido(ajena), "El archivo es una base de datos SQLite, pero no de Zarquentovila POS"},
      {"una base con solo algunas tablas", subido(parcial),
       "El archivo es una base de datos SQLite, pero no de Zarquentovila POS"},
      {"una base con un índice dañado", subido(indice_danado), "La base de datos del respaldo está dañada ("},
      {"una base dañada", subido(danada), ""},
      {"un gzip cortado", subido(gz_roto), "El respaldo comprimido está incompleto o dañado"},
      {"un cifrado con otro código", {{"archivo", subir_archivo(enc)}, {"codigo", "codigo incorrecto"}},
       respaldo::kCodigoIncorrecto},
      {"la propia base de datos", {{"archivo", "la-base.db"}}, "Error al restaurar: "},
  };
  for (const auto& c : casos) {
    auto e = err("restaurar_respaldo", c.args);
    EXPECT_TRUE(e.starts_with(c.error_empieza)) << c.que << ": " << e;
    EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 2) << c.que;
    EXPECT_FALSE(std::filesystem::exists(previa())) << c.que;
  }
  EXPECT_EQ(reinicios_, 0);
  // Still selling.
  venta();
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 3);
}

TEST_F(RespaldoRestaurarTest, UnaCopiaDeSeguridadQueFallaDetieneLaRestauracion) {
  venta();
  ok("crear_respaldo", {{"nombre", "buena.db"}});
  venta();
  // Where the safety copy goes stands a folder with something in it.
  std::filesystem::create_directories(previa() / "ocupado");
  auto e = err("restaurar_respaldo", {{"respaldo", "buena.db"}});
  EXPECT_TRUE(e.starts_with("No se pudo guardar la copia de seguridad de los datos actuales")) << e;
  EXPECT_TRUE(e.ends_with("No se cambió nada.")) << e;
  EXPECT_EQ(reinicios_, 0);
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 2);
  venta();
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 3);
}

TEST_F(RespaldoRestaurarTest, RestaurarReemplazaLaBaseGuardaLaAnteriorYReinicia) {
  const int64_t primera = venta();
  ok("crear_respaldo", {{"nombre", "antes.db"}});
  const int64_t segunda = venta();

  auto texto = ok("restaurar_respaldo", {{"respaldo", "antes.db"}}).get<std::string>();
  EXPECT_EQ(texto, "Respaldo restaurado. La aplicación se reinicia con los datos restaurados.");
  EXPECT_EQ(reinicios_, 1);
  // Until the restart nothing more is written anywhere.
  auto tarde = rechazo(pedido(json::array({linea(producto_, 1, 1.10)}), "EFECTIVO", 1.10));
  EXPECT_EQ(tarde, kBaseCerrada);
  EXPECT_FALSE(std::filesystem::exists(db().string() + "-wal"));

  // The safety copy holds every sale acknowledged before the restore.
  EXPECT_TRUE(respaldo::verificar_base(previa()));
  EXPECT_EQ(contar_filas_restauradas(previa(), "SELECT count(*) FROM ventas WHERE id IN (" + std::to_string(primera) + ", " +
                                 std::to_string(segunda) + ")"),
            2);

  reiniciar();
  sesion_admin();
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 1);
  EXPECT_EQ(sql_int("SELECT id FROM ventas"), primera);
  venta();
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 2);
}

TEST_F(RespaldoRestaurarTest, UnaCopiaCifradaSeRestauraConSuCodigo) {
  venta();
  ok("guardar_config", {{"configs", {{"respaldo_codigo", "el código de la tienda"}}}});
  auto cifrado = respaldo::generar_respaldo_cifrado(ctx_, true);
  ASSERT_TRUE(cifrado);
  auto enc = dir_.path() / "nube.enc.gz";
  escribir_archivo_de_respaldo(enc, cifrado->datos);
  venta();
  venta();
  // Another computer, without the stored code: the person types it.
  ok("guardar_config", {{"configs", {{"respaldo_codigo", ""}}}});
  const std::string nombre = subir_archivo(enc);
  EXPECT_TRUE(err("restaurar_respaldo", {{"archivo", nombre}}).starts_with("Este respaldo está cifrado"));
  ok("restaurar_respaldo", {{"archivo", nombre}, {"codigo", "el código de la tienda"}});
  EXPECT_EQ(reinicios_, 1);
  reiniciar();
  EXPECT_EQ(sql_int("SELECT count(*) FROM ventas"), 1);
}

TEST_F(RespaldoRestaurarTest, SoloElAdministradorCreaORestaura) {
  sesion_como(2, "Cajero", "CAJERO");
  EXPECT_EQ(err("crear_respaldo", {{"nombre", "x.db"}}), "Solo el administrador puede crear o restaurar respaldos");
  EXPECT_EQ(err("restaurar_respaldo", {{"archivo", "x.db"}}), "Solo el administrador puede crear o restaurar respaldos");
  EXPECT_EQ(err("obtener_ruta_db"), "Se requiere permisos de administrador");
  sin_sesion();
  EXPECT_EQ(err("obtener_ruta_db"), "Debe iniciar sesión");
  sesion_admin();
  EXPECT_FALSE(ok("obtener_ruta_db").get<std::string>().empty());
}

}  // namespace
}  // namespace pos::test

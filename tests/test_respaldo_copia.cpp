// The copy of the database and the payload that leaves the computer: gzip
// bytes, encryption under the backup code, and a copy taken while sales go on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "support/archivos.hpp"
#include "platform/archivo_exportado.hpp"
#include "respaldo/copia.hpp"
#include "support/tienda.hpp"

namespace pos::test {
namespace {

std::string gunzip(const std::string& gz) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, 16 + 15), Z_OK);
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
  zs.avail_in = static_cast<uInt>(gz.size());
  std::string out;
  char buf[65536];
  int rc;
  do {
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&zs);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

uint32_t le32(const std::string& s, size_t i) {
  auto u = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
  return u(0) | (u(1) << 8) | (u(2) << 16) | (u(3) << 24);
}

class RespaldoCopiaTest : public TiendaTest {
 protected:
  RespaldoCopiaTest() {
    respaldo::fijar_iteraciones_kdf(1000);
    sesion_admin();
  }
  ~RespaldoCopiaTest() override { respaldo::fijar_iteraciones_kdf(0); }

  void poner_codigo(const std::string& codigo) { ok("guardar_config", {{"configs", {{"respaldo_codigo", codigo}}}}); }
};

TEST_F(RespaldoCopiaTest, SinCodigoElPayloadEsUnGzipConCabeceraFijaYDaLaBaseEntera) {
  producto_nuevo("Arroz", 1.25);
  auto r = respaldo::generar_respaldo_cifrado(ctx_, false);
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(r->cifrado);
  const std::string& d = r->datos;
  ASSERT_GT(d.size(), 18u);
  const unsigned char cabecera[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
  EXPECT_EQ(d.substr(0, 10), std::string(reinterpret_cast<const char*>(cabecera), 10));
  std::string base = gunzip(d);
  EXPECT_TRUE(respaldo::es_sqlite(base));
  EXPECT_EQ(le32(d, d.size() - 8), crc32(0, reinterpret_cast<const Bytef*>(base.data()), static_cast<uInt>(base.size())));
  EXPECT_EQ(le32(d, d.size() - 4), static_cast<uint32_t>(base.size()));

  // No time and no name in the header: with nothing written between them,
  // two payloads are the same bytes.
  auto otra = respaldo::generar_respaldo_cifrado(ctx_, false);
  ASSERT_TRUE(otra);
  EXPECT_EQ(otra->datos, d);
}

TEST_F(RespaldoCopiaTest, UnaSubidaSinCodigoSeRechazaYNadaSeLlamaEncGz) {
  auto r = respaldo::generar_respaldo_cifrado(ctx_, true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), respaldo::kSinCodigo);
  EXPECT_TRUE(respaldo::nombre_copia(false).ends_with(".gz"));
  EXPECT_FALSE(respaldo::nombre_copia(false).ends_with(".enc.gz"));
  EXPECT_TRUE(respaldo::nombre_copia(true).ends_with(".enc.gz"));
}

TEST_F(RespaldoCopiaTest, ConCodigoElPayloadSeDescifraSoloConEseCodigoYSinAlteraciones) {
  poner_codigo("Cóndor-2024 clave");
  // Stored protected, never in clear.
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'respaldo_codigo'").find("Cóndor"), std::string::npos);
  auto r = respaldo::generar_respaldo_cifrado(ctx_, true);
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(r->cifrado);
  const std::string& d = r->datos;
  ASSERT_TRUE(respaldo::es_cifrado(d));
  EXPECT_EQ(d.substr(0, 4), "ZRS1");
  const uint32_t it = (uint32_t(uint8_t(d[4])) << 24) | (uint32_t(uint8_t(d[5])) << 16) |
                      (uint32_t(uint8_t(d[6])) << 8) | uint32_t(uint8_t(d[7]));
  EXPECT_EQ(it, 1000u);  // the cost is the parameter the payload was made with

  auto claro = respaldo::descifrar(d, "Cóndor-2024 clave");
  ASSERT_TRUE(claro) << claro.error();
  EXPECT_TRUE(respaldo::es_gzip(*claro));
  EXPECT_TRUE(respaldo::es_sqlite(gunzip(*claro)));

  // Salt and nonce are new for every payload.
  auto otro = respaldo::generar_respaldo_cifrado(ctx_, true);
  ASSERT_TRUE(otro);
  EXPECT_NE(otro->datos.substr(8, 16), d.substr(8, 16));
  EXPECT_NE(otro->datos.substr(24, 12), d.substr(24, 12));

  struct Caso {
    const char* que;
    std::string datos;
    std::string codigo;
  };
  auto alterado = [&](size_t i) {
    std::string x = d;
    x[i] = static_cast<char>(x[i] ^ 0x01);
    return x;
  };
  const Caso casos[] = {
      {"otro código", d, "Cóndor-2024 clavE"},
      {"el código con un blanco al final", d, "Cóndor-2024 clave "},
      {"código vacío", d, ""},
      {"cuenta de iteraciones cambiada", alterado(7), "Cóndor-2024 clave"},
      {"sal cambiada", alterado(10), "Cóndor-2024 clave"},
      {"nonce cambiado", alterado(30), "Cóndor-2024 clave"},
      {"cifrado cambiado", alterado(d.size() / 2), "Cóndor-2024 clave"},
      {"etiqueta cambiada", alterado(d.size() - 1), "Cóndor-2024 clave"},
      {"cortado", d.substr(0, d.size() - 1), "Cóndor-2024 clave"},
  };
  for (const auto& c : casos) {
    auto x = respaldo::descifrar(c.datos, c.codigo);
    ASSERT_FALSE(x) << c.que;
    EXPECT_EQ(x.error(), respaldo::kCodigoIncorrecto) << c.que;
  }
}

// A stream of sales runs while the copy is taken: every sale acknowledged
// before the copy started is in it, and the copy is a sound database.
TEST_F(RespaldoCopiaTest, LaCopiaTomadaMientrasSeVendeTieneTodoLoConfirmadoAntesYEsIntegra) {
  caja_abierta(10);
  const int64_t p = producto_nuevo("Pan", 0.25, 100000);
  // Enough pages for the copy to take many steps.
  sql("CREATE TABLE relleno (x BLOB)");
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO relleno SELECT randomblob(4000) FROM n");

  std::mutex mu;
  std::vector<int64_t> confirmadas;
  std::atomic<bool> parar{false};
  std::atomic<int> fallos{0};
  std::thread vendedor([&] {
    while (!parar) {
      auto r = invoke("registrar_venta", json{{"venta", pedido(json::array({linea(p, 1, 0.25)}), "EFECTIVO", 0.25)}});
      if (!r) {
        ++fallos;
        continue;
      }
      std::lock_guard l(mu);
      confirmadas.push_back((*r)["venta"]["id"].get<int64_t>());
    }
  });
  for (;;) {
    {
      std::lock_guard l(mu);
      if (confirmadas.size() >= 20) break;
    }
    std::this_thread::yield();
  }
  std::vector<int64_t> antes;
  {
    std::lock_guard l(mu);
    antes = confirmadas;
  }
  auto destino = dir_.path() / "copia.db";
  respaldo::OpcionesCopia op;
  op.paginas_por_paso = 8;
  auto r = respaldo::copiar_base(*ctx_.db, destino, op);
  parar = true;
  vendedor.join();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(fallos.load(), 0);

  EXPECT_TRUE(respaldo::verificar_base(destino));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(destino.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::set<int64_t> en_copia;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM ventas", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) en_copia.insert(sqlite3_column_int64(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  for (int64_t id : antes) EXPECT_TRUE(en_copia.contains(id)) << "falta la venta " << id;
  // The copy is a single file: no log beside it.
  EXPECT_FALSE(std::filesystem::exists(destino.string() + "-wal"));
}

TEST_F(RespaldoCopiaTest, LaCopiaNoLeeElArchivoVivoSinoLaBaseConsistente) {
  // A write still in the log (not checkpointed) is in the copy.
  producto_nuevo("Leche", 0.9);
  auto destino = dir_.path() / "c.db";
  ASSERT_TRUE(respaldo::copiar_base(*ctx_.db, destino));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(destino.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM productos WHERE nombre = 'Leche'", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 1);
  sqlite3_finalize(st);
  sqlite3_close(db);
  (void)leer_archivo;
}

// A copy reads from a connection of its own: a till holding the database
// for as long as the copy lasts does not stop it, and what the till writes
// meanwhile is neither in the copy nor a reason to start it over.
TEST_F(RespaldoCopiaTest, LaCopiaNoEsperaElCandadoDeLaBase) {
  producto_nuevo("Leche", 0.9);
  auto destino = dir_.path() / "sin-candado.db";
  std::future<Result<respaldo::CopiaHecha>> copia;
  {
    auto candado = ctx_.db->lock();
    respaldo::OpcionesCopia op;
    op.paginas_por_paso = 4;
    copia = std::async(std::launch::async, [&, op] { return respaldo::copiar_base(*ctx_.db, destino, op); });
    // The copy ends while the lock is still held here.
    ASSERT_EQ(copia.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    candado->run("INSERT INTO productos (nombre, precio_venta) VALUES ('Después', 1)");
  }
  auto r = copia.get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(respaldo::verificar_base(destino));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(destino.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto contar_nombre = [&](const char* nombre) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM productos WHERE nombre = ?1", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, nombre, -1, SQLITE_STATIC);
    sqlite3_step(st);
    const int n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
  };
  EXPECT_EQ(contar_nombre("Leche"), 1);
  EXPECT_EQ(contar_nombre("Después"), 0);
  sqlite3_close(db);
}

// What an interrupted backup, restore or export left goes: at start every
// such file, at the next backup those no copy has touched for an hour.
// Files of other names stay.
TEST_F(RespaldoCopiaTest, LosTemporalesDeUnaCopiaInterrumpidaSeBorran) {
  const auto ruta_db = ctx_.db->path();
  const auto carpeta = ruta_db.parent_path();
  const std::string db = ruta_db.filename().string();
  auto crear = [&](const std::string& nombre, bool viejo) {
    std::ofstream(carpeta / nombre) << "x";
    if (viejo)
      std::filesystem::last_write_time(carpeta / nombre,
                                       std::filesystem::file_time_type::clock::now() - std::chrono::hours(3));
  };
  const std::vector<std::string> temporales = {db + ".respaldo-0123456789abcdef", db + ".restaurando-fedcba9876543210",
                                               db + ".previa-00112233445566ff-journal", db + ".copia-aabbccddeeff0011"};
  const std::vector<std::string> ajenos = {db + ".respaldo-xyz", db + "-wal", "otra.db.respaldo-0123456789abcdef",
                                           db + ".respaldo-0123456789ABCDEF", "respaldo-2026-12-19.db"};
  for (const auto& n : ajenos)
    if (!std::filesystem::exists(carpeta / n)) crear(n, true);
  crear(temporales[0], true);
  crear(temporales[1], false);
  EXPECT_EQ(respaldo::borrar_temporales_huerfanos(ruta_db, false), 1);
  EXPECT_FALSE(std::filesystem::exists(carpeta / temporales[0]));
  EXPECT_TRUE(std::filesystem::exists(carpeta / temporales[1])) << "una copia en curso conserva su archivo";
  for (const auto& n : temporales) crear(n, false);
  EXPECT_EQ(respaldo::borrar_temporales_huerfanos(ruta_db, true), 4);
  for (const auto& n : temporales) EXPECT_FALSE(std::filesystem::exists(carpeta / n)) << n;
  for (const auto& n : ajenos) EXPECT_TRUE(std::filesystem::exists(carpeta / n)) << n;

  // An export's temporary file in the folder it writes to.
  const auto generados = dir_.path() / "exportes";
  std::filesystem::create_directories(generados);
  std::ofstream(generados / ".ventas.csv.a1b2c3d4e5") << "x";
  std::ofstream(generados / "ventas.csv") << "x";
  std::ofstream(generados / ".oculto") << "x";
  EXPECT_EQ(borrar_temporales_de_exportacion(generados, false), 0);
  EXPECT_EQ(borrar_temporales_de_exportacion(generados, true), 1);
  EXPECT_TRUE(std::filesystem::exists(generados / "ventas.csv"));
  EXPECT_TRUE(std::filesystem::exists(generados / ".oculto"));
}

}  // namespace
}  // namespace pos::test

#include "support/fixture.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

#include "arranque/areas.hpp"
#include "db/abrir_db.hpp"
#include "platform/ui_host.hpp"
#include "util/credencial.hpp"

namespace pos::test {

namespace {
// Suites create hundreds of users and sign in over and over: their PINs are
// derived at the least cost libsodium takes. The program keeps kCosteClave;
// a hash records its own cost, so checking one is the same code either way.
[[maybe_unused]] const bool kCosteDePruebas = (fijar_coste_clave({1, 8192}), true);
}  // namespace

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pos-test-XXXXXX").string();
  char* p = mkdtemp(tmpl.data());
  if (!p) throw std::runtime_error("mkdtemp");
  path_ = p;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// A folder of its own in memory (/dev/shm) when the machine has one with
// room, else the temporary folder. The first opening commits its schema step
// by step, each commit synced to disk: about 500 syncs, which took 2.4 s of
// the 4.1 s of an opening on a loaded two-core machine, and every test
// program makes the copy below once. Removed with what it holds when the
// object dies.
struct CarpetaEnMemoria {
  CarpetaEnMemoria() {
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    if (std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0) {
      const auto espacio = std::filesystem::space(shm, ec);
      if (!ec && espacio.available >= (std::uintmax_t{256} << 20)) {
        std::string tmpl = (shm / "pos-test-XXXXXX").string();
        if (char* p = mkdtemp(tmpl.data())) ruta = p;
      }
    }
  }
  ~CarpetaEnMemoria() {
    std::error_code ec;
    if (!ruta.empty()) std::filesystem::remove_all(ruta, ec);
  }
  std::filesystem::path ruta;
};

// A database as the first start leaves it, made once per test process; each
// test starts from a copy instead of running the whole opening again.
const std::string& plantilla_db() {
  static const std::string bytes = [] {
    CarpetaEnMemoria memoria;
    std::optional<TempDir> en_disco;
    if (memoria.ruta.empty()) en_disco.emplace();
    const auto carpeta = en_disco ? en_disco->path() : memoria.ruta;
    auto db = abrir_db(ruta_db(carpeta));
    {
      auto c = db->lock();
      c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    db.reset();
    std::ifstream f(ruta_db(carpeta), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

}  // namespace

PosTest::PosTest() {
  ctx_.data_dir = dir_.path();
  const auto& bytes = plantilla_db();
  std::ofstream(ruta_db(dir_.path()), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ctx_.db = Database::open(ruta_db(dir_.path()));
  {
    auto c = ctx_.db->lock();
    c->exec(
        "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -8000; "
        "PRAGMA foreign_keys = ON; PRAGMA busy_timeout = 5000;");
    // Every command a suite calls is watched: one that writes rows and
    // answers a record without saying what its reply is fails.
    CommandRegistry::vigilar_respuestas(*c);
  }
  ctx_.sesion = std::make_shared<SesionState>();
  // Most commands need a signed-in user: a test starts as the shop's first
  // administrator and says so when it wants someone else, or nobody.
  sesion_admin();
  register_all(reg_);
}

std::string PosTest::subir(const std::string& nombre, const std::string& bytes) {
  auto r = guardar_subida(ctx_.data_dir, nombre, bytes);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
  return r ? *r : std::string();
}

std::string PosTest::subir_archivo(const std::filesystem::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return subir(ruta.filename().string(),
               std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>()));
}

void PosTest::reiniciar() {
  ctx_.db.reset();
  ctx_.db = abrir_db(ruta_db(dir_.path()));
  {
    auto c = ctx_.db->lock();
    CommandRegistry::vigilar_respuestas(*c);
  }
  ctx_.sesion = std::make_shared<SesionState>();
}

Result<json> PosTest::invoke(const std::string& name, const json& args) { return reg_.invoke(ctx_, name, args); }

json PosTest::ok(const std::string& name, const json& args) {
  auto r = invoke(name, args);
  EXPECT_TRUE(r.has_value()) << name << " falló: " << (r ? "" : r.error().texto());
  return r ? *r : json();
}

std::string PosTest::err(const std::string& name, const json& args) {
  auto r = invoke(name, args);
  EXPECT_FALSE(r.has_value()) << name << " debía fallar y respondió " << (r ? r->dump() : "");
  return r ? std::string() : r.error().texto();
}

void PosTest::sesion_admin() { sesion_como(1, "ADMINISTRADOR", "ADMIN"); }

void PosTest::sesion_como(int64_t id, const std::string& nombre, const std::string& rol, const std::string& permisos) {
  ctx_.sesion->set(SesionActiva{id, nombre, rol, permisos});
}

void PosTest::sin_sesion() { ctx_.sesion->set(std::nullopt); }

void PosTest::sql(const std::string& s) {
  auto c = ctx_.db->lock();
  c->exec(s);
}

int64_t PosTest::sql_int(const std::string& s) {
  auto c = ctx_.db->lock();
  return c->scalar_i64(s).value_or(0);
}

double PosTest::sql_num(const std::string& s) {
  auto c = ctx_.db->lock();
  return c->scalar_num(s).value_or(0.0);
}

std::string PosTest::sql_text(const std::string& s) {
  auto c = ctx_.db->lock();
  return c->scalar_text(s).value_or("");
}

}  // namespace pos::test

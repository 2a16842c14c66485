#pragma once
// Shared test fixture: a fresh database in a temporary folder with the full
// schema, every registered command, and helpers to call them as the front end does.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/context.hpp"
#include "app/json.hpp"
#include "app/registry.hpp"

namespace pos::test {

// A unique temporary folder removed when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class PosTest : public ::testing::Test {
 protected:
  PosTest();

  // Calls a command by name; the reply or its error text.
  Result<json> invoke(const std::string& name, const json& args = json::object());
  // Calls a command that must succeed; fails the test with the error text otherwise.
  json ok(const std::string& name, const json& args = json::object());
  // Calls a command that must fail; returns its error text.
  std::string err(const std::string& name, const json& args = json::object());

  // Puts a user in the session directly (user 1 is the administrator created
  // at opening, who is signed in when a test starts).
  void sesion_admin();
  void sesion_como(int64_t usuario_id, const std::string& nombre, const std::string& rol,
                   const std::string& permisos = "{}");
  void sin_sesion();

  // Runs SQL directly (setup and checks).
  void sql(const std::string& s);
  int64_t sql_int(const std::string& s);
  double sql_num(const std::string& s);
  std::string sql_text(const std::string& s);

  // Sends `bytes` as the page sends a picked file (the window's upload) and
  // returns the name the upload gave it, which file commands take.
  std::string subir(const std::string& nombre, const std::string& bytes);
  // The same with the bytes of the file at `ruta`.
  std::string subir_archivo(const std::filesystem::path& ruta);

  // Re-opens the database as a new process start would (same folder).
  void reiniciar();

  TempDir dir_;
  Context ctx_;
  CommandRegistry reg_;
};

}  // namespace pos::test

#include "reglas/pin.hpp"

#include <cstdio>
#include <fstream>

#include "db/abrir_db.hpp"
#include "db/filas.hpp"
#include "util/credencial.hpp"

namespace pos::reglas {

namespace {

// A user in service with their stored PIN.
struct PinDeUsuario {
  int64_t id = 0;
  std::string nombre;
  std::string pin_hash;
  std::string pin_salt;
  POS_RECORD(PinDeUsuario, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_REQ(pin_hash), POS_REQ(pin_salt))
};

// The first user of `sql` (id, nombre, pin_hash, pin_salt) other than
// `excluir` whose PIN is `pin`.
std::optional<std::string> quien_tiene(Conn& c, const char* sql, std::string_view pin, std::optional<int64_t> excluir) {
  auto st = c.prepare(sql);
  while (st.step()) {
    auto u = filas::leer<PinDeUsuario>(st, filas::Rigor::Libre);
    if (excluir && u.id == *excluir) continue;
    if (coincide_credencial(u.pin_salt, pin, u.pin_hash)) return u.nombre;
  }
  return std::nullopt;
}

}  // namespace

bool forma_de_pin(std::string_view pin) {
  if (pin.size() < 4 || pin.size() > 6) return false;
  for (char ch : pin)
    if (ch < '0' || ch > '9') return false;
  return true;
}

std::optional<std::string> pin_guardado(const std::string& salt, const std::string& hash) {
  if (!clave_por_renovar(hash)) return std::nullopt;
  char buf[16];
  for (int largo = 4; largo <= 6; ++largo) {
    int tope = largo == 4 ? 10000 : largo == 5 ? 100000 : 1000000;
    for (int n = 0; n < tope; ++n) {
      std::snprintf(buf, sizeof buf, "%0*d", largo, n);
      if (coincide_credencial(salt, buf, hash)) return std::string(buf);
    }
  }
  return std::nullopt;
}

std::optional<std::string> administrador_con_pin(Conn& c, std::string_view pin) {
  return quien_tiene(
      c, "SELECT id, nombre, pin_hash, pin_salt FROM usuarios WHERE activo = 1 AND rol = 'ADMIN' ORDER BY id", pin,
      std::nullopt);
}

std::optional<std::string> pin_en_uso(Conn& c, std::string_view pin, std::optional<int64_t> excluir) {
  return quien_tiene(c, "SELECT id, nombre, pin_hash, pin_salt FROM usuarios ORDER BY id", pin, excluir);
}

void renovar_clave(Conn& c, int64_t usuario_id, ClaveDeUsuario cual, std::string_view clave, std::string_view hash) {
  if (!clave_por_renovar(hash)) return;
  const auto cred = credencial_de_clave(clave);
  if (cual == ClaveDeUsuario::Pin)
    c.run("UPDATE usuarios SET pin_hash = ?1, pin_salt = ?2 WHERE id = ?3", cred.hash, cred.salt, usuario_id);
  else
    c.run("UPDATE usuarios SET password_hash = ?1, password_salt = ?2 WHERE id = ?3", cred.hash, cred.salt, usuario_id);
}

namespace {
// The first administrator's PIN: a user's PIN of exactly four digits.
bool es_pin_inicial_valido(const std::string& pin) { return pin.size() == 4 && forma_de_pin(pin); }
}  // namespace

std::string pin_admin_inicial(const std::optional<std::string>& bandera, const std::filesystem::path& dir) {
  if (bandera && es_pin_inicial_valido(*bandera)) return *bandera;
  std::ifstream f(dir / "instalacion.conf");
  std::string line;
  while (std::getline(f, line)) {
    constexpr std::string_view k = "pin_admin_inicial=";
    if (line.starts_with(k)) {
      auto v = line.substr(k.size());
      while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
      if (es_pin_inicial_valido(v)) return v;
    }
  }
  return kPinAdminDeFabrica;
}

}  // namespace pos::reglas

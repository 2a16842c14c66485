// Sign-in, the current session and its persistence, the permission test,
// the administrator guard, the supervisor PIN and user management.
#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/guards.hpp"
#include "reglas/pin.hpp"
#include "usuarios/limite_intentos.hpp"
#include "usuarios/usuarios.hpp"
#include "support/fixture.hpp"
#include "util/credencial.hpp"

namespace pos::test {
namespace {

class Usuarios : public PosTest {
 protected:
  // Creates a user through the command, as an administrator; returns its id.
  int64_t crear(const std::string& nombre, const std::string& pin, const std::string& rol = "CAJERO",
                const std::string& permisos = "{}") {
    auto antes = ctx_.sesion->get();
    sesion_admin();
    auto u = ok("crear_usuario", {{"usuario", {{"nombre", nombre}, {"pin", pin}, {"rol", rol}, {"permisos", permisos}}}});
    ctx_.sesion->set(antes);
    return u.value("id", int64_t{0});
  }
  void password(int64_t id, const std::string& pw) {
    auto antes = ctx_.sesion->get();
    sesion_admin();
    ok("cambiar_password", {{"usuarioId", id}, {"password", pw}});
    ctx_.sesion->set(antes);
  }
  // Inserts a user row directly, for states the commands refuse to build.
  int64_t insertar(const std::string& nombre, const std::string& pin, const std::string& rol, int activo = 1) {
    auto salt = generar_salt();
    auto c = ctx_.db->lock();
    c->run("INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, activo) VALUES (?1, ?2, ?3, ?4, ?5)", nombre,
           hash_credencial(salt, pin), salt, rol, activo);
    return c->last_insert_id();
  }
  void modo(std::optional<std::string> m) {
    if (m)
      sql("INSERT OR REPLACE INTO config (key, value) VALUES ('modo_login', '" + *m + "')");
    else
      sql("DELETE FROM config WHERE key = 'modo_login'");
  }
  std::optional<std::string> sesion_guardada() {
    auto c = ctx_.db->lock();
    return c->scalar_text("SELECT value FROM config WHERE key = 'sesion_activa'");
  }
};

constexpr const char* kPassMal = "Contraseña incorrecta. Verifique que el usuario tiene contraseña configurada en Configuración.";

// ---------------------------------------------------------------- sign-in

// The form of a PIN, one rule for user management, the demonstration users
// and the first administrator (who also needs exactly four digits).
TEST(FormaDePin, CuatroASeisDigitosAscii) {
  for (const char* si : {"0000", "1234", "12345", "000001"}) EXPECT_TRUE(reglas::forma_de_pin(si)) << si;
  for (const char* no : {"", "123", "1234567", "12a4", " 1234", "1234 ", "12.4", "\xd9\xa1\xd9\xa2\xd9\xa3\xd9\xa4"})
    EXPECT_FALSE(reglas::forma_de_pin(no)) << no;
}

TEST_F(Usuarios, IniciarSesionEnCadaModo) {
  crear("Ana", "1111");
  password(2, "secreta1");
  crear("Beto", "2222");
  struct Caso {
    std::optional<std::string> modo;
    std::string pin;
    std::optional<std::string> password;
    std::string espera;  // the signed-in name, or the error text
  };
  const std::vector<Caso> casos = {
      {"pin", "1111", std::nullopt, "Ana"},
      {"pin", "1111", "otra-clave", "Ana"},
      {"pin", "9999", "secreta1", "PIN incorrecto"},
      {"pin", " 1111", std::nullopt, "PIN incorrecto"},
      {"pin", "", "secreta1", "Ana"},
      {"pin", "", std::nullopt, "Credenciales incorrectas"},
      {"pin", "", "", "Credenciales incorrectas"},
      {"ambos", "2222", std::nullopt, "Beto"},
      {"ambos", "9999", "secreta1", "Ana"},
      {"ambos", "9999", std::nullopt, "Credenciales incorrectas"},
      {"ambos", "9999", "no-es-esta", kPassMal},
      {"password", "1111", std::nullopt, "Credenciales incorrectas"},
      {"password", "1111", "secreta1", "Ana"},
      {"password", "", "nadie-la-tiene", kPassMal},
      {"Pin", "1111", std::nullopt, "Credenciales incorrectas"},  // compared byte for byte: counts as password mode
      {std::nullopt, "1111", std::nullopt, "Ana"},                // no setting: PIN mode
      {std::nullopt, "8526", std::nullopt, "ADMINISTRADOR"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.modo.value_or("(sin modo)") + " pin='" + k.pin + "' password=" + k.password.value_or("null"));
    modo(k.modo);
    sesion_como(99, "Previo", "CAJERO");
    // Each case with fresh limits: the table's wrong attempts add up otherwise.
    ctx_.servicio<LimitesInicioSesion>().usar_reloj({});
    json args = {{"pin", k.pin}};
    if (k.password) args["password"] = *k.password;
    auto r = invoke("iniciar_sesion", args);
    if (k.espera == "Ana" || k.espera == "Beto" || k.espera == "ADMINISTRADOR") {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ((*r)["nombre"], k.espera);
      EXPECT_EQ(ctx_.sesion->get()->nombre, k.espera);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), k.espera);
      // A failed sign-in leaves the current session alone.
      EXPECT_EQ(ctx_.sesion->get()->nombre, "Previo");
    }
  }
}

// A password typed for the user chosen in the list signs in that user only:
// another user's password is refused, both ways round.
// A PIN or password is kept with Argon2id; one kept in the older salted
// SHA-256 still signs in, and that sign-in replaces it in place, so a copy of
// the database no longer gives the PIN away in a moment.
TEST_F(Usuarios, LaClaveGuardadaALaAntiguaSeRenuevaAlEntrar) {
  auto lenta = [&](const std::string& columna, int64_t id) {
    return sql_text("SELECT " + columna + " FROM usuarios WHERE id = " + std::to_string(id)).starts_with("$argon2id$");
  };
  const int64_t nueva = crear("Nueva", "5566");
  EXPECT_TRUE(lenta("pin_hash", nueva));
  EXPECT_EQ(sql_text("SELECT pin_salt FROM usuarios WHERE id = " + std::to_string(nueva)), "");

  const int64_t vieja = insertar("Vieja", "4455", "CAJERO");
  EXPECT_FALSE(lenta("pin_hash", vieja));
  sin_sesion();
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "4456"}}), "PIN incorrecto");
  EXPECT_FALSE(lenta("pin_hash", vieja));
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "4455"}})["nombre"], "Vieja");
  EXPECT_TRUE(lenta("pin_hash", vieja));
  EXPECT_EQ(sql_text("SELECT pin_salt FROM usuarios WHERE id = " + std::to_string(vieja)), "");
  sin_sesion();
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "4455"}})["nombre"], "Vieja");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "4456"}}), "PIN incorrecto");

  // A password of the older form, the same.
  const std::string sal = generar_salt();
  sql("UPDATE usuarios SET password_salt = '" + sal + "', password_hash = '" + hash_credencial(sal, "clave-vieja") +
      "' WHERE id = " + std::to_string(vieja));
  modo("password");
  sin_sesion();
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", ""}, {"password", "clave-vieja"}, {"usuarioId", vieja}})["nombre"], "Vieja");
  EXPECT_TRUE(lenta("password_hash", vieja));
  sin_sesion();
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", ""}, {"password", "clave-vieja"}, {"usuarioId", vieja}})["nombre"], "Vieja");
}

TEST_F(Usuarios, ContrasenaDelUsuarioElegido) {
  int64_t cajero = crear("Caja", "1111", "CAJERO");
  password(1, "admin-clave");
  password(cajero, "cajero-clave");
  int64_t fuera = insertar("Fuera", "4444", "CAJERO", 0);
  password(fuera, "fuera-clave");
  int64_t sin_clave = crear("Sin clave", "2222");
  modo("password");
  struct Caso {
    std::optional<int64_t> usuario;
    std::string password;
    std::string espera;  // the signed-in name, or the error text
  };
  const std::vector<Caso> casos = {
      {cajero, "admin-clave", kPassMal},
      {1, "cajero-clave", kPassMal},
      {cajero, "cajero-clave", "Caja"},
      {1, "admin-clave", "ADMINISTRADOR"},
      {fuera, "fuera-clave", kPassMal},
      {sin_clave, "cajero-clave", kPassMal},
      {999, "admin-clave", kPassMal},
      {cajero, "", "Credenciales incorrectas"},
      // Without a chosen user the credential alone finds its owner.
      {std::nullopt, "admin-clave", "ADMINISTRADOR"},
      {std::nullopt, "cajero-clave", "Caja"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE((k.usuario ? std::to_string(*k.usuario) : "sin usuario") + " / " + k.password);
    sesion_como(99, "Previo", "CAJERO");
    // Each case with fresh limits: the table's wrong attempts add up otherwise.
    ctx_.servicio<LimitesInicioSesion>().usar_reloj({});
    json args = {{"pin", ""}, {"password", k.password}};
    args["usuarioId"] = k.usuario ? json(*k.usuario) : json(nullptr);
    auto r = invoke("iniciar_sesion", args);
    if (k.espera == "Caja" || k.espera == "ADMINISTRADOR") {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ((*r)["nombre"], k.espera);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), k.espera);
      EXPECT_EQ(ctx_.sesion->get()->nombre, "Previo");
    }
  }
  // The PIN form sends no user: the PIN alone still decides.
  modo("pin");
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "1111"}, {"password", nullptr}, {"usuarioId", nullptr}})["nombre"], "Caja");
}

// The window's own sign-in: after five wrong PINs even the right one waits,
// longer after each further failure; a success does not clear the window's
// count, an hour without failures does. The admin PIN dialog counts with it.
// Time is the test's clock.
TEST_F(Usuarios, LaVentanaEsperaTrasCincoPinIncorrectos) {
  auto ahora = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  ctx_.servicio<LimitesInicioSesion>().usar_reloj([&] { return ahora; });
  crear("Ana", "1111");
  sin_sesion();
  for (int i = 0; i < LimiteIntentos::kLibres; ++i) EXPECT_EQ(err("iniciar_sesion", {{"pin", "0000"}}), "PIN incorrecto") << i;
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(err("iniciar_sesion", {{"pin", "1111"}}), texto_espera_intentos(1)) << i;
  EXPECT_FALSE(ctx_.sesion->get());
  // The PIN dialog is a signed-in cashier's (approving a price change).
  sesion_como(7, "Caja", "CAJERO");
  auto pin = invoke("verificar_pin_admin", {{"pin", "8526"}});
  ASSERT_FALSE(pin.has_value());
  EXPECT_EQ(pin.error(), texto_espera_pin(1));
  ahora += std::chrono::seconds(1);
  EXPECT_EQ(err("verificar_pin_admin", {{"pin", "0000"}}), "PIN de administrador incorrecto");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "1111"}}), texto_espera_intentos(2));
  ahora += std::chrono::seconds(2);
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "1111"}})["nombre"], "Ana");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "0000"}}), "PIN incorrecto");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "1111"}}), texto_espera_intentos(4));
  ahora += LimitesInicioSesion::kOlvido;
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "1111"}})["nombre"], "Ana");
}

// The limits by caller, by PIN owner and for the whole shop, apart from any
// door. The shop's ceiling holds up only a caller of another machine that
// has itself guessed wrong: a till that has not is never kept out by what
// others guessed (before, it held every attempt naming no user, so a
// caller with the token could keep every till out).
TEST(LimitesInicioSesion, PorDireccionPorUsuarioYParaTodaLaTienda) {
  auto ahora = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  LimitesInicioSesion l;
  l.usar_reloj([&] { return ahora; });
  // Wrong PINs from many addresses, each under the limit of its own.
  for (int i = 0; i < LimitesInicioSesion::kLibresTienda; ++i) {
    std::string ip = "192.168.1." + std::to_string(i);
    EXPECT_EQ(l.espera(ip, std::nullopt), 0) << ip;
    l.fallo(ip, std::nullopt);
  }
  // The shop's ceiling is reached: a caller that guessed wrong waits,
  // whatever owner it names; one that did not, and the window, do not.
  EXPECT_EQ(l.espera("192.168.1.0", std::nullopt), 1);
  EXPECT_EQ(l.espera("192.168.1.0", 3), 1);
  EXPECT_EQ(l.espera("10.0.0.9", std::nullopt), 0);
  EXPECT_EQ(l.espera("10.0.0.9", 3), 0);
  EXPECT_EQ(l.espera("", std::nullopt), 0);
  // A wrong guess that names its owner counts on the shop's ladder too.
  l.fallo("10.0.0.9", 3);
  EXPECT_EQ(l.espera("10.0.0.9", 3), 2);
  EXPECT_EQ(l.espera("10.0.0.8", std::nullopt), 0);
  // A success somewhere does not lift the ceiling; its wait, and an hour
  // without failures, do.
  l.exito("10.0.0.9", 3);
  EXPECT_EQ(l.espera("10.0.0.9", std::nullopt), 2);
  ahora += std::chrono::seconds(2);
  EXPECT_EQ(l.espera("10.0.0.9", std::nullopt), 0);
  ahora += LimitesInicioSesion::kOlvidoTienda;
  l.fallo("10.0.0.7", std::nullopt);
  EXPECT_EQ(l.espera("10.0.0.7", std::nullopt), 0);

  // A user named from several addresses counts as one.
  for (int i = 0; i < LimiteIntentos::kLibres; ++i) l.fallo("172.16.0." + std::to_string(i), 7);
  EXPECT_EQ(l.espera("172.16.9.9", 7), 1);
  EXPECT_EQ(l.espera("172.16.9.9", 8), 0);
  // A right PIN clears the user it belongs to, wherever it is typed.
  l.exito("10.0.0.1", 7);
  EXPECT_EQ(l.espera("172.16.9.9", 7), 0);
  // The window is one address; a right PIN never clears an address.
  for (int i = 0; i < LimiteIntentos::kLibres; ++i) l.fallo("", std::nullopt);
  EXPECT_EQ(l.espera("", std::nullopt), 1);
  EXPECT_EQ(l.espera("", 8), 1);
  l.exito("", 8);
  EXPECT_EQ(l.espera("", std::nullopt), 1);
  // An hour without a failure forgets it.
  ahora += LimitesInicioSesion::kOlvido;
  l.fallo("", std::nullopt);
  EXPECT_EQ(l.espera("", std::nullopt), 0);
}

TEST_F(Usuarios, IniciarSesionRespondeLaSesionCompleta) {
  crear("Ana", "1111", "CAJERO", R"({"anular_ventas": true})");
  auto r = ok("iniciar_sesion", {{"pin", "1111"}});
  EXPECT_EQ(r.dump(), R"({"usuario_id":2,"nombre":"Ana","rol":"CAJERO","permisos":"{\"anular_ventas\": true}",)"
                     R"("permisos_efectivos":["anular_ventas"]})");
  auto s = ctx_.sesion->get();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->usuario_id, 2);
  EXPECT_EQ(s->permisos, R"({"anular_ventas": true})");
}

// The page shows and opens only what the list in the session reply allows, so
// the list must be exactly what the permission test grants, key by key.
TEST_F(Usuarios, LaSesionTraeLosPermisosEfectivosDeSuRol) {
  std::vector<std::string> catalogo;
  for (const auto& fila : ok("obtener_permisos_disponibles")) catalogo.push_back(fila[0].get<std::string>());
  struct Caso {
    std::string nombre, pin, rol, permisos;
    std::vector<std::string> espera;
  };
  const std::vector<Caso> casos = {
      {"Jefa", "1001", "ADMIN", "{}", catalogo},
      {"Caja Sola", "1002", "CAJERO", "{}", {}},
      {"Caja Reportes", "1003", "CAJERO", R"({"ver_reportes":true,"gestionar_gastos":false,"no_existe":true})",
       {"ver_reportes"}},
      {"Caja Rara", "1004", "CAJERO", R"({"anular_ventas":"true","ver_guias":1})", {}},
      // A technician holds the service keys only when they are granted.
      {"Tecnico Solo", "1005", "TECNICO", "{}", {}},
      {"Tecnico Ver", "1006", "TECNICO", R"({"ver_servicio_tecnico":true})", {"ver_servicio_tecnico"}},
      {"Tecnico Caja", "1007", "TECNICO", R"({"ver_servicio_tecnico":true,"cerrar_caja":true})",
       {"cerrar_caja", "ver_servicio_tecnico"}},
  };
  sql("UPDATE config SET value = '1' WHERE key = 'sesion_persistente'");
  for (const auto& k : casos) {
    SCOPED_TRACE(k.rol + " " + k.permisos);
    crear(k.nombre, k.pin, k.rol, k.permisos);
    auto r = ok("iniciar_sesion", {{"pin", k.pin}});
    EXPECT_EQ(r["permisos_efectivos"], json(k.espera));
    EXPECT_EQ(r["permisos"], k.permisos);
    for (const auto& clave : catalogo) {
      bool en_lista = std::find(k.espera.begin(), k.espera.end(), clave) != k.espera.end();
      EXPECT_EQ(tiene_permiso(ctx_, clave), en_lista) << clave;
    }
    EXPECT_EQ(ok("obtener_sesion_actual"), r);

    // The kept copy holds the four members alone; a restored session gets
    // its list worked out again.
    auto guardada = sesion_guardada();
    ASSERT_TRUE(guardada);
    EXPECT_EQ(guardada->find("permisos_efectivos"), std::string::npos);
    sin_sesion();
    EXPECT_EQ(ok("obtener_sesion_actual"), r);
  }
}

TEST_F(Usuarios, IniciarSesionSoloUsuariosEnServicioYElDeMenorId) {
  // A deactivated user's right PIN signs nobody in, and says why.
  insertar("Fuera", "4444", "ADMIN", 0);
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "4444"}}),
            "Este usuario está desactivado. Pida a un administrador que lo vuelva a activar.");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", "4445"}}), "PIN incorrecto");
  // Two users in service with one PIN: the lower id wins.
  insertar("Primero", "5555", "CAJERO");
  insertar("Segundo", "5555", "ADMIN");
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "5555"}})["nombre"], "Primero");
}

TEST_F(Usuarios, ListarUsuariosLoginOrdenBinarioYSoloEnServicio) {
  crear("Zoe", "1001");
  crear("ana", "1002");
  crear("Ángel", "1003");
  crear("Beto", "1004");
  insertar("Inactivo", "1005", "CAJERO", 0);
  auto r = ok("listar_usuarios_login");
  std::vector<std::string> nombres;
  for (const auto& p : r) nombres.push_back(p[1]);
  EXPECT_EQ(nombres, (std::vector<std::string>{"ADMINISTRADOR", "Beto", "Zoe", "ana", "Ángel"}));
  EXPECT_EQ(r[0], json::array({1, "ADMINISTRADOR"}));
}

// ---------------------------------------------------------------- session and persistence

TEST_F(Usuarios, SesionPersistenteSobreviveAlReinicio) {
  crear("Ana", "1111", "CAJERO", R"({"ver_reportes":true})");
  sql("UPDATE config SET value = '1' WHERE key = 'sesion_persistente'");
  ok("iniciar_sesion", {{"pin", "1111"}});
  EXPECT_EQ(sesion_guardada(), R"({"usuario_id":2,"nombre":"Ana","rol":"CAJERO","permisos":"{\"ver_reportes\":true}"})");

  reiniciar();
  EXPECT_FALSE(ctx_.sesion->get());
  EXPECT_EQ(ok("obtener_sesion_actual")["nombre"], "Ana");
  auto s = ctx_.sesion->get();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->nombre, "Ana");
  EXPECT_TRUE(tiene_permiso(ctx_, "ver_reportes"));
  // Once restored it comes from memory, even after the kept copy goes away.
  sql("DELETE FROM config WHERE key = 'sesion_activa'");
  EXPECT_EQ(ok("obtener_sesion_actual")["nombre"], "Ana");
}

TEST_F(Usuarios, SinSesionPersistenteNadaSeRestauraYLaCopiaSeBorra) {
  for (std::string valor : {"0", "true", ""}) {
    SCOPED_TRACE("sesion_persistente='" + valor + "'");
    sql("UPDATE config SET value = '1' WHERE key = 'sesion_persistente'");
    ok("iniciar_sesion", {{"pin", "8526"}});
    ASSERT_TRUE(sesion_guardada());
    sql("UPDATE config SET value = '" + valor + "' WHERE key = 'sesion_persistente'");
    reiniciar();
    // The copy outlives the start; the first question about the session removes it.
    EXPECT_TRUE(sesion_guardada());
    EXPECT_TRUE(ok("obtener_sesion_actual").is_null());
    EXPECT_FALSE(ctx_.sesion->get());
    EXPECT_FALSE(sesion_guardada());
  }
  // A sign-in while the setting is off removes any older copy.
  sql("INSERT INTO config (key, value) VALUES ('sesion_activa', '{}')");
  ok("iniciar_sesion", {{"pin", "8526"}});
  EXPECT_FALSE(sesion_guardada());
}

TEST_F(Usuarios, CopiaGuardadaIlegibleNoSeRestauraYSeConserva) {
  sql("UPDATE config SET value = '1' WHERE key = 'sesion_persistente'");
  struct Caso {
    std::string texto;
    bool restaura;
  };
  const std::vector<Caso> casos = {
      {R"({"usuario_id":1,"nombre":"A","rol":"ADMIN","permisos":"{}"})", true},
      {R"(  {"permisos":"{}","rol":"ADMIN","nombre":"A","usuario_id":1,"extra":[1,2]} )", true},
      {"no es json", false},
      {R"({"usuario_id":1,"nombre":"A","rol":"ADMIN"})", false},
      {R"({"usuario_id":1.0,"nombre":"A","rol":"ADMIN","permisos":"{}"})", false},
      {R"({"usuario_id":"1","nombre":"A","rol":"ADMIN","permisos":"{}"})", false},
      {R"({"usuario_id":1,"nombre":"A","rol":"ADMIN","permisos":{}})", false},
      {R"({"usuario_id":1,"nombre":"A","nombre":"B","rol":"ADMIN","permisos":"{}"})", false},
      {R"({"usuario_id":1,"nombre":"A","rol":"ADMIN","permisos":"{}"} x)", false},
      {R"([1,"A","ADMIN","{}"])", false},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.texto);
    sin_sesion();
    {
      auto c = ctx_.db->lock();
      c->run("INSERT OR REPLACE INTO config (key, value) VALUES ('sesion_activa', ?1)", k.texto);
    }
    auto r = ok("obtener_sesion_actual");
    if (k.restaura) {
      EXPECT_EQ(r["nombre"], "A");
    } else {
      EXPECT_TRUE(r.is_null());
      EXPECT_EQ(sesion_guardada(), k.texto);
    }
  }
}

TEST_F(Usuarios, CerrarSesionBorraLaCopiaAunSinSesion) {
  sql("UPDATE config SET value = '1' WHERE key = 'sesion_persistente'");
  ok("iniciar_sesion", {{"pin", "8526"}});
  EXPECT_TRUE(ok("cerrar_sesion").is_null());
  EXPECT_FALSE(ctx_.sesion->get());
  EXPECT_FALSE(sesion_guardada());
  EXPECT_TRUE(ok("obtener_sesion_actual").is_null());
  sql("INSERT INTO config (key, value) VALUES ('sesion_activa', 'x')");
  EXPECT_TRUE(ok("cerrar_sesion").is_null());
  EXPECT_FALSE(sesion_guardada());
  // With persistence on and no copy, nothing is written.
  EXPECT_TRUE(ok("obtener_sesion_actual").is_null());
  EXPECT_FALSE(sesion_guardada());
}

// Only a sign-in makes a session: a settings batch cannot plant an
// administrator to be restored at the next start.
TEST_F(Usuarios, GuardarConfigNoEscribeLaSesionGuardada) {
  const std::string plantada = R"({"usuario_id":1,"nombre":"ADMINISTRADOR","rol":"ADMIN","permisos":"{}"})";
  EXPECT_TRUE(ok("guardar_config", {{"configs", {{"sesion_persistente", "1"}, {"sesion_activa", plantada}}}}).is_null());
  EXPECT_EQ(sql_text("SELECT value FROM config WHERE key = 'sesion_persistente'"), "1");
  EXPECT_FALSE(sesion_guardada());
  reiniciar();
  EXPECT_TRUE(ok("obtener_sesion_actual").is_null());
  EXPECT_FALSE(ctx_.sesion->get());
  EXPECT_EQ(err("listar_usuarios"), "Debe iniciar sesión");

  // A copy kept by a real sign-in is not replaced by a batch either.
  ok("iniciar_sesion", {{"pin", "8526"}});
  auto guardada = sesion_guardada();
  ok("guardar_config", {{"configs", {{"sesion_activa", "{}"}}}});
  EXPECT_EQ(sesion_guardada(), guardada);
}

TEST_F(Usuarios, SesionActivaTextoYLectura) {
  SesionActiva s{7, "José \"Pepe\"", "CAJERO", R"({"a":true})"};
  auto texto = sesion_activa_a_texto(s);
  EXPECT_EQ(texto, R"({"usuario_id":7,"nombre":"José \"Pepe\"","rol":"CAJERO","permisos":"{\"a\":true}"})");
  auto leida = leer_sesion_activa(texto);
  ASSERT_TRUE(leida);
  EXPECT_EQ(leida->usuario_id, 7);
  EXPECT_EQ(leida->nombre, s.nombre);
  EXPECT_EQ(leida->permisos, s.permisos);
  EXPECT_FALSE(leer_sesion_activa(R"({"usuario_id":9223372036854775808,"nombre":"A","rol":"R","permisos":"{}"})"));
}

// ---------------------------------------------------------------- permissions and guards

TEST_F(Usuarios, PermisoYGuardaDeAdministrador) {
  struct Caso {
    std::optional<std::pair<std::string, std::string>> sesion;  // rol, permisos
    std::string clave;
    bool permitido;
    std::string guarda;  // "" when requerir_admin passes
  };
  const std::string kNoAdmin = "Se requiere permisos de administrador";
  const std::vector<Caso> casos = {
      {std::nullopt, "anular_ventas", false, "Debe iniciar sesión"},
      {std::pair{"ADMIN", "{}"}, "anular_ventas", true, ""},
      {std::pair{"ADMIN", "{}"}, "clave_que_no_existe", true, ""},
      {std::pair{"ADMIN", "no json"}, "ver_reportes", true, ""},
      {std::pair{"CAJERO", R"({"anular_ventas":true})"}, "anular_ventas", true, kNoAdmin},
      {std::pair{"CAJERO", R"({"anular_ventas":true})"}, "ver_reportes", false, kNoAdmin},
      {std::pair{"CAJERO", R"({"anular_ventas":"true"})"}, "anular_ventas", false, kNoAdmin},
      {std::pair{"CAJERO", R"({"anular_ventas":1})"}, "anular_ventas", false, kNoAdmin},
      {std::pair{"CAJERO", R"({"anular_ventas":false})"}, "anular_ventas", false, kNoAdmin},
      {std::pair{"CAJERO", "no json"}, "anular_ventas", false, kNoAdmin},
      {std::pair{"CAJERO", R"(["anular_ventas"])"}, "anular_ventas", false, kNoAdmin},
      {std::pair{"TECNICO", R"({"ver_servicio_tecnico":true})"}, "ver_servicio_tecnico", true, kNoAdmin},
      {std::pair{"admin", "{}"}, "anular_ventas", false, kNoAdmin},
      {std::pair{"ADMIN ", "{}"}, "anular_ventas", false, kNoAdmin},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE((k.sesion ? k.sesion->first + " " + k.sesion->second : "(sin sesión)") + " / " + k.clave);
    if (k.sesion)
      sesion_como(1, "X", k.sesion->first, k.sesion->second);
    else
      sin_sesion();
    EXPECT_EQ(tiene_permiso(ctx_, k.clave), k.permitido);
    auto g = requerir_admin(ctx_);
    EXPECT_EQ(g ? "" : g.error().texto(), k.guarda);
    // The same guard at the command boundary.
    auto r = invoke("listar_usuarios");
    EXPECT_EQ(r ? "" : r.error().texto(), k.guarda);
  }
}

TEST_F(Usuarios, VerificarPinAdmin) {
  crear("Cajera", "3333");
  insertar("Admin Fuera", "4444", "ADMIN", 0);
  insertar("Minuscula", "6666", "admin");
  insertar("Otro Admin", "8526", "ADMIN");  // same PIN as the first administrator
  struct Caso {
    std::string pin;
    std::string espera;
    bool ok;
  };
  const std::vector<Caso> casos = {
      {"8526", "ADMINISTRADOR", true},  // the lower id of the two
      {"3333", "PIN de administrador incorrecto", false},
      {"4444", "PIN de administrador incorrecto", false},
      {"6666", "PIN de administrador incorrecto", false},
      {" 8526", "PIN de administrador incorrecto", false},
      {"", "PIN de administrador incorrecto", false},
  };
  // The dialog is a signed-in cashier's; nobody signed in gets no answer.
  sin_sesion();
  EXPECT_EQ(invoke("verificar_pin_admin", {{"pin", "8526"}}).error().tipo, TipoError::SinSesion);
  sesion_como(7, "Caja", "CAJERO");
  for (const auto& k : casos) {
    SCOPED_TRACE(k.pin);
    auto r = invoke("verificar_pin_admin", {{"pin", k.pin}});
    if (k.ok) {
      ASSERT_TRUE(r.has_value());
      EXPECT_EQ(*r, k.espera);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error(), k.espera);
    }
  }
  // Approving signs nobody in: the cashier stays.
  ASSERT_TRUE(ctx_.sesion->get());
  EXPECT_EQ(ctx_.sesion->get()->nombre, "Caja");
}

TEST_F(Usuarios, CatalogoDePermisos) {
  sin_sesion();
  EXPECT_EQ(invoke("obtener_permisos_disponibles").error().tipo, TipoError::SinSesion);
  // The catalogue is the users card's, in the administrator's settings.
  sesion_como(7, "Caja", "CAJERO");
  EXPECT_EQ(invoke("obtener_permisos_disponibles").error().tipo, TipoError::Prohibido);
  sesion_admin();
  auto r = ok("obtener_permisos_disponibles");
  // Every key opens something: a line's VAT rate is always its product's
  // (no editar_iva) and no count is taken on a phone (no inventaria).
  ASSERT_EQ(r.size(), 36u);
  std::map<std::string, int> grupos;
  std::set<std::string> claves;
  for (const auto& p : r) {
    ASSERT_EQ(p.size(), 3u);
    grupos[p[2]]++;
    claves.insert(p[0].get<std::string>());
  }
  EXPECT_EQ(grupos, (std::map<std::string, int>{{"CORE", 20}, {"RESTAURANTE", 7}, {"APP_MOVIL", 3}, {"SERVICIO_TECNICO", 6}}));
  EXPECT_FALSE(claves.contains("editar_iva"));
  EXPECT_FALSE(claves.contains("inventaria"));
  EXPECT_EQ(r[0], json::array({"editar_precio", "Editar precio en punto de venta", "CORE"}));
  EXPECT_EQ(r[7], json::array({"eliminar_productos", "Eliminar productos y categorías (botón borrar)", "CORE"}));
  EXPECT_EQ(r[29], json::array({"cobra_caja", "Puede cobrar en la app (vende piso → cobra él mismo)", "APP_MOVIL"}));
  EXPECT_EQ(r[35], json::array({"cancelar_orden_servicio", "Cancelar órdenes de servicio (devuelve abonos)", "SERVICIO_TECNICO"}));
}

// A stored user loses the keys that opened nothing at the next start, and
// keeps every other.
TEST_F(Usuarios, LosPermisosSinEfectoSalenDeLosUsuariosGuardados) {
  sql(R"(INSERT INTO usuarios (nombre, pin_hash, pin_salt, rol, permisos, activo) VALUES
      ('Bodega', 'x', 's', 'CAJERO', '{"inventaria":true,"editar_iva":true,"vende_piso":true}', 1),
      ('Caja', 'y', 't', 'CAJERO', '{"editar_precio":true}', 1))");
  reiniciar();
  EXPECT_EQ(sql_text("SELECT permisos FROM usuarios WHERE nombre = 'Bodega'"), R"({"vende_piso":true})");
  EXPECT_EQ(sql_text("SELECT permisos FROM usuarios WHERE nombre = 'Caja'"), R"({"editar_precio":true})");
}

// ---------------------------------------------------------------- user management

TEST_F(Usuarios, ComandosDeUsuariosSoloParaAdministradores) {
  const std::vector<std::pair<std::string, json>> comandos = {
      {"crear_usuario", {{"usuario", {{"nombre", "X"}, {"pin", "1234"}, {"rol", "CAJERO"}}}}},
      {"listar_usuarios", json::object()},
      {"actualizar_usuario", {{"id", 1}}},
      {"eliminar_usuario", {{"id", 1}}},
      {"cambiar_password", {{"usuarioId", 1}, {"password", "123456"}}},
  };
  for (const auto& [nombre, args] : comandos) {
    SCOPED_TRACE(nombre);
    sesion_como(2, "Cajero", "CAJERO", R"({"gestionar_clientes":true})");
    EXPECT_EQ(err(nombre, args), "Se requiere permisos de administrador");
    sin_sesion();
    EXPECT_EQ(err(nombre, args), "Debe iniciar sesión");
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios"), 1);
  EXPECT_EQ(sql_int("SELECT activo FROM usuarios WHERE id = 1"), 1);
}

TEST_F(Usuarios, CrearUsuarioValidaCadaCampo) {
  sesion_admin();
  crear("Existente", "7777");
  insertar("Inactiva", "8888", "CAJERO", 0);
  struct Caso {
    std::string nombre, pin, rol;
    std::optional<std::string> permisos;
    std::string error;
  };
  const std::string kPin = "El PIN debe tener 4 a 6 dígitos numéricos";
  const std::string kRol = "El rol debe ser ADMIN, CAJERO o TECNICO";
  const std::vector<Caso> casos = {
      {"N", "123", "CAJERO", std::nullopt, kPin},
      {"N", "1234567", "CAJERO", std::nullopt, kPin},
      {"N", "12a4", "CAJERO", std::nullopt, kPin},
      {"N", "12 4", "CAJERO", std::nullopt, kPin},
      {"N", "١٢٣٤", "CAJERO", std::nullopt, kPin},
      {"N", "1234", "admin", std::nullopt, kRol},
      {"N", "1234", " ADMIN", std::nullopt, kRol},
      {"   ", "1234", "CAJERO", std::nullopt, "El nombre no puede estar vacío"},
      {"N", "1234", "CAJERO", "", "El campo permisos debe ser un JSON válido"},
      {"N", "1234", "CAJERO", "{", "El campo permisos debe ser un JSON válido"},
      {" Existente ", "1234", "CAJERO", std::nullopt, "Ya existe un usuario con el nombre 'Existente'"},
      {"Inactiva", "1234", "CAJERO", std::nullopt, "Ya existe un usuario con el nombre 'Inactiva'"},
      {"N", "7777", "CAJERO", std::nullopt, "Este PIN ya está en uso. Elija otro."},
      {"N", "8526", "ADMIN", std::nullopt, "El PIN 8526 es el de fábrica y cualquiera lo conoce. Elija otro PIN."},
      {"N", "8526", "CAJERO", std::nullopt, "El PIN 8526 es el de fábrica y cualquiera lo conoce. Elija otro PIN."},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.nombre + "/" + k.pin + "/" + k.rol);
    json u = {{"nombre", k.nombre}, {"pin", k.pin}, {"rol", k.rol}};
    if (k.permisos) u["permisos"] = *k.permisos;
    EXPECT_EQ(err("crear_usuario", {{"usuario", u}}), k.error);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios"), 3);
  EXPECT_EQ(err("crear_usuario", {{"usuario", {{"nombre", "N"}, {"rol", "CAJERO"}}}}),
            "Falta el campo «usuario.pin»");
}

TEST_F(Usuarios, CrearUsuarioGuardaLoRecibido) {
  sesion_admin();
  // Unicode white space around the name goes; a case variant is another name;
  // a PIN held by a user out of service is taken.
  insertar("Fuera", "4321", "CAJERO", 0);
  EXPECT_EQ(err("crear_usuario", {{"usuario", {{"nombre", "Otro"}, {"pin", "4321"}, {"rol", "TECNICO"}}}}),
            "Este PIN ya está en uso. Elija otro.");
  auto r = ok("crear_usuario", {{"usuario", {{"nombre", "\u00a0existente\u3000"}, {"pin", "4322"}, {"rol", "TECNICO"}}}});
  EXPECT_EQ(r.dump(), R"({"id":3,"nombre":"existente","rol":"TECNICO","activo":true,"permisos":"{}"})");
  auto r2 = ok("crear_usuario",
               {{"usuario", {{"nombre", "Existente"}, {"pin", "000123"}, {"rol", "ADMIN"}, {"permisos", " [1, 2] "}}}});
  EXPECT_EQ(r2["permisos"], " [1, 2] ");
  EXPECT_EQ(sql_text("SELECT permisos FROM usuarios WHERE nombre = 'Existente'"), " [1, 2] ");
  // No secret leaves the back end.
  auto lista = ok("listar_usuarios");
  ASSERT_EQ(lista.size(), 4u);
  EXPECT_EQ(lista[1].dump(), R"({"id":2,"nombre":"Fuera","rol":"CAJERO","activo":false,"permisos":"{}"})");
  for (const auto& u : lista) EXPECT_FALSE(u.contains("pin_hash"));
  // The stored PIN signs in.
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "000123"}})["nombre"], "Existente");
}

TEST_F(Usuarios, ActualizarUsuarioCampoPorCampo) {
  sesion_admin();
  auto ana = crear("Ana", "1111");
  crear("Beto", "2222");
  EXPECT_EQ(ok("actualizar_usuario", {{"id", ana}}).dump(),
            R"({"id":2,"nombre":"Ana","rol":"CAJERO","activo":true,"permisos":"{}"})");
  EXPECT_EQ(err("actualizar_usuario", {{"id", 999}}), "Usuario no encontrado");
  EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"nombre", ""}}), "El nombre no puede estar vacío");
  EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"nombre", "Beto"}}), "Ya existe un usuario con el nombre 'Beto'");
  EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"pin", ""}}), "El PIN debe tener 4 a 6 dígitos numéricos");
  EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"pin", "2222"}}), "Este PIN ya está en uso. Elija otro.");
  // The factory PIN is never chosen again, not even by the administrator who
  // left it: a till that kept its session would approve with it.
  ok("actualizar_usuario", {{"id", 1}, {"pin", "1357"}});
  EXPECT_EQ(err("actualizar_usuario", {{"id", 1}, {"pin", "8526"}}),
            "El PIN 8526 es el de fábrica y cualquiera lo conoce. Elija otro PIN.");
  EXPECT_EQ(err("verificar_pin_admin", {{"pin", "8526"}}), "PIN de administrador incorrecto");
  EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"permisos", ""}}), "El campo permisos debe ser un JSON válido");
  // Earlier steps stay written when a later one refuses.
  EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"nombre", " Ana María "}, {"rol", "JEFE"}}),
            "El rol debe ser ADMIN, CAJERO o TECNICO");
  EXPECT_EQ(sql_text("SELECT nombre FROM usuarios WHERE id = 2"), "Ana María");
  // The user's own PIN again is accepted (with a fresh salt, kept in the hash's text).
  auto hash = sql_text("SELECT pin_hash FROM usuarios WHERE id = 2");
  ok("actualizar_usuario", {{"id", ana}, {"pin", "1111"}});
  EXPECT_NE(sql_text("SELECT pin_hash FROM usuarios WHERE id = 2"), hash);
  auto r = ok("actualizar_usuario", {{"id", ana}, {"rol", "TECNICO"}, {"permisos", R"({"ver_reportes":true})"},
                                     {"activo", false}, {"nombre", nullptr}});
  EXPECT_EQ(r.dump(),
            R"({"id":2,"nombre":"Ana María","rol":"TECNICO","activo":false,"permisos":"{\"ver_reportes\":true}"})");
}

TEST_F(Usuarios, UltimoAdministradorNoSeQuedaSinReemplazo) {
  sesion_admin();
  const std::string kActualizar = "No se puede desactivar o cambiar el rol del último administrador activo";
  const std::string kEliminar = "No se puede eliminar el último administrador activo";
  struct Caso {
    std::string comando;
    json args;
    std::string error;  // "" when allowed
  };
  const std::vector<Caso> con_un_admin = {
      {"actualizar_usuario", {{"id", 1}, {"rol", "CAJERO"}}, kActualizar},
      {"actualizar_usuario", {{"id", 1}, {"activo", false}}, kActualizar},
      {"actualizar_usuario", {{"id", 1}, {"rol", ""}}, kActualizar},
      {"actualizar_usuario", {{"id", 1}, {"rol", "CAJERO"}, {"activo", true}, {"nombre", "Cambiado"}}, kActualizar},
      {"eliminar_usuario", {{"id", 1}}, kEliminar},
      {"actualizar_usuario", {{"id", 1}, {"rol", "ADMIN"}, {"activo", true}}, ""},
  };
  for (const auto& k : con_un_admin) {
    SCOPED_TRACE(k.comando + " " + k.args.dump());
    auto r = invoke(k.comando, k.args);
    EXPECT_EQ(r ? "" : r.error().texto(), k.error);
  }
  EXPECT_EQ(sql_text("SELECT nombre || rol || activo FROM usuarios WHERE id = 1"), "ADMINISTRADORADMIN1");

  // With a second administrator in service the first may go; then the
  // second is the last one.
  auto segundo = crear("Segundo", "2468", "ADMIN");
  EXPECT_TRUE(ok("eliminar_usuario", {{"id", 1}}).is_null());
  EXPECT_EQ(sql_int("SELECT activo FROM usuarios WHERE id = 1"), 0);
  EXPECT_EQ(err("eliminar_usuario", {{"id", segundo}}), kEliminar);
  EXPECT_EQ(err("actualizar_usuario", {{"id", segundo}, {"rol", "TECNICO"}}), kActualizar);
  // An administrator out of service may be demoted while another serves.
  EXPECT_EQ(ok("actualizar_usuario", {{"id", 1}, {"rol", "CAJERO"}})["rol"], "CAJERO");
  EXPECT_EQ(err("eliminar_usuario", {{"id", 999}}), "Usuario no encontrado");
  // A cashier may be taken out of service; the row stays.
  auto cajero = crear("Cajero", "1357");
  ok("eliminar_usuario", {{"id", cajero}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM usuarios WHERE id = " + std::to_string(cajero) + " AND activo = 0"), 1);
}

// Bringing a user back into service must not give two users in service the
// same PIN: sign-in would always pick the lower id.
// A PIN kept with the slow derivation cannot be searched for, so a PIN held
// by a user out of service stays taken: the user comes back with it, and
// nobody else takes it meanwhile. A user kept in the older, fast form is
// still checked when brought back.
TEST_F(Usuarios, VolverAlServicioCompruebaElPin) {
  sesion_admin();
  for (const char* pin : {"1111", "765432", "42424"}) {
    SCOPED_TRACE(pin);
    auto ana = crear(std::string("Ana ") + pin, pin);
    ok("eliminar_usuario", {{"id", ana}});
    EXPECT_EQ(err("crear_usuario", {{"usuario", {{"nombre", std::string("Carla ") + pin}, {"pin", pin}, {"rol", "CAJERO"}}}}),
              "Este PIN ya está en uso. Elija otro.");
    EXPECT_TRUE(ok("actualizar_usuario", {{"id", ana}, {"activo", true}})["activo"]);
    ok("eliminar_usuario", {{"id", ana}});
  }
  struct Caso {
    std::string pin_antiguo, pin_nuevo;
  };
  for (const auto& k : std::vector<Caso>{{"1111", "1111"}, {"765432", "765432"}, {"42424", "42424"}}) {
    SCOPED_TRACE(k.pin_antiguo);
    auto ana = insertar("Ana vieja " + k.pin_antiguo, k.pin_antiguo, "CAJERO", 0);
    auto carla = insertar("Carla " + k.pin_antiguo, k.pin_nuevo, "CAJERO");
    EXPECT_EQ(err("actualizar_usuario", {{"id", ana}, {"activo", true}}), "Este PIN ya está en uso. Elija otro.");
    EXPECT_EQ(sql_int("SELECT activo FROM usuarios WHERE id = " + std::to_string(ana)), 0);
    // With a new PIN in the same call it comes back.
    EXPECT_TRUE(ok("actualizar_usuario", {{"id", ana}, {"activo", true}, {"pin", "9" + k.pin_antiguo.substr(1)}})["activo"]);
    ok("eliminar_usuario", {{"id", ana}});
    ok("eliminar_usuario", {{"id", carla}});
  }
  // No clash: back in service with the PIN it had.
  sql("DELETE FROM usuarios WHERE activo = 0");
  auto beto = crear("Beto", "2222");
  ok("eliminar_usuario", {{"id", beto}});
  EXPECT_TRUE(ok("actualizar_usuario", {{"id", beto}, {"activo", true}})["activo"]);
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", "2222"}})["nombre"], "Beto");
}

TEST_F(Usuarios, CambiarPassword) {
  sesion_admin();
  auto ana = crear("Ana", "1111");
  EXPECT_EQ(err("cambiar_password", {{"usuarioId", 999}, {"password", "12345"}}),
            "La contraseña debe tener al menos 6 caracteres");
  EXPECT_EQ(err("cambiar_password", {{"usuarioId", 999}, {"password", "123456"}}), "Usuario no encontrado");
  ok("eliminar_usuario", {{"id", ana}});
  EXPECT_TRUE(ok("cambiar_password", {{"usuarioId", ana}, {"password", " clave con espacios "}}).is_null());
  EXPECT_EQ(sql_text("SELECT password_salt FROM usuarios WHERE id = 2"), "");
  EXPECT_TRUE(coincide_credencial("", " clave con espacios ", sql_text("SELECT password_hash FROM usuarios WHERE id = 2")));
  ok("actualizar_usuario", {{"id", ana}, {"activo", true}});
  modo("password");
  EXPECT_EQ(err("iniciar_sesion", {{"pin", ""}, {"password", "clave con espacios"}}), kPassMal);
  EXPECT_EQ(ok("iniciar_sesion", {{"pin", ""}, {"password", " clave con espacios "}})["nombre"], "Ana");
}

}  // namespace
}  // namespace pos::test

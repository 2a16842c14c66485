// Bank accounts: only an administrator creates, changes and deactivates them;
// everybody lists the active ones, sorted by name byte by byte; an account is
// never deleted.
#include <gtest/gtest.h>

#include <string>

#include "support/fixture.hpp"

namespace pos::test {
namespace {

// Drives the bank account commands and checks each outcome twice where it matters: in the reply
// and in the rows of cuentas_banco. The constructor signs an administrator in, so a test about
// other roles changes the session itself, and crear has to run before that change. Accounts are
// created through the command, and several replies are compared as whole JSON text, so key order,
// nulls and number formatting count too. The literal ids, such as 1 for the first account and 99
// for none, rely on every test starting with an empty table.
class CuentasBanco : public PosTest {
 protected:
  CuentasBanco() { sesion_admin(); }

  static json cuenta(const std::string& nombre, bool activa = true) {
    return json{{"nombre", nombre}, {"tipo_cuenta", "Ahorros"}, {"numero_cuenta", "0022051234"},
                {"titular", "Tienda"}, {"activa", activa}};
  }
  int64_t crear(const std::string& nombre) { return ok("crear_cuenta_banco", {{"cuenta", cuenta(nombre)}})["id"]; }
  std::vector<std::string> nombres() {
    std::vector<std::string> out;
    for (const auto& c : ok("listar_cuentas_banco")) out.push_back(c["nombre"]);
    return out;
  }
};

// The request says activa false, yet reply and row both say active: creation takes the name and
// texts from the caller but sets the state itself.
TEST_F(CuentasBanco, CrearDevuelveLaCuentaActivaConSuIdAunqueLlegueInactiva) {
  auto r = ok("crear_cuenta_banco", {{"cuenta", cuenta("Banco Pichincha", false)}});
  EXPECT_EQ(r.dump(),
            R"({"id":1,"nombre":"Banco Pichincha","tipo_cuenta":"Ahorros","numero_cuenta":"0022051234","titular":"Tienda","activa":true})");
  EXPECT_EQ(sql_int("SELECT activa FROM cuentas_banco WHERE id = 1"), 1);
  // Leading zeros of the number survive; the list answers the same record.
  EXPECT_EQ(ok("listar_cuentas_banco").dump(), "[" + r.dump() + "]");
}

TEST_F(CuentasBanco, SoloNombreYActivaGuardaLoDemasComoNulo) {
  auto r = ok("crear_cuenta_banco", {{"cuenta", {{"nombre", "Billetera"}, {"activa", true}}}});
  EXPECT_EQ(r.dump(), R"({"id":1,"nombre":"Billetera","tipo_cuenta":null,"numero_cuenta":null,"titular":null,"activa":true})");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_banco WHERE tipo_cuenta IS NULL AND numero_cuenta IS NULL AND titular IS NULL"), 1);
}

// With nobody signed in, the error still names the absent field, so the arguments are read before
// the session is checked. Swapping that order would answer with the sign-in message instead.
TEST_F(CuentasBanco, UnaCuentaSinActivaSeRechazaAntesQueElPermiso) {
  sin_sesion();
  auto e = err("crear_cuenta_banco", {{"cuenta", {{"nombre", "Banco"}}}});
  EXPECT_NE(e.find("activa"), std::string::npos) << e;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_banco"), 0);
}

TEST_F(CuentasBanco, SoloUnAdministradorLasCambiaPeroTodosLasListan) {
  const int64_t id = crear("Banco Pichincha");
  // In SQL, joining NULL with || gives NULL. The text works as a snapshot because cuenta fills
  // every one of these columns.
  const std::string antes = sql_text("SELECT nombre || tipo_cuenta || numero_cuenta || titular || activa FROM cuentas_banco");
  struct Caso {
    const char* comando;
    json args;
  };
  const Caso casos[] = {
      {"crear_cuenta_banco", {{"cuenta", cuenta("Otro")}}},
      {"actualizar_cuenta_banco", {{"id", id}, {"cuenta", cuenta("Cambiado")}}},
      {"desactivar_cuenta_banco", {{"id", id}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    // The cashier holds a permission about transfers, which must not open the bank account
    // commands.
    sesion_como(7, "CAJERA ANA", "CAJERO", R"({"autoconfirmar_transferencias":true})");
    EXPECT_EQ(err(c.comando, c.args), "Se requiere permisos de administrador");
    sin_sesion();
    EXPECT_EQ(err(c.comando, c.args), "Debe iniciar sesión");
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_banco"), 1);
  EXPECT_EQ(sql_text("SELECT nombre || tipo_cuenta || numero_cuenta || titular || activa FROM cuentas_banco"), antes);
  // Every signed-in user lists them; nobody signed in does not.
  EXPECT_EQ(invoke("listar_cuentas_banco").error().tipo, TipoError::SinSesion);
  sesion_como(7, "CAJERA ANA", "CAJERO");
  EXPECT_EQ(nombres(), std::vector<std::string>{"Banco Pichincha"});
}

TEST_F(CuentasBanco, ActualizarCambiaLosTextosYNoElEstado) {
  const int64_t id = crear("Banco Pichincha");
  // Without numero_cuenta the stored number is cleared; activa false does not deactivate.
  EXPECT_TRUE(ok("actualizar_cuenta_banco", {{"id", id}, {"cuenta", {{"nombre", "Produbanco"}, {"activa", false}}}})
                  .is_null());
  EXPECT_EQ(ok("listar_cuentas_banco").dump(),
            R"([{"id":1,"nombre":"Produbanco","tipo_cuenta":null,"numero_cuenta":null,"titular":null,"activa":true}])");
  // A deactivated account still takes new texts and stays out of the list.
  ok("desactivar_cuenta_banco", {{"id", id}});
  // This request carries activa true, the default of cuenta, and the account still stays out of
  // the list: an update ignores the flag in both directions.
  ok("actualizar_cuenta_banco", {{"id", id}, {"cuenta", cuenta("Guayaquil")}});
  EXPECT_EQ(sql_text("SELECT nombre FROM cuentas_banco WHERE id = 1"), "Guayaquil");
  EXPECT_TRUE(nombres().empty());
  // An id that names nothing changes nothing and is no error.
  EXPECT_TRUE(ok("actualizar_cuenta_banco", {{"id", 99}, {"cuenta", cuenta("X")}}).is_null());
}

TEST_F(CuentasBanco, DesactivarLaSacaDeLaListaYConservaLaFila) {
  crear("banco del austro");
  const int64_t b = crear("Banco Pichincha");
  crear("Austro");
  // Byte order puts capitals before small letters: 'A' is 65, 'B' is 66 and 'b' is 98, so "banco
  // del austro" comes last.
  EXPECT_EQ(nombres(), (std::vector<std::string>{"Austro", "Banco Pichincha", "banco del austro"}));
  // The second round repeats the call on an account already inactive, which succeeds with null
  // just like the first.
  for (int vez = 0; vez < 2; ++vez) EXPECT_TRUE(ok("desactivar_cuenta_banco", {{"id", b}}).is_null());
  EXPECT_TRUE(ok("desactivar_cuenta_banco", {{"id", 99}}).is_null());
  EXPECT_EQ(nombres(), (std::vector<std::string>{"Austro", "banco del austro"}));
  EXPECT_EQ(sql_text("SELECT nombre FROM cuentas_banco WHERE id = " + std::to_string(b) + " AND activa = 0"),
            "Banco Pichincha");
}

}  // namespace
}  // namespace pos::test

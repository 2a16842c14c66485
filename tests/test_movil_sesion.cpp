// The phones' API as a phone sees it on the LAN server's port: the route
// table (404, 405 with Allow, HEAD), the refusals of a request's parts before
// the token, the device token, sign-in with its attempt limits, the user
// picker, the profile and sign-out.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "movil/api.hpp"
#include "support/movil.hpp"

namespace pos {
namespace {

using test::Cabeceras;
using test::MovilTest;

TEST_F(MovilTest, LaTablaDeRutasLlevaCadaRutaUnaVez) {
  auto t = movil::tabla_rutas_movil();
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_TRUE(t[i].second.starts_with("/api/v1/app/")) << t[i].second;
    for (size_t j = i + 1; j < t.size(); ++j) EXPECT_NE(t[i], t[j]);
  }
}

TEST_F(MovilTest, RutasMetodosYHead) {
  auto r = pedir("GET", "/api/v1/app/ping");
  EXPECT_EQ(r.estado, 200);
  auto j = json::parse(r.cuerpo);
  EXPECT_EQ(j.dump(), json({{"app_movil_activo", true}, {"modo_login", "pin"}, {"negocio", "Mi Negocio"},
                            {"ok", true}, {"service", "zarquentovila-pos"}, {"version", "0.3.0"}})
                          .dump());
  EXPECT_EQ(r.cabeceras["access-control-allow-origin"], "*");

  auto head = pedir("HEAD", "/api/v1/app/ping");
  EXPECT_EQ(head.estado, 200);
  EXPECT_TRUE(head.cuerpo.empty());

  auto barra = pedir("GET", "/api/v1/app/ping/");
  EXPECT_EQ(barra.estado, 404);
  EXPECT_TRUE(barra.cuerpo.empty());
  EXPECT_EQ(pedir("GET", "/api/v1/app/no-existe").estado, 404);

  auto metodo = pedir("PUT", "/api/v1/app/ping");
  EXPECT_EQ(metodo.estado, 405);
  EXPECT_EQ(metodo.cabeceras["allow"], "GET,HEAD");
  auto post = pedir("GET", "/api/v1/app/auth/pin");
  EXPECT_EQ(post.estado, 405);
  EXPECT_EQ(post.cabeceras["allow"], "POST");
}

// A literal segment wins over a parameter; a path's methods are its own;
// path parameters and queries are read before the token.
TEST_F(MovilTest, CaminosLiteralesParametrosYConsultas) {
  struct Caso {
    std::string metodo, ruta;
    long estado;
    std::string allow, inicio;
  };
  std::vector<Caso> casos = {
      {"GET", "/api/v1/app/pedidos/abrir", 405, "POST", ""},
      {"PUT", "/api/v1/app/ventas", 405, "GET,HEAD,POST", ""},
      {"DELETE", "/api/v1/app/pedidos/items/7", 401, "", R"({"ok":false)"},
      {"POST", "/api/v1/app/pedidos/7/items", 415, "", R"({"ok":false,"error":"El cuerpo de la petición debe enviarse como JSON)"},
      {"GET", "/api/v1/app/pedidos/mesa/3", 401, "", R"({"ok":false)"},
      {"GET", "/api/v1/app/pedidos/abc", 400, "", R"({"ok":false,"error":"El campo «id» debe ser un número entero, no un texto"})"},
      {"GET", "/api/v1/app/productos?limite=abc", 400, "", R"({"ok":false,"error":"El campo «limite» debe ser un número entero, no un texto"})"},
      {"GET", "/api/v1/app/productos?q=a&q=b", 400, "", R"({"ok":false,"error":"El campo «q» está repetido"})"},
      {"GET", "/api/v1/app/productos?otra=1", 401, "", R"({"ok":false)"},
      {"GET", "/api/v1/app/compras?proveedor_id=%2B5", 401, "", R"({"ok":false)"},
  };
  for (const auto& c : casos) {
    auto r = pedir(c.metodo, c.ruta);
    EXPECT_EQ(r.estado, c.estado) << c.metodo << " " << c.ruta << " " << r.cuerpo;
    if (!c.allow.empty()) {
      EXPECT_EQ(r.cabeceras["allow"], c.allow) << c.ruta;
    }
    EXPECT_TRUE(r.cuerpo.starts_with(c.inicio)) << c.ruta << " " << r.cuerpo;
  }
  // POST /api/v1/app/caja/abrir: a body that is not JSON is refused before the token.
  auto r = pedir("POST", "/api/v1/app/caja/abrir", "{", {{"Content-Type", "application/json"}});
  EXPECT_EQ(r.estado, 400);
  EXPECT_TRUE(r.cuerpo.starts_with(R"({"ok":false,"error":"JSON inválido: )")) << r.cuerpo;
}

// Each malformed request is refused for what it is, before the token is
// looked at; then the token.
TEST_F(MovilTest, LasPartesDeLaPeticionSeRechazanAntesQueElToken) {
  const std::string ruta = "/api/v1/app/auth/push-token";
  struct Caso {
    std::string tipo;
    std::string cuerpo;
    long estado;
    std::string inicio;
  };
  std::vector<Caso> casos = {
      {"text/plain", R"({"push_token":"x"})", 415, R"({"ok":false,"error":"El cuerpo de la petición debe enviarse como JSON)"},
      {"application/json", "{no es json", 400, R"({"ok":false,"error":"JSON inválido: )"},
      {"application/json", R"({"otro":1})", 400, R"({"ok":false,"error":"Falta el campo «push_token»"})"},
      {"application/json", R"({"push_token":5})", 400, R"({"ok":false,"error":"El campo «push_token» debe ser un texto, no un número entero"})"},
      {"application/json", R"({"push_token":"a","push_token":"b"})", 400,
       R"({"ok":false,"error":"El campo «push_token» está repetido"})"},
      {"application/json", "{\"push_token\":\"" + std::string(3 * 1024 * 1024, 'x') + "\"}", 413,
       R"({"ok":false,"error":"El cuerpo de la petición es demasiado grande"})"},
      {"application/json", R"({"push_token":"ExpoPushToken[abc]"})", 401,
       R"({"ok":false,"error":"Falta header Authorization: Bearer <token>"})"},
  };
  for (const auto& c : casos) {
    auto r = pedir("POST", ruta, c.cuerpo, {{"Content-Type", c.tipo}});
    EXPECT_EQ(r.estado, c.estado) << c.cuerpo.substr(0, 60);
    EXPECT_TRUE(r.cuerpo.starts_with(c.inicio)) << r.cuerpo.substr(0, 200);
  }
}

TEST_F(MovilTest, CasosDelEncabezadoDeAutorizacion) {
  auto id = usuario_nuevo("Mesera", "4321", "CAJERO", R"({"atiende_mesas":true})");
  std::string token = token_de(id, "4321");
  ASSERT_EQ(token.size(), 36u);
  const std::string falta = "Falta header Authorization: Bearer <token>";
  const std::string invalido = "Token inválido o revocado";
  std::vector<std::tuple<Cabeceras, long, std::string>> casos = {
      {{}, 401, falta},
      {{{"Authorization", "bearer " + token}}, 401, falta},
      {{{"Authorization", "Bearer" + token}}, 401, falta},
      {{{"Authorization", "Bearer      "}}, 401, falta},
      {{{"Authorization", "Bearer otro-token"}}, 401, invalido},
      {{{"Authorization", "Bearer    " + token + "  "}}, 200, ""},
  };
  for (const auto& [cab, estado, texto] : casos) {
    auto r = pedir("GET", "/api/v1/app/me", "", cab);
    EXPECT_EQ(r.estado, estado) << r.cuerpo;
    if (!texto.empty()) {
      EXPECT_EQ(r.cuerpo, json({{"ok", false}, {"error", texto}}).dump());
    }
  }

  // An inactive user's tokens stop working; they work again when it is reactivated.
  ok("actualizar_usuario", {{"id", id}, {"activo", false}});
  auto r = pedir("GET", "/api/v1/app/me", "", bearer(token));
  EXPECT_EQ(r.estado, 401);
  EXPECT_EQ(error_de(r), invalido);
  ok("actualizar_usuario", {{"id", id}, {"activo", true}});
  EXPECT_EQ(pedir("GET", "/api/v1/app/me", "", bearer(token)).estado, 200);

  // Only the digest is stored.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM app_tokens WHERE token = '" + token + "'"), 0);
}

TEST_F(MovilTest, PermisosConcedidosYQuienPuedeUsarLaApp) {
  EXPECT_EQ(movil::permisos_concedidos(R"({"ve_cocina":1,"cobra_caja":true,"b":true,"a":"true"})"),
            (std::vector<std::string>{"b", "cobra_caja"}));
  EXPECT_TRUE(movil::permisos_concedidos("[]").empty());
  EXPECT_TRUE(movil::permisos_concedidos("no es json").empty());

  // One rule for the sign-in, the phones' user picker and the settings card:
  // an administrator, or a holder of one of the nine keys.
  struct Caso {
    const char* rol;
    const char* permisos;
    bool puede;
  };
  const Caso casos[] = {
      {"ADMIN", "{}", true},
      {"admin", "{}", false},
      {"CAJERO", "{}", false},
      {"CAJERO", R"({"ve_cocina":1})", false},
      {"CAJERO", R"({"gestionar_compras":true})", false},
  };
  for (const auto& c : casos) EXPECT_EQ(movil::puede_usar_app_movil(c.rol, c.permisos), c.puede) << c.rol << c.permisos;
  for (const char* clave : {"atiende_mesas", "ve_cocina", "vende_piso", "dueno_dashboard", "cobra_caja",
                            "gestionar_servicio_tecnico", "ver_servicio_tecnico", "recibir_abonos_st"})
    EXPECT_TRUE(movil::puede_usar_app_movil("CAJERO", std::string(R"({")") + clave + R"(":true})")) << clave;

  // The settings card counts the users the back end admits, by that rule.
  usuario_nuevo("Mesera", "5101", "CAJERO", R"({"atiende_mesas":true})");
  usuario_nuevo("Tecnico", "5102", "CAJERO", R"({"recibir_abonos_st":true})");
  usuario_nuevo("Bodega", "5103", "CAJERO", R"({"gestionar_inventario":true})");
  std::set<std::string> nombres;
  for (const auto& u : ok("app_usuarios_habilitados")) nombres.insert(u["nombre"].get<std::string>());
  EXPECT_TRUE(nombres.count("ADMINISTRADOR"));
  EXPECT_TRUE(nombres.count("Mesera"));
  EXPECT_TRUE(nombres.count("Tecnico"));
  EXPECT_FALSE(nombres.count("Bodega"));
  // The phones' picker shows the same users.
  auto picker = json::parse(pedir("GET", "/api/v1/app/auth/usuarios-disponibles").cuerpo);
  std::set<std::string> del_telefono;
  for (const auto& u : picker["usuarios"]) del_telefono.insert(u["nombre"].get<std::string>());
  EXPECT_EQ(del_telefono, nombres);
}

TEST_F(MovilTest, InicioDeSesionConPin) {
  auto mesera = usuario_nuevo("Mesera", "4321", "CAJERO", R"({"ve_cocina":true,"atiende_mesas":true})");
  // Bodega and Ex were picked from the list, then lost the app's permissions or were deactivated.
  auto sin_app = usuario_nuevo("Bodega", "5555", "CAJERO", R"({"vende_piso":true})");
  auto inactivo = usuario_nuevo("Ex", "6666", "CAJERO", R"({"vende_piso":true})");
  const std::string de_mesera = referencia_de("Mesera"), de_bodega = referencia_de("Bodega"), de_ex = referencia_de("Ex");
  ASSERT_FALSE(de_mesera.empty());
  sql("UPDATE usuarios SET permisos = '{\"une_mesas\":true}' WHERE id = " + std::to_string(sin_app));
  ok("actualizar_usuario", {{"id", inactivo}, {"activo", false}});
  struct Caso {
    json cuerpo;
    long estado;
    std::string error;
  };
  std::vector<Caso> casos = {
      {{{"usuario", de_mesera}, {"pin", "432"}}, 400, "PIN debe tener al menos 4 caracteres"},
      {{{"usuario", de_mesera}, {"pin", "     "}}, 400, "PIN debe tener al menos 4 caracteres"},
      {{{"usuario", "0123456789abcdef0123456789abcdef"}, {"pin", "4321"}}, 401, "Usuario no encontrado o inactivo"},
      {{{"usuario", de_ex}, {"pin", "6666"}}, 401, "Usuario no encontrado o inactivo"},
      {{{"usuario", de_mesera}, {"pin", "9999"}}, 401, "PIN incorrecto"},
      // A user's id names nobody: only the list's reference does.
      {{{"usuario_id", mesera}, {"pin", "4321"}}, 400, "Falta el campo «usuario»"},
      {{{"usuario", mesera}, {"pin", "4321"}}, 400, "El campo «usuario» debe ser un texto, no un número entero"},
      {{{"usuario", std::to_string(mesera)}, {"pin", "4321"}}, 401, "Usuario no encontrado o inactivo"},
      {{{"usuario", de_bodega}, {"pin", "5555"}},
       403,
       "Este usuario no tiene permisos para usar la app móvil. Pida al administrador que le asigne al menos uno: "
       "atiende_mesas, ve_cocina, vende_piso, dueno_dashboard, cobra_caja."},
  };
  for (const auto& c : casos) {
    auto r = post_json("/api/v1/app/auth/pin", c.cuerpo);
    EXPECT_EQ(r.estado, c.estado) << c.cuerpo.dump();
    EXPECT_EQ(error_de(r), c.error);
  }
  EXPECT_EQ(post_json("/api/v1/app/auth/pin", {{"pin", "4321"}}).estado, 400);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM app_tokens"), 0);

  auto r = post_json("/api/v1/app/auth/pin", {{"usuario", de_mesera}, {"pin", " 4321 "}, {"dispositivo_nombre", "Moto"}});
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  auto j = json::parse(r.cuerpo);
  EXPECT_EQ(j["usuario_id"], mesera);
  EXPECT_EQ(j["permisos"], json::array({"atiende_mesas", "ve_cocina"}));
  EXPECT_EQ(j["es_admin"], false);
  std::string t = j["token"];
  ASSERT_EQ(t.size(), 36u);
  EXPECT_EQ(t[8], '-');
  EXPECT_EQ(t[13], '-');
  EXPECT_EQ(t[14], '4');
  EXPECT_NE(std::string("89ab").find(t[19]), std::string::npos);
  EXPECT_EQ(sql_text("SELECT dispositivo_nombre FROM app_tokens"), "Moto");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM app_tokens WHERE dispositivo_modelo IS NULL"), 1);

  // A second sign-in gives a second token; both work.
  std::string t2 = token_de(mesera, "4321");
  EXPECT_NE(t, t2);
  EXPECT_EQ(pedir("GET", "/api/v1/app/me", "", bearer(t)).estado, 200);
  EXPECT_EQ(pedir("GET", "/api/v1/app/me", "", bearer(t2)).estado, 200);
}

// Wrong PINs make the device and the user wait longer and longer; the time
// is the test's clock.
TEST_F(MovilTest, LosIntentosFallidosEsperanCadaVezMas) {
  auto id = usuario_nuevo("Mesera", "4321", "CAJERO", R"({"atiende_mesas":true})");
  const std::string usuario = referencia_de(id);
  auto intento = [&](const std::string& pin, const std::string& dispositivo) {
    return post_json("/api/v1/app/auth/pin", {{"usuario", usuario}, {"pin", pin}},
                     {{"X-Pos-Terminal", dispositivo + "-aaaaaaaaaaaaaaaa"}});
  };
  for (int i = 0; i < LimiteIntentos::kLibres; ++i) EXPECT_EQ(intento("0000", "tel-a").estado, 401);
  // Now even the right PIN waits, from this device and from another one.
  auto r = intento("4321", "tel-a");
  EXPECT_EQ(r.estado, 429);
  EXPECT_NE(error_de(r).find("Espere 1 segundo"), std::string::npos) << r.cuerpo;
  EXPECT_EQ(intento("4321", "tel-b").estado, 429);
  ahora_ += std::chrono::seconds(1);
  EXPECT_EQ(intento("0000", "tel-a").estado, 401);
  r = intento("4321", "tel-a");
  EXPECT_EQ(r.estado, 429);
  EXPECT_NE(error_de(r).find("Espere 2 segundos"), std::string::npos) << r.cuerpo;
  ahora_ += std::chrono::seconds(2);
  EXPECT_EQ(intento("4321", "tel-a").estado, 200);
  // A success clears the count.
  EXPECT_EQ(intento("0000", "tel-a").estado, 401);
}

// Wrong passwords that name no user count for the caller's address, however
// the device header changes from one attempt to the next: once they are
// spent, even the right password waits.
TEST_F(MovilTest, LasContrasenasFallidasCuentanAunqueCambieElDispositivo) {
  ok("cambiar_password", {{"usuarioId", 1}, {"password", "clave-admin"}});
  const std::string ruta = "/api/v1/app/auth/password";
  int con_espera = 0;
  for (int i = 0; i < 30; ++i) {
    auto r = post_json(ruta, {{"password", "intento-" + std::to_string(i)}},
                       {{"X-Pos-Terminal", "tel-" + std::to_string(100000 + i) + "-aaaaaaaaaaaa"}});
    EXPECT_EQ(r.estado, i < LimiteIntentos::kLibres ? 401 : 429) << i << ": " << r.cuerpo;
    con_espera += r.estado == 429;
  }
  EXPECT_EQ(con_espera, 30 - LimiteIntentos::kLibres);
  auto r = post_json(ruta, {{"password", "clave-admin"}}, {{"X-Pos-Terminal", "tel-otro-bbbbbbbbbbbbbbbb"}});
  EXPECT_EQ(r.estado, 429) << r.cuerpo;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM app_tokens"), 0);
  ahora_ += std::chrono::minutes(15);
  r = post_json(ruta, {{"password", "clave-admin"}}, {{"X-Pos-Terminal", "tel-otro-bbbbbbbbbbbbbbbb"}});
  EXPECT_EQ(r.estado, 200) << r.cuerpo;
  EXPECT_EQ(json::parse(r.cuerpo)["es_admin"], true);
}

TEST_F(MovilTest, InicioDeSesionConContrasena) {
  auto a = usuario_nuevo("Ana", "1111", "CAJERO", R"({"cobra_caja":true})");
  auto b = usuario_nuevo("Beto", "2222", "CAJERO", R"({"vende_piso":true})");
  auto c = usuario_nuevo("Caro", "3333", "CAJERO", R"({"vende_piso":true})");
  ok("cambiar_password", {{"usuarioId", a}, {"password", "compartida"}});
  ok("cambiar_password", {{"usuarioId", b}, {"password", "compartida"}});
  ok("cambiar_password", {{"usuarioId", c}, {"password", "solo-caro"}});
  const std::string ruta = "/api/v1/app/auth/password";

  EXPECT_EQ(error_de(post_json(ruta, {{"password", "   "}})), "Ingrese su contraseña");
  EXPECT_EQ(error_de(post_json(ruta, {{"password", "mala"}})), "Contraseña incorrecta");
  // A password two users share names neither of them.
  auto r = post_json(ruta, {{"password", "compartida"}});
  EXPECT_EQ(r.estado, 401);
  // ... and says no more than a wrong password would.
  EXPECT_EQ(error_de(r), "Contraseña incorrecta");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM app_tokens"), 0);
  // With the user's reference from the list it signs that user in; a user's id names nobody.
  EXPECT_EQ(error_de(post_json(ruta, {{"usuario_id", b}, {"password", "compartida"}})), "Contraseña incorrecta");
  EXPECT_EQ(error_de(post_json(ruta, {{"usuario", std::to_string(b)}, {"password", "compartida"}})),
            "Contraseña incorrecta");
  r = post_json(ruta, {{"usuario", referencia_de(b)}, {"password", "compartida"}});
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  EXPECT_EQ(json::parse(r.cuerpo)["usuario_id"], b);
  // The password of one user only signs that user in.
  r = post_json(ruta, {{"usuario", nullptr}, {"password", " solo-caro "}});
  ASSERT_EQ(r.estado, 200) << r.cuerpo;
  EXPECT_EQ(json::parse(r.cuerpo)["usuario_id"], c);
  // Another user's password never opens a user that has none.
  auto d = usuario_nuevo("Dani", "4444", "CAJERO", R"({"vende_piso":true})");
  EXPECT_EQ(error_de(post_json(ruta, {{"usuario", referencia_de(d)}, {"password", "solo-caro"}})), "Contraseña incorrecta");
}

TEST_F(MovilTest, ElSelectorDeUsuariosMuestraSoloLoNecesario) {
  usuario_nuevo("Zeta", "1111", "CAJERO", R"({"une_mesas":true,"ver_reportes":true})");
  usuario_nuevo("Beto", "2222", "CAJERO", R"({"ve_cocina":false,"cobra_caja":true})");
  auto inactivo = usuario_nuevo("Inactivo", "3333", "CAJERO", R"({"vende_piso":true})");
  ok("actualizar_usuario", {{"id", inactivo}, {"activo", false}});
  auto r = pedir("GET", "/api/v1/app/auth/usuarios-disponibles");
  ASSERT_EQ(r.estado, 200);
  auto j = json::parse(r.cuerpo);
  EXPECT_EQ(j["sin_acceso"], 1);
  // A phone holds no token before it signs in: each user is its name and the
  // reference the sign-in routes take, never its id, role or whether it is
  // the administrator (nor a hash or the permissions).
  std::set<std::string> referencias;
  for (const auto& u : j["usuarios"]) {
    std::set<std::string> claves;
    for (const auto& [k, v] : u.items()) claves.insert(k);
    EXPECT_EQ(claves, (std::set<std::string>{"nombre", "usuario"})) << u.dump();
    EXPECT_NE(u["nombre"], "Inactivo");
    ASSERT_TRUE(u["usuario"].is_string()) << u.dump();
    const std::string ref = u["usuario"];
    EXPECT_EQ(ref.size(), 32u);
    EXPECT_EQ(ref.find_first_not_of("0123456789abcdef"), std::string::npos) << ref;
    referencias.insert(ref);
  }
  ASSERT_GE(j["usuarios"].size(), 2u) << j.dump();
  EXPECT_EQ(referencias.size(), j["usuarios"].size());
  // The administrator is listed like anyone else, and signs in with its reference.
  auto admin = post_json("/api/v1/app/auth/pin", {{"usuario", referencia_de("ADMINISTRADOR")}, {"pin", "8526"}});
  ASSERT_EQ(admin.estado, 200) << admin.cuerpo;
  EXPECT_EQ(json::parse(admin.cuerpo)["es_admin"], true);
}

TEST_F(MovilTest, PerfilYCierreDeSesion) {
  auto id = usuario_nuevo("Mesera", "4321", "CAJERO", R"({"atiende_mesas":true})");
  configurar({{"nombre_negocio", "Bazar"}, {"ruc", "0999999999001"}});
  std::string t1 = token_de(id, "4321", "tel-1");
  std::string t2 = token_de(id, "4321", "tel-2");
  auto r = pedir("GET", "/api/v1/app/me", "", bearer(t1));
  ASSERT_EQ(r.estado, 200);
  auto j = json::parse(r.cuerpo);
  EXPECT_EQ(j["usuario_id"], id);
  EXPECT_EQ(j["negocio"], "Bazar");
  EXPECT_EQ(j["ruc"], "0999999999001");
  EXPECT_EQ(j["email_negocio"], "");
  EXPECT_EQ(j["pagina_web"], "");

  for (const auto& cab : std::vector<Cabeceras>{{}, {{"Authorization", "BEARER " + t1}}, {{"Authorization", "Bearer   "}}}) {
    auto s = pedir("POST", "/api/v1/app/auth/logout", "", cab);
    EXPECT_EQ(s.estado, 200);
    EXPECT_EQ(s.cuerpo, R"({"ok":true})");
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM app_tokens WHERE revoked = 1"), 0);
  EXPECT_EQ(pedir("POST", "/api/v1/app/auth/logout", "", {{"Authorization", "Bearer  " + t1 + " "}}).cuerpo,
            R"({"ok":true})");
  EXPECT_EQ(pedir("GET", "/api/v1/app/me", "", bearer(t1)).estado, 401);
  EXPECT_EQ(pedir("POST", "/api/v1/app/auth/logout", "", bearer(t1)).cuerpo, R"({"ok":true})");
  // The other device stays signed in.
  EXPECT_EQ(pedir("GET", "/api/v1/app/me", "", bearer(t2)).estado, 200);
}

TEST_F(MovilTest, DireccionDePush) {
  auto id = usuario_nuevo("Mesera", "4321", "CAJERO", R"({"atiende_mesas":true})");
  std::string t = token_de(id, "4321");
  auto r = post_json("/api/v1/app/auth/push-token", {{"push_token", "otra-cosa"}}, bearer(t));
  EXPECT_EQ(r.estado, 400);
  EXPECT_EQ(error_de(r), "Push token inválido (formato Expo)");
  for (std::string p : {"ExponentPushToken[abc]", "ExpoPushToken[xyz]"}) {
    r = post_json("/api/v1/app/auth/push-token", {{"push_token", "  " + p + " "}}, bearer(t));
    EXPECT_EQ(r.estado, 200) << r.cuerpo;
    EXPECT_EQ(sql_text("SELECT push_token FROM app_tokens"), p);
  }
}

}  // namespace
}  // namespace pos

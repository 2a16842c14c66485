// What a command needs of its caller is checked by the registry from its
// declaration: a signed-in user, a permission or an administrator, and
// whether another machine may call it. Each caller has a session of its own,
// and a failure carries a kind that an endpoint turns into an HTTP status.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "app/endpoint.hpp"
#include "support/fixture.hpp"

namespace pos::test {
namespace {

class Necesidades : public PosTest {
 protected:
  // A caller of its own (the window, a terminal, a phone) on this installation.
  Context llamante(Llamante quien) {
    Context c = ctx_;
    c.sesion = std::make_shared<SesionState>();
    c.llamante = quien;
    // A caller from another machine comes from an address, as the LAN server
    // hands it; PINs are counted by it.
    if (quien != Llamante::Ventana) c.direccion = "127.0.0.1";
    return c;
  }
  Error fallo(Context& c, const std::string& nombre, const json& args = json::object()) {
    auto r = reg_.invoke(c, nombre, args);
    EXPECT_FALSE(r.has_value()) << nombre << " respondió " << (r ? r->dump() : "");
    return r ? Error::invalido("") : r.error();
  }
  int64_t usuario(const std::string& nombre, const std::string& pin, const std::string& permisos = "{}") {
    sesion_admin();
    auto u = ok("crear_usuario", {{"usuario", {{"nombre", nombre}, {"pin", pin}, {"rol", "CAJERO"}, {"permisos", permisos}}}});
    sin_sesion();
    return u.value("id", int64_t{0});
  }
};

// Each need refuses with the declared text and the matching kind, before the
// handler runs (nothing is written); an argument error still comes first.
TEST_F(Necesidades, LaDeclaracionSeHaceCumplirAntesDelManejador) {
  struct Caso {
    const char* que;
    std::function<void()> sesion;
    const char* comando;
    json args;
    std::string texto;
    TipoError tipo;
  };
  const json cuenta = {{"cuenta", {{"nombre", "Banco"}, {"activa", true}}}};
  const std::vector<Caso> casos = {
      {"sin sesión, texto propio", [&] { sin_sesion(); }, "abrir_caja", {{"montoInicial", 10}},
       "Debe iniciar sesión para abrir la caja", TipoError::SinSesion},
      {"sin sesión, texto común", [&] { sin_sesion(); }, "crear_gasto",
       {{"gasto", {{"descripcion", "x"}, {"monto", 1}, {"categoria", "Otros"}}}}, "Debe iniciar sesión",
       TipoError::SinSesion},
      {"sin sesión ante un comando de administrador", [&] { sin_sesion(); }, "crear_cuenta_banco", cuenta,
       "Debe iniciar sesión", TipoError::SinSesion},
      {"cajero ante un comando de administrador", [&] { sesion_como(5, "Caja", "CAJERO"); }, "crear_cuenta_banco",
       cuenta, "Se requiere permisos de administrador", TipoError::Prohibido},
      {"cajero sin el permiso", [&] { sesion_como(5, "Caja", "CAJERO"); }, "confirmar_deposito",
       {{"retiroId", 1}, {"referencia", "R-1"}}, "No tiene permiso para confirmar depósitos.", TipoError::Prohibido},
      {"cajero sin el permiso de notas", [&] { sesion_como(5, "Caja", "CAJERO"); }, "registrar_nota_credito",
       {{"nota", {{"venta_id", 1}, {"motivo", "x"}, {"items", json::array()}}}}, "No tiene permisos para crear notas de crédito",
       TipoError::Prohibido},
      {"argumentos errados antes que la sesión", [&] { sin_sesion(); }, "registrar_venta", json::object(),
       "Falta el campo «venta»",
       TipoError::Invalido},
  };
  for (const auto& c : casos) {
    c.sesion();
    const int64_t cuentas = sql_int("SELECT COUNT(*) FROM cuentas_banco");
    Error e = fallo(ctx_, c.comando, c.args);
    EXPECT_EQ(e.texto(), c.texto) << c.que;
    EXPECT_EQ(e.tipo, c.tipo) << c.que;
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_banco"), cuentas) << c.que;
  }

  // With the permission, the same cashier gets past the registry.
  sesion_como(5, "Caja", "CAJERO", R"({"confirmar_depositos":true})");
  EXPECT_NE(fallo(ctx_, "confirmar_deposito", {{"retiroId", 999}, {"referencia", "R-1"}}).tipo, TipoError::Prohibido);
  sesion_admin();
  ok("crear_cuenta_banco", cuenta);
}

// A terminal or a phone reaches only the commands declared for the network;
// anything else is refused before its arguments are read.
TEST_F(Necesidades, OtroEquipoSoloLlamaLosComandosDeRed) {
  for (Llamante quien : {Llamante::Terminal, Llamante::Movil}) {
    Context c = llamante(quien);
    Error e = fallo(c, "crear_cuenta_banco", {{"no", "leido"}});
    EXPECT_EQ(e.texto(), "Comando 'crear_cuenta_banco' no disponible en modo red");
    EXPECT_EQ(e.tipo, TipoError::Prohibido);
    EXPECT_EQ(fallo(c, "exportar_inventario_csv").texto(), "Comando 'exportar_inventario_csv' no disponible en modo red");
    // A network command runs, with the caller's own session.
    auto r = reg_.invoke(c, "obtener_sesion_actual");
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    EXPECT_EQ(fallo(c, "abrir_caja", {{"montoInicial", 10}}).tipo, TipoError::SinSesion);
  }
  EXPECT_TRUE(reg_.de_red("registrar_venta"));
  EXPECT_FALSE(reg_.de_red("resetear_base_datos"));
  EXPECT_FALSE(reg_.de_red("no_existe"));
}

// Two callers signed in at once keep their own user and permissions; what
// each does is recorded under its own user, and signing one out leaves the
// other signed in.
TEST_F(Necesidades, DosLlamantesConservanCadaUnoSuSesion) {
  const int64_t ana = usuario("Ana", "1111", R"({"cerrar_caja":true})");
  const int64_t beto = usuario("Beto", "2222");
  Context ventana = llamante(Llamante::Ventana);
  Context terminal = llamante(Llamante::Terminal);

  // Both sign in at the same time.
  auto a = std::async(std::launch::async, [&] { return reg_.invoke(ventana, "iniciar_sesion", {{"pin", "1111"}}); });
  auto b = std::async(std::launch::async, [&] { return reg_.invoke(terminal, "iniciar_sesion", {{"pin", "2222"}}); });
  ASSERT_TRUE(a.get().has_value());
  ASSERT_TRUE(b.get().has_value());

  auto yo = [&](Context& c) { return reg_.invoke(c, "obtener_sesion_actual").value(); };
  EXPECT_EQ(yo(ventana)["nombre"], "Ana");
  EXPECT_EQ(yo(terminal)["nombre"], "Beto");
  EXPECT_EQ(yo(ventana)["permisos_efectivos"].dump().find("cerrar_caja") != std::string::npos, true);
  EXPECT_EQ(yo(terminal)["permisos_efectivos"].dump().find("cerrar_caja") != std::string::npos, false);
  // The first caller's session is not everybody's.
  EXPECT_EQ(ctx_.sesion->get(), std::nullopt);

  // The cash register opened by one and a sale by each: each is recorded
  // under its caller.
  ASSERT_TRUE(reg_.invoke(ventana, "abrir_caja", {{"montoInicial", 50}}).has_value());
  const int64_t producto = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('P1', 'Pan', 1.0, 0.5, 0, 100, 1) RETURNING id");
  auto venta = [&](Context& c) {
    json v = {{"venta", {{"cliente_id", 1},
                         {"items", {{{"producto_id", producto}, {"cantidad", 1}, {"precio_unitario", 1.0},
                                     {"descuento", 0}, {"iva_porcentaje", 0}, {"subtotal", 1.0}}}},
                         {"forma_pago", "EFECTIVO"},
                         {"monto_recibido", 1.0},
                         {"descuento", 0},
                         {"tipo_documento", "NOTA_VENTA"},
                         {"es_fiado", false}}}};
    auto r = reg_.invoke(c, "registrar_venta", v);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    return r ? (*r)["venta"]["id"].get<int64_t>() : 0;
  };
  const int64_t de_ana = venta(ventana);
  const int64_t de_beto = venta(terminal);
  EXPECT_EQ(sql_int("SELECT usuario_id FROM ventas WHERE id = " + std::to_string(de_ana)), ana);
  EXPECT_EQ(sql_int("SELECT usuario_id FROM ventas WHERE id = " + std::to_string(de_beto)), beto);

  // Signing the terminal out leaves the window signed in, and the terminal
  // does not get the window's kept session back.
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('sesion_persistente', '1')");
  ASSERT_TRUE(reg_.invoke(ventana, "iniciar_sesion", {{"pin", "1111"}}).has_value());
  ASSERT_TRUE(reg_.invoke(terminal, "cerrar_sesion").has_value());
  EXPECT_EQ(yo(ventana)["nombre"], "Ana");
  EXPECT_TRUE(yo(terminal).is_null());
  EXPECT_NE(sql_text("SELECT value FROM config WHERE key = 'sesion_activa'"), "");
}

// A failure's kind picks the status a network caller gets; the window's
// bridge always answers 200 and the page reads the body.
TEST_F(Necesidades, CadaTipoDeFalloTieneSuEstadoHttp) {
  const std::pair<TipoError, int> tabla[] = {
      {TipoError::Invalido, 400},        {TipoError::SinSesion, 401},
      {TipoError::Prohibido, 403},       {TipoError::NoEncontrado, 404},
      {TipoError::Conflicto, 409},       {TipoError::RequierePinSupervisor, 409},
      {TipoError::RequierePinDescuadre, 409}, {TipoError::DescuadreCierre, 409},
      {TipoError::DescuadreApertura, 409}, {TipoError::CodigoDuplicado, 409},
      {TipoError::ConStock, 409},        {TipoError::Interno, 500},
  };
  for (auto [tipo, estado] : tabla) EXPECT_EQ(estado_http(tipo), estado) << nombre_tipo_error(tipo);

  Context terminal = llamante(Llamante::Terminal);
  struct Caso {
    std::string cuerpo;
    int estado;
    std::string tipo;
  };
  const std::vector<Caso> casos = {
      {R"({"command":"abrir_caja","args":{"montoInicial":5}})", 401, "sin_sesion"},
      {R"({"command":"obtener_config"})", 401, "sin_sesion"},
      {R"({"command":"crear_cuenta_banco","args":{}})", 403, "prohibido"},
      {R"({"command":"no_existe"})", 404, "no_encontrado"},
      {R"({"command":"iniciar_sesion","args":{"pin":"0000"}})", 400, "invalido"},
      {R"({"args":{}})", 400, "invalido"},
      {R"(no es json)", 400, "invalido"},
  };
  for (const auto& c : casos) {
    auto r = llamar_invocacion(reg_, terminal, c.cuerpo, EstadosHttp::PorTipo);
    EXPECT_EQ(r.estado, c.estado) << c.cuerpo;
    auto j = json::parse(r.cuerpo);
    EXPECT_EQ(j["ok"], false) << c.cuerpo;
    EXPECT_EQ(j["tipo"], c.tipo) << c.cuerpo;
    auto ventana = llamar_invocacion(reg_, ctx_, c.cuerpo, EstadosHttp::SiempreOk);
    EXPECT_EQ(ventana.estado, 200) << c.cuerpo;
  }
  auto r = llamar_invocacion(reg_, terminal, R"({"command":"obtener_sesion_actual"})", EstadosHttp::PorTipo);
  EXPECT_EQ(r.estado, 200);
  EXPECT_EQ(json::parse(r.cuerpo)["ok"], true);
}

// A refusal the screen acts on carries its figures by name, and its text as
// before.
TEST_F(Necesidades, UnRechazoConCifrasLasLlevaPorNombre) {
  sesion_admin();
  ok("abrir_caja", {{"montoInicial", 100}});
  auto r = llamar_comando(reg_, ctx_, "cerrar_caja", R"({"montoReal": 40})", EstadosHttp::SiempreOk);
  auto j = json::parse(r.cuerpo);
  EXPECT_EQ(j["tipo"], "descuadre_cierre");
  EXPECT_EQ(j["datos"]["esperado"], "100.00");
  EXPECT_EQ(j["datos"]["contado"], "40.00");
  EXPECT_EQ(j["error"].get<std::string>().rfind("DESCUADRE_CIERRE:100.00:40.00:Hay un descuadre", 0), 0u);
  EXPECT_EQ("DESCUADRE_CIERRE:100.00:40.00:" + j["datos"]["mensaje"].get<std::string>(), j["error"]);
}

}  // namespace
}  // namespace pos::test

// What a client till's screens offer runs at its server, through the till's
// own back end, as the till: a return, a credit note, a void, an expense and
// a cash-in are done there under the same needs and texts as at the window,
// numbered on the till's own emission point and paid from the till's own
// drawer; the tickets the till prints are the server's records. The server
// and the till each have their own database, as on two machines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "printing/impresora.hpp"
#include "support/servidor_y_caja.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

constexpr const char* kTokenCajaOfrece = "tok-caja-ofrece-4567";
constexpr const char* kCajaQueOfrece = "abcdef0123456789abcdef0123456789";

class RedCajaOfreceTest : public test::ServidorYCajaTest {
 protected:
  RedCajaOfreceTest() : ServidorYCajaTest(kTokenCajaOfrece, kCajaQueOfrece, {{"impresora", "Caja"}}) {}
  void SetUp() override {
    ServidorYCajaTest::SetUp();
    if (HasFatalFailure()) return;
    impresora_ = std::make_shared<test::ImpresoraDeLaCaja>();
    impresion::fijar_servicio_impresion(caja_, impresora_);
  }
  void TearDown() override {
    ServidorYCajaTest::TearDown();
    impresion::fijar_servicio_impresion(caja_, nullptr);
  }

  // A command as the till's page sends it in client mode: through the till's
  // back end, with the till's own establishment and emission point.
  json como_la_pagina(const std::string& comando, const json& args) {
    auto r = reg_.invoke(caja_, "enviar_al_servidor",
                         {{"comando", comando}, {"args", args}, {"establecimiento", "001"}, {"puntoEmision", "002"}});
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    if (!r) return json();
    EXPECT_EQ((*r)["recibido"], true) << r->dump();
    return (*r)["cuerpo"];
  }
  json dato(const std::string& comando, const json& args) {
    auto r = como_la_pagina(comando, args);
    EXPECT_EQ(r["ok"], true) << comando << ": " << r.dump();
    return r.value("data", json());
  }

  std::shared_ptr<test::ImpresoraDeLaCaja> impresora_;
};

// Giving money or goods back, voiding, an expense and a cash-in, each from
// the till: done at the server, numbered on the till's point (001-002), the
// cash moving in the till's drawer, never the window's nor the till's own
// database.
TEST_F(RedCajaOfreceTest, LaCajaDevuelveAnulaYMueveSuCajonEnElServidor) {
  const int64_t pan = producto_nuevo("Pan", 2.00, 50, 1);
  const int64_t ventana = ok("abrir_caja", {{"montoInicial", 100}})["id"].get<int64_t>();
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  const int64_t propia = dato("abrir_caja", {{"montoInicial", 50}})["id"].get<int64_t>();
  ASSERT_NE(propia, ventana);

  json factura = pedido(json::array({linea(pan, 5, 2)}), "EFECTIVO", 10);
  factura["tipo_documento"] = "FACTURA";
  const json vendida = dato("registrar_venta", {{"venta", factura}});
  const int64_t fid = vendida["venta"]["id"].get<int64_t>();
  ASSERT_EQ(vendida["venta"]["punto_emision"], "002") << vendida.dump();
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(fid));
  const int64_t nv = dato("registrar_venta", {{"venta", pedido(json::array({linea(pan, 3, 2)}), "EFECTIVO", 6)}})["venta"]["id"].get<int64_t>();
  const int64_t otra = dato("registrar_venta", {{"venta", pedido(json::array({linea(pan, 1, 2)}), "EFECTIVO", 2)}})["venta"]["id"].get<int64_t>();

  auto item = [&](double cantidad) { return json{{"producto_id", pan}, {"cantidad", cantidad}, {"precio_unitario", 2}}; };
  const json nota = dato("registrar_nota_credito",
                         {{"nota", {{"venta_id", fid}, {"motivo", "devuelve"}, {"items", json::array({item(2)})}}}});
  const json interna = dato("crear_devolucion_interna", {{"ventaId", nv}, {"motivo", "devuelve"}, {"items", json::array({item(1)})}});
  dato("anular_venta", {{"ventaId", otra}, {"motivo", "Error del cajero al cobrar"}});
  dato("crear_gasto", {{"gasto", {{"descripcion", "Hielo"}, {"monto", 3}, {"categoria", "Otros"}}}});
  dato("registrar_ingreso_caja", {{"monto", 10}, {"motivo", "Cambio en monedas"}});

  // The notes carry the till's point and their own series there.
  const std::string numero_nc = sql_text("SELECT numero FROM notas_credito WHERE id = " + nota["id"].dump());
  const std::string numero_dev = sql_text("SELECT numero FROM notas_credito WHERE id = " + interna["id"].dump());
  EXPECT_TRUE(numero_nc.starts_with("001-002-")) << numero_nc;
  EXPECT_TRUE(numero_dev.starts_with("DEV-001-002-")) << numero_dev;
  EXPECT_EQ(sql_text("SELECT establecimiento || '-' || punto_emision FROM notas_credito WHERE id = " + nota["id"].dump()), "001-002");
  // The cash handed back and the expense left the till's drawer.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retiros_caja WHERE caja_id = " + std::to_string(ventana)), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos WHERE caja_id = " + std::to_string(propia)), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos WHERE caja_id = " + std::to_string(ventana)), 0);
  EXPECT_EQ(sql_text("SELECT estado FROM ventas WHERE id = " + std::to_string(otra)), "ANULADA");
  // 50 + 10 + 6 + 2 sold, 2 voided, 4 and 2 handed back, 3 spent, 10 in.
  EXPECT_EQ(dato("obtener_caja_abierta", json::object())["monto_esperado"], 67);
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"], 100);
  // Nothing of it at the till.
  for (const char* tabla : {"ventas", "notas_credito", "gastos", "retiros_caja"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(caja_.db->lock()->scalar_i64(std::string("SELECT COUNT(*) FROM ") + tabla).value_or(-1), 0);
  }
}

// The same needs and texts as at the window: a cashier without the
// permission gets the window's refusal, from the server.
TEST_F(RedCajaOfreceTest, LaCajaPideLoMismoQueLaVentana) {
  sesion_admin();
  usuario_nuevo("Cajera Sin Permisos", "4411", "CAJERO", "[]");
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "4411"}})["ok"], true);
  struct Caso {
    const char* comando;
    json args;
  } casos[] = {
      {"registrar_nota_credito", {{"nota", {{"venta_id", 1}, {"motivo", "x"}, {"items", json::array()}}}}},
      {"crear_devolucion_interna", {{"ventaId", 1}, {"motivo", "x"}, {"items", json::array()}}},
      {"anular_venta", {{"ventaId", 1}, {"motivo", "Error del cajero"}}},
      {"crear_gasto", {{"gasto", {{"descripcion", "Hielo"}, {"monto", 3}, {"categoria", "Otros"}}}}},
      {"registrar_ingreso_caja", {{"monto", 10}, {"motivo", "Cambio en monedas"}}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto r = como_la_pagina(c.comando, c.args);
    EXPECT_EQ(r["ok"], false);
    sesion_como(0, "Cajera Sin Permisos", "CAJERO", "[]");
    EXPECT_EQ(r["error"], err(c.comando, c.args));
  }
}

// Every command the till's page sends to its server in client mode (what
// the declarations route there: callable from another machine, or kept in
// the queue and replayed there), walked from the registry with an
// administrator signed in at the till: the server takes each, none answers
// that it is not for the network.
TEST_F(RedCajaOfreceTest, CadaComandoQueLaPaginaEnviaLoAtiendeElServidor) {
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  int enviados = 0;
  for (const auto& nombre : reg_.names()) {
    const Rasgos r = reg_.rasgos(nombre);
    if (!reg_.de_red(nombre) && !r.encolable) continue;
    // Signing out would end the walk's session; it is walked last.
    if (nombre == "cerrar_sesion") continue;
    SCOPED_TRACE(nombre);
    auto cuerpo = como_la_pagina(nombre, json::object());
    EXPECT_NE(cuerpo.value("error", ""), "Comando '" + nombre + "' no disponible en modo red");
    ++enviados;
  }
  EXPECT_NE(como_la_pagina("cerrar_sesion", json::object()).value("error", ""),
            "Comando 'cerrar_sesion' no disponible en modo red");
  EXPECT_GT(enviados, 0);
}

// The ticket of a sale made at the till, a reprint, its PDF and a credit
// note's ticket are the server's records, printed on the till's printer.
TEST_F(RedCajaOfreceTest, LaCajaImprimeLoQueVendioEnElServidor) {
  const int64_t pan = producto_nuevo("Pan", 2.00, 50, 1);
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  dato("abrir_caja", {{"montoInicial", 50}});
  json factura = pedido(json::array({linea(pan, 2, 2)}), "EFECTIVO", 4);
  factura["tipo_documento"] = "FACTURA";
  const json vendida = dato("registrar_venta", {{"venta", factura}});
  const int64_t id = vendida["venta"]["id"].get<int64_t>();
  const std::string numero = vendida["venta"]["numero"].get<std::string>();
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(id));
  const json nota = dato("registrar_nota_credito",
                         {{"nota", {{"venta_id", id}, {"motivo", "devuelve"},
                                    {"items", json::array({{{"producto_id", pan}, {"cantidad", 1}, {"precio_unitario", 2}}})}}}});

  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez);
    auto t = en_la_caja("imprimir_ticket", {{"ventaId", id}});
    ASSERT_TRUE(t.has_value()) << t.error().texto();
    EXPECT_EQ(*t, "Ticket impreso correctamente");
  }
  ASSERT_EQ(impresora_->trabajos.size(), 2u);
  const std::string ticket(impresora_->trabajos[1].begin(), impresora_->trabajos[1].end());
  EXPECT_NE(ticket.find(numero), std::string::npos) << ticket;
  EXPECT_NE(ticket.find("Pan"), std::string::npos) << ticket;
  // The reprint is the server's own ticket of that sale.
  auto propio = reg_.invoke(ctx_, "obtener_ticket", {{"tipo", "VENTA"}, {"id", id}});
  ASSERT_TRUE(propio.has_value()) << propio.error().texto();
  auto bytes = decodificar_base64((*propio)["bytes"].get<std::string>());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(ticket, *bytes);

  auto nc = en_la_caja("imprimir_ticket_nc", {{"ncId", nota["id"]}});
  ASSERT_TRUE(nc.has_value()) << nc.error().texto();
  ASSERT_EQ(impresora_->trabajos.size(), 3u);
  const std::string ticket_nc(impresora_->trabajos[2].begin(), impresora_->trabajos[2].end());
  EXPECT_NE(ticket_nc.find(sql_text("SELECT numero FROM notas_credito WHERE id = " + nota["id"].dump())), std::string::npos)
      << ticket_nc;

  // A sale the server does not have is told as the server tells it.
  auto nada = en_la_caja("imprimir_ticket", {{"ventaId", id + 1000}});
  ASSERT_FALSE(nada.has_value());
  EXPECT_EQ(nada.error().texto(), "Venta no encontrada");
  // Without its server the till says so.
  apagar_servidor();
  auto sin = en_la_caja("imprimir_ticket", {{"ventaId", id}});
  ASSERT_FALSE(sin.has_value());
  EXPECT_NE(sin.error().texto().find("servidor"), std::string::npos) << sin.error().texto();
}

}  // namespace
}  // namespace pos

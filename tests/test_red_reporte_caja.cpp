// A client till keeps no drawer of its own: its closing report, as a PDF or
// on its ticket printer, is its drawer as the server keeps it, made by the
// server and saved or printed at the till. The server and the till here each
// have their own database, as on two machines.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/area.hpp"
#include "pdf/salida.hpp"
#include "printing/impresora.hpp"
#include "support/servidor_y_caja.hpp"
#include "test_pdf_herramientas.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

constexpr const char* kTokenReporteCaja = "tok-reporte-caja-123";
constexpr const char* kCajaDelReporte = "0123456789abcdef0123456789abcdef";
constexpr const char* kOtraCaja = "fedcba9876543210fedcba9876543210";

class RedReporteCajaTest : public test::ServidorYCajaTest {
 protected:
  RedReporteCajaTest() : ServidorYCajaTest(kTokenReporteCaja, kCajaDelReporte, {{"impresora", "Caja"}}) {}
  void SetUp() override {
    ServidorYCajaTest::SetUp();
    if (HasFatalFailure()) return;
    pdf::fijar_abridor_documentos(caja_, [this](const std::string& r) {
      abiertos_.push_back(r);
      return true;
    });
    impresora_ = std::make_shared<test::ImpresoraDeLaCaja>();
    impresion::fijar_servicio_impresion(caja_, impresora_);
  }
  void TearDown() override {
    ServidorYCajaTest::TearDown();
    pdf::fijar_abridor_documentos(caja_, nullptr);
    impresion::fijar_servicio_impresion(caja_, nullptr);
  }

  // A drawer of `terminal` opened with `inicial` and closed with its cash
  // counted at `contado`, its user signed in there; its id on the server.
  int64_t caja_cerrada_de(const std::string& terminal, double inicial, double contado) {
    EXPECT_EQ(en_el_servidor("iniciar_sesion", {{"pin", "8526"}}, terminal)["ok"], true);
    auto a = en_el_servidor("abrir_caja", {{"montoInicial", inicial}}, terminal);
    EXPECT_EQ(a["ok"], true) << a.dump();
    auto c = en_el_servidor("cerrar_caja", {{"montoReal", contado}, {"motivoDescuadre", "Faltan monedas"}}, terminal);
    EXPECT_EQ(c["ok"], true) << c.dump();
    return a["data"]["id"].get<int64_t>();
  }
  std::vector<std::string> abiertos_;
  std::shared_ptr<test::ImpresoraDeLaCaja> impresora_;
};

TEST_F(RedReporteCajaTest, ElReporteDeLaCajaEsElDeSuCajonEnElServidor) {
  const int64_t id = caja_cerrada_de(kCajaDelReporte, 37.25, 36.75);
  // Nothing of the drawer is kept at the till.
  EXPECT_EQ(caja_.db->lock()->scalar_i64("SELECT COUNT(*) FROM caja").value_or(-1), 0);

  auto r = en_la_caja("imprimir_reporte_caja_pdf", {{"cajaId", id}});
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  const std::filesystem::path ruta = r->get<std::string>();
  ASSERT_EQ(abiertos_.size(), 1u);
  EXPECT_EQ(abiertos_[0], ruta.string());
  // Saved at the till, among its own generated files.
  EXPECT_TRUE(ruta.string().starts_with(dir_caja_.path().string())) << ruta;
  const std::string texto = test_impresion::texto_pdf(ruta);
  EXPECT_NE(texto.find("37.25"), std::string::npos) << texto;
  EXPECT_NE(texto.find("36.75"), std::string::npos) << texto;
  // The very report the server makes of that drawer.
  auto servidor = reg_.invoke(ctx_, "obtener_reporte_caja", {{"cajaId", id}, {"formato", "PDF"}});
  ASSERT_TRUE(servidor.has_value()) << servidor.error().texto();
  const std::filesystem::path propio = dir_.path() / "servidor.pdf";
  auto bytes = decodificar_base64(servidor->get<std::string>());
  ASSERT_TRUE(bytes.has_value());
  test_impresion::escribir(propio, std::vector<uint8_t>(bytes->begin(), bytes->end()));
  EXPECT_EQ(test_impresion::texto_pdf(propio), texto);

  // The ticket goes to the till's own printer, with the server's figures.
  auto t = en_la_caja("imprimir_reporte_caja", {{"cajaId", id}, {"detallado", true}});
  ASSERT_TRUE(t.has_value()) << t.error().texto();
  EXPECT_EQ(*t, "Reporte de caja impreso correctamente");
  ASSERT_EQ(impresora_->trabajos.size(), 1u);
  auto ticket = reg_.invoke(ctx_, "obtener_reporte_caja", {{"cajaId", id}, {"formato", "TICKET"}, {"detallado", true}});
  ASSERT_TRUE(ticket.has_value()) << ticket.error().texto();
  auto esperado = decodificar_base64(ticket->get<std::string>());
  ASSERT_TRUE(esperado.has_value());
  EXPECT_EQ(std::string(impresora_->trabajos[0].begin(), impresora_->trabajos[0].end()), *esperado);
  EXPECT_NE(esperado->find("37.25"), std::string::npos);
}

// A till gets the report of its own drawer only: another till's is not
// found, asked by the till or by its page through the server; an open one
// is refused by the report's own rule; without its server the till says so.
TEST_F(RedReporteCajaTest, SoloSuCajonYSoloConElServidor) {
  const int64_t otra = caja_cerrada_de(kOtraCaja, 10, 10);
  const int64_t propia = caja_cerrada_de(kCajaDelReporte, 20, 20);
  for (const char* comando : {"imprimir_reporte_caja_pdf", "imprimir_reporte_caja"}) {
    SCOPED_TRACE(comando);
    auto r = en_la_caja(comando, {{"cajaId", otra}});
    ASSERT_FALSE(r.has_value()) << r->dump();
    EXPECT_EQ(r.error().texto(), "Caja no encontrada");
  }
  EXPECT_EQ(en_el_servidor("obtener_reporte_caja", {{"cajaId", otra}, {"formato", "PDF"}})["error"],
            "Caja no encontrada");
  EXPECT_EQ(en_el_servidor("obtener_reporte_caja", {{"cajaId", propia}, {"formato", "PDF"}})["ok"], true);
  EXPECT_TRUE(abiertos_.empty());
  EXPECT_TRUE(impresora_->trabajos.empty());

  // The same rule as the window's for a drawer still open.
  auto abrir = en_el_servidor("abrir_caja", {{"montoInicial", 20}});
  ASSERT_EQ(abrir["ok"], true) << abrir.dump();
  const int64_t abierta = en_el_servidor("obtener_caja_abierta", json::object())["data"]["id"].get<int64_t>();
  auto r = en_la_caja("imprimir_reporte_caja_pdf", {{"cajaId", abierta}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().texto(), err("imprimir_reporte_caja_pdf", {{"cajaId", abierta}}));

  apagar_servidor();
  // The cashier is signed in (the till keeps who its server named there):
  // without the server the till says the server's report cannot be had,
  // never that someone must sign in.
  for (const char* comando : {"imprimir_reporte_caja_pdf", "imprimir_reporte_caja"}) {
    SCOPED_TRACE(comando);
    auto sin = en_la_caja(comando, {{"cajaId", propia}});
    ASSERT_FALSE(sin.has_value());
    EXPECT_EQ(sin.error().texto(), "No se pudo obtener el reporte de caja del equipo servidor. Revise la conexión con el "
                                   "servidor e intente de nuevo.");
    EXPECT_NE(sin.error().tipo, TipoError::SinSesion);
  }
  EXPECT_TRUE(abiertos_.empty());
}

// Every command a till runs itself under the user signed in at it on its
// server, walked from the declarations: without its server the till says the
// server cannot be reached, never "Debe iniciar sesión" (nor a refusal kind
// that sends the page back to its sign-in screen).
TEST_F(RedReporteCajaTest, SinServidorCadaComandoDiceQueNoLoAlcanza) {
  ASSERT_EQ(en_el_servidor("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  apagar_servidor();
  int vistos = 0;
  for (const auto& nombre : reg_.names()) {
    const Necesidades* n = reg_.necesidades(nombre);
    ASSERT_NE(n, nullptr) << nombre;
    if (n->acceso == Acceso::Libre) continue;
    SCOPED_TRACE(nombre);
    auto r = admitir_necesidades(*n, caja_);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().texto(), kSinServidorParaLaSesion);
    EXPECT_NE(r.error().tipo, TipoError::SinSesion);
    ++vistos;
  }
  EXPECT_GT(vistos, 0);
}

// A till opens, moves and closes its own drawer on its server, as itself:
// never the window's drawer, never on the till's own database. Every command
// of the cash area, walked from the declarations, is one the server takes
// from a till, and the till never runs it on its own data (an opening, which
// may wait in the till's queue, is replayed there too).
TEST_F(RedReporteCajaTest, LaCajaCierraYMueveSuCajonEnElServidor) {
  for (const auto& nombre : reg_.names()) {
    if (reg_.area(nombre) != static_cast<int>(Area::Caja)) continue;
    SCOPED_TRACE(nombre);
    EXPECT_TRUE(reg_.de_red(nombre));
    if (reg_.rasgos(nombre).encolable) continue;
    EXPECT_TRUE(reg_.rasgos(nombre).solo_servidor);
    auto aqui = en_la_caja(nombre, json::object());
    ASSERT_FALSE(aqui.has_value());
    EXPECT_EQ(aqui.error().texto(), kTextoSoloServidor);
  }

  // The window's drawer, open on the server beside the till's.
  const int64_t ventana = ok("abrir_caja", {{"montoInicial", 100}})["id"].get<int64_t>();
  ASSERT_EQ(en_el_servidor("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  auto abierta = en_el_servidor("abrir_caja", {{"montoInicial", 50}});
  ASSERT_EQ(abierta["ok"], true) << abierta.dump();
  const int64_t propia = abierta["data"]["id"].get<int64_t>();
  ASSERT_NE(propia, ventana);

  struct Paso {
    const char* comando;
    json args;
  };
  const Paso pasos[] = {
      {"registrar_ingreso_caja", {{"monto", 10}, {"motivo", "Cambio en monedas"}}},
      {"registrar_retiro", {{"monto", 5.25}, {"motivo", "Pago de hielo"}, {"bancoId", nullptr}, {"referencia", nullptr}}},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.comando);
    auto r = en_el_servidor(p.comando, p.args);
    EXPECT_EQ(r["ok"], true) << r.dump();
  }
  auto movimientos = en_el_servidor("listar_retiros_caja", {{"cajaId", propia}});
  ASSERT_EQ(movimientos["ok"], true) << movimientos.dump();
  EXPECT_EQ(movimientos["data"].size(), 2u);
  EXPECT_EQ(en_el_servidor("obtener_caja_abierta", json::object())["data"]["monto_esperado"], 54.75);
  EXPECT_EQ(ok("obtener_caja_abierta")["monto_esperado"], 100);

  auto cierre = en_el_servidor("cerrar_caja", {{"montoReal", 54.75}});
  ASSERT_EQ(cierre["ok"], true) << cierre.dump();
  EXPECT_EQ(cierre["data"]["caja"]["id"], propia);
  EXPECT_EQ(cierre["data"]["caja"]["monto_esperado"], 54.75);
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + std::to_string(propia)), "CERRADA");
  EXPECT_EQ(sql_text("SELECT estado FROM caja WHERE id = " + std::to_string(ventana)), "ABIERTA");
  EXPECT_TRUE(en_el_servidor("obtener_caja_abierta", json::object())["data"].is_null());
  // Nothing of it is kept at the till, and its closing report is its drawer's.
  EXPECT_EQ(caja_.db->lock()->scalar_i64("SELECT COUNT(*) FROM caja").value_or(-1), 0);
  EXPECT_EQ(caja_.db->lock()->scalar_i64("SELECT COUNT(*) FROM retiros_caja").value_or(-1), 0);
  auto r = en_la_caja("imprimir_reporte_caja", {{"cajaId", propia}});
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  ASSERT_EQ(impresora_->trabajos.size(), 1u);
}

// The cash history and the inventory page of a client till read the
// server's drawers and movements, never the till's own empty database.
TEST_F(RedReporteCajaTest, HistorialDeCajaEInventarioSonLosDelServidor) {
  const int64_t id = caja_cerrada_de(kCajaDelReporte, 20, 20);
  producto_nuevo("Avena", 2.00, 12, 1);
  ASSERT_GT(sql_int("SELECT COUNT(*) FROM movimientos_inventario"), 0);
  struct Caso {
    const char* comando;
    json args;
  } casos[] = {
      {"listar_sesiones_caja", json::object()},
      {"listar_movimientos", json::object()},
      {"resumen_inventario", json::object()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto r = en_el_servidor(c.comando, c.args);
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["data"], ok(c.comando, c.args));
  }
  const auto sesiones = en_el_servidor("listar_sesiones_caja", json::object())["data"];
  ASSERT_EQ(sesiones.size(), 1u);
  EXPECT_EQ(sesiones[0]["id"], id);
  EXPECT_FALSE(en_el_servidor("listar_movimientos", json::object())["data"].empty());
  EXPECT_GT(en_el_servidor("resumen_inventario", json::object())["data"]["total_productos"].get<int64_t>(), 0);
}

}  // namespace
}  // namespace pos

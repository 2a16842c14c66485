// A client till keeps none of the shop's data: the exports its screens offer
// are the shop's, made by the server under the caller's own need, and land
// among the till's own generated files under the name the page chose. The
// server and the till here each have their own database, as on two machines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/archivos.hpp"
#include "platform/csv_exportado.hpp"
#include "platform/data_dir.hpp"
#include "red/exportacion_en_servidor.hpp"
#include "support/servidor_y_caja.hpp"
#include "usuarios/usuarios.hpp"
#include "util/credencial.hpp"
#include "util/imagen.hpp"

namespace pos {
namespace {

constexpr const char* kTokenExportaciones = "tok-exportaciones-123";
constexpr const char* kEstaCaja = "00112233445566778899aabbccddeeff";

using test::leer_archivo;

class RedExportacionesTest : public test::ServidorYCajaTest {
 protected:
  RedExportacionesTest() : ServidorYCajaTest(kTokenExportaciones, kEstaCaja) {}
  void SetUp() override {
    ServidorYCajaTest::SetUp();
    if (HasFatalFailure()) return;
    // The shop's day, on the server.
    sesion_admin();
    caja_abierta(0);
    agua_ = producto_nuevo("Agua Sin Gas", 1.25, 40);
    vender(pedido(json::array({linea(agua_, 3, 1.25)})));
    vender(pedido(json::array({linea(agua_, 1, 1.25)})));
    gasto_nuevo("Limpieza del local", 4.5);
    hoy_ = sql_text("SELECT date(fecha) FROM ventas LIMIT 1");
  }

  void entrar_en_la_caja(const std::string& pin) {
    auto r = en_el_servidor("iniciar_sesion", {{"pin", pin}});
    ASSERT_EQ(r["ok"], true) << r.dump();
  }
  std::filesystem::path generado_en_la_caja(const std::string& nombre) { return carpeta_generados(caja_.data_dir) / nombre; }
  std::filesystem::path generado_en_el_servidor(const std::string& nombre) {
    return carpeta_generados(ctx_.data_dir) / nombre;
  }

  std::string hoy_;
  int64_t agua_ = 0;
};

// Each export the till's screens write through its back end, as the page
// calls it there: the file at the till is the one the server's window writes
// of the same shop, and its reply is the window's.
TEST_F(RedExportacionesTest, LaCajaExportaLosDatosDelServidor) {
  entrar_en_la_caja("8526");
  struct Caso {
    std::string comando;
    json args;
    std::string contiene;  // a text of the server's data, for the text files
    std::string inicio;    // the file's first bytes, for the binary ones
  };
  const std::vector<Caso> casos = {
      {"exportar_reporte_ventas", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "csv"}}, "5.00", ""},
      {"exportar_reporte_ventas", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "xlsx"}}, "", "PK"},
      {"exportar_reporte_ventas", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "pdf"}}, "", "%PDF"},
      {"exportar_ventas_csv", {{"fechaInicio", hoy_}, {"fechaFin", hoy_}}, "3.75", ""},
      {"exportar_gastos_csv", {{"fechaInicio", hoy_}, {"fechaFin", hoy_}}, "Limpieza del local", ""},
      {"exportar_inventario_csv", json::object(), "Agua Sin Gas", ""},
      {"exportar_kardex_csv", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}}, "Agua Sin Gas", ""},
      {"exportar_kardex_multi", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "csv"}}, "Agua Sin Gas", ""},
      {"exportar_kardex_multi", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "pdf"}}, "", "%PDF"},
      {"exportar_inventario_xlsx", json::object(), "", "PK"},
      {"exportar_inventario_pdf", json::object(), "", "%PDF"},
      {"exportar_inventario_valorizado_csv", json::object(), "Agua Sin Gas", ""},
      {"exportar_valuacion_inventario", {{"formato", "csv"}}, "Agua Sin Gas", ""},
      {"exportar_productos_excel", json::object(), "", "PK"},
      {"exportar_plantilla_productos", json::object(), "", "PK"},
      {"exportar_clientes_excel", json::object(), "", "PK"},
      {"exportar_plantilla_clientes", json::object(), "", "PK"},
      {"exportar_compras", {{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "xlsx"}}, "", "PK"},
      {"exportar_cxp_por_proveedor", {{"formato", "pdf"}}, "", "%PDF"},
  };
  // Every export registered as one is made so, and none is asked of the
  // server by the page itself: the till's back end writes its file.
  for (const auto& nombre : exportaciones_registradas()) {
    EXPECT_TRUE(std::any_of(casos.begin(), casos.end(), [&](const Caso& c) { return c.comando == nombre; }))
        << nombre << " no está en la tabla";
    EXPECT_FALSE(reg_.de_red(nombre)) << nombre;
  }
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando + " " + c.args.dump());
    const std::string nombre = "export-" + std::to_string(++n) + ".dat";
    json args = c.args;
    args["ruta"] = nombre;
    auto r = en_la_caja(c.comando, args);
    ASSERT_TRUE(r.has_value()) << r.error().texto();
    const std::string archivo = leer_archivo(generado_en_la_caja(nombre));
    ASSERT_FALSE(archivo.empty());
    // The server kept no file of the till's export.
    EXPECT_FALSE(std::filesystem::exists(generado_en_el_servidor(nombre)));
    auto ventana = reg_.invoke(ctx_, c.comando, args);
    ASSERT_TRUE(ventana.has_value()) << ventana.error().texto();
    EXPECT_EQ(*r, *ventana);
    if (!c.contiene.empty()) {
      EXPECT_NE(archivo.find(c.contiene), std::string::npos) << archivo;
      EXPECT_EQ(archivo, leer_archivo(generado_en_el_servidor(nombre)));
    } else {
      EXPECT_TRUE(archivo.starts_with(c.inicio));
    }
  }
  // Nothing of the exports is left among the server's generated files but
  // the window's own.
  int del_servidor = 0;
  for (const auto& e : std::filesystem::directory_iterator(carpeta_generados(ctx_.data_dir)))
    if (e.path().filename() == ".autores") continue;  // who wrote each file, beside them
    else if (e.path().filename().string().starts_with("export-")) ++del_servidor;
    else ADD_FAILURE() << e.path();
  EXPECT_EQ(del_servidor, static_cast<int>(casos.size()));
}

// An export the server makes for the till tells the till's page how far it
// has gone, as the server's own window is told, and "Cancelar" at the till
// stops it on the server: no file at the till, none left at the server.
TEST_F(RedExportacionesTest, LaExportacionDeLaCajaMuestraSuAvanceYSePuedeCancelar) {
  entrar_en_la_caja("8526");
  // Enough pages that drawing them takes the server a few looks from the till.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
INSERT INTO ventas (numero, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado, tipo_documento,
                    usuario, caja_id)
SELECT 'L-' || i, (SELECT fecha FROM ventas LIMIT 1), 2, 0, 2, 'EFECTIVO', 2, 'COMPLETADA', 'NOTA_VENTA',
       'ADMINISTRADOR', (SELECT MAX(id) FROM caja) FROM n)");
  // The report's rows and its row of totals.
  const int64_t filas = sql_int("SELECT COUNT(*) FROM ventas") + 1;
  const json args{{"fechaDesde", hoy_}, {"fechaHasta", hoy_}, {"formato", "pdf"}, {"ruta", "ventas-largo.pdf"}};
  std::mutex mu;
  std::vector<json> avisos;
  bool cancelar = false;
  caja_.emit = [&](const std::string& ev, const json& p) {
    if (ev != kEventoProgresoExportacion || p["ruta"] != args["ruta"]) return;
    std::lock_guard l(mu);
    avisos.push_back(p);
    // Stopped at the till's first notice, which comes before the server is
    // even asked: however fast or slow the server then is, the stop holds.
    if (cancelar && avisos.size() == 1) reg_.invoke(caja_, "cancelar_exportacion", {{"ruta", args["ruta"]}});
  };
  auto r = en_la_caja("exportar_reporte_ventas", args);
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  EXPECT_TRUE(leer_archivo(generado_en_la_caja("ventas-largo.pdf")).starts_with("%PDF"));
  {
    std::lock_guard l(mu);
    ASSERT_GE(avisos.size(), 2u);
    EXPECT_EQ(avisos.front()["escritas"], 0);
    for (size_t i = 1; i < avisos.size(); ++i) {
      EXPECT_GE(avisos[i]["escritas"], avisos[i - 1]["escritas"]);
      EXPECT_EQ(avisos[i]["total"], filas) << avisos[i].dump();
    }
    EXPECT_GT(avisos.back()["escritas"].get<int64_t>(), 0);
    avisos.clear();
  }

  std::filesystem::remove(generado_en_la_caja("ventas-largo.pdf"));
  cancelar = true;
  auto cancelada = en_la_caja("exportar_reporte_ventas", args);
  ASSERT_FALSE(cancelada.has_value());
  EXPECT_EQ(cancelada.error().texto(), kExportacionCancelada);
  EXPECT_FALSE(std::filesystem::exists(generado_en_la_caja("ventas-largo.pdf")));
  for (const auto& e : std::filesystem::directory_iterator(carpeta_generados(ctx_.data_dir)))
    EXPECT_FALSE(e.path().filename().string().starts_with("exportacion-terminal-")) << e.path();
  {
    std::lock_guard l(mu);
    EXPECT_LT(avisos.back()["escritas"].get<int64_t>(), filas);
    avisos.clear();
  }

  // Stopped the moment it is asked at the till, before any notice: the stop
  // is kept for it and the till keeps no file either.
  cancelar = false;
  caja_.servicio<ExportacionesCanceladas>().al_pedir([&](const std::string& ruta) {
    if (ruta == args["ruta"]) reg_.invoke(caja_, "cancelar_exportacion", {{"ruta", ruta}});
  });
  auto al_pedirla = en_la_caja("exportar_reporte_ventas", args);
  caja_.servicio<ExportacionesCanceladas>().al_pedir(nullptr);
  ASSERT_FALSE(al_pedirla.has_value());
  EXPECT_EQ(al_pedirla.error().texto(), kExportacionCancelada);
  EXPECT_FALSE(std::filesystem::exists(generado_en_la_caja("ventas-largo.pdf")));
  for (const auto& e : std::filesystem::directory_iterator(carpeta_generados(ctx_.data_dir)))
    EXPECT_FALSE(e.path().filename().string().starts_with("exportacion-terminal-")) << e.path();
  // The next export of the name is not stopped by them.
  caja_.emit = nullptr;
  ASSERT_TRUE(en_la_caja("exportar_reporte_ventas", args).has_value());
  EXPECT_TRUE(leer_archivo(generado_en_la_caja("ventas-largo.pdf")).starts_with("%PDF"));
}

// The server asks the export's own need of the user signed in at the till;
// it makes only the exports it knows as such; a name with folders is refused
// at the till before the server is asked; without its server the till says so.
TEST_F(RedExportacionesTest, LaNecesidadEsLaDeLaExportacion) {
  usuario_nuevo("Cajera", "4321");
  entrar_en_la_caja("4321");
  const json ventas = {{"fechaInicio", hoy_}, {"fechaFin", hoy_}, {"ruta", "ventas.csv"}};
  auto r = en_la_caja("exportar_ventas_csv", ventas);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().texto(), "No tiene permiso para exportar las ventas");
  EXPECT_FALSE(std::filesystem::exists(generado_en_la_caja("ventas.csv")));
  auto directa = en_el_servidor("obtener_exportacion", {{"comando", "exportar_ventas_csv"}, {"args", ventas}});
  EXPECT_EQ(directa["error"], "No tiene permiso para exportar las ventas") << directa.dump();

  entrar_en_la_caja("8526");
  for (const char* comando : {"anular_venta", "guardar_archivo_texto", "no_existe"}) {
    auto otra = en_el_servidor("obtener_exportacion", {{"comando", comando}, {"args", {{"ruta", "x.txt"}}}});
    EXPECT_EQ(otra["error"], std::string("Exportación no disponible: ") + comando) << otra.dump();
  }
  auto carpeta = en_la_caja("exportar_ventas_csv", {{"fechaInicio", hoy_}, {"fechaFin", hoy_}, {"ruta", "../v.csv"}});
  ASSERT_FALSE(carpeta.has_value());
  EXPECT_EQ(carpeta.error().texto(), err("exportar_ventas_csv", {{"fechaInicio", hoy_}, {"fechaFin", hoy_}, {"ruta", "../v.csv"}}));

  apagar_servidor();
  auto sin = en_la_caja("exportar_ventas_csv", ventas);
  ASSERT_FALSE(sin.has_value());
  EXPECT_FALSE(std::filesystem::exists(generado_en_la_caja("ventas.csv")));
}

}  // namespace
}  // namespace pos

// A client terminal's offline database: its queue, its product cache and its
// reserved numbers; and the server's reservation of number blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "red/offline_db.hpp"
#include "support/tienda.hpp"

namespace pos {
namespace {

class RedOfflineTest : public test::TiendaTest {
 protected:
  void SetUp() override { abrir(); }
  void abrir() { ctx_.offline = abrir_offline_db_en(dir_.path() / "offline.db"); }
};

TEST_F(RedOfflineTest, SinBaseOfflineCadaComandoLoDice) {
  ctx_.offline.reset();
  for (auto [n, a] : std::vector<std::pair<std::string, json>>{
           {"contar_cola_offline", json::object()},
           {"listar_cola_offline", json::object()},
           {"encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", "{}"}}},
           {"buscar_productos_offline", {{"termino", ""}}},
           {"obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}},
           {"sincronizar_cache_productos", {{"productosJson", "[]"}}}})
    EXPECT_EQ(err(n, a), "Base de datos offline no disponible") << n;
}

TEST_F(RedOfflineTest, LaColaGuardaLaClaveYMuestraLosRechazos) {
  EXPECT_EQ(ok("contar_cola_offline"), 0);
  int64_t a = ok("encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", R"({"venta":{}})"},
                                       {"clave", "clave-primer-intento"}});
  int64_t b = ok("encolar_operacion", {{"comando", "abrir_caja"}, {"paramsJson", R"({"montoInicial":5})"}});
  EXPECT_LT(a, b);
  auto lista = ok("listar_cola_offline");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["clave"], "clave-primer-intento");
  EXPECT_EQ(lista[0]["estado"], "PENDIENTE");
  EXPECT_EQ(lista[0]["intentos"], 0);
  EXPECT_TRUE(lista[0]["ultimo_error"].is_null());
  // A key is made for an operation queued without one, and kept.
  EXPECT_EQ(lista[1]["clave"].get<std::string>().size(), 32u);

  // Refused: still listed and counted, with the server's reason, never sent.
  ok("marcar_operacion_error", {{"id", a}, {"error", "Debe abrir la caja antes de realizar ventas"}});
  lista = ok("listar_cola_offline");
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0]["estado"], "ERROR");
  EXPECT_EQ(lista[0]["intentos"], 1);
  EXPECT_EQ(lista[0]["ultimo_error"], "Debe abrir la caja antes de realizar ventas");
  EXPECT_EQ(ok("contar_cola_offline"), 2);

  // Retried with the same key, or discarded.
  ok("reintentar_operacion_offline", {{"id", a}});
  lista = ok("listar_cola_offline");
  EXPECT_EQ(lista[0]["estado"], "PENDIENTE");
  EXPECT_EQ(lista[0]["clave"], "clave-primer-intento");
  EXPECT_NE(err("reintentar_operacion_offline", {{"id", a}}), "");
  EXPECT_NE(err("descartar_operacion_offline", {{"id", a}}), "");
  ok("marcar_operacion_error", {{"id", a}, {"error", "otra vez"}});
  ok("descartar_operacion_offline", {{"id", a}});
  ok("marcar_operacion_enviada", {{"id", b}});
  EXPECT_EQ(ok("contar_cola_offline"), 0);
  EXPECT_TRUE(ok("listar_cola_offline").empty());
  ok("marcar_operacion_enviada", {{"id", 999}});
}

// What the server cannot replay is never queued.
TEST_F(RedOfflineTest, LoQueElServidorNoRepiteNoSeEncola) {
  for (std::string n : {"crear_gasto", "registrar_pago_cuenta", "cerrar_caja", "anular_venta"}) {
    auto e = err("encolar_operacion", {{"comando", n}, {"paramsJson", "{}"}});
    EXPECT_NE(e.find("necesita conexión con el servidor"), std::string::npos) << n << ": " << e;
  }
  EXPECT_NE(err("encolar_operacion", {{"comando", "registrar_venta"}, {"paramsJson", "[1]"}}), "");
  EXPECT_EQ(ok("contar_cola_offline"), 0);
}

TEST_F(RedOfflineTest, LaCacheSeReemplazaEnteraYCuentaLoEscrito) {
  auto lista = json::array({
      {{"id", 1}, {"codigo", "A1"}, {"codigo_barras", "7790001"}, {"nombre", "Arroz"}, {"precio_venta", 1.25},
       {"iva_porcentaje", 15}, {"stock_actual", 4}, {"stock_minimo", 1}, {"categoria_nombre", "Granos"}},
      {{"id", 1}, {"nombre", "Repetido"}},
      {{"id", 2}, {"nombre", "Azúcar"}, {"precio_venta", "no es número"}},
  });
  EXPECT_EQ(ok("sincronizar_cache_productos", {{"productosJson", lista.dump()}}), 2);
  auto r = ok("buscar_productos_offline", {{"termino", "7790"}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["nombre"], "Arroz");
  EXPECT_DOUBLE_EQ(r[0]["precio_venta"].get<double>(), 1.25);
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", ""}}).size(), 2u);
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", "azú"}})[0]["precio_venta"], 0.0);

  auto e = err("sincronizar_cache_productos", {{"productosJson", "{roto"}});
  EXPECT_TRUE(e.starts_with("Error parseando productos: ")) << e;
  EXPECT_EQ(ok("buscar_productos_offline", {{"termino", ""}}).size(), 2u);
  EXPECT_EQ(ok("sincronizar_cache_productos", {{"productosJson", "[]"}}), 0);
  EXPECT_TRUE(ok("buscar_productos_offline", {{"termino", ""}}).empty());
}

TEST_F(RedOfflineTest, NumerosReservadosSeUsanEnOrdenYSeConservan) {
  EXPECT_EQ(err("obtener_secuencial_offline", {{"tipoDocumento", "FACTURA"}}),
            "No hay secuenciales reservados para FACTURA");
  EXPECT_TRUE(ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}}).is_null());
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 101}, {"hasta", 103}});
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 101);
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 102);

  // A restart keeps what is left; a new block is not taken over it.
  ctx_.offline.reset();
  abrir();
  auto estado = ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}});
  EXPECT_EQ(estado["actual"], 103);
  EXPECT_EQ(estado["restantes"], 1);
  EXPECT_NE(err("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 151}, {"hasta", 200}}),
            "");
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 103);
  EXPECT_EQ(err("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}),
            "Se agotaron los secuenciales reservados. Reconecte al servidor.");
  EXPECT_EQ(ok("estado_secuenciales_offline", {{"tipoDocumento", "NOTA_VENTA"}})["restantes"], 0);
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 151}, {"hasta", 200}});
  EXPECT_EQ(ok("obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}}), 151);
}

TEST_F(RedOfflineTest, NumerosReservadosNuncaSeRepitenEntreHilos) {
  ok("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 1}, {"hasta", 200}});
  std::vector<std::vector<int64_t>> vistos(8);
  std::vector<std::thread> hilos;
  for (size_t h = 0; h < vistos.size(); ++h)
    hilos.emplace_back([&, h] {
      for (int i = 0; i < 25; ++i) {
        Context c = ctx_;
        auto r = reg_.invoke(c, "obtener_secuencial_offline", {{"tipoDocumento", "NOTA_VENTA"}});
        if (r) vistos[h].push_back(r->get<int64_t>());
      }
    });
  for (auto& t : hilos) t.join();
  std::set<int64_t> todos;
  size_t n = 0;
  for (const auto& v : vistos) {
    n += v.size();
    todos.insert(v.begin(), v.end());
  }
  EXPECT_EQ(n, 200u);
  EXPECT_EQ(todos.size(), 200u);
  EXPECT_EQ(*todos.begin(), 1);
  EXPECT_EQ(*todos.rbegin(), 200);
}

// The server hands out consecutive blocks and numbers its own sales after them.
TEST_F(RedOfflineTest, ElServidorReservaBloquesSinSolaparse) {
  json args = {{"establecimiento", "001"}, {"puntoEmision", "002"}, {"tipoDocumento", "NOTA_VENTA"}, {"cantidad", 50}};
  EXPECT_EQ(ok("reservar_secuenciales", args), (json{{"desde", 1}, {"hasta", 50}}));
  EXPECT_EQ(ok("reservar_secuenciales", args), (json{{"desde", 51}, {"hasta", 100}}));
  args["cantidad"] = 0;
  EXPECT_EQ(ok("reservar_secuenciales", args), (json{{"desde", 101}, {"hasta", 100}}));
  args["cantidad"] = -5;
  EXPECT_NE(err("reservar_secuenciales", args), "");
  args["cantidad"] = 50.0;
  EXPECT_NE(err("reservar_secuenciales", args).find("cantidad"), std::string::npos);
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE punto_emision_codigo = '002' AND tipo_documento = "
                    "'NOTA_VENTA'"),
            101);

  args["cantidad"] = 10;
  std::vector<json> bloques(8);
  std::vector<std::thread> hilos;
  for (size_t i = 0; i < bloques.size(); ++i)
    hilos.emplace_back([&, i] {
      Context c = ctx_;
      bloques[i] = *reg_.invoke(c, "reservar_secuenciales", args);
    });
  for (auto& t : hilos) t.join();
  std::set<int64_t> numeros;
  for (const auto& b : bloques)
    for (int64_t n = b["desde"]; n <= b["hasta"].get<int64_t>(); ++n) numeros.insert(n);
  EXPECT_EQ(numeros.size(), 80u);
  EXPECT_EQ(*numeros.begin(), 101);
}

}  // namespace
}  // namespace pos

// One cart sold through every road a sale takes: the window's screen
// (registrar_venta with the lines as the screen sends them), a till of the
// shop's network and a phone. Prices with VAT included charge quantity x
// shelf price, rounded once, each rate's VAT is its base x rate with half
// cents rounding up, and each road stores the same amounts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/movil.hpp"

namespace pos {
namespace {

class VentaCanalesTest : public test::MovilTest {
 protected:
  // The amounts of a stored sale and its lines, without what differs between
  // two sales of the same cart (ids, number, time, user, drawer).
  json importes(int64_t id) {
    auto c = ctx_.db->lock();
    json out;
    auto st = c->prepare("SELECT subtotal_sin_iva, subtotal_con_iva, descuento, iva, total FROM ventas WHERE id = ?1");
    st.bind_all(id);
    EXPECT_TRUE(st.step());
    for (int i = 0; i < st.columns(); ++i) out["venta"].push_back(st.num(i));
    auto ls = c->prepare(R"(SELECT producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal
        FROM venta_detalles WHERE venta_id = ?1 ORDER BY id)");
    ls.bind_all(id);
    while (ls.step()) {
      json l = json::array();
      for (int i = 0; i < ls.columns(); ++i) l.push_back(ls.num(i));
      out["lineas"].push_back(l);
    }
    return out;
  }
};

TEST_F(VentaCanalesTest, ElMismoCarritoGuardaLosMismosImportesEnVentanaTerminalYTelefono) {
  sesion_admin();
  caja_abierta(0);
  const json con_iva = {{"iva_porcentaje", 15.0}, {"incluye_iva", true}};
  const int64_t cuaderno = producto_nuevo("Cuaderno", 2.50, 1000, 1, con_iva);
  const int64_t chicle = producto_nuevo("Chicle", 0.35, 1000, 0.1, con_iva);
  const int64_t galleta = producto_nuevo("Galleta", 0.99, 1000, 0.5, con_iva);
  const int64_t aceite = producto_nuevo("Aceite", 8.50, 1000, 5, {{"iva_porcentaje", 15.0}});
  // The lines as the sale screen sends them: a price with VAT net of it to
  // six decimals, any other to the cent.
  const json venta = pedido(json::array({linea(cuaderno, 100, 2.173913, 15), linea(chicle, 100, 0.304348, 15),
                                         linea(galleta, 10, 0.86087, 15), linea(aceite, 1, 8.50, 15)}),
                            "EFECTIVO", 400);

  struct Esperado {
    double base, iva;
  };
  // Quantity x shelf price: 250.00, 35.00 and 9.90, plus 8.50 with its VAT
  // (9.78): the rate's amount with VAT is 304.68, what the shelf says, and
  // its base 264.94 the one whose VAT (39.74) gives it back, shared among the
  // shelf lines in proportion to what each charges. Line by line, 35.00 alone
  // has no such base (30.43 + 4.56 is 34.99).
  const Esperado lineas[] = {{217.40, 32.61}, {30.43, 4.56}, {8.61, 1.29}, {8.50, 1.28}};

  const int64_t ventana = vender_id(venta);

  Context terminal = ctx_;
  terminal.sesion = std::make_shared<SesionState>();
  terminal.sesion->set(ctx_.sesion->get());
  terminal.llamante = Llamante::Terminal;
  auto r = reg_.invoke(terminal, "registrar_venta", {{"venta", venta}});
  ASSERT_TRUE(r) << r.error();
  const int64_t de_terminal = (*r)["venta"]["id"].get<int64_t>();

  const std::string token = telefono("Vendedora", R"({"vende_piso":true,"cobra_caja":true})");
  auto [estado, cuerpo] = post(token, "/api/v1/app/ventas", venta);
  ASSERT_EQ(estado, 200) << cuerpo.dump();
  const int64_t de_telefono = cuerpo["resultado"]["venta"]["id"].get<int64_t>();

  const json guardada = importes(ventana);
  ASSERT_EQ(guardada["lineas"].size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(guardada["lineas"][i][5].get<double>(), lineas[i].base);
  }
  // subtotal_sin_iva, subtotal_con_iva, descuento, iva, total
  EXPECT_EQ(guardada["venta"], json({0.0, 264.94, 0.0, 39.74, 304.68}));
  EXPECT_EQ(importes(de_terminal), guardada);
  EXPECT_EQ(importes(de_telefono), guardada);
}


// A product told by serial is refused without its serial, with the same
// text, at the window, a till and a phone, and each road sells the serial it
// names; before, every road sold it without one.
TEST_F(VentaCanalesTest, UnProductoConSerieSeVendePorSuSerieEnCadaCamino) {
  sesion_admin();
  caja_abierta(0);
  const int64_t celular = producto_nuevo("Celular", 100, 0, 60, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", celular}, {"seriales", {"IMEI-1", "IMEI-2", "IMEI-3"}}});
  const auto venta = [&](const json& series) {
    json l = linea(celular, 1, 100);
    if (!series.is_null()) l["series"] = series;
    return pedido(json::array({l}));
  };
  const std::string sin_serie = "'Celular' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0.";

  Context terminal = ctx_;
  terminal.sesion = std::make_shared<SesionState>();
  terminal.sesion->set(ctx_.sesion->get());
  terminal.llamante = Llamante::Terminal;
  const std::string token = telefono("Vendedora", R"({"vende_piso":true,"cobra_caja":true})");
  struct Camino {
    const char* nombre;
    std::function<std::pair<std::string, int64_t>(const json&)> vender;  // refusal text, or the sale's id
  };
  const auto por_registro = [&](Context& c) {
    return [&](const json& v) -> std::pair<std::string, int64_t> {
      auto r = reg_.invoke(c, "registrar_venta", {{"venta", v}});
      if (!r) return {r.error().texto(), 0};
      return {"", (*r)["venta"]["id"].get<int64_t>()};
    };
  };
  const std::vector<Camino> caminos = {
      {"ventana", por_registro(ctx_)},
      {"terminal", por_registro(terminal)},
      {"teléfono",
       [&](const json& v) -> std::pair<std::string, int64_t> {
         auto [estado, cuerpo] = post(token, "/api/v1/app/ventas", v);
         if (estado != 200) return {cuerpo.value("error", cuerpo.dump()), 0};
         return {"", cuerpo["resultado"]["venta"]["id"].get<int64_t>()};
       }},
  };
  int n = 0;
  for (const auto& c : caminos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(c.vender(venta(nullptr)).first, sin_serie);
    const std::string serial = "IMEI-" + std::to_string(++n);
    auto [error, id] = c.vender(venta(json::array({serial})));
    ASSERT_EQ(error, "");
    EXPECT_EQ(sql_int("SELECT venta_id FROM numeros_serie WHERE serial = '" + serial + "' AND estado = 'VENDIDO'"), id);
    EXPECT_EQ(c.vender(venta(json::array({serial}))).first, "La serie " + serial + " de 'Celular' ya fue vendida.");
  }
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(celular)), 0);
}

}  // namespace
}  // namespace pos

// One cart sold through every road a sale takes: the window's screen
// (registrar_venta with the lines as the screen sends them), a till of the
// shop's network and a phone. Prices with VAT included charge quantity x
// shelf price, rounded once, and half cents of VAT round up; each road stores
// the same amounts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
  // Quantity x shelf price: 250.00, 35.00 (no base has a VAT that gives it
  // back: 35.00 over 1.15 is 30.43 and the VAT the rest, 4.57, a cent above
  // 15 % of 30.43), 9.90, and 8.50 + its 1.275 of VAT.
  const Esperado lineas[] = {{217.39, 32.61}, {30.43, 4.57}, {8.61, 1.29}, {8.50, 1.28}};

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
  EXPECT_EQ(guardada["venta"], json({0.0, 264.93, 0.0, 39.75, 304.68}));
  EXPECT_EQ(importes(de_terminal), guardada);
  EXPECT_EQ(importes(de_telefono), guardada);
}

// One validation for every road: what a cashier may not set (a discount the
// payment method does not give, a price that is not the catalogue's) is
// refused at the window as at a till (its invoke route) and at a phone, and
// what the catalogue prices passes on all three.
TEST_F(VentaCanalesTest, LasReglasDeLaVentaSonLasMismasEnVentanaTerminalYTelefono) {
  sesion_admin();
  caja_abierta(0);
  const int64_t galleta = producto_nuevo("Galletas surtidas", 11.50, 1000, 5);
  // A till of the shop's network on its own port, with its token.
  ServidorLan lan(ctx_, reg_, TokenRed::de_texto("tok-caja-red"));
  auto puerto = lan.escuchar("127.0.0.1", 0);
  ASSERT_TRUE(puerto) << puerto.error().texto();
  std::thread hilo([&] { lan.servir(); });
  struct Parada {
    ServidorLan& s;
    std::thread& h;
    ~Parada() {
      s.detener();
      if (h.joinable()) h.join();
    }
  } parada{lan, hilo};
  const std::string terminal = "00112233445566778899aabbccddeeff";
  auto invocar = [&](const std::string& comando, const json& args) {
    HttpPeticion p;
    p.metodo = "POST";
    p.url = "http://127.0.0.1:" + std::to_string(*puerto) + "/api/v1/invoke";
    p.cabeceras = {{"Content-Type", "application/json"},
                   {"Authorization", "Bearer tok-caja-red"},
                   {kCabeceraTerminal, terminal}};
    p.cuerpo = json{{"command", comando}, {"args", args}}.dump();
    auto r = http_request(p);
    EXPECT_TRUE(r.ok) << r.error;
    return json::parse(r.cuerpo, nullptr, false);
  };

  // The same cashier, without permissions, at the window, at the till and on
  // a phone (where "vende_piso" lets her sign in and opens nothing more).
  const std::string permisos = R"({"vende_piso":true})";
  const std::string token = telefono("Cajera sin permisos", permisos);
  const int64_t id = sql_int("SELECT id FROM usuarios WHERE nombre = 'Cajera sin permisos'");
  ASSERT_EQ(invocar("iniciar_sesion", {{"pin", pin_de_["Cajera sin permisos"]}})["ok"], true);
  ASSERT_EQ(invocar("abrir_caja", {{"montoInicial", 0}})["ok"], true);
  sesion_como(id, "Cajera sin permisos", "CAJERO", permisos);

  // Each road: the sale's error text, or "" when it was stored.
  struct Camino {
    const char* nombre;
    std::function<std::string(const json&)> vender;
  };
  const std::vector<Camino> caminos = {
      {"ventana",
       [&](const json& v) {
         auto r = invoke("registrar_venta", {{"venta", v}});
         return r ? std::string() : r.error().texto();
       }},
      {"terminal",
       [&](const json& v) {
         json r = invocar("registrar_venta", {{"venta", v}});
         return r.value("ok", false) ? std::string() : r.value("error", std::string("?"));
       }},
      {"teléfono",
       [&](const json& v) {
         auto [estado, r] = post(token, "/api/v1/app/ventas", v);
         return estado == 200 ? std::string() : r.value("error", std::string("?"));
       }},
  };
  struct Caso {
    const char* nombre;
    json venta;
    const char* rechazo;  // nullptr: the sale is stored
  };
  const std::vector<Caso> casos = {
      {"descuento de la venta que la forma de pago no da", pedido(json::array({linea(galleta, 1, 11.50)}), "EFECTIVO", 0, 10),
       "no es el que da la forma de pago"},
      {"precio de una diezmilésima", pedido(json::array({linea(galleta, 1, 0.0001)})),
       "no tiene permiso para cambiar precios"},
      {"descuento de línea sin permiso", pedido(json::array({linea(galleta, 1, 11.50, 0, 10)})),
       "no tiene permiso para aplicar descuentos"},
      {"el precio del catálogo", pedido(json::array({linea(galleta, 1, 11.50)})), nullptr},
  };
  for (const auto& c : casos)
    for (const auto& k : caminos) {
      SCOPED_TRACE(std::string(c.nombre) + " en " + k.nombre);
      const int64_t antes = sql_int("SELECT COUNT(*) FROM ventas");
      const std::string error = k.vender(c.venta);
      if (c.rechazo) {
        EXPECT_NE(error.find(c.rechazo), std::string::npos) << error;
        EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), antes);
      } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), antes + 1);
        EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas ORDER BY id DESC LIMIT 1"), 11.50);
      }
    }
}

}  // namespace
}  // namespace pos

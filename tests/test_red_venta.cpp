// A sale sent by a till of the shop's network is priced here as the sale
// screen prices it: a legitimate sale from a till is stored exactly as the
// same sale made at this installation's own screen; figures the till's user
// could not have set are refused.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/tienda.hpp"

namespace pos {
namespace {

class RedVentaTest : public test::TiendaTest {
 protected:
  void SetUp() override {
    red_ = ctx_;
    red_.sesion = std::make_shared<SesionState>();
    red_.llamante = Llamante::Terminal;
    // A till on this machine (the administrator keeps the first PIN, which
    // approves nothing from another machine).
    red_.direccion = "127.0.0.1";
    sesion_admin();
    caja_abierta(0);
  }

  // A cashier with `permisos`, signed in at the window and at the till.
  void cajero(const std::string& permisos) {
    static int n = 0;
    const std::string nombre = "Cajero " + std::to_string(++n);
    const std::string pin = std::to_string(4100 + n);
    sesion_admin();
    int64_t id = usuario_nuevo(nombre, pin, "CAJERO", permisos);
    sesion_como(id, nombre, "CAJERO", permisos);
    red_.sesion->set(SesionActiva{id, nombre, "CAJERO", permisos});
  }

  Result<json> vender_en_red(const json& venta) { return reg_.invoke(red_, "registrar_venta", {{"venta", venta}}); }
  // The same sale with the PIN an administrator typed at the till.
  Result<json> vender_en_red(const json& venta, const std::string& pin) {
    return reg_.invoke(red_, "registrar_venta", {{"venta", venta}, {"pinSupervisor", pin}});
  }

  // The stored sale and its lines, without what differs between two sales
  // of the same content (ids, number, time, drawer).
  json guardada(int64_t id) {
    auto c = ctx_.db->lock();
    json out;
    auto st = c->prepare(R"(SELECT cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total, forma_pago,
        monto_recibido, cambio, estado, tipo_documento, observacion, usuario, usuario_id FROM ventas WHERE id = ?1)");
    st.bind_all(id);
    EXPECT_TRUE(st.step());
    for (int i = 0; i < st.columns(); ++i) out["venta"].push_back(st.is_null(i) ? "NULL" : st.text(i));
    auto ls = c->prepare(R"(SELECT producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal,
        unidad_id, unidad_nombre, factor_unidad FROM venta_detalles WHERE venta_id = ?1 ORDER BY id)");
    ls.bind_all(id);
    while (ls.step()) {
      json l = json::array();
      for (int i = 0; i < ls.columns(); ++i) l.push_back(ls.is_null(i) ? "NULL" : ls.text(i));
      out["lineas"].push_back(l);
    }
    return out;
  }

  Context red_;

 public:
  // What the cases of a table build their shop with: the owner's work, done
  // as the administrator whoever is signed in for the sale.
  template <class F>
  auto como_admin(F f) {
    auto quien = ctx_.sesion->get();
    sesion_admin();
    auto r = f();
    ctx_.sesion->set(quien);
    return r;
  }
  int64_t producto_nuevo_publico(const std::string& nombre, double precio, double stock = 100, double costo = 1,
                                 const json& extra = json::object()) {
    return como_admin([&] { return producto_nuevo(nombre, precio, stock, costo, extra); });
  }
  void configurar_publico(const json& ajustes) {
    como_admin([&] {
      configurar(ajustes);
      return true;
    });
  }
  // A unit the product is sold in (guardar_unidades_producto). Its id.
  int64_t unidad_nueva(int64_t producto, const std::string& nombre, double factor, double precio) {
    return como_admin([&] {
      ok("guardar_unidades_producto",
         {{"productoId", producto}, {"unidades", {{{"nombre", nombre}, {"factor", factor}, {"precio", precio}}}}});
      return ok("listar_unidades_producto", {{"productoId", producto}})[0]["id"].get<int64_t>();
    });
  }
  // A price list with the product's price in it. Its id.
  int64_t lista_con_precio(const std::string& nombre, int64_t producto, double precio) {
    return como_admin([&] {
      int64_t lista =
          ok("crear_lista_precio", {{"lista", {{"nombre", nombre}, {"es_default", false}, {"activo", true}}}})
              .get<int64_t>();
      ok("guardar_precios_producto",
         {{"productoId", producto},
          {"precios", {{{"lista_precio_id", lista}, {"producto_id", producto}, {"precio", precio}}}}});
      return lista;
    });
  }
  int64_t cliente_con_lista(const std::string& nombre, int64_t lista) {
    return como_admin([&] { return cliente_nuevo(nombre, "", {{"lista_precio_id", lista}}); });
  }
};

// Each case builds its shop and answers the sale as the screen sends it.
struct Caso {
  const char* nombre;
  std::string permisos;
  std::function<json(RedVentaTest&)> preparar;
};

TEST_F(RedVentaTest, UnaVentaLegitimaSeGuardaIgualDesdeLaTerminalQueDesdeLaPantalla) {
  std::vector<Caso> casos = {
      {"producto simple", "{}",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Lapiz", 2.5);
         return pedido(json::array({linea(p, 2, 2.5)}), "EFECTIVO", 10);
       }},
      {"precio con IVA incluido", "{}",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Cuaderno", 11.5, 100, 1, {{"iva_porcentaje", 15.0}, {"incluye_iva", true}});
         // The screen sends the price net of VAT.
         return pedido(json::array({linea(p, 3, 10.0, 15)}), "EFECTIVO", 40);
       }},
      {"presentacion por caja", "{}",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Huevo", 0.15, 500);
         int64_t u = t.unidad_nueva(p, "Cubeta", 30, 4.2);
         json l = linea(p, 2, 4.2);
         l["unidad_id"] = u;
         l["unidad_nombre"] = "Cubeta";
         l["factor_unidad"] = 30;
         return pedido(json::array({l}), "EFECTIVO", 0);
       }},
      {"cliente con lista de precios", "{}",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Cemento", 9);
         int64_t lista = t.lista_con_precio("Mayorista", p, 8.1);
         int64_t cli = t.cliente_con_lista("Constructora", lista);
         json v = pedido(json::array({linea(p, 10, 8.1)}), "EFECTIVO", 0);
         v["cliente_id"] = cli;
         return v;
       }},
      {"precio de una lista elegida con permiso", R"({"cambiar_lista_precio":true})",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Arena", 6);
         t.lista_con_precio("Distribuidor", p, 5.4);
         return pedido(json::array({linea(p, 3, 5.4)}), "EFECTIVO", 0);
       }},
      {"cambio de precio permitido sobre el minimo", R"({"editar_precio":true})",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Pila", 2.5, 100, 1, {{"precio_minimo", 2.0}});
         return pedido(json::array({linea(p, 1, 2.2)}), "EFECTIVO", 0);
       }},
      {"descuento de linea con permiso", R"({"aplicar_descuentos":true})",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Borrador", 1);
         return pedido(json::array({linea(p, 5, 1, 0, 0.5)}), "EFECTIVO", 0);
       }},
      // Last: the discount setting stays on.
      {"descuento por pago en efectivo", "{}",
       [](RedVentaTest& t) {
         t.configurar_publico({{"descuento_forma_pago_activo", "1"}, {"descuento_efectivo_pct", "5"}});
         int64_t p = t.producto_nuevo_publico("Jabon", 2.5);
         json v = pedido(json::array({linea(p, 4, 2.5)}), "EFECTIVO", 0, 0.5);
         v["observacion"] = "Descuento -5% por pago en EFECTIVO";
         return v;
       }},
      // Ten lines of 100 at 0.35 with VAT included charge 350.00, and 10 %
      // of that is 35.00: the till's sale is totalled as the window's.
      {"descuento por pago en efectivo sobre precios con IVA incluido", "{}",
       [](RedVentaTest& t) {
         t.configurar_publico({{"descuento_forma_pago_activo", "1"},
                               {"descuento_efectivo_pct", "10"},
                               {"descuento_forma_pago_aplicar_sobre", "TOTAL_CON_IVA"}});
         json lineas = json::array();
         for (int i = 0; i < 10; ++i) {
           int64_t p = t.producto_nuevo_publico("Caramelo " + std::to_string(i), 0.35, 1000, 0.1,
                                                {{"iva_porcentaje", 15.0}, {"incluye_iva", true}});
           lineas.push_back(linea(p, 100, 0.304348, 15));
         }
         return pedido(lineas, "EFECTIVO", 0, 35.0);
       }},
  };
  for (auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    cajero(c.permisos);
    json venta = c.preparar(*this);
    int64_t local = vender_id(venta);
    auto r = vender_en_red(venta);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(guardada((*r)["venta"]["id"].get<int64_t>()), guardada(local));
  }
}

TEST_F(RedVentaTest, LoQueElUsuarioDeLaTerminalNoPuedeCambiarSeRechaza) {
  int64_t p = producto_nuevo_publico("Lapiz", 2.5, 100, 1, {{"precio_minimo", 2.0}});
  int64_t sin_catalogo = producto_nuevo_publico("Regla", 1);
  lista_con_precio("Mayorista", p, 2.3);
  struct Rechazo {
    const char* nombre;
    std::string permisos;
    json venta;
    std::string texto;
  };
  const std::vector<Rechazo> casos = {
      {"precio distinto sin permiso", "{}", pedido(json::array({linea(p, 1, 2.2)})), "no tiene permiso para cambiar precios"},
      // A price list's price is the cashier's to choose only with the permission to change the list.
      {"precio de una lista sin permiso de elegir la lista", "{}", pedido(json::array({linea(p, 1, 2.3)})),
       "no tiene permiso para cambiar precios"},
      {"bajo el minimo aun con permiso", R"({"editar_precio":true})", pedido(json::array({linea(p, 1, 1.5)})),
       "precio minimo"},
      {"descuento de linea sin permiso", "{}", pedido(json::array({linea(p, 2, 2.5, 0, 1)})),
       "no tiene permiso para aplicar descuentos"},
      {"descuento de venta que no da la forma de pago", "{}", pedido(json::array({linea(p, 2, 2.5)}), "EFECTIVO", 0, 1),
       "no es el que da la forma de pago"},
      {"linea sin producto sin permiso", "{}",
       pedido(json::array({json{{"cantidad", 1}, {"precio_unitario", 3}, {"descuento", 0}, {"iva_porcentaje", 0}}})),
       "sin producto"},
      {"producto que no existe", "{}", pedido(json::array({linea(sin_catalogo + 1000, 1, 1)})), "no existe"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    cajero(c.permisos);
    const int64_t antes = sql_int("SELECT COUNT(*) FROM ventas");
    auto r = vender_en_red(c.venta);
    ASSERT_FALSE(r) << r->dump();
    EXPECT_NE(r.error().find(c.texto), std::string::npos) << r.error();
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), antes);
  }
}

// A cashier without the right changes a price (or gives a line discount) at
// the till after an administrator typed their PIN in the till's dialog: the
// sale carries the PIN and this installation checks it itself, by the rule
// of verificar_pin_admin. Approved, the sale is stored as the same sale made
// at this installation's own screen; the minimum price still holds.
TEST_F(RedVentaTest, UnCambioQueElCajeroNoPuedeHacerPasaConElPinDeUnAdministrador) {
  int64_t p = producto_nuevo_publico("Pila", 2.5, 100, 1, {{"precio_minimo", 2.0}});
  sesion_admin();
  usuario_nuevo("Cajera con precios", "5555", "CAJERO", R"({"editar_precio":true})");
  int64_t retirado = usuario_nuevo("Jefe retirado", "6666", "ADMIN");
  ok("actualizar_usuario", {{"id", retirado}, {"activo", false}});
  const json cambiada = pedido(json::array({linea(p, 2, 2.2)}));
  const json descontada = pedido(json::array({linea(p, 2, 2.5, 0, 1)}));
  struct Caso {
    const char* nombre;
    json venta;
    std::optional<std::string> pin;
    std::string texto;  // empty: accepted
    TipoError tipo = TipoError::Invalido;
  };
  const std::vector<Caso> casos = {
      {"precio cambiado con el PIN del administrador", cambiada, "8526", ""},
      {"descuento de linea con el PIN del administrador", descontada, "8526", ""},
      {"precio del catalogo con un PIN equivocado que nadie mira", pedido(json::array({linea(p, 1, 2.5)})), "0000", ""},
      {"precio cambiado sin PIN", cambiada, std::nullopt, "no tiene permiso para cambiar precios"},
      {"descuento sin PIN", descontada, std::nullopt, "no tiene permiso para aplicar descuentos"},
      {"PIN equivocado", cambiada, "0000", "no es el de un administrador activo",
       TipoError::RequierePinSupervisor},
      {"PIN de una cajera, aunque pueda cambiar precios", cambiada, "5555", "no es el de un administrador activo",
       TipoError::RequierePinSupervisor},
      {"PIN de un administrador fuera de servicio", descontada, "6666", "no es el de un administrador activo",
       TipoError::RequierePinSupervisor},
      {"bajo el minimo aun con el PIN", pedido(json::array({linea(p, 1, 1.5)})), "8526", "precio minimo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    cajero("{}");
    const int64_t antes = sql_int("SELECT COUNT(*) FROM ventas");
    auto r = c.pin ? vender_en_red(c.venta, *c.pin) : vender_en_red(c.venta);
    if (c.texto.empty()) {
      ASSERT_TRUE(r) << r.error();
      // The same sale by the same cashier at this installation's screen,
      // whose PIN dialog approved the same change.
      int64_t local = vender_id(c.venta);
      EXPECT_EQ(guardada((*r)["venta"]["id"].get<int64_t>()), guardada(local));
      continue;
    }
    ASSERT_FALSE(r) << r->dump();
    EXPECT_NE(r.error().find(c.texto), std::string::npos) << r.error();
    EXPECT_EQ(r.error().tipo, c.tipo) << r.error();
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), antes);
  }
}

// The till's figures that the catalogue fixes are the catalogue's: the VAT
// rate and the factor of the unit sold (and so the stock it takes).
TEST_F(RedVentaTest, ElIvaYElFactorDeLaUnidadSonLosDelCatalogo) {
  int64_t p = producto_nuevo_publico("Agua", 0.5, 100, 0.2, {{"iva_porcentaje", 15.0}});
  int64_t u = unidad_nueva(p, "Paquete", 12, 5);
  cajero("{}");
  json l = linea(p, 1, 5, 0);
  l["unidad_id"] = u;
  l["factor_unidad"] = 1;
  auto r = vender_en_red(pedido(json::array({l})));
  ASSERT_TRUE(r) << r.error();
  const std::string id = std::to_string((*r)["venta"]["id"].get<int64_t>());
  EXPECT_DOUBLE_EQ(sql_num("SELECT factor_unidad FROM venta_detalles WHERE venta_id = " + id), 12);
  EXPECT_DOUBLE_EQ(sql_num("SELECT iva_porcentaje FROM venta_detalles WHERE venta_id = " + id), 15);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(p)), 88);
  EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + id), 5.75);

  l["unidad_id"] = u + 100;
  auto sin_unidad = vender_en_red(pedido(json::array({l})));
  ASSERT_FALSE(sin_unidad);
  EXPECT_NE(sin_unidad.error().find("unidad de venta"), std::string::npos) << sin_unidad.error();
}

}  // namespace
}  // namespace pos

// Every sale is priced here as the sale screen prices it, whoever sends it:
// a legitimate sale from a till is stored exactly as the same sale made at
// this installation's own screen; figures the user could not have set are
// refused alike at the window, at a till and on a phone, and so is a sale on
// credit beyond what the customer's record allows.
#include <gtest/gtest.h>
#include <fmt/format.h>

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
    movil_ = red_;
    movil_.sesion = std::make_shared<SesionState>();
    movil_.llamante = Llamante::Movil;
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
    movil_.sesion->set(SesionActiva{id, nombre, "CAJERO", permisos});
  }

  // The context a sale comes from: this installation's window, a till, a phone.
  Context& origen(Llamante l) { return l == Llamante::Ventana ? ctx_ : l == Llamante::Terminal ? red_ : movil_; }
  Result<json> vender_desde(Llamante l, const json& venta, const std::optional<std::string>& pin = std::nullopt) {
    json args = {{"venta", venta}};
    if (pin) args["pinSupervisor"] = *pin;
    return reg_.invoke(origen(l), "registrar_venta", args);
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
  Context movil_;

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
      // 2 x 6.90 at the shelf charges 13.80: 5 % for cash is 0.69 of what the
      // customer pays, with the setting's default base (the subtotal), not
      // 0.60 of its net 12.00.
      {"5 % por pago en efectivo de lo que se paga a precio con IVA", "{}",
       [](RedVentaTest& t) {
         int64_t p = t.producto_nuevo_publico("Galletas", 6.90, 100, 1, {{"iva_porcentaje", 15.0}, {"incluye_iva", true}});
         return pedido(json::array({linea(p, 2, 6.0, 15)}), "EFECTIVO", 0, 0.69);
       }},
      // Ten lines of 100 at 0.35 with VAT included charge 350.00, and 10 %
      // of that is 35.00: the till's sale is totalled as the window's.
      {"descuento por pago en efectivo sobre precios con IVA incluido", "{}",
       [](RedVentaTest& t) {
         t.configurar_publico({{"descuento_forma_pago_activo", "1"}, {"descuento_efectivo_pct", "10"}});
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
       "precio mínimo"},
      {"descuento de linea sin permiso", "{}", pedido(json::array({linea(p, 2, 2.5, 0, 1)})),
       "no tiene permiso para aplicar descuentos"},
      // Any discount needs the permission, however small: a cent is one.
      {"descuento de linea de un centavo sin permiso", "{}", pedido(json::array({linea(p, 2, 2.5, 0, 0.01)})),
       "no tiene permiso para aplicar descuentos"},
      {"descuento de linea bajo un dolar sin permiso", "{}", pedido(json::array({linea(p, 2, 2.5, 0, 0.99)})),
       "no tiene permiso para aplicar descuentos"},
      // Choosing the list lets the cashier charge a list's price, no other.
      {"precio ajeno con solo el permiso de elegir la lista", R"({"cambiar_lista_precio":true})",
       pedido(json::array({linea(p, 1, 0.01)})), "no tiene permiso para cambiar precios"},
      {"un centavo sobre el de la lista con solo el permiso de elegirla", R"({"cambiar_lista_precio":true})",
       pedido(json::array({linea(p, 1, 2.31)})), "no tiene permiso para cambiar precios"},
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
      {"bajo el minimo aun con el PIN", pedido(json::array({linea(p, 1, 1.5)})), "8526", "precio mínimo"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    cajero("{}");
    const int64_t antes = sql_int("SELECT COUNT(*) FROM ventas");
    auto r = c.pin ? vender_en_red(c.venta, *c.pin) : vender_en_red(c.venta);
    if (c.texto.empty()) {
      ASSERT_TRUE(r) << r.error();
      // The same sale by the same cashier at this installation's screen,
      // whose PIN dialog approved the same change with the same PIN.
      auto en_ventana = reg_.invoke(ctx_, "registrar_venta", {{"venta", c.venta}, {"pinSupervisor", *c.pin}});
      ASSERT_TRUE(en_ventana) << en_ventana.error();
      int64_t local = (*en_ventana)["venta"]["id"].get<int64_t>();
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
// rate (another rate, 0 included, is refused by its own text, never put
// right silently) and the factor of the unit sold (and so the stock it takes).
TEST_F(RedVentaTest, ElIvaYElFactorDeLaUnidadSonLosDelCatalogo) {
  int64_t p = producto_nuevo_publico("Agua", 0.5, 100, 0.2, {{"iva_porcentaje", 15.0}});
  int64_t u = unidad_nueva(p, "Paquete", 12, 5);
  cajero("{}");
  json l = linea(p, 1, 5, 0);
  l["unidad_id"] = u;
  l["factor_unidad"] = 1;
  l["iva_porcentaje"] = 12;
  // A rate other than the product's, 0 included, is refused by its own text,
  // before the price is judged.
  for (double otra : {12.0, 0.0, 5.0}) {
    SCOPED_TRACE(otra);
    l["iva_porcentaje"] = otra;
    auto otro_iva = vender_en_red(pedido(json::array({l})));
    ASSERT_FALSE(otro_iva);
    EXPECT_EQ(otro_iva.error().texto(),
              fmt::format("La tarifa de IVA de la línea de 'Agua' ({:g} %) no es la del producto (15 %). Actualice la "
                          "lista de productos y vuelva a agregar el producto a la venta.",
                          otra));
  }
  l["iva_porcentaje"] = 15;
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

constexpr Llamante kOrigenes[] = {Llamante::Ventana, Llamante::Terminal, Llamante::Movil};
const char* nombre_de(Llamante l) {
  return l == Llamante::Ventana ? "ventana" : l == Llamante::Terminal ? "caja de la red" : "telefono";
}

// One validation whoever sends the sale: the window, a till and a phone
// refuse what the user may not do alone with the same text and accept it
// with the permission or with an administrator's PIN.
TEST_F(RedVentaTest, LaVentanaUnaCajaYUnTelefonoValidanIgual) {
  const int64_t p = producto_nuevo_publico("Cuaderno", 11.5);
  const json ajeno = pedido(json::array({linea(p, 1, 9.99)}));
  const json con_descuento_de_linea = pedido(json::array({linea(p, 1, 11.5, 0, 1)}));
  // 11.50 with 10.00 off: a total of 1.50.
  const json con_descuento_de_venta = pedido(json::array({linea(p, 1, 11.5)}), "EFECTIVO", 0, 10);
  // A price under a cent: a sale of $0.00.
  const json casi_gratis = pedido(json::array({linea(p, 1, 0.0001)}));
  const json todo = pedido(json::array({linea(p, 1, 9.99, 0, 1)}), "EFECTIVO", 0, 2);
  // The catalogue's price with a VAT rate the catalogue does not give it.
  const json iva_ajeno = pedido(json::array({linea(p, 1, 11.5, 15)}));
  const json iva_y_precio_ajenos = pedido(json::array({linea(p, 1, 9.99, 15)}));
  const std::string kIvaAjeno = "La tarifa de IVA de la línea de 'Cuaderno' (15 %) no es la del producto (0 %)";
  struct Caso {
    const char* nombre;
    std::string permisos;
    json venta;
    std::optional<std::string> pin;
    std::string texto;  // empty: accepted
    double total = 0;
  };
  const std::vector<Caso> casos = {
      {"precio ajeno sin permiso", "{}", ajeno, std::nullopt, "El precio de 'Cuaderno' ($9.99) no es el de la lista"},
      {"descuento de linea sin permiso", "{}", con_descuento_de_linea, std::nullopt,
       "'Cuaderno' lleva un descuento y su usuario no tiene permiso para aplicar descuentos"},
      {"descuento de la venta sin permiso", "{}", con_descuento_de_venta, std::nullopt,
       "El descuento de la venta ($10.00) no es el que da la forma de pago ($0.00) y su usuario no tiene permiso"},
      {"precio de 0.0001", "{}", casi_gratis, std::nullopt, "El precio de 'Cuaderno' ($0.00) no es el de la lista"},
      // A tax rate is no price a user or an administrator may change: its own
      // text, before the price is judged.
      {"IVA ajeno", "{}", iva_ajeno, std::nullopt, kIvaAjeno},
      {"IVA ajeno con los permisos", R"({"editar_precio":true,"aplicar_descuentos":true})", iva_ajeno, std::nullopt,
       kIvaAjeno},
      {"IVA ajeno con el PIN del administrador", "{}", iva_ajeno, "8526", kIvaAjeno},
      {"IVA ajeno y precio ajeno", "{}", iva_y_precio_ajenos, std::nullopt, kIvaAjeno},
      {"con los permisos", R"({"editar_precio":true,"aplicar_descuentos":true})", todo, std::nullopt, "", 6.99},
      {"descuento de la venta con permiso", R"({"aplicar_descuentos":true})", con_descuento_de_venta, std::nullopt, "",
       1.5},
      {"con el PIN del administrador", "{}", todo, "8526", "", 6.99},
      {"con un PIN que no es de administrador", "{}", todo, "0000", "no es el de un administrador activo"},
  };
  for (const auto& c : casos) {
    std::optional<std::string> texto;
    for (Llamante l : kOrigenes) {
      SCOPED_TRACE(std::string(c.nombre) + " desde " + nombre_de(l));
      cajero(c.permisos);
      const int64_t antes = sql_int("SELECT COUNT(*) FROM ventas");
      auto r = vender_desde(l, c.venta, c.pin);
      if (c.texto.empty()) {
        ASSERT_TRUE(r) << r.error();
        EXPECT_DOUBLE_EQ((*r)["venta"]["total"].get<double>(), c.total);
        continue;
      }
      ASSERT_FALSE(r) << r->dump();
      EXPECT_NE(r.error().find(c.texto), std::string::npos) << r.error();
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), antes);
      // The same words wherever it was refused.
      if (texto) {
        EXPECT_EQ(r.error(), *texto);
      }
      texto = r.error().texto();
    }
  }
}

// A sale on credit stays within what the customer's record allows, whoever
// sends it, and a credit part of a split payment counts as credit too.
TEST_F(RedVentaTest, ElCreditoEsElQuePermiteLaFichaDelCliente) {
  const int64_t p = producto_nuevo_publico("Saco de arroz", 11.5, 10000);
  const int64_t sin_credito = como_admin([&] { return cliente_nuevo("Sin Credito"); });
  const int64_t libre = como_admin([&] { return cliente_con_credito("Credito Libre"); });
  const int64_t con_limite = como_admin([&] { return cliente_con_credito("Con Limite", "", {{"limite_credito", 50}}); });
  // 204.73 owed, then the limit set at 200.00 by an administrator: already 4.73 over it.
  const int64_t excedido = como_admin([&] { return cliente_con_credito("Excedido"); });
  const int64_t grande = producto_nuevo_publico("Pedido grande", 204.73);
  como_admin([&] {
    venta_fiada(json::array({linea(grande, 1, 204.73)}), excedido);
    credito_abierto(excedido, 200);
    return true;
  });
  auto fiada = [&](std::optional<int64_t> cliente, double unidades) {
    json v = pedido(json::array({linea(p, unidades, 11.5)}), "CREDITO");
    v["es_fiado"] = true;
    if (cliente) v["cliente_id"] = *cliente;
    return v;
  };
  // Named credit by its form alone, without the mark: a sale on credit all the same.
  auto por_forma = [&](std::optional<int64_t> cliente, const char* forma) {
    json v = pedido(json::array({linea(p, 1, 11.5)}), forma);
    if (cliente) v["cliente_id"] = *cliente;
    return v;
  };
  auto mixta = [&](int64_t cliente, double credito) {
    json v = pedido_mixto(json::array({linea(p, 10, 11.5)}), {{"EFECTIVO", 115 - credito}, {"CREDITO", credito}});
    v["cliente_id"] = cliente;
    return v;
  };
  struct Caso {
    const char* nombre;
    json venta;
    std::string texto;  // empty: accepted
  };
  const std::vector<Caso> casos = {
      {"cliente sin credito", fiada(sin_credito, 1),
       "El cliente 'Sin Credito' no tiene crédito habilitado. Cobre la venta con otra forma de pago o pida a un "
       "administrador que habilite el crédito en la ficha del cliente."},
      {"consumidor final", fiada(std::nullopt, 1),
       "Consumidor Final no puede comprar a crédito. Seleccione un cliente con crédito habilitado o cobre la venta con "
       "otra forma de pago."},
      {"consumidor final nombrado", fiada(1, 1), "Consumidor Final no puede comprar a crédito."},
      {"ya excedido", fiada(excedido, 1),
       "La venta a crédito de $11.50 supera el crédito disponible de 'Excedido': su límite es $200.00, ya debe "
       "$204.73 y le quedan $0.00. Cobre la diferencia con otra forma de pago o pida a un administrador que amplíe el "
       "límite en la ficha del cliente."},
      {"sobre el limite", fiada(con_limite, 5), "La venta a crédito de $57.50 supera el crédito disponible de 'Con Limite'"},
      {"parte a credito sobre el limite", mixta(con_limite, 50.01), "La venta a crédito de $50.01 supera"},
      {"parte a credito sin credito", mixta(sin_credito, 10), "El cliente 'Sin Credito' no tiene crédito habilitado"},
      {"forma CREDITO sin marca, cliente sin credito", por_forma(sin_credito, "CREDITO"),
       "El cliente 'Sin Credito' no tiene crédito habilitado"},
      {"forma FIADO sin marca, consumidor final", por_forma(std::nullopt, "FIADO"),
       "Consumidor Final no puede comprar a crédito."},
      {"forma credito en minusculas sin marca", por_forma(excedido, " credito "),
       "La venta a crédito de $11.50 supera el crédito disponible de 'Excedido'"},
      {"dentro del limite", fiada(con_limite, 1), ""},
      {"sin limite", fiada(libre, 100), ""},
      {"mixta sin parte a credito", [&] {
         json v = pedido_mixto(json::array({linea(p, 10, 11.5)}), {{"EFECTIVO", 100}, {"TARJETA", 15}});
         v["cliente_id"] = sin_credito;
         return v;
       }(), ""},
  };
  cajero("{}");
  for (const auto& c : casos)
    for (Llamante l : kOrigenes) {
      SCOPED_TRACE(std::string(c.nombre) + " desde " + nombre_de(l));
      const int64_t ventas = sql_int("SELECT COUNT(*) FROM ventas");
      const int64_t cuentas = sql_int("SELECT COUNT(*) FROM cuentas_por_cobrar");
      auto r = vender_desde(l, c.venta);
      if (c.texto.empty()) {
        ASSERT_TRUE(r) << r.error();
        continue;
      }
      ASSERT_FALSE(r) << r->dump();
      EXPECT_NE(r.error().find(c.texto), std::string::npos) << r.error();
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), ventas);
      EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_cobrar"), cuentas);
    }
  // Within the limit three times over (once per origin): 3 x 11.50 owed of 50.00,
  // so 15.50 is what is left.
  auto r = vender_desde(Llamante::Ventana, fiada(con_limite, 2));
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("ya debe $34.50 y le quedan $15.50"), std::string::npos) << r.error();
  // Paid back, the credit is there again.
  como_admin([&] {
    const std::string de = " FROM cuentas_por_cobrar WHERE estado = 'PENDIENTE' AND cliente_id = " + std::to_string(con_limite);
    while (sql_int("SELECT COUNT(*)" + de) > 0)
      cobrar(sql_int("SELECT MIN(id)" + de), 11.5);
    return true;
  });
  EXPECT_TRUE(vender_desde(Llamante::Terminal, fiada(con_limite, 4)));
}

// A sale whose payment form names credit is a sale on credit at every door,
// whatever its mark says: it leaves the customer's receivable for its total
// and is stored as credit, never as cash received.
TEST_F(RedVentaTest, LaFormaACreditoEsVentaACreditoEnCadaPuerta) {
  const int64_t p = producto_nuevo_publico("Saco de harina", 9.25, 10000);
  const int64_t libre = como_admin([&] { return cliente_con_credito("Credito Abierto"); });
  cajero("{}");
  for (const char* forma : {"CREDITO", "FIADO", "fiado"})
    for (Llamante l : kOrigenes) {
      SCOPED_TRACE(std::string(forma) + " desde " + nombre_de(l));
      json v = pedido(json::array({linea(p, 2, 9.25)}), forma, 0);
      v["cliente_id"] = libre;
      auto r = vender_desde(l, v);
      ASSERT_TRUE(r) << r.error();
      const std::string id = std::to_string((*r)["venta"]["id"].get<int64_t>());
      EXPECT_EQ(sql_text("SELECT forma_pago FROM ventas WHERE id = " + id), "CREDITO");
      EXPECT_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + id), 18.5);
    }
}

}  // namespace
}  // namespace pos

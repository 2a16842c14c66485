// Money on a table: advances held until the order is charged, the charge of
// an order through the ordinary sale registration (VAT, stock, cash
// session), its retries, split bills in cents, and charges that arrive at
// the same time.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "comprobantes/facturacion_datos.hpp"
#include "printing/resumen_cierre_caja.hpp"
#include "reglas/caja.hpp"
#include "restaurante/division.hpp"
#include "sri/importes.hpp"
#include "support/restaurante.hpp"
#include "util/money.hpp"
#include "ventas/ventas_comun.hpp"

namespace pos::test {
namespace {

class Cobro : public RestauranteTest {
 protected:
  void SetUp() override {
    caja = caja_abierta(0);
    m1 = mesa("Mesa 1");
    m2 = mesa("Mesa 2");
  }
  int64_t caja = 0, m1 = 0, m2 = 0;

  std::string s(int64_t v) { return std::to_string(v); }
  int64_t ventas() { return sql_int("SELECT COUNT(*) FROM ventas"); }
  double efectivo_esperado_caja() {
    auto c = ctx_.db->lock();
    return reglas::efectivo_esperado(*c, caja);
  }
  // A command run on two threads at once; both replies.
  std::pair<Result<json>, Result<json>> a_la_vez(const std::string& cmd, const json& a, const json& b) {
    std::latch salida(2);
    Result<json> ra, rb;
    std::thread ta([&] {
      salida.arrive_and_wait();
      ra = reg_.invoke(ctx_, cmd, a);
    });
    std::thread tb([&] {
      salida.arrive_and_wait();
      rb = reg_.invoke(ctx_, cmd, b);
    });
    ta.join();
    tb.join();
    return {std::move(ra), std::move(rb)};
  }
};

// ---------------------------------------------------------------- the sale of an order

TEST_F(Cobro, ElCobroRegistraLaVentaConElIvaYElPrecioDeCadaLinea) {
  int64_t lomo = plato("Lomo", 11.50, 15, true);
  int64_t agua = plato("Agua", 1.00);
  int64_t p = abrir(m1);
  item(p, lomo, 2);
  item(p, agua, 1);
  auto d = detalle(p);
  EXPECT_DOUBLE_EQ(d["subtotal"].get<double>(), 21.00);
  EXPECT_DOUBLE_EQ(d["iva"].get<double>(), 3.00);
  EXPECT_DOUBLE_EQ(d["total"].get<double>(), 24.00);

  auto r = cobrar(p, 30);
  int64_t v = r["venta_id"].get<int64_t>();
  EXPECT_DOUBLE_EQ(r["total"].get<double>(), 24.00);
  EXPECT_DOUBLE_EQ(r["cambio"].get<double>(), 6.00);
  EXPECT_DOUBLE_EQ(sql_num("SELECT iva FROM ventas WHERE id = " + s(v)), 3.00);
  EXPECT_DOUBLE_EQ(sql_num("SELECT subtotal_con_iva FROM ventas WHERE id = " + s(v)), 20.00);
  EXPECT_DOUBLE_EQ(sql_num("SELECT subtotal_sin_iva FROM ventas WHERE id = " + s(v)), 1.00);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM venta_detalles WHERE venta_id = " + s(v)), 2);
  EXPECT_DOUBLE_EQ(sql_num("SELECT iva_porcentaje FROM venta_detalles WHERE producto_id = " + s(lomo)), 15);
  EXPECT_DOUBLE_EQ(sql_num("SELECT precio_unitario FROM venta_detalles WHERE producto_id = " + s(lomo)), 10.00);
  EXPECT_DOUBLE_EQ(stock(lomo), 98);
  EXPECT_DOUBLE_EQ(stock(agua), 99);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM movimientos_inventario WHERE referencia_id = " + s(v)), 2);
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_ventas"].get<double>(), 24.00);
  EXPECT_DOUBLE_EQ(efectivo_esperado_caja(), 24.00);
  EXPECT_EQ(estado(p), "COBRADO");
  EXPECT_EQ(sql_int("SELECT venta_id FROM rest_pedidos_abiertos WHERE id = " + s(p)), v);
}

TEST_F(Cobro, UnComboVendidoEnLaMesaBajaSusIngredientes) {
  int64_t pescado = producto_nuevo("Pescado", 0, 10);
  int64_t cebolla = producto_nuevo("Cebolla", 0, 10);
  int64_t ence = producto_nuevo("Encebollado", 5, 0, 1, {{"tipo_producto", "COMBO_FIJO"}});
  ok("guardar_combo_estructura",
     {{"productoPadreId", ence},
      {"grupos", json::array()},
      {"componentes",
       {{{"producto_padre_id", ence}, {"producto_hijo_id", pescado}, {"cantidad", 0.25}},
        {{"producto_padre_id", ence}, {"producto_hijo_id", cebolla}, {"cantidad", 0.5}}}}});
  int64_t p = abrir(m1);
  item(p, ence, 2);
  cobrar(p);
  EXPECT_DOUBLE_EQ(stock(pescado), 9.5);
  EXPECT_DOUBLE_EQ(stock(cebolla), 9);
}

// A product sold by serial (a speaker sold at the bar) is charged with the
// serials of its units, given per product: each line of it takes one per
// unit, in order. The order tells which lines need them; a charge without
// them, or with one of another product, is refused and the order stays open.
TEST_F(Cobro, ElCobroDeLaMesaVendePorSusSeriesLoQueSeVendePorSerie) {
  const int64_t parlante = producto_nuevo("Parlante", 30, 0, 10, {{"requiere_serie", true}});
  ok("registrar_series", {{"productoId", parlante}, {"seriales", {"P-1", "P-2", "P-3"}}});
  const int64_t agua = plato("Agua", 1.00);
  const int64_t p = abrir(m1);
  item(p, parlante, 1);
  item(p, agua, 2);
  item(p, parlante, 1);
  std::vector<bool> piden;
  const json d = detalle(p);
  for (const auto& it : d["items"]) piden.push_back(it["requiere_serie"].get<bool>());
  EXPECT_EQ(piden, (std::vector<bool>{true, false, true}));
  const auto con = [&](const json& series) {
    json a = {{"pedidoId", p}, {"formaPago", "EFECTIVO"}};
    if (!series.is_null()) a["series"] = series;
    return invoke("rest_cerrar_pedido", a);
  };
  struct Caso {
    const char* que;
    json series;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"sin series", nullptr, "'Parlante' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0."},
      {"una de dos", json::array({{{"producto_id", parlante}, {"seriales", {"P-1"}}}}),
       "'Parlante' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0."},
      {"una de más", json::array({{{"producto_id", parlante}, {"seriales", {"P-1", "P-2", "P-3"}}}}),
       "'Parlante' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 2."},
      {"una que no es suya", json::array({{{"producto_id", parlante}, {"seriales", {"P-1", "X-9"}}}}),
       "La serie X-9 no está registrada para 'Parlante'."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = con(c.series);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().texto(), c.texto);
    EXPECT_EQ(estado(p), "ABIERTO");
    EXPECT_EQ(ventas(), 0);
  }
  auto r = con(json::array({{{"producto_id", parlante}, {"seriales", {"p-3", "P-1"}}}}));
  ASSERT_TRUE(r.has_value()) << r.error().texto();
  EXPECT_EQ(estado(p), "COBRADO");
  EXPECT_EQ(sql_text("SELECT group_concat(serial || ':' || estado, ' ') FROM (SELECT serial, estado FROM numeros_serie "
                     "ORDER BY serial)"),
            "P-1:VENDIDO P-2:DISPONIBLE P-3:VENDIDO");
  EXPECT_DOUBLE_EQ(stock(parlante), 1);
}

// A split bill with speakers sold at the bar: each speaker goes whole to a
// part, whose charge asks for its serial (the listing of the parts says which
// units each takes) and whose sale marks it sold; a part charged without it
// is refused and stays pending. Once all parts are paid the order closes, the
// stock and the available serials agree, and voiding a part's sale brings
// its serial back.
TEST_F(Cobro, LasPartesDeUnaCuentaConProductoPorSerieSeCobranConSusSeries) {
  struct Caso {
    int partes;
    std::vector<double> pagan;
    std::vector<double> parlantes;  // units of the speaker each part takes
  };
  // Two speakers of 30.00 and 30.00 of dishes.
  const Caso casos[] = {
      {2, {45.00, 45.00}, {1, 1}},
      {3, {30.00, 30.00, 30.00}, {1, 1, 0}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.partes) + " partes");
    const std::string sufijo = " " + std::to_string(c.partes);
    const int64_t parlante = producto_nuevo("Parlante" + sufijo, 30, 0, 10, {{"requiere_serie", true}});
    const std::string pre = "S" + std::to_string(c.partes) + "-";
    ok("registrar_series", {{"productoId", parlante}, {"seriales", {pre + "1", pre + "2", pre + "3"}}});
    const int64_t sopa = plato("Sopa" + sufijo, 10.00);
    const int64_t p = abrir(mesa("Barra" + sufijo));
    item(p, parlante, 2);
    item(p, sopa, 3);
    const auto ids = dividir(p, c.partes);
    const json partes = ok("rest_listar_subcuentas", {{"pedidoId", p}});
    ASSERT_EQ(partes.size(), static_cast<size_t>(c.partes));
    int64_t siguiente = 1;
    for (size_t j = 0; j < ids.size(); ++j) {
      SCOPED_TRACE("parte " + std::to_string(j + 1));
      const json& parte = partes[j];
      EXPECT_DOUBLE_EQ(parte["total"].get<double>(), c.pagan[j]);
      const json cobro = {{"subcuentaId", ids[j]}, {"formaPago", "EFECTIVO"}};
      if (c.parlantes[j] == 0) {
        EXPECT_EQ(parte["por_serie"], json::array());
        ok("rest_marcar_subcuenta_cobrada", cobro);
        continue;
      }
      ASSERT_EQ(parte["por_serie"].size(), 1u);
      EXPECT_EQ(parte["por_serie"][0]["producto_id"], parlante);
      EXPECT_EQ(parte["por_serie"][0]["nombre"], "Parlante" + sufijo);
      EXPECT_DOUBLE_EQ(parte["por_serie"][0]["unidades"].get<double>(), c.parlantes[j]);

      EXPECT_EQ(err("rest_marcar_subcuenta_cobrada", cobro),
                "'Parlante" + sufijo + "' se vende por número de serie: escoja o escanee 1 serie (una por unidad); indicó 0.");
      EXPECT_EQ(sql_text("SELECT estado FROM rest_subcuentas WHERE id = " + s(ids[j])), "PENDIENTE");
      json con = cobro;
      con["series"] = json::array({{{"producto_id", parlante}, {"seriales", {pre + std::to_string(siguiente)}}}});
      const auto r = ok("rest_marcar_subcuenta_cobrada", con);
      EXPECT_EQ(sql_text("SELECT estado || ':' || COALESCE(venta_id, 0) FROM numeros_serie WHERE serial = '" + pre +
                         std::to_string(siguiente) + "'"),
                "VENDIDO:" + std::to_string(r["venta_id"].get<int64_t>()));
      ++siguiente;
    }
    EXPECT_EQ(estado(p), "COBRADO");
    const auto disponibles = [&] {
      return sql_int("SELECT COUNT(*) FROM numeros_serie WHERE estado = 'DISPONIBLE' AND producto_id = " + s(parlante));
    };
    EXPECT_DOUBLE_EQ(stock(parlante), 1);
    EXPECT_EQ(disponibles(), 1);
    EXPECT_DOUBLE_EQ(stock(sopa), 97);

    // The void of the first part's sale brings its speaker and its serial back.
    const int64_t venta = sql_int("SELECT venta_id FROM rest_subcuentas WHERE numero = 1 AND pedido_id = " + s(p));
    ok("anular_venta", {{"ventaId", venta}, {"motivo", "el cliente devolvió el parlante"}, {"efectivoDevuelto", true}});
    EXPECT_EQ(sql_text("SELECT estado FROM numeros_serie WHERE serial = '" + pre + "1'"), "DISPONIBLE");
    EXPECT_DOUBLE_EQ(stock(parlante), 2);
    EXPECT_EQ(disponibles(), 2);
  }
}

TEST_F(Cobro, SinCajaAbiertaNoSeCobraYElPedidoSigueAbierto) {
  int64_t sopa = plato("Sopa", 3);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  ok("cerrar_caja", {{"montoReal", 0}});
  EXPECT_FALSE(invoke("rest_cerrar_pedido", {{"pedidoId", p}}).has_value());
  EXPECT_EQ(estado(p), "ABIERTO");
  EXPECT_EQ(ventas(), 0);
}

// ---------------------------------------------------------------- once and only once

TEST_F(Cobro, UnReintentoConLaMismaClaveDevuelveElPrimerCobro) {
  int64_t sopa = plato("Sopa", 3);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  auto primero = cobrar(p, 0, "cobro-1");
  auto reintento = cobrar(p, 0, "cobro-1");
  EXPECT_EQ(primero, reintento);
  EXPECT_EQ(ventas(), 1);
  EXPECT_EQ(err("rest_cerrar_pedido", {{"pedidoId", p}, {"clave", "cobro-2"}}), "El pedido ya fue cobrado");
  int64_t otro = abrir(m2);
  item(otro, sopa, 1);
  EXPECT_EQ(err("rest_cerrar_pedido", {{"pedidoId", otro}, {"clave", "cobro-1"}}),
            "Esa clave de cobro ya se usó para otro cobro. Vuelva a intentarlo desde la mesa.");
  EXPECT_EQ(ventas(), 1);
}

TEST_F(Cobro, DosCobrosDelMismoPedidoALaVezHacenUnaSolaVenta) {
  int64_t sopa = plato("Sopa", 3);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  auto [a, b] = a_la_vez("rest_cerrar_pedido", {{"pedidoId", p}, {"clave", "caja-1"}}, {{"pedidoId", p}, {"clave", "caja-2"}});
  EXPECT_NE(a.has_value(), b.has_value());
  EXPECT_EQ((a ? b : a).error().texto(), "El pedido ya fue cobrado");
  EXPECT_EQ(ventas(), 1);
  EXPECT_DOUBLE_EQ(stock(sopa), 99);
}

TEST_F(Cobro, LaMismaParteDosVecesALaVezHaceUnaVentaYDosPartesHacenDos) {
  int64_t sopa = plato("Sopa", 10);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  auto partes = dividir(p, 3);
  auto [a, b] = a_la_vez("rest_marcar_subcuenta_cobrada", {{"subcuentaId", partes[0]}}, {{"subcuentaId", partes[0]}});
  EXPECT_NE(a.has_value(), b.has_value());
  EXPECT_EQ((a ? b : a).error().texto(), "Esta sub-cuenta ya fue cobrada");
  EXPECT_EQ(ventas(), 1);
  auto [c, d] = a_la_vez("rest_marcar_subcuenta_cobrada", {{"subcuentaId", partes[1]}}, {{"subcuentaId", partes[2]}});
  ASSERT_TRUE(c.has_value() && d.has_value());
  EXPECT_EQ(ventas(), 3);
  EXPECT_TRUE((*c)["todas_cobradas"].get<bool>() || (*d)["todas_cobradas"].get<bool>());
  EXPECT_EQ(estado(p), "COBRADO");
  EXPECT_NEAR(stock(sopa), 99, 1e-9);
  EXPECT_DOUBLE_EQ(sql_num("SELECT SUM(total) FROM ventas"), 10.00);
}

// The sale says which table and order it came from, and which part of a split.
TEST_F(Cobro, LaVentaDiceMesaZonaPedidoYParte) {
  int64_t terraza = zona("Terraza");
  int64_t m4 = mesa("4", terraza);
  int64_t sopa = plato("Sopa", 10);
  int64_t p = abrir(m4);
  item(p, sopa, 1);
  int64_t v = cobrar(p)["venta_id"].get<int64_t>();
  EXPECT_EQ(sql_text("SELECT observacion FROM ventas WHERE id = " + s(v)), "Mesa: 4 (Terraza) · Pedido #" + s(p));

  int64_t q = abrir(m1);
  item(q, sopa, 1);
  auto partes = dividir(q, 3);
  int64_t w = cobrar_parte(partes[1])["venta_id"].get<int64_t>();
  EXPECT_EQ(sql_text("SELECT observacion FROM ventas WHERE id = " + s(w)), "Mesa: Mesa 1 · Pedido #" + s(q) + " · Sub-cuenta 2/3");
}

// ---------------------------------------------------------------- advances

TEST_F(Cobro, LosAbonosSeAplicanALaVentaQueCobraElPedido) {
  int64_t sopa = plato("Sopa", 12.5);
  int64_t p = abrir(m1);
  item(p, sopa, 2);  // 25.00
  auto d = abonar(p, 10);
  EXPECT_DOUBLE_EQ(d["saldo"].get<double>(), 15.00);
  EXPECT_EQ(err("rest_registrar_abono", {{"pedidoId", p}, {"monto", 15.02}, {"formaPago", "EFECTIVO"}}),
            "El abono ($15.02) supera el saldo pendiente ($15.00).");
  EXPECT_EQ(ok("rest_listar_abonos_holding_caja").size(), 1u);
  EXPECT_DOUBLE_EQ(efectivo_esperado_caja(), 10);  // cash in the drawer from the moment it is taken

  auto r = cobrar(p);
  int64_t v = r["venta_id"].get<int64_t>();
  EXPECT_DOUBLE_EQ(r["abonos_aplicados"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + s(v)), 25);
  EXPECT_DOUBLE_EQ(sql_num("SELECT SUM(monto) FROM pagos_venta WHERE venta_id = " + s(v)), 25);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pagos_venta WHERE venta_id = " + s(v)), 2);
  EXPECT_EQ(sql_text("SELECT estado FROM rest_pedido_abonos"), "APLICADO");
  EXPECT_EQ(sql_int("SELECT venta_id_aplicado FROM rest_pedido_abonos"), v);
  EXPECT_EQ(ok("rest_listar_abonos_holding_caja").size(), 0u);
  EXPECT_DOUBLE_EQ(efectivo_esperado_caja(), 25);  // paid once: 10 before, 15 now
}

// A table's cash advance counts in the expected cash of the drawer that took
// it, when it comes in, and the sale that charges the order later counts only
// the rest, whichever drawer charges it; cancelling the order hands the
// advance back from the canceller's drawer, which must be open. The closing
// summary shows the advances apart and adds up to the same expected cash.
TEST_F(Cobro, ElAbonoEnEfectivoCuentaEnLaCajaQueLoTomaYSaleDeLaQueLoDevuelve) {
  int64_t sopa = plato("Sopa", 5);
  Context till = contexto_de_terminal();
  auto abierta = reg_.invoke(till, "abrir_caja", {{"montoInicial", 0}});
  ASSERT_TRUE(abierta.has_value()) << abierta.error();
  const int64_t caja_till = (*abierta)["id"].get<int64_t>();
  auto esperado = [&](int64_t id) {
    auto c = ctx_.db->lock();
    return reglas::efectivo_esperado(*c, id);
  };
  auto en_till = [&](const std::string& cmd, const json& args) {
    auto r = reg_.invoke(till, cmd, args);
    if (!r) ADD_FAILURE() << cmd << ": " << r.error();
    return r ? *r : json();
  };

  // Taken at the till, charged at the window.
  int64_t p = abrir(m1);
  item(p, sopa, 2);  // 10.00
  en_till("rest_registrar_abono", {{"pedidoId", p}, {"monto", 4}, {"formaPago", "EFECTIVO"}});
  EXPECT_DOUBLE_EQ(esperado(caja_till), 4);
  EXPECT_DOUBLE_EQ(esperado(caja), 0);
  cobrar(p, 6);
  EXPECT_DOUBLE_EQ(esperado(caja_till), 4);
  EXPECT_DOUBLE_EQ(esperado(caja), 6);

  // An advance the whole bill, taken and charged at the window: counted once.
  int64_t q = abrir(m2);
  item(q, sopa, 1);  // 5.00
  abonar(q, 5);
  EXPECT_DOUBLE_EQ(esperado(caja), 11);
  cobrar(q);
  EXPECT_DOUBLE_EQ(esperado(caja), 11);
  auto r = ok("obtener_resumen_caja", {{"cajaId", caja}});
  EXPECT_DOUBLE_EQ(r["caja"]["monto_esperado"].get<double>(), 11);
  // Sales 10 + 5 in cash; advances 5 taken here, 4 + 5 in those sales.
  EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), 15);
  EXPECT_DOUBLE_EQ(r["total_abonos_mesa"].get<double>(), -4);

  // Taken at the window, handed back at the till when the order is cancelled.
  int64_t t = abrir(m1);
  item(t, sopa, 1);
  abonar(t, 3);
  EXPECT_DOUBLE_EQ(esperado(caja), 14);
  ASSERT_FALSE(en_till("rest_cancelar_pedido", {{"id", t}}).is_discarded());
  EXPECT_DOUBLE_EQ(esperado(caja), 14);
  EXPECT_DOUBLE_EQ(esperado(caja_till), 1);
  r = ok("obtener_resumen_caja", {{"cajaId", caja}});
  EXPECT_DOUBLE_EQ(r["total_abonos_mesa"].get<double>(), -1);
  EXPECT_DOUBLE_EQ(ok("cerrar_caja", {{"montoReal", 14}})["caja"]["monto_esperado"].get<double>(), 14);

  // With no drawer open, an order holding cash is not cancelled.
  int64_t u = abrir(m2);
  item(u, sopa, 1);
  en_till("rest_registrar_abono", {{"pedidoId", u}, {"monto", 1}, {"formaPago", "EFECTIVO"}});
  EXPECT_EQ(err("rest_cancelar_pedido", {{"id", u}}),
            "El pedido tiene abonos en efectivo por devolver: abra la caja antes de cancelarlo.");
  EXPECT_EQ(estado(u), "ABIERTO");
}

// An open drawer has one expected cash: a table's cash advance, held and
// then charged with the rest by card or split between cash and card, gives
// the same figure in every reply that shows it (the drawer, the history, the
// closing summary and its printed count, whose rows add up to it without an
// adjustment), and the closing counts against it and keeps it.
TEST_F(Cobro, UnAbonoDeMesaDaUnSoloEfectivoEsperadoEnCadaRespuesta) {
  ok("registrar_ingreso_caja", {{"monto", 100}, {"motivo", "Fondo de cambio"}});
  int64_t sopa = plato("Sopa", 25);
  auto figuras = [&] {
    std::vector<std::pair<std::string, double>> f;
    f.emplace_back("obtener_caja_abierta", ok("obtener_caja_abierta")["monto_esperado"].get<double>());
    f.emplace_back("listar_sesiones_caja", ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>());
    f.emplace_back("obtener_resumen_caja",
                   ok("obtener_resumen_caja", {{"cajaId", caja}})["caja"]["monto_esperado"].get<double>());
    auto c = ctx_.db->lock();
    auto rep = impresion::construir_reporte_cierre_caja(*c, caja);
    EXPECT_TRUE(rep.has_value());
    if (!rep) return f;
    f.emplace_back("cuadre impreso", rep->cuadre.monto_esperado);
    for (const auto& l : impresion::lineas_cuadre(rep->cuadre)) EXPECT_NE(l.etiqueta, "(+/-) Otros ajustes:");
    f.emplace_back("regla", reglas::efectivo_esperado(*c, caja));
    return f;
  };
  auto todas = [&](double esperado) {
    for (const auto& [donde, monto] : figuras()) EXPECT_DOUBLE_EQ(monto, esperado) << donde;
  };

  int64_t tarjeta = abrir(m1);
  item(tarjeta, sopa, 4);  // 100.00
  abonar(tarjeta, 20);
  todas(120);
  ok("rest_cerrar_pedido", {{"pedidoId", tarjeta}, {"formaPago", "TARJETA"}, {"montoRecibido", 80}});
  todas(120);

  int64_t mixto = abrir(m2);
  item(mixto, sopa, 2);  // 50.00
  abonar(mixto, 20);
  todas(140);
  ok("rest_cerrar_pedido", {{"pedidoId", mixto},
                                     {"formaPago", "MIXTO"},
                                     {"pagos", json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 12}},
                                                            {{"forma_pago", "TARJETA"}, {"monto", 18}}})}});
  todas(152);

  EXPECT_DOUBLE_EQ(ok("cerrar_caja", {{"montoReal", 152}})["caja"]["monto_esperado"].get<double>(), 152);
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 152);
  EXPECT_DOUBLE_EQ(ok("obtener_resumen_caja", {{"cajaId", caja}})["caja"]["monto_esperado"].get<double>(), 152);
  auto c = ctx_.db->lock();
  auto rep = impresion::construir_reporte_cierre_caja(*c, caja);
  ASSERT_TRUE(rep.has_value()) << rep.error().texto();
  EXPECT_DOUBLE_EQ(rep->cuadre.monto_esperado, 152);
  for (const auto& l : impresion::lineas_cuadre(rep->cuadre)) EXPECT_NE(l.etiqueta, "(+/-) Otros ajustes:");
}

// Cash taken as an advance is held in the drawer of whoever takes it: a till's
// advance in the till's drawer, never the window's; with no drawer open a
// cash advance is refused.
TEST_F(Cobro, ElAbonoQuedaEnLaCajaDeQuienLoRecibe) {
  int64_t sopa = plato("Sopa", 5);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  Context till = contexto_de_terminal();
  auto de_la_caja = reg_.invoke(till, "abrir_caja", {{"montoInicial", 0}});
  ASSERT_TRUE(de_la_caja.has_value()) << de_la_caja.error();
  const int64_t caja_till = (*de_la_caja)["id"].get<int64_t>();
  auto r = reg_.invoke(till, "rest_registrar_abono", {{"pedidoId", p}, {"monto", 2}, {"formaPago", "EFECTIVO"}});
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(sql_int("SELECT caja_id FROM rest_pedido_abonos"), caja_till);
  EXPECT_EQ(ok("rest_listar_abonos_holding_caja").size(), 0u);  // the window's drawer holds none
}

TEST_F(Cobro, AbonoEnEfectivoSinCajaAbiertaSeRechaza) {
  int64_t sopa = plato("Sopa", 5);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  ok("cerrar_caja", {{"montoReal", 0}});
  EXPECT_EQ(err("rest_registrar_abono", {{"pedidoId", p}, {"monto", 2}, {"formaPago", "EFECTIVO"}}),
            "Debe abrir la caja antes de recibir un abono en efectivo.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_pedido_abonos"), 0);
  EXPECT_EQ(ok("rest_listar_abonos_holding_caja").size(), 0u);
  EXPECT_EQ(err("rest_registrar_abono", {{"pedidoId", p}, {"monto", 0}, {"formaPago", "EFECTIVO"}}),
            "El monto del abono debe ser mayor a 0");
}

// ---------------------------------------------------------------- split bills

struct CasoDivision {
  double total;
  int partes;
  double abono;
  std::vector<double> esperadas;
};

TEST_F(Cobro, LaDivisionRepartePorCentavosLoQueSeDebeTrasLosAbonos) {
  // The cents that do not divide evenly go one each to the first parts.
  std::vector<double> veinte(5, 0.01);
  veinte.resize(20, 0.0);
  const CasoDivision casos[] = {
      {10.00, 3, 0, {3.34, 3.33, 3.33}},
      {0.05, 20, 0, veinte},
      {25.00, 2, 10, {7.50, 7.50}},
      {10.00, 3, 1, {3.00, 3.00, 3.00}},
      {10.00, 3, 0.01, {3.33, 3.33, 3.33}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.partes) + " con abono " + std::to_string(c.abono));
    const std::string nombre = "Plato " + std::to_string(c.total) + "/" + std::to_string(c.partes) + "/" +
                               std::to_string(c.abono);
    int64_t mesa_id = mesa(nombre);
    int64_t prod = plato(nombre, c.total);
    int64_t p = abrir(mesa_id);
    item(p, prod, 1);
    if (c.abono > 0) abonar(p, c.abono);
    auto partes = ok("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", c.partes}});
    ASSERT_EQ(partes.size(), c.esperadas.size());
    int64_t suma = 0;
    for (size_t i = 0; i < partes.size(); ++i) {
      EXPECT_EQ(partes[i]["numero"], i + 1);
      EXPECT_DOUBLE_EQ(partes[i]["total"].get<double>(), c.esperadas[i]) << "parte " << i + 1;
      EXPECT_EQ(partes[i]["estado"], "PENDIENTE");
      suma += std::llround(partes[i]["total"].get<double>() * 100);
    }
    EXPECT_EQ(suma, std::llround((c.total - c.abono) * 100));

    const int64_t ultima = sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas");
    for (const auto& parte : partes) cobrar_parte(parte["id"].get<int64_t>());
    EXPECT_EQ(estado(p), "COBRADO");
    EXPECT_NEAR(stock(prod), 99, 1e-9);
    EXPECT_NEAR(sql_num("SELECT SUM(total) FROM ventas WHERE id > " + s(ultima)), c.total, 1e-9);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_pedido_abonos WHERE estado = 'HOLDING'"), 0);
  }
}

// A line of an order as the split reads it: its product, quantity, price
// and VAT rate, whether the price includes VAT.
namespace division_cuenta {
VentaDetalle linea(int64_t producto, double cantidad, double precio, double iva = 0, bool incluido = false) {
  VentaDetalle d;
  d.producto_id = producto;
  d.cantidad = cantidad;
  d.precio_unitario = precio;
  d.iva_porcentaje = iva;
  d.iva_incluido = incluido;
  return d;
}
}  // namespace division_cuenta

// Whatever the lines, rates and number of parts: the guests pay together
// what is owed after the advances, the parts' sales add up to the order's
// sale (bases, VAT, total) and sell each line's quantity exactly once.
TEST(RepartoDeCuenta, LasPartesSumanLaCuentaEnteraAlCentavo) {
  using division_cuenta::linea;
  // Prices with VAT included travel net of it to six decimals: 0.35, 5.18,
  // 2.50 and 11.50 at 15 %.
  auto con_iva = [&](int64_t producto, double cantidad, double neto) { return linea(producto, cantidad, neto, 15, true); };
  struct Caso {
    std::vector<VentaDetalle> lineas;
    int64_t abonos;
    std::vector<bool> por_serie = {};  // the lines sold by serial, which go by whole units
  };
  const Caso casos[] = {
      {{linea(1, 1, 10.00, 15)}, 0},
      {{linea(1, 4, 10.00, 15), linea(2, 2, 6.00, 15), linea(3, 3, 1.00, 0)}, 2000},
      {{linea(1, 3, 2.04, 15), linea(2, 1, 7.89, 12), linea(3, 2, 0.35, 5)}, 0},
      {{linea(1, 0.5, 3.10, 15), linea(2, 1.25, 2.00, 0), linea(3, 7, 0.99, 15)}, 133},
      {{linea(1, 1, 0.05, 0)}, 0},
      {{linea(1, 2, 0.01, 15), linea(2, 1, 99.99, 15)}, 5000},
      {{linea(1, 0.5, 3.15, 12), linea(2, 3, 1.05, 5), linea(3, 1, 0.07, 15), linea(4, 11, 2.50, 15)}, 777},
      {{linea(1, 1, 8.70, 15), linea(2, 1, 2.50, 15)}, 0},
      {{linea(1, 1, 4.50, 15)}, 0},
      {{con_iva(1, 100, 0.304348)}, 0},
      {{con_iva(1, 1, 4.504348)}, 0},
      {{con_iva(1, 3, 2.173913), linea(2, 1, 8.70, 15), con_iva(3, 7, 0.304348)}, 250},
      {{con_iva(1, 2, 10.0), linea(2, 0.75, 2.25, 0), con_iva(3, 1, 4.504348)}, 0},
      // Lines sold by serial: one unit, several, a unit dearer than a part,
      // with ordinary lines, VAT included and advances.
      {{linea(1, 1, 30.00, 15)}, 0, {true}},
      {{linea(1, 3, 26.09, 15)}, 0, {true}},
      {{linea(1, 2, 30.00, 15), linea(2, 4, 2.50, 15), linea(3, 1, 1.99, 0)}, 0, {true, false, false}},
      {{linea(1, 1, 199.99, 15), linea(2, 3, 4.35, 15)}, 2000, {true, false}},
      {{con_iva(1, 5, 8.695652), linea(2, 7, 0.99, 15), con_iva(3, 2, 17.382609)}, 137, {false, false, true}},
      {{linea(1, 1, 12.00, 15), linea(2, 1, 12.00, 15), linea(3, 6, 3.00, 12)}, 500, {true, true, false}},
  };
  for (size_t k = 0; k < std::size(casos); ++k) {
    const auto& c = casos[k];
    const auto entera = ventas::calcular_totales(c.lineas, 0);
    for (int n = 2; n <= 20; ++n) {
      SCOPED_TRACE("caso " + std::to_string(k) + " en " + std::to_string(n) + " partes");
      auto partes = restaurante::repartir_cuenta(c.lineas, c.abonos, n, c.por_serie);
      if (!partes) {
        // Only an amount too small for that many parts may be refused.
        EXPECT_LT(a_centavos(entera.total) - c.abonos, 100 * n) << partes.error();
        continue;
      }
      auto por_serie = [&](const VentaDetalle& l) {
        const auto i = static_cast<size_t>(*l.producto_id) - 1;
        return i < c.por_serie.size() && c.por_serie[i];
      };
      int64_t pagado = 0, vendido = 0, iva = 0, base = 0;
      // Equal parts among those that share the ordinary lines; a part above
      // them pays only units sold by serial, whole.
      int64_t menor = INT64_MAX, mayor = 0, menor_enteras = INT64_MAX;
      std::vector<double> cantidades(c.lineas.size() + 1, 0.0);
      for (const auto& p : *partes) {
        EXPECT_GE(p.a_pagar, 0);
        const bool solo_enteras = !p.lineas.empty() && std::all_of(p.lineas.begin(), p.lineas.end(), por_serie);
        if (solo_enteras) {
          menor_enteras = std::min(menor_enteras, p.a_pagar);
        } else {
          menor = std::min(menor, p.a_pagar);
          mayor = std::max(mayor, p.a_pagar);
        }
        for (const auto& l : p.lineas)
          if (por_serie(l)) {
            EXPECT_DOUBLE_EQ(l.cantidad, std::round(l.cantidad)) << "producto " << *l.producto_id;
          }
        const auto t = ventas::calcular_totales(p.lineas, 0);
        EXPECT_EQ(a_centavos(t.total), p.total_venta);
        // Each rate's VAT within a cent of its base x rate.
        for (const auto& r : t.tarifas) EXPECT_LE(std::llabs(r.iva - iva_de_base(r.base, r.tarifa)), 1) << r.tarifa;
        pagado += p.a_pagar;
        vendido += p.total_venta;
        iva += a_centavos(t.iva);
        base += a_centavos(t.sin_iva) + a_centavos(t.con_iva);
        for (const auto& l : p.lineas) cantidades[static_cast<size_t>(*l.producto_id)] += l.cantidad;
      }
      EXPECT_EQ(pagado, a_centavos(entera.total) - c.abonos);
      // Each part takes its share of what each line charged, its VAT the
      // rest of its share of the base: equal parts, a cent apart at most.
      if (menor != INT64_MAX) {
        EXPECT_LE(mayor - menor, 1) << menor << " " << mayor;
        if (menor_enteras != INT64_MAX) {
          EXPECT_GE(menor_enteras + 1, mayor) << menor_enteras << " " << mayor;
        }
      }
      EXPECT_EQ(vendido, a_centavos(entera.total));
      EXPECT_EQ(iva, a_centavos(entera.iva));
      EXPECT_EQ(base, a_centavos(entera.sin_iva) + a_centavos(entera.con_iva));
      for (const auto& l : c.lineas) EXPECT_NEAR(cantidades[static_cast<size_t>(*l.producto_id)], l.cantidad, 1e-9);
    }
  }
}

// A unit sold by serial is never cut between guests: its units go whole to
// the parts, one each before any part takes a second, and the other lines
// make the parts equal. A unit dearer than an equal part is paid whole by its
// part, and the others share the rest equally.
TEST(RepartoDeCuenta, LasUnidadesPorSerieVanEnterasAUnaParte) {
  using division_cuenta::linea;
  struct Caso {
    const char* que;
    std::vector<VentaDetalle> lineas;  // product 1 is sold by serial
    int64_t abonos;
    int partes;
    std::vector<int64_t> pagan;
    std::vector<double> unidades;  // of product 1 in each part
  };
  const Caso casos[] = {
      {"una unidad que cabe en una parte", {linea(1, 1, 10.00), linea(2, 2, 10.00)}, 0, 3, {1000, 1000, 1000}, {1, 0, 0}},
      {"una unidad por parte", {linea(1, 3, 10.00), linea(2, 1, 30.00)}, 0, 3, {2000, 2000, 2000}, {1, 1, 1}},
      {"más partes que unidades", {linea(1, 2, 10.00), linea(2, 4, 10.00)}, 0, 4, {1500, 1500, 1500, 1500}, {1, 1, 0, 0}},
      {"una unidad más cara que una parte", {linea(1, 1, 30.00), linea(2, 1, 10.00)}, 0, 2, {3000, 1000}, {1, 0}},
      {"la unidad cara y el resto entre tres", {linea(1, 1, 50.00), linea(2, 1, 10.01)}, 0, 4, {5000, 334, 334, 333},
       {1, 0, 0, 0}},
      {"solo unidades, dos por parte", {linea(1, 4, 30.00)}, 0, 2, {6000, 6000}, {2, 2}},
      {"solo unidades que no se reparten por igual", {linea(1, 3, 30.00)}, 0, 2, {6000, 3000}, {2, 1}},
      {"con IVA", {linea(1, 2, 20.00, 15), linea(2, 1, 20.00, 15)}, 0, 3, {2300, 2300, 2300}, {1, 1, 0}},
      {"el abono cubre la unidad de la parte 1", {linea(1, 1, 10.00), linea(2, 1, 30.00)}, 1000, 2, {1500, 1500},
       {1, 0}},
      {"la parte 1 paga la unidad menos el abono", {linea(1, 1, 30.00), linea(2, 1, 10.00)}, 1000, 2, {2000, 1000},
       {1, 0}},
      // Part 1 starts 15.00 below the others: after the first unit it still
      // pays least, so it takes the second too.
      {"dos unidades y un abono mayor que una", {linea(1, 2, 10.00), linea(2, 1, 30.00)}, 1500, 2, {1750, 1750},
       {2, 0}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto partes = restaurante::repartir_cuenta(c.lineas, c.abonos, c.partes, {true, false});
    ASSERT_TRUE(partes.has_value()) << partes.error().texto();
    ASSERT_EQ(partes->size(), c.pagan.size());
    for (size_t j = 0; j < partes->size(); ++j) {
      const auto& p = (*partes)[j];
      EXPECT_EQ(p.a_pagar, c.pagan[j]) << "parte " << j + 1;
      EXPECT_EQ(p.total_venta, p.a_pagar + (j == 0 ? c.abonos : 0)) << "parte " << j + 1;
      double unidades = 0;
      for (const auto& l : p.lineas)
        if (*l.producto_id == 1) unidades += l.cantidad;
      EXPECT_DOUBLE_EQ(unidades, c.unidades[j]) << "parte " << j + 1;
    }
  }
}

// Lines whose VAT falls on half a cent split like any other: parts differ by
// at most one cent, add up to the bill and their bases and VAT to the bill's.
// Dishes priced with VAT included charge their shelf price whenever a base
// gives it back with its VAT.
// A dish shared by three guests is sold a third to each, in the thousandths
// the stock is kept in: the parts' quantities add up to the dish, so the
// stock and its kardex come back to whole units, and each part still charges
// its share of the price to the cent.
TEST_F(Cobro, LasPartesDeUnPlatoVendenMilesimasQueSumanElPlato) {
  struct Caso {
    const char* nombre;
    double precio, iva;
    bool incluye_iva;
    double cantidad;
    int partes;
  };
  const Caso casos[] = {
      {"un plato en tres", 10.00, 0, false, 1, 3},
      {"un plato con IVA en tres", 9.20, 15, false, 1, 3},
      {"un plato con IVA incluido en tres", 11.50, 15, true, 1, 3},
      {"dos platos en tres", 7.00, 0, false, 2, 3},
      {"un plato en cuatro", 10.00, 0, false, 1, 4},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const int64_t plato_id = plato(caso.nombre, caso.precio, caso.iva, caso.incluye_iva, "COCINA", 205);
    const int64_t p = abrir(m1);
    item(p, plato_id, caso.cantidad);
    const double total = detalle(p)["total"].get<double>();
    const std::string antes = s(sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas"));
    for (int64_t parte : dividir(p, caso.partes)) cobrar_parte(parte);
    EXPECT_EQ(estado(p), "COBRADO");
    EXPECT_EQ(stock(plato_id), 205 - caso.cantidad);
    const std::string suyos = " FROM movimientos_inventario WHERE producto_id = " + s(plato_id);
    EXPECT_EQ(sql_int("SELECT COUNT(*)" + suyos + " AND tipo = 'VENTA'"), caso.partes);
    EXPECT_EQ(sql_num("SELECT stock_nuevo" + suyos + " ORDER BY id DESC LIMIT 1"), 205 - caso.cantidad);
    // Each movement and each line in whole thousandths.
    EXPECT_EQ(sql_int("SELECT COUNT(*)" + suyos + " AND ABS(cantidad * 1000 - ROUND(cantidad * 1000)) > 1e-6"), 0);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM venta_detalles WHERE producto_id = " + s(plato_id) +
                      " AND ABS(cantidad * 1000 - ROUND(cantidad * 1000)) > 1e-6"),
              0);
    EXPECT_NEAR(sql_num("SELECT SUM(cantidad) FROM venta_detalles WHERE producto_id = " + s(plato_id)), caso.cantidad,
                1e-9);
    EXPECT_NEAR(sql_num("SELECT SUM(total) FROM ventas WHERE id > " + antes), total, 1e-9);
  }
}

TEST_F(Cobro, LineasConIvaEnMedioCentavoSeRepartenPorIgual) {
  struct Caso {
    std::vector<std::pair<double, double>> platos;  // price and quantity
    bool incluye_iva;                              // 15 % included in the price
    int partes;
    std::vector<double> esperadas;
    double base, iva;
  };
  const Caso casos[] = {
      {{{4.50, 1}}, false, 2, {2.59, 2.59}, 4.50, 0.68},                       // 4.50 + 0.675
      {{{5.18, 1}}, true, 2, {2.59, 2.59}, 4.50, 0.68},
      // The rate's VAT on its base: 11.20 at 15 % is 1.68 (1.305 + 0.375 line by line would give 1.69).
      {{{8.70, 1}, {2.50, 1}}, false, 2, {6.44, 6.44}, 11.20, 1.68},
      {{{8.70, 1}, {2.50, 1}}, false, 3, {4.30, 4.29, 4.29}, 11.20, 1.68},
      // 12.89 at the shelf: 11.21 + 1.68 gives it back.
      {{{10.01, 1}, {2.88, 1}}, true, 2, {6.45, 6.44}, 11.21, 1.68},
      {{{10.01, 1}, {2.88, 1}}, true, 3, {4.30, 4.30, 4.29}, 11.21, 1.68},
      // 35.00 at the shelf is charged whole: 30.43 + 4.57. Each part takes
      // its share of what the dish charged and of its base, its VAT the rest
      // (15.22 + 2.28 and 15.21 + 2.29), so equal parts add up to the dish.
      {{{0.35, 100}}, true, 2, {17.50, 17.50}, 30.43, 4.57},
      {{{0.35, 100}}, true, 3, {11.67, 11.67, 11.66}, 30.43, 4.57},
      {{{35.00, 1}}, true, 3, {11.67, 11.67, 11.66}, 30.43, 4.57},
      {{{2.87, 1}}, true, 2, {1.44, 1.43}, 2.50, 0.37},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(c.platos.size()) + " platos en " + std::to_string(c.partes));
    const std::string nombre = "Medio " + std::to_string(++n);
    int64_t p = abrir(mesa(nombre));
    for (size_t i = 0; i < c.platos.size(); ++i)
      item(p, plato(nombre + " " + std::to_string(i), c.platos[i].first, 15, c.incluye_iva), c.platos[i].second);
    auto partes = ok("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", c.partes}});
    ASSERT_EQ(partes.size(), c.esperadas.size());
    for (size_t i = 0; i < partes.size(); ++i) EXPECT_DOUBLE_EQ(partes[i]["total"].get<double>(), c.esperadas[i]);
    const int64_t ultima = sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas");
    for (const auto& parte : partes) cobrar_parte(parte["id"].get<int64_t>());
    EXPECT_NEAR(sql_num("SELECT SUM(subtotal_con_iva) FROM ventas WHERE id > " + s(ultima)), c.base, 1e-9);
    EXPECT_NEAR(sql_num("SELECT SUM(iva) FROM ventas WHERE id > " + s(ultima)), c.iva, 1e-9);
    EXPECT_NEAR(sql_num("SELECT SUM(subtotal) FROM venta_detalles WHERE venta_id > " + s(ultima)), c.base, 1e-9);
  }
}

// A charge key belongs to the part it charged: sent with another part of the
// bill it is refused and charges nothing.
TEST_F(Cobro, LaClaveDeCobroDeUnaParteNoCobraOtra) {
  int64_t sopa = plato("Sopa clave", 10);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  auto partes = ok("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", 2}});
  cobrar_parte(partes[0]["id"].get<int64_t>(), "clave-parte-1");
  const int64_t ventas_antes = sql_int("SELECT COUNT(*) FROM ventas");
  EXPECT_EQ(err("rest_marcar_subcuenta_cobrada",
                {{"subcuentaId", partes[1]["id"]}, {"formaPago", "EFECTIVO"}, {"clave", "clave-parte-1"}}),
            "Esa clave de cobro ya se usó para otro cobro. Vuelva a intentarlo desde la mesa.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), ventas_antes);
  EXPECT_EQ(sql_text("SELECT estado FROM rest_subcuentas WHERE id = " + s(partes[1]["id"].get<int64_t>())),
            "PENDIENTE");
}

// A part is charged only for the bill it was split from: when the order's
// lines changed since (a row another program rewrote), the part is refused.
TEST_F(Cobro, UnaParteSeRechazaSiLaCuentaCambioTrasDividir) {
  int64_t sopa = plato("Sopa cambiada", 10);
  int64_t p = abrir(m1);
  int64_t linea = item(p, sopa, 1);
  auto partes = ok("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", 2}});
  ajustar("rest_pedido_items", linea, "precio_unit = 12");
  const int64_t ventas_antes = sql_int("SELECT COUNT(*) FROM ventas");
  EXPECT_EQ(err("rest_marcar_subcuenta_cobrada", {{"subcuentaId", partes[0]["id"]}, {"formaPago", "EFECTIVO"}}),
            "La cuenta cambió desde que se dividió. Cancele la división y vuelva a dividirla.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas"), ventas_antes);
}

// The parts of a dish at a shelf price with VAT sell it at that price: their
// totals and VAT add up to the order's, also where no cent base gives the
// shelf price back with base x rate (35.00 at 15 %: 30.43 + 4.57). The split
// dialog's preview is the split itself.
TEST_F(Cobro, LasPartesConIvaSumanElIvaDeLaCuentaEntera) {
  struct Caso {
    const char* plato;
    double precio;
    int partes;
    double iva;
  } casos[] = {{"Lomo", 11.50, 3, 1.50}, {"Parrillada", 35.00, 2, 4.57}, {"Parrillada grande", 35.00, 3, 4.57},
               {"Ceviche", 2.87, 2, 0.37}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.plato);
    const int64_t desde = sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas");
    int64_t plato_id = plato(c.plato, c.precio, 15, true);
    int64_t p = abrir(m1);
    item(p, plato_id, 1);
    auto vista = ok("rest_vista_division", {{"pedidoId", p}, {"nPartes", c.partes}});
    auto partes = ok("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", c.partes}});
    ASSERT_EQ(vista["partes"].size(), partes.size());
    double suma = 0;
    for (size_t j = 0; j < partes.size(); ++j) {
      suma += partes[j]["total"].get<double>();
      EXPECT_DOUBLE_EQ(vista["partes"][j].get<double>(), partes[j]["total"].get<double>()) << j;
    }
    EXPECT_NEAR(suma, c.precio, 1e-9);
    for (const auto& parte : partes) cobrar_parte(parte["id"].get<int64_t>());
    const std::string nuevas = " FROM ventas WHERE id > " + s(desde);
    EXPECT_NEAR(sql_num("SELECT SUM(iva)" + nuevas), c.iva, 1e-9);
    EXPECT_NEAR(sql_num("SELECT SUM(total)" + nuevas), c.precio, 1e-9);
    EXPECT_NEAR(stock(plato_id), 99, 1e-9);
  }
}

// The sale of each part is read again as it was charged: its invoice adds up
// to what the guest paid, and a note that gives back all of it gives back that
// and no more, whatever its quantities in thousandths charge at the price.
TEST_F(Cobro, LaVentaDeCadaParteSeLeeComoSeCobro) {
  struct Caso {
    const char* nombre;
    std::vector<std::pair<double, bool>> platos;  // price, VAT included (15 %)
    int partes;
  } casos[] = {
      {"Parrillada leída", {{35.00, true}}, 3},
      {"Ceviche leído", {{2.87, true}}, 2},
      {"Mixto leído", {{35.00, true}, {8.70, false}, {2.88, true}}, 3},
      {"Sin IVA incluido leído", {{8.70, false}, {2.50, false}}, 3},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t desde = sql_int("SELECT COALESCE(MAX(id), 0) FROM ventas");
    const int64_t p = abrir(mesa(c.nombre));
    std::vector<int64_t> productos;
    for (size_t i = 0; i < c.platos.size(); ++i) {
      productos.push_back(plato(std::string(c.nombre) + " " + std::to_string(i), c.platos[i].first, 15,
                                c.platos[i].second));
      item(p, productos.back(), 1);
    }
    for (int64_t parte : dividir(p, c.partes)) cobrar_parte(parte);
    const auto ventas_partes = sql_int("SELECT COUNT(*) FROM ventas WHERE id > " + s(desde));
    ASSERT_EQ(ventas_partes, c.partes);
    // Every line of the parts' sales keeps the base and VAT it charged.
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM venta_detalles WHERE iva IS NULL AND venta_id > " + s(desde)), 0);
    EXPECT_NEAR(sql_num("SELECT SUM(subtotal + iva) FROM venta_detalles WHERE venta_id > " + s(desde)),
                sql_num("SELECT SUM(total) FROM ventas WHERE id > " + s(desde)), 1e-9);
    for (int64_t v = desde + 1; v <= desde + ventas_partes; ++v) {
      SCOPED_TRACE("venta " + s(v));
      const double total = sql_num("SELECT total FROM ventas WHERE id = " + s(v));
      const double iva = sql_num("SELECT iva FROM ventas WHERE id = " + s(v));
      {
        auto conn = ctx_.db->lock();
        auto lineas = facturacion::leer_lineas_factura(*conn, v);
        ASSERT_TRUE(lineas) << lineas.error();
        auto importes = calcular_importes_sri(*lineas, 0);
        ASSERT_TRUE(importes) << importes.error();
        EXPECT_NEAR(importes->importeTotal, total, 1e-9);
        double suma_iva = 0;
        for (const auto& t : importes->totalConImpuestos) suma_iva += t.valor;
        EXPECT_NEAR(suma_iva, iva, 1e-9);
      }
      sql("UPDATE ventas SET tipo_documento = 'FACTURA', estado_sri = 'AUTORIZADA', numero_factura = '001-002-" +
          std::string(9 - s(v).size(), '0') + s(v) + "' WHERE id = " + s(v));
      json items = json::array();
      for (int64_t prod : productos) {
        const double q = sql_num("SELECT COALESCE(SUM(cantidad), 0) FROM venta_detalles WHERE venta_id = " + s(v) +
                                 " AND producto_id = " + s(prod));
        if (q > 0) items.push_back({{"producto_id", prod}, {"cantidad", q}});
      }
      auto nota = ok("registrar_nota_credito",
                     json{{"nota", {{"venta_id", v}, {"motivo", "Devolución de la parte"}, {"items", items}}}});
      const int64_t nc = nota["id"].get<int64_t>();
      EXPECT_NEAR(sql_num("SELECT total FROM notas_credito WHERE id = " + s(nc)), total, 1e-9);
      EXPECT_NEAR(sql_num("SELECT iva FROM notas_credito WHERE id = " + s(nc)), iva, 1e-9);
    }
  }
}

TEST_F(Cobro, UnPedidoDivididoNoCambiaHastaCancelarLaDivision) {
  int64_t sopa = plato("Sopa", 10);
  int64_t p = abrir(m1);
  int64_t linea = item(p, sopa, 1);
  auto partes = dividir(p, 2);
  const std::string dividida = "La cuenta de este pedido está dividida. Cancele la división para agregar ítems.";
  EXPECT_EQ(err("rest_agregar_item", {{"pedidoId", p}, {"productoId", sopa}, {"cantidad", 1}}), dividida);
  EXPECT_EQ(err("rest_actualizar_item_cantidad", {{"itemId", linea}, {"cantidad", 3}}),
            "La cuenta de este pedido está dividida. Cancele la división para cambiar sus ítems.");
  EXPECT_EQ(err("rest_registrar_abono", {{"pedidoId", p}, {"monto", 1}, {"formaPago", "EFECTIVO"}}),
            "La cuenta de este pedido está dividida: cobre cada sub-cuenta en lugar de abonar.");
  EXPECT_EQ(err("rest_cerrar_pedido", {{"pedidoId", p}}), "La cuenta de este pedido está dividida: cobre cada sub-cuenta.");
  EXPECT_EQ(err("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", 2}}),
            "Este pedido ya está dividido. Cancele la división actual primero.");
  cobrar_parte(partes[0]);
  EXPECT_EQ(err("rest_cancelar_division", {{"pedidoId", p}}),
            "No se puede cancelar la división: ya hay 1 sub-cuenta(s) cobrada(s).");
  EXPECT_EQ(err("rest_cancelar_pedido", {{"id", p}}),
            "No se puede cancelar: ya hay 1 sub-cuenta(s) cobrada(s). Cobre las demás para cerrar el pedido.");
  auto ultima = cobrar_parte(partes[1]);
  EXPECT_TRUE(ultima["todas_cobradas"].get<bool>());
  EXPECT_EQ(ultima["pendientes"], 0);
  EXPECT_EQ(sql_int("SELECT venta_id FROM rest_pedidos_abiertos WHERE id = " + s(p)),
            sql_int("SELECT venta_id FROM rest_subcuentas WHERE numero = 1"));
  auto lista = ok("rest_listar_subcuentas", {{"pedidoId", p}});
  EXPECT_FALSE(lista[0]["venta_numero"].is_null());
  EXPECT_EQ(err("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", 21}}), "El número de partes debe ser entre 2 y 20");
}

TEST_F(Cobro, UnaParteReintentadaConSuClaveNoSeCobraDosVeces) {
  int64_t sopa = plato("Sopa", 10);
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  auto partes = dividir(p, 2);
  auto a = cobrar_parte(partes[1], "parte-2");
  auto b = cobrar_parte(partes[1], "parte-2");
  EXPECT_EQ(a, b);
  EXPECT_EQ(ventas(), 1);
  EXPECT_EQ(err("rest_marcar_subcuenta_cobrada", {{"subcuentaId", 9999}}), "Sub-cuenta no encontrada");
}

// ---------------------------------------------------------------- a whole evening

TEST_F(Cobro, UnaCenaConAbonosDivisionYMesaUnida) {
  int64_t lomo = plato("Lomo", 11.50, 15, true);
  int64_t vino = plato("Vino", 6.00, 15, false, "BARRA");
  int64_t agua = plato("Agua", 1.00, 0, false, "DIRECTO");
  int64_t p = abrir(m1, "Ana", 8);
  ok("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2}}});
  item(p, lomo, 4);
  item(p, vino, 2, "bien frío");
  item(p, agua, 3);
  auto enviados = ok("rest_enviar_cocina", {{"pedidoId", p}});
  EXPECT_EQ(enviados.size(), 2u);
  for (const auto& it : ok("rest_listar_items_cocina_pendientes"))
    ok("rest_marcar_item_cocina", {{"itemId", it["id"]}, {"estado", "ENTREGADO"}});

  auto d = detalle(p);
  // Lomo 4 x 10.00 + 15 %, vino 2 x 6.00 + 15 %, agua 3 x 1.00.
  EXPECT_DOUBLE_EQ(d["total"].get<double>(), 46.00 + 13.80 + 3.00);
  EXPECT_EQ(d["capacidad_total"], 8);
  abonar(p, 20);
  ok("rest_pedir_cuenta", {{"pedidoId", p}});
  auto partes = dividir(p, 2);
  auto lista = ok("rest_listar_subcuentas", {{"pedidoId", p}});
  EXPECT_NEAR(lista[0]["total"].get<double>() + lista[1]["total"].get<double>(), 62.80 - 20, 1e-9);

  cobrar_parte(partes[1]);
  cobrar_parte(partes[0]);
  EXPECT_EQ(estado(p), "COBRADO");
  EXPECT_EQ(ventas(), 2);
  EXPECT_NEAR(sql_num("SELECT SUM(total) FROM ventas"), 62.80, 1e-9);
  EXPECT_NEAR(sql_num("SELECT SUM(iva) FROM ventas"), 6.00 + 1.80, 1e-9);
  EXPECT_NEAR(stock(lomo), 96, 1e-9);
  EXPECT_NEAR(stock(vino), 98, 1e-9);
  EXPECT_NEAR(stock(agua), 97, 1e-9);
  EXPECT_NEAR(ok("obtener_caja_abierta")["monto_ventas"].get<double>(), 62.80, 1e-9);
  EXPECT_NEAR(efectivo_esperado_caja(), 62.80, 1e-9);
  EXPECT_EQ(sql_text("SELECT estado FROM rest_pedido_abonos"), "APLICADO");
  EXPECT_EQ(ok("rest_listar_items_cocina_pendientes").size(), 0u);
  for (const auto& m : ok("rest_listar_mesas_con_estado")) EXPECT_EQ(m["estado"], "LIBRE");
}

}  // namespace
}  // namespace pos::test

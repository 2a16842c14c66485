// Withholdings received on a sale: recorded, listed, totalled and deleted
// through their commands, each change recomputing the sale's receivable in
// the same transaction.
#include <gtest/gtest.h>

#include <functional>

#include "support/ids.hpp"
#include "test_ventas_fixture.hpp"
#include "util/money.hpp"

namespace pos {
namespace {

using test::s;

class Retenciones : public test::VentasTest {
 protected:
  Retenciones() {
    abrir_caja();
    producto_ = producto("Servicio contable", 100, 1);
  }

  // A sale of `total`, on credit to a customer (with its receivable) or cash.
  int64_t venta(double total, bool a_credito) {
    auto v = pedido(json::array({linea(producto_, 1, total)}), a_credito ? "CREDITO" : "EFECTIVO",
                    a_credito ? 0 : total);
    if (a_credito) {
      v["es_fiado"] = true;
      v["cliente_id"] = cliente_con_credito("Cliente " + std::to_string(++clientes_));
    }
    return vender_id(v);
  }
  static json retencion(int64_t venta_id, const std::string& tipo, double valor, json mas = json::object()) {
    // A code of the authority's table for the kind of withholding.
    const char* codigo = tipo == "IVA" || tipo == "iva" ? "9" : "303";
    json a{{"ventaId", venta_id},      {"tipo", tipo},         {"codigoSri", codigo},
           {"baseImponible", 100.0},   {"porcentaje", 10.0},   {"valor", valor},
           {"numeroComprobante", "001-001-000000045"},         {"fechaEmision", "2026-03-10"}};
    for (auto& [k, v] : mas.items()) a[k] = v;
    return a;
  }
  int64_t retener(int64_t venta_id, const std::string& tipo, double valor, json mas = json::object()) {
    return ok("registrar_retencion", retencion(venta_id, tipo, valor, std::move(mas))).get<int64_t>();
  }
  double cxc(int64_t venta_id, const std::string& col) {
    return sql_num("SELECT " + col + " FROM cuentas_por_cobrar WHERE venta_id = " + s(venta_id));
  }
  std::string cxc_estado(int64_t venta_id) {
    return sql_text("SELECT estado FROM cuentas_por_cobrar WHERE venta_id = " + s(venta_id));
  }

  int64_t producto_ = 0;
  int clientes_ = 0;
};

TEST_F(Retenciones, SeGuardaTalComoLlegaSalvoTipoYComprobante) {
  int64_t v = venta(100, false);
  int64_t id = retener(v, "renta", 1.75,
                       {{"codigoSri", " 303 "}, {"numeroComprobante", "  001-001-9  "}, {"fechaEmision", " 2026-03-10 "},
                        {"observacion", "con nota"}, {"baseImponible", 87.5}, {"porcentaje", 2}});
  json l = ok("listar_retenciones_venta", {{"ventaId", v}});
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].dump(), json({{"id", id},
                               {"venta_id", v},
                               {"tipo", "RENTA"},
                               {"codigo_sri", " 303 "},
                               {"base_imponible", 87.5},
                               {"porcentaje", 2.0},
                               {"valor", 1.75},
                               {"numero_comprobante", "001-001-9"},
                               {"fecha_emision", " 2026-03-10 "},
                               {"fecha_registro", l[0]["fecha_registro"]},
                               {"usuario", "ADMINISTRADOR"},
                               {"observacion", "con nota"}})
                             .dump());
  EXPECT_TRUE(l[0]["fecha_registro"].is_string());

  // Without a session nothing is recorded: a withholding lowers what the
  // customer owes, so it is recorded by whoever takes the customer's
  // payments (cobra_caja), not by purchases.
  sin_sesion();
  EXPECT_EQ(err("registrar_retencion", retencion(v, "iva", 0, {{"observacion", nullptr}})), "Debe iniciar sesión");
  EXPECT_EQ(err("eliminar_retencion", {{"retencionId", id}}), "Debe iniciar sesión");
  const std::string sin_cobrar =
      "No tiene permiso para registrar retenciones de clientes. Pida a un administrador el permiso de cobrar.";
  sesion_como(4, "Caja", "CAJERO");
  EXPECT_EQ(err("registrar_retencion", retencion(v, "iva", 0, {{"observacion", nullptr}})), sin_cobrar);
  EXPECT_EQ(err("eliminar_retencion", {{"retencionId", id}}), "No tiene permiso para esta operación");
  sesion_como(9, "Marta Compras", "CAJERO", R"({"gestionar_compras":true})");
  EXPECT_EQ(err("registrar_retencion", retencion(v, "iva", 0, {{"observacion", nullptr}})), sin_cobrar);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas"), 1);
  sesion_como(4, "Caja", "CAJERO", R"({"cobra_caja":true})");
  ok("registrar_retencion", retencion(v, "RENTA", 1, {{"numeroComprobante", "001-001-000000046"}}));
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas"), 2);
}

TEST_F(Retenciones, RechazosAntesDeGuardar) {
  int64_t v = venta(100, false);
  struct Caso {
    const char* nombre;
    json cambios;
    std::string error;
  };
  const Caso casos[] = {
      {"tipo_desconocido", {{"tipo", "ICE"}}, "Tipo debe ser RENTA o IVA"},
      {"tipo_con_blanco", {{"tipo", " IVA"}}, "Tipo debe ser RENTA o IVA"},
      {"valor_negativo", {{"valor", -0.01}}, "Base, valor y porcentaje deben ser positivos"},
      {"base_negativa", {{"baseImponible", -1}}, "Base, valor y porcentaje deben ser positivos"},
      {"porcentaje_negativo", {{"porcentaje", -2}}, "Base, valor y porcentaje deben ser positivos"},
      {"base_enorme", {{"baseImponible", 1e13}},
       "La base imponible no es un número válido o supera el máximo permitido (un billón)"},
      {"comprobante_en_blanco", {{"numeroComprobante", " \t "}}, "El número de comprobante es obligatorio"},
      {"fecha_en_blanco", {{"fechaEmision", "  "}}, "La fecha de emisión es obligatoria"},
      {"venta_inexistente", {{"ventaId", 4242}}, "Venta no encontrada"},
      {"codigo_fuera_de_la_tabla", {{"codigoSri", "<&>"}},
       "El código de retención '<&>' de RENTA no está en la tabla del SRI"},
      {"codigo_de_iva_como_renta", {{"codigoSri", "725"}},
       "El código de retención '725' de RENTA no está en la tabla del SRI"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json a = retencion(v, "RENTA", 1);
    for (auto& [k, x] : c.cambios.items()) a[k] = x;
    EXPECT_EQ(err("registrar_retencion", a), c.error);
  }
  // A missing argument never reaches the checks.
  json sin_numero = retencion(v, "RENTA", 1);
  sin_numero.erase("numeroComprobante");
  EXPECT_NE(err("registrar_retencion", sin_numero).find("numeroComprobante"), std::string::npos);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas"), 0);
}

TEST_F(Retenciones, NoSuperanElTotalDeLaFactura) {
  int64_t v = venta(100, false);  // paid in full in cash: the limit is the invoice's total
  retener(v, "RENTA", 30);
  EXPECT_EQ(err("registrar_retencion", retencion(v, "IVA", 70.01)),
            "El valor de retención ($70.01) excede el saldo de la factura. Total: $100.00, ya retenido: $30.00, "
            "máximo permitido: $70.00");
  retener(v, "IVA", 70.0005);  // within the tolerance
  EXPECT_EQ(err("registrar_retencion", retencion(v, "IVA", 0.01)),
            "El valor de retención ($0.01) excede el saldo de la factura. Total: $100.00, ya retenido: $100.00, "
            "máximo permitido: $0.00");
  // More withheld than the total (written by another path): the maximum is 0.
  retencion_sin_comprobar(v, 5);
  EXPECT_NE(err("registrar_retencion", retencion(v, "IVA", 1)).find("máximo permitido: $0.00"), std::string::npos);
}

// On a sale with a receivable a withholding lowers what is still owed, so it
// can never be more than that: beyond it, the excess would vanish from the
// balance. A voided sale takes none.
TEST_F(Retenciones, NoSuperanLoQueAunSeDebeNiVanAUnaVentaAnulada) {
  // Sold for 100: 60 in cash and 40 on account.
  auto pago = [](const char* forma, double monto) { return json{{"forma_pago", forma}, {"monto", monto}}; };
  auto mixta = pedido(json::array({linea(producto_, 1, 100)}), "MIXTO", 100);
  mixta["pagos"] = json::array({pago("EFECTIVO", 60), pago("CREDITO", 40)});
  mixta["cliente_id"] = cliente_con_credito("Mixto");
  const int64_t mixto = vender_id(mixta);
  ASSERT_DOUBLE_EQ(cxc(mixto, "saldo"), 40);
  const int64_t fiado = venta(40, true);
  const int64_t abonado = venta(40, true);  // 15 already paid in cash
  ASSERT_TRUE(invoke("registrar_pago_cuenta",
                     {{"pago", {{"cuenta_id", sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + s(abonado))},
                                {"monto", 15},
                                {"forma_pago", "EFECTIVO"}}}}));

  struct Caso {
    const char* nombre;
    int64_t venta;
    double excesivo, maximo;
    std::string error;
  };
  const Caso casos[] = {
      {"mixta", mixto, 60, 40,
       "El valor de retención ($60.00) excede el saldo por cobrar de la venta. Por cobrar: $40.00, ya retenido: "
       "$0.00, máximo permitido: $40.00"},
      // Nothing paid yet: what is owed is the whole total, which refuses first.
      {"a_credito", fiado, 40.01, 40,
       "El valor de retención ($40.01) excede el saldo de la factura. Total: $40.00, ya retenido: $0.00, máximo "
       "permitido: $40.00"},
      {"con_abono", abonado, 30, 25,
       "El valor de retención ($30.00) excede el saldo por cobrar de la venta. Por cobrar: $25.00, ya retenido: "
       "$0.00, máximo permitido: $25.00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(err("registrar_retencion", retencion(c.venta, "RENTA", c.excesivo)), c.error);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas WHERE venta_id = " + s(c.venta)), 0);
    // In two withholdings, the second bounded by what the first left.
    retener(c.venta, "RENTA", c.maximo - 5);
    EXPECT_NE(err("registrar_retencion", retencion(c.venta, "IVA", 5.01)).find("ya retenido: $" + dos_decimales(c.maximo - 5)),
              std::string::npos);
    retener(c.venta, "IVA", 5);
    EXPECT_DOUBLE_EQ(cxc(c.venta, "saldo"), 0);
    EXPECT_EQ(cxc_estado(c.venta), "PAGADA");
  }

  // A voided sale, on account or paid, takes no withholding.
  const int64_t contado = venta(30, false);
  const int64_t credito = venta(30, true);
  for (int64_t v : {contado, credito}) {
    ok("anular_venta", {{"ventaId", v}, {"motivo", "error de cobro"}});
    EXPECT_EQ(err("registrar_retencion", retencion(v, "RENTA", 1)),
              "No se puede registrar una retención en una venta anulada (" +
                  sql_text("SELECT numero FROM ventas WHERE id = " + s(v)) + ")");
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas WHERE venta_id IN (" + s(contado) + ", " + s(credito) + ")"),
            0);
}

TEST_F(Retenciones, ListaYTotalesPorTipo) {
  int64_t v = venta(100, false);
  int64_t renta1 = retener(v, "RENTA", 1);
  int64_t iva = retener(v, "IVA", 12);
  int64_t renta2 = retener(v, "RENTA", 2);
  sql("UPDATE retenciones_recibidas SET fecha_registro = '2026-03-10 08:00:0' || id");
  std::vector<int64_t> orden;
  for (const auto& r : ok("listar_retenciones_venta", {{"ventaId", v}})) orden.push_back(r["id"].get<int64_t>());
  EXPECT_EQ(orden, (std::vector<int64_t>{iva, renta1, renta2}));  // IVA first, then the oldest RENTA
  EXPECT_EQ(ok("total_retenciones_venta", {{"ventaId", v}}).dump(),
            json({{"total_renta", 3.0}, {"total_iva", 12.0}, {"total", 15.0}, {"cantidad", 3}}).dump());

  int64_t otra = venta(10, false);
  EXPECT_EQ(ok("listar_retenciones_venta", {{"ventaId", otra}}), json::array());
  EXPECT_EQ(ok("total_retenciones_venta", {{"ventaId", 4242}}).dump(),
            json({{"total_renta", 0.0}, {"total_iva", 0.0}, {"total", 0.0}, {"cantidad", 0}}).dump());
}

TEST_F(Retenciones, EliminarUnaVezYLaSegundaNoExiste) {
  int64_t v = venta(100, false);
  int64_t id = retener(v, "IVA", 5);
  EXPECT_TRUE(ok("eliminar_retencion", {{"retencionId", id}}).is_null());
  EXPECT_EQ(err("eliminar_retencion", {{"retencionId", id}}), "Retención no encontrada");
  EXPECT_EQ(err("eliminar_retencion", {{"retencionId", 4242}}), "Retención no encontrada");
  EXPECT_EQ(ok("listar_retenciones_venta", {{"ventaId", v}}), json::array());
}

// Deleting a withholding leaves a trace: the withholding as it was, who
// deleted it and when.
TEST_F(Retenciones, EliminarDejaQuienYCuando) {
  int64_t v = venta(100, true);
  int64_t id = retener(v, "IVA", 2.5, {{"observacion", "del cliente"}});
  sesion_como(9, "Marta Compras", "CAJERO", R"({"gestionar_compras":true})");
  EXPECT_TRUE(ok("eliminar_retencion", {{"retencionId", id}}).is_null());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas"), 0);
  EXPECT_EQ(sql_text("SELECT retencion_id || '|' || venta_id || '|' || tipo || '|' || valor || '|' || "
                     "numero_comprobante || '|' || observacion || '|' || eliminada_por || '|' || eliminada_por_id "
                     "FROM pos_retenciones_eliminadas"),
            s(id) + "|" + s(v) + "|IVA|2.5|001-001-000000045|del cliente|Marta Compras|9");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_retenciones_eliminadas WHERE eliminada_en >= datetime('now', "
                    "'localtime', '-1 hour')"),
            1);
}

// What is withheld counts as paid: the receivable's balance is recomputed
// from what is owed, its confirmed payments and the sale's withholdings, and
// comes back when a withholding is deleted.
TEST_F(Retenciones, BajanYDevuelvenElSaldoDeLaCuentaPorCobrar) {
  int64_t v = venta(100, true);
  ASSERT_DOUBLE_EQ(cxc(v, "saldo"), 100);
  pago_de_cuenta_sin_comprobar(cuenta_por_cobrar_de(v), 20, "CONFIRMADO");
  pago_de_cuenta_sin_comprobar(cuenta_por_cobrar_de(v), 50, "PENDIENTE");

  struct Paso {
    const char* nombre;
    std::function<void()> hacer;
    double saldo, pagado;
    const char* estado;
  };
  int64_t renta = 0, iva = 0;
  const Paso pasos[] = {
      {"renta", [&] { renta = retener(v, "RENTA", 10); }, 70, 20, "PENDIENTE"},
      // What is left, less than a cent, is kept in cents.
      {"iva_cubre_el_resto", [&] { iva = retener(v, "IVA", 69.995); }, 0, 20, "PAGADA"},
      {"borrar_iva_reabre", [&] { ok("eliminar_retencion", {{"retencionId", iva}}); }, 70, 20, "PENDIENTE"},
      {"borrar_renta", [&] { ok("eliminar_retencion", {{"retencionId", renta}}); }, 80, 20, "PENDIENTE"},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.nombre);
    p.hacer();
    EXPECT_NEAR(cxc(v, "saldo"), p.saldo, 1e-9);
    EXPECT_DOUBLE_EQ(cxc(v, "monto_pagado"), p.pagado);
    EXPECT_EQ(cxc_estado(v), p.estado);
  }

  // A cash sale has no receivable: nothing to recompute, no error.
  int64_t contado = venta(40, false);
  retener(contado, "RENTA", 40);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_cobrar WHERE venta_id = " + s(contado)), 0);
}

// The withholding and the receivable's balance are one change: when the
// balance cannot be written, neither the new row nor the deletion stays.
TEST_F(Retenciones, SinRecalculoNoHayCambio) {
  int64_t v = venta(100, true);
  int64_t id = retener(v, "RENTA", 10);
  sql(R"(CREATE TRIGGER falla_cxc BEFORE UPDATE ON cuentas_por_cobrar
         BEGIN SELECT RAISE(ABORT, 'fallo inyectado'); END)");
  EXPECT_EQ(err("registrar_retencion", retencion(v, "IVA", 5)), "fallo inyectado");
  EXPECT_EQ(err("eliminar_retencion", {{"retencionId", id}}), "fallo inyectado");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM retenciones_recibidas"), 1);
  EXPECT_DOUBLE_EQ(cxc(v, "saldo"), 90);
  sql("DROP TRIGGER falla_cxc");
  ok("eliminar_retencion", {{"retencionId", id}});
  EXPECT_DOUBLE_EQ(cxc(v, "saldo"), 100);
}

}  // namespace
}  // namespace pos

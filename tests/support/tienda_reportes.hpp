#pragma once
// One day of a shop made through its commands, for checking every report's
// figures against amounts worked out by hand: the documents that must never
// count as sales beside the ones that do, a credit sale collected later,
// mixed and card payments, an expense, cash put into the till, and two
// purchases of the month before returned this month (one in part, one in
// full).
//
// Every sale line is of "Cafe" (price 10, VAT 15 %, cost 4), so a line of n
// units is n x 10 without VAT, n x 11.50 with it, and costs n x 4:
//   counted sales        units  total   cash   card   credit
//   cash                   2    23.00  23.00
//   card                   1    11.50         11.50
//   mixed (10 + 13 card)   2    23.00  10.00  13.00
//   credit, paid in cash   1    11.50                 11.50
//   from a delivery note   1    11.50  11.50
//   ------------------------------------------------------
//                          7    80.50  44.50  24.50   11.50   (70.00 without VAT, cost 28.00)
// Never sales: a voided sale (3 units), a draft (5), a quotation (5), a
// quotation an older version marked converted into a note (5), and the
// delivery note itself once converted.
// Also: the credit sale's payment of 11.50 (cash, confirmed), an expense of
// 7.00, 5.00 put into the till. Purchases ("Azucar", dated the month before):
// 10 x 3 at 15 % (30 + 4.50) with 4 units returned today (12 + 1.80), and
// 2 x 5 at 0 % (10) returned whole today, each purchase with its supplier's
// invoice and each return with the supplier's credit note. Everything is made through the
// commands, the purchases with the shop's clock held on their day; only the
// converted quotation of an older version is written as that version left it.
#include <fmt/format.h>

#include <string>

#include "support/tienda.hpp"

namespace pos::test {

class TiendaDeReportes : public TiendaTest {
 protected:
  TiendaDeReportes() {
    sesion_admin();
    caja_abierta(0);
    cafe_ = producto_nuevo("Cafe", 10, 100, 4, {{"iva_porcentaje", 15.0}});
    azucar_ = producto_nuevo("Azucar", 5, 0, 3);
    cliente_ = cliente_con_credito("Ana Cliente", "1710034065");

    efectivo_ = vender_id(pedido(cafe(2), "EFECTIVO", 23));
    tarjeta_ = vender_id(pedido(cafe(1), "TARJETA", 0));
    mixta_ = vender_id(pedido_mixto(cafe(2), {{"EFECTIVO", 10}, {"TARJETA", 13}}));
    json fiado = pedido(cafe(1), "CREDITO");
    fiado["es_fiado"] = true;
    fiado["cliente_id"] = cliente_;
    credito_ = vender_id(fiado);
    const int64_t cuenta = sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(credito_));
    ok("registrar_pago_cuenta", {{"pago", {{"cuenta_id", cuenta}, {"monto", 11.5}, {"forma_pago", "EFECTIVO"}}}});
    json g = pedido(cafe(1), "EFECTIVO");
    g["cliente_id"] = cliente_;
    guia_ = ok("guardar_guia_remision", {{"venta", g}})["venta"]["id"].get<int64_t>();
    de_guia_ = ok("convertir_guia_a_venta", {{"guiaId", guia_}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 11.5}})["venta"]["id"]
                   .get<int64_t>();

    anulada_ = vender_id(pedido(cafe(3), "EFECTIVO", 34.5));
    anular(anulada_);
    borrador_ = borrador_id(pedido(cafe(5)));
    cotizacion_ = cotizacion_id(pedido(cafe(5)));
    // What an older version left of a quotation it converted: the row kept,
    // marked converted, as a note; the sale it became is another row.
    convertida_ = cotizacion_id(pedido(cafe(5)));
    ajustar_venta(convertida_, "tipo_estado = 'CONVERTIDA', tipo_documento = 'NOTA_VENTA', estado = 'COMPLETADA'");

    ok("crear_gasto", {{"gasto", {{"descripcion", "Agua del local"}, {"monto", 7.0}, {"categoria", "Servicios"}}}});
    ok("registrar_ingreso_caja", {{"monto", 5}, {"motivo", "sencillo del banco"}});

    proveedor_ = proveedor_nuevo("Distribuidora Sur", "1790012344001");
    // The purchases are made on a day of the month before, on the shop's
    // clock, each with its supplier's invoice; their returns below are made
    // now, each with the supplier's credit note.
    a_las(mes_anterior_ + "-15 10:00:00", [&] {
      compra_parcial_ = comprar(10, 3, 15);
      compra_total_ = comprar(2, 5, 0);
    });
    const int64_t linea = sql_int("SELECT id FROM compra_detalles WHERE compra_id = " + std::to_string(compra_parcial_));
    ok("registrar_devolucion_compra",
       {{"input", {{"compra_id", compra_parcial_}, {"items", json::array({{{"compra_detalle_id", linea}, {"cantidad", 4}}})},
                   {"numero_nc", "001-001-000000201"}}}});
    ok("registrar_devolucion_compra", {{"input", {{"compra_id", compra_total_}, {"items", json::array()},
                                                  {"devolver_todo", true}, {"numero_nc", "001-001-000000202"}}}});
  }

  json cafe(double unidades) const { return json::array({linea(cafe_, unidades, 10, 15)}); }

  int64_t comprar(double cantidad, double precio, double iva) {
    json c = {{"proveedor_id", proveedor_},
              {"items", json::array({{{"producto_id", azucar_}, {"cantidad", cantidad}, {"precio_unitario", precio},
                                      {"iva_porcentaje", iva}}})},
              {"forma_pago", "EFECTIVO"},
              {"es_credito", false},
              {"tipo_documento", "FACTURA"},
              {"numero_factura", fmt::format("001-001-{:09}", ++facturas_)},
              {"autorizacion", "1234567890"}};
    return ok("registrar_compra", {{"compra", c}})["compra"]["id"].get<int64_t>();
  }

  // Today, the first day of this month and a day of the month before, local.
  std::string hoy_ = sql_text("SELECT date('now', 'localtime')");
  std::string mes_anterior_ = sql_text("SELECT strftime('%Y-%m', 'now', 'localtime', 'start of month', '-1 day')");

  int64_t cafe_ = 0, azucar_ = 0, cliente_ = 0, proveedor_ = 0;
  int64_t efectivo_ = 0, tarjeta_ = 0, mixta_ = 0, credito_ = 0, guia_ = 0, de_guia_ = 0;
  int64_t anulada_ = 0, borrador_ = 0, cotizacion_ = 0, convertida_ = 0;
  int64_t compra_parcial_ = 0, compra_total_ = 0, facturas_ = 0;
};

}  // namespace pos::test

// The form of every reply of the bank, transfer, receivable and expense
// commands: which keys, in which order, and what kind of value each holds (an
// integer is not a decimal number, null is not a missing key). The screens
// read these replies by key, so a renamed key or a number turned text breaks
// them without a compile error.
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/forma_json.hpp"
#include "support/tienda.hpp"
#include "util/imagen.hpp"

namespace pos::test {
namespace {

// Every element of a list is shown, so that rows of different kinds show apart.
std::string forma_filas(const json& v) { return forma(v, true); }

// One call of a command and the exact form its reply must have. In a form string, i is an integer,
// f a decimal number, s text, b a boolean and null a key that is present without a value, so
// {id:i,monto:f} rejects an id sent as text and an amount sent as an integer. Keys are compared in
// order too.
struct Caso {
  const char* comando;
  json args;
  // Compared as a whole string, so a key added, dropped or moved in a reply fails the case even
  // when the values are right.
  std::string forma;
};

class FormasBancos : public TiendaTest {
 protected:
  // Only the session is opened here. The rows come from sembrar, which each test calls first,
  // because the ids below are 0 until then.
  FormasBancos() { sesion_admin(); }

  // Transfers and collections entered under this session stay waiting for a decision, while a
  // collection by transfer entered by the administrator counts at once. The seeding switches
  // between the two sessions to get both states, so moving a sale or a collection across a switch
  // changes which listings show it.
  void cajera() { sesion_como(7, "cajera", "CAJERO"); }

  // One row of every kind of movement, transfers waiting and decided, a
  // receivable with a waiting payment, and expenses of a closed session,
  // made through the commands and dated in March 2026 afterwards.
  void sembrar() {
    // This account has its type, number and holder filled in and the next one has only a name, so
    // the listing of accounts must show both the text and the null form of those three keys.
    banco_ = cuenta_banco_nueva("Pichincha", {{"tipo_cuenta", "AHORROS"}, {"numero_cuenta", "0012"}, {"titular", "Tienda"}});
    cuenta_banco_nueva("Guayaquil");
    cliente_guardado(50, "CEDULA", "0102030405", "Ana",
                     {{"telefono", "099"}, {"email", "a@x.ec"}, {"permite_credito", true}});
    // The customer is stored under a chosen id, so it is known without a query.
    ana_ = 50;
    const int64_t harina = producto_nuevo("Harina", 2, 1000);
    caja_ = caja_abierta(500);

    // A cashier's invoice paid by transfer, with its voucher: waiting for its check.
    cajera();
    // Five units at 2 make a sale of 10. Its payment method is written TRANSFER while the later
    // sales write TRANSFERENCIA; the expected listings count both as transfers, so this keeps the
    // two spellings covered.
    json factura = pedido(json::array({linea(harina, 5, 2)}), "TRANSFER");
    factura["tipo_documento"] = "FACTURA";
    factura["cliente_id"] = ana_;
    factura["banco_id"] = banco_;
    factura["referencia_pago"] = "REF-9";
    // The image is just the 8-byte PNG signature followed by 40 zero bytes, sent as a data URL.
    // The replies that describe this sale are expected to keep comprobante_imagen null and to tell
    // of the voucher only through tiene_comprobante.
    factura["comprobante_imagen"] =
        "data:image/png;base64," + codificar_base64(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0'));
    // The sale is made first and dated afterwards: the helper goes through the command, and the
    // fixed date is then written on the stored row so that it falls in the period the tests ask
    // for.
    venta_ = vender_id(factura);
    ajustar_venta(venta_, "fecha = '2026-03-10 08:00:00'");
    // A transfer of no customer already verified, and a mixed sale with a
    // transfer part waiting.
    json transferencia = pedido(json::array({linea(harina, 2, 2)}), "TRANSFERENCIA");
    transferencia["banco_id"] = banco_;
    const int64_t verificada = vender_id(transferencia);
    // 35 units at 2 come to 70, which the two parts cover exactly: 40 in cash and 30 by transfer.
    // The bank and the reference go on pagos[1] because the transfer is the second part in the
    // list; swapping the parts would put them on the cash.
    json mixta = pedido_mixto(json::array({linea(harina, 35, 2)}), {{"EFECTIVO", 40}, {"TRANSFERENCIA", 30}});
    mixta["cliente_id"] = ana_;
    mixta["pagos"][1]["banco_id"] = banco_;
    mixta["pagos"][1]["referencia"] = "REF-PV";
    const int64_t mixta_id = mixta_ = vender_id(mixta);
    // A mixed sale stores a row for each part, and the detail of a PAGO_VENTA movement is asked
    // for by the id of that row, not of the sale. The filter on the payment method picks the
    // transfer of 30 and leaves out the cash of 40.
    pago_venta_ = sql_int("SELECT id FROM pagos_venta WHERE forma_pago = 'TRANSFERENCIA' AND venta_id = " +
                          std::to_string(mixta_id));
    ajustar_venta(mixta_id, "fecha = '2026-03-10 09:00:00'");
    sesion_admin();
    // Verifying needs the administrator's session opened just above, and has to come before the
    // row is altered below: the command fills in who verified, when and why, which the third row
    // of the verification listing expects as values, and the update then only replaces the dates
    // and clears the customer and the user.
    ok("verificar_transferencia", {{"origen", "VENTA"}, {"origenId", verificada}, {"aprobar", true}, {"motivo", "visto"}});
    // An older version's sale: no customer, no cashier.
    ajustar_venta(verificada, "fecha = '2026-03-09 08:00:00', fecha_verificacion = '2026-03-09 09:00:00', "
                              "cliente_id = NULL, usuario = NULL");

    // A withdrawal that names a bank is a deposit, and so appears among the bank movements. It
    // needs the cash session opened above, whose id its detail must carry.
    retiro_ = retirar(200, "Depósito", banco_, "DEP-1");
    ajustar("retiros_caja", retiro_, "fecha = '2026-03-10 10:00:00'");

    // A credit sale with a collection by transfer and another waiting.
    const int64_t credito = venta_fiada(json::array({linea(harina, 250, 2)}), ana_);
    // 250 units at 2 leave a debt of 500, dated before the collections made on it.
    ajustar_venta(credito, "fecha = '2026-03-01 08:00:00'");
    cuenta_ = cuenta_por_cobrar_de(credito);
    cobrar(cuenta_, 20, "TRANSFERENCIA", {{"banco_id", banco_}, {"numero_comprobante", "COB-1"}});
    // The highest id is the collection just made, so it must be read before the next one is
    // registered; after COB-2 the same query would give the waiting payment instead.
    cobro_ = sql_int("SELECT MAX(id) FROM pagos_cuenta");
    ajustar("pagos_cuenta", cobro_, "fecha = '2026-03-10 11:00:00'");
    // The collection of 5 is entered by the cashier so that it waits for confirmation. It gives
    // the listing of pending payments its single row and the second test a payment to confirm.
    cajera();
    cobrar(cuenta_, 5, "TRANSFERENCIA", {{"banco_id", banco_}, {"numero_comprobante", "COB-2"}});
    en_espera_ = sql_int("SELECT MAX(id) FROM pagos_cuenta");
    ajustar("pagos_cuenta", en_espera_, "fecha = '2026-03-10 11:30:00'");
    sesion_admin();

    // A supplier's invoice bought on credit and paid in part by transfer.
    const int64_t prov = proveedor_nuevo("Molinos", "1790012344001", {{"telefono", "02"}});
    // Bought on credit so that an account payable exists for the payment below, which finds it
    // through the purchase's id. The invoice number given here is what the detail of the supplier
    // payment shows as factura_numero.
    const int64_t compra = compra_nueva(
        prov, harina, 1, 1000, {{"es_credito", true}, {"tipo_documento", "FACTURA"}, {"numero_factura", "001-001-000000123"}});
    ajustar("compras", compra, "fecha = '2026-03-01 09:00:00'");
    ok("registrar_pago_proveedor",
       {{"cuentaId", sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(compra))},
        {"monto", 250},
        {"formaPago", "TRANSFERENCIA"},
        {"bancoId", banco_},
        {"numeroComprobante", "TRF-99"}});
    pago_proveedor_ = sql_int("SELECT MAX(id) FROM pagos_proveedor");
    ajustar("pagos_proveedor", pago_proveedor_, "fecha = '2026-03-10 12:00:00'");

    // An expense of the session, which then closes; and one of an older
    // version, of no session and nobody.
    ajustar("gastos", gasto_nuevo("Luz", 12.5, {{"categoria", "Servicios"}}), "fecha = '2026-03-10 13:00:00'");
    // The counted amount is the expected amount asked for just before, so the session closes
    // without a difference. The closing stands between the two expenses on purpose: Luz keeps the
    // session's id and state, while Agua, registered after it, has no session.
    ok("cerrar_caja", {{"montoReal", ok("obtener_caja_abierta")["monto_esperado"]}});
    ajustar("gastos", gasto_nuevo("Agua", 3),
            "fecha = '2026-03-10 14:00:00', usuario_id = NULL, usuario_nombre = NULL");
  }

  // Ids of the seeded rows, all set by sembrar. Test cases copy them by value, so a list of cases
  // must be built after the seeding.
  int64_t mixta_ = 0;
  int64_t banco_ = 0, ana_ = 0, venta_ = 0, pago_venta_ = 0, caja_ = 0, retiro_ = 0, cuenta_ = 0, cobro_ = 0,
          en_espera_ = 0, pago_proveedor_ = 0;
};

// Every type of movement answers the same keys; those of the other types are null.
constexpr const char* kDetalleVenta =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:null,cliente_cedula:s,cliente_email:s,cliente_nombre:s,"
    "cliente_telefono:s,comprobante_imagen:null,credito_saldo:null,credito_total:null,cuenta_id:null,descuento:f,"
    "estado:null,estado_sri:s,factura_numero:null,factura_total:null,fecha:s,fecha_factura:null,"
    "fecha_verificacion:null,forma_pago:s,id:i,items:[{cantidad:f,nombre:s,precio_unitario:f,subtotal:f}],iva:f,"
    "monto:null,motivo:null,motivo_verificacion:null,numero:s,numero_comprobante:null,observacion:null,pago_estado:s,"
    "proveedor_nombre:null,proveedor_ruc:null,proveedor_telefono:null,referencia:null,referencia_pago:s,"
    "subtotal_con_iva:f,subtotal_sin_iva:f,tiene_comprobante:b,tipo_documento:s,total:f,usuario:s,venta_fecha:null,venta_id:null,"
    "venta_numero:null,venta_total:null,verificado_por:null,verificador_nombre:null}";
// The amount here is that of the transfer part, 30 in the seeded sale, and venta_total is the
// whole sale, 70. The sale's own date, number and total move to the keys starting with venta_, and
// fecha, numero and total stay null.
constexpr const char* kDetallePagoVenta =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:s,cliente_cedula:null,cliente_email:null,cliente_nombre:s,"
    "cliente_telefono:null,comprobante_imagen:null,credito_saldo:null,credito_total:null,cuenta_id:null,"
    "descuento:null,estado:null,estado_sri:null,factura_numero:null,factura_total:null,fecha:null,"
    "fecha_factura:null,fecha_verificacion:null,forma_pago:s,id:i,items:null,iva:null,monto:f,motivo:null,"
    "motivo_verificacion:null,numero:null,numero_comprobante:null,observacion:null,pago_estado:s,"
    "proveedor_nombre:null,proveedor_ruc:null,proveedor_telefono:null,referencia:s,referencia_pago:null,"
    "subtotal_con_iva:null,subtotal_sin_iva:null,tiene_comprobante:b,tipo_documento:null,total:null,usuario:null,venta_fecha:s,"
    "venta_id:i,venta_numero:s,venta_total:f,verificado_por:null,verificador_nombre:null}";
// Among the five forms, this is the one with values in caja_id and estado, since the money came
// out of a cash session.
constexpr const char* kDetalleRetiro =
    "{banco_id:i,banco_nombre:s,caja_id:i,cajero:null,cliente_cedula:null,cliente_email:null,cliente_nombre:null,"
    "cliente_telefono:null,comprobante_imagen:null,credito_saldo:null,credito_total:null,cuenta_id:null,"
    "descuento:null,estado:s,estado_sri:null,factura_numero:null,factura_total:null,fecha:s,fecha_factura:null,"
    "fecha_verificacion:null,forma_pago:null,id:i,items:null,iva:null,monto:f,motivo:s,motivo_verificacion:null,"
    "numero:null,numero_comprobante:null,observacion:null,pago_estado:null,proveedor_nombre:null,"
    "proveedor_ruc:null,proveedor_telefono:null,referencia:s,referencia_pago:null,subtotal_con_iva:null,"
    "subtotal_sin_iva:null,tiene_comprobante:b,tipo_documento:null,total:null,usuario:s,venta_fecha:null,venta_id:null,"
    "venta_numero:null,venta_total:null,verificado_por:null,verificador_nombre:null}";
// Describes the collection together with its debt: for COB-1 the amount is 20 and credito_total
// the 500 of the credit sale. The sale is named by id and number, but its total stays null because
// the debt's figures take its place.
constexpr const char* kDetalleCobro =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:null,cliente_cedula:s,cliente_email:null,cliente_nombre:s,"
    "cliente_telefono:s,comprobante_imagen:null,credito_saldo:f,credito_total:f,cuenta_id:i,descuento:null,"
    "estado:null,estado_sri:null,factura_numero:null,factura_total:null,fecha:s,fecha_factura:null,"
    "fecha_verificacion:null,forma_pago:s,id:i,items:null,iva:null,monto:f,motivo:null,motivo_verificacion:null,"
    "numero:null,numero_comprobante:s,observacion:null,pago_estado:null,proveedor_nombre:null,proveedor_ruc:null,"
    "proveedor_telefono:null,referencia:null,referencia_pago:null,subtotal_con_iva:null,subtotal_sin_iva:null,"
    "tiene_comprobante:b,tipo_documento:null,total:null,usuario:null,venta_fecha:null,venta_id:i,venta_numero:s,venta_total:null,"
    "verificado_por:null,verificador_nombre:null}";
// Here cuenta_id is an account payable, not a customer's debt as in a collection. The customer
// keys are null and the supplier and invoice keys carry the values.
constexpr const char* kDetallePagoProveedor =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:null,cliente_cedula:null,cliente_email:null,"
    "cliente_nombre:null,cliente_telefono:null,comprobante_imagen:null,credito_saldo:null,credito_total:null,"
    "cuenta_id:i,descuento:null,estado:null,estado_sri:null,factura_numero:s,factura_total:f,fecha:s,"
    "fecha_factura:s,fecha_verificacion:null,forma_pago:s,id:i,items:null,iva:null,monto:f,motivo:null,"
    "motivo_verificacion:null,numero:null,numero_comprobante:s,observacion:null,pago_estado:null,"
    "proveedor_nombre:s,proveedor_ruc:s,proveedor_telefono:s,referencia:null,referencia_pago:null,"
    "subtotal_con_iva:null,subtotal_sin_iva:null,tiene_comprobante:b,tipo_documento:null,total:null,usuario:null,venta_fecha:null,"
    "venta_id:null,venta_numero:null,venta_total:null,verificado_por:null,verificador_nombre:null}";

// An expense of a session with everything filled in. Luz matches it: its category is given and its
// session, though closed by then, still supplies caja_estado.
constexpr const char* kGasto =
    "{id:i,descripcion:s,monto:f,categoria:s,fecha:s,caja_id:i,observacion:null,es_recurrente:b,usuario_id:i,"
    "usuario_nombre:s,caja_estado:s}";
// The form of Agua: without a session, category or user the same keys stay in place as null, so a
// screen can tell an empty value from a missing key.
constexpr const char* kGastoSinCaja =
    "{id:i,descripcion:s,monto:f,categoria:null,fecha:s,caja_id:null,observacion:null,es_recurrente:b,"
    "usuario_id:null,usuario_nombre:null,caja_estado:null}";
// One form serves the movements of every type, unlike the details above. The nested acciones
// object tells by booleans whether a movement can be verified or rejected.
constexpr const char* kMovimiento =
    "{acciones:{rechazar:b,verificar:b},banco_nombre:s,detalle:s,fecha:s,monto:f,origen_id:i,pago_estado:s,referencia:s,"
    "tiene_comprobante:b,tipo:s}";
// Written without its outer braces, because some replies nest it under the key cuenta and
// registrar_pago_cuenta answers it as the whole object; each use adds the braces it needs.
constexpr const char* kCuenta =
    "id:i,cliente_id:i,venta_id:i,monto_total:f,monto_pagado:f,saldo:f,estado:s,fecha_vencimiento:null,created_at:s,"
    "acciones:{registrar_pago:b}";
// Fits both seeded collections, the one counted at once and the waiting one. The administrator's
// own collection is expected without a confirmer, since nobody confirmed it in a separate step.
constexpr const char* kPagoCuenta =
    "{id:i,cuenta_id:i,monto:f,fecha:s,observacion:null,forma_pago:s,banco_id:i,numero_comprobante:s,"
    "comprobante_imagen:null,tiene_comprobante:b,banco_nombre:s,estado:s,confirmado_por:null,fecha_confirmacion:null,"
    "acciones:{confirmar:b,rechazar:b}}";

// Runs the reading commands over one seeded shop. The cases share the data, so they must not
// write.
TEST_F(FormasBancos, CadaRespuestaConservaSusClavesYTipos) {
  sembrar();
  // Covers the whole month in which the seeding places its rows; a seeded movement left with the
  // date of the run would normally fall outside it and change the number of rows expected.
  const json periodo = {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}};
  auto detalle = [](const char* tipo, int64_t id) { return json{{"tipo", tipo}, {"origenId", id}}; };
  const std::string cuenta = std::string("{cuenta:{") + kCuenta + "},cliente_nombre:s,venta_numero:s,pagos:[" +
                             kPagoCuenta + "," + kPagoCuenta + "]}";
  // Seven movements: two sales, a mixed payment, a deposit, two collections and a supplier payment.
  std::string movimientos = kMovimiento;
  // The text starts with one movement and the loop adds six more, each after a comma, which makes
  // seven. A new kind of movement in the seeding needs this bound raised.
  for (int i = 1; i < 7; ++i) movimientos += std::string(",") + kMovimiento;
  // Lists are compared element by element and in order, so the expected text also fixes the order
  // of rows of different form: on 2026-03-10 Agua at 14:00 comes before Luz at 13:00.
  const std::vector<Caso> casos = {
      // A sale's waiting transfer names no sale of its own; a payment's names its sale.
      {"detalle_transferencias_pendientes", json::object(),
       "[{anulada:i,cliente:s,fecha:s,forma_pago:s,id:i,monto:f,numero:s,origen:s,pago_estado:s,venta_id:null},"
       "{anulada:i,cliente:s,fecha:s,forma_pago:s,id:i,monto:f,numero:s,origen:s,pago_estado:s,venta_id:i}]"},
      {"listar_transferencias_verificacion", json::object(),
       "[{origen:s,origen_id:i,venta_id:i,venta_numero:s,fecha:s,cliente_nombre:s,cajero:s,monto:f,banco_id:i,"
       "banco_nombre:s,referencia:s,comprobante_imagen:null,pago_estado:s,verificado_por:null,"
       "verificado_por_nombre:null,fecha_verificacion:null,motivo_verificacion:null,tiene_comprobante:b},"
       "{origen:s,origen_id:i,venta_id:i,venta_numero:s,fecha:s,cliente_nombre:s,cajero:s,monto:f,banco_id:i,"
       "banco_nombre:s,referencia:s,comprobante_imagen:null,pago_estado:s,verificado_por:null,"
       "verificado_por_nombre:null,fecha_verificacion:null,motivo_verificacion:null,tiene_comprobante:b},"
       "{origen:s,origen_id:i,venta_id:i,venta_numero:s,fecha:s,cliente_nombre:null,cajero:null,monto:f,banco_id:i,"
       "banco_nombre:s,referencia:null,comprobante_imagen:null,pago_estado:s,verificado_por:i,"
       "verificado_por_nombre:s,fecha_verificacion:s,motivo_verificacion:s,tiene_comprobante:b}]"},
      {"contar_transferencias_pendientes", json::object(), "i"},
      {"obtener_detalle_movimiento_bancario", detalle("VENTA", venta_), kDetalleVenta},
      {"obtener_detalle_movimiento_bancario", detalle("PAGO_VENTA", pago_venta_), kDetallePagoVenta},
      {"obtener_detalle_movimiento_bancario", detalle("RETIRO_CAJA", retiro_), kDetalleRetiro},
      {"obtener_detalle_movimiento_bancario", detalle("COBRO_CREDITO", cobro_), kDetalleCobro},
      {"obtener_detalle_movimiento_bancario", detalle("PAGO_PROVEEDOR", pago_proveedor_), kDetallePagoProveedor},
      {"listar_movimientos_bancarios", periodo, "[" + movimientos + "]"},
      {"listar_cuentas_banco", json::object(),
       "[{id:i,nombre:s,tipo_cuenta:null,numero_cuenta:null,titular:null,activa:b},"
       "{id:i,nombre:s,tipo_cuenta:s,numero_cuenta:s,titular:s,activa:b}]"},
      {"listar_gastos_dia", {{"fecha", "2026-03-10"}}, std::string("[") + kGastoSinCaja + "," + kGasto + "]"},
      {"resumen_gastos_rango", periodo,
       "{total:f,count:i,promedio:f,por_categoria:[{categoria:s,total:f,count:i},{categoria:s,total:f,count:i}],"
       "por_dia:[{dia:s,total:f,count:i}],por_usuario:[{usuario:s,total:f,count:i},{usuario:s,total:f,count:i}]}"},
      {"obtener_cuenta_detalle", {{"id", cuenta_}}, cuenta},
      {"listar_cuentas_pendientes", {{"clienteId", ana_}},
       std::string("[{cuenta:{") + kCuenta + "},cliente_nombre:s,venta_numero:s}]"},
      {"resumen_deudores", json::object(), "[{cliente_id:i,cliente_nombre:s,total_deuda:f,num_cuentas:i}]"},
      {"listar_pagos_pendientes_confirmacion", json::object(),
       "[{acciones:{confirmar:b,rechazar:b},banco_id:i,banco_nombre:s,cliente_identificacion:s,cliente_nombre:s,comprobante_imagen:null,cuenta_id:i,"
       "cuenta_saldo:f,cuenta_total:f,fecha:s,forma_pago:s,monto:f,numero_comprobante:s,observacion:null,pago_id:i,"
       "tiene_comprobante:b,venta_fecha:s,venta_numero:s}]"},
      {"contar_pagos_pendientes", json::object(), "i"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.comando) + " " + c.args.dump());
    auto r = invoke(c.comando, c.args);
    // A command that fails ends the test here, since there is no reply to compare; a wrong form
    // only records a failure and lets the remaining cases run.
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(forma_filas(*r), c.forma);
  }
}

// The replies of the commands that write: a new expense, a new bank account,
// and a receivable after each decision on its payments.
TEST_F(FormasBancos, LasEscriturasRespondenLoGuardado) {
  sembrar();
  // The seeding left the cash session closed, so the new expense must come back with null in
  // caja_id and caja_estado, but with the current user, unlike Agua.
  EXPECT_EQ(forma_filas(ok("crear_gasto", {{"gasto", {{"descripcion", "Taxi"}, {"monto", 2.0}}}})),
            "{id:i,descripcion:s,monto:f,categoria:null,fecha:s,caja_id:null,observacion:null,es_recurrente:b,"
            "usuario_id:i,usuario_nombre:s,caja_estado:null}");
  EXPECT_EQ(forma_filas(ok("crear_cuenta_banco", {{"cuenta", {{"nombre", "Produbanco"}, {"activa", false}}}})),
            "{id:i,nombre:s,tipo_cuenta:null,numero_cuenta:null,titular:null,activa:b}");
  const std::string pago = std::string("{") + kCuenta + "}";
  // The answer is the updated debt and not the payment that was registered. This cash payment of 1
  // is also the third one counted after the confirmation below.
  EXPECT_EQ(forma_filas(ok("registrar_pago_cuenta",
                     {{"pago", {{"cuenta_id", cuenta_}, {"monto", 1.0}, {"forma_pago", "EFECTIVO"}}}})),
            pago);
  const std::string detalle = std::string("{cuenta:{") + kCuenta + "},cliente_nombre:s,venta_numero:s,pagos:[";
  auto r = ok("confirmar_pago_cuenta", {{"pagoId", en_espera_}});
  // Only the start of the reply is compared, up to the opening of the payments list, because the
  // payments now differ in form: one is in cash and another has just been confirmed.
  EXPECT_EQ(forma_filas(r).substr(0, detalle.size()), detalle);
  // The two seeded collections, COB-1 and COB-2, plus the cash payment above.
  EXPECT_EQ(r["pagos"].size(), 3u);
  cajera();
  // Made as the cashier so that there is a waiting payment to reject; the administrator's session
  // is restored before the decision.
  cobrar(cuenta_, 1, "TRANSFERENCIA");
  const int64_t otro = sql_int("SELECT MAX(id) FROM pagos_cuenta");
  sesion_admin();
  r = ok("rechazar_pago_cuenta", {{"pagoId", otro}, {"motivo", "no llegó"}});
  EXPECT_EQ(forma_filas(r).substr(0, detalle.size()), detalle);
  // The payment just rejected is the latest one and is expected first in the list.
  EXPECT_EQ(r["pagos"][0]["estado"], "RECHAZADO");
}

// What a stored value of the wrong class (or NULL where a value is required)
// does: it fails the command with the column's name, leaves its row out of a
// listing that goes on without it, or reads as nothing where the column may
// be unreadable.
TEST_F(FormasBancos, UnValorIlegibleFallaDejaFueraLaFilaOSeLeeComoNada) {
  struct Caso {
    std::string dano;  // the UPDATE that spoils one value
    const char* comando;
    json args;
    std::string esperado;  // "error: <text>", or the reply's size, or one value of it
  };
  sembrar();
  auto detalle = [](const char* tipo, int64_t id) { return json{{"tipo", tipo}, {"origenId", id}}; };
  const std::string factura = " WHERE id = " + std::to_string(venta_);
  const std::string mixta = " WHERE id = " + std::to_string(mixta_);
  // The damage relies on how SQLite stores values: the text 'x' cannot become a number and stays
  // text in a numeric column, and the blob x'41' stays a blob in any ordinary column. The sizes
  // compare with the undamaged replies: the pending transfers drop from 2 rows to 1 and the
  // verification list from 3 to 2, while a missing user keeps all 3.
  const std::vector<Caso> casos = {
      {"UPDATE ventas SET total = 'x'" + factura, "obtener_detalle_movimiento_bancario",
       detalle("VENTA", venta_), "error: Invalid column type Text at index: 7, name: total"},
      {"UPDATE ventas SET usuario = x'41'" + factura, "obtener_detalle_movimiento_bancario",
       detalle("VENTA", venta_), "error: Invalid column type Blob at index: 12, name: usuario"},
      {"UPDATE ventas SET total = 'x'" + mixta, "obtener_detalle_movimiento_bancario",
       detalle("PAGO_VENTA", pago_venta_),
       "error: Invalid column type Text at index: 4, name: venta_total"},
      {"UPDATE pagos_cuenta SET forma_pago = x'41' WHERE numero_comprobante = 'COB-1'",
       "obtener_detalle_movimiento_bancario", detalle("COBRO_CREDITO", cobro_),
       "error: Invalid column type Blob at index: 4, name: forma_pago"},
      {"UPDATE cuentas_por_cobrar SET saldo = 'x'", "obtener_detalle_movimiento_bancario",
       detalle("COBRO_CREDITO", cobro_),
       "error: Invalid column type Text at index: 16, name: credito_saldo"},
      {"UPDATE pagos_venta SET referencia = x'41'", "obtener_detalle_movimiento_bancario",
       detalle("PAGO_VENTA", pago_venta_),
       "error: Invalid column type Blob at index: 9, name: referencia"},
      {"UPDATE ventas SET total = 'x'" + factura, "detalle_transferencias_pendientes", json::object(),
       "size 1"},
      {"UPDATE ventas SET referencia_pago = x'41'" + factura, "listar_transferencias_verificacion",
       json::object(), "size 2"},
      {"UPDATE ventas SET usuario = NULL" + factura, "listar_transferencias_verificacion", json::object(),
       "size 3"},
      {"UPDATE cuentas_banco SET titular = x'41'", "listar_cuentas_banco", json::object(),
       "error: Invalid column type Blob at index: 4, name: titular"},
      {"UPDATE gastos SET categoria = x'41' WHERE descripcion = 'Luz'", "listar_gastos_dia",
       {{"fecha", "2026-03-10"}}, "error: Invalid column type Blob at index: 3, name: categoria"},
      {"UPDATE gastos SET usuario_id = 'x', es_recurrente = 'si' WHERE descripcion = 'Luz'", "listar_gastos_dia",
       {{"fecha", "2026-03-10"}}, "size 2"},
      {"UPDATE gastos SET monto = 'x' WHERE descripcion = 'Luz'", "resumen_gastos_rango",
       {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}}, "size 6"},
  };
  // Each damage is committed, so the listings that read on a reading
  // connection see it too, and the shop is put back from a copy after it.
  const std::string copia = (std::filesystem::path(ctx_.data_dir) / "antes-del-dano.db").string();
  // Taken after the seeding and before any damage. VACUUM INTO writes a complete, separate
  // database file, which does not change with the damage done afterwards to the live one.
  sql("VACUUM INTO '" + copia + "'");
  // Copies the saved database over the live one with the SQLite backup interface, so the shop's
  // connection stays open and the ids held by the cases remain valid. The lambda must return
  // nothing, as the ASSERT macros used in it require.
  const auto volver_a_la_copia = [&] {
    sqlite3* origen = nullptr;
    ASSERT_EQ(sqlite3_open_v2(copia.c_str(), &origen, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    {
      // The inner block holds the database lock only while the copy runs and releases it before
      // the next command needs it.
      auto destino = ctx_.db->lock();
      sqlite3_backup* b = sqlite3_backup_init(destino->raw(), "main", origen, "main");
      ASSERT_NE(b, nullptr);
      // A page count of -1 copies everything in one step, so the expected result is DONE and not
      // OK, which would mean that pages remain.
      EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
      // The backup has to be finished before its source is closed, because SQLite refuses to close
      // a connection that still has an unfinished backup.
      sqlite3_backup_finish(b);
    }
    sqlite3_close(origen);
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dano + " / " + c.comando);
    sql(c.dano);
    auto r = invoke(c.comando, c.args);
    // Restored right after the call and before looking at the result, because the error branch
    // leaves the iteration early; otherwise one damage would carry over into the next case. The
    // reply is already held in r.
    volver_a_la_copia();
    if (!r) {
      EXPECT_EQ("error: " + r.error().texto(), c.esperado);
      continue;
    }
    // For a list the size is its number of rows, and for an object its number of keys: the 6
    // expected of resumen_gastos_rango are total, count, promedio and the three breakdowns, so
    // that case checks that the summary still answers whole despite an unreadable amount.
    EXPECT_EQ("size " + std::to_string(r->size()), c.esperado) << r->dump();
  }
}

}  // namespace
}  // namespace pos::test

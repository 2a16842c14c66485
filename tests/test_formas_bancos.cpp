// The form of every reply of the bank, transfer, receivable and expense
// commands: which keys, in which order, and what kind of value each holds (an
// integer is not a decimal number, null is not a missing key). The screens
// read these replies by key, so a renamed key or a number turned text breaks
// them without a compile error.
#include <string>
#include <vector>

#include "support/fixture.hpp"
#include "support/forma_json.hpp"

namespace pos::test {
namespace {

// Every element of a list is shown, so that rows of different kinds show apart.
std::string forma_filas(const json& v) { return forma(v, true); }

struct Caso {
  const char* comando;
  json args;
  std::string forma;
};

class FormasBancos : public PosTest {
 protected:
  FormasBancos() { sesion_admin(); }

  int64_t insertar(const std::string& s) {
    sql(s);
    return sql_int("SELECT last_insert_rowid()");
  }

  // One row of every kind of movement, transfers waiting and decided, a
  // receivable with a waiting payment, and expenses of a closed session.
  void sembrar() {
    banco_ = insertar(
        "INSERT INTO cuentas_banco (nombre, tipo_cuenta, numero_cuenta, titular) VALUES ('Pichincha', 'AHORROS', "
        "'0012', 'Tienda')");
    insertar("INSERT INTO cuentas_banco (nombre) VALUES ('Guayaquil')");
    const std::string b = std::to_string(banco_);
    ana_ = insertar(
        "INSERT INTO clientes (nombre, identificacion, telefono, email) VALUES ('Ana', '0102030405', '099', "
        "'a@x.ec')");
    const std::string a = std::to_string(ana_);
    const int64_t harina = insertar("INSERT INTO productos (nombre, precio_venta) VALUES ('Harina', 2)");

    venta_ = insertar(
        "INSERT INTO ventas (numero, fecha, subtotal_sin_iva, iva, total, forma_pago, tipo_documento, banco_id, "
        "cliente_id, referencia_pago, pago_estado, usuario, comprobante_imagen) VALUES ('FAC-1', '2026-03-10 08:00:00', "
        "10, 1.5, 11.5, 'TRANSFER', 'FACTURA', " +
        b + ", " + a + ", 'REF-9', 'REGISTRADO', 'cajera', 'data:image/png;base64,AA')");
    sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (" +
        std::to_string(venta_) + ", " + std::to_string(harina) + ", 5, 2, 10)");
    const int64_t verificada = insertar(
        "INSERT INTO ventas (numero, fecha, total, forma_pago, banco_id, pago_estado, verificado_por, "
        "fecha_verificacion, motivo_verificacion) VALUES ('NV-1', '2026-03-09 08:00:00', 4, 'TRANSFERENCIA', " +
        b + ", 'VERIFICADO', 1, '2026-03-09 09:00:00', 'visto')");
    (void)verificada;
    const int64_t mixta = insertar(
        "INSERT INTO ventas (numero, fecha, total, forma_pago, cliente_id, usuario) VALUES ('NV-2', "
        "'2026-03-10 09:00:00', 70, 'MIXTO', " +
        a + ", 'cajera')");
    pago_venta_ = insertar(
        "INSERT INTO pagos_venta (venta_id, forma_pago, monto, banco_id, referencia, pago_estado) VALUES (" +
        std::to_string(mixta) + ", 'TRANSFERENCIA', 30, " + b + ", 'REF-PV', 'REGISTRADO')");

    caja_ = insertar("INSERT INTO caja (estado, usuario) VALUES ('CERRADA', 'admin')");
    retiro_ = insertar(
        "INSERT INTO retiros_caja (caja_id, monto, motivo, banco_id, referencia, usuario, fecha) VALUES (" +
        std::to_string(caja_) + ", 200, 'Depósito', " + b + ", 'DEP-1', 'admin', '2026-03-10 10:00:00')");

    const int64_t credito = insertar(
        "INSERT INTO ventas (numero, fecha, total, forma_pago, cliente_id) VALUES ('CRED-1', '2026-03-01 08:00:00', "
        "500, 'CREDITO', " +
        a + ")");
    cuenta_ = insertar("INSERT INTO cuentas_por_cobrar (cliente_id, venta_id, monto_total, saldo) VALUES (" + a +
                       ", " + std::to_string(credito) + ", 500, 480)");
    cobro_ = insertar(
        "INSERT INTO pagos_cuenta (cuenta_id, monto, fecha, forma_pago, banco_id, numero_comprobante, estado) VALUES (" +
        std::to_string(cuenta_) + ", 20, '2026-03-10 11:00:00', 'TRANSFERENCIA', " + b + ", 'COB-1', 'CONFIRMADO')");
    en_espera_ = insertar(
        "INSERT INTO pagos_cuenta (cuenta_id, monto, fecha, forma_pago, banco_id, numero_comprobante, estado) VALUES (" +
        std::to_string(cuenta_) + ", 5, '2026-03-10 11:30:00', 'TRANSFERENCIA', " + b + ", 'COB-2', 'PENDIENTE')");

    const int64_t prov = insertar("INSERT INTO proveedores (nombre, ruc, telefono) VALUES ('Molinos', '1790012345001', '02')");
    const int64_t compra = insertar(
        "INSERT INTO compras (numero, proveedor_id, numero_factura, fecha, total) VALUES ('C-1', " +
        std::to_string(prov) + ", '001-001-000000123', '2026-03-01 09:00:00', 1000)");
    const int64_t cxp = insertar("INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, saldo) VALUES (" +
                                 std::to_string(prov) + ", " + std::to_string(compra) + ", 1000, 750)");
    pago_proveedor_ = insertar(
        "INSERT INTO pagos_proveedor (cuenta_id, monto, fecha, forma_pago, banco_id, numero_comprobante) VALUES (" +
        std::to_string(cxp) + ", 250, '2026-03-10 12:00:00', 'TRANSFERENCIA', " + b + ", 'TRF-99')");

    sql("INSERT INTO gastos (descripcion, monto, categoria, fecha, caja_id, usuario_id, usuario_nombre) VALUES "
        "('Luz', 12.5, 'Servicios', '2026-03-10 13:00:00', " +
        std::to_string(caja_) + ", 1, 'admin')");
    sql("INSERT INTO gastos (descripcion, monto, fecha) VALUES ('Agua', 3, '2026-03-10 14:00:00')");
  }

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
constexpr const char* kDetallePagoVenta =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:s,cliente_cedula:null,cliente_email:null,cliente_nombre:s,"
    "cliente_telefono:null,comprobante_imagen:null,credito_saldo:null,credito_total:null,cuenta_id:null,"
    "descuento:null,estado:null,estado_sri:null,factura_numero:null,factura_total:null,fecha:null,"
    "fecha_factura:null,fecha_verificacion:null,forma_pago:s,id:i,items:null,iva:null,monto:f,motivo:null,"
    "motivo_verificacion:null,numero:null,numero_comprobante:null,observacion:null,pago_estado:s,"
    "proveedor_nombre:null,proveedor_ruc:null,proveedor_telefono:null,referencia:s,referencia_pago:null,"
    "subtotal_con_iva:null,subtotal_sin_iva:null,tiene_comprobante:b,tipo_documento:null,total:null,usuario:null,venta_fecha:s,"
    "venta_id:i,venta_numero:s,venta_total:f,verificado_por:null,verificador_nombre:null}";
constexpr const char* kDetalleRetiro =
    "{banco_id:i,banco_nombre:s,caja_id:i,cajero:null,cliente_cedula:null,cliente_email:null,cliente_nombre:null,"
    "cliente_telefono:null,comprobante_imagen:null,credito_saldo:null,credito_total:null,cuenta_id:null,"
    "descuento:null,estado:s,estado_sri:null,factura_numero:null,factura_total:null,fecha:s,fecha_factura:null,"
    "fecha_verificacion:null,forma_pago:null,id:i,items:null,iva:null,monto:f,motivo:s,motivo_verificacion:null,"
    "numero:null,numero_comprobante:null,observacion:null,pago_estado:null,proveedor_nombre:null,"
    "proveedor_ruc:null,proveedor_telefono:null,referencia:s,referencia_pago:null,subtotal_con_iva:null,"
    "subtotal_sin_iva:null,tiene_comprobante:b,tipo_documento:null,total:null,usuario:s,venta_fecha:null,venta_id:null,"
    "venta_numero:null,venta_total:null,verificado_por:null,verificador_nombre:null}";
constexpr const char* kDetalleCobro =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:null,cliente_cedula:s,cliente_email:null,cliente_nombre:s,"
    "cliente_telefono:s,comprobante_imagen:null,credito_saldo:f,credito_total:f,cuenta_id:i,descuento:null,"
    "estado:null,estado_sri:null,factura_numero:null,factura_total:null,fecha:s,fecha_factura:null,"
    "fecha_verificacion:null,forma_pago:s,id:i,items:null,iva:null,monto:f,motivo:null,motivo_verificacion:null,"
    "numero:null,numero_comprobante:s,observacion:null,pago_estado:null,proveedor_nombre:null,proveedor_ruc:null,"
    "proveedor_telefono:null,referencia:null,referencia_pago:null,subtotal_con_iva:null,subtotal_sin_iva:null,"
    "tiene_comprobante:b,tipo_documento:null,total:null,usuario:null,venta_fecha:null,venta_id:i,venta_numero:s,venta_total:null,"
    "verificado_por:null,verificador_nombre:null}";
constexpr const char* kDetallePagoProveedor =
    "{banco_id:i,banco_nombre:s,caja_id:null,cajero:null,cliente_cedula:null,cliente_email:null,"
    "cliente_nombre:null,cliente_telefono:null,comprobante_imagen:null,credito_saldo:null,credito_total:null,"
    "cuenta_id:i,descuento:null,estado:null,estado_sri:null,factura_numero:s,factura_total:f,fecha:s,"
    "fecha_factura:s,fecha_verificacion:null,forma_pago:s,id:i,items:null,iva:null,monto:f,motivo:null,"
    "motivo_verificacion:null,numero:null,numero_comprobante:s,observacion:null,pago_estado:null,"
    "proveedor_nombre:s,proveedor_ruc:s,proveedor_telefono:s,referencia:null,referencia_pago:null,"
    "subtotal_con_iva:null,subtotal_sin_iva:null,tiene_comprobante:b,tipo_documento:null,total:null,usuario:null,venta_fecha:null,"
    "venta_id:null,venta_numero:null,venta_total:null,verificado_por:null,verificador_nombre:null}";

constexpr const char* kGasto =
    "{id:i,descripcion:s,monto:f,categoria:s,fecha:s,caja_id:i,observacion:null,es_recurrente:b,usuario_id:i,"
    "usuario_nombre:s,caja_estado:s}";
constexpr const char* kGastoSinCaja =
    "{id:i,descripcion:s,monto:f,categoria:null,fecha:s,caja_id:null,observacion:null,es_recurrente:b,"
    "usuario_id:null,usuario_nombre:null,caja_estado:null}";
constexpr const char* kMovimiento =
    "{banco_nombre:s,detalle:s,fecha:s,monto:f,origen_id:i,pago_estado:s,referencia:s,tiene_comprobante:b,tipo:s}";
constexpr const char* kCuenta =
    "id:i,cliente_id:i,venta_id:i,monto_total:f,monto_pagado:f,saldo:f,estado:s,fecha_vencimiento:null,created_at:s";
constexpr const char* kPagoCuenta =
    "{id:i,cuenta_id:i,monto:f,fecha:s,observacion:null,forma_pago:s,banco_id:i,numero_comprobante:s,"
    "comprobante_imagen:null,tiene_comprobante:b,banco_nombre:s,estado:s,confirmado_por:null,fecha_confirmacion:null}";

TEST_F(FormasBancos, CadaRespuestaConservaSusClavesYTipos) {
  sembrar();
  const json periodo = {{"fechaDesde", "2026-03-01"}, {"fechaHasta", "2026-03-31"}};
  auto detalle = [](const char* tipo, int64_t id) { return json{{"tipo", tipo}, {"origenId", id}}; };
  const std::string cuenta = std::string("{cuenta:{") + kCuenta + "},cliente_nombre:s,venta_numero:s,pagos:[" +
                             kPagoCuenta + "," + kPagoCuenta + "]}";
  // Seven movements: two sales, a mixed payment, a deposit, two collections and a supplier payment.
  std::string movimientos = kMovimiento;
  for (int i = 1; i < 7; ++i) movimientos += std::string(",") + kMovimiento;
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
       "[{banco_id:i,banco_nombre:s,cliente_identificacion:s,cliente_nombre:s,comprobante_imagen:null,cuenta_id:i,"
       "cuenta_saldo:f,cuenta_total:f,fecha:s,forma_pago:s,monto:f,numero_comprobante:s,observacion:null,pago_id:i,"
       "tiene_comprobante:b,venta_fecha:s,venta_numero:s}]"},
      {"contar_pagos_pendientes", json::object(), "i"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.comando) + " " + c.args.dump());
    auto r = invoke(c.comando, c.args);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(forma_filas(*r), c.forma);
  }
}

// The replies of the commands that write: a new expense, a new bank account,
// and a receivable after each decision on its payments.
TEST_F(FormasBancos, LasEscriturasRespondenLoGuardado) {
  sembrar();
  EXPECT_EQ(forma_filas(ok("crear_gasto", {{"gasto", {{"descripcion", "Taxi"}, {"monto", 2.0}}}})),
            "{id:i,descripcion:s,monto:f,categoria:null,fecha:s,caja_id:null,observacion:null,es_recurrente:b,"
            "usuario_id:i,usuario_nombre:s,caja_estado:null}");
  EXPECT_EQ(forma_filas(ok("crear_cuenta_banco", {{"cuenta", {{"nombre", "Produbanco"}, {"activa", false}}}})),
            "{id:i,nombre:s,tipo_cuenta:null,numero_cuenta:null,titular:null,activa:b}");
  const std::string pago = std::string("{") + kCuenta + "}";
  EXPECT_EQ(forma_filas(ok("registrar_pago_cuenta",
                     {{"pago", {{"cuenta_id", cuenta_}, {"monto", 1.0}, {"forma_pago", "EFECTIVO"}}}})),
            pago);
  const std::string detalle = std::string("{cuenta:{") + kCuenta + "},cliente_nombre:s,venta_numero:s,pagos:[";
  auto r = ok("confirmar_pago_cuenta", {{"pagoId", en_espera_}});
  EXPECT_EQ(forma_filas(r).substr(0, detalle.size()), detalle);
  EXPECT_EQ(r["pagos"].size(), 3u);
  const int64_t otro = insertar("INSERT INTO pagos_cuenta (cuenta_id, monto, forma_pago, estado) VALUES (" +
                                std::to_string(cuenta_) + ", 1, 'TRANSFERENCIA', 'PENDIENTE')");
  r = ok("rechazar_pago_cuenta", {{"pagoId", otro}, {"motivo", "no llegó"}});
  EXPECT_EQ(forma_filas(r).substr(0, detalle.size()), detalle);
  EXPECT_EQ(r["pagos"][0]["estado"], "RECHAZADO");
}

// What a stored value of the wrong class (or NULL where a value is required)
// does: it fails the command with the column's name, leaves its row out of a
// listing that goes on without it, or reads as nothing where the column may
// be unreadable.
TEST_F(FormasBancos, UnValorIlegibleFallaDejaFueraLaFilaOSeLeeComoNada) {
  struct Caso {
    const char* dano;  // the UPDATE that spoils one value
    const char* comando;
    json args;
    std::string esperado;  // "error: <text>", or the reply's size, or one value of it
  };
  sembrar();
  auto detalle = [](const char* tipo, int64_t id) { return json{{"tipo", tipo}, {"origenId", id}}; };
  const std::vector<Caso> casos = {
      {"UPDATE ventas SET total = 'x' WHERE numero = 'FAC-1'", "obtener_detalle_movimiento_bancario",
       detalle("VENTA", venta_), "error: Venta no encontrada: Invalid column type Text at index: 7, name: total"},
      {"UPDATE ventas SET usuario = x'41' WHERE numero = 'FAC-1'", "obtener_detalle_movimiento_bancario",
       detalle("VENTA", venta_), "error: Venta no encontrada: Invalid column type Blob at index: 12, name: usuario"},
      {"UPDATE ventas SET total = 'x' WHERE numero = 'NV-2'", "obtener_detalle_movimiento_bancario",
       detalle("PAGO_VENTA", pago_venta_),
       "error: Pago no encontrado: Invalid column type Text at index: 4, name: venta_total"},
      {"UPDATE pagos_cuenta SET forma_pago = x'41' WHERE numero_comprobante = 'COB-1'",
       "obtener_detalle_movimiento_bancario", detalle("COBRO_CREDITO", cobro_),
       "error: Cobro no encontrado: Invalid column type Blob at index: 4, name: forma_pago"},
      {"UPDATE cuentas_por_cobrar SET saldo = 'x'", "obtener_detalle_movimiento_bancario",
       detalle("COBRO_CREDITO", cobro_),
       "error: Cobro no encontrado: Invalid column type Text at index: 16, name: credito_saldo"},
      {"UPDATE pagos_venta SET referencia = x'41'", "obtener_detalle_movimiento_bancario",
       detalle("PAGO_VENTA", pago_venta_),
       "error: Pago no encontrado: Invalid column type Blob at index: 9, name: referencia"},
      {"UPDATE ventas SET total = 'x' WHERE numero = 'FAC-1'", "detalle_transferencias_pendientes", json::object(),
       "size 1"},
      {"UPDATE ventas SET referencia_pago = x'41' WHERE numero = 'FAC-1'", "listar_transferencias_verificacion",
       json::object(), "size 2"},
      {"UPDATE ventas SET usuario = NULL WHERE numero = 'FAC-1'", "listar_transferencias_verificacion", json::object(),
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
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.dano) + " / " + c.comando);
    sql("SAVEPOINT caso");
    sql(c.dano);
    auto r = invoke(c.comando, c.args);
    sql("ROLLBACK TO caso");
    sql("RELEASE caso");
    if (!r) {
      EXPECT_EQ("error: " + r.error(), c.esperado);
      continue;
    }
    EXPECT_EQ("size " + std::to_string(r->size()), c.esperado) << r->dump();
  }
}

}  // namespace
}  // namespace pos::test

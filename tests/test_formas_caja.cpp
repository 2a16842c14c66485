// The form of every reply of the cash register, its closing summary and the
// sales reports: which keys, in which order, and what kind of value each
// holds. The cash screen and the reports read these replies by key.
#include <string>
#include <vector>

#include "support/forma_json.hpp"
#include "support/tienda.hpp"

namespace pos::test {
namespace {

// Seeds a day of register activity, then sends read commands and compares the form of each reply,
// written as a compact string, with the expected one. sembrar() leaves the register open and keeps
// the bank's id in banco_ for a later deposit; comprobar() runs a table of commands against that
// state. The first test reads the open register, closes it and reads the closing side, so its
// steps depend on their order. The second reads the sales reports with the register still open. A
// list is described by its first row, so that row's values decide between a type and null.
class FormasCaja : public TiendaTest {
 protected:
  FormasCaja() { sesion_admin(); }

  // The ASSERT returns from this helper alone: a refused command skips the rest of its table, but
  // the calling test goes on. A differing form is an EXPECT, so the remaining commands are still
  // checked.
  void comprobar(const std::vector<CasoForma>& casos) {
    for (const auto& c : casos) {
      SCOPED_TRACE(c.comando);
      auto r = invoke(c.comando, c.args);
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(forma(*r), c.forma);
    }
  }

  // A session with a sale of each kind, a withdrawal to a bank, an expense,
  // a collection and a product below its minimum stock.
  int64_t sembrar() {
    banco_ = cuenta_banco_nueva("Banco Pichincha");
    // The three sales take 2 + 8 + 2 = 12 of the 13 units and leave 1. That is under the minimum
    // of 5 but above zero, so alertas_stock_bajo has a row under bajo and none under sin_stock.
    const int64_t agua = producto_nuevo("Agua", 1.25, 13, 0.5,
                                        {{"codigo", "A1"}, {"categoria_id", categoria_nueva("Bebidas")}, {"stock_minimo", 5}});
    int64_t caja = caja_abierta(100);
    vender_id(pedido(json::array({linea(agua, 2, 1.25)}), "EFECTIVO", 2.5));
    vender_id(pedido_mixto(json::array({linea(agua, 8, 1.25)}), {{"EFECTIVO", 4}, {"TRANSFERENCIA", 6}}));
    const int64_t fiada = venta_fiada(json::array({linea(agua, 2, 1.5)}), cliente_con_credito("Ana Cliente", "1710034065"));
    // The credit sale is worth 2 x 1.5 = 3; collecting 2 leaves 1 still owed for
    // resumen_fiados_pendientes.
    cobrar(cuenta_por_cobrar_de(fiada), 2);
    gasto_nuevo("Hielo", 1.5);
    ok("registrar_retiro", {{"monto", 10.0}, {"motivo", "Retiro al banco"}, {"bancoId", banco_}, {"referencia", "R-1"}});
    return caja;
  }

  int64_t banco_ = 0;
};

// Holds for an open register only: closing date, counted amount and difference are null until
// cerrar_caja. It is also nested in the summary's form.
constexpr const char* kCaja =
    "{id:i,fecha_apertura:s,fecha_cierre:null,monto_inicial:f,monto_ventas:f,monto_esperado:f,monto_real:null,"
    "diferencia:null,estado:s,usuario:s,usuario_id:i,observacion:null}";
constexpr const char* kMovimientos =
    "[{acciones:{confirmar:b},banco_id:i,banco_nombre:s,caja_id:i,comprobante_imagen:null,estado:s,fecha:s,id:i,monto:f,motivo:s,"
    "referencia:s,tiene_comprobante:b,tipo:s,usuario:s,usuario_id:i}]";
// The lists of the summary, one row each.
constexpr const char* kListasResumen =
    "eventos:[{timestamp:s,evento:s,usuario:s,motivo:null}],depositos:[{monto:f,banco_nombre:s,referencia:s,estado:s,"
    "fecha:s}],total_credito:f,total_tarjeta:f,total_cheque:f,total_otros:f,num_ventas_credito:i,"
    "num_ventas_transfer:i,num_ventas_efectivo:i,total_abonos_servicio:f,total_abonos_mesa:f,num_gastos:i,"
    "num_retiros:i,num_ingresos:i,num_cobros:i}";

TEST_F(FormasCaja, CadaRespuestaDeLaCajaConservaSusClavesYTipos) {
  int64_t caja = sembrar();
  // The brace opened here is closed at the end of kListasResumen. CasoForma keeps a bare char
  // pointer, so this string must stay a named local that outlives the comprobar() call.
  const std::string resumen_abierta =
      std::string("{caja:") + kCaja +
      ",total_ventas:f,num_ventas:i,total_efectivo:f,total_transferencia:f,total_fiado:f,total_gastos:f,"
      "total_cobros_efectivo:f,total_cobros_banco:f,total_retiros:f,total_ingresos:f,total_notas_credito:f,"
      "num_notas_credito:i,nombre_negocio:s,ruc:s,direccion:s,ventas_por_categoria:[[s]],"
      "motivo_diferencia_apertura:null,motivo_descuadre:null,usuario_cierre:null,caja_anterior_id:null,"
      "monto_cierre_anterior:null," +
      kListasResumen;
  comprobar({
      {"obtener_caja_abierta", json::object(), kCaja},
      {"listar_retiros_caja", {{"cajaId", caja}}, kMovimientos},
      {"obtener_resumen_caja", {{"cajaId", caja}}, resumen_abierta.c_str()},
      {"resumen_sesion_caja", json::object(),
       "{total_ventas:f,num_ventas:i,total_efectivo:f,total_transferencia:f,total_tarjeta:f,total_cheque:f,"
       "total_fiado:f,utilidad_bruta:f,total_notas_credito:f,num_notas_credito:i}"},
  });

  // Closing with exactly the expected amount gives a difference of zero, which still reads as f,
  // while motivo_descuadre stays null.
  double esperado = ok("obtener_caja_abierta")["monto_esperado"].get<double>();
  ok("cerrar_caja", {{"montoReal", esperado}});
  // Needs the closed register's id and the bank from sembrar(). No reference is sent, hence
  // referencia:null in the deposits in transit.
  ok("registrar_deposito_cierre", {{"cajaId", caja}, {"monto", 20.0}, {"bancoId", banco_}});
  comprobar({
      {"obtener_caja_abierta", json::object(), "null"},
      {"obtener_ultimo_cierre", json::object(),
       "{caja_id:i,monto_real:f,monto_disponible:f,depositos_post_cierre:f,cerrada_at:s,usuario_cierre:s,"
       "diferencia_cierre:f}"},
      {"listar_depositos_en_transito", json::object(),
       "[{banco_id:i,banco_nombre:s,caja_id:i,comprobante_imagen:null,fecha:s,id:i,monto:f,motivo:s,referencia:null,"
       "tiene_comprobante:b,tipo:s,usuario:s,usuario_id:i}]"},
      {"listar_sesiones_caja", json::object(),
       "[{id:i,fecha_apertura:s,fecha_cierre:s,monto_inicial:f,monto_ventas:f,monto_esperado:f,monto_real:f,"
       "diferencia:f,estado:s,usuario_apertura:s,usuario_id:i,usuario_cierre:s,observacion:null,"
       "motivo_descuadre:null,motivo_diferencia_apertura:null,caja_anterior_id:null,acciones:{reporte_cierre:b}}]"},
  });
}

TEST_F(FormasCaja, CadaReporteDeVentasConservaSusClavesYTipos) {
  sembrar();
  const std::string hoy = sql_text("SELECT date('now','localtime')");
  const json rango = {{"fechaInicio", hoy}, {"fechaFin", hoy}};
  // Shared by two commands: the day before, for which nothing is seeded, must still answer decimal
  // totals instead of nulls.
  const char* resumen_diario =
      "{total_ventas:f,num_ventas:i,total_efectivo:f,total_transferencia:f,total_tarjeta:f,total_cheque:f,"
      "total_fiado:f,utilidad_bruta:f,total_notas_credito:f,num_notas_credito:i}";
  comprobar({
      {"resumen_diario", {{"fecha", hoy}}, resumen_diario},
      {"resumen_diario_ayer", json::object(), resumen_diario},
      {"resumen_periodo", rango,
       "{total_ventas:f,num_ventas:i,total_efectivo:f,total_transferencia:f,total_tarjeta:f,total_cheque:f,"
       "total_fiado:f,utilidad_bruta:f,total_notas_credito:f,num_notas_credito:i,total_gastos:f,promedio_por_venta:f}"},
      {"ventas_por_dia", rango, "[{fecha:s,total:f,num_ventas:i}]"},
      {"productos_mas_vendidos_reporte", rango, "[{nombre:s,cantidad_total:f,total_vendido:f}]"},
      {"alertas_stock_bajo", json::object(),
       "{total:i,primeros:[{id:i,codigo:s,nombre:s,stock_actual:f,stock_minimo:f}],sin_stock:{total:i,primeros:[]},"
       "bajo:{total:i,primeros:[{id:i,codigo:s,nombre:s,stock_actual:f,stock_minimo:f}]}}"},
      {"ultimas_ventas_dia", json::object(), "[{id:i,numero:s,hora:s,cliente_nombre:s,total:f,forma_pago:s}]"},
      {"resumen_fiados_pendientes", json::object(), "f"},
  });
}

}  // namespace
}  // namespace pos::test

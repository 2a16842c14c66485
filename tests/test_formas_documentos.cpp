// The form of the replies of the sales documents, invoice mail, identity
// look-up and establishment commands: which keys, in which order, and what
// kind of value each holds. The front end reads these replies by key, so a
// renamed key, a number turned text or a null turned missing breaks a screen
// without a compile error.
#include <string>
#include <vector>

#include "support/forma_json.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

class FormasDocumentos : public VentasTest {
 protected:
  FormasDocumentos() { abrir_caja(); }
};

TEST_F(FormasDocumentos, CadaRespuestaConservaSusClavesYTipos) {
  int64_t p = producto("Cinta");
  int64_t banco = cuenta_banco_nueva("Pichincha");
  auto v = pedido(json::array({linea(p, 1, 10)}), "MIXTO");
  v["pagos"] = json::array({json{{"forma_pago", "EFECTIVO"}, {"monto", 4}},
                            json{{"forma_pago", "TRANSFERENCIA"}, {"monto", 6},
                                 {"banco_id", banco}, {"referencia", "T-9"}}});
  int64_t venta = vender_id(v);
  cliente("ANA", "0102030400");
  int64_t est = sql_int("SELECT id FROM establecimientos ORDER BY codigo LIMIT 1");

  const std::vector<CasoForma> casos = {
      {"listar_pagos_venta", {{"ventaId", venta}},
       "[{banco_id:null,banco_nombre:null,comprobante_imagen:null,forma_pago:s,id:i,monto:f,referencia:null,"
       "tiene_comprobante:b}]"},
      {"listar_documentos_recientes", json::object(),
       "[{id:i,numero:s,tipo_estado:s,tipo_documento:s,cliente_nombre:s,total:f,fecha:s,acciones:{cargar:b,eliminar:b,facturar:b,imprimir_guia:b,imprimir:b,ride:b}}]"},
      // A stored customer: the category and credit fields stay null.
      {"consultar_identificacion", {{"identificacion", " 0102030400 "}},
       "{id:i,tipo_identificacion:s,identificacion:s,nombre:s,direccion:null,telefono:null,email:null,activo:b,"
       "lista_precio_id:null,lista_precio_nombre:null,categoria_id:null,permite_credito:null,dias_credito:null,"
       "limite_credito:null,descuento_pct:null}"},
      // A run with nothing queued: the demo-mode counts stay null.
      {"procesar_emails_pendientes", json::object(),
       "{total:i,enviados:i,fallidos:i,procesados:null,exitosos:null}"},
      {"listar_establecimientos", json::object(),
       "[{id:i,codigo:s,nombre:s,direccion:s,telefono:s,es_propio:b,activo:b}]"},
      {"listar_puntos_emision", {{"establecimientoId", est}},
       "[{id:i,establecimiento_id:i,codigo:s,nombre:s,activo:b}]"},
  };
  for (const auto& c : casos) EXPECT_EQ(forma(ok(c.comando, c.args)), c.forma) << c.comando;

  // The second payment part carries its bank and reference.
  EXPECT_EQ(forma(ok("listar_pagos_venta", {{"ventaId", venta}})[1]),
            "{banco_id:i,banco_nombre:s,comprobante_imagen:null,forma_pago:s,id:i,monto:f,referencia:s,"
            "tiene_comprobante:b}");
  // In demo mode a run sends nothing and says so with its own two counts as well.
  modo_demo("1");
  EXPECT_EQ(ok("procesar_emails_pendientes").dump(),
            R"({"total":0,"enviados":0,"fallidos":0,"procesados":0,"exitosos":0})");
}

}  // namespace
}  // namespace pos::test

// The form of the purchase commands' replies: which keys, in which order, and
// what kind of value each holds (an integer is not a decimal number, null is
// not a missing key); and how a purchase row holding a value of the wrong
// kind reads. The purchases screens read these replies by key, so a renamed
// key or a number turned text breaks a screen without a compile error.
#include <string>
#include <vector>

#include "support/fixture.hpp"
#include "support/forma_json.hpp"
#include "util/reloj.hpp"

namespace pos::test {
namespace {

class FormasCompras : public PosTest {
 protected:
  FormasCompras() {
    sesion_admin();
    // Registered days after the suppliers' documents of 16/12/2026.
    EXPECT_TRUE(reloj::fijar_local("2026-12-20 09:00:00"));
    sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (1, '1790012344001', 'Distribuidora Sur')");
    sql("INSERT INTO productos (id, codigo, nombre, precio_costo, precio_venta, stock_actual) "
        "VALUES (10, 'P10', 'Harina', 1, 2, 0)");
  }
  ~FormasCompras() override { reloj::soltar(); }

  // A purchase of `cantidad` units of product 10; its reply.
  json comprar(double cantidad) {
    json item = {{"producto_id", 10}, {"cantidad", cantidad}, {"precio_unitario", 2.0}, {"iva_porcentaje", 15.0}};
    return ok("registrar_compra",
              {{"compra", {{"proveedor_id", 1}, {"items", {item}}, {"forma_pago", "EFECTIVO"}, {"es_credito", false}}}});
  }

  // An invoice imported without its file, as one line to product 10 or as an expense.
  static json importacion(const std::string& numero, const std::string& accion) {
    json linea = {{"accion", accion}, {"descripcion", "Harina"}, {"cantidad", 1.0}, {"precio_unitario", 2.0},
                  {"iva_porcentaje", 0.0},  {"subtotal", 2.0}};
    if (accion == "producto_existente") linea["producto_id"] = 10;
    return {{"input",
             {{"proveedor_id", 1}, {"numero_factura", numero}, {"fecha_emision", "16/12/2026"},
              {"clave_acceso", std::string(40, '4') + numero.substr(numero.size() - 9)},
              {"items_mapeados", {linea}}, {"forma_pago", "EFECTIVO"}}}};
  }
};

TEST_F(FormasCompras, CadaRespuestaConservaSusClavesYTipos) {
  const int64_t anulable = comprar(4)["compra"]["id"].get<int64_t>();
  const json devolvible = comprar(2);
  const int64_t compra = devolvible["compra"]["id"].get<int64_t>();
  const int64_t linea = devolvible["detalles"][0]["id"].get<int64_t>();

  const char* kCompra =
      "{id:i,numero:s,proveedor_id:i,fecha:s,numero_factura:null,subtotal:f,iva:f,total:f,estado:s,forma_pago:s,"
      "es_credito:b,observacion:null,proveedor_nombre:s,banco_id:null,referencia_pago:null,banco_nombre:null,"
      "tipo_documento:s,estado_sri:null,clave_acceso:null,fecha_emision:null,total_devuelto:f,"
      "acciones:{devolver:b,anular:b,corregir:b}}";
  const std::string kDetalle =
      "{id:i,compra_id:i,producto_id:i,descripcion:s,cantidad:f,precio_unitario:f,subtotal:f,nombre_producto:s,"
      "cantidad_devuelta:f,presentacion_id:null,presentacion_nombre:null,presentacion_factor:null,"
      "cantidad_presentacion:null}";
  const std::vector<CasoForma> casos = {
      {"registrar_devolucion_compra",
       {{"input", {{"compra_id", compra}, {"items", {{{"compra_detalle_id", linea}, {"cantidad", 1.0}}}},
                   {"motivo", "Dañado"}}}},
       "{devolucion_id:i,es_total:b,items:i,iva:f,numero:s,subtotal:f,total:f}"},
      {"listar_devoluciones_compra", {{"compraId", compra}},
       "[{id:i,compra_id:i,numero:s,fecha:s,motivo:s,subtotal:f,iva:f,total:f,es_total:b,usuario:s,observacion:null,"
       "numero_nc:null,clave_acceso_nc:null,estado_sri_nc:null,fecha_emision_nc:null,tipo_nc:s}]"},
      {"obtener_compra", {{"id", compra}}, nullptr},
      {"listar_compras", json::object(), nullptr},
      {"anular_compra", {{"id", anulable}, {"motivo", "Error de digitación"}},
       "{advertencia:s,anulada:b,items_con_stock_negativo:i}"},
      {"importar_xml_compra", importacion("001-001-000000001", "producto_existente"),
       "{compra_id:i,gastos_creados:i,items_compra:i,productos_creados:i}"},
      {"importar_xml_compra", importacion("001-001-000000002", "gasto"),
       "{compra_id:null,gastos_creados:i,items_compra:i,productos_creados:i}"},
  };
  const std::string obtener = std::string("{compra:") + kCompra + ",detalles:[" + kDetalle + "]}";
  const std::string listar = std::string("[") + kCompra + "]";
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    auto r = invoke(c.comando, c.args);
    ASSERT_TRUE(r.has_value()) << r.error();
    const std::string esperada = c.forma                                  ? std::string(c.forma)
                                 : std::string(c.comando) == "obtener_compra" ? obtener
                                                                              : listar;
    EXPECT_EQ(forma(*r), esperada);
  }
}

// A value of the wrong kind in a purchase row: the bank, payment-reference and
// pack columns and the returned quantity read as nothing, the header's texts
// and the line's texts refuse the purchase.
TEST_F(FormasCompras, UnValorDeOtraClaseEnLaFila) {
  struct CasoFila {
    const char* cambio;  // ?1 is the purchase's id
    const char* ruta;    // where the value shows; nullptr when the purchase is refused
    const char* forma;
  };
  const std::vector<CasoFila> casos = {
      {"UPDATE compras SET banco_id = 'x' WHERE id = ?1", "/compra/banco_id", "null"},
      {"UPDATE compras SET referencia_pago = X'00', estado_sri = X'01' WHERE id = ?1", "/compra/estado_sri", "null"},
      {"UPDATE compra_detalles SET cantidad_devuelta = 'x' WHERE compra_id = ?1", "/detalles/0/cantidad_devuelta", "f"},
      {"UPDATE compra_detalles SET presentacion_factor = 'x' WHERE compra_id = ?1", "/detalles/0/presentacion_factor",
       "null"},
      {"UPDATE compras SET numero_factura = X'00' WHERE id = ?1", nullptr, nullptr},
      {"UPDATE compras SET observacion = X'05' WHERE id = ?1", nullptr, nullptr},
      {"UPDATE compra_detalles SET descripcion = X'00' WHERE compra_id = ?1", nullptr, nullptr},
      // Last: every later purchase would carry the product's name too.
      {"UPDATE productos SET nombre = X'00' WHERE id = 10 AND ?1 > 0", nullptr, nullptr},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cambio);
    const int64_t id = comprar(1)["compra"]["id"].get<int64_t>();
    std::string cambio = c.cambio;
    cambio.replace(cambio.find("?1"), 2, std::to_string(id));
    sql(cambio);
    auto r = invoke("obtener_compra", {{"id", id}});
    if (!c.ruta) {
      EXPECT_FALSE(r.has_value());
      continue;
    }
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(forma(r->at(json::json_pointer(c.ruta))), c.forma);
  }
}

}  // namespace
}  // namespace pos::test

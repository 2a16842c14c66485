// Demonstration mode across every electronic document the shop emits
// (invoices, credit notes, delivery guides, withholding vouchers, debit notes,
// purchase settlements), through the command boundary: each is numbered in
// its test serie and marked authorised the same way, with the same shape of
// row and reply, and none keeps a signed XML, not even one left by an earlier
// real attempt under another key.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "test_contabilidad_fixture.hpp"
#include "test_emision_fixture.hpp"

namespace pos::test {
namespace {

class EmisionDemo : public ConRetenciones<EmisionSriTest> {
 protected:
  EmisionDemo() {
    abrir_caja();
    modo_demo("1");
    // Demonstration mode numbers in the test serie whatever the environment.
    config("sri_ambiente", "produccion");
    sql("UPDATE contabilidad_config SET es_agente_retencion = 1, obligado_contabilidad = 1");
    martillo_ = producto("Martillo", 100, 3, {{"codigo", "MAR-1"}});
    cliente_ = cliente("Constructora Pérez");
    sql("UPDATE clientes SET tipo_identificacion = 'RUC', identificacion = '1790011111001', direccion = 'Calle Sur' "
        "WHERE id = " + std::to_string(cliente_));
    proveedor_ = proveedor("Distribuidora Norte", "1790011111001", "ruc");
  }

  int64_t factura() {
    json v = pedido(json::array({linea(martillo_, 2, 10)}));
    v["tipo_documento"] = "FACTURA";
    v["cliente_id"] = cliente_;
    return vender_id(v);
  }
  int64_t nota_credito() {
    const int64_t f = factura();
    sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', numero_factura = '001-002-000000045' WHERE id = " +
        std::to_string(f));
    return ok("registrar_nota_credito",
              json{{"nota", {{"venta_id", f},
                             {"motivo", "Devolución por falla"},
                             {"items", json::array({{{"producto_id", martillo_}, {"cantidad", 1}}})}}}})["id"]
        .get<int64_t>();
  }
  int64_t guia() {
    json v = pedido(json::array({linea(martillo_, 3, 10)}));
    v["cliente_id"] = cliente_;
    v["guia_placa"] = "PBC-0123";
    const int64_t g = ok("guardar_guia_remision", json{{"venta", v}})["venta"]["id"];
    ok("guia_guardar_datos_sri",
       json{{"guiaId", g},
            {"datos", {{"transportista", "Transportes Andinos"}, {"ruc_transportista", "0912345678"},
                       {"dir_partida", "Bodega central"}, {"motivo_traslado", "Venta"}}}});
    return g;
  }
  int64_t nota_debito() {
    return ok("contabilidad_crear_nota_debito",
              {{"input",
                {{"cliente_id", cliente_},
                 {"num_doc_modificado", "001-002-000000045"},
                 {"fecha_doc_modificado", "2026-11-30"},
                 {"aplica_iva", true},
                 {"motivos", json::array({{{"razon", "Intereses por mora"}, {"valor", 10}}})}}}})
        .get<int64_t>();
  }
  int64_t liquidacion() {
    return ok("contabilidad_crear_liquidacion_compra",
              {{"input",
                {{"proveedor_id", proveedor_},
                 {"forma_pago", "EFECTIVO"},
                 {"items", json::array({{{"descripcion", "Maíz"}, {"cantidad", 2}, {"precio_unitario", 10},
                                         {"iva_porcentaje", 15}}})}}}})
        .get<int64_t>();
  }

  std::string col(const std::string& tabla, int64_t id, const std::string& c) {
    return sql_text("SELECT COALESCE(CAST(" + c + " AS TEXT), '<null>') FROM " + tabla + " WHERE id = " +
                    std::to_string(id));
  }

  int64_t martillo_ = 0, cliente_ = 0, proveedor_ = 0;
};

// One kind of document as the table drives it.
struct Documento {
  std::string nombre;
  std::string comando, argumento;  // the emission command and its key
  std::string tabla, columna_numero;
  std::string contador;            // the test serie's counter
  std::string cod_doc;             // in the access key
  std::string numero_en_respuesta; // the reply's member with the number
  bool guarda_fecha;               // the table keeps the authorisation's date
  bool guarda_partes;              // the table keeps the number's parts
  std::function<int64_t()> crear;
};

TEST_F(EmisionDemo, TodosLosDocumentosQuedanIgualDeAutorizados) {
  const std::vector<Documento> documentos = {
      {"factura", "emitir_factura_sri", "ventaId", "ventas", "numero_factura", "FACTURA_PRUEBAS", "01",
       "numero_factura", true, false, [this] { return factura(); }},
      {"nota de crédito", "emitir_nota_credito_sri", "ncId", "notas_credito", "numero_factura_nc",
       "NOTA_CREDITO_PRUEBAS", "04", "numero_factura", false, false, [this] { return nota_credito(); }},
      {"guía de remisión", "emitir_guia_remision_sri", "guiaId", "ventas", "numero_factura", "GUIA_REMISION_PRUEBAS",
       "06", "numero_factura", true, false, [this] { return guia(); }},
      {"retención", "contabilidad_emitir_retencion_sri", "id", "retenciones_emitidas", "numero_factura",
       "RETENCION_PRUEBAS", "07", "numero_comprobante", true, true,
       [this] { return retencion(compra(proveedor_)); }},
      {"nota de débito", "contabilidad_emitir_nota_debito_sri", "id", "notas_debito", "numero_factura",
       "NOTA_DEBITO_PRUEBAS", "05", "numero_comprobante", true, true, [this] { return nota_debito(); }},
      {"liquidación de compra", "contabilidad_emitir_liquidacion_compra_sri", "id", "liquidaciones_compra",
       "numero_factura", "LIQUIDACION_PRUEBAS", "03", "numero_comprobante", true, true,
       [this] { return liquidacion(); }},
  };
  const std::regex fecha_local(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})");
  for (const auto& d : documentos) {
    SCOPED_TRACE(d.nombre);
    // The first is emitted fresh; the second was refused on a real attempt
    // and still holds that attempt's signed XML under another key.
    const int64_t nuevo = d.crear();
    const int64_t rechazado = d.crear();
    sql("UPDATE " + d.tabla + " SET estado_sri = 'RECHAZADA', xml_firmado = '<firmado>otra clave</firmado>' "
        "WHERE id = " + std::to_string(rechazado));
    int n = 0;
    for (int64_t id : {nuevo, rechazado}) {
      ++n;
      json r = ok(d.comando, {{d.argumento, id}});
      const std::string numero = fmt::format("001-002-{:09}", n);
      EXPECT_EQ(r["exito"], true);
      EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
      EXPECT_EQ(r[d.numero_en_respuesta], numero);
      const std::string clave = r["clave_acceso"];
      ASSERT_EQ(clave.size(), 49u);
      EXPECT_EQ(clave.substr(8, 2), d.cod_doc);
      EXPECT_EQ(clave.substr(23, 1), "1");  // the test environment
      EXPECT_EQ(clave.substr(24, 15), "001002" + fmt::format("{:09}", n));
      EXPECT_EQ(r["numero_autorizacion"], clave);
      ASSERT_TRUE(r["fecha_autorizacion"].is_string()) << r;
      const std::string fecha = r["fecha_autorizacion"];
      EXPECT_TRUE(std::regex_match(fecha, fecha_local)) << fecha;

      EXPECT_EQ(col(d.tabla, id, "estado_sri"), "AUTORIZADA");
      EXPECT_EQ(col(d.tabla, id, "clave_acceso"), clave);
      EXPECT_EQ(col(d.tabla, id, "autorizacion_sri"), clave);
      EXPECT_EQ(col(d.tabla, id, d.columna_numero), numero);
      EXPECT_EQ(col(d.tabla, id, "xml_firmado"), "<null>");
      if (d.guarda_fecha) {
        EXPECT_EQ(col(d.tabla, id, "fecha_autorizacion"), fecha);
      }
      if (d.guarda_partes) {
        EXPECT_EQ(col(d.tabla, id, "establecimiento") + "/" + col(d.tabla, id, "punto_emision") + "/" +
                      col(d.tabla, id, "secuencial"),
                  "001/002/" + fmt::format("{:09}", n));
      }
    }
    EXPECT_EQ(contador(d.contador), 3);
  }
  EXPECT_TRUE(sri_.peticiones().empty());
}

// What stops a guide for good stops it in demonstration mode too, before it
// takes a number.
TEST_F(EmisionDemo, GuiaSinPlacaNiDestinoNoSeSimula) {
  const int64_t sin_placa = guia();
  sql("UPDATE ventas SET guia_placa = '' WHERE id = " + std::to_string(sin_placa));
  EXPECT_EQ(err("emitir_guia_remision_sri", {{"guiaId", sin_placa}}),
            "Falta la placa del vehículo en la guía: escríbala en los datos de la guía y vuelva a emitirla");
  const int64_t sin_destino = guia();
  sql("UPDATE ventas SET guia_direccion_destino = NULL WHERE id = " + std::to_string(sin_destino));
  sql("UPDATE clientes SET direccion = '' WHERE id = " + std::to_string(cliente_));
  EXPECT_EQ(err("emitir_guia_remision_sri", {{"guiaId", sin_destino}}),
            "Falta la dirección de destino en la guía: escríbala en los datos de la guía o en la ficha del cliente y "
            "vuelva a emitirla");
  for (int64_t id : {sin_placa, sin_destino}) {
    EXPECT_EQ(col("ventas", id, "numero_factura"), "<null>");
    EXPECT_NE(col("ventas", id, "estado_sri"), "AUTORIZADA");
  }
  EXPECT_EQ(contador("GUIA_REMISION_PRUEBAS"), 0);
  EXPECT_TRUE(sri_.peticiones().empty());
}

}  // namespace
}  // namespace pos::test

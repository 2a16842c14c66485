// The RIDE of documents taken through the whole emission (signing script,
// fake tax authority) and printed after the business changed its settings:
// the printed copy shows what was authorised, read from the signed XML.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "pdf/salida.hpp"
#include "test_emision_fixture.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos {
namespace {

// One tax total of a signed document: base and tax, as written.
struct Total {
  std::string base, valor;
};

// The VAT totals of the document's header, by rate code.
std::map<std::string, Total> totales_iva(const std::string& xml) {
  std::map<std::string, Total> r;
  std::regex re(
      "<totalImpuesto>\\s*<codigo>2</codigo>\\s*<codigoPorcentaje>([0-9]+)</codigoPorcentaje>\\s*"
      "<baseImponible>([0-9.]+)</baseImponible>\\s*<valor>([0-9.]+)</valor>");
  for (std::sregex_iterator it(xml.begin(), xml.end(), re), fin; it != fin; ++it)
    r[(*it)[1]] = {(*it)[2], (*it)[3]};
  return r;
}

std::string elemento_del_ride(const std::string& xml, const std::string& tag) {
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("<" + tag + ">([^<]*)</" + tag + ">"))) return "";
  return m[1];
}

using test_impresion::monto_de;

class RideAutorizada : public test::EmisionSriTest {
 protected:
  RideAutorizada() {
    abrir_caja();
    pdf::fijar_abridor_documentos(ctx_, [](const std::string&) { return true; });
    taladro_ = producto("Taladro percutor", 100, 20, {{"codigo", "TAL-1"}, {"iva_porcentaje", 15.0}});
    guantes_ = producto("Guantes de cuero", 100, 4, {{"codigo", "GUA-2"}, {"iva_porcentaje", 5.0}});
    clavos_ = producto("Clavos de acero", 100, 0.1, {{"codigo", "CLA-3"}});
    cliente_ = cliente("José Peñafiel Muñoz");
    sql("UPDATE clientes SET tipo_identificacion = 'CEDULA', identificacion = '1712345678', "
        "direccion = 'Calle Sucre 4-56', email = 'jose@correo.ec' WHERE id = " + std::to_string(cliente_));
  }
  ~RideAutorizada() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  // An invoice at 15 %, 5 % and 0 % with a line discount and a discount on
  // the whole sale, paid partly in cash and partly by card, authorised.
  // Lines 2 x 15 - 1 + 10 + 4 x 0.50 = 41.00, VAT 4.35 + 0.50, less 3.00: 42.85.
  int64_t factura_autorizada() {
    json v = pedido(json::array({linea(taladro_, 2, 15, 15, 1), linea(guantes_, 1, 10, 5), linea(clavos_, 4, 0.5)}),
                    "MIXTO", 0, 3);
    v["tipo_documento"] = "FACTURA";
    v["cliente_id"] = cliente_;
    v["pagos"] = json::array({{{"forma_pago", "EFECTIVO"}, {"monto", 22.85}}, {{"forma_pago", "TARJETA"}, {"monto", 20}}});
    int64_t id = vender_id(v);
    autorizar_siguiente();
    EXPECT_EQ(ok("emitir_factura_sri", {{"ventaId", id}})["exito"], true);
    return id;
  }

  // The business changes its name, address and regime after authorising.
  void cambiar_negocio() {
    config("nombre_negocio", "Nuevo Nombre S.A.");
    config("direccion", "Calle Nueva 99");
    config("regimen", "GENERAL");
  }

  std::string xml_de(const std::string& tabla, int64_t id) {
    return sql_text("SELECT xml_firmado FROM " + tabla + " WHERE id = " + std::to_string(id));
  }

  int64_t taladro_ = 0, guantes_ = 0, clavos_ = 0, cliente_ = 0;
};

TEST_F(RideAutorizada, FacturaConDescuentoYCincoPorCientoComoSeAutorizo) {
  int64_t id = factura_autorizada();
  const std::string xml = xml_de("ventas", id);
  auto iva = totales_iva(xml);
  ASSERT_TRUE(iva.count("4") && iva.count("5") && iva.count("0")) << xml;
  // The sale's discount is inside what was taxed: not the lines' 29.00 at 15 %.
  EXPECT_NE(iva["4"].base, "29.00") << xml;
  EXPECT_NE(elemento_del_ride(xml, "totalDescuento"), "3.00") << xml;
  cambiar_negocio();

  auto ruta = ok("generar_ride_pdf", {{"ventaId", id}}).get<std::string>();
  auto layout = test_impresion::texto_pdf(ruta);
  struct Fila {
    std::string etiqueta, monto;
  };
  for (const auto& f : {Fila{"SUBTOTAL 15%", iva["4"].base}, Fila{"IVA 15%", iva["4"].valor},
                        Fila{"SUBTOTAL 5%", iva["5"].base}, Fila{"IVA 5%", iva["5"].valor},
                        Fila{"SUBTOTAL IVA 0%", iva["0"].base},
                        Fila{"SUBTOTAL SIN IMPUESTO", elemento_del_ride(xml, "totalSinImpuestos")},
                        Fila{"DESCUENTO", elemento_del_ride(xml, "totalDescuento")},
                        Fila{"VALOR TOTAL", elemento_del_ride(xml, "importeTotal")},
                        Fila{"SIN UTILIZACION DEL SISTEMA FINANCIERO", "22.85"}, Fila{"TARJETA DE CRÉDITO", "20.00"}})
    EXPECT_EQ(monto_de(layout, f.etiqueta), f.monto) << f.etiqueta << "\n" << layout;
  EXPECT_EQ(elemento_del_ride(xml, "importeTotal"), "42.85");

  // The issuer as it signed the invoice, not as the settings say today.
  for (const std::string& s : std::vector<std::string>{"Comercial Ñandú & Cía.", "Dirección Matriz: Av. Amazonas N34-45",
                        "CONTRIBUYENTE RÉGIMEN RIMPE", "José Peñafiel Muñoz", "Taladro percutor", "Guantes de cuero",
                        "jose@correo.ec", "16/12/2026 10:21:33", elemento_del_ride(xml, "claveAcceso")})
    EXPECT_NE(layout.find(s), std::string::npos) << "falta: " << s << "\n" << layout;
  for (std::string s : {"Nuevo Nombre", "Calle Nueva", "REGIMEN GENERAL"})
    EXPECT_EQ(layout.find(s), std::string::npos) << s << "\n" << layout;
}

TEST_F(RideAutorizada, NotaDeCreditoComoSeAutorizo) {
  // The credit-note schema that checks signatures predates the RIMPE legends.
  config("regimen", "GENERAL");
  int64_t f = factura_autorizada();
  json n = ok("registrar_nota_credito",
              json{{"nota", {{"venta_id", f},
                             {"motivo", "Devolución por falla"},
                             {"items", json::array({{{"producto_id", taladro_}, {"cantidad", 1}},
                                                    {{"producto_id", guantes_}, {"cantidad", 1}}})}}}});
  int64_t nc = n["id"].get<int64_t>();
  autorizar_siguiente();
  ok("emitir_nota_credito_sri", {{"ncId", nc}});
  const std::string xml = xml_de("notas_credito", nc);
  auto iva = totales_iva(xml);
  ASSERT_TRUE(iva.count("4") && iva.count("5")) << xml;
  cambiar_negocio();
  config("regimen", "RIMPE_EMPRENDEDOR");

  auto ruta = ok("generar_ride_nc_pdf", {{"ncId", nc}}).get<std::string>();
  auto layout = test_impresion::texto_pdf(ruta);
  struct Fila {
    std::string etiqueta, monto;
  };
  for (const auto& c : {Fila{"SUBTOTAL 15%", iva["4"].base}, Fila{"IVA 15%", iva["4"].valor},
                        Fila{"SUBTOTAL 5%", iva["5"].base}, Fila{"IVA 5%", iva["5"].valor},
                        Fila{"VALOR TOTAL", elemento_del_ride(xml, "valorModificacion")}})
    EXPECT_EQ(monto_de(layout, c.etiqueta), c.monto) << c.etiqueta << "\n" << layout;
  for (const std::string& s : std::vector<std::string>{"NOTA DE CRÉDITO", "Comercial Ñandú & Cía.", "Av. Amazonas N34-45", "Devolución por falla",
                        "COMPROBANTE QUE SE MODIFICA: FACTURA", elemento_del_ride(xml, "numDocModificado"),
                        elemento_del_ride(xml, "claveAcceso")})
    EXPECT_NE(layout.find(s), std::string::npos) << "falta: " << s << "\n" << layout;
  for (std::string s : {"Nuevo Nombre", "Calle Nueva", "RIMPE"})
    EXPECT_EQ(layout.find(s), std::string::npos) << s << "\n" << layout;
}

}  // namespace
}  // namespace pos

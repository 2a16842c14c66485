#pragma once
// Shared set-up of the invoice RIDE and e-mail suites: a business and its
// products through the commands; a customer and sales written by named
// helpers, among them invoices in the state the emission leaves them
// (authorised, with the access key, the authorisation date and the signed XML
// stored on the sale), which only the tax authority's service produces.
#include <string>
#include <vector>

#include "pdf/salida.hpp"
#include "sri/clave_acceso.hpp"
#include "support/tienda.hpp"

namespace pos::test {

class FacturasTest : public TiendaTest {
 protected:
  FacturasTest() {
    sesion_admin();
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos_.push_back(r);
      return true;
    });
    configurar({{"nombre_negocio", "Ferretería El Cóndor"},
                {"ruc", "1790012344001"},
                {"direccion", "Av. Colón 123"},
                {"telefono", "02-2222222"},
                {"regimen", "GENERAL"},
                {"sri_ambiente", "produccion"}});
    // Customer 2, with the identification the documents print.
    cliente_guardado(2, "CEDULA", "1712345678", "Pedro Cañar Ordóñez",
                     {{"direccion", "Calle Larga 5-20"}, {"email", "pedro@correo.ec"}, {"telefono", "0987654321"}});
    const int64_t martillo =
        producto_nuevo("Martillo de uña", 8.5, 100000, 1, {{"codigo", "MART-01"}, {"iva_porcentaje", 15.0}});  // product 1
    // Sold by the box of 12, at the price of one hammer.
    ok("guardar_unidades_producto",
       {{"productoId", martillo}, {"unidades", {{{"nombre", "Caja"}, {"factor", 12}, {"precio", 8.5}}}}});
    for (const auto& u : ok("listar_unidades_producto", {{"productoId", martillo}}))
      if (u["nombre"] == "Caja") unidad_caja_ = u["id"].get<int64_t>();
    // Product 2 has no code, as products of older data: the documents print it so.
    ajustar("productos", producto_nuevo("Clavos de acero", 0.05, 100000, 1), "codigo = NULL");
  }
  ~FacturasTest() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  static std::string clave(int secuencial) {
    char s[16];
    std::snprintf(s, sizeof s, "%09d", secuencial);
    return generar_clave_acceso({"16/12/2026", "01", "1790012344001", "2", "001", "002", s, "1"}, 12345678);
  }

  // A sale with two lines (a hammer with its unit box and nails) made by
  // registrar_venta, numbered NV-<secuencial> and dated 2026-12-16 unless
  // `fecha` says otherwise. What the emission writes comes after: an
  // authorised invoice carries its access key, authorisation and signed XML;
  // `xml` overrides the stored XML ("NULL" for none). `cliente` and `estado`
  // are SQL values of the stored row ("NULL" for a sale without customer).
  int64_t venta(int secuencial, const std::string& tipo, const std::string& estado_sri,
                const std::string& fecha = "2026-12-16 10:15:00", const std::string& estado = "COMPLETADA",
                const std::string& cliente = "2", const std::string& forma_pago = "EFECTIVO",
                std::string xml = "") {
    if (!caja_) caja_ = caja_abierta(0);
    bool autorizada = estado_sri == "AUTORIZADA";
    std::string c = clave(secuencial);
    if (xml.empty()) xml = autorizada ? "'<factura id=\"comprobante\"><claveAcceso>" + c + "</claveAcceso></factura>'" : "NULL";
    char numero[32];
    std::snprintf(numero, sizeof numero, "001-002-%09d", secuencial);
    const bool es_factura = tipo == "FACTURA";
    json caja = linea(1, 2, 8.5, 15);
    caja["unidad_id"] = unidad_caja_;
    json p = pedido(json::array({caja, linea(2, 10, 0.05)}), forma_pago, 20.05);
    p["tipo_documento"] = tipo;
    p["observacion"] = "Entregar en bodega";
    const int64_t id = vender_id(p);
    ajustar_venta(id, "numero = 'NV-" + std::to_string(secuencial) + "', cliente_id = " + cliente + ", fecha = '" + fecha +
                          "', created_at = '" + fecha + "', estado = '" + estado + "', estado_sri = '" + estado_sri +
                          "', autorizacion_sri = " + (autorizada ? "'" + c + "'" : "NULL") +
                          ", fecha_autorizacion = " + (autorizada ? "'2026-12-16T10:21:33-05:00'" : "NULL") +
                          ", xml_firmado = " + xml);
    emitida(id, es_factura ? std::string("'") + numero + "'" : "NULL",
            es_factura && estado_sri != "NO_APLICA" ? "'" + c + "'" : "NULL");
    return id;
  }

  int64_t caja_ = 0;
  int64_t unidad_caja_ = 0;
  std::vector<std::string> abiertos_;
};

}  // namespace pos::test

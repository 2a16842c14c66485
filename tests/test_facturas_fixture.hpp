#pragma once
// Shared set-up of the invoice RIDE and e-mail suites: a business, a
// customer, products and sales written straight into the tables, among them
// invoices in the state the emission leaves them (authorised, with the access
// key, the authorisation date and the signed XML stored on the sale).
#include <string>
#include <vector>

#include "pdf/salida.hpp"
#include "sri/clave_acceso.hpp"
#include "support/fixture.hpp"

namespace pos::test {

class FacturasTest : public PosTest {
 protected:
  FacturasTest() {
    sesion_admin();
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos_.push_back(r);
      return true;
    });
    sql(R"(INSERT OR REPLACE INTO config (key, value) VALUES
             ('nombre_negocio', 'Ferretería El Cóndor'), ('ruc', '1790012345001'), ('direccion', 'Av. Colón 123'),
             ('telefono', '02-2222222'), ('regimen', 'GENERAL'), ('sri_ambiente', 'produccion');
           INSERT INTO clientes (id, tipo_identificacion, identificacion, nombre, direccion, email, telefono)
             VALUES (2, 'CEDULA', '1712345678', 'Pedro Cañar Ordóñez', 'Calle Larga 5-20', 'pedro@correo.ec', '0987654321');
           INSERT INTO productos (id, codigo, nombre, precio_venta) VALUES
             (1, 'MART-01', 'Martillo de uña', 8.5), (2, NULL, 'Clavos de acero', 0.05);)");
  }
  ~FacturasTest() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  static std::string clave(int secuencial) {
    char s[16];
    std::snprintf(s, sizeof s, "%09d", secuencial);
    return generar_clave_acceso({"16/12/2026", "01", "1790012345001", "2", "001", "002", s, "1"}, 12345678);
  }

  // A sale with two lines (a hammer with its unit box and nails), 2026-12-16
  // unless `fecha` says otherwise. An authorised invoice carries its
  // authorisation and signed XML; `xml` overrides the stored XML ("NULL" for none).
  int64_t venta(int secuencial, const std::string& tipo, const std::string& estado_sri,
                const std::string& fecha = "2026-12-16 10:15:00", const std::string& estado = "COMPLETADA",
                const std::string& cliente = "2", const std::string& forma_pago = "EFECTIVO",
                std::string xml = "") {
    bool autorizada = estado_sri == "AUTORIZADA";
    std::string c = clave(secuencial);
    if (xml.empty()) xml = autorizada ? "'<factura id=\"comprobante\"><claveAcceso>" + c + "</claveAcceso></factura>'" : "NULL";
    char numero[32];
    std::snprintf(numero, sizeof numero, "001-002-%09d", secuencial);
    std::string es_factura = tipo == "FACTURA" ? "1" : "0";
    sql("INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total, "
        "forma_pago, estado, tipo_documento, estado_sri, autorizacion_sri, clave_acceso, numero_factura, "
        "fecha_autorizacion, xml_firmado, observacion) VALUES ('NV-" +
        std::to_string(secuencial) + "', " + cliente + ", '" + fecha + "', 0.5, 17, 0, 2.55, 20.05, '" + forma_pago +
        "', '" + estado + "', '" + tipo + "', '" + estado_sri + "', " + (autorizada ? "'" + c + "'" : "NULL") + ", " +
        (es_factura == "1" && estado_sri != "NO_APLICA" ? "'" + c + "'" : "NULL") + ", " +
        (es_factura == "1" ? std::string("'") + numero + "'" : "NULL") + ", " +
        (autorizada ? "'2026-12-16T10:21:33-05:00'" : "NULL") + ", " + xml + ", 'Entregar en bodega')");
    int64_t id = sql_int("SELECT MAX(id) FROM ventas");
    sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, "
        "subtotal, unidad_nombre, factor_unidad) VALUES (" +
        std::to_string(id) + ", 1, 2, 8.5, 0, 15, 17, 'Caja', 12), (" + std::to_string(id) +
        ", 2, 10, 0.05, 0, 0, 0.5, NULL, NULL)");
    return id;
  }

  std::vector<std::string> abiertos_;
};

}  // namespace pos::test

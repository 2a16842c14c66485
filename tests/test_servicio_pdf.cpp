// The printed service order: the sheet and the quotation, A4 and 80 mm,
// read back from the PDF with pdftotext.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>

#include "pdf/salida.hpp"
#include "printing/orden_servicio_pdf.hpp"
#include "test_pdf_herramientas.hpp"
#include "test_servicio_fixture.hpp"

namespace pos::test {
namespace {

using test_impresion::info_pdf;
using test_impresion::texto_pdf;

// Fixture for the printing tests: the document opener is replaced by one that records each path in
// `abiertos`, so nothing is shown on screen. `imprimir` runs the command and returns the PDF's
// text, leaving the path in `ultimo` for checks on the page size or the folder.
class OrdenPdf : public ServicioTest {
 protected:
  OrdenPdf() {
    // Returning true reports the document as opened. The lambda holds `this`, so it must not
    // outlive the fixture.
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos.push_back(r);
      return true;
    });
    config("nombre_negocio", "Taller El Cóndor");
    config("ruc", "1790012344001");
    config("telefono", "02-2222222");
  }
  // Runs while `ctx_`, a base member, still exists and before `abiertos` is destroyed, so the
  // context never keeps an opener that points at a dead fixture.
  ~OrdenPdf() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  // The PDF's text, after checking where the file was written.
  std::string imprimir(int64_t id, const json& extra = json::object(), const char* base = "OrdenServicio-OT-000001") {
    json args = {{"ordenId", id}};
    // Entries of `extra` are laid over the arguments, which is how a test picks `tipo` or
    // `formato`; without them the command uses its own defaults.
    for (const auto& [k, v] : extra.items()) args[k] = v;
    const std::string ruta = ok("imprimir_orden_servicio_pdf", args).get<std::string>();
    // Only the start of the name is compared, so the rest may vary. The default `base` fits the
    // first order of a test; a second order or a quotation must pass its own.
    EXPECT_TRUE(std::filesystem::path(ruta).filename().string().starts_with(base)) << ruta;
    // The path the command returns must be the very one it last handed to the opener.
    EXPECT_EQ(abiertos.back(), ruta);
    ultimo = ruta;
    return texto_pdf(ruta);
  }
  static bool tiene(const std::string& texto, const std::string& que) { return texto.find(que) != std::string::npos; }

  std::vector<std::string> abiertos;
  std::string ultimo;
};

// These rules are plain functions, so no fixture or stored order is needed.
TEST(OrdenPdfReglas, NumeroDeCotizacionYFechas) {
  EXPECT_EQ(impresion::numero_cotizacion("OT-15"), "COT-15");
  EXPECT_EQ(impresion::numero_cotizacion("OS-7"), "COT-7");
  // Known prefixes are stripped repeatedly: OT-, OT- and OS- go, leaving 9. The X- of the next
  // case is not one of them and stays whole behind COT-.
  EXPECT_EQ(impresion::numero_cotizacion("OT-OT-OS-9"), "COT-9");
  EXPECT_EQ(impresion::numero_cotizacion("X-1"), "COT-X-1");
  // The time of day is ignored: 1 March plus 30 days is 31 March.
  EXPECT_EQ(impresion::fecha_mas_dias("2025-03-01 10:00:00", 30), "31/03/2025");
  EXPECT_EQ(impresion::fecha_mas_dias("2024-02-28", 1), "29/02/2024");
  // No date comes back for a day-first text, for a day that does not exist, or when the sum would
  // pass the year 9999.
  EXPECT_EQ(impresion::fecha_mas_dias("01/03/2025", 1), std::nullopt);
  EXPECT_EQ(impresion::fecha_mas_dias("2025-02-30", 1), std::nullopt);
  EXPECT_EQ(impresion::fecha_mas_dias("9999-12-31", 1), std::nullopt);
}

TEST_F(OrdenPdf, HojaDeLaOrdenConAbonosYSaldo) {
  caja_abierta(0);
  // Empty fields are not all treated alike: the blank brand and diagnosis must leave no label,
  // while `Modelo:` is expected even with nothing after it.
  const int64_t id = orden({{"cliente_nombre", "Pedro Cañar"}, {"equipo_marca", ""}, {"equipo_modelo", ""},
                            {"equipo_kilometraje_proximo", 15000}, {"equipo_kilometraje_intervalo", 5000},
                            {"presupuesto", 80}, {"diagnostico", ""}, {"accesorios", "Cargador"}});
  abono(id, 20);
  abono(id, 30, "TRANSFERENCIA", "TRX-77");
  // Mixed line endings, a blank line and trailing spaces: both conditions must still be found in
  // the text.
  config("leyenda_orden_servicio", "Primera condición\r\n\nSegunda condición   ");
  const std::string t = imprimir(id);
  // The balance is the budget less the advances: 80 - (20 + 30) = 30.
  for (const char* linea : {"Taller El Cóndor", "RUC: 1790012344001", "Tel: 02-2222222", "ORDEN DE SERVICIO TÉCNICO",
                            "No: OT-000001", "Estado: RECIBIDO", "Nombre: Pedro Cañar", "Tipo: GENERAL",
                            "Descripción: Laptop Dell", "Modelo:", "Próximo mantenimiento: 15000 km (cada 5000 km)",
                            "Accesorios: Cargador", "PROBLEMA REPORTADO", "No enciende", "Presupuesto: $80.00",
                            "ABONOS RECIBIDOS", "$20.00 · EFECTIVO", "$30.00 · TRANSFERENCIA · ref: TRX-77",
                            "Total abonado: $50.00", "Saldo pendiente: $30.00", "TÉRMINOS Y CONDICIONES",
                            "Primera condición", "Segunda condición", "Firma del Cliente"})
    EXPECT_TRUE(tiene(t, linea)) << linea << "\n" << t;
  for (const char* ausente : {"Teléfono:", "Marca:", "Km entrada", "DIAGNÓSTICO", "PAGO RECIBIDO", "Garantía"})
    EXPECT_FALSE(tiene(t, ausente)) << ausente << "\n" << t;
  // A4 in points: 210 mm x 297 mm at 72 points to the inch.
  EXPECT_TRUE(tiene(info_pdf(ultimo), "595.276 x 841.89")) << info_pdf(ultimo);

  // Advances handed back by the cancellation are neither listed nor counted.
  const int64_t cancelada = orden({{"presupuesto", 80}});
  abono(cancelada, 25);
  ok("st_cancelar_orden", {{"ordenId", cancelada}});
  const std::string tc = imprimir(cancelada, json::object(), "OrdenServicio-OT-000002");
  EXPECT_TRUE(tiene(tc, "Estado: CANCELADA")) << tc;
  EXPECT_TRUE(tiene(tc, "Presupuesto: $80.00")) << tc;
  for (const char* ausente : {"$25.00", "ABONOS RECIBIDOS", "Total abonado", "Saldo pendiente"})
    EXPECT_FALSE(tiene(tc, ausente)) << ausente << "\n" << tc;
}

TEST_F(OrdenPdf, HojaDeUnaOrdenCobradaEnTicket) {
  caja_abierta(0);
  // The order starts with no warranty and the charge gives 30 days; the sheet must show the
  // charge's value.
  const int64_t id = orden({{"garantia_dias", 0}});
  item(id, std::nullopt, "Cambio de pantalla", 1, 40);
  abono(id, 10);
  // The line is 40 and the advance covers 10, so the two payments make up the remaining 30.
  ok("cobrar_orden_servicio",
     {{"ordenId", id},
      {"garantiaDias", 30},
      {"pagos", {{{"forma_pago", "TARJETA"}, {"monto", 20}, {"referencia", "VOU-1"}}, {{"forma_pago", "EFECTIVO"}, {"monto", 10}}}}});
  // A fixed delivery day keeps the expected text stable: 1 March plus 30 days expires on
  // 31/03/2025. The payment lines are expected to carry this day too, though the charge was made
  // now.
  sql(fmt::format("UPDATE ordenes_servicio SET fecha_entrega = '2025-03-01 12:00:00' WHERE id = {}", id));
  const std::string t = imprimir(id, {{"formato", "ticket_80"}});
  for (const char* linea : {"Estado: ENTREGADO", "Total: $40.00", "PAGO AL COBRO", "2025-03-01 · $20.00 · TARJETA · ref: VOU-1",
                            "• 2025-03-01 · $10.00 · EFECTIVO", "Total pagado al cobro: $30.00",
                            "CANCELADO TOTALMENTE", "Garantía del trabajo: 30 días",
                            "Válida hasta: 31/03/2025"})
    EXPECT_TRUE(tiene(t, linea)) << linea << "\n" << t;
  // The advance applied to the sale is not a payment taken at the charge.
  EXPECT_FALSE(tiene(t, "· ABONO")) << t;
  // The roll is 80 mm wide, which is 226.772 points.
  EXPECT_TRUE(tiene(info_pdf(ultimo), "226.772 x 841.89")) << info_pdf(ultimo);
  // Printing again replaces the earlier file.
  imprimir(id);
  int n = 0;
  // Counted by prefix, so a second file with another ending would show up; the ticket and the A4
  // sheet of one order share a single file.
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(ultimo).parent_path()))
    n += f.path().filename().string().starts_with("OrdenServicio-OT-000001");
  EXPECT_EQ(n, 1);
}

TEST_F(OrdenPdf, Cotizacion) {
  struct Caso {
    const char* validez;  // nullptr: no setting
    const char* texto;
  };
  // A missing, zero or non-numeric setting falls back to 30 days, and 1 takes the singular.
  const Caso casos[] = {
      {nullptr, "Cotización válida por 30 días."},
      {"1", "Cotización válida por 1 día."},
      {"15", "Cotización válida por 15 días."},
      {"0", "Cotización válida por 30 días."},
      {"abc", "Cotización válida por 30 días."},
  };
  const int64_t id = orden();
  // 2 x 10 = 20 with 3 of VAT, and 1.5 x 2 = 3 with none: subtotal 23, VAT 3, total 26.
  item(id, std::nullopt, "Pantalla", 2, 10, 15);
  item(id, std::nullopt, "Tornillos", 1.5, 2, 0);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    if (c.validez)
      config("st_cotizacion_validez_dias", c.validez);
    else
      sql("DELETE FROM config WHERE key = 'st_cotizacion_validez_dias'");
    const std::string t = imprimir(id, {{"tipo", "cotizacion"}}, "Cotizacion-OT-000001");
    for (const char* linea : {"COTIZACIÓN", "No: COT-000001", "DETALLE DE COTIZACIÓN", "Descripción", "P.Unit.",
                              "1.50", "Subtotal: $23.00", "IVA: $3.00", "TOTAL: $26.00", "Vence el:",
                              "Aceptación del Cliente"})
      EXPECT_TRUE(tiene(t, linea)) << linea << "\n" << t;
    EXPECT_TRUE(tiene(t, c.texto)) << t;
    EXPECT_FALSE(tiene(t, "Estado:"));
  }
  // In the ticket the quantities keep their shortest form.
  const std::string ticket = imprimir(id, {{"tipo", "COTIZACION"}, {"formato", "TICKET_80"}}, "Cotizacion-OT-000001");
  EXPECT_TRUE(tiene(ticket, "1.5 x $2.00")) << ticket;
  EXPECT_TRUE(tiene(ticket, "2 x $10.00")) << ticket;
  // " cotizacion" is not the quotation.
  EXPECT_TRUE(tiene(imprimir(id, {{"tipo", " cotizacion"}}), "ORDEN DE SERVICIO TÉCNICO"));
}

// The quotation sums what the charge will charge: a catalogue price with VAT
// included carries its VAT inside (46.00 is 40.00 + 6.00), and VAT goes to
// the cent half-up (8.50 at 15 % is 1.28).
TEST_F(OrdenPdf, LaCotizacionSumaComoElCobro) {
  // The VAT-included flag lives on the product, so only the line linked to it has its VAT taken
  // out of the price; the hand-typed cable gets VAT on top.
  const int64_t pantalla =
      producto("Pantalla", 10, 20, {{"precio_venta", 46.0}, {"iva_porcentaje", 15}, {"incluye_iva", true}});
  const int64_t id = orden();
  item(id, pantalla, "Pantalla", 1, 46, 15);
  item(id, std::nullopt, "Mano de obra", 1, 20, 0, true);
  item(id, std::nullopt, "Cable", 1, 8.5, 15);
  const json t = ok("st_total_orden", {{"ordenId", id}});
  // Net 40 + 20 + 8.50 = 68.50 and VAT 6 + 0 + 1.28 = 7.28, together 75.78. If the order's own
  // total differs, the test stops before comparing the printed one.
  ASSERT_EQ(t["total"], 75.78);
  const std::string texto = imprimir(id, {{"tipo", "cotizacion"}}, "Cotizacion-OT-000001");
  for (const char* linea : {"Subtotal: $68.50", "IVA: $7.28", "TOTAL: $75.78"})
    EXPECT_TRUE(tiene(texto, linea)) << linea << "\n" << texto;
}

TEST_F(OrdenPdf, OrdenQueNoSePuedeLeer) {
  // No order exists yet, so any id is unknown.
  EXPECT_EQ(err("imprimir_orden_servicio_pdf", {{"ordenId", 9}}), "Orden de servicio no encontrada");
  const int64_t id = orden();
  sql(fmt::format("UPDATE ordenes_servicio SET presupuesto = NULL WHERE id = {}", id));
  // A stored value that cannot be read is a fault of ours, never "not found".
  auto r = invoke("imprimir_orden_servicio_pdf", {{"ordenId", id}});
  // Must stop here on success, since the lines below read the error.
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().tipo, TipoError::Interno);
  EXPECT_EQ(r.error().texto(), "Un dato guardado no tiene el tipo esperado.");
  // Neither failed call may have reached the opener.
  EXPECT_TRUE(abiertos.empty());
}

}  // namespace
}  // namespace pos::test

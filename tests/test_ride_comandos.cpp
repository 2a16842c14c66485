// The invoice and credit-note RIDE commands, the signed-XML retrieval and the
// list of sales still to be authorised, called as the front end calls them.
#include <sys/stat.h>

#include <algorithm>

#include "test_facturas_fixture.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::test {
namespace {

using test_impresion::salida_de;

// Adds nothing to the shared fixture and only gives these tests their own suite name. In them,
// abiertos_ holds the paths handed to the document viewer, so its size tells whether a command
// opened one.
class RideComandos : public FacturasTest {};

// The text of a PDF with runs of blanks and line ends as one blank.
std::string texto(const std::string& ruta) {
  std::string r;
  for (char c : salida_de({"pdftotext", ruta, "-"})) {
    if (c == '\n' || c == '\f') c = ' ';
    // A blank is dropped only when the last character kept is also a blank, so a phrase wrapped as
    // "FECHA \n DE" reads "FECHA DE". Without this the searches below would depend on where
    // pdftotext breaks its lines.
    if (!(c == ' ' && !r.empty() && r.back() == ' ')) r += c;
  }
  return r;
}

TEST_F(RideComandos, RideDeUnaFacturaAutorizada) {
  int64_t id = venta(77, "FACTURA", "AUTORIZADA");
  // Set before the RIDE is generated, because the expected "OBLIGADO A LLEVAR CONTABILIDAD: SI"
  // comes from this setting.
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 1");
  auto ruta = ok("generar_ride_pdf", {{"ventaId", id}}).get<std::string>();
  // A private file in the data folder with the document number in its name.
  EXPECT_EQ(ruta.rfind(dir_.path().string(), 0), 0u) << ruta;
  // The sale number is padded to nine digits, so 77 becomes 000000077.
  EXPECT_NE(ruta.find("RIDE-001-002-000000077"), std::string::npos) << ruta;
  struct stat st{};
  ASSERT_EQ(stat(ruta.c_str(), &st), 0);
  // The mask keeps only the permission bits of st_mode, which also carries the file type. 0600
  // leaves reading and writing to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(abiertos_.empty()) << "generar no abre el visor";
  // The text has to be read here, since the imprimir_ride call further down removes this file.
  auto txt = texto(ruta);
  for (std::string s : std::vector<std::string>{"Ferretería El Cóndor", "FACTURA", "No. 001-002-000000077", clave(77),
                        "16/12/2026 10:21:33", "Pedro Cañar Ordóñez", "Cédula: 1712345678",
                        "Martillo de uña (Caja x12)", "MART-01", "Clavos de acero", "17.00", "0.50", "2.55", "20.05",
                        "OBLIGADO A LLEVAR CONTABILIDAD: SI", "Observación: Entregar en bodega",
                        "SIN UTILIZACION DEL SISTEMA FINANCIERO"})
    EXPECT_NE(txt.find(s), std::string::npos) << "falta: " << s << "\n" << txt;
  // The authorisation time is printed as day/month/year, so its ISO form with the "T" must not
  // reach the page.
  EXPECT_EQ(txt.find("2026-12-16T10:21:33"), std::string::npos) << txt;

  // Unlike generar_ride_pdf, this command hands the file to the viewer, once, and with the same
  // path it returns. A path from an earlier call is no longer good after it.
  auto impresa = ok("imprimir_ride", {{"ventaId", id}}).get<std::string>();
  ASSERT_EQ(abiertos_.size(), 1u);
  EXPECT_EQ(abiertos_[0], impresa);
  // Printing again replaces the earlier copy.
  EXPECT_FALSE(std::filesystem::exists(ruta));
}

// The document type is judged before the state: a NOTA_VENTA in NO_APLICA is told it is no
// electronic invoice, while a FACTURA in the same NO_APLICA is told its state. Both commands must
// refuse with the same text.
TEST_F(RideComandos, SoloUnaFacturaAutorizadaTieneRide) {
  struct Caso {
    std::string tipo, estado_sri, error;
  };
  // Incremented before use, so the four cases get the sale numbers 101 to 104 and do not share
  // one.
  int n = 100;
  for (const auto& c :
       {Caso{"NOTA_VENTA", "NO_APLICA", "Esta venta no es una factura electrónica: solo una factura autorizada por el SRI tiene RIDE"},
        Caso{"FACTURA", "PENDIENTE",
             "La factura no está autorizada por el SRI (estado: PENDIENTE): su RIDE se genera cuando el SRI la autorice"},
        Caso{"FACTURA", "RECHAZADA",
             "La factura no está autorizada por el SRI (estado: RECHAZADA): su RIDE se genera cuando el SRI la autorice"},
        Caso{"FACTURA", "NO_APLICA",
             "La factura no está autorizada por el SRI (estado: NO_APLICA): su RIDE se genera cuando el SRI la autorice"}}) {
    int64_t id = venta(++n, c.tipo, c.estado_sri);
    EXPECT_EQ(err("generar_ride_pdf", {{"ventaId", id}}), c.error) << c.tipo << " " << c.estado_sri;
    EXPECT_EQ(err("imprimir_ride", {{"ventaId", id}}), c.error);
  }
  // None of the eight refused calls may have reached the viewer.
  EXPECT_TRUE(abiertos_.empty());
  EXPECT_EQ(err("generar_ride_pdf", {{"ventaId", 999}}), "Venta no encontrada");
  EXPECT_EQ(err("generar_ride_pdf", json::object()), "Falta el campo «ventaId»");
}

TEST_F(RideComandos, RideDeNotaDeCredito) {
  int64_t fac = venta(90, "FACTURA", "AUTORIZADA");
  // One key is stored below as both clave_acceso and autorizacion_sri. It is kept in a variable so
  // that the test can look for it on the authorised copy and for its absence on the internal one.
  std::string c = generar_clave_acceso({"17/12/2026", "04", "1790012344001", "2", "001", "002", "000000005", "1"}, 7);
  sql("INSERT INTO notas_credito (id, numero, venta_id, cliente_id, fecha, motivo, subtotal_sin_iva, subtotal_con_iva, "
      "iva, total, estado_sri, autorizacion_sri, clave_acceso, numero_factura_nc, fecha_autorizacion) VALUES (5, "
      "'NC-5', " + std::to_string(fac) + ", 2, '2026-12-17 09:00:00', 'Producto defectuoso', 0, 8.5, 1.28, 9.78, "
      "'AUTORIZADA', '" + c + "', '" + c + "', '001-002-000000005', '2026-12-18T08:30:00-05:00');"
      "INSERT INTO nota_credito_detalles (nota_credito_id, producto_id, cantidad, precio_unitario, subtotal) "
      "VALUES (5, 1, 1, 8.5, 8.5), (5, 2, 4, 0.05, 0.2)");
  auto ruta = ok("generar_ride_nc_pdf", {{"ncId", 5}}).get<std::string>();
  EXPECT_NE(ruta.find("RIDE-NC-001-002-000000005"), std::string::npos);
  // The credit-note command opens the viewer by itself: this one entry comes from generating, with
  // no separate print call as for invoices.
  ASSERT_EQ(abiertos_.size(), 1u);
  auto txt = texto(ruta);
  for (std::string s : std::vector<std::string>{"NOTA DE CRÉDITO", "No. 001-002-000000005", "COMPROBANTE QUE SE MODIFICA: FACTURA",
                        "No. 001-002-000000090 Fecha: 16/12/2026", "RAZÓN DE MODIFICACIÓN: Producto defectuoso",
                        "SIN-COD", "Martillo de uña", "9.78", c, "18/12/2026 08:30:00"})
    EXPECT_NE(txt.find(s), std::string::npos) << "falta: " << s << "\n" << txt;
  // The authorisation date as every other RIDE prints it, never the authority's raw text.
  EXPECT_EQ(txt.find("2026-12-18T08:30:00"), std::string::npos) << txt;
  // Its registration time is its emission date only, never its authorisation date.
  const auto registro = txt.find("2026-12-17 09:00:00");
  ASSERT_NE(registro, std::string::npos) << txt;
  // Searching from registro + 1 skips the hit already found, so the check passes only when the
  // registration time is printed exactly once.
  EXPECT_EQ(txt.find("2026-12-17 09:00:00", registro + 1), std::string::npos) << txt;

  // Only the state changes; the key, the authorisation and its date stay in the row. The refusal
  // therefore follows from estado_sri and not from missing data.
  sql("UPDATE notas_credito SET estado_sri = 'PENDIENTE' WHERE id = 5");
  EXPECT_EQ(err("generar_ride_nc_pdf", {{"ncId", 5}}),
            "La nota de crédito no está autorizada por el SRI (estado: PENDIENTE): su RIDE se genera cuando el SRI la "
            "autorice");
  EXPECT_EQ(err("generar_ride_nc_pdf", {{"ncId", 6}}), "Nota de crédito no encontrada");

  // An internal return never goes to the authority: it is printed as its own
  // document, with no key nor authorisation.
  sql("UPDATE notas_credito SET estado_sri = 'NO_APLICA', autorizacion_sri = NULL, clave_acceso = NULL, "
      "numero_factura_nc = NULL, fecha_autorizacion = NULL WHERE id = 5");
  // With numero_factura_nc now NULL, the document must be identified by its own numero, NC-5.
  const std::string interna = texto(ok("generar_ride_nc_pdf", {{"ncId", 5}}).get<std::string>());
  for (std::string s : {"NOTA DE CRÉDITO", "NC-5", "RAZÓN DE MODIFICACIÓN: Producto defectuoso", "9.78"})
    EXPECT_NE(interna.find(s), std::string::npos) << "falta: " << s << "\n" << interna;
  EXPECT_EQ(interna.find(c), std::string::npos) << interna;
}

TEST_F(RideComandos, XmlFirmadoTalComoSeGuardo) {
  int64_t autorizada = venta(10, "FACTURA", "AUTORIZADA");
  int64_t vacia = venta(11, "FACTURA", "AUTORIZADA", "2026-12-16 10:15:00", "COMPLETADA", "2", "EFECTIVO", "''");
  int64_t nota = venta(12, "NOTA_VENTA", "NO_APLICA");
  EXPECT_EQ(ok("obtener_xml_firmado", {{"ventaId", autorizada}}).get<std::string>(),
            "<factura id=\"comprobante\"><claveAcceso>" + clave(10) + "</claveAcceso></factura>");
  EXPECT_EQ(ok("obtener_xml_firmado", {{"ventaId", vacia}}).get<std::string>(), "");
  // A sale without a signed document and a sale that does not exist give the same message, so a
  // caller cannot tell the two apart by it.
  for (int64_t id : {nota, int64_t{999}})
    EXPECT_EQ(err("obtener_xml_firmado", {{"ventaId", id}}), "No se encontró el XML firmado de esta venta");
}

TEST_F(RideComandos, VentasSinAutorizarDelRango) {
  // The checks below compare exact counts and positions, so no other sale may remain in the table.
  sql("DELETE FROM ventas");
  int64_t nv = venta(1, "NOTA_VENTA", "NO_APLICA", "2026-12-15 00:00:00");
  int64_t pend = venta(2, "FACTURA", "PENDIENTE", "2026-12-15 23:59:59", "COMPLETADA", "NULL");
  venta(3, "FACTURA", "AUTORIZADA", "2026-12-15 12:00:00");
  int64_t rech = venta(4, "FACTURA", "RECHAZADA", "2026-12-16 08:00:00");
  venta(5, "NOTA_VENTA", "NO_APLICA", "2026-12-15 13:00:00", "ANULADA");
  venta(6, "NOTA_VENTA", "NO_APLICA", "2026-12-14 23:59:59");
  // The range takes whole days, the last one included. For 15 to 16 December, sale 1 at the first
  // midnight is in, sale 6 one second earlier is out, and so is this one at the midnight after the
  // 16th.
  venta(7, "NOTA_VENTA", "NO_APLICA", "2026-12-17 00:00:00");

  auto r = ok("listar_ventas_sin_autorizar", {{"fechaDesde", "2026-12-15"}, {"fechaHasta", "2026-12-16"},
                                              {"incluirRechazadas", false}});
  ASSERT_EQ(r.size(), 2u) << r.dump();
  // Comparing the whole dump fixes the set of fields too: a field added to or dropped from the
  // listing fails here.
  EXPECT_EQ(r[0].dump(), json::parse(R"({"cliente_nombre":"Pedro Cañar Ordóñez","estado_sri":"NO_APLICA",
      "fecha":"2026-12-15 00:00:00","id":)" + std::to_string(nv) +
                                     R"(,"numero":"NV-1","tipo_documento":"NOTA_VENTA","total":20.05})")
                            .dump());
  EXPECT_EQ(r[1]["id"], pend);
  // This sale was stored with a NULL customer, and the listing gives an empty name for it, not
  // null.
  EXPECT_EQ(r[1]["cliente_nombre"], "");

  auto con = ok("listar_ventas_sin_autorizar",
                {{"fechaDesde", "2026-12-15"}, {"fechaHasta", "2026-12-16"}, {"incluirRechazadas", true}});
  ASSERT_EQ(con.size(), 3u);
  // The rejected sale comes last because the order is by date: it is of the 16th, the other two of
  // the 15th.
  EXPECT_EQ(con[2]["id"], rech);
  EXPECT_EQ(con[2]["estado_sri"], "RECHAZADA");

  struct Caso {
    std::string desde, hasta;
    std::size_t n;
  };
  // With rejected sales left out, 14 to 17 December gives sales 1, 2, 6 and 7. A reversed range or
  // empty dates give an empty list, not an error.
  for (const auto& c : {Caso{"2026-12-15", "2026-12-15", 2}, Caso{"2026-12-16", "2026-12-15", 0}, Caso{"", "", 0},
                        Caso{"2026-12-14", "2026-12-17", 4}})
    EXPECT_EQ(ok("listar_ventas_sin_autorizar",
                 {{"fechaDesde", c.desde}, {"fechaHasta", c.hasta}, {"incluirRechazadas", false}})
                  .size(),
              c.n)
        << c.desde << " " << c.hasta;
  // The flag has no default. Only the start of the message is compared, so its ending may vary.
  EXPECT_EQ(err("listar_ventas_sin_autorizar", {{"fechaDesde", "2026-12-15"}, {"fechaHasta", "2026-12-16"}})
                .rfind("Falta el campo «incluirRechazadas»", 0),
            0u);
}

// A busy month's notes of sale are read a page at a time, oldest first: page
// after page, each after the last sale of the one before, every sale of the
// range once, sales of one instant kept in order by their id.
TEST_F(RideComandos, VentasSinAutorizarPorPaginas) {
  sql("DELETE FROM ventas");
  venta(1, "NOTA_VENTA", "NO_APLICA", "2026-12-15 08:00:00");
  // The division i / 3 is an integer one, so 3, 4 and 5 all fall at 08:01:00 and their order rests
  // on the id. The last, 700 / 3 = 233 minutes, is 11:53, still inside the range.
  sql(R"(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 700)
INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado,
                    tipo_documento, estado_sri, usuario, caja_id)
SELECT 'NV-P' || i, cliente_id, datetime('2026-12-15 08:00:00', '+' || (i / 3) || ' minutes'), 20.05, 0, 20.05,
       'EFECTIVO', 20.05, 'COMPLETADA', 'NOTA_VENTA', 'NO_APLICA', usuario, caja_id FROM n, ventas WHERE numero = 'NV-1')");
  // One sale at the first instant past the range, which no page may return: the total expected is
  // 1 + 700.
  sql(R"(INSERT INTO ventas (numero, cliente_id, fecha, subtotal_sin_iva, iva, total, forma_pago, monto_recibido, estado,
                    tipo_documento, estado_sri, usuario, caja_id)
SELECT 'NV-FUERA', cliente_id, '2026-12-17 00:00:00', 20.05, 0, 20.05, 'EFECTIVO', 20.05, 'COMPLETADA', 'NOTA_VENTA',
       'NO_APLICA', usuario, caja_id FROM ventas WHERE numero = 'NV-1')");
  const json rango = {{"fechaDesde", "2026-12-15"}, {"fechaHasta", "2026-12-16"}, {"incluirRechazadas", false}};
  EXPECT_EQ(ok("listar_ventas_sin_autorizar", rango).size(), 200u);  // a page when none is named
  std::vector<std::pair<std::string, int64_t>> vistas;
  json args = rango;
  args["limite"] = 150;
  // The 701 sales take five calls, four of 150 and one of 101. The cap of 20 ends the loop if the
  // position ever stopped advancing.
  for (int vueltas = 0; vueltas < 20; ++vueltas) {
    auto pagina = ok("listar_ventas_sin_autorizar", args);
    ASSERT_LE(pagina.size(), 150u);
    for (const auto& v : pagina) vistas.emplace_back(v["fecha"], v["id"]);
    if (pagina.size() < 150u) break;
    // Both values mark the position. Several sales share an instant, so the date alone could not
    // say which of them were already read.
    args["despuesFecha"] = pagina.back()["fecha"];
    args["despuesId"] = pagina.back()["id"];
  }
  EXPECT_EQ(vistas.size(), 701u);
  // Pairs compare by date and then by id, and dates in this format sort as text. Being sorted
  // still allows equal neighbours, so the next check rules out a sale read twice.
  EXPECT_TRUE(std::is_sorted(vistas.begin(), vistas.end()));
  EXPECT_EQ(std::adjacent_find(vistas.begin(), vistas.end()), vistas.end());
  // A size beyond a page's most is that most.
  json todas = rango;
  todas["limite"] = 100000;
  EXPECT_EQ(ok("listar_ventas_sin_autorizar", todas).size(), 500u);
}

// The query is written out here, so a change to the listing's conditions or order has to be
// repeated in this test. The unary plus in +v.estado keeps SQLite from choosing an index on that
// column instead of the date range.
TEST_F(RideComandos, VentasSinAutorizarUsaElIndiceDeFechas) {
  std::string plan;
  {
    // The inner block ends the statement and releases the database handle before the plan is
    // checked. Column 3 of each row holds the readable description of the step.
    auto db = ctx_.db->lock();
    auto st = db->prepare(R"(EXPLAIN QUERY PLAN SELECT v.id, COALESCE(c.nombre, '') FROM ventas v
        LEFT JOIN clientes c ON v.cliente_id = c.id
        WHERE v.fecha >= date(?1) AND v.fecha < date(?2, '+1 day') AND +v.estado = 'COMPLETADA'
          AND NOT (v.tipo_documento = 'FACTURA' AND v.estado_sri = 'AUTORIZADA')
        ORDER BY v.fecha ASC)");
    while (st.step()) plan += st.text(3) + " | ";
  }
  EXPECT_NE(plan.find("idx_ventas_fecha"), std::string::npos) << plan;
}

}  // namespace
}  // namespace pos::test

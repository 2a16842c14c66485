// The quotation and the sales note of a stored sale: what each command reads,
// refuses and writes, and the printed text read back from the PDF.
#include <gtest/gtest.h>

#include <filesystem>

#include "pdf/salida.hpp"
#include "printing/documentos_venta_pdf.hpp"
#include "support/tienda.hpp"
#include "test_pdf_herramientas.hpp"

namespace pos::test {
namespace {

using test_impresion::texto_pdf;

// Stores sales with hand-picked figures, runs the two print commands on them and checks the
// replies, the files written and the text read back from them. The constructor prepares the
// business data, customers and products that venta() refers to by fixed id, so their creation
// order matters. From there a test calls venta() to write a sale with four lines, generar() to run
// a command and get the PDF's path, and texto_pdf() to search its text; refusals go through err()
// instead. The paths handed to the document opener collect in abiertos, which shows what was
// opened and in which order. The last test needs no shop and checks the payment labels directly.
class DocumentosVenta : public TiendaTest {
 protected:
  DocumentosVenta() {
    sesion_admin();
    // Replaces the opener with one that records the path and reports success, so tests can check
    // which documents were opened, and in what order. The lambda holds this, so it must not stay
    // installed longer than the fixture.
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos.push_back(r);
      return true;
    });
    configurar({{"nombre_negocio", "Ferretería El Cóndor"},
                {"ruc", "1790012344001"},
                {"direccion", "Av. Colón 123"},
                {"telefono", "02-2222222"},
                {"regimen", "RIMPE_EMPRENDEDOR"}});
    // Customer 2 with the identification the documents print; customer 3 with none.
    cliente_guardado(2, "CEDULA", "1712345678", "Pedro Cañar Ordóñez",
                     {{"direccion", "Calle Larga 5-20"}, {"email", "pedro@correo.ec"}, {"telefono", "0987654321"}});
    // Gets id 3 by being created after customer 2. The tests pass that id as SQL text, so another
    // customer inserted before this one would change whose data is printed.
    cliente_nuevo("Sin Cedula", "", {{"tipo_identificacion", "PASAPORTE"}});
    producto_nuevo("Martillo de uña", 8.5, 100, 1, {{"codigo", "MART-01"}});
    // Product 2 has no code, as products of older data.
    ajustar("productos", producto_nuevo("Clavos de acero", 0.05, 100, 1), "codigo = NULL");
    // Becomes product 3, which venta() uses on two lines with different tax rates. Products 1 and
    // 2 are the ones created above; keep this order or the stored lines point at the wrong goods.
    producto_nuevo("Pintura látex blanca 1 galón", 14, 100, 1, {{"codigo", "PINT-5"}});
  }
  // ctx_ is inherited and outlives this class's own members, so the opener is removed here;
  // otherwise it would keep a pointer to a destroyed fixture and its abiertos list.
  ~DocumentosVenta() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  // A stored sale with its lines, whose figures the documents must print as
  // stored (a line's stored subtotal that disagrees with its quantity and
  // price, a 12 % rate of older years): {producto, cantidad, precio,
  // descuento, iva, subtotal, info}.
  int64_t venta(const std::string& numero, const std::string& tipo, const std::string& forma,
                const std::string& cliente = "NULL", const std::string& extra = "") {
    // numero, tipo and forma are put between SQL quotes, so they must contain no apostrophe.
    // cliente goes in bare, which lets "NULL" mean no customer and "2" an id. The totals agree
    // with each other: 0.10 + 17.75 + 2.66 = 20.51, and 30 - 20.51 = 9.49 of change.
    int64_t id = venta_con_cifras(
        "numero, tipo_documento, forma_pago, cliente_id, fecha, subtotal_sin_iva, subtotal_con_iva, descuento, iva, "
        "total, monto_recibido, cambio",
        "'" + numero + "', '" + tipo + "', '" + forma + "', " + cliente +
            ", '2026-03-05 10:30:00', 0.1, 17.75, 0.75, 2.66, 20.51, 30, 9.49");
    // extra is a list of SQL assignments applied over the inserted row, so it can override any
    // figure above, such as "descuento = 0". It touches the sale only; the lines below keep their
    // own values.
    if (!extra.empty()) ajustar_venta(id, extra);
    // Worked amounts: 3 x 1.25 - 0.75 = 3.00 (stored as 99), 2 x 0.05 = 0.10 at 0 %, 1.5 x 10 =
    // 15.00 at 12 %, and 0.333 x 3 = 0.999 (stored as 1). The third field from the end is the tax
    // rate, and the last covers a text, an empty string and NULL.
    lineas_con_cifras(id, "producto_id, cantidad, precio_unitario, descuento, iva_porcentaje, subtotal, info_adicional",
                      {"1, 3, 1.25, 0.75, 15, 99, 'mango de fibra'", "2, 2, 0.05, 0, 0, 0.1, ''",
                       "3, 1.5, 10, 0, 12, 15, NULL", "3, 0.333, 3, 0, 15, 1, NULL"});
    return id;
  }
  // The reply is a bare JSON string holding the path of the written PDF, not an object.
  std::string generar(const std::string& comando, int64_t id) {
    return ok(comando, {{"ventaId", id}}).get<std::string>();
  }
  // Looks at the folder itself, not its subfolders; each comparison adds 1 or 0 to the count.
  static int contar_pdf(const std::filesystem::path& carpeta) {
    int n = 0;
    for (const auto& f : std::filesystem::directory_iterator(carpeta)) n += f.path().extension() == ".pdf";
    return n;
  }
  std::vector<std::string> abiertos;
};

TEST_F(DocumentosVenta, RechazosYNombreDelArchivo) {
  EXPECT_EQ(err("generar_cotizacion_pdf", {{"ventaId", 999}}), "Cotización no encontrada");
  EXPECT_EQ(err("generar_nota_venta_pdf", {{"ventaId", 999}}), "Venta no encontrada");
  // One sale of another type and one whose type differs from the expected one only in case. Both
  // are refused as a sales note with the stored type quoted as it stands, so the comparison is
  // case-sensitive.
  int64_t f = venta("001-001-000000009", "FACTURA", "EFECTIVO");
  int64_t minus = venta("NV-2", "nota_venta", "EFECTIVO");
  EXPECT_EQ(err("generar_nota_venta_pdf", {{"ventaId", f}}), "Esta venta es de tipo 'FACTURA', no es una Nota de Venta");
  EXPECT_EQ(err("generar_nota_venta_pdf", {{"ventaId", minus}}),
            "Esta venta es de tipo 'nota_venta', no es una Nota de Venta");
  // A refused command must not reach the opener.
  EXPECT_TRUE(abiertos.empty());
  // An id sent as text is refused even when it holds a number, and the message names the argument.
  EXPECT_TRUE(err("generar_cotizacion_pdf", {{"ventaId", "7"}}).contains("«ventaId"));

  // Any sale prints as a quotation, a voided sales note still prints.
  auto q = generar("generar_cotizacion_pdf", f);
  // The number holds a slash, a colon and a backslash, which cannot go into a file name on every
  // platform. Each becomes a hyphen: 001/002:3\4 gives 001-002-3-4.
  int64_t nv = venta("001/002:3\\4", "NOTA_VENTA", "EFECTIVO", "NULL", "anulada = 1, estado = 'ANULADA'");
  auto n = generar("generar_nota_venta_pdf", nv);
  auto q2 = generar("generar_cotizacion_pdf", nv);
  // Only the start of the name is compared, because the rest differs from one printing to the
  // next; the reprint below relies on that to tell the two copies apart.
  EXPECT_TRUE(std::filesystem::path(q).filename().string().starts_with("Cotizacion-001-001-000000009")) << q;
  EXPECT_TRUE(std::filesystem::path(n).filename().string().starts_with("NotaVenta-001-002-3-4")) << n;
  EXPECT_TRUE(std::filesystem::path(q2).filename().string().starts_with("Cotizacion-001-002-3-4")) << q2;
  EXPECT_EQ(std::filesystem::path(n).parent_path(), std::filesystem::path(q).parent_path());
  EXPECT_EQ(abiertos, (std::vector<std::string>{q, n, q2}));
  // Printing again replaces the earlier copy.
  auto n2 = generar("generar_nota_venta_pdf", nv);
  EXPECT_FALSE(std::filesystem::exists(n));
  EXPECT_TRUE(std::filesystem::exists(n2));
  // Three files remain: the two quotations and the new sales note. Replacing a copy must leave
  // alone the quotation of the same sale, which shares its number and folder.
  EXPECT_EQ(contar_pdf(std::filesystem::path(n2).parent_path()), 3);
}

TEST_F(DocumentosVenta, CotizacionImpresa) {
  int64_t id = venta("COT-000017", "NOTA_VENTA", "EFECTIVO", "2", "observacion = 'Entrega en obra'");
  auto ruta = generar("generar_cotizacion_pdf", id);
  auto t = texto_pdf(ruta);
  for (const char* s : {"COTIZACIÓN", "No. COT-000017", "Fecha: 2026-03-05 10:30:00", "Validez: 30 días",
                        "Ferretería El Cóndor", "RUC: 1790012344001", "Dirección: Av. Colón 123",
                        "Teléfono: 02-2222222", "DATOS DEL CLIENTE", "Cliente: Pedro Cañar Ordóñez",
                        "Cédula: 1712345678", "Dirección: Calle Larga 5-20", "Teléfono: 0987654321",
                        "Email: pedro@correo.ec", "mango de fibra", "SUBTOTAL 0%", "SUBTOTAL IVA", "DESCUENTO",
                        "IVA 15%", "$20.51", "NOTAS", "Observación: Entrega en obra",
                        "Ferretería El Cóndor | Tel: 02-2222222", "Generado por Zarquentovila POS"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  // Each line's amount is quantity x price - discount; a product without code shows its id.
  auto fila = [&](const std::string& inicio) {
    // Cuts the text from the first match to the end of its line. Without a match it gives an empty
    // string, so the searches on it fail instead of finding the figure elsewhere in the document.
    auto p = t.find(inicio);
    return p == std::string::npos ? std::string() : t.substr(p, t.find('\n', p) - p);
  };
  EXPECT_NE(fila("MART-01").find("3"), std::string::npos);
  EXPECT_NE(fila("MART-01").find("1.25"), std::string::npos);
  EXPECT_NE(fila("MART-01").find("3.00"), std::string::npos) << fila("MART-01");
  EXPECT_NE(t.find("Clavos de acero"), std::string::npos);
  // Two lines carry this code and fila() stops at the first, the one with 1.5 units at 10. The
  // other line's quantity of 0.333 is therefore looked for in the whole text, as 0.33.
  EXPECT_NE(fila("PINT-5").find("1.50"), std::string::npos);
  EXPECT_NE(fila("PINT-5").find("15.00"), std::string::npos);
  EXPECT_NE(t.find("0.33"), std::string::npos);
  EXPECT_EQ(t.find("Regimen"), std::string::npos);
  EXPECT_EQ(t.find("99.00"), std::string::npos);  // the stored line subtotal is not printed
}

TEST_F(DocumentosVenta, CotizacionSinClienteNiDescuentoNiAjustes) {
  // With these keys gone, the business name falls back to MI NEGOCIO and the phone is left out
  // altogether, label included.
  sql("DELETE FROM config WHERE key IN ('nombre_negocio', 'telefono')");
  int64_t id = venta("COT-1", "NOTA_VENTA", "EFECTIVO", "NULL", "descuento = 0");
  auto t = texto_pdf(generar("generar_cotizacion_pdf", id));
  EXPECT_NE(t.find("Cliente: CONSUMIDOR FINAL"), std::string::npos) << t;
  EXPECT_NE(t.find("Consumidor Final: 9999999999999"), std::string::npos);
  // The discount row depends on the sale's own discount, set to 0 here, although the first line
  // still carries 0.75.
  EXPECT_EQ(t.find("DESCUENTO"), std::string::npos);
  EXPECT_EQ(t.find("Observación:"), std::string::npos);
  EXPECT_EQ(t.find("Email:"), std::string::npos);
  // Covers both "Tel:" and "Teléfono:". It can be this broad because the sale has no customer
  // whose phone would print.
  EXPECT_EQ(t.find("Tel"), std::string::npos);
  EXPECT_NE(t.find("MI NEGOCIO"), std::string::npos);
  // A customer without identification: an empty one after its label.
  int64_t id3 = venta("COT-2", "NOTA_VENTA", "EFECTIVO", "3");
  auto t3 = texto_pdf(generar("generar_cotizacion_pdf", id3));
  EXPECT_NE(t3.find("Identificación:"), std::string::npos) << t3;
  // The search includes the street because the business address prints under the same label; only
  // a customer's address must be missing.
  EXPECT_EQ(t3.find("Dirección: Calle"), std::string::npos);
}

TEST_F(DocumentosVenta, NotaDeVentaImpresa) {
  const int64_t banco = cuenta_banco_nueva("Banco Pichincha");
  int64_t id = venta("NV-000042", "NOTA_VENTA", "EFECTIVO", "2",
                     "banco_id = " + std::to_string(banco) + ", referencia_pago = 'DEP-77'");
  sql("PRAGMA foreign_keys = OFF; DELETE FROM productos WHERE id = 2; PRAGMA foreign_keys = ON;");
  auto ruta = generar("generar_nota_venta_pdf", id);
  auto t = texto_pdf(ruta);
  for (const char* s : {"NOTA DE VENTA", "No. NV-000042", "Fecha: 2026-03-05 10:30:00", "Forma de Pago: Efectivo",
                        "Banco: Banco Pichincha", "Ref: DEP-77", "CONTRIBUYENTE REGIMEN RIMPE", "Tel: 02-2222222",
                        "Cliente: Pedro Cañar Ordóñez", "Cédula: 1712345678", "Desc.", "mango de fibra",
                        "Subtotal IVA 0%", "Subtotal IVA 15%", "Monto Recibido: $30.00", "Cambio: $9.49",
                        "Gracias por su compra", "Generado por Zarquentovila POS"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  // Bases from the lines: 12 % and 15 % are taxed (3.00 + 15.00 + 0.999), 0 % is not (0.10).
  auto fila = [&](const std::string& inicio) {
    auto p = t.find(inicio);
    return p == std::string::npos ? std::string() : t.substr(p, t.find('\n', p) - p);
  };
  EXPECT_NE(fila("Subtotal IVA 0%").find("0.10"), std::string::npos) << fila("Subtotal IVA 0%");
  // The sum is 18.999, printed as 19.00. The 12 % line is counted under the 15 % label, so the row
  // gathers whatever is taxed, not just lines at that rate.
  EXPECT_NE(fila("Subtotal IVA 15%").find("19.00"), std::string::npos) << fila("Subtotal IVA 15%");
  // The search is case-sensitive, so the "Subtotal" rows above do not match and this finds the
  // total's own row.
  EXPECT_NE(fila("TOTAL").find("20.51"), std::string::npos);
  EXPECT_NE(t.find(" ? "), std::string::npos);  // the deleted product's line
  EXPECT_EQ(t.find("COTIZACIÓN"), std::string::npos);
}

// Quotations, drafts and delivery notes share the sales table but are no sale
// the customer paid for: they are not printed as a sales note. A voided sale
// prints, marked as voided and without the thanks.
TEST_F(DocumentosVenta, SoloUnaVentaCobradaEsNotaDeVenta) {
  struct Caso {
    std::string extra, error;
  };
  // Shared by both loops so that no sale number repeats: DOC-1 to DOC-3, then NV-74 onwards.
  int n = 0;
  // The three sales are stored with type NOTA_VENTA, so the document type alone would let them
  // through; it is tipo_estado that gets them refused, each with advice on what to do instead.
  for (const auto& c :
       {Caso{"tipo_estado = 'COTIZACION', estado = 'PENDIENTE'",
             "Esta venta es una cotización, no una Nota de Venta: imprímala como cotización (botón A4 de la cotización)"},
        Caso{"tipo_estado = 'BORRADOR', estado = 'PENDIENTE'",
             "Esta venta es un borrador sin cobrar, no una Nota de Venta: ábralo y cóbrelo para imprimir su nota de "
             "venta"},
        Caso{"tipo_estado = 'GUIA_REMISION', estado = 'PENDIENTE'",
             "Esta venta es una nota de entrega sin cobrar, no una Nota de Venta: imprima su PDF de nota de entrega o "
             "cóbrela con «Facturar»"}}) {
    int64_t id = venta("DOC-" + std::to_string(++n), "NOTA_VENTA", "EFECTIVO", "2", c.extra);
    EXPECT_EQ(err("generar_nota_venta_pdf", {{"ventaId", id}}), c.error) << c.extra;
  }
  EXPECT_TRUE(abiertos.empty());

  struct Impresa {
    std::string extra;
    bool anulada;
  };
  // Either mark is enough to count as voided: the anulada flag, the ANULADA state, or both. The
  // first two cases have neither and must print as ordinary notes.
  for (const auto& c : {Impresa{"tipo_estado = 'COMPLETADA'", false}, Impresa{"", false},
                        Impresa{"anulada = 1, estado = 'ANULADA'", true}, Impresa{"anulada = 1", true},
                        Impresa{"estado = 'ANULADA'", true}}) {
    int64_t id = venta("NV-7" + std::to_string(++n), "NOTA_VENTA", "EFECTIVO", "2", c.extra);
    auto ruta = generar("generar_nota_venta_pdf", id);
    auto t = texto_pdf(ruta);
    EXPECT_NE(t.find("NOTA DE VENTA"), std::string::npos) << c.extra;
    // Comparing two booleans checks both directions: the mark must appear on a voided sale and
    // must be absent from a valid one.
    EXPECT_EQ(t.find("ANULADA - SIN VALOR") != std::string::npos, c.anulada) << c.extra << "\n" << t;
    EXPECT_EQ(t.find("VENTA ANULADA - ESTE DOCUMENTO NO TIENE VALOR") != std::string::npos, c.anulada) << c.extra;
    EXPECT_EQ(t.find("Gracias por su compra") != std::string::npos, !c.anulada) << c.extra;
    EXPECT_EQ(test_impresion::info_pdf(ruta).find("Nota de Venta ANULADA") != std::string::npos, c.anulada);
  }
}

TEST_F(DocumentosVenta, NotaDeVentaSegunLaFormaDePago) {
  struct Caso {
    std::string forma;
    std::string extra;
    // Texts that must appear and texts that must not, for a sale paid this way.
    std::vector<std::string> si, no;
  };
  // The label ignores case but the received amount does not: "efectivo" prints as Efectivo, yet
  // shows Pagado instead of Monto Recibido. A change of 0 drops the Cambio row, credit shows a
  // pending balance in place of a payment, and a transfer without stored bank or reference omits
  // both labels.
  const Caso casos[] = {
      {"EFECTIVO", "cambio = 0", {"Forma de Pago: Efectivo", "Monto Recibido: $30.00"}, {"Cambio:"}},
      {"efectivo", "", {"Forma de Pago: Efectivo", "Pagado: $20.51"}, {"Monto Recibido"}},
      {"FIADO", "", {"Forma de Pago: Crédito", "Saldo pendiente (crédito): $20.51"}, {"Pagado"}},
      {"DEBITO", "", {"Forma de Pago: DEBITO", "Pagado: $20.51"}, {}},
      {"MIXTO", "", {"Forma de Pago: Mixto", "Pagado: $20.51"}, {}},
      {"TRANSFER", "", {"Depósito/Transferencia", "Pagado: $20.51"}, {"Banco:", "Ref:"}},
  };
  // Replaces the fixture's regime, under which the RIMPE legend prints; under this one the legend
  // must be missing from each note.
  sql("UPDATE config SET value = 'rimpe_popular' WHERE key = 'regimen'");
  int n = 0;
  for (const auto& c : casos) {
    int64_t id = venta("NV-" + std::to_string(++n), "NOTA_VENTA", c.forma, "NULL", c.extra);
    auto t = texto_pdf(generar("generar_nota_venta_pdf", id));
    for (const auto& s : c.si) EXPECT_NE(t.find(s), std::string::npos) << c.forma << ": " << s << "\n" << t;
    for (const auto& s : c.no) EXPECT_EQ(t.find(s), std::string::npos) << c.forma << ": " << s;
    EXPECT_NE(t.find("Cliente: CONSUMIDOR FINAL"), std::string::npos);
    EXPECT_NE(t.find("Consumidor Final"), std::string::npos);
    EXPECT_EQ(t.find("RIMPE"), std::string::npos);
  }
}

// A value of another kind than its column's (here a blob): the columns each
// document prints as stored refuse the sale, the rest read as none.
TEST_F(DocumentosVenta, ValoresDeOtraClase) {
  struct Caso {
    const char* comando;
    const char* en_venta;
    const char* en_lineas;
    const char* error;  // the start of the refusal; nullptr when it prints
  };
  // The message tells where reading failed: a bad value in the sale's row comes after "no
  // encontrada: ", while one in a line gives the bare type error. The documents differ on a line's
  // info_adicional: the sales note prints without it, the quotation is refused.
  const Caso casos[] = {
      {"generar_nota_venta_pdf", "establecimiento = x'01', punto_emision = x'01', referencia_pago = x'01'", "",
       nullptr},
      {"generar_nota_venta_pdf", "estado_sri = x'01'", "", nullptr},
      {"generar_nota_venta_pdf", "", "info_adicional = x'01'", nullptr},
      {"generar_nota_venta_pdf", "observacion = x'01'", "", "Venta no encontrada: Invalid column type Blob"},
      {"generar_nota_venta_pdf", "fecha = x'01'", "", "Venta no encontrada: Invalid column type Blob"},
      {"generar_nota_venta_pdf", "numero_factura = x'01'", "", "Venta no encontrada: Invalid column type Blob"},
      {"generar_nota_venta_pdf", "total = 'mucho'", "", "Venta no encontrada: Invalid column type Text"},
      {"generar_nota_venta_pdf", "", "cantidad = 'dos'", "Invalid column type Text"},
      {"generar_cotizacion_pdf", "establecimiento = x'01', forma_pago = x'01'", "", nullptr},
      {"generar_cotizacion_pdf", "observacion = x'01'", "", "Cotización no encontrada: Invalid column type Blob"},
      {"generar_cotizacion_pdf", "", "info_adicional = x'01'", "Invalid column type Blob"},
  };
  int n = 0;
  for (const auto& c : casos) {
    int64_t id = venta("NV-9" + std::to_string(++n), "NOTA_VENTA", "EFECTIVO", "2", c.en_venta);
    // An empty text means the lines stay as stored. Otherwise the assignment applies to all four
    // lines of the sale.
    if (*c.en_lineas)
      sql(std::string("UPDATE venta_detalles SET ") + c.en_lineas + " WHERE venta_id = " + std::to_string(id));
    if (c.error) {
      auto e = err(c.comando, {{"ventaId", id}});
      EXPECT_TRUE(e.starts_with(c.error)) << c.comando << " " << c.en_venta << c.en_lineas << ": " << e;
    } else {
      // Finding the sale's number shows that the document was really printed with the odd value in
      // place, not merely that the command replied.
      EXPECT_NE(texto_pdf(generar(c.comando, id)).find("NV-9" + std::to_string(n)), std::string::npos)
          << c.comando << " " << c.en_venta << c.en_lineas;
    }
  }
}

TEST(FormaDePago, Etiqueta) {
  // Known forms match whatever their case, but spaces are not trimmed: " EFECTIVO" comes back
  // unchanged. A form that is not recognised is returned as given, so DEBITO stays DEBITO while
  // tarjeta_debito becomes Tarjeta, and an empty form gives an empty label.
  const std::pair<std::string, std::string> casos[] = {
      {"EFECTIVO", "Efectivo"},        {"efectivo", "Efectivo"},     {"Transfer", "Depósito/Transferencia"},
      {"TRANSFERENCIA", "Depósito/Transferencia"}, {"tarjeta_debito", "Tarjeta"}, {"TARJETA_CREDITO", "Tarjeta"},
      {"crédito", "Crédito"},          {"FIADO", "Crédito"},         {"CHEQUE", "Cheque"},
      {"mixto", "Mixto"},              {"DEBITO", "DEBITO"},         {"", ""},
      {" EFECTIVO", " EFECTIVO"},
  };
  for (const auto& [forma, etiqueta] : casos) EXPECT_EQ(impresion::etiqueta_forma_pago(forma), etiqueta) << forma;
}

}  // namespace
}  // namespace pos::test

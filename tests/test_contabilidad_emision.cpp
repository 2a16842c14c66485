// Electronic emission of debit notes and purchase settlements through the
// command boundary, against the fake tax authority on 127.0.0.1 and the real
// signing script: the signed documents against their schemas, every outcome
// (authorised, pending then resent, refused keeping its number), demonstration
// mode, and what stops a document before it takes a number.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <future>
#include <set>

#include "contabilidad/documentos_contables.hpp"
#include "test_emision_fixture.hpp"

namespace pos::test {
namespace {

// Holds what differs between the two kinds of document, so that a test can loop over both with one
// body. `raiz` is also the switch that selects kind-specific input and checks, and `total` is the
// name of a column, not an amount.
struct Tipo {
  std::string nombre, crear, emitir, tabla, contador, esquema, raiz, cod_doc, mensaje_autorizada, total;
};
// The initialisers are positional: they must follow the member order of `Tipo`, and since every
// member is a string, a swapped pair would still compile.
const Tipo kNotaDebito{"nota de débito",
                       "contabilidad_crear_nota_debito",
                       "contabilidad_emitir_nota_debito_sri",
                       "notas_debito",
                       "NOTA_DEBITO_PRUEBAS",
                       "NotaDebito_V1.0.0.xsd",
                       "notaDebito",
                       "05",
                       "Nota de débito autorizada",
                       "valor_total"};
const Tipo kLiquidacion{"liquidación de compra",
                        "contabilidad_crear_liquidacion_compra",
                        "contabilidad_emitir_liquidacion_compra_sri",
                        "liquidaciones_compra",
                        "LIQUIDACION_PRUEBAS",
                        "LiquidacionCompra_V1.1.0.xsd",
                        "liquidacionCompra",
                        "03",
                        "Liquidación de compra autorizada",
                        "total"};

// Gives each test one customer and one supplier to issue documents to, on top of the fake
// authority, certificate and configuration of the base fixture. Helpers take a `Tipo`, build a
// document through its create command and read its row back.
class EmisionContable : public EmisionSriTest {
 protected:
  EmisionContable() {
    // The schema copies that check signatures predate the RIMPE legends.
    config("regimen", "GENERAL");
    // The ampersand in the name is deliberate: it must reach the XML as `&amp;`. The type 'ruc' is
    // what makes the buyer's identification code 04.
    sql("INSERT INTO clientes (nombre, identificacion, tipo_identificacion, direccion) VALUES "
        "('Constructora Pérez & Hijos', '1790011111001', 'ruc', 'Calle Sur')");
    cliente_ = sql_int("SELECT MAX(id) FROM clientes");
    // Angle brackets in the name test escaping in the settlement, and the type 'Cedula' leads to
    // supplier code 05.
    sql("INSERT INTO proveedores (nombre, ruc, tipo_identificacion, direccion) VALUES "
        "('Juan <Agricultor>', '1712345678', 'Cedula', 'Km 5 vía a Daule')");
    proveedor_ = sql_int("SELECT MAX(id) FROM proveedores");
  }

  // Creates a document through its create command and returns its id, without emitting it. The
  // note adds 10 + 2.5 = 12.5, and 15 % VAT makes 14.375, stored as 14.38. The settlement has four
  // lines: 2 x 10 - 1 = 19 at 15 %, 3 x 0.35 = 1.05 at 12 %, 5 with no rate given and 10 at 5 %,
  // which come to 38.53. Tests compare against these totals, so changing an amount here means
  // changing them there.
  int64_t documento(const Tipo& t) {
    json input;
    if (t.raiz == "notaDebito")
      input = {{"cliente_id", cliente_},
               {"num_doc_modificado", "001-002-000000045"},
               {"fecha_doc_modificado", "2026-11-30"},
               {"aplica_iva", true},
               {"motivos", json::array({{{"razon", "Intereses por mora"}, {"valor", 10}},
                                        {{"razon", "Gastos de cobranza"}, {"valor", 2.5}}})}};
    else
      input = {{"proveedor_id", proveedor_},
               {"forma_pago", "TRANSFERENCIA"},
               {"items", json::array({{{"codigo", "MZ"}, {"descripcion", "Maíz"}, {"cantidad", 2},
                                       {"precio_unitario", 10}, {"descuento", 1}, {"iva_porcentaje", 15}},
                                      {{"descripcion", "Fréjol"}, {"cantidad", 3}, {"precio_unitario", 0.35},
                                       {"iva_porcentaje", 12}},
                                      {{"descripcion", "Leña"}, {"cantidad", 1}, {"precio_unitario", 5}},
                                      {{"descripcion", "Flete"}, {"cantidad", 1}, {"precio_unitario", 10},
                                       {"iva_porcentaje", 5}}})}};
    return ok(t.crear, {{"input", input}}).get<int64_t>();
  }
  // A refusal or a pending answer from the authority is still a successful command, with `exito`
  // false in its result, so it passes through here. Documents stopped before sending are command
  // errors and are tested with `err` instead.
  json emitir(const Tipo& t, int64_t id) { return ok(t.emitir, {{"id", id}}); }
  // Reads one column as text. A NULL comes back as the literal `<null>`, which keeps it apart from
  // an empty string and lets one comparison cover text and numeric columns alike.
  std::string col(const Tipo& t, int64_t id, const std::string& c) {
    return sql_text("SELECT COALESCE(CAST(" + c + " AS TEXT), '<null>') FROM " + t.tabla +
                    " WHERE id = " + std::to_string(id));
  }
  // The purchase-settlement schema declares no signature: the document is
  // checked without it, and the signature by xmlsec1 on the whole text.
  void validar_documento(const Tipo& t, const std::string& xml) {
    // The debit note goes whole to the fixture's check. Only the settlement takes the longer path
    // below.
    if (t.raiz != "liquidacionCompra") return validar_y_verificar(xml, t.esquema, t.raiz);
    // The signature element may or may not carry the `ds:` prefix, so both tags to search for are
    // chosen from what the text contains.
    const bool con_prefijo = xml.find("<ds:Signature") != std::string::npos;
    const std::string abre = con_prefijo ? "<ds:Signature" : "<Signature", cierra = con_prefijo ? "</ds:Signature>" : "</Signature>";
    const auto a = xml.find(abre), b = xml.find(cierra);
    // Both positions must be known before the cut: with `npos`, adding the length of the closing
    // tag would wrap round and copy the wrong part of the text. A failed ASSERT leaves this method
    // only; the calling test goes on.
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    // Joins what comes before the opening tag to what follows the closing tag, so the signature
    // goes out whole and the rest keeps its exact bytes.
    std::string sin_firma = xml.substr(0, a) + xml.substr(b + cierra.size());
    auto ruta = dir_.path() / "sin_firma.xml";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the external tool opens it.
    std::ofstream(ruta, std::ios::binary) << sin_firma;
    auto x = ejecutar({"xmllint", "--noout", "--nonet", "--schema",
                       std::string(POS_SOURCE_DIR) + "/tests/xsd/" + t.esquema, ruta.string()});
    EXPECT_EQ(x.codigo, 0) << x.salida;
    auto firmado = dir_.path() / "firmado.xml";
    // The signature is checked on the untouched text, because its digests cover the document as it
    // was signed.
    std::ofstream(firmado, std::ios::binary) << xml;
    // `--id-attr:id` tells xmlsec1 that the `id` attribute of the root element is an XML ID.
    // Without a DTD it has no other way to know, and the signature's reference to the document
    // would not resolve.
    auto v = ejecutar({"xmlsec1", "--verify", "--id-attr:id", t.raiz, "--trusted-pem", cert_->cert_pem,
                       firmado.string()});
    EXPECT_EQ(v.codigo, 0) << v.salida;
  }
  // Plain substring search, not XML parsing: an expected element must match to the letter, with no
  // attributes and no blanks inside it.
  static bool contiene(const std::string& xml, const std::string& trozo) {
    return xml.find(trozo) != std::string::npos;
  }

  int64_t cliente_ = 0, proveedor_ = 0;
};

// Follows an authorised emission from end to end for both kinds: the command's answer, the stored
// row, the counter, the two requests received by the authority and the content of the signed XML.
// It ends by showing that a second emission is refused without contacting the authority.
TEST_F(EmisionContable, AutorizadoConDocumentoFirmadoQueCumpleElEsquemaYSuTotal) {
  // Without this the document says NO in `obligadoContabilidad`, as the test of identification
  // types expects.
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 1 WHERE id = 1");
  for (const Tipo* t : {&kNotaDebito, &kLiquidacion}) {
    SCOPED_TRACE(t->nombre);
    int64_t id = documento(*t);
    // Pins the issue date so that the key and the XML can be compared with fixed text. It also
    // shows that both take the date from the row, not from the clock.
    sql("UPDATE " + t->tabla + " SET fecha_emision = '2026-12-05 10:20:30' WHERE id = " + std::to_string(id));
    // The fake authority keeps its requests from one turn of the loop to the next, so this turn's
    // requests start at this index.
    const auto antes = sri_.peticiones().size();
    autorizar_siguiente("999");
    json r = emitir(*t, id);
    EXPECT_EQ(r["exito"], true);
    EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
    EXPECT_EQ(r["mensaje"], t->mensaje_autorizada);
    EXPECT_EQ(r["numero_autorizacion"], "999");
    EXPECT_EQ(r["fecha_autorizacion"], kFechaAutorizacion);
    EXPECT_EQ(r["numero_comprobante"], "001-002-000000001");
    const std::string clave = r["clave_acceso"];
    // Has to stop the test on failure, since `substr` throws when its start lies past the end of
    // the string.
    ASSERT_EQ(clave.size(), 49u);
    // The key opens with the issue date as day, month and year: 5 December 2026 gives 05122026.
    // The two-digit document code follows at position 8.
    EXPECT_EQ(clave.substr(0, 8), "05122026");
    EXPECT_EQ(clave.substr(8, 2), t->cod_doc);
    // Sixteen characters from position 23: the environment digit 1, establishment 001, emission
    // point 002 and the nine-digit number 000000001.
    EXPECT_EQ(clave.substr(23, 16), "1001002000000001");

    EXPECT_EQ(col(*t, id, "estado_sri"), "AUTORIZADA");
    EXPECT_EQ(col(*t, id, "clave_acceso"), clave);
    EXPECT_EQ(col(*t, id, "autorizacion_sri"), "999");
    EXPECT_EQ(col(*t, id, "fecha_autorizacion"), kFechaAutorizacion);
    EXPECT_EQ(col(*t, id, "numero_factura"), "001-002-000000001");
    EXPECT_EQ(col(*t, id, "numero"), "001-002-000000001");
    EXPECT_EQ(col(*t, id, "establecimiento") + "/" + col(*t, id, "punto_emision") + "/" + col(*t, id, "secuencial"),
              "001/002/000000001");
    // The counter holds the next number to hand out, so it reads 2 once number 1 is taken.
    EXPECT_EQ(contador(t->contador), 2);

    // One request delivers the document and one asks for its authorisation. The assertion also
    // protects the index used on the next line.
    ASSERT_EQ(sri_.peticiones().size(), antes + 2);
    const std::string xml = documento_enviado(sri_.peticiones()[antes]);
    // The stored XML must be the very text that was sent, since a later resend relies on it.
    EXPECT_EQ(col(*t, id, "xml_firmado"), xml);
    validar_documento(*t, xml);
    EXPECT_TRUE(contiene(xml, "<obligadoContabilidad>SI</obligadoContabilidad>")) << xml;
    EXPECT_TRUE(contiene(xml, "<fechaEmision>05/12/2026</fechaEmision>"));
    // The document declares the total that was stored and that the RIDE prints.
    const std::string total = fmt::format("{:.2f}", sql_num("SELECT " + t->total + " FROM " + t->tabla +
                                                            " WHERE id = " + std::to_string(id)));
    if (t->raiz == "notaDebito") {
      EXPECT_EQ(total, "14.38");
      EXPECT_TRUE(contiene(xml, "<valorTotal>14.38</valorTotal>")) << xml;
      // Code 04 comes from the customer's type 'ruc' set up by the fixture.
      EXPECT_TRUE(contiene(xml, "<tipoIdentificacionComprador>04</tipoIdentificacionComprador>"));
      EXPECT_TRUE(contiene(xml, "<razonSocialComprador>Constructora Pérez &amp; Hijos</razonSocialComprador>"));
      EXPECT_TRUE(contiene(xml, "<fechaEmisionDocSustento>30/11/2026</fechaEmisionDocSustento>"));
      EXPECT_TRUE(contiene(xml, "<codigoPorcentaje>4</codigoPorcentaje>"));
    } else {
      // By line: 19 + 2.85 = 21.85, then 1.05 + 0.13 = 1.18, then 5 with no tax, then 10 + 0.50 =
      // 10.50. Together they make 38.53.
      EXPECT_EQ(total, "38.53");
      EXPECT_TRUE(contiene(xml, "<importeTotal>38.53</importeTotal>")) << xml;
      EXPECT_TRUE(contiene(xml, "<tipoIdentificacionProveedor>05</tipoIdentificacionProveedor>"));
      EXPECT_TRUE(contiene(xml, "<razonSocialProveedor>Juan &lt;Agricultor&gt;</razonSocialProveedor>"));
      // Three of the four lines are created without a code, and the XML still carries this
      // placeholder for them.
      EXPECT_TRUE(contiene(xml, "<codigoPrincipal>SIN-COD</codigoPrincipal>"));
      // Each line at its own rate: 15 % "4", 12 % "2", 0 % "0", 5 % "5".
      for (const char* codigo : {"4", "2", "0", "5"})
        EXPECT_TRUE(contiene(xml, std::string("<codigoPorcentaje>") + codigo + "</codigoPorcentaje>")) << codigo;
      // The fixture's payment method TRANSFERENCIA is sent as code 20.
      EXPECT_TRUE(contiene(xml, "<formaPago>20</formaPago>")) << xml;
    }

    // Authorised once is authorised for good.
    EXPECT_FALSE(err(t->emitir, {{"id", id}}).empty());
    EXPECT_EQ(sri_.peticiones().size(), antes + 2);
  }
}

// The emission answers "in process" at once; the background poll records
// the authorisation once the authority gives it.
TEST_F(EmisionContable, EnProcesoRespondeAlInstanteYLaConsultaEnFondoRegistraLaAutorizacion) {
  for (const Tipo* t : {&kNotaDebito, &kLiquidacion}) {
    SCOPED_TRACE(t->nombre);
    const int64_t id = documento(*t);
    // The helper gets the emission as one callable and a column reader as the other, plus the
    // names of the number in the table and in the answer. Both lambdas borrow `t` and `id`, so it
    // must be done with them before this turn ends.
    autorizado_por_la_consulta_en_fondo([&] { return emitir(*t, id); },
                                        [&](const std::string& c) { return col(*t, id, c); }, "numero_factura",
                                        "numero_comprobante");
  }
}

// Takes two documents of each kind through refusal, pending, resend and authorisation, with the
// counter checked along the way. The steps depend on each other: the refused one holds number 1
// and the pending one number 2 before either is emitted again.
TEST_F(EmisionContable, CadaRespuestaQuedaYElNumeroEsDelDocumentoParaSiempre) {
  for (const Tipo* t : {&kNotaDebito, &kLiquidacion}) {
    SCOPED_TRACE(t->nombre);
    // Refused: stored RECHAZADA without XML, keeping its number.
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
    int64_t rechazado = documento(*t);
    json r1 = emitir(*t, rechazado);
    EXPECT_EQ(r1["exito"], false);
    // The answer and the row use different words: the command reports DEVUELTA, while the table
    // stores RECHAZADA.
    EXPECT_EQ(r1["estado_sri"], "DEVUELTA");
    EXPECT_EQ(r1["numero_comprobante"], "001-002-000000001");
    EXPECT_EQ(col(*t, rechazado, "estado_sri"), "RECHAZADA");
    // With no XML kept there is nothing to resend, so the next emission of this document has to
    // build and sign it afresh.
    EXPECT_EQ(col(*t, rechazado, "xml_firmado"), "<null>");
    EXPECT_EQ(col(*t, rechazado, "numero_factura"), "001-002-000000001");

    // Another document meanwhile takes the next number, never the refused one's.
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    int64_t pendiente = documento(*t);
    json r2 = emitir(*t, pendiente);
    EXPECT_EQ(r2["exito"], false);
    EXPECT_EQ(r2["estado_sri"], "EN_PROCESO");
    EXPECT_EQ(r2["numero_comprobante"], "001-002-000000002");
    EXPECT_EQ(col(*t, pendiente, "estado_sri"), "PENDIENTE");
    const std::string xml_pendiente = col(*t, pendiente, "xml_firmado");
    EXPECT_NE(xml_pendiente, "<null>");
    // Numbers 1 and 2 are taken, one by the refused document and one by the pending one, so 3 is
    // next.
    EXPECT_EQ(contador(t->contador), 3);

    // The pending one is asked about and sent again as it was: same key and number.
    const auto antes = sri_.peticiones().size();
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    // A return saying that the key is already registered is not treated as a refusal: the emission
    // goes on to ask for the authorisation, which the next scripted answer grants.
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("43", "CLAVE ACCESO REGISTRADA", "")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAutorizacion)));
    json r3 = emitir(*t, pendiente);
    auto pet = sri_.peticiones();
    // Three requests in this order: a query for the key, the resend of the document and a second
    // query. The checks below index them by position.
    ASSERT_EQ(pet.size(), antes + 3);
    EXPECT_EQ(clave_consultada(pet[antes]), r2["clave_acceso"]);
    // The resend carries the stored text unchanged. Signing again would produce a different
    // document from the one the authority may already hold.
    EXPECT_EQ(documento_enviado(pet[antes + 1]), xml_pendiente);
    EXPECT_EQ(r3["exito"], true);
    EXPECT_EQ(r3["clave_acceso"], r2["clave_acceso"]);
    EXPECT_EQ(r3["numero_comprobante"], "001-002-000000002");
    EXPECT_EQ(col(*t, pendiente, "estado_sri"), "AUTORIZADA");

    // The refused one, emitted again, keeps its number under a new key; the
    // counter does not move.
    autorizar_siguiente();
    json r4 = emitir(*t, rechazado);
    EXPECT_EQ(r4["exito"], true);
    EXPECT_EQ(r4["numero_comprobante"], "001-002-000000001");
    // Number and key are separate here: the number belongs to the document for good, while a new
    // attempt after a refusal gets a key of its own.
    EXPECT_NE(r4["clave_acceso"], r1["clave_acceso"]);
    EXPECT_EQ(contador(t->contador), 3);

    // The next document takes the next number.
    autorizar_siguiente();
    EXPECT_EQ(emitir(*t, documento(*t))["numero_comprobante"], "001-002-000000003");
    sql("DELETE FROM secuenciales");
  }
}

// A document numbered at 002 and refused, emitted again from 005, keeps its
// point and number; 005's counter stays untouched.
TEST_F(EmisionContable, ElDocumentoConservaElPuntoDondeSeNumero) {
  for (const Tipo* t : {&kNotaDebito, &kLiquidacion}) {
    SCOPED_TRACE(t->nombre);
    // Set inside the loop because the previous turn left the terminal at 005.
    config("terminal_punto_emision", "002");
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
    const int64_t id = documento(*t);
    EXPECT_EQ(emitir(*t, id)["numero_comprobante"], "001-002-000000001");
    config("terminal_punto_emision", "005");
    autorizar_siguiente();
    json r = emitir(*t, id);
    EXPECT_EQ(r["exito"], true);
    EXPECT_EQ(r["numero_comprobante"], "001-002-000000001");
    EXPECT_EQ(col(*t, id, "punto_emision"), "002");
    // Zero means that point 005 has never had a number taken for this kind of document.
    EXPECT_EQ(contador(t->contador, "005"), 0);
  }
}

// In demonstration mode the emission takes a number and a key and marks the row as authorised, but
// it signs nothing and sends nothing.
TEST_F(EmisionContable, ModoDemoAutorizaComoLasFacturasSinXmlNiSri) {
  modo_demo("1");
  // Production is configured and the certificate is removed on purpose: either would matter to a
  // real emission, and neither may affect this one.
  config("sri_ambiente", "produccion");
  sql("DELETE FROM sri_certificado");
  for (const Tipo* t : {&kNotaDebito, &kLiquidacion}) {
    SCOPED_TRACE(t->nombre);
    int64_t id = documento(*t);
    json r = emitir(*t, id);
    EXPECT_EQ(r["exito"], true);
    EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
    EXPECT_EQ(r["mensaje"], t->mensaje_autorizada + " (demo)");
    EXPECT_EQ(r["numero_comprobante"], "001-002-000000001");
    // There is no authority to give a number, so the access key doubles as the authorisation
    // number.
    EXPECT_EQ(r["numero_autorizacion"], r["clave_acceso"]);
    const std::string clave = r["clave_acceso"];
    EXPECT_EQ(clave.substr(23, 1), "1");  // always the test environment
    EXPECT_EQ(clave.substr(8, 2), t->cod_doc);
    EXPECT_EQ(col(*t, id, "estado_sri"), "AUTORIZADA");
    EXPECT_EQ(col(*t, id, "xml_firmado"), "<null>");
    EXPECT_EQ(col(*t, id, "numero_factura"), "001-002-000000001");
    EXPECT_EQ(contador(t->contador), 2);
    EXPECT_FALSE(err(t->emitir, {{"id", id}}).empty());
  }
  EXPECT_TRUE(sri_.peticiones().empty());
}

// Each case breaks one thing that an emission needs and expects its own error. The document must
// be left without number or key, and after all cases both counters and the request log must still
// be empty.
TEST_F(EmisionContable, LoQueDetieneAlDocumentoNoTomaNumero) {
  struct Caso {
    const Tipo* t;
    std::string preparar;  // SQL run on the document ?id, or on what it reads
    std::string error;
  };
  // Named because it has two uses: it is the preparation of two cases, and the loop compares
  // against it to know when the certificate has to be loaded again.
  const std::string cert = "DELETE FROM sri_certificado";
  const Caso casos[] = {
      {&kNotaDebito, "UPDATE notas_debito SET anulada = 1 WHERE id = ?id", "La nota de débito está anulada"},
      {&kNotaDebito, "UPDATE notas_debito SET estado_sri = 'AUTORIZADA' WHERE id = ?id",
       "Esta nota de débito ya fue autorizada"},
      {&kNotaDebito, "DELETE FROM nota_debito_motivos WHERE nota_debito_id = ?id", "La nota de débito no tiene motivos"},
      {&kNotaDebito, "UPDATE clientes SET tipo_identificacion = 'DNI' WHERE nombre LIKE 'Constructora%'", "El tipo de identificación 'DNI' no es RUC, cédula ni pasaporte: corríjalo en la ficha del cliente"},
      {&kNotaDebito, cert, "No hay certificado digital cargado."},
      {&kNotaDebito, "UPDATE config SET value = '179001234500' WHERE key = 'ruc'",
       "Configure el RUC del negocio (13 dígitos)."},
      {&kLiquidacion, "UPDATE liquidaciones_compra SET anulada = 1 WHERE id = ?id", "La liquidación está anulada"},
      {&kLiquidacion, "UPDATE liquidaciones_compra SET estado_sri = 'AUTORIZADA' WHERE id = ?id",
       "Esta liquidación ya fue autorizada por el SRI"},
      {&kLiquidacion, "UPDATE proveedores SET ruc = '  '", "El proveedor no tiene RUC/identificación configurada"},
      {&kLiquidacion, "UPDATE proveedores SET tipo_identificacion = 'OTRO'",
       "El tipo de identificación 'OTRO' no es RUC, cédula ni pasaporte: corríjalo en la ficha del proveedor"},
      {&kLiquidacion, cert, "No hay certificado digital cargado. Cargue un P12 primero."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.preparar);
    int64_t id = documento(*c.t);
    std::string s = c.preparar;
    // Only the first `?id` is replaced. Cases that change customers, suppliers or configuration
    // have none and run as written.
    if (auto p = s.find("?id"); p != std::string::npos) s.replace(p, 3, std::to_string(id));
    sql(s);
    std::string e = err(c.t->emitir, {{"id", id}});
    // Only the beginning is compared, so the expected text may leave out whatever follows it in
    // the message.
    EXPECT_TRUE(e.starts_with(c.error)) << e;
    EXPECT_EQ(col(*c.t, id, "numero_factura"), "<null>");
    EXPECT_EQ(col(*c.t, id, "clave_acceso"), "<null>");
    // What the case broke is mended for the next one.
    sql("UPDATE clientes SET tipo_identificacion = 'ruc' WHERE id = " + std::to_string(cliente_));
    // Run after every case, whether or not it touched this table, so each case starts from a valid
    // supplier.
    sql("UPDATE proveedores SET tipo_identificacion = 'Cedula', ruc = '1712345678'");
    config("ruc", "1790012344001");
    if (c.preparar == cert)
      ok("cargar_certificado_sri", {{"archivo", subir_archivo(cert_->p12)}, {"password", kPasswordCertificado}});
  }
  EXPECT_EQ(contador("NOTA_DEBITO_PRUEBAS") + contador("LIQUIDACION_PRUEBAS"), 0);
  EXPECT_TRUE(sri_.peticiones().empty());
  EXPECT_EQ(err("contabilidad_emitir_nota_debito_sri", {{"id", 4242}}), "Nota de débito no encontrada");
  EXPECT_EQ(err("contabilidad_emitir_liquidacion_compra_sri", {{"id", 4242}}), "Liquidación no encontrada");
}

// Covers how the buyer's code is chosen: the written type counts in whatever letter case and with
// blanks around it, an empty type is judged by the number, and a missing number or thirteen nines
// means the final consumer, code 07.
TEST_F(EmisionContable, TiposDeIdentificacionEnCualquierMayusculaYConsumidorFinal) {
  struct Caso {
    // `tipo` and `identificacion` are SQL literals with their own quotes, which lets a case write
    // NULL as well as text.
    std::string tipo, identificacion, codigo;
  };
  const Caso casos[] = {
      {"'Ruc'", "'1790011111001'", "04"}, {"' cedula '", "'1712345678'", "05"},
      {"'pasaporte'", "'AB123456'", "06"}, {"NULL", "'1790011111001'", "04"},
      {"'CEDULA'", "NULL", "07"},         {"'RUC'", "'9999999999999'", "07"},
      {"NULL", "'AB123456'", "06"},
  };
  // The shop's own final-consumer customer lends its number to ours.
  sql("UPDATE clientes SET identificacion = NULL WHERE identificacion = '9999999999999'");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo + " " + c.identificacion);
    // COALESCE turns a NULL type into an empty string, so those cases store an empty type, not
    // NULL.
    sql("UPDATE clientes SET tipo_identificacion = COALESCE(" + c.tipo + ", ''), identificacion = " + c.identificacion +
        " WHERE id = " + std::to_string(cliente_));
    int64_t id = documento(kNotaDebito);
    const auto antes = sri_.peticiones().size();
    autorizar_siguiente();
    emitir(kNotaDebito, id);
    const std::string xml = documento_enviado(sri_.peticiones()[antes]);
    EXPECT_TRUE(contiene(xml, "<tipoIdentificacionComprador>" + c.codigo + "</tipoIdentificacionComprador>")) << xml;
    EXPECT_TRUE(contiene(xml, "<obligadoContabilidad>NO</obligadoContabilidad>"));
    // Also holds for the case whose stored identification is NULL: the document is filled with
    // thirteen nines.
    if (c.codigo == "07") {
      EXPECT_TRUE(contiene(xml, "<identificacionComprador>9999999999999</identificacionComprador>"));
    }
  }
}

// Four threads emit twelve documents, six of each kind, while a fifth call repeats one of them.
// Afterwards each kind must hold exactly numbers 1 to 6, with no gap and no repeat.
TEST_F(EmisionContable, EmisionesSimultaneasTomanNumerosDistintos) {
  constexpr int kHilos = 4, kPorHilo = 3, kTotal = kHilos * kPorHilo;
  // One scripted answer of each sort per document. The repeated request gets none of its own.
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")), kTotal);
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAutorizacion)),
                    kTotal);
  std::vector<std::pair<const Tipo*, int64_t>> docs;
  for (int i = 0; i < kTotal; ++i) {
    // Even positions are settlements and odd ones debit notes, so each thread mixes both kinds and
    // `docs[0]` is a settlement.
    const Tipo* t = i % 2 ? &kNotaDebito : &kLiquidacion;
    docs.emplace_back(t, documento(*t));
  }
  // The same note asked twice at once: one emission, the other sees its outcome.
  const auto [t0, repetido] = docs[0];
  std::vector<std::future<std::vector<std::string>>> hilos;
  for (int h = 0; h < kHilos; ++h)
    hilos.push_back(std::async(std::launch::async, [&, h] {
      std::vector<std::string> numeros;
      for (int k = 0; k < kPorHilo; ++k) {
        // Thread `h` takes its own slice: with three per thread, thread 1 handles documents 3 to
        // 5. `docs` no longer changes once the threads start, so they can read it without a lock,
        // and `h` is captured by value because the loop goes on changing it.
        auto [t, id] = docs[h * kPorHilo + k];
        auto r = invoke(t->emitir, {{"id", id}});
        // The kind goes in front because each kind has its own counter, and the same number in
        // both is correct. An error becomes text too, so the thread that loses the race for the
        // repeated document adds a distinct entry and does not fail here.
        numeros.push_back(t->nombre + " " + (r ? (*r)["numero_comprobante"].get<std::string>() : "error: " + r.error().texto()));
      }
      return numeros;
    }));
  auto otra_vez = std::async(std::launch::async, [&, t0 = t0, repetido = repetido] {
    return invoke(t0->emitir, {{"id", repetido}});
  });
  std::set<std::string> emitidos;
  // `get` waits for each thread. `insert` reports false when the text is already in the set, which
  // is how a number given out twice shows up.
  for (auto& h : hilos)
    for (const auto& n : h.get()) EXPECT_TRUE(emitidos.insert(n).second) << "repetido: " << n;
  auto segunda = otra_vez.get();
  // Both outcomes are valid for the repeated request: it may share the result, or arrive late and
  // be told that the settlement is already authorised.
  if (!segunda) {
    EXPECT_EQ(segunda.error(), "Esta liquidación ya fue autorizada por el SRI");
  }

  for (const Tipo* t : {&kNotaDebito, &kLiquidacion}) {
    std::set<std::string> guardados, esperados;
    for (auto [tipo, id] : docs)
      if (tipo == t) guardados.insert(col(*t, id, "numero_factura"));
    for (int i = 1; i <= kTotal / 2; ++i) esperados.insert(fmt::format("001-002-{:09}", i));
    // Six documents giving exactly these six numbers proves that none was skipped or shared.
    EXPECT_EQ(guardados, esperados) << t->nombre;
    EXPECT_EQ(contador(t->contador), kTotal / 2 + 1) << t->nombre;
  }
}

// A counter set back by hand cannot hand out a number a document holds.
TEST_F(EmisionContable, ElContadorNoVuelveAUnNumeroEmitido) {
  const std::pair<const Tipo*, std::string> casos[] = {{&kNotaDebito, "una nota de débito"},
                                                       {&kLiquidacion, "una liquidación de compra"}};
  for (const auto& [t, nombre] : casos) {
    SCOPED_TRACE(t->nombre);
    // A refusal is enough for this test: the number counts as used although the document was never
    // authorised.
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
    emitir(*t, documento(*t));
    json args = {{"establecimiento", "001"}, {"puntoEmision", "002"}, {"tipoDocumento", t->contador}, {"secuencial", 1}};
    EXPECT_EQ(err("actualizar_secuencial", args),
              "No se puede poner el secuencial en 1: el número 001-002-000000001 ya se usó en " + nombre +
                  ". El secuencial debe ser 2 o mayor.");
    // The lowest value the message allows must be accepted, so the limit is exact.
    args["secuencial"] = 2;
    ok("actualizar_secuencial", args);
  }
}

// Asks SQLite for the plan of the two number checks, so a change to a query or an index that makes
// them read the whole table fails here.
TEST_F(EmisionContable, ComprobacionesDeNumeroUsanIndices) {
  const std::pair<const char*, std::string> casos[] = {
      {contabilidad::kSqlNumeroDeOtraNotaDebito, "idx_pos_notas_debito_numero_factura"},
      {contabilidad::kSqlNumeroDeOtraLiquidacion, "idx_pos_liquidaciones_numero_factura"},
  };
  for (const auto& [consulta, indice] : casos) {
    std::string plan;
    {
      // The block limits how long the database stays locked: it is released before the plan is
      // checked.
      auto db = ctx_.db->lock();
      auto st = db->prepare(std::string("EXPLAIN QUERY PLAN ") + consulta);
      while (st.step()) plan += st.text(3) + "\n";
    }
    EXPECT_NE(plan.find(indice), std::string::npos) << consulta << "\n" << plan;
    // SQLite writes SEARCH for an indexed lookup and SCAN when it walks through a table or index,
    // so the plan must not contain a SCAN step even if the index appears elsewhere in it.
    EXPECT_EQ(plan.find("SCAN "), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace pos::test

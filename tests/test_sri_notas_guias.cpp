// The electronic documents of a stored credit note and delivery guide: what
// is read, how the document record is filled, and the XML against its schema.
#include <gtest/gtest.h>

#include <fstream>

#include "support/proceso.hpp"
#include "sri/datos_guia_remision.hpp"
#include "sri/datos_nota_credito.hpp"
#include "sri/importes.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

// The 49 ones have the length of an access key, and the last value must come back unchanged as the
// document's secuencial, "000000007".
const ValoresEmisionSri kEmision{"1", std::string(49, '1'), "001", "002", "000000007"};

// Validates each document against the schema with xmllint.
void validar(const std::string& esquema, const std::vector<std::pair<std::string, std::string>>& docs) {
  // The folder has to exist until xmllint has read the files, so it is declared before everything
  // that uses its path.
  TempDir dir;
  // With --nonet xmllint fetches nothing from the network, so whatever a schema imports must
  // resolve locally. The path starts from the source tree, not from the directory the test is run
  // in.
  std::vector<std::string> args = {"xmllint", "--noout", "--nonet", "--schema",
                                   std::string(POS_SOURCE_DIR) + "/tests/xsd/" + esquema};
  // The name becomes the file name, so names must differ within one call: a repeated one would
  // overwrite the earlier file, and the later document would be checked twice.
  for (const auto& [nombre, xml] : docs) {
    auto ruta = (dir.path() / (nombre + ".xml")).string();
    // The unnamed stream is destroyed at the end of this statement, which closes and flushes the
    // file before xmllint opens it.
    std::ofstream(ruta, std::ios::binary) << xml;
    args.push_back(ruta);
  }
  // One run checks all the files, and xmllint exits with 0 only if every one of them is valid. Its
  // output goes into the failure text, as the exit code alone does not tell which element failed.
  auto r = ejecutar(args);
  EXPECT_EQ(r.codigo, 0) << esquema << ":\n" << r.salida;
}

class DocumentosSri : public VentasTest {
 protected:
  // Sales need an open till, so it comes first. The business name has accents and an "&", which
  // the XML must encode and escape to stay valid, and the regimen is what puts the RIMPE legend
  // into a document.
  DocumentosSri() {
    abrir_caja();
    configurar({{"nombre_negocio", "Ferretería Ñandú & Cía"}, {"ruc", "1790012344001"},
                {"direccion", "Av. Amazonas N34"}, {"regimen", "RIMPE_EMPRENDEDOR"}});
  }
  // Reads the whole config table anew on each call, under the database lock. The tests call it
  // before they take that lock themselves; keep that order.
  ConfiguracionSri configuracion() {
    ConfiguracionSri cfg;
    auto c = ctx_.db->lock();
    auto st = c->prepare("SELECT key, value FROM config");
    while (st.step()) cfg[st.text(0)] = st.text(1);
    return cfg;
  }
};

// An invoice with a sale discount and its credit notes: a full note states
// the invoice's amounts (and is TOTAL); notes returning it in parts credit,
// all together, exactly the invoice, each a valid document.
TEST_F(DocumentosSri, NotaDeCreditoDeFacturaConDescuentoDeVentaNoSuperaLaFactura) {
  // The price is without VAT and the discount is an amount off the whole line, not off each unit.
  struct Linea {
    double cantidad, precio, iva, descuento;
  };
  struct Caso {
    const char* nombre;
    std::vector<Linea> lineas;
    double descuento;
  };
  // Amounts chosen for their rounding. In the last case the VAT on 0.04 at 15 % is 0.006, so a
  // single rounding decides a whole cent; the third mixes three rates with a line discount and a
  // sale discount.
  const Caso casos[] = {
      {"diez a un dolar con descuento de dos", {{10, 1, 0, 0}}, 2},
      {"diez a un dolar con IVA y descuento de dos", {{10, 1.2, 15, 0}, {1, 0.01, 15, 0}}, 2},
      {"quince y cero con descuento de linea", {{3, 2.99, 15, 0}, {2, 1.5, 0, 0.2}, {1, 7.77, 5, 0}}, 1.37},
      {"el ultimo centimo en el IVA", {{1, 0.04, 15, 0}}, 0.01},
  };
  auto cfg = configuracion();
  // Counts across all cases, so that no two invoices share a number: the first is
  // 001-001-000000101 and the eighth, the last, ends in 108.
  int numero = 0;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // Parallel to caso.lineas: nota() pairs product i with the quantity of line i.
    std::vector<int64_t> productos;
    json items = json::array();
    for (const auto& l : caso.lineas) {
      // Sold by KG because the partial notes return fractions, such as 0.3 of a line of 1.
      productos.push_back(producto("Art", 100, 1, {{"iva_porcentaje", l.iva}, {"unidad_medida", "KG"}}));
      items.push_back(linea(productos.back(), l.cantidad, l.precio, l.iva, l.descuento));
    }
    // Makes a new sale of the same items on each call, so the full note and the partial ones have
    // an invoice of their own. The authorised state and the number are written straight into the
    // table; no authority is contacted.
    auto facturar = [&] {
      json v = pedido(items, "EFECTIVO", 0, caso.descuento);
      v["tipo_documento"] = "FACTURA";
      int64_t f = vender_id(v);
      sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', numero_factura = '001-001-000000" + std::to_string(100 + ++numero) +
          "' WHERE id = " + std::to_string(f));
      return f;
    };
    // What the invoice of the sale states.
    auto factura_de = [&](int64_t f) {
      // Works out the expected amounts from the stored lines, in the order they were inserted, and
      // from the stored total, which yields the discount of the whole document. The code and
      // description are fixed texts; just the numbers come from the sale.
      std::vector<LineaComprobanteSri> lineas;
      auto db = ctx_.db->lock();
      auto st = db->prepare(
          "SELECT cantidad, precio_unitario, descuento, iva_porcentaje FROM venta_detalles WHERE venta_id = ?1 "
          "ORDER BY id");
      st.bind_all(f);
      while (st.step()) lineas.push_back({"C", "p", st.num(0), st.num(1), st.num(2), st.num(3)});
      auto total = db->scalar_num("SELECT total FROM ventas WHERE id = ?1", f).value_or(0);
      auto r = calcular_importes_sri(lineas, descuento_documento_de(lineas, total));
      EXPECT_TRUE(r) << r.error();
      return *r;
    };
    auto documento = [&](int64_t nc_id) {
      // Note, invoice, buyer and lines are read under one lock. The note has to be read first,
      // since it supplies the venta_id and cliente_id for the other reads.
      auto db = ctx_.db->lock();
      Conn& k = *db;
      auto nota = leer_nota_credito_por_emitir(k, nc_id);
      auto hecho = construir_nota_credito_sri(nota, leer_factura_modificada(k, nota.venta_id),
                                              leer_comprador_nota_credito(k, nota.cliente_id),
                                              leer_lineas_nota_credito(k, nc_id), cfg, kEmision, "NO");
      EXPECT_TRUE(hecho) << hecho.error();
      return *hecho;
    };
    // Returns the same fraction of each line: 0.3 of the first case's 10 units is 3. Gives back
    // the id of the stored note.
    auto nota = [&](int64_t f, double fraccion) {
      json lista = json::array();
      for (size_t i = 0; i < productos.size(); ++i)
        lista.push_back({{"producto_id", productos[i]}, {"cantidad", caso.lineas[i].cantidad * fraccion}});
      return ok("registrar_nota_credito",
                json{{"nota", {{"venta_id", f}, {"motivo", "Devolución"}, {"items", lista}}}})["id"]
          .get<int64_t>();
    };

    // Everything in one note.
    int64_t f = facturar();
    auto fac = factura_de(f);
    EXPECT_NEAR(fac.importeTotal, sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(f)), 1e-9);
    int64_t n = nota(f, 1);
    auto doc = documento(n);
    EXPECT_DOUBLE_EQ(doc.valorModificacion, fac.importeTotal);
    EXPECT_DOUBLE_EQ(doc.totalSinImpuestos, fac.totalSinImpuestos);
    // Stops here if the sizes differ, as the loop uses one index for both lists. Comparing by
    // index also requires the rates to come in the same order in note and invoice.
    ASSERT_EQ(doc.totalConImpuestos.size(), fac.totalConImpuestos.size());
    for (size_t i = 0; i < doc.totalConImpuestos.size(); ++i) {
      EXPECT_DOUBLE_EQ(doc.totalConImpuestos[i].baseImponible, fac.totalConImpuestos[i].baseImponible);
      EXPECT_DOUBLE_EQ(doc.totalConImpuestos[i].valor, fac.totalConImpuestos[i].valor);
    }
    const std::string id = std::to_string(n);
    EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM notas_credito WHERE id = " + id), fac.importeTotal);
    EXPECT_EQ(sql_text("SELECT tipo_devolucion FROM notas_credito WHERE id = " + id), "TOTAL");
    // The sale was paid in cash, so everything credited is handed back in cash.
    EXPECT_DOUBLE_EQ(sql_num("SELECT monto_efectivo_devuelto FROM notas_credito WHERE id = " + id), fac.importeTotal);
    validar("NotaCredito_V1.1.0.OCA.xsd", {{"total", generar_xml_nota_credito(doc)}});

    // The same invoice returned in three notes.
    int64_t g = facturar();
    double acreditado = 0, devuelto = 0;
    std::vector<std::pair<std::string, std::string>> xmls;
    // The fractions add up to 1, so 10 units go back as 3, 2 and 5. The third note empties the
    // invoice and is still PARCIAL, because it credits just its own part.
    for (double fraccion : {0.3, 0.2, 0.5}) {
      int64_t m = nota(g, fraccion);
      auto d = documento(m);
      acreditado += d.valorModificacion;
      devuelto += sql_num("SELECT monto_efectivo_devuelto FROM notas_credito WHERE id = " + std::to_string(m));
      EXPECT_DOUBLE_EQ(d.valorModificacion, sql_num("SELECT total FROM notas_credito WHERE id = " + std::to_string(m)));
      EXPECT_EQ(sql_text("SELECT tipo_devolucion FROM notas_credito WHERE id = " + std::to_string(m)), "PARCIAL");
      // The size is read before the element is added, which gives parte0, parte1 and parte2:
      // distinct file names for validar().
      xmls.push_back({"parte" + std::to_string(xmls.size()), generar_xml_nota_credito(d)});
    }
    // Each note's VAT is its own base's, half-up: the three together never
    // pass the invoice and fall short of it by a cent at most.
    EXPECT_LE(acreditado, factura_de(g).importeTotal + 1e-9);
    EXPECT_NEAR(acreditado, factura_de(g).importeTotal, 0.01 + 1e-9);
    // The cash handed back follows the sum of the notes, not the invoice, so a missing cent is
    // missing from both.
    EXPECT_NEAR(devuelto, acreditado, 1e-9);
    validar("NotaCredito_V1.1.0.OCA.xsd", xmls);
  }
}

TEST_F(DocumentosSri, NotaDeCreditoCadaLineaASuTarifaYValidaContraElEsquema) {
  // One product for each rate, 15 %, 5 % and none given, and a name with angle brackets that must
  // be escaped in the XML.
  int64_t a = producto("Pan <integral>", 100, 1, {{"codigo", "P-01"}, {"iva_porcentaje", 15.0}}),
          b = producto("Leche", 100, 1, {{"iva_porcentaje", 5.0}}), c = producto("Agua");
  producto_actualizado(b, {{"codigo", nullptr}});  // its code cleared on the product's form
  int64_t cli = cliente("Pérez & Hijos", "1790011111001",
                        {{"tipo_identificacion", "RUC"}, {"direccion", "Calle 1"}, {"email", ""}});
  // Net amounts: 2 × 10 − 1 = 19 at 15 % gives 2.85 of VAT, 4 × 2.5 = 10 at 5 % gives 0.50, and 1
  // × 3 carries none. The base is 32 and the total 35.35.
  json v = pedido(json::array({linea(a, 2, 10, 15, 1), linea(b, 4, 2.5, 5), linea(c, 1, 3)}));
  v["tipo_documento"] = "FACTURA";
  v["cliente_id"] = cli;
  int64_t f = vender_id(v);
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', numero_factura = '001-001-000000045' WHERE id = " +
      std::to_string(f));
  auto n = ok("registrar_nota_credito",
              json{{"nota", {{"venta_id", f}, {"motivo", "Devolución"}, {"items",
                                                                        json::array({{{"producto_id", a}, {"cantidad", 2}},
                                                                                     {{"producto_id", b}, {"cantidad", 4}},
                                                                                     {{"producto_id", c}, {"cantidad", 1}}})}}}});
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 1");

  // Without the regimen the document has no RIMPE legend; this variant is the one checked against
  // the plain schema further down, and the one with the legend against the OCA schema.
  auto sin_regimen = configuracion();
  sin_regimen.erase("regimen");
  // Declared outside the block so that it outlives it: the block's end releases the database lock
  // before configuracion() takes it again.
  NotaCreditoSri doc;
  {
    auto db = ctx_.db->lock();
    Conn& k = *db;
    auto nota = leer_nota_credito_por_emitir(k, n["id"]);
    auto hecho = construir_nota_credito_sri(nota, leer_factura_modificada(k, nota.venta_id),
                                            leer_comprador_nota_credito(k, nota.cliente_id),
                                            leer_lineas_nota_credito(k, n["id"]), sin_regimen, kEmision,
                                            obligado_contabilidad(k));
    ASSERT_TRUE(hecho) << hecho.error();
    doc = *hecho;
  }
  EXPECT_EQ(doc.obligadoContabilidad, "SI");
  EXPECT_EQ(doc.tipoIdentificacionComprador, "04");
  EXPECT_EQ(doc.numDocModificado, "001-001-000000045");
  EXPECT_EQ(doc.infoAdicional.size(), 1u);  // the address; an empty e-mail is left out
  ASSERT_EQ(doc.detalles.size(), 3u);
  EXPECT_EQ(doc.detalles[0].codigo, "P-01");
  // A product without a code still needs one in the document, so a fixed text stands in.
  EXPECT_EQ(doc.detalles[1].codigo, "SIN-COD");
  // Each line under the code of its own rate: 15 % "4", 5 % "5", 0 % "0".
  EXPECT_EQ(doc.detalles[0].codigoPorcentaje, "4");
  EXPECT_EQ(doc.detalles[1].codigoPorcentaje, "5");
  EXPECT_DOUBLE_EQ(doc.detalles[1].tarifa, 5);
  EXPECT_DOUBLE_EQ(doc.detalles[1].valor, 0.5);
  EXPECT_EQ(doc.detalles[2].codigoPorcentaje, "0");
  ASSERT_EQ(doc.totalConImpuestos.size(), 3u);
  EXPECT_DOUBLE_EQ(doc.totalSinImpuestos, 32);
  EXPECT_DOUBLE_EQ(doc.valorModificacion, 32 + 2.85 + 0.5);

  auto cfg = configuracion();
  auto db = ctx_.db->lock();
  Conn& k = *db;
  auto nota = leer_nota_credito_por_emitir(k, n["id"]);
  auto con_cfg = construir_nota_credito_sri(nota, leer_factura_modificada(k, nota.venta_id),
                                            leer_comprador_nota_credito(k, nota.cliente_id),
                                            leer_lineas_nota_credito(k, n["id"]), cfg, kEmision, "NO");
  ASSERT_TRUE(con_cfg);
  EXPECT_EQ(con_cfg->infoTributaria.contribuyenteRimpe, "CONTRIBUYENTE RÉGIMEN RIMPE");
  EXPECT_EQ(con_cfg->infoTributaria.secuencial, "000000007");
  validar("NotaCredito_V1.1.0.xsd", {{"nota", generar_xml_nota_credito(doc)}});
  validar("NotaCredito_V1.1.0.OCA.xsd", {{"rimpe", generar_xml_nota_credito(*con_cfg)}});

  // A rate the authority has no code for is refused before anything is written.
  k.run("UPDATE nota_credito_detalles SET iva_porcentaje = 7 WHERE producto_id = ?1", b);
  // The note read earlier is reused, but its lines are read again, so this attempt sees the 7 %
  // just stored.
  auto mala = construir_nota_credito_sri(nota, leer_factura_modificada(k, nota.venta_id),
                                         leer_comprador_nota_credito(k, nota.cliente_id),
                                         leer_lineas_nota_credito(k, n["id"]), cfg, kEmision, "NO");
  ASSERT_FALSE(mala);
  EXPECT_EQ(mala.error(), "Tarifa de IVA de 7% sin código del SRI (producto Leche)");
}

TEST_F(DocumentosSri, GuiaDeRemisionDatosYEsquema) {
  int64_t a = producto("Cemento", 100, 1, {{"codigo", "CEM"}}), b = producto("Arena", 100, 1, {{"unidad_medida", "KG"}});
  producto_actualizado(b, {{"codigo", nullptr}});  // its code cleared on the product's form
  // An identification of blanks counts as none: the recipient is expected under thirteen nines
  // below.
  int64_t cli = cliente("Constructora", "  ", {{"direccion", "Calle Sur"}});
  json v = pedido(json::array({linea(a, 10, 8), linea(b, 2.5, 1)}));
  v["cliente_id"] = cli;
  v["guia_placa"] = "PBC-0123";
  int64_t g = ok("guardar_guia_remision", json{{"venta", v}})["venta"]["id"];
  // The dates come in different forms on purpose: an ISO start, an end already in day/month/year,
  // and a supporting document's date with a time. The route is a single blank.
  ok("guia_guardar_datos_sri",
     json{{"guiaId", g},
          {"datos", {{"transportista", "Trans & Cía"}, {"ruc_transportista", "0912345678"}, {"dir_partida", "Bodega"},
                     {"fecha_inicio_transporte", "2024-03-20"}, {"fecha_fin_transporte", "15/03/2024"},
                     {"motivo_traslado", "Venta"}, {"ruta", " "}, {"num_doc_sustento", "001-001-000000001"},
                     {"fecha_emision_sustento", "2024-03-15 08:00:00"}}}});

  auto sin_regimen = configuracion();
  sin_regimen.erase("regimen");
  GuiaRemisionSri doc;
  {
    auto db = ctx_.db->lock();
    Conn& k = *db;
    auto guia = leer_guia_por_emitir(k, g);
    EXPECT_EQ(guia.tipo_estado, "GUIA_REMISION");
    // The date passed in appears in neither result, since the guide has a start date of its own
    // that can be converted.
    auto fechas = fechas_transporte(guia, "01/03/2024");
    EXPECT_EQ(fechas.inicio, "20/03/2024");
    EXPECT_EQ(fechas.fin, "20/03/2024");  // not convertible: the start date
    doc = construir_guia_remision_sri(guia, leer_lineas_guia(k, g), leer_destinatario_guia(k, guia.cliente_id),
                                      sin_regimen, kEmision, fechas, obligado_contabilidad(k));
  }
  EXPECT_EQ(doc.obligadoContabilidad, "NO");
  EXPECT_EQ(doc.tipoIdentificacionTransportista, "05");
  EXPECT_EQ(doc.placa, "PBC-0123");
  ASSERT_EQ(doc.destinatarios.size(), 1u);
  const auto& d = doc.destinatarios[0];
  EXPECT_EQ(d.identificacionDestinatario, "9999999999999");
  EXPECT_EQ(d.dirDestinatario, "Calle Sur");
  // The blank route becomes an absent value, so no empty element has to be written for it.
  EXPECT_FALSE(d.ruta);
  EXPECT_EQ(d.numDocSustento, "001-001-000000001");
  EXPECT_EQ(d.fechaEmisionDocSustento, "15/03/2024");
  ASSERT_EQ(d.detalles.size(), 2u);
  EXPECT_EQ(d.detalles[0].codigoInterno, "CEM");
  EXPECT_EQ(d.detalles[1].codigoInterno, "SIN-COD");
  EXPECT_DOUBLE_EQ(d.detalles[1].cantidad, 2.5);

  // Switched on after the first document was built, so the pair validated at the end covers both
  // "NO" and "SI".
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 1");
  auto cfg = configuracion();
  auto db = ctx_.db->lock();
  Conn& k = *db;
  auto guia = leer_guia_por_emitir(k, g);
  auto completo = construir_guia_remision_sri(guia, leer_lineas_guia(k, g), leer_destinatario_guia(k, guia.cliente_id),
                                              cfg, kEmision, fechas_transporte(guia, "01/03/2024"),
                                              obligado_contabilidad(k));
  EXPECT_EQ(completo.obligadoContabilidad, "SI");
  EXPECT_EQ(completo.infoTributaria.razonSocial, "Ferretería Ñandú & Cía");
  EXPECT_EQ(completo.infoTributaria.contribuyenteRimpe, "CONTRIBUYENTE RÉGIMEN RIMPE");
  validar("GuiaRemision_V1.1.0.xsd",
          {{"guia", generar_xml_guia_remision(doc)}, {"guia_completa", generar_xml_guia_remision(completo)}});
}

TEST(FechasSri, FechaAlmacenadaADiaMesAnio) {
  EXPECT_EQ(fecha_iso_a_sri("2024-03-15 10:22:33").value_or("?"), "15/03/2024");
  // The parts are reordered, not padded: month 3 and day 5 stay one digit long.
  EXPECT_EQ(fecha_iso_a_sri("2024-3-5").value_or("?"), "5/3/2024");
  EXPECT_EQ(fecha_iso_a_sri("15/03/2024").error(), "Formato de fecha inválido: 15/03/2024");
  // Here the regimen and the identification type are in lowercase: the first gives no legend, and
  // the ten digits come out as "07", not the "05" that the guide's carrier gets.
  EXPECT_EQ(leyenda_rimpe("rimpe_popular"), std::nullopt);
  EXPECT_EQ(tipo_identificacion_sri("1712345678", "cedula"), "07");
}

}  // namespace
}  // namespace pos::test

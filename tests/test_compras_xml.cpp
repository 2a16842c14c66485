// Suppliers' electronic documents: real invoices and credit notes written by
// our own document writers, signed, bare or inside the authority's
// authorisation envelope; their preview, the import of an invoice as a
// purchase, and the credit-note preview of a return.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "support/archivos.hpp"
#include "sri/comprobantes.hpp"
#include "sri/firma.hpp"
#include "support/certificados_prueba.hpp"
#include "support/documentos_sri.hpp"
#include "support/fixture.hpp"
#include "util/reloj.hpp"

namespace pos::test {
namespace {

const std::string kClaveCert = "clave de prueba 123";
const std::string kClaveFactura(49, '3');
const std::string kClaveNota(49, '5');

FacturaSri factura_proveedor() {
  FacturaSri f = factura_prueba();
  f.infoTributaria = info_prueba(kClaveFactura);
  f.detalles.push_back(linea_prueba("NUEVO-9", "Queso", 3, 4, 0, 0));
  f.totalSinImpuestos = 31;
  f.totalConImpuestos = {{"2", "4", 19, 2.85}, {"2", "0", 12, 0}};
  f.importeTotal = 33.85;
  f.pagos = {{"01", 33.85}};
  return f;
}

// The invoice's XML with some element texts replaced, as a supplier's faulty
// program might write them.
std::string con_textos(const std::string& xml, const std::vector<std::pair<std::string, std::string>>& cambios) {
  pugi::xml_document doc;
  doc.load_string(xml.c_str());
  for (const auto& [ruta, texto] : cambios) doc.select_node(ruta.c_str()).node().text().set(texto.c_str());
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

enum class Forma { Cdata, Escapado };

// The authority's authorisation reply around a signed document: its web
// service's and portal's `autorizacion`, or `Authorization` as its other
// systems hand it out, with the same elements inside.
std::string en_sobre(const std::string& firmado, const std::string& estado, Forma forma = Forma::Cdata,
                     const char* sobre = "autorizacion") {
  pugi::xml_document doc;
  auto a = doc.append_child(sobre);
  a.append_child("estado").text().set(estado.c_str());
  a.append_child("numeroAutorizacion").text().set(kClaveFactura.c_str());
  a.append_child("fechaAutorizacion").text().set("2026-12-16T10:00:00-05:00");
  a.append_child("ambiente").text().set("PRUEBAS");
  auto c = a.append_child("comprobante");
  c.append_child(forma == Forma::Cdata ? pugi::node_cdata : pugi::node_pcdata).set_value(firmado.c_str());
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

class ComprasXml : public PosTest {
 protected:
  static void SetUpTestSuite() {
    certificados_ = new TempDir();
    auto cert = crear_certificado(certificados_->path(), "proveedor", kClaveCert);
    const std::string p12 = leer_archivo(cert.p12);
    OpcionesFirma o;
    o.carpeta_log = certificados_->path() / "log";
    Firmador firmador;
    auto firmar = [&](const std::string& xml, const char* raiz) {
      auto r = firmador.firmar(xml, p12, kClaveCert, raiz, o);
      EXPECT_TRUE(r.has_value()) << r.error();
      return r.value_or("");
    };
    const std::string factura = generar_xml_factura(factura_proveedor());
    factura_ = firmar(factura, "factura");
    factura_nan_ = firmar(con_textos(factura, {{"/factura/detalles/detalle[1]/cantidad", "nan"},
                                               {"/factura/detalles/detalle[1]/precioUnitario", "inf"},
                                               {"/factura/infoFactura/importeTotal", "NaN"}}),
                          "factura");
    NotaCreditoSri n = nota_credito_prueba();
    n.infoTributaria = info_prueba(kClaveNota);
    nota_ = firmar(generar_xml_nota_credito(n), "notaCredito");
  }
  static void TearDownTestSuite() {
    delete certificados_;
    certificados_ = nullptr;
  }

  // The suppliers' invoices are of 16/12/2026: registered within the days
  // after, as the authority's monthly report wants.
  ComprasXml() {
    EXPECT_TRUE(reloj::fijar_local("2026-12-20 09:00:00"));
    sesion_admin();
    sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (1, '1790012344001', 'Comercial Ñandú')");
    sql("INSERT INTO productos (id, codigo, nombre, precio_costo, costo_promedio, precio_venta, stock_actual) "
        "VALUES (10, 'A&B-1', 'Pan integral', 8, 8, 12, 2)");
  }

  ~ComprasXml() override { reloj::soltar(); }

  json preview(const std::string& xml) { return ok("preview_xml_compra", {{"xmlContenido", xml}}); }

  // The import as the screen sends it after the preview: the first line to
  // the product it matched, the second to a new product, a freight line as an expense.
  json entrada(const json& p, const std::string& xml, const std::string& forma_pago = "CREDITO") {
    json items = json::array();
    const auto& l0 = p["items"][0];
    items.push_back({{"accion", "producto_existente"}, {"producto_id", l0["producto_existente_id"]},
                     {"descripcion", l0["descripcion"]}, {"cantidad", l0["cantidad"]},
                     {"precio_unitario", l0["precio_unitario"]}, {"iva_porcentaje", l0["iva_porcentaje"]},
                     {"subtotal", l0["subtotal"]}});
    const auto& l1 = p["items"][1];
    items.push_back({{"accion", "producto_nuevo"}, {"producto_nuevo", {{"nombre", ""}, {"iva_porcentaje", 0}}},
                     {"descripcion", l1["descripcion"]}, {"cantidad", l1["cantidad"]},
                     {"precio_unitario", l1["precio_unitario"]}, {"iva_porcentaje", l1["iva_porcentaje"]},
                     {"subtotal", l1["subtotal"]}});
    items.push_back({{"accion", "gasto"}, {"descripcion", "Flete"}, {"cantidad", 1}, {"precio_unitario", 5},
                     {"iva_porcentaje", 15}, {"subtotal", 5}});
    return {{"input",
             {{"proveedor_id", 1}, {"numero_factura", p["numero_factura"]}, {"fecha_emision", p["fecha_emision"]},
              {"items_mapeados", items}, {"forma_pago", forma_pago}, {"autorizada", p["autorizada"]},
              {"estado_sri_xml", p["estado_sri"]}, {"clave_acceso", p["clave_acceso"]}, {"xml_contenido", xml}}}};
  }

  // Every line of a preview bought as a new product of its own name and rate.
  static json como_productos_nuevos(const json& p) {
    json items = json::array();
    for (const auto& l : p["items"])
      items.push_back({{"accion", "producto_nuevo"},
                       {"producto_nuevo", {{"nombre", l["descripcion"]}, {"iva_porcentaje", l["iva_porcentaje"]}}},
                       {"descripcion", l["descripcion"]}, {"cantidad", l["cantidad"]},
                       {"precio_unitario", l["precio_unitario"]}, {"iva_porcentaje", l["iva_porcentaje"]},
                       {"subtotal", l["subtotal"]}});
    return items;
  }

  static inline TempDir* certificados_ = nullptr;
  static inline std::string factura_, factura_nan_, nota_;
};

TEST_F(ComprasXml, VistaPreviaDeFacturaAutorizada) {
  const std::string cdata = en_sobre(factura_, "AUTORIZADO");
  auto p = preview(cdata);
  EXPECT_EQ(p["proveedor_ruc"], "1790012344001");
  EXPECT_EQ(p["proveedor_nombre"], "Comercial Ñandú & Cía.");
  EXPECT_EQ(p["proveedor_existe"], true);
  EXPECT_EQ(p["proveedor_id"], 1);
  EXPECT_EQ(p["numero_factura"], "001-002-000000123");
  EXPECT_EQ(p["fecha_emision"], "16/12/2026");
  EXPECT_EQ(p["clave_acceso"], kClaveFactura);
  EXPECT_DOUBLE_EQ(p["subtotal_15"].get<double>(), 19);
  EXPECT_DOUBLE_EQ(p["subtotal_0"].get<double>(), 12);
  EXPECT_NEAR(p["iva"].get<double>(), 2.85, 1e-9);
  EXPECT_DOUBLE_EQ(p["total"].get<double>(), 33.85);
  EXPECT_EQ(p["autorizada"], true);
  EXPECT_EQ(p["estado_sri"], "AUTORIZADO");
  EXPECT_TRUE(p["compra_duplicada_id"].is_null());
  ASSERT_EQ(p["items"].size(), 2u);
  EXPECT_EQ(p["items"][0], json({{"codigo_principal", "A&B-1"},
                                 {"descripcion", "Pan <integral>"},
                                 {"cantidad", 2.0},
                                 {"precio_unitario", 10.0},
                                 {"descuento", 1.0},
                                 {"iva_porcentaje", 15.0},
                                 {"subtotal", 19.0},
                                 {"producto_existente_id", 10},
                                 {"producto_existente_nombre", "Pan integral"}}));
  EXPECT_TRUE(p["items"][1]["producto_existente_id"].is_null());
  // The same invoice written as escaped text inside the envelope reads the same.
  EXPECT_EQ(preview(en_sobre(factura_, "AUTORIZADO", Forma::Escapado)), p);
}

// Only the envelope's AUTORIZADO makes a document authorised; a document
// received or in process is not, whatever its access key.
TEST_F(ComprasXml, AutorizadaSoloConSobreAutorizado) {
  struct Caso {
    std::string xml;
    bool autorizada;
    json estado;
  };
  const Caso casos[] = {
      {en_sobre(factura_, "AUTORIZADO"), true, "AUTORIZADO"},
      {en_sobre(factura_, " autorizado "), true, "autorizado"},
      {en_sobre(factura_, "EN PROCESO"), false, "EN PROCESO"},
      {en_sobre(factura_, "RECIBIDA"), false, "RECIBIDA"},
      {en_sobre(factura_, "NO AUTORIZADO"), false, "NO AUTORIZADO"},
      {factura_, false, nullptr},
  };
  for (const auto& c : casos) {
    auto p = preview(c.xml);
    EXPECT_EQ(p["autorizada"], c.autorizada) << c.estado;
    EXPECT_EQ(p["estado_sri"], c.estado);
    EXPECT_EQ(p["numero_factura"], "001-002-000000123");
  }
}

// A supplier's invoice is kept at its own figures: each rate's VAT as the
// invoice declares it (its lines rounded one by one, 0.15 + 0.15, where
// 2.06 x 15 % would be 0.31), and the preview's "Subtotal 15%" holds only the
// lines at 15 %, the 5 % line apart.
TEST_F(ComprasXml, SeGuardaConLosImportesDeLaFactura) {
  FacturaSri f = factura_prueba();
  f.infoTributaria = info_prueba(std::string(49, '7'));
  f.detalles = {linea_prueba("LECHE-1", "Leche", 1, 1.03, 0, 15), linea_prueba("YOGUR-1", "Yogur", 1, 1.03, 0, 15),
                linea_prueba("ARROZ-5", "Arroz", 1, 20, 0, 5), linea_prueba("SAL-0", "Sal", 2, 0.5, 0, 0)};
  f.totalSinImpuestos = 23.06;
  f.totalConImpuestos = {{"2", "0", 1, 0}, {"2", "4", 2.06, 0.30}, {"2", "5", 20, 1.00}};
  f.importeTotal = 24.36;
  f.pagos = {{"01", 24.36}};
  const std::string xml = generar_xml_factura(f);
  const json p = preview(xml);
  EXPECT_DOUBLE_EQ(p["subtotal_0"].get<double>(), 1);
  EXPECT_DOUBLE_EQ(p["subtotal_15"].get<double>(), 2.06);
  EXPECT_EQ(p["otros_subtotales"].dump(), R"([{"tarifa":5.0,"subtotal":20.0}])");
  EXPECT_DOUBLE_EQ(p["iva"].get<double>(), 1.30);
  EXPECT_DOUBLE_EQ(p["total"].get<double>(), 24.36);

  json items = como_productos_nuevos(p);
  ok("importar_xml_compra", {{"input",
                              {{"proveedor_id", 1}, {"numero_factura", p["numero_factura"]},
                               {"fecha_emision", p["fecha_emision"]}, {"items_mapeados", items},
                               {"forma_pago", "CREDITO"}, {"xml_contenido", xml}}}});
  EXPECT_EQ(sql_text("SELECT printf('%.12g|%.12g|%.12g', subtotal, iva, total) FROM compras"), "23.06|1.3|24.36");
  EXPECT_EQ(sql_text("SELECT printf('%.12g', saldo) FROM cuentas_por_pagar"), "24.36");

  // Without the lines of a rate the invoice's value for it does not apply:
  // the lines kept owe their base x rate.
  items.erase(items.begin() + 1);
  sql("DELETE FROM compra_detalles");
  sql("DELETE FROM cuentas_por_pagar");
  sql("DELETE FROM compras");
  ok("importar_xml_compra", {{"input",
                              {{"proveedor_id", 1}, {"numero_factura", p["numero_factura"]},
                               {"fecha_emision", p["fecha_emision"]}, {"items_mapeados", items},
                               {"forma_pago", "CREDITO"}, {"xml_contenido", xml}}}});
  EXPECT_EQ(sql_text("SELECT printf('%.12g|%.12g|%.12g', subtotal, iva, total) FROM compras"), "22.03|1.15|23.18");
}

// Invoices authorised in production whose totals are not their lines' sum: a
// supermarket's of 42 lines at 0 % and 12 % (lines at 12 % adding to 49.64,
// the invoice's 12 % base 49.62 with VAT 5.96, 175.75 before VAT, 181.71 in
// all) and one at 15 % (lines of 59.14, the invoice's 59.13 + 8.87 = 68.00).
// Bought whole, the purchase is the invoice's figures: its bases per rate,
// VAT, total, payable and ATS line; its lines keep their own; the payable is
// due from the invoice's date.
TEST_F(ComprasXml, FacturaCuyosTotalesNoSonLaSumaDeSusLineasSeGuardaConSusTotales) {
  sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
  struct Caso {
    std::string nombre;
    std::vector<DetalleSri> lineas;
    std::vector<ImpuestoSri> totales;
    double sin_impuestos, importe_total;
    std::string subtotales;  // preview: 0 %, 15 %, others
    std::string guardada;    // subtotal|iva|total|base 0|base gravada
    double suma_lineas;
    std::string ats;  // baseImponible|baseImpGrav|montoIva
  };
  std::vector<DetalleSri> super;
  for (int i = 0; i < 29; ++i) super.push_back(linea_prueba("C0-" + std::to_string(i), "Arroz", 1, 4.20, 0, 0));
  super.push_back(linea_prueba("C0-29", "Azúcar", 1, 4.33, 0, 0));
  for (int i = 0; i < 11; ++i) super.push_back(linea_prueba("C12-" + std::to_string(i), "Atún", 1, 4.14, 0, 12));
  super.push_back(linea_prueba("C12-11", "Aceite", 1, 4.10, 0, 12));
  const std::vector<Caso> casos = {
      {"supermercado", super, {{"2", "0", 126.13, 0}, {"2", "2", 49.62, 5.96}}, 175.75, 181.71,
       R"(126.13|0|[{"tarifa":12.0,"subtotal":49.62}]|5.96|181.71)", "175.75|5.96|181.71|126.13|49.62", 175.77,
       "126.13|49.62|5.96"},
      {"quince por ciento",
       {linea_prueba("Q-1", "Queso", 1, 20, 0, 15), linea_prueba("Q-2", "Leche", 1, 20, 0, 15),
        linea_prueba("Q-3", "Yogur", 1, 19.14, 0, 15)},
       {{"2", "4", 59.13, 8.87}}, 59.13, 68.00, R"(0|59.13|[]|8.87|68)", "59.13|8.87|68|0|59.13", 59.14,
       "0.00|59.13|8.87"},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ++n;
    FacturaSri f = factura_prueba();
    f.infoTributaria = info_prueba(std::string(48, static_cast<char>('0' + n)) + "1");
    f.infoTributaria.secuencial = fmt::format("{:09d}", 900 + n);
    f.detalles = c.lineas;
    f.totalSinImpuestos = c.sin_impuestos;
    f.totalConImpuestos = c.totales;
    f.importeTotal = c.importe_total;
    f.pagos = {{"01", c.importe_total}};
    const std::string xml = generar_xml_factura(f);
    const json p = preview(xml);
    EXPECT_EQ(fmt::format("{:.12g}|{:.12g}|{}|{:.12g}|{:.12g}", p["subtotal_0"].get<double>(),
                          p["subtotal_15"].get<double>(), p["otros_subtotales"].dump(), p["iva"].get<double>(),
                          p["total"].get<double>()),
              c.subtotales);
    const json items = como_productos_nuevos(p);
    const int64_t id = ok("importar_xml_compra", {{"input",
                                                   {{"proveedor_id", 1}, {"numero_factura", p["numero_factura"]},
                                                    {"fecha_emision", p["fecha_emision"]}, {"items_mapeados", items},
                                                    {"forma_pago", "CREDITO"}, {"dias_credito", 45},
                                                    {"xml_contenido", xml}}}})["compra_id"]
                           .get<int64_t>();
    const std::string de = " FROM compras WHERE id = " + std::to_string(id);
    EXPECT_EQ(sql_text("SELECT printf('%.12g|%.12g|%.12g|%.12g|%.12g', subtotal, iva, total, base_tarifa_0, "
                       "base_gravada)" + de),
              c.guardada);
    EXPECT_NEAR(sql_num("SELECT TOTAL(subtotal) FROM compra_detalles WHERE compra_id = " + std::to_string(id)),
                c.suma_lineas, 1e-9);
    EXPECT_EQ(sql_text("SELECT printf('%.12g', saldo) || '|' || date(fecha_vencimiento) FROM cuentas_por_pagar "
                       "WHERE compra_id = " + std::to_string(id)),
              fmt::format("{:.12g}|2027-01-30", c.importe_total));
    const json ats = ok("contabilidad_generar_ats", {{"anio", 2026}, {"mes", 12}});
    pugi::xml_document d;
    d.load_string(ats["xml"].get<std::string>().c_str());
    auto linea = d.select_node(fmt::format("/iva/compras/detalleCompras[secuencial='{}']", 900 + n).c_str()).node();
    ASSERT_TRUE(linea) << ats["xml"].get<std::string>();
    EXPECT_EQ(fmt::format("{}|{}|{}", linea.child_value("baseImponible"), linea.child_value("baseImpGrav"),
                          linea.child_value("montoIva")),
              c.ats);
  }
}

// The supermarket's invoice of 42 lines (181.71, lines adding to 181.72 at
// each line's base x rate) taken whole as expenses: the expenses add up to
// the invoice, the last taking what remains, and bought on credit the
// supplier is owed the invoice. Before, 42 expenses made 181.72 and no payable.
TEST_F(ComprasXml, UnaFacturaLlevadaAGastosSumaSuTotalYSeDebeACredito) {
  FacturaSri f = factura_prueba();
  f.infoTributaria = info_prueba(std::string(48, '6') + "1");
  f.detalles.clear();
  for (int i = 0; i < 29; ++i) f.detalles.push_back(linea_prueba("C0-" + std::to_string(i), "Arroz", 1, 4.20, 0, 0));
  f.detalles.push_back(linea_prueba("C0-29", "Azúcar", 1, 4.33, 0, 0));
  for (int i = 0; i < 11; ++i) f.detalles.push_back(linea_prueba("C12-" + std::to_string(i), "Atún", 1, 4.14, 0, 12));
  f.detalles.push_back(linea_prueba("C12-11", "Aceite", 1, 4.10, 0, 12));
  f.totalSinImpuestos = 175.75;
  f.totalConImpuestos = {{"2", "0", 126.13, 0}, {"2", "2", 49.62, 5.96}};
  f.importeTotal = 181.71;
  f.pagos = {{"01", 181.71}};
  const std::string xml = en_sobre(generar_xml_factura(f), "AUTORIZADO");
  const json p = preview(xml);
  struct Caso {
    std::string forma_pago;
    std::string cuenta;  // the payable: amount | purchase
  };
  const Caso casos[] = {{"CREDITO", "181.71|-"}, {"EFECTIVO", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.forma_pago);
    json items = json::array();
    for (const auto& l : p["items"])
      items.push_back({{"accion", "gasto"}, {"descripcion", l["descripcion"]}, {"cantidad", l["cantidad"]},
                       {"precio_unitario", l["precio_unitario"]}, {"iva_porcentaje", l["iva_porcentaje"]},
                       {"subtotal", l["subtotal"]}});
    const json r = ok("importar_xml_compra", {{"input",
                                               {{"proveedor_id", 1}, {"numero_factura", p["numero_factura"]},
                                                {"fecha_emision", p["fecha_emision"]}, {"items_mapeados", items},
                                                {"forma_pago", c.forma_pago}, {"xml_contenido", xml}}}});
    EXPECT_EQ(r["gastos_creados"], 42);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos"), 42);
    EXPECT_EQ(sql_text("SELECT printf('%.2f', SUM(monto)) FROM gastos"), "181.71");
    EXPECT_EQ(sql_text("SELECT COALESCE(group_concat(printf('%.2f', saldo) || '|' || COALESCE(compra_id, '-')), '') "
                       "FROM cuentas_por_pagar"),
              c.cuenta);
    sql("DELETE FROM gastos");
    sql("DELETE FROM cuentas_por_pagar");
  }
}

// The two envelopes the authority hands an authorised invoice out in, with
// or without a namespace prefix: each is read as authorised, with the
// document's access key, and the invoice is stored as one. Before, the
// `Authorization` form was previewed as not authorised and stored as a
// sales note.
TEST_F(ComprasXml, LosDosSobresDelSriSeLeenComoAutorizados) {
  struct Caso {
    const char* sobre;
    const char* estado;
    bool autorizada;
  };
  const Caso casos[] = {
      {"autorizacion", "AUTORIZADO", true},   {"Authorization", "AUTORIZADO", true},
      {"ns2:Authorization", "AUTORIZADO", true}, {"Autorizacion", "AUTORIZADO", true},
      {"Authorization", "NO AUTORIZADO", false}, {"Authorization", "EN PROCESO", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.sobre) + " " + c.estado);
    const std::string xml = en_sobre(factura_, c.estado, Forma::Cdata, c.sobre);
    const json p = preview(xml);
    EXPECT_EQ(p["autorizada"], c.autorizada);
    EXPECT_EQ(p["estado_sri"], c.estado);
    EXPECT_EQ(p["clave_acceso"], kClaveFactura);
    ok("importar_xml_compra", entrada(p, xml, "EFECTIVO"));
    EXPECT_EQ(sql_text("SELECT tipo_documento || '|' || estado_sri || '|' || length(clave_acceso) FROM compras "
                       "ORDER BY id DESC LIMIT 1"),
              std::string(c.autorizada ? "FACTURA|AUTORIZADA" : "NOTA_VENTA|" + std::string(c.estado)) + "|49");
    // Clear the way for the same invoice in its next envelope.
    sql("UPDATE compras SET estado = 'ANULADA', clave_acceso = NULL");
    sql("DELETE FROM gastos");
  }
}

// A key written with blanks or a no-break space around or inside it is its
// 49 digits; a text that is no key is no key, and the envelope's
// authorisation number (the key, in the offline scheme) stands for it.
TEST_F(ComprasXml, LaClaveDeAccesoSeLeeSinBlancos) {
  struct Caso {
    std::string clave_escrita;
    std::string leida;
  };
  const Caso casos[] = {
      {" " + kClaveFactura + "\xC2\xA0", kClaveFactura},
      {kClaveFactura.substr(0, 20) + " " + kClaveFactura.substr(20), kClaveFactura},
      {kClaveFactura + "9", kClaveFactura},  // 50 digits: the envelope's number
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.clave_escrita);
    const std::string doc = con_textos(factura_, {{"/factura/infoTributaria/claveAcceso", c.clave_escrita}});
    EXPECT_EQ(preview(en_sobre(doc, "AUTORIZADO", Forma::Cdata, "Authorization"))["clave_acceso"], c.leida);
  }
}

// An invoice's line matched to a product sold by serial brings its units in
// with their serials, as a purchase typed by hand does; without them the
// import is refused and nothing is stored. Before, the units entered stock
// with no serial.
TEST_F(ComprasXml, UnaLineaDeUnProductoPorSerieEntraConSusSeries) {
  sql("UPDATE productos SET requiere_serie = 1 WHERE id = 10");
  ok("registrar_series", {{"productoId", 10}, {"seriales", {"PI-0", "PI-00"}}});
  const std::string xml = en_sobre(factura_, "AUTORIZADO");
  const json p = preview(xml);
  auto con = [&](const json& seriales) {
    json e = entrada(p, xml);
    if (!seriales.is_null()) e["input"]["items_mapeados"][0]["series"] = seriales;
    return invoke("importar_xml_compra", e);
  };
  struct Caso {
    const char* que;
    json seriales;
    std::string texto;
  };
  const std::vector<Caso> casos = {
      {"sin series", nullptr,
       "'Pan integral' se registra por número de serie: indique 2 series (una por unidad comprada); indicó 0."},
      {"una ya registrada", {"PI-1", "pi-0"}, "La serie PI-0 de 'Pan integral' ya está registrada."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    auto r = con(c.seriales);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().texto(), c.texto);
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 0);
    EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = 10"), 2);
  }
  ASSERT_TRUE(con({"PI-1", "pi-2"}).has_value());
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM numeros_serie WHERE producto_id = 10 AND estado = 'DISPONIBLE' AND compra_id = "
                    "(SELECT id FROM compras)"),
            2);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = 10"), 4);
}

TEST_F(ComprasXml, ImportaFacturaAutorizadaACredito) {
  // Imported twelve days after it was issued: filed under the day it is
  // registered, as a purchase typed by hand, with its own emission date.
  ASSERT_TRUE(reloj::fijar_local("2026-12-28 11:00:00"));
  const std::string xml = en_sobre(factura_, "AUTORIZADO");
  auto r = ok("importar_xml_compra", entrada(preview(xml), xml));
  EXPECT_EQ(r, json({{"compra_id", 1}, {"gastos_creados", 1}, {"items_compra", 2}, {"productos_creados", 1}}));
  EXPECT_EQ(sql_text("SELECT tipo_documento || '|' || estado_sri || '|' || forma_pago || '|' || es_credito || '|' || "
                     "fecha || '|' || fecha_emision || '|' || observacion || '|' || clave_acceso FROM compras"),
            "FACTURA|AUTORIZADA|CREDITO|1|2026-12-28 11:00:00|2026-12-16 00:00:00|Importado desde XML SRI "
            "autorizado|" + kClaveFactura);
  EXPECT_EQ(sql_text("SELECT fecha FROM gastos"), "2026-12-28 11:00:00");
  EXPECT_NEAR(sql_num("SELECT total FROM compras"), 33.85, 1e-9);
  EXPECT_NEAR(sql_num("SELECT saldo FROM cuentas_por_pagar WHERE compra_id = 1"), 33.85, 1e-9);
  // Due thirty days after the invoice's own date, not after the day of the import.
  EXPECT_EQ(sql_int("SELECT julianday(date(fecha_vencimiento)) - julianday('2026-12-16') FROM cuentas_por_pagar"), 30);
  // Bought on credit, the expense line is owed too.
  EXPECT_EQ(sql_text("SELECT printf('%.2f', saldo) || '|' || COALESCE(compra_id, '-') || '|' || observacion || '|' || "
                     "date(fecha_vencimiento) FROM cuentas_por_pagar WHERE compra_id IS NULL"),
            "5.75|-|Gastos de la factura 001-002-000000123|2027-01-15");
  // The matched product averages its 2 units at 8 with the 2 bought at 10.
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = 10"), 4);
  EXPECT_NEAR(sql_num("SELECT costo_promedio FROM productos WHERE id = 10"), (8.0 * 2 + 10 * 2) / 4, 1e-9);
  EXPECT_EQ(sql_text("SELECT codigo || '|' || nombre || '|' || stock_actual || '|' || costo_promedio || '|' || "
                     "precio_venta FROM productos WHERE id != 10"),
            "P0001|Queso|3.0|4.0|5.2");
  EXPECT_EQ(sql_text("SELECT motivo FROM movimientos_inventario WHERE producto_id != 10"),
            "Compra COMP-000000001 - Queso (XML SRI autorizada)");
  EXPECT_EQ(sql_text("SELECT monto || '|' || categoria || '|' || clave_acceso FROM gastos"),
            "5.75|Compra proveedor|" + kClaveFactura);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM gastos WHERE caja_id IS NOT NULL"), 0);

  EXPECT_EQ(err("importar_xml_compra", entrada(preview(xml), xml)),
            "Esta factura ya fue importada (clave de acceso SRI duplicada: 33333333333333333333…)");
  EXPECT_EQ(preview(xml)["compra_duplicada_id"], 1);
}

// What the screen says about authorisation is not trusted: the file decides.
TEST_F(ComprasXml, ImportaFacturaNoAutorizadaComoNotaDeVenta) {
  struct Caso {
    std::string xml;
    std::string estado;
  };
  const Caso casos[] = {{en_sobre(factura_, "NO AUTORIZADO"), "NO AUTORIZADO"}, {factura_, "(ninguno)"}};
  for (const auto& c : casos) {
    json in = entrada(preview(c.xml), c.xml, "EFECTIVO");
    in["input"]["autorizada"] = true;
    in["input"]["estado_sri_xml"] = "AUTORIZADO";
    ok("importar_xml_compra", in);
    EXPECT_EQ(sql_text("SELECT tipo_documento || '|' || COALESCE(estado_sri, '(ninguno)') || '|' || observacion "
                       "FROM compras ORDER BY id DESC LIMIT 1"),
              "NOTA_VENTA|" + c.estado + "|Importado desde XML (no autorizado por SRI)");
    EXPECT_EQ(sql_text("SELECT motivo FROM movimientos_inventario ORDER BY id DESC LIMIT 1"),
              "Compra " + sql_text("SELECT numero FROM compras ORDER BY id DESC LIMIT 1") +
                  " - Queso (XML SRI sin autorizar)");
    // Clear the way for the same invoice in its other form.
    sql("UPDATE compras SET estado = 'ANULADA', clave_acceso = NULL");
    sql("DELETE FROM gastos");
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM cuentas_por_pagar"), 0);
}

// A refusal after new products and expenses were written takes them back too.
TEST_F(ComprasXml, ImportacionRechazadaNoDejaNada) {
  const std::string xml = en_sobre(factura_, "AUTORIZADO");
  EXPECT_EQ(err("importar_xml_compra", entrada(preview(xml), xml, "TRANSFERENCIA")),
            "Debe seleccionar una cuenta bancaria para esta forma de pago");
  for (const char* t : {"compras", "gastos", "movimientos_inventario", "cuentas_por_pagar"})
    EXPECT_EQ(sql_int(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos"), 1);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = 10"), 2);
}

TEST_F(ComprasXml, NotaDeCreditoOfrecidaComoFactura) {
  const std::string xml = en_sobre(nota_, "AUTORIZADO");
  const std::string texto = "El XML no es una factura SRI (codDoc != 01)";
  EXPECT_EQ(err("preview_xml_compra", {{"xmlContenido", xml}}), texto);
  json in = entrada(preview(en_sobre(factura_, "AUTORIZADO")), xml);
  EXPECT_EQ(err("importar_xml_compra", in), texto);
  for (const char* t : {"compras", "gastos", "movimientos_inventario"})
    EXPECT_EQ(sql_int(std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos"), 1);
}

// "nan" and "inf" are words, not numbers: they read as 0 and never reach a total.
TEST_F(ComprasXml, ArchivoConNanNoDaNumeros) {
  const std::string xml = en_sobre(factura_nan_, "AUTORIZADO");
  auto p = preview(xml);
  const auto& l = p["items"][0];
  EXPECT_EQ(l["cantidad"], 0.0);
  EXPECT_EQ(l["precio_unitario"], 0.0);
  EXPECT_EQ(l["subtotal"], 19.0);
  // The unreadable total is ignored: the lines' own total stands.
  EXPECT_NEAR(p["total"].get<double>(), 19 + 12 + 2.85, 1e-9);
  for (const char* k : {"subtotal_0", "subtotal_15", "iva", "total"}) EXPECT_TRUE(p[k].is_number()) << k;

  ok("importar_xml_compra", entrada(p, xml, "EFECTIVO"));
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = 10"), 2);
  EXPECT_NEAR(sql_num("SELECT total FROM compras"), 33.85, 1e-9);
  // A figure no shop has is refused before anything is written.
  json in = entrada(p, xml, "EFECTIVO");
  in["input"]["items_mapeados"][0]["cantidad"] = 1e300;
  sql("UPDATE compras SET clave_acceso = NULL");
  EXPECT_NE(err("importar_xml_compra", in).find("supera el máximo permitido"), std::string::npos);

  // As a purchase entered by hand: no negative quantity, price, rate or
  // subtotal, on any line; nothing is written.
  const std::string kNegativo = " no puede ser un valor negativo; ingrese 0 o un valor mayor";
  struct Caso {
    size_t linea;
    const char* campo;
    std::string error;
  };
  const Caso casos[] = {
      {0, "cantidad", "Ítem #1: la cantidad" + kNegativo},
      {0, "precio_unitario", "Ítem #1: el precio unitario" + kNegativo},
      {1, "iva_porcentaje", "Ítem #2: el porcentaje de IVA" + kNegativo},
      {1, "subtotal", "Ítem #2: el subtotal" + kNegativo},
  };
  const auto compras = sql_int("SELECT COUNT(*) FROM compras");
  const auto stock = sql_num("SELECT stock_actual FROM productos WHERE id = 10");
  for (const auto& c : casos) {
    json neg = entrada(p, xml, "EFECTIVO");
    ASSERT_GT(neg["input"]["items_mapeados"].size(), c.linea);
    neg["input"]["items_mapeados"][c.linea][c.campo] = -5.0;
    EXPECT_EQ(err("importar_xml_compra", neg), c.error) << c.campo;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), compras);
  EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = 10"), stock);
}

// A file nested tens of thousands of levels deep is refused by every reader,
// bare, as the envelope itself, or inside a well-formed envelope, and nothing is stored.
TEST_F(ComprasXml, ArchivoDemasiadoProfundoSeRechaza) {
  auto anidado = [](const char* raiz, size_t niveles) {
    std::string x = std::string("<") + raiz + ">";
    for (size_t i = 0; i < niveles; ++i) x += "<a>";
    for (size_t i = 0; i < niveles; ++i) x += "</a>";
    return x + "</" + raiz + ">";
  };
  const std::string profunda = anidado("factura", 50000);
  const std::string sobre_profundo = anidado("autorizacion", 50000);
  const std::string nota_profunda = anidado("notaCredito", 50000);
  const json valida = preview(en_sobre(factura_, "AUTORIZADO"));
  struct Caso {
    const char* comando;
    std::string xml;
  };
  const std::vector<Caso> casos = {
      {"preview_xml_compra", profunda},
      {"preview_xml_compra", sobre_profundo},
      {"preview_xml_compra", en_sobre(profunda, "AUTORIZADO")},
      {"importar_xml_compra", profunda},
      {"importar_xml_compra", en_sobre(profunda, "AUTORIZADO")},
      {"preview_xml_nc_compra", nota_profunda},
      {"preview_xml_nc_compra", sobre_profundo},
      {"preview_xml_nc_compra", en_sobre(nota_profunda, "AUTORIZADO")},
  };
  for (const auto& c : casos) {
    const json args = std::string(c.comando) == "importar_xml_compra" ? entrada(valida, c.xml)
                                                                       : json{{"xmlContenido", c.xml}};
    EXPECT_NE(err(c.comando, args).find("niveles de anidamiento"), std::string::npos) << c.comando;
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 0);
  // A real file still reads, its envelope and all.
  EXPECT_EQ(valida["proveedor_ruc"], "1790012344001");
}

TEST_F(ComprasXml, VistaPreviaDeNotaDeCredito) {
  sql("INSERT INTO compras (id, numero, proveedor_id, numero_factura, tipo_documento) "
      "VALUES (4, 'COMP-000000004', 1, '001-002-000000045', 'FACTURA')");
  const std::string xml = en_sobre(nota_, "AUTORIZADO", Forma::Escapado);
  auto p = ok("preview_xml_nc_compra", {{"xmlContenido", xml}});
  EXPECT_EQ(p["numero"], "001-002-000000123");
  EXPECT_EQ(p["clave_acceso"], kClaveNota);
  EXPECT_EQ(p["fecha_emision"], "16/12/2026");
  EXPECT_EQ(p["numero_factura_referenciada"], "001-002-000000045");
  EXPECT_EQ(p["razon_modificacion"], "Devolución & cambio <talla>");
  EXPECT_TRUE(p["clave_factura_referenciada"].is_null());
  EXPECT_EQ(p["autorizada"], true);
  EXPECT_EQ(p["proveedor_ruc"], "1790012344001");
  EXPECT_EQ(p["compra_id_sugerida"], 4);
  EXPECT_EQ(p["compra_numero_sugerida"], "COMP-000000004");
  EXPECT_EQ(p["xml_firmado"], xml);
  EXPECT_GT(p["total"].get<double>(), 0);
  EXPECT_EQ(ok("preview_xml_nc_compra", {{"xmlContenido", nota_}})["autorizada"], false);

  // An invoice has an access key too, but it is not a credit note.
  EXPECT_EQ(err("preview_xml_nc_compra", {{"xmlContenido", en_sobre(factura_, "AUTORIZADO")}}),
            "El XML no parece ser una Nota de Crédito SRI (codDoc != 04)");
  EXPECT_EQ(err("preview_xml_nc_compra", {{"xmlContenido", ""}}),
            "El XML no parece ser una Nota de Crédito SRI (codDoc != 04)");

  sql("INSERT INTO compra_devoluciones (compra_id, numero, clave_acceso_nc) VALUES (4, 'ND-COMP-000000004-1', '" +
      kClaveNota + "')");
  EXPECT_EQ(err("preview_xml_nc_compra", {{"xmlContenido", xml}}),
            "Esta NC ya fue importada anteriormente (clave SRI: 55555555555555555555…)");
}

}  // namespace
}  // namespace pos::test

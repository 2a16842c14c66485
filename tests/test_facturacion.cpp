// Invoice emission through the command boundary, against the fake tax
// authority on 127.0.0.1 and the real signing script: the road from a
// registered sale to an authorised invoice, every outcome the authority can
// give, the resend of a pending invoice, numbering (also under concurrent
// emissions), batches and demonstration mode.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "support/archivos.hpp"
#include "comprobantes/facturacion.hpp"
#include "comprobantes/facturacion_datos.hpp"
#include "sri/clave_acceso.hpp"
#include "sri/importes.hpp"
#include "sri/soap/cliente_sri.hpp"
#include "test_emision_fixture.hpp"
#include "support/documentos_sri.hpp"

namespace pos {
namespace {

namespace fs = std::filesystem;
using test::bloques;
using test::AccionSri;
using test::clave_consultada;
using test::documento_enviado;
using test::FakeSri;

const std::string kPassword = test::kPasswordCertificado;
const std::string kRecepcion = test::kRutaRecepcion;
const std::string kAutorizacion = test::kRutaAutorizacion;
const std::string kFechaAut = test::kFechaAutorizacion;

using test::leer_archivo;

class Facturacion : public test::EmisionSriTest {
 protected:
  Facturacion() {
    abrir_caja();
    pan_ = producto("Pan <integral>", 100, 0.2, {{"codigo", "PAN-1"}, {"iva_porcentaje", 15.0}});
    leche_ = producto("Leche", 100, 0.5, {{"codigo", "LEC-2"}});
  }

  // A sale of two lines (15 % and 0 %, their products' rates), as an invoice or a sales note.
  int64_t venta(const std::string& tipo = "FACTURA", double descuento = 0) {
    json p = pedido(json::array({linea(pan_, 2, 10, 15, 1), linea(leche_, 1, 10, 0)}), "EFECTIVO", 0, descuento);
    p["tipo_documento"] = tipo;
    return vender_id(p);
  }

  json emitir(int64_t id, json extra = json::object()) {
    extra["ventaId"] = id;
    return ok("emitir_factura_sri", extra);
  }

  std::string col(int64_t id, const std::string& columna) {
    return sql_text("SELECT COALESCE(" + columna + ", '<null>') FROM ventas WHERE id = " + std::to_string(id));
  }
  int64_t contador(const std::string& tipo = "FACTURA_PRUEBAS", const std::string& pto = "002") {
    return EmisionSriTest::contador(tipo, pto);
  }
  void validar_y_verificar(const std::string& xml) {
    EmisionSriTest::validar_y_verificar(xml, "factura_V2.1.0.xsd", "factura");
  }

  int64_t pan_ = 0, leche_ = 0;
};

TEST_F(Facturacion, VentaRegistradaQuedaAutorizadaConNumeroYFecha) {
  int64_t id = venta("FACTURA", 1.5);
  autorizar_siguiente();
  json r = emitir(id);

  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
  EXPECT_EQ(r["numero_factura"], "001-002-000000001");
  EXPECT_EQ(r["fecha_autorizacion"], kFechaAut);
  EXPECT_EQ(r["mensaje"], "Factura autorizada correctamente");
  const std::string clave = r["clave_acceso"];
  ASSERT_EQ(clave.size(), 49u);
  EXPECT_EQ(clave.substr(23, 1), "1");                      // test environment
  EXPECT_EQ(clave.substr(24, 15), "001002000000001");        // serie and number
  EXPECT_EQ(clave.substr(10, 13), "1790012344001");

  EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(col(id, "tipo_documento"), "FACTURA");
  EXPECT_EQ(col(id, "numero_factura"), "001-002-000000001");
  EXPECT_EQ(col(id, "fecha_autorizacion"), kFechaAut);
  EXPECT_EQ(col(id, "clave_acceso"), clave);
  EXPECT_EQ(contador(), 2);

  // What the authority received: one signed invoice that follows the schema
  // and verifies, with the sale's number, key and the amounts charged.
  ASSERT_EQ(sri_.peticiones_a(kRecepcion), 1u);
  std::string xml = documento_enviado(sri_.peticiones()[0]);
  EXPECT_EQ(col(id, "xml_firmado"), xml);
  validar_y_verificar(xml);
  EXPECT_NE(xml.find("<claveAcceso>" + clave + "</claveAcceso>"), std::string::npos);
  EXPECT_NE(xml.find("<secuencial>000000001</secuencial>"), std::string::npos);
  double total = sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(id));
  EXPECT_NE(xml.find("<importeTotal>" + fmt::format("{:.2f}", total) + "</importeTotal>"), std::string::npos) << xml;
  EXPECT_EQ(clave_consultada(sri_.peticiones()[1]), clave);

  // The emitting user comes from the session; the password never reaches the log.
  std::string log = leer_archivo(dir_.path() / "sri_debug.log");
  EXPECT_NE(log.find("solicitada por ADMINISTRADOR (usuario 1)"), std::string::npos);
  EXPECT_EQ(log.find(kPassword), std::string::npos);
}

// "12.34" in cents, read as decimal text, with no binary double in between.
int64_t centavos_del_texto_de_factura(const std::string& t) {
  const size_t punto = t.find('.');
  EXPECT_NE(punto, std::string::npos) << t;
  EXPECT_EQ(t.size() - punto, 3u) << t;
  return std::stoll(t.substr(0, punto)) * 100 + std::stoll(t.substr(punto + 1));
}

// Every VAT the invoice declares is its base times its rate rounded half up
// on the decimal amount (8.50 at 15 % is 1.28, not the 1.27 of the binary
// 1.2749999...), computed here in whole cents: each line's, and each rate's
// total on the rate's base, whatever its lines' VAT adds up to. Lines sold at
// a shelf price with VAT included take their share of the base that gives
// their rate's amount with VAT back. The invoice's total is the bases plus
// the rates' VAT, what was charged.
TEST_F(Facturacion, CadaIvaDeclaradoEsLaBasePorLaTarifaRedondeadaHaciaArriba) {
  // Each line's rate is its product's.
  const int64_t aceite = producto("Aceite", 100, 5, {{"codigo", "ACE-1"}, {"iva_porcentaje", 15.0}});
  const int64_t cuaderno = producto("Cuaderno", 1000, 1, {{"codigo", "CUA-2"}, {"iva_porcentaje", 15.0}});
  const int64_t leche5 = producto("Leche al 5", 100, 1, {{"iva_porcentaje", 5.0}});
  const int64_t leche12 = producto("Leche al 12", 100, 1, {{"iva_porcentaje", 12.0}});
  const int64_t chicle =
      producto("Chicle", 1000, 0.1, {{"codigo", "CHI-3"}, {"iva_porcentaje", 15.0}, {"incluye_iva", true}});
  json p = pedido(json::array({linea(aceite, 1, 8.50, 15), linea(aceite, 3, 0.95, 15), linea(leche5, 1, 2.10, 5),
                               linea(cuaderno, 100, 2.173913, 15), linea(leche_, 1, 4.50, 0), linea(leche12, 7, 1.65, 12),
                               linea(chicle, 100, 0.304348, 15)}),
                  "EFECTIVO", 500);
  p["tipo_documento"] = "FACTURA";
  const int64_t id = vender_id(p);
  autorizar_siguiente();
  ASSERT_EQ(emitir(id)["exito"], true);
  const std::string xml = documento_enviado(sri_.peticiones()[0]);
  validar_y_verificar(xml);

  const auto lineas = bloques(xml, "impuesto");
  ASSERT_EQ(lineas.size(), 7u);
  std::map<std::string, int64_t> base_de_codigo;
  int64_t bases = 0;
  for (const auto& l : lineas) {
    SCOPED_TRACE(l.at("baseImponible"));
    const int64_t base = centavos_del_texto_de_factura(l.at("baseImponible"));
    const int64_t tarifa = std::stoll(l.at("tarifa"));
    EXPECT_EQ(centavos_del_texto_de_factura(l.at("valor")), (base * tarifa + 50) / 100);
    base_de_codigo[l.at("codigoPorcentaje")] += base;
    bases += base;
  }
  EXPECT_EQ(lineas[0].at("valor"), "1.28");
  EXPECT_EQ(lineas[1].at("valor"), "0.43");
  EXPECT_EQ(lineas[2].at("valor"), "0.11");
  // The shelf lines (250.00 and 35.00) take the base that, with the aceite's
  // 11.35, gives the rate's 298.05 back: 259.17 at 15 % is 38.88.
  EXPECT_EQ(lineas[3].at("baseImponible"), "217.39");
  EXPECT_EQ(lineas[3].at("valor"), "32.61");
  EXPECT_EQ(lineas[6].at("baseImponible"), "30.43");
  EXPECT_EQ(lineas[6].at("valor"), "4.56");
  const auto totales = bloques(xml, "totalImpuesto");
  ASSERT_EQ(totales.size(), 4u);
  int64_t ivas = 0;
  for (const auto& t : totales) {
    SCOPED_TRACE(t.at("codigoPorcentaje"));
    const int64_t base = centavos_del_texto_de_factura(t.at("baseImponible"));
    EXPECT_EQ(base, base_de_codigo[t.at("codigoPorcentaje")]);
    const double tarifa = *tarifa_de_codigo_porcentaje_iva(t.at("codigoPorcentaje"));
    EXPECT_EQ(centavos_del_texto_de_factura(t.at("valor")), a_centavos(de_centavos(base) * tarifa / 100)) << base;
    ivas += centavos_del_texto_de_factura(t.at("valor"));
  }
  EXPECT_EQ(totales[2].at("codigoPorcentaje"), "4");
  EXPECT_EQ(totales[2].at("valor"), "38.88");
  const int64_t total = centavos_del_texto_de_factura(bloques(xml, "infoFactura")[0].at("importeTotal"));
  EXPECT_EQ(total, bases + ivas);
  EXPECT_EQ(ivas, std::llround(sql_num("SELECT iva FROM ventas WHERE id = " + std::to_string(id)) * 100));
  EXPECT_EQ(total, std::llround(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(id)) * 100));
}

TEST_F(Facturacion, CadaRespuestaDelSriQuedaEnLaVenta) {
  struct Caso {
    std::string nombre;
    std::vector<AccionSri> recepcion, autorizacion;
    bool exito;
    std::string estado_resultado, estado_venta, tipo_despues;
    bool xml_guardado, con_fecha;
  };
  const std::string rechazo_msg = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                                  "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
  const Caso casos[] = {
      {"autorizada",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "123", kFechaAut))},
       true, "AUTORIZADO", "AUTORIZADA", "FACTURA", true, true},
      {"en proceso",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", ""))},
       false, "EN_PROCESO", "PENDIENTE", "NOTA_VENTA", true, false},
      {"devuelta",
       {AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "detalle"))},
       {},
       false, "DEVUELTA", "RECHAZADA", "NOTA_VENTA", false, false},
      {"no autorizada",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", rechazo_msg))},
       false, "NO AUTORIZADO", "RECHAZADA", "NOTA_VENTA", false, false},
  };
  int64_t esperado = 1;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const auto& a : c.recepcion) sri_.recepcion(a);
    for (const auto& a : c.autorizacion) sri_.autorizacion(a);
    int64_t id = venta("NOTA_VENTA");
    json r = emitir(id);
    EXPECT_EQ(r["exito"], c.exito);
    EXPECT_EQ(r["estado_sri"], c.estado_resultado);
    EXPECT_EQ(r["numero_autorizacion"].is_null(), !c.exito);
    const std::string numero = fmt::format("001-002-{:09}", esperado);
    EXPECT_EQ(r["numero_factura"], numero);
    EXPECT_EQ(col(id, "estado_sri"), c.estado_venta);
    EXPECT_EQ(col(id, "tipo_documento"), c.tipo_despues);
    EXPECT_EQ(col(id, "clave_acceso"), r["clave_acceso"]);
    EXPECT_EQ(col(id, "xml_firmado") != "<null>", c.xml_guardado);
    EXPECT_EQ(col(id, "fecha_autorizacion") != "<null>", c.con_fecha);
    // Every outcome keeps the number it took; the next sale takes the next one.
    EXPECT_EQ(col(id, "numero_factura"), numero);
    EXPECT_EQ(contador(), ++esperado);
  }
}

// The emission answers "in process" at once; the background poll records
// the authorisation once the authority gives it, and the sales note becomes
// an invoice then.
TEST_F(Facturacion, EnProcesoRespondeAlInstanteYLaConsultaEnFondoRegistraLaAutorizacion) {
  const int64_t id = venta("NOTA_VENTA");
  autorizado_por_la_consulta_en_fondo([&] { return emitir(id); },
                                      [&](const std::string& c) { return col(id, c); }, "numero_factura",
                                      "numero_factura");
  EXPECT_EQ(col(id, "tipo_documento"), "FACTURA");
  EXPECT_EQ(col(id, "fecha_autorizacion"), kFechaAut);
  EXPECT_EQ(contador(), 2);
}

// What the background poll of an invoice left in process ends in.
TEST_F(Facturacion, LaConsultaEnFondoTerminaConLaRespuestaDelSri) {
  const std::string rechazo = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                              "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
  const AccionSri en_proceso = AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", ""));
  struct Caso {
    std::string nombre;
    std::vector<AccionSri> autorizacion;  // what the background polls hear
    bool reintento_antes;                 // the person retries before the poll runs, and it is authorised
    std::string resultado, estado, tipo;
    std::vector<int> esperas;
    std::size_t consultas;  // the background poll's requests
    bool xml_guardado;
  };
  const Caso casos[] = {
      {"no autorizada",
       {AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", rechazo))},
       false, "RECHAZADA", "RECHAZADA", "NOTA_VENTA", {3}, 1, false},
      {"sin respuesta y luego autorizada",
       {AccionSri::cortar(), AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "5", kFechaAut))},
       false, "AUTORIZADA", "AUTORIZADA", "FACTURA", {3, 5}, 2, true},
      {"nunca se resuelve", std::vector<AccionSri>(7, en_proceso), false, "PENDIENTE", "PENDIENTE", "NOTA_VENTA",
       {3, 5, 8, 12, 15, 20, 25}, 7, true},
      {"el reintento se adelanto", {}, true, "AUTORIZADA", "AUTORIZADA", "FACTURA", {3}, 0, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    sri_.autorizacion(en_proceso);
    const int64_t id = venta("NOTA_VENTA");
    const json r = emitir(id);
    ASSERT_EQ(r["estado_sri"], "EN_PROCESO");
    auto fondo = consultas_en_fondo();
    ASSERT_EQ(fondo.size(), 1u);
    if (c.reintento_antes) {
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "9", kFechaAut)));
      EXPECT_EQ(emitir(id)["exito"], true);
    }
    esperas();
    for (const auto& a : c.autorizacion) sri_.autorizacion(a);
    const auto antes = sri_.peticiones().size();
    EXPECT_EQ(completar(std::move(fondo[0])), c.resultado);
    EXPECT_EQ(esperas(), c.esperas);
    EXPECT_EQ(sri_.peticiones().size(), antes + c.consultas);
    EXPECT_EQ(col(id, "estado_sri"), c.estado);
    EXPECT_EQ(col(id, "tipo_documento"), c.tipo);
    EXPECT_EQ(col(id, "clave_acceso"), r["clave_acceso"]);
    EXPECT_EQ(col(id, "xml_firmado") != "<null>", c.xml_guardado);
    EXPECT_TRUE(consultas_en_fondo().empty());
  }
}

// While the authority decides on an invoice, the sale stays as it was sent:
// it is neither voided nor given back (the listing offers neither), and the
// authorisation the background poll brings lands on a sale that still
// stands, which a credit note can then cancel. A reply that never came keeps
// it so too, until an emission asks the authority about its key.
TEST_F(Facturacion, VentaConSuFacturaEnElSriNoSeAnulaNiDevuelveHastaQueResponda) {
  const std::string en_sri_anular =
      "La factura está en proceso en el SRI. Espere la respuesta del SRI (o vuelva a emitirla para consultarla) antes "
      "de anularla.";
  const std::string en_sri_devolver =
      "La factura está en proceso en el SRI. Espere la respuesta del SRI (o vuelva a emitirla para consultarla) antes "
      "de registrar una devolución.";
  auto acciones = [&](int64_t id) {
    for (const auto& v : ok("listar_ventas_dia", {{"fecha", sql_text("SELECT date(fecha) FROM ventas WHERE id = " +
                                                                     std::to_string(id))}}))
      if (v["id"] == id) return v["acciones"];
    return json();
  };
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  const int64_t id = venta();
  const double esperado = sql_num("SELECT monto_esperado FROM caja WHERE estado = 'ABIERTA'");
  ASSERT_EQ(emitir(id)["estado_sri"], "EN_PROCESO");
  auto fondo = consultas_en_fondo();
  ASSERT_EQ(fondo.size(), 1u);

  const json a = acciones(id);
  EXPECT_EQ(a["anular"], false) << a;
  EXPECT_EQ(a["devolver"], false) << a;
  EXPECT_EQ(a["emitir_sri"], true) << a;  // emitting again asks the authority about its key
  EXPECT_EQ(err("anular_venta", {{"ventaId", id}, {"motivo", "se arrepintió"}}), en_sri_anular);
  EXPECT_EQ(err("crear_devolucion_interna", {{"ventaId", id}, {"motivo", "devuelve"},
                                             {"items", json::array({{{"producto_id", pan_}, {"cantidad", 1}}})}}),
            en_sri_devolver);
  EXPECT_EQ(col(id, "anulada"), "0");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_credito"), 0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_esperado FROM caja WHERE estado = 'ABIERTA'"), esperado);

  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAut)));
  EXPECT_EQ(completar(std::move(fondo[0])), "AUTORIZADA");
  EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(col(id, "anulada"), "0");
  EXPECT_EQ(acciones(id)["nota_credito"], true);
  ok("registrar_nota_credito", {{"nota", {{"venta_id", id}, {"motivo", "devuelve"},
                                          {"items", json::array({{{"producto_id", pan_}, {"cantidad", 2}},
                                                                 {{"producto_id", leche_}, {"cantidad", 1}}})}}}});

  // Returned by the authority: the sale may be voided, and is.
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
  const int64_t devuelta = venta();
  emitir(devuelta);
  EXPECT_EQ(col(devuelta, "estado_sri"), "RECHAZADA");
  EXPECT_EQ(acciones(devuelta)["anular"], true);
  anular(devuelta);

  // The authorisation's reply lost: with the authority until asked again.
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::cortar());
  const int64_t perdida = venta();
  emitir(perdida);
  consultas_en_fondo();
  ASSERT_EQ(col(perdida, "estado_sri"), "PENDIENTE");
  ASSERT_NE(col(perdida, "xml_firmado"), "<null>");
  EXPECT_EQ(err("anular_venta", {{"ventaId", perdida}, {"motivo", "x"}}), en_sri_anular);
}

// A background poll settles only a document that still stands: a sale
// voided while its invoice was with the authority (as an earlier version
// allowed) is never stored as authorised.
TEST_F(Facturacion, LaConsultaEnFondoNoAutorizaUnaVentaAnulada) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  const int64_t id = venta();
  ASSERT_EQ(emitir(id)["estado_sri"], "EN_PROCESO");
  auto fondo = consultas_en_fondo();
  ASSERT_EQ(fondo.size(), 1u);
  sql("UPDATE ventas SET anulada = 1, estado = 'ANULADA' WHERE id = " + std::to_string(id));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAut)));
  EXPECT_EQ(completar(std::move(fondo[0])), "PENDIENTE");
  EXPECT_EQ(col(id, "estado_sri"), "PENDIENTE");
  EXPECT_EQ(col(id, "autorizacion_sri"), "<null>");
}

TEST_F(Facturacion, PendienteConsultaSuClaveAntesDeReenviar) {
  // First emission: received, authorisation never settles.
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  int64_t id = venta();
  json r1 = emitir(id);
  ASSERT_EQ(col(id, "estado_sri"), "PENDIENTE");
  const std::string clave = r1["clave_acceso"], xml = col(id, "xml_firmado");
  const auto antes = sri_.peticiones().size();

  // The authority has authorised it meanwhile: one query, nothing sent.
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "999", kFechaAut)));
  json r2 = emitir(id);
  auto pet = sri_.peticiones();
  ASSERT_EQ(pet.size(), antes + 1);
  EXPECT_EQ(pet.back().ruta, kAutorizacion);
  EXPECT_EQ(clave_consultada(pet.back()), clave);
  EXPECT_EQ(r2["exito"], true);
  EXPECT_EQ(r2["clave_acceso"], clave);
  EXPECT_EQ(r2["numero_factura"], "001-002-000000001");
  EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(col(id, "autorizacion_sri"), "999");
  EXPECT_EQ(col(id, "xml_firmado"), xml);
  EXPECT_EQ(contador(), 2);  // a late authorisation moves no counter

  // Authorised already: nothing goes out, the stored authorisation is the answer.
  json r3 = emitir(id);
  EXPECT_EQ(sri_.peticiones().size(), antes + 1);
  EXPECT_EQ(r3["exito"], true);
  EXPECT_EQ(r3["numero_autorizacion"], "999");
  EXPECT_EQ(r3["fecha_autorizacion"], kFechaAut);
  EXPECT_EQ(r3["clave_acceso"], clave);
  EXPECT_EQ(r3["mensaje"], "Esta venta ya fue autorizada por el SRI (es Factura)");
}

TEST_F(Facturacion, PendienteNoAutorizadoReenviaElMismoDocumento) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  int64_t id = venta("NOTA_VENTA");
  const std::string clave = emitir(id)["clave_acceso"], xml = col(id, "xml_firmado");
  const auto antes = sri_.peticiones().size();

  // The query does not know the key yet; the stored document goes again,
  // byte for byte, and the authority says the key is registered already.
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("43", "CLAVE ACCESO REGISTRADA", "")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAut)));
  json r = emitir(id);
  auto pet = sri_.peticiones();
  ASSERT_EQ(pet.size(), antes + 3);
  EXPECT_EQ(pet[antes].ruta, kAutorizacion);
  EXPECT_EQ(pet[antes + 1].ruta, kRecepcion);
  EXPECT_EQ(documento_enviado(pet[antes + 1]), xml);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["clave_acceso"], clave);
  EXPECT_EQ(col(id, "tipo_documento"), "FACTURA");  // a sales note becomes an invoice once authorised
  EXPECT_EQ(col(id, "numero_factura"), "001-002-000000001");
  EXPECT_EQ(contador(), 2);
}

TEST_F(Facturacion, RespuestaPerdidaGuardaClaveYDocumento) {
  // Received, then the authorisation poll is dropped: the outcome is unknown.
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::cortar());
  int64_t id = venta();
  json r = emitir(id);
  EXPECT_EQ(r["exito"], false);
  EXPECT_EQ(r["estado_sri"], "EN_PROCESO");
  EXPECT_EQ(col(id, "estado_sri"), "PENDIENTE");
  EXPECT_EQ(col(id, "clave_acceso"), r["clave_acceso"]);
  EXPECT_NE(col(id, "xml_firmado"), "<null>");

  // The next emission asks about that same key before anything else.
  const auto antes = sri_.peticiones().size();
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "55", kFechaAut)));
  json r2 = emitir(id);
  EXPECT_EQ(r2["exito"], true);
  EXPECT_EQ(sri_.peticiones().size(), antes + 1);
  EXPECT_EQ(clave_consultada(sri_.peticiones().back()), r["clave_acceso"]);
}

// A reply that is not the authority's answer may come after the authority has
// received the invoice (a proxy's error page, garbage): the sale stays pending
// with its key and signed XML, and the next emission asks about that key
// instead of sending the number again under a new one.
TEST_F(Facturacion, RespuestaIlegibleTrasEnviarQuedaPendienteConSuClave) {
  struct Caso {
    std::string nombre;
    AccionSri respuesta;
  };
  const Caso casos[] = {{"basura con HTTP 200", AccionSri::basura()},
                        {"pagina HTML 502", AccionSri::pagina_html(502)},
                        {"pagina HTML 504", AccionSri::pagina_html(504)}};
  int64_t numero = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    ++numero;
    sri_.recepcion(c.respuesta, 3);
    int64_t id = venta("NOTA_VENTA");
    json r = emitir(id);
    EXPECT_EQ(r["exito"], false);
    EXPECT_EQ(r["estado_sri"], "EN_PROCESO");
    EXPECT_NE(r["mensaje"].get<std::string>().find("Quedo pendiente"), std::string::npos) << r["mensaje"];
    const std::string clave = r["clave_acceso"];
    EXPECT_EQ(col(id, "estado_sri"), "PENDIENTE");
    EXPECT_EQ(col(id, "clave_acceso"), clave);
    EXPECT_EQ(col(id, "xml_firmado"), documento_enviado(sri_.peticiones().back()));
    EXPECT_EQ(col(id, "numero_factura"), fmt::format("001-002-{:09}", numero));

    // The authority did receive it and authorised it under that key.
    const auto antes = sri_.peticiones().size();
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", clave, kFechaAut)));
    json r2 = emitir(id);
    ASSERT_EQ(sri_.peticiones().size(), antes + 1);
    EXPECT_EQ(sri_.peticiones().back().ruta, kAutorizacion);
    EXPECT_EQ(clave_consultada(sri_.peticiones().back()), clave);
    EXPECT_EQ(r2["exito"], true);
    EXPECT_EQ(r2["clave_acceso"], clave);
    EXPECT_EQ(r2["numero_factura"], fmt::format("001-002-{:09}", numero));
    EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
    EXPECT_EQ(contador(), numero + 1);
  }
}

// The number a sale keeps is told by its key's environment digit: in
// production ("2") as in the test environment.
TEST_F(Facturacion, EnProduccionRechazadaOSinRespuestaConservaSuNumero) {
  config("sri_ambiente", "produccion");
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
  int64_t rechazada = venta();
  json r1 = emitir(rechazada);
  ASSERT_EQ(col(rechazada, "estado_sri"), "RECHAZADA");
  EXPECT_EQ(r1["numero_factura"], "001-002-000000001");
  EXPECT_EQ(r1["clave_acceso"].get<std::string>().substr(23, 1), "2");

  autorizar_siguiente();
  EXPECT_EQ(emitir(venta())["numero_factura"], "001-002-000000002");

  // Nobody listens: the sale goes back to its state, keeping its number.
  config("sri_url_produccion", "https://127.0.0.1:1");
  std::string e = err("emitir_factura_sri", {{"ventaId", rechazada}});
  EXPECT_TRUE(e.starts_with("Error al enviar al SRI (recepción): ")) << e;
  EXPECT_EQ(col(rechazada, "estado_sri"), "RECHAZADA");
  EXPECT_EQ(col(rechazada, "numero_factura"), "001-002-000000001");
  config("sri_url_produccion", sri_.url());

  autorizar_siguiente();
  json r2 = emitir(rechazada);
  EXPECT_EQ(r2["exito"], true);
  EXPECT_EQ(r2["numero_factura"], "001-002-000000001");
  EXPECT_NE(r2["clave_acceso"], r1["clave_acceso"]);
  EXPECT_EQ(r2["clave_acceso"].get<std::string>().substr(23, 16), "2001002000000001");
  EXPECT_EQ(contador("FACTURA"), 3);
  EXPECT_EQ(contador("FACTURA_PRUEBAS"), 0);
}

// A number held by a sale whose key cannot be read by position (an empty
// RUC gave a 36-character key, a hand edit left letters) is held in both
// environments: no other invoice takes it, and the counter cannot be set
// back onto it.
TEST_F(Facturacion, NumeroConClaveIlegibleNoSeRepite) {
  const std::string corta = generar_clave_acceso({"16122026", "01", "", "1", "001", "002", "000000001", "1"});
  ASSERT_EQ(corta.size(), 36u);
  std::string con_letras = generar_clave_acceso({"16122026", "01", "1790012344001", "1", "001", "002", "000000001", "1"});
  con_letras.replace(30, 3, "ABC");
  struct Caso {
    std::string nombre, clave, ambiente, contador;
  };
  const Caso casos[] = {
      {"clave corta, pruebas", corta, "pruebas", "FACTURA_PRUEBAS"},
      {"clave corta, produccion", corta, "produccion", "FACTURA"},
      {"clave con letras, pruebas", con_letras, "pruebas", "FACTURA_PRUEBAS"},
      {"clave con letras, produccion", con_letras, "produccion", "FACTURA"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    sql("DELETE FROM secuenciales");
    sql("UPDATE ventas SET numero_factura = NULL, clave_acceso = NULL");
    config("sri_ambiente", c.ambiente);
    int64_t otra = venta();
    sql("UPDATE ventas SET tipo_documento = 'FACTURA', estado_sri = 'AUTORIZADA', numero_factura = "
        "'001-002-000000001', clave_acceso = '" + c.clave + "' WHERE id = " + std::to_string(otra));
    EXPECT_NE(err("actualizar_secuencial", {{"establecimiento", "001"},
                                            {"puntoEmision", "002"},
                                            {"tipoDocumento", c.contador},
                                            {"secuencial", 1}}),
              "");
    autorizar_siguiente();
    int64_t id = venta();
    EXPECT_EQ(emitir(id)["numero_factura"], "001-002-000000002");
    EXPECT_EQ(contador(c.contador), 3);
  }
}

TEST_F(Facturacion, SinRespuestaDelSriLaVentaVuelveASuEstadoYConservaSuNumero) {
  // Nobody listens: the document certainly did not reach the authority.
  config("sri_url_pruebas", "https://127.0.0.1:1");
  int64_t id = venta("NOTA_VENTA");
  std::string e = err("emitir_factura_sri", {{"ventaId", id}});
  EXPECT_TRUE(e.starts_with("Error al enviar al SRI (recepción): ")) << e;
  EXPECT_EQ(col(id, "estado_sri"), "NO_APLICA");
  EXPECT_EQ(col(id, "xml_firmado"), "<null>");
  EXPECT_EQ(col(id, "numero_factura"), "001-002-000000001");
  EXPECT_EQ(contador(), 2);

  // The number is the sale's: the next try keeps it, under a new key.
  const std::string clave_antes = col(id, "clave_acceso");
  config("sri_url_pruebas", sri_.url());
  autorizar_siguiente();
  json r = emitir(id);
  EXPECT_EQ(r["numero_factura"], "001-002-000000001");
  EXPECT_NE(r["clave_acceso"], clave_antes);
  EXPECT_EQ(contador(), 2);
}

TEST_F(Facturacion, RechazadaSeCorrigeConSuMismoNumero) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
  int64_t rechazada = venta();
  json r1 = emitir(rechazada);
  ASSERT_EQ(col(rechazada, "estado_sri"), "RECHAZADA");

  // Another sale meanwhile takes the next number, never the rejected one's.
  autorizar_siguiente();
  int64_t otra = venta();
  EXPECT_EQ(emitir(otra)["numero_factura"], "001-002-000000002");

  autorizar_siguiente();
  json r2 = emitir(rechazada);
  EXPECT_EQ(r2["exito"], true);
  EXPECT_EQ(r2["numero_factura"], "001-002-000000001");
  EXPECT_NE(r2["clave_acceso"], r1["clave_acceso"]);
  EXPECT_EQ(contador(), 3);
}

// A sale is invoiced on the point it was made on, whichever point emits it
// (a till's sale emitted from another till, the points changed meanwhile),
// and an invoice already numbered keeps its number on every later try.
TEST_F(Facturacion, LaFacturaQuedaEnElPuntoDeSuVenta) {
  const int64_t de_002 = venta();
  config("terminal_punto_emision", "005");
  autorizar_siguiente();
  EXPECT_EQ(emitir(de_002)["numero_factura"], "001-002-000000001");
  EXPECT_EQ(contador("FACTURA_PRUEBAS", "002"), 2);

  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
  const int64_t de_005 = venta();
  emitir(de_005);
  ASSERT_EQ(col(de_005, "estado_sri"), "RECHAZADA");
  EXPECT_EQ(col(de_005, "numero_factura"), "001-005-000000001");
  config("terminal_punto_emision", "002");
  autorizar_siguiente();
  json r = emitir(de_005);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["numero_factura"], "001-005-000000001");
  EXPECT_EQ(r["clave_acceso"].get<std::string>().substr(24, 6), "001005");
  EXPECT_EQ(contador("FACTURA_PRUEBAS", "002"), 2);
  EXPECT_EQ(contador("FACTURA_PRUEBAS", "005"), 2);
}

TEST_F(Facturacion, NumeroPorEstablecimientoPuntoYAmbiente) {
  struct Caso {
    std::string nombre, terminal_est, est, terminal_pto, ambiente, tipo, numero, digito;
  };
  const Caso casos[] = {
      {"pruebas, establecimiento de respaldo", "", "001", "002", "pruebas", "FACTURA_PRUEBAS", "001-002-000156789", "1"},
      {"produccion", "001", "009", "002", "produccion", "FACTURA", "001-002-000156789", "2"},
      {"punto de respaldo", "001", "", "", "pruebas", "FACTURA_PRUEBAS", "001-003-000156789", "1"},
      {"mayusculas no es produccion", "001", "", "004", "PRODUCCION", "FACTURA_PRUEBAS", "001-004-000156789", "1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    config("terminal_establecimiento", c.terminal_est);
    config("establecimiento", c.est);
    config("terminal_punto_emision", c.terminal_pto);
    config("punto_emision", "003");
    config("sri_ambiente", c.ambiente);
    const std::string pto = c.numero.substr(4, 3);
    sql("INSERT OR REPLACE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, tipo_documento, "
        "secuencial) VALUES ('001', '" + pto + "', '" + c.tipo + "', 156789)");
    autorizar_siguiente();
    json r = emitir(venta());
    EXPECT_EQ(r["numero_factura"], c.numero);
    EXPECT_EQ(r["clave_acceso"].get<std::string>().substr(23, 1), c.digito);
    EXPECT_EQ(contador(c.tipo, pto), 156790);
  }
  // A sequence of ten digits keeps them all.
  sql("UPDATE secuenciales SET secuencial = 3141592653 WHERE tipo_documento = 'FACTURA_PRUEBAS' AND "
      "punto_emision_codigo = '002'");
  config("sri_ambiente", "pruebas");
  config("terminal_punto_emision", "002");
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "X", "")));
  json r = emitir(venta());
  EXPECT_EQ(r["numero_factura"], "001-002-3141592653");
  EXPECT_EQ(r["clave_acceso"].get<std::string>().substr(24, 16), "0010023141592653");
}

TEST_F(Facturacion, ContadorVueltoAtrasNoRepiteUnNumero) {
  autorizar_siguiente();
  autorizar_siguiente();
  emitir(venta());
  emitir(venta());
  // The settings refuse to set the sequence back over issued numbers...
  EXPECT_NE(err("actualizar_secuencial", {{"establecimiento", "001"},
                                          {"puntoEmision", "002"},
                                          {"tipoDocumento", "FACTURA_PRUEBAS"},
                                          {"secuencial", 1}}),
            "");
  // ...but a hand edit of the database can still do it.
  {
    auto db = ctx_.db->lock();
    db->run(R"(UPDATE secuenciales SET secuencial = 1 WHERE establecimiento_codigo = '001'
               AND punto_emision_codigo = '002' AND tipo_documento = 'FACTURA_PRUEBAS')");
  }
  autorizar_siguiente();
  EXPECT_EQ(emitir(venta())["numero_factura"], "001-002-000000003");
  EXPECT_EQ(contador(), 4);
  // The same numbers of the other environment belong to nobody there.
  config("sri_ambiente", "produccion");
  autorizar_siguiente();
  EXPECT_EQ(emitir(venta())["numero_factura"], "001-002-000000001");
}

TEST_F(Facturacion, EmisionesSimultaneasTomanNumerosDistintos) {
  constexpr int kHilos = 3, kPorHilo = 3, kLote = 4;
  constexpr int kTotal = kHilos * kPorHilo + kLote;
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")), kTotal);
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAut)), kTotal);
  std::vector<int64_t> ventas;
  for (int i = 0; i < kTotal; ++i) ventas.push_back(venta(i % 2 ? "FACTURA" : "NOTA_VENTA"));

  std::vector<std::future<std::vector<std::string>>> hilos;
  for (int h = 0; h < kHilos; ++h)
    hilos.push_back(std::async(std::launch::async, [&, h] {
      std::vector<std::string> numeros;
      for (int k = 0; k < kPorHilo; ++k) {
        auto r = invoke("emitir_factura_sri", {{"ventaId", ventas[h * kPorHilo + k]}});
        numeros.push_back(r ? (*r)["numero_factura"].get<std::string>() : "error: " + r.error().texto());
      }
      return numeros;
    }));
  json lote = json::array();
  for (int k = 0; k < kLote; ++k) lote.push_back(ventas[kHilos * kPorHilo + k]);
  auto r_lote = invoke("emitir_facturas_lote_sri", {{"ventaIds", lote}});

  std::set<std::string> emitidos;
  for (auto& h : hilos)
    for (const auto& n : h.get()) EXPECT_TRUE(emitidos.insert(n).second) << "repetido: " << n;
  ASSERT_TRUE(r_lote) << r_lote.error();
  EXPECT_EQ((*r_lote)["exitosas"], kLote);

  // Every sale holds its own number, and the counter stands right after them.
  std::set<std::string> guardados;
  for (int64_t id : ventas) guardados.insert(col(id, "numero_factura"));
  std::set<std::string> esperados;
  for (int i = 1; i <= kTotal; ++i) esperados.insert(fmt::format("001-002-{:09}", i));
  EXPECT_EQ(guardados, esperados);
  EXPECT_EQ(contador(), kTotal + 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE estado_sri = 'AUTORIZADA'"), kTotal);
}

TEST_F(Facturacion, OtroComandoRespondeMientrasElLoteEsperaAlSri) {
  // The held request must outlast the other commands, however busy the machine.
  ajustar_servicios_sri([](ServiciosSri& s) {
    s.esperar = [](std::chrono::seconds, std::function<void()> seguir) { seguir(); };
    s.limite_envio = std::chrono::seconds(120);
  });
  sri_.recepcion(AccionSri::retener(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAut)));
  autorizar_siguiente();
  int64_t a = venta(), b = venta();
  auto lote = std::async(std::launch::async,
                         [&] { return invoke("emitir_facturas_lote_sri", {{"ventaIds", json::array({a, b})}}); });
  // Wait until the batch's first document is with the (held) authority.
  for (int i = 0; i < 1000 && sri_.peticiones_a(kRecepcion) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(sri_.peticiones_a(kRecepcion), 1u);

  // Other commands, reads and writes, are served while the batch waits.
  auto otro = std::async(std::launch::async, [&] {
    auto r1 = invoke("obtener_config");
    auto r2 = invoke("registrar_venta", {{"venta", pedido(json::array({linea(pan_, 1, 2, 15)}))}});
    return r1.has_value() && r2.has_value();
  });
  ASSERT_EQ(otro.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_TRUE(otro.get());
  EXPECT_EQ(lote.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  sri_.soltar();
  auto r = lote.get();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ((*r)["exitosas"], 2);
}

// A slow authority delays only its own documents. Four emissions whose
// reception the authority holds, more than a handful, leave the workers free:
// a fifth invoice is authorised and another background command answers while
// they wait, and the four end authorised once the authority answers.
TEST_F(Facturacion, UnSriLentoSoloDemoraSusDocumentos) {
  ajustar_servicios_sri([](ServiciosSri& s) {
    s.esperar = [](std::chrono::seconds, std::function<void()> seguir) { seguir(); };
    s.limite_envio = std::chrono::seconds(600);
  });
  constexpr int kRetenidas = 4;
  sri_.recepcion(AccionSri::retener(FakeSri::respuesta_recepcion("RECIBIDA")), kRetenidas);
  std::vector<int64_t> retenidas;
  std::vector<std::future<Result<json>>> esperando;
  for (int i = 0; i < kRetenidas; ++i) {
    retenidas.push_back(venta());
    esperando.push_back(std::async(std::launch::async, [this, id = retenidas.back()] {
      return invoke("emitir_factura_sri", {{"ventaId", id}});
    }));
  }
  ASSERT_TRUE(sri_.esperar_peticiones(kRecepcion, kRetenidas));

  autorizar_siguiente();
  int64_t quinta = venta();
  auto r = std::async(std::launch::async, [&] { return invoke("emitir_factura_sri", {{"ventaId", quinta}}); });
  auto otro = std::async(std::launch::async, [&] { return invoke("procesar_emails_pendientes"); });
  const bool quinta_lista = r.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  const bool otro_listo = otro.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(quinta_lista) << "la quinta factura esperó a las retenidas";
  EXPECT_TRUE(otro_listo) << "otro comando en segundo plano esperó a las retenidas";
  if (quinta_lista) {
    auto v = r.get();
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)["exito"], true);
    EXPECT_EQ(col(quinta, "estado_sri"), "AUTORIZADA");
  }
  if (otro_listo) { EXPECT_TRUE(otro.get()); }
  for (int64_t id : retenidas) EXPECT_EQ(col(id, "estado_sri"), "PENDIENTE");

  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAut)), kRetenidas);
  sri_.soltar();
  for (auto& f : esperando) {
    auto v = f.get();
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)["exito"], true);
  }
  for (int64_t id : retenidas) EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
}

// The pause between two background polls of the authorisation is a
// scheduled step, not a sleeping worker: with four invoices in process whose
// polls are paused (more than a handful) a fifth is authorised, and each
// paused poll goes on, on the process's own background worker, when its pause
// ends and records the authorisation.
TEST_F(Facturacion, LaPausaEntreConsultasNoRetieneTrabajadores) {
  std::mutex mu;
  std::vector<std::pair<int, std::function<void()>>> pausas;
  bool sin_pausas = false;  // set when the test gives up: every pause ends at once
  ajustar_consultas_en_fondo(nullptr);
  ajustar_servicios_sri([&](ServiciosSri& s) {
    s.esperar = [&](std::chrono::seconds d, std::function<void()> seguir) {
      {
        std::lock_guard l(mu);
        if (!sin_pausas) {
          pausas.emplace_back(static_cast<int>(d.count()), std::move(seguir));
          seguir = nullptr;
        }
      }
      if (seguir) seguir();
    };
    s.limite_envio = std::chrono::seconds(60);
    s.limite_consulta = std::chrono::seconds(600);
  });
  constexpr std::size_t kPausadas = 4;
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")), static_cast<int>(kPausadas));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")),
                    static_cast<int>(kPausadas));
  std::vector<int64_t> pausadas;
  for (std::size_t i = 0; i < kPausadas; ++i) pausadas.push_back(venta());
  // Each emission answers without waiting for any pause.
  auto emisiones = std::async(std::launch::async, [&] {
    for (int64_t id : pausadas) EXPECT_EQ(emitir(id)["estado_sri"], "EN_PROCESO");
  });
  if (emisiones.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::vector<std::pair<int, std::function<void()>>> retenidas;
    {
      std::lock_guard l(mu);
      sin_pausas = true;
      retenidas.swap(pausas);
    }
    for (auto& p : retenidas) p.second();
    emisiones.get();
    FAIL() << "las emisiones esperaron una pausa entre consultas";
  }
  emisiones.get();
  {
    // Each paused poll is its invoice's background poll, waiting 3 s.
    std::lock_guard l(mu);
    ASSERT_EQ(pausas.size(), kPausadas);
    for (const auto& p : pausas) EXPECT_EQ(p.first, 3);
  }

  autorizar_siguiente();
  const int64_t quinta = venta();
  EXPECT_EQ(emitir(quinta)["exito"], true);
  EXPECT_EQ(col(quinta, "estado_sri"), "AUTORIZADA");

  // The authority holds its answers until every paused poll has asked: each
  // poll then holds its invoice's turn until it has recorded the answer.
  sri_.autorizacion(AccionSri::retener(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAut)),
                    static_cast<int>(kPausadas));
  const std::size_t consultas = sri_.peticiones_a(kAutorizacion) + kPausadas;
  std::vector<std::pair<int, std::function<void()>>> seguir;
  {
    std::lock_guard l(mu);
    seguir.swap(pausas);
  }
  for (auto& p : seguir) p.second();
  ASSERT_TRUE(sri_.esperar_peticiones(kAutorizacion, consultas));
  std::vector<std::future<Result<json>>> despues;
  for (int64_t id : pausadas)
    despues.push_back(std::async(std::launch::async, [this, id] { return invoke("emitir_factura_sri", {{"ventaId", id}}); }));
  sri_.soltar();
  for (auto& f : despues) {
    auto v = f.get();
    ASSERT_TRUE(v) << v.error();
    EXPECT_EQ((*v)["exito"], true);
    EXPECT_EQ((*v)["mensaje"], "Esta venta ya fue autorizada por el SRI (es Factura)");
  }
  EXPECT_EQ(sri_.peticiones_a(kAutorizacion), consultas);  // what the polls recorded, nothing asked again
  for (int64_t id : pausadas) EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
}

TEST_F(Facturacion, LoteCuentaYEtiquetaCadaVenta) {
  autorizar_siguiente();
  int64_t autorizada = venta();
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  int64_t pendiente = venta();
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
  int64_t rechazada = venta();

  json r = ok("emitir_facturas_lote_sri",
              {{"ventaIds", json::array({autorizada, pendiente, 424242, rechazada, autorizada})},
               {"formaPagoCreditoSri", nullptr}});
  EXPECT_EQ(r["total"], 5);
  EXPECT_EQ(r["exitosas"], 2);  // the second time, the stored authorisation
  EXPECT_EQ(r["pendientes"], 1);
  EXPECT_EQ(r["fallidas"], 2);
  const auto& d = r["detalles"];
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0]["numero"], sql_text("SELECT numero FROM ventas WHERE id = " + std::to_string(autorizada)));
  EXPECT_EQ(d[2], json::parse(R"({"venta_id":424242,"numero":"#424242","exito":false,)"
                              R"("mensaje":"Venta no encontrada","clave_acceso":null})"));
  EXPECT_EQ(d[4]["mensaje"], "Esta venta ya fue autorizada por el SRI (es Factura)");
  EXPECT_EQ(sri_.peticiones_a(kRecepcion), 3u);
}

TEST_F(Facturacion, LoteRechazaListasVaciasOLargasYArgumentosMalFormados) {
  EXPECT_EQ(err("emitir_facturas_lote_sri", {{"ventaIds", json::array()}}), "No hay ventas seleccionadas");
  json cincuenta = json::array(), cincuenta_y_una = json::array();
  for (int i = 0; i < 50; ++i) cincuenta.push_back(900000 + i);
  cincuenta_y_una = cincuenta;
  cincuenta_y_una.push_back(1);
  EXPECT_EQ(err("emitir_facturas_lote_sri", {{"ventaIds", cincuenta_y_una}}),
            "Máximo 50 ventas por lote (recibidas: 51). Procesa en varios lotes.");
  json r = ok("emitir_facturas_lote_sri", {{"ventaIds", cincuenta}});
  EXPECT_EQ(r["total"], 50);
  EXPECT_EQ(r["fallidas"], 50);
  for (const auto& [args, clave] : {std::pair{json{{"ventaId", "12"}}, "ventaId"},
                                    std::pair{json{{"ventaId", 12}, {"formaPagoCreditoSri", 19}}, "formaPagoCreditoSri"},
                                    std::pair{json::object(), "ventaId"}}) {
    std::string e = err("emitir_factura_sri", args);
    EXPECT_NE(e.find(std::string("«") + clave + "»"), std::string::npos) << e;
  }
  EXPECT_TRUE(sri_.peticiones().empty());
}

TEST_F(Facturacion, CodigoDeCreditoDelArgumento) {
  const int64_t ana = cliente_con_credito("Ana");
  for (const auto& [codigo, esperado] : {std::pair{json(nullptr), "20"}, std::pair{json("19"), "19"}}) {
    json p = pedido(json::array({linea(pan_, 1, 10, 15)}), "CREDITO");
    p["tipo_documento"] = "FACTURA";
    p["es_fiado"] = true;
    p["cliente_id"] = ana;
    int64_t id = vender_id(p);
    autorizar_siguiente();
    const auto n = sri_.peticiones().size();
    emitir(id, {{"formaPagoCreditoSri", codigo}});
    std::string xml = documento_enviado(sri_.peticiones()[n]);
    EXPECT_NE(xml.find(std::string("<formaPago>") + esperado + "</formaPago>"), std::string::npos) << xml;
  }
}

TEST_F(Facturacion, LineaSinProductoYDescuentoDeLaVentaLlegan) {
  int64_t id = venta("FACTURA", 2.0);
  const int64_t otra = venta("FACTURA", 2.0);
  // The bread's row is gone: its line is still part of the invoice, under the
  // code and name it was sold with, or as unknown when the line was recorded
  // before sales kept them.
  sql("PRAGMA foreign_keys = OFF; DELETE FROM productos WHERE id = " + std::to_string(pan_) +
      "; PRAGMA foreign_keys = ON;");
  sql("UPDATE venta_detalles SET nombre_producto = NULL, codigo_producto = NULL WHERE venta_id = " +
      std::to_string(id));
  autorizar_siguiente();
  emitir(otra);
  const std::string vendida = documento_enviado(sri_.peticiones()[0]);
  EXPECT_NE(vendida.find("<codigoPrincipal>PAN-1</codigoPrincipal>\n      <descripcion>Pan &lt;integral&gt;</descripcion>"),
            std::string::npos)
      << vendida;
  const auto n = sri_.peticiones().size();
  autorizar_siguiente();
  emitir(id);
  std::string xml = documento_enviado(sri_.peticiones()[n]);
  validar_y_verificar(xml);
  EXPECT_NE(xml.find("<codigoPrincipal>SIN-COD</codigoPrincipal>\n      <descripcion>Producto sin registro</descripcion>"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<codigoPrincipal>LEC-2</codigoPrincipal>"), std::string::npos);
  // 2 x 10 - 1 at 15 % and 10 at 0 %: 19 + 2.85 + 10 = 31.85, less the sale's 2.00.
  EXPECT_NE(xml.find("<importeTotal>29.85</importeTotal>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<codigoPorcentaje>4</codigoPorcentaje>"), std::string::npos);
  EXPECT_NE(xml.find("<codigoPorcentaje>0</codigoPorcentaje>"), std::string::npos);
}

// The texts of every <tag> inside `xml`, in order.
std::vector<std::string> valores(const std::string& xml, const std::string& tag) {
  std::vector<std::string> out;
  const std::string abre = "<" + tag + ">", cierra = "</" + tag + ">";
  for (auto a = xml.find(abre); a != std::string::npos; a = xml.find(abre, a + 1)) {
    auto b = xml.find(cierra, a);
    if (b == std::string::npos) break;
    out.push_back(xml.substr(a + abre.size(), b - a - abre.size()));
  }
  return out;
}

// A delivery guide charged as an invoice stores the amounts its invoice
// states: the guide's discount spread over the lines as a sale spreads it.
TEST_F(Facturacion, GuiaConvertidaGuardaLosImportesDeSuFactura) {
  struct Caso {
    std::string nombre;
    json items;
    double descuento;
    json cambios;  // price overrides at conversion, or null
  };
  const Caso casos[] = {
      {"tarifa 15 y 0 con descuento de la guia", json::array({linea(pan_, 2, 10, 15, 1), linea(leche_, 1, 10, 0)}), 2.0,
       nullptr},
      {"una linea con IVA y precio cambiado al facturar", json::array({linea(pan_, 2, 10, 15)}), 3.77,
       json::array({{{"producto_id", pan_}, {"precio_unitario", 15.37}, {"descuento", 0}}})},
  };
  const int64_t ferreteria = cliente_con_credito("Ferreteria");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json g = pedido(c.items, "EFECTIVO", 0, c.descuento);
    g["cliente_id"] = ferreteria;
    g["tipo_documento"] = "FACTURA";
    const int64_t guia = ok("guardar_guia_remision", {{"venta", g}})["venta"]["id"];
    json args{{"guiaId", guia}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 0}};
    if (!c.cambios.is_null()) args["itemsOverride"] = c.cambios;
    const json v = ok("convertir_guia_a_venta", args)["venta"];
    const int64_t id = v["id"];

    autorizar_siguiente();
    const auto enviadas = sri_.peticiones().size();
    emitir(id);
    ASSERT_GT(sri_.peticiones().size(), enviadas);
    const std::string xml = documento_enviado(sri_.peticiones()[enviadas]);
    validar_y_verificar(xml);

    auto fila = [&](const std::string& columna) {
      return fmt::format("{:.2f}", sql_num("SELECT " + columna + " FROM ventas WHERE id = " + std::to_string(id)));
    };
    const auto a = xml.find("<totalConImpuestos>"), b = xml.find("</totalConImpuestos>");
    ASSERT_NE(a, std::string::npos);
    const std::string totales = xml.substr(a, b - a);
    const auto codigos = valores(totales, "codigoPorcentaje"), bases = valores(totales, "baseImponible"),
               ivas = valores(totales, "valor");
    double base_0 = 0, base_iva = 0, iva = 0;
    for (size_t i = 0; i < codigos.size(); ++i) {
      (codigos[i] == "0" ? base_0 : base_iva) += std::stod(bases[i]);
      iva += std::stod(ivas[i]);
    }
    EXPECT_EQ(fila("subtotal_sin_iva"), fmt::format("{:.2f}", base_0)) << xml;
    EXPECT_EQ(fila("subtotal_con_iva"), fmt::format("{:.2f}", base_iva)) << xml;
    EXPECT_EQ(fila("iva"), fmt::format("{:.2f}", iva)) << xml;
    EXPECT_EQ(fila("subtotal_sin_iva + subtotal_con_iva"), valores(xml, "totalSinImpuestos").at(0));
    EXPECT_EQ(fila("total"), valores(xml, "importeTotal").at(0));
    // Its discount is the guide's; the invoice's is the part of it taken off
    // the bases, plus the lines' own.
    EXPECT_EQ(fila("descuento"), fmt::format("{:.2f}", c.descuento));
    EXPECT_EQ(fila("(SELECT SUM(subtotal + descuento) FROM venta_detalles WHERE venta_id = ventas.id) - "
                   "subtotal_sin_iva - subtotal_con_iva"),
              valores(xml, "totalDescuento").at(0));
    // The reply is the stored row.
    EXPECT_EQ(fmt::format("{:.2f}", v["subtotal_con_iva"].get<double>()), fila("subtotal_con_iva"));
    EXPECT_EQ(fmt::format("{:.2f}", v["descuento"].get<double>()), fila("descuento"));
  }
}

TEST_F(Facturacion, RechazosAntesDeEnviarNoTomanNumero) {
  struct Caso {
    std::string nombre;
    std::function<int64_t()> preparar;
    std::string error;
  };
  const Caso casos[] = {
      {"cotizacion",
       [&] {
         int64_t id = venta();
         sql("UPDATE ventas SET tipo_documento = 'COTIZACION' WHERE id = " + std::to_string(id));
         return id;
       },
       "Tipo de documento 'COTIZACION' no soporta emisión SRI"},
      {"ruc corto",
       [&] {
         ruc_de_antes("179001234500");
         return venta();
       },
       "Configure el RUC del negocio (13 dígitos) antes de emitir facturas"},
      {"ruc con letras",
       [&] {
         ruc_de_antes("17900123450A1");
         return venta();
       },
       "Configure el RUC del negocio (13 dígitos) antes de emitir facturas"},
      {"fecha con barras",
       [&] {
         int64_t id = venta();
         sql("UPDATE ventas SET fecha = '16/12/2026 10:00:00' WHERE id = " + std::to_string(id));
         return id;
       },
       "Formato de fecha inválido: 16/12/2026 10:00:00"},
      {"tarifa sin codigo",
       [&] {
         // A rate the SRI has no code for, as another program stored it on the product.
         const std::string pan = std::to_string(pan_);
         const double antes = sql_num("SELECT iva_porcentaje FROM productos WHERE id = " + pan);
         sql("UPDATE productos SET iva_porcentaje = 7 WHERE id = " + pan);
         json p = pedido(json::array({linea(pan_, 1, 10, 7)}));
         p["tipo_documento"] = "FACTURA";
         const int64_t id = vender_id(p);
         sql("UPDATE productos SET iva_porcentaje = " + std::to_string(antes) + " WHERE id = " + pan);
         return id;
       },
       "Tarifa de IVA de 7% sin código del SRI (producto Pan <integral>)"},
      {"cliente borrado",
       [&] {
         json p = pedido(json::array({linea(pan_, 1, 10, 15)}));
         p["cliente_id"] = cliente("Luis");
         int64_t id = vender_id(p);
         sql("PRAGMA foreign_keys = OFF; DELETE FROM clientes WHERE nombre = 'Luis'; PRAGMA foreign_keys = ON;");
         return id;
       },
       "Cliente no encontrado"},
      {"sin certificado",
       [&] {
         sql("DELETE FROM sri_certificado");
         return venta();
       },
       "No hay certificado digital cargado. Cargue un P12 primero."},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    config("ruc", "1790012344001");
    int64_t id = c.preparar();
    EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", id}}), c.error);
    EXPECT_EQ(col(id, "numero_factura"), "<null>");
    EXPECT_EQ(contador(), 0);
  }
  EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", 777777}}), "Venta no encontrada");
  EXPECT_TRUE(sri_.peticiones().empty());
}

// Only a completed sale that still stands is declared: a draft, a
// quotation, a voided sale or one with goods given back never reaches the
// authority nor takes a number, alone, in a batch, in demonstration mode,
// and the list of sales to send leaves them out.
TEST_F(Facturacion, SoloSeFacturaUnaVentaCompletadaQueSigueEnPie) {
  auto guardada = [&](const char* comando) {
    json p = pedido(json::array({linea(pan_, 1, 10, 15)}));
    p["tipo_documento"] = "FACTURA";
    return ok(comando, {{"venta", p}})["venta"]["id"].get<int64_t>();
  };
  auto anulada = [&](const std::string& tipo) {
    int64_t id = venta(tipo);
    ok("anular_venta", {{"ventaId", id}, {"motivo", "cliente desiste"}});
    return id;
  };
  auto devuelta = [&](json items) {
    int64_t id = venta("NOTA_VENTA");
    ok("crear_devolucion_interna", {{"ventaId", id}, {"motivo", "devuelve"}, {"items", items}});
    return id;
  };
  const std::string kAnulada = "Esta venta está anulada: no se puede emitir su factura electrónica";
  const std::string kDevuelta = "Esta venta tiene una devolución registrada: no se puede emitir su factura electrónica";
  struct Caso {
    std::string nombre;
    std::function<int64_t()> preparar;
    std::string error;
  };
  const Caso casos[] = {
      {"borrador", [&] { return guardada("guardar_borrador"); },
       "Esta venta es un borrador sin cobrar: no se puede emitir su factura electrónica hasta cobrarla"},
      {"cotizacion", [&] { return guardada("guardar_cotizacion"); },
       "Esta venta es una cotización: no se puede emitir factura electrónica de una cotización"},
      {"factura anulada", [&] { return anulada("FACTURA"); }, kAnulada},
      {"nota de venta anulada", [&] { return anulada("NOTA_VENTA"); }, kAnulada},
      {"devuelta entera",
       [&] {
         return devuelta(json::array({{{"producto_id", pan_}, {"cantidad", 2}, {"precio_unitario", 10}},
                                      {{"producto_id", leche_}, {"cantidad", 1}, {"precio_unitario", 10}}}));
       },
       kDevuelta},
      {"devuelta en parte",
       [&] { return devuelta(json::array({{{"producto_id", leche_}, {"cantidad", 1}, {"precio_unitario", 10}}})); },
       kDevuelta},
  };
  const int64_t valida = venta("NOTA_VENTA");
  std::vector<int64_t> ids;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t id = c.preparar();
    ids.push_back(id);
    EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", id}}), c.error);
    const json lote = ok("emitir_facturas_lote_sri", {{"ventaIds", json::array({id})}});
    EXPECT_EQ(lote["fallidas"], 1);
    EXPECT_EQ(lote["detalles"][0]["mensaje"], c.error);
    modo_demo("1");
    EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", id}}), c.error);
    modo_demo("0");
    EXPECT_EQ(col(id, "numero_factura"), "<null>");
    EXPECT_EQ(col(id, "clave_acceso"), "<null>");
  }
  EXPECT_EQ(contador(), 0);
  EXPECT_EQ(contador("FACTURA_PRUEBAS", "002"), 0);
  EXPECT_TRUE(sri_.peticiones().empty());

  const std::string hoy = sql_text("SELECT date('now', 'localtime')");
  for (bool rechazadas : {false, true}) {
    const json lista = ok("listar_ventas_sin_autorizar",
                          {{"fechaDesde", hoy}, {"fechaHasta", hoy}, {"incluirRechazadas", rechazadas}});
    std::vector<int64_t> listadas;
    for (const auto& v : lista) listadas.push_back(v["id"].get<int64_t>());
    EXPECT_EQ(listadas, std::vector<int64_t>{valida}) << lista.dump();
  }
}

// The authority already holds the number under another document (a restored
// backup, a second installation on the same emission point): unless the
// invoice is authorised under its own key, the number is given up for good
// with its attempt kept, and the invoice goes out at once under the next
// free number and a new key; the person is told.
TEST_F(Facturacion, SecuencialRegistradoTomaElSiguienteNumeroLibre) {
  const std::string kAviso =
      "El SRI ya tenía registrado el número 001-002-000000001 con otro comprobante (error 45, secuencial "
      "registrado): quedó descartado y el documento se envió con el número 001-002-000000002. ";
  const int64_t id = venta();
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida("")));
  autorizar_siguiente();
  const json r = emitir(id);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["numero_factura"], "001-002-000000002");
  EXPECT_EQ(r["mensaje"], kAviso + "Factura autorizada correctamente");
  const auto pet = sri_.peticiones();
  ASSERT_EQ(pet.size(), 4u);
  const std::string primera = documento_enviado(pet[0]), segunda = documento_enviado(pet[2]);
  const std::string clave1 = clave_consultada(pet[1]);
  EXPECT_EQ(clave1.substr(24, 15), "001002000000001");
  EXPECT_NE(primera.find("<claveAcceso>" + clave1 + "</claveAcceso>"), std::string::npos);
  EXPECT_NE(r["clave_acceso"], clave1);
  EXPECT_EQ(r["clave_acceso"].get<std::string>().substr(24, 15), "001002000000002");
  EXPECT_NE(segunda.find("<secuencial>000000002</secuencial>"), std::string::npos);
  validar_y_verificar(segunda);
  EXPECT_EQ(col(id, "numero_factura"), "001-002-000000002");
  EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(col(id, "xml_firmado"), segunda);
  EXPECT_EQ(sql_text("SELECT cod_doc || '|' || ambiente || '|' || numero || '|' || tabla || '|' || documento_id || "
                     "'|' || clave_acceso || '|' || mensaje FROM pos_sri_numeros_descartados"),
            fmt::format("01|1|001-002-000000001|ventas|{}|{}|Error 45 - SECUENCIAL REGISTRADO", id, clave1));
  EXPECT_EQ(contador(), 3);

  // A counter set back by hand never hands the given-up number out again.
  sql("UPDATE secuenciales SET secuencial = 1 WHERE tipo_documento = 'FACTURA_PRUEBAS'");
  autorizar_siguiente();
  EXPECT_EQ(emitir(venta())["numero_factura"], "001-002-000000003");

  // The number registered is this invoice's own earlier attempt: authorised
  // as it is, nothing given up.
  const int64_t propia = venta();
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "555", kFechaAut)));
  const json r3 = emitir(propia);
  EXPECT_EQ(r3["exito"], true);
  EXPECT_EQ(r3["numero_factura"], "001-002-000000004");
  EXPECT_EQ(r3["mensaje"], "Factura autorizada correctamente");
  EXPECT_EQ(col(propia, "autorizacion_sri"), "555");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_sri_numeros_descartados"), 1);
}

TEST_F(Facturacion, SinSesionNoSeEmite) {
  int64_t id = venta();
  sin_sesion();
  EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", id}}), "Debe iniciar sesión");
  EXPECT_EQ(err("emitir_facturas_lote_sri", {{"ventaIds", json::array({id})}}), "Debe iniciar sesión");
  EXPECT_TRUE(sri_.peticiones().empty());
  EXPECT_EQ(col(id, "numero_factura"), "<null>");
}

TEST_F(Facturacion, ModoDemoNoFirmaNiEnvia) {
  modo_demo("1");
  config("sri_ambiente", "produccion");
  int64_t id = venta();
  json r = emitir(id);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
  EXPECT_EQ(r["mensaje"], "Factura autorizada correctamente (demo)");
  EXPECT_EQ(r["numero_factura"], "001-002-000000001");
  EXPECT_EQ(r["numero_autorizacion"], r["clave_acceso"]);
  EXPECT_EQ(r["clave_acceso"].get<std::string>().substr(23, 1), "1");  // always the test environment
  EXPECT_EQ(col(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(col(id, "autorizacion_sri"), col(id, "clave_acceso"));
  EXPECT_EQ(col(id, "xml_firmado"), "<null>");
  EXPECT_EQ(contador("FACTURA_PRUEBAS"), 2);
  EXPECT_EQ(contador("FACTURA"), 0);
  EXPECT_TRUE(sri_.peticiones().empty());

  json otra = emitir(id);
  EXPECT_EQ(otra["mensaje"], "Esta factura ya fue autorizada");
  EXPECT_EQ(otra["clave_acceso"], r["clave_acceso"]);
  EXPECT_EQ(contador("FACTURA_PRUEBAS"), 2);
  EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", venta("NOTA_VENTA")}}),
            "Solo se pueden emitir facturas electrónicas");
  for (const char* valor : {"true", " 1", "11"}) {
    modo_demo(valor);
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "X", "")));
    EXPECT_EQ(emitir(venta())["estado_sri"], "DEVUELTA") << valor;
  }
}

// The simulated invoice needs the business's RUC as much as a real one: a
// key without it is not an access key, and its number would be handed out
// again.
TEST_F(Facturacion, ModoDemoSinRucValidoNoEmite) {
  modo_demo("1");
  for (const char* ruc : {"", "179001234500", "17900123450011", "17900123450A1"}) {
    SCOPED_TRACE(std::string("ruc '") + ruc + "'");
    ruc_de_antes(ruc);
    int64_t id = venta();
    const std::string estado = col(id, "estado_sri");
    EXPECT_EQ(err("emitir_factura_sri", {{"ventaId", id}}),
              "Configure el RUC del negocio (13 dígitos) antes de emitir facturas");
    EXPECT_EQ(col(id, "estado_sri"), estado);
    EXPECT_EQ(col(id, "numero_factura"), "<null>");
    EXPECT_EQ(col(id, "clave_acceso"), "<null>");
  }
  EXPECT_EQ(contador(), 0);
  // With the RUC in place, one sale after another takes its own number.
  config("ruc", "1790012344001");
  json a = emitir(venta()), b = emitir(venta());
  EXPECT_EQ(a["numero_factura"], "001-002-000000001");
  EXPECT_EQ(b["numero_factura"], "001-002-000000002");
  EXPECT_EQ(a["clave_acceso"].get<std::string>().size(), 49u);
  EXPECT_TRUE(sri_.peticiones().empty());
}

// A shop has a million sales: numbering and reading a sale go through
// indexes, never through all the sales.
TEST_F(Facturacion, ConsultasDeLaEmisionUsanIndices) {
  struct Caso {
    const char* sql;
    std::string indice;
  };
  const Caso casos[] = {
      {facturacion::kSqlVentaEmision, "USING INTEGER PRIMARY KEY"},
      {facturacion::kSqlLineasFactura, "idx_venta_detalles_venta"},
      {facturacion::kSqlPagosFactura, "idx_pagos_venta_venta"},
      {facturacion::kSqlNumeroDeOtraVenta, "idx_pos_ventas_numero_factura"},
      {facturacion::kSqlVentaFacturable, "idx_pos_notas_credito_venta"},
  };
  for (const auto& c : casos) {
    std::string plan;
    {
      auto db = ctx_.db->lock();
      auto st = db->prepare(std::string("EXPLAIN QUERY PLAN ") + c.sql);
      while (st.step()) plan += st.text(3) + "\n";
    }
    EXPECT_NE(plan.find(c.indice), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN ventas"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN d\n"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN pagos_venta"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

}  // namespace
}  // namespace pos

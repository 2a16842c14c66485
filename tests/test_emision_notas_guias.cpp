// Electronic emission of credit notes and delivery guides through the command
// boundary, against the fake tax authority on 127.0.0.1 and the real signing
// script: the signed documents against their schemas, every outcome the
// authority can give, the resend of a pending document, numbering (also under
// concurrent emissions, and beside the invoices of the same terminal) and the
// simulation of demonstration mode.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <array>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <tuple>

#include "comprobantes/guias.hpp"
#include "comprobantes/notas_credito.hpp"
#include "reglas/acciones_venta.hpp"
#include "pdf/salida.hpp"
#include "platform/retorno_oauth.hpp"
#include "comprobantes/emision_sri.hpp"
#include "reglas/ciclo_documento.hpp"
#include "sri/clave_acceso.hpp"
#include "test_contabilidad_fixture.hpp"
#include "test_emision_fixture.hpp"

namespace pos::test {
namespace {

class EmisionNotasGuias : public EmisionSriTest {
 protected:
  EmisionNotasGuias() {
    abrir_caja();
    // The credit-note schema that checks signatures predates the RIMPE legends.
    config("regimen", "GENERAL");
    martillo_ = producto("Martillo <uña>", 100, 3, {{"codigo", "MAR-1"}, {"iva_porcentaje", 15.0}});
    clavos_ = producto("Clavos", 100, 0.01, {{"unidad_medida", "KG"}});
    producto_actualizado(clavos_, {{"codigo", nullptr}});  // its code cleared on the product's form
    cliente_ = cliente("Constructora Pérez");
    sql("UPDATE clientes SET tipo_identificacion = 'RUC', identificacion = '1790011111001', direccion = 'Calle Sur', "
        "email = 'compras@perez.ec' WHERE id = " + std::to_string(cliente_));
  }

  // A note crediting part of an authorised invoice: one hammer at 15 % and
  // twenty nails at 0 %.
  int64_t nota() {
    json v = pedido(json::array({linea(martillo_, 2, 10, 15, 1), linea(clavos_, 50, 0.1)}));
    v["tipo_documento"] = "FACTURA";
    v["cliente_id"] = cliente_;
    int64_t f = vender_id(v);
    sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', numero_factura = '001-002-000000045' WHERE id = " +
        std::to_string(f));
    json n = ok("registrar_nota_credito",
                json{{"nota", {{"venta_id", f},
                               {"motivo", "Devolución por falla"},
                               {"items", json::array({{{"producto_id", martillo_}, {"cantidad", 1}},
                                                      {{"producto_id", clavos_}, {"cantidad", 20}}})}}}});
    return n["id"].get<int64_t>();
  }

  // A guide of both products with its carrier and transport data.
  int64_t guia() {
    json v = pedido(json::array({linea(martillo_, 3, 10, 15), linea(clavos_, 2.5, 0.1)}));
    v["cliente_id"] = cliente_;
    v["guia_placa"] = "PBC-0123";
    int64_t g = ok("guardar_guia_remision", json{{"venta", v}})["venta"]["id"];
    ok("guia_guardar_datos_sri",
       json{{"guiaId", g},
            {"datos", {{"transportista", "Transportes Andinos & Cía"}, {"ruc_transportista", "0912345678"},
                       {"dir_partida", "Bodega central"}, {"motivo_traslado", "Venta"}}}});
    return g;
  }

  json emitir_nota(int64_t id) { return ok("emitir_nota_credito_sri", {{"ncId", id}}); }
  json emitir_guia(int64_t id) { return ok("emitir_guia_remision_sri", {{"guiaId", id}}); }

  std::string nc(int64_t id, const std::string& col) {
    return sql_text("SELECT COALESCE(" + col + ", '<null>') FROM notas_credito WHERE id = " + std::to_string(id));
  }
  std::string venta(int64_t id, const std::string& col) {
    return sql_text("SELECT COALESCE(" + col + ", '<null>') FROM ventas WHERE id = " + std::to_string(id));
  }

  int64_t martillo_ = 0, clavos_ = 0, cliente_ = 0;
};

// Each kind of document as the tests below drive it.
struct DocumentoEmitible {
  std::string nombre, comando, argumento, tabla, columna_numero, contador, esquema, raiz, mensaje_autorizada;
};
const DocumentoEmitible kNota{"nota de credito",      "emitir_nota_credito_sri",
                 "ncId",                 "notas_credito",
                 "numero_factura_nc",    "NOTA_CREDITO_PRUEBAS",
                 "NotaCredito_V1.1.0.xsd", "notaCredito",
                 "Nota de crédito autorizada correctamente"};
const DocumentoEmitible kGuia{"guia de remision",        "emitir_guia_remision_sri",
                 "guiaId",                  "ventas",
                 "numero_factura",          "GUIA_REMISION_PRUEBAS",
                 "GuiaRemision_V1.1.0.xsd", "guiaRemision",
                 "Guía de remisión autorizada correctamente"};

class PorTipo : public EmisionNotasGuias {
 protected:
  int64_t documento(const DocumentoEmitible& t) { return t.raiz == "notaCredito" ? nota() : guia(); }
  json emitir(const DocumentoEmitible& t, int64_t id) { return ok(t.comando, {{t.argumento, id}}); }
  std::string col(const DocumentoEmitible& t, int64_t id, const std::string& c) {
    return sql_text("SELECT COALESCE(" + c + ", '<null>') FROM " + t.tabla + " WHERE id = " + std::to_string(id));
  }
};

TEST_F(PorTipo, AutorizadoConDocumentoFirmadoQueCumpleElEsquema) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    int64_t id = documento(*t);
    const auto antes = sri_.peticiones().size();
    autorizar_siguiente("999");
    json r = emitir(*t, id);
    EXPECT_EQ(r["exito"], true);
    EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
    EXPECT_EQ(r["mensaje"], t->mensaje_autorizada);
    EXPECT_EQ(r["numero_autorizacion"], "999");
    EXPECT_EQ(r["fecha_autorizacion"], kFechaAutorizacion);
    EXPECT_EQ(r["numero_factura"], "001-002-000000001");
    const std::string clave = r["clave_acceso"];
    ASSERT_EQ(clave.size(), 49u);
    EXPECT_EQ(clave.substr(8, 2), t->raiz == "notaCredito" ? "04" : "06");
    EXPECT_EQ(clave.substr(23, 1), "1");
    EXPECT_EQ(clave.substr(24, 15), "001002000000001");

    EXPECT_EQ(col(*t, id, "estado_sri"), "AUTORIZADA");
    EXPECT_EQ(col(*t, id, "clave_acceso"), clave);
    EXPECT_EQ(col(*t, id, "autorizacion_sri"), "999");
    EXPECT_EQ(col(*t, id, "fecha_autorizacion"), kFechaAutorizacion);
    EXPECT_EQ(col(*t, id, t->columna_numero), "001-002-000000001");
    EXPECT_EQ(contador(t->contador), 2);

    ASSERT_EQ(sri_.peticiones().size(), antes + 2);
    std::string xml = documento_enviado(sri_.peticiones()[antes]);
    EXPECT_EQ(col(*t, id, "xml_firmado"), xml);
    validar_y_verificar(xml, t->esquema, t->raiz);
    EXPECT_NE(xml.find("<claveAcceso>" + clave + "</claveAcceso>"), std::string::npos);
    EXPECT_NE(xml.find("<razonSocial>Comercial Ñandú &amp; Cía.</razonSocial>"), std::string::npos) << xml;

    // Authorised once is authorised for good.
    EXPECT_NE(err(t->comando, {{t->argumento, id}}), "");
    EXPECT_EQ(sri_.peticiones().size(), antes + 2);
  }
}

TEST_F(EmisionNotasGuias, NotaDeCreditoDeclaraLaFacturaYCadaLineaASuTarifa) {
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 1");
  int64_t id = nota();
  autorizar_siguiente();
  emitir_nota(id);
  std::string xml = documento_enviado(sri_.peticiones()[0]);
  for (const char* parte : {"<codDocModificado>01</codDocModificado>",
                            "<numDocModificado>001-002-000000045</numDocModificado>",
                            "<motivo>Devolución por falla</motivo>",
                            "<obligadoContabilidad>SI</obligadoContabilidad>",
                            "<tipoIdentificacionComprador>04</tipoIdentificacionComprador>",
                            "<codigoInterno>MAR-1</codigoInterno>", "<codigoInterno>SIN-COD</codigoInterno>",
                            // 1 x 10 at 15 % (discount credited in proportion) and 20 x 0.10 at 0 %
                            "<codigoPorcentaje>4</codigoPorcentaje>", "<codigoPorcentaje>0</codigoPorcentaje>"})
    EXPECT_NE(xml.find(parte), std::string::npos) << parte << "\n" << xml;
}

// Two lines of 1.10 at 15 % carry 0.17 of VAT each, while their rate's base
// of 2.20 owes 0.33: the note stores the rate's VAT, and the document sent
// declares that same VAT and total, never the lines' sum bent onto a line.
TEST_F(EmisionNotasGuias, NotaDeCreditoDeclaraElIvaQueGuardaSuBasePorLaTarifa) {
  const json al_15 = {{"iva_porcentaje", 15.0}, {"precio_venta", 1.1}};
  int64_t a = producto("Tornillo", 100, 1.1, al_15), b = producto("Tuerca", 100, 1.1, al_15);
  json v = pedido(json::array({linea(a, 1, 1.1, 15), linea(b, 1, 1.1, 15)}));
  v["tipo_documento"] = "FACTURA";
  v["cliente_id"] = cliente_;
  int64_t f = vender_id(v);
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', numero_factura = '001-002-000000046' WHERE id = " +
      std::to_string(f));
  int64_t id = ok("registrar_nota_credito",
                  json{{"nota", {{"venta_id", f},
                                 {"motivo", "Devolución"},
                                 {"items", json::array({{{"producto_id", a}, {"cantidad", 1}},
                                                        {{"producto_id", b}, {"cantidad", 1}}})}}}})["id"]
                   .get<int64_t>();
  EXPECT_EQ(nc(id, "iva"), "0.33");
  EXPECT_EQ(nc(id, "total"), "2.53");
  autorizar_siguiente();
  emitir_nota(id);
  const std::string xml = documento_enviado(sri_.peticiones()[0]);
  validar_y_verificar(xml, kNota.esquema, kNota.raiz);
  for (const char* parte : {"<totalSinImpuestos>2.20</totalSinImpuestos>", "<valorModificacion>2.53</valorModificacion>"})
    EXPECT_NE(xml.find(parte), std::string::npos) << parte << "\n" << xml;
  const auto desde = xml.find("<totalConImpuestos>"), hasta = xml.find("</totalConImpuestos>");
  ASSERT_NE(hasta, std::string::npos) << xml;
  const std::string totales = xml.substr(desde, hasta - desde);
  EXPECT_NE(totales.find("<baseImponible>2.20</baseImponible>"), std::string::npos) << totales;
  EXPECT_NE(totales.find("<valor>0.33</valor>"), std::string::npos) << totales;
}

// A guide sent to the authority says for good what it carries: delivered
// in part, or charged for fewer units, its lines and totals stay the signed
// ones (and so does its printed form, read from them); what was received is
// what left stock and what the sale made of it charges.
TEST_F(EmisionNotasGuias, GuiaAutorizadaNoCambiaSusLineasLoEntregadoQuedaAParte) {
  struct Caso {
    const char* nombre;
    bool entregar;  // delivered in part first, then charged; else charged for fewer while pending
  };
  const Caso casos[] = {{"entregada en parte", true}, {"facturada por menos", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t g = guia();
    autorizar_siguiente();
    ASSERT_EQ(emitir_guia(g)["estado_sri"], "AUTORIZADO");
    ASSERT_EQ(venta(g, "estado_sri"), "AUTORIZADA");
    const auto lineas = [&](int64_t id) {
      return sql_text("SELECT group_concat(cantidad || 'x' || subtotal, ';') FROM (SELECT * FROM venta_detalles "
                      "WHERE venta_id = " + std::to_string(id) + " ORDER BY id)");
    };
    const std::string firmadas = lineas(g);
    const std::string total = venta(g, "total");
    EXPECT_EQ(firmadas, "3.0x30.0;2.5x0.25");
    const double stock = sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(martillo_));
    json conversion = {{"guiaId", g}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 20}};
    if (c.entregar) {
      ok("cambiar_estado_guia", {{"guiaId", g},
                                 {"nuevoEstado", "ENTREGADA"},
                                 {"itemsRecibidos", json::array({{{"producto_id", martillo_}, {"cantidad", 1}},
                                                                 {{"producto_id", clavos_}, {"cantidad", 2.5}}})}});
      EXPECT_EQ(lineas(g), firmadas);
      EXPECT_EQ(venta(g, "total"), total);
    } else {
      conversion["itemsOverride"] = json::array({{{"producto_id", martillo_}, {"precio_unitario", 10}, {"descuento", 0},
                                                  {"cantidad", 1}}});
    }
    const json v = ok("convertir_guia_a_venta", conversion)["venta"];
    // One hammer at 10 + 15 % and the nails: 11.50 + 0.25.
    EXPECT_DOUBLE_EQ(v["total"].get<double>(), 11.75);
    EXPECT_EQ(lineas(v["id"].get<int64_t>()), "1.0x10.0;2.5x0.25");
    EXPECT_EQ(lineas(g), firmadas);
    EXPECT_EQ(venta(g, "total"), total);
    EXPECT_DOUBLE_EQ(sql_num("SELECT stock_actual FROM productos WHERE id = " + std::to_string(martillo_)), stock - 1);
  }
}

TEST_F(EmisionNotasGuias, GuiaDeclaraTransportistaDestinatarioYMercaderia) {
  int64_t id = guia();
  autorizar_siguiente();
  emitir_guia(id);
  std::string xml = documento_enviado(sri_.peticiones()[0]);
  for (const char* parte : {"<razonSocialTransportista>Transportes Andinos &amp; Cía</razonSocialTransportista>",
                            "<rucTransportista>0912345678</rucTransportista>", "<placa>PBC-0123</placa>",
                            "<dirPartida>Bodega central</dirPartida>", "<motivoTraslado>Venta</motivoTraslado>",
                            "<identificacionDestinatario>1790011111001</identificacionDestinatario>",
                            "<dirDestinatario>Calle Sur</dirDestinatario>", "<codigoInterno>MAR-1</codigoInterno>",
                            "<cantidad>2.500000</cantidad>"})
    EXPECT_NE(xml.find(parte), std::string::npos) << parte << "\n" << xml;
}

TEST_F(PorTipo, CadaRespuestaDelSriQuedaEnElDocumento) {
  struct Caso {
    std::string nombre;
    std::vector<AccionSri> recepcion, autorizacion;
    bool exito;
    std::string estado_resultado, estado_guardado, mensaje;
    bool xml_guardado;
  };
  const std::string rechazo = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                              "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
  const Caso casos[] = {
      {"devuelta",
       {AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "falta motivo"))},
       {},
       false, "DEVUELTA", "RECHAZADA", "ARCHIVO NO CUMPLE ESTRUCTURA XML", false},
      {"no autorizada",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", rechazo))},
       false, "NO AUTORIZADO", "RECHAZADA", "ERROR EN DIFERENCIAS", false},
      {"en proceso",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", ""))},
       false, "EN_PROCESO", "PENDIENTE", "", true},
  };
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    int64_t esperado = 1;
    for (const auto& c : casos) {
      SCOPED_TRACE(t->nombre + ": " + c.nombre);
      for (const auto& a : c.recepcion) sri_.recepcion(a);
      for (const auto& a : c.autorizacion) sri_.autorizacion(a);
      int64_t id = documento(*t);
      json r = emitir(*t, id);
      EXPECT_EQ(r["exito"], c.exito);
      EXPECT_EQ(r["estado_sri"], c.estado_resultado);
      EXPECT_TRUE(r["numero_autorizacion"].is_null());
      if (!c.mensaje.empty()) {
        EXPECT_NE(r["mensaje"].get<std::string>().find(c.mensaje), std::string::npos) << r["mensaje"];
      }
      EXPECT_FALSE(r["mensaje"].get<std::string>().empty());
      const std::string numero = fmt::format("001-002-{:09}", esperado);
      EXPECT_EQ(r["numero_factura"], numero);
      EXPECT_EQ(col(*t, id, "estado_sri"), c.estado_guardado);
      EXPECT_EQ(col(*t, id, "clave_acceso"), r["clave_acceso"]);
      EXPECT_EQ(col(*t, id, "xml_firmado") != "<null>", c.xml_guardado);
      // Whatever the outcome the document keeps its number; the next takes the next one.
      EXPECT_EQ(col(*t, id, t->columna_numero), numero);
      EXPECT_EQ(contador(t->contador), ++esperado);
    }
  }
}

// The emission answers "in process" at once; the background poll records
// the authorisation once the authority gives it.
TEST_F(PorTipo, EnProcesoRespondeAlInstanteYLaConsultaEnFondoRegistraLaAutorizacion) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    const int64_t id = documento(*t);
    autorizado_por_la_consulta_en_fondo([&] { return emitir(*t, id); },
                                        [&](const std::string& c) { return col(*t, id, c); }, t->columna_numero,
                                        "numero_factura");
    EXPECT_EQ(col(*t, id, "fecha_autorizacion"), kFechaAutorizacion);
  }
}

// A number the authority holds under another document is given up, with
// its attempt kept, and the document goes out under the next free number.
TEST_F(PorTipo, SecuencialRegistradoTomaElSiguienteNumeroLibre) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    // A note's registration takes its number from the same counter.
    const int64_t base = std::max<int64_t>(contador(t->contador), 1);
    const int64_t id = documento(*t);
    const std::string primero = fmt::format("001-002-{:09}", base), segundo = fmt::format("001-002-{:09}", base + 1);
    const auto antes = sri_.peticiones().size();
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida("")));
    autorizar_siguiente("888");
    const json r = emitir(*t, id);
    EXPECT_EQ(r["exito"], true);
    EXPECT_EQ(r["numero_factura"], segundo);
    EXPECT_EQ(r["mensaje"], "El SRI ya tenía registrado el número " + primero +
                                " con otro comprobante (error 45, secuencial registrado): quedó descartado y el "
                                "documento se envió con el número " + segundo + ". " + t->mensaje_autorizada);
    const auto pet = sri_.peticiones();
    ASSERT_EQ(pet.size(), antes + 4);
    const std::string clave1 = clave_consultada(pet[antes + 1]);
    EXPECT_EQ(clave1.substr(24, 15), fmt::format("001002{:09}", base));
    const std::string xml = documento_enviado(pet[antes + 2]);
    validar_y_verificar(xml, t->esquema, t->raiz);
    EXPECT_NE(xml.find("<claveAcceso>" + r["clave_acceso"].get<std::string>() + "</claveAcceso>"), std::string::npos);
    EXPECT_EQ(col(*t, id, t->columna_numero), segundo);
    EXPECT_EQ(col(*t, id, "estado_sri"), "AUTORIZADA");
    EXPECT_EQ(sql_text("SELECT numero || '|' || tabla || '|' || documento_id || '|' || clave_acceso FROM "
                       "pos_sri_numeros_descartados ORDER BY id DESC LIMIT 1"),
              primero + "|" + t->tabla + "|" + std::to_string(id) + "|" + clave1);
    EXPECT_EQ(contador(t->contador), base + 2);
  }
}

// A document keeps the point it was numbered on: refused at 002 and emitted
// again from 005, it keeps its number; registered at 002 (a note's number, a
// guide's point) and first emitted from 005, it is numbered at 002. The
// counters of 005 stay untouched.
TEST_F(PorTipo, ElDocumentoConservaElPuntoDondeSeNumero) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    config("terminal_punto_emision", "002");
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
    const int64_t rechazado = documento(*t);
    emitir(*t, rechazado);
    const std::string numero = col(*t, rechazado, t->columna_numero);
    ASSERT_EQ(numero.substr(0, 8), "001-002-");
    const int64_t registrado = documento(*t);
    config("terminal_punto_emision", "005");
    autorizar_siguiente();
    EXPECT_EQ(emitir(*t, rechazado)["numero_factura"], numero);
    autorizar_siguiente();
    EXPECT_EQ(emitir(*t, registrado)["numero_factura"].get<std::string>().substr(0, 8), "001-002-");
    EXPECT_EQ(contador(t->contador, "005"), 0);
  }
}

TEST_F(PorTipo, PendienteSeReenviaYSeAutorizaConElMismoNumeroYClave) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    int64_t id = documento(*t);
    json r1 = emitir(*t, id);
    ASSERT_EQ(col(*t, id, "estado_sri"), "PENDIENTE");
    const std::string clave = r1["clave_acceso"], xml = col(*t, id, "xml_firmado");
    const int64_t contador_antes = contador(t->contador);
    const auto antes = sri_.peticiones().size();

    // The key is not known yet: the stored document goes again byte for
    // byte, and is authorised.
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("43", "CLAVE ACCESO REGISTRADA", "")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAutorizacion)));
    json r2 = emitir(*t, id);
    auto pet = sri_.peticiones();
    ASSERT_EQ(pet.size(), antes + 3);
    EXPECT_EQ(pet[antes].ruta, kRutaAutorizacion);
    EXPECT_EQ(clave_consultada(pet[antes]), clave);
    EXPECT_EQ(pet[antes + 1].ruta, kRutaRecepcion);
    EXPECT_EQ(documento_enviado(pet[antes + 1]), xml);
    EXPECT_EQ(r2["exito"], true);
    EXPECT_EQ(r2["clave_acceso"], clave);
    EXPECT_EQ(r2["numero_factura"], r1["numero_factura"]);
    EXPECT_EQ(col(*t, id, "estado_sri"), "AUTORIZADA");
    EXPECT_EQ(col(*t, id, "autorizacion_sri"), "777");
    EXPECT_EQ(col(*t, id, t->columna_numero), r1["numero_factura"]);
    EXPECT_EQ(col(*t, id, "xml_firmado"), xml);
    EXPECT_EQ(contador(t->contador), contador_antes);
  }
}

class ConservaSuNumero : public PorTipo, public ::testing::WithParamInterface<std::string> {};

// In either environment a rejected document, and one the authority never
// heard, keeps its number on the next try; the key's environment digit says
// whose number it is.
TEST_P(ConservaSuNumero, RechazadoOSinRespuestaConservaSuNumeroConClaveNueva) {
  const bool produccion = GetParam() == "produccion";
  const std::string ajuste_url = produccion ? "sri_url_produccion" : "sri_url_pruebas";
  config("sri_ambiente", GetParam());
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    const std::string serie = produccion ? t->contador.substr(0, t->contador.size() - 8) : t->contador;
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
    int64_t rechazado = documento(*t);
    json r1 = emitir(*t, rechazado);
    ASSERT_EQ(col(*t, rechazado, "estado_sri"), "RECHAZADA");
    EXPECT_EQ(r1["clave_acceso"].get<std::string>().substr(23, 1), produccion ? "2" : "1");

    // Another document meanwhile takes the next number, never the rejected one's.
    autorizar_siguiente();
    EXPECT_EQ(emitir(*t, documento(*t))["numero_factura"], "001-002-000000002");

    // Nobody listens: the document goes back to its state, keeping its number.
    config(ajuste_url, "https://127.0.0.1:1");
    std::string e = err(t->comando, {{t->argumento, rechazado}});
    EXPECT_TRUE(e.starts_with("Error al enviar al SRI (recepción): ")) << e;
    EXPECT_EQ(col(*t, rechazado, "estado_sri"), "RECHAZADA");
    EXPECT_EQ(col(*t, rechazado, "xml_firmado"), "<null>");
    EXPECT_EQ(col(*t, rechazado, t->columna_numero), "001-002-000000001");
    config(ajuste_url, sri_.url());

    autorizar_siguiente();
    json r2 = emitir(*t, rechazado);
    EXPECT_EQ(r2["exito"], true);
    EXPECT_EQ(r2["numero_factura"], "001-002-000000001");
    EXPECT_NE(r2["clave_acceso"], r1["clave_acceso"]);
    EXPECT_EQ(r2["clave_acceso"].get<std::string>().substr(23, 16),
              std::string(produccion ? "2" : "1") + "001002000000001");
    EXPECT_EQ(contador(serie), 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Ambientes, ConservaSuNumero, ::testing::Values("pruebas", "produccion"));

// A reply that is not the authority's answer (an error page, garbage) may
// come after the document arrived: it stays pending with its key and signed
// XML, and the next emission asks about that key first.
TEST_F(PorTipo, RespuestaIlegibleTrasEnviarQuedaPendienteConSuClave) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    for (const auto& [nombre, respuesta] :
         {std::pair{"pagina HTML 502", AccionSri::pagina_html()}, std::pair{"basura con 200", AccionSri::basura()}}) {
      SCOPED_TRACE(t->nombre + ": " + nombre);
      sri_.recepcion(respuesta, 3);
      int64_t id = documento(*t);
      json r1 = emitir(*t, id);
      EXPECT_EQ(r1["exito"], false);
      EXPECT_EQ(r1["estado_sri"], "EN_PROCESO");
      const std::string clave = r1["clave_acceso"];
      EXPECT_EQ(col(*t, id, "estado_sri"), "PENDIENTE");
      EXPECT_EQ(col(*t, id, "clave_acceso"), clave);
      EXPECT_EQ(col(*t, id, "xml_firmado"), documento_enviado(sri_.peticiones().back()));
      const int64_t contador_antes = contador(t->contador);

      const auto antes = sri_.peticiones().size();
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", clave, kFechaAutorizacion)));
      json r2 = emitir(*t, id);
      ASSERT_EQ(sri_.peticiones().size(), antes + 1);
      EXPECT_EQ(clave_consultada(sri_.peticiones().back()), clave);
      EXPECT_EQ(r2["exito"], true);
      EXPECT_EQ(r2["clave_acceso"], clave);
      EXPECT_EQ(r2["numero_factura"], r1["numero_factura"]);
      EXPECT_EQ(col(*t, id, "estado_sri"), "AUTORIZADA");
      EXPECT_EQ(contador(t->contador), contador_antes);
    }
  }
}

// A number held by a document whose key cannot be read by position (made
// without the business's RUC) is held in both environments.
TEST_F(PorTipo, NumeroConClaveIlegibleNoSeRepite) {
  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    SCOPED_TRACE(t->nombre);
    const std::string cod = t->raiz == "notaCredito" ? "04" : "06";
    const std::string corta = generar_clave_acceso({"16122026", cod, "", "1", "001", "002", "000000001", "1"});
    int64_t otro = documento(*t);
    sql("UPDATE " + t->tabla + " SET estado_sri = 'AUTORIZADA', " + t->columna_numero + " = '001-002-000000001', " +
        "clave_acceso = '" + corta + "' WHERE id = " + std::to_string(otro));
    autorizar_siguiente();
    EXPECT_EQ(emitir(*t, documento(*t))["numero_factura"], "001-002-000000002");
  }
}

TEST_F(PorTipo, EmisionesSimultaneasTomanNumerosDistintos) {
  constexpr int kHilos = 3, kPorHilo = 3;
  constexpr int kTotal = 2 * kHilos * kPorHilo;
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")), kTotal);
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAutorizacion)),
                    kTotal);
  // Notes and guides of one terminal, emitted side by side from several threads.
  std::vector<std::pair<const DocumentoEmitible*, int64_t>> docs;
  for (int i = 0; i < kTotal; ++i) {
    const DocumentoEmitible* t = i % 2 ? &kNota : &kGuia;
    docs.emplace_back(t, documento(*t));
  }
  std::vector<std::future<std::vector<std::string>>> hilos;
  for (int h = 0; h < 2 * kHilos; ++h)
    hilos.push_back(std::async(std::launch::async, [&, h] {
      std::vector<std::string> numeros;
      for (int k = 0; k < kPorHilo; ++k) {
        auto [t, id] = docs[h * kPorHilo + k];
        auto r = invoke(t->comando, {{t->argumento, id}});
        numeros.push_back(t->nombre + " " + (r ? (*r)["numero_factura"].get<std::string>() : "error: " + r.error().texto()));
      }
      return numeros;
    }));
  std::set<std::string> emitidos;
  for (auto& h : hilos)
    for (const auto& n : h.get()) EXPECT_TRUE(emitidos.insert(n).second) << "repetido: " << n;

  for (const DocumentoEmitible* t : {&kNota, &kGuia}) {
    std::set<std::string> guardados, esperados;
    for (auto [tipo, id] : docs)
      if (tipo == t) guardados.insert(col(*t, id, t->columna_numero));
    for (int i = 1; i <= kTotal / 2; ++i) esperados.insert(fmt::format("001-002-{:09}", i));
    EXPECT_EQ(guardados, esperados) << t->nombre;
    EXPECT_EQ(contador(t->contador), kTotal / 2 + 1) << t->nombre;
  }
}

TEST_F(EmisionNotasGuias, FacturaYGuiaNumeranCadaUnaEnSuSerie) {
  // An invoice and a guide of the same terminal both take number 1 of their
  // own serie: an invoice number does not hold a guide number back.
  json v = pedido(json::array({linea(martillo_, 1, 10, 15)}));
  v["tipo_documento"] = "FACTURA";
  int64_t f = vender_id(v);
  autorizar_siguiente();
  EXPECT_EQ(ok("emitir_factura_sri", {{"ventaId", f}})["numero_factura"], "001-002-000000001");
  int64_t g = guia();
  autorizar_siguiente();
  EXPECT_EQ(emitir_guia(g)["numero_factura"], "001-002-000000001");
  int64_t f2 = vender_id(v);
  autorizar_siguiente();
  EXPECT_EQ(ok("emitir_factura_sri", {{"ventaId", f2}})["numero_factura"], "001-002-000000002");
  EXPECT_EQ(contador("FACTURA_PRUEBAS"), 3);
  EXPECT_EQ(contador("GUIA_REMISION_PRUEBAS"), 2);
  // The settings still refuse to set the guide counter back over its number.
  EXPECT_NE(err("actualizar_secuencial", {{"establecimiento", "001"},
                                          {"puntoEmision", "002"},
                                          {"tipoDocumento", "GUIA_REMISION_PRUEBAS"},
                                          {"secuencial", 1}}),
            "");
}

// An internal return never spends a number of the electronic credit-note
// serie: it takes its own ("DEV-"), so the next electronic note is shown
// and authorised under one and the same number, in either environment.
TEST_F(EmisionNotasGuias, DevolucionInternaTieneSuPropiaSerie) {
  for (const std::string ambiente : {"pruebas", "produccion"}) {
    SCOPED_TRACE(ambiente);
    config("sri_ambiente", ambiente);
    config("terminal_punto_emision", ambiente == "pruebas" ? "002" : "004");
    const std::string pto = ambiente == "pruebas" ? "002" : "004";
    const int64_t primera = nota();
    autorizar_siguiente();
    ASSERT_EQ(emitir_nota(primera)["exito"], true);
    EXPECT_EQ(nc(primera, "numero"), "001-" + pto + "-000000001");
    EXPECT_EQ(nc(primera, "numero_factura_nc"), "001-" + pto + "-000000001");

    const int64_t nv = vender_id(pedido(json::array({linea(martillo_, 2, 10, 15)})));
    const int64_t devolucion = devolver(nv, martillo_, 1);
    EXPECT_EQ(nc(devolucion, "numero"), "DEV-001-" + pto + "-000000001");
    EXPECT_EQ(contador("DEVOLUCION", pto), 2);
    EXPECT_EQ(contador(ambiente == "pruebas" ? "NOTA_CREDITO_PRUEBAS" : "NOTA_CREDITO", pto), 2);

    const int64_t segunda = nota();
    autorizar_siguiente();
    const json r = emitir_nota(segunda);
    ASSERT_EQ(r["exito"], true);
    EXPECT_EQ(nc(segunda, "numero"), "001-" + pto + "-000000002");
    EXPECT_EQ(r["numero_factura"], "001-" + pto + "-000000002");
    EXPECT_EQ(nc(segunda, "numero_factura_nc"), "001-" + pto + "-000000002");
    // Every number of the serie is on one document only.
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_credito WHERE numero = '001-" + pto +
                      "-000000002' OR numero_factura_nc = '001-" + pto + "-000000002'"),
              1);
  }
}

// A delivery guide whose document is with the authority is not voided until
// the authority answers; the answer then lands on the guide.
TEST_F(EmisionNotasGuias, GuiaEnElSriNoSeAnulaHastaQueResponda) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  const int64_t g = guia();
  ASSERT_EQ(emitir_guia(g)["estado_sri"], "EN_PROCESO");
  auto fondo = consultas_en_fondo();
  ASSERT_EQ(fondo.size(), 1u);
  EXPECT_EQ(err("anular_venta", {{"ventaId", g}, {"motivo", "no sale el camión"}}),
            "La guía de remisión está en proceso en el SRI. Espere la respuesta del SRI (o vuelva a emitirla para "
            "consultarla) antes de anularla.");
  EXPECT_EQ(venta(g, "anulada"), "0");
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "999", kFechaAutorizacion)));
  EXPECT_EQ(completar(std::move(fondo[0])), "AUTORIZADA");
  EXPECT_EQ(venta(g, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(venta(g, "anulada"), "0");
}

// The guides' list says whether each guide can be sent to the SRI, and the
// emission accepts exactly the guides the list offers.
TEST_F(EmisionNotasGuias, EmitirAlSriSegunLoQueOfreceElListado) {
  struct Caso {
    const char* estado;
    const char* estado_sri;
    int anulada;
    bool emitir;
  } casos[] = {
      {"PENDIENTE", "NO_APLICA", 0, true},  {"ENTREGADA", "RECHAZADA", 0, true},
      {"FACTURADA", "PENDIENTE", 0, true},  {"RECHAZADA", "DEVUELTA", 0, true},
      {"PENDIENTE", "EN_PROCESO", 0, true}, {"ENTREGADA", "AUTORIZADA", 0, false},
      {"ANULADA", "NO_APLICA", 0, false},   {"PENDIENTE", "NO_APLICA", 1, false},
  };
  std::map<int64_t, const Caso*> por_id;
  for (const auto& c : casos) {
    const int64_t g = guia();
    sql(fmt::format("UPDATE ventas SET estado = '{}', estado_sri = '{}', anulada = {} WHERE id = {}", c.estado,
                    c.estado_sri, c.anulada, g));
    por_id[g] = &c;
  }
  for (const auto& v : ok("listar_guias_remision")) {
    const auto c = por_id.find(v["id"].get<int64_t>());
    ASSERT_NE(c, por_id.end());
    EXPECT_EQ(v["acciones"]["emitir_sri"], c->second->emitir) << c->second->estado << " " << c->second->estado_sri;
  }
  for (const auto& [id, c] : por_id) {
    SCOPED_TRACE(std::string(c->estado) + " " + c->estado_sri + " anulada=" + std::to_string(c->anulada));
    auto r = invoke("emitir_guia_remision_sri", {{"guiaId", id}});
    EXPECT_EQ(r.has_value(), c->emitir) << (r ? std::string() : r.error().texto());
  }
  // A sale is no guide: nothing of it is sent as one.
  EXPECT_FALSE(reglas::acciones_guia({.tipo_documento = "FACTURA", .tipo_estado = "COMPLETADA", .estado = "COMPLETADA"})
                   .emitir_sri);
}

TEST_F(EmisionNotasGuias, NotaEnProduccionUsaSuNumeroDeRegistro) {
  config("sri_ambiente", "produccion");
  int64_t a = nota();
  EXPECT_EQ(nc(a, "numero"), "001-002-000000001");
  EXPECT_EQ(contador("NOTA_CREDITO"), 2);
  // Registration took the number from the production serie: the emission
  // keeps it and takes no other.
  autorizar_siguiente();
  json r = emitir_nota(a);
  EXPECT_EQ(r["numero_factura"], "001-002-000000001");
  EXPECT_EQ(r["clave_acceso"].get<std::string>().substr(23, 16), "2001002000000001");
  EXPECT_EQ(nc(a, "numero_factura_nc"), "001-002-000000001");
  EXPECT_EQ(contador("NOTA_CREDITO"), 2);

  // Emitted from another emission point, a note keeps the point and number
  // it was registered with; that point's own notes start their serie.
  int64_t b = nota();
  EXPECT_EQ(nc(b, "numero"), "001-002-000000002");
  config("terminal_punto_emision", "003");
  autorizar_siguiente();
  EXPECT_EQ(emitir_nota(b)["numero_factura"], "001-002-000000002");
  EXPECT_EQ(contador("NOTA_CREDITO", "003"), 0);
  EXPECT_EQ(nc(nota(), "numero"), "001-003-000000001");
}

// In the test environment a note lists the number it is authorised with,
// taken from the test counter when it is registered; the production counter
// is left alone, and no number is on two notes, whatever the counters held
// (the production one ahead of the test one) or the authority answered.
TEST_F(EmisionNotasGuias, EnPruebasCadaNotaMuestraElNumeroConQueSeAutorizo) {
  config("sri_ambiente", "pruebas");
  auto poner = [&](const char* tipo, int64_t n) {
    sql(fmt::format("INSERT OR REPLACE INTO secuenciales (establecimiento_codigo, punto_emision_codigo, "
                    "tipo_documento, secuencial) VALUES ('001', '002', '{}', {})",
                    tipo, n));
  };
  poner("NOTA_CREDITO", 3);
  poner("NOTA_CREDITO_PRUEBAS", 2);
  std::vector<int64_t> notas;
  for (int i = 0; i < 3; ++i) notas.push_back(nota());
  EXPECT_EQ(nc(notas[0], "numero"), "001-002-000000002");
  // The authority answers each in turn: authorised, number already
  // registered under another document, then authorised.
  autorizar_siguiente();
  emitir_nota(notas[0]);
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida("")));
  autorizar_siguiente("888");
  emitir_nota(notas[1]);
  autorizar_siguiente();
  emitir_nota(notas[2]);
  std::set<std::string> vistos;
  for (int64_t id : notas) {
    SCOPED_TRACE(id);
    EXPECT_EQ(nc(id, "estado_sri"), "AUTORIZADA");
    const std::string numero = nc(id, "numero");
    EXPECT_EQ(numero, nc(id, "numero_factura_nc"));
    EXPECT_EQ(nc(id, "clave_acceso").substr(24, 15), "001002" + numero.substr(8));
    EXPECT_TRUE(vistos.insert(numero).second) << numero << " en dos notas";
  }
  EXPECT_EQ(nc(notas[1], "numero"), "001-002-000000005");
  EXPECT_EQ(contador("NOTA_CREDITO"), 3);
  EXPECT_EQ(contador("NOTA_CREDITO_PRUEBAS"), 6);
}

TEST_F(EmisionNotasGuias, RechazosAntesDeEnviarNoTomanNumero) {
  struct Caso {
    std::string nombre;
    std::function<json()> preparar;
    std::string error;
  };
  const Caso casos[] = {
      {"nota inexistente", [] { return json{{"ncId", 777777}}; },
       "Nota de crédito no encontrada"},
      {"nota sin certificado",
       [&] {
         int64_t id = nota();
         sql("DELETE FROM sri_certificado");
         return json{{"ncId", id}};
       },
       "No hay certificado digital cargado."},
      {"nota con ruc corto",
       [&] {
         ruc_de_antes("179001234500");
         return json{{"ncId", nota()}};
       },
       "Configure el RUC del negocio antes de emitir notas de crédito"},
      {"nota con tarifa sin codigo",
       [&] {
         int64_t id = nota();
         sql("UPDATE nota_credito_detalles SET iva_porcentaje = 7 WHERE nota_credito_id = " + std::to_string(id));
         return json{{"ncId", id}};
       },
       "Tarifa de IVA de 7% sin código del SRI (producto Martillo <uña>)"},
      {"venta que no es guia",
       [&] { return json{{"guiaId", vender_id(pedido(json::array({linea(martillo_, 1, 10, 15)})))}}; },
       "Este documento no es una guía de remisión"},
      {"guia inexistente", [] { return json{{"guiaId", 888888}}; }, "Guía no encontrada"},
      {"guia sin transportista",
       [&] {
         int64_t g = guia();
         sql("UPDATE ventas SET guia_transportista = '  ' WHERE id = " + std::to_string(g));
         return json{{"guiaId", g}};
       },
       "Falta el transportista (razón social e identificación) en la guía"},
      {"guia sin partida",
       [&] {
         int64_t g = guia();
         sql("UPDATE ventas SET guia_dir_partida = NULL WHERE id = " + std::to_string(g));
         return json{{"guiaId", g}};
       },
       "Falta la dirección de partida en la guía"},
      {"guia sin motivo",
       [&] {
         int64_t g = guia();
         sql("UPDATE ventas SET guia_motivo_traslado = '' WHERE id = " + std::to_string(g));
         return json{{"guiaId", g}};
       },
       "Falta el motivo del traslado en la guía"},
      {"guia con ruc de 14",
       [&] {
         ruc_de_antes("1790012344001 ");
         return json{{"guiaId", guia()}};
       },
       "Configure el RUC del negocio (13 dígitos) antes de emitir guías"},
      {"guia sin direccion de destino",
       [&] {
         int64_t g = guia();
         sql("UPDATE clientes SET direccion = ' ' WHERE id = " + std::to_string(cliente_));
         sql("UPDATE ventas SET guia_direccion_destino = NULL WHERE id = " + std::to_string(g));
         return json{{"guiaId", g}};
       },
       "Falta la dirección de destino en la guía: escríbala en los datos de la guía o en la ficha del cliente y "
       "vuelva a emitirla"},
      {"guia sin placa",
       [&] {
         int64_t g = guia();
         sql("UPDATE ventas SET guia_placa = '' WHERE id = " + std::to_string(g));
         return json{{"guiaId", g}};
       },
       "Falta la placa del vehículo en la guía: escríbala en los datos de la guía y vuelva a emitirla"},
      {"guia anulada",
       [&] {
         int64_t g = guia();
         ok("anular_venta", {{"ventaId", g}, {"motivo", "no sale"}});
         return json{{"guiaId", g}};
       },
       "Esta guía está anulada: no se puede emitir al SRI"},
      {"guia anulada en modo demo",
       [&] {
         int64_t g = guia();
         ok("anular_venta", {{"ventaId", g}, {"motivo", "no sale"}});
         modo_demo("1");
         return json{{"guiaId", g}};
       },
       "Esta guía está anulada: no se puede emitir al SRI"},
      {"guia sin productos",
       [&] {
         int64_t g = guia();
         sql("DELETE FROM venta_detalles WHERE venta_id = " + std::to_string(g));
         return json{{"guiaId", g}};
       },
       "La guía no tiene productos para transportar"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    config("ruc", "1790012344001");
    modo_demo("0");
    sql("UPDATE clientes SET direccion = 'Calle Sur' WHERE id = " + std::to_string(cliente_));
    ok("cargar_certificado_sri", {{"archivo", subir_archivo(cert_->p12)}, {"password", kPasswordCertificado}});
    json args = c.preparar();
    const std::string comando = args.contains("ncId") ? "emitir_nota_credito_sri" : "emitir_guia_remision_sri";
    EXPECT_EQ(err(comando, args), c.error);
  }
  // The notes took their numbers when they were registered, from the
  // counter their emission uses; the refused emissions took none more.
  EXPECT_EQ(contador("NOTA_CREDITO_PRUEBAS"), sql_int("SELECT COUNT(*) FROM notas_credito") + 1);
  EXPECT_EQ(contador("GUIA_REMISION_PRUEBAS"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM notas_credito WHERE numero_factura_nc IS NOT NULL"), 0);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE clave_acceso IS NOT NULL"), 0);
  EXPECT_TRUE(sri_.peticiones().empty());
  for (const auto& [comando, args, clave] :
       {std::tuple{"emitir_nota_credito_sri", json{{"ncId", "12"}}, "ncId"},
        std::tuple{"emitir_guia_remision_sri", json::object(), "guiaId"}}) {
    std::string e = err(comando, args);
    EXPECT_NE(e.find(std::string("«") + clave + "»"), std::string::npos) << e;
  }
}

TEST_F(EmisionNotasGuias, ModoDemoSimulaLaNotaSinContactarAlSri) {
  modo_demo("1");
  config("sri_ambiente", "produccion");
  int64_t id = nota();
  json r = emitir_nota(id);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
  EXPECT_EQ(r["mensaje"], "Nota de crédito autorizada correctamente (demo)");
  EXPECT_EQ(r["numero_factura"], "001-002-000000001");
  EXPECT_EQ(r["numero_autorizacion"], r["clave_acceso"]);
  EXPECT_FALSE(r["fecha_autorizacion"].is_null());
  const std::string clave = r["clave_acceso"];
  EXPECT_EQ(clave.substr(23, 1), "1");  // always the test environment
  EXPECT_EQ(clave.substr(8, 2), "04");
  EXPECT_EQ(nc(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(nc(id, "autorizacion_sri"), clave);
  EXPECT_EQ(nc(id, "numero_factura_nc"), "001-002-000000001");
  EXPECT_EQ(nc(id, "xml_firmado"), "<null>");
  EXPECT_EQ(contador("NOTA_CREDITO_PRUEBAS"), 2);
  EXPECT_EQ(err("emitir_nota_credito_sri", {{"ncId", id}}), "Esta nota de crédito ya fue autorizada");
  EXPECT_EQ(contador("NOTA_CREDITO_PRUEBAS"), 2);
  EXPECT_TRUE(sri_.peticiones().empty());

  // Without a RUC of thirteen digits the note is not simulated either, and
  // takes no number.
  const int64_t sin_ruc = nota();
  for (const char* ruc : {"", "179001234500", "17900123450A1"}) {
    ruc_de_antes(ruc);
    EXPECT_EQ(err("emitir_nota_credito_sri", {{"ncId", sin_ruc}}),
              "Configure el RUC del negocio antes de emitir notas de crédito")
        << ruc;
  }
  EXPECT_EQ(nc(sin_ruc, "numero_factura_nc"), "<null>");
  EXPECT_EQ(nc(sin_ruc, "clave_acceso"), "<null>");
  // Only its registration's number, the one its emission will keep.
  EXPECT_EQ(nc(sin_ruc, "numero"), "001-002-000000002");
  EXPECT_EQ(contador("NOTA_CREDITO_PRUEBAS"), 3);
  config("ruc", "1790012344001");

  // Only exactly "1" is demonstration mode.
  for (const char* valor : {"true", " 1", "0"}) {
    modo_demo(valor);
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "X", "")));
    EXPECT_EQ(emitir_nota(nota())["estado_sri"], "DEVUELTA") << valor;
  }
}

// A shop has a million sales: the number checks go through indexes.
TEST_F(EmisionNotasGuias, ComprobacionesDeNumeroUsanIndices) {
  struct Caso {
    const char* sql;
    std::string indice;
  };
  const Caso casos[] = {
      {kSqlNumeroDeOtraNota, "idx_pos_notas_credito_numero_nc"},
      {kSqlNumeroDeNotaRegistrada, "idx_pos_notas_credito_numero_nc"},
      {guias::kSqlNumeroDeOtraGuia, "idx_pos_ventas_numero_factura"},
  };
  for (const auto& c : casos) {
    std::string plan;
    {
      auto db = ctx_.db->lock();
      auto st = db->prepare(std::string("EXPLAIN QUERY PLAN ") + c.sql);
      while (st.step()) plan += st.text(3) + "\n";
    }
    EXPECT_NE(plan.find(c.indice), std::string::npos) << c.sql << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN notas_credito"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("SCAN ventas"), std::string::npos) << plan;
  }
}


// ---------------------------------------------------------------- the life of every kind of document

// Every kind of document the business issues, driven through its own
// commands: created ready to go, sent to the fake authority under each
// answer it can give, and then asked each event the kind has a command for.
// What every command allows, and every `acciones` reply offers, is what the
// one table of a document's life says for the state the answer left.
class CicloDocumentos : public ConRetenciones<EmisionNotasGuias> {
 protected:
  using Evento = reglas::Evento;
  using Estado = reglas::EstadoCiclo;

  // What a document of a kind is known by: its row, and for a voucher its purchase.
  struct Doc {
    int64_t id = 0;
    int64_t compra = 0;
  };
  // One command a driver calls, by the name the registry knows it.
  struct Comando {
    std::string nombre;
    std::function<Result<json>(const Doc&)> invocar;
    bool texto_de_la_tabla = false;  // a refusal says the table's text
  };
  struct Conductor {
    std::string tabla;
    std::function<Doc()> crear;
    std::function<Result<json>(const Doc&)> emitir;  // empty: the kind never goes to the authority
    std::multimap<Evento, Comando> comandos;
    // The actions its listing offers, each the event it stands for.
    std::function<json(const Doc&)> acciones;
    std::map<std::string, Evento> acciones_son;
    std::string emite;  // the command `emitir` calls
  };

  CicloDocumentos() {
    // Every command called here is watched: one that changes a document's
    // rows without declaring which event of its life it is fails.
    {
      auto c = ctx_.db->lock();
      CommandRegistry::vigilar_documentos(*c);
    }
    sql("UPDATE contabilidad_config SET es_agente_retencion = 1");
    prov_ = proveedor("Agrícola del Sur");
    // A printed RIDE is saved, not shown; a link the walk's commands open
    // (an e-mail account's sign-in) is opened nowhere.
    pdf::fijar_abridor_documentos(ctx_, [](const std::string&) { return true; });
    ctx_.servicio<RetornosOAuth>().fijar_abridor([](const std::string&) { return true; });
  }
  ~CicloDocumentos() override {
    pdf::fijar_abridor_documentos(ctx_, nullptr);
    auto c = ctx_.db->lock();
    CommandRegistry::vigilar_documentos(*c, false);
  }

  json fila_de(const json& lista, int64_t id) {
    for (const auto& f : lista)
      if (f["id"] == id) return f;
    return json();
  }

  // A sale charged in cash: an invoice to the customer, or a sales note.
  int64_t venta(const std::string& tipo = "FACTURA") {
    json v = pedido(json::array({linea(martillo_, 2, 10, 15)}));
    v["tipo_documento"] = tipo;
    v["cliente_id"] = cliente_;
    return vender_id(v);
  }
  json acciones_de_venta(int64_t id) {
    const json v = fila_de(
        ok("listar_ventas_dia",
           {{"fecha", sql_text("SELECT date(fecha) FROM ventas WHERE id = " + std::to_string(id))}}),
        id);
    return v.is_null() ? v : v["acciones"];
  }
  Result<json> anular_venta(const Doc& d) { return invoke("anular_venta", {{"ventaId", d.id}, {"motivo", "error"}}); }

  std::map<reglas::TipoDocumento, Conductor> conductores() {
    using T = reglas::TipoDocumento;
    std::map<T, Conductor> m;
    const json un_martillo = json::array({{{"producto_id", martillo_}, {"cantidad", 1}}});
    m[T::Factura] = {
        "ventas",
        [&] { return Doc{venta()}; },
        [&](const Doc& d) { return invoke("emitir_factura_sri", {{"ventaId", d.id}}); },
        {{Evento::Anular, {"anular_venta", [&](const Doc& d) { return anular_venta(d); }, true}},
         {Evento::Devolver,
          {"crear_devolucion_interna", [&, un_martillo](const Doc& d) {
            return invoke("crear_devolucion_interna", {{"ventaId", d.id}, {"motivo", "devuelve"}, {"items", un_martillo}});
          }}},
         {Evento::NotaCredito,
          {"registrar_nota_credito", [&, un_martillo](const Doc& d) {
            return invoke("registrar_nota_credito",
                          {{"nota", {{"venta_id", d.id}, {"motivo", "devuelve"}, {"items", un_martillo}}}});
          }}},
         {Evento::ImprimirRide, {"generar_ride_pdf", [&](const Doc& d) { return invoke("generar_ride_pdf", {{"ventaId", d.id}}); }}},
         {Evento::ImprimirRide, {"imprimir_ride", [&](const Doc& d) { return invoke("imprimir_ride", {{"ventaId", d.id}}); }}}},
        [&](const Doc& d) { return acciones_de_venta(d.id); },
        {{"anular", Evento::Anular},
         {"devolver", Evento::Devolver},
         {"nota_credito", Evento::NotaCredito},
         {"emitir_sri", Evento::EmitirOtraVez},
         {"documentos_sri", Evento::ImprimirRide}}};
    m[T::NotaCredito] = {
        "notas_credito",
        [&] { return Doc{nota()}; },
        [&](const Doc& d) { return invoke("emitir_nota_credito_sri", {{"ncId", d.id}}); },
        {{Evento::ImprimirRide, {"generar_ride_nc_pdf", [&](const Doc& d) { return invoke("generar_ride_nc_pdf", {{"ncId", d.id}}); }}}},
        nullptr,
        {}};
    m[T::NotaDebito] = {
        "notas_debito",
        [&] {
          json n = {{"cliente_id", cliente_},
                    {"num_doc_modificado", "001-002-000000045"},
                    {"fecha_doc_modificado", "2026-11-30"},
                    {"aplica_iva", true},
                    {"motivos", json::array({{{"razon", "Intereses por mora"}, {"valor", 10}}})}};
          return Doc{ok("contabilidad_crear_nota_debito", {{"input", n}}).get<int64_t>()};
        },
        [&](const Doc& d) { return invoke("contabilidad_emitir_nota_debito_sri", {{"id", d.id}}); },
        {{Evento::Anular,
          {"contabilidad_anular_nota_debito", [&](const Doc& d) { return invoke("contabilidad_anular_nota_debito", {{"id", d.id}}); }, true}},
         {Evento::ImprimirRide,
          {"contabilidad_generar_ride_nota_debito_pdf", [&](const Doc& d) { return invoke("contabilidad_generar_ride_nota_debito_pdf", {{"id", d.id}}); }}}},
        [&](const Doc& d) {
          return fila_de(ok("contabilidad_listar_notas_debito", {{"fechaDesde", "2000-01-01"}, {"fechaHasta", "2999-12-31"}}),
                         d.id)["acciones"];
        },
        {{"anular", Evento::Anular}, {"emitir_sri", Evento::EmitirOtraVez}, {"ride", Evento::ImprimirRide}}};
    m[T::GuiaRemision] = {
        "ventas",
        [&] { return Doc{guia()}; },
        [&](const Doc& d) { return invoke("emitir_guia_remision_sri", {{"guiaId", d.id}}); },
        {{Evento::Anular, {"anular_venta", [&](const Doc& d) { return anular_venta(d); }, true}},
         {Evento::Editar,
          {"guia_guardar_datos_sri", [&](const Doc& d) {
             return invoke("guia_guardar_datos_sri",
                           {{"guiaId", d.id}, {"datos", {{"placa", "XYZ-9999"}, {"direccion_destino", "Otra ciudad"}}}});
           },
           true}}},
        [&](const Doc& d) {
          json a = fila_de(ok("listar_guias_remision"), d.id)["acciones"];
          a["editar"] = ok("guia_obtener_datos_sri", {{"guiaId", d.id}})["editar"];
          return a;
        },
        {{"emitir_sri", Evento::EmitirOtraVez}, {"editar", Evento::Editar}}};
    m[T::LiquidacionCompra] = {
        "liquidaciones_compra",
        [&] {
          json l = {{"proveedor_id", prov_},
                    {"forma_pago", "EFECTIVO"},
                    {"items", json::array({{{"codigo", "MZ"}, {"descripcion", "Maíz"}, {"cantidad", 2},
                                            {"precio_unitario", 10}, {"iva_porcentaje", 15}}})}};
          return Doc{ok("contabilidad_crear_liquidacion_compra", {{"input", l}}).get<int64_t>()};
        },
        [&](const Doc& d) { return invoke("contabilidad_emitir_liquidacion_compra_sri", {{"id", d.id}}); },
        {{Evento::Anular,
          {"contabilidad_anular_liquidacion_compra", [&](const Doc& d) { return invoke("contabilidad_anular_liquidacion_compra", {{"id", d.id}}); }, true}},
         {Evento::ImprimirRide,
          {"contabilidad_generar_ride_liquidacion_pdf", [&](const Doc& d) { return invoke("contabilidad_generar_ride_liquidacion_pdf", {{"id", d.id}}); }}}},
        [&](const Doc& d) {
          return fila_de(ok("contabilidad_listar_liquidaciones_compra",
                            {{"fechaDesde", "2000-01-01"}, {"fechaHasta", "2999-12-31"}}),
                         d.id)["acciones"];
        },
        {{"anular", Evento::Anular}, {"emitir_sri", Evento::EmitirOtraVez}, {"ride", Evento::ImprimirRide}}};
    m[T::ComprobanteRetencion] = {
        "retenciones_emitidas",
        [&] {
          // A supplier's printed invoice, whose document data can be corrected.
          const int64_t k = compra(prov_);
          sql("UPDATE compras SET tipo_documento = 'FACTURA', autorizacion = '1234567890' WHERE id = " +
              std::to_string(k));
          return Doc{retencion(k), k};
        },
        [&](const Doc& d) { return invoke("contabilidad_emitir_retencion_sri", {{"id", d.id}}); },
        {{Evento::Anular,
          {"contabilidad_anular_retencion", [&](const Doc& d) { return invoke("contabilidad_anular_retencion", {{"id", d.id}}); }, true}},
         {Evento::ImprimirRide, {"contabilidad_generar_ride_pdf", [&](const Doc& d) { return invoke("contabilidad_generar_ride_pdf", {{"id", d.id}}); }}},
         {Evento::AnularSustento,
          {"anular_compra", [&](const Doc& d) { return invoke("anular_compra", {{"id", d.compra}, {"motivo", "error"}}); }, true}},
         {Evento::DevolverSustento,
          {"registrar_devolucion_compra", [&](const Doc& d) {
             return invoke("registrar_devolucion_compra",
                           {{"input", {{"compra_id", d.compra}, {"items", json::array()}, {"devolver_todo", true}}}});
           },
           true}},
         {Evento::CorregirSustento,
          {"corregir_documento_compra", [&](const Doc& d) {
             return invoke("corregir_documento_compra",
                           {{"id", d.compra}, {"documento", {{"autorizacion", "1234567891"}}}});
           },
           true}}},
        [&](const Doc& d) {
          json a = fila_de(ok("contabilidad_listar_retenciones", {{"fechaDesde", nullptr}, {"fechaHasta", nullptr}}),
                           d.id)["acciones"];
          const json compra = ok("obtener_compra", {{"id", d.compra}})["compra"]["acciones"];
          a["anular_compra"] = compra["anular"];
          a["devolver_compra"] = compra["devolver"];
          a["corregir_compra"] = compra["corregir"];
          return a;
        },
        {{"anular", Evento::Anular},
         {"emitir_sri", Evento::EmitirOtraVez},
         {"ride", Evento::ImprimirRide},
         {"anular_compra", Evento::AnularSustento},
         {"devolver_compra", Evento::DevolverSustento},
         {"corregir_compra", Evento::CorregirSustento}}};
    m[T::DevolucionInterna] = {
        "notas_credito",
        [&] { return Doc{devolver(venta("NOTA_VENTA"), martillo_, 1)}; },
        nullptr,
        {{Evento::EmitirOtraVez,
          {"emitir_nota_credito_sri", [&](const Doc& d) { return invoke("emitir_nota_credito_sri", {{"ncId", d.id}}); }}}},
        nullptr,
        {}};
    m[T::Factura].emite = "emitir_factura_sri";
    m[T::NotaCredito].emite = "emitir_nota_credito_sri";
    m[T::NotaDebito].emite = "contabilidad_emitir_nota_debito_sri";
    m[T::GuiaRemision].emite = "emitir_guia_remision_sri";
    m[T::LiquidacionCompra].emite = "contabilidad_emitir_liquidacion_compra_sri";
    m[T::ComprobanteRetencion].emite = "contabilidad_emitir_retencion_sri";
    return m;
  }

  // The commands of kind `t` the registry declares, each with the event it
  // is and its driver above (null for the kind's emission, `emitir`). A
  // command declared as an event of `t` with no driver fails here.
  std::vector<std::pair<Evento, const Comando*>> comandos_declarados(reglas::TipoDocumento t, const Conductor& k) {
    std::vector<std::pair<Evento, const Comando*>> out;
    for (const auto& nombre : reg_.names())
      for (const auto& e : reg_.eventos(nombre)) {
        if (e.tipo != static_cast<int>(t)) continue;
        const auto ev = static_cast<Evento>(e.evento);
        if (ev == Evento::EmitirOtraVez && k.emitir && nombre == k.emite) {
          out.push_back({ev, nullptr});
          continue;
        }
        const Comando* c = nullptr;
        for (auto [i, fin] = k.comandos.equal_range(ev); i != fin; ++i)
          if (i->second.nombre == nombre) c = &i->second;
        if (c) {
          out.push_back({ev, c});
        } else {
          ADD_FAILURE() << nombre << " se declara como el evento " << static_cast<int>(ev) << " de la "
                        << reglas::fila_ciclo(t).nombre << ", y el ciclo de documentos no sabe pedirlo";
        }
      }
    return out;
  }

  Estado estado(const Conductor& k, const Doc& d) {
    const std::string fila = "FROM " + k.tabla + " WHERE id = " + std::to_string(d.id);
    return reglas::estado_ciclo(sql_text("SELECT COALESCE(estado_sri, 'NO_APLICA') " + fila),
                                sql_int("SELECT xml_firmado IS NOT NULL " + fila) != 0);
  }
  bool anulada(const Conductor& k, const Doc& d) {
    if (k.tabla == "notas_credito") return false;  // a note is never voided
    return sql_int("SELECT COALESCE(anulada, 0) FROM " + k.tabla + " WHERE id = " + std::to_string(d.id)) != 0;
  }

  // Asks `ev` of the document in state `e` through command `c` (the kind's
  // emission when null): the command does exactly what the table allows.
  void pedir(reglas::TipoDocumento t, const Conductor& k, const Doc& d, Estado e, Evento ev, const Comando* c) {
    SCOPED_TRACE("evento " + std::to_string(static_cast<int>(ev)) + " (" + (c ? c->nombre : k.emite) + ")");
    const bool permitido = reglas::permite(t, e, ev);
    if (ev == Evento::EmitirOtraVez) {
      // Allowed, it reaches the authority (asking about a pending key first).
      sri_.olvidar_guion();
      autorizar_siguiente();
      sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "5", kFechaAutorizacion)));
      const auto antes = sri_.peticiones().size();
      auto r = c ? c->invocar(d) : k.emitir(d);
      EXPECT_EQ(sri_.peticiones().size() > antes, permitido) << (r ? r->dump() : r.error().texto());
      consultas_en_fondo();
      return;
    }
    auto r = c->invocar(d);
    EXPECT_EQ(r.has_value(), permitido) << (r ? r->dump() : r.error().texto());
    if (!r && c->texto_de_la_tabla) { EXPECT_EQ(r.error().texto(), reglas::negativa(t, e, ev).value_or("")); }
  }

  // What the listing offers is what the table allows.
  void ofrece(reglas::TipoDocumento t, const Conductor& k, const Doc& d, Estado e) {
    if (!k.acciones) return;
    const json a = k.acciones(d);
    ASSERT_TRUE(a.is_object()) << "sin acciones en su listado: " << a;
    for (const auto& [clave, ev] : k.acciones_son)
      EXPECT_EQ(a.value(clave, json()), json(reglas::permite(t, e, ev))) << clave << " " << a;
  }

  int64_t prov_ = 0;
};

// Each answer the authority can give, and the state it leaves a document in.
struct RespuestaSri {
  std::string nombre;
  std::function<void(FakeSri&)> guion;
  reglas::EstadoCiclo queda;
  bool lenta = false;  // the reception is held while the event comes
};

std::vector<RespuestaSri> respuestas_sri() {
  using E = reglas::EstadoCiclo;
  const auto recibida = [] { return AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")); };
  const auto autorizado = [] {
    return AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "123", kFechaAutorizacion));
  };
  const std::string rechazo = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                              "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
  return {
      {"autorizada", [=](FakeSri& s) { s.recepcion(recibida()); s.autorizacion(autorizado()); }, E::Autorizada},
      {"en proceso",
       [=](FakeSri& s) {
         s.recepcion(recibida());
         s.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
       },
       E::EnSri},
      {"devuelta",
       [](FakeSri& s) {
         s.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE ESTRUCTURA XML", "")));
       },
       E::Rechazada},
      {"no autorizada",
       [=](FakeSri& s) {
         s.recepcion(recibida());
         s.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", rechazo)));
       },
       E::Rechazada},
      {"sin respuesta", [=](FakeSri& s) { s.recepcion(recibida()); s.autorizacion(AccionSri::cortar()); }, E::EnSri},
      {"error 45",
       [=](FakeSri& s) {
         s.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("45", "SECUENCIAL REGISTRADO", "")));
         s.autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida("")));
         s.recepcion(recibida());
         s.autorizacion(autorizado());
       },
       E::Autorizada},
      {"lenta",
       [=](FakeSri& s) {
         s.recepcion(AccionSri::retener(FakeSri::respuesta_recepcion("RECIBIDA")));
         s.autorizacion(autorizado());
       },
       E::EnSri, true},
  };
}

// Every kind × every answer of the authority × every event: the commands and
// the listings follow the one table, and no document the authority
// authorised stands void in the books unless its kind's annulment is one the
// books record (a voucher annulled at the authority's portal). A kind added
// to the list without its driver here fails.
TEST_F(CicloDocumentos, CadaTipoCadaRespuestaCadaEventoSiguenLaTabla) {
  auto todos = conductores();
  for (const auto t : reglas::kTiposDocumento) {
    const auto& fila = reglas::fila_ciclo(t);
    SCOPED_TRACE(std::string(fila.nombre));
    ASSERT_EQ(fila.tipo, t);
    ASSERT_TRUE(todos.contains(t)) << "la " << fila.nombre << " no tiene con qué probar su ciclo";
    const Conductor& k = todos.at(t);
    if (!k.emitir) {
      // It never goes to the authority: nothing of it is sent.
      EXPECT_TRUE(fila.cod_doc.empty());
      const Doc d = k.crear();
      for (const auto& [ev, c] : comandos_declarados(t, k)) pedir(t, k, d, estado(k, d), ev, c);
      continue;
    }
    EXPECT_FALSE(fila.cod_doc.empty());
    for (const auto& resp : respuestas_sri()) {
      SCOPED_TRACE(resp.nombre);
      // A document serves the next event until an event changes it: the
      // events the table refuses in the answer's state go first.
      const auto cambia = [&](Evento ev) {
        return reglas::permite(t, resp.queda, ev) && ev != Evento::ImprimirRide && ev != Evento::Editar;
      };
      auto eventos = comandos_declarados(t, k);
      std::stable_partition(eventos.begin(), eventos.end(), [&](const auto& p) { return !cambia(p.first); });
      if (resp.lenta) {
        // Every event comes while the reception is held; a second emission
        // would wait its turn for this one's answer.
        sri_.olvidar_guion();
        const Doc d = k.crear();
        sri_.retener_otra_vez();
        resp.guion(sri_);
        const auto recibidas = sri_.peticiones_a(kRutaRecepcion);
        auto emision = std::async(std::launch::async, [&] { return k.emitir(d); });
        ASSERT_TRUE(sri_.esperar_peticiones(kRutaRecepcion, recibidas + 1));
        // Sent, its answer not come: the document is with the authority.
        EXPECT_EQ(estado(k, d), Estado::EnSri);
        for (const auto& [ev, c] : eventos)
          if (ev != Evento::EmitirOtraVez) pedir(t, k, d, Estado::EnSri, ev, c);
        sri_.soltar();
        emision.get();
        consultas_en_fondo();
        EXPECT_EQ(estado(k, d), Estado::Autorizada);
        EXPECT_FALSE(anulada(k, d));
        continue;
      }
      std::optional<Doc> d;
      for (const auto& [ev, c] : eventos) {
        if (!d) {
          sri_.olvidar_guion();
          consultas_en_fondo();
          d = k.crear();
          resp.guion(sri_);
          k.emitir(*d);
          consultas_en_fondo();
          EXPECT_EQ(estado(k, *d), resp.queda);
          ofrece(t, k, *d, estado(k, *d));
        }
        pedir(t, k, *d, estado(k, *d), ev, c);
        consultas_en_fondo();
        if (estado(k, *d) == Estado::Autorizada && anulada(k, *d)) {
          EXPECT_TRUE(reglas::permite(t, Estado::Autorizada, Evento::Anular)) << "autorizada y anulada";
        }
        if (cambia(ev)) d.reset();
      }
    }
  }
}

// After a restart nothing of the polls its emissions started is left: the
// start-up sweep asks the authority about every document of every kind still
// with it, one poll per document however often it sweeps; polls that run out
// while the authority still processes leave them with it, and the next
// sweep asks again until each is settled.
TEST_F(CicloDocumentos, TrasReiniciarSePreguntaPorLosDocumentosEnElSriHastaQueSeResuelven) {
  auto todos = conductores();
  struct Enviado {
    const Conductor* k;
    Doc d;
  };
  std::vector<Enviado> enviados;
  for (const auto t : reglas::kTiposDocumento) {
    const Conductor& k = todos.at(t);
    if (!k.emitir) continue;
    SCOPED_TRACE(std::string(reglas::fila_ciclo(t).nombre));
    sri_.olvidar_guion();
    const Doc d = k.crear();
    sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
    sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
    k.emitir(d);
    ASSERT_EQ(estado(k, d), Estado::EnSri);
    enviados.push_back({&k, d});
  }
  ASSERT_EQ(enviados.size(), 6u);
  // The process stops: the polls its emissions left are gone.
  consultas_en_fondo();
  sri_.olvidar_guion();
  EXPECT_EQ(emision::consultar_pendientes(ctx_), enviados.size());
  auto fondo = consultas_en_fondo();
  ASSERT_EQ(fondo.size(), enviados.size());
  // A sweep while those polls are under way starts no second one.
  EXPECT_EQ(emision::consultar_pendientes(ctx_), 0u);
  EXPECT_TRUE(consultas_en_fondo().empty());
  // The authority answers nothing this time: the polls run out, and the
  // documents stay with it.
  for (auto& t : fondo) EXPECT_EQ(completar(std::move(t)), "PENDIENTE");
  for (const auto& e : enviados) EXPECT_EQ(estado(*e.k, e.d), Estado::EnSri);
  // The next interval's sweep asks again, and this time each is settled.
  EXPECT_EQ(emision::consultar_pendientes(ctx_), enviados.size());
  fondo = consultas_en_fondo();
  ASSERT_EQ(fondo.size(), enviados.size());
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAutorizacion)),
                    static_cast<int>(enviados.size()));
  for (auto& t : fondo) EXPECT_EQ(completar(std::move(t)), "AUTORIZADA");
  for (const auto& e : enviados) EXPECT_EQ(estado(*e.k, e.d), Estado::Autorizada) << e.k->tabla << " " << e.d.id;
  EXPECT_EQ(emision::consultar_pendientes(ctx_), 0u);
  EXPECT_TRUE(consultas_en_fondo().empty());
}

// The lifecycle drives what the registry declares: every event a command of
// the registry declares is one the table has, of a kind the table has, and
// the command a driver calls for an event is declared as that event (so a
// driver never tests a command other than the registry's).
TEST_F(CicloDocumentos, LosConductoresLlamanLosComandosDeclaradosDelRegistro) {
  auto todos = conductores();
  std::set<std::tuple<int, int, std::string>> declarados;
  std::size_t n = 0;
  for (const auto& nombre : reg_.names())
    for (const auto& e : reg_.eventos(nombre)) {
      ASSERT_GE(e.tipo, 0) << nombre;
      ASSERT_LT(static_cast<std::size_t>(e.tipo), reglas::kTiposDocumento.size()) << nombre;
      ASSERT_GE(e.evento, 0) << nombre;
      ASSERT_LT(static_cast<std::size_t>(e.evento), reglas::kEventos.size()) << nombre;
      declarados.insert({e.tipo, e.evento, nombre});
      ++n;
    }
  EXPECT_EQ(declarados.size(), n) << "un comando declara dos veces el mismo evento";
  for (const auto& [t, k] : todos) {
    const int ti = static_cast<int>(t);
    if (k.emitir) {
      EXPECT_TRUE(declarados.contains({ti, static_cast<int>(Evento::EmitirOtraVez), k.emite}))
          << k.emite << " no se declara como la emisión de la " << reglas::fila_ciclo(t).nombre;
    }
    for (const auto& [ev, c] : k.comandos)
      EXPECT_TRUE(declarados.contains({ti, static_cast<int>(ev), c.nombre}))
          << c.nombre << " no se declara como el evento " << static_cast<int>(ev) << " de la "
          << reglas::fila_ciclo(t).nombre;
    // And every command the registry declares of this kind has its driver.
    EXPECT_NO_FATAL_FAILURE(comandos_declarados(t, k));
  }
}

// Every synchronous command of the registry, asked of a document of every
// kind in every state the authority can leave it in, with every name an
// argument of such a document goes by: none changes a document's rows
// without being declared as an event of its life (or why it is none), which
// the registry watches in every test. A void command added without its
// declaration fails here, whatever else it does.
TEST_F(CicloDocumentos, NingunComandoCambiaUnDocumentoSinDeclararSuEvento) {
  auto todos = conductores();
  std::vector<std::pair<reglas::TipoDocumento, Doc>> docs;
  for (const auto t : reglas::kTiposDocumento) {
    const Conductor& k = todos.at(t);
    if (!k.emitir) {
      docs.push_back({t, k.crear()});
      continue;
    }
    for (const auto& resp : respuestas_sri()) {
      if (resp.lenta) continue;
      sri_.olvidar_guion();
      consultas_en_fondo();
      const Doc d = k.crear();
      resp.guion(sri_);
      k.emitir(d);
      consultas_en_fondo();
      docs.push_back({t, d});
    }
    docs.push_back({t, k.crear()});  // never sent
  }
  sri_.olvidar_guion();
  std::size_t pedidos = 0;
  for (const auto& nombre : reg_.names()) {
    if (reg_.modo(nombre) != Modo::Sync || !reg_.eventos(nombre).empty() || !reg_.cambia_sin_evento(nombre).empty())
      continue;
    for (const auto& [t, d] : docs) {
      const json args = {{"id", d.id},       {"ventaId", d.id},     {"guiaId", d.id},
                         {"ncId", d.id},     {"notaId", d.id},      {"compraId", d.compra ? d.compra : d.id},
                         {"venta_id", d.id}, {"guia_id", d.id},     {"compra_id", d.compra ? d.compra : d.id},
                         {"motivo", "prueba"}, {"nuevoEstado", "ANULADA"}};
      // Flat, and as the `input` object most commands take.
      for (const json& a : {args, json{{"input", args}}}) {
        // A command that ends the session (or asks for another user) leaves
        // the next one as the administrator asked it.
        sesion_admin();
        auto r = invoke(nombre, a);
        ++pedidos;
        if (!r) {
          EXPECT_EQ(r.error().texto().find("sin declarar qué evento"), std::string::npos)
              << r.error().texto() << " (" << reglas::fila_ciclo(t).nombre << " " << d.id << ")";
        }
      }
    }
  }
  EXPECT_GT(pedidos, 0u);
  // The documents the walk asked about were there to the end.
  auto todos_despues = conductores();
  for (const auto& [t, d] : docs)
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM " + todos_despues.at(t).tabla + " WHERE id = " + std::to_string(d.id)), 1)
        << reglas::fila_ciclo(t).nombre << " " << d.id;
}

// The table itself: every kind has its row, in the order of the list, and
// nothing but the events of what it rests on is allowed of a voided document.
TEST(CicloDocumento, CadaTipoTieneSuFilaYUnaAnuladaNoPermiteNada) {
  for (const auto t : reglas::kTiposDocumento) {
    const auto& f = reglas::fila_ciclo(t);
    EXPECT_EQ(f.tipo, t);
    EXPECT_FALSE(f.nombre.empty());
    for (const auto e : reglas::kEstadosCiclo)
      for (const auto ev : reglas::kEventos) {
        EXPECT_EQ(reglas::permite(t, e, ev, true), reglas::es_evento_de_sustento(ev));
        // A refusal always says why; an allowed event has none.
        EXPECT_EQ(reglas::negativa(t, e, ev).has_value(), !reglas::permite(t, e, ev));
        // Every refusal names its own document, and no other kind.
        for (const bool anulada : {false, true}) {
          const std::string n = reglas::negativa(t, e, ev, anulada).value_or(std::string(f.nombre));
          EXPECT_NE(n.find(f.nombre), std::string::npos) << n;
          for (const auto otro : reglas::kTiposDocumento) {
            const auto& o = reglas::fila_ciclo(otro);
            // (The event of issuing a credit note names the note it would issue.)
            const bool es_el_evento = ev == reglas::Evento::NotaCredito && o.tipo == reglas::TipoDocumento::NotaCredito;
            if (o.tipo != t && !es_el_evento && f.nombre.find(o.nombre) == std::string_view::npos) {
              EXPECT_EQ(n.find(o.nombre), std::string::npos) << f.nombre << ": " << n;
            }
          }
        }
        // Nothing that went to the authority changes what it says.
        if (e == reglas::EstadoCiclo::EnSri || e == reglas::EstadoCiclo::Autorizada) {
          EXPECT_FALSE(reglas::permite(t, e, reglas::Evento::Editar));
        }
        // While the authority decides, the books wait for its answer.
        if (e == reglas::EstadoCiclo::EnSri && ev != reglas::Evento::EmitirOtraVez) {
          EXPECT_FALSE(reglas::permite(t, e, ev)) << f.nombre << " " << static_cast<int>(ev);
        }
      }
  }
  EXPECT_EQ(reglas::estado_ciclo("PENDIENTE", true), reglas::EstadoCiclo::EnSri);
  EXPECT_EQ(reglas::estado_ciclo("PENDIENTE", false), reglas::EstadoCiclo::SinEnviar);
  EXPECT_EQ(reglas::estado_ciclo("RECHAZADA", false), reglas::EstadoCiclo::Rechazada);
  EXPECT_EQ(reglas::estado_ciclo("AUTORIZADA", true), reglas::EstadoCiclo::Autorizada);
  EXPECT_EQ(reglas::estado_ciclo("NO_APLICA", false), reglas::EstadoCiclo::SinEnviar);
}

// Every cell of the table, written out here as the business states it, so
// a cell changed in the table fails by its name (the walks above check that
// the commands follow the table, not that its cells are right). Per event,
// the states of a document (not voided) that allow it: S never sent, P with
// the authority, R returned or not authorised, A authorised.
TEST(CicloDocumento, CadaCeldaDeLaTablaEsLaDelNegocio) {
  using reglas::EstadoCiclo;
  using reglas::TipoDocumento;
  // Anular, Devolver, NotaCredito, Editar, Eliminar, EmitirOtraVez, ImprimirRide, AnularSustento,
  // DevolverSustento, CorregirSustento
  const std::map<TipoDocumento, std::array<const char*, 10>> celdas = {
      // An authorised invoice is undone only by a credit note.
      {TipoDocumento::Factura, {"SR", "SR", "A", "", "", "SPR", "A", "SR", "SR", "SR"}},
      // A note is the return: never voided, and nothing rests on it.
      {TipoDocumento::NotaCredito, {"", "", "", "", "", "SPR", "A", "", "", ""}},
      {TipoDocumento::NotaDebito, {"SR", "", "", "", "", "SPR", "A", "SR", "SR", "SR"}},
      {TipoDocumento::GuiaRemision, {"SR", "", "", "SR", "", "SPR", "A", "SR", "SR", "SR"}},
      {TipoDocumento::LiquidacionCompra, {"SR", "", "", "", "", "SPR", "A", "SR", "SR", "SR"}},
      // An authorised voucher is annulled at the authority and recorded here;
      // its purchase is voided and its document corrected only after that,
      // while goods go back on an authorised one (the supplier's note).
      {TipoDocumento::ComprobanteRetencion, {"SRA", "", "", "", "", "SPR", "A", "SR", "SRA", "SR"}},
      {TipoDocumento::DevolucionInterna, {"", "", "", "", "", "", "", "", "", ""}},
  };
  const std::pair<EstadoCiclo, char> letras[] = {
      {EstadoCiclo::SinEnviar, 'S'}, {EstadoCiclo::EnSri, 'P'}, {EstadoCiclo::Rechazada, 'R'}, {EstadoCiclo::Autorizada, 'A'}};
  ASSERT_EQ(celdas.size(), reglas::kTiposDocumento.size());
  for (const auto t : reglas::kTiposDocumento) {
    const auto& fila = celdas.at(t);
    for (size_t i = 0; i < reglas::kEventos.size(); ++i)
      for (const auto& [e, letra] : letras) {
        const bool esperado = std::string_view(fila[i]).find(letra) != std::string_view::npos;
        EXPECT_EQ(reglas::permite(t, e, reglas::kEventos[i]), esperado)
            << reglas::fila_ciclo(t).nombre << ", evento " << i << ", estado " << letra;
      }
  }
}

}  // namespace
}  // namespace pos::test

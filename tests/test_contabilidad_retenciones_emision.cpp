// Electronic emission and RIDE of issued withholding vouchers through the
// command boundary, against the fake tax authority on 127.0.0.1 and the real
// signing script: the signed document against its published schema and
// signature, each outcome the authority gives, the number a voucher keeps
// for good, the resend of a pending voucher, the supplier's invoice checked
// first, demonstration mode, the checks made before any number is taken,
// and the RIDE read back as text.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include "support/archivos.hpp"
#include "support/planes_consulta.hpp"
#include "test_contabilidad_fixture.hpp"
#include "test_emision_fixture.hpp"

namespace pos::test {
namespace {

// The text of element `tag` in `xml` (the first one), or "<ausente>".
std::string elemento(const std::string& xml, const std::string& tag, std::size_t desde = 0) {
  auto a = xml.find("<" + tag + ">", desde);
  if (a == std::string::npos) return "<ausente>";
  a += tag.size() + 2;
  return xml.substr(a, xml.find("</" + tag + ">", a) - a);
}

class EmisionRetenciones : public ConRetenciones<EmisionSriTest> {
 protected:
  EmisionRetenciones() {
    sql("UPDATE contabilidad_config SET es_agente_retencion = 1, obligado_contabilidad = 1, "
        "resolucion_designacion = ' 123 '");
    prov_ = proveedor("Distribuidora Ñandú & Cía <Norte>", "1790011111001", "ruc");
    sql("UPDATE proveedores SET obligado_contabilidad = 0");
    compra_ = compra_mixta();
  }

  // A purchase of 60 at 15 % and 40 at 0 %, dated 31 May 2024.
  int64_t compra_mixta() {
    const int64_t k = compra(prov_, 100, 9, "2024-05-31 10:20:30", 15);
    sql("UPDATE compra_detalles SET subtotal = 60, precio_unitario = 60 WHERE compra_id = " + std::to_string(k));
    sql("INSERT INTO compra_detalles (compra_id, descripcion, cantidad, precio_unitario, subtotal, iva_porcentaje) "
        "VALUES (" + std::to_string(k) + ", 'Arroz', 1, 40, 40, 0)");
    return k;
  }

  json emitir(int64_t id) { return ok("contabilidad_emitir_retencion_sri", {{"id", id}}); }
  std::string rechazo(int64_t id) { return err("contabilidad_emitir_retencion_sri", {{"id", id}}); }

  std::string texto_pdf(const json& bytes) {
    std::string pdf;
    for (const auto& b : bytes) pdf.push_back(static_cast<char>(b.get<int>()));
    auto ruta = dir_.path() / "ride.pdf";
    std::ofstream(ruta, std::ios::binary) << pdf;
    auto r = ejecutar({"pdftotext", "-layout", ruta.string(), "-"});
    EXPECT_EQ(r.codigo, 0) << r.salida;
    return r.salida;
  }

  int64_t prov_ = 0, compra_ = 0;
};

TEST_F(EmisionRetenciones, AutorizadaConDocumentoFirmadoQueCumpleElEsquema) {
  const int64_t id = retencion(compra_);
  autorizar_siguiente();
  json r = emitir(id);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
  EXPECT_EQ(r["numero_comprobante"], "001-002-000000001");
  EXPECT_EQ(r["mensaje"], "Retención autorizada — Nº 001-002-000000001");
  EXPECT_EQ(r["fecha_autorizacion"], kFechaAutorizacion);
  const std::string clave = r["clave_acceso"];
  ASSERT_EQ(clave.size(), 49u);
  EXPECT_EQ(clave.substr(0, 8), "31052024");
  EXPECT_EQ(clave.substr(8, 2), "07");
  EXPECT_EQ(clave.substr(23, 16), "1001002000000001");

  EXPECT_EQ(ret(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(ret(id, "numero_factura"), "001-002-000000001");
  EXPECT_EQ(ret(id, "establecimiento") + ret(id, "punto_emision") + ret(id, "secuencial"), "001002000000001");
  EXPECT_EQ(ret(id, "clave_acceso"), clave);
  EXPECT_EQ(contador("RETENCION_PRUEBAS"), 2);

  const std::string xml = documento_enviado(sri_.peticiones()[0]);
  EXPECT_EQ(ret(id, "xml_firmado"), xml);
  validar_y_verificar(xml, "ComprobanteRetencion_V2.0.0.xsd", "comprobanteRetencion");
  EXPECT_EQ(elemento(xml, "codDoc"), "07");
  EXPECT_EQ(elemento(xml, "fechaEmision"), "31/05/2024");
  EXPECT_EQ(elemento(xml, "periodoFiscal"), "05/2024");
  // The business's own setting, not the supplier's flag.
  EXPECT_EQ(elemento(xml, "obligadoContabilidad"), "SI");
  EXPECT_EQ(elemento(xml, "contribuyenteEspecial"), "123");
  EXPECT_EQ(elemento(xml, "tipoIdentificacionSujetoRetenido"), "04");
  EXPECT_EQ(elemento(xml, "tipoSujetoRetenido"), "02");
  EXPECT_EQ(elemento(xml, "razonSocialSujetoRetenido"), "Distribuidora Ñandú &amp; Cía &lt;Norte&gt;");
  EXPECT_EQ(elemento(xml, "numDocSustento"), "001002000000123");
  EXPECT_EQ(elemento(xml, "fechaEmisionDocSustento"), "31/05/2024");
  // The invoice's taxes at their real rates: 40 at 0 % and 60 at 15 %.
  const auto imp = xml.find("<impuestosDocSustento>");
  EXPECT_EQ(elemento(xml, "codigoPorcentaje", imp), "0");
  EXPECT_EQ(elemento(xml, "baseImponible", imp), "40.00");
  const auto imp2 = xml.find("</impuestoDocSustento>", imp);
  EXPECT_EQ(elemento(xml, "codigoPorcentaje", imp2), "4");
  EXPECT_EQ(elemento(xml, "baseImponible", imp2), "60.00");
  EXPECT_EQ(elemento(xml, "valorImpuesto", imp2), "9.00");
  EXPECT_EQ(elemento(xml, "importeTotal"), "109.00");
  // VAT withheld first ("2"), then income tax ("1"), amounts as stored.
  const auto ret1 = xml.find("<retencion>");
  EXPECT_EQ(elemento(xml, "codigo", ret1), "2");
  EXPECT_EQ(elemento(xml, "valorRetenido", ret1), "4.50");
  EXPECT_EQ(elemento(xml, "codigo", xml.find("<retencion>", ret1 + 1)), "1");
}

TEST_F(EmisionRetenciones, CadaRespuestaDelSriQuedaYElNumeroEsDeLaRetencion) {
  struct Caso {
    std::string nombre;
    std::vector<AccionSri> recepcion, autorizacion;
    std::string respuesta, estado, mensaje;
    bool xml_guardado;
  };
  const std::string motivo = "<ns2:mensaje><ns2:identificador>56</ns2:identificador><ns2:mensaje>ERROR EN "
                             "DIFERENCIAS</ns2:mensaje><ns2:tipo>ERROR</ns2:tipo></ns2:mensaje>";
  const Caso casos[] = {
      {"devuelta", {AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "x"))}, {},
       "DEVUELTA", "RECHAZADA", "ARCHIVO NO CUMPLE", false},
      {"no autorizada",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "", motivo))},
       "NO AUTORIZADO", "RECHAZADA", "ERROR EN DIFERENCIAS", false},
      {"en proceso",
       {AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA"))},
       {AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", ""))},
       "EN_PROCESO", "PENDIENTE", "procesamiento", true},
  };
  int64_t esperado = 1;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    for (const auto& a : c.recepcion) sri_.recepcion(a);
    for (const auto& a : c.autorizacion) sri_.autorizacion(a);
    const int64_t id = retencion(compra_);
    json r = emitir(id);
    EXPECT_EQ(r["exito"], false);
    // The reply speaks as every emitter does; the row keeps its own state.
    EXPECT_EQ(r["estado_sri"], c.respuesta);
    EXPECT_NE(r["mensaje"].get<std::string>().find(c.mensaje), std::string::npos) << r;
    const std::string numero = fmt::format("001-002-{:09}", esperado);
    EXPECT_EQ(r["numero_comprobante"], numero);
    EXPECT_EQ(ret(id, "estado_sri"), c.estado);
    EXPECT_EQ(ret(id, "numero_factura"), numero);
    EXPECT_EQ(ret(id, "clave_acceso"), r["clave_acceso"]);
    EXPECT_EQ(ret(id, "xml_firmado") != "<null>", c.xml_guardado);
    // Whatever the answer, the number is the voucher's: the next takes the next.
    EXPECT_EQ(contador("RETENCION_PRUEBAS"), ++esperado);
  }
}

// The emission answers "in process" at once; the background poll records
// the authorisation once the authority gives it.
TEST_F(EmisionRetenciones, EnProcesoRespondeAlInstanteYLaConsultaEnFondoRegistraLaAutorizacion) {
  const int64_t id = retencion(compra_);
  autorizado_por_la_consulta_en_fondo([&] { return emitir(id); }, [&](const std::string& c) { return ret(id, c); },
                                      "numero_factura", "numero_comprobante");
  EXPECT_EQ(ret(id, "fecha_autorizacion"), kFechaAutorizacion);
}

TEST_F(EmisionRetenciones, RechazadaConservaSuNumeroConClaveNueva) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
  const int64_t rechazada = retencion(compra_);
  json r1 = emitir(rechazada);
  ASSERT_EQ(ret(rechazada, "estado_sri"), "RECHAZADA");

  autorizar_siguiente();
  EXPECT_EQ(emitir(retencion(compra_))["numero_comprobante"], "001-002-000000002");

  autorizar_siguiente();
  json r2 = emitir(rechazada);
  EXPECT_EQ(r2["exito"], true);
  EXPECT_EQ(r2["numero_comprobante"], "001-002-000000001");
  EXPECT_NE(r2["clave_acceso"], r1["clave_acceso"]);
  EXPECT_EQ(contador("RETENCION_PRUEBAS"), 3);
}

// A voucher numbered at 002 and refused, emitted again from 005, keeps its
// point and number; 005's counter stays untouched.
TEST_F(EmisionRetenciones, LaRetencionConservaElPuntoDondeSeNumero) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("35", "ARCHIVO NO CUMPLE", "")));
  const int64_t rechazada = retencion(compra_);
  EXPECT_EQ(emitir(rechazada)["numero_comprobante"], "001-002-000000001");
  config("terminal_punto_emision", "005");
  autorizar_siguiente();
  json r = emitir(rechazada);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["numero_comprobante"], "001-002-000000001");
  EXPECT_EQ(ret(rechazada, "punto_emision"), "002");
  EXPECT_EQ(contador("RETENCION_PRUEBAS", "005"), 0);
}

// The counter cannot be set back onto a number a voucher holds.
TEST_F(EmisionRetenciones, ContadorNoVuelveAUnNumeroYaEmitido) {
  autorizar_siguiente();
  emitir(retencion(compra_));
  json args = {{"establecimiento", "001"}, {"puntoEmision", "002"}, {"tipoDocumento", "RETENCION_PRUEBAS"},
               {"secuencial", 1}};
  std::string e = err("actualizar_secuencial", args);
  EXPECT_NE(e.find("001-002-000000001 ya se usó en un comprobante de retención"), std::string::npos) << e;
  args["tipoDocumento"] = "RETENCION";
  ok("actualizar_secuencial", args);
  args["tipoDocumento"] = "RETENCION_PRUEBAS";
  args["secuencial"] = 2;
  ok("actualizar_secuencial", args);
}

TEST_F(EmisionRetenciones, PendienteSeReenviaConSuNumeroYClave) {
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  const int64_t id = retencion(compra_);
  json r1 = emitir(id);
  ASSERT_EQ(ret(id, "estado_sri"), "PENDIENTE");
  const std::string clave = r1["clave_acceso"], xml = ret(id, "xml_firmado");
  const auto antes = sri_.peticiones().size();

  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_devuelta("43", "CLAVE ACCESO REGISTRADA", "")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "777", kFechaAutorizacion)));
  json r2 = emitir(id);
  auto pet = sri_.peticiones();
  ASSERT_EQ(pet.size(), antes + 3);
  EXPECT_EQ(clave_consultada(pet[antes]), clave);
  EXPECT_EQ(documento_enviado(pet[antes + 1]), xml);
  EXPECT_EQ(r2["exito"], true);
  EXPECT_EQ(r2["clave_acceso"], clave);
  EXPECT_EQ(r2["numero_comprobante"], r1["numero_comprobante"]);
  EXPECT_EQ(ret(id, "autorizacion_sri"), "777");
  EXPECT_EQ(contador("RETENCION_PRUEBAS"), 2);
  EXPECT_NE(leer_archivo(dir_.path() / "sri_debug.log").find("=== REENVIO RETENCION: clave previa " + clave + " ==="),
            std::string::npos);

  // A pending voucher's number is never handed to the next one.
  autorizar_siguiente();
  EXPECT_EQ(emitir(retencion(compra_))["numero_comprobante"], "001-002-000000002");
}

// Overlapping emissions never share a number, nor send one voucher twice.
TEST_F(EmisionRetenciones, EmisionesSimultaneasTomanNumerosDistintos) {
  constexpr int kVouchers = 6;
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")), kVouchers);
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "1", kFechaAutorizacion)),
                    kVouchers);
  std::vector<int64_t> ids;
  for (int i = 0; i < kVouchers; ++i) ids.push_back(retencion(compra_));
  // The first voucher twice at once: the second emission finds it authorised.
  ids.push_back(ids.front());
  std::vector<std::future<Result<json>>> hilos;
  for (int64_t id : ids)
    hilos.push_back(std::async(std::launch::async,
                               [&, id] { return invoke("contabilidad_emitir_retencion_sri", {{"id", id}}); }));
  std::set<std::string> numeros;
  int repetidas = 0;
  for (auto& h : hilos) {
    auto r = h.get();
    if (!r) {
      EXPECT_EQ(r.error(), "Esta retención ya fue autorizada por el SRI");
      ++repetidas;
      continue;
    }
    EXPECT_TRUE(numeros.insert((*r)["numero_comprobante"].get<std::string>()).second) << *r;
  }
  EXPECT_EQ(repetidas, 1);
  EXPECT_EQ(numeros.size(), static_cast<std::size_t>(kVouchers));
  EXPECT_EQ(*numeros.rbegin(), fmt::format("001-002-{:09}", kVouchers));
  EXPECT_EQ(sri_.peticiones_a(kRutaRecepcion), static_cast<std::size_t>(kVouchers));
  EXPECT_EQ(contador("RETENCION_PRUEBAS"), kVouchers + 1);
}

TEST_F(EmisionRetenciones, ModoDemoNumeraEnPruebasSinFirmaNiEnvio) {
  modo_demo("1");
  config("sri_ambiente", "produccion");
  const int64_t id = retencion(compra_);
  json r = emitir(id);
  EXPECT_EQ(r["exito"], true);
  EXPECT_EQ(r["estado_sri"], "AUTORIZADO");
  EXPECT_EQ(r["mensaje"], "Demo: retención autorizada simulada (no enviada al SRI)");
  EXPECT_EQ(r["numero_comprobante"], "001-002-000000001");
  const std::string clave = r["clave_acceso"];
  EXPECT_EQ(clave.substr(23, 1), "1");
  EXPECT_EQ(r["numero_autorizacion"], clave);
  EXPECT_EQ(ret(id, "autorizacion_sri"), clave);
  // No unsigned document is kept as if it had been authorised.
  EXPECT_EQ(ret(id, "xml_firmado"), "<null>");
  EXPECT_EQ(contador("RETENCION_PRUEBAS"), 2);
  EXPECT_EQ(contador("RETENCION"), 0);
  EXPECT_TRUE(sri_.peticiones().empty());
  EXPECT_EQ(rechazo(id), "Esta retención ya fue autorizada por el SRI");
}

TEST_F(EmisionRetenciones, RechazosAntesDeNumerarNoTomanNumeroNiLlamanAlSri) {
  struct Caso {
    std::string nombre;
    std::function<int64_t()> preparar;
    std::string error;
  };
  auto con = [&](const std::string& ajuste) {
    return [&, ajuste] {
      int64_t id = retencion(compra_);
      sql(fmt::format(fmt::runtime(ajuste), id));
      return id;
    };
  };
  const Caso casos[] = {
      {"inexistente", [] { return int64_t{999}; }, "Retención no encontrada"},
      {"anulada y autorizada",
       con("UPDATE retenciones_emitidas SET anulada = 1, estado_sri = 'AUTORIZADA' WHERE id = {}"),
       "La retención está anulada"},
      {"autorizada", con("UPDATE retenciones_emitidas SET estado_sri = 'AUTORIZADA' WHERE id = {}"),
       "Esta retención ya fue autorizada por el SRI"},
      {"sin líneas", con("DELETE FROM retencion_emitida_detalles WHERE retencion_id = {}"),
       "La retención no tiene líneas"},
      {"sin certificado ni agente",
       con("DELETE FROM sri_certificado; UPDATE contabilidad_config SET es_agente_retencion = 0 WHERE {} > 0"),
       "No hay certificado digital cargado. Cárguelo en Configuración → SRI."},
      {"no es agente", con("UPDATE contabilidad_config SET es_agente_retencion = 0 WHERE {} > 0"),
       "Active 'Es agente de retención' en Contabilidad → Configuración antes de emitir."},
      {"ruc corto", con("UPDATE config SET value = '179001234500' WHERE key = 'ruc' AND {} > 0"),
       "Configure el RUC del negocio (13 dígitos) antes de emitir."},
      {"proveedor sin identificación", con("UPDATE proveedores SET ruc = '' WHERE {} > 0"),
       "El proveedor no tiene RUC/identificación configurada"},
      {"tipo de identificación desconocido", con("UPDATE proveedores SET tipo_identificacion = 'DNI' WHERE {} > 0"),
       "El tipo de identificación 'DNI' no es RUC, cédula ni pasaporte: corríjalo en la ficha del proveedor y vuelva a "
       "intentarlo."},
      {"tarifa sin código", con("UPDATE compra_detalles SET iva_porcentaje = 7 WHERE {} > 0"),
       "La compra COMP-"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    int64_t id = c.preparar();
    std::string e = rechazo(id);
    EXPECT_TRUE(e.starts_with(c.error)) << e;
    if (id != 999) {
      EXPECT_EQ(ret(id, "numero_factura"), "<null>");
      EXPECT_EQ(ret(id, "clave_acceso"), "<null>");
    }
    EXPECT_EQ(sql_int("SELECT COUNT(*) FROM secuenciales WHERE tipo_documento LIKE 'RETENCION%'"), 0);
    EXPECT_TRUE(sri_.peticiones().empty());
    // Back to a voucher that can be emitted.
    sql("UPDATE contabilidad_config SET es_agente_retencion = 1; UPDATE config SET value = '1790012344001' WHERE "
        "key = 'ruc'; UPDATE proveedores SET ruc = '1790011111001', tipo_identificacion = 'ruc'; UPDATE "
        "compra_detalles SET iva_porcentaje = 15 WHERE iva_porcentaje = 7");
    if (c.nombre.starts_with("sin certificado"))
      ok("cargar_certificado_sri", {{"archivo", subir_archivo(cert_->p12)}, {"password", kPasswordCertificado}});
  }
}

// Types are read whatever their letter case; without one the number decides.
TEST_F(EmisionRetenciones, TipoDeIdentificacionDelProveedor) {
  struct Caso {
    std::optional<std::string> tipo;
    std::string ruc, codigo, sujeto;
  };
  const Caso casos[] = {
      {"pasaporte", "1790011111001", "06", "02"},
      {"Cédula", "1712345678", "05", "01"},
      {std::nullopt, "1712345678001", "04", "01"},
      {" RUC ", "0990011111001", "04", "02"},
      {"Pasaporte", "AB123456", "06", "01"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.tipo.value_or("NULL") + " " + c.ruc);
    sql("UPDATE proveedores SET tipo_identificacion = " + lit(c.tipo) + ", ruc = '" + c.ruc + "'");
    autorizar_siguiente();
    emitir(retencion(compra_));
    const std::string xml = documento_enviado(sri_.peticiones()[sri_.peticiones().size() - 2]);
    EXPECT_EQ(elemento(xml, "tipoIdentificacionSujetoRetenido"), c.codigo);
    EXPECT_EQ(elemento(xml, "tipoSujetoRetenido"), c.sujeto);
    EXPECT_EQ(elemento(xml, "identificacionSujetoRetenido"), c.ruc);
  }
}

TEST_F(EmisionRetenciones, FacturaDelProveedorSeVerificaAntes) {
  const std::string clave_compra = "3105202401179001111100110010020000001231234567811";
  sql("UPDATE compras SET clave_acceso = '" + clave_compra + "' WHERE id = " + std::to_string(compra_));
  const int64_t id = retencion(compra_);

  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("NO AUTORIZADO", "", "")));
  std::string e = rechazo(id);
  EXPECT_TRUE(e.starts_with("La factura del proveedor (documento sustento) NO está autorizada por el SRI (estado "
                            "actual: NO AUTORIZADO)"))
      << e;
  EXPECT_EQ(ret(id, "numero_factura"), "<null>");
  EXPECT_EQ(clave_consultada(sri_.peticiones()[0]), clave_compra);

  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", clave_compra, kFechaAutorizacion)));
  autorizar_siguiente();
  EXPECT_EQ(emitir(id)["exito"], true);
  EXPECT_EQ(sql_text("SELECT estado_sri FROM compras WHERE id = " + std::to_string(compra_)), "AUTORIZADA");
  const std::string xml = ret(id, "xml_firmado");
  EXPECT_EQ(elemento(xml, "numAutDocSustento"), clave_compra);

  // Once known as authorised it is not asked about again.
  const auto antes = sri_.peticiones().size();
  autorizar_siguiente();
  emitir(retencion(compra_));
  EXPECT_EQ(sri_.peticiones().size(), antes + 2);
}

// A voucher typed without the supporting document's number withholds on
// the supplier's own number the purchase stores, never on the purchase's
// internal number; the RIDE says the same.
TEST_F(EmisionRetenciones, SinNumeroDeReferenciaTomaElNumeroDelProveedor) {
  sql("UPDATE compras SET numero_factura = '001-002-000000456' WHERE id = " + std::to_string(compra_));
  json pedido = pedido_retencion(compra_);
  pedido.erase("numero_documento_referencia");
  const int64_t id = crear_retencion(pedido)["id"].get<int64_t>();
  autorizar_siguiente();
  ASSERT_EQ(emitir(id)["exito"], true);
  const std::string xml = ret(id, "xml_firmado");
  EXPECT_EQ(elemento(xml, "numDocSustento"), "001002000000456");
  const std::string ride = texto_pdf(ok("contabilidad_generar_ride_pdf", {{"id", id}}));
  EXPECT_NE(ride.find("001-002-000000456"), std::string::npos) << ride;
}

// When the authority answers about the supplier's invoice (it knows no such
// key, or refuses the query), the person reads that answer, not a hint
// about the internet connection; only an authority out of reach says so.
TEST_F(EmisionRetenciones, FacturaDelProveedorDesconocidaMuestraLaRespuestaDelSri) {
  const std::string clave_compra = "3105202401179001111100110010020000001231234567811";
  sql("UPDATE compras SET clave_acceso = '" + clave_compra + "' WHERE id = " + std::to_string(compra_));
  const int64_t id = retencion(compra_);

  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_clave_desconocida(clave_compra)));
  std::string e = rechazo(id);
  EXPECT_EQ(e.find("Verifique su conexión a internet"), std::string::npos) << e;
  EXPECT_NE(e.find("El SRI no tiene registrado ningún comprobante con la clave de acceso " + clave_compra),
            std::string::npos)
      << e;
  EXPECT_TRUE(e.starts_with("El SRI respondió sobre la factura del proveedor")) << e;
  EXPECT_EQ(ret(id, "numero_factura"), "<null>");

  sri_.autorizacion(AccionSri::cortar());
  e = rechazo(id);
  EXPECT_NE(e.find("Verifique su conexión a internet"), std::string::npos) << e;
}

TEST_F(EmisionRetenciones, SoloQuienGestionaComprasEmite) {
  const int64_t id = retencion(compra_);
  sin_sesion();
  EXPECT_EQ(rechazo(id), "Debe iniciar sesión para emitir retenciones");
  sesion_como(9, "Cajero", "CAJERO", "{}");
  EXPECT_EQ(rechazo(id), "No tiene permiso para emitir retenciones");
  EXPECT_TRUE(sri_.peticiones().empty());
  EXPECT_EQ(ret(id, "estado_sri"), "NO_APLICA");
}

// Numbering, emission, the RIDE and the listing reach vouchers through
// indexes: none reads the whole table of vouchers.
TEST_F(EmisionRetenciones, ConsultasDeRetencionesUsanIndices) {
  for (int i = 0; i < 3; ++i) retencion(compra_);
  auto sentencias = sentencias_de(*ctx_.db, [&] {
    const int64_t id = retencion(compra_);
    autorizar_siguiente();
    emitir(id);
    ok("contabilidad_generar_ride_pdf", {{"id", id}});
    ok("contabilidad_obtener_retencion", {{"id", id}});
    ok("contabilidad_listar_retenciones", {{"fechaDesde", "2024-05-01"}, {"fechaHasta", "2024-05-31"}});
    ok("contabilidad_anular_retencion", {{"id", id}});
  });
  int vistas = 0;
  for (const auto& s : sentencias) {
    if (s.find("retenciones_emitidas") == std::string::npos || s.starts_with("INSERT")) continue;
    ++vistas;
    const std::string plan = plan_de(*ctx_.db, s);
    EXPECT_FALSE(recorre_entera(plan, "retenciones_emitidas")) << s << "\n" << plan;
    EXPECT_FALSE(recorre_entera(plan, "re")) << s << "\n" << plan;
  }
  EXPECT_GT(vistas, 8);
}

// The supplier's invoice of a purchase registered a week after it was
// issued: the voucher, its RIDE and the ATS give it the one date it bears.
TEST_F(EmisionRetenciones, FacturaDelProveedorConLaFechaQueDeclaraElAts) {
  const int64_t k = compra(prov_, 100, 15, "2026-12-17 09:00:00", 15);
  sql("UPDATE compras SET tipo_documento = 'FACTURA', fecha_emision = '2026-12-10', autorizacion = '1234567890' "
      "WHERE id = " + std::to_string(k));
  const int64_t id = retencion(k);
  EXPECT_EQ(ret(id, "fecha_documento_referencia"), "2026-12-10");
  autorizar_siguiente();
  emitir(id);
  const std::string xml = documento_enviado(sri_.peticiones()[0]);
  EXPECT_EQ(elemento(xml, "fechaEmisionDocSustento"), "10/12/2026");
  // The voucher itself is dated as the purchase was registered.
  EXPECT_EQ(elemento(xml, "fechaEmision"), "17/12/2026");
  const std::string txt = texto_pdf(ok("contabilidad_generar_ride_pdf", {{"id", id}}));
  EXPECT_NE(txt.find("10/12/2026"), std::string::npos) << txt;

  // The ATS is filed under a RUC whose check digit holds.
  sql("UPDATE config SET value = '1790012344001' WHERE key = 'ruc'");
  const std::string ats = ok("contabilidad_generar_ats", {{"anio", 2026}, {"mes", 12}})["xml"];
  EXPECT_EQ(elemento(ats, "fechaEmision"), "10/12/2026") << ats;
  EXPECT_EQ(elemento(ats, "fechaRegistro"), "17/12/2026") << ats;
}

TEST_F(EmisionRetenciones, RideDeLaRetencionAutorizada) {
  const int64_t id = retencion(compra_);
  EXPECT_EQ(err("contabilidad_generar_ride_pdf", {{"id", id}}),
            "La retención no está autorizada por el SRI (estado: No aplica): emítala y su RIDE se genera cuando el "
            "SRI la autorice");
  autorizar_siguiente();
  const std::string clave = emitir(id)["clave_acceso"];
  json bytes = ok("contabilidad_generar_ride_pdf", {{"id", id}});
  ASSERT_GE(bytes.size(), 4u);
  EXPECT_EQ(bytes[0], 37);
  EXPECT_EQ(bytes[1], 80);
  EXPECT_EQ(bytes[2], 68);
  EXPECT_EQ(bytes[3], 70);
  const std::string txt = texto_pdf(bytes);
  for (const std::string& esperado :
       {std::string("COMPROBANTE DE RETENCIÓN"), std::string("001-002-000000001"), clave,
        std::string("Distribuidora Ñandú & Cía <Norte>"), std::string("1790011111001"), std::string("31/05/2024"),
        std::string("05/2024"), std::string("OBLIGADO A LLEVAR CONTABILIDAD: SI"), std::string("5.50"),
        std::string("001-002-000000123")})
    EXPECT_NE(txt.find(esperado), std::string::npos) << esperado << "\n" << txt;

  // The same setting the XML took: when it changes, both say the same again.
  sql("UPDATE contabilidad_config SET obligado_contabilidad = 0");
  EXPECT_NE(texto_pdf(ok("contabilidad_generar_ride_pdf", {{"id", id}})).find("OBLIGADO A LLEVAR CONTABILIDAD: NO"),
            std::string::npos);

  ok("contabilidad_anular_retencion", {{"id", id}});
  EXPECT_EQ(err("contabilidad_generar_ride_pdf", {{"id", id}}), "La retención está anulada — no se puede imprimir RIDE");
  EXPECT_EQ(err("contabilidad_generar_ride_pdf", {{"id", 999}}), "Retención no encontrada");
}

// A purchase whose voucher the authority authorised stands until the
// voucher's annulment is recorded: voided before, the voucher would be
// declared nowhere. The annulment keeps the voucher authorised, and voided.
TEST_F(EmisionRetenciones, CompraConRetencionAutorizadaSeAnulaTrasAnularLaRetencion) {
  const int64_t id = retencion(compra_);
  autorizar_siguiente();
  ASSERT_EQ(emitir(id)["exito"], true);
  auto acciones = [&] { return ok("obtener_compra", {{"id", compra_}})["compra"]["acciones"]["anular"]; };
  EXPECT_EQ(acciones(), false);
  EXPECT_EQ(err("anular_compra", {{"id", compra_}, {"motivo", "error"}}),
            "La retención de esta compra está autorizada por el SRI: anúlela primero en el portal del SRI y registre "
            "aquí su anulación; después anule la compra.");
  EXPECT_EQ(sql_text("SELECT estado FROM compras WHERE id = " + std::to_string(compra_)), "REGISTRADA");

  EXPECT_TRUE(ok("contabilidad_anular_retencion", {{"id", id}, {"motivo", "anulada en el portal"}}).is_null());
  EXPECT_EQ(ret(id, "estado_sri"), "AUTORIZADA");
  EXPECT_EQ(ret(id, "anulada"), "1");
  EXPECT_EQ(acciones(), true);
  ok("anular_compra", {{"id", compra_}, {"motivo", "error"}});
  EXPECT_EQ(sql_text("SELECT estado FROM compras WHERE id = " + std::to_string(compra_)), "ANULADA");
}

// While the purchase's voucher is with the authority, its goods are not sent
// back (the void is refused in the same window): the voucher may yet be
// authorised on the whole invoice. Its document data are not corrected
// while the voucher is with the authority or authorised: the voucher names
// that document. Before, the return went through.
TEST_F(EmisionRetenciones, CompraConRetencionEnElSriNoSeDevuelveNiSeCorrige) {
  sql("UPDATE compras SET tipo_documento = 'FACTURA', autorizacion = '1234567890' WHERE id = " +
      std::to_string(compra_));
  sri_.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
  sri_.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("EN PROCESO", "", "")));
  const int64_t id = retencion(compra_);
  emitir(id);
  ASSERT_EQ(ret(id, "estado_sri"), "PENDIENTE");
  consultas_en_fondo();
  const json devolver = {{"input", {{"compra_id", compra_}, {"items", json::array()}, {"devolver_todo", true}}}};
  const json corregir = {{"id", compra_}, {"documento", {{"autorizacion", "1234567891"}}}};
  auto acciones = [&] { return ok("obtener_compra", {{"id", compra_}})["compra"]["acciones"]; };
  EXPECT_EQ(acciones(), json({{"devolver", false}, {"anular", false}, {"corregir", false}}));
  const std::string espere =
      "La retención de esta compra está en proceso en el SRI. Espere la respuesta del SRI (o vuelva a emitirla para "
      "consultarla) antes de ";
  EXPECT_EQ(err("registrar_devolucion_compra", devolver), espere + "registrar una devolución de la compra.");
  EXPECT_EQ(err("corregir_documento_compra", corregir), espere + "corregir los datos del documento de la compra.");
  EXPECT_EQ(err("anular_compra", {{"id", compra_}, {"motivo", "error"}}), espere + "anular la compra.");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compra_devoluciones"), 0);

  // Authorised: the goods may go back with the supplier's credit note; the
  // document it names stays as it is until the voucher is annulled.
  autorizar_siguiente();
  ASSERT_EQ(emitir(id)["exito"], true);
  EXPECT_EQ(acciones(), json({{"devolver", true}, {"anular", false}, {"corregir", false}}));
  EXPECT_EQ(err("corregir_documento_compra", corregir),
            "La retención de esta compra está autorizada por el SRI: anúlela primero en el portal del SRI y registre "
            "aquí su anulación; después podrá corregir los datos del documento de la compra.");
  ok("contabilidad_anular_retencion", {{"id", id}, {"motivo", "anulada en el portal"}});
  EXPECT_EQ(ok("corregir_documento_compra", corregir)["compra"]["acciones"]["corregir"], true);
  EXPECT_EQ(sql_text("SELECT autorizacion FROM compras WHERE id = " + std::to_string(compra_)), "1234567891");
  ok("registrar_devolucion_compra", devolver);
  EXPECT_EQ(sql_text("SELECT estado FROM compras WHERE id = " + std::to_string(compra_)), "DEVUELTA");
}

// A voucher withholds on the supplier's invoice: without its number (typed
// on the voucher or stored with the purchase) it is refused, never sent
// under the purchase's internal number.
TEST_F(EmisionRetenciones, SinElNumeroDeLaFacturaDelProveedorSeRechaza) {
  const std::string sin_numero =
      "Ingrese el número de la factura del proveedor (por ejemplo 001-001-000000123) sobre la que se retiene: la "
      "compra no lo tiene registrado y la retención no puede declararse sin él.";
  const int64_t k = compra(prov_);
  sql("UPDATE compras SET numero_factura = NULL WHERE id = " + std::to_string(k));
  json pedido = pedido_retencion(k);
  pedido.erase("numero_documento_referencia");
  EXPECT_EQ(err("contabilidad_crear_retencion", {{"input", pedido}}), sin_numero);
  pedido["numero_documento_referencia"] = "  ";
  EXPECT_EQ(err("contabilidad_crear_retencion", {{"input", pedido}}), sin_numero);

  // One stored before without it is not emitted, and takes no number.
  const int64_t id = retencion(k);
  sql("UPDATE retenciones_emitidas SET numero_documento_referencia = NULL WHERE id = " + std::to_string(id));
  const auto antes = sri_.peticiones().size();
  EXPECT_EQ(rechazo(id), sin_numero);
  EXPECT_EQ(sri_.peticiones().size(), antes);
  EXPECT_EQ(ret(id, "numero_factura"), "<null>");

  // With the supplier's number on the purchase, it goes under that number.
  sql("UPDATE compras SET numero_factura = '001-003-000000077' WHERE id = " + std::to_string(k));
  autorizar_siguiente();
  ASSERT_EQ(emitir(id)["exito"], true);
  EXPECT_EQ(elemento(documento_enviado(sri_.peticiones()[antes]), "numDocSustento"), "001003000000077");
}

}  // namespace
}  // namespace pos::test

// The result records of the electronic-document commands, as JSON.
#include <gtest/gtest.h>

#include "records/sri.hpp"

namespace pos {
namespace {

// Pins the JSON text of the result records and the way a batch tallies its sales. The first two
// tests fill a record by hand and compare its complete text, including key order and nulls. The
// third passes prepared results one by one to anotar_en_lote, which adds a detail and raises a
// counter in the shared batch record, then checks the totals and the text.
TEST(RegistrosSri, ResultadoDeEmisionCompacto) {
  ResultadoEmisionSri r;
  r.estado_sri = "EN_PROCESO";
  r.clave_acceso = "1612202601179001234500110010020000001231234567813";
  r.mensaje = "Comprobante \"recibido\" ñ";
  // exito was never set, so its false is the record's default.
  EXPECT_EQ(serializar_resultado_emision_sri(r),
            R"({"exito":false,"estado_sri":"EN_PROCESO","clave_acceso":"1612202601179001234500110010020000001231234567813",)"
            R"("numero_autorizacion":null,"fecha_autorizacion":null,"mensaje":"Comprobante \"recibido\" ñ",)"
            R"("numero_factura":null})");
  r.exito = true;
  r.numero_autorizacion = "123";
  r.fecha_autorizacion = "2026-12-16T10:21:33-05:00";
  r.numero_factura = "001-002-000000123";
  // The byte \xff is not valid UTF-8. The serializer must replace it with U+FFFD, the three bytes
  // expected below, instead of throwing. Those bytes sit in an ordinary literal because a raw
  // string would not process the escapes.
  r.mensaje = "malo \xff";
  EXPECT_EQ(serializar_resultado_emision_sri(r),
            R"({"exito":true,"estado_sri":"EN_PROCESO","clave_acceso":"1612202601179001234500110010020000001231234567813",)"
            R"("numero_autorizacion":"123","fecha_autorizacion":"2026-12-16T10:21:33-05:00","mensaje":"malo )"
            "\xEF\xBF\xBD"
            R"(","numero_factura":"001-002-000000123"})");
}

TEST(RegistrosSri, OtrosResultados) {
  ResultadoEmisionDocumento d;
  d.estado_sri = "AUTORIZADA";
  d.exito = true;
  d.numero_comprobante = "001-001-000000007";
  d.mensaje = "ok";
  // Here the document number comes before mensaje, whereas numero_factura comes after it in the
  // emission result.
  EXPECT_EQ(rec::write(d).dump(),
            R"({"exito":true,"estado_sri":"AUTORIZADA","clave_acceso":null,"numero_autorizacion":null,)"
            R"("fecha_autorizacion":null,"numero_comprobante":"001-001-000000007","mensaje":"ok"})");
  ResultadoValidacionClave v;
  v.estado = "EN_PROCESO";
  v.mensaje = "Comprobante aun en procesamiento";
  EXPECT_EQ(rec::write(v).dump(),
            R"({"autorizado":false,"estado":"EN_PROCESO","numero_autorizacion":null,"fecha_autorizacion":null,)"
            R"("mensaje":"Comprobante aun en procesamiento"})");
}

TEST(RegistrosSri, LoteCuentaCadaVentaUnaVez) {
  // Every unsuccessful result gets the same estado_sri and clave_acceso, so the message is what
  // separates pending from failed in the cases below.
  auto resultado = [](bool exito, std::string mensaje) -> Result<ResultadoEmisionSri> {
    ResultadoEmisionSri r;
    r.exito = exito;
    r.estado_sri = exito ? "AUTORIZADO" : "EN_PROCESO";
    r.clave_acceso = "clave";
    r.mensaje = std::move(mensaje);
    return r;
  };
  // cuenta holds the JSON key of the expected counter, which lets the loop look it up by name.
  struct Caso {
    int64_t id;
    Result<ResultadoEmisionSri> r;
    bool exito;
    std::string cuenta;  // where it is counted
  };
  const Caso casos[] = {
      {1, resultado(true, "Factura autorizada correctamente"), true, "exitosas"},
      {2, resultado(false, "Comprobante en PROCESO de revision"), false, "pendientes"},
      {3, fail(TipoError::Invalido, "Venta no encontrada: x"), false, "fallidas"},
      {4, resultado(false, "Quedo Pendiente: se consultara"), false, "pendientes"},
      // Still with the authority: counted as pending, though "procesamiento" does not contain "proceso".
      {5, resultado(false, "Comprobante aun en procesamiento"), false, "pendientes"},
      {6, resultado(false, "FIRMA INVALIDA"), false, "fallidas"},
  };
  ResultadoLoteSri lote;
  // The total is set up front by the caller; adding a sale leaves it alone, since it is still 6 at
  // the end.
  lote.total = std::size(casos);
  for (const auto& c : casos) {
    auto antes = rec::write(lote);
    // The sale number is supplied by the caller and stored as given, "#3" for the third.
    anotar_en_lote(lote, c.id, c.id == 3 ? "#3" : "V-" + std::to_string(c.id), c.r);
    auto despues = rec::write(lote);
    EXPECT_EQ(despues[c.cuenta].get<int>(), antes[c.cuenta].get<int>() + 1) << c.id;
    EXPECT_EQ(lote.detalles.back().exito, c.exito);
  }
  // The loop sees only the named counter. Those rises add up to 6, so a sale counted twice would
  // push this sum past the total.
  EXPECT_EQ(lote.exitosas + lote.fallidas + lote.pendientes, lote.total);
  // rfind with position 0 tests for a prefix, so the expected text may stop mid-word. Sale 1
  // succeeded, 3 and 6 failed, and 2, 4 and 5 are pending.
  EXPECT_EQ(serializar_resultado_lote(lote).rfind(
                R"({"total":6,"exitosas":1,"fallidas":2,"pendientes":3,"detalles":[)"
            R"({"venta_id":1,"numero":"V-1","exito":true,"mensaje":"Factura autorizada correctamente","clave_acceso":"clave"},)"
            R"({"venta_id":2,"numero":"V-2","exito":false,"mensaje":"Comprob)", 0),
            0u);
  // An error result still yields a detail: its text becomes mensaje and the key is null.
  EXPECT_EQ(rec::write(lote.detalles[2]).dump(),
            R"({"venta_id":3,"numero":"#3","exito":false,"mensaje":"Venta no encontrada: x","clave_acceso":null})");
}

}  // namespace
}  // namespace pos

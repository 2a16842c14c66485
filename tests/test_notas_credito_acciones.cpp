// What a credit note's state allows, as the credit-note lists and the note's
// detail give it, and that each command accepts exactly that: the screens show
// only these actions, so a flag that grants what the command refuses is a
// button that fails, and one that withholds what the command would do hides a
// way out.
#include "test_facturas_fixture.hpp"

namespace pos::test {
namespace {

class AccionesNotaCredito : public FacturasTest {
 protected:
  // A credit note of one hammer of a new authorised invoice, or, for
  // `interna`, the internal return of one hammer of a new sales note.
  int64_t nota(bool interna) {
    const json martillo = json::array({{{"producto_id", 1}, {"cantidad", 1}, {"precio_unitario", 8.5}}});
    if (interna)
      return ok("crear_devolucion_interna",
                {{"ventaId", venta(++n_, "NOTA_VENTA", "NO_APLICA")}, {"motivo", "devuelve"}, {"items", martillo}})["id"];
    return ok("registrar_nota_credito", {{"nota", {{"venta_id", venta(++n_, "FACTURA", "AUTORIZADA")},
                                                   {"motivo", "devuelve"},
                                                   {"items", martillo}}}})["id"];
  }
  void modo_demo(bool activo) {
    sql(std::string("INSERT OR REPLACE INTO config (key, value) VALUES ('demo_activo', '") + (activo ? "1" : "0") +
        "')");
  }

  int n_ = 0;
};

TEST_F(AccionesNotaCredito, LasAccionesDeListasYDetalleSonLasQueLosComandosAceptan) {
  struct Caso {
    std::string nombre;
    bool interna;
    std::string ajuste;  // SQL set on the stored note, or ""
    bool emitir_sri, ride, pdf_interno, xml;
  };
  const std::string firmado = "xml_firmado = '<notaCredito id=\"comprobante\"/>'";
  const std::vector<Caso> casos = {
      {"pendiente", false, "", true, false, false, false},
      {"rechazada con su XML", false, "estado_sri = 'RECHAZADA', " + firmado, true, false, false, true},
      {"devuelta", false, "estado_sri = 'DEVUELTA'", true, false, false, false},
      {"autorizada con su XML", false, "estado_sri = 'AUTORIZADA', " + firmado, false, true, false, true},
      {"autorizada sin XML", false, "estado_sri = 'AUTORIZADA'", false, true, false, false},
      {"devolución interna", true, "", false, false, true, false},
  };
  const std::string hoy = sql_text("SELECT date('now','localtime')");
  const auto crear = [&](const Caso& c) {
    const int64_t id = nota(c.interna);
    if (!c.ajuste.empty()) ajustar("notas_credito", id, c.ajuste);
    return id;
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const json esperado = {
        {"emitir_sri", c.emitir_sri}, {"ride", c.ride}, {"pdf_interno", c.pdf_interno}, {"xml", c.xml}};
    const int64_t id = crear(c);
    // Every list of notes and the note's detail give it its actions.
    const auto en_lista = [&](const json& lista) {
      for (const auto& n : lista)
        if (n["id"] == id) return n["acciones"];
      return json("no está en la lista");
    };
    EXPECT_EQ(en_lista(ok("listar_notas_credito", {{"fechaDesde", hoy}, {"fechaHasta", hoy}})), esperado);
    EXPECT_EQ(en_lista(ok("listar_notas_credito_dia", {{"fecha", hoy}})), esperado);
    EXPECT_EQ(en_lista(ok("listar_notas_credito_sesion_caja")), esperado);
    EXPECT_EQ(ok("obtener_nota_credito", {{"ncId", id}})["header"]["acciones"], esperado);

    // Each action on a note of its own, so that one does not change the
    // state for the next.
    for (const std::string accion : {"emitir_sri", "emitir_sri en modo demo", "ride o pdf_interno", "xml"}) {
      SCOPED_TRACE(accion);
      const int64_t n = crear(c);
      bool acepta = false;
      if (accion == "emitir_sri") {
        // With no certificate loaded, a note the state lets through stops
        // at the certificate; any other answer is the state's refusal.
        auto r = invoke("emitir_nota_credito_sri", {{"ncId", n}});
        acepta = !r && r.error().texto() == "No hay certificado digital cargado.";
      } else if (accion == "emitir_sri en modo demo") {
        modo_demo(true);
        acepta = invoke("emitir_nota_credito_sri", {{"ncId", n}}).has_value();
        modo_demo(false);
      } else if (accion == "ride o pdf_interno") {
        // One command prints both: the RIDE, or the internal return's document.
        acepta = invoke("generar_ride_nc_pdf", {{"ncId", n}}).has_value();
      } else {
        acepta = invoke("obtener_xml_firmado_nc", {{"ncId", n}}).has_value();
      }
      if (accion == "ride o pdf_interno")
        EXPECT_EQ(acepta, c.ride || c.pdf_interno);
      else
        EXPECT_EQ(acepta, esperado[accion.substr(0, accion.find(' '))].get<bool>());
    }
  }
}

TEST_F(AccionesNotaCredito, UnaDevolucionInternaNoSeEnviaAlSri) {
  const int64_t id = nota(true);
  for (bool demo : {false, true}) {
    SCOPED_TRACE(demo ? "modo demo" : "emisión");
    modo_demo(demo);
    EXPECT_EQ(err("emitir_nota_credito_sri", {{"ncId", id}}),
              "Esta nota de crédito es una devolución interna: no se envía al SRI");
  }
  // Nothing was written on it: no number, no key, still an internal return.
  EXPECT_EQ(sql_text("SELECT estado_sri || ' ' || COALESCE(numero_factura_nc, '-') || ' ' || "
                     "COALESCE(clave_acceso, '-') FROM notas_credito WHERE id = " + std::to_string(id)),
            "NO_APLICA - -");
}

}  // namespace
}  // namespace pos::test

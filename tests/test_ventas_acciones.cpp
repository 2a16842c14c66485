// What a sale's state allows, as the sales lists give it with each row, and
// that each command accepts exactly that: the list shows only these actions,
// so a flag that grants what the command refuses is a button that fails, and
// one that withholds what the command would do hides a way out.
#include "test_facturas_fixture.hpp"

namespace pos::test {
namespace {

class AccionesVenta : public FacturasTest {};

TEST_F(AccionesVenta, LasAccionesDeLaListaSonLasQueLosComandosAceptan) {
  struct Caso {
    std::string nombre;
    std::string tipo, estado_sri;
    std::string ajuste;  // SQL set on the stored row, or ""
    bool emitir_sri, anular, devolver, nota_credito, documentos_sri;
  };
  const std::vector<Caso> casos = {
      {"nota de venta", "NOTA_VENTA", "NO_APLICA", "", true, true, true, false, false},
      {"factura pendiente", "FACTURA", "PENDIENTE", "", true, true, true, false, false},
      {"factura rechazada", "FACTURA", "RECHAZADA", "", true, true, true, false, false},
      {"factura autorizada", "FACTURA", "AUTORIZADA", "", false, false, false, true, true},
      {"nota de venta anulada", "NOTA_VENTA", "NO_APLICA", "anulada = 1, estado = 'ANULADA'", false, false, false,
       false, false},
      {"factura anulada", "FACTURA", "RECHAZADA", "anulada = 1, estado = 'ANULADA'", false, false, false, false,
       false},
      {"borrador", "NOTA_VENTA", "NO_APLICA", "tipo_estado = 'BORRADOR', estado = 'PENDIENTE'", false, true, false,
       false, false},
      {"cotización", "NOTA_VENTA", "NO_APLICA", "tipo_estado = 'COTIZACION', estado = 'PENDIENTE'", false, true, false,
       false, false},
      // A delivery note that became a sale closed with it: that sale is voided, not the note.
      {"nota de entrega convertida en venta", "NOTA_VENTA", "NO_APLICA", "tipo_estado = 'GUIA_REMISION', estado = 'FACTURADA'",
       false, false, false, false, false},
  };
  const std::vector<std::string> acciones = {"emitir_sri", "anular", "devolver", "nota_credito", "documentos_sri"};
  int n = 0;
  const auto crear = [&](const Caso& c) {
    const int64_t id = venta(++n, c.tipo, c.estado_sri);
    if (!c.ajuste.empty()) ajustar_venta(id, c.ajuste);
    return id;
  };
  const json martillo = json::array({{{"producto_id", 1}, {"cantidad", 1}, {"precio_unitario", 8.5}}});
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const json esperado = {{"emitir_sri", c.emitir_sri},     {"anular", c.anular},
                           {"devolver", c.devolver},         {"nota_credito", c.nota_credito},
                           {"documentos_sri", c.documentos_sri}};
    const int64_t id = crear(c);
    // The day's list (voided sales included) gives each sale its actions.
    bool listada = false;
    for (const auto& v : ok("listar_ventas_dia", {{"fecha", "2026-12-16"}}))
      if (v["id"] == id) {
        listada = true;
        EXPECT_EQ(v["acciones"], esperado);
      }
    EXPECT_TRUE(listada);
    // The period's list and the session's leave voided sales out; those they
    // show carry the same actions.
    for (const auto& v : ok("listar_ventas_periodo", {{"fechaInicio", "2026-12-16"}, {"fechaFin", "2026-12-16"}}))
      if (v["id"] == id) { EXPECT_EQ(v["acciones"], esperado); }

    for (const auto& accion : acciones) {
      SCOPED_TRACE(accion);
      // Each action on a sale of its own, so that one does not change the
      // state for the next.
      const int64_t v = crear(c);
      bool acepta = false;
      if (accion == "emitir_sri") {
        // With no certificate loaded, a sale the state lets through stops at
        // the certificate; any other answer is the state's refusal (or, for
        // an authorised invoice, its stored authorisation: nothing is sent).
        auto r = invoke("emitir_factura_sri", {{"ventaId", v}});
        acepta = !r && r.error().texto() == "No hay certificado digital cargado. Cargue un P12 primero.";
      } else if (accion == "anular") {
        acepta = invoke("anular_venta", {{"ventaId", v}, {"motivo", "error de digitación"}}).has_value();
      } else if (accion == "devolver") {
        acepta = invoke("crear_devolucion_interna", {{"ventaId", v}, {"motivo", "devuelve"}, {"items", martillo}})
                     .has_value();
      } else if (accion == "nota_credito") {
        acepta = invoke("registrar_nota_credito",
                        {{"nota", {{"venta_id", v}, {"motivo", "devuelve"}, {"items", martillo}}}})
                     .has_value();
      } else {
        acepta = invoke("generar_ride_pdf", {{"ventaId", v}}).has_value();
      }
      EXPECT_EQ(acepta, esperado[accion].get<bool>());
    }
  }
}

}  // namespace
}  // namespace pos::test

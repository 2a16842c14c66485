// Service-order states: the manual change between working states with a
// history row for each, the closed states it neither leaves nor reaches, the
// history listing, and the photographs of an order.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "servicio_tecnico/ordenes.hpp"
#include "test_servicio_fixture.hpp"

namespace pos::test {
namespace {

// Drives the service-order commands through invoke(), ok() and err(), and checks both the replies
// and the rows left in the tables. The fixture builds an order in any requested state, and the
// tests then try every pair of states, every action a reply advertises, the side effects of a
// manual change, and the image limits. Expected outcomes come partly from
// servicio_tecnico::estado_cerrado and estado_de_trabajo, and partly from literal tables and
// messages written here. Loops create a fresh order per attempt, because a successful command
// changes the order it ran on.
class Estados : public ServicioTest {
 protected:
  // An order in state `e`: received in it when it is a working state,
  // otherwise received and then charged, cancelled or deleted as the program
  // does (TiendaTest::llevar_orden_a).
  int64_t orden_en(const std::string& e) {
    if (!servicio_tecnico::estado_cerrado(e)) return orden({{"estado", e}});
    const int64_t id = orden();
    llevar_orden_a(id, e);
    return id;
  }
  // Tests compare this count before and after a command instead of expecting a fixed number, since
  // the commands that bring an order to its starting state may write rows of their own.
  int64_t movimientos(int64_t id) { return contar("ordenes_servicio_movimientos", fmt::format("orden_id = {}", id)); }
};

// These lists only supply the states to walk through; the expected result of each pair is chosen
// by the servicio_tecnico predicates. A new state has to be added here to be covered at all.
const std::vector<std::string> kAbiertos = {"RECIBIDO", "DIAGNOSTICANDO", "EN_REPARACION", "ESPERANDO_REPUESTOS",
                                            "LISTO", "GARANTIA"};
const std::vector<std::string> kCerrados = {"ENTREGADO", "ENTREGADO_PARCIAL", "CANCELADA", "CANCELADO"};

// Ten starting states against thirteen targets, so 130 orders. Targets include the starting state
// itself: RECIBIDO -> RECIBIDO is accepted and still adds a history row.
TEST_F(Estados, CadaTransicionManualPermitidaORechazada) {
  std::vector<std::string> desde = kAbiertos;
  desde.insert(desde.end(), kCerrados.begin(), kCerrados.end());
  std::vector<std::string> hacia = desde;
  // Texts that name no state: letters are compared exactly.
  hacia.push_back("entregado");
  hacia.push_back("");
  hacia.push_back("REPARADO");
  for (const auto& de : desde) {
    for (const auto& a : hacia) {
      SCOPED_TRACE(de + " -> " + a);
      const int64_t id = orden_en(de);
      // Confirms the set-up first: a refusal from some other state would prove nothing about this
      // pair.
      ASSERT_EQ(estado(id), de);
      const int64_t antes = movimientos(id);
      auto r = invoke("cambiar_estado_orden", {{"ordenId", id}, {"nuevoEstado", a}, {"observacion", "nota"}});
      const bool de_cerrado = servicio_tecnico::estado_cerrado(de);
      const bool a_cerrado = servicio_tecnico::estado_cerrado(a);
      // The order of these branches mirrors which refusal wins. A closed origin is reported before
      // a bad target, so ENTREGADO -> REPARADO gets this message and not the unknown-state one. A
      // closed state onto itself is left to the next branch: ENTREGADO -> ENTREGADO is told to use
      // the charge or cancel flow.
      if (de_cerrado && a != de) {
        // ASSERT, not EXPECT, so the test stops before error() is read from a result that holds a
        // value.
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().texto(),
                  "La orden está en estado " + de +
                      " y no se puede cambiar. Si necesita reabrirla, anule la venta vinculada desde Ventas del Día.");
      } else if (a_cerrado) {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().texto(), "Para llegar al estado " + a +
                                         " use el flujo correspondiente (Cobrar / Cancelar orden), no el cambio "
                                         "manual de estado.");
      } else if (!servicio_tecnico::estado_de_trabajo(a)) {
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().texto(), "«" + a +
                                         "» no es un estado de orden. Elija RECIBIDO, DIAGNOSTICANDO, EN_REPARACION, "
                                         "ESPERANDO_REPUESTOS, LISTO o GARANTIA.");
      } else {
        ASSERT_TRUE(r.has_value()) << r.error().texto();
        EXPECT_EQ(estado(id), a);
        ASSERT_EQ(movimientos(id), antes + 1);
        json h = ok("historial_movimientos_orden", {{"ordenId", id}});
        // The history comes newest first, so the row just written is at index 0.
        EXPECT_EQ(h[0]["estado_anterior"], de);
        EXPECT_EQ(h[0]["estado_nuevo"], a);
        EXPECT_EQ(h[0]["observacion"], "nota");
        // Skips the two checks below, which the three refused branches share: state and history
        // must both be untouched.
        continue;
      }
      EXPECT_EQ(estado(id), de);
      EXPECT_EQ(movimientos(id), antes);
    }
  }
}

// What an order's reply says its state allows, per state, and that each
// command accepts exactly that: the screens show only these actions, so a
// flag that grants what the command refuses is a button that fails.
TEST_F(Estados, LasAccionesDeLaRespuestaSonLasQueLosComandosAceptan) {
  // Rows are filled by position and the seven flags are all bool, so reordering the fields without
  // the table would still compile.
  struct Caso {
    std::string estado;
    bool cambiar_estado, modificar_items, recibir_abono, cancelar, cobrar, editar, eliminar;
  };
  const std::vector<Caso> casos = {
      {"RECIBIDO", true, true, true, true, true, true, true},
      {"DIAGNOSTICANDO", true, true, true, true, true, true, true},
      {"EN_REPARACION", true, true, true, true, true, true, true},
      {"ESPERANDO_REPUESTOS", true, true, true, true, true, true, true},
      {"LISTO", true, true, true, true, true, true, true},
      {"GARANTIA", true, true, true, true, true, true, true},
      {"ENTREGADO", false, false, false, false, false, false, false},
      {"ENTREGADO_PARCIAL", false, false, false, false, false, false, false},
      {"CANCELADA", false, false, false, false, false, false, false},
      {"CANCELADO", false, false, false, false, false, false, false},
  };
  // Each name must also be a key of `esperado`, which is const: looking up a missing key there is
  // undefined behaviour in the JSON library.
  const std::vector<std::string> acciones = {"cambiar_estado", "modificar_items", "recibir_abono", "cancelar",
                                             "cobrar",         "editar",          "eliminar"};
  // Advances and charges go into the caller's open drawer.
  caja_abierta(0);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.estado);
    const int64_t id = orden_en(c.estado);
    // An open order with something to charge (an order with nothing offers no charge).
    if (!servicio_tecnico::estado_cerrado(c.estado)) item(id, std::nullopt, "Revisión", 1, 10, 0, true);
    const json esperado = {{"cambiar_estado", c.cambiar_estado}, {"modificar_items", c.modificar_items},
                           {"recibir_abono", c.recibir_abono},   {"cancelar", c.cancelar},
                           {"cobrar", c.cobrar},                 {"editar", c.editar},
                           {"eliminar", c.eliminar}};
    EXPECT_EQ(leer(id)["acciones"], esperado);
    // The listing and the search answer the same as the single read.
    for (const auto& o : ok("listar_ordenes_servicio", json::object()))
      if (o["id"] == id) { EXPECT_EQ(o["acciones"], esperado); }
    // "Laptop" matches the equipment description that orden_json gives every order.
    for (const auto& o : ok("buscar_ordenes_por_equipo", {{"query", "Laptop"}}))
      if (o["id"] == id) { EXPECT_EQ(o["acciones"], esperado); }

    for (const auto& accion : acciones) {
      SCOPED_TRACE(accion);
      // Each action on an order of its own, so that one does not close the
      // order for the next.
      const int64_t o = orden_en(c.estado);
      Result<json> r = json(nullptr);
      if (accion == "cambiar_estado") {
        // The target is always a working state different from the current one, so a refusal can
        // only come from the state the order is in.
        r = invoke("cambiar_estado_orden", {{"ordenId", o}, {"nuevoEstado", c.estado == "LISTO" ? "RECIBIDO" : "LISTO"}});
      } else if (accion == "modificar_items") {
        r = invoke("st_agregar_item_orden", {{"ordenId", o}, {"descripcion", "Mano de obra"}, {"cantidad", 1},
                                             {"precioUnitario", 5}, {"ivaPorcentaje", 0}, {"esServicio", true}});
      } else if (accion == "recibir_abono") {
        r = invoke("st_recibir_abono", {{"ordenId", o}, {"monto", 1}, {"formaPago", "EFECTIVO"}});
      } else if (accion == "cancelar") {
        r = invoke("st_cancelar_orden", {{"ordenId", o}});
      } else if (accion == "editar") {
        // Editing sends back the whole record as read, with one field changed.
        json datos = leer(o);
        datos["diagnostico"] = "Fuente quemada";
        r = invoke("actualizar_orden_servicio", {{"orden", datos}});
      } else if (accion == "eliminar") {
        r = invoke("eliminar_orden_servicio", {{"id", o}});
      } else {
        // The line is added only where the reply allows it, because item() expects its command to
        // succeed and a closed order would refuse it. One unit at 10 with no VAT totals 10,
        // exactly the amount handed over below.
        if (leer(o)["acciones"]["modificar_items"].get<bool>()) item(o, std::nullopt, "Mano de obra", 1, 10, 0, true);
        r = invoke("cobrar_orden_servicio", {{"ordenId", o}, {"montoRecibido", 10}});
      }
      EXPECT_EQ(r.has_value(), esperado[accion].get<bool>()) << (r ? std::string() : r.error().texto());
    }
  }
}

TEST_F(Estados, ElCambioManualSoloTocaElEstado) {
  sesion_como(1, "Pedro", "ADMIN");
  const int64_t id = orden();
  a_estado(id, "LISTO");
  // Joins three columns into one string to compare before and after. COALESCE is needed because
  // NULL joined with || makes the whole result NULL.
  const std::string antes = sql_text(fmt::format(
      "SELECT COALESCE(fecha_entrega, '-') || COALESCE(venta_id, '-') || monto_final FROM ordenes_servicio WHERE id = {}",
      id));
  ok("cambiar_estado_orden", {{"ordenId", id}, {"nuevoEstado", "EN_REPARACION"}});
  EXPECT_EQ(sql_text(fmt::format("SELECT COALESCE(fecha_entrega, '-') || COALESCE(venta_id, '-') || monto_final FROM "
                                 "ordenes_servicio WHERE id = {}",
                                 id)),
            antes);
  json h = ok("historial_movimientos_orden", {{"ordenId", id}});
  // Creation, the move to LISTO and the move to EN_REPARACION: three rows, with creation last at
  // index 2.
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0]["estado_anterior"], "LISTO");
  EXPECT_EQ(h[0]["estado_nuevo"], "EN_REPARACION");
  EXPECT_TRUE(h[0]["observacion"].is_null());
  EXPECT_EQ(h[0]["usuario"], "Pedro");
  EXPECT_EQ(h[2]["observacion"], "Orden creada");
  EXPECT_TRUE(h[2]["estado_anterior"].is_null());
  EXPECT_EQ(h[0].size(), 6u);
  // "id" leads although "estado_anterior" sorts before it, so this pins the key order of the reply
  // and not just its content.
  EXPECT_EQ(h[0].begin().key(), "id");

  // An order that does not exist: nothing to change, nothing written.
  EXPECT_TRUE(ok("cambiar_estado_orden", {{"ordenId", 999}, {"nuevoEstado", "LISTO"}}).is_null());
  EXPECT_EQ(contar("ordenes_servicio_movimientos", "orden_id = 999"), 0);
  // An unknown order has an empty history, not an error.
  EXPECT_EQ(ok("historial_movimientos_orden", {{"ordenId", 999}}), json::array());
}

TEST_F(Estados, ImagenesConLimites) {
  const int64_t id = orden();
  const int64_t a =
      ok("agregar_imagen_orden", {{"ordenId", id}, {"tipo", "ANTES"}, {"imagenBase64", "QUFB"}}).get<int64_t>();
  const int64_t b = ok("agregar_imagen_orden", {{"ordenId", id}, {"tipo", "OTRO"}, {"imagenBase64", "QkJC"},
                                                 {"descripcion", "Pantalla rota"}})
                        .get<int64_t>();
  EXPECT_GT(b, a);
  json l = ok("listar_imagenes_orden", {{"ordenId", id}});
  ASSERT_EQ(l.size(), 2u);
  // Images are listed newest first as well, so b precedes a.
  EXPECT_EQ(l[0]["id"], b);
  EXPECT_EQ(l[0]["tipo"], "OTRO");
  EXPECT_EQ(l[0]["descripcion"], "Pantalla rota");
  EXPECT_TRUE(l[1]["descripcion"].is_null());
  EXPECT_EQ(l[1]["imagen_base64"], "QUFB");
  std::vector<std::string> claves;
  for (const auto& [k, v] : l[0].items()) claves.push_back(k);
  EXPECT_EQ(claves, (std::vector<std::string>{"descripcion", "fecha", "id", "imagen_base64", "tipo"}));

  struct Caso {
    int64_t orden;
    std::string imagen;
    const char* error;
  };
  // Each case breaks one rule; blanks count as empty, and the size limit applies to the base64
  // text, here one character over. Only a fragment of each message is matched.
  const Caso casos[] = {
      {999, "QUFB", "Orden no encontrada"},
      {id, "", "Imagen vacía"},
      {id, "   ", "Imagen vacía"},
      {id, std::string(servicio_tecnico::kMaxTextoImagen + 1, 'A'), "Máximo 5 MB"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.error);
    EXPECT_NE(err("agregar_imagen_orden", {{"ordenId", c.orden}, {"tipo", "GENERAL"}, {"imagenBase64", c.imagen}})
                  .find(c.error),
              std::string::npos);
  }
  // Starts at 2 because two images are already stored; the refused ones above must not have
  // counted. Filling to the limit makes the next call the first one over it.
  for (size_t i = 2; i < servicio_tecnico::kMaxImagenesPorOrden; ++i)
    ok("agregar_imagen_orden", {{"ordenId", id}, {"tipo", "GENERAL"}, {"imagenBase64", "QUFB"}});
  EXPECT_EQ(err("agregar_imagen_orden", {{"ordenId", id}, {"tipo", "GENERAL"}, {"imagenBase64", "QUFB"}}),
            "La orden ya tiene 30 imágenes, el máximo. Elimine alguna antes de agregar otra.");
  // The literal 30 here and in the message must follow kMaxImagenesPorOrden if it changes.
  EXPECT_EQ(contar("ordenes_servicio_imagenes"), 30);

  // Deleting the same image twice succeeds both times, but the count drops only once, from 30 to
  // 29.
  ok("eliminar_imagen_orden", {{"imagenId", a}});
  ok("eliminar_imagen_orden", {{"imagenId", a}});
  EXPECT_EQ(contar("ordenes_servicio_imagenes"), 29);
}

}  // namespace
}  // namespace pos::test

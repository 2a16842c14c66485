// The dining room: zones and tables, the order's states, its lines and the
// kitchen queue, joined tables, the table map and its clean-up of forgotten
// orders, and the indexes the waiters' screens read through.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/planes_consulta.hpp"
#include "support/restaurante.hpp"

namespace pos::test {
namespace {

// Drives the dining room through its commands and then checks both their answers and the rows left
// in the database. Each test starts with two free tables and a soup at 4.50, the price behind most
// of the amounts expected below. Direct SQL is used to set up what commands cannot do quickly,
// such as ageing an order, and to read back what a refusal must have left untouched. Error texts
// are compared whole in most cases, so rewording a message means changing it here too.
class Restaurante : public RestauranteTest {
 protected:
  void SetUp() override {
    caja_abierta(0);
    sopa = plato("Sopa", 4.50);
    m1 = mesa("Mesa 1");
    m2 = mesa("Mesa 2");
  }
  int64_t sopa = 0, m1 = 0, m2 = 0;

  // An order of `m1` in the given state, reached through the commands.
  int64_t pedido_en(const std::string& estado) {
    // Needs `m1` free, since a table takes one open order. The order gets one soup before any
    // change of state, so there is something to charge.
    int64_t p = abrir(m1);
    item(p, sopa, 1);
    // An order asked for as ABIERTO passes through all three conditions unchanged.
    if (estado == "CUENTA_PEDIDA") ok("rest_pedir_cuenta", {{"pedidoId", p}});
    if (estado == "COBRADO") cobrar(p);
    if (estado == "CANCELADO") ok("rest_cancelar_pedido", {{"id", p}});
    // The parameter hides the method of the same name, hence this->. The check catches a set-up
    // that did not reach its state, which would otherwise look like a wrong transition.
    EXPECT_EQ(this->estado(p), estado);
    return p;
  }
};

// ---------------------------------------------------------------- order states

struct Transicion {
  // One of the four states that pedido_en can produce.
  const char* desde;
  // Picks the command to invoke in the test below; it is not a command name itself.
  const char* accion;
  const char* hasta;   // the state afterwards
  const char* error;   // the refusal, or "" when allowed
};

TEST_F(Restaurante, CadaTransicionDelPedidoSeComprueba) {
  // In each refused row the state afterwards equals the one before. Two allowed rows also keep
  // their state: asking for the bill a second time, and adding a line once the bill has been asked
  // for, which does not reopen the order.
  const Transicion casos[] = {
      {"ABIERTO", "pedir_cuenta", "CUENTA_PEDIDA", ""},
      {"CUENTA_PEDIDA", "pedir_cuenta", "CUENTA_PEDIDA", ""},
      {"COBRADO", "pedir_cuenta", "COBRADO", "El pedido ya fue cobrado"},
      {"CANCELADO", "pedir_cuenta", "CANCELADO", "El pedido está cancelado"},
      {"ABIERTO", "cobrar", "COBRADO", ""},
      {"CUENTA_PEDIDA", "cobrar", "COBRADO", ""},
      {"COBRADO", "cobrar", "COBRADO", "El pedido ya fue cobrado"},
      {"CANCELADO", "cobrar", "CANCELADO", "El pedido está cancelado y no se puede cobrar"},
      {"ABIERTO", "cancelar", "CANCELADO", ""},
      {"CUENTA_PEDIDA", "cancelar", "CANCELADO", ""},
      {"COBRADO", "cancelar", "COBRADO",
       "El pedido ya fue cobrado y no se puede cancelar. Anule la venta desde Ventas si hace falta."},
      {"CANCELADO", "cancelar", "CANCELADO", "El pedido ya estaba cancelado"},
      {"ABIERTO", "agregar", "ABIERTO", ""},
      {"CUENTA_PEDIDA", "agregar", "CUENTA_PEDIDA", ""},
      {"COBRADO", "agregar", "COBRADO", "No se pueden agregar ítems a un pedido COBRADO"},
      {"CANCELADO", "agregar", "CANCELADO", "No se pueden agregar ítems a un pedido CANCELADO"},
      {"COBRADO", "abonar", "COBRADO", "El pedido ya no está abierto"},
      {"CANCELADO", "unir", "CANCELADO", "No se pueden unir mesas a un pedido CANCELADO"},
  };
  for (const auto& t : casos) {
    SCOPED_TRACE(std::string(t.desde) + " + " + t.accion);
    // The case before may have left its order open on `m1`, and the next one could not be opened
    // there. It is closed by SQL so that clearing up does not depend on the commands under test.
    sql("UPDATE rest_pedidos_abiertos SET estado = 'CANCELADO' WHERE estado IN ('ABIERTO', 'CUENTA_PEDIDA')");
    int64_t p = pedido_en(t.desde);
    // The return type is spelled out so that the result keeps either a value or an error. invoke
    // is used rather than ok or err because the expected outcome changes from row to row.
    auto r = [&]() -> Result<json> {
      std::string a = t.accion;
      if (a == "pedir_cuenta") return invoke("rest_pedir_cuenta", {{"pedidoId", p}});
      if (a == "cobrar") return invoke("rest_cerrar_pedido", {{"pedidoId", p}, {"formaPago", "EFECTIVO"}});
      if (a == "cancelar") return invoke("rest_cancelar_pedido", {{"id", p}});
      if (a == "agregar") return invoke("rest_agregar_item", {{"pedidoId", p}, {"productoId", sopa}, {"cantidad", 1}});
      if (a == "abonar") return invoke("rest_registrar_abono", {{"pedidoId", p}, {"monto", 1}, {"formaPago", "EFECTIVO"}});
      // Joining is what remains when no name above matched, so a new action needs its own
      // condition before this line or it would run as a join.
      return invoke("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2}}});
    }();
    if (std::string(t.error).empty()) {
      EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    } else {
      // Must stop here on an unexpected success, because the next line reads an error that would
      // not exist. It ends the whole test, so the later rows do not run.
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().texto(), t.error);
    }
    // Checked after refusals too: a command that reports an error must not have moved the order.
    EXPECT_EQ(estado(p), t.hasta);
  }
}

TEST_F(Restaurante, UnaMesaTieneUnSoloPedidoAbiertoYSeLiberaAlCerrarlo) {
  int64_t p = abrir(m1);
  EXPECT_EQ(err("rest_abrir_pedido", {{"mesaId", m1}}), "Ya existe un pedido abierto en esta mesa");
  EXPECT_EQ(err("rest_abrir_pedido", {{"mesaId", 9999}}), "Mesa no encontrada o inactiva");
  item(p, sopa, 1);
  cobrar(p);
  // Called directly, with the table and nothing else, to see what the command fills in by itself:
  // one diner, no waiter and no bill time, but an opening time.
  int64_t otro = ok("rest_abrir_pedido", {{"mesaId", m1}}).get<int64_t>();
  // Charging frees the table for a new order; the old one is not opened again.
  EXPECT_NE(otro, p);
  EXPECT_EQ(sql_int("SELECT comensales FROM rest_pedidos_abiertos WHERE id = " + std::to_string(otro)), 1);
  auto d = detalle(otro);
  EXPECT_TRUE(d["pedido"]["mesero_id"].is_null());
  EXPECT_TRUE(d["pedido"]["fecha_cuenta"].is_null());
  EXPECT_FALSE(d["pedido"]["fecha_apertura"].is_null());
}

TEST_F(Restaurante, CancelarDevuelveLosAbonosRetenidos) {
  int64_t p = abrir(m1);
  item(p, sopa, 2);
  // 5.00 held against a bill of 9.00, so the advance is still pending when the order is cancelled.
  abonar(p, 5);
  ok("rest_cancelar_pedido", {{"id", p}});
  EXPECT_EQ(sql_text("SELECT estado FROM rest_pedido_abonos WHERE pedido_id = " + std::to_string(p)), "DEVUELTO");
  EXPECT_EQ(ok("rest_listar_abonos_holding_caja", json::object()).size(), 0u);
  auto d = detalle(p);
  // The returned advance no longer counts towards the total paid, but its row stays in the detail
  // with its new state, so the history is kept.
  EXPECT_DOUBLE_EQ(d["total_abonado"].get<double>(), 0);
  EXPECT_EQ(d["abonos"][0]["estado"], "DEVUELTO");
}

// ---------------------------------------------------------------- lines and kitchen

TEST_F(Restaurante, CantidadesCeroONegativasSeRechazan) {
  int64_t p = abrir(m1);
  int64_t linea = item(p, sopa, 1);
  // Both ways of setting a quantity, adding a line and changing one, must refuse zero, a negative
  // whole number and a negative fraction.
  for (double q : {0.0, -1.0, -0.5}) {
    SCOPED_TRACE(q);
    EXPECT_EQ(err("rest_agregar_item", {{"pedidoId", p}, {"productoId", sopa}, {"cantidad", q}}),
              "La cantidad debe ser mayor a 0");
    EXPECT_EQ(err("rest_actualizar_item_cantidad", {{"itemId", linea}, {"cantidad", q}}), "La cantidad debe ser mayor a 0");
  }
  // Still the single line from the start: the three refused additions left no row behind.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_pedido_items"), 1);
  // Fractions above zero are valid, so the rule is "more than 0" and not "at least 1".
  ok("rest_actualizar_item_cantidad", {{"itemId", linea}, {"cantidad", 2.5}});
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM rest_pedido_items"), 2.5);
}

TEST_F(Restaurante, LasLineasSoloCambianMientrasElPedidoEstaAbierto) {
  int64_t p = abrir(m1);
  int64_t a = item(p, sopa, 1);
  int64_t b = item(p, sopa, 1);
  // Charging is what closes the lines; until then both could be changed.
  cobrar(p);
  EXPECT_EQ(err("rest_actualizar_item_cantidad", {{"itemId", a}, {"cantidad", 3}}),
            "No se pueden modificar ítems de un pedido COBRADO");
  EXPECT_EQ(err("rest_eliminar_item", {{"itemId", b}}), "No se pueden eliminar ítems de un pedido COBRADO");
  // A line that does not exist gets its own message, not the one about the order's state.
  EXPECT_EQ(err("rest_eliminar_item", {{"itemId", 9999}}), "Ítem no encontrado");
  // The two soups were entered separately and stay two lines; the refused removal took neither.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_pedido_items WHERE pedido_id = " + std::to_string(p)), 2);
}

TEST_F(Restaurante, QuitarLineasNoDejaElTotalPorDebajoDeLoAbonado) {
  int64_t p = abrir(m1);
  int64_t a = item(p, sopa, 2);  // 9.00
  abonar(p, 8);
  // The line is the whole bill: without it 0.00 would remain against 8.00 already paid.
  EXPECT_EQ(err("rest_eliminar_item", {{"itemId", a}}),
            "El pedido tiene abonos por $8.00 y quedaría en $0.00. No se puede quitar más de lo ya abonado.");
  // Lowering the quantity is held to the same limit as removing: one soup leaves 4.50, less than
  // the 8.00 paid. The stored quantity must stay at 2.
  EXPECT_FALSE(invoke("rest_actualizar_item_cantidad", {{"itemId", a}, {"cantidad", 1}}).has_value());
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM rest_pedido_items"), 2);
}

TEST_F(Restaurante, EnviarACocinaYLaColaDeCocina) {
  // DIRECTO lines are served without preparation, so this one must be missing from both the
  // sending and the queue.
  int64_t cola = plato("Cola", 1.25, 0, false, "DIRECTO");
  int64_t vino = plato("Vino", 6, 0, false, "BARRA");
  int64_t p = abrir(m1);
  int64_t a = item(p, sopa, 1, "sin sal");
  int64_t b = item(p, vino, 2);
  int64_t c = item(p, cola, 1);
  // Returns just the lines sent by this call, in order of entry. They are shown as they were
  // before sending, which is why enviado_cocina is still false below.
  auto enviados = ok("rest_enviar_cocina", {{"pedidoId", p}});
  ASSERT_EQ(enviados.size(), 2u);
  EXPECT_EQ(enviados[0]["id"], a);
  EXPECT_EQ(enviados[1]["id"], b);
  EXPECT_EQ(enviados[1]["destino_preparacion"], "BARRA");
  EXPECT_FALSE(enviados[0]["enviado_cocina"].get<bool>());
  EXPECT_TRUE(enviados[0]["fecha_envio_cocina"].is_null());
  // The cola is still unsent, but as a DIRECTO line it does not count as something new for the
  // kitchen.
  EXPECT_EQ(err("rest_enviar_cocina", {{"pedidoId", p}}), "No hay ítems nuevos para enviar a cocina");

  // Kitchen and bar lines share one queue.
  auto q = ok("rest_listar_items_cocina_pendientes");
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0]["mesa_nombre"], "Mesa 1");
  EXPECT_EQ(q[0]["minutos_en_cocina"], 0);

  // Once sent, a line may already be on the stove, so plain removal is refused. The cola was never
  // sent and can still go.
  EXPECT_EQ(err("rest_eliminar_item", {{"itemId", a}}), "No se puede eliminar un ítem ya enviado a cocina. Use anulación.");
  ok("rest_eliminar_item", {{"itemId", c}});  // served from the counter
  // States are matched by case: the lowercase word is refused, not converted.
  EXPECT_EQ(err("rest_marcar_item_cocina", {{"itemId", a}, {"estado", "listo"}}), "Estado de cocina inválido: «listo»");
  // A delivered line leaves the queue, which drops from two to one.
  ok("rest_marcar_item_cocina", {{"itemId", a}, {"estado", "ENTREGADO"}});
  EXPECT_EQ(ok("rest_listar_items_cocina_pendientes").size(), 1u);
}

TEST_F(Restaurante, LaColaCuentaLosMinutosDesdeElEnvio) {
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  ok("rest_enviar_cocina", {{"pedidoId", p}});
  // 90 seconds are a minute and a half and must show as 1: only full minutes count, and rounding
  // would give 2. The time is written as local time, like the other times these tests move back.
  sql("UPDATE rest_pedido_items SET fecha_envio_cocina = datetime('now', 'localtime', '-90 seconds')");
  EXPECT_EQ(ok("rest_listar_items_cocina_pendientes")[0]["minutos_en_cocina"], 1);
}

// ---------------------------------------------------------------- tables and zones

// A dish on an open table's order stays in the catalogue until the order is
// charged or the line removed: the bill reads its lines through the product,
// and deleting it would charge the table less than it ordered.
TEST_F(Restaurante, UnPlatoEnUnPedidoAbiertoNoSeElimina) {
  int64_t postre = producto_nuevo("Postre", 10.00, 0, 1, {{"no_controla_stock", true}});
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  item(p, postre, 1);
  // The same text is expected before and after the bill is asked for, since an order in either
  // state still holds the dish.
  const std::string rechazo =
      "No se puede eliminar el producto: está en el pedido abierto de la mesa Mesa 1. Cóbrelo o quítelo del pedido "
      "antes de eliminarlo.";
  EXPECT_EQ(err("eliminar_producto", {{"id", postre}}), rechazo);
  ok("rest_pedir_cuenta", {{"pedidoId", p}});
  EXPECT_EQ(err("eliminar_producto", {{"id", postre}}), rechazo);
  // Looks at activo as well as the id, because that is what keeps the dish on sale in the
  // catalogue.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE activo = 1 AND id = " + std::to_string(postre)), 1);
  auto r = cobrar(p);
  // 4.50 + 10.00: the sale includes the dish whose removal was refused.
  EXPECT_DOUBLE_EQ(sql_num("SELECT total FROM ventas WHERE id = " + std::to_string(r["venta_id"].get<int64_t>())), 14.50);
  // Charged: nothing open holds it any more.
  ok("eliminar_producto", {{"id", postre}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM productos WHERE activo = 1 AND id = " + std::to_string(postre)), 0);
}

TEST_F(Restaurante, UnaMesaConPedidoAbiertoNoSeEliminaNiSeDesactiva) {
  int64_t p = abrir(m1);
  EXPECT_EQ(err("rest_eliminar_mesa", {{"id", m1}}), "No se puede eliminar una mesa con pedido abierto");
  EXPECT_EQ(err("rest_actualizar_mesa", {{"mesa", {{"id", m1}, {"nombre", "Mesa 1"}, {"activa", false}}}}),
            "No se puede desactivar una mesa con pedido abierto");
  // A joined table has no order of its own, so it needs a separate check and gets a message that
  // says how to free it.
  ok("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2}}});
  EXPECT_EQ(err("rest_eliminar_mesa", {{"id", m2}}),
            "No se puede eliminar una mesa unida a un pedido abierto. Desúnala del pedido primero.");
  // None of the three refusals may have switched a table off.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_mesas WHERE activa = 1"), 2);
  // Cancelling the order releases the joined table too; `m2` can be removed without being
  // separated first.
  ok("rest_cancelar_pedido", {{"id", p}});
  ok("rest_eliminar_mesa", {{"id", m1}});
  ok("rest_eliminar_mesa", {{"id", m2}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_mesas WHERE activa = 1"), 0);
}

TEST_F(Restaurante, ZonasYMesasTomanSusValoresPorDefecto) {
  // An id sent with a new zone is ignored and the database gives its own, so a caller cannot
  // choose or overwrite one.
  int64_t z = ok("rest_crear_zona", {{"zona", {{"id", 77}, {"nombre", "Terraza"}}}}).get<int64_t>();
  EXPECT_NE(z, 77);
  EXPECT_EQ(sql_text("SELECT color FROM rest_zonas WHERE id = " + std::to_string(z)), "#3b82f6");
  // Leaving a field out gives its default, but a null is refused. In the same way a flag must be a
  // real boolean: 1 does not pass for true.
  EXPECT_FALSE(invoke("rest_crear_zona", {{"zona", {{"nombre", "X"}, {"color", nullptr}}}}).has_value());
  EXPECT_FALSE(invoke("rest_crear_mesa", {{"mesa", {{"nombre", "X"}, {"activa", 1}}}}).has_value());
  int64_t m = ok("rest_crear_mesa", {{"mesa", {{"nombre", "Barra 1"}, {"zona_id", z}}}}).get<int64_t>();
  EXPECT_EQ(sql_int("SELECT capacidad FROM rest_mesas WHERE id = " + std::to_string(m)), 4);
  // Updating needs the id that creating ignores; without one there is no row to change.
  EXPECT_EQ(err("rest_actualizar_zona", {{"zona", {{"nombre", "Y"}}}}), "Zona sin id");
  EXPECT_EQ(err("rest_actualizar_mesa", {{"mesa", {{"nombre", "Y"}}}}), "Mesa sin id");
  // The zone can go while "Barra 1" still belongs to it.
  ok("rest_eliminar_zona", {{"id", z}});
  EXPECT_EQ(ok("rest_listar_zonas").size(), 0u);
}

// ---------------------------------------------------------------- joined tables

TEST_F(Restaurante, UnirMesasEsTodoONada) {
  int64_t m3 = mesa("Mesa 3");
  int64_t p = abrir(m1);
  abrir(m3);  // Mesa 3 has its own order
  // `m2` is free and comes first in the list, yet it must not stay joined when `m3` fails. The
  // empty table checked next shows that nothing was kept.
  EXPECT_EQ(err("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2, m3}}}),
            "La mesa Mesa 3 ya tiene un pedido propio abierto");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_pedido_mesas_extra"), 0);
  EXPECT_EQ(err("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m1}}}), "No se puede unir la mesa principal a sí misma");
  EXPECT_EQ(err("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", json::array()}}), "Debe seleccionar al menos una mesa");
  // The same table twice in one request is joined once and is not an error.
  ok("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2, m2}}});
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM rest_pedido_mesas_extra"), 1);
  // None is left to offer: Mesa 1 is the order's own, Mesa 2 is already joined and Mesa 3 has an
  // order. Separating Mesa 2 brings the count back to 1.
  EXPECT_EQ(ok("rest_listar_mesas_libres_para_unir", {{"pedidoId", p}}).size(), 0u);
  EXPECT_EQ(err("rest_desunir_mesa", {{"pedidoId", p}, {"mesaId", m1}}), "Esa mesa no estaba unida a este pedido");
  ok("rest_desunir_mesa", {{"pedidoId", p}, {"mesaId", m2}});
  EXPECT_EQ(ok("rest_listar_mesas_libres_para_unir", {{"pedidoId", p}}).size(), 1u);
}

// ---------------------------------------------------------------- who may call

TEST_F(Restaurante, LosComandosDeclaranLoQueNecesitan) {
  // Opening the order and adding the line as Luis shows that waiting tables is enough for both;
  // the refusals after them need other permissions.
  sesion_como(2, "Luis", "MESERO", R"({"atiende_mesas": true})");
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  EXPECT_EQ(err("rest_cancelar_pedido", {{"id", p}}), "No tiene permiso para cancelar pedidos");
  EXPECT_EQ(err("rest_crear_mesa", {{"mesa", {{"nombre", "Mesa 9"}}}}), "No tiene permiso para configurar zonas y mesas");
  EXPECT_EQ(err("rest_marcar_item_cocina", {{"itemId", 1}, {"estado", "LISTO"}}),
            "No tiene permiso para la pantalla de cocina");
  // Seeing the kitchen does not include waiting tables, so the permissions are checked one by one
  // and not as levels.
  sesion_como(3, "Rosa", "COCINA", R"({"ve_cocina": true})");
  EXPECT_EQ(err("rest_agregar_item", {{"pedidoId", p}, {"productoId", sopa}, {"cantidad", 1}}),
            "No tiene permiso para atender mesas");
  // Without a session the commands refuse before looking at permissions, and charging says so in
  // its own words.
  sin_sesion();
  EXPECT_EQ(err("rest_listar_mesas_con_estado"), "Debe iniciar sesión");
  EXPECT_EQ(err("rest_cerrar_pedido", {{"pedidoId", p}}), "Debe iniciar sesión para cobrar");
  // Waiters' terminals and phones reach the floor, not the set-up.
  for (const char* c : {"rest_listar_mesas_con_estado", "rest_abrir_pedido", "rest_agregar_item", "rest_enviar_cocina",
                        "rest_registrar_abono", "rest_cerrar_pedido", "rest_marcar_subcuenta_cobrada"})
    EXPECT_TRUE(reg_.de_red(c)) << c;
  for (const char* c : {"rest_crear_zona", "rest_eliminar_mesa"}) EXPECT_FALSE(reg_.de_red(c)) << c;
}

// ---------------------------------------------------------------- the table map

TEST_F(Restaurante, ElMapaMuestraLaMesaUnidaConElPedidoDeLaPrincipal) {
  int64_t p = abrir(m1, "Ana", 6);
  // One line of two soups: 9.00 on the map, but 1 item waiting for the kitchen, because lines are
  // counted and not units. It has not been sent yet and counts as pending all the same.
  item(p, sopa, 2);
  ok("rest_pedir_cuenta", {{"pedidoId", p}});
  ok("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2}}});
  mesa("Mesa 3");
  auto mapa = ok("rest_listar_mesas_con_estado");
  ASSERT_EQ(mapa.size(), 3u);
  EXPECT_EQ(mapa[0]["estado"], "CUENTA_PEDIDA");
  EXPECT_DOUBLE_EQ(mapa[0]["total_actual"].get<double>(), 9.0);
  EXPECT_EQ(mapa[0]["mesas_unidas_count"], 1);
  EXPECT_EQ(mapa[0]["items_pendientes_cocina"], 1);
  // The joined table points to the order and the main table but shows a total of 0, so adding up
  // the map gives 9.00 and not 18.00.
  EXPECT_EQ(mapa[1]["pedido_id"], p);
  EXPECT_EQ(mapa[1]["mesa_principal_id"], m1);
  EXPECT_EQ(mapa[1]["mesa_principal_nombre"], "Mesa 1");
  EXPECT_DOUBLE_EQ(mapa[1]["total_actual"].get<double>(), 0);
  EXPECT_EQ(mapa[2]["estado"], "LIBRE");
  EXPECT_TRUE(mapa[2]["pedido_id"].is_null());
  // Charging frees the main table and the joined one at the same moment.
  cobrar(p);
  for (const auto& m : ok("rest_listar_mesas_con_estado")) EXPECT_EQ(m["estado"], "LIBRE");
}

// Open orders newest first; orders opened in the same second keep one order
// between two readings (the newer first), so a page drawn again does not shuffle.
TEST_F(Restaurante, LosPedidosAbiertosDelMismoSegundoSalenSiempreEnElMismoOrden) {
  const int64_t m3 = mesa("Mesa 3");
  const int64_t a = abrir(m1), b = abrir(m2), c = abrir(m3);
  // Orders opened one after another might fall in different seconds; giving all three the same
  // time leaves only the tie to decide.
  sql("UPDATE rest_pedidos_abiertos SET fecha_apertura = '2026-12-29 12:00:00'");
  std::vector<int64_t> ids;
  for (const auto& p : ok("rest_listar_pedidos_abiertos")) ids.push_back(p["id"].get<int64_t>());
  EXPECT_EQ(ids, (std::vector<int64_t>{c, b, a}));
}

TEST_F(Restaurante, ElMapaCancelaLosPedidosVaciosOlvidadosYDevuelveSusAbonos) {
  int64_t m3 = mesa("Mesa 3");
  int64_t viejo = abrir(m1);
  // An empty order owes nothing and takes no advance now; one held from
  // before goes back with it all the same.
  sql("INSERT INTO rest_pedido_abonos (pedido_id, monto, forma_pago, estado) VALUES (" + std::to_string(viejo) +
      ", 0.01, 'EFECTIVO', 'HOLDING')");
  int64_t reciente = abrir(m2);
  int64_t con_linea = abrir(m3);
  item(con_linea, sopa, 1);
  // Three ages around the limit: empty for 25 hours is cancelled, empty for 23 hours is kept, and
  // 30 hours with a line is kept too. Both conditions are needed, old and empty.
  sql("UPDATE rest_pedidos_abiertos SET fecha_apertura = datetime('now', 'localtime', '-25 hours') WHERE id = " +
      std::to_string(viejo));
  sql("UPDATE rest_pedidos_abiertos SET fecha_apertura = datetime('now', 'localtime', '-23 hours') WHERE id = " +
      std::to_string(reciente));
  sql("UPDATE rest_pedidos_abiertos SET fecha_apertura = datetime('now', 'localtime', '-30 hours') WHERE id = " +
      std::to_string(con_linea));
  // Read before the map on purpose: all three are still there, including the one about to be
  // cancelled.
  EXPECT_EQ(ok("rest_listar_pedidos_abiertos").size(), 3u);  // only the map cleans up

  auto mapa = ok("rest_listar_mesas_con_estado");
  EXPECT_EQ(estado(viejo), "CANCELADO");
  // Cancelling by the clean-up also records a closing time. COALESCE turns a missing one into
  // empty text, so the comparison fails as it should.
  EXPECT_NE(sql_text("SELECT COALESCE(fecha_cierre, '') FROM rest_pedidos_abiertos WHERE id = " + std::to_string(viejo)), "");
  EXPECT_EQ(sql_text("SELECT estado FROM rest_pedido_abonos"), "DEVUELTO");
  EXPECT_EQ(estado(reciente), "ABIERTO");
  EXPECT_EQ(estado(con_linea), "ABIERTO");
  // The same call that cancels the order already shows its table as free, so the clean-up runs
  // before the map is read.
  EXPECT_EQ(mapa[0]["estado"], "LIBRE");
  // 30 hours are 1800 minutes; the margin of one covers the time that passes while the test runs.
  EXPECT_NEAR(mapa[2]["minutos_abierta"].get<double>(), 30 * 60, 1);
}

// ---------------------------------------------------------------- what the waiter waits for

TEST_F(Restaurante, ElMapaYLaColaDeCocinaLeenPorIndices) {
  // A restaurant with history: many closed orders and served lines.
  for (int i = 0; i < 40; ++i) {
    // Cancelling at the end of each round frees `m1` for the next. What piles up is old orders and
    // delivered lines, the rows a screen should not have to read through.
    int64_t p = abrir(m1);
    item(p, sopa, 1);
    ok("rest_enviar_cocina", {{"pedidoId", p}});
    sql("UPDATE rest_pedido_items SET estado_cocina = 'ENTREGADO' WHERE pedido_id = " + std::to_string(p));
    ok("rest_cancelar_pedido", {{"id", p}});
  }
  // One live order with a line in the kitchen, so both screens have something to find.
  int64_t p = abrir(m1);
  item(p, sopa, 1);
  ok("rest_enviar_cocina", {{"pedidoId", p}});
  auto revisar = [&](const std::string& comando) {
    // The statements are captured while the command runs, so the plans checked are for the SQL it
    // really executes and not for a copy kept here.
    auto sentencias = sentencias_de(*ctx_.db, [&] { ok(comando); });
    // Without this an empty capture would pass, as the loop would have nothing to check. It leaves
    // the lambda only, so the second screen is still examined.
    ASSERT_FALSE(sentencias.empty());
    for (const auto& s : sentencias) {
      // Only statements that begin with these words in capitals are planned; the rest are passed
      // over. UPDATE is included because the map writes when it cleans up old orders.
      if (s.rfind("SELECT", 0) != 0 && s.rfind("UPDATE", 0) != 0) continue;
      auto plan = plan_de(*ctx_.db, s);
      // The names by which the statements refer to the growing tables. A query that gives one of
      // them a new alias needs that alias here, or a full scan under it would go unnoticed.
      for (const char* alias : {"p", "q", "i", "e", "rest_pedidos_abiertos", "rest_pedido_items", "rest_pedido_abonos"})
        EXPECT_FALSE(recorre_entera(plan, alias)) << comando << ":\n" << s << "\n" << plan;
    }
  };
  revisar("rest_listar_mesas_con_estado");
  revisar("rest_listar_items_cocina_pendientes");
}

}  // namespace
}  // namespace pos::test

// What an order, its lines, the parts of its split bill and the tables allow,
// as the replies the screens read give it, and that each command accepts
// exactly that: the screens offer only these actions, so a flag that grants
// what the command refuses is a button that fails, and one that withholds
// what the command would do hides a way forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/restaurante.hpp"

namespace pos::test {
namespace {

class AccionesRestaurante : public RestauranteTest {
 protected:
  void SetUp() override {
    caja_abierta(0);
    sopa = plato("Sopa", 4.50);
    agua = plato("Agua", 1.00, 0, false, "DIRECTO");
    m1 = mesa("Mesa 1");
    m2 = mesa("Mesa 2");
  }
  int64_t sopa = 0, agua = 0, m1 = 0, m2 = 0;

  // Frees every table, so that each case starts on its own.
  void liberar_mesas() {
    sql("UPDATE rest_pedidos_abiertos SET estado = 'CANCELADO' WHERE estado IN ('ABIERTO', 'CUENTA_PEDIDA')");
  }

  // An order of Mesa 1 in the situation named, reached through the commands.
  int64_t pedido_en(const std::string& situacion) {
    liberar_mesas();
    const int64_t p = abrir(m1);
    if (situacion == "vacío") return p;
    item(p, sopa, situacion.starts_with("dividido") || situacion == "parte cobrada" ? 2 : 1);
    if (situacion == "enviado") ok("rest_enviar_cocina", {{"pedidoId", p}});
    if (situacion == "cuenta pedida") ok("rest_pedir_cuenta", {{"pedidoId", p}});
    if (situacion == "abonado") abonar(p, 4.50);
    if (situacion == "dividido" || situacion == "parte cobrada") {
      auto partes = dividir(p, 2);
      if (situacion == "parte cobrada") cobrar_parte(partes[0]);
    }
    if (situacion == "cobrado") cobrar(p);
    if (situacion == "cancelado") ok("rest_cancelar_pedido", {{"id", p}});
    return p;
  }
};

TEST_F(AccionesRestaurante, LasAccionesDelPedidoSonLasQueLosComandosAceptan) {
  struct Caso {
    std::string situacion;
    bool cambiar_items, enviar_cocina, pedir_cuenta, unir_mesas, abonar, dividir, cancelar_division, cobrar, cancelar;
    bool reimprimir_cuenta = false;
  };
  // The lines of every case but the empty one are unsent unless sent.
  const std::vector<Caso> casos = {
      {"abierto", true, true, true, true, true, true, false, true, true},
      {"vacío", true, false, false, true, false, false, false, false, true},
      {"enviado", true, false, true, true, true, true, false, true, true},
      {"cuenta pedida", true, true, true, true, true, true, false, true, true, true},
      {"abonado", true, true, true, true, false, false, false, true, true},
      {"dividido", false, true, true, true, false, false, true, false, true},
      {"parte cobrada", false, true, true, true, false, false, false, false, false},
      {"cobrado", false, false, false, false, false, false, false, false, false},
      {"cancelado", false, false, false, false, false, false, false, false, false},
  };
  const std::vector<std::string> acciones = {"cambiar_items", "enviar_cocina", "pedir_cuenta",
                                             "unir_mesas",    "abonar",        "dividir",
                                             "cancelar_division", "cobrar",    "cancelar"};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.situacion);
    const json esperado = {{"cambiar_items", c.cambiar_items}, {"enviar_cocina", c.enviar_cocina},
                           {"pedir_cuenta", c.pedir_cuenta},   {"unir_mesas", c.unir_mesas},
                           {"abonar", c.abonar},               {"dividir", c.dividir},
                           {"cancelar_division", c.cancelar_division}, {"cobrar", c.cobrar},
                           {"cancelar", c.cancelar}, {"reimprimir_cuenta", c.reimprimir_cuenta}};
    const int64_t id = pedido_en(c.situacion);
    EXPECT_EQ(detalle(id)["acciones"], esperado);

    for (const auto& accion : acciones) {
      SCOPED_TRACE(accion);
      // Each action on an order of its own, so that one does not change the
      // situation for the next.
      const int64_t p = pedido_en(c.situacion);
      Result<json> r = json(nullptr);
      if (accion == "cambiar_items") {
        r = invoke("rest_agregar_item", {{"pedidoId", p}, {"productoId", sopa}, {"cantidad", 1}});
      } else if (accion == "enviar_cocina") {
        r = invoke("rest_enviar_cocina", {{"pedidoId", p}});
      } else if (accion == "pedir_cuenta") {
        r = invoke("rest_pedir_cuenta", {{"pedidoId", p}});
      } else if (accion == "unir_mesas") {
        r = invoke("rest_unir_mesas", {{"pedidoId", p}, {"mesasIds", {m2}}});
      } else if (accion == "abonar") {
        r = invoke("rest_registrar_abono", {{"pedidoId", p}, {"monto", 0.01}, {"formaPago", "EFECTIVO"}});
      } else if (accion == "dividir") {
        r = invoke("rest_dividir_cuenta", {{"pedidoId", p}, {"nPartes", 2}});
      } else if (accion == "cancelar_division") {
        r = invoke("rest_cancelar_division", {{"pedidoId", p}});
      } else if (accion == "cobrar") {
        r = invoke("rest_cerrar_pedido", {{"pedidoId", p}, {"formaPago", "EFECTIVO"}});
      } else {
        r = invoke("rest_cancelar_pedido", {{"id", p}});
      }
      EXPECT_EQ(r.has_value(), esperado[accion].get<bool>()) << (r ? std::string() : r.error().texto());
    }
  }
}

// The refusals of what a closed order, an empty one or an unsplit one does
// not allow, each saying why.
TEST_F(AccionesRestaurante, LoQueElEstadoNoPermiteSeRechazaDiciendoPorQue) {
  struct Caso {
    std::string situacion, comando;
    json args;  // the order's id goes in as "pedidoId"
    std::string error;
  };
  const std::vector<Caso> casos = {
      {"cobrado", "rest_enviar_cocina", json::object(), "No se pueden enviar a cocina ítems de un pedido COBRADO"},
      {"cancelado", "rest_enviar_cocina", json::object(), "No se pueden enviar a cocina ítems de un pedido CANCELADO"},
      {"vacío", "rest_pedir_cuenta", json::object(), "El pedido no tiene ítems: no hay cuenta que pedir"},
      {"abonado", "rest_registrar_abono", {{"monto", 0.01}, {"formaPago", "EFECTIVO"}},
       "El pedido no tiene saldo pendiente: no hay nada que abonar."},
      {"abierto", "rest_cancelar_division", json::object(), "La cuenta de este pedido no está dividida"},
      {"cancelado", "rest_cancelar_division", json::object(),
       "No se puede cancelar la división de un pedido CANCELADO"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.situacion + " + " + c.comando);
    json args = c.args;
    args["pedidoId"] = pedido_en(c.situacion);
    EXPECT_EQ(err(c.comando, args), c.error);
  }
  // The kitchen was handed none of the closed orders' lines.
  EXPECT_EQ(ok("rest_listar_items_cocina_pendientes").size(), 0u);
}

TEST_F(AccionesRestaurante, UnaLineaSeQuitaSoloSiElDetalleLoPermite) {
  struct Caso {
    std::string nombre;
    std::string situacion;
    int64_t producto;
    bool enviar;
    bool quitar;
  };
  const std::vector<Caso> casos = {
      {"nueva", "abierto", 0, false, true},
      {"ya en cocina", "abierto", 0, true, false},
      {"de despacho directo", "abierto", 1, false, true},
      {"de un pedido dividido", "dividido", 0, false, false},
      {"de un pedido cobrado", "cobrado", 0, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const int64_t p = pedido_en(c.situacion);
    // The case's line is the order's last one, added before the split or charge.
    int64_t linea = 0;
    if (c.situacion == "abierto") {
      linea = item(p, c.producto == 1 ? agua : sopa, 1);
      if (c.enviar) ok("rest_enviar_cocina", {{"pedidoId", p}});
    } else {
      linea = sql_int("SELECT MAX(id) FROM rest_pedido_items WHERE pedido_id = " + std::to_string(p));
    }
    bool visto = false;
    const json d = detalle(p);
    for (const auto& it : d["items"])
      if (it["id"] == linea) {
        visto = true;
        EXPECT_EQ(it["acciones"], json({{"quitar", c.quitar}}));
      }
    EXPECT_TRUE(visto);
    auto r = invoke("rest_eliminar_item", {{"itemId", linea}});
    EXPECT_EQ(r.has_value(), c.quitar) << (r ? std::string() : r.error().texto());
  }
}

TEST_F(AccionesRestaurante, SoloSeCobraLaParteQueElListadoOfrece) {
  const int64_t p = pedido_en("dividido");
  auto partes = ok("rest_listar_subcuentas", {{"pedidoId", p}});
  ASSERT_EQ(partes.size(), 2u);
  // Either part's charge leaves the other to charge: neither frees the table.
  for (const auto& s : partes) EXPECT_EQ(s["acciones"], json({{"cobrar", true}, {"libera_mesa", false}}));
  cobrar_parte(partes[0]["id"].get<int64_t>());

  partes = ok("rest_listar_subcuentas", {{"pedidoId", p}});
  EXPECT_EQ(partes[0]["acciones"], json({{"cobrar", false}, {"libera_mesa", false}}));
  // The last part still to charge closes the order and frees its table.
  EXPECT_EQ(partes[1]["acciones"], json({{"cobrar", true}, {"libera_mesa", true}}));
  EXPECT_EQ(err("rest_marcar_subcuenta_cobrada", {{"subcuentaId", partes[0]["id"]}, {"formaPago", "EFECTIVO"}}),
            "Esta sub-cuenta ya fue cobrada");
  cobrar_parte(partes[1]["id"].get<int64_t>());
  // The order is charged with its last part: nothing is left to charge.
  for (const auto& s : ok("rest_listar_subcuentas", {{"pedidoId", p}})) EXPECT_EQ(s["acciones"], json({{"cobrar", false}, {"libera_mesa", false}}));
}

TEST_F(AccionesRestaurante, LasAccionesDeCadaMesaSonLasQueLosComandosAceptan) {
  struct Caso {
    std::string situacion;
    bool abrir_pedido, eliminar;
  };
  const std::vector<Caso> casos = {
      {"libre", true, true},
      {"con pedido propio", false, false},
      {"unida a otro pedido", false, false},
      {"con pedido cobrado", true, true},
  };
  // Mesa 2 in the situation named.
  const auto preparar = [&](const std::string& situacion) {
    liberar_mesas();
    sql("UPDATE rest_mesas SET activa = 1");
    if (situacion == "con pedido propio") abrir(m2);
    if (situacion == "unida a otro pedido") ok("rest_unir_mesas", {{"pedidoId", abrir(m1)}, {"mesasIds", {m2}}});
    if (situacion == "con pedido cobrado") {
      const int64_t p = abrir(m2);
      item(p, sopa, 1);
      cobrar(p);
    }
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.situacion);
    preparar(c.situacion);
    bool vista = false;
    for (const auto& m : ok("rest_listar_mesas_con_estado"))
      if (m["id"] == m2) {
        vista = true;
        EXPECT_EQ(m["acciones"], json({{"abrir_pedido", c.abrir_pedido}, {"eliminar", c.eliminar}}));
      }
    EXPECT_TRUE(vista);

    preparar(c.situacion);
    EXPECT_EQ(invoke("rest_abrir_pedido", {{"mesaId", m2}}).has_value(), c.abrir_pedido);
    preparar(c.situacion);
    EXPECT_EQ(invoke("rest_eliminar_mesa", {{"id", m2}}).has_value(), c.eliminar);
    // Deactivating it from its edit is taking it out of service too.
    preparar(c.situacion);
    EXPECT_EQ(invoke("rest_actualizar_mesa", {{"mesa", {{"id", m2}, {"nombre", "Mesa 2"}, {"activa", false}}}})
                  .has_value(),
              c.eliminar);
  }
  preparar("unida a otro pedido");
  EXPECT_EQ(err("rest_abrir_pedido", {{"mesaId", m2}}),
            "Esta mesa está unida a otro pedido abierto. Desúnala de ese pedido primero.");
}

}  // namespace
}  // namespace pos::test

// Advance payments on service orders: receiving them against the order's
// limit into the open cash session, editing and deleting held ones (with the
// same permission and a trace in the order's history), the listings, the
// cancellation that hands them back, the held payments of a cash session, and
// how they count in the session's expected cash.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "printing/resumen_cierre_caja.hpp"
#include "test_servicio_taller_fixture.hpp"

namespace pos::test {
namespace {

class Abonos : public TallerTest {
 protected:
  Abonos() { caja_abierta(100); }
  double esperado() { return ok("obtener_caja_abierta")["monto_esperado"].get<double>(); }
  // Closes the open session with the cash its rule expects, and moves what
  // happened so far an hour back: the next session opens later than every
  // sale of this one, as it does in a shop.
  double cerrar_caja_actual() {
    const double contado = esperado();
    ok("cerrar_caja", {{"montoReal", contado}});
    sql(R"(UPDATE ventas SET created_at = datetime(created_at, '-1 hour'), fecha = datetime(fecha, '-1 hour');
           UPDATE caja SET fecha_apertura = datetime(fecha_apertura, '-1 hour'), fecha_cierre = datetime(fecha_cierre, '-1 hour');
           UPDATE st_abonos SET fecha = datetime(fecha, '-1 hour'))");
    return contado;
  }
  json abonos_de(int64_t orden_id) { return ok("st_listar_abonos", {{"ordenId", orden_id}}); }
  double held(int64_t orden_id) { return ok("st_total_abonos_orden", {{"ordenId", orden_id}}).get<double>(); }
  json editar(int64_t abono_id, double monto, const json& extra = json::object()) {
    json a = {{"abonoId", abono_id}, {"monto", monto}};
    a.update(extra);
    return a;
  }
  // The order charged (cobrar_orden_servicio) for `total`: its lines, or
  // else a final amount of `total`, less the held payments, which the sale
  // applies; the rest paid in cash. The sale's id.
  int64_t cobrar_en_efectivo(int64_t orden_id, double total) {
    if (ok("st_total_orden", {{"ordenId", orden_id}})["total"].get<double>() != total) monto_final_orden(orden_id, total);
    llevar_orden_a(orden_id, "ENTREGADO");
    return ok("obtener_orden_servicio", {{"id", orden_id}})["venta_id"].get<int64_t>();
  }
};

// ---------------------------------------------------------------- receiving

TEST_F(Abonos, ElLimiteEsElTotalDeLaOrdenOSuPresupuesto) {
  const int64_t o = orden();
  item(o, 1, 100);
  abono(o, 60);
  EXPECT_EQ(err("st_recibir_abono", {{"ordenId", o}, {"monto", 40.01}, {"formaPago", "EFECTIVO"}}),
            "El abono excede el total de la orden ($100.00). Ya hay $60.00 en holding. Máximo a recibir: $40.00");
  abono(o, 40.0009);
  EXPECT_EQ(held(o), 100.0);
  // Lines removed below what is held: nothing more fits.
  const int64_t o2 = orden();
  const int64_t linea_id = item(o2, 1, 120);
  abono(o2, 120);
  ok("st_eliminar_item_orden", {{"itemId", linea_id}});
  item(o2, 1, 100);
  EXPECT_EQ(recibir(o2, 1).error(),
            "El abono excede el total de la orden ($100.00). Ya hay $120.00 en holding. Máximo a recibir: $0.00");
  // Without lines the budget limits; lines at price 0 fall back to it; with
  // neither there is no limit.
  const int64_t o3 = orden("RECIBIDO", {{"presupuesto", 50}});
  EXPECT_FALSE(recibir(o3, 50.02));
  abono(o3, 50);
  const int64_t o4 = orden("RECIBIDO", {{"presupuesto", 50}});
  item(o4, 2, 0);
  EXPECT_FALSE(recibir(o4, 51));
  abono(orden(), 5000);
  // An empty budget, as older versions left it, is no limit either.
  const int64_t o5 = orden();
  ajustar("ordenes_servicio", o5, "presupuesto = NULL");
  abono(o5, 5000);
}

TEST_F(Abonos, SeGuardaConLaCajaAbiertaYQuienLoRecibio) {
  const int64_t o = orden();
  const int64_t banco = ok("crear_cuenta_banco", {{"cuenta", {{"nombre", "Pichincha"}, {"numero_cuenta", "220011"}, {"tipo_cuenta", "AHORROS"}, {"activa", true}}}})["id"].get<int64_t>();
  const int64_t id = ok("st_recibir_abono", {{"ordenId", o},
                                             {"monto", 12.345},
                                             {"formaPago", "TRANSFER"},
                                             {"bancoId", banco},
                                             {"referenciaPago", "T-99"},
                                             {"observacion", "primer pago"}})
                         .get<int64_t>();
  auto l = abonos_de(o);
  ASSERT_EQ(l.size(), 1u);
  const json& a = l[0];
  EXPECT_EQ(a["id"], id);
  EXPECT_EQ(a["monto"], 12.35);
  EXPECT_EQ(a["forma_pago"], "TRANSFER");
  EXPECT_EQ(a["banco_nombre"], "Pichincha");
  EXPECT_EQ(a["referencia_pago"], "T-99");
  EXPECT_EQ(a["caja_id"], sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'"));
  EXPECT_EQ(a["estado"], "HOLDING");
  EXPECT_TRUE(a["venta_id_aplicado"].is_null());
  EXPECT_EQ(a["usuario_nombre"], "ADMINISTRADOR");
  EXPECT_EQ(a["observacion"], "primer pago");
  EXPECT_EQ(a["acciones"], json({{"editar", true}, {"eliminar", true}}));
  EXPECT_EQ(a.size(), 16u);
  EXPECT_EQ(sql_int(fmt::format("SELECT usuario_id FROM st_abonos WHERE id = {}", id)), 1);
  EXPECT_EQ(ok("st_listar_abonos", {{"ordenId", 999}}), json::array());
  EXPECT_EQ(held(999), 0.0);
  // A bank account that does not exist is refused by the foreign key.
  auto e = err("st_recibir_abono", {{"ordenId", o}, {"monto", 1}, {"formaPago", "TRANSFER"}, {"bancoId", 999}});
  EXPECT_NE(e.find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << e;
}

TEST_F(Abonos, MontosQueNoSonUnAbonoSeRechazan) {
  const int64_t o = orden();
  for (double m : {0.0, -5.0, 0.004, 1e13}) {
    auto e = err("st_recibir_abono", {{"ordenId", o}, {"monto", m}, {"formaPago", "EFECTIVO"}});
    EXPECT_FALSE(e.empty()) << m;
  }
  EXPECT_EQ(err("st_recibir_abono", {{"ordenId", 999}, {"monto", 0}, {"formaPago", "EFECTIVO"}}),
            "El monto del abono debe ser mayor a 0");
  const int64_t id = abono(o, 10);
  for (double m : {0.0, -1.0}) EXPECT_EQ(err("st_editar_abono", editar(id, m)), "El monto del abono debe ser mayor a 0");
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM st_abonos"), 1);
  EXPECT_EQ(sql_num("SELECT monto FROM st_abonos"), 10.0);
}

// A charged, delivered or cancelled order takes no more advances.
TEST_F(Abonos, SoloUnaOrdenAbiertaRecibeAbonos) {
  const std::string entregada = "La orden ya fue entregada y cobrada. No se pueden recibir más abonos.";
  const std::string cancelada = "La orden está cancelada. No se pueden recibir abonos.";
  struct Caso {
    std::string estado;
    bool con_venta_antigua;  // a working state that names a sale (below)
    std::string texto;
  };
  for (const Caso& c : {Caso{"RECIBIDO", false, ""}, Caso{"LISTO", false, ""}, Caso{"EN_REPARACION", false, ""},
                        Caso{"ENTREGADO", false, entregada}, Caso{"ENTREGADO_PARCIAL", false, entregada},
                        Caso{"LISTO", true, entregada}, Caso{"CANCELADA", false, cancelada},
                        Caso{"CANCELADO", false, cancelada}}) {
    const int64_t o = orden(c.estado);
    // Older versions left an order whose sale was undone by hand back in a
    // working state with the sale still named; no command makes one now.
    if (c.con_venta_antigua) ajustar("ordenes_servicio", o, "venta_id = 3");
    auto r = recibir(o, 5);
    EXPECT_EQ(r ? "" : r.error().texto(), c.texto) << c.estado << (c.con_venta_antigua ? " con venta" : "");
  }
  EXPECT_EQ(recibir(999, 5).error(), "Orden no encontrada");
  cerrar_caja_actual();
  EXPECT_EQ(recibir(orden(), 5).error(), "Debe abrir la caja antes de recibir abonos");
}

// The limit check and the write are one step under the database lock: eight
// cashiers at once cannot hold more than the order's total between them.
TEST_F(Abonos, VariosALaVezNoPasanElLimite) {
  const int64_t o = orden();
  item(o, 1, 100);
  std::atomic<int> aceptados{0};
  std::vector<std::thread> hilos;
  for (int i = 0; i < 8; ++i)
    hilos.emplace_back([&] {
      if (reg_.invoke(ctx_, "st_recibir_abono", {{"ordenId", o}, {"monto", 30}, {"formaPago", "EFECTIVO"}})) ++aceptados;
    });
  for (auto& h : hilos) h.join();
  EXPECT_EQ(aceptados.load(), 3);
  EXPECT_EQ(held(o), 90.0);
}

// ---------------------------------------------------------------- editing and deleting

TEST_F(Abonos, EditarRespetaElLimiteSinContarseYDejaRastro) {
  const int64_t o = orden();
  item(o, 1, 100);
  const int64_t a = abono(o, 30);
  abono(o, 40);
  EXPECT_EQ(err("st_editar_abono", editar(a, 70)),
            "El monto excede el total de la orden ($100.00). Suma de otros abonos: $40.00. Máximo permitido: $60.00");
  const int64_t antes = movimientos_de(o);
  ok("st_editar_abono", editar(a, 60, {{"observacion", "  corrige  "}, {"formaPago", nullptr}}));
  auto x = sql_text(fmt::format("SELECT observacion FROM st_abonos WHERE id = {}", a));
  EXPECT_EQ(x, "corrige [editado por ADMINISTRADOR: $30.00 → $60.00]");
  EXPECT_EQ(sql_text(fmt::format("SELECT forma_pago FROM st_abonos WHERE id = {}", a)), "EFECTIVO");
  ok("st_editar_abono", editar(a, 50, {{"observacion", "   "}, {"formaPago", "TARJETA"}}));
  EXPECT_EQ(sql_text(fmt::format("SELECT observacion FROM st_abonos WHERE id = {}", a)),
            "[editado por ADMINISTRADOR: $60.00 → $50.00]");
  EXPECT_EQ(sql_text(fmt::format("SELECT forma_pago FROM st_abonos WHERE id = {}", a)), "TARJETA");
  EXPECT_EQ(movimientos_de(o), antes + 2);
  EXPECT_EQ(sql_text(fmt::format("SELECT observacion FROM ordenes_servicio_movimientos WHERE orden_id = {} ORDER BY id DESC LIMIT 1", o)),
            fmt::format("Abono #{} editado: $60.00 → $50.00", a));
  EXPECT_EQ(sql_text(fmt::format("SELECT estado_nuevo FROM ordenes_servicio_movimientos WHERE orden_id = {} ORDER BY id DESC LIMIT 1", o)),
            "RECIBIDO");
}

TEST_F(Abonos, EliminarSoloUnAbonoRetenidoYDejaRastro) {
  const int64_t o = orden();
  const int64_t a = abono(o, 25);
  ok("st_eliminar_abono", {{"abonoId", a}});
  EXPECT_EQ(abonos_de(o), json::array());
  EXPECT_EQ(ultimo_movimiento(o, "observacion"), fmt::format("Abono #{} eliminado: $25.00 (EFECTIVO)", a));
  EXPECT_EQ(err("st_eliminar_abono", {{"abonoId", a}}), "Abono no encontrado");
  EXPECT_EQ(err("st_editar_abono", editar(a, 1)), "Abono no encontrado");
  // Applied and returned payments are final: one applied by the charge of
  // its order, one handed back by the cancellation of its order.
  struct Final {
    const char *estado, *cierre, *etiqueta;
  };
  for (const auto& [estado, cierre, etiqueta] : {Final{"APLICADO", "ENTREGADO", "Aplicado"}, Final{"DEVUELTO", "CANCELADA", "Devuelto"}}) {
    const int64_t otra = orden("RECIBIDO", {{"presupuesto", 20}});
    const int64_t b = abono(otra, 5);
    llevar_orden_a(otra, cierre);
    ASSERT_EQ(sql_text(fmt::format("SELECT estado FROM st_abonos WHERE id = {}", b)), estado);
    EXPECT_EQ(err("st_editar_abono", editar(b, 1)),
              std::string("Solo se pueden editar abonos en estado Holding. Este abono está en estado ") + etiqueta + ".");
    EXPECT_EQ(err("st_eliminar_abono", {{"abonoId", b}}),
              std::string("Solo se pueden eliminar abonos en estado Holding. Este abono está en estado ") + etiqueta + ".");
  }
}

// What an advance's state allows, as the order's list of advances (and the
// sale's, for an applied one) gives it, and that the edit and the deletion
// accept exactly that: the screen shows only these buttons.
TEST_F(Abonos, LasAccionesDeUnAbonoSonLasQueAceptanEditarYEliminar) {
  struct Caso {
    std::string nombre;
    bool cambiable;
  };
  const std::vector<Caso> casos = {
      {"retenido en una orden abierta", true},
      {"aplicado al cobrar la orden", false},
      {"devuelto al cancelar la orden", false},
      {"retenido en una orden ya entregada", false},
  };
  // An advance of a new order, brought to the state of `c`.
  const auto en_estado = [&](const Caso& c) {
    const int64_t o = orden("RECIBIDO", {{"presupuesto", 20}});
    const int64_t a = abono(o, 5);
    if (c.nombre == "aplicado al cobrar la orden") llevar_orden_a(o, "ENTREGADO");
    if (c.nombre == "devuelto al cancelar la orden") llevar_orden_a(o, "CANCELADA");
    // As an older version could leave it: delivered by hand, the advance
    // still held.
    if (c.nombre == "retenido en una orden ya entregada") ajustar("ordenes_servicio", o, "estado = 'ENTREGADO'");
    return std::pair{o, a};
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const json esperado = {{"editar", c.cambiable}, {"eliminar", c.cambiable}};
    const auto [o, a] = en_estado(c);
    const auto en = [&](const json& lista) {
      for (const auto& x : lista)
        if (x["id"] == a) return x["acciones"];
      return json("no está en la lista");
    };
    EXPECT_EQ(en(abonos_de(o)), esperado);
    if (const auto venta = sql_text(fmt::format("SELECT COALESCE(venta_id_aplicado, '') FROM st_abonos WHERE id = {}", a));
        !venta.empty()) {
      EXPECT_EQ(en(ok("st_abonos_por_venta", {{"ventaId", std::stoll(venta)}})), esperado);
    }
    EXPECT_EQ(invoke("st_editar_abono", editar(a, 4)).has_value(), c.cambiable);
    EXPECT_EQ(invoke("st_eliminar_abono", {{"abonoId", en_estado(c).second}}).has_value(), c.cambiable);
  }
  const auto [o, a] = en_estado(casos.back());
  (void)o;
  EXPECT_EQ(err("st_eliminar_abono", {{"abonoId", a}}), "La orden ya está cerrada: sus abonos no se pueden eliminar.");
}

TEST_F(Abonos, RecibirEditarYEliminarPidenElMismoPermiso) {
  const int64_t o = orden();
  const int64_t a = abono(o, 10);
  cajero_con(R"({"ver_servicio_tecnico": true})");
  for (const auto& [comando, args] : std::vector<std::pair<std::string, json>>{
           {"st_recibir_abono", {{"ordenId", o}, {"monto", 1}, {"formaPago", "EFECTIVO"}}},
           {"st_editar_abono", editar(a, 2)},
           {"st_eliminar_abono", {{"abonoId", a}}}}) {
    auto e = err(comando, args);
    EXPECT_NE(e.find("«Recibir abonos en órdenes de servicio»"), std::string::npos) << comando << ": " << e;
    EXPECT_EQ(e.find("recibir_abonos_st"), std::string::npos) << comando << ": " << e;
  }
  EXPECT_EQ(sql_num("SELECT SUM(monto) FROM st_abonos"), 10.0);
  EXPECT_EQ(abonos_de(o).size(), 1u);
  cajero_con(R"({"recibir_abonos_st": true})");
  abono(o, 1);
  ok("st_editar_abono", editar(a, 2));
  EXPECT_EQ(ultimo_movimiento(o, "usuario"), "LUIS");
  sin_sesion();
  EXPECT_EQ(err("st_recibir_abono", {{"ordenId", o}, {"monto", 1}, {"formaPago", "EFECTIVO"}}), "Debe iniciar sesión");
}

TEST_F(Abonos, AbonosAplicadosAUnaVentaDelMasViejoAlMasNuevo) {
  const int64_t o = orden();
  const int64_t a = abono(o, 5);
  const int64_t b = abono(o, 7);
  // Received on two earlier days, the later one first (the command stamps them now).
  ajustar("st_abonos", a, "fecha = '2026-01-02 10:00:00'");
  ajustar("st_abonos", b, "fecha = '2026-01-01 10:00:00'");
  const int64_t venta = cobrar_en_efectivo(o, 12);
  auto l = ok("st_abonos_por_venta", {{"ventaId", venta}});
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["id"], b);
  EXPECT_EQ(l[1]["id"], a);
  EXPECT_EQ(l[0]["estado"], "APLICADO");
  EXPECT_EQ(l[0]["venta_id_aplicado"], venta);
  EXPECT_EQ(abonos_de(o)[0]["id"], a);  // newest first
  EXPECT_EQ(held(o), 0.0);
}

// ---------------------------------------------------------------- cancellation

TEST_F(Abonos, CancelarDevuelveLoRetenidoEnUnaSolaEscritura) {
  const int64_t o = orden("LISTO");
  abono(o, 20);
  abono(o, 15.5);
  auto r = ok("st_cancelar_orden", {{"ordenId", o}});
  EXPECT_EQ(r.dump(), json({{"ok", true}, {"abonos_devueltos", 2}, {"monto_devuelto", 35.5}}).dump());
  EXPECT_EQ(estado_de(o), "CANCELADA");
  EXPECT_EQ(sql_int(fmt::format("SELECT COUNT(*) FROM st_abonos WHERE orden_id = {} AND estado = 'DEVUELTO' "
                                "AND date(fecha_devuelto) = date('now','localtime')",
                                o)),
            2);
  EXPECT_EQ(ultimo_movimiento(o, "estado_anterior || '>' || estado_nuevo || '|' || observacion || '|' || usuario"),
            "LISTO>CANCELADA|Orden cancelada · 2 abono(s) devuelto(s) ($35.50)|ADMINISTRADOR");
  EXPECT_EQ(err("st_cancelar_orden", {{"ordenId", o}}), "La orden ya estaba cancelada");
}

// A till's drawer was opened before the window's: an advance taken at the
// window, and handed back when the order is cancelled there, moves the
// window's drawer, never the oldest open one.
TEST_F(Abonos, CadaMovimientoDeEfectivoEnLaCajaDeQuienLoHace) {
  Context till = contexto_de_terminal();
  const double contado = cerrar_caja_actual();
  auto de_la_caja = reg_.invoke(till, "abrir_caja", {{"montoInicial", 0}});
  ASSERT_TRUE(de_la_caja.has_value()) << de_la_caja.error();
  const int64_t caja_b = (*de_la_caja)["id"].get<int64_t>();
  const int64_t ventana = caja_abierta(contado);
  ASSERT_GT(ventana, caja_b);

  const int64_t o = orden();
  const int64_t a = abono(o, 15);
  EXPECT_EQ(sql_int(fmt::format("SELECT caja_id FROM st_abonos WHERE id = {}", a)), ventana);
  auto holdings = ok("st_listar_holdings_caja", json::object());
  ASSERT_EQ(holdings.size(), 1u);
  EXPECT_EQ(holdings[0]["abono_id"], a);
  EXPECT_DOUBLE_EQ(esperado(), contado + 15);

  ok("st_cancelar_orden", {{"ordenId", o}});
  EXPECT_EQ(sql_int(fmt::format("SELECT caja_devolucion_id FROM st_abonos WHERE id = {}", a)), ventana);
  EXPECT_DOUBLE_EQ(esperado(), contado);
  auto abierta_b = reg_.invoke(till, "obtener_caja_abierta", json::object());
  ASSERT_TRUE(abierta_b.has_value()) << abierta_b.error();
  EXPECT_DOUBLE_EQ((*abierta_b)["monto_esperado"].get<double>(), 0.0);
}

// Cash advances handed back leave the canceller's drawer: with none open the
// order is not cancelled and its advances stay held.
TEST_F(Abonos, CancelarConAbonosEnEfectivoPideLaCajaAbierta) {
  const int64_t o = orden();
  abono(o, 12);
  const double contado = cerrar_caja_actual();
  EXPECT_EQ(err("st_cancelar_orden", {{"ordenId", o}}),
            "La orden tiene abonos en efectivo por devolver: abra la caja antes de cancelarla.");
  EXPECT_NE(estado_de(o), "CANCELADA");
  EXPECT_EQ(held(o), 12.0);
  const int64_t caja = caja_abierta(contado);
  ok("st_cancelar_orden", {{"ordenId", o}});
  EXPECT_EQ(sql_int(fmt::format("SELECT caja_devolucion_id FROM st_abonos WHERE orden_id = {}", o)), caja);
}

TEST_F(Abonos, ElMotivoDeLaCancelacion) {
  struct Caso {
    json observacion;
    int abonos;
    std::string texto;
  };
  for (const Caso& c : {Caso{"  cliente desistió ", 1, "Cancelada:   cliente desistió  · 1 abono(s) devuelto(s) ($10.00)"},
                        Caso{"   ", 1, "Orden cancelada · 1 abono(s) devuelto(s) ($10.00)"},
                        Caso{nullptr, 0, "Orden cancelada"}, Caso{"sin repuesto", 0, "Cancelada: sin repuesto"}}) {
    const int64_t o = orden();
    for (int i = 0; i < c.abonos; ++i) abono(o, 10);
    auto r = ok("st_cancelar_orden", {{"ordenId", o}, {"observacion", c.observacion}});
    EXPECT_EQ(r["abonos_devueltos"], c.abonos);
    EXPECT_EQ(ultimo_movimiento(o, "observacion"), c.texto);
  }
}

// A charged, delivered or cancelled order is not cancelled here: its sale is
// voided from the sales area.
TEST_F(Abonos, CancelarRechazaLoCobradoYLoCancelado) {
  const std::string cobrada =
      "La orden ya fue entregada/cobrada. No se puede cancelar (anular la venta correspondiente desde Ventas).";
  struct Caso {
    std::string estado;
    bool con_venta_antigua;  // a working state that names a sale (below)
    std::string texto;
  };
  for (const Caso& c : {Caso{"ENTREGADO", false, cobrada}, Caso{"ENTREGADO_PARCIAL", false, cobrada},
                        Caso{"LISTO", true, cobrada}, Caso{"CANCELADA", false, "La orden ya estaba cancelada"},
                        Caso{"CANCELADO", false, "La orden ya estaba cancelada"}}) {
    const int64_t o = orden(c.estado);
    // Older versions left an order whose sale was undone by hand back in a
    // working state with the sale still named; no command makes one now.
    if (c.con_venta_antigua) ajustar("ordenes_servicio", o, "venta_id = 4");
    const int64_t antes = movimientos_de(o);
    EXPECT_EQ(err("st_cancelar_orden", {{"ordenId", o}}), c.texto) << c.estado;
    EXPECT_EQ(estado_de(o), c.estado);
    EXPECT_EQ(movimientos_de(o), antes);
  }
  EXPECT_EQ(err("st_cancelar_orden", {{"ordenId", 999}}), "Orden no encontrada");
  const int64_t otra = orden();
  cajero_con(R"({"recibir_abonos_st": true})");
  auto e = err("st_cancelar_orden", {{"ordenId", otra}});
  EXPECT_NE(e.find("«Cancelar órdenes de servicio»"), std::string::npos) << e;
  EXPECT_EQ(e.find("cancelar_orden_servicio"), std::string::npos) << e;
}

TEST_F(Abonos, UnaCancelacionQueFallaNoDejaNada) {
  const int64_t o = orden("LISTO");
  abono(o, 20);
  // The history entry is part of the write: when it cannot be written, the
  // order stays as it was and the payment stays held.
  sql(R"(CREATE TRIGGER sin_historial BEFORE INSERT ON ordenes_servicio_movimientos
         BEGIN SELECT RAISE(ABORT, 'historial no disponible'); END)");
  auto e = err("st_cancelar_orden", {{"ordenId", o}});
  EXPECT_NE(e.find("historial no disponible"), std::string::npos) << e;
  EXPECT_EQ(estado_de(o), "LISTO");
  EXPECT_EQ(held(o), 20.0);
}

// ---------------------------------------------------------------- cash session

TEST_F(Abonos, LosRetenidosDeCadaSesion) {
  const int64_t o = orden();  // no customer name
  abono(o, 10);
  const int64_t vieja = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
  caja_abierta(cerrar_caja_actual());
  const int64_t o2 = orden("RECIBIDO", {{"cliente_nombre", "Ana"}});
  abono(o2, 25);
  auto actual = ok("st_listar_holdings_caja");
  ASSERT_EQ(actual.size(), 1u);
  EXPECT_EQ(actual[0].dump(), json({{"abono_id", actual[0]["abono_id"]},
                                    {"orden_id", o2},
                                    {"orden_numero", "OT-000002"},
                                    {"cliente_nombre", "Ana"},
                                    {"equipo_descripcion", "Equipo 2"},
                                    {"monto", 25.0},
                                    {"forma_pago", "EFECTIVO"},
                                    {"fecha", actual[0]["fecha"]},
                                    {"usuario_nombre", "ADMINISTRADOR"}})
                                  .dump());
  auto anterior = ok("st_listar_holdings_caja", {{"cajaId", vieja}});
  ASSERT_EQ(anterior.size(), 1u);
  EXPECT_EQ(anterior[0]["monto"], 10.0);
  EXPECT_TRUE(anterior[0]["cliente_nombre"].is_null());
  EXPECT_EQ(ok("st_listar_holdings_caja", {{"cajaId", 999}}), json::array());
  // With no session open every held payment is listed, the newer first.
  sql("UPDATE st_abonos SET fecha = '2026-01-01 08:00:00' WHERE monto = 10");
  const double contado = cerrar_caja_actual();
  auto todos = ok("st_listar_holdings_caja");
  ASSERT_EQ(todos.size(), 2u);
  EXPECT_EQ(todos[0]["monto"], 25.0);
  // Applied or returned payments are not held (cash is handed back from an open drawer).
  caja_abierta(contado);
  ok("st_cancelar_orden", {{"ordenId", o}});
  cerrar_caja_actual();
  EXPECT_EQ(ok("st_listar_holdings_caja").size(), 1u);
}

// The advance is cash in the drawer: the expected cash counts it when it
// comes in, takes it out when it is handed back, and the cash sale that later
// applies it counts only what the customer paid at the charge.
TEST_F(Abonos, ElEfectivoEsperadoCuentaLosAbonosEnEfectivo) {
  EXPECT_EQ(esperado(), 100.0);
  const int64_t o = orden();
  item(o, 1, 28);
  abono(o, 20);
  EXPECT_EQ(esperado(), 120.0);
  abono(o, 5, "TRANSFER");
  EXPECT_EQ(esperado(), 120.0);
  cobrar_en_efectivo(o, 28);
  // 20 of cash before, 3 of cash now (5 came by transfer).
  EXPECT_EQ(esperado(), 123.0);

  const int64_t o2 = orden();
  abono(o2, 12.5);
  EXPECT_EQ(esperado(), 135.5);
  ok("st_cancelar_orden", {{"ordenId", o2}});
  EXPECT_EQ(esperado(), 123.0);
  // The session closes square when the drawer holds what the rule expects.
  auto cierre = ok("cerrar_caja", {{"montoReal", 123.0}});
  EXPECT_EQ(cierre["caja"]["diferencia"], 0.0);
}

TEST_F(Abonos, UnAbonoDeOtraSesionSeAplicaSinDescuadrarLaNueva) {
  const int64_t o = orden();
  abono(o, 20);
  EXPECT_EQ(cerrar_caja_actual(), 120.0);
  caja_abierta(120);
  cobrar_en_efectivo(o, 50);
  // The customer paid 30 at the charge; the 20 were counted in the first session.
  EXPECT_EQ(esperado(), 150.0);
  // A held payment returned in a later session leaves that session's drawer.
  const int64_t o2 = orden();
  abono(o2, 10);
  EXPECT_EQ(cerrar_caja_actual(), 160.0);
  caja_abierta(160);
  ok("st_cancelar_orden", {{"ordenId", o2}});
  EXPECT_EQ(esperado(), 150.0);
}

// The closing report of a session counts the advances its own cash sales
// applied, never those a later session applied (a cash sale that applied
// advances is what earlier versions stored for a charge): printing an
// earlier day's report again gives the figures it had at its closing.
TEST_F(Abonos, ElReporteDeUnaSesionCerradaNoCuentaAbonosAplicadosDespues) {
  auto abonos_del_reporte = [&](int64_t caja) {
    auto r = impresion::construir_reporte_cierre_caja(*ctx_.db->lock(), caja);
    EXPECT_TRUE(r) << (r ? "" : r.error().texto());
    return r ? r->cuadre.abonos_servicio : -1;
  };
  // A charge as earlier versions stored it: a cash sale of the whole total,
  // the held advances applied to it.
  auto cobro_antiguo = [&](int64_t orden_id, double total) {
    const int64_t p = producto_nuevo("Servicio " + std::to_string(orden_id), total, 0, 0, {{"es_servicio", true}});
    const int64_t venta = vender_id(pedido(json::array({linea(p, 1, total)}), "EFECTIVO", total));
    sql(fmt::format("UPDATE st_abonos SET estado = 'APLICADO', venta_id_aplicado = {} WHERE orden_id = {} AND "
                    "estado = 'HOLDING'",
                    venta, orden_id));
  };
  const int64_t o = orden(), o2 = orden();
  abono(o, 20);
  abono(o2, 5);
  const int64_t primera = sql_int("SELECT MAX(id) FROM caja");
  EXPECT_EQ(abonos_del_reporte(primera), 25.0);
  cerrar_caja_actual();
  caja_abierta(125);
  const int64_t segunda = sql_int("SELECT MAX(id) FROM caja");
  cobro_antiguo(o, 50);
  cobrar_en_efectivo(o2, 30);
  EXPECT_EQ(abonos_del_reporte(primera), 25.0);
  // The old cash sale counted 50 of which 20 came before; today's charge
  // counts in cash only what was paid in cash at it.
  EXPECT_EQ(abonos_del_reporte(segunda), -20.0);
  EXPECT_EQ(esperado(), 125.0 + 30 + 25);
}

}  // namespace
}  // namespace pos::test

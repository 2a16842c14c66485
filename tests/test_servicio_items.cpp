// The lines of a service order and its totals: the checks in their order,
// the VAT and service flag a line takes from its product, the minimum price,
// the states that freeze the lines, and the unrounded totals.
#include <gtest/gtest.h>

#include <string>

#include "test_servicio_taller_fixture.hpp"

namespace pos::test {
namespace {

class Items : public TallerTest {
 protected:
  // Starts from a valid line and lets extra replace or add keys, ordenId included, so a case names
  // only what it changes.
  json agregar(int64_t orden_id, const json& extra) {
    json a = {{"ordenId", orden_id}, {"descripcion", "Pantalla"}, {"cantidad", 1}, {"precioUnitario", 10}};
    a.update(extra);
    return a;
  }
  json lineas(int64_t orden_id) { return ok("st_listar_items_orden", {{"ordenId", orden_id}}); }
};

// Cases with two bad fields fix which check speaks first: quantity, then price, then description,
// and only then whether the order exists. With quantity 0 and an empty description, the quantity
// is reported.
TEST_F(Items, LasComprobacionesVanEnSuOrden) {
  const int64_t o = orden();
  struct Caso {
    json extra;
    std::string texto;
  };
  for (const Caso& c : {Caso{{{"cantidad", 0}, {"descripcion", ""}}, "La cantidad debe ser mayor a 0"},
                        Caso{{{"cantidad", -1}}, "La cantidad debe ser mayor a 0"},
                        Caso{{{"precioUnitario", -0.01}, {"descripcion", " "}}, "El precio no puede ser negativo"},
                        Caso{{{"descripcion", " \t "}}, "La descripción es obligatoria"},
                        Caso{{{"ordenId", 999}}, "Orden no encontrada"}}) {
    EXPECT_EQ(err("st_agregar_item_orden", agregar(o, c.extra)), c.texto) << c.extra.dump();
    // The same values go to the update, with valid ones filled in where the case gives none. No
    // line exists yet, so item 1 is unknown; the field errors still come first, and "Ítem no
    // encontrado" appears only when every field is valid.
    EXPECT_EQ(err("st_actualizar_item_orden", {{"itemId", 1},
                                               {"descripcion", c.extra.value("descripcion", "x")},
                                               {"cantidad", c.extra.value("cantidad", 1)},
                                               {"precioUnitario", c.extra.value("precioUnitario", 1.0)},
                                               {"ivaPorcentaje", 0}}),
              c.texto == "Orden no encontrada" ? "Ítem no encontrado" : c.texto);
  }
  // None of the refused calls may have left a line behind.
  EXPECT_EQ(lineas(o), json::array());
  // A price of 0 is fine, and the text is stored without its blanks.
  ok("st_agregar_item_orden", agregar(o, {{"precioUnitario", 0}, {"descripcion", "  Revisión  "}}));
  EXPECT_EQ(lineas(o)[0]["descripcion"], "Revisión");
}

// Covers the four ways the defaults meet: a product with its own VAT, a product whose VAT is sent,
// a line with no product, and a line with no product that is marked as not a service.
TEST_F(Items, UnaLineaDeProductoTomaSuIvaYNoEsServicio) {
  const int64_t o = orden();
  const int64_t p = producto_nuevo("Batería", 20, 10, 5, {{"iva_porcentaje", 15}});
  // No ivaPorcentaje is sent, so the line must take the 15 of its product.
  const int64_t con_iva = ok("st_agregar_item_orden", agregar(o, {{"productoId", p}, {"cantidad", 2}, {"precioUnitario", 20}})).get<int64_t>();
  // An explicit 0 is a value, not a missing one: it wins over the product's 15.
  ok("st_agregar_item_orden", agregar(o, {{"productoId", p}, {"ivaPorcentaje", 0}}));
  ok("st_agregar_item_orden", agregar(o, {{"descripcion", "Mano de obra"}}));
  ok("st_agregar_item_orden", agregar(o, {{"descripcion", "Flete"}, {"esServicio", false}}));
  auto l = lineas(o);
  ASSERT_EQ(l.size(), 4u);
  // The text comparison fixes types and keys as well as values: quantity 2 comes back as 2.0,
  // es_servicio is the integer 0 and requiere_serie a boolean. The subtotal, 2 x 20 = 40, leaves
  // the VAT out.
  EXPECT_EQ(l[0].dump(), json({{"id", con_iva},
                               {"orden_id", o},
                               {"producto_id", p},
                               {"descripcion", "Pantalla"},
                               {"cantidad", 2.0},
                               {"precio_unitario", 20.0},
                               {"iva_porcentaje", 15.0},
                               {"subtotal", 40.0},
                               {"es_servicio", 0},
                               {"requiere_serie", false}})
                             .dump());
  EXPECT_EQ(l[1]["iva_porcentaje"], 0.0);
  // A line without a product is a service unless the caller says otherwise, as the next line,
  // Flete, does with esServicio false.
  EXPECT_EQ(l[2]["es_servicio"], 1);
  EXPECT_TRUE(l[2]["producto_id"].is_null());
  EXPECT_EQ(l[3]["es_servicio"], 0);
  // A product that does not exist is refused by the foreign key.
  auto e = err("st_agregar_item_orden", agregar(o, {{"productoId", 9999}}));
  EXPECT_NE(e.find("Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso."), std::string::npos) << e;
}

TEST_F(Items, ElPrecioMinimoDelProducto) {
  const int64_t o = orden();
  const int64_t p = producto_nuevo("Placa", 15, 10, 5, {{"precio_minimo", 12.5}});
  const int64_t libre = producto_nuevo("Tornillo", 1, 10, 0.1);
  // The message names the product from its own row, not the line, whose description is "Pantalla",
  // and writes both prices with four decimals.
  EXPECT_EQ(err("st_agregar_item_orden", agregar(o, {{"productoId", p}, {"precioUnitario", 9.99}})),
            "El precio mínimo de 'Placa' es 12.5000 y se intentó agregar a 9.9900");
  // The minimum itself is accepted; only a price below it is refused.
  const int64_t id = ok("st_agregar_item_orden", agregar(o, {{"productoId", p}, {"precioUnitario", 12.5}})).get<int64_t>();
  // The update looks up the minimum through the stored line, since the call names no product.
  // Without this check a line could be added at 12.5 and then lowered to 3.
  EXPECT_EQ(err("st_actualizar_item_orden",
                {{"itemId", id}, {"descripcion", "Placa"}, {"cantidad", 1}, {"precioUnitario", 3}, {"ivaPorcentaje", 0}}),
            "El precio mínimo de 'Placa' es 12.5000 y se intentó actualizar a 3.0000");
  // A product with no minimum set accepts any price that passes the general checks, here one cent.
  ok("st_agregar_item_orden", agregar(o, {{"productoId", libre}, {"precioUnitario", 0.01}}));
}

TEST_F(Items, CambiarUnaLineaNoTocaSuProductoNiSuMarcaDeServicio) {
  const int64_t o = orden();
  const int64_t p = producto_nuevo("Cable", 3, 10, 1, {{"iva_porcentaje", 15}});
  const int64_t id = ok("st_agregar_item_orden", agregar(o, {{"productoId", p}})).get<int64_t>();
  // An update carries no product and no service flag, so both must survive from the stored line.
  // The VAT is always sent, and 0 replaces the 15 taken from the product when the line was added.
  ok("st_actualizar_item_orden",
     {{"itemId", id}, {"descripcion", " Cable USB "}, {"cantidad", 3}, {"precioUnitario", 2.5}, {"ivaPorcentaje", 0}});
  auto l = lineas(o)[0];
  EXPECT_EQ(l["descripcion"], "Cable USB");
  EXPECT_EQ(l["producto_id"], p);
  EXPECT_EQ(l["es_servicio"], 0);
  EXPECT_EQ(l["iva_porcentaje"], 0.0);
  // Recomputed from the new values: 3 x 2.5 = 7.5, instead of the 10 the line was added with.
  EXPECT_EQ(l["subtotal"], 7.5);
  ok("st_eliminar_item_orden", {{"itemId", id}});
  EXPECT_EQ(lineas(o), json::array());
  // Deleting the same line twice is an error, not a silent success.
  EXPECT_EQ(err("st_eliminar_item_orden", {{"itemId", id}}), "Ítem no encontrado");
}

// Lines may change while the order is open; a charged, delivered or
// cancelled order keeps the lines it was closed with.
TEST_F(Items, LosEstadosCerradosCongelanLasLineas) {
  struct Caso {
    std::string estado;
    // Rows older versions left, which no command makes now: an order
    // deleted with its sale while it still had lines, or one in a working
    // state that still names the sale undone by hand. Set as SQL.
    std::string antigua;
    // The refusal expected when adding a line; empty means the order is open and all three changes
    // must work.
    std::string agregar;
  };
  const std::string entregada = "La orden ya fue entregada/cobrada. No se pueden modificar los ítems.";
  const std::string cancelada = "La orden esta cancelada. No se pueden modificar los ítems.";
  // A sale counts as much as the state: LISTO is open in the third case and closed in the last,
  // where the only difference is a venta_id. CANCELADA and the older spelling CANCELADO are frozen
  // alike.
  for (const Caso& c : {Caso{"RECIBIDO", "", ""}, Caso{"DIAGNOSTICANDO", "", ""}, Caso{"LISTO", "", ""},
                        Caso{"GARANTIA", "", ""}, Caso{"ENTREGADO", "", entregada},
                        Caso{"ENTREGADO_PARCIAL", "", entregada}, Caso{"CANCELADA", "", cancelada},
                        Caso{"CANCELADO", "estado = 'CANCELADO', venta_id = 1", cancelada},
                        Caso{"LISTO", "estado = 'LISTO', venta_id = 1", entregada}}) {
    // Each case starts from a new open order and adds its line first, because a closed state would
    // refuse the line the test needs.
    const int64_t o = orden("RECIBIDO");
    const int64_t id = item(o, 1, 5);
    if (c.antigua.empty())
      llevar_orden_a(o, c.estado);
    else
      ajustar("ordenes_servicio", o, c.antigua);
    // Stops if the order did not reach the state, as the refusals below would then be judged
    // against the wrong case.
    ASSERT_EQ(estado_de(o), c.estado);
    // All three changes are tried before any result is judged, with the deletion last: on an open
    // order it removes the line the update has just changed.
    auto r = invoke("st_agregar_item_orden", agregar(o, json::object()));
    auto u = invoke("st_actualizar_item_orden",
                    {{"itemId", id}, {"descripcion", "x"}, {"cantidad", 2}, {"precioUnitario", 5}, {"ivaPorcentaje", 0}});
    auto d = invoke("st_eliminar_item_orden", {{"itemId", id}});
    if (c.agregar.empty()) {
      EXPECT_TRUE(r && u && d) << c.estado;
    } else {
      // Adding says whether the order was charged or cancelled; updating and deleting give one
      // text for every closed order.
      EXPECT_EQ(r ? "" : r.error().texto(), c.agregar) << c.estado;
      EXPECT_EQ(u ? "" : u.error().texto(), "La orden ya esta cerrada. No se pueden modificar los ítems.") << c.estado;
      EXPECT_EQ(d ? "" : d.error().texto(), "La orden ya esta cerrada. No se pueden eliminar ítems.") << c.estado;
      // One line with quantity 1 rules out all three effects: an added line, a deleted one, and
      // the update to quantity 2.
      EXPECT_EQ(lineas(o).size(), 1u) << c.estado;
      EXPECT_EQ(lineas(o)[0]["cantidad"], 1.0) << c.estado;
    }
  }
}

TEST_F(Items, TotalesSinRedondeo) {
  const int64_t o = orden();
  // 2 x 10 = 20 taxed at 15 % gives 3.00 of VAT; the next line adds 5 untaxed, so the total is 20
  // + 3 + 5 = 28.
  item(o, 2, 10, 15);
  item(o, 1, 5, 0);
  EXPECT_EQ(ok("st_total_orden", {{"ordenId", o}}).dump(),
            json({{"subtotal_sin_iva", 5.0}, {"subtotal_con_iva", 20.0}, {"iva", 3.0}, {"total", 28.0}, {"cantidad_items", 2}})
                .dump());
  // A negative VAT counts as untaxed; an unknown order is all zeros.
  const int64_t o2 = orden();
  // Written as SQL to put a VAT of -5 in the row directly, without going through the command that
  // adds lines.
  sql(fmt::format("INSERT INTO orden_servicio_items (orden_id, descripcion, cantidad, precio_unitario, iva_porcentaje) "
                  "VALUES ({}, 'x', 3, 1.1, -5)",
                  o2));
  auto t = ok("st_total_orden", {{"ordenId", o2}});
  // 3 * 1.1 is slightly more than 3.3 in binary; this comparison allows that last-digit
  // difference, which the exact EXPECT_EQ would not.
  EXPECT_DOUBLE_EQ(t["subtotal_sin_iva"].get<double>(), 3 * 1.1);
  EXPECT_EQ(t["iva"], 0.0);
  // Neither the totals nor the listing answers "Orden no encontrada" for an unknown order, unlike
  // adding a line to it.
  EXPECT_EQ(ok("st_total_orden", {{"ordenId", 5555}}).dump(),
            json({{"subtotal_sin_iva", 0.0}, {"subtotal_con_iva", 0.0}, {"iva", 0.0}, {"total", 0.0}, {"cantidad_items", 0}})
                .dump());
  EXPECT_EQ(ok("st_listar_items_orden", {{"ordenId", 5555}}), json::array());
}

// A line keeps its amount in cents, however its quantity and price were
// typed: 3 x 1.10 is 3.30 (not 3.3000000000000003), 0.5 x 2.01 is 1.01.
TEST_F(Items, CadaLineaGuardaSuImporteEnCentavos) {
  const int64_t o = orden();
  ok("st_agregar_item_orden", agregar(o, {{"cantidad", 3}, {"precioUnitario", 1.1}}));
  const int64_t id = ok("st_agregar_item_orden", agregar(o, {{"cantidad", 1}, {"precioUnitario", 1}})).get<int64_t>();
  // The update must round as the insertion does. 0.5 x 2.01 is a half-cent case, 1.005, which
  // binary holds as slightly less, so rounding the raw product plainly would give 1.00 instead of
  // 1.01.
  ok("st_actualizar_item_orden",
     {{"itemId", id}, {"descripcion", "Tornillos"}, {"cantidad", 0.5}, {"precioUnitario", 2.01}, {"ivaPorcentaje", 0}});
  // Reads the stored column itself, in the order the lines were added, so the limit and offset
  // below pick the first and the second line.
  const std::string linea = fmt::format("SELECT subtotal FROM orden_servicio_items WHERE orden_id = {} ORDER BY id", o);
  // Exact on purpose: 3.3000000000000003 must fail.
  EXPECT_EQ(sql_num(linea + " LIMIT 1"), 3.3);
  EXPECT_EQ(sql_num(linea + " LIMIT 1 OFFSET 1"), 1.01);
}

TEST_F(Items, LasLineasPidenSesion) {
  // The order is created while there is still a session, since creating one needs it too. Reading
  // the totals is refused just as writing a line is.
  const int64_t o = orden();
  sin_sesion();
  EXPECT_EQ(err("st_agregar_item_orden", agregar(o, json::object())), "Debe iniciar sesión");
  EXPECT_EQ(err("st_total_orden", {{"ordenId", o}}), "Debe iniciar sesión");
}

}  // namespace
}  // namespace pos::test

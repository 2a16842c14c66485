// Delivery guides from registration through transport data, dispatch,
// delivery, conversion into a sale and voiding, with the stock checked at
// each step; their numbering, lists, vehicles and plates, and the printed guide.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "pdf/salida.hpp"
#include "test_pdf_herramientas.hpp"
#include "test_ventas_fixture.hpp"

namespace pos::test {
namespace {

// Takes delivery guides through their commands and checks the effect of each step on the guide's
// row, stock, movements, receivables and the cash drawer. A guide lives in the ventas table beside
// real sales; converting it adds a second row that points back to it. The helpers build the order,
// register it and prepare the arguments for delivery or conversion, leaving each test to choose
// whether it expects success or an error. The rule that runs through the tests is that goods leave
// stock once: on delivery, or on conversion if the guide is still pending.
class Guias : public VentasTest {
 protected:
  // The customer of the guides; `contacto` adds its address and phone.
  explicit Guias(const json& contacto = json::object()) { cliente_ = cliente_con_credito("Ferreteria", "0912345675", contacto); }

  json guia(json items, double descuento = 0) {
    // Built from the same order a sale uses, so the fixture's line helpers serve both; what a
    // guide adds is a customer, without whom it is refused.
    json v = pedido(std::move(items), "EFECTIVO", 0, descuento);
    v["cliente_id"] = cliente_;
    return v;
  }
  json registrar(const json& v) { return ok("guardar_guia_remision", json{{"venta", v}}); }
  int64_t registrar_id(const json& v) { return registrar(v)["venta"]["id"].get<int64_t>(); }
  // The second argument is pasted into the SELECT, so it may be an expression as well as a column;
  // the life cycle test joins three columns in one read.
  std::string col(int64_t id, const std::string& c) {
    return sql_text("SELECT " + c + " FROM ventas WHERE id = " + std::to_string(id));
  }
  double num_col(int64_t id, const std::string& c) {
    return sql_num("SELECT " + c + " FROM ventas WHERE id = " + std::to_string(id));
  }
  json entregar(int64_t id, json recibidos = nullptr) {
    json a{{"guiaId", id}, {"nuevoEstado", "ENTREGADA"}};
    // Without the list the whole guide counts as received. With it, a line it does not name still
    // leaves in full; to receive less, the line must be named with its quantity.
    if (!recibidos.is_null()) a["itemsRecibidos"] = std::move(recibidos);
    return a;
  }
  // Just builds the arguments, so the same call serves ok, err and invoke. The received amount may
  // stay at zero even for a cash conversion.
  static json convertir(int64_t id, double recibido = 0, const std::string& forma = "EFECTIVO") {
    return json{{"guiaId", id}, {"formaPago", forma}, {"montoRecibido", recibido}};
  }

  // Set in the constructor, so every test starts with a customer who may buy on credit.
  int64_t cliente_ = 0;
};

TEST_F(Guias, CicloDeVidaConElStockEnCadaPaso) {
  int64_t a = producto("Cemento", 100), b = producto("Varilla", 50);
  // 10 x 2 = 20 without VAT and 4 x 5 = 20 with 15 % (3.00), less the discount of 1, gives the 42
  // checked below.
  auto v = guia(json::array({linea(a, 10, 2), linea(b, 4, 5, 15)}), 1);
  // The spaces are deliberate: the guide keeps the plate and driver as typed, while the plate
  // memory stores them trimmed, with the plate in capitals.
  v["guia_placa"] = " abc-123 ";
  v["guia_chofer"] = " Luis Paz ";
  auto r = registrar(v);
  int64_t g = r["venta"]["id"];
  EXPECT_EQ(r["venta"]["numero"], "NE-000001");
  EXPECT_EQ(r["venta"]["estado"], "PENDIENTE");
  EXPECT_EQ(r["venta"]["guia_placa"], " abc-123 ");
  EXPECT_DOUBLE_EQ(r["venta"]["total"].get<double>(), 42);
  EXPECT_EQ(r["cliente_nombre"], "Ferreteria");
  EXPECT_EQ(r["detalles"][1]["nombre_producto"], "Varilla");
  // Registration moves no stock, cash or receivable.
  EXPECT_DOUBLE_EQ(stock(a), 100);
  EXPECT_DOUBLE_EQ(stock(b), 50);
  EXPECT_EQ(movimientos(), 0);
  EXPECT_EQ(contar("cuentas_por_cobrar"), 0);
  EXPECT_EQ(sql_text("SELECT placa || '|' || chofer || '|' || veces FROM placa_chofer_asoc"), "ABC-123|Luis Paz|1");

  // Transport data.
  ok("guia_guardar_datos_sri", json{{"guiaId", g},
                                    {"datos", {{"ruta", "Norte"}, {"ruc_transportista", " 1790012344001 "},
                                               {"transportista", "Trans"}, {"placa", "abc-123"}}}});
  // The transport data merges into what the guide already had: the driver was not sent and keeps
  // the registered text, the plate is replaced, and fields never filled in come back as empty
  // text.
  auto d = ok("guia_obtener_datos_sri", json{{"guiaId", g}});
  EXPECT_EQ(d["ruta"], "Norte");
  EXPECT_EQ(d["chofer"], " Luis Paz ");
  EXPECT_EQ(d["placa"], "abc-123");
  EXPECT_EQ(d["estado_sri"], "NO_APLICA");
  EXPECT_EQ(d["fecha_inicio_transporte"], "");
  {
    std::vector<std::string> claves;
    // Walks the reply in its own order, so this fixes the sequence of the keys as well as their
    // names.
    for (auto it = d.begin(); it != d.end(); ++it) claves.push_back(it.key());
    EXPECT_EQ(claves, (std::vector<std::string>{"transportista", "ruc_transportista", "tipo_id_transportista",
                                                "dir_partida", "fecha_inicio_transporte", "fecha_fin_transporte",
                                                "motivo_traslado", "ruta", "cod_doc_sustento", "num_doc_sustento",
                                                "num_aut_sustento", "fecha_emision_sustento", "placa", "chofer",
                                                "direccion_destino", "estado_sri", "numero_sri", "editar"}));
  }
  // The same plate and driver were seen again, so the pair's count rises to 2 instead of a second
  // row appearing, and the carrier's tax id is added to it without its spaces.
  EXPECT_EQ(sql_text("SELECT transportista_ruc || '|' || veces FROM placa_chofer_asoc"), "1790012344001|2");
  EXPECT_EQ(err("guia_obtener_datos_sri", json{{"guiaId", 999}}), "Guía no encontrada");
  EXPECT_DOUBLE_EQ(stock(a), 100);

  // Dispatch never touches the guide's state or stock.
  ok("guia_cambiar_despacho", json{{"guiaId", g}, {"nuevoEstado", " en_transito "}, {"observacion", "sale"}});
  auto salida = col(g, "despacho_fecha_salida");
  EXPECT_FALSE(salida.empty());
  // Going back to preparation and out again must keep the first departure time, and a call without
  // an observation must not erase the earlier one.
  ok("guia_cambiar_despacho", json{{"guiaId", g}, {"nuevoEstado", "PREPARANDO"}});
  ok("guia_cambiar_despacho", json{{"guiaId", g}, {"nuevoEstado", "EN_TRANSITO"}});
  EXPECT_EQ(col(g, "despacho_estado || '|' || despacho_observacion || '|' || estado"), "EN_TRANSITO|sale|PENDIENTE");
  EXPECT_EQ(col(g, "despacho_fecha_salida"), salida);
  // Dispatch states are trimmed and put in capitals before they are judged, which is why "
  // en_transito " passed and the error shows the name in capitals. The guide's own state is
  // stricter: "entregada" in lower case is refused below.
  EXPECT_EQ(err("guia_cambiar_despacho", json{{"guiaId", g}, {"nuevoEstado", "perdido"}}),
            "Estado de despacho inválido: «PERDIDO»");
  EXPECT_DOUBLE_EQ(stock(a), 100);

  // Partial delivery: only what was received leaves stock; the total keeps
  // the VAT of the lines and the guide's discount.
  EXPECT_EQ(err("cambiar_estado_guia", json{{"guiaId", g}, {"nuevoEstado", "entregada"}}),
            "Estado no válido. Use ENTREGADA o RECHAZADA");
  ok("cambiar_estado_guia", entregar(g, json::array({{{"producto_id", a}, {"cantidad", 6}}})));
  // Six of the ten units were received, so 100 - 6 = 94. The other product was not named in the
  // list and leaves in full, 50 - 4 = 46.
  EXPECT_DOUBLE_EQ(stock(a), 94);
  EXPECT_DOUBLE_EQ(stock(b), 46);
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'GUIA_REMISION' AND referencia_id = " + std::to_string(g)), 2);
  // The guide's line is rewritten to the quantity received, so a later conversion charges 6 units
  // and not the 10 first written.
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM venta_detalles WHERE producto_id = " + std::to_string(a)), 6);
  EXPECT_DOUBLE_EQ(num_col(g, "subtotal_sin_iva"), 12);
  EXPECT_DOUBLE_EQ(num_col(g, "iva"), 3);
  // 6 x 2 = 12 without VAT, 20 with VAT plus its 3.00, less the discount of 1. The discount stays
  // whole although fewer units were received.
  EXPECT_DOUBLE_EQ(num_col(g, "total"), 34);
  // A second delivery takes nothing more.
  EXPECT_EQ(err("cambiar_estado_guia", entregar(g)), "La guía ya está en estado Entregada");
  EXPECT_DOUBLE_EQ(stock(a), 94);

  // Conversion of the delivered guide: a sale, no further stock.
  EXPECT_EQ(err("convertir_guia_a_venta", convertir(g)), "Debe abrir la caja antes de convertir una guía en venta");
  int64_t caja = abrir_caja();
  // 40 received against a total of 34 gives the change of 6 checked below.
  auto s = ok("convertir_guia_a_venta", convertir(g, 40));
  int64_t venta = s["venta"]["id"];
  // Sales number themselves in their own series, so the first one is number 1 whatever the guide's
  // number.
  EXPECT_EQ(s["venta"]["numero"], "NV-000000001");
  EXPECT_DOUBLE_EQ(s["venta"]["total"].get<double>(), 34);
  EXPECT_DOUBLE_EQ(s["venta"]["cambio"].get<double>(), 6);
  EXPECT_EQ(s["venta"]["caja_id"], caja);
  EXPECT_EQ(s["venta"]["observacion"], "Origen: NE-000001");
  EXPECT_EQ(s["detalles"].size(), 2u);
  // The goods already left on delivery, so conversion must leave both stocks as they were.
  EXPECT_DOUBLE_EQ(stock(a), 94);
  EXPECT_DOUBLE_EQ(stock(b), 46);
  EXPECT_EQ(col(g, "estado"), "FACTURADA");
  EXPECT_EQ(col(venta, "guia_origen_id"), std::to_string(g));
  // The drawer gains the sale's 34, not the 40 handed over, since 6 went back as change.
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 34);
  EXPECT_EQ(err("convertir_guia_a_venta", convertir(g)), "Guía no encontrada, ya fue facturada, o fue rechazada");
  EXPECT_EQ(err("cambiar_estado_guia", json{{"guiaId", g}, {"nuevoEstado", "RECHAZADA"}}),
            "No se puede cambiar el estado de una guía cerrada/convertida");

  // The converted guide is not voided (its sale is); voiding the sale gives the goods back, once.
  EXPECT_EQ(err("anular_venta", json{{"ventaId", g}, {"motivo", "error"}}),
            "Esta nota de entrega ya se convirtió en venta: anule o devuelva esa venta, no la nota.");
  EXPECT_EQ(col(g, "estado"), "FACTURADA");
  EXPECT_DOUBLE_EQ(stock(a), 94);
  ok("anular_venta", json{{"ventaId", venta}, {"motivo", "error"}});
  // The sale returns what was actually delivered: 94 + 6 here, and 46 + 4 for the other product.
  EXPECT_DOUBLE_EQ(stock(a), 100);
  EXPECT_DOUBLE_EQ(stock(b), 50);
}

// Every amount a guide stores is to the cent where it is computed: 1.13 plus
// its 0.1695 of VAT is stored as 0.17 and 1.30, on registration and when a
// delivery with fewer units received recomputes it.
TEST_F(Guias, ImportesGuardadosAlCentavo) {
  // The second product is sold by weight, which allows the fractional quantity of 1.5 used below.
  int64_t a = producto("Clavo", 100), b = producto("Alambre", 100, 1, {{"unidad_medida", "KG"}});
  int64_t g = registrar_id(guia(json::array({linea(a, 1, 1.13, 15)})));
  EXPECT_EQ(num_col(g, "iva"), 0.17);
  EXPECT_EQ(num_col(g, "total"), 1.30);
  EXPECT_EQ(sql_num("SELECT subtotal FROM venta_detalles WHERE venta_id = " + std::to_string(g)), 1.13);

  // 3 x 1.13 = 3.39 carries 0.5085 of VAT, stored as 0.51; 1.5 x 0.333 = 0.4995 is stored as 0.50.
  // Each is rounded before it enters the total.
  int64_t h = registrar_id(guia(json::array({linea(a, 3, 1.13, 15), linea(b, 1.5, 0.333, 0)}), 0.01));
  EXPECT_EQ(sql_num("SELECT subtotal FROM venta_detalles WHERE venta_id = " + std::to_string(h) + " AND producto_id = " +
                    std::to_string(b)),
            0.50);
  EXPECT_EQ(num_col(h, "total"), 4.39);  // 3.39 + 0.51 of VAT + 0.50 - 0.01
  ok("cambiar_estado_guia", entregar(h, json::array({{{"producto_id", a}, {"cantidad", 1}}})));
  // One unit received instead of three: the base falls to 1.13 and its VAT is worked out again
  // from it. The other product is not named in the delivery and keeps its 0.50.
  EXPECT_EQ(num_col(h, "subtotal_con_iva"), 1.13);
  EXPECT_EQ(num_col(h, "iva"), 0.17);
  EXPECT_EQ(num_col(h, "total"), 1.79);  // 1.30 + 0.50 - 0.01

  // The rate's VAT on its base, 13.23 x 15 %: not 1.42 + 0.57 line by line.
  int64_t k = registrar_id(guia(json::array({linea(a, 5, 1.89, 15), linea(b, 2, 1.89, 15)})));
  EXPECT_EQ(num_col(k, "subtotal_con_iva"), 13.23);
  // The base is 9.45 + 3.78 = 13.23 and its VAT 1.9845, so 1.98. Rounding each line's VAT first
  // would give 1.99, a cent more.
  EXPECT_EQ(num_col(k, "iva"), 1.98);
  EXPECT_EQ(num_col(k, "total"), 15.21);
}

TEST_F(Guias, ConversionDeUnaGuiaPendienteTomaElStockUnaVez) {
  // The service has no stock at all, so its line must neither block the conversion nor take its
  // stock below zero.
  int64_t a = producto("Bloque", 100), servicio = producto("Flete", 0, 0, {{"es_servicio", true}});
  abrir_caja();
  int64_t g = registrar_id(guia(json::array({linea(a, 10, 1.5), linea(servicio, 1, 20)})));
  vender(pedido(json::array({linea(a, 1, 1.5)})));  // NV-000000001, stock 99
  json args = convertir(g, 0, "credito");
  args["esFiado"] = true;
  // Names the goods line alone: the service line is not in the list and keeps its price of 20. The
  // quantity may change too, here from 10 to 7.
  args["itemsOverride"] = json::array({{{"producto_id", a}, {"precio_unitario", 2}, {"descuento", 1}, {"cantidad", 7}}});
  auto s = ok("convertir_guia_a_venta", args);
  int64_t venta = s["venta"]["id"];
  EXPECT_EQ(s["venta"]["numero"], "NV-000000002");
  EXPECT_DOUBLE_EQ(s["venta"]["total"].get<double>(), 33);  // 7 x 2 - 1 + 20
  EXPECT_EQ(s["venta"]["observacion"], "Origen: NE-000001 | Precios editados al facturar");
  // One unit went with the earlier sale and seven with this one: 100 - 1 - 7 = 92.
  EXPECT_DOUBLE_EQ(stock(a), 92);
  EXPECT_DOUBLE_EQ(stock(servicio), 0);
  // The guide's own line is brought to the quantity invoiced, so guide and sale agree on what
  // left.
  EXPECT_DOUBLE_EQ(sql_num("SELECT cantidad FROM venta_detalles WHERE venta_id = " + std::to_string(g) +
                           " AND producto_id = " + std::to_string(a)),
                   7);
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(venta)), 33);
  // The drawer expects just the cash sale of 1.50, while the session's sales figure below counts
  // both: 1.5 + 33 = 34.5.
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), 1.5);
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_ventas"].get<double>(), 34.5);
  // The stored value is the next number to give out: two sales were made, so it stands at 3.
  EXPECT_EQ(sql_int("SELECT secuencial FROM secuenciales WHERE tipo_documento = 'NOTA_VENTA'"), 3);
  // The stock left once: with the sale's own movements under the guide.
  EXPECT_EQ(contar("movimientos_inventario", "tipo = 'GUIA_REMISION'"), 1);
  EXPECT_EQ(err("cambiar_estado_guia", entregar(g)), "No se puede cambiar el estado de una guía cerrada/convertida");
  EXPECT_DOUBLE_EQ(stock(a), 92);
}

// Prices and discounts changed while charging a guide are judged as every
// sale's are: a user without the right needs an administrator's PIN, and the
// refusal reads as the sale's own; the guide's own prices stand as they are.
TEST_F(Guias, PreciosCambiadosAlFacturarSeValidanComoEnLaVenta) {
  int64_t a = producto("Bloque", 1000);
  abrir_caja();
  struct Caso {
    const char* nombre;
    std::string permisos;
    double precio, descuento;
    std::optional<std::string> pin;
    bool aceptada;
  };
  // Each refused case has an accepted partner that differs in the right or the PIN. The fourth
  // case sends the guide's own price back unchanged, which shows that naming a line is not by
  // itself a change of price.
  const std::vector<Caso> casos = {
      {"precio cambiado sin permiso", "{}", 2, 0, std::nullopt, false},
      {"descuento sin permiso", "{}", 1, 1, std::nullopt, false},
      {"precio cambiado con un PIN equivocado", "{}", 2, 0, "0000", false},
      {"el precio y descuento de la guia tal cual", "{}", 1, 0, std::nullopt, true},
      {"precio cambiado con el PIN del administrador", "{}", 2, 0, "8526", true},
      {"precio cambiado con permiso de editar precios", R"({"editar_precio":true})", 2, 0, std::nullopt, true},
      {"descuento con permiso de aplicar descuentos", R"({"aplicar_descuentos":true})", 1, 1, std::nullopt, true},
  };
  int n = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The previous turn leaves a cashier signed in, so the administrator has to come back before
    // the next guide and user are created.
    sesion_admin();
    const int64_t g = registrar_id(guia(json::array({linea(a, 10, 1)})));
    const std::string nombre = "Cajero " + std::to_string(++n);
    // Every case gets its own user, with a distinct name and PIN, so the rights of one case cannot
    // carry over to another.
    const int64_t id = usuario_nuevo(nombre, std::to_string(4100 + n), "CAJERO", c.permisos);
    sesion_como(id, nombre, "CAJERO", c.permisos);
    json args = convertir(g);
    // No quantity is given, so the guide's 10 units stand and the accepted total is 10 x price -
    // discount.
    args["itemsOverride"] = json::array({{{"producto_id", a}, {"precio_unitario", c.precio}, {"descuento", c.descuento}}});
    if (c.pin) args["pinAdministrador"] = *c.pin;
    const int64_t antes = contar("ventas", "tipo_estado = 'COMPLETADA'");
    if (c.aceptada) {
      auto v = ok("convertir_guia_a_venta", args);
      EXPECT_DOUBLE_EQ(v["venta"]["total"].get<double>(), 10 * c.precio - c.descuento);
      continue;
    }
    // Builds the same goods, price and discount as a direct sale. Its refusal becomes the expected
    // text, so the two commands are compared with each other and not with a copy of the message.
    json venta = pedido(json::array({linea(a, 10, c.precio, 0, c.descuento)}));
    venta["cliente_id"] = cliente_;
    json args_venta{{"venta", venta}};
    // The two commands name the field for the PIN differently; the value sent is the same.
    if (c.pin) args_venta["pinSupervisor"] = *c.pin;
    const std::string de_la_venta = err("registrar_venta", args_venta);
    EXPECT_NE(de_la_venta.find("administrador"), std::string::npos) << de_la_venta;
    EXPECT_EQ(err("convertir_guia_a_venta", args), de_la_venta);
    EXPECT_EQ(contar("ventas", "tipo_estado = 'COMPLETADA'"), antes);
    // A refusal leaves the guide pending, so it can still be charged at its own price.
    EXPECT_EQ(col(g, "estado"), "PENDIENTE");
  }
}

// A guide charged on credit, as the screens send it (cash form, credit flag,
// nothing received): stored as a credit sale, owed and never counted as cash,
// so every command answers the same expected cash for the session.
TEST_F(Guias, ConversionACreditoSeGuardaComoCreditoYNoEntraAlEfectivo) {
  int64_t a = producto("Clavo", 100);
  int64_t g = registrar_id(guia(json::array({linea(a, 3, 5.65)})));  // 16.95
  ASSERT_TRUE(invoke("abrir_caja", {{"montoInicial", 50}}));
  const int64_t caja = sql_int("SELECT id FROM caja WHERE estado = 'ABIERTA'");
  // A cash sale in the same session, so that the figures below have real cash to tell apart from
  // the credit.
  vender(pedido(json::array({linea(a, 1, 21.69)})));
  json args = convertir(g);
  // The payment form still says cash; the flag alone must turn the sale into credit, both in the
  // reply and in the stored row.
  args["esFiado"] = true;
  auto s = ok("convertir_guia_a_venta", args);
  const int64_t venta = s["venta"]["id"];
  EXPECT_EQ(s["venta"]["forma_pago"], "CREDITO");
  EXPECT_EQ(col(venta, "forma_pago"), "CREDITO");
  EXPECT_DOUBLE_EQ(num_col(venta, "monto_recibido"), 0);
  EXPECT_DOUBLE_EQ(num_col(venta, "cambio"), 0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT saldo FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(venta)), 16.95);

  // 50 of opening cash + 21.69 of the cash sale. Had the guide's 16.95 been counted as cash it
  // would be 88.64.
  const double esperado = 71.69;
  EXPECT_DOUBLE_EQ(ok("obtener_caja_abierta")["monto_esperado"].get<double>(), esperado);
  EXPECT_DOUBLE_EQ(ok("listar_sesiones_caja")[0]["monto_esperado"].get<double>(), esperado);
  auto r = ok("obtener_resumen_caja", {{"cajaId", caja}});
  EXPECT_DOUBLE_EQ(r["total_efectivo"].get<double>(), 21.69);
  EXPECT_DOUBLE_EQ(r["total_credito"].get<double>(), 16.95);
  // Closing with exactly the expected amount must give a difference of zero, which confirms that
  // the closing works from the same figure as the commands above.
  auto cierre = ok("cerrar_caja", {{"montoReal", esperado}});
  EXPECT_DOUBLE_EQ(cierre["caja"]["monto_esperado"].get<double>(), esperado);
  EXPECT_DOUBLE_EQ(cierre["caja"]["diferencia"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(cierre["total_efectivo"].get<double>(), 21.69);
}

// Invoiced on credit, the guide's customer owes its total: only within what
// the customer's record allows, as any sale on credit.
TEST_F(Guias, ConversionACreditoSoloParaQuienTieneCredito) {
  int64_t a = producto("Alambre", 100, 1, {{"unidad_medida", "KG"}});
  abrir_caja();
  const int64_t sin_credito = cliente("Sin Credito");
  // The limit of 10 lies below the guide's 16.95, so this customer has credit but not enough,
  // unlike the first, who has none.
  const int64_t con_limite = cliente_con_credito("Con Limite", "", {{"limite_credito", 10}});
  struct Caso {
    const char* nombre;
    int64_t cliente;
    std::string error;
  };
  const Caso casos[] = {
      {"sin credito", sin_credito, "El cliente 'Sin Credito' no tiene crédito habilitado."},
      {"sobre el limite", con_limite, "La venta a crédito de $16.95 supera el crédito disponible de 'Con Limite'"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    json v = guia(json::array({linea(a, 3, 5.65)}));  // 16.95
    // Registering is allowed for both customers: a guide owes nothing yet, so credit is judged on
    // conversion.
    v["cliente_id"] = c.cliente;
    const int64_t g = registrar_id(v);
    json args = convertir(g);
    args["esFiado"] = true;
    // Counted after registration, because the guide is itself a row of ventas.
    const int64_t ventas = contar("ventas"), cuentas = contar("cuentas_por_cobrar");
    const std::string e = err("convertir_guia_a_venta", args);
    // A partial match, since the message about the limit goes on after the text given in the case.
    EXPECT_NE(e.find(c.error), std::string::npos) << e;
    EXPECT_EQ(contar("ventas"), ventas);
    EXPECT_EQ(contar("cuentas_por_cobrar"), cuentas);
    EXPECT_EQ(col(g, "tipo_estado"), "GUIA_REMISION");
    // Paid on the spot, the same guide converts.
    EXPECT_TRUE(invoke("convertir_guia_a_venta", convertir(g, 16.95)));
  }
}

TEST_F(Guias, UnaEntregaOConversionFallidaNoMueveNadaYSePuedeReintentar) {
  int64_t a = producto("Perno", 40), b = producto("Tuerca", 40);
  abrir_caja();
  int64_t g = registrar_id(guia(json::array({linea(a, 5, 1), linea(b, 5, 1)})));
  // The second line's movement fails after the first line's stock was lowered.
  sql("CREATE TRIGGER falla_mov BEFORE INSERT ON movimientos_inventario WHEN NEW.producto_id = " + std::to_string(b) +
      " BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  // Both ways out of stock meet the same failure: delivery and direct conversion each write a
  // movement for every line.
  EXPECT_EQ(err("cambiar_estado_guia", entregar(g)), "disco lleno");
  EXPECT_EQ(err("convertir_guia_a_venta", convertir(g)), "disco lleno");
  // The first product's own movement was accepted, so its stock is the one that would stay lowered
  // if the step were not undone as a whole.
  EXPECT_DOUBLE_EQ(stock(a), 40);
  EXPECT_EQ(col(g, "estado"), "PENDIENTE");
  EXPECT_EQ(movimientos(), 0);
  EXPECT_EQ(contar("ventas", "tipo_estado = 'COMPLETADA'"), 0);
  // The series may not exist yet or may still stand at 1; either way the failed conversion has
  // used no number.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM secuenciales WHERE tipo_documento = 'NOTA_VENTA' AND secuencial > 1"), 0);
  EXPECT_DOUBLE_EQ(sql_num("SELECT monto_ventas FROM caja"), 0);

  // The receivable of a sale on credit fails: nothing of the conversion stays.
  sql("DROP TRIGGER falla_mov");
  sql("CREATE TRIGGER falla_cxc BEFORE INSERT ON cuentas_por_cobrar BEGIN SELECT RAISE(ABORT, 'sin espacio'); END");
  json fiado = convertir(g);
  // The flag matters here: a cash conversion would create no receivable and would never meet this
  // trigger.
  fiado["esFiado"] = true;
  EXPECT_EQ(err("convertir_guia_a_venta", fiado), "sin espacio");
  EXPECT_DOUBLE_EQ(stock(a), 40);
  EXPECT_EQ(col(g, "estado"), "PENDIENTE");
  // Both triggers have to be gone before the retry, or it would fail for the same reason.
  sql("DROP TRIGGER falla_cxc");

  // Retried: the goods leave once.
  ok("cambiar_estado_guia", entregar(g));
  EXPECT_DOUBLE_EQ(stock(a), 35);
  EXPECT_DOUBLE_EQ(stock(b), 35);
  // Still the first number, after two conversions that failed.
  EXPECT_EQ(ok("convertir_guia_a_venta", convertir(g))["venta"]["numero"], "NV-000000001");
  // The delivery took the 5 units; converting the delivered guide takes none.
  EXPECT_DOUBLE_EQ(stock(a), 35);
}

TEST_F(Guias, GuiaAnuladaORechazadaNoSeEntregaNiSeConvierte) {
  int64_t a = producto("Teja", 30);
  abrir_caja();
  int64_t anulada = registrar_id(guia(json::array({linea(a, 5, 1)})));
  ok("anular_venta", json{{"ventaId", anulada}, {"motivo", "no va"}});
  // A voided guide is treated as closed, the same answer a converted one gets.
  EXPECT_EQ(err("cambiar_estado_guia", entregar(anulada)), "No se puede cambiar el estado de una guía cerrada/convertida");
  // One message covers an unknown guide, one already invoiced and one rejected, so the caller
  // cannot tell which applies.
  EXPECT_EQ(err("convertir_guia_a_venta", convertir(anulada)), "Guía no encontrada, ya fue facturada, o fue rechazada");
  int64_t rechazada = registrar_id(guia(json::array({linea(a, 5, 1)})));
  ok("cambiar_estado_guia", json{{"guiaId", rechazada}, {"nuevoEstado", "RECHAZADA"}});
  EXPECT_EQ(err("convertir_guia_a_venta", convertir(rechazada)), "Guía no encontrada, ya fue facturada, o fue rechazada");
  // Neither guide ever left the shop, so voiding or rejecting it must not add goods back: the
  // stock stays at 30, not 35.
  EXPECT_DOUBLE_EQ(stock(a), 30);
  EXPECT_EQ(movimientos(), 0);
  EXPECT_EQ(contar("ventas", "tipo_estado = 'COMPLETADA'"), 0);
}

TEST_F(Guias, RegistroClientePrecioMinimoYUnaSolaTransaccion) {
  int64_t a = producto("Baldosa", 100, 1, {{"precio_minimo", 3}});
  int64_t caja12 = presentacion_nueva(a, "Caja", 12);
  // The price is per box and the quantity counts boxes; the command turns both into units.
  auto en_caja = [&](double precio) {
    json l = linea(a, 2, precio);
    l["presentacion_id"] = caja12;
    l["cantidad_presentacion"] = 2;
    return l;
  };
  json sin_cliente = guia(json::array({linea(a, 1, 5)}));
  sin_cliente.erase("cliente_id");
  EXPECT_EQ(err("guardar_guia_remision", json{{"venta", sin_cliente}}),
            "La nota de entrega debe tener un cliente. No se permite Consumidor Final.");
  // Customer 1 is the generic final consumer. Naming it explicitly is refused with its own
  // message, separate from giving no customer at all.
  sin_cliente["cliente_id"] = 1;
  EXPECT_EQ(err("guardar_guia_remision", json{{"venta", sin_cliente}}),
            "La nota de entrega no puede ser a nombre de Consumidor Final. Seleccione un cliente.");
  // A box of 12 at 24 is 2 per unit, below the minimum of 3 per unit.
  EXPECT_EQ(err("guardar_guia_remision", json{{"venta", guia(json::array({en_caja(24)}))}}),
            "El precio mínimo de 'Baldosa' es 3.0000 y se intentó vender a 2.0000");
  // A line of an unknown product fails the whole guide: nothing stays, no number is used.
  EXPECT_EQ(err("guardar_guia_remision", json{{"venta", guia(json::array({linea(a, 1, 5), linea(9999, 1, 5)}))}}),
            "Un registro que se nombra no existe, o el que se quiere quitar todavía está en uso.");
  // Covers every refusal above at once: none left a header or a line behind.
  EXPECT_EQ(contar("ventas"), 0);
  EXPECT_EQ(contar("venta_detalles"), 0);

  auto r = registrar(guia(json::array({en_caja(36)})));
  EXPECT_EQ(r["venta"]["numero"], "NE-000001");
  EXPECT_DOUBLE_EQ(r["detalles"][0]["cantidad"].get<double>(), 24);
  // 36 / 12 = 3, exactly the minimum price, which is allowed. The quantity is 2 x 12 = 24 units,
  // so the total is 72.
  EXPECT_DOUBLE_EQ(r["detalles"][0]["precio_unitario"].get<double>(), 3);
  EXPECT_DOUBLE_EQ(r["venta"]["total"].get<double>(), 72);
  EXPECT_EQ(sql_text("SELECT presentacion_nombre || ' x' || presentacion_factor FROM venta_detalles"), "Caja x12.0");
  // A number already held is passed over.
  sql("INSERT INTO ventas (numero, total) VALUES ('NE-000002', 0)");
  // Number 2 was taken by the row inserted above, so the next guide gets 3. The first accepted
  // guide got number 1, so the refused ones used none.
  EXPECT_EQ(registrar(guia(json::array({linea(a, 1, 5)})))["venta"]["numero"], "NE-000003");
}

// A line in one of the product's sale units, as the sale screen sends it, is
// stored in base units with the unit's factor as the catalogue has it: the
// note moves six bottles for a six-pack when it is received, not one.
TEST_F(Guias, UnidadDeVentaSeGuardaEnUnidadesBase) {
  int64_t a = producto("Cerveza", 100);
  int64_t six = unidad(a, "Six", 6, 5.4);
  json l = linea_en(a, six, 2, 5.4);
  l["factor_unidad"] = 1;  // the caller's factor counts for nothing
  auto r = registrar(guia(json::array({l})));
  // 2 packs x 6 = 12 bottles, at 5.4 / 6 = 0.9 each, which keeps the total at 2 x 5.4 = 10.8. With
  // the factor of 1 sent by the caller it would be 2 bottles.
  EXPECT_DOUBLE_EQ(r["detalles"][0]["cantidad"].get<double>(), 12);
  EXPECT_DOUBLE_EQ(r["detalles"][0]["precio_unitario"].get<double>(), 0.9);
  EXPECT_DOUBLE_EQ(r["venta"]["total"].get<double>(), 10.8);
  // The line also keeps the unit's name, its factor and how many were sold, so the original
  // wording of the order can still be shown.
  EXPECT_EQ(sql_text("SELECT presentacion_nombre || ' x' || presentacion_factor || ' ' || cantidad_presentacion FROM "
                     "venta_detalles"),
            "Six x6.0 2.0");
  const int64_t g = r["venta"]["id"];
  ok("cambiar_estado_guia", entregar(g));
  // 100 - 12 = 88: stock moves by the stored base units.
  EXPECT_DOUBLE_EQ(stock(a), 88);

  // A unit that is not the product's is refused, and nothing stays.
  const int64_t antes = contar("ventas");
  // The id is well past the one just created, so it matches no unit of the product.
  EXPECT_EQ(err("guardar_guia_remision", json{{"venta", guia(json::array({linea_en(a, six + 1000, 1, 5.4)}))}}),
            "La unidad de venta elegida para 'Cerveza' ya no existe; quite la línea y agréguela de nuevo");
  EXPECT_EQ(contar("ventas"), antes);
}

// A line names a presentation by its id alone: one of another product, one
// that does not exist or one withdrawn would store a quantity and price
// nobody chose, so the guide is refused and nothing stays.
TEST_F(Guias, PresentacionAjenaOInexistenteSeRechaza) {
  int64_t a = producto("Baldosa", 100), b = producto("Pegamento", 100);
  int64_t de_b = presentacion_nueva(b, "Saco", 10);
  int64_t retirada = presentacion_nueva(a, "Pallet", 50);
  // Switched off, not deleted: the row still exists and belongs to the product, so its refusal can
  // name it, unlike the other two cases.
  sql("UPDATE producto_presentaciones SET activo = 0 WHERE id = " + std::to_string(retirada));
  // A presentation of another product and one that does not exist get the same answer; what counts
  // is that it is not one of this product's.
  const std::vector<std::pair<int64_t, std::string>> casos{
      {de_b, "La presentación elegida no pertenece al producto 'Baldosa'. Quite la línea y agréguela de nuevo."},
      {de_b + 1000, "La presentación elegida no pertenece al producto 'Baldosa'. Quite la línea y agréguela de nuevo."},
      {retirada, "La presentación 'Pallet' del producto 'Baldosa' ya no está disponible. Quite la línea y agréguela de "
                 "nuevo."},
  };
  for (const auto& [id, texto] : casos) {
    json l = linea(a, 2, 20);
    l["presentacion_id"] = id;
    l["cantidad_presentacion"] = 2;
    EXPECT_EQ(err("guardar_guia_remision", json{{"venta", guia(json::array({l}))}}), texto) << id;
  }
  EXPECT_EQ(contar("ventas"), 0);
  EXPECT_EQ(contar("venta_detalles"), 0);
}

// A start of the program gives a drawer's session only to the sales left
// without one (as earlier versions left them): a delivery guide, a draft or
// a quotation takes no money and keeps no drawer, however often it starts.
TEST_F(Guias, UnArranqueNoLeDaCajaALaGuiaNiAlBorradorNiALaCotizacion) {
  const int64_t caja = abrir_caja();
  const int64_t a = producto("Arena");
  const int64_t g = registrar_id(guia(json::array({linea(a, 1, 10)})));
  const int64_t borrador = borrador_id(pedido(json::array({linea(a, 1, 10)})));
  const int64_t cotizacion = cotizacion_id(pedido(json::array({linea(a, 1, 10)})));
  const int64_t venta = vender_id(pedido(json::array({linea(a, 1, 10)}), "EFECTIVO", 10));
  // Puts the sale in the state that a start repairs, with its drawer missing, next to three
  // documents that lack one by nature.
  sql("UPDATE ventas SET caja_id = NULL WHERE id = " + std::to_string(venta));
  // Twice, because the repair runs on each start: the second must neither undo the first nor reach
  // the other documents.
  for (int vez = 0; vez < 2; ++vez) {
    reiniciar();
    sesion_admin();
    for (const int64_t sin_caja : {g, borrador, cotizacion})
      EXPECT_EQ(col(sin_caja, "COALESCE(caja_id, 'ninguna')"), "ninguna") << sin_caja;
    // The sale goes back to the very session it was made in.
    EXPECT_EQ(col(venta, "caja_id"), std::to_string(caja));
    const json guias = ok("listar_guias_remision", json::object());
    ASSERT_EQ(guias.size(), 1u) << guias.dump();
    // The listing is asked too, so the reply is checked as well as the stored column.
    EXPECT_TRUE(guias[0]["caja_id"].is_null()) << guias.dump();
  }
}

TEST_F(Guias, ListadoYResumen) {
  abrir_caja();
  int64_t a = producto("Arena");
  int64_t otro = cliente("Constructora");
  int64_t g1 = registrar_id(guia(json::array({linea(a, 1, 10)})));
  auto v2 = guia(json::array({linea(a, 2, 10)}));
  v2["cliente_id"] = otro;
  int64_t g2 = registrar_id(v2);
  ok("cambiar_estado_guia", entregar(g2));
  // Moved far into the past, so date filters can separate it from the guide made today, and the
  // newest-first order of the two is certain.
  sql("UPDATE ventas SET fecha = '2024-01-10 09:00:00' WHERE id = " + std::to_string(g2));
  vender(pedido(json::array({linea(a, 1, 10)})));  // a sale is never listed
  // Today's date is asked of SQLite in local time, the day the first guide is expected to carry.
  const std::string hoy = sql_text("SELECT date('now','localtime')");
  // The final date takes in its whole day: "2024-01-10" finds the guide of 09:00. States match
  // exactly, so "entregada" finds none, and an unreadable date gives an empty list, not an error.
  struct Caso {
    json args;
    std::vector<int64_t> ids;
  } casos[] = {
      {json::object(), {g1, g2}},
      {{{"clienteId", otro}}, {g2}},
      {{{"fechaDesde", hoy}, {"fechaHasta", hoy}}, {g1}},
      {{{"fechaHasta", "2024-01-10"}, {"estado", "ENTREGADA"}}, {g2}},
      {{{"estado", "entregada"}}, {}},
      {{{"fechaDesde", "no es fecha"}}, {}},
  };
  for (const auto& c : casos) {
    auto l = ok("listar_guias_remision", c.args);
    std::vector<int64_t> ids;
    for (const auto& v : l) ids.push_back(v["id"]);
    EXPECT_EQ(ids, c.ids) << c.args;
  }
  auto l = ok("listar_guias_remision");
  EXPECT_EQ(l[1]["cliente_nombre"], "Constructora");
  EXPECT_EQ(l[1]["tipo_estado"], "GUIA_REMISION");

  auto r = ok("resumen_guias_remision", json{{"fechaDesde", "2024-01-01"}, {"fechaHasta", hoy}});
  // The delivered guide of 2024 lies inside the range yet counts on neither side: it is no longer
  // pending and not yet converted.
  EXPECT_EQ(r, (json{{"abiertas", 1}, {"cerradas", 0}, {"total_pendiente", 10.0}, {"total_cerrado", 0.0}}));

  // A note converted into a sale is closed, and stays so: its sale is what
  // is voided, never the note. A note voided while pending closed nothing.
  int64_t g3 = registrar_id(guia(json::array({linea(a, 3, 10)})));
  ok("convertir_guia_a_venta", convertir(g3, 30));
  int64_t g4 = registrar_id(guia(json::array({linea(a, 5, 10)})));
  ok("convertir_guia_a_venta", convertir(g4, 50));
  EXPECT_EQ(err("anular_venta", json{{"ventaId", g4}, {"motivo", "error"}}),
            "Esta nota de entrega ya se convirtió en venta: anule o devuelva esa venta, no la nota.");
  int64_t g5 = registrar_id(guia(json::array({linea(a, 1, 10)})));
  ok("anular_venta", json{{"ventaId", g5}, {"motivo", "error"}});
  r = ok("resumen_guias_remision", json{{"fechaDesde", "2024-01-01"}, {"fechaHasta", hoy}});
  // The two converted notes add 30 + 50 = 80. The voided one changes nothing, and the pending side
  // still holds the first guide's 10.
  EXPECT_EQ(r, (json{{"abiertas", 1}, {"cerradas", 2}, {"total_pendiente", 10.0}, {"total_cerrado", 80.0}}));
  // The "closed" filter lists exactly what the summary counts.
  std::vector<int64_t> cerradas;
  for (const auto& v : ok("listar_guias_remision", json{{"estado", "CERRADA"}})) cerradas.push_back(v["id"]);
  // Sorted by id because this check is about which notes are listed, not their order.
  std::sort(cerradas.begin(), cerradas.end());
  EXPECT_EQ(cerradas, (std::vector<int64_t>{g3, g4}));

  // Each listed note carries what its state allows, and the commands accept
  // exactly that.
  const std::map<int64_t, json> esperadas = {
      {g1, {{"facturar", true}, {"recibir", true}, {"rechazar", true}, {"emitir_sri", true}}},
      {g2, {{"facturar", true}, {"recibir", false}, {"rechazar", false}, {"emitir_sri", true}}},
      {g3, {{"facturar", false}, {"recibir", false}, {"rechazar", false}, {"emitir_sri", true}}},
      {g5, {{"facturar", false}, {"recibir", false}, {"rechazar", false}, {"emitir_sri", false}}},
  };
  for (const auto& v : ok("listar_guias_remision")) {
    // The fourth guide is not in the table of expectations, so it is passed over.
    if (auto e = esperadas.find(v["id"].get<int64_t>()); e != esperadas.end()) {
      EXPECT_EQ(v["acciones"], e->second) << v["id"];
    }
  }
  // Tries the actions marked as not allowed and expects each to fail. This must run before the two
  // successful commands at the end, which change the state of their guides.
  for (const auto& [id, acc] : esperadas) {
    SCOPED_TRACE(id);
    if (!acc["recibir"].get<bool>()) {
      EXPECT_FALSE(invoke("cambiar_estado_guia", entregar(id)).has_value());
    }
    if (!acc["rechazar"].get<bool>()) {
      EXPECT_FALSE(invoke("cambiar_estado_guia", json{{"guiaId", id}, {"nuevoEstado", "RECHAZADA"}}).has_value());
    }
    if (!acc["facturar"].get<bool>()) {
      EXPECT_FALSE(invoke("convertir_guia_a_venta", convertir(id, 10)).has_value());
    }
  }
  // The other half of the promise: actions marked as allowed are accepted. A delivered guide can
  // still be invoiced, and a pending one can be rejected.
  ok("convertir_guia_a_venta", convertir(g2, 20));
  ok("cambiar_estado_guia", json{{"guiaId", g1}, {"nuevoEstado", "RECHAZADA"}});
}

TEST_F(Guias, VehiculosChoferesYSugerencias) {
  EXPECT_EQ(err("guardar_vehiculo", json{{"placa", "  "}}), "Placa vacía");
  ok("guardar_vehiculo", json{{"placa", " abc-123 "}, {"descripcion", "Camion"}});
  // Saved again without a description: the plate matches after trimming and capitals, so there is
  // still one vehicle and its description survives.
  ok("guardar_vehiculo", json{{"placa", "ABC-123"}});
  EXPECT_EQ(ok("listar_vehiculos"), json::parse(R"([[1, "ABC-123", "Camion"]])"));
  // Repeating the same pair raises its count to 3 instead of adding rows.
  for (int i = 0; i < 3; ++i) ok("aprender_placa_chofer", json{{"placa", "pbx1"}, {"chofer", " Ana "}});
  ok("aprender_placa_chofer", json{{"placa", "pbz2"}, {"chofer", "Beto"}, {"transportistaRuc", "0912345678"}});
  // A plate without a driver teaches nothing, which is why the last line of this test counts two
  // pairs and not three.
  ok("aprender_placa_chofer", json{{"placa", "x"}, {"chofer", ""}});
  // Part of the plate in lower case is enough, and it finds both pairs.
  auto s = ok("sugerir_por_placa", json{{"placa", "pb"}});
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], (json{{"placa", "PBX1"}, {"chofer", "Ana"}, {"transportista_ruc", nullptr},
                        {"transportista_nombre", nullptr}, {"veces", 3}}));
  EXPECT_EQ(ok("sugerir_por_chofer", json{{"chofer", "bet"}})[0]["transportista_ruc"], "0912345678");
  // A blank text suggests nothing, where a plain prefix match would return every plate.
  EXPECT_TRUE(ok("sugerir_por_placa", json{{"placa", " "}}).empty());
  EXPECT_EQ(contar("placa_chofer_asoc"), 2);
}

// --- The printed guide ------------------------------------------------------------

class GuiaPdf : public Guias {
 protected:
  // The contact data goes to the base constructor because the customer is created there.
  GuiaPdf() : Guias({{"direccion", "Calle 5"}, {"telefono", "0999"}}) {
    // Replaces the program that would show the document: the path is noted and success reported,
    // so no viewer opens during the test.
    pdf::fijar_abridor_documentos(ctx_, [this](const std::string& r) {
      abiertos_.push_back(r);
      return true;
    });
    configurar({{"nombre_negocio", "Ferreteria Ñandú"}, {"ruc", "1790012344001"}, {"direccion", "Av. Amazonas"},
                {"telefono", "022345678"}});
  }
  // The opener holds a pointer to this object, so it is removed before the object goes away.
  ~GuiaPdf() override { pdf::fijar_abridor_documentos(ctx_, nullptr); }

  std::string imprimir(int64_t id) {
    auto ruta = ok("imprimir_guia_remision_pdf", json{{"ventaId", id}});
    // The path returned by the command must be the one it handed to the opener, so the file read
    // below is the one a user would see.
    EXPECT_EQ(abiertos_.back(), ruta.get<std::string>());
    return test_impresion::texto_pdf(ruta.get<std::string>());
  }

  std::vector<std::string> abiertos_;
};

TEST_F(GuiaPdf, SeLeeConPdftotext) {
  int64_t a = producto("Cemento gris", 100, 1, {{"codigo", "CEM-50"}, {"unidad_medida", "KG"}});
  // 3 x 8 = 24 with 3.60 of VAT, plus 2.5 x 1 = 2.50, makes a subtotal of 26.50; less 1.25 and
  // plus the VAT it is 28.85, the figures sought in the text.
  auto v = guia(json::array({linea(a, 3, 8, 15), linea(a, 2.5, 1)}), 1.25);
  v["items"][1]["info_adicional"] = "sacos rotos";
  v["guia_placa"] = "PBC-0123";
  v["guia_chofer"] = "Luis";
  v["observacion"] = "Entregar en bodega";
  int64_t g = registrar_id(v);
  auto t = imprimir(g);
  // Each piece is looked for on its own, so the test fixes the wording and the figures but not
  // where they stand on the page.
  for (const char* esperado :
       {"Ferreteria Ñandú", "RUC: 1790012344001", "Dir: Av. Amazonas", "Tel: 022345678", "NOTA DE ENTREGA",
        "Nro: NE-000001", "PENDIENTE DE ENTREGA", "Placa:", "PBC-0123", "Chofer:", "Luis", "Dir. Destino:",
        "Cliente:", "Ferreteria", "Identificación:", "0912345675", "Dirección:", "Calle 5", "Teléfono:", "0999", "Código",
        "Descripción", "CEM-50", "Cemento gris", "$8.00", "$24.00", "2.50", ">> sacos rotos", "Subtotal:", "$26.50",
        "Descuento:", "-$1.25", "IVA:", "$3.60", "TOTAL:", "$28.85", "Observación: Entregar en bodega", "RECIBÍ CONFORME",
        "Firma", "Cédula:", "guía de remisión interna para control de", "mercadería.", "Generado por Zarquentovila POS"})
    EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
  // Not authorised yet, so the tax authority's block must be absent.
  EXPECT_EQ(t.find("DOCUMENTO AUTORIZADO"), std::string::npos);

  // Authorised by the tax authority: the other title and the authorisation block.
  // It prints as the authority knows it: its electronic number, its dates
  // as the RIDE writes them, and when it was authorised.
  sql("UPDATE ventas SET estado_sri = 'AUTORIZADA', estado = 'COMPLETADA', clave_acceso = '" +
      std::string(23, '1') + "2" + std::string(25, '3') + "', numero_factura = '001-001-000000001', "
      "fecha = '2026-12-19 10:43:26', fecha_autorizacion = '2026-12-19T10:45:02-05:00' WHERE id = " +
      std::to_string(g));
  // The same guide printed again: just its stored row changed, so the differences in the document
  // come from that state.
  t = imprimir(g);
  for (const char* esperado : {"GUÍA DE REMISIÓN", "DOCUMENTO AUTORIZADO POR EL SRI", "No. Autorización:",
                               "Ambiente: PRODUCCIÓN", "Emisión: NORMAL", "ENTREGADA", "Clave de Acceso: 1111",
                               "Nro: 001-001-000000001", "Fecha: 19/12/2026 10:43:26",
                               "Fecha de autorización: 19/12/2026 10:45:02"})
    EXPECT_NE(t.find(esperado), std::string::npos) << esperado << "\n" << t;
  // Once there is an electronic number, the internal one must not appear beside it.
  EXPECT_EQ(t.find("NE-000001"), std::string::npos) << t;
  // Every label reads in Spanish as written, none without its accent.
  for (const char* sin_tilde : {"GUIA", "REMISION", "Autorizacion", "PRODUCCION", "Emision", "Identificacion",
                                "Direccion", "Telefono", "Codigo", "Descripcion", "RECIBI ", "Cedula"})
    EXPECT_EQ(t.find(sin_tilde), std::string::npos) << sin_tilde << "\n" << t;

  EXPECT_EQ(err("imprimir_guia_remision_pdf", json{{"ventaId", 999}}), "Nota de entrega no encontrada");
  abrir_caja();
  int64_t venta = vender_id(pedido(json::array({linea(a, 1, 1)})));
  // A sale shares the table with the guides, so its id is found; it is refused for its kind, with
  // a message different from that of an unknown id.
  EXPECT_EQ(err("imprimir_guia_remision_pdf", json{{"ventaId", venta}}), "Esta venta no es una Nota de Entrega");
}

}  // namespace
}  // namespace pos::test

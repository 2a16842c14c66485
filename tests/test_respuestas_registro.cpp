// A command that creates or saves a record answers that record as it was
// stored: the walk calls every command of the registry declared so
// (responde_registro) with valid arguments, then the read command its
// declaration names, and fails for any field of the reply whose value the
// read does not give. A command that writes rows and answers a record
// without saying what its reply is fails wherever the shared fixture
// watches (every suite), so one added later cannot leave the class unsaid.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/restaurante.hpp"

namespace pos::test {
namespace {

// What the walk knows of one member: how to call it and where its read holds
// the record it answered.
struct Miembro {
  // The exact registry name: the test compares it with the declared commands in both directions
  // and asks responde_registro for its read by this same name.
  std::string comando;
  // Valid arguments, its prerequisites made through the commands.
  std::function<json()> argumentos;
  // The arguments of the read command, from the reply.
  std::function<json(const json& respuesta)> lectura;
  // The record in the read's reply (the reply itself by default).
  std::function<json(const json& leida, const json& respuesta)> registro = nullptr;
  // Fields of the reply that are by nature about the reply, each with why.
  std::map<std::string, std::string> propios = {};
};

// The differences between `respuesta` and `leido` over the fields of the
// reply (a field the read lacks counts as null), each with its path.
void diferencias_con_lo_leido(const json& respuesta, const json& leido, const std::string& ruta,
                 const std::map<std::string, std::string>& propios, std::vector<std::string>& out) {
  // Only the reply's fields are walked, so a read that gives more than the reply passes. When just
  // one side is an object nothing is walked, and the last line reports the whole value. A reply
  // {"id":5,"x":{"a":1}} against a read {"id":5} gives a single difference at /x, with null on the
  // read's side.
  if (respuesta.is_object() && leido.is_object()) {
    for (auto it = respuesta.begin(); it != respuesta.end(); ++it) {
      // The exceptions hold for top-level fields alone, where the path is still empty. The
      // recursive calls pass an empty map, so a nested field that shares an excepted name is
      // compared like the others.
      if (ruta.empty() && propios.contains(it.key())) continue;
      // The check comes first because at() throws on a missing key. A null in the reply therefore
      // agrees with a field the read leaves out, while any other value is reported.
      const json otro = leido.contains(it.key()) ? leido.at(it.key()) : json();
      diferencias_con_lo_leido(it.value(), otro, ruta + "/" + it.key(), {}, out);
    }
    return;
  }
  // Lists are compared by position, so the same elements in another order count as differences.
  // Lists of unequal length fall through and are reported once, whole, which also keeps the index
  // within both.
  if (respuesta.is_array() && leido.is_array() && respuesta.size() == leido.size()) {
    for (size_t i = 0; i < respuesta.size(); ++i)
      diferencias_con_lo_leido(respuesta[i], leido[i], ruta + "/" + std::to_string(i), {}, out);
    return;
  }
  // Numbers compare by value, so 5 equals 5.0, but the text "5" differs from the number 5.
  if (respuesta != leido) out.push_back(ruta + ": respondió " + respuesta.dump() + ", la lectura da " + leido.dump());
}

// The element of the list `leida` whose `clave` is the reply's `de`.
auto registro_en_lista(std::string de = "id", std::string clave = "id") {
  // The names are captured by copy because the lambda is kept in a Miembro long after this call
  // has returned.
  return [de, clave](const json& leida, const json& r) {
    // A read may answer the bare list or an object that holds it under "items". The first matching
    // element is returned. With no match the result is null, which the test reports as a record
    // the read does not give.
    const json& lista = leida.is_object() && leida.contains("items") ? leida["items"] : leida;
    for (const auto& f : lista)
      if (f.contains(clave) && f[clave] == r[de]) return f;
    return json();
  };
}

// For replies with the id at their top level. Those that nest it, under venta, compra, cuenta or
// pedido, have a lambda of their own in their row.
auto lectura_por_id(std::string campo = "id") {
  return [campo](const json& r) { return json{{"id", r[campo]}}; };
}

class RespuestasDeRegistro : public RestauranteTest {
 protected:
  // What the rows share is made here, before any of them runs. No drawer is opened, since
  // abrir_caja is itself the first row.
  RespuestasDeRegistro() {
    configurar({{"multi_almacen_activo", "1"}});
    producto_ = producto_nuevo("Martillo", 10, 100, 4);
    // This customer needs credit: the rows on accounts receivable sell to it through venta_fiada.
    cliente_ = cliente_con_credito("Ferretería Andina", "0912345675");
    proveedor_ = proveedor_nuevo("Distribuidora Ñandú", "1790011111001");
  }

  json venta_de(double cantidad, const std::string& tipo = "NOTA_VENTA") {
    // The amount handed over equals the line's total at a unit price of 10, so venta_de(3) pays
    // 30. A change to the line's price has to change this factor too.
    json v = pedido(json::array({linea(producto_, cantidad, 10)}), "EFECTIVO", 10 * cantidad);
    v["cliente_id"] = cliente_;
    v["tipo_documento"] = tipo;
    return v;
  }
  int64_t vendida(double cantidad) { return ok("registrar_venta", {{"venta", venta_de(cantidad)}})["venta"]["id"]; }
  // An invoice the tax authority authorised (its state is the authority's to write).
  int64_t facturada(double cantidad) {
    const int64_t id = ok("registrar_venta", {{"venta", venta_de(cantidad, "FACTURA")}})["venta"]["id"];
    sql("UPDATE ventas SET estado_sri = 'AUTORIZADA' WHERE id = " + std::to_string(id));
    return id;
  }
  json compra(bool credito) {
    // Each call takes a new invoice number, so one test can register several purchases from the
    // same supplier. With facturas_ at 1 the sum is 100000001, and dropping its first digit leaves
    // 000000001, padded to nine digits: 001-001-000000001. The goods come to 2 x 3.5 = 7, the base
    // the withholding row uses.
    return {{"compra",
             {{"proveedor_id", proveedor_},
              {"numero_factura", "001-001-" + std::to_string(100000000 + ++facturas_).substr(1)},
              {"tipo_documento", "FACTURA"},
              {"fecha_emision", hoy()},
              {"autorizacion", "1234567890"},
              {"items", json::array({{{"producto_id", producto_},
                                      {"cantidad", 2},
                                      {"precio_unitario", 3.5},
                                      {"iva_porcentaje", 15}}})},
              {"forma_pago", credito ? "CREDITO" : "EFECTIVO"},
              {"es_credito", credito},
              {"dias_credito", credito ? 30 : 0}}}};
  }
  int64_t comprada(bool credito) { return ok("registrar_compra", compra(credito))["compra"]["id"]; }
  // Asked of SQLite in local time whenever a row needs it, so the reads by date use the database's
  // day and not one fixed when the table was built.
  std::string hoy() { return sql_text("SELECT date('now', 'localtime')"); }
  // A customer's transfer a cashier took, waiting for an administrator.
  int64_t transferencia_por_confirmar() {
    // The credit sale is 3 x 10 = 30 and the transfer pays 12, so part of the account stays owed
    // whether the payment is confirmed or rejected.
    const int64_t v = venta_fiada(json::array({linea(producto_, 3, 10)}), cliente_);
    const int64_t banco = cuenta_banco_nueva("Banco " + std::to_string(++bancos_));
    // The payment has to be taken under the cashier's session to be left waiting. The
    // administrator's session is restored before returning, because the confirmation, the
    // rejection and the later rows run in whatever session is left here.
    sesion_como(7, "CAJERA ANA", "CAJERO");
    // Qualified to reach the cobrar that takes an account receivable; the restaurant fixture's own
    // cobrar charges an order.
    TiendaTest::cobrar(cuenta_por_cobrar_de(v), 12, "TRANSFERENCIA", {{"banco_id", banco}, {"numero_comprobante", "T-1"}});
    sesion_admin();
    // The highest id is the payment just made, as nothing else adds one in between.
    return sql_int("SELECT MAX(id) FROM pagos_cuenta");
  }
  int64_t pedido_abierto() {
    const int64_t p = abrir(mesa("Mesa " + std::to_string(++mesas_)));
    // The order needs a line before it can take a deposit: an empty one has nothing to pay.
    item(p, producto_, 2);
    return p;
  }

  // Every member of the class, as declared in the registry, in the order
  // they run (an open drawer first: the sales and cash movements need it).
  std::vector<Miembro> miembros() {
    // For the replies that nest the sale under "venta". It is copied into each row that uses it.
    // The [&] lambdas of the table outlive this function, so they may use the fixture's members
    // but none of its locals.
    const auto detalles = [](const json& r) { return json{{"id", r["venta"]["id"]}}; };
    // Building the table runs no command: the test calls each row's lambdas in turn, all on one
    // database. The reads with cajaId 1 rely on the drawer opened by the first row. Where an
    // argument is padded with spaces or brings its own id, such as 999, a reply that merely echoed
    // it would differ from the read if something else was stored.
    return {
        {"abrir_caja", [] { return json{{"montoInicial", 50}}; }, [](const json&) { return json::object(); }},
        {"registrar_venta", [&] { return json{{"venta", venta_de(1)}}; }, detalles},
        {"guardar_borrador", [&] { return json{{"venta", venta_de(2)}}; }, detalles},
        {"guardar_cotizacion", [&] { return json{{"venta", venta_de(3)}}; }, detalles},
        {"guardar_guia_remision",
         [&] {
           json v = venta_de(1);
           v["guia_placa"] = " abc-123 ";
           v["guia_chofer"] = " Luis Paz ";
           v["guia_direccion_destino"] = "  Av. Loja 12  ";
           return json{{"venta", v}};
         },
         detalles},
        {"convertir_guia_a_venta",
         [&] {
           // The row needs a guide of its own to convert. It carries one unit at 10, which the
           // montoRecibido of 10 covers.
           const int64_t g = ok("guardar_guia_remision", {{"venta", venta_de(1)}})["venta"]["id"];
           return json{{"guiaId", g}, {"formaPago", "EFECTIVO"}, {"montoRecibido", 10}};
         },
         detalles},
        {"crear_gasto", [] { return json{{"gasto", {{"id", 999}, {"descripcion", "  Agua  "}, {"monto", 1.25}, {"categoria", "SERVICIOS"},
                                        {"fecha", "2000-01-01 00:00:00"}, {"caja_id", 77}, {"usuario_nombre", "Otro"},
                                        {"caja_estado", "CERRADA"}}}}; },
         [&](const json&) { return json{{"fecha", hoy()}}; }, registro_en_lista()},
        {"registrar_retiro", [] { return json{{"monto", 2}, {"motivo", "  Pago de flete  "}}; },
         [](const json&) { return json{{"cajaId", 1}}; }, registro_en_lista()},
        {"registrar_ingreso_caja", [] { return json{{"monto", 3}, {"motivo", "  Cambio del banco  "}}; },
         [](const json&) { return json{{"cajaId", 1}}; }, registro_en_lista()},
        {"crear_proveedor",
         [] { return json{{"proveedor", {{"id", 999}, {"nombre", "  Agrícola del Sur  "}, {"ruc", " 0990000000001 "},
                                            {"email", "  "}, {"dias_credito", 15}, {"activo", true}}}}; },
         lectura_por_id()},
        {"crear_cuenta_banco",
         [] { return json{{"cuenta", {{"id", 999}, {"nombre", "  Banco del Austro  "}, {"numero_cuenta", " 0012345 "},
                                         {"titular", "  "}, {"activa", true}}}}; },
         [](const json&) { return json::object(); }, registro_en_lista()},
        {"crear_establecimiento",
         [] { return json{{"establecimiento", {{"id", 999}, {"codigo", "002"}, {"nombre", "  Sucursal Norte  "},
                                                  {"direccion", "  "}, {"es_propio", true}, {"activo", true}}}}; },
         [](const json&) { return json::object(); }, registro_en_lista()},
        {"crear_punto_emision",
         [] { return json{{"punto", {{"id", 999}, {"establecimiento_id", 1}, {"codigo", "003"}, {"nombre", "  Caja 3  "},
                                        {"activo", true}}}}; },
         [](const json& r) { return json{{"establecimientoId", r["establecimiento_id"]}}; }, registro_en_lista()},
        {"crear_usuario", [] { return json{{"usuario", {{"nombre", "  Lucía Paz  "}, {"pin", "4821"}, {"rol", "CAJERO"}}}}; },
         [](const json&) { return json::object(); }, registro_en_lista()},
        {"actualizar_usuario",
         [&] {
           const int64_t u = usuario_nuevo("Mario Vera", "5931");
           // The permissions go in as JSON text, not as an object. The comparison sees the type as
           // well, so the reply and the read must both give them in the same form.
           return json{{"id", u}, {"nombre", "  Mario Vera Ruiz  "}, {"permisos", R"({"ver_reportes":true})"}};
         },
         [](const json&) { return json::object(); }, registro_en_lista()},
        {"crear_transferencia",
         [&] {
           const int64_t a = establecimiento_nuevo("005", "Bodega");
           const int64_t b = establecimiento_nuevo("006", "Local");
           // The origin gets 10 units first, so that there is stock for the 4 that move.
           stock_en_establecimiento(producto_, a, 10);
           return json{{"productoId", producto_}, {"origenEstablecimientoId", a}, {"destinoEstablecimientoId", b},
                       {"cantidad", 4}};
         },
         [](const json&) { return json::object(); }, registro_en_lista()},
        {"registrar_movimiento",
         [&] { return json{{"productoId", producto_}, {"tipo", "ENTRADA"}, {"cantidad", 5}, {"motivo", "  Conteo  "}}; },
         [&](const json&) { return json{{"productoId", producto_}}; }, registro_en_lista()},
        {"registrar_compra", [&] { return compra(false); }, [](const json& r) { return json{{"id", r["compra"]["id"]}}; }},
        {"corregir_documento_compra",
         [&] {
           // The new number has another series, 001-002, so it cannot repeat one that compra()
           // generates.
           return json{{"id", comprada(false)}, {"documento", {{"numero_factura", "001-002-000000777"}}}};
         },
         [](const json& r) { return json{{"id", r["compra"]["id"]}}; }},
        {"registrar_pago_proveedor",
         [&] {
           const int64_t k = comprada(true);
           // Only a purchase on credit is used here, as the payment needs the account payable that
           // belongs to it.
           const int64_t cuenta = sql_int("SELECT id FROM cuentas_por_pagar WHERE compra_id = " + std::to_string(k));
           return json{{"cuentaId", cuenta}, {"monto", 1.5}, {"formaPago", "EFECTIVO"}, {"observacion", "  abono  "}};
         },
         [&](const json&) { return json{{"proveedorId", proveedor_}}; }, registro_en_lista()},
        {"registrar_devolucion_compra",
         [&] {
           const int64_t k = comprada(false);
           // Inside this lambda the name hides the fixture's linea(). One of the line's two units
           // is returned.
           const int64_t linea = sql_int("SELECT id FROM compra_detalles WHERE compra_id = " + std::to_string(k));
           return json{{"input", {{"compra_id", k}, {"items", json::array({{{"compra_detalle_id", linea}, {"cantidad", 1}}})},
                                  {"motivo", "  Llegó golpeado  "}, {"observacion", "  "}}}};
         },
         [&](const json& r) {
           // The read is asked by purchase, so the purchase is looked up from the return's row.
           // dump() turns the numeric id into plain digits for the SQL. The record is then found
           // by matching the reply's devolucion_id with the list's id.
           return json{{"compraId", sql_int("SELECT compra_id FROM compra_devoluciones WHERE id = " +
                                            r["devolucion_id"].dump())}};
         },
         registro_en_lista("devolucion_id"),
         {{"devolucion_id", "el id de la devolución hecha: la lectura la da como id"},
          {"items", "cuántas líneas tomó esta devolución: un dato de la operación, no de la devolución guardada"}}},
        {"contabilidad_crear_retencion",
         [&] {
           // The setting stays on for the rows that follow. The amounts agree with the purchase: 2
           // x 3.5 = 7 of base, and 1 percent of it is 0.07.
           sql("UPDATE contabilidad_config SET es_agente_retencion = 1");
           return json{{"input",
                        {{"compra_id", comprada(false)},
                         {"items", json::array({{{"tipo", "RENTA"}, {"codigo_sri", "312"}, {"base_imponible", 7},
                                                 {"porcentaje", 1}, {"valor", 0.07}}})}}}};
         },
         lectura_por_id()},
        {"registrar_pago_cuenta",
         [&] {
           // The account is for 2 x 10 = 20 and the payment for 5, so it stays open. The read
           // nests the account under "cuenta", hence this row's own registro.
           const int64_t v = venta_fiada(json::array({linea(producto_, 2, 10)}), cliente_);
           return json{{"pago", {{"cuenta_id", cuenta_por_cobrar_de(v)}, {"monto", 5}, {"forma_pago", "EFECTIVO"}}}};
         },
         lectura_por_id(), [](const json& leida, const json&) { return leida["cuenta"]; }},
        {"confirmar_pago_cuenta", [&] { return json{{"pagoId", transferencia_por_confirmar()}}; },
         [](const json& r) { return json{{"id", r["cuenta"]["id"]}}; }},
        {"rechazar_pago_cuenta",
         [&] { return json{{"pagoId", transferencia_por_confirmar()}, {"motivo", "  No llegó  "}}; },
         [](const json& r) { return json{{"id", r["cuenta"]["id"]}}; }},
        {"registrar_deposito_cierre",
         [&] { return json{{"cajaId", 1}, {"monto", 4}, {"bancoId", cuenta_banco_nueva("Banco de Loja")}, {"referencia", "  D-1  "}}; },
         [](const json&) { return json{{"cajaId", 1}}; }, registro_en_lista()},
        {"st_app_crear_orden",
         [] {
           return json{{"orden", {{"cliente_nombre", "  Rosa Pérez  "}, {"tipo_equipo", "Celular"},
                                  {"equipo_descripcion", "Moto G"}, {"problema_reportado", "No carga"}}}};
         },
         lectura_por_id()},
        {"registrar_nota_credito",
         [&] {
           // One of the three units invoiced is credited, so the note is partial.
           return json{{"nota", {{"venta_id", facturada(3)}, {"motivo", "  Devolución por falla  "},
                                 {"items", json::array({{{"producto_id", producto_}, {"cantidad", 1}}})}}}};
         },
         [&](const json&) { return json{{"fecha", hoy()}}; }, registro_en_lista()},
        {"crear_devolucion_interna",
         [&] {
           return json{{"ventaId", vendida(2)}, {"motivo", "  No le sirvió  "},
                       {"items", json::array({{{"producto_id", producto_}, {"cantidad", 1}}})}};
         },
         [](const json& r) { return json{{"ncId", r["id"]}}; },
         // The detail names the refund's withdrawal retiro_caja_id.
         [](const json& leida, const json&) {
           // A copy, since the read's reply is const. Adding the reply's name for the field lets
           // its value be compared, where an entry in propios would skip it.
           json h = leida["header"];
           h["retiro_caja_creado_id"] = h["retiro_caja_id"];
           return h;
         }},
        {"rest_registrar_abono", [&] { return json{{"pedidoId", pedido_abierto()}, {"monto", 4}, {"formaPago", "EFECTIVO"}}; },
         [](const json& r) { return json{{"id", r["pedido"]["id"]}}; }},
    };
  }

  int64_t producto_ = 0, cliente_ = 0, proveedor_ = 0;
  // Incremented before use, so the numbers start at 1 and no invoice, table or bank name repeats
  // within a test.
  int facturas_ = 0, mesas_ = 0, bancos_ = 0;
};

TEST_F(RespuestasDeRegistro, CadaComandoQueGuardaUnRegistroRespondeLoQueSuLecturaDa) {
  const std::vector<Miembro> tabla = miembros();
  // The class, from its declarations: every member has its row and no row
  // names a command outside it.
  std::set<std::string> declarados, con_fila;
  // An empty answer from responde_registro means the command is not of the class.
  for (const auto& n : reg_.names())
    if (!reg_.responde_registro(n).empty()) declarados.insert(n);
  for (const auto& m : tabla) con_fila.insert(m.comando);
  // Expectations rather than assertions: every missing or surplus row is listed in one run, and
  // the walk still goes on.
  for (const auto& n : declarados)
    EXPECT_TRUE(con_fila.contains(n)) << n << " responde un registro y la prueba no sabe llamarlo: dele su fila";
  for (const auto& n : con_fila)
    EXPECT_TRUE(declarados.contains(n)) << n << " no declara qué lectura da su respuesta (responde_registro)";

  for (const auto& m : tabla) {
    SCOPED_TRACE(m.comando);
    const std::string lectura(reg_.responde_registro(m.comando));
    if (lectura.empty()) {
      // Called all the same: the fixture's watch tells what it wrote.
      if (auto r = invoke(m.comando, m.argumentos()); !r) ADD_FAILURE() << m.comando << ": " << r.error().texto();
      continue;
    }
    // Checked before the command is called, so a row that fails here leaves none of its effects
    // for the rows after it.
    if (!reg_.has(lectura)) {
      ADD_FAILURE() << m.comando << " nombra una lectura que no existe: " << lectura;
      continue;
    }
    // A member that refuses its arguments is a failure, never skipped.
    auto r = invoke(m.comando, m.argumentos());
    // ADD_FAILURE does not stop the test, so the continue is what keeps *r from being read without
    // a value.
    if (!r) {
      ADD_FAILURE() << m.comando << " rechazó sus argumentos: " << r.error().texto();
      continue;
    }
    // Read straight after the command, before a later row can change the record.
    auto leida = invoke(lectura, m.lectura(*r));
    if (!leida) {
      ADD_FAILURE() << lectura << " falló tras " << m.comando << ": " << leida.error().texto();
      continue;
    }
    // Without a registro of its own, a row compares the read's whole reply.
    const json registro = m.registro ? m.registro(*leida, *r) : *leida;
    // Reported here with all that the read gave; the comparison would only show the reply against
    // null, with no path.
    if (registro.is_null()) {
      ADD_FAILURE() << lectura << " no da el registro que " << m.comando << " respondió: " << leida->dump();
      continue;
    }
    std::vector<std::string> out;
    // The path must start empty: that is how the comparison knows the top level, where propios
    // applies.
    diferencias_con_lo_leido(*r, registro, "", m.propios, out);
    for (const auto& d : out) ADD_FAILURE() << m.comando << " no responde lo guardado (" << lectura << ") en " << d;
  }
}

}  // namespace
}  // namespace pos::test

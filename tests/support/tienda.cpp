/*
 * Builds a test shop's data in two ways. Command helpers fill a JSON request with defaults, merge
 * the caller's fields over them, send it through ok() or err() and pick the id or reply out of the
 * answer. Raw helpers write rows straight into the tables, as SQL text through sql() or as bound
 * values through ctx_.db. Both work on the database and signed-in session held in ctx_, so what
 * one helper creates the next finds by id. Order matters where a step rests on an earlier row: a
 * sale before its receivable, an order before its charge.
 */
#include "support/tienda.hpp"

#include <algorithm>

#include "util/money.hpp"

namespace pos::test {

// The defaults go in first and `extra` is merged over them one top-level key at a time, so the
// caller's value wins. With {{"stock_actual", 5}} the product is sent with 5 whatever `stock`
// says. A key given as nullptr is sent as null, which is not the same as leaving it out.
int64_t TiendaTest::producto_nuevo(const std::string& nombre, double precio, double stock, double costo,
                                   const json& extra) {
  json p = {{"nombre", nombre},       {"precio_costo", costo}, {"precio_venta", precio},  {"iva_porcentaje", 0.0},
            {"incluye_iva", false},   {"stock_actual", stock}, {"stock_minimo", 0.0},     {"unidad_medida", "UND"},
            {"es_servicio", false},   {"activo", true}};
  for (const auto& [k, v] : extra.items()) p[k] = v;
  // This reply is the bare id. Other commands used here answer with an object that holds "id", or
  // with the document one level deeper, so the unwrapping after ok() differs from helper to
  // helper.
  return ok("crear_producto", {{"producto", p}}).get<int64_t>();
}

int64_t TiendaTest::cliente_nuevo(const std::string& nombre, const std::string& identificacion, const json& extra) {
  json c = {{"tipo_identificacion", "CEDULA"}, {"nombre", nombre}, {"activo", true}};
  // With no identification the key is left out of the request instead of being sent as empty text.
  if (!identificacion.empty()) c["identificacion"] = identificacion;
  for (const auto& [k, v] : extra.items()) c[k] = v;
  return ok("crear_cliente", {{"cliente", c}}).get<int64_t>();
}

int64_t TiendaTest::cliente_con_credito(const std::string& nombre, const std::string& identificacion,
                                        const json& extra) {
  // The flag is set before `extra` is merged, so a caller can still switch permite_credito off.
  // The merged object then becomes the `extra` of cliente_nuevo, which lays it over its own
  // defaults.
  json con_credito = {{"permite_credito", true}};
  for (const auto& [k, v] : extra.items()) con_credito[k] = v;
  return cliente_nuevo(nombre, identificacion, con_credito);
}

void TiendaTest::credito_abierto(int64_t cliente_id, double limite) {
  // Whoever is signed in is noted before sesion_admin() and put back at the end, so the test goes
  // on as the same user after the change made as administrator.
  auto quien = ctx_.sesion->get();
  sesion_admin();
  // The record is read whole and sent back whole with two fields changed, so that its other fields
  // travel with the update.
  json cliente = ok("obtener_cliente", {{"id", cliente_id}});
  cliente["permite_credito"] = true;
  cliente["limite_credito"] = limite;
  ok("actualizar_cliente", {{"cliente", cliente}});
  ctx_.sesion->set(quien);
}

int64_t TiendaTest::caja_abierta(double monto) {
  return ok("abrir_caja", {{"montoInicial", monto}})["id"].get<int64_t>();
}

// In the argument list `iva` comes before `descuento`. Both are plain numbers with a default of 0,
// so swapping them compiles without a word: linea(id, 1, 10, 0, 2) is a discount of 2 and no VAT.
json TiendaTest::linea(int64_t producto_id, double cantidad, double precio, double iva, double descuento) {
  return json{{"producto_id", producto_id},
              {"cantidad", cantidad},
              {"precio_unitario", precio},
              {"descuento", descuento},
              {"iva_porcentaje", iva}};
}

// The base that pedido_mixto and venta_fiada start from and then alter. `items` must be a JSON
// array of lines, even for one line; it is taken by value and moved into the request.
json TiendaTest::pedido(json items, const std::string& forma, double recibido, double descuento) {
  return json{{"items", std::move(items)}, {"forma_pago", forma},           {"monto_recibido", recibido},
              {"descuento", descuento},    {"tipo_documento", "NOTA_VENTA"}, {"es_fiado", false}};
}

// The parts go in "pagos" while monto_recibido stays at pedido's default of 0. Two pairs,
// {"EFECTIVO", 5} and {"TRANSFERENCIA", 3}, become two objects with forma_pago and monto; nothing
// here checks that they add up to the total of the lines.
json TiendaTest::pedido_mixto(json items, const std::vector<std::pair<std::string, double>>& pagos) {
  json p = pedido(std::move(items), "MIXTO");
  // Starting from json::array() keeps "pagos" a list when there are no pairs; a default json would
  // be sent as null.
  json lista = json::array();
  for (const auto& [forma, monto] : pagos) lista.push_back({{"forma_pago", forma}, {"monto", monto}});
  p["pagos"] = lista;
  return p;
}

json TiendaTest::vender(const json& venta) { return ok("registrar_venta", json{{"venta", venta}}); }
// The reply holds the sale under "venta", so the id is one level deeper than in the replies that
// carry "id" at the top.
int64_t TiendaTest::vender_id(const json& venta) { return vender(venta)["venta"]["id"].get<int64_t>(); }
// Goes through err() instead of ok(): for a request the test expects to be refused, with the
// refusal's text as the result.
std::string TiendaTest::rechazo(const json& venta) { return err("registrar_venta", json{{"venta", venta}}); }

int64_t TiendaTest::borrador_id(const json& venta) {
  return ok("guardar_borrador", json{{"venta", venta}})["venta"]["id"].get<int64_t>();
}
int64_t TiendaTest::cotizacion_id(const json& venta) {
  return ok("guardar_cotizacion", json{{"venta", venta}})["venta"]["id"].get<int64_t>();
}

void TiendaTest::anular(int64_t venta_id, const std::string& motivo) {
  ok("anular_venta", {{"ventaId", venta_id}, {"motivo", motivo}});
}

// Replaces the es_fiado = false that pedido sets and adds the customer. The amount received stays
// 0, so the request declares no money taken at the sale.
int64_t TiendaTest::venta_fiada(json items, int64_t cliente_id) {
  json p = pedido(std::move(items), "CREDITO");
  p["es_fiado"] = true;
  p["cliente_id"] = cliente_id;
  return vender_id(p);
}

// Looks the receivable up by its sale, so it takes the id of the sale, not of the customer, and is
// meant for a sale that opened one.
int64_t TiendaTest::cuenta_por_cobrar_de(int64_t venta_id) {
  return sql_int("SELECT id FROM cuentas_por_cobrar WHERE venta_id = " + std::to_string(venta_id));
}

json TiendaTest::cobrar(int64_t cuenta_id, double monto, const std::string& forma, const json& extra) {
  json p = {{"cuenta_id", cuenta_id}, {"monto", monto}, {"forma_pago", forma}};
  for (const auto& [k, v] : extra.items()) p[k] = v;
  return ok("registrar_pago_cuenta", {{"pago", p}});
}

int64_t TiendaTest::categoria_nueva(const std::string& nombre) {
  return ok("crear_categoria", {{"categoria", {{"nombre", nombre}, {"activo", true}}}}).get<int64_t>();
}

int64_t TiendaTest::cuenta_banco_nueva(const std::string& nombre, const json& extra) {
  json c = {{"nombre", nombre}, {"activa", true}};
  for (const auto& [k, v] : extra.items()) c[k] = v;
  return ok("crear_cuenta_banco", {{"cuenta", c}})["id"].get<int64_t>();
}

int64_t TiendaTest::gasto_nuevo(const std::string& descripcion, double monto, const json& extra) {
  json g = {{"descripcion", descripcion}, {"monto", monto}};
  for (const auto& [k, v] : extra.items()) g[k] = v;
  return ok("crear_gasto", {{"gasto", g}})["id"].get<int64_t>();
}

int64_t TiendaTest::proveedor_nuevo(const std::string& nombre, const std::string& ruc, const json& extra) {
  json p = {{"nombre", nombre}, {"dias_credito", 0}, {"activo", true}};
  if (!ruc.empty()) p["ruc"] = ruc;
  for (const auto& [k, v] : extra.items()) p[k] = v;
  return ok("crear_proveedor", {{"proveedor", p}})["id"].get<int64_t>();
}

// The request has one line without VAT. Because the merge works on top-level keys, an `extra` with
// "items" replaces the whole list, which is how to buy several products at once; the product
// arguments then no longer count.
int64_t TiendaTest::compra_nueva(int64_t proveedor_id, int64_t producto_id, double cantidad, double precio,
                                 const json& extra) {
  json c = {{"proveedor_id", proveedor_id},
            {"items", json::array({{{"producto_id", producto_id}, {"cantidad", cantidad}, {"precio_unitario", precio},
                                    {"iva_porcentaje", 0.0}}})},
            {"forma_pago", "EFECTIVO"},
            {"es_credito", false},
            // A supplier's printed invoice or sales note carries its authorisation.
            {"autorizacion", "1234567890"}};
  for (const auto& [k, v] : extra.items()) c[k] = v;
  return ok("registrar_compra", {{"compra", c}})["compra"]["id"].get<int64_t>();
}

int64_t TiendaTest::usuario_nuevo(const std::string& nombre, const std::string& pin, const std::string& rol,
                                  const std::string& permisos) {
  // `permisos` travels as a string holding JSON text, not as a nested object, so a caller passes
  // "{}" and not json::object().
  return ok("crear_usuario", {{"usuario", {{"nombre", nombre}, {"pin", pin}, {"rol", rol}, {"permisos", permisos}}}})["id"]
      .get<int64_t>();
}

void TiendaTest::configurar(const json& ajustes) { ok("guardar_config", {{"configs", ajustes}}); }

int64_t TiendaTest::retirar(double monto, const std::string& motivo, std::optional<int64_t> banco_id,
                            const std::string& referencia) {
  json a = {{"monto", monto}, {"motivo", motivo}};
  // The account and the reference are sent only when given, so a plain withdrawal carries just its
  // amount and reason.
  if (banco_id) a["bancoId"] = *banco_id;
  if (!referencia.empty()) a["referencia"] = referencia;
  return ok("registrar_retiro", a)["id"].get<int64_t>();
}

int64_t TiendaTest::ingresar(double monto, const std::string& motivo) {
  return ok("registrar_ingreso_caja", {{"monto", monto}, {"motivo", motivo}})["id"].get<int64_t>();
}

json TiendaTest::cerrar(double contado, const std::string& motivo) {
  json a = {{"montoReal", contado}};
  // An empty reason is left out of the request, so a closing with a difference and no reason can
  // be tested too.
  if (!motivo.empty()) a["motivoDescuadre"] = motivo;
  return ok("cerrar_caja", a);
}

// Makes a second context beside ctx_ for tests with two tills; ctx_ itself is not changed.
Context TiendaTest::contexto_de_terminal(const std::string& terminal) {
  Context till = ctx_;
  // The copy of ctx_ still points to the same session object. Without a new SesionState, signing
  // in at the till would also change who is signed in on ctx_.
  till.sesion = std::make_shared<SesionState>();
  till.llamante = Llamante::Terminal;
  till.terminal = terminal;
  // The session is set directly, with no login command and no PIN.
  till.sesion->set(SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"});
  return till;
}

int64_t TiendaTest::devolver(int64_t venta_id, int64_t producto_id, double cantidad, const std::string& motivo) {
  // The unit price sent is 1 whatever the sale charged, so this value says nothing about the
  // amount the product was sold at.
  json item = {{"producto_id", producto_id}, {"cantidad", cantidad}, {"precio_unitario", 1}};
  return ok("crear_devolucion_interna", {{"ventaId", venta_id}, {"motivo", motivo}, {"items", json::array({item})}})["id"]
      .get<int64_t>();
}

// The three parts are joined into the statement as they come. Text values in `asignaciones` need
// their own SQL quotes, and an id that matches no row changes nothing.
void TiendaTest::ajustar(const std::string& tabla, int64_t id, const std::string& asignaciones) {
  sql("UPDATE " + tabla + " SET " + asignaciones + " WHERE id = " + std::to_string(id));
}

// `forma` gets its quotes here, so the caller passes it bare and without a quote inside.
// json(monto).dump() writes the amount with a decimal point in any locale and with all the digits
// it needs: 12.5 gives 12.5, and 0.0000001 is not cut to zero as std::to_string, with its six
// decimals, would do.
int64_t TiendaTest::parte_de_pago_antigua(int64_t venta_id, const std::string& forma, double monto) {
  sql("INSERT INTO pagos_venta (venta_id, forma_pago, monto) VALUES (" + std::to_string(venta_id) + ", '" + forma +
      "', " + json(monto).dump() + ")");
  // The new row is taken to be the one with the highest id. This holds while ids grow and no other
  // insert comes between the two statements; the other raw helpers that end in MAX(id) rest on the
  // same rule.
  return sql_int("SELECT MAX(id) FROM pagos_venta");
}

void TiendaTest::linea_sin_producto_antigua(int64_t venta_id) {
  sql("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (" +
      std::to_string(venta_id) + ", NULL, 1, 0, 0)");
}

// `estado` and `forma` are quoted here, unlike the `estado` of movimiento_guardado, which must
// arrive as an SQL value.
int64_t TiendaTest::pago_de_cuenta_sin_comprobar(int64_t cuenta_id, double monto, const std::string& estado,
                                                 const std::string& forma) {
  sql("INSERT INTO pagos_cuenta (cuenta_id, monto, estado, forma_pago) VALUES (" + std::to_string(cuenta_id) + ", " +
      json(monto).dump() + ", '" + estado + "', '" + forma + "')");
  return sql_int("SELECT MAX(id) FROM pagos_cuenta");
}

// The base of 100 and the 1 percent are fixed and `valor` is independent of them. Only a `valor`
// of 1 agrees with the two; any other is stored just the same.
int64_t TiendaTest::retencion_sin_comprobar(int64_t venta_id, double valor) {
  sql("INSERT INTO retenciones_recibidas (venta_id, tipo, codigo_sri, base_imponible, porcentaje, valor, "
      "numero_comprobante, fecha_emision) VALUES (" + std::to_string(venta_id) + ", 'RENTA', '312', 100, 1, " +
      json(valor).dump() + ", '001-001-1', '2026-03-01')");
  return sql_int("SELECT MAX(id) FROM retenciones_recibidas");
}

int64_t TiendaTest::cuenta_por_pagar_sin_compra(int64_t proveedor_id, double monto) {
  // One text serves for both the total and the balance, so the payable starts with nothing paid.
  const std::string m = json(monto).dump();
  sql("INSERT INTO cuentas_por_pagar (proveedor_id, monto_total, saldo) VALUES (" + std::to_string(proveedor_id) + ", " +
      m + ", " + m + ")");
  return sql_int("SELECT MAX(id) FROM cuentas_por_pagar");
}

// Adds no quotes. emitida(7, "'001-001-000000120'", "NULL") sets the number as text and the key to
// NULL on sale 7; a bare 001-001-000000120 would be read as a subtraction.
void TiendaTest::emitida(int64_t venta_id, const std::string& numero_factura, const std::string& clave_acceso) {
  ajustar_venta(venta_id, "numero_factura = " + numero_factura + ", clave_acceso = " + clave_acceso);
}

// `valor` goes in without quotes, because X'00FF41' is a blob only as a bare literal; inside
// quotes it would be stored as text. `clave` is quoted here.
void TiendaTest::ajuste_en_bytes(const std::string& clave, const std::string& valor) {
  sql("INSERT OR REPLACE INTO config (key, value) VALUES ('" + clave + "', " + valor + ")");
}

// The parameters take tipo_estado before estado, while the column list has estado first. Both are
// strings with the same default, so a swapped pair goes unnoticed until a rule reads one of them.
// `cuando` fills both fecha and created_at.
int64_t TiendaTest::venta_guardada(const std::string& numero, double total, const std::string& forma,
                                   const std::string& cuando, const std::string& tipo_estado, const std::string& estado,
                                   int anulada, const std::string& tipo_documento) {
  sql("INSERT INTO ventas (numero, total, forma_pago, estado, tipo_documento, anulada, tipo_estado, fecha, created_at) "
      "VALUES ('" + numero + "', " + json(total).dump() + ", '" + forma + "', '" + estado + "', '" + tipo_documento +
      "', " + std::to_string(anulada) + ", '" + tipo_estado + "', '" + cuando + "', '" + cuando + "')");
  return sql_int("SELECT MAX(id) FROM ventas");
}

// `diferencia` is stored as given, not worked out from `contado`. An empty `motivo` becomes NULL,
// not empty text. For example (95, -5, "faltante") stores monto_real 95.0, diferencia -5.0 and
// 'faltante', with the closing time in both fecha_cierre and cerrada_at.
int64_t TiendaTest::sesion_cerrada_antigua(double contado, double diferencia, const std::string& motivo,
                                           const std::string& cerrada) {
  return sesion_guardada(
      "fecha_apertura, fecha_cierre, cerrada_at, monto_inicial, monto_real, diferencia, estado, usuario, "
      "motivo_descuadre",
      "'2024-03-01 08:00:00', '" + cerrada + "', '" + cerrada + "', 0, " + json(contado).dump() + ", " +
          json(diferencia).dump() + ", 'CERRADA', 'ANA', " + (motivo.empty() ? "NULL" : "'" + motivo + "'"));
}

// The two texts must list columns and values in the same order and number. If the columns include
// an id, it has to be the highest in the table, since MAX(id) is what comes back; venta_con_cifras
// and nota_credito_con_cifras share this rule.
int64_t TiendaTest::sesion_guardada(const std::string& columnas, const std::string& valores) {
  sql("INSERT INTO caja (" + columnas + ") VALUES (" + valores + ")");
  return sql_int("SELECT MAX(id) FROM caja");
}

// "NULL" means two things here. For `tipo` it is written as a real NULL, a movement without type;
// for `estado` it is replaced by 'SIN_DEPOSITO', so the default call stores that state. `motivo`
// is quoted here, while `tipo` and `estado` bring their own quotes.
int64_t TiendaTest::movimiento_guardado(int64_t caja_id, double monto, const std::string& fecha, const std::string& tipo,
                                        const std::string& estado, const std::string& motivo) {
  sql("INSERT INTO retiros_caja (caja_id, monto, motivo, usuario, fecha, tipo, estado) VALUES (" +
      std::to_string(caja_id) + ", " + json(monto).dump() + ", '" + motivo + "', 'ANA', '" + fecha + "', " + tipo +
      ", " + (estado == "NULL" ? std::string("'SIN_DEPOSITO'") : estado) + ")");
  return sql_int("SELECT MAX(id) FROM retiros_caja");
}

// The values are bound, not joined into the statement, so text with quotes or broken JSON can be
// stored exactly as given.
void TiendaTest::evento_guardado(int64_t caja_id, const std::string& evento, const std::string& valor_nuevo,
                                 const std::string& metadatos, const std::string& cuando) {
  auto db = ctx_.db->lock();
  db->run("INSERT INTO caja_eventos (caja_id, evento, valor_nuevo, metadatos, timestamp) VALUES (?1, ?2, ?3, ?4, ?5)",
          caja_id, evento, valor_nuevo, metadatos, cuando);
}

// `subtotal` is stored as given and may disagree with cantidad times precio; the sale's own total
// is not touched.
void TiendaTest::linea_guardada(int64_t venta_id, int64_t producto_id, double cantidad, double precio, double subtotal,
                                double precio_costo) {
  auto db = ctx_.db->lock();
  db->run("INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, subtotal, precio_costo) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
          venta_id, producto_id, cantidad, precio, subtotal, precio_costo);
}

void TiendaTest::cliente_guardado(int64_t id, const std::string& tipo, const std::string& identificacion,
                                  const std::string& nombre, const json& contacto) {
  // Asks contains() first because operator[] on a const json must not be used with a missing key.
  // A missing field becomes nullopt, not empty text. A field present as null would make
  // get<std::string>() throw, so leave it out instead.
  auto dato = [&](const char* k) -> std::optional<std::string> {
    if (!contacto.contains(k)) return std::nullopt;
    return contacto[k].get<std::string>();
  };
  auto db = ctx_.db->lock();
  // The flag is turned into 1 or 0 for the column; a `contacto` without it counts as false.
  const int64_t credito = contacto.value("permite_credito", false) ? 1 : 0;
  db->run("INSERT INTO clientes (id, tipo_identificacion, identificacion, nombre, direccion, email, telefono, "
          "permite_credito) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
          id, tipo, identificacion, nombre, dato("direccion"), dato("email"), dato("telefono"), credito);
}

// The note goes in first because its lines need its id. Each text in `lineas` supplies the four
// values after that id: "5, 2, 1.5, 3" is 2 units of product 5 at 1.5 with a subtotal of 3.
int64_t TiendaTest::nota_credito_con_cifras(const std::string& columnas, const std::string& valores,
                                            const std::vector<std::string>& lineas) {
  sql("INSERT INTO notas_credito (" + columnas + ") VALUES (" + valores + ")");
  const int64_t id = sql_int("SELECT MAX(id) FROM notas_credito");
  for (const auto& l : lineas)
    sql("INSERT INTO nota_credito_detalles (nota_credito_id, producto_id, cantidad, precio_unitario, subtotal) VALUES (" +
        std::to_string(id) + ", " + l + ")");
  return id;
}

void TiendaTest::gasto_sin_cifra_de_caja(int64_t caja_id, double monto, const std::string& categoria,
                                         const std::string& descripcion) {
  auto db = ctx_.db->lock();
  db->run("INSERT INTO gastos (caja_id, monto, categoria, descripcion) VALUES (?1, ?2, ?3, ?4)", caja_id, monto,
          categoria, descripcion);
}

int64_t TiendaTest::venta_con_cifras(const std::string& columnas, const std::string& valores) {
  sql("INSERT INTO ventas (" + columnas + ") VALUES (" + valores + ")");
  return sql_int("SELECT MAX(id) FROM ventas");
}

// One column list serves all the rows, so each text in `filas` needs its values in that order.
// venta_id is put in front here and must not appear in `columnas`: with "cantidad, subtotal" and
// the row "2, 3", sale 7 gets a line with values (7, 2, 3).
void TiendaTest::lineas_con_cifras(int64_t venta_id, const std::string& columnas, const std::vector<std::string>& filas) {
  for (const auto& f : filas)
    sql("INSERT INTO venta_detalles (venta_id, " + columnas + ") VALUES (" + std::to_string(venta_id) + ", " + f + ")");
}

// Binds `valor` as text, so the caller passes it without SQL quotes, the opposite of
// ajuste_en_bytes. A row already stored under the same key is replaced.
void TiendaTest::ajuste_sin_comprobar(const std::string& clave, const std::string& valor) {
  auto db = ctx_.db->lock();
  db->run("INSERT OR REPLACE INTO config (key, value) VALUES (?1, ?2)", clave, valor);
}

// Works on a copy: the final amount is removed from what the intake receives, but `orden` must
// keep it to be read afterwards. Erasing a key that is absent does nothing.
int64_t TiendaTest::orden_servicio_nueva(const json& orden) {
  json o = orden;
  o.erase("monto_final");
  const int64_t id = ok("crear_orden_servicio", {{"orden", o}}).get<int64_t>();
  if (orden.contains("monto_final")) monto_final_orden(id, orden["monto_final"].get<double>());
  return id;
}

void TiendaTest::monto_final_orden(int64_t orden_id, double monto) {
  json o = ok("obtener_orden_servicio", {{"id", orden_id}});
  o["monto_final"] = monto;
  ok("actualizar_orden_servicio", {{"orden", o}});
}

// "CANCELADA" and "CANCELADO" differ by one letter and take different paths: the first cancels the
// order, the second charges it in full and then overwrites its state. Any text not among the
// closing states goes to cambiar_estado_orden as it is.
void TiendaTest::llevar_orden_a(int64_t orden_id, const std::string& estado) {
  // Inside this method the flag hides the member function cobrar().
  const bool cobrar = estado == "ENTREGADO" || estado == "ENTREGADO_PARCIAL" || estado == "CANCELADO";
  if (estado == "CANCELADA") {
    ok("st_cancelar_orden", {{"ordenId", orden_id}});
    return;
  }
  if (!cobrar) {
    ok("cambiar_estado_orden", {{"ordenId", orden_id}, {"nuevoEstado", estado}});
    return;
  }
  double total = ok("st_total_orden", {{"ordenId", orden_id}})["total"].get<double>();
  // The total of the order comes first, then the final amount on its record, and 10 only when both
  // are zero or less.
  if (total <= 0) {
    total = ok("obtener_orden_servicio", {{"id", orden_id}})["monto_final"].get<double>();
    // The assignment inside the call does two jobs: it saves 10 on the order and leaves 10 in
    // `total`, which the balance below is worked out from.
    if (total <= 0) monto_final_orden(orden_id, total = 10);
  }
  if (ok("obtener_caja_abierta").is_null()) caja_abierta(0);
  const double retenido = ok("st_total_abonos_orden", {{"ordenId", orden_id}}).get<double>();
  // What is still due after the advances, never below zero: a total of 50 with 20 advanced leaves
  // 30, and with 60 advanced leaves 0.
  const double saldo = std::max(0.0, total - retenido);
  json cobro = {{"ordenId", orden_id}};
  if (estado == "ENTREGADO_PARCIAL") {
    // Read again here because monto_final_orden may just have changed the record, and it is sent
    // back whole below.
    const json orden = ok("obtener_orden_servicio", {{"id", orden_id}});
    // A pending balance needs a customer with credit. Customer 1 is treated like no customer: the
    // order then gets a new one made for it. The type is checked first, since get<int64_t>()
    // throws on a null id.
    if (orden["cliente_id"].is_number_integer() && orden["cliente_id"].get<int64_t>() != 1) {
      credito_abierto(orden["cliente_id"].get<int64_t>());
    } else {
      json con_cliente = orden;
      con_cliente["cliente_id"] = cliente_con_credito("Cliente de la orden " + std::to_string(orden_id));
      ok("actualizar_orden_servicio", {{"orden", con_cliente}});
    }
    // Half the balance to whole cents: 10 due charges 5 and leaves 5 pending.
    cobro["montoRecibido"] = round_cents(saldo / 2);
    cobro["permitirSaldoPendiente"] = true;
  } else if (saldo > 0) {
    // Sent only when something is due. If the advances cover the total, the request carries just
    // the order's id.
    cobro["montoRecibido"] = saldo;
  }
  ok("cobrar_orden_servicio", cobro);
  // No command reaches it any more (a closed order is not deleted): it is
  // the state older versions left on a sold order that was deleted.
  if (estado == "CANCELADO") sql("UPDATE ordenes_servicio SET estado = 'CANCELADO' WHERE id = " + std::to_string(orden_id));
}

void TiendaTest::ajustar_venta(int64_t venta_id, const std::string& asignaciones) {
  ajustar("ventas", venta_id, asignaciones);
}

// ================================================================ sales suites' shop

void TiendaTest::componente_nuevo(int64_t combo, int64_t hijo, double cantidad) {
  json grupos = ok("listar_combo_grupos", {{"productoPadreId", combo}});
  json componentes = ok("listar_combo_componentes", {{"productoPadreId", combo}});
  // Always appends: adding a `hijo` the combo already has gives a second entry, not a larger
  // quantity.
  componentes.push_back({{"producto_padre_id", combo}, {"producto_hijo_id", hijo}, {"cantidad", cantidad}});
  ok("guardar_combo_estructura", {{"productoPadreId", combo}, {"grupos", grupos}, {"componentes", componentes}});
}

// Merges by top-level key, so a list or object in `cambios` replaces the stored one whole.
void TiendaTest::producto_actualizado(int64_t producto_id, const json& cambios) {
  json p = ok("obtener_producto", {{"id", producto_id}});
  for (const auto& [k, v] : cambios.items()) p[k] = v;
  ok("actualizar_producto", {{"producto", p}});
}

int64_t TiendaTest::presentacion_nueva(int64_t producto_id, const std::string& nombre, double factor) {
  json lista = ok("listar_presentaciones_producto", {{"productoId", producto_id}});
  lista.push_back({{"producto_id", producto_id}, {"nombre", nombre}, {"factor", factor}});
  json guardadas = ok("guardar_presentaciones_producto", {{"productoId", producto_id}, {"presentaciones", lista}});
  // The reply lists the product's packs, so the new one is found by name. The last match wins, and
  // 0 comes back when none matches, so the name should be unique among the product's packs.
  int64_t id = 0;
  for (const auto& p : guardadas)
    if (p["nombre"] == nombre) id = p["id"].get<int64_t>();
  return id;
}

int64_t TiendaTest::establecimiento_nuevo(const std::string& codigo, const std::string& nombre, bool activo) {
  json e = {{"codigo", codigo}, {"nombre", nombre}, {"es_propio", true}, {"activo", activo}};
  return ok("crear_establecimiento", {{"establecimiento", e}})["id"].get<int64_t>();
}

void TiendaTest::stock_en_establecimiento(int64_t producto_id, int64_t establecimiento_id, double stock, double minimo) {
  ok("actualizar_stock_establecimiento", {{"productoId", producto_id},
                                          {"establecimientoId", establecimiento_id},
                                          {"stockActual", stock},
                                          {"stockMinimo", minimo}});
}

int64_t TiendaTest::lote_nuevo(int64_t producto_id, const std::string& caduca, double cantidad) {
  return ok("registrar_lote_caducidad", {{"productoId", producto_id}, {"fechaCaducidad", caduca}, {"cantidad", cantidad}})
      .get<int64_t>();
}

// Each call makes its own supplier, named after `descripcion`, while the invoice number is the
// same every time. The single line is one unit without VAT, so its price and subtotal both equal
// `monto`. The id is read from the table, as the import's reply is not used.
int64_t TiendaTest::gasto_de_factura_importada(const std::string& descripcion, double monto,
                                               const std::string& clave_acceso) {
  json linea = {{"accion", "gasto"},          {"descripcion", descripcion}, {"cantidad", 1},
                {"precio_unitario", monto},    {"iva_porcentaje", 0},        {"subtotal", monto}};
  json factura = {{"proveedor_id", proveedor_nuevo("Proveedor de " + descripcion)},
                  {"numero_factura", "001-001-000000001"},
                  {"fecha_emision", "2026-03-01"},
                  {"items_mapeados", json::array({linea})},
                  {"forma_pago", "EFECTIVO"},
                  {"clave_acceso", clave_acceso}};
  ok("importar_xml_compra", {{"input", factura}});
  return sql_int("SELECT MAX(id) FROM gastos");
}

// `n` must not be negative, as a minus sign would spoil the digits. The series repeats after a
// million: 1 and 1000001 give the same number.
std::string TiendaTest::cedula_valida(int64_t n) {
  // Province 17, third digit 0, then six digits of `n`; the tenth digit is the
  // modulo-10 check of the nine before it.
  std::string numero = std::to_string(n % 1000000);
  // Pads to six digits, so the text is nine long for the loop below: 1 becomes 170000001.
  const std::string nueve = "170" + std::string(6 - numero.size(), '0') + numero;
  int suma = 0;
  for (int i = 0; i < 9; ++i) {
    // Digits at even indexes are doubled, and a result above 9 loses 9, the same as adding its two
    // digits: 5 gives 10, then 1.
    int d = (nueve[i] - '0') * (i % 2 == 0 ? 2 : 1);
    suma += d > 9 ? d - 9 : d;
  }
  // For n = 1 the sum is 2 + 7 + 2 = 11, so the check digit is 9 and the result 1700000019. For n
  // = 5 the sum is 10, where the outer % 10 turns 10 into 0 and keeps the result at ten digits:
  // 1700000050.
  return nueve + std::to_string((10 - suma % 10) % 10);
}

// A plain insert, so it is for a product and establishment with no stock row yet; it does not
// update one that exists.
void TiendaTest::stock_en_establecimiento_antiguo(int64_t producto_id, int64_t establecimiento_id, double stock,
                                                  double minimo) {
  auto db = ctx_.db->lock();
  db->run("INSERT INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo) "
          "VALUES (?1, ?2, ?3, ?4)",
          producto_id, establecimiento_id, stock, minimo);
}

}  // namespace pos::test

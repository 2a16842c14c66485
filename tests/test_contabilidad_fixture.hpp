/*
 * Each helper inserts or creates one record and returns its id, which feeds the next: a supplier,
 * then a purchase, then its payable or a voucher. Purchases and payables bypass the commands,
 * while vouchers go through the create command and so meet its checks and the current session. The
 * base class must supply the SQL helpers and `ok`.
 */
#pragma once
// Shared set-up of the accounting suites: suppliers, registered purchases
// with their lines and payables written straight into the tables, and the
// builders of withholding-voucher requests. A mix-in over any fixture of
// the command boundary.
#include <string>

#include "support/fixture.hpp"

namespace pos::test {

// The base depends on the template parameter, so its members are not found by plain name: they
// need the using-declarations below or `this->`.
template <class Base>
class ConRetenciones : public Base {
 protected:
  using Base::sql;
  using Base::sql_int;
  using Base::sql_text;

  // Builds an SQL literal: no value gives a bare NULL, and quotes inside the text are doubled, so
  // O'Brien becomes 'O''Brien'.
  static std::string lit(const std::optional<std::string>& v) {
    if (!v) return "NULL";
    std::string s = "'";
    for (char ch : *v) s += ch == '\'' ? std::string("''") : std::string(1, ch);
    return s + "'";
  }
  // JSON output keeps the digits needed to read the same double back, with a point as separator,
  // where `std::to_string` would stop at six decimals.
  static std::string num(double v) { return json(v).dump(); }

  int64_t proveedor(const std::string& nombre, const std::optional<std::string>& ruc = "1790011111001",
                    const std::optional<std::string>& tipo_identificacion = "RUC") {
    sql("INSERT INTO proveedores (nombre, ruc, tipo_identificacion, direccion, email) VALUES (" + lit(nombre) + ", " +
        lit(ruc) + ", " + lit(tipo_identificacion) + ", 'Av. Quito 123', 'ventas@proveedor.ec')");
    return sql_int("SELECT MAX(id) FROM proveedores");
  }

  // A registered purchase of `subtotal` with `iva`, one line at `tarifa` %
  // of the whole subtotal. Returns its id.
  int64_t compra(int64_t proveedor_id, double subtotal = 100, double iva = 15,
                 const std::string& fecha = "2024-05-31 10:20:30", double tarifa = 15) {
    // Shared by all tests of the same instantiation, so purchase numbers do not repeat within a
    // run. Adding a large power of ten and dropping the first digit pads with zeros: 1 gives
    // COMP-00000001.
    static int n = 0;
    ++n;
    sql("INSERT INTO compras (numero, proveedor_id, fecha, numero_factura, subtotal, iva, total) VALUES ('COMP-" +
        std::to_string(100000000 + n).substr(1) + "', " + std::to_string(proveedor_id) + ", '" + fecha +
        "', '001-009-" + std::to_string(1000000000 + n).substr(1) + "', " + num(subtotal) + ", " + num(iva) + ", " + num(subtotal + iva) + ")");
    int64_t id = sql_int("SELECT MAX(id) FROM compras");
    sql("INSERT INTO compra_detalles (compra_id, descripcion, cantidad, precio_unitario, subtotal, iva_porcentaje) "
        "VALUES (" + std::to_string(id) + ", 'Mercadería', 1, " + num(subtotal) + ", " + num(subtotal) + ", " +
        num(tarifa) + ")");
    return id;
  }

  // Takes the supplier from the purchase so the two rows agree, and opens the payable with its
  // total equal to its balance.
  int64_t cuenta_por_pagar(int64_t compra_id, double saldo, const std::string& estado = "PENDIENTE") {
    int64_t prov = sql_int("SELECT proveedor_id FROM compras WHERE id = " + std::to_string(compra_id));
    sql("INSERT INTO cuentas_por_pagar (proveedor_id, compra_id, monto_total, saldo, estado) VALUES (" +
        std::to_string(prov) + ", " + std::to_string(compra_id) + ", " + num(saldo) + ", " + num(saldo) + ", '" +
        estado + "')");
    return sql_int("SELECT MAX(id) FROM cuentas_por_pagar");
  }

  static json item(const std::string& tipo, const std::string& codigo, double base, double porcentaje, double valor) {
    return json{{"tipo", tipo}, {"codigo_sri", codigo}, {"base_imponible", base}, {"porcentaje", porcentaje},
                {"valor", valor}};
  }

  // The usual voucher: 1 % of income tax and 30 % of the VAT of a purchase
  // of 100 + 15.
  static json pedido_retencion(int64_t compra_id, json items = nullptr) {
    // Null stands for the usual lines, which withhold 1 + 4.5 = 5.5. An empty array is not null
    // and is sent as it is, so a voucher without lines can be tested.
    if (items.is_null()) items = json::array({item("RENTA", "312", 100, 1, 1), item("IVA", "725", 15, 30, 4.5)});
    return json{{"compra_id", compra_id}, {"numero_documento_referencia", "001-002-000000123"}, {"items", items}};
  }

  json crear_retencion(const json& input) { return this->ok("contabilidad_crear_retencion", {{"input", input}}); }
  int64_t retencion(int64_t compra_id, json items = nullptr) {
    return crear_retencion(pedido_retencion(compra_id, std::move(items)))["id"].template get<int64_t>();
  }

  std::string ret(int64_t id, const std::string& col) {
    return sql_text("SELECT COALESCE(CAST(" + col + " AS TEXT), '<null>') FROM retenciones_emitidas WHERE id = " +
                    std::to_string(id));
  }
  double saldo(int64_t cuenta) {
    return this->sql_num("SELECT saldo FROM cuentas_por_pagar WHERE id = " + std::to_string(cuenta));
  }
  std::string estado_cuenta(int64_t cuenta) {
    return sql_text("SELECT estado FROM cuentas_por_pagar WHERE id = " + std::to_string(cuenta));
  }
};

}  // namespace pos::test

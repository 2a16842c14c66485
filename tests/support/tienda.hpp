#pragma once
// A shop built through its own commands, as the screens build it: products,
// customers, the cash session, and sales, drafts and quotations with their
// lines and payments (registrar_venta and its siblings write every row and
// every side effect). Suites derive from TiendaTest instead of writing those
// rows by hand.
//
// What no command can produce (a row of an earlier day, a row as an older
// version or another program left it, what only the tax authority's
// service writes) comes from the raw helpers at the end of the class, the
// only place where these suites write rows past the commands; each says why.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.hpp"
#include "util/reloj.hpp"

namespace pos::test {

class TiendaTest : public PosTest {
 protected:
  ~TiendaTest() override { reloj::soltar(); }

  // Runs `paso` with the shop's clock held at `cuando` ("YYYY-MM-DD
  // HH:MM:SS"), then lets the clock follow the system again.
  template <class F>
  decltype(auto) a_las(const std::string& cuando, F&& paso) {
    EXPECT_TRUE(reloj::fijar_local(cuando)) << cuando;
    struct Soltar {
      ~Soltar() { reloj::soltar(); }
    } soltar;
    return paso();
  }

  // ---------------------------------------------------------------- through the commands

  // A product (crear_producto) sold at `precio` with `stock` units of cost
  // `costo`, no VAT, unit "UND". `extra` adds or replaces fields of the
  // product record, e.g. {{"codigo", "P-1"}, {"es_servicio", true}}. Its id.
  int64_t producto_nuevo(const std::string& nombre, double precio = 1, double stock = 100, double costo = 1,
                         const json& extra = json::object());

  // A customer (crear_cliente) with cédula `identificacion` (or none). `extra`
  // adds or replaces fields of the customer record. Its id.
  int64_t cliente_nuevo(const std::string& nombre, const std::string& identificacion = "",
                        const json& extra = json::object());

  // A customer whose record allows buying on credit (permite_credito), with
  // no ceiling unless `extra` sets `limite_credito`, e.g.
  // {{"limite_credito", 200}}. Its id.
  int64_t cliente_con_credito(const std::string& nombre, const std::string& identificacion = "",
                              const json& extra = json::object());
  // An administrator opens credit on an existing customer's record
  // (actualizar_cliente, the rest of the record kept), with `limite` as
  // its ceiling (0: none).
  void credito_abierto(int64_t cliente_id, double limite = 0);

  // Opens the cash register of the signed-in user (abrir_caja) with `monto`. Its id.
  int64_t caja_abierta(double monto = 0);

  // One line of a sale request.
  static json linea(int64_t producto_id, double cantidad, double precio, double iva = 0, double descuento = 0);
  // A sale request: its lines, form of payment, amount received and discount,
  // a sales note, not on credit. More fields are set on the result.
  static json pedido(json items, const std::string& forma = "EFECTIVO", double recibido = 0, double descuento = 0);
  // A sale request paid in several forms ("mixto"): pagos = {{forma, monto}}.
  static json pedido_mixto(json items, const std::vector<std::pair<std::string, double>>& pagos);

  // registrar_venta: the reply, the new sale's id, or the refusal.
  json vender(const json& venta);
  int64_t vender_id(const json& venta);
  std::string rechazo(const json& venta);
  // guardar_borrador and guardar_cotizacion: the document's id.
  int64_t borrador_id(const json& venta);
  int64_t cotizacion_id(const json& venta);
  // anular_venta with a reason.
  void anular(int64_t venta_id, const std::string& motivo = "error de cobro");
  // A sale on credit to `cliente_id` (registrar_venta with es_fiado), which
  // opens its receivable; the customer's record must allow it
  // (cliente_con_credito). The sale's id.
  int64_t venta_fiada(json items, int64_t cliente_id);
  // The receivable a credit sale opened.
  int64_t cuenta_por_cobrar_de(int64_t venta_id);
  // registrar_pago_cuenta: a payment of `monto` to the receivable. `extra`
  // adds or replaces fields of the payment, e.g. {{"banco_id", 1}}. Its reply.
  json cobrar(int64_t cuenta_id, double monto, const std::string& forma = "EFECTIVO",
              const json& extra = json::object());

  // A product category (crear_categoria). Its id.
  int64_t categoria_nueva(const std::string& nombre);
  // A bank account (crear_cuenta_banco); `extra` adds fields (tipo_cuenta,
  // numero_cuenta, titular). Its id.
  int64_t cuenta_banco_nueva(const std::string& nombre, const json& extra = json::object());
  // An expense (crear_gasto), taken from the open cash session if there is one.
  // `extra` adds fields (categoria, observacion). Its id.
  int64_t gasto_nuevo(const std::string& descripcion, double monto, const json& extra = json::object());
  // A supplier (crear_proveedor). Its id.
  int64_t proveedor_nuevo(const std::string& nombre, const std::string& ruc = "",
                          const json& extra = json::object());
  // A purchase of `cantidad` units of a product at `precio` (registrar_compra),
  // paid in cash unless `extra` says otherwise, e.g. {{"es_credito", true}}. Its id.
  int64_t compra_nueva(int64_t proveedor_id, int64_t producto_id, double cantidad, double precio,
                       const json& extra = json::object());

  // crear_usuario: a user with a PIN, a role and permissions (JSON text). Its id.
  int64_t usuario_nuevo(const std::string& nombre, const std::string& pin, const std::string& rol = "CAJERO",
                        const std::string& permisos = "{}");
  // guardar_config: settings by key, e.g. {{"nombre_negocio", "Bazar"}}.
  void configurar(const json& ajustes);
  // registrar_retiro from the open cash session; to a bank account when
  // `banco_id` is given. Its id.
  int64_t retirar(double monto, const std::string& motivo, std::optional<int64_t> banco_id = std::nullopt,
                  const std::string& referencia = "");
  // registrar_ingreso_caja: cash put into the open session. Its id.
  int64_t ingresar(double monto, const std::string& motivo);
  // cerrar_caja with the amount counted and, for a difference, its reason.
  json cerrar(double contado, const std::string& motivo = "");
  // The context of a till of the shop's network (its own drawer) where the
  // administrator is signed in, for reg_.invoke.
  Context contexto_de_terminal(const std::string& terminal = "terminal-aaaaaaaaaaaaaaaa");
  // crear_devolucion_interna: `cantidad` units of a product of a sale come
  // back (the note of credit of a sales note). The note's id.
  int64_t devolver(int64_t venta_id, int64_t producto_id, double cantidad, const std::string& motivo = "devuelve");

  // A service order received through crear_orden_servicio: `orden` is the
  // record the intake screen sends (equipo_descripcion and
  // problema_reportado at least; the intake takes any working state). A
  // final amount in it is then saved through actualizar_orden_servicio, as
  // the intake leaves it at 0. Its id.
  int64_t orden_servicio_nueva(const json& orden);
  // The final amount of a service order, saved with the whole record as the
  // detail panel saves it (actualizar_orden_servicio).
  void monto_final_orden(int64_t orden_id, double monto);
  // Moves an open service order to `estado` the way the program does:
  // - a working state through the state buttons (cambiar_estado_orden);
  // - "ENTREGADO" by charging its balance in cash (cobrar_orden_servicio),
  //   and "ENTREGADO_PARCIAL" by charging half of it with the rest left
  //   pending; an order with neither lines nor a final amount is given a
  //   final amount of 10.00 first. The charge needs an open cash session:
  //   one is opened from 0.00 when there is none;
  // - "CANCELADA" by st_cancelar_orden, which hands its advances back;
  // - "CANCELADO" (a sold order deleted by an older version) by charging it
  //   and then writing the state, which no command reaches any more.
  void llevar_orden_a(int64_t orden_id, const std::string& estado);

  // ---------------------------------------------------------------- raw rows

  // Sets columns of a sale the commands wrote, for states no command reaches
  // at the time a test runs: an earlier date (registrar_venta dates a sale
  // now), or values an older version stored. `asignaciones` is SQL, e.g.
  // "fecha = '2024-05-01 09:00:00', created_at = fecha".
  void ajustar_venta(int64_t venta_id, const std::string& asignaciones);
  // The same for a row of another table the commands wrote (a cash session,
  // its withdrawals, expenses and events, payments, notes of credit): every
  // command stamps its rows now, so a session of an earlier day, or the hour
  // of a movement inside it, can only be set afterwards. Also for a value an
  // older version stored, as each caller says.
  void ajustar(const std::string& tabla, int64_t id, const std::string& asignaciones);
  // A payment part (pagos_venta) on a document no command gives parts to: a
  // quotation an older version stored with the payment it planned, or a sale
  // row written by venta_guardada below. Its id.
  int64_t parte_de_pago_antigua(int64_t venta_id, const std::string& forma, double monto);
  // A line of 1 x 0.00 with no product (venta_detalles.producto_id NULL), as
  // older versions left the lines of a product they deleted.
  void linea_sin_producto_antigua(int64_t venta_id);
  // A customer row with the id and identification given, whatever its check
  // digit (crear_cliente refuses an identification that fails it; printed
  // documents pin one of older data).
  // `contacto` may hold direccion, email and telefono, and permite_credito
  // (true: the record allows credit sales).
  void cliente_guardado(int64_t id, const std::string& tipo, const std::string& identificacion, const std::string& nombre,
                        const json& contacto = json::object());
  // For the balance rule's own checks: a payment of a receivable in any
  // state, and a withholding of any amount, written past the commands (which
  // refuse amounts beyond the balance): the rule must hold for whatever is
  // stored. Their ids.
  int64_t pago_de_cuenta_sin_comprobar(int64_t cuenta_id, double monto, const std::string& estado,
                                       const std::string& forma = "EFECTIVO");
  int64_t retencion_sin_comprobar(int64_t venta_id, double valor);
  // A payable (cuentas_por_pagar) of `monto` with no purchase behind it, as
  // older versions let one be entered by hand; no command makes one now. Its id.
  int64_t cuenta_por_pagar_sin_compra(int64_t proveedor_id, double monto);
  // What the electronic emission writes on a sale, which needs the tax
  // authority's service: its invoice number and access key (SQL values, e.g.
  // "'001-001-000000120'" or "NULL", so that a malformed one can be stored).
  void emitida(int64_t venta_id, const std::string& numero_factura, const std::string& clave_acceso);
  // A setting whose value another program stored as bytes (`valor` is an SQL
  // blob, e.g. "X'00FF41'"); the settings commands only write text.
  void ajuste_en_bytes(const std::string& clave, const std::string& valor);
  // A setting stored as text past guardar_config's checks (a value of the
  // wrong kind, as another program or an older version wrote it).
  void ajuste_sin_comprobar(const std::string& clave, const std::string& valor);

  // Rows of the cash register as stored, for the rules that read every kind
  // of them (expected cash, closings, summaries, histories). Every command
  // stamps its rows now and fills them as today's version does; these carry
  // an hour of an earlier day, and states only older versions left (a
  // pending or converted cash sale, ANULADA without the voided mark, a
  // quotation as document type, a movement without type).
  //
  // A sale row with no lines, created and dated `cuando`. Its id.
  int64_t venta_guardada(const std::string& numero, double total, const std::string& forma, const std::string& cuando,
                         const std::string& tipo_estado = "COMPLETADA", const std::string& estado = "COMPLETADA",
                         int anulada = 0, const std::string& tipo_documento = "NOTA_VENTA");
  // A session closed at `cerrada` (opened 2024-03-01 08:00 by ANA from 0.00)
  // that counted `contado`, with its difference and reason. Its id.
  int64_t sesion_cerrada_antigua(double contado, double diferencia = 0, const std::string& motivo = "",
                                 const std::string& cerrada = "2024-03-01 18:00:00");
  // A closed or open session with the columns given as SQL (column list and
  // values), for histories and listings of many days and people. Its id.
  int64_t sesion_guardada(const std::string& columnas, const std::string& valores);
  // A line of a sale row written by venta_guardada, with its stored cost
  // (0 on lines older versions wrote, which read the product's cost).
  void linea_guardada(int64_t venta_id, int64_t producto_id, double cantidad, double precio, double subtotal,
                      double precio_costo);
  // A sale row with the columns given (SQL column list and values), for
  // documents that print a stored sale as it is, figures the commands would
  // compute otherwise included; and its lines (one SQL values list each).
  int64_t venta_con_cifras(const std::string& columnas, const std::string& valores);
  void lineas_con_cifras(int64_t venta_id, const std::string& columnas, const std::vector<std::string>& filas);
  // A note of credit with the columns given and its lines ("producto_id,
  // cantidad, precio_unitario, subtotal" values each), for the printed note
  // of a stored sale (a line may name a product that no longer exists). Its id.
  int64_t nota_credito_con_cifras(const std::string& columnas, const std::string& valores,
                                  const std::vector<std::string>& lineas);
  // An expense of the session written past crear_gasto, so that the
  // session's stored running figure does not know it (as older versions left
  // them); the live expected cash must count it all the same.
  void gasto_sin_cifra_de_caja(int64_t caja_id, double monto, const std::string& categoria,
                               const std::string& descripcion);
  // An event of a session's log with any text in its values (another program
  // or an older version wrote them; the commands write JSON).
  void evento_guardado(int64_t caja_id, const std::string& evento, const std::string& valor_nuevo,
                       const std::string& metadatos, const std::string& cuando);
  // A cash movement (retiros_caja) of session `caja_id` at `fecha`; `tipo`
  // and `estado` are SQL values ("'RETIRO'", "NULL" for the default). Its id.
  int64_t movimiento_guardado(int64_t caja_id, double monto, const std::string& fecha, const std::string& tipo = "'RETIRO'",
                              const std::string& estado = "NULL", const std::string& motivo = "x");

  // ================================================================ sales suites' shop
  // ---------------------------------------------------------------- through the commands

  // One more component of fixed combo `combo`: `cantidad` of `hijo` for each
  // combo, added to the combo's groups and components as they are
  // (guardar_combo_estructura saves the whole structure).
  void componente_nuevo(int64_t combo, int64_t hijo, double cantidad);
  // actualizar_producto: the product's record as obtener_producto reads it
  // with `cambios` merged, e.g. {{"stock_minimo", 5}} or {{"codigo", nullptr}}.
  void producto_actualizado(int64_t producto_id, const json& cambios);
  // A pack of a product holding `factor` units (guardar_presentaciones_producto,
  // the product's other packs kept). Its id.
  int64_t presentacion_nueva(int64_t producto_id, const std::string& nombre, double factor);
  // An establishment (crear_establecimiento) with a three-digit code. Its id.
  int64_t establecimiento_nuevo(const std::string& codigo, const std::string& nombre, bool activo = true);
  // The stock of a product in an establishment set by hand
  // (actualizar_stock_establecimiento): the product's total becomes what its
  // establishments hold, with an AJUSTE movement for the difference.
  void stock_en_establecimiento(int64_t producto_id, int64_t establecimiento_id, double stock, double minimo = 0);
  // A lot of `cantidad` units of a product's stock on hand expiring on `caduca`
  // (registrar_lote_caducidad without a purchase). Its id.
  int64_t lote_nuevo(int64_t producto_id, const std::string& caduca, double cantidad);
  // The expense of a supplier's invoice imported with one expense line
  // (importar_xml_compra, a new supplier): it carries the invoice's access
  // key and belongs to no cash session. Its id.
  int64_t gasto_de_factura_importada(const std::string& descripcion, double monto, const std::string& clave_acceso);
  // The `n`-th of a series of valid cédulas (province 17, check digit right),
  // for customers that crear_cliente accepts.
  static std::string cedula_valida(int64_t n);

  // ---------------------------------------------------------------- raw rows

  // A product's stock in an establishment as older versions wrote it: the row
  // alone, the product's total left as it was (actualizar_stock_establecimiento
  // now makes the total the establishments' sum), so part of the total was
  // never split by establishment.
  void stock_en_establecimiento_antiguo(int64_t producto_id, int64_t establecimiento_id, double stock,
                                        double minimo = 0);
};

}  // namespace pos::test

#include "ajustes/demo.hpp"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/ajustes.hpp"
#include "usuarios/usuarios.hpp"
#include "app/config_store.hpp"
#include "db/abrir_db.hpp"
#include "db/filas.hpp"
#include "reglas/numeracion.hpp"
#include "reglas/pin.hpp"
#include "sri/importes.hpp"
#include "util/credencial.hpp"
#include "util/money.hpp"
#include "util/registro.hpp"

namespace pos {

namespace {

#include "ajustes/demo_datos.inc"

// ---------------------------------------------------------------- the script

using Guion = std::map<std::string, std::vector<std::string>, std::less<>>;

// Splits the script into its sections and each section into statements.
Guion leer_guion(std::string_view texto) {
  Guion g;
  std::vector<std::string>* actual = nullptr;
  std::string sentencia;
  size_t pos = 0;
  while (pos < texto.size()) {
    size_t fin = texto.find('\n', pos);
    if (fin == std::string_view::npos) fin = texto.size();
    std::string_view linea = texto.substr(pos, fin - pos);
    pos = fin + 1;
    if (linea.starts_with("-- @")) {
      actual = &g[std::string(linea.substr(4))];
      continue;
    }
    if (sentencia.empty() && (linea.empty() || linea.starts_with("--"))) continue;
    if (!actual) throw std::logic_error("sentencia de demostración fuera de sección");
    sentencia.append(linea).push_back('\n');
    if (sqlite3_complete(sentencia.c_str())) {
      actual->push_back(std::move(sentencia));
      sentencia.clear();
    }
  }
  return g;
}

const std::vector<std::string>& seccion(std::string_view nombre) {
  static const Guion guion = leer_guion(kDemoDatos);
  auto it = guion.find(nombre);
  if (it == guion.end()) throw std::logic_error("sección de demostración desconocida: " + std::string(nombre));
  return it->second;
}

// How many parameters the statement takes (the highest ?N it names).
int parametros(Conn& c, const std::string& sql) {
  sqlite3_stmt* st = nullptr;
  int n = 0;
  if (sqlite3_prepare_v2(c.raw(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK && st) n = sqlite3_bind_parameter_count(st);
  sqlite3_finalize(st);
  return n;
}

// Runs one statement, giving it as many of `valores` (?1, ?2...) as it takes.
void ejecutar(Conn& c, const std::string& sql, std::initializer_list<int64_t> valores) {
  auto st = c.prepare(sql);
  int n = valores.size() ? parametros(c, sql) : 0;
  int i = 0;
  for (int64_t v : valores) {
    if (i >= n) break;
    st.bind(++i, v);
  }
  st.run();
}

// Every statement of the section must succeed: the first failure stops the
// activation with `prefijo` followed by the database's text.
void correr_o_detener(Conn& c, std::string_view nombre, const std::string& prefijo) {
  for (const auto& sql : seccion(nombre)) {
    try {
      ejecutar(c, sql, {});
    } catch (const DbError& e) {
      throw CommandError(prefijo + e.what());
    }
  }
}

// Each statement stands alone; a failing one is passed over.
void correr(Conn& c, std::string_view nombre, std::initializer_list<int64_t> valores = {}) {
  for (const auto& sql : seccion(nombre)) {
    try {
      ejecutar(c, sql, valores);
    } catch (const DbError&) {
    }
  }
}

// A document and the rows that hang on it: those rows take the document's new
// id and are written only when the document itself was.
void documento(Conn& c, std::string_view nombre) {
  const auto& s = seccion(nombre);
  int64_t id = 0;
  try {
    if (c.run(s.at(0)) == 0) return;
    id = c.last_insert_id();
  } catch (const DbError&) {
    return;
  }
  for (size_t i = 1; i < s.size(); ++i) {
    try {
      ejecutar(c, s[i], {id});
    } catch (const DbError&) {
    }
  }
}

// ---------------------------------------------------------------- computed steps

struct UsuarioDemo {
  const char* nombre;
  const char* rol;
  // Setting that holds the user's PIN; its default is used when the setting
  // is missing or not 4 to 6 digits.
  const ajustes::Ajuste<ajustes::Tipo::Texto>* pin;
  const char* error;  // prefix that stops the activation, or null when a failure is passed over
};

constexpr UsuarioDemo kUsuariosDemo[] = {
    {"Admin", "ADMIN", &ajustes::demo_pin_admin, "Error creando usuario admin: "},
    {"Cajero", "CAJERO", &ajustes::demo_pin_cajero, "Error creando usuario cajero: "},
    {"Técnico", "TECNICO", &ajustes::demo_pin_tecnico, nullptr},
    {"Cajero 2", "CAJERO", &ajustes::demo_pin_cajero_2, nullptr},
};

// `pin` when no user in service holds it, else the next PIN of the same
// length (wrapping round) that nobody holds. Sign-in takes the first user
// with a PIN, so a shared PIN would sign in someone else. Throws DbError.
std::string pin_libre(Conn& c, const std::string& pin) {
  int64_t tope = 1;
  for (size_t i = 0; i < pin.size(); ++i) tope *= 10;
  const int64_t base = std::stoll(pin);
  for (int64_t k = 0; k < tope; ++k) {
    std::string candidato = std::to_string((base + k) % tope);
    candidato.insert(0, pin.size() - candidato.size(), '0');
    if (!reglas::pin_en_uso(c, candidato, std::nullopt)) return candidato;
  }
  return pin;
}

// Each sample user gets the PIN of its setting (the shipped one when the
// setting is not a PIN), or a free one when that PIN is taken; the setting
// then holds the PIN the user really has, which the sign-in hint shows.
// Leaving demonstration mode removes these settings with the users.
void crear_usuarios(Conn& c) {
  for (const auto& u : kUsuariosDemo) {
    std::string pin;
    try {
      pin = (*u.pin)(c);
      if (!reglas::forma_de_pin(pin)) pin = std::string(u.pin->defecto);
      if (c.scalar_i64("SELECT id FROM usuarios WHERE nombre = ?1", u.nombre)) continue;  // an existing user stays
      pin = pin_libre(c, pin);
      auto cred = credencial_de_clave(pin);
      c.run("INSERT OR IGNORE INTO usuarios (nombre, pin_hash, pin_salt, rol, activo) VALUES (?1, ?2, ?3, ?4, 1)",
            u.nombre, cred.hash, cred.salt, u.rol);
    } catch (const DbError& e) {
      if (u.error) throw CommandError(std::string(u.error) + e.what());
      continue;
    }
    try {
      u.pin->poner(c, pin);
    } catch (const DbError&) {
      // Only the hint reads it; the user signs in with its PIN all the same.
    }
  }
}

// The wholesale list, reused when it exists; none when it cannot be made.
std::optional<int64_t> lista_mayorista(Conn& c) {
  try {
    if (auto id = c.scalar_i64("SELECT id FROM listas_precios WHERE nombre = 'Mayorista'")) return id;
  } catch (const DbError&) {
  }
  try {
    ejecutar(c, seccion("lista_mayorista").at(0), {});
    return c.last_insert_id();
  } catch (const DbError&) {
    return std::nullopt;
  }
}

// A product and one of its figures (price or stock).
struct CifraProducto {
  int64_t id{};
  double valor{};
  POS_RECORD(CifraProducto, POS_ALL, POS_REQ(id), POS_REQ(valor))
};

std::vector<std::pair<int64_t, double>> cifras(Stmt& st) {
  std::vector<std::pair<int64_t, double>> out;
  while (st.step()) {
    auto f = filas::leer<CifraProducto>(st, filas::Rigor::Libre);
    out.emplace_back(f.id, f.valor);
  }
  return out;
}

// Every active product, sample or not, gets 85% of its sale price in the
// wholesale list. A query that cannot be prepared stops the activation.
void precios_mayoristas(Conn& c, int64_t lista) {
  std::vector<std::pair<int64_t, double>> productos;
  {
    auto st = c.prepare("SELECT id, precio_venta AS valor FROM productos WHERE activo = 1");
    try {
      productos = cifras(st);
    } catch (const DbError&) {
    }
  }
  for (const auto& [id, precio] : productos) {
    try {
      c.run("INSERT OR IGNORE INTO precios_producto (lista_precio_id, producto_id, precio) VALUES (?1, ?2, ?3)", lista,
            id, round_cents(precio * 0.85));
    } catch (const DbError&) {
    }
  }
}

struct PrecioIva {
  double precio{};
  double iva{};
  POS_RECORD(PrecioIva, POS_ALL, POS_REQ(precio), POS_REQ(iva))
};

PrecioIva precio_de(Conn& c, int64_t producto, double precio_defecto) {
  try {
    auto st = c.prepare("SELECT precio_venta AS precio, iva_porcentaje AS iva FROM productos WHERE id = ?1");
    st.bind_all(producto);
    if (st.step()) return filas::leer<PrecioIva>(st, filas::Rigor::Libre);
  } catch (const DbError&) {
  }
  return {precio_defecto, 0.0};
}

double costo_de(Conn& c, int64_t producto, double costo_defecto) {
  try {
    if (auto v = c.scalar_num("SELECT precio_costo FROM productos WHERE id = ?1", producto)) return *v;
  } catch (const DbError&) {
  }
  return costo_defecto;
}

// One sales note of the sample week: day offset `d`, index `i` of that day.
// Amounts are the plain products of price and quantity, as sample data.
void venta_generada(Conn& c, int d, int i) {
  // Sample sales take the next number above every stored sales note and
  // leave the sequences alone: a real sale after them still numbers above.
  int64_t n = 1;
  try {
    n = numeracion::mayor_nota_venta(c) + 1;
  } catch (const DbError&) {
  }
  const std::string numero = numeracion::numero_de_secuencial("001", "001", "NOTA_VENTA", n);

  int64_t p1 = (d + i) % 12 + 1;
  int64_t p2 = (d + i + 3) % 12 + 1;
  double q1 = i + 1;
  double q2 = i % 2 == 0 ? 2 : 1;
  auto [precio1, iva1] = precio_de(c, p1, 2.0);
  auto [precio2, iva2] = precio_de(c, p2, 1.5);
  const char* forma_pago = i % 3 == 0 ? "TRANSFER" : "EFECTIVO";
  // The amounts as a sale of these lines stores them: bases to the cent and
  // each rate's VAT on its base.
  const double s1 = round_cents(precio1 * q1);
  const double s2 = round_cents(precio2 * q2);
  const double sin_iva = round_cents((iva1 > 0 ? 0 : s1) + (iva2 > 0 ? 0 : s2));
  const double con_iva = round_cents((iva1 > 0 ? s1 : 0) + (iva2 > 0 ? s2 : 0));
  const auto importes = importes_documento({{"", "", q1, precio1, 0, iva1}, {"", "", q2, precio2, 0, iva2}}, 0);
  const double iva = importes ? de_centavos(importes->iva) : 0;
  const double total = importes ? de_centavos(importes->total) : round_cents(sin_iva + con_iva);
  // The second modifier shifts "now" by hours and minutes: the sales of the
  // current day land later than the moment of activation.
  std::string dias = "-" + std::to_string(d) + " days";
  char hora[32];
  std::snprintf(hora, sizeof hora, "%02d:%s:00", 9 + 3 * i, i % 2 == 0 ? "15" : "45");

  int64_t venta = 0;
  try {
    c.run(R"(INSERT INTO ventas (numero, cliente_id, subtotal_sin_iva, subtotal_con_iva, descuento, iva, total,
                                 monto_recibido, cambio, forma_pago, tipo_documento, estado, estado_sri, usuario, fecha)
             VALUES (?1, 1, ?2, ?3, 0, ?4, ?5, ?5, 0, ?6, 'NOTA_VENTA', 'COMPLETADA', 'NO_APLICA', 'Admin',
                     datetime('now', 'localtime', ?7, ?8)))",
          numero, sin_iva, con_iva, iva, total, forma_pago, dias, hora);
    venta = c.last_insert_id();
  } catch (const DbError&) {
    return;
  }
  double costo1 = costo_de(c, p1, 1.0);
  double costo2 = costo_de(c, p2, 0.8);
  for (auto [p, q, precio, tasa, subtotal, costo] :
       {std::tuple{p1, q1, precio1, iva1, s1, costo1}, std::tuple{p2, q2, precio2, iva2, s2, costo2}}) {
    try {
      c.run(R"(INSERT INTO venta_detalles (venta_id, producto_id, cantidad, precio_unitario, descuento, iva_porcentaje,
                                           subtotal, precio_costo)
               VALUES (?1, ?2, ?3, ?4, 0, ?5, ?6, ?7))",
            venta, p, q, precio, tasa, subtotal, costo);
    } catch (const DbError&) {
    }
  }
  for (auto [p, q] : {std::pair{p1, q1}, std::pair{p2, q2}}) {
    try {
      c.run("UPDATE productos SET stock_actual = stock_actual - ?1 WHERE id = ?2", q, p);
    } catch (const DbError&) {
    }
  }
}

// A week of sales notes: two a day for six days, three today.
void ventas_de_la_semana(Conn& c) {
  for (int d = 6; d >= 0; --d)
    for (int i = 0; i < (d > 0 ? 2 : 3); ++i) venta_generada(c, d, i);
}

// Stock of every stocked product split between the first establishment (70%)
// and the branch (30%, rounded half away from zero); the product's own stock
// figure is not touched.
void repartir_stock(Conn& c, int64_t principal, int64_t sucursal) {
  std::vector<std::pair<int64_t, double>> productos;
  try {
    auto st = c.prepare(
        "SELECT id, stock_actual AS valor FROM productos WHERE activo = 1 AND es_servicio = 0 AND stock_actual > 0");
    productos = cifras(st);
  } catch (const DbError&) {
  }
  constexpr const char* kStock =
      "INSERT OR REPLACE INTO stock_establecimiento (producto_id, establecimiento_id, stock_actual, stock_minimo) "
      "VALUES (?1, ?2, ?3, ?4)";
  for (const auto& [id, stock] : productos) {
    double parte_sucursal = std::round(stock * 0.3);
    try {
      c.run(kStock, id, principal, stock - parte_sucursal, 5.0);
    } catch (const DbError&) {
    }
    try {
      c.run(kStock, id, sucursal, parte_sucursal, 3.0);
    } catch (const DbError&) {
    }
  }
}

// Drivers, the branch "002" with its till, its share of the stock and two transfers.
void sucursal(Conn& c) {
  correr(c, "sucursal");
  std::optional<int64_t> sucursal;
  try {
    sucursal = c.scalar_i64("SELECT id FROM establecimientos WHERE codigo = '002'");
  } catch (const DbError&) {
  }
  if (!sucursal) return;
  int64_t principal = 1;
  try {
    principal = c.scalar_i64("SELECT id FROM establecimientos ORDER BY id LIMIT 1").value_or(1);
  } catch (const DbError&) {
  }
  correr(c, "punto_sucursal", {principal, *sucursal});
  repartir_stock(c, principal, *sucursal);
  correr(c, "transferencias", {principal, *sucursal});
}

// ---------------------------------------------------------------- commands

// The sample shop's identity, written before anything else: the first failure
// stops the activation.
void ajustes_demo(Conn& c) {
  try {
    ajustes::nombre_negocio.poner(c, "Tienda El Bosque");
    ajustes::ruc.poner(c, "1790016919001");
    ajustes::direccion.poner(c, "Av. Amazonas N25-78, Quito, Ecuador");
    ajustes::telefono.poner(c, "+593 2 2345678");
    ajustes::regimen.poner(c, "RIMPE_EMPRENDEDOR");
    ajustes::sri_ambiente.poner(c, "pruebas");
    ajustes::sri_certificado_cargado.poner(c, true);
    ajustes::demo_activo.poner(c, true);
    ajustes::caducidad_dias_alerta.poner(c, 7);
    ajustes::auto_imprimir.poner(c, true);
  } catch (const DbError& e) {
    throw CommandError(std::string("Error configurando demo: ") + e.what());
  }
}

// The modules the sample shows, switched last; a switch whose row is missing
// stays missing, and a failing one is passed over.
void modulos_demo(Conn& c) {
  const std::pair<const ajustes::Ajuste<ajustes::Tipo::Booleano>*, bool> modulos[] = {
      {&ajustes::modulo_servicio_tecnico, true},
      {&ajustes::multi_almacen_activo, true},
      {&ajustes::modulo_caducidad, false},
      {&ajustes::modulo_series_activo, false},
  };
  for (const auto& [ajuste, valor] : modulos) {
    try {
      ajuste->cambiar(c, valor);
    } catch (const DbError&) {
    }
  }
}

// Whether the shop already holds its own business: a sale, a purchase or a
// product (a new installation has none of them). Leaving the demonstration
// empties those tables, so it may only start on a shop that has nothing to lose.
// What leaving demonstration mode empties (defined below).
extern const char* const kBorradoDemo[];
extern const size_t kTablasDemo;

// Whether the shop holds anything leaving demonstration mode would delete:
// every row a person entered (sales, products and purchases, but also
// customers, users besides the first administrator, bank accounts, cash
// sessions, expenses ...). What the installation itself creates (the final
// consumer, the first establishment, the default price list ...) is kept by
// the same conditions that keep it on leaving.
bool tiene_datos_del_negocio(Conn& c) {
  for (size_t i = 0; i < kTablasDemo; ++i) {
    std::string_view borrado = kBorradoDemo[i];
    constexpr std::string_view kDelete = "DELETE FROM ";
    if (!borrado.starts_with(kDelete)) continue;
    std::string resto(borrado.substr(kDelete.size()));
    // Units and document counters are seeded with the installation (more
    // than the exit keeps); they hold nothing a person entered.
    if (resto.starts_with("tipos_unidad") || resto.starts_with("secuenciales")) continue;
    // The first administrator is created with the installation.
    std::string sql = resto == "usuarios" ? "SELECT COUNT(*) > 1 FROM usuarios"
                                          : "SELECT EXISTS (SELECT 1 FROM " + resto + ")";
    try {
      if (c.scalar_i64(sql).value_or(0) != 0) return true;
    } catch (const DbError& e) {
      if (std::string(e.what()).find("no such table") == std::string::npos) throw;
    }
  }
  return false;
}

constexpr const char* kConDatosDelNegocio =
    "No se puede activar el modo demo: este negocio ya tiene datos registrados (ventas, productos, clientes, "
    "usuarios, cuentas bancarias, cajas, gastos u otros), y al salir del modo demo se borrarían. El modo demo solo "
    "se activa en una instalación nueva.";

// Writes the sample shop. The steps run one by one without a transaction;
// only the business identity, catalogue, customers, the first two users,
// the first bank accounts, suppliers and expenses stop the activation.
Result<std::nullptr_t> activar_demo(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  // A second activation only tops the sample up.
  if (!demo_activo(*c) && tiene_datos_del_negocio(*c)) return fail(TipoError::Conflicto, kConDatosDelNegocio);
  ajustes_demo(*c);
  correr_o_detener(*c, "categorias", "Error creando categorías: ");
  correr_o_detener(*c, "productos", "Error creando producto: ");
  correr_o_detener(*c, "clientes", "Error creando clientes: ");
  crear_usuarios(*c);
  correr_o_detener(*c, "bancos_iniciales", "Error creando banco: ");
  if (auto lista = lista_mayorista(*c)) {
    precios_mayoristas(*c, *lista);
    correr(*c, "clientes_mayoristas", {*lista});
  }
  correr(*c, "precios_lista_general");
  correr_o_detener(*c, "proveedores", "Error creando proveedores: ");
  correr_o_detener(*c, "gastos", "Error creando gastos: ");
  correr(*c, "caja");
  ventas_de_la_semana(*c);
  documento(*c, "compra CMP-000001");
  correr(*c, "contador_cotizaciones");
  for (auto d : {"documento COT-000001", "documento GR-000001", "documento GR-000002", "documento BR-000001"})
    documento(*c, d);
  correr(*c, "bancos_finales");
  correr(*c, "retiros");
  correr(*c, "nota_credito_1");
  documento(*c, "compra CMP-000002");
  correr(*c, "abono_cuenta_pagar_1");
  correr(*c, "cuenta_consumidor_final");
  correr(*c, "ordenes_servicio");
  sucursal(*c);
  correr(*c, "movimientos");
  for (auto d : {"documento NV-000050", "documento NV-000051", "documento NV-000052", "documento NV-000090",
                 "documento FAC-001-001-000000001", "compra CMP-000003", "compra CMP-000005"})
    documento(*c, d);
  correr(*c, "correos");
  documento(*c, "documento NV-000060");
  correr(*c, "orden_6");
  modulos_demo(*c);
  return nullptr;
}

Result<bool> es_demo(Context& ctx, SinArgs) {
  auto c = ctx.db->lectura();
  return demo_activo(*c);
}

// What leaving demonstration mode empties, in this order.
extern const char* const kBorradoDemo[] = {
    "DELETE FROM ordenes_servicio_imagenes",
    "DELETE FROM ordenes_servicio_movimientos",
    "DELETE FROM ordenes_servicio",
    "DELETE FROM lotes_caducidad",
    "DELETE FROM numeros_serie",
    "DELETE FROM producto_presentaciones",
    "DELETE FROM pagos_proveedor",
    "DELETE FROM cuentas_por_pagar",
    "DELETE FROM compra_detalles",
    "DELETE FROM compras",
    "DELETE FROM proveedores",
    "DELETE FROM retiros_caja",
    "DELETE FROM choferes",
    "DELETE FROM nota_credito_detalles",
    "DELETE FROM notas_credito",
    "DELETE FROM venta_detalles",
    "DELETE FROM ventas",
    "DELETE FROM movimientos_inventario",
    "DELETE FROM transferencias_stock",
    "DELETE FROM stock_establecimiento",
    "DELETE FROM precios_producto",
    "DELETE FROM productos",
    "DELETE FROM categorias",
    "DELETE FROM clientes WHERE id != 1",
    "DELETE FROM caja",
    "DELETE FROM gastos",
    "DELETE FROM usuarios",
    "DELETE FROM cuentas_por_cobrar",
    "DELETE FROM pagos_cuenta",
    "DELETE FROM cuentas_banco",
    "DELETE FROM email_log",
    "DELETE FROM puntos_emision WHERE establecimiento_id != 1",
    "DELETE FROM establecimientos WHERE id != 1",
    "DELETE FROM secuenciales WHERE tipo_documento NOT IN "
    "('NOTA_VENTA','FACTURA','FACTURA_PRUEBAS','NOTA_CREDITO','NOTA_CREDITO_PRUEBAS')",
    "DELETE FROM listas_precios WHERE es_default = 0",
    "DELETE FROM tipos_unidad WHERE id > 6",
    // The documents made while trying the sample go with it: their sales,
    // purchases and suppliers are gone.
    "DELETE FROM nota_debito_motivos",
    "DELETE FROM notas_debito",
    "DELETE FROM retencion_emitida_detalles",
    "DELETE FROM retenciones_emitidas",
    "DELETE FROM liquidacion_compra_detalles",
    "DELETE FROM liquidaciones_compra",
    "DELETE FROM retenciones_recibidas",
    "DELETE FROM compra_devolucion_detalles",
    "DELETE FROM compra_devoluciones",
    "DELETE FROM pagos_venta",
    "DELETE FROM venta_detalle_combo",
    "DELETE FROM caja_eventos",
    "DELETE FROM orden_servicio_items",
    "DELETE FROM st_abonos",
    "DELETE FROM email_doc_log",
};
extern const size_t kTablasDemo = std::size(kBorradoDemo);

// The business identity and module switches that take their defaults back.
constexpr const ajustes::Clave* kAjustesIniciales[] = {
    &ajustes::nombre_negocio,          &ajustes::ruc,
    &ajustes::direccion,               &ajustes::telefono,
    &ajustes::regimen,                 &ajustes::sri_certificado_cargado,
    &ajustes::sri_ambiente,            &ajustes::demo_activo,
    &ajustes::modulo_servicio_tecnico, &ajustes::modulo_caducidad,
    &ajustes::modulo_series_activo,    &ajustes::multi_almacen_activo,
};

std::string entre_comillas(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out.push_back('\\');
    out.push_back(ch);
  }
  return out + "\"";
}

// Empties the business tables (sample rows and whatever was entered since)
// and puts the identity back. The first administrator is created again at
// once, with the installation's PIN, so the shop can sign in without a
// restart; the caller, whose user is gone, is signed out.
Result<std::nullptr_t> salir_demo(Context& ctx, SinArgs) {
  auto c = ctx.db->lock();
  if (!demo_activo(*c)) return fail(TipoError::Invalido, "El modo demo no está activo");
  c->try_exec("PRAGMA foreign_keys = OFF");
  std::vector<std::string> avisos;
  for (const char* sql : kBorradoDemo) {
    try {
      c->exec(sql);
    } catch (const DbError& e) {
      std::string msg = e.what();
      if (msg.find("no such table") != std::string::npos) continue;
      avisos.push_back(std::string(sql) + ": " + msg);
    }
  }
  c->try_exec("PRAGMA foreign_keys = ON");
  if (!avisos.empty()) {
    std::string lista;
    for (const auto& a : avisos) lista += (lista.empty() ? "" : ", ") + entre_comillas(a);
    log_warn("Advertencias en salir_demo: [{}]", lista);
  }
  const auto pasar = [](auto&& paso) {
    try {
      paso();
    } catch (const DbError&) {
    }
  };
  for (const auto* ajuste : kAjustesIniciales) pasar([&] { ajuste->restablecer(*c); });
  // The purchase numbering starts again at 0.
  pasar([&] { ajustes::secuencial_compra.cambiar(*c, 0); });
  pasar([&] { ajustes::sesion_activa.borrar(*c); });
  // The sample users are gone, and with them the PINs the activation gave them.
  for (const auto& u : kUsuariosDemo) pasar([&] { u.pin->borrar(*c); });
  pasar([&] { ajustes::demo_activo.poner(*c, false); });
  crear_primer_admin(*c, reglas::pin_admin_inicial(std::nullopt, ctx.data_dir));
  ctx.sesion->set(std::nullopt);
  return nullptr;
}

}  // namespace

void register_demo(CommandRegistry& reg) {
  reg.add(Declaracion{"activar_demo", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), activar_demo);
  reg.add(Declaracion{"es_demo", Modo::Sync, Area::UsuariosYAjustes}.de_la_caja().libre("the sign-in screen shows whether this is a demonstration").solo_lectura(), es_demo);
  reg.add(Declaracion{"salir_demo", Modo::Sync, Area::UsuariosYAjustes}.solo_admin(), salir_demo);
}

}  // namespace pos

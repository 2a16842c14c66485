// Every command says what its caller needs, and the registry holds every
// caller to it: nobody signed in, a cashier without the command's
// permission, a cashier holding it, an administrator. What each command
// needs is written below from the screens' permissions (the permission that
// opens the screen whose data the command shows or changes); a declaration
// that says otherwise, or a command missing from the table, fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "movil/rutas.hpp"
#include "platform/retorno_oauth.hpp"
#include "platform/ui_host.hpp"
#include "red/servidor_lan.hpp"
#include "support/caja_de_red.hpp"
#include "support/fixture.hpp"
#include "util/http_client.hpp"

namespace pos::test {
namespace {

class AccesoComandos : public PosTest {
 protected:
  // A caller of this window with `sesion` (nobody when empty).
  Context con(std::optional<SesionActiva> sesion) {
    Context c = ctx_;
    c.sesion = std::make_shared<SesionState>();
    c.sesion->set(std::move(sesion));
    return c;
  }
  static SesionActiva cajero(const std::string& permisos = "{}") { return SesionActiva{5, "Caja", "CAJERO", permisos}; }
  static SesionActiva admin() { return SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"}; }

  static std::string permisos_de(const std::vector<std::string>& claves) {
    json p = json::object();
    for (const auto& k : claves) p[k] = true;
    return p.dump();
  }

  std::set<std::string> claves_de_permiso() {
    std::set<std::string> out;
    for (const auto& p : ok("obtener_permisos_disponibles")) out.insert(p.at(0).get<std::string>());
    return out;
  }
};

// The commands anyone may call, signed in or not: the sign-in screen's, and
// what a client till's own machine does before its user signs in on the
// server. Opening another one is a decision this list has to show.
const std::set<std::string> kAbiertos = {
    "iniciar_sesion",          "listar_usuarios_login",   "obtener_sesion_actual",
    "cerrar_sesion",           "es_demo",                 "obtener_config",
    "obtener_id_terminal",     "encolar_operacion",       "listar_cola_offline",
    "marcar_operacion_enviada", "marcar_operacion_error", "contar_cola_offline",
    "buscar_productos_offline", "guardar_secuenciales_reservados", "obtener_secuencial_offline",
    "sincronizar_cache_productos", "estado_secuenciales_offline", "reintentar_operacion_offline",
    "descartar_operacion_offline", "verificar_update_canal", "updater_check",
    "updater_download_and_install", "process_restart",         "enviar_al_servidor",
    "comandos_fuera_de_la_caja", "obtener_sesion_de_la_caja",
};

TEST_F(AccesoComandos, CadaDeclaracionDiceQueNecesitaQuienLlama) {
  const std::set<std::string> claves = claves_de_permiso();
  const std::string ts = reg_.typescript();
  std::set<std::string> abiertos;
  ASSERT_FALSE(reg_.names().empty());
  for (const auto& n : reg_.names()) {
    SCOPED_TRACE(n);
    const Necesidades* nec = reg_.necesidades(n);
    ASSERT_NE(nec, nullptr);
    EXPECT_NE(nec->acceso, Acceso::SinDeclarar);
    if (nec->acceso == Acceso::Libre) {
      abiertos.insert(n);
      EXPECT_FALSE(nec->motivo_libre.empty());
    }
    if (nec->acceso == Acceso::Permiso) {
      EXPECT_FALSE(nec->permisos.empty());
      for (const auto& p : nec->permisos) EXPECT_TRUE(claves.contains(p)) << "permiso desconocido " << p;
    }
    // The front end reads the same need from the generated client.
    const char* forma = nec->acceso == Acceso::Libre     ? "{ acceso: 'libre' }"
                        : nec->acceso == Acceso::Sesion  ? "{ acceso: 'sesion' }"
                        : nec->acceso == Acceso::Admin   ? "{ acceso: 'admin' }"
                                                         : "{ acceso: 'permiso', permisos: [";
    EXPECT_NE(ts.find("\n  " + n + ": " + forma), std::string::npos);
  }
  EXPECT_EQ(abiertos, kAbiertos);
  EXPECT_EQ(reg_.necesidades("no_existe"), nullptr);
}

// A refusal tells the person what they may not do in their words, never a
// permission key (before, creating a service order answered "Falta permiso:
// gestionar_servicio_tecnico"): walked over every declaration.
TEST_F(AccesoComandos, NingunRechazoMuestraUnaClaveDePermiso) {
  const std::set<std::string> claves = claves_de_permiso();
  for (const auto& n : reg_.names()) {
    SCOPED_TRACE(n);
    const Necesidades* nec = reg_.necesidades(n);
    ASSERT_NE(nec, nullptr);
    for (const auto& k : claves) {
      EXPECT_EQ(nec->sin_permiso.find(k), std::string::npos) << nec->sin_permiso;
      EXPECT_EQ(nec->sin_sesion.find(k), std::string::npos) << nec->sin_sesion;
    }
  }
}

// The needs chosen for the commands whose access the business fixes.
TEST_F(AccesoComandos, LasNecesidadesDecididasPorElNegocio) {
  struct Caso {
    const char* comando;
    Acceso acceso;
    std::vector<std::string> permisos;
  };
  const std::vector<Caso> casos = {
      // Purchases and what hangs on them: the purchases permission.
      {"registrar_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"anular_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"registrar_devolucion_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"importar_xml_compra", Acceso::Permiso, {"gestionar_compras"}},
      {"registrar_pago_proveedor", Acceso::Permiso, {"gestionar_compras"}},
      {"crear_proveedor", Acceso::Permiso, {"gestionar_compras"}},
      // A customer's withholding on a sale: whoever takes its payments, not purchases.
      {"registrar_retencion", Acceso::Permiso, {"cobra_caja"}},
      // Debit notes are the customers' documents, as credit notes.
      {"contabilidad_listar_notas_debito", Acceso::Permiso, {"crear_nota_credito"}},
      {"contabilidad_crear_nota_debito", Acceso::Permiso, {"crear_nota_credito"}},
      {"eliminar_retencion", Acceso::Permiso, {"gestionar_compras"}},
      // What is printed on every document, counters, the environment,
      // demonstration, backups and settings: the administrator.
      {"contabilidad_guardar_config", Acceso::Admin, {}},
      {"contabilidad_generar_ats", Acceso::Admin, {}},
      {"obtener_secuenciales", Acceso::Admin, {}},
      {"actualizar_secuencial", Acceso::Admin, {}},
      {"cambiar_ambiente_sri", Acceso::Admin, {}},
      {"activar_demo", Acceso::Admin, {}},
      {"salir_demo", Acceso::Admin, {}},
      {"crear_respaldo", Acceso::Admin, {}},
      {"restaurar_respaldo", Acceso::Admin, {}},
      {"guardar_config", Acceso::Admin, {}},
      // Every electronic document is issued by a signed-in user.
      {"emitir_factura_sri", Acceso::Sesion, {}},
      {"emitir_nota_credito_sri", Acceso::Sesion, {}},
      // The guides of the SRI are issued from the documents screen.
      {"emitir_guia_remision_sri", Acceso::Permiso, {"gestionar_compras"}},
      // Permissions that handlers used to check themselves.
      {"eliminar_producto", Acceso::Permiso, {"eliminar_productos"}},
      {"eliminar_categoria", Acceso::Permiso, {"eliminar_productos"}},
      {"anular_venta", Acceso::Permiso, {"crear_nota_credito", "anular_ventas"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    const Necesidades* nec = reg_.necesidades(c.comando);
    ASSERT_NE(nec, nullptr);
    EXPECT_EQ(nec->acceso, c.acceso);
    EXPECT_EQ(nec->permisos, c.permisos);
  }
}

// What a command needs, as its screen asks it.
struct Esperada {
  Acceso acceso;
  std::set<std::string> permisos;  // any one of them will do
};

// Command -> need, with its reason, written by hand from the screens that
// call each command and the permission each screen or action asks for, in
// tests/golden/acceso_comandos.tsv. The screens and who opens them: Inicio,
// Venta, Caja, Cobrar, Mesas and Cocina every signed-in user (Ventas shows
// a cashier the sales of their own session, the whole shop's to whoever may
// see reports); Notas de Entrega ver_guias; Productos gestionar_productos;
// Clientes gestionar_clientes; Inventario, Series and Caducidad
// gestionar_inventario; Compras, Pagar and Contabilidad gestionar_compras;
// Bancos ver_movimientos_bancarios; Gastos gestionar_gastos; Servicio
// gestionar_servicio_tecnico or ver_servicio_tecnico; Reportes ver_reportes;
// Configuración and Config Mesas the administrator.
struct FilaDeAcceso {
  Esperada esperada;
  std::string motivo;
};

const std::map<std::string, FilaDeAcceso>& tabla_de_acceso() {
  static const std::map<std::string, FilaDeAcceso> t = [] {
    std::map<std::string, FilaDeAcceso> out;
    std::ifstream f(std::string(POS_SOURCE_DIR) + "/tests/golden/acceso_comandos.tsv");
    std::string linea;
    while (std::getline(f, linea)) {
      if (linea.empty() || linea[0] == '#') continue;
      std::vector<std::string> c;
      std::stringstream ss(linea);
      for (std::string campo; std::getline(ss, campo, '\t');) c.push_back(campo);
      c.resize(4);
      const Acceso a = c[1] == "libre"   ? Acceso::Libre
                       : c[1] == "sesion" ? Acceso::Sesion
                       : c[1] == "admin"  ? Acceso::Admin
                       : c[1] == "permiso" ? Acceso::Permiso
                                          : Acceso::SinDeclarar;
      std::set<std::string> permisos;
      std::stringstream claves(c[2]);
      for (std::string k; std::getline(claves, k, ',');)
        if (!k.empty()) permisos.insert(k);
      out[c[0]] = {{a, std::move(permisos)}, c[3]};
    }
    return out;
  }();
  return t;
}

const std::map<std::string, Esperada>& necesidades_esperadas() {
  static const std::map<std::string, Esperada> t = [] {
    std::map<std::string, Esperada> out;
    for (const auto& [n, f] : tabla_de_acceso()) out[n] = f.esperada;
    return out;
  }();
  return t;
}

// Every row of the table says what the command needs and why.
TEST_F(AccesoComandos, CadaFilaDeLaTablaTieneSuMotivo) {
  ASSERT_FALSE(tabla_de_acceso().empty());
  for (const auto& [n, f] : tabla_de_acceso()) {
    SCOPED_TRACE(n);
    EXPECT_NE(f.esperada.acceso, Acceso::SinDeclarar);
    EXPECT_EQ(f.esperada.permisos.empty(), f.esperada.acceso != Acceso::Permiso);
    EXPECT_FALSE(f.motivo.empty());
  }
}

TEST_F(AccesoComandos, CadaComandoPideLoQuePideSuPantalla) {
  const auto& esperadas = necesidades_esperadas();
  std::set<std::string> registrados;
  for (const auto& n : reg_.names()) {
    SCOPED_TRACE(n);
    registrados.insert(n);
    auto it = esperadas.find(n);
    ASSERT_NE(it, esperadas.end()) << "comando sin necesidad escrita en la tabla";
    const Necesidades& nec = *reg_.necesidades(n);
    EXPECT_EQ(nec.acceso, it->second.acceso);
    EXPECT_EQ(std::set<std::string>(nec.permisos.begin(), nec.permisos.end()), it->second.permisos);
  }
  for (const auto& [n, e] : esperadas) EXPECT_TRUE(registrados.contains(n)) << "en la tabla pero no registrado: " << n;
}

// Over every command: nobody signed in, a cashier without the command's
// permission, a cashier holding it and an administrator, against the need
// the table above writes for it. The refusals come before the handler, so
// each is also tried for real: with any arguments the call is refused with
// the need's kind, or (arguments first) with an argument error, and never runs.
TEST_F(AccesoComandos, TablaDeAccesoSobreCadaComando) {
  const auto& esperadas = necesidades_esperadas();
  std::vector<std::string> todas_las_claves;
  for (const auto& k : claves_de_permiso()) todas_las_claves.push_back(k);
  for (const auto& [n, e] : esperadas) {
    SCOPED_TRACE(n);
    const Necesidades* nec = reg_.necesidades(n);
    ASSERT_NE(nec, nullptr);
    struct Quien {
      std::string quien;
      std::optional<SesionActiva> sesion;
      std::optional<TipoError> refusal;  // none: admitted
    };
    const bool abierto = e.acceso == Acceso::Libre;
    const bool pide_mas = e.acceso == Acceso::Permiso || e.acceso == Acceso::Admin;
    std::vector<Quien> llamantes = {
        {"sin sesión", std::nullopt, abierto ? std::nullopt : std::optional(TipoError::SinSesion)},
        {"cajero sin permisos", cajero(), pide_mas ? std::optional(TipoError::Prohibido) : std::nullopt},
        {"administrador", admin(), std::nullopt},
    };
    // Every key but the ones that open the command's screen is not enough.
    std::vector<std::string> otras;
    for (const auto& k : todas_las_claves)
      if (!e.permisos.contains(k)) otras.push_back(k);
    llamantes.push_back({"cajero con las demás claves", cajero(permisos_de(otras)),
                         pide_mas ? std::optional(TipoError::Prohibido) : std::nullopt});
    for (const auto& p : e.permisos) llamantes.push_back({"cajero con " + p, cajero(permisos_de({p})), std::nullopt});
    for (const auto& l : llamantes) {
      SCOPED_TRACE(l.quien);
      Context c = con(l.sesion);
      auto admitido = admitir_necesidades(*nec, c);
      if (!l.refusal) {
        EXPECT_TRUE(admitido.has_value()) << (admitido ? "" : admitido.error().texto());
        continue;
      }
      ASSERT_FALSE(admitido.has_value());
      EXPECT_EQ(admitido.error().tipo, *l.refusal);
      auto r = reg_.invoke(c, n, json::object());
      ASSERT_FALSE(r.has_value()) << r->dump();
      if (r.error().tipo == TipoError::Invalido)
        EXPECT_TRUE(r.error().texto().starts_with("Falta el campo «")) << r.error().texto();
      else
        EXPECT_EQ(r.error().tipo, *l.refusal) << r.error().texto();
    }
  }
}

// The sale screen and a till's copy of the catalogue find products for
// anyone signed in, with the cost only for whoever may see costs.
TEST_F(AccesoComandos, LaVentaNoMuestraElCostoSinVerCostos) {
  sql("INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('PAN1', 'Pan de yuca', 1.0, 0.45, 0, 10, 1)");
  struct Caso {
    const char* comando;
    json args;
    std::function<std::vector<double>(const json&)> costos;
  };
  // The cost of each PAN1 found; NaN where the reply leaves it out.
  const double kSinCosto = std::numeric_limits<double>::quiet_NaN();
  auto costo_de = [&](const json& p) { return p.contains("precio_costo") ? p.at("precio_costo").get<double>() : kSinCosto; };
  auto de_lista = [&](const json& l) {
    std::vector<double> out;
    for (const auto& p : l)
      if (p.value("codigo", json()) == "PAN1") out.push_back(costo_de(p));
    return out;
  };
  const std::vector<Caso> casos = {
      {"buscar_productos", {{"termino", "yuca"}}, de_lista},
      {"listar_productos", {{"soloActivos", true}}, de_lista},
      {"escanear_producto", {{"termino", "PAN1"}},
       [&](const json& r) {
         auto out = de_lista(r.at("resultados"));
         out.push_back(costo_de(r.at("exacto").at("producto")));
         return out;
       }},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    sesion_como(5, "Caja", "CAJERO");
    // A hidden cost is absent from the reply, never a 0 the screen would show.
    auto sin = c.costos(ok(c.comando, c.args));
    ASSERT_FALSE(sin.empty());
    for (double v : sin) EXPECT_TRUE(std::isnan(v)) << v;
    sesion_como(5, "Caja", "CAJERO", permisos_de({"ver_costos"}));
    for (double v : c.costos(ok(c.comando, c.args))) EXPECT_DOUBLE_EQ(v, 0.45);
  }
}

// Whoever manages products without seeing costs reads none, and saving
// what was read keeps the stored cost; a new product of theirs starts at 0.
TEST_F(AccesoComandos, QuienNoVeCostosNoLosLeeNiLosCambia) {
  const int64_t id = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('PAN1', 'Pan de yuca', 1.0, 0.45, 0, 10, 1) RETURNING id");
  sesion_como(5, "Catálogo", "CAJERO", permisos_de({"gestionar_productos"}));
  json p = ok("obtener_producto", {{"id", id}});
  EXPECT_FALSE(p.contains("precio_costo")) << p.dump();
  // The listing is kept while the loop reads into it.
  const json catalogo = ok("listar_productos_catalogo");
  ASSERT_FALSE(catalogo.empty());
  for (const auto& c : catalogo) EXPECT_FALSE(c.contains("precio_costo")) << c.dump();
  p["precio_venta"] = 1.25;
  ok("actualizar_producto", {{"producto", p}});
  ok("guardar_producto_completo", {{"producto", p}});
  p["precio_costo"] = 9;
  ok("actualizar_producto", {{"producto", p}});
  EXPECT_EQ(sql_text("SELECT precio_costo || '|' || precio_venta FROM productos WHERE id = " + std::to_string(id)),
            "0.45|1.25");
  json nuevo = p;
  nuevo.erase("id");
  nuevo["codigo"] = "PAN2";
  nuevo["codigo_barras"] = nullptr;
  const int64_t otro = ok("crear_producto", {{"producto", nuevo}}).get<int64_t>();
  EXPECT_EQ(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(otro)), 0);

  sesion_como(5, "Catálogo", "CAJERO", permisos_de({"gestionar_productos", "ver_costos"}));
  EXPECT_DOUBLE_EQ(ok("obtener_producto", {{"id", id}}).at("precio_costo").get<double>(), 0.45);
  p["precio_costo"] = 0.5;
  ok("actualizar_producto", {{"producto", p}});
  EXPECT_EQ(sql_num("SELECT precio_costo FROM productos WHERE id = " + std::to_string(id)), 0.5);
}

// At the till a cashier creates a customer or corrects its e-mail; credit,
// discount, category and price list are the customers screen's.
TEST_F(AccesoComandos, ElClienteDeLaVentaNoRecibeCreditoNiDescuento) {
  const int64_t categoria = sql_int(
      "INSERT INTO categorias_clientes (nombre, permite_credito, dias_credito, limite_credito, descuento_pct) "
      "VALUES ('VIP', 1, 365, 100000, 50) RETURNING id");
  const json base = {{"tipo_identificacion", "CEDULA"}, {"identificacion", "1710034065"}, {"nombre", "ANA"},
                     {"activo", true}};
  auto con = [&](json extra) {
    json c = base;
    for (auto& [k, v] : extra.items()) c[k] = v;
    return c;
  };
  const std::vector<json> pedidos_de_mas = {
      {{"limite_credito", 1e12}},  {{"descuento_pct", 100}}, {{"dias_credito", 365}},
      {{"permite_credito", true}}, {{"categoria_id", categoria}},
  };
  sesion_como(5, "Caja", "CAJERO");
  for (const auto& extra : pedidos_de_mas) {
    SCOPED_TRACE(extra.dump());
    auto r = invoke("crear_cliente", {{"cliente", con(extra)}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  }
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM clientes WHERE nombre = 'ANA'"), 0);
  const int64_t id = ok("crear_cliente", {{"cliente", base}}).get<int64_t>();
  const std::string condiciones = "SELECT COALESCE(categoria_id, 0) || '|' || permite_credito || '|' || dias_credito || "
                                  "'|' || limite_credito || '|' || descuento_pct FROM clientes WHERE id = " +
                                  std::to_string(id);
  const std::string al_crear = sql_text(condiciones);
  EXPECT_NE(al_crear.find("|"), std::string::npos);
  EXPECT_EQ(al_crear.find("1000000000000"), std::string::npos);

  // The sale screen sends the customer back as it read it, with a new e-mail.
  json leido = ok("buscar_clientes", {{"termino", "ANA"}}).at(0);
  leido["email"] = "ana@correo.ec";
  ok("actualizar_cliente", {{"cliente", leido}});
  EXPECT_EQ(sql_text("SELECT email FROM clientes WHERE id = " + std::to_string(id)), "ana@correo.ec");
  for (const auto& extra : pedidos_de_mas) {
    SCOPED_TRACE(extra.dump());
    json c = leido;
    for (auto& [k, v] : extra.items()) c[k] = v;
    auto r = invoke("actualizar_cliente", {{"cliente", c}});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  }
  EXPECT_EQ(sql_text(condiciones), al_crear);

  // Whoever manages customers sets them.
  sesion_como(6, "Gestor", "CAJERO", permisos_de({"gestionar_clientes"}));
  json c = leido;
  c["limite_credito"] = 500;
  c["dias_credito"] = 30;
  c["permite_credito"] = true;
  ok("actualizar_cliente", {{"cliente", c}});
  EXPECT_EQ(sql_text("SELECT permite_credito || '|' || dias_credito || '|' || limite_credito FROM clientes WHERE id = " +
                     std::to_string(id)),
            "1|30|500.0");
}

// A block of numbers is reserved only by a till of the network the server
// knows, for its own point, of sales notes only and no more than a till's
// block; asked again while the till has numbers left, it answers what is
// left. Reserving moves no counter: the numbers are set aside, and the
// window numbers around them. From this installation's window nobody
// reserves, the administrator neither: moving a counter is done in the
// sequence settings.
TEST_F(AccesoComandos, UnaCajaReservaSoloSuPropioBloque) {
  auto reserva = [](const char* tipo, int64_t cantidad, const char* pto = "002") {
    return json{{"establecimiento", "001"}, {"puntoEmision", pto}, {"tipoDocumento", tipo}, {"cantidad", cantidad}};
  };
  auto contadores = [this] {
    return sql_text("SELECT COALESCE(group_concat(punto_emision_codigo || tipo_documento || ':' || secuencial), '') "
                    "FROM secuenciales");
  };
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin);
    admin ? sesion_admin() : sesion_como(5, "Caja", "CAJERO");
    auto r = invoke("reservar_secuenciales", reserva("NOTA_VENTA", 50, "001"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
  }

  // A cashier without permissions signed in at a till numbering on 001-002:
  // nothing until an administrator signed in there once.
  sesion_como(5, "Caja", "CAJERO");
  auto caja = [this](const std::string& terminal) { return test::como_caja_de_red(ctx_, terminal); };
  Context una = caja("t:caja-una");
  const std::string al_principio = contadores();
  auto desconocida = reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50));
  ASSERT_FALSE(desconocida.has_value());
  EXPECT_EQ(desconocida.error().tipo, TipoError::Prohibido);
  test::dejar_entrar(reg_, una);
  const json bloque = {{"desde", 1}, {"hasta", 50}};
  for (int i = 0; i < 100; ++i) {
    auto r = reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50));
    ASSERT_TRUE(r.has_value()) << r.error();
    ASSERT_EQ(*r, bloque) << i;
  }
  EXPECT_EQ(contadores(), al_principio);
  struct Caso {
    json args;
    TipoError tipo;
  };
  const Caso casos[] = {
      {reserva("FACTURA", 1), TipoError::Invalido},
      {reserva("NOTA_CREDITO", 50), TipoError::Invalido},
      {reserva("NOTA_VENTA", 51), TipoError::Invalido},
      {reserva("NOTA_VENTA", 0), TipoError::Invalido},
      {reserva("NOTA_VENTA", 50, "001"), TipoError::Prohibido},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.args.dump());
    auto r = reg_.invoke(una, "reservar_secuenciales", k.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, k.tipo);
  }
  EXPECT_EQ(contadores(), al_principio);

  // Another till gets a block of its own, past the first.
  Context otra = caja("t:caja-otra");
  test::dejar_entrar(reg_, otra);
  EXPECT_EQ(*reg_.invoke(otra, "reservar_secuenciales", reserva("NOTA_VENTA", 50)), (json{{"desde", 51}, {"hasta", 100}}));

  // The till's sales take its numbers; once they are used up it may take
  // another block, past every block held.
  const int64_t p = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('P1', 'Pan', 1.0, 0.5, 0, 1000, 1) RETURNING id");
  const json venta = {{"venta",
                       {{"items", json::array({{{"producto_id", p}, {"cantidad", 1}, {"precio_unitario", 1.0},
                                                {"descuento", 0}, {"iva_porcentaje", 0}}})},
                        {"forma_pago", "EFECTIVO"},
                        {"monto_recibido", 1},
                        {"descuento", 0},
                        {"tipo_documento", "NOTA_VENTA"},
                        {"es_fiado", false}}}};
  sesion_admin();
  ASSERT_TRUE(reg_.invoke(una, "abrir_caja", {{"montoInicial", 0}}).has_value());
  for (int i = 1; i <= 49; ++i) {
    auto v = reg_.invoke(una, "registrar_venta", venta);
    ASSERT_TRUE(v.has_value()) << v.error();
    ASSERT_EQ((*v)["venta"]["numero"], fmt::format("NV-{:09}", i));
  }
  EXPECT_EQ(*reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50)), (json{{"desde", 50}, {"hasta", 50}}));
  ASSERT_TRUE(reg_.invoke(una, "registrar_venta", venta).has_value());
  auto nuevo = reg_.invoke(una, "reservar_secuenciales", reserva("NOTA_VENTA", 50));
  ASSERT_TRUE(nuevo.has_value()) << nuevo.error();
  EXPECT_EQ(*nuevo, (json{{"desde", 101}, {"hasta", 150}}));
  EXPECT_EQ(contadores(), al_principio);
}

// Purchases with nobody signed in were recorded under "ADMIN"; now they need
// a user holding the purchases permission and are recorded under that user.
TEST_F(AccesoComandos, LasComprasPidenElPermisoYQuedanANombreDelUsuario) {
  const int64_t p = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('P1', 'Pan', 1.0, 0.5, 0, 10, 1) RETURNING id");
  sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (1, '1790012344001', 'Molinos')");
  const json compra = {{"compra",
                        {{"proveedor_id", 1},
                         {"items", {{{"producto_id", p}, {"cantidad", 2}, {"precio_unitario", 0.5}, {"iva_porcentaje", 0}}}},
                         {"forma_pago", "EFECTIVO"},
                         {"es_credito", false}}}};

  sin_sesion();
  auto fuera = invoke("registrar_compra", compra);
  ASSERT_FALSE(fuera.has_value());
  EXPECT_EQ(fuera.error().tipo, TipoError::SinSesion);
  sesion_como(5, "Caja", "CAJERO");
  auto sin_permiso = invoke("registrar_compra", compra);
  ASSERT_FALSE(sin_permiso.has_value());
  EXPECT_EQ(sin_permiso.error().tipo, TipoError::Prohibido);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM compras"), 0);

  sesion_como(5, "Rosa", "CAJERO", R"({"gestionar_compras":true})");
  ok("registrar_compra", compra);
  EXPECT_EQ(sql_text("SELECT usuario FROM compras"), "Rosa");
}

// A missing permission is "forbidden" (403 on the network), also for the
// commands whose handlers used to check it themselves and answered "invalid".
TEST_F(AccesoComandos, ElPermisoQueFaltaEsProhibido) {
  const int64_t categoria = sql_int("INSERT INTO categorias (nombre) VALUES ('Bebidas') RETURNING id");
  const int64_t producto = sql_int("INSERT INTO productos (codigo, nombre) VALUES ('B1', 'Agua') RETURNING id");
  struct Caso {
    const char* comando;
    json args;
    std::string texto;
    std::string permiso_que_basta;
  };
  const std::vector<Caso> casos = {
      {"eliminar_producto", {{"id", producto}}, "No tiene permiso para eliminar productos.", "eliminar_productos"},
      {"eliminar_categoria", {{"id", categoria}}, "No tiene permiso para eliminar categorías.", "eliminar_productos"},
      {"anular_venta", {{"ventaId", 999}, {"motivo", "x"}}, "No tiene permisos para anular ventas", "anular_ventas"},
      {"anular_venta", {{"ventaId", 999}, {"motivo", "x"}}, "No tiene permisos para anular ventas", "crear_nota_credito"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.comando);
    sesion_como(5, "Caja", "CAJERO");
    auto r = invoke(c.comando, c.args);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Prohibido);
    EXPECT_EQ(r.error().texto(), c.texto);
    // Holding the key gets past the gate.
    sesion_como(5, "Caja", "CAJERO", permisos_de({c.permiso_que_basta}));
    auto con_permiso = invoke(c.comando, c.args);
    if (!con_permiso) {
      EXPECT_NE(con_permiso.error().tipo, TipoError::Prohibido) << con_permiso.error().texto();
    }
  }
}


// ---------------------------------------------------------------- routes

// Who knocks at a route: nobody (no key, no token), the holder of the route's
// credential with nobody signed in (the window's key; the network's token
// and a till's id), and the same with an administrator signed in.
enum class Llama { Nadie, ConCredencial, Administrador };

// A route and what each caller gets, written by hand from what the route is
// for: its status (kPasa: the door lets it through, whatever the handler
// then answers; kNoSeLlama: not called, with the reason).
constexpr int kPasa = 0;
constexpr int kNoSeLlama = -1;
struct RutaEsperada {
  const char* servidor;  // "ventana" (this machine's page) or "red" (the shop's network)
  const char* metodo;
  std::string patron;
  std::string camino;
  std::string cuerpo;
  std::map<Llama, int> estados;
  const char* motivo;
};

class AccesoRutas : public PosTest {
 protected:
  static constexpr const char* kToken = "token-de-la-red-de-acceso";
  static constexpr const char* kTerminal = "terminal-de-acceso-0000000";

  AccesoRutas() : ventana_(ctx_, reg_) {
    EXPECT_GT(ventana_.bind(0), 0);
    ventana_.serve_in_background();
    red_ = std::make_unique<ServidorLan>(ctx_, reg_, TokenRed::de_texto(kToken), ServidorLan::Opciones{});
    red_->montar(movil::crear_rutas_movil(*red_));
    auto pu = red_->escuchar("127.0.0.1", 0);
    EXPECT_TRUE(pu);
    puerto_red_ = pu.value_or(0);
    hilo_ = std::thread([this] { red_->servir(); });
  }
  ~AccesoRutas() override {
    red_->detener();
    if (hilo_.joinable()) hilo_.join();
    ventana_.stop();
  }

  int pedir(const RutaEsperada& r, Llama quien) {
    const bool ventana = std::string_view(r.servidor) == "ventana";
    const bool con = quien != Llama::Nadie;
    HttpPeticion p;
    p.metodo = std::string_view(r.metodo) == "*" ? "GET" : r.metodo;
    std::string camino = r.camino;
    if (ventana && con) camino += std::string(camino.find('?') == std::string::npos ? "?" : "&") + "k=" + ventana_.key();
    p.url = "http://127.0.0.1:" + std::to_string(ventana ? ventana_.port() : puerto_red_) + camino;
    p.cuerpo = r.cuerpo;
    p.cabeceras = {{"Content-Type", "application/json"}};
    if (ventana && con) {
      p.cabeceras.emplace_back("X-Pos-Key", ventana_.key());
      p.cabeceras.emplace_back("Origin", "http://127.0.0.1:" + std::to_string(ventana_.port()));
    }
    if (!ventana && con) {
      p.cabeceras.emplace_back("Authorization", std::string("Bearer ") + kToken);
      p.cabeceras.emplace_back("X-Pos-Terminal", kTerminal);
    }
    p.timeout_ms = 20000;
    auto res = http_request(p);
    EXPECT_TRUE(res.ok) << res.error;
    return static_cast<int>(res.estado);
  }

  UiHost ventana_;
  std::unique_ptr<ServidorLan> red_;
  std::thread hilo_;
  int puerto_red_ = 0;
};

// Every route of the window and of the shop's network (the phones' and the
// tills' included) has its callers written here, and each caller gets what
// the table says: a route mounted later without its row fails. The phones'
// routes, one by one and by permission, are test_movil_acceso's table; here
// their door (a phone's sign-in) is tried.
TEST_F(AccesoRutas, CadaRutaDeCadaServidorPorQuienLlama) {
  // A network command anyone may call: what gets past the tills' door.
  std::string libre_de_red;
  for (const auto& n : reg_.names())
    if (reg_.de_red(n) && reg_.necesidades(n)->acceso == Acceso::Libre) {
      libre_de_red = n;
      break;
    }
  ASSERT_FALSE(libre_de_red.empty());
  sesion_admin();
  ok("exportar_gastos_csv", {{"ruta", "gastos.csv"}, {"fechaInicio", "2026-01-01"}, {"fechaFin", "2026-12-31"}});
  sin_sesion();

  using enum Llama;
  const std::vector<RutaEsperada> rutas = {
      {"ventana", "POST", R"(/ipc/([A-Za-z0-9_]+))", "/ipc/obtener_config", "{}",
       {{Nadie, 403}, {ConCredencial, 200}},
       "los comandos de la página: la clave de la ventana, y luego lo que pide cada comando (acceso_comandos.tsv)"},
      {"ventana", "POST", "/subir", "/subir?nombre=lista.csv", "a;b",
       {{Nadie, 403}, {ConCredencial, 200}},
       "un archivo que la persona eligió en la página: solo con la clave de la ventana"},
      {"ventana", "GET", "/archivo", "/archivo?ruta=gastos.csv", "",
       {{Nadie, 403}, {ConCredencial, 403}, {Administrador, 200}},
       "un archivo generado: la clave de la ventana y un usuario a quien admite el comando que lo escribió"},
      {"ventana", "GET", "/events", "/events", "",
       {{Nadie, 403}, {ConCredencial, kNoSeLlama}},
       "los avisos de la página: solo con la clave (con ella el flujo queda abierto)"},
      {"ventana", "GET", std::string(RetornosOAuth::kRuta), std::string(RetornosOAuth::kRuta) + "?state=ajeno", "",
       {{Nadie, 400}},
       "el regreso del navegador desde una página de consentimiento: solo con el estado de una conexión iniciada aquí"},
      {"ventana", "GET", ".*", "/ventas", "",
       {{Nadie, kPasa}},
       "la página misma: abierta, no lleva datos de la tienda"},
      {"red", "GET", "/api/v1/ping", "/api/v1/ping", "",
       {{Nadie, 200}},
       "la caja que busca a su servidor: abierta, no dice nada de la tienda"},
      {"red", "POST", "/api/v1/invoke", "/api/v1/invoke", json{{"command", libre_de_red}, {"args", json::object()}}.dump(),
       {{Nadie, 401}, {ConCredencial, 200}},
       "las cajas de la red: el token de la red y el id de la caja, y luego lo que pide cada comando de red"},
      {"red", "*", "/api/v1/app/.*", "/api/v1/app/productos", "",
       {{Nadie, 401}},
       "los teléfonos: la sesión de un teléfono emparejado, y luego lo que pide cada ruta (test_movil_acceso)"},
  };

  std::set<std::pair<std::string, std::string>> escritas;
  for (const auto& r : rutas) escritas.insert({r.metodo, r.patron});
  for (const auto& [metodo, patron] : ventana_.rutas())
    EXPECT_TRUE(escritas.contains({metodo, patron})) << "ruta de la ventana sin fila: " << metodo << " " << patron;
  for (const auto& [metodo, patron] : red_->rutas())
    EXPECT_TRUE(escritas.contains({metodo, patron})) << "ruta de la red sin fila: " << metodo << " " << patron;

  for (const auto& r : rutas) {
    for (const auto& [quien, estado] : r.estados) {
      SCOPED_TRACE(std::string(r.servidor) + " " + r.metodo + " " + r.camino + " (" + r.motivo + ")");
      if (estado == kNoSeLlama) continue;
      if (quien == Administrador) sesion_admin();
      else sin_sesion();
      const int obtenido = pedir(r, quien);
      if (estado == kPasa) {
        EXPECT_LT(obtenido, 500);
        EXPECT_NE(obtenido, 401);
        EXPECT_NE(obtenido, 403);
      } else {
        EXPECT_EQ(obtenido, estado) << static_cast<int>(quien);
      }
    }
  }
}

}  // namespace
}  // namespace pos::test

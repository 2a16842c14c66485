// Every command says what its caller needs, and the registry holds every
// caller to it: nobody signed in, a cashier without the command's
// permission, a cashier holding it, an administrator. The table is built
// from the registry itself, so a command added later is covered by it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "support/fixture.hpp"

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
    "updater_download_and_install", "process_restart",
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
      {"registrar_retencion", Acceso::Permiso, {"gestionar_compras"}},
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
      {"emitir_guia_remision_sri", Acceso::Sesion, {}},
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

// Over every command: nobody signed in, a cashier without the command's
// permission, a cashier holding it and an administrator, against what the
// command declares. The refusals come before the handler, so each is also
// tried for real: with any arguments the call is refused with the need's
// kind, or (arguments first) with an argument error, and never runs.
TEST_F(AccesoComandos, TablaDeAccesoSobreCadaComando) {
  for (const auto& n : reg_.names()) {
    SCOPED_TRACE(n);
    const Necesidades& nec = *reg_.necesidades(n);
    struct Quien {
      const char* quien;
      std::optional<SesionActiva> sesion;
      std::optional<TipoError> refusal;  // none: admitted
    };
    const bool abierto = nec.acceso == Acceso::Libre;
    const bool pide_mas = nec.acceso == Acceso::Permiso || nec.acceso == Acceso::Admin;
    std::vector<Quien> llamantes = {
        {"sin sesión", std::nullopt, abierto ? std::nullopt : std::optional(TipoError::SinSesion)},
        {"cajero sin permisos", cajero(), pide_mas ? std::optional(TipoError::Prohibido) : std::nullopt},
        {"administrador", admin(), std::nullopt},
    };
    if (nec.acceso == Acceso::Permiso) {
      for (const auto& p : nec.permisos) llamantes.push_back({"cajero con el permiso", cajero(permisos_de({p})), std::nullopt});
    }
    for (const auto& l : llamantes) {
      SCOPED_TRACE(l.quien);
      Context c = con(l.sesion);
      auto admitido = admitir_necesidades(nec, c);
      if (!l.refusal) {
        EXPECT_TRUE(admitido.has_value()) << (admitido ? "" : admitido.error().texto());
        continue;
      }
      ASSERT_FALSE(admitido.has_value());
      EXPECT_EQ(admitido.error().tipo, *l.refusal);
      auto r = reg_.invoke(c, n, json::object());
      ASSERT_FALSE(r.has_value()) << r->dump();
      if (r.error().tipo == TipoError::Invalido)
        EXPECT_EQ(r.error().texto().rfind("invalid args", 0), 0u) << r.error().texto();
      else
        EXPECT_EQ(r.error().tipo, *l.refusal) << r.error().texto();
    }
  }
}

// Purchases with nobody signed in were recorded under "ADMIN"; now they need
// a user holding the purchases permission and are recorded under that user.
TEST_F(AccesoComandos, LasComprasPidenElPermisoYQuedanANombreDelUsuario) {
  const int64_t p = sql_int(
      "INSERT INTO productos (codigo, nombre, precio_venta, precio_costo, iva_porcentaje, stock_actual, activo) "
      "VALUES ('P1', 'Pan', 1.0, 0.5, 0, 10, 1) RETURNING id");
  sql("INSERT INTO proveedores (id, ruc, nombre) VALUES (1, '1790012345001', 'Molinos')");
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

}  // namespace
}  // namespace pos::test

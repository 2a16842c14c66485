// Technicians on their phones: the equipment pickers, the work list and an
// order's detail, intake, the change of state through the service area's one
// state machine (history rows under the phone's user), diagnosis and
// photographs with the area's bounds, and who may do each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ids.hpp"
#include "servicio_tecnico/ordenes.hpp"
#include "support/movil.hpp"
#include "support/planes_consulta.hpp"

namespace pos {
namespace {

using test::MovilTest;

using test::s;
// Builds the path of one order; `resto` must bring its own leading slash. ruta_orden(5, "/estado")
// gives "/api/v1/app/st/ordenes/5/estado", and with no `resto` the path is that of the order's
// detail.
std::string ruta_orden(int64_t id, const std::string& resto = "") {
  return "/api/v1/app/st/ordenes/" + s(id) + resto;
}

// The four keys intake requires. Tests copy this object and then change, add or erase a key, so a
// refusal can be put down to that one difference.
const json kOrdenMinima = {{"cliente_nombre", "Rosa Pérez"},
                           {"tipo_equipo", "Celular"},
                           {"equipo_descripcion", "Moto G"},
                           {"problema_reportado", "No carga"}};

// Google Test builds a new fixture for each test, so the technician signs in afresh every time.
// Several tests count whole tables (CuerposMalFormados expects exactly one order in all), so a
// test must start from a database without orders.
class MovilServicioTest : public MovilTest {
 protected:
  void SetUp() override {
    MovilTest::SetUp();
    // A technician signs in by a permission of the phone app; its role, not
    // a service permission, lets it work on orders.
    tecnico = telefono("Tito Técnico", R"({"recibir_abonos_st":true,"gestionar_servicio_tecnico":true})", "TECNICO");
    tecnico_id = id_de("Tito Técnico");
  }
  // A phone whose user has, once signed in, exactly `permisos` and `rol`
  // (the sign-in itself needs a permission of the app, and the users' screen
  // stores only upper-case roles).
  std::string telefono_como(const std::string& nombre, const std::string& permisos, const std::string& rol) {
    // Signs in first and rewrites the user's row afterwards, keeping the token already issued. The
    // tests that use it expect the new role and permissions to count at once, so they rest on the
    // server reading the row on later requests instead of what held at sign-in.
    const std::string t = telefono(nombre, R"({"vende_piso":true})");
    ajustar("usuarios", id_de(nombre), "rol = '" + rol + "', permisos = '" + permisos + "'");
    return t;
  }
  // Finds the user by name, so every phone opened within one test needs a name of its own.
  int64_t id_de(const std::string& nombre) {
    return sql_int("SELECT id FROM usuarios WHERE nombre = '" + nombre + "'");
  }
  // An order received at the desktop; `extra` adds or replaces fields.
  int64_t orden(const json& extra = json::object()) {
    json o = {{"equipo_descripcion", "Laptop Dell"}, {"problema_reportado", "No enciende"}, {"cliente_nombre", "Ana"}};
    // Assignment by key both adds and replaces: orden({{"tecnico_id", 5}}) sends the three default
    // fields plus the technician, while a `diagnostico` or `cliente_nombre` in `extra` wins over a
    // default of the same name.
    for (const auto& [k, v] : extra.items()) o[k] = v;
    return ok("crear_orden_servicio", {{"orden", o}}).get<int64_t>();
  }
  // Reads the row itself and not a reply of the phone's routes, so a route that answers "ok"
  // without writing is caught.
  std::string estado(int64_t id) { return sql_text("SELECT estado FROM ordenes_servicio WHERE id = " + s(id)); }
  // Counts the order's history rows. Receiving an order already writes one, so a fresh order gives
  // 1 and one change of state makes it 2.
  int64_t movimientos(int64_t id) {
    return sql_int("SELECT COUNT(*) FROM ordenes_servicio_movimientos WHERE orden_id = " + s(id));
  }
  std::string tecnico;
  int64_t tecnico_id = 0;
};

// ---------------------------------------------------------------- every route

// Each route's main path, then its refusals: no token, a caller without the
// service permissions, an order that does not exist.
TEST_F(MovilServicioTest, CadaRutaSuCaminoYSusRechazos) {
  const int64_t id = orden({{"tecnico_id", tecnico_id}});
  const std::string cajero = telefono("Caja Sin Permisos", R"({"vende_piso":true})");
  const std::string kFalta = "No tiene permiso para gestionar las órdenes de servicio técnico.";
  const std::string kSinLectura = "Sin permiso de servicio técnico";
  // The equipment pickers are the service screen's.
  const std::string kSinPermiso = "No tiene permiso para esta operación";
  struct Caso {
    std::string metodo, ruta;
    json cuerpo;
    std::string clave_respuesta;  // a key the success reply carries
    std::string rechazo_cajero;   // empty: any caller with a token is served
    bool lleva_orden;             // the path names an order
  };
  // The rows run in this order against one shared order. Intake adds a second order, and the
  // change of state leaves the first one in DIAGNOSTICANDO before the diagnosis and the photograph
  // are sent.
  const std::vector<Caso> casos = {
      {"GET", "/api/v1/app/st/tipos-equipo", nullptr, "tipos", kSinPermiso, false},
      {"GET", "/api/v1/app/st/marcas?tipo_id=1", nullptr, "marcas", kSinPermiso, false},
      {"GET", "/api/v1/app/st/modelos?marca_id=1", nullptr, "modelos", kSinPermiso, false},
      {"GET", "/api/v1/app/st/mis-ordenes", nullptr, "ordenes", kSinLectura, false},
      {"POST", "/api/v1/app/st/ordenes", kOrdenMinima, "numero", kFalta, false},
      {"GET", ruta_orden(id), nullptr, "orden", kSinLectura, true},
      {"POST", ruta_orden(id, "/estado"), {{"nuevo_estado", "DIAGNOSTICANDO"}}, "ok", kFalta, true},
      {"POST", ruta_orden(id, "/diagnostico"), {{"diagnostico", "Pin de carga"}}, "ok", kFalta, true},
      {"POST", ruta_orden(id, "/imagen"), {{"imagen_base64", "QUFB"}, {"tipo", "ANTES"}}, "id", kFalta, true},
  };
  // The path is a parameter apart from the case, so the same method and body can be sent again to
  // an order that does not exist. For GET the case's body is ignored.
  auto llamar = [&](const Caso& c, const std::string& ruta, test::Cabeceras cab) {
    if (c.metodo == "GET") return pedir("GET", ruta, "", cab);
    return post_json(ruta, c.cuerpo, cab);
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.metodo + " " + c.ruta);
    // The technician's accepted call comes first and is the one that writes. The refused calls
    // repeat the same request, so any write they let through shows up as an extra row in the
    // counts after the loop.
    auto r = llamar(c, c.ruta, bearer(tecnico));
    ASSERT_EQ(r.estado, 200) << r.cuerpo;
    json j = json::parse(r.cuerpo);
    EXPECT_EQ(j["ok"], true);
    EXPECT_TRUE(j.contains(c.clave_respuesta)) << r.cuerpo;

    auto sin = llamar(c, c.ruta, {});
    EXPECT_EQ(sin.estado, 401);
    EXPECT_EQ(json::parse(sin.cuerpo), json({{"ok", false}, {"error", "Falta header Authorization: Bearer <token>"}}));
    // This token has the form of a real one but belongs to no phone. It separates the refusal for
    // an unknown token from the one for a missing header; both are 401, with different texts.
    auto falso = llamar(c, c.ruta, bearer("00000000-0000-4000-8000-000000000000"));
    EXPECT_EQ(falso.estado, 401);
    EXPECT_EQ(error_de(falso), "Token inválido o revocado");

    auto ajeno = llamar(c, c.ruta, bearer(cajero));
    if (c.rechazo_cajero.empty()) {
      EXPECT_EQ(ajeno.estado, 200) << ajeno.cuerpo;
    } else {
      EXPECT_EQ(ajeno.estado, 403);
      EXPECT_EQ(error_de(ajeno), c.rechazo_cajero);
    }

    if (c.lleva_orden) {
      std::string ruta = c.ruta;
      // The search includes the slash so that it hits the order's own segment. With id 1, a bare
      // "1" would be found first in "/api/v1", whereas "/1" is found in "/ordenes/1/estado"; its
      // two characters become "/987654" and the rest of the path stays.
      ruta.replace(ruta.find("/" + s(id)), s(id).size() + 1, "/987654");
      auto nadie = llamar(c, ruta, bearer(tecnico));
      // An unknown order is not found on every route, by the one table of statuses.
      EXPECT_EQ(nadie.estado, 404) << nadie.cuerpo;
      EXPECT_EQ(json::parse(nadie.cuerpo), json({{"ok", false}, {"error", "Orden no encontrada"}}));
    }
  }
  // The refused calls wrote nothing: one change of state, one photograph,
  // two orders.
  EXPECT_EQ(movimientos(id), 2);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio_imagenes"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio"), 2);
  // The change of state sent to the unknown order must not leave a history row pointing at an
  // order that is not there.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio_movimientos WHERE orden_id = 987654"), 0);
}

// Malformed bodies are refused before the token is looked at; bodies that
// fit but lack what an order needs get the handler's own 400.
TEST_F(MovilServicioTest, CuerposMalFormados) {
  const int64_t id = orden();
  // Takes `base` by value, so kOrdenMinima is left as it was for the next case. A discarded
  // `valor` means erase the key; any other value, null included, is stored under it.
  auto con = [](json base, const char* clave, json valor) {
    if (valor.is_discarded()) base.erase(clave);
    else base[clave] = valor;
    return base;
  };
  // A discarded value is a marker that no real body can hold. Null would not do for this, since a
  // key sent as null and a key not sent are refused with different texts.
  const json quitar = json(json::value_t::discarded);
  struct Caso {
    std::string ruta;
    // The body is kept as raw text and not as a json value, because one of the cases is text that
    // cannot be parsed.
    std::string cuerpo;
    bool con_token;
    long estado;
    std::string texto;  // the start of the plain-text refusal, or the JSON error
  };
  const std::string orden_sin_nombre = con(kOrdenMinima, "cliente_nombre", quitar).dump();
  // The two rows sent without a token expect 400; if the token were checked before the body they
  // would get 401. The row for order 987654 has an empty picture, a wrong kind and an unknown
  // order at once, so its expected text shows which check comes first.
  const std::vector<Caso> casos = {
      {"/api/v1/app/st/ordenes", "{no es json", false, 400, "JSON inválido: el texto no se puede leer como JSON (línea 1, columna 3)"},
      {"/api/v1/app/st/ordenes", orden_sin_nombre, false, 400, "Falta el campo «cliente_nombre»"},
      {"/api/v1/app/st/ordenes", con(kOrdenMinima, "presupuesto", "diez").dump(), true, 400,
       "El campo «presupuesto» debe ser un número, no un texto"},
      {"/api/v1/app/st/ordenes", con(kOrdenMinima, "cliente_nombre", "   ").dump(), true, 400,
       "El nombre del cliente es obligatorio"},
      {"/api/v1/app/st/ordenes", con(kOrdenMinima, "equipo_descripcion", " ").dump(), true, 400,
       "La descripción del equipo es obligatoria"},
      {"/api/v1/app/st/ordenes", con(kOrdenMinima, "problema_reportado", "").dump(), true, 400,
       "El problema reportado es obligatorio"},
      {ruta_orden(id, "/estado"), "{}", true, 400, "Falta el campo «nuevo_estado»"},
      {ruta_orden(id, "/estado"), R"({"nuevo_estado":null})", true, 400, "El campo «nuevo_estado» debe ser un texto, no nulo"},
      {ruta_orden(id, "/diagnostico"), R"({"diagnostico":7})", true, 400, "El campo «diagnostico» debe ser un texto, no un número entero"},
      {ruta_orden(id, "/imagen"), R"({"imagen_base64":"QUFB"})", true, 400, "Falta el campo «tipo»"},
      {ruta_orden(id, "/imagen"), R"({"imagen_base64":"QUFB","tipo":"antes"})", true, 400,
       "Tipo inválido (use ANTES, DESPUES o GENERAL)"},
      {ruta_orden(id, "/imagen"), R"({"imagen_base64":"QUFB","tipo":"GENERAL "})", true, 400,
       "Tipo inválido (use ANTES, DESPUES o GENERAL)"},
      // The picture is looked at first, then its kind, then the order.
      {ruta_orden(987654, "/imagen"), R"({"imagen_base64":"","tipo":"OTRO"})", true, 400, "Imagen vacía"},
      {ruta_orden(id, "/imagen"), R"({"imagen_base64":"   ","tipo":"ANTES"})", true, 400, "Imagen vacía"},
      {"/api/v1/app/st/ordenes/abc/estado", R"({"nuevo_estado":"LISTO"})", true, 400, "El campo «id» debe ser un número entero, no un texto"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta + " " + c.cuerpo);
    test::Cabeceras cab = {{"Content-Type", "application/json"}};
    if (c.con_token) cab.emplace_back("Authorization", "Bearer " + tecnico);
    auto r = pedir("POST", c.ruta, c.cuerpo, cab);
    EXPECT_EQ(r.estado, c.estado) << r.cuerpo;
    // Parsing without exceptions turns a reply that is not JSON into a discarded value, so the
    // check below fails with the body printed instead of the test ending in a parse error.
    json j = json::parse(r.cuerpo, nullptr, false);
    // Every refusal is the phones' JSON body, in the reader's or the route's Spanish.
    ASSERT_TRUE(j.is_object()) << r.cuerpo;
    EXPECT_EQ(j["ok"], false);
    // The whole text must match, including the field name inside «» and the wording for the type
    // that was sent.
    EXPECT_EQ(j["error"], c.texto);
  }
  // The one order is the one received at the start, and its single history row is that of its
  // reception: none of the refused bodies stored anything.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio"), 1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio_imagenes"), 0);
  EXPECT_EQ(movimientos(id), 1);
}

// Who may read and who may change orders: administrators by their role,
// anyone else (a technician too) by the service permissions granted, as at
// the window.
TEST_F(MovilServicioTest, PermisosDeServicio) {
  const int64_t id = orden();
  struct Caso {
    std::string nombre, rol, permisos;
    bool lee, cambia;
  };
  // The role TECNICO alone opens nothing, and neither does a permission of the app such as
  // `recibir_abonos_st`. `ver_servicio_tecnico` reads without changing. The value 1 does not count
  // as granted, only a JSON true does, so Numerica is refused although the key is there.
  const std::vector<Caso> casos = {
      {"Admin Rol", "ADMIN", "{}", true, true},
      {"Tecnica", "TECNICO", "{}", false, false},
      {"Tecnico", "TECNICO", R"({"gestionar_servicio_tecnico":true})", true, true},
      {"Gestora", "CAJERO", R"({"gestionar_servicio_tecnico":true})", true, true},
      {"Mirona", "CAJERO", R"({"ver_servicio_tecnico":true})", true, false},
      {"Abonera", "CAJERO", R"({"recibir_abonos_st":true})", false, false},
      {"Numerica", "CAJERO", R"({"gestionar_servicio_tecnico":1})", false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string t = telefono_como(c.nombre, c.permisos, c.rol);
    EXPECT_EQ(get(t, "/api/v1/app/st/mis-ordenes").first, c.lee ? 200 : 403);
    EXPECT_EQ(get(t, ruta_orden(id)).first, c.lee ? 200 : 403);
    // Diagnosis is a write that can be repeated on the same order: it moves no state, so what one
    // user stored does not alter the result expected for the next.
    auto [e, r] = post(t, ruta_orden(id, "/diagnostico"), {{"observaciones", c.nombre}});
    EXPECT_EQ(e, c.cambia ? 200 : 403) << r.dump();
    if (!c.cambia) {
      EXPECT_EQ(r["error"], "No tiene permiso para gestionar las órdenes de servicio técnico.");
    }
  }
}

// ---------------------------------------------------------------- intake

TEST_F(MovilServicioTest, AltaDesdeElTelefono) {
  // Rosa has a phone number but no identification, and Juan has both. The cases below depend on
  // this to tell which of the sent data found the customer.
  const int64_t rosa = cliente_nuevo("Rosa Pérez", "", {{"telefono", "0991112222"}});
  const int64_t juan = cliente_nuevo("Juan Mora", "1710034065", {{"telefono", "0993334444"}});
  // Seeds the numbering. The order below must get OT-000122, one above 121; X-999 holds a larger
  // number but does not push the count to 1000.
  sql("INSERT INTO ordenes_servicio (numero, equipo_descripcion, problema_reportado) VALUES "
      "('OS-000120', 'a', 'b'), ('OT-000121', 'c', 'd'), ('X-999', 'e', 'f')");

  json cuerpo = kOrdenMinima;
  cuerpo["cliente_nombre"] = "  Rosa Pérez ";
  cuerpo["equipo_descripcion"] = " Moto G ";
  cuerpo["problema_reportado"] = " No carga  ";
  cuerpo["cliente_telefono"] = " 555 ";
  cuerpo["equipo_serie"] = " SN-1 ";
  cuerpo["presupuesto"] = 25.5;
  // A key the route does not know is ignored, not refused: the request still gets its 200.
  cuerpo["otra_clave"] = true;
  auto [e, r] = post(tecnico, "/api/v1/app/st/ordenes", cuerpo);
  ASSERT_EQ(e, 200) << r.dump();
  EXPECT_EQ(r["numero"], "OT-000122");
  std::vector<std::string> claves;
  for (const auto& [k, v] : r.items()) claves.push_back(k);
  // Compares the complete list of keys, so a field added to this reply, or sent in another order,
  // fails here.
  EXPECT_EQ(claves, (std::vector<std::string>{"id", "numero", "ok"}));
  const int64_t id = r["id"];
  // COALESCE writes a null as "<null>", which keeps a column that was never filled apart from one
  // holding an empty text. `c` goes into the statement as a column name.
  auto col = [&](const std::string& c) {
    return sql_text("SELECT COALESCE(" + c + ", '<null>') FROM ordenes_servicio WHERE id = " + s(id));
  };
  EXPECT_EQ(col("cliente_nombre"), "Rosa Pérez");
  EXPECT_EQ(col("equipo_descripcion"), "Moto G");
  EXPECT_EQ(col("problema_reportado"), "No carga");
  // The three required texts above are stored trimmed, while the optional ones keep their spaces
  // as sent. Trimming for the customer search is separate: "0993334444 " still finds Juan in the
  // cases below.
  EXPECT_EQ(col("cliente_telefono"), " 555 ");
  EXPECT_EQ(col("equipo_serie"), " SN-1 ");
  EXPECT_EQ(col("equipo_marca"), "<null>");
  EXPECT_EQ(col("estado"), "RECIBIDO");
  EXPECT_EQ(col("tecnico_nombre"), "Tito Técnico");
  // The body named no technician; the order is assigned to the user whose phone sent it, which is
  // also what puts it in that user's list.
  EXPECT_EQ(sql_int("SELECT tecnico_id FROM ordenes_servicio WHERE id = " + s(id)), tecnico_id);
  EXPECT_DOUBLE_EQ(sql_num("SELECT presupuesto FROM ordenes_servicio WHERE id = " + s(id)), 25.5);
  // The phone "555" matches nobody, and the name is not tried after it.
  EXPECT_EQ(col("cliente_id"), "<null>");
  // Its first history row is the phone's user's.
  EXPECT_EQ(sql_text("SELECT COALESCE(estado_anterior, '<null>') || '>' || estado_nuevo || '|' || observacion || '|' || "
                     "usuario FROM ordenes_servicio_movimientos WHERE orden_id = " + s(id)),
            "<null>>RECIBIDO|Creada desde app móvil|Tito Técnico");

  // The customer: by identification, else phone, else name (any case); only
  // the first of them that was sent is tried.
  struct Caso {
    json extra;
    std::optional<int64_t> cliente;
  };
  // Every body starts from kOrdenMinima, so the name Rosa Pérez is sent unless replaced. In the
  // second row the identification matches nobody; the phone would give Juan and the name Rosa, yet
  // the order stays without a customer. In the third the identification is blank, which counts as
  // not sent, so the phone is used.
  const std::vector<Caso> casos = {
      {{{"cliente_identificacion", " 1710034065 "}}, juan},
      {{{"cliente_identificacion", "0000000000"}, {"cliente_telefono", "0993334444"}}, std::nullopt},
      {{{"cliente_identificacion", "  "}, {"cliente_telefono", "0993334444 "}}, juan},
      {{{"cliente_telefono", "0991112222"}}, rosa},
      {{{"cliente_nombre", "ROSA PÉREZ"}}, std::nullopt},  // only ASCII letters fold
      {{{"cliente_nombre", "juan mora"}}, juan},
      {{{"cliente_nombre", "Nadie"}}, std::nullopt},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.extra.dump());
    json b = kOrdenMinima;
    for (const auto& [k, v] : c.extra.items()) b[k] = v;
    auto [ec, rc] = post(tecnico, "/api/v1/app/st/ordenes", b);
    ASSERT_EQ(ec, 200) << rc.dump();
    const std::string cid =
        sql_text("SELECT COALESCE(cliente_id, '<null>') FROM ordenes_servicio WHERE id = " + s(rc["id"].get<int64_t>()));
    EXPECT_EQ(cid, c.cliente ? s(*c.cliente) : "<null>");
  }

  // Only the four required keys: no optional texts, no estimate; the order is
  // in the technician's own list.
  auto [em, rm] = post(tecnico, "/api/v1/app/st/ordenes", {{"cliente_nombre", "Zoe"}, {"tipo_equipo", ""},
                                                          {"equipo_descripcion", "Radio"}, {"problema_reportado", "x"}});
  ASSERT_EQ(em, 200) << rm.dump();
  // The brackets make an empty text visible: "[]" shows that `tipo_equipo` was stored as empty. A
  // null would make the whole concatenation null.
  EXPECT_EQ(sql_text("SELECT '[' || tipo_equipo || ']' FROM ordenes_servicio WHERE id = " + s(rm["id"].get<int64_t>())),
            "[]");
  auto [el, lista] = get(tecnico, "/api/v1/app/st/mis-ordenes");
  ASSERT_EQ(el, 200);
  // All the orders assigned to this technician here are in RECIBIDO with no promised date, so the
  // newest one heads the list.
  EXPECT_EQ(lista["ordenes"][0]["id"], rm["id"]);
  EXPECT_EQ(lista["ordenes"][0]["presupuesto"], 0.0);
  EXPECT_TRUE(lista["ordenes"][0]["equipo_marca"].is_null());
}

TEST_F(MovilServicioTest, NumeroDeSieteCifras) {
  // Six digits are the least width of the number, not a limit: after 999999 comes 1000000, with
  // nothing cut off and no return to zero.
  sql("INSERT INTO ordenes_servicio (numero, equipo_descripcion, problema_reportado) VALUES ('OT-999999', 'a', 'b')");
  auto [e, r] = post(tecnico, "/api/v1/app/st/ordenes", kOrdenMinima);
  ASSERT_EQ(e, 200) << r.dump();
  EXPECT_EQ(r["numero"], "OT-1000000");
}

// ---------------------------------------------------------------- list and detail

TEST_F(MovilServicioTest, ListaEnOrdenDeTrabajoYAlcance) {
  // Mine, in an order that is not the working one.
  struct Fila {
    std::string estado;
    std::optional<std::string> promesa;
  };
  const std::vector<Fila> filas = {
      {"ENTREGADO", std::nullopt},     {"LISTO", std::nullopt},          {"RECIBIDO", std::nullopt},
      {"EN_REPARACION", std::nullopt}, {"EN_REPARACION", "2030-02-01"}, {"EN_REPARACION", "2030-01-15"},
      {"DIAGNOSTICANDO", std::nullopt}, {"ESPERANDO_REPUESTOS", std::nullopt}, {"CANCELADA", std::nullopt},
      {"GARANTIA", std::nullopt},
  };
  // ids[i] is the order made from filas[i], so the expected sequence below can be written as
  // positions in that table: ids[5] is the repair promised for 2030-01-15 and ids[4] the one for
  // 2030-02-01.
  std::vector<int64_t> ids;
  for (const auto& f : filas) {
    json extra = {{"tecnico_id", tecnico_id}, {"tecnico_nombre", "Tito Técnico"}};
    if (f.promesa) extra["fecha_promesa"] = *f.promesa;
    ids.push_back(orden(extra));
    // The state is written straight into the row because the phone's route refuses closed states
    // such as ENTREGADO and CANCELADA.
    ajustar("ordenes_servicio", ids.back(), "estado = '" + f.estado + "'");
  }
  // One order belongs to another technician and one to nobody. Both must be missing from the
  // technician's ten, and both are part of the twelve that whoever sees the whole workshop gets.
  const int64_t ajena = orden({{"tecnico_id", tecnico_id + 100}});
  const int64_t sin_tecnico = orden();

  auto [e, r] = get(tecnico, "/api/v1/app/st/mis-ordenes");
  ASSERT_EQ(e, 200) << r.dump();
  std::vector<int64_t> vistos;
  for (const auto& o : r["ordenes"]) vistos.push_back(o["id"]);
  // In repair (promised first, earliest first; then the newest), diagnosing,
  // waiting for parts, received, ready, then the rest newest first.
  EXPECT_EQ(vistos, (std::vector<int64_t>{ids[5], ids[4], ids[3], ids[6], ids[7], ids[2], ids[1], ids[9], ids[8],
                                          ids[0]}));
  EXPECT_EQ(r["total"], 10);
  EXPECT_EQ(r["solo_propias"], true);
  // Keys in ascending order, no photographs in the list.
  std::vector<std::string> claves;
  for (const auto& [k, v] : r["ordenes"][0].items()) claves.push_back(k);
  EXPECT_TRUE(std::is_sorted(claves.begin(), claves.end()));
  // Pins how many fields a listed order carries; a field added to or dropped from the list has to
  // be reflected here.
  EXPECT_EQ(claves.size(), 17u);

  // Who sees the whole workshop.
  struct Caso {
    std::string nombre, rol, permisos;
    size_t cuantas;
    bool solo_propias;
  };
  // Gestor and Vista may read, but no order is assigned to them, so they get an empty list with
  // `solo_propias` true and not a refusal. The role "Admin" in mixed case widens the list to all
  // twelve once a service permission lets the user in; on its own it does not, as the last check
  // shows.
  const std::vector<Caso> casos = {
      {"Coordinadora", "TECNICO", R"({"coordina_servicio_tecnico":true,"ver_servicio_tecnico":true})", 12, false},
      {"Jefa Admin", "ADMIN", "{}", 12, false},
      {"Admin Mixto", "Admin", R"({"ver_servicio_tecnico":true})", 12, false},
      {"Gestor", "CAJERO", R"({"gestionar_servicio_tecnico":true})", 0, true},
      {"Vista", "CAJERO", R"({"ver_servicio_tecnico":true})", 0, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto [ec, rc] = get(telefono_como(c.nombre, c.permisos, c.rol), "/api/v1/app/st/mis-ordenes");
    ASSERT_EQ(ec, 200) << rc.dump();
    EXPECT_EQ(rc["ordenes"].size(), c.cuantas);
    EXPECT_EQ(rc["total"], c.cuantas);
    EXPECT_EQ(rc["solo_propias"], c.solo_propias);
  }
  (void)ajena;
  (void)sin_tecnico;
  // Mixed-case "Admin" without the service permissions is refused.
  EXPECT_EQ(get(telefono_como("Admin Sin", R"({"vende_piso":true})", "Admin"), "/api/v1/app/st/mis-ordenes").first,
            403);
}

TEST_F(MovilServicioTest, LaListaLlevaQuinientasComoMucho) {
  // A recursive query makes 600 orders in one statement, OT-1 to OT-600, all for this technician
  // and all with the default state, so only their age decides their place.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
      "INSERT INTO ordenes_servicio (numero, equipo_descripcion, problema_reportado, tecnico_id) "
      "SELECT 'OT-' || i, 'e', 'p', " + s(tecnico_id) + " FROM n");
  auto [e, r] = get(tecnico, "/api/v1/app/st/mis-ordenes");
  ASSERT_EQ(e, 200);
  EXPECT_EQ(r["ordenes"].size(), 500u);
  // `total` is the number of orders sent, not the 600 that exist. The newest are kept: the list
  // starts at OT-600 and the hundred oldest fall outside it.
  EXPECT_EQ(r["total"], 500);
  EXPECT_EQ(r["ordenes"][0]["numero"], "OT-600");
}

// What a technician waits for reads through indexes on a busy workshop.
TEST_F(MovilServicioTest, ElTecnicoLeeSusOrdenesPorIndice) {
  // Spreads 300 orders over technicians 0 to 6, one in three LISTO and the others ENTREGADO, so
  // that the technician's own rows are a small share of the table.
  sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
      "INSERT INTO ordenes_servicio (numero, equipo_descripcion, problema_reportado, tecnico_id, estado) "
      "SELECT 'OT-' || i, 'e', 'p', i % 7, CASE i % 3 WHEN 0 THEN 'LISTO' ELSE 'ENTREGADO' END FROM n");
  const int64_t id = orden({{"tecnico_id", tecnico_id}});
  // Collects the SQL run while the three calls are made: the list, the detail and the adding of a
  // photograph, which also has to look at the order and its pictures.
  auto sentencias = test::sentencias_de(*ctx_.db, [&] {
    EXPECT_EQ(get(tecnico, "/api/v1/app/st/mis-ordenes").first, 200);
    EXPECT_EQ(get(tecnico, ruta_orden(id)).first, 200);
    EXPECT_EQ(post(tecnico, ruta_orden(id, "/imagen"), {{"imagen_base64", "QUFB"}, {"tipo", "ANTES"}}).first, 200);
  });
  // Guards against a test that passes by checking nothing: if no collected statement named the
  // orders' tables, the loop would skip them all and only this flag would tell.
  bool revisada = false;
  for (const auto& sentencia : sentencias) {
    // This is a search for part of the text, so statements on `ordenes_servicio_imagenes` are
    // looked at too.
    if (sentencia.find("ordenes_servicio") == std::string::npos) continue;
    revisada = true;
    const std::string plan = test::plan_de(*ctx_.db, sentencia);
    // A query plan names a table by its alias when the query gives it one, hence "o" beside the
    // full names.
    for (const char* tabla : {"o", "ordenes_servicio", "ordenes_servicio_imagenes"})
      EXPECT_FALSE(test::recorre_entera(plan, tabla)) << sentencia << "\n" << plan;
  }
  EXPECT_TRUE(revisada);
}

TEST_F(MovilServicioTest, DetalleConSusFotos) {
  // The order is assigned to another technician id on purpose: the detail is served all the same,
  // so the limit to one's own orders applies to the list and not to this route.
  const int64_t id = orden({{"equipo_marca", "Dell"}, {"accesorios", "Cargador"}, {"tecnico_id", tecnico_id + 50}});
  // Empties the three numbers directly in the row, so the zeros expected below have to come from
  // the reading side: a null amount or term reaches the phone as 0, whereas a null text such as
  // `diagnostico` stays null.
  sql("UPDATE ordenes_servicio SET presupuesto = NULL, monto_final = NULL, garantia_dias = NULL WHERE id = " + s(id));
  auto [e0, r0] = get(tecnico, ruta_orden(id));
  ASSERT_EQ(e0, 200) << r0.dump();
  // Read through a const reference, because looking up a missing key in a mutable json object
  // would add it and falsify the count of 23 fields taken further down.
  const json& o = r0["orden"];
  EXPECT_EQ(o["imagenes"], json::array());
  EXPECT_EQ(o["presupuesto"], 0.0);
  EXPECT_EQ(o["monto_final"], 0.0);
  EXPECT_EQ(o["garantia_dias"], 0);
  EXPECT_EQ(o["equipo_marca"], "Dell");
  EXPECT_EQ(o["accesorios"], "Cargador");
  EXPECT_TRUE(o["diagnostico"].is_null());
  EXPECT_EQ(o.size(), 23u);
  std::vector<std::string> claves;
  for (const auto& [k, v] : o.items()) claves.push_back(k);
  EXPECT_TRUE(std::is_sorted(claves.begin(), claves.end()));

  auto [ea, ra] = post(tecnico, ruta_orden(id, "/imagen"), {{"imagen_base64", "QUFB"}, {"tipo", "ANTES"}});
  // The second picture is not valid base64 and is accepted all the same: the text is stored and
  // returned as it came, without being decoded.
  auto [eb, rb] = post(tecnico, ruta_orden(id, "/imagen"),
                       {{"imagen_base64", "no es base64 !"}, {"tipo", "DESPUES"}, {"descripcion", "Pantalla"}});
  ASSERT_EQ(ea, 200) << ra.dump();
  ASSERT_EQ(eb, 200) << rb.dump();
  EXPECT_GT(rb["id"].get<int64_t>(), ra["id"].get<int64_t>());
  auto [e1, r1] = get(tecnico, ruta_orden(id));
  ASSERT_EQ(e1, 200);
  const json& imgs = r1["orden"]["imagenes"];
  ASSERT_EQ(imgs.size(), 2u);
  // Compares the whole object, so a picture carries exactly these four keys, with `descripcion`
  // null when none was sent. Pictures come back in the order they were added.
  EXPECT_EQ(imgs[0], json({{"descripcion", nullptr}, {"id", ra["id"]}, {"imagen_base64", "QUFB"}, {"tipo", "ANTES"}}));
  EXPECT_EQ(imgs[1]["imagen_base64"], "no es base64 !");
  EXPECT_EQ(imgs[1]["descripcion"], "Pantalla");
}

// ---------------------------------------------------------------- changes

// The change of state through the phone follows the area's one state
// machine; every change it makes leaves a history row under the phone's user.
TEST_F(MovilServicioTest, TablaDeEstados) {
  const std::vector<std::string> trabajo = {"RECIBIDO", "DIAGNOSTICANDO", "EN_REPARACION", "ESPERANDO_REPUESTOS",
                                            "LISTO", "GARANTIA"};
  const std::vector<std::string> cerrados = {"ENTREGADO", "ENTREGADO_PARCIAL", "CANCELADA", "CANCELADO"};
  std::vector<std::string> desde = trabajo;
  desde.insert(desde.end(), cerrados.begin(), cerrados.end());
  std::vector<std::string> hacia = desde;
  // These three serve only as targets, never as starting states: an empty text, a known state in
  // lower case and a name found in neither list. That makes 10 starting states by 13 targets, 130
  // pairs.
  for (const char* x : {"", "listo", "REPARADO"}) hacia.push_back(x);
  for (const auto& de : desde) {
    for (const auto& a : hacia) {
      SCOPED_TRACE(de + " -> " + a);
      // A new order for each pair keeps the history counts simple: one row from reception, and a
      // second one if the change is accepted.
      const int64_t id = orden();
      // Setting the state in the row leaves no history, so a refused change must still find
      // exactly one row, even when the order starts in a closed state.
      ajustar("ordenes_servicio", id, "estado = '" + de + "'");
      auto [e, r] = post(tecnico, ruta_orden(id, "/estado"), {{"nuevo_estado", a}, {"observacion", "nota"}});
      // The expectation comes from the area's own function, so a change to its working states
      // moves this test along with it. Both ends must be working states, and there is no exception
      // for equal ones: LISTO to LISTO also counts as a change and leaves its row.
      const bool permitido = servicio_tecnico::estado_de_trabajo(de) && servicio_tecnico::estado_de_trabajo(a);
      if (permitido) {
        ASSERT_EQ(e, 200) << r.dump();
        EXPECT_EQ(r, json({{"ok", true}}));
        EXPECT_EQ(estado(id), a);
        ASSERT_EQ(movimientos(id), 2);
        // The highest id is the row just written, after that of reception. Joining with || gives
        // null if any part is null, so a missing previous state, remark or user would fail the
        // comparison.
        EXPECT_EQ(sql_text("SELECT estado_anterior || '>' || estado_nuevo || '|' || observacion || '|' || usuario FROM "
                           "ordenes_servicio_movimientos WHERE orden_id = " + s(id) + " ORDER BY id DESC LIMIT 1"),
                  de + ">" + a + "|nota|Tito Técnico");
      } else {
        EXPECT_EQ(e, 400) << r.dump();
        EXPECT_EQ(r["ok"], false);
        EXPECT_FALSE(r["error"].get<std::string>().empty());
        EXPECT_EQ(estado(id), de);
        EXPECT_EQ(movimientos(id), 1);
      }
    }
  }
  // Without a remark the history row has none; delivery is not stamped.
  const int64_t id = orden();
  auto [e, r] = post(tecnico, ruta_orden(id, "/estado"), {{"nuevo_estado", "LISTO"}});
  ASSERT_EQ(e, 200) << r.dump();
  // The count covers both rows of the order, so exactly 1 also shows that the reception row does
  // carry a remark.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio_movimientos WHERE observacion IS NULL AND orden_id = " + s(id)),
            1);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ordenes_servicio WHERE fecha_entrega IS NULL AND id = " + s(id)), 1);
  // A closed state is reached only through its own flow.
  auto [ee, re] = post(tecnico, ruta_orden(id, "/estado"), {{"nuevo_estado", "ENTREGADO"}});
  EXPECT_EQ(ee, 400);
  EXPECT_EQ(re["error"], "Para llegar al estado ENTREGADO use el flujo correspondiente (Cobrar / Cancelar orden), no "
                         "el cambio manual de estado.");
}

TEST_F(MovilServicioTest, Diagnostico) {
  const int64_t id = orden({{"diagnostico", "D0"}, {"trabajo_realizado", "T0"}, {"observaciones", "O0"}});
  // Joins the three texts in one string so that each case checks the fields it sent and the ones
  // it must leave alone. COALESCE is needed because a single null would make the whole string
  // null.
  auto tres = [&] {
    return sql_text("SELECT COALESCE(diagnostico, '<null>') || '|' || COALESCE(trabajo_realizado, '<null>') || '|' || "
                    "COALESCE(observaciones, '<null>') FROM ordenes_servicio WHERE id = " + s(id));
  };
  struct Caso {
    json cuerpo;
    std::string queda;
  };
  // The cases build on one another over the same order: the O1 stored by the second is still there
  // in the third. A key that is absent or null leaves its field alone, while an empty text
  // replaces it, so the third case turns D0 into an empty diagnosis.
  const std::vector<Caso> casos = {
      {json::object(), "D0|T0|O0"},
      {{{"diagnostico", nullptr}, {"observaciones", "O1"}}, "D0|T0|O1"},
      {{{"diagnostico", ""}}, "|T0|O1"},
      {{{"diagnostico", "Placa"}, {"trabajo_realizado", "Cambio de pin"}, {"observaciones", ""}}, "Placa|Cambio de pin|"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.cuerpo.dump());
    auto [e, r] = post(tecnico, ruta_orden(id, "/diagnostico"), c.cuerpo);
    ASSERT_EQ(e, 200) << r.dump();
    EXPECT_EQ(r, json({{"ok", true}}));
    EXPECT_EQ(tres(), c.queda);
  }
  // An order that does not exist is said so, and nothing is written.
  auto [en, rn] = post(tecnico, ruta_orden(987654, "/diagnostico"), {{"diagnostico", "x"}});
  EXPECT_EQ(en, 404);
  EXPECT_EQ(rn["error"], "Orden no encontrada");
}

// Photographs are bounded as the area bounds them: in number per order, and
// in size by the request's limit before the handler runs.
TEST_F(MovilServicioTest, LimitesDeLasFotos) {
  const int64_t id = orden();
  std::vector<int64_t> ids;
  // Fills the order up to the area's own constant, and every one of these pictures must be
  // accepted; the next one is the first to be refused.
  for (size_t i = 0; i < servicio_tecnico::kMaxImagenesPorOrden; ++i) {
    auto [e, r] = post(tecnico, ruta_orden(id, "/imagen"), {{"imagen_base64", "QUFB"}, {"tipo", "GENERAL"}});
    ASSERT_EQ(e, 200) << r.dump();
    ids.push_back(r["id"]);
  }
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  auto [e, r] = post(tecnico, ruta_orden(id, "/imagen"), {{"imagen_base64", "QUFB"}, {"tipo", "GENERAL"}});
  EXPECT_EQ(e, 400);
  // The text spells out the 30, so a change to kMaxImagenesPorOrden also means changing this line.
  EXPECT_EQ(r["error"], "La orden ya tiene 30 imágenes, el máximo. Elimine alguna antes de agregar otra.");

  // A second order is needed because the first is full: there, a picture that fits would be
  // refused for the number of photographs and the size would never be tested.
  const int64_t otra = orden();
  // The picture alone is 3 * 1024 * 1024 = 3145728 characters, beyond what a request may carry.
  // The reply is 413 with a text of its own, unlike the 400 given for too many pictures.
  const std::string grande = "{\"imagen_base64\":\"" + std::string(3 * 1024 * 1024, 'A') + "\",\"tipo\":\"ANTES\"}";
  auto g = pedir("POST", ruta_orden(otra, "/imagen"), grande,
                 {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + tecnico}});
  EXPECT_EQ(g.estado, 413);
  EXPECT_EQ(json::parse(g.cuerpo, nullptr, false).value("error", ""), "El cuerpo de la petición es demasiado grande");
  // Just under the request's limit the picture is stored whole.
  const std::string cabe(2 * 1024 * 1024 - 100, 'B');
  // The picture has 2097152 - 100 = 2097052 characters. The JSON around it takes about 35 more, so
  // the spare hundred keeps the whole body under 2 MiB.
  auto [ec, rc] = post(tecnico, ruta_orden(otra, "/imagen"), {{"imagen_base64", cabe}, {"tipo", "ANTES"}});
  ASSERT_EQ(ec, 200) << rc.dump();
  // Compares the stored length with the one sent, since a picture cut short would still have
  // answered 200.
  EXPECT_EQ(sql_int("SELECT LENGTH(imagen_base64) FROM ordenes_servicio_imagenes WHERE id = " + s(rc["id"].get<int64_t>())),
            static_cast<int64_t>(cabe.size()));
}

// ---------------------------------------------------------------- equipment catalogue

TEST_F(MovilServicioTest, CatalogoDeEquipos) {
  auto tipo = [&](const std::string& nombre, int orden_lista) {
    return ok("st_crear_tipo_equipo", {{"tipo", {{"nombre", nombre}, {"orden", orden_lista}}}}).get<int64_t>();
  };
  // ZZ is created before AA with the same list order, so only the name can put AA first in the
  // reply. The negative order places both ahead of the types that have zero or more.
  const int64_t zz = tipo("ZZ Dron", -5);
  const int64_t aa = tipo("AA Dron", -5);
  const int64_t apagado = tipo("Apagado", -9);
  // With -9 this type would head the list if it were still shown, so its absence is due to being
  // switched off and not to its place.
  ajustar("st_tipos_equipo", apagado, "activo = 0");
  // The brands hang from the switched-off type, and Beta is created before Alfa. The cases below
  // therefore show that brands are listed by name and that a type being off does not hide them.
  const int64_t mb = ok("st_crear_marca", {{"marca", {{"tipo_equipo_id", apagado}, {"nombre", "Beta"}}}}).get<int64_t>();
  ok("st_crear_marca", {{"marca", {{"tipo_equipo_id", apagado}, {"nombre", "Alfa"}}}});
  const int64_t off = ok("st_crear_marca", {{"marca", {{"tipo_equipo_id", apagado}, {"nombre", "Off"}}}}).get<int64_t>();
  // Switching off a brand removes it from its type's list, but its models can still be read by the
  // brand's id, as the case "De marca apagada" expects.
  ajustar("st_marcas", off, "activo = 0");
  ok("st_crear_modelo", {{"modelo", {{"marca_id", mb}, {"nombre", "M2"}}}});
  ok("st_crear_modelo", {{"modelo", {{"marca_id", mb}, {"nombre", "M1"}}}});
  ok("st_crear_modelo", {{"modelo", {{"marca_id", off}, {"nombre", "De marca apagada"}}}});

  // Whoever may open the service screen reads the pickers.
  const std::string cualquiera = telefono_como("Solo Ver", R"({"ver_servicio_tecnico":true})", "CAJERO");
  auto [et, rt] = get(cualquiera, "/api/v1/app/st/tipos-equipo");
  ASSERT_EQ(et, 200) << rt.dump();
  // At least two, not exactly two, because the catalogue may hold other types besides those made
  // here.
  ASSERT_GE(rt["tipos"].size(), 2u);
  // No icon was given when the type was created, so the one expected here is filled in by the
  // application. The comparison is of the whole object: three keys and no more.
  EXPECT_EQ(rt["tipos"][0], json({{"icono", "\xF0\x9F\x94\xA7"}, {"id", aa}, {"nombre", "AA Dron"}}));
  EXPECT_EQ(rt["tipos"][1]["id"], zz);
  for (const auto& t : rt["tipos"]) EXPECT_NE(t["id"], apagado);

  auto nombres = [](const json& l) {
    std::vector<std::string> out;
    for (const auto& x : l) out.push_back(x["nombre"]);
    return out;
  };
  using V = std::vector<std::string>;
  struct Caso {
    std::string ruta, clave;
    V nombres;
  };
  // An id that cannot be read is not an error: the reply is 200 with an empty list. "%2B" arrives
  // as a plus sign and is accepted before the digits, while a leading space or a trailing letter
  // spoils the number. The last value has twenty digits, beyond the 9223372036854775807 that 64
  // bits hold, and also gives an empty list.
  const std::vector<Caso> casos = {
      {"/api/v1/app/st/marcas?tipo_id=" + s(apagado), "marcas", V{"Alfa", "Beta"}},
      {"/api/v1/app/st/marcas?tipo_id=%2B" + s(apagado), "marcas", V{"Alfa", "Beta"}},
      {"/api/v1/app/st/marcas?tipo_id=%20" + s(apagado), "marcas", V{}},
      {"/api/v1/app/st/marcas?tipo_id=" + s(apagado) + "x", "marcas", V{}},
      {"/api/v1/app/st/marcas?tipo_id=abc", "marcas", V{}},
      {"/api/v1/app/st/marcas?tipo_id=", "marcas", V{}},
      {"/api/v1/app/st/marcas", "marcas", V{}},
      {"/api/v1/app/st/marcas?tipo_id=-" + s(apagado), "marcas", V{}},
      {"/api/v1/app/st/modelos?marca_id=" + s(mb) + "&otra=1", "modelos", V{"M1", "M2"}},
      {"/api/v1/app/st/modelos?marca_id=" + s(off), "modelos", V{"De marca apagada"}},
      {"/api/v1/app/st/modelos?marca_id=99999999999999999999", "modelos", V{}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.ruta);
    auto [e, r] = get(cualquiera, c.ruta);
    ASSERT_EQ(e, 200) << r.dump();
    EXPECT_EQ(r["ok"], true);
    EXPECT_EQ(nombres(r[c.clave]), c.nombres);
    // A brand or a model is sent with two keys only, so a further column added to these replies
    // fails here.
    for (const auto& x : r[c.clave]) EXPECT_EQ(x.size(), 2u);
  }
}

}  // namespace
}  // namespace pos

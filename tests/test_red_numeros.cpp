// The shop's sales notes are one series, whoever sells: the window, a till
// of the network by its page or by its own back end. A till's block of
// numbers is set aside for it, never taken from the window's count: the
// window numbers around it, the till's sales take it, and what the till
// leaves unused goes back to be taken next, so the series keeps no gap. A
// till reserves only once the server knows it, and a person holds a bounded
// count of numbers, whatever terminal ids are sent. The server and the till
// each have their own database, as on two machines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "support/servidor_y_caja.hpp"

namespace pos {
namespace {

constexpr const char* kTokenNumeros = "tok-numeros-7788";
constexpr const char* kCajaQueNumera = "0011223344556677889900aabbccddee";

class RedNumerosTest : public test::ServidorYCajaTest {
 protected:
  RedNumerosTest() : ServidorYCajaTest(kTokenNumeros, kCajaQueNumera) {}

  static json reserva(const char* pto = "002") {
    return {{"establecimiento", "001"}, {"puntoEmision", pto}, {"tipoDocumento", "NOTA_VENTA"}, {"cantidad", 50}};
  }

  // The number of the sale the reply holds, as its number in the series.
  static int64_t numero_de(const json& respuesta) {
    const json& r = respuesta.contains("ok") ? respuesta["data"] : respuesta;
    const std::string numero = r["venta"]["numero"].get<std::string>();
    EXPECT_TRUE(numero.starts_with("NV-")) << numero;
    return std::stoll(numero.substr(3));
  }
  int64_t venta_en_la_ventana() { return numero_de(ok("registrar_venta", {{"venta", un_pan()}})); }
  // The next sales-note number the window's sequence settings show.
  int64_t proximo_de_la_ventana() { return ok("obtener_secuenciales")["001_001_NOTA_VENTA_secuencial"].get<int64_t>(); }
  json un_pan() const { return pedido(json::array({linea(pan_, 1, 1)}), "EFECTIVO", 1); }

  // The numbers of the series, from 1 to the highest stored, that no sale
  // holds and that are not set aside for a till (its block's numbers left)
  // nor given back to be taken next: a gap.
  std::string huecos() {
    return sql_text(R"(WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n
                         WHERE x < (SELECT MAX(CAST(SUBSTR(numero, 4) AS INTEGER)) FROM ventas WHERE numero LIKE 'NV-%'))
                       SELECT COALESCE(group_concat(x), '') FROM n
                       WHERE x NOT IN (SELECT CAST(SUBSTR(numero, 4) AS INTEGER) FROM ventas WHERE numero LIKE 'NV-%')
                         AND x NOT IN (SELECT numero FROM pos_numeros_devueltos)
                         AND NOT EXISTS (SELECT 1 FROM pos_bloques_de_numeros WHERE x BETWEEN siguiente AND hasta))");
  }
  std::string contadores() {
    return sql_text("SELECT COALESCE(group_concat(punto_emision_codigo || ':' || secuencial), '') FROM secuenciales "
                    "WHERE tipo_documento = 'NOTA_VENTA'");
  }

  int64_t pan_ = 0;
};

// The window sells, a till reserves its block and sells by its page and by
// its own back end: the till's sales take its block, the window's next sale
// lands past it (never inside), and what the block left unused is taken by
// the window's next sales once the till signs out or its block lapses: no
// number of the series is skipped, none is given twice, and no counter moved
// for the block. Before, the till's block moved its point's counter, its
// sales were numbered past the block and the window's after them, so the
// block's numbers were skipped.
TEST_F(RedNumerosTest, LaVentanaNumeraSinHuecosAlrededorDelBloqueDeLaCaja) {
  pan_ = producto_nuevo("Pan", 1.00, 1000, 1);
  ok("abrir_caja", {{"montoInicial", 0}});
  EXPECT_EQ(venta_en_la_ventana(), 1);

  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  ASSERT_EQ(como_la_pagina("abrir_caja", {{"montoInicial", 0}})["ok"], true);
  const std::string antes = contadores();
  const json bloque = como_la_pagina("reservar_secuenciales", reserva());
  ASSERT_EQ(bloque["data"], (json{{"desde", 2}, {"hasta", 51}})) << bloque.dump();
  EXPECT_EQ(contadores(), antes);
  EXPECT_EQ(proximo_de_la_ventana(), 52);

  // By its page, and by its back end without the page (no point named).
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", {{"venta", un_pan()}})), 2);
  EXPECT_EQ(numero_de(en_el_servidor("registrar_venta", {{"venta", un_pan()}})), 3);
  EXPECT_EQ(venta_en_la_ventana(), 52);
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", {{"venta", un_pan()}})), 4);
  EXPECT_EQ(huecos(), "");

  // The till signs out: the window's next sales take what it left, in order.
  ASSERT_EQ(como_la_pagina("cerrar_sesion", json::object())["ok"], true);
  EXPECT_EQ(proximo_de_la_ventana(), 5);
  for (int64_t n = 5; n <= 51; ++n) ASSERT_EQ(venta_en_la_ventana(), n);
  EXPECT_EQ(venta_en_la_ventana(), 53);
  EXPECT_EQ(huecos(), "");

  // A block no sale took a number from for half a day goes back too.
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  ASSERT_EQ(como_la_pagina("reservar_secuenciales", reserva())["data"], (json{{"desde", 54}, {"hasta", 103}}));
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", {{"venta", un_pan()}})), 54);
  EXPECT_EQ(venta_en_la_ventana(), 104);
  sql("UPDATE pos_bloques_de_numeros SET usado_at = datetime('now', 'localtime', '-13 hours')");
  EXPECT_EQ(venta_en_la_ventana(), 55);
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", {{"venta", un_pan()}})), 56);
  EXPECT_EQ(huecos(), "");

  // Every number once.
  EXPECT_EQ(sql_int("SELECT COUNT(*) - COUNT(DISTINCT numero) FROM ventas"), 0);
  // The till's point kept its counter: its block moved none.
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM secuenciales WHERE punto_emision_codigo = '002' AND "
                    "tipo_documento = 'NOTA_VENTA' AND secuencial > 1"),
            0);
}

// The till keeps a copy of the block its server holds for it: each sale the
// server numbers from the block moves the copy past it, so a sale queued
// while the server is away takes the number the server would give next, and
// the server numbers the replayed sale with it while the block holds it free
// (a number already taken, or outside the block, leaves the sale to the usual
// rule). The server's answer at a new sign-in replaces the copy, keeping the
// numbers taken for sales still queued. The same sale sent first without its
// number (its reply lost) and then queued with it is the same sale. Before,
// the copy never moved and the number taken offline was not used.
TEST_F(RedNumerosTest, UnaVentaEncoladaTomaSuNumeroDeLaCopiaDelBloque) {
  pan_ = producto_nuevo("Pan", 1.00, 1000, 1);
  ok("abrir_caja", {{"montoInicial", 0}});
  EXPECT_EQ(venta_en_la_ventana(), 1);
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  ASSERT_EQ(como_la_pagina("abrir_caja", {{"montoInicial", 0}})["ok"], true);
  const json bloque = como_la_pagina("reservar_secuenciales", reserva())["data"];
  ASSERT_EQ(bloque, (json{{"desde", 2}, {"hasta", 51}}));
  auto en_la_caja = [&](const std::string& comando, const json& args) {
    auto r = reg_.invoke(caja_, comando, args);
    EXPECT_TRUE(r.has_value()) << comando << ": " << (r ? "" : r.error().texto());
    return r ? *r : json();
  };
  const json nv = {{"tipoDocumento", "NOTA_VENTA"}};
  en_la_caja("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 2}, {"hasta", 51}});
  auto copia = [&] { return en_la_caja("estado_secuenciales_offline", nv)["actual"].get<int64_t>(); };

  // Online, the server numbers from the block and the copy follows.
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", {{"venta", un_pan()}})), 2);
  EXPECT_EQ(copia(), 3);
  // Two sales queued while the server is away take 3 and 4 from the copy.
  EXPECT_EQ(en_la_caja("obtener_secuencial_offline", nv), 3);
  EXPECT_EQ(en_la_caja("obtener_secuencial_offline", nv), 4);
  auto con_numero = [&](int64_t n) {
    json v = un_pan();
    v["secuencial_reservado"] = n;
    return json{{"venta", v}};
  };
  // Replayed out of order (the first refused, say): each keeps its own number.
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", con_numero(4))), 4);
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", con_numero(3))), 3);
  // A number already taken, or outside the till's block, leaves the usual rule.
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", con_numero(3))), 5);
  EXPECT_EQ(numero_de(como_la_pagina("registrar_venta", con_numero(200))), 6);
  // The window neither takes a number it names nor numbers inside the block.
  EXPECT_EQ(numero_de(ok("registrar_venta", con_numero(7))), 52);
  EXPECT_EQ(copia(), 7);

  // A sale whose first sending was registered but whose reply was lost is
  // queued with a number: its replay under the same key is the same sale.
  const std::string clave = "5f0c8a4e-1b2d-4c3e-9f8a-7b6c5d4e3f21";
  auto con_clave = [&](const json& args) {
    auto r = reg_.invoke(caja_, "enviar_al_servidor",
                         {{"comando", "registrar_venta"}, {"args", args}, {"clave", clave}, {"establecimiento", "001"}, {"puntoEmision", "002"}});
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().texto());
    return r ? (*r)["cuerpo"] : json();
  };
  const json primera = con_clave({{"venta", un_pan()}});
  ASSERT_EQ(primera["ok"], true) << primera.dump();
  EXPECT_EQ(numero_de(primera), 7);
  const json repetida = con_clave(con_numero(en_la_caja("obtener_secuencial_offline", nv).get<int64_t>()));
  ASSERT_EQ(repetida["ok"], true) << repetida.dump();
  EXPECT_EQ(numero_de(repetida), 7);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM ventas WHERE numero = 'NV-000000007'"), 1);

  // The server's answer at the next sign-in replaces the copy, keeping what
  // the till took for its queue (9 taken: the copy's next stays 10).
  EXPECT_EQ(en_la_caja("obtener_secuencial_offline", nv), 9);
  const json otra = como_la_pagina("reservar_secuenciales", reserva())["data"];
  ASSERT_EQ(otra, (json{{"desde", 8}, {"hasta", 51}}));
  en_la_caja("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", 8}, {"hasta", 51}});
  EXPECT_EQ(copia(), 10);
  // A new block (the last one given back at a sign-out) starts the copy anew.
  ASSERT_EQ(como_la_pagina("cerrar_sesion", json::object())["ok"], true);
  ASSERT_EQ(como_la_pagina("iniciar_sesion", {{"pin", "8526"}})["ok"], true);
  const json nuevo = como_la_pagina("reservar_secuenciales", reserva())["data"];
  ASSERT_EQ(nuevo["hasta"].get<int64_t>() - nuevo["desde"].get<int64_t>(), 49) << nuevo.dump();
  en_la_caja("guardar_secuenciales_reservados", {{"tipoDocumento", "NOTA_VENTA"}, {"desde", nuevo["desde"]}, {"hasta", nuevo["hasta"]}});
  EXPECT_EQ(copia(), nuevo["desde"].get<int64_t>());
  EXPECT_EQ(huecos(), "");
}

// A caller with the network's token and a cashier's PIN, naming 100 terminal
// ids the server never saw, reserves nothing and leaves the window's next
// number where it was. A till the owner let in (an administrator signed in
// at it) reserves; one person holds at most two tills' blocks, whatever
// tills they sign in at, until they sign out at one. Before, the 100 ids set
// aside 5,000 numbers and the window's next sale was NV-000005002.
TEST_F(RedNumerosTest, UnaCajaQueElServidorNoConoceNoReservaYNadieReservaSinTope) {
  pan_ = producto_nuevo("Pan", 1.00, 1000, 1);
  ok("abrir_caja", {{"montoInicial", 0}});
  EXPECT_EQ(venta_en_la_ventana(), 1);
  usuario_nuevo("Cajera Sin Permisos", "4411", "CAJERO", "{}");
  const std::string antes = contadores();

  for (int i = 0; i < 100; ++i) {
    const std::string id = fmt::format("inventada-{:032}", i);
    ASSERT_EQ(en_el_servidor("iniciar_sesion", {{"pin", "4411"}}, id)["ok"], true) << i;
    const json r = en_el_servidor("reservar_secuenciales", reserva("001"), id);
    ASSERT_EQ(r["ok"], false) << i << r.dump();
    ASSERT_EQ(r["error"],
              "El servidor aún no conoce esta caja: un administrador debe iniciar sesión en ella una vez antes de que "
              "reserve números.");
  }
  EXPECT_EQ(contadores(), antes);
  EXPECT_EQ(sql_int("SELECT COUNT(*) FROM pos_bloques_de_numeros"), 0);
  EXPECT_EQ(proximo_de_la_ventana(), 2);
  EXPECT_EQ(venta_en_la_ventana(), 2);
  const std::string tras_la_venta = contadores();

  // Three tills the owner let in, the same cashier at each.
  const std::vector<std::string> cajas = {"conocida-aaaaaaaaaaaaaaaa", "conocida-bbbbbbbbbbbbbbbb",
                                          "conocida-cccccccccccccccc"};
  for (const auto& id : cajas) {
    ASSERT_EQ(en_el_servidor("iniciar_sesion", {{"pin", "8526"}}, id)["ok"], true) << id;
    ASSERT_EQ(en_el_servidor("iniciar_sesion", {{"pin", "4411"}}, id)["ok"], true) << id;
  }
  EXPECT_EQ(en_el_servidor("reservar_secuenciales", reserva("001"), cajas[0])["data"], (json{{"desde", 3}, {"hasta", 52}}));
  EXPECT_EQ(en_el_servidor("reservar_secuenciales", reserva("001"), cajas[1])["data"], (json{{"desde", 53}, {"hasta", 102}}));
  const json tercera = en_el_servidor("reservar_secuenciales", reserva("001"), cajas[2]);
  EXPECT_EQ(tercera["ok"], false) << tercera.dump();
  EXPECT_EQ(tercera["error"],
            "Cajera Sin Permisos ya tiene 100 números reservados en otras cajas: cierre la sesión en ellas para reservar "
            "aquí.");
  EXPECT_EQ(proximo_de_la_ventana(), 103);

  // Signed out at the first, the cashier may reserve at the third, which
  // takes the numbers the first gave back.
  ASSERT_EQ(en_el_servidor("cerrar_sesion", json::object(), cajas[0])["ok"], true);
  EXPECT_EQ(proximo_de_la_ventana(), 3);
  EXPECT_EQ(en_el_servidor("reservar_secuenciales", reserva("001"), cajas[2])["data"], (json{{"desde", 3}, {"hasta", 52}}));
  EXPECT_EQ(proximo_de_la_ventana(), 103);
  EXPECT_EQ(contadores(), tras_la_venta);
}

}  // namespace
}  // namespace pos

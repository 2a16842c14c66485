// Push notifications to the kitchen's phones: who gets them (distinct
// addresses; revoked devices and inactive users left out), one request for
// every recipient, and a slow push service that never delays the reply.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "fakes/fake_server.hpp"
#include "movil/push.hpp"
#include "support/movil.hpp"

namespace pos {
namespace {

using test::MovilTest;

// Each phone made here is a separate user with its own session token, so a test can vary
// permission, role and address independently.
class MovilPushTest : public MovilTest {
 protected:
  // A phone of a new user signed in and registered for push at `direccion`.
  std::string con_push(const std::string& nombre, const std::string& permisos, const std::string& direccion,
                       const std::string& rol = "CAJERO") {
    std::string t = telefono(nombre, permisos, rol);
    // The check is an EXPECT because a gtest ASSERT returns without a value, which a function
    // returning a string cannot do.
    EXPECT_EQ(post(t, "/api/v1/app/auth/push-token", {{"push_token", direccion}}).first, 200);
    return t;
  }
};

TEST_F(MovilPushTest, Destinatarios) {
  con_push("Cocina 1", R"({"ve_cocina":true})", "ExpoPushToken[a]");
  // Jefe is given no permissions at all, yet his address is expected in the result: the ADMIN role
  // is enough. Mesero, with a permission other than ve_cocina, is left out.
  con_push("Jefe", "{}", "ExpoPushToken[b]", "ADMIN");
  con_push("Mesero", R"({"atiende_mesas":true})", "ExpoPushToken[c]");
  std::string revocado = con_push("Cocina 2", R"({"ve_cocina":true})", "ExpoPushToken[d]");
  // Signing out comes after the address was registered, so the session has one to lose; Cocina 3
  // below covers the same for a user deactivated later.
  pedir("POST", "/api/v1/app/auth/logout", "", bearer(revocado));
  con_push("Cocina 3", R"({"ve_cocina":true})", "ExpoPushToken[e]");
  ok("actualizar_usuario", {{"id", sql_int("SELECT id FROM usuarios WHERE nombre = 'Cocina 3'")}, {"activo", false}});
  // Two devices with the same address count once.
  auto id = sql_int("SELECT id FROM usuarios WHERE nombre = 'Cocina 1'");
  // The second session of Cocina 1 starts with no push address, so the IS NULL condition below
  // gives the duplicate to that row alone.
  token_de(id, pin_de_["Cocina 1"], "otro");
  sql("UPDATE app_tokens SET push_token = 'ExpoPushToken[a]' WHERE push_token IS NULL AND usuario_id = " + std::to_string(id));

  std::vector<std::string> t;
  {
    auto c = ctx_.db->lock();
    t = movil::tokens_push(*c, "ve_cocina");
  }
  // Sorting makes the comparison independent of the order in which the addresses are returned.
  std::sort(t.begin(), t.end());
  EXPECT_EQ(t, (std::vector<std::string>{"ExpoPushToken[a]", "ExpoPushToken[b]"}));
}

TEST(MovilPush, UnaPeticionConTodosLosMensajes) {
  json cuerpo = json::parse(movil::cuerpo_push({"A", "B", "C"}, "🍳 Nueva comanda", "Mesa 1 · 2 ítems nuevos",
                                               json{{"tipo", "cocina_nueva"}}));
  ASSERT_EQ(cuerpo.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cuerpo[i]["to"], std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(cuerpo[i].dump(),
              json({{"to", cuerpo[i]["to"]}, {"title", "🍳 Nueva comanda"}, {"body", "Mesa 1 · 2 ítems nuevos"},
                    {"sound", "default"}, {"priority", "high"}, {"data", {{"tipo", "cocina_nueva"}}},
                    {"channelId", "cocina"}})
                  .dump());
  }
  // Without data the key is absent altogether, not present as null.
  EXPECT_FALSE(json::parse(movil::cuerpo_push({"A"}, "t", "b", std::nullopt))[0].contains("data"));
}

// The push service answers only when the test lets it: the waiter's reply
// has already come by then.
TEST_F(MovilPushTest, UnServicioLentoNoDemoraLaRespuesta) {
  // mu guards both soltar and cuerpos, which the fake server's thread and the test's thread share.
  std::mutex mu;
  std::condition_variable cv;
  bool soltar = false;
  std::vector<std::string> cuerpos;
  test::FakeServer expo;
  expo.svr.Post("/--/api/v2/push/send", [&](const httplib::Request& rq, httplib::Response& rs) {
    std::unique_lock l(mu);
    cuerpos.push_back(rq.body);
    cv.notify_all();
    // Waiting releases mu, so the test can lock it and read cuerpos while this request is still
    // unanswered.
    cv.wait(l, [&] { return soltar; });
    rs.set_content(R"({"data":[]})", "application/json");
  });
  expo.start();
  configurar({{"expo_push_url", expo.url()}});
  con_push("Cocina", R"({"ve_cocina":true})", "ExpoPushToken[k1]");
  con_push("Jefa", "{}", "ExpoPushToken[k2]", "ADMIN");
  std::promise<long> enviado;
  // A promise accepts one value only, so this callback relies on a single push request being
  // reported.
  al_push_ = [&](const HttpRespuesta& r) { enviado.set_value(r.estado); };

  std::string mesero = telefono("Mesero", R"({"atiende_mesas":true})");
  int64_t m = mesa("Terraza");
  int64_t p = abrir(m);
  item(p, plato("Ceviche", 8.0), 2);
  // soltar is still false here, so a reply that waited for the push service could not arrive
  // normally.
  auto [e, r] = post(mesero, "/api/v1/app/pedidos/" + std::to_string(p) + "/enviar-cocina");
  EXPECT_EQ(e, 200) << r.dump();
  {
    std::unique_lock l(mu);
    cv.wait_for(l, std::chrono::seconds(20), [&] { return !cuerpos.empty(); });
    ASSERT_EQ(cuerpos.size(), 1u);
    auto j = json::parse(cuerpos[0]);
    // Two messages travel in the one request, for Cocina and Jefa; the waiter who sent the order
    // gets none.
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["body"], "Terraza · Ceviche (x2)");
    EXPECT_EQ(j[0]["data"]["pedido_id"], p);
    soltar = true;
    cv.notify_all();
  }
  // Taking the future this late loses nothing: the promise keeps a value set earlier.
  auto fut = enviado.get_future();
  ASSERT_EQ(fut.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(fut.get(), 200);
  // The callback holds a reference to the local promise, so it is cleared before that goes out of
  // scope.
  al_push_ = nullptr;
  expo.stop();
}

}  // namespace
}  // namespace pos

// The window's local host: only the page it served may call commands.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "platform/ui_host.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {

struct Eco {
  std::string texto;
  POS_RECORD(Eco, POS_ALL, POS_REQ(texto))
};

class UiHostTest : public ::testing::Test {
 protected:
  UiHostTest() : host(ctx, reg) {
    ctx.sesion = std::make_shared<SesionState>();
    reg.add<Eco, std::string>({"eco"}, [](Context&, Eco a) -> Result<std::string> { return a.texto; });
    reg.add<SinArgs, json>({"falla"}, [](Context&, SinArgs) -> Result<json> { return fail("REQUIERE_PIN_SUPERVISOR:cierre"); });
    EXPECT_GT(host.bind(0), 0);
    host.serve_in_background();
  }
  ~UiHostTest() override { host.stop(); }

  httplib::Result post(const std::string& path, const std::string& body, httplib::Headers h) {
    httplib::Client cli("127.0.0.1", host.port());
    return cli.Post(path.c_str(), h, body, "application/json");
  }
  std::string origen() const { return "http://127.0.0.1:" + std::to_string(host.port()); }

  Context ctx;
  CommandRegistry reg;
  UiHost host;
};

TEST_F(UiHostTest, LlamadaConClaveRespondeOkODatos) {
  auto r = post("/ipc/eco", R"({"texto":"hola"})", {{"X-Pos-Key", host.key()}, {"Origin", origen()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body).dump(), R"({"ok":true,"data":"hola"})");

  r = post("/ipc/falla", "{}", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(json::parse(r->body).dump(), R"({"ok":false,"error":"REQUIERE_PIN_SUPERVISOR:cierre"})");

  r = post("/ipc/no_existe", "{}", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(json::parse(r->body)["error"], "Command no_existe not found");

  r = post("/ipc/eco", "no es json", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(json::parse(r->body)["error"],
            "invalid args `texto` for command `eco`: command eco missing required key texto");
}

TEST_F(UiHostTest, LlamadasAjenasSeRechazan) {
  struct Caso {
    const char* que;
    httplib::Headers h;
  } casos[] = {
      {"sin clave", {}},
      {"clave equivocada", {{"X-Pos-Key", "0123"}}},
      {"origen ajeno", {{"X-Pos-Key", host.key()}, {"Origin", "http://evil.example"}}},
      {"host ajeno", {{"X-Pos-Key", host.key()}, {"Host", "evil.example"}}},
  };
  for (auto& c : casos) {
    auto r = post("/ipc/eco", R"({"texto":"x"})", c.h);
    ASSERT_TRUE(r) << c.que;
    EXPECT_EQ(r->status, 403) << c.que;
    EXPECT_EQ(json::parse(r->body)["ok"], false) << c.que;
  }
}

TEST_F(UiHostTest, RutasDesconocidasSirvenLaPagina) {
  httplib::Client cli("127.0.0.1", host.port());
  auto raiz = cli.Get("/");
  auto ruta = cli.Get("/caja/historial");
  ASSERT_TRUE(raiz && ruta);
  EXPECT_EQ(raiz->status, ruta->status);
  EXPECT_EQ(raiz->body, ruta->body);
  if (raiz->status == 200) EXPECT_NE(raiz->body.find("<div id=\"root\">"), std::string::npos);
}

TEST_F(UiHostTest, ArchivoSubidoQuedaEnCopiaPrivadaYSeDescarga) {
  test::TempDir datos;
  ctx.data_dir = datos.path();
  auto r = post("/subir?nombre=..%2F..%2Flogo%20nuevo.png", std::string("\x89PNG\0datos", 10),
                {{"X-Pos-Key", host.key()}});
  ASSERT_TRUE(r);
  auto body = json::parse(r->body);
  ASSERT_EQ(body["ok"], true) << r->body;
  std::filesystem::path ruta = body["data"].get<std::string>();
  EXPECT_EQ(ruta.parent_path(), datos.path() / "tmp" / "subidos");
  EXPECT_TRUE(ruta.filename().string().ends_with("-logo_nuevo.png")) << ruta;
  EXPECT_EQ(std::filesystem::file_size(ruta), 10u);
  EXPECT_EQ(std::filesystem::status(ruta).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  EXPECT_EQ(post("/subir?nombre=x", "x", {})->status, 403);

  httplib::Client cli("127.0.0.1", host.port());
  auto d = cli.Get(("/archivo?k=" + host.key() + "&ruta=" + ruta.string()).c_str());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, 200);
  EXPECT_EQ(d->body, std::string("\x89PNG\0datos", 10));
  // Nothing outside the data folder, and nothing without the key.
  EXPECT_EQ(cli.Get(("/archivo?k=" + host.key() + "&ruta=/etc/passwd").c_str())->status, 404);
  EXPECT_EQ(cli.Get(("/archivo?k=" + host.key() + "&ruta=" + (datos.path() / ".." / "x").string()).c_str())->status,
            404);
  EXPECT_EQ(cli.Get(("/archivo?ruta=" + ruta.string()).c_str())->status, 403);
}

TEST_F(UiHostTest, EventosLleganPorElFlujo) {
  std::string recibido;
  std::thread lector([&] {
    httplib::Client cli("127.0.0.1", host.port());
    cli.Get(("/events?k=" + host.key()).c_str(), [&](const char* data, size_t n) {
      recibido.append(data, n);
      return recibido.find("\n\n") == std::string::npos;  // stop after the first event
    });
  });
  // Wait until the page is subscribed, then send.
  for (int i = 0; i < 2000 && recibido.empty(); ++i) {
    host.emit("update-beta-progress", json(42));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  lector.join();
  EXPECT_EQ(recibido.substr(0, recibido.find("\n\n") + 2), "event: update-beta-progress\ndata: 42\n\n");
}

}  // namespace
}  // namespace pos

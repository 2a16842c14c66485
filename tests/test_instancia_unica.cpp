// One instance per data folder; later starts hand their links to it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/instancia_unica.hpp"
#include "support/fixture.hpp"

namespace pos {
namespace {

using test::TempDir;

// Collects what the channel emits, in call order: frontend payloads in one list and console lines
// in the other, so a test can compare both exactly, including that nothing was emitted.
struct Registro {
  std::vector<json> frontend;
  std::vector<std::string> consola;
  // Both callbacks capture this, so the Registro must outlive the channel and stay at the same
  // address while it is in use.
  CanalDeepLink canal() {
    return {[this](const json& l) { frontend.push_back(l); }, [this](const std::string& s) { consola.push_back(s); }};
  }
};

TEST(InstanciaUnica, LaSegundaEntregaSusArgumentosALaPrimera) {
  TempDir d;
  InstanciaUnica primera(d.path());
  ASSERT_TRUE(primera.adquirir());

  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::vector<std::string>> recibidos;
  // The callback takes the lock because deliveries may arrive on a thread other than the test's.
  ASSERT_TRUE(primera.escuchar([&](std::vector<std::string> a) {
    std::lock_guard l(mu);
    recibidos.push_back(std::move(a));
    cv.notify_all();
  }));

  {
    InstanciaUnica segunda(d.path());
    EXPECT_FALSE(segunda.adquirir());
    // The full argument list travels, program path included, and %40 must arrive still escaped.
    EXPECT_TRUE(segunda.entregar({"/opt/zarquentovila-pos", "zarquentovila://oauth-email-callback?email=a%40b.ec"}));
    EXPECT_TRUE(segunda.entregar({"/opt/zarquentovila-pos"}));
  }
  {
    std::unique_lock l(mu);
    // The predicate also covers deliveries that came before the wait began. The ten-second limit
    // turns a lost one into a failure instead of a hang, and ASSERT stops the test before
    // recibidos[0] and [1] are read.
    ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return recibidos.size() == 2; }));
  }
  EXPECT_EQ(recibidos[0],
            (std::vector<std::string>{"/opt/zarquentovila-pos", "zarquentovila://oauth-email-callback?email=a%40b.ec"}));
  EXPECT_EQ(recibidos[1], std::vector<std::string>{"/opt/zarquentovila-pos"});

  // Once the first ends, a new start runs as the instance.
  primera.liberar();
  InstanciaUnica tercera(d.path());
  EXPECT_TRUE(tercera.adquirir());
}

TEST(InstanciaUnica, SinInstanciaQueEscucheLaEntregaFalla) {
  TempDir d;
  InstanciaUnica primera(d.path());
  ASSERT_TRUE(primera.adquirir());  // holds the lock but never listens
  InstanciaUnica segunda(d.path());
  EXPECT_FALSE(segunda.adquirir());
  EXPECT_FALSE(segunda.entregar({"prog", "zarquentovila://x"}, std::chrono::milliseconds(100)));
}

TEST(InstanciaUnica, ElSocketSoloEsDelUsuario) {
  TempDir d;
  InstanciaUnica primera(d.path());
  ASSERT_TRUE(primera.adquirir());
  ASSERT_TRUE(primera.escuchar([](std::vector<std::string>) {}));
  auto perms = std::filesystem::status(d.path() / "instancia.sock").permissions();
  using std::filesystem::perms;
  // Before :: the name perms finds the enum type; alone it is the local variable that hides it.
  // Mode 0600 masked with 077 gives none, while 0660 would leave 060 and fail.
  EXPECT_EQ(perms & (perms::group_all | perms::others_all), perms::none);
}

// The first argument is skipped as the program, even when it looks like a link. The rest are
// matched by the exact lowercase prefix with both slashes, wherever they stand, so a link that
// follows --data-dir is forwarded too.
TEST(SegundaInstancia, ReenviaSoloLosEnlacesDelEsquema) {
  struct Caso {
    std::vector<std::string> args;
    std::vector<std::string> reenviados;
  } casos[] = {
      {{"prog"}, {}},
      {{"prog", "zarquentovila://abc"}, {"zarquentovila://abc"}},
      {{"prog", "ZARQUENTOVILA://abc"}, {}},
      {{"prog", "zarquentovila:/abc"}, {}},
      {{"prog", "zarquentovila://"}, {"zarquentovila://"}},
      {{"zarquentovila://programa", "--no-window"}, {}},
      {{"prog", "--data-dir", "zarquentovila://uno", "otro", "zarquentovila://dos"},
       {"zarquentovila://uno", "zarquentovila://dos"}},
  };
  for (const auto& c : casos) {
    Registro r;
    manejar_segunda_instancia(c.args, r.canal());
    std::vector<json> esperado;
    std::vector<std::string> consola;
    // Links are handled one at a time: uno and dos give the frontend uno, uno, dos, dos, not one
    // list of two.
    for (const auto& e : c.reenviados) {
      // Once as the second start's event, once more through the deep-link handler.
      esperado.push_back(json::array({e}));
      esperado.push_back(json::array({e}));
      consola.push_back("[DeepLink] segunda instancia recibió: " + e);
      consola.push_back("[DeepLink] Recibido: [\"" + e + "\"]");
    }
    EXPECT_EQ(r.frontend, esperado) << c.args.back();
    EXPECT_EQ(r.consola, consola) << c.args.back();
  }
}

TEST(DeepLink, ReenviaListasDeUrlsNormalizadasEIgnoraLoDemas) {
  struct Caso {
    json payload;
    // nullopt means the payload is ignored without a trace; an empty array is different, as it is
    // still forwarded and logged as [].
    std::optional<json> reenviado;
    std::string linea;
  } casos[] = {
      {json::array({"zarquentovila://abc"}), json::array({"zarquentovila://abc"}),
       R"([DeepLink] Recibido: ["zarquentovila://abc"])"},
      {json::array({"ZarquentoVila://Abc/ruta con espacio", "https://x.ec/?q=\"1\""}),
       json::array({"zarquentovila://Abc/ruta%20con%20espacio", "https://x.ec/?q=%221%22"}),
       R"([DeepLink] Recibido: ["zarquentovila://Abc/ruta%20con%20espacio", "https://x.ec/?q=%221%22"])"},
      {json::array(), json::array(), "[DeepLink] Recibido: []"},
      {json("zarquentovila://abc"), std::nullopt, ""},
      {json::array({"no es una url"}), std::nullopt, ""},
      {json::array({"zarquentovila://a", 3}), std::nullopt, ""},
      {json::object(), std::nullopt, ""},
  };
  for (const auto& c : casos) {
    Registro r;
    // A list is taken whole or not at all: the number 3 after a valid link discards the link as
    // well.
    manejar_deep_link(c.payload, r.canal());
    if (c.reenviado) {
      EXPECT_EQ(r.frontend, std::vector<json>{*c.reenviado}) << c.payload.dump();
      EXPECT_EQ(r.consola, std::vector<std::string>{c.linea}) << c.payload.dump();
    } else {
      EXPECT_TRUE(r.frontend.empty()) << c.payload.dump();
      EXPECT_TRUE(r.consola.empty()) << c.payload.dump();
    }
  }
}

TEST(DeepLink, NormalizaEsquemaYBytesNoImprimibles) {
  EXPECT_EQ(normalizar_url("  ZARQUENTOVILA://abc\n"), "zarquentovila://abc");
  EXPECT_EQ(normalizar_url("zarquentovila://a\tb"), "zarquentovila://ab");
  // Each UTF-8 byte outside ASCII is escaped on its own, so ñ (C3 B1) becomes two escapes.
  EXPECT_EQ(normalizar_url("zarquentovila://ñ"), "zarquentovila://%C3%B1");
  EXPECT_EQ(normalizar_url("mailto:a@b.ec"), "mailto:a@b.ec");
  // A scheme must be present, start with a letter, contain no space and end in a colon.
  for (const char* malo : {"", "abc", "://x", "1abc://x", "a b://x", "zarquentovila"})
    EXPECT_EQ(normalizar_url(malo), std::nullopt) << malo;
}

}  // namespace
}  // namespace pos

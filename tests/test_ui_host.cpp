// The window's local host: only the page it served may call commands, and no
// other local process can read through it, exhaust its memory or freeze it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/rand.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/archivo_exportado.hpp"
#include "platform/data_dir.hpp"
#include "platform/archivo_subido.hpp"
#include "db/abrir_db.hpp"
#include "platform/ui_host.hpp"
#include "support/fixture.hpp"
#include "support/socket_crudo.hpp"
#include "util/credencial.hpp"

namespace pos {
namespace {

struct Eco {
  std::string texto;
  POS_RECORD(Eco, POS_ALL, POS_REQ(texto))
};

struct Generar {
  std::string ruta;
  std::string contenido;
  POS_RECORD(Generar, POS_ALL, POS_REQ(ruta), POS_REQ(contenido))
};

struct Fila {
  int64_t id = 0;
  std::string nombre;
  std::optional<std::string> nota;
  double precio = 0;
  bool activo = false;
  POS_RECORD(Fila, POS_ALL, POS_REQ(id), POS_REQ(nombre), POS_OPT(nota), POS_REQ(precio), POS_REQ(activo))
};

using test::SocketCrudo;
using namespace std::chrono_literals;

class UiHostTest : public ::testing::Test {
 protected:
  UiHostTest() : host(ctx, reg) {
    ctx.sesion = std::make_shared<SesionState>();
    ctx.data_dir = datos.path();
    reg.add<Eco, std::string>(Declaracion{"eco"}.libre("a command of this test, open to it"), [](Context&, Eco a) -> Result<std::string> { return a.texto; });
    reg.add<Eco, std::string>(Declaracion{"eco_async", Modo::Async}.libre("a command of this test, open to it"), [](Context&, Eco a) -> Result<std::string> { return a.texto; });
    // An export of this test: writes its text among the generated files.
    reg.add<Generar, std::nullptr_t>(
        Declaracion{"generar"}.con_sesion().genera_archivo(), [](Context& c, Generar a) -> Result<std::nullptr_t> {
          auto archivo = ArchivoExportado::preparar(c.data_dir, "", a.ruta);
          if (!archivo) return fail(archivo.error());
          std::fputs(a.contenido.c_str(), archivo->flujo());
          if (auto r = archivo->completar(); !r) return fail(r.error());
          return nullptr;
        });
    reg.add<SinArgs, json>(Declaracion{"falla"}.libre("a command of this test, open to it"), [](Context&, SinArgs) -> Result<json> { return fail(TipoError::Invalido, "REQUIERE_PIN_SUPERVISOR:cierre"); });
    EXPECT_GT(host.bind(0), 0);
    host.serve_in_background();
  }
  ~UiHostTest() override { host.stop(); }

  httplib::Result post(const std::string& path, const std::string& body, httplib::Headers h) {
    httplib::Client cli("127.0.0.1", host.port());
    return cli.Post(path.c_str(), h, body, "application/json");
  }
  std::string origen() const { return "http://127.0.0.1:" + std::to_string(host.port()); }
  std::string host_hdr() const { return "Host: 127.0.0.1:" + std::to_string(host.port()) + "\r\n"; }
  // A keyed call as the page sends it, in one piece.
  std::string llamada(const std::string& comando, const std::string& cuerpo) const {
    return "POST /ipc/" + comando + " HTTP/1.1\r\n" + host_hdr() + "X-Pos-Key: " + host.key() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(cuerpo.size()) + "\r\n\r\n" +
           cuerpo;
  }

  test::TempDir datos;
  Context ctx;
  CommandRegistry reg;
  UiHost host;
};

TEST_F(UiHostTest, LlamadaConClaveRespondeOkODatos) {
  auto r = post("/ipc/eco", R"({"texto":"hola"})", {{"X-Pos-Key", host.key()}, {"Origin", origen()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body).dump(), R"({"ok":true,"data":"hola"})");

  // A failure carries its kind beside its text; the window's page reads the body, so the status stays 200.
  r = post("/ipc/falla", "{}", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(json::parse(r->body).dump(), R"({"ok":false,"error":"REQUIERE_PIN_SUPERVISOR:cierre","tipo":"invalido"})");

  r = post("/ipc/no_existe", "{}", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(json::parse(r->body)["error"], "Command no_existe not found");
  EXPECT_EQ(json::parse(r->body)["tipo"], "no_encontrado");

  // No body reads as no arguments; a body that is JSON but not an object lacks every one.
  r = post("/ipc/eco", "", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(json::parse(r->body)["error"],
            "Falta el campo «texto»");
  r = post("/ipc/eco", "[1]", {{"X-Pos-Key", host.key()}});
  EXPECT_EQ(json::parse(r->body)["error"],
            "Falta el campo «texto»");
}

// Text that is not valid JSON is named as such, and nesting that would
// exhaust the stack when the arguments are copied is refused when parsed, for
// synchronous and asynchronous commands alike.
TEST_F(UiHostTest, CuerpoQueNoEsJsonValidoSeExplica) {
  auto anidado = [](int niveles) {
    return R"({"texto":"a","x":)" + std::string(niveles - 1, '[') + std::string(niveles - 1, ']') + "}";
  };
  struct Caso {
    const char* que;
    std::string cuerpo;
    std::string error;  // "" when the call goes through
  } casos[] = {
      {"texto suelto", "no es json", "JSON inválido: "},
      {"objeto sin cerrar", R"({"texto":"a")", "JSON inválido: "},
      {"UTF-8 inválido", "{\"texto\":\"\xff\xfe\"}", "JSON inválido: "},
      {"número fuera de rango", R"({"texto":"a","n":1e400})", "JSON inválido: "},
      {"100000 niveles de listas", std::string(100000, '['), "JSON inválido: anidamiento de más de 256 niveles"},
      {"100000 niveles dentro de los argumentos", R"({"texto":"a","x":)" + std::string(100000, '['),
       "JSON inválido: anidamiento de más de 256 niveles"},
      {"100000 niveles de objetos", std::string(100000, '{') + "", "JSON inválido: "},
      {"256 niveles", anidado(256), ""},
      {"257 niveles", anidado(257), "JSON inválido: anidamiento de más de 256 niveles"},
  };
  for (const char* comando : {"eco", "eco_async"}) {
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(comando) + ": " + c.que);
      auto r = post(std::string("/ipc/") + comando, c.cuerpo, {{"X-Pos-Key", host.key()}});
      ASSERT_TRUE(r);
      auto body = json::parse(r->body);
      if (c.error.empty()) {
        EXPECT_EQ(body["ok"], true) << r->body;
      } else {
        EXPECT_EQ(body["ok"], false);
        EXPECT_TRUE(body["error"].get<std::string>().starts_with(c.error)) << body["error"];
      }
    }
  }
  // The process is still here and answers.
  auto r = post("/ipc/eco", R"({"texto":"sigo"})", {{"X-Pos-Key", host.key()}});
  ASSERT_TRUE(r);
  EXPECT_EQ(json::parse(r->body)["data"], "sigo");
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

// A caller without the key announces a huge body (or a chunked one) and sends
// only the header: the refusal comes at once, and the body is never waited for.
TEST_F(UiHostTest, SinClaveSeRechazaAntesDeLeerElCuerpo) {
  struct Caso {
    const char* que;
    std::string cabecera;
  } casos[] = {
      {"250 MB a /ipc", "POST /ipc/eco HTTP/1.1\r\n" + host_hdr() + "Content-Length: 262144000\r\n\r\n"},
      {"en trozos a /ipc", "POST /ipc/eco HTTP/1.1\r\n" + host_hdr() + "Transfer-Encoding: chunked\r\n\r\n"},
      {"2 GB a /subir", "POST /subir?nombre=x HTTP/1.1\r\n" + host_hdr() + "Content-Length: 2147483648\r\n\r\n"},
      {"en trozos a /subir", "POST /subir?nombre=x HTTP/1.1\r\n" + host_hdr() + "Transfer-Encoding: chunked\r\n\r\n"},
      {"clave pero origen ajeno", "POST /ipc/eco HTTP/1.1\r\n" + host_hdr() + "X-Pos-Key: " + host.key() +
                                      "\r\nOrigin: http://evil.example\r\nContent-Length: 262144000\r\n\r\n"},
      {"cuerpo en una descarga", "GET /archivo?ruta=x HTTP/1.1\r\n" + host_hdr() + "Content-Length: 262144000\r\n\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    SocketCrudo s(host.port());
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.enviar(c.cabecera));
    auto r = s.respuesta();
    ASSERT_TRUE(r) << "sin respuesta mientras el cuerpo no llega";
    EXPECT_EQ(test::estado_http(*r), 403) << *r;
    EXPECT_TRUE(s.cerrado_por_el_otro(5s));
  }
}

// With the key, one limit holds whatever the transfer encoding: a declared
// length over it is refused before the body, a chunked body is cut where it
// passes it, and a compressed body (which would grow once inflated) is refused.
TEST_F(UiHostTest, CuerposSobreElLimiteSeRechazan) {
  auto cabecera = [&](const std::string& ruta, const std::string& extra) {
    return "POST " + ruta + " HTTP/1.1\r\n" + host_hdr() + "X-Pos-Key: " + host.key() + "\r\n" + extra + "\r\n";
  };
  struct Caso {
    const char* que;
    std::string cabecera;
    int estado;
  } casos[] = {
      {"/ipc sobre 16 MB", cabecera("/ipc/eco", "Content-Length: " + std::to_string(kLimiteCuerpoIpc + 1) + "\r\n"),
       413},
      {"/subir sobre su límite",
       cabecera("/subir?nombre=x", "Content-Length: " + std::to_string(limite_subida() + 1) + "\r\n"), 413},
      {"comprimido", cabecera("/ipc/eco", "Content-Encoding: gzip\r\nContent-Length: 10\r\n"), 415},
      {"dos longitudes", cabecera("/ipc/eco", "Content-Length: 2\r\nContent-Length: 3\r\n"), 400},
      {"longitud y trozos", cabecera("/ipc/eco", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n"), 400},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    SocketCrudo s(host.port());
    ASSERT_TRUE(s.enviar(c.cabecera));
    auto r = s.respuesta();
    ASSERT_TRUE(r);
    EXPECT_EQ(test::estado_http(*r), c.estado) << *r;
  }

  // 64 MB in chunks: the host stops reading past the limit and drops the
  // connection, so the sender cannot get everything through.
  SocketCrudo s(host.port());
  ASSERT_TRUE(s.enviar(cabecera("/ipc/eco", "Transfer-Encoding: chunked\r\n")));
  std::string trozo = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
  bool todo = true;
  for (int i = 0; i < 1024 && todo; ++i) todo = s.enviar(trozo);
  EXPECT_FALSE(todo);

  // Below the limit a chunked body goes through.
  std::string texto(1 << 20, 'a');
  std::string cuerpo = R"({"texto":")" + texto + R"("})";
  char largo[16];
  std::snprintf(largo, sizeof largo, "%zx", cuerpo.size());
  SocketCrudo bien(host.port());
  ASSERT_TRUE(bien.enviar(cabecera("/ipc/eco", "Transfer-Encoding: chunked\r\n") + largo + "\r\n" + cuerpo + "\r\n0\r\n\r\n"));
  auto r = bien.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(json::parse(test::cuerpo_http(*r))["data"], texto);
}

// A browser keeps its connection alive: twenty calls on it must not each wait
// for a delayed acknowledgement (40 ms apiece with the stall).
TEST_F(UiHostTest, VeinteLlamadasEnUnaConexionMantenida) {
  SocketCrudo s(host.port());
  std::string p = llamada("eco", R"({"texto":"x"})");
  ASSERT_TRUE(s.enviar(p));
  ASSERT_TRUE(s.respuesta());  // the first call opens the way
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(s.enviar(p));
    auto r = s.respuesta();
    ASSERT_TRUE(r);
    ASSERT_EQ(test::estado_http(*r), 200);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 500ms);
}

// Local processes that open connections and send nothing, or half a header,
// hold no worker: a keyed call still gets its answer.
TEST_F(UiHostTest, ConexionesOciosasNoBloqueanLasLlamadas) {
  std::vector<std::unique_ptr<SocketCrudo>> ocupantes;
  for (int i = 0; i < 200; ++i) {
    ocupantes.push_back(std::make_unique<SocketCrudo>(host.port()));
    if (i % 2) ocupantes.back()->enviar("POST /ipc/eco HTTP/1.1\r\n" + host_hdr());
  }
  for (int i = 0; i < 3; ++i) {
    SocketCrudo s(host.port());
    ASSERT_TRUE(s.enviar(llamada("eco", R"({"texto":"aqui"})")));
    auto r = s.respuesta(20s);
    ASSERT_TRUE(r) << "la llamada quedó esperando detrás de las conexiones ociosas";
    EXPECT_EQ(json::parse(test::cuerpo_http(*r))["data"], "aqui");
  }
}

// Open event streams hold no worker either; each gets every event.
TEST_F(UiHostTest, FlujosDeEventosNoOcupanTrabajadores) {
  std::vector<std::unique_ptr<SocketCrudo>> flujos;
  for (int i = 0; i < 40; ++i) {
    flujos.push_back(std::make_unique<SocketCrudo>(host.port()));
    ASSERT_TRUE(flujos.back()->enviar("GET /events?k=" + host.key() + " HTTP/1.1\r\n" + host_hdr() + "\r\n"));
  }
  SocketCrudo s(host.port());
  ASSERT_TRUE(s.enviar(llamada("eco", R"({"texto":"libre"})")));
  auto r = s.respuesta(20s);
  ASSERT_TRUE(r);
  EXPECT_EQ(json::parse(test::cuerpo_http(*r))["data"], "libre");

  // Every stream has its header by now (the call above came after them).
  for (auto& f : flujos) {
    auto t0 = std::chrono::steady_clock::now();
    while (f->recibido().find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() - t0 < 10s)
      f->cerrado_por_el_otro(10ms);
    ASSERT_NE(f->recibido().find("text/event-stream"), std::string::npos) << f->recibido();
  }
  host.emit("update-beta-progress", json(7));
  for (auto& f : flujos) {
    auto t0 = std::chrono::steady_clock::now();
    while (f->recibido().find("data: 7\n\n") == std::string::npos && std::chrono::steady_clock::now() - t0 < 10s)
      f->cerrado_por_el_otro(10ms);
    EXPECT_NE(f->recibido().find("event: update-beta-progress\ndata: 7\n\n"), std::string::npos);
  }
  // Without the key there is no stream.
  SocketCrudo ajeno(host.port());
  ASSERT_TRUE(ajeno.enviar("GET /events HTTP/1.1\r\n" + host_hdr() + "\r\n"));
  auto rechazo = ajeno.respuesta();
  ASSERT_TRUE(rechazo);
  EXPECT_EQ(test::estado_http(*rechazo), 403);
}

TEST_F(UiHostTest, RutasDesconocidasSirvenLaPagina) {
  httplib::Client cli("127.0.0.1", host.port());
  auto raiz = cli.Get("/");
  auto ruta = cli.Get("/caja/historial");
  ASSERT_TRUE(raiz && ruta);
  EXPECT_EQ(raiz->status, ruta->status);
  EXPECT_EQ(raiz->body, ruta->body);
  if (raiz->status == 200) { EXPECT_NE(raiz->body.find("<div id=\"root\">"), std::string::npos); }
}

// The page's files are stored compressed: a browser that offers every
// encoding gets them compressed once, as stored.
TEST_F(UiHostTest, PaginaSaleComprimidaUnaSolaVez) {
  SocketCrudo s(host.port());
  ASSERT_TRUE(s.enviar("GET / HTTP/1.1\r\n" + host_hdr() + "Accept-Encoding: gzip, deflate, br, zstd\r\n\r\n"));
  auto r = s.respuesta();
  ASSERT_TRUE(r);
  if (test::estado_http(*r) != 200) GTEST_SKIP() << "interfaz no incluida en esta compilación";
  auto cabecera = r->substr(0, r->find("\r\n\r\n"));
  EXPECT_NE(cabecera.find("Content-Encoding: gzip"), std::string::npos) << cabecera;
  EXPECT_EQ(cabecera.find("Content-Encoding", cabecera.find("Content-Encoding") + 1), std::string::npos) << cabecera;
  EXPECT_EQ(cabecera.find("br"), std::string::npos) << cabecera;
}

// A reply of several megabytes leaves byte for byte as its value's dump, text
// of every kind included.
TEST_F(UiHostTest, RespuestaGrandeIgualAlVolcadoDeSuValor) {
  std::vector<Fila> filas;
  for (int i = 0; i < 60000; ++i)
    filas.push_back({i, "Producto \"ñ\" " + std::to_string(i), i % 3 ? std::optional<std::string>("a\tb\xff") : std::nullopt,
                     i / 7.0, i % 2 == 0});
  reg.add<SinArgs, std::vector<Fila>>(Declaracion{"filas"}.libre("a command of this test, open to it"), [&filas](Context&, SinArgs) -> Result<std::vector<Fila>> { return filas; });
  auto r = post("/ipc/filas", "{}", {{"X-Pos-Key", host.key()}});
  ASSERT_TRUE(r);
  EXPECT_GT(r->body.size(), 2u << 20);
  EXPECT_EQ(r->body, json({{"ok", true}, {"data", rec::write(filas)}}).dump(-1, ' ', false, json::error_handler_t::replace));
}

// An asynchronous command that waits holds no HTTP worker: with more such
// calls in flight than the host has workers, a plain call still gets its
// answer at once, and each waiting call gets its own once it is done.
TEST_F(UiHostTest, ComandosAsincronosNoRetienenTrabajadores) {
  struct Puerta {
    std::mutex mu;
    std::condition_variable cv;
    bool abierta = false;
    void abrir() {
      {
        std::lock_guard l(mu);
        abierta = true;
      }
      cv.notify_all();
    }
  };
  auto puerta = std::make_shared<Puerta>();
  reg.add<Eco, std::string>(Declaracion{"espera_async", Modo::Async}.libre("a command of this test, open to it"), [puerta](Context&, Eco a) -> Result<std::string> {
    std::unique_lock l(puerta->mu);
    puerta->cv.wait(l, [&] { return puerta->abierta; });
    return a.texto;
  });
  // Whatever happens below, the waiting tasks end before the host stops.
  std::shared_ptr<void> al_salir(nullptr, [puerta](void*) { puerta->abrir(); });

  std::vector<std::unique_ptr<SocketCrudo>> esperando;
  for (int i = 0; i < 24; ++i) {
    esperando.push_back(std::make_unique<SocketCrudo>(host.port()));
    ASSERT_TRUE(esperando.back()->enviar(llamada("espera_async", R"({"texto":")" + std::to_string(i) + R"("})")));
  }
  SocketCrudo s(host.port());
  ASSERT_TRUE(s.enviar(llamada("eco", R"({"texto":"libre"})")));
  auto r = s.respuesta();
  ASSERT_TRUE(r) << "los comandos asíncronos en espera retuvieron a todos los trabajadores";
  EXPECT_EQ(json::parse(test::cuerpo_http(*r))["data"], "libre");

  puerta->abrir();
  for (int i = 0; i < 24; ++i) {
    auto e = esperando[i]->respuesta(20s);
    ASSERT_TRUE(e) << i;
    EXPECT_EQ(test::cuerpo_http(*e), R"({"ok":true,"data":")" + std::to_string(i) + R"("})");
  }
}

TEST_F(UiHostTest, ArchivoSubidoQuedaEnCopiaPrivada) {
  auto r = post("/subir?nombre=..%2F..%2Flogo%20nuevo.png", std::string("\x89PNG\0datos", 10),
                {{"X-Pos-Key", host.key()}});
  ASSERT_TRUE(r);
  auto body = json::parse(r->body);
  ASSERT_EQ(body["ok"], true) << r->body;
  // The page gets a plain name, never a path; the copy is in the upload folder.
  const std::string nombre = body["data"].get<std::string>();
  EXPECT_EQ(nombre.find('/'), std::string::npos) << nombre;
  EXPECT_TRUE(nombre.ends_with("-logo_nuevo.png")) << nombre;
  EXPECT_EQ(nombre_original_subido(nombre), "logo_nuevo.png");
  const std::filesystem::path ruta = carpeta_subidos(datos.path()) / nombre;
  EXPECT_EQ(ruta.parent_path(), datos.path() / "tmp" / "subidos");
  EXPECT_EQ(std::filesystem::file_size(ruta), 10u);
  EXPECT_EQ(std::filesystem::status(ruta).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  EXPECT_EQ(post("/subir?nombre=x", "x", {})->status, 403);

  // An upload is no download: only generated files are served.
  httplib::Client cli("127.0.0.1", host.port());
  EXPECT_EQ(cli.Get(("/archivo?k=" + host.key() + "&ruta=" + ruta.string()).c_str())->status, 404);

  // A later start removes what a former run left.
  borrar_subidas(datos.path());
  EXPECT_FALSE(std::filesystem::exists(ruta));
}

TEST_F(UiHostTest, SoloSeDescarganArchivosGenerados) {
  auto generado = carpeta_generados(datos.path()) / "Cierre \"caja\"; ñandú.pdf";
  ctx.sesion->set(SesionActiva{1, "ADMINISTRADOR", "ADMIN", "{}"});
  ASSERT_TRUE(reg.invoke(ctx, "generar", {{"ruta", generado.filename().string()}, {"contenido", "%PDF-1.4"}}));
  std::ofstream(datos.path() / "zarquentovila-pos.db", std::ios::binary) << "SQLite format 3";

  httplib::Client cli("127.0.0.1", host.port());
  auto descarga = [&](const std::string& ruta) {
    return cli.Get(("/archivo?k=" + host.key() + "&ruta=" + httplib::detail::encode_query_param(ruta)).c_str());
  };
  // Read raw: the header as it leaves the host.
  SocketCrudo s(host.port());
  ASSERT_TRUE(s.enviar("GET /archivo?k=" + host.key() + "&ruta=" + httplib::detail::encode_query_param(generado.string()) +
                       " HTTP/1.1\r\n" + host_hdr() + "\r\n"));
  auto d = s.respuesta();
  ASSERT_TRUE(d);
  EXPECT_EQ(test::estado_http(*d), 200);
  EXPECT_EQ(test::cuerpo_http(*d), "%PDF-1.4");
  EXPECT_NE(d->find("\r\nContent-Disposition: attachment; filename=\"Cierre _caja__ __and__.pdf\"; "
                    "filename*=UTF-8''Cierre%20%22caja%22%3B%20%C3%B1and%C3%BA.pdf\r\n"),
            std::string::npos)
      << *d;

  // An export saved by its bare name is downloaded by that name.
  auto por_nombre = descarga("Cierre \"caja\"; ñandú.pdf");
  ASSERT_TRUE(por_nombre);
  EXPECT_EQ(por_nombre->status, 200);
  EXPECT_EQ(por_nombre->body, "%PDF-1.4");

  for (const auto& fuera : {std::string("/etc/passwd"), (datos.path() / "zarquentovila-pos.db").string(),
                            (carpeta_generados(datos.path()) / ".." / "zarquentovila-pos.db").string(),
                            (datos.path() / ".." / "x").string(), std::string("../zarquentovila-pos.db"),
                            std::string("")}) {
    SCOPED_TRACE(fuera);
    auto r = descarga(fuera);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 404);
  }
  EXPECT_EQ(cli.Get(("/archivo?ruta=" + generado.string()).c_str())->status, 403);
}

// A generated file is downloaded only by a signed-in user whom the needs of
// the command that wrote it admit; never a backup, wherever it came from,
// nor a file no command wrote.
class DescargaDeGenerados : public test::PosTest {
 protected:
  DescargaDeGenerados() : host(ctx_, reg_) {
    EXPECT_GT(host.bind(0), 0);
    host.serve_in_background();
  }
  ~DescargaDeGenerados() override { host.stop(); }
  int descargar(const std::string& nombre) {
    httplib::Client cli("127.0.0.1", host.port());
    auto r = cli.Get(("/archivo?k=" + host.key() + "&ruta=" + httplib::detail::encode_query_param(nombre)).c_str());
    return r ? r->status : -1;
  }
  UiHost host;
};

TEST_F(DescargaDeGenerados, SoloQuienPuedeLaExportacionYNuncaUnRespaldo) {
  sesion_admin();
  ok("exportar_tabla_pdf", {{"ruta", "ventas.pdf"},
                            {"titulo", "Ventas"},
                            {"encabezados", json::array({"A"})},
                            {"filas", json::array({json::array({"1"})})}});
  ok("exportar_gastos_csv", {{"ruta", "gastos.csv"}, {"fechaInicio", "2026-01-01"}, {"fechaFin", "2026-12-31"}});
  ok("crear_respaldo", {{"nombre", "respaldo-2026-12-19.db"}});
  const auto generados = carpeta_generados(dir_.path());
  std::filesystem::copy_file(generados / "respaldo-2026-12-19.db", generados / "copia.pdf");
  std::ofstream(generados / "a-mano.csv") << "x";

  struct Caso {
    const char* quien;
    std::function<void()> sesion;
    int pdf, csv;
  };
  const std::vector<Caso> casos = {
      {"administrador", [&] { sesion_admin(); }, 200, 200},
      {"nadie", [&] { sin_sesion(); }, 403, 403},
      {"cajero sin permisos", [&] { sesion_como(7, "Caja", "CAJERO", "{}"); }, 403, 403},
      // The administrator's files are the administrator's: whoever else the
      // export's needs admit learns nothing of them.
      {"con ver_reportes", [&] { sesion_como(7, "Caja", "CAJERO", R"({"ver_reportes": true})"); }, 404, 403},
      {"con gestionar_gastos", [&] { sesion_como(7, "Caja", "CAJERO", R"({"gestionar_gastos": true})"); }, 403, 404},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quien);
    c.sesion();
    EXPECT_EQ(descargar("ventas.pdf"), c.pdf);
    EXPECT_EQ(descargar("gastos.csv"), c.csv);
    // Never a backup, nor what no command wrote, nor the record of who wrote what.
    for (const char* nunca : {"respaldo-2026-12-19.db", "copia.pdf", "a-mano.csv", ".autores/ventas.pdf"})
      EXPECT_EQ(descargar(nunca), 404) << nunca;
  }
}

// A generated file is served and replaced only for the user it was made for,
// or for an administrator; another user who may run the same export neither
// downloads it nor writes over it.
TEST_F(DescargaDeGenerados, UnArchivoEsDeQuienLoGenero) {
  const auto tabla = [](const std::string& ruta, const std::string& titulo) {
    return json{{"ruta", ruta},
                {"titulo", titulo},
                {"encabezados", json::array({"A"})},
                {"filas", json::array({json::array({"1"})})}};
  };
  const auto ana = [&] { sesion_como(7, "Ana", "CAJERO", R"({"ver_reportes": true})"); };
  const auto beto = [&] { sesion_como(8, "Beto", "CAJERO", R"({"ver_reportes": true})"); };
  sesion_admin();
  ok("exportar_tabla_pdf", tabla("admin-rep.pdf", "Del administrador"));
  ana();
  ok("exportar_tabla_pdf", tabla("de-ana.pdf", "De Ana"));
  const auto generados = carpeta_generados(dir_.path());
  const auto bytes = [&](const std::string& n) {
    std::ifstream in(generados / n, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string del_admin = bytes("admin-rep.pdf"), de_ana = bytes("de-ana.pdf");

  struct Caso {
    const char* quien;
    std::function<void()> sesion;
    int admin_rep, de_ana;
  };
  const std::vector<Caso> casos = {
      {"administrador", [&] { sesion_admin(); }, 200, 200},
      {"Ana", ana, 404, 200},
      {"Beto", beto, 404, 404},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.quien);
    c.sesion();
    EXPECT_EQ(descargar("admin-rep.pdf"), c.admin_rep);
    EXPECT_EQ(descargar("de-ana.pdf"), c.de_ana);
  }
  // Neither Ana nor Beto writes over a file made for someone else.
  for (const auto& [quien, nombre] : std::vector<std::pair<std::function<void()>, std::string>>{
           {ana, "admin-rep.pdf"}, {beto, "admin-rep.pdf"}, {beto, "de-ana.pdf"}}) {
    SCOPED_TRACE(nombre);
    quien();
    EXPECT_NE(err("exportar_tabla_pdf", tabla(nombre, "FORGED")).find(kNoReemplazaDeOtroUsuario), std::string::npos);
  }
  EXPECT_EQ(bytes("admin-rep.pdf"), del_admin);
  EXPECT_EQ(bytes("de-ana.pdf"), de_ana);
  // Ana replaces her own; the administrator may replace anyone's.
  ana();
  ok("exportar_tabla_pdf", tabla("de-ana.pdf", "De Ana otra vez"));
  sesion_admin();
  ok("exportar_tabla_pdf", tabla("de-ana.pdf", "Del administrador sobre el de Ana"));
  ana();
  EXPECT_EQ(descargar("de-ana.pdf"), 404);
}

TEST(UiHostNombres, DisposicionDeAdjunto) {
  struct Caso {
    const char* nombre;
    const char* valor;
  } casos[] = {
      {"ventas.xlsx", "attachment; filename=\"ventas.xlsx\"; filename*=UTF-8''ventas.xlsx"},
      {"a\"b\r\nX-Otra: 1.pdf", "attachment; filename=\"a_b__X-Otra_ 1.pdf\"; filename*=UTF-8''a%22b%0D%0AX-Otra%3A%201.pdf"},
      {"año 2024.csv", "attachment; filename=\"a__o 2024.csv\"; filename*=UTF-8''a%C3%B1o%202024.csv"},
      {"", "attachment; filename=\"archivo\"; filename*=UTF-8''"},
  };
  for (const auto& c : casos) EXPECT_EQ(disposicion_adjunto(c.nombre), c.valor) << c.nombre;
}

// Another installation (or any program) already listens on the port: the
// host refuses it instead of sharing it.
TEST_F(UiHostTest, PuertoOcupadoSeRechaza) {
  test::PuertoOcupado otro;
  ASSERT_TRUE(otro.ok());
  int puerto = otro.puerto();

  UiHost segundo(ctx, reg);
  EXPECT_EQ(segundo.bind(puerto), -1);
  EXPECT_NE(segundo.error_bind().find("Address already in use"), std::string::npos) << segundo.error_bind();
  // Nor the port of this host.
  UiHost tercero(ctx, reg);
  EXPECT_EQ(tercero.bind(host.port()), -1);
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

// While an upgraded shop's opening pass runs, the window shows a page that
// says so and loads itself again; the launcher then takes its place in one
// step (never a moment without a page), and nothing is left beside it.
TEST(UiHostLanzador, PaginaDeEsperaQueDaPasoALaVentana) {
  test::TempDir dir;
  const auto leer_pagina = [](const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  auto espera = escribir_pagina_de_espera(dir.path(), 12);
  ASSERT_TRUE(espera) << espera.error();
  EXPECT_EQ(*espera, dir.path() / "abrir-ventana.html");
  struct stat info {};
  ASSERT_EQ(::stat(espera->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const std::string pagina = leer_pagina(*espera);
  EXPECT_NE(pagina.find("<meta http-equiv=\"refresh\" content=\"1\">"), std::string::npos) << pagina;
  EXPECT_NE(pagina.find("Preparando los datos de la tienda"), std::string::npos) << pagina;
  EXPECT_NE(pagina.find("Tiempo transcurrido: 12 s"), std::string::npos) << pagina;
  ASSERT_TRUE(escribir_pagina_de_espera(dir.path(), 13));
  EXPECT_NE(leer_pagina(*espera).find("Tiempo transcurrido: 13 s"), std::string::npos);

  const std::string url = "http://127.0.0.1:1420/#k=0123456789abcdef0123456789abcdef";
  auto lanzador = escribir_lanzador(dir.path(), url);
  ASSERT_TRUE(lanzador) << lanzador.error();
  EXPECT_EQ(*lanzador, *espera);
  EXPECT_NE(leer_pagina(*lanzador).find("location.replace(\"" + url + "\")"), std::string::npos);
  ASSERT_EQ(::stat(lanzador->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::vector<std::string> en_la_carpeta;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) en_la_carpeta.push_back(e.path().filename());
  EXPECT_EQ(en_la_carpeta, std::vector<std::string>{"abrir-ventana.html"});
}

// The waiting page says which step of the opening pass runs, as the pass
// tells it, and how far a long step has gone; the step's name is text, never
// markup.
TEST(UiHostLanzador, PaginaDeEsperaMuestraElPasoDeLaApertura) {
  test::TempDir dir;
  const auto leer_pagina = [](const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  const std::string buscado = "Preparando los totales de ventas por día";
  std::string vista;
  OpcionesApertura op;
  op.observar = [&](const AvanceEsquema& a) {
    if (a.nombre != buscado || !vista.empty()) return;
    auto pagina = escribir_pagina_de_espera(dir.path(), 3, a);
    ASSERT_TRUE(pagina) << pagina.error();
    vista = leer_pagina(*pagina);
    EXPECT_NE(vista.find("Paso " + std::to_string(a.paso) + " de " + std::to_string(a.pasos) + ": " + buscado),
              std::string::npos)
        << vista;
  };
  abrir_db(dir.path() / "tienda.db", op);
  ASSERT_FALSE(vista.empty()) << "la apertura no pasó por «" << buscado << "»";
  EXPECT_NE(vista.find("Tiempo transcurrido: 3 s"), std::string::npos) << vista;

  struct Caso {
    AvanceEsquema avance;
    std::vector<std::string> dice;
    std::vector<std::string> no_dice;
  };
  const Caso casos[] = {
      {{7, 90, "Revisando las transferencias por verificar", 250000, 1000000},
       {"Paso 7 de 90: Revisando las transferencias por verificar", "250000 de 1000000 filas",
        "max=\"1000000\" value=\"250000\""},
       {}},
      {{1, 2, "<script>alert(1)</script> & \"x\"", 0, 0},
       {"Paso 1 de 2: &lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;"},
       {"<script>", " filas</p>"}},
      {{}, {"Tiempo transcurrido: 5 s"}, {"Paso ", " filas</p>"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.avance.nombre);
    auto pagina = escribir_pagina_de_espera(dir.path(), 5, caso.avance);
    ASSERT_TRUE(pagina) << pagina.error();
    const std::string texto = leer_pagina(*pagina);
    for (const auto& d : caso.dice) EXPECT_NE(texto.find(d), std::string::npos) << d << "\n" << texto;
    for (const auto& d : caso.no_dice) EXPECT_EQ(texto.find(d), std::string::npos) << d << "\n" << texto;
  }
}

// The launcher page holds the key: private to the user, and always a new
// file of ours (a link planted in its place is replaced, not followed).
TEST(UiHostLanzador, PaginaPrivadaQueLlevaALaVentana) {
  test::TempDir dir;
  auto victima = dir.path() / "victima.txt";
  std::ofstream(victima) << "intacto";
  std::filesystem::create_symlink(victima, dir.path() / "abrir-ventana.html");

  std::string url = "http://127.0.0.1:1420/#k=0123456789abcdef0123456789abcdef";
  auto r = escribir_lanzador(dir.path(), url);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, dir.path() / "abrir-ventana.html");
  EXPECT_FALSE(std::filesystem::is_symlink(*r));
  struct stat info {};
  ASSERT_EQ(::stat(r->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::ifstream f(*r);
  std::string pagina((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(pagina.find("location.replace(\"" + url + "\")"), std::string::npos) << pagina;
  std::ifstream v(victima);
  std::string intacto;
  v >> intacto;
  EXPECT_EQ(intacto, "intacto");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// When the random source fails, no key and no salt are made from whatever the
// buffer held.
TEST(UiHostClave, SinFuenteAleatoriaNoHayClaveNiSal) {
  RAND_METHOD rota{};
  rota.bytes = [](unsigned char*, int) { return 0; };
  rota.status = [] { return 0; };
  const RAND_METHOD* antes = RAND_get_rand_method();
  ASSERT_EQ(RAND_set_rand_method(&rota), 1);
  EXPECT_THROW(nueva_clave_ui(), std::runtime_error);
  EXPECT_THROW(generar_salt(), std::runtime_error);
  Context ctx;
  CommandRegistry reg;
  EXPECT_THROW(UiHost sin_clave(ctx, reg), std::runtime_error);
  RAND_set_rand_method(antes);
  EXPECT_EQ(nueva_clave_ui().size(), 32u);
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace pos

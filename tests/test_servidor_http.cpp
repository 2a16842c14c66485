// The connection layer shared by every server of ours: what a connection that
// says too little, too much or too often gets.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <random>
#include <vector>

#include "support/socket_crudo.hpp"
#include "util/servidor_http.hpp"

namespace pos {
namespace {

using namespace std::chrono_literals;
using test::SocketCrudo;

class ServidorHttpTest : public ::testing::Test {
 protected:
  void iniciar(ServidorHttp::Opciones op, ServidorHttp::Admisor admisor = nullptr) {
    svr = std::make_unique<ServidorHttp>(op);
    if (admisor) svr->set_admision(std::move(admisor));
    svr->Get("/hola", [](const httplib::Request&, httplib::Response& res) { res.set_content("hola", "text/plain"); });
    svr->Post("/eco", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    svr->Get("/espera", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock l(mu);
      ++esperando;
      cv.notify_all();
      cv.wait(l, [&] { return soltar; });
      res.set_content("listo", "text/plain");
    });
    svr->Get("/grande", [this](const httplib::Request&, httplib::Response& res) { res.set_content(grande, "application/octet-stream"); });
    svr->Get(R"(/ruta/(\d+)/([a-z]+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(req.matches[1]) + "|" + std::string(req.matches[2]) + "|" + req.get_param_value("q"),
                      "text/plain");
    });
    // The reply comes later, from the test's thread.
    svr->Get("/diferida", [this](const httplib::Request&, httplib::Response&) {
      std::lock_guard l(mu);
      diferidas.push_back(svr->diferir());
      cv.notify_all();
    });
    // Answered from inside the handler, before it returns.
    svr->Get("/inmediata", [this](const httplib::Request&, httplib::Response& res) {
      httplib::Response r;
      r.set_content("ya", "text/plain");
      svr->diferir().responder(std::move(r));
      res.set_content("no se envía", "text/plain");
    });
    auto p = svr->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error();
    puerto = *p;
    hilo = std::thread([this] { svr->servir(); });
  }
  ~ServidorHttpTest() override {
    {
      std::lock_guard l(mu);
      soltar = true;
    }
    cv.notify_all();
    if (svr) svr->detener();
    if (hilo.joinable()) hilo.join();
  }
  std::string get(const std::string& ruta) const {
    return "GET " + ruta + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  }

  std::unique_ptr<ServidorHttp> svr;
  std::thread hilo;
  int puerto = 0;
  std::mutex mu;
  std::condition_variable cv;
  int esperando = 0;
  bool soltar = false;
  std::vector<ServidorHttp::Diferida> diferidas;
  std::string grande;
};

// A header that never ends, and a connection that never speaks, are closed
// once the header's time is up; a kept-alive connection between calls is not.
TEST_F(ServidorHttpTest, CabeceraIncompletaSeCierraASuPlazo) {
  ServidorHttp::Opciones op;
  op.espera_cabecera = 300ms;
  iniciar(op);
  SocketCrudo media(puerto), muda(puerto), mantenida(puerto);
  ASSERT_TRUE(media.enviar("GET /hola HTTP/1.1\r\nHost: 1"));
  ASSERT_TRUE(mantenida.enviar(get("/hola")));
  ASSERT_TRUE(mantenida.respuesta());
  EXPECT_TRUE(media.cerrado_por_el_otro(10s));
  EXPECT_TRUE(muda.cerrado_por_el_otro(10s));
  EXPECT_FALSE(mantenida.cerrado_por_el_otro(0ms));
  ASSERT_TRUE(mantenida.enviar(get("/hola")));
  auto r = mantenida.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(test::cuerpo_http(*r), "hola");
}

TEST_F(ServidorHttpTest, PeticionesSeguidasEnUnaSolaEscritura) {
  ServidorHttp::Opciones op;
  op.limite_cuerpo = 16;
  iniciar(op);
  SocketCrudo s(puerto);
  ASSERT_TRUE(s.enviar("POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nuno" + get("/hola") +
                       "POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\ntres"));
  for (const char* esperado : {"uno", "hola", "tres"}) {
    auto r = s.respuesta();
    ASSERT_TRUE(r);
    EXPECT_EQ(test::cuerpo_http(*r), esperado);
  }
}

// Without an admission of its own a server takes no body at all: an
// announced body is refused before a byte of it is read.
TEST_F(ServidorHttpTest, SinAdmisionNoHayCuerpo) {
  iniciar({});
  SocketCrudo s(puerto);
  ASSERT_TRUE(s.enviar("POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n"));
  auto r = s.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(test::estado_http(*r), 413);
  EXPECT_TRUE(s.cerrado_por_el_otro(5s));
}

// The queue of complete requests is bounded: past it, a request is told to
// come back instead of waiting without end.
TEST_F(ServidorHttpTest, ColaLlenaRespondeOcupado) {
  ServidorHttp::Opciones op;
  op.hilos = 1;
  op.cola_maxima = 1;
  iniciar(op);
  SocketCrudo primera(puerto), segunda(puerto), tercera(puerto);
  ASSERT_TRUE(primera.enviar(get("/espera")));
  {
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return esperando == 1; }));
  }
  // One of the next two takes the only place in the queue; the other is told to come back.
  ASSERT_TRUE(segunda.enviar(get("/hola")));
  ASSERT_TRUE(tercera.enviar(get("/hola")));
  SocketCrudo* rechazada = nullptr;
  for (int i = 0; i < 1000 && !rechazada; ++i) {
    for (SocketCrudo* s : {&segunda, &tercera}) {
      if (rechazada) break;
      if (auto r = s->respuesta(5ms)) {
        EXPECT_EQ(test::estado_http(*r), 503) << *r;
        rechazada = s;
      }
    }
  }
  ASSERT_TRUE(rechazada) << "ninguna petición fue rechazada con la cola llena";
  {
    std::lock_guard l(mu);
    soltar = true;
  }
  cv.notify_all();
  auto r1 = primera.respuesta();
  auto r2 = (rechazada == &segunda ? tercera : segunda).respuesta();
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(test::cuerpo_http(*r1), "listo");
  EXPECT_EQ(test::cuerpo_http(*r2), "hola");
}

// At the connection limit the connection that has waited longest makes room:
// a newcomer is served, the oldest idle one is closed.
TEST_F(ServidorHttpTest, AlLimiteSeCierraLaConexionMasVieja) {
  ServidorHttp::Opciones op;
  op.conexiones_maximas = 8;
  iniciar(op);
  std::vector<std::unique_ptr<SocketCrudo>> viejas;
  for (int i = 0; i < 8; ++i) {
    viejas.push_back(std::make_unique<SocketCrudo>(puerto));
    std::this_thread::sleep_for(5ms);
  }
  for (int i = 0; i < 100 && svr->conexiones_abiertas() < 8; ++i) std::this_thread::sleep_for(10ms);
  SocketCrudo nueva(puerto);
  ASSERT_TRUE(nueva.enviar(get("/hola")));
  auto r = nueva.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(test::cuerpo_http(*r), "hola");
  EXPECT_TRUE(viejas.front()->cerrado_por_el_otro(5s));
  EXPECT_LE(svr->conexiones_abiertas(), 8u);
}

// A client that sends its requests and closes its side still gets every
// answer, in order, and then the connection closes: one request, or several
// in one write (a body among them), or a last one cut short.
TEST_F(ServidorHttpTest, RespondeAQuienYaCerroSuLado) {
  ServidorHttp::Opciones op;
  op.limite_cuerpo = 16;
  iniciar(op);
  struct Caso {
    std::string enviado;
    std::vector<std::string> respuestas;
  } casos[] = {
      {get("/hola"), {"hola"}},
      {get("/hola") + "POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\ndos" + get("/hola"),
       {"hola", "dos", "hola"}},
      {get("/hola") + get("/hola") + "GET /hola HTTP/1.1\r\nHo", {"hola", "hola"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.enviado);
    SocketCrudo s(puerto);
    ASSERT_TRUE(s.enviar(c.enviado));
    s.cerrar_escritura();
    for (const auto& esperada : c.respuestas) {
      auto r = s.respuesta();
      ASSERT_TRUE(r);
      EXPECT_EQ(test::cuerpo_http(*r), esperada);
    }
    EXPECT_TRUE(s.cerrado_por_el_otro(5s));
    EXPECT_EQ(s.recibido(), "");
  }
}

// Bodies arrive at the watching thread, not at a worker: clients that never
// finish theirs (more of them than there are workers) do not keep the next
// call waiting, and each body still reaches its handler whole once it is
// complete, however it was cut, announced or framed.
TEST_F(ServidorHttpTest, CuerposLentosNoRetienenTrabajadores) {
  ServidorHttp::Opciones op;
  op.hilos = 2;
  op.limite_cuerpo = 1024;
  op.espera_lectura = std::chrono::hours(1);
  iniciar(op);

  struct Caso {
    std::string cabecera;    // sent first, with the first piece
    std::string primera;     // the part of the body sent at once
    std::string resto;       // sent once the next call is answered
    std::string eco;         // what the handler receives
    bool continuar = false;  // the client asks to be told to go on
  };
  const Caso casos[] = {
      {"Content-Length: 10\r\n", "01234", "56789", "0123456789"},
      {"Content-Length: 4\r\n", "", "hola", "hola"},
      {"Transfer-Encoding: chunked\r\n", "3\r\nabc\r\n", "4;x=y\r\ndefg\r\n0\r\n\r\n", "abcdefg"},
      {"Transfer-Encoding: chunked\r\n", "2\r\nx", "y\r\n0\r\n\r\n", "xy"},
      {"Content-Length: 3\r\nExpect: 100-continue\r\n", "", "uno", "uno", true},
  };
  std::vector<std::unique_ptr<SocketCrudo>> lentos;
  for (const auto& c : casos) {
    lentos.push_back(std::make_unique<SocketCrudo>(puerto));
    ASSERT_TRUE(lentos.back()->enviar("POST /eco HTTP/1.1\r\nHost: x\r\n" + c.cabecera + "\r\n" + c.primera));
  }
  // More unfinished bodies than workers.
  std::vector<std::unique_ptr<SocketCrudo>> nunca;
  for (int i = 0; i < 6; ++i) {
    nunca.push_back(std::make_unique<SocketCrudo>(puerto));
    ASSERT_TRUE(nunca.back()->enviar("POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc"));
  }

  SocketCrudo siguiente(puerto);
  ASSERT_TRUE(siguiente.enviar(get("/hola")));
  auto r = siguiente.respuesta();
  ASSERT_TRUE(r) << "una llamada quedó detrás de cuerpos que no terminan";
  EXPECT_EQ(test::cuerpo_http(*r), "hola");

  for (size_t i = 0; i < std::size(casos); ++i) {
    const Caso& c = casos[i];
    SocketCrudo& s = *lentos[i];
    if (c.continuar) {
      auto sigue = s.respuesta();
      ASSERT_TRUE(sigue) << i;
      EXPECT_EQ(test::estado_http(*sigue), 100) << *sigue;
    }
    ASSERT_TRUE(s.enviar(c.resto)) << i;
    auto eco = s.respuesta();
    ASSERT_TRUE(eco) << i;
    EXPECT_EQ(test::estado_http(*eco), 200) << i << *eco;
    EXPECT_EQ(test::cuerpo_http(*eco), c.eco) << i;
    // Only one interim answer: the request is not told to go on twice.
    EXPECT_EQ(s.recibido().find("100 Continue"), std::string::npos) << i;
  }
}

// A body that stops arriving is given up once the time between two of its
// pieces runs out, as a header is; its connection is closed.
TEST_F(ServidorHttpTest, CuerpoDetenidoSeCierraASuPlazo) {
  ServidorHttp::Opciones op;
  op.limite_cuerpo = 1024;
  op.espera_lectura = 300ms;
  iniciar(op);
  SocketCrudo s(puerto);
  ASSERT_TRUE(s.enviar("POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nabc"));
  EXPECT_TRUE(s.cerrado_por_el_otro(10s));
}


// Each request is admitted once, from its header, whatever its body; one
// that announces more body than its limit is refused before a byte of the
// body is read, and its connection closed.
TEST_F(ServidorHttpTest, AdmisionUnaVezYCuerpoSobreElLimiteSinLeerlo) {
  std::atomic<int> admisiones{0};
  iniciar({}, [&](const httplib::Request&) {
    ++admisiones;
    return ServidorHttp::Admision::admitir(16);
  });
  SocketCrudo s(puerto);
  ASSERT_TRUE(s.enviar("POST /eco HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nuno"));
  auto r = s.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(test::cuerpo_http(*r), "uno");
  ASSERT_TRUE(s.enviar(get("/hola")));
  ASSERT_TRUE(s.respuesta());
  EXPECT_EQ(admisiones, 2);

  struct Caso {
    const char* que;
    std::string cabecera;
  } casos[] = {
      {"longitud sobre el límite", "Content-Length: 17\r\n"},
      {"longitud enorme", "Content-Length: 999999999999\r\n"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    SocketCrudo g(puerto);
    // Only the header: the refusal must not wait for the body.
    ASSERT_TRUE(g.enviar("POST /eco HTTP/1.1\r\nHost: x\r\n" + c.cabecera + "\r\n"));
    auto rechazo = g.respuesta();
    ASSERT_TRUE(rechazo);
    EXPECT_EQ(test::estado_http(*rechazo), 413) << *rechazo;
    EXPECT_TRUE(g.cerrado_por_el_otro(5s));
  }

  // A chunked body is cut once it passes the limit.
  SocketCrudo t(puerto);
  ASSERT_TRUE(t.enviar("POST /eco HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
  std::string trozo = "1000\r\n" + std::string(0x1000, 'x') + "\r\n";
  for (int i = 0; i < 4 && t.enviar(trozo); ++i) {
  }
  EXPECT_TRUE(t.cerrado_por_el_otro(5s));
}

// A kept-alive connection carries one request after another; the client
// ends it with "Connection: close", and an HTTP/1.0 client by default.
TEST_F(ServidorHttpTest, ConexionMantenidaYSuCierre) {
  iniciar({});
  SocketCrudo s(puerto);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(s.enviar(get("/hola")));
    auto r = s.respuesta();
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(test::cuerpo_http(*r), "hola");
  }
  EXPECT_FALSE(s.cerrado_por_el_otro(0ms));

  struct Caso {
    const char* que;
    std::string peticion;
    bool se_cierra;
  } casos[] = {
      {"cierre pedido", "GET /hola HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", true},
      {"HTTP/1.0", "GET /hola HTTP/1.0\r\n\r\n", true},
      {"HTTP/1.0 que pide mantenerla", "GET /hola HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.que);
    SocketCrudo t(puerto);
    ASSERT_TRUE(t.enviar(c.peticion));
    auto r = t.respuesta();
    ASSERT_TRUE(r);
    EXPECT_EQ(test::cuerpo_http(*r), "hola");
    if (c.se_cierra) {
      EXPECT_TRUE(t.cerrado_por_el_otro(5s));
    } else {
      ASSERT_TRUE(t.enviar(get("/hola")));
      EXPECT_TRUE(t.respuesta());
    }
  }
}

// The next request's header on a kept-alive connection gets the header's
// short time once it has started, not the idle connection's long one.
TEST_F(ServidorHttpTest, CabeceraLentaEnConexionMantenida) {
  ServidorHttp::Opciones op;
  op.espera_cabecera = 200ms;
  op.espera_inactiva = std::chrono::hours(1);
  iniciar(op);
  SocketCrudo s(puerto);
  ASSERT_TRUE(s.enviar(get("/hola")));
  ASSERT_TRUE(s.respuesta());
  ASSERT_TRUE(s.enviar("GET /hola HTTP/1.1\r\nHo"));
  EXPECT_TRUE(s.cerrado_por_el_otro(10s));
}

// A request that is not HTTP/1.x is answered 400 and its connection closed;
// no handler sees it.
TEST_F(ServidorHttpTest, PeticionMalFormadaSeRechaza) {
  iniciar({});
  const char* casos[] = {
      "BASURA\r\n\r\n",
      "GET\r\n\r\n",
      "GET /hola\r\n\r\n",
      "GET /hola HTTP/2.0\r\n\r\n",
      "GET  /hola HTTP/1.1\r\n\r\n",
      "GET /hola HTTP/1.1 extra\r\n\r\n",
      "GET hola HTTP/1.1\r\n\r\n",
      "G(T /hola HTTP/1.1\r\n\r\n",
      "GET /hola HTTP/1.1\r\nSin dos puntos\r\n\r\n",
      "GET /hola HTTP/1.1\r\nHost : x\r\n\r\n",
      "GET /hola HTTP/1.1\r\nHost: x\r\n plegada\r\n\r\n",
      "GET /hola HTTP/1.1\r\nX: a\x01" "b\r\n\r\n",
  };
  for (const char* c : casos) {
    SCOPED_TRACE(c);
    SocketCrudo s(puerto);
    ASSERT_TRUE(s.enviar(c));
    auto r = s.respuesta();
    ASSERT_TRUE(r);
    EXPECT_EQ(test::estado_http(*r), 400) << *r;
    EXPECT_TRUE(s.cerrado_por_el_otro(5s));
  }
}

// Routes match the whole decoded path and hand their groups and the decoded
// query to the handler; what matches no route is 404.
TEST_F(ServidorHttpTest, RutasYParametros) {
  iniciar({});
  struct Caso {
    std::string peticion;
    int estado;
    std::string cuerpo;
  } casos[] = {
      {get("/ruta/42/abc?q=un%20dos+tres"), 200, "42|abc|un dos tres"},
      {get("/ruta/%34%32/abc"), 200, "42|abc|"},
      {get("/ruta/42/abc/mas"), 404, ""},
      {get("/nada"), 404, ""},
      {"POST /hola HTTP/1.1\r\nHost: x\r\n\r\n", 404, ""},
  };
  SocketCrudo s(puerto);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.peticion);
    ASSERT_TRUE(s.enviar(c.peticion));
    auto r = s.respuesta();
    ASSERT_TRUE(r);
    EXPECT_EQ(test::estado_http(*r), c.estado) << *r;
    EXPECT_EQ(test::cuerpo_http(*r), c.cuerpo);
  }
}

// A reply of tens of megabytes arrives byte for byte. Its sending holds no
// worker: with one worker and a peer that does not read yet, the next call
// is answered meanwhile.
TEST_F(ServidorHttpTest, RespuestaGrandeLlegaExactaSinRetenerAlTrabajador) {
  std::mt19937 azar(7);
  grande.resize(24u << 20);
  for (auto& ch : grande) ch = static_cast<char>(azar());
  ServidorHttp::Opciones op;
  op.hilos = 1;
  op.espera_envio = std::chrono::hours(1);
  iniciar(op);

  SocketCrudo lento(puerto);
  ASSERT_TRUE(lento.enviar(get("/grande")));
  SocketCrudo otro(puerto);
  ASSERT_TRUE(otro.enviar(get("/hola")));
  auto r = otro.respuesta();
  ASSERT_TRUE(r) << "el envío de la respuesta grande retuvo al único trabajador";
  EXPECT_EQ(test::cuerpo_http(*r), "hola");

  auto g = lento.respuesta(60s);
  ASSERT_TRUE(g);
  EXPECT_EQ(test::estado_http(*g), 200);
  EXPECT_NE(g->find("Content-Length: " + std::to_string(grande.size()) + "\r\n"), std::string::npos);
  EXPECT_TRUE(test::cuerpo_http(*g) == grande) << "la respuesta grande llegó alterada";
  // The connection goes on after it.
  ASSERT_TRUE(lento.enviar(get("/hola")));
  auto despues = lento.respuesta();
  ASSERT_TRUE(despues);
  EXPECT_EQ(test::cuerpo_http(*despues), "hola");

  // HEAD: the header of the same reply, without its body.
  SocketCrudo cabeza(puerto);
  ASSERT_TRUE(cabeza.enviar("HEAD /grande HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_TRUE(cabeza.cerrado_por_el_otro(10s));
  EXPECT_NE(cabeza.recibido().find("Content-Length: " + std::to_string(grande.size()) + "\r\n"), std::string::npos);
  EXPECT_TRUE(cabeza.recibido().ends_with("\r\n\r\n")) << cabeza.recibido().size();
}

// A deferred reply holds no worker while it waits: with one worker, other
// calls are answered meanwhile; the reply goes out when another thread gives
// it, and the connection carries on. A reply given before the handler
// returns goes out as well, once.
TEST_F(ServidorHttpTest, RespuestaDiferidaNoRetieneAlTrabajador) {
  ServidorHttp::Opciones op;
  op.hilos = 1;
  iniciar(op);
  SocketCrudo espera(puerto);
  ASSERT_TRUE(espera.enviar(get("/diferida")));
  {
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return diferidas.size() == 1; }));
  }
  SocketCrudo otro(puerto);
  ASSERT_TRUE(otro.enviar(get("/hola")));
  auto r = otro.respuesta();
  ASSERT_TRUE(r) << "la respuesta diferida retuvo al único trabajador";
  EXPECT_EQ(test::cuerpo_http(*r), "hola");
  EXPECT_FALSE(espera.respuesta(0ms));

  std::thread([d = diferidas.front()] {
    httplib::Response res;
    res.status = 202;
    res.set_content("luego", "text/plain");
    d.responder(res);
    d.responder(res);  // a second answer is ignored
  }).join();
  auto tarde = espera.respuesta();
  ASSERT_TRUE(tarde);
  EXPECT_EQ(test::estado_http(*tarde), 202);
  EXPECT_EQ(test::cuerpo_http(*tarde), "luego");
  ASSERT_TRUE(espera.enviar(get("/inmediata")));
  auto ya = espera.respuesta();
  ASSERT_TRUE(ya);
  EXPECT_EQ(test::cuerpo_http(*ya), "ya");
  ASSERT_TRUE(espera.enviar(get("/hola")));
  auto sigue = espera.respuesta();
  ASSERT_TRUE(sigue);
  EXPECT_EQ(test::cuerpo_http(*sigue), "hola") << "una segunda respuesta se coló en la conexión";
}


// A reply still owed when the server stops is dropped with its connection;
// giving it afterwards does nothing.
TEST_F(ServidorHttpTest, RespuestaDiferidaTrasDetenerNoHaceNada) {
  iniciar({});
  SocketCrudo espera(puerto);
  ASSERT_TRUE(espera.enviar(get("/diferida")));
  {
    std::unique_lock l(mu);
    ASSERT_TRUE(cv.wait_for(l, 10s, [&] { return diferidas.size() == 1; }));
  }
  svr->detener();
  hilo.join();
  EXPECT_TRUE(espera.cerrado_por_el_otro(5s));
  httplib::Response res;
  res.set_content("tarde", "text/plain");
  diferidas.front().responder(res);
  svr.reset();
  diferidas.front().responder(res);
}

}  // namespace
}  // namespace pos

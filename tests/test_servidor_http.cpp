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
#include <vector>

#include "support/socket_crudo.hpp"
#include "util/servidor_http.hpp"

namespace pos {
namespace {

using namespace std::chrono_literals;
using test::SocketCrudo;

class ServidorHttpTest : public ::testing::Test {
 protected:
  void iniciar(ServidorHttp::Opciones op) {
    svr = std::make_unique<ServidorHttp>(op);
    svr->Get("/hola", [](const httplib::Request&, httplib::Response& res) { res.set_content("hola", "text/plain"); });
    svr->Post("/eco", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
    svr->Get("/espera", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock l(mu);
      ++esperando;
      cv.notify_all();
      cv.wait(l, [&] { return soltar; });
      res.set_content("listo", "text/plain");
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

// A client that sends its request and closes its side still gets the answer.
TEST_F(ServidorHttpTest, RespondeAQuienYaCerroSuLado) {
  iniciar({});
  SocketCrudo s(puerto);
  ASSERT_TRUE(s.enviar("GET /hola HTTP/1.1\r\nHost: x\r\n\r\n"));
  s.cerrar_escritura();
  auto r = s.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(test::cuerpo_http(*r), "hola");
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

}  // namespace
}  // namespace pos

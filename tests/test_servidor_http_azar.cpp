// The connection layer under requests made at random from the pieces a peer
// can get wrong: request lines, header fields, lengths, chunked bodies,
// several requests in one write, a sender that drips its bytes, a peer that
// stops halfway. Whatever arrives, the server answers only whole, well-formed
// replies (never a 500), closes every connection it gives up on within its
// limits, stays up, and echoes exactly every body it accepted: a request
// built right is answered right even after the wrong ones beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "support/socket_crudo.hpp"
#include "util/servidor_http.hpp"

namespace pos {
namespace {

using namespace std::chrono_literals;
using test::SocketCrudo;

constexpr size_t kLimiteCuerpoAzar = 4096;

// One request as generated: its bytes, and for a request built right what
// the server must answer (status and body); `correcta` false for one that
// carries a fault, which may be refused in any well-formed way.
struct PeticionAzar {
  std::string bytes;
  bool correcta = true;
  int estado = 200;
  std::string cuerpo;
};

class GeneradorHttp {
 public:
  explicit GeneradorHttp(uint32_t semilla) : rnd_(semilla) {}

  bool azar(int de_cada) { return std::uniform_int_distribution<int>(0, de_cada - 1)(rnd_) == 0; }
  size_t hasta(size_t n) { return std::uniform_int_distribution<size_t>(0, n)(rnd_); }
  template <class T>
  T uno_de(const std::vector<T>& v) {
    return v[hasta(v.size() - 1)];
  }

  std::string texto(size_t largo) {
    static const std::string letras = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -_.~";
    std::string s;
    for (size_t i = 0; i < largo; ++i) s += letras[hasta(letras.size() - 1)];
    return s;
  }
  std::string bytes(size_t largo) {
    std::string s;
    for (size_t i = 0; i < largo; ++i) s += static_cast<char>(hasta(255));
    return s;
  }

  // A request built right, then, one time in three, spoilt in one place.
  PeticionAzar peticion() {
    PeticionAzar p = bien_hecha();
    if (azar(3)) estropear(p);
    return p;
  }

 private:
  PeticionAzar bien_hecha() {
    PeticionAzar p;
    std::string cabeceras = "Host: 127.0.0.1\r\n";
    if (azar(4)) cabeceras += "User-Agent: " + texto(hasta(40)) + "\r\n";
    if (azar(5)) cabeceras += "X-Relleno: " + texto(hasta(2000)) + "\r\n";
    switch (hasta(3)) {
      case 0:
        p.bytes = "GET /hola HTTP/1.1\r\n" + cabeceras + "\r\n";
        p.cuerpo = "hola";
        return p;
      case 1: {
        const auto n = hasta(999);
        const auto palabra = texto(1 + hasta(8));
        std::string limpia;
        for (char c : palabra)
          if (std::isalnum(static_cast<unsigned char>(c))) limpia += c;
        p.bytes = fmt::format("GET /ruta/{}/abc?q={} HTTP/1.1\r\n", n, limpia) + cabeceras + "\r\n";
        p.cuerpo = fmt::format("{}|abc|{}", n, limpia);
        return p;
      }
      case 2:
        p.bytes = "GET /nada/" + std::to_string(hasta(50)) + " HTTP/1.1\r\n" + cabeceras + "\r\n";
        p.estado = 404;
        p.cuerpo = "";
        return p;
      default: {
        p.cuerpo = bytes(hasta(azar(8) ? kLimiteCuerpoAzar : 300));
        if (azar(2)) {
          p.bytes = "POST /eco HTTP/1.1\r\n" + cabeceras + "Content-Length: " + std::to_string(p.cuerpo.size()) +
                    "\r\n\r\n" + p.cuerpo;
        } else {
          // Chunked, in pieces of random size, with an extension or a trailer now and then.
          std::string cuerpo;
          size_t i = 0;
          while (i < p.cuerpo.size()) {
            const size_t trozo = std::min(p.cuerpo.size() - i, 1 + hasta(700));
            cuerpo += azar(2) ? fmt::format("{:x}", trozo) : fmt::format("{:X}", trozo);
            if (azar(6)) cuerpo += ";ext=" + texto(3);
            cuerpo += "\r\n" + p.cuerpo.substr(i, trozo) + "\r\n";
            i += trozo;
          }
          cuerpo += "0\r\n";
          if (azar(6)) cuerpo += "X-Cola: " + texto(5) + "\r\n";
          cuerpo += "\r\n";
          p.bytes = "POST /eco HTTP/1.1\r\n" + cabeceras + "Transfer-Encoding: chunked\r\n\r\n" + cuerpo;
        }
        return p;
      }
    }
  }

  // One fault of the kinds a peer makes, somewhere in the request.
  void estropear(PeticionAzar& p) {
    p.correcta = false;
    const auto fin_cabecera = p.bytes.find("\r\n\r\n");
    const auto fin_linea = p.bytes.find("\r\n");
    switch (hasta(13)) {
      case 0:  // a byte changed anywhere
        p.bytes[hasta(p.bytes.size() - 1)] = static_cast<char>(hasta(255));
        break;
      case 1:  // cut short
        p.bytes.resize(hasta(p.bytes.size() - 1));
        break;
      case 2:  // another method or version
        p.bytes.replace(0, p.bytes.find(' '),
                        uno_de<std::string>({"PUT", "DELETE", "OPTIONS", "PATCH", "CONNECT", "TRACE", "get", ""}));
        break;
      case 3: {
        const auto v = p.bytes.rfind(" HTTP/1.1", fin_linea);
        p.bytes.replace(v, 9, uno_de<std::string>({" HTTP/1.0", " HTTP/2", " HTTP/1.1x", "", " http/1.1", " HTTP/9.9"}));
        break;
      }
      case 4:  // bare line ends
        for (size_t i = 0; (i = p.bytes.find("\r\n", i)) != std::string::npos && i < fin_cabecera;) p.bytes.erase(i, 1);
        break;
      case 5:  // a length that lies, is not a number, or is repeated
        p.bytes.insert(fin_linea + 2, "Content-Length: " + uno_de<std::string>({"-1", "abc", "99999999999999999999",
                                                                                  "5, 6", " 3", "0x10", "4096000", "2"}) +
                                          "\r\n");
        break;
      case 6:
        p.bytes.insert(fin_linea + 2, "Content-Length: 1\r\nContent-Length: 2\r\n");
        break;
      case 7:  // chunked and a length together, or a chunk size that is no number or overflows
        p.bytes.insert(fin_linea + 2,
                       uno_de<std::string>({"Transfer-Encoding: chunked\r\nContent-Length: 3\r\n",
                                            "Transfer-Encoding: gzip, chunked\r\n", "Transfer-Encoding: identity\r\n"}));
        break;
      case 8:
        if (fin_cabecera != std::string::npos)
          p.bytes.replace(fin_cabecera + 4, std::string::npos,
                          uno_de<std::string>({"zz\r\nhola\r\n0\r\n\r\n", "ffffffffffffffffffff\r\nx\r\n0\r\n\r\n",
                                               "4\r\nholaXX\r\n0\r\n\r\n", "-1\r\n\r\n", "4\r\nhola"}));
        break;
      case 9:  // a header line that is not a field, folded, or far too long
        p.bytes.insert(fin_linea + 2, uno_de<std::string>({"Sin dos puntos\r\n", " plegada\r\n", ": vacia\r\n",
                                                            "X: a\x01" "b\r\n", std::string("X\0Y: z\r\n", 8)}));
        break;
      case 10:
        p.bytes.insert(fin_linea + 2, "X-Enorme: " + std::string(40 * 1024, 'a') + "\r\n");
        break;
      case 11:  // a target that is not a path
        p.bytes.replace(p.bytes.find(' ') + 1, p.bytes.find(' ', p.bytes.find(' ') + 1) - p.bytes.find(' ') - 1,
                        uno_de<std::string>({"*", "hola", "/../../etc/passwd", "/%00", "/%zz", "http://x/hola",
                                             "/" + std::string(20000, 'r'), "/ruta/%FF%FE/abc"}));
        break;
      case 12:  // a body larger than any request may send
        p.bytes.insert(fin_linea + 2, "Content-Length: " + std::to_string(kLimiteCuerpoAzar * 10) + "\r\n");
        p.bytes += std::string(kLimiteCuerpoAzar * 10, 'x');
        break;
      default:  // bytes that are not HTTP at all
        p.bytes = bytes(1 + hasta(200));
        break;
    }
  }

  std::mt19937 rnd_;
};

class ServidorHttpAlAzar : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    ServidorHttp::Opciones op;
    op.hilos = 2;
    // Short enough that the connections left open close soon, long enough
    // that a request dripped on a busy machine is never cut short.
    op.espera_cabecera = 2000ms;
    op.espera_lectura = 2000ms;
    op.espera_inactiva = 300ms;
    op.limite_cuerpo = kLimiteCuerpoAzar;
    svr_ = std::make_unique<ServidorHttp>(op);
    svr_->Get("/hola", [](const httplib::Request&, httplib::Response& res) { res.set_content("hola", "text/plain"); });
    svr_->Post("/eco", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, "application/octet-stream");
    });
    svr_->Get(R"(/ruta/(\d+)/([a-z]+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(req.matches[1]) + "|" + std::string(req.matches[2]) + "|" + req.get_param_value("q"),
                      "text/plain");
    });
    auto p = svr_->escuchar("127.0.0.1", 0);
    ASSERT_TRUE(p) << p.error();
    puerto_ = *p;
    hilo_ = std::thread([this] { svr_->servir(); });
  }
  void TearDown() override {
    if (svr_) svr_->detener();
    if (hilo_.joinable()) hilo_.join();
  }

  std::unique_ptr<ServidorHttp> svr_;
  std::thread hilo_;
  int puerto_ = 0;
};

// A status the server may give a request it can't take: anything but a
// failure of its own.
bool estado_de_rechazo(int estado) { return estado >= 400 && estado < 600 && estado != 500; }

TEST_P(ServidorHttpAlAzar, TodaRespuestaEsEnteraYLoBienHechoSeRespondeBien) {
  GeneradorHttp g(GetParam());
  constexpr int kConexiones = 250;
  for (int caso = 0; caso < kConexiones; ++caso) {
    // One to four requests in one connection; the server answers them in
    // order until the first it can't take, then closes.
    std::vector<PeticionAzar> peticiones(1 + g.hasta(3));
    for (auto& p : peticiones) p = g.peticion();
    std::string todo;
    for (const auto& p : peticiones) todo += p.bytes;
    SCOPED_TRACE(fmt::format("semilla {} conexión {}: {:?}", GetParam(), caso, todo.substr(0, 300)));

    SocketCrudo s(puerto_);
    ASSERT_TRUE(s.ok());
    bool enviado = true;
    if (g.azar(5)) {
      // A sender that drips its request in small pieces.
      for (size_t i = 0; i < todo.size() && enviado;) {
        const size_t trozo = std::min(todo.size() - i, 1 + g.hasta(todo.size() > 2000 ? 400 : 40));
        enviado = s.enviar(std::string_view(todo).substr(i, trozo));
        i += trozo;
        std::this_thread::sleep_for(std::chrono::microseconds(g.hasta(1000)));
      }
    } else {
      enviado = s.enviar(todo);
    }
    // The peer ends its side (a request cut short ends there), or now and
    // then leaves the connection open for the server's own limits to close.
    const bool deja_abierta = g.azar(25);
    if (!deja_abierta) s.cerrar_escritura();

    // Requests are answered in order; from the first spoilt one on, what the
    // server makes of the rest (a lying length swallows the next request)
    // may be any well-formed answer.
    size_t respondidas = 0;
    bool tras_estropeada = false;
    while (auto r = s.respuesta(5s)) {
      const int estado = test::estado_http(*r);
      ASSERT_NE(estado, 0) << "no es una respuesta HTTP: " << r->substr(0, 200);
      if (respondidas < peticiones.size() && !peticiones[respondidas].correcta) tras_estropeada = true;
      if (!tras_estropeada) {
        ASSERT_LT(respondidas, peticiones.size()) << "más respuestas que peticiones: " << *r;
        const auto& p = peticiones[respondidas];
        EXPECT_EQ(estado, p.estado) << r->substr(0, 300);
        EXPECT_EQ(test::cuerpo_http(*r), p.cuerpo) << "respuesta " << respondidas;
      } else {
        EXPECT_TRUE(estado == 200 || estado == 404 || estado_de_rechazo(estado)) << r->substr(0, 300);
      }
      ++respondidas;
    }
    // Every connection ends, by the peer's end or the server's limits, and
    // nothing is left half-written.
    EXPECT_TRUE(s.cerrado_por_el_otro(deja_abierta ? 10s : 5s)) << "la conexión quedó abierta";
    EXPECT_EQ(s.recibido(), "") << "respuesta a medias";
    // A request wholly built right, sent whole before the first fault, is always answered.
    size_t bien_antes = 0;
    while (enviado && bien_antes < peticiones.size() && peticiones[bien_antes].correcta) ++bien_antes;
    EXPECT_GE(respondidas, bien_antes) << "quedaron sin respuesta peticiones bien hechas";
    if (HasFailure()) return;
  }
  // Still up, and answering as before.
  SocketCrudo s(puerto_);
  ASSERT_TRUE(s.enviar("GET /hola HTTP/1.1\r\nHost: x\r\n\r\n"));
  auto r = s.respuesta();
  ASSERT_TRUE(r);
  EXPECT_EQ(test::cuerpo_http(*r), "hola");
}

INSTANTIATE_TEST_SUITE_P(Semillas, ServidorHttpAlAzar, ::testing::Values(1u, 2u, 3u, 20261229u));

}  // namespace
}  // namespace pos

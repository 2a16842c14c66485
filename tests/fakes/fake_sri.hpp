#pragma once
// A fake of the tax authority's offline web services on 127.0.0.1, over
// HTTPS with a certificate of a test authority made at start (give
// `archivo_ca()` to the client). Each service answers from its own script of
// actions, one per request in the order they arrive, and every request is
// recorded. Connections are served side by side: a held answer holds only
// its own.
//
//   FakeSri sri;
//   sri.recepcion(AccionSri::responder(FakeSri::respuesta_recepcion("RECIBIDA")));
//   sri.autorizacion(AccionSri::responder(FakeSri::respuesta_autorizacion("AUTORIZADO", "123", "2026-...")));
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pos::test {

struct AccionSri {
  enum class Tipo {
    Responder,      // a whole HTTP reply
    Cortar,         // reads the request and closes without a word
    Demorar,        // reads the request and answers nothing until the client gives up
    CuerpoCortado,  // status and headers, then part of the announced body, then closes
    Retener,        // reads the request, then answers like Responder once soltar() is called
  };
  Tipo tipo = Tipo::Responder;
  int estado = 200;
  std::string content_type = "text/xml;charset=UTF-8";
  std::string cuerpo;

  static AccionSri responder(std::string cuerpo, int estado = 200,
                             std::string content_type = "text/xml;charset=UTF-8");
  static AccionSri cortar() { return {Tipo::Cortar}; }
  static AccionSri demorar() { return {Tipo::Demorar}; }
  static AccionSri cuerpo_cortado() { return {Tipo::CuerpoCortado}; }
  // Status 200 and a SOAP content type, with a body that is no SOAP at all.
  static AccionSri basura();
  // The HTML error page a proxy in front of the service answers (502 Bad Gateway by default).
  static AccionSri pagina_html(int estado = 502);
  static AccionSri retener(std::string cuerpo) {
    AccionSri a = responder(std::move(cuerpo));
    a.tipo = Tipo::Retener;
    return a;
  }
};

struct PeticionSri {
  std::string metodo;
  std::string ruta;
  std::vector<std::pair<std::string, std::string>> cabeceras;  // names in lower case
  std::string cuerpo;

  std::optional<std::string> cabecera(const std::string& nombre) const;
};

class FakeSri {
 public:
  FakeSri();
  ~FakeSri();
  FakeSri(const FakeSri&) = delete;
  FakeSri& operator=(const FakeSri&) = delete;

  std::string url() const;  // https://127.0.0.1:<port>
  const std::string& archivo_ca() const { return archivo_ca_; }

  // Adds the next answer of each service; with nothing left a service
  // answers 500 "sin respuesta programada".
  void recepcion(AccionSri a);
  void autorizacion(AccionSri a);
  void recepcion(AccionSri a, int veces);
  void autorizacion(AccionSri a, int veces);

  // Lets every held answer (AccionSri::retener) go, now and from then on.
  void soltar();
  // Held answers wait again for the next soltar().
  void retener_otra_vez();
  // Drops the answers scripted and not yet given.
  void olvidar_guion();

  std::vector<PeticionSri> peticiones() const;
  std::size_t peticiones_a(const std::string& ruta) const;
  // Waits until `n` requests to `ruta` have arrived; false if they do not
  // within a long guard (the client never sent them).
  bool esperar_peticiones(const std::string& ruta, std::size_t n) const;

  // Reply bodies shaped as the authority's, with `prefijo` on the
  // service's elements ("" for none).
  static std::string respuesta_recepcion(const std::string& estado, const std::string& prefijo = "ns2");
  static std::string respuesta_devuelta(const std::string& identificador, const std::string& mensaje,
                                        const std::string& informacion, const std::string& prefijo = "ns2");
  static std::string respuesta_autorizacion(const std::string& estado, const std::string& numero,
                                            const std::string& fecha, const std::string& mensajes = "",
                                            const std::string& prefijo = "ns2");
  // The authorisation reply for a key the authority does not know: no document listed.
  static std::string respuesta_clave_desconocida(const std::string& clave, const std::string& prefijo = "ns2");
  // A SOAP 1.1 fault (sent with status 500, as the authority's server does).
  static std::string respuesta_fallo_soap(const std::string& codigo, const std::string& texto);

 private:
  void servir();
  void atender(int fd);
  std::size_t contar_a(const std::string& ruta) const;  // requests to `ruta`; caller holds mu_

  std::filesystem::path dir_;
  std::string archivo_ca_;
  void* ctx_ = nullptr;  // SSL_CTX
  int escucha_ = -1;
  int puerto_ = 0;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
  std::vector<std::thread> conexiones_;  // one per connection, joined at the end
  mutable std::mutex mu_;
  mutable std::condition_variable llegada_cv_;
  std::condition_variable soltado_cv_;
  bool soltado_ = false;
  std::deque<AccionSri> recepcion_, autorizacion_;
  std::vector<PeticionSri> peticiones_;
};

}  // namespace pos::test

#pragma once
// The HTTP server of every listener of ours (the window's local host, the LAN
// server, the mobile API). It is ours from the socket to the reply; of
// cpp-httplib it takes only the plain Request and Response records that
// handlers read and fill.
//  - one thread watches every connection (epoll); a request reaches a worker
//    only once its whole header and body have arrived, so idle, half-open or
//    slowly sending connections never hold a worker;
//  - a header must arrive within a short time of its first byte; idle
//    connections are closed after a while, and the oldest waiting one makes
//    room when the connection limit is reached;
//  - requests waiting for a worker are bounded (503 beyond);
//  - each request is admitted or refused from its header alone, once, before
//    any body is read, and one body limit holds for every transfer encoding;
//  - a reply is written once: its header, then its body from where the handler
//    left it (no copy), in one gathered write, with TCP_NODELAY; what the peer
//    does not take at once is sent by the watching thread, not by a worker;
//  - a handler may leave its reply for later (diferir()): the connection then
//    waits without a worker until another thread answers;
//  - event streams (Server-Sent Events) are held by the watching thread,
//    not by a worker;
//  - a port another listener holds is refused (no SO_REUSEPORT).
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/json.hpp"

namespace pos {

class ServidorHttp {
 public:
  struct Opciones {
    size_t hilos = 8;                   // workers that run handlers
    size_t cola_maxima = 256;           // complete requests waiting for a worker
    size_t conexiones_maximas = 2048;   // open connections, event streams included
    size_t cabecera_maxima = 32 * 1024; // request line and headers
    std::chrono::milliseconds espera_cabecera{5000};  // from a request's first byte to its header's end
    std::chrono::milliseconds espera_inactiva{60000}; // a kept-alive connection with nothing to say
    std::chrono::milliseconds espera_lectura{10000};  // between two pieces of an admitted body
    std::chrono::milliseconds espera_envio{10000};    // between two writes the peer accepts
    std::chrono::milliseconds latido_flujo{15000};    // comment line sent on a quiet event stream
    size_t flujos_maximos = 64;                       // the oldest stream closes beyond this
    size_t limite_cuerpo = 0;                         // body limit when no admission is set
    // Header fields written on every reply, refusals included (a
    // cross-origin layer's allowances). Names and values without line breaks.
    std::vector<std::pair<std::string, std::string>> cabeceras_fijas;
  };

  // The answer of admission for one request, from its header alone.
  struct Admision {
    int rechazo = 0;          // HTTP status of the refusal; 0 admits the request
    std::string cuerpo;       // body of the refusal
    std::string tipo;         // its content type
    size_t limite_cuerpo = 0; // bytes of body an admitted request may send

    static Admision admitir(size_t limite_cuerpo = 0) { return {0, {}, {}, limite_cuerpo}; }
    static Admision rechazar(int status, std::string cuerpo, std::string tipo = "text/plain; charset=utf-8") {
      return {status, std::move(cuerpo), std::move(tipo), 0};
    }
  };
  using Admisor = std::function<Admision(const httplib::Request&)>;
  // A handler reads the request and fills the Response's status, fields and
  // body (its content providers are not used: a large body is set whole and
  // leaves from where it lies; an event stream is opened with abrir_flujo()).
  using Manejador = std::function<void(const httplib::Request&, httplib::Response&)>;

  // A reply a handler left for later (see diferir()). Answer it once, from
  // any thread; a copy shares the same reply. Answering after the server has
  // stopped does nothing.
  class Diferida {
   public:
    Diferida() = default;
    void responder(httplib::Response res) const;
    explicit operator bool() const { return static_cast<bool>(p_); }

   private:
    friend class ServidorHttp;
    struct Pendiente;
    std::shared_ptr<Pendiente> p_;
  };

  explicit ServidorHttp(Opciones op);
  ServidorHttp() : ServidorHttp(Opciones{}) {}
  ~ServidorHttp();
  ServidorHttp(const ServidorHttp&) = delete;
  ServidorHttp& operator=(const ServidorHttp&) = delete;

  // Routes, tried in the order they were added. `patron` is a regular
  // expression the whole decoded path must match; its groups reach the
  // handler in req.matches. A GET route answers HEAD too, without its body.
  ServidorHttp& Get(const std::string& patron, Manejador manejar);
  ServidorHttp& Post(const std::string& patron, Manejador manejar);
  // A route that takes every method on its paths; its handler answers the
  // methods it does not serve itself (405 with Allow, say).
  ServidorHttp& Todos(const std::string& patron, Manejador manejar);
  // Every route mounted, in the order they are tried: its method ("GET",
  // "POST", "*" for every method) and its pattern as it was given.
  std::vector<std::pair<std::string, std::string>> rutas() const;

  // Decides, before any body is read, whether each request goes on. A refused
  // request is answered and its connection closed, its body never read.
  void set_admision(Admisor admisor) { admisor_ = std::move(admisor); }

  // Binds `host` (a numeric address) at `puerto` (0: any free port) and starts
  // listening. Returns the bound port, or the error text when the port is
  // taken or the address cannot be used.
  Result<int> escuchar(const std::string& host, int puerto);
  // Serves until detener(); blocks the calling thread. Returns at once when
  // not listening.
  void servir();
  // Stops serving from any thread: closes the listener and every connection
  // once the requests in hand are answered. Idempotent.
  void detener();

  // In a handler: after this reply's header, the connection stays open as an
  // event stream fed by publicar(). The handler sets no body.
  void abrir_flujo(httplib::Response& res);
  // Sends one complete Server-Sent Events message to every open stream.
  void publicar(std::string mensaje);

  // In a handler: the reply will come later through the returned object, and
  // whatever the handler leaves in its Response is not sent. The worker is
  // free as soon as the handler returns.
  Diferida diferir();

  // Connections open now (for tests and benchmarks).
  size_t conexiones_abiertas() const { return abiertas_; }

 private:
  struct Conexion;
  struct Ruta {
    std::string metodo;
    std::regex patron;
    Manejador manejar;
    std::string texto;  // the pattern as given
  };
  // What a reply still owed by a deferred handler needs to reach its connection.
  struct Vida {
    std::mutex mu;
    ServidorHttp* servidor = nullptr;  // null once the server has stopped
  };
  // The connection a worker of this thread has in hand, for abrir_flujo() and diferir().
  static thread_local Conexion* en_curso_;

  void bucle();
  void trabajar();
  void atender(Conexion& c);
  void rutear(httplib::Request& req, httplib::Response& res);
  void preparar_respuesta(Conexion& c, httplib::Response& res);
  void entregar(Conexion& c, bool insistir);
  void aceptar();
  bool leer_cabecera(Conexion& c);
  void encolar(Conexion& c);
  void cabecera_completa(Conexion& c);
  void leer_cuerpo(Conexion& c);
  bool cuerpo_recibido(Conexion& c);
  void esperar_peticion(Conexion& c);
  bool escribir(Conexion& c);
  void enviar(Conexion& c);
  void cerrar(Conexion& c);
  void rechazar_peticion(Conexion& c, std::string respuesta);
  void drenar(Conexion& c);
  void descartar_entrada(Conexion& c);
  void responder_y_cerrar(Conexion& c, const char* respuesta);
  bool desalojar_el_mas_viejo();
  void revisar_plazos();
  void recoger_devueltas();
  void repartir_mensajes();
  void vigilar(Conexion& c, uint32_t eventos);
  void despertar();

  Opciones op_;
  Admisor admisor_;
  std::vector<Ruta> rutas_;
  std::shared_ptr<Vida> vida_;
  int escucha_ = -1;
  int epoll_ = -1;
  int aviso_ = -1;  // eventfd that wakes the watching thread
  std::atomic<bool> detenido_{false};
  std::atomic<size_t> abiertas_{0};

  // Owned by the watching thread, except a connection handed to a worker.
  std::unordered_map<int, std::unique_ptr<Conexion>> conexiones_;
  std::deque<Conexion*> flujos_;
  std::chrono::steady_clock::time_point ultima_revision_;
  bool aceptacion_pausada_ = false;

  std::mutex mu_;  // guards what follows
  std::condition_variable hay_trabajo_;
  std::deque<Conexion*> cola_;
  std::vector<Conexion*> devueltas_;
  std::vector<std::string> mensajes_;
  bool cola_cerrada_ = false;

  std::vector<std::thread> hilos_;
};

// Whether a request's Content-Type names a JSON body: "application/json",
// with or without parameters, or an application type with a +json suffix.
bool es_tipo_json(std::string_view tipo);

}  // namespace pos

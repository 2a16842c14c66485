#pragma once
// The shop's LAN server: other terminals (and, mounted on it, the phones'
// API) reach this installation's commands over HTTP. It runs on the one HTTP
// server core and the one command endpoint: a terminal's call goes through
// the same registry, argument records and needs as the window's, limited to
// the commands declared `.desde_red()`, under a session of that terminal's
// own.
//
// Routes: GET /api/v1/ping (always), POST /api/v1/invoke (only when a token
// is set), and whatever montar() adds. A cross-origin layer allows any
// origin; preflights are answered before any route.
//
// An invoke call is refused, in this order and before the token is looked
// at: a content type that is not JSON (415), a body over the limit (413), a
// body that is not JSON (400), JSON without a `command` text or with a key
// given twice (422). Then the `Authorization` header must be exactly "Bearer "
// and the token (401). A refused body is read and dropped, not left unread,
// so the caller gets the refusal rather than a reset connection.
//
// A till's session is bound to a secret the server hands that till when it
// signs in (in the X-Pos-Sesion header of that reply, random, never its id):
// a later call of the same terminal runs as the signed-in user only with that
// secret; without it, or with another, it runs as nobody signed in, and a
// sign-in made so replaces the session and hands out a new secret. The
// till's own back end holds the secret, as it holds the token.
//
// Each call runs with the caller's network address in its Context: the
// commands that check a PIN count wrong attempts by it (never by the terminal
// header), as they do for the window and the phones.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/context.hpp"
#include "app/endpoint.hpp"
#include "app/registry.hpp"
#include "usuarios/limite_intentos.hpp"

namespace pos {

class ServidorHttp;

// The installation's network token as the server keeps it: a salted hash,
// never the token itself.
struct TokenRed {
  std::string salt;
  std::string hash;
  bool vacio() const { return hash.empty(); }
  // From the stored "salt$hash" text; empty when the text is not one.
  static TokenRed de_guardado(std::string_view guardado);
  // From a token in clear (a client terminal's own token, an older setting).
  static TokenRed de_texto(std::string_view token);
  std::string guardado() const { return salt + "$" + hash; }
  bool coincide(std::string_view candidato) const;
};

class ServidorLan {
 public:
  struct Opciones {
    size_t hilos = 8;
    size_t limite_cuerpo = 8 * 1024 * 1024;
  };

  // `base` gives the database, the data folder and the services; each
  // terminal gets a copy with a session of its own.
  ServidorLan(const Context& base, const CommandRegistry& reg, TokenRed token, Opciones op);
  ServidorLan(const Context& base, const CommandRegistry& reg, TokenRed token)
      : ServidorLan(base, reg, std::move(token), Opciones{}) {}
  ~ServidorLan();
  ServidorLan(const ServidorLan&) = delete;
  ServidorLan& operator=(const ServidorLan&) = delete;

  // More routes on the same listener (the phones' API mounts its own here).
  // Call before servir(). Their paths must not be ping's or invoke's.
  void montar(const std::vector<Ruta>& rutas);
  // Every route of this listener, mounted ones included, as
  // ServidorHttp::rutas() gives them.
  std::vector<std::pair<std::string, std::string>> rutas() const;

  // Binds `host`:`puerto` (0: any free port); the bound port or the error.
  Result<int> escuchar(const std::string& host, int puerto);
  void servir();
  void detener();

  // The session a terminal's calls run under when they carry its secret
  // (made on its first call).
  std::shared_ptr<SesionState> sesion_de(const std::string& terminal);
  const Context& base() const { return base_; }
  const CommandRegistry& registro() const { return reg_; }

 private:
  void invocar(const httplib::Request& req, httplib::Response& res);
  std::string terminal_de(const httplib::Request& req) const;
  // A terminal's session and the hash of its secret.
  struct Terminal {
    std::shared_ptr<SesionState> sesion;
    std::string huella;
  };
  Terminal& terminal_cargado(const std::string& terminal);  // holds mu_
  // The session a call of `terminal` that carries `secreto` runs under: the
  // terminal's when someone is signed in there and the secret is theirs
  // (`propia` true), otherwise one of this call alone, nobody in it.
  // `ocupada` tells whether someone is signed in at the terminal.
  std::shared_ptr<SesionState> sesion_para(const std::string& terminal, std::string_view secreto, bool& propia,
                                           bool& ocupada);
  // Keeps `sesion` as the terminal's, under the secret whose hash is `huella`.
  void fijar_sesion(const std::string& terminal, std::shared_ptr<SesionState> sesion, std::string huella);

  Context base_;
  const CommandRegistry& reg_;
  TokenRed token_;
  Opciones op_;
  std::unique_ptr<ServidorHttp> svr_;
  std::mutex mu_;
  std::unordered_map<std::string, Terminal> sesiones_;
};

// Routes that another area (the phones' API) mounts on the LAN server at
// start-up: `rutas` is called once with the server, before it listens, and
// its routes are served beside ping and invoke. Call before the app starts.
void agregar_rutas_red(std::function<std::vector<Ruta>(ServidorLan&)> rutas);

// Where the LAN server of this process listens.
struct EscuchaRed {
  std::string direccion;         // "127.0.0.1" or "0.0.0.0"; empty when not listening
  int64_t puerto = 0;
  bool activo = false;           // it is listening
  bool abierta_a_la_red = false; // other machines of the shop can reach it
  POS_RECORD(EscuchaRed, POS_ALL, POS_REQ(direccion), POS_REQ(puerto), POS_REQ(activo), POS_REQ(abierta_a_la_red))
};
// The listening address of the server started at start-up.
EscuchaRed escucha_red();

// The header that names the calling terminal (a random id it keeps); without
// it the caller's address names it.
inline constexpr const char* kCabeceraTerminal = "X-Pos-Terminal";
// The headers in which a till names the establishment and emission point it
// numbers its documents on (its own settings: three digits each). Without
// them the server's settings decide, as for a phone.
inline constexpr const char* kCabeceraEstablecimiento = "X-Pos-Establecimiento";
inline constexpr const char* kCabeceraPuntoEmision = "X-Pos-Punto-Emision";
// The header of a till's session secret: in the reply to the call that signed
// it in, and in every later call of that session.
inline constexpr const char* kCabeceraSesion = "X-Pos-Sesion";
// The refusal of a sign-in, made without the till's secret, on a terminal
// where someone is signed in: the till's session ends only by its own
// sign-out or by an administrator signing in there.
inline constexpr const char* kTextoTerminalOcupado =
    "Este terminal ya tiene una sesión abierta en su caja. Ciérrela desde esa caja, o pida a un administrador que "
    "inicie sesión en ella.";
// The header of an operation's idempotency key (db/idempotencia.hpp).
inline constexpr const char* kCabeceraIdempotencia = "Idempotency-Key";

}  // namespace pos

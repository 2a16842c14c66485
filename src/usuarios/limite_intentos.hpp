#pragma once
// How often a caller may get a PIN or a password wrong: the window's sign-in,
// a till's sign-in and administrator PIN, and a phone's sign-in all share the
// limits of one installation, so a caller cannot start afresh by changing the
// header that names its device or the channel it uses.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "app/json.hpp"

namespace pos {

struct Context;
class Conn;

// Failed attempts per key: the first few are free, then each failure doubles
// the wait before the next attempt is heard (1 s, 2 s, 4 s ... up to 15
// minutes). A success clears the key. With `olvido`, a key quiet that long
// starts afresh. The clock is given, so tests move time instead of waiting.
class LimiteIntentos {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr int kLibres = 5;
  explicit LimiteIntentos(Reloj reloj = {}, int libres = kLibres, std::chrono::seconds olvido = {});
  // Seconds to wait before `clave` may try again (0: it may now).
  int64_t espera(const std::string& clave);
  void fallo(const std::string& clave);
  void exito(const std::string& clave);
  // Whether `clave` has a failure not yet forgotten.
  bool con_fallos(const std::string& clave);

 private:
  struct Cuenta {
    int fallos = 0;
    std::chrono::steady_clock::time_point hasta{};
    std::chrono::steady_clock::time_point ultimo{};
  };
  Reloj reloj_;
  int libres_;
  std::chrono::seconds olvido_;
  std::mutex mu_;
  std::unordered_map<std::string, Cuenta> cuentas_;
};

// The PIN limits of one installation (a service of its Context): every
// door that checks a PIN or a password (a command declared to, a phone's
// sign-in route) counts here, at the window, a till and a phone alike, on
// these ladders:
//   "usuario:<id>"   the PIN owner's: every guess at that user's PIN, by
//                    whatever door (a sign-in that names its user, an
//                    administrator's approval, which tries the PIN of every
//                    administrator in service);
//   "tienda"         the shop's: every wrong guess from another machine;
//   "origen:<ip>"    the caller's own (the window is "ventana"): every guess
//                    it makes.
// A guess waits on its caller's ladder and on its owners' ladders. The shop's
// ceiling holds up only a caller of another machine with a wrong guess on
// its own ladder: a till that has not guessed is never kept out by what
// others guessed, and the window never waits on it. A right PIN clears only
// the ladder of the user it belongs to: a caller's ladder is forgotten only
// after an hour without a wrong guess, so typing one's own PIN between
// guesses buys nothing.
class LimitesInicioSesion {
 public:
  // Shop-wide: this many free failures, forgotten after an hour without one.
  static constexpr int kLibresTienda = 20;
  static constexpr std::chrono::hours kOlvidoTienda{1};
  // Per caller and per owner: forgotten after an hour without a failure.
  static constexpr std::chrono::hours kOlvido{1};

  LimitesInicioSesion();
  // Tests: the clock every limit reads from now on (set before any attempt).
  void usar_reloj(LimiteIntentos::Reloj reloj);

  // `origen` is the caller's network address, empty for this machine's
  // window; `duenos` the users whose PIN the attempt tries (none: a PIN that
  // matches whoever holds it).
  int64_t espera(const std::string& origen, std::span<const int64_t> duenos);
  void fallo(const std::string& origen, std::span<const int64_t> duenos);
  int64_t espera(const std::string& origen, std::optional<int64_t> usuario) {
    return espera(origen, usuario ? std::span<const int64_t>(&*usuario, 1) : std::span<const int64_t>());
  }
  void fallo(const std::string& origen, std::optional<int64_t> usuario) {
    fallo(origen, usuario ? std::span<const int64_t>(&*usuario, 1) : std::span<const int64_t>());
  }
  // A right PIN or password clears the count of `usuario` (the user it
  // belongs to) and nothing else; `origen` is not cleared.
  void exito(const std::string& origen, std::optional<int64_t> usuario);

 private:
  std::optional<LimiteIntentos> por_llamante_;
  std::optional<LimiteIntentos> tienda_;
};

// The origin the window's own attempts count under.
inline constexpr const char* kOrigenVentana = "";

// The refusal of a sign-in while the caller must wait.
std::string texto_espera_intentos(int64_t segundos);
// The refusal of an administrator's PIN while the caller must wait.
std::string texto_espera_pin(int64_t segundos);

// The address `ctx`'s PIN attempts count under: kOrigenVentana for this
// machine's window, the caller's network address otherwise (never the
// window's when a transport gave none).
std::string origen_de(const Context& ctx);

// One try of a PIN by the command running on this thread, for its caller
// (see contexto_con_pin); `usuario` is the user whose PIN is tried, if one.
// Before comparing: nothing, or the refusal while the caller must wait (kind
// Conflicto, `texto(segundos)`), or an internal error when the running command
// is not declared to check a PIN. After comparing, one of the other two.
Result<void> antes_de_probar_pin(std::optional<int64_t> usuario, std::string (*texto)(int64_t));
void pin_equivocado(std::optional<int64_t> usuario);
void pin_acertado(std::optional<int64_t> usuario);

// A door that is no command (a phone's sign-in route) and checks a PIN or a
// password: while it lives, the PIN of that door's caller `ctx` may be tried
// on this thread, as in a command declared to check one.
class PruebaDePin {
 public:
  explicit PruebaDePin(const Context& ctx);
  ~PruebaDePin();
  PruebaDePin(const PruebaDePin&) = delete;
  PruebaDePin& operator=(const PruebaDePin&) = delete;

 private:
  const Context* previo_;
};

// The name of the administrator in service whose PIN is exactly `pin`, tried
// under the PIN limits of the running command's caller: none for a wrong PIN
// (counted); the refusal to wait (Conflicto) while the caller must wait,
// before the PIN is looked at; and, to a caller on another machine while an
// administrator keeps the installation's first PIN, the refusal to approve
// from there (Prohibido). Throws DbError. Caller holds the Database lock.
Result<std::optional<std::string>> administrador_con_pin_contado(Conn& c, std::string_view pin);

// The refusal of an administrator's approval from another machine while the
// administrator's PIN is still the one every installation starts with.
inline constexpr const char* kTextoPinDeFabricaAprobar =
    "El PIN del administrador sigue siendo el de fábrica. Cámbielo en el equipo servidor (Configuración > Usuarios) "
    "para poder autorizar desde otros equipos.";

}  // namespace pos

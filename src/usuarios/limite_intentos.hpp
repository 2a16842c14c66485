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
#include <string>
#include <unordered_map>

namespace pos {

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

// The sign-in limits of one installation (a service of its Context). Wrong
// attempts count per source address (the window counts as one) and per user
// an attempt names; attempts from the network that name no user (a PIN
// matches whoever holds it) also count against a ceiling for the whole shop,
// which the window's own sign-in is never held up by.
class LimitesInicioSesion {
 public:
  // Shop-wide: this many free failures, forgotten after an hour without one.
  static constexpr int kLibresTienda = 20;
  static constexpr std::chrono::hours kOlvidoTienda{1};

  LimitesInicioSesion();
  // Tests: the clock every limit reads from now on (set before any attempt).
  void usar_reloj(LimiteIntentos::Reloj reloj);

  // `origen` is the caller's network address, empty for this machine's
  // window; `usuario` the user the attempt names, if any.
  int64_t espera(const std::string& origen, std::optional<int64_t> usuario);
  void fallo(const std::string& origen, std::optional<int64_t> usuario);
  // A right PIN or password clears the caller's address and the user signed in.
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

}  // namespace pos

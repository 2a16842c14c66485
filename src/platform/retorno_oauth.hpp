#pragma once
// Authorisations with outside services (Google Drive, the e-mail relay's
// Gmail page) that a person starts here and that come back to this computer:
// each connection is known by a random `state` the person's own start made,
// and only an answer carrying a state still pending is taken. The window's
// host serves the browser's return (GET /oauth/callback) and sets its address
// here; the browser is opened through an opener tests can replace.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

struct RetornoOAuth {
  std::string code;   // empty when the service sent none
  std::string error;  // the service's error (a refused consent: "access_denied")
};

class RetornosOAuth {
 public:
  using Entrega = std::function<void(RetornoOAuth)>;
  using Abridor = std::function<bool(const std::string& url)>;

  // The address the browser comes back to: "http://127.0.0.1:<port>" of the
  // window's host; empty while no host listens.
  void fijar_base(std::string base);
  std::string base() const;
  // The path of the return on the window's host.
  static constexpr std::string_view kRuta = "/oauth/callback";

  // A connection waiting for the browser's return: `entrega` runs at most
  // once, on the thread that delivers.
  void esperar(const std::string& state, Entrega entrega);
  // The browser's return: false (nothing delivered) when `state` is not a
  // pending connection's; a state is taken once.
  bool entregar(const std::string& state, RetornoOAuth r);
  // Forgets a pending connection (its wait ran out).
  void olvidar(const std::string& state);

  // A state handed out for a return that comes by another way (a deep link),
  // valid until `vence`; consumir() takes it once.
  void anotar(const std::string& state, std::chrono::steady_clock::time_point vence);
  bool consumir(const std::string& state);

  // Opens an address in the person's browser (the desktop's default program
  // unless replaced).
  void fijar_abridor(Abridor a);
  bool abrir(const std::string& url) const;

 private:
  mutable std::mutex mu_;
  std::string base_;
  std::map<std::string, Entrega, std::less<>> pendientes_;
  std::map<std::string, std::chrono::steady_clock::time_point, std::less<>> anotados_;
  Abridor abridor_;
};

// A fresh random state: 32 random bytes in base64url, no padding. Empty when
// the random source fails.
std::string nuevo_estado_oauth();
// A PKCE verifier (64 characters of base64url) and its S256 challenge.
struct ParPkce {
  std::string verificador;
  std::string desafio;
};
std::optional<ParPkce> nuevo_pkce();
std::string desafio_pkce(std::string_view verificador);

}  // namespace pos

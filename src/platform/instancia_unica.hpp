#pragma once
// One running instance per data folder, and the `zarquentovila://` links that
// reach it. The first start takes a lock file (`instancia.lock`) and listens on
// a local socket (`instancia.sock`) in the data folder; a later start finds the
// lock taken, hands its command line to the running instance over the socket
// and ends.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/json.hpp"

namespace pos {

inline constexpr std::string_view kEsquemaDeepLink = "zarquentovila://";
inline constexpr const char* kEventoDeepLink = "deep-link://new-url";

class InstanciaUnica {
 public:
  explicit InstanciaUnica(std::filesystem::path data_dir);
  ~InstanciaUnica();
  InstanciaUnica(const InstanciaUnica&) = delete;
  InstanciaUnica& operator=(const InstanciaUnica&) = delete;

  // True when this process now holds the lock: it is the running instance.
  // The lock is released when the process ends, however it ends.
  bool adquirir();

  // In a later start: sends `argumentos` (the command line, program path
  // first) to the running instance, which may still be starting: it is tried
  // for `paciencia` (2 seconds). False when it could not be reached.
  bool entregar(const std::vector<std::string>& argumentos,
                std::chrono::milliseconds paciencia = std::chrono::seconds(2));

  // In the running instance: serves later starts on a thread of its own,
  // calling `al_recibir` with each one's command line. Only processes of the
  // same user are heard. False when the socket cannot be opened.
  bool escuchar(std::function<void(std::vector<std::string>)> al_recibir);

  // Stops listening and releases the lock.
  void liberar();

 private:
  std::filesystem::path dir_;
  int lock_fd_ = -1;
  int sock_fd_ = -1;
  std::atomic<bool> parar_{false};
  std::thread hilo_;
};

// Where deep-link events go: the page (and the console for its log lines).
struct CanalDeepLink {
  std::function<void(const json& lista)> al_frontend;
  std::function<void(const std::string& linea)> log;
};

// The normalised text of an absolute URL (scheme in lower case, spaces and
// control bytes percent-encoded), or nullopt when the text is not one.
std::optional<std::string> normalizar_url(std::string_view texto);

// Handler of the open-URL event: a JSON array of absolute URLs is logged and
// forwarded to the page, normalised; any other payload is ignored.
void manejar_deep_link(const json& payload, const CanalDeepLink& canal);

// An ordinary "deep-link://new-url" event: the page receives the list, and so
// does manejar_deep_link.
void emitir_deep_link(const json& lista, const CanalDeepLink& canal);

// A later start's command line reached the running instance: every argument
// after the program's path that begins with "zarquentovila://" is sent as an
// event of its own.
void manejar_segunda_instancia(const std::vector<std::string>& argumentos, const CanalDeepLink& canal);

// Whether the desktop handler that opens "zarquentovila://" links with this
// program is installed for the user (scripts/run installs it).
bool esquema_registrado(const std::filesystem::path& ejecutable, std::string* motivo = nullptr);

}  // namespace pos

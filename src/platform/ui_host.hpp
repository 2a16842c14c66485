#pragma once
// The local web host of the application window: serves the embedded front
// end, carries commands from the page to the registry (POST /ipc/<command>)
// and events back (GET /events, Server-Sent Events). Listens on 127.0.0.1 only
// and answers only the page it served: the key, Host and Origin of a request
// are checked as soon as its header has arrived, before any body is read.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/context.hpp"
#include "app/registry.hpp"
#include "db/esquema.hpp"

namespace httplib {
struct Request;
}

namespace pos {

class ServidorHttp;

// The largest body of a command call (its JSON arguments).
inline constexpr size_t kLimiteCuerpoIpc = 16u << 20;

class UiHost {
 public:
  // Makes the window's key; throws std::runtime_error when no random bytes can be had.
  UiHost(Context& ctx, const CommandRegistry& reg);
  ~UiHost();

  // Binds 127.0.0.1:port (0: any free port). Returns the bound port, or -1 when
  // the port is taken or cannot be used (the reason in error_bind()).
  int bind(int port);
  const std::string& error_bind() const { return error_bind_; }
  // Serves until stop() (blocks the calling thread).
  void serve();
  // Starts serving on a background thread.
  void serve_in_background();
  void stop();

  int port() const { return port_; }
  const std::string& key() const { return key_; }
  // The window's routes, as ServidorHttp::rutas() gives them.
  std::vector<std::pair<std::string, std::string>> rutas() const;
  // The address of the page with the key in its fragment. It goes to standard
  // output and to the launcher page, never on a command line.
  std::string url() const;
  // Queues an event for every page connected to the event stream.
  void emit(const std::string& event, const json& payload);

 private:
  bool allowed_origin(const httplib::Request& req) const;

  Context& ctx_;
  const CommandRegistry& reg_;
  std::unique_ptr<ServidorHttp> svr_;
  std::string key_;
  std::string error_bind_;
  int port_ = -1;
  std::thread thread_;
};

// A fresh random key of 32 hexadecimal digits; throws std::runtime_error
// when the random source fails.
std::string nueva_clave_ui();

// Writes the launcher page that the window opens: a private file (0600) in the
// data folder that takes the browser to `url`, so that the key never stands on
// a command line. Returns its path. It takes the place of a waiting page
// (escribir_pagina_de_espera) in one step, so a window on it goes on to the app.
Result<std::filesystem::path> escribir_lanzador(const std::filesystem::path& data_dir, const std::string& url);

// Writes, at the launcher page's place, the page a window shows while the
// start-up pass of an upgraded shop runs: it says the data is being
// prepared, which step the pass is at (`avance`: step k of n, its name, and
// rows done of rows to do in a long step), for how long (`segundos`), and
// loads itself again every second, so that it shows the launcher once that
// is written. Returns its path.
Result<std::filesystem::path> escribir_pagina_de_espera(const std::filesystem::path& data_dir, int segundos,
                                                        const AvanceEsquema& avance = {});

// Stores bytes the page uploaded under a unique, private name in the upload
// folder (archivo_subido.hpp) and returns that name: a random prefix and the
// safe characters of `nombre`.
Result<std::string> guardar_subida(const std::filesystem::path& data_dir, const std::string& nombre,
                                   const std::string& bytes);
// The largest file the page may upload: the largest a command that reads an
// uploaded file accepts.
size_t limite_subida();
// Removes the uploaded copies a former run left behind.
void borrar_subidas(const std::filesystem::path& data_dir);

// The canonical path of `ruta` when it names a regular file inside `base`; a
// relative `ruta` is taken from `base`.
std::optional<std::filesystem::path> dentro_de(const std::filesystem::path& base, const std::string& ruta);

// The Content-Disposition value of a download named `nombre`: a plain ASCII
// name for old clients and the exact name as an encoded filename*.
std::string disposicion_adjunto(const std::string& nombre);

}  // namespace pos

#pragma once
// The local web host of the application window: serves the embedded front
// end, carries commands from the page to the registry (POST /ipc/<command>)
// and events back (GET /events, Server-Sent Events). Listens on 127.0.0.1 only
// and answers /ipc calls only from the page it served (key header, Host and
// Origin checks).
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <optional>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/context.hpp"
#include "app/registry.hpp"

namespace httplib {
class Server;
}

namespace pos {

class UiHost {
 public:
  UiHost(Context& ctx, const CommandRegistry& reg);
  ~UiHost();

  // Binds 127.0.0.1:port (0: any free port). Returns the bound port, or -1.
  int bind(int port);
  // Serves until stop() (blocks the calling thread).
  void serve();
  // Starts serving on a background thread.
  void serve_in_background();
  void stop();

  int port() const { return port_; }
  const std::string& key() const { return key_; }
  // The address the window opens, with the key in the fragment.
  std::string url() const;
  // Queues an event for every page connected to the event stream.
  void emit(const std::string& event, const json& payload);

 private:
  struct Subscriber {
    std::mutex mu;
    std::condition_variable cv;
    std::deque<std::string> queue;
    bool closed = false;
  };
  bool allowed_origin(const std::string& host, const std::string& origin) const;

  Context& ctx_;
  const CommandRegistry& reg_;
  std::unique_ptr<httplib::Server> svr_;
  std::string key_;
  int port_ = -1;
  std::thread thread_;
  std::mutex subs_mu_;
  std::list<std::shared_ptr<Subscriber>> subs_;
};

// A fresh random key of 32 hexadecimal digits.
std::string nueva_clave_ui();

// Stores bytes the page uploaded under a unique, private name in the data
// folder's temporary area; the name keeps only safe characters of `nombre`.
Result<std::filesystem::path> guardar_subida(const std::filesystem::path& data_dir, const std::string& nombre,
                                             const std::string& bytes);

// The canonical path of `ruta` when it names a regular file inside `base`.
std::optional<std::filesystem::path> dentro_de(const std::filesystem::path& base, const std::string& ruta);

}  // namespace pos

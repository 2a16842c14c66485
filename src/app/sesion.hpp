#pragma once
// The signed-in user of one caller. Each caller has a session of its own: the
// window's, one per till of the shop's network (the LAN server keeps them by
// terminal, and across restarts), one per phone request made for the phone's
// user, and one per call a client till's server admitted. A Context points at
// its caller's (app/context.hpp).
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace pos {

struct SesionActiva {
  int64_t usuario_id = 0;
  std::string nombre;
  std::string rol;
  std::string permisos = "{}";  // JSON object text of the user's permissions
};

class SesionState {
 public:
  std::optional<SesionActiva> get() const {
    std::lock_guard l(mu_);
    return actual_;
  }
  void set(std::optional<SesionActiva> s) {
    std::lock_guard l(mu_);
    actual_ = std::move(s);
  }

 private:
  mutable std::mutex mu_;
  std::optional<SesionActiva> actual_;
};

}  // namespace pos

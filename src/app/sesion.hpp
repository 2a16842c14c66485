#pragma once
// The signed-in user of this installation, shared by the window and the LAN server.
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
